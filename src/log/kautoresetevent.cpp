/*
 * Hands single releases between threads under one mutex. A wait either takes a pending set at once
 * or queues a Waiter, and set() pops the oldest entry and marks it granted instead of raising
 * m_set. The two states exclude each other: m_set is true only while the queue is empty.
 */
#include "kautoresetevent.h"

#include <algorithm>
#include <chrono>

KAutoResetEvent::KAutoResetEvent(bool initiallySignalled) : m_set(initiallySignalled) {}

void KAutoResetEvent::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_waiters.empty()) {
        Waiter *first = m_waiters.front();
        m_waiters.pop_front();
        first->granted = true;
        // The waiters share one condition variable, so notify_one could wake a thread whose
        // granted flag is still false while the granted one sleeps on.
        m_cond.notify_all();
    } else {
        m_set = true;
    }
}

void KAutoResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool KAutoResetEvent::isSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

int KAutoResetEvent::waiterCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_waiters.size());
}

bool KAutoResetEvent::wait(int timeoutMs)
{
    return waitOrStop(std::function<bool()>(), timeoutMs) == Signalled;
}

KAutoResetEvent::WaitResult KAutoResetEvent::waitOrStop(const std::function<bool()> &stopRequested,
                                                        int timeoutMs, int pollMs)
{
    using Clock = std::chrono::steady_clock;
    const bool bounded = timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const auto poll = std::chrono::milliseconds(std::max(pollMs, 1));

    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_set && m_waiters.empty()) {
        m_set = false;
        return Signalled;
    }

    // Lives on this stack, so no return below may leave it queued: set() has already popped it
    // when granted is true, and the other exits remove it.
    Waiter self;
    m_waiters.push_back(&self);
    for (;;) {
        if (self.granted)
            return Signalled;
        if (stopRequested) {
            // The predicate may read settings or other objects: never call it
            // under our own lock.
            lock.unlock();
            const bool stop = stopRequested();
            lock.lock();
            // set() may have granted this waiter while the lock was open, so the grant is checked
            // before the stop.
            if (self.granted)
                return Signalled;
            if (stop) {
                m_waiters.remove(&self);
                return Stopped;
            }
        }
        const Clock::time_point now = Clock::now();
        if (bounded && now >= deadline) {
            m_waiters.remove(&self);
            return TimedOut;
        }
        Clock::time_point wakeAt = bounded ? deadline : Clock::time_point::max();
        // With pollMs 10 and 25 ms left the sleep lasts 10 ms; with 4 ms left it ends at the
        // deadline.
        if (stopRequested)
            wakeAt = std::min(wakeAt, now + poll);
        if (wakeAt == Clock::time_point::max())
            m_cond.wait(lock);
        else
            m_cond.wait_until(lock, wakeAt);
    }
}
