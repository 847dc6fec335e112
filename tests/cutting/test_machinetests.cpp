// The machine's test runs on the simulated card: the motor interference
// drive, the focus ladder and the ball-bar circles.
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "settings/kdeviceconfig.h"
#include "cutjobfixture.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using namespace cutjob;

namespace {

using Values = QList<double>;

// Targets of the absolute jogs of one motor, in mm.
Values jogTargets(const QStringList &log, int motor)
{
    // Matches a line such as "#1j=-250A" for motor 1 and captures the -250, a whole number of
    // counts.
    const QRegularExpression re(QStringLiteral("^#%1j=(-?[0-9]+)A").arg(motor));
    const KDeviceConfig *c = KDeviceConfig::instance();
    // Counts per mm. A motor beyond the end of a list gets the factor 1, and the cast keeps the
    // division from being cut to an integer. With 1000 over 1, a jog to 3000 counts reads as 3 mm.
    const double ratio = double(c->countNumerator().value(motor, 1)) / c->countDenominator().value(motor, 1);
    Values out;
    for (const QString &line : log) {
        const auto m = re.match(line);
        if (m.hasMatch())
            out << m.captured(1).toDouble() / ratio;
    }
    return out;
}

Values zTargets(const QStringList &log)
{
    // Not anchored, so a Z move is also found further along a line; one target is taken per line.
    static const QRegularExpression re(QStringLiteral("G00Z(-?[0-9.]+)"));
    Values out;
    for (const QString &line : log) {
        const auto m = re.match(line);
        if (m.hasMatch())
            out << m.captured(1).toDouble();
    }
    return out;
}

// The arc codes (2 clockwise, 3 counter-clockwise) in the order sent.
QList<int> arcCodes(const QStringList &log)
{
    // Anchored, and X must follow the code directly, so only lines that begin with G02X or G03X
    // count.
    static const QRegularExpression re(QStringLiteral("^G0([23])X"));
    QList<int> out;
    for (const QString &line : log) {
        const auto m = re.match(line);
        if (m.hasMatch())
            out << m.captured(1).toInt();
    }
    return out;
}

bool near(const Values &a, const Values &b, double tol)
{
    // Lists of different length never match, so a missing or an extra move fails the test just as
    // a wrong target does.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > tol)
            return false;
    }
    return true;
}

QString show(const Values &v)
{
    QStringList s;
    for (double d : v)
        s << QString::number(d);
    return s.join(QLatin1Char(' '));
}

} // namespace

// The settings live in singletons and outlast each test, so a value set by one test is still there
// in the next. The tests run in the order of declaration, and the later ball-bar tests build on
// the circle that ballBarRun sets up.
class TestMachineTests : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Waits until both position readings of the motion manager are within 0.01 mm of the target,
    // so a job started afterwards begins from a head at rest there.
    void moveHeadTo(const QPointF &p)
    {
        KMotionManager::instance()->moveToXY(p, true);
        QVERIFY(waitFor(
            [&] {
                KMotionManager *mm = KMotionManager::instance();
                return std::hypot(mm->currentX() - p.x(), mm->currentY() - p.y()) < 0.01
                       && std::hypot(mm->realCurrentX() - p.x(), mm->realCurrentY() - p.y()) < 0.01;
            },
            30000));
        QTest::qWait(100);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        KDeviceConfig *c = KDeviceConfig::instance();
        c->setCutRangeLeft(0);
        // The out-of-range tests are built on this limit of 1000: one lets a line reach 1005, the
        // other a circle reach 1030.
        c->setCutRangeRight(1000);
        c->setCutRangeTop(0);
        c->setCutRangeBottom(1000);
        setLineSpeed(100);
        placeJob({square(10, 10, 10)}); // the framed modes want something to cut
    }

    // Runs after failed tests too, so the soft limits that the out-of-range tests switch on do not
    // reach the next test.
    void cleanup() { KUserSetting::instance()->setSoftwareLimitation(false); }

    // ---- motor interference ----
    void interferePositions_data()
    {
        QTest::addColumn<Values>("in"); // c, d, step, e, f
        QTest::addColumn<Values>("expected");
        // The expected list opens with the smaller of the two ends, overshoots the start by e and
        // returns, steps on to the end, then overshoots the end by f and returns. Here that is 0,
        // then 0+1 and 0, then 3, 6, 9 and 10 because the step to 12 is cut at the end, then 10+2
        // and 10.
        QTest::newRow("0 to 10 by 3") << Values{0, 10, 3, 1, 2} << Values{0, 1, 0, 3, 6, 9, 10, 12, 10};
        // With the end below the start there are no steps in between, and both overshoots still go
        // upwards: 0, 10+1, 10, 0+2, 0.
        QTest::newRow("10 to 0") << Values{10, 0, 3, 1, 2} << Values{0, 11, 10, 2, 0};
        // The step that lands on 6 is not followed by another move to the end; the last two sixes
        // are the overshoot of zero and the return from it.
        QTest::newRow("step meets the end") << Values{0, 6, 3, 0, 0} << Values{0, 0, 0, 3, 6, 6, 6};
        QTest::newRow("start equals end") << Values{5, 5, 1, 1, 1} << Values{5, 6, 5, 6, 5};
        QTest::newRow("zero step") << Values{0, 10, 0, 1, 2} << Values{};
        QTest::newRow("negative step") << Values{0, 10, -1, 1, 2} << Values{};
        // Comparisons with a NaN are false, so a check for a step of zero or less would not catch
        // this one.
        QTest::newRow("step no number") << Values{0, 10, std::nan(""), 1, 2} << Values{};
        QTest::newRow("end infinite") << Values{0, std::numeric_limits<double>::infinity(), 1, 1, 2} << Values{};
        // 1e9 by 1e-3 would be 1e12 positions. The answer must be an empty list, not an attempt to
        // build it.
        QTest::newRow("endless steps") << Values{0, 1e9, 1e-3, 1, 2} << Values{};
    }
    void interferePositions()
    {
        QFETCH(Values, in);
        QFETCH(Values, expected);
        const Values got = KCuttingProcess::motorInterferePositions(in[0], in[1], in[2], in[3], in[4]);
        QVERIFY2(near(got, expected, 1e-9), qPrintable(show(got)));
    }

    void interferenceRun_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<Values>("expected");
        // The outward list followed by the way back through 9, 6, 3 and 0, which has no
        // overshoots. In two rounds the closing 0 and the opening 0 stand side by side, so a jog
        // is sent even when the motor is already there.
        const Values once{0, 1, 0, 3, 6, 9, 10, 12, 10, 9, 6, 3, 0};
        QTest::newRow("once") << 1 << once;
        QTest::newRow("twice") << 2 << (once + once);
        // No rounds means no jogs, and the run still has to end in the same way as the other rows.
        QTest::newRow("never") << 0 << Values{};
    }
    void interferenceRun()
    {
        QFETCH(int, repeat);
        QFETCH(Values, expected);
        KUserSetting *s = KUserSetting::instance();
        s->setMotorInterfereCurrentAxis(1);
        s->setMotorInterfereStartPos(0);
        s->setMotorInterfereDesPos(10);
        s->setMotorInterfereStep(3);
        s->setMotorInterfereStartOverDis(1);
        s->setMotorInterfereEndOverDis(2);
        s->setMotorInterfereStepDelayTime(30);
        s->setMotorInterfereRepeatTime(repeat);
        s->setMotorInterfereSpeed(200);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::MotorInterferer), QString());
        const QStringList log = m_sim.commandLog();
        const Values got = jogTargets(log, 1);
        // The jogs carry whole counts, so the targets read back in mm are rounded and need a wider
        // tolerance than the computed positions.
        QVERIFY2(near(got, expected, 0.01), qPrintable(show(got)));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    void interferenceStop()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setMotorInterfereCurrentAxis(1);
        s->setMotorInterfereStartPos(0);
        s->setMotorInterfereDesPos(10);
        // Step 1 from 0 to 10 makes 25 jogs a round, 15 out and 10 back, so 100 rounds are 2500
        // jogs. The run is nowhere near its end when the flag is set after 300 ms.
        s->setMotorInterfereStep(1);
        s->setMotorInterfereStepDelayTime(500);
        s->setMotorInterfereRepeatTime(100);
        const QString message = runModeJob(CuttingModeType::MotorInterferer, 60000, [] {
            QTest::qWait(300);
            KCutter::instance()->cuttingProcess()->setStopFlag(true);
        });
        QCOMPARE(message, QStringLiteral("等待时停止"));
        checkSafeEnd(m_sim);
    }

    void interferenceRefused()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setMotorInterfereCurrentAxis(1);
        s->setMotorInterfereStartPos(0);
        s->setMotorInterfereDesPos(10);
        // A zero step yields an empty position list, as in the "zero step" row. Unlike a repeat
        // count of 0, it is answered with a message, and motor 1 gets no jog.
        s->setMotorInterfereStep(0);
        s->setMotorInterfereRepeatTime(1);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::MotorInterferer), QStringLiteral("电机干涉测试参数无效"));
        QCOMPARE(jogTargets(m_sim.commandLog(), 1), Values());
    }

    // ---- focus test ----
    void focusLines_data()
    {
        QTest::addColumn<Values>("in"); // start, end, spacing
        QTest::addColumn<Values>("focus");
        QTest::addColumn<Values>("ys"); // origin y 0, line spacing 5
        // The first focus gets the highest line and the last one lies one line spacing above the
        // origin: with five lines, line k is at (5 - k) * 5, so 25 down to 5.
        QTest::newRow("1 to -1 by 0.5") << Values{1, -1, 0.5} << Values{1, 0.5, 0, -0.5, -1} << Values{25, 20, 15, 10, 5};
        // The spacing is given without a sign; the direction comes from start and end. The line
        // positions stay the same as in the falling row.
        QTest::newRow("-1 to 1 by 0.5") << Values{-1, 1, 0.5} << Values{-1, -0.5, 0, 0.5, 1} << Values{25, 20, 15, 10, 5};
        QTest::newRow("start equals end") << Values{2, 2, 0.5} << Values{2} << Values{5};
        // 0.8 has not reached the end yet, so one more line is added at 1.2, past the end, instead
        // of being cut to 1.
        QTest::newRow("spacing past the end") << Values{0, 1, 0.4} << Values{0, 0.4, 0.8, 1.2} << Values{20, 15, 10, 5};
        QTest::newRow("zero spacing") << Values{1, -1, 0} << Values{} << Values{};
        QTest::newRow("spacing no number") << Values{1, -1, std::nan("")} << Values{} << Values{};
        // 1e6 by 1e-3 would be 1e9 lines, so the result is empty.
        QTest::newRow("too many lines") << Values{0, 1e6, 1e-3} << Values{} << Values{};
    }
    void focusLines()
    {
        QFETCH(Values, in);
        QFETCH(Values, focus);
        QFETCH(Values, ys);
        const auto lines = KCuttingProcess::focusTestLines(QPointF(0, 0), in[0], in[1], in[2], 10, 5);
        Values gotFocus, gotY;
        for (const auto &l : lines) {
            gotFocus << l.focus;
            gotY << l.from.y();
            // Every line runs 10 in the direction of +x with no change in y.
            QCOMPARE(l.to - l.from, QPointF(10, 0));
        }
        QVERIFY2(near(gotFocus, focus, 1e-9), qPrintable(show(gotFocus)));
        QVERIFY2(near(gotY, ys, 1e-9), qPrintable(show(gotY)));
    }

    void focusTestRun()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setFocusTestFocusStartPos(1.0);
        s->setFocusTestFocusEndPos(-1.0);
        s->setFocusTestFocusSpacing(0.5);
        s->setFocusTestLineLength(10);
        s->setFocusTestLineSpacing(5);
        s->setCsType(0);
        s->setEnableDoubleInterp(false);
        s->setEnableGlobleFocus(true);
        KProcessParameter *pp = KProcessParameter::instance();
        QList<double> focus = pp->focusHeight();
        // 2.5 does not occur among the test's own focus values of 1 to -1, so a focus left behind
        // by the run would show up in the comparison with the saved list.
        focus[1] = 2.5;
        pp->setFocusHeight(focus);
        const QList<double> before = pp->focusHeight();
        moveHeadTo(QPointF(50, 50));
        // Set away from the head on purpose. If the run kept the old origin, it would still read
        // (0, 0) afterwards and not (50, 50).
        s->setCurrentRelativeZero(QPointF(0, 0));
        m_sim.clearLog();
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::FocusTest), QString());
        // The work origin was docked at the head first.
        QCOMPARE(s->currentRelativeZero(), QPointF(50, 50));
        QTest::qWait(50);
        // Switched off ahead of the trace checks, because a failing check leaves the function at
        // once.
        s->setEnableGlobleFocus(false);
        // Five lines, highest first.
        const std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        QCOMPARE(int(traces.size()), 5);
        for (int k = 0; k < 5; ++k) {
            // The origin is at y 50, so the lines go from 75 for k = 0 down to 55 for k = 4, each
            // from x 50 to x 60.
            const double y = 50 + (5 - k) * 5;
            QVERIFY2(std::hypot(traces[k].front().x - 50, traces[k].front().y - y) < 0.01, qPrintable(QString::number(k)));
            QVERIFY2(std::hypot(traces[k].back().x - 60, traces[k].back().y - y) < 0.01, qPrintable(QString::number(k)));
        }
        // Each with its focus, the focus list as it was afterwards.
        const Values z = zTargets(m_sim.commandLog());
        // Only the first five Z moves are compared with the focus values; whatever Z moves follow
        // are left out. Fewer than five would fail on the length.
        QVERIFY2(near(z.mid(0, 5), Values{1, 0.5, 0, -0.5, -1}, 1e-6), qPrintable(show(z)));
        QCOMPARE(pp->focusHeight(), before);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    void focusTestOutOfRange()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setFocusTestFocusStartPos(1.0);
        s->setFocusTestFocusEndPos(-1.0);
        s->setFocusTestFocusSpacing(0.5);
        s->setFocusTestLineLength(10);
        s->setFocusTestLineSpacing(5);
        s->setCsType(0);
        // The head itself is inside the range, but a line of 10 from x 995 would end at 1005,
        // beyond the right limit of 1000. The run must be refused before the laser draws anything.
        moveHeadTo(QPointF(995, 50));
        s->setSoftwareLimitation(true);
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::FocusTest), QStringLiteral("焦点测试超过切割范围"));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
    }

    // ---- ball bar ----
    void ballBarPath_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<int>("arcs");
        // Each turn is made of two arcs, so three turns give six. The start lies one radius from
        // the centre (100, 100): type 0 at x 150, type 1 at x 50, type 3 at y 50. Type 9 is
        // treated like 0.
        QTest::newRow("X+ once") << 0 << 1 << false << QPointF(150, 100) << 2;
        QTest::newRow("Y- once, reversed") << 3 << 1 << true << QPointF(100, 50) << 2;
        QTest::newRow("X- three turns") << 1 << 3 << false << QPointF(50, 100) << 6;
        QTest::newRow("other type starts at X+") << 9 << 1 << false << QPointF(150, 100) << 2;
        QTest::newRow("no turn") << 0 << 0 << false << QPointF() << 0;
        QTest::newRow("turns past the limit") << 0 << 1000000 << false << QPointF() << 0;
    }
    void ballBarPath()
    {
        QFETCH(int, type);
        QFETCH(int, turns);
        QFETCH(bool, reversed);
        QFETCH(QPointF, start);
        QFETCH(int, arcs);
        const KCutPath p = KCuttingProcess::ballBarCirclePath(QPointF(100, 100), 50, turns, type, reversed);
        QCOMPARE(p.size(), arcs);
        // An empty path has no first or last edge to look at.
        if (arcs == 0)
            return;
        QVERIFY(QLineF(p.first().startPoint(), start).length() < 1e-9);
        QVERIFY(QLineF(p.last().endPoint(), start).length() < 1e-9);
        for (const KEdge &e : p) {
            QVERIFY(e.isArc());
            // The bound is just below a full turn. An arc of a whole turn would start and end at
            // the same point, which is why a circle has to come in parts.
            QVERIFY(std::fabs(e.sweep()) < 6.28);
            // The sign of the sweep carries the direction: negative for a reversed path, positive
            // otherwise.
            QCOMPARE(e.sweep() < 0, reversed);
        }
        // All arcs together must give the full circumference for each turn, about 942.48 for three
        // turns at radius 50.
        QVERIFY(std::fabs(p.length() - turns * 2 * M_PI * 50) < 1e-6);
        QVERIFY(KCuttingProcess::ballBarCirclePath(QPointF(std::nan(""), 0), 50, 1, 0, false).isEmpty());
        QVERIFY(KCuttingProcess::ballBarCirclePath(QPointF(0, 0), -5, 1, 0, false).isEmpty());
    }

    void ballBarRun()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setBallBarCircleX(200);
        s->setBallBarCircleY(200);
        s->setBallBarCircleRadius(50);
        s->setBallBarCircleType(3);
        s->setBallBarSpacing(10);
        s->setBallBarDoCircleCount(1);
        s->setBallBarCircleSpeed(200);
        s->setBallBarXYSpeed(300);
        s->setBallBarChcZ(5);
        s->setBallBarChcZSpeed(10);
        s->setBallBarSpacingTime(50);
        s->setBallBarIsContinue(0);
        m_sim.clearLog();
        QList<int> steps;
        // The direct connection runs the lambda inside the emission, before the index can move on.
        // A queued one would read the index later and could see the same value twice and miss
        // others.
        auto c = connect(s, &KUserSetting::ballBarCurrentIndexChanged, s, [&] { steps << s->ballBarCurrentIndex(); },
                         Qt::DirectConnection);
        const QString message = runModeJob(CuttingModeType::BallBarTest, 120000, [&] {
            // The operator presses continue at both waits.
            for (int wait : {2, 6}) {
                QVERIFY(waitFor([&] { return s->ballBarCurrentIndex() == wait; }, 60000));
                QTest::qWait(250);
                s->setBallBarIsContinue(1);
            }
        });
        disconnect(c);
        QCOMPARE(message, QString());
        // A circle count of 1 gives one counter-clockwise turn and then one clockwise turn, each
        // sent as two arcs.
        QCOMPARE(arcCodes(m_sim.commandLog()), (QList<int>{3, 3, 2, 2}));
        QCOMPARE(steps.last(), 14);
        // The index may neither skip nor repeat a value on its way to 14.
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(steps[i] == steps[i - 1] + 1);
        // The head ends at the mounting point below the circle.
        KMotionManager *mm = KMotionManager::instance();
        // Type 3 starts the circle at y 200 - 50 = 150, and the spacing of 10 puts the mounting
        // point at y 140.
        QVERIFY(std::hypot(mm->realCurrentX() - 200, mm->realCurrentY() - 140) < 0.01);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    void ballBarStoppedWhileWaiting()
    {
        KUserSetting *s = KUserSetting::instance();
        // The circle, speeds and spacing are those left by ballBarRun; only the continue flag is
        // reset, so that the run really waits at index 2. Stopping there must come before the
        // first arc.
        s->setBallBarIsContinue(0);
        m_sim.clearLog();
        const QString message = runModeJob(CuttingModeType::BallBarTest, 60000, [&] {
            QVERIFY(waitFor([&] { return s->ballBarCurrentIndex() == 2; }, 60000));
            KCutter::instance()->cuttingProcess()->setStopFlag(true);
        });
        QCOMPARE(message, QString());
        QCOMPARE(arcCodes(m_sim.commandLog()), QList<int>());
        checkSafeEnd(m_sim);
    }

    void ballBarOutOfRange()
    {
        KUserSetting *s = KUserSetting::instance();
        // With the radius of 50 left by ballBarRun, the circle would reach x 1030, past the limit
        // of 1000. The run then ends without a message, unlike the focus test, and sends neither a
        // rapid XY move nor an arc.
        s->setBallBarCircleX(980);
        s->setBallBarCircleY(200);
        s->setBallBarCircleType(0);
        s->setSoftwareLimitation(true);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::BallBarTest), QString());
        QVERIFY(m_sim.commandLog().filter(QStringLiteral("G00X")).isEmpty());
        QCOMPARE(arcCodes(m_sim.commandLog()), QList<int>());
        checkSafeEnd(m_sim);
    }
};

// Creates a QCoreApplication, which gives the waits an event loop without needing a display.
QTEST_GUILESS_MAIN(TestMachineTests)
#include "test_machinetests.moc"
