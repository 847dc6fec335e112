#ifndef KOFFSETSLICE_H
#define KOFFSETSLICE_H

#include "kboxindex.h"
#include "kbulgegeometry.h"
#include "kbulgepolyline.h"

#include <cmath>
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

// True when the segment a-b (shaped by a.bulge; circle is bulgeArcCircle(a, b)
// for an arc, not read for a line) lies farther than r from p by more than
// the rounding of the clearance test can take back: the nearest point of the
// segment to p (nearestPointOnBulgeSegment) then lies farther than r too. A
// line is measured by the distance to its line, an arc by the distance to
// its circle, on which the nearest point and, to their rounding, the arc's
// ends lie. False where that does not decide, a value that is not a number
// among them.
inline bool segmentClearlyFarther(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgeCircle &circle,
                                  const KBulgePoint &p, double r)
{
    // Beyond the position precision, a part of the coordinates' size takes
    // up the rounding of the nearest point and of the squared lengths.
    const double scale = std::abs(p.x) + std::abs(p.y);
    if (KBulgeMath::isStraight(a)) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double c = dx * (p.y - a.y) - dy * (p.x - a.x);
        const double reach = r + KOffsetTolerance::Position
            + 1e-10 * (scale + std::abs(a.x) + std::abs(a.y) + std::abs(b.x) + std::abs(b.y));
        return c * c > reach * reach * (dx * dx + dy * dy);
    }
    const double dx = p.x - circle.centre.x, dy = p.y - circle.centre.y;
    const double d2 = dx * dx + dy * dy;
    const double reach = r + KOffsetTolerance::Position
        + 1e-10 * (scale + std::abs(circle.centre.x) + std::abs(circle.centre.y) + circle.radius);
    const double outer = circle.radius + reach, inner = circle.radius - reach;
    return d2 > outer * outer || (inner > 0.0 && d2 < inner * inner);
}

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
