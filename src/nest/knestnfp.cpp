#include "knestnfp.h"

#include "knestgeometry.h"
#include "knestpolygonset.h"

#include "entity/kentityconvert.h"
#include "entity/kentityline.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/minkowski_sum_2.h>

#include <QDebug>
#include <QMarginsF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KNest {

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<K>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::fabs(p.x()) < 1e12 && std::fabs(p.y()) < 1e12;
}

// The vertices of a contour (edge start points), reflected when asked, with
// repeated consecutive vertices dropped. False for a point that is not finite.
bool contourPoints(const KCutPath& c, bool reflect, std::vector<K::Point_2>& out)
{
    out.clear();
    std::vector<QPointF> pts;
    for (const KEdge& e : c) {
        const QPointF p = reflect ? -e.startPoint() : e.startPoint();
        if (!finitePoint(p))
            return false;
        if (pts.empty() || !(pts.back() == p))
            pts.push_back(p);
    }
    while (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    for (const QPointF& p : pts)
        out.emplace_back(p.x(), p.y());
    return true;
}

// A ring the exact sum takes: three or more vertices, simple, with the
// orientation asked for.
bool validRing(Polygon& ring, CGAL::Orientation wanted)
{
    if (ring.size() < 3 || !ring.is_simple())
        return false;
    const CGAL::Orientation o = ring.orientation();
    if (o == CGAL::COLLINEAR)
        return false;
    if (o != wanted)
        ring.reverse_orientation();
    return true;
}

enum class ExactInput { Valid, Degenerate, NotFinite };

ExactInput toExact(const KNestOutline& o, bool reflect, PolygonWithHoles& out)
{
    std::vector<K::Point_2> pts;
    if (!contourPoints(o.outer, reflect, pts))
        return ExactInput::NotFinite;
    Polygon outer(pts.begin(), pts.end());
    if (!validRing(outer, CGAL::COUNTERCLOCKWISE))
        return ExactInput::Degenerate;
    std::vector<Polygon> holes;
    for (const KCutPath& h : o.holes) {
        if (!contourPoints(h, reflect, pts))
            return ExactInput::NotFinite;
        Polygon hole(pts.begin(), pts.end());
        if (!validRing(hole, CGAL::CLOCKWISE))
            return ExactInput::Degenerate;
        // A hole must lie inside the outer ring.
        for (auto v = hole.vertices_begin(); v != hole.vertices_end(); ++v)
            if (outer.bounded_side(*v) == CGAL::ON_UNBOUNDED_SIDE)
                return ExactInput::Degenerate;
        holes.push_back(hole);
    }
    out = PolygonWithHoles(outer, holes.begin(), holes.end());
    return ExactInput::Valid;
}

// Convex hull of the outer contour's vertices; false with fewer than three.
bool exactHull(const KCutPath& c, bool reflect, Polygon& out)
{
    std::vector<K::Point_2> pts;
    if (!contourPoints(c, reflect, pts))
        return false;
    std::vector<K::Point_2> hull;
    CGAL::convex_hull_2(pts.begin(), pts.end(), std::back_inserter(hull));
    if (hull.size() < 3)
        return false;
    out = Polygon(hull.begin(), hull.end());
    return out.orientation() == CGAL::COUNTERCLOCKWISE;
}

QPolygonF toDoublePolygon(const Polygon& p, const QPointF& offset)
{
    QPolygonF out;
    out.reserve(int(p.size()));
    for (auto v = p.vertices_begin(); v != p.vertices_end(); ++v)
        out.append(QPointF(CGAL::to_double(v->x()) + offset.x(), CGAL::to_double(v->y()) + offset.y()));
    return out;
}

NfpEntry entryOf(const PolygonWithHoles& m, const QPointF& r)
{
    NfpEntry e;
    if (m.is_unbounded())
        return e;
    e.polygon = toDoublePolygon(m.outer_boundary(), r);
    for (auto h = m.holes_begin(); h != m.holes_end(); ++h)
        e.rings.append(toDoublePolygon(*h, r));
    return e;
}

KCutPath ringContour(const Polygon& p, const QPointF& offset)
{
    KCutPath c;
    const QPolygonF poly = toDoublePolygon(p, offset);
    for (int i = 0; i + 1 < poly.size(); ++i)
        c.append(KEdge::makeLine(poly[i], poly[i + 1]));
    if (poly.size() >= 2)
        c.append(KEdge::makeLine(poly.last(), poly.first()));
    return c;
}

KNestOutline fromExact(const PolygonWithHoles& m, const QPointF& offset)
{
    KNestOutline o;
    if (m.is_unbounded())
        return o;
    o.outer = ringContour(m.outer_boundary(), offset);
    for (auto h = m.holes_begin(); h != m.holes_end(); ++h)
        o.holes.append(ringContour(*h, offset));
    return o;
}

NfpEntry hullFallback(const KNestOutline& a, const KNestOutline& b, const QPointF& r)
{
    Polygon ha, hb;
    if (!exactHull(a.outer, false, ha) || !exactHull(b.outer, true, hb))
        return NfpEntry();
    try {
        return entryOf(CGAL::minkowski_sum_2(ha, hb), r);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("nesting: the hull no-fit polygon failed as well; no positions");
        return NfpEntry();
    }
}

Clip::Paths64 contourPaths(const QList<KCutPath>& contours)
{
    Clip::Paths64 out;
    for (const KCutPath& c : contours)
        out.push_back(cutPathToClipperPath(c, clipperScale));
    return out;
}

QPolygonF openResultPolygon(const Clip::Path64& p)
{
    QPolygonF poly;
    poly.reserve(int(p.size()));
    for (const Clip::Point64& q : p)
        poly.append(QPointF(double(q.x) * 1e-7, double(q.y) * 1e-7));
    return poly;
}

// ---- fits without clearance --------------------------------------------------------
//
// Where a part fits another with no clearance at all (a tooth exactly as
// wide as a notch, with the spacing grown on), the positions that fit form a
// line of no width inside the exact sum, which the sum's regular result
// drops: the two parts could then never interlock. Such a line is found as
// the sliver that opens in the sum of the fixed outline with the moving one
// pulled in by a hair (tightFitPull), deeper inside the exact sum than the
// sum's own boundary moves. The line down the middle of each sliver found,
// where the two outlines overlap by no more than a grid step's depth along
// their contact, is kept as a hole of the no-fit polygon: a strip two grid
// steps wide.

constexpr double tightFitPull = 5e-7;
// Largest coordinate (mm) at which fits are looked for.
constexpr double tightFitRange = 1e8;

struct FacingEdge
{
    QPointF normal; // unit, away from the material
    QPointF start;
};

// The edges of an outline with their outward normals (outer ring taken
// counter-clockwise, holes clockwise).
std::vector<FacingEdge> facingEdges(const KNestOutline& o)
{
    std::vector<FacingEdge> out;
    auto addRing = [&](const KCutPath& ring, bool hole) {
        std::vector<QPointF> v;
        for (const KEdge& e : ring)
            if (v.empty() || !(v.back() == e.startPoint()))
                v.push_back(e.startPoint());
        while (v.size() > 1 && v.front() == v.back())
            v.pop_back();
        const size_t n = v.size();
        if (n < 3)
            return;
        double twiceArea = 0.0;
        for (size_t i = 0; i < n; ++i)
            twiceArea += v[i].x() * v[(i + 1) % n].y() - v[(i + 1) % n].x() * v[i].y();
        // Counter-clockwise for the outer ring, clockwise for a hole: the
        // normal (dy, -dx) then points away from the material.
        const bool flip = hole ? twiceArea > 0.0 : twiceArea < 0.0;
        for (size_t i = 0; i < n; ++i) {
            const QPointF d = v[(i + 1) % n] - v[i];
            const double len = std::hypot(d.x(), d.y());
            if (!(len > 1e-9) || !std::isfinite(len))
                continue;
            QPointF normal(d.y() / len, -d.x() / len);
            if (flip)
                normal = -normal;
            out.push_back({normal, v[i]});
        }
    };
    addRing(o.outer, false);
    for (const KCutPath& h : o.holes)
        addRing(h, true);
    return out;
}

// For every pair of edges facing opposite ways, the first one's normal and
// the distance from the second to the first along it.
std::vector<std::pair<QPointF, double>> opposedEdgeSpans(const std::vector<FacingEdge>& edges)
{
    std::vector<std::pair<QPointF, double>> out;
    for (const FacingEdge& i : edges)
        for (const FacingEdge& j : edges) {
            const double dot = i.normal.x() * j.normal.x() + i.normal.y() * j.normal.y();
            if (dot > -1.0 + 1e-11)
                continue;
            const QPointF d = i.start - j.start;
            out.emplace_back(i.normal, i.normal.x() * d.x() + i.normal.y() * d.y());
        }
    return out;
}

// True when b could fit a (or a fit b) with no clearance along some
// direction: a pair of a's edges facing opposite ways lies exactly as far
// apart as a pair of b's the other way round (a notch and a tooth of one
// width). Only then can the exact sum have lost a line of positions.
bool mayFitTightly(const KNestOutline& a, const KNestOutline& b)
{
    // Far out, a grid step is below the coordinates' own precision.
    for (const KNestOutline* o : {&a, &b}) {
        const QRectF r = o->outer.boundingRect();
        if (!(std::fabs(r.left()) <= tightFitRange && std::fabs(r.right()) <= tightFitRange &&
              std::fabs(r.top()) <= tightFitRange && std::fabs(r.bottom()) <= tightFitRange))
            return false;
    }
    const std::vector<FacingEdge> ea = facingEdges(a), eb = facingEdges(b);
    // Outlines of very many edges are left to the sum as it is.
    if (ea.size() > 400 || eb.size() > 400)
        return false;
    const auto sa = opposedEdgeSpans(ea);
    auto sb = opposedEdgeSpans(eb);
    std::sort(sb.begin(), sb.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    const double tolerance = 4 * tightFitPull;
    for (const auto& x : sa) {
        auto y = std::lower_bound(sb.begin(), sb.end(), -x.second - tolerance,
                                  [](const auto& e, double v) { return e.second < v; });
        for (; y != sb.end() && y->second <= -x.second + tolerance; ++y) {
            const double dot = x.first.x() * y->first.x() + x.first.y() * y->first.y();
            if (dot >= 1.0 - 1e-11)
                return true;
        }
    }
    return false;
}

Clip::Path64 exactRingPath(const Polygon& p)
{
    Clip::Path64 out;
    out.reserve(p.size());
    for (auto v = p.vertices_begin(); v != p.vertices_end(); ++v)
        out.emplace_back(qRound64(CGAL::to_double(v->x()) * clipperScale), qRound64(CGAL::to_double(v->y()) * clipperScale));
    return out;
}

Clip::Paths64 exactPaths(const PolygonWithHoles& m)
{
    Clip::Paths64 out;
    if (m.is_unbounded())
        return out;
    out.push_back(exactRingPath(m.outer_boundary()));
    for (auto h = m.holes_begin(); h != m.holes_end(); ++h)
        out.push_back(exactRingPath(*h));
    return out;
}

// The outline pulled in by d (outer ring shrunk, holes grown); false when
// that does not leave one outer ring and its holes.
bool pulledIn(const PolygonWithHoles& m, double d, PolygonWithHoles& out)
{
    Clip::ClipperOffset pull;
    for (const Clip::Path64& p : exactPaths(m))
        pull.AddPath(p, Clip::JoinType::Miter);
    Clip::Paths64 r;
    if (!pull.Execute(-d * clipperScale, r))
        return false;
    const auto ring = [](const Clip::Path64& p) {
        Polygon poly;
        for (const Clip::Point64& q : p)
            poly.push_back(K::Point_2(double(q.x) / clipperScale, double(q.y) / clipperScale));
        return poly;
    };
    int outer = -1;
    std::vector<Polygon> holes;
    for (int i = 0; i < int(r.size()); ++i) {
        if (Clip::Area(r[i]) > 0) {
            if (outer >= 0)
                return false;
            outer = i;
        } else {
            holes.push_back(ring(r[i]));
            if (!validRing(holes.back(), CGAL::CLOCKWISE))
                return false;
        }
    }
    if (outer < 0 || holes.size() != m.number_of_holes())
        return false;
    Polygon o = ring(r[outer]);
    if (!validRing(o, CGAL::COUNTERCLOCKWISE))
        return false;
    out = PolygonWithHoles(o, holes.begin(), holes.end());
    return true;
}

Clip::Paths64 shiftedPaths(const Clip::Paths64& paths, const Clip::Point64& by)
{
    Clip::Paths64 out = paths;
    for (Clip::Path64& p : out)
        for (Clip::Point64& q : p) {
            q.x += by.x;
            q.y += by.y;
        }
    return out;
}

// Holes for the lines of tight-fit positions the exact sum `sum` of pa and
// pb (pb reflected) lost, relative to the sum's own origin.
QList<QPolygonF> tightFitHoles(const PolygonWithHoles& sum, const PolygonWithHoles& pa, const PolygonWithHoles& pb,
                               bool withHoles)
{
    QList<QPolygonF> out;
    PolygonWithHoles thin;
    if (!pulledIn(pb, tightFitPull, thin))
        return out;
    PolygonWithHoles pulledSum;
    try {
        pulledSum = withHoles ? CGAL::minkowski_sum_2(pa, thin)
                              : CGAL::minkowski_sum_2(PolygonWithHoles(pa.outer_boundary()),
                                                      PolygonWithHoles(thin.outer_boundary()));
    } catch (...) {
        return out;
    }
    const Clip::Paths64 whole = exactPaths(sum);
    const Clip::Paths64 pulled = exactPaths(pulledSum);
    if (whole.empty() || pulled.empty())
        return out;
    // Deeper than the sum's boundary moves (a hair) with room to spare.
    Clip::ClipperOffset deep;
    for (const Clip::Path64& p : whole)
        deep.AddPath(p, Clip::JoinType::Miter);
    Clip::Paths64 inner;
    if (!deep.Execute(-2 * tightFitPull * clipperScale, inner) || inner.empty())
        return out;
    Clip::Clipper64 diff;
    diff.AddSubject(inner);
    diff.AddClip(pulled);
    Clip::PolyTree64 tree;
    if (!diff.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, tree))
        return out;
    // The two outlines as placed for the check: a where it is, b reflected
    // back, moved by the candidate position.
    Clip::Paths64 pathsA = exactPaths(pa);
    Clip::Paths64 pathsB = exactPaths(pb);
    for (Clip::Path64& p : pathsB)
        for (Clip::Point64& q : p) {
            q.x = -q.x;
            q.y = -q.y;
        }
    const auto outerPerimeter = [](const Clip::Paths64& paths) {
        double len = 0.0;
        if (!paths.empty())
            for (size_t i = 0; i < paths.front().size(); ++i) {
                const Clip::Point64& p = paths.front()[i];
                const Clip::Point64& q = paths.front()[(i + 1) % paths.front().size()];
                len += std::hypot(double(q.x - p.x), double(q.y - p.y));
            }
        return len / clipperScale;
    };
    // Overlap allowed at a fit: a sliver one step of the clipping grid deep
    // along the outline, half of what touching placements may share.
    const double allowed = 1e-7 * std::min(outerPerimeter(pathsA), outerPerimeter(pathsB));
    for (const Clip::PolyNode64& n : tree.children) {
        const size_t count = n.polygon.size();
        if (!n.children.empty() || count < 3)
            continue;
        const QPolygonF poly = resultPolygon(n.polygon);
        const double area = std::fabs(Clip::Area(n.polygon)) / (clipperScale * clipperScale);
        double perimeter = 0.0, longest = 0.0;
        QPointF along;
        for (size_t i = 0; i < count; ++i) {
            const QPointF d = poly[int((i + 1) % count)] - poly[int(i)];
            const double len = std::hypot(d.x(), d.y());
            perimeter += len;
            if (len > longest) {
                longest = len;
                along = d / len;
            }
        }
        // A sliver about as wide as the pull, not a room of its own.
        if (!(area > 0.0) || area > 2 * tightFitPull * perimeter || !(longest > 4 * tightFitPull))
            continue;
        // The line of fits runs down the middle of the sliver; its ends lie
        // a pull beyond the sliver's (the pulled part reaches that much
        // farther in). Kept as a strip two grid steps wide.
        const QPointF across(-along.y(), along.x());
        double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
        for (size_t i = 0; i < count; ++i) {
            const QPointF& q = poly[int(i)];
            const double u = q.x() * along.x() + q.y() * along.y();
            const double v = q.x() * across.x() + q.y() * across.y();
            u0 = std::min(u0, u);
            u1 = std::max(u1, u);
            v0 = std::min(v0, v);
            v1 = std::max(v1, v);
        }
        u0 += tightFitPull;
        u1 -= tightFitPull;
        if (!(u1 - u0 > 2 / clipperScale))
            continue;
        const double v = (v0 + v1) / 2, half = 1 / clipperScale;
        const auto at = [&](double u, double w) { return along * u + across * w; };
        const QPolygonF strip(QVector<QPointF>{at(u0, v - half), at(u1, v - half), at(u1, v + half), at(u0, v + half)});
        bool fits = true;
        for (const QPointF& q : strip) {
            // b reflected: the sum's point q is the translation of b.
            const Clip::Point64 by(qRound64(q.x() * clipperScale), qRound64(q.y() * clipperScale));
            if (clippedArea(pathsA, shiftedPaths(pathsB, by), Clip::ClipType::Intersection) > allowed) {
                fits = false;
                break;
            }
        }
        if (fits)
            out.append(strip);
    }
    return out;
}

// The exact sum's entry with the tight-fit lines it lost as holes.
NfpEntry entryWithTightFits(const PolygonWithHoles& sum, const PolygonWithHoles& pa, const PolygonWithHoles& pb,
                            bool withHoles, const KNestOutline& a, const KNestOutline& b, const QPointF& r)
{
    NfpEntry e = entryOf(sum, r);
    if (e.polygon.isEmpty() || !mayFitTightly(a, b))
        return e;
    for (const QPolygonF& h : tightFitHoles(sum, pa, pb, withHoles)) {
        QPolygonF ring = h.translated(r);
        // Wound against the outer boundary, as the sum's own holes are.
        if ((signedPolygonArea(ring) > 0) == (signedPolygonArea(e.polygon) > 0))
            std::reverse(ring.begin(), ring.end());
        e.rings.append(ring);
    }
    return e;
}

} // namespace

// ---- exact engine -----------------------------------------------------------------

NfpEntry outerNfp(const KNestOutline& a, const KNestOutline& b)
{
    const QPointF r = referencePoint(b.outer);
    if (!finitePoint(r))
        return NfpEntry();
    PolygonWithHoles pa, pb;
    const ExactInput ia = toExact(a, false, pa);
    const ExactInput ib = toExact(b, true, pb);
    if (ia == ExactInput::NotFinite || ib == ExactInput::NotFinite) {
        qWarning().noquote() << QStringLiteral("nesting: an outline with a coordinate that is not finite has no no-fit polygon");
        return NfpEntry();
    }
    if (ia != ExactInput::Valid || ib != ExactInput::Valid) {
        qWarning().noquote() << QStringLiteral("nesting: an outline the exact sum cannot take (degenerate or self-crossing); its convex hull is used");
        return hullFallback(a, b, r);
    }
    try {
        return entryWithTightFits(CGAL::minkowski_sum_2(pa, pb), pa, pb, true, a, b, r);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("nesting: the exact no-fit polygon failed (%1)")
                                    .arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("nesting: the exact no-fit polygon failed");
    }
    // Holes that touch their outer ring or each other (a group's outline
    // bridged round its members) can make the sum fail. Taken as solid, the
    // holes only forbid positions: the outer rings' exact sum keeps the
    // notches, where the convex hull would fill them.
    if (!pa.holes().empty() || !pb.holes().empty()) {
        try {
            const NfpEntry e = entryWithTightFits(CGAL::minkowski_sum_2(PolygonWithHoles(pa.outer_boundary()),
                                                                        PolygonWithHoles(pb.outer_boundary())),
                                                  pa, pb, false, a, b, r);
            qWarning().noquote() << QStringLiteral("nesting: the holes are taken as solid for this no-fit polygon");
            return e;
        } catch (...) {
        }
    }
    qWarning().noquote() << QStringLiteral("nesting: the convex hull is used for this no-fit polygon");
    return hullFallback(a, b, r);
}

KCutPath nfpFrameContour(const KCutPath& contour)
{
    QRectF r = contour.boundingRect();
    const double dx = r.width() / 10, dy = r.height() / 10;
    r = r.marginsAdded(QMarginsF(dx, dy, dx, dy));
    return KCutPath::fromPolyline({QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()),
                                   QPointF(r.right(), r.top()), QPointF(r.left(), r.top()),
                                   QPointF(r.left(), r.bottom())});
}

namespace {

QList<KCutPath> regionsWithin(const KCutPath& sheet, const KCutPath& part)
{
    const KCutPath f = nfpFrameContour(sheet);
    const KNestOutline a(f.reversed(), {sheet.reversed()});
    const KNestOutline bo(part, {});
    return outerNfp(a, bo).ringCutPaths();
}

// The contour's vertices as a polygon grown by d with mitred corners; empty
// when the offset gives no single piece.
KCutPath grownVertices(const KCutPath& c, double d)
{
    Clip::Path64 p;
    for (const KEdge& e : c) {
        const QPointF q = e.startPoint();
        if (!finitePoint(q))
            return KCutPath();
        p.push_back(Clip::Point64(qRound64(q.x() * clipperScale), qRound64(q.y() * clipperScale)));
    }
    if (p.size() < 3)
        return KCutPath();
    Clip::ClipperOffset grow(4.0);
    grow.AddPath(p, Clip::JoinType::Miter);
    Clip::Paths64 out;
    grow.Execute(d * clipperScale, out);
    if (out.size() != 1 || out.front().size() < 3)
        return KCutPath();
    QVector<QPointF> pts = openResultPolygon(out.front());
    pts.append(pts.first());
    return KCutPath::fromPolyline(pts);
}

// The contour's vertices turn one way only (collinear ones aside).
bool convexVertices(const KCutPath& c)
{
    QVector<QPointF> v;
    for (const KEdge& e : c)
        if (v.isEmpty() || !(v.last() == e.startPoint()))
            v.append(e.startPoint());
    while (v.size() > 1 && v.first() == v.last())
        v.removeLast();
    const int n = v.size();
    if (n < 3)
        return false;
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF a = v[(i + 1) % n] - v[i];
        const QPointF b = v[(i + 2) % n] - v[(i + 1) % n];
        const double cross = a.x() * b.y() - a.y() * b.x();
        if (!std::isfinite(cross))
            return false;
        if (cross == 0.0)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return sign != 0;
}

} // namespace

QList<KCutPath> innerNfpRegions(const KNestOutline& sheet, const KCutPath& part)
{
    QList<KCutPath> regions = regionsWithin(sheet.outer, part);
    // In a convex sheet the positions form one convex piece: when it has an
    // area there is no sliver elsewhere.
    if (!regions.isEmpty() && convexVertices(sheet.outer))
        return regions;
    // A part exactly as wide or as tall as the space it goes into has a line
    // (or a single point) of positions there, which the exact sum gives as a
    // hole of no area and drops: the part would never be placed. Within the
    // sheet grown by the edge tolerance such a place is a sliver whose
    // positions touch the edge; the slivers the exact region lacks are added,
    // everything else keeps its exact positions.
    const KCutPath grown = grownVertices(sheet.outer, regionEdgeTolerance);
    if (grown.isEmpty())
        return regions;
    const QList<KCutPath> wide = regionsWithin(grown, part);
    const Clip::Paths64 exact = contourPaths(regions);
    for (const KCutPath& w : wide) {
        if (!exact.empty()) {
            Clip::Clipper64 common;
            common.AddSubject({cutPathToClipperPath(w, clipperScale)});
            common.AddClip(exact);
            Clip::Paths64 x;
            common.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, x);
            if (!x.empty())
                continue;
        }
        regions.append(w);
    }
    return regions;
}

KNestOutline holeNfp(const KCutPath& reversedHole, const KCutPath& part)
{
    const QPointF r = referencePoint(part);
    std::vector<K::Point_2> pts;
    Polygon p, q;
    if (!contourPoints(reversedHole, false, pts))
        return KNestOutline();
    p = Polygon(pts.begin(), pts.end());
    if (!contourPoints(part, true, pts))
        return KNestOutline();
    q = Polygon(pts.begin(), pts.end());
    const bool valid = validRing(p, CGAL::COUNTERCLOCKWISE) && validRing(q, CGAL::COUNTERCLOCKWISE);
    try {
        if (valid)
            return fromExact(CGAL::minkowski_sum_2(p, q), r);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("nesting: the exact sum of a sheet hole failed; the convex hulls are used");
    }
    if (!valid)
        qWarning().noquote() << QStringLiteral("nesting: a sheet hole or part the exact sum cannot take; the convex hulls are used");
    Polygon hp, hq;
    if (!exactHull(reversedHole, false, hp) || !exactHull(part, true, hq))
        return KNestOutline();
    try {
        return fromExact(CGAL::minkowski_sum_2(hp, hq), r);
    } catch (...) {
        return KNestOutline();
    }
}

} // namespace KNest

KNest::NfpEntry KNestOutline::innerNfp(const KCutPath& b) const
{
    using namespace KNest;
    const QList<KCutPath> regions = innerNfpRegions(*this, b);
    NfpEntry out;
    if (regions.isEmpty())
        return out;
    QList<KCutPath> blocked, pockets;
    for (const KCutPath& h : holes) {
        const KNestOutline m = holeNfp(h.reversed(), b);
        if (m.outer.isEmpty())
            continue;
        blocked.append(m.outer);
        pockets.append(m.holes);
    }
    // The positions blocked by an obstacle are closed: they hold the ones
    // touching it. Taken as they are, a gap exactly one part wide between an
    // obstacle and the sheet edge, or between two obstacles, is a line of no
    // width that the clipping drops. Each blocked region pulled back by the
    // edge tolerance leaves such a gap as a sliver whose positions touch.
    Clip::Paths64 blockedPaths;
    for (const Clip::Path64& p : contourPaths(blocked)) {
        if (p.size() < 3)
            continue;
        Clip::ClipperOffset shrink;
        shrink.AddPath(p, Clip::JoinType::Miter);
        Clip::Paths64 pulled;
        shrink.Execute(-regionEdgeTolerance * clipperScale, pulled);
        if (pulled.empty())
            blockedPaths.push_back(p);
        else
            blockedPaths.insert(blockedPaths.end(), pulled.begin(), pulled.end());
    }
    Clip::Clipper64 diff;
    diff.AddSubject(contourPaths(regions));
    diff.AddClip(blockedPaths);
    Clip::Paths64 x;
    diff.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, x);
    Clip::Clipper64 uni;
    uni.AddSubject(x);
    uni.AddClip(contourPaths(pockets));
    Clip::Paths64 y;
    uni.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, y);
    for (const Clip::Path64& p : y)
        out.rings.append(openResultPolygon(p));
    return out;
}

namespace KNest {

// ---- sampling engine ----------------------------------------------------------------

namespace {

// A closed polygon of a grid loop moved by the origin.
QPolygonF gridLoop(const Clip::Path64& loop, const QPointF& origin)
{
    return resultPolygon(loop).translated(origin);
}

Clip::Path64 sampledPath(const KCutPath& c, bool reflect, double tolerance, bool material)
{
    return sampledContourPath(c, reflect, tolerance, material);
}

} // namespace

NfpPolygons nfpOuterLoop(const KNestShapeBlock& a, const KCutPath& b)
{
    NfpPolygons out;
    // Only a loop of positive area can be the outer boundary; the largest wins.
    const Clip::Paths64 loops = sampledMinkowskiSum(a.outline, b);
    int best = -1;
    double bestArea = 0.0;
    for (int i = 0; i < int(loops.size()); ++i) {
        const double ar = std::fabs(Clip::Area(loops[size_t(i)]));
        if (loops[size_t(i)].size() >= 3 && ar > bestArea) {
            bestArea = ar;
            best = i;
        }
    }
    if (best >= 0)
        out.outline = gridLoop(loops[size_t(best)], referencePoint(b));
    return out;
}

QPair<QList<QPolygonF>, QList<QPolygonF>> holeNfpLoops(const KCutPath& hole, const KCutPath& b)
{
    QPair<QList<QPolygonF>, QList<QPolygonF>> out;
    const QPointF r = referencePoint(b);
    const Clip::Path64 ph = sampledPath(hole, false, 0.5, false);
    const Clip::Path64 pb = sampledPath(b, true, 0.5, true);
    if (ph.size() < 3 || pb.size() < 3)
        return out;
    // The loops straight from the grid: a sliver of positions a few grid
    // steps wide (a part exactly as wide or as tall as the hole or the
    // sheet) stays a loop.
    QList<QPolygonF> candidates;
    for (const Clip::Path64& loop : Clip::MinkowskiSum(ph, pb, true))
        if (loop.size() >= 3 && Clip::Area(loop) != 0.0)
            candidates.append(gridLoop(loop, r));
    const QRectF bh = hole.boundingRect();
    const QRectF bb = b.boundingRect();
    const QPolygonF holePolygon = hole.toPolygon(0.05);
    const QPolygonF partPolygon = b.toPolygon(0.05);
    const QPointF holeInside = interiorPointOfContour(hole);
    const QPointF partInside = interiorPointOfContour(b);
    const bool larger = bb.width() > bh.width() && bb.height() > bh.height();
    for (const QPolygonF& cand : candidates) {
        const QPointF shift = cand.first() - r;
        if (larger && partPolygon.translated(shift).containsPoint(holeInside, Qt::OddEvenFill))
            continue;
        if (holePolygon.containsPoint(partInside + shift, Qt::OddEvenFill))
            out.second.append(cand);
        else
            out.first.append(cand);
    }
    return out;
}

NfpPolygons deepNestOuterNfp(const KNestShapeBlock& a, const KCutPath& b, bool withHoles)
{
    NfpPolygons out = nfpOuterLoop(a, b);
    if (withHoles || !a.holes.isEmpty())
        for (const KCutPath& h : a.holes)
            out.holes.append(holeNfpLoops(h, b).second);
    return out;
}

KNestShapeBlock makeSheetFrame(const KCutPath& sheet)
{
    QRectF r = sheet.boundingRect();
    const double dx = r.width() / 10, dy = r.height() / 10;
    r = r.marginsAdded(QMarginsF(dx, dy, dx, dy));
    KNestShapeBlock block;
    block.outline = KCutPath::fromPolyline({r.bottomLeft(), r.bottomRight(), r.topRight(), r.topLeft(), r.bottomLeft()});
    block.holes.append(sheet);
    return block;
}

QList<QPolygonF> deepNestInnerNfp(const KNestShapeBlock& sheet, const KNestShapeBlock& part)
{
    const KNestShapeBlock frame = makeSheetFrame(sheet.outline);
    const NfpPolygons n = deepNestOuterNfp(frame, part.outline, true);
    if (n.outline.isEmpty() || n.holes.isEmpty())
        return {};
    const QPolygonF l = n.holes.first();
    QList<QPolygonF> obstacles;
    for (const KCutPath& h : sheet.holes) {
        KNestShapeBlock block;
        block.outline = h;
        const NfpPolygons o = deepNestOuterNfp(block, part.outline, false);
        if (!o.outline.isEmpty())
            obstacles.append(o.outline);
    }
    if (obstacles.isEmpty())
        return {l};
    Clip::Clipper64 c;
    c.AddSubject(toClipperPath(l, false, clipperScale));
    for (const QPolygonF& o : obstacles)
        c.AddClip(toClipperPath(o, false, clipperScale));
    Clip::Paths64 solution;
    c.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, solution);
    QList<QPolygonF> out;
    for (const Clip::Path64& p : solution)
        if (p.size() >= 3)
            out.append(gridLoop(p, QPointF(0, 0)));
    return out;
}

QPointF interiorPointOfContour(const KCutPath& contour)
{
    if (contour.isEmpty())
        return QPointF();
    auto it = contour.begin();
    for (int i = 0; i + 1 < contour.size(); ++i, ++it) {
        const auto next = std::next(it);
        const QPointF c = (it->startPoint() + next->startPoint() + next->endPoint()) / 3.0;
        if (contour.containsPoint(c))
            return c;
    }
    return contour.startPoint();
}

} // namespace KNest
