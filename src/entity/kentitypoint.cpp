#include "kentitypoint.h"

#include "kentitytransform_p.h"
#include "kentityviewlink.h"

#include <QPainter>

using namespace KEntityTransform;

KEntityPoint::KEntityPoint(double x, double y)
    : KEntityPoint(x, y, DeferredChain)
{
    buildEdgeChain();
}

KEntityPoint::KEntityPoint(double x, double y, DeferredChainTag)
    : m_x(x), m_y(y)
{
    setState(ClosedState, false);
    setExtents(x, y, x + 1e-5, y + 1e-5);
}

KEntityPoint::~KEntityPoint() = default;

KEntityHandle KEntityPoint::translated(double dx, double dy) const
{
    KEntityHandle moved = makeEntity<KEntityPoint>(m_x + dx, m_y + dy, DeferredChain);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntityPoint::clone() const
{
    KEntityHandle copy = makeEntity<KEntityPoint>(m_x, m_y);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityPoint::reversed() const
{
    return clone();
}

KEntityHandle KEntityPoint::mappedCopy(const QTransform &t, const QPointF &centre) const
{
    const QPointF p = mapAbout(t, centre, QPointF(m_x, m_y));
    KEntityHandle copy = makeEntity<KEntityPoint>(p.x(), p.y());
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityPoint::scaled(const QPointF &centre, double sx, double sy) const
{
    return mappedCopy(scaling(sx, sy), centre);
}

KEntityHandle KEntityPoint::rotated(const QPointF &centre, double degrees) const
{
    return mappedCopy(rotation(degrees), centre);
}

KEntityHandle KEntityPoint::sheared(const QPointF &centre, double shx, double shy) const
{
    return mappedCopy(shearing(shx, shy), centre);
}

QVector<QPointF> KEntityPoint::toPoints(double tolerance) const
{
    Q_UNUSED(tolerance)
    return {QPointF(m_x, m_y)};
}

QPointF KEntityPoint::nearestPoint(const QPointF &point) const
{
    Q_UNUSED(point)
    return QPointF(m_x, m_y);
}

QList<double> KEntityPoint::params() const
{
    return {m_x, m_y};
}

void KEntityPoint::draw(QPainter *painter, KDrawingView *view)
{
    Q_UNUSED(view)
    if (!painter)
        return;
    const double radius = 3.0 / KEntityViewLink::mainViewFactor();
    painter->setPen(QColor(0, 0, 0, 0));
    painter->setBrush(QBrush(displayColor(), Qt::SolidPattern));
    painter->drawEllipse(QPointF(m_x, m_y), radius, radius);
}

QPointF KEntityPoint::startPoint() const
{
    return QPointF(m_x, m_y);
}

QPointF KEntityPoint::endPoint() const
{
    return QPointF(m_x, m_y);
}
