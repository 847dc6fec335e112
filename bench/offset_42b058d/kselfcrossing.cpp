#include "kselfcrossing.h"

#include "kboxindex.h"
#include "kbulgegeometry.h"
#include "koffsetengine.h"

#include <cmath>
#include <deque>
#include <limits>

using namespace KBulgeMath;

namespace {

constexpr double kPos = KOffsetTolerance::Position;

// A fold of the segments a -> b -> c into one from a to c: b -> c runs
// straight back along a -> b. bulge shapes the folded segment; backToStart
// says that c lies on a, so that the two segments cancel; piece is the
// stretch run twice, the shorter of the two.
struct Fold
{
    bool folds = false;
    bool backToStart = false;
    double bulge = 0.0;
    KFoldedPiece piece;
};

Fold retrace(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgeVertex &c)
{
    Fold f;
    const bool firstStraight = isStraight(a);
    if (firstStraight != isStraight(b))
        return f; // a line and an arc only touch at b or cross
    if (firstStraight) {
        // Back along the line of a -> b: c lies within the position
        // precision of that line, on the side of b towards a.
        const KBulgePoint u = sub(b, a), w = sub(c, b);
        if (!(dot(u, w) < 0.0) || !(std::abs(cross(u, w)) < kPos * std::sqrt(dot(u, u))))
            return f;
        f.bulge = 0.0;
    } else {
        // Back along the same circle: opposite turns, one centre, one radius.
        if ((a.bulge > 0.0) == (b.bulge > 0.0))
            return f;
        const KBulgeCircle first = bulgeArcCircle(a, b);
        const KBulgeCircle second = bulgeArcCircle(b, c);
        if (!fuzzyEqual(first.centre, second.centre, kPos) || !(std::abs(first.radius - second.radius) < kPos))
            return f;
        // Sweeps of at most half a turn and of opposite sense add up to the
        // sweep from a to c, below half a turn; a quarter of it is the sum
        // of the quarter sweeps.
        f.bulge = std::tan(std::atan(a.bulge) + std::atan(b.bulge));
    }
    f.folds = true;
    f.backToStart = fuzzyEqual(a, c, kPos);
    // On one line or circle (arcs below half a turn) the shorter chord is
    // the shorter arm, and it is the stretch run both ways.
    if (f.backToStart || distSq(a, b) <= distSq(b, c))
        f.piece = {a, KBulgePoint(b), KBulgePoint(a)};
    else
        f.piece = {b, KBulgePoint(c), KBulgePoint(c)};
    return f;
}

bool meetsAwayFrom(const KSegmentIntersection &r, const KBulgePoint &base1, const KBulgePoint &base2)
{
    auto away = [&](const KBulgePoint &q) { return !fuzzyEqual(q, base1, kPos) && !fuzzyEqual(q, base2, kPos); };
    switch (r.kind) {
    case KSegmentIntersection::None:
        return false;
    case KSegmentIntersection::One:
        return away(r.point1);
    default: // two points, or the ends of a stretch on each other
        return away(r.point1) || away(r.point2);
    }
}

} // namespace

KSelfCrossingInput prepareSelfCrossingCheck(const KBulgePolyline &polyline)
{
    KSelfCrossingInput out;
    out.polyline.closed = polyline.closed;
    if (!isOffsetInputUsable(polyline, 0.0))
        return out;
    KBulgePolyline clean = cleanOffsetInput(polyline);
    if (hasArcsOverHalfTurn(clean)) {
        clean = splitArcsOverHalfTurn(clean);
        if (!isOffsetInputUsable(clean, 0.0))
            return out;
    }
    out.usable = true;
    out.polyline = foldRetraces(clean, [](const KFoldedPiece &) { return true; }, &out.folded);
    return out;
}

bool hasRetrace(const KBulgePolyline &polyline)
{
    const std::size_t n = polyline.size();
    if (n < 3)
        return false;
    const std::size_t middles = polyline.closed ? n : n - 2;
    for (std::size_t k = 0; k < middles; ++k) {
        const std::size_t b = polyline.closed ? k : k + 1;
        const std::size_t a = polyline.prevIndex(b);
        const KBulgeVertex &va = polyline[a], &vb = polyline[b], &vc = polyline[polyline.nextIndex(b)];
        // The first tests of retrace, inline: most corners go on forwards.
        const bool straight = isStraight(va);
        if (straight != isStraight(vb))
            continue;
        if (straight ? !((vb.x - va.x) * (vc.x - vb.x) + (vb.y - va.y) * (vc.y - vb.y) < 0.0)
                     : (va.bulge > 0.0) == (vb.bulge > 0.0))
            continue;
        if (retrace(va, vb, vc).folds)
            return true;
    }
    return false;
}

KBulgePolyline foldRetraces(const KBulgePolyline &polyline, const std::function<bool(const KFoldedPiece &)> &fold,
                            std::vector<KFoldedPiece> *folded)
{
    // One pass keeps the vertices taken so far free of retraces (but those
    // left standing): a fold at the newest vertex can only open one at the
    // vertex before it.
    std::deque<KBulgeVertex> v;
    for (const KBulgeVertex &x : polyline.vertices) {
        v.push_back(x);
        while (v.size() >= 3) {
            const std::size_t n = v.size();
            const Fold f = retrace(v[n - 3], v[n - 2], v[n - 1]);
            if (!f.folds || !fold(f.piece))
                break;
            if (folded)
                folded->push_back(f.piece);
            const KBulgeVertex c = v[n - 1];
            v.pop_back();
            v.pop_back();
            if (f.backToStart) {
                v.back().bulge = c.bulge;
            } else {
                v.back().bulge = f.bulge;
                v.push_back(c);
            }
        }
    }
    // Round the closing vertex: the two triples that wrap are the only ones
    // a fold there changes.
    while (polyline.closed && v.size() >= 3) {
        const std::size_t n = v.size();
        Fold f = retrace(v[n - 2], v[n - 1], v[0]);
        bool lastInMiddle = f.folds && fold(f.piece);
        if (!lastInMiddle) {
            f = retrace(v[n - 1], v[0], v[1]);
            if (!f.folds || !fold(f.piece))
                break;
        }
        if (lastInMiddle)
            v.pop_back();
        else
            v.pop_front();
        // The vertex before the fold, now the last one, shapes the folded
        // segment; when the two segments cancel, it takes the shape of the
        // segment after them and the vertex they returned to goes.
        if (f.backToStart) {
            v.back().bulge = v.front().bulge;
            v.pop_front();
        } else {
            v.back().bulge = f.bulge;
        }
        if (folded)
            folded->push_back(f.piece);
    }
    KBulgePolyline out(polyline.closed);
    out.vertices.assign(v.begin(), v.end());
    if (!out.closed && !out.isEmpty())
        out.last().bulge = 0.0;
    return out;
}

bool segmentsMeetAwayFromJoints(const KBulgePolyline &p, std::size_t i, std::size_t h)
{
    const std::size_t segments = p.segmentCount();
    if (i == h || i >= segments || h >= segments)
        return false;
    const std::size_t j = p.nextIndex(i);
    const std::size_t hn = p.nextIndex(h);
    const KSegmentIntersection r = intersectBulgeSegments(p[i], p[j], p[h], p[hn]);
    if (r.kind == KSegmentIntersection::None)
        return false;
    // A shared vertex is a joint; a segment pair without one has none (the
    // base points below then lie where no point of the result can).
    const KBulgePoint nowhere(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    return meetsAwayFrom(r, j == h ? KBulgePoint(p[h]) : nowhere, hn == i ? KBulgePoint(p[i]) : nowhere);
}

bool foldedPieceMeetsSegment(const KFoldedPiece &piece, const KBulgeVertex &v1, const KBulgeVertex &v2)
{
    const KSegmentIntersection r = intersectBulgeSegments(piece.start, KBulgeVertex(piece.end.x, piece.end.y), v1, v2);
    return meetsAwayFrom(r, piece.base, piece.base);
}

bool foldedPiecesMeet(const KFoldedPiece &a, const KFoldedPiece &b)
{
    const KSegmentIntersection r = intersectBulgeSegments(a.start, KBulgeVertex(a.end.x, a.end.y), b.start,
                                                          KBulgeVertex(b.end.x, b.end.y));
    return meetsAwayFrom(r, a.base, b.base);
}

KSelfCrossing checkSelfCrossing(const KBulgePolyline &polyline)
{
    const KSelfCrossingInput in = prepareSelfCrossingCheck(polyline);
    if (!in.usable)
        return KSelfCrossing::Refused;
    const KBulgePolyline &p = in.polyline;
    const std::size_t segments = p.segmentCount();
    // Neighbours share a vertex; the box search below leaves them out.
    for (std::size_t i = 0; i < segments; ++i) {
        if (segmentsMeetAwayFromJoints(p, i, p.nextIndex(i)))
            return KSelfCrossing::Meets;
    }
    const KBoxIndex index = buildSegmentBoxIndex(p);
    std::vector<std::uint64_t> stack;
    stack.reserve(8);
    bool meets = false;
    // Every pair is met from both sides; the leaf earlier in the stored order
    // tests it, looking only at the leaves after its own.
    for (std::uint64_t q = 0; q < index.itemCount && !meets; ++q) {
        const std::uint64_t i = index.indices[q];
        const double *b = index.boxes.get() + 4 * q;
        index.visitFrom(q + 1, b[0] - kPos, b[1] - kPos, b[2] + kPos, b[3] + kPos,
                        [&](std::uint64_t h) {
                            if (p.nextIndex(i) == h || p.nextIndex(h) == i)
                                return true;
                            meets = segmentsMeetAwayFromJoints(p, i, h);
                            return !meets;
                        },
                        stack);
    }
    if (meets || in.folded.empty())
        return meets ? KSelfCrossing::Meets : KSelfCrossing::None;

    // The folded pieces against the path and against each other.
    const std::vector<KFoldedPiece> &pieces = in.folded;
    KBoxIndex pieceIndex(pieces.size());
    for (const KFoldedPiece &f : pieces) {
        const KSegmentBounds bb = bulgeSegmentBounds(f.start, KBulgeVertex(f.end.x, f.end.y));
        pieceIndex.add(bb.minX, bb.minY, bb.maxX, bb.maxY);
    }
    pieceIndex.finish();
    for (std::uint64_t q = 0; q < pieceIndex.itemCount && !meets; ++q) {
        const KFoldedPiece &f = pieces[pieceIndex.indices[q]];
        const double *b = pieceIndex.boxes.get() + 4 * q;
        index.visit(b[0] - kPos, b[1] - kPos, b[2] + kPos, b[3] + kPos,
                    [&](std::uint64_t h) {
                        meets = foldedPieceMeetsSegment(f, p[h], p[p.nextIndex(h)]);
                        return !meets;
                    },
                    stack);
        if (meets)
            break;
        pieceIndex.visitFrom(q + 1, b[0] - kPos, b[1] - kPos, b[2] + kPos, b[3] + kPos,
                             [&](std::uint64_t k) {
                                 meets = foldedPiecesMeet(f, pieces[k]);
                                 return !meets;
                             },
                             stack);
    }
    return meets ? KSelfCrossing::Meets : KSelfCrossing::None;
}
