#include "kentityline.h"

#include "kentitytransform_p.h"

#include "geometry/klinehelpers.h"

#include <algorithm>

using namespace KEntityTransform;

KEntityLine::KEntityLine(double x1, double y1, double x2, double y2)
    : KEntityLine(x1, y1, x2, y2, DeferredChain)
{
    buildEdgeChain();
}

KEntityLine::KEntityLine(double x1, double y1, double x2, double y2, DeferredChainTag)
    : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2)
{
    setState(ClosedState, false);
    setState(ClockwiseState, true);
    setExtents(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1e-10, std::max(y1, y2) + 1e-10);
}

KEntityLine::~KEntityLine() = default;

KEntityHandle KEntityLine::translated(double dx, double dy) const
{
    KEntityHandle moved = makeEntity<KEntityLine>(m_x1 + dx, m_y1 + dy, m_x2 + dx, m_y2 + dy, DeferredChain);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntityLine::clone() const
{
    KEntityHandle copy = makeEntity<KEntityLine>(m_x1, m_y1, m_x2, m_y2);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityLine::reversed() const
{
    KEntityHandle copy = makeEntity<KEntityLine>(m_x2, m_y2, m_x1, m_y1);
    copyPropertiesTo(copy);
    copy->remapEdgeCraftReversed();
    return copy;
}

KEntityHandle KEntityLine::mappedCopy(const QTransform &t, const QPointF &centre) const
{
    const QPointF a = mapAbout(t, centre, QPointF(m_x1, m_y1));
    const QPointF b = mapAbout(t, centre, QPointF(m_x2, m_y2));
    KEntityHandle copy = makeEntity<KEntityLine>(a.x(), a.y(), b.x(), b.y());
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityLine::scaled(const QPointF &centre, double sx, double sy) const
{
    return mappedCopy(scaling(sx, sy), centre);
}

KEntityHandle KEntityLine::rotated(const QPointF &centre, double degrees) const
{
    return mappedCopy(rotation(degrees), centre);
}

KEntityHandle KEntityLine::sheared(const QPointF &centre, double shx, double shy) const
{
    return mappedCopy(shearing(shx, shy), centre);
}

QVector<QPointF> KEntityLine::toPoints(double tolerance) const
{
    Q_UNUSED(tolerance)
    return {QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)};
}

QPointF KEntityLine::nearestPoint(const QPointF &point) const
{
    return projectPointOnLine(m_x1, m_y1, m_x2, m_y2, point);
}

QList<double> KEntityLine::params() const
{
    return {m_x1, m_y1, m_x2, m_y2};
}
