#ifndef KGEOMETRYTYPES_H
#define KGEOMETRYTYPES_H

// Boost.Geometry types the sampled forms of edges and cut paths use.

#include <boost/geometry/core/cs.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/ring.hpp>

using KGeoPoint = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
using KGeoLinestring = boost::geometry::model::linestring<KGeoPoint>;
// The library's default ring: clockwise, closed.
using KGeoRing = boost::geometry::model::ring<KGeoPoint>;
using KGeoMultiPoint = boost::geometry::model::multi_point<KGeoPoint>;

#endif // KGEOMETRYTYPES_H
