#include "kcustomoutputmanager.h"

KCustomOutputManager::KCustomOutputManager(QObject *parent)
    : QAbstractListModel(parent)
{
}

KCustomOutputManager::~KCustomOutputManager() = default;

KCustomOutputManager *KCustomOutputManager::instance()
{
    static KCustomOutputManager model;
    return &model;
}

int KCustomOutputManager::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KCustomOutputManager::data(const QModelIndex &, int) const
{
    return QVariant();
}
