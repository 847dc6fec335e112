/*
 * Picks what a paint has to draw and keeps enough of the last frame to avoid drawing it again.
 * visibleItems points at handles inside the document's index; itemHash reduces that list to one
 * number, by which ItemTable::update chooses between patching its rows and reading every entity. A
 * KViewFrame goes through begin, drawing, end and keep, once canKeep has accepted the target;
 * drawOnto then shows the image, and replayFor hands back the recorded items when only the offset
 * has moved. A list of items must not outlive a change of the index.
 */
#include "kviewpieces_p.h"

#include "kdrawingview.h"

#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitydraw.h"
#include "entity/kentitygroup.h"
#include "entity/kentityviewlink.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QPainter>

#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace KViewPieces {

ItemList visibleItems(const KDocument &document, const QRectF &worldBox)
{
    ItemList items;
    const KEntityBox box = entityBox(worldBox);
    if (!isFiniteBox(box) || document.entityIndex.empty())
        return items;
    // Straight from the tree: no handle is copied, so no reference count is
    // touched for the entities of a frame.
    items.reserve(document.entityIndex.size());
    document.entityIndex.query(boost::geometry::index::intersects(box),
                               boost::make_function_output_iterator([&items](const KEntityIndexEntry &entry) {
                                   // The address taken is that of the handle in the tree node, not
                                   // of a copy, so an insert or removal can leave it dangling.
                                   // Null handles are dropped here, and the loops over the list
                                   // dereference its items without a test.
                                   if (entry.second)
                                       items.push_back(&entry.second);
                               }));
    return items;
}

bool hasPieces(const KEntity &entity)
{
    return hasPieces(entity.type());
}


KEntityList pieces(const KEntityHandle &entity, bool expandCutAsOne, bool flyCutMembers)
{
    // A null handle comes back as a list of one null handle, not as an empty list, so the caller
    // still has to test the piece.
    if (!entity || !hasPieces(*entity))
        return {entity};
    return flattenEntity(entity, expandCutAsOne, flyCutMembers);
}

bool drawsAsOnePoint(const KEntity &entity, double factor)
{
    return drawsAsOnePoint(entity.type(), entity, factor);
}

bool drawsAsOnePoint(KEntityType type, const KEntity &entity, double factor)
{
    // The larger side decides: at factor 2 an outline of 2.4 by 1 units measures 4.8 pixels and
    // becomes a point, while one of 2.5 units reaches 5 and is drawn in full.
    return drawsAsOnePoint(type, std::max(entity.maxX - entity.minX, entity.maxY - entity.minY), factor);
}


// With factor 2 and offset (100, 300) the world point (10, 20) lands on device (120, 260); y is
// negated because world y grows upward and device y downward.
void PointBatch::add(QRgb key, const QPointF &point)
{
    // The arithmetic of QTransform's scaling map for (f, 0, 0, -f, o.x, o.y),
    // so that a point lands on the pixel the transformed drawing gives.
    const QPointF device(m_factor * point.x() + m_offset.x(), -m_factor * point.y() + m_offset.y());
    // Consecutive points of one colour reach their run without a search. While there are no runs,
    // the size test keeps m_last from being used as an index.
    if (m_last < m_runs.size() && m_runs[m_last].first == key) {
        m_runs[m_last].second.append(device);
        return;
    }
    // Runs stay in the order their colours first appeared, and flush draws them in that order.
    // Where two opaque colours share a pixel, the colour that appeared later wins, even if the
    // other's point was added last.
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].first == key) {
            m_runs[i].second.append(device);
            m_last = i;
            return;
        }
    }
    QPolygonF run;
    run.append(device);
    m_runs.emplace_back(key, std::move(run));
    m_last = m_runs.size() - 1;
}

void PointBatch::flush(QPainter *painter, QImage *direct)
{
    if (m_runs.empty())
        return;
    // An aliased cosmetic point lands on the pixel (floor(x + 0.5),
    // floor(y + 0.5)) of the device, or nowhere outside it; an opaque one
    // replaces that pixel. Into the image the painter draws on (no clip, no
    // scaling) such points are written straight, unless its pixels are
    // shared with another image (writing would detach them from the
    // painter's).
    const bool writable = direct && !direct->isNull() && direct->isDetached()
                          && direct->format() == QImage::Format_ARGB32_Premultiplied
                          && direct->devicePixelRatioF() == 1.0
                          && !(painter->renderHints() & QPainter::Antialiasing) && !painter->hasClipping()
                          && painter->compositionMode() == QPainter::CompositionMode_SourceOver
                          && painter->opacity() == 1.0;
    painter->save();
    // add has already mapped the points to device pixels; a transform left on the painter would
    // map them twice.
    painter->resetTransform();
    for (const auto &run : m_runs) {
        // At alpha 255 a colour is the same premultiplied or not, so the QRgb can be stored
        // unchanged. A translucent run needs blending and goes through drawPoints.
        if (writable && qAlpha(run.first) == 255) {
            const double w = direct->width(), h = direct->height();
            const qsizetype line = direct->bytesPerLine();
            uchar *bits = direct->bits();
            for (const QPointF &p : run.second) {
                // For example, (12.5, 7.4) gives pixel (13, 7).
                const double x = std::floor(p.x() + 0.5);
                const double y = std::floor(p.y() + 0.5);
                // The test is made on doubles before the cast: a NaN fails it, and a huge
                // coordinate is dropped instead of overflowing the integer index.
                if (x >= 0.0 && x < w && y >= 0.0 && y < h)
                    reinterpret_cast<QRgb *>(bits + qsizetype(y) * line)[qsizetype(x)] = run.first;
            }
            continue;
        }
        painter->setPen(KEntityDraw::cosmeticPen(QColor::fromRgba(run.first)));
        painter->drawPoints(run.second);
    }
    painter->restore();
    m_runs.clear();
    m_last = 0;
}

LayerVisibility::LayerVisibility()
{
    for (int layer = 0; layer < int(m_visible.size()); ++layer)
    {
        // Bounding the layer while the table is filled lets the lookups index it directly with the
        // layer bits. A layer without an entry counts as visible and not frozen.
        m_visible[layer] = VxStatic::layerVisible.value(KEntity::boundedLayer(layer), true);
        m_frozen[layer] = VxStatic::layerFrozen.value(KEntity::boundedLayer(layer), false);
    }
}

ColorRule::ColorRule()
    : m_openRed(KEntityViewLink::notClosedRedVisible()), m_purple(KUserSetting::instance()->isPurpleShowEntity())
{
    for (int layer = 0; layer < int(m_layer.size()); ++layer) {
        const int bounded = KEntity::boundedLayer(layer);
        // Stored as QRgb, so a lookup per entity builds no QColor; a layer without an entry is
        // white.
        m_layer[size_t(layer)] = VxStatic::layerColors.value(bounded, QColor(Qt::white)).rgba();
        m_frozen[size_t(layer)] = VxStatic::layerFrozen.value(bounded, false);
    }
}

namespace {

inline void mix(quint64 &h, quint64 v)
{
    // The shifted copies of h make the result depend on the order of the values, and unsigned
    // overflow simply wraps.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

} // namespace

quint64 itemHash(const ItemList &items)
{
    quint64 h = items.size();
    for (const KEntityHandle *item : items) {
        mix(h, quint64(quintptr(item)));
        // The entity's address is mixed in beside the handle's, because an index node may come to
        // hold another entity at the same place.
        mix(h, quint64(quintptr(item->data())));
    }
    return h;
}

void ItemTable::clear()
{
    // This alone sends the next update down the path that reads every item. m_cursor can stay,
    // since update passes it to the journal before looking at m_valid.
    m_valid = false;
    m_document = nullptr;
    m_items.clear();
    m_entities.clear();
}

namespace {
ItemTable::Item itemOf(const KEntity *e)
{
    // The larger side is the size drawsAsOnePoint expects, and (minX, maxY) is the corner where
    // such a point is drawn.
    return ItemTable::Item{std::max(e->maxX - e->minX, e->maxY - e->minY), e->minX, e->maxY,
                           e->state & KEntity::DrawnStateBits, e->type()};
}
} // namespace

// The entities at the table's addresses are alive (the same addresses are in
// the document's index now), but one of them may have been made since at the
// address of one that ended: each item is read whole.
void ItemTable::readStates(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        // The bound keeps the look-ahead inside m_entities for the last 24 items.
        if (i + prefetchDistance < to)
            fetchLine(&m_entities[i + prefetchDistance]->state);
        m_items[i] = itemOf(m_entities[i]);
    }
}

void ItemTable::update(const KDocument *document, const ItemList &items, quint64 hash)
{
    // Taken before anything is read: a change made while the table is read
    // shows at the next update.
    const bool known = KEntityStateJournal::changesSince(m_cursor, m_changed);
    if (m_valid && document == m_document && hash == m_hash && items.size() == m_items.size()) {
        // The same addresses, alive in the document's index: only the
        // entities the journal noted (changed, or ended with another made
        // at the address since) can differ, when it knows.
        if (!known || m_changed.size() > 256) {
            // Taken when the journal cannot tell, or from 257 notes on; repeated notes count too,
            // as duplicates are removed only further down.
            readStates(0, m_items.size());
            m_lastUpdate = Update::AllStates;
            return;
        }
        m_lastUpdate = Update::Patched;
        if (m_changed.empty())
            return;
        // The noted addresses are compared, never followed.
        std::sort(m_changed.begin(), m_changed.end());
        m_changed.erase(std::unique(m_changed.begin(), m_changed.end()), m_changed.end());
        const KEntity *lo = m_changed.front();
        const KEntity *hi = m_changed.back();
        for (size_t i = 0; i < m_entities.size(); ++i) {
            const KEntity *e = m_entities[i];
            // The range test settles addresses outside lo..hi without the binary search. The scan
            // runs to the end, because items are in index order, not address order.
            if (e < lo || e > hi || !std::binary_search(m_changed.begin(), m_changed.end(), e))
                continue;
            m_items[i] = itemOf(e);
        }
        return;
    }
    m_lastUpdate = Update::Afresh;
    m_valid = true;
    m_document = document;
    m_hash = hash;
    m_items.resize(items.size());
    m_entities.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Called with i + 24, prefetch fetches the handle of item i + 48 and the entity of item i
        // + 24, whose own handle was fetched 24 rounds earlier. Both bounds are checked inside.
        prefetch(items, i + prefetchDistance);
        const KEntity *e = items[i]->data();
        m_entities[i] = e;
        m_items[i] = itemOf(e);
    }
}

} // namespace KViewPieces

bool KViewFrameKey::operator==(const KViewFrameKey &o) const
{
    // Numbers compare by their bits, so that a value that is not a number
    // still equals itself.
    const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Comparing bits also tells 0.0 from -0.0, which at worst costs a redraw.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (!sameBits(numbers[i], o.numbers[i]))
            return false;
    const auto samePoint = [&](const QPointF &a, const QPointF &b) {
        return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y());
    };
    const auto sameRect = [&](const QRectF &a, const QRectF &b) {
        return samePoint(a.topLeft(), b.topLeft()) && samePoint(a.bottomRight(), b.bottomRight());
    };
    return document == o.document && generation == o.generation && entityCount == o.entityCount
           && itemCount == o.itemCount && items == o.items && deviceSize == o.deviceSize
           && sameBits(devicePixelRatio, o.devicePixelRatio) && renderHints == o.renderHints && flags == o.flags
           && cutRangeColor == o.cutRangeColor && sameRect(frame, o.frame) && samePoint(origin, o.origin)
           && layerVisible == o.layerVisible && layerFrozen == o.layerFrozen && layerColors == o.layerColors
           && pen == o.pen && brush == o.brush && font == o.font;
}

bool KViewFrame::canKeep(const QPainter *painter)
{
    const QPaintDevice *device = painter ? painter->device() : nullptr;
    // device is null for a null painter, so the tests after it never dereference one.
    return device && device->width() > 0 && device->height() > 0 && painter->isActive()
           && painter->compositionMode() == QPainter::CompositionMode_SourceOver && painter->opacity() == 1.0;
}

// Needs a target that canKeep accepted, since its device is used unchecked, and an end() before
// the next begin(), as one painter serves all frames. The target's transform and clip are not
// copied.
QPainter *KViewFrame::begin(const QPainter *target)
{
    const QPaintDevice *device = target->device();
    const QSize size(device->width(), device->height());
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(device->devicePixelRatioF());
    // A reused image still holds the previous frame and a new one has undefined pixels.
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHints(target->renderHints());
    m_painter.setFont(target->font());
    m_painter.setPen(target->pen());
    m_painter.setBrush(target->brush());
    return &m_painter;
}

void KViewFrame::end()
{
    m_painter.end();
}

void KViewFrame::keep(const KViewFrameKey &key, const KViewPieces::DocumentCounts &counts, KViewReplay *record,
                      bool onImage)
{
    // Must come before m_key is overwritten, as it compares the new key with the last frame's.
    m_shownAgain = m_valid && key == m_key;
    m_key = key;
    m_valid = true;
    // When false, holds() refuses the frame even for an equal key, because the image does not show
    // it.
    m_onImage = onImage;
    m_counts = counts;
    if (record)
        m_replay = std::move(*record);
}

const KViewReplay *KViewFrame::replayFor(const KViewFrameKey &key) const
{
    if (!m_replay.valid)
        return nullptr;
    // numbers[1] and [2] are the offset.
    KViewFrameKey moved = key;
    // Putting the kept offset into the copy lets a pan pass the comparison, while the factor in
    // numbers[0] must still match: moving the offset from (0, 0) to (15, -4) reuses the record, a
    // zoom does not.
    moved.numbers[1] = m_key.numbers[1];
    moved.numbers[2] = m_key.numbers[2];
    return moved == m_key ? &m_replay : nullptr;
}

void KViewFrame::drawOnto(QPainter *target) const
{
    target->save();
    // The image is already in device pixels; under the view's transform it would be scaled and
    // shifted a second time.
    target->resetTransform();
    target->drawImage(QPointF(0.0, 0.0), m_image);
    target->restore();
}

namespace KViewPieces {

KEntityList childPieces(const KEntityHandle &entity)
{
    if (!entity || entity->type() != GROUP)
        return {};
    // The type test above is what makes this cast valid. Nested groups come back as they are, not
    // expanded.
    return static_cast<const KEntityGroup *>(entity.data())->children();
}

void refreshOrder(KDocument &document)
{
    // Called for its effect on the document; the returned list is dropped.
    document.orderedEntities();
}

void drawVisionGroups(QPainter *painter, KDocument &document, const KDrawingView *view)
{
    QList<QList<QPointF>> marks;
    // marks is filled by this call and drawn in the second loop.
    const QList<QRectF> groups = document.visionGroups(marks);
    const QPen red = QPen(Qt::red, 0.0);
    QFont font = painter->font();
    font.setPointSize(10);
    for (int g = 0; g < groups.size(); ++g) {
        const QRectF r = groups.at(g);
        // A group without entities keeps its number and draws nothing.
        if (r.isNull())
            continue;
        // Normalized first, since on a negative width or height these offsets would shrink the
        // frame. A 5 by 3 rectangle at (10, 20) becomes one from (9, 19) to (16, 24), in world
        // units.
        const QRectF grown = r.normalized().adjusted(-1.0, -1.0, 1.0, 1.0);
        painter->setPen(red);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(grown);
        painter->save();
        painter->resetTransform();
        // World y grows upward, so bottom(), the larger y, is the upper edge on screen and the
        // disc sits on the frame's top left corner. The result is in pixels, hence the reset
        // transform and a disc that keeps its 20 pixels at any zoom.
        const QPointF corner = view->worldToScreen(QPointF(grown.left(), grown.bottom()));
        const QRectF disc(corner - QPointF(10.0, 10.0), QSizeF(20.0, 20.0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawEllipse(disc);
        painter->setPen(QPen(Qt::white, 1.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(disc);
        painter->setPen(QPen(Qt::red, 1.0));
        painter->setFont(font);
        // Groups are numbered from 0, the marks below from 1 within each group.
        painter->drawText(disc, Qt::AlignCenter, QString::number(g));
        // Brings back the world transform, which the next group's frame is drawn in.
        painter->restore();
    }
    painter->save();
    painter->resetTransform();
    painter->setFont(font);
    for (const QList<QPointF> &group : marks) {
        for (int i = 0; i < group.size(); ++i) {
            const QRectF disc(view->worldToScreen(group.at(i)) - QPointF(10.0, 10.0), QSizeF(20.0, 20.0));
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::green);
            painter->drawEllipse(disc);
            painter->setPen(QPen(Qt::white, 1.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(disc);
            painter->setPen(QPen(Qt::black, 1.0));
            painter->drawText(disc, Qt::AlignCenter, QString::number(i + 1));
        }
    }
    painter->restore();
}

} // namespace KViewPieces
