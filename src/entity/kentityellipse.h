#ifndef KENTITYELLIPSE_H
#define KENTITYELLIPSE_H

#include "kentity.h"

#include <QPainterPath>

// A full ellipse or an elliptic arc: centre C = (cx, cy), major-axis end M =
// (majorX, majorY) relative to the centre, ratio = minor / major radius, and
// the parameter range startParam..endParam (decreasing when endParam <
// startParam). The point of parameter t is C + R(phi) (a cos t, b sin t) with
// a = |M|, b = a ratio and phi the direction of M.
class KEntityEllipse : public KEntity
{
public:
    KEntityEllipse(double cx, double cy, double majorX, double majorY, double ratio, double startParam,
                   double endParam);
    KEntityEllipse(double cx, double cy, double majorX, double majorY, double ratio, double startParam,
                   double endParam, DeferredChainTag);
    ~KEntityEllipse() override;

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double majorX() const { return m_majorX; }
    double majorY() const { return m_majorY; }
    double ratio() const { return m_ratio; }
    double startParam() const { return m_startParam; }
    double endParam() const { return m_endParam; }

    KEntityType type() const override { return ELLIPSE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    // A circle or an arc when the scale makes the ellipse circular, else an ellipse.
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    // Always a spline.
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;

    // The arc as cubic pieces of at most a quarter turn, from its first point to its last.
    QPainterPath arcPath() const;

private:
    double m_cx;
    double m_cy;
    double m_majorX;
    double m_majorY;
    double m_ratio;
    double m_startParam;
    double m_endParam;
};

#endif // KENTITYELLIPSE_H
