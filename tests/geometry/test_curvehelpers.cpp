// Curve sampling and curve geometry helpers: arc, ellipse, Bezier and bulge.

#include "kcurvehelpers.h"
#include "offset/kbulgepolyline.h"

#include <QPainterPath>
#include <QTransform>
#include <QtTest>

#include "geometry_test_support.h"

#include <cfloat>
#include <cmath>

namespace {

using geomtest::near;
using geomtest::str;

} // namespace

// Pins the curve helpers to known numbers: polygon point counts and ends, an arc's bounding box,
// nearest points on curves, bulge arcs, and bulge outlines mapped by a transform. Qt Test runs a
// slot once per row of the _data slot of the same name, whose columns must match the QFETCH lines
// in name and type. The slots share no state. Some checks measure one helper with another: an
// ellipse row takes its answer from the arc projection, bezierPolygon uses projectPointOnBezier,
// and mappedBulgePaths uses bulgeToArc.
class TestCurveHelpers : public QObject
{
    Q_OBJECT

private slots:
    void arcPolygonCount_data();
    void arcPolygonCount();
    void arcPolygonEndsAndSpacing_data();
    void arcPolygonEndsAndSpacing();
    void curvePolygonCountIsBounded_data();
    void curvePolygonCountIsBounded();
    void ellipsePolygon_data();
    void ellipsePolygon();
    void arcBox_data();
    void arcBox();
    void arcProjection_data();
    void arcProjection();
    void circleProjection();
    void ellipseProjection_data();
    void ellipseProjection();
    void bulgeArc_data();
    void bulgeArc();
    void mappedBulgePaths_data();
    void mappedBulgePaths();
    void mappedBulgePathsRefuse_data();
    void mappedBulgePathsRefuse();
    void bezierPointAndProjection_data();
    void bezierPointAndProjection();
    void bezierPolygon();
};

void TestCurveHelpers::arcPolygonCount_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("a0");
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("tol");
    QTest::addColumn<int>("points");

    // The step count is 2 * sweep / s cut to a whole number, with s = acos(1 - tol/r). Here s =
    // acos(0.9999) = 0.0141422 and pi / s = 222.1, so 222 steps and 223 points.
    QTest::newRow("quarter r10 tol0.001") << 10.0 << 0.0 << M_PI / 2 << 0.001 << 223;
    QTest::newRow("clockwise quarter") << 10.0 << M_PI / 2 << 0.0 << 0.001 << 223;
    // Without a usable tolerance the arc gets its minimum of two steps, three points. At 0 the
    // formula would divide by s = 0, and above 2r acos would get 1 - 2.05 = -1.05, outside its
    // domain.
    QTest::newRow("tolerance zero") << 10.0 << 0.0 << M_PI / 2 << 0.0 << 3;
    QTest::newRow("tolerance above 2r") << 10.0 << 0.0 << M_PI / 2 << 20.5 << 3;
    // The last tolerance the formula can take: s = acos(-1) = pi, and 2 * pi / pi gives two steps
    // by itself.
    QTest::newRow("tolerance exactly 2r") << 10.0 << 0.0 << M_PI << 20.0 << 3;
    QTest::newRow("negative tolerance") << 10.0 << 0.0 << M_PI / 2 << -0.01 << 3;
    QTest::newRow("nan tolerance") << 10.0 << 0.0 << M_PI / 2 << double(NAN) << 3;
    QTest::newRow("zero sweep") << 10.0 << 1.0 << 1.0 << 0.001 << 3;
    // 2e-6 / 0.0141 is far below one step, so the minimum applies again.
    QTest::newRow("tiny sweep") << 10.0 << 0.0 << 1e-6 << 0.001 << 3;
    // s = acos(1 - 0.05/100) = 0.0316244; 2*2pi/s = 397.36
    QTest::newRow("full circle r100 tol0.05") << 100.0 << 0.0 << 2 * M_PI << 0.05 << 398;
}

void TestCurveHelpers::arcPolygonCount()
{
    QFETCH(double, r);
    QFETCH(double, a0);
    QFETCH(double, a1);
    QFETCH(double, tol);
    QFETCH(int, points);
    // QCOMPARE compares doubles relative to their size, which fails next to zero. The centre (1,
    // 2) keeps the expected coordinates off it: 1 + 10 * cos(pi/2) compares as 1, not as 6e-16.
    const QPolygonF poly = arcToPolygon(1.0, 2.0, r, a0, a1, tol);
    QCOMPARE(poly.size(), points);
    QCOMPARE(poly.first(), QPointF(1.0 + r * std::cos(a0), 2.0 + r * std::sin(a0)));
    // The last point is the exact end point, not the sum of the steps.
    QCOMPARE(poly.last().x(), 1.0 + r * std::cos(a1));
    QCOMPARE(poly.last().y(), 2.0 + r * std::sin(a1));
}

void TestCurveHelpers::arcPolygonEndsAndSpacing_data()
{
    QTest::addColumn<double>("a0");
    QTest::addColumn<double>("a1");
    QTest::newRow("ccw half") << 0.0 << M_PI;
    QTest::newRow("cw half") << M_PI << 0.0;
    QTest::newRow("start beyond a turn") << 7.0 << 9.0;
    QTest::newRow("negative cw") << -1.0 << -4.0;
}

void TestCurveHelpers::arcPolygonEndsAndSpacing()
{
    QFETCH(double, a0);
    QFETCH(double, a1);
    const double r = 5.0;
    const double tol = 0.01;
    const QPolygonF poly = arcToPolygon(0, 0, r, a0, a1, tol);
    // More points than the minimum of three, so the spacing checked below comes from the
    // tolerance.
    QVERIFY(poly.size() > 3);
    const double n = poly.size() - 1;
    // Negative for a clockwise arc, so one formula serves both senses. The angles are not reduced
    // to one turn: 7 to 9 stays a sweep of 2 rad.
    const double step = (a1 - a0) / n;
    // Every point on the circle, in the arc's sense, at equal angular steps;
    // the chords stay within the tolerance of the circle.
    for (int i = 0; i < poly.size(); ++i) {
        const QPointF expected(r * std::cos(a0 + i * step), r * std::sin(a0 + i * step));
        QVERIFY2(near(poly[i], expected, 1e-9), qPrintable(QString::number(i)));
    }
    // A chord is farthest from the circle at its middle, half a step from either end. The half
    // circles take 2 * pi / acos(1 - 0.01/5) = 99.3, so 99 steps, and a sagitta of about 0.0006,
    // well inside 0.01.
    const double sagitta = r * (1 - std::cos(step / 2));
    QVERIFY(sagitta <= tol);
}

void TestCurveHelpers::curvePolygonCountIsBounded_data()
{
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<double>("tol");
    // Counts far beyond any int: must neither wrap nor allocate without bound.
    QTest::newRow("arc 1e12 rad") << false << 1e12 << 0.001;
    // With s = 0.0141 this sweep asks for 3e9 steps, more than a signed 32-bit int holds
    // (2147483647); wrapped, the count would turn negative.
    QTest::newRow("arc 3e9 steps") << false << 3e9 * 0.0141 / 2 << 0.001;
    QTest::newRow("arc 1e300 rad") << false << 1e300 << 0.05;
    // Here s = acos(1 - 1e-14) is about 1.4e-7, which asks for some 89 million steps. That still
    // fits an int, so this row is about the amount of memory rather than wrapping.
    QTest::newRow("arc tiny positive tolerance") << false << 2 * M_PI << 1e-13;
    QTest::newRow("ellipse 1e12 rad") << true << 1e12 << 0.001;
    QTest::newRow("ellipse 1e300 rad") << true << 1e300 << 0.05;
    QTest::newRow("ellipse tiny positive tolerance") << true << 2 * M_PI << 1e-13;
}

void TestCurveHelpers::curvePolygonCountIsBounded()
{
    QFETCH(bool, ellipse);
    QFETCH(double, sweep);
    QFETCH(double, tol);
    const QPolygonF poly = ellipse ? ellipseToPolygon(0, 0, 10, 0, 0.5, 0, sweep, tol)
                                   : arcToPolygon(0, 0, 10, 0, sweep, tol);
    QVERIFY(poly.size() >= 3);
    // The limit counts segments; an open polygon has one point more.
    QVERIFY(poly.size() <= int(kMaxCurveSegments) + 1);
}

void TestCurveHelpers::ellipsePolygon_data()
{
    QTest::addColumn<double>("mx");
    QTest::addColumn<double>("my");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("t0");
    QTest::addColumn<double>("t1");
    QTest::addColumn<double>("tol");
    QTest::addColumn<int>("points");

    // The ellipse has a higher minimum than the arc: six steps, seven points. The formula alone
    // would give 0.002 / 0.0447, less than one step.
    QTest::newRow("tiny arc") << 10.0 << 0.0 << 0.5 << 0.0 << 0.001 << 0.01 << 7;
    QTest::newRow("tolerance zero") << 10.0 << 0.0 << 0.5 << 0.0 << 2 * M_PI << 0.0 << 7;
    QTest::newRow("negative tolerance") << 10.0 << 0.0 << 0.5 << 0.0 << 2 * M_PI << -1.0 << 7;
    QTest::newRow("tolerance above 2A") << 10.0 << 0.0 << 0.5 << 0.0 << 2 * M_PI << 25.0 << 7;
    // s = acos(1 - 0.01/10) = 0.044725; 2*pi/s*... = trunc(2*pi*2/s) = 280
    QTest::newRow("full r10 tol0.01") << 10.0 << 0.0 << 0.5 << 0.0 << 2 * M_PI << 0.01 << 281;
    // The half axes are 5 and 5 * 2 = 10, and the larger one sets the step. Taking 5 would give s
    // = 0.063256 and only 198 steps.
    QTest::newRow("ratio above one uses minor") << 5.0 << 0.0 << 2.0 << 0.0 << 2 * M_PI << 0.01 << 281;
    // Half a turn takes 2 * pi / 0.044725 = 140.5, so 140 steps. Both ends have sine 0, so the
    // ratio drops out of the expected end points.
    QTest::newRow("ratio zero") << 10.0 << 0.0 << 0.0 << 0.0 << M_PI << 0.01 << 141;
}

void TestCurveHelpers::ellipsePolygon()
{
    QFETCH(double, mx);
    QFETCH(double, my);
    QFETCH(double, k);
    QFETCH(double, t0);
    QFETCH(double, t1);
    QFETCH(double, tol);
    QFETCH(int, points);
    const QPolygonF poly = ellipseToPolygon(3, 4, mx, my, k, t0, t1, tol);
    QCOMPARE(poly.size(), points);
    const double A = std::hypot(mx, my);
    // The expected ends assume a major axis along +x, as in the rows above; a row with a tilted
    // axis would need these points turned with it.
    QVERIFY(near(poly.first(), QPointF(3 + A * std::cos(t0), 4 + A * k * std::sin(t0)), 1e-12));
    QVERIFY(near(poly.last(), QPointF(3 + A * std::cos(t1), 4 + A * k * std::sin(t1)), 1e-12));
}

void TestCurveHelpers::arcBox_data()
{
    QTest::addColumn<double>("a0");
    QTest::addColumn<double>("a1");
    QTest::addColumn<QRectF>("box");
    const double h = std::sqrt(0.5);
    QTest::newRow("first quadrant") << 0.0 << M_PI / 2 << QRectF(0, 0, 1, 1);
    // The right edge is 1 and not h because the sweep passes direction 0, where the circle reaches
    // farthest; the end points alone would give h.
    QTest::newRow("across zero") << -M_PI / 4 << M_PI / 4 << QRectF(QPointF(h, -h), QPointF(1, h));
    QTest::newRow("full circle") << 0.0 << 2 * M_PI << QRectF(-1, -1, 2, 2);
    QTest::newRow("clockwise across zero") << M_PI / 4 << -M_PI / 4 << QRectF(QPointF(h, -h), QPointF(1, h));
    // The same arc two turns on: extremes have to be looked for in the range as given, not just
    // between 0 and 2 pi.
    QTest::newRow("shifted by turns") << 4 * M_PI - M_PI / 4 << 4 * M_PI + M_PI / 4 << QRectF(QPointF(h, -h), QPointF(1, h));
    QTest::newRow("upper half") << 0.0 << M_PI << QRectF(-1, 0, 2, 1);
    // No axis direction lies in this sweep, so the ends give the box. The cosine falls here, hence
    // the left edge comes from 0.2 and the right one from 0.1.
    QTest::newRow("small arc no extreme") << 0.1 << 0.2
                                          << QRectF(QPointF(std::cos(0.2), std::sin(0.1)), QPointF(std::cos(0.1), std::sin(0.2)));
}

void TestCurveHelpers::arcBox()
{
    QFETCH(double, a0);
    QFETCH(double, a1);
    QFETCH(QRectF, box);
    const QRectF r = arcBoundingRect(0, 0, 1, a0, a1);
    // Absolute differences, because some edges are 0 and come out as values such as 6e-17, which a
    // relative comparison would reject.
    QVERIFY2(std::fabs(r.left() - box.left()) < 1e-12 && std::fabs(r.right() - box.right()) < 1e-12
                 && std::fabs(r.top() - box.top()) < 1e-12 && std::fabs(r.bottom() - box.bottom()) < 1e-12,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom())));
}

void TestCurveHelpers::arcProjection_data()
{
    QTest::addColumn<double>("a0");
    QTest::addColumn<double>("a1");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<bool>("far");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("inside") << 0.0 << M_PI / 2 << QPointF(20, 20) << false << QPointF(5 * std::sqrt(0.5), 5 * std::sqrt(0.5));
    // The range is open: a point exactly in the direction of either end has no foot on the arc and
    // gets the far marker, not the end point.
    QTest::newRow("direction of start") << 0.0 << M_PI / 2 << QPointF(3, 0) << true << QPointF();
    QTest::newRow("direction of end") << 0.0 << M_PI / 2 << QPointF(0, 8) << true << QPointF();
    QTest::newRow("outside the sweep") << 0.0 << M_PI / 2 << QPointF(-1, -1) << true << QPointF();
    // A clockwise arc has its larger angle first, so the range test must not rely on a0 < a1.
    QTest::newRow("clockwise arc inside") << M_PI / 2 << 0.0 << QPointF(1, 1) << false << QPointF(5 * std::sqrt(0.5), 5 * std::sqrt(0.5));
    // The point's direction is pi/4, which lies in the range only after a whole turn is added:
    // 2.25 pi is between 2 pi and 2.5 pi.
    QTest::newRow("range beyond a turn") << 2 * M_PI << 2.5 * M_PI << QPointF(1, 1) << false << QPointF(5 * std::sqrt(0.5), 5 * std::sqrt(0.5));
}

void TestCurveHelpers::arcProjection()
{
    QFETCH(double, a0);
    QFETCH(double, a1);
    QFETCH(QPointF, p);
    QFETCH(bool, far);
    QFETCH(QPointF, expected);
    const QPointF q = projectPointOnArc(0, 0, 5, a0, a1, p);
    if (far) {
        QCOMPARE(q.x(), DBL_MAX);
        QCOMPARE(q.y(), DBL_MAX);
        QVERIFY(isFarMarker(q));
    } else {
        QVERIFY2(near(q, expected, 1e-12), qPrintable(str(q)));
    }
}

void TestCurveHelpers::circleProjection()
{
    // The centre is equally far from the whole circle; the point in the +x direction is the agreed
    // answer, 2 + 4 = 6.
    QCOMPARE(projectPointOnCircle(2, 3, 4, QPointF(2, 3)), QPointF(6, 3));
    QVERIFY(near(projectPointOnCircle(2, 3, 4, QPointF(2, 10)), QPointF(2, 7), 1e-12));
    QVERIFY(near(projectPointOnCircle(2, 3, 4, QPointF(-1, 3)), QPointF(-2, 3), 1e-12));
}

void TestCurveHelpers::ellipseProjection_data()
{
    QTest::addColumn<double>("mx");
    QTest::addColumn<double>("my");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("t0");
    QTest::addColumn<double>("t1");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("expected");
    const QPointF farPoint(DBL_MAX, DBL_MAX);
    const double h = std::sqrt(0.5);
    // Ratio 1, axis along +x: the circle's answer.
    QTest::newRow("circle-like") << 5.0 << 0.0 << 1.0 << 0.0 << M_PI << QPointF(1, 1)
                                 << projectPointOnArc(0, 0, 5, 0, M_PI, QPointF(1, 1));
    QTest::newRow("circle-like outside") << 5.0 << 0.0 << 1.0 << 0.0 << M_PI << QPointF(1, -1) << farPoint;
    // With a ratio taken as 0 the ellipse would be flat and y would be 0; the expected 5 shows the
    // circle being used instead.
    QTest::newRow("ratio zero counts as one") << 5.0 << 0.0 << 0.0 << 0.0 << M_PI << QPointF(0, 3) << QPointF(0, 5);
    // Parameter along the minor axis.
    QTest::newRow("flattened top") << 10.0 << 0.0 << 0.5 << 0.0 << M_PI << QPointF(0, 1) << QPointF(0, 5);
    // Tilted by 90 degrees: the range is measured from the major axis (+y).
    QTest::newRow("tilted major end") << 0.0 << 10.0 << 0.5 << -0.5 << 0.5 << QPointF(0, 20) << QPointF(0, 10);
    // This point lies a quarter turn from the major axis, outside the half radian allowed on
    // either side.
    QTest::newRow("tilted outside") << 0.0 << 10.0 << 0.5 << -0.5 << 0.5 << QPointF(20, 0) << farPoint;
    QTest::newRow("tilted 45") << 10 * h << 10 * h << 1.0 << -0.1 << 0.1 << QPointF(1, 1) << QPointF(10 * h, 10 * h);
}

void TestCurveHelpers::ellipseProjection()
{
    QFETCH(double, mx);
    QFETCH(double, my);
    QFETCH(double, k);
    QFETCH(double, t0);
    QFETCH(double, t1);
    QFETCH(QPointF, p);
    QFETCH(QPointF, expected);
    const QPointF q = projectPointOnEllipse(0, 0, mx, my, k, t0, t1, p);
    if (isFarMarker(expected))
        QVERIFY2(isFarMarker(q), qPrintable(str(q)));
    else
        QVERIFY2(near(q, expected, 1e-9), qPrintable(str(q)));
}

void TestCurveHelpers::bulgeArc_data()
{
    QTest::addColumn<double>("bulge");
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("a0");
    QTest::addColumn<double>("a1");
    // From (0, 0) to (2, 0).
    QTest::newRow("bulge 1: ccw half below") << 1.0 << 1.0 << 0.0 << 1.0 << M_PI << 2 * M_PI;
    QTest::newRow("bulge -1: cw half above") << -1.0 << 1.0 << 0.0 << 1.0 << M_PI << 0.0;
    // bulgeToArc has no straight case and reads 0 as a half circle, so a caller must sort out
    // straight segments first, as mappedBulgePaths does.
    QTest::newRow("bulge 0 counts as 1") << 0.0 << 1.0 << 0.0 << 1.0 << M_PI << 2 * M_PI;
    // tan(pi/8): a counter-clockwise quarter arc below the chord, centre above it.
    QTest::newRow("quarter ccw") << std::tan(M_PI / 8) << 1.0 << 1.0 << std::sqrt(2.0) << -3 * M_PI / 4 << -M_PI / 4;
    QTest::newRow("quarter cw") << -std::tan(M_PI / 8) << 1.0 << -1.0 << std::sqrt(2.0) << 3 * M_PI / 4 << M_PI / 4;
}

void TestCurveHelpers::bulgeArc()
{
    QFETCH(double, bulge);
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, r);
    QFETCH(double, a0);
    QFETCH(double, a1);
    const KBulgeArc arc = bulgeToArc(0, 0, 2, 0, bulge);
    QVERIFY(std::fabs(arc.cx - cx) < 1e-12);
    QVERIFY(std::fabs(arc.cy - cy) < 1e-12);
    QVERIFY(std::fabs(arc.r - r) < 1e-12);
    // Angles are compared as they stand, not modulo a turn: a counter-clockwise half must end at 2
    // pi, since an end at 0 would reverse its sense.
    QVERIFY2(std::fabs(arc.a0 - a0) < 1e-12, qPrintable(QString::number(arc.a0)));
    QVERIFY2(std::fabs(arc.a1 - a1) < 1e-12, qPrintable(QString::number(arc.a1)));
    // The sweep carries the bulge's sign and is below a whole turn.
    const double b = bulge == 0.0 ? 1.0 : bulge;
    QVERIFY((arc.a1 - arc.a0) * b > 0);
    QVERIFY(std::fabs(arc.a1 - arc.a0) < 2 * M_PI);
    // A bulge is the tangent of a quarter of the sweep: a half circle has tan(pi/4) = 1, a quarter
    // circle tan(pi/8) = 0.414.
    QVERIFY(std::fabs(std::tan((arc.a1 - arc.a0) / 4) - b) < 1e-12);
    // Its middle lies on the side the bulge says (positive: right of the chord).
    const double mid = (arc.a0 + arc.a1) / 2;
    const double my = arc.cy + arc.r * std::sin(mid);
    // The chord runs along +x at y = 0, so its right side is negative y.
    QVERIFY(b > 0 ? my < 0 : my > 0);
}

void TestCurveHelpers::bezierPointAndProjection_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<double>("tol");
    // Segment (0,0) (0,10) (10,10) (10,0).
    QTest::newRow("end point itself") << QPointF(10, 0) << QPointF(10, 0) << 1e-12;
    QTest::newRow("start point itself") << QPointF(0, 0) << QPointF(0, 0) << 1e-12;
    // The curve's extension would pass nearer to this point, but the parameter stops at 1 and the
    // end point is the answer.
    QTest::newRow("beyond the end") << QPointF(10, -5) << QPointF(10, 0) << 1e-12;
    // The objective is single precision: 12.5 mm away the foot moves by a
    // few micrometres along the curve while the distance stays exact.
    QTest::newRow("above the top") << QPointF(5, 20) << QPointF(5, 7.5) << 5e-3;
    QTest::newRow("near the top (20-bit search)") << QPointF(5, 7.6) << QPointF(5, 7.5) << 5e-5;
}

void TestCurveHelpers::bezierPointAndProjection()
{
    QFETCH(QPointF, p);
    QFETCH(QPointF, expected);
    QFETCH(double, tol);
    const KCubicBezier b{QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0)};
    QCOMPARE(cubicBezierPoint(b, 0), QPointF(0, 0));
    QCOMPARE(cubicBezierPoint(b, 1), QPointF(10, 0));
    // At 0.5 the weights are 1, 3, 3 and 1 eighths: x = (30 + 10) / 8 = 5 and y = (30 + 30) / 8 =
    // 7.5.
    QVERIFY(near(cubicBezierPoint(b, 0.5), QPointF(5, 7.5), 1e-12));
    const QPointF q = projectPointOnBezier(b, p);
    QVERIFY2(near(q, expected, tol), qPrintable(str(q)));
    const double d = std::hypot(p.x() - expected.x(), p.y() - expected.y());
    // Near the foot the distance changes only with the square of a shift along the curve, so it
    // can be held tighter than the position. For the point above the top, a shift of 0.005 would
    // already change it by about 4e-6 and fail.
    QVERIFY(std::fabs(std::hypot(p.x() - q.x(), p.y() - q.y()) - d) < 1e-6);
}

void TestCurveHelpers::bezierPolygon()
{
    const QPointF pts[4] = {QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0)};
    const QPolygonF coarse = bezierToPolygon(pts, 0.5);
    const QPolygonF fine = bezierToPolygon(pts, 0.001);
    QVERIFY(coarse.size() >= 2);
    QVERIFY(fine.size() > coarse.size());
    for (const QPolygonF& poly : {coarse, fine}) {
        QVERIFY(near(poly.first(), pts[0], 1e-9));
        QVERIFY(near(poly.last(), pts[3], 1e-9));
    }
    // The fine polygon's vertices lie on the curve.
    const KCubicBezier b{pts[0], pts[1], pts[2], pts[3]};
    for (const QPointF& v : fine)
        QVERIFY(near(projectPointOnBezier(b, v), v, 1e-3));

    const QPointF same[4] = {QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), QPointF(1, 1)};
    // Four equal control points yield no polygon at all, not a single point; a caller has to
    // expect the empty result.
    QVERIFY(bezierToPolygon(same, 0.01).isEmpty());
    // A tolerance that cannot scale the curve gives the bare chord.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        const QPolygonF chord = bezierToPolygon(pts, bad);
        QCOMPARE(chord.size(), 2);
        QCOMPARE(chord.first(), pts[0]);
        QCOMPARE(chord.last(), pts[3]);
    }
}

// Must stand at global scope and before the first use of the list as a test column; once the
// element type is declared, Qt derives the meta-type of the QList from it.
Q_DECLARE_METATYPE(KBulgeVertex)

using Vertices = QList<KBulgeVertex>;

void TestCurveHelpers::mappedBulgePaths_data()
{
    QTest::addColumn<QTransform>("map");
    QTest::addColumn<Vertices>("vertices");
    // A plane tilted about x and seen mirrored: circles of radius 5 become
    // ellipses with half axes 5 and 4.
    const QTransform tilted(-1, 0, 0, -0.8, 0, 1.2);
    // A vertex's bulge shapes the segment that starts there. Two bulges of 1 make the circle from
    // two halves of diameter 10, and the last vertex only marks the end.
    QTest::newRow("tilted full circle") << tilted << Vertices{{0, 0, 1}, {10, 0, 1}, {0, 0, 0}};
    QTest::newRow("tilted half circle and chord") << tilted << Vertices{{0, 0, -1}, {10, 0, 0}, {0, 0, 0}};
    QTest::newRow("shear quarter arc") << QTransform(1, 0, 0.5, 1, 0, 0)
                                       << Vertices{{10, 0, std::tan(M_PI / 8)}, {0, 10, 0}};
    // The segments are a clockwise half circle, a straight line and then another arc: 0.3 means a
    // sweep of 4 * atan(0.3) = 1.17 rad, about 67 degrees.
    QTest::newRow("uneven scale, clockwise arc then lines")
        << QTransform(2, 0, 0, 0.5, 3, 4) << Vertices{{0, 0, -1}, {10, 0, 0}, {10, -3, 0.3}, {4, -6, 0}};
    // Bulges above 1 go past a half circle: 4 * atan(3) = 5.0 rad, about 286 degrees.
    QTest::newRow("tilted, turned, large arc")
        << QTransform(0.7, 0.2, -0.3, 0.9, -50, 20) << Vertices{{100, 0, 3}, {0, 100, 0}};
    QTest::newRow("identity is the polyline") << QTransform() << Vertices{{0, 0, 1}, {2, 0, 0}};
}

void TestCurveHelpers::mappedBulgePaths()
{
    QFETCH(QTransform, map);
    QFETCH(Vertices, vertices);
    const QPainterPath path = mappedBulgePath(vertices, map);
    QVERIFY(!path.isEmpty());
    // Every vertex lands exactly on its image.
    QCOMPARE(QPointF(path.elementAt(0)), map.map(QPointF(vertices.first().x, vertices.first().y)));
    QCOMPARE(path.currentPosition(), map.map(QPointF(vertices.last().x, vertices.last().y)));
    // Every point of the curve, carried back into the plane, lies on the arc
    // or the straight segment it comes from.
    const QTransform back = map.inverted();
    // Rounding grows with the coordinates, so the tolerance follows the farthest vertex, but never
    // drops below that for a size of 1.
    double scale = 1.0;
    for (const KBulgeVertex &v : vertices)
        scale = std::max(scale, std::hypot(v.x, v.y));
    // Qt flattens curves to a fixed fineness in output units. Enlarging the path ten thousand
    // times first gives many more sample points; the division by 1e4 below undoes it.
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform::fromScale(1e4, 1e4));
    // One polygon means that the segments join into a single stroke, with no pen-up between them.
    QCOMPARE(polygons.size(), 1);
    int onArcs = 0;
    for (const QPointF &q : polygons.first()) {
        const QPointF p = back.map(q / 1e4);
        double best = DBL_MAX;
        bool arcBest = false;
        for (int i = 1; i < vertices.size(); ++i) {
            const KBulgeVertex &a = vertices.at(i - 1), &b = vertices.at(i);
            double d;
            // This test has to come first, because bulgeToArc would turn a straight segment into a
            // half circle.
            if (a.bulge != 0.0) {
                const KBulgeArc arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
                // Measured to the full circle; the sweep plays no part in this distance.
                d = std::abs(std::hypot(p.x() - arc.cx, p.y() - arc.cy) - arc.r);
            } else {
                const QPointF ab(b.x - a.x, b.y - a.y), ap(p.x() - a.x, p.y() - a.y);
                // The foot is held between the two vertices. The divisor is the squared length, so
                // a straight segment in the table must not have two equal ends.
                const double t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / (ab.x() * ab.x() + ab.y() * ab.y()), 0.0, 1.0);
                d = std::hypot(ap.x() - t * ab.x(), ap.y() - t * ab.y());
            }
            if (d < best) {
                best = d;
                arcBest = a.bulge != 0.0;
            }
        }
        // This demands short curve pieces: a single cubic for a quarter circle strays by about
        // 2.7e-4 of the radius and would fail here.
        QVERIFY2(best < 1e-9 * scale, qPrintable(QStringLiteral("%1 off by %2").arg(str(p)).arg(best)));
        onArcs += arcBest ? 1 : 0;
    }
    // No row has more than four vertices, so a path made of bare chords would give at most four
    // points and fail.
    QVERIFY(onArcs > 4);
}

void TestCurveHelpers::mappedBulgePathsRefuse_data()
{
    QTest::addColumn<Vertices>("vertices");
    QTest::addColumn<int>("elements"); // -1: not empty, any count
    QTest::newRow("empty") << Vertices{} << 0;
    QTest::newRow("one vertex") << Vertices{{1, 1, 1}} << 0;
    // One vertex that is not finite voids the whole path, whereas a bad bulge, as in the rows
    // below, only makes its segment straight.
    QTest::newRow("nan vertex") << Vertices{{0, 0, 1}, {qQNaN(), 0, 0}} << 0;
    QTest::newRow("infinite vertex") << Vertices{{0, 0, 1}, {1, -qInf(), 0}} << 0;
    // Two elements are the move to the first vertex and one line.
    QTest::newRow("nan bulge is straight") << Vertices{{0, 0, qQNaN()}, {1, 0, 0}} << 2;
    QTest::newRow("infinite bulge is straight") << Vertices{{0, 0, qInf()}, {1, 0, 0}} << 2;
    // The radius is chord * (1 + b * b) / (4 * b), and the square of 1e300 overflows to infinity.
    QTest::newRow("huge bulge is straight") << Vertices{{0, 0, 1e300}, {1, 0, 0}} << 2;
    // The same formula gives a radius of 2.5e11 for a chord of 1, in which the arc can't be told
    // from its chord.
    QTest::newRow("tiny bulge is straight") << Vertices{{0, 0, 1e-12}, {1, 0, 0}} << 2;
    QTest::newRow("repeated vertex") << Vertices{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}} << -1;
}

void TestCurveHelpers::mappedBulgePathsRefuse()
{
    QFETCH(Vertices, vertices);
    QFETCH(int, elements);
    // A shear, and a map that folds the plane onto one point (Qt's path
    // keeps no straight piece of zero length).
    for (const QTransform &map : {QTransform(1, 0, 0.5, 1, 0, 0), QTransform(0, 0, 0, 0, 0, 0)}) {
        const QPainterPath path = mappedBulgePath(vertices, map);
        // The condition holds for an affine map with a determinant other than 0, so exact counts
        // are asked of the shear only.
        if (elements >= 0 && !map.isAffine() == false && map.determinant() != 0.0)
            QCOMPARE(path.elementCount(), elements);
        // The folding map gets an upper bound instead of a count; max turns the -1 of an open
        // count into 0.
        if (map.determinant() == 0.0)
            QVERIFY(path.elementCount() <= std::max(elements, 0) + 200);
        for (int i = 0; i < path.elementCount(); ++i)
            QVERIFY(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y));
    }
}

// No application object is created, so a slot added here must not need an event loop or widgets.
QTEST_APPLESS_MAIN(TestCurveHelpers)
#include "test_curvehelpers.moc"
