#ifndef KCUTORDER_H
#define KCUTORDER_H

// The cut order: the sequence in which the machine cuts the entities of a
// drawing. Every order takes a list of entity handles and gives it back
// reordered: the same entities, each exactly once, except that an open entity
// the chaining enters at its end point stands there as its reversed copy (a
// new entity made by KEntity::reversed). No order ever drops or doubles an
// entity, whatever the input holds: entities that cannot be placed by
// geometry (null handles, extents or start points that are not finite
// numbers) keep their relative order and go after the others of their run.
//
// The orders rest on three ideas: the head travels to the nearest free entry
// point (nearest-next chaining), an open entity may be cut from the end where
// the head arrives unless the caller forbids it (noReverse), and an entity
// nested inside a closed contour is cut before that contour.
//
// Settings are read through KUserSetting when an order runs: sortByLayer
// (the nearest, size and any-angle orders end with a stable sort by layer),
// enableUnidirectionalOptimization (the strip sweeps start every strip from
// the same side) and sortNoReverse (orderRange and orderBySortType).
//
// Everything here runs on the thread that owns the entities (the GUI thread),
// takes no locks and keeps no state between calls.

#include "kentity.h"
#include "kentitycomponment.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSet>

// ---- keys -------------------------------------------------------------------------

// Box sizes, distances and centre coordinates closer than this count as equal.
constexpr double cutOrderTolerance = 1e-8;

// Where the nearest order, the size orders and range type 8 start: far below
// and to the left of any drawing.
QPointF cutOrderFarStart();

// Width plus height of the entity's extents.
double cutOrderBoxSize(const KEntity &entity);

// Small boxes first; equal sizes (within the tolerance) by the y, then the x
// of the box centre, smaller first. Null handles go last.
struct compareBoxSizeAscending
{
    bool operator()(const KEntityHandle &a, const KEntityHandle &b) const;
};

// Large boxes first; equal sizes by the larger centre y, then the larger x.
struct compareBoxSizeDescending
{
    bool operator()(const KEntityHandle &a, const KEntityHandle &b) const;
};

// An entry point of the chaining: a point of an entity where the head may
// start cutting it.
struct KCutOrderCandidate
{
    QPointF point;
    KEntityHandle entity;
};

// Nearer candidates first; distances within the tolerance by the QLineF angle
// of the line from the reference point to the candidate, smaller first.
class compareDistanceThenAngle
{
public:
    explicit compareDistanceThenAngle(const QPointF &reference) : m_reference(reference) {}
    bool operator()(const KCutOrderCandidate &a, const KCutOrderCandidate &b) const;

private:
    QPointF m_reference;
};

// Lower layer index first (applied with a stable sort).
struct compareLayerIndex
{
    bool operator()(const KEntityHandle &a, const KEntityHandle &b) const;
};

// Lower cut-order number first.
struct compareOrderNumber
{
    bool operator()(const KEntityHandle &a, const KEntityHandle &b) const;
};

// Moves the bound line sideways by d along its left normal; direction and
// length stay. A line of length zero (or not finite) has no normal and stays
// where it is.
class shiftLineSideways
{
public:
    explicit shiftLineSideways(QLineF &line) : m_line(line) {}
    void operator()(double d) const;

private:
    QLineF &m_line;
};

// The points of a polygon along a cut path for containment tests: lead edges
// add nothing, an arc its points at the chord tolerance, a line its start
// point; the contour's last end point closes the list. Empty for an empty
// path or one of lead edges only.
QList<QPointF> contourPolygonPoints(const KCutPath &path, double tolerance);

// ---- nearest-next chaining ------------------------------------------------------------

// Reorders the positions first .. end - 1 of the list in the order in which a
// head that always travels to the nearest free entry point visits them,
// starting at current. Entry points are the start points and, unless
// noReverse, the end points of open entities; an entity entered at its end
// is replaced by its reversed copy. A group is always entered at its start
// (its reversed copy keeps the members' order, so it would not run back from
// its end). current ends at the exit of the last entity (it
// stays for an empty range; a current point that is not finite is taken as
// the far start). Positions outside the list are clamped to it.
void chainNearest(KEntityList &list, int first, int end, QPointF &current, bool noReverse);

// The same, for the sweep orders.
void chainNearestWithIndex(KEntityList &list, int first, int end, QPointF &current, bool noReverse);

// ---- containment ------------------------------------------------------------------------

// The containment tree with each node's children in a list sorted by their
// cut-order numbers (stable: equal numbers keep the tree's order).
struct OrderedEntityTreeNode
{
    OrderedEntityTreeNode() = default;
    explicit OrderedEntityTreeNode(const EntityTreeNode &node);

    KEntityHandle entity;
    QList<OrderedEntityTreeNode> children;
};

// Numbers the subtree children first: every entity gets the counter's value
// after all the entities inside it, and the counter goes up by one. An entity
// that stands under several contours (overlapping plates) keeps the first
// number it got (numbered, when given, records who is numbered already).
void numberTreePostOrder(const OrderedEntityTreeNode &node, int &counter, QSet<const KEntity *> *numbered = nullptr);

// Puts every entity after all the entities nested inside it, keeping the
// present order otherwise; leaves the numbers 0, 1, ... in the new order.
void orderInnerFirst(KEntityList &list);

// ---- the orders ---------------------------------------------------------------------------

// Chained from the far start; layer sort; inner first.
void orderNearest(KEntityList &list, int unused, bool noReverse);
// By box size, each run of exactly equal size ordered by the range type
// runType from where the previous run ended; layer sort (big to small then
// inner first).
void orderSmallToBig(KEntityList &list, int runType, bool noReverse);
void orderBigToSmall(KEntityList &list, int runType, bool noReverse);
// A straight sweep line perpendicular to the drawn direction (first point to
// second) moves across the drawing; the entities it meets are chained batch
// by batch. A direction within 10 degrees of the horizontal (or of length
// zero, or not finite) leaves the list as it is. Entities the line never
// meets follow, chained from where the sweep ended; layer sort; inner first.
void orderAnyAngle(KEntityList &list, QLineF direction, bool noReverse);
// Orders the positions first .. end - 1 by a range type: 0 chained from
// current (which moves to the exit), 1 to 4 the strip sweeps, 5 big to
// small, 6 inside out, 7 outside in, 8 as the nearest order; any other type
// leaves the range as it is. Types 1 to 8 take noReverse from sortNoReverse.
void orderRange(KEntityList &list, int first, int end, QPointF &current, int type, bool noReverse);

// The sweep orders: a query box moves across the drawing in 0.01 steps (a
// strip from one side, a square from the centre, a frame from the border
// inwards); the entities it reaches in one step are chained together, and a
// closed contour is preceded by the entities whose start points lie inside
// it, ordered by the same sweep.
void orderLeftToRight(KEntityList &list, int unused, bool noReverse);
void orderRightToLeft(KEntityList &list, int unused, bool noReverse);
void orderTopToBottom(KEntityList &list, int unused, bool noReverse);
void orderBottomToTop(KEntityList &list, int unused, bool noReverse);
void orderInToOut(KEntityList &list, int unused, bool noReverse);
void orderOutToIn(KEntityList &list, int unused, bool noReverse);
// The left-to-right sweep by columns, for drawings laid out as a grid.
void orderByGrid(KEntityList &list, int unused, bool noReverse);

// The sweeps themselves: append every entity of input to output exactly once.
void sweepLeftToRight(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);
void sweepRightToLeft(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);
void sweepTopToBottom(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);
void sweepBottomToTop(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);
void sweepInToOut(const KEntityList &input, KEntityList &output, bool noReverse);
void sweepOutToIn(const KEntityList &input, KEntityList &output, bool noReverse);
void sweepGrid(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);

// The sort types of the sort menu and of the layer cut order: 0 left to
// right, 1 right to left, 2 small to big, 3 top to bottom, 4 bottom to top,
// 5 big to small, 6 inside out, 7 outside in, 8 nearest, 9 grid; any other
// type leaves the list as it is. noReverse is KUserSetting::sortNoReverse.
void orderBySortType(KEntityList &list, int type);

#endif // KCUTORDER_H
