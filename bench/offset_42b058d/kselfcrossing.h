#ifndef KSELFCROSSING_H
#define KSELFCROSSING_H

// Does a bulge polyline meet itself? The offset engine slices a closed
// contour at the raw offset's own crossings only when the contour is simple;
// one that crosses itself (an arc bulged back across the side next to it, a
// figure-eight) needs the slicing against the dual offset, or its offset can
// run inside the lobe of the crossing, closer to the contour than the
// distance.

#include "kbulgepolyline.h"

#include <cstddef>
#include <functional>
#include <vector>

enum class KSelfCrossing {
    None,    // segments meet only where neighbours share their vertex
    Meets,   // two segments cross, touch or lie on each other somewhere else
    Refused, // a coordinate or bulge is not a finite number within the engine's range
};

// A stretch the path runs along twice, out and straight back (a spike): the
// segment from start (shaped by start.bulge) to end, hanging off the rest of
// the path at base, which is start or end.
struct KFoldedPiece
{
    KBulgeVertex start;
    KBulgePoint end;
    KBulgePoint base;
};

// The polyline in the form the check works on. polyline is the input cleaned
// as offset input (repeated vertices and zero-length segments gone), its
// segments of more than half a turn split into halves, and every stretch that
// turns straight back along the segment before it (same line, or same circle
// the other way round) folded away: out and exactly back leaves the vertex it
// started from, a partial return one segment to where the return ends.
// Folding repeats until no retrace is left, round the closing vertex of a
// closed polyline too. folded holds the stretches folded away. usable is
// false, and the rest empty, for input that isOffsetInputUsable refuses (also
// after the split: a huge bulge on a short chord is a near-full circle of a
// huge radius).
struct KSelfCrossingInput
{
    bool usable = false;
    KBulgePolyline polyline;
    std::vector<KFoldedPiece> folded;
};
KSelfCrossingInput prepareSelfCrossingCheck(const KBulgePolyline &polyline);

// True when some stretch of the polyline (already cleaned and split as the
// preparation does) turns straight back along the segment before it, round
// the closing vertex of a closed polyline too: exactly when the preparation
// would fold something away. One look at each vertex, no copy.
bool hasRetrace(const KBulgePolyline &polyline);

// The folding of prepareSelfCrossingCheck on a polyline already cleaned and
// split, folding only the stretches for which fold(piece) is true (the
// others are left standing as they are); the folded ones are appended to
// folded when given.
KBulgePolyline foldRetraces(const KBulgePolyline &polyline, const std::function<bool(const KFoldedPiece &)> &fold,
                            std::vector<KFoldedPiece> *folded = nullptr);

// True when segment i and segment h of p (named by their start vertices) meet
// anywhere except at a vertex they share as neighbours (both shared vertices
// of a closed polyline of two). A point within the position precision of a
// shared vertex counts as the vertex; lying on each other beyond it counts as
// meeting. i == h, and an index that starts no segment, give false.
bool segmentsMeetAwayFromJoints(const KBulgePolyline &p, std::size_t i, std::size_t h);

// True when the folded piece meets the segment v1 -> v2 (shape v1.bulge)
// anywhere but at the piece's base.
bool foldedPieceMeetsSegment(const KFoldedPiece &piece, const KBulgeVertex &v1, const KBulgeVertex &v2);

// True when two folded pieces meet anywhere but at the base of either.
bool foldedPiecesMeet(const KFoldedPiece &a, const KFoldedPiece &b);

// Meets when two segments of the prepared polyline meet away from their
// joints, or a folded piece meets a segment or another piece away from its
// base: a spike that only touches the path where it hangs is no crossing,
// one that reaches across another side is. The pairs are found through box
// indices, so a contour of n vertices costs about n log n. Fewer than 2
// segments and no folded piece after preparing give None; input refused by
// the preparation gives Refused. A touch counts as meeting: a contour that
// touches itself is not simple.
KSelfCrossing checkSelfCrossing(const KBulgePolyline &polyline);

#endif // KSELFCROSSING_H
