#include "kcutpathnode.h"

#include "geometry/kcurvehelpers.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString keyCompensatedPath = QStringLiteral("compensateCutPath");

KCutPathNode::NeighbourQuery &neighbourQuery()
{
    static KCutPathNode::NeighbourQuery query;
    return query;
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The compensated cut path a neighbour carries during a check, or nullptr.
const KCutPath *compensatedPathOf(const KEntity &entity)
{
    const auto it = entity.craft.constFind(keyCompensatedPath);
    if (it == entity.craft.constEnd() || it->userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<const KCutPath *>(it->value<void *>());
}

double distanceToPath(const KCutPath &path, const QPointF &p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const KEdge &e : path)
        best = std::min(best, distance(e.nearestPoint(p), p));
    return best;
}

// The owner's contour sampled for the side test of its leads. The leads of
// one contour (lead-in and lead-out at one start point) are tested one after
// the other against the same contour, so the last contour's samples are kept
// and taken again only when the contour changes: its line for the crossing
// test and its area ring (at the tolerance last asked for).
struct OwnContourSamples
{
    KCutPath contour;
    bool haveLine = false;
    KGeoLinestring line;
    double ringTolerance = std::numeric_limits<double>::quiet_NaN();
    KGeoRing ring;
    bool haveContainment = false;
    KGeoRing containment;

    const KGeoLinestring &crossingLine()
    {
        if (!haveLine) {
            line = KCutPath::intersectionLine(contour);
            haveLine = true;
        }
        return line;
    }
    bool contains(const QPointF &p)
    {
        if (!haveContainment) {
            containment = contour.containmentRing();
            haveContainment = true;
        }
        return KCutPath::containsPoint(containment, p);
    }
    const KGeoRing &areaRing(double tolerance)
    {
        if (!(ringTolerance == tolerance)) {
            ring = KCutPath::relateRing(contour, tolerance);
            ringTolerance = tolerance;
        }
        return ring;
    }
};

OwnContourSamples &ownContourSamples(const KCutPath &contour)
{
    thread_local OwnContourSamples kept;
    if (!(kept.contour == contour)) {
        kept.contour = contour;
        kept.haveLine = false;
        kept.haveContainment = false;
        kept.ringTolerance = std::numeric_limits<double>::quiet_NaN();
    }
    return kept;
}

} // namespace

KCutPath KCutPathNode::ownContour(const KCutPath &path) const
{
    // A closed owner's lead is judged against the contour it was cut from,
    // micro-joint gaps included: the path without its leads lacks the gaps
    // that re-entry leads replace, and its ring would close each of them
    // with a chord. A parted contour gives the loop the lead joins.
    if (owner && owner->isClosed() && !edges.isEmpty()) {
        const KCutPath *nearest = nullptr;
        double best = std::numeric_limits<double>::infinity();
        const QList<KCutPath> loops = owner->cutContours();
        for (const KCutPath &loop : loops) {
            const double d = distanceToPath(loop, joint);
            if (d < best) {
                best = d;
                nearest = &loop;
            }
        }
        // A contour the joint does not lie on belongs to another path.
        if (nearest && best < 1e-5)
            return *nearest;
    }
    return path.withoutLeadEdges();
}

KCutPathNode::NeighbourQuery KCutPathNode::setNeighbourQuery(NeighbourQuery query)
{
    NeighbourQuery previous = std::move(neighbourQuery());
    neighbourQuery() = std::move(query);
    return previous;
}

KCutPath KCutPathNode::leadEdgePath() const
{
    KCutPath path;
    for (const auto &it : leadEdges)
        path.append(*it);
    return path;
}

QList<KCutPathNode> KCutPathNode::leadNodes(const KCutPath &path, const KEntity *owner, bool endsOnly)
{
    QList<KCutPathNode> result;
    if (path.isEmpty())
        return result;
    const int n = path.size();
    const auto &list = path.edges();
    auto isLead = [](KCutPath::const_iterator it) { return it->hasFlag(KEdge::Lead); };

    // 1. Lead-in.
    QList<KCutPath::const_iterator> inEdges;
    if (isLead(list.cbegin())) {
        KCutPathNode node;
        node.kind = -1;
        node.owner = owner;
        node.leadEdges.append(list.cbegin());
        if (n > 1 && isLead(std::next(list.cbegin())))
            node.leadEdges.append(std::next(list.cbegin()));
        node.edges = node.leadEdgePath();
        node.joint = node.edges.last().endPoint();
        inEdges = node.leadEdges;
        result.append(node);
    }
    // 2. Lead-out, put in front.
    QList<KCutPath::const_iterator> outEdges;
    const auto last = std::prev(list.cend());
    if (isLead(last)) {
        KCutPathNode node;
        node.kind = -2;
        node.owner = owner;
        node.firstEdgeIndex = n - 1;
        if (n > 1 && isLead(std::prev(last))) {
            node.leadEdges.append(std::prev(last));
            node.firstEdgeIndex = n - 2;
        }
        node.leadEdges.append(last);
        node.edges = node.leadEdgePath();
        node.joint = node.edges.first().startPoint();
        outEdges = node.leadEdges;
        result.prepend(node);
    }
    if (endsOnly)
        return result;
    // 3. Inner pieces.
    int number = 0;
    int i = 0;
    for (auto it = list.cbegin(); it != list.cend(); ++it, ++i) {
        if (!isLead(it) || inEdges.contains(it) || outEdges.contains(it))
            continue;
        KCutPathNode node;
        node.kind = number++;
        node.owner = owner;
        node.firstEdgeIndex = i;
        node.leadEdges.append(it);
        const auto next = std::next(it);
        if (n > 1 && next != list.cend() && isLead(next) && !outEdges.contains(next)) {
            node.leadEdges.append(next);
            ++it;
            ++i;
        }
        node.edges = node.leadEdgePath();
        node.joint = node.edges.last().endPoint();
        result.append(node);
    }
    return result;
}

KCutPathNode KCutPathNode::fromLeadEdges(const KCutPath &path, const KEntity *owner)
{
    KCutPathNode node;
    node.kind = -3;
    node.owner = owner;
    const auto &list = path.edges();
    auto it = list.cbegin();
    for (; it != list.cend() && it->hasFlag(KEdge::Lead); ++it)
        node.leadEdges.append(it);
    const bool firstRun = !node.leadEdges.isEmpty();
    if (firstRun)
        node.joint = node.leadEdges.last()->endPoint();
    // A path of lead edges only: the first run holds them all.
    if (it != list.cend()) {
        auto back = std::prev(list.cend());
        while (back != list.cbegin() && back->hasFlag(KEdge::Lead))
            --back;
        QList<KCutPath::const_iterator> tail;
        for (auto t = std::next(back); t != list.cend(); ++t)
            tail.append(t);
        if (!firstRun && !tail.isEmpty())
            node.joint = tail.first()->startPoint();
        node.leadEdges.append(tail);
    }
    node.edges = node.leadEdgePath();
    return node;
}

void KCutPathNode::findNearbyEntities()
{
    nearby.clear();
    if (edges.isEmpty() || !neighbourQuery())
        return;
    QRectF box;
    for (const KEdge &e : edges)
        box = box.united(e.boundingRect());
    for (const KEntityHandle &h : neighbourQuery()(box, owner)) {
        if (!h || (owner && h->order == owner->order))
            continue;
        nearby.push_back(h);
    }
}

bool KCutPathNode::compensate(const KCutPath &path, bool pruneNearby)
{
    bool result = true;
    std::list<KEntityHandle> clear;
    // 1. Neighbours' compensated cut paths.
    for (const KEntityHandle &h : nearby) {
        const KCutPath *other = compensatedPathOf(*h);
        if (other && !other->isEmpty() && KCutPath::intersects(*other, edges, false))
            result = false;
        else
            clear.push_back(h);
    }
    // 2. Neighbours' own contours.
    if (result && !nearby.empty()) {
        for (const KEntityHandle &h : nearby) {
            if (!KCutPath::intersectionPoints(h->cutPath().withoutLeadEdges(), edges).isEmpty()) {
                clear.remove(h);
                result = false;
            }
        }
    }
    // 3. Only the obstructing neighbours stay.
    if (pruneNearby)
        for (const KEntityHandle &h : clear)
            nearby.remove(h);
    // 4. The owner's own contour.
    if (result && owner && !edges.isEmpty()) {
        const KCutPath own = ownContour(path);
        if (owner->isClosed()) {
            const double total = edges.length();
            const double d = std::min(total / 10.0, 0.001);
            double a = 0.0;
            if (edges.size() == 2 || edges.last().isArc()) {
                const KEdge &h = edges.first().isArc() ? edges.first() : edges.last();
                a = isLeadOut() ? h.startTangentAngle() : h.endTangentAngle();
                const bool differ = owner->isClockwise() != owner->isNegative();
                a += differ ? M_PI_2 : -M_PI_2;
            } else {
                a = edges.first().startTangentAngle() + (isLeadOut() ? 0.0 : M_PI);
            }
            KCutPath moved;
            if (d > 0.0) {
                for (const KEdge &e : edges.discretized(2.0 * d))
                    moved.append(e.translated(2.0 * d * std::cos(a), 2.0 * d * std::sin(a)));
            }
            const bool hole = owner->isNegative();
            if (!moved.isEmpty() && !own.isEmpty()) {
                OwnContourSamples &samples = ownContourSamples(own);
                if (KCutPath::intersectionPoints(samples.crossingLine(), moved).isEmpty()) {
                    // Crossing nothing, the lead lies wholly on one side:
                    // which one, a point of it tells.
                    const KCutPathPosition mid = moved.positionAtRatio(0.5);
                    const QPointF probe = mid.found ? mid.point : moved.first().startPoint();
                    result = samples.contains(probe) == hole;
                } else {
                    result = KCutPath::relate(samples.areaRing(d), hole ? "1*****F**" : "F*2******", moved,
                                              2.0 * d);
                }
            }
        } else {
            for (const QPointF &p : KCutPath::intersectionPoints(own, edges))
                if (distance(p, joint) > 1e-4)
                    result = false;
        }
    }
    valid = result;
    return result;
}

double KCutPathNode::nearestObstacleDistance() const
{
    if (edges.isEmpty())
        return -1.0;
    const QPointF ref = isLeadOut() ? edges.last().startPoint() : edges.first().endPoint();
    double best = std::numeric_limits<double>::max();
    auto consider = [&](const QList<QPointF> &points) {
        for (const QPointF &p : points) {
            const double d = distance(ref, p);
            if (d > 1e-4 && d < best)
                best = d;
        }
    };
    for (const KEntityHandle &h : nearby)
        consider(KCutPath::intersectionPoints(h->cutPath(), edges));
    if (contour && !contour->toPolygon(0.05).isEmpty())
        consider(KCutPath::intersectionPoints(*contour, edges));
    return best == std::numeric_limits<double>::max() ? -1.0 : best;
}

void KCutPathNode::resetJoint()
{
    if (edges.isEmpty())
        return;
    joint = isLeadOut() ? edges.first().startPoint() : edges.last().endPoint();
}

bool KCutPathNode::shrink()
{
    if (edges.isEmpty())
        return false;
    KEdge *changed = isLeadOut() ? &edges.last() : &edges.first();
    if (singleArc()) {
        const KEdge arc = edges.first();
        const double bulge = std::tan(arc.sweep() / 4.0);
        const QPointF s = arc.startPoint(), e = arc.endPoint();
        const QPointF mid = (s + e) / 2.0;
        const QPointF from = isLeadOut() ? s : mid;
        const QPointF to = isLeadOut() ? mid : e;
        const KBulgeArc b = bulgeToArc(from.x(), from.y(), to.x(), to.y(), bulge);
        KEdge halved = KEdge::makeArc(QPointF(b.cx, b.cy), b.r, b.a0, b.a1 - b.a0);
        halved.setFlags(arc.flags());
        edges.first() = halved;
    } else {
        const double d = nearestObstacleDistance();
        const double len = changed->length();
        // Half the obstacle distance, or half the edge when that is no shorter.
        const double keep = d > 0.0 && d / 2.0 < len ? d / 2.0 : len / 2.0;
        if (isLeadOut()) {
            keepEdgeHead(*changed, keep);
        } else {
            KEdge rest = *changed;
            rest.splitAt(len - keep);
            *changed = rest;
        }
    }
    resetJoint();
    const KEdge &c = isLeadOut() ? edges.last() : edges.first();
    return distance(c.startPoint(), c.endPoint()) >= 1e-4;
}

bool KCutPathNode::shrinkUntilValid(const KCutPath &path, LeadCraftInfo &record)
{
    const KCutPath own = ownContour(path);
    contour = &own;
    // The lead as it was, to go back to when no shortening helps.
    const KCutPath asItWas = edges;
    bool ok = false;
    // Every step at least halves the changed edge; the cap only guards
    // against edges that do not shorten (a degenerate arc).
    for (int step = 0; step < 200; ++step) {
        if (!shrink())
            break;
        if (singleArc())
            findNearbyEntities();
        if (compensate(path, true)) {
            if (singleArc()) {
                KCutPathNode further = *this;
                if (further.shrink()) {
                    further.findNearbyEntities();
                    if (further.compensate(path, true))
                        *this = further;
                }
            }
            ok = true;
            break;
        }
    }
    if (ok) {
        valid = true;
        if (singleArc()) {
            record.al = distance(edges.first().startPoint(), edges.first().endPoint());
        } else {
            const KEdge &c = isLeadOut() ? edges.last() : edges.first();
            record.ll = distance(c.startPoint(), c.endPoint());
        }
    } else {
        edges = asItWas;
        resetJoint();
        valid = false;
    }
    contour = nullptr;
    return ok;
}
