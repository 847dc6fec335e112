#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

// An auto-reset event: set() lets exactly one waiter through and the event
// falls back to the reset state; with nobody waiting it stays set until the
// next wait takes it. Waiters are served in the order they started waiting.
// A wait can be bounded by a time-out and can watch a stop request, so a
// worker blocked on a gantry never outlives a stop of the automatic mode.
class KAutoResetEvent
{
public:
    enum WaitResult { Signalled, TimedOut, Stopped };
    static constexpr int Forever = -1;

    explicit KAutoResetEvent(bool initiallySignalled = false);
    KAutoResetEvent(const KAutoResetEvent &) = delete;
    KAutoResetEvent &operator=(const KAutoResetEvent &) = delete;

    // Releases the longest-waiting waiter, or leaves the event set when no
    // one waits. Setting an event that is already set changes nothing.
    void set();
    // Clears a pending set that no waiter has taken yet.
    void reset();
    bool isSet() const;
    int waiterCount() const;

    // Takes the event; true when it was taken, false on time-out.
    bool wait(int timeoutMs = Forever);

    // Takes the event, giving up when stopRequested() turns true (checked at
    // the start and every pollMs while waiting) or when the time-out passes.
    // An event that is set when the stop is seen is still taken (Signalled),
    // so a release is never lost between a set and a stop.
    WaitResult waitOrStop(const std::function<bool()> &stopRequested, int timeoutMs = Forever,
                          int pollMs = 10);

private:
    struct Waiter
    {
        bool granted = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::list<Waiter *> m_waiters;
    bool m_set;
};
