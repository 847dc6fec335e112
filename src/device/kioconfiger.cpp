#include "kioconfiger.h"

KIOConfiger::KIOConfiger(QObject *parent)
    : QAbstractListModel(parent)
{
}

KIOConfiger::~KIOConfiger() = default;

KIOConfiger *KIOConfiger::instance()
{
    static KIOConfiger model;
    return &model;
}

int KIOConfiger::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KIOConfiger::data(const QModelIndex &, int) const
{
    return QVariant();
}
