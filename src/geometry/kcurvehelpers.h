#ifndef KCURVEHELPERS_H
#define KCURVEHELPERS_H

// Plane geometry of the curved pieces that drawings and cut paths are made of:
// circular arcs, elliptic arcs, cubic Bezier segments and polyline bulges.
// Millimetres, radians, y-up plane; angles are never normalised on entry.

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QPainterPath;
class QTransform;
struct KBulgeVertex;

// The point a nearest-point query answers when no point of the curve lies in
// the direction asked for. Callers compare with DBL_MAX or treat it as far away.
QPointF farMarker();
bool isFarMarker(const QPointF& p);

// Upper bound of the segment count of an arc or ellipse polygon. A drawing
// with absurd sweeps, sizes or tolerances is sampled at this count rather
// than allowed to allocate without bound (an ellipse kilometres across still
// keeps 0.05 within it; each segment of an outline costs some 100 bytes).
constexpr double kMaxCurveSegments = 1.0e5;

// Circular arc given by a bulge segment: centre, radius, start and end angle.
// a1 - a0 carries the sign of the bulge and is below a full turn in size.
struct KBulgeArc
{
    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
    double a0 = 0.0;
    double a1 = 0.0;
};

// Cubic Bezier segment: start, two handles, end.
struct KCubicBezier
{
    QPointF p0, p1, p2, p3;
};

QPointF cubicBezierPoint(const KCubicBezier& bezier, double t);
QPointF projectPointOnBezier(const KCubicBezier& bezier, const QPointF& p);
QPolygonF bezierToPolygon(const QPointF points[4], double tolerance);

QRectF arcBoundingRect(double cx, double cy, double r, double a0, double a1);
QPointF projectPointOnArc(double cx, double cy, double r, double a0, double a1, const QPointF& p);
QPointF projectPointOnCircle(double cx, double cy, double r, const QPointF& p);
QPolygonF arcToPolygon(double cx, double cy, double r, double a0, double a1, double tolerance);

QPointF projectPointOnEllipse(double cx, double cy, double mx, double my, double k,
                              double t0, double t1, const QPointF& p);
QPolygonF ellipseToPolygon(double cx, double cy, double mx, double my, double k,
                           double t0, double t1, double tolerance);

KBulgeArc bulgeToArc(double x1, double y1, double x2, double y2, double bulge);

// A bulge polyline carried through an affine map (a tilted plane seen from
// above, an uneven scale, a shear): straight segments stay straight, each arc
// becomes the elliptic arc it maps to, as cubic pieces of at most 1/64 turn of
// the arc (within 2e-11 of its radius of the exact curve), every vertex
// exactly on its image. Empty for fewer than two vertices or a vertex that is
// not finite; a bulge below 1e-9 or above 1e12 in size, or one that is not
// finite, is a straight segment.
QPainterPath mappedBulgePath(const QList<KBulgeVertex>& vertices, const QTransform& map);

#endif // KCURVEHELPERS_H
