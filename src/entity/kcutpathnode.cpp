#include "kcutpathnode.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/kcurvesampling.h"
#include "geometry/klinehelpers.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// Exact distance from p to a line edge: a lower bound of what the edge's
// own nearest-point search (an iterative one for lines) gives.
double lineDistance(const KEdge &line, const QPointF &p)
{
    return segmentDistance(line.x1(), line.y1(), line.x2(), line.y2(), p);
}

// Distance from p to the path as the edges' nearest-point search gives it,
// where it is below `limit`; a line that lies farther than that (or than
// the nearest edge so far) is not searched, and the answer is then only
// known to be no less than `limit`.
double distanceToPath(const KCutPath &path, const QPointF &p, double limit)
{
    double best = std::numeric_limits<double>::infinity();
    for (const KEdge &e : path) {
        if (!e.isArc() && lineDistance(e, p) > std::min(best, limit) + 1e-12)
            continue;
        best = std::min(best, distance(e.nearestPoint(p), p));
    }
    return best;
}

// The owner's contour taken edge by edge, exactly, for the side test of a
// lead moved off its joint. Most leads keep well clear of their contour:
// for them the area ring at 1 um never meets the lead, and the answer is
// which side of the contour the lead lies on, which the exact edges give
// without sampling anything. Only a lead that comes within reach of the
// ring is sent to the sampled relate test.
class ExactContour
{
public:
    // False when the contour cannot be judged edge by edge (not finite, an
    // arc of more than one turn); the sampled tests answer then.
    bool reset(const KCutPath &contour)
    {
        m_edges.clear();
        m_ok = false;
        m_ringTolerance = std::numeric_limits<double>::quiet_NaN();
        if (contour.isEmpty())
            return false;
        m_edges.reserve(size_t(contour.size()));
        m_maxGap = 0.0;
        const KEdge *previous = nullptr;
        for (const KEdge &e : contour) {
            Piece p;
            p.arc = e.isArc();
            if (p.arc) {
                p.cx = e.centre().x();
                p.cy = e.centre().y();
                p.r = e.radius();
                p.a0 = e.startAngle();
                p.sweep = e.sweep();
                if (!finite({p.cx, p.cy, p.r, p.a0, p.sweep}) || !(p.r > 0.0)
                    || std::fabs(p.sweep) > 2.0 * M_PI + 1e-9)
                    return false;
            }
            const QPointF a = e.startPoint(), b = e.endPoint();
            p.ax = a.x();
            p.ay = a.y();
            p.bx = b.x();
            p.by = b.y();
            if (!finite({p.ax, p.ay, p.bx, p.by}))
                return false;
            if (previous)
                m_maxGap = std::max(m_maxGap, distance(previous->endPoint(), a));
            previous = &e;
            m_edges.push_back(p);
        }
        // The ring closes the contour from its end back to its start.
        m_maxGap = std::max(m_maxGap, distance(contour.last().endPoint(), contour.first().startPoint()));
        m_ok = std::isfinite(m_maxGap);
        return m_ok;
    }

    bool usable() const { return m_ok; }

    // How far the area ring sampled at this tolerance strays from the
    // edges: the deepest chord of its arcs and the widest joint it bridges.
    double ringReach(double tolerance)
    {
        if (!(m_ringTolerance == tolerance)) {
            double deepest = 0.0;
            for (const Piece &p : m_edges) {
                if (!p.arc)
                    continue;
                const int n = KCurveSampling::arcSegmentCount(p.a0, p.a0 + p.sweep, p.r, tolerance);
                deepest = std::max(deepest, p.r * (1.0 - std::cos(std::fabs(p.sweep) / (2.0 * n))));
            }
            m_ringReach = deepest + m_maxGap;
            m_ringTolerance = tolerance;
        }
        return m_ringReach;
    }

    // Whether a polyline comes within reach of the contour.
    bool comesWithin(const std::vector<QPointF> &line, double reach) const
    {
        if (line.empty())
            return false;
        double left = line.front().x(), right = left, bottom = line.front().y(), top = bottom;
        for (const QPointF &q : line) {
            left = std::min(left, q.x());
            right = std::max(right, q.x());
            bottom = std::min(bottom, q.y());
            top = std::max(top, q.y());
        }
        left -= reach;
        right += reach;
        bottom -= reach;
        top += reach;
        for (const Piece &p : m_edges) {
            double l, r, b, t;
            p.box(l, r, b, t);
            if (l > right || r < left || b > top || t < bottom)
                continue;
            if (line.size() == 1) {
                if (p.distanceTo(line.front()) <= reach)
                    return true;
                continue;
            }
            for (size_t i = 1; i < line.size(); ++i)
                if (p.distanceToSegment(line[i - 1], line[i]) <= reach)
                    return true;
        }
        return false;
    }

    // Whether a point well away from the contour lies inside it (non-zero
    // winding of the contour closed by its last joint).
    bool contains(const QPointF &q) const
    {
        double turn = 0.0;
        for (const Piece &p : m_edges)
            turn += p.turnAround(q);
        if (!m_edges.empty()) {
            const Piece &last = m_edges.back(), &first = m_edges.front();
            turn += chordTurn(last.bx, last.by, first.ax, first.ay, q);
        }
        return std::lround(turn / (2.0 * M_PI)) != 0;
    }

private:
    static bool finite(std::initializer_list<double> values)
    {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    }

    // Angle that the chord a -> b sweeps seen from q.
    static double chordTurn(double ax, double ay, double bx, double by, const QPointF &q)
    {
        const double ux = ax - q.x(), uy = ay - q.y(), vx = bx - q.x(), vy = by - q.y();
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    }

    static double pointToSegment(const QPointF &q, double ax, double ay, double bx, double by)
    {
        return segmentDistance(ax, ay, bx, by, q);
    }

    struct Piece
    {
        bool arc = false;
        double ax = 0, ay = 0, bx = 0, by = 0;
        double cx = 0, cy = 0, r = 0, a0 = 0, sweep = 0;

        // Whether the direction from the centre at angle phi lies on the arc.
        bool facing(double phi) const
        {
            if (std::fabs(sweep) >= 2.0 * M_PI - 1e-12)
                return true;
            double t = sweep >= 0.0 ? phi - a0 : a0 - phi;
            t = std::fmod(t, 2.0 * M_PI);
            if (t < 0.0)
                t += 2.0 * M_PI;
            return t <= std::fabs(sweep);
        }
        void box(double &l, double &rt, double &b, double &t) const
        {
            if (arc) {
                // The whole circle: loose, but only a filter.
                l = cx - r;
                rt = cx + r;
                b = cy - r;
                t = cy + r;
            } else {
                l = std::min(ax, bx);
                rt = std::max(ax, bx);
                b = std::min(ay, by);
                t = std::max(ay, by);
            }
        }
        double distanceTo(const QPointF &q) const
        {
            if (!arc)
                return pointToSegment(q, ax, ay, bx, by);
            if (facing(std::atan2(q.y() - cy, q.x() - cx)))
                return std::fabs(std::hypot(q.x() - cx, q.y() - cy) - r);
            return std::min(std::hypot(q.x() - ax, q.y() - ay), std::hypot(q.x() - bx, q.y() - by));
        }
        double distanceToSegment(const QPointF &s, const QPointF &e) const
        {
            if (!arc) {
                if (segmentsCross(s, e))
                    return 0.0;
                return std::min({pointToSegment(s, ax, ay, bx, by), pointToSegment(e, ax, ay, bx, by),
                                 pointToSegment(QPointF(ax, ay), s.x(), s.y(), e.x(), e.y()),
                                 pointToSegment(QPointF(bx, by), s.x(), s.y(), e.x(), e.y())});
            }
            // End points of either, the segment's crossings of the circle
            // and its point nearest the centre: the nearest approach is at
            // one of them.
            double best = std::min({distanceTo(s), distanceTo(e),
                                    pointToSegment(QPointF(ax, ay), s.x(), s.y(), e.x(), e.y()),
                                    pointToSegment(QPointF(bx, by), s.x(), s.y(), e.x(), e.y())});
            const double dx = e.x() - s.x(), dy = e.y() - s.y();
            const double len2 = dx * dx + dy * dy;
            if (!(len2 > 0.0))
                return best;
            const double fx = s.x() - cx, fy = s.y() - cy;
            const double tNear = std::clamp(-(fx * dx + fy * dy) / len2, 0.0, 1.0);
            const QPointF nearCentre(s.x() + tNear * dx, s.y() + tNear * dy);
            best = std::min(best, distanceTo(nearCentre));
            const double bq = fx * dx + fy * dy;
            const double cq = fx * fx + fy * fy - r * r;
            const double disc = bq * bq - len2 * cq;
            if (disc >= 0.0) {
                const double root = std::sqrt(disc);
                for (const double t : {(-bq - root) / len2, (-bq + root) / len2}) {
                    if (t < 0.0 || t > 1.0)
                        continue;
                    const double px = s.x() + t * dx, py = s.y() + t * dy;
                    if (facing(std::atan2(py - cy, px - cx)))
                        return 0.0;
                }
            }
            return best;
        }
        bool segmentsCross(const QPointF &s, const QPointF &e) const
        {
            auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
                const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
                return (v > 0.0) - (v < 0.0);
            };
            const int d1 = side(ax, ay, bx, by, s.x(), s.y());
            const int d2 = side(ax, ay, bx, by, e.x(), e.y());
            const int d3 = side(s.x(), s.y(), e.x(), e.y(), ax, ay);
            const int d4 = side(s.x(), s.y(), e.x(), e.y(), bx, by);
            // Touching and collinear cases are left to the distances.
            return d1 * d2 < 0 && d3 * d4 < 0;
        }
        // Angle this edge sweeps seen from q: its chord's, and a whole turn
        // more when q lies between the arc and its chord.
        double turnAround(const QPointF &q) const
        {
            double turn = chordTurn(ax, ay, bx, by, q);
            if (!arc)
                return turn;
            if (std::hypot(q.x() - cx, q.y() - cy) >= r)
                return turn;
            bool between = true;
            if (std::fabs(sweep) < 2.0 * M_PI - 1e-12) {
                const double mid = a0 + sweep / 2.0;
                const double mx = cx + r * std::cos(mid), my = cy + r * std::sin(mid);
                const double cu = (bx - ax) * (q.y() - ay) - (by - ay) * (q.x() - ax);
                const double cm = (bx - ax) * (my - ay) - (by - ay) * (mx - ax);
                between = (cu > 0.0) == (cm > 0.0);
            }
            if (between)
                turn += sweep >= 0.0 ? 2.0 * M_PI : -2.0 * M_PI;
            return turn;
        }
    };

    std::vector<Piece> m_edges;
    double m_maxGap = 0.0;
    bool m_ok = false;
    double m_ringTolerance = std::numeric_limits<double>::quiet_NaN();
    double m_ringReach = 0.0;
};

// The owner's contour as the side test takes it. The leads of one contour
// (lead-in and lead-out at one start point) are tested one after the other
// against the same contour, so the last contour's forms are kept and taken
// again only when the contour changes: its exact edges, its area ring (at
// the tolerance last asked for) and its containment ring.
struct OwnContourSamples
{
    KCutPath contour;
    ExactContour exact;
    double ringTolerance = std::numeric_limits<double>::quiet_NaN();
    KGeoRing ring;
    bool haveContainment = false;
    KGeoRing containment;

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
        kept.exact.reset(kept.contour);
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
            const double d = distanceToPath(loop, joint, std::min(best, 1e-5));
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
                // The moved lead as the relate test samples it (its pieces
                // are lines).
                std::vector<QPointF> line;
                bool straight = true;
                for (const KEdge &e : moved) {
                    straight = straight && !e.isArc();
                    line.push_back(e.startPoint());
                }
                line.push_back(moved.last().endPoint());
                const bool finiteLine = std::all_of(line.begin(), line.end(), [](const QPointF &q) {
                    return std::isfinite(q.x()) && std::isfinite(q.y());
                });
                const KCutPathPosition mid = moved.positionAtRatio(0.5);
                const QPointF probe = mid.found ? mid.point : moved.first().startPoint();
                if (straight && finiteLine && samples.exact.usable()
                    && !samples.exact.comesWithin(line, samples.exact.ringReach(d) + 1e-6)) {
                    // Clear of the contour's ring, the lead lies wholly on
                    // one side: which one, a point of it tells.
                    result = samples.exact.contains(probe) == hole;
                } else if (KCutPath::relateMeets(samples.areaRing(d), moved, 2.0 * d)) {
                    result = KCutPath::relate(samples.areaRing(d), hole ? "1*****F**" : "F*2******", moved,
                                              2.0 * d);
                } else {
                    // Within reach but not touching the ring either.
                    result = (samples.exact.usable() ? samples.exact.contains(probe) : samples.contains(probe)) == hole;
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
