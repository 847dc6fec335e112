#ifndef KENTITYTRANSFORM_P_H
#define KENTITYTRANSFORM_P_H

// Transforms about a point, shared by the entity kinds: T is built about the
// origin as QTransform builds it, and a defining point q maps to
// T(q) + (c - T(c)).

#include <QPainterPath>
#include <QPointF>
#include <QTransform>

namespace KEntityTransform {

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

} // namespace KEntityTransform

#endif // KENTITYTRANSFORM_P_H
