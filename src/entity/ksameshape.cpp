/*
 * Decides whether two contours have the same shape and which edge of the second corresponds to the
 * start of the first. Both are reduced to sampled points, a convex hull and the smallest enclosing
 * rectangle; the turn between the rectangles carries the first contour's start onto the second,
 * and the edge lists are then compared from there. The first contour's rectangle is kept between
 * calls, so clearSameShapeCache has to be called before comparing against a different first
 * contour. virtualLeadLine is independent of this and computes a lead-in line from the craft data.
 */
#include "ksameshape.h"

#include "craft/kcornerangle.h"
#include "craft/kcraftmap.h"
#include "geometry/kcurvehelpers.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstdio>

namespace bg = boost::geometry;

namespace {

// The reference rectangle of the current batch (GUI thread only).
std::vector<QPointF> &referenceRectangle()
{
    static std::vector<QPointF> rectangle;
    return rectangle;
}

QPointF turned(const QPointF &p, double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2.0;
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

namespace KSameShape {

std::vector<QPointF> sampleEdgePoints(const std::vector<KEdge> &edges, double tolerance)
{
    std::vector<QPointF> points;
    for (const KEdge &edge : edges) {
        if (edge.hasFlag(KEdge::Lead))
            continue;
        if (edge.isArc()) {
            const QPolygonF arc = arcToPolygon(edge.centre().x(), edge.centre().y(), edge.radius(), edge.startAngle(),
                                               edge.startAngle() + edge.sweep(), tolerance);
            points.insert(points.end(), arc.cbegin(), arc.cend());
        } else {
            // A line gives only its start, as its end is normally the start of the next edge; a
            // line at the end of the list has its end added after the loop.
            points.push_back(edge.startPoint());
        }
    }
    if (!edges.empty() && !edges.back().isArc())
        points.push_back(edges.back().endPoint());
    return points;
}

std::vector<QPointF> convexHullPoints(const std::vector<QPointF> &points)
{
    using Point = bg::model::d2::point_xy<double>;
    bg::model::multi_point<Point> cloud;
    for (const QPointF &p : points) {
        if (finitePoint(p))
            cloud.push_back(Point(p.x(), p.y()));
    }
    std::vector<QPointF> hull;
    if (cloud.empty())
        return hull;
    bg::model::polygon<Point> ring;
    bg::convex_hull(cloud, ring);
    // Boost polygons are closed by default, so the first hull point appears again at the end;
    // minAreaRectangle relies on this.
    for (const Point &p : ring.outer())
        hull.emplace_back(p.x(), p.y());
    return hull;
}

std::vector<QPointF> minAreaRectangle(const std::vector<QPointF> &hull)
{
    std::vector<QPointF> best;
    const size_t n = hull.size();
    if (n < 2)
        return best;
    double bestArea = 0.0;
    // With the first point repeated at the end, the pairs up to n - 1 cover each side of the hull
    // once.
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF d = hull[(i + 1) % n] - hull[i];
        const double phi = std::atan2(d.y(), d.x());
        double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
        for (size_t j = 0; j < n; ++j) {
            // Turning by -phi lays the current side level, so that plain minima and maxima give
            // the box along it; the chosen corners are turned back by phi.
            const QPointF q = turned(hull[j], -phi);
            if (j == 0) {
                minX = maxX = q.x();
                minY = maxY = q.y();
            } else {
                minX = std::min(minX, q.x());
                maxX = std::max(maxX, q.x());
                minY = std::min(minY, q.y());
                maxY = std::max(maxY, q.y());
            }
        }
        const double area = (maxX - minX) * (maxY - minY);
        // Areas within 1e-5 count as equal and the later side wins. On a 4 by 2 rectangle all
        // sides give 8, so the last one decides, and the first two corners may span either the
        // long or the short side.
        if (best.empty() || area < bestArea || std::abs(area - bestArea) <= 1e-5) {
            bestArea = area;
            best = {turned(QPointF(minX, minY), phi), turned(QPointF(maxX, minY), phi),
                    turned(QPointF(maxX, maxY), phi), turned(QPointF(minX, maxY), phi)};
        }
    }
    return best;
}

Turn rectangleTurn(const std::vector<QPointF> &r, const std::vector<QPointF> &s)
{
    Turn turn;
    if (r.size() < 4 || s.size() < 4)
        return turn;
    turn.centreR = midpoint(midpoint(r[0], r[1]), midpoint(r[2], r[3]));
    turn.centreS = midpoint(midpoint(s[0], s[1]), midpoint(s[2], s[3]));
    const QPointF lr = midpoint(r[0], r[1]) - turn.centreR;
    QPointF ls = midpoint(s[0], s[1]) - turn.centreS;
    // The two rectangles may be listed from different sides. If one starts with its side of 4 and
    // the other with its side of 2, the distances from the centre are 1 and 2; taking the next
    // side of s makes both 1.
    if (std::abs(std::hypot(lr.x(), lr.y()) - std::hypot(ls.x(), ls.y())) > 0.1)
        ls = midpoint(s[1], s[2]) - turn.centreS;
    double degrees = (std::atan2(ls.y(), ls.x()) - std::atan2(lr.y(), lr.x())) * 180.0 / M_PI;
    degrees = std::fmod(degrees, 360.0);
    // The result is kept in 0 to below 360: -90 becomes 270. A tiny negative angle can round to
    // exactly 360 when the turn is added, which the next check sets to 0.
    if (degrees < 0.0)
        degrees += 360.0;
    if (degrees >= 360.0)
        degrees = 0.0;
    turn.degrees = degrees;
    return turn;
}

int matchStartEdge(const std::vector<KEdge> &edges, const QPointF &s, const QPointF &centreA,
                   const QPointF &centreB, double degrees)
{
    if (edges.empty())
        return -1;
    // Moves s from the first contour's place to the second's. With centres (0, 0) and (10, 5), s =
    // (2, 0) and 90 degrees, p is (10, 7).
    const QPointF p = centreB + turned(s - centreA, degrees * M_PI / 180.0);
    int nearest = 0;
    double nearestDistance = 0.0;
    QPointF nearestPoint;
    for (size_t i = 0; i < edges.size(); ++i) {
        const QPointF q = edges[i].nearestPoint(p);
        const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (i == 0 || d < nearestDistance) {
            nearest = int(i);
            nearestDistance = d;
            nearestPoint = q;
        }
    }
    // A start point at a corner may be matched to the end of the edge before it. Beyond 95 % of an
    // edge the next one is meant, and after the last edge that is edge 0.
    const KEdgeProjection projection = edges[size_t(nearest)].projectPoint(nearestPoint, 0.001);
    if (projection.found && projection.ratio > 0.95)
        return (nearest + 1) % int(edges.size());
    return nearest;
}

} // namespace KSameShape

// Long lists are only sampled, densest near the start. Up to 15 edges all are taken; n = 20 gives
// 0, 1, 3, 6, 10, 15 with growing steps, and n = 100 gives 0, 1, 2, 4, 8, 16, 32, 64.
std::vector<int> comparedEdgeIndices(int n)
{
    std::vector<int> indices;
    if (n <= 15) {
        for (int c = 0; c < n; ++c)
            indices.push_back(c);
    } else if (n <= 63) {
        for (int c = 0, step = 1; c < n; c += step, ++step)
            indices.push_back(c);
    } else {
        indices.push_back(0);
        // The 64-bit counter lets the last doubling pass the int range without overflow.
        for (qint64 c = 1; c < n; c *= 2)
            indices.push_back(int(c));
    }
    return indices;
}

bool edgeListsDiffer(const std::vector<KEdge> &a, const std::vector<KEdge> &b, int k)
{
    const int n = int(a.size());
    if (b.size() < a.size())
        return true;
    if (n == 0)
        return false;
    if (k < 0 || k >= int(b.size()))
        return true;
    for (int c : comparedEdgeIndices(n)) {
        const KEdge &ea = a[size_t(c)];
        // The second list is read from k onwards and wraps after n: with n = 6, k = 4 and c = 3
        // this is edge 1.
        const KEdge &eb = b[size_t((k + c) % n)];
        const double la = ea.length();
        const double lb = eb.length();
        // Only length and kind are compared, not position or angle. The negated test makes a NaN
        // length count as a difference.
        if (!(std::abs(la - lb) < 1e-5) || ea.isArc() != eb.isArc())
            return true;
    }
    return false;
}

void clearSameShapeCache()
{
    referenceRectangle().clear();
}

int isSameShape(const KEntityHandle &a, const KEntityHandle &b)
{
    using namespace KSameShape;
    if (a.isNull() || b.isNull())
        return -1;
    // The chains have to be built before their edges are read below.
    a->buildEdgeChain();
    b->buildEdgeChain();
    const std::vector<KEdge> ea = a->edgeChain.edges;
    const std::vector<KEdge> eb = b->edgeChain.edges;
    if (ea.empty() || eb.empty())
        return -1;
    std::vector<QPointF> &reference = referenceRectangle();
    // Computed from a on the first call after a clear only; later calls use it for whatever a they
    // are given.
    if (reference.empty()) {
        std::fputs("empty\n", stdout);
        std::fflush(stdout);
        reference = minAreaRectangle(convexHullPoints(sampleEdgePoints(ea, 0.01)));
    }
    const std::vector<QPointF> rb = minAreaRectangle(convexHullPoints(sampleEdgePoints(eb, 0.01)));
    if (reference.size() < 4 || rb.size() < 4)
        return -1;
    const Turn turn = rectangleTurn(reference, rb);
    const QPointF s = ea.front().startPoint();
    int k = matchStartEdge(eb, s, turn.centreR, turn.centreS, turn.degrees);
    // A rectangle looks the same after half a turn, so the angle found may be off by 180 degrees.
    // The second try covers that case, and the check after it applies to whichever k remains.
    if (edgeListsDiffer(ea, eb, k))
        k = matchStartEdge(eb, s, turn.centreR, turn.centreS, turn.degrees + 180.0);
    if (edgeListsDiffer(ea, eb, k))
        return -1;
    return k;
}

QLineF virtualLeadLine(const KEntityHandle &entity, const QPointF &p, const KCutPathPosition &position,
                       bool enabled)
{
    const QLineF none(0.0, 0.0, 0.0, 0.0);
    if (!enabled || entity.isNull() || !entity->isClosed() || !finitePoint(p))
        return none;
    if (!entity->craft.contains(KCraftKey::leadIn))
        return none;
    const LeadCraftInfo lead = craftLeadIn(entity->craft);
    double length = 0.0;
    // With al = 2 and ll = 5 the lengths are 5, 2 and 7 for types 1, 2 and 3. Another type leaves
    // 0, and the line shrinks to the point p.
    switch (lead.t) {
    case 1:
        length = lead.ll;
        break;
    case 2:
        length = lead.al;
        break;
    case 3:
        length = lead.al + lead.ll;
        break;
    default:
        break;
    }
    const KEdge &edge = position.edge;
    double e = edge.startTangentAngle();
    if (edge.isArc()) {
        // On an arc the tangent is needed at p, not at the edge's start: it is the radius
        // direction turned a quarter turn towards the sweep. For p straight to the right of the
        // centre and a positive sweep it points along +y.
        double toP = std::atan2(p.y() - edge.centre().y(), p.x() - edge.centre().x());
        if (toP <= 0.0)
            toP += 2.0 * M_PI;
        e = toP + (edge.sweep() > 0.0 ? M_PI / 2.0 : -M_PI / 2.0);
    }
    // The lead angle changes sign when exactly one of clockwise and negative holds; with both or
    // neither it stays positive.
    const double s = entity->isClockwise() != entity->isNegative() ? -1.0 : 1.0;
    double direction = e + s * lead.oa;
    // At an end of the edge two edges meet, so the angle is derived from the contour's corner
    // instead of being used as set.
    if (p == edge.startPoint() || p == edge.endPoint()) {
        entity->buildEdgeChain();
        const double beta = contourCornerAngle(entity->edgeChain.edges, position.edgeIndex, entity->isClockwise());
        const double lambda = leadAngleForCorner(beta, lead.oa, entity->isNegative());
        direction = e + s * lambda;
    }
    // Steps back from p against the direction, so the line arrives at p: direction 0 and length 5
    // start it 5 to the left.
    const QPointF from = p - length * QPointF(std::cos(direction), std::sin(direction));
    return QLineF(from, p);
}
