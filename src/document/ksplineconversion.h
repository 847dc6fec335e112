#pragma once

// Drawing entities from the B-splines of imported DXF drawings, shared by both
// DXF import paths. A spline with knots becomes Bezier pieces (degree 1 to 3,
// a KEntitySpline) or a sampled polyline (degree 4 and above); a spline given
// only by fit points becomes the natural cubic spline through them.

#include "entity/kentity.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// What the converters read of a DXF spline record (flags and tangents are
// not used). weights, when given, holds one weight per control point: a
// rational spline (weights not all equal) is drawn as the rational curve
// they describe, sampled like a spline of high degree.
struct KSplineRecord
{
    int degree = 0;
    QVector<double> knots;
    QVector<QPointF> controlPoints;
    QVector<QPointF> fitPoints;
    QVector<double> weights;
};

// Bounds of one conversion: a degree above maxSplineDegree (what CAD
// programs give is far below) or an outline that would cost more than
// maxSplineWork steps is refused with a reason.
constexpr int maxSplineDegree = 25;
constexpr qint64 maxSplineWork = 20000000;
// What the splines of one drawing may cost together; later ones are refused.
constexpr qint64 maxImportSplineWork = 100000000;
// What converting the record costs, in the steps maxSplineWork counts.
qint64 splineWork(const KSplineRecord &record);
// What an entity costs to hold and to copy: the edges of its outline (at
// least one), a group's the sum of its members'. The imports bound the edges
// a drawing may bring by maxImportEdges.
qint64 outlineCost(const KEntityHandle &entity);
constexpr qint64 maxImportEdges = 3000000;

// True when the weights make the spline rational.
bool isRational(const KSplineRecord &record);

// Result of one conversion. entity is null when nothing was built; error then
// tells why when the record is broken (degree not below the control-point
// count, a knot count other than control points + degree + 1, a sampling or
// interpolation failure). A null entity with an empty error is a spline that
// has no outline by definition (degree 0, too few points).
struct KSplineResult
{
    KEntityHandle entity;
    QString error;
};

// The outline of a spline with knots: a path of Bezier segments for degree 1
// to 3, the sampled points for degree 4 and above (points set, path empty).
struct KSplineOutline
{
    QPainterPath path;
    QVector<QPointF> points;
    QString error;
    bool isEmpty() const { return path.elementCount() < 2 && points.size() < 2; }
};

KSplineOutline controlSplineOutline(const KSplineRecord &record);
KSplineOutline fitSplineOutline(const KSplineRecord &record);

KSplineResult splineFromControlPoints(const KSplineRecord &record);
// A failed interpolation also writes three debug lines ("error:", "status
// error:", "status info:").
KSplineResult splineFromFitPoints(const KSplineRecord &record);

// Bounding boxes of the same outlines; an empty QRectF when nothing is built.
QRectF controlSplineBounds(const KSplineRecord &record, QString *error = nullptr);
QRectF fitSplineBounds(const KSplineRecord &record, QString *error = nullptr);
