/*
 * Turns loose straight edges into serpentine fly-cut chains. chainStraightEdges groups the edges
 * by angle and passes each group to chainParallelLines, which turns it upright, lets
 * sweepLineColumns peel off columns through an R-tree, and turns the result back; makeChain then
 * wraps each list in a group entity. The side and direction flags travel by reference through all
 * three levels, so the order in which groups are processed affects how every later group is cut.
 */
#include "kflycutchains.h"

#include "entity/kentities.h"
#include "entity/kentitygroup.h"
#include "entity/kentitylist.h"
#include "entity/kentitysplit.h"
#include "settings/kusersetting.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<BoxPoint>;
using Value = std::pair<Box, int>; // extents, index into the line list
using Tree = bgi::rtree<Value, bgi::quadratic<16>>;

constexpr int kMaxStraightVertices = 10;

bool finiteExtents(const KEntity &e)
{
    // Entities with NaN or infinite extents are kept out of the tree, where they would spoil the
    // bounds that steer the sweep.
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

// A line entity from the line's end to its start.
KEntityHandle reversedLine(const KEntityHandle &line)
{
    const QPointF s = line->startPoint();
    const QPointF e = line->endPoint();
    // A new entity is built so that the caller's line keeps its own direction; of the other
    // attributes, the layer is copied over explicitly.
    KEntityHandle made = makeEntity<KEntityLine>(e.x(), e.y(), s.x(), s.y());
    made->setLayer(line->layer(), true);
    return made;
}

// The strip sweep passes take values out of the tree; the union of what is
// left is kept up to date from the remaining values' least and greatest x.
Box treeBounds(const Tree &tree)
{
    return tree.bounds();
}

KEntityHandle makeChain(const KEntityList &lines)
{
    auto group = QSharedPointer<KEntityGroup>::create(lines, KEntityList());
    const KEntityHandle handle = group;
    // The old kind bits are cleared before kind 2 is put in, otherwise the two values would mix;
    // the remaining state bits are kept.
    quint32 word = handle->state & ~quint32(KEntity::FlyCutKindMask);
    word |= KEntity::FlyCutGroupState | (quint32(2) << KEntity::FlyCutKindShift);
    handle->setStateWord(word);
    return handle;
}

} // namespace

bool isStraightEdged(const KEntityHandle &entity)
{
    if (!entity)
        return false;
    if (entity->type() == LINE)
        return true;
    if (entity->type() != POLYLINE)
        return false;
    const auto *poly = static_cast<const KEntityPolyline *>(entity.data());
    const QVector<KBulgeVertex> vertices = poly->vertexVector();
    if (vertices.isEmpty() || vertices.size() > kMaxStraightVertices)
        return false;
    return std::all_of(vertices.cbegin(), vertices.cend(), [](const KBulgeVertex &v) { return v.bulge == 0.0; });
}

QList<KEntityList> sweepLineColumns(const KEntityList &lines, bool side, bool &direction, double cornerJoin,
                                    double columnTolerance)
{
    // The comparison is false for NaN as well, so a bad tolerance falls back to 0. The strip then
    // has no width of its own, but intersects counts touching boxes, so the outermost lines are
    // still found.
    const double tol = (std::isfinite(columnTolerance) && columnTolerance > 0.0) ? columnTolerance : 0.0;
    std::vector<Value> values;
    values.reserve(size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const KEntityHandle &e = lines.at(i);
        if (!e || !finiteExtents(*e))
            continue;
        values.emplace_back(Box(BoxPoint(e->minX, e->minY), BoxPoint(e->maxX, e->maxY)), i);
    }
    QList<KEntityList> chains;
    if (values.empty())
        return chains;
    Tree tree(values.begin(), values.end());
    const Box all = tree.bounds();
    const double allMinX = bg::get<bg::min_corner, 0>(all);
    const double allMaxX = bg::get<bg::max_corner, 0>(all);
    const double allMinY = bg::get<bg::min_corner, 1>(all);
    const double allMaxY = bg::get<bg::max_corner, 1>(all);

    KEntityList chain;
    double previousEndX = 0.0;
    while (!tree.empty()) {
        // The bounds are read again on every pass because they shrink as lines are removed. With
        // side set, tolerance 0.1 and lines at x = 0, 0.05 and 10, the first strip ends at 0.1 and
        // takes two lines; the next ends at 10.1 and takes the third.
        const Box left = treeBounds(tree);
        Box strip;
        if (side)
            strip = Box(BoxPoint(allMinX, allMinY), BoxPoint(bg::get<bg::min_corner, 0>(left) + tol, allMaxY));
        else
            strip = Box(BoxPoint(bg::get<bg::max_corner, 0>(left) - tol, allMinY), BoxPoint(allMaxX, allMaxY));
        std::vector<Value> found;
        tree.query(bgi::intersects(strip), std::back_inserter(found));
        if (found.empty()) {
            // The strip always reaches the outermost remaining line; should
            // rounding ever let it miss, that line alone is the column, so
            // that every pass takes at least one line out of the tree.
            auto outer = std::min_element(tree.begin(), tree.end(), [side](const Value &a, const Value &b) {
                return side ? bg::get<bg::min_corner, 0>(a.first) < bg::get<bg::min_corner, 0>(b.first)
                            : bg::get<bg::max_corner, 0>(a.first) > bg::get<bg::max_corner, 0>(b.first);
            });
            found.push_back(*outer);
        }
        for (const Value &v : found)
            tree.remove(v);
        // The tree returns hits in no defined order. Sorting by list index makes the result
        // repeatable and lets the stable sort below keep input order for equal start y.
        std::sort(found.begin(), found.end(), [](const Value &a, const Value &b) { return a.second < b.second; });

        KEntityList column;
        column.reserve(int(found.size()));
        for (const Value &v : found) {
            const KEntityHandle &line = lines.at(v.second);
            const double sy = line->startPoint().y();
            const double ey = line->endPoint().y();
            // Lines are flipped before the sort, since the sort compares start points. With
            // direction set, a line from y = 0 to y = 5 is reversed to start at 5; one with equal
            // ends stays as it is.
            const bool flip = direction ? sy < ey : sy > ey;
            column.append(flip ? reversedLine(line) : line);
        }
        const bool down = direction;
        std::stable_sort(column.begin(), column.end(), [down](const KEntityHandle &a, const KEntityHandle &b) {
            return down ? a->startPoint().y() > b->startPoint().y() : a->startPoint().y() < b->startPoint().y();
        });
        if (!chain.isEmpty() && std::abs(column.last()->startPoint().x() - previousEndX) > cornerJoin) {
            chains.append(chain);
            chain.clear();
        }
        chain.append(column);
        previousEndX = column.last()->endPoint().x();
        // This changes the caller's flag, so after an odd number of columns it comes back
        // inverted.
        direction = !direction;
    }
    if (!chain.isEmpty())
        chains.append(chain);
    return chains;
}

QList<KEntityList> chainParallelLines(int angleKey, const KEntityList &lines, bool &side, bool &direction,
                                      double cornerJoin, double columnTolerance)
{
    QList<KEntityList> chains;
    if (lines.isEmpty())
        return chains;
    // Both rotations use this pivot, taken once from the unturned lines; a different pivot on the
    // way back would shift the chains.
    const QRectF bounds = entitysBoundingRect(lines);
    const QPointF pivot(bounds.left(), bounds.top());
    // The key counts 1e-4 degree: key 0 gives a turn of 90 degrees, key 300000 one of 120.
    const double angle = angleKey / 10000.0 + 90.0;
    KEntityList turned;
    turned.reserve(lines.size());
    for (const KEntityHandle &line : lines)
        turned.append(line->rotated(pivot, angle));
    for (const KEntityList &chain : sweepLineColumns(turned, side, direction, cornerJoin, columnTolerance)) {
        KEntityList back;
        back.reserve(chain.size());
        for (const KEntityHandle &line : chain)
            back.append(line->rotated(pivot, -angle));
        chains.append(back);
    }
    return chains;
}

KEntityList chainStraightEdges(const KEntityList &entities, double cornerJoin, double columnTolerance)
{
    KEntityList result;
    if (!std::isfinite(columnTolerance) || columnTolerance < 0.0)
        return result;
    const QMap<int, KEntityList> byAngle = groupLinesByAngle(entities);
    QList<QPair<int, KEntityList>> groups;
    for (auto it = byAngle.cbegin(); it != byAngle.cend(); ++it) {
        if (!it.value().isEmpty())
            groups.append(qMakePair(it.key(), it.value()));
    }
    // The map yields keys in ascending order and the sort is stable, so groups with equally many
    // edges stay ordered by angle.
    std::stable_sort(groups.begin(), groups.end(), [](const QPair<int, KEntityList> &a, const QPair<int, KEntityList> &b) {
        return a.second.size() > b.second.size();
    });

    // These values also serve any start type outside 0 to 3, which therefore acts like type 1.
    bool side = true;
    bool direction = true;
    switch (KUserSetting::instance()->rectFlyCutStartType()) {
    case 0: side = true; direction = false; break;
    case 1: side = true; direction = true; break;
    case 2: side = false; direction = false; break;
    case 3: side = false; direction = true; break;
    default: break;
    }
    for (const auto &group : groups) {
        for (const KEntityList &chain : chainParallelLines(group.first, group.second, side, direction, cornerJoin,
                                                           columnTolerance))
            result.append(makeChain(chain));
        side = !side;
        // This comes on top of the toggles inside the sweep. Starting from true, a group of three
        // columns leaves direction false and this line makes it true again; after two columns the
        // next group starts with false.
        direction = !direction;
    }
    return result;
}
