#ifndef KEDGENODEPOOL_H
#define KEDGENODEPOOL_H

// Heap blocks for the nodes of a cut path's edge list.
//
// A cut path keeps one list node per edge, and a drawing keeps millions of
// them. The general heap spends 80 bytes on a 64-byte node (its header and
// rounding); this pool hands out fixed 64-byte slots carved from 32 KB
// blocks instead. Every thread keeps a short list of free slots of its own,
// so taking and giving back a slot needs no lock; the surplus of a thread
// that frees more than it takes, and all of a thread's slots when it ends,
// go back to one shared store under a lock, where any thread takes them
// again. Freed slots are reused; the blocks they were carved from stay with
// the pool for the life of the process.
//
// KEdgeNodeAllocator is the stateless allocator of the edge list: all of its
// instances are equal, so nodes move between lists (splice, swap, move) as
// with the standard allocator, and a node taken on one thread may be freed
// on any other. Requests other than a single object of at most one slot go
// to the general heap.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace KEdgeNodePool {

constexpr std::size_t SlotSize = 64;
constexpr std::size_t SlotAlign = 16;

// One free slot; throws std::bad_alloc when the heap has no block to carve.
void* take();
// Gives back a slot from take() (on any thread).
void give(void* slot) noexcept;

// What the pool holds right now, for the memory figures and the tests.
struct Figures
{
    std::size_t blocks = 0;     // 32 KB blocks taken from the heap so far
    std::size_t sharedFree = 0; // free slots in the shared store
    std::size_t threadFree = 0; // free slots in the calling thread's own list
    std::size_t uncarved = 0;   // slots of the newest block not handed out yet
    std::size_t carved = 0;     // slots handed out of the blocks so far

    // Bytes of the pool's blocks that hold no node (as seen from the
    // calling thread: other threads' own lists are not counted).
    std::size_t idleBytes() const { return (sharedFree + threadFree + uncarved) * SlotSize; }
};
Figures figures();

} // namespace KEdgeNodePool

template <typename T>
class KEdgeNodeAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::true_type;

    KEdgeNodeAllocator() noexcept = default;
    template <typename U>
    KEdgeNodeAllocator(const KEdgeNodeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (fitsSlot(n))
            return static_cast<T*>(KEdgeNodePool::take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (fitsSlot(n))
            KEdgeNodePool::give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <typename U>
    bool operator==(const KEdgeNodeAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const KEdgeNodeAllocator<U>&) const noexcept
    {
        return false;
    }

private:
    static constexpr bool fitsSlot(std::size_t n)
    {
        return n == 1 && sizeof(T) <= KEdgeNodePool::SlotSize && alignof(T) <= KEdgeNodePool::SlotAlign;
    }
};

#endif // KEDGENODEPOOL_H
