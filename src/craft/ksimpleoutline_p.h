#ifndef KSIMPLEOUTLINE_P_H
#define KSIMPLEOUTLINE_P_H

// The union the square-corner compensation takes of its drawn mitred outline
// (Clipper's union with the positive fill rule), given without the union
// where the outline needs none.

#include <polyclipping/clipper.hpp>

// Largest outline taken this way: the test of its sides against each other
// looks at every pair whose boxes overlap along x, which on a long outline
// of stacked sides is every pair.
constexpr std::size_t kSimpleOutlineMaxPoints = 256;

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

#endif // KSIMPLEOUTLINE_P_H
