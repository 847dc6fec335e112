/*
 * Measures bulge polylines and intersects their segments. The segment intersection picks a case by
 * shape: two lines go to the line solver, a line and an arc to the line-circle test, and two arcs
 * to the circle solver. Hits on the full lines or circles are then kept only where they lie on the
 * segments themselves. Arcs on one circle are compared by their angles instead.
 */
#include "kbulgegeometry.h"

using namespace KBulgeMath;

namespace {
constexpr double kEps = KOffsetTolerance::Geometric;
// Upper bound for segment parameters, so that a hit just past the end at 1 still counts, as -kEps
// allows at the start.
constexpr double kOne = 1.0 + KOffsetTolerance::Geometric;
}

double KBulgePolyline::length() const
{
    const std::size_t n = vertices.size();
    if (n < 2)
        return 0.0;
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        total += bulgeSegmentLength(vertices[i], vertices[i + 1]);
    // The closing segment is shaped by the last vertex's bulge.
    if (closed)
        total += bulgeSegmentLength(vertices[n - 1], vertices[0]);
    return total;
}

bool KBulgePolyline::isShorterThan(double limit) const
{
    const std::size_t segments = segmentCount();
    double chords = 0.0;
    for (std::size_t i = 0; i < segments; ++i) {
        // A chord is never longer than its arc, so once the chords reach the limit the length must
        // too. This settles long polylines without the angles that arc lengths need.
        chords += std::sqrt(distSq(vertices[i], vertices[nextIndex(i)]));
        if (!(chords < limit))
            return false;
    }
    return length() < limit;
}

// Solves u1 + t0*u = v1 + t1*v by cross products. For (0,0)-(4,0) and (1,-1)-(1,3), den is 16 and
// t0 and t1 are both 0.25, which gives the point (1,0).
KLineIntersection intersectLineLine(const KBulgePoint &u1, const KBulgePoint &u2, const KBulgePoint &v1,
                                    const KBulgePoint &v2)
{
    KLineIntersection k;
    const KBulgePoint u = sub(u2, u1);
    const KBulgePoint v = sub(v2, v1);
    const KBulgePoint w = sub(u1, v1);
    const double den = cross(u, v);

    if (std::abs(den) > kEps) {
        k.t0 = cross(v, w) / den;
        k.t1 = cross(u, w) / den;
        k.point = pointAlong(v1, v2, k.t1);
        // False means that the lines cross outside at least one segment; the point and both
        // parameters are still filled in.
        if (k.t0 < -kEps || k.t0 > kOne || k.t1 < -kEps || k.t1 > kOne)
            k.kind = KLineIntersection::False;
        else
            k.kind = KLineIntersection::True;
        return k;
    }

    // Parallel lines with a gap between them never meet.
    if (std::abs(cross(u, w)) > kEps || std::abs(cross(v, w)) > kEps) {
        k.kind = KLineIntersection::None;
        return k;
    }

    // Collinear.
    const bool uPoint = fuzzyEqual(u1, u2, kEps);
    const bool vPoint = fuzzyEqual(v1, v2, kEps);
    // Segments shrunk to a point are settled first, because the projection below divides by the
    // extent of v. If nothing touches, kind stays None.
    if (uPoint && vPoint) {
        if (fuzzyEqual(u1, v1, kEps)) {
            k.kind = KLineIntersection::True;
            k.point = u1;
        }
        return k;
    }
    if (uPoint) {
        if (pointOnCollinearSegment(u1, v1, v2)) {
            k.kind = KLineIntersection::True;
            k.point = u1;
        }
        return k;
    }
    if (vPoint) {
        if (pointOnCollinearSegment(v1, u1, u2)) {
            k.kind = KLineIntersection::True;
            k.point = v1;
        }
        return k;
    }

    double a, b;
    // a and b place u1 and u2 as parameters on v. Since v is not a point here, y has a usable
    // extent whenever x has none.
    if (std::abs(v.x) < kEps) {
        a = (u1.y - v1.y) / v.y;
        b = (u2.y - v1.y) / v.y;
    } else {
        a = (u1.x - v1.x) / v.x;
        b = (u2.x - v1.x) / v.x;
    }
    // Sorted, because u may run against v. With v from 0 to 10 and u from 14 to 6 on one axis, a =
    // 1.4 and b = 0.6, and clamping leaves 0.6 to 1.
    double t0 = std::min(a, b);
    double t1 = std::max(a, b);
    if (t0 > kOne || t1 < -kEps)
        return k;
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, 1.0);
    // The segments share just an end, so this is a point and not an overlap.
    if (std::abs(t1 - t0) < kEps) {
        k.kind = KLineIntersection::True;
        k.point = pointAlong(v1, v2, t0);
        k.t0 = t0;
        k.t1 = t0;
        return k;
    }
    k.kind = KLineIntersection::Coincident;
    // For Coincident both parameters are measured on v, unlike a crossing, where t0 belongs to u.
    k.t0 = t0;
    k.t1 = t1;
    return k;
}

KCircleIntersection intersectCircleCircle(double r1, const KBulgePoint &c1, double r2, const KBulgePoint &c2)
{
    KCircleIntersection k;
    const double D = std::sqrt(distSq(c1, c2));
    const double e = std::abs(r1 - r2);
    // Concentric circles either coincide or never meet; returning here also avoids dividing by D.
    if (D < kEps) {
        k.kind = e < kEps ? KCircleIntersection::Coincident : KCircleIntersection::None;
        return k;
    }
    // Too far apart, or one circle inside the other.
    if (D > r1 + r2 + kEps || e > D + kEps)
        return k;
    // a is the distance from c1 along the centre line to m, the foot of the common chord. With
    // both radii 5 and centres (0,0) and (6,0), a = 3 and h2 = 16, so the points are (3,-4) and
    // (3,4).
    const double a = (r1 * r1 - r2 * r2 + D * D) / (2.0 * D);
    const KBulgePoint m(c1.x + (a / D) * (c2.x - c1.x), c1.y + (a / D) * (c2.y - c1.y));
    const double h2 = r1 * r1 - a * a;
    // The tolerance above lets through circles that just fail to touch; m then serves as the
    // touching point.
    if (h2 < 0.0) {
        k.kind = KCircleIntersection::One;
        k.point1 = m;
        return k;
    }
    const double s = std::sqrt(h2) / D;
    k.point1 = KBulgePoint(m.x + (c2.y - c1.y) * s, m.y - (c2.x - c1.x) * s);
    k.point2 = KBulgePoint(m.x - (c2.y - c1.y) * s, m.y + (c2.x - c1.x) * s);
    k.kind = fuzzyEqual(k.point1, k.point2, kEps) ? KCircleIntersection::One : KCircleIntersection::Two;
    return k;
}

namespace {

// Takes the straight segment first and the arc second, and keeps the circle hits that lie on both.
KSegmentIntersection lineArcIntersection(const KBulgeVertex &p0, const KBulgeVertex &p1, const KBulgeVertex &a1,
                                         const KBulgeVertex &a2)
{
    KSegmentIntersection r;
    const KBulgeCircle arc = bulgeArcCircle(a1, a2);
    const KLineCircleIntersection k = intersectLineCircle(p0, p1, arc.radius, arc.centre);
    if (k.count == 0)
        return r;
    // pt may be written even when the test fails, so it is read only after a true result.
    auto counts = [&](double t, KBulgePoint &pt) {
        if (t < -kEps || t > kOne)
            return false;
        pt = pointAlong(p0, p1, t);
        // The sweep test first: it needs no square root.
        return arcSweepContains(arc.centre, arc.radius, a1, a2, a1.bulge, pt) && liesOnCircle(arc.centre, arc.radius, pt);
    };
    KBulgePoint h0, h1;
    const bool c0 = counts(k.t0, h0);
    // With a single hit t1 is still 0, which would pass for a hit at p0; hence the check of count.
    const bool c1 = k.count == 2 && counts(k.t1, h1);
    if (c0 && c1) {
        r.kind = KSegmentIntersection::Two;
        r.point1 = h0;
        r.point2 = h1;
    } else if (c0) {
        r.kind = KSegmentIntersection::One;
        r.point1 = h0;
    } else if (c1) {
        r.kind = KSegmentIntersection::One;
        r.point1 = h1;
    }
    return r;
}

} // namespace

KSegmentIntersection intersectBulgeSegments(const KBulgeVertex &v1, const KBulgeVertex &v2, const KBulgeVertex &u1,
                                            const KBulgeVertex &u2)
{
    KSegmentIntersection r;
    const bool vLine = isStraight(v1);
    const bool uLine = isStraight(u1);

    if (vLine && uLine) {
        const KLineIntersection k = intersectLineLine(v1, v2, u1, u2);
        if (k.kind == KLineIntersection::True) {
            r.kind = KSegmentIntersection::One;
            r.point1 = k.point;
        } else if (k.kind == KLineIntersection::Coincident) {
            r.kind = KSegmentIntersection::SegmentOverlap;
            // The overlap's parameters refer to the second segment, so the points are taken along
            // u1-u2.
            r.point1 = pointAlong(u1, u2, k.t0);
            r.point2 = pointAlong(u1, u2, k.t1);
        }
        return r;
    }
    if (vLine)
        return lineArcIntersection(v1, v2, u1, u2);
    if (uLine)
        return lineArcIntersection(u1, u2, v1, v2);

    const KBulgeCircle a1 = bulgeArcCircle(v1, v2);
    const KBulgeCircle a2 = bulgeArcCircle(u1, u2);
    const KCircleIntersection k = intersectCircleCircle(a1.radius, a1.centre, a2.radius, a2.centre);
    // The candidates already lie on both circles, so only the sweeps need testing.
    auto inBoth = [&](const KBulgePoint &p) {
        return arcSweepContains(a1.centre, a1.radius, v1, v2, v1.bulge, p) && arcSweepContains(a2.centre, a2.radius, u1, u2, u1.bulge, p);
    };
    switch (k.kind) {
    case KCircleIntersection::None:
        return r;
    case KCircleIntersection::One:
        if (inBoth(k.point1)) {
            r.kind = KSegmentIntersection::One;
            r.point1 = k.point1;
        }
        return r;
    case KCircleIntersection::Two: {
        const bool in1 = inBoth(k.point1);
        const bool in2 = inBoth(k.point2);
        if (in1 && in2) {
            r.kind = KSegmentIntersection::Two;
            r.point1 = k.point1;
            r.point2 = k.point2;
        } else if (in1) {
            r.kind = KSegmentIntersection::One;
            r.point1 = k.point1;
        } else if (in2) {
            r.kind = KSegmentIntersection::One;
            r.point1 = k.point2;
        }
        return r;
    }
    case KCircleIntersection::Coincident:
        break;
    }

    // Both arcs on one circle. The second arc is taken in the first one's
    // sense of travel: reversed (from u2 to u1) when the bulges differ in sign.
    const double s1 = angleNormalized(angleOf(a1.centre, v1));
    // Signed sweep of the arc: a bulge of 1 gives pi, a negative bulge a clockwise turn.
    const double w1 = 4.0 * std::atan(v1.bulge);
    const bool reversed = (v1.bulge > 0.0) != (u1.bulge > 0.0);
    const KBulgePoint secondStart = reversed ? KBulgePoint(u2) : KBulgePoint(u1);
    const KBulgePoint secondEnd = reversed ? KBulgePoint(u1) : KBulgePoint(u2);
    const double w2 = reversed ? 4.0 * std::atan(-u1.bulge) : 4.0 * std::atan(u1.bulge);
    const double s2 = angleNormalized(angleOf(a2.centre, secondStart));
    const double e2 = s2 + w2;

    // Arcs that meet end to start are caught before the range tests, whose tolerance would report
    // an overlap of no length.
    if (std::abs(angleDelta(s1, e2)) < kEps) {
        r.kind = KSegmentIntersection::One;
        r.point1 = v1;
        return r;
    }
    if (std::abs(angleDelta(s2, s1 + w1)) < kEps) {
        r.kind = KSegmentIntersection::One;
        r.point1 = secondStart;
        return r;
    }
    // angleInSweepRange measures counterclockwise from its start, so a clockwise sweep is turned
    // round: s1 = 1 and w1 = -0.5 give 0.5 to 1.
    const double lo = std::min(s1, s1 + w1);
    const double hi = std::max(s1, s1 + w1);
    const bool startIn = angleInSweepRange(lo, hi, s2, kEps);
    const bool endIn = angleInSweepRange(lo, hi, e2, kEps);
    if (startIn) {
        r.kind = KSegmentIntersection::ArcOverlap;
        r.point1 = secondStart;
        // The overlap ends with whichever arc stops first. For a first arc from 0 to 1 and a
        // second from 0.5 to 1.5, it runs from secondStart to v2.
        r.point2 = endIn ? secondEnd : KBulgePoint(v2);
    } else if (endIn) {
        r.kind = KSegmentIntersection::ArcOverlap;
        r.point1 = v1;
        r.point2 = secondEnd;
    } else if (angleInSweepRange(std::min(s2, e2), std::max(s2, e2), s1, kEps)) {
        r.kind = KSegmentIntersection::ArcOverlap;
        r.point1 = v1;
        r.point2 = v2;
    }
    return r;
}
