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

// True when p lies farther than r from every point of the segment a-b
// (shaped by a.bulge) by more than the rounding of the clearance test can
// take back, told from the chord alone: an arc of up to half a turn lies
// within half its chord of the chord's middle, a longer one within its
// sagitta (the chord's half times the bulge), and both within the square of
// half the chord's x and y spans (times the bulge beyond 1) around that
// middle. Cheaper than the segment's box, and looser. False where that does
// not decide, a value that is not a number among them.
inline bool segmentChordClearlyFarther(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgePoint &p, double r)
{
    const double bulge = std::abs(a.bulge);
    const double stretch = bulge <= 1.0 ? 1.0 : bulge; // not a number stays so
    const double half = 0.5 * (std::abs(b.x - a.x) + std::abs(b.y - a.y)) * stretch;
    const double reach = r + half + KOffsetTolerance::Position + 1e-3 * (4.0 * half + r)
        + 1e-9 * (std::abs(p.x) + std::abs(p.y));
    return std::abs(p.x - 0.5 * (a.x + b.x)) > reach || std::abs(p.y - 0.5 * (a.y + b.y)) > reach;
}

// The answer of distSq(nearestPointOnBulgeSegment(a, b, p), p) > minSq
// (circle is bulgeArcCircle(a, b) for an arc, not read for a line), worked
// out without the nearest point where that point is an end: p lies before
// the start or past the end of a straight segment (the segment long enough
// for the nearest point's tolerance at its ends to stay under its length),
// or, seen from an arc's centre, clearly outside the arc's sweep (by more
// than the sweep's tolerance and the rounding of the centre), where the
// nearer end is the nearest point. Most near queries at a segment's end are
// answered so.
inline bool nearestFartherThan(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgeCircle &circle,
                               const KBulgePoint &p, double minSq)
{
    using KBulgeMath::distSq;
    if (KBulgeMath::isStraight(a)) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double s = (p.x - a.x) * dx + (p.y - a.y) * dy;
        const double l2 = dx * dx + dy * dy;
        if (s < 0.0)
            return distSq(KBulgePoint(a), p) > minSq;
        if (s > l2 && l2 > 1e-14)
            return distSq(KBulgePoint(b), p) > minSq;
    } else {
        const double cx = p.x - circle.centre.x, cy = p.y - circle.centre.y;
        const double away = std::abs(cx) + std::abs(cy);
        const double cs = (a.x - circle.centre.x) * cy - (a.y - circle.centre.y) * cx;
        const double ce = (b.x - circle.centre.x) * cy - (b.y - circle.centre.y) * cx;
        const double scale = circle.radius + std::abs(circle.centre.x) + std::abs(circle.centre.y) + std::abs(p.x)
            + std::abs(p.y);
        const double m = KOffsetTolerance::Geometric * circle.radius + 1e-9 * scale * (circle.radius + away);
        // Not a number, and a point at the centre (which the nearest point
        // answers with the start), go the long way.
        const bool outside = away > 4.0 * KOffsetTolerance::Geometric
            && (a.bulge > 0.0 ? (cs < -m || ce > m) : (cs > m || ce < -m));
        if (outside) {
            const double d1 = distSq(KBulgePoint(a), p), d2 = distSq(KBulgePoint(b), p);
            return (d1 < d2 ? d1 : d2) > minSq;
        }
    }
    return distSq(nearestPointOnBulgeSegment(a, b, p), p) > minSq;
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
