/*
 * Runs gas operations one at a time on a worker thread that starts with the first post. Each
 * accepted task gets a rising sequence number, and drain compares those numbers with the waiting
 * and running tasks to tell when earlier work is over. A single mutex guards the task list and the
 * numbers, and it is released while a task runs. Dropped tasks simply leave the list and so count
 * as finished.
 */
#include "kairqueue.h"

#include <QDebug>

#include <algorithm>
#include <chrono>

// Tasks still waiting are run before the join returns, since the loop ends only on an empty list.
KAirQueue::~KAirQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool KAirQueue::post(Kind kind, std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the last entry is replaced: in pressure, open, pressure both pressures stay, as the
    // opening needs the first.
    if (kind == Pressure && !m_tasks.empty() && m_tasks.back().kind == Pressure) {
        // Keeps its place and number: whoever waits for the older pressure
        // waits for this one.
        m_tasks.back().run = std::move(task);
        return true;
    }
    if (kind == Close) {
        const auto switches = [](const Task &t) { return t.kind == Open || t.kind == Close; };
        m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), switches), m_tasks.end());
        m_tasks.push_front({++m_lastSeq, kind, std::move(task)});
    } else {
        // The running task is no longer in the list and does not count towards the limit.
        if (int(m_tasks.size()) >= kMaxPending)
            return false;
        m_tasks.push_back({++m_lastSeq, kind, std::move(task)});
    }
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { loop(); });
        // Set while the mutex is held, which the new thread needs before its first task, so tasks
        // see the right id.
        m_threadId = m_thread.get_id();
    }
    m_cv.notify_all();
    return true;
}

int KAirQueue::dropPendingSwitches()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto switches = [](const Task &t) { return t.kind == Open || t.kind == Close; };
    const auto end = std::remove_if(m_tasks.begin(), m_tasks.end(), switches);
    const int dropped = int(m_tasks.end() - end);
    m_tasks.erase(end, m_tasks.end());
    // A drain may have been waiting for just these tasks.
    if (dropped > 0)
        m_cv.notify_all();
    return dropped;
}

bool KAirQueue::onQueueThread() const
{
    return std::this_thread::get_id() == m_threadId.load();
}

int KAirQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_tasks.size());
}

// Call with m_mutex held. The whole list is searched because a closing jumps ahead: after pressure
// 4 and open 5, close 6 leaves the order 6, 4.
bool KAirQueue::doneUpTo(quint64 target) const
{
    if (m_running != 0 && m_running <= target)
        return false;
    return std::none_of(m_tasks.begin(), m_tasks.end(), [target](const Task &t) { return t.seq <= target; });
}

bool KAirQueue::drain(int timeoutMs, const std::atomic<bool> *stop)
{
    // A task waiting for its own end would never return.
    if (onQueueThread())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    std::unique_lock<std::mutex> lock(m_mutex);
    const quint64 target = m_lastSeq;
    for (;;) {
        if (doneUpTo(target))
            return true;
        if (stop && stop->load())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // The stop request is a plain flag: look at it every 20 ms.
        const auto slice = stop ? std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20))
                                : deadline - now;
        m_cv.wait_for(lock, slice);
    }
}

void KAirQueue::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // quit with nothing left
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Set under the same lock as the removal, so drain never finds a task neither waiting nor
        // running.
        m_running = task.seq;
        lock.unlock();
        // An exception leaving the thread function would end the program.
        try {
            task.run();
        } catch (...) {
            qWarning().noquote() << QStringLiteral("气体操作异常");
        }
        lock.lock();
        m_running = 0;
        m_cv.notify_all();
    }
}
