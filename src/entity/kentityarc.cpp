/*
 * Implements a circular arc held as a centre, a radius and two angles, where the sign of end minus
 * start carries the direction. Both constructors meet in the deferred one, which checks the
 * numbers and derives state and extents; the other then builds the edge chain. Transforms leave
 * this arc unchanged: they make a new entity from mapped numbers and copy the properties onto it.
 * Arguments that fail their check give a plain clone.
 */
#include "kentityarc.h"

#include "kcircularscale_p.h"
#include "kentityellipse.h"
#include "kentityspline.h"
#include "kentitytransform_p.h"

#include "geometry/kcurvehelpers.h"

#include <QPainterPath>

#include <cmath>

using namespace KEntityTransform;
using namespace KCircularScale;

KEntityArc::KEntityArc(double cx, double cy, double r, double startAngle, double endAngle)
    : KEntityArc(cx, cy, r, startAngle, endAngle, DeferredChain)
{
    buildEdgeChain();
}

KEntityArc::KEntityArc(double cx, double cy, double r, double startAngle, double endAngle, DeferredChainTag)
    : m_cx(cx), m_cy(cy), m_r(r), m_startAngle(startAngle), m_endAngle(endAngle)
{
    // A sweep of more than one turn (a damaged file) is cut to one turn.
    if (!usableGeometry({cx, cy, r}) || !reduceToOneTurn(m_startAngle, m_endAngle)) {
        // All five members go to zero together, so the state and extents below are derived from
        // finite numbers even after a refusal.
        m_cx = m_cy = m_r = m_startAngle = m_endAngle = 0.0;
        refuseGeometry();
    }
    // The gap to a full turn is measured as a length along the arc: 0.0002 rad short of a turn
    // counts as closed at radius 1 (0.0002), but as open at radius 100 (0.02).
    setState(ClosedState, std::abs(std::abs(m_endAngle - m_startAngle) - kTwoPi) * m_r < 0.001);
    setState(ClockwiseState, m_startAngle > m_endAngle);
    setExtents(arcBoundingRect(m_cx, m_cy, m_r, m_startAngle, m_endAngle));
}

KEntityArc::~KEntityArc() = default;

// The sign follows the direction: a counter-clockwise half circle gives tan(pi / 4) = 1, a
// clockwise one -1.
double KEntityArc::bulge() const
{
    return std::tan((m_endAngle - m_startAngle) / 4.0);
}

KEntityHandle KEntityArc::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    // This constructor skips buildEdgeChain, and the property copy is handed the shift as well.
    KEntityHandle moved = makeEntity<KEntityArc>(m_cx + dx, m_cy + dy, m_r, m_startAngle, m_endAngle, DeferredChain);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntityArc::clone() const
{
    KEntityHandle copy = makeEntity<KEntityArc>(m_cx, m_cy, m_r, m_startAngle, m_endAngle);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityArc::reversed() const
{
    KEntityHandle copy = makeEntity<KEntityArc>(m_cx, m_cy, m_r, m_endAngle, m_startAngle);
    copyPropertiesTo(copy);
    // Works on the copy's own craft, so it has to follow copyPropertiesTo.
    copy->remapEdgeCraftReversed();
    return copy;
}

KEntityHandle KEntityArc::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!usableFactors(sx, sy))
        return clone();
    const QTransform t = scaling(sx, sy);
    // Tested before sy / sx is formed, because a factor near zero would make that ratio
    // meaningless.
    if (flattens(sx, sy))
        return mappedSpline(t, centre);
    const QPointF c = mapAbout(t, centre, QPointF(m_cx, m_cy));
    const double ratio = std::abs(sy / sx);
    KEntityHandle result;
    if (isEvenRatio(ratio)) {
        result = makeEntity<KEntityArc>(c.x(), c.y(), std::abs(sx) * m_r, circularAngle(m_startAngle, sx, sy),
                                        circularAngle(m_endAngle, sx, sy));
    } else {
        // Subtracting the mapped centre leaves just the mapped radius vector: radius 10 with sx =
        // 2 and sy = 1 gives (20, 0) and ratio 0.5.
        const QPointF major = t.map(QPointF(m_cx + m_r, m_cy)) - t.map(QPointF(m_cx, m_cy));
        result = makeEntity<KEntityEllipse>(c.x(), c.y(), major.x(), major.y(), ratio,
                                            ellipseParameter(m_startAngle, sx, sy),
                                            ellipseParameter(m_endAngle, sx, sy));
    }
    copyPropertiesTo(result);
    return result;
}

KEntityHandle KEntityArc::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    const QPointF c = mapAbout(rotation(degrees), centre, QPointF(m_cx, m_cy));
    const double turn = degrees * kRadiansPerDegree;
    // Adding the same turn to both angles keeps the sweep, and with it the direction.
    KEntityHandle copy = makeEntity<KEntityArc>(c.x(), c.y(), m_r, m_startAngle + turn, m_endAngle + turn);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityArc::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
    return mappedSpline(shearing(shx, shy), centre);
}

// An affine map of a cubic curve is the cubic of its mapped control points, so the arc is first
// written as cubics about its own centre and then mapped as a path.
KEntityHandle KEntityArc::mappedSpline(const QTransform &t, const QPointF &centre) const
{
    QPainterPath path;
    path.moveTo(m_cx + m_r * std::cos(m_startAngle), m_cy + m_r * std::sin(m_startAngle));
    appendArcCubics(path, QPointF(m_cx, m_cy), m_r, m_r, m_startAngle, m_endAngle);
    KEntityHandle spline = makeEntity<KEntitySpline>(mapPathAbout(t, centre, path));
    copyPropertiesTo(spline);
    return spline;
}

QVector<QPointF> KEntityArc::toPoints(double tolerance) const
{
    return arcToPolygon(m_cx, m_cy, m_r, m_startAngle, m_endAngle, tolerance);
}

QPointF KEntityArc::nearestPoint(const QPointF &point) const
{
    return projectPointOnArc(m_cx, m_cy, m_r, m_startAngle, m_endAngle, point);
}

QList<double> KEntityArc::params() const
{
    return {m_cx, m_cy, m_r, m_startAngle, m_endAngle};
}

int KEntityArc::chainNumbers(double *out, int capacity) const
{
    return writeChainNumbers({m_cx, m_cy, m_r, m_startAngle, m_endAngle}, out, capacity);
}
