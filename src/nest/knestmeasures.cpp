/*
 * Measures how a contour can nest with copies of itself: its symmetry under a half turn, the
 * pockets between it and its convex hull, and the angles these suggest. The row angle ties them
 * together: contourSelfRowAngle takes the contour's no-fit polygon with itself,
 * rowAngleFromNfpPoints picks the vertex where a copy sinks deepest into the pockets, and
 * longestEdgeAngle reads the direction of the resulting row.
 */
#include "knestmeasures.h"

#include "knestgeometry.h"
#include "knestnfp.h"
#include "knestoutline.h"

#include <QLineF>

#include <cfloat>
#include <cmath>

namespace KNest {

namespace {

// Returns -1 when no area is above zero; among equal areas the first wins.
int largestPositive(const QList<KCutPath>& contours)
{
    int best = -1;
    double bestArea = 0.0;
    for (int i = 0; i < contours.size(); ++i) {
        const double a = contours[i].area();
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    return best;
}

} // namespace

// Turns the contour about its box centre, which leaves the box unchanged, and sums what sticks out
// of the turned copy. One direction is enough, as both have the same area. A 10 by 10 square
// lacking a 5 by 5 corner leaves 25, far above 0.01.
bool isHalfTurnSymmetric(const KCutPath& contour)
{
    if (contour.isEmpty())
        return false;
    const QPointF m = contour.boundingRect().center();
    const KCutPath h = contour.rotated(m.x(), m.y(), 180.0);
    double sum = 0.0;
    for (const KCutPath& p : contourDifference(contour, h))
        sum += p.area();
    return sum < 0.01;
}

QList<KCutPath> concavityPockets(const KCutPath& contour)
{
    QList<KCutPath> out;
    if (contour.isEmpty())
        return out;
    for (const KCutPath& p : contourDifference(contour.convexHull(), contour))
        out.append(offsetContourPaths(p, 0.001, 0.001, true));
    return out;
}

double pocketOverlapArea(const QList<KCutPath>& pockets, const KCutPath& other)
{
    return intersectionArea(pockets, {other});
}

double pocketOverlapArea(const KCutPath& contour, const KCutPath& other)
{
    return pocketOverlapArea(concavityPockets(contour), other);
}

double concavityAngle(const KCutPath& contour)
{
    if (contour.isEmpty())
        return 0.0;
    const QRectF r = contour.boundingRect();
    const QPointF probes[4] = {QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y()),
                               QPointF(r.right(), r.center().y()), QPointF(r.center().x(), r.top())};
    // Paired with probes by index. For a 30 by 30 block with a notch at x 10 to 20, y 10 to 30,
    // the first probe (15, 30) lands almost on the pocket while the others stay about 10 away,
    // giving 0. A contour without pockets also gives 0.
    const double angles[4] = {0.0, 270.0, 90.0, 180.0};
    const QList<KCutPath> pockets = contourDifference(contour.convexHull(), contour);
    const int pi = largestPositive(pockets);
    if (pi < 0)
        return 0.0;
    KCutPath p = pockets[pi];
    const QList<KCutPath> shrunk = offsetContourPaths(p, 0.001, 0.001, true);
    const int si = largestPositive(shrunk);
    if (si >= 0)
        p = shrunk[si];
    int best = 0;
    double bestD = DBL_MAX;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = contour.nearestPosition(probes[i]).point;
        const QPointF b = p.nearestPosition(a).point;
        const double d = QLineF(a, b).length();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return angles[best];
}

double longestEdgeAngle(const KCutPath& contour)
{
    if (contour.isEmpty())
        return 0.0;
    // One fixed direction of travel, so the angle does not flip by 180 degrees with the way the
    // contour was drawn.
    const KCutPath c = isClockwise(contour) ? contour.reversed() : contour;
    const KEdge* best = nullptr;
    double bestLen = -1.0;
    for (const KEdge& e : c) {
        const double l = e.length();
        if (l > bestLen) {
            bestLen = l;
            best = &e;
        }
    }
    // QLineF counts angles with y pointing down: an edge from (0, 0) to (0, 10) gives 270.
    return QLineF(best->startPoint(), best->endPoint()).angle();
}

double rowAngleFromNfpPoints(const QList<QPointF>& points, const KCutPath& contour)
{
    if (contour.isEmpty())
        return 0.0;
    const QPointF r = referencePoint(contour);
    // The pockets of the contour do not move: computed once for all points.
    const QList<KCutPath> pockets = concavityPockets(contour);
    const QRectF own = contour.boundingRect();
    double best = 0.0;
    QRectF bestRect;
    QPointF step;
    if (!pockets.isEmpty()) {
        for (const QPointF& p : points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            const QPointF t = p - r;
            const KCutPath m = contour.translated(t.x(), t.y());
            const double v = pocketOverlapArea(pockets, m);
            const QRectF u = own.translated(t) | own;
            // More overlap wins, and within 0.01 the smaller common box. At the start best is 0
            // and bestRect is empty, so an overlap below 0.01 is not taken.
            bool take;
            if (std::fabs(v - best) < 0.01)
                take = u.width() * u.height() < bestRect.width() * bestRect.height();
            else
                take = v > best;
            if (take) {
                best = v;
                bestRect = u;
                step = t;
            }
        }
    }
    // Six copies, each one step further, stretch the hull along the row: with step (10, 2) the
    // last lies at (50, 10). If no point was taken the step is zero and the contour's own hull
    // decides.
    QList<QPointF> all;
    for (int i = 0; i < 6; ++i)
        for (const QPointF& q : contour.translated(i * step.x(), i * step.y()).toPolygon(0.05))
            all.append(q);
    return longestEdgeAngle(polygonContour(convexHullOfPoints(all)));
}

double contourSelfRowAngle(const KCutPath& contour)
{
    KNestOutline o(contour, {});
    o.orient();
    const NfpEntry n = outerNfp(o, o);
    // Passes the oriented outline, not the argument, so that the reference point comes from the
    // same ring as the vertices.
    return rowAngleFromNfpPoints(n.vertices(), o.outer);
}

} // namespace KNest
