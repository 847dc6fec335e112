// The clean-up and conversion commands of the dispatcher: polylines to
// circles, ellipses and reduced polylines, joining of loose pieces, spline,
// point, text and split conversions, removal of duplicate, overlapping and
// tiny entities, inner and outer contours, circle recognition, the one-button
// optimisation (also run after a DXF drawing is opened) and ungrouping.
//
// Every command works on this dispatcher's document and pushes its change
// as one undo step onto this dispatcher, bound to that document. Entities are
// never changed in place: a changed entity is a new one (a clone or a
// conversion) that replaces the old one in the undo step.

#include "kactiondispatch.h"
#include "kcleanupworkers.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "entity/kentityconvert.h"
#include "entity/kentityoverlap.h"
#include "entity/kentitysplit.h"
#include "craft/kstartpointrules.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// The message goes both to the log and to the main view's notifyDrawInfo signal, whichever
// dispatcher ran the command.
void tell(const QString &text)
{
    qWarning().noquote() << text;
    emit KDrawingView::instance()->notifyDrawInfo(text);
}

// A tolerance a command cannot work with is refused with a message.
bool toleranceRefused(const char *command, const char *name, double value, bool zeroAllowed)
{
    // isfinite comes first so that NaN and infinity are refused whatever zeroAllowed says. A value
    // of 0 passes for commands such as dropTiny, where it still has a meaning, and is refused for
    // mergePolyline. Negative values are refused in both cases.
    const bool ok = std::isfinite(value) && (zeroAllowed ? value >= 0.0 : value > 0.0);
    if (ok)
        return false;
    tell(QStringLiteral("%1: %2 %3 %4")
             .arg(QString::fromLatin1(command), QString::fromLatin1(name), QString::number(value),
                  KActionDispatch::tr("不是有效的精度, 已拒绝")));
    return true;
}

// The source's place in the drawing carried onto an entity made from it:
// layer, flags, cut order number, and the craft re-indexed onto the new
// entity's edges. The new entity keeps its own closed and direction bits.
void carryProperties(const KEntityHandle &source, const KEntityHandle &made)
{
    // The order matters: the properties are copied first, then both edge chains are rebuilt,
    // because remapCraft matches the edges of one chain against those of the other. With no edges
    // on either side there is nothing to map onto, so the made entity ends with an empty craft
    // map.
    source->copyPropertiesTo(made);
    source->buildEdgeChain();
    made->buildEdgeChain();
    if (!source->edgeChain.edges.empty() && !made->edgeChain.edges.empty())
        made->setCraftMap(source->edgeChain.remapCraft(made->edgeChain.edges, source->craft, true, true, true));
    else
        made->setCraftMap(KCraftMap());
    // Both dirty bits are set last, so that a cut path or bounds computed before the properties
    // and craft arrived are not taken as current.
    made->setState(KEntity::CutPathDirtyState | KEntity::BoundsDirtyState, true);
}

// The fits and the simplification see only these flattened points, not the curve itself. Their own
// tolerance of 0.001 is therefore applied to points already sampled with 0.05.
QList<QPointF> pointListOf(const KEntityHandle &e)
{
    const QPolygonF polygon = e->cutPath().toPolygon(0.05);
    return QList<QPointF>(polygon.begin(), polygon.end());
}

// A bulge of 0 on each vertex makes every segment straight. No closed flag is passed, so only the
// points themselves describe the shape.
KEntityHandle polylineThrough(const QList<QPointF> &points)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points)
        v.append(KBulgeVertex(p.x(), p.y(), 0.0));
    return makeEntity<KEntityPolyline>(v);
}

// The radius is not checked here. The graph conversions test it against 0.05 first, and
// likeCircleToCircle takes it from isLikeCircle and asks canHold afterwards.
KEntityHandle circleAt(const QPointF &centre, double radius)
{
    return makeEntity<KEntityCircle>(centre.x(), centre.y(), radius, 0.7853981633974483, false);
}

// Also used for open elliptic arcs when joining, not just for splines. The tolerance never goes
// below 0.001: a setting of 0 gives 0.001, while 0.02 stays 0.02. An infinite setting passes the
// max and is caught by the isfinite test, which falls back to 0.001.
KEntityHandle sampledSpline(const KEntityHandle &spline)
{
    const double tol = std::max(0.001, KUserSetting::instance()->splineToPolylineTol());
    const QVector<QPointF> pts = spline->toPoints(std::isfinite(tol) ? tol : 0.001);
    return polylineThrough(QList<QPointF>(pts.begin(), pts.end()));
}

// A straightened copy of a merged polyline: collinear runs become one segment.
KEntityHandle straightened(const KEntityHandle &e)
{
    // The chain has to be built before toCutPath reads it. The flat entity made from the reduced
    // path has fewer edges than the source where runs were merged, which is why its craft is
    // remapped by carryProperties and not simply copied.
    e->buildEdgeChain();
    const KEntityHandle made = cutPathToFlatEntity(e->edgeChain.toCutPath().mergeCollinearLines());
    carryProperties(e, made);
    return made;
}

} // namespace

// ---- polyline to graph ----------------------------------------------------------------------

void KActionDispatch::polylineToGraph()
{
    if (editRefused("polylineToGraph", true))
        return;
    // Exactly one entity is converted; with none or several selected the command only logs and
    // leaves the undo stack alone.
    const KEntityList selected = document()->selectedEntities();
    if (selected.size() != 1) {
        qInfo().noquote() << QStringLiteral("所选图形数量不为1！");
        return;
    }
    const KEntityHandle e = selected.first();
    QList<QPointF> points = pointListOf(e);
    QPointF centre;
    double radius = 0, a = 0, b = 0, ratio = 0, angle = 0;
    KEntityHandle made;
    // Each fit works on its own copy, so whatever it does to its list, the polyline fallback still
    // starts from the sampled points.
    QList<QPointF> forCircle = points, forEllipse = points;
    // The shapes are tried from the most specific to the most general: circle, ellipse, then
    // reduced polyline. A circle would also pass as an ellipse with equal axes, so it has to come
    // first.
    if (fitCircleToPoints(forCircle, 0.001, centre, radius)) {
        // Written as a negation so that a NaN radius is refused as well. A fit of radius 0.05 or
        // less ends the command; it does not fall through to the ellipse or the polyline.
        if (!(radius > 0.05))
            return;
        made = circleAt(centre, radius);
    } else if (fitEllipseToPoints(forEllipse, 0.001, centre, a, b, ratio, angle)) {
        // The ellipse is built unrotated over a full turn and then rotated about its own centre.
        // The factor turns the fitted angle from radians into degrees: 0.5236 becomes about 30.
        const KEntityHandle upright = makeEntity<KEntityEllipse>(centre.x(), centre.y(), a, 0.0, ratio, 0.0,
                                                                 6.283185307179586);
        made = upright->rotated(centre, angle * 57.29577951289617);
    } else {
        made = polylineThrough(simplifyPolylinePoints(points, 0.001, e->isClosed()));
    }
    if (!made || !KDocument::canHold(made))
        return;
    made->setState(KEntity::SelectedState, true);
    made->setLayer(2, true);
    // The list of removed entities is empty, so the source stays in the drawing and the new graph
    // is added beside it on layer 2.
    pushOnOwnDocument(new KModifyEntityCommand({}, {made}, QStringLiteral("polylineToGraph")));
}

// Works on each selected entity and, like polylineToGraph, adds results without removing sources.
// No ellipse is tried here, and entities that are not polylines are simply cloned onto layer 2.
void KActionDispatch::allPolylineToGraph()
{
    if (editRefused("allPolylineToGraph", true))
        return;
    KEntityList made;
    for (const KEntityHandle &e : document()->selectedEntities()) {
        KEntityHandle m;
        // The vertex count decides the route: a polyline of 199 vertices is tried as a circle and
        // cloned if the fit fails, while one of 200 is only reduced, even if it is round.
        if (e->type() == POLYLINE && static_cast<const KEntityPolyline *>(e.data())->vertexCount() >= 200) {
            m = polylineThrough(simplifyPolylinePoints(pointListOf(e), 0.001, e->isClosed()));
        } else if (e->type() == POLYLINE) {
            QList<QPointF> points = pointListOf(e);
            QPointF centre;
            double radius = 0;
            if (fitCircleToPoints(points, 0.001, centre, radius)) {
                // A circle that is too small drops out of the result alone; the other selected
                // entities are still converted.
                if (!(radius > 0.05))
                    continue;
                m = circleAt(centre, radius);
            } else {
                m = e->clone();
            }
        } else {
            m = e->clone();
        }
        if (!m || !KDocument::canHold(m))
            continue;
        // The copies are left unselected, so the selection stays on the sources, which remain in
        // the drawing.
        m->setState(KEntity::SelectedState, false);
        m->setLayer(2, true);
        made.append(m);
    }
    pushOnOwnDocument(new KModifyEntityCommand({}, made, QStringLiteral("polylineToGraph")));
}

// ---- joining ------------------------------------------------------------------------------------

namespace {

// The merge input of a list: splines sampled into polylines (W), and the
// entities that the merge replaces (R).
void collectMergeInput(const KEntityList &entities, KEntityList &work, KEntityList &replaced)
{
    // For each entity taken, one entry goes into each list. Types that are not handled enter
    // neither, so the undo step leaves them in the drawing untouched.
    for (const KEntityHandle &e : entities) {
        switch (e->type()) {
        case SPLINE: {
            // The sampled polyline is what gets merged, but the original spline is what the
            // document holds, so the original goes into the replaced list. The layer is set by
            // hand because the sample is a fresh entity.
            const KEntityHandle p = sampledSpline(e);
            p->setLayer(e->layer(), true);
            work.append(p);
            replaced.append(e);
            break;
        }
        case LINE:
        case POLYLINE:
            work.append(e);
            replaced.append(e);
            break;
        case ARC:
            // A closed arc has no free end to join. It must stay out of the replaced list too, or
            // the step would remove it with nothing in its place.
            if (!e->isClosed()) {
                work.append(e);
                replaced.append(e);
            }
            break;
        case ELLIPSE:
            // An open elliptic arc joins as the polyline through its samples.
            if (!e->isClosed()) {
                const KEntityHandle p = sampledSpline(e);
                p->setLayer(e->layer(), true);
                work.append(p);
                replaced.append(e);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

void KActionDispatch::mergePolyline()
{
    if (editRefused("mergePolyline", true))
        return;
    const double tol = KUserSetting::instance()->joinTol();
    // Zero is refused here, although splitIntersect accepts it for the same joinTol setting.
    if (toleranceRefused("mergePolyline", "joinTol", tol, false))
        return;
    KEntityList work, replaced;
    collectMergeInput(document()->selectedEntities(), work, replaced);
    const KEntityList merged = mergeConnectedEntities(work, tol);
    pushOnOwnDocument(new KModifyEntityCommand(replaced, merged, QStringLiteral("mergePolyline")));
}

// Differs from mergePolyline in three ways: it has its own tolerance setting, it can take in the
// whole drawing, and it can straighten the joined pieces before the step is pushed.
void KActionDispatch::mergeSelectedOrAllPolyline()
{
    if (editRefused("mergeSelectedOrAllPolyline", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    const double tol = s->mergePolylinejoinTol();
    if (toleranceRefused("mergeSelectedOrAllPolyline", "mergePolylinejoinTol", tol, false))
        return;
    KDocument *doc = document();
    KEntityList work, replaced;
    // Any nonzero select type joins the whole drawing, and then the selection plays no part.
    collectMergeInput(s->mergePolylineSelectType() != 0 ? doc->entities() : doc->selectedEntities(), work,
                      replaced);
    KEntityList merged = mergeConnectedEntities(work, tol);
    if (s->isFittingSameSlopeLine()) {
        // Straightening swaps entries of the merged list before it goes into the step, so join and
        // straightening are undone together. A piece whose straightened form the document cannot
        // hold stays as it was merged.
        for (KEntityHandle &e : merged) {
            const KEntityHandle straight = straightened(e);
            if (straight && KDocument::canHold(straight))
                e = straight;
        }
    }
    pushOnOwnDocument(new KModifyEntityCommand(replaced, merged, QStringLiteral("mergeSelectedOrAllPolyline")));
}

// ---- conversions ----------------------------------------------------------------------------------

void KActionDispatch::splineToPolyline()
{
    if (editRefused("splineToPolyline", true))
        return;
    KEntityList removed, added;
    for (const KEntityHandle &e : document()->selectedEntities()) {
        if (e->type() != SPLINE)
            continue;
        const KEntityHandle p = sampledSpline(e);
        // Skipping before either list is touched keeps the spline in the drawing; removing it
        // without its polyline would lose the shape.
        if (!KDocument::canHold(p))
            continue;
        carryProperties(e, p);
        removed.append(e);
        added.append(p);
    }
    // Without a spline there is no step: the scale dialog runs this after
    // every uneven scale, and an empty step there would take an undo of its own.
    if (removed.isEmpty())
        return;
    pushOnOwnDocument(new KModifyEntityCommand(removed, added, QStringLiteral("splineToPolyline")));
}

void KActionDispatch::convert2PointSelected()
{
    if (editRefused("convert2PointSelected", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (selected.isEmpty())
        return;
    KEntityList points;
    for (const KEntityHandle &e : selected) {
        // The point lies at the middle of the bounding box, not at a centroid: an entity spanning
        // 0 to 10 in x and 0 to 4 in y becomes the point (5, 2).
        const QPointF c = e->extentsRect().center();
        const KEntityHandle p = makeEntity<KEntityPoint>(c.x(), c.y());
        e->copyPropertiesTo(p);
        points.append(p);
    }
    KUserSetting::instance()->setIsModifyEntitys(true);
    pushOnOwnDocument(new KModifyEntityCommand(selected, points, QStringLiteral("convert2Point")));
}

void KActionDispatch::convertTextToPolyline()
{
    if (editRefused("convertTextToPolyline", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    // The type test is what makes the cast to KEntityText below valid.
    if (KDrawingView::instance()->selectedCount() != 1 || selected.size() != 1 || selected.first()->type() != TEXT)
        return;
    const KEntityHandle text = selected.first();
    // The outlines replace the text in one step, on its layer and with its
    // flags; no other group of the drawing is touched.
    KEntityList outlines;
    for (const KEntityHandle &e : static_cast<KEntityText *>(text.data())->cutEntities()) {
        if (!e)
            continue;
        // The outline is cloned before the text's properties are written onto it, so the entities
        // handed out by the text object stay unchanged and undo can bring the text back as it was.
        const KEntityHandle c = e->clone();
        text->copyPropertiesTo(c);
        // The outlines start without craft, since craft is indexed by edges and the text's entries
        // would not belong to these edges.
        c->setCraftMap(KCraftMap());
        c->setLayer(text->layer(), true);
        outlines.append(c);
    }
    pushOnOwnDocument(new KModifyEntityCommand({text}, outlines, QStringLiteral("setCurrentTextInfo")));
}

void KActionDispatch::splitIntersect()
{
    if (editRefused("splitIntersect", true))
        return;
    const double tol = KUserSetting::instance()->joinTol();
    if (toleranceRefused("splitIntersect", "joinTol", tol, true))
        return;
    const KEntityList selected = document()->selectedEntities();
    pushOnOwnDocument(
        new KModifyEntityCommand(selected, splitIntersectEntitys(selected, tol), QStringLiteral("splitIntersect")));
}

void KActionDispatch::splitPolyline()
{
    if (editRefused("splitPolyline", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    pushOnOwnDocument(
        new KModifyEntityCommand(selected, splitPolylineEntitys(selected), QStringLiteral("splitPolyline")));
}

// ---- clean-up --------------------------------------------------------------------------------------

void KActionDispatch::FilterIsLikeShape()
{
    if (editRefused("FilterIsLikeShape", true))
        return;
    const KEntityList duplicates = findDuplicateShapes(document()->selectedEntities());
    auto *step = new KEntityDeleteCommand(duplicates, tr("删除相同图形"));
    // QUndoStack runs a command's redo as it is pushed, so the duplicates are already handled when
    // the next line logs their number.
    pushOnOwnDocument(step);
    qInfo().noquote() << tr("删除重合图形 ") + QString::number(duplicates.size());
}

// Returns false when the edit or the tolerance is refused, and then result is not written.
// Otherwise two undo steps are pushed, one for the duplicates and one for the overlaps, and result
// holds what replaced the selection.
bool KActionDispatch::dropOverlapSelected(KEntityList *result)
{
    if (editRefused("dropOverlap", true))
        return false;
    const double tol = KUserSetting::instance()->overlapTol();
    if (toleranceRefused("dropOverlap", "overlapTol", tol, true))
        return false;
    FilterIsLikeShape();
    // The selection is read only after the duplicate step has run. A list taken earlier would
    // still name the deleted duplicates and bring them into the overlap step.
    const KEntityList selected = document()->selectedEntities();
    *result = dropOverlapEntitys(selected, tol);
    pushOnOwnDocument(new KModifyEntityCommand(selected, *result, QStringLiteral("dropOverlap")));
    return true;
}

void KActionDispatch::dropOverlap()
{
    KEntityList result;
    dropOverlapSelected(&result);
}

void KActionDispatch::dropOverlapAndJoin()
{
    KEntityList result;
    if (!dropOverlapSelected(&result))
        return;
    // What replaced the selection stays selected for the join (the overlap
    // step clears the bit of the closed contours).
    for (const KEntityHandle &e : qAsConst(result))
        if (e)
            e->setState(KEntity::SelectedState, true);
    // The selected bits were set directly on the entities, so the dispatcher has to be told before
    // the join reads the selection.
    selectionChanged();
    // The join reads its tolerance from this setting, so it must be written before the call. It
    // overwrites the user's value, which is not restored afterwards.
    KUserSetting::instance()->setMergePolylinejoinTol(0.01);
    mergeSelectedOrAllPolyline();
}

void KActionDispatch::dropTiny()
{
    if (editRefused("dropTiny", true))
        return;
    const double tol = KUserSetting::instance()->tinyTol();
    if (toleranceRefused("dropTiny", "tinyTol", tol, true))
        return;
    const KEntityList selected = document()->selectedEntities();
    KEntityList kept;
    int tiny = 0;
    for (const KEntityHandle &e : selected) {
        // Both width and height must be within the tolerance: with 0.5, a shape of 0.3 by 0.2
        // goes, but a line of 0.3 by 2 stays. Points are exempt because their extent is zero and
        // they would go at any tolerance.
        if (e->type() != POINT && e->maxX - e->minX <= tol && e->maxY - e->minY <= tol)
            ++tiny;
        else
            kept.append(e);
    }
    qInfo().noquote() << tr("删除微小图形 ") + QString::number(tiny);
    pushOnOwnDocument(new KModifyEntityCommand(selected, kept, QStringLiteral("dropTiny")));
}

void KActionDispatch::identityNegative()
{
    if (editRefused("identityNegative", true))
        return;
    KEntityList removed, added, closed;
    for (const KEntityHandle &e : document()->selectedEntities()) {
        if (!e->isClosed())
            continue;
        if (e->type() == GROUP) {
            // A closed group counts as an outer contour.
            if (e->isNegative()) {
                // The clone takes the change so that the group in the undo step keeps its old
                // side. The negative flag is held both in the entity's state and in its edge
                // chain, and the two must be cleared together.
                const KEntityHandle c = e->clone();
                c->setState(KEntity::NegativeState, false);
                c->edgeChain.setFlag(KEdgeChain::Negative, false);
                removed.append(e);
                added.append(c);
            }
        } else if (e->type() != POINT) {
            closed.append(e);
        }
    }
    // The closed contours are handed over as one list, because inner and outer can only be told by
    // comparing them with each other. Open entities and points are in neither list and stay as
    // they are.
    removed.append(closed);
    added.append(identifyInnerContours(closed));
    pushOnOwnDocument(new KModifyEntityCommand(removed, added, QStringLiteral("identityNegative")));
}

namespace {

// Shared by nagativeSelected and positiveSelected; inner chooses the side. The selected entities
// are only read, and the clones carry the new side.
void setSide(KActionDispatch *dispatch, bool inner, const QString &text)
{
    KEntityList selected = dispatch->document()->selectedEntities();
    KEntityList clones;
    for (const KEntityHandle &s : selected) {
        const KEntityHandle c = s->clone();
        LeadCraftInfo lead = craftLeadIn(s->craft);
        c->setState(KEntity::NegativeState, inner);
        c->edgeChain.setFlag(KEdgeChain::Negative, inner);
        // The lead-in is worked out anew only for a closed polyline that has one and really
        // changes side. In all other cases, such as marking an inner contour as inner again, the
        // lead read from the source is written back.
        if (s->type() == POLYLINE && s->isClosed() && s->craft.contains(KCraftKey::leadIn) && s->isNegative() != inner)
            lead = effectiveLeadIn(s->craft, inner);
        c->setLeadIn(lead);
        c->setState(KEntity::CutPathDirtyState, true);
        clones.append(c);
    }
    KUserSetting::instance()->setIsModifyEntitys(true);
    auto *step = new KModifyEntityCommand(selected, clones, text);
    // This free function binds the step to the dispatcher's document itself, and must do so before
    // push, which runs the step at once.
    step->document = dispatch->document();
    dispatch->push(step);
}

} // namespace

void KActionDispatch::nagativeSelected()
{
    if (editRefused("nagativeSelected", true))
        return;
    setSide(this, true, QStringLiteral("nagative"));
}

void KActionDispatch::positiveSelected()
{
    if (editRefused("positiveSelected", true))
        return;
    setSide(this, false, QStringLiteral("positive"));
}

void KActionDispatch::likeCircleToCircle()
{
    if (editRefused("likeCircleToCircle", true))
        return;
    const double tol = KUserSetting::instance()->circleFlyCutFuzzyRecogTol();
    if (toleranceRefused("likeCircleToCircle", "circleFlyCutFuzzyRecogTol", tol, false))
        return;
    // In cut order, without renumbering the drawing's cut order.
    KEntityList selected = document()->selectedEntities();
    if (selected.isEmpty())
        return;
    // Only the local list is sorted. Entities with equal order numbers keep their sequence from
    // the selection.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    KEntityList removed, added;
    for (const KEntityHandle &e : selected) {
        QPointF centre;
        double radius = 0;
        if (!isLikeCircle(e, centre, radius, tol))
            continue;
        const KEntityHandle c = circleAt(centre, radius);
        // Skipped entities enter neither list, so a shape that is not round enough or whose circle
        // cannot be held stays in the drawing unchanged.
        if (!KDocument::canHold(c))
            continue;
        carryProperties(e, c);
        removed.append(e);
        added.append(c);
    }
    pushOnOwnDocument(new KModifyEntityCommand(removed, added, QStringLiteral("likeCircleToCircle")));
}

// Each enabled command pushes its own undo steps and works on the selection, so everything is
// selected again before each one, as the previous command may have replaced entities. Tiny removal
// follows the join, so a short piece already joined into a long contour is no longer measured by
// itself.
void KActionDispatch::runCleanupSteps()
{
    KUserSetting *s = KUserSetting::instance();
    if (s->autoDropOverlap()) {
        selectAll();
        dropOverlap();
    }
    if (s->autoJoin()) {
        selectAll();
        mergePolyline();
    }
    if (s->autoDropTiny()) {
        selectAll();
        dropTiny();
    }
    const bool sort = s->autoOptimEntitySort();
    if (sort) {
        selectAll();
        sortCurrentSortType();
        identityNegative();
    }
    // The flag is written on every run, also as false, so that it matches whether this run sorted.
    s->setIsChangeEntitysReSort(sort);
}

void KActionDispatch::autoOptim(bool autoFitCenter)
{
    if (editRefused("autoOptim", true))
        return;
    runCleanupSteps();
    // A drawing read by the quick reader already lies on the middle of the
    // cutting range; any other drawing is moved there whole, as one step.
    if (autoFitCenter && !KUserSetting::instance()->isQuickReadFile()) {
        selectAll();
        if (document()->selectedEntities().isEmpty())
            return;
        const QRectF box = getSelectedBox();
        // The offset carries the centre of the box onto the target: with a target of (100, 50) and
        // a centre of (30, 20) it is (70, 30). A zero offset returns early, so a centred drawing
        // gets no move step.
        const QPointF offset = KDocument::quickCentringTarget() - box.center();
        if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || offset.isNull())
            return;
        // The drawing moves whole or not at all.
        const QRectF moved = box.translated(offset);
        // All four edges of the moved box are tested before anything moves. The negated comparison
        // also catches NaN, which would pass a plain test for being greater than 1e9.
        for (double v : {moved.left(), moved.right(), moved.top(), moved.bottom()})
            if (!(std::fabs(v) <= 1e9)) {
                qWarning("autoOptim: centring would take the drawing outside the drawing range; it stays");
                return;
            }
        tanslateSelected(offset.x(), offset.y());
        // The view follows the drawing to where it now lies.
        (this == instance() ? KDrawingView::instance() : KDrawingView::slaveInstance())->fitAll();
    }
}

void KActionDispatch::autoOptim() { autoOptim(true); }

// ---- ungrouping ----------------------------------------------------------------------------------------

void KActionDispatch::breakupSelected()
{
    if (editRefused("breakupSelected", true))
        return;
    KEntityList groups, members;
    for (const KEntityHandle &e : document()->selectedEntities()) {
        if (e->type() != GROUP)
            continue;
        // The group is listed for removal before its children are looked at, so an empty group
        // disappears with nothing in its place. The check that follows also guards the call to
        // first().
        groups.append(e);
        const auto *g = static_cast<const KEntityGroup *>(e.data());
        if (g->children().isEmpty())
            continue;
        // The first child alone decides for the whole group: if it carries the fly-cut state, the
        // group's originals come back in place of its children.
        members.append(g->children().first()->testState(KEntity::FlyCutGroupState) ? g->originals() : g->children());
    }
    pushOnOwnDocument(new KModifyEntityCommand(groups, members, QStringLiteral("breakupSelected")));
    for (const KEntityHandle &e : members)
        e->setState(KEntity::SelectedState, true);
    setSelectTypeA(true);
}

// Takes the groups of the whole drawing, selected or not, and replaces each with what
// flattenEntity returns, where breakupSelected uses the group's own children or originals.
void KActionDispatch::breakupAllSelected()
{
    if (editRefused("breakupAllSelected", true))
        return;
    KEntityList groups, members;
    for (const KEntityHandle &e : document()->entities()) {
        if (e->type() != GROUP)
            continue;
        groups.append(e);
        members.append(flattenEntity(e, true, true));
    }
    pushOnOwnDocument(new KModifyEntityCommand(groups, members, QStringLiteral("breakupAllSelected")));
    // The members are selected after the push, directly on the entities and outside the undo step.
    for (const KEntityHandle &e : members)
        e->setState(KEntity::SelectedState, true);
    setSelectTypeA(true);
}
