/*
 * Removes stretches at the ends of open entities that lie on other entities of the same list. Each
 * open line, arc or polyline is turned into a chain of bulge vertices, its neighbours are fetched
 * from a spatial index and split into single lines and arcs, and the chain is trimmed from the
 * front and then from the back. What remains becomes a new entity that replaces its source in the
 * index, so later entities are compared with the trimmed result. That replacement makes the
 * outcome depend on input order.
 */
#include "kentityoverlap.h"

#include "kentityarc.h"
#include "kentityboxindex_p.h"
#include "kentityline.h"
#include "kentitypolyline.h"
#include "kentitysplit.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/klinehelpers.h"

#include <QHash>
#include <QLineF>

#include <cmath>

using namespace KEntityBoxIndex;
using Chain = QList<KBulgeVertex>;

namespace {

// Serves as a distance in drawing units, as a slack for angles in radians, and in isPointOnArc as
// a slack in degrees.
constexpr double kPointEps = 1e-5;
constexpr double kAngleEps = 1e-6;
constexpr double kDegToRad = M_PI / 180.0;

// Compares each axis on its own, so the match area is a square around the point, not a disc.
bool coincide(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < kPointEps && std::abs(a.y() - b.y()) < kPointEps;
}

bool nearAngle(double degrees, double target)
{
    return std::abs(degrees - target) < kAngleEps;
}

// Angle from the line centre->u to the line centre->v, degrees in [0, 360).
double angleBetween(const QPointF &c, const QPointF &u, const QPointF &v)
{
    // QLineF counts angles counter-clockwise with y pointing down, so the result falls as an arc
    // parameter grows: around the origin, (0, 1) to (1, 0) gives 90 and (1, 0) to (0, 1) gives
    // 270. The callers choose the order of u and v to suit the arc's sense.
    return QLineF(c, u).angleTo(QLineF(c, v));
}

// Takes a list laid out as cx, cy, r, with the angle in radians.
QPointF arcPoint(const QList<double> &p, double angle)
{
    return QPointF(p[0] + p[2] * std::cos(angle), p[1] + p[2] * std::sin(angle));
}

// Rounding can put equal directions just below 360 instead of at 0, so both ends of the range are
// accepted.
bool pointSameWay(const QLineF &from, const QLineF &to)
{
    const double a = from.angleTo(to);
    return nearAngle(a, 0.0) || nearAngle(a, 360.0);
}

bool finiteChain(const Chain &chain)
{
    for (const KBulgeVertex &v : chain) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge))
            return false;
    }
    return true;
}

// The chain of an open line, arc or polyline; empty for other kinds.
Chain chainOf(const KEntity &entity)
{
    const QList<double> p = entity.params();
    switch (entity.type()) {
    case LINE:
        return {KBulgeVertex(p[0], p[1], 0.0), KBulgeVertex(p[2], p[3], 0.0)};
    case ARC: {
        const QPointF s = arcPoint(p, p[3]);
        const QPointF e = arcPoint(p, p[4]);
        // The bulge is the tangent of a quarter of the signed sweep: a half circle gives tan(45
        // degrees) = 1, and a negative sweep gives a negative bulge. It sits on the vertex where
        // the segment starts, so the last vertex has 0.
        return {KBulgeVertex(s.x(), s.y(), std::tan((p[4] - p[3]) / 4.0)), KBulgeVertex(e.x(), e.y(), 0.0)};
    }
    case POLYLINE:
        return static_cast<const KEntityPolyline &>(entity).vertices();
    default:
        return {};
    }
}

// Gives the segment the same layout as an arc's params (cx, cy, r, start, end), so candidate and
// segment can be indexed alike.
QList<double> segmentArc(const KBulgeVertex &a, const KBulgeVertex &b)
{
    const KBulgeArc arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
    return {arc.cx, arc.cy, arc.r, arc.a0, arc.a1};
}

// Removes the leading vertex; a single vertex left means nothing is left.
void dropLeadingVertex(Chain &chain, bool backward)
{
    if (backward)
        chain.removeLast();
    else
        chain.removeFirst();
    if (chain.size() == 1)
        chain.clear();
}

// Trims the leading segment a by the candidate line b and reports whether the chain changed. Take
// a from (0, 0) to (10, 0) and b from (-5, 0) to (4, 0), going forward: the leading excess is 5 +
// 4 - 9 = 0 and the other is 15 + 6 - 9 = 12, so the first vertex moves to (4, 0). Had b reached
// (12, 0), both would be 0 and the leading vertex would go.
bool trimLineOverlap(Chain &chain, const QList<double> &a, const QList<double> &b, bool backward)
{
    double leading = 0.0;
    double other = 0.0;
    KOverlap::lineOverlapExcess(a, b, backward, leading, other);
    // Written as a negated comparison so that a NaN excess also counts as no overlap.
    if (!(leading <= kPointEps))
        return false;
    const QPointF b1(b[0], b[1]);
    const QPointF b2(b[2], b[3]);
    if (coincide(b1, b2))
        return false;
    if (other > kPointEps) {
        const bool sameWay = pointSameWay(QLineF(a[0], a[1], a[2], a[3]), QLineF(b1, b2));
        // Picks the end of b that lies further into the segment, which depends on whether b runs
        // the same way and on which end is being trimmed.
        const QPointF n = backward ? (sameWay ? b1 : b2) : (sameWay ? b2 : b1);
        if (backward) {
            chain.removeLast();
            chain.append(KBulgeVertex(n.x(), n.y(), 0.0));
        } else {
            chain.removeFirst();
            chain.prepend(KBulgeVertex(n.x(), n.y(), 0.0));
        }
    } else {
        dropLeadingVertex(chain, backward);
    }
    return true;
}

// The arc counterpart of lineOverlapExcess: p is the candidate with end points cs and ce, s the
// segment. An excess is near 0 for a point on the candidate, and about a full turn for one on the
// same circle but outside it.
void arcOverlapExcess(const QList<double> &p, const QList<double> &s, const QPointF &cs, const QPointF &ce,
                      const QPointF &segStart, const QPointF &segEnd, bool backward, double &leading,
                      double &other)
{
    const QPointF lead = backward ? segEnd : segStart;
    const QPointF far = backward ? segStart : segEnd;
    const bool sameSense = (p[4] - p[3]) * (s[4] - s[3]) > 0.0;
    const QPointF candSame = backward ? ce : cs;
    const QPointF candOther = backward ? cs : ce;
    // The arcs meet at the leading end and run away from each other there. Reporting 1 for both
    // keeps the caller from trimming, and lets a pass stop once an end has been moved onto a
    // candidate's end.
    if ((coincide(lead, candSame) && !sameSense) || (coincide(lead, candOther) && sameSense)) {
        leading = 1.0;
        other = 1.0;
        return;
    }
    const QPointF c(p[0], p[1]);
    const double span = std::abs(p[4] - p[3]);
    // The angles from the candidate's two ends to x add up to its span only when x lies between
    // them; the order of the arguments follows the sign of the sweep.
    auto excess = [&](const QPointF &x) {
        const double sum = p[4] >= p[3] ? angleBetween(c, ce, x) + angleBetween(c, x, cs)
                                        : angleBetween(c, cs, x) + angleBetween(c, x, ce);
        return std::abs(sum * kDegToRad - span);
    };
    leading = excess(lead);
    other = excess(far);
    // Both segment ends lie on the candidate and both candidate ends on the segment: either the
    // arcs are equal or together they close the circle. With a segment from 0 to 200 degrees and a
    // candidate from 180 to 380, the part from 20 to 180 is free, so dropping the whole segment
    // would lose it. Setting other to 1 sends this case to the trimming branch.
    if (leading < kPointEps && other < kPointEps && KOverlap::isPointOnArc(s, segStart, segEnd, cs)
        && KOverlap::isPointOnArc(s, segStart, segEnd, ce))
        other = 1.0;
}

bool trimArcOverlap(Chain &chain, const KEntity &candidate, const QList<double> &p, const QList<double> &s,
                    int i, bool backward)
{
    const QPointF segStart(chain[i].x, chain[i].y);
    const QPointF segEnd(chain[i + 1].x, chain[i + 1].y);
    const QPointF cs = arcPoint(p, p[3]);
    const QPointF ce = arcPoint(p, p[4]);
    double leading = 0.0;
    double other = 0.0;
    arcOverlapExcess(p, s, cs, ce, segStart, segEnd, backward, leading, other);
    // A circle of the same centre and radius covers the whole segment, so the negative value leads
    // straight to the branch that drops it, whatever the excesses were.
    if (candidate.type() == CIRCLE)
        other = -1.0;
    else if (!(leading <= kPointEps))
        return false;
    if (std::abs(p[3] - p[4]) < kPointEps)
        return false;
    if (other > kPointEps) {
        const bool sameSense = (p[4] - p[3]) * (s[4] - s[3]) > 0.0;
        const bool cw = s[4] - s[3] < 0.0;
        // The candidate's end that lies further into the segment, where the remaining arc begins
        // or, going backward, ends.
        const QPointF n = backward ? (sameSense ? cs : ce) : (sameSense ? ce : cs);
        // An arc lying exactly on the candidate would keep a zero-length
        // piece; it is dropped like an equal line instead.
        if (coincide(n, backward ? segStart : segEnd)) {
            dropLeadingVertex(chain, backward);
            return true;
        }
        // Moving an end shortens the sweep, so the bulge is worked out anew about the segment's
        // own centre and in its own sense. Going backward that bulge belongs to vertex i, which
        // stays; going forward it belongs to the new first vertex.
        if (backward) {
            chain.removeLast();
            chain.append(KBulgeVertex(n.x(), n.y(), 0.0));
            const double w = KOverlap::arcSweepBetween(s[0], s[1], segStart, n, cw);
            chain[i].bulge = std::tan(w / 4.0);
        } else {
            chain.removeFirst();
            const double w = KOverlap::arcSweepBetween(s[0], s[1], n, QPointF(chain[0].x, chain[0].y), cw);
            chain.prepend(KBulgeVertex(n.x(), n.y(), std::tan(w / 4.0)));
        }
    } else {
        dropLeadingVertex(chain, backward);
    }
    return true;
}

// One end pass: trims the chain's first (or last) segment while a candidate covers its leading end.
void trimChainEnd(const Tree &lines, const Tree &arcs, Chain &chain, bool backward)
{
    // Each change removes a vertex or moves the leading end onto a candidate's
    // end; the bound only stops a pass that rounding keeps going.
    const qint64 limit = 2 * (qint64(lines.size()) + qint64(arcs.size()) + 1) * (qint64(chain.size()) + 1) + 16;
    for (qint64 step = 0; step < limit && chain.size() >= 2; ++step) {
        const int i = backward ? chain.size() - 2 : 0;
        const KBulgeVertex &v0 = chain[i];
        const KBulgeVertex &v1 = chain[i + 1];
        bool changed = false;
        // A zero bulge marks a straight segment, which is compared with lines only; a curved one
        // is compared with arcs and circles only.
        if (v0.bulge == 0.0) {
            const QList<double> a{v0.x, v0.y, v1.x, v1.y};
            const QLineF segment(v0.x, v0.y, v1.x, v1.y);
            const QRectF box = lineBoundingRect(v0.x, v0.y, v1.x, v1.y);
            for (const Value &found : query(lines, makeBox(box.left(), box.top(), box.right(), box.bottom()))) {
                const QList<double> b = found.second->params();
                const double angle = QLineF(b[0], b[1], b[2], b[3]).angleTo(segment);
                if (!(nearAngle(angle, 0.0) || nearAngle(angle, 180.0) || nearAngle(angle, 360.0)))
                    continue;
                // A successful trim edits the chain that v0 and v1 refer to and outdates the
                // queried box, so the search breaks off here and the next step starts with fresh
                // values.
                if (trimLineOverlap(chain, a, b, backward)) {
                    changed = true;
                    break;
                }
            }
        } else {
            const QList<double> s = segmentArc(v0, v1);
            const QRectF box = arcBoundingRect(s[0], s[1], s[2], s[3], s[4]);
            for (const Value &found : query(arcs, makeBox(box.left(), box.top(), box.right(), box.bottom()))) {
                const QList<double> p = found.second->params();
                if (!KOverlap::isSameCircle(p, s))
                    continue;
                if (trimArcOverlap(chain, *found.second, p, s, i, backward)) {
                    changed = true;
                    break;
                }
            }
        }
        if (!changed)
            return;
    }
}

} // namespace

namespace KOverlap {

// The arguments of angleBetween are swapped for the two senses, because its result falls as the
// arc parameter grows. From (1, 0) to (0, 1) about the origin this gives pi/2 when not clockwise
// and -3 pi/2 when clockwise.
double arcSweepBetween(double cx, double cy, const QPointF &p1, const QPointF &p2, bool clockwise)
{
    const QPointF c(cx, cy);
    if (clockwise)
        return -angleBetween(c, p1, p2) * kDegToRad;
    return angleBetween(c, p2, p1) * kDegToRad;
}

bool isSameCircle(const QList<double> &p, const QList<double> &s)
{
    if (p.size() < 3 || s.size() < 3)
        return false;
    return std::abs(p[0] - s[0]) < kPointEps && std::abs(p[1] - s[1]) < kPointEps
        && std::abs(p[2] - s[2]) < kPointEps;
}

bool isPointOnArc(const QList<double> &s, const QPointF &start, const QPointF &end, const QPointF &x)
{
    // x is on the arc when the two partial angles add up to the whole. A point outside makes them
    // add up to a full turn more.
    const QPointF c(s[0], s[1]);
    double span, part1, part2;
    if (s[4] - s[3] < 0.0) {
        span = angleBetween(c, start, end);
        part1 = angleBetween(c, start, x);
        part2 = angleBetween(c, x, end);
    } else {
        span = angleBetween(c, end, start);
        part1 = angleBetween(c, end, x);
        part2 = angleBetween(c, x, start);
    }
    return std::abs(part1 + part2 - span) < kPointEps;
}

void lineOverlapExcess(const QList<double> &a, const QList<double> &b, bool backward, double &leading,
                       double &other)
{
    const QPointF p = backward ? QPointF(a[2], a[3]) : QPointF(a[0], a[1]);
    const QPointF q = backward ? QPointF(a[0], a[1]) : QPointF(a[2], a[3]);
    const QPointF b1(b[0], b[1]);
    const QPointF b2(b[2], b[3]);
    const bool sameWay = pointSameWay(QLineF(b1, b2), QLineF(a[0], a[1], a[2], a[3]));
    const QPointF sameSide = backward ? b2 : b1;
    const QPointF otherSide = backward ? b1 : b2;
    // The segments share the leading end but extend to opposite sides of it, so nothing is covered
    // although the distance test below would give 0.
    if ((coincide(p, sameSide) && !sameWay) || (coincide(p, otherSide) && sameWay)) {
        leading = 1.0;
        other = 1.0;
        return;
    }
    const double lengthB = QLineF(b1, b2).length();
    leading = std::abs(QLineF(p, b1).length() + QLineF(p, b2).length() - lengthB);
    other = std::abs(QLineF(q, b1).length() + QLineF(q, b2).length() - lengthB);
}

} // namespace KOverlap

KEntityList dropOverlapEntitys(const KEntityList &entities, double tolerance)
{
    const double grow = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    KEntityList closed;
    KEntityList open;
    for (const KEntityHandle &entity : entities) {
        if (entity.isNull())
            continue;
        if (entity->isClosed()) {
            entity->setState(KEntity::SelectedState, false);
            closed.append(entity);
        } else {
            open.append(entity);
        }
    }

    Tree main;
    // Keeps the box each entity was inserted with, since removing it from the tree needs the same
    // box and handle. It also stops a repeated handle from being indexed twice.
    QHash<KEntity *, Box> boxes;
    for (const KEntityHandle &entity : entities) {
        if (entity.isNull() || entity->type() == POINT || !hasFiniteExtents(*entity) || entity->hasRefusedGeometry()
            || boxes.contains(entity.data()))
            continue;
        const Box box = entityBox(*entity);
        boxes.insert(entity.data(), box);
        main.insert(Value(box, entity));
    }

    KEntityList result = closed;
    for (const KEntityHandle &d : open) {
        const Chain source = chainOf(*d);
        const bool indexed = boxes.contains(d.data());
        if (source.size() < 2 || !finiteChain(source) || !indexed || d->hasRefusedGeometry()) {
            // Not a kind that is trimmed (or not a usable one): passed on as it is.
            d->setState(KEntity::SelectedState, false);
            result.append(d);
            if (indexed)
                main.remove(Value(boxes.take(d.data()), d));
            continue;
        }
        KEntityList found;
        // The index still holds d itself, which would cover all of its own length, so it is left
        // out of the candidates.
        for (const Value &value : query(main, boxes.value(d.data()))) {
            if (value.second != d)
                found.append(value.second);
        }
        Tree lines;
        Tree arcs;
        for (const KEntityHandle &candidate : splitPolylineEntitys(found)) {
            if (!hasFiniteExtents(*candidate))
                continue;
            // Only line boxes are widened by the tolerance. This lets more lines reach the overlap
            // test but does not loosen the test, which keeps its fixed limits.
            if (candidate->type() == LINE)
                lines.insert(Value(entityBox(*candidate, grow), candidate));
            else if (candidate->type() == ARC || candidate->type() == CIRCLE)
                arcs.insert(Value(entityBox(*candidate), candidate));
        }
        Chain chain = source;
        trimChainEnd(lines, arcs, chain, false);
        trimChainEnd(lines, arcs, chain, true);
        // The source leaves the index even if nothing of it remains. Of two equal lines the first
        // is thus dropped because the second covers it, and the second then finds no partner and
        // stays.
        main.remove(Value(boxes.take(d.data()), d));
        if (chain.size() < 2)
            continue;
        KEntityHandle made;
        if (d->type() == LINE) {
            made = makeEntity<KEntityLine>(chain[0].x, chain[0].y, chain[1].x, chain[1].y);
        } else if (d->type() == ARC) {
            const QList<double> s = segmentArc(chain[0], chain[1]);
            made = makeEntity<KEntityArc>(s[0], s[1], s[2], s[3], s[4]);
        } else {
            made = makeEntity<KEntityPolyline>(chain);
        }
        // The new entity takes over the layer; no other property is copied from d here.
        made->setLayer(d->layer(), true);
        result.append(made);
        if (hasFiniteExtents(*made)) {
            const Box box = entityBox(*made);
            boxes.insert(made.data(), box);
            main.insert(Value(box, made));
        }
    }
    return result;
}
