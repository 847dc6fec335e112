#ifndef KDIAGNOSTICS_H
#define KDIAGNOSTICS_H

// Geometry helpers of the diagnostic test commands: the simplification of a
// discretised path that keeps its long edges, the point in the middle of a
// path's longest stretch, and the merging of runs of short edges.

#include "geometry/kcutpath.h"

#include <QPointF>
#include <QSet>
#include <QVector>

// The Ramer-Douglas-Peucker choice over points[first..last]: appends to out,
// in order, the points between them that lie farther than sqrt(eps2) from
// the chord (a projection beyond the last point measured to it) or whose
// index is forced, the first forced index of a range taken before any other.
// Works without recursion, so that long paths cannot exhaust the stack.
void rdpKeepPoints(const QVector<QPointF> &points, int first, int last, double eps2, const QSet<int> &forced,
                   QVector<QPointF> &out);

// The path through its first point, the points the choice keeps at the
// tolerance (both ends of every step longer than longEdge forced) and its
// last point, joined by straight lines. A path of at most one edge at 0.05
// comes back discretised.
KCutPath simplifyPathRdp(const KCutPath &path, double tolerance, double longEdge);

// The point of the path (discretised at step) nearest the middle of the
// longest edge of its simplification; found false for a path without edges.
KCutPathPosition longestLinePoint(const KCutPath &path, double step);

// Runs of consecutive edges of one kind whose lengths add up to at most tol
// become one straight line each, arcs included (the drawing's own
// mergeShortEdges keeps its arcs).
KCutPath mergeShortEdgesToLines(const KCutPath &path, double tol);

#endif // KDIAGNOSTICS_H
