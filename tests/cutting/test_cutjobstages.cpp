// The stages of a Cut job around each unit, the parameter caches, the
// planned-count stop, the return point after a file, the stop-aware wait and
// the curve tables, on the simulated card.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "motion/motiontestkit.h"
#include "cutjobfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The entries of the journal that name a stage or a device call of the unit
// stages, without the pressure calls (sent as pool tasks).
QStringList stageEntries(const QStringList &journal)
{
    QStringList out;
    for (const QString &e : journal) {
        // The pressure entries also begin with "gas ", so they must be dropped before the prefix
        // test below, which would otherwise keep them. Their place among the stages is not fixed,
        // and the order checks compare exact runs of entries.
        if (e.startsWith(QLatin1String("gas pressure")))
            continue;
        // The motion entry is matched whole, the others by prefix because a stage name, a gas
        // state or a power value follows. Journal order is kept.
        if (e.startsWith(QLatin1String("hook ")) || e.startsWith(QLatin1String("gas ")) || e == QLatin1String("motion")
            || e.startsWith(QLatin1String("laser power")))
            out << e;
    }
    return out;
}

} // namespace

using namespace cutjob;

// The tests share one simulated card and the program's singletons, so a setting changed in one
// test reaches the next unless it is put back. Most tests follow one path: set the layer or user
// settings, place a drawing, clear the records to be checked, run the job to its end, then compare
// its message, the journal and what the card received.
class TestCutJobStages : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    QString runJob() { return runCutJob(); }

private slots:
    void initTestCase()
    {
        // A failure in this function makes Qt Test skip all the tests, so none of them runs
        // against a card that did not load or a machine that did not start.
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        // endOfJobLine reads the captured infos and warnings, so the capture has to be in place
        // before any job runs.
        motiontest::captureMessages();
        // Layer 1 is the layer the tests adjust. Its power of 60 is the number unitStageOrder
        // expects in the "laser power 60" entry.
        setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, 1, 100.0);
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 1, 60.0);
    }

    // Per unit: empty move, gas, parameters, the cut, after-cut; the second
    // unit of the same layer sends no pulse setup again once the first
    // look-ahead unit has begun the job.
    void unitStageOrder()
    {
        KUserSetting::instance()->setUpperInterpolartion(true);
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        // Both records are emptied after the drawing is placed, so the positions and counts
        // checked below come from this job alone.
        KDeviceJournal::clear();
        m_sim.clearLog();
        const QString message = runJob();
        // Put back before the first check: a failing QCOMPARE returns from the test at once and
        // would leave the setting on for the tests after it.
        KUserSetting::instance()->setUpperInterpolartion(false);
        QCOMPARE(message, QString());
        const QStringList e = stageEntries(KDeviceJournal::entries());
        // The eight entries one unit must leave, in order. Gas comes on before the parameters are
        // set, and goes off only after the motion and the after-cut hook.
        const QStringList unit{QStringLiteral("hook 空移前"),      QStringLiteral("gas on"),
                               QStringLiteral("hook 切割前设置参数"), QStringLiteral("laser power 60"),
                               QStringLiteral("hook 切割前"),      QStringLiteral("motion"),
                               QStringLiteral("hook 切割后设置参数"), QStringLiteral("gas off")};
        const int first = e.indexOf(unit.first());
        QVERIFY2(first >= 0, qPrintable(e.join(QLatin1Char('|'))));
        // The two units must follow each other without a gap: if the first starts at entry 5, it
        // fills entries 5 to 12 and the second 13 to 20. An extra or missing entry in either one
        // shifts the rest and fails the comparison.
        QCOMPARE(e.mid(first, unit.size()), unit);
        QCOMPARE(e.mid(first + unit.size(), unit.size()), unit);
        // job frame around the units
        QVERIFY(e.indexOf(QStringLiteral("hook 切割流程进入")) < e.indexOf(QStringLiteral("hook 文件开始")));
        QVERIFY(e.indexOf(QStringLiteral("hook 起始参数设置")) < first);
        QVERIFY(e.lastIndexOf(QStringLiteral("hook 结束参数设置")) > e.lastIndexOf(QStringLiteral("motion")));
        QVERIFY(e.lastIndexOf(QStringLiteral("hook 切割流程退出")) > e.lastIndexOf(QStringLiteral("hook 文件结束并回零后")));

        // the pulse setup went out once for the two units of one layer
        int pwm = 0;
        for (const QString &c : m_sim.commandLog())
            pwm += c.contains(QLatin1String("G12X")) ? 1 : 0;
        QCOMPARE(pwm, 1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A layer without laser-off delay ends each unit with an immediate "M2".
    void laserOffDelay_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<bool>("immediateOff");
        QTest::newRow("no delay") << 0.0 << true;
        QTest::newRow("100 ms") << 100.0 << false;
    }
    void laserOffDelay()
    {
        QFETCH(double, delay);
        QFETCH(bool, immediateOff);
        setLayerEntry<double>(&KProcessParameterBase::laserOffDelay, &KProcessParameterBase::setLaserOffDelay, 1, delay);
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        m_sim.clearLog();
        QCOMPARE(runJob(), QString());
        int bare = 0;
        // The whole line is compared, so an "M2" that is part of a longer command does not count.
        for (const QString &c : m_sim.commandLog())
            bare += c == QLatin1String("M2") ? 1 : 0;
        // Two squares make two units, so two bare lines are expected without a delay and none with
        // 100 ms.
        QCOMPARE(bare, immediateOff ? 2 : 0);
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The planned count stops the pass before anything moves.
    void planCount_data()
    {
        QTest::addColumn<int>("planType");
        QTest::addColumn<QString>("message");
        QTest::newRow("plan enforced") << 1 << QStringLiteral("已达到切割次数");
        QTest::newRow("plan not enforced") << 0 << QString();
    }
    void planCount()
    {
        QFETCH(int, planType);
        QFETCH(QString, message);
        KCutter *cutter = KCutter::instance();
        // Five cuts done out of five planned: the plan is already reached when the job starts, and
        // only the plan type decides whether that stops it.
        cutter->setCurrentCutCount(5);
        cutter->setPlanCutCount(5);
        cutter->setCutFinashPlanType(planType);
        QSignalSpy outOfPlan(cutter, &KCutter::notifyOutOfCutPlan);
        const KEntityHandle e = square(10, 10, 10);
        placeJob({e});
        m_sim.clearTraces();
        QCOMPARE(runJob(), message);
        // The plan type doubles as the expected number of signals: 1 gives one notice, 0 gives
        // none.
        QCOMPARE(outOfPlan.count(), planType);
        // With the plan enforced the square stays uncut, the laser leaves no trace and the count
        // stays at 5. Otherwise there is one trace and the count goes to 6.
        QCOMPARE(e->testState(KEntity::CutDoneState), planType == 0);
        QCOMPARE(int(m_sim.laserTrace(1, 1).size()), planType == 0 ? 1 : 0);
        QCOMPARE(cutter->currentCutCount(), planType == 0 ? 6 : 5);
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        cutter->setCutFinashPlanType(0);
        cutter->setCurrentCutCount(0);
    }

    // The end of a job says "完成" only for a job that ran to its end; a job
    // ended by a thrown text says why it did not complete.
    void endOfJobLine_data()
    {
        QTest::addColumn<QString>("i10");
        QTest::addColumn<int>("planType");
        QTest::addColumn<QString>("message");
        QTest::newRow("ran to its end") << "1000" << 0 << QString();
        // The refusal needs both the low i10 value and PC interpolation, which the test switches
        // on for every row.
        QTest::newRow("card refuses PC interpolation") << "100" << 0 << QStringLiteral("i10过小，无法插补");
        QTest::newRow("planned count reached") << "1000" << 1 << QStringLiteral("已达到切割次数");
    }
    void endOfJobLine()
    {
        QFETCH(QString, i10);
        QFETCH(int, planType);
        QFETCH(QString, message);
        KCutter *cutter = KCutter::instance();
        cutter->setCurrentCutCount(5);
        cutter->setPlanCutCount(5);
        cutter->setCutFinashPlanType(planType);
        m_sim.query(("i10=" + i10).toLatin1());
        KUserSetting::instance()->setUpperInterpolartion(true);
        placeJob({square(10, 10, 10)});
        // Cleared just before the run, so that the single end line counted below belongs to this
        // job.
        motiontest::clearMessages();
        const QString ended = runJob();
        // Interpolation, the card's i10 and the cutter's plan are all restored before the first
        // check, since a failed check leaves the function and the next row would start from wrong
        // values.
        KUserSetting::instance()->setUpperInterpolartion(false);
        m_sim.query("i10=1000");
        cutter->setCutFinashPlanType(0);
        cutter->setCurrentCutCount(0);
        QCOMPARE(ended, message);
        // The pattern is anchored at both ends because "切割未完成" also contains "完成"; a plain text
        // filter would count such a line as a completed job.
        const QStringList done = motiontest::infos().filter(QRegularExpression(QStringLiteral("^完成$")));
        const QStringList notDone = motiontest::warnings().filter(QStringLiteral("切割未完成"));
        if (message.isEmpty()) {
            QCOMPARE(done.size(), 1);
            QVERIFY(notDone.isEmpty());
        } else {
            QVERIFY2(done.isEmpty(), qPrintable(motiontest::infos().join(QLatin1Char('|'))));
            // Comparing the whole list demands exactly one warning, made of the prefix and the
            // same text the job ended with.
            QCOMPARE(notDone, QStringList{QStringLiteral("切割未完成：") + message});
        }
        checkSafeEnd(m_sim);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Where the head goes after the file.
    void returnPoint_data()
    {
        QTest::addColumn<int>("retType");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QPointF>("target");
        QTest::newRow("unloading position") << 0 << 0 << QPointF(150, 60);
        QTest::newRow("work origin") << 1 << 0 << QPointF(5, 7);
        QTest::newRow("job start") << 2 << 0 << QPointF(10, 10);
        QTest::newRow("job end") << 3 << 0 << QPointF(40, 10); // the closed square ends where it starts
        QTest::newRow("machine origin") << 4 << 0 << QPointF(0, 0);
        QTest::newRow("tag point 1") << 5 << 1 << QPointF(80, 90);
        // A type outside the known ones is expected to send the head to the machine origin, not to
        // leave it at the end of the cut.
        QTest::newRow("unknown type") << -3 << 0 << QPointF(0, 0);
    }
    void returnPoint()
    {
        QFETCH(int, retType);
        QFETCH(int, tag);
        QFETCH(QPointF, target);
        KUserSetting *s = KUserSetting::instance();
        // The lists are read by index across the two calls: entry 0 gives the unloading position
        // (150, 60), and entry 1 gives tag point 1 at (80, 90).
        s->setTagPointX({150, 80, 0, 0, 0, 0, 0});
        s->setTagPointY({60, 90, 0, 0, 0, 0, 0});
        s->setCurrentRelativeZero(QPointF(5, 7));
        s->setRetType(retType);
        s->setParamTagType(tag);
        s->setCutAfterAutoReturned(true);
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        const QString message = runJob();
        s->setCutAfterAutoReturned(false);
        QCOMPARE(message, QString());
        QTest::qWait(100);
        const QPointF at = KMotionManager::instance()->realCurrentXY();
        // The distance to the target is checked, not exact equality, so the head may be off by
        // less than 0.05 in any direction.
        QVERIFY2(QLineF(at, target).length() < 0.05,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }

    // The stop-aware wait sleeps what it is asked, short remainders included,
    // and refuses values it cannot wait.
    void interruptSleep_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        // The lower bound is 1 ms under the request because the timer reports whole milliseconds;
        // the upper bound leaves room for a busy machine.
        QTest::newRow("below a step") << 15.0 << 14 << 200;
        QTest::newRow("steps and a remainder") << 45.5 << 44 << 250;
        QTest::newRow("nothing") << 0.0 << 0 << 50;
        QTest::newRow("negative") << -5.0 << 0 << 50;
        // Every ordered comparison with NaN is false, so a check for values at or below zero does
        // not catch it; this row holds that case apart from the negative one.
        QTest::newRow("no number") << std::nan("") << 0 << 50;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0 << 50;
        // Finite and positive, but far beyond any integer count of milliseconds, and converting
        // such a double to an integer is undefined in C++. The wait must return at once.
        QTest::newRow("huge") << 1e300 << 0 << 50;
    }
    void interruptSleep()
    {
        QFETCH(double, ms);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        KCuttingProcess p;
        QElapsedTimer t;
        t.start();
        p.interruptSleep(ms);
        const qint64 took = t.elapsed();
        QVERIFY2(took >= atLeast && took <= atMost, qPrintable(QString::number(took)));
    }
    void interruptSleepStops()
    {
        KCuttingProcess p;
        // The flag is set before the wait begins, and 15 ms is the request the rows above call
        // shorter than a step, so even a wait that short has to look at the flag. If nothing is
        // thrown, the text stays empty and the comparison fails.
        p.setStopFlag(true);
        QString thrown;
        try {
            p.interruptSleep(15);
        } catch (const QString &text) {
            thrown = text;
        }
        QCOMPARE(thrown, QStringLiteral("等待时停止"));
    }

    // The curve tables of a layer as card strings.
    void curveTables()
    {
        KProcessParameterData d = KProcessParameter::instance()->snapshot();
        d.lineSpeed[3] = 100;
        d.laserFreq[3] = 5000;
        d.laserDuty[3] = 50;
        KCurseSnapshot curves = KCurseManager::instance()->snapshot();
        CurseInfo c;
        c.showType = 2;
        // Both coordinates are fractions: x of the line speed, y of the layer's frequency or duty.
        // At x = 0 the frequency is 0.5 * 5000 = 2500 and the power 0.5 * 50 = 25; at x = 1 the
        // speed is 100 and the frequency 5000.
        c.points = {QPointF(0, 0.5), QPointF(1, 1)};
        // Padded to at least 20 entries so that indexes 3 and 4, written below, exist whatever the
        // stored tables hold.
        while (curves.freq.size() < 20)
            curves.freq << CurseInfo();
        while (curves.power.size() < 20)
            curves.power << CurseInfo();
        curves.freq[3] = c;
        curves.power[3] = c;
        KCuttingProcess p;
        p.setSnapshot(d, curves);
        const QStringList freq = p.freqCurseCommands(3);
        QVERIFY(!freq.isEmpty());
        for (const QString &t : freq) {
            // A table may be split over several strings, so each one must repeat the head with
            // layer 3 and the size of 131, and close with its own bracket.
            QVERIFY(t.startsWith(QLatin1String("G20T3FVARN131")));
            QVERIFY(t.endsWith(QLatin1Char('>')));
            QVERIFY(t.size() <= 1000 + 30);
        }
        QVERIFY(freq.first().startsWith(QLatin1String("G20T3FVARN131D0V0.00F2500.00D1V0.00F2500.00")));
        // The 131 entries are numbered from 0, so the last is D130, at full speed and full
        // frequency.
        QVERIFY(freq.last().contains(QLatin1String("D130V100.00F5000.00>")));
        const QStringList power = p.powerCurseCommands(3);
        QVERIFY(power.first().startsWith(QLatin1String("G20T3F5000.00N131D0V0.00P25.00")));
        // layer 0 and layers past 19 are never sent; a curve of one point gives nothing
        QVERIFY(p.freqCurseCommands(0).isEmpty());
        QVERIFY(p.freqCurseCommands(20).isEmpty());
        QVERIFY(p.powerCurseCommands(-1).isEmpty());
        curves.freq[4].points = {QPointF(0.5, 0.5)};
        // The edit was made to the local tables, so they are handed over again before layer 4 is
        // asked for.
        p.setSnapshot(d, curves);
        QVERIFY(p.freqCurseCommands(4).isEmpty());
    }
};

// No window is needed, but the application object is: the waits and queued signals of the jobs
// depend on its event loop.
QTEST_GUILESS_MAIN(TestCutJobStages)
#include "test_cutjobstages.moc"
