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
// hasSelfIntersections is set) and stitched. The input is cleaned first
// (cleanOffsetInput) and segments of more than half a turn (|bulge| > 1) are
// split into halves; a closed input sliced at its own crossings loses the
// spikes that lie on the side away from the offset first (they cannot come
// nearer the offset than the contour does). Offset 0 (|distance| below the geometric zero) gives the
// cleaned input. Fewer than 2 vertices
// after cleaning, and input that isOffsetInputUsable refuses, give an empty
// list. Open pieces shorter than 1e-3 are dropped from the result: all of
// them for a closed input (whose offset is closed loops), for an open one
// when a longer piece remains; knots that return to a vertex of a result
// within 0.01 of path length are cut out of it. A closed input sliced at its
// own crossings (hasSelfIntersections false) gives closed loops only: the
// open pieces that a contour crossing itself leaves there are dropped, and
// such a contour may give an empty list, and loops of it may come closer to
// the contour than the distance inside the lobe of a crossing. Set
// hasSelfIntersections for it (checkSelfCrossing tells) to get its
// dual-slicing pieces, open ones included, each at the distance.
std::vector<KBulgePolyline> offsetBulgePolyline(const KBulgePolyline &polyline, double distance,
                                                bool hasSelfIntersections = false);

// True when the open run's raw offset at distance and its dual offset (at
// -distance) cannot cross or overlap, told from the run alone: every segment
// straight, no corner turning (nearly) back, each segment longer than the
// trims its corners take off it, and segments that share no vertex more than
// twice the distance apart (with margins for the rounding of coordinates of
// the run's size). False whenever that cannot be told, closed polylines,
// arcs, not-a-number and infinite values included.
bool dualOffsetStaysClearOfRaw(const KBulgePolyline &run, double distance);

// False for a non-finite or huge distance or vertex coordinate (beyond
// KOffsetTolerance::MaxCoordinate) and for a non-finite bulge of a segment.
bool isOffsetInputUsable(const KBulgePolyline &polyline, double distance);

// The polyline without repeated vertices: a vertex that lies on the one
// before it within the position precision (a zero-length segment) is dropped
// and the one before takes its bulge; a closed polyline also drops last
// vertices that lie on its first one. The closed flag is kept; the last
// vertex of an open polyline gets bulge 0.
KBulgePolyline cleanOffsetInput(const KBulgePolyline &polyline);

// What one look at each vertex tells of an offset input, so that the engine
// runs only the preparations the input needs. usable is isOffsetInputUsable;
// the other flags hold only for usable input and never miss what their full
// look would find: needsCleaning is set whenever cleanOffsetInput would
// change the polyline, overHalfTurn exactly when hasArcsOverHalfTurn holds,
// and on a closed polyline that needs no cleaning mayRetrace whenever
// hasRetrace holds (a corner where two lines run back along each other, or
// two arcs meet with opposite turns); an open one is not looked at for
// spikes (mayRetrace false).
struct KOffsetInputScan
{
    bool usable = false;
    bool needsCleaning = false;
    bool overHalfTurn = false;
    bool mayRetrace = false;
};
KOffsetInputScan scanOffsetInput(const KBulgePolyline &polyline, double distance);

// Cuts out of an offset result the loops that return to one of its vertices
// within the shortest length of a slice closing on itself
// (KOffsetTolerance::ClosedSliceLength, the rule the closed slicer applies to
// whole slices): knots of a few micrometres that the slicing against the dual
// offset leaves where a micro-arc turns sharply. One pass from the first
// vertex on: at each vertex only the first return onto it is looked at, and
// the vertex the knot hangs from takes the bulge of the segment after it.
void dropMicroLoops(KBulgePolyline &polyline);

// True when some segment of the polyline (the closing one included when closed)
// sweeps more than half a turn.
bool hasArcsOverHalfTurn(const KBulgePolyline &polyline);

// The same polyline with every segment of more than half a turn split into two
// halves of the same circle.
KBulgePolyline splitArcsOverHalfTurn(const KBulgePolyline &polyline);

#endif // KOFFSETENGINE_H
