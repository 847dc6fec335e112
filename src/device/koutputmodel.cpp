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

int KOutputModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KOutputModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
