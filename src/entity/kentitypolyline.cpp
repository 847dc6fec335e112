/*
 * Stores a run of straight and arc segments as vertices, each carrying the bulge of the segment
 * that leaves it. Construction cleans the vertices and derives the closed and clockwise states and
 * the extents from them, and the queries then walk neighbouring vertex pairs, turning a non-zero
 * bulge into an arc. Most edits build a new vertex list and pass it through withVertices, which
 * repeats that derivation and copies the properties. A shift takes a shorter route and reuses the
 * source's states and extents. Shear, and uneven scaling of arcs, leave this form and give a
 * spline.
 */
#include "kentitypolyline.h"

#include "kentityarc.h"
#include "kentityline.h"
#include "kentityspline.h"
#include "kentitytransform_p.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/klinehelpers.h"
#include "settings/kusersetting.h"

#include <QPainterPath>

#include <cmath>

using namespace KEntityTransform;

namespace {

// Closed when the last vertex lies this near the first.
constexpr double kClosedDistance = 0.001;

KBulgeArc segmentArc(const KBulgeVertex &a, const KBulgeVertex &b)
{
    return bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
}

// Subtracts in double before narrowing to float, so small distances far from the origin are not
// lost.
float squaredDistanceF(const QPointF &p, const QPointF &q)
{
    const float dx = float(p.x() - q.x());
    const float dy = float(p.y() - q.y());
    return dx * dx + dy * dy;
}

} // namespace

KEntityPolyline::KEntityPolyline(QVector<KBulgeVertex> list)
    : KEntityPolyline(std::move(list), DeferredChain)
{
    // Fewer than two vertices make no segment, so no edge chain is built.
    if (vertexList.size() >= 2)
        buildEdgeChain();
}

KEntityPolyline::KEntityPolyline(const QList<KBulgeVertex> &list)
    : KEntityPolyline(QVector<KBulgeVertex>(list.begin(), list.end()))
{
}

KEntityPolyline::KEntityPolyline(QVector<KBulgeVertex> list, DeferredChainTag)
    : vertexList(std::move(list))
{
    // A vertex off the finite plane leaves no polyline to build: refused, the
    // polyline is empty. A bulge that is not finite (or beyond any arc) has
    // no arc to give: its segment is straight, and the vertices stay put.
    // The block is written (and so parted from a caller's copy) only where
    // a bulge changes.
    const int count = vertexList.size();
    for (int i = 0; i < count; ++i) {
        const KBulgeVertex &v = vertexList.at(i);
        if (!usableGeometry({v.x, v.y})) {
            vertexList.clear();
            refuseGeometry();
            break;
        }
        if (!usableGeometry({v.bulge}))
            vertexList[i].bulge = 0.0;
    }
    // The last vertex starts no segment, so its bulge is cleared. reversed and startPointCloseTo
    // rely on this and may leave an old value there.
    if (!vertexList.isEmpty() && vertexList.constLast().bulge != 0.0)
        vertexList.last().bulge = 0.0;
    const int n = vertexList.size();
    // An empty list or a single vertex ends here, without extents or a closed or clockwise state
    // being set.
    if (n < 2)
        return;

    const KBulgeVertex &first = vertexList.constFirst();
    const KBulgeVertex &last = vertexList.constLast();
    const bool closed = std::hypot(first.x - last.x, first.y - last.y) < kClosedDistance;
    setState(ClosedState, closed);

    // A rectangle without width and height is null to QRectF, so the first union takes over the
    // first segment's box.
    QRectF box(QPointF(first.x, first.y), QSizeF(0.0, 0.0));
    for (int i = 1; i < n; ++i) {
        const KBulgeVertex &a = vertexList.at(i - 1);
        const KBulgeVertex &b = vertexList.at(i);
        QRectF segmentBox;
        if (a.bulge != 0.0) {
            const KBulgeArc arc = segmentArc(a, b);
            segmentBox = arcBoundingRect(arc.cx, arc.cy, arc.r, arc.a0, arc.a1);
        } else {
            segmentBox = lineBoundingRect(a.x, a.y, b.x, b.y);
        }
        box = box.united(segmentBox);
    }
    double x1 = box.right();
    double y1 = box.bottom();
    // Two vertices in the same place would give a box with next to no size, so it is widened by
    // 0.01 each way.
    if (n == 2 && std::abs(first.x - last.x) < 1e-5 && std::abs(first.y - last.y) < 1e-5) {
        x1 += 0.01;
        y1 += 0.01;
    }
    setExtents(box.left(), box.top(), x1, y1);

    // The orientation of the outline toPoints gives, summed point by point
    // as it is walked (the points themselves are not kept).
    const double tolerance = KUserSetting::instance()->splineToPolylineTol();
    double s = 0.0;
    QPointF previous(first.x, first.y);
    auto walkTo = [&s, &previous](const QPointF &p) {
        // Over a closed outline this sums to twice the signed area. The square (0, 0), (0, 1), (1,
        // 1), (1, 0), (0, 0) gives 0 + 2 + 0 + 0 = 2, which is positive and so sets the clockwise
        // state.
        s += (p.x() - previous.x()) * (p.y() + previous.y());
        previous = p;
    };
    for (int i = 1; i < n; ++i) {
        const KBulgeVertex &a = vertexList.at(i - 1);
        const KBulgeVertex &b = vertexList.at(i);
        if (a.bulge != 0.0) {
            const KBulgeArc arc = segmentArc(a, b);
            // Point 0 of the piece is the vertex already reached, so the walk starts at 1.
            const QPolygonF piece = arcToPolygon(arc.cx, arc.cy, arc.r, arc.a0, arc.a1, tolerance);
            for (int k = 1; k < piece.size(); ++k)
                walkTo(piece.at(k));
        } else {
            walkTo(QPointF(b.x, b.y));
        }
    }
    // An open polyline is marked clockwise whatever its sum.
    setState(ClockwiseState, s > 0.0 || !closed);
}

// For translated only: the vertices must be those of source already moved by dx and dy, because
// states and extents are taken from source instead of being worked out. Bulges do not change under
// a shift and were cleaned when source was built, so only positions are checked. A position that
// fails the check leaves the polyline empty and refused. No edge chain is built here.
KEntityPolyline::KEntityPolyline(QVector<KBulgeVertex> movedVertices, const KEntityPolyline &source, double dx,
                                 double dy)
    : vertexList(std::move(movedVertices))
{
    for (const KBulgeVertex &v : vertexList) {
        if (!usableGeometry({v.x, v.y})) {
            vertexList.clear();
            refuseGeometry();
            return;
        }
    }
    if (vertexList.size() < 2)
        return;
    setState(ClosedState, source.testState(ClosedState));
    setState(ClockwiseState, source.testState(ClockwiseState));
    setExtents(source.minX + dx, source.minY + dy, source.maxX + dx, source.maxY + dy);
}

KEntityPolyline::~KEntityPolyline() = default;

QList<KBulgeVertex> KEntityPolyline::vertices() const
{
    return QList<KBulgeVertex>(vertexList.begin(), vertexList.end());
}

// Goes through the full constructor, so states, extents and edge chain follow the new vertices,
// and then copies this entity's properties.
KEntityHandle KEntityPolyline::withVertices(const QVector<KBulgeVertex> &list) const
{
    KEntityHandle copy = makeEntity<KEntityPolyline>(list);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntityPolyline::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    QVector<KBulgeVertex> list = vertexList;
    for (KBulgeVertex &v : list) {
        v.x += dx;
        v.y += dy;
    }
    KEntityHandle moved = makeEntity<KEntityPolyline>(std::move(list), *this, dx, dy);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntityPolyline::clone() const
{
    return withVertices(vertexList);
}

KEntityHandle KEntityPolyline::reversed() const
{
    const int n = vertexList.size();
    QVector<KBulgeVertex> list;
    list.reserve(n);
    for (int k = n - 1; k >= 0; --k)
        list.append(vertexList.at(k));
    // A segment's bulge sits on its starting vertex, which is the other end after reversal, and
    // its sign flips with the direction. Bulges 1, 0.5, 0 on A, B, C become -0.5 on C and -1 on B;
    // A keeps its 1 until the constructor clears it. Counting upwards matters, since each bulge is
    // read before it is overwritten.
    for (int k = 1; k < n; ++k)
        list[k - 1].bulge = -list[k].bulge;
    KEntityHandle copy = withVertices(list);
    copy->remapEdgeCraftReversed();
    return copy;
}

KEntityHandle KEntityPolyline::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!usableFactors(sx, sy))
        return clone();
    bool hasArcs = false;
    for (const KBulgeVertex &v : vertexList) {
        if (std::abs(v.bulge) >= 1e-6) {
            hasArcs = true;
            break;
        }
    }
    const double ratio = sy / sx;
    const QTransform t = scaling(sx, sy);
    // Arcs stay circular only when both factors have the same size. Factors 2 and -2 give a ratio
    // of -1, so the vertices are mapped and the bulges negated for the mirroring. Factors 2 and 1
    // turn circles into ellipses, which a bulge cannot hold, so a polyline with arcs becomes a
    // spline. Without arcs any usable factors keep it a polyline.
    if (std::abs(std::abs(ratio) - 1.0) < 1e-6 || !hasArcs) {
        QVector<KBulgeVertex> list = vertexList;
        for (KBulgeVertex &v : list) {
            const QPointF p = mapAbout(t, centre, QPointF(v.x, v.y));
            v.x = p.x();
            v.y = p.y();
            if (ratio < 0.0)
                v.bulge = -v.bulge;
        }
        return withVertices(list);
    }
    return mappedSpline(t, centre);
}

KEntityHandle KEntityPolyline::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    const QTransform t = rotation(degrees);
    QVector<KBulgeVertex> list = vertexList;
    for (KBulgeVertex &v : list) {
        const QPointF p = mapAbout(t, centre, QPointF(v.x, v.y));
        v.x = p.x();
        v.y = p.y();
    }
    // A rotation keeps both the shape and the sense of an arc, so the bulges stay as they are.
    return withVertices(list);
}

KEntityHandle KEntityPolyline::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
    // Shear does not keep circles, and there is no separate route for straight segments as in
    // scaled, so the result is a spline in either case.
    return mappedSpline(shearing(shx, shy), centre);
}

QPainterPath KEntityPolyline::toPainterPath() const
{
    QPainterPath path;
    if (vertexList.isEmpty())
        return path;
    path.moveTo(vertexList.first().x, vertexList.first().y);
    if (path.elementCount() == 0)
        return path; // a start the painter path does not take (not finite)
    for (int i = 1; i < vertexList.size(); ++i) {
        const KBulgeVertex &a = vertexList.at(i - 1);
        const KBulgeVertex &b = vertexList.at(i);
        // The element count shows afterwards whether the arc added anything to the path.
        const int before = path.elementCount();
        if (a.bulge != 0.0) {
            const KBulgeArc arc = segmentArc(a, b);
            appendArcCubics(path, QPointF(arc.cx, arc.cy), arc.r, arc.r, arc.a0, arc.a1);
        }
        // The arc's last piece ends exactly on the next vertex. A segment
        // that gave no piece (a NaN bulge, an arc without a finite circle) is
        // a straight one: moving the last element would move the vertex
        // before it instead.
        if (path.elementCount() > before)
            path.setElementPositionAt(path.elementCount() - 1, b.x, b.y);
        else
            path.lineTo(b.x, b.y);
    }
    return path;
}

// Draws the outline with cubic curves and maps those, which works for uneven matrices because an
// affine map of a Bezier curve is the curve of its mapped control points.
KEntityHandle KEntityPolyline::mappedSpline(const QTransform &t, const QPointF &centre) const
{
    KEntityHandle spline = makeEntity<KEntitySpline>(mapPathAbout(t, centre, toPainterPath()));
    copyPropertiesTo(spline);
    return spline;
}

QVector<QPointF> KEntityPolyline::toPoints(double tolerance) const
{
    QVector<QPointF> points;
    if (vertexList.isEmpty())
        return points;
    points.append(QPointF(vertexList.first().x, vertexList.first().y));
    for (int i = 1; i < vertexList.size(); ++i) {
        const KBulgeVertex &a = vertexList.at(i - 1);
        const KBulgeVertex &b = vertexList.at(i);
        if (a.bulge != 0.0) {
            const KBulgeArc arc = segmentArc(a, b);
            const QPolygonF piece = arcToPolygon(arc.cx, arc.cy, arc.r, arc.a0, arc.a1, tolerance);
            // Skips the arc's first point, which is already the last one in the list.
            for (int k = 1; k < piece.size(); ++k)
                points.append(piece.at(k));
        } else {
            points.append(QPointF(b.x, b.y));
        }
    }
    return points;
}

QPointF KEntityPolyline::nearestPoint(const QPointF &point) const
{
    const int n = vertexList.size();
    // With no vertices there is no point to return, so the far marker stands in for one.
    if (n == 0)
        return farMarker();
    if (n == 1)
        return QPointF(vertexList.first().x, vertexList.first().y);
    QPointF best;
    float bestDistance = 0.0f;
    for (int i = 1; i < n; ++i) {
        const KBulgeVertex &a = vertexList.at(i - 1);
        const KBulgeVertex &b = vertexList.at(i);
        QPointF candidate;
        if (a.bulge != 0.0) {
            const KBulgeArc arc = segmentArc(a, b);
            candidate = projectPointOnArc(arc.cx, arc.cy, arc.r, arc.a0, arc.a1, point);
        } else {
            candidate = projectPointOnLine(a.x, a.y, b.x, b.y, point);
        }
        const float d = squaredDistanceF(point, candidate);
        // The first segment sets the starting value. The strict comparison lets the earlier
        // segment win a tie, such as at a shared vertex.
        if (i == 1 || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

// Three numbers per vertex: x, y and bulge.
QList<double> KEntityPolyline::params() const
{
    QList<double> values;
    values.reserve(3 * vertexList.size());
    for (const KBulgeVertex &v : vertexList)
        values << v.x << v.y << v.bulge;
    return values;
}

// Lends a pointer to the polyline's own vertices without copying them, so it holds only while the
// polyline lives with its list unchanged. count must not be null.
const KBulgeVertex *KEntityPolyline::chainVertices(int *count) const
{
    *count = vertexList.size();
    return vertexList.constData();
}

QList<QPointF> KEntityPolyline::innerPoints() const
{
    QList<QPointF> points;
    // Leaves out the first and last vertex, so fewer than three vertices give an empty list.
    for (int i = 1; i + 1 < vertexList.size(); ++i)
        points.append(QPointF(vertexList.at(i).x, vertexList.at(i).y));
    return points;
}

KEntityList KEntityPolyline::explode() const
{
    KEntityList pieces;
    for (int i = 1; i < vertexList.size(); ++i) {
        const KBulgeVertex &a = vertexList.at(i - 1);
        const KBulgeVertex &b = vertexList.at(i);
        KEntityHandle piece;
        if (a.bulge != 0.0) {
            const KBulgeArc arc = segmentArc(a, b);
            piece = makeEntity<KEntityArc>(arc.cx, arc.cy, arc.r, arc.a0, arc.a1);
        } else {
            piece = makeEntity<KEntityLine>(a.x, a.y, b.x, b.y);
        }
        // The pieces take over the layer only; no other properties are copied here.
        piece->setLayer(layer(), true);
        pieces.append(piece);
    }
    return pieces;
}

// Rotates a closed outline so that it starts at the vertex nearest to point; an open one is just
// cloned.
KEntityHandle KEntityPolyline::startPointCloseTo(const QPointF &point) const
{
    if (!isClosed())
        return clone();
    const int n = vertexList.size();
    int nearest = 0;
    double nearestDistance = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = std::hypot(vertexList.at(i).x - point.x(), vertexList.at(i).y - point.y());
        if (i == 0 || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    QVector<KBulgeVertex> list;
    list.reserve(n);
    // The stored closing vertex repeats the first, so it is left out and the new start is repeated
    // at the end. For A, B, C, D, A with C nearest this gives C, D, then A, B, then C, again five
    // vertices. Each bulge travels with its vertex, so the segments keep their shape.
    for (int i = nearest; i <= n - 2; ++i)
        list.append(vertexList.at(i));
    for (int i = 0; i < nearest; ++i)
        list.append(vertexList.at(i));
    list.append(vertexList.at(nearest));
    return withVertices(list);
}
