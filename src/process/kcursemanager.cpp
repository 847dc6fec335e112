#include "kcursemanager.h"

KCurseManager::KCurseManager(QObject *parent)
    : QObject(parent)
{
}

KCurseManager::~KCurseManager() = default;

KCurseManager *KCurseManager::instance()
{
    static KCurseManager manager;
    return &manager;
}

void KCurseManager::init()
{
}

void KCurseManager::deInit()
{
}
