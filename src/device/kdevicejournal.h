#pragma once

#include <QMutex>
#include <QStringList>

// Process-wide record of the calls a job makes on the laser, gas and height
// devices and of the process hooks it runs, in the order they happened. The
// operator's log shows it after a fault; tests read it to check the order of a
// job's stages.
class KDeviceJournal
{
public:
    static void record(const QString &entry);
    static QStringList entries();
    static void clear();
    // Entries kept; the oldest are dropped beyond it.
    static constexpr int capacity = 200000;
};
