#ifndef KFLYCUTCIRCLES_H
#define KFLYCUTCIRCLES_H

// Runs of the circle fly-cut and of the simple fly-cut, the runway fly-cut
// chains and the speed curve of a quick fly-cut chain. A run is an ordered
// list of entities cut one after the other with flights between them; each
// run becomes a fly-cut chain (a group with FlyCutGroupState and a fly-cut
// kind) whose flights the group builds when it is cut.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QLineF>
#include <QList>
#include <QPair>

class KEntityGroup;

// Circles per chain of the quick fly-cut.
constexpr int quickFlyCutChunk = 5001;

// A fly-cut chain: a group of the members with FlyCutGroupState and the kind.
KEntityHandle makeFlyCutChain(const KEntityList &members, int kind);
// The fly-cut group of a command: the chains as children, clones of the
// worked entities as originals, FlyCutPatternState set.
KEntityHandle makeFlyCutGroup(const KEntityList &chains, const KEntityList &sources);

// ---- circles ----------------------------------------------------------------------------------

// Chains of the circle fly-cut: quick chunks (kind 4) when
// circleFlyCutIsUseQuickInterp is on, otherwise oriented runs split at
// blocked flights and at long flights (kind 1). No chain for fewer than two
// circles.
KEntityList makeCircleFlyCutGroups(const KEntityList &circles);
// Every circle rebuilt to start a quarter turn from the direction of travel
// and to leave towards the next; a turn of 60 degrees or more starts a new
// run. Circles are replaced in place. Fewer than two circles: no run.
QList<KEntityList> orientCircleRuns(KEntityList &circles);
KEntityHandle runStartCircle(const KEntityList &circles, int i);
KEntityHandle runNextCircle(double radius, const QLineF &fromPrevious, const QLineF &previousEndTangent);
// With circleFlyCutIsDoSafe the runs split where a flight would cross a
// circle; without it all circles form one run.
QList<KEntityList> splitRunsAtBlockedFlights(const QList<KEntityList> &runs);
// Splits the runs at flights longer than circleFlyCutMaxSpacing.
QList<KEntityList> splitRunsBySpacing(const QList<KEntityList> &runs);
// Splits the run where the flight from one member's end to the next one's
// start is strictly longer than maxSpacing (NaN splits nowhere).
QList<KEntityList> splitRunBySpacing(const KEntityList &run, double maxSpacing);
// Whether the segment crosses the inside of one of the contours.
bool flightHitsContour(const KEntityList &contours, const QLineF &flight);

// ---- runways ----------------------------------------------------------------------------------

struct KRunwayEdges
{
    int topIndex = -1;   // edge on the greatest-y side of the extents
    KEdge top;
    int bottomIndex = -1; // edge on the least-y side
    KEdge bottom;
};

// A polyline with a straight horizontal edge on both its greatest-y and its
// least-y side.
bool isRunway(const KEntityHandle &entity);
KRunwayEdges runwayStraightEdges(const KEntityHandle &entity);
// The runway with its direction and start edge for a row running towards
// greater x (or not) and the start type 0..3; a flat polyline.
KEntityHandle rebuildRunway(const KEntityHandle &runway, bool towardsGreaterX, int startType);
// Rows of rebuilt runways by bands of bandStep, serpentine. A bandStep that
// is not a positive finite number gives no rows.
QList<KEntityList> sweepRunwayRows(const KEntityList &runways, double bandStep, int startType);
// Rows joined into chains while the jump between rows is shorter than
// cornerJoin.
QList<KEntityList> joinRunwayRows(const QList<KEntityList> &rows, double cornerJoin);
// The children of a runway fly-cut group: chains of kind 3 and single runways.
KEntityList makeRunwayChains(const KEntityList &runways);

// ---- simple fly-cut and speed curve -----------------------------------------------------------

// Every entity replaced by the circle of its extents (start at the top,
// direction flag of the row), gathered into rows of half the first entity's
// width, serpentine. Entities without finite extents are left out.
QList<KEntityList> flyCutRows(const KEntityList &entities);
// The speed profile of a chain's cut path: one polyline per sampled run with
// x = sample number * 0.01 and y = step length / 0.001.
KEntityList flyCutSpeedCurves(const KEntityHandle &chain);
// The speed polylines of runs of points sampled every millisecond.
KEntityList speedCurvePolylines(const QList<QVector<QPointF>> &runs);

#endif // KFLYCUTCIRCLES_H
