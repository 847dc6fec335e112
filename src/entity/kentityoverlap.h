#ifndef KENTITYOVERLAP_H
#define KENTITYOVERLAP_H

// Overlap removal: an open line, arc or polyline whose stretch at either end
// lies on another line, arc or circle of the list loses that stretch; one that
// lies wholly on others disappears. Returns a new list; the document is not
// touched.

#include "kentity.h"

#include "geometry/offset/kbulgepolyline.h"

#include <QList>
#include <QPointF>

// Closed entities first (unchanged, deselected), then the open ones in input
// order: lines, arcs and polylines as new entities on their source's layer,
// trimmed at their ends or dropped; other kinds, and entities whose geometry
// was refused, unchanged and deselected.
// The tolerance widens the candidate search of lines; a tolerance that is not
// a finite number >= 0 counts as 0.
KEntityList dropOverlapEntitys(const KEntityList &entities, double tolerance);

namespace KOverlap {

// Signed sweep from centre->p1 to centre->p2: in (-2 pi, 0] when clockwise,
// in [0, 2 pi) otherwise.
double arcSweepBetween(double cx, double cy, const QPointF &p1, const QPointF &p2, bool clockwise);
// Centres and radii within 1e-5.
bool isSameCircle(const QList<double> &p, const QList<double> &s);
// x lies on the arc s (cx, cy, r, start, end) running from start to end point.
bool isPointOnArc(const QList<double> &s, const QPointF &start, const QPointF &end, const QPointF &x);
// Excess of the segment's leading end (start, or end when backward) and of its
// other end over the line b: 0 on b, growing with the distance; the leading
// excess is 1 when the two only touch at the leading end.
void lineOverlapExcess(const QList<double> &a, const QList<double> &b, bool backward, double &leading,
                       double &other);

} // namespace KOverlap

#endif // KENTITYOVERLAP_H
