/*
 * Copies and measures entity lists, skipping null handles, and finds a sheet's corner and angle by
 * dropping a perpendicular onto a measured edge.
 */
#include "kentitylist.h"

#include "geometry/klinehelpers.h"

#include <QLineF>

#include <cmath>

KEntityList cloneEntitys(const KEntityList &entities)
{
    KEntityList out;
    out.reserve(entities.size());
    for (const KEntityHandle &e : entities)
        if (e)
            out.append(e->clone());
    return out;
}

QRectF entitysBoundingRect(const KEntityList &entities)
{
    bool any = false;
    QRectF box;
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        // The flag, not the box, records that something was measured, so the 400 by 400 fallback
        // is used only when no handle was usable.
        if (!any) {
            box = e->extentsRect();
            any = true;
        } else {
            box |= e->extentsRect();
        }
    }
    return any ? box : QRectF(0, 0, 400, 400);
}

QRectF entityCutPathBoundingRect(KEntityHandle entity, double tolerance)
{
    QRectF box;
    if (!entity)
        return box;
    const KCutPath path = entity->computeCutPath(tolerance).flattenBezierEdges(tolerance);
    for (const KEdge &edge : path)
        box |= edge.isArc() ? edge.boundingRect() : lineBoundingRect(edge.x1(), edge.y1(), edge.x2(), edge.y2());
    return box;
}

static bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

KSheetCorner sheetCornerAndAngle(const QPointF &x1, const QPointF &x2, const QPointF &y)
{
    KSheetCorner result;
    if (!finitePoint(x1) || !finitePoint(x2) || !finitePoint(y))
        return result;
    if (x1 == x2) // fuzzy: no X edge
        return result;
    const QLineF edge(x1, x2);
    QLineF normal = edge.normalVector();
    // The perpendicular is moved to start at y. Both lines count as endless in the intersection,
    // so the foot may lie outside x1-x2.
    normal.translate(y - normal.p1());
    QPointF foot;
    if (normal.intersects(edge, &foot) == QLineF::NoIntersection)
        return result;
    result.corner = foot;
    const QLineF toX1(foot, x1);
    // A corner on X1 (fuzzy) has no direction.
    const double a = foot == x1 ? 0.0 : toX1.angle();
    // With x1 (0, 0), x2 (10, 0) and y (4, 5) the foot is (4, 0), x1 lies at 180 degrees and the
    // result is -180. The zero case avoids a negative zero.
    result.angle = a == 0.0 ? 0.0 : -a;
    return result;
}
