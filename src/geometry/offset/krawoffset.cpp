#include "krawoffset.h"

#include "kbulgegeometry.h"

using namespace KBulgeMath;

namespace {

constexpr double kEps = KOffsetTolerance::Geometric;
constexpr double kPos = KOffsetTolerance::Position;

inline void pushMerged(KBulgePolyline &result, const KBulgeVertex &v) { result.pushVertexMerged(v, kPos); }

inline bool sameSign(double q, double bulge) { return (q > 0.0) == (bulge > 0.0); }

// Joins s1's end to s2's start with a straight piece, which is no offset of
// any input segment; its start vertex is noted in connectors.
void connectStraight(const KOffsetSegment &s1, const KOffsetSegment &s2, KBulgePolyline &result,
                     std::vector<std::size_t> *connectors)
{
    pushMerged(result, KBulgeVertex(s1.end.x, s1.end.y, 0.0));
    if (connectors)
        connectors->push_back(result.size() - 1);
    pushMerged(result, s2.start);
}

// Bridges the gap between s1 and s2 with an arc around the input vertex.
void connectWithArc(const KOffsetSegment &s1, const KOffsetSegment &s2, bool ccw, bool straightEnd,
                    KBulgePolyline &result)
{
    const KBulgePoint from(s1.end);
    const KBulgePoint to(s2.start);
    pushMerged(result, KBulgeVertex(from.x, from.y, joinArcBulge(s1.originalEnd, from, to, ccw)));
    pushMerged(result, straightEnd ? KBulgeVertex(to.x, to.y, 0.0) : s2.start);
}

// Shortens the arc that ends the result so far at the point p on its circle (centre c).
void trimPreviousArc(const KOffsetSegment &s1, const KBulgePoint &c, const KBulgePoint &p, KBulgePolyline &result)
{
    KBulgeVertex &prev = result.last();
    if (std::abs(prev.bulge) < kPos)
        return;
    if (std::abs(prev.x - s1.end.x) < kEps && std::abs(prev.y - s1.end.y) < kEps)
        return;
    const KBulgeCircle arc = bulgeArcCircle(prev, s1.end);
    const double q = angleDelta(angleOf(arc.centre, prev), angleOf(c, p));
    if (sameSign(q, prev.bulge))
        prev.bulge = std::tan(q / 4.0);
}

} // namespace

double joinArcBulge(const KBulgePoint &centre, const KBulgePoint &from, const KBulgePoint &to, bool counterClockwise)
{
    const double a = angleDelta(angleOf(centre, from), angleOf(centre, to));
    const double b = std::tan(std::abs(a) / 4.0);
    // A bridge turns the way of the offset side on the outer side of a corner,
    // where the short way round the vertex and that way agree. Where a join
    // falls back to a bridge on the inner side (a hairpin whose moved pieces
    // miss each other), the asked-for way is the long one: the short arc in
    // the other sense keeps the bridge on the circle around the vertex, where
    // the slicing can judge it, instead of an arc of the short sweep turned the
    // wrong way, which lies on another circle.
    if (a != 0.0 && std::abs(a) < KBulgeMath::Pi - KOffsetTolerance::Geometric && (a > 0.0) != counterClockwise)
        return std::tan(a / 4.0);
    return counterClockwise ? b : -b;
}

void buildOffsetSegments(const KBulgePolyline &polyline, double d, std::vector<KOffsetSegment> &out)
{
    out.clear();
    const std::size_t n = polyline.size();
    if (n < 2)
        return;
    out.reserve(polyline.closed ? n : n - 1);
    auto addSegment = [&](const KBulgeVertex &v1, const KBulgeVertex &v2) {
        KOffsetSegment s;
        s.originalEnd = v2;
        if (isStraight(v1)) {
            const KBulgePoint nrm = unitLeftNormal(KBulgePoint(v2.x - v1.x, v2.y - v1.y));
            s.start = KBulgeVertex(v1.x + d * nrm.x, v1.y + d * nrm.y, v1.bulge);
            s.end = KBulgeVertex(v2.x + d * nrm.x, v2.y + d * nrm.y, v2.bulge);
            s.collapsedArc = false;
        } else {
            const KBulgeCircle arc = bulgeArcCircle(v1, v2);
            const double sd = v1.bulge < 0.0 ? d : -d;
            KBulgePoint u1 = sub(v1, arc.centre);
            KBulgePoint u2 = sub(v2, arc.centre);
            normalize(u1);
            normalize(u2);
            s.start = KBulgeVertex(v1.x + sd * u1.x, v1.y + sd * u1.y, v1.bulge);
            s.end = KBulgeVertex(v2.x + sd * u2.x, v2.y + sd * u2.y, v2.bulge);
            if (arc.radius + sd < kEps) {
                s.collapsedArc = true;
                s.start.bulge = 0.0;
            }
        }
        out.push_back(s);
    };
    const KBulgeVertex *v = polyline.vertices.data();
    for (std::size_t i = 0; i + 1 < n; ++i)
        addSegment(v[i], v[i + 1]);
    if (polyline.closed)
        addSegment(v[n - 1], v[0]);
}

// The moved segments at d and at -d, the same as two calls of
// buildOffsetSegments, in one pass.
static void buildOffsetSegmentPair(const KBulgePolyline &polyline, double d, std::vector<KOffsetSegment> &out,
                                   std::vector<KOffsetSegment> &dual)
{
    out.clear();
    dual.clear();
    const std::size_t n = polyline.size();
    if (n < 2)
        return;
    out.reserve(polyline.closed ? n : n - 1);
    dual.reserve(polyline.closed ? n : n - 1);
    const double e = -d;
    // The same values as buildOffsetSegments at d and at -d: the normal or
    // the circle and its unit vectors are taken once for both.
    auto addSegment = [&](const KBulgeVertex &v1, const KBulgeVertex &v2) {
        KOffsetSegment s, t;
        s.originalEnd = v2;
        t.originalEnd = v2;
        if (isStraight(v1)) {
            const KBulgePoint nrm = unitLeftNormal(KBulgePoint(v2.x - v1.x, v2.y - v1.y));
            s.start = KBulgeVertex(v1.x + d * nrm.x, v1.y + d * nrm.y, v1.bulge);
            s.end = KBulgeVertex(v2.x + d * nrm.x, v2.y + d * nrm.y, v2.bulge);
            t.start = KBulgeVertex(v1.x + e * nrm.x, v1.y + e * nrm.y, v1.bulge);
            t.end = KBulgeVertex(v2.x + e * nrm.x, v2.y + e * nrm.y, v2.bulge);
        } else {
            const KBulgeCircle arc = bulgeArcCircle(v1, v2);
            const double sd = v1.bulge < 0.0 ? d : -d;
            const double se = v1.bulge < 0.0 ? e : -e;
            KBulgePoint u1 = sub(v1, arc.centre);
            KBulgePoint u2 = sub(v2, arc.centre);
            normalize(u1);
            normalize(u2);
            s.start = KBulgeVertex(v1.x + sd * u1.x, v1.y + sd * u1.y, v1.bulge);
            s.end = KBulgeVertex(v2.x + sd * u2.x, v2.y + sd * u2.y, v2.bulge);
            t.start = KBulgeVertex(v1.x + se * u1.x, v1.y + se * u1.y, v1.bulge);
            t.end = KBulgeVertex(v2.x + se * u2.x, v2.y + se * u2.y, v2.bulge);
            if (arc.radius + sd < kEps) {
                s.collapsedArc = true;
                s.start.bulge = 0.0;
            }
            if (arc.radius + se < kEps) {
                t.collapsedArc = true;
                t.start.bulge = 0.0;
            }
        }
        out.push_back(s);
        dual.push_back(t);
    };
    const KBulgeVertex *v = polyline.vertices.data();
    for (std::size_t i = 0; i + 1 < n; ++i)
        addSegment(v[i], v[i + 1]);
    if (polyline.closed)
        addSegment(v[n - 1], v[0]);
}

std::vector<KOffsetSegment> buildOffsetSegments(const KBulgePolyline &polyline, double distance)
{
    std::vector<KOffsetSegment> out;
    buildOffsetSegments(polyline, distance, out);
    return out;
}

void joinLineLine(const KOffsetSegment &s1, const KOffsetSegment &s2, bool ccw, KBulgePolyline &result,
                  std::vector<std::size_t> *connectors)
{
    if (s1.collapsedArc || s2.collapsedArc) {
        connectWithArc(s1, s2, ccw, true, result);
        return;
    }
    const KLineIntersection k = intersectLineLine(s1.start, s1.end, s2.start, s2.end);
    switch (k.kind) {
    case KLineIntersection::None:
        // Parallel and apart: the input turns back on itself (a spike). A
        // straight join would run through the tip; the round join keeps the
        // distance around it.
        connectWithArc(s1, s2, ccw, true, result);
        break;
    case KLineIntersection::True:
        pushMerged(result, KBulgeVertex(k.point.x, k.point.y, 0.0));
        break;
    case KLineIntersection::Coincident:
        pushMerged(result, KBulgeVertex(s1.end.x, s1.end.y, 0.0));
        break;
    case KLineIntersection::False:
        if (k.t0 > 1.0 && (k.t1 < 0.0 || k.t1 > 1.0)) {
            connectWithArc(s1, s2, ccw, true, result);
        } else {
            connectStraight(s1, s2, result, connectors);
        }
        break;
    }
}

// The line and arc joins are kept in one piece with the geometry they call
// (the line/circle intersection above all), which the compiler would
// otherwise leave as calls once they are called from more than one place.
#if defined(__GNUC__)
#define KOFFSET_FLATTEN __attribute__((flatten))
#else
#define KOFFSET_FLATTEN
#endif

namespace {

// The joins below take the circles of the moved arcs (bulgeArcCircle of the
// segment's ends), which the raw offset works out once per arc for both of
// its joins.
KOFFSET_FLATTEN void joinLineArcOn(const KOffsetSegment &s1, const KOffsetSegment &s2, const KBulgeCircle &arc, bool ccw,
                   KBulgePolyline &result, std::vector<std::size_t> *connectors)
{
    const KLineCircleIntersection k = intersectLineCircle(s1.start, s1.end, arc.radius, arc.centre);
    if (k.count == 0) {
        connectWithArc(s1, s2, ccw, false, result);
        return;
    }
    auto process = [&](double t, const KBulgePoint &p) {
        const bool onLine = t >= 0.0 && t <= 1.0;
        // The sweep test alone also passes the arc's centre.
        const bool onArc = arcSweepContains(arc.centre, arc.radius, s2.start, s2.end, s2.start.bulge, p)
            && liesOnCircle(arc.centre, arc.radius, p);
        if (onLine && onArc) {
            const double q = angleDelta(angleOf(arc.centre, p), angleOf(arc.centre, s2.end));
            const double bulge = sameSign(q, s2.start.bulge) ? std::tan(q / 4.0) : s2.start.bulge;
            pushMerged(result, KBulgeVertex(p.x, p.y, bulge));
        } else if ((t > 1.0 && !onArc) || s1.collapsedArc) {
            connectWithArc(s1, s2, ccw, false, result);
        } else {
            connectStraight(s1, s2, result, connectors);
        }
    };
    const KBulgePoint p0 = pointAlong(s1.start, s1.end, k.t0);
    if (k.count == 1) {
        process(k.t0, p0);
        return;
    }
    const KBulgePoint p1 = pointAlong(s1.start, s1.end, k.t1);
    if (distSq(p1, s1.originalEnd) > distSq(p0, s1.originalEnd))
        process(k.t0, p0);
    else
        process(k.t1, p1);
}

KOFFSET_FLATTEN void joinArcLineOn(const KOffsetSegment &s1, const KBulgeCircle &arc, const KOffsetSegment &s2, bool ccw,
                   KBulgePolyline &result)
{
    const KLineCircleIntersection k = intersectLineCircle(s2.start, s2.end, arc.radius, arc.centre);
    if (k.count == 0) {
        connectWithArc(s1, s2, ccw, false, result);
        return;
    }
    auto process = [&](double t, const KBulgePoint &p) {
        if (t >= 0.0 && t <= 1.0 && arcSweepContains(arc.centre, arc.radius, s1.start, s1.end, s1.start.bulge, p)
            && liesOnCircle(arc.centre, arc.radius, p)) {
            trimPreviousArc(s1, arc.centre, p, result);
            pushMerged(result, KBulgeVertex(p.x, p.y, 0.0));
        } else {
            connectWithArc(s1, s2, ccw, false, result);
        }
    };
    const KBulgePoint p0 = pointAlong(s2.start, s2.end, k.t0);
    if (k.count == 1) {
        process(k.t0, p0);
        return;
    }
    const KBulgePoint p1 = pointAlong(s2.start, s2.end, k.t1);
    const KBulgePoint ref = s2.collapsedArc ? KBulgePoint(s2.start) : s1.originalEnd;
    if (distSq(p1, ref) > distSq(p0, ref))
        process(k.t0, p0);
    else
        process(k.t1, p1);
}

void joinArcArcOn(const KOffsetSegment &s1, const KBulgeCircle &a1, const KOffsetSegment &s2, const KBulgeCircle &a2,
                  bool ccw, KBulgePolyline &result)
{
    const KCircleIntersection k = intersectCircleCircle(a1.radius, a1.centre, a2.radius, a2.centre);
    auto process = [&](const KBulgePoint &p) {
        if (arcSweepContains(a1.centre, a1.radius, s1.start, s1.end, s1.start.bulge, p)
            && arcSweepContains(a2.centre, a2.radius, s2.start, s2.end, s2.start.bulge, p)) {
            trimPreviousArc(s1, a1.centre, p, result);
            const double q = angleDelta(angleOf(a2.centre, p), angleOf(a2.centre, s2.end));
            const double bulge = sameSign(q, s2.start.bulge) ? std::tan(q / 4.0) : s2.start.bulge;
            pushMerged(result, KBulgeVertex(p.x, p.y, bulge));
        } else {
            connectWithArc(s1, s2, ccw, false, result);
        }
    };
    switch (k.kind) {
    case KCircleIntersection::None:
        connectWithArc(s1, s2, ccw, false, result);
        break;
    case KCircleIntersection::One:
        process(k.point1);
        break;
    case KCircleIntersection::Two:
        if (distSq(k.point2, s1.originalEnd) > distSq(k.point1, s1.originalEnd))
            process(k.point1);
        else
            process(k.point2);
        break;
    case KCircleIntersection::Coincident:
        pushMerged(result, s2.start);
        break;
    }
}

// The join of s1 to s2 with the circles c1 and c2 of those that are arcs.
void joinOffsetSegmentsOn(const KOffsetSegment &s1, const KBulgeCircle &c1, const KOffsetSegment &s2,
                          const KBulgeCircle &c2, bool ccw, KBulgePolyline &result,
                          std::vector<std::size_t> *connectors)
{
    const bool arc1 = !isStraight(s1.start);
    const bool arc2 = !isStraight(s2.start);
    if (!arc1 && !arc2)
        joinLineLine(s1, s2, ccw, result, connectors);
    else if (!arc1)
        joinLineArcOn(s1, s2, c2, ccw, result, connectors);
    else if (!arc2)
        joinArcLineOn(s1, c1, s2, ccw, result);
    else
        joinArcArcOn(s1, c1, s2, c2, ccw, result);
}

// The circle of a moved segment that is an arc; unused for a line.
inline KBulgeCircle movedArcCircle(const KOffsetSegment &s)
{
    return isStraight(s.start) ? KBulgeCircle() : bulgeArcCircle(s.start, s.end);
}

} // namespace

void joinLineArc(const KOffsetSegment &s1, const KOffsetSegment &s2, bool ccw, KBulgePolyline &result,
                 std::vector<std::size_t> *connectors)
{
    joinLineArcOn(s1, s2, bulgeArcCircle(s2.start, s2.end), ccw, result, connectors);
}

void joinArcLine(const KOffsetSegment &s1, const KOffsetSegment &s2, bool ccw, KBulgePolyline &result,
                 std::vector<std::size_t> *)
{
    joinArcLineOn(s1, bulgeArcCircle(s1.start, s1.end), s2, ccw, result);
}

void joinArcArc(const KOffsetSegment &s1, const KOffsetSegment &s2, bool ccw, KBulgePolyline &result,
                std::vector<std::size_t> *)
{
    joinArcArcOn(s1, bulgeArcCircle(s1.start, s1.end), s2, bulgeArcCircle(s2.start, s2.end), ccw, result);
}

void joinOffsetSegments(const KOffsetSegment &s1, const KOffsetSegment &s2, bool ccw, KBulgePolyline &result,
                        std::vector<std::size_t> *connectors)
{
    joinOffsetSegmentsOn(s1, movedArcCircle(s1), s2, movedArcCircle(s2), ccw, result, connectors);
}

KBulgePolyline buildRawOffsetPolyline(const KBulgePolyline &polyline, double d)
{
    return buildRawOffsetPolyline(polyline, d, nullptr);
}

namespace {

// Moved segments kept per thread (a large input's room is not kept).
struct SegmentScratch
{
    std::vector<KOffsetSegment> segs, dual;
    void release()
    {
        if (segs.capacity() > 65536)
            std::vector<KOffsetSegment>().swap(segs);
        if (dual.capacity() > 65536)
            std::vector<KOffsetSegment>().swap(dual);
    }
};
thread_local SegmentScratch segmentScratch;

// The raw offset of polyline from its moved segments segs (at distance d).
KBulgePolyline joinRawOffset(const KBulgePolyline &polyline, const std::vector<KOffsetSegment> &segs, double d,
                             std::vector<char> *nonOffsetStarts)
{
    KBulgePolyline result;
    if (nonOffsetStarts)
        nonOffsetStarts->clear();
    if (segs.empty() || (segs.size() == 1 && segs[0].collapsedArc))
        return result;

    // Start vertices of raw segments that are no offset of an input segment:
    // straight connectors and the chords of collapsed arcs.
    std::vector<std::size_t> marks;
    std::vector<std::size_t> *track = nonOffsetStarts ? &marks : nullptr;
    result.closed = polyline.closed;
    result.vertices.reserve(polyline.size() * 2 + 2);
    const bool ccw = d < 0.0;
    result.appendVertex(segs[0].start);
    if (track && segs[0].collapsedArc)
        marks.push_back(0);
    // Each moved arc's circle is worked out once, for the joins before and
    // after it (the first one's also for the closing join).
    const KBulgeCircle firstCircle = movedArcCircle(segs[0]);
    KBulgeCircle circle = firstCircle;
    auto join = [&](std::size_t i, std::size_t j, KBulgePolyline &into, std::vector<std::size_t> *t) {
        const KBulgeCircle next = movedArcCircle(segs[j]);
        joinOffsetSegmentsOn(segs[i], circle, segs[j], next, ccw, into, t);
        circle = next;
        if (t && segs[j].collapsedArc)
            t->push_back(into.size() - 1);
    };
    if (segs.size() >= 2)
        join(0, 1, result, track);
    const bool firstReplaced = result.size() == 1;
    for (std::size_t i = 2; i < segs.size(); ++i)
        join(i - 1, i, result, track);

    if (polyline.closed && result.size() > 1) {
        // Closing join: from the last segment back to the first one.
        KBulgePolyline tmp;
        tmp.appendVertex(result.last());
        std::vector<std::size_t> tmpMarks;
        joinOffsetSegmentsOn(segs.back(), circle, segs[0], firstCircle, ccw, tmp, track ? &tmpMarks : nullptr);
        const std::size_t base = result.size() - 1; // tmp[k] becomes result[base + k]
        result.last() = tmp[0];
        for (std::size_t k = 1; k < tmp.size(); ++k)
            result.appendVertex(tmp[k]);
        result.vertices.pop_back();
        for (std::size_t k : tmpMarks)
            marks.push_back(base + k == result.size() ? 0 : base + k);

        if (!firstReplaced) {
            const KBulgePoint p(tmp.last());
            KBulgeVertex &first = result[0];
            if (std::abs(first.bulge) < kPos) {
                first.x = p.x;
                first.y = p.y;
            } else if (result.size() > 1) {
                const KBulgeCircle arc = bulgeArcCircle(first, result[1]);
                const double t = angleDelta(angleOf(arc.centre, p), angleOf(arc.centre, result[1]));
                first.x = p.x;
                first.y = p.y;
                if (!((t < 0.0 && first.bulge > 0.0) || (t > 0.0 && first.bulge < 0.0)))
                    first.bulge = std::tan(t / 4.0);
            }
        }
        if (result.size() > 1 && fuzzyEqual(result[0], result[1], kPos)) {
            result.vertices.erase(result.vertices.begin());
            for (std::size_t &m : marks)
                m = m == 0 ? 0 : m - 1;
        }
    } else {
        pushMerged(result, segs.back().end);
    }
    if (result.size() == 1)
        result.vertices.clear();
    if (nonOffsetStarts) {
        nonOffsetStarts->assign(result.size(), 0);
        for (std::size_t m : marks) {
            if (m < result.size())
                (*nonOffsetStarts)[m] = 1;
        }
    }
    return result;
}

} // namespace

KBulgePolyline buildRawOffsetPolyline(const KBulgePolyline &polyline, double d, std::vector<char> *nonOffsetStarts)
{
    if (nonOffsetStarts)
        nonOffsetStarts->clear();
    if (polyline.size() < 2)
        return KBulgePolyline();
    SegmentScratch &scratch = segmentScratch;
    buildOffsetSegments(polyline, d, scratch.segs);
    KBulgePolyline result = joinRawOffset(polyline, scratch.segs, d, nonOffsetStarts);
    scratch.release();
    return result;
}

void buildRawOffsetPolylinePair(const KBulgePolyline &polyline, double d, KBulgePolyline &raw,
                                std::vector<char> *nonOffsetStarts, KBulgePolyline &dual)
{
    if (nonOffsetStarts)
        nonOffsetStarts->clear();
    if (polyline.size() < 2) {
        raw = KBulgePolyline();
        dual = KBulgePolyline();
        return;
    }
    SegmentScratch &scratch = segmentScratch;
    buildOffsetSegmentPair(polyline, d, scratch.segs, scratch.dual);
    raw = joinRawOffset(polyline, scratch.segs, d, nonOffsetStarts);
    dual = joinRawOffset(polyline, scratch.dual, -d, nullptr);
    scratch.release();
}
