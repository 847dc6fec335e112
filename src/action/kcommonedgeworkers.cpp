/*
 * Finds the stretches that neighbouring contours have in common and rewrites the contours around
 * them, and joins or cuts parts along a band laid between two points. The band functions turn
 * contours into polygons and unite them with the band or subtract it. The togSide functions
 * cluster siblings by overlapping long edges, unite each cluster into outlines and add the shared
 * stretches as separate lines. The ctogSide functions work on component trees, where a contour
 * gives up what it shares with the members ordered after it. The last group works on edge records
 * of polylines, matching only axis-parallel sides that lie on the extents: records are built
 * first, then split by matching, then taken apart into open paths and shared edges.
 */
#include "kcommonedgeworkers.h"

#include "kcleanupworkers.h"
#include "kflycutchains.h"

#include "craft/kcraftmap.h"
#include "entity/kcutorder.h"
#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }


KEntityBox grownExtents(const KEntity &e, double by)
{
    return entityBox(e.minX - by, e.minY - by, e.maxX + by, e.maxY + by);
}

double dot(const QPointF &a, const QPointF &b) { return a.x() * b.x() + a.y() * b.y(); }
double cross(const QPointF &a, const QPointF &b) { return a.x() * b.y() - a.y() * b.x(); }

QLineF chordOf(const KEdge &e) { return QLineF(e.startPoint(), e.endPoint()); }

// The ring of a closed contour as the overlay takes it: the start point of
// every piece of the path discretised at 0.05, then the end point of the last.
KGeoRing contourRing(const KCutPath &path)
{
    KGeoRing ring;
    for (auto it = path.begin(); it != path.end(); ++it) {
        // Only the last piece adds its end point. Every other end is the start of the next piece
        // and would otherwise stand twice in the ring.
        const bool last = std::next(it) == path.end();
        it->appendSampledPoints(ring, 0.05, last);
    }
    return ring;
}

KEntityHandle polylineOfRing(const KGeoRing &ring)
{
    QVector<QPointF> points;
    points.reserve(int(ring.size()));
    for (const KGeoPoint &p : ring)
        points.append(QPointF(p.get<0>(), p.get<1>()));
    return polylineFromPoints(points);
}

// Changes the entity in place, so the callers here pass entities they have just made. The mark is
// kept both on the entity and on its edge chain, and the two must agree.
void setInnerMark(const KEntityHandle &e, bool inner)
{
    e->setState(KEntity::NegativeState, inner);
    e->edgeChain.setFlag(KEdgeChain::Negative, inner);
    e->setState(KEntity::CutPathDirtyState, true);
}

std::vector<KEdge> edgesOf(const KCutPath &path) { return std::vector<KEdge>(path.begin(), path.end()); }

// The entity a component stands for (through components of components); a
// component's own craft map is empty, the referred entity's compensation counts.
KEntityHandle referred(const KEntityHandle &e)
{
    KEntityHandle at = e;
    // The depth limit ends the walk even if components refer to each other in a ring. A component
    // without an entity is returned itself, and a null handle comes back as null.
    for (int depth = 0; at && at->type() == COMPONMENT && depth < KEntityGroup::maxDepth; ++depth) {
        const KEntityHandle inner = static_cast<const KEntityComponment *>(at.data())->entity();
        if (!inner)
            break;
        at = inner;
    }
    return at;
}

// Keeps the edges strictly longer than a fortieth of the contour's length. A square of side 100
// has length 400, so edges over 10 stay and all four are kept; a regular polygon of 50 sides keeps
// none and therefore never finds a neighbour.
std::vector<KEdge> longEdgesOf(const KEntityHandle &e)
{
    const KCutPath c = referred(e)->compensatedContour(0.01);
    double total = 0;
    for (const KEdge &edge : c)
        total += edge.length();
    std::vector<KEdge> out;
    for (const KEdge &edge : c)
        if (edge.length() > total / 40.0)
            out.push_back(edge);
    return out;
}

// Compares every edge of a with every edge of b and stops at the first overlap. Arcs take part
// through their chords.
bool anyChordOverlap(const std::vector<KEdge> &a, const std::vector<KEdge> &b)
{
    for (const KEdge &p : a)
        for (const KEdge &q : b)
            if (!edgeChordOverlap(p, q).isNull())
                return true;
    return false;
}

// Long edges of the entities of one clustering, each computed once.
class LongEdgeCache
{
public:
    // The reference stays valid while further entities are added, because an unordered_map does
    // not move its elements when it grows. neighboursWith depends on this: it holds the edges of
    // one entity while it asks for those of the others.
    const std::vector<KEdge> &of(const KEntityHandle &e)
    {
        auto it = m_edges.find(e.data());
        if (it == m_edges.end())
            it = m_edges.emplace(e.data(), longEdgesOf(e)).first;
        return it->second;
    }

private:
    // Keyed by address, so the entities must stay alive and unchanged for as long as the cache is
    // used. It therefore lives for one clustering call only.
    std::unordered_map<const KEntity *, std::vector<KEdge>> m_edges;
};

// The index narrows the search to entities whose extents meet the grown box, and the chord test
// then decides. An entity that is itself in the index normally finds itself too, since its edges
// overlap themselves; growCluster filters that out through its visited set.
KEntityList neighboursWith(const KCommonEdgeIndex &index, const KEntityHandle &entity, LongEdgeCache &cache)
{
    KEntityList out;
    if (!entity)
        return out;
    const KEntityBox box = grownExtents(*entity, 0.01);
    if (!isFiniteBox(box))
        return out;
    std::vector<KEntityIndexEntry> hits;
    index.query(bgi::intersects(box), std::back_inserter(hits));
    const std::vector<KEdge> &own = cache.of(entity);
    for (const KEntityIndexEntry &hit : hits)
        if (anyChordOverlap(own, cache.of(hit.second)))
            out.append(hit.second);
    return out;
}

// Breadth-first search in which the list is both queue and result, so its size is read anew on
// each turn. Membership is transitive: if A shares an edge with B and B with C, all three form one
// cluster even when A and C share nothing. The final sort by order is stable, so members of equal
// order stay as they were found.
KEntityList growCluster(const KCommonEdgeIndex &index, const KEntityHandle &seed, LongEdgeCache &cache)
{
    KEntityList list{seed};
    QSet<const KEntity *> visited{seed.data()};
    for (int i = 0; i < list.size(); ++i)
        for (const KEntityHandle &n : neighboursWith(index, list.at(i), cache))
            if (!visited.contains(n.data())) {
                visited.insert(n.data());
                list.append(n);
            }
    std::stable_sort(list.begin(), list.end(),
                     [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    return list;
}

// Clipper's coordinates must stay within its 62-bit range.
bool toIntPath(const QVector<QPointF> &points, ClipperLib::Path &out)
{
    constexpr double limit = 4.0e18;
    out.clear();
    out.reserve(std::size_t(points.size()));
    for (const QPointF &p : points) {
        const double x = std::round(p.x() * commonEdgeIntScale);
        const double y = std::round(p.y() * commonEdgeIntScale);
        // Written as a negated comparison so that NaN is refused as well as values that are too
        // large. On failure out holds only the points converted so far and must not be used.
        if (!(std::fabs(x) < limit) || !(std::fabs(y) < limit))
            return false;
        out.emplace_back(ClipperLib::cInt(x), ClipperLib::cInt(y));
    }
    return true;
}

KEntityHandle newGroup(const KEntityList &children) { return makeEntity<KEntityGroup>(children, KEntityList()); }

KEntityList entitiesOfEdges(const std::vector<KEdge> &edges)
{
    KEntityList out;
    out.reserve(int(edges.size()));
    for (const KEdge &e : edges)
        out.append(edgeToEntity(e));
    return out;
}

// Puts the longest entity first, which ctogSideLastContour relies on. Entities of equal length
// keep their order.
void sortByDecreasingLength(KEntityList &list)
{
    std::stable_sort(list.begin(), list.end(), [](const KEntityHandle &a, const KEntityHandle &b) {
        return a->cutPath().length() > b->cutPath().length();
    });
}

// Uses the spline tolerance of the user settings, whereas longEdgesOf works at a fixed 0.01. The
// edges compared for clustering and those cut away afterwards can therefore differ in number on
// curved contours.
std::vector<KEdge> compensatedEdges(const KEntityHandle &e)
{
    return edgesOf(referred(e)->compensatedContour(KUserSetting::instance()->splineToPolylineTol()));
}

} // namespace

// ---- bridge link ------------------------------------------------------------------------------

KCutPath bridgeBand(const QLineF &line, double width)
{
    // Builds a closed rectangle around the line, half the width to each side. For the line
    // (0,0)-(10,0) and width 2 the offset is (0,-1), so the path runs (0,-1), (10,-1), (10,1),
    // (0,1) and back. A line without length or with non-finite input gives an empty path.
    if (!finitePoint(line.p1()) || !finitePoint(line.p2()) || !std::isfinite(width))
        return KCutPath();
    const QPointF d = line.p2() - line.p1();
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0) || !std::isfinite(len))
        return KCutPath();
    const QPointF off = QPointF(d.y() / len, -d.x() / len) * (width / 2.0);
    const QPointF a1 = line.p1() + off, a2 = line.p2() + off;
    const QPointF b1 = line.p1() - off, b2 = line.p2() - off;
    // Finite input can still overflow in the sums above, so the corners are tested once more.
    if (!finitePoint(a1) || !finitePoint(a2) || !finitePoint(b1) || !finitePoint(b2))
        return KCutPath();
    return KCutPath{KEdge::makeLine(a1, a2), KEdge::makeLine(a2, b2), KEdge::makeLine(b2, b1),
                    KEdge::makeLine(b1, a1)};
}

// True when the two filled areas have interior points in common; touching along an edge or at a
// corner does not count. The contour is taken without its holes.
bool bandOverlapsContour(const KCutPath &band, const KCutPath &contour)
{
    if (band.isEmpty() || contour.isEmpty())
        return false;
    KGeoPolygon a, b;
    a.outer() = contourRing(band);
    b.outer() = contourRing(contour);
    if (a.outer().size() < 3 || b.outer().size() < 3)
        return false;
    // The geometry library expects closed rings of a fixed orientation, while contours may run
    // either way round.
    bg::correct(a);
    bg::correct(b);
    try {
        return bg::relate(a, b, bg::de9im::mask("T********"));
    } catch (const std::exception &) {
        // Geometry the library cannot relate counts as no overlap, so the caller needs no handling
        // of its own.
        return false;
    }
}

// Takes the first basic entity, in flattening order, that carries a lead-in. When none does, out
// is left untouched, which lets bridgeLinkEntities go on with its default value.
bool firstLeadIn(const KEntityHandle &entity, LeadCraftInfo &out)
{
    if (!entity)
        return false;
    for (const KEntityHandle &basic : flattenEntity(entity, false, false))
        if (basic && basic->craft.contains(KCraftKey::leadIn)) {
            out = craftLeadIn(basic->craft);
            return true;
        }
    return false;
}

// Returns all outer rings first and then all holes. When uniting, the first entry is therefore an
// outer outline, which bridgeLinkEntities takes out as its next band.
KEntityList overlayWithBand(const KGeoPolygon &part, const KCutPath &band, bool unite)
{
    KGeoPolygon polygon = part;
    KGeoPolygon bandPolygon;
    bandPolygon.outer() = contourRing(band);
    bg::correct(polygon);
    bg::correct(bandPolygon);
    std::vector<KGeoPolygon> result;
    if (unite)
        bg::union_(polygon, bandPolygon, result);
    else
        bg::difference(polygon, bandPolygon, result);
    KEntityList outers, inners;
    for (const KGeoPolygon &p : result) {
        const KEntityHandle outer = polylineOfRing(p.outer());
        setInnerMark(outer, false);
        outers.prepend(outer);
        for (const KGeoRing &ring : p.inners()) {
            const KEntityHandle inner = polylineOfRing(ring);
            // A ring inside the material is a hole and is cut as one.
            setInnerMark(inner, true);
            inners.append(inner);
        }
    }
    return outers + inners;
}

// Works in three steps: split the nesting tree into groups of one outline with its direct holes,
// decide from start whether the band adds or removes material, then overlay the band with each
// group. The result consists of new polylines; kept is read for geometry and lead-in.
KEntityList bridgeLinkEntities(const KEntityList &kept, const KCutPath &band, const QPointF &start)
{
    LeadCraftInfo leadIn;
    for (const KEntityHandle &e : kept)
        if (firstLeadIn(e, leadIn))
            break;

    const OrderedEntityTreeNode root(buildEntityTree(kept));
    QList<OrderedEntityTreeNode> queue = root.children;
    QList<OrderedEntityTreeNode> groups;
    // Whatever lies inside a hole is a part of its own, so it goes back into the queue and is
    // detached from the hole. With outline A, hole B in it and part C in that hole, the groups are
    // A with B, and then C alone.
    while (!queue.isEmpty()) {
        OrderedEntityTreeNode node = queue.takeFirst();
        for (OrderedEntityTreeNode &hole : node.children) {
            queue.append(hole.children);
            hole.children.clear();
        }
        groups.append(node);
    }

    // The first group whose outline contains start decides alone. If start lies in its material,
    // the band is united with the groups; if it lies in one of its holes, or in no outline at all,
    // the band is cut out of them.
    bool unite = false;
    for (const OrderedEntityTreeNode &g : groups) {
        if (!g.entity->cutPath().containsPoint(start))
            continue;
        unite = true;
        for (const OrderedEntityTreeNode &hole : g.children)
            if (hole.entity->cutPath().containsPoint(start))
                unite = false;
        break;
    }

    KEntityList made;
    KCutPath current = band;
    for (const OrderedEntityTreeNode &g : groups) {
        KGeoPolygon polygon;
        polygon.outer() = contourRing(g.entity->contour(0.01));
        for (const OrderedEntityTreeNode &hole : g.children)
            polygon.inners().push_back(contourRing(hole.entity->contour(0.01)));
        KEntityList r = overlayWithBand(polygon, current, unite);
        if (unite) {
            // When uniting, the outline just made becomes the band for the next group, so parts
            // linked by the band grow into one outline. That outline is held back until the loop
            // ends and appended once. When cutting, current stays the original band for every
            // group.
            if (!r.isEmpty())
                current = r.takeFirst()->cutPath();
            made.append(r);
        } else {
            made.append(r);
        }
    }
    if (unite)
        made.append(toPolylineEntity(current));

    // All new contours receive the same lead-in, the first one found in kept, or a default one if
    // none had any.
    for (const KEntityHandle &e : made)
        e->setLead(true, leadIn, LeadCraftInfo(), false);
    return made;
}

// ---- togSide ----------------------------------------------------------------------------------

bool isCommonEdgeCandidate(const KEntityHandle &entity)
{
    // Looks for one straight edge longer than a fortieth of the cut path. A circle made of arcs
    // never qualifies, nor does a polygon of 100 equal sides, where each side is only a hundredth.
    // Paths of more than 5000 edges are refused outright.
    if (!entity)
        return false;
    const KCutPath &path = entity->cutPath();
    if (path.isEmpty() || path.size() > 5000)
        return false;
    double total = 0;
    for (const KEdge &e : path)
        total += e.length();
    for (const KEdge &e : path)
        if (!e.isArc() && e.length() > total / 40.0)
            return true;
    return false;
}

// Computes the long edges of both entities anew on each call. For many entities the clustering
// functions are cheaper, as they keep the edges in a cache.
bool sharesLongEdge(const KEntityHandle &a, const KEntityHandle &b)
{
    if (!a || !b)
        return false;
    return anyChordOverlap(longEdgesOf(a), longEdgesOf(b));
}

// Entities with non-finite extents are left out of the tree and so are never found as neighbours.
// clusterBySharedEdges still returns them, each as a cluster of its own.
KCommonEdgeIndex commonEdgeExtentIndex(const KEntityList &entities)
{
    std::vector<KEntityIndexEntry> entries;
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        const KEntityBox box = entityExtentsBox(*e);
        if (isFiniteBox(box))
            entries.emplace_back(box, e);
    }
    return KCommonEdgeIndex(entries.begin(), entries.end());
}

// The result can contain the entity itself when it is part of the index, so a caller that wants
// only the others must filter it out.
KEntityList sharedEdgeNeighbours(const KCommonEdgeIndex &index, const KEntityHandle &entity)
{
    LongEdgeCache cache;
    return neighboursWith(index, entity, cache);
}

KEntityList growSharedEdgeCluster(const KCommonEdgeIndex &index, const KEntityHandle &seed)
{
    if (!seed)
        return KEntityList();
    LongEdgeCache cache;
    return growCluster(index, seed, cache);
}

// Takes a seed from those left, grows its cluster and removes the members, until none is left. The
// seed always belongs to its own cluster, so each round shrinks the map. Seeds are drawn in order
// of address, so the order of the clusters carries no meaning; within a cluster the members are
// sorted.
QList<KEntityList> clusterBySharedEdges(const KEntityList &siblings)
{
    const KCommonEdgeIndex index = commonEdgeExtentIndex(siblings);
    std::map<const KEntity *, KEntityHandle> left;
    for (const KEntityHandle &e : siblings)
        if (e)
            left.emplace(e.data(), e);
    LongEdgeCache cache;
    QList<KEntityList> clusters;
    while (!left.empty()) {
        const KEntityList cluster = growCluster(index, left.begin()->second, cache);
        for (const KEntityHandle &m : cluster)
            left.erase(m.data());
        qInfo("common edge: cluster of %d", int(cluster.size()));
        clusters.append(cluster);
    }
    return clusters;
}

bool isCollinear(const QLineF &p, const QLineF &q)
{
    const QPointF d = p.p2() - p.p1();
    return std::fabs(cross(d, q.p2() - q.p1())) < 0.01 && std::fabs(cross(d, q.p1() - p.p1())) < 0.01;
}

// Expresses the ends of q as parameters along p and clamps them to 0..1. For p (0,0)-(10,0) and q
// (4,0)-(14,0) they are 0.4 and 1.4, which gives (4,0)-(10,0). The result runs in the direction of
// p whichever way q runs.
QLineF collinearOverlap(const QLineF &p, const QLineF &q)
{
    if (!isCollinear(p, q))
        return QLineF();
    const QPointF d = p.p2() - p.p1();
    const double dd = dot(d, d);
    double t1 = 0, t2 = 0;
    // Below this length the division would be unreliable. Both parameters then stay 0, and the
    // result shrinks to the start point of p.
    if (!(dd < 0.001)) {
        t1 = dot(q.p1() - p.p1(), d) / dd;
        t2 = dot(q.p2() - p.p1(), d) / dd;
    }
    const double lo = std::max(std::min(t1, t2), 0.0);
    const double hi = std::min(std::max(t1, t2), 1.0);
    if (lo > hi)
        return QLineF();
    return QLineF(p.p1() + lo * d, p.p1() + hi * d);
}

QLineF edgeChordOverlap(const KEdge &p, const KEdge &q)
{
    const QLineF o = collinearOverlap(chordOf(p), chordOf(q));
    // Segments that merely touch give an overlap without length, which is dropped here. The
    // negated comparison turns a NaN length into a null line too.
    if (!(o.length() > 1e-4))
        return QLineF();
    return o;
}

std::vector<QLineF> collinearOverlaps(const std::vector<KEdge> &edges)
{
    // A pair (i, j) can only give an overlap longer than 1e-4 when chord i
    // is at least sqrt(0.001) long (shorter ones clamp both parameters to 0)
    // and both ends of chord j lie within 0.02 / |chord i| of its line (the
    // two cross products bound the distances), with a point of j projecting
    // onto chord i: chord j's box then meets chord i's box grown by that
    // distance. The margin below is a little wider than the bound.
    using Entry = std::pair<KEntityBox, std::size_t>;
    // Each pair is examined from both sides, so a shared stretch normally appears twice in the
    // result, once in the direction of each edge. uniqueLines reduces the two to one.
    std::vector<Entry> entries;
    entries.reserve(edges.size());
    std::vector<QLineF> chords(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        chords[i] = chordOf(edges[i]);
        const QLineF &c = chords[i];
        if (!finitePoint(c.p1()) || !finitePoint(c.p2()))
            continue;
        entries.emplace_back(entityBox(std::min(c.x1(), c.x2()), std::min(c.y1(), c.y2()), std::max(c.x1(), c.x2()),
                                       std::max(c.y1(), c.y2())),
                             i);
    }
    const bgi::rtree<Entry, bgi::rstar<16>> index(entries.begin(), entries.end());
    std::vector<QLineF> out;
    std::vector<std::size_t> near;
    std::vector<Entry> hits;
    for (const Entry &entry : entries) {
        const std::size_t i = entry.second;
        const QLineF &p = chords[i];
        const QPointF d = p.p2() - p.p1();
        const double dd = dot(d, d);
        if (dd < 0.001 || !std::isfinite(dd))
            continue;
        const double margin = 0.021 / std::sqrt(dd) + 1e-6;
        const KEntityBox &b = entry.first;
        const KEntityBox query = entityBox(b.min_corner().get<0>() - margin, b.min_corner().get<1>() - margin,
                                           b.max_corner().get<0>() + margin, b.max_corner().get<1>() + margin);
        hits.clear();
        index.query(bgi::intersects(query), std::back_inserter(hits));
        near.clear();
        for (const Entry &h : hits)
            if (h.second != i)
                near.push_back(h.second);
        // The tree returns its hits in no particular order. Sorting them yields the same sequence
        // as comparing every pair by index, which matters because uniqueLines keeps the first of
        // equal lines.
        std::sort(near.begin(), near.end());
        for (std::size_t j : near) {
            const QLineF o = edgeChordOverlap(edges[i], edges[j]);
            if (!o.isNull())
                out.push_back(o);
        }
    }
    return out;
}

// Orders the two ends by x, then by y, so that a line and its reverse have the same key:
// (10,0)-(4,0) and (4,0)-(10,0) both give 4.0000,0.0000,10.0000,0.0000. Coordinates are rounded to
// six decimals for the ordering and printed with four for the comparison.
QString lineKey(const QLineF &line)
{
    auto r6 = [](double v) { return std::round(v * 1000000.0) / 1000000.0; };
    QPointF a(r6(line.x1()), r6(line.y1())), b(r6(line.x2()), r6(line.y2()));
    if (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y()))
        std::swap(a, b);
    return QStringLiteral("%1,%2,%3,%4")
        .arg(a.x(), 0, 'f', 4)
        .arg(a.y(), 0, 'f', 4)
        .arg(b.x(), 0, 'f', 4)
        .arg(b.y(), 0, 'f', 4);
}

// The first line of each key survives with its own direction, and the order of the survivors is
// kept.
std::vector<QLineF> uniqueLines(const std::vector<QLineF> &lines)
{
    QSet<QString> seen;
    std::vector<QLineF> out;
    for (const QLineF &l : lines) {
        const QString key = lineKey(l);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.push_back(l);
    }
    return out;
}

namespace {

// Whether two different edges of the path start closer than 1e-4: the start
// points sorted by x, each compared with those within 1e-4 in x.
bool pathTouchesItself(const KCutPath &path)
{
    // Only start points are compared. The end of the last edge of a closed path coincides with the
    // first start, and counting it would make every closed path touch itself. An edge shorter than
    // 1e-4 that is followed by another also counts as a touch.
    std::vector<QPointF> starts;
    starts.reserve(std::size_t(path.size()));
    for (const KEdge &e : path)
        starts.push_back(e.startPoint());
    std::sort(starts.begin(), starts.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    for (std::size_t i = 0; i < starts.size(); ++i)
        for (std::size_t j = i + 1; j < starts.size() && starts[j].x() - starts[i].x() < 1e-4; ++j)
            if (std::hypot(starts[j].x() - starts[i].x(), starts[j].y() - starts[i].y()) < 1e-4)
                return true;
    return false;
}

} // namespace

// One self-touching entity is enough to break the whole list into single edges; otherwise the list
// is returned as it is. Breaking up drops null handles.
KEntityList explodeIfSelfTouching(const KEntityList &entities)
{
    bool touching = false;
    for (const KEntityHandle &e : entities)
        if (e && pathTouchesItself(e->cutPath())) {
            touching = true;
            break;
        }
    if (!touching)
        return entities;
    KEntityList out;
    for (const KEntityHandle &e : entities)
        if (e)
            out.append(entitiesOfEdges(edgesOf(e->cutPath())));
    return out;
}

// Unites the contours of the cluster with Clipper and returns their outlines together with the
// shared stretches as separate lines, normally wrapped in one group. The cluster itself is
// returned when the union changes nothing or a contour exceeds the integer range.
KEntityList togSideCluster(const KEntityList &cluster)
{
    // c takes the closed contours with a long straight edge, which are united. d takes the
    // remaining groups, which are later cloned into the result, and b everything else, which is
    // passed through untouched.
    KEntityList b, c, d;
    for (const KEntityHandle &m : cluster) {
        const bool candidate = m->isClosed() && isCommonEdgeCandidate(m);
        if (candidate)
            c.append(m);
        else
            (m->type() == GROUP ? d : b).append(m);
    }

    ClipperLib::Paths subjects;
    for (const KEntityHandle &e : c) {
        KEntityHandle poly = toPolylineEntity(e->cutPath());
        // All subjects must run the same way round. Under the non-zero rule an area covered by two
        // contours of opposite direction would add up to 0 and turn into a gap.
        if (poly->isClockwise())
            poly = poly->reversed();
        ClipperLib::Path path;
        if (!toIntPath(poly->toPoints(0.01), path)) {
            qWarning("common edge: a contour lies beyond the integer range, the cluster is left as it is");
            return cluster;
        }
        subjects.push_back(std::move(path));
    }
    ClipperLib::Paths united;
    if (!subjects.empty()) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    KEntityList outlines = intPathsToPolylines(united, QPointF(0, 0), commonEdgeIntScale);
    // The outline keeps the side of the parts it joins (outer contours or
    // holes); a gap the union encloses is of the other side.
    if (outlines.size() == int(united.size())) {
        // Outline i is paired with path i, which is why the marks are set only when the counts
        // agree. Orientation is true for an outer path and false for an enclosed gap. Four outer
        // parts around an opening thus give an outer outline marked as not inner and a gap marked
        // as inner.
        const bool inner = !c.isEmpty() && c.first()->isNegative();
        for (int i = 0; i < outlines.size(); ++i)
            setInnerMark(outlines.at(i), ClipperLib::Orientation(united[std::size_t(i)]) ? inner : !inner);
    }

    // As many outlines as contours is taken to mean that nothing was joined: a lone square gives
    // one outline from one contour and comes back unchanged, while two squares sharing a side give
    // one outline from two and go on. Groups and fly-cut groups among the contours are processed
    // in either case.
    bool anyWhole = false;
    for (const KEntityHandle &e : c)
        anyWhole = anyWhole || e->type() == GROUP || e->testState(KEntity::FlyCutGroupState);
    if (outlines.size() == c.size() && !anyWhole)
        return cluster;

    std::vector<KEdge> edges;
    // The last contour comes first. Since uniqueLines keeps the first of equal lines, this order
    // decides from which contour a shared line takes its direction.
    for (int i = c.size() - 1; i >= 0; --i) {
        const KCutPath &path = c.at(i)->cutPath();
        edges.insert(edges.end(), path.begin(), path.end());
    }
    KEntityList lines;
    for (const QLineF &l : uniqueLines(collinearOverlaps(edges)))
        lines.append(makeEntity<KEntityLine>(l.x1(), l.y1(), l.x2(), l.y2()));
    KEntityList l = explodeIfSelfTouching(mergeConnectedEntities(lines, 0.001));
    // The groups that take no part are put on the common-edge layer below:
    // copies, so that the drawing keeps the originals for undo.
    for (const KEntityHandle &g : d)
        l.append(g->clone());

    // The shared lines and cloned groups are ordered on their own, before the outlines are
    // appended. Ordering one common list could mix the two, whereas here the outlines follow the
    // lines they have in common.
    orderLeftToRight(l, 0, false);
    orderNearest(outlines, 0, KUserSetting::instance()->sortNoReverse());
    l.append(outlines);
    for (const KEntityHandle &e : l)
        e->setLayer(1, true);

    KEntityList out;
    if (l.size() == 1)
        out.append(l.first());
    else if (l.size() > 1)
        out.append(newGroup(l));
    out.append(b);
    return out;
}

// Clusters only siblings, so a contour is matched with others of its own nesting level and never
// with its contents. The contents of all members are processed first and placed ahead of the
// cluster. A member without a node of its own yields an empty one, which ends the recursion.
KEntityList togSideLevel(const EntityTreeNode &node)
{
    KEntityList children;
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        if (it.value().entity)
            children.append(it.value().entity);
    KEntityList out;
    for (const KEntityList &cluster : clusterBySharedEdges(children)) {
        KEntityList r;
        for (const KEntityHandle &m : cluster)
            r.append(togSideLevel(node.children.value(m.data())));
        r.append(togSideCluster(cluster));
        if (r.size() == 1)
            out.append(r.first());
        else if (!r.isEmpty())
            out.append(newGroup(r));
    }
    return out;
}

// ---- ctogSide ---------------------------------------------------------------------------------

bool edgesOverlapCollinearly(const KEdge &m, const KEdge &n)
{
    // Stricter than edgeChordOverlap: arcs never match, and the overlap must exceed 1e-9 as a
    // share of the length of m. Two edges without length match when they lie on the same point.
    // Segments that only meet at an end give 0 and do not match.
    if (m.isArc() || n.isArc())
        return false;
    const QLineF a = chordOf(m), b = chordOf(n);
    if (!isCollinear(a, b))
        return false;
    const QPointF d = a.p2() - a.p1();
    const double dd = dot(d, d);
    const QPointF dn = b.p2() - b.p1();
    if (dd < 1e-9 && dot(dn, dn) < 1e-9) {
        const QPointF s = b.p1() - a.p1();
        return std::sqrt(dot(s, s)) < 1e-9;
    }
    double t1 = 0, t2 = 0;
    if (!(dd < 1e-9)) {
        t1 = dot(b.p1() - a.p1(), d) / dd;
        t2 = dot(b.p2() - a.p1(), d) / dd;
    }
    return std::min(std::max(t1, t2), 1.0) - std::max(std::min(t1, t2), 0.0) > 1e-9;
}

// Returns what is left of p once q is taken away. For p (0,0)-(10,0) and q (4,0)-(6,0) the
// parameters are 0.4 and 0.6, leaving (0,0)-(4,0) and (6,0)-(10,0). A q that covers p leaves
// nothing, one that only touches it leaves p whole, and a p without length disappears when it
// counts as collinear.
QList<QLineF> subtractCollinearSegment(const QLineF &p, const QLineF &q)
{
    if (!isCollinear(p, q))
        return {p};
    const QPointF d = p.p2() - p.p1();
    const double dd = dot(d, d);
    if (dd < 1e-9)
        return {};
    const double t1 = dot(q.p1() - p.p1(), d) / dd;
    const double t2 = dot(q.p2() - p.p1(), d) / dd;
    const double lo = std::max(std::min(t1, t2), 0.0);
    const double hi = std::min(std::max(t1, t2), 1.0);
    if (!(lo < hi))
        return {p};
    QList<QLineF> out;
    if (lo > 0)
        out.append(QLineF(p.p1(), p.p1() + lo * d));
    if (hi < 1)
        out.append(QLineF(p.p1() + hi * d, p.p2()));
    return out;
}

// Remnants of 1e-4 or shorter are dropped, so rounding slivers do not return to the queue of
// removeSharedEdges.
QList<QLineF> subtractOverlap(const KEdge &m, const KEdge &n)
{
    QList<QLineF> out;
    for (const QLineF &piece : subtractCollinearSegment(chordOf(m), chordOf(n)))
        if (piece.length() > 1e-4)
            out.append(piece);
    return out;
}

// Remnants go back into the queue and meet all neighbours again, so one edge can lose stretches to
// several of them. An edge from 0 to 10 with neighbours 0 to 4 and 6 to 10 first becomes 4 to 10
// and then 4 to 6, which is kept. Because remnants go to the back, the result is not in contour
// order.
std::vector<KEdge> removeSharedEdges(const std::vector<KEdge> &own, const std::vector<KEdge> &neighbours)
{
    std::deque<KEdge> queue(own.begin(), own.end());
    std::vector<KEdge> kept;
    // Every removal takes a stretch of positive length away; the cap only
    // guards against inputs where rounding would keep splitting.
    std::size_t steps = 0;
    const std::size_t cap = 64 * (own.size() + neighbours.size()) + 1024;
    while (!queue.empty()) {
        const KEdge m = queue.front();
        queue.pop_front();
        bool removed = false;
        // Once the cap is reached, the edges still waiting are kept without further comparison.
        // With four own edges and four neighbours that is after 64 * 8 + 1024 = 1536 steps.
        if (++steps <= cap) {
            for (const KEdge &n : neighbours) {
                if (!edgesOverlapCollinearly(m, n))
                    continue;
                for (const QLineF &piece : subtractOverlap(m, n))
                    queue.push_back(KEdge::makeLine(piece.p1(), piece.p2()));
                removed = true;
                break;
            }
        }
        if (!removed)
            kept.push_back(m);
    }
    return kept;
}

// Rebuilds connected polylines from loose edges. The merge goes by end points, so the order
// removeSharedEdges leaves behind does no harm.
KEntityList edgesToMergedEntities(const std::vector<KEdge> &edges)
{
    return mergeConnectedEntities(entitiesOfEdges(edges), 0.001);
}

// Moves the start point of the last contour to the middle of its longest unshared stretch, so that
// it does not begin on a common edge. It queries the index of the whole cluster, because every
// member counts here and not just those that come later.
KEntityHandle ctogSideLastContour(const KCommonEdgeIndex &full, const KEntityHandle &last)
{
    const auto *component = dynamic_cast<const KEntityComponment *>(last.data());
    if (!component)
        return last;
    const KEntityList flat = flattenEntity(component->entity(), false, false);
    if (flat.isEmpty() || !flat.first())
        return last;
    const KEntityHandle e = flat.first();
    const QPointF centre = e->extentsRect().center();
    std::vector<KEntityIndexEntry> hits;
    const KEntityBox box = grownExtents(*e, 0.01);
    if (isFiniteBox(box))
        full.query(bgi::intersects(box), std::back_inserter(hits));
    std::vector<KEdge> neighbours;
    for (const KEntityIndexEntry &hit : hits) {
        const QPointF c = boxRect(hit.first).center();
        // The index holds cluster members, not the flattened entity e, so comparing handles would
        // not recognise the contour's own entry. It is recognised by the centre of its extents
        // instead, and any other entry with the same centre is skipped along with it.
        if (std::hypot(c.x() - centre.x(), c.y() - centre.y()) < 1e-4)
            continue;
        const std::vector<KEdge> edges = compensatedEdges(hit.second);
        neighbours.insert(neighbours.end(), edges.begin(), edges.end());
    }
    KEntityList pieces = edgesToMergedEntities(removeSharedEdges(compensatedEdges(e), neighbours));
    sortByDecreasingLength(pieces);
    // With no unshared stretch left the start point stays where it was.
    if (!pieces.isEmpty()) {
        // The second half of the stretch begins at its midpoint: for a length of 30, at 15. The
        // stretch comes from the compensated contour, so that point need not lie on the cut path
        // of e and is projected onto it first.
        const KCutPath &longest = pieces.first()->cutPath();
        const KCutPath tail = longest.tailFrom(longest.length() * 0.5);
        if (!tail.isEmpty()) {
            const KCutPathPosition pos = e->cutPath().nearestPosition(tail.startPoint());
            if (pos.found)
                e->setStartPoint(pos.pathRatio);
        }
    }
    const KEntityHandle poly = toPolylineEntity(e->cutPath());
    // The polyline is a new entity, so the inner mark has to be carried over from the old one
    // explicitly.
    setInnerMark(poly, referred(e)->isNegative());
    return makeEntity<KEntityComponment>(newGroup({poly}), component->children());
}

// Each contour gives up what it shares with members not yet handled, so a shared stretch stays
// with the later of the two. With A ordered before B side by side, A loses the common side and
// becomes open while B stays whole. Each member comes back as a component that keeps its children.
KEntityList ctogSideCluster(const KEntityList &cluster)
{
    KEntityList work = cluster;
    // The loops below dereference every handle, so null entries have to go first.
    work.removeAll(KEntityHandle());
    orderLeftToRight(work, 0, true);
    std::vector<KEntityIndexEntry> entries;
    for (const KEntityHandle &m : work) {
        const KEntityBox box = entityExtentsBox(*m);
        if (isFiniteBox(box))
            entries.emplace_back(box, m);
    }
    const KCommonEdgeIndex full(entries.begin(), entries.end());
    KCommonEdgeIndex after(entries.begin(), entries.end());

    KEntityList out;
    for (const KEntityHandle &w : work) {
        // Removed before its own query, so that w does not find itself and members already handled
        // no longer count. The removal needs the very box the entry was inserted with, so the
        // extents of w must not change before this point.
        after.remove(KEntityIndexEntry(entityExtentsBox(*w), w));
        const auto *wc = dynamic_cast<const KEntityComponment *>(w.data());
        const KEntityList children = wc ? wc->children() : KEntityList();
        // Open or unsuitable members are wrapped without being cut. They stay in the index until
        // their turn, so contours ahead of them still give up edges they share with them.
        if (!(w->isClosed() && isCommonEdgeCandidate(referred(w)))) {
            out.append(makeEntity<KEntityComponment>(w, children));
            continue;
        }
        std::vector<KEntityIndexEntry> hits;
        const KEntityBox box = grownExtents(*w, 0.01);
        if (isFiniteBox(box))
            after.query(bgi::intersects(box), std::back_inserter(hits));
        std::vector<KEdge> neighbours;
        for (const KEntityIndexEntry &hit : hits) {
            const std::vector<KEdge> edges = compensatedEdges(hit.second);
            neighbours.insert(neighbours.end(), edges.begin(), edges.end());
        }
        KEntityList pieces = edgesToMergedEntities(removeSharedEdges(compensatedEdges(w), neighbours));
        sortByDecreasingLength(pieces);
        // Pieces of a hole are cut as a hole.
        const bool inner = referred(w)->isNegative();
        for (const KEntityHandle &piece : pieces)
            setInnerMark(piece, inner);
        out.append(makeEntity<KEntityComponment>(newGroup(pieces), children));
    }
    // Only the last member still has its full contour, as nothing was left in the index when its
    // turn came.
    if (!out.isEmpty() && out.last()->isClosed())
        out.last() = ctogSideLastContour(full, out.last());
    return out;
}

// Recurses into the children of each component first and then adds the component's own flattened
// geometry, so contents stand ahead of the contour around them. Anything that is not a component
// yields an empty list.
KEntityList ctogSideLevel(const KEntityHandle &component)
{
    const auto *p = dynamic_cast<const KEntityComponment *>(component.data());
    KEntityList out;
    if (!p)
        return out;
    for (const KEntityList &cluster : clusterBySharedEdges(p->children())) {
        KEntityList r;
        for (const KEntityHandle &x : ctogSideCluster(cluster)) {
            r.append(ctogSideLevel(x));
            // The static cast holds because ctogSideCluster returns nothing but components; a
            // change there that lets another type through would break it.
            const auto *xc = static_cast<const KEntityComponment *>(x.data());
            if (xc->entity())
                r.append(flattenEntity(xc->entity(), false, false));
        }
        // A cluster that gave everything up leaves nothing, not an empty
        // group at the origin.
        if (!r.isEmpty())
            out.append(newGroup(r));
    }
    return out;
}

// ---- togetherSide -----------------------------------------------------------------------------

std::vector<ContourEdgeRecordHandle> buildContourEdgeIndex(const KEntityList &polylines, KEntityList &passThrough)
{
    // Collects for each polyline the straight edges lying on one of the four sides of its extents.
    // For a rectangle these are all four edges; the two inner edges of an L shape are left out.
    // Null handles are dropped, and entities of other types or without such an edge go to
    // passThrough.
    std::vector<ContourEdgeRecordHandle> records;
    for (const KEntityHandle &e : polylines) {
        if (!e)
            continue;
        if (e->type() != POLYLINE) {
            passThrough.append(e);
            continue;
        }
        // The side lists hold iterators into this record's own contour. The record is therefore
        // passed on by handle, as a copy would still point into the original.
        auto r = std::make_shared<ContourEdgeRecord>();
        r->entity = e;
        r->contour = e->compensatedContour(0.05);
        bool any = false;
        if (!r->contour.isEmpty()) {
            // The extents come from the compensated contour and not from the entity, because the
            // side tests compare them with edges of that same contour to within 1e-8.
            const KEntityHandle flat = flatPolylineFromCutPath(r->contour, 0.05);
            r->minX = flat->minX;
            r->minY = flat->minY;
            r->maxX = flat->maxX;
            r->maxY = flat->maxY;
            const bool finiteBox = std::isfinite(r->minX) && std::isfinite(r->minY) && std::isfinite(r->maxX)
                && std::isfinite(r->maxY);
            for (auto it = r->contour.edges().begin(); finiteBox && it != r->contour.edges().end(); ++it) {
                if (it->isArc())
                    continue;
                const QPointF s = it->startPoint(), t = it->endPoint();
                if (std::fabs(s.y() - t.y()) < 1e-8) {
                    if (std::fabs(s.y() - r->minY) < 1e-8)
                        r->sides[ContourEdgeRecord::MinY].push_back(it);
                    if (std::fabs(s.y() - r->maxY) < 1e-8)
                        r->sides[ContourEdgeRecord::MaxY].push_back(it);
                } else if (std::fabs(s.x() - t.x()) < 1e-8) {
                    if (std::fabs(s.x() - r->minX) < 1e-8)
                        r->sides[ContourEdgeRecord::MinX].push_back(it);
                    if (std::fabs(s.x() - r->maxX) < 1e-8)
                        r->sides[ContourEdgeRecord::MaxX].push_back(it);
                }
            }
            for (const auto &side : r->sides)
                any = any || !side.empty();
        }
        if (any)
            records.push_back(r);
        else
            passThrough.append(e);
    }
    return records;
}

namespace {

// Ranges that only meet at an end do not count: 0..10 and 10..20 give false, 0..10 and 8..20 give
// true. This keeps parts that touch at a corner from being matched.
bool rangesOverlapApart(double a0, double a1, double b0, double b1)
{
    const double aLo = std::min(a0, a1), aHi = std::max(a0, a1);
    const double bLo = std::min(b0, b1), bHi = std::max(b0, b1);
    if (aHi < bLo || bHi < aLo)
        return false;
    return !(std::fabs(aHi - bLo) < 1e-6) && !(std::fabs(aLo - bHi) < 1e-6);
}

} // namespace

// Looks at the x of the start points only, so both edges must be vertical. The MinX and MaxX lists
// guarantee that.
bool overlapsAlongY(const KEdge &e, const KEdge &f, double tol)
{
    if (!(std::fabs(e.startPoint().x() - f.startPoint().x()) < tol))
        return false;
    return rangesOverlapApart(e.startPoint().y(), e.endPoint().y(), f.startPoint().y(), f.endPoint().y());
}

// The counterpart for horizontal edges, as found in the MinY and MaxY lists.
bool overlapsAlongX(const KEdge &e, const KEdge &f, double tol)
{
    if (!(std::fabs(e.startPoint().y() - f.startPoint().y()) < tol))
        return false;
    return rangesOverlapApart(e.startPoint().x(), e.endPoint().x(), f.startPoint().x(), f.endPoint().x());
}

// Cuts e at those ends of f that lie strictly inside it and reports through sharedIndex which
// piece is the common one. The cut points are taken from f, so they may lie up to tol beside e. It
// works for axis-parallel edges only; for others no end counts as inside.
QList<QLineF> splitAtOverlap(const KEdge &e, const KEdge &f, double tol, int &sharedIndex)
{
    const QLineF le = chordOf(e), lf = chordOf(f);
    QPointF fa = lf.p1(), fb = lf.p2();
    // Puts the ends of f in the order in which they are met along e. For e (0,0)-(10,0) and f
    // (7,0)-(3,0) they are swapped, and the pieces are 0 to 3, 3 to 7 and 7 to 10 with the middle
    // one shared.
    if (!(std::fabs(le.angle() - lf.angle()) < 1e-8))
        std::swap(fa, fb);
    const QPointF s = le.p1(), t = le.p2();
    auto inside = [&](const QPointF &p) {
        if (std::fabs(t.y() - s.y()) < 0.01)
            return p.x() > std::min(s.x(), t.x()) && p.x() < std::max(s.x(), t.x()) && std::fabs(p.y() - s.y()) < tol;
        if (std::fabs(t.x() - s.x()) < 0.01)
            return p.y() > std::min(s.y(), t.y()) && p.y() < std::max(s.y(), t.y()) && std::fabs(p.x() - s.x()) < tol;
        return false;
    };
    const bool ia = inside(fa), ib = inside(fb);
    if (ia && ib) {
        sharedIndex = 1;
        return {QLineF(s, fa), QLineF(fa, fb), QLineF(fb, t)};
    }
    // f starts within e and reaches its end or beyond, so the second piece is shared. In the next
    // case f ends within e and the first piece is shared.
    if (ia) {
        sharedIndex = 1;
        return {QLineF(s, fa), QLineF(fa, t)};
    }
    if (ib) {
        sharedIndex = 0;
        return {QLineF(s, fb), QLineF(fb, t)};
    }
    // No end of f lies inside e, so f covers it and the whole edge is shared. This presumes that
    // the caller has already established the overlap.
    sharedIndex = 0;
    return {le};
}

namespace {

// Splits the side-list entry at `at` of `side` by `other` and records the
// shared piece in the record's common list of that side.
void recordSplit(ContourEdgeRecord &r, int side, std::size_t at, const KEdge &other, double tol)
{
    const ContourEdgeRecord::EdgeRef old = r.sides[side][at];
    const KEdge edge = *old;
    int shared = 0;
    const QList<QLineF> pieces = splitAtOverlap(edge, other, tol, shared);
    auto &edges = r.contour.edges();
    std::vector<ContourEdgeRecord::EdgeRef> made;
    // Each piece is inserted before the old edge, which keeps the contour in path order.
    for (const QLineF &piece : pieces)
        made.push_back(edges.insert(old, KEdge::makeLine(piece.p1(), piece.p2())));
    // The replaced edge may itself be a shared piece of an earlier match.
    auto &common = r.common[side];
    // Must happen before the edge is erased, because common and commonSet refer to it by iterator
    // and address, and both are invalid afterwards.
    common.erase(std::remove(common.begin(), common.end(), old), common.end());
    r.commonSet[side].erase(&*old);
    edges.erase(old);
    // The shared piece takes over the slot of the old edge, so the index held by matchSides still
    // points at the matched stretch. The other pieces are appended to the list and matched later.
    r.sides[side][at] = made[std::size_t(shared)];
    common.push_back(made[std::size_t(shared)]);
    r.commonSet[side].insert(&*made[std::size_t(shared)]);
    for (std::size_t i = 0; i < made.size(); ++i)
        if (int(i) != shared)
            r.sides[side].push_back(made[i]);
}

void matchSides(ContourEdgeRecord &c, int cSide, ContourEdgeRecord &n, int nSide, double tol, bool vertical)
{
    // Both lists are read with their current length: pieces appended by a
    // split are matched too.
    for (std::size_t ei = 0; ei < c.sides[cSide].size(); ++ei)
        for (std::size_t fi = 0; fi < n.sides[nSide].size(); ++fi) {
            // Copies, not references: the first split erases the edge behind e, yet the second
            // split still needs it in its original extent.
            const KEdge e = *c.sides[cSide][ei];
            const KEdge f = *n.sides[nSide][fi];
            if (!(vertical ? overlapsAlongY(e, f, tol) : overlapsAlongX(e, f, tol)))
                continue;
            recordSplit(c, cSide, ei, f, tol);
            recordSplit(n, nSide, fi, e, tol);
        }
}

} // namespace

// Matches right sides against left sides and lower sides against upper ones. Every pair of records
// comes up twice with its roles exchanged, so these two combinations cover all four sides. With A
// from x 0 to 10, B from 10.05 to 20 and tol 0.1, the match is found when A is at hand.
void findCommonEdges(std::vector<ContourEdgeRecordHandle> &records, double tol)
{
    using Entry = std::pair<KEntityBox, std::size_t>;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < records.size(); ++i)
        entries.emplace_back(entityBox(records[i]->minX, records[i]->minY, records[i]->maxX, records[i]->maxY), i);
    const bgi::rtree<Entry, bgi::rstar<16>> index(entries.begin(), entries.end());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ContourEdgeRecord &c = *records[i];
        std::vector<Entry> hits;
        index.query(bgi::intersects(entityBox(c.minX - tol, c.minY - tol, c.maxX + tol, c.maxY + tol)),
                    std::back_inserter(hits));
        for (const Entry &hit : hits) {
            if (hit.second == i || records[hit.second]->entity == c.entity)
                continue;
            ContourEdgeRecord &n = *records[hit.second];
            matchSides(c, ContourEdgeRecord::MaxX, n, ContourEdgeRecord::MinX, tol, true);
            matchSides(c, ContourEdgeRecord::MinY, n, ContourEdgeRecord::MaxY, tol, false);
        }
    }
}

// Returns 1 for MinX, 2 for MaxX, 3 for MinY, 4 for MaxY and 0 for an edge that is not shared. The
// lookup goes by address, so edge must be a reference into the record's contour; a copy would
// always give 0.
int commonPieceKind(const ContourEdgeRecord &record, const KEdge &edge)
{
    static const int kinds[4] = {1, 2, 3, 4};
    static const int sides[4] = {ContourEdgeRecord::MinX, ContourEdgeRecord::MaxX, ContourEdgeRecord::MinY,
                                 ContourEdgeRecord::MaxY};
    for (int k = 0; k < 4; ++k)
        if (record.commonSet[sides[k]].count(&edge))
            return kinds[k];
    return 0;
}

// Cuts the contour into open paths at its shared pieces. For bottom, right, top, left with the
// right side shared, the paths are bottom, and top with left. They still meet at the contour's
// start, where cutCommonEdges joins them again.
void splitContourAtCommonPieces(const ContourEdgeRecord &record, QList<KCutPath> &openPaths, QList<KEdge> &sharedEdges)
{
    KCutPath current;
    bool pending = false;
    for (const KEdge &edge : record.contour.edges()) {
        const int kind = commonPieceKind(record, edge);
        if (kind != 0) {
            // findCommonEdges pairs MaxX with MinX and MinY with MaxY, so of two matching pieces
            // one has kind 2 or 3 and the other 1 or 4. Taking only 2 and 3 lists a shared stretch
            // once. The pairing there and this choice must be changed together.
            if (kind == 2 || kind == 3)
                sharedEdges.append(edge);
            pending = true;
            continue;
        }
        if (pending) {
            if (!current.isEmpty())
                openPaths.append(current);
            current = KCutPath();
            pending = false;
        }
        current.append(edge);
    }
    if (!current.isEmpty())
        openPaths.append(current);
}

// A record without any shared piece gives a single path, its whole contour, so unmatched polylines
// are carried along as well.
void extractCommonEdgePieces(const std::vector<ContourEdgeRecordHandle> &records, KEntityList &pieces,
                             KEntityList &shared)
{
    for (const ContourEdgeRecordHandle &r : records) {
        QList<KCutPath> paths;
        QList<KEdge> edges;
        splitContourAtCommonPieces(*r, paths, edges);
        for (const KCutPath &p : paths)
            pieces.append(flatPolylineFromCutPath(p, 0.05));
        for (const KEdge &e : edges)
            shared.append(edgeToEntity(e));
    }
}

// Runs the record functions in their required order and then joins, marks and orders the pieces.
// Entities that take no part end up in passThrough, and the caller has to add them; if none takes
// part, the returned list is empty.
KEntityList cutCommonEdges(const KEntityList &polylines, KEntityList &passThrough)
{
    std::vector<ContourEdgeRecordHandle> records = buildContourEdgeIndex(polylines, passThrough);
    if (records.empty())
        return KEntityList();
    // Sides up to 0.1 apart are treated as common, so parts need not touch exactly.
    findCommonEdges(records, 0.1);
    KEntityList contours, shared;
    extractCommonEdgePieces(records, contours, shared);
    KUserSetting *s = KUserSetting::instance();
    // Has to come before the inner contours are identified: the paths cut at shared pieces are
    // still open, and nesting is determined from closed contours.
    contours = mergeConnectedEntities(contours, s->joinTol());
    contours = identifyInnerContours(contours);
    orderTopToBottom(contours, 0, s->sortNoReverse());
    orderTopToBottom(shared, 0, s->sortNoReverse());
    KEntityList result = chainStraightEdges(shared, 0.001, 0.001);
    // Inner contours go to the front, the shared lines stay in the middle and the rest follows.
    // Contours H1, H2 (inner) and O with one shared chain S give H2, H1, S, O; prepending reverses
    // the order of the inner ones.
    for (const KEntityHandle &e : contours) {
        if (e->isNegative())
            result.prepend(e);
        else
            result.append(e);
    }
    return result;
}
