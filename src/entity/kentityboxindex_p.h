#ifndef KENTITYBOXINDEX_P_H
#define KENTITYBOXINDEX_P_H

// Box index of entities shared by the splitting and overlap operations: an
// R-tree of (axis-aligned box, entity handle) with at most 16 values per node.
// Queries return every value whose box meets the query box, touching included.

#include "kentity.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cmath>
#include <utility>
#include <vector>

namespace KEntityBoxIndex {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, KEntityHandle>;

struct ValueEqual
{
    bool operator()(const Value &a, const Value &b) const
    {
        return a.second == b.second && bg::equals(a.first, b.first);
    }
};

using Tree = bgi::rtree<Value, bgi::quadratic<16>, bgi::indexable<Value>, ValueEqual>;

inline Box makeBox(double x0, double y0, double x1, double y1, double grow = 0.0)
{
    return Box(Point(x0 - grow, y0 - grow), Point(x1 + grow, y1 + grow));
}

inline Box entityBox(const KEntity &entity, double grow = 0.0)
{
    return makeBox(entity.minX, entity.minY, entity.maxX, entity.maxY, grow);
}

// An entity whose extents are not all finite numbers cannot go into a box index.
inline bool hasFiniteExtents(const KEntity &entity)
{
    return std::isfinite(entity.minX) && std::isfinite(entity.minY) && std::isfinite(entity.maxX)
        && std::isfinite(entity.maxY);
}

inline std::vector<Value> query(const Tree &tree, const Box &box)
{
    std::vector<Value> found;
    tree.query(bgi::intersects(box), std::back_inserter(found));
    return found;
}

} // namespace KEntityBoxIndex

#endif // KENTITYBOXINDEX_P_H
