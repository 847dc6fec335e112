// What a polling cycle publishes besides the motors: the IO words and their
// previous values, the all-pins texts with the extension boards, the laser
// outputs (and the laser device's state through its hook), the rotary count;
// the list element slots; and no change signal while nothing changes.
#include "kdeviceconfig.h"
#include "kusersetting.h"
#include "motiontestkit.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <memory>
#include <vector>

using namespace motiontest;

namespace {

// Atomic because the hooks that read and set these two globals belong to the manager, which polls
// on its own thread while the test body changes them.
std::atomic<bool> g_gate{true};
// -1 means the hook has not been called since the last reset; 0 and 1 are the last value it was
// given. laserOutputs needs the third value to tell "not called" from "called with false".
std::atomic<int> g_laserOn{-1};

// Writes bit 0 first, so the character index equals the bit number: bits(0x80000000u) is 31 zeros
// and then a one at index 31.
QString bits(quint32 word)
{
    QString s;
    for (int b = 0; b < 32; ++b)
        s += (word >> b) & 1u ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

// The test functions run in declaration order on one simulated card and one manager, so each that
// changes a pin or scripts an answer takes it back afterwards. nothingChangedNoSignals comes last
// and relies on the card being at rest.
class TestMotionPoll : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    KMotionManager *m_mgr = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_mgr = KMotionManager::instance();
        KMotionManager::MachineHooks hooks;
        hooks.laserGate = [] { return g_gate.load(); };
        hooks.setLaserOn = [](bool on) { g_laserOn = on ? 1 : 0; };
        QVERIFY(startManager(m_sim, QByteArray(), 2, hooks));
    }

    void ioWords()
    {
        // As pin masks: 5 sets general outputs 0 and 2, 9 sets outputs 0 and 3 of board 1's low
        // word (numbers 32 and 35), and the input word 3 sets inputs 0 and 1.
        m_sim.query("*GPOUT1=5");
        m_sim.query("*L32EXOUT1=9");
        QVERIFY(m_sim.setInput("GPRIN1", 3) == 0);
        QVERIFY(waitFor([&] { return m_mgr->outputState() == 5 && m_mgr->inputState() == 3 && m_mgr->exOutputState() == 9; }));
        // The previous-value words catch up with the current ones once nothing changes, so this
        // second wait ends only after a further update. The spy below needs that rest, or the step
        // to 5 could still be counted.
        QVERIFY(waitFor([&] { return m_mgr->lastOutputState() == 5 && m_mgr->lastInputState() == 3; }));
        QVERIFY(m_mgr->getOutputPinState(0) && !m_mgr->getOutputPinState(1) && m_mgr->getOutputPinState(2));
        // from 32 on the extension boards' outputs: board 1's low word is 9
        QVERIFY(waitFor([&] { return m_mgr->getOutputPinState(32) && m_mgr->getOutputPinState(35); }));
        QVERIFY(!m_mgr->getOutputPinState(34)); // not general output 2
        // Two boards of 64 outputs after the 32 general ones give 32 + 2 x 64 = 160 outputs, so
        // 159 is the last valid number.
        QVERIFY(!m_mgr->getOutputPinState(160)); // past the two boards
        QVERIFY(!m_mgr->getOutputPinState(-1));
        QVERIFY(m_mgr->getInputPinState(1) && !m_mgr->getInputPinState(2) && !m_mgr->getInputPinState(-3));

        QSignalSpy last(m_mgr, &KMotionManager::lastOutputStateChanged);
        m_sim.query("*GPOUT1=6");
        QVERIFY(waitFor([&] { return m_mgr->outputState() == 6 && m_mgr->lastOutputState() == 6; }));
        QCOMPARE(last.count(), 1);
        // allPinsTexts expects zeros for the general pins and board 1, so the words must be
        // cleared here.
        m_sim.query("*GPOUT1=0");
        m_sim.query("*L32EXOUT1=0");
        m_sim.setInput("GPRIN1", 0);
    }

    // 32 general pins, then each board's low and high word: 160 characters
    // with two boards; pin k of the text is output number k.
    void allPinsTexts()
    {
        // The number is the signed 32-bit spelling of 0x80000000, bit 31 alone. In board 2's high
        // word that is output 32 + 3 x 32 + 31 = 159, the last character of the text.
        m_sim.query("*H24EXOUT2=-2147483648");
        QVERIFY(m_sim.setInput("L32EXRIN1", 1) == 0);
        const QString outputs = bits(0) + bits(0) + bits(0) + bits(0) + bits(0x80000000u);
        const QString inputs = bits(0) + bits(1) + bits(0) + bits(0) + bits(0);
        QVERIFY(waitFor([&] { return m_mgr->outputAllState() == outputs && m_mgr->inputAllState() == inputs; }));
        QCOMPARE(m_mgr->outputAllState().size(), 160);
        QCOMPARE(m_mgr->outputAllState().indexOf(QLatin1Char('1')), 159);
        QVERIFY(waitFor([&] { return m_mgr->lastAllOutputState() == outputs && m_mgr->lastAllInputState() == inputs; }));
        // The number of boards is changed while polling goes on, and the text must shrink to the
        // 32 general pins. It goes back to 2 for the later tests.
        boards() = 0;
        QVERIFY(waitFor([&] { return m_mgr->outputAllState().size() == 32; }));
        boards() = 2;
        m_sim.query("*H24EXOUT2=0");
        m_sim.setInput("L32EXRIN1", 0);
    }

    // changes tells whether the answer is accepted at all. A refused answer must leave the list at
    // the 0,0 baseline and must not call the hook, hence laserOn -1. An accepted one always
    // reaches the hook, with 1 only when head 1 is on and the gate is open.
    void laserOutputs_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("laserOn");
        QTest::newRow("head 1 on") << QByteArray("1,0") << true << true << true << false << 1;
        QTest::newRow("head 1 on, gate shut") << QByteArray("1,0") << false << true << true << false << 0;
        QTest::newRow("head 2 on") << QByteArray("0,1") << true << true << false << true << 0;
        // The first head is read from the last character before the comma and the second from the
        // first character after it. Reading "01,10" the other way round would give two zeros.
        QTest::newRow("last and first character") << QByteArray("01,10") << true << true << true << true << 1;
        QTest::newRow("no comma") << QByteArray("1") << true << false << false << false << -1;
        QTest::newRow("three parts") << QByteArray("1,1,1") << true << false << false << false << -1;
        QTest::newRow("empty first part") << QByteArray(",1") << true << false << false << false << -1;
        QTest::newRow("error") << QByteArray("ERR") << true << false << false << false << -1;
    }
    void laserOutputs()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, gate);
        QFETCH(bool, changes);
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(int, laserOn);
        m_sim.scriptAnswer("laser", "0,0");
        QVERIFY(waitFor([&] { return m_mgr->laserOut() == QList<bool>({false, false}); }));
        g_gate = gate;
        m_sim.scriptAnswer("laser", answer);
        auto laserPolls = [&] { return m_sim.commandLog().count(QStringLiteral("laser")); };
        int before = laserPolls();
        // A poll under way when the answer is scripted may still deliver the old one. Two further
        // polls let it pass before the hook's record is reset, and three more then show what the
        // new answer does.
        QVERIFY(waitFor([&] { return laserPolls() >= before + 2; }));
        g_laserOn = -1; // from here on only the new answer counts
        before = laserPolls();
        QVERIFY(waitFor([&] { return laserPolls() >= before + 3; }));
        m_sim.removeScript("laser");
        if (changes) {
            QCOMPARE(m_mgr->laserOut(), QList<bool>({first, second}));
            QCOMPARE(m_mgr->laserOutGetAt(0), first);
            QCOMPARE(int(g_laserOn), laserOn);
        } else {
            QCOMPARE(m_mgr->laserOut(), QList<bool>({false, false}));
            QCOMPARE(int(g_laserOn), -1);
        }
        g_gate = true;
    }

    // Whole turns and the angle within the turn of the current X motor.
    void rotaryCount_data()
    {
        // The turns are count / circle cut towards zero and the degrees are the rest of the turn:
        // 250000 / 200000 = 1.25 gives 1 and 90, -250000 gives -1 and -90. With circle -200, 300
        // counts are -1.5 turns, so -1 and -180.
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<double>("circle");
        QTest::addColumn<int>("rings");
        QTest::addColumn<double>("degree");
        QTest::newRow("a turn and a quarter") << QByteArray("250000") << 200000.0 << 1 << 90.0;
        QTest::newRow("backwards") << QByteArray("-250000") << 200000.0 << -1 << -90.0;
        QTest::newRow("within the first turn") << QByteArray("50000") << 200000.0 << 0 << 90.0;
        QTest::newRow("circle below one count") << QByteArray("3") << 0.5 << 6 << 0.0;
        QTest::newRow("negative circle") << QByteArray("300") << -200.0 << -1 << -180.0;
    }
    void rotaryCount()
    {
        QFETCH(QByteArray, count);
        QFETCH(double, circle);
        QFETCH(int, rings);
        QFETCH(double, degree);
        KDeviceConfig::instance()->setWAxisCircleCount(circle);
        m_sim.scriptAnswer("#1P", count);
        QVERIFY(waitFor([&] {
            return m_mgr->xAxisCurrentCount() == count.toDouble() && m_mgr->ringCounts() == rings
                   && std::fabs(m_mgr->degree() - degree) < 1e-9;
        }));
        m_sim.removeScript("#1P");
        KDeviceConfig::instance()->setWAxisCircleCount(200000);
    }

    // An index outside a list reads as 0 or false and a write there is ignored without a signal.
    // The motor lists end before index 13 and the laser list has two entries.
    void listElements()
    {
        QCOMPARE(m_mgr->motorStateGetAt(13), 0);
        QCOMPARE(m_mgr->motorStateGetAt(-1), 0);
        QCOMPARE(m_mgr->axisPosGetAt(99), 0.0);
        QVERIFY(!m_mgr->laserOutGetAt(2));
        // Polling is held so that no cycle overwrites the values set by hand before they are read
        // back.
        m_mgr->pausePolling(true);
        QSignalSpy states(m_mgr, &KMotionManager::motorStateChanged);
        // The setters answer false even when the write takes effect, so the write is proved by
        // reading the slot back and by the signal count, not by the return value.
        QVERIFY(!m_mgr->motorStateSetAt(0, 5));
        QCOMPARE(m_mgr->motorStateGetAt(0), 5);
        QCOMPARE(states.count(), 1);
        QVERIFY(!m_mgr->motorStateSetAt(13, 5));
        QCOMPARE(states.count(), 1);
        QVERIFY(!m_mgr->axisPosSetAt(0, 2.5));
        QCOMPARE(m_mgr->axisPosGetAt(0), 2.5);
        QVERIFY(!m_mgr->axisEncoderPosSetAt(0, 7));
        QCOMPARE(m_mgr->axisEncoderPosGetAt(0), 7);
        QVERIFY(!m_mgr->axisRealSpeedSetAt(0, 1.5));
        QCOMPARE(m_mgr->axisRealSpeedGetAt(0), 1.5);
        QVERIFY(!m_mgr->axisThoerySpeedSetAt(0, -1.5));
        QCOMPARE(m_mgr->axisThoerySpeedGetAt(0), -1.5);
        QVERIFY(!m_mgr->laserOutSetAt(1, true));
        QVERIFY(m_mgr->laserOutGetAt(1));
        QVERIFY(!m_mgr->laserOutSetAt(-1, true));
        m_mgr->pausePolling(false);
    }

    // A status answer with fields the card cannot mean (out of range, not a
    // number, not finite) changes only the fields that parse; nothing that
    // is not finite reaches the lists.
    void hostileStatusAnswers_data()
    {
        // State, encoder and speeds keep the baseline when their field is missing or unreadable:
        // 99999999999 does not fit an int, so 16 stays. The two limit counters instead fall to 0,
        // not to the baseline's 3 and 4.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("encoder");
        QTest::addColumn<double>("realSpeed");
        QTest::addColumn<double>("theorySpeed");
        QTest::addColumn<int>("posLimits");
        QTest::addColumn<int>("negLimits");
        QTest::newRow("out of range and not finite")
            << QByteArray("MSTS:99999999999 PCMD:0 PACT:12 VCMD:nan VACT:inf PLTC:1 NLTC:x") << 16 << 12 << 2.5 << 1.5 << 1 << 0;
        QTest::newRow("fields missing") << QByteArray("MSTS:48") << 48 << 2000 << 2.5 << 1.5 << 0 << 0;
        QTest::newRow("no values") << QByteArray("MSTS: PCMD: PACT: VCMD: VACT:") << 16 << 2000 << 2.5 << 1.5 << 0 << 0;
        QTest::newRow("extra blanks") << QByteArray("MSTS:20   PCMD:0 PACT:-7  VCMD:-1e3 VACT:2") << 20 << -7 << 2.0 << -1000.0 << 0 << 0;
    }
    void hostileStatusAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, state);
        QFETCH(int, encoder);
        QFETCH(double, realSpeed);
        QFETCH(double, theorySpeed);
        QFETCH(int, posLimits);
        QFETCH(int, negLimits);
        // Each row starts from the same known values, and waiting for two of them proves the
        // baseline was published before the odd answer replaces it.
        m_sim.scriptAnswer("#9MI", "MSTS:16 PCMD:0 PACT:2000 VCMD:1.5000 VACT:2.5000 PLTC:3 NLTC:4");
        QVERIFY(waitFor([&] { return m_mgr->axisEncoderPos().value(9) == 2000 && m_mgr->negLimitUnexpectCount().value(9) == 4; }));
        m_sim.scriptAnswer("#9MI", answer);
        const int before = m_sim.commandLog().count(QStringLiteral("#9MI"));
        QVERIFY(waitFor([&] { return m_sim.commandLog().count(QStringLiteral("#9MI")) >= before + 3; }));
        // The spy starts after the new answer has been polled three times, so it sees only
        // repeats. A stored NaN would differ from itself and signal a change in each cycle.
        QSignalSpy speeds(m_mgr, &KMotionManager::axisRealSpeedChanged);
        QTest::qWait(100);
        m_sim.removeScript("#9MI");
        QCOMPARE(m_mgr->motorState().value(9), state);
        QCOMPARE(m_mgr->axisEncoderPos().value(9), encoder);
        QCOMPARE(m_mgr->axisRealSpeed().value(9), realSpeed);
        QCOMPARE(m_mgr->axisThoerySpeed().value(9), theorySpeed);
        QCOMPARE(m_mgr->posLimitUnexpectCount().value(9), posLimits);
        QCOMPARE(m_mgr->negLimitUnexpectCount().value(9), negLimits);
        QCOMPARE(speeds.count(), 0); // an unchanged answer emits nothing, not even with a NaN in it
    }

    // A card at rest: cycle after cycle, no change signal at all.
    void nothingChangedNoSignals()
    {
        // Gives the answers restored by the earlier tests time to be polled and published, so that
        // their changes are not counted.
        QTest::qWait(300);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject *mo = m_mgr->metaObject();
        // Starting at methodOffset skips the signals inherited from QObject.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod method = mo->method(i);
            if (method.methodType() == QMetaMethod::Signal
                && (method.name().endsWith("Changed") || method.name() == "notifyLaserHeadPosition"))
                spies.push_back(std::make_unique<QSignalSpy>(m_mgr, ("2" + method.methodSignature()).constData()));
        }
        // Without a lower limit, a loop that found no signals would let the zero counts below
        // pass.
        QVERIFY(spies.size() >= 34); // every property of the manager, and the head notice
        const int before = m_sim.commandLog().count(QStringLiteral("#1MI"));
        QVERIFY(waitFor([&] { return m_sim.commandLog().count(QStringLiteral("#1MI")) >= before + 10; }));
        for (const auto &s : spies)
            QCOMPARE(s->count(), 0);
    }

    void cleanupTestCase()
    {
        // Polling has to end first, so that the log of unknown commands is complete when it is
        // checked.
        m_mgr->shutdown();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMotionPoll)
#include "test_motionpoll.moc"
