// Automation programs on the simulated machine: a program that waits for an
// input, moves an axis, cuts the loaded sheet and sets an output, twice; and a
// stop in the middle of a cut that ends the program with the laser and gas off.

#include "cutting/kcutter.h"
#include "cutting/kcutterzonerunner.h"
#include "motion/kmotionmanager.h"
#include "plc/kautoplcprocess.h"
#include "settings/kusersetting.h"

#include "cutjobfixture.h"
#include "mccsimclient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace cutjob;

namespace {
// Appends a step and fills it in through the JSON text that sync takes. The depth gives the
// nesting: steps at depth 1 after a loop at depth 0 form its body.
void addStep(KAutoPLCProcess &p, const QString &key, int depth, const QVariantMap &params = {})
{
    p.add(key);
    // add gives back no row here, so the new step is addressed as the last one.
    const int row = p.rowCount() - 1;
    if (!params.isEmpty())
        p.sync(row, QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(params)).toJson()));
    p.steps().at(row)->deepth = depth;
}

// Runs the program on its own thread so that the test can change inputs and watch the machine
// meanwhile. The process and the stop flag are held by reference, so both must be declared before
// this object and outlive it.
class ProgramRun
{
public:
    ProgramRun(KAutoPLCProcess &p, AutoPLCStopFlag &stop)
        : m_thread([this, &p, &stop] {
            p.doAction(stop);
            m_done = true;
        })
    {
    }
    // The join blocks until doAction returns, so a test that gives up on a program has to set the
    // stop flag before it leaves the scope.
    ~ProgramRun() { m_thread.join(); }
    bool done() const { return m_done.load(); }

private:
    // Declared before the thread so that it is initialised before the thread can write it; members
    // are built in the order of declaration.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
} // namespace

class TestAutoPlcRun : public QObject
{
    Q_OBJECT
    MccSimClient m_sim;

    bool laserOn() { return m_sim.query("laser") != QStringLiteral("0,0"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 1));
        setLineSpeed(40);
        // The runner is registered once for all tests and taken out again in cleanupTestCase.
        AutoPLCZoneRunner::setCurrent(std::make_shared<KCutterZoneRunner>());
    }
    void cleanupTestCase() { AutoPLCZoneRunner::setCurrent(nullptr); }

    void twoSheets();
    void stopInTheMiddle();
};

void TestAutoPlcRun::twoSheets()
{
    placeJob({square(10, 10, 10)});
    // Output 7 starts off and input 1 low, so the output seen at the end was set by the program
    // and the first wait can't pass at once.
    KMotionManager::instance()->setOutputPinState(7, false);
    m_sim.setInput("GPRIN1", 0);
    KAutoPLCProcess p(0);
    addStep(p, QStringLiteral("循环"), 0, {{"text", "两张板"}, {"time", "2"}});
    addStep(p, QStringLiteral("等待多个输入"), 1, {{"waitInputs", "[1]"}, {"waitAlwaysHighs", "[true]"}});
    addStep(p, QStringLiteral("单轴运动"), 1, {{"axisNum", "0"}, {"postion", "5"}, {"speed", "100"}, {"acc", "50"}});
    addStep(p, QStringLiteral("切割X1Y1"), 1);
    addStep(p, QStringLiteral("输出口控制"), 1, {{"number", "7"}, {"isOn", "1"}});

    m_sim.clearTraces();
    m_sim.clearLog();
    QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
    AutoPLCStopFlag stop{false};
    ProgramRun run(p, stop);
    // The program waits for the sheet's input before anything moves.
    QVERIFY(waitFor([&] { return p.currentDoActionName() == QStringLiteral("等待多个输入"); }, 30000));
    QCOMPARE(ended.count(), 0);
    // The input word is a bit mask, and input 1 is bit 1. It stays high through the second pass,
    // so that pass goes through its wait without another change.
    m_sim.setInput("GPRIN1", 1 << 1);
    const bool finished = waitFor([&] { return run.done(); }, 240000);
    // The flag is set before the QVERIFY, which returns from the test on failure; the destructor
    // of run would otherwise join a program that goes on.
    if (!finished)
        stop = true;
    QVERIFY(finished);
    m_sim.setInput("GPRIN1", 0);

    QCOMPARE(ended.count(), 2);
    const std::vector<mccsim::Path> cuts = m_sim.laserTrace(1, 1);
    QCOMPARE(int(cuts.size()), 2);
    // One trace per pass, each the perimeter of the square, 4 * 10 = 40. The tolerance of 1
    // absorbs the sampling of the trace.
    for (const mccsim::Path &c : cuts)
        QVERIFY(std::abs(pathLength(c) - 40.0) < 1.0);
    const QStringList log = m_sim.commandLog();
    const int motor = KUserSetting::instance()->xAxisMainMoterNum();
    // The axis move shows up in the log as an assignment to this motor's variable, at least once
    // for each of the two passes.
    QVERIFY(log.filter(QStringLiteral("I%1%2=").arg(motor).arg(21)).size() >= 2);
    QVERIFY(KMotionManager::instance()->getOutputState() & (1 << 7));
    QCOMPARE(p.currentDoActionName(), QString());
    // After a full run the index stands one past the last step.
    QCOMPARE(p.dbgCurrentIndex(), p.rowCount());
    checkSafeEnd(m_sim);
}

void TestAutoPlcRun::stopInTheMiddle()
{
    // The circumference is about 314, which at a line speed of 40 leaves plenty of the cut to
    // interrupt.
    placeJob({circle(100, 100, 50)});
    KAutoPLCProcess p(0);
    addStep(p, QStringLiteral("循环"), 0, {{"text", "x"}, {"time", "2"}});
    addStep(p, QStringLiteral("切割X1Y1"), 1);
    addStep(p, QStringLiteral("输出口控制"), 1, {{"number", "6"}, {"isOn", "1"}});
    KMotionManager::instance()->setOutputPinState(6, false);
    m_sim.clearTraces();
    QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
    AutoPLCStopFlag stop{false};
    ProgramRun run(p, stop);
    // Waits until the beam is on and over 20 of the circle is traced, so the stop falls inside the
    // cut and not in the approach.
    QVERIFY(waitFor(
        [&] {
            const std::vector<mccsim::Path> t = m_sim.laserTrace(1, 1);
            return !t.empty() && laserOn() && pathLength(t.back()) > 20;
        },
        60000));
    stop = true;
    QVERIFY(waitFor([&] { return run.done(); }, 30000));
    // The program's thread and the cutter end separately, and checkSafeEnd needs the cutter idle
    // too.
    QVERIFY(waitFor([&] { return !KCutter::instance()->isRunning(); }, 30000));
    checkSafeEnd(m_sim);
    QCOMPARE(ended.count(), 1); // the second pass never starts
    // The output step comes right after the cut, so output 6 still off shows that the stop ended
    // the first pass too.
    QVERIFY(!(KMotionManager::instance()->getOutputState() & (1 << 6)));
}

QTEST_MAIN(TestAutoPlcRun)
#include "test_autoplcrun.moc"
