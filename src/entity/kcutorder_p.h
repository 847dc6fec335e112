#ifndef KCUTORDER_P_H
#define KCUTORDER_P_H

// Shared inside the cut order: the chaining over a list of items, which the
// list entries and the sweeps build on.

#include "kcutorder.h"

#include <cmath>
#include <vector>

namespace KCutOrderDetail {

inline bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

inline bool finiteExtents(const KEntity &e)
{
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

// One step of a chain: the item taken and whether it was entered at its end.
struct ChainStep
{
    int item = 0;
    bool atEnd = false;
};

// The chain over the handles: every index 0 .. n - 1 exactly once. Items
// that have no finite start point (or no entity) come last, in their order,
// entered at their start. groupsForward: groups are entered at their start
// only. current moves to the exit of the last placed item.
std::vector<ChainStep> chainItems(const std::vector<KEntityHandle> &handles, QPointF &current, bool noReverse,
                                  bool groupsForward);

// The handle that stands in the order for a step: the reversed copy when the
// step entered the entity at its end (the entity itself when its kind gives
// no copy).
KEntityHandle steppedHandle(const KEntityHandle &entity, bool atEnd);

// The stable sort by layer when KUserSetting::sortByLayer is on.
void layerSortIfSet(KEntityList &list);

} // namespace KCutOrderDetail

#endif // KCUTORDER_P_H
