#ifndef KNESTNFP_H
#define KNESTNFP_H

// No-fit polygons by two engines.
//
// The exact engine (outerNfp, KNestOutline::innerNfp) takes Minkowski sums
// over an exact kernel. Outlines it cannot take (fewer than three distinct
// vertices, self-crossing rings, coordinates that are not finite) and any
// failure inside the kernel fall back to the sum of the convex hulls, with a
// log line; an outline without any area gives an empty entry.
//
// The sampling engine (deepNest...) takes Minkowski sums of contours sampled
// at 0.5 on 64-bit integer paths, as the genetic strategy uses it.

#include "knestoutline.h"

#include <QList>
#include <QPolygonF>

namespace KNest {

// ---- exact engine -----------------------------------------------------------------
// Positions of b's reference point at which b overlaps or touches a.
NfpEntry outerNfp(const KNestOutline& a, const KNestOutline& b);
KCutPath nfpFrameContour(const KCutPath& contour);
QList<KCutPath> innerNfpRegions(const KNestOutline& sheet, const KCutPath& part);
KNestOutline holeNfp(const KCutPath& reversedHole, const KCutPath& part);

// ---- sampling engine ----------------------------------------------------------------
// The shape block that the genetic strategy's part and sheet records begin with.
struct KNestShapeBlock
{
    KCutPath outline;
    QList<KCutPath> holes;
};

// Closed polygons (last point repeats the first); an empty outline: none found.
struct NfpPolygons
{
    QPolygonF outline;
    QList<QPolygonF> holes;
};

NfpPolygons nfpOuterLoop(const KNestShapeBlock& a, const KCutPath& b);
// First the loops outside the hole, then those inside it.
QPair<QList<QPolygonF>, QList<QPolygonF>> holeNfpLoops(const KCutPath& hole, const KCutPath& b);
NfpPolygons deepNestOuterNfp(const KNestShapeBlock& a, const KCutPath& b, bool withHoles);
QList<QPolygonF> deepNestInnerNfp(const KNestShapeBlock& sheet, const KNestShapeBlock& part);
KNestShapeBlock makeSheetFrame(const KCutPath& sheet);
QPointF interiorPointOfContour(const KCutPath& contour);

// Open entities chained end to end into polylines (closed ones pass first).
QList<KEntityHandle> joinEntitiesIntoPolylines(const QList<KEntityHandle>& entities, double tolerance);

} // namespace KNest

#endif // KNESTNFP_H
