#ifndef NESTTESTHELPERS_H
#define NESTTESTHELPERS_H

// Shapes and independent overlap checks (Boost.Geometry) for the nesting tests.

#include "nest/knestoutline.h"

#include <QPointF>
#include <QPolygonF>
#include <QVector>

#include <random>

namespace NestTest {

// A closed polyline entity through the points (first point repeated).
KEntityHandle closedPolyline(const QVector<QPointF>& points);
// A contour of line edges through the points, closed.
KCutPath contour(const QVector<QPointF>& points);
KCutPath rect(double x, double y, double w, double h);
// Outline of the points (outer) with optional holes, oriented.
KNestOutline outline(const QVector<QPointF>& outer, const QList<QVector<QPointF>>& holes = {});

// Random shapes around the origin, first vertex at index 0.
QVector<QPointF> convexShape(std::mt19937& rng, int n, double radius);
QVector<QPointF> starShape(std::mt19937& rng, int n, double radius);
// A letter-like outline (an "E" or "L" as text rendering gives them).
QVector<QPointF> letterShape(int which, double size);

// Exact areas (CGAL booleans on exact numbers) of regions given as an outer
// ring with holes. Floating-point booleans are not enough here: for parts
// that only touch, as parts placed on an NFP boundary do, Boost.Geometry's
// intersection can return a whole polygon as the common part.
struct Region
{
    QPolygonF outer;
    QList<QPolygonF> holes;
};
Region regionOf(const KNestOutline& o, const QPointF& t = QPointF());
double exactOverlapArea(const Region& a, const Region& b);
// Area of b outside a.
double exactAreaOutside(const Region& a, const Region& b);

// Area of overlap of two outlines, the second moved by t.
double overlapArea(const KNestOutline& a, const KNestOutline& b, const QPointF& t);
// Area of b (moved by t) outside the region of a (outer minus holes).
double areaOutside(const KNestOutline& a, const KNestOutline& b, const QPointF& t);
// Distance from p to the nearest edge of any of the polygons.
double boundaryDistance(const QList<QPolygonF>& polygons, const QPointF& p);
// Inside an entry: inside its polygon and no ring for an NFP; for a free
// region (empty polygon) by the even-odd rule over the rings.
bool insideEntry(const KNest::NfpEntry& e, const QPointF& p);

} // namespace NestTest

#endif // NESTTESTHELPERS_H
