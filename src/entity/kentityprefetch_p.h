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

// The lines a walk over handles reads first of an entity: its handle's
// count (an entity made with its handle shares one heap block with it, the
// count just before the object), the virtual table pointer, the extents and
// the state word. The object starts on any 16-byte boundary of a line, so
// these can take the line before the object's first, that one and the next.
inline void fetchHead(const KEntity *e)
{
    const char *p = reinterpret_cast<const char *>(e);
    fetchLine(p - 16);
    fetchLine(p);
    fetchLine(&e->state);
}

// For a walk over list at i: the handle block of i + 2 * distance (the
// list's slot holds its address) and the head of the entity of i + distance
// (through the handle block fetched before).
inline void ahead(const KEntityList &list, int i)
{
    if (i + 2 * distance < list.size())
        fetchLine(&list.at(i + 2 * distance));
    if (i + distance < list.size()) {
        if (const KEntity *e = list.at(i + distance).data())
            fetchHead(e);
    }
}

// For a walk that checks each entity before indexing it (its extents and
// its refused-geometry flag, which lies lines further into the entity,
// beside the public cut-path flags): as ahead, and the flags' line of the
// entity of i + distance as well.
inline void aheadChecked(const KEntityList &list, int i)
{
    ahead(list, i);
    if (i + distance < list.size()) {
        if (const KEntity *e = list.at(i + distance).data())
            fetchLine(&e->cutPathIsChain);
    }
}

// Every cache line of an entity's block (the kind's own members follow the
// base, so a few lines past the base are asked for as well; asking for a
// line past the block's end is harmless).
inline void fetchEntity(const KEntity *e)
{
    const char *p = reinterpret_cast<const char *>(e);
    for (int offset = 0; offset < int(sizeof(KEntity)) + 64; offset += 64)
        fetchLine(p + offset);
}

// For a walk that copies each entity whole (a transform): the handle block
// of i + 2 * distance, every line of the entity of i + distance and the
// edges of the chain of i + distance / 2 (read from the entity fetched
// before).
inline void aheadWhole(const KEntityList &list, int i)
{
    if (i + 2 * distance < list.size())
        fetchLine(&list.at(i + 2 * distance));
    if (i + distance < list.size()) {
        if (const KEntity *e = list.at(i + distance).data())
            fetchEntity(e);
    }
    if (i + distance / 2 < list.size()) {
        if (const KEntity *e = list.at(i + distance / 2).data()) {
            // Stored edges only: a run of chords makes its edges when read,
            // and asking for them here would build the whole chain.
            const KChainEdges &edges = e->edgeChain.edges;
            if (const KEdge *stored = edges.edgeArray(); stored && !edges.empty()) {
                const char *first = reinterpret_cast<const char *>(stored);
                const char *last = reinterpret_cast<const char *>(stored + edges.size()) - 1;
                for (int k = 0; k < 4 && first <= last; ++k, first += 64)
                    fetchLine(first);
                fetchLine(last);
            }
        }
    }
}

} // namespace KEntityPrefetch

#endif
