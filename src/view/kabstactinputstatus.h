#pragma once

// The base of the canvas interaction states. A state keeps no data of its
// own: its working points live in the view dispatcher (cachePoints and the
// other properties), so a state is a strategy chosen by its operation name.

#include <QPointF>
#include <QString>

class QPainter;

class KAbstactInputStatus
{
public:
    explicit KAbstactInputStatus(const QString &name) : name(name) {}
    virtual ~KAbstactInputStatus() = default;

    // Left button pressed; the argument is the snapped world point.
    virtual void press(const QPointF &world) { Q_UNUSED(world) }
    // Button released; the argument is the raw item point.
    virtual void release(const QPointF &point) { Q_UNUSED(point) }
    // Mouse moved; the raw item point and the flag passed by the front end.
    virtual void move(const QPointF &point, bool isPress)
    {
        Q_UNUSED(point)
        Q_UNUSED(isPress)
    }
    // Draws the state's preview.
    virtual void paint(QPainter *painter) { Q_UNUSED(painter) }
    virtual void hook() {}

    const QString name;
};
