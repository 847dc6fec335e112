#include "faparametermodel.h"

FaParameterModel::FaParameterModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FaParameterModel::~FaParameterModel() = default;

FaParameterModel *FaParameterModel::instance()
{
    static FaParameterModel model;
    return &model;
}

int FaParameterModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant FaParameterModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
