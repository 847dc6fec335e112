#include "klayersortmodel.h"

KLayerSortModel::KLayerSortModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KLayerSortModel::~KLayerSortModel() = default;

KLayerSortModel *KLayerSortModel::instance()
{
    static KLayerSortModel model;
    return &model;
}

int KLayerSortModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 0;
}

QVariant KLayerSortModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
