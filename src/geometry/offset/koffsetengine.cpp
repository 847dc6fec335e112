#include "koffsetengine.h"

#include "kbulgegeometry.h"
#include "koffsetslice.h"
#include "koffsetstitch.h"
#include "kpolylineintersect.h"
#include "krawoffset.h"
#include "kselfcrossing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

inline bool overHalfTurn(const KBulgeVertex &v) { return std::abs(v.bulge) > 1.0; }

} // namespace

bool hasArcsOverHalfTurn(const KBulgePolyline &polyline)
{
    const std::size_t n = polyline.size();
    if (n < 2)
        return false;
    const std::size_t segments = polyline.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        if (overHalfTurn(polyline[i]))
            return true;
    }
    return false;
}

KBulgePolyline splitArcsOverHalfTurn(const KBulgePolyline &polyline)
{
    KBulgePolyline out(polyline.closed);
    const std::size_t n = polyline.size();
    out.vertices.reserve(n + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const KBulgeVertex &v1 = polyline[i];
        const bool hasSegment = polyline.closed ? n >= 2 : i + 1 < n;
        if (!hasSegment || !overHalfTurn(v1)) {
            out.appendVertex(v1);
            continue;
        }
        const KBulgeVertex &v2 = polyline[polyline.nextIndex(i)];
        // The arc's middle lies off the chord's middle by the sagitta, b*L/2,
        // on the side away from the turn; this holds for every sweep below a
        // full turn. Each half sweeps half the angle: bulge tan(atan(b)/2).
        const double b = v1.bulge;
        const double mx = (v1.x + v2.x) / 2.0 + (v2.y - v1.y) * b / 2.0;
        const double my = (v1.y + v2.y) / 2.0 - (v2.x - v1.x) * b / 2.0;
        const double half = std::tan(std::atan(b) / 2.0);
        out.addVertex(v1.x, v1.y, half);
        out.addVertex(mx, my, half);
    }
    return out;
}

bool isOffsetInputUsable(const KBulgePolyline &polyline, double distance)
{
    const double limit = KOffsetTolerance::MaxCoordinate;
    if (!(std::abs(distance) <= limit))
        return false;
    const std::size_t n = polyline.size();
    const std::size_t segments = polyline.segmentCount();
    for (std::size_t i = 0; i < n; ++i) {
        const KBulgeVertex &v = polyline[i];
        if (!(std::abs(v.x) <= limit) || !(std::abs(v.y) <= limit))
            return false;
        if (i < segments && !std::isfinite(v.bulge))
            return false;
    }
    return true;
}

KOffsetInputScan scanOffsetInput(const KBulgePolyline &polyline, double distance)
{
    KOffsetInputScan scan;
    const double limit = KOffsetTolerance::MaxCoordinate;
    if (!(std::abs(distance) <= limit))
        return scan;
    const std::vector<KBulgeVertex> &v = polyline.vertices;
    const std::size_t n = v.size();
    if (n == 0) {
        scan.usable = true;
        return scan;
    }
    const bool closed = polyline.closed;
    const double e = KOffsetTolerance::Position;

    // The walk only tells common input from the rest, with one cheap test
    // per value and no branch: a vertex whose |x| + |y| stays within the
    // range has both coordinates in it, a bulge of at most 1 is finite and
    // no more than half a turn, and a step of length 2e or more cannot lie
    // within e in both coordinates. Whatever fails one of these (NaN
    // included) gets the exact test afterwards. The flags are whole
    // numbers, so that no chain of floating-point results runs from vertex
    // to vertex.
    unsigned unusual = 0, near = 0, repeated = 0;
    auto point = [&](const KBulgeVertex &a) { unusual |= unsigned(!(std::abs(a.x) + std::abs(a.y) <= limit)); };
    auto segment = [&](const KBulgeVertex &a) { unusual |= unsigned(!(std::abs(a.bulge) <= 1.0)); };
    const double twiceSq = 4.0 * e * e; // (2e)^2
    // A corner a -> b -> c (u = b - a, w = c - b, uu and ww their squares)
    // where hasRetrace may find the path turning straight back: two lines
    // where c lies back along a -> b within the position precision of its
    // line (hasRetrace's own test, on squares and with room for the rounding
    // of either form), or two arcs of opposite turns.
    auto turnsBack = [twiceSq](const KBulgeVertex &a, const KBulgeVertex &b, double ux, double uy, double uu,
                               double wx, double wy, double ww) {
        const bool firstStraight = KBulgeMath::isStraight(a);
        if (firstStraight != KBulgeMath::isStraight(b))
            return false;
        if (!firstStraight)
            return (a.bulge > 0.0) != (b.bulge > 0.0);
        if (!(ux * wx + uy * wy < 1e-12 * (uu + ww)))
            return false;
        const double across = ux * wy - uy * wx;
        return across * across < twiceSq * uu;
    };

    // Only a closed contour gets the look for spikes; an open run is done
    // with corners from the start.
    bool turn = false, settled = !closed;
    point(v[0]);
    if (n == 1) {
        repeated = unsigned(v[0].bulge != 0.0); // a lone vertex starts no segment
    } else {
        segment(v[0]);
        // u runs from vertex i - 1 to vertex i, w from i to i + 1.
        double ux = v[1].x - v[0].x, uy = v[1].y - v[0].y, uu = ux * ux + uy * uy;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const KBulgeVertex &b = v[i], &c = v[i + 1];
            point(b);
            segment(b);
            near |= unsigned(uu < twiceSq);
            const double wx = c.x - b.x, wy = c.y - b.y, ww = wx * wx + wy * wy;
            if (!settled)
                settled = turn = turnsBack(v[i - 1], b, ux, uy, uu, wx, wy, ww);
            ux = wx;
            uy = wy;
            uu = ww;
        }
        const KBulgeVertex &last = v[n - 1];
        point(last);
        near |= unsigned(uu < twiceSq);
        if (closed) {
            segment(last);
            const double wx = v[0].x - last.x, wy = v[0].y - last.y, ww = wx * wx + wy * wy;
            near |= unsigned(ww < twiceSq);
            if (n >= 3 && !settled) {
                const double zx = v[1].x - v[0].x, zy = v[1].y - v[0].y, zz = zx * zx + zy * zy;
                turn = turnsBack(v[n - 2], last, ux, uy, uu, wx, wy, ww)
                       || turnsBack(last, v[0], wx, wy, ww, zx, zy, zz);
            }
        } else {
            repeated |= unsigned(last.bulge != 0.0); // the last vertex of an open run starts no segment
        }
    }
    bool overHalf = false;
    if (unusual) {
        if (!isOffsetInputUsable(polyline, distance))
            return scan;
        overHalf = hasArcsOverHalfTurn(polyline);
    }
    if (near && !repeated) {
        // A vertex on the one before it, the closing step included.
        for (std::size_t i = 1; i < n && !repeated; ++i)
            repeated = unsigned(KBulgeMath::fuzzyEqual(v[i], v[i - 1], e));
        if (closed && !repeated)
            repeated = unsigned(KBulgeMath::fuzzyEqual(v[n - 1], v[0], e));
    }
    scan.usable = true;
    scan.needsCleaning = repeated != 0;
    scan.overHalfTurn = overHalf;
    scan.mayRetrace = turn;
    return scan;
}

KBulgePolyline cleanOffsetInput(const KBulgePolyline &polyline)
{
    KBulgePolyline out(polyline.closed);
    out.vertices.reserve(polyline.size());
    const std::size_t segments = polyline.segmentCount();
    for (std::size_t i = 0; i < polyline.size(); ++i) {
        KBulgeVertex v = polyline[i];
        if (i >= segments)
            v.bulge = 0.0; // the last vertex of an open polyline starts no segment
        // A vertex on the one before it ends a zero-length segment: the one
        // before takes its bulge, the shape of the segment that follows.
        out.pushVertexMerged(v, KOffsetTolerance::Position);
    }
    if (out.closed) {
        // A last vertex on the first one ends the contour twice: the closing
        // segment has no length.
        while (out.size() > 1 && KBulgeMath::fuzzyEqual(out.last(), out[0], KOffsetTolerance::Position))
            out.vertices.pop_back();
    }
    return out;
}

void dropMicroLoops(KBulgePolyline &p)
{
    std::vector<KBulgeVertex> &v = p.vertices;
    const double limit = KOffsetTolerance::ClosedSliceLength;
    const double limitSq = limit * limit;
    // A loop from vertex i runs at least its first two chords. Most first
    // chords alone pass the limit, and most that do not (a short join arc)
    // are followed by a chord clearly longer than it: neither needs a square
    // root. The margin keeps the rounding of the squares out of the decision.
    const double clearlyOverSq = 1.0001 * limitSq;
    std::size_t i = 0;
    while (i + 2 < v.size()) {
        {
            // The next vertex whose first two chords leave room for a loop,
            // in a walk that touches nothing.
            const KBulgeVertex *d = v.data();
            const std::size_t end = v.size() - 2;
            double first = KBulgeMath::distSq(d[i], d[i + 1]);
            for (; i < end; ++i) {
                const double second = KBulgeMath::distSq(d[i + 1], d[i + 2]);
                if (first <= limitSq && second <= clearlyOverSq)
                    break;
                first = second;
            }
            if (i == end)
                return;
        }
        // Chords bound the path length from below: the walk ends once they
        // pass the limit, and only a candidate loop is measured exactly.
        double chords = 0.0;
        for (std::size_t j = i + 1; j < v.size(); ++j) {
            chords += std::sqrt(KBulgeMath::distSq(v[j - 1], v[j]));
            if (!(chords <= limit))
                break;
            if (j >= i + 2 && KBulgeMath::fuzzyEqual(v[i], v[j], KOffsetTolerance::Position)) {
                double length = 0.0;
                for (std::size_t k = i + 1; k <= j; ++k)
                    length += bulgeSegmentLength(v[k - 1], v[k]);
                if (length <= limit) {
                    v[i].bulge = v[j].bulge;
                    v.erase(v.begin() + std::ptrdiff_t(i) + 1, v.begin() + std::ptrdiff_t(j) + 1);
                }
                break;
            }
        }
        ++i;
    }
}

bool dualOffsetStaysClearOfRaw(const KBulgePolyline &run, double distance)
{
    const std::vector<KBulgeVertex> &v = run.vertices;
    const std::size_t n = v.size();
    if (run.closed || n < 2 || !std::isfinite(distance))
        return false;
    const double d = std::abs(distance);
    // Straight segments only, their coordinates' size and the longest
    // segment for the margins.
    double size = d, longestSq = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < n) {
            if (!KBulgeMath::isStraight(v[i]))
                return false;
            longestSq = std::max(longestSq, KBulgeMath::distSq(v[i], v[i + 1]));
        }
        size = std::max(size, std::max(std::abs(v[i].x), std::abs(v[i].y)));
    }
    if (!(size <= KOffsetTolerance::MaxCoordinate) || !(longestSq <= 16.0 * size * size))
        return false;
    // Every raw and dual point lies within d of the segment or vertex it
    // comes from, up to this much: the rounding of the moved points (a few
    // units in the last place of the coordinates) and the intersection's
    // reach beyond a segment's ends (1e-8 of its length), with room to spare.
    const double tol = 1e-12 * (1.0 + size) + 1e-7 * std::sqrt(longestSq);
    // Around each corner: the moved lines on one side meet those on the
    // other away from both sides' pieces, and each side's join arc (around
    // the vertex, of radius d) stays clear of the other side's lines, by
    // d (1 + cos(turn)) at the least; the trim of a side's pieces at the
    // inner side of the corner is d |tan(turn / 2)|, which must leave every
    // segment a piece of itself (no connector and no bridge on the inner
    // side); and a segment's two moved lines, 2d apart, must stay apart
    // for the line intersection (its cross product beyond the geometric zero).
    double trimBefore = 0.0;
    double ux = v[1].x - v[0].x, uy = v[1].y - v[0].y;
    double length = std::sqrt(ux * ux + uy * uy);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // The moved lines' cross products, of some 2 d times the length,
        // beyond the geometric zero and the rounding of their coordinates.
        if (!(length > 0.0) || !(length * d >= 1e-6 + 1e-14 * size * (length + d)))
            return false;
        double trimAfter = 0.0, nextLength = 0.0, wx = 0.0, wy = 0.0;
        if (k + 2 < n) {
            wx = v[k + 2].x - v[k + 1].x;
            wy = v[k + 2].y - v[k + 1].y;
            nextLength = std::sqrt(wx * wx + wy * wy);
            if (!(nextLength > 0.0))
                return false;
            const double c = (ux * wx + uy * wy) / (length * nextLength);
            const double sn = (ux * wy - uy * wx) / (length * nextLength);
            if (!(d * (1.0 + c) > 4.0 * tol))
                return false; // (nearly) turning back
            trimAfter = d * std::abs(sn) / (1.0 + c);
        }
        if (!(trimBefore + trimAfter + 4.0 * tol < 0.9 * length))
            return false;
        trimBefore = trimAfter;
        ux = wx;
        uy = wy;
        length = nextLength;
    }
    // Away from the corners, segments that share no vertex lie more than 2d
    // (and the margins) apart.
    thread_local std::vector<double> boxes;
    const bool near = straightSegmentsComeWithin(run, 2.0 * d + 4.0 * tol, boxes);
    if (boxes.capacity() > 8 * 65536)
        std::vector<double>().swap(boxes);
    return !near;
}

namespace {

// Open pieces shorter than this are slivers of the slicing, not offset: a
// closed contour's offset is made of closed loops, and beside a longer piece
// of an open run such a piece is below anything the machine can cut.
constexpr double kShortestPiece = 1e-3;

void dropSlivers(std::vector<KBulgePolyline> &pieces, bool closedInput)
{
    auto sliver = [](const KBulgePolyline &p) { return !p.closed && p.isShorterThan(kShortestPiece); };
    if (!closedInput && std::all_of(pieces.begin(), pieces.end(), sliver))
        return;
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), sliver), pieces.end());
}

// The offset of a closed contour that does not cross itself is made of closed
// loops only. A contour that does cross itself (an arc bulged across the side
// before it) but was not flagged so leaves pieces of the offset that belong
// to no loop: the slicing keeps the right-hand offset on both sides of the
// crossing, and they end where the input changes sides. Such a piece is no
// contour to cut; stitched in as a loop it would jump across the part.
void dropOpenPieces(std::vector<KBulgePolyline> &pieces)
{
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const KBulgePolyline &p) { return !p.closed; }),
                 pieces.end());
}

// A chain of a closed contour's offset whose ends run past each other: the
// stitching joins slices within the join threshold, so a loop can come round
// onto a point a little after its own start (or start a little after where
// it ends) and miss the exact closing test. Such a chain is one loop with its
// ends overlapping: it is cut where its end comes back onto its first half,
// or where its start lies on its second half, and closed there. True when
// the piece became a closed loop; a piece whose ends do not meet is left as
// it is.
bool closeOverlappingEnds(KBulgePolyline &p)
{
    const std::vector<KBulgeVertex> &v = p.vertices;
    const std::size_t n = v.size();
    if (p.closed || n < 3)
        return false;
    const double reach = 2.0 * KOffsetTolerance::Offset;
    auto meets = [reach](const KBulgePoint &a, const KBulgePoint &b) {
        return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach;
    };
    const double half = p.length() / 2.0;
    auto accept = [&p](KBulgePolyline &loop) {
        while (loop.size() > 1 && KBulgeMath::fuzzyEqual(loop.last(), loop[0], KOffsetTolerance::Position))
            loop.vertices.pop_back();
        loop.closed = true;
        if (loop.size() < 2 || loop.isShorterThan(KOffsetTolerance::ClosedSliceLength))
            return false;
        p = std::move(loop);
        return true;
    };

    // The end comes back onto an early segment (never the last one).
    const KBulgePoint e(v[n - 1]);
    double walked = 0.0;
    for (std::size_t i = 0; i + 2 < n && walked <= half; ++i) {
        const KBulgePoint q = nearestPointOnBulgeSegment(v[i], v[i + 1], e);
        if (meets(q, e)) {
            const KSegmentSplit s = splitBulgeSegment(v[i], v[i + 1], q);
            KBulgePolyline loop;
            loop.vertices.reserve(n - i);
            loop.appendVertex(s.splitVertex);
            for (std::size_t k = i + 1; k + 1 < n; ++k)
                loop.pushVertexMerged(v[k], KOffsetTolerance::Position);
            return accept(loop);
        }
        walked += bulgeSegmentLength(v[i], v[i + 1]);
    }

    // The start lies on a late segment (never the first one).
    const KBulgePoint s0(v[0]);
    walked = 0.0;
    for (std::size_t j = n - 2; j >= 1 && walked <= half; --j) {
        const KBulgePoint q = nearestPointOnBulgeSegment(v[j], v[j + 1], s0);
        if (meets(q, s0)) {
            const KSegmentSplit s = splitBulgeSegment(v[j], v[j + 1], q);
            KBulgePolyline loop;
            loop.vertices.assign(v.begin(), v.begin() + std::ptrdiff_t(j));
            loop.pushVertexMerged(s.updatedStart, KOffsetTolerance::Position);
            return accept(loop);
        }
        walked += bulgeSegmentLength(v[j], v[j + 1]);
    }
    return false;
}

// Even-odd test of q against the closed polyline: the chords' polygon, with
// the circular segment between each arc and its chord added or cut away
// (every arc at most half a turn).
bool insideClosedPolyline(const KBulgePolyline &p, const KBulgePoint &q)
{
    bool inside = false;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[p.nextIndex(i)];
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
        if (KBulgeMath::isStraight(a))
            continue;
        const KBulgeCircle arc = bulgeArcCircle(a, b);
        // A positive bulge turns left: its arc lies right of the chord.
        const double side = KBulgeMath::cross(KBulgeMath::sub(b, a), KBulgeMath::sub(q, a));
        const bool arcSide = a.bulge > 0.0 ? side < 0.0 : side > 0.0;
        if (arcSide && KBulgeMath::distSq(q, arc.centre) < arc.radius * arc.radius)
            inside = !inside;
    }
    return inside;
}

// Most spikes a contour may carry for the test below; beyond, it is offset
// as it stands.
constexpr std::size_t kMostFoldedSpikes = 64;

// The closed contour without the spikes that lie on the side away from the
// offset (right of travel for a positive distance): such a spike lies in the
// region the contour bounds on that side, so no point of it comes nearer the
// offset than the contour does, and the offset without it is the offset with
// it. The raw offset round such a spike doubles back over itself at its
// base, where the slicing could lose the whole loop. A spike on the offset
// side must be gone round and stays. The side of each spike is told against
// the contour with every spike folded away, which bounds the same region.
// True when out holds the contour with such spikes gone; false (out left as
// it is) when the contour keeps its shape.
bool withoutSpikesAwayFromOffset(const KBulgePolyline &input, double distance, KBulgePolyline &out)
{
    // Most contours carry no spike: one look at each vertex spares them the
    // preparation below (a cleaned copy, the folding and the side tests).
    if (!hasRetrace(input))
        return false;
    KSelfCrossingInput all = prepareSelfCrossingCheck(input);
    if (!all.usable || all.folded.empty() || all.folded.size() > kMostFoldedSpikes || all.polyline.size() < 3)
        return false;
    const KBulgePolyline &p = all.polyline;
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[p.nextIndex(i)];
        twiceArea += a.x * b.y - b.x * a.y;
        if (!KBulgeMath::isStraight(a)) {
            // The circular segment between the arc and its chord.
            const KBulgeCircle arc = bulgeArcCircle(a, b);
            const double sweep = 4.0 * std::atan(a.bulge);
            twiceArea += arc.radius * arc.radius * (sweep - std::sin(sweep));
        }
    }
    const bool counterClockwise = twiceArea > 0.0;
    auto away = [&](const KFoldedPiece &f) {
        const bool left = insideClosedPolyline(p, bulgeSegmentMidpoint(f.start, f.end)) == counterClockwise;
        return left != (distance > 0.0);
    };
    std::size_t awayCount = 0;
    for (const KFoldedPiece &f : all.folded)
        awayCount += away(f) ? 1 : 0;
    if (awayCount == 0)
        return false;
    if (awayCount == all.folded.size()) {
        out = std::move(all.polyline);
        return true;
    }
    out = foldRetraces(input, away);
    return true;
}

} // namespace

std::vector<KBulgePolyline> offsetBulgePolyline(const KBulgePolyline &polyline, double distance,
                                                bool hasSelfIntersections)
{
    if (polyline.size() < 2)
        return {};
    // One walk over the vertices says which preparations the input needs;
    // clean input without arcs over half a turn goes to the offset as given.
    const KOffsetInputScan scan = scanOffsetInput(polyline, distance);
    if (!scan.usable)
        return {};
    // The input as given while no step below changes it; a changed copy
    // otherwise.
    const KBulgePolyline *current = &polyline;
    KBulgePolyline changed;
    if (scan.needsCleaning) {
        changed = cleanOffsetInput(polyline);
        current = &changed;
        if (current->size() < 2)
            return {};
    }
    if (scan.needsCleaning ? hasArcsOverHalfTurn(*current) : scan.overHalfTurn) {
        KBulgePolyline split = splitArcsOverHalfTurn(*current);
        changed = std::move(split);
        current = &changed;
        // A huge bulge on a short chord is a near-full circle of a huge radius.
        if (!isOffsetInputUsable(changed, distance))
            return {};
    }
    // Below the geometric zero the moved segments could not be told from the
    // input's own: such an offset is the input.
    if (std::abs(distance) < KOffsetTolerance::Geometric)
        return {*current};

    // The scan's corner look holds for the input as given; a cleaned or
    // split copy gets the full look.
    if (current->closed && !hasSelfIntersections && (current != &polyline || scan.mayRetrace)) {
        KBulgePolyline folded;
        if (withoutSpikesAwayFromOffset(*current, distance, folded)) {
            changed = std::move(folded);
            current = &changed;
        }
    }
    const KBulgePolyline &input = *current;

    std::vector<char> nonOffsetStarts;
    KBulgePolyline raw;
    std::vector<KOffsetSlice> slices;
    if (input.closed && !hasSelfIntersections) {
        raw = buildRawOffsetPolyline(input, distance, &nonOffsetStarts);
        slices = sliceAtSelfIntersections(input, raw, distance, &nonOffsetStarts);
    } else if (!input.closed && dualOffsetStaysClearOfRaw(input, distance)) {
        // No crossing with the dual offset to slice at: the search finds
        // none against an empty one either.
        raw = buildRawOffsetPolyline(input, distance, &nonOffsetStarts);
        slices = sliceAgainstDualOffset(input, raw, KBulgePolyline(), distance, &nonOffsetStarts);
    } else {
        KBulgePolyline dual;
        buildRawOffsetPolylinePair(input, distance, raw, &nonOffsetStarts, dual);
        slices = sliceAgainstDualOffset(input, raw, dual, distance, &nonOffsetStarts);
    }
    const std::uint64_t maxIndex = raw.size() == 0 ? 0 : raw.size() - 1;
    std::vector<KBulgePolyline> result = stitchOffsetSlices(slices, input.closed, maxIndex, KOffsetTolerance::Offset);
    for (KBulgePolyline &p : result)
        dropMicroLoops(p);
    dropSlivers(result, input.closed);
    if (input.closed && !hasSelfIntersections) {
        for (KBulgePolyline &p : result)
            closeOverlappingEnds(p);
        dropOpenPieces(result);
    }
    return result;
}
