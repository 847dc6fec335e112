/*
 * Holds a straight segment as four coordinates and hands out changed copies of it; the transforms
 * are const and leave the source as it is. The public constructor runs the deferred one, which
 * checks the numbers and sets state and extents, and then builds the edge chain. Scaling, rotation
 * and shear check their arguments and pass a matrix to one shared mapping step, while a shift adds
 * its offsets directly. Arguments that fail the check yield a clone.
 */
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
    // Coordinates that fail the check are all zeroed before the extents are computed, so a refused
    // line has its box at the origin.
    if (!usableGeometry({x1, y1, x2, y2})) {
        m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
        refuseGeometry();
    }
    setState(ClosedState, false);
    setState(ClockwiseState, true);
    // The 1e-10 on the far sides gives a horizontal or vertical line a box with some height or
    // width at modest coordinates.
    setExtents(std::min(m_x1, m_x2), std::min(m_y1, m_y2), std::max(m_x1, m_x2) + 1e-10,
               std::max(m_y1, m_y2) + 1e-10);
}

KEntityLine::~KEntityLine() = default;

KEntityHandle KEntityLine::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    // The deferred constructor leaves the edge chain unbuilt here, unlike in the other copies; the
    // property copy is told the shift instead.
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
    // Runs after the properties are copied, because it works on the copy, whose ends are already
    // swapped.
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
    if (!usableFactors(sx, sy))
        return clone();
    return mappedCopy(scaling(sx, sy), centre);
}

KEntityHandle KEntityLine::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    return mappedCopy(rotation(degrees), centre);
}

KEntityHandle KEntityLine::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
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

int KEntityLine::chainNumbers(double *out, int capacity) const
{
    return writeChainNumbers({m_x1, m_y1, m_x2, m_y2}, out, capacity);
}
