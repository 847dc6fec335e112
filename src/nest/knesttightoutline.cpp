/*
 * Pulls a tight outline around, or for holes inside, a finely discretized contour and builds part
 * outlines from it. A coarse simplification is offset by four steps, then each vertex of that
 * offset is drawn back to the closest offset level that still keeps the contour's points on the
 * correct side, as CoverState judges. Outer outlines then get their long axis-parallel edges
 * aligned with the simplified contour and are united with the contour itself. makeNestPartPolygons
 * runs this on a part entity and its inner entities, then offsets the results by the spacing.
 * Nearly all tolerances scale with one step length s, derived from the mean edge length.
 */
#include "knesttightoutline.h"

#include "knestgeometry.h"
#include "knesttightoutline_p.h"

#include "entity/kentityconvert.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <QVector2D>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace KNest {

namespace {

// The differences are taken in double and only then narrowed to float, so large coordinates lose
// little. Callers compare the result with squared radii that are floats as well, which keeps both
// sides at the same precision.
float squaredFloatDistance(const QPointF& a, const QPointF& b)
{
    return QVector2D(float(a.x() - b.x()), float(a.y() - b.y())).lengthSquared();
}

// Returns -1 when no contour has an area above zero, including for an empty list. Among equal
// areas the first wins.
int largestPositive(const QList<KCutPath>& contours)
{
    int best = -1;
    double bestArea = 0.0;
    for (int i = 0; i < contours.size(); ++i) {
        const double a = contours[i].area();
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    return best;
}

// Start points of the anchored edges, for matching points of other contours.
struct AnchorPoints
{
    QPolygonF points;
    double tolerance = 0.0;
    bool marks(const QPointF& p) const
    {
        const float t2 = float(tolerance * tolerance);
        for (const QPointF& a : points)
            if (squaredFloatDistance(a, p) < t2)
                return true;
        return false;
    }
};

// Callers pass either anchor points or anchor edge indices. Points serve when the contour searched
// is not the one the anchors came from, since its edge numbers would then mean nothing.
QPointF pickNear(const QPointF& ref, const KCutPath& c, double radius, const AnchorPoints* points,
                 const QSet<int>* indices)
{
    struct Cand
    {
        float d;
        int index;
        QPointF p;
    };
    std::vector<Cand> cands;
    // An empty contour yields this origin point as the result.
    QPointF nearest(0, 0);
    float nearestD = FLT_MAX;
    const float r2 = float(radius * radius);
    int i = 0;
    for (const KEdge& e : c) {
        const QPointF q = e.startPoint();
        const float d = squaredFloatDistance(q, ref);
        // The comparison is strict, so a radius of 0 gathers no candidates and the plain nearest
        // start point is returned.
        if (d < r2)
            cands.push_back({d, i, q});
        if (d < nearestD) {
            nearestD = d;
            nearest = q;
        }
        ++i;
    }
    if (cands.empty())
        return nearest;
    // A stable sort keeps candidates at equal distance in contour order, so the choice is
    // repeatable.
    std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.d < b.d; });
    for (const Cand& cd : cands) {
        if ((points && points->marks(cd.p)) || (indices && indices->contains(cd.index)))
            return cd.p;
    }
    return cands.front().p;
}

using IndexPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using IndexBox = bg::model::box<IndexPoint>;
using IndexValue = std::pair<IndexPoint, int>;

// The containment test of the pull-back, kept per point of R and updated
// only where a vertex move can change it: a point's inside state changes only
// within the box of the moved vertex's two edges before and after the move,
// its near state only within s of the old or the new vertex.
class CoverState
{
public:
    CoverState(const QPolygonF& r, double s, bool hole, bool plainScan)
        : m_r(r), m_s(s), m_hole(hole), m_plain(plainScan), m_fail(size_t(r.size()), 0)
    {
        std::vector<IndexValue> values;
        values.reserve(size_t(r.size()));
        for (int i = 0; i < r.size(); ++i)
            values.emplace_back(IndexPoint(r[i].x(), r[i].y()), i);
        m_index = bgi::rtree<IndexValue, bgi::rstar<16>>(values.begin(), values.end());
    }

    // Must run on the starting polygon before the first indexed tryMove. From then on the polygon
    // may change only through tryMove, or the stored flags no longer describe it.
    void reset(const QPolygonF& q)
    {
        m_failing = 0;
        for (int i = 0; i < m_r.size(); ++i) {
            m_fail[size_t(i)] = fails(q, m_r[i]);
            m_failing += m_fail[size_t(i)];
        }
    }

    // Would q with vertex j at p pass for every point? On true the state
    // is updated to the move (the caller then makes it).
    bool tryMove(QPolygonF& q, int j, const QPointF& p)
    {
        // The plain scan tests every point against the changed polygon and stops at the first
        // failure. It reads no stored flags, so it needs no reset.
        if (m_plain) {
            const QPointF before = q[j];
            q[j] = p;
            for (const QPointF& r : m_r) {
                if (fails(q, r)) {
                    q[j] = before;
                    return false;
                }
            }
            return true;
        }
        const int n = q.size();
        const QPointF old = q[j];
        // Neighbours wrap around the ends, as the polygon is treated as a closed ring.
        const QPointF prev = q[j > 0 ? j - 1 : n - 1];
        const QPointF next = q[j < n - 1 ? j + 1 : 0];
        double x0 = std::min({old.x(), p.x(), prev.x(), next.x()}), x1 = std::max({old.x(), p.x(), prev.x(), next.x()});
        double y0 = std::min({old.y(), p.y(), prev.y(), next.y()}), y1 = std::max({old.y(), p.y(), prev.y(), next.y()});
        // The box is widened by slightly more than s so that rounding in the float distance test
        // cannot leave out a point whose near state changes. With s = 0.5 the margin is about
        // 0.505.
        const double m = m_s * 1.01 + 1e-9;
        m_hits.clear();
        m_index.query(bgi::intersects(IndexBox(IndexPoint(x0 - m, y0 - m), IndexPoint(x1 + m, y1 + m))),
                      std::back_inserter(m_hits));
        // The vertex is moved before testing because fails reads the whole polygon; a refused move
        // puts the old position back.
        q[j] = p;
        int failing = m_failing;
        m_changes.clear();
        for (const IndexValue& v : m_hits) {
            const int i = v.second;
            const char f = fails(q, m_r[i]);
            if (f != m_fail[size_t(i)]) {
                // Flags are 0 or 1, so the difference counts a newly failing point as +1 and a
                // repaired one as -1.
                failing += f - m_fail[size_t(i)];
                m_changes.emplace_back(i, f);
            }
        }
        // Every point has to pass, not just the ones touched: a move that repairs some points but
        // leaves one failing is refused too. The stored flags are still unchanged here, so
        // restoring the vertex is enough.
        if (failing != 0) {
            q[j] = old;
            return false;
        }
        for (const auto& c : m_changes)
            m_fail[size_t(c.first)] = c.second;
        m_failing = failing;
        return true;
    }

private:
    // For an outer contour a point fails when it is neither inside the polygon nor within s of a
    // vertex; for a hole it fails when it is either. Nearness is measured to vertices, not to
    // edges, so a point close to the middle of a long edge does not count as near.
    char fails(const QPolygonF& t, const QPointF& r) const
    {
        const bool inside = t.containsPoint(r, Qt::OddEvenFill);
        bool near = false;
        const float s2 = float(m_s * m_s);
        for (const QPointF& v : t) {
            if (squaredFloatDistance(v, r) < s2) {
                near = true;
                break;
            }
        }
        return m_hole ? char(inside || near) : char(!inside && !near);
    }

    // Held by reference: the point polygon must outlive this object and stay unchanged, because
    // the flags and the index refer to its positions.
    const QPolygonF& m_r;
    double m_s;
    bool m_hole;
    bool m_plain;
    std::vector<char> m_fail;
    int m_failing = 0;
    bgi::rtree<IndexValue, bgi::rstar<16>> m_index;
    // Scratch buffers, kept as members so that their memory is reused from one move to the next.
    std::vector<IndexValue> m_hits;
    std::vector<std::pair<int, char>> m_changes;
};

// Shoelace area with sign: the square (0,0), (1,0), (1,1), (0,1) gives +1, and the reversed order
// gives -1.
double orientationSum(const QPolygonF& p)
{
    double a = 0.0;
    for (int i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += (p[j].x() + p[i].x()) * (p[j].y() - p[i].y());
    return -a * 0.5;
}

} // namespace

QPointF pickNearContourPoint(const QPointF& ref, const KCutPath& contour, double radius, const QSet<int>& anchors)
{
    return pickNear(ref, contour, radius, nullptr, &anchors);
}

QList<KCutPath> tightOutline(const KCutPath& c, bool hole, double factor)
{
    return tightOutlineScan(c, hole, factor, false);
}

// Wherever the construction cannot go on, the discretized contour alone is returned, so callers
// get the unsimplified shape instead of nothing.
QList<KCutPath> tightOutlineScan(const KCutPath& c, bool hole, double factor, bool plainScan)
{
    const KCutPath d = c.discretized(0.01);
    if (d.isEmpty())
        return {d};
    // The mean edge length times the factor. A contour of length 100 with 200 edges and factor 1
    // gives s = 0.5, so the offset below lies at 2 and the long-edge limit is 20.
    const double s = d.length() / d.size() * factor;
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(s > 0.0) || !std::isfinite(s))
        return {d};
    const KCutPath simplified = simplifyContour(d, 4 * s, (40 * s) * (40 * s));
    if (simplified.size() <= 2)
        return {d};

    QList<KCutPath> extra;
    for (const KEntityHandle& e : offsetContour(simplified, s, 4 * s, hole))
        extra.append(e->computeCutPath(s));
    // The largest piece becomes the outline to tighten. The others stay in extra and are returned
    // behind it untouched.
    const int gi = largestPositive(extra);
    const KCutPath g = gi >= 0 ? extra.takeAt(gi) : KCutPath();
    if (g.size() <= 2)
        return {d};

    // Anchors: the edges of d that start where an edge of the simplified contour starts.
    QSet<int> anchorSet;
    const float at = float((s / 1000) * (s / 1000));
    for (const KEdge& se : simplified) {
        int i = 0;
        for (const KEdge& de : d) {
            if (squaredFloatDistance(de.startPoint(), se.startPoint()) < at) {
                anchorSet.insert(i);
                // One edge of d per simplified edge is enough, so the search stops at the first
                // match.
                break;
            }
            ++i;
        }
    }
    AnchorPoints anchors;
    anchors.tolerance = s / 1000;
    {
        int i = 0;
        for (const KEdge& de : d) {
            if (anchorSet.contains(i))
                anchors.points.append(de.startPoint());
            ++i;
        }
    }

    // Target contours for the pull-back, from the simplified contour itself (level 0) out to an
    // offset of 3s. Where an offset has several pieces only the first is used.
    KCutPath levels[4];
    levels[0] = simplified;
    for (int k = 1; k <= 3; ++k) {
        const QList<KEntityHandle> o = offsetContour(simplified, s, k * s, hole);
        levels[k] = o.isEmpty() ? KCutPath() : o.first()->computeCutPath(s);
    }

    QPolygonF q = g.toPolygon(0.05);
    const QPolygonF r = d.toPolygon(0.05);
    CoverState cover(r, s, hole, plainScan);
    if (!plainScan)
        cover.reset(q);
    // Levels are tried from the tightest outward and the first accepted move ends the search; a
    // vertex with no accepted move stays on the 4s offset. Level 0 has radius 0 and so offers the
    // nearest start point at any distance. With s = 0.5 the other radii are 1, 2 and 3. Each
    // vertex is tested against a polygon that already holds the earlier moves.
    for (int j = 0; j < q.size(); ++j) {
        for (int k = 0; k <= 3; ++k) {
            const QPointF p = pickNear(q[j], levels[k], 2 * k * s, &anchors, nullptr);
            if (cover.tryMove(q, j, p))
                break;
        }
    }
    // The first and last entries are the same corner of a closed polygon but were moved
    // separately, so they are made equal again.
    if (!q.isEmpty())
        q.first() = q.last();

    const QPolygonF z = simplified.toPolygon(0.05);
    const QPointF z0 = z.isEmpty() ? QPointF() : z.first();
    startPolygonNear(q, z0);

    if (!hole && q.size() > 1 && z.size() > 1) {
        // The repeated closing point is dropped so that the modulo below steps over real corners;
        // it is appended again after the loop.
        q.removeLast();
        const int m = q.size();
        const int zn = z.size();
        const float lock = float((40 * s) * (40 * s));
        for (int j = 0; j < m; ++j) {
            const int j1 = (j + 1) % m;
            if (squaredFloatDistance(q[j], q[j1]) < lock)
                continue;
            for (int k = 0; k < zn; ++k) {
                const int k1 = (k + 1) % zn;
                if (squaredFloatDistance(z[k], z[k1]) < lock)
                    continue;
                // Only edges of the simplified contour that run parallel to an axis, within 0.001,
                // attract an edge of the outline.
                if (!(std::fabs(z[k].x() - z[k1].x()) < 0.001 || std::fabs(z[k].y() - z[k1].y()) < 0.001))
                    continue;
                const float d1 = std::sqrt(squaredFloatDistance(q[j], z[k]));
                const float d2 = std::sqrt(squaredFloatDistance(q[j1], z[k1]));
                // Both ends must lie within 12s of the matching ends, taken in the same order, and
                // pairs that already coincide are left alone. These moves skip the cover test; the
                // union below adds back parts of d they would leave outside.
                if (d1 < 12 * s && d2 < 12 * s && !(d1 < s / 1000 && d2 < s / 1000)) {
                    q[j] = z[k];
                    q[j1] = z[k1];
                }
            }
        }
        q.append(q.first());
    }

    QPolygonF f = q;
    if (!hole) {
        // Both in one winding sense, so the non-zero union adds them.
        QPolygonF qa = q, da = d.toPolygon(0.05);
        // With opposite windings the overlap would count +1 - 1 = 0 and drop out of a non-zero
        // union.
        if (orientationSum(qa) < 0)
            std::reverse(qa.begin(), qa.end());
        if (orientationSum(da) < 0)
            std::reverse(da.begin(), da.end());
        Clip::Clipper64 u;
        u.AddSubject(toClipperPath(qa, false, clipperScale));
        u.AddSubject(toClipperPath(da, false, clipperScale));
        Clip::Paths64 sol;
        u.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, sol);
        QList<KCutPath> pieces;
        for (const Clip::Path64& p : sol)
            pieces.append(polygonContour(resultPolygon(p)));
        // If no piece has a positive area, f remains the polygon from before the union.
        const int best = largestPositive(pieces);
        if (best >= 0) {
            f = pieces[best].toPolygon(0.05);
            startPolygonNear(f, z0);
        }
    }
    QList<KCutPath> out;
    out.append(polygonContour(f));
    out.append(extra);
    return out;
}

// In hull mode the inward flag has no effect, and an empty hull gives an empty list rather than a
// fallback contour.
QList<KCutPath> deepNestTightOutline(const KCutPath& contour, bool inward, const DeepNestOutlineParams& params)
{
    if (params.useHull) {
        const KCutPath hull = contour.discretized(0.01).convexHull();
        if (hull.isEmpty())
            return {};
        return {hull};
    }
    return tightOutline(contour, inward, params.simplifyFactor);
}

// With growOutline the outline is tightened from outside and the inner contours as holes; without
// it the roles swap. The outputs are written only at the end, so a false return leaves outline and
// holes as they were.
bool makeNestPartPolygons(KEntityHandle partEntity, QList<KEntityHandle> innerEntities, KCutPath& outline,
                          QList<KCutPath>& holes, const DeepNestOutlineParams& params, bool growOutline)
{
    if (!partEntity || !std::isfinite(params.spacing))
        return false;
    const KCutPath c = partEntity->compensatedContour(0.01);
    QList<KCutPath> t = deepNestTightOutline(c, !growOutline, params);
    if (t.isEmpty() || t.first().isEmpty())
        return false;
    KCutPath q = t.takeFirst();
    QList<KCutPath> x = t;
    // An outline of 130 edges is still kept; from 131 on the hull replaces it and its further
    // pieces are dropped. Inner entities are added later and are not affected.
    if (q.size() > 130) {
        logNestInfo(QStringLiteral("有图形优化后尺寸过大，自动转成凸包。尺寸： %1").arg(q.size()));
        q = q.convexHull();
        x.clear();
        logNestInfo(QStringLiteral("转成凸包后尺寸： %1").arg(q.size()));
    }
    // Outline and holes are offset with opposite signs: a spacing of 5 gives +5 here and -5 for
    // the holes when growOutline is set, and the reverse otherwise.
    const QList<KCutPath> o = offsetContourPaths(q, 0.01, growOutline ? params.spacing : -params.spacing, false);
    QList<KCutPath> loops;
    for (const KCutPath& l : o)
        if (!l.isEmpty())
            loops.append(l);
    const int best = largestPositive(loops);
    if (best < 0)
        return false;
    // Taking the outline out of the list leaves the remaining loops, which join the holes below.
    const KCutPath newOutline = loops.takeAt(best);
    for (const KEntityHandle& e : innerEntities)
        if (e)
            x.append(deepNestTightOutline(e->compensatedContour(0.01), growOutline, params));
    QList<KCutPath> newHoles;
    for (const KCutPath& h : x)
        newHoles.append(offsetContourPaths(h, 0.01, growOutline ? -params.spacing : params.spacing, false));
    newHoles.append(loops);
    outline = newOutline;
    holes = newHoles;
    return true;
}

// Returns the first match in contour order, not the nearest, or -1 without one. The limit itself
// is excluded, so a radius of 0 finds nothing.
int firstVertexWithin(const KCutPath& contour, const QPointF& point, double radius)
{
    const float r2 = float(radius * radius);
    int i = 0;
    for (const KEdge& e : contour) {
        if (squaredFloatDistance(e.startPoint(), point) < r2)
            return i;
        ++i;
    }
    return -1;
}

int firstPolygonPointWithin(const QPolygonF& polygon, const QPointF& point, double radius)
{
    const float r2 = float(radius * radius);
    for (int i = 0; i < polygon.size(); ++i)
        if (squaredFloatDistance(polygon[i], point) < r2)
            return i;
    return -1;
}

// Applies the rule of CoverState::fails to a whole point list without stored state, with inward in
// the role of the hole flag. An empty point list counts as covered.
bool polygonCoversPoints(const QPolygonF& polygon, const QPolygonF& points, double radius, bool inward)
{
    for (const QPointF& p : points) {
        const bool inside = polygon.containsPoint(p, Qt::OddEvenFill);
        const bool near = firstPolygonPointWithin(polygon, p, radius) >= 0;
        if (inward ? (inside || near) : !(inside || near))
            return false;
    }
    return true;
}

QPolygonF contourPointList(const KCutPath& contour, double step)
{
    return contour.toPolygon(step);
}

} // namespace KNest
