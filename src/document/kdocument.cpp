#include "kdocument.h"

#include "entity/kcutpathnode.h"
#include "entity/kentitycomposite.h"
#include "entity/kentityprefetch_p.h"
#include "geometry/kcutpath.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <dxflib/dl_codes.h>

#include <QtDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>

namespace bgi = boost::geometry::index;

namespace {

// Layer 0 is not cut; imported layer names take 1..19.
constexpr int kImportedLayerLimit = VxStatic::layerCount;
constexpr double kPathTolerance = 0.05;

std::array<KDocument, KDocument::documentCount> &longLivedDocuments()
{
    static std::array<KDocument, KDocument::documentCount> documents;
    return documents;
}

int &currentDocumentIndex()
{
    static int index = 0;
    return index;
}

std::function<void()> &cutPathQueueReset()
{
    static std::function<void()> reset = [] {};
    return reset;
}

void clearIfSet(bool (KUserSetting::*get)() const, void (KUserSetting::*set)(bool))
{
    KUserSetting *settings = KUserSetting::instance();
    if ((settings->*get)())
        (settings->*set)(false);
}

void clearVisionAndBreakpointFlags()
{
    clearIfSet(&KUserSetting::isAlreadyDoVision, &KUserSetting::setIsAlreadyDoVision);
    clearIfSet(&KUserSetting::isAllowBreakPointCut, &KUserSetting::setIsAllowBreakPointCut);
    clearIfSet(&KUserSetting::isBreakPointLocating, &KUserSetting::setIsBreakPointLocating);
}

// The refusal of an entity that cannot be indexed: null or with an extent
// that is not a finite number.
bool indexable(const KEntityHandle &entity, const char *what)
{
    if (!entity) {
        qWarning("KDocument::%s: null entity refused", what);
        return false;
    }
    if (!KDocument::canHold(entity)) {
        qWarning("KDocument::%s: entity of kind %d with non-finite geometry refused", what, int(entity->type()));
        return false;
    }
    return true;
}

template <typename Predicate>
std::vector<KEntityIndexEntry> queryIndex(const KEntityIndex &index, const Predicate &predicate)
{
    // A small first reservation, never more than the entry count: a pick
    // finds a handful of entries, and reserving the whole count would cost an
    // allocation of the index's size on every query.
    std::vector<KEntityIndexEntry> out;
    out.reserve(std::min<std::size_t>(index.size(), 64));
    index.query(predicate, std::back_inserter(out));
    return out;
}

std::vector<KEntityIndexEntry> queryBox(const KEntityIndex &index, const KEntityBox &box)
{
    if (!isFiniteBox(box) || index.empty())
        return {};
    return queryIndex(index, bgi::intersects(box));
}

// The box of an entity's kerf-compensated contour (sampled at 0.05), the
// key of the path indexes.
KEntityBox cutPathBox(const KEntityHandle &entity)
{
    const KCutPath contour = entity->compensatedContour(kPathTolerance);
    // Nothing to compensate (a point, an empty outline): the extents.
    return contour.isEmpty() ? entityExtentsBox(*entity) : entityBox(cutPathExtent(contour));
}

bool insertKeyed(KEntityIndex &index, const KEntityHandle &entity, const KEntityBox &box, const char *what)
{
    if (!isFiniteBox(box)) {
        qWarning("KDocument::%s: entity of kind %d with a non-finite box left out", what, int(entity->type()));
        return false;
    }
    index.insert(KEntityIndexEntry(box, entity));
    return true;
}

} // namespace

// ---- documents taking part in the lead check's neighbour search -------------------

namespace {

// Every document alive, in construction order. Scratch documents may be built
// and dropped by previews on other threads, hence the lock.
struct DocumentRegistry
{
    std::mutex mutex;
    std::vector<const KDocument *> live;
};

DocumentRegistry &documentRegistry()
{
    static DocumentRegistry registry;
    return registry;
}

// The neighbours of a lead of owner: the path-index hits of the document
// whose path index holds the owner (the current document first), else of the
// current document.
KEntityList pathIndexNeighbours(const QRectF &box, const KEntity *owner)
{
    const KDocument *const current = KDocument::currentDocument(); // before the lock: it may construct
    DocumentRegistry &registry = documentRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const KDocument *source = current;
    if (owner && !current->pathIndexHolds(owner)) {
        for (const KDocument *document : registry.live) {
            if (document != current && document->pathIndexHolds(owner)) {
                source = document;
                break;
            }
        }
    }
    KEntityList out;
    for (const KEntityIndexEntry &hit : source->queryPathIndex(box))
        out.append(hit.second);
    return out;
}

} // namespace

KDocument::KDocument()
{
    static const bool queryInstalled = [] {
        KCutPathNode::setNeighbourQuery(pathIndexNeighbours);
        return true;
    }();
    Q_UNUSED(queryInstalled)
    DocumentRegistry &registry = documentRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.live.push_back(this);
}

KDocument::~KDocument()
{
    DocumentRegistry &registry = documentRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.live.erase(std::remove(registry.live.begin(), registry.live.end(), this), registry.live.end());
}

KDocument *KDocument::document(int index)
{
    if (index < 0 || index >= documentCount) {
        qCritical("KDocument::document: no document %d", index);
        return nullptr;
    }
    return &longLivedDocuments()[std::size_t(index)];
}

KDocument *KDocument::currentDocument()
{
    return &longLivedDocuments()[std::size_t(currentDocumentIndex())];
}

int KDocument::currentIndex()
{
    return currentDocumentIndex();
}

bool KDocument::setCurrentIndex(int index)
{
    if (index < 0 || index >= documentCount) {
        qWarning("KDocument::setCurrentIndex: no document %d", index);
        return false;
    }
    currentDocumentIndex() = index;
    return true;
}

bool KDocument::isLongLived() const
{
    const auto &docs = longLivedDocuments();
    return this >= &docs.front() && this <= &docs.back();
}

namespace {

std::function<bool()> &cuttingActiveCheck()
{
    static std::function<bool()> check = [] { return false; };
    return check;
}

bool &queueResetPending()
{
    static bool pending = false;
    return pending;
}

// The queue reset of a change marking; while cutting runs it waits until the
// job has ended, so the queue the job consumes is left alone.
void resetQueueOrDefer()
{
    if (cuttingActiveCheck()()) {
        queueResetPending() = true;
        return;
    }
    queueResetPending() = false;
    cutPathQueueReset()();
}

} // namespace

void KDocument::setCuttingActiveCheck(std::function<bool()> check)
{
    cuttingActiveCheck() = check ? std::move(check) : std::function<bool()>([] { return false; });
}

bool KDocument::runPendingQueueReset()
{
    if (!queueResetPending() || cuttingActiveCheck()())
        return false;
    queueResetPending() = false;
    cutPathQueueReset()();
    return true;
}

void KDocument::setCutPathQueueReset(std::function<void()> reset)
{
    cutPathQueueReset() = reset ? std::move(reset) : std::function<void()>([] {});
}

void KDocument::init()
{
}

void KDocument::deInit()
{
}

// ---- change marking ------------------------------------------------------------------

void KDocument::markChangedBefore(bool queueFirst) const
{
    if (!isLongLived())
        return;
    if (queueFirst) {
        resetQueueOrDefer();
        clearVisionAndBreakpointFlags();
    } else {
        clearVisionAndBreakpointFlags();
        resetQueueOrDefer();
    }
    KUserSetting *settings = KUserSetting::instance();
    if (!settings->isChangeEntitys())
        settings->setIsChangeEntitys(true);
}

// ---- changing the entity set -------------------------------------------------------------

bool KDocument::addEntity(const KEntityHandle &entity, bool markChanged)
{
    if (!indexable(entity, "addEntity"))
        return false;
    if (markChanged)
        markChangedBefore(false);
    m_keptIndex.reset();
    entityIndex.insert(KEntityIndexEntry(entityExtentsBox(*entity), entity));
    return true;
}

int KDocument::takeEntities(QVector<KEntityHandle> &&entities, bool markChanged)
{
    EntryBatch batch;
    batch.reserve(entities.size());
    KEntityHandle *handles = entities.data();
    const int count = entities.size();
    for (int i = 0; i < count; ++i) {
        if (i + KEntityPrefetch::distance < count && handles[i + KEntityPrefetch::distance])
            KEntityPrefetch::fetchLine(handles[i + KEntityPrefetch::distance].data());
        batch.add(std::move(handles[i]));
    }
    return takeEntities(std::move(batch), markChanged);
}

void KDocument::EntryBatch::reserve(int count)
{
    if (count <= 0)
        return;
    try {
        m_entries.reserve(std::size_t(count));
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
}

bool KDocument::EntryBatch::add(KEntityHandle &&entity)
{
    if (!indexable(entity, "addEntities"))
        return false;
    const KEntityBox box = entityExtentsBox(*entity);
    m_entries.emplace_back(box, std::move(entity));
    return true;
}

int KDocument::takeEntities(EntryBatch &&batch, bool markChanged)
{
    std::vector<KEntityIndexEntry> entries = std::move(batch.m_entries);
    batch.m_entries.clear();
    if (entries.empty())
        return 0;
    if (markChanged)
        markChangedBefore(false);
    const int added = int(entries.size());
    replaceEntries({}, entries);
    return added;
}

int KDocument::addEntities(const KEntityList &entities, bool markChanged)
{
    std::vector<KEntityIndexEntry> entries;
    entries.reserve(std::size_t(entities.size()));
    for (const KEntityHandle &entity : entities)
        if (indexable(entity, "addEntities"))
            entries.emplace_back(entityExtentsBox(*entity), entity);
    if (entries.empty())
        return 0;
    if (markChanged)
        markChangedBefore(false);
    const int added = int(entries.size());
    replaceEntries({}, entries);
    return added;
}

bool KDocument::removeEntity(const KEntityHandle &entity, bool markChanged)
{
    if (markChanged)
        markChangedBefore(true);
    if (!entity || !isFiniteBox(entityExtentsBox(*entity)))
        return false;
    m_keptIndex.reset();
    if (entityIndex.remove(KEntityIndexEntry(entityExtentsBox(*entity), entity)) == 0)
        return false;
    removeFromPathIndex(entity);
    return true;
}

void KDocument::removeFromPathIndex(const KEntityHandle &entity)
{
    if (m_pathBoxes.isEmpty())
        return;
    // The path index may hold the entity itself or the members it flattens
    // into (groups, also those cut as one contour, their fly-cut sources,
    // outlines of texts, barcodes and hatches).
    KEntityList gone{entity};
    gone += flattenEntity(entity, false, false);
    gone += flattenEntity(entity, true, false);
    gone += flattenEntity(entity, true, true);
    for (const KEntityHandle &member : gone) {
        if (!member)
            continue;
        const QList<KEntityBox> boxes = m_pathBoxes.values(member.data());
        for (const KEntityBox &box : boxes)
            pathIndex.remove(KEntityIndexEntry(box, member));
        m_pathBoxes.remove(member.data());
    }
}

namespace {

// Below this many changed entries the index is always updated in place.
constexpr std::size_t kBulkMinimumChanges = 256;
// A packed rebuild walks and re-packs the whole index; it is taken once the
// changed entries reach this fraction (1/n) of the index. Measured on 10^5
// mixed part outlines (bench_editing): one R*-tree insertion or removal
// costs about as much as re-packing six to eight entries.
constexpr std::size_t kBulkFraction = 8;

// The removals asked for one entity: the entry to match and how many of
// its copies may still go.
struct PendingRemoval
{
    const KEntity *entity;
    const KEntityIndexEntry *entry;
    int count;
};

// The removals by entity address, open addressing: one probe or two per
// index entry instead of a binary search through the sorted removals.
class PendingRemovals
{
public:
    explicit PendingRemovals(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity <<= 1;
        m_slots.assign(capacity, -1);
        m_mask = capacity - 1;
    }

    void add(const KEntityIndexEntry &entry)
    {
        const KEntity *entity = entry.second.data();
        int &slot = m_slots[place(entity)];
        if (slot >= 0) {
            ++m_pending[std::size_t(slot)].count;
            return;
        }
        slot = int(m_pending.size());
        m_pending.push_back({entity, &entry, 1});
    }

    PendingRemoval *find(const KEntity *entity)
    {
        const int slot = m_slots[place(entity)];
        return slot < 0 ? nullptr : &m_pending[std::size_t(slot)];
    }

private:
    std::size_t place(const KEntity *entity) const
    {
        std::size_t at = std::size_t((quint64(quintptr(entity)) >> 4) * 0x9E3779B97F4A7C15ull) & m_mask;
        while (m_slots[at] >= 0 && m_pending[std::size_t(m_slots[at])].entity != entity)
            at = (at + 1) & m_mask;
        return at;
    }

    std::vector<int> m_slots;
    std::size_t m_mask = 0;
    std::vector<PendingRemoval> m_pending;
};

// A replacement that moves every entry of the index by one vector (a
// translate of the whole drawing) keeps the tree as it is: a copy of it
// takes each replacing entry in the place of the entry it replaces, and
// every node box is made again from its children. Each node then holds the
// boxes of before moved alike, so the tree stays as good as a packed one.
using KIndexView = bgi::detail::rtree::utilities::view<KEntityIndex>;
using KIndexMembers = KIndexView::members_holder;

// Whether a stored entry is the removal asked for: the same entity with a
// box equal to the one stored (as the index compares them; corners equal
// bit for bit are equal in any sense, and cost no more than four compares).
bool sameEntry(const KEntityIndexEntry &stored, const KEntityIndexEntry &removal,
               const KEntityIndex::value_equal &equal)
{
    if (stored.second != removal.second)
        return false;
    const KIndexPoint &a0 = stored.first.min_corner(), &a1 = stored.first.max_corner();
    const KIndexPoint &b0 = removal.first.min_corner(), &b1 = removal.first.max_corner();
    if (a0.get<0>() == b0.get<0>() && a0.get<1>() == b0.get<1>() && a1.get<0>() == b1.get<0>()
        && a1.get<1>() == b1.get<1>())
        return true;
    return equal(stored, removal);
}

// Without pending removals the entries are matched in walk order: a
// removal list made by walking the index (the whole selection) names them
// in that order, so each is found without a look-up. Matched in that
// order, a replacing entry is swapped into the copy instead of copied (its
// handle changes hands without touching the entity's count), and the
// additions receive the entries of the copy in its place; a walk that
// fails part way swaps them back (restore) before the copy is dropped.
class MovedEntries : public KIndexMembers::visitor
{
public:
    MovedEntries(PendingRemovals *pending, const std::vector<KEntityIndexEntry> &removals,
                 std::vector<KEntityIndexEntry> &additions, const KEntityIndex &index)
        : m_pending(pending), m_removals(removals), m_additions(additions), m_equal(index.value_eq())
    {
    }

    // False once an entry of the tree is not among the removals (or named
    // twice): the copy is then of no use.
    bool matched() const { return m_matched; }

    // After a failed walk in walk order: gives the additions swapped so far
    // back their own entries (a second walk of the copy in the same order).
    void restore(const KEntityIndex &copy)
    {
        if (m_pending || m_next == 0)
            return;
        m_restoring = true;
        m_swapped = m_next;
        m_next = 0;
        KIndexView(copy).apply_visitor(*this);
    }

    void operator()(KIndexMembers::internal_node &node)
    {
        auto &children = bgi::detail::rtree::elements(node);
        bool first = true;
        KEntityBox box;
        for (auto &child : children) {
            bgi::detail::rtree::apply_visitor(*this, *child.second);
            if (m_restoring) {
                if (m_next >= m_swapped)
                    return;
                continue;
            }
            if (!m_matched)
                return;
            child.first = m_box;
            if (first)
                box = m_box;
            else
                boost::geometry::expand(box, m_box);
            first = false;
        }
        m_box = box;
    }

    void operator()(KIndexMembers::leaf &node)
    {
        auto &values = bgi::detail::rtree::elements(node);
        if (m_restoring) {
            for (auto &value : values) {
                if (m_next >= m_swapped)
                    return;
                std::swap(value, m_additions[m_next++]);
            }
            return;
        }
        bool first = true;
        KEntityBox box;
        for (auto &value : values) {
            if (!m_pending) {
                const std::size_t at = m_next;
                if (at >= m_removals.size() || !sameEntry(value, m_removals[at], m_equal)) {
                    m_matched = false;
                    return;
                }
                std::swap(value, m_additions[at]);
                ++m_next;
            } else {
                PendingRemoval *removal = m_pending->find(value.second.data());
                if (!removal || removal->count != 1 || !m_equal(value, *removal->entry)) {
                    m_matched = false;
                    return;
                }
                removal->count = 0;
                value = m_additions[std::size_t(removal->entry - m_removals.data())];
            }
            if (first)
                box = value.first;
            else
                boost::geometry::expand(box, value.first);
            first = false;
        }
        m_box = box;
    }

private:
    PendingRemovals *m_pending;
    // Walk order: the next removal to match (while restoring, the next
    // addition to swap back) and how many were swapped.
    std::size_t m_next = 0;
    std::size_t m_swapped = 0;
    const std::vector<KEntityIndexEntry> &m_removals;
    std::vector<KEntityIndexEntry> &m_additions;
    KEntityIndex::value_equal m_equal;
    KEntityBox m_box;
    bool m_matched = true;
    bool m_restoring = false;
};

// Whether removals[i] -> additions[i] moves every box by one vector (to a
// millionth of a millimetre: the moved extents of a translate are rounded
// on their own).
bool movedByOneVector(const std::vector<KEntityIndexEntry> &removals,
                      const std::vector<KEntityIndexEntry> &additions)
{
    namespace bg = boost::geometry;
    if (removals.empty() || removals.size() != additions.size())
        return false;
    constexpr double kTolerance = 1e-6;
    const auto shift = [](const KEntityBox &from, const KEntityBox &to) {
        return std::array<double, 4>{bg::get<bg::min_corner, 0>(to) - bg::get<bg::min_corner, 0>(from),
                                     bg::get<bg::min_corner, 1>(to) - bg::get<bg::min_corner, 1>(from),
                                     bg::get<bg::max_corner, 0>(to) - bg::get<bg::max_corner, 0>(from),
                                     bg::get<bg::max_corner, 1>(to) - bg::get<bg::max_corner, 1>(from)};
    };
    const std::array<double, 4> first = shift(removals.front().first, additions.front().first);
    if (!(std::abs(first[2] - first[0]) <= kTolerance && std::abs(first[3] - first[1]) <= kTolerance))
        return false;
    for (std::size_t i = 0; i < removals.size(); ++i) {
        const std::array<double, 4> d = shift(removals[i].first, additions[i].first);
        for (int k = 0; k < 4; ++k)
            if (!(std::abs(d[std::size_t(k)] - first[std::size_t(k & 1)]) <= kTolerance))
                return false;
    }
    return true;
}

} // namespace

bool KDocument::canHold(const KEntityHandle &entity)
{
    return entity && !entity->hasRefusedGeometry() && isFiniteBox(entityExtentsBox(*entity));
}

bool KDocument::bulkRebuildAt(std::size_t changes, std::size_t size)
{
    return changes >= kBulkMinimumChanges && changes * kBulkFraction >= size;
}

int KDocument::replaceEntities(const KEntityList &removed, const KEntityList &added, bool markChanged)
{
    return replaceEntities(removed, added, markChanged, nullptr);
}

bool KDocument::keepsIndexFor(const void *keeper) const
{
    return keeper && m_keptIndex && m_keptIndex->keeper == keeper;
}

void KDocument::forgetKeptIndex(const void *keeper)
{
    if (!keeper)
        return;
    for (int i = 0; i < documentCount; ++i) {
        KDocument &doc = longLivedDocuments()[std::size_t(i)];
        if (doc.keepsIndexFor(keeper))
            doc.m_keptIndex.reset();
    }
}

bool KDocument::restoreKeptIndex(const KEntityList &removed, const KEntityList &added, bool markChanged,
                                 const void *keeper)
{
    // The lists are those the step gave (shared, so the comparison is one of
    // list data unless they were copied element by element).
    if (!keepsIndexFor(keeper) || removed != m_keptIndex->added || added != m_keptIndex->removed)
        return false;
    if (markChanged && (!removed.isEmpty() || !added.isEmpty()))
        markChangedBefore(!removed.isEmpty());
    std::swap(entityIndex, m_keptIndex->index);
    std::swap(m_keptIndex->removed, m_keptIndex->added);
    return true;
}

int KDocument::replaceEntities(const KEntityList &removed, const KEntityList &added, bool markChanged,
                               const void *keeper)
{
    if (keeper && restoreKeptIndex(removed, added, markChanged, keeper))
        return removed.size();
    bool anyRemoval = false;
    std::vector<KEntityIndexEntry> removals;
    removals.reserve(std::size_t(removed.size()));
    for (int i = 0; i < removed.size(); ++i) {
        KEntityPrefetch::ahead(removed, i);
        const KEntityHandle &entity = removed.at(i);
        if (!entity)
            continue;
        anyRemoval = true;
        const KEntityBox box = entityExtentsBox(*entity);
        if (isFiniteBox(box))
            removals.emplace_back(box, entity);
    }
    std::vector<KEntityIndexEntry> additions;
    additions.reserve(std::size_t(added.size()));
    for (int i = 0; i < added.size(); ++i) {
        KEntityPrefetch::aheadChecked(added, i);
        const KEntityHandle &entity = added.at(i);
        if (entity && indexable(entity, "replaceEntities"))
            additions.emplace_back(entityExtentsBox(*entity), entity);
    }
    if (markChanged && (anyRemoval || !additions.empty()))
        markChangedBefore(anyRemoval);
    // Kept only when the step is exact: every handle out, every handle in,
    // so that its reverse gives back the index from before entry for entry.
    const bool paired = removals.size() == std::size_t(removed.size()) && additions.size() == std::size_t(added.size());
    const bool mayKeep = keeper && isLongLived() && paired;
    if (!mayKeep)
        return replaceEntries(removals, additions, nullptr, nullptr, paired);
    auto kept = std::make_unique<KeptIndex>();
    bool rebuilt = false;
    const int removedCount = replaceEntries(removals, additions, &kept->index, &rebuilt, paired);
    if (rebuilt && removedCount == removed.size()) {
        kept->keeper = keeper;
        kept->removed = removed;
        kept->added = added;
        m_keptIndex = std::move(kept);
    }
    return removedCount;
}

int KDocument::replaceEntries(const std::vector<KEntityIndexEntry> &removals,
                              std::vector<KEntityIndexEntry> &additions, KEntityIndex *previous, bool *rebuilt,
                              bool paired)
{
    // Every change of the index lets the kept one go (the caller keeps the
    // new one after this).
    m_keptIndex.reset();
    int removedCount = 0;
    if (entityIndex.empty()) {
        if (!additions.empty())   // nothing to remove: packed from the additions alone
            entityIndex = KEntityIndex(std::make_move_iterator(additions.begin()),
                                       std::make_move_iterator(additions.end()));
        return 0;
    }
    if (!bulkRebuildAt(removals.size() + additions.size(), entityIndex.size())) {
        for (const KEntityIndexEntry &entry : removals)
            removedCount += int(entityIndex.remove(entry));
        entityIndex.insert(additions.begin(), additions.end());
        return removedCount;
    }

    // Every entry replaced by its own moved copy: the tree is kept, moved.
    // The entries are matched in walk order first, then by look-up.
    const auto moveTree = [&](PendingRemovals *pending) {
        KEntityIndex moved(entityIndex);
        MovedEntries visitor(pending, removals, additions, entityIndex);
        KIndexView(moved).apply_visitor(visitor);
        if (!visitor.matched()) {
            visitor.restore(moved);
            return false;
        }
        if (previous) {
            *previous = std::move(entityIndex);
            if (rebuilt)
                *rebuilt = true;
        }
        entityIndex = std::move(moved);
        return true;
    };
    const bool movedAlike =
        paired && removals.size() == entityIndex.size() && movedByOneVector(removals, additions);
    if (movedAlike && moveTree(nullptr))
        return int(removals.size());

    // One removal request per listed handle, matched against the stored
    // entries as remove() would match them: the same entity with a box equal
    // to its current extents.
    PendingRemovals pending(removals.size());
    for (const KEntityIndexEntry &entry : removals)
        pending.add(entry);
    if (movedAlike) {
        if (moveTree(&pending))
            return int(removals.size());
        // Not every entry was among the removals: counted again below.
        pending = PendingRemovals(removals.size());
        for (const KEntityIndexEntry &entry : removals)
            pending.add(entry);
    }

    const auto equal = entityIndex.value_eq();
    std::vector<KEntityIndexEntry> kept;
    kept.reserve(entityIndex.size() + additions.size());
    for (const KEntityIndexEntry &entry : entityIndex) {
        PendingRemoval *it = pending.find(entry.second.data());
        if (it && it->count > 0 && equal(entry, *it->entry)) {
            --it->count;
            ++removedCount;
            continue;
        }
        kept.push_back(entry);
    }
    std::move(additions.begin(), additions.end(), std::back_inserter(kept));
    KEntityIndex packed(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    if (previous) {
        *previous = std::move(entityIndex);
        if (rebuilt)
            *rebuilt = true;
    }
    entityIndex = std::move(packed);
    return removedCount;
}

void KDocument::clear(bool markChanged)
{
    if (markChanged)
        markChangedBefore(true);
    m_keptIndex.reset();
    entityIndex.clear();
    m_orderCache.clear();
}

// ---- lists and counts ------------------------------------------------------------------------

KEntityList KDocument::entities() const
{
    KEntityList out;
    out.reserve(int(entityIndex.size()));
    for (const KEntityIndexEntry &entry : entityIndex)
        out.append(entry.second);
    return out;
}

int KDocument::entityCount() const
{
    return int(entityIndex.size());
}

KEntityList KDocument::selectedEntities() const
{
    // The entity some entries ahead (its state word and its handle's count)
    // is fetched while this one is read.
    KEntityList out;
    auto ahead = entityIndex.begin();
    for (int k = 0; k < KEntityPrefetch::distance && ahead != entityIndex.end(); ++k)
        ++ahead;
    for (const KEntityIndexEntry &entry : entityIndex) {
        if (ahead != entityIndex.end()) {
            if (const KEntity *e = ahead->second.data())
                KEntityPrefetch::fetchHead(e);
            ++ahead;
        }
        if (entry.second->isSelected())
            out.append(entry.second);
    }
    return out;
}

int KDocument::selectedCount() const
{
    int n = 0;
    for (const KEntityIndexEntry &entry : entityIndex)
        if (entry.second->isSelected())
            ++n;
    return n;
}

KEntityHandle KDocument::soleSelectedEntity() const
{
    KEntityHandle sole;
    for (const KEntityIndexEntry &entry : entityIndex) {
        if (!entry.second->isSelected())
            continue;
        if (sole)
            return KEntityHandle();
        sole = entry.second;
    }
    return sole;
}

bool KDocument::orderCacheMatches() const
{
    // The last cut order still holds when every entity of the cut order sits
    // at the place its number names in it and no other is there: one walk, no
    // sort, whatever changed the entities or the index in between.
    const int n = m_orderCache.size();
    int count = 0;
    for (const KEntityIndexEntry &entry : entityIndex) {
        const KEntity *entity = entry.second.data();
        if (entity->layer() == 0)
            continue;
        ++count;
        if (entity->order < 1 || entity->order > n || m_orderCache.at(entity->order - 1).data() != entity)
            return false;
    }
    return count == n;
}

KEntityList KDocument::orderedEntities() const
{
    if (orderCacheMatches())
        return m_orderCache;
    std::vector<KEntityHandle> list;
    list.reserve(entityIndex.size());
    for (const KEntityIndexEntry &entry : entityIndex)
        if (entry.second->layer() != 0)
            list.push_back(entry.second);
    std::sort(list.begin(), list.end(),
              [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    KEntityList out;
    out.reserve(int(list.size()));
    qint32 number = 0;
    for (const KEntityHandle &entity : list) {
        entity->order = ++number;
        out.append(entity);
    }
    m_orderCache = out;
    return out;
}

KEntityList KDocument::orderedSelectedEntities() const
{
    KEntityList out;
    for (const KEntityHandle &entity : orderedEntities())
        if (entity->isSelected())
            out.append(entity);
    return out;
}

int KDocument::cutEntityCount() const
{
    // A group (a text, a block reference) counts the basic entities it holds.
    int n = 0;
    for (const KEntityIndexEntry &entry : entityIndex) {
        const KEntityHandle &e = entry.second;
        if (e->layer() == 0)
            continue;
        n += e->type() == GROUP ? flattenEntity(e, false, false).size() : 1;
    }
    return n;
}

KEntityList KDocument::markerEntities() const
{
    std::vector<KEntityHandle> list;
    for (const KEntityIndexEntry &entry : entityIndex)
        if (entry.second->testState(KEntity::MarkerState))
            list.push_back(entry.second);
    std::sort(list.begin(), list.end(),
              [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    KEntityList out;
    out.reserve(int(list.size()));
    for (const KEntityHandle &entity : list)
        out.append(entity);
    return out;
}

// ---- spatial queries and path indexes ------------------------------------------------------

std::vector<KEntityIndexEntry> KDocument::queryEntities(const KEntityBox &box) const
{
    return queryBox(entityIndex, box);
}

std::vector<KEntityIndexEntry> KDocument::queryEntities(const QRectF &rect) const
{
    return queryBox(entityIndex, entityBox(rect));
}

std::vector<KEntityIndexEntry> KDocument::queryPathIndex(const KEntityBox &box) const
{
    return queryBox(pathIndex, box);
}

std::vector<KEntityIndexEntry> KDocument::queryPathIndex(const QRectF &rect) const
{
    return queryBox(pathIndex, entityBox(rect));
}

std::vector<KEntityIndexEntry> KDocument::queryEntities(const QPointF &from, const QPointF &to) const
{
    if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y())
        || entityIndex.empty())
        return {};
    const KIndexSegment segment(KIndexPoint(from.x(), from.y()), KIndexPoint(to.x(), to.y()));
    return queryIndex(entityIndex, bgi::intersects(segment));
}

void KDocument::rebuildPathIndex()
{
    rebuildPathIndexWith(cutPathBox, entities());
}

void KDocument::rebuildPathIndexWith(const std::function<KEntityBox(const KEntityHandle &)> &boxOf,
                                     const KEntityList &entities)
{
    pathIndex.clear();
    m_pathBoxes.clear();
    if (!boxOf)
        return;
    // Packed in one go: inserting entry by entry into the R*-tree cost more
    // than working out the boxes.
    std::vector<KEntityIndexEntry> entries;
    entries.reserve(std::size_t(entities.size()));
    m_pathBoxes.reserve(entities.size());
    for (const KEntityHandle &entity : entities) {
        if (!entity)
            continue;
        const KEntityBox box = boxOf(entity);
        if (!isFiniteBox(box)) {
            qWarning("KDocument::rebuildPathIndexWith: entity of kind %d with a non-finite box left out",
                     int(entity->type()));
            continue;
        }
        entries.emplace_back(box, entity);
        m_pathBoxes.insert(entity.data(), box);
    }
    if (!entries.empty())
        pathIndex = KEntityIndex(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

bool KDocument::pathIndexHolds(const KEntity *entity) const
{
    return entity && m_pathBoxes.contains(entity);
}

KEntityIndex KDocument::cutPathIndex() const
{
    KEntityIndex index;
    for (const KEntityIndexEntry &entry : entityIndex)
        insertKeyed(index, entry.second, cutPathBox(entry.second), "cutPathIndex");
    return index;
}

// ---- copy buffer -----------------------------------------------------------------------------

void KDocument::setCopyEntities(const KEntityList &entities)
{
    copyEntities.clear();
    copyEntities.reserve(entities.size());
    for (const KEntityHandle &entity : entities)
        if (entity)
            copyEntities.append(entity->clone());
}

// ---- imported layer names and colours --------------------------------------------------------

int KDocument::layerIndexForName(const QString &name)
{
    const auto it = layerNames.constFind(name);
    if (it != layerNames.constEnd())
        return it.value();
    const int n = layerNames.size() + 1;
    if (n >= kImportedLayerLimit)
        return 0;
    layerNames.insert(name, n);
    return n;
}

int KDocument::dxfColorIndex(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    const int red = rgb.red();
    const int green = rgb.green();
    const int blue = rgb.blue();
    if (red == 0 && green == 0 && blue == 0)
        return 7;
    int best = 0;
    int bestDistance = 765;
    for (int i = 1; i < 256; ++i) {
        const int d = std::abs(red - int(dxfColors[i][0] * 255)) + std::abs(green - int(dxfColors[i][1] * 255))
                      + std::abs(blue - int(dxfColors[i][2] * 255));
        if (d == 0)
            return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}
