/*
 * Represents one location as an entity with the same transform interface as the others.
 * Construction checks the coordinates and gives the point a tiny box; a shift adds offsets
 * directly, and scaling, rotation and shear share one mapping step. Arguments that fail their
 * check yield a clone. Drawing fits the size to the main view's zoom.
 */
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
    // A refused point is moved to the origin before its extents are set.
    if (!usableGeometry({x, y})) {
        m_x = m_y = 0.0;
        refuseGeometry();
    }
    setState(ClosedState, false);
    // The 1e-5 on each side keeps the box from being null, which a QRectF union would ignore.
    setExtents(m_x, m_y, m_x + 1e-5, m_y + 1e-5);
}

KEntityPoint::~KEntityPoint() = default;

KEntityHandle KEntityPoint::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    // Uses the deferred constructor, so the edge chain is not built here; copyPropertiesTranslated
    // receives the same shift.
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
    // The full constructor checks the mapped position again and builds the chain.
    KEntityHandle copy = makeEntity<KEntityPoint>(p.x(), p.y());
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityPoint::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!usableFactors(sx, sy))
        return clone();
    return mappedCopy(scaling(sx, sy), centre);
}

KEntityHandle KEntityPoint::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    return mappedCopy(rotation(degrees), centre);
}

KEntityHandle KEntityPoint::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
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

int KEntityPoint::chainNumbers(double *out, int capacity) const
{
    return writeChainNumbers({m_x, m_y}, out, capacity);
}

void KEntityPoint::draw(QPainter *painter, KDrawingView *view)
{
    Q_UNUSED(view)
    if (!painter)
        return;
    // The radius shrinks as the zoom grows: at a factor of 2 it is 1.5 drawing units, at 0.5 it is
    // 6.
    const double radius = 3.0 / KEntityViewLink::mainViewFactor();
    // A fully transparent pen leaves only the filled disc, with no outline to widen it. The
    // painter keeps this pen and brush afterwards.
    painter->setPen(QColor(0, 0, 0, 0));
    painter->setBrush(QBrush(displayColor(), Qt::SolidPattern));
    painter->drawEllipse(QPointF(m_x, m_y), radius, radius);
}

// Start and end are the same location, so the point has no length.
QPointF KEntityPoint::startPoint() const
{
    return QPointF(m_x, m_y);
}

QPointF KEntityPoint::endPoint() const
{
    return QPointF(m_x, m_y);
}
