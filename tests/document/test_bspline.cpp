// The B-spline type and the spline conversion shared by the DXF imports:
// knot generation, refused knot vectors, evaluation against the basis
// functions, Bezier decomposition, sampling, natural cubic interpolation.

#include "document/kbspline.h"
#include "document/ksplineconversion.h"
#include "dxftestsupport.h"

#include "entity/kentities.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// hypot does not overflow on the squares of large differences.
double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// De Casteljau's scheme on a copy of one piece, the degree + 1 points from index first on. Heights
// 0, 1, 0 at t = 0.5 become 0.5, 0.5 and then 0.5. Going upwards in j is needed, since c[j + 1]
// must still hold the value of the round before.
QPointF bernstein(const QVector<QPointF> &p, int first, int degree, double t)
{
    QVector<QPointF> c(p.begin() + first, p.begin() + first + degree + 1);
    for (int r = 1; r <= degree; ++r)
        for (int j = 0; j + r <= degree; ++j)
            c[j] = (1.0 - t) * c[j] + t * c[j + 1];
    return c[0];
}

// A random valid spline: sorted knots with some repeats (never more than the
// order), a non-empty domain, control points in [-100, 100].
KSplineRecord randomRecord(QRandomGenerator &random, int degree, int controlCount)
{
    KSplineRecord r;
    r.degree = degree;
    const int n = controlCount + degree + 1;
    double value = random.bounded(10.0) - 5.0;
    int multiplicity = 0;
    while (r.knots.size() < n) {
        r.knots.append(value);
        ++multiplicity;
        // A knot value is left after degree + 1 uses at the latest, and otherwise with a chance of
        // two in three after each use. The step of at least 0.01 keeps different knots clearly
        // apart.
        if (multiplicity >= degree + 1 || random.bounded(3) != 0) {
            value += 0.01 + random.bounded(2.0);
            multiplicity = 0;
        }
    }
    // The domain runs from knots[degree] to knots[controlCount]. When both are equal the end is
    // moved up by one, and the sort then restores the order behind it. Callers still skip a record
    // that splineOf() refuses.
    if (!(r.knots[degree] < r.knots[controlCount]))
        r.knots[controlCount] = r.knots[degree] + 1.0;
    std::sort(r.knots.begin(), r.knots.end());
    for (int i = 0; i < controlCount; ++i)
        r.controlPoints.append(QPointF(random.bounded(200.0) - 100.0, random.bounded(200.0) - 100.0));
    return r;
}

// The spline of a record; false when the record's knots are refused.
bool splineOf(const KSplineRecord &r, KBSpline *s)
{
    // create() has to come first, as it fixes the counts that the two setters check against. The
    // knots it generates are replaced at once, so the type given here does not matter for the
    // result.
    return KBSpline::create(r.controlPoints.size(), r.degree, KBSpline::Opened, s) && s->setKnots(r.knots)
           && s->setControlPoints(r.controlPoints);
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The checks build on each other: evaluate() is compared with the basis functions of DxfTest,
// and sample() with evaluate(). The conversion slots then go through KSplineRecord and look at the
// entities made from it. Random records come from fixed seeds, so each run sees the same splines.
class TestBSpline : public QObject
{
    Q_OBJECT

private slots:
    void createRefuses_data();
    void createRefuses();
    void generatedKnots_data();
    void generatedKnots();
    void knotType_data();
    void knotType();
    void setKnotsRefuses_data();
    void setKnotsRefuses();
    void refusesBadControlPoints();
    void evaluationMatchesBasisFunctions();
    void bezierPiecesFollowTheSpline();
    void samplingHasExactEnds();
    void samplingIsEvaluation_data();
    void samplingIsEvaluation();
    void naturalCubicInterpolation_data();
    void naturalCubicInterpolation();
    void interpolationRefuses_data();
    void interpolationRefuses();

    void conversion_data();
    void conversion();
    void conversionFallsBackToGeneratedKnots();
    void boundsOfOutlines();
};

void TestBSpline::createRefuses_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("degree");
    // The type travels as an int and is cast back in the test, so the enum needs no registration
    // as a meta type.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    QTest::newRow("cubic of 4") << 4 << 3 << int(KBSpline::Clamped) << true;
    QTest::newRow("degree 0") << 1 << 0 << int(KBSpline::Opened) << true;
    QTest::newRow("negative degree") << 4 << -1 << int(KBSpline::Opened) << false;
    // A spline needs at least degree + 1 control points, so a cubic of three is one short.
    QTest::newRow("degree equals count") << 3 << 3 << int(KBSpline::Clamped) << false;
    QTest::newRow("no control points") << 0 << 0 << int(KBSpline::Opened) << false;
    QTest::newRow("negative count") << -5 << 2 << int(KBSpline::Opened) << false;
    // The limit is on knots, which number count + degree + 1: 99996 + 3 + 1 is exactly 100000 and
    // passes, one control point more gives 100001 and is refused.
    QTest::newRow("at the knot limit") << 100000 - 4 << 3 << int(KBSpline::Clamped) << true;
    QTest::newRow("over the knot limit") << 100000 - 3 << 3 << int(KBSpline::Clamped) << false;
    // Adding the degree to this count does not fit an int, so the limit has to hold without
    // relying on that sum.
    QTest::newRow("huge count") << std::numeric_limits<int>::max() << 3 << int(KBSpline::Opened) << false;
    // Separate cubic pieces take four control points each. Eight make two pieces; six would leave
    // half a piece.
    QTest::newRow("beziers of 8 cubic") << 8 << 3 << int(KBSpline::Beziers) << true;
    QTest::newRow("beziers of 6 cubic") << 6 << 3 << int(KBSpline::Beziers) << false;
}

void TestBSpline::createRefuses()
{
    QFETCH(int, count);
    QFETCH(int, degree);
    QFETCH(int, type);
    QFETCH(bool, ok);
    KBSpline s;
    QString error;
    QCOMPARE(KBSpline::create(count, degree, KBSpline::KnotType(type), &s, &error), ok);
    // The message is empty exactly when the call succeeds, so callers may test either one.
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        QCOMPARE(s.controlPointCount(), count);
        QCOMPARE(s.knots().size(), count + degree + 1);
    } else {
        // A refused create() must leave the spline null, with nothing half set up in it.
        QVERIFY(s.isNull());
    }
}

void TestBSpline::generatedKnots_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<double>>("knots");
    // Three control points of degree 1 need 3 + 1 + 1 = 5 knots, spread evenly as i / 4.
    QTest::newRow("opened") << 3 << 1 << int(KBSpline::Opened) << QVector<double>{0, 1.0 / 4, 0.5, 3.0 / 4, 1};
    // Both ends repeat degree + 1 = 3 times. The 5 - 2 = 3 spans between them put the inner knots
    // at thirds.
    QTest::newRow("clamped") << 5 << 2 << int(KBSpline::Clamped)
                             << QVector<double>{0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1};
    // Six points of degree 2 are two pieces, so there are three break values, each repeated three
    // times.
    QTest::newRow("beziers") << 6 << 2 << int(KBSpline::Beziers)
                             << QVector<double>{0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
}

void TestBSpline::generatedKnots()
{
    QFETCH(int, count);
    QFETCH(int, degree);
    QFETCH(int, type);
    QFETCH(QVector<double>, knots);
    KBSpline s;
    QVERIFY(KBSpline::create(count, degree, KBSpline::KnotType(type), &s));
    QCOMPARE(s.knots().size(), knots.size());
    // Thirds have no exact double, so the knots may differ in the last digit with the way they are
    // computed.
    for (int i = 0; i < knots.size(); ++i)
        QVERIFY2(std::abs(s.knots()[i] - knots[i]) < 1e-15, qPrintable(QString::number(i)));
}

void TestBSpline::knotType_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<QVector<double>>("knots");
    QTest::addColumn<int>("type");
    QTest::newRow("clamped cubic") << 3 << QVector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1} << int(KBSpline::Clamped);
    // This vector is clamped as well; when both descriptions fit, Beziers is the answer.
    QTest::newRow("one bezier") << 3 << QVector<double>{0, 0, 0, 0, 1, 1, 1, 1} << int(KBSpline::Beziers);
    QTest::newRow("two beziers") << 2 << QVector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2} << int(KBSpline::Beziers);
    QTest::newRow("uniform") << 2 << QVector<double>{0, 1, 2, 3, 4, 5} << int(KBSpline::Opened);
    // The end value stands twice where degree 2 needs it three times, so the good start alone does
    // not make it clamped.
    QTest::newRow("end not clamped") << 2 << QVector<double>{0, 0, 0, 1, 2, 2} << int(KBSpline::Opened);
    // Knots are compared exactly: 0 and 1e-300 are two values, so the start is not a repeated knot
    // of order 2.
    QTest::newRow("nearly equal is not equal") << 1 << QVector<double>{0, 1e-300, 1, 1} << int(KBSpline::Opened);
    // With order 1 every single knot would form a full group, yet the answer for degree 0 is
    // Opened.
    QTest::newRow("degree 0") << 0 << QVector<double>{0, 1} << int(KBSpline::Opened);
    QTest::newRow("no knots") << 3 << QVector<double>{} << int(KBSpline::Opened);
    // Six knots divide into pairs for order 2 and both ends are repeated, but the middle pair is
    // 1, 2. That rules out Beziers and leaves Clamped.
    QTest::newRow("multiple of order, second group uneven")
        << 1 << QVector<double>{0, 0, 1, 2, 3, 3} << int(KBSpline::Clamped);
}

void TestBSpline::knotType()
{
    QFETCH(int, degree);
    QFETCH(QVector<double>, knots);
    QFETCH(int, type);
    QCOMPARE(int(KBSpline::knotTypeFor(degree, knots)), type);
}

void TestBSpline::setKnotsRefuses_data()
{
    QTest::addColumn<QVector<double>>("knots");
    QTest::addColumn<bool>("ok");
    // degree 2, four control points: seven knots
    QTest::newRow("valid") << QVector<double>{0, 0, 0, 1, 2, 2, 2} << true;
    // A knot may repeat as often as the order, here 3, even inside the domain, where the curve can
    // then jump.
    QTest::newRow("interior triple") << QVector<double>{0, 0, 0, 1, 1, 1, 2} << true;
    QTest::newRow("decreasing") << QVector<double>{0, 0, 0, 2, 1, 2, 2} << false;
    // Four equal knots are one more than the order of 3.
    QTest::newRow("more repeats than the order") << QVector<double>{0, 0, 0, 0, 2, 2, 2} << false;
    QTest::newRow("too few") << QVector<double>{0, 0, 0, 1, 2, 2} << false;
    QTest::newRow("too many") << QVector<double>{0, 0, 0, 1, 2, 2, 2, 2} << false;
    QTest::newRow("empty") << QVector<double>{} << false;
    // Comparisons with NaN are false, so a test for decreasing values alone could let it through.
    QTest::newRow("NaN") << QVector<double>{0, 0, 0, kNaN, 2, 2, 2} << false;
    // This vector does not decrease and keeps to the allowed repeats, so it takes a check for
    // finite values to refuse it.
    QTest::newRow("infinite") << QVector<double>{0, 0, 0, 1, kInf, kInf, kInf} << false;
    // The domain lies between knots[2] and knots[4], which are both 1. The value also stands four
    // times, once more than the order allows.
    QTest::newRow("empty domain") << QVector<double>{0, 1, 1, 1, 1, 2, 3} << false;
}

void TestBSpline::setKnotsRefuses()
{
    QFETCH(QVector<double>, knots);
    QFETCH(bool, ok);
    KBSpline s;
    QVERIFY(KBSpline::create(4, 2, KBSpline::Clamped, &s));
    // The copy is taken before the call, because a refused vector must leave the generated knots
    // as they were. The fallback tested in conversionFallsBackToGeneratedKnots() rests on that.
    const QVector<double> generated = s.knots();
    QString error;
    QCOMPARE(s.setKnots(knots, &error), ok);
    QCOMPARE(s.knots(), ok ? knots : generated);
    QCOMPARE(error.isEmpty(), ok);
}

void TestBSpline::refusesBadControlPoints()
{
    KBSpline s;
    QVERIFY(KBSpline::create(3, 1, KBSpline::Clamped, &s));
    QVERIFY(!s.setControlPoints({QPointF(0, 0), QPointF(1, 1)}));
    QVERIFY(!s.setControlPoints({QPointF(0, 0), QPointF(kNaN, 1), QPointF(2, 0)}));
    QVERIFY(!s.setControlPoints({QPointF(0, 0), QPointF(1, kInf), QPointF(2, 0)}));
    // None of the three refused calls may write anything, not even the valid points before the bad
    // one, so the zero points set by create() are still there.
    QCOMPARE(s.controlPoints(), QVector<QPointF>(3, QPointF(0, 0)));
    QVERIFY(s.setControlPoints({QPointF(0, 0), QPointF(1, 1), QPointF(2, 0)}));
    QPointF p;
    // NaN has no place in the domain and cannot be clamped to an end, unlike the infinity below.
    QVERIFY(!s.evaluate(kNaN, &p));
    QVERIFY(s.evaluate(kInf, &p)); // clamped into the domain: the end point
    QCOMPARE(p, QPointF(2, 0));
    // A null spline has no pieces and no domain, so both conversion and sampling have to fail and
    // not return an empty success.
    QVERIFY(KBSpline().toBeziers(&s) == false);
    QVector<QPointF> points;
    QVERIFY(!KBSpline().sample(0, &points));
}

void TestBSpline::evaluationMatchesBasisFunctions()
{
    QRandomGenerator random(4711);
    for (int round = 0; round < 200; ++round) {
        // Degrees run from 1 to 5, and the control points from the fewest the degree allows to
        // seven more.
        const int degree = 1 + int(random.bounded(5));
        const int count = degree + 1 + int(random.bounded(8));
        const KSplineRecord r = randomRecord(random, degree, count);
        KBSpline s;
        if (!splineOf(r, &s))
            continue;
        for (int i = 0; i <= 20; ++i) {
            // The last step takes the domain end itself, since the sum might round to a value just
            // beside it and miss the special case of the right end.
            const double u = i == 20 ? s.domainMax() : s.domainMin() + (s.domainMax() - s.domainMin()) * i / 20.0;
            QPointF p;
            QVERIFY(s.evaluate(u, &p));
            // The reference gets the knots of the record and not those of the spline, so a setter
            // that changed them would show up as well.
            const QPointF q = DxfTest::referencePoint(degree, r.knots, r.controlPoints, u);
            QVERIFY2(distance(p, q) < 1e-9, qPrintable(QStringLiteral("round %1 u %2").arg(round).arg(u)));
        }
    }
}

void TestBSpline::bezierPiecesFollowTheSpline()
{
    QRandomGenerator random(99);
    for (int round = 0; round < 200; ++round) {
        const int degree = 1 + int(random.bounded(5));
        const int count = degree + 1 + int(random.bounded(8));
        const KSplineRecord r = randomRecord(random, degree, count);
        KBSpline s, b;
        if (!splineOf(r, &s))
            continue;
        QVERIFY(s.toBeziers(&b));
        QCOMPARE(b.degree(), degree);
        QVector<double> breaks;
        // A break is the start of a span with length. Degree 2 with knots 0,0,0,1,2,2,2 and four
        // points gives 0 and 1, then the domain end 2: two pieces with six control points.
        for (int k = degree; k < count; ++k)
            if (r.knots[k] < r.knots[k + 1])
                breaks.append(r.knots[k]);
        breaks.append(r.knots[count]);
        const int pieces = breaks.size() - 1;
        QCOMPARE(b.controlPointCount(), pieces * (degree + 1));
        QCOMPARE(KBSpline::knotTypeFor(degree, b.knots()), pieces > 0 ? KBSpline::Beziers : KBSpline::Opened);
        const QVector<QPointF> &p = b.controlPoints();
        for (int j = 0; j < pieces; ++j) {
            // Up to degree repeats of a knot the curve is continuous, so the last point of one
            // piece and the first of the next must be the same. With one repeat more they may
            // differ, and the check is left out.
            if (j > 0 && std::count(r.knots.begin(), r.knots.end(), breaks[j]) <= degree)
                QCOMPARE(p[j * (degree + 1)], p[j * (degree + 1) - 1]); // one joint point
            // The end of a piece is the start of the next, checked there; the
            // curve may jump at a knot repeated order times.
            const int last = j + 1 == pieces ? 10 : 9;
            for (int i = 0; i <= last; ++i) {
                const double t = i / 10.0;
                // At t = 1 the break is used as it is, so that rounding cannot put the parameter
                // past it into the next span.
                const double u = i == 10 ? breaks[j + 1] : breaks[j] + (breaks[j + 1] - breaks[j]) * t;
                const QPointF expected = DxfTest::referencePoint(degree, r.knots, r.controlPoints, u);
                // Piece j owns the degree + 1 control points from index j * (degree + 1) on, with
                // joint points stored twice.
                QVERIFY2(distance(bernstein(p, j * (degree + 1), degree, t), expected) < 1e-9,
                         qPrintable(QStringLiteral("round %1 piece %2 t %3").arg(round).arg(j).arg(t)));
            }
        }
    }
}

void TestBSpline::samplingHasExactEnds()
{
    // Degree 5 with 8 control points: (8 - 5) * 30 points by default.
    KSplineRecord r;
    r.degree = 5;
    r.knots = {0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3};
    r.controlPoints = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 1}, {5, 0}, {6, 2}, {7, 2}};
    KBSpline s;
    QVERIFY(KBSpline::create(8, 5, KBSpline::Clamped, &s));
    QVERIFY(s.setKnots(r.knots));
    QVERIFY(s.setControlPoints(r.controlPoints));
    QVector<QPointF> points;
    QVERIFY(s.sample(0, &points));
    QCOMPARE(points.size(), 90);
    QCOMPARE(points.first(), r.controlPoints.first());
    QCOMPARE(points.last(), r.controlPoints.last());
    for (int i = 0; i < points.size(); ++i) {
        // The 90 points include both ends, so there are 89 steps over the domain from 0 to 3.
        const double u = 3.0 * i / 89.0;
        QVERIFY(distance(points[i], DxfTest::referencePoint(5, r.knots, r.controlPoints, u)) < 1e-9);
    }
    // One sample is the start of the curve, two are its ends. Both are counts where a formula
    // dividing by the number of steps needs care.
    QVERIFY(s.sample(1, &points));
    QCOMPARE(points, QVector<QPointF>{r.controlPoints.first()});
    QVERIFY(s.sample(2, &points));
    QCOMPARE(points, (QVector<QPointF>{r.controlPoints.first(), r.controlPoints.last()}));
    // Zero asks for the default number, but negative counts and counts above maxSamples are
    // refused and not adjusted.
    QVERIFY(!s.sample(-1, &points));
    QVERIFY(!s.sample(KBSpline::maxSamples + 1, &points));

    // An unclamped spline ends where the curve ends, not at a control point.
    KBSpline open;
    QVERIFY(KBSpline::create(4, 2, KBSpline::Opened, &open));
    QVERIFY(open.setControlPoints({{0, 0}, {1, 2}, {3, 2}, {4, 0}}));
    QVERIFY(open.sample(0, &points));
    QCOMPARE(points.size(), 60);
    // The seven knots are i / 6 and the domain runs from 1/3 to 2/3. A uniform quadratic starts
    // and ends halfway between two control points: (0,0) and (1,2) give (0.5, 1), (3,2) and (4,0)
    // give (3.5, 1).
    QVERIFY(distance(points.first(), QPointF(0.5, 1.0)) < 1e-12);
    QVERIFY(distance(points.last(), QPointF(3.5, 1.0)) < 1e-12);
}

void TestBSpline::samplingIsEvaluation_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("controlCount");
    QTest::addColumn<int>("count");
    // Each row has its own seed, so adding or removing a row does not change the splines of the
    // others.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("line pieces, default count") << 1 << 5 << 0 << 11u;
    QTest::newRow("cubic, default count") << 3 << 8 << 0 << 12u;
    QTest::newRow("cubic, one point") << 3 << 8 << 1 << 13u;
    QTest::newRow("cubic, two points") << 3 << 8 << 2 << 14u;
    QTest::newRow("cubic, three points") << 3 << 8 << 3 << 15u;
    QTest::newRow("quadratic, default count") << 2 << 6 << 0 << 21u;
    QTest::newRow("degree 4, default count") << 4 << 9 << 0 << 22u;
    QTest::newRow("degree 5, odd count") << 5 << 10 << 151 << 16u;
    QTest::newRow("degree 6, default count") << 6 << 11 << 0 << 23u;
    QTest::newRow("degree 7, few spans") << 7 << 9 << 0 << 17u;
    // Forty points of degree 2 make up to 38 spans for seven samples, so the way from one sample
    // to the next has to pass over several spans.
    QTest::newRow("more points than the spans hold") << 2 << 40 << 7 << 18u;
    // This row is compared with evaluate() and not with the basis functions, whose recursion
    // roughly doubles its calls with each degree.
    QTest::newRow("degree 70 (buffers off the stack)") << 70 << 75 << 33 << 19u;
}

void TestBSpline::samplingIsEvaluation()
{
    // Every sampled point is the curve point at its parameter: bit for bit
    // the point evaluate() gives there, and for weights the rational point
    // of the basis functions. Knots repeat (spans of zero length) at random.
    QFETCH(int, degree);
    QFETCH(int, controlCount);
    QFETCH(int, count);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    int checked = 0;
    for (int round = 0; round < 20; ++round) {
        const KSplineRecord r = randomRecord(random, degree, controlCount);
        KBSpline s;
        if (!splineOf(r, &s))
            continue; // a knot repeated more often than the order
        ++checked;
        // A count of 0 stands for 30 points per control point beyond the degree: 8 points of
        // degree 3 give 150.
        const int wanted = count == 0 ? (controlCount - degree) * 30 : count;
        const double a = s.domainMin(), b = s.domainMax();
        auto parameter = [&](int i) {
            // The points are compared with ==, so this has to give the parameters that sample()
            // uses: the exact ends, and the fraction formed before it is multiplied by the width.
            // A single point takes the start, which also avoids a division by zero.
            return wanted <= 1 ? a : i == wanted - 1 ? b : a + (b - a) * (double(i) / double(wanted - 1));
        };
        QVector<QPointF> points;
        QVERIFY(s.sample(count, &points));
        QCOMPARE(points.size(), wanted);
        for (int i = 0; i < wanted; ++i) {
            QPointF p;
            QVERIFY(s.evaluate(parameter(i), &p));
            QVERIFY2(points[i] == p, qPrintable(QStringLiteral("round %1 point %2").arg(round).arg(i)));
        }

        QVector<double> weights;
        QVector<QPointF> weighted, weightsAsPoints;
        // A rational point is the sum of weighted points divided by the sum of weights. Putting
        // the weights into the x of points lets referencePoint() compute both sums. The weights
        // start at 0.25, so the divisor stays well above zero.
        for (const QPointF &c : r.controlPoints) {
            weights.append(0.25 + random.bounded(4.0));
            weighted.append(c * weights.last());
            weightsAsPoints.append(QPointF(weights.last(), 0.0));
        }
        QVERIFY(s.sampleRational(weights, count, &points));
        QCOMPARE(points.size(), wanted);
        // The degree test in the loop condition skips the basis functions for the row of degree
        // 70. That row still gets the check with equal weights below.
        for (int i = 0; i < wanted && degree <= 7; ++i) {
            const double u = parameter(i);
            const QPointF top = DxfTest::referencePoint(degree, r.knots, weighted, u);
            const double w = DxfTest::referencePoint(degree, r.knots, weightsAsPoints, u).x();
            QVERIFY2(distance(points[i], top / w) < 1e-9,
                     qPrintable(QStringLiteral("round %1 rational point %2").arg(round).arg(i)));
        }
        // Equal weights give the curve without weights (the basis
        // functions of a high degree are too slow to sum in a test).
        QVERIFY(s.sampleRational(QVector<double>(controlCount, 3.0), count, &points));
        QCOMPARE(points.size(), wanted);
        for (int i = 0; i < wanted; ++i) {
            QPointF p;
            QVERIFY(s.evaluate(parameter(i), &p));
            QVERIFY2(distance(points[i], p) < 1e-9,
                     qPrintable(QStringLiteral("round %1 equal weights point %2").arg(round).arg(i)));
        }
    }

    // Refused records are skipped above, so without this check the test could pass having compared
    // next to nothing. At least half of the 20 rounds must count.
    QVERIFY(checked >= 10);

    // A domain too wide for its parameters: refused, nothing written.
    KBSpline wide;
    QVERIFY(KBSpline::create(4, 3, KBSpline::Clamped, &wide));
    // Each knot is finite and the vector is accepted, but the width of 3.4e308 is beyond the
    // largest double of about 1.8e308. Every parameter computed from it would be useless.
    QVERIFY(wide.setKnots({-1.7e308, -1.7e308, -1.7e308, -1.7e308, 1.7e308, 1.7e308, 1.7e308, 1.7e308}));
    QVector<QPointF> kept{{1, 2}};
    QVERIFY(!wide.sample(0, &kept));
    QVERIFY(!wide.sampleRational({1, 2, 1, 1}, 0, &kept));
    // The single point put in beforehand shows that a refused call leaves the output list alone.
    QCOMPARE(kept, QVector<QPointF>{QPointF(1, 2)});
}

void TestBSpline::naturalCubicInterpolation_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("two") << QVector<QPointF>{{0, 0}, {3, 3}};
    QTest::newRow("three") << QVector<QPointF>{{0, 0}, {1, 2}, {3, 0}};
    QTest::newRow("five") << QVector<QPointF>{{0, 0}, {2, 1}, {4, 0}, {6, 2}, {7, -3}};
    // The middle piece joins two equal points. It has no length, which is no obstacle as long as
    // the steps are uniform and not taken from the distances.
    QTest::newRow("repeated point") << QVector<QPointF>{{0, 0}, {1, 1}, {1, 1}, {2, 0}};
    // Doubles near 1e9 are about 1.2e-7 apart, so a fixed tolerance of 1e-9 could not be met. The
    // scale in the test allows for this.
    QTest::newRow("large coordinates") << QVector<QPointF>{{1e9, 1e9}, {1e9 + 1, 1e9}, {1e9 + 2, 1e9 + 1}};
}

void TestBSpline::naturalCubicInterpolation()
{
    QFETCH(QVector<QPointF>, points);
    KBSpline s;
    QVERIFY(KBSpline::interpolateCubicNatural(points, &s));
    QCOMPARE(s.degree(), 3);
    const int n = points.size();
    // Each of the n - 1 pieces is a cubic with four control points of its own, so inner points are
    // stored twice, as the end of one piece and the start of the next.
    QCOMPARE(s.controlPointCount(), 4 * (n - 1));
    const QVector<QPointF> &b = s.controlPoints();
    const double scale = std::max(1.0, std::abs(points[0].x()));
    for (int i = 0; i + 1 < n; ++i) {
        // Piece i holds the indices 4i to 4i + 3, and its outer two are the given points
        // themselves.
        QCOMPARE(b[4 * i], points[i]);
        QCOMPARE(b[4 * i + 3], points[i + 1]);
    }
    // First and second derivatives agree at the joints (uniform steps) ...
    for (int i = 1; i + 1 < n; ++i) {
        // At joint i the left piece ends at index 4i - 1 and the right one begins at 4i. A cubic
        // piece leaves its end with three times the difference of its last two control points.
        const QPointF d1Left = 3.0 * (b[4 * i - 1] - b[4 * i - 2]);
        const QPointF d1Right = 3.0 * (b[4 * i + 1] - b[4 * i]);
        // The second derivative at the end of a cubic is six times the second difference of its
        // last three control points, and at the start that of its first three.
        const QPointF d2Left = 6.0 * (b[4 * i - 1] - 2.0 * b[4 * i - 2] + b[4 * i - 3]);
        const QPointF d2Right = 6.0 * (b[4 * i + 2] - 2.0 * b[4 * i + 1] + b[4 * i]);
        QVERIFY(distance(d1Left, d1Right) < 1e-9 * scale);
        QVERIFY(distance(d2Left, d2Right) < 1e-9 * scale);
    }
    // ... and the curve is straight at both ends.
    QVERIFY(distance(b[0] - 2.0 * b[1] + b[2], QPointF()) < 1e-9 * scale);
    // The last piece ends at index 4n - 5. For three points that is b[7], taken with b[6] and
    // b[5].
    QVERIFY(distance(b[4 * n - 5] - 2.0 * b[4 * n - 6] + b[4 * n - 7], QPointF()) < 1e-9 * scale);
}

void TestBSpline::interpolationRefuses_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("none") << QVector<QPointF>{};
    QTest::newRow("one") << QVector<QPointF>{{1, 1}};
    QTest::newRow("NaN") << QVector<QPointF>{{0, 0}, {kNaN, 1}, {2, 2}};
    QTest::newRow("infinite") << QVector<QPointF>{{0, 0}, {1, kInf}};
    // 25001 points need 25000 pieces, thus 100000 control points and 100004 knots, above the limit
    // of 100000. One point fewer would give exactly 100000.
    QTest::newRow("over the knot limit") << QVector<QPointF>(25001, QPointF(1, 2));
}

void TestBSpline::interpolationRefuses()
{
    QFETCH(QVector<QPointF>, points);
    KBSpline s;
    QString error;
    QVERIFY(!KBSpline::interpolateCubicNatural(points, &s, &error));
    QVERIFY(!error.isEmpty());
    // As with create(), a refusal leaves the spline null and gives a message.
    QVERIFY(s.isNull());
}

void TestBSpline::conversion_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<QVector<double>>("knots");
    QTest::addColumn<QVector<QPointF>>("control");
    QTest::addColumn<QVector<QPointF>>("fit");
    QTest::addColumn<int>("kind");        // -1: no entity
    QTest::addColumn<int>("elements");    // path elements or polyline vertices
    QTest::addColumn<bool>("hasError");
    const QVector<QPointF> abc{{0, 0}, {1, 0}, {1, 1}};
    QTest::newRow("degree 1") << 1 << QVector<double>{0, 0, 0.5, 1, 1} << abc << QVector<QPointF>{}
                              << int(SPLINE) << 3 << false; // the repeated joint adds no element
    // A cubic piece takes three elements after the start point, so one piece has 1 + 3 = 4.
    QTest::newRow("clamped cubic") << 3 << QVector<double>{0, 0, 0, 0, 1, 1, 1, 1}
                                   << QVector<QPointF>{{0, 0}, {1, 2}, {3, 2}, {4, 0}} << QVector<QPointF>{}
                                   << int(SPLINE) << 4 << false;
    // Seven elements are the start point and three for each of the two pieces, so a quadratic
    // piece takes as many as a cubic one.
    QTest::newRow("degree 2, two pieces") << 2 << QVector<double>{0, 0, 0, 1, 2, 2, 2}
                                          << QVector<QPointF>{{0, 0}, {1, 2}, {3, 2}, {4, 0}}
                                          << QVector<QPointF>{} << int(SPLINE) << 7 << false;
    // Above degree 3 the result is a polyline of samples: (8 - 5) * 30 = 90 vertices.
    QTest::newRow("degree 5 of 8") << 5 << QVector<double>{0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3}
                                   << QVector<QPointF>{{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 1}, {5, 0}, {6, 2}, {7, 2}}
                                   << QVector<QPointF>{} << int(POLYLINE) << 90 << false;
    // Degree 0 gives no entity but is no error either, unlike the other rows without an entity.
    QTest::newRow("degree 0") << 0 << QVector<double>{0, 1, 2} << QVector<QPointF>{{0, 0}, {1, 1}}
                              << QVector<QPointF>{} << -1 << 0 << false;
    QTest::newRow("degree equals count") << 3 << QVector<double>{0, 0, 0, 1, 1, 1, 1}
                                         << abc << QVector<QPointF>{} << -1 << 0 << true;
    // Three control points of degree 2 need six knots and the row has five. A wrong count is an
    // error, whereas a decreasing vector of the right length falls back to generated knots.
    QTest::newRow("knot count off") << 2 << QVector<double>{0, 0, 0, 1, 1} << abc << QVector<QPointF>{} << -1 << 0
                                    << true;
    QTest::newRow("control point NaN") << 1 << QVector<double>{0, 0, 0.5, 1, 1}
                                       << QVector<QPointF>{{0, 0}, {kNaN, 0}, {1, 1}} << QVector<QPointF>{} << -1
                                       << 0 << true;
    QTest::newRow("two fit points") << 3 << QVector<double>{} << QVector<QPointF>{}
                                    << QVector<QPointF>{{0, 0}, {4, 2}} << int(SPLINE) << 4 << false;
    // Four fit points are joined by three cubic pieces, which gives 1 + 3 * 3 = 10 elements.
    QTest::newRow("four fit points") << 3 << QVector<double>{} << QVector<QPointF>{}
                                     << QVector<QPointF>{{0, 0}, {2, 1}, {4, 0}, {6, 2}} << int(SPLINE) << 10 << false;
    QTest::newRow("no knots and no fit points") << 3 << QVector<double>{} << QVector<QPointF>{}
                                                << QVector<QPointF>{} << -1 << 0 << true;
}

void TestBSpline::conversion()
{
    QFETCH(int, degree);
    QFETCH(QVector<double>, knots);
    QFETCH(QVector<QPointF>, control);
    QFETCH(QVector<QPointF>, fit);
    QFETCH(int, kind);
    QFETCH(int, elements);
    QFETCH(bool, hasError);
    KSplineRecord r;
    r.degree = degree;
    r.knots = knots;
    r.controlPoints = control;
    r.fitPoints = fit;
    // A record with knots is converted from its control points, one without from its fit points.
    // The bounds have to come from the matching function.
    const bool byKnots = !knots.isEmpty();
    const KSplineResult result = byKnots ? splineFromControlPoints(r) : splineFromFitPoints(r);
    const QRectF bounds = byKnots ? controlSplineBounds(r) : fitSplineBounds(r);
    QCOMPARE(result.error.isEmpty(), !hasError);
    // Without an entity there are no parameters to read, so the row ends here, once the bounds are
    // known to be empty too.
    if (kind < 0) {
        QVERIFY(result.entity.isNull());
        QVERIFY(bounds.isEmpty());
        return;
    }
    QVERIFY(!result.entity.isNull());
    QCOMPARE(int(result.entity->type()), kind);
    const QList<double> params = result.entity->params();
    if (kind == SPLINE) {
        QCOMPARE(params.size(), elements * 3); // type, x, y per path element
        const QPointF first = byKnots ? control.first() : fit.first();
        const QPointF last = byKnots ? control.last() : fit.last();
        // Each element starts with its type, so the first point is at 1 and 2 and the last one in
        // the final two places.
        QCOMPARE(QPointF(params[1], params[2]), first);
        QCOMPARE(QPointF(params[params.size() - 2], params[params.size() - 1]), last);
    } else {
        QCOMPARE(params.size(), elements * 3);
        // A polyline vertex starts with x and y and has its third value after them, so the points
        // sit one place earlier than in a spline.
        QCOMPARE(QPointF(params[0], params[1]), control.first());
        QCOMPARE(QPointF(params[params.size() - 3], params[params.size() - 2]), control.last());
    }
    QVERIFY(!bounds.isEmpty());
}

void TestBSpline::conversionFallsBackToGeneratedKnots()
{
    // A decreasing knot vector is refused; the clamped knots generated for
    // the type stay, so the cubic still runs from the first to the last point.
    KSplineRecord r;
    r.degree = 3;
    // Nine knots are the right number for five points of degree 3, so the step from 2 down to 1 is
    // the sole reason for refusing them.
    r.knots = {0, 0, 0, 0, 2, 1, 1, 1, 1};
    r.controlPoints = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 0}};
    const KSplineResult result = splineFromControlPoints(r);
    QVERIFY(result.error.isEmpty());
    QVERIFY(result.entity);
    const QList<double> params = result.entity->params();
    // Clamped knots make the curve meet its first and last control points. Generated knots of the
    // opened kind would start it elsewhere, and these checks would fail.
    QCOMPARE(QPointF(params[1], params[2]), QPointF(0, 0));
    QCOMPARE(QPointF(params[params.size() - 2], params[params.size() - 1]), QPointF(4, 0));
}

void TestBSpline::boundsOfOutlines()
{
    KSplineRecord r;
    r.degree = 1;
    r.knots = {0, 0, 1, 2, 2};
    r.controlPoints = {{-1, 5}, {3, -2}, {4, 7}};
    // Degree 1 runs through its control points, so the box is theirs: x from -1 to 4 and y from -2
    // to 7, with the extremes coming from different points.
    QCOMPARE(controlSplineBounds(r), QRectF(QPointF(-1, -2), QPointF(4, 7)));
    r.degree = 0;
    // Degree 0 yields no entity in the conversion, and its bounds are empty to match.
    QVERIFY(controlSplineBounds(r).isEmpty());
}

QTEST_GUILESS_MAIN(TestBSpline)
#include "test_bspline.moc"
