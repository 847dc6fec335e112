#include "kentitystatejournal.h"

#include "kentity.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

thread_local bool t_journalThread = false;
std::atomic<bool> g_taken{false};
// Raised by a change on any other thread.
std::atomic<bool> g_foreignChange{false};

struct Journal
{
    std::vector<const KEntity *> entries;
    // The running number of entries[0].
    quint64 base = 0;
    // Counts the foreign changes seen by readers.
    quint64 foreignEpoch = 0;
};
// Never destroyed: entities that outlive the program's other objects still
// note their end here.
Journal &journal()
{
    static Journal *const j = new Journal;
    return *j;
}

} // namespace

void KEntity::noteDrawnStateChange() const
{
    if (!t_journalThread) {
        g_foreignChange.store(true, std::memory_order_release);
        return;
    }
    Journal &j = journal();
    if (j.entries.size() >= KEntityStateJournal::capacity) {
        // At the bound the older half goes: a reader that has not read
        // those is told "unknown", one that kept up does not notice.
        const std::size_t dropped = j.entries.size() / 2;
        j.entries.erase(j.entries.begin(), j.entries.begin() + std::ptrdiff_t(dropped));
        j.base += dropped;
    }
    if (j.entries.capacity() == 0)
        j.entries.reserve(KEntityStateJournal::capacity);
    j.entries.push_back(this);
}

namespace KEntityStateJournal {

void takeOnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    bool expected = false;
    if (g_taken.compare_exchange_strong(expected, true))
        t_journalThread = true;
}

bool changesSince(Cursor &cursor, std::vector<const KEntity *> &changed)
{
    Journal &j = journal();
    changed.clear();
    if (g_foreignChange.load(std::memory_order_relaxed) && g_foreignChange.exchange(false, std::memory_order_acquire))
        ++j.foreignEpoch;
    const quint64 now = j.base + j.entries.size();
    const bool known = cursor.started && cursor.foreign == j.foreignEpoch && cursor.noted >= j.base
                       && cursor.noted <= now;
    if (known)
        changed.assign(j.entries.begin() + std::ptrdiff_t(cursor.noted - j.base), j.entries.end());
    cursor.started = true;
    cursor.noted = now;
    cursor.foreign = j.foreignEpoch;
    return known;
}

} // namespace KEntityStateJournal
