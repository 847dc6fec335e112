// The sheet transform from two marks, and refusing to map with a failed fit.
#include "kmarkfit.h"

#include <QtTest>

#include <cmath>

namespace {

// The sheet placed turned by angle (degrees) about the origin and moved.
QPointF placed(const QPointF &p, double angle, const QPointF &move)
{
    // The turn comes first and the move is added afterwards, so the move itself is not rotated.
    // With 90 degrees and no move, (0, 500) goes to (-500, 0).
    const double a = qDegreesToRadians(angle);
    return QPointF(std::cos(a) * p.x() - std::sin(a) * p.y(), std::sin(a) * p.x() + std::cos(a) * p.y()) + move;
}

} // namespace

// Covers KMarkFit in three ways: exact transforms built with placed(), lists that give no usable
// two-mark fit together with the status for each, and the variant that reports failure by throwing
// a QString.
class TestMarkFit : public QObject
{
    Q_OBJECT

private slots:
    void twoMarks_data();
    void twoMarks();
    void refuses_data();
    void refuses();
    void throwingForm();
};

void TestMarkFit::twoMarks_data()
{
    QTest::addColumn<QPointF>("t0");
    QTest::addColumn<QPointF>("t1");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("move");
    QTest::newRow("shifted by (1, 2)") << QPointF(10, 10) << QPointF(200, 10) << 0.0 << QPointF(1, 2);
    // These marks lie more than 1400 from the origin, so a small error in the angle shows up
    // enlarged when twoMarks maps (0, 0).
    QTest::newRow("turned 0.5 deg, marks 1 m out") << QPointF(1000, 1000) << QPointF(2000, 1000) << 0.5
                                                    << QPointF(3, -4);
    QTest::newRow("turned -2 deg, marks on a diagonal") << QPointF(50, 800) << QPointF(1200, 20) << -2.0
                                                         << QPointF(-10, 7.5);
    QTest::newRow("turned 90 deg") << QPointF(0, 0) << QPointF(0, 500) << 90.0 << QPointF(0, 0);
    // Close to the half turn, where an angle can wrap from 180 to -180.
    QTest::newRow("turned 179 deg") << QPointF(100, 100) << QPointF(300, 400) << 179.0 << QPointF(5, 5);
}

void TestMarkFit::twoMarks()
{
    QFETCH(QPointF, t0);
    QFETCH(QPointF, t1);
    QFETCH(double, angle);
    QFETCH(QPointF, move);
    const QList<QPointF> theory {t0, t1};
    // The measured marks come from the same formula as the expected results and carry no noise, so
    // the 1e-6 limit below has to absorb rounding alone.
    const QList<QPointF> actual {placed(t0, angle, move), placed(t1, angle, move)};
    KMarkFit fit;
    QCOMPARE(fit.fit(theory, actual), KMarkFit::Ok);
    QVERIFY(fit.isValid());
    // Every point of the drawing lands where the placed sheet has it, the
    // marks themselves included.
    for (const QPointF &p : {t0, t1, QPointF(0, 0), QPointF(1500, 1200), (t0 + t1) / 2}) {
        QPointF got;
        QVERIFY(fit.mapPoint(p, &got));
        const QPointF want = placed(p, angle, move);
        QVERIFY2(std::hypot(got.x() - want.x(), got.y() - want.y()) < 1e-6,
                 qPrintable(QString("(%1, %2) -> (%3, %4), placed at (%5, %6)")
                                .arg(p.x()).arg(p.y()).arg(got.x()).arg(got.y()).arg(want.x()).arg(want.y())));
    }
}

void TestMarkFit::refuses_data()
{
    QTest::addColumn<QList<QPointF>>("theory");
    QTest::addColumn<QList<QPointF>>("actual");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("valid");
    QTest::newRow("no marks: identity") << QList<QPointF>() << QList<QPointF>() << 0 << true;
    // With one mark the pair is not used at all: (5, 5) measured at (6, 7) still leaves the
    // identity, not a shift by (1, 2).
    QTest::newRow("one mark: identity") << QList<QPointF> {{5, 5}} << QList<QPointF> {{6, 7}} << 0 << true;
    QTest::newRow("different lengths") << QList<QPointF> {{0, 0}, {1, 0}} << QList<QPointF> {{0, 0}} << 5 << false;
    // Two marks in one place give no direction to take the angle from, whichever of the two lists
    // they are in.
    QTest::newRow("coincident theory marks") << QList<QPointF> {{3, 3}, {3, 3}} << QList<QPointF> {{3, 3}, {4, 3}}
                                             << 5 << false;
    QTest::newRow("coincident actual marks") << QList<QPointF> {{3, 3}, {9, 3}} << QList<QPointF> {{3, 3}, {3, 3}}
                                             << 5 << false;
    QTest::newRow("NaN mark") << QList<QPointF> {{qQNaN(), 0}, {1, 0}} << QList<QPointF> {{0, 0}, {1, 0}} << 5 << false;
    QTest::newRow("infinite mark") << QList<QPointF> {{0, 0}, {1, 0}} << QList<QPointF> {{0, 0}, {qInf(), 0}} << 5
                                   << false;
    QTest::newRow("three marks: too few")
        << QList<QPointF> {{0, 0}, {1, 0}, {0, 1}} << QList<QPointF> {{0, 0}, {1, 0}, {0, 1}} << 1 << false;
    // The four pairs match exactly, yet the status is 6: the count decides here, not the quality
    // of the match.
    QTest::newRow("four marks are not fitted rigidly")
        << QList<QPointF> {{0, 0}, {1, 0}, {0, 1}, {1, 1}} << QList<QPointF> {{0, 0}, {1, 0}, {0, 1}, {1, 1}} << 6
        << false;
}

void TestMarkFit::refuses()
{
    QFETCH(QList<QPointF>, theory);
    QFETCH(QList<QPointF>, actual);
    QFETCH(int, status);
    QFETCH(bool, valid);
    KMarkFit fit;
    // A good fit first: a failed one must not leave it in place.
    QCOMPARE(fit.fit({{0, 0}, {10, 0}}, {{1, 1}, {11, 1}}), KMarkFit::Ok);
    QCOMPARE(int(fit.fit(theory, actual)), status);
    QCOMPARE(fit.isValid(), valid);
    // The value (-7, -7) shows whether a refused mapping wrote to its output; it must still be
    // there afterwards.
    QPointF out(-7, -7);
    QCOMPARE(fit.mapPoint(QPointF(2, 3), &out), valid);
    // The valid rows are identities, so (2, 3) maps to itself. The shift by (1, 1) fitted first
    // would give (3, 4) if it had survived.
    QCOMPARE(out, valid ? QPointF(2, 3) : QPointF(-7, -7));
    QVERIFY(!fit.mapPoint(QPointF(qQNaN(), 0), &out));
}

void TestMarkFit::throwingForm()
{
    KMarkFit fit;
    QString caught;
    try {
        // The same three pairs give status 1 in refuses_data; here the failure arrives as a thrown
        // text, and the fit must be invalid afterwards too.
        fit.fitOrThrow({{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}});
    } catch (const QString &text) {
        caught = text;
    }
    QCOMPARE(caught, QStringLiteral("数据太少"));
    QVERIFY(!fit.isValid());
    // Without this the text of the first failure would still be there and the isEmpty check below
    // would fail.
    caught.clear();
    try {
        fit.fitOrThrow({{0, 0}, {1, 0}}, {{2, 0}, {3, 0}});
    } catch (const QString &text) {
        caught = text;
    }
    QVERIFY(caught.isEmpty());
    QVERIFY(fit.isValid());
}

QTEST_GUILESS_MAIN(TestMarkFit)
#include "test_markfit.moc"
