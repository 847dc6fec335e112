#ifndef KPOLYLINEINTERSECT_H
#define KPOLYLINEINTERSECT_H

#include "kboxindex.h"
#include "kbulgepolyline.h"

#include <cstdint>
#include <vector>

// A point where segment1 of one polyline crosses segment2 (of a second
// polyline, or of the same one for self-intersections). Segments are named by
// the index of their start vertex.
struct KPolylineCrossing
{
    std::uint64_t segment1 = 0;
    std::uint64_t segment2 = 0;
    KBulgePoint position;
};

// A stretch from point1 to point2 where two segments lie on each other.
struct KPolylineOverlap
{
    std::uint64_t segment1 = 0;
    std::uint64_t segment2 = 0;
    KBulgePoint point1;
    KBulgePoint point2;
};

// A point where an open polyline meets the circle around one of its input's end points.
struct KEndCircleHit
{
    std::uint64_t segment = 0;
    KBulgePoint point;
};

// True when the line p0-p1 and the arc a1-a2 (shape a1.bulge), neighbours
// that share their joint (p1 = a1 when lineFirst, a2 = p0 otherwise), meet
// nowhere but within the position precision of the joint, as
// intersectBulgeSegments finds them: its other meeting with the arc's
// circle lies clearly beyond the line's ends. False also when that cannot be
// told without the full intersection (a touching line, numbers too large for
// the precision, not a number).
bool lineArcMeetOnlyAtJoint(const KBulgeVertex &p0, const KBulgeVertex &p1, const KBulgeVertex &a1,
                            const KBulgeVertex &a2, bool lineFirst);

// True when the lines a-b and b-c, neighbours that share the joint b, meet
// nowhere but at b as intersectBulgeSegments finds them: they are clearly
// not parallel (their cross product beyond the geometric zero and a
// number), so that the intersection finds exactly b. False also where that
// cannot be told without it (the product rounded on a fused multiply-add).
bool linesMeetOnlyAtJoint(const KBulgePoint &a, const KBulgePoint &b, const KBulgePoint &c);

// Crossings between neighbouring segments.
void findAdjacentSelfIntersections(const KBulgePolyline &polyline, std::vector<KPolylineCrossing> &crossings);

// Crossings between segments that share no vertex; index is the polyline's
// segment box index.
void findDistantSelfIntersections(const KBulgePolyline &polyline, const KBoxIndex &index,
                                  std::vector<KPolylineCrossing> &crossings);

// A binary tree of boxes over a polyline's segments in their order along it
// (which already keeps near segments together), for the looks below that
// tell when a search through the polyline's box index would find nothing:
// level 0 holds the segment boxes (places 0 to segments - 1, the segment
// numbers) with their lower corners lowered by margin, every box above the
// box around two of the level below. No sorting. The boxes live in the
// caller's store. Not usable (the looks then answer "may") when some box is
// not a number or there are no or too many segments.
struct KSegmentBoxTree
{
    const double *boxes = nullptr; // 4 per node: minX - margin, minY - margin, maxX, maxY
    std::size_t start[34] = {};     // first place of each level
    std::size_t count[34] = {};     // nodes of each level
    std::size_t levels = 0;
    std::size_t segments = 0;
    double margin = 0.0;
    bool usable = false;

    const double *box(std::size_t place) const { return boxes + 4 * place; }
    std::size_t root() const { return start[levels - 1]; }
};
KSegmentBoxTree buildSegmentBoxTree(const KBulgePolyline &polyline, double margin, std::vector<double> &store);

// The least margin of the trees that mayHaveCrossIntersections takes: twice
// the growth of the search's query boxes.
constexpr double KCrossLookMargin = 2.0 * KOffsetTolerance::Position;

// False when findDistantSelfIntersections would find nothing: no pair of
// segments that share no vertex, among those whose boxes meet, has a
// crossing that the search keeps (tested both ways round, as the search
// meets each pair in either order). Its box index then need not be built.
// True when some pair has one, and also when the look gives up (boxes that
// are not numbers, a crowd of boxes in one place): the full search decides
// those.
bool mayHaveDistantSelfIntersections(const KBulgePolyline &polyline);
// The same through the polyline's tree (of a margin of at least 1e-6).
bool mayHaveDistantSelfIntersections(const KBulgePolyline &polyline, const KSegmentBoxTree &tree);

// True when two segments of p that share no vertex, taken as straight
// (the caller's polyline has no arcs), come within gap of each other (or
// cross); also when that cannot be told (a coordinate that is not a number
// or infinite, a gap below 1e-6, infinite or not a number, a crowd of
// segments in one place). False when
// every such pair lies more than gap apart. store holds the look's boxes.
bool straightSegmentsComeWithin(const KBulgePolyline &p, double gap, std::vector<double> &store);

// False when findCrossIntersections(first, second, ...) would find nothing:
// no pair of segments whose boxes meet (grown by more than the search grows
// them) has a crossing or an overlap that the search keeps. True when some
// pair has one, and also when the look gives up (boxes that are not numbers,
// a crowd of boxes in one place): the search decides those.
// The trees are those of the two polylines, of margins of at least
// KCrossLookMargin.
bool mayHaveCrossIntersections(const KBulgePolyline &first, const KSegmentBoxTree &firstTree,
                               const KBulgePolyline &second, const KSegmentBoxTree &secondTree);

// Adjacent then distant self-intersections into one list.
void findSelfIntersections(const KBulgePolyline &polyline, const KBoxIndex &index,
                           std::vector<KPolylineCrossing> &crossings);

// Crossings and overlaps between first (indexed by firstIndex) and second.
void findCrossIntersections(const KBulgePolyline &first, const KBulgePolyline &second, const KBoxIndex &firstIndex,
                            std::vector<KPolylineCrossing> &crossings, std::vector<KPolylineOverlap> &overlaps);

// Points where the open polyline meets the circle of radius |distance| around centre.
void findEndCircleHits(const KBulgePolyline &polyline, double distance, const KBulgePoint &centre,
                       const KBoxIndex &index, std::vector<KEndCircleHit> &hits);

// The same hits through the polyline's tree instead of its index, appended
// to hits, when they all lie on one segment (their order is then that of
// findEndCircleHits whatever the index's order of segments); false with hits
// left as they were when they lie on more than one segment or the tree is
// not usable.
bool findEndCircleHitsOnOneSegment(const KBulgePolyline &polyline, double distance, const KBulgePoint &centre,
                                   const KSegmentBoxTree &tree, std::vector<KEndCircleHit> &hits);

#endif // KPOLYLINEINTERSECT_H
