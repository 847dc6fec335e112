// Lead candidates for a moved start point, and the shortening of the
// re-entry leads of micro-joints, on the compensated contour.

#include "kedgechain.h"

#include "kcornerangle.h"
#include "kcraftgeometry_p.h"

#include <QPair>

#include <cmath>

namespace {

using KCraftGeometry::edgesLength;

bool atVertex(double p)
{
    return std::abs(p) < 1e-8 || std::abs(p - 1.0) < 1e-8;
}

double leadExtent(const LeadCraftInfo &ld)
{
    switch (ld.t) {
    case 1:
        return ld.ll;
    case 2:
        return ld.al;
    case 3:
        return ld.ll + ld.al;
    default:
        return 0.0;
    }
}

// The contour the lead repair works on: the compensated edges when the map
// asks for compensation and it gives some, else the chain's own edges.
std::vector<KEdge> repairContour(const KEdgeChain &chain, const KCraftMap &craft, double tolerance,
                                 CompensateCraftInfo &cs)
{
    cs = CompensateCraftInfo();
    if (!hasCraftCompensate(craft))
        return chain.edges;
    cs = craftCompensate(craft);
    std::vector<KEdge> e = chain.compensated(cs, tolerance);
    return e.empty() ? chain.edges.toVector() : e;
}

// Joints of the edge craft placed on the contour E (carried over when the
// map is compensated); on one place the shorter lead stays. origin gives,
// for each placed joint, where it sits in the edge craft it came from.
CraftEdges placedJoints(const KEdgeChain &chain, const CraftEdges &info, const std::vector<KEdge> &contour,
                        const CompensateCraftInfo &cs, bool carry,
                        QMap<QPair<int, double>, QPair<int, double>> *origin = nullptr)
{
    CraftEdges placed;
    for (auto it = info.edges.cbegin(); it != info.edges.cend(); ++it) {
        for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j) {
            EdgePosition at;
            at.idx = it.key();
            at.p = j.key();
            const EdgePosition to = carry ? chain.remapPosition(contour, at, cs) : at;
            EdgeCraftInfo &entry = placed.edges[to.idx];
            const auto there = entry.mjs.constFind(to.p);
            if (there == entry.mjs.constEnd() || leadExtent(j.value().ld) < leadExtent(there.value().ld)) {
                entry.mjs.insert(to.p, j.value());
                if (origin)
                    origin->insert(qMakePair(int(to.idx), to.p), qMakePair(int(it.key()), j.key()));
            }
        }
    }
    return placed;
}

} // namespace

MicroJointSpanMap compensatedMicroJointSpans(const KEdgeChain &chain, const KCraftMap &given)
{
    if (!hasCraftMicroJoint(given) || chain.edges.empty())
        return {};
    KCraftMap craft = given;
    dropUnplaceableCraft(craft, chain.edges);
    CompensateCraftInfo cs;
    const std::vector<KEdge> contour = repairContour(chain, craft, 0.05, cs);
    const double length = edgesLength(contour);
    const CraftEdges placed = placedJoints(chain, craftEdges(craft), contour, cs, hasCraftCompensate(craft));
    MicroJointSpanMap spans = microJointSpans(placed, contour);
    if (!spans.isEmpty())
        mergeMicroJointSpans(spans, length);
    return spans;
}

void KEdgeChain::forEachLeadCandidate(const KCraftMap &given, QList<StartPointCraftInfo> &candidates,
                                      const KLeadCandidateCallback &callback) const
{
    if (!isClosed() || edges.empty() || !callback)
        return;
    KCraftMap craft = given;
    dropUnplaceableCraft(craft, edges);
    CompensateCraftInfo cs;
    const std::vector<KEdge> contour = repairContour(*this, craft, 0.001, cs);
    const double length = edgesLength(contour);
    if (!(length > 0.0) || !std::isfinite(length))
        return;

    KCutPath base(contour);
    if (hasCraftMicroJoint(craft)) {
        MicroJointSpanMap spans = compensatedMicroJointSpans(*this, craft);
        const MicroJointCraftInfo mj = craftMicroJoint(craft);
        applyMicroJointGaps(base, spans, mj.aa, mj.al);
    }
    const bool withLeadIn = craft.contains(KCraftKey::leadIn);
    const bool withLeadOut = craft.contains(KCraftKey::leadOut);

    for (StartPointCraftInfo &c : candidates) {
        KCutPath path = base;
        if (atVertex(c.p) && std::abs(c.va + 1.0) < 1e-8)
            c.va = contourCornerAngle(edges, std::abs(c.p - 1.0) < 1e-8 ? c.idx + 1 : c.idx, isClockwise());
        // A candidate on an edge this contour does not have is passed over.
        if (c.idx < 0 || size_t(c.idx) >= edges.size() || !std::isfinite(c.p))
            continue;
        EdgePosition at;
        at.idx = c.idx;
        at.p = c.p;
        const EdgePosition on = hasCraftCompensate(craft) ? remapStartPoint(contour, at, cs, c) : at;
        StartPointCraftInfo placed = c;
        placed.idx = on.idx;
        placed.p = on.p;
        rotateToStart(path, startPointRatio(placed, contour), craft);
        if (withLeadIn) {
            LeadCraftInfo li = craftLeadIn(craft);
            applyLeadIn(path, li, false);
        }
        if (withLeadOut) {
            LeadCraftInfo lo = craftLeadOut(craft);
            applyLeadOut(path, lo, false);
        }
        QList<KEdge> leadIn, leadOut;
        for (const KEdge &e : path) {
            if (!e.hasFlag(KEdge::Lead))
                break;
            leadIn.append(e);
        }
        for (auto it = path.edges().crbegin(); it != path.edges().crend() && it->hasFlag(KEdge::Lead); ++it)
            leadOut.prepend(*it);
        // A path of lead edges only counts them once, as its lead-in.
        if (leadIn.size() == path.size())
            leadOut.clear();
        QPointF joint = path.isEmpty() ? QPointF() : path.first().startPoint();
        if (!leadIn.isEmpty())
            joint = leadIn.last().endPoint();
        else if (!leadOut.isEmpty())
            joint = leadOut.first().startPoint();
        QList<KEdge> leads = leadIn + leadOut;
        StartPointCraftInfo asked = c;
        if (!callback(asked, leads, joint, path))
            return;
    }
}

QList<int> KEdgeChain::cutPathNodes(KCraftMap &craft, const QList<KLeadRepairPiece *> &pieces,
                                    const KCutPath &path) const
{
    QList<int> stayInvalid;
    if (edges.empty())
        return stayInvalid;
    KCraftMap checked = craft;
    dropUnplaceableCraft(checked, edges);
    CompensateCraftInfo cs;
    const std::vector<KEdge> contour = repairContour(*this, checked, 0.05, cs);
    const double length = edgesLength(contour);
    const bool carry = hasCraftCompensate(checked);
    // A contour the compensation parts is cut as several loops, each with a
    // lead run of its own besides the joints' re-entries: which inner run
    // belongs to which joint is not known here, so none is shortened.
    if (carry && compensatedLoops(cs, 0.05).size() > 1) {
        for (int index = 0; index < pieces.size(); ++index)
            if (pieces[index] && pieces[index]->pieceKind() >= 0)
                stayInvalid.append(index);
        return stayInvalid;
    }
    CraftEdges working = craftEdges(checked);

    // Joints on the contour, their spans, and the groups of joints per span.
    QList<QPair<int, double>> groupLeads; // where the first joint of each group sits in working
    MicroJointSpanMap spans;
    if (checked.contains(KCraftKey::edges) && length > 0.0 && std::isfinite(length)) {
        QMap<QPair<int, double>, QPair<int, double>> origin;
        const CraftEdges placed = placedJoints(*this, working, contour, cs, carry, &origin);
        spans = microJointSpans(placed, contour);
        if (spans.isEmpty())
            return stayInvalid; // the map stays as it is
        mergeMicroJointSpans(spans, length);

        const QList<double> keys = spans.keys();
        int current = 0;
        bool building = false;
        double before = 0.0;
        for (size_t i = 0; i < contour.size() && current < keys.size(); ++i) {
            const auto entry = placed.edges.constFind(int(i));
            if (entry != placed.edges.cend()) {
                for (auto j = entry->mjs.cbegin(); j != entry->mjs.cend() && current < keys.size(); ++j) {
                    const double ratio = (before + j.key() * contour[i].length()) / length;
                    if (std::abs(ratio - keys[current]) < 1e-6) {
                        building = true;
                        groupLeads.append(origin.value(qMakePair(int(i), j.key())));
                        ++current;
                    } else if (!building) {
                        // A joint before the first span's key has no group.
                    }
                }
            }
            before += contour[i].length();
        }
    }

    // The kinds count lead runs from the start point; the groups count spans
    // from ratio 0. The kinds are turned into span numbers here, for the
    // pairing only: the pieces keep their kinds.
    int shift = 0;
    const int n = spans.size();
    if (n > 0) {
        StartPointCraftInfo sp = craftStartPoint(checked);
        EdgePosition at;
        at.idx = sp.idx;
        at.p = sp.p;
        const EdgePosition on = carry ? remapPosition(contour, at, cs) : at;
        sp.idx = on.idx;
        sp.p = on.p;
        MicroJointSpanMap rotated = spans;
        const double d = startAfterMicroJoint(startPointRatio(sp, contour), rotated, length);
        bool wrapped = false;
        if (d != 0.0) {
            rotateMicroJointSpans(rotated, d);
            mergeMicroJointSpans(rotated, length);
            const auto last = std::prev(rotated.cend());
            wrapped = last.key() < 1.0 && last.key() + last.value().width / length > 1.0;
            rotateMicroJointSpans(rotated, 1.0 - d);
        }
        for (auto it = rotated.cbegin(); it != rotated.cend(); ++it)
            if (it.key() <= d)
                ++shift;
        if (wrapped)
            --shift;
    }

    for (int index = 0; index < pieces.size(); ++index) {
        KLeadRepairPiece *piece = pieces[index];
        if (!piece)
            continue;
        int k = piece->pieceKind();
        if (k < 0 || n == 0)
            continue;
        k = k < n - shift ? k + shift : k + shift - n;
        if (k < 0 || k >= groupLeads.size())
            continue;
        const QPair<int, double> where = groupLeads[k];
        EdgeCraftInfo &entry = working.edges[where.first];
        auto joint = entry.mjs.find(where.second);
        if (joint == entry.mjs.end())
            continue;
        LeadCraftInfo ld = joint->ld;
        if (piece->shrinkUntilValid(path, ld))
            joint->ld = ld;
        else
            stayInvalid.append(index);
    }
    setCraftEdges(craft, working);
    return stayInvalid;
}
