#include "kwarningmanager.h"

KWarningManager::KWarningManager(QObject *parent)
    : QObject(parent)
{
}

KWarningManager::~KWarningManager() = default;

KWarningManager *KWarningManager::instance()
{
    static KWarningManager manager;
    return &manager;
}

void KWarningManager::init()
{
}

void KWarningManager::setStartupfilterHandleWarning(bool filter)
{
    if (m_startupfilterHandleWarning == filter)
        return;
    m_startupfilterHandleWarning = filter;
    emit startupfilterHandleWarningChanged();
}
