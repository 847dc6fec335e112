#pragma once

// What the drawing view's paint asks of the document and of the entities:
// the items in a world box, the basic pieces an item is drawn as, the cut
// order refresh, and the vision-group overlay.

#include "entity/kentity.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>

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

// Single points of small entities collected per colour and drawn together.
class PointBatch
{
public:
    void add(const QColor &color, const QPointF &point);
    void flush(QPainter *painter);

private:
    std::vector<std::pair<QRgb, QPolygonF>> m_runs;
};

// The layer visibility table read once per paint.
class LayerVisibility
{
public:
    LayerVisibility();
    bool operator()(const KEntity &entity) const { return m_visible[size_t(entity.layer())]; }
    // KEntity::isSelected from the table: selected and not on a frozen layer.
    bool isSelected(const KEntity &entity) const
    {
        return entity.testState(KEntity::SelectedState) && !m_frozen[size_t(entity.layer())];
    }

private:
    std::array<bool, 64> m_visible{};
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
        selected += layers.isSelected(entity);
        cut += entity.layer() != 0;
        hasGroups = hasGroups || hasPieces(entity);
    }
};

// The walk over the visible items is bound by memory latency: the entity
// some places ahead is fetched while the current one is drawn.
constexpr size_t prefetchDistance = 24;
inline void prefetch(const ItemList &items, size_t i)
{
    if (i < items.size()) {
        const KEntity *e = items[i]->data();
        __builtin_prefetch(e);
        __builtin_prefetch(&e->state);
    }
}

// The direct pieces of an entity for the inner jump lines: a group's members,
// nothing for anything else.
KEntityList childPieces(const KEntityHandle &entity);
// Makes the document's order numbers dense again before they are shown.
void refreshOrder(KDocument &document);
// Frames, numbers and marker labels of the vision groups.
void drawVisionGroups(QPainter *painter, KDocument &document, const KDrawingView *view);

} // namespace KViewPieces
