// The tight simplified outline and the genetic strategy's part outlines.

#include "nesttesthelpers.h"

#include "nest/knestgeometry.h"
#include "nest/knesttightoutline.h"
#include "nest/knesttightoutline_p.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace KNest;
using namespace NestTest;

namespace {

// A wobbly closed contour of n edges around the origin.
KCutPath noisyRing(std::mt19937& rng, int n, double radius, double noise)
{
    // The noise moves a vertex along its own ray only, so the angles stay in order and the ring
    // cannot cross itself while the radius stays positive. With radius 40 and noise 0.3 it lies
    // between 33.7 and 46.3.
    std::uniform_real_distribution<double> u(-noise, noise);
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius * (1 + 0.15 * std::sin(5 * a)) + u(rng);
        pts.append(QPointF(r * std::cos(a), r * std::sin(a)));
    }
    return contour(pts);
}

// Total length over edge count of the contour discretised at 0.01, times the factor. The edge
// count is the divisor, so the contour must not be empty.
double meanStep(const KCutPath& c, double factor)
{
    const KCutPath d = c.discretized(0.01);
    return d.length() / d.size() * factor;
}

} // namespace

// Qt Test calls the private slots one by one and feeds a test from the slot of the same name
// ending in _data. The class has no fields, so no test depends on another.
class TestTightOutline : public QObject
{
    Q_OBJECT

private slots:
    void degenerateInput();
    void keepsTheContourOnItsSide_data();
    void keepsTheContourOnItsSide();
    void prunedScanGivesTheSameOutline();
    void partPolygons();
};

void TestTightOutline::degenerateInput()
{
    // An empty contour gives a list holding one empty contour, not an empty list, so first() stays
    // valid for callers.
    const QList<KCutPath> empty = tightOutline(KCutPath(), false, 1.0);
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty.first().isEmpty());
    // A contour that simplifies to two edges comes back discretised, alone.
    const KCutPath flat = KCutPath::fromPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(0, 0)});
    const QList<KCutPath> f = tightOutline(flat, false, 1.0);
    QCOMPARE(f.size(), 1);
    QCOMPARE(f.first(), flat.discretized(0.01));
    // A zero, negative or non-finite factor gives no usable step, yet a plain square must still
    // come back as one contour.
    for (double factor : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        QCOMPARE(tightOutline(rect(0, 0, 5, 5), false, factor).size(), 1);
    // Unlike tightOutline above, this function answers an empty contour with an empty list.
    QVERIFY(deepNestTightOutline(KCutPath(), false, DeepNestOutlineParams{0, 1, true}).isEmpty());
}

void TestTightOutline::keepsTheContourOnItsSide_data()
{
    // The edge count also seeds the generator in the test, so a row repeats the same rings on each
    // run with the same standard library.
    QTest::addColumn<int>("edges");
    QTest::addColumn<bool>("hole");
    QTest::addColumn<double>("factor");
    QTest::newRow("outer 400") << 400 << false << 1.0;
    QTest::newRow("outer 1200 fine") << 1200 << false << 0.5;
    QTest::newRow("hole 400") << 400 << true << 1.0;
    QTest::newRow("hole 800 fine") << 800 << true << 0.5;
}

void TestTightOutline::keepsTheContourOnItsSide()
{
    QFETCH(int, edges);
    QFETCH(bool, hole);
    QFETCH(double, factor);
    std::mt19937 rng(edges);
    // The generator runs on between rounds, so the three rings differ.
    for (int round = 0; round < 3; ++round) {
        const KCutPath c = noisyRing(rng, edges, 40, 0.3);
        const QList<KCutPath> out = tightOutline(c, hole, factor);
        QVERIFY(!out.isEmpty());
        const QPolygonF f = out.first().toPolygon(0.05);
        // Without this check, handing the contour back unsimplified could pass the side checks
        // below.
        QVERIFY(out.first().size() < c.size());
        const double s = meanStep(c, factor);
        const QPolygonF r = c.discretized(0.01).toPolygon(0.05);
        if (hole) {
            // The vertex test: no point of the contour inside or near.
            QVERIFY(polygonCoversPoints(f, r, s, true));
        } else {
            // The union with the contour covers it entirely.
            for (const QPointF& p : r)
                QVERIFY(f.containsPoint(p, Qt::OddEvenFill) || firstPolygonPointWithin(f, p, 1e-6) >= 0
                        || boundaryDistance({f}, p) < 1e-6);
        }
    }
}

void TestTightOutline::prunedScanGivesTheSameOutline()
{
    std::mt19937 rng(5);
    for (bool hole : {false, true}) {
        for (int n : {320, 700}) {
            const KCutPath c = noisyRing(rng, n, 30, 0.5);
            // The last argument switches the pruning off when true. Pruning may only save work, so
            // both calls must agree edge for edge.
            const QList<KCutPath> pruned = tightOutlineScan(c, hole, 1.0, false);
            const QList<KCutPath> plain = tightOutlineScan(c, hole, 1.0, true);
            // A failed QCOMPARE leaves the test function, which keeps plain[i] below in range.
            QCOMPARE(pruned.size(), plain.size());
            for (int i = 0; i < pruned.size(); ++i)
                QCOMPARE(pruned[i], plain[i]);
        }
    }
}

void TestTightOutline::partPolygons()
{
    KCutPath outline;
    QList<KCutPath> holes;
    const KCutPath keep = rect(9, 9, 1, 1);
    outline = keep;
    // Hull mode with an entity of no contour: false, outputs untouched.
    QVERIFY(!makeNestPartPolygons(closedPolyline({}), {}, outline, holes, DeepNestOutlineParams{1, 1, true}, true));
    QCOMPARE(outline, keep);
    QVERIFY(!makeNestPartPolygons(KEntityHandle(), {}, outline, holes, DeepNestOutlineParams{1, 1, false}, true));
    QVERIFY(!makeNestPartPolygons(closedPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}), {}, outline, holes,
                                  DeepNestOutlineParams{std::numeric_limits<double>::quiet_NaN(), 1, true}, true));
    // A square with a square hole, grown by 1: outline 12 x 12, hole 2 x 2.
    QVERIFY(makeNestPartPolygons(closedPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}),
                                 {closedPolyline({QPointF(3, 3), QPointF(7, 3), QPointF(7, 7), QPointF(3, 7)})}, outline,
                                 holes, DeepNestOutlineParams{1, 1, true}, true));
    // Growing the part moves both borders away from the material: (10 + 2)² = 144 outside, (4 -
    // 2)² = 4 for the hole.
    QVERIFY(std::fabs(outline.area() - 144) < 1e-6);
    QCOMPARE(holes.size(), 1);
    QVERIFY(std::fabs(holes.first().area() - 4) < 1e-6);
    // Shrinking instead: 8 x 8 and 6 x 6.
    QVERIFY(makeNestPartPolygons(closedPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}),
                                 {closedPolyline({QPointF(3, 3), QPointF(7, 3), QPointF(7, 7), QPointF(3, 7)})}, outline,
                                 holes, DeepNestOutlineParams{1, 1, true}, false));
    QVERIFY(std::fabs(outline.area() - 64) < 1e-6);
    // The list still held the 2 x 2 hole from the call before, so finding the 6 x 6 one first
    // shows that old results are not kept in front of new ones.
    QVERIFY(std::fabs(holes.first().area() - 36) < 1e-6);
}

QTEST_MAIN(TestTightOutline)
#include "test_tightoutline.moc"
