// The projection fit from expected to measured mark positions.
#include "kprojectionfit.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using Points = QList<QPointF>;

// A perspective transform to build measured points from.
QPointF perspective(const QPointF &p)
{
    // The divisor changes with the position, which no shift or turn can reproduce. At (100, 80) it
    // is 0.001 - 0.0016 + 1 = 0.9994.
    const double den = 1e-5 * p.x() - 2e-5 * p.y() + 1;
    return QPointF((1.001 * p.x() + 0.02 * p.y() + 5) / den, (-0.015 * p.x() + 0.999 * p.y() - 3) / den);
}

QPointF shifted(const QPointF &p)
{
    // Offsets both axes equally, so (100, 80) becomes (105, 85).
    return p + QPointF(5, 5);
}

Points square()
{
    // The corners run round a rectangle 100 wide and 80 high, and no three of them are in line, as
    // a four-pair fit needs.
    return {{0, 0}, {100, 0}, {100, 80}, {0, 80}};
}

} // namespace

// Exercises KProjectionFit::fit through its status codes and through what mapPoint does
// afterwards. Two pairs give a rigid fit, four to twenty a projection; a status other than 0 must
// leave mapPoint refusing and its outputs untouched.
class TestProjectionFit : public QObject
{
    Q_OBJECT

private slots:
    void statuses_data();
    void statuses();
    void rigidPair();
    void failedRigidFitMapsNothing();
    void tinyCoordinatesAreZero();
    void hostileInput_data();
    void hostileInput();
};

void TestProjectionFit::statuses_data()
{
    QTest::addColumn<Points>("from");
    QTest::addColumn<Points>("to");
    QTest::addColumn<int>("status");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Points t;
    for (const QPointF &p : square())
        t << shifted(p);
    QTest::newRow("four pairs, a translation") << square() << t << 0;
    Points from5 = square();
    from5 << QPointF(50, 40);
    // Both lists start from the exact translation and differ only in the fifth point, 0.05 or 0.2
    // off in x. That puts them on either side of the 0.1 limit which statuses() passes to fit.
    Points near = t, far = t;
    near << shifted(QPointF(50, 40)) + QPointF(0.05, 0);
    far << shifted(QPointF(50, 40)) + QPointF(0.2, 0);
    QTest::newRow("fifth 0.05 off") << from5 << near << 0;
    QTest::newRow("fifth 0.2 off") << from5 << far << 4;
    // Zero, one and three pairs all count as too few. Two pairs are a case of their own, see
    // rigidPair.
    QTest::newRow("no pairs") << Points() << Points() << 1;
    QTest::newRow("one pair") << Points{{1, 1}} << Points{{2, 2}} << 1;
    QTest::newRow("three pairs") << Points{{0, 0}, {10, 0}, {0, 10}} << Points{{0, 0}, {10, 0}, {0, 10}} << 1;
    Points many, manyTo;
    // One pair more than the twenty accepted in the last row. All pairs follow the same
    // translation, so the count alone leads to status 2.
    for (int i = 0; i < 21; ++i) {
        many << QPointF(i * 10, (i * i) % 13);
        manyTo << shifted(many.last());
    }
    QTest::newRow("21 pairs") << many << manyTo << 2;
    // Only the expected points are in line here, and only the measured ones in the next row;
    // either side is enough for status 3.
    QTest::newRow("three expected on a line") << Points{{0, 0}, {10, 0}, {20, 0}, {5, 30}}
                                              << Points{{0, 0}, {10, 1}, {20, 3}, {5, 30}} << 3;
    QTest::newRow("three measured on a line") << square() << Points{{0, 0}, {10, 0}, {20, 0}, {5, 30}} << 3;
    QTest::newRow("coincident points") << Points{{0, 0}, {0, 0}, {10, 10}, {0, 10}} << square() << 3;
    QTest::newRow("NaN point") << Points{{0, 0}, {nan, 0}, {10, 10}, {0, 10}} << square() << 5;
    QTest::newRow("infinite point") << square()
                                    << Points{{0, 0}, {100, 0}, {std::numeric_limits<double>::infinity(), 80}, {0, 80}}
                                    << 5;
    // Twenty pairs of one perspective: every combination reproduces it.
    Points from20, to20;
    // A skewed grid of five columns and four rows: i = 7 gives column 2, row 1 and the point (103,
    // 44). Each grid row still has its five points in line, so collinear points among many must
    // not make the fit fail.
    for (int i = 0; i < 20; ++i) {
        from20 << QPointF((i % 5) * 50.0 + (i / 5) * 3.0, (i / 5) * 40.0 + (i % 5) * 2.0);
        to20 << perspective(from20.last());
    }
    QTest::newRow("20 pairs of a perspective") << from20 << to20 << 0;
}

void TestProjectionFit::statuses()
{
    QFETCH(Points, from);
    QFETCH(Points, to);
    QFETCH(int, status);
    KProjectionFit fit;
    const QVector<QPointF> f = from.toVector(), t = to.toVector();
    QCOMPARE(fit.fit(f.size(), f.constData(), t.constData(), 0.1, 2000), status);
    QCOMPARE(fit.status(), status);
    QCOMPARE(fit.isValid(), status == 0);
    // Start values that no failed mapping may overwrite.
    double x = 123, y = 456;
    if (status != 0) {
        // A failed fit maps nothing (not every point onto (0, 0)).
        QVERIFY(!fit.mapPoint(10, 10, x, y));
        QCOMPARE(x, 123.0);
        QCOMPARE(y, 456.0);
        return;
    }
    QVERIFY(fit.bestDeviation() < 0.1);
    for (int i = 0; i < f.size(); ++i) {
        QVERIFY(fit.mapPoint(f[i].x(), f[i].y(), x, y));
        // The first four points must be met almost exactly. Only the fifth may be off: its
        // measured position was moved by 0.05, so 0.06 leaves a little room. The twenty pairs
        // share one exact perspective and get the tight limit throughout.
        const double tol = i < 4 || f.size() == 20 ? 1e-6 : 0.06;
        QVERIFY2(std::hypot(x - t[i].x(), y - t[i].y()) < tol, qPrintable(QString("%1: %2 %3").arg(i).arg(x).arg(y)));
    }
    // Even a valid fit refuses a NaN coordinate.
    QVERIFY(!fit.mapPoint(std::nan(""), 1, x, y));
}

// Two pairs: a turn of pi/2 with offsets (5, 5).
void TestProjectionFit::rigidPair()
{
    KProjectionFit fit;
    // The expected pair runs along +x and the measured one along +y, hence the quarter turn. (10,
    // 0) turns to (0, 10) and the offset takes it to (5, 15).
    const QPointF from[2] = {{0, 0}, {10, 0}}, to[2] = {{5, 5}, {5, 15}};
    QCOMPARE(fit.fit(2, from, to, 0.1, 2000), 0);
    QVERIFY(fit.isRigid());
    QCOMPARE(fit.rigidAngle(), M_PI / 2);
    QVERIFY(std::fabs(fit.rigidOffset().x() - 5) < 1e-12 && std::fabs(fit.rigidOffset().y() - 5) < 1e-12);
    double x = 0, y = 0;
    QVERIFY(fit.mapPoint(10, 0, x, y));
    QVERIFY(std::fabs(x - 5) < 1e-12 && std::fabs(y - 15) < 1e-12);
}

// A two-pair fit whose expected points coincide fails; the earlier rigid
// fit is not used for mapping any more.
void TestProjectionFit::failedRigidFitMapsNothing()
{
    KProjectionFit fit;
    const QPointF from[2] = {{0, 0}, {10, 0}}, to[2] = {{5, 5}, {5, 15}};
    QCOMPARE(fit.fit(2, from, to, 0.1, 2000), 0);
    const QPointF same[2] = {{3, 3}, {3, 3}};
    // Two coincident points give status 1, not the 3 that coincident points give among four pairs.
    QCOMPARE(fit.fit(2, same, to, 0.1, 2000), 1);
    QVERIFY(fit.isRigid());
    QCOMPARE(fit.rigidAngle(), M_PI / 2); // kept, but not in force
    double x = 1, y = 2;
    QVERIFY(!fit.mapPoint(10, 0, x, y));
    QCOMPARE(x, 1.0);
    // The same refusal when the measured points are the ones that coincide.
    QCOMPARE(fit.fit(2, from, same, 0.1, 2000), 1);
}

void TestProjectionFit::tinyCoordinatesAreZero()
{
    KProjectionFit fit;
    const QPointF from[4] = {{0.00005, 0}, {100, 0}, {100, 80}, {0, 80}};
    const QPointF to[4] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}};
    QCOMPARE(fit.fit(4, from, to, 0.1, 2000), 0);
    QVERIFY(fit.bestDeviation() < 1e-9); // identity: the 0.00005 was taken as 0
    // Four pairs can be met exactly either way, so the coefficients are checked as well: with
    // 0.00005 kept as given, h[2] would be about -0.00005 and miss the 1e-12 limit.
    const std::vector<double> h = fit.coefficients();
    QVERIFY(std::fabs(h[0] - 1) < 1e-12 && std::fabs(h[4] - 1) < 1e-12 && std::fabs(h[2]) < 1e-12);
}

void TestProjectionFit::hostileInput_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("nullPoints");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("status");
    QTest::newRow("negative count") << -4 << false << 2000 << 0.1 << 1;
    // The arrays in hostileInput hold four points, so the count has to be refused before any point
    // is read.
    QTest::newRow("huge count") << std::numeric_limits<int>::max() << false << 2000 << 0.1 << 2;
    QTest::newRow("no point data") << 4 << true << 2000 << 0.1 << 5;
    QTest::newRow("no point data, two pairs") << 2 << true << 2000 << 0.1 << 5;
    // Neither extreme of the precision is an error; the fit must still succeed with both.
    QTest::newRow("precision 0") << 4 << false << 0 << 0.1 << 0;
    QTest::newRow("precision huge") << 4 << false << std::numeric_limits<int>::max() << 0.1 << 0;
    // No deviation is below NaN, so nothing is accepted and the result is 4, as with a limit of 0.
    QTest::newRow("NaN limit") << 4 << false << 2000 << std::nan("") << 4;
    QTest::newRow("infinite limit") << 4 << false << 2000 << std::numeric_limits<double>::infinity() << 0;
    QTest::newRow("limit 0") << 4 << false << 2000 << 0.0 << 4;
}

void TestProjectionFit::hostileInput()
{
    QFETCH(int, count);
    QFETCH(bool, nullPoints);
    QFETCH(int, precision);
    QFETCH(double, limit);
    QFETCH(int, status);
    const QPointF from[4] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}};
    // Not a plain shift or turn of the expected points, but four pairs in general position still
    // fix one projection exactly.
    const QPointF to[4] = {{1, 0}, {101, 0.5}, {100, 81}, {0, 80}};
    KProjectionFit fit;
    QCOMPARE(fit.fit(count, nullPoints ? nullptr : from, nullPoints ? nullptr : to, limit, precision), status);
}

QTEST_MAIN(TestProjectionFit)
#include "test_projectionfit.moc"
