// Where a stopped unit stands: the place on the unit's path that the
// breakpoint moves and the continuation start from.
#include "kcuttingmanager.h"

#include <QLineF>

#include <cmath>

// Projects p onto each edge and, among the edges passing within 10 of it, takes the one whose
// distance from the path's start is closest to cutLength. Where a path crosses itself, the length
// already cut decides, not the nearer edge. The outputs are written only when true is returned.
bool KCuttingManager::locateOnPath(const KCutPath &path, double cutLength, const QPointF &p, int *edge,
                                   double *along, double *before)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    const double x = std::isfinite(cutLength) ? cutLength : 0.0;
    bool found = false;
    double bestGap = 0.0;
    double s = 0.0;
    int i = 0;
    for (const KEdge &e : path) {
        const double len = e.length();
        QPointF n = e.startPoint();
        if (e.isArc() || len > 0.0)
            n = e.nearestPoint(p);
        if (QLineF(n, p).length() < 10.0) {
            double d = 0.0;
            if (e.isArc() && std::fabs(e.sweep()) > 6.28 && QLineF(e.startPoint(), n).length() < 0.1) {
                // On a whole circle the start is also the end.
                d = x > 0.1 ? len : 0.0;
            } else if (!e.locatePoint(n, d)) {
                d = QLineF(n, e.startPoint()).length() < QLineF(n, e.endPoint()).length() ? 0.0 : len;
            }
            d = std::max(0.0, std::min(len, d));
            const double gap = std::fabs(s + d - x);
            // At a joint both edges give the same gap and the earlier one stays: with edges of 50
            // and 30 and p on the joint, the first gives 0 + 50, the second 50 + 0, so edge 0 is
            // kept with along 50.
            if (!found || gap < bestGap) {
                found = true;
                bestGap = gap;
                *edge = i;
                *along = d;
                *before = s;
            }
        }
        s += len;
        ++i;
    }
    return found;
}

// An empty result means that p was not located or that nothing is left to cut; of these two, only
// the second writes foundLength.
KCutPath KCuttingManager::remainingPathFrom(const CutUnit &unit, double cutLength, const QPointF &p,
                                            double *foundLength) const
{
    int edge = 0;
    double d = 0.0, before = 0.0;
    if (!locateOnPath(unit.path, cutLength, p, &edge, &d, &before))
        return KCutPath();
    if (foundLength)
        *foundLength = before + d;
    KCutPath out;
    int i = 0;
    for (const KEdge &e : unit.path) {
        if (i == edge) {
            // A stop at the very end of its edge takes nothing from that edge; the path goes on
            // with the next one.
            if (d < e.length()) {
                KEdge rest = e;
                if (d > 0.0)
                    rest.splitAt(d);
                out.append(rest);
            }
        } else if (i > edge) {
            out.append(e);
        }
        ++i;
    }
    return out;
}

KCutPath KCuttingManager::stepPathFrom(const CutUnit &unit, double cutLength, const QPointF &p, double distance,
                                       double *foundLength) const
{
    int edge = 0;
    double d = 0.0, before = 0.0;
    if (!std::isfinite(distance) || !locateOnPath(unit.path, cutLength, p, &edge, &d, &before))
        return KCutPath();
    if (foundLength)
        *foundLength = before + d;
    return unit.path.stepAlong(edge, d, distance);
}
