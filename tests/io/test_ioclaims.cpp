// The stored assignments claimed in the IO registry without any page: every
// owner's free number under its name, a second run changing nothing, an owner
// whose number another owner holds left without it (as its picker leaves
// it); and the heartbeat output in the custom-output manager: which settings
// run it at what interval (refusing intervals that are not positive numbers),
// the output toggling on the simulated card and standing still once it is
// switched off.
#include "device/kalarmlistmodel.h"
#include "device/kconfigacitons.h"
#include "device/kcustomoutputmanager.h"
#include "device/kinputactionmodel.h"
#include "device/kioclaims.h"
#include "device/kioconfiger.h"
#include "device/kiomanager.h"
#include "device/kwarningmanager.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

namespace {

KIOManager *io() { return KIOManager::instance(); }
KUserSetting *settings() { return KUserSetting::instance(); }
KCustomOutputManager *outputs() { return KCustomOutputManager::instance(); }

void resetRegistry()
{
    // Loads an empty list and then frees every input and output number. The registry is a
    // singleton, so without this a row would still see the claims of the one before.
    KIOConfiger::instance()->decode(QJsonObject{{"arr", QJsonArray()}});
    for (int n = 0; n < io()->count(); ++n) {
        io()->cancelInput(n);
        io()->cancelOutput(n);
    }
}

// The owners as a stored setup gives them: one custom output, the
// heartbeat output, one input action and one alarm input.
void loadOwners(int customPin, int heartBeat, int actionInput, int alarmInput)
{
    // The texts matter later: the custom output is "door lamp", the action "pause" and the alarm
    // "water cooling", and claimsWithoutPages() looks for them as the names in the registry.
    outputs()->decode(QJsonArray{QJsonObject{{"outputName", QStringLiteral("门灯")}, {"gpioPin", customPin},
                                             {"isLockSelf", false}}});
    settings()->setIoHeartBeat(heartBeat);
    KInputActionModel::instance()->decode(QJsonObject{
        {"inputAcitonList", QJsonArray{QJsonObject{{"actionDescript", QStringLiteral("暂停")},
                                                   {"portNumber", actionInput},
                                                   {"isAlwaysHigh", true}}}}});
    KAlarmListModel::instance()->decode(QJsonObject{
        {"alarmList", QJsonArray{QJsonObject{{"alarmDiscript", QStringLiteral("水冷")}, {"portNumber", alarmInput},
                                             {"isAlwaysHigh", true}}}}});
}

// A number outside the list gives an empty name, so a wrong number shows up as a failed comparison
// and not as an access past the end.
QString outName(int n) { return n >= 0 && n < io()->outputRegistName().size() ? io()->outputRegistName().at(n) : QString(); }
QString inName(int n) { return n >= 0 && n < io()->inputRegistName().size() ? io()->inputRegistName().at(n) : QString(); }

} // namespace

// The registry, the settings and the owners are singletons shared by all the tests here, so each
// test first sets the values it depends on.
class TestIoClaims : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // The card's outputs as one number in which bit n is output n; output 3 is read as (value >>
    // 3) & 1.
    int cardOutputs() { return m_sim.query("*GPOUT1").toInt(); }

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        KWarningManager::instance()->init();
        QVERIFY(m_sim.isLoaded());
        m_sim.reset("i10=1000");
        m_sim.setClock(20);
        QVERIFY(startMotionManager());
    }
    void cleanupTestCase()
    {
        // Switched off before the motion manager shuts down, so that no further toggling is sent
        // to the card.
        settings()->setIsEnableHeartBeat(false);
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        KMotionManager::instance()->shutdown();
    }

    void claimsWithoutPages_data()
    {
        // The first four columns are the stored numbers, the last four what each owner must hold
        // after the claim.
        QTest::addColumn<int>("customPin");
        QTest::addColumn<int>("heartBeat");
        QTest::addColumn<int>("actionInput");
        QTest::addColumn<int>("alarmInput");
        // what the owners hold afterwards
        QTest::addColumn<int>("customAfter");
        QTest::addColumn<int>("heartBeatAfter");
        QTest::addColumn<int>("actionAfter");
        QTest::addColumn<int>("alarmAfter");
        QTest::newRow("every number free") << 7 << 6 << 5 << 4 << 7 << 6 << 5 << 4;
        // -1 stands for no number; nothing may be claimed and nothing changed.
        QTest::newRow("nothing assigned") << -1 << -1 << -1 << -1 << -1 << -1 << -1 << -1;
        // A picker showing "不使用" stores -1; the alarm row keeps its number
        // (its picker only stores a different one).
        QTest::newRow("negative numbers") << -3 << -7 << -2 << -9 << -1 << -1 << -1 << -9;
        // The custom output comes first; the heartbeat's picker would show
        // "不使用" and store it.
        QTest::newRow("heartbeat on the custom output's number") << 6 << 6 << 5 << 4 << 6 << -1 << 5 << 4;
        // Inputs and outputs are numbered separately: the custom output and the action both hold
        // 0, the heartbeat and the alarm both hold 1, and nobody loses a number.
        QTest::newRow("inputs and outputs apart") << 0 << 1 << 0 << 1 << 0 << 1 << 0 << 1;
    }
    void claimsWithoutPages()
    {
        QFETCH(int, customPin);
        QFETCH(int, heartBeat);
        QFETCH(int, actionInput);
        QFETCH(int, alarmInput);
        QFETCH(int, customAfter);
        QFETCH(int, heartBeatAfter);
        QFETCH(int, actionAfter);
        QFETCH(int, alarmAfter);
        // The registry is emptied before the owners are loaded, so that every claim found below
        // comes from claimStored().
        resetRegistry();
        loadOwners(customPin, heartBeat, actionInput, alarmInput);
        KIOClaims::claimStored();

        QCOMPARE(settings()->ioHeartBeat(), heartBeatAfter);
        QCOMPARE(outputs()->gpioPins(), QList<int>{customAfter});
        QCOMPARE(KInputActionModel::instance()->portNumber(), QList<int>{actionAfter});
        QCOMPARE(KAlarmListModel::instance()->portNumber(), QList<int>{alarmAfter});
        if (customPin >= 0) {
            // hasOutput() is true while a number is still free, so false here means that it has
            // been claimed. hasInput() works the same way.
            QVERIFY(!io()->hasOutput(customPin));
            QCOMPARE(outName(customPin), QStringLiteral("门灯"));
        }
        // Tests the number held afterwards, since the heartbeat is the owner that can lose its
        // own: in the row where both outputs want 6 it ends at -1.
        if (heartBeatAfter >= 0) {
            QVERIFY(!io()->hasOutput(heartBeatAfter));
            QCOMPARE(outName(heartBeatAfter), outputs()->heartBeatOwnerName());
        }
        if (actionInput >= 0) {
            QVERIFY(!io()->hasInput(actionInput));
            // The registry holds the action's display text, not the text stored in the setup.
            QCOMPARE(inName(actionInput), KConfigAcitons::instance()->displayText(QStringLiteral("暂停")));
        }
        if (alarmInput >= 0) {
            QVERIFY(!io()->hasInput(alarmInput));
            QCOMPARE(inName(alarmInput), QStringLiteral("报警:水冷"));
        }
        // Nothing else is claimed.
        int claimedOutputs = 0, claimedInputs = 0;
        // Counts the numbers that are no longer free. When both outputs want 6, the sum expected
        // below is 1 + 0 = 1.
        for (int n = 0; n < 32; ++n) {
            claimedOutputs += io()->hasOutput(n) ? 0 : 1;
            claimedInputs += io()->hasInput(n) ? 0 : 1;
        }
        QCOMPARE(claimedOutputs, (customPin >= 0 ? 1 : 0) + (heartBeatAfter >= 0 ? 1 : 0));
        QCOMPARE(claimedInputs, (actionInput >= 0 ? 1 : 0) + (alarmInput >= 0 ? 1 : 0));

        // A second run (a configuration import, a page coming up) finds
        // every number its owner's already.
        const QStringList ins = io()->inputRegistName(), outs = io()->outputRegistName();
        // An owner meeting its own name in the registry must keep its number and not take it for a
        // conflict.
        KIOClaims::claimStored();
        QCOMPARE(io()->inputRegistName(), ins);
        QCOMPARE(io()->outputRegistName(), outs);
        QCOMPARE(settings()->ioHeartBeat(), heartBeatAfter);
        QCOMPARE(outputs()->gpioPins(), QList<int>{customAfter});
    }

    void heartBeatSettings_data()
    {
        // The interval column is compared only in the rows where the heartbeat runs; elsewhere its
        // 0 is a filler.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("ms");
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("interval");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("on") << true << 500.0 << 3 << true << 500;
        QTest::newRow("switched off") << false << 500.0 << 3 << false << 0;
        QTest::newRow("interval 0") << true << 0.0 << 3 << false << 0;
        QTest::newRow("no output") << true << 500.0 << -1 << false << 0;
        // Cutting 0.4 to a whole number would give 0, so the interval has a floor of 1 ms.
        QTest::newRow("fraction of a ms") << true << 0.4 << 3 << true << 1;
        // The fraction is cut off, not rounded: 250.9 becomes 250.
        QTest::newRow("fractional interval") << true << 250.9 << 3 << true << 250;
        QTest::newRow("negative interval") << true << -100.0 << 3 << false << 0;
        // Every ordered comparison with NaN is false, so a check that merely refuses values <= 0
        // would let it through.
        QTest::newRow("NaN interval") << true << nan << 3 << false << 0;
        QTest::newRow("infinite interval") << true << inf << 3 << false << 0;
        // Finite but too large for an int, so it is clamped to INT_MAX, whereas infinity in the
        // row above is refused.
        QTest::newRow("huge interval") << true << 1e15 << 3 << true << INT_MAX;
    }
    void heartBeatSettings()
    {
        QFETCH(bool, enabled);
        QFETCH(double, ms);
        QFETCH(int, output);
        QFETCH(bool, running);
        QFETCH(int, interval);
        outputs()->startHeartBeat();
        // The time and the output are changed while the heartbeat is off, and the switch comes
        // last, so the values take effect together.
        settings()->setIsEnableHeartBeat(false);
        settings()->setHeartBeatTime(ms);
        settings()->setIoHeartBeat(output);
        settings()->setIsEnableHeartBeat(enabled);
        QCOMPARE(outputs()->isHeartBeatRunning(), running);
        if (running)
            QCOMPARE(outputs()->heartBeatInterval(), interval);
        settings()->setIsEnableHeartBeat(false);
        // Switching off must stop it at once, and the next row starts from a stopped heartbeat.
        QVERIFY(!outputs()->isHeartBeatRunning());
    }

    void heartBeatTogglesTheOutput()
    {
        outputs()->startHeartBeat();
        settings()->setIsEnableHeartBeat(false);
        settings()->setIoHeartBeat(3);
        // At 60 ms the loop below takes about four samples per interval, so a change is not easily
        // missed. The 5 s limit leaves a slow machine plenty of room for four changes.
        settings()->setHeartBeatTime(60);
        settings()->setIsEnableHeartBeat(true);
        int changes = 0, last = (cardOutputs() >> 3) & 1;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && changes < 4) {
            QTest::qWait(15);
            const int now = (cardOutputs() >> 3) & 1;
            // Adds one whenever the bit differs from the previous sample, whether it rose or fell.
            changes += now != last ? 1 : 0;
            last = now;
        }
        QVERIFY2(changes >= 4, qPrintable(QString::number(changes)));
        // No output: the toggling stops and the output keeps its state.
        settings()->setIoHeartBeat(-1);
        // Checked without waiting: clearing the number must stop the heartbeat directly.
        QVERIFY(!outputs()->isHeartBeatRunning());
        const int kept = cardOutputs();
        // Five intervals of 60 ms, enough for a heartbeat still running to show itself.
        QTest::qWait(300);
        QCOMPARE(cardOutputs(), kept);
        // Only output 3 ever moved.
        QCOMPARE(kept & ~(1 << 3), 0);
        // Output 3 may have been left high, so the outputs are cleared on the card.
        m_sim.query("*GPOUT1=0");
    }
};

QTEST_MAIN(TestIoClaims)
#include "test_ioclaims.moc"
