/*
 * Paints an entity on a view: its contour and cut path as polylines with a pen per edge kind, then
 * badges and frames on top. KEntity::draw picks a tolerance from the zoom, takes polygons from the
 * per-level cache or the last one-pixel sampling, or builds them, and hands each run to
 * drawPathPiece. That function replays the marks of an overlay that still fits, or works them out
 * from the edges. The caches live in the entity's drawCache, so the cut path is refreshed before
 * they are read or filled. World y points up and screen y down.
 */
#include "kentitydraw.h"

#include "kentityviewlink.h"

#include "settings/kusersetting.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Pixel sum of arrowed edges between two direction arrows, and the arrow size.
constexpr double kArrowSpacing = 80.0;
constexpr double kArrowLength = 10.0;
// Smallest drawn size in pixels; anything smaller is one point.
constexpr double kSmallestDrawn = 5.0;

// The fixed pens, built once.
struct FixedPens
{
    QPen grayDashed = KEntityDraw::cosmeticPen(Qt::gray, Qt::DashLine);
    QPen graySolid = KEntityDraw::cosmeticPen(Qt::gray);
    QPen whiteSolid = KEntityDraw::cosmeticPen(Qt::white);
    QPen whiteDashed = KEntityDraw::cosmeticPen(Qt::white, Qt::DashLine);
    QPen yellowDashed = KEntityDraw::cosmeticPen(Qt::yellow, Qt::DashLine);
    QPen redSolid = KEntityDraw::cosmeticPen(Qt::red);
};

// The pens sit in a function-local static, so they are built on the first call and not during
// program start. Callers get one shared const set and copy a pen out of it.
const FixedPens &pens()
{
    static const FixedPens fixed;
    return fixed;
}

// Does by hand what the painter's world transform does, for marks drawn with that transform reset.
// With factor 2 and offset (100, 300), world (10, 20) lands at pixel (120, 260); y is subtracted
// because it grows upwards in the world.
QPointF toScreen(const KViewDrawState &view, const QPointF &world)
{
    return QPointF(view.factor * world.x() + view.offset.x(), view.offset.y() - view.factor * world.y());
}

// A run's pen; false when the run is not drawn at all.
bool runPen(quint16 flags, const KEntity &entity, bool selected, QPen &pen)
{
    const FixedPens &fixed = pens();
    const bool link = flags & KEdge::Link;
    // The order of the tests decides for edges with several flags: fly cut wins over Bezier
    // control, and that over lead. A link is treated as a micro-joint only when none of the three
    // is set, so a lead that is also a link stays visible while micro-joints are hidden.
    if (flags & KEdge::FlyCut) {
        pen = fixed.grayDashed;
    } else if (flags & KEdge::BezierControl) {
        pen = link ? fixed.graySolid : fixed.whiteSolid;
    } else if (flags & KEdge::Lead) {
        pen = link ? fixed.grayDashed : fixed.whiteSolid;
    } else if (link) {
        if (!KUserSetting::instance()->microJointVisible())
            return false;
        pen = fixed.yellowDashed;
    } else if (flags & KEdge::Offset) {
        pen = selected ? fixed.whiteDashed : fixed.whiteSolid;
    } else {
        // This pen depends on the entity's colour, so it is built per run and cannot be one of the
        // fixed ones.
        pen = KEntityDraw::cosmeticPen(entity.displayColor());
        if (selected)
            pen.setDashPattern({3.0, 3.0});
    }
    return true;
}

// A marker of 6 x 6 pixels centred on a world point, white outline, hollow
// when the entity is selected.
void drawPixelMarker(QPainter *painter, const KViewDrawState &view, const QPointF &world, bool selected, bool round)
{
    // Without the world transform the 6 pixels hold at any zoom. The restore also brings back the
    // pen and brush, which drawPathPiece relies on when it marks points between other strokes.
    painter->save();
    painter->resetTransform();
    painter->setPen(pens().whiteSolid);
    painter->setBrush(selected ? QBrush(Qt::transparent) : QBrush(Qt::white));
    const QRectF box(toScreen(view, world) - QPointF(3.0, 3.0), QSizeF(6.0, 6.0));
    if (round)
        painter->drawEllipse(box);
    else
        painter->drawRect(box);
    painter->restore();
}

void drawRectOutline(QPainter *painter, const QRectF &r)
{
    // The first corner is repeated to close the frame. A polyline is not filled, so the brush in
    // force does not matter.
    const QPointF corners[5] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    painter->drawPolyline(corners, 5);
}

// A 20 x 20 pixel disc with a white ring and a centred label.
void drawBadge(QPainter *painter, const QRectF &box, const QColor &fill, const QString &label)
{
    // Fill and ring are two passes, and the pen, brush and font are left changed. Callers
    // therefore save the painter first, and reset its transform so that box is in pixels.
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(box);
    painter->setPen(pens().whiteSolid);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(box);
    QFont font = painter->font();
    font.setPointSize(10);
    painter->setFont(font);
    painter->drawText(box, Qt::AlignCenter, label);
}

// The contour of an entity at a tolerance: a fresh chain built at it.
KCutPath freshContour(const KEntity &entity, double tolerance)
{
    // The chain is a local that is thrown away after its path is copied out, so the entity's own
    // chain is not touched by the drawing tolerance.
    KEdgeChain chain;
    chain.build(entity, tolerance);
    return chain.toCutPath();
}

bool usableTolerance(double t)
{
    return std::isfinite(t) && t > 0.0;
}

} // namespace

namespace KEntityDraw {

int detailLevel(double factor)
{
    const double mmPerPixel = 1.0 / factor;
    // Written as a negated comparison so that a NaN scale also ends at level 0. A factor of 50
    // gives 0.02 mm per pixel and level 1; a factor of 0 gives infinity and level 4.
    if (!(mmPerPixel >= 0.01))
        return 0;
    if (mmPerPixel < 0.1)
        return 1;
    if (mmPerPixel < 1.0)
        return 2;
    if (mmPerPixel < 10.0)
        return 3;
    return 4;
}

double levelTolerance(int level, double ratio)
{
    // From level 1 up, with ratio 1, the tolerance is the lower end of the level's decade, so it
    // does not exceed one pixel: level 2 covers 0.1 to 1 mm per pixel and gets 0.1 mm. Levels
    // outside 0..4 take the nearest end.
    return std::pow(10.0, double(std::clamp(level, 0, 4) - 3)) * ratio;
}

namespace {
// Relaxed access is enough because no other data is published through this flag.
std::atomic<bool> g_keepSampled{true};
}

bool keepsSampledDrawing()
{
    return g_keepSampled.load(std::memory_order_relaxed);
}

void setKeepsSampledDrawing(bool keep)
{
    g_keepSampled.store(keep, std::memory_order_relaxed);
}

QPen cosmeticPen(const QColor &color, Qt::PenStyle style)
{
    QPen pen(QBrush(color), 0.0, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

} // namespace KEntityDraw

// The overlay is compared with the exact scale and arrow switch because arrow size and spacing are
// fixed in pixels: at another factor the noted lines would have the wrong length and places. Its
// marks are in world coordinates, so panning alone does not spoil them.
void drawPathPiece(const QPolygonF &polygon, const KCutPath &run, QPainter *painter, KDrawingView *view,
                   const KEntity &entity, KEntityDrawCache::Overlay *overlay)
{
    if (!painter)
        return;
    const KViewDrawState vs = KEntityViewLink::drawState(view, painter);
    // A run is noted only once drawn, so it has edges.
    const bool noted = overlay && overlay->valid && overlay->factor == vs.factor && overlay->arrows == vs.arrowVisible;
    if (!noted && run.isEmpty())
        return;
    const bool selected = entity.isSelected();
    const quint16 flags = noted ? overlay->flags : run.first().flags();
    QPen pen;
    // A hidden run leaves before the overlay is touched, so it is noted later, when it is first
    // drawn.
    if (!runPen(flags, entity, selected, pen))
        return;
    // The micro-joint square is drawn from the run itself on both ways through, which is why it
    // has no kind among the noted marks.
    if ((flags & KEdge::Link) && !(flags & (KEdge::FlyCut | KEdge::BezierControl | KEdge::Lead)))
        drawPixelMarker(painter, vs, run.first().startPoint(), selected, false);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(polygon);

    using Mark = KEntityDrawCache::Overlay::Mark;
    if (noted) {
        for (const Mark &mark : overlay->marks) {
            switch (mark.kind) {
            case KEntityDrawCache::Overlay::Arrow:
                painter->drawLine(mark.a);
                painter->drawLine(mark.b);
                break;
            case KEntityDrawCache::Overlay::InvalidLead:
                painter->setPen(pens().redSolid);
                drawRectOutline(painter, QRectF(mark.a.x1(), mark.a.y1(), mark.a.x2(), mark.a.y2()));
                painter->setPen(pen);
                break;
            case KEntityDrawCache::Overlay::CoolPoint:
                drawPixelMarker(painter, vs, mark.a.p1(), selected, true);
                break;
            }
        }
        return;
    }
    // Old marks are dropped first. Otherwise switching the arrows on or off at an unchanged zoom
    // would append to the previous list.
    if (overlay) {
        *overlay = KEntityDrawCache::Overlay();
        overlay->factor = vs.factor;
        overlay->arrows = vs.arrowVisible;
        overlay->flags = flags;
    }

    // The length is negative so that both strokes run back from the edge's end. Dividing by the
    // scale keeps them at 10 pixels: with factor 2 they are 5 mm long.
    const double arrowLength = -kArrowLength / vs.factor;
    double pixelSum = 0.0;
    for (const KEdge &edge : run) {
        if (vs.arrowVisible && !edge.hasFlag(KEdge::Offset)) {
            // The sum runs on over short edges and an edge gets at most one arrow, at its end.
            // Three edges of 30 pixels reach 30, 60 and 90, so the third gets it and the sum
            // starts again from zero.
            pixelSum += edge.length() * vs.factor;
            if (pixelSum > kArrowSpacing) {
                // QLineF::fromPolar counts angles for a y axis that points down, while world y
                // points up, hence the changed sign. A tangent of 90 degrees gives -90, and the
                // negative length then points straight down, back along the edge.
                const double a = -(edge.endTangentAngle() * kDegreesPerRadian);
                const QPointF end = edge.endPoint();
                const QLineF first = QLineF::fromPolar(arrowLength, a + 30.0).translated(end);
                const QLineF second = QLineF::fromPolar(arrowLength, a - 30.0).translated(end);
                painter->drawLine(first);
                painter->drawLine(second);
                if (overlay)
                    overlay->marks.append(Mark{KEntityDrawCache::Overlay::Arrow, first, second});
                pixelSum = 0.0;
            }
        }
        if (edge.hasFlag(KEdge::Lead) && edge.hasFlag(KEdge::InvalidLead)) {
            // A lead's box is noted as x, y, width and height packed into one line, and the replay
            // above unpacks it in that order. The run's pen is set again afterwards because the
            // next arrow uses it.
            const QRectF box = edge.boundingRect();
            painter->setPen(pens().redSolid);
            drawRectOutline(painter, box);
            painter->setPen(pen);
            if (overlay)
                overlay->marks.append(Mark{KEntityDrawCache::Overlay::InvalidLead,
                                           QLineF(box.x(), box.y(), box.width(), box.height()), QLineF()});
        } else if (edge.hasFlag(KEdge::CoolPoint)) {
            drawPixelMarker(painter, vs, edge.startPoint(), selected, true);
            if (overlay)
                overlay->marks.append(Mark{KEntityDrawCache::Overlay::CoolPoint, QLineF(edge.startPoint(), QPointF()),
                                           QLineF()});
        }
    }
    // Set only after the whole run has been walked, so a valid overlay holds the complete list of
    // marks, even when that list is empty.
    if (overlay)
        overlay->valid = true;
}

// Greedy walk: each straight edge takes in its followers while they are of the same kind and the
// summed length stays within tolerance. With tolerance 1.0, edges of 0.4, 0.4 and 0.4 become a
// chord over the first two and one for the third.
KCutPath mergeShortEdges(const KCutPath &path, double tolerance)
{
    KCutPath result;
    auto it = path.begin();
    const auto end = path.end();
    while (it != end) {
        const KEdge &q = *it;
        auto next = std::next(it);
        if (q.isArc()) {
            result.append(q);
            it = next;
            continue;
        }
        double length = q.length();
        while (next != end && next->kindIndex() == q.kindIndex() && !next->isArc()
               && length + next->length() <= tolerance) {
            length += next->length();
            ++next;
        }
        // Ending at the next kept edge's start, and not at the last merged edge's end, keeps the
        // result joined without gaps. An edge that merged with nothing passes through here too.
        const QPointF to = next != end ? next->startPoint() : path.last().endPoint();
        KEdge chord = KEdge::makeLine(q.startPoint(), to);
        chord.setFlags(q.flags());
        result.append(chord);
        it = next;
    }
    return result;
}

void drawMultiCircleBadge(QPainter *painter, const KCraftMap &craft, bool closed, const KCutPath &cutPath,
                          KDrawingView *view)
{
    if (!painter || !closed || !craft.contains(QStringLiteral("oc")))
        return;
    const OverCutCraftInfo record = craftOverCut(craft);
    if (!record.b)
        return;
    const KViewDrawState vs = KEntityViewLink::drawState(view, painter);
    // Finds the rightmost edge start, and the highest one where x ties within 1e-8. The starts
    // (0,0), (10,0), (10,5) and (0,5) give (10,5), and the badge's top left corner goes there.
    QPointF p(-DBL_MAX, -DBL_MAX);
    for (const KEdge &edge : cutPath) {
        if (edge.flags() & (KEdge::Link | KEdge::Lead | KEdge::BezierControl))
            continue;
        const QPointF s = edge.startPoint();
        if (std::abs(s.x() - p.x()) <= 1e-8) {
            if (s.y() > p.y())
                p = s;
        } else if (s.x() > p.x()) {
            p = s;
        }
    }
    const QPointF corner = toScreen(vs, p);
    if (!std::isfinite(corner.x()) || !std::isfinite(corner.y()))
        return;
    painter->save();
    painter->resetTransform();
    drawBadge(painter, QRectF(corner, QSizeF(20.0, 20.0)), Qt::blue, QString::number(record.l, 'g', 6));
    painter->restore();
}

void drawCubeBadge(QPainter *painter, KDrawingView *view, const QRectF &extents, bool flag)
{
    if (!painter || !flag || !KUserSetting::instance()->isCutCube())
        return;
    const KViewDrawState vs = KEntityViewLink::drawState(view, painter);
    // The box starts at the right edge of the extents and is centred on their height. With factor
    // 2, offset x 30 and a right edge at 100 mm it begins at pixel 230.
    const double left = vs.factor * extents.right() + vs.offset.x();
    const double centreY = vs.offset.y() - vs.factor * extents.center().y();
    painter->save();
    painter->resetTransform();
    drawBadge(painter, QRectF(left, centreY - 10.0, 20.0, 20.0), Qt::gray, QStringLiteral("T"));
    painter->restore();
}

void KEntity::draw(QPainter *painter, KDrawingView *view)
{
    if (!painter)
        return;
    const KViewDrawState vs = KEntityViewLink::drawState(view, painter);
    const QRectF extents = extentsRect();
    // An entity of 40 x 20 mm at factor 0.1 is 4 pixels wide and becomes a point. The negated test
    // sends NaN sizes the same way, before any path is sampled.
    if (!(vs.factor * std::max(extents.width(), extents.height()) >= kSmallestDrawn)) {
        painter->setPen(KEntityDraw::cosmeticPen(displayColor()));
        painter->drawPoint(QPointF(minX, maxY));
        return;
    }
    KUserSetting *settings = KUserSetting::instance();
    const bool useCache = settings->isUseDrawCache();
    const bool simple = settings->isSimpleDraw();
    const double pixel = 1.0 / vs.factor;
    const int level = KEntityDraw::detailLevel(vs.factor);
    // A ratio setting that gives a zero, negative or non-finite tolerance falls back to one pixel,
    // since the tolerance goes into every sampling below.
    double levelTol = KEntityDraw::levelTolerance(level, settings->simpleDrawRatio());
    if (!usableTolerance(levelTol))
        levelTol = pixel;
    const double tol = useCache ? levelTol : pixel;
    // Merging starts above 0.05 mm. When sampling at one pixel, that means scales below 20 pixels
    // per millimetre.
    const bool merge = simple && tol > 0.05;

    // Refreshing the cut path may clear the cache flags: done first, so the
    // contour stored below stays valid.
    const KCutPath &full = cutPath();
    // Without the level cache the drawing is sampled at one pixel; the last
    // sampling is kept while the tolerance and the merge rule stay.
    const bool keepSampled = !useCache && KEntityDraw::keepsSampledDrawing();
    // Exact comparison is intended: the tolerance is derived from the scale by the same division
    // each time, so an unchanged zoom gives the same value.
    const auto sampledFits = [&](const KEntityDrawCache::Sampled &sampled) {
        return keepSampled && sampled.valid && sampled.tolerance == tol && sampled.merged == merge;
    };
    if (craft.contains(QStringLiteral("cs"))) {
        const KEntityDrawCache::Sampled *sampled = drawCache.sampledContour();
        // Level polygons are drawn without an overlay because one level serves a whole decade of
        // scales, while noted arrows fit a single one.
        if (useCache && drawCache.contourValidAt(level)) {
            drawPathPiece(drawCache.levels().contourPolygons[level], drawCache.levels().contourPaths[level], painter, view, *this);
        } else if (sampled && sampledFits(*sampled) && !sampled->pieces.isEmpty() && !sampled->polygons.isEmpty()) {
            KEntityDrawCache::Sampled &kept = drawCache.keptSampledContour();
            if (kept.overlays.isEmpty())
                kept.overlays.append(KEntityDrawCache::Overlay());
            drawPathPiece(kept.polygons.first(), kept.pieces.first(), painter, view, *this, &kept.overlays.first());
        } else {
            KCutPath path = freshContour(*this, tol);
            if (merge)
                path = mergeShortEdges(path, tol);
            const QPolygonF polygon = path.toPolygon(tol);
            KEntityDrawCache::Overlay overlay;
            drawPathPiece(polygon, path, painter, view, *this, keepSampled ? &overlay : nullptr);
            // The result goes to one store only: the slot of this level, or the single sampling
            // that the next zoom step replaces.
            if (useCache) {
                drawCache.levels().contourPaths[level] = path;
                drawCache.levels().contourPolygons[level] = polygon;
                drawCache.levels().contourValid[level] = true;
            } else if (keepSampled) {
                drawCache.keptSampledContour() = {tol, true, merge, {path}, {polygon}, {overlay}};
            }
        }
    }

    if (useCache && drawCache.cutPathValidAt(level)) {
        const QList<KCutPath> &runs = drawCache.levels().cutPathPieces[level];
        const QList<QPolygonF> &polygons = drawCache.levels().cutPathPolygons[level];
        for (int i = 0; i < polygons.size() && i < runs.size(); ++i)
            drawPathPiece(polygons.at(i), runs.at(i), painter, view, *this);
    } else if (sampledFits(drawCache.sampledCutPath)) {
        KEntityDrawCache::Sampled &kept = drawCache.sampledCutPath;
        const QList<KCutPath> &runs = kept.pieces;
        const QList<QPolygonF> &polygons = kept.polygons;
        // Grown before the loop, so each polygon has an overlay to index and the addresses passed
        // on do not move while runs are drawn.
        while (kept.overlays.size() < polygons.size())
            kept.overlays.append(KEntityDrawCache::Overlay());
        for (int i = 0; i < polygons.size() && i < runs.size(); ++i)
            drawPathPiece(polygons.at(i), runs.at(i), painter, view, *this, &kept.overlays[i]);
    } else {
        KCutPath h = full.flattenBezierEdges(tol);
        // The break-up path goes in front of the cut path, tied to it by a straight edge. Its Link
        // flag makes runPen treat that edge as a micro-joint, hidden or shown with them.
        if (craft.contains(QStringLiteral("breakup")) && !breakUpPath.isEmpty() && !h.isEmpty()) {
            KEdge join = KEdge::makeLine(breakUpPath.last().endPoint(), h.first().startPoint());
            join.setFlags(KEdge::Link | KEdge::BreakUp);
            h.prepend(join);
            KCutPath joined = breakUpPath;
            joined.append(h);
            h = joined;
        }
        if (merge)
            h = mergeShortEdges(h, tol);
        // Splitting comes after joining and merging, so that every run, the break-up part
        // included, has one kind and one pen.
        const QList<KCutPath> runs = h.splitByKind();
        QList<QPolygonF> polygons;
        polygons.reserve(runs.size());
        const bool noting = keepSampled;
        QList<KEntityDrawCache::Overlay> overlays;
        for (const KCutPath &run : runs) {
            polygons.append(run.toPolygon(tol));
            if (noting)
                overlays.append(KEntityDrawCache::Overlay());
            drawPathPiece(polygons.last(), run, painter, view, *this, noting ? &overlays.last() : nullptr);
        }
        if (useCache) {
            drawCache.levels().cutPathPolygons[level] = polygons;
            drawCache.levels().cutPathPieces[level] = runs;
            drawCache.levels().cutPathValid[level] = true;
        } else if (keepSampled) {
            drawCache.sampledCutPath = {tol, true, merge, runs, polygons, overlays};
        }
    }

    drawMultiCircleBadge(painter, craft, isClosed(), full, view);
    drawCubeBadge(painter, view, extents, testState(CubeThroughState));
    // No pen is set here: the frame uses the one left by the drawing above, as the badges restore
    // theirs.
    if (!isClosed() && vs.notClosedRectVisible)
        drawRectOutline(painter, full.boundingRect());
    // A contour whose compensation failed is cut as drawn, not by the kerf:
    // framed in red, like a lead that runs into a neighbour, until the
    // operator changes it.
    if (compensationFailed) {
        painter->setPen(pens().redSolid);
        drawRectOutline(painter, extents);
    }
}
