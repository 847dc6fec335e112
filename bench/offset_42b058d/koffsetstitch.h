#ifndef KOFFSETSTITCH_H
#define KOFFSETSTITCH_H

#include "koffsetslice.h"

#include <cstdint>
#include <vector>

// Joins the slices end to end into the result polylines. A slice continues
// into another whose first vertex lies within 2 * joinThreshold (per
// coordinate) of its last vertex; among several, the one that follows it most
// closely along the raw offset wins. For a closed input a chain that returns to
// its own start becomes a closed polyline. maxIndex is the raw offset's vertex
// count minus 1.
std::vector<KBulgePolyline> stitchOffsetSlices(const std::vector<KOffsetSlice> &slices, bool closed,
                                               std::uint64_t maxIndex, double joinThreshold);

#endif // KOFFSETSTITCH_H
