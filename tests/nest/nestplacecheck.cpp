#include "nestplacecheck.h"
#include "nesttesthelpers.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>

#include <algorithm>

namespace bg = boost::geometry;

namespace NestTest {

namespace {

using Pt = bg::model::d2::point_xy<double>;
using Poly = bg::model::polygon<Pt>;
using Ring = bg::model::ring<Pt>;
using Box = bg::model::box<Pt>;
using Line = bg::model::linestring<Pt>;

Line lineOf(const Ring& r)
{
    return Line(r.begin(), r.end());
}

Ring ringOf(const KCutPath& c)
{
    Ring r;
    for (const QPointF& p : c.toPolygon(0.05))
        r.push_back(Pt(p.x(), p.y()));
    if (!r.empty() && !bg::equals(r.front(), r.back()))
        r.push_back(r.front());
    return r;
}

Poly polyOf(const KCutPath& outer, const QList<KCutPath>& holes)
{
    Poly p;
    p.outer() = ringOf(outer);
    for (const KCutPath& h : holes)
        p.inners().push_back(ringOf(h));
    bg::correct(p);
    return p;
}

QPolygonF sampled(const KCutPath& c)
{
    return c.toPolygon(0.05);
}

Region regionOf(const KCutPath& outer, const QList<KCutPath>& holes)
{
    Region r;
    r.outer = sampled(outer);
    for (const KCutPath& h : holes)
        r.holes.append(sampled(h));
    return r;
}

double perimeter(const QPolygonF& p)
{
    double len = 0.0;
    for (int i = 0; i < p.size(); ++i)
        len += QLineF(p[i], p[(i + 1) % p.size()]).length();
    return len;
}

// Positions come out of the clipping at a 1e-7 mm grid, so parts that touch
// along an edge can share a sliver that thin: up to two grid steps along
// the shorter outline are rounding, not an overlap.
double allowedOverlap(const Region& a, const Region& b)
{
    return 1e-6 + 2e-7 * std::min(perimeter(a.outer), perimeter(b.outer));
}

struct Placed
{
    Region region; // the placed outline for the exact areas
    Poly outline; // the placed outline (with half the part gap)
    Poly real;    // the real part
    Region realRegion;
    Box box;
};

void collect(const KNest::KNestItem& item, QList<Placed>& out)
{
    if (!item)
        return;
    if (item->type() == PartGroup) {
        if (const KNestPartGroup* g = dynamic_cast<const KNestPartGroup*>(item.data()))
            for (const KNest::KNestItem& m : g->members())
                collect(m, out);
        return;
    }
    Placed p;
    p.outline = polyOf(item->outline().outer, item->outline().holes);
    p.region = regionOf(item->outline().outer, item->outline().holes);
    if (const KNestPartBasic* b = dynamic_cast<const KNestPartBasic*>(item.data())) {
        if (b->partEntity()) {
            QList<KCutPath> holes;
            for (const KEntityHandle& h : b->innerEntities())
                if (h)
                    holes.append(h->cutPath());
            p.real = polyOf(b->partEntity()->cutPath(), holes);
            p.realRegion = regionOf(b->partEntity()->cutPath(), holes);
        }
    }
    bg::envelope(p.outline, p.box);
    out.append(p);
}

} // namespace

SheetCheck checkSheet(const KNestSheet& sheet, double partGap, double borderGap)
{
    SheetCheck r;
    QList<Placed> placed;
    for (const KNest::PlacementInfo& p : sheet.placements())
        collect(p.part, placed);
    r.parts = placed.size();
    bool overlapping = false;
    bool outside = false;
    const Region usable = regionOf(sheet.outline().outer, sheet.outline().holes);

    Poly sheetPoly;
    QList<Poly> obstacles;
    QList<Region> obstacleRegions;
    if (sheet.sheetEntity())
        sheetPoly = polyOf(sheet.sheetEntity()->cutPath(), {});
    for (const KEntityHandle& o : sheet.obstacles())
        if (o) {
            obstacles.append(polyOf(o->cutPath(), {}));
            obstacleRegions.append(regionOf(o->cutPath(), {}));
        }

    for (int i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        const double out = exactAreaOutside(usable, a.region);
        if (out > r.worstOutside)
            r.worstOutside = out;
        // The same rounding band along the edge as between two parts: a part
        // that fits the usable area exactly lies on a position the clipping
        // grid rounds by up to the region's edge tolerance.
        if (out > allowedOverlap(a.region, a.region))
            outside = true;
        if (borderGap >= 0 && !a.real.outer().empty()) {
            // Inside the sheet, out of every obstacle, and the distances.
            if (!bg::within(a.real, sheetPoly))
                r.problems << QStringLiteral("part %1 leaves the sheet").arg(i);
            double d = bg::distance(a.real, lineOf(sheetPoly.outer()));
            for (int k = 0; k < obstacles.size(); ++k) {
                const Poly& o = obstacles[k];
                // The rounding band of the positions between two parts holds
                // along an obstacle too: a part fitting exactly beside one
                // may lie up to the region's edge tolerance into it.
                if (exactOverlapArea(a.realRegion, obstacleRegions[k]) > allowedOverlap(a.realRegion, obstacleRegions[k]))
                    r.problems << QStringLiteral("part %1 overlaps an obstacle").arg(i);
                d = std::min(d, double(bg::distance(a.real, o)));
            }
            r.minBorderGap = std::min(r.minBorderGap, d);
        }
        for (int j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            Box grown = a.box;
            const double g = std::max(0.0, partGap) + 1.0;
            grown.min_corner().x(grown.min_corner().x() - g);
            grown.min_corner().y(grown.min_corner().y() - g);
            grown.max_corner().x(grown.max_corner().x() + g);
            grown.max_corner().y(grown.max_corner().y() + g);
            if (!bg::intersects(grown, b.box))
                continue;
            const double ov = exactOverlapArea(a.region, b.region);
            if (ov > r.worstOverlap)
                r.worstOverlap = ov;
            if (ov > allowedOverlap(a.region, b.region)) {
                overlapping = true;
                if (r.problems.size() < 8)
                    r.problems << QStringLiteral("placements of parts %1 and %2 overlap").arg(i).arg(j);
            }
            if (partGap >= 0 && !a.real.outer().empty() && !b.real.outer().empty())
                r.minPartGap = std::min(r.minPartGap, double(bg::distance(a.real, b.real)));
        }
    }
    if (overlapping)
        r.problems << QStringLiteral("outlines overlap by %1 mm²").arg(r.worstOverlap);
    if (outside)
        r.problems << QStringLiteral("an outline leaves the usable area by %1 mm²").arg(r.worstOutside);
    if (partGap >= 0 && r.minPartGap < partGap - 1e-6)
        r.problems << QStringLiteral("parts only %1 apart").arg(r.minPartGap, 0, 'g', 12);
    if (borderGap >= 0 && r.minBorderGap < borderGap - 1e-6)
        r.problems << QStringLiteral("a part only %1 from the edge").arg(r.minBorderGap, 0, 'g', 12);
    return r;
}

} // namespace NestTest
