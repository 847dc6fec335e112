#pragma once

// What the drawing view's paint asks of the document and of the entities:
// the items in a world box, the basic pieces an item is drawn as, the cut
// order refresh, and the vision-group overlay.

#include "entity/kentity.h"

#include <QRectF>

#include <vector>

class KDocument;
class KDrawingView;
class QPainter;

namespace KViewPieces {

// Deepest nesting of groups that is followed.
constexpr int maxDepth = 64;

// The entities whose boxes meet the world box, in the index's order.
std::vector<KEntityHandle> visibleItems(KDocument &document, const QRectF &worldBox);
// The basic pieces an item is drawn as. Groups are expanded into their
// members (groups cut as one contour only with expandCutAsOne; fly-cut groups
// give their fly-cut members with flyCutMembers); any other entity is its own
// single piece.
KEntityList pieces(const KEntityHandle &entity, bool expandCutAsOne, bool flyCutMembers);
// The direct pieces of an entity for the inner jump lines: a group's members,
// nothing for anything else.
KEntityList childPieces(const KEntityHandle &entity);
// Makes the document's order numbers dense again before they are shown.
void refreshOrder(KDocument &document);
// Frames, numbers and marker labels of the vision groups.
void drawVisionGroups(QPainter *painter, KDocument &document, const KDrawingView *view);

} // namespace KViewPieces
