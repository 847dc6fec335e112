/*
 * Lets the mouse extend, trim or split curves, with the geometry done by KCurseTools and each
 * change pushed as one undo command. For extend and trim, move caches the cursor in pixels, and
 * both press and paint convert that cached point to world coordinates, so the preview and the
 * click work from the same position. Without a cached point they do nothing. Splitting has no
 * preview and uses the release position directly.
 */
#include "s_curse.h"

#include "view/kcursetools.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

#include "document/kdocument.h"
#include "settings/kmessageservice.h"

#include <QPainter>
#include <QUndoStack>

namespace {

KViewDispatch *canvas()
{
    return KViewDispatch::instance();
}

// The world point of the first cached point (screen pixels); false when none.
bool cachedWorld(QPointF &world)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty())
        return false;
    // The conversion happens at use, so after a zoom or pan the same pixel gives the world point
    // now under it.
    world = canvas()->view()->screenToWorld(points.first());
    return true;
}

double pickTolerance()
{
    // Five pixels expressed in world units: at factor 2 the tolerance is 2.5. A zero, negative or
    // NaN factor gives 0 instead of a division.
    const double factor = canvas()->view()->factor();
    return factor > 0.0 ? 5.0 / factor : 0.0;
}

void keepMouse(const QPointF &point)
{
    canvas()->setCachePoints({point, point});
}

void push(const KEntityList &oldEntities, const KEntityList &newEntities, const char *text)
{
    // QUndoStack::push takes ownership of the command and runs its redo at once, so the edit is
    // applied here and callers must not apply it again.
    canvas()->editing()->undoStack()->push(
        new KModifyEntityCommand(oldEntities, newEntities, QString::fromLatin1(text)));
}

} // namespace

void s_extendCurse::press(const QPointF &world)
{
    Q_UNUSED(world)
    QPointF p;
    if (!cachedWorld(p))
        return;
    const KDocument *doc = KDocument::currentDocument();
    const KEntityHandle picked = KCurseTools::pickEntityNearCursor(doc, p, pickTolerance());
    if (!KCurseTools::isExtendable(picked))
        return;
    ExtensionBoundary boundary;
    const KEntityHandle made = KCurseTools::extendedEntity(doc, picked, p, &boundary);
    // An invalid boundary ends the press silently. The warning below is reached only when the
    // boundary is valid but no new entity came back.
    if (!boundary.valid)
        return;
    if (!made) {
        KMessageService::warning(QObject::tr("注意"), QObject::tr("无法找到延伸边界"), KMessageService::Ok,
                                 KMessageService::Ok);
        emit canvas()->view()->notifyUpdate();
        return;
    }
    push({picked}, {made}, "extendCurse");
}

void s_extendCurse::move(const QPointF &point, bool isPress)
{
    Q_UNUSED(isPress)
    keepMouse(point);
}

void s_extendCurse::paint(QPainter *painter)
{
    QPointF q;
    if (!painter || !cachedWorld(q))
        return;
    const KDocument *doc = KDocument::currentDocument();
    // The pick uses the same point and tolerance as press, so the highlighted curve is the one a
    // click would take.
    const KEntityHandle picked = KCurseTools::pickEntityNearCursor(doc, q, pickTolerance());
    KCurseTools::ExtendChoice choice;
    if (!KCurseTools::chooseExtendEnd(picked, q, choice))
        return;
    const ExtensionBoundary b =
        KCurseTools::findExtensionBoundary(doc, choice.contour, choice.curve, picked, choice.atStart);
    if (!b.valid)
        return;
    const KDrawingView *view = canvas()->view();
    KCurseTools::paintEdge(painter, view, b.endEdge, KCurseTools::thickPen());
    KCurseTools::paintEdge(painter, view, b.extension, KCurseTools::thinPen());
}

void s_trimCurse::press(const QPointF &world)
{
    Q_UNUSED(world)
    QPointF p;
    if (!cachedWorld(p))
        return;
    KEntityHandle picked;
    const KEntityHandle result = KCurseTools::trimAt(KDocument::currentDocument(), p, &picked);
    if (!result)
        return;
    push({picked}, {result}, "trimCurse");
}

void s_trimCurse::move(const QPointF &point, bool isPress)
{
    Q_UNUSED(isPress)
    keepMouse(point);
}

void s_trimCurse::paint(QPainter *painter)
{
    QPointF p;
    if (!painter || !cachedWorld(p))
        return;
    const KDrawingView *view = canvas()->view();
    for (const KEdge &edge : KCurseTools::trimHighlightEdges(KDocument::currentDocument(), p))
        KCurseTools::paintEdge(painter, view, edge, KCurseTools::thickPen());
}

void s_separateCurse::release(const QPointF &point)
{
    const QPointF p = canvas()->view()->screenToWorld(point);
    KEntityHandle picked;
    const KEntityList pieces = KCurseTools::separateAt(KDocument::currentDocument(), p, &picked);
    // Only a split into exactly two pieces is recorded; the command then replaces one entity with
    // two.
    if (pieces.size() != 2)
        return;
    push({picked}, pieces, "trimCurse");
}
