// Outline builders of single parts, and the preview drawing routines.

#include "knestgeometry.h"
#include "knestpart.h"

#include "entity/kentitycomposite.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <QAtomicInt>
#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace bg = boost::geometry;

namespace KNest {

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

// Pairs each point with the one before it, so the contour closes only because a closed ring
// repeats its first point at the end. A ring of fewer than two points gives an empty contour.
template <typename Ring>
KCutPath ringToContour(const Ring& ring)
{
    KCutPath c;
    for (size_t i = 1; i < ring.size(); ++i)
        c.append(KEdge::makeLine(QPointF(ring[i - 1].x(), ring[i - 1].y()), QPointF(ring[i].x(), ring[i].y())));
    return c;
}

// The union tree as an outline: the largest top-level ring is the outer
// contour and its holes are the holes; any other top-level piece is bridged
// on, so that nothing the union covers is lost.
KNestOutline treeOutline(const Clip::PolyTree64& tree)
{
    QList<KNestOutline> pieces;
    int largest = -1;
    double largestArea = 0.0;
    for (const Clip::PolyNode64& n : tree.children) {
        KNestOutline o;
        o.outer = polygonContour(resultPolygon(n.polygon));
        for (const Clip::PolyNode64& h : n.children)
            o.holes.append(polygonContour(resultPolygon(h.polygon)));
        o.orient();
        // The sign of the area follows the winding, so sizes are compared without it.
        const double a = std::fabs(Clip::Area(n.polygon));
        if (a > largestArea) {
            largestArea = a;
            largest = pieces.size();
        }
        pieces.append(o);
    }
    // Still -1 when the tree is empty or when no piece has an area above zero.
    if (largest < 0)
        return KNestOutline();
    KNestOutline result = pieces[largest];
    for (int i = 0; i < pieces.size(); ++i)
        if (i != largest)
            result = mergeOutlines(result, pieces[i]);
    return result;
}

// Collects each unbroken stretch of flagged edges; an unflagged edge ends the stretch. Flags yes,
// yes, no, yes give two runs, of two edges and of one. The path is read as a plain list, so a
// stretch that passes from its last edge on to its first comes back as two runs.
QList<KCutPath> flaggedRuns(const KCutPath& path, KEdge::Flag flag)
{
    QList<KCutPath> runs;
    KCutPath run;
    for (const KEdge& e : path) {
        if (e.hasFlag(flag)) {
            run.append(e);
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    // A run that reaches the last edge has no unflagged edge after it to store it.
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

// Takes every start point and the last end point, so n edges give n + 1 points. This relies on
// each edge starting where the one before it ended.
QPolygonF previewPolygon(const KCutPath& d)
{
    QPolygonF p;
    for (const KEdge& e : d)
        p.append(e.startPoint());
    if (!d.isEmpty())
        p.append(d.last().endPoint());
    return p;
}

// Drops detail too small for the drawing scale: at scale 4 the merge length is 0.25. A zero,
// negative or non-finite scale skips the merge, which also avoids the division by zero.
KCutPath previewContour(const KCutPath& contour, double scale)
{
    const KCutPath d = contour.discretized(0.05);
    return scale > 0.0 && std::isfinite(scale) ? mergeShortSegments(d, 1.0 / scale) : d;
}

// A cosmetic pen ignores the painter's transform, so lines stay equally thin at any zoom.
QPen previewPen(const QColor& c)
{
    QPen pen(QBrush(c, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// Shared by all automatic colour choices in drawFilledContour; atomic, so that drawing from
// several threads does not lose a step.
QAtomicInt autoColourCounter;

} // namespace

// The outline is the convex hull of all the members' points: it covers the gaps between them and
// has no holes.
KNestOutline groupEntityOutline(const KEntityHandle& group)
{
    QPolygonF points;
    for (const KEntityHandle& e : flattenEntity(group, false, false))
        points += e->cutPath().toPolygon(0.05);
    KNestOutline o;
    o.outer = polygonContour(convexHullOfPoints(points));
    o.orient();
    return o;
}

KNestOutline openEntityOutline(const KEntityHandle& entity)
{
    return bufferedContourOutline(KCutPath(entity->cutPath()));
}

KNestOutline bufferedContourOutline(const KCutPath& contour)
{
    KNestOutline o;
    const KCutPath d = contour.discretized(0.01);
    if (d.isEmpty())
        return o;
    BLine line;
    for (const KEdge& e : d) {
        const QPointF p = e.startPoint();
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return o;
        line.emplace_back(p.x(), p.y());
    }
    // The loop took start points only, so the end of the last edge is still to be added.
    line.emplace_back(d.last().endPoint().x(), d.last().endPoint().y());
    BMulti result;
    bg::buffer(line, result, bg::strategy::buffer::distance_symmetric<double>(0.01),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(4),
               bg::strategy::buffer::end_round(4), bg::strategy::buffer::point_circle(4));
    if (result.empty())
        return o;
    o.outer = ringToContour(result.front().outer());
    // A path that runs back to itself encloses a region, which the strip leaves open as a hole.
    for (const auto& inner : result.front().inners())
        o.holes.append(ringToContour(inner));
    o.orient();
    return o;
}

KNestOutline closedPartOutline(const KEntityHandle& part, const QList<KEntityHandle>& inner, bool includeLeads)
{
    KNestOutline o = entityOutline(part, true, includeLeads);
    for (const KEntityHandle& e : flattenEntitys(inner, false, false)) {
        // An open inner entity encloses nothing and so cuts no hole.
        if (!e->testState(KEntity::ClosedState))
            continue;
        // With asOuter false the contour is filed under holes and outer stays empty, so only the
        // holes are taken over.
        o.holes.append(entityOutline(e, false, includeLeads).holes);
    }
    return o;
}

// The contour comes from the compensated path, but lead and ring cut edges are looked up by flag
// in the entity's own path. Leads are merged first; the ring cuts are then united with that
// result, and only for an outer contour.
KNestOutline entityOutline(const KEntityHandle& entity, bool asOuter, bool includeLeads)
{
    const KCutPath p = entity->cutPath().flattenBezierEdges(0.01);
    const KCutPath c = entity->compensatedContour(0.01);
    KNestOutline o = contourOutline(c, asOuter);
    if (includeLeads) {
        const QList<KCutPath> r = leadEdgeRuns(p);
        if (!r.isEmpty())
            o = mergeLeadRuns(o, r);
    }
    if (asOuter) {
        const QList<KCutPath> r = ringCutEdgeRuns(p, entity->testState(KEntity::ClockwiseState));
        if (!r.isEmpty())
            o = mergeRingCutRuns(o, r);
    }
    return o;
}

// The tolerance grows in steps with the size s: 500 gives 0.1 and 5000 gives 1. The limits belong
// to the finer step, so exactly 100 gives 0.01.
double contourOutlineTolerance(double s)
{
    return s > 10000 ? 10 : s > 1000 ? 1 : s > 100 ? 0.1 : s > 10 ? 0.01 : s > 1 ? 0.005 : 0.001;
}

// A contour of 100 edges or more is simplified and offset by the same tolerance; a shorter one is
// only discretized. A 300 by 100 contour has the mean size 200 and so the tolerance 0.1.
KNestOutline contourOutline(const KCutPath& contour, bool asOuter)
{
    KNestOutline o;
    if (contour.size() >= 100) {
        const QRectF r = contour.boundingRect();
        const double t = contourOutlineTolerance((r.width() + r.height()) / 2);
        const KCutPath q = simplifyContour(contour, t, 10);
        QList<KCutPath> pieces = offsetContourPaths(q, t, t, !asOuter);
        if (asOuter && !pieces.isEmpty()) {
            // The largest piece is the outer contour, whatever order Clipper chose.
            int largest = 0;
            for (int i = 1; i < pieces.size(); ++i)
                if (pieces[i].area() > pieces[largest].area())
                    largest = i;
            o.outer = pieces.takeAt(largest);
        }
        // For an outer contour the largest piece has already been taken out of the list, so it
        // cannot appear again as a hole.
        o.holes = pieces;
    } else {
        const KCutPath k = contour.discretized(0.01);
        if (asOuter)
            o.outer = k;
        else
            o.holes.append(k);
    }
    o.orient();
    return o;
}

QList<KCutPath> leadEdgeRuns(const KCutPath& path)
{
    return flaggedRuns(path, KEdge::Lead);
}

// Ring cut edges are those flagged BezierControl. Reversing turns the direction inside each run
// but keeps the order of the runs.
QList<KCutPath> ringCutEdgeRuns(const KCutPath& path, bool reverse)
{
    QList<KCutPath> runs = flaggedRuns(path, KEdge::BezierControl);
    if (reverse)
        for (KCutPath& r : runs)
            r = r.reversed();
    return runs;
}

// The success flag is not passed on: a refused operation gives an empty list, just as a union
// without any area does.
Clip::Paths64 unionPaths(const Clip::Paths64& paths, Clip::FillRule rule)
{
    Clip::Clipper64 c;
    c.AddSubject(paths);
    Clip::Paths64 out;
    c.Execute(Clip::ClipType::Union, rule, out);
    return out;
}

// Sorts each lead by where its middle lies: one outside the part is added to the outer contour,
// one inside a hole is cut out of that hole, and one on the part's own material changes nothing.
KNestOutline mergeLeadRuns(const KNestOutline& outline, const QList<KCutPath>& runs)
{
    QList<int> cls; // -2 on the part, -1 outside, else hole index
    for (const KCutPath& run : runs) {
        // The middle decides because the ends of a lead may lie on a contour, where an inside test
        // is uncertain.
        const QPointF mid = run.headTo(run.length() / 2).endPoint();
        int c = -1;
        // Holes are tested before the outer contour, since a point in a hole lies inside the outer
        // contour as well.
        for (int j = 0; j < outline.holes.size(); ++j) {
            if (outline.holes[j].containsPoint(mid)) {
                c = j;
                break;
            }
        }
        if (c < 0)
            c = outline.outer.containsPoint(mid) ? -2 : -1;
        cls.append(c);
    }
    KNestOutline result;
    if (!outline.outer.isEmpty()) {
        Clip::Paths64 paths;
        // Contour and lead strips are all reversed alike. Wound against each other, their winding
        // numbers would cancel to 0 where they overlap, and the non-zero rule would leave a gap
        // there.
        paths.push_back(cutPathToClipperPath(outline.outer.reversed(), clipperScale));
        for (int i = 0; i < runs.size(); ++i)
            if (cls[i] == -1)
                paths.push_back(cutPathToClipperPath(bufferedContourOutline(runs[i]).outer.reversed(), clipperScale));
        Clip::Clipper64 c;
        c.AddSubject(paths);
        Clip::PolyTree64 tree;
        c.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree);
        result = treeOutline(tree);
    }
    // The holes were not part of the union above and are added here, each reduced by its own
    // leads. A lead that crosses a hole can split it, so one hole may come back as several.
    for (int j = 0; j < outline.holes.size(); ++j) {
        Clip::Clipper64 c;
        c.AddSubject(cutPathToClipperPath(outline.holes[j].reversed(), clipperScale));
        for (int i = 0; i < runs.size(); ++i)
            if (cls[i] == j)
                c.AddClip(cutPathToClipperPath(bufferedContourOutline(runs[i]).outer, clipperScale));
        Clip::Paths64 solution;
        c.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, solution);
        for (const Clip::Path64& p : solution)
            result.holes.append(polygonContour(resultPolygon(p)));
    }
    result.orient();
    return result;
}

KNestOutline mergeRingCutRuns(const KNestOutline& outline, const QList<KCutPath>& runs)
{
    Clip::Paths64 paths;
    for (const KCutPath& run : runs) {
        // A run that begins with a Link edge is left out, as is an empty one, for which first()
        // would not be valid.
        if (run.isEmpty() || run.first().hasFlag(KEdge::Link))
            continue;
        const QList<KCutPath> loop = offsetContourPaths(run, 0.01, 0.01, false);
        if (loop.isEmpty())
            continue;
        // Wound as the reversed outer contour, so the non-zero union adds it.
        const KCutPath l = isClockwise(loop.first()) ? loop.first() : loop.first().reversed();
        paths.push_back(cutPathToClipperPath(l, clipperScale));
    }
    // This needs holes wound against the outer contour. Inside a hole the windings then add up to
    // 1 - 1 = 0 and it stays open; where a ring cut loop covers it, 1 - 1 + 1 = 1 fills it.
    paths.push_back(cutPathToClipperPath(outline.outer.reversed(), clipperScale));
    for (const KCutPath& h : outline.holes)
        paths.push_back(cutPathToClipperPath(h.reversed(), clipperScale));
    Clip::Clipper64 c;
    c.AddSubject(paths);
    Clip::PolyTree64 tree;
    c.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree);
    KNestOutline o = treeOutline(tree);
    o.orient();
    return o;
}

// ---- preview drawing ----------------------------------------------------------------

const char* const nestPreviewColors[5] = {"#14C2FF", "#EAF707", "#51F754", "#F7A650", "#FF0000"};

// The hole is painted white over whatever is there, so it must be drawn after the filled contour
// around it.
void drawHoleContour(QPainter& painter, double scale, const KCutPath& contour)
{
    const QPolygonF p = previewPolygon(previewContour(contour, scale));
    painter.setPen(previewPen(Qt::black));
    QPainterPath path;
    path.addPolygon(p);
    painter.fillPath(path, QBrush(Qt::white, Qt::SolidPattern));
    painter.drawPolygon(p, Qt::OddEvenFill);
}

void drawFilledContour(QPainter& painter, double scale, const KCutPath& contour, const QColor& pen, int colorIndex)
{
    const QPolygonF p = previewPolygon(previewContour(contour, scale));
    painter.setPen(previewPen(pen));
    // Automatic colours cycle through the first four entries; the fifth needs an explicit index
    // such as 4 or 9. The extra + 4 keeps the index valid once the counter wraps to negative
    // values: -3 % 4 is -3, which becomes 1.
    const int index = colorIndex < 0 ? (autoColourCounter.fetchAndAddOrdered(1) % 4 + 4) % 4 : colorIndex % 5;
    QPainterPath path;
    path.addPolygon(p);
    painter.fillPath(path, QBrush(QColor(QLatin1String(nestPreviewColors[index])), Qt::SolidPattern));
    painter.drawPolygon(p, Qt::OddEvenFill);
}

// Draws the edges as separate lines, so an open path stays open, whereas drawPolygon would join
// its last point to its first.
void drawContourEdges(QPainter& painter, double scale, const KCutPath& contour, const QColor& pen)
{
    const KCutPath d = previewContour(contour, scale);
    painter.setPen(previewPen(pen));
    QVector<QLineF> lines;
    lines.reserve(d.size());
    for (const KEdge& e : d)
        lines.append(QLineF(e.startPoint(), e.endPoint()));
    painter.drawLines(lines);
}

} // namespace KNest
