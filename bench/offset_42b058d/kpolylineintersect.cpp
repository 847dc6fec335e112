/*
 * Finds the points where a bulge polyline meets itself, another polyline or a circle, and tags
 * each one with the numbers of the segments it lies on. Self-crossings are found in two passes,
 * one for neighbouring segments, which share a vertex by construction, and one for the remaining
 * pairs, which come from a box index. Crossings between two polylines and hits on a circle also
 * take their candidates from an index. The index must number its boxes by segment start vertex,
 * because its items are used directly as vertex numbers. Results are appended to the caller's
 * vectors and are not sorted along the path.
 */
#include "kpolylineintersect.h"

#include "kbulgegeometry.h"

#include <algorithm>
#include <utility>

using namespace KBulgeMath;

namespace {
constexpr double kEps = KOffsetTolerance::Geometric;
constexpr double kPos = KOffsetTolerance::Position;
}

// Tests each segment against the one after it by walking vertex triples a, b, c. The joint b is
// common to both segments, so a single or double hit there is ignored, and only a second meeting
// point counts as a crossing.
void findAdjacentSelfIntersections(const KBulgePolyline &p, std::vector<KPolylineCrossing> &out)
{
    const std::size_t n = p.size();
    if (n < 2)
        return;
    if (n == 2) {
        // Both segments run between the same two vertices, so they coincide only when the way back
        // retraces the way out, which means opposite bulges. Bulges 0.5 and -0.5 sum to 0 and give
        // a crossing at each vertex; 0.5 and 0.5 enclose a lens and give none.
        if (p.closed && std::abs(p[0].bulge + p[1].bulge) < kEps) {
            out.push_back({0, 1, KBulgePoint(p[1])});
            out.push_back({1, 0, KBulgePoint(p[0])});
        }
        return;
    }
    auto testTriple = [&](std::size_t i, std::size_t j, std::size_t k) {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[j];
        const KBulgeVertex &c = p[k];
        // A segment shorter than the position tolerance has no usable direction, so its start is
        // recorded as the crossing and the intersection test is skipped.
        if (fuzzyEqual(a, b, kPos)) {
            out.push_back({i, j, KBulgePoint(a)});
            return;
        }
        const KSegmentIntersection r = intersectBulgeSegments(a, b, b, c);
        switch (r.kind) {
        case KSegmentIntersection::None:
            break;
        case KSegmentIntersection::One:
            if (!fuzzyEqual(r.point1, b, kPos))
                out.push_back({i, j, r.point1});
            break;
        case KSegmentIntersection::Two:
            if (!fuzzyEqual(r.point1, b, kPos))
                out.push_back({i, j, r.point1});
            if (!fuzzyEqual(r.point2, b, kPos))
                out.push_back({i, j, r.point2});
            break;
        case KSegmentIntersection::SegmentOverlap:
        case KSegmentIntersection::ArcOverlap:
            // The path folds back on itself here. Unlike the cases above, the point is not
            // compared with b, so it is recorded even when it is the joint itself.
            out.push_back({i, j, r.point1});
            break;
        }
    };
    for (std::size_t i = 2; i < n; ++i)
        testTriple(i - 2, i - 1, i);
    // The loop stops at the triple ending in vertex n-1. A closed polyline has two more joints, at
    // vertices n-1 and 0, both touching the closing segment.
    if (p.closed) {
        testTriple(n - 2, n - 1, 0);
        testTriple(n - 1, 0, 1);
    }
}

void findDistantSelfIntersections(const KBulgePolyline &p, const KBoxIndex &index,
                                  std::vector<KPolylineCrossing> &out)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return;
    // Every pair of segments is met twice, once from each side (the grown query
    // boxes meet symmetrically); it is tested from the side walked first, the
    // leaf earlier in the stored order. So the query of leaf q only looks at
    // the leaves after q, without a set of visited pairs.
    std::vector<std::uint64_t> stack, groups;
    stack.reserve(8);
    groups.reserve(8);
    index.visitLeafPairs(kEps,
                         [&](std::uint64_t i, std::uint64_t h) {
                             const std::uint64_t j = p.nextIndex(i);
                             const std::uint64_t hn = p.nextIndex(h);
                             // Skips a segment paired with itself, its predecessor or its
                             // successor. Their shared vertex would otherwise be reported at every
                             // joint, and the adjacent pass already covers them.
                             if (h == i || hn == i || h == j || hn == j)
                                 return true;
                             const KBulgeVertex &vi = p[i];
                             const KBulgeVertex &vh = p[h];
                             const KSegmentIntersection r = intersectBulgeSegments(vi, p[j], vh, p[hn]);
                             auto add = [&](const KBulgePoint &pt) {
                                 // A hit on a start vertex is left to the segment that ends there,
                                 // so one point is not stored twice. If vertex 5 lies on segment
                                 // 9, pair (5, 9) drops it and pair (4, 9) keeps it.
                                 if (fuzzyEqual(pt, vi, kEps) || fuzzyEqual(pt, vh, kEps))
                                     return;
                                 out.push_back({i, h, pt});
                             };
                             switch (r.kind) {
                             case KSegmentIntersection::None:
                                 break;
                             case KSegmentIntersection::One:
                                 add(r.point1);
                                 break;
                             // Two crossings and both overlap kinds are treated alike: an overlap
                             // contributes its two ends as crossings.
                             default:
                                 add(r.point1);
                                 add(r.point2);
                                 break;
                             }
                             return true;
                         },
                         stack, groups);
}

void findSelfIntersections(const KBulgePolyline &polyline, const KBoxIndex &index,
                           std::vector<KPolylineCrossing> &crossings)
{
    findAdjacentSelfIntersections(polyline, crossings);
    findDistantSelfIntersections(polyline, index, crossings);
}

void findCrossIntersections(const KBulgePolyline &a, const KBulgePolyline &b, const KBoxIndex &aIndex,
                            std::vector<KPolylineCrossing> &crossings, std::vector<KPolylineOverlap> &overlaps)
{
    const std::size_t nb = b.size();
    if (nb < 2 || a.size() < 2)
        return;
    std::vector<std::uint64_t> hits;
    std::vector<std::uint64_t> stack;
    stack.reserve(8);
    std::vector<std::uint64_t> groups;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> duplicates;
    // The caller's vector may already hold crossings; the duplicate removal at the end must start
    // from here so that it leaves them untouched.
    const std::size_t crossingsBefore = crossings.size();

    // The second polyline's segments in the order they are searched: the
    // closing one first, then from the start.
    const std::size_t count = b.closed ? nb : nb - 1;
    // For a closed b with 4 vertices, k = 0, 1, 2, 3 gives segments 3, 0, 1, 2.
    auto segmentStart = [&](std::size_t k) -> std::size_t { return b.closed ? (k == 0 ? nb - 1 : k - 1) : k; };
    auto segment = [&](std::size_t i2, std::size_t j2, const KSegmentBounds &bb, bool nearGroups) {
        const KBulgeVertex &b1 = b[i2];
        const KBulgeVertex &b2 = b[j2];
        hits.clear();
        auto take = [&hits](std::uint64_t item) {
            hits.push_back(item);
            return true;
        };
        if (nearGroups)
            aIndex.visitInGroups(groups, 0, bb.minX - kPos, bb.minY - kPos, bb.maxX + kPos, bb.maxY + kPos, take);
        else
            aIndex.collect(bb.minX - kPos, bb.minY - kPos, bb.maxX + kPos, bb.maxY + kPos, hits, stack);
        for (std::uint64_t i1 : hits) {
            const std::uint64_t j1 = a.nextIndex(i1);
            const KBulgeVertex &a1 = a[i1];
            const KSegmentIntersection r = intersectBulgeSegments(a1, a[j1], b1, b2);
            auto add = [&](const KBulgePoint &pt) {
                if (fuzzyEqual(pt, a1, kEps) || fuzzyEqual(pt, b1, kEps))
                    return;
                crossings.push_back({i1, i2, pt});
            };
            switch (r.kind) {
            case KSegmentIntersection::None:
                break;
            case KSegmentIntersection::One:
                add(r.point1);
                break;
            case KSegmentIntersection::Two:
                add(r.point1);
                add(r.point2);
                break;
            case KSegmentIntersection::SegmentOverlap:
            case KSegmentIntersection::ArcOverlap:
                overlaps.push_back({i1, i2, r.point1, r.point2});
                // When an overlap begins or ends at a1, the previous segment of a touches b at
                // that same point and may yield a plain crossing there. The pair is only noted,
                // since that crossing may be found before or after the overlap. The next test does
                // the same for b. With b open and i2 = 0, prevIndex names a segment that is not
                // searched, so the note matches nothing.
                if (fuzzyEqual(a1, r.point1, kEps) || fuzzyEqual(a1, r.point2, kEps))
                    duplicates.emplace_back(a.prevIndex(i1), i2);
                if (fuzzyEqual(b1, r.point1, kEps) || fuzzyEqual(b1, r.point2, kEps))
                    duplicates.emplace_back(i1, b.prevIndex(i2));
                break;
            }
        }
    };
    // Runs of 16 consecutive segments lie near each other: the first
    // polyline's index is walked once per run, for the box around the whole
    // run, and each segment's query looks only at the leaf groups found for
    // it (the same hits in the same order as a walk of its own).
    constexpr std::size_t kRun = 16;
    KSegmentBounds run[kRun];
    for (std::size_t first = 0; first < count; first += kRun) {
        const std::size_t last = std::min(count, first + kRun);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        bool ordered = true;
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i2 = segmentStart(k);
            const KSegmentBounds &bb = run[k - first] = bulgeSegmentBounds(b[i2], b[b.nextIndex(i2)]);
            // Comparisons with NaN are false, so one such box clears the flag for the whole run.
            // This matters because std::min and std::max below can silently drop a NaN, leaving a
            // run box that does not cover that segment.
            ordered = ordered && bb.minX <= bb.maxX && bb.minY <= bb.maxY;
            if (k == first) {
                x0 = bb.minX, y0 = bb.minY, x1 = bb.maxX, y1 = bb.maxY;
            } else {
                x0 = std::min(x0, bb.minX), y0 = std::min(y0, bb.minY);
                x1 = std::max(x1, bb.maxX), y1 = std::max(y1, bb.maxY);
            }
        }
        // A box that is not a number anywhere is searched on its own.
        if (ordered)
            aIndex.collectGroups(0, x0 - kPos, y0 - kPos, x1 + kPos, y1 + kPos, groups, stack);
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i2 = segmentStart(k);
            segment(i2, b.nextIndex(i2), run[k - first], ordered);
        }
    }

    if (duplicates.empty())
        return;
    // The binary search in isDuplicate needs this order.
    std::sort(duplicates.begin(), duplicates.end());
    auto isDuplicate = [&](const KPolylineCrossing &c) {
        if (!std::binary_search(duplicates.begin(), duplicates.end(), std::make_pair(c.segment1, c.segment2)))
            return false;
        // Matching the pair is not enough, as two segments can also cross elsewhere. If segment 3
        // of a overlaps segment 7 of b from a[3] on, (2, 7) is noted; a crossing of that pair at
        // a[3] goes, one further back on segment 2 stays.
        return fuzzyEqual(c.position, a[a.nextIndex(c.segment1)], kEps)
            || fuzzyEqual(c.position, b[b.nextIndex(c.segment2)], kEps);
    };
    crossings.erase(std::remove_if(crossings.begin() + static_cast<std::ptrdiff_t>(crossingsBefore), crossings.end(),
                                   isDuplicate),
                    crossings.end());
}

// Collects where p crosses the circle of radius |distance| around c. The index query uses the
// circle's bounding square, so candidates may miss the circle itself; the exact tests below
// decide.
void findEndCircleHits(const KBulgePolyline &p, double distance, const KBulgePoint &c, const KBoxIndex &index,
                       std::vector<KEndCircleHit> &hits)
{
    if (p.size() < 2)
        return;
    const double r = std::abs(distance);
    std::vector<std::uint64_t> found;
    std::vector<std::uint64_t> stack;
    stack.reserve(8);
    index.collect(c.x - r, c.y - r, c.x + r, c.y + r, found, stack);
    for (std::uint64_t i : found) {
        // Skips the closing segment, whose end would be read past the last vertex.
        if (i + 1 >= p.size())
            continue;
        const KBulgeVertex &v1 = p[i];
        const KBulgeVertex &v2 = p[i + 1];
        if (isStraight(v1)) {
            const KLineCircleIntersection k = intersectLineCircle(v1, v2, r, c);
            auto test = [&](double t) {
                // The start of the segment is excluded and its end included, so a hit on an inner
                // vertex is reported by the segment arriving there. Here kPos is measured in the
                // line parameter t, not in drawing units.
                if (t >= 0.0 && t <= 1.0 && std::abs(t) > kPos)
                    hits.push_back({i, pointAlong(v1, v2, t)});
            };
            if (k.count >= 1)
                test(k.t0);
            if (k.count == 2)
                test(k.t1);
        } else {
            const KBulgeCircle arc = bulgeArcCircle(v1, v2);
            const KCircleIntersection k = intersectCircleCircle(arc.radius, arc.centre, r, c);
            auto test = [&](const KBulgePoint &pt) {
                // The circles are intersected whole, so a point counts only if it lies within the
                // arc's sweep. The start vertex is excluded as for lines, but by position.
                if (!fuzzyEqual(pt, v1, kPos) && arcSweepContains(arc.centre, arc.radius, v1, v2, v1.bulge, pt))
                    hits.push_back({i, pt});
            };
            if (k.kind == KCircleIntersection::One) {
                test(k.point1);
            } else if (k.kind == KCircleIntersection::Two) {
                test(k.point1);
                test(k.point2);
            }
        }
    }
}
