/*
 * Evaluates, flattens, boxes and projects onto arcs, ellipses, Bezier curves and bulge segments.
 * Arc and ellipse polygons take their segment count from one shared rule, while Bezier curves are
 * flattened by QPainterPath at a scale set by the tolerance. Projections onto arcs and ellipses
 * work by direction from the centre and answer the far marker when that direction lies outside the
 * sweep, so callers have to test for it. Bulge segments are first turned into arcs, which
 * mappedBulgePath then rebuilds as cubic pieces under the map.
 */
#include "kcurvehelpers.h"

#include "kangles_p.h"
#include "kcurvesampling.h"
#include "kminimiser_p.h"
#include "klinehelpers.h"
#include "offset/kbulgepolyline.h"

#include <QList>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Segment count of a curve polygon: the step count the tolerance asks for,
// computed in floating point, raised to the minimum and held at the cap.
// A tolerance that is not above zero, or a quotient that is not finite, gives
// the minimum.
int curveSegmentCount(double sweep, double tolerance, double size, int minimum)
{
    // Written as a negation so that a NaN tolerance also takes the minimum.
    if (!(tolerance > 0.0))
        return minimum;
    // Each chord spans about half of step, which keeps it well inside the tolerance. Radius 10 and
    // tolerance 0.05 give acos(0.995) = 0.10004, so a full circle gets 12.566 / 0.10004 = 125.6,
    // cut to 125 segments. A tolerance above twice the size makes acos NaN, and the finite test
    // below catches that.
    const double step = std::acos(1.0 - tolerance / size);
    const double n = std::fabs(2.0 * sweep / step);
    if (!std::isfinite(n))
        return minimum;
    // The limits are compared as doubles because converting a value beyond the int range is
    // undefined.
    const double whole = std::trunc(n);
    if (whole < minimum)
        return minimum;
    if (whole > kMaxCurveSegments)
        return int(kMaxCurveSegments);
    return int(whole);
}

} // namespace

QPointF farMarker()
{
    return QPointF(DBL_MAX, DBL_MAX);
}

bool isFarMarker(const QPointF& p)
{
    // One coordinate at the limit is enough, and infinity counts as well.
    return p.x() >= DBL_MAX || p.y() >= DBL_MAX;
}

QPointF cubicBezierPoint(const KCubicBezier& b, double t)
{
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. t is not clamped,
    // so a value outside 0 to 1 extrapolates the curve.
    const double u = 1.0 - t;
    const double c0 = u * u * u;
    const double c1 = 3.0 * u * u * t;
    const double c2 = 3.0 * u * t * t;
    const double c3 = t * t * t;
    return QPointF(c0 * b.p0.x() + c1 * b.p1.x() + c2 * b.p2.x() + c3 * b.p3.x(),
                   c0 * b.p0.y() + c1 * b.p1.y() + c2 * b.p2.y() + c3 * b.p3.y());
}

QPointF projectPointOnBezier(const KCubicBezier& bezier, const QPointF& p)
{
    auto pointAt = [&](double t) { return cubicBezierPoint(bezier, t); };
    return cubicBezierPoint(bezier, KMinimiser::minimiseOverUnit(pointAt, p));
}

QPolygonF bezierToPolygon(const QPointF points[4], double tolerance)
{
    // A tolerance that is not a positive finite number cannot scale the
    // curve; such a request gets the bare chord.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        return QPolygonF() << points[0] << points[3];
    QPainterPath path(points[0]);
    path.cubicTo(points[1], points[2], points[3]);
    // QPainterPath flattens with a fixed error in its own coordinates, so the curve is enlarged
    // first and the polygon shrunk back by the reciprocal. Tolerance 0.05 scales by 5 and then by
    // 0.2, and a finer tolerance yields more points.
    const QList<QPolygonF> polygons =
        path.toSubpathPolygons(QTransform::fromScale(0.25 / tolerance, 0.25 / tolerance));
    if (polygons.isEmpty())
        return QPolygonF();
    return QTransform::fromScale(4.0 * tolerance, 4.0 * tolerance).map(polygons.first());
}

QRectF arcBoundingRect(double cx, double cy, double r, double a0, double a1)
{
    // The two ends and every axis extreme the sweep passes, boxed as a
    // polygon of them would be (first point, then the others in order).
    QPointF points[6];
    // Two ends and at most four extremes fill the six slots. For radius 10 around the origin from
    // 45 to 135 degrees, the ends lie at y = 7.07 and the extreme at 90 degrees lifts the top to
    // 10.
    int n = 0;
    points[n++] = QPointF(cx + r * std::cos(a0), cy + r * std::sin(a0));
    points[n++] = QPointF(cx + r * std::cos(a1), cy + r * std::sin(a1));
    static const double extremes[4] = {0.0, M_PI / 2.0, M_PI, 3.0 * M_PI / 2.0};
    // Exact unit directions keep the rounding of cos(pi/2) out of the box edges.
    static const double dx[4] = {1.0, 0.0, -1.0, 0.0};
    static const double dy[4] = {0.0, 1.0, 0.0, -1.0};
    for (int k = 0; k < 4; ++k) {
        if (angleInRange(extremes[k], a0, a1))
            points[n++] = QPointF(cx + r * dx[k], cy + r * dy[k]);
    }
    double minX = points[0].x(), maxX = minX;
    double minY = points[0].y(), maxY = minY;
    for (int i = 1; i < n; ++i) {
        const double x = points[i].x(), y = points[i].y();
        if (x < minX)
            minX = x;
        else if (x > maxX)
            maxX = x;
        if (y < minY)
            minY = y;
        else if (y > maxY)
            maxY = y;
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QPointF projectPointOnArc(double cx, double cy, double r, double a0, double a1, const QPointF& p)
{
    // A point at the centre has no direction; atan2(0, 0) yields 0, so it is treated as lying at
    // angle 0.
    const double a = std::atan2(p.y() - cy, p.x() - cx);
    if (!angleInRange(a, a0, a1))
        return farMarker();
    return QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
}

QPointF projectPointOnCircle(double cx, double cy, double r, const QPointF& p)
{
    const double a = std::atan2(p.y() - cy, p.x() - cx);
    return QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
}

int KCurveSampling::arcSegmentCount(double a0, double a1, double r, double tolerance)
{
    // The sign of the sweep does not matter here, because the count is taken from its absolute
    // value.
    return curveSegmentCount(a1 - a0, tolerance, r, 2);
}

QPolygonF arcToPolygon(double cx, double cy, double r, double a0, double a1, double tolerance)
{
    QPolygonF polygon;
    // Uses the same count as forEachArcPoint, plus one for the end point, so appending does not
    // reallocate.
    polygon.reserve(KCurveSampling::arcSegmentCount(a0, a1, r, tolerance) + 1);
    KCurveSampling::forEachArcPoint(cx, cy, r, a0, a1, tolerance, true,
                                    [&](const QPointF& p) { polygon.append(p); });
    return polygon;
}

QPointF projectPointOnEllipse(double cx, double cy, double mx, double my, double k,
                              double t0, double t1, const QPointF& p)
{
    // k is a divisor below; zero is replaced by 1, which treats the ellipse as a circle.
    if (k == 0.0)
        k = 1.0;
    const double major = std::hypot(mx, my);
    const double theta = std::atan2(my, mx);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Into the frame where the ellipse is a circle of radius major: rotate by
    // -theta, then scale y by 1/k.
    const double dx = p.x() - cx;
    const double dy = p.y() - cy;
    const double u = dx * c + dy * s;
    const double v = (-dx * s + dy * c) / k;
    // t is the ellipse parameter, not the polar angle, and t0 and t1 are measured the same way.
    // The answer lies on the ray from the centre through p: with major 10 along X, k = 0.5 and p =
    // (10, 10), u = 10 and v = 20 lead to (4.47, 4.47).
    const double t = std::atan2(v, u);
    if (!angleInRange(t, t0, t1))
        return farMarker();
    const double ex = major * std::cos(t);
    const double ey = k * major * std::sin(t);
    return QPointF(cx + ex * c - ey * s, cy + ex * s + ey * c);
}

QPolygonF ellipseToPolygon(double cx, double cy, double mx, double my, double k,
                           double t0, double t1, double tolerance)
{
    const double major = std::hypot(mx, my);
    const double minor = major * k;
    const double theta = std::atan2(my, mx);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // k may exceed 1, so the larger half axis sets the count.
    const int n = curveSegmentCount(t1 - t0, tolerance, std::max(major, minor), 6);
    auto pointAt = [&](double t) {
        const double ex = major * std::cos(t);
        const double ey = minor * std::sin(t);
        return QPointF(cx + ex * c - ey * s, cy + ex * s + ey * c);
    };
    QPolygonF polygon;
    polygon.reserve(n + 1);
    const double delta = (t1 - t0) / n;
    double t = t0;
    for (int i = 0; i < n; ++i) {
        polygon << pointAt(t);
        t += delta;
    }
    // Computed from t1 itself, so the rounding summed up in t does not move the end point.
    polygon << pointAt(t1);
    return polygon;
}

KBulgeArc bulgeToArc(double x1, double y1, double x2, double y2, double bulge)
{
    // Zero would divide by zero and is taken as a half circle, so callers must handle straight
    // segments beforehand.
    if (bulge == 0.0)
        bulge = 1.0;
    // The bulge is the tangent of a quarter of the sweep, and f places the centre beside the
    // chord's midpoint. For (0, 0) to (10, 0) with bulge 0.41421, f is 1, the centre (5, 5) and
    // the radius 7.07; bulge 1 gives f = 0 and the midpoint itself.
    const double f = (1.0 / bulge - bulge) / 2.0;
    KBulgeArc arc;
    arc.cx = (x1 + x2 - (y2 - y1) * f) / 2.0;
    arc.cy = ((x2 - x1) * f + y1 + y2) / 2.0;
    arc.r = std::hypot(x1 - arc.cx, y1 - arc.cy);
    arc.a0 = std::atan2(y1 - arc.cy, x1 - arc.cx);
    arc.a1 = std::atan2(y2 - arc.cy, x2 - arc.cx);
    // Both angles come from atan2, so a single turn is enough to make the sweep follow the sign of
    // the bulge.
    if (bulge < 0.0 && arc.a0 < arc.a1)
        arc.a1 -= KAngles::kTwoPi;
    if (bulge > 0.0 && arc.a0 > arc.a1)
        arc.a1 += KAngles::kTwoPi;
    return arc;
}

QPainterPath mappedBulgePath(const QList<KBulgeVertex>& vertices, const QTransform& map)
{
    QPainterPath path;
    if (vertices.size() < 2)
        return path;
    for (const KBulgeVertex& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return path;
    constexpr double maxPieceSweep = KAngles::kTwoPi / 64.0;
    // The image of a point and of a direction of the plane.
    const auto point = [&map](double x, double y) { return map.map(QPointF(x, y)); };
    const auto direction = [&map](double x, double y) {
        // Directions take only the linear part of the map; the translation would falsify the
        // handles.
        return QPointF(map.m11() * x + map.m21() * y, map.m12() * x + map.m22() * y);
    };
    path.moveTo(point(vertices.first().x, vertices.first().y));
    for (int i = 1; i < vertices.size(); ++i) {
        const KBulgeVertex& a = vertices.at(i - 1);
        const KBulgeVertex& b = vertices.at(i);
        const QPointF end = point(b.x, b.y);
        const KBulgeArc arc = std::abs(a.bulge) >= 1e-9 && std::abs(a.bulge) <= 1e12
                                  ? bulgeToArc(a.x, a.y, b.x, b.y, a.bulge)
                                  : KBulgeArc();
        const double sweep = arc.a1 - arc.a0;
        // A default arc from a rejected bulge has radius 0 and so ends here as a straight line, as
        // do coinciding vertices.
        if (!(arc.r > 0.0) || !std::isfinite(arc.r) || !std::isfinite(sweep) || sweep == 0.0) {
            path.lineTo(end);
            continue;
        }
        // The small deduction keeps rounding from adding a piece: a half circle is 32 pieces, not
        // 33.
        const int n = int(std::clamp(std::ceil(std::abs(sweep) / maxPieceSweep - 1e-9), 1.0, kMaxCurveSegments));
        const double step = sweep / n;
        // Handle length of the usual cubic arc approximation, about 0.327 for radius 10 and a 1/64
        // turn. It carries the sign of step, so clockwise arcs get reversed handles.
        const double k = 4.0 / 3.0 * std::tan(step / 4.0) * arc.r;
        double t = arc.a0;
        QPointF from = path.currentPosition();
        for (int j = 0; j < n; ++j) {
            const double u = j + 1 == n ? arc.a1 : arc.a0 + step * (j + 1);
            // The last piece ends on the mapped vertex itself, so rounding in the arc leaves no
            // gap before the next segment.
            const QPointF to = j + 1 == n ? end : point(arc.cx + arc.r * std::cos(u), arc.cy + arc.r * std::sin(u));
            const QPointF c1 = from + k * direction(-std::sin(t), std::cos(t));
            const QPointF c2 = to - k * direction(-std::sin(u), std::cos(u));
            path.cubicTo(c1, c2, to);
            from = to;
            t = u;
        }
    }
    return path;
}
