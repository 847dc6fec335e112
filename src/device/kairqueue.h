#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The gas device's one ordered queue: operations run one after the other on a
// thread of their own, in the order they were posted, with three rules that
// keep the queue short and the gas closing promptly:
// - a pressure posted right behind a pressure still waiting replaces it (only
//   the newest pressure would be applied anyway);
// - closing the gas drops the openings and closings still waiting (they would
//   be undone at once) and goes ahead of the pressures and gas selections
//   still waiting (those only store their value once the gas is closed);
// - at most kMaxPending operations wait; further ones are refused, a closing
//   never is.
class KAirQueue
{
public:
    enum Kind { Pressure, Open, Close, Other };
    static constexpr int kMaxPending = 64;

    KAirQueue() = default;
    ~KAirQueue();
    KAirQueue(const KAirQueue &) = delete;
    KAirQueue &operator=(const KAirQueue &) = delete;

    // False when the operation was refused (the queue is full).
    bool post(Kind kind, std::function<void()> task);
    // Drops the openings and closings still waiting; returns how many.
    int dropPendingSwitches();

    // Waits until every operation posted before the call has run or was
    // dropped. False on the time-out or when *stop is set first. Called from
    // an operation of the queue itself it returns true at once.
    bool drain(int timeoutMs, const std::atomic<bool> *stop = nullptr);
    bool onQueueThread() const;
    int pending() const;

private:
    struct Task
    {
        quint64 seq;
        Kind kind;
        std::function<void()> run;
    };

    bool doneUpTo(quint64 target) const;
    void loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Task> m_tasks;
    quint64 m_lastSeq = 0;
    quint64 m_running = 0; // sequence number of the operation running, 0 none
    bool m_quit = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};
