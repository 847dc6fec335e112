/*
 * Joins the cut paths of a row of members into one continuous path, with flagged link edges
 * between them. flyCutPathForKind chooses the way: Bezier or line links through joinMembers, or
 * the quick path, which falls back to Bezier links when it comes out empty. The quick path works
 * on clones from left to right, because each link replaces the next member by a circle that starts
 * where the link arrives, and the following link has to start from that circle.
 * mergeOverlappingLines stands apart and works on plain coordinate lists.
 */
#include "kflycut.h"

#include "kentitycircle.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/klinehelpers.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineF>
#include <QVector2D>

#include <cmath>

namespace {

double pathTolerance()
{
    return KUserSetting::instance()->splineToPolylineTol();
}

// The over-cut distance; one that is not a number >= 0 counts as none.
double overCutDistance()
{
    const double d = KUserSetting::instance()->microJointFlyCutDis();
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

void addFlags(KEdge &edge, quint16 flags)
{
    edge.setFlags(quint16(edge.flags() | flags));
}

void addFlags(KCutPath &path, quint16 flags)
{
    for (KEdge &edge : path)
        addFlags(edge, flags);
}

constexpr quint16 kLinkFly = KEdge::Link | KEdge::FlyCut;
constexpr quint16 kLinkLead = KEdge::Link | KEdge::Lead;

// Over-cut fraction of an edge; above 0.99 it is wrong and 1 % is used.
double overCutFraction(double length)
{
    const double distance = overCutDistance();
    if (distance == 0.0 || !(length > 0.0))
        return 0.0;
    // The setting is a distance while edges are split by ratio: 0.5 on an edge of length 10 gives
    // 0.05, and 5 on an edge of length 4 gives 1.25, which is replaced by 0.01.
    double f = distance / length;
    if (f > 0.99) {
        qInfo().noquote() << QCoreApplication::translate("KFlyCut", "飞切过切距离设置错误");
        f = 0.01;
    }
    return f;
}

void logQuickFailure()
{
    qInfo().noquote() << QCoreApplication::translate("KFlyCut", "快速飞切计算错误");
}

QPointF unit(const QPointF &v)
{
    const double l = std::hypot(v.x(), v.y());
    return l > 0.0 ? v / l : QPointF();
}

QPointF direction(const QLineF &line)
{
    return line.p2() - line.p1();
}

// Travel direction of a path at a position: the end tangent of the head up
// to it, or the start tangent when the position sits at the start of its edge.
QPointF travelAt(const KCutPath &path, const KCutPathPosition &position)
{
    if (position.edge.length() * position.edgeRatio < 1e-5)
        return direction(path.startTangentLine(1e-4));
    return direction(path.headTo(path.length() * position.pathRatio).endTangentLine(1e-4));
}

bool movesAlong(const QPointF &d, const QPointF &tau)
{
    // A direction square to d gives 0 and counts as not moving along it.
    return float(d.x()) * float(tau.x()) + float(d.y()) * float(tau.y()) > 0.0f;
}

KEdge crossLine(const QPointF &centre, const QPointF &normal)
{
    // The normal must have length one; the line then reaches 10000 units to either side of the
    // centre.
    return KEdge::makeLine(centre + 10000.0 * normal, centre - 10000.0 * normal);
}

template <typename LinkOf>
KCutPath joinMembers(const KEntityList &members, LinkOf linkOf)
{
    // Each path is held back until the next member is known, so that the link can be placed
    // between the two; the last one is appended after the loop. A single member therefore comes
    // out without links, and after a member with an empty path no link is made to its successor.
    KCutPath result;
    KCutPath previousPath;
    KEntityHandle previous;
    const double tolerance = pathTolerance();
    for (const KEntityHandle &member : members) {
        if (member.isNull())
            continue;
        const KCutPath path = member->computeCutPath(tolerance);
        if (!previousPath.isEmpty()) {
            result.append(previousPath);
            result.append(linkOf(*previous, *member, previousPath, path));
        }
        previous = member;
        previousPath = path;
    }
    result.append(previousPath);
    return result;
}

} // namespace

// The inner control points lie h ahead of a's end and h behind b's start, so the link leaves and
// arrives along the tangents. With a ending at (0, 0) and b starting at (10, 0), both heading
// along +x, h = 5 puts both inner points at (5, 0).
KCutPath bezierLinkPath(const KCutPath &a, const KCutPath &b, double h)
{
    KCutPath link;
    if (a.isEmpty() || b.isEmpty())
        return link;
    const KEdge &e = a.last();
    const KEdge &s = b.first();
    const double phi = e.endTangentAngle();
    const double psi = s.startTangentAngle();
    const QPointF points[4] = {e.endPoint(), e.endPoint() + h * QPointF(std::cos(phi), std::sin(phi)),
                               s.startPoint() - h * QPointF(std::cos(psi), std::sin(psi)), s.startPoint()};
    // A bad end point, tangent angle or h shows up in these four points, so one check here keeps
    // non-finite values out of the flattening.
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return link;
    }
    const QPolygonF q = bezierToPolygon(points, pathTolerance());
    // Each pair of neighbouring points becomes one edge; fewer than two points leave the link
    // empty.
    for (int i = 0; i + 1 < q.size(); ++i) {
        KEdge edge = KEdge::makeLine(q[i], q[i + 1]);
        addFlags(edge, kLinkFly);
        link.append(edge);
    }
    return link;
}

KCutPath joinCutPathsWithBezier(const KEntityList &members)
{
    return joinMembers(members, [](const KEntity &previous, const KEntity &member, const KCutPath &a,
                                   const KCutPath &b) {
        // The handle length comes from the gap between the entities' own end and start points,
        // while the curve itself runs between the ends of their cut paths.
        return bezierLinkPath(a, b, QLineF(previous.endPoint(), member.startPoint()).length() / 2.0);
    });
}

KCutPath joinCutPathsWithBezierOrLine(const KEntityList &members)
{
    return joinMembers(members, [](const KEntity &previous, const KEntity &member, const KCutPath &a,
                                   const KCutPath &b) {
        const QLineF gap(previous.endPoint(), member.startPoint());
        const double g = gap.length();
        // Touching members need no link; the empty path adds nothing between them.
        if (g == 0.0)
            return KCutPath();
        if (g < 1e-6) {
            KEdge edge = KEdge::makeLine(gap.p1(), gap.p2());
            addFlags(edge, kLinkFly);
            return KCutPath{edge};
        }
        // A gap of 9 gives handles of 3 here, against 4.5 in joinCutPathsWithBezier.
        return bezierLinkPath(a, b, g / 3.0);
    });
}

// Finds where to leave u and where to enter v on lines drawn through their centres square to the
// direction between them. On u the point where travel heads towards v is wanted; on v it is the
// crossing nearest to that exit. Since v is reassigned only after the last failure return, a
// failed call leaves it as it was.
KCutPath quickFlyCutLink(const KEntityHandle &u, KEntityHandle &v)
{
    if (u.isNull() || v.isNull())
        return KCutPath();
    const QPointF c0 = u->extentsRect().center();
    const QPointF c1 = v->extentsRect().center();
    const QPointF d = c1 - c0;
    // This is d turned by a quarter turn and brought to length one. For centres (0, 0) and (10, 0)
    // it is (0, -1), so u is crossed along x = 0 and a circle of radius r is met at (0, r) and (0,
    // -r).
    const QPointF normal = unit(QPointF(d.y(), -d.x()));
    if (normal.isNull() || !std::isfinite(normal.x()) || !std::isfinite(normal.y())) {
        logQuickFailure(); // members on one centre have no direction between them
        return KCutPath();
    }

    const KCutPath q = u->cutPath();
    QList<KCutPathPosition> x = q.intersectionsWithArc(crossLine(c0, normal));
    // One hit is dropped from a longer list: three become two, and four become three, which the
    // comparison of path ratios below may bring down to two.
    if (x.size() > 2)
        x.removeLast();
    // A single crossing leaves no choice of exit, so the start of the path is added as the second
    // candidate. Its edgeIt points into q and is usable only as long as q lives.
    if (x.size() == 1 && !q.isEmpty()) {
        KCutPathPosition start;
        start.found = true;
        start.edgeIndex = 0;
        start.edgeRatio = 0.0;
        start.pathRatio = 0.0;
        start.edge = q.first();
        start.point = q.first().startPoint();
        start.edgeIt = q.begin();
        x.append(start);
    } else if (x.size() == 3) {
        // Two hits whose path ratios differ by less than 1e-8 are the same place found twice, so
        // one of them goes.
        if (std::abs(x[0].pathRatio - x[1].pathRatio) < 1e-8)
            x.removeFirst();
        else if (std::abs(x[1].pathRatio - x[2].pathRatio) < 1e-8 || std::abs(x[0].pathRatio - x[2].pathRatio) < 1e-8)
            x.removeLast();
    }
    if (x.size() < 2 || x.size() > 3) {
        logQuickFailure();
        return KCutPath();
    }
    // Only the first hit is tested; when travel there does not head towards v, the last one is
    // taken without a test of its own.
    const KCutPathPosition exit = movesAlong(d, travelAt(q, x[0])) ? x[0] : x.last();

    const KCutPath w = v->cutPath();
    // One crossing is enough here: first and last are then the same position and the choice below
    // has no effect.
    QList<KCutPathPosition> y = w.intersectionsWithArc(crossLine(c1, -normal));
    if (y.size() > 2)
        y.removeLast();
    if (y.isEmpty()) {
        logQuickFailure();
        return KCutPath();
    }
    const double toFirst = QLineF(y.first().point, exit.point).length();
    const double toLast = QLineF(y.last().point, exit.point).length();
    const KCutPathPosition entry = toFirst < toLast ? y.first() : y.last();
    // Tells whether v as it stands already travels with the row at the entry. If it does not, the
    // replacement circle turns the other way, so that the motion does not reverse on arrival.
    const bool up = movesAlong(d, travelAt(w, entry));

    const QRectF box = v->extentsRect();
    const QPointF centre = box.center();
    const double startAngle = std::atan2(entry.point.y() - centre.y(), entry.point.x() - centre.x());
    const bool clockwise = up ? v->isClockwise() : !v->isClockwise();
    // The start angle is that of the entry point seen from the centre, so the new circle begins
    // where the link ends. Its radius is half the width of the box, which fits v only if v is
    // round.
    v = makeEntity<KEntityCircle>(centre.x(), centre.y(), box.width() / 2.0, startAngle, clockwise)->clone();

    // This stretch from u's start to the exit repeats a part of u, because the caller has already
    // appended the whole of u.
    KCutPath head = q.headTo(q.length() * exit.pathRatio);
    double headLength = 0.0;
    for (const KEdge &edge : head)
        headLength += edge.length();
    // When the exit falls on u's start there is nothing to travel again, and the leftover edge is
    // removed. The head may then be empty, which the lookup of its last edge below allows for.
    if (headLength < 1e-5) {
        if (!head.isEmpty())
            head.edges().pop_back();
    } else {
        addFlags(head.first(), kLinkFly);
    }

    KEdge link = KEdge::makeLine(exit.point, entry.point);
    // With an over-cut of 1 on a link of length 10, f is 0.1 and the link is split into pieces of
    // 1, 8 and 1. The middle piece has the Link flag and the last one does not.
    const double f = overCutFraction(link.length());
    if (f == 0.0) {
        addFlags(link, kLinkFly);
        head.append(link);
    } else {
        // The first over-cut piece takes over the Link bit of the edge before it, so it continues
        // the state the head ended in; after an empty head it goes without the bit.
        const quint16 carried = head.isEmpty() ? 0 : quint16(head.last().flags() & KEdge::Link);
        KEdge a = link.headToRatio(f);
        addFlags(a, quint16(KEdge::FlyCut | carried));
        KEdge m = link.subEdgeByRatio(f, 1.0 - f);
        addFlags(m, kLinkFly);
        KEdge b = link.tailFromRatio(1.0 - f);
        addFlags(b, KEdge::FlyCut);
        head.append(a);
        head.append(m);
        head.append(b);
    }
    return head;
}

KCutPath quickFlyCutPath(const KEntityList &members)
{
    // Links replace members while the path is built, so the work is done on clones and the
    // caller's entities stay in place.
    KEntityList clones;
    for (const KEntityHandle &member : members) {
        if (!member.isNull())
            clones.append(member->clone());
    }
    if (clones.isEmpty())
        return KCutPath();
    KCutPath path = clones.first()->cutPath();
    for (int i = 0; i + 1 < clones.size(); ++i) {
        const KCutPath link = quickFlyCutLink(clones[i], clones[i + 1]);
        // One failed link discards all that was gathered so far; a partial row is never returned.
        if (link.isEmpty())
            return KCutPath();
        path.append(link);
        // Has to be read after the link is built, since the link has just replaced this member and
        // its path now starts at the entry point.
        path.append(clones[i + 1]->cutPath());
    }
    if (path.isEmpty())
        return path;

    // Lead-in along the first member's start tangent.
    const KCutPath first = clones.first()->cutPath();
    // The first member is never the target of a link, so its path is still the one the row began
    // with. A third of its length is passed for the tangent line.
    const QLineF in = first.startTangentLine(first.length() / 3.0);
    KEdge leadIn = KEdge::makeLine(in.p1(), first.startPoint());
    double f = overCutFraction(leadIn.length());
    if (f == 0.0) {
        addFlags(leadIn, kLinkLead);
        path.prepend(leadIn);
    } else {
        // The over-cut is the end of the lead-in next to the contour: with f = 0.1 the first 90 %
        // is lead and the last 10 % is not. The tail is prepended before the head so that the head
        // comes out in front.
        KEdge head = leadIn.headToRatio(1.0 - f);
        addFlags(head, kLinkLead);
        KEdge tail = leadIn.tailFromRatio(1.0 - f);
        addFlags(tail, KEdge::FlyCut);
        path.prepend(tail);
        path.prepend(head);
    }

    // Lead-out along the last member's end tangent.
    const KCutPath last = clones.last()->cutPath();
    // The last member may have been replaced by a link, so the lead-out follows the end of the
    // circle actually appended, not of the caller's entity.
    const QLineF out = last.endTangentLine(last.length() / 3.0);
    KEdge leadOut = KEdge::makeLine(last.endPoint(), out.p2());
    f = overCutFraction(leadOut.length());
    if (f == 0.0) {
        addFlags(leadOut, kLinkLead);
        path.append(leadOut);
    } else {
        // The order mirrors the lead-in: the over-cut comes first, next to the contour, and keeps
        // the Link bit of the edge it follows.
        const quint16 carried = quint16(path.last().flags() & KEdge::Link);
        KEdge head = leadOut.headToRatio(f);
        addFlags(head, quint16(KEdge::FlyCut | carried));
        KEdge tail = leadOut.tailFromRatio(f);
        addFlags(tail, kLinkLead);
        path.append(head);
        path.append(tail);
    }
    return path;
}

KCutPath flyCutPathForKind(int kind, const KEntityList &members)
{
    switch (kind) {
    case 1:
    case 3:
        return joinCutPathsWithBezier(members);
    case 2:
        return joinCutPathsWithBezierOrLine(members);
    case 4: {
        const KCutPath quick = quickFlyCutPath(members);
        // An empty row is a valid empty result and gives no warning; only a row with entries goes
        // on to the fallback, which uses the caller's members rather than the clones.
        if (!quick.isEmpty() || members.isEmpty())
            return quick;
        qWarning().noquote() << QCoreApplication::translate("KFlyCut", "快速飞切计算错误") + QStringLiteral(": ")
                                    + QCoreApplication::translate("KFlyCut", "改用曲线连接");
        return joinCutPathsWithBezier(members);
    }
    default:
        return KCutPath();
    }
}

bool mergeOverlappingLines(QList<double> &a, const QList<double> &b, double tolerance)
{
    if (a.size() != 4 || b.size() != 4)
        return false;
    for (double v : a + b) {
        if (!std::isfinite(v))
            return false;
    }
    // A NaN tolerance would make every comparison below false, so it is replaced by the smallest
    // tolerance allowed.
    const double t = std::isnan(tolerance) ? 1e-6 : std::max(tolerance, 1e-6);
    // The cross product of the two direction vectors is 0 for parallel lines. It is not divided by
    // their lengths, so longer lines must agree more closely in angle to stay under 1e-6. The
    // negated comparison also refuses NaN.
    const double cross = (a[0] - a[2]) * (b[1] - b[3]) - (a[1] - a[3]) * (b[0] - b[2]);
    if (!(std::abs(cross) < 1e-6))
        return false;
    const QPointF a1(a[0], a[1]), a2(a[2], a[3]), b1(b[0], b[1]), b2(b[2], b[3]);
    auto distanceTo = [](const QPointF &p, const QPointF &s1, const QPointF &s2) {
        // The difference is formed in double before it is narrowed to float, so large coordinates
        // do not cost precision.
        const QPointF d = projectPointOnLine(s1.x(), s1.y(), s2.x(), s2.y(), p) - p;
        return QVector2D(float(d.x()), float(d.y())).length();
    };
    auto apart = [](const QPointF &p, const QPointF &q) { return QLineF(p, q).length(); };
    const bool a1OnB = t > distanceTo(a1, b1, b2);
    const bool a2OnB = t > distanceTo(a2, b1, b2);
    const bool b1OnA = t > distanceTo(b1, a1, a2);
    const bool b2OnA = t > distanceTo(b2, a1, a2);
    // Line b lies within a, which already spans both.
    if (b1OnA && b2OnA)
        return true;
    if (a1OnB) {
        if (a2OnB) {
            a = b;
            return true;
        }
        // Here b starts inside a and runs out past a1, so a1 moves to b2: a from 5 to 15 and b
        // from 10 to 0 give 0 to 15. The distance check keeps lines that only touch at their ends
        // from being merged.
        if (b1OnA && apart(b1, a1) > t) {
            a[0] = b[2];
            a[1] = b[3];
            return true;
        }
        if (b2OnA && apart(b2, a1) > t) {
            a[0] = b[0];
            a[1] = b[1];
            return true;
        }
        return false;
    }
    if (!a2OnB)
        return false;
    // The same at the other end: a from 0 to 10 and b from 5 to 15 give 0 to 15.
    if (b1OnA && apart(b1, a2) > t) {
        a[2] = b[2];
        a[3] = b[3];
        return true;
    }
    if (b2OnA && apart(b2, a2) > t) {
        a[2] = b[0];
        a[3] = b[1];
        return true;
    }
    return false;
}
