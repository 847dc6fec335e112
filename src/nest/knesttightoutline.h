#ifndef KNESTTIGHTOUTLINE_H
#define KNESTTIGHTOUTLINE_H

// The tight simplified outline of a contour with many edges: a contour of few
// vertices that keeps the whole input on its correct side (around an outer
// contour, inside a hole) and hugs it; and the outlines of the genetic
// strategy's parts built on it.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSet>

namespace KNest {

// First the new outline, then the further pieces of its offset.
QList<KCutPath> tightOutline(const KCutPath& contour, bool hole, double stepFactor);
// A start point of one of the contour's edges near ref: among those closer
// than the radius (nearest first) the first whose edge index the anchor set
// holds, else the nearest of them; without any, the nearest start point.
QPointF pickNearContourPoint(const QPointF& ref, const KCutPath& contour, double radius, const QSet<int>& anchors);

// The outline parameters of the genetic strategy that its outlines read.
struct DeepNestOutlineParams
{
    double spacing = 0.0;
    double simplifyFactor = 1.0;
    bool useHull = false;
};

QList<KCutPath> deepNestTightOutline(const KCutPath& contour, bool inward, const DeepNestOutlineParams& params);
bool makeNestPartPolygons(KEntityHandle partEntity, QList<KEntityHandle> innerEntities, KCutPath& outline,
                          QList<KCutPath>& holes, const DeepNestOutlineParams& params, bool growOutline);

int firstVertexWithin(const KCutPath& contour, const QPointF& point, double radius);
int firstPolygonPointWithin(const QPolygonF& polygon, const QPointF& point, double radius);
bool polygonCoversPoints(const QPolygonF& polygon, const QPolygonF& points, double radius, bool inward);
QPolygonF contourPointList(const KCutPath& contour, double step);

} // namespace KNest

#endif // KNESTTIGHTOUTLINE_H
