/*
 * Serves a list of output numbers to views as a one-column model, replaced as a whole by
 * flashModel().
 */
#include "koutputmodel.h"

KOutputModel::KOutputModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KOutputModel::~KOutputModel() = default;

KOutputModel *KOutputModel::instance()
{
    static KOutputModel model;
    return &model;
}

int KOutputModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_remains.size();
}

QVariant KOutputModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_remains.size())
        return QVariant();
    // Any role other than "value" yields -1, the same number that stands for no output.
    return role == Qt::UserRole + 1 ? m_remains.at(index.row()) : -1;
}

QHash<int, QByteArray> KOutputModel::roleNames() const
{
    return {{Qt::UserRole + 1, "value"}};
}

void KOutputModel::flashModel(QList<int> tmp)
{
    // Both halves skip an empty list, because a row range from 0 to -1 is not valid for the begin
    // calls.
    if (!m_remains.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_remains.size() - 1);
        m_remains.clear();
        emit outputRemainsChanged();
        endRemoveRows();
    }
    if (!tmp.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, tmp.size() - 1);
        m_remains = tmp;
        emit outputRemainsChanged();
        endInsertRows();
    }
}

// Makes attached views read every row again without changing the numbers.
void KOutputModel::updateModel()
{
    beginResetModel();
    endResetModel();
}
