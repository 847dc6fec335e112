/*
 * Computes new curves for extending, trimming and separating, and draws preview edges. Extending
 * goes from chooseExtendEnd, which turns the picked curve into a contour and selects an end,
 * through findExtensionBoundary, which intersects that end's continuation with candidates from the
 * document's index, to extendedEntity, which joins contour and extension. Trimming and separating
 * start from the document's pick at the point; trimHighlightEdges makes the same pick as trimAt,
 * so the preview shows the piece that would go. Points that are not finite are turned away before
 * any geometry is computed.
 */
#include "kcursetools.h"

#include "kdrawingview.h"

#include "document/kdocument.h"
#include "document/kentityindex.h"
#include "entity/kentityconvert.h"
#include "entity/kentityellipse.h"
#include "entity/kentitypolyline.h"
#include "geometry/kcurvehelpers.h"
#include "settings/kusersetting.h"

#include <QLineF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace KCurseTools {

namespace {

constexpr double kPickBoxHalf = 10.0;
constexpr double kContourTolerance = 0.01;
// Largest distance by which a meeting point found on an arc's chords may be moved onto the true
// arc.
constexpr double kArcSnap = 0.1;
constexpr double kMinPiece = 0.001;

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Parameter range [enter, leave] of the line from a along dir (unit) inside
// the rectangle; false when the line misses it.
bool slab(const QPointF &a, const QPointF &dir, const QRectF &box, double &enter, double &leave)
{
    // Starts with the whole line and narrows the range axis by axis. From (0,0) along (1,0) with a
    // box of x 5 to 8 and y -1 to 1, x gives 5 to 8 and y changes nothing, so enter is 5 and leave
    // is 8. Both are negative for a box behind the origin.
    enter = -std::numeric_limits<double>::infinity();
    leave = std::numeric_limits<double>::infinity();
    const double origin[2] = {a.x(), a.y()};
    const double d[2] = {dir.x(), dir.y()};
    const double lo[2] = {box.left(), box.top()};
    const double hi[2] = {box.right(), box.bottom()};
    for (int k = 0; k < 2; ++k) {
        // The line runs parallel to this pair of sides: dividing would give infinity or NaN, and
        // the line is between them either everywhere or nowhere.
        if (std::abs(d[k]) < 1e-300) {
            if (origin[k] < lo[k] || origin[k] > hi[k])
                return false;
            continue;
        }
        double t0 = (lo[k] - origin[k]) / d[k];
        double t1 = (hi[k] - origin[k]) / d[k];
        // With a negative direction the higher side is reached first.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

// The user's setting, or 0.01 when it is zero, negative or not finite, so that separateAt gets a
// usable tolerance.
double settingTolerance()
{
    const double tol = KUserSetting::instance()->splineToPolylineTol();
    return std::isfinite(tol) && tol > 0.0 ? tol : 0.01;
}

} // namespace

QPen thickPen()
{
    return QPen(Qt::yellow, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPen thinPen()
{
    QPen pen(Qt::yellow, 1.0, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    // Dash lengths count in pen widths; at width 1 this is 3 on, 3 off.
    pen.setDashPattern({3.0, 3.0});
    return pen;
}

KEntityHandle pickEntityNearCursor(const KDocument *doc, const QPointF &world, double tolerance)
{
    // Written as a negated comparison so that a NaN tolerance is refused too.
    if (!doc || !finitePoint(world) || !(tolerance >= 0.0))
        return KEntityHandle();
    // The square limits the reach: a tolerance above 10 does not bring in entities whose boxes lie
    // outside it.
    const QRectF square(world.x() - kPickBoxHalf, world.y() - kPickBoxHalf, 2 * kPickBoxHalf, 2 * kPickBoxHalf);
    KEntityHandle best;
    double bestDistance = std::numeric_limits<double>::max();
    for (const KEntityIndexEntry &entry : doc->queryEntities(square)) {
        const KEntityHandle &e = entry.second;
        if (!e)
            continue;
        const QPointF n = e->nearestPoint(world);
        const double d = std::hypot(n.x() - world.x(), n.y() - world.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = e;
        }
    }
    return best && bestDistance <= tolerance ? best : KEntityHandle();
}

bool isExtendable(const KEntityHandle &entity)
{
    if (!entity || entity->isClosed())
        return false;
    const KEntityType t = entity->type();
    return t == LINE || t == POLYLINE || t == ARC;
}

bool chooseExtendEnd(const KEntityHandle &picked, const QPointF &world, ExtendChoice &choice)
{
    if (!isExtendable(picked) || !finitePoint(world))
        return false;
    choice.curve = picked->type() == POLYLINE ? picked : toPolylineEntity(picked->cutPath());
    if (!choice.curve)
        return false;
    choice.contour = choice.curve->contour(kContourTolerance);
    if (choice.contour.isEmpty())
        return false;
    const KCutPathPosition pos = choice.contour.nearestPosition(world);
    if (!pos.found)
        return false;
    // A single segment owns both ends, so the half that was hit decides; a ratio of exactly 0.5
    // selects the end.
    if (choice.contour.size() == 1) {
        choice.atStart = pos.edgeRatio < 0.5;
        return true;
    }
    // With several segments the outer segment decides, wherever on it the point lies: of three
    // segments, index 0 gives the start, index 2 the end, and index 1 is refused.
    if (pos.edgeIndex == 0) {
        choice.atStart = true;
        return true;
    }
    if (pos.edgeIndex == choice.contour.size() - 1) {
        choice.atStart = false;
        return true;
    }
    return false;
}

ExtensionBoundary findExtensionBoundary(const KDocument *doc, const KCutPath &edges, const KEntityHandle &curve,
                                        const KEntityHandle &picked, bool atStart, bool nearestFirst)
{
    Q_UNUSED(curve)
    ExtensionBoundary result;
    if (!doc || edges.isEmpty())
        return result;
    // Reversing the first edge makes the open end the end point in both cases, so one search
    // serves either end. The extension therefore runs away from the curve, and extendedEntity has
    // to turn it round at the start.
    const KEdge s = atStart ? edges.first().reversed() : edges.last();
    const QPointF openEnd = s.endPoint();
    if (!finitePoint(openEnd) || !finitePoint(s.startPoint()))
        return result;

    KEdge continuation;
    // Candidates with the distance along the continuation at which their
    // box is entered (0 for arcs: no order).
    std::vector<std::pair<double, KEntityHandle>> candidates;
    if (s.isArc()) {
        const double r = s.radius();
        if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(s.sweep()) || s.sweep() == 0.0)
            return result;
        // A full circle from the arc's own start angle in the arc's direction; cutting off the
        // arc's share leaves the rest, beginning at the open end. An arc with a 90 degree sweep
        // has ratio 0.25, so the remaining 270 degrees are searched.
        const KEdge circle = KEdge::makeArc(s.centre(), r, s.startAngle(), s.sweep() > 0.0 ? 2 * M_PI : -2 * M_PI);
        const double full = circle.length();
        continuation = circle.tailFromRatio(std::min(1.0, s.length() / full));
        for (const KEntityIndexEntry &entry : doc->queryEntities(continuation.boundingRect())) {
            const KEntityHandle &e = entry.second;
            // Meeting in their interiors or at their ends.
            if (e && (e->cutPath().intersectsEdge(continuation, false) || e->cutPath().intersectsEdge(continuation, true)))
                candidates.emplace_back(0.0, e);
        }
    } else {
        const double len = s.length();
        if (!(len > 0.0) || !std::isfinite(len))
            return result;
        const QPointF dir = (s.endPoint() - s.startPoint()) / len;
        const QPointF far = s.startPoint() + dir * rayLength;
        if (!finitePoint(far))
            return result;
        // The query begins at the start of the end segment, so it also returns boxes that only
        // this segment crosses. The continuation begins at the open end, and meeting points are
        // measured on that.
        const auto hits = doc->queryEntities(s.startPoint(), far);
        if (hits.empty())
            return result;
        continuation = KEdge::makeLine(openEnd, far);
        for (const KEntityIndexEntry &entry : hits) {
            if (!entry.second)
                continue;
            double enter = 0.0, leave = 0.0;
            if (nearestFirst) {
                // The small slack keeps a box that just touches the open end from being lost to
                // rounding.
                if (!slab(openEnd, dir, boxRect(entry.first), enter, leave) || leave < -1e-6)
                    continue; // the box lies wholly behind the open end
                // An open end inside the box gives a negative entry; as a distance along the ray
                // that counts as 0.
                enter = std::max(enter, 0.0);
            }
            candidates.emplace_back(enter, entry.second);
        }
        if (nearestFirst)
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    result.valid = true;
    result.endEdge = s;
    result.extension = continuation;
    const double cLength = continuation.length();
    // Arcs are intersected as chords, and the hits are moved back onto the arc below.
    const KCutPath against = continuation.isArc() ? continuation.discretized(kContourTolerance)
                                                  : KCutPath{continuation};
    for (const auto &candidate : candidates) {
        // Every meeting point inside a box lies at least its entry distance away.
        if (nearestFirst && result.found && candidate.first > result.distance + 1e-6)
            break;
        const KEntityHandle &e = candidate.second;
        KCutPath path = e->cutPath();
        // The picked curve's own end segment touches the open end and would be met at distance 0.
        // Its other segments stay, so a polyline can be extended to meet itself, while a lone line
        // has nothing left and is skipped.
        if (e == picked && !path.isEmpty()) {
            if (atStart)
                path.edges().pop_front();
            else
                path.edges().pop_back();
        }
        if (path.isEmpty())
            continue;
        for (KCutPathPosition hit : path.intersectionsWith(against)) {
            if (!hit.found)
                continue;
            QPointF p = hit.point;
            if (continuation.isArc()) {
                // A chord hit lies slightly off the arc, so the nearest arc point replaces it;
                // hits farther away than kArcSnap are dropped.
                const QPointF n = continuation.nearestPoint(p);
                if (std::hypot(n.x() - p.x(), n.y() - p.y()) > kArcSnap)
                    continue;
                p = n;
            }
            double d = 0.0;
            // d is the distance from the open end along the continuation, not the straight
            // distance. The strict comparison keeps the first of two equally near meeting points
            // and rejects NaN.
            if (!continuation.locatePoint(p, d) || !(d < result.distance))
                continue;
            // The result outlives path, which ends with this pass of the loop, so the position
            // must not keep an iterator into it.
            hit.edgeIt = {};
            result.boundary = e;
            result.position = hit;
            result.distance = d;
            // Cuts the continuation at the meeting point: with a length of 200 and d at 50, the
            // first quarter is kept. A later, nearer hit cuts the full continuation again.
            result.extension = continuation.headToRatio(cLength > 0.0 ? d / cLength : 0.0);
            result.found = true;
        }
    }
    return result;
}

KEntityHandle extendedEntity(const KDocument *doc, const KEntityHandle &picked, const QPointF &world,
                             ExtensionBoundary *boundary)
{
    ExtendChoice choice;
    if (!chooseExtendEnd(picked, world, choice))
        return KEntityHandle();
    const ExtensionBoundary b = findExtensionBoundary(doc, choice.contour, choice.curve, picked, choice.atStart);
    // Filled even when nothing was met, so the caller can look at the continuation; left untouched
    // when no end could be chosen.
    if (boundary)
        *boundary = b;
    if (!b.valid || !b.found)
        return KEntityHandle();
    KCutPath contour = choice.contour;
    // At the start the extension must lead from the meeting point into the contour, hence the
    // reversal; at the end it already runs outwards.
    if (choice.atStart)
        contour.prepend(b.extension.reversed());
    else
        contour.append(b.extension);
    KEntityHandle made = toPolylineEntity(contour);
    if (made) {
        made->setLayer(picked->layer(), true);
        made->setCutEnabled(picked->isCutEnabled());
    }
    return made;
}

// The handle must hold an ellipse, since the cast is unchecked; the callers here test the type
// first.
int ellipseQuarter(const KEntityHandle &ellipse, const QPointF &world)
{
    const auto *e = static_cast<const KEntityEllipse *>(ellipse.data());
    const QPointF c(e->cx(), e->cy());
    // QLineF measures angles for a y axis pointing down, so going from the point to the axis gives
    // the counter-clockwise angle from the axis with y up. For a major axis along +x, (1,1) gives
    // 45 and quarter 1, and (0,5) gives 90 and quarter 2.
    const double m = QLineF(c, world).angleTo(QLineF(c, c + QPointF(e->majorX(), e->majorY())));
    if (m < 90.0)
        return 1;
    if (m < 180.0)
        return 2;
    if (m < 270.0)
        return 3;
    return 4;
}

KEntityHandle trimmedEllipse(const KEntityHandle &ellipse, const QPointF &world)
{
    if (!ellipse || ellipse->type() != ELLIPSE || !finitePoint(world))
        return KEntityHandle();
    const auto *e = static_cast<const KEntityEllipse *>(ellipse.data());
    if (std::hypot(e->majorX(), e->majorY()) <= 0.0)
        return KEntityHandle();
    // Start and end angles of what remains, by quarter and then by direction (counter-clockwise,
    // clockwise). Each pair spans three quarters: for quarter 1 either 90 up to 360 degrees or 0
    // down to -270, and both leave out 0 to 90.
    static const double ranges[4][2][2] = {
        {{M_PI / 2, 2 * M_PI}, {0.0, -3 * M_PI / 2}},
        {{M_PI, 5 * M_PI / 2}, {M_PI / 2, -M_PI}},
        {{3 * M_PI / 2, 3 * M_PI}, {M_PI, -M_PI / 2}},
        {{0.0, 3 * M_PI / 2}, {3 * M_PI / 2, 0.0}},
    };
    const int q = ellipseQuarter(ellipse, world) - 1;
    const int dir = ellipse->isClockwise() ? 1 : 0;
    KEntityHandle made = makeEntity<KEntityEllipse>(e->cx(), e->cy(), e->majorX(), e->majorY(), e->ratio(),
                                                   ranges[q][dir][0], ranges[q][dir][1]);
    made->setLayer(ellipse->layer(), true);
    return made;
}

QList<KEdge> ellipseQuarterEdges(const KEntityHandle &ellipse, const QPointF &world)
{
    QList<KEdge> out;
    if (!ellipse || ellipse->type() != ELLIPSE || !finitePoint(world))
        return out;
    const auto *e = static_cast<const KEntityEllipse *>(ellipse.data());
    const QPointF c(e->cx(), e->cy());
    const QPointF major(e->majorX(), e->majorY());
    // The major axis turned by 90 degrees and scaled: major (10,0) with ratio 0.5 gives (0,5).
    const QPointF minor = QPointF(-major.y(), major.x()) * e->ratio();
    const QPointF ends[4] = {c + major, c + minor, c - major, c - minor};
    const int q = ellipseQuarter(ellipse, world);
    ellipse->buildEdgeChain();
    const KCutPath chain = ellipse->edgeChain.toCutPath();
    if (chain.isEmpty())
        return out;
    // Quarter q lies between ends q - 1 and q; the modulo leads quarter 4 back from the last end
    // to the first.
    const KCutPathPosition p1 = chain.nearestPosition(ends[q - 1]);
    const KCutPathPosition p2 = chain.nearestPosition(ends[q % 4]);
    if (!p1.found || !p2.found)
        return out;
    // A quarter point at a joint belongs to the edge that starts there; the
    // chain's end is its start.
    const int n = chain.size();
    const auto indexOf = [n](const KCutPathPosition &p) {
        const int i = p.edgeRatio > 1.0 - 1e-9 ? p.edgeIndex + 1 : p.edgeIndex;
        return i >= n ? 0 : i;
    };
    const int lo = std::min(indexOf(p1), indexOf(p2));
    const int hi = std::max(indexOf(p1), indexOf(p2));
    // The quarter that closes the chain ends at index 0, so its edges run from the higher index to
    // the chain's end instead of between the two. With 40 edges and quarter points at 0, 10, 20
    // and 30, quarter 4 of a counter-clockwise ellipse is 30 to 39; clockwise, quarter 1 comes
    // last. This relies on the chain starting at the major axis end.
    const bool acrossStart = ellipse->isClockwise() ? q == 1 : q == 4;
    int i = 0;
    for (const KEdge &edge : chain) {
        if (acrossStart ? i >= hi : (i >= lo && i < hi))
            out.append(edge);
        ++i;
    }
    return out;
}

KEntityHandle trimClosedEntity(const KEntityHandle &picked, const KCutPathPosition &position, const QPointF &world)
{
    if (!picked || !picked->isClosed())
        return KEntityHandle();
    if (picked->type() == ELLIPSE)
        return trimmedEllipse(picked, world);
    if (picked->type() != POLYLINE || !position.found)
        return KEntityHandle();
    const QList<KBulgeVertex> vertices = static_cast<const KEntityPolyline *>(picked.data())->vertices();
    const int n = vertices.size();
    const int b = position.edgeIndex;
    // n vertices make n - 1 segments, so n - 2 is the last valid segment index.
    if (n < 2 || b < 0 || b > n - 2)
        return KEntityHandle();
    QList<KBulgeVertex> list;
    list.reserve(n - 1);
    // Walks once round from the vertex after the removed segment and ends at the vertex before it.
    // The last vertex is left out as the repeat of the first: with n = 5 and b = 1 the order is 2,
    // 3, 0, 1, which opens the shape between 1 and 2.
    for (int i = 1; i <= n; ++i) {
        const int k = (b + i) % n;
        if (k != n - 1)
            list.append(vertices.at(k));
    }
    if (list.isEmpty())
        return picked;
    KEntityHandle made = makeEntity<KEntityPolyline>(list);
    made->setLayer(picked->layer(), true);
    return made;
}

QList<KEdge> trimHighlightEdges(const KDocument *doc, const QPointF &world)
{
    QList<KEdge> out;
    if (!doc || !finitePoint(world))
        return out;
    KCutPathPosition pos;
    const KEntityHandle e = doc->pickEntityAt(world, pos);
    if (!e || !e->isClosed())
        return out;
    if (e->type() == POLYLINE && pos.found)
        out.append(pos.edge);
    else if (e->type() == ELLIPSE)
        out = ellipseQuarterEdges(e, world);
    return out;
}

KEntityHandle trimAt(const KDocument *doc, const QPointF &world, KEntityHandle *picked)
{
    if (!doc || !finitePoint(world))
        return KEntityHandle();
    KCutPathPosition pos;
    const KEntityHandle e = doc->pickEntityAt(world, pos);
    if (picked)
        *picked = e;
    KEntityHandle result = trimClosedEntity(e, pos, world);
    if (!result || result == e)
        return result == e ? KEntityHandle() : result;
    // What is left of the shape is cut, or not, as the shape was.
    result->setCutEnabled(e->isCutEnabled());
    if (e->craft.contains(KCraftKey::leadIn)) {
        KCraftMap map = e->craft;
        setCraftLeadIn(map, craftLeadIn(e->craft));
        result->setCraftMap(map);
    }
    if (e->craft.contains(KCraftKey::leadOut)) {
        // The copy is taken from the picked entity again, so it still holds the lead-in when both
        // are present.
        KCraftMap map = e->craft;
        setCraftLeadOut(map, craftLeadOut(e->craft));
        result->setCraftMap(map);
    }
    return result;
}

KEntityList separateAt(const KDocument *doc, const QPointF &world, KEntityHandle *picked)
{
    if (!doc || !finitePoint(world))
        return {};
    KCutPathPosition pos;
    const KEntityHandle e = doc->pickEntityAt(world, pos);
    if (picked)
        *picked = e;
    if (!e)
        return {};
    const KCutPath contour = e->contour(settingTolerance());
    if (contour.isEmpty())
        return {};
    const KCutPathPosition at = contour.nearestPosition(world);
    if (!at.found)
        return {};
    // pathRatio is the share of the whole contour: at 0.25 of a length of 200 the pieces are 50
    // and 150 long. Closed curves are not refused; they part at the point and where the contour
    // starts.
    const double d = contour.length() * at.pathRatio;
    const KCutPath head = contour.headTo(d);
    const KCutPath tail = contour.tailFrom(d);
    if (head.isEmpty() || head.length() < kMinPiece || tail.isEmpty() || tail.length() < kMinPiece)
        return {};
    KEntityList pieces{toPolylineEntity(head), toPolylineEntity(tail)};
    // Both pieces or none: if one conversion fails, the list comes back empty, so half a curve
    // never stands in for the whole.
    for (const KEntityHandle &piece : pieces) {
        if (!piece)
            return {};
        // The pieces stay where the curve was: on its layer, cut or not as it was.
        piece->setLayer(e->layer(), true);
        piece->setCutEnabled(e->isCutEnabled());
    }
    return pieces;
}

void paintEdge(QPainter *painter, const KDrawingView *view, const KEdge &edge, const QPen &pen)
{
    if (!painter || !view)
        return;
    painter->setPen(pen);
    if (!edge.isArc()) {
        const QPointF a = view->worldToScreen(edge.startPoint());
        const QPointF b = view->worldToScreen(edge.endPoint());
        if (finitePoint(a) && finitePoint(b))
            painter->drawLine(QLineF(a, b));
        return;
    }
    const double factor = view->factor();
    // Also keeps a zero or NaN factor out of the division below.
    if (!(factor > 0.0) || !std::isfinite(edge.radius()))
        return;
    // The chord size is given in drawing units, so it shrinks as the view is enlarged: a factor of
    // 4 gives 0.25. The points are converted to screen positions only afterwards.
    QPolygonF poly = arcToPolygon(edge.centre().x(), edge.centre().y(), edge.radius(), edge.startAngle(),
                                  edge.endAngle(), 1.0 / factor);
    for (QPointF &p : poly)
        p = view->worldToScreen(p);
    painter->drawPolyline(poly);
}

} // namespace KCurseTools
