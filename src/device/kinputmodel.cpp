/*
 * Serves a flat list of numbers to views; flashModel swaps the whole content in two announced
 * steps, and updateModel makes views read the unchanged list again.
 */
#include "kinputmodel.h"

KInputModel::KInputModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KInputModel::~KInputModel() = default;

KInputModel *KInputModel::instance()
{
    static KInputModel model;
    return &model;
}

int KInputModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_remains.size();
}

QVariant KInputModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_remains.size())
        return QVariant();
    return role == Qt::UserRole + 1 ? m_remains.at(index.row()) : -1;
}

QHash<int, QByteArray> KInputModel::roleNames() const
{
    return {{Qt::UserRole + 1, "value"}};
}

// An empty list skips its step, since 0 to -1 is no valid row range. Going from 34 entries to 33
// removes rows 0 to 33, then inserts 0 to 32.
void KInputModel::flashModel(QList<int> tmp)
{
    if (!m_remains.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_remains.size() - 1);
        m_remains.clear();
        emit inputRemainsChanged();
        endRemoveRows();
    }
    if (!tmp.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, tmp.size() - 1);
        m_remains = tmp;
        emit inputRemainsChanged();
        endInsertRows();
    }
}

void KInputModel::updateModel()
{
    beginResetModel();
    endResetModel();
}
