/*
 * Replaces one vertex of a polyline by an arc between its two straight edges. Both treatments take
 * the same path: cornerOf checks the vertex and copies the data, the treatment computes the two
 * arc ends and the bulge, and finish builds the new polyline and moves the craft over. The
 * caller's handle is reassigned only at the end of finish, after the last check, so a refusal at
 * an earlier point leaves it untouched.
 */
#include "kentitycorner.h"

#include "kentitypolyline.h"

#include "craft/kstartpointrules.h"
#include "settings/kusersetting.h"

#include <QLineF>

#include <cmath>

namespace {

constexpr double kDeg = M_PI / 180.0;

// A snapshot of the corner, so the geometry can be worked out without touching the entity. Edge i
// leaves vertex i, so p and n also index the two edges that meet at the corner.
struct Corner
{
    QList<KBulgeVertex> vertices;
    int p = 0; // previous vertex
    int n = 0; // the corner
    int q = 0; // next vertex
    double radius = 0.0;
    QPointF vp, vn, vq; // their points
};

// The checks both treatments share.
bool cornerOf(const KEntityHandle &entity, int n, Corner &corner)
{
    if (entity.isNull() || entity->type() != POLYLINE)
        return false;
    // The setting is used as a length, the radius of the arc, despite its name.
    const double d = KUserSetting::instance()->releaseOrReverseAngle();
    if (!std::isfinite(d) || d <= 0.0)
        return false;
    const QList<KBulgeVertex> v = static_cast<const KEntityPolyline &>(*entity).vertices();
    const int count = v.size();
    int p = 0;
    int q = 0;
    if (entity->isClosed()) {
        // The last vertex of a closed polyline repeats the first, so a triangle has four. With
        // five vertices n may be 0 to 3: n = 0 has neighbours 3 and 1, n = 3 has 2 and 0.
        if (count < 4 || n < 0 || n > count - 2)
            return false;
        p = n == 0 ? count - 2 : n - 1;
        q = n == count - 2 ? 0 : n + 1;
    } else {
        // The two ends of an open polyline have one edge each and so form no corner.
        if (count < 3 || n < 1 || n > count - 2)
            return false;
        p = n - 1;
        q = n + 1;
    }
    // A bulge belongs to the edge leaving its vertex, so q is not tested. The negated form also
    // refuses NaN.
    if (!(std::abs(v[p].bulge) < 1e-6) || !(std::abs(v[n].bulge) < 1e-6))
        return false;
    for (int i : {p, n, q}) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return false;
    }
    corner = Corner{v, p, n, q, d, QPointF(v[p].x, v[p].y), QPointF(v[n].x, v[n].y), QPointF(v[q].x, v[q].y)};
    return true;
}

double directionDegrees(const QPointF &from, const QPointF &to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x()) / kDeg;
}

// Into (-180, 180].
double halfTurnRange(double degrees)
{
    // fmod keeps the sign of its argument: 270 becomes -90 and -190 becomes 170.
    double a = std::fmod(degrees, 360.0);
    if (a <= -180.0)
        a += 360.0;
    else if (a > 180.0)
        a -= 360.0;
    return a;
}


// Replaces the corner vertex by the arc's two end points and finishes the
// change: new polyline, old properties, craft renumbered.
bool finish(KEntityHandle &entity, const Corner &c, const QPointF &arcStart, const QPointF &arcEnd, double bulge,
            double cut)
{
    const QList<KBulgeVertex> &v = c.vertices;
    QList<KBulgeVertex> list;
    // If the corner is the start of a closed polyline, its repeated vertex at the end must go too,
    // and the new arc start is repeated there instead. Otherwise the outline would still end at
    // the removed corner.
    const bool reclose = entity->isClosed() && c.n == 0;
    for (int i = 0; i < c.n; ++i)
        list.append(v[i]);
    list.append(KBulgeVertex(arcStart.x(), arcStart.y(), bulge));
    list.append(KBulgeVertex(arcEnd.x(), arcEnd.y(), 0.0));
    for (int i = c.n + 1; i < v.size(); ++i) {
        if (reclose && i == v.size() - 1)
            break;
        list.append(v[i]);
    }
    if (reclose)
        list.append(KBulgeVertex(arcStart.x(), arcStart.y(), 0.0));

    entity->buildEdgeChain();
    const std::vector<KEdge> &edges = entity->edgeChain.edges;
    if (c.p >= int(edges.size()) || c.n >= int(edges.size()))
        return false;
    const double lengthP = edges[size_t(c.p)].length();
    const double lengthN = edges[size_t(c.n)].length();
    const KEntityHandle made = makeEntity<KEntityPolyline>(list)->clone();
    entity->copyPropertiesTo(made);
    // The last two arguments are the fraction kept of the edge before the corner and the fraction
    // removed from the one after it: a cut of 2 on lengths 10 and 8 gives 0.8 and 0.25.
    made->setCraftMap(renumberCraftEdges(entity->craft, c.p, c.n, 2, 1.0 - cut / lengthP, cut / lengthN));
    entity = made;
    return true;
}

} // namespace

bool releaseAngleAtVertex(KEntityHandle &entity, int n)
{
    Corner c;
    if (!cornerOf(entity, n, c))
        return false;
    const QPointF &vp = c.vp, &vn = c.vn, &vq = c.vq;
    const double d = c.radius;
    // The arc ends lie at distance d from the vertex on both edges, so neither edge may be
    // shorter.
    if (d > QLineF(vp, vn).length() || d > QLineF(vn, vq).length())
        return false;
    const double thetaA = directionDegrees(vp, vn);
    const double thetaB = directionDegrees(vn, vq);
    const double turn = halfTurnRange(thetaB - thetaA);
    const double start = halfTurnRange(thetaA + 180.0);
    const bool clockwise = turn <= 0.0;
    // The loop passes round the outer side of the corner. For (0,0), (10,0), (10,10) and d = 1 the
    // turn is 90 and the start 180, so the sweep is 270: from (9,0) to (10,1) with bulge tan(67.5
    // degrees), about 2.41.
    const double sweep = std::fmod(180.0 + std::abs(turn), 360.0);
    const double end = clockwise ? start - sweep : start + sweep;
    const QPointF arcStart = vn + d * QPointF(std::cos(start * kDeg), std::sin(start * kDeg));
    const QPointF arcEnd = vn + d * QPointF(std::cos(end * kDeg), std::sin(end * kDeg));
    // The loop's bulge: tan of a quarter of its signed sweep.
    return finish(entity, c, arcStart, arcEnd, std::tan((end - start) * kDeg / 4.0), d);
}

bool reverseAngleAtVertex(KEntityHandle &entity, int n)
{
    Corner c;
    if (!cornerOf(entity, n, c))
        return false;
    const QPointF &vp = c.vp, &vn = c.vn, &vq = c.vq;
    const double d = c.radius;
    const QLineF a(vn, vp);
    const QLineF b(vn, vq);
    if (a.length() <= 0.0 || b.length() <= 0.0)
        return false;
    double h = std::fmod(directionDegrees(vn, vq) - directionDegrees(vn, vp), 360.0);
    if (h < 0.0)
        h += 360.0;
    // The edges run straight on, so there is no corner to round.
    if (std::abs(h - 180.0) < 1e-6)
        return false;
    const double beta = std::min(h, 360.0 - h) * kDeg;
    if (beta > 3.12413936106985)
        return false;
    // Distance from the vertex to the tangent points. It grows as the corner gets sharper: with d
    // = 1 it is 1 at 90 degrees and 1.73 at 60. Edges folded back on each other give infinity,
    // which the next test refuses.
    const double l = d / std::tan(beta / 2.0);
    if (!std::isfinite(l) || l > a.length() || l > b.length())
        return false;
    const QPointF ua = (vp - vn) / a.length();
    const QPointF ub = (vq - vn) / b.length();
    const QPointF tp = vn + l * ua;
    const QPointF tq = vn + l * ub;
    const QLineF perpP(tp, tp + QPointF(-ua.y(), ua.x()));
    const QLineF perpQ(tq, tq + QPointF(-ub.y(), ub.x()));
    QPointF centre;
    // The helper lines are one unit long and the centre may lie beyond them, so only parallel
    // lines are refused.
    if (perpP.intersects(perpQ, &centre) == QLineF::NoIntersection)
        return false;
    const double start = std::atan2(tp.y() - centre.y(), tp.x() - centre.x());
    const double sweep = M_PI - beta;
    // h tells on which side the corner opens and so which way the arc turns. The corner (0,0),
    // (10,0), (10,10) has h = 270 and d = 1 gives centre (9,1), running from -90 to 0 degrees,
    // bulge about 0.414.
    const double end = h < 180.0 ? start - sweep : start + sweep;
    return finish(entity, c, tp, tq, std::tan((end - start) / 4.0), l);
}
