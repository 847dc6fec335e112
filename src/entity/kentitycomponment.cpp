#include "kentitycomponment.h"

#include "kentityboxindex_p.h"

#include "settings/kusersetting.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

using namespace KEntityBoxIndex;

struct TreeBuild
{
    Tree index;
    QHash<const KEntity *, int> order; // input position, for ties
    // What each closed contour holds by geometry, found once by one query of
    // the index: a contour stands at as many levels as it has holders, and
    // each level asks again.
    QHash<const KEntity *, QList<KEntityHandle>> within;
};

// Enclosed area of a contour's outline.
double outlineArea(const KEntity &e)
{
    const QVector<QPointF> points = e.toPoints(0.05);
    double twice = 0.0;
    for (int i = 0; i + 1 < points.size(); ++i)
        twice += points[i].x() * points[i + 1].y() - points[i + 1].x() * points[i].y();
    if (points.size() > 2)
        twice += points.last().x() * points.first().y() - points.first().x() * points.last().y();
    return std::abs(twice) / 2.0;
}

// Of two contours that each hold the other's start point (their boxes are
// then the same), the larger holds the smaller.
bool holdsInMutualPair(const TreeBuild &build, const KEntity &a, const KEntity &b)
{
    const double areaA = outlineArea(a);
    const double areaB = outlineArea(b);
    if (areaA != areaB)
        return areaA > areaB;
    return build.order.value(&a) < build.order.value(&b);
}

const QList<KEntityHandle> &heldByGeometry(TreeBuild &build, const KEntityHandle &container)
{
    auto found = build.within.find(container.data());
    if (found != build.within.end())
        return found.value();
    QList<KEntityHandle> &inside = build.within[container.data()];
    if (!hasFiniteExtents(*container))
        return inside;
    std::vector<Value> candidates;
    build.index.query(bgi::covered_by(entityBox(*container)), std::back_inserter(candidates));
    if (candidates.empty())
        return inside;
    const KCutPath &path = container->cutPath();
    for (const Value &candidate : candidates) {
        if (candidate.second == container) // a contour never holds itself
            continue;
        const QPointF start = candidate.second->startPoint();
        if (std::isfinite(start.x()) && std::isfinite(start.y()) && path.containsPoint(start))
            inside.append(candidate.second);
    }
    return inside;
}

QList<KEntityHandle> insideOf(TreeBuild &build, const KEntityHandle &container, const QSet<const KEntity *> &ancestors)
{
    const QList<KEntityHandle> &held = heldByGeometry(build, container);
    if (ancestors.isEmpty())
        return held;
    // A contour never holds one that holds it already.
    QList<KEntityHandle> inside;
    inside.reserve(held.size());
    for (const KEntityHandle &h : held)
        if (!ancestors.contains(h.data()))
            inside.append(h);
    return inside;
}

void nest(TreeBuild &build, EntityTreeNode &node, QSet<const KEntity *> &ancestors)
{
    QHash<const KEntity *, QList<KEntityHandle>> holds;
    holds.reserve(node.children.size());
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it) {
        if (it.value().entity->isClosed())
            holds.insert(it.key(), insideOf(build, it.value().entity, ancestors));
    }
    // Mutual containment: the smaller of the two lets go of the larger.
    for (auto it = holds.begin(); it != holds.end(); ++it) {
        QList<KEntityHandle> &inside = it.value();
        for (int i = inside.size() - 1; i >= 0; --i) {
            const KEntity *other = inside[i].data();
            const auto back = holds.constFind(other);
            const bool mutual = back != holds.cend() && std::any_of(back->cbegin(), back->cend(), [&](const KEntityHandle &h) {
                return h.data() == it.key();
            });
            if (mutual && !holdsInMutualPair(build, *it.key(), *other))
                inside.removeAt(i);
        }
    }
    // The children are walked in place rather than looked up by key: on a
    // large level every search of the map is a walk through scattered nodes.
    QSet<const KEntity *> moved;
    moved.reserve(node.children.size());
    for (auto it = node.children.begin(); it != node.children.end(); ++it) {
        const auto held = holds.constFind(it.key());
        if (held == holds.cend())
            continue;
        EntityTreeNode &child = it.value();
        for (const KEntityHandle &inner : held.value()) {
            moved.insert(inner.data());
            child.children.insert(inner.data(), EntityTreeNode{inner, {}});
        }
    }
    if (!moved.isEmpty()) {
        for (auto it = node.children.begin(); it != node.children.end();) {
            if (moved.contains(it.key()))
                it = node.children.erase(it);
            else
                ++it;
        }
    }
    for (auto it = node.children.begin(); it != node.children.end(); ++it) {
        ancestors.insert(it.key());
        nest(build, it.value(), ancestors);
        ancestors.remove(it.key());
    }
}

void collect(const EntityTreeNode &node, QSet<const KEntity *> &seen)
{
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it) {
        seen.insert(it.key());
        collect(it.value(), seen);
    }
}

double chainTolerance()
{
    return KUserSetting::instance()->splineToPolylineTol();
}

} // namespace

EntityTreeNode buildEntityTree(const KEntityList &entities)
{
    TreeBuild build;
    EntityTreeNode root;
    int position = 0;
    std::vector<Value> values;
    values.reserve(std::size_t(entities.size()));
    build.order.reserve(entities.size());
    for (const KEntityHandle &entity : entities) {
        if (entity.isNull() || root.children.contains(entity.data()))
            continue;
        build.order.insert(entity.data(), position++);
        if (hasFiniteExtents(*entity))
            values.emplace_back(entityBox(*entity), entity);
        root.children.insert(entity.data(), EntityTreeNode{entity, {}});
    }
    // Packed in one go: far quicker to build and to query than one insertion
    // per entity.
    build.index = Tree(values.begin(), values.end());
    values.clear();
    QSet<const KEntity *> ancestors;
    nest(build, root, ancestors);
    // Containment without an end (contours holding each other in a ring)
    // must not lose an entity: one that fell out of every level goes back to
    // the root.
    QSet<const KEntity *> seen;
    collect(root, seen);
    for (const KEntityHandle &entity : entities) {
        if (!entity.isNull() && !seen.contains(entity.data())) {
            seen.insert(entity.data());
            root.children.insert(entity.data(), EntityTreeNode{entity, {}});
        }
    }
    build.index.clear();
    return root;
}

KEntityComponment::KEntityComponment(const EntityTreeNode &node)
    : m_entity(node.entity)
{
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        m_children.append(makeEntity<KEntityComponment>(it.value()));
    takeReferredGeometry();
}

KEntityComponment::KEntityComponment(const KEntityHandle &entity, const KEntityList &children)
    : m_entity(entity), m_children(children)
{
    takeReferredGeometry();
}

KEntityComponment::~KEntityComponment() = default;

void KEntityComponment::takeReferredGeometry()
{
    if (m_entity.isNull())
        return;
    setState(ClosedState, m_entity->isClosed());
    setState(ClockwiseState, m_entity->isClockwise());
    setExtents(m_entity->minX, m_entity->minY, m_entity->maxX, m_entity->maxY);
    edgeChain.build(*m_entity, chainTolerance());
}

template <typename Op>
KEntityHandle KEntityComponment::transformedWith(Op op) const
{
    KEntityList children;
    children.reserve(m_children.size());
    for (const KEntityHandle &child : m_children)
        children.append(op(child));
    const KEntityHandle made = makeEntity<KEntityComponment>(m_entity.isNull() ? KEntityHandle() : op(m_entity), children);
    // The component keeps its craft, layer and flags; closed and clockwise
    // come from the transformed entity.
    const quint32 geometryBits = made->state & (ClosedState | ClockwiseState);
    copyPropertiesTo(made);
    made->state = (made->state & ~(ClosedState | ClockwiseState)) | geometryBits;
    return made;
}

KEntityHandle KEntityComponment::translated(double dx, double dy) const
{
    return transformedWith([&](const KEntityHandle &e) { return e->translated(dx, dy); });
}

KEntityHandle KEntityComponment::clone() const
{
    return transformedWith([](const KEntityHandle &e) { return e->clone(); });
}

KEntityHandle KEntityComponment::reversed() const
{
    return transformedWith([](const KEntityHandle &e) { return e->reversed(); });
}

KEntityHandle KEntityComponment::scaled(const QPointF &centre, double sx, double sy) const
{
    return transformedWith([&](const KEntityHandle &e) { return e->scaled(centre, sx, sy); });
}

KEntityHandle KEntityComponment::rotated(const QPointF &centre, double degrees) const
{
    return transformedWith([&](const KEntityHandle &e) { return e->rotated(centre, degrees); });
}

KEntityHandle KEntityComponment::sheared(const QPointF &centre, double shx, double shy) const
{
    return transformedWith([&](const KEntityHandle &e) { return e->sheared(centre, shx, shy); });
}

QVector<QPointF> KEntityComponment::toPoints(double tolerance) const
{
    return m_entity.isNull() ? QVector<QPointF>() : m_entity->toPoints(tolerance);
}

QPointF KEntityComponment::nearestPoint(const QPointF &point) const
{
    return m_entity.isNull() ? QPointF(DBL_MAX, DBL_MAX) : m_entity->nearestPoint(point);
}

QList<double> KEntityComponment::params() const
{
    return m_entity.isNull() ? QList<double>() : m_entity->params();
}
