#ifndef KNESTPOLYGONSET_H
#define KNESTPOLYGONSET_H

// 32-bit integer polygon sets (Boost.Polygon) of nest items, and the further
// Minkowski-sum helpers of the sampling engine.

#include "knestclipper.h"
#include "knestnfp.h"

#include <boost/polygon/polygon.hpp>

#include <QList>
#include <QPair>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <vector>

namespace KNest {

using PolygonSetPoint = boost::polygon::point_data<int>;
using PolygonSet = boost::polygon::polygon_set_data<int>;
// An outer polygon and its holes.
using PolygonWithHolesF = QPair<QPolygonF, QList<QPolygonF>>;

// x times the scale (negated when reflected), truncated toward zero. A point
// that is not finite or leaves the 32-bit range refuses the whole list: it
// comes back empty, with a log line.
std::vector<PolygonSetPoint> toPolygonSetPoints(const QVector<QPointF>& points, bool reflect, double scale);

// The item's outline sampled at 0.5 united into an empty set, then each of
// its holes (sampled the same way) subtracted.
PolygonSet itemPolygonSet(const KNestShapeBlock& item, bool reflect, double scale);

// The set's polygons with their holes, in the set's order, each point the
// integer over the scale plus the origin. No scale that is finite and above
// 0: no polygons.
QList<PolygonWithHolesF> polygonSetToPolygons(const PolygonSet& set, const QPointF& origin, double scale);

// The largest scale at which the Minkowski sum of items bounded by a and b
// stays clear of the 32-bit range (a tenth of it); 0 when the rectangles
// give no extent or are not finite.
double minkowskiIntegerScale(const QRectF& a, const QRectF& b);

// The loops of the sampled Minkowski sum of a and -b other than its outer
// boundary (the loop of largest positive area), as closed polygons. The sum
// sweeps a along the boundary of -b: its loops bound the positions of b's
// reference point in pockets of a that b fits, and those where b lies
// wholly within a.
QList<QPolygonF> nfpInnerLoops(const KEntityHandle& a, const KCutPath& b);

// The integer ring of a contour as the sampled sums take it: its arcs
// divided into chords within the tolerance. The chords of an arc lie on its
// inner side, so a contour with arcs is then grown by the tolerance when it
// bounds material (a part, an obstacle: the ring holds every point of it)
// and shrunk by it when it bounds free room (a hole, the sheet: the ring
// holds none beyond it); the ring keeps the contour's direction. A contour
// of lines is its vertices as they are.
Clip::Path64 sampledContourPath(const KCutPath& contour, bool reflect, double tolerance, bool material);

// The sampled Minkowski sum of a and -b on the integer grid, origin b's
// reference point at 0. Both bound material.
Clip::Paths64 sampledMinkowskiSum(const KCutPath& a, const KCutPath& b);

// Every loop of the sampled Minkowski sum of a and -b as a closed polyline,
// origin b's reference point. Both bound material.
QList<KEntityHandle> minkowskiSumPolylines(const KCutPath& a, const KCutPath& b);

} // namespace KNest

#endif // KNESTPOLYGONSET_H
