#include "knestmodel.h"

KNestModel::KNestModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KNestModel::~KNestModel() = default;

KNestModel *KNestModel::instance(int kind)
{
    static KNestModel componment;
    static KNestModel board;
    static KNestModel result;
    static KNestModel mid;
    switch (kind) {
    case Componment: return &componment;
    case Board: return &board;
    case Result: return &result;
    case Mid: return &mid;
    default: return nullptr;
    }
}

void KNestModel::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KNestModel::setHasSelected(int selected)
{
    if (m_hasSelected == selected)
        return;
    m_hasSelected = selected;
    emit hasSelectedChanged();
}

void KNestModel::setIsEmpty(bool empty)
{
    if (m_isEmpty == empty)
        return;
    m_isEmpty = empty;
    emit isEmptyChanged();
}

int KNestModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KNestModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
