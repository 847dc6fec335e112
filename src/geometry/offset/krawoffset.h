#ifndef KRAWOFFSET_H
#define KRAWOFFSET_H

#include "kbulgepolyline.h"

#include <vector>

// One input segment moved sideways by the offset distance, before joining.
struct KOffsetSegment
{
    KBulgeVertex start;       // moved start; the segment's bulge, or 0 when the arc collapsed
    KBulgeVertex end;         // moved end; the bulge of the input segment's end vertex
    KBulgePoint originalEnd;  // the input segment's end vertex: centre of joining arcs
    bool collapsedArc = false; // the arc's radius fell below 1e-8; carried as a straight segment
};

// One record per segment, in segment order (the closing segment last when closed).
std::vector<KOffsetSegment> buildOffsetSegments(const KBulgePolyline &polyline, double distance);
void buildOffsetSegments(const KBulgePolyline &polyline, double distance, std::vector<KOffsetSegment> &out);

// The raw offset: every segment moved on its own, consecutive ones joined by
// trimming at their intersection or by an arc around the input vertex. It may
// cross itself; nothing is removed for coming too close to the input.
KBulgePolyline buildRawOffsetPolyline(const KBulgePolyline &polyline, double distance);
// The same; nonOffsetStarts (when given) gets one flag per raw vertex, set
// where the raw segment that starts there is no sideways move of an input
// segment or vertex (a straight connector of two moved segments, the chord of
// a collapsed arc): only such a segment can dip inside the distance between
// valid ends.
KBulgePolyline buildRawOffsetPolyline(const KBulgePolyline &polyline, double distance,
                                      std::vector<char> *nonOffsetStarts);

// The raw offsets at distance and at -distance (the dual offset) at once,
// the same as two calls of buildRawOffsetPolyline; nonOffsetStarts (when
// given) is that of the first.
void buildRawOffsetPolylinePair(const KBulgePolyline &polyline, double distance, KBulgePolyline &raw,
                                std::vector<char> *nonOffsetStarts, KBulgePolyline &dual);

// Appends the vertices that join s1 to the following segment s2; bridging arcs
// turn counter-clockwise when counterClockwise is true. connectors (when
// given) gets the index of the start vertex of a straight connector.
void joinOffsetSegments(const KOffsetSegment &s1, const KOffsetSegment &s2, bool counterClockwise,
                        KBulgePolyline &result, std::vector<std::size_t> *connectors = nullptr);
void joinLineLine(const KOffsetSegment &s1, const KOffsetSegment &s2, bool counterClockwise, KBulgePolyline &result,
                  std::vector<std::size_t> *connectors = nullptr);
void joinLineArc(const KOffsetSegment &s1, const KOffsetSegment &s2, bool counterClockwise, KBulgePolyline &result,
                 std::vector<std::size_t> *connectors = nullptr);
void joinArcLine(const KOffsetSegment &s1, const KOffsetSegment &s2, bool counterClockwise, KBulgePolyline &result,
                 std::vector<std::size_t> *connectors = nullptr);
void joinArcArc(const KOffsetSegment &s1, const KOffsetSegment &s2, bool counterClockwise, KBulgePolyline &result,
                std::vector<std::size_t> *connectors = nullptr);

// Bulge of the bridging arc from `from` to `to` around centre.
double joinArcBulge(const KBulgePoint &centre, const KBulgePoint &from, const KBulgePoint &to, bool counterClockwise);

#endif // KRAWOFFSET_H
