#ifndef KOFFSETENGINE_H
#define KOFFSETENGINE_H

// Parallel offset of bulge polylines. A positive distance moves a straight
// segment to the left of its direction of travel, and an arc towards its centre
// when it turns left (away from it when it turns right); the result keeps arcs
// as arcs and is trimmed so that every point of it lies at the offset distance
// from the input.

#include "kbulgepolyline.h"

#include <vector>

// The offset of polyline by distance: the raw offset, sliced (at its own
// crossings for a closed polyline, against the dual offset otherwise or when
// hasSelfIntersections is set) and stitched. Segments of more than half a turn
// (|bulge| > 1) are split into halves first. Fewer than 2 vertices give an
// empty list.
std::vector<KBulgePolyline> offsetBulgePolyline(const KBulgePolyline &polyline, double distance,
                                                bool hasSelfIntersections = false);

// True when some segment of the polyline (the closing one included when closed)
// sweeps more than half a turn.
bool hasArcsOverHalfTurn(const KBulgePolyline &polyline);

// The same polyline with every segment of more than half a turn split into two
// halves of the same circle.
KBulgePolyline splitArcsOverHalfTurn(const KBulgePolyline &polyline);

#endif // KOFFSETENGINE_H
