// Lead-in and lead-out edges of a cut path, and the marks of invalid leads.

#include "kedgechain.h"

#include "kcraftgeometry_p.h"

#include "geometry/kcurvehelpers.h"

#include <QtMath>

#include <cmath>

namespace {

// Leads lie right of the travel direction when the clockwise and inner bits agree.
bool rightSide(bool clockwise, bool inner)
{
    return clockwise == inner;
}

void setLeadFlags(KEdge &edge, bool noLaser)
{
    edge.setFlag(KEdge::Lead);
    if (noLaser)
        edge.setFlag(KEdge::Link);
}

// The chord-form lead arc. An angle so near 0 or pi that the arc's radius
// passes the lead size limit gives the straight chord instead: the arc's
// centre would lie too far off for its ends to land on the contour.
KEdge arcThroughBulge(const QPointF &from, const QPointF &to, double bulge)
{
    const KBulgeArc arc = bulgeToArc(from.x(), from.y(), to.x(), to.y(), bulge);
    if (!(arc.r <= KCraftLimits::maxLeadSize))
        return KEdge::makeLine(from, to);
    return KEdge::makeArc(QPointF(arc.cx, arc.cy), arc.r, arc.a0, arc.a1 - arc.a0);
}

// Numbers a lead can be built from: finite, sizes within the limit and an
// angle of at most one turn either way.
bool buildableLead(const LeadCraftInfo &lead)
{
    return std::isfinite(lead.a) && std::isfinite(lead.ll) && std::isfinite(lead.al)
           && std::abs(lead.a) <= 2.0 * M_PI && std::abs(lead.ll) <= KCraftLimits::maxLeadSize
           && std::abs(lead.al) <= KCraftLimits::maxLeadSize;
}

// The inner-arc limit: on an arc of radius r the chord of a type-2 lead is at
// most r sin(a), so that the lead arc's radius stays within half of r.
void limitInnerArc(const KEdge &ref, LeadCraftInfo &lead, bool innerArcLimit)
{
    if (!innerArcLimit || !ref.isArc())
        return;
    const double limit = 2.0 * (ref.radius() / 2.0) * std::sin(lead.a);
    if (lead.al > limit)
        lead.al = limit;
}

} // namespace

QList<KEdge> lineLeadInEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double length,
                            bool noLaser)
{
    const double theta = ref.startTangentAngle();
    const double phi = rightSide(clockwise, inner) ? theta + angle : theta - angle;
    const QPointF ps = ref.startPoint();
    KEdge edge = KEdge::makeLine(ps - length * KCraftGeometry::unit(phi), ps);
    setLeadFlags(edge, noLaser);
    return {edge};
}

QList<KEdge> lineLeadOutEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double length,
                             bool noLaser)
{
    const double theta = ref.endTangentAngle();
    const double phi = rightSide(clockwise, inner) ? theta - angle : theta + angle;
    const QPointF pe = ref.endPoint();
    KEdge edge = KEdge::makeLine(pe, pe + length * KCraftGeometry::unit(phi));
    setLeadFlags(edge, noLaser);
    return {edge};
}

QList<KEdge> arcLeadInEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double value, bool noLaser,
                           bool chordForm)
{
    const bool s = rightSide(clockwise, inner);
    const double theta = ref.startTangentAngle();
    const QPointF ps = ref.startPoint();
    KEdge edge;
    if (chordForm) {
        const double phi = s ? theta + angle : theta - angle;
        const double bulge = s ? -std::tan(angle / 2.0) : std::tan(angle / 2.0);
        edge = arcThroughBulge(ps - value * KCraftGeometry::unit(phi), ps, bulge);
    } else {
        const double normal = s ? theta - M_PI_2 : theta + M_PI_2;
        const double endAngle = normal + M_PI;
        edge = KEdge::makeArc(ps + value * KCraftGeometry::unit(normal), value, s ? endAngle + angle : endAngle - angle,
                              s ? -angle : angle);
    }
    setLeadFlags(edge, noLaser);
    return {edge};
}

QList<KEdge> arcLeadOutEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double value, bool noLaser,
                            bool chordForm)
{
    const bool s = rightSide(clockwise, inner);
    const double theta = ref.endTangentAngle();
    const QPointF pe = ref.endPoint();
    KEdge edge;
    if (chordForm) {
        const double phi = s ? theta - angle : theta + angle;
        const double bulge = s ? -std::tan(angle / 2.0) : std::tan(angle / 2.0);
        edge = arcThroughBulge(pe, pe + value * KCraftGeometry::unit(phi), bulge);
    } else {
        const double normal = s ? theta - M_PI_2 : theta + M_PI_2;
        edge = KEdge::makeArc(pe + value * KCraftGeometry::unit(normal), value, normal + M_PI, s ? -angle : angle);
    }
    setLeadFlags(edge, noLaser);
    return {edge};
}

QList<KEdge> KEdgeChain::leadInEdges(const KEdge &ref, LeadCraftInfo &lead, bool innerArcLimit) const
{
    // A lead whose numbers are not finite cannot be placed; none is built.
    if (lead.t == 0 || !buildableLead(lead))
        return {};
    const bool cw = isClockwise();
    const bool inner = isNegative();
    switch (lead.t) {
    case 1:
        return lineLeadInEdge(ref, cw, inner, lead.a, lead.ll, lead.n);
    case 2:
        limitInnerArc(ref, lead, innerArcLimit);
        return arcLeadInEdge(ref, cw, inner, lead.a, lead.al, lead.n, true);
    default: {
        const QList<KEdge> arc = arcLeadInEdge(ref, cw, inner, lead.a, lead.al, lead.n, false);
        QList<KEdge> result = lineLeadInEdge(arc.first(), cw, inner, 0.0, lead.ll, lead.n);
        result.append(arc);
        return result;
    }
    }
}

QList<KEdge> KEdgeChain::leadOutEdges(const KEdge &ref, LeadCraftInfo &lead, bool innerArcLimit) const
{
    if (lead.t == 0 || !buildableLead(lead))
        return {};
    const bool cw = isClockwise();
    const bool inner = isNegative();
    switch (lead.t) {
    case 1:
        return lineLeadOutEdge(ref, cw, inner, lead.a, lead.ll, lead.n);
    case 2:
        limitInnerArc(ref, lead, innerArcLimit);
        return arcLeadOutEdge(ref, cw, inner, lead.a, lead.al, lead.n, true);
    default: {
        QList<KEdge> result = arcLeadOutEdge(ref, cw, inner, lead.a, lead.al, lead.n, false);
        result.append(lineLeadOutEdge(result.first(), cw, inner, 0.0, lead.ll, lead.n));
        return result;
    }
    }
}

void KEdgeChain::applyLeadIn(KCutPath &path, LeadCraftInfo &lead, bool innerArcLimit) const
{
    if (path.isEmpty())
        return;
    // The first edge of some length among the first six; zero-length cooling
    // points at the start are passed over.
    const KEdge *ref = &path.first();
    int seen = 0;
    for (const KEdge &e : path) {
        if (seen++ == 6)
            break;
        const QPointF a = e.startPoint(), b = e.endPoint();
        if (std::abs(a.x() - b.x()) >= 1e-4 || std::abs(a.y() - b.y()) >= 1e-4) {
            ref = &e;
            break;
        }
    }
    LeadCraftInfo work = lead;
    const QList<KEdge> built = leadInEdges(*ref, work, innerArcLimit);
    for (auto it = built.crbegin(); it != built.crend(); ++it)
        path.prepend(*it);
    lead.al = work.al;
}

void KEdgeChain::applyLeadOut(KCutPath &path, LeadCraftInfo &lead, bool innerArcLimit) const
{
    if (path.isEmpty())
        return;
    LeadCraftInfo work = lead;
    const QList<KEdge> built = leadOutEdges(path.last(), work, innerArcLimit);
    for (const KEdge &e : built)
        path.append(e);
    lead.al = work.al;
}

void KEdgeChain::markInvalidLeads(KCutPath &path, const QList<qint32> &indices) const
{
    if (path.isEmpty() || indices.isEmpty())
        return;
    QList<qint32> rest = indices;
    auto &edges = path.edges();
    if (!rest.isEmpty() && rest.first() == -1) {
        rest.removeFirst();
        for (auto it = edges.begin(); it != edges.end() && it->hasFlag(KEdge::Lead); ++it)
            it->setFlag(KEdge::InvalidLead);
    }
    if (!rest.isEmpty() && rest.last() == -2) {
        rest.removeLast();
        for (auto it = edges.rbegin(); it != edges.rend() && it->hasFlag(KEdge::Lead); ++it)
            it->setFlag(KEdge::InvalidLead);
    }
    if (rest.isEmpty())
        return;
    int run = -1;
    int current = 0;
    bool inRun = false;
    // The runs are counted after the lead-in: the walk starts past the whole
    // run of lead edges the path begins with (past the first edge when there
    // is none), so a lead-in of two edges does not count as a run inside.
    auto it = edges.begin();
    const bool startsWithLead = it->hasFlag(KEdge::Lead);
    ++it;
    while (startsWithLead && it != edges.end() && it->hasFlag(KEdge::Lead))
        ++it;
    for (; it != edges.end() && current < rest.size(); ++it) {
        if (!it->hasFlag(KEdge::Lead)) {
            if (inRun && run == rest[current])
                ++current;
            inRun = false;
            continue;
        }
        if (!inRun) {
            inRun = true;
            ++run;
            // Indices that name no run (negative or passed) are skipped.
            while (current < rest.size() && rest[current] < run)
                ++current;
            if (current >= rest.size())
                break;
        }
        if (run == rest[current])
            it->setFlag(KEdge::InvalidLead);
    }
}
