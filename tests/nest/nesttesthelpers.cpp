/*
 * Builds the shapes the nesting tests feed in and measures how regions lie against each other. The
 * rings of a Region become CGAL polygons with exact coordinates, are combined as polygon sets and
 * reduced to one area, which is rounded to double only at the end. overlapArea and areaOutside
 * take outlines and go through regionOf, which keeps just the start point of each edge, so arcs
 * would count as chords; callers with arcs sample them and use the Region functions directly. The
 * random shapes draw from the caller's generator, so the same seed and order of calls give the
 * same shapes.
 */
#include "nesttesthelpers.h"

#include "entity/kentitypolyline.h"

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_set_2.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include <cfloat>
#include <cmath>

namespace bg = boost::geometry;

namespace NestTest {

namespace {
using P = bg::model::d2::point_xy<double>;

using EK = CGAL::Exact_predicates_exact_constructions_kernel;
using EPolygon = CGAL::Polygon_2<EK>;
using ESet = CGAL::Polygon_set_2<EK>;

// A ring without repeated vertices (nor a closing copy of the first one),
// counter-clockwise; empty when it bounds no area.
EPolygon exactRing(const QPolygonF& ring)
{
    std::vector<EK::Point_2> pts;
    for (const QPointF& p : ring) {
        // The comparison is on exact coordinates, so only identical neighbours are dropped; two
        // points 1e-12 apart both stay.
        const EK::Point_2 q(p.x(), p.y());
        if (pts.empty() || pts.back() != q)
            pts.push_back(q);
    }
    while (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    EPolygon out(pts.begin(), pts.end());
    // The size test comes first, as an orientation needs three vertices. CGAL expects the ring not
    // to cross itself, both here and in the set operations.
    if (out.size() < 3 || out.orientation() == CGAL::COLLINEAR)
        return EPolygon();
    // Polygon sets take counter-clockwise outer rings. Holes come through here too and get the
    // same direction, because exactSet subtracts them as solid polygons.
    if (out.orientation() == CGAL::CLOCKWISE)
        out.reverse_orientation();
    return out;
}

ESet exactSet(const Region& r)
{
    ESet s;
    const EPolygon outer = exactRing(r.outer);
    if (outer.is_empty())
        return s;
    s.join(outer);
    // An area covered by two holes is removed once, and the part of a hole beyond the outer ring
    // changes nothing.
    for (const QPolygonF& h : r.holes) {
        const EPolygon hole = exactRing(h);
        if (!hole.is_empty())
            s.difference(hole);
    }
    return s;
}

double exactArea(const ESet& s)
{
    std::vector<CGAL::Polygon_with_holes_2<EK>> pieces;
    s.polygons_with_holes(std::back_inserter(pieces));
    EK::FT area = 0;
    for (const auto& p : pieces) {
        area += p.outer_boundary().area();
        for (auto h = p.holes_begin(); h != p.holes_end(); ++h)
            area -= CGAL::abs(h->area());
    }
    return CGAL::to_double(area);
}

QPolygonF startPoints(const KCutPath& c, const QPointF& t)
{
    QPolygonF out;
    for (const KEdge& e : c)
        out.append(e.startPoint() + t);
    return out;
}

} // namespace

KEntityHandle closedPolyline(const QVector<QPointF>& points)
{
    QList<KBulgeVertex> v;
    for (const QPointF& p : points)
        v.append(KBulgeVertex(p.x(), p.y(), 0));
    if (!v.isEmpty())
        v.append(v.first());
    return KEntityHandle(new KEntityPolyline(v));
}

KCutPath contour(const QVector<QPointF>& points)
{
    KCutPath c;
    // The index wraps, so the last edge ends at the first point: n points give n edges.
    for (int i = 0; i < points.size(); ++i)
        c.append(KEdge::makeLine(points[i], points[(i + 1) % points.size()]));
    return c;
}

KCutPath rect(double x, double y, double w, double h)
{
    return contour({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

KNestOutline outline(const QVector<QPointF>& outer, const QList<QVector<QPointF>>& holes)
{
    KNestOutline o;
    o.outer = contour(outer);
    for (const auto& h : holes)
        o.holes.append(contour(h));
    o.orient();
    return o;
}

QVector<QPointF> convexShape(std::mt19937& rng, int n, double radius)
{
    std::uniform_real_distribution<double> jitter(0.6, 1.0);
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        // Only y is scaled, by 0.6 to 1. Vertex 0 stays at (radius, 0) since its sine is 0, yet it
        // still uses up a random number.
        pts.append(QPointF(radius * std::cos(a), radius * jitter(rng) * std::sin(a)));
    }
    return pts;
}

QVector<QPointF> starShape(std::mt19937& rng, int n, double radius)
{
    std::uniform_real_distribution<double> inner(0.3, 0.7);
    QVector<QPointF> pts;
    // Tips sit at even indices on the full radius and notches at odd ones, at 0.3 to 0.7 of it; n
    // = 5 gives 10 vertices, 36 degrees apart.
    for (int i = 0; i < 2 * n; ++i) {
        const double a = M_PI * i / n;
        const double r = (i % 2) ? radius * inner(rng) : radius;
        pts.append(QPointF(r * std::cos(a), r * std::sin(a)));
    }
    return pts;
}

QVector<QPointF> letterShape(int which, double s)
{
    if (which == 0) // E
        return {QPointF(0, 0), QPointF(s, 0), QPointF(s, 0.2 * s), QPointF(0.3 * s, 0.2 * s), QPointF(0.3 * s, 0.4 * s),
                QPointF(0.8 * s, 0.4 * s), QPointF(0.8 * s, 0.6 * s), QPointF(0.3 * s, 0.6 * s),
                QPointF(0.3 * s, 0.8 * s), QPointF(s, 0.8 * s), QPointF(s, s), QPointF(0, s)};
    return {QPointF(0, 0), QPointF(s, 0), QPointF(s, 0.25 * s), QPointF(0.3 * s, 0.25 * s), QPointF(0.3 * s, s),
            QPointF(0, s)}; // L
}

Region regionOf(const KNestOutline& o, const QPointF& t)
{
    Region r;
    r.outer = startPoints(o.outer, t);
    for (const KCutPath& h : o.holes)
        r.holes.append(startPoints(h, t));
    return r;
}

double exactOverlapArea(const Region& a, const Region& b)
{
    ESet s = exactSet(a);
    s.intersection(exactSet(b));
    return exactArea(s);
}

double exactAreaOutside(const Region& a, const Region& b)
{
    // b is the set that is cut and a the one taken away: a 10 x 10 b lying half inside a gives 50.
    // An empty a leaves the whole of b.
    ESet s = exactSet(b);
    s.difference(exactSet(a));
    return exactArea(s);
}

double overlapArea(const KNestOutline& a, const KNestOutline& b, const QPointF& t)
{
    return exactOverlapArea(regionOf(a), regionOf(b, t));
}

double areaOutside(const KNestOutline& a, const KNestOutline& b, const QPointF& t)
{
    return exactAreaOutside(regionOf(a), regionOf(b, t));
}

double boundaryDistance(const QList<QPolygonF>& polygons, const QPointF& p)
{
    // Without a single edge the result stays DBL_MAX. The distance is unsigned, so points on
    // either side of an edge can give the same value.
    double best = DBL_MAX;
    for (const QPolygonF& poly : polygons) {
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            bg::model::segment<P> s(P(a.x(), a.y()), P(b.x(), b.y()));
            best = std::min(best, bg::distance(P(p.x(), p.y()), s));
        }
    }
    return best;
}

bool insideEntry(const KNest::NfpEntry& e, const QPointF& p)
{
    if (!e.polygon.isEmpty()) {
        if (!e.polygon.containsPoint(p, Qt::OddEvenFill))
            return false;
        for (const QPolygonF& r : e.rings)
            if (r.containsPoint(p, Qt::OddEvenFill))
                return false;
        return true;
    }
    // Each ring holding the point flips the result: inside an outer ring gives true, inside a
    // further ring nested in it gives false again.
    bool in = false;
    for (const QPolygonF& r : e.rings)
        if (r.containsPoint(p, Qt::OddEvenFill))
            in = !in;
    return in;
}

} // namespace NestTest
