// Lubrication on the simulated card, on a clock the test moves: by time the
// pump output goes on when the interval has passed and off after the pump
// time; by mileage when the distance cut reaches the interval; time wins
// when both are set; a stop during pumping switches the pump off; the
// pump's alarm inputs reach the log once per change.
#include "device/kconfigtools.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "testwait.h"

#include <QTest>

#include <atomic>
#include <limits>

namespace {
// Drives an AutoLubricate loop and judges it by the output word read back from the simulated card,
// not by the loop's own report alone. A fresh object is built before each test and stopped after
// it, while the simulator, the motion manager and the settings are shared. Tests choose time or
// mileage in the settings, start the loop, then move g_now, which is atomic because the loop may
// read it while the test writes. Positive expectations poll with a timeout; negative ones first
// let some passes go by.
KUserSetting *settings() { return KUserSetting::instance(); }
std::atomic<double> g_now{1000};
} // namespace

class TestLubrication : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    AutoLubricate *m_lube = nullptr;

    // Bit 6 is the output that initTestCase assigns to the pump; the two numbers must change
    // together.
    bool pumpOn() { return (m_sim.query("*GPOUT1").toInt() >> 6) & 1; }
    // Lets the loop run a few passes at the current time.
    void settle() { QTest::qWait(80); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.isLoaded());
        m_sim.reset("i10=1000");
        m_sim.setClock(1);
        QVERIFY(startMotionManager());
        settings()->setLubricateControlOutput(6);
        settings()->setLubricateSingleTime(2);
        // One unit here is 60 on the test clock: started at 1000, the pump is due at 1060. The
        // single time of 2 then ends it at 1062.
        settings()->setLubricateSpaceTime(1);
        // One unit here is 1,000,000 in the distance passed to addMileage.
        settings()->setLubricateSpaceMileage(1);
    }
    void cleanupTestCase() { QCOMPARE(m_sim.unknownCommands(), QStringList()); }

    void init()
    {
        g_now = 1000;
        m_lube = new AutoLubricate;
        m_lube->setClock([] { return g_now.load(); });
        // Short passes let the 80 ms of settle() cover several of them; longer ones would make the
        // "pump still off" checks prove nothing.
        m_lube->setPassMs(10, 5);
        m_lube->setIsSuccess(true);
        KMotionManager::instance()->setOutputPinState(6, false);
    }
    void cleanup()
    {
        // The loop has to end before the object is deleted, and the settings are cleared so that
        // the next test starts with neither mode on.
        m_lube->stop();
        delete m_lube;
        m_lube = nullptr;
        settings()->setLubricateByTime(false);
        settings()->setLubricateByMileage(false);
        QVERIFY(!pumpOn());
    }

    void byTime()
    {
        settings()->setLubricateByTime(true);
        m_lube->startLoop();
        // Without this wait the check at 1059 could pass merely because the loop was not running
        // yet.
        QVERIFY(waitFor([&] { return m_lube->alreadyStart(); }, 2000));
        g_now = 1059;
        settle();
        QVERIFY(!pumpOn());
        g_now = 1060;
        QVERIFY(waitFor([&] { return pumpOn(); }, 2000));
        g_now = 1061;
        settle();
        QVERIFY(pumpOn());
        g_now = 1062;
        QVERIFY(waitFor([&] { return !pumpOn(); }, 2000));
        // The start time moves to 1062, when pumping ended, not 1060, when it began. So 1121 is 59
        // into the new interval and 1122 completes it.
        QCOMPARE(m_lube->initialTime(), qint64(1062));
        // the next interval counts from the end of this one
        g_now = 1121;
        settle();
        QVERIFY(!pumpOn());
        g_now = 1122;
        QVERIFY(waitFor([&] { return pumpOn(); }, 2000));
        g_now = 1124;
        QVERIFY(waitFor([&] { return !pumpOn(); }, 2000));
        // switched off: the loop ends at its next pass
        settings()->setLubricateByTime(false);
        QVERIFY(waitFor([&] { return !m_lube->alreadyStart() && m_lube->isFinished(); }, 2000));
    }

    void byMileage()
    {
        settings()->setLubricateByMileage(true);
        m_lube->startLoop();
        m_lube->addMileage(999999);
        // None of these may touch the sum: a NaN would stick in it, infinity would trigger the
        // pump at once, and -5 would lower it. The later 1 then brings 999999 to exactly
        // 1,000,000.
        for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -5.0, 0.0})
            m_lube->addMileage(bad);
        QCOMPARE(m_lube->mileageDistance(), 999999.0);
        settle();
        QVERIFY(!pumpOn());
        m_lube->addMileage(1);
        QVERIFY(waitFor([&] { return pumpOn(); }, 2000));
        g_now = 1002;
        QVERIFY(waitFor([&] { return !pumpOn(); }, 2000));
        QCOMPARE(m_lube->mileageDistance(), 0.0);
    }

    void timeWinsOverMileage()
    {
        settings()->setLubricateByTime(true);
        settings()->setLubricateByMileage(true);
        m_lube->startLoop();
        // Five times the mileage interval, yet the clock stays at 1000, so no time is due. The
        // distance is kept, not reset.
        m_lube->addMileage(5e6);
        settle();
        QVERIFY(!pumpOn());
        QCOMPARE(m_lube->mileageDistance(), 5e6);
    }

    void startTwiceChangesNothing()
    {
        settings()->setLubricateByTime(true);
        m_lube->startLoop();
        g_now = 1030;
        // Had the second start taken the time again, the start would read 1030 and the interval
        // would be stretched.
        m_lube->startLoop();
        QCOMPARE(m_lube->initialTime(), qint64(1000));
    }

    void stopDuringPumpingSwitchesThePumpOff()
    {
        settings()->setLubricateByTime(true);
        m_lube->startLoop();
        // The clock then stands still at 1100, so the pump time cannot run out and only stop() can
        // switch the output off. The checks after stop() do not poll: the work must be done when
        // it returns.
        g_now = 1100;
        QVERIFY(waitFor([&] { return pumpOn(); }, 2000));
        m_lube->stop();
        QVERIFY(m_lube->isFinished());
        QVERIFY(!pumpOn());
        QVERIFY(!m_lube->isPumping());
    }

    void notSetUpIsRefused()
    {
        KMessageService::setScripted({});
        KConfigTools *tools = KConfigTools::instance();
        // This is the object owned by the shared tools, not m_lube, so its flag is set back to
        // true afterwards.
        tools->lubricate()->setIsSuccess(false);
        QVERIFY(!tools->startLubricate());
        tools->lubricate()->setIsSuccess(true);
        KMessageService::stopScripted();
    }

    void alarmInputsReachTheLog()
    {
        settings()->setPumpOverpressureInput(4);
        settings()->setOilLowLevelInput(-1);
        // Expected messages are registered before the input changes; QTest fails the test if one
        // of them never arrives.
        QTest::ignoreMessage(QtWarningMsg, "泵过压报警触发!");
        QTest::ignoreMessage(QtWarningMsg, "泵过压报警解除!");
        m_sim.setInput("GPRIN1", 1 << 4);
        // The string lists input 0 first, so input 4 is the fifth character.
        QVERIFY(waitFor([&] { return KMotionManager::instance()->inputAllState().startsWith("00001"); }, 5000));
        // Holds the level after the manager has seen it, giving the alarm time to be logged before
        // the input changes again.
        QTest::qWait(450);
        m_sim.setInput("GPRIN1", 0);
        QVERIFY(waitFor([&] { return KMotionManager::instance()->inputAllState().startsWith("00000"); }, 5000));
        QTest::qWait(450);
        settings()->setPumpOverpressureInput(-1);
    }
};

QTEST_MAIN(TestLubrication)
#include "test_lubrication.moc"
