// Whole-path conversions, transforms, flattening of corner loops, splitting
// and positions by ratio. None of them changes the path it is called on.

#include "kcutpath.h"

#include "kcurvehelpers.h"
#include "klinehelpers.h"

#include <cmath>
#include <iterator>

namespace {

// Largest change of direction, in radians, at which the laser-off pass over
// a micro-joint gap may continue the piece instead of ending it.
constexpr double kBridgeAngleLimit = 5.0 * M_PI / 180.0;

// Longest chord that replaces a bridged gap when the bridge length is limited.
constexpr double kBridgeChordLimit = 10.0;

// A lead edge travelled with the laser off cannot open a gap run, but continuesGapRun lets one
// join a run already begun. Each edge accepted here is also accepted there, so the edge after a
// run never starts another run.
bool startsGapRun(const KEdge& e)
{
    return e.hasFlag(KEdge::Link) && !e.hasFlag(KEdge::BezierControl) && !e.hasFlag(KEdge::Lead);
}

bool continuesGapRun(const KEdge& e)
{
    return e.hasFlag(KEdge::Link) && !e.hasFlag(KEdge::BezierControl);
}

} // namespace

// Control edges are consumed in pairs: the first is only remembered, and the second supplies the
// point where the curve both starts and ends. The resulting chords still carry BezierControl, so
// flattening the result again would pair them up as control edges once more.
KCutPath KCutPath::flattenBezierEdges(double tolerance) const
{
    KCutPath result;
    bool pending = false;
    QPointF first;
    QPointF second;
    for (const KEdge& e : m_edges) {
        if (!e.hasFlag(KEdge::BezierControl)) {
            result.m_edges.push_back(e);
            continue;
        }
        if (!pending) {
            first = e.startPoint();
            second = e.endPoint();
            pending = true;
            continue;
        }
        const QPointF corner = e.startPoint();
        const QPointF control[4] = {corner, first, second, corner};
        const QPolygonF polygon = bezierToPolygon(control, tolerance);
        quint16 flags = KEdge::BezierControl;
        if (e.hasFlag(KEdge::Link))
            flags |= KEdge::Link;
        for (int i = 1; i < polygon.size(); ++i) {
            KEdge piece = KEdge::makeLine(polygon[i - 1], polygon[i]);
            piece.setFlags(flags);
            result.m_edges.push_back(piece);
        }
        pending = false;
    }
    return result;
}

// Each run of lead edges is removed together with the laser-off links directly before it. For cut,
// link, lead, lead, cut the walk starts at the second lead, passes back over the link and stops at
// the first cut, leaving two cuts. Links that follow a lead run stay.
KCutPath KCutPath::withoutLeadEdges() const
{
    const std::vector<KEdge> edges = toEdgeVector();
    const int n = int(edges.size());
    std::vector<bool> drop(edges.size(), false);
    for (int i = 0; i < n; ++i) {
        const bool lastOfRun = edges[i].hasFlag(KEdge::Lead) && (i + 1 == n || !edges[i + 1].hasFlag(KEdge::Lead));
        if (!lastOfRun)
            continue;
        for (int j = i; j >= 0; --j) {
            if (!edges[j].hasFlag(KEdge::Link) && !edges[j].hasFlag(KEdge::Lead))
                break;
            drop[j] = true;
        }
    }
    KCutPath result;
    for (int i = 0; i < n; ++i) {
        if (!drop[i])
            result.m_edges.push_back(edges[i]);
    }
    return result;
}

// Both the order of the edges and the direction of each must be turned, otherwise neighbouring
// edges would no longer join. Flags survive because the reversed edge starts as a copy.
KCutPath KCutPath::reversed() const
{
    KCutPath result;
    for (auto it = m_edges.rbegin(); it != m_edges.rend(); ++it)
        result.m_edges.push_back(it->reversed());
    return result;
}

KCutPath KCutPath::rotated(double cx, double cy, double degrees) const
{
    KCutPath result;
    for (const KEdge& e : m_edges)
        result.m_edges.push_back(e.rotated(cx, cy, degrees));
    return result;
}

KCutPath KCutPath::translated(double dx, double dy) const
{
    KCutPath result;
    for (const KEdge& e : m_edges)
        result.m_edges.push_back(e.translated(dx, dy));
    return result;
}

// Arcs are broken into lines before mapping, because a general transform such as a shear does not
// turn an arc into another arc. makeLine also measures the mapped length afresh, which scaling
// changes.
KCutPath KCutPath::transformed(const QTransform& transform, double step) const
{
    KCutPath result;
    for (const KEdge& e : discretized(step)) {
        KEdge mapped = KEdge::makeLine(transform.map(e.startPoint()), transform.map(e.endPoint()));
        // makeLine clears the flag word, so the role is copied over afterwards.
        mapped.setFlags(e.flags());
        result.m_edges.push_back(mapped);
    }
    return result;
}

std::vector<KEdge> KCutPath::toEdgeVector() const
{
    return std::vector<KEdge>(m_edges.begin(), m_edges.end());
}

// Cut edges collect in piece until a laser-off run comes. The run is bridged only if flyOverJoints
// is set, cut edges lie on both sides, and its chord turns less than five degrees from the edge
// before and to the edge after; otherwise the piece ends and the run is dropped. With a smooth
// joint, a chord of 8 is bridged by one link edge, while a chord of 12 splits the path unless
// unlimitedLength is set.
QList<KCutPath> KCutPath::splitAtCurveRuns(bool flyOverJoints, bool unlimitedLength) const
{
    QList<KCutPath> result;
    KCutPath piece;
    // Points at the edge last added from this path, not at its copy in piece, so it stays valid
    // when piece is cleared.
    const KEdge* previous = nullptr;
    auto flush = [&]() {
        if (!piece.isEmpty())
            result.append(piece);
        piece.clear();
    };

    for (auto it = m_edges.begin(); it != m_edges.end();) {
        if (!startsGapRun(*it)) {
            piece.m_edges.push_back(*it);
            previous = &*it;
            ++it;
            continue;
        }
        auto runBegin = it;
        ++it;
        while (it != m_edges.end() && continuesGapRun(*it))
            ++it;
        auto runEnd = it; // first edge after the run

        // A run at either end of the path has nothing to join on one side, so it is left out of
        // the result.
        if (runEnd == m_edges.end() || previous == nullptr) {
            flush();
            continue;
        }
        KEdge chord = KEdge::makeLine(runBegin->startPoint(), std::prev(runEnd)->endPoint());
        chord.setFlag(KEdge::Link);
        const double chordAngle = chord.startTangentAngle();
        const bool smoothIn = angleDifference(previous->endTangentAngle(), chordAngle) < kBridgeAngleLimit;
        // The cut resumes along the start of the edge after the run: that
        // tangent, not the edge's end tangent, meets the chord.
        const bool smoothOut = angleDifference(chordAngle, runEnd->startTangentAngle()) < kBridgeAngleLimit;
        if (!smoothIn || !smoothOut || !flyOverJoints) {
            flush();
            continue;
        }
        if (unlimitedLength) {
            // Without a length limit the original links are kept, so the bridge follows their
            // course rather than the straight chord.
            piece.m_edges.insert(piece.m_edges.end(), runBegin, runEnd);
        } else if (chord.length() > kBridgeChordLimit) {
            flush();
        } else {
            piece.m_edges.push_back(chord);
        }
    }
    flush();
    return result;
}

// A laser-off run is held back until the next cut edge shows that it lies between cuts. With
// minimumGap 5, a run of length 4.9 stays inside the piece, while one of exactly 5 ends the piece
// and is discarded.
QList<KCutPath> KCutPath::splitAtGaps(double minimumGap) const
{
    QList<KCutPath> result;
    KCutPath piece;
    KCutPath run;
    for (const KEdge& e : m_edges) {
        if (e.hasFlag(KEdge::Link)) {
            run.m_edges.push_back(e);
            continue;
        }
        if (!run.isEmpty()) {
            if (run.length() < minimumGap) {
                piece.append(run);
            } else {
                result.append(piece);
                piece.clear();
            }
            run.clear();
        }
        piece.m_edges.push_back(e);
    }
    // The last piece is added without a check, so the list has at least one entry, an empty path
    // if there were no cut edges. A run still held here is trailing and is dropped.
    result.append(piece);
    return result;
}

// A new piece begins wherever the laser-off state or kindIndex changes between neighbours. No edge
// is lost, and joining the pieces in order gives the path back.
QList<KCutPath> KCutPath::splitByKind() const
{
    QList<KCutPath> result;
    KCutPath piece;
    const KEdge* previous = nullptr;
    for (const KEdge& e : m_edges) {
        if (previous
            && (previous->hasFlag(KEdge::Link) != e.hasFlag(KEdge::Link) || previous->kindIndex() != e.kindIndex())) {
            if (!piece.isEmpty())
                result.append(piece);
            piece.clear();
        }
        piece.m_edges.push_back(e);
        previous = &e;
    }
    if (!piece.isEmpty())
        result.append(piece);
    return result;
}

// Walks the edges, subtracting lengths until the remaining distance falls inside one. With two
// edges of length 4, t = 0.75 gives distance 6, then 2 on the second edge, so edgeRatio is 0.5.
KCutPathPosition KCutPath::positionAtRatio(double t) const
{
    KCutPathPosition pos;
    if (m_edges.empty())
        return pos;
    double d = t * length();
    // A distance before the start is not on the path.
    if (!(d >= 0.0))
        return pos;
    int index = 0;
    for (auto it = m_edges.begin(); it != m_edges.end(); ++it, ++index) {
        const double len = it->length();
        // Equality moves on, so a joint belongs to the following edge and zero-length edges are
        // passed over.
        if (d >= len) {
            d -= len;
            continue;
        }
        // splitAt shortens the edge it is called on, so the cut is made on a copy.
        KEdge copy = *it;
        const KEdge head = copy.splitAt(d);
        const double headLength = head.length();
        pos.found = true;
        pos.point = head.endPoint();
        pos.edgeIndex = index;
        pos.edge = *it;
        pos.edgeIt = it;
        pos.pathRatio = t;
        // Cuts within 0.01 of an edge's end snap to exactly 0 or 1, so callers can recognise the
        // ends.
        if (headLength < 0.01)
            pos.edgeRatio = 0.0;
        else if (len - headLength < 0.01)
            pos.edgeRatio = 1.0;
        else
            pos.edgeRatio = headLength / len;
        return pos;
    }
    // At t = 1 all lengths have been subtracted and only rounding remains. A clearly larger t
    // leaves more than that and is reported as not found.
    if (std::fabs(d) < 1e-8) {
        pos.found = true;
        pos.point = m_edges.back().endPoint();
        pos.edgeIndex = size() - 1;
        pos.edgeRatio = 1.0;
        pos.pathRatio = 1.0;
    }
    return pos;
}

// Fractions must be in ascending order, since edges and fractions advance together in one pass. A
// value below the current edge's range, such as a negative one, blocks all that follow, so the
// result can be shorter than the input.
QList<KCutPathPosition> KCutPath::positionsAtRatios(const QList<double>& fractions) const
{
    QList<KCutPathPosition> result;
    const double total = length();
    if (m_edges.empty() || !(total > 0.0))
        return result;
    int next = 0;
    double before = 0.0;
    int index = 0;
    for (auto it = m_edges.begin(); it != m_edges.end() && next < fractions.size(); ++it, ++index) {
        const double len = it->length();
        const double a = before / total;
        const double b = (before + len) / total;
        // Both bounds are inclusive, so a fraction exactly on a joint is taken by the earlier
        // edge.
        while (next < fractions.size() && fractions[next] >= a && fractions[next] <= b) {
            const double f = fractions[next++];
            KCutPathPosition pos;
            pos.found = true;
            pos.edgeIndex = index;
            pos.edge = *it;
            pos.edgeIt = it;
            pos.pathRatio = f;
            if (std::fabs(a - f) < 1e-4) {
                pos.edgeRatio = 0.0;
                pos.point = it->startPoint();
            } else if (std::fabs(b - f) < 1e-4) {
                pos.edgeRatio = 1.0;
                pos.point = it->endPoint();
            } else {
                KEdge copy = *it;
                // The fraction becomes a distance from this edge's start. With two edges of length
                // 4, f = 0.75 gives 6 - 4 = 2.
                const KEdge head = copy.splitAt(f * total - before);
                pos.edgeRatio = len > 0.0 ? head.length() / len : 0.0;
                pos.point = head.endPoint();
            }
            result.append(pos);
        }
        before += len;
    }
    return result;
}
