// The sweep orders. A query box moves across the drawing in steps of 0.01
// (a strip from one side, a square from the centre, a frame from the border
// inwards); the entities it reaches in one step form a batch, chained
// nearest-next from where the head stands. Before a closed contour the
// entities whose start points lie inside it are cut, ordered by the same
// sweep within the contour.
//
// The step at which the box first reaches an entity follows from the
// entity's extents alone, so the strips and squares do not walk the empty
// steps one by one: every entity gets its step up front and the batches are
// taken in step order. The result is that of the walk, and its cost does not
// grow with the width of the drawing. An entity the moving box can never
// reach (a zero-size box outside the band of a strip) is placed after the
// last batch. The grid order asks the box index at every step as the walk
// does, but jumps over empty stretches to the next entity.

#include "kcutorder_p.h"

#include "kentitylist.h"
#include "settings/kusersetting.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using namespace KCutOrderDetail;

namespace {

using SweepPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using SweepBox = bg::model::box<SweepPoint>;
using SweepValue = std::pair<SweepBox, int>;
using SweepTree = bgi::rtree<SweepValue, bgi::rstar<16>>;
using SweepRing = bg::model::ring<SweepPoint>;

constexpr double sweepStep = 0.01;

enum class Sweep { LeftToRight, RightToLeft, TopToBottom, BottomToTop, InToOut, OutToIn, Grid };

SweepBox boxOf(const KEntity &e, double grow = 0.0)
{
    return SweepBox(SweepPoint(e.minX - grow, e.minY - grow), SweepPoint(e.maxX + grow, e.maxY + grow));
}

bool sameBox(const SweepBox &a, const SweepBox &b)
{
    return bg::get<bg::min_corner, 0>(a) == bg::get<bg::min_corner, 0>(b)
        && bg::get<bg::min_corner, 1>(a) == bg::get<bg::min_corner, 1>(b)
        && bg::get<bg::max_corner, 0>(a) == bg::get<bg::max_corner, 0>(b)
        && bg::get<bg::max_corner, 1>(a) == bg::get<bg::max_corner, 1>(b);
}

// The entities of one sweep call: the handle each item stands for now (a
// reversed copy once the chaining reversed it) and the box index of the
// items not placed yet.
struct SweepItems
{
    std::vector<KEntityHandle> current;
    std::vector<SweepBox> boxes;
    std::vector<char> inIndex;
    std::vector<char> taken; // placed as inner entities of a closed contour
    SweepTree index;
    std::vector<int> placeable; // items with finite extents, in input order
    KEntityList unplaceable;    // the others, appended last
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;

    explicit SweepItems(const KEntityList &input)
    {
        const int n = input.size();
        current.reserve(std::size_t(n));
        KEntityList finite;
        finite.reserve(n);
        for (const KEntityHandle &h : input) {
            if (h && finiteExtents(*h)) {
                placeable.push_back(int(current.size()));
                finite.append(h);
            } else {
                unplaceable.append(h);
            }
            current.push_back(h);
        }
        boxes.resize(current.size());
        inIndex.assign(current.size(), 0);
        taken.assign(current.size(), 0);
        std::vector<SweepValue> values;
        values.reserve(placeable.size());
        for (int i : placeable) {
            boxes[std::size_t(i)] = boxOf(*current[std::size_t(i)]);
            inIndex[std::size_t(i)] = 1;
            values.emplace_back(boxes[std::size_t(i)], i);
        }
        index = SweepTree(values.begin(), values.end());
        if (!finite.isEmpty()) {
            const QRectF r = entitysBoundingRect(finite);
            minX = r.left();
            minY = r.top();
            maxX = r.right();
            maxY = r.bottom();
        }
    }

    void removeFromIndex(int i)
    {
        if (!inIndex[std::size_t(i)])
            return;
        index.remove(SweepValue(boxes[std::size_t(i)], i));
        inIndex[std::size_t(i)] = 0;
    }

    // The handle of the item becomes its reversed copy; the index follows
    // should the copy's extents differ.
    void replace(int i, const KEntityHandle &copy)
    {
        current[std::size_t(i)] = copy;
        const SweepBox box = boxOf(*copy);
        if (inIndex[std::size_t(i)] && finiteExtents(*copy) && !sameBox(box, boxes[std::size_t(i)])) {
            index.remove(SweepValue(boxes[std::size_t(i)], i));
            boxes[std::size_t(i)] = box;
            index.insert(SweepValue(box, i));
        }
    }

    // Chains the batch nearest-next from c (groups entered at their start
    // only) and reverses the items entered at their end.
    void chain(std::vector<int> &batch, QPointF &c, bool noReverse)
    {
        std::vector<KEntityHandle> handles;
        handles.reserve(batch.size());
        for (int i : batch)
            handles.push_back(current[std::size_t(i)]);
        const std::vector<ChainStep> steps = chainItems(handles, c, noReverse, true);
        std::vector<int> chained;
        chained.reserve(batch.size());
        for (const ChainStep &s : steps) {
            const int item = batch[std::size_t(s.item)];
            if (s.atEnd) {
                const KEntityHandle copy = steppedHandle(current[std::size_t(item)], true);
                if (copy != current[std::size_t(item)])
                    replace(item, copy);
            }
            chained.push_back(item);
        }
        batch.swap(chained);
    }

    using Nested = std::function<void(const KEntityList &inner, KEntityList &output)>;

    // Appends the item, after the entities whose start points lie inside it
    // when it is closed (ordered by nested, and then out of this sweep).
    void place(int e, KEntityList &output, const Nested &nested)
    {
        if (taken[std::size_t(e)] || !inIndex[std::size_t(e)])
            return;
        const KEntityHandle h = current[std::size_t(e)];
        if (h->isClosed()) {
            std::vector<SweepValue> found;
            index.query(bgi::covered_by(boxOf(*h, 0.001)), std::back_inserter(found));
            const bool alone = found.size() == 1 && found.front().second == e;
            if (!found.empty() && !alone) {
                const KCutPath path = h->cutPath();
                const QList<QPointF> polygon = contourPolygonPoints(path, 0.1);
                std::vector<int> inner;
                if (polygon.size() >= 4) {
                    SweepRing ring;
                    ring.reserve(std::size_t(polygon.size()));
                    for (const QPointF &p : polygon)
                        ring.push_back(SweepPoint(p.x(), p.y()));
                    for (const SweepValue &v : found) {
                        if (v.second == e || taken[std::size_t(v.second)])
                            continue;
                        const QPointF s = current[std::size_t(v.second)]->startPoint();
                        if (finitePoint(s) && bg::covered_by(SweepPoint(s.x(), s.y()), ring))
                            inner.push_back(v.second);
                    }
                }
                if (!inner.empty()) {
                    KEntityList innerList;
                    innerList.reserve(int(inner.size()));
                    for (int i : inner)
                        innerList.append(current[std::size_t(i)]);
                    nested(innerList, output);
                    for (int i : inner) {
                        removeFromIndex(i);
                        taken[std::size_t(i)] = 1;
                    }
                }
            }
        }
        output.append(h);
        removeFromIndex(e);
    }

    // Items still to place, in input order.
    std::vector<int> leftovers() const
    {
        std::vector<int> rest;
        for (int i : placeable)
            if (inIndex[std::size_t(i)] && !taken[std::size_t(i)])
                rest.push_back(i);
        return rest;
    }
};

// Whether the query box of the sweep at step k reaches the extents.
bool reached(Sweep kind, const SweepItems &s, const KEntity &e, double k)
{
    const double d = k * sweepStep;
    switch (kind) {
    case Sweep::LeftToRight: return e.minX <= s.minX + d;
    case Sweep::RightToLeft: return e.maxX >= s.maxX - d;
    case Sweep::TopToBottom: return e.maxY >= s.maxY - d;
    case Sweep::BottomToTop: return e.minY <= s.minY + d;
    case Sweep::InToOut: {
        const double cx = s.minX + (s.maxX - s.minX) / 2.0, cy = s.minY + (s.maxY - s.minY) / 2.0;
        return e.minX <= cx + d && e.maxX >= cx - d && e.minY <= cy + d && e.maxY >= cy - d;
    }
    case Sweep::OutToIn:
        return e.maxX < s.minX + d || e.minX > s.maxX - d || e.maxY < s.minY + d || e.minY > s.maxY - d;
    case Sweep::Grid: break;
    }
    return false;
}

// The first step at which the sweep reaches the entity; false when it never does.
bool firstStep(Sweep kind, const SweepItems &s, const KEntity &e, double &step)
{
    double gap = 0.0;
    switch (kind) {
    case Sweep::LeftToRight:
    case Sweep::RightToLeft:
        if (e.minY > s.maxY || e.maxY < s.minY)
            return false; // beside the strip's height
        gap = kind == Sweep::LeftToRight ? e.minX - s.minX : s.maxX - e.maxX;
        break;
    case Sweep::TopToBottom:
    case Sweep::BottomToTop:
        if (e.minX > s.maxX || e.maxX < s.minX)
            return false;
        gap = kind == Sweep::BottomToTop ? e.minY - s.minY : s.maxY - e.maxY;
        break;
    case Sweep::InToOut: {
        const double cx = s.minX + (s.maxX - s.minX) / 2.0, cy = s.minY + (s.maxY - s.minY) / 2.0;
        gap = std::max({e.minX - cx, cx - e.maxX, e.minY - cy, cy - e.maxY});
        break;
    }
    case Sweep::OutToIn:
        gap = std::min({e.maxX - s.minX, s.maxX - e.minX, e.maxY - s.minY, s.maxY - e.minY});
        break;
    case Sweep::Grid: return false;
    }
    double k = std::max(1.0, std::ceil(gap / sweepStep));
    for (int n = 0; n < 4 && k > 1.0 && reached(kind, s, e, k - 1.0); ++n)
        k -= 1.0;
    for (int n = 0; n < 4 && !reached(kind, s, e, k); ++n)
        k += 1.0;
    step = k;
    return true;
}

void runSweep(Sweep kind, const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);
void runGrid(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide);

void placeBatch(SweepItems &items, std::vector<int> &batch, QPointF &c, KEntityList &output, bool noReverse,
                const SweepItems::Nested &nested)
{
    items.chain(batch, c, noReverse);
    for (int e : batch)
        items.place(e, output, nested);
}

void runSweep(Sweep kind, const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    if (input.isEmpty())
        return;
    SweepItems items(input);
    const SweepItems::Nested nested = [kind, noReverse](const KEntityList &inner, KEntityList &out) {
        runSweep(kind, inner, out, noReverse, true);
    };

    struct Hit
    {
        double step;
        int item;
    };
    std::vector<Hit> hits;
    hits.reserve(items.placeable.size());
    for (int i : items.placeable) {
        double step = 0.0;
        if (firstStep(kind, items, *items.current[std::size_t(i)], step))
            hits.push_back({step, i});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.step < b.step; });

    QPointF c;
    switch (kind) {
    case Sweep::LeftToRight: c = QPointF(items.minX, items.minY); break;
    case Sweep::RightToLeft: c = QPointF(items.maxX, items.minY); break;
    case Sweep::TopToBottom: c = QPointF(items.minX, items.maxY); break;
    case Sweep::BottomToTop: c = QPointF(items.minX, items.minY); break;
    case Sweep::InToOut:
        c = QPointF(items.minX + (items.maxX - items.minX) / 2.0, items.minY + (items.maxY - items.minY) / 2.0);
        break;
    case Sweep::OutToIn: c = cutOrderFarStart(); break;
    case Sweep::Grid: break;
    }
    const bool strip = kind != Sweep::InToOut && kind != Sweep::OutToIn;
    const bool acrossX = kind == Sweep::LeftToRight || kind == Sweep::RightToLeft;

    std::size_t i = 0;
    std::vector<int> batch;
    while (i < hits.size()) {
        std::size_t j = i;
        batch.clear();
        for (; j < hits.size() && hits[j].step == hits[i].step; ++j) {
            const int item = hits[j].item;
            if (items.inIndex[std::size_t(item)] && !items.taken[std::size_t(item)])
                batch.push_back(item);
        }
        i = j;
        if (batch.empty())
            continue;
        placeBatch(items, batch, c, output, noReverse, nested);
        if (strip) {
            if (acrossX)
                c.setY(farSide ? items.maxY : items.minY);
            else
                c.setX(farSide ? items.maxX : items.minX);
            if (!KUserSetting::instance()->enableUnidirectionalOptimization())
                farSide = !farSide;
        }
    }
    std::vector<int> rest = items.leftovers();
    if (!rest.empty())
        placeBatch(items, rest, c, output, noReverse, nested);
    output.append(items.unplaceable);
}

void runGrid(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    if (input.isEmpty())
        return;
    SweepItems items(input);
    const SweepItems::Nested nested = [noReverse](const KEntityList &inner, KEntityList &out) {
        runGrid(inner, out, noReverse, true);
    };
    const auto query = [&items](double right, std::vector<int> &found) {
        found.clear();
        std::vector<SweepValue> values;
        const SweepBox b(SweepPoint(items.minX, items.minY), SweepPoint(right, items.maxY));
        items.index.query(bgi::intersects(b), std::back_inserter(values));
        for (const SweepValue &v : values)
            found.push_back(v.second);
    };
    const auto rectOf = [&items](const std::vector<int> &found) {
        KEntityList handles;
        handles.reserve(int(found.size()));
        for (int i : found)
            handles.append(items.current[std::size_t(i)]);
        return entitysBoundingRect(handles);
    };

    // The left edges of the entities, to jump over empty stretches.
    std::vector<std::pair<double, int>> lefts;
    lefts.reserve(items.placeable.size());
    for (int i : items.placeable)
        lefts.emplace_back(items.current[std::size_t(i)]->minX, i);
    std::sort(lefts.begin(), lefts.end());
    std::size_t next = 0;

    QPointF c(items.minX, items.minY);
    double right = items.minX;
    std::vector<int> found;
    query(right, found);
    const int firstColumn = int(found.size());
    int reference = firstColumn;
    int misses = 0;
    while (!items.index.empty()) {
        right += sweepStep;
        query(right, found);
        if (found.empty()) {
            while (next < lefts.size()
                   && (lefts[next].first <= right || !items.inIndex[std::size_t(lefts[next].second)]))
                ++next;
            if (next == lefts.size())
                break; // what is left lies beside the strip's height
            const double steps = std::ceil((lefts[next].first - right) / sweepStep) - 1.0;
            if (steps > 0.0)
                right += steps * sweepStep;
            continue;
        }
        const QRectF g = rectOf(found);
        if (int(found.size()) < reference) {
            right += g.width();
            if (++misses == 2) {
                misses = 0;
                reference = int(found.size());
            }
            continue;
        }
        double extra = g.width() > 20.0 ? 5.0 : g.width();
        if (extra <= 1.0)
            extra = 2.0;
        right += extra;
        std::vector<int> column;
        query(right, column);
        reference = firstColumn;
        items.chain(column, c, noReverse);
        if (column.size() >= 2) {
            const double y0 = items.current[std::size_t(column[0])]->startPoint().y();
            const double y1 = items.current[std::size_t(column[1])]->startPoint().y();
            if (farSide ? y0 > y1 : y1 > y0)
                std::swap(column[0], column[1]);
            if (!output.isEmpty() && output.last()) {
                const QPointF p = output.last()->endPoint();
                const double toFirst = QLineF(p, items.current[std::size_t(column.front())]->startPoint()).length();
                const double toLast = QLineF(p, items.current[std::size_t(column.back())]->startPoint()).length();
                if (toFirst - toLast > cutOrderTolerance) {
                    std::reverse(column.begin(), column.end());
                    farSide = !farSide;
                }
            }
        }
        for (int e : column)
            items.place(e, output, nested);
        c.setY(farSide ? items.maxY : items.minY);
        farSide = !farSide;
    }
    std::vector<int> rest = items.leftovers();
    if (!rest.empty())
        placeBatch(items, rest, c, output, noReverse, nested);
    output.append(items.unplaceable);
}

template <typename Sweeper>
void orderWith(KEntityList &list, Sweeper sweeper)
{
    KEntityList output;
    output.reserve(list.size());
    sweeper(list, output);
    // Every entity comes back; should one ever not, the list stays as it was.
    if (output.size() == list.size())
        list = output;
}

bool startsFarSide() { return !KUserSetting::instance()->enableUnidirectionalOptimization(); }

} // namespace

void sweepLeftToRight(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    runSweep(Sweep::LeftToRight, input, output, noReverse, farSide);
}

void sweepRightToLeft(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    runSweep(Sweep::RightToLeft, input, output, noReverse, farSide);
}

void sweepTopToBottom(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    runSweep(Sweep::TopToBottom, input, output, noReverse, farSide);
}

void sweepBottomToTop(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    runSweep(Sweep::BottomToTop, input, output, noReverse, farSide);
}

void sweepInToOut(const KEntityList &input, KEntityList &output, bool noReverse)
{
    runSweep(Sweep::InToOut, input, output, noReverse, false);
}

void sweepOutToIn(const KEntityList &input, KEntityList &output, bool noReverse)
{
    runSweep(Sweep::OutToIn, input, output, noReverse, false);
}

void sweepGrid(const KEntityList &input, KEntityList &output, bool noReverse, bool farSide)
{
    runGrid(input, output, noReverse, farSide);
}

void orderLeftToRight(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepLeftToRight(in, out, noReverse, startsFarSide()); });
}

void orderRightToLeft(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepRightToLeft(in, out, noReverse, startsFarSide()); });
}

void orderTopToBottom(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepTopToBottom(in, out, noReverse, startsFarSide()); });
}

void orderBottomToTop(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepBottomToTop(in, out, noReverse, startsFarSide()); });
}

void orderInToOut(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepInToOut(in, out, noReverse); });
}

void orderOutToIn(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepOutToIn(in, out, noReverse); });
}

void orderByGrid(KEntityList &list, int unused, bool noReverse)
{
    Q_UNUSED(unused)
    orderWith(list, [&](const KEntityList &in, KEntityList &out) { sweepGrid(in, out, noReverse, true); });
}
