#ifndef KSIMPLEOUTLINE_P_H
#define KSIMPLEOUTLINE_P_H

// The union the square-corner compensation takes of its drawn mitred outline
// (Clipper's union with the positive fill rule), given without the union
// where the outline needs none.

#include "geometry/offset/kbulgepolyline.h"

#include <polyclipping/clipper.hpp>

// Largest outline taken this way: the test of its sides against each other
// looks at every pair whose boxes overlap along x, which on a long outline
// of stacked sides is every pair.
constexpr std::size_t kSimpleOutlineMaxPoints = 1024;

// When outline is a simple polygon that runs counter-clockwise (positive
// area), no two of its sides meet other than neighbours at their shared
// corner, no point repeats and no three consecutive points lie on one line,
// and its lowest y is held by one point or by the two ends of one side:
// writes into solution the one ring Clipper's union of it gives (the same
// points, from the one after the lowest point on, the right end of a lowest
// side counting as the lowest) and returns true. Otherwise, or with more
// than kSimpleOutlineMaxPoints points, leaves solution alone and returns
// false: the union decides.
bool simpleOutlineUnion(const ClipperLib::Path &outline, ClipperLib::Paths &solution);

// Largest contour plainlyConvex looks at.
constexpr std::size_t kPlainlyConvexMaxVertices = 64;

// True for a closed polyline of 3 to kPlainlyConvexMaxVertices straight
// sides, coordinates within a kilometre, every side at least 0.1 long, that
// turns the same way at every corner by an angle whose sine is at least 0.01
// and goes round once: a convex polygon whose sides meet only where
// neighbours share their corner and keep at least a micrometre from each
// other elsewhere, far beyond the offset engine's position precision, so
// that its self-crossing check has nothing to find. False for anything else,
// which the check then decides.
bool plainlyConvex(const KBulgePolyline &polyline);

#endif // KSIMPLEOUTLINE_P_H
