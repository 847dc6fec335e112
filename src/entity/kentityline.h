/*
 * Declares a segment entity whose coordinates are set at construction and can only be read
 * afterwards, so each transform returns a new handle instead of changing the object.
 */
#ifndef KENTITYLINE_H
#define KENTITYLINE_H

#include "kentity.h"

// One straight segment from (x1, y1) to (x2, y2). Always open, with the
// clockwise bit set; every transform of a line is a line.
class KEntityLine : public KEntity
{
public:
    KEntityLine(double x1, double y1, double x2, double y2);
    // Checks the coordinates and sets state and extents but builds no edge chain; the
    // four-argument constructor delegates here and adds it.
    KEntityLine(double x1, double y1, double x2, double y2, DeferredChainTag);
    ~KEntityLine() override;

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }

    KEntityType type() const override { return LINE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    int chainNumbers(double *out, int capacity) const override;

private:
    // Shared last step of scaled, rotated and sheared: maps both ends about centre and builds a
    // full line, so the mapped coordinates are checked again.
    KEntityHandle mappedCopy(const QTransform &t, const QPointF &centre) const;

    double m_x1;
    double m_y1;
    double m_x2;
    double m_y2;
};

#endif // KENTITYLINE_H
