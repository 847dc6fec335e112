#ifndef KENTITYCONTOUR_P_H
#define KENTITYCONTOUR_P_H

#include "kentity.h"

#include <algorithm>

// A contour loop that is the entity's edge chain itself (the entity is cut
// along its plain contour) is given from the chain when asked
// (KEntity::cutContours), not held a second time beside the cut path.
inline void keepContourLoopOnce(const KEntity &entity)
{
    if (entity.edgeChain.edges.empty() || entity.cutContourCache.size() != 1)
        return;
    const KCutPath::EdgeList &loop = entity.cutContourCache.first().edges();
    if (loop.size() != entity.edgeChain.edges.size()
        || !std::equal(loop.cbegin(), loop.cend(), entity.edgeChain.edges.cbegin()))
        return;
    entity.cutContourCache.clear();
    entity.contourIsChain = true;
}

#endif
