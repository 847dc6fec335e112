#pragma once

// The double-platform production: one cutting head over two exchange
// platforms (A on the Y drive yAxisMainMoterNum, B on yPlatformAxisMainMoterNum).
// One endless program per platform moves its platform between its load,
// work and unload points, waits for the loading and unloading inputs, takes
// the head (one platform cut at a time), opens the platform's job and cuts it
// with the cutter's own cutting thread, and runs a process hook at every
// step. Everything ends on the production's stop request (autoModeIsStoped),
// each wait at its next poll, the head-event wait included.

#include "kdoubleinterp.h"

#include <QString>

#include <functional>

class KDoublePlatform
{
public:
    using StopTest = std::function<bool()>;

    static KDoublePlatform *instance();

    // The production body (a task of its own): the entry hook, both platform
    // programs to their end, the exit hook.
    void runDoublePlatformMode();
    // The program of one platform (0 A, 1 B).
    void runPlatformSequence(int platform);

    // The run steps, each returning early when stop() is true.
    void runCutterJob(const StopTest &stop);
    void resumeCutterAfterPause(const StopTest &stop);
    // true when the input came to the level, false when stopped first; a
    // pin outside 0..31 never comes (only the stop ends the wait).
    bool waitInputLevel(int pin, bool level, const StopTest &stop, const QString &text);
    // Moves the platform's drive to its work (0), load (1) or unload (2)
    // point and records the platform's state; nothing for another point or
    // when stopped first.
    void movePlatformToPoint(int platform, int pointType, const StopTest &stop);

    KHeadEvent &platformHeadEvent() { return m_head; }
    static bool stopRequested();

private:
    KDoublePlatform() = default;
    KHeadEvent m_head;
};
