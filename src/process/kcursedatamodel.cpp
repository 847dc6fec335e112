#include "kcursedatamodel.h"

KCurseDataModel::KCurseDataModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KCurseDataModel::~KCurseDataModel() = default;

KCurseDataModel *KCurseDataModel::instance()
{
    static KCurseDataModel model;
    return &model;
}

void KCurseDataModel::init()
{
}

void KCurseDataModel::deInit()
{
    upload();
}

void KCurseDataModel::upload()
{
}

int KCurseDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 0;
}

QVariant KCurseDataModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
