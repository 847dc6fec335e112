#include "kiomanager.h"

KIOManager::KIOManager(QObject *parent)
    : QAbstractListModel(parent)
{
}

KIOManager::~KIOManager() = default;

KIOManager *KIOManager::instance()
{
    static KIOManager model;
    return &model;
}

int KIOManager::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KIOManager::data(const QModelIndex &, int) const
{
    return QVariant();
}
