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

int KInputModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KInputModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
