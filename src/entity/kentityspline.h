#ifndef KENTITYSPLINE_H
#define KENTITYSPLINE_H

#include "kentity.h"

#include <QPainterPath>

// A free-form outline: a painter path of move, line and cubic elements. Its
// contour is the run of straight edges through its sampled points (first
// subpath only).
class KEntitySpline : public KEntity
{
public:
    explicit KEntitySpline(const QPainterPath &path);
    KEntitySpline(const QPainterPath &path, DeferredChainTag);
    ~KEntitySpline() override;

    const QPainterPath &path() const { return m_path; }

    KEntityType type() const override { return SPLINE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    // Smallest flattening tolerance toPoints uses; a smaller one, zero, a
    // negative one or NaN is raised to it.
    static constexpr double MinimumTolerance = 1e-6;

    // The flattened first subpath; empty when the path has none.
    QVector<QPointF> toPoints(double tolerance) const override;
    // The far marker when the path has no line or curve element.
    QPointF nearestPoint(const QPointF &point) const override;
    // Element type, x, y of every element.
    QList<double> params() const override;

private:
    KEntityHandle mappedCopy(const QTransform &t, const QPointF &centre) const;

    QPainterPath m_path;
};

#endif // KENTITYSPLINE_H
