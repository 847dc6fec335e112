#include "kinputactionmodel.h"

KInputActionModel::KInputActionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KInputActionModel::~KInputActionModel() = default;

KInputActionModel *KInputActionModel::instance()
{
    static KInputActionModel model;
    return &model;
}

int KInputActionModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KInputActionModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
