// Integer polygon sets of nest items and the sampled Minkowski-sum helpers,
// checked against fixed values and against the exact engine.

#include "nesttesthelpers.h"

#include "nest/knestgeometry.h"
#include "nest/knestnfp.h"
#include "nest/knestpolygonset.h"

#include "entity/kentities.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace KNest;
using namespace NestTest;

Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double setArea(const PolygonSet& s)
{
    return double(boost::polygon::area(s));
}

KNestShapeBlock block(const KNestOutline& o, const QPointF& t = QPointF())
{
    KNestShapeBlock b;
    b.outline = o.outer.translated(t.x(), t.y());
    for (const KCutPath& h : o.holes)
        b.holes.append(h.translated(t.x(), t.y()));
    return b;
}

// A square frame whose wall has a slit too narrow for a 5 x 5 square: the
// square fits the room inside but cannot get there.
KNestOutline slitFrame()
{
    return outline({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(16, 30), QPointF(16, 25), QPointF(25, 25),
                    QPointF(25, 5), QPointF(5, 5), QPointF(5, 25), QPointF(15, 25), QPointF(15, 30), QPointF(0, 30)});
}

} // namespace

class TestPolygonSet : public QObject
{
    Q_OBJECT

private slots:
    void polygonSetPoints_data();
    void polygonSetPoints();
    void integerScale_data();
    void integerScale();
    void itemSets();
    void setsAgreeWithExactNfp();
    void sumPolylinesAgreeWithExactNfp();
    void innerLoops();
    void sampledContourPaths_data();
    void sampledContourPaths();
};

void TestPolygonSet::polygonSetPoints_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<bool>("reflect");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QVector<QPoint>>("expected");
    QTest::newRow("reflected, truncated") << QVector<QPointF>{QPointF(1.25, -2.5)} << true << 10.0
                                          << QVector<QPoint>{QPoint(-12, 25)};
    QTest::newRow("plain") << QVector<QPointF>{QPointF(1.25, -2.5)} << false << 10.0 << QVector<QPoint>{QPoint(12, -25)};
    QTest::newRow("toward zero both ways") << QVector<QPointF>{QPointF(0.99, -0.99), QPointF(-1.999, 1.999)} << false
                                           << 1.0 << QVector<QPoint>{QPoint(0, 0), QPoint(-1, 1)};
    QTest::newRow("repeated points kept") << QVector<QPointF>{QPointF(1, 1), QPointF(1, 1)} << false << 1000.0
                                          << QVector<QPoint>{QPoint(1000, 1000), QPoint(1000, 1000)};
    QTest::newRow("empty") << QVector<QPointF>{} << false << 10.0 << QVector<QPoint>{};
    QTest::newRow("largest int") << QVector<QPointF>{QPointF(2147483647.0, -2147483648.0)} << false << 1.0
                                 << QVector<QPoint>{QPoint(2147483647, -2147483647 - 1)};
    // Refusals: the whole list comes back empty.
    QTest::newRow("past the 32-bit range") << QVector<QPointF>{QPointF(0, 0), QPointF(3e9, 0)} << false << 1.0
                                           << QVector<QPoint>{};
    QTest::newRow("range by the scale") << QVector<QPointF>{QPointF(300, 0)} << false << 1e7 << QVector<QPoint>{};
    QTest::newRow("nan") << QVector<QPointF>{QPointF(0, 0), QPointF(kNan, 1)} << false << 10.0 << QVector<QPoint>{};
    QTest::newRow("inf") << QVector<QPointF>{QPointF(kInf, 1)} << true << 10.0 << QVector<QPoint>{};
    QTest::newRow("nan scale") << QVector<QPointF>{QPointF(1, 1)} << false << kNan << QVector<QPoint>{};
}

void TestPolygonSet::polygonSetPoints()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, reflect);
    QFETCH(double, scale);
    QFETCH(QVector<QPoint>, expected);
    const std::vector<PolygonSetPoint> got = toPolygonSetPoints(points, reflect, scale);
    QCOMPARE(int(got.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(got[size_t(i)].x(), expected[i].x());
        QCOMPARE(got[size_t(i)].y(), expected[i].y());
    }
}

void TestPolygonSet::integerScale_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<double>("scale");
    QTest::newRow("around the origin") << QRectF(0, 0, 10, 10) << QRectF(-10, -10, 10, 10) << 214748367.9 / 10;
    QTest::newRow("far left wins") << QRectF(-50, 0, 10, 10) << QRectF(0, 0, 1, 1) << 214748367.9 / 50;
    QTest::newRow("bottom wins") << QRectF(0, 0, 10, 70) << QRectF(0, 5, 10, 10) << 214748367.9 / 85;
    // Right and bottom count with their sign: a sum wholly below zero is
    // bounded by its left and top.
    QTest::newRow("all negative") << QRectF(-30, -20, 10, 10) << QRectF(-30, -25, 10, 10) << 214748367.9 / 60;
    QTest::newRow("no extent") << QRectF() << QRectF() << 0.0;
    QTest::newRow("nan") << QRectF(kNan, 0, 1, 1) << QRectF(0, 0, 1, 1) << 0.0;
    QTest::newRow("inf") << QRectF(0, 0, kInf, 1) << QRectF(0, 0, 1, 1) << 0.0;
}

void TestPolygonSet::integerScale()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(double, scale);
    const double got = minkowskiIntegerScale(a, b);
    QVERIFY2(std::fabs(got - scale) <= 1e-9 * scale, qPrintable(QString::number(got, 'g', 17)));
}

void TestPolygonSet::itemSets()
{
    const KNestOutline ring = outline({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(0, 30)},
                                      {{QPointF(10, 10), QPointF(10, 20), QPointF(20, 20), QPointF(20, 10)}});
    const PolygonSet s = itemPolygonSet(block(ring), false, 1000);
    QCOMPARE(setArea(s), 800.0 * 1e6);
    const QList<PolygonWithHolesF> back = polygonSetToPolygons(s, QPointF(0, 0), 1000);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().second.size(), 1);
    QCOMPARE(back.first().first.boundingRect(), QRectF(0, 0, 30, 30));
    QCOMPARE(back.first().second.first().boundingRect(), QRectF(10, 10, 10, 10));
    QCOMPARE(back.first().first.first(), back.first().first.last());
    QVERIFY(std::fabs(std::fabs(polygonArea(back.first().first)) - 900) < 1e-9);

    // Reflected through the origin, and moved by the origin on the way back.
    const PolygonSet r = itemPolygonSet(block(ring), true, 1000);
    const QList<PolygonWithHolesF> rb = polygonSetToPolygons(r, QPointF(100, 50), 1000);
    QCOMPARE(rb.size(), 1);
    QCOMPARE(rb.first().first.boundingRect(), QRectF(70, 20, 30, 30));

    // A hole that cuts the item in two gives two polygons.
    const KNestOutline cut = outline({QPointF(0, 0), QPointF(30, 0), QPointF(30, 10), QPointF(0, 10)},
                                     {{QPointF(10, -5), QPointF(10, 15), QPointF(20, 15), QPointF(20, -5)}});
    QCOMPARE(polygonSetToPolygons(itemPolygonSet(block(cut), false, 100), QPointF(), 100).size(), 2);

    // Hostile items and scales: empty sets and no polygons.
    QVERIFY(itemPolygonSet(KNestShapeBlock(), false, 1000).empty());
    QVERIFY(itemPolygonSet(block(outline({QPointF(0, 0), QPointF(kNan, 0), QPointF(5, 5)})), false, 1000).empty());
    QVERIFY(itemPolygonSet(block(ring), false, 1e9).empty());
    QVERIFY(itemPolygonSet(block(outline({QPointF(0, 0), QPointF(5, 0), QPointF(10, 0)})), false, 10).empty());
    QVERIFY(polygonSetToPolygons(s, QPointF(), 0).isEmpty());
    QVERIFY(polygonSetToPolygons(s, QPointF(), kNan).isEmpty());
    QVERIFY(polygonSetToPolygons(s, QPointF(kInf, 0), 1000).isEmpty());
    QVERIFY(polygonSetToPolygons(PolygonSet(), QPointF(), 1000).isEmpty());
}

// Two item sets overlap exactly where the exact engine's NFP says so.
void TestPolygonSet::setsAgreeWithExactNfp()
{
    using namespace boost::polygon::operators;
    std::mt19937 rng(120);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const QList<KNestOutline> shapes = {
        outline(convexShape(rng, 7, 10)),
        outline(starShape(rng, 5, 12)),
        outline(letterShape(0, 14)),
        outline({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(0, 30)},
                {{QPointF(5, 5), QPointF(5, 25), QPointF(25, 25), QPointF(25, 5)}}),
    };
    const double scale = 1000;
    int inside = 0, outside = 0;
    for (const KNestOutline& a : shapes) {
        const PolygonSet sa = itemPolygonSet(block(a), false, scale);
        for (const KNestOutline& b : shapes) {
            const NfpEntry n = outerNfp(a, b);
            const QPointF rb = referencePoint(b.outer);
            const QRectF box = n.polygon.boundingRect().adjusted(-2, -2, 2, 2);
            for (int k = 0; k < 60; ++k) {
                const QPointF p(box.left() + unit(rng) * box.width(), box.top() + unit(rng) * box.height());
                if (boundaryDistance(n.polygons(), p) < 0.05)
                    continue;
                PolygonSet common = sa & itemPolygonSet(block(b, p - rb), false, scale);
                const bool overlaps = setArea(common) > 0;
                if (insideEntry(n, p))
                    ++inside;
                else
                    ++outside;
                QVERIFY2(overlaps == insideEntry(n, p), qPrintable(QString("at (%1, %2)").arg(p.x()).arg(p.y())));
            }
        }
    }
    QVERIFY(inside > 100);
    QVERIFY(outside > 100);
}

// The sampled sum's loops: its outer loop is the exact outer NFP, its other
// loops hold the exact NFP's rings; every loop a closed polyline on layer 4.
void TestPolygonSet::sumPolylinesAgreeWithExactNfp()
{
    std::mt19937 rng(121);
    const QList<KNestOutline> shapes = {outline(convexShape(rng, 9, 10)), outline(starShape(rng, 6, 12)),
                                        outline(letterShape(1, 14)), slitFrame()};
    const KNestOutline square = outline({QPointF(0, 0), QPointF(5, 0), QPointF(5, 5), QPointF(0, 5)});
    for (const KNestOutline& a : shapes) {
        for (const KNestOutline& b : QList<KNestOutline>{shapes[0], shapes[1], square}) {
            const NfpEntry exact = outerNfp(a, b);
            const QList<KEntityHandle> loops = minkowskiSumPolylines(a.outer, b.outer);
            QVERIFY(!loops.isEmpty());
            int largest = -1;
            for (int i = 0; i < loops.size(); ++i) {
                QVERIFY(loops[i]->testState(KEntity::ClosedState));
                QCOMPARE(loops[i]->layer(), 4);
                if (largest < 0 || loops[i]->cutPath().area() > loops[largest]->cutPath().area())
                    largest = i;
            }
            const double la = loops[largest]->cutPath().area();
            const double ea = std::fabs(polygonArea(exact.polygon));
            QVERIFY2(std::fabs(la - ea) <= 1e-6 * ea, qPrintable(QString("%1 against %2").arg(la).arg(ea)));
            // The sum sweeps a along the boundary of -b, so besides the exact
            // NFP's rings (pockets of a that b fits) it leaves out the places
            // where b lies wholly within a.
            int rings = 0;
            for (int i = 0; i < loops.size(); ++i) {
                if (i == largest)
                    continue;
                const QPointF p = interiorPointOfContour(loops[i]->cutPath());
                bool inRing = false;
                for (const QPolygonF& r : exact.rings)
                    inRing = inRing || r.containsPoint(p, Qt::OddEvenFill);
                if (inRing)
                    ++rings;
                else
                    QVERIFY2(areaOutside(a, b, p - referencePoint(b.outer)) < 1e-9,
                             qPrintable(QString("a loop at (%1, %2) is neither a pocket nor inside a").arg(p.x()).arg(p.y())));
            }
            QCOMPARE(rings, exact.rings.size());
        }
    }
    QVERIFY(minkowskiSumPolylines(KCutPath(), square.outer).isEmpty());
    QVERIFY(minkowskiSumPolylines(square.outer, KCutPath()).isEmpty());
}

void TestPolygonSet::innerLoops()
{
    // The square fits the frame's room: one pocket, the exact ring.
    const KNestOutline frame = slitFrame();
    const KNestOutline square = outline({QPointF(0, 0), QPointF(5, 0), QPointF(5, 5), QPointF(0, 5)});
    const QList<QPolygonF> loops = nfpInnerLoops(closedPolyline([&] {
                                                     QVector<QPointF> v;
                                                     for (const KEdge& e : frame.outer)
                                                         v.append(e.startPoint());
                                                     return v;
                                                 }()),
                                                 square.outer);
    const NfpEntry exact = outerNfp(frame, square);
    QCOMPARE(exact.rings.size(), 1);
    QCOMPARE(loops.size(), 1);
    QCOMPARE(loops.first().first(), loops.first().last());
    QVERIFY(std::fabs(std::fabs(polygonArea(loops.first())) - std::fabs(polygonArea(exact.rings.first()))) < 1e-6);
    QCOMPARE(loops.first().boundingRect(), exact.rings.first().boundingRect());
    // A square with a square has no pocket; nothing for hostile input.
    QVERIFY(nfpInnerLoops(closedPolyline({QPointF(0, 0), QPointF(5, 0), QPointF(5, 5), QPointF(0, 5)}), square.outer).isEmpty());
    QVERIFY(nfpInnerLoops(KEntityHandle(), square.outer).isEmpty());
    QVERIFY(nfpInnerLoops(closedPolyline({QPointF(0, 0), QPointF(5, 0), QPointF(5, 5)}), KCutPath()).isEmpty());
}


// The rings the sampled sums take: material holds every point of its real
// contour, free room none beyond it, both within the chords' tolerance and
// the edge tolerance of the real contour; a contour of lines keeps its
// vertices (material pulled back by the edge tolerance); contours that give
// no ring give an empty one, never a crash.
void TestPolygonSet::sampledContourPaths_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("material");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("empty");
    for (bool material : {true, false}) {
        const char* side = material ? "material" : "free room";
        QTest::addRow("disc, %s", side) << QStringLiteral("disc") << material << 0.5 << false;
        QTest::addRow("round corners, %s", side) << QStringLiteral("rounded") << material << 0.5 << false;
        QTest::addRow("square, %s", side) << QStringLiteral("square") << material << 0.5 << false;
        QTest::addRow("empty contour, %s", side) << QStringLiteral("none") << material << 0.5 << true;
        QTest::addRow("tolerance not a number, %s", side) << QStringLiteral("disc") << material << kNan << false;
        QTest::addRow("infinite tolerance, %s", side) << QStringLiteral("disc") << material << kInf << false;
        QTest::addRow("huge disc, %s", side) << QStringLiteral("huge") << material << 0.5 << false;
    }
}

void TestPolygonSet::sampledContourPaths()
{
    QFETCH(QString, shape);
    QFETCH(bool, material);
    QFETCH(double, tolerance);
    QFETCH(bool, empty);
    const double b = std::tan(M_PI / 8);
    KCutPath c;
    if (shape == QLatin1String("disc") || shape == QLatin1String("huge")) {
        const double r = shape == QLatin1String("huge") ? 1e6 : 10;
        c = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{-r, 0, b}, {0, -r, b}, {r, 0, b}, {0, r, b}, {-r, 0}})
                ->cutPath();
    } else if (shape == QLatin1String("rounded")) {
        c = makeEntity<KEntityPolyline>(
                QList<KBulgeVertex>{{5, 0}, {25, 0, b}, {30, 5}, {30, 15, b}, {25, 20}, {5, 20, b}, {0, 15}, {0, 5, b}, {5, 0}})
                ->cutPath();
    } else if (shape == QLatin1String("square")) {
        c = rect(0, 0, 20, 20);
    }
    const Clip::Path64 p = sampledContourPath(c, false, tolerance, material);
    if (empty) {
        QVERIFY(p.empty());
        return;
    }
    if (shape == QLatin1String("huge") || !std::isfinite(tolerance)) {
        // Whatever comes back is a ring of the grid or nothing.
        QVERIFY(p.empty() || p.size() >= 3);
        return;
    }
    QVERIFY(p.size() >= 3);
    const QPolygonF ring = resultPolygon(p);
    // The direction is the contour's.
    QCOMPARE(Clip::Area(p) > 0, c.area() > 0 || shape == QLatin1String("square"));
    const QPolygonF real = c.toPolygon(0.001);
    double worst = 0.0; // how far a real point lies on the wrong side
    for (const QPointF& q : real) {
        const bool inside = ring.containsPoint(q, Qt::OddEvenFill);
        const double d = boundaryDistance({ring}, q);
        if (material != inside)
            worst = std::max(worst, d);
    }
    // Material holds the real contour (but for the edge tolerance it gives
    // up); free room reaches no real point (but for a micrometre's chords).
    QVERIFY2(worst <= 2 * regionEdgeTolerance + 1e-3, qPrintable(QString::number(worst, 'g', 12)));
    // And it stays within the tolerance of the real contour.
    for (const QPointF& q : ring)
        QVERIFY2(boundaryDistance({real}, q) <= tolerance * 1.5 + 1e-3, qPrintable(QString::number(boundaryDistance({real}, q))));
}

QTEST_MAIN(TestPolygonSet)
#include "test_polygonset.moc"
