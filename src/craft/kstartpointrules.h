#ifndef KSTARTPOINTRULES_H
#define KSTARTPOINTRULES_H

// Start point and lead-in rules of closed contours (a start on a vertex takes
// its lead angle from the corner there; a start at a flat vertex moves to a
// real corner) and the renumbering of edge craft when a corner is replaced by
// new edges. None of them changes the map it reads; callers store results.

#include "kcraftmap.h"

#include "geometry/kedge.h"

#include <vector>

// The start point lies on a vertex: p within 1e-8 of 0 or 1.
bool startPointOnVertex(const StartPointCraftInfo &sp);

// The map's lead-in with its angle from the corner rule when the start point
// is on a vertex.
LeadCraftInfo effectiveLeadIn(const KCraftMap &craft, bool inner);
// The map's lead-in rebuilt from the operator's type and angle, and at a
// vertex a line lead at the corner's angle.
LeadCraftInfo effectiveLeadInAtStartPoint(const KCraftMap &craft, bool inner);
// The start vertex moved off corners of 171 degrees or more (outer contours
// try vertices 0, 1, 2, ..., inner ones 0, n-1, n-2, ...; when every vertex
// is flat the start stays where it was). v and p are kept; va is the corner
// angle at the vertex chosen.
StartPointCraftInfo moveStartPointOffFlatCorner(const std::vector<KEdge> &edges, StartPointCraftInfo sp, bool inner,
                                                bool clockwise, bool isPolyline);

// The craft map of a contour whose corner between edge a (cut back to the
// fraction d of it) and edge b (its first fraction e cut off) was replaced by
// c vertices (c - 1 new edges): indices behind the corner move up by c - 1,
// craft on the cut-off pieces goes, positions on the shortened edges are
// rescaled. Arguments outside their ranges (a, b not edges of the old
// contour, c < 1, d or e outside 0..1 or not numbers) give the source map
// unchanged.
KCraftMap renumberCraftEdges(const KCraftMap &source, int a, int b, int c, double d, double e);

#endif // KSTARTPOINTRULES_H
