#ifndef KNESTPLACEMENT_H
#define KNESTPLACEMENT_H

// Where a part goes inside a free region: the vertex a sheet picks (by
// direction, or by the smallest growth of the placed parts' rectangle or
// hull), the horizontal rows of copies at the part's pitch, and the search
// for a repeated run of edges along a contour. Pure functions of their
// arguments, safe on any thread.

#include "knestoutline.h"

#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <functional>

namespace KNest {

// Which corner or side of a region the parts gather towards.
enum PlacementDirection {
    MinYMinX = 0,
    MinYMaxX = 1,
    MaxYMinX = 2,
    MaxYMaxX = 3,
    MinXMinY = 4,
    MinXMaxY = 5,
    MaxXMinY = 6,
    MaxXMaxY = 7
};

// How a position is chosen after the first placement of a sheet.
enum PlacementSelectKind { Extreme = 0, RectGrowth = 1, HullGrowth = 2 };

// True when a comes before b in the direction: the primary coordinates decide
// when they differ by tol or more, else the secondary one (both strict).
// A direction outside 0 to 7 counts as MinYMinX.
bool directionBefore(int direction, const QPointF& a, const QPointF& b, double tol);
// The comparator that breaks growth ties: the region's tolerance for the
// directions 0 to 3, 1e-8 for 4 to 7.
std::function<bool(const QPointF&, const QPointF&)> directionLess(int direction, double regionTolerance);

// Every selection scans NfpEntry::vertices in order and keeps the earlier of
// tied candidates. A region without vertices gives (0, 0); callers test
// NfpEntry::hasPoints first. Vertices that are not finite are skipped.
QPointF extremeVertex(const NfpEntry& region, int direction);
QPointF rectGrowthVertex(const NfpEntry& region, const QRectF& accumulated, const KCutPath& part, int direction);
QPointF hullGrowthVertex(const NfpEntry& region, const QPolygonF& accumulated, const KCutPath& part, int direction);

// ---- pitch rows -----------------------------------------------------------------
// A pitch that is not finite or not positive gives no rows.
QList<QPointF> rowSeedPoints(const QList<KCutPath>& contours, double pitch);
QList<QList<QPointF>> pitchRows(const QList<KCutPath>& contours, double pitch);
// One row per length, lower rows only when longer rows lie above; longest first.
QList<QList<QPointF>> selectStaircaseRows(const QList<QList<QPointF>>& rows);
QList<QList<QPointF>> pitchRowCandidates(const NfpEntry& region, double pitch);
// An empty row when no row is left after the filter.
QList<QPointF> bestRowByCoverage(const QList<QList<QPointF>>& rows, const QRectF& rect);
QList<QPointF> bestPitchRow(const NfpEntry& region, const QRectF& rect, double pitch);
// The region's rings as contours, in ring order.
QList<KCutPath> regionContours(const NfpEntry& region);

// ---- repeated edge pattern ----------------------------------------------------
KCutPath restartAtNearestVertex(const KCutPath& contour, const QPointF& point);
KCutPath bottomBandEdges(const KCutPath& contour, const QRectF& rect);
QList<KCutPath> bandPieces(const KCutPath& contour, const QRectF& rect);
QList<int> consecutiveMatches(const KCutPath& contour, const KCutPath& piece);
QList<KCutPath> repeatedEdgePatternRuns(const KCutPath& contour, const QRectF& rect);
KCutPath repeatedEdgePattern(const KCutPath& contour, const QRectF& rect);

} // namespace KNest

#endif // KNESTPLACEMENT_H
