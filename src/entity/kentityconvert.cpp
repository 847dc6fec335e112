#include "kentityconvert.h"

#include "kentityarc.h"
#include "kentityline.h"
#include "kentitypoint.h"
#include "kentitypolyline.h"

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
        vertices.append(KBulgeVertex(p.x(), p.y(), e.isArc() ? std::tan(e.sweep() / 4.0) : 0.0));
    }
    if (!path.isEmpty()) {
        const QPointF end = path.last().endPoint();
        vertices.append(KBulgeVertex(end.x(), end.y(), 0.0));
    }
    return makeEntity<KEntityPolyline>(vertices);
}
