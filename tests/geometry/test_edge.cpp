// The edge primitive: construction, measures, location of points, pieces,
// transforms, sampling and intersection.

#include "kcutpath.h"
#include "kcurvehelpers.h"
#include "kedge.h"

#include <QtTest>

#include "geometry_test_support.h"

#include <cfloat>
#include <cmath>

// Exercises the single edge, a straight line or an arc, that paths are made of: its measures,
// finding points on it, cutting and lengthening it, moving it, turning it into chords and crossing
// it with another edge. Slots ending in _data fill the rows, and Qt Test runs the namesake once
// for each of them. Two rules run through the tests: for locatePoint an edge owns its start point
// but not its end, and role flags survive some operations and are dropped by others. Distances on
// an arc are lengths along it, and a negative sweep means clockwise.
Q_DECLARE_METATYPE(KEdge)

namespace {

using geomtest::near;
using geomtest::str;
using geomtest::line;
using geomtest::arc;

// Works on its own copy of the edge, so the caller's stays as it was. The flag word is given
// whole: the rows with arcs include KEdge::Arc among the bits.
KEdge flagged(KEdge e, quint16 flags)
{
    e.setFlags(flags);
    return e;
}

QPointF polar(double r, double a)
{
    return QPointF(r * std::cos(a), r * std::sin(a));
}

} // namespace

class TestEdge : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void measures_data();
    void measures();
    void kindIndex_data();
    void kindIndex();
    void boundingRect_data();
    void boundingRect();
    void locate_data();
    void locate();
    void jointBelongsToNextEdge_data();
    void jointBelongsToNextEdge();
    void projection_data();
    void projection();
    void nearestPointOfArc_data();
    void nearestPointOfArc();
    void split_data();
    void split();
    void ratioPieces();
    void extension_data();
    void extension();
    void reverseTranslateRotate_data();
    void reverseTranslateRotate();
    void lineOffsets();
    void sampling();
    void intersections_data();
    void intersections();
    void tangentLine_data();
    void tangentLine();
};

void TestEdge::construction()
{
    const KEdge def;
    QVERIFY(!def.isArc());
    QCOMPARE(def.flags(), quint16(0));
    QCOMPARE(def.startPoint(), QPointF(0, 0));
    QCOMPARE(def.endPoint(), QPointF(0, 0));
    QCOMPARE(def.length(), 0.0);

    const KEdge l = line(0, 0, 3, 4);
    QVERIFY(!l.isArc());
    QCOMPARE(l.flags(), quint16(0));
    QCOMPARE(l.length(), 5.0);

    const KEdge p = KEdge::makePoint(QPointF(2, 7));
    QCOMPARE(p.startPoint(), QPointF(2, 7));
    QCOMPARE(p.endPoint(), QPointF(2, 7));
    QCOMPARE(p.length(), 0.0);

    // A negative sweep runs clockwise, and the length is the radius times the size of the sweep: 2
    // * 1.5 = 3.
    const KEdge a = arc(1, 1, 2, 0.5, -1.5);
    QCOMPARE(a.flags(), quint16(KEdge::Arc));
    QCOMPARE(a.centre(), QPointF(1, 1));
    QCOMPARE(a.radius(), 2.0);
    QCOMPARE(a.startAngle(), 0.5);
    QCOMPARE(a.sweep(), -1.5);
    QCOMPARE(a.length(), 3.0);

    // The flag word holds the nine role bits; setting and clearing one leaves the rest.
    KEdge f = l;
    f.setFlag(KEdge::Lead);
    f.setFlag(KEdge::BreakUp);
    QCOMPARE(f.flags(), quint16(KEdge::Lead | KEdge::BreakUp));
    f.setFlag(KEdge::Lead, false);
    QCOMPARE(f.flags(), quint16(KEdge::BreakUp));
    QCOMPARE(int(KEdge::BreakUp), 1 << 8);
    QCOMPARE(sizeof(KEdge().flags()), sizeof(quint16));
}

void TestEdge::measures_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("startTangent");
    QTest::addColumn<double>("endTangent");
    QTest::newRow("line") << line(1, 1, 4, 5) << QPointF(1, 1) << QPointF(4, 5) << 5.0
                          << std::atan2(4.0, 3.0) << std::atan2(4.0, 3.0);
    QTest::newRow("ccw quarter") << arc(0, 0, 10, 0, M_PI / 2) << QPointF(10, 0) << polar(10, M_PI / 2)
                                 << 10 * M_PI / 2 << M_PI / 2 << M_PI;
    // The tangent is the angle of the radius plus a quarter turn for a counter-clockwise arc and
    // minus one for a clockwise arc. Here it starts at pi / 2 - pi / 2 = 0 and ends at 0 - pi / 2.
    QTest::newRow("cw quarter") << arc(0, 0, 10, M_PI / 2, -M_PI / 2) << polar(10, M_PI / 2) << QPointF(10, 0)
                                << 10 * M_PI / 2 << 0.0 << -M_PI / 2;
    // The end tangent is not brought back into one turn: 2 pi of sweep plus the quarter turn stays
    // 5 pi / 2, though the direction equals that at the start.
    QTest::newRow("full circle") << arc(2, 0, 1, 0, 2 * M_PI) << QPointF(3, 0) << QPointF(3, 0) << 2 * M_PI
                                 << M_PI / 2 << 2 * M_PI + M_PI / 2;
}

void TestEdge::measures()
{
    QFETCH(KEdge, edge);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(double, length);
    QFETCH(double, startTangent);
    QFETCH(double, endTangent);
    QVERIFY(near(edge.startPoint(), start, 1e-12));
    QVERIFY(near(edge.endPoint(), end, 1e-12));
    QCOMPARE(edge.length(), length);
    QCOMPARE(edge.startTangentAngle(), startTangent);
    QCOMPARE(edge.endTangentAngle(), endTangent);
}

void TestEdge::kindIndex_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("kind");
    // Kind 5 is the answer when none of the ranked bits is set: cool point 0, lead 1, Bezier
    // control 2, fly-cut 3, offset 4. Where a row sets several of them, it expects the lowest
    // kind.
    QTest::newRow("none") << 0 << 5;
    QTest::newRow("arc and link only") << int(KEdge::Arc | KEdge::Link) << 5;
    QTest::newRow("cool point") << int(KEdge::CoolPoint) << 0;
    QTest::newRow("lead") << int(KEdge::Lead) << 1;
    QTest::newRow("lead wins over offset") << int(KEdge::Lead | KEdge::Offset) << 1;
    QTest::newRow("cool point wins over all") << int(KEdge::CoolPoint | KEdge::Lead | KEdge::BezierControl) << 0;
    QTest::newRow("bezier") << int(KEdge::BezierControl) << 2;
    QTest::newRow("fly-cut wins over offset") << int(KEdge::FlyCut | KEdge::Offset) << 3;
    QTest::newRow("offset") << int(KEdge::Offset) << 4;
    QTest::newRow("break-up and invalid lead carry no kind") << int(KEdge::BreakUp | KEdge::InvalidLead) << 5;
}

void TestEdge::kindIndex()
{
    QFETCH(int, flags);
    QFETCH(int, kind);
    QCOMPARE(flagged(line(0, 0, 1, 0), quint16(flags)).kindIndex(), kind);
}

void TestEdge::boundingRect_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::addColumn<QRectF>("rect");
    // A line's box is padded by 1e-10 in width and height. Without that a horizontal or vertical
    // line would have an empty rectangle, and Qt treats an empty rectangle as intersecting
    // nothing.
    QTest::newRow("horizontal line keeps 1e-10") << line(0, 0, 10, 0) << QRectF(0, 0, 10 + 1e-10, 1e-10);
    QTest::newRow("backward line") << line(5, 4, 1, 2) << QRectF(1, 2, 4 + 1e-10, 2 + 1e-10);
    QTest::newRow("quarter arc") << arc(0, 0, 1, 0, M_PI / 2) << QRectF(0, 0, 1, 1);
    // From (1, 0) clockwise through (0, -1) to (-1, 0): the lowest point lies between the ends, so
    // the box must take in the bottom of the circle and not just the end points.
    QTest::newRow("cw half through bottom") << arc(0, 0, 1, 0, -M_PI) << QRectF(-1, -1, 2, 1);
}

void TestEdge::boundingRect()
{
    QFETCH(KEdge, edge);
    QFETCH(QRectF, rect);
    const QRectF r = edge.boundingRect();
    QVERIFY(std::fabs(r.x() - rect.x()) < 1e-12 && std::fabs(r.y() - rect.y()) < 1e-12);
    QVERIFY(std::fabs(r.width() - rect.width()) < 1e-12 && std::fabs(r.height() - rect.height()) < 1e-12);
    QVERIFY(r.height() > 0);
}

void TestEdge::locate_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<bool>("located");
    QTest::addColumn<double>("distance");

    const KEdge h = line(0, 0, 10, 0);
    QTest::newRow("line start") << h << QPointF(0, 0) << true << 0.0;
    QTest::newRow("line middle") << h << QPointF(5, 0) << true << 5.0;
    // The end is left to the following edge, and the zone of 1e-6 around it goes with it. That is
    // why 5e-7 short of the end is refused and 1.5e-6 short is accepted.
    QTest::newRow("line end not owned") << h << QPointF(10, 0) << false << 0.0;
    QTest::newRow("within 1e-6 of the end") << h << QPointF(10 - 5e-7, 0) << false << 0.0;
    QTest::newRow("1.5e-6 before the end") << h << QPointF(10 - 1.5e-6, 0) << true << 10 - 1.5e-6;
    QTest::newRow("within 1e-6 of the start, off the line") << h << QPointF(5e-7, 5e-7) << true << 0.0;
    QTest::newRow("within 1e-6 of the start, before it") << h << QPointF(-5e-7, 0) << true << 0.0;
    // Seen from the start, this point is about 11 degrees off the line, but it is only 0.0051
    // away, under the 0.01 within which direction is ignored. The next row has the same angle at
    // 0.0204 and is refused.
    QTest::newRow("direction off, within 0.01 of the start") << h << QPointF(0.005, 0.001) << true << 0.0;
    QTest::newRow("direction off, beyond 0.01") << h << QPointF(0.02, 0.004) << false << 0.0;
    // The offset is 0.057 degrees, below the limit of 0.1. The distance reported is the straight
    // one from the start to the point, not that of its foot on the line.
    QTest::newRow("direction within 0.1 degree") << h << QPointF(5, 0.005) << true << std::hypot(5.0, 0.005);
    QTest::newRow("direction exactly past 0.1 degree") << h << QPointF(5, 5 * std::tan(0.1001 * M_PI / 180)) << false << 0.0;
    QTest::newRow("beyond the end") << h << QPointF(11, 0) << false << 0.0;
    QTest::newRow("before the start") << h << QPointF(-1, 0) << false << 0.0;

    const KEdge d = line(0, 0, 10, 10);
    QTest::newRow("diagonal middle") << d << QPointF(5, 5) << true << std::hypot(5.0, 5.0);
    QTest::newRow("diagonal outside the box") << d << QPointF(11, 11) << false << 0.0;
    QTest::newRow("diagonal other side of start") << d << QPointF(-1, -1) << false << 0.0;

    const KEdge v = line(0, 0, 0, 10);
    QTest::newRow("vertical middle") << v << QPointF(0, 4) << true << 4.0;
    QTest::newRow("vertical below") << v << QPointF(0, -1) << false << 0.0;
    QTest::newRow("vertical above") << v << QPointF(0, 11) << false << 0.0;

    const KEdge q = arc(0, 0, 10, 0, M_PI / 2);
    QTest::newRow("arc start") << q << QPointF(10, 0) << true << 0.0;
    QTest::newRow("arc end not owned") << q << polar(10, M_PI / 2) << false << 0.0;
    QTest::newRow("arc middle") << q << polar(10, M_PI / 4) << true << 10 * M_PI / 4;
    // The radius may be off by 1e-6, so 2e-6 fails and 5e-7 passes. Unlike on a line, the distance
    // is measured along the arc and does not include the offset.
    QTest::newRow("arc off radius by 2e-6") << q << polar(10 + 2e-6, M_PI / 4) << false << 0.0;
    QTest::newRow("arc off radius by 5e-7") << q << polar(10 + 5e-7, M_PI / 4) << true << 10 * M_PI / 4;
    QTest::newRow("arc outside its sweep") << q << polar(10, -0.1) << false << 0.0;

    const KEdge cw = arc(0, 0, 10, M_PI / 2, -M_PI / 2);
    QTest::newRow("cw arc start") << cw << polar(10, M_PI / 2) << true << 0.0;
    QTest::newRow("cw arc a third in") << cw << polar(10, M_PI / 3) << true << 10 * M_PI / 6;
    QTest::newRow("cw arc end not owned") << cw << QPointF(10, 0) << false << 0.0;

    QTest::newRow("cw arc through zero") << arc(0, 0, 10, 0.5, -1.0) << polar(10, -0.25) << true << 7.5;
    // The direction of the point, as an angle within one turn, is about 3.07, while the arc runs
    // from -10 to -9. Two whole turns have to be taken off before 0.5 of travel, and so a distance
    // of 5, comes out.
    QTest::newRow("ccw arc from negative start") << arc(0, 0, 10, -10.0, 1.0) << polar(10, -9.5) << true << 5.0;
    // A start angle beyond a whole turn (rotated copies) measures the angle
    // travelled from the start, not from the start less one turn.
    QTest::newRow("start beyond a turn, past zero") << arc(0, 0, 10, 2 * M_PI + 5.0, 2.0) << polar(10, 0.5)
                                                    << true << 10 * (0.5 + 2 * M_PI - 5.0);
    QTest::newRow("start two turns up, cw") << arc(0, 0, 10, 4 * M_PI + 0.5, -2.0) << polar(10, -1.0)
                                            << true << 15.0;
}

void TestEdge::locate()
{
    QFETCH(KEdge, edge);
    QFETCH(QPointF, p);
    QFETCH(bool, located);
    QFETCH(double, distance);
    // Starts at a value no distance can have. The 0.0 in rows that expect no hit is a filler and
    // is not compared.
    double d = -1.0;
    QCOMPARE(edge.locatePoint(p, d), located);
    if (located)
        QVERIFY2(std::fabs(d - distance) < 1e-9, qPrintable(QString::number(d, 'g', 17)));
}

// Along a chain a shared point has to belong to exactly one edge, or a search over the edges would
// report it twice or not at all. The four rows cover the pairings of lines and arcs in which the
// first edge ends where the second starts.
void TestEdge::jointBelongsToNextEdge_data()
{
    QTest::addColumn<KEdge>("first");
    QTest::addColumn<KEdge>("second");
    QTest::newRow("line then line") << line(0, 0, 10, 0) << line(10, 0, 10, 5);
    QTest::newRow("arc then line") << arc(0, 0, 10, -M_PI / 2, M_PI / 2) << line(10, 0, 10, 5);
    QTest::newRow("line then arc") << line(0, -10, 10, -10) << arc(10, 0, 10, -M_PI / 2, M_PI);
    QTest::newRow("arc then cw arc") << arc(0, 0, 10, M_PI, -M_PI) << arc(20, 0, 10, M_PI, M_PI);
}

void TestEdge::jointBelongsToNextEdge()
{
    QFETCH(KEdge, first);
    QFETCH(KEdge, second);
    const QPointF joint = second.startPoint();
    QVERIFY(near(first.endPoint(), joint, 1e-9));
    double d = -1;
    QVERIFY(!first.locatePoint(joint, d));
    QVERIFY(second.locatePoint(joint, d));
    QCOMPARE(d, 0.0);
    // Arcs only, because projectPoint on a line does find the end point and reports it with ratio
    // 1.
    if (first.isArc())
        QVERIFY(!first.projectPoint(joint, 0.001).found);
    const KEdgeProjection next = second.projectPoint(joint, 0.001);
    QVERIFY(next.found);
    QVERIFY(next.ratio < 1e-9);
}

void TestEdge::projection_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<double>("tol");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QPointF>("point");
    const KEdge h = line(0, 0, 10, 0);
    QTest::newRow("line middle above") << h << QPointF(4, 0.0005) << 0.001 << true << 4.0 << QPointF(4, 0);
    QTest::newRow("line end reports ratio 1") << h << QPointF(10, 0) << 0.001 << true << 10.0 << QPointF(10, 0);
    QTest::newRow("line beyond the end within tol") << h << QPointF(10.0005, 0) << 0.001 << true << 10.0 << QPointF(10, 0);
    QTest::newRow("line too far") << h << QPointF(5, 0.5) << 0.1 << false << 0.0 << QPointF();
    const KEdge q = arc(0, 0, 10, 0, M_PI / 2);
    QTest::newRow("arc middle") << q << polar(10.0005, M_PI / 4) << 0.001 << true << 10 * M_PI / 4 << polar(10, M_PI / 4);
    QTest::newRow("arc end not found") << q << polar(10, M_PI / 2) << 0.001 << false << 0.0 << QPointF();
    QTest::newRow("arc start") << q << QPointF(10, 0) << 0.001 << true << 0.0 << QPointF(10, 0);
    QTest::newRow("arc too far") << q << polar(11, M_PI / 4) << 0.5 << false << 0.0 << QPointF();
    // With no length there is nothing to divide by, so the ratio must come out as 0 when the point
    // is on the edge.
    QTest::newRow("zero-length edge") << KEdge::makePoint(QPointF(3, 3)) << QPointF(3, 3) << 0.001 << true << 0.0
                                      << QPointF(3, 3);
}

void TestEdge::projection()
{
    QFETCH(KEdge, edge);
    QFETCH(QPointF, p);
    QFETCH(double, tol);
    QFETCH(bool, found);
    QFETCH(double, distance);
    QFETCH(QPointF, point);
    const KEdgeProjection pr = edge.projectPoint(p, tol);
    QCOMPARE(pr.found, found);
    if (!found) {
        // A miss fills distance, ratio and point with DBL_MAX, so a caller looking for the
        // smallest distance will not pick it by mistake.
        QCOMPARE(pr.distance, DBL_MAX);
        QCOMPARE(pr.ratio, DBL_MAX);
        QCOMPARE(pr.point, QPointF(DBL_MAX, DBL_MAX));
        return;
    }
    QVERIFY2(std::fabs(pr.distance - distance) < 1e-5, qPrintable(QString::number(pr.distance, 'g', 17)));
    QVERIFY2(near(pr.point, point, 1e-5), qPrintable(str(pr.point)));
    const double expectedRatio = edge.length() > 0 ? distance / edge.length() : 0.0;
    QVERIFY(std::fabs(pr.ratio - expectedRatio) < 1e-6);
}

void TestEdge::nearestPointOfArc_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("nearest");
    // Quarter arc r = 10 from 0 to pi/2.
    QTest::newRow("facing the sweep") << QPointF(3, 3) << polar(10, M_PI / 4);
    // Outside the sweep the answer is one of the end points. From (5, -8) the start is about 9.4
    // away and the end about 18.7.
    QTest::newRow("behind, nearer the start") << QPointF(5, -8) << QPointF(10, 0);
    QTest::newRow("behind, nearer the end") << QPointF(-8, 5) << polar(10, M_PI / 2);
    // Both ends are sqrt(250), about 15.8, away; the tie goes to the end.
    QTest::newRow("behind, equally near: the end") << QPointF(-5, -5) << polar(10, M_PI / 2);
    QTest::newRow("in the start's direction") << QPointF(20, 0) << QPointF(10, 0);
}

void TestEdge::nearestPointOfArc()
{
    QFETCH(QPointF, p);
    QFETCH(QPointF, nearest);
    QVERIFY(near(arc(0, 0, 10, 0, M_PI / 2).nearestPoint(p), nearest, 1e-12));
}

void TestEdge::split_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("headLength");
    QTest::addColumn<double>("restLength");
    const quint16 f = KEdge::Lead | KEdge::Offset;
    QTest::newRow("line at 3") << flagged(line(0, 0, 10, 0), f) << 3.0 << 3.0 << 7.0;
    QTest::newRow("line at 0") << flagged(line(0, 0, 10, 0), f) << 0.0 << 0.0 << 10.0;
    QTest::newRow("line at its length") << flagged(line(0, 0, 10, 0), f) << 10.0 << 10.0 << 0.0;
    QTest::newRow("ccw arc") << flagged(arc(0, 0, 10, 0, M_PI), quint16(f | KEdge::Arc)) << 5.0 << 5.0 << 10 * M_PI - 5;
    QTest::newRow("cw arc") << flagged(arc(0, 0, 10, 0, -M_PI), quint16(f | KEdge::Arc)) << 5.0 << 5.0 << 10 * M_PI - 5;
    QTest::newRow("zero-length line") << flagged(KEdge::makePoint(QPointF(1, 1)), f) << 0.0 << 0.0 << 0.0;
    // An arc without radius has no length but still a sweep, so turning the distance into an angle
    // by dividing by the radius would give 0 / 0. The rest is expected to equal the original.
    QTest::newRow("zero-radius arc") << flagged(arc(1, 2, 0, 0.5, 1.0), quint16(f | KEdge::Arc)) << 0.0 << 0.0 << 0.0;
}

void TestEdge::split()
{
    QFETCH(KEdge, edge);
    QFETCH(double, d);
    QFETCH(double, headLength);
    QFETCH(double, restLength);
    const KEdge original = edge;
    KEdge rest = edge;
    // Returns the first part and shortens the edge it is called on to what remains, so the
    // original was saved beforehand for comparison.
    const KEdge head = rest.splitAt(d);
    QVERIFY(std::fabs(head.length() - headLength) < 1e-12);
    QVERIFY(std::fabs(rest.length() - restLength) < 1e-12);
    QVERIFY(near(head.startPoint(), original.startPoint(), 1e-12));
    QVERIFY(near(head.endPoint(), rest.startPoint(), 1e-12));
    QVERIFY(near(rest.endPoint(), original.endPoint(), 1e-12));
    QCOMPARE(head.flags(), original.flags());
    QCOMPARE(rest.flags(), original.flags());
    if (d == 0.0 && !original.isArc())
        QCOMPARE(rest, original);
    if (original.isArc() && original.radius() == 0.0)
        QCOMPARE(rest, original);
    if (original.isArc()) {
        QCOMPARE(head.radius(), original.radius());
        QVERIFY(head.sweep() * original.sweep() >= 0);
    }
}

void TestEdge::ratioPieces()
{
    const KEdge l = flagged(line(0, 0, 8, 0), KEdge::Link);
    const KEdge mid = l.subEdgeByRatio(0.25, 0.75);
    QCOMPARE(mid.startPoint(), QPointF(2, 0));
    QCOMPARE(mid.endPoint(), QPointF(6, 0));
    QCOMPARE(mid.flags(), quint16(KEdge::Link));
    QCOMPARE(l.headToRatio(0.25).endPoint(), QPointF(2, 0));
    QCOMPARE(l.headToRatio(0.25).startPoint(), QPointF(0, 0));
    QCOMPARE(l.tailFromRatio(0.25).startPoint(), QPointF(2, 0));
    QCOMPARE(l.tailFromRatio(0.25).endPoint(), QPointF(8, 0));
    QCOMPARE(l.tailFromRatio(0.25).length(), 6.0);

    const KEdge a = arc(0, 0, 4, 0, -M_PI);
    // A clockwise half turn cut at these ratios leaves -pi / 4 to -3 pi / 4, half of the full
    // length 4 pi.
    const KEdge am = a.subEdgeByRatio(0.25, 0.75);
    QVERIFY(near(am.startPoint(), polar(4, -M_PI / 4)));
    QVERIFY(near(am.endPoint(), polar(4, -3 * M_PI / 4)));
    QVERIFY(std::fabs(am.length() - 2 * M_PI) < 1e-12);
}

void TestEdge::extension_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("startFixed");
    QTest::newRow("quarter arc longer") << arc(0, 0, 10, 0, M_PI / 2) << true << 2.0 << 10 * M_PI / 2 + 2 << true;
    QTest::newRow("quarter arc shorter") << arc(0, 0, 10, 0, M_PI / 2) << true << -2.0 << 10 * M_PI / 2 - 2 << true;
    QTest::newRow("cw arc longer") << arc(0, 0, 10, 0, -M_PI / 2) << true << 3.0 << 10 * M_PI / 2 + 3 << true;
    // The extra 5 units add 0.5 to the sweep, and 6.7 would pass a full turn of about 6.283. The
    // sweep stops there, so the length is 20 pi and not 67.
    QTest::newRow("nearly full arc stops at 2pi") << arc(0, 0, 10, 0, 6.2) << true << 5.0 << 20 * M_PI << true;
    QTest::newRow("nearly full cw arc stops at -2pi") << arc(0, 0, 10, 0, -6.2) << true << 5.0 << 20 * M_PI << true;
    QTest::newRow("line longer") << line(0, 0, 3, 4) << true << 5.0 << 10.0 << true;
    QTest::newRow("line shorter") << line(0, 0, 3, 4) << true << -2.5 << 2.5 << true;
    QTest::newRow("line at start") << line(0, 0, 3, 4) << false << 5.0 << 10.0 << false;
    QTest::newRow("arc at start") << arc(0, 0, 10, 0, M_PI / 2) << false << 2.0 << 10 * M_PI / 2 + 2 << false;
}

void TestEdge::extension()
{
    QFETCH(KEdge, edge);
    QFETCH(bool, atEnd);
    QFETCH(double, d);
    QFETCH(double, length);
    QFETCH(bool, startFixed);
    KEdge src = edge;
    src.setFlag(KEdge::Lead);
    const KEdge e = atEnd ? src.extendedAtEnd(d) : src.extendedAtStart(d);
    QVERIFY2(std::fabs(e.length() - length) < 1e-9, qPrintable(QString::number(e.length(), 'g', 17)));
    if (startFixed)
        QVERIFY(near(e.startPoint(), edge.startPoint(), 1e-9));
    else
        QVERIFY(near(e.endPoint(), edge.endPoint(), 1e-9));
    // A new edge built from coordinates: only the arc bit survives.
    QCOMPARE(e.flags(), quint16(edge.isArc() ? KEdge::Arc : 0));
    if (edge.isArc()) {
        // No tolerance here: the limit must be met exactly, as a sweep even slightly over a turn
        // would fail.
        QVERIFY(std::fabs(e.sweep()) <= 2 * M_PI);
        QVERIFY(e.sweep() * edge.sweep() > 0);
    }
}

void TestEdge::reverseTranslateRotate_data()
{
    QTest::addColumn<KEdge>("edge");
    QTest::newRow("line") << flagged(line(2, 0, 3, 0), KEdge::Lead | KEdge::Link);
    QTest::newRow("arc") << flagged(arc(1, 2, 3, 0.25, 1.5), KEdge::Arc | KEdge::Offset | KEdge::FlyCut);
    QTest::newRow("cw arc") << flagged(arc(-1, 0, 2, 3.0, -2.0), KEdge::Arc | KEdge::CoolPoint);
}

void TestEdge::reverseTranslateRotate()
{
    QFETCH(KEdge, edge);
    const KEdge r = edge.reversed();
    QVERIFY(near(r.startPoint(), edge.endPoint()));
    QVERIFY(near(r.endPoint(), edge.startPoint()));
    QCOMPARE(r.length(), edge.length());
    QCOMPARE(r.flags(), edge.flags());
    const KEdge rr = r.reversed();
    QVERIFY(near(rr.startPoint(), edge.startPoint()) && near(rr.endPoint(), edge.endPoint()));

    const KEdge t = edge.translated(5, -7);
    QVERIFY(near(t.startPoint(), edge.startPoint() + QPointF(5, -7)));
    QVERIFY(near(t.endPoint(), edge.endPoint() + QPointF(5, -7)));
    QCOMPARE(t.length(), edge.length());
    QCOMPARE(t.flags(), edge.flags());

    // A quarter turn about (1, 0).
    const KEdge q = edge.rotated(1, 0, 90);
    // Turning (x, y) by 90 degrees about (1, 0) gives (1 - y, x - 1); the line from (2, 0) to (3,
    // 0) becomes (1, 1) to (1, 2).
    auto turn = [](const QPointF& p) { return QPointF(1 - p.y(), p.x() - 1); };
    QVERIFY2(near(q.startPoint(), turn(edge.startPoint())), qPrintable(str(q.startPoint())));
    QVERIFY(near(q.endPoint(), turn(edge.endPoint())));
    QCOMPARE(q.flags(), edge.flags());
    QVERIFY(std::fabs(q.length() - edge.length()) < 1e-12);
    if (edge.isArc()) {
        QCOMPARE(q.radius(), edge.radius());
        QCOMPARE(q.sweep(), edge.sweep());
        // Rotation adds to the start angle without folding it back into one turn: 3.0 becomes
        // about 4.57. Repeated turns can therefore lead to the large start angles tried in
        // locate_data.
        QVERIFY(std::fabs(q.startAngle() - (edge.startAngle() + M_PI / 2)) < 1e-12);
    } else {
        // These values fit the one line row, from (2, 0) to (3, 0); another line in the table
        // would need its own expectations.
        QCOMPARE(q.startPoint(), QPointF(1, 1));
        QCOMPARE(q.endPoint(), QPointF(1, 2));
    }
}

void TestEdge::lineOffsets()
{
    const KEdge l = flagged(line(0, 0, 10, 0), KEdge::Lead);
    // Qt's normal of a line runs (dy, -dx): here towards negative y.
    const KEdge along = l.offsetAlongNormal(2);
    QCOMPARE(along.startPoint(), QPointF(0, -2));
    QCOMPARE(along.endPoint(), QPointF(10, -2));
    QCOMPARE(along.flags(), quint16(0));
    QCOMPARE(along.length(), 10.0);
    const KEdge against = l.offsetAgainstNormal(2);
    QCOMPARE(against.startPoint(), QPointF(0, 2));
    QCOMPARE(l.offsetLine(2, true), against);
    QCOMPARE(l.offsetLine(2, false), along);
    // A line offset has no meaning for an arc, and the answer is a default edge: a line of no
    // length at the origin with no flags.
    QCOMPARE(arc(0, 0, 5, 0, 1).offsetAlongNormal(1), KEdge());
    QCOMPARE(arc(0, 0, 5, 0, 1).offsetLine(1, true), KEdge());
}

void TestEdge::sampling()
{
    const KEdge a = flagged(arc(0, 0, 10, 0, M_PI / 2), KEdge::Arc | KEdge::Lead);
    const KCutPath pieces = a.discretized(0.001);
    // Over a quarter turn 222 chords span about 0.0071 radians each and stray about 0.00006 from
    // the arc, well within 0.001. The exact count is pinned, so a change to the step rule shows up
    // here.
    QCOMPARE(pieces.size(), 222);
    for (const KEdge& e : pieces) {
        QVERIFY(!e.isArc());
        QCOMPARE(e.flags(), quint16(0));
    }
    QVERIFY(near(pieces.first().startPoint(), a.startPoint(), 1e-12));
    QVERIFY(near(pieces.last().endPoint(), a.endPoint(), 1e-12));

    const KEdge l = flagged(line(0, 0, 1, 1), KEdge::Lead | KEdge::Link);
    // A line needs no sampling and comes back whole with its flags, whereas the chords of an arc
    // carry none.
    QCOMPARE(l.discretized(0.001).size(), 1);
    QCOMPARE(l.discretized(0.001).first(), l);
    QCOMPARE(l.discretizedByDivisions(30).first(), l);

    const KGeoLinestring s = a.sampledPoints(0.001);
    QCOMPARE(int(s.size()), 223);
    // QCOMPARE allows doubles a relative error, which near zero is almost nothing. The x here is
    // about 6e-16, so the last sample must be the end point itself and not the sum of many steps.
    QCOMPARE(s.back().get<0>(), a.endPoint().x());
    QCOMPARE(s.back().get<1>(), a.endPoint().y());
    QCOMPARE(int(l.sampledPoints(0.01).size()), 2);

    const KCutPath byDivisions = arc(0, 0, 10, 0, 2 * M_PI).discretizedByDivisions(30);
    QCOMPARE(byDivisions.size(), arcToPolygon(0, 0, 10, 0, 2 * M_PI, 2 * M_PI * 10 / 30).size() - 1);
}

void TestEdge::intersections_data()
{
    QTest::addColumn<KEdge>("a");
    QTest::addColumn<KEdge>("b");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("crossing lines") << line(0, 0, 10, 10) << line(0, 10, 10, 0) << 1 << QPointF(5, 5);
    QTest::newRow("disjoint") << line(0, 0, 10, 0) << line(0, 1, 10, 1) << 0 << QPointF();
    QTest::newRow("line through an arc") << line(-20, 5, 20, 5) << arc(0, 0, 10, 0, M_PI) << 2 << QPointF();
    // The arc ends exactly at (10, 0), where the line starts: the point is
    // found on the line, but an arc never owns its end point.
    QTest::newRow("arc's end on a line: not on the arc") << arc(0, 0, 10, M_PI, -M_PI) << line(10, 0, 20, 0) << 0 << QPointF();
    // Hits are reported as positions on the first edge, so the order of the arguments matters at
    // joints. Here the shared point is the line's start, at distance 0.
    QTest::newRow("arc's end on a line: on the line") << line(10, 0, 20, 0) << arc(0, 0, 10, M_PI, -M_PI) << 1 << QPointF(10, 0);
}

void TestEdge::intersections()
{
    QFETCH(KEdge, a);
    QFETCH(KEdge, b);
    QFETCH(int, count);
    QFETCH(QPointF, point);
    const QList<KEdgeProjection> hits = a.intersections(b);
    QCOMPARE(hits.size(), count);
    for (const KEdgeProjection& h : hits) {
        QVERIFY(h.found);
        QVERIFY(h.ratio >= 0 && h.ratio <= 1);
    }
    if (count == 1) {
        QVERIFY(near(hits.first().point, point, 1e-6));
        // The straight distance from the start serves here because in both rows with one hit the
        // first edge is a line.
        QVERIFY(std::fabs(hits.first().distance - std::hypot(point.x() - a.startPoint().x(), point.y() - a.startPoint().y())) < 1e-6);
    }
    if (count == 2) {
        // The chords of the 0.01 sampling lie within 0.01 of the circle.
        for (const KEdgeProjection& h : hits)
            QVERIFY(std::fabs(std::fabs(h.point.x()) - std::sqrt(75.0)) < 0.02);
    }
    // The raw points may outnumber the hits, since those the first edge does not own are left out
    // of the hits.
    QVERIFY(KEdge::intersectionPoints(a, b).size() >= count);
}

void TestEdge::tangentLine_data()
{
    QTest::addColumn<KEdge>("arc");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("end");
    const double r = 10;
    const double h = std::sqrt(0.5);
    // The tangent line starts at the given point and ends at the foot of the perpendicular from
    // the arc's middle. For this quarter the middle is (7.07, 7.07), whose foot on x = 10 is (10,
    // 7.07).
    QTest::newRow("vertical tangent") << arc(0, 0, r, 0, M_PI / 2) << QPointF(r, 0) << QPointF(r, r * h);
    QTest::newRow("horizontal tangent") << arc(0, 0, r, 0, M_PI / 2) << QPointF(0, r) << QPointF(r * h, r);
    // Tangent at 45 degrees on the upper half: foot of the top point (0, r).
    const QPointF p(r * h, r * h);
    const QPointF t(-h, h);
    const QPointF m(0, r);
    const double along = (m - p).x() * t.x() + (m - p).y() * t.y();
    // The middle of this half circle is (0, 10). Its distance along the tangent is 5 + 2.07 =
    // 7.07, so the line ends near (2.07, 12.07).
    QTest::newRow("sloped tangent") << arc(0, 0, r, 0, M_PI) << p << p + along * t;
    QTest::newRow("off-centre arc") << arc(5, 5, r, 0, M_PI / 2) << QPointF(5 + r, 5) << QPointF(5 + r, 5 + r * h);
}

void TestEdge::tangentLine()
{
    QFETCH(KEdge, arc);
    QFETCH(QPointF, p);
    QFETCH(QPointF, end);
    const QLineF l = arcTangentLine(arc, p);
    QCOMPARE(l.p1(), p);
    QVERIFY2(near(l.p2(), end, 1e-9), qPrintable(str(l.p2())));
    // The flag selects where the line leads: false to the end of the arc, true to its start.
    QCOMPARE(lineToEdgeEnd(arc, p, false), QLineF(p, arc.endPoint()));
    QCOMPARE(lineToEdgeEnd(arc, p, true), QLineF(p, arc.startPoint()));
}

QTEST_APPLESS_MAIN(TestEdge)
#include "test_edge.moc"
