/*
 * Measures how far points and polylines lie apart, compares numbers, points and lists within a
 * tolerance, and builds ready-made entities and lead records for tests. Point-to-segment distance
 * feeds point-to-polyline distance, which in turn feeds the two-way polyline comparison. The
 * functions keep no state between calls, so their order does not matter.
 */
#include "entitytesthelpers.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace EntityTest {

namespace {
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // A zero-length segment has no direction; t = 0 then measures to a instead of dividing by
    // zero.
    double t = len2 > 0.0 ? QPointF::dotProduct(p - a, ab) / len2 : 0.0;
    // Keeps the foot on the segment: for a (0,0), b (10,0) and p (13,4), t is 1.3, becomes 1, and
    // the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    const QPointF foot = a + t * ab;
    return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}
} // namespace

double distanceToPolyline(const QPointF &p, const QVector<QPointF> &points)
{
    // With infinity, an empty polyline never matches a non-empty one.
    if (points.isEmpty())
        return std::numeric_limits<double>::infinity();
    if (points.size() == 1)
        return std::hypot(p.x() - points[0].x(), p.y() - points[0].y());
    double best = std::numeric_limits<double>::infinity();
    for (int i = 1; i < points.size(); ++i)
        best = std::min(best, distanceToSegment(p, points[i - 1], points[i]));
    return best;
}

double polylineDistance(const QVector<QPointF> &a, const QVector<QPointF> &b)
{
    double worst = 0.0;
    for (const QPointF &p : a)
        worst = std::max(worst, distanceToPolyline(p, b));
    // The second pass is needed because a polyline covering just part of the other would score 0
    // in one direction.
    for (const QPointF &p : b)
        worst = std::max(worst, distanceToPolyline(p, a));
    return worst;
}

QVector<QPointF> mappedAbout(const QTransform &t, const QPointF &centre, const QVector<QPointF> &points)
{
    QVector<QPointF> out;
    out.reserve(points.size());
    // Keeps the centre fixed: doubling about (10,10) gives a shift of (-10,-10).
    const QPointF shift = centre - t.map(centre);
    for (const QPointF &p : points)
        out.append(t.map(p) + shift);
    return out;
}

KEntityHandle square(double side, bool clockwise, const QPointF &o)
{
    QList<KBulgeVertex> v;
    if (clockwise)
        v = {{o.x(), o.y()}, {o.x(), o.y() + side}, {o.x() + side, o.y() + side}, {o.x() + side, o.y()},
             {o.x(), o.y()}};
    else
        v = {{o.x(), o.y()}, {o.x() + side, o.y()}, {o.x() + side, o.y() + side}, {o.x(), o.y() + side},
             {o.x(), o.y()}};
    return makeEntity<KEntityPolyline>(v);
}

bool fuzzyEqual(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

bool fuzzyEqual(const QPointF &a, const QPointF &b, double tolerance)
{
    return fuzzyEqual(a.x(), b.x(), tolerance) && fuzzyEqual(a.y(), b.y(), tolerance);
}

bool paramsEqual(const QList<double> &a, const QList<double> &b, double tolerance)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!fuzzyEqual(a[i], b[i], tolerance))
            return false;
    return true;
}

LeadCraftInfo lineLead(double length, double angle)
{
    LeadCraftInfo l;
    l.t = 1;
    l.ot = 1;
    l.a = angle;
    l.oa = angle;
    l.ll = length;
    return l;
}

} // namespace EntityTest
