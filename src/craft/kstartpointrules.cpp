/*
 * Finds a usable start corner for a closed contour, the lead-in angle there, and new places for
 * edge craft when a corner is replaced. The two lead functions read the corner angle stored in the
 * start point, so a moved start has to be stored together with its new va before they are asked.
 * Renumbering keeps indices, start point and positions in step, positions being fractions of their
 * edge.
 */
#include "kstartpointrules.h"

#include "kcornerangle.h"

#include <cmath>
#include <limits>

bool startPointOnVertex(const StartPointCraftInfo &sp)
{
    // Both ends count, because p = 1 on one edge is the same point as p = 0 on the next.
    return std::abs(sp.p) < 1e-8 || std::abs(sp.p - 1.0) < 1e-8;
}

LeadCraftInfo effectiveLeadIn(const KCraftMap &craft, bool inner)
{
    const StartPointCraftInfo sp = craftStartPoint(craft);
    LeadCraftInfo lead = craftLeadIn(craft);
    if (startPointOnVertex(sp))
        lead.a = leadAngleForCorner(sp.va, lead.oa, inner);
    return lead;
}

LeadCraftInfo effectiveLeadInAtStartPoint(const KCraftMap &craft, bool inner)
{
    LeadCraftInfo lead = craftLeadIn(craft);
    const StartPointCraftInfo sp = craftStartPoint(craft);
    lead.t = lead.ot;
    lead.a = lead.oa;
    if (startPointOnVertex(sp)) {
        lead.t = 1;
        lead.a = leadAngleForCorner(sp.va, lead.oa, inner);
    }
    return lead;
}

StartPointCraftInfo moveStartPointOffFlatCorner(const std::vector<KEdge> &edges, StartPointCraftInfo sp, bool inner,
                                                bool clockwise, bool isPolyline)
{
    const int n = int(edges.size());
    if (n == 0)
        return sp;
    int first = sp.idx;
    bool moved = false;
    int i = 0;
    if (isPolyline) {
        // An inner contour goes straight to the last vertex, which counts as the first step; with
        // n = 4 the walk tries 3, 2, 1 and ends at i = 3.
        if (inner && sp.va >= kFlatCornerAngle) {
            first = sp.idx;
            moved = true;
            sp.idx = n - 1;
            i = 1;
            sp.va = contourCornerAngle(edges, n - 1, clockwise);
        }
        while (sp.va >= kFlatCornerAngle && i < n - 1) {
            if (!moved) {
                first = sp.idx;
                moved = true;
            }
            sp.idx = inner ? sp.idx - 1 : sp.idx + 1;
            // Vertex indices stay on the contour whichever way they walk.
            sp.idx = ((sp.idx % n) + n) % n;
            ++i;
            sp.va = contourCornerAngle(edges, sp.idx, clockwise);
        }
    }
    // All vertices tried were flat, or there is a single edge: the angle is worked out again so
    // that idx and va still belong together.
    if ((sp.va >= kFlatCornerAngle && i == n - 1) || n == 1) {
        sp.idx = moved ? first : 0;
        sp.va = contourCornerAngle(edges, sp.idx, clockwise);
    }
    return sp;
}

KCraftMap renumberCraftEdges(const KCraftMap &source, int a, int b, int c, double d, double e)
{
    auto fraction = [](double x) { return std::isfinite(x) && x >= 0.0 && x <= 1.0; };
    if (a < 0 || b < 0 || c < 1 || !fraction(d) || !fraction(e))
        return source;
    KCraftMap result = source;
    const int shift = c - 1;
    auto mapped = [&](int k) { return k >= b ? k + shift : k; };
    // With b = 0 the corner closes the contour, and the new edges take the indices from 0 up, so
    // edge a moves as well: for a = 3, b = 0, c = 3, edge 0 becomes 2 and edge 3 becomes 5.
    const int ga = b != 0 ? a : a + shift;
    const int gb = b + shift;

    const CraftEdges old = craftEdges(source);
    CraftEdges moved;
    for (auto it = old.edges.cbegin(); it != old.edges.cend(); ++it) {
        EdgeCraftInfo entry = it.value();
        entry.idx = mapped(it.key());
        moved.edges.insert(mapped(it.key()), entry);
    }
    if (!moved.edges.contains(ga))
        moved.edges.insert(ga, EdgeCraftInfo());
    if (!moved.edges.contains(gb))
        moved.edges.insert(gb, EdgeCraftInfo());

    StartPointCraftInfo sp = craftStartPoint(result);
    if (sp.idx == a) {
        sp.idx = ga;
        // A start on the piece cut away lands on the new end: with d = 0.8, p = 0.4 becomes 0.5
        // and p = 0.9 becomes 1.
        sp.p = d > sp.p ? sp.p / d : 1.0;
    } else if (sp.idx == b) {
        sp.idx = gb;
        sp.p = sp.p > e ? (sp.p - e) / (1.0 - e) : 0.0;
    } else if (sp.idx >= b) {
        sp.idx += shift;
    }
    setCraftStartPoint(result, sp);

    // The edge before the corner keeps what lies before the cut.
    EdgeCraftInfo &before = moved.edges[ga];
    QMap<double, EdgeMicroJoint> joints;
    std::set<double> points;
    for (auto j = before.mjs.cbegin(); j != before.mjs.cend(); ++j)
        if (j.key() < d)
            joints.insert(j.key() / d, j.value());
    for (double q : before.cpts)
        if (q < d)
            points.insert(q / d);
    before.mjs = joints;
    before.cpts = points;

    // The edge after the corner keeps what lies behind the cut.
    EdgeCraftInfo &after = moved.edges[gb];
    joints.clear();
    points.clear();
    for (auto j = after.mjs.cbegin(); j != after.mjs.cend(); ++j)
        if (j.key() > e)
            joints.insert((j.key() - e) / (1.0 - e), j.value());
    for (double q : after.cpts)
        if (q > e)
            points.insert((q - e) / (1.0 - e));
    after.mjs = joints;
    after.cpts = points;

    setCraftEdges(result, moved);
    return result;
}
