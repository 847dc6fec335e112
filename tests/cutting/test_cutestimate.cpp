// The cutting-time estimate: the two estimators against the motion they
// stand for, whole runs over drawings (totals, repeatability, cancelling,
// awkward drawings), and what reaches the report sheet and the settings.
#include "cutting/kcutestimate.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterreportsheet.h"
#include "document/kdocument.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QElapsedTimer>
#include <QLineF>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Both values are fed to the estimators and setters as bad input; the tests expect a result of
// zero, the fixed unit time or the old value, not an error.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds an entity from plain corner points. Only x and y of each vertex are set, the other fields
// keep their defaults. A null handle from makeEntity is passed on as it is, so the layer is set
// behind a check.
KEntityHandle polyline(const QList<QPointF> &points, int layer = 1)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    if (e)
        e->setLayer(layer, false);
    return e;
}

// The first corner is repeated at the end, which closes the outline: five points, a length of 4 *
// size. A size of 0 gives five points on one spot, which randomDrawings uses on purpose.
KEntityHandle square(double x, double y, double size, int layer = 1)
{
    return polyline({QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size), QPointF(x, y)},
                    layer);
}

// Fixed motion values, so that expected times can be worked out by hand and do not depend on
// stored settings. X and Y are equal, which lets one trapezoid() call stand for either axis. At
// 200 mm/s and 3000 mm/s² a jog needs 200² / 3000 = 13.3 mm to speed up and brake.
GetEstimateTime::Options options()
{
    GetEstimateTime::Options o;
    o.cutAcc = 3000;
    o.cutLowFreq = 100;
    o.jogSpeedX = o.jogSpeedY = 200;
    o.jogAccX = o.jogAccY = 3000;
    o.jogLowFreqX = o.jogLowFreqY = 100;
    o.startPosition = QPointF(0, 0);
    return o;
}

// Layer 1 at 100 mm/s, no delays; layer 2 the same with piercing stage 2.
KProcessParameterData params()
{
    // Works on a local copy of the shared parameters: tests may change what they get here without
    // touching the singleton.
    KProcessParameterData p = KProcessParameter::instance()->snapshot();
    // The loop runs over pointers because a list of the lists themselves would hold copies, and
    // the zeros would be lost.
    for (QList<double> *l : {&p.stopTime, &p.laserOffDelay, &p.stopTime1, &p.stopTime2, &p.stopTime3})
        for (double &v : *l)
            v = 0;
    for (int &v : p.punchLevel)
        v = 0;
    // The tables are indexed by layer number. Layers other than 1 and 2 keep the speed of the
    // snapshot, which matters to randomDrawings, where layers 0 to 21 occur.
    p.lineSpeed[1] = p.lineSpeed[2] = 100;
    p.punchLevel[2] = 2;
    // Three different times, so that a wrong choice shows: stage 2 must give the 300 ms of
    // stopTime2, that is 0.3 s, and not 111, 999 or a sum of them.
    p.stopTime1[2] = 111;
    p.stopTime2[2] = 300;
    p.stopTime3[2] = 999;
    return p;
}

// Wraps one entity as a unit for calling estimateCutUnit directly. The path is computed with the
// same 0.01 that wholeRun uses for its start points. Callers read path.first(), so the entity must
// have a non-empty path.
CutUnit unitOf(const KEntityHandle &e)
{
    return CutUnit(e->computeCutPath(0.01), e->layer(), 1, true, e, 0, 0);
}

// The time of a straight move of d mm at speed v and acceleration a, without
// the jerk limit (the planner's own time lies a little above it).
double trapezoid(double d, double v, double a)
{
    // Below v² / a the move is too short to reach v: half of it speeds up, half brakes. With v =
    // 200 and a = 3000, a move of 0.5 mm takes 2 * sqrt(0.5 / 3000) = 0.026 s, while 100 mm takes
    // 0.5 + 0.067 = 0.567 s by the other formula.
    if (d * a < v * v)
        return 2 * std::sqrt(d / a);
    return d / v + v / a;
}

} // namespace

// Lets a list of entities be a column of a data table. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(QList<KEntityHandle>)

class TestCutEstimate : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order of declaration and pairs each with its _data slot by
    // name. The tests share the settings, the report sheet and the message service, so a new test
    // has to set what it relies on and put back what later ones read.
    void initTestCase();
    void timeText_data();
    void timeText();
    void nullMove_data();
    void nullMove();
    void cutUnit_data();
    void cutUnit();
    void cutUnitRefusedValues_data();
    void cutUnitRefusedValues();
    void wholeRun();
    void repeatedRunsAgree();
    void copiesAgreeWithSingles_data();
    void copiesAgreeWithSingles();
    void cancelBetweenUnits();
    void awkwardDrawings_data();
    void awkwardDrawings();
    void randomDrawings();
    void publishedTexts_data();
    void publishedTexts();
    void progressValue_data();
    void progressValue();
    void threadRunOverDocument();
};

void TestCutEstimate::initTestCase()
{
    // Set once before all tests; progressValue later reads from the same service which boxes were
    // asked for.
    KMessageService::setScripted({});
}

void TestCutEstimate::timeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("two minutes and a half") << 125.5 << QStringLiteral("2分5.50秒");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0分0.00秒");
    QTest::newRow("under a minute") << 59.25 << QStringLiteral("0分59.25秒");
    // The boundary of the minute: 60 s has to carry over and not read as 0 minutes and 60.00
    // seconds.
    QTest::newRow("whole minute") << 60.0 << QStringLiteral("1分0.00秒");
    QTest::newRow("hours stay minutes") << 7322.0 << QStringLiteral("122分2.00秒");
    QTest::newRow("negative") << -3.0 << QStringLiteral("0分0.00秒");
    QTest::newRow("nan") << kNaN << QStringLiteral("0分0.00秒");
    QTest::newRow("inf") << kInf << QStringLiteral("0分0.00秒");
    // The expected text comes from the function itself, so this row fixes no wording. It demands
    // that 1e300 and 3e9 seconds read alike, which holds if the time is capped at 3e9 or lower
    // before it is split into minutes.
    QTest::newRow("huge") << 1e300 << GetEstimateTime::timeText(3.0e9);
}

void TestCutEstimate::timeText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(GetEstimateTime::timeText(seconds), text);
}

void TestCutEstimate::nullMove_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // 100 mm take 0.567 s, less 0.11 s gives a lower bound of 0.457 s. The 0.08 s added for the
    // upper bound leaves room for the jerk limit, which trapezoid() ignores.
    const double x100 = trapezoid(100, 200, 3000) - 0.11;
    QTest::newRow("100 mm in X only: the X leg less 0.11 s") << QPointF(0, 0) << QPointF(100, 0) << x100 << x100 + 0.08;
    // From 5 down to -95: a move in the negative direction must take as long as one in the
    // positive direction.
    QTest::newRow("100 mm in Y only") << QPointF(5, 5) << QPointF(5, -95) << x100 << x100 + 0.08;
    const double y300 = trapezoid(300, 200, 3000) - 0.11;
    // Both axes run at once, so the slower one decides: X would need 0.567 s, Y needs 1.567 s, and
    // neither their sum nor the 316 mm of the diagonal counts.
    QTest::newRow("diagonal: the longer leg") << QPointF(0, 0) << QPointF(100, 300) << y300 << y300 + 0.08;
    // The 0.5 mm legs take about 0.026 s, less than the 0.11 s taken off, so the result has to
    // stop at 0.
    QTest::newRow("short move is free, never negative") << QPointF(0, 0) << QPointF(0.5, 0.5) << 0.0 << 0.0;
    QTest::newRow("zero length") << QPointF(7, 7) << QPointF(7, 7) << 0.0 << 0.0;
    QTest::newRow("not a number") << QPointF(kNaN, 0) << QPointF(100, 0) << 0.0 << 0.0;
    QTest::newRow("infinite") << QPointF(0, 0) << QPointF(kInf, 0) << 0.0 << 0.0;
}

void TestCutEstimate::nullMove()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, low);
    QFETCH(double, high);
    const ExpectParam r = GetEstimateTime::estimateNullMove(KCutPath{KEdge::makeLine(from, to)}, options(), nullptr);
    QVERIFY2(r.emptyMoveSeconds >= low - 1e-9 && r.emptyMoveSeconds <= high,
             qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(r.emptyMoveSeconds).arg(low).arg(high)));
    // An empty move reports its time alone. Its length is reported by estimateCutUnit, so adding
    // up both results counts neither the length nor the time twice.
    QCOMPARE(r.emptyMoveLength, 0.0);
    QCOMPARE(r.pierceCount, 0);
    QCOMPARE(r.cutSeconds, 0.0);
    QCOMPARE(r.pierceSeconds, 0.0);

    // Jog settings that no motion can have give no time rather than a bad one.
    GetEstimateTime::Options bad = options();
    bad.jogSpeedX = bad.jogSpeedY = kNaN;
    QCOMPARE(GetEstimateTime::estimateNullMove(KCutPath{KEdge::makeLine(from, to)}, bad, nullptr).emptyMoveSeconds, 0.0);
    // Zero is tried apart from NaN because it passes a check for finite numbers and would still
    // end in a division by zero.
    bad.jogSpeedX = bad.jogSpeedY = 0;
    QCOMPARE(GetEstimateTime::estimateNullMove(KCutPath{KEdge::makeLine(from, to)}, bad, nullptr).emptyMoveSeconds, 0.0);
    QCOMPARE(GetEstimateTime::estimateNullMove(KCutPath(), options(), nullptr).emptyMoveSeconds, 0.0);
}

void TestCutEstimate::cutUnit_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("isPunch");
    QTest::addColumn<double>("stopTime");
    QTest::addColumn<double>("laserOffDelay");
    QTest::addColumn<double>("pierceSeconds");
    // 0.3 s is the stopTime2 of layer 2 in params(). The third row uses the same layer without
    // piercing, so the layer's stage by itself must add no time.
    QTest::newRow("piercing stage 2") << 2 << true << 0.0 << 0.0 << 0.3;
    QTest::newRow("no piercing stage") << 1 << true << 0.0 << 0.0 << 0.0;
    QTest::newRow("not pierced") << 2 << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("start dwell and laser-off delay") << 1 << true << 250.0 << 40.0 << 0.0;
}

void TestCutEstimate::cutUnit()
{
    QFETCH(int, layer);
    QFETCH(bool, isPunch);
    QFETCH(double, stopTime);
    QFETCH(double, laserOffDelay);
    QFETCH(double, pierceSeconds);
    KProcessParameterData p = params();
    // The delays go to the layer of the row, in milliseconds. The last row has 250 and 40, which
    // makes the fixed part 0.15 + 0.25 + 0.04 = 0.44 s and the accepted range 4.44 to 5.04 s.
    p.stopTime[layer] = stopTime;
    p.laserOffDelay[layer] = laserOffDelay;
    // One closed contour of 400 mm whose cut starts at (30, 40).
    const KEntityHandle e = square(30, 40, 100, layer);
    const CutUnit u = unitOf(e);
    // Read and written by the call: it comes in as the place the head leaves from and goes out as
    // the first point of this unit's path.
    QPointF start(0, 0);
    const ExpectParam r = GetEstimateTime::estimateCutUnit(u, u.path, isPunch, p, options(), &start, nullptr);
    QCOMPARE(start, u.path.first().startPoint());
    // From (0, 0) to (30, 40) this is 50 mm in a straight line, although the time of such a move
    // follows the longer leg.
    QCOMPARE(r.emptyMoveLength, QLineF(QPointF(0, 0), start).length());
    // The count follows isPunch and not the layer's stage: layer 1 has no stage, yet counts one
    // piercing of 0 s.
    QCOMPARE(r.pierceCount, isPunch ? 1 : 0);
    QVERIFY(std::abs(r.pierceSeconds - pierceSeconds) < 1e-12);
    QCOMPARE(r.emptyMoveSeconds, 0.0);
    // 400 mm at 100 mm/s, slowed in the corners, plus 0.15 s and the delays.
    const double fixed = 0.15 + stopTime / 1000 + laserOffDelay / 1000;
    QVERIFY2(r.cutSeconds > 4.0 + fixed && r.cutSeconds < 4.6 + fixed, qPrintable(QString::number(r.cutSeconds)));

    // The next unit's empty move starts where this one started.
    const KEntityHandle next = square(300, 40, 50, layer);
    const CutUnit n = unitOf(next);
    // Kept because the call overwrites start before the length can be compared.
    const QPointF before = start;
    const ExpectParam r2 = GetEstimateTime::estimateCutUnit(n, n.path, isPunch, p, options(), &start, nullptr);
    QCOMPARE(r2.emptyMoveLength, QLineF(before, n.path.first().startPoint()).length());
}

void TestCutEstimate::cutUnitRefusedValues_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("acc");
    // The layer of the unit is used as an index into the parameter tables, so a number outside
    // them has to be refused before any lookup.
    QTest::newRow("layer past the tables") << 25 << 100.0 << 3000.0;
    QTest::newRow("negative layer") << -1 << 100.0 << 3000.0;
    QTest::newRow("speed not a number") << 1 << kNaN << 3000.0;
    QTest::newRow("speed zero") << 1 << 0.0 << 3000.0;
    QTest::newRow("acceleration infinite") << 1 << 100.0 << kInf;
}

void TestCutEstimate::cutUnitRefusedValues()
{
    QFETCH(int, layer);
    QFETCH(double, speed);
    QFETCH(double, acc);
    KProcessParameterData p = params();
    // Set for layer 1 whatever the row says: the rows with a bad speed use that layer, the rows
    // with a bad layer keep a good speed here.
    p.lineSpeed[1] = speed;
    GetEstimateTime::Options o = options();
    o.cutAcc = acc;
    const KEntityHandle e = square(0, 0, 10, 1);
    CutUnit u = unitOf(e);
    // Changed in the unit alone. The entity stays on layer 1, so the path is a normal one and just
    // the table lookup meets the bad number.
    u.layer = layer;
    QPointF start(0, 0);
    const ExpectParam r = GetEstimateTime::estimateCutUnit(u, u.path, true, p, o, &start, nullptr);
    // Nothing can be planned: only the fixed time of a unit is counted.
    QCOMPARE(r.cutSeconds, 0.15);
    QVERIFY(std::isfinite(r.emptyMoveLength));
    QCOMPARE(r.pierceSeconds, 0.0);

    // An empty path is no unit at all, and the start stays.
    const QPointF kept = start;
    const ExpectParam none = GetEstimateTime::estimateCutUnit(CutUnit(), KCutPath(), true, p, o, &start, nullptr);
    QCOMPARE(none.cutSeconds, 0.0);
    QCOMPARE(none.pierceCount, 0);
    QCOMPARE(start, kept);
}

void TestCutEstimate::wholeRun()
{
    // Three squares in a row on the piercing layer.
    QList<KEntityHandle> list{square(100, 100, 50, 2), square(200, 100, 50, 2), square(300, 100, 50, 2)};
    GetEstimateTime::Options o = options();
    o.startPosition = QPointF(10, 20);
    const GetEstimateTime::Result r = GetEstimateTime::estimate(list, list, params(), o, nullptr);
    QVERIFY(r.completed);
    QCOMPARE(r.cutUnits, 3);
    QCOMPARE(r.emptyMoves, 3);
    QCOMPARE(r.totals.pierceCount, 3);
    // Three units with 0.3 s each on layer 2.
    QVERIFY(std::abs(r.totals.pierceSeconds - 0.9) < 1e-9);
    // The empty moves: from the start to the first square, then square to square.
    double length = 0;
    QPointF at = o.startPosition;
    double jog = 0;
    for (const KEntityHandle &e : list) {
        const QPointF s = e->computeCutPath(0.01).first().startPoint();
        length += QLineF(at, s).length();
        // The same rule as in nullMove for each move: the longer leg, less 0.11 s, not below 0.
        // With the paths starting at the lower left corners, the first move has legs of 90 and 80
        // mm and gives 0.407 s, the other two are 100 mm and give 0.457 s each. The 0.25 s allowed
        // below is about 0.08 s a move.
        jog += std::max(0.0, trapezoid(std::max(std::abs(s.x() - at.x()), std::abs(s.y() - at.y())), 200, 3000) - 0.11);
        at = s;
    }
    QVERIFY2(std::abs(r.totals.emptyMoveLength - length) < 1e-6, qPrintable(QString::number(r.totals.emptyMoveLength)));
    QVERIFY2(r.totals.emptyMoveSeconds >= jog - 1e-6 && r.totals.emptyMoveSeconds < jog + 0.25,
             qPrintable(QStringLiteral("%1 against %2").arg(r.totals.emptyMoveSeconds).arg(jog)));
    // 600 mm at 100 mm/s and 0.15 s a unit, slowed in the corners.
    QVERIFY2(r.totals.cutSeconds > 6.45 && r.totals.cutSeconds < 7.5, qPrintable(QString::number(r.totals.cutSeconds)));
}

void TestCutEstimate::repeatedRunsAgree()
{
    // The same drawing gives the same estimate however often it is asked,
    // whatever ran before.
    QList<KEntityHandle> a{square(100, 100, 50), square(400, 300, 20)};
    QList<KEntityHandle> other{square(900, 900, 10)};
    const GetEstimateTime::Result first = GetEstimateTime::estimate(a, a, params(), options(), nullptr);
    // A different drawing in between: a start point, total or stored shape left over from it would
    // change the second result for a.
    GetEstimateTime::estimate(other, other, params(), options(), nullptr);
    const GetEstimateTime::Result again = GetEstimateTime::estimate(a, a, params(), options(), nullptr);
    QCOMPARE(again.totals.emptyMoveLength, first.totals.emptyMoveLength);
    QCOMPARE(again.totals.emptyMoveSeconds, first.totals.emptyMoveSeconds);
    QCOMPARE(again.totals.cutSeconds, first.totals.cutSeconds);
    // The start comes from the work origin of the settings.
    KUserSetting::instance()->setCurrentRelativeZero(QPointF(12, 34));
    QCOMPARE(GetEstimateTime::Options::fromSettings().startPosition, QPointF(12, 34));
    // One coordinate that is no number is enough for the whole point to be replaced by the origin.
    KUserSetting::instance()->setCurrentRelativeZero(QPointF(kNaN, 0));
    QCOMPARE(GetEstimateTime::Options::fromSettings().startPosition, QPointF(0, 0));
    // The settings outlive this test, so the origin is put back.
    KUserSetting::instance()->setCurrentRelativeZero(QPointF(0, 0));
}

void TestCutEstimate::copiesAgreeWithSingles_data()
{
    QTest::addColumn<QList<KEntityHandle>>("drawing");
    QList<KEntityHandle> copies;
    // Eight columns and five rows, 30 mm apart; i / 8 is an integer division, so i = 9 lands at
    // (40, 40).
    for (int i = 0; i < 40; ++i)
        copies << square(10 + 30 * (i % 8), 10 + 30 * (i / 8), 20);
    QTest::newRow("copies of one square") << copies;
    // Same outline, another layer (another speed and piercing) or a hair larger.
    QTest::newRow("layers and sizes") << QList<KEntityHandle>{square(10, 10, 20, 1), square(40, 10, 20, 2),
                                                              square(70, 10, 20.001, 1), square(100, 10, 20, 1),
                                                              square(130, 10, 20, 2)};
    // Far from the origin and at fractional places.
    QTest::newRow("far copies") << QList<KEntityHandle>{square(1e5 + 0.1234567, 3e4, 20), square(0.3, 0.7, 20),
                                                        square(-2500.5, 70000.25, 20)};
    // A zigzag: each move between squares has legs of 25 mm in X and Y, with Y going up and down
    // in turn. Moves of equal size and opposite direction must add up correctly.
    QList<KEntityHandle> jogs;
    for (int i = 0; i < 30; ++i)
        jogs << square(10 + 25 * i, 10 + (i % 2) * 25, 5);
    QTest::newRow("alternating jogs") << jogs;
}

void TestCutEstimate::copiesAgreeWithSingles()
{
    // Units of one shape and layer are estimated once per run; the totals
    // are what estimating every unit and empty move on its own gives.
    QFETCH(QList<KEntityHandle>, drawing);
    const GetEstimateTime::Options o = options();
    const KProcessParameterData p = params();
    const GetEstimateTime::Result r = GetEstimateTime::estimate(drawing, drawing, p, o, nullptr);
    QVERIFY(r.completed);
    QCOMPARE(r.cutUnits, drawing.size());
    double cut = 0, pierce = 0, jog = 0;
    QPointF at = o.startPosition;
    for (const KEntityHandle &e : drawing) {
        const CutUnit u = unitOf(e);
        // No start position is passed, so the units are estimated independently of each other; the
        // moves between them are rebuilt below from the path starts.
        const ExpectParam one = GetEstimateTime::estimateCutUnit(u, u.path, true, p, o, nullptr, nullptr);
        cut += one.cutSeconds;
        pierce += one.pierceSeconds;
        const QPointF s = u.path.first().startPoint();
        jog += GetEstimateTime::estimateNullMove(KCutPath{KEdge::makeLine(at, s)}, o, nullptr).emptyMoveSeconds;
        at = s;
    }
    // Translated copies may plan a sample apart: a millisecond a unit at most.
    QVERIFY2(std::abs(r.totals.cutSeconds - cut) <= 0.001 * drawing.size() + 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(r.totals.cutSeconds).arg(cut)));
    QVERIFY(std::abs(r.totals.pierceSeconds - pierce) < 1e-9);
    QVERIFY2(std::abs(r.totals.emptyMoveSeconds - jog) <= 0.001 * drawing.size() + 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(r.totals.emptyMoveSeconds).arg(jog)));
}

void TestCutEstimate::cancelBetweenUnits()
{
    QList<KEntityHandle> list;
    for (int i = 0; i < 20; ++i)
        list << square(10 + 30 * i, 10, 20);
    std::atomic<bool> stop{false};
    QList<int> seen;
    // The callback gets the number of the unit, counted from 1, and raises the stop flag from
    // inside the run. A flag set during unit 5 must still let that unit into the totals but not
    // let unit 6 begin.
    const GetEstimateTime::Result r = GetEstimateTime::estimate(list, list, params(), options(), &stop, [&](int counter) {
        seen << counter;
        if (counter == 5)
            stop = true;
    });
    // The walk ends after the unit that saw the stop; the totals so far stay.
    QVERIFY(r.completed);
    QCOMPARE(r.cutUnits, 5);
    // No empty move is counted after a stop, although five units are, so the totals of a stopped
    // run hold no travel time.
    QCOMPARE(r.emptyMoves, 0);
    QCOMPARE(seen, QList<int>({1, 2, 3, 4, 5}));
    QVERIFY(r.totals.cutSeconds > 0);
}

void TestCutEstimate::awkwardDrawings_data()
{
    QTest::addColumn<QList<KEntityHandle>>("entities");
    // A count of 0 or more must be met exactly. -1 leaves it open whether such an entity yields a
    // unit; the other checks still apply.
    QTest::addColumn<int>("units");
    QTest::newRow("empty drawing") << QList<KEntityHandle>() << 0;
    QTest::newRow("null handles") << QList<KEntityHandle>{KEntityHandle(), KEntityHandle()} << 0;
    const KEntityHandle one = square(50, 50, 10);
    // The same handle listed twice is cut twice: repeated entities are not merged.
    QTest::newRow("one entity twice") << QList<KEntityHandle>{one, one} << 2;
    QTest::newRow("zero-length line") << QList<KEntityHandle>{makeEntity<KEntityLine>(5, 5, 5, 5)} << -1;
    QTest::newRow("huge coordinates") << QList<KEntityHandle>{square(1e7, 1e7, 10)} << 1;
    QTest::newRow("degenerate polyline") << QList<KEntityHandle>{polyline({QPointF(1, 1), QPointF(1, 1)})} << -1;
}

void TestCutEstimate::awkwardDrawings()
{
    QFETCH(QList<KEntityHandle>, entities);
    QFETCH(int, units);
    QElapsedTimer t;
    t.start();
    const GetEstimateTime::Result r = GetEstimateTime::estimate(entities, entities, params(), options(), nullptr);
    QVERIFY(r.completed);
    // A bound against stalls. The move to the square at 1e7 mm stands for 1e7 / 200 = 50000 s of
    // motion, so the work must not grow in step with the time estimated.
    QVERIFY(t.elapsed() < 20000);
    if (units >= 0)
        QCOMPARE(r.cutUnits, units);
    // Holds for the zero-length shapes too, whether or not they yield a unit: one empty move leads
    // to each unit.
    QCOMPARE(r.emptyMoves, r.cutUnits);
    for (double v : {r.totals.cutSeconds, r.totals.emptyMoveSeconds, r.totals.emptyMoveLength, r.totals.pierceSeconds})
        QVERIFY(std::isfinite(v) && v >= 0);
}

void TestCutEstimate::randomDrawings()
{
    // Random contours, including repeated, zero-sized and far-off ones: every
    // total is a number not below 0, the counts match, and every empty move
    // is counted once.
    QRandomGenerator rng(20261219);
    for (int round = 0; round < 8; ++round) {
        QList<KEntityHandle> list;
        const int n = 1 + int(rng.bounded(12));
        for (int i = 0; i < n; ++i) {
            const double x = rng.bounded(2000.0) - 500, y = rng.bounded(2000.0) - 500;
            // Kind 2 repeats the last entity; on an empty list it falls through to the final
            // branch. There the first two points lie 1e-9 mm apart, followed by a side of 50 mm,
            // on a layer from 0 to 21.
            const int kind = int(rng.bounded(5));
            if (kind == 0)
                list << square(x, y, rng.bounded(100.0));
            else if (kind == 1)
                list << square(x, y, 0.0);
            else if (kind == 2 && !list.isEmpty())
                list << list.last();
            else if (kind == 3)
                list << makeEntity<KEntityLine>(x, y, x + rng.bounded(5.0), y);
            else
                list << polyline({QPointF(x, y), QPointF(x + 1e-9, y), QPointF(x + 30, y + 40)}, int(rng.bounded(22)));
        }
        const GetEstimateTime::Result r = GetEstimateTime::estimate(list, list, params(), options(), nullptr);
        QVERIFY(r.completed);
        // Compared with the units found and not with the list size, because zero-sized shapes may
        // yield none.
        QCOMPARE(r.emptyMoves, r.cutUnits);
        QCOMPARE(r.totals.pierceCount, r.cutUnits);
        for (double v : {r.totals.cutSeconds, r.totals.emptyMoveSeconds, r.totals.emptyMoveLength})
            QVERIFY2(std::isfinite(v) && v >= 0, qPrintable(QString::number(v)));
        // Each unit costs at least its fixed 0.15 s, even one with no length to cut.
        QVERIFY(r.totals.cutSeconds >= 0.15 * r.cutUnits - 1e-9);
    }
}

void TestCutEstimate::publishedTexts_data()
{
    QTest::addColumn<bool>("isDoPunch");
    QTest::addColumn<QString>("punches");
    QTest::newRow("piercing on") << true << QStringLiteral("7");
    QTest::newRow("piercing off: no count, time still estimated") << false << QStringLiteral("0");
}

void TestCutEstimate::publishedTexts()
{
    QFETCH(bool, isDoPunch);
    QFETCH(QString, punches);
    GetEstimateTime::Result r;
    // Lengths are in millimetres and shown in metres with three decimals: 12.3456 becomes 12.346.
    r.totals.emptyMoveLength = 12345.6;
    r.totals.pierceCount = 7;
    r.totals.cutSeconds = 100.25;
    r.totals.emptyMoveSeconds = 25.25;
    // Not part of the work time: 100.25 + 25.25 = 125.5 s is expected below, where adding the
    // piercing would give 127.6 s.
    r.totals.pierceSeconds = 2.1;
    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    GetEstimateTime::publish(r, isDoPunch);
    QCOMPARE(sheet->nullMoveLength(), QStringLiteral("12.346m"));
    QCOMPARE(sheet->doPunchTimes(), punches);
    QCOMPARE(sheet->defWorkTime(), QStringLiteral("2分5.50秒"));
    QCOMPARE(sheet->defCutTime(), QStringLiteral("1分40.25秒"));
    QCOMPARE(sheet->defNullMoveTime(), QStringLiteral("0分25.25秒"));
    QCOMPARE(sheet->defDoPunchTime(), QStringLiteral("0分2.10秒"));
    QCOMPARE(sheet->workTotalTime(), 125.5);
    QCOMPARE(KUserSetting::instance()->calcCutTargetTime(), 125.5);
    // The same values again change nothing.
    QSignalSpy spy(sheet, &KCutterReportSheet::defWorkTimeChanged);
    GetEstimateTime::publish(r, isDoPunch);
    QCOMPARE(spy.count(), 0);
}

void TestCutEstimate::progressValue_data()
{
    QTest::addColumn<double>("steps");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("boxes");
    // 100 * 5 / 20 = 25.
    QTest::newRow("a quarter") << 20.0 << 5 << 25.0 << 0;
    QTest::newRow("done") << 20.0 << 20 << 100.0 << 0;
    // With no steps the share would divide by zero; the result is 0 and one message box is asked
    // for.
    QTest::newRow("no steps") << 0.0 << 3 << 0.0 << 1;
    QTest::newRow("negative steps") << -4.0 << 3 << 0.0 << 1;
}

void TestCutEstimate::progressValue()
{
    QFETCH(double, steps);
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(int, boxes);
    // The list of asked boxes grows over the rows and earlier tests, so it is emptied before
    // counting.
    KMessageService::clearAsked();
    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    sheet->setShapeIndex(steps);
    QCOMPARE(sheet->getProgressBarValue(index), value);
    QCOMPARE(KMessageService::asked().size(), boxes);
    if (boxes)
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("进度计算异常!"));
    // Values that are no number are not taken.
    sheet->setShapeIndex(kNaN);
    // The old value stays, also when it was 0 or -4: the setter refuses NaN but takes numbers that
    // getProgressBarValue rejects later.
    QCOMPARE(sheet->shapeIndex(), steps);
}

void TestCutEstimate::threadRunOverDocument()
{
    KUserSetting *s = KUserSetting::instance();
    s->setOnlyCutSelected(false);
    s->setCurrentRelativeZero(QPointF(0, 0));
    KDocument *doc = KDocument::currentDocument();
    for (const KEntityHandle &e : doc->entities())
        doc->removeEntity(e, false);
    // The thread works from the shared parameters and not from params(), so the speed of layer 1
    // is set there: the list is read, changed and written back whole.
    QList<double> speed = KProcessParameter::instance()->lineSpeed();
    speed[1] = 100;
    KProcessParameter::instance()->setLineSpeed(speed);
    int order = 1;
    for (int i = 0; i < 4; ++i) {
        KEntityHandle e = square(100 + 100 * i, 100, 50);
        e->order = order++;
        doc->addEntity(e, false);
    }
    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    sheet->setStopProduce(false);
    // Two steps for each of the four squares; the progress is expected to end at exactly 100. This
    // also replaces the -4 that progressValue left in the shared sheet.
    sheet->setShapeIndex(8);
    sheet->setCurrentProgress(0);
    // publishedTexts left 125.5 here; cleared so that the check below cannot pass on an old value.
    s->setCalcCutTargetTime(0);
    GetEstimateTime *t = GetEstimateTime::instance();
    t->start(QThread::TimeCriticalPriority);
    // The result is read after the thread has ended, so the two do not race. No event loop runs in
    // between, so the values checked below must already be in place when wait returns.
    QVERIFY(t->wait(30000));
    const GetEstimateTime::Result r = t->lastResult();
    QCOMPARE(r.cutUnits, 4);
    QCOMPARE(sheet->currentProgress(), 100.0);
    const double total = r.totals.cutSeconds + r.totals.emptyMoveSeconds;
    // Four outlines of 200 mm at 100 mm/s take 8 s before corners, fixed times and travel are
    // added.
    QVERIFY(total > 8.0);
    QCOMPARE(sheet->workTotalTime(), total);
    QCOMPARE(s->calcCutTargetTime(), total);
    QCOMPARE(sheet->defWorkTime(), GetEstimateTime::timeText(total));

    // The document is shared by the whole program, so the squares are taken out again.
    for (const KEntityHandle &e : doc->entities())
        doc->removeEntity(e, false);
}

QTEST_MAIN(TestCutEstimate)
#include "test_cutestimate.moc"
