#include "kjavascriptmanager.h"

KJavaScriptManager::KJavaScriptManager(QObject *parent)
    : QAbstractListModel(parent)
{
}

KJavaScriptManager::~KJavaScriptManager() = default;

KJavaScriptManager *KJavaScriptManager::instance()
{
    static KJavaScriptManager manager;
    return &manager;
}

void KJavaScriptManager::init()
{
}

void KJavaScriptManager::deInit()
{
}

void KJavaScriptManager::save()
{
}

int KJavaScriptManager::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KJavaScriptManager::data(const QModelIndex &, int) const
{
    return QVariant();
}
