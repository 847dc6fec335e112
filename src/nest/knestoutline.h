#ifndef KNESTOUTLINE_H
#define KNESTOUTLINE_H

// The nesting outline of an item (outer contour and holes of line edges) and
// the record of a no-fit polygon or free region, with the operations that
// move, turn, grow, reduce, unite and convert them. Plain values, safe to use
// from several threads on distinct copies.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>

namespace KNest {
struct NfpEntry;
}

class KNestOutline
{
public:
    KCutPath outer;
    QList<KCutPath> holes;

    KNestOutline() = default;
    KNestOutline(const KCutPath& outerContour, const QList<KCutPath>& holeContours)
        : outer(outerContour), holes(holeContours)
    {
    }

    bool operator==(const KNestOutline& o) const { return outer == o.outer && holes == o.holes; }
    bool operator!=(const KNestOutline& o) const { return !(*this == o); }

    // Outer contour counter-clockwise, every hole clockwise (y up).
    void orient();
    void normalizeOrientation() { orient(); }
    void rotate(const QPointF& centre, double degrees);
    void translate(double dx, double dy);
    // Grows the outer contour by d and shrinks the holes (d < 0: the reverse).
    // An outer contour shrunk away leaves the outline without outer contour.
    void offset(double d);
    // Every contour simplified at the tolerance (long edges kept).
    void reduce(double tolerance);
    void simplify(double tolerance) { reduce(tolerance); }
    // No holes; the outer contour becomes its convex hull.
    void makeHull();
    void toConvexHull() { makeHull(); }
    // Closed polylines of the holes, then of the outer contour, on the layer.
    QList<KEntityHandle> toEntities(int layer) const;
    double netArea() const;
    // Called on a sheet's outline: the positions of the reference point of a
    // part of outer contour b that keep it inside the outer contour and out
    // of every hole; an empty polygon and the regions in the rings.
    KNest::NfpEntry innerNfp(const KCutPath& b) const;

    // Outline with outer contour and holes counted as contours (for checks).
    bool hasOuter() const { return !outer.isEmpty(); }

    static KNestOutline rotated(const KNestOutline& o, const QPointF& centre, double degrees);
    static KNestOutline translated(const KNestOutline& o, const QPointF& offset);
    static KNestOutline joined(const KNestOutline& a, const KNestOutline& b);
};

namespace KNest {

// The record of a no-fit polygon (boundary in polygon, holes in rings) or of
// a free region (empty polygon, every region ring in rings).
struct NfpEntry
{
    QPolygonF polygon;
    QList<QPolygonF> rings;
    double tolerance = 0.1;

    NfpEntry translated(const QPointF& offset) const;
    NfpEntry rotated(const QPointF& centre, double degrees) const;
    NfpEntry united(const NfpEntry& other) const;
    KNestOutline toOutline() const;
    QList<KEntityHandle> ringEntities(int layer) const;
    QList<KEntityHandle> toEntities(int layer) const;
    QList<KCutPath> ringCutPaths() const;
    // Every vertex: the rings in order, then the polygon.
    QList<QPointF> vertices() const;
    QList<QPointF> allPoints() const { return vertices(); }
    // The rings followed by the polygon.
    QList<QPolygonF> polygons() const;
    bool hasPoints() const;
    bool isEmpty() const { return !hasPoints(); }
};

NfpEntry uniteNfpEntries(const NfpEntry& a, const NfpEntry& b);
NfpEntry unionOfNfps(const QList<NfpEntry>& entries);

KEntityHandle polygonToLayerEntity(const QPolygonF& points, int layer);
KCutPath polygonToCutPath(const QPolygonF& points);

KNestOutline rotatedOutline(const KNestOutline& o, const QPointF& centre, double degrees);
KNestOutline translatedOutline(const KNestOutline& o, const QPointF& offset);
KNestOutline hullOutline(const KNestOutline& o);
KNestOutline simplifiedOutline(const KNestOutline& o, int level);
KNestOutline levelSimplifiedOutline(const KCutPath& outer, const QList<KCutPath>& holes, int level);
// A coarser contour around the given one (inside it for a hole, inward 1):
// the first contour replaces it, the others stay beside it.
QList<KCutPath> simplifyOutlineContour(const KCutPath& contour, int inward, double factor);

// Union of two outlines; pieces that stay apart are bridged on.
KNestOutline unionOutlines(const KNestOutline& a, const KNestOutline& b);
// The outer contours joined by a bridge, then the holes of a and of b.
KNestOutline mergeOutlines(const KNestOutline& a, const KNestOutline& b);
QList<KCutPath> joinContoursWithBridge(const KCutPath& a, const KCutPath& b);

// Measures of an outline.
QPolygonF minAreaRect(const KNestOutline& o);
double minAreaRectAngle(const KNestOutline& o);
double longestHullEdgeAngle(const KNestOutline& o);

} // namespace KNest

#endif // KNESTOUTLINE_H
