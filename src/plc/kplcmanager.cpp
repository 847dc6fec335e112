#include "kplcmanager.h"

#include "device/kdevicejournal.h"

KPLCManager::KPLCManager(QObject *parent)
    : QAbstractListModel(parent)
{
}

KPLCManager::~KPLCManager() = default;

KPLCManager *KPLCManager::instance()
{
    static KPLCManager manager;
    return &manager;
}

void KPLCManager::init(QQmlEngine *)
{
    // The hook catalogue and its context names come with the process hooks.
}

void KPLCManager::deInit()
{
}

void KPLCManager::doProcess(const QString &processName)
{
    // No hook is registered yet; the stage is noted in the device journal.
    KDeviceJournal::record(QStringLiteral("hook ") + processName);
}

int KPLCManager::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KPLCManager::data(const QModelIndex &, int) const
{
    return QVariant();
}
