#ifndef TEST_OFFSET_SUPPORT_H
#define TEST_OFFSET_SUPPORT_H

// Measuring helpers for the offset tests, written independently of the engine
// where it matters: points along a bulge segment are sampled from the bulge's
// sweep directly (valid for any sweep below a full turn), distances are taken
// by brute force over every input segment.

#include "offset/kbulgegeometry.h"
#include "offset/kbulgepolyline.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <limits>
#include <vector>

namespace OffsetTest {

using Vertices = QVector<QVector<double>>; // rows of (x, y[, bulge])

inline KBulgePolyline makePolyline(const Vertices &rows, bool closed)
{
    KBulgePolyline p(closed);
    for (const QVector<double> &r : rows)
        p.addVertex(r[0], r[1], r.size() > 2 ? r[2] : 0.0);
    return p;
}

// Circle of the arc v1 -> v2 with bulge b != 0, from the chord and the sweep.
struct ArcGeometry
{
    double cx, cy, r, a0, sweep;
};

inline ArcGeometry arcOf(const KBulgeVertex &v1, const KBulgeVertex &v2)
{
    const double sweep = 4.0 * std::atan(v1.bulge);
    const double dx = v2.x - v1.x, dy = v2.y - v1.y;
    const double chord = std::hypot(dx, dy);
    const double r = chord / (2.0 * std::sin(std::abs(sweep) / 2.0));
    // The centre lies on the chord's bisector at r*cos(sweep/2) from the chord
    // middle, to the left for a counter-clockwise arc.
    const double h = r * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
    const double cx = (v1.x + v2.x) / 2.0 - dy / chord * h;
    const double cy = (v1.y + v2.y) / 2.0 + dx / chord * h;
    return {cx, cy, r, std::atan2(v1.y - cy, v1.x - cx), sweep};
}

// Point at fraction t of the segment v1 -> v2.
inline KBulgePoint segmentPoint(const KBulgeVertex &v1, const KBulgeVertex &v2, double t)
{
    if (v1.bulge == 0.0 || std::hypot(v2.x - v1.x, v2.y - v1.y) < 1e-12)
        return {v1.x + t * (v2.x - v1.x), v1.y + t * (v2.y - v1.y)};
    const ArcGeometry a = arcOf(v1, v2);
    const double ang = a.a0 + t * a.sweep;
    return {a.cx + a.r * std::cos(ang), a.cy + a.r * std::sin(ang)};
}

inline double segmentLength(const KBulgeVertex &v1, const KBulgeVertex &v2)
{
    const double chord = std::hypot(v2.x - v1.x, v2.y - v1.y);
    if (v1.bulge == 0.0 || chord < 1e-12)
        return chord;
    const ArcGeometry a = arcOf(v1, v2);
    return a.r * std::abs(a.sweep);
}

inline double polylineLength(const KBulgePolyline &p)
{
    double total = 0.0;
    for (std::size_t i = 0; i < p.segmentCount(); ++i)
        total += segmentLength(p[i], p[p.nextIndex(i)]);
    return total;
}

// Signed area of a closed bulge polyline: the shoelace of the vertices plus
// the circular segment between every arc and its chord.
inline double signedArea(const KBulgePolyline &p)
{
    double twice = 0.0, arcs = 0.0;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
        if (a.bulge != 0.0 && std::hypot(b.x - a.x, b.y - a.y) > 1e-12) {
            const ArcGeometry g = arcOf(a, b);
            arcs += g.r * g.r / 2.0 * (g.sweep - std::sin(g.sweep));
        }
    }
    return twice / 2.0 + arcs;
}

// Distance from p to the nearest point of the polyline (every segment of at
// most half a turn).
inline double distanceToPolyline(const KBulgePolyline &poly, const KBulgePoint &p)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < poly.segmentCount(); ++i) {
        const KBulgeVertex &v1 = poly[i];
        const KBulgeVertex &v2 = poly[poly.nextIndex(i)];
        double d;
        if (v1.bulge == 0.0 || std::hypot(v2.x - v1.x, v2.y - v1.y) < 1e-12) {
            const double dx = v2.x - v1.x, dy = v2.y - v1.y;
            const double l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((p.x - v1.x) * dx + (p.y - v1.y) * dy) / l2 : 0.0;
            t = std::max(0.0, std::min(1.0, t));
            d = std::hypot(p.x - v1.x - t * dx, p.y - v1.y - t * dy);
        } else {
            const ArcGeometry a = arcOf(v1, v2);
            // Angle of p measured from the start in the arc's own direction.
            double rel = std::atan2(p.y - a.cy, p.x - a.cx) - a.a0;
            if (a.sweep < 0)
                rel = -rel;
            rel = std::fmod(rel, 2 * KBulgeMath::Pi);
            if (rel < 0)
                rel += 2 * KBulgeMath::Pi;
            if (rel <= std::abs(a.sweep))
                d = std::abs(std::hypot(p.x - a.cx, p.y - a.cy) - a.r);
            else
                d = std::min(std::hypot(p.x - v1.x, p.y - v1.y), std::hypot(p.x - v2.x, p.y - v2.y));
        }
        best = std::min(best, d);
    }
    return best;
}

// Largest deviation of |distance to input| from |offset| over the vertices and
// samples of every result segment.
inline double worstDistanceError(const KBulgePolyline &input, const std::vector<KBulgePolyline> &results,
                                 double offset, int samplesPerSegment = 6)
{
    double worst = 0.0;
    for (const KBulgePolyline &r : results) {
        if (r.size() == 1)
            worst = std::max(worst, std::abs(distanceToPolyline(input, r[0]) - std::abs(offset)));
        for (std::size_t i = 0; i < r.segmentCount(); ++i) {
            for (int k = 0; k < samplesPerSegment; ++k) {
                const KBulgePoint q = segmentPoint(r[i], r[r.nextIndex(i)], double(k) / samplesPerSegment);
                worst = std::max(worst, std::abs(distanceToPolyline(input, q) - std::abs(offset)));
            }
        }
        if (!r.closed && r.size() > 0)
            worst = std::max(worst, std::abs(distanceToPolyline(input, r.last()) - std::abs(offset)));
    }
    return worst;
}

// True when two segments of the polyline meet anywhere except at the vertex
// that neighbouring segments share. An open polyline that ends where it
// begins (a loop left open) may touch itself there.
inline bool selfCrosses(const KBulgePolyline &p, double joint = 1e-7)
{
    const std::size_t m = p.segmentCount();
    const bool loop = p.closed
        || (p.size() > 2 && std::hypot(p[0].x - p.last().x, p[0].y - p.last().y) < joint);
    for (std::size_t i = 0; i < m; ++i) {
        const KBulgeVertex &a1 = p[i];
        const KBulgeVertex &a2 = p[p.nextIndex(i)];
        for (std::size_t j = i + 1; j < m; ++j) {
            const KBulgeVertex &b1 = p[j];
            const KBulgeVertex &b2 = p[p.nextIndex(j)];
            const bool next = j == i + 1;
            const bool wrap = loop && i == 0 && j == m - 1;
            const KSegmentIntersection r = intersectBulgeSegments(a1, a2, b1, b2);
            if (r.kind == KSegmentIntersection::None)
                continue;
            if (r.kind == KSegmentIntersection::SegmentOverlap || r.kind == KSegmentIntersection::ArcOverlap)
                return true;
            // Neighbours share b1 (the next segment) or a1 (the closing one).
            auto atJoint = [&](const KBulgePoint &q) {
                return (next && std::hypot(q.x - b1.x, q.y - b1.y) < joint)
                    || (wrap && std::hypot(q.x - a1.x, q.y - a1.y) < joint);
            };
            if (!atJoint(r.point1))
                return true;
            if (r.kind == KSegmentIntersection::Two && !atJoint(r.point2))
                return true;
        }
    }
    return false;
}

// True when a segment of a meets a segment of b.
inline bool polylinesMeet(const KBulgePolyline &a, const KBulgePolyline &b)
{
    for (std::size_t i = 0; i < a.segmentCount(); ++i) {
        for (std::size_t j = 0; j < b.segmentCount(); ++j) {
            if (intersectBulgeSegments(a[i], a[a.nextIndex(i)], b[j], b[b.nextIndex(j)]).kind
                != KSegmentIntersection::None)
                return true;
        }
    }
    return false;
}

// Points along the polyline, arcs as inscribed chords of at most chordError
// sagitta; the last point of a closed polyline is not repeated.
inline std::vector<KBulgePoint> discretize(const KBulgePolyline &p, double chordError)
{
    std::vector<KBulgePoint> pts;
    for (std::size_t i = 0; i < p.segmentCount(); ++i) {
        const KBulgeVertex &v1 = p[i];
        const KBulgeVertex &v2 = p[p.nextIndex(i)];
        pts.emplace_back(v1.x, v1.y);
        if (v1.bulge == 0.0 || std::hypot(v2.x - v1.x, v2.y - v1.y) < 1e-12)
            continue;
        const ArcGeometry a = arcOf(v1, v2);
        const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - chordError / a.r));
        const int n = std::max(1, int(std::ceil(std::abs(a.sweep) / step)));
        for (int k = 1; k < n; ++k) {
            const double ang = a.a0 + a.sweep * k / n;
            pts.emplace_back(a.cx + a.r * std::cos(ang), a.cy + a.r * std::sin(ang));
        }
    }
    if (!p.closed && p.size() > 0)
        pts.emplace_back(p.last().x, p.last().y);
    return pts;
}

// The same path run the other way: the reversed segment into old vertex i
// comes from old segment i - 1, its bulge negated.
inline KBulgePolyline reversedPolyline(const KBulgePolyline &p)
{
    KBulgePolyline r(p.closed);
    const std::size_t n = p.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = n - 1 - k;
        double bulge = 0.0;
        if (i > 0)
            bulge = -p[i - 1].bulge;
        else if (p.closed)
            bulge = -p[n - 1].bulge;
        r.addVertex(p[i].x, p[i].y, bulge);
    }
    return r;
}

// Smallest distance from the input over densely sampled points of the
// results: none may come closer than |d| - 1e-4, also between vertices.
inline double closestApproach(const KBulgePolyline &input, const std::vector<KBulgePolyline> &out,
                              int samplesPerSegment = 64)
{
    double best = std::numeric_limits<double>::infinity();
    for (const KBulgePolyline &r : out) {
        for (std::size_t i = 0; i < r.segmentCount(); ++i) {
            for (int k = 0; k <= samplesPerSegment; ++k) {
                const KBulgePoint q = segmentPoint(r[i], r[r.nextIndex(i)], double(k) / samplesPerSegment);
                best = std::min(best, distanceToPolyline(input, q));
            }
        }
    }
    return best;
}

inline QString describe(const KBulgePolyline &p)
{
    QStringList parts;
    for (const KBulgeVertex &v : p.vertices)
        parts << QString("(%1, %2, %3)").arg(v.x, 0, 'g', 12).arg(v.y, 0, 'g', 12).arg(v.bulge, 0, 'g', 6);
    return QString("%1[%2]").arg(p.closed ? "closed " : "").arg(parts.join(' '));
}

inline QString describe(const std::vector<KBulgePolyline> &out)
{
    QStringList parts;
    for (const KBulgePolyline &p : out)
        parts << describe(p);
    return QString("%1 result(s): %2").arg(out.size()).arg(parts.join(" | "));
}

} // namespace OffsetTest

#endif // TEST_OFFSET_SUPPORT_H
