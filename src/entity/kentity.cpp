/*
 * Keeps the state shared by all entity kinds and derives cached data from it on demand. The craft
 * map and edge chain feed the cut path, the cut path feeds the bounding rectangle, and the dirty
 * bits in the state word decide what is rebuilt at the next read. The property copies carry state,
 * craft and attributes to a new entity; the translated copy also moves the finished caches, so
 * that they need not be computed again. Geometry reads such as the end points go through the cut
 * path and can therefore trigger a rebuild.
 */
#include "kentity.h"

#include "kentityviewlink.h"

#include "geometry/kcurvehelpers.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QtMath>

#include <algorithm>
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

// The setting is read at each call, but a chain already built stays as it is, so a changed setting
// reaches only chains built afterwards.
double chainTolerance()
{
    return KUserSetting::instance()->splineToPolylineTol();
}

// What both property copies carry over alike: the copied state bits, the
// order number, the craft map and the attributes that travel with the craft.
void copySharedProperties(const KEntity &source, KEntity &target)
{
    // Written through setStateWord so that a change of the drawn bits, such as layer or selection,
    // reaches the state journal.
    target.setStateWord((target.state & ~kCopiedStateBits) | (source.state & kCopiedStateBits));
    target.order = source.order;
    // This also marks the target's cut path dirty; a caller that hands over a finished cut path
    // must set that bit again afterwards.
    target.setCraftMap(source.craft);
    // Most entities carry no attributes: nothing to look up then.
    if (source.attributes.isEmpty())
        return;
    // A key the source lacks is skipped, so the target keeps the value it may already have under
    // it.
    for (const QString &key : VxStatic::copiedCraftKeys) {
        const auto it = source.attributes.constFind(key);
        if (it != source.attributes.constEnd())
            target.attributes.insert(key, it.value());
    }
}

} // namespace

void KEntityDrawCache::invalidate()
{
    // Only the flags are cleared here: the level polylines stay in memory and must not be read
    // without checking their flag.
    if (m_levels) {
        m_levels->cutPathValid.fill(false);
        m_levels->contourValid.fill(false);
    }
    sampledCutPath = Sampled();
    m_sampledContour.reset();
}

const KCutPath &KSparseCutPath::path() const
{
    // Callers get a reference, so the empty case needs an object that outlives the call.
    static const KCutPath empty;
    return m_path ? *m_path : empty;
}

int KEntity::boundedLayer(int layer)
{
    // With 20 layers, 5 stays 5 and 63 becomes 19, while 64 wraps to 0 by the mask before the
    // limit applies.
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
    // Freezing a layer only masks the selection: the bit stays set and counts again once the layer
    // is thawed.
    return testState(SelectedState) && !VxStatic::layerFrozen.value(boundedLayer(layer()), false);
}

bool KEntity::isLayerVisible() const
{
    return VxStatic::layerVisible.value(boundedLayer(layer()), true);
}

// The order of the tests is the priority: an open entity already cut shows red, not blue, while
// the not-closed display is on.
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
        // Cleared before the rebuild, so that a nested cutPath() call returns the cache as it
        // stands instead of recursing, and a dirty mark set during the rebuild survives.
        state &= ~quint32(CutPathDirtyState);
        buildEdgeChain();
        refreshCutPathCache();
        // The screen polylines were made from the previous path, so they lapse with it.
        drawCache.invalidate();
    }
    return cutPathCache;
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
    // The hole property lives both in the state word and in the chain's flags. It is set here
    // because the build on the next line does nothing for a chain that already exists.
    target->edgeChain.setFlag(KEdgeChain::Negative, isNegative());
    target->buildEdgeChain();
    target->breakUpPath = breakUpPath;
}

void KEntity::copyPropertiesTranslated(const KEntityHandle &target, double dx, double dy) const
{
    if (!target)
        return;
    copySharedProperties(*this, *target);

    // The cut path first: making it may build the chain.
    const KCutPath &path = cutPath();
    target->edgeChain = edgeChain.translated(dx, dy);
    if (cutPathIsChain && path.size() == int(edgeChain.edges.size())) {
        // A path that is the chain is the moved chain: made from the copy's
        // own edges, not by walking the source's path.
        target->cutPathCache = target->edgeChain.toCutPath();
        // Passed on so that a copy of this copy can take the same short way.
        target->cutPathIsChain = true;
    } else {
        target->cutPathCache = path.translated(dx, dy);
    }
    // Emptied first, because the loops below are appended.
    target->cutContourCache.clear();
    // A loop that is the edge chain itself moves with the chain: the copy
    // takes it from its own chain when asked instead of holding it twice.
    target->contourIsChain = contourIsChain || contourLoopIsChain();
    if (!target->contourIsChain) {
        for (const KCutPath &c : cutContourCache)
            target->cutContourCache.append(c.translated(dx, dy));
    }
    // Copying the craft map marked the target dirty; taking the source's bit instead lets the
    // moved path count as valid.
    target->setState(CutPathDirtyState, testState(CutPathDirtyState));

    // Called for its side effect: it brings boundsCache up to date and clears the dirty bit before
    // both are copied.
    boundingRect();
    target->boundsCache = boundsCache.translated(dx, dy);
    target->setState(BoundsDirtyState, testState(BoundsDirtyState));

    if (!breakUpPath.isEmpty())
        target->breakUpPath = breakUpPath.translated(dx, dy);
}

bool KEntity::contourLoopIsChain() const
{
    if (cutContourCache.size() != 1)
        return false;
    const KCutPath::EdgeList &loop = cutContourCache.first().edges();
    // The sizes must be compared first, since std::equal reads as many chain edges as the loop
    // has.
    return loop.size() == edgeChain.edges.size() && std::equal(loop.cbegin(), loop.cend(), edgeChain.edges.cbegin());
}

QList<KCutPath> KEntity::cutContours() const
{
    if (contourIsChain && !edgeChain.edges.empty())
        return {edgeChain.toCutPath()};
    return cutContourCache;
}

// Expects geometry already reversed and craft still numbered the old way; a second call would undo
// the first. Edge i becomes n - 1 - i and a fraction t becomes 1 - t: with 4 edges, a joint at
// 0.25 on edge 0 moves to 0.75 on edge 3.
void KEntity::remapEdgeCraftReversed()
{
    buildEdgeChain();
    const int n = int(edgeChain.edges.size());
    KCraftMap copy = craft;
    if (craft.contains(keyEdgeInfo)) {
        // The old records go first, so that the renumbered ones do not mix with them; reading
        // continues from the untouched craft map.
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

// Compares the chains, not positions, so shapes lying apart can match. Lengths 100 and 100.5 fail
// at a tolerance of 0.5, and a tolerance of 0 matches nothing.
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

// Null handles stay null in their places, so indices agree between both lists.
KEntityList cloneEntityList(const KEntityList &entities)
{
    KEntityList copies;
    copies.reserve(entities.size());
    for (const KEntityHandle &e : entities)
        copies.append(e ? e->clone() : KEntityHandle());
    return copies;
}
