#ifndef KPARALLELOFFSET_H
#define KPARALLELOFFSET_H

#include "kbulgepolyline.h"
#include "kedge.h"

#include <vector>

// Offsets a run of connected line and arc edges sideways by distance: to the
// left of the direction of travel when side is true, to the right otherwise.
// The run is always treated as open, also when it ends where it begins. When
// the offset yields exactly one piece, edges is replaced by it (every edge
// flagged KEdge::Offset) and true is returned; otherwise edges is left empty
// and false is returned. Arcs of more than half a turn (full circles included)
// are split into equal pieces of at most half a turn first.
bool parallelOffsetEdges(std::vector<KEdge> &edges, double distance, bool side);

// The open bulge polyline of a run of edges: one vertex per edge start (bulge
// tan(sweep/4) for arcs, 0 for lines), then the last edge's end point. A run
// holding a non-finite value or an arc of more than 64 turns gives an empty
// polyline (and so no offset).
KBulgePolyline edgesToBulgePolyline(const std::vector<KEdge> &edges);

// One edge per segment of the polyline (lines for bulges of exactly 0), the
// closing segment included when it is closed; each edge flagged KEdge::Offset.
std::vector<KEdge> bulgePolylineToEdges(const KBulgePolyline &polyline);

#endif // KPARALLELOFFSET_H
