#ifndef KENTITYCONTOUR_P_H
#define KENTITYCONTOUR_P_H

#include "kentity.h"

#include <algorithm>
#include <cstring>

// A contour loop that is the entity's edge chain itself (the entity is cut
// along its plain contour) is given from the chain when asked
// (KEntity::cutContours), not held a second time beside the cut path.
// chain: the entity's chain edges (or a copy of them as a vector).
template <typename Edges>
inline void keepContourLoopOnce(const KEntity &entity, const Edges &chain)
{
    if (chain.empty() || entity.cutContourCache.size() != 1)
        return;
    const KCutPath::EdgeList &loop = entity.cutContourCache.first().edges();
    if (loop.size() != chain.size() || !std::equal(loop.cbegin(), loop.cend(), chain.cbegin()))
        return;
    entity.cutContourCache.clear();
    entity.contourIsChain = true;
}
inline void keepContourLoopOnce(const KEntity &entity)
{
    keepContourLoopOnce(entity, entity.edgeChain.edges);
}

// Whether two edges hold the same numbers bit for bit (signed zeros and
// NaNs told apart too), so that either may stand for the other.
inline bool sameEdgeBits(const KEdge &a, const KEdge &b)
{
    const double x[5] = {a.x1(), a.y1(), a.x2(), a.y2(), a.sweep()};
    const double y[5] = {b.x1(), b.y1(), b.x2(), b.y2(), b.sweep()};
    return a.flags() == b.flags() && std::memcmp(x, y, sizeof x) == 0;
}

// Notes whether the cut path just made is the edge chain itself, edge for
// edge and bit for bit (an entity cut along its plain contour, no craft):
// a moved copy then makes its cut path from its own moved chain instead of
// walking the source's path.
template <typename Edges>
inline void noteCutPathIsChain(const KEntity &entity, const Edges &chain)
{
    const KCutPath::EdgeList &path = entity.cutPathCache.edges();
    entity.cutPathIsChain = !path.empty() && path.size() == chain.size()
                            && std::equal(path.cbegin(), path.cend(), chain.cbegin(), sameEdgeBits);
}

#endif
