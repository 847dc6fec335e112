// Cut paths: measures, extents, pieces by distance, positions, walking along
// a path, merging of collinear lines and corner angles.

#include "kcutpath.h"

#include <QtTest>

#include "geometry_test_support.h"

#include <cmath>
#include <limits>
#include <random>

// KEdge travels through test data columns in cornerAngle_data, and addColumn and QFETCH accept
// only types known to Qt's meta-type system.
Q_DECLARE_METATYPE(KEdge)

namespace {

using geomtest::near;
using geomtest::str;
using geomtest::line;
using geomtest::arc;
using geomtest::polyline;

// Square of side 10 from the origin, counter-clockwise or clockwise.
KCutPath square(bool ccw, double side = 10)
{
    // Both orders start at the origin and repeat it as a fifth point, which closes the path.
    // Counter-clockwise, edge 0 runs along the x axis and edge 3 comes back down the y axis; the
    // edge indices expected in nearestPosition_data rest on this.
    if (ccw)
        return polyline({{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}});
    return polyline({{0, 0}, {0, side}, {side, side}, {side, 0}, {0, 0}});
}

// Slot with rounded ends: line, half circle, line, half circle; closed.
KCutPath slot()
{
    // Arc arguments are centre, radius, start angle and sweep. The first arc leaves (10, 0) at -90
    // degrees and sweeps 180 to (10, 10), the second returns from (0, 10) to (0, 0). That gives an
    // x range of -5 to 15, a length of 20 + 10 pi and an area of 100 + 25 pi, the figures used by
    // the rows below.
    return KCutPath{line(0, 0, 10, 0), arc(10, 5, 5, -M_PI / 2, M_PI), line(10, 10, 0, 10),
                    arc(0, 5, 5, M_PI / 2, M_PI)};
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot named with the suffix _data
// fills a table first, then the slot of the same name without the suffix runs once per row and
// reads its columns with QFETCH. The column names and types in the two must therefore agree.
class TestCutPath : public QObject
{
    Q_OBJECT

private slots:
    void container();
    void extent_data();
    void extent();
    void area_data();
    void area();
    void sampledSequences();
    void tailFrom_data();
    void tailFrom();
    void headTo_data();
    void headTo();
    void extensions();
    void tangentLines();
    void nearestPosition_data();
    void nearestPosition();
    void nearestPositionTieKeepsEarlierEdge();
    void prunedNearestMatchesFullScan_data();
    void prunedNearestMatchesFullScan();
    void longestEdge();
    void stepAlong_data();
    void stepAlong();
    void mergeCollinear_data();
    void mergeCollinear();
    void cornerAngle_data();
    void cornerAngle();
};

void TestCutPath::container()
{
    // A path without edges has to answer each of these queries with zero, null, empty or not
    // found. One lone point makes no edge, so fromPolyline gives the same empty path.
    KCutPath p;
    QVERIFY(p.isEmpty());
    QCOMPARE(p.length(), 0.0);
    QCOMPARE(p.area(), 0.0);
    QVERIFY(p.boundingRect().isNull());
    QVERIFY(!p.nearestPosition(QPointF(1, 1)).found);
    QVERIFY(p.discretized(0.05).isEmpty());
    QVERIFY(KCutPath::fromPolyline({QPointF(1, 1)}).isEmpty());
    QVERIFY(p.startTangentLine(5).isNull());
    QVERIFY(p.endTangentLine(5).isNull());

    // Five points make four edges, the last ending on the first one's start. The three-point
    // polyline below stops at (10, 10), away from its start, and so counts as open.
    const KCutPath s = square(true);
    QCOMPARE(s.size(), 4);
    QCOMPARE(s.length(), 40.0);
    QVERIFY(s.isClosed());
    QVERIFY(!polyline({{0, 0}, {10, 0}, {10, 10}}).isClosed());
    for (const KEdge& e : s)
        QCOMPARE(e.flags(), quint16(0));
    // A lookup by name finds the type only if it is registered under exactly this spelling;
    // otherwise it yields the unknown type and the ids differ.
    QCOMPARE(QMetaType::type("KCutPath"), qMetaTypeId<KCutPath>());

    // Discretisation: arcs become chords with cleared flags, lines keep theirs.
    KCutPath mixed{line(0, 0, 10, 0), arc(10, 5, 5, -M_PI / 2, M_PI)};
    // Line and arc get different flags, so the checks below can tell a flag kept on the line from
    // one cleared on the chords.
    mixed.first().setFlag(KEdge::Lead);
    mixed.last().setFlag(KEdge::Link);
    // With a sagitta of 0.01 on radius 5, a chord may span about 0.126 rad, so the half circle
    // needs some 25 chords. The bound of 10 leaves room for other ways of rounding the count.
    const KCutPath d = mixed.discretized(0.01);
    QVERIFY(d.size() > 10);
    QCOMPARE(d.first().flags(), quint16(KEdge::Lead));
    // Starts at the second edge, because the first is the untouched line that still carries Lead.
    for (auto it = std::next(d.begin()); it != d.end(); ++it) {
        QVERIFY(!it->isArc());
        QCOMPARE(it->flags(), quint16(0));
    }
    // The last chord has to land on the arc's own end, (10, 10); a drift here would open a gap to
    // whatever edge follows.
    QVERIFY(near(d.last().endPoint(), QPointF(10, 10), 1e-12));
    QCOMPARE(mixed.discretizedByDivisions(30).first(), mixed.first());
}

void TestCutPath::extent_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<QRectF>("bounds");
    // The two measures treat a degenerate path differently: cutPathExtent widens a single point to
    // 1e-5 each way, boundingRect only to 1e-10.
    QTest::newRow("one zero-length edge") << KCutPath{KEdge::makePoint(QPointF(3, 4))} << QRectF(3, 4, 1e-5, 1e-5)
                                          << QRectF(3, 4, 1e-10, 1e-10);
    // A flat line keeps its zero height in the extent, while boundingRect adds 1e-10 to both
    // sides, so its rectangle is not empty even for a horizontal line.
    QTest::newRow("horizontal line") << KCutPath{line(0, 0, 10, 0)} << QRectF(0, 0, 10, 0)
                                     << QRectF(0, 0, 10 + 1e-10, 1e-10);
    // Arcs get no padding in either measure: the quarter of the unit circle gives exactly 1 by 1.
    QTest::newRow("quarter arc") << KCutPath{arc(0, 0, 1, 0, M_PI / 2)} << QRectF(0, 0, 1, 1) << QRectF(0, 0, 1, 1);
    QTest::newRow("square") << square(false) << QRectF(0, 0, 10, 10) << QRectF(0, 0, 10 + 1e-10, 10 + 1e-10);
    // The padding belongs to the edges, not to the finished box. The upper line ends at y = 10 and
    // pushes the height to 10 + 1e-10, but its padding in x stops near 10, well inside the arc's
    // reach to 15, so the width stays 20.
    QTest::newRow("slot") << slot() << QRectF(-5, 0, 20, 10) << QRectF(-5, 0, 20, 10 + 1e-10);
    QTest::newRow("empty") << KCutPath() << QRectF() << QRectF();
}

void TestCutPath::extent()
{
    QFETCH(KCutPath, path);
    QFETCH(QRectF, extent);
    QFETCH(QRectF, bounds);
    // The tolerance of 1e-12 lets rounding pass but is a hundred times finer than the 1e-10
    // padding, so a missing or doubled padding still shows.
    auto same = [](const QRectF& a, const QRectF& b) {
        return std::fabs(a.x() - b.x()) < 1e-12 && std::fabs(a.y() - b.y()) < 1e-12
            && std::fabs(a.width() - b.width()) < 1e-12 && std::fabs(a.height() - b.height()) < 1e-12;
    };
    const QRectF e = cutPathExtent(path);
    QVERIFY2(same(e, extent), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(e.x()).arg(e.y()).arg(e.width()).arg(e.height())));
    QVERIFY(same(path.boundingRect(), bounds));
}

void TestCutPath::area_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("tol");
    QTest::newRow("square ccw") << square(true) << 100.0 << 1e-12;
    QTest::newRow("square cw") << square(false) << 100.0 << 1e-12;
    // Neither the starting corner nor the direction may change the result.
    QTest::newRow("square from another corner") << polyline({{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}) << 100.0 << 1e-12;
    // The triangle through these points would measure 50, yet the open path has to give exactly 0:
    // the tolerance is 0 as well, and no closing edge is imagined.
    QTest::newRow("too few points") << polyline({{0, 0}, {10, 0}, {10, 10}}) << 0.0 << 0.0;
    QTest::newRow("single line") << KCutPath{line(0, 0, 10, 0)} << 0.0 << 0.0;
    // Sampled at 0.05: within the chords' sagitta of the exact area.
    QTest::newRow("circle r10") << KCutPath{arc(0, 0, 10, 0, 2 * M_PI)} << M_PI * 100 << 0.05 * 2 * M_PI * 10;
    // A negative sweep runs clockwise, and the area still comes out positive.
    QTest::newRow("cw circle r10") << KCutPath{arc(0, 0, 10, 0, -2 * M_PI)} << M_PI * 100 << 0.05 * 2 * M_PI * 10;
    QTest::newRow("slot") << slot() << 100 + M_PI * 25 << 0.05 * 2 * M_PI * 5;
    // Lines and arcs give their area in closed form, also far from the origin
    // and for arcs much smaller or larger than the sampling step.
    QTest::newRow("circle r10 exactly") << KCutPath{arc(0, 0, 10, 0, 2 * M_PI)} << M_PI * 100 << 1e-9;
    QTest::newRow("slot exactly") << slot() << 100 + M_PI * 25 << 1e-9;
    // The looser tolerance allows for rounding. Products of coordinates such as 2e5 * 3e5 = 6e10
    // are spaced about 1e-5 apart in double precision, so 1e-9 could not be held if such terms
    // enter the sum.
    QTest::newRow("slot far away") << slot().translated(2e5, -3e5) << 100 + M_PI * 25 << 1e-4;
    // The arc runs from (4, 0) over the top to (-4, 0) and the line closes it along the diameter:
    // half of 16 pi is 8 pi. Two edges are enough for an area once one of them is curved.
    QTest::newRow("half disc") << KCutPath{arc(0, 0, 4, 0, M_PI), line(-4, 0, 4, 0)} << M_PI * 8 << 1e-9;
    QTest::newRow("circle r0.2") << KCutPath{arc(3, 4, 0.2, 1, 2 * M_PI)} << M_PI * 0.04 << 1e-12;
    QTest::newRow("circle r1000") << KCutPath{arc(-50, 20, 1000, 0.3, -2 * M_PI)} << M_PI * 1e6 << 1e-6;
    // A square with a half-circle bite taken out of one side.
    QTest::newRow("bitten square")
        << KCutPath{line(0, 0, 3, 0), arc(5, 0, 2, M_PI, -M_PI), line(7, 0, 10, 0), line(10, 0, 10, 10),
                    line(10, 10, 0, 10), line(0, 10, 0, 0)}
        << 100 - M_PI * 2 << 1e-9;
}

void TestCutPath::area()
{
    QFETCH(KCutPath, path);
    QFETCH(double, area);
    QFETCH(double, tol);
    QVERIFY2(std::fabs(path.area() - area) <= tol, qPrintable(QString::number(path.area(), 'g', 17)));
    // Reversing the path flips the sign of a signed area, so this holds only while area() returns
    // the magnitude.
    QVERIFY2(std::fabs(path.reversed().area() - area) <= tol, "reversed");
}

void TestCutPath::sampledSequences()
{
    const KCutPath open = polyline({{0, 0}, {10, 0}, {10, 10}});
    const KGeoLinestring ls = open.sampledLinestring(0.05);
    const KGeoRing ring = open.sampledRing(0.05);
    // The path's points in its own order; no closing point is added.
    QCOMPARE(int(ls.size()), 3);
    QCOMPARE(int(ring.size()), 3);
    QCOMPARE(ls.back().get<0>(), 10.0);
    QCOMPARE(ls.back().get<1>(), 10.0);
    // Here the last edge ends on the first point, so four edges give five points and the start
    // appears twice. The repeat comes from the path itself, as the open path above shows.
    const KCutPath ccw = square(true);
    const KGeoRing r2 = ccw.sampledRing(0.05);
    QCOMPARE(int(r2.size()), 5);
    // The second point being (10, 0) and not (0, 10) shows that the ring keeps the path's
    // counter-clockwise order.
    QCOMPARE(r2[1].get<0>(), 10.0);
    QCOMPARE(r2[1].get<1>(), 0.0);
    QVERIFY(KCutPath().sampledLinestring(0.05).empty());
    // A chain of n chords has n + 1 points, so this ties the sampling to discretized() at the same
    // step: both must split the arcs into equally many chords.
    QCOMPARE(int(slot().sampledLinestring(0.05).size()), slot().discretized(0.05).size() + 1);
}

void TestCutPath::tailFrom_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<double>("length");
    // Open path: 10 along x, then 10 up, then 10 back.
    QTest::newRow("0.0005 keeps the first edge whole") << 0.0005 << 3 << QPointF(0, 0) << 30.0;
    // So small a cut is ignored and the full length of 30 remains, not 29.999. At 0.002, in the
    // next row, the edge is really shortened.
    QTest::newRow("0.001 keeps it whole") << 0.001 << 3 << QPointF(0, 0) << 30.0;
    QTest::newRow("0.002 cuts it") << 0.002 << 3 << QPointF(0.002, 0) << 29.998;
    QTest::newRow("negative keeps everything") << -1.0 << 3 << QPointF(0, 0) << 30.0;
    // A cut exactly on a joint leaves no zero-length remainder of the first edge, unlike headTo,
    // which keeps a zero piece at a joint.
    QTest::newRow("length of the first edge drops it") << 10.0 << 2 << QPointF(10, 0) << 20.0;
    // Of the 13, the first edge takes 10 and the remaining 3 go up the second, leaving 7 + 10 =
    // 17.
    QTest::newRow("inside the second edge") << 13.0 << 2 << QPointF(10, 3) << 17.0;
    QTest::newRow("total is empty") << 30.0 << 0 << QPointF() << 0.0;
    QTest::newRow("beyond total is empty") << 45.0 << 0 << QPointF() << 0.0;
}

void TestCutPath::tailFrom()
{
    QFETCH(double, d);
    QFETCH(int, edges);
    QFETCH(QPointF, start);
    QFETCH(double, length);
    KCutPath path = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    path.last().setFlag(KEdge::Lead);
    const KCutPath t = path.tailFrom(d);
    QCOMPARE(t.size(), edges);
    // An empty tail has no start point or last edge to look at.
    if (edges) {
        QVERIFY(near(t.startPoint(), start, 1e-12));
        QVERIFY(std::fabs(t.length() - length) < 1e-9);
        // In the rows that leave edges, the cut never reaches the last one, so it has to come
        // through equal to the original.
        QCOMPARE(t.last(), path.last());
    }
}

void TestCutPath::headTo_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("length");
    // After the first edge nothing is left to walk, and the head still takes a piece of length 0
    // from the arc. Code that counts the edges of a head must expect this extra one.
    QTest::newRow("length of the first edge: plus a zero piece") << 10.0 << 2 << QPointF(10, 0) << 10.0;
    QTest::newRow("inside the first edge") << 4.0 << 1 << QPointF(4, 0) << 4.0;
    QTest::newRow("zero: a zero head") << 0.0 << 1 << QPointF(0, 0) << 0.0;
    // On radius 5 a length of 2.5 pi is a quarter turn, from -90 degrees to 0 around (10, 5),
    // which ends at (15, 5).
    QTest::newRow("inside the arc") << 10 + 2.5 * M_PI << 2 << QPointF(15, 5) << 10 + 2.5 * M_PI;
    QTest::newRow("total is the whole path") << 10 + 5 * M_PI + 10 << 3 << QPointF(20, 10) << 10 + 5 * M_PI + 10;
    QTest::newRow("beyond total is the whole path") << 100.0 << 3 << QPointF(20, 10) << 10 + 5 * M_PI + 10;
}

void TestCutPath::headTo()
{
    QFETCH(double, d);
    QFETCH(int, edges);
    QFETCH(QPointF, end);
    QFETCH(double, length);
    // line, half circle, line back (total 20 + 5 pi)
    const KCutPath path{line(0, 0, 10, 0), arc(10, 5, 5, -M_PI / 2, M_PI), line(10, 10, 20, 10)};
    const KCutPath h = path.headTo(d);
    QCOMPARE(h.size(), edges);
    QVERIFY2(near(h.endPoint(), end, 1e-9), qPrintable(str(h.endPoint())));
    QVERIFY(std::fabs(h.length() - std::min(length, path.length())) < 1e-9);
    // Comparing doubles with == works here because the row holds the very same literal. The zero
    // piece must still be an arc, so it keeps the kind of the edge it was cut from.
    if (d == 10.0) {
        QCOMPARE(h.last().length(), 0.0);
        QVERIFY(h.last().isArc());
    }
}

void TestCutPath::extensions()
{
    const KCutPath path = polyline({{0, 0}, {10, 0}, {10, 10}});
    // Each end moves along its own edge: the start goes 2 back from the x axis line, the end 3
    // further up the vertical one.
    const KCutPath both = path.extendedAtBothEnds(2, 3);
    QCOMPARE(both.startPoint(), QPointF(-2, 0));
    QCOMPARE(both.endPoint(), QPointF(10, 13));
    QCOMPARE(path.extendedAtStart(2).endPoint(), QPointF(10, 10));
    // A negative amount shortens: 4 off the end at y = 10 leaves y = 6.
    QCOMPARE(path.extendedAtEnd(-4).endPoint(), QPointF(10, 6));
    // With a single edge, both extensions fall on the same line. The second must build on the
    // result of the first, or one end would stay at 0 or 10.
    const KCutPath one{line(0, 0, 10, 0)};
    const KCutPath oneBoth = one.extendedAtBothEnds(1, 1);
    QCOMPARE(oneBoth.size(), 1);
    QCOMPARE(oneBoth.startPoint(), QPointF(-1, 0));
    QCOMPARE(oneBoth.endPoint(), QPointF(11, 0));
    QVERIFY(KCutPath().extendedAtBothEnds(1, 1).isEmpty());
    QVERIFY(KCutPath().extendedAtEnd(1).isEmpty());
}

void TestCutPath::tangentLines()
{
    // Both tangents point in the direction of travel. The arc leaves (10, 0) going straight up, so
    // the start line comes from 3 below and finishes on the path; the end line begins at the
    // path's end and runs on for 4.
    const KCutPath path{arc(0, 0, 10, 0, M_PI / 2), line(0, 10, -10, 10)};
    const QLineF s = path.startTangentLine(3);
    QVERIFY(near(s.p2(), QPointF(10, 0)));
    QVERIFY(near(s.p1(), QPointF(10, -3)));
    const QLineF e = path.endTangentLine(4);
    QVERIFY(near(e.p1(), QPointF(-10, 10)));
    QVERIFY(near(e.p2(), QPointF(-14, 10)));
}

void TestCutPath::nearestPosition_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("edgeIndex");
    QTest::addColumn<double>("edgeRatio");
    QTest::addColumn<double>("pathRatio");
    QTest::addColumn<QPointF>("point");

    // A joint counts as the start of the edge that follows it. The arc is 5 pi long, so the joint
    // at (10, 0) is reported as edge 1 with ratio 0, at 5 pi of a total of 5 pi + 10.
    const KCutPath arcThenLine{arc(0, 0, 10, -M_PI / 2, M_PI / 2), line(10, 0, 10, 10)};
    QTest::newRow("joint of an arc and the next edge") << arcThenLine << QPointF(10, 0) << true << 1 << 0.0
                                                       << (5 * M_PI) / (5 * M_PI + 10) << QPointF(10, 0);
    QTest::newRow("beside the joint, outside") << arcThenLine << QPointF(12, -0.0) << true << 1 << 0.0
                                               << (5 * M_PI) / (5 * M_PI + 10) << QPointF(10, 0);
    // The point lies at twice the radius in the direction of -45 degrees, so it projects onto the
    // middle of the arc, 2.5 pi from the start.
    QTest::newRow("on the arc") << arcThenLine << QPointF(20 * std::cos(-M_PI / 4), 20 * std::sin(-M_PI / 4)) << true
                                << 0 << 0.5 << (2.5 * M_PI) / (5 * M_PI + 10)
                                << QPointF(10 * std::cos(-M_PI / 4), 10 * std::sin(-M_PI / 4));

    const KCutPath closed = square(true);
    QTest::newRow("closed end is the first start") << closed << QPointF(0, 0) << true << 0 << 0.0 << 0.0 << QPointF(0, 0);
    // Edge 3 runs down from (0, 10), so y = 0.5 is 9.5 along it: ratio 0.95, and (30 + 9.5) / 40 =
    // 0.9875 of the path.
    QTest::newRow("closed, just before the end") << closed << QPointF(0, 0.5) << true << 3 << 0.95 << 0.9875
                                                 << QPointF(0, 0.5);
    QTest::newRow("closed, a corner") << closed << QPointF(10, 10) << true << 2 << 0.0 << 0.5 << QPointF(10, 10);
    // The nearest place is the corner (10, 0), which ends edge 0 and starts edge 1. The joint rule
    // picks edge 1, at 10 / 40 of the path.
    QTest::newRow("closed, outside a corner") << closed << QPointF(12, -3) << true << 1 << 0.0 << 0.25
                                              << QPointF(10, 0);
    const KCutPath openLine = polyline({{0, 0}, {10, 0}, {10, 10}});
    // No edge follows the last one of an open path, so its end stays with that edge at ratio 1
    // when the edge is a line.
    QTest::newRow("open path ending with a line") << openLine << QPointF(10, 10) << true << 1 << 1.0 << 1.0
                                                  << QPointF(10, 10);
    QTest::newRow("open path, beyond its end") << openLine << QPointF(10, 14) << true << 1 << 1.0 << 1.0
                                               << QPointF(10, 10);
    const KCutPath openArc{line(0, -10, 10, -10), arc(10, 0, 10, -M_PI / 2, M_PI / 2)};
    // The end of a closing arc on an open path is reported as not found, in contrast to a line in
    // the same place. Callers have to be ready for this even though the path has edges.
    QTest::newRow("open path ending with an arc") << openArc << QPointF(20, 0) << false << 0 << 0.0 << 0.0 << QPointF();
    // Closed with an arc as the last edge: its end belongs to the first edge.
    const KCutPath closedArc = slot();
    QTest::newRow("closed slot end") << closedArc << QPointF(0, 0) << true << 0 << 0.0 << 0.0 << QPointF(0, 0);
    QTest::newRow("slot middle of first line") << closedArc << QPointF(5, -1) << true << 0 << 0.5
                                               << 5 / (20 + 10 * M_PI) << QPointF(5, 0);
}

void TestCutPath::nearestPosition()
{
    QFETCH(KCutPath, path);
    QFETCH(QPointF, p);
    QFETCH(bool, found);
    QFETCH(int, edgeIndex);
    QFETCH(double, edgeRatio);
    QFETCH(double, pathRatio);
    QFETCH(QPointF, point);
    const KCutPathPosition pos = path.nearestPosition(p);
    QCOMPARE(pos.found, found);
    // Without a hit the other fields keep their defaults. The index is then 0, which is also a
    // valid edge, so only the found flag tells the two cases apart.
    if (!found) {
        QCOMPARE(pos.point, QPointF(0, 0));
        QCOMPARE(pos.edgeIndex, 0);
        QCOMPARE(pos.edge, KEdge());
        QVERIFY(pos.edgeIt == KCutPath::const_iterator());
        return;
    }
    QCOMPARE(pos.edgeIndex, edgeIndex);
    QVERIFY2(std::fabs(pos.edgeRatio - edgeRatio) < 1e-5, qPrintable(QString::number(pos.edgeRatio, 'g', 17)));
    QVERIFY2(std::fabs(pos.pathRatio - pathRatio) < 1e-5, qPrintable(QString::number(pos.pathRatio, 'g', 17)));
    QVERIFY2(near(pos.point, point, 1e-4), qPrintable(str(pos.point)));
    QCOMPARE(pos.edge, *std::next(path.begin(), edgeIndex));
    // The iterator has to point into the queried path itself, at the same place as the index.
    QVERIFY(pos.edgeIt == std::next(path.cbegin(), edgeIndex));

    // The batch query must return one result per point, in step with the input, even when a point
    // occurs twice.
    const QList<KCutPathPosition> many = path.nearestPositions({p, p});
    QCOMPARE(many.size(), 2);
    QCOMPARE(many[1].edgeIndex, edgeIndex);
}

void TestCutPath::nearestPositionTieKeepsEarlierEdge()
{
    // Two parallel lines 2 apart; a point midway is equally near both.
    const KCutPath path{line(0, 0, 10, 0), line(10, 0, 10, 2), line(10, 2, 0, 2)};
    // Edges 0 and 2 are both at distance 1, edge 1 at distance 5. A later edge must be strictly
    // nearer to replace an earlier one.
    const KCutPathPosition pos = path.nearestPosition(QPointF(5, 1));
    QVERIFY(pos.found);
    QCOMPARE(pos.edgeIndex, 0);
    QVERIFY(near(pos.point, QPointF(5, 0), 1e-4));
}

void TestCutPath::prunedNearestMatchesFullScan_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("closed");
    QTest::newRow("open walks, seed 1") << 1 << false;
    QTest::newRow("open walks, seed 2") << 2 << false;
    QTest::newRow("closed contours, seed 3") << 3 << true;
}

void TestCutPath::prunedNearestMatchesFullScan()
{
    // Nearest positions skip the edges that cannot come nearer than the best
    // so far (one query), or look only at the edges whose boxes lie near the
    // point (many queries through one index). Both must give what measuring
    // every edge gives: the first edge at the smallest distance, then the
    // same rule for joints and closed ends. Paths hold lines, arcs,
    // zero-length and repeated edges; points lie on joints, far away, exactly
    // on edges, and some are NaN or infinite.
    QFETCH(int, seed);
    QFETCH(bool, closed);
    // The seed comes from the row, so a run repeats with the same standard library and compiler,
    // and the round and point in a failure message lead back to the same case.
    std::mt19937 rng{static_cast<unsigned>(seed)};
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int round = 0; round < 30; ++round) {
        KCutPath path;
        // Each path takes 20 to 219 edges, enough for skipping edges to matter.
        const int n = 20 + int(uniform(0, 200));
        QPointF at(uniform(-50, 50), uniform(-50, 50));
        const QPointF first = at;
        for (int i = 0; i < n; ++i) {
            // One draw chooses the kind of edge: about 5 percent zero-length, 45 percent lines and
            // 50 percent arcs.
            const double kind = uniform(0, 1);
            if (kind < 0.05) {
                path.append(KEdge::makePoint(at)); // zero-length
                continue;
            }
            const double len = uniform(0.01, 20), dir = uniform(0, 2 * M_PI);
            QPointF next = at + len * QPointF(std::cos(dir), std::sin(dir));
            // When the last step draws a line or an arc, it is aimed back at the first point,
            // which brings the closed-end rule into play.
            if (closed && i == n - 1)
                next = first;
            if (kind < 0.5) {
                path.append(KEdge::makeLine(at, next));
            } else {
                // Sweeps stay below pi in size, so each arc is less than a half circle and its
                // centre lies on one known side of the chord.
                const double sweep = uniform(-3.0, 3.0);
                const QPointF mid = (at + next) / 2.0;
                const QPointF chord = next - at;
                const double c = std::hypot(chord.x(), chord.y());
                // The formulas below divide by the chord length and by sin(sweep / 2). A tiny
                // chord or a sweep under about 0.002 would give a meaningless or huge circle, so a
                // line is used.
                if (c < 1e-9 || std::abs(std::sin(sweep / 2)) < 1e-3) {
                    path.append(KEdge::makeLine(at, next));
                } else {
                    // The radius follows from chord = 2 r sin(sweep / 2), and h is the signed
                    // distance from the chord's middle to the centre, to the left for a positive
                    // sweep. From (0, 0) to (2, 0) with a sweep of pi / 2: r = 1.414, h = 1,
                    // centre (1, 1), start angle -135 degrees, and the arc ends at -45 degrees,
                    // which is (2, 0) again.
                    const double r = c / (2.0 * std::abs(std::sin(sweep / 2)));
                    const double h = r * std::cos(sweep / 2) * (sweep > 0 ? 1.0 : -1.0);
                    const QPointF centre = mid + QPointF(-chord.y(), chord.x()) / c * h;
                    const double a0 = std::atan2(at.y() - centre.y(), at.x() - centre.x());
                    path.append(KEdge::makeArc(centre, r, a0, sweep));
                    // Takes the end the arc really computes, not the planned one, so rounding
                    // leaves no gap before the next edge.
                    next = path.last().endPoint();
                }
            }
            at = next;
        }
        QList<QPointF> points;
        for (const KEdge &e : path) {
            points << e.startPoint() << e.endPoint();
        }
        for (int k = 0; k < 200; ++k)
            points << QPointF(uniform(-150, 150), uniform(-150, 150));
        // The ordinary point after the NaN and infinite ones checks that they leave later queries
        // of the same batch undisturbed.
        points << QPointF(1e6, -1e6) << QPointF(std::nan(""), 0) << QPointF(INFINITY, 1) << QPointF(0, 0);
        const QList<KCutPathPosition> many = path.nearestPositions(points);
        QCOMPARE(many.size(), points.size());
        for (int i = 0; i < points.size(); ++i) {
            const QPointF &p = points[i];
            const KCutPathPosition one = path.nearestPosition(p);
            const QString what = QString("round %1, point %2 (%3, %4)").arg(round).arg(i).arg(p.x()).arg(p.y());
            QVERIFY2(one.found == many[i].found, qPrintable(what));
            // Not found is a proper answer, for instance at the end of an open path whose last
            // edge is an arc. Both ways agree on it by now and there is nothing more to compare.
            if (!one.found)
                continue;
            QVERIFY2(one.edgeIndex == many[i].edgeIndex, qPrintable(what));
            QVERIFY2(one.point == many[i].point, qPrintable(what));
            // The ratios are compared without tolerance: both searches have to settle on the same
            // edge and compute alike. A NaN ratio would fail as well, since NaN never equals
            // itself.
            QVERIFY2(one.edgeRatio == many[i].edgeRatio && one.pathRatio == many[i].pathRatio, qPrintable(what));
            // A point that is not finite has no usable distance, so for it only the agreement of
            // the two searches is tested.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            // Against every edge measured: nothing is nearer than the point found.
            double best = std::numeric_limits<double>::infinity();
            for (const KEdge &e : path) {
                const QPointF q = e.nearestPoint(p);
                best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
            }
            // Distances are compared, not edge indices. The joint and closed-end rules may move
            // the answer to a neighbouring edge, but the place must stay equally near.
            const double found = std::hypot(one.point.x() - p.x(), one.point.y() - p.y());
            QVERIFY2(std::abs(found - best) < 1e-6, qPrintable(what + QString(": %1 against %2").arg(found).arg(best)));
        }
    }
}

void TestCutPath::longestEdge()
{
    // The edges measure 4, 10, 10 and 10, in total 34. The middle of edge 1 lies 4 + 5 = 9 along
    // the path, hence 9 / 34.
    const KCutPath path = polyline({{0, 0}, {4, 0}, {4, 10}, {-6, 10}, {-6, 0}});
    const KCutPathPosition pos = path.longestEdgeMidpoint();
    QVERIFY(pos.found);
    // Edges 1, 2 and 3 all measure 10: the first one wins.
    QCOMPARE(pos.edgeIndex, 1);
    QCOMPARE(pos.edgeRatio, 0.5);
    QCOMPARE(pos.point, QPointF(4, 5));
    QCOMPARE(pos.pathRatio, 9.0 / 34.0);
    QVERIFY(pos.edgeIt == std::next(path.cbegin()));
    // An empty path yields a ratio of 0.5 all the same, so the ratio says nothing about success.
    const KCutPathPosition none = KCutPath().longestEdgeMidpoint();
    QVERIFY(!none.found);
    QCOMPARE(none.edgeRatio, 0.5);
}

void TestCutPath::stepAlong_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<double>("newOffset");
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    // Open path: (0,0) -> (10,0) -> (10,10) -> (0,10); total 30.
    QTest::newRow("forward within an edge") << 0 << 2.0 << 3.0 << 0 << 5.0 << 1 << QPointF(2, 0) << QPointF(5, 0);
    // From 8 on edge 0, 2 of the 5 reach the joint and 3 go on into edge 1. The run consists of
    // both pieces.
    QTest::newRow("forward across a joint") << 0 << 8.0 << 5.0 << 1 << 3.0 << 2 << QPointF(8, 0) << QPointF(10, 3);
    // A walk past the end stops there: position and run end at offset 10 of edge 2, and the rest
    // of the distance is dropped.
    QTest::newRow("forward beyond the end") << 0 << 0.0 << 100.0 << 2 << 10.0 << 3 << QPointF(0, 0) << QPointF(0, 10);
    QTest::newRow("backward within an edge") << 1 << 6.0 << -4.0 << 1 << 2.0 << 1 << QPointF(10, 6) << QPointF(10, 2);
    // Going back, 2 lead to the joint and 3 more down edge 0, to offset 7. The run is returned in
    // walking order, so its pieces are reversed and it starts at (10, 2).
    QTest::newRow("backward across a joint") << 1 << 2.0 << -5.0 << 0 << 7.0 << 2 << QPointF(10, 2) << QPointF(7, 0);
    QTest::newRow("backward beyond the start") << 2 << 4.0 << -100.0 << 0 << 0.0 << 3 << QPointF(6, 10) << QPointF(0, 0);
    // An offset beyond its edge's length of 10 gives no run, and the position comes back as it
    // was, not clamped to 10. The next row asks the same for an index outside the path.
    QTest::newRow("from beyond the end") << 2 << 12.0 << 1.0 << 2 << 12.0 << 0 << QPointF() << QPointF();
    QTest::newRow("edge index past the path") << 5 << 0.0 << 1.0 << 5 << 0.0 << 0 << QPointF() << QPointF();
}

void TestCutPath::stepAlong()
{
    QFETCH(int, index);
    QFETCH(double, offset);
    QFETCH(double, s);
    QFETCH(int, newIndex);
    QFETCH(double, newOffset);
    QFETCH(int, edges);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    const KCutPath path = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    int i = index;
    double o = offset;
    // The index and offset are both input and output: the call moves them to where the walk
    // stopped, so a further call could go on from there.
    const KCutPath run = path.stepAlong(i, o, s);
    QCOMPARE(i, newIndex);
    QVERIFY2(std::fabs(o - newOffset) < 1e-12, qPrintable(QString::number(o)));
    QCOMPARE(run.size(), edges);
    if (edges) {
        QVERIFY2(near(run.startPoint(), start, 1e-12), qPrintable(str(run.startPoint())));
        QVERIFY2(near(run.endPoint(), end, 1e-12), qPrintable(str(run.endPoint())));
        // The run joins up from edge to edge.
        QPointF at = run.startPoint();
        for (const KEdge& e : run) {
            QVERIFY(near(e.startPoint(), at, 1e-12));
            at = e.endPoint();
        }
    }
}

void TestCutPath::mergeCollinear_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<KCutPath>("merged");
    // The arc starts at (30, 0), where the third line ends, so the first row is one connected
    // path.
    const KEdge a = arc(30, 5, 5, -M_PI / 2, M_PI);
    QTest::newRow("three lines then an arc") << KCutPath{line(0, 0, 10, 0), line(10, 0, 20, 0), line(20, 0, 30, 0), a}
                                             << KCutPath{line(0, 0, 30, 0), a};
    // A merged line joins the first start to the last end. Going 10 out and 5 back thus becomes a
    // line of 5, and the stretch travelled twice is lost: the length drops from 15 to 5.
    QTest::newRow("doubling back along one line") << KCutPath{line(0, 0, 10, 0), line(10, 0, 5, 0)}
                                                  << KCutPath{line(0, 0, 5, 0)};
    QTest::newRow("corner breaks the run") << KCutPath{line(0, 0, 5, 0), line(5, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 10, 9)}
                                           << KCutPath{line(0, 0, 10, 0), line(10, 0, 10, 9)};
    QTest::newRow("nothing collinear") << polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}) << polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // An arc ends the run before it. The single line ahead of it stays as it is, and only the two
    // lines behind it are merged.
    QTest::newRow("arc between runs") << KCutPath{line(-10, -5, 0, -5), arc(0, 0, 5, -M_PI / 2, M_PI), line(0, 5, -5, 5), line(-5, 5, -10, 5)}
                                      << KCutPath{line(-10, -5, 0, -5), arc(0, 0, 5, -M_PI / 2, M_PI), line(0, 5, -10, 5)};
    // The arc and its reverse retrace the same curve, yet both remain, as only lines are merged.
    QTest::newRow("arcs only") << KCutPath{a, a.reversed()} << KCutPath{a, a.reversed()};
    QTest::newRow("empty") << KCutPath() << KCutPath();
}

void TestCutPath::mergeCollinear()
{
    QFETCH(KCutPath, path);
    QFETCH(KCutPath, merged);
    KCutPath flaggedPath = path;
    // Each line gets a flag before merging, so a line without flags in the result can only have
    // been newly made.
    for (KEdge& e : flaggedPath)
        if (!e.isArc())
            e.setFlag(KEdge::Lead);
    const KCutPath m = path.mergeCollinearLines();
    // QCOMPARE leaves the function on a mismatch, so the iterator over the expected edges below
    // cannot run past its end.
    QCOMPARE(m.size(), merged.size());
    auto it = merged.begin();
    for (const KEdge& e : m) {
        QCOMPARE(e.isArc(), it->isArc());
        QVERIFY(near(e.startPoint(), it->startPoint(), 1e-12));
        QVERIFY(near(e.endPoint(), it->endPoint(), 1e-12));
        ++it;
    }
    // Merged lines are fresh edges; lines and arcs left alone keep their flags.
    const KCutPath mf = flaggedPath.mergeCollinearLines();
    int fresh = 0;
    for (const KEdge& e : mf)
        if (!e.isArc() && e.flags() == 0)
            ++fresh;
    QVERIFY(fresh <= m.size());
    // An unchanged number of edges means nothing was merged, so no line may have lost its flag.
    if (m.size() == path.size())
        QCOMPARE(fresh, 0);
}

void TestCutPath::cornerAngle_data()
{
    QTest::addColumn<KEdge>("e1");
    QTest::addColumn<KEdge>("e2");
    QTest::addColumn<bool>("sameFlags");
    QTest::addColumn<double>("angle");
    // With equal flags the angle is 180 minus the left turn: 90 for a left corner, 270 for a right
    // one and 360 for turning back. With different flags the rows expect 360 minus that value, so
    // straight on remains 180 either way.
    QTest::newRow("straight on, same flags") << line(0, 0, 10, 0) << line(10, 0, 20, 0) << true << 180.0;
    QTest::newRow("straight on, other flags") << line(0, 0, 10, 0) << line(10, 0, 20, 0) << false << 180.0;
    QTest::newRow("left turn, same flags") << line(0, 0, 10, 0) << line(10, 0, 10, 10) << true << 90.0;
    QTest::newRow("left turn, other flags") << line(0, 0, 10, 0) << line(10, 0, 10, 10) << false << 270.0;
    QTest::newRow("right turn, same flags") << line(0, 0, 10, 0) << line(10, 0, 10, -10) << true << 270.0;
    QTest::newRow("turning back, same flags") << line(0, 0, 10, 0) << line(10, 0, 0, 0) << true << 360.0;
    QTest::newRow("turning back, other flags") << line(0, 0, 10, 0) << line(10, 0, 0, 0) << false << 0.0;
    // An edge of 0.0005 is too short to give a direction, so the corner counts as straight on at
    // 180, although the lines really meet at a right angle.
    QTest::newRow("short first edge") << line(0, 0, 0.0005, 0) << line(0.0005, 0, 0.0005, 10) << true << 180.0;
    QTest::newRow("short second edge") << line(0, 0, 10, 0) << KEdge::makePoint(QPointF(10, 0)) << false << 180.0;
    // The chord of this half circle points straight up from (0, -10) to (0, 10), so the line to
    // the left is a left turn of 90. Measured by the arc's end tangent, which already points left,
    // the result would be 180.
    QTest::newRow("arcs by their chords") << arc(0, 0, 10, -M_PI / 2, M_PI) << line(0, 10, -10, 10) << true << 90.0;
}

void TestCutPath::cornerAngle()
{
    QFETCH(KEdge, e1);
    QFETCH(KEdge, e2);
    QFETCH(bool, sameFlags);
    QFETCH(double, angle);
    const double a = KCutPath::edgeCornerAngle(true, sameFlags, e1, e2);
    QVERIFY2(std::fabs(a - angle) < 1e-9, qPrintable(QString::number(a, 'g', 17)));
    // Both limits belong to the range: the two rows that turn back give 360 and 0.
    QVERIFY(a >= 0 && a <= 360);
}

// The tests need no application object, so this main creates none. The moc output has to be
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestCutPath)
#include "test_cutpath.moc"
