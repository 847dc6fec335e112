#pragma once

// The plain body of the automation cut steps: a zone cut runs the loaded job
// through the cutter, framed by the zone's process hooks; one job at a time
// per head. The platform waits follow the zone each platform is working on.

#include "plc/kautoplcaction.h"

#include <QMutex>

#include <atomic>

class KCutterZoneRunner : public AutoPLCZoneRunner
{
public:
    KCutterZoneRunner();
    void cutZone(int head, int platform, bool vision, const AutoPLCStopFlag &stoped) override;
    void waitPlatform(int platform, int head, const AutoPLCStopFlag &stoped) override;

    // The hook stages before and after a zone's work.
    static QString stageBefore(int head, int platform);
    static QString stageAfter(int head, int platform);

private:
    QMutex m_heads[2];
    // Per platform: the head whose zone it works on, -1 when idle.
    std::atomic<int> m_busyHead[2];
};
