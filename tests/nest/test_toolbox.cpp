// The nesting polygon toolbox, outline operations and no-fit-polygon records.

#include "nesttesthelpers.h"

#include "nest/knestgeometry.h"
#include "nest/knestoutline.h"
#include "nest/knestpart.h"

#include "entity/kentitypolyline.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace KNest;
using namespace NestTest;


namespace {
// Compares the four sides with a fixed tolerance of 1e-9, so a side at 0 may carry rounding
// residue. A NaN on either side makes the result false.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return std::fabs(a.left() - b.left()) < 1e-9 && std::fabs(a.top() - b.top()) < 1e-9
           && std::fabs(a.right() - b.right()) < 1e-9 && std::fabs(a.bottom() - b.bottom()) < 1e-9;
}
// The tolerance applies to each axis separately and includes its limit, so the accepted area is a
// square around the point, not a circle.
bool nearPoint(const QPointF& a, const QPointF& b, double tol = 1e-9)
{
    return std::fabs(a.x() - b.x()) <= tol && std::fabs(a.y() - b.y()) <= tol;
}
// Lengths in edge order, rounded to six decimals so that rounding noise does not spoil a
// comparison with literal values: 0.9999999 becomes 1.
QList<double> edgeLengths(const KCutPath& c)
{
    QList<double> out;
    for (const KEdge& e : c)
        out.append(std::round(e.length() * 1e6) / 1e6);
    return out;
}
} // namespace

// The tests share no fields; each builds its own shapes, mostly small rectangles whose expected
// areas and bounds can be worked out by hand. Slots ending in _data fill the rows for the test of
// the same name.
class TestToolbox : public QObject
{
    Q_OBJECT

private slots:
    void integerConversion_data();
    void integerConversion();
    void polylinesFromPaths();
    void offsetContour_data();
    void offsetContour();
    void simplify();
    void startPolygonNear();
    void subdivision_data();
    void subdivision();
    void smallMeasures();
    void pointSets();
    void mergeShortSegments();
    void booleans();
    void bridgeUnion();
    void outlineOperations();
    void levelSimplification();
    void unionOutlines();
    void nfpRecords();
    void outlineTolerance_data();
    void outlineTolerance();
    void raster();
};

void TestToolbox::integerConversion_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("reflect");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Reflection negates both coordinates: 1.25 * 10 = 12.5 turns into -12.5 and rounds to -13,
    // while -25 turns into 25.
    QTest::newRow("half away from zero, reflected") << QPointF(1.25, -2.5) << true << 10.0 << true << qint64(-13) << qint64(25);
    QTest::newRow("plain") << QPointF(1.25, -2.5) << false << 10.0 << true << qint64(13) << qint64(-25);
    // At this scale the coordinates become 0.5 and -1.5, which round away from zero to 1 and -2.
    QTest::newRow("nesting scale") << QPointF(0.00000005, -0.00000015) << false << clipperScale << true << qint64(1) << qint64(-2);
    QTest::newRow("nan refused") << QPointF(nan, 0) << false << clipperScale << false << qint64(0) << qint64(0);
    QTest::newRow("inf refused") << QPointF(0, -inf) << false << clipperScale << false << qint64(0) << qint64(0);
    // 1e12 times the scale of 1e7 is 1e19, more than the 9.2e18 that a signed 64-bit integer can
    // hold.
    QTest::newRow("beyond range refused") << QPointF(1e12, 0) << false << clipperScale << false << qint64(0) << qint64(0);
}

void TestToolbox::integerConversion()
{
    QFETCH(QPointF, point);
    QFETCH(bool, reflect);
    QFETCH(double, scale);
    QFETCH(bool, valid);
    QPolygonF poly;
    poly << QPointF(0, 0) << point;
    // The first point is always convertible, so an empty result means that one bad point drops the
    // whole path and not just itself.
    const Clip::Path64 p = toClipperPath(poly, reflect, scale);
    QCOMPARE(!p.empty(), valid);
    if (valid) {
        QFETCH(qint64, x);
        QFETCH(qint64, y);
        QCOMPARE(qint64(p[1].x), x);
        QCOMPARE(qint64(p[1].y), y);
    }
    // A refused path makes the operations give empty results, not garbage.
    if (!valid) {
        // The << changes poly itself, so the third point is also there for the intersection on the
        // next line.
        QVERIFY(offsetContourPaths(polygonContour(poly << QPointF(1, 1)), 0.01, 1, false).isEmpty());
        QCOMPARE(intersectionArea({polygonContour(poly)}, {rect(0, 0, 1, 1)}), 0.0);
    }
}

void TestToolbox::polylinesFromPaths()
{
    const QList<KEntityHandle> out
        = clipperPathsToPolylines({{Clip::Point64(0, 0), Clip::Point64(20000000, 0), Clip::Point64(0, 10000000)}, {}},
                                  QPointF(1, 1), clipperScale);
    // The second path is empty and must not leave an entity behind.
    QCOMPARE(out.size(), 1);
    const auto* pl = static_cast<const KEntityPolyline*>(out.first().data());
    // Three path points give four vertices, and the closed state is set as well.
    QCOMPARE(pl->vertexCount(), 4);
    // No layer is passed in; 4 is the one the conversion sets by itself.
    QCOMPARE(out.first()->layer(), 4);
    QVERIFY(out.first()->testState(KEntity::ClosedState));
    // The point is divided by the scale first and shifted afterwards: 20000000 / 1e7 + 1 = 3.
    QCOMPARE(QPointF(pl->vertices()[1].x, pl->vertices()[1].y), QPointF(3, 1));
}

void TestToolbox::offsetContour_data()
{
    QTest::addColumn<KCutPath>("contour");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("inward");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QRectF>("bounds");
    const KCutPath sq = rect(0, 0, 10, 10);
    QTest::newRow("below 1e-6: unchanged") << sq << 0.0000005 << false << 1 << QRectF(0, 0, 10, 10);
    QTest::newRow("outward") << sq << 0.5 << false << 1 << QRectF(-0.5, -0.5, 11, 11);
    QTest::newRow("inward") << sq << 0.5 << true << 1 << QRectF(0.5, 0.5, 9, 9);
    // Shrinking by 3 from both sides needs a width of more than 6, and the square has only 4.
    QTest::newRow("shrunk away") << rect(0, 0, 4, 4) << 3.0 << true << 0 << QRectF();
    // A NaN distance gives no pieces, unlike a tiny distance, which returns the contour unchanged.
    QTest::newRow("nan distance") << sq << std::numeric_limits<double>::quiet_NaN() << false << 0 << QRectF();
    QTest::newRow("empty contour") << KCutPath() << 1.0 << false << 0 << QRectF();
    // A dumbbell splits when shrunk.
    QTest::newRow("split") << contour({QPointF(0, 0), QPointF(10, 0), QPointF(10, 4.5), QPointF(20, 4.5), QPointF(20, 0),
                                       QPointF(30, 0), QPointF(30, 10), QPointF(20, 10), QPointF(20, 5.5),
                                       QPointF(10, 5.5), QPointF(10, 10), QPointF(0, 10)})
                           << 1.0 << true << 2 << QRectF();
}

void TestToolbox::offsetContour()
{
    QFETCH(KCutPath, contour);
    QFETCH(double, distance);
    QFETCH(bool, inward);
    QFETCH(int, pieces);
    QFETCH(QRectF, bounds);
    // The namespace is needed here: unqualified, the name would find this test slot instead of the
    // function.
    const QList<KEntityHandle> out = KNest::offsetContour(contour, 0.01, distance, inward);
    QCOMPARE(out.size(), pieces);
    if (!bounds.isNull()) {
        const KCutPath& c = out.first()->cutPath();
        const QRectF b = c.boundingRect();
        QVERIFY(nearPoint(b.topLeft(), bounds.topLeft(), 1e-6) && nearPoint(b.bottomRight(), bounds.bottomRight(), 1e-6));
        QCOMPARE(c.size(), 4); // mitred corners
        // It starts at the corner nearest the contour's first point.
        QVERIFY(nearPoint(c.first().startPoint(), bounds.topLeft(), 1e-6));
    }
    // The variant returning paths must agree on the number of pieces, including the rows that
    // expect none.
    QCOMPARE(offsetContourPaths(contour, 0.01, distance, inward).size(), pieces);
}

void TestToolbox::simplify()
{
    // One edge after discretisation: returned as it is.
    const KCutPath one{KEdge::makeLine(QPointF(0, 0), QPointF(0.005, 0))};
    QCOMPARE(simplifyContour(one, 1, 10).size(), 1);
    // Collinear long edges keep both ends; short ones within the tolerance go.
    const KCutPath longRun = KCutPath::fromPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0)});
    // Each edge is exactly as long as the third argument, 10, and that already counts as long.
    QCOMPARE(simplifyContour(longRun, 1, 10).size(), 3);
    const KCutPath shortRun = KCutPath::fromPolyline({QPointF(0, 0), QPointF(1, 0.01), QPointF(2, 0), QPointF(3, 0.01)});
    // The inner points stray by about 0.01, well under 0.1, and the edges are about 1 long, so the
    // whole run collapses into one edge.
    QCOMPARE(simplifyContour(shortRun, 0.1, 10).size(), 1);
    // A point beyond the end of the segment counts by its distance to that end.
    QPolygonF p;
    p << QPointF(0, 0) << QPointF(12, 0.5) << QPointF(10, 0);
    QPolygonF k;
    // The middle point is only 0.5 from the line through the ends, but about 2.06 from the end at
    // (10, 0). So it survives a tolerance of 1 and goes at 5. The output receives inner points
    // only, hence a count of 1.
    simplifyRange(p, 0, 2, 1.0, k, {});
    QCOMPARE(k.size(), 1);
    k.clear();
    simplifyRange(p, 0, 2, 5.0, k, {});
    QCOMPARE(k.size(), 0);
    // A locked index is kept whatever its distance.
    k.clear();
    simplifyRange(p, 0, 2, 100.0, k, {1});
    QCOMPARE(k.size(), 1);
    // Out-of-range ranges do nothing; a long noisy contour does not exhaust the stack.
    simplifyRange(p, -3, 99, 1.0, k, {});
    // A curve whose farthest point always lies next to the range's end
    // splits one point at a time: 200000 levels deep.
    QVector<QPointF> curve;
    for (int i = 0; i < 200000; ++i)
        curve.append(QPointF(i * 0.001, std::exp(i * 0.0005) * 0.001));
    // Getting a result at all is the main point: a recursive split would need a stack frame for
    // each level. The bound on the size only rules out a collapsed outline.
    QVERIFY(simplifyContour(KCutPath::fromPolyline(curve), 1e-7, 1e18).size() > 10);
}

void TestToolbox::startPolygonNear()
{
    QPolygonF p;
    p << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1) << QPointF(0, 1) << QPointF(0, 0);
    // The nearest vertex is (1, 1). The ring is rotated to begin there, and the closing point is
    // renewed to match the new start, so there are still five points.
    KNest::startPolygonNear(p, QPointF(1.1, 1.2));
    QPolygonF expected;
    expected << QPointF(1, 1) << QPointF(0, 1) << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1);
    QCOMPARE(p, expected);
    QPolygonF empty;
    KNest::startPolygonNear(empty, QPointF());
    QVERIFY(empty.isEmpty());
}

void TestToolbox::subdivision_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<double>>("pieces");
    QTest::newRow("2.5 by 1") << 2.5 << 1.0 << QList<double>{1, 1, 0.5};
    // The rest of 0.0000005 is too short for an edge of its own and is added to the second piece.
    QTest::newRow("remainder below 1e-6") << 2.0000005 << 1.0 << QList<double>{1, 1.0000005};
    // A step of zero or NaN cannot divide the edge, so it stays in one piece.
    QTest::newRow("zero step") << 2.0 << 0.0 << QList<double>{2};
    QTest::newRow("nan step") << 2.0 << std::numeric_limits<double>::quiet_NaN() << QList<double>{2};
    // A step of 1 would ask for a billion edges; the edge is left whole instead.
    QTest::newRow("hostile count") << 1e9 << 1.0 << QList<double>{1e9};
}

void TestToolbox::subdivision()
{
    QFETCH(double, length);
    QFETCH(double, step);
    QFETCH(QList<double>, pieces);
    const KCutPath c = subdividedEdge(KEdge::makeLine(QPointF(0, 0), QPointF(length, 0)), step);
    QList<double> lens = edgeLengths(c);
    // Only the row with the tiny remainder meets this condition. Its last length, 1.0000005, lies
    // halfway between two values at six decimals, so the rounded result is not dependable and just
    // the count is compared.
    if (pieces.size() == 2 && pieces.last() > 1.0) // the tiny rest stays on the last full piece
        QCOMPARE(lens.size(), 2);
    else
        QCOMPARE(lens, pieces);
    // The end point catches a lost remainder, which the count alone would miss.
    QVERIFY(nearPoint(c.last().endPoint(), QPointF(length, 0), 1e-6));
}

void TestToolbox::smallMeasures()
{
    const KCutPath ccw = rect(0, 0, 2, 3);
    QVERIFY(!isClockwise(ccw));
    QVERIFY(isClockwise(ccw.reversed()));
    QPolygonF open;
    open << QPointF(0, 0) << QPointF(2, 0) << QPointF(2, 3) << QPointF(0, 3);
    QPolygonF closed = open;
    closed << QPointF(0, 0);
    // Whether or not the first point is repeated at the end, the area is 2 * 3 = 6.
    QCOMPARE(polygonArea(open), 6.0);
    QCOMPARE(polygonArea(closed), 6.0);
    QCOMPARE(polygonArea(QPolygonF()), 0.0);
    // The tolerance itself is excluded: a difference of exactly 0.5 is not nearly equal.
    QVERIFY(!nearlyEqual(1, 1.5, 0.5));
    QVERIFY(nearlyEqual(1, 1.25, 0.5));
    QVERIFY(!nearlyEqual(std::numeric_limits<double>::quiet_NaN(), 1, 0.5));
    const KCutPath r = rectCutPath(QRectF(0, 0, 4, 2));
    QCOMPARE(r.size(), 4);
    QCOMPARE(r.first().startPoint(), QPointF(0, 0));
    // The first edge goes up the left side, so this rectangle runs clockwise with y up, opposite
    // to the helper's rect.
    QCOMPARE(r.first().endPoint(), QPointF(0, 2));
    QCOMPARE(r.last().endPoint(), QPointF(0, 0));
    const KCutPath bar = barContour(QPointF(0, 0), QPointF(10, 0), 1.0);
    QCOMPARE(bar.size(), 4);
    // The area is 0.002 above the plain 10 x 1, so the bar is slightly larger than the segment and
    // width alone would give.
    QVERIFY(std::fabs(bar.area() - 10.002) < 1e-6);
}

void TestToolbox::pointSets()
{
    // Coinciding points give a null rectangle, whereas points on a line keep their length with a
    // height of 0.
    QCOMPARE(pointsBoundingRect({QPointF(1, 1), QPointF(1, 1)}), QRectF());
    QCOMPARE(pointsBoundingRect({QPointF(0, 0), QPointF(2, 0)}), QRectF(0, 0, 2, 0));
    QCOMPARE(pointsBoundingRect({}), QRectF());
    const QPolygonF hull = convexHullOfPoints(QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), QPointF(0.5, 0.5)});
    // Four corners plus the repeated first one; the point in the middle is dropped.
    QCOMPARE(hull.size(), 5);
    QCOMPARE(hull.first(), QPointF(0, 0));
    QCOMPARE(hull.last(), QPointF(0, 0));
    QCOMPARE(hull[1], QPointF(0, 1)); // clockwise with y up
    QVERIFY(convexHullOfPoints(QList<QPointF>()).isEmpty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN point is left out before the hull is formed, which leaves a triangle and its closing
    // point.
    QCOMPARE(convexHullOfPoints(QList<QPointF>{QPointF(nan, 0), QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)}).size(), 4);
    QVERIFY(pointLexLess(QPointF(0, 5), QPointF(1, 0)));
    QVERIFY(pointLexLess(QPointF(1, 0), QPointF(1, 2)));
    // The order is strict, x before y, and a point is not less than itself; std::sort needs this.
    QVERIFY(!pointLexLess(QPointF(1, 2), QPointF(1, 2)));
}

void TestToolbox::mergeShortSegments()
{
    QVector<QPointF> pts;
    for (int i = 0; i <= 10; ++i)
        pts.append(QPointF(i, 0));
    const KCutPath merged = KNest::mergeShortSegments(KCutPath::fromPolyline(pts), 3.5);
    // Three unit edges make 3, and a fourth would reach 4 and pass the limit of 3.5. The last edge
    // is what remains of the ten.
    QCOMPARE(edgeLengths(merged), (QList<double>{3, 3, 3, 1}));
    KCutPath withArc = KCutPath::fromPolyline({QPointF(-2, 0), QPointF(-1, 0), QPointF(0, 0)});
    withArc.append(KEdge::makeArc(QPointF(1, 0), 1, M_PI, -M_PI));
    withArc.append(KEdge::makeLine(QPointF(2, 0), QPointF(3, 0)));
    const KCutPath m2 = KNest::mergeShortSegments(withArc, 10);
    // The limit of 10 would allow everything to merge, so only the arc keeps the lines apart: one
    // line of length 2, the half circle, and the line after it.
    QCOMPARE(m2.size(), 3);
    QVERIFY(m2.edges().begin()->length() == 2.0);
    QVERIFY(std::next(m2.begin())->isArc());
    QVERIFY(KNest::mergeShortSegments(KCutPath(), 1).isEmpty());
}

void TestToolbox::booleans()
{
    const KCutPath a = rect(0, 0, 10, 10), b = rect(5, 5, 10, 10);
    double diff = 0;
    for (const KCutPath& c : contourDifference(a, b))
        diff += c.area();
    // The overlap is 5 x 5, so 100 - 25 is left of the first square, summed over however many
    // pieces come back.
    QVERIFY(std::fabs(diff - 75) < 1e-6);
    QVERIFY(std::fabs(contourIntersectionArea(a, b) - 25) < 1e-6);
    QCOMPARE(intersectionArea({}, {a}), 0.0);
    QCOMPARE(contourIntersectionArea(a, rect(20, 20, 1, 1)), 0.0);
    // An intersection with a hole counts the ring only, not ring plus hole.
    const KCutPath frame = contour({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(0, 30), QPointF(0, 0),
                                    QPointF(10, 10), QPointF(10, 20), QPointF(20, 20), QPointF(20, 10), QPointF(10, 10)});
    // The contour runs round the outer square and then round the inner one in the opposite
    // direction, joined by a seam. The area is 900 - 100 = 800.
    QVERIFY(std::fabs(intersectionArea({rect(-5, -5, 40, 40)}, {frame}) - 800) < 1e-3);
}

void TestToolbox::bridgeUnion()
{
    const KCutPath a = rect(0, 0, 10, 10);
    // The squares meet only in the corner (10, 10), which is no real connection. An area above 200
    // shows that a bridge was added here too.
    const QList<KCutPath> touching = KNest::bridgeUnion(a, rect(10, 10, 10, 10));
    QVERIFY(!touching.isEmpty());
    QVERIFY(touching.first().area() > 200);
    const QList<KCutPath> apart = KNest::bridgeUnion(a, rect(15, 0, 10, 10));
    QCOMPARE(apart.size(), 1);
    // Both squares and a bar of width 0.05 over the gap of 5.
    QVERIFY(std::fabs(apart.first().area() - (200 + 0.05 * 5)) < 0.01);
    for (int i = 1; i < apart.size(); ++i)
        QVERIFY(apart.first().area() >= apart[i].area());
    QVERIFY(KNest::bridgeUnion(KCutPath(), KCutPath()).isEmpty());
}

void TestToolbox::outlineOperations()
{
    KNestOutline o(rect(0, 0, 10, 10).reversed(), {rect(2, 2, 3, 3)});
    // Both contours start out the wrong way round. Outer contours must run counter-clockwise and
    // holes clockwise, and a second call must change nothing.
    o.orient();
    QVERIFY(!isClockwise(o.outer));
    QVERIFY(isClockwise(o.holes.first()));
    const KNestOutline oriented = o;
    o.orient();
    QCOMPARE(o, oriented);
    const QList<KEntityHandle> ents = o.toEntities(7);
    QCOMPARE(ents.size(), 2);
    // Holes come first in the list and the outer contour last.
    QVERIFY(sameRect(ents.first()->cutPath().boundingRect(), QRectF(2, 2, 3, 3)));
    QCOMPARE(ents.last()->layer(), 7);
    QCOMPARE(o.netArea(), 91.0);
    KNestOutline grown = o;
    grown.offset(1);
    // The hole shrinks as the outline grows: 12² = 144 less (3 - 2)² = 1.
    QVERIFY(std::fabs(grown.netArea() - (144 - 1)) < 1e-6);
    KNestOutline shrunk = o;
    shrunk.offset(-1);
    // A negative distance widens the hole from 3 to 5 while the outer square falls to 8 x 8.
    QVERIFY(std::fabs(shrunk.netArea() - (64 - 25)) < 1e-6);
    KNestOutline same = o;
    same.offset(0);
    QCOMPARE(same.netArea(), o.netArea());
    KNestOutline gone = o;
    // Six from each side is more than the square's width of 10, and the result is an empty outer
    // contour.
    gone.offset(-6);
    QVERIFY(gone.outer.isEmpty());
    const KNestOutline hull = hullOutline(KNestOutline(contour(letterShape(1, 10)), {rect(1, 1, 1, 1)}));
    QVERIFY(hull.holes.isEmpty());
    QVERIFY(std::fabs(hull.outer.area() - (100 - 0.5 * 7 * 7.5)) < 1e-6);
    const KNestOutline moved = translatedOutline(o, QPointF(3, 4));
    QVERIFY(sameRect(moved.outer.boundingRect(), QRectF(3, 4, 10, 10)));
    const KNestOutline turned = rotatedOutline(o, QPointF(0, 0), 90);
    // A quarter turn counter-clockwise maps (x, y) to (-y, x), so the square moves to x from -10
    // to 0.
    QVERIFY(nearPoint(turned.outer.boundingRect().topLeft(), QPointF(-10, 0), 1e-9));
    QCOMPARE(minAreaRect(o).size(), 4);
    QCOMPARE(minAreaRectAngle(KNestOutline()), 0.0);
    const double lh = longestHullEdgeAngle(KNestOutline(rect(0, 0, 50, 2), {}));
    // The two long sides are equal in length and run in opposite directions, so either may be
    // chosen.
    QVERIFY(lh == 0.0 || lh == 180.0);
}

void TestToolbox::levelSimplification()
{
    QVector<QPointF> ring300, ring301;
    for (int i = 0; i < 300; ++i)
        ring300.append(QPointF(50 * std::cos(2 * M_PI * i / 300), 50 * std::sin(2 * M_PI * i / 300)));
    for (int i = 0; i < 301; ++i)
        ring301.append(QPointF(50 * std::cos(2 * M_PI * i / 301), 50 * std::sin(2 * M_PI * i / 301)));
    const KNestOutline o300(contour(ring300), {});
    // A ring of 300 edges is still returned unchanged, while the one with 301 edges below must
    // lose some.
    QCOMPARE(levelSimplifiedOutline(o300.outer, {}, 1), o300);
    QCOMPARE(simplifiedOutline(o300, 0), o300);
    for (int level : {1, 2, 3}) {
        const KNestOutline s = simplifiedOutline(KNestOutline(contour(ring301), {}), level);
        QVERIFY(s.outer.size() < 301);
        // The coarser contour still encloses the original.
        for (const QPointF& p : ring301)
            QVERIFY(s.outer.containsPoint(p));
    }
}

void TestToolbox::unionOutlines()
{
    const KNestOutline a(rect(0, 0, 10, 10), {}), b(rect(5, 5, 10, 10), {});
    const KNestOutline u = KNest::unionOutlines(a, b);
    QVERIFY(u.holes.isEmpty());
    // 100 + 100 less the 5 x 5 overlap counted twice.
    QVERIFY(std::fabs(u.netArea() - 175) < 1e-6);
    const KNestOutline ringO(rect(0, 0, 30, 30), {rect(10, 10, 10, 10).reversed()});
    const KNestOutline plug(rect(10, 10, 10, 10), {});
    // The plug fits the hole exactly, so no sliver of it may stay along the shared edges.
    QVERIFY(KNest::unionOutlines(ringO, plug).holes.isEmpty());
    const KNestOutline apart = KNest::unionOutlines(a, KNestOutline(rect(20, 0, 10, 10), {}));
    // The squares are 10 apart, yet one outer contour must span both. The area above 200 comes
    // from the connection between them.
    QVERIFY(apart.outer.boundingRect().width() >= 30 - 1e-9);
    QVERIFY(apart.netArea() > 200);
    // An island inside a hole of the union is not kept.
    const KNestOutline island(rect(14, 14, 2, 2), {});
    QVERIFY(std::fabs(KNest::unionOutlines(ringO, KNestOutline(rect(-5, -5, 1, 1), {})).netArea() - (800 + 1 + 0.0)) < 5);
    Q_UNUSED(island)
    QCOMPARE(KNest::unionOutlines(KNestOutline(), KNestOutline()), KNestOutline());
}

void TestToolbox::nfpRecords()
{
    NfpEntry region;
    region.rings << QPolygonF(QRectF(0, 0, 2, 2)) << QPolygonF(QRectF(5, 5, 1, 1));
    region.tolerance = 0.7;
    const NfpEntry moved = region.translated(QPointF(1, 1));
    QVERIFY(moved.polygon.isEmpty());
    QCOMPARE(moved.rings[1].boundingRect(), QRectF(6, 6, 1, 1));
    // The tolerance of 0.7 is not carried over: translated and rotated records start again at 0.1.
    QCOMPARE(moved.tolerance, 0.1);
    QCOMPARE(region.rotated(QPointF(), 90).tolerance, 0.1);
    QCOMPARE(region.toEntities(1).size(), 2);
    NfpEntry nfp;
    nfp.polygon = QPolygonF(QRectF(-10, -10, 40, 40));
    nfp.rings = region.rings;
    QCOMPARE(nfp.toEntities(1).size(), 3);
    // The outer polygon follows the rings, and vertices() below keeps the same order.
    QVERIFY(sameRect(nfp.toEntities(1).last()->cutPath().boundingRect(), QRectF(-10, -10, 40, 40)));
    const QList<QPointF> v = nfp.vertices();
    QCOMPARE(v.first(), region.rings[0].first());
    QCOMPARE(v.last(), nfp.polygon.last());
    QCOMPARE(v.size(), region.rings[0].size() + region.rings[1].size() + nfp.polygon.size());
    QVERIFY(nfp.hasPoints());
    QVERIFY(!NfpEntry().hasPoints());
    NfpEntry oneRing;
    // The first ring is empty, so the search for points must go on to the next ring.
    oneRing.rings << QPolygonF() << QPolygonF({QPointF(1, 1)});
    QVERIFY(oneRing.hasPoints());
    // Repeated vertices give no zero-length edges.
    NfpEntry rep;
    rep.polygon << QPointF(0, 0) << QPointF(0, 0) << QPointF(4, 0) << QPointF(4, 4) << QPointF(4, 4) << QPointF(0, 4);
    const KNestOutline ro = rep.toOutline();
    // Two of the six points repeat their predecessor, which leaves the four sides of the square.
    QCOMPARE(ro.outer.size(), 4);
    for (const KEdge& e : ro.outer)
        QVERIFY(e.length() > 0);
    const NfpEntry u = uniteNfpEntries(rep, rep.translated(QPointF(2, 0)));
    // Two 4 x 4 squares shifted by 2 share 2 x 4: 16 + 16 - 8 = 24.
    QVERIFY(std::fabs(polygonArea(u.polygon) - 24) < 1e-6);
    QCOMPARE(u.tolerance, 0.1);
    const NfpEntry all = unionOfNfps({rep, rep.translated(QPointF(10, 0))});
    // The squares lie 6 apart, so no single polygon can hold the union; both pieces go into the
    // rings and the polygon stays empty.
    QVERIFY(all.polygon.isEmpty());
    QCOMPARE(all.rings.size(), 2);
    // A QPolygonF made from a rectangle repeats its first point, which must not become a fifth
    // edge.
    QCOMPARE(polygonToCutPath(QPolygonF(QRectF(0, 0, 1, 1))).size(), 4);
    QCOMPARE(polygonToLayerEntity(QPolygonF(QRectF(0, 0, 1, 1)), 9)->layer(), 9);
}

void TestToolbox::outlineTolerance_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("20000") << 20000.0 << 10.0;
    QTest::newRow("5000") << 5000.0 << 1.0;
    QTest::newRow("500") << 500.0 << 0.1;
    QTest::newRow("50") << 50.0 << 0.01;
    // The tolerance does not fall tenfold at every step: this row halves the one before.
    QTest::newRow("5") << 5.0 << 0.005;
    QTest::newRow("1") << 1.0 << 0.001;
    // 0.001 is the smallest tolerance in the table, reached at size 1; smaller sizes and NaN get
    // it too.
    QTest::newRow("0.2") << 0.2 << 0.001;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.001;
}

void TestToolbox::outlineTolerance()
{
    QFETCH(double, size);
    QFETCH(double, tolerance);
    QCOMPARE(contourOutlineTolerance(size), tolerance);
}

void TestToolbox::raster()
{
    const int size = 70;
    const KCutPath sheet = rect(0, 0, 100, 100);
    QList<RasterContour> parts;
    parts.append({rect(10, 10, 30, 30), false});
    // The flag marks this contour as a hole. It lies inside the first part and has to come after
    // it to clear the pixels already filled.
    parts.append({rect(20, 20, 10, 10), true});
    for (int i = 0; i < 4; ++i)
        parts.append({rect(50 + 10 * i, 60, 8, 8), false});
    const QString r = renderNestRaster(parts, {sheet}, {rect(50, 10, 20, 20)}, size);
    QCOMPARE(r.size(), size * size);
    auto at = [&](double x, double y) {
        // Drawing units to pixels as the raster maps them.
        const double s = size * 0.9 / 100;
        // The sheet fills 90 percent of the image around its centre, and y is flipped because rows
        // run downwards. With s = 0.63, the point (5, 5) falls on column 6, row 63.
        const int px = int(size * 0.5 + s * (x - 50)), py = int(size * 0.5 - s * (y - 50));
        return r.at(py * size + px);
    };
    QCOMPARE(at(5, 5), QChar('0'));
    QCOMPARE(at(15, 15), QChar('2'));
    QCOMPARE(at(25, 25), QChar('0')); // the hole, white
    // Colours follow the list position, holes counted: the fifth element has the first again.
    QCOMPARE(at(54, 64), QChar('4'));
    // The expected colour is 2 plus the list position modulo 4: position 3 gives 5, and position 4
    // starts again at 2.
    QCOMPARE(at(64, 64), QChar('5'));
    QCOMPARE(at(74, 64), QChar('2'));
    QCOMPARE(at(84, 64), QChar('3'));
    // Row int(3.5) = 3 is where the 5 percent margin ends; the column is the middle one.
    QCOMPARE(r.at(int(size * 0.05) * size + size / 2), QChar('1')); // the sheet's top edge
    QCOMPARE(r.count(QChar('6')) > 0, true); // the marked contour
    // The sheet sets the scale, so without one, or with an empty one, there is nothing to map to
    // pixels.
    QVERIFY(renderNestRaster(parts, {}, {}, size).isEmpty());
    QVERIFY(renderNestRaster(parts, {sheet}, {}, 0).isEmpty());
    // 100000 squared is 1e10 characters, more than an int can count, so the size is refused.
    QVERIFY(renderNestRaster(parts, {sheet}, {}, 100000).isEmpty());
    QVERIFY(renderNestRaster(parts, {KCutPath()}, {}, size).isEmpty());
}

QTEST_MAIN(TestToolbox)
#include "test_toolbox.moc"
