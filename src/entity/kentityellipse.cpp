/*
 * Builds an ellipse or elliptic arc from a centre, a major-axis vector, a ratio and a parameter
 * range, and makes its transformed copies. The constructor checks the geometry, then derives the
 * closed and clockwise states and the extents, which rest on arcPath. Transforms leave the entity
 * as it is and return a new one with the properties copied over; unusable input gives a plain
 * clone. Scaling may change the type to circle, arc or spline, and shearing gives a spline through
 * arcPath.
 */
#include "kentityellipse.h"

#include "kcircularscale_p.h"
#include "kentityarc.h"
#include "kentitycircle.h"
#include "kentityspline.h"
#include "kentitytransform_p.h"

#include "geometry/kcurvehelpers.h"

#include <cmath>

using namespace KEntityTransform;
using namespace KCircularScale;

// Delegates first, so the edge chain is built from checked members with the states and extents
// already set.
KEntityEllipse::KEntityEllipse(double cx, double cy, double majorX, double majorY, double ratio,
                               double startParam, double endParam)
    : KEntityEllipse(cx, cy, majorX, majorY, ratio, startParam, endParam, DeferredChain)
{
    buildEdgeChain();
}

KEntityEllipse::KEntityEllipse(double cx, double cy, double majorX, double majorY, double ratio,
                               double startParam, double endParam, DeferredChainTag)
    : m_cx(cx), m_cy(cy), m_majorX(majorX), m_majorY(majorY), m_ratio(ratio), m_startParam(startParam),
      m_endParam(endParam)
{
    // A range of more than one turn (a damaged file) is cut to one turn.
    if (!usableGeometry({cx, cy, majorX, majorY, ratio}) || !reduceToOneTurn(m_startParam, m_endParam)) {
        // Refused geometry is zeroed as a whole, so the lines below work on finite numbers and
        // find an open, counter-clockwise range of length zero.
        m_cx = m_cy = m_majorX = m_majorY = m_ratio = m_startParam = m_endParam = 0.0;
        refuseGeometry();
    }
    // Must follow reduceToOneTurn, which may have changed the range. A range from 0 to -2 pi is
    // both closed and clockwise, since only its size counts for closing.
    setState(ClosedState, std::abs(std::abs(m_endParam - m_startParam) - kTwoPi) < 1e-6);
    setState(ClockwiseState, m_endParam < m_startParam);
    setExtents(arcPath().boundingRect());
}

KEntityEllipse::~KEntityEllipse() = default;

QPainterPath KEntityEllipse::arcPath() const
{
    const double a = std::hypot(m_majorX, m_majorY);
    const double b = a * m_ratio;
    QPainterPath path;
    // The arc is laid out with its major axis along x and turned about the centre at the end, so
    // the cubics need no tilt. Moving the last element onto the first removes the rounding gap of
    // a full turn.
    path.moveTo(m_cx + a * std::cos(m_startParam), m_cy + b * std::sin(m_startParam));
    appendArcCubics(path, QPointF(m_cx, m_cy), a, b, m_startParam, m_endParam);
    // A path of non-finite points has no elements to close.
    if (isClosed() && path.elementCount() > 0)
        path.setElementPositionAt(path.elementCount() - 1, path.elementAt(0).x, path.elementAt(0).y);
    QTransform turn;
    turn.rotateRadians(std::atan2(m_majorY, m_majorX));
    return mapPathAbout(turn, QPointF(m_cx, m_cy), path);
}

KEntityHandle KEntityEllipse::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    // The copy is made without building a chain, before copyPropertiesTranslated is given the
    // shift.
    KEntityHandle moved = makeEntity<KEntityEllipse>(m_cx + dx, m_cy + dy, m_majorX, m_majorY, m_ratio,
                                                     m_startParam, m_endParam, DeferredChain);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntityEllipse::clone() const
{
    KEntityHandle copy =
        makeEntity<KEntityEllipse>(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityEllipse::reversed() const
{
    // Swapping the two parameters keeps the curve and turns its direction; the constructor then
    // works out the clockwise state anew. The edge craft is remapped last because it has to be on
    // the copy first.
    KEntityHandle copy =
        makeEntity<KEntityEllipse>(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_endParam, m_startParam);
    copyPropertiesTo(copy);
    copy->remapEdgeCraftReversed();
    return copy;
}

KEntityHandle KEntityEllipse::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    const QTransform t = rotation(degrees);
    const QPointF c(m_cx, m_cy);
    const QPointF newCentre = mapAbout(t, centre, c);
    // Subtracting the mapped centre leaves only the turned vector. Ratio and parameters are
    // measured from the major axis, so they stay the same.
    const QPointF major = t.map(c + QPointF(m_majorX, m_majorY)) - t.map(c);
    KEntityHandle copy = makeEntity<KEntityEllipse>(newCentre.x(), newCentre.y(), major.x(), major.y(), m_ratio,
                                                    m_startParam, m_endParam);
    copyPropertiesTo(copy);
    return copy;
}

namespace {

// The image of an ellipse under a linear map A, written again as an ellipse:
// A R(phi) diag(a, b) = R(beta) diag(s1, s2) R(gamma) (closed-form 2x2 singular
// value decomposition), so the point of parameter t lands at parameter
// t + gamma, or at -(t + gamma) when the map mirrors (s2 < 0).
struct KEllipseImage
{
    double majorX = 0.0;
    double majorY = 0.0;
    double ratio = 0.0;
    double gamma = 0.0;
    bool mirrored = false;
    bool valid = false;

    double parameter(double t) const { return mirrored ? -(t + gamma) : t + gamma; }
};

// Splits the matrix into two parts with gains q and r; their sum and difference are the two half
// axes. For diag(1, 3), q is 2 and r is 1, so the major axis is (0, 3), the ratio 1/3 and gamma
// -pi/2: the point of parameter pi/2 lands at parameter 0.
KEllipseImage ellipseImage(double a00, double a01, double a10, double a11)
{
    const double e = (a00 + a11) / 2.0;
    const double f = (a00 - a11) / 2.0;
    const double g = (a10 + a01) / 2.0;
    const double h = (a10 - a01) / 2.0;
    const double q = std::hypot(e, h);
    const double r = std::hypot(f, g);
    const double s1 = q + r;
    const double s2 = q - r;
    KEllipseImage image;
    // Stops a zero or NaN matrix before the division by s1; the caller sees valid still false.
    if (!(s1 > 0.0) || !std::isfinite(s1))
        return image;
    const double angle1 = std::atan2(g, f);
    const double angle2 = std::atan2(h, e);
    const double beta = (angle2 + angle1) / 2.0;
    image.gamma = (angle2 - angle1) / 2.0;
    image.majorX = s1 * std::cos(beta);
    image.majorY = s1 * std::sin(beta);
    image.ratio = std::abs(s2) / s1;
    image.mirrored = s2 < 0.0;
    image.valid = true;
    return image;
}

} // namespace

KEntityHandle KEntityEllipse::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!usableFactors(sx, sy))
        return clone();
    const QTransform t = scaling(sx, sy);
    // Cases that leave no proper ellipse are handled as a mapped path, before the ratio below is
    // divided by sx.
    if (flattens(sx, sy) || !std::isfinite(m_ratio) || !(m_ratio > 0.0)) {
        KEntityHandle spline = makeEntity<KEntitySpline>(mapPathAbout(t, centre, arcPath()));
        copyPropertiesTo(spline);
        return spline;
    }
    const QPointF c(m_cx, m_cy);
    const QPointF newCentre = mapAbout(t, centre, c);
    const double a = std::hypot(m_majorX, m_majorY);

    // The linear part of the scaled ellipse, A = S R(phi) diag(a, b).
    const double a00 = sx * m_majorX;
    // The columns of A are the scaled major half axis and the minor one, which is the major turned
    // a quarter and multiplied by the ratio.
    const double a01 = -sx * m_majorY * m_ratio;
    const double a10 = sy * m_majorY;
    const double a11 = sy * m_majorX * m_ratio;

    // With the major axis along x, or an even scale, the mapped major vector
    // stays an axis of the image and the ratio scales by |sy / sx|. A tilted
    // ellipse under an uneven scale has new axes: they are taken from A.
    const bool axesFollow = m_majorY == 0.0 || std::abs(sx) == std::abs(sy);
    const KEllipseImage image = axesFollow ? KEllipseImage() : ellipseImage(a00, a01, a10, a11);
    const bool general = !axesFollow && image.valid;
    // A major axis of (10, 0) with ratio 0.5, scaled by 1 and 2, gives ratio 1 and so a circle of
    // radius 10.
    const double ratio = general ? image.ratio : std::abs(sy * m_ratio / sx);

    KEntityHandle result;
    if (isEvenRatio(ratio)) {
        double u;
        double v;
        double r;
        if (m_majorY == 0.0 && m_majorX > 0.0) {
            u = circularAngle(m_startParam, sx, sy);
            v = circularAngle(m_endParam, sx, sy);
            r = std::abs(sx) * a;
        } else {
            // The image is a circle: A is a rotation (or mirror) times r.
            u = std::atan2(a10 * std::cos(m_startParam) + a11 * std::sin(m_startParam),
                           a00 * std::cos(m_startParam) + a01 * std::sin(m_startParam));
            const double det = a00 * a11 - a01 * a10;
            v = u + (det < 0.0 ? -1.0 : 1.0) * (m_endParam - m_startParam);
            r = general ? std::hypot(image.majorX, image.majorY) : std::abs(sx) * a;
        }
        if (std::abs(std::abs(u - v) - kTwoPi) < 1e-6)
            result = makeEntity<KEntityCircle>(newCentre.x(), newCentre.y(), r, u, v < u);
        else
            result = makeEntity<KEntityArc>(newCentre.x(), newCentre.y(), r, u, v);
    } else if (general) {
        // A mirroring map negates both parameters, so the new range runs the other way round
        // without further handling.
        result = makeEntity<KEntityEllipse>(newCentre.x(), newCentre.y(), image.majorX, image.majorY, image.ratio,
                                            image.parameter(m_startParam), image.parameter(m_endParam));
    } else {
        const QPointF major = t.map(c + QPointF(m_majorX, m_majorY)) - t.map(c);
        result = makeEntity<KEntityEllipse>(newCentre.x(), newCentre.y(), major.x(), major.y(), ratio,
                                            ellipseParameter(m_startParam, sx, sy),
                                            ellipseParameter(m_endParam, sx, sy));
    }
    copyPropertiesTo(result);
    return result;
}

KEntityHandle KEntityEllipse::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
    // An affine map of a cubic is the cubic of its mapped control points, so shearing the path
    // adds no error to arcPath's own.
    KEntityHandle spline = makeEntity<KEntitySpline>(mapPathAbout(shearing(shx, shy), centre, arcPath()));
    copyPropertiesTo(spline);
    return spline;
}

QVector<QPointF> KEntityEllipse::toPoints(double tolerance) const
{
    return ellipseToPolygon(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam, tolerance);
}

QPointF KEntityEllipse::nearestPoint(const QPointF &point) const
{
    return projectPointOnEllipse(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam, point);
}

QList<double> KEntityEllipse::params() const
{
    // Same order as the constructor's arguments.
    return {m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam};
}
