/*
 * Turns mouse events into selecting, dragging, pasting and measuring on the drawing. The tools
 * here hold no state of their own: what has to survive between events sits in the dispatcher's
 * cached points, the view's drag displacement and the editing side's flags. A press in the select
 * tool either opens a rubber band or records a start point and switches the operation to drag;
 * drag and paste switch back to select when they finish. World units and item pixels are both in
 * use, so a point has to be converted before it is compared or drawn.
 */
#include "s_select.h"

#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitylist.h"
#include "settings/kusersetting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// World units, tested per axis: a displacement of (0.0005, 0.0005) still counts as a click,
// (0.002, 0) as a drag.
constexpr double kDragClick = 0.001;

KViewDispatch *canvas()
{
    return KViewDispatch::instance();
}

bool held(Qt::KeyboardModifier key)
{
    return canvas()->editing()->keyboardModifiers() & key;
}

void resetDrag(KDrawingView *view)
{
    view->setDragX(0.0);
    view->setDragY(0.0);
}

// The paste offset: the mouse (third cached point, item pixels) in world
// units minus the copy buffer's centre. False without a usable point.
bool pasteOffset(QPointF &offset)
{
    const QList<QPointF> points = canvas()->cachePoints();
    KDocument *doc = KDocument::currentDocument();
    if (points.size() < 3 || !doc)
        return false;
    // The paste tool's cached mouse point is in pixels, so the current zoom and pan apply on every
    // call. With the mouse at world (100, 50) and the buffer centred on (20, 10) the offset is
    // (80, 40).
    const QPointF at = canvas()->view()->screenToWorld(points.at(2));
    offset = at - entitysBoundingRect(doc->copyEntities).center();
    // The preview and the paste both depend on this test, so neither moves entities by an infinite
    // or NaN offset.
    return std::isfinite(offset.x()) && std::isfinite(offset.y());
}

// Whether a press at mouse, whose snap among the selected entities gave g,
// lies on a selected entity. That snap also offers the work origin, which
// belongs to no entity: a press on the origin starts a drag only when a
// selected entity runs under the mouse too, else it starts a window.
bool onSelectedEntity(const QPointF &mouse, const QPointF &g, const KDrawingView *view)
{
    // A snap that gives the mouse position back is read as no hit.
    if (g == mouse)
        return false;
    const QPointF origin = view->worldToScreen(KUserSetting::instance()->currentRelativeZero());
    if (!(g == origin))
        return true;
    const KDocument *doc = KDocument::currentDocument();
    // Here the snap landed on the work origin, so the document is asked about its selected
    // entities alone. Without a document the press opens a window.
    return doc && doc->nearestPointSelected(mouse) != mouse;
}

} // namespace

void s_select::press(const QPointF &world)
{
    Q_UNUSED(world)
    KViewDispatch *d = canvas();
    KDrawingView *view = d->view();
    KViewEditing *edit = d->editing();
    QList<QPointF> points = d->cachePoints();
    const QPointF mouse = d->currentMousePos();
    const QPointF g = edit->getSnapPointSelected(mouse);
    if (onSelectedEntity(mouse, g, view)) {
        // On a characteristic point of a selected entity: a drag starts.
        edit->setHasDragCopy(false);
        // The start is the snapped point, not the raw mouse position, so the grabbed point itself
        // lands on the target: grabbed at (10, 10) and snapped to (25, 10), the selection moves by
        // exactly (15, 0).
        d->setOldForDrag(view->screenToWorld(g));
        // The copy flag was cleared just before and is set only here; s_drag::release pastes only
        // when it finds the flag set.
        if (held(Qt::ControlModifier)) {
            edit->copyEntity();
            edit->setHasDragCopy(true);
        }
        d->setCurrentOperation(QStringLiteral("drag"));
    } else if (points.isEmpty()) {
        // Both corners start at the press, so paint has its two points at once. They are kept in
        // world units and stay on the drawing if the view moves.
        const QPointF w = view->screenToWorld(mouse);
        points = {w, w};
    }
    d->setCachePoints(points);
    emit view->notifyUpdate();
}

void s_select::release(const QPointF &point)
{
    Q_UNUSED(point)
    KViewDispatch *d = canvas();
    KDrawingView *view = d->view();
    const QList<QPointF> points = d->cachePoints();
    // No cached point means no rubber band is open, and the release selects nothing.
    if (!points.isEmpty()) {
        // The first corner goes back to pixels to match the mouse position. The far corner is the
        // mouse itself, not the second cached point.
        d->hooks().select(view->worldToScreen(points.first()), d->currentMousePos(), held(Qt::ShiftModifier));
        d->clearCachePoints();
        emit view->notifyUpdate();
    }
}

void s_select::paint(QPainter *painter)
{
    KViewDispatch *d = canvas();
    KDrawingView *view = d->view();
    const QList<QPointF> points = d->cachePoints();
    if (points.size() < 2)
        return;
    const QPointF a = view->worldToScreen(points.at(0));
    const QPointF b = view->worldToScreen(points.at(1));
    const bool leftwards = a.x() > b.x();
    painter->setPen(Qt::transparent);
    painter->setBrush(leftwards ? QColor(0, 53, 53, 200) : QColor(0, 0, 100, 200));
    // The fill is one pixel larger than the outline rectangle because a one-pixel pen draws past
    // the right and bottom edges. From (10, 10) to (30, 20) the fill is 21 by 11 and the outline
    // is given as 20 by 10.
    painter->drawRect(int(a.x()), int(a.y()), int(b.x() - a.x() + 1), int(b.y() - a.y() + 1));
    // The grid is drawn again between fill and outline, otherwise the nearly opaque fill would
    // hide it.
    d->drawGrid(painter);
    QPen outline(leftwards ? QColor(100, 80, 100, 255) : QColor(100, 100, 0, 255), 1.0,
                 leftwards ? Qt::CustomDashLine : Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (leftwards)
        outline.setDashPattern({3.0, 3.0});
    painter->setPen(outline);
    painter->setBrush(Qt::transparent);
    painter->drawRect(int(a.x()), int(a.y()), int(b.x() - a.x()), int(b.y() - a.y()));
}

// ---- drag ------------------------------------------------------------------------------

void s_drag::move(const QPointF &point, bool isPress)
{
    Q_UNUSED(point)
    Q_UNUSED(isPress)
    KViewDispatch *d = canvas();
    // With Ctrl held the selection stays where it is, since the release may paste a copy instead.
    if (held(Qt::ControlModifier) || KUserSetting::instance()->disableDragEntity())
        return;
    KDrawingView *view = d->view();
    const QPointF s = view->screenToWorld(d->hooks().snapPoint(d->currentMousePos()));
    // The whole way from the start point, not a step since the last move, so the displacement is
    // replaced and no rounding adds up.
    const QPointF delta = s - d->oldForDrag();
    if (std::isfinite(delta.x()) && std::isfinite(delta.y())) {
        view->setDragX(delta.x());
        view->setDragY(delta.y());
    }
    emit view->notifyUpdate();
}

void s_drag::release(const QPointF &point)
{
    Q_UNUSED(point)
    KViewDispatch *d = canvas();
    KDrawingView *view = d->view();
    KViewEditing *edit = d->editing();
    // Ctrl must be down at the press, which made the copy, and still be down now. Let go early,
    // the gesture ends as a plain move or click.
    if (held(Qt::ControlModifier) && edit->hasDragCopy()) {
        resetDrag(view);
        d->setCurrentOperation(QStringLiteral("select"));
        edit->toPasteEntitysState();
        return;
    }
    if (std::abs(view->dragX()) > kDragClick || std::abs(view->dragY()) > kDragClick) {
        // No offset is passed, so the displacement is cleared only after this call.
        edit->translateSelected();
    } else {
        const QPointF mouse = d->currentMousePos();
        // Passing the mouse as both corners makes the selection a click.
        d->hooks().select(mouse, mouse, held(Qt::ShiftModifier));
    }
    resetDrag(view);
    d->setCurrentOperation(QStringLiteral("select"));
}

// ---- paste -----------------------------------------------------------------------------

void s_pasteEntitys::move(const QPointF &point, bool isPress)
{
    Q_UNUSED(isPress)
    QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    points[2] = point;
    canvas()->setCachePoints(points);
}

void s_pasteEntitys::press(const QPointF &world)
{
    Q_UNUSED(world)
    KViewDispatch *d = canvas();
    KViewEditing *edit = d->editing();
    QPointF offset;
    // Without a usable offset the tool stays active, and a later press can still place the buffer.
    if (!pasteOffset(offset))
        return;
    edit->pasteEntitys(offset);
    d->setCurrentOperation(QStringLiteral("select"));
    edit->sortCurrentSortType();
    // Extra steps for a buffer that came from an import. Clearing the flag at the end keeps the
    // next ordinary paste from repeating them.
    if (edit->importOperate()) {
        edit->autoOptim(true);
        edit->selectInverted();
        edit->setImportOperate(false);
    }
}

void s_pasteEntitys::paint(QPainter *painter)
{
    KDocument *doc = KDocument::currentDocument();
    QPointF offset;
    if (!painter || !doc || !pasteOffset(offset))
        return;
    KDrawingView *view = canvas()->view();
    // Groups, texts, hatches and barcodes by their pieces.
    const KEntityList entities = flattenEntitys(doc->copyEntities, false, false);
    // The limit counts flattened pieces: a single group of 1500 lines is already drawn as
    // rectangles.
    if (entities.size() <= fullPreviewLimit) {
        // A temporary document takes translated copies, so the copy buffer keeps its own
        // coordinates until the press.
        KDocument preview;
        for (const KEntityHandle &e : entities)
            if (e)
                preview.addEntity(e->translated(offset.x(), offset.y()), false);
        KDrawingView::drawClippedDocument(&preview, painter, int(view->width()), int(view->height()),
                                          view->factor(), view->offset());
        return;
    }
    painter->setPen(Qt::gray);
    painter->setBrush(Qt::transparent);
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        const QRectF r = e->extentsRect().translated(offset);
        const QPointF a = view->worldToScreen(r.topLeft());
        const QPointF b = view->worldToScreen(r.bottomRight());
        // The conversion to pixels can swap the corners; normalizing keeps width and height
        // positive.
        painter->drawRect(QRectF(a, b).normalized());
    }
}

// ---- measure ---------------------------------------------------------------------------

void s_measure::press(const QPointF &world)
{
    KViewDispatch *d = canvas();
    KDrawingView *view = d->view();
    QList<QPointF> points = d->cachePoints();
    if (points.isEmpty()) {
        // The live end starts on the first point, so the preview has length zero until that end is
        // changed.
        points = {world, QPointF(0, 0), world};
        emit view->notifyDrawInfo(QObject::tr("请指定终点"));
    } else if (points.size() > 2) {
        // The end is the cached live point, not the world argument of this press. From (0, 0) to
        // (3, 4) the report gives length 5.0000, horizontal 3.0000 and vertical 4.0000.
        const double dx = std::abs(points.at(0).x() - points.at(2).x());
        const double dy = std::abs(points.at(0).y() - points.at(2).y());
        const double dist = std::sqrt(dx * dx + dy * dy);
        emit view->notifyDrawInfo(QString::asprintf("测量长度:%.4lf  横距:%.4lf  竖距:%.4lf", dist, dx, dy));
        points.clear();
    }
    d->setCachePoints(points);
    emit view->notifyUpdate();
}

void s_measure::paint(QPainter *painter)
{
    KViewDispatch *d = canvas();
    KDrawingView *view = d->view();
    const QList<QPointF> points = d->cachePoints();
    if (!painter || points.size() < 3)
        return;
    const QPointF a = view->worldToScreen(points.at(0));
    const QPointF b = view->worldToScreen(points.at(2));
    painter->setPen(QPen(Qt::white));
    painter->drawLine(QLineF(a, b));
    // Measured between the world points, so the figure does not change with the zoom as the drawn
    // line does.
    const double dist = QLineF(points.at(0), points.at(2)).length();
    QFont font = painter->font();
    font.setPixelSize(18);
    painter->setFont(font);
    painter->drawText(b + QPointF(5, 0), QString::asprintf("%.4lf", dist));
}
