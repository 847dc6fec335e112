#include "kmarkmodel.h"

KMarkModel::KMarkModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KMarkModel::~KMarkModel() = default;

KMarkModel *KMarkModel::instance()
{
    static KMarkModel model;
    return &model;
}

KMarkModel *KMarkModel::slaveInstance()
{
    static KMarkModel model;
    return &model;
}

int KMarkModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KMarkModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
