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

// Crossings between neighbouring segments.
void findAdjacentSelfIntersections(const KBulgePolyline &polyline, std::vector<KPolylineCrossing> &crossings);

// Crossings between segments that share no vertex; index is the polyline's
// segment box index.
void findDistantSelfIntersections(const KBulgePolyline &polyline, const KBoxIndex &index,
                                  std::vector<KPolylineCrossing> &crossings);

// False when findDistantSelfIntersections would find nothing: no pair of
// segments that share no vertex, among those whose boxes meet, has a
// crossing that the search keeps (tested both ways round, as the search
// meets each pair in either order). Its box index then need not be built.
// True when some pair has one, and also when the look gives up (boxes that
// are not numbers, a crowd of boxes in one place): the full search decides
// those.
bool mayHaveDistantSelfIntersections(const KBulgePolyline &polyline);

// Adjacent then distant self-intersections into one list.
void findSelfIntersections(const KBulgePolyline &polyline, const KBoxIndex &index,
                           std::vector<KPolylineCrossing> &crossings);

// Crossings and overlaps between first (indexed by firstIndex) and second.
void findCrossIntersections(const KBulgePolyline &first, const KBulgePolyline &second, const KBoxIndex &firstIndex,
                            std::vector<KPolylineCrossing> &crossings, std::vector<KPolylineOverlap> &overlaps);

// Points where the open polyline meets the circle of radius |distance| around centre.
void findEndCircleHits(const KBulgePolyline &polyline, double distance, const KBulgePoint &centre,
                       const KBoxIndex &index, std::vector<KEndCircleHit> &hits);

#endif // KPOLYLINEINTERSECT_H
