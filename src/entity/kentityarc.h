#ifndef KENTITYARC_H
#define KENTITYARC_H

#include "kentity.h"

#include <QTransform>

// A circular arc from startAngle to endAngle (radians, not normalised):
// counter-clockwise when endAngle > startAngle, clockwise otherwise. An uneven
// scale turns it into an ellipse, a shear into a spline.
class KEntityArc : public KEntity
{
public:
    KEntityArc(double cx, double cy, double r, double startAngle, double endAngle);
    KEntityArc(double cx, double cy, double r, double startAngle, double endAngle, DeferredChainTag);
    ~KEntityArc() override;

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double r() const { return m_r; }
    double startAngle() const { return m_startAngle; }
    double endAngle() const { return m_endAngle; }
    // tan(sweep / 4): the arc's bulge as a polyline segment from its start to its end.
    double bulge() const;

    KEntityType type() const override { return ARC; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    // The far marker when the direction of point from the centre is outside the sweep.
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
    double m_endAngle;
};

#endif // KENTITYARC_H
