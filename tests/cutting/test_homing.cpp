// The cutter's homing commands on the simulated card: an all-axes homing
// homes every configured axis, marks the machine homed, clears the not-homed
// warning and stores the re-anchored cut range; stopped at any phase it zeroes
// no axis, keeps the cut range (in memory and stored), says "回零中止" and
// leaves the machine not homed, and the next homing succeeds. A failing axis
// is named. The card-routine homing of one motor and of the gantry drives.
#include "cutting/kcutter.h"
#include "device/kdevicejournal.h"
#include "device/kwarningmanager.h"
#include "motion/ksearchhome.h"
#include "motion/motiontestkit.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace motiontest;

namespace {

// X on motor 1, gantry Y on motors 2 (master) and 3 (slave), Z on motor 4,
// all at 1000 counts per mm. The origin switches sit on the negative side
// and are long (the cam spans 30 to 40 mm): the homing polls the switch, and
// a cam the axis crosses in a few milliseconds of the test's compressed
// clock is missed whenever the polling thread is held up by a loaded machine.
const QByteArray kMachine =
    "motor1.counts=1000;motor1.enabled=1;motor1.originwindow=20;motor1.origin=-21;motor1.neglimit=-45;"
    "motor1.poslimit=300;motor1.index=10;motor1.indexoffset=5;"
    "motor2.counts=1000;motor2.enabled=1;motor2.originwindow=20;motor2.origin=-22;motor2.neglimit=-46;"
    "motor2.poslimit=300;motor2.index=10;motor2.indexoffset=5;"
    "motor3.counts=1000;motor3.enabled=1;motor3.neglimit=-46;motor3.poslimit=300;motor3.index=10;"
    "motor3.indexoffset=5;"
    "motor4.counts=1000;motor4.enabled=1;motor4.originwindow=15;motor4.origin=-16;motor4.neglimit=-35;"
    "motor4.poslimit=100";

// The card's clock for the runs that go at the card's own pace: each switch
// stays under the searching axis for at least 300 ms of wall time.
const double kClock = 5;

const QString kNotHomed = QStringLiteral("未回原点报警");

bool notHomedWarningStands()
{
    // The not-homed warning is the only one these tests raise; it forbids moves.
    return !KWarningManager::instance()->allowAction(KWarningManager::Move, false);
}

QList<double> cutRange()
{
    KDeviceConfig *dc = KDeviceConfig::instance();
    return {dc->cutRangeLeft(),  dc->cutRangeRight(),  dc->cutRangeTop(),  dc->cutRangeBottom(),
            dc->cutRangeLeft2(), dc->cutRangeRight2(), dc->cutRangeTop2(), dc->cutRangeBottom2()};
}

int zeroings(const QStringList &log)
{
    int n = 0;
    for (const QString &c : log)
        n += c.endsWith(QLatin1String("hmz")) ? 1 : 0;
    return n;
}

} // namespace

class TestHoming : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    int m_stores = 0;
    QList<double> m_stored; // the cut range at the last store
    QStringList m_lines;    // the operator's warning list

    void configure(bool gantry, bool cardRoutine, bool focusFirst, bool zAxis)
    {
        KUserSetting *s = KUserSetting::instance();
        s->setXAxisMainMoterNum(1);
        s->setYAxisMainMoterNum(2);
        s->setYAxisSlaveMoterNum(3);
        s->setYAxisIsTwoDrive(gantry);
        s->setZAxisMainMoterNum(4);
        s->setXAxisUpperDir(1);
        s->setYAxisUpperDir(1);
        s->setZAxisUpperDir(1);
        s->setXAxisReturnHomeSampleSignalType(0);
        s->setYAxisReturnHomeSampleSignalType(0);
        s->setZAxisReturnHomeSampleSignalType(0);
        s->setXAxisEnableZPhase(false);
        s->setYAxisEnableZPhase(false);
        s->setXIsBusSearchHome(false);
        s->setYIsBusSearchHome(false);
        s->setZIsBusSearchHome(false);
        s->setReturnHomeToLimitSpeed(25);
        s->setReturnHomeSearchHomeSpeed(10);
        s->setZReturnHomeToLimitSpeed(20);
        s->setGoZeroBackX(10);
        s->setGoZeroBackY(10);
        s->setGoZeroBackZ(3);
        s->setX_tryBoardCardGoHome(cardRoutine);
        s->setY_tryBoardCardGoHome(cardRoutine);
        s->setFocusFirstReturnHome(focusFirst);
        s->setEnableGlobleFocus(zAxis);
        s->setIsZReturnHome(zAxis);
        s->setChcFirstReturnHome(false);
        s->setIsCutCube(false);
        s->setIsEnableDoublePlace(false);
        s->setIsEnableDoubleX(false);
        s->setEnableDoubleInterp(false);
        s->setCommonValue(20);
        KMotionManager::instance()->setAxisReflect();
        KDeviceConfig *dc = KDeviceConfig::instance();
        for (int m = 1; m <= 4; ++m) {
            dc->countNumeratorSetAt(m, 1000);
            dc->countDenominatorSetAt(m, 1);
        }
        dc->setCutRangeLeft(-10);
        dc->setCutRangeRight(1500);
        dc->setCutRangeTop(3000);
        dc->setCutRangeBottom(-20);
    }

    void resetCard(double clock)
    {
        QCOMPARE(m_sim.reset(kMachine), 0);
        QCOMPARE(m_sim.open(1), 0);
        m_sim.setClock(clock);
        m_sim.clearLog();
    }

    // Starts an all-axes homing, answering the question about the absent
    // height controller with Yes.
    void startAll()
    {
        KMessageService::enqueueAnswer(KMessageService::Yes);
        KCutter::instance()->searchHome();
    }

    bool waitEnd(QSignalSpy &ended, int ms = 60000)
    {
        return waitFor([&] { return !ended.isEmpty(); }, ms);
    }

    double mm(int motor) { return m_sim.query(QByteArray("#") + QByteArray::number(motor) + "P").toDouble() / 1000.0; }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startManager(m_sim, kMachine));
        KMotionManager::instance()->pausePolling(true);
        KWarningManager::instance()->init();
        KUserSetting::instance()->setIsCheckReturnHome(true);
        KUserSetting::instance()->setIsReturnHome(false);
        KCutter::instance()->init();
        KCutter::setHomingWaitTimeoutMs(20000);
        searchhome::setWaitTimeoutMs(20000);
        KCutter::instance()->setSetupStore([this] {
            ++m_stores;
            m_stored = cutRange();
            return true;
        });
        connect(KWarningManager::instance(), &KWarningManager::warningLine, this,
                [this](const QString &text, int) { m_lines << text; });
    }

    void init()
    {
        m_stores = 0;
        m_lines.clear();
        clearMessages();
        KDeviceJournal::clear();
        m_sim.clearScripts();
        KCutter::setHomingWaitTimeoutMs(20000);
        searchhome::setWaitTimeoutMs(20000);
    }

    void cleanup()
    {
        // never leave a run behind for the next case
        if (KMotionManager::instance()->homing())
            KMotionManager::instance()->setHoming(false);
        QTRY_VERIFY_WITH_TIMEOUT(!KCutter::instance()->homingTaskRunning(), 30000);
        KMessageService::setScripted({});
    }

    // An all-axes homing with every kind of X/Y procedure: each axis ends
    // zeroed on its home, the machine is homed, the not-homed warning is
    // gone, the cut range is re-anchored and stored once, the stage hooks ran.
    void homesEveryAxis_data()
    {
        QTest::addColumn<bool>("gantry");
        QTest::addColumn<bool>("cardRoutine");
        QTest::addColumn<bool>("focusFirst");
        QTest::addColumn<bool>("zAxis");
        QTest::newRow("single Y, Z with the others") << false << false << false << true;
        QTest::newRow("gantry Y, Z first") << true << false << true << true;
        QTest::newRow("card routine X and Y") << false << true << false << false;
        QTest::newRow("card routine gantry Y") << true << true << true << false;
    }
    void homesEveryAxis()
    {
        QFETCH(bool, gantry);
        QFETCH(bool, cardRoutine);
        QFETCH(bool, focusFirst);
        QFETCH(bool, zAxis);
        configure(gantry, cardRoutine, focusFirst, zAxis);
        resetCard(kClock);
        KUserSetting::instance()->setIsReturnHome(false);
        QVERIFY(notHomedWarningStands());
        QSignalSpy ended(KCutter::instance(), &KCutter::homingEnded);
        startAll();
        QVERIFY(KMotionManager::instance()->homing());
        QVERIFY(!KUserSetting::instance()->isReturnHome());
        QVERIFY(notHomedWarningStands());
        QVERIFY(waitEnd(ended));
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(!KMotionManager::instance()->homing());
        QVERIFY(KUserSetting::instance()->isReturnHome());
        QVERIFY(!notHomedWarningStands());
        const QStringList log = withoutPolls(m_sim.commandLog());
        QVERIFY2(std::fabs(mm(1)) < 0.01, qPrintable(QString::number(mm(1))));
        QVERIFY(std::fabs(mm(2)) < 0.01);
        if (gantry)
            QVERIFY(log.contains("#3hmz"));
        if (zAxis) {
            QVERIFY(log.contains("#4hmz"));
            QCOMPARE(KUserSetting::instance()->zSearchHomeState(), QStringLiteral("回零完成"));
        }
        QCOMPARE(KUserSetting::instance()->xSearchHomeState(), QStringLiteral("回零完成"));
        QCOMPARE(KUserSetting::instance()->ySearchHomeState(), QStringLiteral("回零完成"));
        QCOMPARE(m_stores, 1);
        if (!cardRoutine) {
            // negative home side, positive ratio: the range lies on the positive side
            QCOMPARE(m_stored.mid(0, 4), (QList<double>{0, 1500, 3000, 0}));
        }
        const QStringList hooks = KDeviceJournal::entries().filter("hook ");
        QCOMPARE(hooks, (QStringList{"hook 回零开始", "hook 回零成功结束"}));
        QVERIFY(infos().contains(QStringLiteral("回零完成")));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Stopped at each phase: the second press stops every moving axis, no
    // axis is zeroed, the cut range stays (nothing stored), the run ends with
    // "回零中止" and the machine not homed; the next homing homes.
    void abortAtEachPhase_data()
    {
        QTest::addColumn<bool>("cardRoutine");
        QTest::addColumn<bool>("focusFirst");
        QTest::addColumn<QString>("property"); // the state that shows the phase
        QTest::addColumn<QString>("marker");
        QTest::newRow("Z first, coarse locate") << false << true << "zSearchHomeState" << "粗定位过程中";
        QTest::newRow("Z first, final back-off") << false << true << "zSearchHomeState" << "正在回退中";
        QTest::newRow("X/Y coarse locate") << false << false << "xSearchHomeState" << "粗定位过程中";
        QTest::newRow("X/Y first back-off") << false << false << "ySearchHomeState" << "初次回退中";
        QTest::newRow("X/Y fine locate") << false << false << "xSearchHomeState" << "精定位正在搜索零点中";
        QTest::newRow("X/Y final back-off") << false << false << "ySearchHomeState" << "正在回退中";
        QTest::newRow("card routine, to the limit") << true << false << "xSearchHomeState" << "x轴去负限位";
        QTest::newRow("card routine, home search") << true << false << "ySearchHomeState" << "y轴去回零点";
    }
    void abortAtEachPhase()
    {
        QFETCH(bool, cardRoutine);
        QFETCH(bool, focusFirst);
        QFETCH(QString, property);
        QFETCH(QString, marker);
        // with Z in the X/Y phase, its short homing would end before the others
        configure(true, cardRoutine, focusFirst, focusFirst);
        resetCard(0); // the card's time moves only when the test moves it
        KUserSetting::instance()->setIsReturnHome(false);
        const QList<double> before = cutRange();
        QSignalSpy ended(KCutter::instance(), &KCutter::homingEnded);
        startAll();
        KUserSetting *s = KUserSetting::instance();
        QVERIFY2(waitFor([&] {
                     if (s->property(property.toLatin1()).toString() == marker)
                         return true;
                     m_sim.advance(2);
                     return false;
                 }, 30000),
                 qPrintable(s->property(property.toLatin1()).toString()));
        m_sim.advance(20);
        KCutter::instance()->searchHome(); // the second press stops it
        QVERIFY(infos().contains(QStringLiteral("终止回零")));
        QVERIFY(KCutter::instance()->shouldExitGohome());
        QVERIFY(waitEnd(ended));
        QCOMPARE(ended.first().first().toBool(), false);
        const QStringList log = withoutPolls(m_sim.commandLog());
        // a gantry zeroes both drives before its search; nothing else is zeroed
        QVERIFY2(!log.contains("#1hmz") && !log.contains("#4hmz"), qPrintable(log.join(' ')));
        // (a stop that came before the Y search began leaves only those)
        const int search = log.indexOf("#2j-");
        QCOMPARE(zeroings(search < 0 ? QStringList() : log.mid(search)), 0);
        QCOMPARE(cutRange(), before);
        QCOMPARE(m_stores, 0);
        QVERIFY(!s->isReturnHome());
        QVERIFY(notHomedWarningStands());
        QVERIFY(m_lines.contains(QStringLiteral("回零中止")));
        QVERIFY(infos().contains(QStringLiteral("回零中止")));
        QCOMPARE(KDeviceJournal::entries().filter("hook ").last(), QStringLiteral("hook 回零中止结束"));
        // every axis that was moving got its stop: a card-routine home
        // search under way is stopped, and on the card, once the stopped
        // axes have slowed down, no axis moves any more (an axis that had
        // already run onto its limit switch, where the card halts it, needs
        // no stop; whether it got there before the press depends on how the
        // threads were scheduled)
        for (int motor : {1, 2}) {
            const int search = log.lastIndexOf(QStringLiteral("#%1hm").arg(motor));
            if (search >= 0)
                QVERIFY2(log.lastIndexOf(QStringLiteral("#%1j/").arg(motor)) > search, qPrintable(log.join(' ')));
        }
        m_sim.advance(150);
        QList<double> at;
        for (int motor : {1, 2, 3, 4})
            at << mm(motor);
        m_sim.advance(100);
        for (int motor : {1, 2, 3, 4})
            QVERIFY2(std::fabs(mm(motor) - at.at(motor - 1)) < 1e-6,
                     qPrintable(QStringLiteral("motor %1 moves: ").arg(motor) + log.join(' ')));

        // the next homing homes (from a fresh card: an axis stopped between
        // its origin and its limit would otherwise search past the switch)
        resetCard(kClock);
        ended.clear();
        startAll();
        QVERIFY(waitEnd(ended));
        QVERIFY2(ended.first().first().toBool(),
                 qPrintable(withoutPolls(m_sim.commandLog()).filter(QRegularExpression("^#[23]|^[Ii][23]|^M[23]")).join(' ')));
        QVERIFY(s->isReturnHome());
        QVERIFY(!notHomedWarningStands());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // An axis whose switch never answers fails on the wait's time-out: the
    // run names the axis, zeroes nothing of it, keeps the range and the
    // machine not homed.
    void failingAxisIsNamed()
    {
        configure(false, false, false, false);
        resetCard(kClock);
        m_sim.scriptAnswer("#1MI", "MSTS:32 PCMD:0 PACT:0 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0");
        KCutter::setHomingWaitTimeoutMs(600);
        searchhome::setWaitTimeoutMs(600);
        KUserSetting::instance()->setIsReturnHome(false);
        const QList<double> before = cutRange();
        QSignalSpy ended(KCutter::instance(), &KCutter::homingEnded);
        startAll();
        QVERIFY(waitEnd(ended));
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(!KUserSetting::instance()->isReturnHome());
        QVERIFY(notHomedWarningStands());
        QCOMPARE(cutRange(), before);
        QCOMPARE(m_stores, 0);
        QVERIFY2(!m_lines.filter(QStringLiteral("X轴回零失败")).isEmpty(), qPrintable(m_lines.join('|')));
        QCOMPARE(KUserSetting::instance()->xSearchHomeState(), QStringLiteral("回零失败"));
        const QStringList log = withoutPolls(m_sim.commandLog());
        QVERIFY(!log.contains("#1hmz"));
        QCOMPARE(KDeviceJournal::entries().filter("hook ").last(), QStringLiteral("hook 回零中止结束"));
    }

    // Refusals before anything starts: an alarm that forbids homing, and No
    // to the question about the absent height controller.
    void refusedBeforeStart()
    {
        configure(false, false, false, false);
        resetCard(kClock);
        WarningDiscript alarm(QStringLiteral("测试报警"), QStringLiteral("测试报警"), false, false, false, false, true,
                              false, false, false, true);
        KWarningManager::instance()->regWarning(alarm);
        KWarningManager::instance()->setWarning(QStringLiteral("测试报警"), true);
        m_lines.clear();
        startAll();
        QVERIFY(!KMotionManager::instance()->homing());
        QTRY_VERIFY(m_lines.contains(KWarningManager::refusalText(KWarningManager::ReturnHome)));
        KCutter::instance()->searchXHome();
        QVERIFY(!KMotionManager::instance()->homing());
        KWarningManager::instance()->setWarning(QStringLiteral("测试报警"), false);

        m_sim.clearLog();
        KMessageService::enqueueAnswer(KMessageService::No);
        KCutter::instance()->searchHome();
        QVERIFY(!KMotionManager::instance()->homing());
        QVERIFY(!m_sim.commandLog().contains("#1ja"));
    }

    // One axis: X homes alone, the others stay where they are; a second press
    // of any single-axis command stops it.
    void singleAxis()
    {
        configure(false, false, false, true);
        resetCard(kClock);
        KUserSetting::instance()->setIsReturnHome(false);
        QSignalSpy ended(KCutter::instance(), &KCutter::homingEnded);
        KCutter::instance()->searchXHome();
        QVERIFY(infos().contains(QStringLiteral("X回零")));
        QVERIFY(waitEnd(ended));
        QCOMPARE(ended.first().first().toBool(), true);
        const QStringList log = withoutPolls(m_sim.commandLog());
        QVERIFY(log.contains("#1hmz"));
        QVERIFY(!log.contains("#2hmz"));
        QVERIFY(!log.contains("#4hmz"));
        QCOMPARE(KUserSetting::instance()->xSearchHomeState(), QStringLiteral("回零完成"));
        QCOMPARE(m_stores, 1);
        // one axis does not make the machine homed, and no stage hook ran
        QVERIFY(!KUserSetting::instance()->isReturnHome());
        QVERIFY(KDeviceJournal::entries().filter("hook ").isEmpty());

        resetCard(0);
        ended.clear();
        KCutter::instance()->searchZHome();
        QVERIFY(waitFor([&] {
            if (KUserSetting::instance()->zSearchHomeState() == QStringLiteral("粗定位过程中"))
                return true;
            m_sim.advance(2);
            return false;
        }, 20000));
        KCutter::instance()->searchYHome(); // stops the Z homing
        QVERIFY(waitEnd(ended));
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(!KCutter::instance()->shouldExitGohome());
        const QStringList stopped = withoutPolls(m_sim.commandLog());
        QVERIFY(!stopped.contains("#4hmz"));
        QVERIFY(stopped.contains("#4j/"));
    }

    // Card-routine homing of one motor: the commands in order; the motor
    // that is neither X nor Y gets no state text.
    void cardRoutineCommands_data()
    {
        QTest::addColumn<int>("motor");
        QTest::addColumn<QString>("xState");
        QTest::newRow("X motor") << 1 << "x轴到回零点";
        QTest::newRow("other motor") << 4 << "";
    }
    void cardRoutineCommands()
    {
        QFETCH(int, motor);
        QFETCH(QString, xState);
        configure(false, true, false, false);
        resetCard(kClock);
        KUserSetting::instance()->setXSearchHomeState(QString());
        KCutter::instance()->setShouldExitGohome(false);
        KMotionManager::instance()->setHoming(true);
        bool ok = false;
        const QStringList log = withoutPolls(sent(m_sim, [&] { ok = KCutter::instance()->mcctype_gohome(motor); }));
        KMotionManager::instance()->setHoming(false);
        QVERIFY(ok);
        const QString m = QString::number(motor);
        QStringList expected = {"I" + m + "24=25.000000", "i" + m + "28=0", "i" + m + "21=50.000000",
                                "i" + m + "22=50.000000", "#" + m + "j-"};
        QCOMPARE(log.mid(0, 5), expected);
        QVERIFY(log.indexOf("#" + m + "hm") > log.lastIndexOf("M" + m + "15"));
        QCOMPARE(log.last(), "#" + m + "hmz");
        QTRY_COMPARE(KUserSetting::instance()->xSearchHomeState(), xState);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Bad motor numbers are refused without a command; a run already stopped
    // sends no zero.
    void cardRoutineRefusals_data()
    {
        QTest::addColumn<int>("motor");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("beyond the card") << 17;
        QTest::newRow("huge") << std::numeric_limits<int>::max();
        QTest::newRow("stopped run") << 1;
    }
    void cardRoutineRefusals()
    {
        QFETCH(int, motor);
        configure(false, true, false, false);
        resetCard(kClock);
        KCutter::instance()->setShouldExitGohome(motor == 1);
        KMotionManager::instance()->setHoming(true);
        bool ok = true;
        const QStringList log = withoutPolls(sent(m_sim, [&] { ok = KCutter::instance()->mcctype_gohome(motor); }));
        KMotionManager::instance()->setHoming(false);
        KCutter::instance()->setShouldExitGohome(false);
        QVERIFY(!ok);
        QCOMPARE(zeroings(log), 0);
        if (motor != 1)
            QVERIFY(log.isEmpty());
    }

    // Gantry card routine: the wait for the limit needs both drives.
    void gantryNeedsBothDrives()
    {
        configure(true, true, false, false);
        resetCard(kClock);
        // the slave never reports its limit
        m_sim.scriptAnswer("M315", "0");
        KCutter::setHomingWaitTimeoutMs(800);
        KCutter::instance()->setShouldExitGohome(false);
        KMotionManager::instance()->setHoming(true);
        bool ok = true;
        const QStringList log =
            withoutPolls(sent(m_sim, [&] { ok = KCutter::instance()->mcctype_doubleDriverGoHome(); }));
        KMotionManager::instance()->setHoming(false);
        QVERIFY(!ok);
        QVERIFY(log.contains("M215"));
        QVERIFY(!log.contains("#2hm"));
        // only the two zeroes before the search
        QCOMPARE(zeroings(log), 2);
        QVERIFY(log.contains("#2j/") && log.contains("#3j/"));
    }

    // State texts go only to the X and Y main motors.
    void goHomeInfo_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::newRow("X") << 1 << "t" << "";
        QTest::newRow("Y") << 2 << "" << "t";
        QTest::newRow("other") << 7 << "" << "";
        QTest::newRow("negative") << -3 << "" << "";
    }
    void goHomeInfo()
    {
        QFETCH(int, axis);
        QFETCH(QString, x);
        QFETCH(QString, y);
        configure(false, false, false, false);
        KUserSetting::instance()->setXSearchHomeState(QString());
        KUserSetting::instance()->setYSearchHomeState(QString());
        KCutter::instance()->updateGoHomeInfo(axis, QStringLiteral("t"));
        QCOMPARE(KUserSetting::instance()->xSearchHomeState(), x);
        QCOMPARE(KUserSetting::instance()->ySearchHomeState(), y);
    }

};

QTEST_MAIN(TestHoming)
#include "test_homing.moc"
