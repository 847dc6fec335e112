// Ending a Cut job early on the simulated card: the operator's stop in the
// middle of a unit, and card faults injected while a unit runs. Either way the
// laser goes off, the buffer is closed, the gas is off, the reason is logged,
// and the next job runs.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "entity/kentitycircle.h"
#include "entity/kentitypolyline.h"
#include "motion/bufferlink.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "cutjobfixture.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>

using namespace cutjob;

class TestCutJobStop : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // A small square cut first, then a large circle that takes seconds.
    QList<KEntityHandle> placeJob()
    {
        QList<KEntityHandle> list{square(10, 10, 10), circle(100, 100, 50)};
        cutjob::placeJob(list);
        return list;
    }

    bool laserOn() { return m_sim.query("laser") != QStringLiteral("0,0"); }

    bool circleUnderWay(double mm)
    {
        const std::vector<mccsim::Path> t = m_sim.laserTrace(1, 1);
        return t.size() >= 2 && laserOn() && pathLength(t.back()) > mm;
    }

    void checkSafeEnd() { cutjob::checkSafeEnd(m_sim); }

    bool drivesReady()
    {
        const QList<int> st = KMotionManager::instance()->motorState();
        return KMotionManager::instance()->connectState() && (st.value(1) & 32) && (st.value(2) & 32);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 1));
        setLineSpeed(40);
    }

    // A test that failed half-way leaves no fault behind for the next.
    void init()
    {
        QCOMPARE(m_sim.setFault("silent", 0), 0);
        QCOMPARE(m_sim.setFault("latency", 0), 0);
        KUserSetting::instance()->setIoAirOn(-1);
        QVERIFY(waitFor([&] { return drivesReady(); }, 60000));
    }

    // The operator stops while the circle is being cut.
    void stopInsideUnit_data()
    {
        QTest::addColumn<bool>("pcInterpolation");
        QTest::newRow("card interpolation") << false;
        QTest::newRow("PC interpolation") << true;
    }
    void stopInsideUnit()
    {
        QFETCH(bool, pcInterpolation);
        KUserSetting::instance()->setUpperInterpolartion(pcInterpolation);
        const QList<KEntityHandle> job = placeJob();
        m_sim.clearTraces();
        m_sim.clearLog();
        KDeviceJournal::clear();
        KCutter *cutter = KCutter::instance();
        const int countBefore = cutter->currentCutCount();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QVERIFY(waitFor([&] { return circleUnderWay(20); }, 60000));

        m_sim.clearLog();
        cutter->stop();
        // When stop returns, the job's stop flag is set: what the card hears
        // from here on is the job's answer to it.
        const int stopped = m_sim.commandLog().size();
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QStringLiteral("电机缓冲停止：执行指令时停止"));

        // The stop was seen at the next state poll of the buffer: the buffer
        // closes within the poll cycle in flight and the one after it. Each
        // cycle asks the state twice (the wait's own query and the queue count
        // of the streaming step), so at most four state queries after the
        // stop. (Until stop has set the flag the job keeps polling at its
        // pace, however long the caller's thread is held up on a loaded
        // machine: those polls are no answer to the stop.) The card program
        // was halted before the buffer was closed.
        const QStringList log = m_sim.commandLog();
        int polls = 0;
        int closed = -1;
        for (int i = 0; i < log.size(); ++i) {
            if (log.at(i).contains(QLatin1String("close buffer"))) {
                closed = i;
                break;
            }
            if (i >= stopped && log.at(i).endsWith(QLatin1String("PR")))
                ++polls;
        }
        QVERIFY(closed >= 0);
        const int halted = log.indexOf(QStringLiteral("R"));
        QVERIFY2(halted >= 0 && halted < closed, qPrintable(QString::number(halted)));
        QVERIFY2(polls <= 4, qPrintable(QString::number(polls)));

        // The breakpoint is where the laser went off.
        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        QVERIFY(traced.size() >= 2);
        const mccsim::P off = traced.back().back();
        const QPointF bp = KCuttingManager::instance()->breakPointPosition();
        QVERIFY2(std::hypot(bp.x() - off.x, bp.y() - off.y) < 1.0,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(bp.x()).arg(bp.y()).arg(off.x).arg(off.y)));
        // The square was cut, the circle not.
        QVERIFY(job[0]->testState(KEntity::CutDoneState));
        QVERIFY(!job[1]->testState(KEntity::CutDoneState));
        const CutUnit &u = KCutPathQuene::instance()->unitAt(KCutPathQuene::instance()->unitCursor(), nullptr);
        QVERIFY(u.isValid);
        QVERIFY(u.cutLength > 0 && u.cutLength < u.length);
        QCOMPARE(cutter->currentCutCount(), countBefore);
        QVERIFY(KDeviceJournal::entries().contains(QStringLiteral("job ended: 电机缓冲停止：执行指令时停止")));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd();
    }

    // A card fault while the circle is being cut ends the job with its text.
    void cardFault_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("limit touch") << QByteArray("limit_touch") << QStringLiteral("限位");
        QTest::newRow("drive disabled") << QByteArray("disable") << QStringLiteral("掉使能");
        QTest::newRow("link lost") << QByteArray("link") << QString();
    }
    void cardFault()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, messagePart);
        KUserSetting::instance()->setUpperInterpolartion(false);
        const QList<KEntityHandle> job = placeJob();
        m_sim.clearTraces();
        KDeviceJournal::clear();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QVERIFY(waitFor([&] { return circleUnderWay(10); }, 60000));
        if (fault == "link")
            m_sim.setFault("disconnect_after", 0);
        else
            QCOMPARE(m_sim.motorFault(1, fault, 1), 0);
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        const QString message = ended.first().first().toString();
        QVERIFY2(!message.isEmpty(), "the job must end with its reason");
        if (!messagePart.isEmpty())
            QVERIFY2(message.contains(messagePart), qPrintable(message));
        QVERIFY(KDeviceJournal::entries().contains(QStringLiteral("job ended: ") + message));
        QVERIFY(!job[1]->testState(KEntity::CutDoneState));
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        QVERIFY(!KLaserDevice::instance()->isLaserOn());
        QVERIFY(!KAirDevice::instance()->isAirOn());
        QVERIFY(!cutter->isRunning());
        if (fault == "link") {
            m_sim.setReachable(1, true);
            QVERIFY(KMotionManager::instance()->boradReConnect());
        } else {
            KMotionManager::instance()->getResponse(QStringLiteral("#1ja"));
        }
        QVERIFY(waitFor([&] { return drivesReady(); }, 60000));
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));

        // The program stays usable: the next job cuts the drawing.
        const QList<KEntityHandle> again = placeJob();
        QSignalSpy ended2(cutter, &KCutter::jobEnded);
        setLineSpeed(200);
        cutter->cut();
        QVERIFY(ended2.wait(120000) || !ended2.isEmpty());
        setLineSpeed(40);
        QCOMPARE(ended2.first().first().toString(), QString());
        QVERIFY(again[0]->testState(KEntity::CutDoneState));
        QVERIFY(again[1]->testState(KEntity::CutDoneState));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd();
    }

    // The card goes silent while the circle is cut: it still executes what it
    // is sent but answers nothing. The job ends on the silence, and the halt,
    // buffer close, laser-off and gas-off lines reach the card all the same,
    // so that its laser is off and the rest of the program does not run; once
    // the card answers again they are sent once more. The board gas device
    // switches its gas off through the analog output, and with a valve also
    // through a card output, whose word the silent card cannot report.
    void silentCard_data()
    {
        QTest::addColumn<int>("valve"); // the gas valve's output; -1: none
        QTest::newRow("analog gas") << -1;
        QTest::newRow("gas valve on an output") << 6;
    }
    void silentCard()
    {
        QFETCH(int, valve);
        KUserSetting::instance()->setUpperInterpolartion(false);
        KUserSetting::instance()->setIoAirOn(valve);
        auto valveOpen = [&] { return valve >= 0 && (m_sim.query("*GPOUT1").toInt() >> valve & 1) != 0; };
        const QList<KEntityHandle> job = placeJob();
        m_sim.clearTraces();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QVERIFY(waitFor([&] { return circleUnderWay(10); }, 60000));
        QCOMPARE(valveOpen(), valve >= 0);
        m_sim.clearLog();
        QCOMPARE(m_sim.setFault("silent", -1), 0);
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        const QString message = ended.first().first().toString();
        QVERIFY2(message.contains(QStringLiteral("板卡无应答")), qPrintable(message));

        // the gas goes off through its analog output on the board gas device
        const QStringList safe{QStringLiteral("R"), QStringLiteral("close buffer"), QStringLiteral("SPWM CLOSE"),
                               QStringLiteral("#4D0")};
        auto allSent = [&safe](const QStringList &log) {
            for (const QString &line : safe) {
                if (!log.contains(line))
                    return false;
            }
            return true;
        };
        // within two seconds of the job's end (they went before it)
        QVERIFY(waitFor([&] { return allSent(m_sim.commandLog()) && !laserOnAtCard(m_sim) && !valveOpen(); }, 2000));
        const QStringList log = m_sim.commandLog();
        QVERIFY(log.indexOf(QStringLiteral("R")) < log.indexOf(QStringLiteral("close buffer")));
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QCOMPARE(m_sim.query("PR"), QStringLiteral("0,I,0,0")); // the rest of the program is gone
        QVERIFY(!job[1]->testState(KEntity::CutDoneState));

        // The card answers again: the safety lines go once more.
        m_sim.clearLog();
        QCOMPARE(m_sim.setFault("silent", 0), 0);
        QVERIFY2(waitFor([&] { return allSent(m_sim.commandLog()); }, 20000),
                 qPrintable(m_sim.commandLog().join(QLatin1Char(' '))));
        QVERIFY(waitFor([&] { return drivesReady(); }, 60000));
        QVERIFY(!valveOpen());
        KUserSetting::instance()->setIoAirOn(-1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd();
    }

    // Stop on a slow card waits only for what makes the machine safe: from
    // the stop's halt to the end of the job the card hears the safety lines,
    // the job's own last buffer-state queries and the position of its
    // breakpoint, and no status poll; the rest follows.
    void stopOnSlowCard()
    {
        KUserSetting::instance()->setUpperInterpolartion(false);
        placeJob();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        std::atomic<int> atEnd{-1};
        const QMetaObject::Connection c = connect(
            cutter->cuttingProcess(), &KCuttingProcess::jobEnded, this,
            [&] { atEnd = m_sim.commandLog().size(); }, Qt::DirectConnection);
        cutter->cut();
        QVERIFY(waitFor([&] { return circleUnderWay(10); }, 60000));
        QCOMPARE(m_sim.setFault("latency", 200), 0);
        m_sim.clearLog();
        cutter->stop();
        const bool done = ended.wait(180000) || !ended.isEmpty();
        QCOMPARE(m_sim.setFault("latency", 0), 0);
        disconnect(c);
        QVERIFY(done);
        QVERIFY(atEnd >= 0);
        const QStringList log = m_sim.commandLog().mid(0, atEnd);
        const int halted = log.indexOf(QStringLiteral("R"));
        QVERIFY(halted >= 0);
        // From the halt to the last safety line: what the stop itself sent
        // before the machine was safe. The position polls and the job's own
        // end that follow once it is safe are not the stop's to keep short.
        int lastSafe = halted;
        for (const QString &line : {QStringLiteral("close buffer"), QStringLiteral("SPWM CLOSE"), QStringLiteral("#4D0")})
            lastSafe = std::max(lastSafe, int(log.lastIndexOf(line)));
        const QStringList heard = log.mid(halted, lastSafe - halted + 1);
        // halt, buffer close, laser off (the heads' off lines, the pulse
        // output and its analog power), gas off (analog pressure)
        const QStringList safe{QStringLiteral("R"),          QStringLiteral("close buffer"), QStringLiteral("M2"),
                               QStringLiteral("M4"),         QStringLiteral("SPWM CLOSE"),   QStringLiteral("#3D0"),
                               QStringLiteral("#4D0")};
        QStringList others;
        for (const QString &line : heard) {
            if (!safe.contains(line))
                others << line;
        }
        const QString shown = heard.join(QLatin1Char(' '));
        // The polling thread may take the card between two of the stop's
        // lines (each call holds the link for one exchange only): no more
        // polls than there are gaps between the safety lines.
        QVERIFY2(others.size() <= heard.size() - others.size() - 1, qPrintable(shown));
        // the polls: the buffer state, the position and a motor's state
        const QRegularExpression motorState(QStringLiteral("^#\\d+MI$"));
        for (const QString &line : others)
            QVERIFY2(line == QLatin1String("PR") || line == QLatin1String("CSP1") || motorState.match(line).hasMatch(),
                     qPrintable(shown));
        for (const QString &line : {QStringLiteral("close buffer"), QStringLiteral("SPWM CLOSE"), QStringLiteral("#4D0")})
            QVERIFY2(heard.contains(line), qPrintable(line));
        QVERIFY(heard.indexOf(QStringLiteral("close buffer")) < heard.indexOf(QStringLiteral("#4D0")));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd();
    }
};

QTEST_GUILESS_MAIN(TestCutJobStop)
#include "test_cutjobstop.moc"
