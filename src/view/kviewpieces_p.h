#pragma once

// What the drawing view's paint asks of the document and of the entities:
// the items in a world box, the basic pieces an item is drawn as, the cut
// order refresh, and the vision-group overlay.

#include "entity/kentity.h"
#include "entity/kentityprefetch_p.h"
#include "entity/kentitystatejournal.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

#include <array>
#include <utility>

#include <vector>

class KDocument;
class KDrawingView;
class QPainter;

namespace KViewPieces {

// Deepest nesting of groups that is followed.
constexpr int maxDepth = 64;

// The handles (held by the document's index, valid while it is unchanged)
// of the entities whose boxes meet the world box, in the index's order.
using ItemList = std::vector<const KEntityHandle *>;
ItemList visibleItems(const KDocument &document, const QRectF &worldBox);
// Whether the entity is drawn as pieces of its own (a group, text, barcode or hatch).
bool hasPieces(const KEntity &entity);
// The basic pieces an item is drawn as. Groups are expanded into their
// members (groups cut as one contour only with expandCutAsOne; fly-cut groups
// give their fly-cut members with flyCutMembers), texts, barcodes and hatches
// into their cut entities; any other entity is its own single piece.
KEntityList pieces(const KEntityHandle &entity, bool expandCutAsOne, bool flyCutMembers);
// Whether the entity's own drawing would be one point at its corner
// (minX, maxY): a kind drawn by the common outline drawing, smaller than 5
// pixels.
bool drawsAsOnePoint(const KEntity &entity, double factor);
// The same for an entity of the given type.
bool drawsAsOnePoint(KEntityType type, const KEntity &entity, double factor);
// The same for an entity of the given type whose extents' larger side is size.
inline bool drawsAsOnePoint(KEntityType type, double size, double factor)
{
    switch (type) {
    case LINE:
    case POLYLINE:
    case SPLINE:
    case ARC:
    case CIRCLE:
    case ELLIPSE:
        return !(factor * size >= 5.0);
    default:
        return false;
    }
}
// hasPieces for an entity of the given type.
inline bool hasPieces(KEntityType type)
{
    switch (type) {
    case GROUP:
    case TEXT:
    case BARCODE:
    case HATCH: return true;
    default: return false;
    }
}

// Single points of small entities collected per colour and drawn together,
// in device pixels: each point is mapped here as the painter's world
// transform of the view (factor, offset) would map it, and drawn with no
// transform.
class PointBatch
{
public:
    PointBatch(double factor, const QPointF &offset) : m_factor(factor), m_offset(offset) {}
    void add(QRgb color, const QPointF &point);
    void add(const QColor &color, const QPointF &point) { add(color.rgba(), point); }
    // Draws the points through the painter, or, when direct is the image the
    // painter draws on, writes them into it.
    void flush(QPainter *painter, QImage *direct = nullptr);

private:
    double m_factor;
    QPointF m_offset;
    size_t m_last = 0;
    std::vector<std::pair<QRgb, QPolygonF>> m_runs;
};

// The layer visibility table read once per paint.
class LayerVisibility
{
public:
    LayerVisibility();
    bool operator()(const KEntity &entity) const { return m_visible[size_t(entity.layer())]; }
    // KEntity::isSelected from the table: selected and not on a frozen layer.
    bool isSelected(const KEntity &entity) const { return isSelected(entity.state); }
    // The same from a state word.
    bool visible(quint32 state) const { return m_visible[state & KEntity::LayerMask]; }
    bool isSelected(quint32 state) const
    {
        return (state & KEntity::SelectedState) && !m_frozen[state & KEntity::LayerMask];
    }

private:
    std::array<bool, 64> m_visible{};
    std::array<bool, 64> m_frozen{};
};

// KEntity::displayColor from the state word, with the settings and layer
// tables it reads taken once per paint.
class ColorRule
{
public:
    ColorRule();
    QRgb operator()(quint32 state) const
    {
        if (!(state & KEntity::CutEnabledState))
            return 0xffffffffu;
        if (!(state & KEntity::ClosedState) && m_openRed)
            return 0xffff0000u;
        if (state & KEntity::CutDoneState)
            return 0xff0000ffu;
        if (state & KEntity::ManualOrderPendingState)
            return 0xffffffffu;
        const size_t layer = state & KEntity::LayerMask;
        if (m_purple && (state & KEntity::SelectedState) && !m_frozen[layer])
            return 0xffff00ffu;
        return m_layer[layer];
    }

private:
    bool m_openRed = false;
    bool m_purple = false;
    std::array<QRgb, 64> m_layer{};
    std::array<bool, 64> m_frozen{};
};

// Selected and cut entities counted during a paint's walk.
struct DocumentCounts
{
    int selected = 0;
    int cut = 0;
    bool hasGroups = false; // a group counts its members: left to the document

    void add(const KEntity &entity, const LayerVisibility &layers)
    {
        add(entity, layers, hasPieces(entity));
    }
    void add(const KEntity &entity, const LayerVisibility &layers, bool pieces)
    {
        add(entity.state, layers, pieces);
    }
    void add(quint32 state, const LayerVisibility &layers, bool pieces)
    {
        selected += layers.isSelected(state);
        cut += (state & KEntity::LayerMask) != 0;
        hasGroups = hasGroups || pieces;
    }
};

// The walk over the visible items is bound by memory latency: the entity
// some places ahead is fetched while the current one is drawn.
constexpr size_t prefetchDistance = 24;
using KEntityPrefetch::fetchLine;
// Fetches the handle of item i + prefetchDistance (in the index's nodes)
// and the entity of item i.
inline void prefetch(const ItemList &items, size_t i)
{
    if (i + prefetchDistance < items.size())
        fetchLine(items[i + prefetchDistance]);
    if (i < items.size()) {
        const KEntity *e = items[i]->data();
        fetchLine(e);
        fetchLine(&e->state);
    }
}

// For an item drawn by its own code: the parts of the entity its drawing
// reads (state, craft, kept sampling), and, fetched two items later, the
// blocks of the kept sampling's lists.
inline void fetchListBlock(const void *list)
{
    // A Qt list is one pointer to its block.
    fetchLine(*static_cast<const void *const *>(list));
}
inline void prefetchDrawingObject(const ItemList &items, size_t i)
{
    if (i < items.size()) {
        const KEntity *e = items[i]->data();
        fetchLine(&e->craft);
        fetchLine(&e->compensationFailed);
        fetchLine(&e->drawCache.sampledCutPath);
        fetchLine(&e->drawCache.sampledCutPath.overlays);
    }
}
inline void prefetchDrawingLists(const ItemList &items, size_t i)
{
    static_assert(sizeof(QList<QPolygonF>) == sizeof(void *), "a list is one pointer");
    if (i < items.size()) {
        const KEntityDrawCache::Sampled &kept = (*items[i])->drawCache.sampledCutPath;
        fetchListBlock(&kept.pieces);
        fetchListBlock(&kept.polygons);
        fetchListBlock(&kept.overlays);
    }
}

// One item after the lists: the first polyline's points.
inline void prefetchDrawingPoints(const ItemList &items, size_t i)
{
    static_assert(sizeof(QPolygonF) == sizeof(void *), "a polygon is one pointer");
    if (i < items.size()) {
        const QList<QPolygonF> &polygons = (*items[i])->drawCache.sampledCutPath.polygons;
        if (!polygons.isEmpty())
            fetchListBlock(&polygons.first());
    }
}

// A hash of the visible items' handles, in order, without reading the
// entities.
quint64 itemHash(const ItemList &items);

// What a frame's walk reads of each visible item, in the items' order: the
// kind, the size and top-left corner of the extents (fixed for an entity's
// life) and the drawn bits of the state word. Kept by a view while its
// visible items stay the same, so that a frame after a change of a few
// entities reads this one array instead of every entity: the states of the
// entities the state journal noted since are read again, all of them when
// that is not known or many.
class ItemTable
{
public:
    struct Item
    {
        double size; // the larger side of the extents
        double x;    // minX
        double y;    // maxY
        quint32 state;
        KEntityType type;
    };
    // Brings the table up to the items of the document (hash as itemHash
    // gives it): the same items are patched, other items read afresh.
    void update(const KDocument *document, const ItemList &items, quint64 hash);
    // Forgets everything; the next update reads every item.
    void clear();
    const Item &operator[](size_t i) const { return m_items[i]; }
    // The entity of item i.
    const KEntity *entity(size_t i) const { return m_entities[i]; }
    size_t size() const { return m_items.size(); }
    // How the last update went: read afresh, states read again, patched.
    enum class Update { Afresh, AllStates, Patched };
    Update lastUpdate() const { return m_lastUpdate; }

private:
    void readStates(size_t from, size_t to);

    bool m_valid = false;
    const KDocument *m_document = nullptr;
    quint64 m_hash = 0;
    std::vector<Item> m_items;
    std::vector<const KEntity *> m_entities;
    KEntityStateJournal::Cursor m_cursor;
    std::vector<const KEntity *> m_changed;
    Update m_lastUpdate = Update::Afresh;
};

// The direct pieces of an entity for the inner jump lines: a group's members,
// nothing for anything else.
KEntityList childPieces(const KEntityHandle &entity);
// Makes the document's order numbers dense again before they are shown.
void refreshOrder(KDocument &document);
// Frames, numbers and marker labels of the vision groups.
void drawVisionGroups(QPainter *painter, KDocument &document, const KDrawingView *view);

} // namespace KViewPieces

// Everything a frame of the drawing view is drawn from: the drawings'
// change count (repaint requests), the visible items, the target, the
// transform, switches and settings.
struct KViewFrameKey
{
    const KDocument *document = nullptr;
    quint64 generation = 0;
    int entityCount = 0;
    size_t itemCount = 0;
    quint64 items = 0;
    QSize deviceSize;
    qreal devicePixelRatio = 1.0;
    QPainter::RenderHints renderHints;
    QFont font;
    QPen pen;
    QBrush brush;
    // factor, offset, drag, item size, simple-drawing ratio
    std::array<double, 8> numbers{};
    std::array<bool, 12> flags{};
    QColor cutRangeColor;
    QRectF frame;
    QPointF origin;
    QList<bool> layerVisible;
    QList<bool> layerFrozen;
    QList<QColor> layerColors;

    bool operator==(const KViewFrameKey &o) const;
};

// What a normal-mode paint drew, by item index: the points of the items
// drawn as one point (colour, world position, in drawing order), the items
// drawn by their own code, and the items the start-point overlay may mark.
// It holds while the items, their state and the zoom are those it was noted
// at; the offset may differ.
struct KViewReplay
{
    bool valid = false;
    std::vector<std::pair<QRgb, QPointF>> points;
    std::vector<quint32> drawn;
    std::vector<quint32> startItems;
};

// The last frame of a view: its key, what its paint noted and counted, and,
// when it was drawn there, a transparent image of the target's size that is
// drawn over the target while the key holds. Over a transparent target (the
// view's own item) the result is the same pixels as drawing straight onto it.
class KViewFrame
{
public:
    // Whether a frame can stand in for drawing on this painter: plain
    // source-over at full opacity onto a device of some size.
    static bool canKeep(const QPainter *painter);
    // Whether the image holds the frame of this key.
    bool holds(const KViewFrameKey &key) const { return m_valid && m_onImage && key == m_key; }
    // Whether a frame of this key is worth drawing on the image: none was
    // drawn yet, the last frame was shown more than once, or this one
    // repeats it.
    bool worthKeeping(const KViewFrameKey &key) const { return !m_valid || m_shownAgain || key == m_key; }
    // A painter on the cleared image, set up like the target's.
    QPainter *begin(const QPainter *target);
    void end();
    // Notes the frame just drawn (on the image or not) and the record of what
    // it drew when given (else the record kept so far stays: the frame was
    // drawn from it).
    void keep(const KViewFrameKey &key, const KViewPieces::DocumentCounts &counts, KViewReplay *record,
              bool onImage);
    // The counts of the paint that drew the last frame.
    const KViewPieces::DocumentCounts &counts() const { return m_counts; }
    // The record of the last frame when it holds for a frame of this key
    // (the same in all but the offset), else nullptr.
    const KViewReplay *replayFor(const KViewFrameKey &key) const;
    // Draws the image over the target in device pixels.
    void drawOnto(QPainter *target) const;
    // Notes that the kept image was shown once more.
    void shownAgain() { m_shownAgain = true; }
    // The image begin() draws on.
    QImage *image() { return &m_image; }
    // The walk table of the view's visible items.
    KViewPieces::ItemTable &table() { return m_table; }

private:
    QImage m_image;
    QPainter m_painter;
    KViewFrameKey m_key;
    bool m_valid = false;
    bool m_onImage = false;
    bool m_shownAgain = false;
    KViewReplay m_replay;
    KViewPieces::DocumentCounts m_counts;
    KViewPieces::ItemTable m_table;
};
