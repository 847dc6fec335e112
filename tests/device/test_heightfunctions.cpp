// The height controller's operations against the simulated controller: the
// texts each operation sends, the finish flags it waits on, waits that end on
// stop, time-out and a lost link, the limit-trigger check, the settings
// record, the screen, wrong value counts and reconnecting after silence.

#include <QSignalSpy>
#include <QtTest>

#include "kheightcontroller.h"
#include "kusersetting.h"
#include "mccsimclient.h"
#include "motion/kmcclibrary.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

// Tests KHeightController against a simulated controller, reached through card 2 or, when
// attached, through card 1. link() builds a fresh pair and ends the background poll; from then on
// the status is read only when a test calls refreshStatus or a wait polls for it. sent() collects
// the command texts of one operation, while hcFault makes the simulator misbehave. Operations
// travel in the data tables as std::function, which therefore has to be a Qt metatype. Lengths and
// speeds appear in the texts as whole thousandths: 1.2 becomes 1200.
Q_DECLARE_METATYPE(std::function<void(KHeightController &)>)

namespace {
using Op = std::function<void(KHeightController &)>;
// Values that cannot be turned into whole thousandths; operations have to refuse them before
// building a text.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

// Each test calls link() first, or builds its own controller as the absent case does. The
// simulator outlives every controller, so a controller is always deleted before its simulator is
// reset.
class TestHeightFunctions : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    // Owned here as a raw pointer: link() replaces it and cleanupTestCase deletes it. It is null
    // before the first link, which cleanup() has to allow for.
    KHeightController *m_h = nullptr;

    // A fresh controller linked to a fresh simulated one on card 2 (or behind
    // card 1 with attached), the card clock 20 times real time.
    bool link(const QByteArray &machine = "card2=1;hc.homed=1", int type = 0)
    {
        // The old controller goes first, since it must not talk to a simulator that is being
        // reset. Clearing the pointer keeps it valid for cleanup() when one of the early returns
        // is taken.
        delete m_h;
        m_h = nullptr;
        if (m_sim.reset(machine) != 0)
            return false;
        m_sim.setClock(20);
        // The attached controller uses card 1, which must be open before init; on card 2 the
        // controller opens the card itself.
        if (type != 0 && m_sim.open(1) != 0)
            return false;
        m_h = new KHeightController;
        // Set before init, which starts the connection, so that the connection does not begin with
        // a pause.
        m_h->setConnectDelay(0);
        m_h->init(type);
        QElapsedTimer t;
        t.start();
        // Linked means both a positive ConnTimeOut and a complete status reply. qWait keeps the
        // event loop running meanwhile. Running out of the 5 s is not an error here, as the return
        // value at the end decides.
        while (!(m_h->ConnTimeOut() > 0 && m_h->connectState()) && t.elapsed() < 5000)
            QTest::qWait(5);
        // The background poll would interleave with what the tests read: end it
        // (shutting down closes card 2, which the test opens again).
        m_h->deInit();
        // Leaves the poll time to finish before card 2 is opened again.
        QTest::qWait(300);
        if (type == 0 && m_sim.open(2) != 0)
            return false;
        // With the poll gone, this one reading supplies the link state and the head position that
        // operations such as moveTo calculate from. The log is cleared after it, so a test starts
        // with an empty one.
        m_h->refreshStatus();
        m_sim.clearLog();
        return m_h->connectState();
    }
    // What the operation sent (polls of the status left out).
    QStringList sent(const Op &op)
    {
        m_sim.clearLog();
        op(*m_h);
        QStringList out;
        for (const QString &c : m_sim.commandLog()) {
            // Texts sent to card 2 are logged with "2:" in front. Removing it lets the same
            // expected texts serve both kinds of link.
            const QString t = c.startsWith(QLatin1String("2:")) ? c.mid(2) : c;
            if (t != QLatin1String("^PRT_5;") && t != QLatin1String("^PRT_22;") && !t.endsWith(QLatin1String("ms")))
                out << t;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(loadMccLibrary() >= -2 && mccLibraryReady());
        // This speed is the source of the 150000 in the follow texts whose call names no speed.
        KUserSetting::instance()->setChcJumpSpeed(150);
    }

    // Runs after every row, so a misspelt command fails the very row that sent it, even if that
    // row checked only states.
    void cleanup()
    {
        if (m_h)
            QVERIFY2(m_sim.unknownCommands().isEmpty(), qPrintable(m_sim.unknownCommands().join(' ')));
    }

    void cleanupTestCase()
    {
        // Done here and not left to the end of the program, while the simulator the controller
        // talks to still exists.
        delete m_h;
        m_h = nullptr;
    }

    // Each row pairs an operation with the exact texts it must send, in order. An empty list means
    // that nothing may go out.
    void texts_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("follow at its own height") << Op([](KHeightController &h) {
            h.setFollowHeight(1.2);
            h.followOn();
        }) << QStringList{"^PRT_17;1200;150000;"};
        QTest::newRow("follow at a height") << Op([](KHeightController &h) { h.followOn(0.8); })
                                            << QStringList{"^PRT_17;800;150000;"};
        // Positioning uses the same command as following: 2 becomes 2000, with the jump speed from
        // the settings.
        QTest::newRow("positioning height") << Op([](KHeightController &h) { h.positioningHeight(2); })
                                            << QStringList{"^PRT_17;2000;150000;"};
        QTest::newRow("follow with speed") << Op([](KHeightController &h) { h.followOn(1.5, 80); })
                                           << QStringList{"^PRT_17;1500;80000;"};
        // Without an argument the speed is 100, sent as 100000; fastUp uses the same command
        // number with no value at all.
        QTest::newRow("follow off at 100") << Op([](KHeightController &h) { h.followOff(); })
                                           << QStringList{"^PRT_3;100000;"};
        QTest::newRow("fast up") << Op([](KHeightController &h) { h.fastUp(); }) << QStringList{"^PRT_3;"};
        // The command takes a relative distance, so the target is reduced by the last polled
        // position: 5 - 10 = -5, sent as -5000. A stale position would send the head to the wrong
        // height.
        QTest::newRow("move to after a poll") << Op([](KHeightController &h) {
            h.moveTo(5, 20); // from the docking position, 10 mm
        }) << QStringList{"^PRT_11;-5000;20000;"};
        // A step is already relative, so it needs no position and keeps its sign.
        QTest::newRow("move step") << Op([](KHeightController &h) { h.moveStep(-2.5, 100); })
                                   << QStringList{"^PRT_11;-2500;100000;"};
        // Holding is a step of zero length at zero speed.
        QTest::newRow("hold") << Op([](KHeightController &h) { h.hold(); }) << QStringList{"^PRT_11;0;0;"};
        QTest::newRow("emergency stop without flag") << Op([](KHeightController &h) { h.stopEmergency(false); })
                                                     << QStringList{"^PRT_4;"};
        QTest::newRow("leapfrog") << Op([](KHeightController &h) { h.frogJump(300, 5, 2); })
                                  << QStringList{"^PRT_13;300;5000;"};
        // The text carries the follow height as its third value, 1000, and then the default follow
        // speed, 100000.
        QTest::newRow("leapfrog into follow") << Op([](KHeightController &h) { h.frogJumpAndFollowOn(300, 5, 1); })
                                              << QStringList{"^PRT_18;300;5000;1000;100000;"};
        // Only the first two arguments are sent, 3 as 3000 and 0.1 as 100; the 7 does not appear
        // in the text.
        QTest::newRow("find edge") << Op([](KHeightController &h) { QVERIFY(h.findEdge(3, 0.1, 7)); })
                                   << QStringList{"^PRT_14;3000;100;"};
        QTest::newRow("search edge") << Op([](KHeightController &h) { h.searchEdge(3, 4, 5); })
                                     << QStringList{"^PRT_14;"};
        // The first value is the direction, 1 for true and 0 for false. The speed of 2 is not part
        // of the jog text.
        QTest::newRow("jog") << Op([](KHeightController &h) {
            h.jogMove(true, 2);
            h.jogStop();
            h.jogMove(false);
            h.jogStop();
        }) << QStringList{"^PRT_9;1;", "^PRT_10;", "^PRT_9;0;", "^PRT_10;"};
        QTest::newRow("home") << Op([](KHeightController &h) { h.home(); }) << QStringList{"^PRT_0;"};
        QTest::newRow("calibration") << Op([](KHeightController &h) { h.capacitanceCalibration(true); })
                                     << QStringList{"^PRT_1;"};
        QTest::newRow("alarms cleared") << Op([](KHeightController &h) { h.clearAlarms(); })
                                        << QStringList{"^PRT_15;"};
        // This text ends without a semicolon, unlike its neighbours, and is compared exactly as
        // sent.
        QTest::newRow("empty-move speed") << Op([](KHeightController &h) { h.getEmptyMoveSpeed(); })
                                          << QStringList{"^PRT_21"};
        QTest::newRow("key") << Op([](KHeightController &h) { h.sendKeyState(19, false); })
                             << QStringList{"^PRT_19;19;0;"};
        // These calls change at most the controller object; the empty list fails as soon as one of
        // them starts to send.
        QTest::newRow("operations that send nothing") << Op([](KHeightController &h) {
            h.followStop();
            h.setFollowLevel(3);
            h.resetCalibration();
            h.keepFollowOn();
            h.keepFollowOff();
        }) << QStringList{};
        // numbers no command can carry are refused and nothing goes out
        QTest::newRow("NaN height") << Op([](KHeightController &h) {
            // A bad number in either position, height or speed, has to refuse the whole command. A
            // failing QVERIFY leaves only the lambda, but the row is still recorded as failed.
            QVERIFY(!h.followOn(kNaN, 10));
            QVERIFY(!h.followOn(kInf));
            QVERIFY(!h.moveStep(1, kNaN));
            QVERIFY(!h.moveTo(kInf, 1));
            QVERIFY(!h.followOff(-kInf));
            QVERIFY(!h.frogJump(1, kNaN));
            QVERIFY(!h.frogJumpAndFollowOn(1, 1, 1, kNaN));
            QVERIFY(!h.findEdge(kNaN, 1));
        }) << QStringList{};
        // In thousandths 3e6 becomes 3,000,000,000, more than the 2,147,483,647 a 32-bit integer
        // holds. Indexes 30 and -1 lie outside the settings record.
        QTest::newRow("huge values") << Op([](KHeightController &h) {
            QVERIFY(!h.moveStep(1e12, 1));
            QVERIFY(!h.followOn(3e6, 1));
            QVERIFY(!h.setSettingValue(0, kNaN));
            QVERIFY(!h.setSettingValue(30, 1));
            QVERIFY(!h.setSettingValue(-1, 1));
        }) << QStringList{};
    }

    // Every row gets a fresh link, so the head stands at the docking height of 10 mm and the
    // relative moves come out the same whatever ran before.
    void texts()
    {
        QFETCH(Op, op);
        QFETCH(QStringList, texts);
        QVERIFY(link());
        QCOMPARE(sent(op), texts);
    }

    void guards()
    {
        QVERIFY(link());
        // A record while the last reply was incomplete: nothing, enabled or not.
        m_h->setConnectState(false);
        // With the link state false, movement and settings operations alike must stay silent, and
        // findEdge must also report the refusal to its caller.
        QCOMPARE(sent([](KHeightController &h) {
                     h.putSetting();
                     h.saveSetting();
                     h.followOn();
                     h.home();
                     QVERIFY(!h.findEdge(1, 1));
                 }),
                 QStringList{});
        m_h->setConnectState(true);
        // Disabled: the key still goes out, the loop is not closed.
        m_h->setEnable(false);
        // Disabling stops closeLoop and home but not the keys, so the single text is key 3 with
        // state 1.
        QCOMPARE(sent([](KHeightController &h) {
                     h.closeLoop();
                     h.home();
                     h.sendKeyState(3, true);
                 }),
                 QStringList{"^PRT_19;3;1;"});
        m_h->setEnable(true);
    }

    // Each operation's finish flag comes from the simulated controller.
    void finishFlags_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("index");
        // the head's coordinate at the end: 0 at the top, growing downwards
        // to the simulated sheet at 40 mm
        QTest::addColumn<double>("height");
        // The follow height is measured from the sheet and the coordinate from the top: 40 - 1.2 =
        // 38.8.
        QTest::newRow("follow") << Op([](KHeightController &h) { h.followOn(1.2, 100); })
                                << int(KHeightController::SCuttingInPlaceSignal) << 38.8;
        QTest::newRow("follow off") << Op([](KHeightController &h) { h.followOff(); })
                                    << int(KHeightController::SDockingFinish) << 10.0;
        QTest::newRow("move") << Op([](KHeightController &h) { h.moveTo(4, 50); })
                              << int(KHeightController::SMoveCmdFinish) << 4.0;
        // The leapfrog starts from docking at 10 and ends 3 higher, which is a smaller coordinate:
        // 7.
        QTest::newRow("leapfrog") << Op([](KHeightController &h) { h.frogJump(100, 3); })
                                  << int(KHeightController::SLeapfrogFinish) << 7.0;
        // Ends in a follow, so the flag to wait for is the in-place one and the height is 40 - 0.9
        // = 39.1.
        QTest::newRow("leapfrog into follow")
            << Op([](KHeightController &h) { h.frogJumpAndFollowOn(100, 3, 0.9); })
            << int(KHeightController::SCuttingInPlaceSignal) << 39.1;
        QTest::newRow("calibration") << Op([](KHeightController &h) { h.capacitanceCalibration(); })
                                     << int(KHeightController::SCapCalFinish) << 10.0;
    }

    // The background poll is off, so the wait has to read the status itself. The height is
    // compared after the flag, to show that the flag did not come before the movement had ended.
    void finishFlags()
    {
        QFETCH(Op, op);
        QFETCH(int, index);
        QFETCH(double, height);
        QVERIFY(link());
        op(*m_h);
        std::atomic<bool> stop{false};
        QCOMPARE(m_h->waitStatus(index, 1, &stop, 5000), KHeightController::WaitDone);
        QCOMPARE(m_h->currentHeight(), height);
    }

    void homeAndEdge()
    {
        // Starts without the homed state that the default machine has, so the homing flag is 0
        // until homeAndWait has run.
        QVERIFY(link("card2=1"));
        QCOMPARE(m_h->ReturnZeroFinish(), 0);
        std::atomic<bool> stop{false};
        QCOMPARE(m_h->homeAndWait(&stop, 10000), KHeightController::WaitDone);
        QCOMPARE(m_h->ReturnZeroFinish(), 1);
        // Homing is complete only with the head docked, and the event below shows that the loop
        // was closed on the way.
        QCOMPARE(m_h->DockingFinish(), 1);
        QVERIFY(m_sim.hcEventTexts().contains(QStringLiteral("close loop")));
        QVERIFY(m_h->findEdge(3, 0.1));
        QCOMPARE(m_h->waitEdgeSearch(&stop, 10000), KHeightController::WaitDone);
        QCOMPARE(m_h->EdgeSearchFinish(), 1);
        // Set between the searches, so the first finishes normally and the second meets the fault.
        // The wait must then report the alarm and not run to its 10 s limit.
        QCOMPARE(m_sim.hcFault("edge_overtravel", 1), 0);
        QVERIFY(m_h->findEdge(3, 0.1));
        QCOMPARE(m_h->waitEdgeSearch(&stop, 10000), KHeightController::WaitAlarm);
        QCOMPARE(m_h->OvertravelAlarm(), 1);
    }

    // Every wait ends: on the stop flag, on its time-out, on a lost link.
    void waitsEnd_data()
    {
        // A missing sheet keeps the in-place flag from ever coming, which leaves time-out and stop
        // as the only ways out. A wrong value count is not a lost link, so that wait goes on until
        // its time-out.
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<bool>("stopLater");
        QTest::addColumn<int>("result");
        QTest::newRow("time-out") << QByteArray("no_sheet") << false << int(KHeightController::WaitTimedOut);
        QTest::newRow("stop") << QByteArray("no_sheet") << true << int(KHeightController::WaitStopped);
        QTest::newRow("silent controller") << QByteArray("silent") << false << int(KHeightController::WaitLinkLost);
        QTest::newRow("link flag 0") << QByteArray("link_flag") << false << int(KHeightController::WaitLinkLost);
        QTest::newRow("wrong value count") << QByteArray("status_count") << false
                                           << int(KHeightController::WaitTimedOut);
    }

    void waitsEnd()
    {
        QFETCH(QByteArray, fault);
        QFETCH(bool, stopLater);
        QFETCH(int, result);
        QVERIFY(link());
        const int value = fault == "silent" ? -1 : fault == "link_flag" ? 0 : fault == "status_count" ? 34 : 1;
        // The missing sheet must be in force before the follow starts, or the head could arrive.
        // The link faults come after it, since followOn needs a working link to be accepted.
        if (fault == "no_sheet")
            QCOMPARE(m_sim.hcFault(fault, value), 0);
        QVERIFY(m_h->followOn(1, 100));
        if (fault != "no_sheet")
            QCOMPARE(m_sim.hcFault(fault, value), 0);
        std::atomic<bool> stop{false};
        std::thread stopper;
        // The flag is raised after 200 ms while the wait may last 60 s, so returning within 3 s
        // proves that the flag ended it.
        if (stopLater)
            stopper = std::thread([&] {
                QThread::msleep(200);
                stop = true;
            });
        QElapsedTimer t;
        t.start();
        const auto r = m_h->waitStatus(KHeightController::SCuttingInPlaceSignal, 1, &stop, stopLater ? 60000 : 800);
        const qint64 took = t.elapsed();
        // Joined before any check: a failing QCOMPARE returns at once, and destroying a thread
        // that is still joinable ends the program.
        if (stopper.joinable())
            stopper.join();
        QCOMPARE(int(r), result);
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
        // The normal value of link_flag is 1, that of the other faults 0.
        for (const char *f : {"silent", "link_flag", "status_count", "no_sheet"})
            m_sim.hcFault(f, QByteArray(f) == "link_flag" ? 1 : 0);
        // Checked after the faults are gone: a lost link stays recorded until a reconnection, even
        // if the controller could answer again.
        QCOMPARE(m_h->linkLost(), result == KHeightController::WaitLinkLost);
    }

    // A job's waits on a controller that is absent (its card never opened)
    // or switched off return at once; on one that was linked and went silent
    // or reported its link down they end the job with the silent-controller
    // text and a warning, also when the loss comes in the wait's own poll.
    void jobWaitsOnALostController_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("ends");
        const QStringList waits = {"follow", "docking", "move", "cut check"};
        const QList<QPair<QString, bool>> situations = {
            {"absent", false},        {"lost before", true},       {"silent in the wait", true},
            {"link down in the wait", true}, {"lost, then switched off", false},
        };
        // Five situations with four waits each, less the one combination skipped below, give 19
        // rows.
        for (const auto &sit : situations) {
            for (const QString &w : waits) {
                // the cut's check reads no status: the status poll sees a
                // link reported down (the rows before it)
                if (sit.first == QLatin1String("link down in the wait") && w == QLatin1String("cut check"))
                    continue;
                QTest::newRow(qPrintable(sit.first + ": " + w)) << sit.first << w << sit.second;
            }
        }
    }

    void jobWaitsOnALostController()
    {
        QFETCH(QString, situation);
        QFETCH(QString, wait);
        QFETCH(bool, ends);
        if (situation == QLatin1String("absent")) {
            // no controller on card 2: the connection task cannot open it
            delete m_h;
            m_h = nullptr;
            QCOMPARE(m_sim.reset(""), 0);
            m_h = new KHeightController;
            m_h->setConnectDelay(0);
            // The spy exists before init, so a failure reported early is not missed.
            QSignalSpy failed(m_h, &KHeightController::notifyTimerStop);
            m_h->init(0);
            // wait() sees only signals that arrive while it runs; the count covers one that came
            // before.
            QVERIFY(failed.wait(10000) || failed.count() > 0);
            m_h->deInit();
        } else {
            QVERIFY(link());
            // The cut check compares with the counters read here, so they are taken while the link
            // still works.
            m_h->checkLimitTriggerBegin();
            QVERIFY(m_h->followOn(1, 100));
            if (situation == QLatin1String("link down in the wait"))
                QCOMPARE(m_sim.hcFault("link_flag", 0), 0);
            else
                QCOMPARE(m_sim.hcFault("silent", -1), 0);
            // Reading the status now lets the controller notice the loss beforehand. In the two
            // "in the wait" situations this is left out, so the wait has to discover the loss
            // itself.
            if (situation != QLatin1String("silent in the wait") && situation != QLatin1String("link down in the wait"))
                m_h->refreshStatus();
            if (situation == QLatin1String("lost, then switched off"))
                m_h->setEnable(false);
        }
        // Created after the loss was noticed, so it counts only warnings raised by the wait under
        // test.
        QSignalSpy warnings(m_h, &KHeightController::notifyWarning);
        std::atomic<bool> stop{false};
        // A visible marker keeps "nothing thrown" apart from an exception with an empty text.
        QString thrown = QStringLiteral("<none>");
        QElapsedTimer t;
        t.start();
        // The waits report the end of a job by throwing a QString. stop is never set here, so a
        // text can only come from the state of the link.
        try {
            if (wait == QLatin1String("follow")) {
                m_h->waitCuttingInPlace(stop, true);
            } else if (wait == QLatin1String("docking")) {
                m_h->waitDocking(stop, QStringLiteral("stopped"));
            } else if (wait == QLatin1String("move")) {
                m_h->waitMoveFinished(stop, QStringLiteral("stopped"));
            } else {
                // the cut checks at every position it polls
                for (int i = 0; i < 3; ++i)
                    m_h->checkLimitTrigger();
            }
        } catch (const QString &text) {
            thrown = text;
        }
        const qint64 took = t.elapsed();
        // The simulator is restored before the checks, since a failing one leaves the function at
        // once.
        m_sim.hcFault("silent", 0);
        m_sim.hcFault("link_flag", 1);
        m_h->setEnable(true);
        QCOMPARE(thrown, ends ? KHeightController::silentText() : QStringLiteral("<none>"));
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
        int silentWarnings = 0;
        for (const QList<QVariant> &w : warnings) {
            // Other warnings may be present too; only the one about the silent controller is
            // counted, and its second argument must be 1.
            if (w.at(0).toString() == KHeightController::silentText()) {
                ++silentWarnings;
                QCOMPARE(w.at(1).toInt(), 1);
            }
        }
        QCOMPARE(silentWarnings, ends ? 1 : 0);
        // A controller that was never linked cannot have lost its link, which is why these waits
        // return without ending the job.
        if (situation == QLatin1String("absent"))
            QVERIFY(!m_h->linkLost());
    }

    // The follow wait trusts the in-place flag of a complete reply only: a
    // reply with a wrong value count leaves the flag of the last follow.
    void followWaitNeedsACompleteReply()
    {
        QVERIFY(link());
        std::atomic<bool> stop{false};
        QVERIFY(m_h->followOn(1, 100));
        // The first follow leaves the in-place flag at 1, the stale value that must not satisfy
        // the second wait.
        m_h->waitCuttingInPlace(stop, false);
        QCOMPARE(m_h->CuttingInPlaceSignal() & 1, 1);
        // From here on no reply is complete, so the status values stay as the first follow left
        // them.
        QCOMPARE(m_sim.hcFault("status_count", 34), 0);
        QVERIFY(m_h->followOn(2, 100));
        // Nothing but the stop flag can end the second wait. Had the wait trusted the old flag, it
        // would have returned at once with no exception, and the text check below would fail.
        std::thread stopper([&] {
            QThread::msleep(300);
            stop = true;
        });
        QString thrown = QStringLiteral("<none>");
        try {
            m_h->waitCuttingInPlace(stop, false);
        } catch (const QString &text) {
            thrown = text;
        }
        stopper.join();
        QCOMPARE(m_sim.hcFault("status_count", 0), 0);
        QCOMPARE(thrown, QStringLiteral("切割停止：跟随等待时停止"));
    }

    // The job's forms of the waits throw the job's texts.
    void jobWaits()
    {
        QVERIFY(link());
        std::atomic<bool> stop{false};
        auto thrown = [&](const std::function<void()> &f) {
            try {
                f();
            } catch (const QString &t) {
                return t;
            }
            return QStringLiteral("<none>");
        };
        m_h->followOff();
        QCOMPARE(thrown([&] { m_h->waitDocking(stop, QStringLiteral("stopped")); }), QStringLiteral("<none>"));
        QVERIFY(m_h->moveStep(1, 10));
        QCOMPARE(thrown([&] { m_h->waitMoveFinished(stop, QStringLiteral("stopped")); }), QStringLiteral("<none>"));
        QCOMPARE(m_sim.hcFault("status_count", 34), 0);
        m_h->followOff();
        // With incomplete replies the docking flag is never renewed, so the limit of 300 ms
        // expires and the caller's own time-out text is thrown.
        QCOMPARE(thrown([&] { m_h->waitDocking(stop, QStringLiteral("stopped"), QStringLiteral("late"), 300); }),
                 QStringLiteral("late"));
        stop = true;
        QCOMPARE(thrown([&] { m_h->waitMoveFinished(stop, QStringLiteral("stopped")); }), QStringLiteral("stopped"));
        QCOMPARE(m_sim.hcFault("status_count", 0), 0);
        // an inactive controller is not waited for, stop or not
        m_h->setConnTimeOut(0);
        QCOMPARE(thrown([&] { m_h->waitDocking(stop, QStringLiteral("stopped")); }), QStringLiteral("<none>"));
    }

    void limitTrigger_data()
    {
        QTest::addColumn<int>("positive");
        QTest::addColumn<int>("negative");
        QTest::addColumn<QString>("message");
        QTest::newRow("untouched") << 0 << 0 << QString();
        QTest::newRow("positive") << 1 << 0 << QStringLiteral("切割时调高器异常：正限位被异常触发，请检查熔渣或是否产生");
        // The negative count is 2, showing that any count above zero matters and not just 1.
        QTest::newRow("negative") << 0 << 2 << QStringLiteral("切割时调高器异常：负限位被异常触发，请检查熔渣或是否产生");
        QTest::newRow("both: positive wins")
            << 1 << 1 << QStringLiteral("切割时调高器异常：正限位被异常触发，请检查熔渣或是否产生");
    }

    void limitTrigger()
    {
        QFETCH(int, positive);
        QFETCH(int, negative);
        QFETCH(QString, message);
        QVERIFY(link());
        // A count present before checkLimitTriggerBegin must not be held against the job that
        // starts there.
        m_sim.hcFault("limit_positive", 4); // counts from before the job
        m_h->checkLimitTriggerBegin();
        m_sim.hcFault("limit_positive", positive);
        m_sim.hcFault("limit_negative", negative);
        QSignalSpy warn(m_h, &KHeightController::notifyWarning);
        QString thrown;
        for (int pass = 0; pass < 2; ++pass) {
            try {
                m_h->checkLimitTrigger();
            } catch (const QString &t) {
                thrown = t;
            }
            // the stored counters stay: every later check sees it too
            QCOMPARE(thrown, message);
        }
        // Every check that finds a trigger warns as well as throws, so two passes give two
        // warnings.
        QCOMPARE(warn.count(), message.isEmpty() ? 0 : 2);
        // a counter that cannot be read is no reason to stop a job
        m_h->checkLimitTriggerBegin();
        m_sim.hcFault("silent", 2);
        // Called without a try block: an exception here would leave the test function, so the line
        // itself checks that an unreadable counter does not throw.
        m_h->checkLimitTrigger();
        m_sim.hcFault("silent", 0);
    }

    void limitTriggerAttached()
    {
        // Set before linking, because the motor number becomes part of the texts: 5 gives "i8015",
        // "i8025", "#5JC" and "#5ms".
        KUserSetting::instance()->setHeightControllerMoterNum(5);
        QVERIFY(link("hc.attached=1;hc.motor=5;hc.homed=1", 1));
        m_h->checkLimitTriggerBegin();
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("i8015")));
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("i8025")));
        m_sim.hcFault("limit_negative", 1);
        QVERIFY_EXCEPTION_THROWN(m_h->checkLimitTrigger(), QString);
        // motion texts stay with card 1, controller texts go through it
        QCOMPARE(sent([](KHeightController &h) {
                     h.closeLoop();
                     h.followOn(1, 10);
                 }),
                 (QStringList{"^PRT_#5JC", "^PRT_17;1000;10000;"}));
        // The raw log is read here because sent() filters out the very motor poll that is looked
        // for.
        m_sim.clearLog();
        m_h->refreshStatus();
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("#5ms")));
        QVERIFY(m_h->connectState());
    }

    void settingsRoundTrip()
    {
        QVERIFY(link());
        QCOMPARE(m_h->dockHeight(), 10.0); // read at connection
        m_h->setFirstHeight(6.5);
        m_h->setFollowType(2);
        m_h->setFirstDelay(750);
        // 222.2225 becomes 222222.5 thousandths and is cut to 222222, so it reads back as 222.222.
        m_h->setJumpSpeed(222.2225);
        m_h->setDockHeight(12.25);
        m_h->setFollowHeight(0.7);
        m_h->saveSetting();
        // The simulator may finish storing after saveSetting has returned, so the value is polled
        // and not read once.
        QTRY_COMPARE(m_sim.hcValue("stored"), 1.0);
        // Overwrites the local copy, so the 6.5 below can only have come from the controller.
        m_h->setFirstHeight(1);
        m_h->getSetting();
        QCOMPARE(m_h->firstHeight(), 6.5);
        QCOMPARE(m_h->followType(), 2);
        QCOMPARE(m_h->firstDelay(), 750);
        QCOMPARE(m_h->jumpSpeed(), 222.222); // thousandths, truncated
        QCOMPARE(m_h->dockHeight(), 12.25);
        m_h->followOff();
        std::atomic<bool> stop{false};
        QCOMPARE(m_h->waitStatus(KHeightController::SDockingFinish, 1, &stop, 5000), KHeightController::WaitDone);
        QCOMPARE(m_h->currentHeight(), 12.25); // the controller docks where it was told
        // a record with a value no command can carry is not sent at all
        m_h->setSettingValue(5, 1e12);
        QCOMPARE(sent([](KHeightController &h) { h.putSetting(); }), QStringList{});
    }

    void statusAndAlarms()
    {
        QVERIFY(link());
        // Two separate alarm words with two bits each: 0x5 has bits 0 and 2 set, 0x41 bits 0 and
        // 6. The getters checked as 0 show that neighbouring bits are not mixed up.
        m_sim.hcFault("alarms", 0x5);
        m_sim.hcFault("status_alarms", 0x41);
        m_h->refreshStatus();
        QCOMPARE(m_h->newUpperLimitAlarm(), 1);
        QCOMPARE(m_h->newLowerLimitAlarm(), 0);
        QCOMPARE(m_h->capZeroAlarm(), 0);
        QCOMPARE(m_h->newMotorAlarm(), 1);
        QCOMPARE(m_h->MotorAlarm(), 1);
        QCOMPARE(m_h->OvertravelAlarm(), 1);
        QCOMPARE(m_h->chcAlarms().size(), 12);
        // polls never reset the latched alarms
        m_h->refreshStatus();
        QCOMPARE(m_h->newUpperLimitAlarm(), 1);
        // Takes effect in the controller, so the local value is expected to drop only after
        // another status reading.
        m_h->resetAlarm();
        m_h->refreshStatus();
        QCOMPARE(m_h->newUpperLimitAlarm(), 0);
        // wrong counts: the values stay as they were
        const double height = m_h->currentHeight();
        m_h->moveStep(3, 10);
        // At 20 times real time, 100 ms gives the card 2 s, so the move is over before the status
        // is read.
        QTest::qWait(100);
        m_sim.hcFault("status_count", 36);
        m_h->refreshStatus();
        // The incomplete reply clears the link state but leaves the old height, although the head
        // has moved. The next complete reply delivers both at once, the height now 3 larger.
        QVERIFY(!m_h->connectState());
        QCOMPARE(m_h->currentHeight(), height);
        m_sim.hcFault("status_count", 0);
        m_h->refreshStatus();
        QVERIFY(m_h->connectState());
        QCOMPARE(m_h->currentHeight(), height + 3);
        QCOMPARE(m_h->calibrationStatus(), -1);
        m_sim.hcFault("motor_off", 1);
        m_h->refreshStatus();
        QVERIFY(!m_h->hardwareEnable());
        // Closing the loop is what switches the motor back on, and the local state learns of it
        // from the following poll.
        m_h->closeLoop();
        m_h->refreshStatus();
        QVERIFY(m_h->hardwareEnable());
    }

    void screenImage()
    {
        QVERIFY(link());
        // The wait lets the head settle first, as the two pictures are fetched one after the other
        // and a changing height could make them differ.
        m_h->followOn(1, 100);
        std::atomic<bool> stop{false};
        QCOMPARE(m_h->waitStatus(KHeightController::SCuttingInPlaceSignal, 1, &stop, 5000),
                 KHeightController::WaitDone);
        const QString expected = m_sim.hcScreen();
        const QList<bool> px = m_h->getImage();
        QCOMPARE(px.size(), 12288);
        int lit = 0;
        for (int i = 0; i < px.size(); ++i) {
            QCOMPARE(px.at(i), expected.at(i) == QLatin1Char('1'));
            // Each lit pixel adds 1. The minimum of 500 keeps two blank pictures from passing as
            // equal.
            lit += px.at(i);
        }
        QVERIFY(lit > 500);
    }

    void reconnectAfterSilence()
    {
        QVERIFY(link());
        QSignalSpy warn(m_h, &KHeightController::notifyWarning);
        m_sim.hcFault("silent", -1);
        // One unanswered poll is enough to set the disconnected state, reset ConnTimeOut to 0 and
        // raise a single warning.
        m_h->refreshStatus();
        QVERIFY(m_h->isDisconnectNet());
        QCOMPARE(m_h->ConnTimeOut(), 0);
        QCOMPARE(warn.count(), 1);
        // nothing goes out, and nothing waits
        QCOMPARE(sent([](KHeightController &h) {
                     h.followOn(1, 1);
                     h.home();
                     std::atomic<bool> stop{false};
                     // Must return at once in spite of its 60 s limit, since no answer can come
                     // over a lost link.
                     QCOMPARE(h.homeAndWait(&stop, 60000), KHeightController::WaitLinkLost);
                 }),
                 QStringList{});
        m_sim.hcFault("silent", 0);
        // The controller answers again, yet the link stays lost: recovery needs the explicit
        // reconnect().
        QVERIFY(m_h->linkLost());
        m_h->reconnect();
        // The connection is made in the background, so both conditions are polled with the event
        // loop running.
        QTRY_VERIFY(m_h->ConnTimeOut() > 0 && m_h->connectState());
        QVERIFY(!m_h->isDisconnectNet());
        QVERIFY(!m_h->linkLost());
        // The state alone would not prove that commands pass again, so one is sent.
        QCOMPARE(sent([](KHeightController &h) { h.home(); }), QStringList{"^PRT_0;"});
    }
};

QTEST_GUILESS_MAIN(TestHeightFunctions)
#include "test_heightfunctions.moc"
