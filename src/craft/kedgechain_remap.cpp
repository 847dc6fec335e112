// Craft carried over onto new edges: each place (start point, micro-joint,
// cooling point) becomes a point on the old edges and is found again on the
// new ones as the nearest edge and the position on it.

#include "kedgechain.h"

#include "kcornerangle.h"
#include "geometry/klinehelpers.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool atVertex(double p)
{
    return std::abs(p) < 1e-8 || std::abs(p - 1.0) < 1e-8;
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

int wrapped(int i, int n)
{
    const int j = i % n;
    return j < 0 ? j + n : j;
}

// The point at fraction p of the edge (along its sweep for an arc).
QPointF pointAtFraction(const KEdge &edge, double p)
{
    if (!std::isfinite(p))
        p = 0.0;
    return edge.headToRatio(std::clamp(p, 0.0, 1.0)).endPoint();
}

// Exact distance from p to a line edge: a lower bound of what the edge's
// own nearest-point search gives.
double lineDistance(const KEdge &line, const QPointF &p)
{
    return segmentDistance(line.x1(), line.y1(), line.x2(), line.y2(), p);
}

// Steps 2 to 5 of the position search with the point already placed.
EdgePosition findOnEdges(const std::vector<KEdge> &newEdges, const QPointF &point, double givenP, bool round)
{
    EdgePosition result;
    if (newEdges.empty())
        return result;
    size_t best = 0;
    QPointF bestPoint = newEdges[0].nearestPoint(point);
    double bestDistance = distance(point, bestPoint);
    // A line's nearest point is searched iteratively; a line whose exact
    // distance already rules it out is passed over.
    const double tie = round ? 1.2e-6 : 0.0;
    for (size_t j = 1; j < newEdges.size(); ++j) {
        if (!newEdges[j].isArc() && lineDistance(newEdges[j], point) > bestDistance + tie + 1e-12)
            continue;
        const QPointF q = newEdges[j].nearestPoint(point);
        const double d = distance(point, q);
        // On a tie round corners take the later edge, square corners keep the earlier.
        if ((round && std::abs(d - bestDistance) < 1.2e-6) || d < bestDistance) {
            best = j;
            bestPoint = q;
            bestDistance = d;
        }
    }
    result.idx = qint32(best);
    const KEdge &b = newEdges[best];
    if (atVertex(givenP)) {
        result.p = distance(point, b.endPoint()) <= distance(point, b.startPoint()) ? 1.0 : 0.0;
    } else {
        const KEdgeProjection projection = b.projectPoint(bestPoint, 0.001);
        result.p = projection.found ? std::clamp(projection.ratio, 0.0, 1.0) : 0.0;
    }
    return result;
}

QLineF backRay(const KEdge &edge, const QPointF &v)
{
    return edge.isArc() ? arcTangentLine(edge, v) : QLineF(v, edge.startPoint());
}

QLineF forwardRay(const KEdge &edge, const QPointF &v)
{
    return edge.isArc() ? arcTangentLine(edge, v) : QLineF(v, edge.endPoint());
}

double leadExtent(const EdgeMicroJoint &joint)
{
    switch (joint.ld.t) {
    case 1:
        return joint.ld.ll;
    case 2:
        return joint.ld.al;
    case 3:
        return joint.ld.ll + joint.ld.al;
    default:
        return 0.0;
    }
}

} // namespace

QPointF mitreCornerPoint(const std::vector<KEdge> &edges, double l, int k)
{
    const int n = int(edges.size());
    if (n == 0)
        return QPointF();
    const int kk = wrapped(k, n);
    const KEdge &a = edges[size_t(kk == 0 ? n - 1 : kk - 1)];
    const KEdge &b = edges[size_t(kk)];
    const QPointF v = a.endPoint();
    const QLineF la = backRay(a, v);
    const QLineF lb = forwardRay(b, v);
    const double lenA = la.length(), lenB = lb.length();
    if (!(lenA > 0.0) || !(lenB > 0.0))
        return v;
    const QPointF u = (la.p2() - la.p1()) / lenA;
    const QPointF w = (lb.p2() - lb.p1()) / lenB;
    const double s = std::abs(l);
    const QPointF qa = u * s, qb = w * s;
    auto clockwiseTurn = [](const QPointF &d) { return QPointF(d.y(), -d.x()); };
    auto counterTurn = [](const QPointF &d) { return QPointF(-d.y(), d.x()); };
    const bool positive = u.x() * w.y() - u.y() * w.x() > 0.0;
    const QPointF ra = v + (positive ? clockwiseTurn(qa) : counterTurn(qa));
    const QPointF rb = v + (positive ? counterTurn(qb) : clockwiseTurn(qb));
    QPointF meet;
    const QLineF lineA(ra, ra + u), lineB(rb, rb + w);
    if (lineA.intersects(lineB, &meet) == QLineF::NoIntersection)
        return ra; // a straight corner: the offset side itself
    return meet;
}

EdgePosition KEdgeChain::remapPosition(const std::vector<KEdge> &newEdges, const EdgePosition &pos,
                                       const CompensateCraftInfo &cs) const
{
    if (edges.empty() || newEdges.empty())
        return pos;
    const KEdge &old = edges[size_t(wrapped(pos.idx, int(edges.size())))];
    return findOnEdges(newEdges, pointAtFraction(old, pos.p), pos.p, cs.r);
}

EdgePosition KEdgeChain::remapStartPoint(const std::vector<KEdge> &newEdges, const EdgePosition &pos,
                                         const CompensateCraftInfo &cs, const StartPointCraftInfo &sp) const
{
    if (edges.empty() || newEdges.empty())
        return pos;
    const KEdge &old = edges[size_t(wrapped(pos.idx, int(edges.size())))];
    QPointF point = pointAtFraction(old, pos.p);
    // A start on a convex corner of a contour grown with square corners goes
    // to the corner of the grown outline.
    if (atVertex(sp.p) && !cs.r && isClosed() && cs.l > 0.0 && sp.va < M_PI && sp.va >= 0.0)
        point = mitreCornerPoint(edges, cs.l, std::abs(sp.p - 1.0) < 1e-8 ? sp.idx + 1 : sp.idx);
    return findOnEdges(newEdges, point, pos.p, cs.r);
}

KCraftMap KEdgeChain::remapCraft(const std::vector<KEdge> &newEdges, const KCraftMap &craft, bool moveStart,
                                 bool moveJoints, bool moveCool) const
{
    KCraftMap result = craft;
    if (edges.empty() || newEdges.empty())
        return result;
    const CompensateCraftInfo cs = hasCraftCompensate(craft) ? craftCompensate(craft) : CompensateCraftInfo();

    if (moveStart) {
        StartPointCraftInfo sp = craftStartPoint(craft);
        if (isClosed() && atVertex(sp.p) && std::abs(sp.va + 1.0) < 1e-8)
            sp.va = contourCornerAngle(edges, std::abs(sp.p - 1.0) < 1e-8 ? sp.idx + 1 : sp.idx, isClockwise());
        EdgePosition at;
        at.idx = sp.idx;
        at.p = sp.p;
        const EdgePosition moved = remapStartPoint(newEdges, at, cs, sp);
        sp.idx = moved.idx;
        sp.p = moved.p;
        setCraftStartPoint(result, sp);
    }

    const CraftEdges old = craftEdges(craft);
    if (!old.edges.isEmpty() && (moveJoints || moveCool)) {
        CraftEdges rebuilt;
        for (auto it = old.edges.cbegin(); it != old.edges.cend(); ++it) {
            if (moveJoints) {
                for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j) {
                    EdgePosition at;
                    at.idx = it.key();
                    at.p = j.key();
                    const EdgePosition to = remapPosition(newEdges, at, cs);
                    EdgeCraftInfo &entry = rebuilt.edges[to.idx];
                    const auto there = entry.mjs.constFind(to.p);
                    // Two joints on one place: the shorter lead stays.
                    if (there == entry.mjs.constEnd() || leadExtent(j.value()) < leadExtent(there.value()))
                        entry.mjs.insert(to.p, j.value());
                }
            }
            if (moveCool) {
                for (double q : it.value().cpts) {
                    EdgePosition at;
                    at.idx = it.key();
                    at.p = q;
                    const EdgePosition to = remapPosition(newEdges, at, cs);
                    rebuilt.edges[to.idx].cpts.insert(to.p);
                }
            }
        }
        setCraftEdges(result, rebuilt);
    }
    return result;
}
