// Ends and corners of a cut path: multi-turn cutting, over-cut, end gap and
// the ring-cut loops at sharp corners.

#include "kedgechain.h"

#include "kcraftgeometry_p.h"

#include "geometry/klinehelpers.h"

#include <QDebug>
#include <QtMath>

#include <cmath>

namespace {

// Leaves the path ending on an edge that is not a Link, or empty if it held nothing else, so
// callers must check for empty before using last().
void dropTrailingGaps(KCutPath &path)
{
    while (!path.isEmpty() && path.last().hasFlag(KEdge::Link))
        path.edges().pop_back();
}

} // namespace

// count is the total number of laps, including the one already in the path. An open path gets its
// closing Link even when count is 1 or less.
void KEdgeChain::applyMultiCircle(KCutPath &path, int count) const
{
    if (path.isEmpty())
        return;
    if (count > KCraftLimits::maxMultiCircleTurns) {
        qWarning().noquote() << QStringLiteral("多圈切割圈数过大, 已限制为") << KCraftLimits::maxMultiCircleTurns
                             << QStringLiteral("(给定") << count << QStringLiteral(")");
        count = KCraftLimits::maxMultiCircleTurns;
    }
    if (path.first().startPoint() != path.last().endPoint()) {
        KEdge closing = KEdge::makeLine(path.last().endPoint(), path.first().startPoint());
        closing.setFlag(KEdge::Link);
        path.append(closing);
    }
    // The copy is taken after the closing Link is added, so each lap starts where the previous one
    // ended. With count 3 the loop appends it twice.
    const KCutPath lap = path;
    for (int i = 1; i < count; ++i)
        path.append(lap);
}

void KEdgeChain::applyOverCut(KCutPath &path, double x) const
{
    // This edits the caller's path before x is checked, so trailing Links go even when x is then
    // rejected.
    dropTrailingGaps(path);
    if (path.isEmpty())
        return;
    const KCutPath lap = path;
    const double total = lap.length();
    // Written as a negated test so that a NaN x also returns here. An over-cut can be at most one
    // lap.
    if (!(x <= total && std::abs(x) >= 1e-6 && x >= 0.0))
        return;
    const QPointF end = path.last().endPoint();
    const QPointF begin = path.first().startPoint();
    if (std::hypot(end.x() - begin.x(), end.y() - begin.y()) > 0.01) {
        KEdge back = KEdge::makeLine(end, begin);
        back.setFlag(KEdge::Link);
        path.append(back);
    }
    // Repeats the lap from its start until x is used up. With edges of 10, 10 and 10 and x = 25,
    // two whole edges are appended, then the first 5 of the third.
    for (const KEdge &e : lap) {
        if (x >= e.length()) {
            path.append(e);
            x -= e.length();
            continue;
        }
        if (x > 1e-4) {
            KEdge rest = e;
            path.append(rest.splitAt(x));
        }
        break;
    }
}

void KEdgeChain::applyEndGap(KCutPath &path, double x) const
{
    // Working on a copy leaves the caller's path untouched, trailing Links included, when x is out
    // of range.
    KCutPath cut = path;
    dropTrailingGaps(cut);
    const double total = cut.length();
    if (!(x <= total && std::abs(x) >= 1e-6 && x >= 0.0))
        return;
    // Removes whole edges from the end. With edges 10, 10, 4 and x = 6, the 4 goes, x becomes 2,
    // and the split below keeps 8 of the middle edge.
    while (!cut.isEmpty() && cut.last().length() <= x) {
        x -= cut.last().length();
        cut.edges().pop_back();
    }
    if (cut.isEmpty()) {
        path.clear();
        return;
    }
    if (x > 1e-4) {
        KEdge &last = cut.last();
        last = last.splitAt(last.length() - x);
    }
    // Shortening may expose an edge that does no cutting, so these are stripped too and the gap
    // can exceed x.
    if (cut.size() > 1) {
        const quint16 notCut = KEdge::Link | KEdge::Lead | KEdge::BezierControl;
        while (!cut.isEmpty() && (cut.last().flags() & notCut))
            cut.edges().pop_back();
    }
    path = cut;
}

void KEdgeChain::applyRingCut(KCutPath &path, bool noLaser, double size, double greatestOpening) const
{
    if (path.isEmpty())
        return;
    if (!std::isfinite(size) || !std::isfinite(greatestOpening) || std::abs(size) > KCraftLimits::maxLeadSize) {
        qWarning().noquote() << QStringLiteral("环切参数无效, 未加环:") << size << greatestOpening;
        return;
    }
    const double limit = greatestOpening * M_PI / 180.0;
    KCutPath built;
    const auto &edges = path.edges();
    // Looks at each pair of neighbouring edges. The corner between the last edge and the first
    // gets no loop, even on a closed path.
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        const KEdge &q = *it;
        built.append(q);
        const auto next = std::next(it);
        if (next == edges.cend())
            break;
        const KEdge &r = *next;
        if (q.hasFlag(KEdge::Link) || (r.flags() & (KEdge::Link | KEdge::CoolPoint | KEdge::Lead)))
            continue;
        if (q.length() < 0.001 || r.length() < 0.001)
            continue;
        // Compares the incoming direction with the reversed outgoing one: a straight continuation
        // puts them π apart, a sharp corner close to 0.
        const double opening = angleDifference(q.endTangentAngle(), r.startTangentAngle() + M_PI);
        if (!(opening > 0.0 && opening <= limit))
            continue;
        const QPointF c = q.endPoint();
        const QPointF a = q.startPoint();
        const QPointF b = r.endPoint();
        // p1 overshoots the corner along q and p2 lies behind it on r's line. Arriving along +x at
        // (0,0) and leaving along +y with size 2 gives (2,0) and (0,-2).
        const QPointF p1 = c + size * KCraftGeometry::unit(q.endTangentAngle());
        const QPointF p2 = c + size * KCraftGeometry::unit(r.startTangentAngle() + M_PI);
        const bool leftTurn = (a.x() - c.x()) * (a.y() - b.y()) > (a.x() - b.x()) * (a.y() - c.y());
        // On a closed chain, a turn against its winding is a concave corner, where the loop would
        // fall inside the contour, so it is marked Link.
        const bool off = noLaser || (isClosed() && leftTurn == isClockwise());
        KEdge loop = KEdge::makeLine(p1, p2);
        // This zero-length edge brings the path back to c, where r starts.
        KEdge back = KEdge::makeLine(c, c);
        loop.setFlag(KEdge::BezierControl);
        back.setFlag(KEdge::BezierControl);
        if (off) {
            loop.setFlag(KEdge::Link);
            back.setFlag(KEdge::Link);
        }
        built.append(loop);
        built.append(back);
    }
    path = built;
}
