// Homing of single axes against the simulated card: the commands of each
// procedure (home side, origin or limit switch, index search, bus homing),
// the zero the axis ends on, the cut range re-anchored after it, and runs
// stopped in each phase, which zero nothing and leave the axis not homed.
#include "kdeviceconfig.h"
#include "ksearchhome.h"
#include "kusersetting.h"
#include "motiontestkit.h"

#include <QRandomGenerator>
#include <QtConcurrent>

#include <cmath>
#include <limits>
#include <memory>

using namespace motiontest;

namespace {

const QString kMi = QStringLiteral("#1MI");

QStringList withoutStatus(const QStringList &log)
{
    QStringList out;
    for (const QString &c : withoutPolls(log)) {
        if (!c.startsWith(QLatin1Char('#')) || !c.endsWith(QLatin1String("MI")))
            out << c;
    }
    return out;
}

QStringList speedLines(double speed)
{
    return {QString::asprintf("I124=%lf", speed), QStringLiteral("i121=50.000000"), QStringLiteral("i122=50.000000")};
}

// The commands of an X homing on motor 1 with the default speeds (search 50,
// fine 10) and final back-off `back` mm at 1000 counts per mm.
QStringList expectedX(bool positive, bool origin, bool zPhase, int back)
{
    const QString toHome = positive ? "#1j+" : "#1j-";
    const QString away = positive ? "-" : "+";
    QStringList c = speedLines(50) << toHome;
    if (origin)
        c << "#1j/";
    if (zPhase) {
        c << "i125=10.000000" << "i121=50.000000" << "i122=50.000000" << "#1hm";
    } else {
        c << speedLines(50) << "#1j:" + away + "10000";
        c << speedLines(10) << toHome << "#1j/";
    }
    c << speedLines(50) << "#1j:" + away + QString::number(back * 1000) << "#1hmz";
    return c;
}

} // namespace

class TestSearchHome : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    std::atomic<bool> m_run{true};

    // Resets the card to machine (motor 1 at 1000 counts per mm, drive on,
    // an origin cam 40 mm long so that a poll held up by a loaded machine
    // still finds the axis on it under the test's fast clock) and the X
    // settings to the defaults of this test.
    void prepare(const QByteArray &machine, int dir, int signal, bool zPhase, bool bus, double back = 10)
    {
        QCOMPARE(m_sim.reset("motor1.counts=1000;motor1.enabled=1;motor1.originwindow=20;" + machine), 0);
        // the reset closes the card; the manager keeps its link, so reopen it
        QCOMPARE(m_sim.open(1), 0);
        KUserSetting *s = KUserSetting::instance();
        s->setXAxisMainMoterNum(1);
        s->setXAxisUpperDir(dir);
        s->setXAxisReturnHomeSampleSignalType(signal);
        s->setXAxisEnableZPhase(zPhase);
        s->setXIsBusSearchHome(bus);
        s->setReturnHomeToLimitSpeed(50);
        s->setReturnHomeSearchHomeSpeed(10);
        s->setGoZeroBackX(back);
        KDeviceConfig *dc = KDeviceConfig::instance();
        dc->countNumeratorSetAt(1, 1000);
        dc->countDenominatorSetAt(1, 1);
        m_run = true;
    }

    double actualMm() { return m_sim.query("#1P").toDouble() / 1000.0; }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startManager(m_sim));
        KMotionManager::instance()->pausePolling(true);
        searchhome::setWaitTimeoutMs(20000);
    }

    void cleanup()
    {
        m_sim.setClock(1);
        m_sim.clearScripts();
        searchhome::setWaitTimeoutMs(20000);
    }

    // Each homing ends zeroed at `back` mm from the switch on the side away
    // from home; the card then reads 0 and the homed axis gave its commands in
    // the expected order.
    void procedures_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("zPhase");

        QTest::newRow("negative side, origin") << QByteArray("motor1.origin=-21;motor1.neglimit=-45;motor1.poslimit=30")
                                               << 1 << 0 << false;
        QTest::newRow("positive side, origin") << QByteArray("motor1.origin=21;motor1.neglimit=-30;motor1.poslimit=45")
                                               << 0 << 0 << false;
        QTest::newRow("negative side, limit") << QByteArray("motor1.neglimit=-4;motor1.poslimit=30") << 1 << 1
                                              << false;
        QTest::newRow("positive side, limit") << QByteArray("motor1.neglimit=-30;motor1.poslimit=4") << 0 << 1
                                              << false;
        QTest::newRow("negative side, origin, index")
            << QByteArray("motor1.origin=-21;motor1.neglimit=-45;motor1.poslimit=30;motor1.index=10;motor1.indexoffset=5")
            << 1 << 0 << true;
        QTest::newRow("negative side, limit, index")
            << QByteArray("motor1.neglimit=-4;motor1.poslimit=30;motor1.index=10;motor1.indexoffset=1") << 1 << 1 << true
           ;
    }
    void procedures()
    {
        QFETCH(QByteArray, machine);
        QFETCH(int, dir);
        QFETCH(int, signal);
        QFETCH(bool, zPhase);
        prepare(machine, dir, signal, zPhase, false);
        m_sim.setClock(4);
        X_SingleUpperAxisSearchHome axis(&m_run, 0);
        const QStringList log = sent(m_sim, [&] { QVERIFY2(axis.searchHome(), qPrintable(axis.errorText())); });
        QCOMPARE(withoutStatus(log), expectedX(dir == 0, signal == 0, zPhase, 10));
        QVERIFY(axis.errorText().isEmpty());
        // zero where it stands; the switch lies awayMm back toward home
        QVERIFY2(std::fabs(actualMm()) < 0.01, qPrintable(QString::number(actualMm())));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        QTRY_COMPARE(KUserSetting::instance()->xSearchHomeState(), QStringLiteral("回退完成"));
    }

    // An axis that stands between its origin switch and the home-side limit
    // (where a stopped homing leaves it when it coasts past a narrow switch)
    // meets the limit first: it goes back over the switch and approaches it
    // again from the usual side, so its zero lies where an ordinary homing
    // puts it, `back` mm from the switch's edge. Without any switch the far
    // limit ends the search at once.
    void homesFromBetweenOriginAndLimit_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<int>("dir");
        QTest::addColumn<double>("edge"); // the switch's edge away from home, after the zeroing; NaN: fails

        // a switch 2 mm wide, 20 .. 22, and the limit 3 mm beyond it
        const QByteArray narrowPositive = "motor1.origin=21;motor1.originwindow=1;motor1.poslimit=25;motor1.neglimit=-40";
        const QByteArray narrowNegative = "motor1.origin=-21;motor1.originwindow=1;motor1.neglimit=-25;motor1.poslimit=40";
        QTest::newRow("positive side, before the switch") << narrowPositive << 0 << 10.0;
        QTest::newRow("positive side, past the switch") << narrowPositive + ";motor1.position=23.5" << 0 << 10.0;
        QTest::newRow("positive side, on the limit") << narrowPositive + ";motor1.position=25" << 0 << 10.0;
        QTest::newRow("negative side, past the switch") << narrowNegative + ";motor1.position=-23.5" << 1 << -10.0;
        QTest::newRow("long cam, past it")
            << QByteArray("motor1.origin=21;motor1.originwindow=20;motor1.poslimit=45;motor1.neglimit=-40;"
                          "motor1.position=43")
            << 0 << 10.0;
        QTest::newRow("no switch, far limit ends it")
            << QByteArray("motor1.poslimit=25;motor1.neglimit=-5;motor1.position=10") << 0
            << std::numeric_limits<double>::quiet_NaN();
    }
    void homesFromBetweenOriginAndLimit()
    {
        QFETCH(QByteArray, machine);
        QFETCH(int, dir);
        QFETCH(double, edge);
        prepare(machine, dir, 0, false, false);
        // a run that misses the origin would otherwise wait out the long time-out
        searchhome::setWaitTimeoutMs(8000);
        // slow enough that the fine locate stops within a millimetre of the
        // edge even when the polling thread is held up on a loaded machine
        m_sim.setClock(2);
        X_SingleUpperAxisSearchHome axis(&m_run, 0);
        bool ok = false;
        const QStringList log = withoutStatus(sent(m_sim, [&] { ok = axis.searchHome(); }));
        if (std::isnan(edge)) {
            QVERIFY(!ok);
            QVERIFY(axis.errorText().startsWith(QStringLiteral("X轴")));
            QVERIFY(!log.contains("#1hmz"));
            return;
        }
        QVERIFY2(ok, qPrintable(axis.errorText() + "\n" + log.join(' ')));
        QVERIFY2(std::fabs(actualMm()) < 0.01, qPrintable(QString::number(actualMm())));
        // the fine locate ended as in an ordinary homing: the last approach
        // came from the side away from home at the fine speed
        QCOMPARE(log.mid(log.lastIndexOf(speedLines(10).first())), expectedX(dir == 0, true, false, 10).mid(9));
        // the switch answers just beyond `edge` and not short of it
        const double toward = dir == 0 ? 1 : -1;
        auto originAt = [&](double mm) {
            QByteArray answer;
            m_sim.getResponse(1, "#1j=" + QByteArray::number(qRound(mm * 1000)), &answer);
            [&] { QVERIFY(waitFor([&] { return m_sim.query("#1MI").section(' ', 0, 0).mid(5).toInt() & 16; })); }();
            return (m_sim.query("#1MI").section(' ', 0, 0).mid(5).toInt() & 4096) != 0;
        };
        QVERIFY2(!originAt(edge - toward * 1.5), qPrintable(log.join(' ')));
        QVERIFY2(originAt(edge + toward * 1.0), qPrintable(log.join(' ')));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void busHomingSendsOnlyHome()
    {
        prepare("motor1.origin=2;motor1.bushome=1", 1, 0, false, true);
        m_sim.setClock(4);
        X_SingleUpperAxisSearchHome axis(&m_run, 0);
        const QStringList log = sent(m_sim, [&] { QVERIFY(axis.searchHome()); });
        QCOMPARE(withoutStatus(log), QStringList{"#1hm"});
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void backOffCount_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("positive");
        QTest::addColumn<QString>("command"); // empty: refused

        QTest::newRow("1000 per mm, 5 mm, positive side") << 1000 << 1 << 5.0 << true << "#1j:-5000";
        QTest::newRow("negative side backs off positive") << 1000 << 1 << 5.0 << false << "#1j:+5000";
        QTest::newRow("fraction truncated toward zero") << 1000 << 3 << 5.0 << true << "#1j:-1666";
        QTest::newRow("negative ratio keeps the sign of the side") << -1000 << 1 << 5.0 << true << "#1j:-5000";
        QTest::newRow("NaN length refused") << 1000 << 1 << std::nan("") << true << "";
        QTest::newRow("infinite length refused") << 1000 << 1 << std::numeric_limits<double>::infinity() << true << "";
        QTest::newRow("beyond the card's integer refused") << 1000 << 1 << 1e9 << true << "";
    }
    void backOffCount()
    {
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(double, length);
        QFETCH(bool, positive);
        QFETCH(QString, command);
        prepare("", 0, 0, false, false);
        KDeviceConfig::instance()->countNumeratorSetAt(1, num);
        KDeviceConfig::instance()->countDenominatorSetAt(1, den);
        struct Exposed : KUpperSearchHome {
            using KUpperSearchHome::KUpperSearchHome;
            void setAxis(int a) { m_axis = a; }
        } e(&m_run);
        e.setAxis(1);
        e.m_positiveDir = positive;
        e.m_backLength = length;
        bool ok = true;
        const QStringList log = withoutStatus(sent(m_sim, [&] { ok = e.startBack(); }));
        if (command.isEmpty()) {
            QVERIFY(!ok);
            QVERIFY(!e.errorText().isEmpty());
            QVERIFY(log.isEmpty());
        } else {
            QVERIFY(ok);
            QCOMPARE(log.value(3), command);
        }
        KDeviceConfig::instance()->countNumeratorSetAt(1, 1000);
        KDeviceConfig::instance()->countDenominatorSetAt(1, 1);
    }

    // One status answer with origin and in-position (4112) ends the switch
    // wait and the standstill wait of the coarse locate, one poll each.
    void originAndInPositionEndBothWaits()
    {
        prepare("", 1, 0, false, false);
        m_sim.scriptAnswer("#1MI", "MSTS:4112 PCMD:0 PACT:0 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0");
        X_SingleUpperAxisSearchHome axis(&m_run, 0);
        bool ok = false;
        const QStringList log = sent(m_sim, [&] { ok = axis.startCoarseLocate() && axis.waitCoarseLocate(); });
        QVERIFY(ok);
        const QStringList expected = {"#1j-", "#1MI", "#1j/", "#1MI"};
        QCOMPARE(log.mid(log.indexOf("#1j-")), expected);
    }

    void direction_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("positive");
        QTest::newRow("0 positive") << 0 << true << true;
        QTest::newRow("1 negative") << 1 << true << false;
        QTest::newRow("2 positive rising") << 2 << true << true;
        QTest::newRow("3 positive falling") << 3 << true << true;
        QTest::newRow("4 negative rising") << 4 << true << false;
        QTest::newRow("5 negative falling") << 5 << true << false;
        QTest::newRow("-1 refused") << -1 << false << false;
        QTest::newRow("6 refused") << 6 << false << false;
        QTest::newRow("huge refused") << std::numeric_limits<int>::max() << false << false;
    }
    void direction()
    {
        QFETCH(int, value);
        QFETCH(bool, valid);
        QFETCH(bool, positive);
        bool got = false;
        QCOMPARE(searchhome::homeSideFromSetting(value, &got), valid);
        if (valid)
            QCOMPARE(got, positive);
    }

    // The side the range is re-anchored to follows the sign of num x den,
    // so ratios below one in magnitude and negative fractions count.
    void reanchorSide_data()
    {
        QTest::addColumn<bool>("positiveDir");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<bool>("negativeSide");
        QTest::newRow("10000/10 positive side") << true << 10000 << 10 << true;
        QTest::newRow("10000/10 negative side") << false << 10000 << 10 << false;
        QTest::newRow("1/2 positive side") << true << 1 << 2 << true;
        QTest::newRow("-1/2 negative side") << false << -1 << 2 << true;
        QTest::newRow("-1/2 positive side") << true << -1 << 2 << false;
        QTest::newRow("1/-2 negative side") << false << 1 << -2 << true;
        QTest::newRow("zero numerator") << true << 0 << 10 << false;
        QTest::newRow("zero denominator") << false << -5 << 0 << false;
        QTest::newRow("extremes do not overflow") << true << std::numeric_limits<int>::min()
                                                  << std::numeric_limits<int>::min() << true;
    }
    void reanchorSide()
    {
        QFETCH(bool, positiveDir);
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(bool, negativeSide);
        QCOMPARE(searchhome::rangeOnNegativeSide(positiveDir, num, den), negativeSide);
    }

    // A homed X axis re-anchors its platform's range: 10000/10 on the positive
    // side gives left = -extent, right = 0; on the negative side 0 .. extent.
    void reanchorAfterHoming_data()
    {
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("platform");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::newRow("positive side") << 0 << 0 << -1500.0 << 0.0;
        QTest::newRow("negative side") << 1 << 0 << 0.0 << 1500.0;
        QTest::newRow("second platform, positive side") << 0 << 1 << -1500.0 << 0.0;
    }
    void reanchorAfterHoming()
    {
        QFETCH(int, dir);
        QFETCH(int, platform);
        QFETCH(double, left);
        QFETCH(double, right);
        prepare(dir == 0 ? "motor1.origin=21;motor1.poslimit=45;motor1.neglimit=-30"
                         : "motor1.origin=-21;motor1.neglimit=-45;motor1.poslimit=30",
                dir, 0, false, false);
        KDeviceConfig *dc = KDeviceConfig::instance();
        dc->countNumeratorSetAt(1, 10000);
        dc->countDenominatorSetAt(1, 10);
        dc->setCutRangeLeft(200);
        dc->setCutRangeRight(-1500);
        dc->setCutRangeLeft2(200);
        dc->setCutRangeRight2(-1500);
        m_sim.setClock(4);
        X_SingleUpperAxisSearchHome axis(&m_run, platform);
        QVERIFY(axis.searchHome());
        QTRY_COMPARE(platform ? dc->cutRangeLeft2() : dc->cutRangeLeft(), left);
        QCOMPARE(platform ? dc->cutRangeRight2() : dc->cutRangeRight(), right);
        // the other platform's range is left alone
        QCOMPARE(platform ? dc->cutRangeLeft() : dc->cutRangeLeft2(), 200.0);
    }

    // A run stopped in any phase stops the axis, zeroes nothing, keeps the
    // cut range and reports failure; the next run homes.
    void abortInEachPhase_data()
    {
        QTest::addColumn<bool>("zPhase");
        QTest::addColumn<bool>("bus");
        // the phase has begun once the axis shows this state (occurrence 0)
        // or the card got this command that often
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("occurrence");
        QTest::newRow("coarse locate") << false << false << "粗定位过程中" << 0;
        QTest::newRow("first back-off") << false << false << "初次回退中" << 0;
        QTest::newRow("fine locate") << false << false << "精定位正在搜索零点中" << 0;
        QTest::newRow("index search") << true << false << "精定位过程(z相)中" << 0;
        QTest::newRow("final back-off") << false << false << "正在回退中" << 0;
        QTest::newRow("bus homing") << false << true << "#1hm" << 1;
    }
    void abortInEachPhase()
    {
        QFETCH(bool, zPhase);
        QFETCH(bool, bus);
        QFETCH(QString, marker);
        QFETCH(int, occurrence);
        prepare(QByteArray("motor1.origin=-21;motor1.neglimit=-45;motor1.poslimit=80;motor1.index=10;motor1.indexoffset=5")
                    + (bus ? ";motor1.bushome=1" : ""),
                1, 0, zPhase, bus, 40);
        KDeviceConfig *dc = KDeviceConfig::instance();
        dc->setCutRangeLeft(-10);
        dc->setCutRangeRight(1000);
        KUserSetting::instance()->setXSearchHomeState(QString());
        m_sim.setClock(0);
        m_sim.clearLog();
        auto axis = std::make_shared<X_SingleUpperAxisSearchHome>(&m_run, 0);
        QFuture<bool> f = QtConcurrent::run([axis] { return axis->searchHome(); });
        // move the card's time on in small steps until the phase has begun
        QVERIFY(waitFor([&] {
            if (occurrence == 0 ? KUserSetting::instance()->xSearchHomeState() == marker
                                : m_sim.commandLog().count(marker) >= occurrence)
                return true;
            m_sim.advance(2);
            return false;
        }, 20000));
        m_sim.advance(20);
        m_run = false;
        QVERIFY(waitFor([&] { return f.isFinished(); }));
        QVERIFY(!f.result());
        const QStringList log = withoutStatus(m_sim.commandLog());
        QVERIFY2(!log.contains("#1hmz"), qPrintable(log.join(' ')));
        if (!bus) {
            QCOMPARE(log.last(), QStringLiteral("#1j/"));
        }
        QTest::qWait(20);
        QCOMPARE(dc->cutRangeLeft(), -10.0);
        QCOMPARE(dc->cutRangeRight(), 1000.0);
        QVERIFY(!(m_sim.query("#1MI").section(' ', 0, 0).mid(5).toInt() & 4) || zPhase);

        // the next run homes
        m_run = true;
        m_sim.setClock(4);
        X_SingleUpperAxisSearchHome again(&m_run, 0);
        QVERIFY2(again.searchHome(), qPrintable(again.errorText()));
        QVERIFY(std::fabs(actualMm()) < 0.01);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A gantry Y with index search zeroes the slave three times (before the
    // search, after the index search, at the end) and the master three times
    // (before the search, after the final back-off, at the end); jog and
    // status go to the master only.
    void gantryZeroesBothDrives()
    {
        QCOMPARE(m_sim.reset("motor2.counts=1000;motor2.enabled=1;motor2.originwindow=20;motor2.origin=-21;"
                             "motor2.neglimit=-45;motor2.poslimit=30;motor2.index=10;motor2.indexoffset=5;"
                             "motor3.counts=1000;motor3.enabled=1"),
                 0);
        QCOMPARE(m_sim.open(1), 0);
        KUserSetting *s = KUserSetting::instance();
        s->setYAxisMainMoterNum(2);
        s->setYAxisSlaveMoterNum(3);
        s->setYAxisIsTwoDrive(true);
        s->setYAxisUpperDir(1);
        s->setYAxisReturnHomeSampleSignalType(0);
        s->setYAxisEnableZPhase(true);
        s->setYIsBusSearchHome(false);
        s->setReturnHomeToLimitSpeed(50);
        s->setGoZeroBackY(10);
        KMotionManager::instance()->setAxisReflect();
        KDeviceConfig::instance()->countNumeratorSetAt(2, 1000);
        KDeviceConfig::instance()->countDenominatorSetAt(2, 1);
        m_run = true;
        m_sim.setClock(4);
        Y_DoubleUpperAxisSearchHome axis(&m_run);
        QCOMPARE(axis.m_slaveAxis, 3);
        const QStringList log = withoutPolls(sent(m_sim, [&] { QVERIFY2(axis.searchHome(), qPrintable(axis.errorText())); }));
        QCOMPARE(log.count("#2hmz"), 3);
        QCOMPARE(log.count("#3hmz"), 3);
        const QStringList zeroes = log.filter(QRegularExpression("^#[23]hmz$"));
        QCOMPARE(zeroes, (QStringList{"#2hmz", "#3hmz", "#3hmz", "#2hmz", "#2hmz", "#3hmz"}));
        // the slave is zeroed right after the index search, before the back-off
        QVERIFY(log.indexOf("#3hmz", log.indexOf("#2hm")) < log.indexOf(QRegularExpression("#2j:.*")));
        for (const QString &c : log)
            QVERIFY2(!c.startsWith("#3") || c == "#3hmz", qPrintable(c));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        s->setYAxisIsTwoDrive(false);
        KMotionManager::instance()->setAxisReflect();
    }

    // The second-platform and W axes log every stage with their platform
    // word; the second-platform Y logs its bus homing, the others do not.
    void secondPlatformLogLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QStringList>("lines");
        const QStringList stepwise = {"开始粗定位过程", "粗定位过程中", "开始初次回退", "初次回退中",
                                      "开始精定位过程", "精定位正在搜索零点中", "开始回退", "正在回退中", "回退完成"};
        auto with = [](const QString &word, const QStringList &texts) {
            QStringList out;
            for (const QString &t : texts)
                out << word + t;
            return out;
        };
        QTest::newRow("second-platform Y") << "Y2" << false << with("y轴第二平台", stepwise);
        QTest::newRow("second-platform X") << "X2" << false << with("x轴第二平台", stepwise);
        QTest::newRow("W") << "W" << false << with("w轴第二平台", stepwise);
        QTest::newRow("second-platform Z")
            << "Z2" << false << with("z轴第二平台", {"开始粗定位过程", "粗定位过程中", "开始回退", "正在回退中", "回退完成"});
        QTest::newRow("second-platform Y, bus")
            << "Y2" << true << QStringList{"y轴第二平台总线回零", "y轴第二平台总线回零中", "y轴第二平台总线回零完成"};
        QTest::newRow("second-platform X, bus") << "X2" << true << QStringList();
        QTest::newRow("W, bus") << "W" << true << QStringList();
        QTest::newRow("second-platform Z, bus") << "Z2" << true << QStringList();
        QTest::newRow("second-platform X, rotary") << "X2 rotary" << false << QStringList{"x轴第二平台清零"};
    }
    void secondPlatformLogLines()
    {
        QFETCH(QString, kind);
        QFETCH(bool, bus);
        QFETCH(QStringList, lines);
        prepare("motor1.origin=-21;motor1.neglimit=-45;motor1.poslimit=30" + QByteArray(bus ? ";motor1.bushome=1" : ""),
                1, 0, false, bus);
        KUserSetting *s = KUserSetting::instance();
        s->setYPlatformAxisMainMoterNum(1);
        s->setYPlatformAxisUpperDir(1);
        s->setYPlatformAxisReturnHomeSampleSignalType(0);
        s->setYPlatformAxisEnableZPhase(false);
        s->setYPlatformIsBusSearchHome(bus);
        s->setXPlatformAxisMainMoterNum(1);
        s->setXPlatformAxisReturnHomeToLimitDirType(4); // negative, rising edge
        s->setXPlatformAxisReturnHomeSampleSignalType(0);
        s->setXPlatformAxisEnableZPhase(false);
        s->setXPlatformIsBusSearchHome(bus);
        s->setWAxisMainMoterNum(1);
        s->setWAxisReturnHomeToLimitDirType(5);
        s->setWAxisReturnHomeSampleSignalType(0);
        s->setWAxisEnableZPhase(false);
        s->setWIsBusSearchHome(bus);
        s->setZPlatformAxisMainMoterNum(1);
        s->setZPlatformAxisReturnHomeToLimitDirType(1);
        s->setZPlatformAxisReturnHomeSampleSignalType(0);
        s->setZPlatformAxisEnableZPhase(false);
        s->setZPlatformIsBusSearchHome(bus);
        s->setGoZeroBackY(10);
        s->setGoZeroBackZ(3);
        s->setZReturnHomeToLimitSpeed(20);
        m_sim.setClock(4);
        clearMessages();
        std::unique_ptr<KAbstractAxisSearchHome> axis;
        if (kind == "Y2")
            axis.reset(new YPlatform_SingleUpperAxisSearchHome(&m_run));
        else if (kind == "X2")
            axis.reset(new XPlatform_SingleUpperAxisSearchHome(&m_run));
        else if (kind == "W")
            axis.reset(new W_SingleUpperAxisSearchHome(&m_run));
        else if (kind == "Z2")
            axis.reset(new Z2_FocusUpperAxisSearchHome(&m_run));
        else
            axis.reset(new XPlatform_RotateAxisSearchHome);
        QVERIFY2(axis->searchHome(), qPrintable(axis->errorText()));
        QStringList got;
        for (const QString &line : infos()) {
            if (line.contains(QStringLiteral("第二平台")))
                got << line;
        }
        QCOMPARE(got, lines);
        QVERIFY(std::fabs(actualMm()) < 0.01 || bus);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // No switch answers: the wait ends on its time-out, stops the jog and
    // names the axis; nothing is zeroed.
    void waitTimesOut()
    {
        prepare("", 1, 0, false, false);
        searchhome::setWaitTimeoutMs(300);
        X_SingleUpperAxisSearchHome axis(&m_run, 0);
        QElapsedTimer t;
        t.start();
        const QStringList log = withoutStatus(sent(m_sim, [&] { QVERIFY(!axis.searchHome()); }));
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(axis.errorText().startsWith(QStringLiteral("X轴")));
        QVERIFY(!log.contains("#1hmz"));
        QCOMPARE(log.last(), QStringLiteral("#1j/"));
    }

    // Settings of every kind, hostile ones included: a run always ends (on
    // the short time-out), failure always comes with a text, and only a
    // completed run zeroes the motor.
    void randomSettings()
    {
        searchhome::setWaitTimeoutMs(150);
        QRandomGenerator rng(20261219);
        const double odd[] = {std::nan(""), std::numeric_limits<double>::infinity(), -5, 0, 1e300, 10, 50};
        for (int round = 0; round < 12; ++round) {
            prepare("motor1.origin=-1;motor1.neglimit=-3;motor1.poslimit=50", 1, 0, false, false);
            KUserSetting *s = KUserSetting::instance();
            const int motors[] = {1, 0, -1, 99, 1};
            s->setXAxisMainMoterNum(motors[rng.bounded(5)]);
            s->setXAxisUpperDir(int(rng.bounded(9)) - 2);
            s->setXAxisReturnHomeSampleSignalType(int(rng.bounded(3)) - 1);
            s->setXAxisEnableZPhase(rng.bounded(2));
            s->setReturnHomeToLimitSpeed(odd[rng.bounded(7)]);
            s->setReturnHomeSearchHomeSpeed(odd[rng.bounded(7)]);
            s->setGoZeroBackX(odd[rng.bounded(7)]);
            KDeviceConfig::instance()->countDenominatorSetAt(1, int(rng.bounded(3)) - 1);
            m_sim.setClock(4);
            X_SingleUpperAxisSearchHome axis(&m_run, int(rng.bounded(3)) - 1);
            bool ok = false;
            const QStringList log = withoutStatus(sent(m_sim, [&] { ok = axis.searchHome(); }));
            if (!ok) {
                QVERIFY(!axis.errorText().isEmpty());
                QVERIFY(!log.contains("#1hmz"));
            }
        }
        KUserSetting::instance()->setXAxisMainMoterNum(1);
    }
};

QTEST_MAIN(TestSearchHome)
#include "test_searchhome.moc"
