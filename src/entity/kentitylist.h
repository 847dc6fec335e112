#ifndef KENTITYLIST_H
#define KENTITYLIST_H

// Copying and measuring lists of entities, and the sheet corner found from
// three measured edge points.

#include "kentity.h"

#include <QPointF>
#include <QRectF>

// KEntity::clone of each entity, in order (null handles are left out).
KEntityList cloneEntitys(const KEntityList &entities);

// The union (QRectF |=) of the extents rectangles; (0, 0, 400, 400) for an
// empty list. A rectangle of zero width and zero height takes no part. Every
// kind's extents have a size, a point's included (1e-5 on each side), so a
// point counts like any other entity: a selection box, a group and the view
// fit all enclose the points they hold. Null handles are left out.
QRectF entitysBoundingRect(const KEntityList &entities);

// The union of the edge boxes of the entity's cut path with all craft,
// computed afresh at the tolerance with Bezier pieces flattened; a null
// rectangle for an empty path or a null handle.
QRectF entityCutPathBoundingRect(KEntityHandle entity, double tolerance);

// The sheet corner and angle from two points measured along the X edge and
// one along the Y edge: the corner is the foot of the perpendicular from y on
// the line x1-x2; the angle (degrees, in (-360, 0]) is the negated direction
// of x1 seen from the corner. x1 equal to x2 (fuzzy) gives the corner (0, 0).
// Non-finite input gives the corner (0, 0) and the angle 0.
struct KSheetCorner
{
    QPointF corner;
    double angle = 0.0;
};
KSheetCorner sheetCornerAndAngle(const QPointF &x1, const QPointF &x2, const QPointF &y);

#endif // KENTITYLIST_H
