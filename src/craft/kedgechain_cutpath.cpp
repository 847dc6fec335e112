// The cut path of one contour with its craft, and the checks of file-borne
// craft against the contour it is placed on.

#include "kedgechain.h"

#include "kcraftgeometry_p.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Steps below ask whether a key is in the map before they read its value, so an absent craft is
// not the same as one stored with default values.
const QString &keyStartPoint = KCraftKey::startPoint;
const QString &keyLeadIn = KCraftKey::leadIn;
const QString &keyLeadOut = KCraftKey::leadOut;
const QString &keyCompensate = KCraftKey::compensate;
const QString &keyRingCut = KCraftKey::ringCut;
const QString &keyOverCut = KCraftKey::overCut;
const QString &keyEdges = KCraftKey::edges;
const QString &keyMicroJoint = KCraftKey::microJoint;
const QString &keyCoolPoint = KCraftKey::coolPoint;
const QString &keyInvalidLead = KCraftKey::invalidLead;
const QString &keyInnerArcLimit = KCraftKey::innerArcLimit;

using KCraftGeometry::edgesLength;

// Both ends of the edge count as on it, so 0 and 1 pass while 1.001, -0.1, NaN and infinity do
// not.
bool isPosition(double p)
{
    return std::isfinite(p) && p >= 0.0 && p <= 1.0;
}

// True when every entry of "edgeInfo" can be placed as it is.
bool edgeCraftFits(const KCraftMap &map, int n, double total)
{
    // The value is read in place, so a craft that fits is checked without copying its maps. The
    // caller must have found the key already. The type test has to stay ahead of the cast, which
    // is valid only for a stored CraftEdges; another type yields false and sends the caller
    // through the rebuild.
    const QVariant &value = map.constFind(keyEdges).value();
    if (value.userType() != qMetaTypeId<CraftEdges>())
        return false;
    const CraftEdges &info = *static_cast<const CraftEdges *>(value.constData());
    for (auto it = info.edges.cbegin(); it != info.edges.cend(); ++it) {
        if (it.key() < 0 || it.key() >= n)
            return false;
        for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j) {
            const double w = j.value().l;
            // A width equal to the whole contour still fits. When the total is zero or not finite
            // there is no upper bound to compare with, and only negative or non-finite widths
            // fail.
            if (!isPosition(j.key()) || !std::isfinite(w) || w < 0.0 || (std::isfinite(total) && total > 0.0 && w > total))
                return false;
        }
        for (double p : it.value().cpts)
            if (!isPosition(p))
                return false;
    }
    return true;
}

} // namespace

// Tells only that the key is present; the stored value is not looked at.
bool hasCraftCompensate(const KCraftMap &map)
{
    return map.contains(keyCompensate);
}

bool hasCraftEdges(const KCraftMap &map)
{
    return map.contains(keyEdges);
}

bool hasCraftMicroJoint(const KCraftMap &map)
{
    return map.contains(keyMicroJoint);
}

// Turns an edge index and a fraction on that edge into a fraction of the whole contour. With edges
// of 10, 20 and 10, idx 1 and p 0.5 give (10 + 10) / 40 = 0.5. An index off the contour, or a
// contour without a usable length, gives 0, which leaves the start where the contour begins.
double startPointRatio(const StartPointCraftInfo &sp, const std::vector<KEdge> &edges)
{
    const double total = edgesLength(edges);
    if (!(total > 0.0) || !std::isfinite(total) || sp.idx < 0 || size_t(sp.idx) >= edges.size())
        return 0.0;
    const double p = std::isfinite(sp.p) ? std::clamp(sp.p, 0.0, 1.0) : 0.0;
    double before = 0.0;
    for (int i = 0; i < sp.idx; ++i)
        before += edges[size_t(i)].length();
    return (before + p * edges[size_t(sp.idx)].length()) / total;
}

// Edits the map in place and returns true only if something in it changed. The start point goes as
// a whole, edge craft is filtered entry by entry, and the invalid lead list is brought into one
// fixed order. Indices are judged against the edges passed in, so the call has to be repeated once
// craft is remapped to other edges.
bool dropUnplaceableCraft(KCraftMap &map, const std::vector<KEdge> &edges)
{
    const int n = int(edges.size());
    const double total = edgesLength(edges);
    bool changed = false;

    if (map.contains(keyStartPoint)) {
        const StartPointCraftInfo sp = craftStartPoint(map);
        if (sp.idx < 0 || sp.idx >= n || !isPosition(sp.p)) {
            qWarning().noquote() << QStringLiteral("起点不在轮廓上, 已忽略: 边") << sp.idx << QStringLiteral("位置")
                                 << sp.p << QStringLiteral("边数") << n;
            map.remove(keyStartPoint);
            changed = true;
        }
    }

    // The rebuild runs only when the quick check found a misfit, so edge craft that fits is left
    // untouched in the map.
    if (map.contains(keyEdges) && !edgeCraftFits(map, n, total)) {
        const CraftEdges info = craftEdges(map);
        CraftEdges kept;
        int badEdges = 0, badJoints = 0, badPoints = 0, cutWidths = 0;
        for (auto it = info.edges.cbegin(); it != info.edges.cend(); ++it) {
            if (it.key() < 0 || it.key() >= n) {
                ++badEdges;
                continue;
            }
            EdgeCraftInfo entry;
            entry.idx = it.value().idx;
            for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j) {
                EdgeMicroJoint joint = j.value();
                if (!isPosition(j.key()) || !std::isfinite(joint.l) || joint.l < 0.0) {
                    ++badJoints;
                    continue;
                }
                // A joint that is too wide is kept at full contour length instead of being
                // dropped: on a contour of 40, a width of 55 becomes 40.
                if (std::isfinite(total) && total > 0.0 && joint.l > total) {
                    joint.l = total;
                    ++cutWidths;
                }
                entry.mjs.insert(j.key(), joint);
            }
            for (double p : it.value().cpts) {
                if (isPosition(p))
                    entry.cpts.insert(p);
                else
                    ++badPoints;
            }
            // An edge whose joints and points were all rejected leaves no empty entry behind.
            if (!entry.mjs.isEmpty() || !entry.cpts.empty())
                kept.edges.insert(it.key(), entry);
        }
        // The quick check also fails on a value of another type. In that case the counters can all
        // be zero, and the map is then neither rewritten nor reported as changed.
        if (badEdges || badJoints || badPoints || cutWidths) {
            qWarning().noquote() << QStringLiteral("边工艺超出轮廓, 已忽略: 边") << badEdges << QStringLiteral("微连")
                                 << badJoints << QStringLiteral("冷却点") << badPoints
                                 << QStringLiteral("缩短的微连") << cutWidths << QStringLiteral("边数") << n;
            setCraftEdges(map, kept);
            changed = true;
        }
    }

    if (map.contains(keyInvalidLead)) {
        const QList<qint32> given = craftInvalidLeads(map);
        QList<qint32> ordered;
        bool leadOut = false;
        // Values from -1 up are kept once each, -2 is only remembered, and anything lower is left
        // out. Thus 3, -2, 0, 3, -5 becomes 0, 3, -2.
        for (qint32 i : given) {
            if (i == -2)
                leadOut = true;
            else if (i >= -1 && !ordered.contains(i))
                ordered.append(i);
        }
        std::sort(ordered.begin(), ordered.end());
        // -2 is appended after the sort because by value it would come first, while this order
        // wants it last.
        if (leadOut)
            ordered.append(-2);
        if (ordered != given) {
            // A list that was merely unsorted or held duplicates is rewritten silently; the
            // warning is for values below -2.
            if (std::any_of(given.cbegin(), given.cend(), [](qint32 i) { return i < -2; }))
                qWarning().noquote() << QStringLiteral("无效引线序号已忽略:") << given;
            InvaildLeadCraftInfo record;
            record.invLead = ordered;
            setCraftInvalidLead(map, record);
            changed = true;
        }
    }
    return changed;
}

bool dropUnplaceableCraft(KCraftMap &map, const KChainEdges &edges)
{
    // Converting the chain to a vector is worth doing only when one of the three checked crafts is
    // present.
    if (!map.contains(keyStartPoint) && !map.contains(keyEdges) && !map.contains(keyInvalidLead))
        return false;
    return dropUnplaceableCraft(map, edges.toVector());
}

// ---- the cut path ------------------------------------------------------------------

namespace {

// The point at fraction p of an edge.
QPointF pointOnEdge(const KEdge &edge, double p)
{
    // A fraction outside the edge is moved to the nearer end, and NaN or infinity to the edge's
    // start.
    return edge.headToRatio(std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0).endPoint();
}

double distanceToLoop(const std::vector<KEdge> &loop, const QPointF &point)
{
    // A loop without edges stays at infinity, so it cannot win against a loop that has a
    // measurable distance.
    double best = std::numeric_limits<double>::infinity();
    for (const KEdge &e : loop) {
        const QPointF q = e.nearestPoint(point);
        best = std::min(best, std::hypot(q.x() - point.x(), q.y() - point.y()));
    }
    return best;
}

// Index of the loop nearest to the point; the first of equals.
size_t nearestLoop(const std::vector<std::vector<KEdge>> &loops, const QPointF &point)
{
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < loops.size(); ++k) {
        const double d = distanceToLoop(loops[k], point);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

// The joints and cooling points of "edgeInfo" that lie nearest to loop k.
CraftEdges edgeCraftShare(const CraftEdges &info, const std::vector<KEdge> &edges,
                          const std::vector<std::vector<KEdge>> &loops, size_t k)
{
    // Called once for each loop with the same loops, this splits the craft without loss or
    // doubling, because nearestLoop names exactly one winner per position. Entries keep the edge
    // index of the original contour; the caller remaps them to the loop's edges afterwards.
    CraftEdges share;
    for (auto it = info.edges.cbegin(); it != info.edges.cend(); ++it) {
        if (it.key() < 0 || size_t(it.key()) >= edges.size())
            continue;
        const KEdge &edge = edges[size_t(it.key())];
        EdgeCraftInfo entry;
        entry.idx = it.value().idx;
        for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j)
            if (nearestLoop(loops, pointOnEdge(edge, j.key())) == k)
                entry.mjs.insert(j.key(), j.value());
        for (double p : it.value().cpts)
            if (nearestLoop(loops, pointOnEdge(edge, p)) == k)
                entry.cpts.insert(p);
        if (!entry.mjs.isEmpty() || !entry.cpts.empty())
            share.edges.insert(it.key(), entry);
    }
    return share;
}

} // namespace

// Builds the path in two layers: this method chooses the loops to cut and fits the craft to each,
// and loopCutPath applies the craft to one loop. The caller's map is also an output, since it
// loses the inner arc key and can receive changed lead records. Both pointers may be null; when
// given, they are reset first, so old results never survive.
KCutPath KEdgeChain::craftCutPath(KCraftMap &craft, bool *compensationFailed, QList<KCutPath> *contours) const
{
    if (compensationFailed)
        *compensationFailed = false;
    if (contours)
        contours->clear();
    // Craft read from a file may name edges this contour does not have.
    KCraftMap given = craft;
    // The chain's edges once as a vector (a chord run makes them afresh).
    std::vector<KEdge> own = edges;
    dropUnplaceableCraft(given, own);

    // 1. Edges.
    std::vector<std::vector<KEdge>> loops;
    // Several loops can arise only from compensation. If it yields none, the plain contour takes
    // the single-loop branch, where own has been moved from and must not be used.
    const bool compensate = hasCraftCompensate(given);
    if (compensate) {
        loops = compensatedLoops(craftCompensate(given), 0.001);
        // The plain contour is cut instead; the caller is told, so that the
        // operator does not take it for the compensated one.
        if (loops.empty() && !edges.empty() && compensationFailed)
            *compensationFailed = true;
    }
    // The plain contour: own is not read again after this.
    if (loops.empty())
        loops.push_back(std::move(own));

    // The key is taken from the caller's map, so it works for one call only. It is removed even
    // when the contour is not negative and the limit does not apply. The flag must be worked out
    // before the removal.
    const bool innerArcLimit = craft.contains(keyInnerArcLimit) && isNegative();
    if (craft.contains(keyInnerArcLimit))
        craft.remove(keyInnerArcLimit);

    KCutPath path;
    if (loops.size() == 1) {
        // 2. Working map, its edge indices following the edges actually used.
        KCraftMap work = compensate ? remapCraft(loops.front(), given, true, true, true) : given;
        // Remapping gives the craft new edge indices, so it is checked again, this time against
        // the loop that will be cut.
        if (compensate)
            dropUnplaceableCraft(work, loops.front());
        path = loopCutPath(loops.front(), work, innerArcLimit, &craft);
        if (contours && !loops.front().empty())
            contours->append(KCutPath(loops.front()));
    } else {
        // The parts of a parted contour, the one nearest the start point
        // first; each takes the edge craft nearest to it.
        const StartPointCraftInfo sp = craftStartPoint(given);
        // The position is taken on the original contour, since the start point still refers to its
        // edges. Without a valid index the contour's first point decides which part is cut first.
        const QPointF startAt = sp.idx >= 0 && size_t(sp.idx) < own.size()
                                    ? pointOnEdge(own[size_t(sp.idx)], sp.p)
                                    : own.front().startPoint();
        const size_t first = nearestLoop(loops, startAt);
        std::vector<size_t> order{first};
        for (size_t k = 0; k < loops.size(); ++k)
            if (k != first)
                order.push_back(k);
        const CraftEdges info = craftEdges(given);
        for (size_t k : order) {
            KCraftMap share = given;
            // The share is picked before remapping because its indices and fractions refer to own,
            // not to the loop.
            if (given.contains(keyEdges))
                setCraftEdges(share, edgeCraftShare(info, own, loops, k));
            KCraftMap work = remapCraft(loops[k], share, true, true, true);
            dropUnplaceableCraft(work, loops[k]);
            // Only the first part gets the caller's map. Lead records from later parts would
            // otherwise overwrite those of the part that holds the start point.
            const KCutPath piece = loopCutPath(loops[k], work, innerArcLimit, k == first ? &craft : nullptr);
            if (piece.isEmpty())
                continue;
            if (!path.isEmpty()) {
                const QPointF from = path.last().endPoint(), to = piece.first().startPoint();
                // Parts that already meet need no move between them. Otherwise a laser-off line
                // joins them, so the path stays continuous.
                if (std::hypot(to.x() - from.x(), to.y() - from.y()) >= 1e-9) {
                    KEdge move = KEdge::makeLine(from, to);
                    move.setFlag(KEdge::Link);
                    path.append(move);
                }
            }
            for (const KEdge &e : piece)
                path.append(e);
            if (contours)
                contours->append(KCutPath(loops[k]));
        }
    }

    // 15. Invalid leads, counted over the whole path.
    if (given.contains(keyInvalidLead) && !path.isEmpty())
        markInvalidLeads(path, craftInvalidLeads(given));
    return path;
}

// The order of the steps matters. Gaps are cut while the path still begins where the contour does,
// since the spans are measured from there; then the path is rotated. Cooling points follow while
// distances are still free of ring cuts and leads. Leads come last, after the edges they attach to
// are settled. A null store means that lead records are not handed back.
KCutPath KEdgeChain::loopCutPath(const std::vector<KEdge> &contour, const KCraftMap &work, bool innerArcLimit,
                                 KCraftMap *store) const
{
    const double length = edgesLength(contour);
    // Ratios need a contour of some length.
    const bool alongContour = std::isfinite(length) && length > 0.0;

    KCutPath path(contour);
    if (path.isEmpty())
        return path;

    // 3. Edge craft maps.
    MicroJointSpanMap spans;
    CoolPointRatioMap ratios;
    if (work.contains(keyEdges) && alongContour) {
        const CraftEdges info = craftEdges(work);
        spans = microJointSpans(info, contour);
        // Overlapping joints are joined first, as later steps expect spans that are apart and in
        // ascending order.
        if (!spans.isEmpty())
            mergeMicroJointSpans(spans, length);
        ratios = coolPointRatios(info, contour);
    }

    // 4. Multi-turn cutting suppresses joints and cooling points.
    const bool multi = work.contains(keyOverCut) && craftOverCut(work).b;

    // 6. Micro-joint gaps.
    if (!multi && work.contains(keyMicroJoint) && !spans.isEmpty()) {
        const MicroJointCraftInfo mj = craftMicroJoint(work);
        // Besides cutting the gaps, this can empty spans when nothing is left to cut, which also
        // switches off the re-entry leads below.
        applyMicroJointGaps(path, spans, mj.aa, mj.al);
    }

    // 7. Start point.
    double start = 0.0;
    if (isClosed() && alongContour) {
        // The ratio is kept after the rotation, since cooling points and joint spans must later be
        // shifted by the same start.
        start = startPointRatio(craftStartPoint(work), contour);
        rotateToStart(path, start, work);
    }

    // 8. Over-cut, multi-turn or end gap.
    if (work.contains(keyOverCut)) {
        const OverCutCraftInfo oc = craftOverCut(work);
        if (isClosed()) {
            if (oc.b) {
                // The turn count is a whole number, so 2.9 gives 2. NaN becomes 0, and the clamp
                // keeps huge or infinite values within int, where the conversion would otherwise
                // be undefined.
                const double turns = std::trunc(oc.l);
                applyMultiCircle(path, std::isnan(turns) ? 0 : int(std::clamp(turns, -1.0e6, 1.0e6)));
            } else if (oc.l > 0.0) {
                applyOverCut(path, oc.l);
            } else if (oc.l < 0.0) {
                applyEndGap(path, -oc.l);
            }
        } else if (!oc.b && oc.l < 0.0) {
            // An open contour cannot run past its own start, so only the shortened end applies to
            // it.
            applyEndGap(path, -oc.l);
        }
    }

    // 9. Cooling points.
    if (!multi && work.contains(keyCoolPoint) && alongContour) {
        if (!ratios.isEmpty()) {
            dedupeCoolPointRatios(ratios, length);
            // A start inside a gap moves to the end of that gap, as rotateToStart does with the
            // path. With a joint from 0.2 to 0.3 and a start of 0.25, the ratios are shifted by
            // 0.3.
            const double from = startAfterMicroJoint(start, spans, length);
            if (from != 0.0)
                rotateCoolPointRatios(ratios, from);
        }
        // The point at the very start is added after the shift, so that 0 means the start of the
        // rotated path.
        if (craftCoolPoint(work) && !ratios.contains(0.0))
            ratios.insert(0.0, 0.0);
        applyCoolPoints(path, ratios, length);
    }

    // 10. Ring cut.
    if (work.contains(keyRingCut)) {
        const RingCutCraftInfo rc = craftRingCut(work);
        applyRingCut(path, rc.n, rc.l, rc.a);
    }

    // 12. Lead-in.
    if (work.contains(keyLeadIn)) {
        LeadCraftInfo li = craftLeadIn(work);
        // The record is a local copy that is compared after the call, so changes made while the
        // lead is built reach the caller's map.
        applyLeadIn(path, li, innerArcLimit);
        // Stored back only when it differs, so that a shared map is not copied.
        if (store && (!store->contains(keyLeadIn) || craftLeadIn(*store) != li))
            setCraftLeadIn(*store, li);
    }

    // 13. Re-entry leads after the micro-joint gaps.
    if (!multi && !spans.isEmpty()) {
        const double from = startAfterMicroJoint(start, spans, length);
        if (from != 0.0) {
            rotateMicroJointSpans(spans, from);
            // A joint over the contour's old start was held as two pieces. Rotation can bring them
            // side by side, and merging makes them one span again, to match the single gap in the
            // path.
            mergeMicroJointSpans(spans, length);
        }
        applyMicroJointLeads(path, spans);
    }

    // 14. Lead-out.
    if (work.contains(keyLeadOut)) {
        LeadCraftInfo lo = craftLeadOut(work);
        applyLeadOut(path, lo, innerArcLimit);
        if (store && (!store->contains(keyLeadOut) || craftLeadOut(*store) != lo))
            setCraftLeadOut(*store, lo);
    }
    return path;
}

// Makes the path begin at fraction x of its length by moving the front part behind the back part.
// On a square of side 10, x = 0.3 lies 2 into the second edge: that edge is split into 2 and 8,
// and the path then begins with the piece of 8.
void KEdgeChain::rotateToStart(KCutPath &path, double x, const KCraftMap &craft) const
{
    if (path.isEmpty() || !std::isfinite(x))
        return;
    // 1. A path whose ends do not meet gets its laser-off closing line first.
    if (std::abs(x) >= 1e-6 && craft.contains(keyMicroJoint)) {
        const QPointF end = path.last().endPoint();
        const QPointF begin = path.first().startPoint();
        if (std::hypot(end.x() - begin.x(), end.y() - begin.y()) >= 1e-4) {
            KEdge closing = KEdge::makeLine(end, begin);
            closing.setFlag(KEdge::Link);
            path.append(closing);
        }
    }

    // 2. Lead edges do not count towards the contour length.
    double cutLength = 0.0;
    for (const KEdge &e : path)
        if (!e.hasFlag(KEdge::Lead))
            cutLength += e.length();
    // Without a positive, finite length there is nothing to divide by, and the path is left as it
    // was.
    if (!(cutLength > 0.0) || !std::isfinite(cutLength))
        return;

    // 3. Find the first edge of the back part (from the start on); the
    // edges before it form the front part. One edge may be split.
    auto &edges = path.edges();
    auto startAt = edges.end();
    bool gapMet = false;
    double running = 0.0;
    for (auto it = edges.begin(); it != edges.end(); ++it) {
        running += it->length();
        const double at = running / cutLength;
        if (at <= x)
            continue;
        // A start that falls in a gap is passed on to the first edge after it that is cut, so the
        // path does not begin with a laser-off move.
        if (it->hasFlag(KEdge::Link)) {
            gapMet = true;
            continue;
        }
        if (gapMet) {
            startAt = it;
            break;
        }
        // rest is the part of the edge beyond x and head the part before it; together they make up
        // the edge.
        const double rest = (at - x) * cutLength;
        const double head = it->length() - rest;
        // Within 0.01 of an edge's end the existing joint between edges is used, which avoids
        // leaving a sliver.
        if (std::abs(head) < 0.01) {
            startAt = it;
        } else if (std::abs(rest) < 0.01) {
            startAt = std::next(it);
        } else {
            // splitAt returns the leading piece and leaves the remainder in the edge, so the head
            // goes in front and the iterator already stands on the new start.
            edges.insert(it, it->splitAt(head));
            startAt = it;
        }
        break;
    }
    // 4. Nothing reaches past x: the path stays as it is. Otherwise the back
    // part comes first, then the front part.
    if (startAt == edges.end())
        return;
    // Splicing relinks the nodes within the list, so no edge is copied. If the start is already
    // the first edge, the range is empty and nothing moves.
    edges.splice(edges.end(), edges, edges.begin(), startAt);
}
