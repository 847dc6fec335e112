// The warning monitor on the simulated machine: an emergency-stop input and
// an alarm input end a running job with laser and gas off and raise their
// warnings (paused on a single platform, stopped with two), an input edge
// runs its bound action once and an input already high at start runs
// nothing, a servo alarm stands as its warning, and the indicator outputs
// follow the machine, on an extension board too, flashing only where the
// card can flash.
#include "cutting/cutjobfixture.h"
#include "cutting/kcutterdispatch.h"
#include "device/kairdevice.h"
#include "device/kalarmlistmodel.h"
#include "device/kconfigacitons.h"
#include "device/kioconfiger.h"
#include "device/kiolinks.h"
#include "device/kwarningmanager.h"
#include "device/kwarningmonitor.h"
#include "settings/kmessageservice.h"

#include <QSignalSpy>
#include <QTest>

using namespace cutjob;

namespace {

// The run-log lines of the test, as the program's log receives them.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_lines << text;
    if (g_previous)
        g_previous(type, context, text);
}

KWarningManager *wm() { return KWarningManager::instance(); }
KUserSetting *settings() { return KUserSetting::instance(); }

} // namespace

class TestWarningMonitor : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    int m_inputs = 0;

    void setInput(int n, bool high)
    {
        m_inputs = high ? (m_inputs | (1 << n)) : (m_inputs & ~(1 << n));
        m_sim.setInput("GPRIN1", m_inputs);
    }
    bool polledInput(int n)
    {
        const QString t = KMotionManager::instance()->inputAllState();
        return n < t.size() && t.at(n) == QLatin1Char('1');
    }
    int outputWord(const QByteArray &word = "*GPOUT1") { return m_sim.query(word).toInt(); }
    bool output(int n) { return (outputWord() >> n) & 1; }

    // A job long enough to be running when the input arrives.
    void startLongJob()
    {
        placeJob({circle(300, 300, 250)});
        KMessageService::setScripted({KMessageService::Yes});
        m_sim.clearTraces();
        KCutter::instance()->cut();
        QVERIFY(KCutter::instance()->isRunning());
        QVERIFY(waitFor([&] { return laserOnAtCard(m_sim); }, 60000));
    }

    void waitJobEnd(QSignalSpy &ended)
    {
        QVERIFY(ended.wait(30000) || !ended.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!KCutter::instance()->isRunning(), 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startMachine(m_sim, 1));
        setLineSpeed(40);
        settings()->setEnableSortTips(false);
        settings()->setIsAllowBreakPointCut(false);
        settings()->setIsHandleResetWarning(false);
        settings()->setIsReturnHome(true);
        settings()->setIsEnableInputActions(true);
        settings()->setEnableDoubleInterp(false);
        settings()->setIsEnableDoublePlace(false);
        wm()->init();
        wm()->setStartupfilterHandleWarning(false);
        KIOLinks::targets().cutter = KCutter::instance();
        KIOLinks::targets().dispatcher = KCutterDispatch::instance();
        KCutterDispatch::instance()->init();
        connect(KCutter::instance(), &KCutter::isRunningChanged, KWarningMonitor::instance(),
                &KWarningMonitor::cutterRunningChanged);
    }

    void cleanupTestCase()
    {
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Runs first: the monitor attaches while input 9 already reads high.
    void inputHighAtStartIsNoPress()
    {
        KConfigAcitons *actions = KConfigAcitons::instance();
        QVERIFY(actions->regInputAction(9, QStringLiteral("开关输出口5(自锁)"), true));
        setInput(9, true);
        QVERIFY(waitFor([&] { return polledInput(9); }, 5000));
        KWarningMonitor::instance()->attach();
        QTest::qWait(300);
        QVERIFY(!output(5));
        // a real press after start toggles it once
        setInput(9, false);
        QVERIFY(waitFor([&] { return !polledInput(9); }, 5000));
        QTest::qWait(100);
        QVERIFY(!output(5));
        setInput(9, true);
        QVERIFY(waitFor([&] { return output(5); }, 5000));
        QTest::qWait(300);
        QVERIFY(output(5)); // once: a second run would have switched it off
        QVERIFY(actions->cancelInputAction(9));
        setInput(9, false);
        KMotionManager::instance()->setOutputPinState(5, false);
    }

    void inputEdgeRunsBoundActionOnce_data()
    {
        QTest::addColumn<bool>("highIsDoing");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("normally open") << true << true;
        QTest::newRow("normally closed") << false << true;
        QTest::newRow("input actions off") << true << false;
    }
    void inputEdgeRunsBoundActionOnce()
    {
        QFETCH(bool, highIsDoing);
        QFETCH(bool, enabled);
        settings()->setIsEnableInputActions(enabled);
        KConfigAcitons::instance()->regInputAction(7, QStringLiteral("开关输出口4(触点)"), highIsDoing);
        // contact style: pressed switches on, released off
        setInput(7, true);
        QVERIFY(waitFor([&] { return polledInput(7); }, 5000));
        QTest::qWait(200);
        QCOMPARE(output(4), enabled && highIsDoing);
        setInput(7, false);
        QVERIFY(waitFor([&] { return !polledInput(7); }, 5000));
        QTest::qWait(200);
        QCOMPARE(output(4), enabled && !highIsDoing);
        KConfigAcitons::instance()->cancelInputAction(7);
        KMotionManager::instance()->setOutputPinState(4, false);
        settings()->setIsEnableInputActions(true);
    }

    void emergencyStopEndsTheJob()
    {
        settings()->setIoEmergencyStopAlwaysHigh(true);
        settings()->setIoEmergencyStop(3);
        QVERIFY(wm()->allowAction(KWarningManager::Cut, false));
        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
        startLongJob();
        setInput(3, true);
        waitJobEnd(ended);
        checkSafeEnd(m_sim);
        QVERIFY(wm()->hasWarning());
        QVERIFY(wm()->showWarningString().contains(QStringLiteral("急停按钮")));
        QVERIFY(!wm()->allowAction(KWarningManager::Cut, false));
        QVERIFY(!wm()->allowAction(KWarningManager::XJog, false));
        // released: the warning goes, the machine may cut again
        setInput(3, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
        QVERIFY(wm()->allowAction(KWarningManager::Cut, false));
        // the input moved: the old one raises nothing any more
        settings()->setIoEmergencyStop(2);
        setInput(3, true);
        QTest::qWait(300);
        QVERIFY(!wm()->hasWarning());
        setInput(3, false);
        settings()->setIoEmergencyStop(-1);
        KCutter::instance()->setIsPaused(false);
    }

    void alarmInputPausesOrStops_data()
    {
        QTest::addColumn<bool>("twoPlatforms");
        QTest::newRow("single platform: paused") << false;
        QTest::newRow("double platform: stopped") << true;
    }
    void alarmInputPausesOrStops()
    {
        QFETCH(bool, twoPlatforms);
        KAlarmListModel *alarms = KAlarmListModel::instance();
        alarms->add();
        const int row = alarms->length() - 1;
        alarms->setAlarmDiscript(row, QStringLiteral("冷水机报警"));
        alarms->setNotAllowFollow(row, false);
        QVERIFY(alarms->setPortNumber(row, 6));
        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
        startLongJob();
        settings()->setIsEnableDoublePlace(twoPlatforms);
        setInput(6, true);
        waitJobEnd(ended);
        settings()->setIsEnableDoublePlace(false);
        checkSafeEnd(m_sim);
        QCOMPARE(KCutter::instance()->isPaused(), !twoPlatforms);
        QVERIFY(wm()->showWarningString().contains(QStringLiteral("冷水机报警")));
        QVERIFY(!wm()->allowAction(KWarningManager::Cut, false));
        QVERIFY(wm()->allowAction(KWarningManager::Follow, false));
        setInput(6, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
        alarms->erease(row);
        KCutter::instance()->setIsPaused(false);
    }

    // A gas alarm input stands as its warning in its alarm level, forbids
    // nothing, pauses a running job and keeps its gas closed; moved to
    // another input, the old one raises nothing.
    void gasAlarmInputs_data()
    {
        QTest::addColumn<QByteArray>("inputSetting");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("alwaysHigh");
        QTest::addColumn<int>("gas"); // type whose opening the alarm refuses
        QTest::addColumn<QByteArray>("valveSetting");
        QTest::newRow("oxygen, normally open") << QByteArray("ioOxygenWarning") << QStringLiteral("氧气报警") << true
                                               << 1 << QByteArray("ioOxygenOn");
        QTest::newRow("main valve, normally closed") << QByteArray("ioAirWarning") << QStringLiteral("气体报警")
                                                     << false << 2 << QByteArray("ioNitrogenOn");
        QTest::newRow("high-pressure nitrogen") << QByteArray("ioHighpreNitrogenWarning")
                                                << QStringLiteral("高压氮气报警") << true << 5
                                                << QByteArray("ioHighpreNitrogenOn");
        QTest::newRow("low-pressure main valve, normally closed")
            << QByteArray("ioLowpreWarning") << QStringLiteral("低压报警") << false << 0 << QByteArray("ioNormalAirOn");
    }
    void gasAlarmInputs()
    {
        QFETCH(QByteArray, inputSetting);
        QFETCH(QString, key);
        QFETCH(bool, alwaysHigh);
        QFETCH(int, gas);
        QFETCH(QByteArray, valveSetting);
        const int in = 5, valve = 12;
        const QByteArray level = inputSetting + "AlwaysHigh";
        setInput(in, !alwaysHigh); // the normal level first
        QVERIFY(waitFor([&] { return polledInput(in) == !alwaysHigh; }, 5000));
        QVERIFY(settings()->setProperty(level.constData(), alwaysHigh));
        QVERIFY(settings()->setProperty(inputSetting.constData(), in));
        QTest::qWait(100);
        QVERIFY2(!wm()->hasWarning(), qPrintable(wm()->showWarningString()));

        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
        startLongJob();
        setInput(in, alwaysHigh);
        waitJobEnd(ended);
        checkSafeEnd(m_sim);
        QVERIFY(KCutter::instance()->isPaused());
        QVERIFY(wm()->showWarningString().contains(key));
        QVERIFY(wm()->warningNeedStop());
        for (int action = KWarningManager::Cut; action <= KWarningManager::YJog; ++action)
            QVERIFY2(wm()->allowAction(action, false), qPrintable(QString::number(action)));

        // its gas stays closed while it stands
        QVERIFY(settings()->setProperty(valveSetting.constData(), valve));
        KAirDevice::instance()->switchAir(gas, false);
        KAirDevice::instance()->airOn(false);
        QTest::qWait(100);
        QVERIFY(!output(valve));
        KAirDevice::instance()->airOff(false);

        // back to its normal level: gone
        setInput(in, !alwaysHigh);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
        // moved to input 4: input 5 raises nothing any more
        setInput(4, !alwaysHigh);
        QVERIFY(waitFor([&] { return polledInput(4) == !alwaysHigh; }, 5000));
        QVERIFY(settings()->setProperty(inputSetting.constData(), 4));
        setInput(in, alwaysHigh);
        QTest::qWait(300);
        QVERIFY2(!wm()->hasWarning(), qPrintable(wm()->showWarningString()));
        // "不使用": nothing registered, nothing raised
        QVERIFY(settings()->setProperty(inputSetting.constData(), -1));
        setInput(4, alwaysHigh);
        QTest::qWait(300);
        QVERIFY(!wm()->hasWarning());
        QVERIFY(!wm()->setInputWarning(-1, alwaysHigh));
        setInput(4, false);
        setInput(in, false);
        QVERIFY(settings()->setProperty(valveSetting.constData(), -1));
        QVERIFY(settings()->setProperty(level.constData(), true));
        KCutter::instance()->setIsPaused(false);
    }

    // One input, two owners: the emergency stop takes it from a gas alarm
    // and hands it back when it moves away; of two gases on one input only
    // one warning stands.
    void gasAlarmOnATakenInput()
    {
        settings()->setIoOxygenWarningAlwaysHigh(true);
        settings()->setIoOxygenWarning(3);
        settings()->setIoEmergencyStopAlwaysHigh(true);
        settings()->setIoEmergencyStop(3);
        QTest::qWait(100);
        QVERIFY2(!wm()->hasWarning(), qPrintable(wm()->showWarningString()));
        setInput(3, true);
        QVERIFY(waitFor([&] { return wm()->hasWarning(); }, 5000));
        QVERIFY(wm()->showWarningString().contains(QStringLiteral("急停按钮")));
        QVERIFY(!wm()->showWarningString().contains(QStringLiteral("氧气报警")));
        QVERIFY(!wm()->allowAction(KWarningManager::Cut, false));
        setInput(3, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
        // the emergency stop moves away: input 3 is the oxygen alarm's now
        settings()->setIoEmergencyStop(-1);
        setInput(3, true);
        QVERIFY(waitFor([&] { return wm()->showWarningString().contains(QStringLiteral("氧气报警")); }, 5000));
        QVERIFY(!wm()->showWarningString().contains(QStringLiteral("急停按钮")));
        QVERIFY(wm()->allowAction(KWarningManager::Cut, false));
        setInput(3, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));

        settings()->setIoNitrogenWarningAlwaysHigh(true);
        settings()->setIoNitrogenWarning(6);
        settings()->setIoAirWarningAlwaysHigh(true);
        settings()->setIoAirWarning(6);
        setInput(6, true);
        QVERIFY(waitFor([&] { return wm()->hasWarning(); }, 5000));
        QTest::qWait(100);
        const QString bar = wm()->showWarningString();
        QVERIFY2(bar.contains(QStringLiteral("氮气报警")) != bar.contains(QStringLiteral("气体报警")), qPrintable(bar));
        setInput(6, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
        for (const char *s : {"ioOxygenWarning", "ioNitrogenWarning", "ioAirWarning"})
            settings()->setProperty(s, -1);
        KCutter::instance()->setIsPaused(false);
    }

    // On an idle machine the warnings that need a stop stop it once: a
    // second warning added to the first, or the first going while the second
    // stands, finds it stopped already; once all have gone, the next one
    // stops it again.
    void idleStopOncePerChange()
    {
        QVERIFY(!KCutter::instance()->isRunning());
        QVERIFY2(!wm()->hasWarning(), qPrintable(wm()->showWarningString()));
        g_lines.clear();
        g_previous = qInstallMessageHandler(keepLine);
        // the reaction's line: "非切割中，准备停止", or the paused job's after a cut
        auto reactions = [] {
            int n = 0;
            for (const QString &l : g_lines)
                n += l.endsWith(QStringLiteral("，准备停止")) || l.endsWith(QStringLiteral("，准备暂停")) ? 1 : 0;
            return n;
        };
        QVERIFY(wm()->setWarning(QStringLiteral("光栅报警"), true));
        QTest::qWait(50);
        const int first = reactions();
        QVERIFY(wm()->setWarning(QStringLiteral("光栅报警"), true));
        QTest::qWait(50);
        const int same = reactions();
        QVERIFY(wm()->setWarning(QStringLiteral("设定的加工次数已达到"), true));
        QTest::qWait(50);
        const int second = reactions();
        wm()->setWarning(QStringLiteral("设定的加工次数已达到"), false);
        wm()->setWarning(QStringLiteral("光栅报警"), false);
        QTest::qWait(50);
        qInstallMessageHandler(g_previous);
        QCOMPARE(first, 1);
        QCOMPARE(same, 1);
        QCOMPARE(second, 1);
        QCOMPARE(reactions(), 1);
        QVERIFY(!wm()->hasWarning());
        // a new episode
        g_previous = qInstallMessageHandler(keepLine);
        QVERIFY(wm()->setWarning(QStringLiteral("光栅报警"), true));
        QTest::qWait(50);
        wm()->setWarning(QStringLiteral("光栅报警"), false);
        QTest::qWait(50);
        qInstallMessageHandler(g_previous);
        QCOMPARE(reactions(), 2);
    }

    void servoAlarmStandsAsWarning()
    {
        const int x = settings()->xAxisMainMoterNum();
        QVERIFY(m_sim.motorFault(x, "alarm", 1 << 10) >= 0); // status bit 10: servo alarm
        QVERIFY(waitFor([&] { return wm()->showWarningString().contains(QStringLiteral("X轴伺服报警")); }, 5000));
        QVERIFY(!wm()->allowAction(KWarningManager::XJog, false));
        m_sim.motorFault(x, "alarm", 0);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
    }

    void indicatorOutputs()
    {
        settings()->setIoReadySignal(11);
        settings()->setIoCutIndicate(10);
        QVERIFY(waitFor([&] { return output(11) && !output(10); }, 3000));
        // flashing where the card can: the run indicator on output 2
        settings()->setIoCutIndicate(2);
        settings()->setEnableTwinkleIOCutIndicate(true);
        settings()->setOnTimeTwinkleIOCutIndicate(300);
        settings()->setOffTimeTwinkleIOCutIndicate(200);
        m_sim.clearLog();
        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
        startLongJob();
        QVERIFY(!output(11));
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("M42 = 1T300,200,0")));
        KCutter::instance()->stop();
        waitJobEnd(ended);
        QVERIFY(waitFor([&] { return output(11); }, 3000));
        settings()->setEnableTwinkleIOCutIndicate(false);
        settings()->setIoCutIndicate(-1);
        settings()->setIoReadySignal(-1);
    }

    // The warning ring on an extension board's output 8 (number 40): switched
    // there, not on card output 8; it cannot flash, so it is on steadily.
    void indicatorOnAnExtensionBoard()
    {
        KMotionManager::MachineHooks hooks = KMotionManager::machineHooks();
        hooks.extensionBoardCount = [] { return KIOConfiger::instance()->size(); };
        KMotionManager::setMachineHooks(hooks);
        KIOConfiger::instance()->add(QStringLiteral("16位拓展卡"), 16);
        settings()->setEnableTwinkleIOWarningRing(true);
        settings()->setIoWarningRing(40);
        settings()->setIoEmergencyStop(3);
        m_sim.clearLog();
        setInput(3, true);
        QVERIFY(waitFor([&] { return (outputWord("*L32EXOUT1") >> 8) & 1; }, 5000));
        QVERIFY(!output(8));
        for (const QString &c : m_sim.commandLog())
            QVERIFY2(!c.startsWith(QLatin1String("M")), qPrintable(c));
        setInput(3, false);
        QVERIFY(waitFor([&] { return !((outputWord("*L32EXOUT1") >> 8) & 1); }, 5000));
        settings()->setIoEmergencyStop(-1);
        settings()->setIoWarningRing(-1);
        settings()->setEnableTwinkleIOWarningRing(false);
        KIOConfiger::instance()->erease(0);
    }
};

QTEST_MAIN(TestWarningMonitor)
#include "test_warningmonitor.moc"
