#ifndef KNESTGEOMETRY_H
#define KNESTGEOMETRY_H

// The polygon toolbox of nesting: conversions between contours, polyline
// entities, polygons and integer paths, the boolean operations, the contour
// offset and simplifier, small contour builders and measures. Every function
// works only on its arguments and may run on several threads at once.
//
// Integer paths use the fixed scale 10^7 per drawing unit (rounded half away
// from zero). A coordinate that is not finite or leaves the integer range
// makes the conversion give an empty path (logged), so a hostile contour
// yields an empty result instead of undefined arithmetic.

#include "knestclipper.h"

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVector>

namespace KNest {

constexpr double clipperScale = 10000000.0;

// How far a position may lie beside a region's edge and still count as on
// it: two steps of the clipping grid, the rounding a touching position
// picks up. Placed outlines then overlap by at most that depth along their
// contact, the sliver the placement check allows as rounding.
constexpr double regionEdgeTolerance = 2e-7;

// Start point of the first edge; (0, 0) for an empty contour.
QPointF referencePoint(const KCutPath& contour);

// ---- conversions ------------------------------------------------------------------
Clip::Path64 toClipperPath(const QVector<QPointF>& points, bool reflect, double scale);
Clip::Path64 toClipperPath(const QPolygonF& points, bool reflect, double scale);
// One closed polyline per path, vertex = integer / scale + origin, first vertex
// repeated, on layer 4. Paths of fewer than one point are skipped.
QList<KEntityHandle> clipperPathsToPolylines(Clip::Paths64 paths, const QPointF& origin, double scale);
// Polyline of the points with bulge 0; closed by repeating the first point
// when the last one differs from it. An empty polygon gives an empty polyline.
KEntityHandle polygonToPolylineEntity(const QPolygonF& polygon);
// The line-edge contour that polygonToPolylineEntity's cut path gives,
// built without the entity.
KCutPath polygonContour(const QPolygonF& polygon);
// Result polygon of an integer path: times 1e-7, closed.
QPolygonF resultPolygon(const Clip::Path64& path);
Clip::Path64 cutPathToClipperPath(const KCutPath& contour, double scale);
Clip::Paths64 cutPathsToClipperPaths(const QList<KCutPath>& contours, double scale);

// ---- boolean operations -------------------------------------------------------
QList<KCutPath> contourDifference(const KCutPath& a, const KCutPath& b);
double intersectionArea(const QList<KCutPath>& subjects, const QList<KCutPath>& clips);
// The area (mm²) of one boolean operation of paths on the clipping grid; an
// operation the library refuses counts as infinitely large, so that it never
// passes a check.
double clippedArea(const Clip::Paths64& subject, const Clip::Paths64& clip, Clip::ClipType type);
double contourIntersectionArea(const KCutPath& a, const KCutPath& b);
// a and b joined by a thin bridge and united; the largest piece first.
QList<KCutPath> bridgeUnion(const KCutPath& a, const KCutPath& b);

// ---- offset and simplification ------------------------------------------------
// Closed polyline entities of the mitred offset (limit 4). |distance| < 1e-6
// gives the contour's own polyline; an offset that removes everything gives
// an empty list; each result restarts at its vertex nearest the contour's
// start point.
QList<KEntityHandle> offsetContour(const KCutPath& contour, double arcTolerance, double distance, bool inward);
// The contours of those entities, built without the entities.
QList<KCutPath> offsetContourPaths(const KCutPath& contour, double arcTolerance, double distance, bool inward);
KCutPath simplifyContour(const KCutPath& contour, double tolerance, double lockThreshold);
void simplifyRange(const QPolygonF& polygon, int first, int last, double squaredTolerance, QPolygonF& out,
                   const QSet<int>& lockedIndices);
void startPolygonNear(QPolygonF& polygon, const QPointF& point);

// ---- small builders -------------------------------------------------------------
KCutPath rectCutPath(const QRectF& r);
KCutPath barContour(const QPointF& p1, const QPointF& p2, double width);
KCutPath subdividedContour(const KCutPath& contour, double step);
KCutPath subdividedEdge(const KEdge& edge, double step);

// ---- measures ---------------------------------------------------------------------
double polygonArea(const QPolygonF& polygon);
// Positive for a counter-clockwise ring.
double signedPolygonArea(const QPolygonF& polygon);
bool isClockwise(const KCutPath& contour);
bool nearlyEqual(double a, double b, double tolerance);
void logNestInfo(const QString& text);

// ---- point sets -------------------------------------------------------------------
bool pointLexLess(const QPointF& a, const QPointF& b);
QRectF pointsBoundingRect(const QList<QPointF>& points);
// Convex hull, closed, clockwise with y up, starting at the smallest point.
QPolygonF convexHullOfPoints(const QList<QPointF>& points);
QPolygonF convexHullOfPoints(const QPolygonF& points);
KCutPath mergeShortSegments(const KCutPath& contour, double maximumLength);

} // namespace KNest

#endif // KNESTGEOMETRY_H

namespace KNest {

// One contour handed to the nest raster: a part's outer contour, or the
// contour of one of its inner entities (hole).
struct RasterContour
{
    KCutPath contour;
    bool hole = false;
};

// The sheet picture as one digit per pixel, row by row from the top: "0"
// white, "1" black, "2" to "6" the preview colours. The first sheet sets the
// scale; an empty sheet list or a size outside 1 to 4096 gives an empty text.
QString renderNestRaster(const QList<RasterContour>& parts, const QList<KCutPath>& sheets,
                         const QList<KCutPath>& marked, int size);

} // namespace KNest
