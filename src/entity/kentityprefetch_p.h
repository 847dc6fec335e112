#ifndef KENTITYPREFETCH_P_H
#define KENTITYPREFETCH_P_H

// Walks over many entities of a large drawing are bound by memory latency:
// each entity (and each handle block of an entity list) sits in a cache
// line of its own. These ask for the lines some places ahead of the walk.

#include "kentity.h"

namespace KEntityPrefetch {

// How far ahead the entity is fetched; its handle block twice as far.
constexpr int distance = 16;

// Asks for the cache line of p. On x86 as an instruction of its own: GCC 12
// drops __builtin_prefetch of an address it has just loaded.
inline void fetchLine(const void *p)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" ::"m"(*static_cast<const char *>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// For a walk over list at i: the handle block of i + 2 * distance (the
// list's slot holds its address) and the entity of i + distance (through the
// handle block fetched before).
inline void ahead(const KEntityList &list, int i)
{
    if (i + 2 * distance < list.size())
        fetchLine(&list.at(i + 2 * distance));
    if (i + distance < list.size()) {
        if (const KEntity *e = list.at(i + distance).data())
            fetchLine(e);
    }
}

} // namespace KEntityPrefetch

#endif
