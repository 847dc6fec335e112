#include "kedgenodepool.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace KEdgeNodePool {

namespace {

// Blocks stay under the heap's own large-block threshold (128 KB), so the
// heap's in-use figures count them like any other block.
constexpr std::size_t BlockBytes = 32 * 1024;
constexpr std::size_t SlotsPerBlock = BlockBytes / SlotSize;
// Slots move between a thread and the shared store in runs of this many; a
// thread keeps at most two runs (the one it fills and a full spare).
constexpr std::size_t RunLength = 256;

static_assert(BlockBytes % SlotSize == 0, "whole slots per block");
static_assert(SlotSize % SlotAlign == 0, "every slot aligned");
static_assert(alignof(std::max_align_t) >= SlotAlign, "heap blocks aligned for a slot");

// A free slot holds its link and, as a hint only, a slot some places
// further down the same list (see fetchAhead): nothing relies on it being
// free or still in the list, it is only fetched.
struct FreeSlot
{
    FreeSlot* next;
    FreeSlot* ahead;
};

// How many places down a list the hint of a freed slot points.
constexpr std::size_t AheadDistance = 8;

// The shared store: whole runs, loose slots (from ending threads and from
// threads whose own list is gone) and the blocks carved so far.
class Store
{
public:
    // A run of at most RunLength free slots (fewer only when the store has
    // just a few loose ones left); count receives their number.
    FreeSlot* takeRun(std::size_t& count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_runs.empty()) {
            FreeSlot* run = m_runs.back();
            m_runs.pop_back();
            m_free -= RunLength;
            count = RunLength;
            return run;
        }
        if (m_loose) {
            FreeSlot* run = m_loose;
            FreeSlot* last = run;
            std::size_t n = 1;
            while (n < RunLength && last->next) {
                last = last->next;
                ++n;
            }
            m_loose = last->next;
            last->next = nullptr;
            m_looseCount -= n;
            m_free -= n;
            count = n;
            return run;
        }
        return carveRun(count);
    }
    void giveRun(FreeSlot* run)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_runs.push_back(run);
        m_free += RunLength;
    }
    // Slots linked from head to tail, count of them.
    void giveLoose(FreeSlot* head, FreeSlot* tail, std::size_t count) noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tail->next = m_loose;
        m_loose = head;
        m_looseCount += count;
        m_free += count;
    }
    void figures(Figures& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        out.blocks = m_blocks;
        out.sharedFree = m_free;
        out.uncarved = m_carveLeft;
        out.carved = m_blocks * SlotsPerBlock - m_carveLeft;
    }

private:
    FreeSlot* carveRun(std::size_t& count)
    {
        if (m_carveLeft == 0) {
            void* block = std::malloc(BlockBytes);
            if (!block)
                throw std::bad_alloc();
            m_carve = static_cast<char*>(block);
            m_carveLeft = SlotsPerBlock;
            ++m_blocks;
        }
        const std::size_t n = m_carveLeft < RunLength ? m_carveLeft : RunLength;
        FreeSlot* head = nullptr;
        for (std::size_t i = n; i-- > 0;) {
            auto* slot = reinterpret_cast<FreeSlot*>(m_carve + i * SlotSize);
            slot->next = head;
            slot->ahead = i + AheadDistance < n ? reinterpret_cast<FreeSlot*>(m_carve + (i + AheadDistance) * SlotSize)
                                                : nullptr;
            head = slot;
        }
        m_carve += n * SlotSize;
        m_carveLeft -= n;
        count = n;
        return head;
    }

    std::mutex m_mutex;
    std::vector<FreeSlot*> m_runs;
    FreeSlot* m_loose = nullptr;
    std::size_t m_looseCount = 0;
    std::size_t m_free = 0;
    char* m_carve = nullptr;
    std::size_t m_carveLeft = 0;
    std::size_t m_blocks = 0;
};

// Never destroyed: lists in objects destroyed at exit still give their
// slots back to it.
Store& store()
{
    static Store* const s = new Store;
    return *s;
}

// Hands a null-ended list of count slots to the shared store's loose ones.
void giveLooseList(FreeSlot* head, std::size_t count) noexcept
{
    FreeSlot* tail = head;
    while (tail->next)
        tail = tail->next;
    store().giveLoose(head, tail, count);
}

// Hands a full run to the shared store; without room to note it there, its
// slots go to the loose ones.
void giveFullRun(FreeSlot* run) noexcept
{
    try {
        store().giveRun(run);
    } catch (...) {
        giveLooseList(run, RunLength);
    }
}

// A thread's own free slots. Plain data, so it stays readable while the
// thread ends: once the thread's flush has run (Ended), slots go straight
// to the shared store.
enum CacheState : int { Unused = 0, Active = 1, Ended = 2 };
// The list being filled holds fewer than RunLength slots; a full run is set
// aside whole as the spare, so that slots change hands in runs without the
// list being walked again (its slots are scattered: each step a cache miss).
//
// recent holds the slots given most recently (at pushes modulo
// AheadDistance): a slot given is linked ahead to the one given
// AheadDistance gives before it, which lies that far down the list while
// nothing was taken in between (a take in between only makes the hint
// point at a slot in use or elsewhere: it is fetched for nothing).
struct Cache
{
    FreeSlot* head;
    std::size_t count;
    FreeSlot* spare; // a run of exactly RunLength slots, or null
    int state;
    std::size_t pushes;
    FreeSlot* recent[AheadDistance];
};
thread_local Cache tlCache{nullptr, 0, nullptr, Unused, 0, {}};

// Hands the thread's slots to the shared store when the thread ends.
struct CacheFlush
{
    bool armed = false;
    ~CacheFlush()
    {
        Cache& c = tlCache;
        if (c.head)
            giveLooseList(c.head, c.count);
        if (c.spare)
            giveFullRun(c.spare);
        c.head = nullptr;
        c.count = 0;
        c.spare = nullptr;
        c.state = Ended;
    }
};
thread_local CacheFlush tlFlush;

// Asks for the line of the next free slot while the one just taken is
// filled: the free slots lie scattered (they come back in the order their
// paths were freed), and each take reads the next one's link, so without
// it every take waits for a line from memory before the next can start.
inline void fetchSlot(const FreeSlot* slot)
{
    if (!slot)
        return;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" ::"m"(*reinterpret_cast<const char*>(slot)));
#else
    __builtin_prefetch(slot);
#endif
}

// After a take: the next slot's line, and that of the slot the taken one
// names some places further down, so that a run of takes finds each link
// already read in (one place ahead alone leaves each take waiting for most
// of a line's way from memory). A prefetch never faults, so a hint that no
// longer points at a free slot costs only its fetch.
inline void fetchAhead(const FreeSlot* taken, const FreeSlot* next)
{
    fetchSlot(next);
    fetchSlot(taken->ahead);
}

// Makes the thread's list ready (its flush registered); false once the
// thread is ending.
bool activeCache(Cache& c)
{
    if (c.state == Active)
        return true;
    if (c.state == Ended)
        return false;
    tlFlush.armed = true; // constructs the flush and registers it for the thread's end
    c.state = Active;
    return true;
}

} // namespace

void* take()
{
    Cache& c = tlCache;
    if (c.state == Active && c.head) {
        FreeSlot* slot = c.head;
        c.head = slot->next;
        --c.count;
        fetchAhead(slot, c.head);
        return slot;
    }
    if (!activeCache(c)) {
        std::size_t n = 0;
        FreeSlot* run = store().takeRun(n);
        if (run->next)
            giveLooseList(run->next, n - 1);
        return run;
    }
    if (!c.head) {
        if (c.spare) {
            c.head = c.spare;
            c.count = RunLength;
            c.spare = nullptr;
        } else {
            std::size_t n = 0;
            c.head = store().takeRun(n);
            c.count = n;
        }
    }
    FreeSlot* slot = c.head;
    c.head = slot->next;
    --c.count;
    fetchAhead(slot, c.head);
    return slot;
}

void give(void* p) noexcept
{
    if (!p)
        return;
    auto* slot = static_cast<FreeSlot*>(p);
    Cache& c = tlCache;
    if (c.state != Active && !activeCache(c)) {
        slot->next = nullptr;
        slot->ahead = nullptr;
        store().giveLoose(slot, slot, 1);
        return;
    }
    slot->next = c.head;
    FreeSlot*& recent = c.recent[c.pushes++ % AheadDistance];
    slot->ahead = recent;
    recent = slot;
    c.head = slot;
    if (++c.count < RunLength)
        return;
    // A full run: it becomes the spare, and a spare already standing goes
    // to the shared store.
    if (c.spare)
        giveFullRun(c.spare);
    c.spare = c.head;
    c.head = nullptr;
    c.count = 0;
}

Figures figures()
{
    Figures f;
    store().figures(f);
    f.threadFree = tlCache.state == Active ? tlCache.count + (tlCache.spare ? RunLength : 0) : 0;
    return f;
}

} // namespace KEdgeNodePool
