#ifndef KNESTMEASURES_H
#define KNESTMEASURES_H

// Shape and direction measures of nest contours: half-turn symmetry, the
// pockets between a contour and its hull, the side of the largest pocket,
// the longest edge's direction and the direction of the tightest row of
// copies. Angles in degrees. Pure and reentrant.

#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>

namespace KNest {

bool isHalfTurnSymmetric(const KCutPath& contour);
QList<KCutPath> concavityPockets(const KCutPath& contour);
double pocketOverlapArea(const KCutPath& contour, const KCutPath& other);
// The same with the pockets of contour computed once by the caller.
double pocketOverlapArea(const QList<KCutPath>& pockets, const KCutPath& other);
double concavityAngle(const KCutPath& contour);
double longestEdgeAngle(const KCutPath& contour);
double rowAngleFromNfpPoints(const QList<QPointF>& points, const KCutPath& contour);
double contourSelfRowAngle(const KCutPath& contour);

} // namespace KNest

#endif // KNESTMEASURES_H
