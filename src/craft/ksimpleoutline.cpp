// The mitred outline of a small contour that meets itself nowhere is its own
// union: Clipper would hand back the same points, turned to start after the
// lowest one. Working that out costs a fraction of the union's sweep.

#include "ksimpleoutline_p.h"

#include "geometry/offset/koffsetengine.h"
#include "geometry/offset/krawoffset.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using ClipperLib::IntPoint;
// Products of coordinate differences of Clipper's full range need 128 bits.
using Wide = __int128;

// The side of the line a-b on which c lies: 1 left, -1 right, 0 on it.
// Coordinates are within +-2^52, so the differences are exact doubles; the
// products are rounded, and only where the rounding could turn the sign is
// the determinant worked out exactly.
int orientation(const IntPoint &a, const IntPoint &b, const IntPoint &c)
{
    const double p = double(b.X - a.X) * double(c.Y - a.Y), q = double(b.Y - a.Y) * double(c.X - a.X);
    const double v = p - q;
    const double bound = 0x1p-50 * (std::abs(p) + std::abs(q));
    if (v > bound)
        return 1;
    if (v < -bound)
        return -1;
    const Wide w = Wide(b.X - a.X) * Wide(c.Y - a.Y) - Wide(b.Y - a.Y) * Wide(c.X - a.X);
    return (w > 0) - (w < 0);
}

// c, on the line through a and b, lies on the segment a-b.
bool within(const IntPoint &a, const IntPoint &b, const IntPoint &c)
{
    return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y
           && c.Y <= std::max(a.Y, b.Y);
}

// The closed segments a-b and c-d have a point in common.
bool segmentsMeet(const IntPoint &a, const IntPoint &b, const IntPoint &c, const IntPoint &d)
{
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
    const int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a))
           || (o4 == 0 && within(c, d, b));
}

// Up to this many sides every pair is tested; beyond, the pairs whose boxes
// overlap, found by a sweep over the sides sorted by their left ends.
constexpr std::size_t kPairwiseSides = 16;

// Two sides that are no neighbours meet. The outline has n >= 4 points.
bool sidesMeet(const ClipperLib::Path &p)
{
    const std::size_t n = p.size();
    struct Side
    {
        ClipperLib::cInt minX, maxX, minY, maxY;
        std::size_t index;
    };
    thread_local std::vector<Side> sides;
    sides.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint &a = p[i], &b = p[(i + 1) % n];
        sides[i] = {std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y), i};
    }
    // Sides whose boxes are apart have no point in common.
    auto meet = [&](const Side &u, const Side &v) {
        if (v.minX > u.maxX || v.maxX < u.minX || v.minY > u.maxY || v.maxY < u.minY)
            return false;
        const std::size_t i = std::min(u.index, v.index), j = std::max(u.index, v.index);
        if (j == i + 1 || (i == 0 && j == n - 1))
            return false;
        return segmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]);
    };
    if (n <= kPairwiseSides) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 2; j < n; ++j) {
                if (meet(sides[i], sides[j]))
                    return true;
            }
        }
        return false;
    }
    std::sort(sides.begin(), sides.end(), [](const Side &u, const Side &v) {
        return u.minX < v.minX || (u.minX == v.minX && u.index < v.index);
    });
    for (std::size_t s = 0; s < n; ++s) {
        for (std::size_t t = s + 1; t < n && sides[t].minX <= sides[s].maxX; ++t) {
            if (meet(sides[s], sides[t]))
                return true;
        }
    }
    return false;
}

} // namespace

bool simpleOutlineUnion(const ClipperLib::Path &outline, ClipperLib::Paths &solution)
{
    const std::size_t n = outline.size();
    if (n < 3 || n > kSimpleOutlineMaxPoints)
        return false;
    // No repeated point and no straight corner (the union would drop them),
    // and twice the area, positive: a counter-clockwise ring the positive
    // fill keeps as it is.
    Wide twiceArea = 0;
    std::size_t lowest = 0, lowCount = 0;
    // Coordinates the orientation test takes in doubles.
    constexpr ClipperLib::cInt kRange = ClipperLib::cInt(1) << 52;
    for (const IntPoint &a : outline) {
        if (a.X > kRange || a.X < -kRange || a.Y > kRange || a.Y < -kRange)
            return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint &a = outline[i], &b = outline[(i + 1) % n], &c = outline[(i + 2) % n];
        if (a == b || orientation(a, b, c) == 0)
            return false;
        twiceArea += Wide(a.X) * b.Y - Wide(b.X) * a.Y;
        if (a.Y < outline[lowest].Y) {
            lowest = i;
            lowCount = 1;
        } else if (a.Y == outline[lowest].Y) {
            ++lowCount;
            if (a.X > outline[lowest].X)
                lowest = i;
        }
    }
    if (!(twiceArea > 0))
        return false;
    // The lowest y on one point, or on the two ends of one side (of a
    // contour without straight corners no more than two points share it on
    // one side).
    if (lowCount > 2)
        return false;
    if (lowCount == 2) {
        const std::size_t before = (lowest + n - 1) % n, after = (lowest + 1) % n;
        if (outline[before].Y != outline[lowest].Y && outline[after].Y != outline[lowest].Y)
            return false;
    }
    if (n > 3 && sidesMeet(outline))
        return false;
    solution.clear();
    solution.emplace_back();
    ClipperLib::Path &ring = solution.back();
    ring.reserve(n);
    for (std::size_t k = 1; k <= n; ++k)
        ring.push_back(outline[(lowest + k) % n]);
    return true;
}

bool plainlyConvex(const KBulgePolyline &polyline)
{
    return plainlyConvexTurn(polyline) != 0;
}

int plainlyConvexTurn(const KBulgePolyline &polyline)
{
    const std::vector<KBulgeVertex> &v = polyline.vertices;
    const std::size_t n = v.size();
    if (!polyline.closed || n < 3 || n > kPlainlyConvexMaxVertices)
        return 0;
    constexpr double kReach = 1e6, kShortestSq = 0.1 * 0.1, kSineSq = 0.01 * 0.01;
    for (const KBulgeVertex &p : v) {
        if (p.bulge != 0.0 || !(std::abs(p.x) <= kReach) || !(std::abs(p.y) <= kReach))
            return 0;
    }
    int turn = 0, xTurns = 0, lastX = 0;
    double px = v[0].x - v[n - 1].x, py = v[0].y - v[n - 1].y;
    double pLengthSq = px * px + py * py;
    for (std::size_t i = 0; i < n; ++i) {
        const KBulgeVertex &a = v[i], &b = v[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double lengthSq = dx * dx + dy * dy;
        if (!(lengthSq >= kShortestSq))
            return 0;
        // The corner at a, from the side before it to this one.
        const double cross = px * dy - py * dx;
        if (!(cross * cross >= kSineSq * pLengthSq * lengthSq))
            return 0;
        const int side = cross > 0.0 ? 1 : -1;
        if (turn != 0 && side != turn)
            return 0;
        turn = side;
        // Going round once, the sides' x direction changes twice.
        const int x = (dx > 0.0) - (dx < 0.0);
        if (x != 0) {
            if (lastX != 0 && x != lastX)
                ++xTurns;
            lastX = x;
        }
        px = dx;
        py = dy;
        pLengthSq = lengthSq;
    }
    // The change from the last side's x direction to the first one's.
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = v[(i + 1) % n].x - v[i].x;
        const int x = (dx > 0.0) - (dx < 0.0);
        if (x != 0) {
            if (x != lastX)
                ++xTurns;
            break;
        }
    }
    return xTurns == 2 ? turn : 0;
}

bool grownConvexOffset(const KBulgePolyline &polyline, double distance, std::vector<KBulgePolyline> &loops)
{
    const int turn = plainlyConvexTurn(polyline);
    // Outwards is to the right of travel on a counter-clockwise polygon,
    // where the engine's distance is negative.
    if (turn == 0 || !(turn * distance < 0.0) || !(std::abs(distance) >= KOffsetTolerance::Geometric))
        return false;
    // The raw offset's lines touch its corner arcs: the engine tells such a
    // touch from a crossing to within its position precision, which the
    // rounding of the touch point stays under only while the arcs' radius
    // times the coordinates' size is small (the point moves by about the
    // square root of radius times rounding). Beyond that the engine may cut
    // the loop at a touch: it decides.
    double reach = 0.0;
    for (const KBulgeVertex &v : polyline.vertices)
        reach = std::max(reach, std::max(std::abs(v.x), std::abs(v.y)));
    const double radius = std::abs(distance);
    if (!((reach + radius) * radius <= kGrownConvexMaxReachTimesDistance))
        return false;
    const KOffsetInputScan scan = scanOffsetInput(polyline, distance);
    if (!scan.usable || scan.needsCleaning || scan.overHalfTurn || scan.mayRetrace)
        return false;
    KBulgePolyline raw = buildRawOffsetPolyline(polyline, distance);
    if (raw.size() < 3)
        return false;
    raw.closed = true;
    dropMicroLoops(raw);
    loops.push_back(std::move(raw));
    return true;
}
