// The cut-order keys, the nearest-next chaining, the inner-first renumbering
// and the list orders (nearest, by size, any angle, ranges, by sort type).
// The sweep orders are in kcutordersweep.cpp.

#include "kcutorder_p.h"

#include "geometry/kcurvehelpers.h"
#include "kentitylist.h"
#include "kentitytree_p.h"
#include "settings/kusersetting.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using namespace KCutOrderDetail;

// ---- keys ---------------------------------------------------------------------------

QPointF cutOrderFarStart() { return QPointF(-1e10, -1e10); }

// Width plus height, half the perimeter of the box: a box of 30 by 10 and one of 20 by 20 both
// measure 40 and count as the same size.
double cutOrderBoxSize(const KEntity &entity) { return (entity.maxX - entity.minX) + (entity.maxY - entity.minY); }

namespace {

// Which of two keys decides: +1 a first, -1 b first, 0 equal within the tolerance.
int decide(double a, double b, bool ascending)
{
    // Written as a negated test so that a NaN difference gets into the branch, where both
    // comparisons fail and the result is 0, a tie.
    if (!(std::fabs(a - b) < cutOrderTolerance)) {
        if (a < b)
            return ascending ? 1 : -1;
        if (b < a)
            return ascending ? -1 : 1;
    }
    return 0;
}

bool boxSizeBefore(const KEntityHandle &a, const KEntityHandle &b, bool ascending)
{
    // A null handle goes behind every real one, in the descending order too, since this test comes
    // before the direction is used. Two nulls are equal.
    if (!a || !b)
        return a && !b;
    const double keys[3][2] = {
        {cutOrderBoxSize(*a), cutOrderBoxSize(*b)},
        {a->minY + (a->maxY - a->minY) / 2.0, b->minY + (b->maxY - b->minY) / 2.0},
        {a->minX + (a->maxX - a->minX) / 2.0, b->minX + (b->maxX - b->minX) / 2.0},
    };
    // The first key that differs by at least the tolerance decides: box size, then the y of the
    // box centre, then its x. The direction applies to all three, so descending also puts the
    // larger centre first among boxes of one size.
    for (const auto &k : keys) {
        const int d = decide(k[0], k[1], ascending);
        if (d != 0)
            return d > 0;
    }
    return false;
}

} // namespace

bool compareBoxSizeAscending::operator()(const KEntityHandle &a, const KEntityHandle &b) const
{
    return boxSizeBefore(a, b, true);
}

bool compareBoxSizeDescending::operator()(const KEntityHandle &a, const KEntityHandle &b) const
{
    return boxSizeBefore(a, b, false);
}

bool compareDistanceThenAngle::operator()(const KCutOrderCandidate &a, const KCutOrderCandidate &b) const
{
    // Distance decides unless both are equal within the tolerance; then the smaller QLineF angle,
    // from 0 up to 360 degrees, wins. Seen from (0, 0), the point (5, 0) at angle 0 comes before
    // (0, -5) at angle 90.
    const QLineF la(m_reference, a.point);
    const QLineF lb(m_reference, b.point);
    const double da = la.length();
    const double db = lb.length();
    if (!(std::fabs(da - db) < cutOrderTolerance))
        return da < db;
    return la.angle() < lb.angle();
}

bool compareLayerIndex::operator()(const KEntityHandle &a, const KEntityHandle &b) const
{
    if (!a || !b)
        return a && !b;
    return a->layer() < b->layer();
}

bool compareOrderNumber::operator()(const KEntityHandle &a, const KEntityHandle &b) const
{
    if (!a || !b)
        return a && !b;
    return a->order < b->order;
}

void shiftLineSideways::operator()(double d) const
{
    const double dx = m_line.dx();
    const double dy = m_line.dy();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(d))
        return;
    // The offset is the unit normal (-dy, dx) times d, so the sign of d picks the side. The line
    // from (0, 0) to (10, 0) with d = 2 moves to y = 2. A line without length has no normal and
    // was left alone above.
    const QPointF offset(d * -dy / length, d * dx / length);
    m_line.translate(offset);
}

QList<QPointF> contourPolygonPoints(const KCutPath &path, double tolerance)
{
    QList<QPointF> points;
    // Straight edges add only their start, because the next edge begins at their end; the last
    // contour edge therefore needs its end added after the loop. A square of four lines gives five
    // points, the first one repeated at the end. Lead edges take no part, not even as the last
    // edge.
    const KEdge *lastContourEdge = nullptr;
    for (const KEdge &e : path) {
        if (e.hasFlag(KEdge::Lead))
            continue;
        lastContourEdge = &e;
        if (e.isArc()) {
            const QPolygonF arc = arcToPolygon(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(),
                                               e.startAngle() + e.sweep(), tolerance);
            for (const QPointF &p : arc)
                points.append(p);
        } else {
            points.append(e.startPoint());
        }
    }
    if (lastContourEdge && !lastContourEdge->isArc())
        points.append(lastContourEdge->endPoint());
    return points;
}

// ---- chaining --------------------------------------------------------------------------

namespace {

using ChainPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using ChainValue = std::pair<ChainPoint, int>;
using ChainTree = bgi::rtree<ChainValue, bgi::rstar<16>>;

// A group's reversed copy reverses each member but keeps their order, so it
// does not run back from the group's end: a group is always entered at its
// start, in both chainings.
bool entersAtEnd(const KEntity &e, bool noReverse, bool groupsForward)
{
    // Just one entry point is offered for closed entities, groups and entities in
    // FlyCutGroupState, and for everything when reversing is off. Entering at the end means that
    // the entity has to be reversed.
    Q_UNUSED(groupsForward)
    return !noReverse && !e.isClosed() && e.type() != GROUP && !e.testState(KEntity::FlyCutGroupState);
}

} // namespace

namespace KCutOrderDetail {

// Greedy nearest-neighbour chaining. The possible entry points of the items go into a spatial
// index; the one nearest to current is taken, the item's points leave the index, and current moves
// to the item's other end. The result names each index of handles exactly once, and current is
// left at the end of the chain so that a following range can continue from it.
std::vector<ChainStep> chainItems(const std::vector<KEntityHandle> &handles, QPointF &current, bool noReverse,
                                  bool groupsForward)
{
    const int n = int(handles.size());
    std::vector<ChainStep> steps;
    steps.reserve(std::size_t(n));
    if (n == 0)
        return steps;
    // A position that is not finite would make every distance useless, so the chain starts from
    // the far corner instead.
    if (!finitePoint(current))
        current = cutOrderFarStart();

    std::vector<QPointF> starts(static_cast<std::size_t>(n)), ends(static_cast<std::size_t>(n));
    std::vector<char> endEntry(std::size_t(n), 0), placed(std::size_t(n), 0);
    std::vector<ChainValue> values;
    values.reserve(std::size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        const KEntityHandle &h = handles[std::size_t(i)];
        if (!h)
            continue;
        const QPointF s = h->startPoint();
        // Items without a finite start stay out of the index and are picked up by the last loop.
        if (!finitePoint(s))
            continue;
        const QPointF e = h->endPoint();
        starts[std::size_t(i)] = s;
        // An end that is not finite is replaced by the start, so current stays finite after this
        // item.
        ends[std::size_t(i)] = finitePoint(e) ? e : s;
        values.emplace_back(ChainPoint(s.x(), s.y()), i);
        if (finitePoint(e) && entersAtEnd(*h, noReverse, groupsForward)) {
            endEntry[std::size_t(i)] = 1;
            values.emplace_back(ChainPoint(e.x(), e.y()), i);
        }
    }
    ChainTree tree(values.begin(), values.end());
    values.clear();
    values.shrink_to_fit();

    std::vector<ChainValue> found;
    found.reserve(5);
    while (!tree.empty()) {
        found.clear();
        // Several candidates are fetched because the index knows distance alone; ties within the
        // tolerance are settled by angle in the scan below. The scan looks at all of them, as the
        // query promises no order among its results.
        tree.query(bgi::nearest(ChainPoint(current.x(), current.y()), 5), std::back_inserter(found));
        if (found.empty())
            break;
        const compareDistanceThenAngle before(current);
        std::size_t best = 0;
        KCutOrderCandidate bestCandidate{QPointF(bg::get<0>(found[0].first), bg::get<1>(found[0].first)), {}};
        for (std::size_t j = 1; j < found.size(); ++j) {
            const KCutOrderCandidate c{QPointF(bg::get<0>(found[j].first), bg::get<1>(found[j].first)), {}};
            if (before(c, bestCandidate)) {
                best = j;
                bestCandidate = c;
            }
        }
        const int i = found[best].second;
        const QPointF s = starts[std::size_t(i)];
        // The index holds the same doubles as starts, so an exact comparison tells which point was
        // hit. When start and end coincide the hit counts as the start, and the item is not
        // reversed.
        const bool atEnd = !(bestCandidate.point.x() == s.x() && bestCandidate.point.y() == s.y());
        const std::size_t before_size = tree.size();
        // Both points have to go, or the item would be found again by its other end. A value is
        // removed by point and index together, so another item at the same place stays.
        tree.remove(ChainValue(ChainPoint(s.x(), s.y()), i));
        if (endEntry[std::size_t(i)]) {
            const QPointF e = ends[std::size_t(i)];
            tree.remove(ChainValue(ChainPoint(e.x(), e.y()), i));
        }
        if (tree.size() >= before_size) // nothing left the index: stop rather than loop
            break;
        if (placed[std::size_t(i)])
            continue;
        placed[std::size_t(i)] = 1;
        steps.push_back({i, atEnd});
        // An item entered at its end is left at its start. With current at (12, 0), a line from
        // (0, 0) to (10, 0) is nearer by its end, so it is reversed and current becomes (0, 0).
        current = atEnd ? s : ends[std::size_t(i)];
    }
    // Whatever was not reached, such as null handles, follows in list order and unreversed. The
    // callers rely on getting as many steps as handles.
    for (int i = 0; i < n; ++i)
        if (!placed[std::size_t(i)])
            steps.push_back({i, false});
    return steps;
}

KEntityHandle steppedHandle(const KEntityHandle &entity, bool atEnd)
{
    if (!atEnd || !entity)
        return entity;
    // The list then holds the reversed copy in place of the original handle. If no copy comes back
    // the original is kept, so the entity is not lost.
    const KEntityHandle copy = entity->reversed();
    return copy ? copy : entity;
}

void layerSortIfSet(KEntityList &list)
{
    // A stable sort keeps the order already chained within each layer.
    if (KUserSetting::instance()->sortByLayer())
        std::stable_sort(list.begin(), list.end(), compareLayerIndex());
}

} // namespace KCutOrderDetail

namespace {

bool clampRange(const KEntityList &list, int &first, int &end)
{
    // For a list of 5, the range 3 to 9 becomes 3 to 5; the range 7 to 9 becomes 5 to 5, which is
    // empty and gives false.
    first = std::max(0, std::min(first, list.size()));
    end = std::max(first, std::min(end, list.size()));
    return end > first;
}

void chainRange(KEntityList &list, int first, int end, QPointF &current, bool noReverse, bool groupsForward)
{
    if (!clampRange(list, first, end))
        return;
    // The handles are copied out first, because the loop at the end overwrites the slots they came
    // from.
    std::vector<KEntityHandle> handles;
    handles.reserve(std::size_t(end - first));
    for (int i = first; i < end; ++i)
        handles.push_back(list.at(i));
    const std::vector<ChainStep> steps = chainItems(handles, current, noReverse, groupsForward);
    for (std::size_t k = 0; k < steps.size(); ++k)
        list[first + int(k)] = steppedHandle(handles[std::size_t(steps[k].item)], steps[k].atEnd);
}

} // namespace

void chainNearest(KEntityList &list, int first, int end, QPointF &current, bool noReverse)
{
    chainRange(list, first, end, current, noReverse, false);
}

void chainNearestWithIndex(KEntityList &list, int first, int end, QPointF &current, bool noReverse)
{
    chainRange(list, first, end, current, noReverse, true);
}

// ---- containment -------------------------------------------------------------------------

OrderedEntityTreeNode::OrderedEntityTreeNode(const EntityTreeNode &node)
    : entity(node.entity)
{
    // Children are converted recursively and then sorted by their order numbers, so those numbers
    // must be set before the tree is copied.
    children.reserve(node.children.size());
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        children.append(OrderedEntityTreeNode(it.value()));
    std::stable_sort(children.begin(), children.end(), [](const OrderedEntityTreeNode &a, const OrderedEntityTreeNode &b) {
        return compareOrderNumber()(a.entity, b.entity);
    });
}

void numberTreePostOrder(const OrderedEntityTreeNode &node, int &counter, QSet<const KEntity *> *numbered)
{
    // Children get their numbers before their parent: an outline holding two holes gets 2, the
    // holes 0 and 1. A node without an entity just passes the counter through.
    for (const OrderedEntityTreeNode &child : node.children)
        numberTreePostOrder(child, counter, numbered);
    if (!node.entity)
        return;
    // With a set given, an entity met again keeps its first number and uses up none; without one
    // it is numbered anew.
    if (numbered) {
        if (numbered->contains(node.entity.data()))
            return;
        numbered->insert(node.entity.data());
    }
    node.entity->order = counter++;
}

namespace {

// numberTreePostOrder on the flat tree, each node's children taken by their
// cut-order numbers.
void numberFlatPostOrder(const KEntityList &list, KEntityTreeDetail::FlatEntityTree &tree, int node, int &counter,
                         std::vector<char> &numbered)
{
    KEntityTreeDetail::FlatEntityTree::Node &n = tree.nodes[std::size_t(node)];
    const auto first = tree.children.begin() + n.first;
    const auto last = first + n.count;
    // Siblings are sorted before the descent, since numbering overwrites the order values that
    // this comparison reads. The sort rearranges the node's own stretch of tree.children and
    // leaves the other stretches alone.
    std::stable_sort(first, last, [&](int a, int b) {
        return list.at(tree.nodes[std::size_t(a)].entity)->order < list.at(tree.nodes[std::size_t(b)].entity)->order;
    });
    for (int c = n.first; c < n.first + n.count; ++c)
        numberFlatPostOrder(list, tree, tree.children[std::size_t(c)], counter, numbered);
    // A negative index marks a node without an entity. numbered is indexed by list position and
    // keeps an entity from being numbered twice.
    if (n.entity < 0 || numbered[std::size_t(n.entity)])
        return;
    numbered[std::size_t(n.entity)] = 1;
    list.at(n.entity)->order = counter++;
}

} // namespace

void orderInnerFirst(KEntityList &list)
{
    if (list.isEmpty())
        return;
    qint32 number = 0;
    // The present list positions become the order numbers, so siblings in the tree keep the
    // sequence an earlier ordering gave them. Without this pass old numbers would decide.
    for (const KEntityHandle &e : list)
        if (e)
            e->order = ++number;
    KEntityTreeDetail::FlatEntityTree tree = KEntityTreeDetail::buildFlatEntityTree(list);
    int counter = 0;
    std::vector<char> numbered(std::size_t(list.size()), 0);
    // Node 0 is the root. A list of outline, hole, hole is numbered 1, 2, 3 here, renumbered to 2,
    // 0, 1 in post-order, and sorted to hole, hole, outline. Null handles end up last.
    numberFlatPostOrder(list, tree, 0, counter, numbered);
    std::stable_sort(list.begin(), list.end(), compareOrderNumber());
}

// ---- list orders -------------------------------------------------------------------------------

void orderNearest(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    QPointF current = cutOrderFarStart();
    // Seen from a point so far out on the negative diagonal, the nearest entry point is roughly
    // the one with the smallest x + y, so the chain begins at that corner of the drawing.
    chainNearest(list, 0, list.size(), current, noReverse);
    // The layer sort has to come first: the inner-first pass takes the list sequence as its input,
    // and its result holds even where an inner contour lies on a later layer.
    layerSortIfSet(list);
    orderInnerFirst(list);
}

namespace {

// Sorts by size, then orders each run of equal sizes on its own with the given run type. Sizes 40,
// 40, 25 form the runs 0 to 2 and 2 to 3. current is handed from run to run, so with run type 0
// each run starts near the end of the one before.
template <typename Key>
void orderBySize(KEntityList &list, int runType, bool noReverse, Key key, bool innerFirst)
{
    KEntityList copy = list;
    // A stable sort: the tolerance of the key is no strict weak order, which
    // the merge sort bears without leaving the range.
    std::stable_sort(copy.begin(), copy.end(), key);
    QPointF current = cutOrderFarStart();
    // Runs need exactly equal sizes, while the sort key allows a tolerance, so sizes that are
    // merely close fall into separate runs. Each null handle is a run of its own.
    const auto sameSize = [](const KEntityHandle &a, const KEntityHandle &b) {
        return a && b && cutOrderBoxSize(*a) == cutOrderBoxSize(*b);
    };
    int i = 0;
    while (i < copy.size()) {
        int j = i + 1;
        while (j < copy.size() && sameSize(copy.at(j - 1), copy.at(j)))
            ++j;
        orderRange(copy, i, j, current, runType, noReverse);
        i = j;
    }
    layerSortIfSet(copy);
    // In descending order a large outline would come before the smaller contours inside it; this
    // pass moves those contours ahead of it again.
    if (innerFirst)
        orderInnerFirst(copy);
    list = copy;
}

} // namespace

void orderSmallToBig(KEntityList &list, int runType, bool noReverse)
{
    orderBySize(list, runType, noReverse, compareBoxSizeAscending(), false);
}

void orderBigToSmall(KEntityList &list, int runType, bool noReverse)
{
    orderBySize(list, runType, noReverse, compareBoxSizeDescending(), true);
}

void orderRange(KEntityList &list, int first, int end, QPointF &current, int type, bool noReverse)
{
    if (!clampRange(list, first, end))
        return;
    // Type 0 follows the caller's noReverse and moves current on. Types 1 to 8 take the reverse
    // setting from the user settings instead and leave current as it was; other types change
    // nothing.
    if (type == 0) {
        chainNearest(list, first, end, current, noReverse);
        return;
    }
    if (type < 1 || type > 8)
        return;
    KUserSetting *settings = KUserSetting::instance();
    const bool settingNoReverse = settings->sortNoReverse();
    const bool farSide = !settings->enableUnidirectionalOptimization();
    // The order runs on a copy of the range, so the layer and inner-first sorts inside cases 5 and
    // 8 cannot move entities across its borders.
    KEntityList range = list.mid(first, end - first);
    KEntityList out;
    out.reserve(range.size());
    switch (type) {
    case 1: sweepLeftToRight(range, out, settingNoReverse, farSide); break;
    case 2: sweepRightToLeft(range, out, settingNoReverse, farSide); break;
    case 3: sweepTopToBottom(range, out, settingNoReverse, farSide); break;
    case 4: sweepBottomToTop(range, out, settingNoReverse, farSide); break;
    // Run type 0 ends the recursion: orderBySize calls back into orderRange, which then chains
    // directly.
    case 5: orderBigToSmall(range, 0, settingNoReverse); out = range; break;
    case 6: sweepInToOut(range, out, settingNoReverse); break;
    case 7: sweepOutToIn(range, out, settingNoReverse); break;
    case 8: orderNearest(range, 0, settingNoReverse); out = range; break;
    default: return;
    }
    // Every order gives back as many entities as it was given; should one
    // ever not, the range stays as it was rather than lose entities.
    if (out.size() != end - first)
        return;
    for (int k = 0; k < out.size(); ++k)
        list[first + k] = out.at(k);
}

// ---- any angle ---------------------------------------------------------------------------------

namespace {

// The range of sideways offsets t at which the sweep segment (points
// origin + s·u + t·n with |s| <= halfLength) meets the box. False when no
// offset does.
bool sweepOffsetRange(const KEntity &e, const QPointF &origin, const QPointF &u, const QPointF &n, double halfLength,
                      double &tmin, double &tmax)
{
    // The corners are in ring order, so corner i and corner (i + 1) % 4 bound one side of the box.
    const QPointF corners[4] = {QPointF(e.minX, e.minY), QPointF(e.maxX, e.minY), QPointF(e.maxX, e.maxY),
                                QPointF(e.minX, e.maxY)};
    double s[4], t[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF d = corners[i] - origin;
        // s is the corner's position along the sweep line and t its sideways distance from the
        // line's starting place.
        s[i] = d.x() * u.x() + d.y() * u.y();
        t[i] = d.x() * n.x() + d.y() * n.y();
    }
    // The limits start out inverted, so if nothing is taken tmin stays above tmax and the result
    // is false.
    tmin = std::numeric_limits<double>::infinity();
    tmax = -tmin;
    const auto take = [&](double value) {
        tmin = std::min(tmin, value);
        tmax = std::max(tmax, value);
    };
    // This clips the box to the strip |s| <= halfLength. The extreme offsets of the clipped shape
    // lie at corners inside the strip or where a side crosses its border. A side from s = 0, t = 0
    // to s = 20, t = 10 with halfLength 5 crosses at f = 0.25, which gives t = 2.5.
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(s[i]) <= halfLength)
            take(t[i]);
        const int j = (i + 1) % 4;
        for (double bound : {-halfLength, halfLength}) {
            const double ds = s[j] - s[i];
            // A side with constant s runs parallel to the border: it has no single crossing, and
            // the division below would be by zero.
            if (ds == 0.0)
                continue;
            const double f = (bound - s[i]) / ds;
            if (f >= 0.0 && f <= 1.0)
                take(t[i] + f * (t[j] - t[i]));
        }
    }
    return tmin <= tmax;
}

} // namespace

void orderAnyAngle(KEntityList &list, QLineF direction, bool noReverse)
{
    const double a = direction.angle();
    if (!std::isfinite(direction.x1()) || !std::isfinite(direction.y1()) || !std::isfinite(direction.x2())
        || !std::isfinite(direction.y2()) || !(direction.length() > 0.0))
        return;
    // Directions less than 10 degrees from the horizontal are refused and the list stays
    // untouched; 10, 170, 190 and 350 themselves are accepted.
    if (!(a >= 10.0 && a <= 350.0) || (a > 170.0 && a < 190.0))
        return;
    if (list.isEmpty())
        return;

    // The sweep rectangle of the entities that have one (extents that are
    // numbers): the others cannot be met and follow at the end.
    KEntityList measurable;
    measurable.reserve(list.size());
    for (const KEntityHandle &e : list)
        if (e && finiteExtents(*e))
            measurable.append(e);
    const QRectF r = entitysBoundingRect(measurable);
    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    // The start corner fits the normal n below, so that growing offsets move the line into the
    // rectangle. For the direction (0, -1) n is (1, 0) and the sweep runs from minX to the right;
    // for (0, 1) n is (-1, 0) and it runs from maxX to the left.
    const QPointF start = direction.y1() > direction.y2() ? QPointF(minX, maxY) : QPointF(maxX, minY);
    const double length = direction.length();
    const QPointF u(direction.dx() / length, direction.dy() / length);
    const QPointF n(-u.y(), u.x());
    // At the flattest accepted angle, 10 degrees, crossing the full height takes a length of about
    // 5.8 heights, so the line reaches well past the top and bottom.
    const double halfLength = 50.0 * r.height();
    const double lastOffset = 2.0 * r.width();

    // The step at which the sweep line first meets each entity: offsets of
    // k·0.01, k = 1, 2, ... while k·0.01 does not exceed twice the width.
    struct Hit
    {
        double step;
        int position;
    };
    std::vector<Hit> hits;
    KEntityList unmet;
    hits.reserve(std::size_t(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const KEntityHandle &e = list.at(i);
        double tmin = 0.0, tmax = 0.0;
        if (!e || !finiteExtents(*e) || !sweepOffsetRange(*e, start, u, n, halfLength, tmin, tmax)) {
            unmet.append(e);
            continue;
        }
        // The first step at or after tmin: 0.034 gives step 4, offset 0.04, and a tmin of zero or
        // less gives step 1. The two corrections below make up for rounding in the division.
        double k = std::max(1.0, std::ceil(tmin / 0.01));
        if (k > 1.0 && (k - 1.0) * 0.01 >= tmin)
            k -= 1.0;
        if (k * 0.01 < tmin)
            k += 1.0;
        // An entity whose range lies between two steps is never met: with tmin 0.034 and tmax
        // 0.036, step 3 is too early and step 4 too late.
        if (k * 0.01 > tmax || k * 0.01 > lastOffset) {
            unmet.append(e);
            continue;
        }
        hits.push_back({k, i});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &x, const Hit &y) { return x.step < y.step; });

    KEntityList output;
    output.reserve(list.size());
    QPointF current = start;
    std::size_t i = 0;
    while (i < hits.size()) {
        std::size_t j = i;
        const int from = output.size();
        // Entities first met at the same step form one group, chained by nearness from where the
        // previous group ended. Steps are whole numbers, so the exact comparison is sound.
        while (j < hits.size() && hits[j].step == hits[i].step)
            output.append(list.at(hits[j++].position));
        chainNearest(output, from, output.size(), current, noReverse);
        i = j;
    }
    // What the line never met (behind it at the start, or beyond twice the
    // width) follows, chained on from where the sweep ended.
    const int from = output.size();
    output.append(unmet);
    chainNearest(output, from, output.size(), current, noReverse);

    layerSortIfSet(output);
    orderInnerFirst(output);
    list = output;
}

// ---- by sort type -------------------------------------------------------------------------------

void orderBySortType(KEntityList &list, int type)
{
    // These type numbers are not those of orderRange: 0 means left to right here but nearest
    // chaining there. The 0 passed to the size orders is a run type of orderRange, so equal sizes
    // are chained by nearness. An unknown type leaves the list as it is.
    const bool noReverse = KUserSetting::instance()->sortNoReverse();
    switch (type) {
    case 0: orderLeftToRight(list, 0, noReverse); break;
    case 1: orderRightToLeft(list, 0, noReverse); break;
    case 2: orderSmallToBig(list, 0, noReverse); break;
    case 3: orderTopToBottom(list, 0, noReverse); break;
    case 4: orderBottomToTop(list, 0, noReverse); break;
    case 5: orderBigToSmall(list, 0, noReverse); break;
    case 6: orderInToOut(list, 0, noReverse); break;
    case 7: orderOutToIn(list, 0, noReverse); break;
    case 8: orderNearest(list, 0, noReverse); break;
    case 9: orderByGrid(list, 0, noReverse); break;
    default: break;
    }
}
