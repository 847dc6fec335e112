// The handwheel against its simulated receiver: the key codes 1..31 and
// their operations, two keys at once, codes that name no key, a failing
// open retried at every read, a silent receiver releasing the held key; the
// key handler's commands, the user keys with and without Fn, and the arrow
// keys jogging Y on the simulated card, continuously or by a step, refused
// while a Y warning stands.
#include "recordingdispatcher.h"

#include "device/handleboxprocessor.h"
#include "device/kiolinks.h"
#include "device/kwarningmanager.h"
#include "device/phb02adaptor.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "phbxsimclient.h"
#include "testwait.h"

#include <QDir>
#include <QMutex>
#include <QTest>

#include <cmath>

namespace {

// Records every key event with the key's name.
class RecordingKeys : public PHB02Interface
{
public:
    // Copies and clears under one lock, so an event added meanwhile lands either in this result or
    // in the next one and is never lost between the two.
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        const QStringList out = events;
        events.clear();
        return out;
    }
    // events without the holds
    QStringList edges()
    {
        // Goes through take(), so the holds are thrown away as well. After a call here, holds()
        // counts only what was recorded later.
        QStringList out;
        for (const QString &e : take())
            if (!e.endsWith(QLatin1String("_hold")))
                out << e;
        return out;
    }
    // Counts without emptying the list, so a test can call it repeatedly while waiting and still
    // find the down event afterwards.
    int holds(const QString &key)
    {
        QMutexLocker lock(&mutex);
        return events.count(key + QStringLiteral("_hold"));
    }

// Makes the three overrides of one key from its name; the code is not needed here. For the key
// `up` it yields up_down(), up_up() and up_hold(), which record "up_down", "up_up" and "up_hold".
#define VX_REC_KEY(name, code)                                                                                         \
    void name##_down() override { add(QStringLiteral(#name "_down")); }                                              \
    void name##_up() override { add(QStringLiteral(#name "_up")); }                                                  \
    void name##_hold() override { add(QStringLiteral(#name "_hold")); }
    // Expands over the same key list that keyCodes_data() uses, so a key added to the list is both
    // recorded and tested.
    VX_HANDWHEEL_KEYS(VX_REC_KEY)
#undef VX_REC_KEY

private:
    void add(const QString &e)
    {
        QMutexLocker lock(&mutex);
        events << e;
    }
    QMutex mutex;
    QStringList events;
};

// An unset variable gives an empty string, and the library paths built from it then resolve
// against the current directory.
QString testBin() { return QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN")); }

// A few polls of the adaptor.
void polls(int n = 4) { QTest::qWait(n * PHB02Adaptor::PollMs + 30); }

// Collects the edges until they are `expected` (or the time is up), so a
// loaded machine that polls late does not fail the test.
QStringList edgesUntil(RecordingKeys &keys, const QStringList &expected, int ms = 5000)
{
    // Each edges() call empties the recorder, so the pieces have to be collected here. Only the
    // number of edges ends the wait; whether they are the right ones is left to the caller's
    // comparison.
    QStringList seen;
    waitFor([&] {
        seen += keys.edges();
        return seen.size() >= expected.size();
    }, ms);
    // Two more polls after the count is reached, so that a surplus edge, such as a second down,
    // still gets into the result and fails the comparison.
    polls(2);
    seen += keys.edges();
    return seen;
}

// The same for the calls the recording dispatcher saw.
QString callsUntil(RecordingDispatcher &d, const QString &expected, int ms = 5000)
{
    // With nothing expected the length test below would be met at once. Letting a few polls pass
    // gives an unwanted call the time to show up.
    if (expected.isEmpty()) {
        polls();
        return d.take();
    }
    // Looks at the calls without taking them, so nothing is consumed while waiting. The length of
    // the joined text is only the signal to stop; the caller compares the content.
    waitFor([&] { return d.calls.join(QLatin1Char(',')).size() >= expected.size(); }, ms);
    polls(2);
    return d.take();
}

} // namespace

// One adaptor is opened in initTestCase() and shared by the whole run; what changes between tests
// is the interface its key events go to. Tests of the adaptor itself listen through m_keys. Tests
// of the commands install a HandleBoxProcessor living on their own stack and set m_keys back
// before they end, so the adaptor is not left with a pointer to a handler that is gone.
class TestHandwheel : public QObject
{
    Q_OBJECT

    PhbxSimClient m_receiver;
    MccSimClient m_sim;
    PHB02Adaptor m_adaptor;
    // Declared after the adaptor and so destroyed before it; cleanupTestCase() calls deInit() on
    // the adaptor while this object still exists.
    RecordingKeys m_keys;
    RecordingDispatcher m_dispatcher;

private slots:
    void initTestCase()
    {
        QVERIFY(m_receiver.isLoaded());
        m_receiver.reset();
        QVERIFY(m_adaptor.init(QDir(testBin()).filePath(QStringLiteral("PHBX"))));
        QCOMPARE(m_receiver.calls("Xinit"), 1);
        m_adaptor.setInterface(&m_keys);
        // One recorder stands in for all three targets, so a single list shows their calls in the
        // order they came.
        KIOLinks::targets().dispatcher = &m_dispatcher;
        KIOLinks::targets().drawingView = &m_dispatcher;
        KIOLinks::targets().editing = &m_dispatcher;
    }
    void cleanupTestCase()
    {
        m_adaptor.deInit();
        // A lower bound, since failingOpenIsRetried() and silentReceiverReleasesTheHeldKey() make
        // the adaptor close the receiver during the run too.
        QVERIFY(m_receiver.calls("XClose") >= 1);
        QCOMPARE(m_receiver.calls("XSendOutput"), 0); // resolved, never called
        if (m_sim.isLoaded())
            QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
    void init()
    {
        // Runs before every test and every data row. The polls come before the two take() calls,
        // so that events still on their way from the previous test are recorded first and then
        // dropped.
        m_adaptor.setInterface(&m_keys);
        polls(2);
        m_keys.take();
        m_dispatcher.take();
    }

    void missingLibraryOrEntryPoint_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("no library") << QStringLiteral("/nonexistent/PHBX");
        QTest::newRow("another library (no Xinit, no XSendOutput)") << QDir(testBin()).filePath("motcard");
        QTest::newRow("empty name") << QString();
    }
    void missingLibraryOrEntryPoint()
    {
        QFETCH(QString, file);
        // A separate adaptor, so that the failing init() leaves the running m_adaptor alone.
        PHB02Adaptor other;
        QVERIFY(!other.init(file));
        QVERIFY(!other.isRunning());
        other.deInit(); // returns at once
    }

    void keyCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
// The key's name serves twice: as the row's tag and as the prefix of the events expected for it.
#define VX_ROW(name, code) QTest::newRow(#name) << code << QStringLiteral(#name);
        VX_HANDWHEEL_KEYS(VX_ROW)
#undef VX_ROW
    }
    void keyCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        m_receiver.press(code);
        // Waiting for the second hold keeps the key down over several polls. The comparison below
        // then also shows that a held key reports its down only once.
        QVERIFY(waitFor([&] { return m_keys.holds(name) >= 2; }, 3000));
        m_receiver.release(code);
        QCOMPARE(edgesUntil(m_keys, {name + "_down", name + "_up"}), (QStringList{name + "_down", name + "_up"}));
    }

    void codesThatNameNoKey_data()
    {
        QTest::addColumn<int>("code");
        // The first code past the valid range, then the two ends of a signed byte and -1.
        QTest::newRow("32") << 32;
        QTest::newRow("127") << 127;
        QTest::newRow("-1") << -1;
        QTest::newRow("-128") << -128;
    }
    void codesThatNameNoKey()
    {
        QFETCH(int, code);
        m_receiver.press(code);
        polls();
        m_receiver.release(code);
        polls();
        // take() and not edges(), so that a stray hold event would fail the test as well.
        QCOMPARE(m_keys.take(), QStringList());
    }

    void twoKeysAtOnce()
    {
        m_receiver.press(25); // step
        m_receiver.press(15); // up
        QVERIFY(waitFor([&] { return m_keys.holds("up") >= 1; }, 3000));
        QStringList e = m_keys.edges();
        QCOMPARE(e, (QStringList{"step_down", "up_down"}));
        m_receiver.release(25);
        QCOMPARE(edgesUntil(m_keys, {"step_up"}), QStringList{"step_up"});
        // edgesUntil() has emptied the recorder, so a hold counted here was recorded after step
        // was released.
        QVERIFY(waitFor([&] { return m_keys.holds("up") >= 1; }, 3000)); // up is still held
        QVERIFY(m_adaptor.isKeyDown(15));
        QVERIFY(!m_adaptor.isKeyDown(25));
        // 0 lies just below the first key code and must read as not pressed even while another key
        // is down.
        QVERIFY(!m_adaptor.isKeyDown(0));
        m_receiver.release(15);
        QCOMPARE(edgesUntil(m_keys, {"up_up"}), QStringList{"up_up"});
    }

    void failingOpenIsRetried()
    {
        // Without an interface the polling does not use up the failures set below; the first one
        // is left for the isKeyDown() call.
        m_adaptor.setInterface(nullptr);
        polls(5); // idle: the receiver is not read
        m_receiver.failInput(1); // the receiver goes silent once: closed
        m_receiver.failOpen(3);
        const int opensBefore = m_receiver.calls("XOpen");
        QVERIFY(!m_adaptor.isKeyDown(11)); // the failing read
        m_adaptor.setInterface(&m_keys);
        m_receiver.press(11);
        QVERIFY(waitFor([&] { return m_keys.edges().contains("cut_down"); }, 3000));
        // Three opens fail and the next one succeeds, which makes at least 3 + 1 = 4 calls since
        // opensBefore was taken.
        QVERIFY(m_receiver.calls("XOpen") - opensBefore >= 4);
        QVERIFY(m_adaptor.isOpened());
        m_receiver.release(11);
        polls();
    }

    void silentReceiverReleasesTheHeldKey()
    {
        m_receiver.press(17); // left
        QVERIFY(waitFor([&] { return m_keys.holds("left") >= 1; }, 3000));
        m_keys.take();
        // Unlike failInput(1) above, this keeps the reads failing until failInput(0). The key
        // stays pressed on the receiver, so the left_up awaited next has to come from the adaptor
        // itself.
        m_receiver.failInput(-1);
        QVERIFY(waitFor([&] { return m_keys.edges().contains("left_up"); }, 3000));
        QVERIFY(!m_adaptor.isOpened());
        m_receiver.failInput(0);
        // back: reopened at the next read, the key still held is pressed again
        QVERIFY(waitFor([&] { return m_keys.edges().contains("left_down"); }, 3000));
        // The key is let go only now, and the polls deliver its release before the next test
        // begins.
        m_receiver.release(17);
        polls();
    }

    // ---- the key handler -------------------------------------------------------------

    void handlerCommands_data()
    {
        // Each row gives the key's code, the call expected at the press and the call expected at
        // the release; an empty text means that no call may come. Codes 5 and 23, the arrows 15
        // and 21 and the user keys have tests of their own.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("up");
        QTest::newRow("back") << 1 << "notify_back" << "";
        QTest::newRow("front") << 2 << "notify_front" << "";
        QTest::newRow("runTrack") << 3 << "notify_runTrack" << "";
        QTest::newRow("laser") << 4 << "laser_down" << "laser_up";
        QTest::newRow("breakPointLocate") << 6 << "notify_breakPointLocate" << "";
        QTest::newRow("laserRed") << 7 << "laserRed" << "";
        QTest::newRow("laserGate") << 8 << "laserGate" << "";
        QTest::newRow("follow") << 9 << "follow" << "";
        QTest::newRow("air") << 10 << "air" << "";
        QTest::newRow("cut") << 11 << "notify_cut" << "";
        QTest::newRow("pause") << 12 << "notify_pause" << "";
        QTest::newRow("stop") << 13 << "notify_stop" << "";
        QTest::newRow("rotateUp") << 14 << "rotateUp_down" << "rotateUp_up";
        QTest::newRow("rotateDown stops the same axis") << 20 << "rotateDown_down" << "rotateUp_up";
        QTest::newRow("chcUp") << 16 << "chcUp_down" << "chcUp_up";
        QTest::newRow("chcDown") << 22 << "chcDown_down" << "chcDown_up";
        QTest::newRow("returnZero") << 18 << "notify_returnZeroPoint" << "";
        QTest::newRow("runBorder") << 24 << "notify_runBorder" << "";
        QTest::newRow("step alone") << 25 << "" << "";
        QTest::newRow("fn alone") << 31 << "" << "";
    }
    void handlerCommands()
    {
        QFETCH(int, code);
        QFETCH(QString, down);
        QFETCH(QString, up);
        HandleBoxProcessor handler(&m_adaptor);
        m_adaptor.setInterface(&handler);
        polls(2);
        // Dropped after the polls, so that the comparison starts from an empty list with the new
        // handler already in place.
        m_dispatcher.take();
        m_receiver.press(code);
        QCOMPARE(callsUntil(m_dispatcher, down), down); // once: holds do nothing
        m_receiver.release(code);
        QCOMPARE(callsUntil(m_dispatcher, up), up);
        m_adaptor.setInterface(&m_keys);
        polls(2);
    }

    void fastKey()
    {
        HandleBoxProcessor handler(&m_adaptor);
        m_adaptor.setInterface(&handler);
        // Starts from false, so that the first wait can end only through the press. Fast jogging
        // is on just as long as the key is held.
        KUserSetting::instance()->setIsJogFast_Checked(false);
        m_receiver.press(5);
        QVERIFY(waitFor([] { return KUserSetting::instance()->isJogFast_Checked(); }, 3000));
        m_receiver.release(5);
        QVERIFY(waitFor([] { return !KUserSetting::instance()->isJogFast_Checked(); }, 3000));
        m_adaptor.setInterface(&m_keys);
        polls(2);
    }

    void userKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("fn");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("release");
        QTest::newRow("K1") << 1 << false << "notify_pause" << "";
        QTest::newRow("Fn+K2") << 2 << true << "left_down" << "left_up";
        QTest::newRow("K2 without Fn: no action") << 2 << false << "" << "";
        // The binding's text names no known action, as an old setup might hold; pressing the key
        // must then do nothing.
        QTest::newRow("K5: stale binding") << 5 << false << "" << "";
    }
    void userKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, fn);
        QFETCH(QString, press);
        QFETCH(QString, release);
        KUserSetting *s = KUserSetting::instance();
        // Bindings are stored as the action's text: K1 is "pause", K2 "no action", Fn with K2 "to
        // the left", and K5 "an action that does not exist".
        s->setKey1HandleBoxDoActionKey(QStringLiteral("暂停"));
        s->setKey2HandleBoxDoActionKey(QStringLiteral("无动作"));
        s->setFnKey2HandleBoxDoActionKey(QStringLiteral("向左"));
        s->setKey5HandleBoxDoActionKey(QStringLiteral("不存在的动作"));
        HandleBoxProcessor handler(&m_adaptor);
        m_adaptor.setInterface(&handler);
        polls(2);
        m_dispatcher.take();
        if (fn)
            m_receiver.press(31);
        // Gives the handler time to see Fn held before the user key arrives.
        polls();
        // The user keys follow step (25): K1 has code 26 and K5 code 30, just below Fn (31).
        m_receiver.press(25 + key);
        QCOMPARE(callsUntil(m_dispatcher, press), press);
        // Fn let go first: the release still goes to the binding of the press
        if (fn)
            m_receiver.release(31);
        // Fn's release must be handled before the key's. In the row Fn+K2 the handler then sees K2
        // go up without Fn, and "left_up" is still expected.
        polls();
        m_receiver.release(25 + key);
        QCOMPARE(callsUntil(m_dispatcher, release), release);
        m_adaptor.setInterface(&m_keys);
        polls(2);
    }

    void edgeKey()
    {
        KUserSetting *s = KUserSetting::instance();
        HandleBoxProcessor handler(&m_adaptor);
        m_adaptor.setInterface(&handler);
        s->setEnableFindEdge(false);
        m_receiver.press(23);
        polls();
        m_receiver.release(23);
        polls();
        // The whole text is compared, so the refusal must be the only call and no edge search may
        // have started.
        QCOMPARE(m_dispatcher.take(), QStringLiteral("box 未启用寻边功能,不允许寻边!"));
        s->setEnableFindEdge(true);
        // The selector is static and outlives the handler, so the test reads its starting value
        // and does not assume it.
        const int first = HandleBoxProcessor::edgePointSelector();
        for (int i = 0; i < 3; ++i) {
            m_receiver.press(23);
            polls();
            m_receiver.release(23);
            polls();
        }
        // Copied before take(), which returns one joined text; counting the separate calls needs
        // the list.
        const QStringList calls = m_dispatcher.calls;
        m_dispatcher.take();
        // Each press lasts several polls, yet three presses must give exactly three calls.
        QCOMPARE(calls.count(QStringLiteral("TwoPointFindEdge")), 3);
        QVERIFY(calls.contains(QStringLiteral("message 手持盒命令：手动寻边——定位点1 ")));
        QVERIFY(calls.contains(QStringLiteral("message 手持盒命令：手动寻边——定位点2 ")));
        // Each press switches between point 1 and point 2. Three presses from 1 go 2, 1, 2 and
        // from 2 go 1, 2, 1, so the selector ends on the other point.
        QCOMPARE(HandleBoxProcessor::edgePointSelector(), first == 1 ? 2 : 1);
        QCOMPARE(s->isPlaceInit(), 1.0);
        // with step held: nothing
        m_receiver.press(25);
        polls();
        m_receiver.press(23);
        polls();
        m_receiver.release(23);
        m_receiver.release(25);
        polls();
        QVERIFY(!m_dispatcher.take().contains(QStringLiteral("TwoPointFindEdge")));
        s->setEnableFindEdge(false);
        m_adaptor.setInterface(&m_keys);
        polls(2);
    }

    // ---- arrow keys on the simulated card ----------------------------------------------

    void arrowKeysJog()
    {
        QVERIFY(m_sim.isLoaded());
        m_sim.reset("i10=1000");
        m_sim.setClock(1);
        QVERIFY(startMotionManager());
        KWarningManager::instance()->init();
        KUserSetting *s = KUserSetting::instance();
        KMotionManager *m = KMotionManager::instance();
        // Off for the jogs below; the last part of this test turns the limits on again.
        s->setSoftwareLimitation(false);
        s->setStepValue(5);
        HandleBoxProcessor handler(&m_adaptor);
        m_adaptor.setInterface(&handler);
        polls(2);

        // a step with step held: +5 mm in Y, not stopped by the release
        const double y0 = m->currentY();
        // Step has to be seen as held before the arrow key arrives, or the press would start a
        // continuous jog.
        m_receiver.press(25);
        polls();
        m_receiver.press(15);
        polls();
        m_receiver.release(15);
        m_receiver.release(25);
        QVERIFY(waitFor([&] { return std::abs(m->currentY() - (y0 + 5)) < 0.05; }, 10000));
        // A step is a move of fixed length and does not count as moving, so there is nothing for
        // the release to stop.
        QVERIFY(!handler.isMoving(HandleBoxProcessor::Up));
        QVERIFY(m_dispatcher.calls.contains(QStringLiteral("message 手持盒命令：步进 + ↑   步进长度:5.00 ")));

        // held without step: a continuous jog, stopped at the release
        m_dispatcher.take();
        const double y1 = m->currentY();
        m_receiver.press(21); // down
        // Down lowers Y. A travel of more than 2 mm shows a real move and not mere position noise.
        QVERIFY(waitFor([&] { return m->currentY() < y1 - 2; }, 10000));
        QVERIFY(handler.isMoving(HandleBoxProcessor::Down));
        m_receiver.release(21);
        QVERIFY(waitFor([&] { return !handler.isMoving(HandleBoxProcessor::Down); }, 3000));
        // Leaves time to brake before the position is sampled; a second sample 300 ms later must
        // then agree within 0.01 mm.
        QTest::qWait(500);
        const double stopped = m->currentY();
        QTest::qWait(300);
        QVERIFY(std::abs(m->currentY() - stopped) < 0.01);
        QVERIFY(m_dispatcher.calls.contains(QStringLiteral("setJogSpeed")));

        // a Y warning refuses the Y keys and moves nothing
        KWarningManager::instance()->setWarning(QStringLiteral("Y轴伺服报警"), true);
        m_dispatcher.take();
        // Set before the press because it is also a check: Qt Test fails the test if the announced
        // warning is never printed.
        QTest::ignoreMessage(QtWarningMsg, "Y轴存在报警，无法移动");
        m_receiver.press(15);
        polls();
        m_receiver.release(15);
        polls();
        QVERIFY(std::abs(m->currentY() - stopped) < 0.01);
        QVERIFY(!m_dispatcher.take().contains(QStringLiteral("setJogSpeed")));
        KWarningManager::instance()->setWarning(QStringLiteral("Y轴伺服报警"), false);

        // with soft limits a step past the cut range does not move
        s->setSoftwareLimitation(true);
        // 1e7 mm is 10 km, past any cut range, so the step must be refused as a whole and not
        // shortened to the limit.
        s->setStepValue(1e7);
        const double y2 = m->currentY();
        m_receiver.press(25);
        polls();
        m_receiver.press(15);
        polls();
        m_receiver.release(15);
        m_receiver.release(25);
        // No event marks a move that does not happen, so a fixed time has to pass before the
        // position is compared.
        QTest::qWait(500);
        QVERIFY(std::abs(m->currentY() - y2) < 0.01);
        // KUserSetting is shared by the whole process, so the values are put back for whatever
        // runs next.
        s->setSoftwareLimitation(false);
        s->setStepValue(5);
        m_adaptor.setInterface(&m_keys);
        polls(2);
    }
};

// The test class is declared in this source file, so its moc output has to be included here too.
QTEST_MAIN(TestHandwheel)
#include "test_handwheel.moc"
