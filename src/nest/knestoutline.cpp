/*
 * Moves, turns, grows, simplifies and unites nesting outlines, and converts no-fit polygon records
 * to outlines, contours and entities. The in-place methods of the outline change their own
 * contours, while the free functions work on copies and leave their arguments as they were. An
 * outline holds a single outer contour, so a union whose pieces stay apart is folded into one
 * through the bridge merge. The rule shared by these steps is orientation, outer contours
 * counter-clockwise and holes clockwise, and orient() restores it after steps that may lose it.
 */
#include "knestoutline.h"

#include "knestgeometry.h"
#include "knestmeasures.h"

#include "entity/kentityconvert.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/min_quadrilateral_2.h>
#include <CGAL/Polygon_2.h>

#include <QLineF>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

using namespace KNest;

namespace {

// Drops edges of exactly zero length, such as a repeated point leaves behind. The comparison is
// exact, so very short edges stay.
KCutPath withoutZeroEdges(const KCutPath& c)
{
    KCutPath out;
    for (const KEdge& e : c)
        if (e.length() != 0.0)
            out.append(e);
    return out;
}

// Positive degrees turn counter-clockwise with y up: about the origin, 90 degrees takes (1, 0) to
// (0, 1). An open ring comes back closed.
QPolygonF rotatedPolygon(const QPolygonF& p, const QPointF& centre, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    QPolygonF out;
    out.reserve(p.size() + 1);
    for (const QPointF& q : p) {
        const double dx = q.x() - centre.x(), dy = q.y() - centre.y();
        out.append(QPointF(centre.x() + dx * c - dy * s, centre.y() + dx * s + dy * c));
    }
    // The closing copy of the first point can make the result one point longer than the input; a
    // ring that was closed already keeps its length.
    if (out.size() > 1 && !(out.first() == out.last()))
        out.append(out.first());
    return out;
}

} // namespace

// ---- KNestOutline -----------------------------------------------------------------

void KNestOutline::orient()
{
    // Each contour is reversed only if it runs the wrong way, so a second call changes nothing.
    if (isClockwise(outer))
        outer = outer.reversed();
    for (KCutPath& h : holes)
        if (!isClockwise(h))
            h = h.reversed();
}

void KNestOutline::rotate(const QPointF& centre, double degrees)
{
    // Holes must turn about the same centre as the outer contour; turning each about its own
    // middle would shift it within the outline.
    outer = outer.rotated(centre.x(), centre.y(), degrees);
    for (KCutPath& h : holes)
        h = h.rotated(centre.x(), centre.y(), degrees);
}

void KNestOutline::translate(double dx, double dy)
{
    outer = outer.translated(dx, dy);
    for (KCutPath& h : holes)
        h = h.translated(dx, dy);
}

void KNestOutline::offset(double d)
{
    // The last argument chooses the inward direction and is opposite for the two kinds of contour.
    // With d = 2 the outer contour moves out by 2 and the holes move in by 2; with d = -2 both
    // directions swap.
    const QList<KCutPath> outerPieces = offsetContourPaths(outer, 0.01, std::fabs(d), d < 0);
    QList<KCutPath> holePieces;
    for (const KCutPath& h : holes)
        holePieces.append(offsetContourPaths(h, 0.01, std::fabs(d), d > 0));
    // Clipper gives no order: the largest piece is the outer contour.
    int largest = -1;
    // Starting at zero means that a piece needs a positive area to be chosen. If none has, the
    // outer contour ends up empty, which callers can test with hasOuter().
    double largestArea = 0.0;
    for (int i = 0; i < outerPieces.size(); ++i) {
        const double a = outerPieces[i].area();
        if (a > largestArea) {
            largestArea = a;
            largest = i;
        }
    }
    outer = largest >= 0 ? outerPieces[largest] : KCutPath();
    holes.clear();
    // Growing can close a bay of the contour into an inner ring, which comes back as a further
    // piece and has to be kept as a hole. orient() at the end gives these pieces the hole
    // direction.
    for (int i = 0; i < outerPieces.size(); ++i)
        if (i != largest)
            holes.append(outerPieces[i]);
    holes.append(holePieces);
    orient();
}

void KNestOutline::reduce(double tolerance)
{
    outer = simplifyContour(outer, tolerance, 10);
    for (KCutPath& h : holes)
        h = simplifyContour(h, tolerance, 10);
}

void KNestOutline::makeHull()
{
    holes.clear();
    // The hull is oriented afterwards, so callers may rely on a counter-clockwise contour
    // whichever way convexHull() returns it.
    outer = outer.convexHull();
    orient();
}

QList<KEntityHandle> KNestOutline::toEntities(int layer) const
{
    QList<KEntityHandle> out;
    for (const KCutPath& h : holes) {
        KEntityHandle e = toPolylineEntity(h);
        e->setLayer(layer, true);
        out.append(e);
    }
    KEntityHandle e = toPolylineEntity(outer);
    e->setLayer(layer, true);
    out.append(e);
    return out;
}

double KNestOutline::netArea() const
{
    // Holes run clockwise and are still subtracted, so this relies on area() giving a size that
    // does not depend on direction.
    double a = outer.area();
    for (const KCutPath& h : holes)
        a -= h.area();
    return a;
}

KNestOutline KNestOutline::rotated(const KNestOutline& o, const QPointF& centre, double degrees)
{
    return rotatedOutline(o, centre, degrees);
}

KNestOutline KNestOutline::translated(const KNestOutline& o, const QPointF& offset)
{
    return translatedOutline(o, offset);
}

KNestOutline KNestOutline::joined(const KNestOutline& a, const KNestOutline& b)
{
    return mergeOutlines(a, b);
}

// ---- NfpEntry ---------------------------------------------------------------------

NfpEntry NfpEntry::translated(const QPointF& offset) const
{
    NfpEntry e;
    e.polygon = polygon.translated(offset);
    for (const QPolygonF& r : rings)
        e.rings.append(r.translated(offset));
    return e;
}

NfpEntry NfpEntry::rotated(const QPointF& centre, double degrees) const
{
    NfpEntry e;
    e.polygon = rotatedPolygon(polygon, centre, degrees);
    for (const QPolygonF& r : rings)
        e.rings.append(rotatedPolygon(r, centre, degrees));
    return e;
}

NfpEntry NfpEntry::united(const NfpEntry& other) const
{
    return uniteNfpEntries(*this, other);
}

KNestOutline NfpEntry::toOutline() const
{
    KNestOutline o;
    // Zero-length edges are removed before orient() decides the directions, since the rings of a
    // record may arrive running either way.
    o.outer = withoutZeroEdges(polygonContour(polygon));
    for (const QPolygonF& r : rings)
        o.holes.append(withoutZeroEdges(polygonContour(r)));
    o.orient();
    return o;
}

QList<KEntityHandle> NfpEntry::ringEntities(int layer) const
{
    QList<KEntityHandle> out;
    for (const QPolygonF& r : rings)
        out.append(polygonToLayerEntity(r, layer));
    return out;
}

QList<KEntityHandle> NfpEntry::toEntities(int layer) const
{
    QList<KEntityHandle> out = ringEntities(layer);
    if (!polygon.isEmpty())
        out.append(polygonToLayerEntity(polygon, layer));
    return out;
}

QList<KCutPath> NfpEntry::ringCutPaths() const
{
    QList<KCutPath> out;
    for (const QPolygonF& r : rings)
        out.append(polygonContour(r));
    return out;
}

// The order matters to KNestPartGroup::search(): among positions with equal scores the first one
// in this list wins. A ring stored closed contributes its first point twice.
QList<QPointF> NfpEntry::vertices() const
{
    QList<QPointF> out;
    for (const QPolygonF& r : rings)
        for (const QPointF& p : r)
            out.append(p);
    for (const QPointF& p : polygon)
        out.append(p);
    return out;
}

QList<QPolygonF> NfpEntry::polygons() const
{
    // The polygon is appended even when it is empty, so the last element is always the polygon and
    // callers must skip empty entries, as selfPitch() does.
    QList<QPolygonF> out = rings;
    out.append(polygon);
    return out;
}

bool NfpEntry::hasPoints() const
{
    if (!polygon.isEmpty())
        return true;
    // A free region has no polygon, so the rings have to be looked at too. A ring that is present
    // but has no points does not count.
    for (const QPolygonF& r : rings)
        if (!r.isEmpty())
            return true;
    return false;
}

namespace KNest {

NfpEntry uniteNfpEntries(const NfpEntry& a, const NfpEntry& b)
{
    // The polygon decides whether an entry takes part: if neither has one, the result is empty
    // whatever rings they hold. unionOfNfps() is the function that unites rings without a polygon.
    if (a.polygon.isEmpty() && b.polygon.isEmpty())
        return NfpEntry();
    // With one side empty no union is needed, but the other side still passes through toOutline()
    // and back, so its rings get the same cleaning and orientation as a united result.
    const KNestOutline u = a.polygon.isEmpty()   ? b.toOutline()
                           : b.polygon.isEmpty() ? a.toOutline()
                                                 : unionOutlines(a.toOutline(), b.toOutline());
    NfpEntry e;
    e.polygon = u.outer.toPolygon(0.05);
    for (const KCutPath& h : u.holes)
        e.rings.append(h.toPolygon(0.05));
    return e;
}

NfpEntry unionOfNfps(const QList<NfpEntry>& entries)
{
    Clip::Paths64 paths;
    for (const NfpEntry& e : entries) {
        // Rings and polygons enter the union as equal subjects. Under non-zero filling, an area
        // covered by two rings of the same direction has winding two and counts as inside, so
        // overlapping regions merge.
        for (const QPolygonF& r : e.rings)
            paths.push_back(toClipperPath(polygonToPolylineEntity(r)->toPoints(0.01), false, clipperScale));
        if (!e.polygon.isEmpty())
            paths.push_back(toClipperPath(polygonToPolylineEntity(e.polygon)->toPoints(0.01), false, clipperScale));
    }
    Clip::Clipper64 c;
    c.AddSubject(paths);
    Clip::Paths64 solution;
    c.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, solution);
    NfpEntry out;
    // Every contour of the solution goes into the rings and the polygon stays empty, which is the
    // form of a free region.
    for (const Clip::Path64& p : solution)
        out.rings.append(polygonContour(resultPolygon(p)).toPolygon(0.05));
    return out;
}

KEntityHandle polygonToLayerEntity(const QPolygonF& points, int layer)
{
    KEntityHandle e = polygonToPolylineEntity(points);
    e->setLayer(layer, true);
    return e;
}

KCutPath polygonToCutPath(const QPolygonF& points)
{
    return polygonContour(points);
}

KNestOutline rotatedOutline(const KNestOutline& o, const QPointF& centre, double degrees)
{
    KNestOutline c = o;
    c.rotate(centre, degrees);
    return c;
}

KNestOutline translatedOutline(const KNestOutline& o, const QPointF& offset)
{
    KNestOutline c = o;
    c.translate(offset.x(), offset.y());
    return c;
}

KNestOutline hullOutline(const KNestOutline& o)
{
    KNestOutline c = o;
    c.makeHull();
    return c;
}

KNestOutline simplifiedOutline(const KNestOutline& o, int level)
{
    // Level 0 means no simplification and returns the outline untouched.
    if (level == 0)
        return o;
    return levelSimplifiedOutline(o.outer, o.holes, level);
}

KNestOutline levelSimplifiedOutline(const KCutPath& outer, const QList<KCutPath>& holes, int level)
{
    // The factor scales the tolerance, so level 1 is the coarsest; any level other than 1 or 2
    // gets 0.1 and stays closest to the given shape.
    const double factor = level == 1 ? 1.0 : level == 2 ? 0.5 : 0.1;
    KNestOutline out;
    QList<KCutPath> aside;
    out.outer = outer;
    // Contours of up to 300 edges are kept exactly. For larger ones the first piece returned is
    // the largest and replaces the outer contour, while the remaining pieces are set aside and
    // join the list after the real holes.
    if (outer.size() > 300) {
        QList<KCutPath> pieces = simplifyOutlineContour(outer, 0, factor);
        if (!pieces.isEmpty()) {
            out.outer = pieces.takeFirst();
            aside = pieces;
        }
    }
    for (const KCutPath& h : holes) {
        // Holes have a lower limit than the outer contour: up to 100 edges they stay as they are.
        // A larger hole may come back as several pieces, and all of them are kept.
        if (h.size() <= 100)
            out.holes.append(h);
        else
            out.holes.append(simplifyOutlineContour(h, 1, factor));
    }
    out.holes.append(aside);
    return out;
}

QList<KCutPath> simplifyOutlineContour(const KCutPath& contour, int inward, double factor)
{
    QList<KCutPath> out;
    const KCutPath d = contour.discretized(0.01);
    if (d.isEmpty())
        return out;
    // The tolerance is the mean edge length of the finely divided contour times the factor. A
    // length of 600 in 1200 edges gives t = 0.5 at factor 1, so the contour is simplified and
    // offset by 2; at factor 0.1 both values are 0.2.
    const double t = factor * d.length() / d.size();
    // The negated comparison also catches NaN, which would pass a plain test for t <= 0.
    if (!(t > 0.0) || !std::isfinite(t)) {
        out.append(contour);
        return out;
    }
    // Simplifying at 4t can cut into the true contour, so the result is then offset by the same
    // 4t: outward for an outer contour, inward for a hole. The coarse shape thus errs towards more
    // material.
    const KCutPath s = simplifyContour(contour, 4 * t, (40 * t) * (40 * t));
    QList<KCutPath> pieces = offsetContourPaths(s, t, 4 * t, inward != 0);
    int largest = -1;
    double largestArea = 0.0;
    for (int i = 0; i < pieces.size(); ++i) {
        const double a = pieces[i].area();
        if (a > largestArea) {
            largestArea = a;
            largest = i;
        }
    }
    // Callers take the first piece as the replacement contour, so the largest has to be in front.
    if (largest > 0)
        pieces.move(largest, 0);
    // A contour that simplifies away keeps its own shape rather than vanish.
    if (pieces.isEmpty() || largest < 0)
        out.append(contour);
    else
        out = pieces;
    return out;
}

KNestOutline unionOutlines(const KNestOutline& a, const KNestOutline& b)
{
    Clip::Paths64 paths;
    // Outer contours and holes are reversed alike, so they keep opposite windings. A point in a
    // hole of a sums to 0 and stays free, but if b covers it too the sum is no longer 0 and it is
    // filled. This needs both outlines oriented beforehand.
    for (const KNestOutline* o : {&a, &b}) {
        for (const KCutPath& h : o->holes)
            paths.push_back(cutPathToClipperPath(h.reversed(), clipperScale));
        paths.push_back(cutPathToClipperPath(o->outer.reversed(), clipperScale));
    }
    Clip::Clipper64 c;
    c.AddSubject(paths);
    Clip::PolyTree64 tree;
    c.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree);
    // Every outer ring with its holes, and the islands inside those holes
    // too: an island left out would leave its whole hole free.
    QList<KNestOutline> outlines;
    // The levels of the tree alternate between outer ring, hole and island, so each call handles
    // two levels and goes on at the islands. A std::function is used because the lambda has to
    // call itself.
    std::function<void(const Clip::PolyNode64&)> collect = [&](const Clip::PolyNode64& n) {
        KNestOutline o;
        o.outer = polygonContour(resultPolygon(n.polygon));
        for (const Clip::PolyNode64& h : n.children)
            o.holes.append(polygonContour(resultPolygon(h.polygon)));
        o.orient();
        outlines.append(o);
        for (const Clip::PolyNode64& h : n.children)
            for (const Clip::PolyNode64& island : h.children)
                collect(island);
    };
    for (const Clip::PolyNode64& n : tree.children)
        collect(n);
    if (outlines.isEmpty())
        return KNestOutline();
    // Separate outlines are folded in one by one. Each merge also checks the holes gathered so far
    // against the new piece, so an island does not end up lying in a hole still counted as free.
    KNestOutline result = outlines.first();
    for (int i = 1; i < outlines.size(); ++i)
        result = mergeOutlines(result, outlines[i]);
    return result;
}

QList<KCutPath> joinContoursWithBridge(const KCutPath& a, const KCutPath& b)
{
    return bridgeUnion(a, b);
}

namespace {

// The holes of one outline less the material of another: a hole of one
// member stays free space of the joined outline only where the other member
// does not lie (a part placed in a frame's hole fills that much of it).
// Result rings come back counter-clockwise for free space, clockwise round
// an island.
QList<KCutPath> holesClearOf(const QList<KCutPath>& holes, const KNestOutline& other)
{
    if (other.outer.isEmpty())
        return holes;
    const QRectF box = other.outer.boundingRect();
    Clip::Paths64 material;
    material.push_back(toClipperPath(other.outer.toPolygon(0.05), false, clipperScale));
    for (const KCutPath& h : other.holes)
        material.push_back(toClipperPath(h.toPolygon(0.05), false, clipperScale));
    QList<KCutPath> out;
    for (const KCutPath& h : holes) {
        // Boxes that only touch do not intersect for QRectF, and a member that merely touches
        // takes nothing from the hole, so the hole can be kept without a boolean operation.
        if (!h.boundingRect().intersects(box)) {
            out.append(h);
            continue;
        }
        Clip::Clipper64 c;
        c.AddSubject(toClipperPath(h.toPolygon(0.05), false, clipperScale));
        c.AddClip(material);
        Clip::Paths64 free;
        // Even-odd filling makes the result independent of ring directions: a point inside a hole
        // of the other outline lies within two rings and counts as free. If Clipper fails, the
        // hole is kept unchanged.
        if (!c.Execute(Clip::ClipType::Difference, Clip::FillRule::EvenOdd, free)) {
            out.append(h);
            continue;
        }
        // A member lying in the hole without touching its edge is an island
        // the list of holes cannot hold: the hole is then taken as material
        // as a whole, which leaves less room but never room that is taken.
        bool island = false;
        // Clipper gives inner rings a negative area, so one such ring shows that something lies
        // loose inside the hole.
        for (const Clip::Path64& p : free)
            island = island || (p.size() >= 3 && Clip::Area(p) < 0);
        if (island)
            continue;
        for (const Clip::Path64& p : free) {
            if (p.size() < 3)
                continue;
            // One hole may become several: a strip 4 wide right across a 10 by 10 hole leaves two
            // holes of 3 by 10. Each piece is turned clockwise here, as no orient() follows in
            // mergeOutlines().
            const KCutPath piece = withoutZeroEdges(polygonContour(resultPolygon(p)));
            if (!piece.isEmpty() && std::fabs(piece.area()) > 0.0)
                out.append(isClockwise(piece) ? piece : piece.reversed());
        }
    }
    return out;
}

} // namespace

KNestOutline mergeOutlines(const KNestOutline& a, const KNestOutline& b)
{
    // Just the outer contours are bridged. The first piece becomes the outer contour and the
    // others are taken as holes.
    const QList<KCutPath> pieces = bridgeUnion(a.outer.reversed(), b.outer.reversed());
    KNestOutline out;
    if (!pieces.isEmpty()) {
        out.outer = pieces.first();
        for (int i = 1; i < pieces.size(); ++i)
            out.holes.append(pieces[i]);
    }
    // This runs before the members' own holes are added: holesClearOf() turns the pieces it cuts
    // itself and hands back untouched holes in the direction they came.
    out.orient();
    out.holes.append(holesClearOf(a.holes, b));
    out.holes.append(holesClearOf(b.holes, a));
    return out;
}

QPolygonF minAreaRect(const KNestOutline& o)
{
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    // The hull has the same smallest rectangle as the outline, and min_rectangle_2 needs the
    // vertices of a convex polygon in counter-clockwise order, which makeHull() provides.
    KNestOutline h = o;
    h.makeHull();
    std::vector<K::Point_2> points;
    for (const KEdge& e : h.outer) {
        const QPointF p = e.startPoint();
        // An exact number cannot be built from infinity or NaN, so such input ends here with an
        // empty polygon.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return QPolygonF();
        points.emplace_back(p.x(), p.y());
    }
    QPolygonF out;
    if (points.size() < 3)
        return out;
    try {
        CGAL::Polygon_2<K> rect;
        CGAL::min_rectangle_2(points.begin(), points.end(), std::back_inserter(rect));
        for (auto it = rect.vertices_begin(); it != rect.vertices_end(); ++it)
            out.append(QPointF(CGAL::to_double(it->x()), CGAL::to_double(it->y())));
    } catch (...) {
        // A failure inside CGAL gives an empty polygon, which minAreaRectAngle() turns into an
        // angle of 0.
        out.clear();
    }
    return out;
}

double minAreaRectAngle(const KNestOutline& o)
{
    const QPolygonF r = minAreaRect(o);
    if (r.size() <= 3)
        return 0.0;
    // QLineF measures angles for a y axis pointing down, so an edge from (0, 0) to (1, 1) gives
    // 315. A counter-clockwise turn by that angle, with y up, lays the edge along the x axis.
    double a = QLineF(r[0], r[1]).angle();
    if (a >= 360.0)
        a -= 360.0;
    return a;
}

double longestHullEdgeAngle(const KNestOutline& o)
{
    return longestEdgeAngle(o.outer.convexHull());
}

} // namespace KNest
