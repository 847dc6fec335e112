/*
 * Turns contours, polygons and entities into integer paths for Clipper, runs boolean, area and
 * offset operations on them, and brings the results back as contours or polylines. A contour is
 * flattened with toPolygon, scaled and rounded by toInteger, handed to Clipper64 or ClipperOffset,
 * and rebuilt through resultPolygon and polygonContour. The way back uses a fixed factor of 1e-7,
 * so paths meant for it must be built with clipperScale. The simplifier, subdivision, convex hull
 * and point-set helpers stay in floating point, without the grid. No state survives between calls.
 */
#include "knestgeometry.h"

#include "entity/kentityconvert.h"
#include "entity/kentitypolyline.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/multi/geometries/multi_point.hpp>

#include <QDebug>
#include <QVector2D>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace bg = boost::geometry;

namespace KNest {

namespace {

// Pieces a subdivision may produce at most; beyond that a hostile length
// would only fill memory.
constexpr int kMaxSubdivisionPieces = 1000000;

// The subtraction is done in double and only the difference is narrowed to float, so small
// distances survive at large coordinates. At x = 100000 a float steps by about 0.008, and
// narrowing first would lose a gap of 0.001.
float squaredFloatDistance(const QPointF& a, const QPointF& b)
{
    return QVector2D(float(a.x() - b.x()), float(a.y() - b.y())).lengthSquared();
}

bool toInteger(double v, double f, int64_t& out)
{
    const double scaled = v * f;
    // Tested before the cast, because converting a double outside the int64_t range is undefined
    // behaviour; NaN and an overflow of the product stop here too. On failure out keeps its old
    // value.
    if (!std::isfinite(scaled) || std::fabs(scaled) > double(Clip::maxCoordinate))
        return false;
    out = int64_t(std::round(scaled));
    return true;
}

// Reflecting negates both coordinates, a half turn about the origin that keeps the winding: at
// scale 1e7 the point (1, 2) becomes (-10000000, -20000000). A repeated closing point is carried
// over into the path.
template <typename Points>
Clip::Path64 pointsToPath(const Points& points, bool reflect, double scale)
{
    const double f = reflect ? -scale : scale;
    Clip::Path64 path;
    path.reserve(size_t(points.size()));
    for (const QPointF& p : points) {
        int64_t x = 0, y = 0;
        if (!toInteger(p.x(), f, x) || !toInteger(p.y(), f, y)) {
            qWarning().noquote() << QStringLiteral("nesting: a point (%1, %2) is outside the integer range; the contour is left out")
                                        .arg(p.x())
                                        .arg(p.y());
            // Leaving out just the bad point would join its neighbours and change the shape, so
            // the whole path is given up.
            return Clip::Path64();
        }
        path.emplace_back(x, y);
    }
    return path;
}

QList<KCutPath> solutionContours(const Clip::Paths64& solution)
{
    QList<KCutPath> out;
    for (const Clip::Path64& p : solution)
        out.append(polygonContour(resultPolygon(p)));
    return out;
}

// Distance of p to the segment a-b as the simplifier measures it: the
// projection in double precision, the squared length in single precision.
float segmentSquaredDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    QPointF foot = a;
    // A segment of no length keeps a as the foot, which avoids dividing by zero. simplifyContour
    // meets this case on a closed contour, whose first range starts and ends at the same point.
    if (len2 > 0.0) {
        const double u = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2;
        if (u > 1.0)
            foot = b;
        else if (u < 0.0)
            foot = a;
        else
            foot = QPointF(a.x() + u * dx, a.y() + u * dy);
    }
    return squaredFloatDistance(p, foot);
}

} // namespace

QPointF referencePoint(const KCutPath& contour)
{
    return contour.isEmpty() ? QPointF() : contour.first().startPoint();
}

// ---- conversions ------------------------------------------------------------------

Clip::Path64 toClipperPath(const QVector<QPointF>& points, bool reflect, double scale)
{
    return pointsToPath(points, reflect, scale);
}

Clip::Path64 toClipperPath(const QPolygonF& points, bool reflect, double scale)
{
    return pointsToPath(points, reflect, scale);
}

QList<KEntityHandle> clipperPathsToPolylines(Clip::Paths64 paths, const QPointF& origin, double scale)
{
    QList<KEntityHandle> out;
    for (Clip::Path64& p : paths) {
        if (p.empty())
            continue;
        QList<KBulgeVertex> vertices;
        vertices.reserve(int(p.size()) + 1);
        for (const Clip::Point64& q : p)
            vertices.append(KBulgeVertex(double(q.x) / scale + origin.x(), double(q.y) / scale + origin.y(), 0.0));
        vertices.append(vertices.first());
        // Frees the path's memory once its vertices are built, so a large result is not held
        // twice. Taking the list by value leaves the caller's paths untouched.
        Clip::Path64().swap(p);
        KEntityHandle e(new KEntityPolyline(vertices));
        e->setLayer(4, true);
        out.append(e);
    }
    return out;
}

KEntityHandle polygonToPolylineEntity(const QPolygonF& polygon)
{
    QList<KBulgeVertex> vertices;
    vertices.reserve(polygon.size() + 1);
    for (const QPointF& p : polygon)
        vertices.append(KBulgeVertex(p.x(), p.y(), 0.0));
    if (polygon.size() > 1 && !(polygon.first() == polygon.last()))
        vertices.append(vertices.first());
    return KEntityHandle(new KEntityPolyline(vertices));
}

KCutPath polygonContour(const QPolygonF& polygon)
{
    if (polygon.size() < 2)
        return KCutPath();
    QVector<QPointF> points(polygon.begin(), polygon.end());
    if (!(polygon.first() == polygon.last()))
        points.append(polygon.first());
    for (const QPointF& p : points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return KCutPath();
    return KCutPath::fromPolyline(points);
}

// The factor is the inverse of clipperScale: 25000000 comes back as 2.5. A path built at another
// scale would return in the wrong size.
QPolygonF resultPolygon(const Clip::Path64& path)
{
    QPolygonF poly;
    poly.reserve(int(path.size()) + 1);
    for (const Clip::Point64& q : path)
        poly.append(QPointF(double(q.x) * 1e-7, double(q.y) * 1e-7));
    if (!poly.isEmpty() && !(poly.first() == poly.last()))
        poly.append(poly.first());
    return poly;
}

Clip::Path64 cutPathToClipperPath(const KCutPath& contour, double scale)
{
    return toClipperPath(contour.toPolygon(0.05), false, scale);
}

Clip::Paths64 cutPathsToClipperPaths(const QList<KCutPath>& contours, double scale)
{
    Clip::Paths64 out;
    out.reserve(size_t(contours.size()));
    for (const KCutPath& c : contours)
        out.push_back(cutPathToClipperPath(c, scale));
    return out;
}

// ---- boolean operations -------------------------------------------------------

QList<KCutPath> contourDifference(const KCutPath& a, const KCutPath& b)
{
    // Even-odd filling makes the result independent of the winding of a and b. If b cannot be
    // converted, its path is empty and nothing is taken off a.
    Clip::Clipper64 c;
    c.AddSubject(cutPathToClipperPath(a, clipperScale));
    c.AddClip(cutPathToClipperPath(b, clipperScale));
    Clip::Paths64 solution;
    c.Execute(Clip::ClipType::Difference, Clip::FillRule::EvenOdd, solution);
    return solutionContours(solution);
}

double clippedArea(const Clip::Paths64& subject, const Clip::Paths64& clip, Clip::ClipType type)
{
    Clip::Clipper64 c;
    c.AddSubject(subject);
    c.AddClip(clip);
    Clip::Paths64 r;
    if (!c.Execute(type, Clip::FillRule::NonZero, r))
        return HUGE_VAL;
    double s = 0.0;
    // The areas are signed, so holes count against the rings around them; the absolute value is
    // taken once, after the sum. A square of one unit covers 10^14 grid squares, hence the
    // division by the scale squared.
    for (const Clip::Path64& p : r)
        s += Clip::Area(p);
    return std::fabs(s) / (clipperScale * clipperScale);
}

double intersectionArea(const QList<KCutPath>& subjects, const QList<KCutPath>& clips)
{
    if (subjects.isEmpty() || clips.isEmpty())
        return 0.0;
    Clip::Clipper64 c;
    // With non-zero filling, subjects of one winding that overlap each other count their common
    // area once. Overlaps of opposite winding cancel, so the contours of one list should turn the
    // same way.
    c.AddSubject(cutPathsToClipperPaths(subjects, clipperScale));
    c.AddClip(cutPathsToClipperPaths(clips, clipperScale));
    Clip::Paths64 solution;
    c.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, solution);
    // Signed: a hole of the intersection takes its area off the ring around it.
    double area = 0.0;
    for (const Clip::Path64& p : solution)
        area += Clip::Area(p) * 1e-14;
    return std::max(0.0, area);
}

double contourIntersectionArea(const KCutPath& a, const KCutPath& b)
{
    return intersectionArea({a}, {b});
}

// True when a vertex of the rings lies on a ring edge it does not belong to
// (within one grid step): a ring through one point twice, a ring touching
// another, or a vertex on another part of the same ring.
static bool ringsTouch(const Clip::Paths64& paths)
{
    // A sweep over x: edges enter the active list in order of their left end and leave once the
    // vertices have passed their right end, so a vertex is measured only against edges whose x
    // range reaches it within one step.
    struct Edge
    {
        Clip::Point64 a, b;
        int64_t minX, maxX, minY, maxY;
        size_t ring, index;
    };
    struct Vertex
    {
        Clip::Point64 p;
        size_t ring, index, count;
    };
    std::vector<Edge> edges;
    std::vector<Vertex> vertices;
    for (size_t r = 0; r < paths.size(); ++r) {
        const Clip::Path64& p = paths[r];
        // A repeated closing point is not counted. It would be a second vertex at the place of the
        // first, and the ring would seem to touch itself.
        const size_t n = p.size() > 1 && p.front() == p.back() ? p.size() - 1 : p.size();
        for (size_t i = 0; i < n; ++i) {
            // Edge i runs from vertex i to vertex i + 1, which the test for a vertex's own edges
            // relies on: in a ring of 4, vertex 0 belongs to edges 0 and 3, as (3 + 1) % 4 = 0.
            const Clip::Point64 a = p[i], b = p[(i + 1) % n];
            edges.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), r, i});
            vertices.push_back({a, r, i, n});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.minX < y.minX; });
    std::sort(vertices.begin(), vertices.end(), [](const Vertex& x, const Vertex& y) { return x.p.x < y.p.x; });
    std::vector<const Edge*> active;
    size_t next = 0;
    for (const Vertex& v : vertices) {
        while (next < edges.size() && edges[next].minX <= v.p.x + 1)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->maxX < v.p.x - 1; }),
                     active.end());
        for (const Edge* e : active) {
            if (v.p.y < e->minY - 1 || v.p.y > e->maxY + 1)
                continue;
            // The two edges that meet at the vertex.
            if (e->ring == v.ring && (e->index == v.index || (e->index + 1) % v.count == v.index))
                continue;
            const double ex = double(e->b.x - e->a.x), ey = double(e->b.y - e->a.y);
            const double px = double(v.p.x - e->a.x), py = double(v.p.y - e->a.y);
            const double len2 = ex * ex + ey * ey;
            // The projection is clamped to the edge. For the edge (0, 0)-(10, 0) and the vertex
            // (4, 1), t = 0.4 leaves dx = 0 and dy = 1, and the squared distance 1 still counts as
            // touching.
            double t = len2 > 0 ? (px * ex + py * ey) / len2 : 0.0;
            t = std::max(0.0, std::min(1.0, t));
            const double dx = px - t * ex, dy = py - t * ey;
            if (dx * dx + dy * dy <= 1.0)
                return true;
        }
    }
    return false;
}

QList<KCutPath> bridgeUnion(const KCutPath& a, const KCutPath& b)
{
    // The search below compares vertices only, so straight edges are cut into steps of one unit
    // first; otherwise two long parallel sides could be joined only at their corners. The pair
    // found is near the closest one, not exact, and the time grows with the product of the point
    // counts.
    const QPolygonF pa = subdividedContour(a, 1.0).toPolygon(0.05);
    const QPolygonF pb = subdividedContour(b, 1.0).toPolygon(0.05);
    QPointF u, v;
    double best = DBL_MAX;
    for (const QPointF& p : pa) {
        for (const QPointF& q : pb) {
            const double dx = p.x() - q.x(), dy = p.y() - q.y();
            const double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                u = p;
                v = q;
            }
        }
    }
    const QRectF ra = a.boundingRect();
    // Set by the size of a alone: a contour of 200 by 100 gives w = 1, which means a bar 1 wide or
    // a square of side 2.
    const double w = std::max(0.001, 0.005 * std::max(ra.height(), ra.width()));
    KCutPath bridge;
    // best is still DBL_MAX when a contour gave no points, and the empty bridge then adds nothing.
    // Contours closer than 1e-5 get a square, since a bar between equal points has no direction.
    if (best == DBL_MAX)
        bridge = KCutPath();
    else if (std::sqrt(best) < 1e-5)
        bridge = rectCutPath(QRectF(u.x() - w, u.y() - w, 2 * w, 2 * w));
    else
        bridge = barContour(u, v, w);

    Clip::Paths64 subjects;
    for (const KCutPath* c : std::initializer_list<const KCutPath*>{&a, &b, &bridge}) {
        QPolygonF poly = c->toPolygon(0.05);
        // Every piece clockwise, so the non-zero union sees one winding sense.
        double signedArea = 0.0;
        // Sums to minus twice the area with y up: (0, 0), (1, 0), (1, 1), (0, 1) is
        // counter-clockwise, gives -2 and is reversed. Pieces of opposite winding would cancel
        // where they overlap, and the bridge would cut a gap instead of joining.
        for (int i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            signedArea += (poly[j].x() + poly[i].x()) * (poly[j].y() - poly[i].y());
        if (-signedArea > 0.0)
            std::reverse(poly.begin(), poly.end());
        subjects.push_back(toClipperPath(poly, false, clipperScale));
    }
    Clip::Clipper64 c;
    c.AddSubject(subjects);
    Clip::Paths64 solution;
    c.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, solution);
    // Copies that touch at a corner leave the united ring passing twice
    // through one vertex, or a hole touching the outer ring (a pinch); the
    // exact no-fit polygons refuse such an outline and fall back to the
    // convex hull. Grown by a few grid steps with mitred corners and shrunk
    // back with rounded ones, the outline keeps its corners and gets a neck
    // of material at every pinch: only inner corners gain a fillet of that
    // radius, so the outline never shrinks.
    const double close = 10.0;
    // The high mitre limit keeps sharp corners pointed while growing; a corner blunted here would
    // not come back when shrinking.
    Clip::ClipperOffset grow(1e6, 0.0);
    for (const Clip::Path64& p : solution)
        grow.AddPath(p, Clip::JoinType::Miter);
    Clip::Paths64 grown;
    // The test comes first, so an outline without a pinch skips both offsets and keeps its
    // vertices unchanged.
    if (ringsTouch(solution) && grow.Execute(close, grown)) {
        Clip::ClipperOffset shrink(2.0, 0.25);
        for (const Clip::Path64& p : grown)
            shrink.AddPath(p, Clip::JoinType::Round);
        Clip::Paths64 closed;
        if (shrink.Execute(-close, closed) && !closed.empty())
            solution = closed;
    }
    QList<KCutPath> out = solutionContours(solution);
    int largest = -1;
    double largestArea = 0.0;
    for (int i = 0; i < out.size(); ++i) {
        const double ar = out[i].area();
        if (ar > largestArea) {
            largestArea = ar;
            largest = i;
        }
    }
    if (largest > 0)
        out.move(largest, 0);
    return out;
}

// ---- offset and simplification ------------------------------------------------

QList<KCutPath> offsetContourPaths(const KCutPath& contour, double arcTolerance, double distance, bool inward)
{
    QList<KCutPath> out;
    if (!std::isfinite(distance) || !std::isfinite(arcTolerance))
        return out;
    if (std::fabs(distance) < 1e-6) {
        out.append(contour);
        return out;
    }
    Clip::Path64 path = toClipperPath(contour.toPolygon(0.05), false, clipperScale);
    if (path.empty())
        return out;
    // Takes off the closing point that repeats the first. The test for an empty path has to come
    // before, as pop_back on an empty vector is undefined.
    path.pop_back();
    Clip::ClipperOffset co(4.0, arcTolerance * clipperScale);
    co.AddPath(path, Clip::JoinType::Miter);
    Clip::Paths64 solution;
    // A negative delta shrinks: distance 2 with inward set gives -20000000 grid steps. Shrinking
    // can split the ring into several paths.
    co.Execute(inward ? -distance * clipperScale : distance * clipperScale, solution);
    const QPointF start = referencePoint(contour);
    for (const Clip::Path64& p : solution) {
        QPolygonF poly = resultPolygon(p);
        // Clipper chooses the first vertex of its results itself; restarting near the old start
        // keeps referencePoint close to where it was.
        startPolygonNear(poly, start);
        out.append(polygonContour(poly));
    }
    return out;
}

QList<KEntityHandle> offsetContour(const KCutPath& contour, double arcTolerance, double distance, bool inward)
{
    QList<KEntityHandle> out;
    // Handled before the loop, which reads edge ends only: offsetContourPaths would hand back the
    // contour itself here, and its arcs would turn into chords.
    if (std::isfinite(distance) && std::fabs(distance) < 1e-6) {
        out.append(toPolylineEntity(contour));
        return out;
    }
    for (const KCutPath& c : offsetContourPaths(contour, arcTolerance, distance, inward)) {
        QPolygonF poly;
        if (!c.isEmpty()) {
            poly.append(c.first().startPoint());
            for (const KEdge& e : c)
                poly.append(e.endPoint());
        }
        out.append(polygonToPolylineEntity(poly));
    }
    return out;
}

KCutPath simplifyContour(const KCutPath& contour, double tolerance, double lockThreshold)
{
    const KCutPath d = contour.discretized(0.01);
    if (d.size() <= 1)
        return d;
    const QPolygonF p = contour.toPolygon(0.05);
    const int n = p.size();
    QSet<int> locked;
    for (int i = 0; i + 1 < n; ++i) {
        // lockThreshold is a squared length: with 100, an edge longer than 10 has both ends locked
        // and simplifyRange keeps them.
        if (double(squaredFloatDistance(p[i], p[i + 1])) > lockThreshold) {
            locked.insert(i);
            locked.insert(i + 1);
        }
    }
    QPolygonF k;
    k.append(contour.first().startPoint());
    // simplifyRange appends inner points only, so the two ends of the contour are added around
    // this call. The tolerance is squared because the distances are.
    simplifyRange(p, 0, n - 1, tolerance * tolerance, k, locked);
    k.append(contour.last().endPoint());
    KCutPath out;
    for (int i = 1; i < k.size(); ++i)
        out.append(KEdge::makeLine(k[i - 1], k[i]));
    return out;
}

// Appends the points strictly between first and last that have to stay, in polygon order, and
// leaves both ends to the caller. For (0, 0), (5, 3), (10, 0) the middle point has squared
// distance 9: it stays with a squared tolerance of 4 and goes with 16.
void simplifyRange(const QPolygonF& polygon, int first, int last, double squaredTolerance, QPolygonF& out,
                   const QSet<int>& lockedIndices)
{
    // The recursive split of the rule, run on an explicit stack so that a
    // contour of any length cannot exhaust the thread's stack. Entries are
    // ranges to split, or (-1, index) for a point to append.
    if (first < 0 || last >= polygon.size() || first >= last)
        return;
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(first, last);
    while (!stack.empty()) {
        const std::pair<int, int> top = stack.back();
        stack.pop_back();
        if (top.first < 0) {
            out.append(polygon[top.second]);
            continue;
        }
        const int f = top.first;
        const int l = top.second;
        if (l - f <= 1)
            continue;
        int best = -1;
        double bestValue = squaredTolerance;
        for (int i = f + 1; i < l; ++i) {
            const double d = double(segmentSquaredDistance(polygon[i], polygon[f], polygon[l]));
            // The first locked point of the range becomes the split whatever its distance. The
            // rest of the range is searched again from there, so each locked inner point is output
            // in turn.
            if (lockedIndices.contains(i)) {
                best = i;
                bestValue = d;
                break;
            }
            if (d > bestValue) {
                best = i;
                bestValue = d;
            }
        }
        if (best < 0 || (bestValue <= squaredTolerance && !lockedIndices.contains(best)))
            continue;
        // Left range first, then the split point, then what remains.
        stack.emplace_back(best, l);
        // Pushed in reverse, because the stack hands out its last entry first; another order would
        // scramble the points in out.
        stack.emplace_back(-1, best);
        stack.emplace_back(f, best);
    }
}

// Expects a closed polygon: the last point is taken as a repeat of the first and removed. A, B, C,
// A with B nearest becomes B, C, A, B. Among equally near vertices the first one wins.
void startPolygonNear(QPolygonF& polygon, const QPointF& point)
{
    if (polygon.size() < 2)
        return;
    int k = 0;
    float bestD = FLT_MAX;
    for (int i = 0; i + 1 < polygon.size(); ++i) {
        const float d = squaredFloatDistance(polygon[i], point);
        if (d < bestD) {
            bestD = d;
            k = i;
        }
    }
    polygon.removeLast();
    QPolygonF out;
    out.reserve(polygon.size() + 1);
    for (int i = k; i < polygon.size(); ++i)
        out.append(polygon[i]);
    for (int i = 0; i <= k; ++i)
        out.append(polygon[i]);
    polygon = out;
}

// ---- small builders -------------------------------------------------------------

KCutPath rectCutPath(const QRectF& r)
{
    KCutPath c;
    c.append(KEdge::makeLine(r.topLeft(), r.bottomLeft()));
    c.append(KEdge::makeLine(r.bottomLeft(), r.bottomRight()));
    c.append(KEdge::makeLine(r.bottomRight(), r.topRight()));
    c.append(KEdge::makeLine(r.topRight(), r.topLeft()));
    return c;
}

KCutPath barContour(const QPointF& p1, const QPointF& p2, double width)
{
    // Lengthened at both ends so that the bar reaches into the contours it connects instead of
    // only touching them. p1 and p2 must differ, as the sides lie along the line's normal.
    const KEdge e = KEdge::makeLine(p1, p2).extendedAtEnd(0.001).extendedAtStart(0.001);
    const KEdge r = e.offsetAlongNormal(width / 2);
    const KEdge l = e.offsetAgainstNormal(width / 2);
    KCutPath c;
    c.append(r);
    c.append(KEdge::makeLine(r.endPoint(), l.endPoint()));
    c.append(l.reversed());
    c.append(KEdge::makeLine(l.startPoint(), r.startPoint()));
    return c;
}

KCutPath subdividedEdge(const KEdge& edge, double step)
{
    KCutPath out;
    if (!(step > 0.0) || !std::isfinite(step)) {
        out.append(edge);
        return out;
    }
    if (edge.isArc())
        return edge.discretized(step);
    const double len = edge.length();
    // Compared as a double before the cast, since a quotient beyond the int range must not reach
    // it.
    if (!std::isfinite(len) || len / step > kMaxSubdivisionPieces) {
        out.append(edge);
        return out;
    }
    const int n = int(len / step);
    KEdge rest = edge;
    // splitAt hands back the front piece and leaves the remainder in rest: an edge of 3.5 with
    // step 1 gives three pieces of 1 and a last one of 0.5.
    for (int i = 0; i < n; ++i)
        out.append(rest.splitAt(step));
    if (rest.length() > 1e-6)
        out.append(rest);
    return out;
}

KCutPath subdividedContour(const KCutPath& contour, double step)
{
    KCutPath out;
    for (const KEdge& e : contour)
        out.append(subdividedEdge(e, step));
    return out;
}

// ---- measures ---------------------------------------------------------------------

double signedPolygonArea(const QPolygonF& polygon)
{
    const int n = polygon.size();
    double sum = 0.0;
    // The wrap to index 0 closes the ring, so a repeated closing point adds zero and changes
    // nothing. The square (0, 0), (1, 0), (1, 1), (0, 1) sums to 2, area 1.
    for (int i = 0; i < n; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum * 0.5;
}

double polygonArea(const QPolygonF& polygon)
{
    return std::fabs(signedPolygonArea(polygon));
}

bool isClockwise(const KCutPath& contour)
{
    const QPolygonF p = contour.toPolygon(0.01);
    double sum = 0.0;
    // Adds no closing edge, so it relies on the polygon ending at its start. (0, 0), (0, 1), (1,
    // 1), (1, 0), (0, 0) sums to 2, clockwise with y up; a contour without area gives false.
    for (int i = 0; i + 1 < p.size(); ++i)
        sum += (p[i + 1].x() - p[i].x()) * (p[i + 1].y() + p[i].y());
    return sum > 0.0;
}

bool nearlyEqual(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

void logNestInfo(const QString& text)
{
    qInfo().noquote() << text;
}

// ---- point sets -------------------------------------------------------------------

bool pointLexLess(const QPointF& a, const QPointF& b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

// Unites the boxes spanned by neighbouring points: (0, 0), (4, 0), (4, 3) gives 4 by 0 and 0 by 3,
// together 4 by 3. A single point, or points that coincide, give a null rectangle at the origin,
// not at their position.
QRectF pointsBoundingRect(const QList<QPointF>& points)
{
    QRectF r;
    if (points.isEmpty())
        return r;
    QPointF p = points.first();
    for (const QPointF& q : points) {
        // A rectangle of no width and no height is null: it adds nothing.
        const QRectF piece = QRectF(q, p).normalized();
        if (!piece.isNull())
            r = r | piece;
        p = q;
    }
    return r;
}

QPolygonF convexHullOfPoints(const QPolygonF& points)
{
    using Pt = bg::model::d2::point_xy<double>;
    bg::model::multi_point<Pt> mp;
    for (const QPointF& p : points)
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            mp.emplace_back(p.x(), p.y());
    QPolygonF out;
    if (mp.empty())
        return out;
    bg::model::ring<Pt, true, true> hull;
    bg::convex_hull(mp, hull);
    out.reserve(int(hull.size()));
    for (const Pt& p : hull)
        out.append(QPointF(p.x(), p.y()));
    return out;
}

QPolygonF convexHullOfPoints(const QList<QPointF>& points)
{
    return convexHullOfPoints(QPolygonF(points.toVector()));
}

// Replaces a run of straight edges by one line while their summed length stays within
// maximumLength; corners inside the run are lost. With a limit of 1, three edges of 0.4 become one
// line over the first two and the third alone. Arcs pass unchanged, and no run continues across
// the contour's start.
KCutPath mergeShortSegments(const KCutPath& contour, double maximumLength)
{
    KCutPath out;
    auto q = contour.begin();
    while (q != contour.end()) {
        double a = q->length();
        auto s = std::next(q);
        while (s != contour.end() && s->kindIndex() == q->kindIndex() && !q->isArc() && !s->isArc()
               && a + s->length() <= maximumLength) {
            a += s->length();
            ++s;
        }
        const QPointF runEnd = s != contour.end() ? s->startPoint() : contour.last().endPoint();
        if (q->isArc()) {
            out.append(*q);
        } else {
            KEdge e = KEdge::makeLine(q->startPoint(), runEnd);
            e.setFlags(q->flags());
            out.append(e);
        }
        q = s;
    }
    return out;
}

} // namespace KNest
