/*
 * Shares n items between the caller and pool threads through one atomic counter: each thread takes
 * the next free index until none is left, so long and short items balance out. The shared state
 * owns a copy of the function, which lets a helper that starts late still read it after
 * runParallel() has returned. The count of finished items, kept under the mutex, tells the caller
 * when it may leave.
 */
#include "knestparallel.h"

#include <QMutex>
#include <QRunnable>
#include <QSharedPointer>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

namespace KNest {

namespace {

struct ParallelState
{
    std::function<void(int)> work;
    int n = 0;
    std::atomic<int> next{0};
    QMutex mutex;
    QWaitCondition done;
    int finished = 0;

    // Claims and runs items until none is left.
    void drain()
    {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= n)
                return;
            try {
                work(i);
            } catch (...) {
                // A work item reports through its own result; nothing may
                // leave a pool thread.
            }
            // An item that threw is counted as well; otherwise the count would never reach n and
            // the caller would wait forever.
            QMutexLocker lock(&mutex);
            if (++finished == n)
                done.wakeAll();
        }
    }
};

class Helper : public QRunnable
{
public:
    explicit Helper(QSharedPointer<ParallelState> state)
        : m_state(std::move(state))
    {
        setAutoDelete(true);
    }
    void run() override { m_state->drain(); }

private:
    QSharedPointer<ParallelState> m_state;
};

} // namespace

void runParallel(int n, const std::function<void(int)> &work)
{
    if (n <= 0 || !work)
        return;
    auto state = QSharedPointer<ParallelState>::create();
    state->work = work;
    state->n = n;
    QThreadPool *pool = QThreadPool::globalInstance();
    // The caller works too, so n items need at most n - 1 helpers.
    const int helpers = std::min(n - 1, std::max(0, pool->maxThreadCount()));
    for (int k = 0; k < helpers; ++k)
        pool->start(new Helper(state));
    state->drain();
    state->mutex.lock();
    while (state->finished < n)
        state->done.wait(&state->mutex);
    state->mutex.unlock();
}

} // namespace KNest
