#ifndef KENTITYPOINT_H
#define KENTITYPOINT_H

#include "kentity.h"

// A single location. Drawn as a disc of three screen pixels of the main view.
class KEntityPoint : public KEntity
{
public:
    KEntityPoint(double x, double y);
    KEntityPoint(double x, double y, DeferredChainTag);
    ~KEntityPoint() override;

    double x() const { return m_x; }
    double y() const { return m_y; }

    KEntityType type() const override { return POINT; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    // A point has no direction: its reversal is its clone.
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    int chainNumbers(double *out, int capacity) const override;
    void draw(QPainter *painter, KDrawingView *view) override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;

private:
    KEntityHandle mappedCopy(const QTransform &t, const QPointF &centre) const;

    double m_x;
    double m_y;
};

#endif // KENTITYPOINT_H
