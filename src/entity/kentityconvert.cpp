#include "kentityconvert.h"

#include "kentityarc.h"
#include "kentityline.h"
#include "kentitypoint.h"
#include "kentitypolyline.h"

#include <QtMath>

#include <cmath>

KEntityHandle edgeToEntity(const KEdge &edge)
{
    if (edge.isArc())
        return makeEntity<KEntityArc>(edge.centre().x(), edge.centre().y(), edge.radius(), edge.startAngle(),
                                      edge.startAngle() + edge.sweep());
    return makeEntity<KEntityLine>(edge.x1(), edge.y1(), edge.x2(), edge.y2());
}

KEntityHandle cutPathToFlatEntity(const KCutPath &path)
{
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
            const double a = e.startAngle() + half;
            vertices.append(KBulgeVertex(p.x(), p.y(), b));
            vertices.append(KBulgeVertex(e.centre().x() + e.radius() * std::cos(a),
                                         e.centre().y() + e.radius() * std::sin(a), b));
            continue;
        }
        vertices.append(KBulgeVertex(p.x(), p.y(), e.isArc() ? std::tan(e.sweep() / 4.0) : 0.0));
    }
    if (!path.isEmpty()) {
        const QPointF end = path.last().endPoint();
        vertices.append(KBulgeVertex(end.x(), end.y(), 0.0));
    }
    return makeEntity<KEntityPolyline>(vertices);
}
