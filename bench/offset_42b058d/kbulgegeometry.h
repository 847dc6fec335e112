#ifndef KBULGEGEOMETRY_H
#define KBULGEGEOMETRY_H

// Geometry of single bulge segments: circles of arcs, angles, line/circle
// intersections, splitting, nearest points, bounds and lengths. A segment runs
// from v1 to v2 and is shaped by v1.bulge. The sweep tests, bounds and lengths
// hold for arcs of at most half a turn (|bulge| <= 1); the engine splits larger
// arcs before they get here.
//
// The functions are small and called in the inner loops of the engine, so
// they live in this header.

#include "kbulgepolyline.h"

#include <algorithm>
#include <cmath>

namespace KBulgeMath {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

inline double distSq(const KBulgePoint &a, const KBulgePoint &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
inline double dot(const KBulgePoint &a, const KBulgePoint &b) { return a.x * b.x + a.y * b.y; }
inline double cross(const KBulgePoint &a, const KBulgePoint &b) { return a.x * b.y - a.y * b.x; }
inline KBulgePoint sub(const KBulgePoint &a, const KBulgePoint &b) { return {a.x - b.x, a.y - b.y}; }
// Normalises v in place and returns its former length; a zero vector stays zero.
inline double normalize(KBulgePoint &v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 0.0) {
        v.x /= len;
        v.y /= len;
    }
    return len;
}
inline KBulgePoint pointAlong(const KBulgePoint &p0, const KBulgePoint &p1, double t)
{
    return {p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
}
inline KBulgePoint pointOnCircle(const KBulgePoint &c, double r, double a)
{
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}
// Unit left normal (-v.y, v.x)/|v|; (0, 0) for a zero vector.
inline KBulgePoint unitLeftNormal(const KBulgePoint &v)
{
    KBulgePoint n(-v.y, v.x);
    normalize(n);
    return n;
}
// p lies on q within e: a per-coordinate test, not a distance.
inline bool fuzzyEqual(const KBulgePoint &p, const KBulgePoint &q, double e)
{
    return std::abs(p.x - q.x) < e && std::abs(p.y - q.y) < e;
}
inline double angleOf(const KBulgePoint &c, const KBulgePoint &p) { return std::atan2(p.y - c.y, p.x - c.x); }
inline bool isStraight(const KBulgeVertex &v) { return std::abs(v.bulge) < KOffsetTolerance::Position; }

} // namespace KBulgeMath

struct KBulgeCircle
{
    double radius = 0.0;
    KBulgePoint centre;
};

struct KLineIntersection
{
    enum Kind { None, True, Coincident, False };
    Kind kind = None;
    double t0 = 0.0;
    double t1 = 0.0;
    KBulgePoint point;
};

struct KLineCircleIntersection
{
    int count = 0;
    double t0 = 0.0;
    double t1 = 0.0;
};

struct KCircleIntersection
{
    enum Kind { None, One, Two, Coincident };
    Kind kind = None;
    KBulgePoint point1;
    KBulgePoint point2;
};

struct KSegmentIntersection
{
    enum Kind { None, One, Two, SegmentOverlap, ArcOverlap };
    Kind kind = None;
    KBulgePoint point1;
    KBulgePoint point2;
};

struct KSegmentSplit
{
    KBulgeVertex updatedStart;
    KBulgeVertex splitVertex;
};

struct KSegmentBounds
{
    double minX, minY, maxX, maxY;
};

// Radius and centre of the arc from v1 to v2 with v1.bulge (non-zero).
inline KBulgeCircle bulgeArcCircle(const KBulgeVertex &v1, const KBulgeVertex &v2)
{
    const double dx = v2.x - v1.x, dy = v2.y - v1.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double b = std::abs(v1.bulge);
    KBulgeCircle arc;
    arc.radius = (b * b + 1.0) * len / (4.0 * b);
    const double g = arc.radius - len * b / 2.0;
    double ox = -dy / len * g, oy = dx / len * g;
    if (v1.bulge < 0.0) {
        ox = -ox;
        oy = -oy;
    }
    arc.centre = KBulgePoint((v1.x + v2.x) / 2.0 + ox, (v1.y + v2.y) / 2.0 + oy);
    return arc;
}

// Angle brought into [0, 2pi].
inline double angleNormalized(double a)
{
    using KBulgeMath::TwoPi;
    if (a >= 0.0 && a <= TwoPi)
        return a;
    return a - std::floor(a / TwoPi) * TwoPi;
}

// Signed difference a2 - a1 in (-pi, pi].
inline double angleDelta(double a1, double a2)
{
    const double d = angleNormalized(a2 - a1);
    return d > KBulgeMath::Pi ? d - KBulgeMath::TwoPi : d;
}

inline bool angleInSweepRange(double start, double end, double test, double epsilon)
{
    return angleNormalized(test - start) < angleNormalized(end - start) + epsilon;
}

// True when point lies in the sweep of the arc from s to e around centre c.
// The sides are told by cross products, taken as distances from the rays
// through s and e: p may lie up to the geometric zero on the wrong side of
// either. (A cross product compared with an absolute zero would let every
// point into the sweep of an arc of a few micrometres' radius.)
inline bool arcSweepContains(const KBulgePoint &c, const KBulgePoint &s, const KBulgePoint &e, double bulge,
                             const KBulgePoint &p)
{
    using KBulgeMath::cross;
    using KBulgeMath::sub;
    const KBulgePoint cp = sub(p, c);
    const KBulgePoint cs0 = sub(s, c);
    const double cs = cross(cs0, cp);
    const double ce = cross(sub(e, c), cp);
    // Both ends lie on the circle: one radius scales both products.
    const double tol = KOffsetTolerance::Geometric * std::sqrt(cs0.x * cs0.x + cs0.y * cs0.y);
    if (bulge > 0.0)
        return cs > -tol && ce < tol;
    return cs < tol && ce > -tol;
}

// The same for an arc of radius r (the distance from c to s and e): callers
// that hold the arc's circle spare the square root.
inline bool arcSweepContains(const KBulgePoint &c, double r, const KBulgePoint &s, const KBulgePoint &e,
                             double bulge, const KBulgePoint &p)
{
    using KBulgeMath::cross;
    using KBulgeMath::sub;
    const KBulgePoint cp = sub(p, c);
    const double cs = cross(sub(s, c), cp);
    const double ce = cross(sub(e, c), cp);
    const double tol = KOffsetTolerance::Geometric * r;
    if (bulge > 0.0)
        return cs > -tol && ce < tol;
    return cs < tol && ce > -tol;
}

// Point p on the collinear segment a-b, measured on the axis along which a-b is not degenerate.
inline bool pointOnCollinearSegment(const KBulgePoint &p, const KBulgePoint &a, const KBulgePoint &b)
{
    const double eps = KOffsetTolerance::Geometric;
    if (std::abs(a.x - b.x) < eps)
        return std::min(a.y, b.y) < p.y + eps && p.y < std::max(a.y, b.y) + eps;
    return std::min(a.x, b.x) < p.x + eps && p.x < std::max(a.x, b.x) + eps;
}

KLineIntersection intersectLineLine(const KBulgePoint &u1, const KBulgePoint &u2, const KBulgePoint &v1,
                                    const KBulgePoint &v2);

// Intersection of the line through p0 and p1 with the circle of radius r
// around c, as parameters t of p0 + t*(p1 - p0). The tests are on lengths,
// so that they do not depend on the segment's length: a line whose distance
// h from the centre exceeds r by more than the geometric zero misses; the two
// hits of a line that comes closer lie half a chord of sqrt(r^2 - h^2) either
// side of the foot of the perpendicular, and when they lie within the
// position precision of each other they count as one touch at the foot. A
// segment shorter than the geometric zero counts as its start point.
inline KLineCircleIntersection intersectLineCircle(const KBulgePoint &p0, const KBulgePoint &p1, double r,
                                                   const KBulgePoint &c)
{
    const double eps = KOffsetTolerance::Geometric;
    KLineCircleIntersection k;
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double A = dx * dx + dy * dy;
    const double cross = dx * (c.y - p0.y) - dy * (c.x - p0.x);
    // Most lines pass the circle by: the distance test below on squares,
    // with a margin far beyond their rounding, decides those without the
    // square root and the division.
    const double reach = r + eps;
    if (A >= 4.0 * eps * eps && reach >= 0.0 && cross * cross > reach * reach * A * (1.0 + 1e-9))
        return k;
    const double L = std::sqrt(A);
    if (!(L >= eps)) {
        if (std::abs(std::sqrt(KBulgeMath::distSq(p0, c)) - r) < eps) {
            k.count = 1;
            k.t0 = 0.0;
        }
        return k;
    }
    const double h = std::abs(cross) / L;
    if (h > r + eps)
        return k;
    const double B = 2.0 * ((p0.y - c.y) * dy + (p0.x - c.x) * dx);
    // The discriminant B^2 - 4AC equals 4A(r^2 - h^2); the factored form
    // keeps its precision for short segments.
    const double halfChordSq = h < r ? (r - h) * (r + h) : 0.0;
    constexpr double touch = KOffsetTolerance::Position / 2.0;
    if (halfChordSq < touch * touch) {
        k.count = 1;
        k.t0 = -B / (2.0 * A);
        return k;
    }
    const double C = KBulgeMath::distSq(p0, c) - r * r;
    const double s = std::sqrt(4.0 * A * halfChordSq);
    k.count = 2;
    k.t0 = B < 0.0 ? (s - B) / (2.0 * A) : (-B - s) / (2.0 * A);
    k.t1 = (C / A) / k.t0; // t0 is never 0 here: s > 0
    return k;
}

// True when p lies on the circle of radius r around c (within the position precision).
inline bool liesOnCircle(const KBulgePoint &c, double r, const KBulgePoint &p)
{
    // Squared distances well inside or well outside the band decide without
    // the square root; only near its edges is the distance taken.
    const double d2 = KBulgeMath::distSq(p, c);
    if (!(r < 1e6)) // the band is lost in the rounding of the squares
        return std::abs(std::sqrt(d2) - r) < KOffsetTolerance::Position;
    const double near = r - 2.0 * KOffsetTolerance::Position, far = r + 2.0 * KOffsetTolerance::Position;
    const double inner = r - 0.5 * KOffsetTolerance::Position, outer = r + 0.5 * KOffsetTolerance::Position;
    if (d2 > far * far || (near > 0.0 && d2 < near * near))
        return false;
    if (d2 < outer * outer && (inner <= 0.0 || d2 > inner * inner))
        return true;
    return std::abs(std::sqrt(d2) - r) < KOffsetTolerance::Position;
}

KCircleIntersection intersectCircleCircle(double r1, const KBulgePoint &c1, double r2, const KBulgePoint &c2);

// Intersection of the segment v1-v2 (shape v1.bulge) with the segment u1-u2 (shape u1.bulge).
KSegmentIntersection intersectBulgeSegments(const KBulgeVertex &v1, const KBulgeVertex &v2,
                                            const KBulgeVertex &u1, const KBulgeVertex &u2);

// Splits the segment v1-v2 at point (assumed on it).
inline KSegmentSplit splitBulgeSegment(const KBulgeVertex &v1, const KBulgeVertex &v2, const KBulgePoint &p)
{
    using namespace KBulgeMath;
    const double pos = KOffsetTolerance::Position;
    KSegmentSplit s;
    if (isStraight(v1)) {
        s.updatedStart = v1;
        s.splitVertex = KBulgeVertex(p.x, p.y, 0.0);
        return s;
    }
    if (fuzzyEqual(v1, v2, pos) || fuzzyEqual(v1, p, pos)) {
        s.updatedStart = KBulgeVertex(p.x, p.y, 0.0);
        s.splitVertex = KBulgeVertex(p.x, p.y, v1.bulge);
        return s;
    }
    if (fuzzyEqual(v2, p, pos)) {
        s.updatedStart = v1;
        s.splitVertex = KBulgeVertex(v2.x, v2.y, 0.0);
        return s;
    }
    const KBulgeCircle arc = bulgeArcCircle(v1, v2);
    const double a = angleOf(arc.centre, p);
    s.updatedStart = KBulgeVertex(v1.x, v1.y, std::tan(angleDelta(angleOf(arc.centre, v1), a) / 4.0));
    s.splitVertex = KBulgeVertex(p.x, p.y, std::tan(angleDelta(a, angleOf(arc.centre, v2)) / 4.0));
    return s;
}

// Middle point of the segment from v1 (with its bulge) to p2.
inline KBulgePoint bulgeSegmentMidpoint(const KBulgeVertex &v1, const KBulgePoint &p2)
{
    using namespace KBulgeMath;
    if (isStraight(v1))
        return {(v1.x + p2.x) / 2.0, (v1.y + p2.y) / 2.0};
    const KBulgeCircle arc = bulgeArcCircle(v1, KBulgeVertex(p2.x, p2.y));
    const double a1 = angleOf(arc.centre, v1);
    const double h = std::abs(angleDelta(a1, angleOf(arc.centre, p2))) / 2.0;
    return pointOnCircle(arc.centre, arc.radius, v1.bulge > 0.0 ? a1 + h : a1 - h);
}

// Point of the segment v1-v2 nearest to p.
inline KBulgePoint nearestPointOnBulgeSegment(const KBulgeVertex &v1, const KBulgeVertex &v2, const KBulgePoint &p)
{
    using namespace KBulgeMath;
    const double eps = KOffsetTolerance::Geometric;
    if (isStraight(v1)) {
        const KBulgePoint d(v2.x - v1.x, v2.y - v1.y);
        const double s = (p.x - v1.x) * d.x + (p.y - v1.y) * d.y;
        const double l2 = d.x * d.x + d.y * d.y;
        // s is the projection's length times the segment's length: the
        // geometric zero applies to the projection.
        const double zero = eps * std::sqrt(l2);
        if (s < zero)
            return v1;
        if (s + zero > l2)
            return v2;
        const double t = s / l2;
        return {v1.x + t * d.x, v1.y + t * d.y};
    }
    const KBulgeCircle arc = bulgeArcCircle(v1, v2);
    if (fuzzyEqual(p, arc.centre, eps))
        return v1;
    if (arcSweepContains(arc.centre, arc.radius, v1, v2, v1.bulge, p)) {
        KBulgePoint u = sub(p, arc.centre);
        normalize(u);
        return {arc.centre.x + arc.radius * u.x, arc.centre.y + arc.radius * u.y};
    }
    return distSq(v1, p) < distSq(v2, p) ? KBulgePoint(v1) : KBulgePoint(v2);
}

// Box of the segment: for an arc the box of its ends and of the ends moved by
// the sagitta vector (away from the centre); it holds arcs up to half a turn.
inline KSegmentBounds bulgeSegmentBounds(const KBulgeVertex &v1, const KBulgeVertex &v2)
{
    if (KBulgeMath::isStraight(v1))
        return {std::min(v1.x, v2.x), std::min(v1.y, v2.y), std::max(v1.x, v2.x), std::max(v1.y, v2.y)};
    const double b = v1.bulge;
    const double ox = (v2.y - v1.y) * b / 2.0, oy = -(v2.x - v1.x) * b / 2.0;
    const double ax = v1.x + ox, ay = v1.y + oy, bx = v2.x + ox, by = v2.y + oy;
    return {std::min(std::min(v1.x, v2.x), std::min(ax, bx)), std::min(std::min(v1.y, v2.y), std::min(ay, by)),
            std::max(std::max(v1.x, v2.x), std::max(ax, bx)), std::max(std::max(v1.y, v2.y), std::max(ay, by))};
}

inline double bulgeSegmentLength(const KBulgeVertex &v1, const KBulgeVertex &v2)
{
    using namespace KBulgeMath;
    if (fuzzyEqual(v1, v2, KOffsetTolerance::Geometric))
        return 0.0;
    if (isStraight(v1))
        return std::sqrt(distSq(v1, v2));
    const KBulgeCircle arc = bulgeArcCircle(v1, v2);
    return arc.radius * std::abs(angleDelta(angleOf(arc.centre, v1), angleOf(arc.centre, v2)));
}

#endif // KBULGEGEOMETRY_H
