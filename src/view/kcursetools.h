#pragma once

// The geometry of the curve tools: extending an open line, arc or polyline to
// the nearest other curve, trimming a closed polyline or ellipse by the piece
// under the mouse, and separating a curve in two at a point. The functions
// work on a given document with a given pointer tolerance, so the states, the
// tests and the benchmarks call the same code; each returns the replacement
// entities and leaves the document alone (the states push the undo command).

#include "entity/kentity.h"
#include "geometry/kcutpath.h"
#include "geometry/kedge.h"

#include <QList>
#include <QPen>
#include <QPointF>

#include <limits>

class KDocument;
class KDrawingView;
class QPainter;

// The result of the extend tool's boundary search.
struct ExtensionBoundary
{
    KEntityHandle boundary;       // entity met first; null when none
    KCutPathPosition position;    // the meeting point on the boundary's cut path
    double distance = std::numeric_limits<double>::max(); // open end to meeting point
    bool found = false;
    bool valid = false;           // false: nothing to look at (all else empty)
    KEdge endEdge;                // end segment, its end point the open end
    KEdge extension;              // open end to meeting point, or the whole continuation
};

namespace KCurseTools {

// Length of the straight continuation searched from a line end.
constexpr double rayLength = 1e7;

// The entity whose nearest point lies within tolerance (drawing units) of
// the world point, among the entities whose boxes meet the square of side 20
// about it; the nearest wins, the first on equal distances. Null when none.
KEntityHandle pickEntityNearCursor(const KDocument *doc, const QPointF &world, double tolerance);

// Line, arc or polyline that is not closed.
bool isExtendable(const KEntityHandle &entity);

// The curve that is extended (a polyline; lines and arcs through their cut
// path), its contour and the end nearer to the point. False when the point
// has no position on the contour or lies on a middle segment.
struct ExtendChoice
{
    KEntityHandle curve;
    KCutPath contour;
    bool atStart = false;
};
bool chooseExtendEnd(const KEntityHandle &picked, const QPointF &world, ExtendChoice &choice);

// The nearest boundary of the continuation at the chosen end. Candidates
// come from the document's entity index (a box query for an arc's rest of
// circle, a segment query for a line's ray). With nearestFirst the ray's
// candidates are intersected in the order their boxes are entered and the
// search stops once no later box can hold a nearer meeting point; the result
// is the same nearest meeting point as intersecting every candidate.
ExtensionBoundary findExtensionBoundary(const KDocument *doc, const KCutPath &edges, const KEntityHandle &curve,
                                        const KEntityHandle &picked, bool atStart, bool nearestFirst = true);

// The extended curve as a new polyline on the picked entity's layer, or null
// when nothing was met. *boundary receives the search result.
KEntityHandle extendedEntity(const KDocument *doc, const KEntityHandle &picked, const QPointF &world,
                             ExtensionBoundary *boundary = nullptr);

// Closed polyline: the polyline without the segment at position; closed
// ellipse: trimmedEllipse. Null for anything else.
KEntityHandle trimClosedEntity(const KEntityHandle &picked, const KCutPathPosition &position, const QPointF &world);
// The three quarters of a closed ellipse that do not hold the point.
KEntityHandle trimmedEllipse(const KEntityHandle &ellipse, const QPointF &world);
// The edges of the ellipse's quarter that holds the point.
QList<KEdge> ellipseQuarterEdges(const KEntityHandle &ellipse, const QPointF &world);
// Quarter 1 to 4 of the point about the ellipse (counter-clockwise from the major axis).
int ellipseQuarter(const KEntityHandle &ellipse, const QPointF &world);
// The edges the trim tool would remove at the point.
QList<KEdge> trimHighlightEdges(const KDocument *doc, const QPointF &world);
// The trimmed replacement of the entity picked at the point, with the
// picked entity's craft map when it has a lead-in or lead-out; null when
// nothing is trimmed. *picked receives the picked entity.
KEntityHandle trimAt(const KDocument *doc, const QPointF &world, KEntityHandle *picked = nullptr);

// The two pieces of the entity picked at the point, cut there, each on the
// picked entity's layer with its cut flag; empty when nothing is picked or
// the cut lies within 0.001 of an end. *picked receives the picked entity.
KEntityList separateAt(const KDocument *doc, const QPointF &world, KEntityHandle *picked = nullptr);

// Draws an edge on the view (line as one line, arc as a polygon of one-pixel chords).
void paintEdge(QPainter *painter, const KDrawingView *view, const KEdge &edge, const QPen &pen);

// The preview pens: thick solid yellow, thin dashed yellow.
QPen thickPen();
QPen thinPen();

} // namespace KCurseTools
