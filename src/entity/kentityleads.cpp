// Leads and start point of an entity, and the check and repair of leads that
// run into neighbouring parts.

#include "kentity.h"

#include "kcutpathnode.h"
#include "kentitycontour_p.h"

#include "craft/kcornerangle.h"
#include "craft/kstartpointrules.h"
#include "settings/kusersetting.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A lead without an angle (other than a straight line) leaves square.
void squareWithoutAngle(LeadCraftInfo &lead)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative angles.
    if (!(lead.a > 0.0) && lead.t != 1)
        lead.a = 1.5707963267948966;
}

// Either end of an edge counts as a vertex, with a tolerance for ratios that come out of a
// calculation.
bool onVertex(double p)
{
    return std::abs(p) <= 1e-8 || std::abs(p - 1.0) <= 1e-8;
}

} // namespace

// Stores or removes both lead records first, then places the start point, since some start modes
// recompute the lead-in angle from the corner they land on. Both leads are by-value copies, so
// these adjustments do not reach the caller. Points are left untouched.
void KEntity::setLead(bool enable, LeadCraftInfo leadIn, LeadCraftInfo leadOut, bool pcLead)
{
    if (type() == POINT)
        return;
    // The presence of the key is the flag; its value stays an empty QVariant.
    if (pcLead)
        craft.insert(KCraftKey::innerArcLimit, QVariant());
    else
        craft.remove(KCraftKey::innerArcLimit);

    KUserSetting *s = KUserSetting::instance();
    const bool vertexStart = isClosed() && type() == POLYLINE && s->startPointType() == 0;
    bool placeStart = enable;
    // Type 0 means no lead, so the record is removed even when enable is true. The start point is
    // still placed in that case.
    if (enable && leadIn.t != 0) {
        squareWithoutAngle(leadIn);
        if (vertexStart) {
            // A start on a polyline corner forces a straight lead-in. The zero angle is
            // provisional: the start point step below replaces it once the corner is known, if the
            // chain has edges.
            leadIn.a = 0.0;
            leadIn.t = 1;
        }
        setCraftLeadIn(craft, leadIn);
    } else {
        craft.remove(KCraftKey::leadIn);
    }
    if (enable && leadOut.t != 0) {
        squareWithoutAngle(leadOut);
        setCraftLeadOut(craft, leadOut);
    } else {
        craft.remove(KCraftKey::leadOut);
    }

    if (placeStart) {
        buildEdgeChain();
        StartPointCraftInfo sp = craftStartPoint(craft);
        const std::vector<KEdge> &edges = edgeChain.edges;
        switch (s->startPointType()) {
        case 0:
            sp.v = 1;
            sp.idx = 0;
            sp.p = 0.0;
            // -1 marks that no corner angle was measured; the branches that find the start on a
            // vertex overwrite it.
            sp.va = -1.0;
            if (isClosed() && type() == POLYLINE && !edges.empty()) {
                // The corner is measured before the start point is moved off a flat corner, and
                // the lead angle is taken from sp.va only after that move, so it fits the corner
                // finally chosen.
                sp.va = contourCornerAngle(edges, 0, isClockwise());
                sp = moveStartPointOffFlatCorner(edges, sp, isNegative(), isClockwise(), true);
                if (leadIn.t != 0) {
                    leadIn.a = leadAngleForCorner(sp.va, leadIn.oa, isNegative());
                    setCraftLeadIn(craft, leadIn);
                }
            }
            break;
        case 1: {
            const KCutPathPosition pos = startPositionOnLongestEdge(edgeChain.toCutPath());
            sp.v = 0;
            sp.idx = pos.found ? pos.edgeIndex : 0;
            sp.p = pos.found ? pos.edgeRatio : 0.0;
            sp.va = -1.0;
            break;
        }
        case 2: {
            const double t = s->startPointRatio();
            // The setting is forced into 0 to 1, so 1.7 starts at the end of the path and NaN at
            // its beginning.
            const KCutPathPosition pos = edgeChain.toCutPath().positionAtRatio(std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0);
            sp.v = 0;
            sp.idx = pos.found ? pos.edgeIndex : (edges.empty() ? 0 : int(edges.size()) - 1);
            sp.p = pos.found ? pos.edgeRatio : 1.0;
            sp.va = -1.0;
            // A ratio near 1 is the end of its edge, hence the corner where the next one begins:
            // edge 3 at ratio 1 asks for corner 4, edge 3 at ratio 0 for corner 3.
            if (onVertex(sp.p) && isClosed() && !edges.empty())
                sp.va = contourCornerAngle(edges, sp.p > 0.5 ? sp.idx + 1 : sp.idx, isClockwise());
            break;
        }
        default:
            // Any other start mode keeps the stored position and only refreshes what depends on
            // the corner there. The lead-in is read back from craft because it was stored above.
            if (onVertex(sp.p) && isClosed() && !edges.empty()) {
                sp.va = contourCornerAngle(edges, sp.p > 0.5 ? sp.idx + 1 : sp.idx, isClockwise());
                if (leadIn.t != 0 && craft.contains(KCraftKey::leadIn)) {
                    LeadCraftInfo stored = craftLeadIn(craft);
                    stored.a = leadAngleForCorner(sp.va, stored.oa, isNegative());
                    setCraftLeadIn(craft, stored);
                }
            }
            break;
        }
        setCraftStartPoint(craft, sp);
    } else {
        craft.remove(KCraftKey::startPoint);
    }
    // A mark from an earlier check describes the old leads, so it goes; the dirty states make the
    // path and bounds follow the new ones.
    craft.remove(KCraftKey::invalidLead);
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

// Stores the record as given: no squaring of the angle, no start point and no dirty state, unlike
// setLead().
void KEntity::setLeadIn(const LeadCraftInfo &record)
{
    setCraftLeadIn(craft, record);
}

void KEntity::setLeadInFromPoint(double ll, double al, double angle, int leadType, bool noLaser)
{
    LeadCraftInfo lead;
    // Only the two low bits are kept, so the type lies in 0 to 3; a 5 would be stored as 1.
    lead.t = quint8(leadType & 3);
    lead.ot = lead.t;
    lead.n = noLaser ? 1 : 0;
    lead.i = 0;
    lead.a = angle;
    lead.oa = angle;
    lead.ll = ll;
    lead.al = al;
    squareWithoutAngle(lead);
    setCraftInvalidLead(craft, InvaildLeadCraftInfo());
    setCraftLeadIn(craft, lead);
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

// Tests the lead nodes of the current cut path and returns copies of those whose compensate()
// fails. Nothing is marked on the entity; that is the job of setInvalidLeads(). Neighbours are
// collected first on every node, before it is tested.
QList<KCutPathNode> KEntity::invalidLeadPaths(bool endsOnly) const
{
    const KCutPath &path = cutPath();
    QList<KCutPathNode> failing;
    for (KCutPathNode &node : KCutPathNode::leadNodes(path, this, endsOnly)) {
        node.findNearbyEntities();
        if (!node.compensate(path, true))
            failing.append(node);
    }
    return failing;
}

void KEntity::setInvalidLeads(const QList<KCutPathNode> &nodes)
{
    if (nodes.isEmpty()) {
        // No mark to take off: the cut path stays as it is.
        if (!craft.contains(KCraftKey::invalidLead))
            return;
        craft.remove(KCraftKey::invalidLead);
    } else {
        QList<qint32> kinds;
        for (const KCutPathNode &n : nodes)
            kinds.append(n.kind);
        // Ascending order puts -2, the lead-out, in front, and it is then moved behind the rest:
        // 3, -2, -1 becomes -1, 3, -2. The list cannot be empty here, so first() is valid.
        std::sort(kinds.begin(), kinds.end());
        if (kinds.first() == -2)
            kinds.append(kinds.takeFirst());
        InvaildLeadCraftInfo record;
        record.invLead = kinds;
        setCraftInvalidLead(craft, record);
    }
    setState(CutPathDirtyState, true);
}

// Looks for the longest edge on a discretized copy, whose edge numbers do not match the given
// path. The midpoint is therefore projected back, and the returned index and ratio refer to path
// itself.
KCutPathPosition KEntity::startPositionOnLongestEdge(const KCutPath &path) const
{
    const KCutPath fine = path.discretized(KUserSetting::instance()->splineToPolylineTol());
    const KCutPathPosition mid = fine.longestEdgeMidpoint();
    if (!mid.found)
        return mid;
    return path.nearestPosition(mid.point);
}

// Tries a new start point, then shorter leads, each only if its flag allows, and returns the nodes
// that still fail. An empty result means nothing is left to repair. The entity's craft changes
// along the way, even when some nodes remain.
QList<KCutPathNode> KEntity::repairInvalidLeads(bool moveStart, bool shrink, const QList<KCutPathNode> &nodes)
{
    if (nodes.isEmpty())
        return {};
    QList<KCutPathNode> working = nodes;
    const KCutPath &current = cutPath();

    // 1. Another start point.
    if (moveStart && isClosed()) {
        KCutPathNode ends = KCutPathNode::fromLeadEdges(current, this);
        if (!ends.edges.isEmpty()) {
            buildEdgeChain();
            const std::vector<KEdge> &edges = edgeChain.edges;
            std::vector<int> order(edges.size());
            std::iota(order.begin(), order.end(), 0);
            // Long edges are tried first; the stable sort keeps chain order among equal lengths,
            // so the choice is repeatable.
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return edges[size_t(a)].length() > edges[size_t(b)].length(); });
            const StartPointCraftInfo sp = craftStartPoint(craft);
            const bool atVertex = sp.p == 0.0 || sp.p == 1.0;
            QList<StartPointCraftInfo> candidates;
            for (int i : order) {
                // The order is by falling length, so the first edge under a tenth of the chain
                // ends the search: on a chain of 200, edges shorter than 20 are not tried. At most
                // 11 candidates are collected.
                if (candidates.size() == 11 || edges[size_t(i)].length() < edgeChain.length / 10.0)
                    break;
                StartPointCraftInfo c;
                c.v = sp.v;
                c.idx = i;
                // The kind of start is preserved: one on a vertex moves to another vertex, one
                // inside an edge to the middle of another edge.
                c.p = atVertex ? 0.0 : 0.5;
                c.va = -1.0;
                candidates.append(c);
            }
            bool found = false;
            StartPointCraftInfo chosen;
            edgeChain.forEachLeadCandidate(
                craft, candidates,
                [&](StartPointCraftInfo &c, QList<KEdge> &leads, QPointF &joint, const KCutPath &path) {
                    // Puts the trial leads into the one node and tests them as a check would.
                    // Returning true asks for the next candidate, false stops at the first that
                    // fits.
                    ends.edges = KCutPath();
                    for (const KEdge &e : leads)
                        ends.edges.append(e);
                    ends.joint = joint;
                    ends.findNearbyEntities();
                    if (!ends.compensate(path, true))
                        return true;
                    found = true;
                    chosen = c;
                    return false;
                });
            if (found) {
                // Craft is written only after a candidate has passed, and before craftCutPath(),
                // which reads the new start point from it.
                setCraftStartPoint(craft, chosen);
                contourIsChain = false;
                cutPathCache = edgeChain.craftCutPath(craft, nullptr, &cutContourCache);
                keepContourLoopOnce(*this);
                // The lead pieces below are changed in place.
                cutPathIsChain = false;
                // The drawing and the bounds follow the new path.
                drawCache.invalidate();
                setState(BoundsDirtyState, true);
                // The old nodes describe leads of the previous path, so the list is rebuilt from
                // the new one. All lead nodes are tested, not just the ends, because a moved start
                // may affect the others.
                working.clear();
                for (KCutPathNode &node : KCutPathNode::leadNodes(cutPathCache, this, false)) {
                    node.findNearbyEntities();
                    if (!node.compensate(cutPathCache, true))
                        working.append(node);
                }
                if (working.isEmpty())
                    return {};
            }
        }
    }
    if (!shrink)
        return working;

    // 2. Shorter leads.
    const KCutPath &path = cutPath();
    QList<KCutPathNode> result;
    // Holds pointers into working, which must therefore not be resized until cutPathNodes() has
    // run.
    QList<KLeadRepairPiece *> inner;
    for (int i = 0; i < working.size(); ++i) {
        KCutPathNode &node = working[i];
        // Kind -2 is matched with the lead-out record and -1 with the lead-in. Each works on a
        // copy that is stored only on success, so a lead that cannot be shortened enough keeps its
        // old record.
        if (node.kind == -2 && craft.contains(KCraftKey::leadOut)) {
            LeadCraftInfo lo = craftLeadOut(craft);
            if (node.shrinkUntilValid(path, lo))
                setCraftLeadOut(craft, lo);
            else
                result.append(node);
        } else if (node.kind == -1 && craft.contains(KCraftKey::leadIn)) {
            LeadCraftInfo li = craftLeadIn(craft);
            if (node.shrinkUntilValid(path, li))
                setCraftLeadIn(craft, li);
            else
                result.append(node);
        }
        // Every node is added, whatever its kind, so an index into inner is also an index into
        // working; the loop below relies on that.
        inner.append(&node);
    }
    // Runs after the loop so that craft already holds the shortened end leads.
    for (int index : edgeChain.cutPathNodes(craft, inner, path))
        result.append(working[index]);
    return result;
}
