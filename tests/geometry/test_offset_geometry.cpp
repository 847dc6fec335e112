// Bulge polylines, bulge segment geometry and the packed box index of the
// offset engine.

#include "offset/kboxindex.h"
#include "offset/kbulgegeometry.h"
#include "offset/kbulgepolyline.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

constexpr double kPi = KBulgeMath::Pi;

// Inclusive absolute tolerance. A NaN on either side makes the comparison false, so a NaN result
// fails the check instead of slipping through.
bool near(double a, double b, double e = 1e-12) { return std::abs(a - b) <= e; }
// Each axis is tested on its own, so the accepted area is a square of half width e around (x, y),
// not a circle.
bool nearPoint(const KBulgePoint &p, double x, double y, double e = 1e-9) { return near(p.x, x, e) && near(p.y, y, e); }

} // namespace

// QFETCH and addColumn carry values through Qt's metatype system, so an enum used as a column type
// has to be declared there. The macro specialises a Qt template and must stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(KLineIntersection::Kind)
Q_DECLARE_METATYPE(KSegmentIntersection::Kind)

class TestOffsetGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and first calls the slot of the same name with the
    // suffix _data to fill its table. The two names must keep matching: without its table a test
    // has no row for QFETCH to read.
    void pushVertexMerged_data();
    void pushVertexMerged();
    void bulgeArcCircle_data();
    void bulgeArcCircle();
    void angles_data();
    void angles();
    void lineLine_data();
    void lineLine();
    void lineCircle_data();
    void lineCircle();
    void lineCircleLengthIndependent_data();
    void lineCircleLengthIndependent();
    void circleCircle_data();
    void circleCircle();
    void segmentIntersections_data();
    void segmentIntersections();
    void splitSegment_data();
    void splitSegment();
    void nearestPoint_data();
    void nearestPoint();
    void boundsAndLengths_data();
    void boundsAndLengths();
    void polylineLength();

    void hilbertReferenceValues_data();
    void hilbertReferenceValues();
    void hilbertIsACurve();
    void indexLevels_data();
    void indexLevels();
    void indexSixteenUnsortedSeventeenSplit();
    void indexSingleItem();
    void indexEmptyOrUnfilled_data();
    void indexEmptyOrUnfilled();
    void indexTouchingAndDegenerateBoxes();
    void indexVisitStops();
    void indexMatchesBruteForce();
    void indexStoresHilbertOrder_data();
    void indexStoresHilbertOrder();
    void bucketSortOrdersBuckets();
    void segmentIndexOfPolyline();
};

// --- bulge polyline -------------------------------------------------------

void TestOffsetGeometry::pushVertexMerged_data()
{
    // The columns are the offset of the new vertex from (1, 1), then the vertex count and the last
    // vertex expected afterwards.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lastX");
    QTest::addColumn<double>("lastBulge");

    // The last vertex is (1, 1, bulge 0.5); the new one has bulge -0.25.
    QTest::newRow("empty polyline appends") << true << 0.0 << 0.0 << 1 << 1.0 << -0.25;
    // The old bulge 0.5 must be replaced by -0.25: the bulge describes the segment leaving the
    // vertex, so when two vertices merge the later one decides.
    QTest::newRow("same point takes the bulge") << false << 0.0 << 0.0 << 1 << 1.0 << -0.25;
    // The straight distance here is about 1.27e-5, more than the tolerance of 1e-5. The row merges
    // only because x and y are compared separately.
    QTest::newRow("within 1e-5 both ways") << false << 0.9e-5 << -0.9e-5 << 1 << 1.0 << -0.25;
    // In doubles (1.0 + 1e-5) - 1.0 comes out slightly above 1e-5, so this row sits just outside
    // the tolerance.
    QTest::newRow("x off by 1e-5 appends") << false << 1e-5 << 0.0 << 2 << 1.0 + 1e-5 << -0.25;
    // lastX is 1.0 whether or not the vertex is merged, so here the count of 2 is what proves the
    // append.
    QTest::newRow("y off by 2e-5 appends") << false << 0.0 << 2e-5 << 2 << 1.0 << -0.25;
}

void TestOffsetGeometry::pushVertexMerged()
{
    QFETCH(bool, empty);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(int, count);
    QFETCH(double, lastX);
    QFETCH(double, lastBulge);

    KBulgePolyline p;
    // The existing vertex has another bulge than the pushed one, which makes a replaced bulge
    // visible in the checks below.
    if (!empty)
        p.addVertex(1.0, 1.0, 0.5);
    p.pushVertexMerged(KBulgeVertex(1.0 + dx, 1.0 + dy, -0.25), 1e-5);
    QCOMPARE(int(p.size()), count);
    QCOMPARE(p.last().x, lastX);
    QCOMPARE(p.last().bulge, lastBulge);
    // With one vertex left, y must be that of the vertex that was there first. With dy = -0.9e-5 a
    // merge that moved the vertex would give 0.999991 and fail. In the empty case the pushed
    // vertex itself is expected.
    if (count == 1)
        QCOMPARE(p[0].y, 1.0 + (empty ? dy : 0.0)); // a merged vertex keeps its position
}

// --- segment geometry -----------------------------------------------------

void TestOffsetGeometry::bulgeArcCircle_data()
{
    // The start is fixed at (0, 0), so x2 and y2 are also the chord. A bulge is the tangent of a
    // quarter of the sweep, positive for a left turn, hence tan(pi/8) for a quarter turn and 1 for
    // a half turn.
    QTest::addColumn<double>("x2");
    QTest::addColumn<double>("y2");
    QTest::addColumn<double>("bulge");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");

    // A half turn has its centre in the middle of the chord: chord 2 gives radius 1 and centre (1,
    // 0). The sign of the bulge then changes neither, as the next row shows.
    QTest::newRow("half turn ccw") << 2.0 << 0.0 << 1.0 << 1.0 << 1.0 << 0.0;
    QTest::newRow("half turn cw") << 2.0 << 0.0 << -1.0 << 1.0 << 1.0 << 0.0;
    // The chord is sqrt(2) long and the radius is chord / (2 sin(45 degrees)) = 1. A left turn of
    // less than half a circle has its centre left of the chord, at (0, 1); the right turn in the
    // next row mirrors it to (1, 0).
    QTest::newRow("quarter turn ccw") << 1.0 << 1.0 << std::tan(kPi / 8) << 1.0 << 0.0 << 1.0;
    QTest::newRow("quarter turn cw") << 1.0 << 1.0 << -std::tan(kPi / 8) << 1.0 << 1.0 << 0.0;
    // 300 degrees: the centre lies to the right of the chord for a left turn.
    QTest::newRow("three hundred degrees") << std::cos(5 * kPi / 3) - 1.0 << std::sin(5 * kPi / 3)
                                           << std::tan(5 * kPi / 12) << 1.0 << -1.0 << 0.0;
}

void TestOffsetGeometry::bulgeArcCircle()
{
    QFETCH(double, x2);
    QFETCH(double, y2);
    QFETCH(double, bulge);
    QFETCH(double, radius);
    QFETCH(double, cx);
    QFETCH(double, cy);
    // The leading :: is needed because the test slot has the same name and would hide the free
    // function inside this class. The end vertex is given no bulge, since the arc is described by
    // the bulge of its start vertex.
    const KBulgeCircle c = ::bulgeArcCircle(KBulgeVertex(0, 0, bulge), KBulgeVertex(x2, y2));
    QVERIFY2(near(c.radius, radius, 1e-12), qPrintable(QString::number(c.radius, 'g', 17)));
    QVERIFY(nearPoint(c.centre, cx, cy, 1e-12));
}

void TestOffsetGeometry::angles_data()
{
    // delta is the signed shortest turn from a1 to a2, expected in the range from -pi (excluded)
    // to +pi (included).
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("delta");

    // Going from 0 to 3pi/2 is shorter backwards: 3pi/2 - 2pi = -pi/2.
    QTest::newRow("three quarters is minus a quarter") << 0.0 << 3 * kPi / 2 << -kPi / 2;
    // Both directions are equally long here, and the positive one is expected. The tolerance of
    // 1e-12 would not accept -pi in its place.
    QTest::newRow("half turn is plus pi") << 0.0 << kPi << kPi;
    QTest::newRow("backwards quarter") << kPi / 2 << 0.0 << -kPi / 2;
    QTest::newRow("across zero") << -0.1 << 0.1 << 0.2;
    // The inputs are 7pi and 7.5pi. Whole turns have to be removed before the range is applied,
    // which leaves pi/2.
    QTest::newRow("whole turns away") << 7 * kPi << -kPi / 2 + 8 * kPi << kPi / 2;
}

void TestOffsetGeometry::angles()
{
    QFETCH(double, a1);
    QFETCH(double, a2);
    QFETCH(double, delta);
    QVERIFY2(near(angleDelta(a1, a2), delta, 1e-12), qPrintable(QString::number(angleDelta(a1, a2))));
    const double n = angleNormalized(a2 - a1);
    // The upper bound is included because a tiny negative angle plus a full turn can round to
    // exactly TwoPi.
    QVERIFY(n >= 0.0 && n <= KBulgeMath::TwoPi);
    // The checks from here on use fixed angles and do not depend on the row; they simply repeat
    // for each one.
    QCOMPARE(angleNormalized(1.0), 1.0);
    QVERIFY(near(angleNormalized(-kPi / 2), 3 * kPi / 2));
    // The range starts at 0 and sweeps by pi/2, so pi/4 lies inside it, while -pi/4 in the next
    // line lies before its start by far more than the tolerance of 1e-8.
    QVERIFY(angleInSweepRange(0.0, kPi / 2, kPi / 4, 1e-8));
    QVERIFY(!angleInSweepRange(0.0, kPi / 2, -kPi / 4, 1e-8));
}

void TestOffsetGeometry::lineLine_data()
{
    // The first segment runs from u1 to u2, the second from v1 to v2. For a crossing, t0 is the
    // parameter along the first and t1 along the second, with 0 at the start and 1 at the end.
    QTest::addColumn<QPointF>("u1");
    QTest::addColumn<QPointF>("u2");
    QTest::addColumn<QPointF>("v1");
    QTest::addColumn<QPointF>("v2");
    QTest::addColumn<KLineIntersection::Kind>("kind");
    QTest::addColumn<double>("t0");
    QTest::addColumn<double>("t1");
    QTest::addColumn<QPointF>("point");

    // False means that the infinite lines cross but the segments do not. Parameters and point are
    // still expected: the crossing at (2, 0) is at t0 = 2, one whole length beyond the end of the
    // first segment.
    QTest::newRow("false beyond the first") << QPointF(0, 0) << QPointF(1, 0) << QPointF(2, -1) << QPointF(2, 1)
                                            << KLineIntersection::False << 2.0 << 0.5 << QPointF(2, 0);
    QTest::newRow("true crossing") << QPointF(0, 0) << QPointF(2, 2) << QPointF(0, 2) << QPointF(2, 0)
                                   << KLineIntersection::True << 0.5 << 0.5 << QPointF(1, 1);
    // For an overlap both parameters are measured along the second segment. The shared part from x
    // = 2 to x = 4 is 0 to 0.5 of the segment from 2 to 6; along the first it would be 0.5 to 1.
    QTest::newRow("collinear overlap") << QPointF(0, 0) << QPointF(4, 0) << QPointF(2, 0) << QPointF(6, 0)
                                       << KLineIntersection::Coincident << 0.0 << 0.5 << QPointF();
    // A shared single point is a True crossing, not an overlap. As for overlaps, t0 and t1 are
    // both taken along the second segment, so t0 is 0 although the point is the end of the first.
    QTest::newRow("collinear touch end to start") << QPointF(0, 0) << QPointF(2, 0) << QPointF(2, 0)
                                                  << QPointF(4, 0) << KLineIntersection::True << 0.0 << 0.0
                                                  << QPointF(2, 0);
    QTest::newRow("collinear apart") << QPointF(0, 0) << QPointF(1, 0) << QPointF(2, 0) << QPointF(4, 0)
                                     << KLineIntersection::None << 0.0 << 0.0 << QPointF();
    QTest::newRow("parallel apart") << QPointF(0, 0) << QPointF(1, 0) << QPointF(0, 1) << QPointF(1, 1)
                                    << KLineIntersection::None << 0.0 << 0.0 << QPointF();
    // The second segment runs downwards from y = 6 to y = 2. The shared part y = 2 to 4 therefore
    // starts at y = 4, t = 0.5, and ends at y = 2, t = 1. A vertical pair also rules out measuring
    // parameters by x alone.
    QTest::newRow("vertical collinear overlap") << QPointF(0, 0) << QPointF(0, 4) << QPointF(0, 6)
                                                << QPointF(0, 2) << KLineIntersection::Coincident << 0.5 << 1.0
                                                << QPointF();
    // The first segment has no length, so no parameter along it is defined. The test skips both t
    // columns for this row and checks only the point.
    QTest::newRow("point on segment") << QPointF(1, 0) << QPointF(1, 0) << QPointF(0, 0) << QPointF(2, 0)
                                      << KLineIntersection::True << 0.0 << 0.0 << QPointF(1, 0);
    // A crossing 1e-9 beyond the end still counts as being on the segment. The parameter must come
    // back unclamped: with the check at 1e-12, a t0 of exactly 1 would fail.
    QTest::newRow("t at 1 + 1e-9 still true") << QPointF(0, 0) << QPointF(1, 0) << QPointF(1 + 1e-9, -1)
                                              << QPointF(1 + 1e-9, 1) << KLineIntersection::True << 1 + 1e-9
                                              << 0.5 << QPointF(1 + 1e-9, 0);
}

void TestOffsetGeometry::lineLine()
{
    QFETCH(QPointF, u1);
    QFETCH(QPointF, u2);
    QFETCH(QPointF, v1);
    QFETCH(QPointF, v2);
    QFETCH(KLineIntersection::Kind, kind);
    QFETCH(double, t0);
    QFETCH(double, t1);
    QFETCH(QPointF, point);
    // The table uses QPointF because Qt's metatype system knows it already; the lambda converts to
    // the point type of the geometry functions.
    auto P = [](const QPointF &q) { return KBulgePoint(q.x(), q.y()); };
    const KLineIntersection k = intersectLineLine(P(u1), P(u2), P(v1), P(v2));
    QCOMPARE(k.kind, kind);
    // The t and point columns hold mere filler in the rows without an intersection.
    if (kind == KLineIntersection::None)
        return;
    // Leaves out the parameters when the first segment is a single point, see the row "point on
    // segment".
    if (kind != KLineIntersection::True || u1 != u2) {
        QVERIFY2(near(k.t0, t0, 1e-12), qPrintable(QString::number(k.t0)));
        QVERIFY2(near(k.t1, t1, 1e-12), qPrintable(QString::number(k.t1)));
    }
    // An overlap is described by its two parameters and has no single point to compare.
    if (kind != KLineIntersection::Coincident)
        QVERIFY(nearPoint(k.point, point.x(), point.y(), 1e-12));
}

void TestOffsetGeometry::lineCircle_data()
{
    // The line is intersected as an infinite one: parameters outside 0 to 1 are reported too, and
    // telling whether a hit lies on the segment is left to the caller.
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("t0");
    QTest::addColumn<double>("t1");

    // Unit circle around the origin.
    QTest::newRow("tangent") << QPointF(-2, 1) << QPointF(2, 1) << 1 << 0.5 << 0.0;
    // The hit at x = 1 has t = (1 + 2) / 4 = 0.75 and is expected before the one at x = -1 with t
    // = 0.25, so the hits are not sorted along the line.
    QTest::newRow("secant") << QPointF(-2, 0) << QPointF(2, 0) << 2 << 0.75 << 0.25;
    QTest::newRow("miss") << QPointF(-2, 2) << QPointF(2, 2) << 0 << 0.0 << 0.0;
    // A segment without length is treated as a point: one hit at t = 0 if it lies on the circle,
    // otherwise none.
    QTest::newRow("point on circle") << QPointF(0, 1) << QPointF(0, 1) << 1 << 0.0 << 0.0;
    QTest::newRow("point off circle") << QPointF(0, 2) << QPointF(0, 2) << 0 << 0.0 << 0.0;
    // The line x = 1 + 4t meets the circle at x = -1, t = -0.5, which is behind the start, and at
    // x = 1, t = 0. Here the smaller value comes first, unlike in the secant row; code using the
    // result must not assume an order.
    QTest::newRow("starts on circle") << QPointF(1, 0) << QPointF(5, 0) << 2 << -0.5 << 0.0;
}

void TestOffsetGeometry::lineCircle()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(int, count);
    QFETCH(double, t0);
    QFETCH(double, t1);
    const KLineCircleIntersection k =
        intersectLineCircle(KBulgePoint(p0.x(), p0.y()), KBulgePoint(p1.x(), p1.y()), 1.0, KBulgePoint(0, 0));
    QCOMPARE(k.count, count);
    // Only as many parameters as count announces are compared; the remaining ones have no meaning.
    if (count >= 1)
        QVERIFY2(near(k.t0, t0, 1e-12), qPrintable(QString::number(k.t0)));
    if (count == 2)
        QVERIFY2(near(k.t1, t1, 1e-12), qPrintable(QString::number(k.t1)));
}

void TestOffsetGeometry::lineCircleLengthIndependent_data()
{
    QTest::addColumn<double>("length"); // of the segment, along the y axis
    QTest::addColumn<double>("x");      // distance of the line from the centre
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("count");

    // A segment from (x, r - length/2) to (x, r + length/2) beside a circle
    // around the origin: whether the line crosses, touches or misses does not
    // depend on how long the segment is. (A test of the discriminant against
    // an absolute zero counted every short segment as a tangent.)
    for (double len : {10.0, 1e-2, 1.4e-4, 1e-6}) {
        // The length becomes part of the row names, which keeps the rows of the four passes apart
        // in the test output.
        const QByteArray l = QByteArray::number(len);
        QTest::newRow("through the centre, " + l) << len << 0.0 << 0.2 << 2;
        // Half the chord is sqrt(0.2^2 - 0.19^2), about 0.0624. For the length 1e-6 the hits are
        // therefore at t of about plus and minus 62450, far outside the segment, and still have to
        // be counted as two.
        QTest::newRow("crossing near the edge, " + l) << len << 0.19 << 0.2 << 2;
        QTest::newRow("tangent, " + l) << len << 0.2 << 0.2 << 1;
        // Together with the next row this brackets the tolerance: a gap of 1e-9 between line and
        // circle still touches, a gap of 1e-6 misses, and both hold for each length.
        QTest::newRow("touching within 1e-9, " + l) << len << 0.2 + 1e-9 << 0.2 << 1;
        QTest::newRow("missing by 1e-6, " + l) << len << 0.200001 << 0.2 << 0;
    }
    // Only 1e-9 inside the edge, but with radius 1000 half the chord is sqrt(2 * 1000 * 1e-9),
    // about 0.0014. The two hits are clearly apart and must not be merged into a tangent.
    QTest::newRow("large circle, crossing 1e-9 inside") << 1.0 << 1000.0 - 1e-9 << 1000.0 << 2;
}

void TestOffsetGeometry::lineCircleLengthIndependent()
{
    QFETCH(double, length);
    QFETCH(double, x);
    QFETCH(double, radius);
    QFETCH(int, count);
    // The segment runs along y from below to above y = 0 around its middle.
    const KBulgePoint p0(x, -length / 2), p1(x, length / 2);
    const KLineCircleIntersection k = intersectLineCircle(p0, p1, radius, KBulgePoint(0, 0));
    QCOMPARE(k.count, count);
    // Every hit lies on the circle: a tangent touches at the foot of the
    // perpendicular, (x, 0), at the segment's middle.
    const double ts[2] = {k.t0, k.t1};
    for (int i = 0; i < k.count; ++i) {
        // Turning the parameter back into a point checks it without expected values in the table,
        // even where t is in the hundreds of thousands.
        const KBulgePoint q = KBulgeMath::pointAlong(p0, p1, ts[i]);
        // The tolerance grows with the radius above 1: it is 1e-5 for the circle of radius 1000
        // and stays 1e-8 for 0.2. The rows touching from 1e-9 outside need some slack, because
        // their hit is the foot on the line and not a point of the circle.
        QVERIFY2(std::abs(std::hypot(q.x, q.y) - radius) < 1e-8 * std::max(1.0, radius),
                 qPrintable(QString("hit %1 at t = %2 is %3 from the centre").arg(i).arg(ts[i], 0, 'g', 17).arg(std::hypot(q.x, q.y), 0, 'g', 17)));
    }
    // The segment is centred on y = 0, so the foot of the perpendicular from the origin is at t =
    // 0.5.
    if (count == 1)
        QVERIFY(near(k.t0, 0.5, 1e-6));
}

void TestOffsetGeometry::circleCircle_data()
{
    // The first circle is centred on the origin, so c2 is also the offset between the centres.
    QTest::addColumn<double>("r1");
    QTest::addColumn<QPointF>("c2");
    QTest::addColumn<double>("r2");
    // Kept as int with casts, since this enum, unlike the two declared at the top, has no metatype
    // declaration here.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("point1");
    QTest::addColumn<QPointF>("point2");

    // Centres and radii that differ by 1e-9 count as the same circle, which has no single points
    // to report.
    QTest::newRow("concentric equal") << 1.0 << QPointF(1e-9, 0) << 1.0 + 1e-9 << int(KCircleIntersection::Coincident)
                                      << QPointF() << QPointF();
    QTest::newRow("concentric different") << 1.0 << QPointF(0, 0) << 2.0 << int(KCircleIntersection::None)
                                          << QPointF() << QPointF();
    QTest::newRow("apart") << 1.0 << QPointF(3, 0) << 1.0 << int(KCircleIntersection::None) << QPointF() << QPointF();
    // The centre distance 0.5 is less than the difference of the radii, 3 - 1 = 2, so the small
    // circle lies wholly inside without touching.
    QTest::newRow("inside") << 3.0 << QPointF(0.5, 0) << 1.0 << int(KCircleIntersection::None) << QPointF()
                            << QPointF();
    QTest::newRow("touch outside") << 1.0 << QPointF(2, 0) << 1.0 << int(KCircleIntersection::One) << QPointF(1, 0)
                                   << QPointF();
    // The centre distance 1 equals the difference of the radii, 2 - 1, so the circles touch from
    // within, at (2, 0) on the far side of the second centre.
    QTest::newRow("touch inside") << 2.0 << QPointF(1, 0) << 1.0 << int(KCircleIntersection::One) << QPointF(2, 0)
                                  << QPointF();
    // The crossings lie halfway between the centres at height sqrt(1 - 0.25). The order is part of
    // the expectation: the lower point comes first here.
    QTest::newRow("two") << 1.0 << QPointF(1, 0) << 1.0 << int(KCircleIntersection::Two)
                         << QPointF(0.5, -std::sqrt(0.75)) << QPointF(0.5, std::sqrt(0.75));
}

void TestOffsetGeometry::circleCircle()
{
    QFETCH(double, r1);
    QFETCH(QPointF, c2);
    QFETCH(double, r2);
    QFETCH(int, kind);
    QFETCH(QPointF, point1);
    QFETCH(QPointF, point2);
    const KCircleIntersection k = intersectCircleCircle(r1, KBulgePoint(0, 0), r2, KBulgePoint(c2.x(), c2.y()));
    QCOMPARE(int(k.kind), kind);
    // Near a touch the crossing shifts with the square root of an error, so rounding of 1e-16 can
    // move it by about 1e-8. That is why point1 gets 1e-7, while point2, which exists only for a
    // clear crossing, gets 1e-12.
    if (kind == KCircleIntersection::One || kind == KCircleIntersection::Two)
        QVERIFY(nearPoint(k.point1, point1.x(), point1.y(), 1e-7));
    if (kind == KCircleIntersection::Two)
        QVERIFY(nearPoint(k.point2, point2.x(), point2.y(), 1e-12));
}

void TestOffsetGeometry::segmentIntersections_data()
{
    // Segments as (x1, y1, bulge1, x2, y2) for the first and the second.
    QTest::addColumn<QVector<double>>("v");
    QTest::addColumn<QVector<double>>("u");
    QTest::addColumn<KSegmentIntersection::Kind>("kind");
    QTest::addColumn<QPointF>("point1");
    QTest::addColumn<QPointF>("point2");

    // This is the bulge of a quarter turn, about 0.414. Between points on the unit circle it gives
    // a quarter arc of that circle.
    const double q = std::tan(kPi / 8); // quarter turn
    // s is the cosine and the sine of 45 degrees, so (s, s) and (-s, s) are the points of the unit
    // circle at pi/4 and 3pi/4.
    const double s = std::sqrt(0.5);
    QTest::newRow("lines crossing") << QVector<double>{0, 0, 0, 2, 2} << QVector<double>{0, 2, 0, 2, 0}
                                    << KSegmentIntersection::One << QPointF(1, 1) << QPointF();
    // The infinite lines would cross at (2, 0), but the first segment ends at x = 1. On this level
    // a crossing outside a segment is simply None.
    QTest::newRow("lines apart") << QVector<double>{0, 0, 0, 1, 0} << QVector<double>{2, -1, 0, 2, 1}
                                 << KSegmentIntersection::None << QPointF() << QPointF();
    QTest::newRow("lines overlapping") << QVector<double>{0, 0, 0, 4, 0} << QVector<double>{2, 0, 0, 6, 0}
                                       << KSegmentIntersection::SegmentOverlap << QPointF(2, 0) << QPointF(4, 0);
    // Unit half circle from (1, 0) over (0, 1) to (-1, 0).
    QTest::newRow("line through half circle") << QVector<double>{-2, 0.5, 0, 2, 0.5}
                                              << QVector<double>{1, 0, 1, -1, 0} << KSegmentIntersection::Two
                                              << QPointF(std::sqrt(0.75), 0.5) << QPointF(-std::sqrt(0.75), 0.5);
    // The arc is passed first and the line second, the reverse of the row above, so both argument
    // orders are covered. The circle's other hit at (0, -1) lies neither on the line segment nor
    // in the sweep.
    QTest::newRow("half circle and line, arc first") << QVector<double>{1, 0, 1, -1, 0}
                                                     << QVector<double>{0, 0, 0, 0, 2} << KSegmentIntersection::One
                                                     << QPointF(0, 1) << QPointF();
    // The line does cross the full circle, at x = plus and minus 0.866 and y = -0.5. Both hits are
    // in the lower half, which the arc does not cover.
    QTest::newRow("line misses the arc's sweep") << QVector<double>{-2, -0.5, 0, 2, -0.5}
                                                 << QVector<double>{1, 0, 1, -1, 0} << KSegmentIntersection::None
                                                 << QPointF() << QPointF();
    // Both arcs lie on one circle and share just the end of the first, which is the start of the
    // second. That is a single point, not an overlap of length zero.
    QTest::newRow("quarter arcs joined end to start") << QVector<double>{1, 0, q, 0, 1}
                                                      << QVector<double>{0, 1, q, -1, 0}
                                                      << KSegmentIntersection::One << QPointF(0, 1) << QPointF();
    // The same two arcs in swapped order, so that the shared point is now the start of the first
    // and the end of the second.
    QTest::newRow("quarter arcs joined start to end") << QVector<double>{0, 1, q, -1, 0}
                                                      << QVector<double>{1, 0, q, 0, 1}
                                                      << KSegmentIntersection::One << QPointF(0, 1) << QPointF();
    // The first arc covers the angles 0 to pi/2, the second pi/4 to 3pi/4. They share pi/4 to
    // pi/2, which is (s, s) to (0, 1).
    QTest::newRow("arcs of one circle overlapping")
        << QVector<double>{1, 0, q, 0, 1} << QVector<double>{s, s, q, -s, s} << KSegmentIntersection::ArcOverlap
        << QPointF(s, s) << QPointF(0, 1);
    // The second arc runs the other way (from 3pi/4 back to pi/4): the overlap
    // still runs from pi/4 to pi/2 along the first arc.
    QTest::newRow("arcs of one circle overlapping, opposite")
        << QVector<double>{1, 0, q, 0, 1} << QVector<double>{-s, s, -q, s, s} << KSegmentIntersection::ArcOverlap
        << QPointF(s, s) << QPointF(0, 1);
    // Opposite direction, touching at the first arc's end only.
    QTest::newRow("arcs of one circle touching, opposite")
        << QVector<double>{1, 0, q, 0, 1} << QVector<double>{-1, 0, -q, 0, 1} << KSegmentIntersection::One
        << QPointF(0, 1) << QPointF();
    // The second arc, pi/4 to 3pi/4, lies entirely within the first, 0 to pi, so the overlap is
    // the whole second arc.
    QTest::newRow("arc inside the other") << QVector<double>{1, 0, 1, -1, 0} << QVector<double>{s, s, q, -s, s}
                                          << KSegmentIntersection::ArcOverlap << QPointF(s, s) << QPointF(-s, s);
    // The angles 0 to pi/2 and pi to 3pi/2 have no point in common although the circle is the
    // same.
    QTest::newRow("arcs of one circle apart") << QVector<double>{1, 0, q, 0, 1} << QVector<double>{-1, 0, q, 0, -1}
                                              << KSegmentIntersection::None << QPointF() << QPointF();
    // The upper unit half circle and the lower half of the unit circle around (1, 1).
    QTest::newRow("arcs crossing twice") << QVector<double>{1, 0, 1, -1, 0} << QVector<double>{2, 1, -1, 0, 1}
                                         << KSegmentIntersection::Two << QPointF(1, 0) << QPointF(0, 1);
}

void TestOffsetGeometry::segmentIntersections()
{
    QFETCH(QVector<double>, v);
    QFETCH(QVector<double>, u);
    QFETCH(KSegmentIntersection::Kind, kind);
    QFETCH(QPointF, point1);
    QFETCH(QPointF, point2);
    // The five numbers of a row are the start with its bulge and the end without one, because the
    // end's bulge would belong to a following segment.
    const KSegmentIntersection r = intersectBulgeSegments(KBulgeVertex(v[0], v[1], v[2]), KBulgeVertex(v[3], v[4]),
                                                          KBulgeVertex(u[0], u[1], u[2]), KBulgeVertex(u[3], u[4]));
    QCOMPARE(r.kind, kind);
    if (kind == KSegmentIntersection::None)
        return;
    // The points are compared by position in the result, so their order counts. For the line
    // through the half circle the hit at x = +0.866 is expected first although the line arrives
    // from the left, just as the secant in lineCircle_data has the larger parameter first.
    QVERIFY2(nearPoint(r.point1, point1.x(), point1.y(), 1e-9),
             qPrintable(QString("%1 %2").arg(r.point1.x).arg(r.point1.y)));
    // A second point is expected for two crossings and for both kinds of overlap, where it is the
    // end of the shared part.
    if (kind != KSegmentIntersection::One)
        QVERIFY2(nearPoint(r.point2, point2.x(), point2.y(), 1e-9),
                 qPrintable(QString("%1 %2").arg(r.point2.x).arg(r.point2.y)));
}

void TestOffsetGeometry::splitSegment_data()
{
    // The split yields two vertices: the updated start, whose bulge covers the part up to the
    // split point, and the split vertex, whose bulge covers the rest up to the old end.
    QTest::addColumn<double>("bulge");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QPointF>("startPos");
    QTest::addColumn<double>("startBulge");
    QTest::addColumn<QPointF>("splitPos");
    QTest::addColumn<double>("splitBulge");

    // Segment from (1, 0) to (-1, 0); as an arc the upper unit half circle.
    const double q = std::tan(kPi / 8);
    QTest::newRow("line") << 0.0 << QPointF(0.5, 0) << QPointF(1, 0) << 0.0 << QPointF(0.5, 0) << 0.0;
    // Splitting at the start leaves a first part without length, so its bulge becomes 0 and the
    // split vertex takes over the full bulge 1.
    QTest::newRow("arc at its start") << 1.0 << QPointF(1, 0) << QPointF(1, 0) << 0.0 << QPointF(1, 0) << 1.0;
    // Splitting at the end keeps the arc in the first part. The rest has no length, so the split
    // vertex gets bulge 0.
    QTest::newRow("arc at its end") << 1.0 << QPointF(-1, 0) << QPointF(1, 0) << 1.0 << QPointF(-1, 0) << 0.0;
    // Half of a half turn is a quarter turn with bulge tan(pi/8), about 0.414. Bulges cannot
    // simply be halved: 0.5 would be too strong a curve.
    QTest::newRow("arc in the middle") << 1.0 << QPointF(0, 1) << QPointF(1, 0) << q << QPointF(0, 1) << q;
    QTest::newRow("cw arc in the middle") << -1.0 << QPointF(0, -1) << QPointF(1, 0) << -q << QPointF(0, -1) << -q;
}

void TestOffsetGeometry::splitSegment()
{
    QFETCH(double, bulge);
    QFETCH(QPointF, at);
    QFETCH(QPointF, startPos);
    QFETCH(double, startBulge);
    QFETCH(QPointF, splitPos);
    QFETCH(double, splitBulge);
    // The end vertex has a bulge of its own, 0.25, which appears in no expected value. It belongs
    // to the next segment and must not find its way into the split vertex.
    const KSegmentSplit s =
        splitBulgeSegment(KBulgeVertex(1, 0, bulge), KBulgeVertex(-1, 0, 0.25), KBulgePoint(at.x(), at.y()));
    QVERIFY(nearPoint(s.updatedStart, startPos.x(), startPos.y()));
    QVERIFY2(near(s.updatedStart.bulge, startBulge, 1e-12), qPrintable(QString::number(s.updatedStart.bulge)));
    QVERIFY(nearPoint(s.splitVertex, splitPos.x(), splitPos.y()));
    QVERIFY2(near(s.splitVertex.bulge, splitBulge, 1e-12), qPrintable(QString::number(s.splitVertex.bulge)));
}

void TestOffsetGeometry::nearestPoint_data()
{
    QTest::addColumn<double>("bulge");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("nearest");

    // Segment from (1, 0) to (-1, 0); bulge 1 is the upper unit half circle.
    QTest::newRow("line interior") << 0.0 << QPointF(0.25, 3) << QPointF(0.25, 0);
    // The segment runs towards negative x, so x = 2 is before its start: the projection has
    // parameter (1 - 2) / 2 = -0.5 and is clamped to the start.
    QTest::newRow("line before start") << 0.0 << QPointF(2, 1) << QPointF(1, 0);
    QTest::newRow("line after end") << 0.0 << QPointF(-3, -1) << QPointF(-1, 0);
    QTest::newRow("arc in sweep") << 1.0 << QPointF(0, 3) << QPointF(0, 1);
    // From the centre each point of the arc is equally far away and no direction is defined; the
    // start of the arc is the expected answer.
    QTest::newRow("arc at its centre") << 1.0 << QPointF(0, 0) << QPointF(1, 0);
    // Seen from the centre, the point lies below, outside the sweep, so an end point is nearest:
    // the start is about 2.06 away, the end 2.5.
    QTest::newRow("arc outside sweep, nearer start") << 1.0 << QPointF(0.5, -2) << QPointF(1, 0);
    // Both end points are sqrt(5) away. In a tie the end is expected, whereas a point at the
    // centre gives the start.
    QTest::newRow("arc outside sweep, tie") << 1.0 << QPointF(0, -2) << QPointF(-1, 0);
}

void TestOffsetGeometry::nearestPoint()
{
    QFETCH(double, bulge);
    QFETCH(QPointF, p);
    QFETCH(QPointF, nearest);
    const KBulgePoint r =
        nearestPointOnBulgeSegment(KBulgeVertex(1, 0, bulge), KBulgeVertex(-1, 0), KBulgePoint(p.x(), p.y()));
    QVERIFY2(nearPoint(r, nearest.x(), nearest.y()), qPrintable(QString("%1 %2").arg(r.x).arg(r.y)));
}

void TestOffsetGeometry::boundsAndLengths_data()
{
    QTest::addColumn<double>("bulge");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("length");
    QTest::addColumn<QPointF>("midpoint");

    // The highest point of an arc above its chord is bulge times half the chord. The chord here is
    // 2 long, so the quarter turn rises to y = q, which equals sqrt(2) - 1 and agrees with the
    // midpoint column of its row.
    const double q = std::tan(kPi / 8);
    // From (1, 0) to (-1, 0).
    QTest::newRow("line") << 0.0 << QRectF(QPointF(-1, 0), QPointF(1, 0)) << 2.0 << QPointF(0, 0);
    // The box has to include the top of the arc at (0, 1); the two end points alone would give a
    // box without height.
    QTest::newRow("upper half circle") << 1.0 << QRectF(QPointF(-1, 0), QPointF(1, 1)) << kPi << QPointF(0, 1);
    QTest::newRow("lower half circle") << -1.0 << QRectF(QPointF(-1, -1), QPointF(1, 0)) << kPi << QPointF(0, -1);
    // A quarter turn over the chord of length 2: radius sqrt(2), centre (0, -1).
    QTest::newRow("quarter turn") << q << QRectF(QPointF(-1, 0), QPointF(1, q)) << kPi / 2 * std::sqrt(2.0)
                                  << QPointF(0, std::sqrt(2.0) - 1.0);
}

void TestOffsetGeometry::boundsAndLengths()
{
    QFETCH(double, bulge);
    QFETCH(QRectF, box);
    QFETCH(double, length);
    QFETCH(QPointF, midpoint);
    const KBulgeVertex v1(1, 0, bulge), v2(-1, 0);
    const KSegmentBounds b = bulgeSegmentBounds(v1, v2);
    QVERIFY(near(b.minX, box.left(), 1e-12) && near(b.maxX, box.right(), 1e-12));
    // QRectF calls the smaller y the top, so top() is compared with minY and bottom() with maxY,
    // although y points upwards in this geometry.
    QVERIFY2(near(b.minY, box.top(), 1e-12) && near(b.maxY, box.bottom(), 1e-12),
             qPrintable(QString("%1 %2").arg(b.minY).arg(b.maxY)));
    // For arcs the length is radius times sweep, so sqrt(2) * pi/2 for the quarter turn.
    QVERIFY2(near(bulgeSegmentLength(v1, v2), length, 1e-12), qPrintable(QString::number(bulgeSegmentLength(v1, v2))));
    QVERIFY(nearPoint(bulgeSegmentMidpoint(v1, v2), midpoint.x(), midpoint.y(), 1e-12));
    // End points 1e-9 apart count as one point, whatever the bulge says. QCOMPARE is relative and
    // accepts nothing but an exact zero here, so a very small length would fail.
    QCOMPARE(bulgeSegmentLength(KBulgeVertex(3, 3, bulge), KBulgeVertex(3, 3 + 1e-9)), 0.0);
}

void TestOffsetGeometry::polylineLength()
{
    KBulgePolyline p;
    QCOMPARE(p.length(), 0.0);
    p.addVertex(0, 0, 0);
    QCOMPARE(p.length(), 0.0);
    p.addVertex(2, 0, 1);    // half circle of radius 1 back to (0, 0)
    // Were 0.7 used at this point, the first length check would still have to ignore it, as no
    // segment leaves the last vertex while the polyline is open.
    p.addVertex(0, 0, 0.7);  // last bulge of an open polyline is not used
    QVERIFY(near(p.length(), 2.0 + kPi, 1e-12));
    p.closed = true;         // closing segment (0, 0) -> (0, 0) has no length
    QVERIFY(near(p.length(), 2.0 + kPi, 1e-12));
    // Two vertices with bulge 1 make a full circle when closed: the closing segment is the second
    // half turn, from (2, 0) back to (0, 0), and must add its own pi.
    KBulgePolyline circle(true);
    circle.addVertex(0, 0, 1);
    circle.addVertex(2, 0, 1);
    QVERIFY(near(circle.length(), 2 * kPi, 1e-12));
}

// --- packed box index -----------------------------------------------------

void TestOffsetGeometry::hilbertReferenceValues_data()
{
    // Each coordinate has 16 bits, from 0 to 65535, so the position along the curve fills the 32
    // bits of the result exactly.
    QTest::addColumn<uint>("x");
    QTest::addColumn<uint>("y");
    QTest::addColumn<uint>("value");

    QTest::newRow("origin") << 0u << 0u << 0u;
    QTest::newRow("(1,0)") << 1u << 0u << 1u;
    QTest::newRow("(1,1)") << 1u << 1u << 2u;
    QTest::newRow("(0,1)") << 0u << 1u << 3u;
    // The cell next to (1, 0) on the grid is 13 steps further along the curve. Neighbouring
    // indices mean neighbouring cells, but not the other way round.
    QTest::newRow("(2,0)") << 2u << 0u << 14u;
    // This corner is reached after a third of the curve, (2^32 - 1) / 3, and the next one after
    // two thirds. Wrong handling of the upper bits would show here, where the small cells above
    // cannot reveal it.
    QTest::newRow("(0,65535)") << 0u << 65535u << 1431655765u;
    QTest::newRow("(65535,65535)") << 65535u << 65535u << 2863311530u;
    QTest::newRow("(65535,0) is the exit") << 65535u << 0u << 4294967295u;
}

void TestOffsetGeometry::hilbertReferenceValues()
{
    QFETCH(uint, x);
    QFETCH(uint, y);
    QFETCH(uint, value);
    QCOMPARE(uint(hilbertIndex(x, y)), value);
}

void TestOffsetGeometry::hilbertIsACurve()
{
    // Consecutive indices are neighbouring cells: walk a 256 x 256 corner of
    // the grid (the first 65536 indices fill it) and check every step.
    std::vector<std::pair<int, int>> cell(65536, {-1, -1});
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            const std::uint32_t h = hilbertIndex(std::uint32_t(x), std::uint32_t(y));
            // Must be checked before h is used as a subscript below; a failing check leaves the
            // test here.
            QVERIFY(h < 65536u);
            // The value -1 marks an index not seen yet. Since 65536 cells give 65536 different
            // indices below 65536, no entry is left at -1 for the walk that follows.
            QCOMPARE(cell[h].first, -1);
            cell[h] = {x, y};
        }
    }
    for (std::size_t i = 1; i < cell.size(); ++i) {
        // The sum of both coordinate steps is 1 only for cells sharing an edge; a diagonal step
        // would give 2.
        const int step = std::abs(cell[i].first - cell[i - 1].first) + std::abs(cell[i].second - cell[i - 1].second);
        QCOMPARE(step, 1);
    }
}

void TestOffsetGeometry::indexLevels_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QVector<int>>("levelBounds");

    // The bounds count doubles, four for each box, and mark where each level ends. One item ends
    // at 4 and still gets a root of its own, ending at 8.
    QTest::newRow("1") << 1 << QVector<int>{4, 8};
    QTest::newRow("16") << 16 << QVector<int>{64, 68};
    // 17 boxes take 68 doubles, the 2 nodes above them 8 more, the root another 4: 68, 76, 80. One
    // item more than a node holds adds a whole level.
    QTest::newRow("17") << 17 << QVector<int>{68, 76, 80};
    QTest::newRow("256") << 256 << QVector<int>{1024, 1088, 1092};
    // 257 items need 17 nodes, these need 2, and these a root: 1028, then +68, +8 and +4.
    QTest::newRow("257") << 257 << QVector<int>{1028, 1096, 1104, 1108};
}

void TestOffsetGeometry::indexLevels()
{
    QFETCH(int, items);
    QFETCH(QVector<int>, levelBounds);
    // The levels are laid out by the constructor, before any add or finish. The cast matters:
    // std::uint64_t(items) in these round brackets would make the line a function declaration.
    KBoxIndex index(static_cast<std::uint64_t>(items));
    QCOMPARE(int(index.levelCount), levelBounds.size());
    for (int k = 0; k < levelBounds.size(); ++k)
        QCOMPARE(int(index.levelBounds[std::size_t(k)]), levelBounds[k]);
    // nodeCount includes the items: for 17 items it is 17 + 2 + 1 = 20, which is 80 / 4.
    QCOMPARE(int(index.nodeCount), levelBounds.last() / 4);
}

void TestOffsetGeometry::indexSixteenUnsortedSeventeenSplit()
{
    // Boxes placed so that the Hilbert order differs from the order of adding.
    auto boxAt = [](int i) {
        // For i from 0 to 16 the factor 7 modulo 17 gives each x from 0 to 16 once, in a jumbled
        // order.
        const double x = double((i * 7) % 17), y = double((i * 11) % 13);
        return QRectF(x, y, 0.5, 0.5);
    };
    for (int n : {16, 17}) {
        KBoxIndex index(static_cast<std::uint64_t>(n));
        for (int i = 0; i < n; ++i) {
            const QRectF r = boxAt(i);
            index.add(r.left(), r.top(), r.right(), r.bottom());
        }
        index.finish();
        bool inOrder = true;
        for (int i = 0; i < n; ++i)
            inOrder = inOrder && index.indices[i] == std::uint64_t(i);
        // Up to 16 items fit under a single node, where the order is of no use to a search, so
        // they are expected to stay as added.
        if (n == 16) {
            QVERIFY2(inOrder, "16 items stay in the order added");
            // For a node, indices holds the offset of its first child in boxes. The root follows
            // the 16 items, and its children start at 0.
            QCOMPARE(int(index.indices[16]), 0);
            QCOMPARE(index.boxes[64], 0.0);
            // The root box is at offset 16 * 4 = 64 in the order min x, min y, max x, max y. Item
            // 12 has x = 84 % 17 = 16, so the largest right edge is 16.5.
            QCOMPARE(index.boxes[66], 16.5);
            continue;
        }
        QVERIFY2(!inOrder, "17 items are ordered along the curve");
        // Every box still sits with its own item number.
        for (int i = 0; i < n; ++i) {
            const QRectF r = boxAt(int(index.indices[i]));
            QCOMPARE(index.boxes[4 * i], r.left());
            QCOMPARE(index.boxes[4 * i + 1], r.top());
        }
        // Two leaf nodes of 16 and 1 children, then the root.
        QCOMPARE(int(index.indices[17]), 0);
        // The second leaf node starts at item 16 in the sorted order, offset 16 * 4 = 64.
        QCOMPARE(int(index.indices[18]), 64);
        // The children of the root are the leaf nodes, which begin after the 17 items at 17 * 4 =
        // 68.
        QCOMPARE(int(index.indices[19]), 68);
        const double *lastLeaf = index.boxes.get() + 64;
        // Entry 18 is the second leaf node, at offset 72. With one child its box must equal the
        // box of that child, which is at offset 64.
        QCOMPARE(index.boxes[72], lastLeaf[0]);
        QCOMPARE(index.boxes[74], lastLeaf[2]);
        std::vector<std::uint64_t> stack, all;
        index.collect(-1, -1, 100, 100, all, stack);
        // Hits come in the order of the tree, not by item number, so they are sorted before the
        // largest is looked at.
        std::sort(all.begin(), all.end());
        QCOMPARE(int(all.size()), 17);
        QCOMPARE(int(all.back()), 16);
    }
}

void TestOffsetGeometry::indexSingleItem()
{
    KBoxIndex index(1);
    index.add(1, 2, 3, 4);
    index.finish();
    QCOMPARE(int(index.levelCount), 2);
    // The root directly follows the single item and repeats its box.
    QCOMPARE(index.boxes[4], 1.0);
    QCOMPARE(index.boxes[5], 2.0);
    QCOMPARE(index.boxes[6], 3.0);
    QCOMPARE(index.boxes[7], 4.0);
    std::vector<std::uint64_t> stack, hits;
    // This query lies completely inside the box without touching its border, so it is found only
    // if overlap and not just crossing edges is tested.
    index.collect(2, 3, 2.5, 3.5, hits, stack);
    QCOMPARE(int(hits.size()), 1);
    QCOMPARE(int(hits[0]), 0);
    // The result list is emptied between queries, while the stack is handed on as it is; it is
    // only working space.
    hits.clear();
    index.collect(3.5, 0, 5, 1, hits, stack);
    QVERIFY(hits.empty());
}

void TestOffsetGeometry::indexEmptyOrUnfilled_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("added");

    QTest::newRow("no items") << 0 << 0;
    QTest::newRow("no items, one added anyway") << 0 << 1;
    QTest::newRow("3 items, 2 added") << 3 << 2;
    // More than 16 items, so this row also covers an index whose items would be ordered along the
    // curve.
    QTest::newRow("40 items, 39 added") << 40 << 39;
    QTest::newRow("3 items, 5 added") << 3 << 5;
}

void TestOffsetGeometry::indexEmptyOrUnfilled()
{
    QFETCH(int, items);
    QFETCH(int, added);
    // An index of zero items once grew its level list without end; adds past
    // the count wrote beyond the arrays, and an index short of its items was
    // queried through boxes never written.
    KBoxIndex index{std::uint64_t(items)};
    for (int i = 0; i < added; ++i)
        index.add(i, 0, i + 1, 1);
    // finish is called even when items are missing. It must accept that state and leave an index
    // in which queries find nothing.
    index.finish();
    std::vector<std::uint64_t> stack, hits;
    index.collect(-1e9, -1e9, 1e9, 1e9, hits, stack);
    // A full index (extra adds ignored) finds its items; any other finds nothing.
    const int expected = added >= items ? items : 0;
    QCOMPARE(int(hits.size()), expected);
    // For the row with 5 adds to 3 items this shows that none of the surplus boxes is reported
    // under a number of its own.
    for (std::uint64_t h : hits)
        QVERIFY(h < std::uint64_t(items));
}

void TestOffsetGeometry::indexTouchingAndDegenerateBoxes()
{
    // 40 boxes on one vertical line (zero width of all centres) plus a query
    // that only touches one box's border.
    KBoxIndex index(40);
    for (int i = 0; i < 40; ++i)
        index.add(5, i, 5, i + 0.5);
    index.finish();
    std::vector<std::uint64_t> stack, hits;
    // The query has no height and meets box 10 only at its upper edge y = 10.5. Borders are
    // inclusive on both sides; box 11 starts at 11 and stays out.
    index.collect(5, 10.5, 6, 10.5, hits, stack); // touches the top of box 10
    QCOMPARE(int(hits.size()), 1);
    QCOMPARE(int(hits[0]), 10);
    hits.clear();
    // Box 20 ends at 20.5, before the query begins, and box 22 starts at 22, just before it ends,
    // which leaves 21 and 22.
    index.collect(0, 20.7, 10, 22.2, hits, stack);
    std::sort(hits.begin(), hits.end());
    QCOMPARE(hits, (std::vector<std::uint64_t>{21, 22}));
    hits.clear();
    // The boxes end exactly at x = 5. The comparison has no tolerance, so a query starting 1e-7 to
    // the right finds nothing.
    index.collect(5.0000001, 0, 6, 100, hits, stack);
    QVERIFY(hits.empty());
}

void TestOffsetGeometry::indexVisitStops()
{
    KBoxIndex index(50);
    // 50 items fill several leaf nodes and all of them match, so a stop has to end the whole
    // search and not just the node being scanned.
    for (int i = 0; i < 50; ++i)
        index.add(0, 0, 1, 1);
    index.finish();
    std::vector<std::uint64_t> stack;
    int calls = 0;
    index.visit(0.5, 0.5, 0.6, 0.6,
                [&](std::uint64_t) {
                    ++calls;
                    return false;
                },
                stack);
    // Returning false from the callback ends the visit after the first hit.
    QCOMPARE(calls, 1);
    calls = 0;
    index.visit(0.5, 0.5, 0.6, 0.6,
                [&](std::uint64_t) {
                    ++calls;
                    return true;
                },
                stack);
    // The same stack is reused after the visit that stopped early. Getting exactly 50 shows that
    // whatever was left on it has no effect on the next search.
    QCOMPARE(calls, 50);
}

void TestOffsetGeometry::indexMatchesBruteForce()
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<double> pos(0.0, 1000.0), size(0.0, 20.0);
    // The sizes lie around the points where the tree changes shape: 16 and 17 items for the second
    // level of nodes, 257 for the third.
    for (int n : {2, 15, 16, 17, 100, 257, 3000}) {
        std::vector<QRectF> boxes;
        KBoxIndex index(static_cast<std::uint64_t>(n));
        for (int i = 0; i < n; ++i) {
            const QRectF r(pos(rng), pos(rng), size(rng), size(rng));
            boxes.push_back(r);
            index.add(r.left(), r.top(), r.right(), r.bottom());
        }
        index.finish();
        std::vector<std::uint64_t> stack, hits;
        for (int q = 0; q < 200; ++q) {
            const double x = pos(rng), y = pos(rng), w = size(rng) * 5, h = size(rng) * 5;
            hits.clear();
            index.collect(x, y, x + w, y + h, hits, stack);
            std::set<std::uint64_t> got(hits.begin(), hits.end());
            // The set drops duplicates, so equal sizes prove that no item was reported more than
            // once.
            QCOMPARE(got.size(), hits.size()); // no item twice
            std::set<std::uint64_t> want;
            for (int i = 0; i < n; ++i) {
                const QRectF &r = boxes[std::size_t(i)];
                // Two boxes miss each other only if one lies strictly beyond the other on some
                // axis. Negating that counts touching borders as a hit, the same rule the index
                // follows.
                if (!(x + w < r.left() || y + h < r.top() || x > r.right() || y > r.bottom()))
                    want.insert(std::uint64_t(i));
            }
            QCOMPARE(got, want);
        }
    }
}

void TestOffsetGeometry::indexStoresHilbertOrder_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("places"); // distinct centres, so that equal values occur
    QTest::addColumn<bool>("withNaN");
    for (int n : {17, 40, 64, 65, 300, 5000}) {
        QTest::addRow("%d items", n) << n << 1000000 << false;
        QTest::addRow("%d items on 7 places", n) << n << 7 << false;
    }
    // The corners all coincide but the widths vary, so the items fall into three groups of equal
    // Hilbert value, of 22, 21 and 21 items. Their order within a group must be the order of
    // adding.
    QTest::newRow("64 items on one place") << 64 << 1 << false;
    QTest::newRow("65 items on one place") << 65 << 1 << false;
    QTest::newRow("40 items, one NaN") << 40 << 1000000 << true;
    QTest::newRow("300 items, one NaN") << 300 << 1000000 << true;
}

// The stored leaf order, however the keys are put in order (by insertion for
// a few, by radix otherwise), is the items sorted stably by the Hilbert value
// of their box centres on the grid over the index's extent.
void TestOffsetGeometry::indexStoresHilbertOrder()
{
    QFETCH(int, items);
    QFETCH(int, places);
    QFETCH(bool, withNaN);
    std::mt19937 rng(911u + unsigned(items));
    std::uniform_int_distribution<int> place(0, places - 1);
    std::vector<std::array<double, 4>> boxes;
    KBoxIndex index(static_cast<std::uint64_t>(items));
    for (int i = 0; i < items; ++i) {
        const int k = place(rng);
        // The place number is folded into rows of 1000: k = 1234 gives x = 234 * 0.37 and y = 1 *
        // 0.53. With 7 places all boxes start on y = 0.
        const double x = (k % 1000) * 0.37, y = (k / 1000) * 0.53;
        // The width cycles through 0, 0.25 and 0.5, which shifts the centre by up to 0.25 even for
        // boxes on the same place.
        std::array<double, 4> b{x, y, x + 0.25 * (i % 3), y + 0.5};
        // A NaN in min y makes the y of the centre NaN as well, while its x stays valid.
        if (withNaN && i == items / 2)
            b[1] = std::numeric_limits<double>::quiet_NaN();
        boxes.push_back(b);
        index.add(b[0], b[1], b[2], b[3]);
    }
    index.finish();
    double minX = index.minX, minY = index.minY;
    // One scale is used for both axes, taken from the longer side, so the grid cells stay square.
    const double extent = std::max(index.maxX - minX, index.maxY - minY);
    auto cell = [](double scaled) -> std::uint32_t {
        // Written as a negation so that NaN also lands in cell 0. Converting NaN or a negative
        // number to an unsigned integer would be undefined.
        if (!(scaled >= 1.0))
            return 0;
        return scaled >= 65535.0 ? 65535u : std::uint32_t(scaled);
    };
    std::vector<std::pair<std::uint32_t, int>> want;
    for (int i = 0; i < items; ++i) {
        const std::array<double, 4> &b = boxes[std::size_t(i)];
        // Used when the extent is 0: all items then share one value, and the stable sort keeps
        // them in the order added.
        std::uint32_t value = hilbertIndex(0, 0);
        if (extent > 0.0) {
            const double scale = 65535.0 / extent;
            // The arithmetic has to follow the index step by step: a different order of operations
            // could round a centre into the neighbouring cell and change the expected order.
            value = hilbertIndex(cell(((b[0] + b[2]) / 2.0 - minX) * scale), cell(((b[1] + b[3]) / 2.0 - minY) * scale));
        }
        want.emplace_back(value, i);
    }
    // Only the curve value is compared, so items with equal values keep their order of adding.
    std::stable_sort(want.begin(), want.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int q = 0; q < items; ++q) {
        QCOMPARE(int(index.indices[std::size_t(q)]), want[std::size_t(q)].second);
        const std::array<double, 4> &b = boxes[std::size_t(want[std::size_t(q)].second)];
        for (int k = 0; k < 4; ++k) {
            const double stored = index.boxes[std::size_t(4 * q + k)];
            // NaN is not equal to itself, so the coordinate that was set to NaN needs a test of
            // its own to count as preserved.
            QVERIFY(stored == b[std::size_t(k)] || (std::isnan(stored) && std::isnan(b[std::size_t(k)])));
        }
    }
}

void TestOffsetGeometry::bucketSortOrdersBuckets()
{
    std::mt19937 rng(7u);
    for (int n : {17, 40, 1000}) {
        std::vector<std::uint32_t> values(static_cast<std::size_t>(n));
        std::vector<double> boxes(static_cast<std::size_t>(4 * n));
        std::vector<std::uint64_t> indices(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // With 1000 items and 500 possible values some are bound to repeat, so equal keys
            // across bucket borders can occur.
            values[std::size_t(i)] = rng() % 500u; // duplicates included
            indices[std::size_t(i)] = std::uint64_t(i);
            // The box is derived from its value, v to v + 3, so a box separated from its value can
            // be recognised after sorting.
            for (int k = 0; k < 4; ++k)
                boxes[std::size_t(4 * i + k)] = double(values[std::size_t(i)]) + k;
        }
        // The sort works in place on all three arrays, so the old values are kept to look them up
        // by the original index.
        const std::vector<std::uint32_t> original = values;
        // The last argument is the position of the last element, not one past it, hence n - 1.
        hilbertBucketSort(values.data(), boxes.data(), indices.data(), 0, std::uint64_t(n - 1));
        for (int i = 0; i < n; ++i) {
            // Values travel with their boxes and indices.
            QCOMPARE(values[std::size_t(i)], original[indices[std::size_t(i)]]);
            QCOMPARE(boxes[std::size_t(4 * i + 3)], double(values[std::size_t(i)]) + 3);
        }
        // Every bucket of 16 holds values no larger than any of the next bucket.
        for (int b = 0; (b + 1) * 16 < n; ++b) {
            const auto first = values.begin() + b * 16;
            const auto next = values.begin() + (b + 1) * 16;
            // The last bucket may be short: for 40 items it holds 8, and for 17 a single one. The
            // order inside a bucket is not checked, because the sort only has to put items into
            // the right bucket.
            const auto nextEnd = values.begin() + std::min(n, (b + 2) * 16);
            QVERIFY(*std::max_element(first, next) <= *std::min_element(next, nextEnd));
        }
    }
}

void TestOffsetGeometry::segmentIndexOfPolyline()
{
    KBulgePolyline p(true);
    p.addVertex(0, 0, 0);
    p.addVertex(10, 0, 1); // half circle from (10,0) to (10,10), bulging out to x = 15
    p.addVertex(10, 10, 0);
    p.addVertex(0, 10, 0);
    // The index comes back ready for queries; there is no separate call of finish. Item i is the
    // segment that starts at vertex i.
    KBoxIndex index = buildSegmentBoxIndex(p);
    QCOMPARE(int(index.itemCount), 4);
    std::vector<std::uint64_t> stack, hits;
    // The arc from (10,0) to (10,10) bulges out to x = 15.
    index.collect(14.9, 5, 14.95, 5.1, hits, stack);
    // The chord of this segment lies on x = 10, so the hit depends on the box being built from the
    // arc and not from its end points.
    QCOMPARE(hits, (std::vector<std::uint64_t>{1}));
    hits.clear();
    // The closing segment (0,10) -> (0,0).
    index.collect(-0.1, 4, 0.1, 6, hits, stack);
    QCOMPARE(hits, (std::vector<std::uint64_t>{3}));
    p.closed = false;
    // The index does not follow later changes of the polyline, so it is built again. An open
    // polyline lacks the closing segment and has one segment fewer than vertices.
    QCOMPARE(int(buildSegmentBoxIndex(p).itemCount), 3);
    // Polylines without a segment give an empty index (the open count of
    // vertices minus one once wrapped round for no vertex at all).
    for (bool closed : {false, true}) {
        for (int n : {0, 1}) {
            KBulgePolyline q(closed);
            // A single vertex has no segment even when the polyline is closed and the vertex has a
            // bulge, as there is no second point to run to.
            for (int i = 0; i < n; ++i)
                q.addVertex(1, 2, 0.5);
            const KBoxIndex empty = buildSegmentBoxIndex(q);
            QCOMPARE(int(empty.itemCount), 0);
            hits.clear();
            // The query covers the vertex at (1, 2), so an empty result is due to the missing
            // segments and not to the place searched.
            empty.collect(-10, -10, 10, 10, hits, stack);
            QVERIFY(hits.empty());
        }
    }
}

// The tests need no event loop, so this main creates no application object. The moc file has to be
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(TestOffsetGeometry)
#include "test_offset_geometry.moc"
