#ifndef KENTITYDRAW_H
#define KENTITYDRAW_H

// Drawing of an entity's contour and cut path on a drawing view: one pen per
// edge kind, direction arrows, micro-joint, cooling-point and invalid-lead
// marks, and the two badges (multi-circle count, cube-through). The painter's
// world transform maps millimetres to the view's pixels when these are called;
// marks of a fixed pixel size are drawn with the transform reset.

#include "kentity.h"

#include "craft/kcraftmap.h"
#include "geometry/kcutpath.h"

#include <QPen>
#include <QPolygonF>
#include <QRectF>

class KDrawingView;
class QPainter;

namespace KEntityDraw {

// Detail level 0..4 for a scale in pixels per millimetre (one decade of
// millimetres per pixel each, below 0.01 up to 10 and above).
int detailLevel(double factor);
// Chord tolerance of a detail level's cache: 10^(level - 3) * ratio.
double levelTolerance(int level, double ratio);
// Whether the drawing sampled at one pixel is kept per entity and drawn
// again while the zoom stays (on by default). Off, every drawing samples
// afresh: the reference the kept drawing is checked against.
bool keepsSampledDrawing();
void setKeepsSampledDrawing(bool keep);
// A cosmetic pen (width 0) with square caps and bevel joins.
QPen cosmeticPen(const QColor &color, Qt::PenStyle style = Qt::SolidLine);

} // namespace KEntityDraw

// Draws one run of a cut path (or the contour) as the polyline polygon with
// the pen of its first edge's kind, then its arrows and marks.
// With overlay, draws what it noted when it holds for the view's scale and
// arrow switch, else notes it while drawing.
void drawPathPiece(const QPolygonF &polygon, const KCutPath &run, QPainter *painter, KDrawingView *view,
                   const KEntity &entity, KEntityDrawCache::Overlay *overlay = nullptr);
// The path with runs of short straight edges of one kind replaced by chords
// no longer than tolerance; arcs are kept.
KCutPath mergeShortEdges(const KCutPath &path, double tolerance);
// The count badge of a multi-circle ("oc" with b set) closed contour.
void drawMultiCircleBadge(QPainter *painter, const KCraftMap &craft, bool closed, const KCutPath &cutPath,
                          KDrawingView *view);
// The "T" badge right of the extents while cube cutting is on and flag is set.
void drawCubeBadge(QPainter *painter, KDrawingView *view, const QRectF &extents, bool flag);

#endif // KENTITYDRAW_H
