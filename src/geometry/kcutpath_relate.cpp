// Intersections of cut paths, the DE-9IM relate tests, containment and the
// convex hull. Every test works on sampled copies of the paths.

#include "kcutpath.h"

#include <boost/geometry.hpp>

namespace bg = boost::geometry;

namespace {

// Sampling tolerance for the tests in which the caller does not pass one.
constexpr double kRelateTolerance = 0.05;

QList<QPointF> toPoints(const KGeoMultiPoint& points)
{
    QList<QPointF> result;
    result.reserve(int(points.size()));
    for (const KGeoPoint& p : points)
        result.append(QPointF(p.get<0>(), p.get<1>()));
    return result;
}

// The area of a path as the ring type expects it: clockwise and closed,
// whatever the direction in which the path runs.
KGeoRing areaRing(const KCutPath& path, double tolerance)
{
    KGeoRing ring = path.sampledRing(tolerance);
    bg::correct(ring);
    return ring;
}

} // namespace

// The line from intersectionLine can be kept by a caller that tests one path against several, so
// that path is sampled only once.
QList<QPointF> KCutPath::intersectionPoints(const KCutPath& a, const KCutPath& b)
{
    return intersectionPoints(intersectionLine(a), b);
}

KGeoLinestring KCutPath::intersectionLine(const KCutPath& a)
{
    return a.sampledLinestring(kRelateTolerance);
}

QList<QPointF> KCutPath::intersectionPoints(const KGeoLinestring& la, const KCutPath& b)
{
    const KGeoLinestring lb = b.sampledLinestring(kRelateTolerance);
    KGeoMultiPoint points;
    // Fewer than two points do not form a line, so an empty or degenerate path meets nothing.
    if (la.size() < 2 || lb.size() < 2)
        return QList<QPointF>();
    bg::intersection(la, lb, points);
    return toPoints(points);
}

QList<QPointF> KCutPath::intersectionPoints(const KCutPath& other) const
{
    return intersectionPoints(*this, other);
}

// The positions refer to this path, not to other. The points were found on chords, so on an arc
// they can lie slightly off the true curve.
QList<KCutPathPosition> KCutPath::intersectionsWith(const KCutPath& other) const
{
    return nearestPositions(intersectionPoints(*this, other));
}

QList<KCutPathPosition> KCutPath::intersectionsWithArc(const KEdge& arc) const
{
    return intersectionsWith(arc.discretizedByDivisions(30));
}

// An empty path on either side yields true for any mask, so true alone does not prove contact;
// relateMeets answers that question.
bool KCutPath::relate(const KCutPath& a, const char* mask, const KCutPath& b, double tolA, double tolB)
{
    if (a.isEmpty())
        return true;
    return relate(areaRing(a, tolA), mask, b, tolB);
}

// An empty ring stands for an empty path, and the ring overload of relate answers true for it,
// just as the path overload does.
KGeoRing KCutPath::relateRing(const KCutPath& a, double tolA)
{
    return a.isEmpty() ? KGeoRing() : areaRing(a, tolA);
}

bool KCutPath::relate(const KGeoRing& ring, const char* mask, const KCutPath& b, double tolB)
{
    const KGeoLinestring line = b.sampledLinestring(tolB);
    if (ring.empty() || line.size() < 2)
        return true;
    // The mask is consulted only if the intersection yields points. In it, the rows describe the
    // ring and the columns the line, so swapping the arguments would need a transposed mask.
    KGeoMultiPoint meeting;
    bg::intersection(ring, line, meeting);
    if (meeting.empty())
        return true;
    return bg::relate(ring, line, bg::de9im::mask(mask));
}

bool KCutPath::relateMeets(const KGeoRing& ring, const KCutPath& b, double tolB)
{
    const KGeoLinestring line = b.sampledLinestring(tolB);
    if (ring.empty() || line.size() < 2)
        return false;
    KGeoMultiPoint meeting;
    bg::intersection(ring, line, meeting);
    return !meeting.empty();
}

// With boundaries set, only the end points are compared with each other. An end that merely
// touches the middle of the other path satisfies neither mask, as that is a boundary-to-interior
// contact.
bool KCutPath::intersects(const KCutPath& a, const KCutPath& b, bool boundaries)
{
    const KGeoLinestring la = a.sampledLinestring(kRelateTolerance);
    const KGeoLinestring lb = b.sampledLinestring(kRelateTolerance);
    if (la.size() < 2 || lb.size() < 2)
        return false;
    // Either the interiors meet, or, when asked for, the boundaries do: the
    // end points of an open path (a closed path has none).
    return boundaries ? bg::relate(la, lb, bg::de9im::mask("****T****"))
                      : bg::relate(la, lb, bg::de9im::mask("T********"));
}

bool KCutPath::intersectsEdge(const KEdge& e, bool boundaries) const
{
    return intersects(*this, e.discretized(kRelateTolerance), boundaries);
}

bool KCutPath::within(const KCutPath& a, const KCutPath& b)
{
    const KGeoLinestring line = a.sampledLinestring(kRelateTolerance);
    if (line.size() < 2 || b.isEmpty())
        return false;
    const KGeoRing ring = areaRing(b, kRelateTolerance);
    // The interiors must meet, and neither the interior nor the ends of the line may reach outside
    // the ring. The line may touch the border, but one running entirely along it fails because the
    // interiors do not meet.
    return bg::relate(line, ring, bg::de9im::mask("T*F**F***"));
}

bool KCutPath::containsPoint(const QPointF& p) const
{
    if (isEmpty())
        return false;
    return containsPoint(areaRing(*this, kRelateTolerance), p);
}

KGeoRing KCutPath::containmentRing() const
{
    return isEmpty() ? KGeoRing() : areaRing(*this, kRelateTolerance);
}

// Points on the border do not count as inside. With the ring from containmentRing, many points can
// be tested without sampling the path again.
bool KCutPath::containsPoint(const KGeoRing& ring, const QPointF& p)
{
    if (ring.empty())
        return false;
    return bg::within(KGeoPoint(p.x(), p.y()), ring);
}

// The hull is built from sampled points, so arcs contribute the corners of their chords.
KCutPath KCutPath::convexHull() const
{
    if (isEmpty())
        return KCutPath();
    KGeoRing hull;
    bg::convex_hull(sampledLinestring(kRelateTolerance), hull);
    // A hull of one distinct point (a point path) is no hull.
    bg::unique(hull);
    KCutPath result;
    if (hull.size() < 2 || (hull.size() == 2 && bg::equals(hull.front(), hull.back())))
        return result;
    // The ring repeats its first point at the end, so joining neighbours closes the outline: five
    // points of a rectangle give four edges.
    for (size_t i = 1; i < hull.size(); ++i) {
        result.append(KEdge::makeLine(QPointF(hull[i - 1].get<0>(), hull[i - 1].get<1>()),
                                      QPointF(hull[i].get<0>(), hull[i].get<1>())));
    }
    return result;
}
