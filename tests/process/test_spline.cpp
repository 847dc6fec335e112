// Cubic spline and band solver, the curve function built on it, and the
// drawn shape and value of a curve.

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

#include "kcursefunc.h"
#include "nxspline.h"

using Vec = std::vector<double>;
Q_DECLARE_METATYPE(Vec)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
bool near(double a, double b, double tol = 1e-12) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

} // namespace

class TestSpline : public QObject
{
    Q_OBJECT

private slots:
    void cubicThroughThreeKnots();
    void values_data();
    void values();
    void valueAtEveryKnot_data();
    void valueAtEveryKnot();
    void hermiteSlopes();
    void firstDerivativeEnds();
    void refusedInput_data();
    void refusedInput();
    void bandSolver();
    void splineFuncStaysBetweenNeighbours();
    void splineFuncCloseKnots_data();
    void splineFuncCloseKnots();
    void findSegment_data();
    void findSegment();
    void polygonAndValue();
};

void TestSpline::cubicThroughThreeKnots()
{
    nx::spline s;
    QVERIFY(s.setPoints({0, 1, 2}, {0, 1, 0}));
    const Vec b = s.b(), c = s.c(), d = s.d();
    const Vec eb{1.5, 0, -1.5}, ec{0, -1.5, 0}, ed{-0.5, 0.5, 0};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(near(b[i], eb[i]));
        QVERIFY(near(c[i], ec[i]));
        QVERIFY(near(d[i], ed[i]));
    }
}

void TestSpline::values_data()
{
    QTest::addColumn<Vec>("x");
    QTest::addColumn<Vec>("y");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("expected");
    const Vec x3{0, 1, 2}, y3{0, 1, 0};
    QTest::newRow("cubic 0.5") << x3 << y3 << 30 << 0.5 << 0.6875;
    QTest::newRow("cubic 1.5") << x3 << y3 << 30 << 1.5 << 0.6875;
    QTest::newRow("cubic left of the knots") << x3 << y3 << 30 << -1.0 << -1.5;
    QTest::newRow("cubic right of the knots") << x3 << y3 << 30 << 3.0 << -1.5;
    const Vec x2{1, 3}, y2{2, 6};
    QTest::newRow("two knots inside") << x2 << y2 << 30 << 2.0 << 4.0;
    QTest::newRow("two knots left") << x2 << y2 << 30 << -1.0 << -2.0;
    QTest::newRow("two knots right") << x2 << y2 << 30 << 10.0 << 20.0;
    QTest::newRow("linear inside") << x3 << y3 << 10 << 0.25 << 0.25;
    QTest::newRow("linear continues the last slope") << x3 << y3 << 10 << 3.0 << -1.0;
    QTest::newRow("linear continues the first slope") << x3 << y3 << 10 << -2.0 << -2.0;
    // Hermite through uneven knots (slopes 1.25, 0.5, -1 from finite differences).
    const Vec xh{0, 1, 3}, yh{0, 1, 0};
    QTest::newRow("hermite first piece") << xh << yh << 31 << 0.5 << 0.59375;
    QTest::newRow("hermite second piece") << xh << yh << 31 << 2.0 << 0.875;
    QTest::newRow("hermite right of the knots") << xh << yh << 31 << 4.0 << -1.0;
    QTest::newRow("hermite left of the knots") << xh << yh << 31 << -1.0 << -1.25;
}

void TestSpline::values()
{
    QFETCH(Vec, x);
    QFETCH(Vec, y);
    QFETCH(int, type);
    QFETCH(double, at);
    QFETCH(double, expected);
    nx::spline s;
    QVERIFY(s.setPoints(x, y, nx::spline::SplineType(type)));
    QVERIFY2(near(s.value(at), expected), qPrintable(QString::number(s.value(at), 'g', 17)));
}

void TestSpline::valueAtEveryKnot_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("linear") << 10;
    QTest::newRow("cubic") << 30;
    QTest::newRow("hermite") << 31;
}

void TestSpline::valueAtEveryKnot()
{
    QFETCH(int, type);
    const Vec x{0, 0.1, 0.35, 0.4, 0.9, 2.5}, y{1, -2, 0.5, 0.5, 7, 3};
    nx::spline s;
    QVERIFY(s.setPoints(x, y, nx::spline::SplineType(type)));
    for (size_t i = 0; i < x.size(); ++i)
        QVERIFY(near(s.value(x[i]), y[i], 1e-9));
}

void TestSpline::hermiteSlopes()
{
    nx::spline s;
    QVERIFY(s.setPoints({0, 1, 3}, {0, 1, 0}, nx::spline::cubicHermite));
    QVERIFY(near(s.b()[0], 1.25));
    QVERIFY(near(s.b()[1], 0.5));
    QVERIFY(near(s.b()[2], -1.0));
    // Prescribed slopes at both ends.
    s.setBoundary(nx::spline::firstDerivative, 2.0, nx::spline::firstDerivative, -3.0);
    QVERIFY(s.setPoints({0, 1, 3}, {0, 1, 0}, nx::spline::cubicHermite));
    QVERIFY(near(s.b()[0], 2.0));
    QVERIFY(near(s.b()[2], -3.0));
    QVERIFY(near(s.value(-1.0), -2.0)); // straight to the left
    QVERIFY(near(s.value(4.0), -3.0));  // straight to the right
}

void TestSpline::firstDerivativeEnds()
{
    nx::spline s;
    s.setBoundary(nx::spline::firstDerivative, 1.0, nx::spline::firstDerivative, -0.5);
    QVERIFY(s.setPoints({0, 1, 2}, {0, 1, 0}));
    QVERIFY(near(s.b()[0], 1.0, 1e-9));
    QVERIFY(near(s.b()[2], -0.5, 1e-9));
    for (double x : {-0.5, -3.0, -100.0})
        QVERIFY(near(s.value(x), 0.0 + s.b()[0] * x, 1e-9));
    for (double x : {2.5, 10.0})
        QVERIFY(near(s.value(x), 0.0 + s.b()[2] * (x - 2.0), 1e-9));
}

void TestSpline::refusedInput_data()
{
    QTest::addColumn<Vec>("x");
    QTest::addColumn<Vec>("y");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("constant");
    QTest::newRow("no knots") << Vec{} << Vec{} << 30 << 0.0;
    QTest::newRow("one knot") << Vec{0.5} << Vec{0.7} << 30 << 0.7;
    QTest::newRow("equal x") << Vec{0, 1, 1, 2} << Vec{0, 1, 2, 3} << 30 << 0.0;
    QTest::newRow("descending x") << Vec{2, 1, 0} << Vec{0, 1, 0} << 31 << 0.0;
    QTest::newRow("NaN x") << Vec{0, kNaN, 2} << Vec{0, 1, 0} << 30 << 0.0;
    QTest::newRow("infinite y") << Vec{0, 1, 2} << Vec{0, std::numeric_limits<double>::infinity(), 0} << 10 << 0.0;
    QTest::newRow("unequal lengths") << Vec{0, 1, 2} << Vec{0, 1} << 30 << 0.0;
    QTest::newRow("unknown type") << Vec{0, 1, 2} << Vec{0, 1, 0} << 99 << 0.0;
}

void TestSpline::refusedInput()
{
    QFETCH(Vec, x);
    QFETCH(Vec, y);
    QFETCH(int, type);
    QFETCH(double, constant);
    nx::spline s;
    QVERIFY(s.setPoints({0, 1}, {5, 6})); // an earlier fit is replaced
    QVERIFY(!s.setPoints(x, y, nx::spline::SplineType(type)));
    for (double at : {-10.0, 0.0, 0.5, 1.0, 3.0})
        QCOMPARE(s.value(at), constant);
}

void TestSpline::bandSolver()
{
    nx::BandMatrix m(4, 1, 1);
    QCOMPARE(m.dim(), 4);
    const double a[4][4] = {{4, 1, 0, 0}, {2, 5, 1, 0}, {0, 1, 3, -1}, {0, 0, 2, 6}};
    for (int i = 0; i < 4; ++i)
        for (int j = std::max(0, i - 1); j <= std::min(3, i + 1); ++j)
            m.at(i, j) = a[i][j];
    const Vec x{1, -2, 3, 0.5};
    Vec b(4, 0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            b[i] += a[i][j] * x[j];
    const Vec got = m.luSolve(b);
    for (int i = 0; i < 4; ++i)
        QVERIFY(near(got[i], x[i], 1e-12));
    // Already decomposed: a second right-hand side reuses the factors.
    const Vec again = m.luSolve(b, true);
    for (int i = 0; i < 4; ++i)
        QVERIFY(near(again[i], x[i], 1e-12));
    QCOMPARE(nx::BandMatrix().dim(), 0);
}

void TestSpline::splineFuncStaysBetweenNeighbours()
{
    const QList<QList<QPointF>> curves = {
        {QPointF(0.2, 0.2), QPointF(0.8, 0.8)},
        {QPointF(0.1, 0.9), QPointF(0.5, 0.2), QPointF(0.9, 0.1)}, // falling
        {QPointF(0, 0), QPointF(0.3, 1), QPointF(0.6, 0), QPointF(1, 1)},
    };
    for (const QList<QPointF> &pts : curves) {
        NxSplineFunc f;
        f.setPoints(pts);
        QList<QPointF> out;
        f.sample(256, 0, 1, out);
        QVERIFY(out.size() >= (pts.size() - 1) * (256 / pts.size()));
        QCOMPARE(out.last(), pts.last());
        for (const QPointF &p : out) {
            const int i = NxSplineFunc::findSegment(pts, p.x());
            const int j = std::min(i + 1, int(pts.size()) - 1);
            QVERIFY(std::isfinite(p.y()));
            QVERIFY(p.y() >= std::min(pts[i].y(), pts[j].y()) - 1e-12);
            QVERIFY(p.y() <= std::max(pts[i].y(), pts[j].y()) + 1e-12);
        }
        // A falling piece follows the curve instead of jumping to its lower end.
        const double mid = f.value((pts[0].x() + pts[1].x()) / 2);
        QVERIFY(mid > std::min(pts[0].y(), pts[1].y()) && mid < std::max(pts[0].y(), pts[1].y()));
        for (const QPointF &p : pts)
            QVERIFY(near(f.value(p.x()), p.y(), 1e-9));
    }
}

void TestSpline::splineFuncCloseKnots_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("kept");
    QTest::newRow("knot within 1e-5") << QList<QPointF>{{0.2, 0.2}, {0.2 + 5e-6, 0.5}, {0.8, 0.8}} << 2;
    QTest::newRow("repeated x") << QList<QPointF>{{0.2, 0.2}, {0.5, 0.3}, {0.5, 0.9}, {0.8, 0.8}} << 3;
    QTest::newRow("last two close") << QList<QPointF>{{0.2, 0.2}, {0.8, 0.8}, {0.8 + 1e-6, 0.1}} << 2;
    QTest::newRow("out of order") << QList<QPointF>{{0.8, 0.8}, {0.2, 0.2}} << 1;
    QTest::newRow("NaN point") << QList<QPointF>{{0.2, 0.2}, {kNaN, 0.5}, {0.8, 0.8}} << 2;
    QTest::newRow("one point") << QList<QPointF>{{0.4, 0.6}} << 1;
    QTest::newRow("no points") << QList<QPointF>{} << 0;
}

void TestSpline::splineFuncCloseKnots()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(int, kept);
    NxSplineFunc f;
    f.setPoints(points);
    QCOMPARE(f.points().size(), kept);
    QList<QPointF> out;
    f.sample(256, 0, 1, out);
    for (const QPointF &p : out)
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    for (double x = -0.5; x <= 1.5; x += 0.01)
        QVERIFY(std::isfinite(f.value(x)));
    // A huge or negative sample count neither hangs nor grows without bound.
    QList<QPointF> big;
    f.sample(std::numeric_limits<int>::max(), 0, 1, big);
    QVERIFY(big.size() <= NxSplineFunc::maxSamples + 1);
    QList<QPointF> none;
    f.sample(-5, 0, 1, none);
    QVERIFY(none.size() <= std::max(kept, 1));
}

void TestSpline::findSegment_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("segment");
    QTest::newRow("below") << -1.0 << 0;
    QTest::newRow("first knot") << 0.0 << 0;
    QTest::newRow("inside first") << 0.5 << 0;
    QTest::newRow("inner knot") << 1.0 << 1;
    QTest::newRow("inside last pair") << 2.5 << 2;
    QTest::newRow("last knot") << 3.0 << 3;
    QTest::newRow("above") << 7.0 << 3;
}

void TestSpline::findSegment()
{
    QFETCH(double, x);
    QFETCH(int, segment);
    const QList<QPointF> pts{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    QCOMPARE(NxSplineFunc::findSegment(pts, x), segment);
    QCOMPARE(NxSplineFunc::findSegment({QPointF(0, 0)}, x), -1);
}

void TestSpline::polygonAndValue()
{
    const QList<QPointF> two{{0.2, 0.3}, {0.7, 0.9}};
    const QPolygonF lin = curseToPolygon(256, two, std::make_shared<NxSplineFunc>(), 1);
    QCOMPARE(lin, QPolygonF({QPointF(0, 0.3), two[0], two[1], QPointF(1, 0.9)}));
    const QList<QPointF> three{{0.2, 0.3}, {0.5, 0.6}, {0.7, 0.9}};
    const QPolygonF step = curseToPolygon(256, three, nullptr, 0);
    QCOMPARE(step, QPolygonF({QPointF(0, 0.3), three[0], QPointF(0.5, 0.3), three[1], QPointF(0.7, 0.6), three[2],
                              QPointF(1, 0.9)}));
    QVERIFY(curseToPolygon(256, three, nullptr, 5).isEmpty());
    QVERIFY(curseToPolygon(256, {three[0]}, nullptr, 1).isEmpty());
    const QPolygonF smooth = curseToPolygon(256, three, std::make_shared<NxSplineFunc>(), 2);
    QCOMPARE(smooth.first(), QPointF(0, 0.3));
    QCOMPARE(smooth.last(), QPointF(1, 0.9));
    QVERIFY(curseToPolygon(256, three, nullptr, 2).isEmpty()); // smooth without a function

    QCOMPARE(curseValueAt(0.1, three, nullptr, 1), -1.0);
    QCOMPARE(curseValueAt(0.8, three, nullptr, 1), -1.0);
    QCOMPARE(curseValueAt(kNaN, three, nullptr, 1), -1.0);
    QVERIFY(near(curseValueAt(0.35, three, nullptr, 1), 0.45));
    QCOMPARE(curseValueAt(0.35, three, nullptr, 0), 0.3);
    auto f = std::make_shared<NxSplineFunc>();
    f->setPoints(three);
    QVERIFY(near(curseValueAt(0.5, three, f, 2), 0.6, 1e-9));
}

QTEST_MAIN(TestSpline)
#include "test_spline.moc"
