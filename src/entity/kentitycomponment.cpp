#include "kentitycomponment.h"

#include "kentityboxindex_p.h"
#include "kentitytree_p.h"

#include "settings/kusersetting.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using namespace KEntityBoxIndex;
using KEntityTreeDetail::FlatEntityTree;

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

// The tree is built level by level. At each level every closed contour takes
// what it holds by geometry (found once per contour by one query of the box
// index), less the contours above it; of two contours that hold each other
// the larger keeps the smaller; whatever a contour of the level holds leaves
// the level and goes under each contour that holds it, which then forms the
// next level below it. Entities are numbered by their first place in the list.
class FlatTreeBuild
{
public:
    explicit FlatTreeBuild(const KEntityList &entities)
        : m_list(entities)
    {
    }

    FlatEntityTree run();

private:
    using IndexValue = std::pair<Box, int>;
    using Index = bgi::rtree<IndexValue, bgi::quadratic<16>>;

    const KEntity &entity(int i) const { return *m_list.at(m_position[std::size_t(i)]); }
    bool holdsInMutualPair(int a, int b);
    void heldByGeometry(int container, int &first, int &count);
    void nest(int node, std::vector<int> level);

    const KEntityList &m_list;
    std::vector<int> m_position;         // entity -> position in the list
    std::vector<char> m_closed;          // entity is a closed contour
    Index m_index;
    std::vector<int> m_heldFirst;        // -1: not asked yet
    std::vector<int> m_heldCount;
    std::vector<int> m_held;             // what each contour holds, a range per contour
    std::vector<double> m_area;          // NaN: not measured yet
    std::vector<char> m_ancestor;        // on the path from the root to the level
    std::vector<int> m_levelMark;        // stamp of the level the entity stands on
    std::vector<int> m_levelPlace;       // its place in that level
    std::vector<int> m_movedMark;        // stamp of the level it left
    int m_stamp = 0;
    FlatEntityTree m_tree;
};

bool FlatTreeBuild::holdsInMutualPair(int a, int b)
{
    for (const int i : {a, b})
        if (std::isnan(m_area[std::size_t(i)]))
            m_area[std::size_t(i)] = outlineArea(entity(i));
    const double areaA = m_area[std::size_t(a)];
    const double areaB = m_area[std::size_t(b)];
    if (areaA != areaB)
        return areaA > areaB;
    return a < b;
}

void FlatTreeBuild::heldByGeometry(int container, int &first, int &count)
{
    const std::size_t c = std::size_t(container);
    if (m_heldFirst[c] < 0) {
        m_heldFirst[c] = int(m_held.size());
        const KEntity &outer = entity(container);
        if (hasFiniteExtents(outer)) {
            std::vector<IndexValue> candidates;
            m_index.query(bgi::covered_by(entityBox(outer)), std::back_inserter(candidates));
            if (!candidates.empty()) {
                const KCutPath &path = outer.cutPath();
                for (const IndexValue &candidate : candidates) {
                    if (candidate.second == container) // a contour never holds itself
                        continue;
                    const QPointF start = entity(candidate.second).startPoint();
                    if (std::isfinite(start.x()) && std::isfinite(start.y()) && path.containsPoint(start))
                        m_held.push_back(candidate.second);
                }
            }
        }
        m_heldCount[c] = int(m_held.size()) - m_heldFirst[c];
    }
    first = m_heldFirst[c];
    count = m_heldCount[c];
}

void FlatTreeBuild::nest(int node, std::vector<int> level)
{
    if (level.empty())
        return;
    const int stamp = ++m_stamp;
    for (std::size_t k = 0; k < level.size(); ++k) {
        m_levelMark[std::size_t(level[k])] = stamp;
        m_levelPlace[std::size_t(level[k])] = int(k);
    }
    // What each closed contour of the level holds, less the contours above:
    // holds[start[k] .. start[k + 1]) for level[k], -1 where let go.
    std::vector<int> holds;
    std::vector<int> start(level.size() + 1, 0);
    for (std::size_t k = 0; k < level.size(); ++k) {
        start[k] = int(holds.size());
        if (!m_closed[std::size_t(level[k])])
            continue;
        int first = 0, count = 0;
        heldByGeometry(level[k], first, count);
        for (int h = first; h < first + count; ++h)
            if (!m_ancestor[std::size_t(m_held[std::size_t(h)])])
                holds.push_back(m_held[std::size_t(h)]);
    }
    start[level.size()] = int(holds.size());
    const auto heldHere = [&](std::size_t k, int other) {
        for (int h = start[k]; h < start[k + 1]; ++h)
            if (holds[std::size_t(h)] == other)
                return true;
        return false;
    };
    // Mutual containment: the smaller of the two lets go of the larger.
    for (std::size_t k = 0; k < level.size(); ++k) {
        for (int h = start[k]; h < start[k + 1]; ++h) {
            const int other = holds[std::size_t(h)];
            if (other < 0 || m_levelMark[std::size_t(other)] != stamp || !m_closed[std::size_t(other)])
                continue;
            const std::size_t back = std::size_t(m_levelPlace[std::size_t(other)]);
            if (heldHere(back, level[k]) && !holdsInMutualPair(level[k], other))
                holds[std::size_t(h)] = -1;
        }
    }
    for (const int h : holds)
        if (h >= 0)
            m_movedMark[std::size_t(h)] = stamp;
    // The level keeps what no contour of it holds.
    std::vector<std::size_t> kept;
    kept.reserve(level.size());
    for (std::size_t k = 0; k < level.size(); ++k)
        if (m_movedMark[std::size_t(level[k])] != stamp)
            kept.push_back(k);
    const int firstNode = int(m_tree.nodes.size());
    m_tree.nodes[std::size_t(node)].first = int(m_tree.children.size());
    m_tree.nodes[std::size_t(node)].count = int(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        m_tree.children.push_back(firstNode + int(k));
        FlatEntityTree::Node child;
        child.entity = level[kept[k]];
        m_tree.nodes.push_back(child);
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::size_t at = kept[k];
        std::vector<int> inside;
        for (int h = start[at]; h < start[at + 1]; ++h)
            if (holds[std::size_t(h)] >= 0)
                inside.push_back(holds[std::size_t(h)]);
        if (inside.empty())
            continue;
        const std::size_t e = std::size_t(level[at]);
        m_ancestor[e] = 1;
        nest(firstNode + int(k), std::move(inside));
        m_ancestor[e] = 0;
    }
}

FlatEntityTree FlatTreeBuild::run()
{
    // Each entity once, at its first place in the list.
    std::vector<std::pair<const KEntity *, int>> byAddress;
    byAddress.reserve(std::size_t(m_list.size()));
    for (int i = 0; i < m_list.size(); ++i)
        if (!m_list.at(i).isNull())
            byAddress.emplace_back(m_list.at(i).data(), i);
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<char> repeated(std::size_t(m_list.size()), 0);
    for (std::size_t k = 1; k < byAddress.size(); ++k)
        if (byAddress[k].first == byAddress[k - 1].first)
            repeated[std::size_t(byAddress[k].second)] = 1;
    byAddress.clear();
    byAddress.shrink_to_fit();
    m_position.reserve(std::size_t(m_list.size()));
    for (int i = 0; i < m_list.size(); ++i)
        if (!m_list.at(i).isNull() && !repeated[std::size_t(i)])
            m_position.push_back(i);
    const std::size_t n = m_position.size();
    m_closed.resize(n);
    std::vector<IndexValue> values;
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const KEntity &e = entity(int(i));
        m_closed[i] = e.isClosed() ? 1 : 0;
        if (hasFiniteExtents(e))
            values.emplace_back(entityBox(e), int(i));
    }
    // Packed in one go: far quicker to build and to query than one insertion
    // per entity.
    m_index = Index(values.begin(), values.end());
    values.clear();
    values.shrink_to_fit();
    m_heldFirst.assign(n, -1);
    m_heldCount.assign(n, 0);
    m_area.assign(n, std::numeric_limits<double>::quiet_NaN());
    m_ancestor.assign(n, 0);
    m_levelMark.assign(n, 0);
    m_levelPlace.assign(n, 0);
    m_movedMark.assign(n, 0);
    m_tree.nodes.reserve(n + 1);
    m_tree.children.reserve(n);
    m_tree.nodes.push_back(FlatEntityTree::Node());

    std::vector<int> all(n);
    for (std::size_t i = 0; i < n; ++i)
        all[i] = int(i);
    nest(0, std::move(all));

    // Containment without an end (contours holding each other in a ring)
    // must not lose an entity: one that fell out of every level goes back to
    // the root, after the root's own children.
    std::vector<char> seen(n, 0);
    for (std::size_t k = 1; k < m_tree.nodes.size(); ++k)
        seen[std::size_t(m_tree.nodes[k].entity)] = 1;
    FlatEntityTree::Node &root = m_tree.nodes[0];
    std::vector<int> rootChildren(m_tree.children.begin() + root.first,
                                  m_tree.children.begin() + root.first + root.count);
    for (std::size_t i = 0; i < n; ++i) {
        if (seen[i])
            continue;
        FlatEntityTree::Node child;
        child.entity = int(i);
        rootChildren.push_back(int(m_tree.nodes.size()));
        m_tree.nodes.push_back(child);
    }
    if (rootChildren.size() != std::size_t(m_tree.nodes[0].count)) {
        m_tree.nodes[0].first = int(m_tree.children.size());
        m_tree.nodes[0].count = int(rootChildren.size());
        m_tree.children.insert(m_tree.children.end(), rootChildren.begin(), rootChildren.end());
    }
    // Entities by their places in the list from here on.
    for (std::size_t k = 1; k < m_tree.nodes.size(); ++k)
        m_tree.nodes[k].entity = m_position[std::size_t(m_tree.nodes[k].entity)];
    m_index.clear();
    return std::move(m_tree);
}

EntityTreeNode treeNode(const KEntityList &entities, const FlatEntityTree &tree, int node)
{
    EntityTreeNode made;
    const FlatEntityTree::Node &n = tree.nodes[std::size_t(node)];
    if (n.entity >= 0)
        made.entity = entities.at(n.entity);
    for (int c = n.first; c < n.first + n.count; ++c) {
        const int child = tree.children[std::size_t(c)];
        const KEntity *key = entities.at(tree.nodes[std::size_t(child)].entity).data();
        made.children.insert(key, treeNode(entities, tree, child));
    }
    return made;
}

double chainTolerance()
{
    return KUserSetting::instance()->splineToPolylineTol();
}

} // namespace

KEntityTreeDetail::FlatEntityTree KEntityTreeDetail::buildFlatEntityTree(const KEntityList &entities)
{
    return FlatTreeBuild(entities).run();
}

EntityTreeNode buildEntityTree(const KEntityList &entities)
{
    const FlatEntityTree tree = KEntityTreeDetail::buildFlatEntityTree(entities);
    return treeNode(entities, tree, 0);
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
