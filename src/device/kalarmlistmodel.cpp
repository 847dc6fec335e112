#include "kalarmlistmodel.h"

KAlarmListModel::KAlarmListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KAlarmListModel::~KAlarmListModel() = default;

KAlarmListModel *KAlarmListModel::instance()
{
    static KAlarmListModel model;
    return &model;
}

int KAlarmListModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KAlarmListModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
