/*
 * Turns canvas clicks into craft edits by passing a point, or a line gathered over two presses, to
 * the dispatcher's editing object. The two-press tools keep their state in the dispatcher's cache
 * points as start, filler, end, and their paint draws that pending line. Storing the list through
 * finish also requests a repaint, and an empty list makes the next press start afresh.
 */
#include "s_craft.h"

#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

#include <QPainter>

namespace {

KViewDispatch *canvas()
{
    return KViewDispatch::instance();
}

KViewEditing *edit()
{
    return canvas()->editing();
}

void finish(const QList<QPointF> &points)
{
    canvas()->setCachePoints(points);
    emit canvas()->view()->notifyUpdate();
}

// A solid white line from the first to the third cached point.
void paintLine(QPainter *painter, const QPen &pen)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (!painter || points.size() < 3)
        return;
    const KDrawingView *view = canvas()->view();
    painter->setPen(pen);
    painter->drawLine(QLineF(view->worldToScreen(points.at(0)), view->worldToScreen(points.at(2))));
}

} // namespace

void s_appointStartPoint::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty())
        points = {world, QPointF(0, 0), world};
    else if (points.size() > 2)
        points[2] = world;
    else
        return finish(points);
    // The editing side is asked on the first press too, when both ends are the same point. True
    // drops the pending line; false keeps its first point, so the next press tries again with its
    // own position at index 2.
    if (edit()->setStartPoint(points))
        points.clear();
    else
        points = {points.at(0), QPointF(0, 0), world};
    finish(points);
}

void s_appointStartPoint::paint(QPainter *painter)
{
    // The pen the dispatcher prepared: dashed white.
    if (painter)
        paintLine(painter, painter->pen());
}

void s_appointCoolPoint::press(const QPointF &world)
{
    edit()->appendCoolPoint(world);
}

void s_manualMicojoint::press(const QPointF &world)
{
    edit()->manualMicojoint(world);
}

void s_setEntityOrder::press(const QPointF &world)
{
    edit()->manualSetEntityOrder(world);
}

void s_releaseAngle::press(const QPointF &world)
{
    edit()->setReleaseAngle(world);
    // The empty list discards whatever was cached and repaints after the edit.
    finish({});
}

void s_reverseAngle::press(const QPointF &world)
{
    edit()->setReverseAngle(world);
    finish({});
}

void s_bridgeLink::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty()) {
        points = {world, QPointF(0, 0), world};
        emit canvas()->view()->notifyDrawInfo(QObject::tr("请指定终点"));
    } else if (points.size() > 2) {
        // The line ends at the cached last point, not at this press's argument: [A, (0, 0), B]
        // gives A to B.
        edit()->bridgeLink(QLineF(points.first(), points.last()));
        points.clear();
    }
    finish(points);
}

void s_bridgeLink::paint(QPainter *painter)
{
    paintLine(painter, QPen(Qt::white));
}

void s_sortAnyAngle::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty()) {
        points = {world, QPointF(0, 0), world};
    } else if (points.size() > 2) {
        edit()->sortAnyAngleDir(QLineF(points.at(0), points.at(2)));
        points.clear();
    }
    finish(points);
}

void s_sortAnyAngle::paint(QPainter *painter)
{
    paintLine(painter, QPen(Qt::white));
}
