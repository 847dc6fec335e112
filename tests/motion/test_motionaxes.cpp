// Axes on the simulated card's clock: moves reach their counts and report in
// position, limits stop a motor and are counted, every wait ends (in position,
// stop flag, time-out, silent card), the head position follows the poll, and
// output bits written from many threads at once are all kept.
#include "kdeviceconfig.h"
#include "kusersetting.h"
#include "motiontestkit.h"

#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent>

#include <cmath>
#include <thread>
#include <vector>

using namespace motiontest;

// The slots share one manager and one simulated card, and Qt Test runs them in the order they are
// declared, so positions, limit counts and output words carry over from one to the next. Commands
// go out through the manager. Results are read twice, straight from the card with query and from
// the manager's polled values, which lag behind and so are wrapped in waitFor.
class TestMotionAxes : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    KMotionManager *m_mgr = nullptr;

    // Asks the card itself, so the result does not depend on the manager's poll. An answer that is
    // not a number reads as 0.
    int simCount(int motor) { return m_sim.query("#" + QByteArray::number(motor) + "P").toInt(); }
    // The status word as a decimal number. The tests use bit 1 for the + limit, bit 2 for the -
    // limit and 0x10 for in position.
    int simStatus(int motor) { return m_sim.query("#" + QByteArray::number(motor) + "MS").toInt(); }
    void enable(int motor) { m_sim.query("#" + QByteArray::number(motor) + "j/"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        KUserSetting *s = KUserSetting::instance();
        s->setJogAcc(2000);
        s->setJogLowFreq(20);
        m_mgr = KMotionManager::instance();
        // motor 6 runs between switches 20 mm either side of its start
        QVERIFY(startManager(m_sim, "motor6.poslimit=20;motor6.neglimit=-20", 1));
        m_sim.setClock(20);
        // These are the motors the tests really move. Motors 8 and 9 appear only with scripted
        // answers in secondHead.
        for (int motor : {1, 2, 4, 6, 7})
            enable(motor);
    }

    // A move ends at its count with bit 0x10 set; waitAxis sees it, and the
    // poll's positions and the head position follow.
    void movesReachTheirCounts_data()
    {
        QTest::addColumn<int>("motor");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("X to 40.25") << 1 << false << 40.25 << 40250;
        QTest::newRow("Y to 30") << 2 << false << 30.0 << 30000;
        // Relative rows build on the rows before them: Y stands at 30 from the previous row, so 30
        // - 12.5 = 17.5 mm, or 17500 counts.
        QTest::newRow("Y step back 12.5") << 2 << true << -12.5 << 17500;
        QTest::newRow("X back to 0") << 1 << false << 0.0 << 0;
        QTest::newRow("Z step up") << 4 << true << 3.0 << 3000;
    }
    void movesReachTheirCounts()
    {
        QFETCH(int, motor);
        QFETCH(bool, relative);
        QFETCH(double, value);
        QFETCH(int, count);
        // The axis must be at rest first, or a relative step would start from an unknown place.
        QVERIFY(m_mgr->waitAxis(motor, 5000));
        QVERIFY(relative ? m_mgr->moveStep(motor, value) : m_mgr->moveTo(motor, value));
        QVERIFY(m_mgr->waitAxis(motor, 20000));
        QCOMPARE(simCount(motor), count);
        QVERIFY(simStatus(motor) & 0x10);
        // The card counts 1000 to the millimetre, so 40250 counts must be polled as 40.25. The
        // wait is needed because the poll may not have run since the axis stopped.
        QVERIFY(waitFor([&] { return std::fabs(m_mgr->axisPos().value(motor) - count / 1000.0) < 1e-9; }));
        QVERIFY(waitFor([&] { return m_mgr->motorState().value(motor) & 0x10; }));
        if (motor == 1)
            QVERIFY(waitFor([&] { return std::fabs(m_mgr->currentX() - count / 1000.0) < 1e-9; }));
        if (motor == 2)
            QVERIFY(waitFor([&] { return std::fabs(m_mgr->currentY() - count / 1000.0) < 1e-9; }));
    }

    // The head notice goes out when the head moved, not while simulating.
    void headNotice()
    {
        // The spy has to exist before the move starts, or early notices would be missed. Only the
        // last one is compared, since others may arrive on the way.
        QSignalSpy notices(m_mgr, &KMotionManager::notifyLaserHeadPosition);
        QVERIFY(m_mgr->moveTo(1, 5));
        QVERIFY(m_mgr->waitAxis(1, 20000));
        QVERIFY(waitFor([&] { return !notices.isEmpty() && notices.last().at(0).toPointF().x() == 5.0; }));

        // The hooks are fetched, changed in one member and set again, so the other hooks stay as
        // they were.
        KMotionManager::MachineHooks hooks = KMotionManager::machineHooks();
        hooks.isSimulating = [] { return true; };
        KMotionManager::setMachineHooks(hooks);
        notices.clear();
        QVERIFY(m_mgr->moveTo(1, 7));
        QVERIFY(m_mgr->waitAxis(1, 20000));
        QVERIFY(waitFor([&] { return m_mgr->currentX() == 7.0; }));
        // The position has already arrived here. The pause runs the event loop for some more
        // polls, so that a late notice would still be counted.
        QTest::qWait(60);
        QCOMPARE(notices.count(), 0);
        hooks.isSimulating = nullptr;
        KMotionManager::setMachineHooks(hooks);
    }

    // With double interpolation the second head follows the axes its indexes
    // choose.
    void secondHead()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setXPlatformAxisMainMoterNum(8);
        s->setYPlatformAxisMainMoterNum(9);
        // Called after the motor numbers change, and again after they are put back at the end, so
        // that the manager works with the new assignment.
        m_mgr->setAxisReflect();
        s->setEnableDoubleInterp(true);
        s->setCurrentXAxisIndex(0);
        s->setCurrentPlatformIndex(0);
        s->setP2CurrentXAxisIndex(1);
        s->setP2CurrentPlatformIndex(1);
        // Only PACT carries a position while PCMD stays 0, so the expected values can come only
        // from the actual position: 4000 counts give 4.0 and -2500 give -2.5. MSTS:16 is the
        // in-position bit 0x10.
        m_sim.scriptAnswer("#8MI", "MSTS:16 PCMD:0 PACT:4000 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0");
        m_sim.scriptAnswer("#9MI", "MSTS:16 PCMD:0 PACT:-2500 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0");
        QVERIFY(waitFor([&] { return m_mgr->currentX2() == 4.0 && m_mgr->currentY2() == -2.5; }));
        m_sim.removeScript("#8MI");
        m_sim.removeScript("#9MI");
        s->setEnableDoubleInterp(false);
        s->setXPlatformAxisMainMoterNum(-1);
        s->setYPlatformAxisMainMoterNum(0);
        m_mgr->setAxisReflect();
    }

    // A limit switch stops the motor; the card counts the touch and the poll
    // publishes the count and the limit bit.
    void limitsStopAndCount_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("positive");
        // The directions alternate, so each row after the first starts at the opposite switch and
        // has the full 40 mm to travel.
        QTest::newRow("jog to the + limit") << "jog" << true;
        QTest::newRow("jog to the - limit") << "jog" << false;
        QTest::newRow("+ limit at a speed") << "speed" << true;
        QTest::newRow("- limit at a speed") << "speed" << false;
    }
    void limitsStopAndCount()
    {
        QFETCH(QString, how);
        QFETCH(bool, positive);
        // The counts add up over the rows, as each switch is touched by a jog row and by a speed
        // row. The check is therefore for one more than before, not for a fixed number.
        const int before = positive ? m_mgr->posLimitUnexpectCount().value(6) : m_mgr->negLimitUnexpectCount().value(6);
        if (how == QLatin1String("jog"))
            QVERIFY(positive ? m_mgr->moveToPositivelimit(6) : m_mgr->moveToNegativelimit(6));
        else
            QVERIFY(positive ? m_mgr->moveToPositivelimit(6, 50) : m_mgr->moveToNegativelimit(6, 50));
        QVERIFY(m_mgr->waitAxis(6, 20000));
        QCOMPARE(simCount(6), positive ? 20000 : -20000);
        const int bit = positive ? 1 : 2;
        QVERIFY(simStatus(6) & bit);
        // Count and limit bit must both show in the polled values. Both are read again on each
        // try.
        QVERIFY(waitFor([&] {
            const int n = positive ? m_mgr->posLimitUnexpectCount().value(6) : m_mgr->negLimitUnexpectCount().value(6);
            return n == before + 1 && (m_mgr->motorState().value(6) & bit);
        }));
    }

    void stopEndsAContinuousJog()
    {
        // The limit rows left motor 6 on its - switch, so it is first brought back to the middle,
        // 20 mm from either end.
        QVERIFY(m_mgr->moveTo(6, 0));
        QVERIFY(m_mgr->waitAxis(6, 20000));
        m_sim.setClock(1); // the jog is caught well before its switch
        // A known value is written before the jog, so that the read at the end can tell whether
        // the manager restored it.
        m_sim.query("i615=0");
        QVERIFY(m_mgr->moveToPositivelimit(6));
        QTest::qWait(5);
        m_mgr->stopMoving(6);
        QVERIFY(m_mgr->waitAxis(6, 20000));
        // A count below 20000 and a clear + limit bit show that the stop command ended the jog,
        // not the switch.
        QVERIFY(simCount(6) < 20000);
        QVERIFY(!(simStatus(6) & 1));
        QCOMPARE(m_sim.query("i615"), QStringLiteral("0.0000")); // put back
        m_sim.setClock(20);
    }

    // Every wait ends: on the caller's stop flag, on its time-out, and when
    // the card stops answering.
    void waitsEnd_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        // The lower bound catches a wait that ends too early, the upper one a wait that ends for
        // another reason. The stop and silent rows run with a 60000 ms time-out, far beyond their
        // upper bounds.
        QTest::newRow("stop flag") << "stop" << 100 << 1500;
        QTest::newRow("time-out") << "timeout" << 300 << 1500;
        QTest::newRow("silent card") << "silent" << KMotionManager::CardSilenceMs << KMotionManager::CardSilenceMs + 1500;
        QTest::newRow("axis 0") << "axis0" << 0 << 50;
    }
    void waitsEnd()
    {
        QFETCH(QString, reason);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        // motor 7 jogs on without an end
        QVERIFY(m_mgr->moveToPositivelimit(7));
        std::atomic<bool> stop{false};
        // Scripted only after the jog has been started, so the start itself still gets real
        // answers.
        if (reason == QLatin1String("silent"))
            m_sim.scriptAnswer("#7MS", "");
        std::thread stopper;
        if (reason == QLatin1String("stop"))
            stopper = std::thread([&stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                stop = true;
            });
        QElapsedTimer t;
        t.start();
        const int axis = reason == QLatin1String("axis0") ? 0 : 7;
        const bool done = m_mgr->waitAxis(axis, stop, QString(), reason == QLatin1String("timeout") ? 300 : 60000);
        const qint64 ms = t.elapsed();
        // The thread holds a reference to the local flag, and destroying a joinable thread ends
        // the program. It is joined before any check, because a failing check returns from the
        // slot at once.
        if (stopper.joinable())
            stopper.join();
        // The script is removed and the endless jog ended before the checks, so a failed row does
        // not disturb the next one.
        m_sim.removeScript("#7MS");
        enable(7);
        QVERIFY(!done);
        QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
    }

    void waitLogsItsText()
    {
        QVERIFY(m_mgr->moveTo(1, 1));
        // Cleared after the move is ordered, so the text found below was logged during the wait.
        clearMessages();
        const std::atomic<bool> stop{false};
        QVERIFY(m_mgr->waitAxis(1, stop, QStringLiteral("等待X轴"), 20000));
        QVERIFY(infos().contains(QStringLiteral("等待X轴")));
    }

    // The move-and-wait returns at the target, and ends in its thrown text
    // otherwise.
    void moveAndWait_data()
    {
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("throws");
        QTest::newRow("reached") << QPointF(60, 40) << "" << false;
        // The head stands near (60, 40) after the first row, so (0, 0) is a real move that the
        // flag must prevent or break off.
        QTest::newRow("stop flag set on entry") << QPointF(0, 0) << "stopped" << true;
        QTest::newRow("stop flag set while moving") << QPointF(1400, 40) << "stop" << true;
        QTest::newRow("time-out") << QPointF(1400, 2000) << "timeout" << true;
        QTest::newRow("NaN target") << QPointF(qQNaN(), 0) << "" << true;
        QTest::newRow("silent card") << QPointF(1400, 2000) << "silent" << true;
    }
    void moveAndWait()
    {
        QFETCH(QPointF, target);
        QFETCH(QString, reason);
        QFETCH(bool, throws);
        KUserSetting::instance()->setJogAcc(50); // slow enough to be caught on the way
        // "stopped" sets the flag before the call, while "stop" leaves it clear and lets the
        // thread set it 100 ms later.
        std::atomic<bool> stop{reason == QLatin1String("stopped")};
        std::thread stopper;
        if (reason == QLatin1String("stop"))
            stopper = std::thread([&stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                stop = true;
            });
        if (reason == QLatin1String("silent")) {
            // The MI answers of motors 1 to 12 are all replaced, unlike waitsEnd, which scripts
            // the status query of a single motor.
            for (int n = 1; n <= 12; ++n)
                m_sim.scriptAnswer("#" + QByteArray::number(n) + "MI", "");
        }
        QString thrown;
        QElapsedTimer t;
        t.start();
        try {
            m_mgr->moveToXYAndWait(target, stop, true, reason == QLatin1String("timeout") ? 300 : 60000);
        } catch (const QString &text) {
            thrown = text;
        }
        const qint64 ms = t.elapsed();
        if (stopper.joinable())
            stopper.join();
        // Scripts, acceleration and both axes are put right before the checks. A thrown text does
        // not prove that the axes are at rest, so they are stopped and waited for.
        m_sim.clearScripts();
        KUserSetting::instance()->setJogAcc(2000);
        m_mgr->stopMoving(1);
        m_mgr->stopMoving(2);
        QVERIFY(m_mgr->waitAxis(1, 20000) && m_mgr->waitAxis(2, 20000));
        // Every failing row must end in the same text. An empty string means that nothing was
        // thrown.
        QCOMPARE(thrown, throws ? QStringLiteral("jog运动停止") : QString());
        QVERIFY(ms < 10000);
        if (!throws)
            QVERIFY(QLineF(QPointF(m_mgr->currentX(), m_mgr->currentY()), target).length() < 10);
        // The silent row may have cost the connection, and the following tests need a card that
        // answers.
        QVERIFY(waitFor([&] { return m_mgr->connectState(); }));
    }

    // Eight threads switch their own bit of one word on and off; with the
    // polls running and a slow card no bit is lost.
    void eightThreadsKeepEveryBit_data()
    {
        QTest::addColumn<int>("firstNumber");
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("general outputs 0..7") << 0 << QByteArray("*GPOUT1");
        QTest::newRow("general outputs 20..27") << 20 << QByteArray("*GPOUT1");
        QTest::newRow("board 1 low word") << 40 << QByteArray("*L32EXOUT1");
        QTest::newRow("board 1 high word") << 84 << QByteArray("*H24EXOUT1");
    }
    void eightThreadsKeepEveryBit()
    {
        QFETCH(int, firstNumber);
        QFETCH(QByteArray, word);
        m_sim.query(word + "=0");
        // A slow card widens the gap between reading a word and writing it back, so threads that
        // were not kept apart would overwrite each other's bits.
        m_sim.setFault("latency", 1);
        std::vector<std::thread> threads;
        for (int k = 0; k < 8; ++k) {
            // k is captured by value, since the loop changes it while the threads run.
            threads.emplace_back([this, k, firstNumber] {
                for (int round = 0; round < 6; ++round) {
                    m_mgr->setAllOutputPinStateByInt(firstNumber + k, 1);
                    m_mgr->setAllOutputPinStateByInt(firstNumber + k, 0);
                }
                // Each thread ends with its bit on, so all eight bits must be set at the end,
                // whatever the order of the writes.
                m_mgr->setAllOutputPinStateByInt(firstNumber + k, 1);
            });
        }
        for (auto &t : threads)
            t.join();
        m_sim.setFault("latency", 0);
        // Numbers from 32 on go to the extension words, 32 bits each. Number 84 gives (84 - 32) %
        // 32 = 20, so bits 20 to 27 of the high word are expected; number 40 gives bits 8 to 15 of
        // the low word.
        const int first = firstNumber < 32 ? firstNumber : (firstNumber - 32) % 32;
        QCOMPARE(quint32(m_sim.query(word).toInt()), quint32(0xFFu) << first);
        m_sim.query(word + "=0");
    }

    // The general word is also reached through single pins and the
    // extension word through its own pin slot; mixed writers keep every bit.
    void mixedWritersKeepEveryBit()
    {
        m_sim.query("*L32EXOUT1=0");
        m_sim.query("*GPOUT1=0");
        m_sim.setFault("latency", 1);
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k) {
            threads.emplace_back([this, k] {
                for (int round = 0; round < 5; ++round) {
                    // Two routes share each word: this one sets extension bits 0 to 3 and numbers
                    // 36 to 39 set bits 4 to 7, together 0xFF. In the general word, pins 0 to 3
                    // and names 8 to 11 make 0xF0F.
                    m_mgr->setExOutputPinState(k, true);
                    m_mgr->setAllOutputPinStateByInt(36 + k, 1);
                    m_mgr->setOutputPinState(k, true);
                    m_mgr->setAllOutputPinStateByName(QString::number(8 + k), 1);
                }
            });
        }
        for (auto &t : threads)
            t.join();
        m_sim.setFault("latency", 0);
        QCOMPARE(m_sim.query("*L32EXOUT1").toInt(), 0xFF);
        QCOMPARE(m_sim.query("*GPOUT1").toInt(), 0xF0F);
        m_sim.query("*L32EXOUT1=0");
        m_sim.query("*GPOUT1=0");
    }

    // A worker's request to switch an output is carried out on the
    // manager's thread.
    void workerRequestsReachTheCard()
    {
        m_sim.query("*GPOUT1=0");
        // waitForFinished covers only the emitting. The outputs are switched later on the
        // manager's thread, so the card is asked repeatedly.
        QtConcurrent::run([this] {
            emit m_mgr->notifySetOutputPinState(2, true);
            emit m_mgr->notifySetAllOutputPinStateByName(QStringLiteral("4"), 1);
            emit m_mgr->notifySetAllOutputPinStateByInt(33, 1);
        }).waitForFinished();
        // Pin 2 and name "4" give 4 + 16 = 0x14 in the general word. Number 33 is bit 1 of the
        // extension word, hence 2.
        QVERIFY(waitFor([&] { return m_sim.query("*GPOUT1").toInt() == 0x14 && m_sim.query("*L32EXOUT1").toInt() == 2; }));
        QtConcurrent::run([this] { emit m_mgr->notifySetOutputStateInner(0); }).waitForFinished();
        QVERIFY(waitFor([&] { return m_sim.query("*GPOUT1").toInt() == 0; }));
        m_sim.query("*L32EXOUT1=0");
    }

    void cleanupTestCase()
    {
        m_sim.setClock(1);
        m_mgr->shutdown();
        // Checked after shutdown, so that the commands sent while closing are covered too.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

// Starts an application object without a GUI. The polls, queued signals and waits need its event
// loop, but no display.
QTEST_GUILESS_MAIN(TestMotionAxes)
#include "test_motionaxes.moc"
