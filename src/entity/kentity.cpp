#include "kentity.h"

#include "kentityviewlink.h"

#include "geometry/kcurvehelpers.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString keyUserExtension = QStringLiteral("usrExt");
const QString keyEdgeInfo = QStringLiteral("edgeInfo");
const QString keyStartPoint = QStringLiteral("sp");

// The state bits that travel with every property copy; the target keeps its
// own cut-done, closed, clockwise, cache, bit-14 and manual-order bits.
constexpr quint32 kCopiedStateBits = KEntity::LayerMask | KEntity::NegativeState | KEntity::MarkerState
                                     | KEntity::SelectedState | KEntity::Bit16State
                                     | KEntity::CutEnabledState | KEntity::VisionGroupMask
                                     | KEntity::FlyCutGroupState | KEntity::FlyCutKindMask
                                     | KEntity::CubeThroughState | KEntity::FlyCutPatternState;

double chainTolerance()
{
    return KUserSetting::instance()->splineToPolylineTol();
}

// What both property copies carry over alike: the copied state bits, the
// order number, the craft map and the attributes that travel with the craft.
void copySharedProperties(const KEntity &source, KEntity &target)
{
    target.setStateWord((target.state & ~kCopiedStateBits) | (source.state & kCopiedStateBits));
    target.order = source.order;
    target.setCraftMap(source.craft);
    for (const QString &key : VxStatic::copiedCraftKeys) {
        const auto it = source.attributes.constFind(key);
        if (it != source.attributes.constEnd())
            target.attributes.insert(key, it.value());
    }
}

} // namespace

// A cut path shared between an entity and its moved copies. The root of a
// run of moves holds the edges; every later block names the block it was
// moved from and the move. Unfolding applies the moves in the order they
// were made, edge by edge, so a copy reads exactly the path that copying the
// edges at each move would have given it.
struct KSharedCutPath
{
    // Moves a copy may stack up before its path is unfolded at once.
    static constexpr int maxMoves = 16;

    std::shared_ptr<KSharedCutPath> from; // null: the root, which holds path
    KCutPath path;
    double dx = 0.0;
    double dy = 0.0;
    int moves = 0; // blocks between this one and the root

    bool isRoot() const { return !from; }

    KCutPath unfolded() const
    {
        std::array<const KSharedCutPath *, maxMoves + 1> chain{};
        const KSharedCutPath *at = this;
        int n = 0;
        while (!at->isRoot()) {
            chain[std::size_t(n++)] = at;
            at = at->from.get();
        }
        KCutPath result(at->path);
        for (KEdge &edge : result.edges()) {
            for (int k = n - 1; k >= 0; --k)
                edge = edge.translated(chain[std::size_t(k)]->dx, chain[std::size_t(k)]->dy);
        }
        return result;
    }
};

void KEntityDrawCache::invalidate()
{
    if (m_levels) {
        m_levels->cutPathValid.fill(false);
        m_levels->contourValid.fill(false);
    }
    sampledCutPath = Sampled();
    sampledContour = Sampled();
}

int KEntity::boundedLayer(int layer)
{
    return std::min(layer & int(LayerMask), VxStatic::layerCount - 1);
}

KEntity::KEntity()
    : state(1u | CutPathDirtyState | BoundsDirtyState | CutEnabledState)
{
}

// A view's item table knows its entities by their addresses: the end of an
// entity is noted, so that another entity made later at the same address is
// read afresh.
KEntity::~KEntity() { noteDrawnStateChange(); }

void KEntity::setExtents(double x0, double y0, double x1, double y1)
{
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
}

void KEntity::setExtents(const QRectF &rect)
{
    setExtents(rect.left(), rect.top(), rect.right(), rect.bottom());
}

// ---- default virtual operations -----------------------------------------------

QList<QPointF> KEntity::innerPoints() const
{
    return {};
}

QJsonObject KEntity::extraJson() const
{
    return QJsonObject();
}

void KEntity::setLayer(int layer, bool recursive)
{
    Q_UNUSED(recursive)
    setStateWord((state & ~quint32(LayerMask)) | (quint32(layer) & quint32(LayerMask)));
}

void KEntity::setCutEnabled(bool enabled)
{
    setState(CutEnabledState, enabled);
}

QPointF KEntity::startPoint() const
{
    const KCutPath &path = cutPath();
    return path.isEmpty() ? farMarker() : path.first().startPoint();
}

QPointF KEntity::endPoint() const
{
    const KCutPath &path = cutPath();
    return path.isEmpty() ? farMarker() : path.last().endPoint();
}

// ---- layer tables ----------------------------------------------------------------

bool KEntity::isSelected() const
{
    return testState(SelectedState) && !VxStatic::layerFrozen.value(boundedLayer(layer()), false);
}

bool KEntity::isLayerVisible() const
{
    return VxStatic::layerVisible.value(boundedLayer(layer()), true);
}

QColor KEntity::displayColor() const
{
    if (!testState(CutEnabledState))
        return QColor(Qt::white);
    if (!isClosed() && KEntityViewLink::notClosedRedVisible())
        return QColor(Qt::red);
    if (testState(CutDoneState))
        return QColor(Qt::blue);
    if (testState(ManualOrderPendingState))
        return QColor(Qt::white);
    if (KUserSetting::instance()->isPurpleShowEntity() && isSelected())
        return QColor(Qt::magenta);
    return VxStatic::layerColors.value(boundedLayer(layer()), QColor(Qt::white));
}

// ---- caches ------------------------------------------------------------------------

void KEntity::buildEdgeChain() const
{
    if (!edgeChain.isBuilt())
        edgeChain.build(*this, chainTolerance());
}

const KCutPath &KEntity::cutPath() const
{
    if (testState(CutPathDirtyState)) {
        state &= ~quint32(CutPathDirtyState);
        buildEdgeChain();
        refreshCutPathCache();
        drawCache.invalidate();
    }
    if (m_sharedCutPath) {
        if (m_sharedCutPath->isRoot())
            return m_sharedCutPath->path;
        cutPathCache = m_sharedCutPath->unfolded();
        m_sharedCutPath.reset();
    }
    return cutPathCache;
}

int KEntity::cachedCutPathSize() const
{
    if (!m_sharedCutPath)
        return cutPathCache.size();
    const KSharedCutPath *at = m_sharedCutPath.get();
    while (!at->isRoot())
        at = at->from.get();
    return at->path.size();
}

KCutPath &KEntity::writableCutPath() const
{
    if (m_sharedCutPath) {
        if (m_sharedCutPath->isRoot() && m_sharedCutPath.use_count() == 1)
            return m_sharedCutPath->path;
        m_sharedCutPath.reset();
    }
    return cutPathCache;
}

std::shared_ptr<KSharedCutPath> KEntity::sharedCutPath() const
{
    if (!m_sharedCutPath) {
        m_sharedCutPath = std::make_shared<KSharedCutPath>();
        m_sharedCutPath->path = std::move(cutPathCache);
        cutPathCache.clear();
    }
    return m_sharedCutPath;
}

QRectF KEntity::boundingRect() const
{
    if (testState(BoundsDirtyState)) {
        state &= ~quint32(BoundsDirtyState);
        boundsCache = cutPathExtent(cutPath().flattenBezierEdges(chainTolerance()));
    }
    return boundsCache;
}

// ---- property copies ----------------------------------------------------------------

void KEntity::copyPropertiesTo(const KEntityHandle &target) const
{
    if (!target)
        return;
    copySharedProperties(*this, *target);
    target->edgeChain.setFlag(KEdgeChain::Negative, isNegative());
    target->buildEdgeChain();
    target->breakUpPath = breakUpPath;
}

void KEntity::copyPropertiesTranslated(const KEntityHandle &target, double dx, double dy) const
{
    if (!target)
        return;
    copySharedProperties(*this, *target);

    // A path still to be computed is computed here, on the source, once.
    if (testState(CutPathDirtyState))
        cutPath();
    std::shared_ptr<KSharedCutPath> from = sharedCutPath();
    target->cutPathCache.clear();
    if (from->moves < KSharedCutPath::maxMoves) {
        auto moved = std::make_shared<KSharedCutPath>();
        moved->moves = from->moves + 1;
        moved->from = std::move(from);
        moved->dx = dx;
        moved->dy = dy;
        target->m_sharedCutPath = std::move(moved);
    } else {
        // A long run of moves is unfolded now, into the copy alone.
        target->m_sharedCutPath.reset();
        KCutPath path = from->unfolded();
        for (KEdge &edge : path.edges())
            edge = edge.translated(dx, dy);
        target->cutPathCache = std::move(path);
    }
    target->cutContourCache.clear();
    // A loop that is the edge chain itself moves with the chain: the copy
    // takes it from its own chain when asked instead of holding it twice.
    target->contourIsChain = contourIsChain || contourLoopIsChain();
    if (!target->contourIsChain) {
        for (const KCutPath &c : cutContourCache)
            target->cutContourCache.append(c.translated(dx, dy));
    }
    target->setState(CutPathDirtyState, testState(CutPathDirtyState));

    boundingRect();
    target->boundsCache = boundsCache.translated(dx, dy);
    target->setState(BoundsDirtyState, testState(BoundsDirtyState));

    target->edgeChain = edgeChain.translated(dx, dy);
    target->breakUpPath = breakUpPath.translated(dx, dy);
}

bool KEntity::contourLoopIsChain() const
{
    if (cutContourCache.size() != 1)
        return false;
    const KCutPath::EdgeList &loop = cutContourCache.first().edges();
    return loop.size() == edgeChain.edges.size() && std::equal(loop.cbegin(), loop.cend(), edgeChain.edges.cbegin());
}

QList<KCutPath> KEntity::cutContours() const
{
    if (contourIsChain && !edgeChain.edges.empty())
        return {KCutPath(edgeChain.edges)};
    return cutContourCache;
}

void KEntity::remapEdgeCraftReversed()
{
    buildEdgeChain();
    const int n = int(edgeChain.edges.size());
    KCraftMap copy = craft;
    if (craft.contains(keyEdgeInfo)) {
        copy.remove(keyEdgeInfo);
        const CraftEdges own = craftEdges(craft);
        for (auto it = own.edges.cbegin(); it != own.edges.cend(); ++it) {
            const int edge = n - it.key() - 1;
            const EdgeCraftInfo &info = it.value();
            for (auto j = info.mjs.cbegin(); j != info.mjs.cend(); ++j)
                addCraftMicroJoint(copy, edge, 1.0 - j.key(), j.value());
            for (double pos : info.cpts)
                addCraftCoolPoint(copy, edge, 1.0 - pos);
        }
    }
    if (craft.contains(keyStartPoint)) {
        StartPointCraftInfo sp = craftStartPoint(craft);
        sp.idx = n - sp.idx - 1;
        sp.p = 1.0 - sp.p;
        setCraftStartPoint(copy, sp);
    }
    setCraftMap(copy);
}

// ---- maps ---------------------------------------------------------------------------

QVariantMap KEntity::userExtension() const
{
    const auto it = attributes.constFind(keyUserExtension);
    if (it == attributes.constEnd() || !it->canConvert<QVariantMap>())
        return QVariantMap();
    return it->toMap();
}

void KEntity::setUserExtension(const QVariantMap &map)
{
    attributes.insert(keyUserExtension, QVariant(map));
}

void KEntity::setCraftMap(const KCraftMap &map)
{
    craft = map;
    setState(CutPathDirtyState, true);
}

bool KEntity::isLikeShape(const KEntity &other, double tolerance) const
{
    if (type() == GROUP || other.type() == GROUP)
        return false;
    if (testState(FlyCutGroupState) || other.testState(FlyCutGroupState))
        return false;
    buildEdgeChain();
    other.buildEdgeChain();
    return edgeChain.edges.size() == other.edgeChain.edges.size()
           && std::abs(edgeChain.area - other.edgeChain.area) < 0.75
           && std::abs(edgeChain.length - other.edgeChain.length) < tolerance;
}

KEntityList cloneEntityList(const KEntityList &entities)
{
    KEntityList copies;
    copies.reserve(entities.size());
    for (const KEntityHandle &e : entities)
        copies.append(e ? e->clone() : KEntityHandle());
    return copies;
}
