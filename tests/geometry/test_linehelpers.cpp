// Line and angle helpers.

#include "klinehelpers.h"

#include <QtTest>

#include <cmath>

using Values = QList<double>;
// Test data columns are stored by metatype, so addColumn and QFETCH need this list type to be
// known to Qt.
Q_DECLARE_METATYPE(Values)

class TestLineHelpers : public QObject
{
    Q_OBJECT

private slots:
    void angleRange_data();
    void angleRange();
    void farAnglesFinish();
    void angleDiff_data();
    void angleDiff();
    void lineBox_data();
    void lineBox();
    void lineProjection_data();
    void lineProjection();
    void splitLines_data();
    void splitLines();
    void angleKey_data();
    void angleKey();
};

// Rows give the angle a, the bounds b and c, and whether some whole-turn shift of a falls strictly
// between the bounds, which may come in either order.
void TestLineHelpers::angleRange_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<bool>("inside");
    const double tp = 2 * M_PI;
    QTest::newRow("lower bound excluded") << 0.0 << 0.0 << 1.0 << false;
    QTest::newRow("upper bound excluded") << 1.0 << 0.0 << 1.0 << false;
    QTest::newRow("inside") << 0.5 << 0.0 << 1.0 << true;
    QTest::newRow("one turn up") << tp + 0.5 << 0.0 << 1.0 << true;
    QTest::newRow("three turns down") << 0.5 - 3 * tp << 0.0 << 1.0 << true;
    // 2 pi lowered by one turn is 0, which is the excluded lower bound itself.
    QTest::newRow("bound shifted by a turn excluded") << tp << 0.0 << 1.0 << false;
    QTest::newRow("bounds reversed") << 0.5 << 1.0 << 0.0 << true;
    QTest::newRow("outside narrow range") << 2.0 << 0.0 << 1.0 << false;
    // The range runs from 4 pi to 4 pi + 1; raising 0.5 by two turns gives 4 pi + 0.5, which is
    // inside.
    QTest::newRow("range above a turn") << 0.5 << 2 * tp << 2 * tp + 1 << true;
    QTest::newRow("negative range") << -0.5 << -1.0 << 0.0 << true;
    QTest::newRow("full turn, not the bound") << 3.0 << 0.0 << tp << true;
    // Over exactly one turn the angle 2 pi can only land on 0 or 2 pi, both of them bounds, so it
    // stays outside.
    QTest::newRow("full turn, the bound again") << tp << 0.0 << tp << false;
    QTest::newRow("wider than a turn") << 0.5 << 0.0 << 3 * tp << true;
    // Far-off angles finish and keep the answer of the plain turn count.
    QTest::newRow("far angle inside") << 0.5 + 1e6 * tp << 0.0 << 1.0 << true;
    QTest::newRow("far angle outside") << 2.0 - 1e6 * tp << 0.0 << 1.0 << false;
    // An infinite or undefined angle or bound must give false; no number of turns brings it into a
    // range.
    QTest::newRow("infinite angle") << double(INFINITY) << 0.0 << 1.0 << false;
    QTest::newRow("nan angle") << double(NAN) << 0.0 << 1.0 << false;
    QTest::newRow("infinite bound") << 0.5 << 0.0 << double(INFINITY) << false;
}

void TestLineHelpers::angleRange()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(bool, inside);
    QCOMPARE(angleInRange(a, b, c), inside);
}

// At 1e20 neighbouring doubles are 16384 apart, so taking off one turn leaves the value unchanged
// and a loop doing so would never end. The range answers are discarded, since such an angle has no
// meaningful place within a turn.
void TestLineHelpers::farAnglesFinish()
{
    // Angles far beyond any real drawing (a damaged file) must not keep the
    // turn shifting running; the answers stay within their ranges.
    for (double a : {1e300, -1e300, 1e20, -1e20, 1.7976931348623157e308}) {
        (void)angleInRange(a, 0.0, 1.0);
        (void)angleInRange(0.5, a, a + 1.0);
        // Only the range of the result can be demanded here, for the same reason.
        const double d = angleDifference(a, 0.0);
        QVERIFY(d >= 0.0 && d <= M_PI);
    }
}

// The difference is the shorter way round, from 0 to pi, whichever angle comes first.
void TestLineHelpers::angleDiff_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("diff");
    const double tp = 2 * M_PI;
    // The plain gap is 2 pi - 0.2, so the way across zero, 0.2, is the shorter one.
    QTest::newRow("across zero") << 0.1 << tp - 0.1 << 0.2;
    QTest::newRow("same") << 1.3 << 1.3 << 0.0;
    QTest::newRow("half turn") << 0.0 << M_PI << M_PI;
    // A gap of pi + 0.1 is replaced by 2 pi less that gap, which is pi - 0.1.
    QTest::newRow("just over half") << 0.0 << M_PI + 0.1 << M_PI - 0.1;
    QTest::newRow("several turns") << 0.25 + 5 * tp << 0.0 << 0.25;
    QTest::newRow("order free") << 2.0 << 0.5 << 1.5;
    QTest::newRow("far apart") << 1e7 * tp + 0.25 << 0.0 << 0.25;
}

void TestLineHelpers::angleDiff()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, diff);
    const double d = angleDifference(a, b);
    // Near 1e7 turns doubles are about 7e-9 apart, so the far row cannot come out exact; 1e-6
    // leaves room for that.
    QVERIFY2(std::fabs(d - diff) < 1e-6, qPrintable(QString::number(d, 'g', 17)));
    QVERIFY(d >= 0.0 && d <= M_PI);
}

// The corners may come in any order; the box must still start at the smaller x and y and have no
// negative size.
void TestLineHelpers::lineBox_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QRectF>("box");
    QTest::newRow("forward") << QPointF(1, 2) << QPointF(4, 6) << QRectF(1, 2, 3, 4);
    QTest::newRow("backward") << QPointF(4, 6) << QPointF(1, 2) << QRectF(1, 2, 3, 4);
    QTest::newRow("mixed") << QPointF(1, 6) << QPointF(4, 2) << QRectF(1, 2, 3, 4);
    QTest::newRow("one point") << QPointF(3, 3) << QPointF(3, 3) << QRectF(3, 3, 0, 0);
}

void TestLineHelpers::lineBox()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QRectF, box);
    const QRectF r = lineBoundingRect(a.x(), a.y(), b.x(), b.y());
    QCOMPARE(r, box);
    QCOMPARE(r.topLeft(), box.topLeft());
    // A single point gives zero width and height and therefore an empty rectangle, while the other
    // rows must give a non-empty one.
    QCOMPARE(r.isEmpty(), box.isEmpty());
}

void TestLineHelpers::lineProjection_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<double>("tol");
    // Segment (0, 0) - (10, 0).
    QTest::newRow("beyond the end") << QPointF(15, 0) << QPointF(10, 0) << 0.0;
    // The foot of the perpendicular would be (-3, 0), before the start, so the result is held at
    // (0, 0).
    QTest::newRow("beyond the start") << QPointF(-3, 2) << QPointF(0, 0) << 0.0;
    QTest::newRow("at the end") << QPointF(10, 0) << QPointF(10, 0) << 0.0;
    QTest::newRow("at the start") << QPointF(0, 0) << QPointF(0, 0) << 0.0;
    // Feet between the ends may be off by 1e-4, while the rows with tolerance 0 must return the
    // end point exactly.
    QTest::newRow("above the middle") << QPointF(5, 1) << QPointF(5, 0) << 1e-4;
    QTest::newRow("on the line") << QPointF(2.5, 0) << QPointF(2.5, 0) << 1e-4;
}

void TestLineHelpers::lineProjection()
{
    QFETCH(QPointF, p);
    QFETCH(QPointF, expected);
    QFETCH(double, tol);
    const QPointF q = projectPointOnLine(0, 0, 10, 0, p);
    // Uses <= because a strict comparison would fail the rows whose tolerance is 0 even on an
    // exact hit.
    QVERIFY2(std::hypot(q.x() - expected.x(), q.y() - expected.y()) <= tol,
             qPrintable(QStringLiteral("%1 %2").arg(q.x(), 0, 'g', 17).arg(q.y(), 0, 'g', 17)));
}

// A line is four values, x1 y1 x2 y2. The result column is what list a holds after the call: the
// pieces of A followed by those of B, or A alone when nothing is split.
void TestLineHelpers::splitLines_data()
{
    QTest::addColumn<Values>("a");
    QTest::addColumn<Values>("b");
    QTest::addColumn<double>("tol");
    QTest::addColumn<bool>("split");
    QTest::addColumn<Values>("result");

    // The lines cross at (5, 0), inside both, so each becomes two pieces: four lines of four
    // values.
    QTest::newRow("cross in the middles: 16")
        << Values{0, 0, 10, 0} << Values{5, -5, 5, 5} << 0.0 << true
        << Values{0, 0, 5, 0, 5, 0, 10, 0, 5, -5, 5, 0, 5, 0, 5, 5};
    // B starts on the crossing and is appended whole, giving two pieces of A and one of B, three
    // lines in all.
    QTest::newRow("crossing at an end of B: 12")
        << Values{0, 0, 10, 0} << Values{4, 0, 4, 5} << 0.0 << true
        << Values{0, 0, 4, 0, 4, 0, 10, 0, 4, 0, 4, 5};
    QTest::newRow("crossing at an end of A: 12")
        << Values{4, 0, 4, 5} << Values{0, 0, 10, 0} << 0.0 << true
        << Values{4, 0, 4, 5, 0, 0, 4, 0, 4, 0, 10, 0};
    QTest::newRow("touch within tolerance of both ends")
        << Values{0, 0, 10, 0} << Values{10.0005, -5, 10.0005, 5} << 0.001 << false
        << Values{0, 0, 10, 0};
    QTest::newRow("meeting at shared end")
        << Values{0, 0, 10, 0} << Values{10, 0, 10, 5} << 0.0 << false << Values{0, 0, 10, 0};
    // The crossing is 0.0005 before A's end, closer than 0.001, so A stays whole and B is cut at y
    // 0. In the row with x 10.0005 the crossing lies past A's end and nothing is split.
    QTest::newRow("near an end of A within tolerance: only B is split")
        << Values{0, 0, 10, 0} << Values{9.9995, -5, 9.9995, 5} << 0.001 << true
        << Values{0, 0, 10, 0, 9.9995, -5, 9.9995, 0, 9.9995, 0, 9.9995, 5};
    // The crossing is 1e-7 from A's start. With a tolerance of 0 taken literally A would be cut
    // there too; the floor of 1e-6 keeps it whole.
    QTest::newRow("tolerance raised to 1e-6")
        << Values{0, 0, 10, 0} << Values{1e-7, -5, 1e-7, 5} << 0.0 << true
        << Values{0, 0, 10, 0, 1e-7, -5, 1e-7, 0, 1e-7, 0, 1e-7, 5};
    QTest::newRow("disjoint") << Values{0, 0, 10, 0} << Values{0, 1, 10, 1} << 0.0 << false << Values{0, 0, 10, 0};
    QTest::newRow("would cross beyond B") << Values{0, 0, 10, 0} << Values{5, 1, 5, 3} << 0.0 << false
                                          << Values{0, 0, 10, 0};
    // A list of eight values is already two lines; it is refused and left as it was, although B
    // crosses it at (5, 0).
    QTest::newRow("A already split") << Values{0, 0, 5, 0, 5, 0, 10, 0} << Values{5, -5, 5, 5} << 0.0 << false
                                     << Values{0, 0, 5, 0, 5, 0, 10, 0};
    QTest::newRow("B of three values") << Values{0, 0, 10, 0} << Values{5, -5, 5} << 0.0 << false
                                       << Values{0, 0, 10, 0};
}

void TestLineHelpers::splitLines()
{
    QFETCH(Values, a);
    QFETCH(Values, b);
    QFETCH(double, tol);
    QFETCH(bool, split);
    QFETCH(Values, result);
    // The pieces of B go into a, so b must come back unchanged; this copy is what it is compared
    // with.
    const Values bBefore = b;
    QCOMPARE(splitLinesAtIntersection(a, b, tol), split);
    // Must come before the loop, which indexes result by the size of a.
    QCOMPARE(a.size(), result.size());
    for (int i = 0; i < a.size(); ++i)
        QVERIFY2(std::fabs(a[i] - result[i]) < 1e-9, qPrintable(QString::number(i)));
    QCOMPARE(b, bBefore);
    // Two unsplit lines (8 values) never count as a split.
    if (split)
        QVERIFY(a.size() == 12 || a.size() == 16);
}

// The first key is the angle in steps of 1/10000 degree, cut to an int; the second is one step
// more but at most 1800000, the step of 180 degrees.
void TestLineHelpers::angleKey_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("upper");
    QTest::newRow("zero") << 0.0 << 0 << 1;
    QTest::newRow("45") << 45.0 << 450000 << 450001;
    // Unlifted this is 123456.9999999 steps and would be cut to 123456; adding 1e-8 degrees first
    // carries it past 123457.
    QTest::newRow("just below a step is lifted by 1e-8") << 12.34569999999 << 123457 << 123458;
    QTest::newRow("180 capped") << 180.0 << 1800000 << 1800000;
    // Only the second key is capped, so above 180 degrees the first can be the larger of the two.
    QTest::newRow("above 180 capped") << 200.0 << 2000000 << 1800000;
    // About -1.5 steps are cut to -1, not floored to -2, and the second key becomes 0.
    QTest::newRow("negative truncates towards zero") << -0.00015 << -1 << 0;
    // The first key stops at INT_MAX, where adding one step in int would overflow, so the cap has
    // to take effect without that sum.
    QTest::newRow("huge held at int range") << 1e300 << INT_MAX << 1800000;
}

void TestLineHelpers::angleKey()
{
    QFETCH(double, degrees);
    QFETCH(int, k);
    QFETCH(int, upper);
    const QPair<int, int> key = angleKeyRange(degrees);
    QCOMPARE(key.first, k);
    QCOMPARE(key.second, upper);
}

QTEST_APPLESS_MAIN(TestLineHelpers)
#include "test_linehelpers.moc"
