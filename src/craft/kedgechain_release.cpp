// Release angles and reverse angles (fillets) at the line-line corners of
// an edge chain.

#include "kedgechain.h"
#include "kreleaseangle.h"

#include <QLineF>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// The last, resp. first, piece of an edge cut into pieces of a thirtieth of
// a full turn; a line is one piece.
KEdge lastPiece(const KEdge &e)
{
    if (!e.isArc())
        return e;
    // The short end piece's chord stands in for the arc's direction at the corner: a 90 degree
    // sweep gives ceil(7.5) = 8 pieces, so the chord spans 11.25 degrees.
    const double pieces = std::ceil(std::fabs(e.sweep()) / (2.0 * kPi / 30.0));
    return pieces > 1.0 ? e.subEdgeByRatio(1.0 - 1.0 / pieces, 1.0) : e;
}

KEdge firstPiece(const KEdge &e)
{
    if (!e.isArc())
        return e;
    const double pieces = std::ceil(std::fabs(e.sweep()) / (2.0 * kPi / 30.0));
    return pieces > 1.0 ? e.subEdgeByRatio(0.0, 1.0 / pieces) : e;
}

bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// The edge's piece from its start up to length - d, resp. after its first d.
KEdge headShortenedBy(const KEdge &e, double d)
{
    KEdge copy = e;
    // splitAt returns the part before the cut and leaves the rest in the object, hence the copy;
    // tailAfter keeps that rest.
    return copy.splitAt(e.length() - d);
}

KEdge tailAfter(const KEdge &e, double d)
{
    KEdge copy = e;
    copy.splitAt(d);
    return copy;
}

using CornerOp = bool (*)(double, KEdge &, KEdge &, KEdge &);

// Works on a copy of the edges, which op trims in place, so a later corner sees what the earlier
// one left. With r = 3, an edge of length 5 released at its start has 2 left, and the release at
// its end is refused.
KCutPath withCorners(const KEdgeChain &chain, double r, double lo, double hi, bool skipStart, CornerOp op)
{
    std::vector<KEdge> e = chain.edges;
    KCutPath out;
    const int n = int(e.size());
    if (n == 0)
        return out;
    const bool inner = chain.isNegative(), clockwise = chain.isClockwise();
    const auto treated = [&](KEdge &a, KEdge &b, KEdge &corner) {
        // Both bounds are exclusive, and op runs only between two lines.
        const double d = cornerAngleDegrees(inner, clockwise, a, b);
        return lo < d && d < hi && !a.isArc() && !b.isArc() && op(r, a, b, corner);
    };
    // Edge k goes out only after the corner at its end is done; its start was trimmed one step
    // earlier.
    for (int k = 0; k + 1 < n; ++k) {
        KEdge corner;
        const bool made = treated(e[std::size_t(k)], e[std::size_t(k + 1)], corner);
        out.append(e[std::size_t(k)]);
        if (made)
            out.append(corner);
    }
    if (!skipStart && chain.isClosed() && n >= 2) {
        KEdge corner;
        if (treated(e[std::size_t(n - 1)], e[0], corner)) {
            // The first edge went out before the closing corner trimmed its start, so the stored
            // one is replaced.
            out.first() = e[0];
            out.prepend(corner);
        }
    }
    // Held back until now because the closing corner may shorten its end.
    out.append(e[std::size_t(n - 1)]);
    return out;
}

} // namespace

// Angle on the side picked by the two flags, 180 for a straight run. From (0,0) to (10,0) to
// (10,10), angleTo gives 270: equal flags yield 450 - 360 = 90, differing flags -90 + 360 = 270.
double cornerAngleDegrees(bool inner, bool clockwise, const KEdge &a, const KEdge &b)
{
    // Written negated so that a NaN length also counts as straight.
    if (!(a.length() >= 0.001) || !(b.length() >= 0.001))
        return 180.0;
    const KEdge pa = lastPiece(a), pb = firstPiece(b);
    const QLineF la(pa.startPoint(), pa.endPoint()), lb(pb.startPoint(), pb.endPoint());
    const double t = la.angleTo(lb);
    double result = inner == clockwise ? t + 180.0 : 180.0 - t;
    // Must precede the loops, which would not end on an infinite value.
    if (!std::isfinite(result))
        return 180.0;
    while (result < 0.0)
        result += 360.0;
    while (result > 360.0)
        result -= 360.0;
    return result;
}

// Cuts r off both edges and joins the ends by an arc about the vertex, going the longer way round.
// On failure a and b stay unchanged.
bool releaseCorner(double r, KEdge &a, KEdge &b, KEdge &release)
{
    if (!(r > 0.0) || !std::isfinite(r) || r > a.length() || r > b.length())
        return false;
    const QPointF v = a.endPoint();
    if (!finitePoint(v))
        return false;
    const KEdge na = headShortenedBy(a, r), nb = tailAfter(b, r);
    const QLineF la(na.startPoint(), na.endPoint()), lb(nb.startPoint(), nb.endPoint());
    // A remaining edge of length zero has no direction: the original edges give it.
    const QLineF da = la.length() > 0.0 ? la : QLineF(a.startPoint(), a.endPoint());
    const QLineF db = lb.length() > 0.0 ? lb : QLineF(b.startPoint(), b.endPoint());
    // QLineF angles run against the y axis, so 180 minus the angle points from the vertex back
    // along a.
    const double s = std::fmod(180.0 - da.angle() + 360.0, 360.0) * kDegree;
    const double u = da.angleTo(db);
    // For the right angle above, u = 270 gives a sweep of +270, from 180 to 450 degrees, which is
    // where b now starts.
    const double g = std::fmod((u < 180.0 ? u + 180.0 : 540.0 - u) * kDegree, 2.0 * kPi);
    release = KEdge::makeArc(v, r, s, u < 180.0 ? -g : g);
    a = na;
    b = nb;
    return true;
}

// Rounds the corner with an arc tangent to both lines; a and b change only on success.
bool filletCorner(double r, KEdge &a, KEdge &b, KEdge &fillet)
{
    if (!(r > 0.0) || !std::isfinite(r))
        return false;
    const QPointF v = a.endPoint();
    const QLineF la(v, a.startPoint()), lb(v, b.endPoint());
    const double u = lb.angleTo(la);
    if (!std::isfinite(u) || std::fabs(u - 180.0) < 0.01)
        return false;
    const double phi = (u < 180.0 ? u : 360.0 - u) * kDegree;
    if (phi > 3.12413936106985)
        return false;
    // Distance from the vertex to the tangent points: r at a right angle, about 1.73 r at 60
    // degrees. It grows without bound as the corner sharpens, so it must fit both edges.
    const double t = r / std::tan(phi / 2.0);
    if (!std::isfinite(t) || t > la.length() || t > lb.length() || !(la.length() > 0.0) || !(lb.length() > 0.0))
        return false;
    // The tangent points, and the centre where the perpendiculars there meet.
    const QPointF ta = v + (la.p2() - v) * (t / la.length());
    const QPointF tb = v + (lb.p2() - v) * (t / lb.length());
    const QLineF na = la.normalVector().translated(ta - v);
    const QLineF nb = lb.normalVector().translated(tb - v);
    QPointF centre;
    if (na.intersects(nb, &centre) == QLineF::NoIntersection || !finitePoint(centre))
        return false;
    const double start = std::atan2(ta.y() - centre.y(), ta.x() - centre.x());
    // The arc turns by what the corner lacks to a straight line: 120 degrees for a 60 degree
    // corner.
    const double sweep = kPi - phi;
    fillet = KEdge::makeArc(centre, r, start, u < 180.0 ? -sweep : sweep);
    a = headShortenedBy(a, t);
    b = tailAfter(b, t);
    return true;
}

// The bounds are in degrees, as cornerAngleDegrees measures them; skipStart leaves the corner at
// the start of a closed chain as it is.
KCutPath KEdgeChain::withReleaseAngles(double r, double minAngle, double maxAngle, bool skipStart) const
{
    return withCorners(*this, r, minAngle, maxAngle, skipStart, releaseCorner);
}

KCutPath KEdgeChain::withReverseAngles(double r, double minAngle, double maxAngle, bool skipStart) const
{
    return withCorners(*this, r, minAngle, maxAngle, skipStart, filletCorner);
}
