// The double-interpolation production on the simulated machine: two X
// gantries (X1 on motor 1, X2 on motor 5) over two platforms (Y1 on motor 2,
// Y2 on motor 6), one drawing per platform, each platform's thread on its own
// card buffer. X1 cuts platform A while X2 splits platform B; two zones of
// one gantry never cut at the same time; pause, resume and stop act on both
// threads; a stop in a reversed lobe continues at its unit; the head-event
// waits end on a stop; the views stay read-only until both threads end; a
// layer without a usable pulse refuses the zone run before anything moves.

#include "cutting/kautocuttingprocess.h"
#include "cutting/kdoubleinterp.h"
#include "action/kactiondispatch.h"
#include "plc/kautoplcprocess.h"
#include "plc/kplcmanager.h"
#include "settings/kmessageservice.h"
#include "view/kviewdispatch.h"
#include "vision/kvisionview.h"

#include "cutjobfixture.h"
#include "tracecompare.h"

#include <QElapsedTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace cutjob;

namespace {

constexpr double kSide = 20.0;

mccsim::Path squarePath(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

void placeOn(KDocument *doc, const QList<KEntityHandle> &list)
{
    for (const KEntityHandle &e : doc->entities())
        doc->removeEntity(e, false);
    int n = 1;
    for (const KEntityHandle &e : list) {
        e->order = n++;
        doc->addEntity(e, true);
    }
}

double totalLength(const std::vector<mccsim::Path> &paths)
{
    double l = 0;
    for (const mccsim::Path &p : paths)
        l += pathLength(p);
    return l;
}

// Farthest distance of any traced point from the drawing's outline.
double worstDistance(const std::vector<mccsim::Path> &paths, const std::vector<mccsim::Path> &outline)
{
    double worst = 0;
    for (const mccsim::Path &p : paths) {
        for (const mccsim::P &pt : p) {
            double best = std::numeric_limits<double>::max();
            for (const mccsim::Path &o : outline)
                best = std::min(best, mccsim::distanceToPath(pt, o));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

// Whether any traced point lies on the square (within tolerance).
bool touches(const std::vector<mccsim::Path> &paths, const mccsim::Path &square, double tolerance = 0.05)
{
    for (const mccsim::Path &p : paths)
        for (const mccsim::P &pt : p)
            if (mccsim::distanceToPath(pt, square) < tolerance)
                return true;
    return false;
}

// A zone run on its own thread, as the production's tasks run them.
class ZoneRun
{
public:
    ZoneRun(int zone, KAutoCuttingProcess *a, std::atomic<bool> &stop)
        : m_thread([this, zone, a, &stop] {
            KDoubleInterp::instance()->runZone(zone, a, [&stop] { return stop.load(); }, false);
            m_done = true;
        })
    {
    }
    ~ZoneRun() { m_thread.join(); }
    bool done() const { return m_done.load(); }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// When each zone thread ran, on one clock.
class RunTimes
{
public:
    explicit RunTimes(KAutoCuttingProcess *a)
    {
        m_clock.start();
        m_on = QObject::connect(a, &QThread::started, a, [this] { mark(true); }, Qt::DirectConnection);
        m_off = QObject::connect(a, &QThread::finished, a, [this] { mark(false); }, Qt::DirectConnection);
    }
    ~RunTimes()
    {
        QObject::disconnect(m_on);
        QObject::disconnect(m_off);
    }
    QList<QPair<qint64, qint64>> intervals() const
    {
        QMutexLocker lock(&m_lock);
        return m_intervals;
    }
    static QElapsedTimer &shared()
    {
        static QElapsedTimer t;
        if (!t.isValid())
            t.start();
        return t;
    }

private:
    void mark(bool on)
    {
        QMutexLocker lock(&m_lock);
        const qint64 now = shared().nsecsElapsed();
        if (on)
            m_intervals.append({now, -1});
        else if (!m_intervals.isEmpty())
            m_intervals.last().second = now;
    }
    mutable QMutex m_lock;
    QList<QPair<qint64, qint64>> m_intervals;
    QElapsedTimer m_clock;
    QMetaObject::Connection m_on, m_off;
};

struct HookRecord
{
    QMutex mutex;
    QStringList stages;
};

HookRecord &hookRecord()
{
    static HookRecord r;
    return r;
}

QStringList recordedHooks()
{
    QMutexLocker lock(&hookRecord().mutex);
    return hookRecord().stages;
}

// Gives the hook one action that records the hook's name.
void recordHook(const QString &stage)
{
    const QString name = QStringLiteral("记录 ") + stage;
    KPLCManager::instance()->registerAction(name, [name, stage] {
        return makeCustomAction(
            name,
            [stage](double) {
                QMutexLocker lock(&hookRecord().mutex);
                hookRecord().stages << stage;
            },
            false);
    });
    KPLCManager::instance()->process(stage)->replaceEntries({KPLCManager::instance()->makeAction(name)});
}

void setProgram(KAutoPLCProcess *p, const QStringList &steps)
{
    p->eraseAll();
    for (const QString &key : steps) {
        p->add(key);
        p->steps().last()->deepth = 0;
    }
}

template <typename T>
void setParam(const QList<T> &(KProcessParameterBase::*get)() const,
              void (KProcessParameterBase::*set)(const QList<T> &), int layer, T value)
{
    setLayerEntry<T>(get, set, layer, value);
}

} // namespace

class TestDoubleInterp : public QObject
{
    Q_OBJECT
    MccSimClient m_sim;
    QTemporaryDir m_dir;
    KDoubleInterp *d = nullptr;

    KAutoCuttingProcess *y1() { return d->processY1(); }
    KAutoCuttingProcess *y2() { return d->processY2(); }

    bool idle() { return !y1()->isRunning() && !y2()->isRunning(); }

    void setSpeeds(double x1Speed, double x2Speed)
    {
        setParam<double>(&KProcessParameterBase::lineSpeed_platfrom1, &KProcessParameterBase::setLineSpeed_platfrom1,
                         1, x1Speed);
        setParam<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, 1, x2Speed);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        KPLCManager::instance()->init(nullptr);
        KActionDispatch::instance(); // made on the program's own thread, as at start-up
        KCurseManager::instance();
        QVERIFY(startMachine(m_sim, 10));
        AutoPLCZoneRunner::setCurrent(std::make_shared<KDoubleInterpZoneRunner>());
        KUserSetting *s = KUserSetting::instance();
        s->setEnableDoubleInterp(true);
        s->setXAxisMainMoterNum(1);
        s->setYAxisMainMoterNum(2);
        s->setXPlatformAxisMainMoterNum(5);
        s->setYPlatformAxisMainMoterNum(6);
        s->setDoubleInterpCutCount(1);
        s->setDoubleInterpLobeCount(1);
        d = KDoubleInterp::instance();
        d->bindProcesses(false);
        d->beginProduction();
        setSpeeds(40, 40);
    }
    void cleanupTestCase()
    {
        AutoPLCZoneRunner::setCurrent(nullptr);
        d->endProduction();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    }
    void init()
    {
        KUserSetting::instance()->setAutoModeIsStoped(false);
        KUserSetting::instance()->setAutoModeIsPaused(false);
        setParam<bool>(&KProcessParameterBase::isReverseLobe, &KProcessParameterBase::setIsReverseLobe, 1, false);
        QVERIFY(d->x1ZoneEvent().isSignalled());
        QVERIFY(d->x2ZoneEvent().isSignalled());
        m_sim.clearTraces();
        for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
            p->replaceEntries({});
        QMutexLocker lock(&hookRecord().mutex);
        hookRecord().stages.clear();
    }

    void cutAndSplitTwoPlatforms();
    void oneGantryOneZoneAtATime();
    void onePlatformOneZoneAtATime();
    void pauseResumeBothThreads();
    void stopEndsBothThreads();
    void reversedLobeContinuesAtItsUnit_data();
    void reversedLobeContinuesAtItsUnit();
    void temporaryEntitiesLeaveOwnDocument();
    void viewsReadOnlyUntilBothEnd();
    void headEventWaitEndsOnStop();
    void zonePulseTimes_data();
    void zonePulseTimes();
    void unusablePulseRefusesRun();
    void automationProgramsDriveBothPlatforms();
    void oneZoneRunRestoresIndexes();
    void cutterStopOffersNoBreakpoint();
    void debugRunsOneProgram_data();
    void debugRunsOneProgram();
    void secondHeadCurveTables_data();
    void secondHeadCurveTables();
    void secondHeadZoneOffsets_data();
    void secondHeadZoneOffsets();
    void plainBodyWithoutProduction();
};

// X1 cuts platform A (buffer 1, head 1) while X2 splits platform B (buffer
// 2, head 2): both traces are their drawings, and the two runs overlap.
void TestDoubleInterp::cutAndSplitTwoPlatforms()
{
    // slow cuts, so that both heads are seen cutting together however
    // loaded the machine running the test is
    setSpeeds(5, 5);
    placeOn(y1()->document, {square(10, 10, kSide)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    RunTimes ta(y1()), tb(y2());
    std::atomic<bool> stop{false};
    bool together = false;
    {
        ZoneRun a(0, y1(), stop);
        ZoneRun b(3, y2(), stop);
        QVERIFY(waitFor(
            [&] {
                together = together || m_sim.query("laser") == QStringLiteral("1,1");
                return a.done() && b.done();
            },
            120000));
    }
    setSpeeds(40, 40);
    QVERIFY2(together, "the two heads never cut at the same time");
    const mccsim::TraceMatch ma = mccsim::comparePaths(m_sim.laserTrace(1, 1), {squarePath(10, 10, kSide)}, 0.05);
    QVERIFY2(ma.ok, ma.why.c_str());
    const mccsim::TraceMatch mb = mccsim::comparePaths(m_sim.laserTrace(2, 2), {squarePath(40, 20, kSide)}, 0.05);
    QVERIFY2(mb.ok, mb.why.c_str());
    QVERIFY(m_sim.laserTrace(1, 2).empty());
    QVERIFY(m_sim.laserTrace(2, 1).empty());
    QCOMPARE(ta.intervals().size(), 1);
    QCOMPARE(tb.intervals().size(), 1);
    QVERIFY(y1()->lastMessage().isEmpty());
    QVERIFY(y2()->lastMessage().isEmpty());
    QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    QVERIFY(!y1()->motorBuffer->isMoterBufferOn());
    QVERIFY(!y2()->motorBuffer->isMoterBufferOn());
}

// Zones 0 and 2 (X1 on both platforms), and zones 1 and 3 (X2), started
// together: one runs after the other.
void TestDoubleInterp::oneGantryOneZoneAtATime()
{
    for (const auto &zones : {qMakePair(0, 2), qMakePair(1, 3)}) {
        placeOn(y1()->document, {square(10, 10, kSide)});
        placeOn(y2()->document, {square(40, 20, kSide)});
        RunTimes ta(y1()), tb(y2());
        std::atomic<bool> stop{false};
        {
            ZoneRun a(zones.first, y1(), stop);
            ZoneRun b(zones.second, y2(), stop);
            QVERIFY(waitFor([&] { return a.done() && b.done(); }, 120000));
        }
        const auto ia = ta.intervals(), ib = tb.intervals();
        QCOMPARE(ia.size(), 1);
        QCOMPARE(ib.size(), 1);
        QVERIFY2(ia[0].second <= ib[0].first || ib[0].second <= ia[0].first,
                 qPrintable(QStringLiteral("zones %1 and %2 overlapped").arg(zones.first).arg(zones.second)));
        const int head = zones.first == 0 ? 1 : 2;
        QVERIFY(mccsim::comparePaths(m_sim.laserTrace(1, head), {squarePath(10, 10, kSide)}, 0.05).ok);
        QVERIFY(mccsim::comparePaths(m_sim.laserTrace(2, head), {squarePath(40, 20, kSide)}, 0.05).ok);
        m_sim.clearTraces();
    }
}

// X1 and X2 zones of one platform started together share its thread: they
// take turns, and both are cut.
void TestDoubleInterp::onePlatformOneZoneAtATime()
{
    placeOn(y1()->document, {square(10, 10, kSide)});
    RunTimes t(y1());
    std::atomic<bool> stop{false};
    {
        ZoneRun a(0, y1(), stop);
        ZoneRun b(1, y1(), stop);
        QVERIFY(waitFor([&] { return a.done() && b.done(); }, 120000));
    }
    QCOMPARE(t.intervals().size(), 2);
    QVERIFY(mccsim::comparePaths(m_sim.laserTrace(1, 1), {squarePath(10, 10, kSide)}, 0.05).ok);
    QVERIFY(mccsim::comparePaths(m_sim.laserTrace(1, 2), {squarePath(10, 10, kSide)}, 0.05).ok);
}

// A pause stops both threads inside their units; resume continues both at
// their breakpoints, and each platform ends up cut exactly once.
void TestDoubleInterp::pauseResumeBothThreads()
{
    setSpeeds(4, 4);
    placeOn(y1()->document, {square(10, 10, kSide)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    std::atomic<bool> stop{false};
    {
        ZoneRun a(0, y1(), stop);
        ZoneRun b(3, y2(), stop);
        QVERIFY(waitFor(
            [&] {
                return totalLength(m_sim.laserTrace(1, 1)) > 15 && totalLength(m_sim.laserTrace(2, 2)) > 15;
            },
            60000));
        d->pause();
        QVERIFY(waitFor([&] { return idle(); }, 30000));
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        const double cutA = totalLength(m_sim.laserTrace(1, 1)), cutB = totalLength(m_sim.laserTrace(2, 2));
        QVERIFY(cutA < 4 * kSide - 5);
        QVERIFY(cutB < 4 * kSide - 5);
        // Nothing moves while paused.
        QTest::qWait(300);
        QVERIFY(idle());
        QVERIFY(!a.done() && !b.done());
        d->resume();
        QVERIFY(waitFor([&] { return a.done() && b.done(); }, 120000));
    }
    for (int buffer : {1, 2}) {
        const std::vector<mccsim::Path> cut = m_sim.laserTrace(buffer, buffer);
        const mccsim::Path outline = buffer == 1 ? squarePath(10, 10, kSide) : squarePath(40, 20, kSide);
        QVERIFY2(std::abs(totalLength(cut) - 4 * kSide) < 1.0,
                 qPrintable(QStringLiteral("buffer %1 cut %2 mm").arg(buffer).arg(totalLength(cut))));
        QVERIFY(worstDistance(cut, {outline}) < 0.05);
    }
    setSpeeds(40, 40);
}

// A stop of the production ends both zone runs, with the lasers off, both
// buffers closed and both gantries free.
void TestDoubleInterp::stopEndsBothThreads()
{
    setSpeeds(4, 4);
    placeOn(y1()->document, {square(10, 10, kSide)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    std::atomic<bool> stop{false};
    {
        ZoneRun a(0, y1(), stop);
        ZoneRun b(3, y2(), stop);
        QVERIFY(waitFor([&] { return laserOnAtCard(m_sim) && totalLength(m_sim.laserTrace(2, 2)) > 5; }, 60000));
        d->stop();
        stop = true;
        QVERIFY(waitFor([&] { return a.done() && b.done(); }, 30000));
    }
    QVERIFY(idle());
    QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    QVERIFY(!y1()->motorBuffer->isMoterBufferOn());
    QVERIFY(!y2()->motorBuffer->isMoterBufferOn());
    QVERIFY(d->x1ZoneEvent().isSignalled());
    QVERIFY(d->x2ZoneEvent().isSignalled());
    setSpeeds(40, 40);
    d->beginProduction();
}

// Zone 1 with a reversed lobe cuts each unit forwards and back. A stop in
// the second unit continues at that unit: the first unit is not cut again,
// a stop on the way forwards still cuts the whole way back, one on the way
// back goes on along the way back (its last edge included), and nothing of
// the job is lost.
void TestDoubleInterp::reversedLobeContinuesAtItsUnit_data()
{
    QTest::addColumn<double>("pauseAfter");
    QTest::addColumn<bool>("settle");
    // first unit forwards and back: 160 mm; the second forwards: 160 to 240
    QTest::newRow("second unit, way forwards") << 2.0 * 4 * kSide + 40 << true;
    QTest::newRow("second unit, way back") << 3.0 * 4 * kSide + 20 << true;
    QTest::newRow("second unit, last edge of the way back") << 3.0 * 4 * kSide + 3.5 * kSide << true;
    // 继续 at once after 暂停, before the paused job has wound down
    QTest::newRow("quick continue") << 3.0 * 4 * kSide + 20 << false;
}

void TestDoubleInterp::reversedLobeContinuesAtItsUnit()
{
    QFETCH(double, pauseAfter);
    QFETCH(bool, settle);
    setSpeeds(40, 5);
    setParam<bool>(&KProcessParameterBase::isReverseLobe, &KProcessParameterBase::setIsReverseLobe, 1, true);
    const mccsim::Path first = squarePath(10, 10, kSide), second = squarePath(50, 10, kSide),
                       third = squarePath(90, 10, kSide);
    placeOn(y1()->document, {square(10, 10, kSide), square(50, 10, kSide), square(90, 10, kSide)});
    std::atomic<bool> stop{false};
    double beforeLength = 0;
    {
        ZoneRun a(1, y1(), stop);
        QVERIFY(waitFor([&] { return totalLength(m_sim.laserTrace(1, 2)) > pauseAfter; }, 120000));
        d->pause();
        if (settle) {
            QVERIFY(waitFor([&] { return idle(); }, 30000));
            const std::vector<mccsim::Path> before = m_sim.laserTrace(1, 2);
            QVERIFY(!touches(before, third));
            beforeLength = totalLength(before);
            m_sim.clearTraces();
        }
        d->resume();
        QVERIFY(waitFor([&] { return a.done(); }, 120000));
    }
    if (!settle) {
        const std::vector<mccsim::Path> whole = m_sim.laserTrace(1, 2);
        QVERIFY2(std::fabs(totalLength(whole) - 3 * 2 * 4 * kSide) < 1.0,
                 qPrintable(QStringLiteral("cut %1 mm of %2").arg(totalLength(whole)).arg(3 * 2 * 4 * kSide)));
        QVERIFY(touches(whole, third));
        return;
    }
    const std::vector<mccsim::Path> after = m_sim.laserTrace(1, 2);
    const QString shown = QStringLiteral("cut before the pause %1 mm, after it %2 mm, of %3")
                              .arg(beforeLength)
                              .arg(totalLength(after))
                              .arg(3 * 2 * 4 * kSide);
    QVERIFY2(!touches(after, first), "the continuation cut the finished unit again");
    // On a loaded machine the pause can land after the second lobe has
    // ended; the continuation then starts at the third unit.
    const bool secondEndedBeforePause = beforeLength >= 4 * 4 * kSide - 0.5;
    if (!secondEndedBeforePause)
        QVERIFY2(touches(after, second), qPrintable(shown));
    QVERIFY2(touches(after, third), qPrintable(shown));
    // what was cut before and after the pause is the whole job once
    QVERIFY2(std::fabs(beforeLength + totalLength(after) - 3 * 2 * 4 * kSide) < 1.0, qPrintable(shown));
    QVERIFY(worstDistance(after, {second, third}) < 0.05);
}

// Measured (temporary) curves leave the document the thread cuts, not the
// current document.
void TestDoubleInterp::temporaryEntitiesLeaveOwnDocument()
{
    auto temporary = [] {
        KEntityHandle e = line(QPointF(0, 0), QPointF(5, 5));
        e->setState(KEntity::Bit16State, true);
        e->setState(KEntity::CutEnabledState, false);
        return e;
    };
    KEntityHandle inA = temporary(), inB = temporary();
    placeOn(y1()->document, {square(10, 10, kSide)});
    y1()->document->addEntity(inA, true);
    placeOn(y2()->document, {square(40, 20, kSide)});
    y2()->document->addEntity(inB, true);
    QVERIFY(y1()->document == KDocument::currentDocument());
    std::atomic<bool> stop{false};
    {
        ZoneRun b(2, y2(), stop);
        QVERIFY(waitFor([&] { return b.done(); }, 120000));
    }
    QVERIFY(!y2()->document->entities().contains(inB));
    QVERIFY(y1()->document->entities().contains(inA));
    y1()->document->removeEntity(inA, false);
}

// The first thread to end leaves the views read-only while the other cuts.
void TestDoubleInterp::viewsReadOnlyUntilBothEnd()
{
    d->endProduction(); // no production holds the views
    KUserSetting::instance()->setAutoModeIsStoped(false);
    KViewDispatch *v = KViewDispatch::instance();
    QVERIFY(!v->readOnlyView());
    setSpeeds(40, 2);
    placeOn(y1()->document, {square(10, 10, 5)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    std::atomic<bool> stop{false};
    {
        ZoneRun a(0, y1(), stop);
        ZoneRun b(3, y2(), stop);
        QVERIFY(waitFor([&] { return a.done(); }, 60000));
        QVERIFY(y2()->isRunning());
        QVERIFY2(v->readOnlyView(), "the view became writable while platform B still cuts");
        QVERIFY(waitFor([&] { return b.done(); }, 120000));
    }
    QVERIFY(waitFor([&] { return !v->readOnlyView(); }, 5000));
    setSpeeds(40, 40);
    d->beginProduction();
}

// A zone run whose gantry is taken waits for it; a stop ends that wait, and
// the zone's thread never starts.
void TestDoubleInterp::headEventWaitEndsOnStop()
{
    placeOn(y1()->document, {square(10, 10, kSide)});
    QVERIFY(d->x1ZoneEvent().wait({}));
    RunTimes t(y1());
    std::atomic<bool> stop{false};
    {
        ZoneRun a(0, y1(), stop);
        QTest::qWait(300);
        QVERIFY(!a.done());
        stop = true;
        QVERIFY(waitFor([&] { return a.done(); }, 5000));
    }
    QVERIFY(t.intervals().isEmpty());
    QVERIFY(!d->x1ZoneEvent().isSignalled());
    d->x1ZoneEvent().signal();
    // A bare event: a stop that is already set is not overtaken by a signal.
    KHeadEvent e(true);
    QVERIFY(!e.wait([] { return true; }));
    QVERIFY(e.isSignalled());
}

void TestDoubleInterp::zonePulseTimes_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("duty");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("on");
    QTest::addColumn<double>("off");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("X1 20 kHz 25%") << 0 << 20000.0 << 25.0 << true << 12.5 << 37.5;
    QTest::newRow("X2 1 kHz 50%") << 1 << 1000.0 << 50.0 << true << 500.0 << 500.0;
    QTest::newRow("X1 full duty") << 2 << 10000.0 << 100.0 << true << 100.0 << 0.0;
    QTest::newRow("frequency 0") << 0 << 0.0 << 50.0 << false << 0.0 << 0.0;
    QTest::newRow("X2 frequency 0") << 3 << 0.0 << 50.0 << false << 0.0 << 0.0;
    QTest::newRow("negative frequency") << 0 << -100.0 << 50.0 << false << 0.0 << 0.0;
    QTest::newRow("frequency not a number") << 1 << nan << 50.0 << false << 0.0 << 0.0;
    QTest::newRow("infinite frequency") << 0 << inf << 50.0 << false << 0.0 << 0.0;
    QTest::newRow("duty not a number") << 0 << 1000.0 << nan << false << 0.0 << 0.0;
    QTest::newRow("duty over 100") << 1 << 1000.0 << 150.0 << false << 0.0 << 0.0;
}

void TestDoubleInterp::zonePulseTimes()
{
    QFETCH(int, zone);
    QFETCH(double, frequency);
    QFETCH(double, duty);
    QFETCH(bool, ok);
    QFETCH(double, on);
    QFETCH(double, off);
    KProcessParameterData p = KProcessParameter::instance()->snapshot();
    const int layer = 3;
    const bool x2 = zone == 1 || zone == 3;
    (x2 ? p.laserFreq : p.laserFreq_platfrom1)[layer] = frequency;
    (x2 ? p.laserDuty_platfrom2 : p.laserDuty_platfrom1)[layer] = duty;
    double t = -1, r = -1;
    QString why;
    QCOMPARE(KDoubleInterp::zonePulseTimes(p, zone, layer, &t, &r, &why), ok);
    if (ok) {
        QVERIFY(std::abs(t - on) < 1e-9);
        QVERIFY(std::abs(r - off) < 1e-9);
        QVERIFY(why.isEmpty());
    } else {
        QVERIFY(!why.isEmpty());
    }
    // a layer outside the table has no pulse either
    QVERIFY(!KDoubleInterp::zonePulseTimes(p, zone, 40, &t, &r));
    QVERIFY(!KDoubleInterp::zonePulseTimes(p, zone, -1, &t, &r));
}

// A drawing with a layer whose pulse cannot be set is refused before the
// zone's thread opens its buffer.
void TestDoubleInterp::unusablePulseRefusesRun()
{
    KEntityHandle e = square(10, 10, kSide, 1);
    e->setLayer(40, false);
    placeOn(y1()->document, {square(50, 10, kSide), e});
    m_sim.clearLog();
    RunTimes t(y1());
    std::atomic<bool> stop{false};
    {
        ZoneRun a(0, y1(), stop);
        QVERIFY(waitFor([&] { return a.done(); }, 10000));
    }
    QVERIFY(t.intervals().isEmpty());
    QVERIFY(!d->lastRefusal().isEmpty());
    QVERIFY(m_sim.commandLog().filter(QStringLiteral("open buffer")).isEmpty());
    QVERIFY(d->x1ZoneEvent().isSignalled());
}

// Mode 0: program 1 cuts X1Y1, program 2 splits X2Y2, through their
// automation steps; the production's hooks frame everything once, each step
// its platform's hooks, each zone thread its zone's stages.
void TestDoubleInterp::automationProgramsDriveBothPlatforms()
{
    d->endProduction();
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    placeOn(y1()->document, {square(10, 10, kSide)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    setProgram(KAutoPLCProcess::instance(), {QStringLiteral("切割X1Y1")});
    setProgram(KAutoPLCProcess::slaveInstance(), {QStringLiteral("切割X2Y2")});
    const QStringList stages{QStringLiteral("进入双平台自动化"), QStringLiteral("退出双平台自动化"),
                             QStringLiteral("平台A准备加工"),    QStringLiteral("平台A加工完毕"),
                             QStringLiteral("平台B准备裂片"),    QStringLiteral("平台B加工裂片"),
                             QStringLiteral("X1Y1切割流程进入"), QStringLiteral("X1Y1切割流程退出"),
                             QStringLiteral("X2Y2切割流程进入"), QStringLiteral("X2Y2切割流程退出")};
    for (const QString &stage : stages)
        recordHook(stage);
    cutter->enterDoubleInterpMode(0);
    QVERIFY(s->isDoubleInterpMode());
    QVERIFY(cutter->isRunning());
    QVERIFY(waitFor([&] { return !s->isDoubleInterpMode() && !cutter->isRunning(); }, 120000));
    // Platform A's drawing was placed on its work coordinates when its zone
    // began; platform B's stays where it is.
    const QRectF placed = y1()->document->entities().first()->boundingRect();
    QVERIFY(mccsim::comparePaths(m_sim.laserTrace(1, 1), {squarePath(placed.left(), placed.top(), kSide)}, 0.05).ok);
    QVERIFY(mccsim::comparePaths(m_sim.laserTrace(2, 2), {squarePath(40, 20, kSide)}, 0.05).ok);
    QCOMPARE(m_sim.unknownCommands(), QStringList());
    const QStringList hooks = recordedHooks();
    for (const QString &stage : stages)
        QVERIFY2(hooks.count(stage) == 1, qPrintable(stage + QStringLiteral(": ") + hooks.join(QLatin1Char(','))));
    QCOMPARE(hooks.first(), QStringLiteral("进入双平台自动化"));
    QCOMPARE(hooks.last(), QStringLiteral("退出双平台自动化"));
    auto before = [&](const char *a, const char *b) {
        return hooks.indexOf(QString::fromUtf8(a)) < hooks.indexOf(QString::fromUtf8(b));
    };
    QVERIFY(before("平台A准备加工", "X1Y1切割流程进入"));
    QVERIFY(before("X1Y1切割流程退出", "平台A加工完毕"));
    QVERIFY(before("平台B准备裂片", "X2Y2切割流程进入"));
    QVERIFY(before("X2Y2切割流程退出", "平台B加工裂片"));
    QVERIFY(!KViewDispatch::instance()->readOnlyView());
    QVERIFY(d->x1ZoneEvent().isSignalled());
    QVERIFY(d->x2ZoneEvent().isSignalled());
    // A second start is possible once the first has ended.
    m_sim.clearTraces();
    cutter->enterDoubleInterpMode(0);
    QVERIFY(waitFor([&] { return !s->isDoubleInterpMode() && !cutter->isRunning(); }, 120000));
    QCOMPARE(int(m_sim.laserTrace(1, 1).size()), 1);
    setProgram(KAutoPLCProcess::instance(), {});
    setProgram(KAutoPLCProcess::slaveInstance(), {});
}

// Mode 3 runs the zone of the current indexes (X2 on platform B here) and
// gives the indexes back when it ends; a mode outside 0..4 starts nothing.
void TestDoubleInterp::oneZoneRunRestoresIndexes()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (s->isDoubleInterpMode())
        d->endProduction();
    placeOn(y1()->document, {square(10, 10, kSide)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    for (int bad : {-1, 5, 1000000}) {
        cutter->enterDoubleInterpMode(bad);
        QVERIFY(!s->isDoubleInterpMode());
        QVERIFY(!cutter->isRunning());
    }
    // The operator chooses the second X axis: its document comes in front
    // (as a click on the other drawing's inset does).
    KDocument *first = KDocument::currentDocument();
    KActionDispatch::instance()->switchDocument();
    QVERIFY(KDocument::currentDocument() != first);
    s->setCurrentXAxisIndex(1);
    s->setCurrentPlatformIndex(1);
    s->setIsDoublePlatformDiffFile(true);
    cutter->enterDoubleInterpMode(3);
    // the production runs from the first X axis's document, one-zone runs
    // with the documents as they are
    QCOMPARE(KDocument::currentDocument(), first);
    QCOMPARE(y1()->document, first);
    QCOMPARE(s->currentXAxisIndex(), 0);
    QVERIFY(!s->isDoublePlatformDiffFile());
    QVERIFY(waitFor([&] { return !s->isDoubleInterpMode() && !cutter->isRunning(); }, 120000));
    QVERIFY(m_sim.laserTrace(1, 1).empty());
    QVERIFY(m_sim.laserTrace(1, 2).empty());
    QVERIFY(mccsim::comparePaths(m_sim.laserTrace(2, 2), {squarePath(40, 20, kSide)}, 0.05).ok);
    // and back to what the operator had chosen
    const bool restored = waitFor(
        [&] {
            return s->currentXAxisIndex() == 1 && KDocument::currentDocument() != first
                   && s->isDoublePlatformDiffFile();
        },
        10000);
    s->setIsDoublePlatformDiffFile(false);
    if (KDocument::currentDocument() != first)
        KActionDispatch::instance()->switchDocument();
    s->setCurrentXAxisIndex(0);
    s->setCurrentPlatformIndex(0);
    QVERIFY(restored);
}

// The operator's stop ends the production; its zones start afresh next
// time, so the cutter offers no breakpoint to continue.
void TestDoubleInterp::cutterStopOffersNoBreakpoint()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (s->isDoubleInterpMode())
        d->endProduction();
    setSpeeds(4, 4);
    placeOn(y1()->document, {square(10, 10, kSide)});
    s->setCurrentXAxisIndex(0);
    s->setCurrentPlatformIndex(0);
    s->setIsAllowBreakPointCut(false);
    cutter->setCanBreakPoint(false);
    cutter->enterDoubleInterpMode(3);
    QVERIFY(waitFor([&] { return laserOnAtCard(m_sim); }, 60000));
    cutter->stop();
    QVERIFY(waitFor([&] { return !s->isDoubleInterpMode() && !cutter->isRunning() && idle(); }, 60000));
    setSpeeds(40, 40);
    QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    QVERIFY(!s->isAllowBreakPointCut());
    QVERIFY(!cutter->canBreakPoint());
    QVERIFY(!s->autoModeIsPaused());
    QVERIFY(totalLength(m_sim.laserTrace(1, 1)) < 4 * kSide - 1);
}

// Modes 1 and 2 run program 1 or program 2 in debug: the program holds at
// each step while single-stepping until the operator continues, the other
// program does not run; a stop of the production ends a held debug run.
void TestDoubleInterp::debugRunsOneProgram_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("stopWhileHeld");
    QTest::newRow("program 1") << 1 << false;
    QTest::newRow("program 2") << 2 << false;
    QTest::newRow("program 1 stopped") << 1 << true;
    QTest::newRow("program 2 stopped") << 2 << true;
}

void TestDoubleInterp::debugRunsOneProgram()
{
    QFETCH(int, mode);
    QFETCH(bool, stopWhileHeld);
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (s->isDoubleInterpMode())
        d->endProduction();
    placeOn(y1()->document, {square(10, 10, kSide)});
    placeOn(y2()->document, {square(40, 20, kSide)});
    KAutoPLCProcess *debugged = mode == 1 ? KAutoPLCProcess::instance() : KAutoPLCProcess::slaveInstance();
    KAutoPLCProcess *other = mode == 1 ? KAutoPLCProcess::slaveInstance() : KAutoPLCProcess::instance();
    setProgram(KAutoPLCProcess::instance(), {QStringLiteral("切割X1Y1")});
    setProgram(KAutoPLCProcess::slaveInstance(), {QStringLiteral("切割X2Y2")});
    for (KAutoPLCProcess *p : {debugged, other}) {
        p->setDbgIsSingleStep(true);
        p->setDbgIsContinue(false);
    }
    bool otherRan = false;
    cutter->enterDoubleInterpMode(mode);
    QVERIFY(s->isDoubleInterpMode());
    const bool held = waitFor(
        [&] {
            otherRan = otherRan || other->dbgIsRunning() || !other->currentDoActionName().isEmpty();
            return debugged->dbgIsRunning() && !debugged->currentDoActionName().isEmpty();
        },
        30000);
    // held at the step: nothing cut yet
    QTest::qWait(300);
    const bool nothingCut = m_sim.laserTrace(1, 1).empty() && m_sim.laserTrace(2, 2).empty();
    if (stopWhileHeld)
        cutter->stop();
    else
        debugged->setDbgIsContinue(true);
    const bool ended = waitFor(
        [&] {
            otherRan = otherRan || other->dbgIsRunning() || !other->currentDoActionName().isEmpty();
            return !s->isDoubleInterpMode() && !cutter->isRunning() && !debugged->dbgIsRunning();
        },
        120000);
    for (KAutoPLCProcess *p : {debugged, other})
        p->setDbgIsSingleStep(false);
    if (!ended)
        cutter->stop();
    QVERIFY(held);
    QVERIFY(nothingCut);
    QVERIFY(ended);
    QVERIFY(!otherRan);
    const int platform = mode == 1 ? 1 : 2;
    const std::vector<mccsim::Path> cut = m_sim.laserTrace(platform, platform);
    if (stopWhileHeld) {
        QVERIFY(cut.empty());
    } else {
        const QRectF placed = (mode == 1 ? y1() : y2())->document->entities().first()->boundingRect();
        QVERIFY(mccsim::comparePaths(cut, {squarePath(placed.left(), placed.top(), kSide)}, 0.05).ok);
    }
    QVERIFY(m_sim.laserTrace(3 - platform, 3 - platform).empty());
}

// An X2 zone downloads the second head's curve tables of its layers into
// its own card buffer before it cuts; a table the card refuses ends the run
// before anything is cut. X1 zones send none.
void TestDoubleInterp::secondHeadCurveTables_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("X2Y1") << 1 << false << "@M1<G20T1";
    QTest::newRow("X2Y2") << 3 << false << "@M2<G20T1";
    QTest::newRow("X1Y1 sends none") << 0 << false << "";
    QTest::newRow("X2Y2 refused") << 3 << true << "@M2<G20T1";
}

void TestDoubleInterp::secondHeadCurveTables()
{
    QFETCH(int, zone);
    QFETCH(bool, refused);
    QFETCH(QString, prefix);
    KCurseManager *m = KCurseManager::instance();
    m->init();
    for (bool freq : {false, true}) {
        CurseInfo &c = m->curseData(1, freq);
        c.showType = 1;
        c.points = {QPointF(0, 0.5), QPointF(1, 1)};
    }
    setParam<bool>(&KProcessParameterBase::isEnablePowerCurse_platfrom2,
                   &KProcessParameterBase::setIsEnablePowerCurse_platfrom2, 1, true);
    setParam<bool>(&KProcessParameterBase::isEnableFreqCurse_platfrom2,
                   &KProcessParameterBase::setIsEnableFreqCurse_platfrom2, 1, true);
    KAutoCuttingProcess *a = zone >= 2 ? y2() : y1();
    placeOn(a->document, {square(10, 10, kSide)});
    m_sim.clearLog();
    if (refused)
        m_sim.setFault("table_err", 1);
    // zone runs as the production runs them
    d->beginProduction();
    std::atomic<bool> stop{false};
    {
        ZoneRun run(zone, a, stop);
        QVERIFY(waitFor([&] { return run.done(); }, 120000));
    }
    d->endProduction();
    // the zone run chose its head and platform; back to the first
    KUserSetting::instance()->setCurrentXAxisIndex(0);
    KUserSetting::instance()->setCurrentPlatformIndex(0);
    m_sim.setFault("table_err", 0);
    setParam<bool>(&KProcessParameterBase::isEnablePowerCurse_platfrom2,
                   &KProcessParameterBase::setIsEnablePowerCurse_platfrom2, 1, false);
    setParam<bool>(&KProcessParameterBase::isEnableFreqCurse_platfrom2,
                   &KProcessParameterBase::setIsEnableFreqCurse_platfrom2, 1, false);
    QStringList tables;
    for (const QString &line : m_sim.commandLog())
        if (line.contains(QLatin1String("G20T")))
            tables << line;
    const int buffer = zone >= 2 ? 2 : 1;
    const int head = a->isSecondHeadZone(zone) ? 2 : 1;
    if (prefix.isEmpty()) {
        QVERIFY2(tables.isEmpty(), qPrintable(tables.join('\n')));
        QVERIFY(totalLength(m_sim.laserTrace(buffer, head)) > 4 * kSide - 1);
        return;
    }
    QVERIFY(!tables.isEmpty());
    QVERIFY2(tables.first().startsWith(prefix), qPrintable(tables.first()));
    if (refused) {
        QCOMPARE(tables.size(), 1);
        QVERIFY2(a->lastMessage().startsWith(QStringLiteral("指令发送异常")), qPrintable(a->lastMessage()));
        QVERIFY(m_sim.laserTrace(buffer, head).empty());
    } else {
        // a power and a frequency table
        QVERIFY(tables.filter(QStringLiteral("FVARN")).size() >= 1);
        QVERIFY(tables.size() >= 2);
        QVERIFY(a->lastMessage().isEmpty());
        QVERIFY(totalLength(m_sim.laserTrace(buffer, head)) > 4 * kSide - 1);
    }
    QCOMPARE(m_sim.unknownCommands(), QStringList());
}

// The X2 zones are cut shifted by the second head's offset (zone 1 by
// offsetX3/offsetY3, zone 3 by offsetX4/offsetY4); X1 zones are not moved;
// an offset that is not a usable number refuses the run.
void TestDoubleInterp::secondHeadZoneOffsets_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("cut");
    QTest::newRow("X2Y1") << 1 << 3.0 << -2.0 << true;
    QTest::newRow("X2Y2") << 3 << -4.0 << 5.0 << true;
    QTest::newRow("X1Y1 not moved") << 0 << 3.0 << -2.0 << true;
    QTest::newRow("X1Y2 not moved") << 2 << -4.0 << 5.0 << true;
    QTest::newRow("NaN") << 3 << std::nan("") << 0.0 << false;
    QTest::newRow("infinite") << 1 << 0.0 << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("huge") << 1 << 1e300 << 0.0 << false;
}

void TestDoubleInterp::secondHeadZoneOffsets()
{
    QFETCH(int, zone);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, cut);
    KVisionView *v = KVisionView::instance();
    // both X2 offsets set, so a zone that took the other's would show
    v->setOffsetX3(zone == 1 || zone == 0 ? dx : 7.0);
    v->setOffsetY3(zone == 1 || zone == 0 ? dy : 7.0);
    v->setOffsetX4(zone == 3 || zone == 2 ? dx : 7.0);
    v->setOffsetY4(zone == 3 || zone == 2 ? dy : 7.0);
    KAutoCuttingProcess *a = zone >= 2 ? y2() : y1();
    placeOn(a->document, {square(10, 10, kSide)});
    // zone runs as the production runs them
    d->beginProduction();
    std::atomic<bool> stop{false};
    {
        ZoneRun run(zone, a, stop);
        QVERIFY(waitFor([&] { return run.done(); }, 120000));
    }
    d->endProduction();
    // the zone run chose its head and platform; back to the first
    KUserSetting::instance()->setCurrentXAxisIndex(0);
    KUserSetting::instance()->setCurrentPlatformIndex(0);
    for (auto set : {&KVisionView::setOffsetX3, &KVisionView::setOffsetY3, &KVisionView::setOffsetX4,
                     &KVisionView::setOffsetY4})
        (v->*set)(0.0);
    const int buffer = zone >= 2 ? 2 : 1;
    const int head = a->isSecondHeadZone(zone) ? 2 : 1;
    if (!cut) {
        QVERIFY(m_sim.laserTrace(buffer, head).empty());
        QVERIFY(!a->lastMessage().isEmpty());
        return;
    }
    const bool moved = a->isSecondHeadZone(zone);
    const mccsim::Path expected = squarePath(10 + (moved ? dx : 0), 10 + (moved ? dy : 0), kSide);
    const mccsim::TraceMatch match = mccsim::comparePaths(m_sim.laserTrace(buffer, head), {expected}, 0.05);
    QVERIFY2(match.ok, match.why.c_str());
}

// Without the production the cut step is the plain body of a one-platform
// machine: the cutter's own job on the current drawing.
void TestDoubleInterp::plainBodyWithoutProduction()
{
    QVERIFY(!KDoubleInterpZoneRunner::productionRuns());
    placeOn(KDocument::currentDocument(), {square(10, 10, kSide)});
    KAutoPLCProcess p(0);
    p.add(QStringLiteral("切割X1Y1"));
    QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread t([&] {
        p.doAction(stop);
        done = true;
    });
    const bool finished = waitFor([&] { return done.load(); }, 120000);
    if (!finished)
        stop = true;
    t.join();
    QVERIFY(finished);
    QCOMPARE(ended.count(), 1);
    QVERIFY(mccsim::comparePaths(m_sim.laserTrace(1, 1), {squarePath(10, 10, kSide)}, 0.05).ok);
    QVERIFY(!y1()->isRunning() && !y2()->isRunning());
}

QTEST_MAIN(TestDoubleInterp)
#include "test_doubleinterp.moc"
