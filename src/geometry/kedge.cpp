/*
 * Implements the geometry of a single line or arc, where most calculations branch on isArc()
 * because the same five numbers mean different things for each kind. A line caches its length in
 * m_e, and length() and splitAt() rely on it, so code that moves an end point must keep that value
 * in step. Head, tail and sub-edge pieces all come from splitAt(), which alters the edge it is
 * called on, so they work on copies. Arcs are sampled by KCurveSampling for discretizing and
 * intersecting, and intersections() brings the points found back to the edge through
 * projectPoint().
 */
#include "kedge.h"

#include "kangles_p.h"
#include "kcurvesampling.h"
#include "kcurvehelpers.h"
#include "kcutpath.h"
#include "klinehelpers.h"

#include <QTransform>

#include <boost/geometry.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

double distanceBetween(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

KEdgeProjection::KEdgeProjection()
    : found(false), distance(DBL_MAX), ratio(DBL_MAX), point(DBL_MAX, DBL_MAX)
{
}

KEdge KEdge::makeLine(const QPointF& a, const QPointF& b)
{
    KEdge e;
    e.m_a = a.x();
    e.m_b = a.y();
    e.m_c = b.x();
    e.m_d = b.y();
    e.m_e = distanceBetween(a, b);
    e.m_flags = 0;
    return e;
}

KEdge KEdge::makePoint(const QPointF& p)
{
    return makeLine(p, p);
}

// The angles are stored as given, so a start angle may lie outside one turn and later code has to
// allow for that. The radius must not be negative, because length() multiplies by it.
KEdge KEdge::makeArc(const QPointF& centre, double radius, double startAngle, double sweep)
{
    KEdge e;
    e.m_a = centre.x();
    e.m_b = centre.y();
    e.m_c = radius;
    e.m_d = startAngle;
    e.m_e = sweep;
    e.m_flags = Arc;
    return e;
}

QPointF KEdge::startPoint() const
{
    if (isArc())
        return QPointF(m_a + m_c * std::cos(m_d), m_b + m_c * std::sin(m_d));
    return QPointF(m_a, m_b);
}

QPointF KEdge::endPoint() const
{
    if (isArc())
        return QPointF(m_a + m_c * std::cos(m_d + m_e), m_b + m_c * std::sin(m_d + m_e));
    return QPointF(m_c, m_d);
}

double KEdge::length() const
{
    return isArc() ? std::fabs(m_e) * m_c : m_e;
}

// The tangent is a quarter turn from the radius, ahead for a positive sweep and behind for a
// negative one: an arc starting at angle 0 heads to +90 or -90 degrees. Arc results are not
// reduced to one turn, so compare them as angle differences.
double KEdge::startTangentAngle() const
{
    if (isArc())
        return m_e > 0.0 ? m_d + M_PI / 2.0 : m_d - M_PI / 2.0;
    return std::atan2(m_d - m_b, m_c - m_a);
}

double KEdge::endTangentAngle() const
{
    if (isArc())
        return m_e > 0.0 ? m_d + m_e + M_PI / 2.0 : m_d + m_e - M_PI / 2.0;
    return std::atan2(m_d - m_b, m_c - m_a);
}

// The order of the tests decides when several flags are set: a lead that is also an offset edge
// yields 1. Link, InvalidLead and BreakUp have no influence.
int KEdge::kindIndex() const
{
    if (hasFlag(CoolPoint))
        return 0;
    if (hasFlag(Lead))
        return 1;
    if (hasFlag(BezierControl))
        return 2;
    if (hasFlag(FlyCut))
        return 3;
    if (hasFlag(Offset))
        return 4;
    return 5;
}

QRectF KEdge::boundingRect() const
{
    if (isArc())
        return arcBoundingRect(m_a, m_b, m_c, m_d, m_d + m_e);
    const double minX = std::min(m_a, m_c);
    const double minY = std::min(m_b, m_d);
    // The tiny margin gives horizontal and vertical lines a rectangle with some width and height,
    // since Qt treats a rectangle of zero extent as empty.
    return QRectF(minX, minY, std::max(m_a, m_c) - minX + 1e-10, std::max(m_b, m_d) - minY + 1e-10);
}

QPointF KEdge::nearestPoint(const QPointF& p) const
{
    if (!isArc())
        return projectPointOnLine(m_a, m_b, m_c, m_d, p);
    const QPointF q = projectPointOnArc(m_a, m_b, m_c, m_d, m_d + m_e, p);
    // DBL_MAX coordinates mean that the point has no foot on the arc; the nearer end point is then
    // used.
    if (q.x() < DBL_MAX && q.y() < DBL_MAX)
        return q;
    const QPointF s = startPoint();
    const QPointF e = endPoint();
    return distanceBetween(s, p) < distanceBetween(e, p) ? s : e;
}

// Writes the distance from the start along the edge and returns true if p lies on it. The start is
// tested first, so on a full circle, where both ends coincide, the shared point is found at
// distance 0.
bool KEdge::locatePoint(const QPointF& p, double& distance) const
{
    const QPointF start = startPoint();
    if (distanceBetween(p, start) < 1e-6) {
        distance = 0.0;
        return true;
    }
    double d = 0.0;
    if (isArc()) {
        const QPointF c = centre();
        if (std::fabs(distanceBetween(p, c) - m_c) >= 1e-6)
            return false;
        double a = std::atan2(p.y() - c.y(), p.x() - c.x());
        if (!angleInRange(a, m_d, m_d + m_e))
            return false;
        // atan2 yields values from -pi to pi, so negative ones are raised to match the range used
        // for the start angle.
        if (a < 0.0)
            a += KAngles::kTwoPi;
        // The start angle is brought into [0, 2pi) as well, so that the angle
        // travelled is right for start angles beyond a whole turn.
        const double s = KAngles::lowerBelow(KAngles::raiseTo(m_d, 0.0), KAngles::kTwoPi);
        // A difference against the direction of travel means the arc crossed angle zero. From 350
        // degrees with a positive sweep, a point at 5 degrees gives -345, and adding 360 makes it
        // 15 degrees travelled.
        const double delta = a - s;
        double travelled;
        if (m_e > 0.0)
            travelled = delta < 0.0 ? std::fabs(delta + KAngles::kTwoPi) : std::fabs(delta);
        else
            travelled = delta > 0.0 ? std::fabs(delta - KAngles::kTwoPi) : std::fabs(delta);
        d = m_c * travelled;
    } else {
        const double minX = std::min(m_a, m_c);
        const double maxX = std::max(m_a, m_c);
        const double minY = std::min(m_b, m_d);
        const double maxY = std::max(m_b, m_d);
        // For a horizontal line only x is checked, and for a vertical one below only y, because
        // rounding could push the point just outside a box with no thickness. The direction test
        // then judges the sideways error.
        if (std::fabs(minY - maxY) < 1e-8) {
            if (!(minX <= p.x() && p.x() <= maxX))
                return false;
        } else {
            if (!(p.y() <= maxY))
                return false;
            if (std::fabs(minX - maxX) < 1e-8) {
                if (!(minY <= p.y()))
                    return false;
            } else if (!(minY <= p.y() && minX <= p.x() && p.x() <= maxX)) {
                return false;
            }
        }
        const double toPoint = QLineF(start, p).angle();
        const double ofEdge = QLineF(start, QPointF(m_c, m_d)).angle();
        const double diff = std::fabs(toPoint - ofEdge);
        // Directions are in degrees and wrap at 360, so 359.95 and 0.02 count as equal. The
        // sideways error allowed grows with distance, to about 0.17 at 100 units.
        if (diff < 0.1 || diff > 359.9) {
            // Close to the start the direction of so short a vector is unreliable, so anything
            // within 0.01 counts as the start.
            d = distanceBetween(p, start);
        } else if (distanceBetween(p, start) < 0.01) {
            d = 0.0;
        } else {
            return false;
        }
    }
    distance = d;
    // The end point belongs to the next edge, so it is refused, though distance has already been
    // written.
    if (distanceBetween(p, endPoint()) < 1e-6)
        return false;
    return true;
}

// A line measures the distance directly and accepts a foot on its end with ratio 1. An arc goes
// through locatePoint(), which refuses its end point.
KEdgeProjection KEdge::projectPoint(const QPointF& p, double tolerance) const
{
    KEdgeProjection result;
    const QPointF q = nearestPoint(p);
    if (distanceBetween(q, p) > tolerance)
        return result;
    double distance = 0.0;
    if (isArc()) {
        if (!locatePoint(q, distance))
            return result;
    } else {
        distance = distanceBetween(q, startPoint());
    }
    const double len = length();
    result.found = true;
    result.distance = distance;
    result.point = q;
    // A zero-length edge holds its one point at ratio 0.
    result.ratio = len > 0.0 ? distance / len : 0.0;
    return result;
}

KGeoLinestring KEdge::sampledPoints(double tolerance) const
{
    KGeoLinestring line;
    appendSampledPoints(line, tolerance, true);
    return line;
}

// Counts chords plus one for the closing point, so a line gives 2, or 1 without its end. It must
// use the same angles and tolerance as appendSampledPoints() for the counts to agree.
int KEdge::sampledPointCount(double tolerance, bool withEnd) const
{
    const int n = isArc() ? KCurveSampling::arcSegmentCount(m_d, m_d + m_e, m_c, tolerance) : 1;
    return withEnd ? n + 1 : n;
}

// The distance is not clamped, so d must lie between 0 and length(). Both pieces keep the flags.
KEdge KEdge::splitAt(double d)
{
    KEdge head;
    if (isArc() && m_c == 0.0) {
        // A zero-radius arc is one point; there is nothing to divide.
        head = makeArc(centre(), 0.0, m_d, 0.0);
        head.m_flags = m_flags;
        return head;
    }
    if (isArc()) {
        // The distance becomes an angle with the sign of the sweep. With radius 10, sweep -2 and d
        // = 5, the head sweeps -0.5, and this edge starts 0.5 further clockwise with -1.5 left.
        const double h = m_e >= 0.0 ? d / m_c : -d / m_c;
        head = makeArc(centre(), m_c, m_d, h);
        head.m_flags = m_flags;
        m_d += h;
        m_e -= h;
        return head;
    }
    const QPointF start(m_a, m_b);
    // Avoids dividing by a zero length; this edge then stays as it was.
    if (!(m_e > 0.0)) {
        // Nothing to divide: the head is the edge's one point.
        head = makePoint(start);
        head.m_flags = m_flags;
        return head;
    }
    const QPointF end(m_c, m_d);
    const QPointF cut = start + (end - start) * (d / m_e);
    head = makeLine(start, cut);
    head.m_flags = m_flags;
    m_a = cut.x();
    m_b = cut.y();
    // Only the start moved, so the cached length shrinks by the same distance.
    m_e -= d;
    return head;
}

KEdge KEdge::tailFromRatio(double t) const
{
    KEdge copy = *this;
    copy.splitAt(t * length());
    return copy;
}

KEdge KEdge::headToRatio(double t) const
{
    KEdge copy = *this;
    return copy.splitAt(t * length());
}

// The first split discards everything before t0, so the second distance counts from there. For
// length 10 and ratios 0.2 to 0.5, 2 is dropped and the next 3 are returned. len must be read
// before the copy is cut.
KEdge KEdge::subEdgeByRatio(double t0, double t1) const
{
    const double len = length();
    KEdge copy = *this;
    copy.splitAt(t0 * len);
    return copy.splitAt((t1 - t0) * len);
}

// The result is built afresh and has no role flags, so a caller that needs them must set them
// again.
KEdge KEdge::extendedAtEnd(double d) const
{
    if (isArc()) {
        double sweep = m_e > 0.0 ? m_e + d / m_c : m_e - d / m_c;
        // An arc cannot grow beyond one full turn in either direction.
        sweep = std::max(-KAngles::kTwoPi, std::min(KAngles::kTwoPi, sweep));
        return makeArc(centre(), m_c, m_d, sweep);
    }
    QLineF line(m_a, m_b, m_c, m_d);
    // A zero-length line has no direction to grow in and stays a point.
    if (line.length() > 0.0)
        line.setLength(m_e + d);
    return makeLine(line.p1(), line.p2());
}

KEdge KEdge::extendedAtStart(double d) const
{
    return reversed().extendedAtEnd(d).reversed();
}

// A line keeps its length in m_e, while an arc starts at its old end and runs back: start 0 with
// sweep 90 degrees becomes start 90 with sweep -90.
KEdge KEdge::reversed() const
{
    KEdge e = *this;
    if (isArc()) {
        e.m_d = m_d + m_e;
        e.m_e = -m_e;
    } else {
        e.m_a = m_c;
        e.m_b = m_d;
        e.m_c = m_a;
        e.m_d = m_b;
    }
    return e;
}

KEdge KEdge::translated(double dx, double dy) const
{
    KEdge e = *this;
    e.m_a += dx;
    e.m_b += dy;
    // For an arc these two fields are radius and start angle, which a shift must leave alone.
    if (!isArc()) {
        e.m_c += dx;
        e.m_d += dy;
    }
    return e;
}

KEdge KEdge::rotated(double cx, double cy, double degrees) const
{
    QTransform t;
    t.rotate(degrees);
    const QPointF c(cx, cy);
    // The transform turns about the origin, and this shift puts the chosen centre back in place.
    // Turning (1, 0) by 90 degrees about (1, 1) gives (0, 1), and the shift (2, 0) moves it to (2,
    // 1).
    const QPointF shift = c - t.map(c);
    KEdge e;
    if (isArc()) {
        e = makeArc(t.map(centre()) + shift, m_c, m_d + degrees * M_PI / 180.0, m_e);
    } else {
        e = makeLine(t.map(QPointF(m_a, m_b)) + shift, t.map(QPointF(m_c, m_d)) + shift);
    }
    e.m_flags = m_flags;
    return e;
}

// The normal points from direction (1, 0) towards negative y, so the line from (0, 0) to (10, 0)
// with d = 2 moves to y = -2. An arc yields a default edge, and the flags are not carried over.
KEdge KEdge::offsetAlongNormal(double d) const
{
    if (isArc())
        return KEdge();
    QLineF normal = QLineF(m_a, m_b, m_c, m_d).normalVector();
    normal.setLength(d);
    const QPointF v = normal.p2() - normal.p1();
    return makeLine(QPointF(m_a, m_b) + v, QPointF(m_c, m_d) + v);
}

KEdge KEdge::offsetAgainstNormal(double d) const
{
    return offsetAlongNormal(-d);
}

KEdge KEdge::offsetLine(double d, bool againstNormal) const
{
    return againstNormal ? offsetAgainstNormal(d) : offsetAlongNormal(d);
}

KCutPath KEdge::discretized(double tolerance) const
{
    KCutPath path;
    appendDiscretized(path.edges(), tolerance);
    return path;
}

// A line is appended unchanged with its flags. The chords of an arc come from makeLine and have a
// cleared flag word.
void KEdge::appendDiscretized(KEdgeList& out, double tolerance) const
{
    if (!isArc()) {
        out.push_back(*this);
        return;
    }
    bool first = true;
    QPointF previous;
    // The first point is only remembered, so n + 1 points give n chords.
    KCurveSampling::forEachArcPoint(m_a, m_b, m_c, m_d, m_d + m_e, tolerance, true, [&](const QPointF& p) {
        if (!first)
            out.push_back(makeLine(previous, p));
        previous = p;
        first = false;
    });
}

// The step is the n-th part of the full circumference, so n refers to a whole turn, not to the
// arc's own sweep. For a line m_c is a coordinate, but a line ignores the tolerance.
KCutPath KEdge::discretizedByDivisions(int n) const
{
    return discretized(2.0 * M_PI * m_c / n);
}

QList<QPointF> KEdge::intersectionPoints(const KEdge& a, const KEdge& b)
{
    const KGeoLinestring la = a.sampledPoints(0.01);
    const KGeoLinestring lb = b.sampledPoints(0.01);
    KGeoMultiPoint points;
    boost::geometry::intersection(la, lb, points);
    QList<QPointF> result;
    result.reserve(int(points.size()));
    for (const KGeoPoint& p : points)
        result.append(QPointF(p.get<0>(), p.get<1>()));
    return result;
}

QList<KEdgeProjection> KEdge::intersections(const KEdge& other) const
{
    QList<KEdgeProjection> result;
    for (const QPointF& p : intersectionPoints(*this, other)) {
        // Points farther than 0.001 from this edge are dropped; distances and ratios are measured
        // on this edge, not on other.
        const KEdgeProjection proj = projectPoint(p, 0.001);
        if (proj.found)
            result.append(proj);
    }
    return result;
}

// Comparison is exact and includes the flags, so arcs of the same shape whose start angles differ
// by a full turn are unequal.
bool KEdge::operator==(const KEdge& o) const
{
    return m_a == o.m_a && m_b == o.m_b && m_c == o.m_c && m_d == o.m_d && m_e == o.m_e && m_flags == o.m_flags;
}

// The point p is expected on the arc, as the tangent is taken at right angles to the radius
// through it. With centre (0, 0), p = (3, 4) and middle point (5, 0), the slope is -0.75 and the
// foot is (6.2, 1.6).
QLineF arcTangentLine(const KEdge& arc, const QPointF& p)
{
    const QPointF c = arc.centre();
    const double r = arc.radius();
    const double mid = arc.startAngle() + arc.sweep() / 2.0;
    const QPointF m(c.x() + r * std::cos(mid), c.y() + r * std::sin(mid));
    // Level with the centre the tangent is vertical and has no finite slope, so the foot takes its
    // x from p and its y from the middle point.
    if (std::fabs(p.y() - c.y()) < 1e-6)
        return QLineF(p, QPointF(p.x(), m.y()));
    const double g = -(p.x() - c.x()) / (p.y() - c.y());
    if (std::fabs(g) < 1e-6)
        return QLineF(p, QPointF(m.x(), p.y() + g * (m.x() - p.x())));
    // Foot of m on the tangent y - p.y = g (x - p.x).
    const double x = (m.x() + g * (m.y() - p.y()) + g * g * p.x()) / (1.0 + g * g);
    return QLineF(p, QPointF(x, p.y() + g * (x - p.x())));
}

QLineF lineToEdgeEnd(const KEdge& edge, const QPointF& p, bool toStart)
{
    return QLineF(p, toStart ? edge.startPoint() : edge.endPoint());
}
