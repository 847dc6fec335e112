// Cubic spline and band solver, the curve function built on it, and the
// drawn shape and value of a curve.

#include <QtTest>

#include <algorithm>

#include <cmath>
#include <limits>
#include <memory>

#include "kcursefunc.h"
#include "nxspline.h"

using Vec = std::vector<double>;
// Qt Test needs a metatype for each column type. The macro must stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(Vec)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The tolerance is relative to b above magnitude 1 and absolute below it: with the default, 1e-12
// around 0 but 2e-11 around 20. NaN on either side makes the comparison false, so it cannot pass
// as a match.
bool near(double a, double b, double tol = 1e-12) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

using Points = QList<QPointF>;

// A curve function that records how it is called and answers fixed values.
struct RecordingCurseFunc : AbstractCurseFunc
{
    Points given;
    // -1 and NaN mark a sample() call that has not happened, since the test passes a count of 77
    // and finite ends.
    int sampleCount = -1;
    double firstX = kNaN, lastX = kNaN;
    QList<double> asked;

    void setPoints(const QList<QPointF> &points) override { given = points; }
    void sample(int count, double first, double last, QList<QPointF> &out) const override
    {
        // The interface declares sample() and value() const, so recording has to cast that away.
        // This is defined only because the test creates the object as non-const.
        auto *self = const_cast<RecordingCurseFunc *>(this);
        self->sampleCount = count;
        self->firstX = first;
        self->lastX = last;
        // Neither point lies on the curve given in the test, so the drawn polygon reveals which
        // values came from the function.
        out.append(QPointF(0.3, 0.25));
        out.append(QPointF(0.6, 0.75));
    }
    double value(double x) const override
    {
        const_cast<RecordingCurseFunc *>(this)->asked.append(x);
        return 0.125;
    }
};

} // namespace

// The tests climb from the solver to the drawn curve: nx::spline and nx::BandMatrix first, then
// NxSplineFunc, which thins out its points and samples them, and last curseToPolygon() and
// curseValueAt(), which pick the shape by type. Two type numbers must be kept apart. Spline types
// are 10 for linear, 30 for cubic and 31 for Hermite; curve types are 0 for steps, 1 for lines and
// 2 for smooth. No state is shared between tests.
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
    void curvePolygon_data();
    void curvePolygon();
    void curveValue_data();
    void curveValue();
    void curveFunctionContract();
    void hugeSampleCounts_data();
    void hugeSampleCounts();
    void randomCurves();
};

void TestSpline::cubicThroughThreeKnots()
{
    nx::spline s;
    QVERIFY(s.setPoints({0, 1, 2}, {0, 1, 0}));
    // A piece is y + b*h + c*h^2 + d*h^3, with h measured from its left knot. At x = 0.5 that is
    // 1.5 * 0.5 - 0.5 * 0.125 = 0.6875, the value expected in values_data(). c is zero at both
    // ends, where the curve does not bend, and the last b is the slope used to the right of the
    // knots.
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
    // Outside the knots the curve goes on straight with its end slope: 0 + 1.5 * -1 = -1.5 here,
    // and 0 - 1.5 * 1 = -1.5 on the right.
    QTest::newRow("cubic left of the knots") << x3 << y3 << 30 << -1.0 << -1.5;
    QTest::newRow("cubic right of the knots") << x3 << y3 << 30 << 3.0 << -1.5;
    const Vec x2{1, 3}, y2{2, 6};
    // Two knots give a straight line even for the cubic type. Its slope is 2, so x = 10 gives 2 +
    // 2 * 9 = 20.
    QTest::newRow("two knots inside") << x2 << y2 << 30 << 2.0 << 4.0;
    QTest::newRow("two knots left") << x2 << y2 << 30 << -1.0 << -2.0;
    QTest::newRow("two knots right") << x2 << y2 << 30 << 10.0 << 20.0;
    QTest::newRow("linear inside") << x3 << y3 << 10 << 0.25 << 0.25;
    QTest::newRow("linear continues the last slope") << x3 << y3 << 10 << 3.0 << -1.0;
    QTest::newRow("linear continues the first slope") << x3 << y3 << 10 << -2.0 << -2.0;
    // Hermite through uneven knots (slopes 1.25, 0.5, -1 from finite differences).
    const Vec xh{0, 1, 3}, yh{0, 1, 0};
    // The secant slopes are 1 and -0.5 over widths 1 and 2. The inner slope weights each with the
    // other's width: (2 * 1 - 1 * 0.5) / 3 = 0.5. The ends follow from zero curvature there: (3 *
    // 1 - 0.5) / 2 = 1.25 and (3 * -0.5 - 0.5) / 2 = -1.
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
    // Seventeen digits are enough to identify a double exactly, so the message shows even the
    // smallest deviation.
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
    // The gaps run from 0.05 to 1.6 and two neighbours share the same y, so the fit cannot lean on
    // even spacing or on steadily changing values. Every type must still pass through its knots.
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
    // The same points are set again so that the new boundary enters the fit. The slopes checked
    // next belong to this second fit, not to the first.
    QVERIFY(s.setPoints({0, 1, 3}, {0, 1, 0}, nx::spline::cubicHermite));
    QVERIFY(near(s.b()[0], 2.0));
    QVERIFY(near(s.b()[2], -3.0));
    QVERIFY(near(s.value(-1.0), -2.0)); // straight to the left
    QVERIFY(near(s.value(4.0), -3.0));  // straight to the right
}

void TestSpline::firstDerivativeEnds()
{
    nx::spline s;
    // The boundary is set before the points, because the fit made by setPoints() needs it.
    s.setBoundary(nx::spline::firstDerivative, 1.0, nx::spline::firstDerivative, -0.5);
    QVERIFY(s.setPoints({0, 1, 2}, {0, 1, 0}));
    QVERIFY(near(s.b()[0], 1.0, 1e-9));
    QVERIFY(near(s.b()[2], -0.5, 1e-9));
    // With a prescribed slope the first c is no longer zero: the inner slope is -0.125, so c is 3
    // - 2 * 1 + 0.125 = 1.125. Keeping that term outside the knots would add 11250 at x = -100, so
    // the check shows that the extension is straight.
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
    // The value that the refused spline must give at every x: the y of a single knot, otherwise
    // zero.
    QTest::addColumn<double>("constant");
    QTest::newRow("no knots") << Vec{} << Vec{} << 30 << 0.0;
    // A single knot is refused as a fit, yet its y remains as the constant answer.
    QTest::newRow("one knot") << Vec{0.5} << Vec{0.7} << 30 << 0.7;
    // The x values must strictly increase, so a repeated one is refused like a descending one.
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
    // The matrix has four rows and one diagonal on each side of the main one.
    nx::BandMatrix m(4, 1, 1);
    QCOMPARE(m.dim(), 4);
    const double a[4][4] = {{4, 1, 0, 0}, {2, 5, 1, 0}, {0, 1, 3, -1}, {0, 0, 2, 6}};
    // Only elements inside the band are addressed, which is why j is limited to i - 1 up to i + 1
    // and to the matrix itself.
    for (int i = 0; i < 4; ++i)
        for (int j = std::max(0, i - 1); j <= std::min(3, i + 1); ++j)
            m.at(i, j) = a[i][j];
    const Vec x{1, -2, 3, 0.5};
    Vec b(4, 0.0);
    // The right-hand side is built from a known solution: the first row gives 4 * 1 + 1 * -2 = 2.
    // The solver then has to return x, and no result needs to be worked out by hand.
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
        // Each interval gets at least the count divided by the number of points, rounded down.
        // Three points and 256 samples give 2 * 85 = 170.
        QVERIFY(out.size() >= (pts.size() - 1) * (256 / pts.size()));
        QCOMPARE(out.last(), pts.last());
        for (const QPointF &p : out) {
            const int i = NxSplineFunc::findSegment(pts, p.x());
            // findSegment() returns the last index for the last point, so the right neighbour is
            // clamped to stay inside the list.
            const int j = std::min(i + 1, int(pts.size()) - 1);
            QVERIFY(std::isfinite(p.y()));
            QVERIFY(p.y() >= std::min(pts[i].y(), pts[j].y()) - 1e-12);
            QVERIFY(p.y() <= std::max(pts[i].y(), pts[j].y()) + 1e-12);
        }
        // A falling piece follows the curve instead of jumping to its lower end.
        const double mid = f.value((pts[0].x() + pts[1].x()) / 2);
        // Strictly between the two y values: a function that stuck to either end of the piece
        // would pass the range checks above but fail here.
        QVERIFY(mid > std::min(pts[0].y(), pts[1].y()) && mid < std::max(pts[0].y(), pts[1].y()));
        for (const QPointF &p : pts)
            QVERIFY(near(f.value(p.x()), p.y(), 1e-9));
    }
}

void TestSpline::splineFuncCloseKnots_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    // The number of points that setPoints() retains. A point is dropped when it is not finite or
    // its x does not lie clearly beyond the one before.
    QTest::addColumn<int>("kept");
    QTest::newRow("knot within 1e-5") << QList<QPointF>{{0.2, 0.2}, {0.2 + 5e-6, 0.5}, {0.8, 0.8}} << 2;
    QTest::newRow("repeated x") << QList<QPointF>{{0.2, 0.2}, {0.5, 0.3}, {0.5, 0.9}, {0.8, 0.8}} << 3;
    QTest::newRow("last two close") << QList<QPointF>{{0.2, 0.2}, {0.8, 0.8}, {0.8 + 1e-6, 0.1}} << 2;
    QTest::newRow("out of order") << QList<QPointF>{{0.8, 0.8}, {0.2, 0.2}} << 1;
    QTest::newRow("NaN point") << QList<QPointF>{{0.2, 0.2}, {kNaN, 0.5}, {0.8, 0.8}} << 2;
    // The step from -1e308 to 1e308 exceeds the range of double, yet samples and values must stay
    // finite.
    QTest::newRow("huge values") << QList<QPointF>{{0, -1e308}, {0.5, 1e308}, {1, -1e308}} << 3;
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
    // The scan reaches half a unit beyond 0 and 1, so values outside the points are covered too.
    for (double x = -0.5; x <= 1.5; x += 0.01)
        QVERIFY(std::isfinite(f.value(x)));
    // A huge or negative sample count neither hangs nor grows without bound.
    QList<QPointF> big;
    f.sample(std::numeric_limits<int>::max(), 0, 1, big);
    QVERIFY(big.size() <= NxSplineFunc::maxSamples + 1);
    QList<QPointF> none;
    f.sample(-5, 0, 1, none);
    // With a negative count at most one sample per retained point is left, or one in total if none
    // was retained.
    QVERIFY(none.size() <= std::max(kept, 1));
}

void TestSpline::findSegment_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("segment");
    QTest::newRow("below") << -1.0 << 0;
    QTest::newRow("first knot") << 0.0 << 0;
    QTest::newRow("inside first") << 0.5 << 0;
    // An inner knot belongs to the segment that starts at it, not to the one that ends there.
    QTest::newRow("inner knot") << 1.0 << 1;
    QTest::newRow("inside last pair") << 2.5 << 2;
    // From the last knot on, the index is that of the last point and not of a pair, so index + 1
    // is not valid there.
    QTest::newRow("last knot") << 3.0 << 3;
    QTest::newRow("above") << 7.0 << 3;
}

void TestSpline::findSegment()
{
    QFETCH(double, x);
    QFETCH(int, segment);
    const QList<QPointF> pts{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    QCOMPARE(NxSplineFunc::findSegment(pts, x), segment);
    // With fewer than two points there is no segment, whatever x is.
    QCOMPARE(NxSplineFunc::findSegment({QPointF(0, 0)}, x), -1);
}

void TestSpline::polygonAndValue()
{
    const QList<QPointF> two{{0.2, 0.3}, {0.7, 0.9}};
    const QPolygonF lin = curseToPolygon(256, two, std::make_shared<NxSplineFunc>(), 1);
    // The first and last y are carried level to x = 0 and x = 1, so the drawing spans the full
    // width.
    QCOMPARE(lin, QPolygonF({QPointF(0, 0.3), two[0], two[1], QPointF(1, 0.9)}));
    const QList<QPointF> three{{0.2, 0.3}, {0.5, 0.6}, {0.7, 0.9}};
    const QPolygonF step = curseToPolygon(256, three, nullptr, 0);
    // Before each new point the old y is held up to its x, which gives the corner (0.5, 0.3) ahead
    // of (0.5, 0.6).
    QCOMPARE(step, QPolygonF({QPointF(0, 0.3), three[0], QPointF(0.5, 0.3), three[1], QPointF(0.7, 0.6), three[2],
                              QPointF(1, 0.9)}));
    QVERIFY(curseToPolygon(256, three, nullptr, 5).isEmpty());
    QVERIFY(curseToPolygon(256, {three[0]}, nullptr, 1).isEmpty());
    const QPolygonF smooth = curseToPolygon(256, three, std::make_shared<NxSplineFunc>(), 2);
    QCOMPARE(smooth.first(), QPointF(0, 0.3));
    QCOMPARE(smooth.last(), QPointF(1, 0.9));
    QVERIFY(curseToPolygon(256, three, nullptr, 2).isEmpty()); // smooth without a function

    // -1 is the answer for an x outside the points, here below 0.2 or above 0.7, and also for NaN.
    QCOMPARE(curseValueAt(0.1, three, nullptr, 1), -1.0);
    QCOMPARE(curseValueAt(0.8, three, nullptr, 1), -1.0);
    QCOMPARE(curseValueAt(kNaN, three, nullptr, 1), -1.0);
    // Halfway from 0.2 to 0.5 the line is halfway from 0.3 to 0.6; the step curve in the next
    // check still holds 0.3.
    QVERIFY(near(curseValueAt(0.35, three, nullptr, 1), 0.45));
    QCOMPARE(curseValueAt(0.35, three, nullptr, 0), 0.3);
    auto f = std::make_shared<NxSplineFunc>();
    // The points are given to the function here by hand; value() answers from what the function
    // already holds.
    f->setPoints(three);
    QVERIFY(near(curseValueAt(0.5, three, f, 2), 0.6, 1e-9));
}

void TestSpline::curvePolygon_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPolygonF>("expected");
    const Points two{{0.2, 0.2}, {0.8, 0.8}};
    QTest::newRow("lines") << two << 1 << QPolygonF({{0, 0.2}, {0.2, 0.2}, {0.8, 0.8}, {1, 0.8}});
    QTest::newRow("steps") << two << 0 << QPolygonF({{0, 0.2}, {0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {1, 0.8}});
    QTest::newRow("no points") << Points() << 1 << QPolygonF();
    QTest::newRow("one point") << Points{{0.5, 0.5}} << 0 << QPolygonF();
    QTest::newRow("type 3") << two << 3 << QPolygonF();
    QTest::newRow("type -1") << two << -1 << QPolygonF();
    // One point that is not finite empties the whole drawing. It is not skipped, unlike in
    // NxSplineFunc::setPoints().
    QTest::newRow("NaN x") << Points{{0.2, 0.2}, {kNaN, 0.5}, {0.8, 0.8}} << 1 << QPolygonF();
    QTest::newRow("infinite y") << Points{{0.2, 0.2}, {0.8, kInf}} << 0 << QPolygonF();
    QTest::newRow("NaN point, smooth") << Points{{0.2, kNaN}, {0.8, 0.8}} << 2 << QPolygonF();
    // Out of order and repeated points are drawn as given.
    QTest::newRow("unsorted lines") << Points{{0.8, 0.8}, {0.2, 0.2}}
                                    << 1 << QPolygonF({{0, 0.8}, {0.8, 0.8}, {0.2, 0.2}, {1, 0.2}});
    // The point (0.5, 0.2) appears twice, once as the first point and once as the corner of the
    // step, because both have the same x.
    QTest::newRow("equal x steps") << Points{{0.5, 0.2}, {0.5, 0.6}}
                                   << 0 << QPolygonF({{0, 0.2}, {0.5, 0.2}, {0.5, 0.2}, {0.5, 0.6}, {1, 0.6}});
}

void TestSpline::curvePolygon()
{
    QFETCH(Points, points);
    QFETCH(int, type);
    QFETCH(QPolygonF, expected);
    QCOMPARE(curseToPolygon(256, points, std::make_shared<NxSplineFunc>(), type), expected);
}

void TestSpline::curveValue_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    const Points two{{0.2, 0.2}, {0.8, 0.8}};
    QTest::newRow("lines, middle") << two << 1 << 0.5 << 0.5;
    QTest::newRow("steps, middle") << two << 0 << 0.5 << 0.2;
    QTest::newRow("below") << two << 1 << 0.1 << -1.0;
    QTest::newRow("above") << two << 0 << 0.9 << -1.0;
    QTest::newRow("first point") << two << 1 << 0.2 << 0.2;
    QTest::newRow("last point, lines") << two << 1 << 0.8 << 0.8;
    // The last x still belongs to the pair before it, so a step curve gives that pair's first y,
    // 0.2, while lines reach 0.8.
    QTest::newRow("last point, steps") << two << 0 << 0.8 << 0.2;
    // x = 0.5 lies in both pairs. The first match wins and holds 0, not the 1 at which the second
    // pair starts.
    QTest::newRow("shared point is the first pair's")
        << Points{{0, 0}, {0.5, 1}, {1, 0}} << 0 << 0.5 << 0.0;
    QTest::newRow("NaN x") << two << 1 << kNaN << -1.0;
    QTest::newRow("infinite x") << two << 1 << kInf << -1.0;
    QTest::newRow("minus infinite x") << two << 0 << -kInf << -1.0;
    QTest::newRow("no points") << Points() << 1 << 0.5 << -1.0;
    QTest::newRow("one point") << Points{{0.5, 0.7}} << 1 << 0.5 << -1.0;
    QTest::newRow("NaN point") << Points{{0.2, 0.2}, {0.5, kNaN}, {0.8, 0.8}} << 1 << 0.3 << -1.0;
    QTest::newRow("infinite point") << Points{{0.2, 0.2}, {kInf, 0.5}, {0.8, 0.8}} << 0 << 0.3 << -1.0;
    // A pair of equal x has no slope: its first y, no division by zero.
    QTest::newRow("equal x, on them") << Points{{0.2, 0.2}, {0.2, 0.6}, {0.8, 0.8}} << 1 << 0.2 << 0.2;
    // The pair without width is passed over and the next one answers: 0.6 + 0.5 * 0.2 = 0.7.
    QTest::newRow("equal x, beyond them") << Points{{0.2, 0.2}, {0.2, 0.6}, {0.8, 0.8}} << 1 << 0.5 << 0.7;
    QTest::newRow("only equal x") << Points{{0.4, 0.1}, {0.4, 0.9}} << 1 << 0.4 << 0.1;
    QTest::newRow("unsorted, inside the first pair") << Points{{0.2, 0.2}, {0.8, 0.8}, {0.5, 0.5}} << 1 << 0.4 << 0.4;
    // The limits are the first and last point in list order, 0.2 and 0.5. So 0.6 is outside,
    // although it falls within the first pair.
    QTest::newRow("unsorted, beyond the last x") << Points{{0.2, 0.2}, {0.8, 0.8}, {0.5, 0.5}} << 1 << 0.6 << -1.0;
    QTest::newRow("decreasing x") << Points{{0.8, 0.8}, {0.2, 0.2}} << 1 << 0.5 << -1.0;
    // The difference of the two y values overflows to infinity, so the interpolation must not form
    // it directly; the midpoint is exactly 0.
    QTest::newRow("huge y of both signs") << Points{{0, -1e308}, {1, 1e308}} << 1 << 0.5 << 0.0;
    QTest::newRow("smooth without a function") << two << 2 << 0.5 << -1.0;
    QTest::newRow("type 9 without a function") << two << 9 << 0.5 << -1.0;
    QTest::newRow("type -1 without a function") << two << -1 << 0.5 << -1.0;
}

void TestSpline::curveValue()
{
    QFETCH(Points, points);
    QFETCH(int, type);
    QFETCH(double, x);
    QFETCH(double, expected);
    const double got = curseValueAt(x, points, nullptr, type);
    QVERIFY2(near(got, expected, 1e-12), qPrintable(QString::number(got)));
}

void TestSpline::curveFunctionContract()
{
    const Points points{{0.2, 0.1}, {0.5, 0.4}, {0.8, 0.9}};
    auto func = std::make_shared<RecordingCurseFunc>();
    const QPolygonF drawn = curseToPolygon(77, points, func, 2);
    QCOMPARE(func->given, points);
    QCOMPARE(func->sampleCount, 77);
    QCOMPARE(func->firstX, 0.2);
    QCOMPARE(func->lastX, 0.8);
    // The level ends take the y of the function's first and last samples, 0.25 and 0.75, not those
    // of the points, 0.1 and 0.9.
    QCOMPARE(drawn, QPolygonF({{0, 0.25}, {0.3, 0.25}, {0.6, 0.75}, {1, 0.75}}));
    QCOMPARE(func.use_count(), 1L); // the call kept no share of it

    // Every type but 0 and 1 asks the function, inside the points' range only.
    for (int type : {2, 3, -1}) {
        QCOMPARE(curseValueAt(0.3, points, func, type), 0.125);
        QCOMPARE(curseValueAt(0.9, points, func, type), -1.0);
    }
    // Three entries for three types: the calls with 0.9 were answered with -1 without reaching the
    // function.
    QCOMPARE(func->asked, QList<double>({0.3, 0.3, 0.3}));
    QCOMPARE(curseValueAt(0.35, points, func, 1), 0.25);
    QCOMPARE(func->asked.size(), 3);
    QCOMPARE(func.use_count(), 1L);

    // A function handed over for the call alone goes with it.
    std::weak_ptr<AbstractCurseFunc> watch;
    {
        auto temporary = std::make_shared<NxSplineFunc>();
        // A weak pointer does not keep the function alive. It expires only if no share remains
        // once the call and the block are over.
        watch = temporary;
        QVERIFY(!curseToPolygon(256, points, std::move(temporary), 2).isEmpty());
    }
    QVERIFY(watch.expired());
}

void TestSpline::hugeSampleCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("largest int") << std::numeric_limits<int>::max();
    QTest::newRow("smallest int") << std::numeric_limits<int>::min();
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    QTest::newRow("card table") << 256;
}

void TestSpline::hugeSampleCounts()
{
    QFETCH(int, count);
    // The gaps are uneven, with a narrow one of 0.05, so every interval must get its start point
    // however the count is shared out.
    const Points points{{0.1, 0.2}, {0.4, 0.3}, {0.45, 0.8}, {0.9, 0.6}};
    const QPolygonF drawn = curseToPolygon(count, points, std::make_shared<NxSplineFunc>(), 2);
    // At least every interval's start, the last point and the two ends; never
    // more than the function's bound and the two ends.
    QVERIFY(drawn.size() >= points.size() + 2);
    // sample() itself may give maxSamples + 1 points, as checked in splineFuncCloseKnots(), and
    // the two level ends make it + 3.
    QVERIFY(drawn.size() <= NxSplineFunc::maxSamples + 3);
    QCOMPARE(drawn.first().x(), 0.0);
    QCOMPARE(drawn.last().x(), 1.0);
    for (int i = 0; i < drawn.size(); ++i) {
        QVERIFY(std::isfinite(drawn[i].x()) && std::isfinite(drawn[i].y()));
        if (i > 0)
            QVERIFY(drawn[i].x() >= drawn[i - 1].x());
    }
}

void TestSpline::randomCurves()
{
    // Point lists with NaN, infinite, repeated, huge and unordered values,
    // every type and odd arguments: a polygon spanning 0 to 1 or nothing, a
    // value that is -1 or a number.
    QRandomGenerator rng(21);
    const double odd[] = {kNaN, kInf, -kInf, 1e308, -1e308, 0.0, 1.0, 0.5};
    auto coordinate = [&]() {
        const int pick = int(rng.bounded(10));
        // pick runs from 0 to 9 but the table has eight entries, so the test against 8 guards the
        // index. About one coordinate in five is odd; the others lie from 0 up to but not
        // including 1.
        return pick < 8 && rng.bounded(4) == 0 ? odd[pick] : rng.generateDouble();
    };
    for (int round = 0; round < 400; ++round) {
        Points points;
        const int n = int(rng.bounded(7));
        for (int i = 0; i < n; ++i) {
            // The check for i > 0 comes first because last() needs a list that is not empty.
            if (i > 0 && rng.bounded(5) == 0)
                points.append(points.last()); // repeated
            else
                points.append(QPointF(coordinate(), coordinate()));
        }
        if (rng.bounded(2))
            std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        // Types run from -1 to 4, so the three valid ones are mixed with unknown ones on both
        // sides.
        const int type = int(rng.bounded(6)) - 1;
        // A third of the rounds use the largest int; the others use -50 to 549.
        const int count = rng.bounded(3) == 0 ? std::numeric_limits<int>::max() : int(rng.bounded(600)) - 50;
        auto func = std::make_shared<NxSplineFunc>();
        const QPolygonF drawn = curseToPolygon(count, points, func, type);
        const bool finite = std::all_of(points.begin(), points.end(), [](const QPointF &p) {
            return std::isfinite(p.x()) && std::isfinite(p.y());
        });
        if (!drawn.isEmpty()) {
            QVERIFY(finite && points.size() >= 2 && type >= 0 && type <= 2);
            QCOMPARE(drawn.first().x(), 0.0);
            QCOMPARE(drawn.last().x(), 1.0);
            // Steps need each point, a corner between neighbours and two ends: six points give 6 +
            // 5 + 2 = 13, within 14. The smooth curve is held by the sample bound instead.
            QVERIFY(drawn.size() <= std::max(2 * int(points.size()), NxSplineFunc::maxSamples + 1) + 2);
            for (const QPointF &p : drawn)
                QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        } else if (finite && points.size() >= 2) {
            // Finite points, at least two of them, may yield nothing only for an unknown type;
            // order and repeats are no reason for an empty drawing.
            QVERIFY(type < 0 || type > 2);
        }
        // curseValueAt() is about to query the function, so it gets the current points whatever
        // type was drawn.
        func->setPoints(points);
        for (int k = 0; k < 5; ++k) {
            const double x = k == 0 ? kNaN : coordinate();
            const double y = curseValueAt(x, points, func, type);
            // A result other than -1 has to be finite and is allowed only when every point is
            // finite.
            QVERIFY2(y == -1.0 || (finite && std::isfinite(y)), qPrintable(QString::number(y)));
        }
    }
}

QTEST_MAIN(TestSpline)
#include "test_spline.moc"
