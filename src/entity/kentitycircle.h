#ifndef KENTITYCIRCLE_H
#define KENTITYCIRCLE_H

#include "kentity.h"

#include <QTransform>

// A full circle whose contour starts at startAngle and runs clockwise when the
// clockwise member is set. Its end angle is startAngle - 2 pi when clockwise,
// startAngle + 2 pi otherwise. An uneven scale turns it into an ellipse, a
// shear into a spline.
class KEntityCircle : public KEntity
{
public:
    KEntityCircle(double cx, double cy, double r, double startAngle, bool clockwise);
    KEntityCircle(double cx, double cy, double r, double startAngle, bool clockwise, DeferredChainTag);
    ~KEntityCircle() override;

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double r() const { return m_r; }
    double startAngle() const { return m_startAngle; }
    double endAngle() const;
    bool clockwise() const { return m_clockwise; }

    KEntityType type() const override { return CIRCLE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    // The same start point, the other sense.
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    int chainNumbers(double *out, int capacity) const override;

private:
    // The spline of the outline mapped by t about centre (shears, and scales
    // that flatten the curve).
    KEntityHandle mappedSpline(const QTransform &t, const QPointF &centre) const;

    double m_cx;
    double m_cy;
    double m_r;
    double m_startAngle;
    bool m_clockwise;
};

#endif // KENTITYCIRCLE_H
