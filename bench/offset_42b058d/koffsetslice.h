#ifndef KOFFSETSLICE_H
#define KOFFSETSLICE_H

#include "kboxindex.h"
#include "kbulgepolyline.h"

#include <cstdint>
#include <limits>
#include <vector>

// A piece of the raw offset that keeps the offset distance from the input.
struct KOffsetSlice
{
    // The whole raw offset as one slice.
    static constexpr std::uint64_t WholeRawOffset = std::numeric_limits<std::uint64_t>::max();

    // Raw offset segment in which the slice begins (the key segment of its
    // intersection point); 0 for the leading slice of an open input.
    std::uint64_t startIndex = 0;
    KBulgePolyline polyline; // always open
};

// True when no input segment comes within |distance| - tolerance of point.
bool pointClearOfInput(const KBulgePolyline &input, double distance, const KBoxIndex &inputIndex,
                       const KBulgePoint &point, std::vector<std::uint64_t> &stack, double tolerance);

// Slices of the raw offset of a closed input without self-crossings, cut at the
// raw offset's own crossings. nonOffsetStarts, when given, flags the raw
// segments that are no sideways move of the input (buildRawOffsetPolyline);
// only their middles are tested besides the ends. Without it every raw
// segment's middle is.
std::vector<KOffsetSlice> sliceAtSelfIntersections(const KBulgePolyline &input, const KBulgePolyline &raw,
                                                   double distance,
                                                   const std::vector<char> *nonOffsetStarts = nullptr);

// Slices of the raw offset of an open input (or of a closed one that may cross
// itself), also cut against the dual offset and, when open, the end circles.
std::vector<KOffsetSlice> sliceAgainstDualOffset(const KBulgePolyline &input, const KBulgePolyline &raw,
                                                 const KBulgePolyline &dual, double distance,
                                                 const std::vector<char> *nonOffsetStarts = nullptr);

#endif // KOFFSETSLICE_H
