#include "knestmanager.h"

KNestManager::KNestManager(QObject *parent)
    : QObject(parent)
{
}

KNestManager::~KNestManager() = default;

KNestManager *KNestManager::instance()
{
    static KNestManager manager;
    return &manager;
}
