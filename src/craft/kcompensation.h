#ifndef KCOMPENSATION_H
#define KCOMPENSATION_H

// The pieces of kerf compensation (KEdgeChain::compensated). A positive
// offset grows a closed contour, a negative one shrinks it, whichever way the
// contour runs.

#include "geometry/kcutpath.h"
#include "geometry/kedge.h"

#include <QList>
#include <QPointF>

#include <vector>

// Points of the contour for the polygon buffer: every point of each arc's
// approximation at the chord tolerance, each line's start point, and the end
// point of the last edge. A tolerance that is not a positive number reads
// 0.001; it is kept within 1e-5 to 1.
std::vector<QPointF> chainSamplePoints(const std::vector<KEdge> &edges, double tolerance);
std::vector<QPointF> pathSamplePoints(const KCutPath &path, double tolerance);

// Every loop the offset engine gives for the closed path offset by l (round
// corners, arcs kept as arcs). A path that crosses or touches itself is
// offset through the engine's slicing for such contours, and only the closed
// loops of it are kept: every point of them keeps the distance |l| from the
// path, and there may be none.
QList<KCutPath> offsetClosedPathLoops(const KCutPath &path, double l);
// The loop of the largest area, or, when there is none, the path itself with
// "补偿失败" logged and *failed set.
KCutPath compensateClosedPath(const KCutPath &path, double l, bool *failed = nullptr);
// The square-corner offset of a closed contour: line edges of the mitred
// polygon buffer, in the contour's direction; empty when the buffer leaves no
// contour (a shrink past half the width of the shape).
std::vector<KEdge> squareCornerOffset(const std::vector<KEdge> &edges, bool clockwise, double l, double tolerance);
// Every loop of the square-corner offset that keeps the kerf, in the
// contour's direction; empty when there is none.
std::vector<std::vector<KEdge>> squareCornerLoops(const std::vector<KEdge> &edges, bool clockwise, double l,
                                                  double tolerance);

#endif // KCOMPENSATION_H
