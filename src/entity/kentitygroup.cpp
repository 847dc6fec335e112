/*
 * Binds several entities into one and derives the group's closed state, direction and extents from
 * them once, in the constructor. Transforms run through one template that maps both member lists
 * and constructs a fresh group, so the derived values are computed again from the mapped children.
 * Layer and cut changes instead go straight to the shared members. Point queries ask the children
 * alone; the originals are carried along and kept in step.
 */
#include "kentitygroup.h"

#include "kentitylist.h"
#include "kflycut.h"

#include <cfloat>

// Takes the children without nulls, then falls back to the originals when no child is left.
// Direction and extents are read from whichever list ends up as the children.
KEntityGroup::KEntityGroup(KEntityList children, KEntityList originals)
    : m_originals(std::move(originals))
{
    // Null members would be dereferenced by every walk; they are dropped.
    for (const KEntityHandle &child : children)
        if (child)
            m_children.append(child);
    m_originals.removeAll(KEntityHandle());

    bool closed = true;
    for (const KEntityHandle &child : m_children) {
        // The handles are shared, so this deselects the caller's entities themselves: once bound,
        // the group is what gets selected.
        child->setState(SelectedState, false);
        closed = closed && child->isClosed();
    }
    setState(ClosedState, closed);
    if (m_children.isEmpty()) {
        // Must leave before the search below, which would otherwise end with a null largest and
        // dereference it.
        if (m_originals.isEmpty())
            return;
        m_children = m_originals;
    }

    // The largest child (by width + height of its extents, the first of
    // equals) gives the direction.
    const KEntity *largest = nullptr;
    // The null test admits the first child whatever its size, so largest is set once the loop has
    // run. Sizes 14, 50 and 50 pick the second child, because only a strictly greater size
    // replaces it.
    double largestSize = -1.0;
    for (const KEntityHandle &child : m_children) {
        const double size = child->maxX - child->minX + child->maxY - child->minY;
        if (!largest || size > largestSize) {
            largest = child.data();
            largestSize = size;
        }
    }
    setState(ClockwiseState, largest->isClockwise());
    setExtents(entitysBoundingRect(m_children));
}

KEntityGroup::~KEntityGroup()
{
    m_originals.clear();
    m_children.clear();
}

// Hands clones to the join, so that whatever it does to its input cannot reach the members this
// group shares with others.
KCutPath KEntityGroup::chainFlyCutPath(int flyCutKind, double tolerance) const
{
    // The joins read the chain tolerance of the settings themselves.
    Q_UNUSED(tolerance)
    return flyCutPathForKind(flyCutKind, cloneEntityList(m_children));
}

// Replaces only the source list; children, extents and direction stay as the constructor left
// them.
void KEntityGroup::setOriginalEntities(const KEntityList &originals)
{
    m_originals = originals;
    m_originals.removeAll(KEntityHandle());
}

void KEntityGroup::syncChildrenLayer()
{
    for (const KEntityHandle &e : m_children)
        e->setLayer(layer(), true);
    for (const KEntityHandle &e : m_originals)
        e->setLayer(layer(), true);
}

// Applies op to each child and each original, keeping list order. An entity held in both lists is
// mapped twice, so the new group then has two separate results for it.
template <typename Op>
KEntityHandle KEntityGroup::mapped(Op op) const
{
    KEntityList children;
    children.reserve(m_children.size());
    for (const KEntityHandle &e : m_children)
        children.append(op(e));
    KEntityList originals;
    originals.reserve(m_originals.size());
    for (const KEntityHandle &e : m_originals)
        originals.append(op(e));
    // The originals are set after construction, which keeps them out of the constructor's fallback
    // for an empty child list. Properties are copied last, onto the finished group.
    auto group = QSharedPointer<KEntityGroup>::create(children, KEntityList());
    group->setOriginalEntities(originals);
    const KEntityHandle handle = group;
    copyPropertiesTo(handle);
    return handle;
}

KEntityHandle KEntityGroup::translated(double dx, double dy) const
{
    return mapped([=](const KEntityHandle &e) { return e->translated(dx, dy); });
}

KEntityHandle KEntityGroup::clone() const
{
    return mapped([](const KEntityHandle &e) { return e->clone(); });
}

KEntityHandle KEntityGroup::reversed() const
{
    // A fly-cut path is not reversed.
    if (testState(FlyCutGroupState))
        return clone();
    return mapped([](const KEntityHandle &e) { return e->reversed(); });
}

KEntityHandle KEntityGroup::scaled(const QPointF &centre, double sx, double sy) const
{
    return mapped([&](const KEntityHandle &e) { return e->scaled(centre, sx, sy); });
}

KEntityHandle KEntityGroup::rotated(const QPointF &centre, double degrees) const
{
    return mapped([&](const KEntityHandle &e) { return e->rotated(centre, degrees); });
}

KEntityHandle KEntityGroup::sheared(const QPointF &centre, double shx, double shy) const
{
    return mapped([&](const KEntityHandle &e) { return e->sheared(centre, shx, shy); });
}

QVector<QPointF> KEntityGroup::toPoints(double tolerance) const
{
    Q_UNUSED(tolerance)
    return {};
}

// Asks each child for its own nearest point and keeps the closest by squared distance, which
// orders like the distance without a root. On a tie the earlier child wins; with no children the
// result is (DBL_MAX, DBL_MAX).
QPointF KEntityGroup::nearestPoint(const QPointF &point) const
{
    QPointF best(DBL_MAX, DBL_MAX);
    float bestDistance = 0.0f;
    bool found = false;
    for (const KEntityHandle &child : m_children) {
        const QPointF p = child->nearestPoint(point);
        const float dx = float(p.x() - point.x());
        const float dy = float(p.y() - point.y());
        const float d = dx * dx + dy * dy;
        if (!found || d < bestDistance) {
            best = p;
            bestDistance = d;
            found = true;
        }
    }
    return best;
}

QList<double> KEntityGroup::params() const { return {}; }

// The recursive flag guards the children only. With it false they keep their own layers, while the
// originals still follow the group.
void KEntityGroup::setLayer(int layer, bool recursive)
{
    KEntity::setLayer(layer, recursive);
    if (recursive)
        for (const KEntityHandle &e : m_children)
            e->setLayer(layer, true);
    for (const KEntityHandle &e : m_originals)
        e->setLayer(layer, true);
}

void KEntityGroup::setCutEnabled(bool enabled)
{
    KEntity::setCutEnabled(enabled);
    for (const KEntityHandle &e : m_children)
        e->setCutEnabled(enabled);
    for (const KEntityHandle &e : m_originals)
        e->setCutEnabled(enabled);
}

QPointF KEntityGroup::startPoint() const
{
    return m_children.isEmpty() ? KEntity::startPoint() : m_children.first()->startPoint();
}

QPointF KEntityGroup::endPoint() const
{
    return m_children.isEmpty() ? KEntity::endPoint() : m_children.last()->endPoint();
}
