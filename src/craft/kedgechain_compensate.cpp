// Kerf compensation of an edge chain: full circles by their radius, round
// corners with the bulge-polyline offset engine, square corners with
// Clipper's mitred polygon offset, open chains with the edge-run offset.

#include "kedgechain.h"

#include "kcompensation.h"
#include "kcraftgeometry_p.h"
#include "ksimpleoutline_p.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/offset/koffsetengine.h"
#include "geometry/offset/kbulgegeometry.h"
#include "geometry/offset/kboxindex.h"
#include "geometry/offset/kparalleloffset.h"
#include "geometry/offset/kselfcrossing.h"

#include <QDebug>
#include <QtMath>

// The buffer algorithms of Boost 1.74 trip GCC's flow analysis in their own
// headers; the warning says nothing about this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace bg = boost::geometry;

namespace {

using Ring = KGeoRing; // clockwise, closed

// std::llround without the library call, for values within +-2^62: the
// fraction after truncation is exact, so halves go away from zero alike.
ClipperLib::cInt roundedAway(double v)
{
    ClipperLib::cInt t = ClipperLib::cInt(v);
    const double fraction = v - double(t);
    if (fraction >= 0.5)
        ++t;
    else if (fraction <= -0.5)
        --t;
    return t;
}

// Chord tolerances outside this range are brought into it: finer ones make
// millions of points, coarser ones no usable contour.
double usableTolerance(double tolerance)
{
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        return 0.001;
    return std::clamp(tolerance, 1e-5, 1.0);
}

// Douglas-Peucker simplification of an open run of points, in place: the
// ends stay, and between two kept points the one farthest from the segment
// joining them stays when it lies more than distance from it. One stack of
// ranges instead of recursion; the scratch lists are kept per thread, as
// every compensated contour passes here twice. When fewer than minKept
// points would stay, the points stay as they are.
template<typename Points>
void simplify(Points &points, double distance, std::size_t minKept = 0)
{
    const std::size_t n = points.size();
    if (n < 3)
        return;
    thread_local std::vector<char> keep;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> ranges;
    keep.assign(n, 0);
    keep[0] = keep[n - 1] = 1;
    const double limit = distance * distance;
    ranges.clear();
    ranges.emplace_back(0, n - 1);
    while (!ranges.empty()) {
        const auto [a, b] = ranges.back();
        ranges.pop_back();
        if (b <= a + 1)
            continue;
        const double ax = points[a].template get<0>(), ay = points[a].template get<1>();
        const double dx = points[b].template get<0>() - ax, dy = points[b].template get<1>() - ay;
        const double lengthSq = dx * dx + dy * dy;
        const double inverse = lengthSq > 0.0 ? 1.0 / lengthSq : 0.0;
        double farthest = -1.0;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double px = points[i].template get<0>() - ax, py = points[i].template get<1>() - ay;
            // Squared distance from the segment a-b: from its line where the
            // point projects onto it, else from the nearer end.
            const double along = px * dx + py * dy;
            double d;
            if (along <= 0.0 || inverse == 0.0) {
                d = px * px + py * py;
            } else if (along >= lengthSq) {
                const double qx = px - dx, qy = py - dy;
                d = qx * qx + qy * qy;
            } else {
                const double across = px * dy - py * dx;
                d = across * across * inverse;
            }
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest > limit) {
            keep[at] = 1;
            ranges.emplace_back(a, at);
            ranges.emplace_back(at, b);
        }
    }
    if (std::size_t(std::count(keep.begin(), keep.end(), 1)) < minKept)
        return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i])
            points[out++] = points[i];
    }
    points.resize(out);
}

// Signed area of the closed polygon through count points (point(i) the
// i-th), positive counter-clockwise.
template<typename Point>
double signedAreaOf(std::size_t count, Point point)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const QPointF a = point(i), b = point(i + 1);
        sum += a.x() * b.y() - b.x() * a.y();
    }
    if (count > 2) {
        const QPointF first = point(0), last = point(count - 1);
        sum += last.x() * first.y() - first.x() * last.y();
    }
    return sum / 2.0;
}

// Signed area of the sampled contour, positive counter-clockwise.
double signedArea(const std::vector<QPointF> &points)
{
    return signedAreaOf(points.size(), [&](std::size_t i) { return points[i]; });
}

// The edge from the point of start to end, shaped by start's bulge, as the
// offset engine's edges are made.
KEdge bulgeEdge(const KBulgeVertex &start, const KBulgeVertex &end)
{
    KEdge edge;
    if (start.bulge == 0.0) {
        edge = KEdge::makeLine(QPointF(start.x, start.y), QPointF(end.x, end.y));
    } else {
        const KBulgeArc arc = bulgeToArc(start.x, start.y, end.x, end.y, start.bulge);
        edge = KEdge::makeArc(QPointF(arc.cx, arc.cy), arc.r, arc.a0, arc.a1 - arc.a0);
    }
    edge.setFlag(KEdge::Offset);
    return edge;
}

// Edges of a loop of the offset engine, with the polyline rule of the edge
// chain: an edge of 1e-4 or less is dropped and the next one starts where
// the last kept edge ended, so that the loop stays joined (a fine contour's
// round joins are arcs of a few hundredths of a micrometre). A closed loop
// whose last edges are dropped has its last kept edge end on its start.
std::vector<KEdge> loopEdges(const KBulgePolyline &loop)
{
    std::vector<KEdge> path;
    const std::vector<KBulgeVertex> &v = loop.vertices;
    if (v.size() < 2)
        return path;
    // A closed loop ends on its first point again.
    const std::size_t count = loop.closed ? v.size() + 1 : v.size();
    const KBulgeVertex closing(v.front().x, v.front().y);
    auto vertex = [&](std::size_t k) -> const KBulgeVertex & { return k < v.size() ? v[k] : closing; };
    path.reserve(count - 1);
    KBulgeVertex start = v.front();
    KBulgeVertex lastStart;
    for (std::size_t k = 1; k < count; ++k) {
        const KBulgeVertex from(start.x, start.y, v[k - 1].bulge);
        const KEdge e = bulgeEdge(from, vertex(k));
        if (!(e.length() > 1e-4))
            continue;
        path.push_back(e);
        lastStart = from;
        start = vertex(k);
    }
    const KBulgeVertex &end = vertex(count - 1);
    if (loop.closed && !path.empty() && (start.x != end.x || start.y != end.y)) {
        path.back() = bulgeEdge(lastStart, end);
    }
    return path;
}

bool isContinuousLoop(const std::vector<KEdge> &path)
{
    constexpr double joinTolerance = 1e-6;
    // Steps of at most a tenth of the tolerance along both axes are joins
    // without the distance being worked out.
    constexpr double surelyJoined = joinTolerance / 10.0;
    QPointF end = path.back().endPoint();
    for (const KEdge &e : path) {
        const QPointF start = e.startPoint();
        const double dx = start.x() - end.x(), dy = start.y() - end.y();
        if (!(std::abs(dx) <= surelyJoined && std::abs(dy) <= surelyJoined) && std::hypot(dx, dy) > joinTolerance)
            return false;
        end = e.endPoint();
    }
    return true;
}

// True for the run of edges loopEdges makes of a closed loop when its arcs
// all have their centre coordinates and radius within a kilometre: the run
// is joined at the loop's own vertices (its last edge ends on the first
// one), lines end exactly on them, and such an arc (its radius the distance
// from its centre to its first point, its angles those of its two points
// about the centre) comes back onto its points within about 1e-8, a tenth of
// what isContinuousLoop takes for joined without working out a distance.
// Larger arcs, where the rounding of the centre can part an arc from its
// end, go to that check.
bool joinedWithinRounding(const std::vector<KEdge> &path)
{
    constexpr double kReach = 1e6;
    for (const KEdge &e : path) {
        if (e.isArc()) {
            const QPointF c = e.centre();
            if (!(std::abs(c.x()) <= kReach && std::abs(c.y()) <= kReach && e.radius() <= kReach))
                return false;
        }
    }
    return true;
}

std::vector<KEdge> withOffsetFlag(std::vector<KEdge> edges)
{
    for (KEdge &e : edges)
        e.setFlag(KEdge::Offset);
    return edges;
}

// Arcs of more than half a turn as two halves, so that no bulge reaches
// tan(pi/2) on the way into the engine.
template<typename Edges>
std::vector<KEdge> halvedLongArcs(const Edges &path)
{
    std::vector<KEdge> out;
    out.reserve(std::size_t(path.size()) + 4);
    for (const KEdge &e : path) {
        if (e.isArc() && std::abs(e.sweep()) > M_PI) {
            KEdge rest = e;
            out.push_back(rest.splitAt(e.length() / 2.0));
            out.push_back(rest);
        } else {
            out.push_back(e);
        }
    }
    return out;
}

// Smallest distance between the straight segments a1-a2 and b1-b2.
double segmentDistance(const KBulgeVertex &a1, const KBulgeVertex &a2, const KBulgeVertex &b1,
                       const KBulgeVertex &b2)
{
    using KBulgeMath::distSq;
    const KLineIntersection::Kind meet = intersectLineLine(a1, a2, b1, b2).kind;
    if (meet == KLineIntersection::True || meet == KLineIntersection::Coincident)
        return 0.0;
    // Apart, two segments are closest at an end of one of them.
    const double d = std::min(std::min(distSq(a1, nearestPointOnBulgeSegment(b1, b2, a1)),
                                       distSq(a2, nearestPointOnBulgeSegment(b1, b2, a2))),
                              std::min(distSq(b1, nearestPointOnBulgeSegment(a1, a2, b1)),
                                       distSq(b2, nearestPointOnBulgeSegment(a1, a2, b2))));
    return std::sqrt(d);
}

// The closed polygon through points, with a box index of its sides, built
// once to test every candidate ring of an offset against it.
class ContourClearance
{
public:
    explicit ContourClearance(const KGeoLinestring &points)
        : m_contour(true)
    {
        for (const KGeoPoint &p : points)
            m_contour.pushVertexMerged(KBulgeVertex(p.get<0>(), p.get<1>()), KOffsetTolerance::Geometric);
        while (m_contour.size() > 1
               && KBulgeMath::fuzzyEqual(m_contour.last(), m_contour[0], KOffsetTolerance::Geometric))
            m_contour.vertices.pop_back();
        if (m_contour.size() >= 2)
            m_index.emplace(buildSegmentBoxIndex(m_contour));
        m_stack.reserve(8);
    }

    // True when no point of the ring comes closer than clearance to the
    // polygon. Both are straight segments; the polygon's are found through
    // the box index.
    bool keepsClear(const Ring &ring, double clearance)
    {
        if (!m_index || ring.size() < 2)
            return true;
        bool clear = true;
        for (std::size_t i = 1; i < ring.size() && clear; ++i) {
            const KBulgeVertex a1(ring[i - 1].get<0>(), ring[i - 1].get<1>());
            const KBulgeVertex a2(ring[i].get<0>(), ring[i].get<1>());
            m_index->visit(std::min(a1.x, a2.x) - clearance, std::min(a1.y, a2.y) - clearance,
                          std::max(a1.x, a2.x) + clearance, std::max(a1.y, a2.y) + clearance,
                          [&](std::uint64_t h) {
                              clear = segmentDistance(a1, a2, m_contour[h], m_contour[m_contour.nextIndex(h)])
                                  >= clearance;
                              return clear;
                          },
                          m_stack);
        }
        return clear;
    }

private:
    KBulgePolyline m_contour;
    std::optional<KBoxIndex> m_index;
    std::vector<std::uint64_t> m_stack;
};

// Up to this many points a contour with arcs is tested through its sampled
// points for meeting itself, which costs less than the check of its edges.
constexpr std::size_t kFewPoints = 48;

// True when two sides of the closed polygon through the points (a repeated
// last point ignored) cross or touch, other than neighbours at their shared
// corner, or when neighbours run back over each other. Spikes count as
// meeting: the rings are then tested against the contour, which a sound
// ring passes. Neighbours are tested at their shared corner, other sides
// only where their boxes overlap (sides whose boxes are apart neither cross
// nor touch), found by a sweep over the sides sorted by their left ends.
bool pointsMayMeet(const KGeoLinestring &points)
{
    std::size_t n = points.size();
    if (n > 1 && bg::equals(points.front(), points.back()))
        --n;
    if (n < 3)
        return false;
    auto orient = [](double ax, double ay, double bx, double by, double cx, double cy) {
        const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return (v > 0.0) - (v < 0.0);
    };
    auto within = [](double a, double b, double c) { return std::min(a, b) <= c && c <= std::max(a, b); };
    auto x = [&](std::size_t i) { return points[i % n].get<0>(); };
    auto y = [&](std::size_t i) { return points[i % n].get<1>(); };
    // Neighbours k and k + 1 share corner k + 1: they meet elsewhere only
    // when they lie on one line and turn straight back.
    for (std::size_t k = 0; k < n; ++k) {
        const double qx = x(k), qy = y(k), sx = x(k + 1), sy = y(k + 1), px = x(k + 2), py = y(k + 2);
        if (orient(sx, sy, qx, qy, px, py) == 0 && ((px - sx) * (qx - sx) + (py - sy) * (qy - sy)) > 0.0)
            return true;
    }
    struct Side
    {
        double minX, maxX, minY, maxY;
        std::size_t index;
    };
    // The sides' left ends are sorted with their numbers (the pairs found
    // do not depend on how equal ends fall), then the sides gathered.
    thread_local std::vector<Side> sides;
    thread_local std::vector<std::pair<double, std::size_t>> lefts;
    sides.resize(n);
    lefts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double ax = x(i), ay = y(i), bx = x(i + 1), by = y(i + 1);
        // A point that is no number cannot be placed: count it as meeting
        // (the rings are then tested against the contour), and keep it out
        // of the sort, whose order it would break.
        if (!std::isfinite(ax + ay + bx + by))
            return true;
        lefts[i] = {std::min(ax, bx), i};
    }
    std::sort(lefts.begin(), lefts.end(),
              [](const std::pair<double, std::size_t> &a, const std::pair<double, std::size_t> &b) {
                  return a.first < b.first;
              });
    for (std::size_t s = 0; s < n; ++s) {
        const std::size_t i = lefts[s].second;
        const double ax = x(i), ay = y(i), bx = x(i + 1), by = y(i + 1);
        sides[s] = {lefts[s].first, std::max(ax, bx), std::min(ay, by), std::max(ay, by), i};
    }
    for (std::size_t s = 0; s < n; ++s) {
        const Side &u = sides[s];
        for (std::size_t t = s + 1; t < n && sides[t].minX <= u.maxX; ++t) {
            const Side &v = sides[t];
            if (v.minY > u.maxY || v.maxY < u.minY)
                continue;
            const std::size_t i = std::min(u.index, v.index), j = std::max(u.index, v.index);
            if (j == i + 1 || (j + 1) % n == i)
                continue;
            const double ax = x(i), ay = y(i), bx = x(i + 1), by = y(i + 1);
            const double cx = x(j), cy = y(j), dx = x(j + 1), dy = y(j + 1);
            const int o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
            const int o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
            if (o1 != o2 && o3 != o4)
                return true;
            if ((o1 == 0 && within(ax, bx, cx) && within(ay, by, cy))
                || (o2 == 0 && within(ax, bx, dx) && within(ay, by, dy))
                || (o3 == 0 && within(cx, dx, ax) && within(cy, dy, ay))
                || (o4 == 0 && within(cx, dx, bx) && within(cy, dy, by)))
                return true;
        }
    }
    return false;
}

// True when shrinking a closed contour by the distance (a negative l) leaves
// nothing to cut. Every point inside the contour has the contour on both
// sides of it along any line through it, so none lies farther from it than
// half the contour's width across that line: a shrink by more than half the
// narrowest width keeps no point of the part, round or mitred. What the
// offset could still give lies outside the part (a lobe of a contour that
// crosses itself, run the other way, grown), no shrink of it. Such an offset
// is the costly case, every offset side crossing nearly every other, so it is
// told apart first, from the widths of the contour's points across 64
// directions. slack is how far the contour may reach beyond its points (the
// sampling error of its arcs); a micrometre more keeps every shrink a
// contour takes now, within the offset's rounding.
template<typename Points, typename X, typename Y>
bool shrinkLeavesNothing(const Points &points, X x, Y y, double l, double slack)
{
    if (!(l < 0.0) || points.empty())
        return false;
    constexpr int kDirections = 64;
    double narrowest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < kDirections; ++k) {
        const double phi = M_PI * k / kDirections;
        const double c = std::cos(phi), s = std::sin(phi);
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const auto &p : points) {
            const double v = x(p) * c + y(p) * s;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (!std::isfinite(high - low))
            return false;
        narrowest = std::min(narrowest, high - low);
    }
    return -l > 0.5 * narrowest + slack + 1e-3;
}

} // namespace

namespace {
template<typename Points>
void appendChainSamples(Points &points, const std::vector<KEdge> &edges, double tolerance)
{
    const double tol = usableTolerance(tolerance);
    points.reserve(edges.size() + 1);
    for (const KEdge &e : edges) {
        if (e.isArc()) {
            e.appendSampledPoints(points, tol, true);
        } else {
            const QPointF p = e.startPoint();
            points.emplace_back(p.x(), p.y());
        }
    }
    if (!edges.empty()) {
        const QPointF p = edges.back().endPoint();
        points.emplace_back(p.x(), p.y());
    }
}
} // namespace

std::vector<QPointF> chainSamplePoints(const std::vector<KEdge> &edges, double tolerance)
{
    std::vector<QPointF> points;
    appendChainSamples(points, edges, tolerance);
    return points;
}

std::vector<QPointF> pathSamplePoints(const KCutPath &path, double tolerance)
{
    return chainSamplePoints(path.toEdgeVector(), tolerance);
}

namespace {

// The loops of offsetClosedPathLoops, as runs of edges.
std::vector<std::vector<KEdge>> closedLoops(const std::vector<KEdge> &input, double l)
{
    std::vector<std::vector<KEdge>> loops;
    if (input.empty() || !std::isfinite(l))
        return loops;
    // A copy only when some arc is split.
    std::vector<KEdge> halved;
    const bool longArcs =
        std::any_of(input.begin(), input.end(), [](const KEdge &e) { return e.isArc() && std::abs(e.sweep()) > M_PI; });
    if (longArcs)
        halved = halvedLongArcs(input);
    const std::vector<KEdge> &edges = longArcs ? halved : input;
    KBulgePolyline polyline = edgesToBulgePolyline(edges);
    const QPointF first = edges.front().startPoint(), last = edges.back().endPoint();
    polyline.closed = std::abs(first.x() - last.x()) < 0.001 && std::abs(first.y() - last.y()) < 0.001;
    if (polyline.closed && !polyline.vertices.empty())
        polyline.vertices.pop_back();
    if (polyline.vertices.size() < 2)
        return loops;
    // Sliced at its own crossings only, the offset of a contour that crosses
    // or touches itself can run inside the lobe of the crossing, closer to
    // the contour than the kerf: such a contour goes through the slicing
    // against the dual offset, which keeps every piece clear of it. Its
    // pieces that end where the contour changes sides are no loop to cut;
    // when no closed loop remains, the compensation fails.
    // The arcs sampled to within 0.05, in a list kept per thread; a large
    // contour's room is not kept.
    // Growing a contour of straight sides needs no samples: its direction is
    // that of the points the sampling would give (every side's start and
    // the last side's end).
    const bool straight = std::none_of(edges.begin(), edges.end(), [](const KEdge &e) { return e.isArc(); });
    bool clockwise;
    if (straight && !(l < 0.0)) {
        const std::size_t n = edges.size();
        clockwise = signedAreaOf(n + 1, [&](std::size_t i) {
                        return i < n ? edges[i].startPoint() : edges.back().endPoint();
                    }) < 0.0;
    } else {
        thread_local std::vector<QPointF> samples;
        struct Scratch
        {
            ~Scratch()
            {
                if (samples.capacity() > 65536)
                    std::vector<QPointF>().swap(samples);
            }
        } scratch;
        samples.clear();
        appendChainSamples(samples, edges, 0.05);
        if (polyline.closed
            && shrinkLeavesNothing(
                samples, [](const QPointF &p) { return p.x(); }, [](const QPointF &p) { return p.y(); }, l, 0.05))
            return loops;
        clockwise = signedArea(samples) < 0.0;
    }
    // The engine offsets to the left of travel: a positive l grows the loop
    // whichever way it runs.
    const double d = clockwise ? l : -l;
    // A plainly convex polygon grown is its raw offset, which the engine
    // would keep whole; else the engine slices. A plainly convex polygon
    // meets itself nowhere; the check would find so.
    std::vector<KBulgePolyline> engineLoops;
    bool meetsItself = false;
    if (!(polyline.closed && l > 0.0 && grownConvexOffset(polyline, d, engineLoops))) {
        meetsItself = polyline.closed && !plainlyConvex(polyline) && checkSelfCrossing(polyline) == KSelfCrossing::Meets;
        engineLoops = offsetBulgePolyline(polyline, d, meetsItself);
    }
    for (const KBulgePolyline &loop : engineLoops) {
        if (meetsItself && !loop.closed)
            continue;
        std::vector<KEdge> p = loopEdges(loop);
        if (p.empty())
            continue;
        // Only a closed run of edges is a contour to cut; a loop with a break
        // in it would send the head straight across the part.
        if (!(loop.closed && joinedWithinRounding(p)) && !isContinuousLoop(p)) {
            qWarning().noquote() << QStringLiteral("补偿结果不连续, 已舍弃");
            continue;
        }
        loops.push_back(std::move(p));
    }
    return loops;
}

} // namespace

QList<KCutPath> offsetClosedPathLoops(const KCutPath &path, double l)
{
    QList<KCutPath> loops;
    if (path.isEmpty())
        return loops;
    for (const std::vector<KEdge> &loop : closedLoops(path.toEdgeVector(), l))
        loops.append(KCutPath(loop));
    return loops;
}

KCutPath compensateClosedPath(const KCutPath &path, double l, bool *failed)
{
    const QList<KCutPath> loops = offsetClosedPathLoops(path, l);
    if (loops.isEmpty()) {
        qInfo().noquote() << QStringLiteral("补偿失败");
        if (failed)
            *failed = true;
        return path;
    }
    int best = 0;
    double bestArea = loops.first().area();
    for (int i = 1; i < loops.size(); ++i) {
        const double a = loops[i].area();
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    if (failed)
        *failed = false;
    return loops[best];
}

namespace {

// Clipper's rounding of a point to its integer grid, halves away from zero.
ClipperLib::cInt gridRound(double v)
{
    return v < 0.0 ? ClipperLib::cInt(v - 0.5) : ClipperLib::cInt(v + 0.5);
}

// The mitred offset of a closed polygon by delta (grid units): the outline
// ClipperOffset draws (its normals, its mitre limit, its orientation rule and
// the union it takes afterwards), drawn without the detour that outline
// makes at every corner where the two offset sides overlap. There it runs on
// to the end of the first side, back to the corner, out to the start of the
// second: a small loop around ground the outline covers anyway, which the
// union only throws away again. Each such loop starts a piece of outline of
// its own that the union must join to the rest, and the union looks over
// the whole outline joined so far for every join: on a contour of many
// points (a long arc finely sampled) that is time growing with the square of
// the point count. Where the two offset sides cross, the outline here goes
// straight through their crossing; the polygon it encloses, and so the
// union, are the same.
//
// Where they do not cross (sides shorter than the distance), the detour
// stays: without it the outline would leave ground that the offset covers.
// On a small contour of many points offset far (a fine star grown by a
// metre), those detours are as long as the distance and each crosses nearly
// every other, again time growing with the square of their count. And where
// the outline runs over itself (a contour that goes round twice on a stretch)
// the union joins each pair of sides lying on each other, looking over the
// piece of outline they belong to: on a large contour, again the square. When
// many detours stay, or the contour is large, the outline is cut into runs of
// corners: each run's strip (its part
// of the outline, closed back along its part of the contour) is resolved on
// its own, the strips are merged in a tree, and the merge is read as added
// to the ground the contour encloses (growing) or taken from it (shrinking). The
// outline's winding about a point is the contour's plus one for every strip
// and mitre over it: for a contour that does not meet itself this is what
// the union of the whole outline gives. Of a contour that crosses itself the
// lobes it runs round the other way count as enclosed too (the rings are
// then tested against the contour, as every offset of such a contour is).
bool mitredOffset(const ClipperLib::Path &source, double delta, ClipperLib::Paths &solution)
{
    using ClipperLib::IntPoint;
    solution.clear();
    // Working lists kept per thread (every square-corner offset comes here);
    // a large contour's room is not kept.
    struct Normal
    {
        double x, y;
    };
    thread_local ClipperLib::Path path, out;
    thread_local std::vector<Normal> normals;
    struct Scratch
    {
        ~Scratch()
        {
            if (path.capacity() > 65536) {
                ClipperLib::Path().swap(path);
                ClipperLib::Path().swap(out);
                std::vector<Normal>().swap(normals);
            }
        }
    } scratch;
    path.assign(source.begin(), source.end());
    // Repeated points go, and the closing repeat of the first.
    std::size_t high = path.size();
    while (high > 1 && path[0] == path[high - 1])
        --high;
    path.resize(high);
    path.erase(std::unique(path.begin(), path.end()), path.end());
    const std::size_t n = path.size();
    if (n < 3)
        return true;
    if (!ClipperLib::Orientation(path))
        std::reverse(path.begin(), path.end());

    normals.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const IntPoint &a = path[j], &b = path[(j + 1) % n];
        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
        const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
        normals[j] = {dy * f, -dx * f};
    }
    constexpr double kMitreLimit = 500.0;
    const double mitreBound = 2.0 / (kMitreLimit * kMitreLimit);

    // The points of the outline at each corner (one, two, or the three of a
    // detour), where the side before it arrives (entry), and for a detour how
    // far back along each side their crossing lies and that crossing (worked
    // out before rounding: on a finely sampled arc the sides' ends are within
    // a few grid steps of it, and rounding them would move it a long way
    // along such nearly parallel sides).
    struct Corner
    {
        IntPoint p[3];
        IntPoint entry;
        IntPoint crossing;
        double back = 0.0;
        std::uint8_t count = 0;
        bool detour = false;
        bool crossed = false;
    };
    thread_local std::vector<Corner> corners;
    corners.assign(n, Corner());
    struct CornerScratch
    {
        ~CornerScratch()
        {
            if (corners.capacity() > 65536)
                std::vector<Corner>().swap(corners);
        }
    } cornerScratch;
    auto along = [&](std::size_t j, const Normal &m) {
        return IntPoint(gridRound(double(path[j].X) + m.x * delta), gridRound(double(path[j].Y) + m.y * delta));
    };
    std::size_t k = n - 1;
    for (std::size_t j = 0; j < n; ++j) {
        Corner &c = corners[j];
        const Normal &nk = normals[k], &nj = normals[j];
        c.entry = along(j, nk);
        double sinA = nk.x * nj.y - nj.x * nk.y;
        const double cosA = nk.x * nj.x + nk.y * nj.y;
        if (std::abs(sinA * delta) < 1.0) {
            // Nearly straight on: one point, and the side before keeps on.
            if (cosA > 0.0) {
                c.p[c.count++] = c.entry;
                continue;
            }
        } else {
            sinA = std::clamp(sinA, -1.0, 1.0);
        }
        const double r = 1.0 + cosA;
        if (sinA * delta < 0.0) {
            c.detour = true;
            c.p[c.count++] = c.entry;
            c.p[c.count++] = path[j];
            c.p[c.count++] = along(j, nj);
            if (r > 1e-9) {
                c.back = std::abs(delta * sinA) / r;
                const double q = delta / r;
                c.crossing = IntPoint(gridRound(double(path[j].X) + (nk.x + nj.x) * q),
                                      gridRound(double(path[j].Y) + (nk.y + nj.y) * q));
            } else {
                c.back = std::numeric_limits<double>::infinity();
            }
        } else if (r >= mitreBound) {
            const double q = delta / r;
            c.p[c.count++] = IntPoint(gridRound(double(path[j].X) + (nk.x + nj.x) * q),
                                      gridRound(double(path[j].Y) + (nk.y + nj.y) * q));
        } else {
            const double dx = std::tan(std::atan2(sinA, cosA) / 4.0);
            c.p[c.count++] = IntPoint(gridRound(double(path[j].X) + delta * (nk.x - nk.y * dx)),
                                      gridRound(double(path[j].Y) + delta * (nk.y + nk.x * dx)));
            c.p[c.count++] = IntPoint(gridRound(double(path[j].X) + delta * (nj.x + nj.y * dx)),
                                      gridRound(double(path[j].Y) + delta * (nj.y - nj.x * dx)));
        }
        k = j;
    }

    // Detours whose two sides cross become the crossing: where the side
    // before, from the last point drawn at the corner before to the detour's
    // first point, and the side after, from its last point to the first
    // point of the next corner, are both longer than the way back to the
    // crossing (the side after shared with the next detour's way back). The
    // first corner is judged last, once the corner before it, the last, is
    // drawn. A grid step of margin covers the rounding of the sides' ends.
    // want <= the length from a to b; the squares decide unless they lie
    // within a relative 1e-9 of each other, far beyond the rounding of
    // either, where the length itself is worked out.
    auto reaches = [](double want, const IntPoint &a, const IntPoint &b) {
        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
        const double s = dx * dx + dy * dy, w = want * want;
        if (want >= 0.0 && w * (1.0 + 1e-9) < s)
            return true;
        if (want >= 0.0 && w > s * (1.0 + 1e-9))
            return false;
        return want <= std::hypot(dx, dy);
    };
    auto last = [](const Corner &c) { return c.crossed ? c.crossing : c.p[c.count - 1]; };
    auto first = [](const Corner &c) { return c.crossed ? c.crossing : c.p[0]; };
    auto judge = [&](std::size_t j) {
        Corner &c = corners[j];
        const Corner &before = corners[(j + n - 1) % n], &after = corners[(j + 1) % n];
        if (!c.detour || !reaches(c.back + 1.0, last(before), c.p[0]))
            return;
        const double shared = after.detour && !after.crossed ? after.back : 0.0;
        if (reaches(c.back + shared + 1.0, c.p[2], first(after)))
            c.crossed = true;
    };
    for (std::size_t j = 1; j < n; ++j)
        judge(j);
    judge(0);

    std::size_t detoursLeft = 0;
    for (const Corner &c : corners)
        detoursLeft += c.detour && !c.crossed;
    auto draw = [&](ClipperLib::Path &out, std::size_t j) {
        const Corner &c = corners[j];
        if (c.crossed)
            out.push_back(c.crossing);
        else
            out.insert(out.end(), c.p, c.p + c.count);
    };

    constexpr std::size_t kManyDetours = 512;
    constexpr std::size_t kRun = 48;
    if (detoursLeft <= kManyDetours || n < 4 * kRun) {
        out.clear();
        out.reserve(n + 2 * detoursLeft + 8);
        for (std::size_t j = 0; j < n; ++j)
            draw(out, j);
        // A small grown outline that meets itself nowhere is its own union.
        if (delta > 0.0 && simpleOutlineUnion(out, solution))
            return true;
        ClipperLib::Clipper union_;
        union_.AddPath(out, ClipperLib::ptSubject, true);
        if (delta > 0.0)
            return union_.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftPositive, ClipperLib::pftPositive);
        const ClipperLib::IntRect box = union_.GetBounds();
        ClipperLib::Path outer(4);
        outer[0] = IntPoint(box.left - 10, box.bottom + 10);
        outer[1] = IntPoint(box.right + 10, box.bottom + 10);
        outer[2] = IntPoint(box.right + 10, box.top - 10);
        outer[3] = IntPoint(box.left - 10, box.top - 10);
        union_.AddPath(outer, ClipperLib::ptSubject, true);
        union_.ReverseSolution(true);
        const bool done =
            union_.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNegative, ClipperLib::pftNegative);
        if (!solution.empty())
            solution.erase(solution.begin());
        return done;
    }

    // Runs of about kRun corners, each starting at a corner that is no
    // crossing (the run before ends on that corner's entry point and the
    // next starts from it, so that the two meet exactly).
    std::vector<std::size_t> starts;
    for (std::size_t j = 0; j < n; ++j) {
        if (!corners[j].crossed && (starts.empty() || j >= starts.back() + kRun))
            starts.push_back(j);
    }
    if (starts.size() > 1 && starts.back() + kRun / 2 > n)
        starts.pop_back();
    std::vector<ClipperLib::Paths> pieces;
    pieces.reserve(starts.size());
    const ClipperLib::PolyFillType strip = delta > 0.0 ? ClipperLib::pftPositive : ClipperLib::pftNegative;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t a = starts[s], b = s + 1 < starts.size() ? starts[s + 1] : starts[0] + n;
        ClipperLib::Path run;
        run.reserve(3 * (b - a) + 4);
        run.push_back(path[a]);
        run.push_back(corners[a].entry);
        for (std::size_t j = a; j < b; ++j)
            draw(run, j % n);
        run.push_back(corners[b % n].entry);
        for (std::size_t j = b; j > a; --j)
            run.push_back(path[j % n]);
        ClipperLib::Clipper c;
        c.AddPath(run, ClipperLib::ptSubject, true);
        pieces.emplace_back();
        if (!c.Execute(ClipperLib::ctUnion, pieces.back(), strip, strip))
            return false;
    }
    // Merged in a tree, a few at a time.
    while (pieces.size() > 1) {
        std::vector<ClipperLib::Paths> merged;
        merged.reserve(pieces.size() / 4 + 1);
        for (std::size_t i = 0; i < pieces.size(); i += 4) {
            ClipperLib::Clipper c;
            for (std::size_t t = i; t < std::min(pieces.size(), i + 4); ++t)
                c.AddPaths(pieces[t], ClipperLib::ptSubject, true);
            merged.emplace_back();
            if (!c.Execute(ClipperLib::ctUnion, merged.back(), ClipperLib::pftNonZero, ClipperLib::pftNonZero))
                return false;
        }
        pieces.swap(merged);
    }
    // The contour's own sides lie on the inner sides of the strips, and a
    // union of the two would join each such pair, looking over the whole
    // outline for each: the answer is read off the strips instead. Growing,
    // the strips close round the contour: their outer rings are those of
    // the grown contour (its holes are no outline to cut). Shrinking, every
    // piece of the contour left over is a hole in the strips that lies in
    // the contour (its points inside it), turned to run as an outer ring.
    solution.clear();
    if (pieces.empty())
        return true;
    if (delta > 0.0) {
        solution.swap(pieces.front());
        return true;
    }
    for (ClipperLib::Path &ring : pieces.front()) {
        if (ring.size() < 3 || ClipperLib::Orientation(ring) || ClipperLib::PointInPolygon(ring[0], path) != 1)
            continue;
        std::reverse(ring.begin(), ring.end());
        solution.push_back(std::move(ring));
    }
    return true;
}

// The candidate rings of the square-corner offset (the buffer's rings that
// keep the kerf), and the index of the largest of them (the first of equals).
std::vector<Ring> squareCornerRings(const std::vector<KEdge> &edges, bool clockwise, double l, double tolerance,
                                    size_t *largest)
{
    // 1-3. The contour as a clockwise ring of simplified points.
    // The points chainSamplePoints gives, in a list kept per thread.
    thread_local KGeoLinestring points;
    thread_local ClipperLib::Path path;
    struct Scratch
    {
        // A large contour's room is not kept.
        ~Scratch()
        {
            if (points.capacity() > 65536)
                KGeoLinestring().swap(points);
            if (path.capacity() > 65536)
                ClipperLib::Path().swap(path);
        }
    } scratch;
    points.clear();
    appendChainSamples(points, edges, tolerance);
    if (points.size() >= 3)
        simplify(points, 1e-5);
    if (points.size() == 2 && bg::equals(points[0], points[1]))
        points.pop_back();
    if (!clockwise)
        std::reverse(points.begin(), points.end());

    // 4. Candidate rings: the outer rings of the polygon buffered by l with
    // mitred joins (limit 500 times the distance), a shrink by the negative
    // distance. Clipper's offset works on integer points: the contour is
    // moved to its box centre and kept to a nanometre, and its own
    // arithmetic widens when a large part needs it.
    if (points.empty())
        return {};
    double minX = points[0].get<0>(), maxX = minX, minY = points[0].get<1>(), maxY = minY;
    for (const KGeoPoint &p : points) {
        const double x = p.get<0>(), y = p.get<1>();
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > KOffsetTolerance::MaxCoordinate
            || std::abs(y) > KOffsetTolerance::MaxCoordinate) {
            qWarning().noquote() << QStringLiteral("补偿失败: 坐标无效");
            return {};
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // A shrink past the contour's inscribed bound (the offset is of these
    // very points).
    if (shrinkLeavesNothing(
            points, [](const KGeoPoint &p) { return p.get<0>(); }, [](const KGeoPoint &p) { return p.get<1>(); }, l,
            0.0))
        return {};
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    constexpr double kScale = 1e6;
    path.clear();
    path.reserve(points.size());
    for (const KGeoPoint &p : points)
        path.emplace_back(roundedAway((p.get<0>() - cx) * kScale), roundedAway((p.get<1>() - cy) * kScale));
    ClipperLib::Paths result;
    try {
        mitredOffset(path, l * kScale, result);
    } catch (const std::exception &e) {
        // Clipper refuses coordinates its arithmetic cannot hold.
        qWarning().noquote() << QStringLiteral("补偿失败:") << e.what();
        return {};
    }
    std::vector<Ring> candidates;
    for (const ClipperLib::Path &r : result) {
        // Outer rings run counter-clockwise; holes (where a grown contour
        // closes round a bay) are no outline to cut.
        if (r.size() < 3 || !ClipperLib::Orientation(r))
            continue;
        Ring ring;
        ring.reserve(r.size() + 1);
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            ring.push_back(KGeoPoint(double(it->X) / kScale + cx, double(it->Y) / kScale + cy));
        ring.push_back(ring.front());
        candidates.push_back(std::move(ring));
    }
    // Each ring goes in front of those collected before it.
    std::reverse(candidates.begin(), candidates.end());
    // The buffer takes a contour that crosses or touches itself for a
    // polygon it is not, and its rings can run across the lobe of the
    // crossing, over the contour itself: only rings that keep the kerf from
    // every point of the contour are cut (within the buffer's rounding and
    // the simplification below).
    if (!candidates.empty()) {
        bool meets;
        // With straight sides only, the points are the contour's corners.
        if (points.size() <= kFewPoints
            || std::none_of(edges.begin(), edges.end(), [](const KEdge &e) { return e.isArc(); })) {
            meets = pointsMayMeet(points);
        } else {
            KBulgePolyline contour = edgesToBulgePolyline(halvedLongArcs(edges));
            contour.closed = true;
            meets = checkSelfCrossing(contour) == KSelfCrossing::Meets;
        }
        if (meets) {
            const double clearance = std::abs(l) - KOffsetTolerance::Offset;
            ContourClearance contour(points);
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](const Ring &r) { return !contour.keepsClear(r, clearance); }),
                             candidates.end());
        }
    }
    // 5. Nothing to choose from.
    if (candidates.empty())
        return {};

    // 6. The largest ring; the first of equal ones.
    size_t best = 0;
    double bestArea = candidates[0].size() < 4 ? 0.0 : std::abs(bg::area(candidates[0]));
    for (size_t i = 1; i < candidates.size(); ++i) {
        const double a = candidates[i].size() < 4 ? 0.0 : std::abs(bg::area(candidates[i]));
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    if (largest)
        *largest = best;
    return candidates;
}

// Steps 7 to 9 for one ring: simplified, in the chain's direction, one line
// edge per pair of points.
std::vector<KEdge> ringEdges(Ring ring, bool clockwise)
{
    // The ring repeats its first point at its end: both ends stay. A ring
    // that would keep fewer than three corners stays as it is.
    Ring chosen = std::move(ring);
    simplify(chosen, 1e-5, 4);
    // The buffer's rings run clockwise.
    if (!clockwise)
        std::reverse(chosen.begin(), chosen.end());
    std::vector<KEdge> out;
    out.reserve(chosen.size());
    for (size_t i = 1; i < chosen.size(); ++i) {
        KEdge e = KEdge::makeLine(QPointF(chosen[i - 1].get<0>(), chosen[i - 1].get<1>()),
                                  QPointF(chosen[i].get<0>(), chosen[i].get<1>()));
        e.setFlag(KEdge::Offset);
        out.push_back(e);
    }
    return out;
}

// A loop too small to be a contour: what rounding leaves where a neck was.
bool isSliver(const std::vector<KEdge> &loop)
{
    double length = 0.0;
    for (const KEdge &e : loop)
        length += e.length();
    return !(length >= 1e-3);
}

} // namespace

std::vector<KEdge> squareCornerOffset(const std::vector<KEdge> &edges, bool clockwise, double l, double tolerance)
{
    size_t best = 0;
    std::vector<Ring> rings = squareCornerRings(edges, clockwise, l, tolerance, &best);
    if (rings.empty())
        return {};
    return ringEdges(std::move(rings[best]), clockwise);
}

std::vector<std::vector<KEdge>> squareCornerLoops(const std::vector<KEdge> &edges, bool clockwise, double l,
                                                  double tolerance)
{
    std::vector<std::vector<KEdge>> loops;
    for (const Ring &r : squareCornerRings(edges, clockwise, l, tolerance, nullptr)) {
        std::vector<KEdge> loop = ringEdges(r, clockwise);
        if (!isSliver(loop))
            loops.push_back(std::move(loop));
    }
    return loops;
}

std::vector<KEdge> KEdgeChain::compensated(const CompensateCraftInfo &info, double tolerance) const
{
    const double l = info.l;
    if (edges.empty())
        return {};
    // A kerf offset is a fraction of a millimetre; beyond a metre the value
    // is no compensation a machine could mean.
    if (!std::isfinite(l) || std::abs(l) > 1000.0) {
        qWarning().noquote() << QStringLiteral("补偿失败: 补偿值无效") << l;
        return {};
    }
    // 1. Open chains: the edge-run offset, to the left when the clockwise bit is set.
    if (!isClosed()) {
        std::vector<KEdge> copy = edges;
        if (std::abs(l) < 1e-8)
            return copy;
        if (!parallelOffsetEdges(copy, l, isClockwise()))
            return {};
        return copy;
    }
    // 2. Nothing to move.
    if (std::abs(l) < 1e-8)
        return edges;
    // 3. A full circle changes its radius; a radius that would reach 0 or
    // less is no contour to cut.
    if (edges.size() == 1 && edges.front().isArc()) {
        const KEdge &c = edges.front();
        const double r = c.radius() + l;
        if (!(r > 0.0))
            return {};
        KEdge grown = KEdge::makeArc(c.centre(), r, c.startAngle(), isClockwise() ? -2.0 * M_PI : 2.0 * M_PI);
        grown.setFlag(KEdge::Offset);
        return {grown};
    }
    // 4. Round corners: the loop of the largest area (the first of equal
    // ones), as compensateClosedPath chooses it.
    if (info.r) {
        std::vector<std::vector<KEdge>> loops = closedLoops(edges, l);
        if (loops.empty()) {
            qInfo().noquote() << QStringLiteral("补偿失败");
            return {};
        }
        std::size_t best = 0;
        if (loops.size() > 1) {
            double bestArea = KCutPath(loops[0]).area();
            for (std::size_t i = 1; i < loops.size(); ++i) {
                const double a = KCutPath(loops[i]).area();
                if (a > bestArea) {
                    best = i;
                    bestArea = a;
                }
            }
        }
        // Every edge of a loop is made by the offset and carries its flag.
        return std::move(loops[best]);
    }
    // 5. Square corners.
    return squareCornerOffset(edges, isClockwise(), l, tolerance);
}

KCutPath KEdgeChain::compensatedPath(const KCraftMap &craft, double tolerance) const
{
    if (!hasCraftCompensate(craft))
        return toCutPath();
    const std::vector<KEdge> result = compensated(craftCompensate(craft), tolerance);
    return result.empty() ? toCutPath() : KCutPath(result);
}

std::vector<std::vector<KEdge>> KEdgeChain::compensatedLoops(const CompensateCraftInfo &info, double tolerance) const
{
    // Only a shrink of a closed contour parts it: a neck narrower than the
    // kerf closes, and each lobe beyond it is a contour of its own. Growing
    // merges and never parts; its one outline is the contour.
    const bool parts = isClosed() && std::isfinite(info.l) && info.l <= -1e-8 && std::abs(info.l) <= 1000.0
                       && !(edges.size() == 1 && edges.front().isArc());
    if (!parts || edges.empty()) {
        std::vector<KEdge> one = compensated(info, tolerance);
        if (one.empty())
            return {};
        return {std::move(one)};
    }
    if (!info.r)
        return squareCornerLoops(edges, isClockwise(), info.l, tolerance);
    std::vector<std::vector<KEdge>> loops;
    for (const std::vector<KEdge> &p : closedLoops(edges, info.l)) {
        std::vector<KEdge> loop = withOffsetFlag(p);
        if (!isSliver(loop))
            loops.push_back(std::move(loop));
    }
    if (loops.empty())
        qInfo().noquote() << QStringLiteral("补偿失败");
    return loops;
}
