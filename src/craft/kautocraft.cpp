/*
 * Places cooling points and micro-joints on a contour in two stages: positions are worked out as
 * fractions of the chain's total length, then addAtFractions turns them into an edge index and a
 * ratio on that edge. Both entry points clear their own kind of craft before they check the
 * settings, so refused settings leave none of it behind. The entity-wide record comes last,
 * because it depends on how many positions were really found.
 */
#include "kautocraft.h"

#include "geometry/klinehelpers.h"

#include <QtMath>

#include <QLineF>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

// A spacing below a micron gives no joints, and so do more joints than this
// on one contour.
constexpr double kMinSpacing = 0.001;
constexpr double kMaxJoints = 100000;

void addAtFractions(const KEdgeChain &chain, const QList<double> &fractions,
                    const std::function<void(int, double)> &add)
{
    if (fractions.isEmpty())
        return;
    const KCutPath path = chain.toCutPath();
    for (const KCutPathPosition &pos : path.positionsAtRatios(fractions))
        if (pos.found)
            add(pos.edgeIndex, pos.edgeRatio);
}

} // namespace

void applyAutoCoolPoints(KCraftMap &map, const KEdgeChain &chain, const AutoCoolPointSettings &settings)
{
    clearCraftCoolPoints(map);
    const std::vector<KEdge> &edges = chain.edges;
    const double total = chain.length;
    QList<double> fractions;
    // The tiny addition lets the strict b > d below accept a corner of exactly the set angle: with
    // 90, b lies just above π/2.
    const double b = (settings.cornerAngle + 1e-8) * M_PI / 180.0;
    if (settings.coolCorners && !edges.empty() && total > 0 && std::isfinite(b)) {
        double f = 0;
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            const KEdge &q = edges[i], &n = edges[i + 1];
            f += q.length() / total;
            if (q.hasFlag(KEdge::Link) || n.hasFlag(KEdge::Link) || n.hasFlag(KEdge::CoolPoint)
                || q.hasFlag(KEdge::Lead) || n.hasFlag(KEdge::Lead) || q.length() < 0.001 || n.length() < 0.001)
                continue;
            // Turning the next edge's start direction round gives the angle between the two sides:
            // π/2 at a square corner, π where the path runs straight on. A path that doubles back
            // on itself gives 0 and gets no point.
            const double d = angleDifference(q.endTangentAngle(), n.startTangentAngle() + M_PI);
            if (b > d && d > 0)
                fractions.append(f);
        }
        const KEdge &last = edges.back(), &first = edges.front();
        if (QLineF(last.endPoint(), first.startPoint()).length() < 0.001) {
            const double d = angleDifference(last.endTangentAngle(), first.startTangentAngle() + M_PI);
            if (b > d && d > 0)
                fractions.append(0.0);
        }
    }
    std::sort(fractions.begin(), fractions.end());
    // The closing corner was noted as 0.0; as 1.0 it falls at the end of the last edge, and the
    // list stays ascending.
    if (!fractions.isEmpty() && fractions.first() == 0.0) {
        fractions.removeFirst();
        fractions.append(1.0);
    }
    int placed = 0;
    addAtFractions(chain, fractions, [&](int idx, double p) {
        addCraftCoolPoint(map, idx, p);
        ++placed;
    });
    if (placed > 0 || settings.coolLeadIn)
        setCraftCoolPoint(map, settings.coolLeadIn);
}

void applyAutoMicroJoints(KCraftMap &map, const KEdgeChain &chain, const AutoMicroJointSettings &settings)
{
    clearCraftMicroJoints(map);
    const double w = settings.width;
    const double total = chain.length;
    if (!std::isfinite(w) || !(w > 0) || !(total > 0) || !std::isfinite(total))
        return;
    double s;
    if (settings.byCount) {
        if (!(settings.count >= 1) || !std::isfinite(settings.count))
            return;
        // Equal gaps before, between and after the joints: total 100, width 2 and count 4 give
        // gaps of 92 / 5 = 18.4 and a pitch s of 20.4.
        s = (total - w * settings.count) / (settings.count + 1) + w;
    } else {
        s = settings.interval;
        if (!(s > 0) || !std::isfinite(s))
            return;
    }
    if (w > s || !(s >= kMinSpacing) || !(total / s <= kMaxJoints))
        return;
    QList<double> fractions;
    // r is where a joint ends, so its width is taken off to record the start: in that example
    // 18.4, 38.8, 59.2 and 79.6 mm.
    for (double r = s / total; r < 1; r += s / total)
        fractions.append(r - w / total);
    EdgeMicroJoint joint;
    joint.ld = settings.lead;
    joint.l = w;
    joint.a = settings.avoid;
    int placed = 0;
    addAtFractions(chain, fractions, [&](int idx, double p) {
        addCraftMicroJoint(map, idx, p, joint);
        ++placed;
    });
    if (placed > 0) {
        MicroJointCraftInfo mj;
        mj.aa = settings.avoidAngle;
        mj.al = settings.avoidLength;
        setCraftMicroJoint(map, mj);
    }
}
