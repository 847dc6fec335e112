#ifndef KENTITYPOLYLINE_H
#define KENTITYPOLYLINE_H

#include "kentity.h"

#include "geometry/offset/kbulgepolyline.h"

#include <QList>
#include <QVector>

// A run of vertices joined by straight segments or circular arcs. The bulge of
// vertex i shapes the segment from vertex i to vertex i + 1 (0 straight,
// otherwise an arc of sweep 4 atan(bulge), positive counter-clockwise); the
// last vertex's bulge is always 0. A closed polyline repeats its first vertex
// at the end (within 0.001); there is no implicit closing segment.
class KEntityPolyline : public KEntity
{
public:
    // The stored list is vertexList with its last bulge set to 0. With fewer
    // than two vertices nothing is derived: no closed or clockwise bit, zero
    // extents, no edges. A list with a vertex that is not finite (or beyond
    // 1e12) is refused: the polyline is empty; a bulge that is not finite (or
    // beyond 1e12) becomes 0.
    // The vertices are held in one block (a vertex list of an imported
    // spline runs to thousands); the list forms are copied into it.
    explicit KEntityPolyline(QVector<KBulgeVertex> vertexList);
    explicit KEntityPolyline(const QList<KBulgeVertex> &vertexList);
    KEntityPolyline(QVector<KBulgeVertex> vertexList, DeferredChainTag);
    // The copy of source moved by (dx, dy) (the deferred-chain form of
    // translated): the moved vertices are checked as above, the closed and
    // clockwise bits are the source's and the extents its moved extents, so
    // nothing of the outline is flattened again.
    KEntityPolyline(QVector<KBulgeVertex> movedVertices, const KEntityPolyline &source, double dx, double dy);
    ~KEntityPolyline() override;

    // A copy of the vertices as a list.
    QList<KBulgeVertex> vertices() const;
    // The stored vertices themselves (implicitly shared).
    const QVector<KBulgeVertex> &vertexVector() const { return vertexList; }
    int vertexCount() const { return vertexList.size(); }

    // One line or arc entity per segment, in segment order, each on this
    // polyline's layer; nothing else is copied.
    KEntityList explode() const;
    // For a closed polyline: the same contour starting and ending at the vertex
    // nearest to point, with this polyline's properties. An open one is cloned.
    KEntityHandle startPointCloseTo(const QPointF &point) const;

    KEntityType type() const override { return POLYLINE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    // Even scales and scales of straight polylines stay polylines (a mirror
    // negates every bulge); an uneven scale with arcs gives a spline.
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    // Always a spline, also for straight polylines.
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    const KBulgeVertex *chainVertices(int *count) const override;
    QList<QPointF> innerPoints() const override;

private:
    KEntityHandle withVertices(const QVector<KBulgeVertex> &list) const;
    // The polyline as a painter path, arcs as cubic pieces ending exactly on the vertices.
    QPainterPath toPainterPath() const;
    KEntityHandle mappedSpline(const QTransform &t, const QPointF &centre) const;

    QVector<KBulgeVertex> vertexList;
};

#endif // KENTITYPOLYLINE_H
