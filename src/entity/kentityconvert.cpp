/*
 * Builds new entities from edges, cut paths and point lists, and turns a cut path into the outer
 * ring of a polygon. The path converters share one scheme, mirrored when a path is run backward: a
 * line edge gives only its start point, and the end of the last edge is added after the loop.
 * Without that last step the final point would be lost. toPolylineEntity keeps arcs as bulges,
 * while the flat variants replace them by chords with bulge 0.
 */
#include "kentityconvert.h"

#include "kentityarc.h"
#include "kentitycomposite.h"
#include "kentityline.h"
#include "kentitypoint.h"
#include "kentitypolyline.h"

#include <QtMath>

#include <cmath>

KEntityHandle edgeToEntity(const KEdge &edge)
{
    // The signed sweep is added without reducing the sum to one turn, so a negative sweep gives an
    // end angle below the start angle.
    if (edge.isArc())
        return makeEntity<KEntityArc>(edge.centre().x(), edge.centre().y(), edge.radius(), edge.startAngle(),
                                      edge.startAngle() + edge.sweep());
    return makeEntity<KEntityLine>(edge.x1(), edge.y1(), edge.x2(), edge.y2());
}

KEntityHandle cutPathToFlatEntity(const KCutPath &path)
{
    // The comparison with zero is exact and looks at a lone edge only; a very short edge still
    // becomes a polyline.
    if (path.size() == 1 && path.first().length() == 0.0) {
        const QPointF p = path.first().startPoint();
        return makeEntity<KEntityPoint>(p.x(), p.y());
    }
    const KCutPath flat = path.discretized(0.0005);
    QList<KBulgeVertex> vertices;
    vertices.reserve(flat.size() + 1);
    for (const KEdge &e : flat) {
        const QPointF p = e.startPoint();
        vertices.append(KBulgeVertex(p.x(), p.y(), 0.0));
    }
    if (!flat.isEmpty()) {
        const QPointF end = flat.last().endPoint();
        vertices.append(KBulgeVertex(end.x(), end.y(), 0.0));
    }
    return makeEntity<KEntityPolyline>(vertices);
}

KEntityHandle toPolylineEntity(const KCutPath &path)
{
    QList<KBulgeVertex> vertices;
    vertices.reserve(path.size() + 1);
    for (const KEdge &e : path) {
        const QPointF p = e.startPoint();
        if (e.isArc() && std::abs(e.sweep()) > M_PI) {
            // A bulge holds at most half a turn well and none for a full
            // circle (tan of a quarter turn): two halves of the same circle,
            // each with |bulge| <= 1.
            const double half = e.sweep() / 2.0;
            const double b = std::tan(half / 4.0);
            // The half sweep is signed, so the middle vertex lies on the arc in either direction.
            // For 270 degrees from angle 0 it sits at 135 degrees, and both halves get the bulge
            // tan(33.75 degrees), about 0.668.
            const double a = e.startAngle() + half;
            vertices.append(KBulgeVertex(p.x(), p.y(), b));
            vertices.append(KBulgeVertex(e.centre().x() + e.radius() * std::cos(a),
                                         e.centre().y() + e.radius() * std::sin(a), b));
            continue;
        }
        vertices.append(KBulgeVertex(p.x(), p.y(), e.isArc() ? std::tan(e.sweep() / 4.0) : 0.0));
    }
    // No edge leaves the last vertex, hence its bulge of 0.
    if (!path.isEmpty()) {
        const QPointF end = path.last().endPoint();
        vertices.append(KBulgeVertex(end.x(), end.y(), 0.0));
    }
    return makeEntity<KEntityPolyline>(vertices);
}

QRectF entitysCraftBoundingRect(const KEntityList &entities)
{
    QRectF rect;
    for (const KEntityHandle &e : entities) {
        for (const KEntityHandle &basic : flattenEntity(e, false, false)) {
            // united ignores a null rectangle, so the empty start value does not pull the origin
            // into the result.
            if (basic)
                rect = rect.united(basic->boundingRect());
        }
    }
    return rect;
}

KEntityHandle polylineFromPoints(const QVector<QPointF> &points)
{
    return orientedPolylineFromPoints(points, true);
}

KEntityHandle orientedPolylineFromPoints(const QVector<QPointF> &points, bool forward)
{
    QList<KBulgeVertex> vertices;
    vertices.reserve(points.size());
    for (int i = 0; i < points.size(); ++i) {
        const QPointF &p = forward ? points.at(i) : points.at(points.size() - 1 - i);
        vertices.append(KBulgeVertex(p.x(), p.y(), 0.0));
    }
    return makeEntity<KEntityPolyline>(vertices);
}

KEntityHandle flatPolylineFromCutPath(const KCutPath &path, double tolerance)
{
    QList<KBulgeVertex> vertices;
    for (const KEdge &e : path) {
        if (e.isArc()) {
            // A temporary arc entity does the sampling; the number of points per arc is not known
            // beforehand, so nothing is reserved.
            for (const QPointF &p : edgeToEntity(e)->toPoints(tolerance))
                vertices.append(KBulgeVertex(p.x(), p.y(), 0.0));
        } else {
            const QPointF p = e.startPoint();
            vertices.append(KBulgeVertex(p.x(), p.y(), 0.0));
        }
    }
    if (!path.isEmpty()) {
        const QPointF end = path.last().endPoint();
        vertices.append(KBulgeVertex(end.x(), end.y(), 0.0));
    }
    return makeEntity<KEntityPolyline>(vertices);
}

KGeoPolygon cutPathToPoints(const KCutPath &path, double tolerance, bool forward)
{
    Q_UNUSED(tolerance)
    KGeoPolygon polygon;
    if (path.isEmpty())
        return polygon;
    const KCutPath pieces = path.discretized(0.05);
    auto &ring = polygon.outer();
    ring.reserve(size_t(pieces.size()) + 1);
    if (forward) {
        for (const KEdge &e : pieces)
            ring.push_back(KGeoPoint(e.startPoint().x(), e.startPoint().y()));
        if (!pieces.isEmpty())
            ring.push_back(KGeoPoint(pieces.last().endPoint().x(), pieces.last().endPoint().y()));
    } else {
        // Backward, each piece gives its end point and the first piece's start closes the list:
        // pieces A-B and B-C give A, B, C forward and C, B, A here.
        for (auto it = pieces.edges().rbegin(); it != pieces.edges().rend(); ++it)
            ring.push_back(KGeoPoint(it->endPoint().x(), it->endPoint().y()));
        if (!pieces.isEmpty())
            ring.push_back(KGeoPoint(pieces.first().startPoint().x(), pieces.first().startPoint().y()));
    }
    return polygon;
}
