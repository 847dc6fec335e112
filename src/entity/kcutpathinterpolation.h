#pragma once

// PC-side interpolation of one cut path: the path cut into runs where the
// laser state changes and at cooling points, every run turned into the points
// the card follows one per millisecond, with the laser state of each run.

#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QVector>

#include <atomic>

struct KInterpCurse
{
    // Point sequences in path order; a sequence of two equal points is a
    // cooling pause.
    QVector<QVector<QPointF>> curves;
    // laserOff[i]: the laser is off along curve i (link edges, a cooling
    // point, or a pass without laser).
    QList<bool> laserOff;
    // Start point of every run after the first: the places where the laser is
    // switched, in path order. Each interpolation has its own list.
    QPolygonF laserSwitchPoints;
};

// isCut false makes every run laser-off. stop (may be null) is polled between
// edges and runs; a set flag ends the work early with what was made. A path
// of one zero-length edge gives no curve and the flags [false]. Speeds,
// accelerations or factors that are not finite, or a speed that is not
// positive, give an empty result (no curve, no flag) and a logged refusal.
KInterpCurse interpolateCutPath(bool isCut, const KCutPath &path, const std::atomic<bool> *stop, double speed, double acc,
                                bool quick, double lowFreq);
