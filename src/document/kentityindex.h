#pragma once

// The spatial index of drawing entities: an R*-tree of (box, entity) pairs.
// Two entries are equal when they hold the same entity and their boxes are
// equal in Boost.Geometry's floating-point sense, so an entity is removed by
// the box it was inserted with.

#include "entity/kentity.h"

#include <QRectF>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <utility>
#include <vector>

using KIndexPoint = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
using KEntityBox = boost::geometry::model::box<KIndexPoint>;
using KIndexSegment = boost::geometry::model::segment<KIndexPoint>;
using KEntityIndexEntry = std::pair<KEntityBox, KEntityHandle>;
// At most 16, at least 4 entries per node; default reinsertion count and an
// overlap-cost threshold of 32.
using KEntityIndex = boost::geometry::index::rtree<KEntityIndexEntry, boost::geometry::index::rstar<16>>;

// The box of a rectangle (normalised: left/top as the minimum corner).
KEntityBox entityBox(const QRectF &rect);
KEntityBox entityBox(double minX, double minY, double maxX, double maxY);
// The box of an entity's extents.
KEntityBox entityExtentsBox(const KEntity &entity);
QRectF boxRect(const KEntityBox &box);
// True when all four corner coordinates are finite numbers. The index refuses
// other boxes: a NaN or infinite corner would corrupt the tree's node boxes.
bool isFiniteBox(const KEntityBox &box);
