#ifndef KSAMESHAPE_H
#define KSAMESHAPE_H

// Same-shape test of the batch craft change (which edge of a moved and turned
// copy corresponds to the reference's first edge) and the straight line a
// lead-in would take at a point of an entity.

#include "kentity.h"

#include <QLineF>
#include <QPointF>

#include <vector>

// Empties the reference rectangle that isSameShape keeps between calls.
void clearSameShapeCache();

// The index of b's edge that corresponds to a's first edge, or -1 when b does
// not have a's shape (also for null handles and entities without edges). The
// first call after clearSameShapeCache() takes a's rectangle as the
// reference of every later call, and writes "empty" to the standard output.
int isSameShape(const KEntityHandle &a, const KEntityHandle &b);

// True when a sampled pair a[c], b[(k + c) mod n] differs in length (by 1e-5
// or more, or not a number) or in kind (arc or not): every c up to 15 edges,
// 0, 1, 3, 6, 10, ... from 16 to 63 edges, 0, 1, 2, 4, 8, ... from 64. A b
// shorter than a, or a k outside b, differs.
bool edgeListsDiffer(const std::vector<KEdge> &a, const std::vector<KEdge> &b, int k);

// The indices c that edgeListsDiffer compares for n edges.
std::vector<int> comparedEdgeIndices(int n);

// The line from the start of the entity's lead-in to p, or the line with all
// coordinates 0 when disabled, for a null or open entity, or without lead-in.
QLineF virtualLeadLine(const KEntityHandle &entity, const QPointF &p, const KCutPathPosition &position,
                       bool enabled);

namespace KSameShape {

// Arc points at the tolerance and line start points, lead edges skipped; the
// last edge's end point when it is not an arc.
std::vector<QPointF> sampleEdgePoints(const std::vector<KEdge> &edges, double tolerance);
// The convex hull as a closed ring.
std::vector<QPointF> convexHullPoints(const std::vector<QPointF> &points);
// The four corners of the minimum-area rectangle around a hull ring; none
// for fewer than two points.
std::vector<QPointF> minAreaRectangle(const std::vector<QPointF> &hull);

struct Turn
{
    double degrees = 0.0; // in [0, 360)
    QPointF centreR;
    QPointF centreS;
};
// The turn from rectangle r to rectangle s (four corners each).
Turn rectangleTurn(const std::vector<QPointF> &r, const std::vector<QPointF> &s);
// The edge nearest to s mapped from a's place into b's place, the next one
// when the point falls on the last 5 % of it; -1 without edges.
int matchStartEdge(const std::vector<KEdge> &edges, const QPointF &s, const QPointF &centreA,
                   const QPointF &centreB, double degrees);

} // namespace KSameShape

#endif // KSAMESHAPE_H
