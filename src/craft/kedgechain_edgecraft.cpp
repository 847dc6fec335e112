// Micro-joints and cooling points on the cut path: ratio maps built from the
// edge craft, gaps cut into the path, re-entry leads after the gaps, and
// zero-length cooling edges.

#include "kedgechain.h"

#include "kcraftgeometry_p.h"

#include "geometry/kcutpath.h"

#include <QDebug>

#include <cmath>
#include <iterator>

namespace {

using KCraftGeometry::edgesLength;

// Start distance of every edge along the contour.
std::vector<double> edgeStarts(const std::vector<KEdge> &edges)
{
    // Edges of 10, 20 and 5 give 0, 10 and 30; the last length is not part of any start.
    std::vector<double> starts(edges.size(), 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < edges.size(); ++i) {
        starts[i] = sum;
        sum += edges[i].length();
    }
    return starts;
}

MicroJointSpan spanOf(const EdgeMicroJoint &joint)
{
    MicroJointSpan span;
    span.width = joint.l;
    span.lineLength = joint.ld.ll;
    span.arcValue = joint.ld.al;
    span.angle = joint.ld.a;
    // Two settings share one byte: the low two bits hold the lead type and the bit of value 4
    // holds joint.a. A type of 2 with a set gives 6. The mask keeps higher bits of t from spilling
    // into that flag.
    span.flags = quint8((joint.ld.t & 3) | (joint.a ? 4 : 0));
    return span;
}

// Visits every (edge index, entry) of the edge craft whose index names an
// edge. An entry that names no edge is skipped with a warning; the entries
// after it are still placed, so one bad index never frees the joints that
// hold the rest of the part.
template <typename Visit>
void forEachPlacedEntry(const CraftEdges &info, const std::vector<KEdge> &edges, Visit visit)
{
    const int n = int(edges.size());
    for (auto it = info.edges.cbegin(); it != info.edges.cend(); ++it) {
        if (it.key() < 0 || it.key() >= n) {
            qWarning().noquote() << QStringLiteral("边工艺的边序号不在轮廓上, 已跳过:") << it.key()
                                 << QStringLiteral("边数") << n;
            continue;
        }
        visit(it.key(), it.value());
    }
}

bool placeablePosition(double p)
{
    return std::isfinite(p) && p >= 0.0 && p <= 1.0;
}

} // namespace

// Converts joints from edge and fraction into fractions of the whole contour. With edges of 10 and
// 30, a joint at 0.5 on the second edge lands at (10 + 15) / 40 = 0.625. The width stays a length
// and is capped at the contour's. The result may still hold overlapping spans, so it needs merging
// before use.
MicroJointSpanMap microJointSpans(const CraftEdges &info, const std::vector<KEdge> &edges)
{
    MicroJointSpanMap spans;
    const double total = edgesLength(edges);
    if (edges.empty() || !(total > 0.0) || !std::isfinite(total))
        return spans;
    const std::vector<double> starts = edgeStarts(edges);
    forEachPlacedEntry(info, edges, [&](int i, const EdgeCraftInfo &entry) {
        for (auto j = entry.mjs.cbegin(); j != entry.mjs.cend(); ++j) {
            const EdgeMicroJoint &joint = j.value();
            if (!placeablePosition(j.key()) || !std::isfinite(joint.l) || joint.l < 0.0)
                continue;
            MicroJointSpan span = spanOf(joint);
            span.width = std::min(span.width, total);
            spans.insert((starts[size_t(i)] + j.key() * edges[size_t(i)].length()) / total, span);
        }
    });
    return spans;
}

// Uses the same conversion as the joints, so points and gaps can be compared on one scale. Key and
// value hold the same ratio.
CoolPointRatioMap coolPointRatios(const CraftEdges &info, const std::vector<KEdge> &edges)
{
    CoolPointRatioMap ratios;
    const double total = edgesLength(edges);
    if (edges.empty() || !(total > 0.0) || !std::isfinite(total))
        return ratios;
    const std::vector<double> starts = edgeStarts(edges);
    forEachPlacedEntry(info, edges, [&](int i, const EdgeCraftInfo &entry) {
        for (double p : entry.cpts) {
            if (!placeablePosition(p))
                continue;
            const double r = (starts[size_t(i)] + p * edges[size_t(i)].length()) / total;
            ratios.insert(r, r);
        }
    });
    return ratios;
}

// The run must not be empty. The merged span begins at the first joint but takes its lead settings
// from the last, because cutting resumes after that one.
QPair<double, MicroJointSpan> mergeIntervalRun(const QList<QPair<double, MicroJointSpan>> &run, double runEnd,
                                               double length)
{
    MicroJointSpan span = run.last().second;
    span.width = (runEnd - run.first().first) * length;
    return qMakePair(run.first().first, span);
}

// Joins spans that overlap or touch. At length 100, spans at 0.10 with width 5 and at 0.14 with
// width 4 end at 0.15 and 0.18, so they become one at 0.10 with width 8. The walk relies on the
// map's ascending keys.
void mergeMicroJointSpans(MicroJointSpanMap &spans, double length)
{
    if (spans.isEmpty() || !(length > 0.0))
        return;
    MicroJointSpanMap merged;
    QList<QPair<double, MicroJointSpan>> run;
    double runEnd = 0.0;
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        if (!run.isEmpty() && it.key() > runEnd) {
            const auto one = mergeIntervalRun(run, runEnd, length);
            merged.insert(one.first, one.second);
            run.clear();
        }
        const double end = it.key() + it.value().width / length;
        // The furthest end counts, since a wide joint can reach beyond a narrow one that begins
        // after it.
        runEnd = run.isEmpty() ? end : std::max(runEnd, end);
        run.append(qMakePair(it.key(), it.value()));
    }
    // The last run has no successor to close it, so it is written here; it holds at least one span
    // because the map was not empty.
    const auto one = mergeIntervalRun(run, runEnd, length);
    merged.insert(one.first, one.second);
    spans = merged;
}

// A gap over the contour's end is split in two, so that no span runs past 1. At length 100, a
// joint at 0.95 with width 8 keeps 5 and gives 3 to a new span at 0. Looking at the last span
// alone is enough when the spans are already merged, as earlier ones then end before it begins.
void wrapLastMicroJoint(MicroJointSpanMap &spans, double length)
{
    if (spans.isEmpty())
        return;
    auto last = std::prev(spans.end());
    const double end = length * last.key() + last.value().width;
    if (end > length) {
        const double over = end - length;
        auto zero = spans.find(0.0);
        // A joint at 0 that already covers the overhang stays as it is, with its own width and
        // lead settings.
        if (zero != spans.end() && zero->width >= over) {
            last->width -= over;
        } else {
            // The piece at the start copies the lead settings, because cutting resumes after this
            // piece.
            MicroJointSpan head = last.value();
            head.width = over;
            last->width -= over;
            spans.insert(0.0, head);
        }
    }
    mergeMicroJointSpans(spans, length);
}

// Shifts the keys so that start becomes 0, and those before it wrap to the end: with a start of
// 0.3, 0.5 becomes 0.2 and 0.1 becomes 0.8. Widths are lengths and do not change. Spans may touch
// afterwards, so the caller merges them again.
void rotateMicroJointSpans(MicroJointSpanMap &spans, double start)
{
    MicroJointSpanMap moved;
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        const double k = it.key();
        moved.insert(k >= start ? k - start : 1.0 - (start - k), it.value());
    }
    spans = moved;
}

// The same shift as for the joints, with the value renewed along with the key so that both still
// agree.
void rotateCoolPointRatios(CoolPointRatioMap &ratios, double start)
{
    CoolPointRatioMap moved;
    for (auto it = ratios.cbegin(); it != ratios.cend(); ++it) {
        const double k = it.key();
        const double r = k >= start ? k - start : 1.0 - (start - k);
        moved.insert(r, r);
    }
    ratios = moved;
}

void dedupeCoolPointRatios(CoolPointRatioMap &ratios, double length)
{
    if (ratios.isEmpty())
        return;
    CoolPointRatioMap kept;
    double last = ratios.firstKey();
    kept.insert(last, last);
    for (auto it = std::next(ratios.cbegin()); it != ratios.cend(); ++it) {
        // The distance is taken from the last point kept, not the last one seen. At 0, 0.0006 and
        // 0.0012 along the contour, the second is dropped but the third stays; a close row
        // therefore does not shrink to one point.
        if (std::abs(length * it.key() - length * last) < 0.001)
            continue;
        last = it.key();
        kept.insert(last, last);
    }
    ratios = kept;
}

// Returns where cutting really begins: the end of the gap that holds d, or d itself when no gap
// does. Both ends of a gap count as inside. It also wraps and merges the caller's spans, so they
// can differ after the call.
double startAfterMicroJoint(double d, MicroJointSpanMap &spans, double length)
{
    if (spans.isEmpty())
        return d;
    wrapLastMicroJoint(spans, length);
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        const double end = it.key() + it.value().width / length;
        if (it.key() <= d && d <= end)
            return end;
    }
    return d;
}

// Splits edges where gaps begin and lists the index of each gap's first edge. Where the gaps end
// is left to markMicroJointGap. The spans are wrapped in a copy, so the caller's map keeps its
// form.
QPair<std::vector<KEdge>, QList<MicroJointSplit>> splitAtMicroJoints(const KCutPath &path,
                                                                     const MicroJointSpanMap &spans, double length)
{
    MicroJointSpanMap wrapped = spans;
    wrapLastMicroJoint(wrapped, length);
    std::vector<KEdge> edges(path.begin(), path.end());
    QList<MicroJointSplit> splits;
    if (!(length > 0.0))
        return qMakePair(edges, splits);

    auto span = wrapped.cbegin();
    double reach = 0.0; // distance from the path's start to the end of edge c
    for (size_t c = 0; c < edges.size() && span != wrapped.cend(); ++c) {
        reach += edges[c].length();
        while (span != wrapped.cend() && span.key() < reach / length) {
            const double edgeLength = edges[c].length();
            // The offset is counted back from the edge's end, which stays true after a split. On
            // an edge of 20 with length 100, a joint at 0.05 gives 5; the tail of 15 remains, and
            // a joint at 0.12 then gives 15 - 8 = 7, which is 12 from the edge's start.
            const double t = edgeLength - (reach / length - span.key()) * length;
            if (t > 0.001 && t < edgeLength - 0.001) {
                const KEdge head = edges[c].splitAt(t);
                edges.insert(edges.begin() + std::ptrdiff_t(c), head);
                ++c;
                // Entries go to the front, so gaps are marked from the back of the path. Marking
                // can insert an edge, which shifts only the indices behind it, and those are
                // already done.
                splits.prepend({int(c), span.value()});
            } else if (t <= 0.01) {
                splits.prepend({int(c), span.value()});
            } else if (c + 1 < edges.size()) {
                // A gap that begins at the end of an edge belongs to the next one; after the last
                // edge there is none, and the joint is left out.
                splits.prepend({int(c + 1), span.value()});
            }
            ++span;
        }
    }
    return qMakePair(edges, splits);
}

// Extends one gap from its first edge over the span's width and flags the covered edges. The flags
// are set last, so a joint refused at a corner leaves the edges cut as before, though splits
// already made remain. Note that length comes before angle here, the reverse of
// applyMicroJointGaps.
void markMicroJointGap(std::vector<KEdge> &edges, int index, const MicroJointSpan &span, double avoidLength,
                       double avoidAngle, bool inner, bool clockwise)
{
    if (index < 0 || size_t(index) >= edges.size())
        return;
    // 1. The edges the gap covers, the last one split where the gap ends.
    const double w = span.width;
    double sum = 0.0;
    int first = index;
    int lastCovered = index - 1;
    for (size_t i = size_t(index); i < edges.size(); ++i) {
        const double len = edges[i].length();
        sum += len;
        if (w > sum) {
            lastCovered = int(i);
            continue;
        }
        // e is the share of the width that falls on this edge. For a width of 5 over edges of 3
        // and 10, the first is covered whole, sum reaches 13, and e = 10 - 8 = 2 is split off the
        // second.
        const double e = len - (sum - w);
        if (e > 0.001 && e < len - 0.001) {
            const KEdge head = edges[i].splitAt(e);
            edges.insert(edges.begin() + std::ptrdiff_t(i), head);
            lastCovered = int(i);
        } else if (e >= len - 0.001) {
            lastCovered = int(i);
        }
        break;
    }
    // A width near zero covers no edge, so no gap arises.
    if (lastCovered < first)
        return;

    // 2. Next to a sharp corner an avoiding joint is not made.
    if (span.avoidsCorners()) {
        const int n = int(edges.size());
        auto corner = [&](int x, int y) { return KCutPath::edgeCornerAngle(inner, clockwise, edges[size_t(x)], edges[size_t(y)]); };
        auto isShort = [&](int x) { return edges[size_t(x)].length() < avoidLength; };
        auto sharp = [&](int x, int y) { return corner(x, y) < avoidAngle; };
        // A corner inside the gap counts only if one of its two edges is short. A sharp corner
        // right at either end of the gap always counts, and one a single edge further out counts
        // only when the edge between is short.
        for (int i = first; i < lastCovered; ++i)
            if ((isShort(i) || isShort(i + 1)) && sharp(i, i + 1))
                return;
        if (first - 1 >= 0 && sharp(first - 1, first))
            return;
        if (first - 2 >= 0 && sharp(first - 2, first - 1) && isShort(first - 1))
            return;
        if (lastCovered + 1 < n && sharp(lastCovered, lastCovered + 1))
            return;
        if (lastCovered + 2 < n && sharp(lastCovered + 1, lastCovered + 2) && isShort(lastCovered + 1))
            return;
    }
    // 3. The covered edges become the gap.
    for (int i = first; i <= lastCovered; ++i)
        edges[size_t(i)].setFlag(KEdge::Link);
}

// Works on a vector copy, since gaps are addressed by index, and builds the path anew from it.
void KEdgeChain::applyMicroJointGaps(KCutPath &path, MicroJointSpanMap &spans, double avoidAngle,
                                     double avoidLength) const
{
    if (path.isEmpty() || spans.isEmpty())
        return;
    const double length = path.length();
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    auto split = splitAtMicroJoints(path, spans, length);
    for (const MicroJointSplit &s : split.second)
        markMicroJointGap(split.first, s.edgeIndex, s.span, avoidLength, avoidAngle, isNegative(), isClockwise());
    path = KCutPath(split.first);
    bool anyCut = false;
    for (const KEdge &e : path)
        if (!e.hasFlag(KEdge::Link)) {
            anyCut = true;
            break;
        }
    // When gaps take up the whole path, no cut edge is left for a lead to attach to, so the spans
    // are cleared for the caller.
    if (!anyCut)
        spans.clear();
}

namespace {

// A micro-joint gap: moved along with the laser off, and no lead. A lead that
// runs with the laser off carries the gap bit too, and is no gap.
bool isGapEdge(const KEdge &e)
{
    return e.hasFlag(KEdge::Link) && !e.hasFlag(KEdge::Lead);
}

} // namespace

// Walks path and spans side by side, moving to the next span after each run of gap edges. The
// spans must therefore be rotated to the path's start beforehand, or gaps would get the lead
// settings of others.
void KEdgeChain::applyMicroJointLeads(KCutPath &path, const MicroJointSpanMap &spans) const
{
    if (path.isEmpty() || spans.isEmpty())
        return;
    // Worked in place: joining moves and leads go in before the first cut
    // edge after each gap; the gap edges they replace come out.
    auto &edges = path.edges();
    auto current = spans.cbegin();
    bool afterGap = false;
    for (auto it = edges.begin(); it != edges.end(); ++it) {
        // Control polygon edges are passed over without touching afterGap, so one lying between a
        // gap and the next cut edge does not hide the gap.
        if (it->hasFlag(KEdge::BezierControl))
            continue;
        if (afterGap && !isGapEdge(*it)) {
            const MicroJointSpan &span = current.value();
            if (span.leadType() != 0) {
                // The kept part before this edge ends with the gap run; take
                // the gap edges back off it (control polygons stay).
                auto back = it;
                while (back != edges.begin() && isGapEdge(*std::prev(back))
                       && !std::prev(back)->hasFlag(KEdge::BezierControl))
                    back = edges.erase(std::prev(back));
                LeadCraftInfo lead;
                lead.t = quint8(span.leadType());
                lead.a = span.angle;
                lead.ll = span.lineLength;
                lead.al = span.arcValue;
                const QList<KEdge> leads = leadInEdges(*it, lead, false);
                // A gap at the very beginning has nothing before it to move from, so only the
                // leads are put in.
                if (back != edges.begin()) {
                    // No lead could be built: the gap still needs its move.
                    const QPointF to = leads.isEmpty() ? it->startPoint() : leads.first().startPoint();
                    KEdge join = KEdge::makeLine(std::prev(back)->endPoint(), to);
                    join.setFlag(KEdge::Link);
                    edges.insert(it, join);
                }
                // Inserting before the edge keeps the leads in their order, and the loop goes on
                // behind them without visiting them.
                for (const KEdge &l : leads)
                    edges.insert(it, l);
            }
            ++current;
        }
        afterGap = isGapEdge(*it);
        // Starting over from the first span keeps the iterator valid when the path holds more gaps
        // than the map has spans.
        if (current == spans.cend())
            current = spans.cbegin();
    }
}

// Places the points in one pass, which works because the ratios ascend. d is the distance from the
// path's start to the current edge and has to follow each split or step. A point that falls in a
// gap is left out, since the laser is off there.
void KEdgeChain::applyCoolPoints(KCutPath &path, const CoolPointRatioMap &ratios, double length) const
{
    if (path.isEmpty() || ratios.isEmpty() || !(length > 0.0) || !std::isfinite(length))
        return;
    auto &edges = path.edges();
    auto it = edges.begin();
    double d = 0.0;
    for (auto r = ratios.cbegin(); r != ratios.cend(); ++r) {
        const double f = length * r.key();
        // A point exactly where two edges meet belongs to the later one.
        while (it != edges.end() && f >= d + it->length()) {
            d += it->length();
            ++it;
        }
        // The remaining ratios are larger still, so none of them can be placed either.
        if (it == edges.end())
            return;
        const double e = d + it->length();
        if (it->hasFlag(KEdge::Link))
            continue;
        KEdge cool;
        if (std::abs(d - f) < 1e-4) {
            cool = KEdge::makePoint(it->startPoint());
            cool.setFlag(KEdge::CoolPoint);
            edges.insert(it, cool);
        } else if (std::abs(e - f) < 1e-4) {
            cool = KEdge::makePoint(it->endPoint());
            cool.setFlag(KEdge::CoolPoint);
            // The iterator now rests on the new point edge of length zero, with d at its position.
            // The next ratio steps over it without adding any distance.
            d = e;
            ++it;
            it = edges.insert(it, cool);
        } else {
            // With d at 10 and f at 14, the edge is split 4 along. Head and point go in before the
            // tail, and d becomes 14, where the tail begins.
            const KEdge head = it->splitAt(f - d);
            edges.insert(it, head);
            cool = KEdge::makePoint(head.endPoint());
            cool.setFlag(KEdge::CoolPoint);
            edges.insert(it, cool);
            d += head.length();
        }
    }
}
