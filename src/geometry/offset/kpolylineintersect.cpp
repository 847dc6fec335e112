#include "kpolylineintersect.h"

#include "kbulgegeometry.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace KBulgeMath;

namespace {
constexpr double kEps = KOffsetTolerance::Geometric;
constexpr double kPos = KOffsetTolerance::Position;
}

#if defined(__GNUC__)
#define KOFFSET_NOINLINE_LAMBDA __attribute__((noinline))
#define KOFFSET_INLINE_LAMBDA __attribute__((always_inline))
#define KOFFSET_FLATTEN __attribute__((flatten))
#else
#define KOFFSET_NOINLINE_LAMBDA
#define KOFFSET_INLINE_LAMBDA
#define KOFFSET_FLATTEN
#endif

namespace {

inline bool meetOnlyAtJoint(const KBulgeVertex &p0, const KBulgeVertex &p1, const KBulgeVertex &a1,
                            const KBulgeVertex &a2, bool lineFirst)
{
    // The line through the joint S meets the arc's circle at S and once
    // more, at S + X / |u|^2 * u along the line's vector u, where
    // X = 2 (centre - S) . u. With the chord w of the arc and its bulge b the
    // centre lies at a1 + w/2 + perp(w) (1 - b^2) / (4b), so X needs no
    // square root: X = +-(w . u) + cross(w, u) (1 - b^2) / (2b). In the
    // parameter t of the intersection (0 at p0, 1 at p1) the joint lies at
    // tS (1 when the line comes first) and the other point at tS + X / |u|^2.
    // That point lying clearly outside the parameter range [-eps, 1 + eps]
    // leaves the intersection only the point at the joint, which it finds
    // within far less than the position precision of S. The margins bound
    // the rounding of both this estimate and the intersection's own
    // computation (its centre, radius and the roots of its quadratic, each
    // taken at 1e-14 of the sizes involved, some ninety units in the last
    // place); anything near a bound, a touching line, or numbers too large
    // for the precision is left to the full intersection.
    const double ux = p1.x - p0.x, uy = p1.y - p0.y;
    const double wx = a2.x - a1.x, wy = a2.y - a1.y;
    const double b = a1.bulge;
    const double A = ux * ux + uy * uy;
    const double q = (1.0 - b * b) / (2.0 * b);
    const double along = wx * ux + wy * uy;
    const double across = (wx * uy - wy * ux) * q;
    const double X = (lineFirst ? along : -along) + across;
    const KBulgeVertex &s = lineFirst ? p1 : p0;
    const double uSum = std::abs(ux) + std::abs(uy), wSum = std::abs(wx) + std::abs(wy);
    const double size = std::abs(s.x) + std::abs(s.y) + uSum + wSum;
    // The line's length L lies between uSum / sqrt(2) and uSum, the chord's
    // below wSum, so the radius below (1 + b^2) wSum / (4 |b|).
    constexpr double kRootHalf = 0.70710678118654752;
    if (!(std::abs(X) < kPos * kRootHalf * uSum)) {
        // Two meetings apart: the other one moves by the error of the
        // constant term over their distance and, with the joint's, by the
        // error of the linear term.
        const double tS = lineFirst ? 1.0 : 0.0;
        const double tOther = tS + X / A;
        const double rBound = (1.0 + b * b) * wSum / (4.0 * std::abs(b));
        const double centreError = 1e-14 * (size + rBound);
        const double constantError = 4.0 * (rBound + uSum) * centreError + 1e-14 * rBound * rBound;
        const double absX = std::abs(X);
        const double apart = absX / A; // |tOther - tS|
        const double rootError = constantError / absX + 4.0 * centreError / (kRootHalf * uSum);
        const double estimateError = 1e-14 * (std::abs(along) + std::abs(across) + A) / A;
        const double tol = 2.0 * (rootError + estimateError) + 1e-12;
        // Not a number anywhere fails every test below.
        if (!(apart > 4.0 * tol))
            return false;
        if (!(constantError * uSum / absX + 4.0 * centreError + 1e-14 * size < 0.1 * kPos))
            return false;
        return tOther < -kEps - tol || tOther > 1.0 + kEps + tol;
    }
    // A line that (nearly) touches the circle at the joint, as a round
    // join's arc does: both meetings lie within |X| / L of S. The
    // intersection finds them from the line's distance h to the centre, its
    // foot and its half chord sqrt((r - h)(r + h)), and the second root from
    // the product of the roots (the constant term C over the first root): an
    // error dh in h moves the half chord by at most sqrt(2 (2r + L) dh), a
    // second root taken only for half chords above half the position
    // precision by at most dC / (half of it). Errors here at four units in
    // the last place of the sizes involved (dh and the centre's error bound
    // the rounding of the centre, the radius and the cross product).
    // Within 0.9 of the position precision of S, every point it finds is
    // the joint.
    const double L = std::sqrt(A);
    const double r = (1.0 + b * b) * std::sqrt(wx * wx + wy * wy) / (4.0 * std::abs(b));
    constexpr double u = 2.3e-16; // a unit in the last place, relative
    const double centreUlps = 4.0 * u * (size + 4.0 * r);
    const double dh = centreUlps + 4.0 * u * (r + L) + 4.0 * u * r;
    const double chordSq = 2.0 * (2.0 * r + L) * dh + 4.0 * u * r * r;
    const double dC = 4.0 * (r + L) * centreUlps + 4.0 * u * (r + L) * (r + L) + 4.0 * u * r * r;
    return std::abs(X) / L + std::sqrt(chordSq) + dC / (0.5 * kPos) + 4.0 * centreUlps + 4.0 * u * (r + L + size)
        < 0.9 * kPos;
}

// Two lines a-b and b-c that share b: the line intersection takes
// u = b - a, v = c - b and w = a - b = -u (the same bits negated), so that
// cross(u, w) is u.x * -u.y - u.y * -u.x, two equal products, exactly 0,
// and cross(v, w) the same two products as the denominator cross(u, v).
// Where that denominator lies beyond the geometric zero (and is a number,
// which leaves every coordinate difference a number), the parameters are
// exactly 0 on b-c and 1 on a-b and the point found is b itself, which the
// neighbour search does not keep. A fused multiply-add would round one
// product of each cross product and not the other, so there the full
// intersection decides.
inline bool linesOnlyAtJoint(const KBulgePoint &a, const KBulgePoint &b, const KBulgePoint &c)
{
#if defined(__FP_FAST_FMA)
    (void)a;
    (void)b;
    (void)c;
    return false;
#else
    const double den = cross(sub(b, a), sub(c, b));
    return std::abs(den) > kEps && std::abs(den) <= std::numeric_limits<double>::max();
#endif
}

} // namespace

bool linesMeetOnlyAtJoint(const KBulgePoint &a, const KBulgePoint &b, const KBulgePoint &c)
{
    return linesOnlyAtJoint(a, b, c);
}

bool lineArcMeetOnlyAtJoint(const KBulgeVertex &p0, const KBulgeVertex &p1, const KBulgeVertex &a1,
                            const KBulgeVertex &a2, bool lineFirst)
{
    return meetOnlyAtJoint(p0, p1, a1, a2, lineFirst);
}

void findAdjacentSelfIntersections(const KBulgePolyline &p, std::vector<KPolylineCrossing> &out)
{
    const std::size_t n = p.size();
    if (n < 2)
        return;
    if (n == 2) {
        if (p.closed && std::abs(p[0].bulge + p[1].bulge) < kEps) {
            out.push_back({0, 1, KBulgePoint(p[1])});
            out.push_back({1, 0, KBulgePoint(p[0])});
        }
        return;
    }
    // The circle of the arc that starts at vertex circleOf, kept from one
    // triple to the next (the second segment of one is the first of the
    // next): the same values as computed anew.
    std::size_t circleOf = n;
    KBulgeCircle circle;
    auto arcCircle = [&](std::size_t from, std::size_t to) {
        if (circleOf != from) {
            circle = bulgeArcCircle(p[from], p[to]);
            circleOf = from;
        }
        return circle;
    };
    auto nearJoint = [](const KBulgePoint &q, const KBulgeVertex &b) { return fuzzyEqual(q, b, kPos); };
    // The rest of the test of a triple, after the look below has not
    // settled it; kept out of the walk over the triples, which most settle.
    auto testRest = [&](std::size_t i, std::size_t j, std::size_t k) KOFFSET_NOINLINE_LAMBDA {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[j];
        const KBulgeVertex &c = p[k];
        const bool firstStraight = isStraight(a), secondStraight = isStraight(b);
        // Two arcs: where their circles meet only at the joint (or not at
        // all), the sweep tests of the intersection could only drop points
        // that are not kept anyway.
        if (!firstStraight && !secondStraight) {
            const KBulgeCircle c1 = arcCircle(i, j);
            const KBulgeCircle c2 = arcCircle(j, k);
            const KCircleIntersection m = intersectCircleCircle(c1.radius, c1.centre, c2.radius, c2.centre);
            if (m.kind == KCircleIntersection::None)
                return;
            if (m.kind == KCircleIntersection::One && nearJoint(m.point1, b))
                return;
            if (m.kind == KCircleIntersection::Two && nearJoint(m.point1, b) && nearJoint(m.point2, b))
                return;
        }
        const KSegmentIntersection r = intersectBulgeSegments(a, b, b, c);
        switch (r.kind) {
        case KSegmentIntersection::None:
            break;
        case KSegmentIntersection::One:
            if (!fuzzyEqual(r.point1, b, kPos))
                out.push_back({i, j, r.point1});
            break;
        case KSegmentIntersection::Two:
            if (!fuzzyEqual(r.point1, b, kPos))
                out.push_back({i, j, r.point1});
            if (!fuzzyEqual(r.point2, b, kPos))
                out.push_back({i, j, r.point2});
            break;
        case KSegmentIntersection::SegmentOverlap:
        case KSegmentIntersection::ArcOverlap:
            out.push_back({i, j, r.point1});
            break;
        }
    };
    auto testTriple = [&](std::size_t i, std::size_t j, std::size_t k) KOFFSET_INLINE_LAMBDA {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[j];
        const KBulgeVertex &c = p[k];
        if (fuzzyEqual(a, b, kPos)) {
            out.push_back({i, j, KBulgePoint(a)});
            return;
        }
        // A line and an arc mostly meet at their joint only, which the
        // search does not keep.
        const bool firstStraight = isStraight(a), secondStraight = isStraight(b);
        if (firstStraight != secondStraight) {
            if (firstStraight ? meetOnlyAtJoint(a, b, b, c, true) : meetOnlyAtJoint(b, c, a, b, false))
                return;
        } else if (firstStraight && linesOnlyAtJoint(a, b, c)) {
            // Two lines that turn at their joint.
            return;
        }
        testRest(i, j, k);
    };
    for (std::size_t i = 2; i < n; ++i)
        testTriple(i - 2, i - 1, i);
    if (p.closed) {
        testTriple(n - 2, n - 1, 0);
        testTriple(n - 1, 0, 1);
    }
}

namespace {

// The crossings of segment i with segment h of p (neither a neighbour of the
// other) that the distant search keeps, each given to add: those that lie on
// neither segment's start vertex.
template <typename Add>
void distantCrossings(const KBulgePolyline &p, std::uint64_t i, std::uint64_t h, Add &&add)
{
    const KBulgeVertex &vi = p[i];
    const KBulgeVertex &vh = p[h];
    const KSegmentIntersection r = intersectBulgeSegments(vi, p[p.nextIndex(i)], vh, p[p.nextIndex(h)]);
    auto keep = [&](const KBulgePoint &pt) {
        if (fuzzyEqual(pt, vi, kEps) || fuzzyEqual(pt, vh, kEps))
            return;
        add(pt);
    };
    switch (r.kind) {
    case KSegmentIntersection::None:
        break;
    case KSegmentIntersection::One:
        keep(r.point1);
        break;
    default:
        keep(r.point1);
        keep(r.point2);
        break;
    }
}

// True when the distant search, meeting the pair (i, h) in this order,
// would keep a crossing of it.
bool crossesAway(const KBulgePolyline &p, std::uint64_t i, std::uint64_t h)
{
    bool found = false;
    distantCrossings(p, i, h, [&found](const KBulgePoint &) { found = true; });
    return found;
}

} // namespace

void findDistantSelfIntersections(const KBulgePolyline &p, const KBoxIndex &index,
                                  std::vector<KPolylineCrossing> &out)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return;
    // Every pair of segments is met twice, once from each side (the grown query
    // boxes meet symmetrically); it is tested from the side walked first, the
    // leaf earlier in the stored order. So the query of leaf q only looks at
    // the leaves after q, without a set of visited pairs.
    std::vector<std::uint64_t> stack, groups;
    stack.reserve(8);
    groups.reserve(8);
    index.visitLeafPairs(kEps,
                         [&](std::uint64_t i, std::uint64_t h) {
                             const std::uint64_t j = p.nextIndex(i);
                             const std::uint64_t hn = p.nextIndex(h);
                             if (h == i || hn == i || h == j || hn == j)
                                 return true;
                             distantCrossings(p, i, h, [&](const KBulgePoint &pt) { out.push_back({i, h, pt}); });
                             return true;
                         },
                         stack, groups);
}

namespace {

// The look below grows boxes by this much, well beyond the geometric zero
// the pair search grows by (and beyond the rounding of coordinates up to the
// largest the engine takes), so that it meets every pair the search meets.
constexpr double kNearMargin = 1e-6;
// Most node pairs per segment the look tests before it gives up.
constexpr std::size_t kMostPairTestsPerSegment = 64;
// Up to this many segments the scratch lists stay with the thread.
constexpr std::size_t kKeptSegments = 65536;

// Boxes held as (minX - kNearMargin, minY - kNearMargin, maxX, maxY): they
// are near when each one's lower corner lies below the other's upper one.
// The lower corners are lowered once, when the boxes are stored; lowering
// keeps the order of the coordinates, so the box around two lowered boxes
// is the lowered box around the two.
inline bool boxesNear(const double *a, const double *b)
{
#ifdef __SSE2__
    const __m128d aLow = _mm_loadu_pd(a), aHigh = _mm_loadu_pd(a + 2);
    const __m128d bLow = _mm_loadu_pd(b), bHigh = _mm_loadu_pd(b + 2);
    return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(aLow, bHigh), _mm_cmple_pd(bLow, aHigh))) == 3;
#else
    return (a[0] <= b[2]) & (b[0] <= a[2]) & (a[1] <= b[3]) & (b[1] <= a[3]);
#endif
}

} // namespace

// In one piece with the segment box it takes for every segment.
KOFFSET_FLATTEN KSegmentBoxTree buildSegmentBoxTree(const KBulgePolyline &p, double margin, std::vector<double> &store)
{
    KSegmentBoxTree tree;
    const std::size_t n = p.size();
    const std::size_t m = p.segmentCount();
    if (m == 0 || m > 0x7FFFFFFFu)
        return tree;
    tree.segments = m;
    tree.levels = 1;
    tree.start[0] = 0;
    tree.count[0] = m;
    std::size_t total = m;
    while (tree.count[tree.levels - 1] > 1) {
        const std::size_t l = tree.levels;
        tree.count[l] = (tree.count[l - 1] + 1) / 2;
        tree.start[l] = total;
        total += tree.count[l];
        ++tree.levels;
    }
    store.resize(4 * total);
    double *b = store.data();
    tree.boxes = b;
    const KBulgeVertex *v = p.vertices.data();
    // The segment boxes in one tight pass (the closing segment of a closed
    // polyline last), a box that is not a number leaving the tree unusable.
    bool numbers = true;
    auto leafBox = [&](std::size_t i, const KBulgeVertex &v1, const KBulgeVertex &v2) {
        const KSegmentBounds bb = bulgeSegmentBounds(v1, v2);
        numbers &= bb.minX <= bb.maxX && bb.minY <= bb.maxY;
        b[4 * i] = bb.minX - margin;
        b[4 * i + 1] = bb.minY - margin;
        b[4 * i + 2] = bb.maxX;
        b[4 * i + 3] = bb.maxY;
    };
    const std::size_t inner = std::min(m, n - 1);
    for (std::size_t i = 0; i < inner; ++i)
        leafBox(i, v[i], v[i + 1]);
    if (m > inner)
        leafBox(inner, v[inner], v[0]);
    if (!numbers)
        return tree;
    for (std::size_t level = 1; level < tree.levels; ++level) {
        const double *below = b + 4 * tree.start[level - 1];
        double *here = b + 4 * tree.start[level];
        const std::size_t belowCount = tree.count[level - 1];
        const std::size_t pairs = belowCount / 2;
        for (std::size_t k = 0; k < pairs; ++k) {
            const double *c0 = below + 8 * k;
            const double *c1 = c0 + 4;
            double *to = here + 4 * k;
#ifdef __SSE2__
            // The lower corners' least and the upper corners' greatest, as
            // std::min and std::max take them (the first where they are equal).
            _mm_storeu_pd(to, _mm_min_pd(_mm_loadu_pd(c1), _mm_loadu_pd(c0)));
            _mm_storeu_pd(to + 2, _mm_max_pd(_mm_loadu_pd(c1 + 2), _mm_loadu_pd(c0 + 2)));
#else
            to[0] = std::min(c0[0], c1[0]);
            to[1] = std::min(c0[1], c1[1]);
            to[2] = std::max(c0[2], c1[2]);
            to[3] = std::max(c0[3], c1[3]);
#endif
        }
        if (belowCount % 2 == 1) {
            const double *c0 = below + 8 * pairs;
            double *to = here + 4 * pairs;
            to[0] = c0[0], to[1] = c0[1], to[2] = c0[2], to[3] = c0[3];
        }
    }
    tree.margin = margin;
    tree.usable = true;
    return tree;
}

namespace {

enum class PairWalk { Clear, Found, GaveUp };

// Walks the pairs of nodes (one of ta, one of tb) whose boxes meet, from the
// pair (a, b) of levels la and lb down to pairs of segments, which go to
// leaf(i, h) (true: found, the walk ends). A pair of one level opens both
// nodes, and their children's pairs that meet wait their turn; of two
// levels it opens the node of the higher one. The stack stays bounded: each
// step replaces one pair by at most four a level lower. tests counts the
// pairs taken from the stack, up to mostTests.
template <typename Leaf>
PairWalk walkNodePairs(const KSegmentBoxTree &ta, const KSegmentBoxTree &tb, std::size_t a, std::size_t la,
                       std::size_t b, std::size_t lb, std::size_t &tests, std::size_t mostTests, Leaf &&leaf)
{
    struct Pair
    {
        std::uint32_t a, b;   // places in the trees' boxes
        std::uint16_t la, lb; // levels
    };
    constexpr std::size_t kDepth = 4 * 34 + 8;
    Pair pending[kDepth];
    std::size_t top = 0;
    pending[top++] = {std::uint32_t(a), std::uint32_t(b), std::uint16_t(la), std::uint16_t(lb)};
    while (top > 0) {
        const Pair q = pending[--top];
        if (++tests > mostTests)
            return PairWalk::GaveUp;
        if (q.la == 0 && q.lb == 0) {
            if (leaf(std::size_t(q.a), std::size_t(q.b)))
                return PairWalk::Found;
            continue;
        }
        if (q.la == q.lb) {
            const std::size_t level = q.la;
            const std::uint16_t childLevel = std::uint16_t(level - 1);
            const std::size_t pa = q.a - ta.start[level], pb = q.b - tb.start[level];
            const std::size_t ca = ta.start[level - 1] + 2 * pa, cb = tb.start[level - 1] + 2 * pb;
            const std::size_t na = 2 * pa + 1 < ta.count[level - 1] ? 2 : 1;
            const std::size_t nb = 2 * pb + 1 < tb.count[level - 1] ? 2 : 1;
#ifdef __SSE2__
            if (na == 2 && nb == 2) {
                // Both nodes with two children: each child's box read once
                // for its two tests, the pairs stacked in the order below.
                const double *a0 = ta.box(ca), *b0 = tb.box(cb);
                const __m128d a0Low = _mm_loadu_pd(a0), a0High = _mm_loadu_pd(a0 + 2);
                const __m128d a1Low = _mm_loadu_pd(a0 + 4), a1High = _mm_loadu_pd(a0 + 6);
                const __m128d b0Low = _mm_loadu_pd(b0), b0High = _mm_loadu_pd(b0 + 2);
                const __m128d b1Low = _mm_loadu_pd(b0 + 4), b1High = _mm_loadu_pd(b0 + 6);
                auto near = [](__m128d aLow, __m128d aHigh, __m128d bLow, __m128d bHigh) {
                    return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(aLow, bHigh), _mm_cmple_pd(bLow, aHigh))) == 3;
                };
                const std::uint32_t a1 = std::uint32_t(ca), b1 = std::uint32_t(cb);
                if (near(a0Low, a0High, b0Low, b0High))
                    pending[top++] = {a1, b1, childLevel, childLevel};
                if (near(a0Low, a0High, b1Low, b1High))
                    pending[top++] = {a1, b1 + 1, childLevel, childLevel};
                if (near(a1Low, a1High, b0Low, b0High))
                    pending[top++] = {a1 + 1, b1, childLevel, childLevel};
                if (near(a1Low, a1High, b1Low, b1High))
                    pending[top++] = {a1 + 1, b1 + 1, childLevel, childLevel};
                continue;
            }
#endif
            for (std::size_t i = 0; i < na; ++i) {
                const double *boxA = ta.box(ca + i);
                for (std::size_t h = 0; h < nb; ++h) {
                    if (boxesNear(boxA, tb.box(cb + h)))
                        pending[top++] = {std::uint32_t(ca + i), std::uint32_t(cb + h), childLevel, childLevel};
                }
            }
            continue;
        }
        const bool openFirst = q.la > q.lb;
        const KSegmentBoxTree &t = openFirst ? ta : tb;
        const std::size_t openLevel = openFirst ? q.la : q.lb;
        const std::size_t place = (openFirst ? q.a : q.b) - t.start[openLevel];
        const std::size_t child = t.start[openLevel - 1] + 2 * place;
        const std::uint16_t childLevel = std::uint16_t(openLevel - 1);
        const std::size_t children = 2 * place + 1 < t.count[openLevel - 1] ? 2 : 1;
        const std::uint32_t other = openFirst ? q.b : q.a;
        const double *otherBox = (openFirst ? tb : ta).box(other);
        for (std::size_t c = 0; c < children; ++c) {
            if (!boxesNear(t.box(child + c), otherBox))
                continue;
            pending[top++] = openFirst ? Pair{std::uint32_t(child + c), other, childLevel, q.lb}
                                       : Pair{other, std::uint32_t(child + c), q.la, childLevel};
        }
    }
    return PairWalk::Clear;
}

} // namespace

namespace {

// True when leaf(i, h) holds for some pair of segments of p that share no
// vertex and whose boxes in tree meet, and also when the walk gives up
// (too many pairs); false when it holds for none.
template <typename Leaf>
bool anyPairAwayFromNeighbours(const KBulgePolyline &p, const KSegmentBoxTree &tree, Leaf &&pairTest)
{
    // Every node with two children has them tested against each other
    // (which covers every pair of segments once), down to pairs of
    // segments that share no vertex.
    auto leaf = [&p, &pairTest](std::size_t i, std::size_t h) {
        const std::size_t j = p.nextIndex(i), hn = p.nextIndex(h);
        if (h == i || hn == i || h == j || hn == j)
            return false;
        return pairTest(i, h);
    };
    std::size_t tests = 0;
    const std::size_t mostTests = kMostPairTestsPerSegment * tree.segments;
    // Two sibling nodes often hold a stretch that runs one way along x or y,
    // every segment's box beyond those of the segments before the one
    // before it: then no two of their segments that share no vertex have
    // boxes that meet, and the walk below them would test no pair of
    // segments. Each node keeps, for each axis, the highest upper and lowest
    // lower box sides of its segments without its last and without its
    // first one; with the node's box, they tell that of two siblings.
    struct Ends
    {
        double hiButLast[2], hiButFirst[2], loButLast[2], loButFirst[2];
    };
    // The sides of two levels, the one below and the one being made, in one
    // store that only grows (its entries are written before they are read).
    thread_local std::vector<Ends> store;
    struct Scratch
    {
        ~Scratch()
        {
            if (store.capacity() > 2 * kKeptSegments)
                std::vector<Ends>().swap(store);
        }
    } scratch;
    if (tree.levels <= 2)
        return false; // no node above level 1: no pair of segments away from each other
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (store.size() < 2 * tree.count[1])
        store.resize(2 * tree.count[1]);
    Ends *lower = store.data();
    Ends *upper = lower + tree.count[1];
    // A segment alone has no sides without its first or last one. The two
    // children of a node of level 1 are neighbouring segments, whose pair is
    // never walked: that level only takes the children's box sides (the
    // values the general step below gives from two segments).
    {
        const Ends alone{{-inf, -inf}, {-inf, -inf}, {inf, inf}, {inf, inf}};
        for (std::size_t k = 0; k < tree.count[1]; ++k) {
            if (2 * k + 1 >= tree.count[0]) {
                lower[k] = alone;
                continue;
            }
            const double *b0 = tree.box(2 * k), *b1 = tree.box(2 * k + 1);
            Ends &e = lower[k];
            for (int a = 0; a < 2; ++a) {
                e.hiButLast[a] = b0[a + 2];
                e.hiButFirst[a] = b1[a + 2];
                e.loButLast[a] = b0[a];
                e.loButFirst[a] = b1[a];
            }
        }
    }
    for (std::size_t level = 2; level < tree.levels; ++level) {
        const std::size_t below = level - 1;
        for (std::size_t k = 0; k < tree.count[level]; ++k) {
            if (2 * k + 1 >= tree.count[below]) {
                upper[k] = lower[2 * k];
                continue;
            }
            const std::size_t first = tree.start[below] + 2 * k;
            const double *b0 = tree.box(first), *b1 = tree.box(first + 1);
            const Ends &e0 = lower[2 * k], &e1 = lower[2 * k + 1];
            if (boxesNear(b0, b1)) {
                bool apart = false;
                for (int a = 0; a < 2 && !apart; ++a) {
                    const double lo0 = b0[a], hi0 = b0[a + 2], lo1 = b1[a], hi1 = b1[a + 2];
                    apart = (hi0 < e1.loButFirst[a] && e0.hiButLast[a] < lo1)
                        || (e1.hiButFirst[a] < lo0 && hi1 < e0.loButLast[a]);
                }
                if (!apart
                    && walkNodePairs(tree, tree, first, below, first + 1, below, tests, mostTests, leaf)
                        != PairWalk::Clear)
                    return true;
            }
            Ends &e = upper[k];
            for (int a = 0; a < 2; ++a) {
                e.hiButLast[a] = std::max(b0[a + 2], e1.hiButLast[a]);
                e.hiButFirst[a] = std::max(e0.hiButFirst[a], b1[a + 2]);
                e.loButLast[a] = std::min(b0[a], e1.loButLast[a]);
                e.loButFirst[a] = std::min(e0.loButFirst[a], b1[a]);
            }
        }
        std::swap(lower, upper);
    }
    return false;
}

} // namespace

bool mayHaveDistantSelfIntersections(const KBulgePolyline &p, const KSegmentBoxTree &tree)
{
    if (p.size() <= 2)
        return false; // findDistantSelfIntersections looks at nothing
    if (!tree.usable || tree.margin < kNearMargin)
        return true; // not a number somewhere, or too many segments
    return anyPairAwayFromNeighbours(
        p, tree, [&p](std::size_t i, std::size_t h) { return crossesAway(p, i, h) || crossesAway(p, h, i); });
}

namespace {

// Squared distance from q to the segment a-b (a point where a-b has no length).
inline double pointSegmentDistSq(const KBulgePoint &q, const KBulgePoint &a, const KBulgePoint &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double ex = a.x + t * dx - q.x, ey = a.y + t * dy - q.y;
    return ex * ex + ey * ey;
}

// Squared distance between the line segments a-b and c-d; 0 where they cross.
inline double segmentsDistSq(const KBulgePoint &a, const KBulgePoint &b, const KBulgePoint &c, const KBulgePoint &d)
{
    const double o1 = cross(sub(b, a), sub(c, a)), o2 = cross(sub(b, a), sub(d, a));
    const double o3 = cross(sub(d, c), sub(a, c)), o4 = cross(sub(d, c), sub(b, c));
    if (((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) && ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0)))
        return 0.0;
    return std::min(std::min(pointSegmentDistSq(a, c, d), pointSegmentDistSq(b, c, d)),
                    std::min(pointSegmentDistSq(c, a, b), pointSegmentDistSq(d, a, b)));
}

} // namespace

bool straightSegmentsComeWithin(const KBulgePolyline &p, double gap, std::vector<double> &store)
{
    if (p.size() <= 2)
        return false;
    if (!(gap >= kNearMargin) || !(gap < std::numeric_limits<double>::infinity()))
        return true;
    constexpr double largest = std::numeric_limits<double>::max();
    for (const KBulgeVertex &v : p.vertices) {
        if (!(std::abs(v.x) <= largest && std::abs(v.y) <= largest))
            return true; // not a number or infinite: nothing to measure
    }
    const KSegmentBoxTree tree = buildSegmentBoxTree(p, gap, store);
    if (!tree.usable)
        return true;
    const double gapSq = gap * gap;
    return anyPairAwayFromNeighbours(p, tree, [&p, gapSq](std::size_t i, std::size_t h) {
        // Not a number fails the test and counts as near.
        return !(segmentsDistSq(p[i], p[p.nextIndex(i)], p[h], p[p.nextIndex(h)]) > gapSq);
    });
}

bool mayHaveDistantSelfIntersections(const KBulgePolyline &p)
{
    if (p.size() <= 2)
        return false;
    thread_local std::vector<double> boxes;
    struct Scratch
    {
        ~Scratch()
        {
            if (boxes.capacity() > 8 * kKeptSegments)
                std::vector<double>().swap(boxes);
        }
    } scratch;
    return mayHaveDistantSelfIntersections(p, buildSegmentBoxTree(p, kNearMargin, boxes));
}

bool mayHaveCrossIntersections(const KBulgePolyline &a, const KSegmentBoxTree &ta, const KBulgePolyline &b,
                               const KSegmentBoxTree &tb)
{
    if (a.size() < 2 || b.size() < 2)
        return false; // findCrossIntersections looks at nothing
    // The search grows the second polyline's boxes by the position
    // precision; the trees' margin must keep the rounding of its query boxes
    // out as well.
    if (!ta.usable || !tb.usable || ta.margin < KCrossLookMargin || tb.margin < KCrossLookMargin)
        return true;
    // A pair the search keeps something of: a crossing on neither
    // segment's start, or any overlap.
    auto leaf = [&a, &b](std::size_t i1, std::size_t i2) {
        const KBulgeVertex &a1 = a[i1];
        const KBulgeVertex &b1 = b[i2];
        const KSegmentIntersection r = intersectBulgeSegments(a1, a[a.nextIndex(i1)], b1, b[b.nextIndex(i2)]);
        auto kept = [&](const KBulgePoint &pt) { return !fuzzyEqual(pt, a1, kEps) && !fuzzyEqual(pt, b1, kEps); };
        switch (r.kind) {
        case KSegmentIntersection::None:
            return false;
        case KSegmentIntersection::One:
            return kept(r.point1);
        case KSegmentIntersection::Two:
            return kept(r.point1) || kept(r.point2);
        case KSegmentIntersection::SegmentOverlap:
        case KSegmentIntersection::ArcOverlap:
            break;
        }
        return true;
    };
    const std::size_t rootA = ta.root(), rootB = tb.root();
    if (!boxesNear(ta.box(rootA), tb.box(rootB)))
        return false;
    std::size_t tests = 0;
    const std::size_t mostTests = kMostPairTestsPerSegment * (ta.segments + tb.segments);
    return walkNodePairs(ta, tb, rootA, ta.levels - 1, rootB, tb.levels - 1, tests, mostTests, leaf)
        != PairWalk::Clear;
}

void findSelfIntersections(const KBulgePolyline &polyline, const KBoxIndex &index,
                           std::vector<KPolylineCrossing> &crossings)
{
    findAdjacentSelfIntersections(polyline, crossings);
    findDistantSelfIntersections(polyline, index, crossings);
}

void findCrossIntersections(const KBulgePolyline &a, const KBulgePolyline &b, const KBoxIndex &aIndex,
                            std::vector<KPolylineCrossing> &crossings, std::vector<KPolylineOverlap> &overlaps)
{
    const std::size_t nb = b.size();
    if (nb < 2 || a.size() < 2)
        return;
    std::vector<std::uint64_t> hits;
    std::vector<std::uint64_t> stack;
    stack.reserve(8);
    std::vector<std::uint64_t> groups, leaves;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> duplicates;
    const std::size_t crossingsBefore = crossings.size();

    // The second polyline's segments in the order they are searched: the
    // closing one first, then from the start.
    const std::size_t count = b.closed ? nb : nb - 1;
    auto segmentStart = [&](std::size_t k) -> std::size_t { return b.closed ? (k == 0 ? nb - 1 : k - 1) : k; };
    auto segment = [&](std::size_t i2, std::size_t j2, const KSegmentBounds &bb, bool nearGroups) {
        const KBulgeVertex &b1 = b[i2];
        const KBulgeVertex &b2 = b[j2];
        hits.clear();
        auto take = [&hits](std::uint64_t item) {
            hits.push_back(item);
            return true;
        };
        if (nearGroups)
            aIndex.visitLeaves(leaves, bb.minX - kPos, bb.minY - kPos, bb.maxX + kPos, bb.maxY + kPos, take);
        else
            aIndex.collect(bb.minX - kPos, bb.minY - kPos, bb.maxX + kPos, bb.maxY + kPos, hits, stack);
        for (std::uint64_t i1 : hits) {
            const std::uint64_t j1 = a.nextIndex(i1);
            const KBulgeVertex &a1 = a[i1];
            const KSegmentIntersection r = intersectBulgeSegments(a1, a[j1], b1, b2);
            auto add = [&](const KBulgePoint &pt) {
                if (fuzzyEqual(pt, a1, kEps) || fuzzyEqual(pt, b1, kEps))
                    return;
                crossings.push_back({i1, i2, pt});
            };
            switch (r.kind) {
            case KSegmentIntersection::None:
                break;
            case KSegmentIntersection::One:
                add(r.point1);
                break;
            case KSegmentIntersection::Two:
                add(r.point1);
                add(r.point2);
                break;
            case KSegmentIntersection::SegmentOverlap:
            case KSegmentIntersection::ArcOverlap:
                overlaps.push_back({i1, i2, r.point1, r.point2});
                if (fuzzyEqual(a1, r.point1, kEps) || fuzzyEqual(a1, r.point2, kEps))
                    duplicates.emplace_back(a.prevIndex(i1), i2);
                if (fuzzyEqual(b1, r.point1, kEps) || fuzzyEqual(b1, r.point2, kEps))
                    duplicates.emplace_back(i1, b.prevIndex(i2));
                break;
            }
        }
    };
    // Runs of 16 consecutive segments lie near each other: the first
    // polyline's index is walked once per run, for the box around the whole
    // run, and each segment's query looks only at the leaf groups found for
    // it (the same hits in the same order as a walk of its own), through
    // the list of their leaves that meet the run's box.
    constexpr std::size_t kRun = 16;
    KSegmentBounds run[kRun];
    for (std::size_t first = 0; first < count; first += kRun) {
        const std::size_t last = std::min(count, first + kRun);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        bool ordered = true;
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i2 = segmentStart(k);
            const KSegmentBounds &bb = run[k - first] = bulgeSegmentBounds(b[i2], b[b.nextIndex(i2)]);
            ordered = ordered && bb.minX <= bb.maxX && bb.minY <= bb.maxY;
            if (k == first) {
                x0 = bb.minX, y0 = bb.minY, x1 = bb.maxX, y1 = bb.maxY;
            } else {
                x0 = std::min(x0, bb.minX), y0 = std::min(y0, bb.minY);
                x1 = std::max(x1, bb.maxX), y1 = std::max(y1, bb.maxY);
            }
        }
        // A box that is not a number anywhere is searched on its own.
        if (ordered) {
            aIndex.collectGroups(0, x0 - kPos, y0 - kPos, x1 + kPos, y1 + kPos, groups, stack);
            aIndex.collectLeavesInGroups(groups, 0, x0 - kPos, y0 - kPos, x1 + kPos, y1 + kPos, leaves);
        }
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i2 = segmentStart(k);
            segment(i2, b.nextIndex(i2), run[k - first], ordered);
        }
    }

    if (duplicates.empty())
        return;
    std::sort(duplicates.begin(), duplicates.end());
    auto isDuplicate = [&](const KPolylineCrossing &c) {
        if (!std::binary_search(duplicates.begin(), duplicates.end(), std::make_pair(c.segment1, c.segment2)))
            return false;
        return fuzzyEqual(c.position, a[a.nextIndex(c.segment1)], kEps)
            || fuzzyEqual(c.position, b[b.nextIndex(c.segment2)], kEps);
    };
    crossings.erase(std::remove_if(crossings.begin() + static_cast<std::ptrdiff_t>(crossingsBefore), crossings.end(),
                                   isDuplicate),
                    crossings.end());
}

namespace {

// The points where segment i of the open polyline p meets the circle of
// radius r around c, appended to hits.
void endCircleHitsOf(const KBulgePolyline &p, std::uint64_t i, double r, const KBulgePoint &c,
                     std::vector<KEndCircleHit> &hits)
{
    if (i + 1 >= p.size())
        return;
    const KBulgeVertex &v1 = p[i];
    const KBulgeVertex &v2 = p[i + 1];
    if (isStraight(v1)) {
        const KLineCircleIntersection k = intersectLineCircle(v1, v2, r, c);
        auto test = [&](double t) {
            if (t >= 0.0 && t <= 1.0 && std::abs(t) > kPos)
                hits.push_back({i, pointAlong(v1, v2, t)});
        };
        if (k.count >= 1)
            test(k.t0);
        if (k.count == 2)
            test(k.t1);
    } else {
        const KBulgeCircle arc = bulgeArcCircle(v1, v2);
        const KCircleIntersection k = intersectCircleCircle(arc.radius, arc.centre, r, c);
        auto test = [&](const KBulgePoint &pt) {
            if (!fuzzyEqual(pt, v1, kPos) && arcSweepContains(arc.centre, arc.radius, v1, v2, v1.bulge, pt))
                hits.push_back({i, pt});
        };
        if (k.kind == KCircleIntersection::One) {
            test(k.point1);
        } else if (k.kind == KCircleIntersection::Two) {
            test(k.point1);
            test(k.point2);
        }
    }
}

} // namespace

void findEndCircleHits(const KBulgePolyline &p, double distance, const KBulgePoint &c, const KBoxIndex &index,
                       std::vector<KEndCircleHit> &hits)
{
    if (p.size() < 2)
        return;
    const double r = std::abs(distance);
    std::vector<std::uint64_t> found;
    std::vector<std::uint64_t> stack;
    stack.reserve(8);
    index.collect(c.x - r, c.y - r, c.x + r, c.y + r, found, stack);
    for (std::uint64_t i : found)
        endCircleHitsOf(p, i, r, c, hits);
}

bool findEndCircleHitsOnOneSegment(const KBulgePolyline &p, double distance, const KBulgePoint &c,
                                   const KSegmentBoxTree &tree, std::vector<KEndCircleHit> &hits)
{
    if (p.size() < 2)
        return true;
    if (!tree.usable || tree.segments != p.segmentCount())
        return false; // the index's walk decides boxes that are not numbers
    const double r = std::abs(distance);
    // The query box of the index search, and its test of a segment's box;
    // the tree's boxes (lowered by its margin) hold every box that meets it.
    const double qMinX = c.x - r, qMinY = c.y - r, qMaxX = c.x + r, qMaxY = c.y + r;
    auto meets = [&](const double *box) {
        return qMaxX >= box[0] && qMaxY >= box[1] && qMinX <= box[2] && qMinY <= box[3];
    };
    const std::size_t before = hits.size();
    std::size_t hitSegment = 0;
    const KBulgeVertex *v = p.vertices.data();
    if (!meets(tree.box(tree.root())))
        return true;
    // Up to two nodes of each level wait: (level, place) each.
    std::size_t pending[4 * 34 + 4];
    std::size_t top = 0;
    pending[top++] = tree.levels - 1;
    pending[top++] = tree.root();
    while (top > 0) {
        const std::size_t place = pending[--top];
        const std::size_t level = pending[--top];
        if (level == 0) {
            const std::size_t i = place;
            if (i + 1 >= p.size())
                continue;
            const KSegmentBounds bb = bulgeSegmentBounds(v[i], v[i + 1]);
            const double box[4] = {bb.minX, bb.minY, bb.maxX, bb.maxY};
            if (!meets(box))
                continue;
            const std::size_t had = hits.size();
            endCircleHitsOf(p, i, r, c, hits);
            if (hits.size() == had)
                continue;
            if (had > before && hitSegment != i) {
                hits.resize(before); // a second segment: their order is the index's
                return false;
            }
            hitSegment = i;
            continue;
        }
        const std::size_t k = place - tree.start[level];
        const std::size_t child = tree.start[level - 1] + 2 * k;
        const std::size_t children = 2 * k + 1 < tree.count[level - 1] ? 2 : 1;
        for (std::size_t ch = 0; ch < children; ++ch) {
            if (!meets(tree.box(child + ch)))
                continue;
            pending[top++] = level - 1;
            pending[top++] = child + ch;
        }
    }
    return true;
}
