/*
 * Appends entries to one shared list under a mutex and hands out copies of it.
 */
#include "kdevicejournal.h"

namespace {
QMutex &journalMutex()
{
    static QMutex m;
    return m;
}
QStringList &journal()
{
    static QStringList list;
    return list;
}
} // namespace

void KDeviceJournal::record(const QString &entry)
{
    QMutexLocker lock(&journalMutex());
    QStringList &j = journal();
    // At 200000 entries the oldest 20000 go at once, so the costly shift is rare.
    if (j.size() >= capacity)
        j.erase(j.begin(), j.begin() + capacity / 10);
    j << entry;
}

QStringList KDeviceJournal::entries()
{
    QMutexLocker lock(&journalMutex());
    return journal();
}

void KDeviceJournal::clear()
{
    QMutexLocker lock(&journalMutex());
    journal().clear();
}
