#ifndef KSIMPLEOUTLINE_P_H
#define KSIMPLEOUTLINE_P_H

// The union the square-corner compensation takes of its drawn mitred outline
// (Clipper's union with the positive fill rule), given without the union
// where the outline needs none.

#include "geometry/offset/kbulgepolyline.h"

#include <polyclipping/clipper.hpp>

#include <vector>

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
// The same test, telling which way such a polygon runs: 1 counter-clockwise,
// -1 clockwise, 0 when it is not plainly convex.
int plainlyConvexTurn(const KBulgePolyline &polyline);

// Largest distance times coordinate size taken by grownConvexOffset: a
// kerf of 0.1 mm on parts within 29 m of the origin, of 0.5 mm within 5.9 m,
// of 1 mm within 2.9 m. The engine's touch test starts to see crossings in
// such raw offsets about a hundred times beyond it.
constexpr double kGrownConvexMaxReachTimesDistance = 3000.0;

// The offset engine's result for a plainly convex polygon (plainlyConvexTurn
// not 0) moved by distance to its outer side (a negative distance when it
// runs counter-clockwise, a positive one when clockwise): its raw offset,
// every side moved out and every corner an arc about it, which crosses
// itself nowhere and keeps the distance from the polygon everywhere, so the
// engine would keep it whole as the one closed loop. Writes that loop into
// loops and returns true. Returns false, leaving loops alone, for any other
// polygon or distance, for a distance the engine refuses or takes as none,
// for input the engine would prepare first, and where the distance times
// the size of the coordinates (the largest |x| or |y| of the polygon, plus
// the distance) is over kGrownConvexMaxReachTimesDistance: the engine
// decides.
bool grownConvexOffset(const KBulgePolyline &polyline, double distance, std::vector<KBulgePolyline> &loops);

#endif // KSIMPLEOUTLINE_P_H
