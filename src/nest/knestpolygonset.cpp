/*
 * Turns contours into integer geometry along two routes. One samples outlines and holes into
 * 32-bit rings, combines them in a Boost polygon set and divides the result back into drawing
 * units. The other builds Clipper rings at clipperScale, sums one with the point reflection of the
 * other and, where polylines are wanted, hands the loops on with the second contour's reference
 * point as origin. A ring that could not be built comes back empty, so the code that combines
 * rings first asks for at least three points. Coordinates are only right again if the scale used
 * going in is also used coming out.
 */
#include "knestpolygonset.h"

#include "knestgeometry.h"

#include "entity/kentityconvert.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace KNest {

namespace {

bool toInt(double v, double f, int& out)
{
    const double scaled = std::trunc(v * f);
    // The range is tested on the double, because converting NaN or an out-of-range value to int is
    // undefined. Truncating first lets 2147483647.9 through as 2147483647.
    if (!std::isfinite(scaled) || scaled > double(std::numeric_limits<int>::max())
        || scaled < double(std::numeric_limits<int>::min()))
        return false;
    out = int(scaled);
    return true;
}

// A closed contour sampled at 0.5 as a 32-bit ring.
std::vector<PolygonSetPoint> sampledRing(const KCutPath& c, bool reflect, double scale)
{
    if (c.isEmpty())
        return {};
    const KEntityHandle e = toPolylineEntity(c);
    if (!e)
        return {};
    return toPolygonSetPoints(e->toPoints(0.5), reflect, scale);
}

QPolygonF polygonOf(const boost::polygon::polygon_data<int>& p, const QPointF& origin, double scale)
{
    QPolygonF out;
    for (auto it = p.begin(); it != p.end(); ++it)
        out.append(QPointF(double(it->x()) / scale + origin.x(), double(it->y()) / scale + origin.y()));
    // Closes the polygon by repeating its first point, unless the ring already ends there.
    if (!out.isEmpty() && out.first() != out.last())
        out.append(out.first());
    return out;
}

// Reflecting b makes the sum describe the shifts at which b meets a: with a spanning 0 to 10 in x
// and b 0 to 3, they run from -3 to 10, leaving aside the small offsets applied to each ring.
Clip::Paths64 sampledSum(const KCutPath& a, const KCutPath& b)
{
    if (a.isEmpty() || b.isEmpty())
        return {};
    const Clip::Path64 pa = sampledContourPath(a, false, 0.5, true);
    const Clip::Path64 pb = sampledContourPath(b, true, 0.5, true);
    if (pa.size() < 3 || pb.size() < 3)
        return {};
    // The last argument marks the path as closed, so the edge from its last vertex back to the
    // first is swept too.
    return Clip::MinkowskiSum(pa, pb, true);
}

bool hasArcs(const KCutPath& c)
{
    for (const KEdge& e : c)
        if (e.isArc())
            return true;
    return false;
}

} // namespace

Clip::Path64 sampledContourPath(const KCutPath& contour, bool reflect, double tolerance, bool material)
{
    if (contour.isEmpty())
        return {};
    const KEntityHandle e = toPolylineEntity(contour);
    if (!e)
        return {};
    Clip::Path64 p = toClipperPath(e->toPoints(tolerance), reflect, clipperScale);
    // Such a ring goes back as sampled, with neither growth nor pull-back.
    if (p.size() < 3 || !(tolerance > 0.0) || !std::isfinite(tolerance))
        return p;
    double delta = 0.0;
    if (hasArcs(contour))
        delta = material ? tolerance : -tolerance;
    // Material is pulled back by the edge tolerance: a gap a part fits
    // exactly (beside another part, or the sheet exactly as tall as the
    // part) stays a sliver of positions instead of a line the clipping
    // drops.
    if (material)
        delta -= regionEdgeTolerance;
    // The offset takes the ring as an outer boundary whatever its direction.
    const double area = Clip::Area(p);
    Clip::ClipperOffset offset(4.0, tolerance * clipperScale / 20);
    offset.AddPath(p, Clip::JoinType::Miter);
    Clip::Paths64 pieces;
    offset.Execute(delta * clipperScale, pieces);
    // Grown, the ring stays one; shrunk, it may fall into pieces, of which
    // the largest is kept (the others are room given up, or material too
    // thin to take part).
    const Clip::Path64* best = nullptr;
    double bestArea = 0.0;
    for (const Clip::Path64& q : pieces) {
        const double a = std::fabs(Clip::Area(q));
        // The strict comparison from 0 passes over pieces without area and keeps the earlier of
        // equal ones.
        if (q.size() >= 3 && a > bestArea) {
            bestArea = a;
            best = &q;
        }
    }
    // Material that vanishes when shrunk keeps its unshrunk ring, so an obstacle is not lost; free
    // room that vanishes becomes empty and offers no positions.
    if (!best)
        return material ? p : Clip::Path64();
    Clip::Path64 out = *best;
    // The offset chooses its own direction for the result, so the sign of the area is compared
    // with the sampled ring's and the points reversed when they differ.
    if ((Clip::Area(out) < 0) != (area < 0))
        std::reverse(out.begin(), out.end());
    return out;
}

std::vector<PolygonSetPoint> toPolygonSetPoints(const QVector<QPointF>& points, bool reflect, double scale)
{
    // Negating both coordinates is a half turn, which keeps the ring's direction. As truncation is
    // symmetric about zero, the reflected ring is the exact negative of the plain one: 1.27 at
    // scale 10 gives 12 or -12.
    const double f = reflect ? -scale : scale;
    std::vector<PolygonSetPoint> out;
    out.reserve(size_t(points.size()));
    for (const QPointF& p : points) {
        int x = 0, y = 0;
        if (!toInt(p.x(), f, x) || !toInt(p.y(), f, y)) {
            qWarning().noquote() << QStringLiteral("nesting: a point (%1, %2) at scale %3 is outside the 32-bit range; the contour is left out")
                                        .arg(p.x())
                                        .arg(p.y())
                                        .arg(scale);
            return {};
        }
        out.emplace_back(x, y);
    }
    return out;
}

PolygonSet itemPolygonSet(const KNestShapeBlock& item, bool reflect, double scale)
{
    using namespace boost::polygon::operators;
    PolygonSet set;
    const std::vector<PolygonSetPoint> outer = sampledRing(item.outline, reflect, scale);
    if (outer.size() < 3)
        return set;
    set += boost::polygon::polygon_data<int>(outer.begin(), outer.end());
    // Holes come after the outline because subtracting from an empty set would remove nothing. A
    // hole without a usable ring is not subtracted, so its area stays material.
    for (const KCutPath& h : item.holes) {
        const std::vector<PolygonSetPoint> hole = sampledRing(h, reflect, scale);
        if (hole.size() >= 3)
            set -= boost::polygon::polygon_data<int>(hole.begin(), hole.end());
    }
    return set;
}

QList<PolygonWithHolesF> polygonSetToPolygons(const PolygonSet& set, const QPointF& origin, double scale)
{
    QList<PolygonWithHolesF> out;
    if (!std::isfinite(scale) || !(scale > 0.0) || !std::isfinite(origin.x()) || !std::isfinite(origin.y()))
        return out;
    std::vector<boost::polygon::polygon_with_holes_data<int>> pieces;
    set.get(pieces);
    for (const auto& piece : pieces) {
        PolygonWithHolesF p;
        boost::polygon::polygon_data<int> outer;
        outer.set(piece.begin(), piece.end());
        p.first = polygonOf(outer, origin, scale);
        for (auto h = piece.begin_holes(); h != piece.end_holes(); ++h)
            p.second.append(polygonOf(*h, origin, scale));
        out.append(p);
    }
    return out;
}

double minkowskiIntegerScale(const QRectF& a, const QRectF& b)
{
    const double left = a.left() + b.left();
    const double top = a.top() + b.top();
    const double right = a.right() + b.right();
    const double bottom = a.bottom() + b.bottom();
    double m = std::fabs(left);
    // Right and bottom need no absolute value: when right is negative, left is at least as far
    // from zero and already counted. For x from -20 to 130 and y from 0 to 60, m is 130 and the
    // scale about 1651910.5.
    for (double v : {right, std::fabs(top), bottom})
        if (v > m)
            m = v;
    // Each side is tested by itself because a NaN loses every comparison above and would leave m
    // looking valid.
    if (!std::isfinite(m) || !std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right)
        || !std::isfinite(bottom) || !(m > 0.0))
        return 0.0;
    return 214748367.9 / m;
}

QList<QPolygonF> nfpInnerLoops(const KEntityHandle& a, const KCutPath& b)
{
    QList<QPolygonF> out;
    if (!a || b.isEmpty())
        return out;
    const Clip::Path64 pa = toClipperPath(a->toPoints(0.5), false, clipperScale);
    const Clip::Path64 pb = toClipperPath(toPolylineEntity(b)->toPoints(0.5), true, clipperScale);
    if (pa.size() < 3 || pb.size() < 3)
        return out;
    const QList<KEntityHandle> loops = clipperPathsToPolylines(Clip::MinkowskiSum(pa, pb, true), referencePoint(b), clipperScale);
    // Stays -1 when no loop has positive area, and then every loop is returned.
    int outer = -1;
    double best = 0.0;
    for (int i = 0; i < loops.size(); ++i) {
        const double area = loops[i]->cutPath().area();
        if (area > best) {
            best = area;
            outer = i;
        }
    }
    for (int i = 0; i < loops.size(); ++i)
        if (i != outer)
            out.append(loops[i]->cutPath().toPolygon(0.05));
    return out;
}

Clip::Paths64 sampledMinkowskiSum(const KCutPath& a, const KCutPath& b)
{
    return sampledSum(a, b);
}

QList<KEntityHandle> minkowskiSumPolylines(const KCutPath& a, const KCutPath& b)
{
    return clipperPathsToPolylines(sampledSum(a, b), referencePoint(b), clipperScale);
}

} // namespace KNest
