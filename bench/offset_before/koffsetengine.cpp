/*
 * Computes a parallel offset in stages: arcs over half a turn are halved, a raw offset is built,
 * cut into slices, and the slices are stitched into the result polylines. Halving must come first,
 * so the later stages only see arcs of at most half a turn.
 */
#include "koffsetengine.h"

#include "kbulgegeometry.h"
#include "koffsetslice.h"
#include "koffsetstitch.h"
#include "krawoffset.h"

namespace {

inline bool overHalfTurn(const KBulgeVertex &v) { return std::abs(v.bulge) > 1.0; }

} // namespace

bool hasArcsOverHalfTurn(const KBulgePolyline &polyline)
{
    const std::size_t n = polyline.size();
    if (n < 2)
        return false;
    // An open polyline's last vertex starts no segment, so its bulge is not tested.
    const std::size_t segments = polyline.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        if (overHalfTurn(polyline[i]))
            return true;
    }
    return false;
}

KBulgePolyline splitArcsOverHalfTurn(const KBulgePolyline &polyline)
{
    KBulgePolyline out(polyline.closed);
    const std::size_t n = polyline.size();
    out.vertices.reserve(n + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const KBulgeVertex &v1 = polyline[i];
        const bool hasSegment = polyline.closed ? n >= 2 : i + 1 < n;
        if (!hasSegment || !overHalfTurn(v1)) {
            out.appendVertex(v1);
            continue;
        }
        const KBulgeVertex &v2 = polyline[polyline.nextIndex(i)];
        // The arc's middle lies off the chord's middle by the sagitta, b*L/2,
        // on the side away from the turn; this holds for every sweep below a
        // full turn. Each half sweeps half the angle: bulge tan(atan(b)/2).
        const double b = v1.bulge;
        // From (0, 0) to (2, 0) with bulge 2 the middle is (1, -2), and each half gets a bulge of
        // about 0.618.
        const double mx = (v1.x + v2.x) / 2.0 + (v2.y - v1.y) * b / 2.0;
        const double my = (v1.y + v2.y) / 2.0 - (v2.x - v1.x) * b / 2.0;
        const double half = std::tan(std::atan(b) / 2.0);
        out.addVertex(v1.x, v1.y, half);
        out.addVertex(mx, my, half);
    }
    return out;
}

std::vector<KBulgePolyline> offsetBulgePolyline(const KBulgePolyline &input, double distance,
                                                bool hasSelfIntersections)
{
    if (input.size() < 2)
        return {};
    // This recurses only once, since tan(atan(b)/2) stays within 1 in size.
    if (hasArcsOverHalfTurn(input))
        return offsetBulgePolyline(splitArcsOverHalfTurn(input), distance, hasSelfIntersections);

    const KBulgePolyline raw = buildRawOffsetPolyline(input, distance);
    std::vector<KOffsetSlice> slices;
    if (input.closed && !hasSelfIntersections) {
        slices = sliceAtSelfIntersections(input, raw, distance);
    } else {
        // The dual is the raw offset on the other side, at the negated distance.
        const KBulgePolyline dual = buildRawOffsetPolyline(input, -distance);
        slices = sliceAgainstDualOffset(input, raw, dual, distance);
    }
    // An empty raw offset needs its own case, as size() - 1 would wrap round to a huge index.
    const std::uint64_t maxIndex = raw.size() == 0 ? 0 : raw.size() - 1;
    return stitchOffsetSlices(slices, input.closed, maxIndex, KOffsetTolerance::Offset);
}
