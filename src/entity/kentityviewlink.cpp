/*
 * Hands view values to entity code without depending on the view's class: the main view is held as
 * a plain QObject and read or called by property and method name. An absent view, or a value that
 * cannot be used, yields a neutral default. drawState does not use the main view; it asks the
 * installed reader function or falls back on the painter.
 */
#include "kentityviewlink.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QVariant>

#include <atomic>
#include <cmath>

namespace {
QPointer<QObject> &mainViewPointer()
{
    // The QPointer turns null when the view is destroyed, so callers see no view rather than a
    // dangling pointer.
    static QPointer<QObject> view;
    return view;
}

std::atomic<KEntityViewLink::ViewStateReader> &readerSlot()
{
    static std::atomic<KEntityViewLink::ViewStateReader> reader{nullptr};
    return reader;
}

bool usableFactor(double f)
{
    return std::isfinite(f) && f > 0.0;
}

bool usablePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}
} // namespace

namespace KEntityViewLink {

void setMainView(QObject *view)
{
    mainViewPointer() = view;
}

QObject *mainView()
{
    return mainViewPointer().data();
}

double mainViewFactor()
{
    QObject *view = mainView();
    if (!view)
        return 1.0;
    // Stays false when the property is missing or not numeric, which then reads as 1.
    bool ok = false;
    const double factor = view->property("factor").toDouble(&ok);
    return ok && usableFactor(factor) ? factor : 1.0;
}

QPointF mainViewOffset()
{
    QObject *view = mainView();
    if (!view)
        return QPointF();
    const QPointF offset = view->property("offset").toPointF();
    return usablePoint(offset) ? offset : QPointF();
}

bool notClosedRedVisible()
{
    QObject *view = mainView();
    return view && view->property("notClosedRedVisible").toBool();
}

void requestMainViewUpdate()
{
    if (QObject *view = mainView())
        QMetaObject::invokeMethod(view, "notifyUpdate", Qt::DirectConnection);
}

void notifyMainViewWarning(const QString &text, int level)
{
    // From another thread this call is queued, with the arguments copied.
    if (QObject *view = mainView())
        QMetaObject::invokeMethod(view, "notifyWarning", Qt::AutoConnection, Q_ARG(QString, text), Q_ARG(int, level));
}

void setViewStateReader(ViewStateReader reader)
{
    readerSlot().store(reader);
}

KViewDrawState drawState(const KDrawingView *view, const QPainter *painter)
{
    KViewDrawState state;
    const ViewStateReader reader = readerSlot().load();
    if (view && reader) {
        state = reader(view);
    } else if (painter) {
        const QTransform t = painter->worldTransform();
        state.factor = t.m11();
        state.offset = QPointF(t.dx(), t.dy());
    }
    // Checked for both sources: a mirrored painter with m11 = -2 also ends at 1.
    if (!usableFactor(state.factor))
        state.factor = 1.0;
    if (!usablePoint(state.offset))
        state.offset = QPointF();
    return state;
}

} // namespace KEntityViewLink
