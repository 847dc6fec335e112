#include "s_select.h"

#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QGuiApplication>
#include <QPainter>

void s_select::press(const QPointF &world)
{
    Q_UNUSED(world)
    KViewDispatch *d = KViewDispatch::instance();
    KDrawingView *view = KDrawingView::instance();
    QList<QPointF> points = d->cachePoints();
    if (points.isEmpty()) {
        const QPointF w = view->screenToWorld(d->currentMousePos());
        points = {w, w};
    }
    d->setCachePoints(points);
    emit view->notifyUpdate();
}

void s_select::release(const QPointF &point)
{
    Q_UNUSED(point)
    KViewDispatch *d = KViewDispatch::instance();
    KDrawingView *view = KDrawingView::instance();
    const QList<QPointF> points = d->cachePoints();
    if (!points.isEmpty()) {
        const bool toggle = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        d->hooks().select(view->worldToScreen(points.first()), d->currentMousePos(), toggle);
        d->clearCachePoints();
    }
    emit view->notifyUpdate();
}

void s_select::paint(QPainter *painter)
{
    KViewDispatch *d = KViewDispatch::instance();
    KDrawingView *view = KDrawingView::instance();
    const QList<QPointF> points = d->cachePoints();
    if (points.size() < 2)
        return;
    const QPointF a = view->worldToScreen(points.at(0));
    const QPointF b = view->worldToScreen(points.at(1));
    const bool leftwards = a.x() > b.x();
    painter->setPen(Qt::transparent);
    painter->setBrush(leftwards ? QColor(0, 53, 53, 200) : QColor(0, 0, 100, 200));
    painter->drawRect(int(a.x()), int(a.y()), int(b.x() - a.x() + 1), int(b.y() - a.y() + 1));
    d->drawGrid(painter);
    QPen outline(leftwards ? QColor(100, 80, 100, 255) : QColor(100, 100, 0, 255), 1.0,
                 leftwards ? Qt::CustomDashLine : Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (leftwards)
        outline.setDashPattern({3.0, 3.0});
    painter->setPen(outline);
    painter->setBrush(Qt::transparent);
    painter->drawRect(int(a.x()), int(a.y()), int(b.x() - a.x()), int(b.y() - a.y()));
}
