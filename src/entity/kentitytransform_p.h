#ifndef KENTITYTRANSFORM_P_H
#define KENTITYTRANSFORM_P_H

// Transforms about a point, shared by the entity kinds: T is built about the
// origin as QTransform builds it, and a defining point q maps to
// T(q) + (c - T(c)).

#include <QPainterPath>
#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace KEntityTransform {

// A transform the entity kinds take: finite factors of at most 1e6 and
// shifts of at most 1e12 (a drawing is metres across, in mm). Others (NaN,
// infinite, or so large that squared lengths overflow) are refused: the
// kinds return an unchanged copy. Factors may be 0 or tiny: the entity then
// collapses to a finite degenerate one.
constexpr double kMaxTransformFactor = 1e6;
constexpr double kMaxTransformShift = 1e12;

inline bool usableFactors(double a, double b)
{
    return std::abs(a) <= kMaxTransformFactor && std::abs(b) <= kMaxTransformFactor;
}
inline bool usableShift(double dx, double dy)
{
    return std::abs(dx) <= kMaxTransformShift && std::abs(dy) <= kMaxTransformShift;
}
inline bool usableAngle(double degrees) { return std::isfinite(degrees); }
// The defining numbers a kind takes: finite and within 1e12 (far beyond any
// drawing; beyond it squared lengths overflow). A kind given others (a
// damaged file, a failed computation) refuses them at construction and is
// built empty: a point, line, arc, circle or ellipse of zero size at the
// origin, a polyline without vertices, a spline without elements.
constexpr double kMaxGeometryValue = 1e12;
inline bool usableGeometry(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!(std::abs(v) <= kMaxGeometryValue))
            return false;
    }
    return true;
}

// A parameter range of a circular or elliptic arc brought to at most one
// turn: a longer sweep runs over the same outline again, so it is cut to a
// whole turn in its direction, and a start beyond a turn is taken modulo one
// (the end moving with it). False when the range is not a pair of finite
// numbers within kMaxGeometryValue.
inline bool reduceToOneTurn(double &start, double &end)
{
    constexpr double turn = 6.283185307179586;
    if (!usableGeometry({start, end}))
        return false;
    const double sweep = end - start;
    if (std::abs(sweep) > turn)
        end = start + (sweep > 0.0 ? turn : -turn);
    if (std::abs(start) > turn) {
        const double reduced = std::fmod(start, turn);
        end = reduced + (end - start);
        start = reduced;
    }
    return true;
}

// A scale that flattens a curve to a segment or a point: a factor of 0 (or
// one so small against the other that their ratio is 0 or infinite). A
// circle, arc or ellipse then becomes the spline of its mapped outline.
inline bool flattens(double sx, double sy)
{
    const double ratio = std::abs(sy / sx);
    return !(ratio > 0.0) || !std::isfinite(ratio);
}

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

inline QTransform rotation(double degrees)
{
    QTransform t;
    t.rotate(degrees);
    return t;
}

inline QTransform scaling(double sx, double sy)
{
    QTransform t;
    t.scale(sx, sy);
    return t;
}

inline QTransform shearing(double shx, double shy)
{
    QTransform t;
    t.shear(shx, shy);
    return t;
}

inline QPointF mapAbout(const QTransform &t, const QPointF &centre, const QPointF &q)
{
    return t.map(q) + (centre - t.map(centre));
}

// Every element of the path mapped about the centre.
inline QPainterPath mapPathAbout(const QTransform &t, const QPointF &centre, const QPainterPath &path)
{
    const QPointF shift = centre - t.map(centre);
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = t.map(QPointF(e.x, e.y)) + shift;
        mapped.setElementPositionAt(i, p.x(), p.y());
    }
    return mapped;
}

// Appends the arc of the axis-aligned ellipse with centre c and radii rx, ry
// (a circle when they are equal) from parameter a0 to a1 as cubic pieces of
// at most a quarter turn each. The path's current point is taken as the start
// of the arc; the pieces end exactly at the arc's points, so consecutive
// pieces and whatever follows the arc join without gaps. (QPainterPath::arcTo
// places the ends of partial quadrants only to about 1e-4 of the radius, which
// leaves closed outlines open and adds short joining lines.)
inline void appendArcCubics(QPainterPath &path, const QPointF &c, double rx, double ry, double a0, double a1)
{
    const double sweep = a1 - a0;
    if (!(std::abs(sweep) > 0.0) || !std::isfinite(sweep))
        return;
    constexpr double quarterTurn = 1.5707963267948966;
    const double pieces = std::ceil(std::abs(sweep) / quarterTurn - 1e-9);
    const int n = int(std::clamp(pieces, 1.0, 1048576.0));
    const double step = sweep / n;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    double a = a0;
    for (int i = 0; i < n; ++i) {
        const double b = i + 1 == n ? a1 : a0 + step * (i + 1);
        const QPointF p0(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
        const QPointF p3(c.x() + rx * std::cos(b), c.y() + ry * std::sin(b));
        const QPointF c1 = p0 + k * QPointF(-rx * std::sin(a), ry * std::cos(a));
        const QPointF c2 = p3 - k * QPointF(-rx * std::sin(b), ry * std::cos(b));
        path.cubicTo(c1, c2, p3);
        a = b;
    }
}

} // namespace KEntityTransform

#endif // KENTITYTRANSFORM_P_H
