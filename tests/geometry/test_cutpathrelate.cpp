// Path intersections, DE-9IM relate tests, containment and convex hull.
// Every areal test must answer the same for a contour and its reverse.

#include "kcutpath.h"

#include <QtTest>

#include "geometry_test_support.h"

#include <cmath>
#include <limits>

// Checks how cut paths relate to each other and to points: mask tests between an area and a lead,
// crossing points and positions, containment, and hulls. Qt Test runs a slot ending in _data first
// to fill a table, then calls its namesake once per row, which reads the columns by name with
// QFETCH and compares them with the library's answer. The answer is often asked for in several
// ways, with a path reversed, the arguments swapped or a ring sampled beforehand, and these must
// agree. Expected values follow from the small shapes built by the helpers, so changing a helper
// changes what many rows must say.
Q_DECLARE_METATYPE(KEdge)

namespace {

using geomtest::line;
using geomtest::arc;
using geomtest::polyline;

// Square of side 10 at the origin, drawn clockwise (y-up).
KCutPath cwSquare()
{
    return polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
}

KCutPath circle(double r)
{
    return KCutPath{arc(0, 0, r, 0, 2 * M_PI)};
}

// Counter-clockwise L: 10 x 10 with the upper right 5 x 5 cut away.
KCutPath lShape()
{
    return polyline({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}, {0, 0}});
}

} // namespace

class TestCutPathRelate : public QObject
{
    Q_OBJECT

private slots:
    void relateMasks_data();
    void relateMasks();
    void relateMovedLead();
    void relateMeets_data();
    void relateMeets();
    void intersectionPoints_data();
    void intersectionPoints();
    void intersectionPositions();
    void intersects_data();
    void intersects();
    void within_data();
    void within();
    void containsPoint_data();
    void containsPoint();
    void convexHull_data();
    void convexHull();
};

// A mask has nine characters, read row by row as interior, boundary and exterior of the area
// against the same three parts of the lead. In 1*****F** the interiors share a stretch of line and
// no part of the lead's interior lies outside the area; in F*2****** the interiors share nothing
// and the area's interior extends beyond the lead. The first therefore describes a lead that stays
// inside, the second one that stays out.
void TestCutPathRelate::relateMasks_data()
{
    QTest::addColumn<KCutPath>("area");
    QTest::addColumn<KCutPath>("lead");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("result");

    const KCutPath sq = cwSquare();
    const KCutPath outside = polyline({{20, 5}, {30, 5}});
    const KCutPath inFromEdge = polyline({{0, 5}, {5, 5}});
    const KCutPath outFromEdge = polyline({{0, 5}, {-5, 5}});
    const KCutPath across = polyline({{-5, 5}, {15, 5}});
    const KCutPath alongEdge = polyline({{0, 2}, {0, 8}});
    const KCutPath wholeInside = polyline({{2, 5}, {8, 5}});

    // FFFFFFFFF cannot hold for two bounded shapes, whose exteriors overlap, and T******** demands
    // interiors that meet. Both rows still expect true, which shows that the mask has no say once
    // lead and contour are apart.
    for (const char* mask : {"F*2******", "1*****F**", "T********", "FFFFFFFFF"})
        QTest::newRow(qPrintable(QStringLiteral("never meet: %1").arg(mask))) << sq << outside << QString(mask) << true;
    QTest::newRow("inside from the edge, 1*****F**") << sq << inFromEdge << "1*****F**" << true;
    QTest::newRow("inside from the edge, F*2******") << sq << inFromEdge << "F*2******" << false;
    QTest::newRow("outside from the edge, 1*****F**") << sq << outFromEdge << "1*****F**" << false;
    QTest::newRow("outside from the edge, F*2******") << sq << outFromEdge << "F*2******" << true;
    // From x = -5 to 15 the lead has 10 units inside and 5 outside on either side. The inner part
    // breaks the leading F of one mask, and the outer parts break the F in seventh place of the
    // other.
    QTest::newRow("across, 1*****F**") << sq << across << "1*****F**" << false;
    QTest::newRow("across, F*2******") << sq << across << "F*2******" << false;
    QTest::newRow("along an edge, F*2******") << sq << alongEdge << "F*2******" << true;
    QTest::newRow("along an edge, 1*****F**") << sq << alongEdge << "1*****F**" << false;
    // No contact with the boundary at all: true whatever the mask.
    QTest::newRow("wholly inside, F*2******") << sq << wholeInside << "F*2******" << true;

    const KCutPath c = circle(10);
    QTest::newRow("circle, inward lead, 1*****F**") << c << polyline({{10, 0}, {5, 0}}) << "1*****F**" << true;
    QTest::newRow("circle, inward lead, F*2******") << c << polyline({{10, 0}, {5, 0}}) << "F*2******" << false;
    QTest::newRow("circle, outward lead, F*2******") << c << polyline({{10, 0}, {15, 0}}) << "F*2******" << true;
    QTest::newRow("circle, outward lead, 1*****F**") << c << polyline({{10, 0}, {15, 0}}) << "1*****F**" << false;
    // The lead may be an arc; it is sampled at its own tolerance.
    QTest::newRow("circle, inner arc lead") << c << KCutPath{arc(10, -5, 5, M_PI / 2, M_PI / 2)} << "1*****F**" << true;
    // Both arc leads start at (10, 0), the top of a circle of radius 5 about (10, -5). The
    // positive sweep ends at (5, -5), about 7.1 from the origin and so inside; this negative one
    // ends at (15, -5), about 15.8 away and outside.
    QTest::newRow("circle, outer arc lead") << c << KCutPath{arc(10, -5, 5, M_PI / 2, -M_PI / 2)} << "F*2******" << true;

    // A contour whose last point misses its first still bounds an area.
    const KCutPath open = polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    QTest::newRow("unclosed contour, inward lead") << open << polyline({{0, 5}, {5, 5}}) << "1*****F**" << true;
    QTest::newRow("unclosed contour, outward lead") << open << polyline({{0, 5}, {-5, 5}}) << "F*2******" << true;

    QTest::newRow("empty area") << KCutPath() << across << "F*2******" << true;
    QTest::newRow("empty lead") << sq << KCutPath() << "1*****F**" << true;
}

void TestCutPathRelate::relateMasks()
{
    QFETCH(KCutPath, area);
    QFETCH(KCutPath, lead);
    QFETCH(QString, mask);
    QFETCH(bool, result);
    const QByteArray m = mask.toLatin1();
    // The last two arguments are the sampling tolerances of the area and of the lead, in that
    // order. The overload below takes a ready ring, so it needs just the lead's.
    QCOMPARE(KCutPath::relate(area, m.constData(), lead, 0.05, 0.05), result);
    // The area sampled once beforehand answers the same.
    QCOMPARE(KCutPath::relate(KCutPath::relateRing(area, 0.05), m.constData(), lead, 0.05), result);
    // The same contour drawn the other way gives the same answer.
    QCOMPARE(KCutPath::relate(area.reversed(), m.constData(), lead, 0.05, 0.05), result);
    // So does a contour that starts at another vertex.
    if (area.size() > 1) {
        KCutPath rolled = area;
        // Moves the first edge to the back within the same list. The clockwise square then starts
        // at (0, 10) instead of (0, 0) and is still closed.
        rolled.edges().splice(rolled.edges().end(), rolled.edges(), rolled.edges().begin());
        // Rolling an open contour would leave its gap between two middle edges and change which
        // side closes it, so only closed ones are compared.
        if (area.isClosed())
            QCOMPARE(KCutPath::relate(rolled, m.constData(), lead, 0.05, 0.05), result);
    }
}

void TestCutPathRelate::relateMovedLead()
{
    // A lead check as the craft code runs it: contour sampled at d, the lead
    // at 2d and moved 2d off its joint along the lead's direction.
    const double d = 0.001;
    for (bool reversedContour : {false, true}) {
        const KCutPath contour = reversedContour ? circle(20).reversed() : circle(20);
        KCutPath inward = KCutPath{line(20, 0, 12, 0)}.discretized(2 * d).translated(-2 * d, 0);
        // Moved by 0.002, the inward lead starts at x = 19.998 and this one at 20.002. Neither
        // touches the contour any more, so both pass through the rule for shapes that do not meet
        // and not through their masks.
        KCutPath outward = KCutPath{line(20, 0, 28, 0)}.discretized(2 * d).translated(2 * d, 0);
        // A lead that runs inside and then crosses the contour again.
        KCutPath crossing = KCutPath{line(20, 0, 0, 0), line(0, 0, 0, -30)}.discretized(2 * d).translated(-2 * d, 0);
        QVERIFY(KCutPath::relate(contour, "1*****F**", inward, d, 2 * d));
        QVERIFY(KCutPath::relate(contour, "F*2******", outward, d, 2 * d));
        // The second leg leaves the circle near y = -20 and goes on to y = -30. With that contact
        // the masks count again, and parts on both sides of the contour make both of them fail.
        QVERIFY(!KCutPath::relate(contour, "1*****F**", crossing, d, 2 * d));
        QVERIFY(!KCutPath::relate(contour, "F*2******", crossing, d, 2 * d));
    }
}

void TestCutPathRelate::relateMeets_data()
{
    QTest::addColumn<KCutPath>("area");
    QTest::addColumn<KCutPath>("lead");
    QTest::addColumn<bool>("meets");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const KCutPath sq = cwSquare();
    QTest::newRow("apart") << sq << polyline({{20, 5}, {30, 5}}) << false;
    QTest::newRow("wholly inside") << sq << polyline({{2, 5}, {8, 5}}) << false;
    QTest::newRow("from the edge") << sq << polyline({{0, 5}, {-5, 5}}) << true;
    QTest::newRow("across") << sq << polyline({{-5, 5}, {15, 5}}) << true;
    QTest::newRow("into a circle's chord") << circle(10) << polyline({{10.5, 0}, {9.999, 0}}) << true;
    QTest::newRow("empty area") << KCutPath() << polyline({{-5, 5}, {15, 5}}) << false;
    QTest::newRow("empty lead") << sq << KCutPath() << false;
    // A coordinate that is not a number gives no contact instead of an error, so relateMeets goes
    // on to expect true from relate under both masks.
    QTest::newRow("lead not a number") << sq << polyline({{nan, 5}, {15, 5}}) << false;
    QTest::newRow("lead to infinity") << sq << polyline({{5, 5}, {inf, 5}}) << true; // it crosses the right side
}

void TestCutPathRelate::relateMeets()
{
    QFETCH(KCutPath, area);
    QFETCH(KCutPath, lead);
    QFETCH(bool, meets);
    const KGeoRing ring = KCutPath::relateRing(area, 0.001);
    QCOMPARE(KCutPath::relateMeets(ring, lead, 0.002), meets);
    // Where the two do not meet, relate holds whatever the mask.
    if (!meets)
        QVERIFY(KCutPath::relate(ring, "F*2******", lead, 0.002) && KCutPath::relate(ring, "1*****F**", lead, 0.002));
}

void TestCutPathRelate::intersectionPoints_data()
{
    QTest::addColumn<KCutPath>("a");
    QTest::addColumn<KCutPath>("b");
    QTest::addColumn<int>("count");
    QTest::newRow("crossing lines") << polyline({{0, 0}, {10, 10}}) << polyline({{0, 10}, {10, 0}}) << 1;
    QTest::newRow("line across a square") << cwSquare() << polyline({{-5, 5}, {15, 5}}) << 2;
    QTest::newRow("line across a circle") << circle(10) << polyline({{-15, 0.5}, {15, 0.5}}) << 2;
    QTest::newRow("apart") << cwSquare() << polyline({{20, 5}, {30, 5}}) << 0;
    QTest::newRow("empty") << cwSquare() << KCutPath() << 0;
}

void TestCutPathRelate::intersectionPoints()
{
    QFETCH(KCutPath, a);
    QFETCH(KCutPath, b);
    QFETCH(int, count);
    const QList<QPointF> pts = KCutPath::intersectionPoints(a, b);
    QCOMPARE(pts.size(), count);
    QCOMPARE(a.intersectionPoints(b).size(), count);
    QCOMPARE(b.intersectionPoints(a).size(), count);
    QCOMPARE(KCutPath::intersectionPoints(KCutPath::intersectionLine(a), b), pts);
    // Sampled at 0.05: every point lies within that of both paths.
    for (const QPointF& p : pts) {
        for (const KCutPath* path : {&a, &b}) {
            const KCutPathPosition pos = path->nearestPosition(p);
            QVERIFY(pos.found);
            QVERIFY(std::hypot(pos.point.x() - p.x(), pos.point.y() - p.y()) < 0.05);
        }
    }
}

void TestCutPathRelate::intersectionPositions()
{
    // Counter-clockwise, unlike cwSquare, so the edges are numbered 0 bottom, 1 right, 2 top and 3
    // left. The line x = 5 halves edges 0 and 2.
    const KCutPath sq = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const QList<KCutPathPosition> hits = sq.intersectionsWith(polyline({{5, -5}, {5, 15}}));
    QCOMPARE(hits.size(), 2);
    QList<int> edges;
    for (const KCutPathPosition& h : hits) {
        QVERIFY(h.found);
        QVERIFY(std::fabs(h.edgeRatio - 0.5) < 1e-5);
        edges << h.edgeIndex;
    }
    // Sorted because the order in which the hits come back is not part of what is tested.
    std::sort(edges.begin(), edges.end());
    QCOMPARE(edges, QList<int>({0, 2}));

    // Against an arc: the arc is sampled into 30 divisions first.
    const QList<KCutPathPosition> arcHits = sq.intersectionsWithArc(arc(10, 5, 3, M_PI / 2, M_PI));
    // The arc runs from (10, 8) through (7, 5) to (10, 2), so it meets the square just at its own
    // two ends, both on the right side and 3 away from y = 5.
    QCOMPARE(arcHits.size(), 2);
    for (const KCutPathPosition& h : arcHits) {
        QCOMPARE(h.edgeIndex, 1);
        QVERIFY(std::fabs(std::fabs(h.point.y() - 5) - 3) < 0.05);
    }
    QVERIFY(sq.intersectionsWith(KCutPath()).isEmpty());
}

void TestCutPathRelate::intersects_data()
{
    QTest::addColumn<KCutPath>("a");
    QTest::addColumn<KCutPath>("b");
    QTest::addColumn<bool>("interiors");
    QTest::addColumn<bool>("boundaries");
    const KCutPath x1 = polyline({{0, 0}, {10, 10}});
    const KCutPath x2 = polyline({{0, 10}, {10, 0}});
    // For these tests paths are lines: the interior is the path without its ends, and the boundary
    // is its two end points. Crossing at (5, 5) joins interiors, while the four end points stay
    // apart.
    QTest::newRow("crossing open paths") << x1 << x2 << true << false;
    QTest::newRow("end to end") << polyline({{0, 0}, {10, 0}}) << polyline({{10, 0}, {10, 10}}) << false << true;
    // Only b's end point touches a: the interiors do not meet.
    QTest::newRow("end on the other's middle") << polyline({{0, 0}, {10, 0}}) << polyline({{5, 0}, {5, 10}}) << false << false;
    QTest::newRow("apart") << polyline({{0, 0}, {10, 0}}) << polyline({{0, 1}, {10, 1}}) << false << false;
    const KCutPath sq = cwSquare();
    const KCutPath shifted = sq.translated(5, 5);
    // A closed contour has no end points and thus no boundary, which is why the last column is
    // false although the outlines cross at (5, 10) and (10, 5).
    QTest::newRow("crossing closed contours") << sq << shifted << true << false;
    QTest::newRow("contour and a lead from its edge") << sq << polyline({{0, 5}, {-5, 5}}) << false << false;
    QTest::newRow("contour and a lead through its edge") << sq << polyline({{2, 5}, {-5, 5}}) << true << false;
    // The outlines are compared, not the areas they enclose, so one square inside the other does
    // not intersect it.
    QTest::newRow("nested contours") << sq << polyline({{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}) << false << false;
}

void TestCutPathRelate::intersects()
{
    QFETCH(KCutPath, a);
    QFETCH(KCutPath, b);
    QFETCH(bool, interiors);
    QFETCH(bool, boundaries);
    QCOMPARE(KCutPath::intersects(a, b, false), interiors);
    QCOMPARE(KCutPath::intersects(a, b, true), boundaries);
    QCOMPARE(KCutPath::intersects(b, a, false), interiors);
    QCOMPARE(KCutPath::intersects(a.reversed(), b, false), interiors);
    if (b.size() == 1)
        QCOMPARE(a.intersectsEdge(b.first(), false), interiors);
    QVERIFY(!KCutPath::intersects(a, KCutPath(), false));
}

void TestCutPathRelate::within_data()
{
    QTest::addColumn<KCutPath>("a");
    QTest::addColumn<KCutPath>("b");
    QTest::addColumn<bool>("within");
    const KCutPath sq = cwSquare();
    QTest::newRow("line inside") << polyline({{2, 5}, {8, 5}}) << sq << true;
    QTest::newRow("line from the edge inward") << polyline({{0, 5}, {8, 5}}) << sq << true;
    QTest::newRow("line crossing out") << polyline({{2, 5}, {12, 5}}) << sq << false;
    QTest::newRow("line outside") << polyline({{20, 5}, {30, 5}}) << sq << false;
    // Within needs some of the path in the interior of the area; lying wholly on the boundary is
    // not enough. The row that only starts on the edge passes because the rest is inside.
    QTest::newRow("line along the edge") << polyline({{0, 2}, {0, 8}}) << sq << false;
    QTest::newRow("square inside a circle") << sq << circle(20).translated(5, 5) << true;
    QTest::newRow("square around a circle") << circle(20).translated(5, 5) << sq << false;
    QTest::newRow("circle inside circle") << circle(5) << circle(10) << true;
    QTest::newRow("circle around circle") << circle(10) << circle(5) << false;
    QTest::newRow("empty") << KCutPath() << sq << false;
}

void TestCutPathRelate::within()
{
    QFETCH(KCutPath, a);
    QFETCH(KCutPath, b);
    QFETCH(bool, within);
    QCOMPARE(KCutPath::within(a, b), within);
    QCOMPARE(KCutPath::within(a, b.reversed()), within);
    QCOMPARE(KCutPath::within(a.reversed(), b), within);
}

void TestCutPathRelate::containsPoint_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<bool>("inside");
    QTest::newRow("circle centre") << circle(10) << QPointF(0, 0) << true;
    QTest::newRow("on the circle") << circle(10) << QPointF(10, 0) << false;
    QTest::newRow("outside the circle") << circle(10) << QPointF(11, 0) << false;
    QTest::newRow("square inside") << cwSquare() << QPointF(3, 7) << true;
    QTest::newRow("square edge") << cwSquare() << QPointF(10, 5) << false;
    QTest::newRow("square corner") << cwSquare() << QPointF(0, 0) << false;
    QTest::newRow("square outside") << cwSquare() << QPointF(-1, 5) << false;
    // The notch point lies within the 10 x 10 bounding box of the L, so a test of the box alone
    // would wrongly accept it.
    QTest::newRow("L notch") << lShape() << QPointF(7.5, 7.5) << false;
    QTest::newRow("L arm") << lShape() << QPointF(2.5, 7.5) << true;
    QTest::newRow("empty") << KCutPath() << QPointF(0, 0) << false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("point not a number") << circle(10) << QPointF(nan, 0) << false;
    QTest::newRow("point at infinity") << circle(10) << QPointF(inf, -inf) << false;
}

void TestCutPathRelate::containsPoint()
{
    QFETCH(KCutPath, path);
    QFETCH(QPointF, p);
    QFETCH(bool, inside);
    QCOMPARE(path.containsPoint(p), inside);
    QCOMPARE(path.reversed().containsPoint(p), inside);
    QCOMPARE(KCutPath::containsPoint(path.containmentRing(), p), inside);
}

void TestCutPathRelate::convexHull_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<int>("edges");
    QTest::addColumn<double>("area");
    // The hull replaces the two notch edges with one from (10, 5) to (5, 10). That adds a triangle
    // of 5 * 5 / 2 = 12.5 to the L's 75, giving 87.5 and five edges.
    QTest::newRow("L shape spans its notch") << lShape() << 5 << 87.5;
    QTest::newRow("reversed L") << lShape().reversed() << 5 << 87.5;
    QTest::newRow("square") << cwSquare() << 4 << 100.0;
    QTest::newRow("two points") << polyline({{0, 0}, {5, 5}}) << 2 << 0.0;
    QTest::newRow("one point") << KCutPath{KEdge::makePoint(QPointF(1, 1))} << 0 << 0.0;
    QTest::newRow("empty") << KCutPath() << 0 << 0.0;
}

void TestCutPathRelate::convexHull()
{
    QFETCH(KCutPath, path);
    QFETCH(int, edges);
    QFETCH(double, area);
    const KCutPath hull = path.convexHull();
    if (edges >= 0)
        QCOMPARE(hull.size(), edges);
    if (hull.isEmpty())
        return;
    QVERIFY(hull.isClosed(1e-12));
    for (const KEdge& e : hull)
        QVERIFY(e.length() > 0);
    for (const KEdge& e : hull) {
        QVERIFY(!e.isArc());
        QCOMPARE(e.flags(), quint16(0));
    }
    QVERIFY(std::fabs(hull.area() - area) < 1e-9);
    // Every point of the path lies inside the hull or on it.
    for (const QPointF& p : path.toPolygon(0.05))
        QVERIFY(hull.containsPoint(p) || hull.nearestPosition(p).found);
    const KCutPath circleHull = circle(10).convexHull();
    // The hull of a circle is its outline sampled at 0.05.
    QVERIFY(std::fabs(circleHull.area() - circle(10).discretized(0.05).area()) < 1e-9);
}

// Provides main without creating an application object, so code under test must not rely on one.
// The moc include below has to stay, since the class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestCutPathRelate)
#include "test_cutpathrelate.moc"
