#include "nesttesthelpers.h"

#include "entity/kentitypolyline.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include <cfloat>
#include <cmath>

namespace bg = boost::geometry;

namespace NestTest {

namespace {
using P = bg::model::d2::point_xy<double>;
using Poly = bg::model::polygon<P, false, true>; // counter-clockwise, closed
using Multi = bg::model::multi_polygon<Poly>;

void addRing(Poly::ring_type& ring, const KCutPath& c, const QPointF& t)
{
    for (const KEdge& e : c)
        ring.emplace_back(e.startPoint().x() + t.x(), e.startPoint().y() + t.y());
    if (!ring.empty())
        ring.push_back(ring.front());
}

Poly toPoly(const KNestOutline& o, const QPointF& t)
{
    Poly p;
    addRing(p.outer(), o.outer, t);
    for (const KCutPath& h : o.holes) {
        p.inners().emplace_back();
        addRing(p.inners().back(), h, t);
    }
    bg::correct(p);
    return p;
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
        pts.append(QPointF(radius * std::cos(a), radius * jitter(rng) * std::sin(a)));
    }
    return pts;
}

QVector<QPointF> starShape(std::mt19937& rng, int n, double radius)
{
    std::uniform_real_distribution<double> inner(0.3, 0.7);
    QVector<QPointF> pts;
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

double overlapArea(const KNestOutline& a, const KNestOutline& b, const QPointF& t)
{
    Multi out;
    bg::intersection(toPoly(a, QPointF()), toPoly(b, t), out);
    return bg::area(out);
}

double areaOutside(const KNestOutline& a, const KNestOutline& b, const QPointF& t)
{
    Multi out;
    bg::difference(toPoly(b, t), toPoly(a, QPointF()), out);
    return bg::area(out);
}

double boundaryDistance(const QList<QPolygonF>& polygons, const QPointF& p)
{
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
    bool in = false;
    for (const QPolygonF& r : e.rings)
        if (r.containsPoint(p, Qt::OddEvenFill))
            in = !in;
    return in;
}

} // namespace NestTest
