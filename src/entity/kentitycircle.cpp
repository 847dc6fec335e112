/*
 * Implements a full circle held as a centre, a radius, a start angle and a direction flag; the end
 * angle is derived from the last two whenever it is needed. The deferred constructor checks the
 * numbers and sets state and extents, and the other one adds the edge chain. Transforms build a
 * new circle, ellipse or spline and then copy the properties onto it, while arguments that fail
 * their check give a clone.
 */
#include "kentitycircle.h"

#include "kcircularscale_p.h"
#include "kentityellipse.h"
#include "kentityspline.h"
#include "kentitytransform_p.h"

#include "geometry/kcurvehelpers.h"

#include <QPainterPath>

#include <cmath>

using namespace KEntityTransform;
using namespace KCircularScale;

KEntityCircle::KEntityCircle(double cx, double cy, double r, double startAngle, bool clockwise)
    : KEntityCircle(cx, cy, r, startAngle, clockwise, DeferredChain)
{
    buildEdgeChain();
}

KEntityCircle::KEntityCircle(double cx, double cy, double r, double startAngle, bool clockwise, DeferredChainTag)
    : m_cx(cx), m_cy(cy), m_r(r), m_startAngle(startAngle), m_clockwise(clockwise)
{
    // The start angle is checked with the rest, as later outlines take its sine and cosine. A
    // refusal zeroes the numbers but leaves the direction flag as given.
    if (!usableGeometry({cx, cy, r, startAngle})) {
        m_cx = m_cy = m_r = m_startAngle = 0.0;
        refuseGeometry();
    }
    setState(ClosedState, true);
    setState(ClockwiseState, clockwise);
    // A full circle reaches its radius on all four sides, so the start angle plays no part here.
    setExtents(m_cx - m_r, m_cy - m_r, m_cx + m_r, m_cy + m_r);
}

KEntityCircle::~KEntityCircle() = default;

// Exactly one turn from the start, on the side the direction asks for: a start of 0 gives -2 pi
// when clockwise and 2 pi otherwise.
double KEntityCircle::endAngle() const
{
    return m_clockwise ? m_startAngle - kTwoPi : m_startAngle + kTwoPi;
}

KEntityHandle KEntityCircle::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    KEntityHandle moved = makeEntity<KEntityCircle>(m_cx + dx, m_cy + dy, m_r, m_startAngle, m_clockwise, DeferredChain);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntityCircle::clone() const
{
    KEntityHandle copy = makeEntity<KEntityCircle>(m_cx, m_cy, m_r, m_startAngle, m_clockwise);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityCircle::reversed() const
{
    // Flipping the flag is enough, because endAngle() then falls on the other side of the same
    // start.
    KEntityHandle copy = makeEntity<KEntityCircle>(m_cx, m_cy, m_r, m_startAngle, !m_clockwise);
    copyPropertiesTo(copy);
    copy->remapEdgeCraftReversed();
    return copy;
}

KEntityHandle KEntityCircle::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!usableFactors(sx, sy))
        return clone();
    const QTransform t = scaling(sx, sy);
    if (flattens(sx, sy))
        return mappedSpline(t, centre);
    const QPointF c = mapAbout(t, centre, QPointF(m_cx, m_cy));
    // Mirroring one axis reverses the direction, mirroring both is a half turn and keeps it:
    // factors (-1, 1) multiply to -1 and flip the flag, (-1, -1) multiply to 1 and do not.
    const bool clockwise = sx * sy < 0.0 ? !m_clockwise : m_clockwise;
    const double ratio = std::abs(sy / sx);
    KEntityHandle result;
    if (isEvenRatio(ratio)) {
        result = makeEntity<KEntityCircle>(c.x(), c.y(), std::abs(sx) * m_r,
                                           circularAngle(m_startAngle, sx, sy), clockwise);
    } else {
        const QPointF major = t.map(QPointF(m_cx + m_r, m_cy)) - t.map(QPointF(m_cx, m_cy));
        const double u = ellipseParameter(m_startAngle, sx, sy);
        // The ellipse takes no direction flag, so the direction goes into the sign of its one-turn
        // parameter range.
        result = makeEntity<KEntityEllipse>(c.x(), c.y(), major.x(), major.y(), ratio, u,
                                            clockwise ? u - kTwoPi : u + kTwoPi);
    }
    copyPropertiesTo(result);
    return result;
}

KEntityHandle KEntityCircle::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    const QPointF c = mapAbout(rotation(degrees), centre, QPointF(m_cx, m_cy));
    KEntityHandle copy = makeEntity<KEntityCircle>(c.x(), c.y(), m_r, m_startAngle + degrees * kRadiansPerDegree,
                                                   m_clockwise);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityCircle::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
    return mappedSpline(shearing(shx, shy), centre);
}

// The end point is set equal to the start before the mapping, so that both pass through the same
// map as identical coordinates. Rounding in the sine and cosine one turn apart could otherwise
// leave a small gap.
KEntityHandle KEntityCircle::mappedSpline(const QTransform &t, const QPointF &centre) const
{
    QPainterPath path;
    path.moveTo(m_cx + m_r * std::cos(m_startAngle), m_cy + m_r * std::sin(m_startAngle));
    appendArcCubics(path, QPointF(m_cx, m_cy), m_r, m_r, m_startAngle, endAngle());
    // The circle closes exactly where it starts (a circle the painter path
    // does not take, not finite, leaves the path empty).
    if (path.elementCount() > 1)
        path.setElementPositionAt(path.elementCount() - 1, path.elementAt(0).x, path.elementAt(0).y);
    KEntityHandle spline = makeEntity<KEntitySpline>(mapPathAbout(t, centre, path));
    copyPropertiesTo(spline);
    return spline;
}

// Running from the start angle to endAngle() makes the points follow the contour's direction.
QVector<QPointF> KEntityCircle::toPoints(double tolerance) const
{
    return arcToPolygon(m_cx, m_cy, m_r, m_startAngle, endAngle(), tolerance);
}

// There is no sweep to test against, so start angle and direction do not matter.
QPointF KEntityCircle::nearestPoint(const QPointF &point) const
{
    return projectPointOnCircle(m_cx, m_cy, m_r, point);
}

// The direction is not listed by itself but can be read from the last two numbers: an end below
// the start means clockwise. The layout matches the arc's, and chainNumbers writes the same five
// values.
QList<double> KEntityCircle::params() const
{
    return {m_cx, m_cy, m_r, m_startAngle, endAngle()};
}

int KEntityCircle::chainNumbers(double *out, int capacity) const
{
    return writeChainNumbers({m_cx, m_cy, m_r, m_startAngle, endAngle()}, out, capacity);
}
