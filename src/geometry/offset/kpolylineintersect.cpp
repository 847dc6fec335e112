#include "kpolylineintersect.h"

#include "kbulgegeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace KBulgeMath;

namespace {
constexpr double kEps = KOffsetTolerance::Geometric;
constexpr double kPos = KOffsetTolerance::Position;
}

void findAdjacentSelfIntersections(const KBulgePolyline &p, std::vector<KPolylineCrossing> &out)
{
    const std::size_t n = p.size();
    if (n < 2)
        return;
    if (n == 2) {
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
            out.push_back({i, j, r.point1});
            break;
        }
    };
    for (std::size_t i = 2; i < n; ++i)
        testTriple(i - 2, i - 1, i);
    if (p.closed) {
        testTriple(n - 2, n - 1, 0);
        testTriple(n - 1, 0, 1);
    }
}

namespace {

// The crossings of segment i with segment h of p (neither a neighbour of the
// other) that the distant search keeps, each given to add: those that lie on
// neither segment's start vertex.
template <typename Add>
void distantCrossings(const KBulgePolyline &p, std::uint64_t i, std::uint64_t h, Add &&add)
{
    const KBulgeVertex &vi = p[i];
    const KBulgeVertex &vh = p[h];
    const KSegmentIntersection r = intersectBulgeSegments(vi, p[p.nextIndex(i)], vh, p[p.nextIndex(h)]);
    auto keep = [&](const KBulgePoint &pt) {
        if (fuzzyEqual(pt, vi, kEps) || fuzzyEqual(pt, vh, kEps))
            return;
        add(pt);
    };
    switch (r.kind) {
    case KSegmentIntersection::None:
        break;
    case KSegmentIntersection::One:
        keep(r.point1);
        break;
    default:
        keep(r.point1);
        keep(r.point2);
        break;
    }
}

// True when the distant search, meeting the pair (i, h) in this order,
// would keep a crossing of it.
bool crossesAway(const KBulgePolyline &p, std::uint64_t i, std::uint64_t h)
{
    bool found = false;
    distantCrossings(p, i, h, [&found](const KBulgePoint &) { found = true; });
    return found;
}

} // namespace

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
                             if (h == i || hn == i || h == j || hn == j)
                                 return true;
                             distantCrossings(p, i, h, [&](const KBulgePoint &pt) { out.push_back({i, h, pt}); });
                             return true;
                         },
                         stack, groups);
}

namespace {

// Square cells over the plane, hashed into buckets; a box is entered in every
// cell that the box grown by kNearMargin covers, so that two boxes that meet
// share a bucket.
constexpr double kNearMargin = 1e-6; // well beyond the geometric zero the pair search grows by
// Most cells a box may cover, and most pair tests per segment, before the
// look gives up on the grid.
constexpr std::uint64_t kMostCellsPerBox = 64;
constexpr std::size_t kMostPairTestsPerSegment = 32;
// Most boxes that cover more cells, each tested against every box.
constexpr std::size_t kMostLargeBoxes = 8;
// Up to this many segments the scratch lists stay with the thread.
constexpr std::size_t kKeptSegments = 65536;

} // namespace

bool mayHaveDistantSelfIntersections(const KBulgePolyline &p)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return false; // findDistantSelfIntersections looks at nothing
    const std::size_t m = p.segmentCount();
    if (m > (std::size_t(1) << 28))
        return true;
    thread_local std::vector<double> boxes;
    thread_local std::vector<std::uint64_t> spans;
    thread_local std::vector<std::uint32_t> counts, entries;
    std::vector<std::size_t> large;
    struct Scratch
    {
        ~Scratch()
        {
            if (boxes.capacity() > 4 * kKeptSegments) {
                std::vector<double>().swap(boxes);
                std::vector<std::uint64_t>().swap(spans);
                std::vector<std::uint32_t>().swap(counts);
                std::vector<std::uint32_t>().swap(entries);
            }
        }
    } scratch;

    // The boxes as the segment index holds them, their extent and mean size.
    boxes.resize(4 * m);
    double x0 = 0.0, y0 = 0.0, sum = 0.0;
    const KBulgeVertex *v = p.vertices.data();
    for (std::size_t i = 0; i < m; ++i) {
        const KSegmentBounds bb = bulgeSegmentBounds(v[i], v[i + 1 == n ? 0 : i + 1]);
        if (!(bb.minX <= bb.maxX && bb.minY <= bb.maxY))
            return true; // not a number somewhere
        double *b = boxes.data() + 4 * i;
        b[0] = bb.minX;
        b[1] = bb.minY;
        b[2] = bb.maxX;
        b[3] = bb.maxY;
        x0 = i == 0 ? bb.minX : std::min(x0, bb.minX);
        y0 = i == 0 ? bb.minY : std::min(y0, bb.minY);
        sum += (bb.maxX - bb.minX) + (bb.maxY - bb.minY);
    }
    x0 -= kNearMargin;
    y0 -= kNearMargin;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(sum)))
        return true;
    // Cells of about the mean box size (width plus height), not so small
    // that a cell number leaves the range of whole numbers.
    const double cell = std::max(sum / double(m), kNearMargin);
    const double scale = 1.0 / cell;
    // Rounding keeps the cell of a coordinate growing with it, so boxes that
    // meet share a cell.
    auto cellOf = [scale](double value, double origin) -> std::uint64_t {
        const double t = (value - origin) * scale;
        if (!(t >= 1.0))
            return 0;
        if (!(t < 4.0e9))
            return 4000000000u;
        return std::uint64_t(t);
    };
    std::size_t bucketBits = 4;
    while ((std::size_t(1) << bucketBits) < 4 * m)
        ++bucketBits;
    const std::size_t buckets = std::size_t(1) << bucketBits;
    auto bucketOf = [bucketBits](std::uint64_t cx, std::uint64_t cy) {
        return std::size_t(((cx << 32 | cy) * 0x9E3779B97F4A7C15ull) >> (64 - bucketBits));
    };

    // The cells of every box (grown), counted per bucket, then the entries
    // per bucket.
    spans.resize(4 * m);
    counts.assign(buckets + 1, 0);
    std::size_t entryCount = 0;
    large.clear();
    for (std::size_t i = 0; i < m; ++i) {
        const double *b = boxes.data() + 4 * i;
        std::uint64_t *s = spans.data() + 4 * i;
        s[0] = cellOf(b[0] - kNearMargin, x0);
        s[1] = cellOf(b[1] - kNearMargin, y0);
        s[2] = cellOf(b[2] + kNearMargin, x0);
        s[3] = cellOf(b[3] + kNearMargin, y0);
        const std::uint64_t covered = (s[2] - s[0] + 1) * (s[3] - s[1] + 1);
        if (covered > kMostCellsPerBox) {
            // A box far larger than most (a long segment across the part) is
            // tested against every other box instead.
            if (large.size() == kMostLargeBoxes)
                return true;
            large.push_back(i);
            s[1] = 1; // no cell: the rows 1 to 0
            s[3] = 0;
            continue;
        }
        entryCount += std::size_t(covered);
        for (std::uint64_t cy = s[1]; cy <= s[3]; ++cy)
            for (std::uint64_t cx = s[0]; cx <= s[2]; ++cx)
                ++counts[bucketOf(cx, cy) + 1];
    }
    for (std::size_t c = 1; c <= buckets; ++c)
        counts[c] += counts[c - 1];
    entries.resize(entryCount);
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint64_t *s = spans.data() + 4 * i;
        for (std::uint64_t cy = s[1]; cy <= s[3]; ++cy)
            for (std::uint64_t cx = s[0]; cx <= s[2]; ++cx)
                entries[counts[bucketOf(cx, cy)]++] = std::uint32_t(i);
    }

    // counts[c] is now the end of bucket c's entries (and the start of
    // bucket c + 1's). A pair met in several buckets is tested again.
    auto meets = [](const double *a, const double *b) {
        return a[0] - kNearMargin <= b[2] && a[2] + kNearMargin >= b[0] && a[1] - kNearMargin <= b[3]
            && a[3] + kNearMargin >= b[1];
    };
    auto crossingPair = [&](std::size_t i, std::size_t h) {
        const std::size_t j = p.nextIndex(i);
        const std::size_t hn = p.nextIndex(h);
        if (h == i || hn == i || h == j || hn == j)
            return false;
        const double *bi = boxes.data() + 4 * i;
        const double *bh = boxes.data() + 4 * h;
        return (meets(bi, bh) || meets(bh, bi)) && (crossesAway(p, i, h) || crossesAway(p, h, i));
    };
    for (std::size_t i : large) {
        for (std::size_t h = 0; h < m; ++h) {
            if (crossingPair(i, h))
                return true;
        }
    }
    std::size_t tests = 0;
    const std::size_t mostTests = kMostPairTestsPerSegment * m;
    std::size_t begin = 0;
    for (std::size_t c = 0; c < buckets; ++c) {
        const std::size_t end = counts[c];
        for (std::size_t a = begin; a + 1 < end; ++a) {
            const std::size_t i = entries[a];
            const std::size_t j = p.nextIndex(i);
            const double *bi = boxes.data() + 4 * i;
            for (std::size_t e = a + 1; e < end; ++e) {
                const std::size_t h = entries[e];
                const std::size_t hn = p.nextIndex(h);
                if (h == i || hn == i || h == j || hn == j)
                    continue;
                if (++tests > mostTests)
                    return true;
                const double *bh = boxes.data() + 4 * h;
                if ((meets(bi, bh) || meets(bh, bi)) && (crossesAway(p, i, h) || crossesAway(p, h, i)))
                    return true;
            }
        }
        begin = end;
    }
    return false;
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
    std::vector<std::uint64_t> groups, leaves;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> duplicates;
    const std::size_t crossingsBefore = crossings.size();

    // The second polyline's segments in the order they are searched: the
    // closing one first, then from the start.
    const std::size_t count = b.closed ? nb : nb - 1;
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
            aIndex.visitLeaves(leaves, bb.minX - kPos, bb.minY - kPos, bb.maxX + kPos, bb.maxY + kPos, take);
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
    // it (the same hits in the same order as a walk of its own), through
    // the list of their leaves that meet the run's box.
    constexpr std::size_t kRun = 16;
    KSegmentBounds run[kRun];
    for (std::size_t first = 0; first < count; first += kRun) {
        const std::size_t last = std::min(count, first + kRun);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        bool ordered = true;
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i2 = segmentStart(k);
            const KSegmentBounds &bb = run[k - first] = bulgeSegmentBounds(b[i2], b[b.nextIndex(i2)]);
            ordered = ordered && bb.minX <= bb.maxX && bb.minY <= bb.maxY;
            if (k == first) {
                x0 = bb.minX, y0 = bb.minY, x1 = bb.maxX, y1 = bb.maxY;
            } else {
                x0 = std::min(x0, bb.minX), y0 = std::min(y0, bb.minY);
                x1 = std::max(x1, bb.maxX), y1 = std::max(y1, bb.maxY);
            }
        }
        // A box that is not a number anywhere is searched on its own.
        if (ordered) {
            aIndex.collectGroups(0, x0 - kPos, y0 - kPos, x1 + kPos, y1 + kPos, groups, stack);
            aIndex.collectLeavesInGroups(groups, 0, x0 - kPos, y0 - kPos, x1 + kPos, y1 + kPos, leaves);
        }
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i2 = segmentStart(k);
            segment(i2, b.nextIndex(i2), run[k - first], ordered);
        }
    }

    if (duplicates.empty())
        return;
    std::sort(duplicates.begin(), duplicates.end());
    auto isDuplicate = [&](const KPolylineCrossing &c) {
        if (!std::binary_search(duplicates.begin(), duplicates.end(), std::make_pair(c.segment1, c.segment2)))
            return false;
        return fuzzyEqual(c.position, a[a.nextIndex(c.segment1)], kEps)
            || fuzzyEqual(c.position, b[b.nextIndex(c.segment2)], kEps);
    };
    crossings.erase(std::remove_if(crossings.begin() + static_cast<std::ptrdiff_t>(crossingsBefore), crossings.end(),
                                   isDuplicate),
                    crossings.end());
}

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
        if (i + 1 >= p.size())
            continue;
        const KBulgeVertex &v1 = p[i];
        const KBulgeVertex &v2 = p[i + 1];
        if (isStraight(v1)) {
            const KLineCircleIntersection k = intersectLineCircle(v1, v2, r, c);
            auto test = [&](double t) {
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
