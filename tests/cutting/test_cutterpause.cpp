// Pause, resume and stop of a Cut job on the simulated card, as the operator
// gives them: a pause halts the card program ("R"), the job ends at its next
// wait with the buffer closed and the laser off, the head stays where it
// stopped and the breakpoint can be continued; resume changes nothing; a
// continue clears the pause and goes on with the cut-time record; a stop of
// a running job marks its breakpoint usable; a stop with nothing running
// closes both laser outputs and stops the X and Y jogs.
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "entity/kentitycircle.h"
#include "entity/kentitypolyline.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include "testwait.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

KEntityHandle square(double x, double y, double size)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size),
                             QPointF(x, y)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(1, false);
    return e;
}

KEntityHandle circle(double x, double y, double r)
{
    KEntityHandle e = makeEntity<KEntityCircle>(x, y, r, 0.0, false);
    e->setLayer(1, false);
    return e;
}


double pathLength(const mccsim::Path &p)
{
    double l = 0;
    for (size_t i = 1; i < p.size(); ++i)
        l += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    return l;
}

double distanceToSegment(const QPointF &q, const mccsim::P &a, const mccsim::P &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((q.x() - a.x) * dx + (q.y() - a.y) * dy) / l2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(q.x() - (a.x + t * dx), q.y() - (a.y + t * dy));
}

// How far a drawing point lies from the nearest laser-on trace.
double distanceToTraces(const QPointF &q, const std::vector<mccsim::Path> &traces)
{
    double best = 1e300;
    for (const mccsim::Path &t : traces) {
        if (t.size() == 1)
            best = std::min(best, std::hypot(q.x() - t[0].x, q.y() - t[0].y));
        for (size_t i = 1; i < t.size(); ++i)
            best = std::min(best, distanceToSegment(q, t[i - 1], t[i]));
    }
    return best;
}

// The warnings and errors logged while one is alive.
class WarningCatcher
{
public:
    WarningCatcher()
    {
        QMutexLocker lock(&mutex());
        caught().clear();
        m_previous = qInstallMessageHandler(&WarningCatcher::handle);
        previous() = m_previous;
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    QStringList texts() const
    {
        QMutexLocker lock(&mutex());
        return caught();
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &caught()
    {
        static QStringList list;
        return list;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            QMutexLocker lock(&mutex());
            caught() << text;
        }
        if (previous())
            previous()(type, context, text);
    }
    QtMessageHandler m_previous = nullptr;
};

int indexOf(const QStringList &log, const QString &text, int from = 0)
{
    for (int i = from; i < log.size(); ++i)
        if (log.at(i) == text)
            return i;
    return -1;
}

} // namespace

class TestCutterPause : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    KDocument *document() { return KDocument::currentDocument(); }

    void placeJob()
    {
        for (const KEntityHandle &e : document()->entities())
            document()->removeEntity(e, false);
        int n = 1;
        for (const KEntityHandle &e : {square(10, 10, 10), circle(100, 100, 50)}) {
            e->order = n++;
            document()->addEntity(e, true);
        }
    }

    bool laserOn() { return m_sim.query("laser") != QStringLiteral("0,0"); }

    bool circleUnderWay(double mm)
    {
        const std::vector<mccsim::Path> t = m_sim.laserTrace(1, 1);
        return t.size() >= 2 && laserOn() && pathLength(t.back()) > mm;
    }

    void checkSafeEnd()
    {
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        QVERIFY(!KLaserDevice::instance()->isLaserOn());
        QVERIFY(!KAirDevice::instance()->isAirOn());
        QVERIFY(!KCutter::instance()->isRunning());
        QCOMPARE(int(KCutter::instance()->cuttingMode()), int(CuttingModeType::Idle));
    }

    // Starts the job and waits until the circle is being cut.
    void startAndCutInto(double mm)
    {
        KCutter *cutter = KCutter::instance();
        KMessageService::setScripted({KMessageService::Yes});
        m_sim.clearTraces();
        cutter->cut();
        QVERIFY(cutter->isRunning());
        QVERIFY(waitFor([&] { return circleUnderWay(mm); }, 60000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset("i10=1000");
        m_sim.setClock(1);
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setSplineToPolylineTol(0.01);
        s->setEnableGlobleFocus(false);
        s->setSoftwareLimitation(false);
        s->setIsRepeateCut(false);
        s->setCutAfterAutoReturned(false);
        s->setOnlyCutSelected(false);
        s->setUpperInterpolartion(false);
        s->setEnableSortTips(false);
        QList<double> speed = KProcessParameter::instance()->lineSpeed();
        speed[1] = 40;
        KProcessParameter::instance()->setLineSpeed(speed);
    }

    void cleanupTestCase()
    {
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Pause, resume, continue, then stop of the continued job.
    void pauseResumeStop()
    {
        KCutter *cutter = KCutter::instance();
        KUserSetting *s = KUserSetting::instance();
        placeJob();
        s->setIsAllowBreakPointCut(false);
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        startAndCutInto(20);

        // Pause: "R" first, then the buffer closes; the laser goes off.
        m_sim.clearLog();
        std::unique_ptr<WarningCatcher> warnings(new WarningCatcher);
        cutter->pause();
        QVERIFY(cutter->isPaused());
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        QCOMPARE(ended.takeFirst().first().toString(), QStringLiteral("电机缓冲停止：执行指令时停止"));
        const QStringList log = m_sim.commandLog();
        const int halt = indexOf(log, QStringLiteral("R"));
        const int closed = indexOf(log, QStringLiteral("close buffer"));
        QVERIFY2(halt >= 0 && closed > halt, qPrintable(log.join(QLatin1Char(' ')).left(2000)));
        checkSafeEnd();
        QVERIFY(cutter->isPaused());
        QVERIFY(!cutter->cutRecord()->isRecording());
        // The end of the paused job located its breakpoint on the queue:
        // back and front are offered, and the end raised no alarm.
        QTRY_VERIFY(s->isBreakPointLocating());
        QVERIFY(!s->isAllowBreakPointCut());
        const QStringList alarms = warnings->texts();
        warnings.reset();
        for (const QString &text : alarms)
            QVERIFY2(!text.contains(QLatin1String("No such method")), qPrintable(text));

        // The head holds where the job paused.
        const QString held = m_sim.query("position");
        const QPointF at = KMotionManager::instance()->realCurrentXY();
        QTest::qWait(300);
        QVERIFY(std::hypot(KMotionManager::instance()->realCurrentXY().x() - at.x(),
                           KMotionManager::instance()->realCurrentXY().y() - at.y())
                < 0.01);
        Q_UNUSED(held)

        // Resume only logs: nothing starts, the pause stays.
        cutter->resume();
        QVERIFY(cutter->isPaused());
        QVERIFY(!cutter->isRunning());

        // Continue: the pause is lifted and the record goes on from its time.
        const double cutSoFar = cutter->cutTime();
        QVERIFY(cutSoFar > 0);
        const size_t tracesBefore = m_sim.laserTrace(1, 1).size();
        cutter->breakPointCut(true);
        QVERIFY(!cutter->isPaused());
        QVERIFY(s->isBreakPointCutPunch());
        QTRY_VERIFY(cutter->cutTime() >= cutSoFar);
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QCOMPARE(ended.takeFirst().first().toString(), QString());
        ended.clear();
        QTRY_VERIFY(!cutter->isRunning());
        checkSafeEnd();

        // The continued job cut on from where the pause held the head, and
        // the cuts before and after the pause together trace the drawing.
        const std::vector<mccsim::Path> all = m_sim.laserTrace(1, 1);
        QVERIFY(all.size() > tracesBefore);
        const mccsim::Path &resumed = all[tracesBefore];
        QVERIFY2(std::hypot(resumed.front().x - at.x(), resumed.front().y - at.y()) < 0.5,
                 qPrintable(QStringLiteral("continued at %1,%2, paused at %3,%4")
                                .arg(resumed.front().x).arg(resumed.front().y).arg(at.x()).arg(at.y())));
        for (const KEntityHandle &e : document()->entities()) {
            for (const QPointF &q : e->computeCutPath(0.01).toPolygon(0.5))
                QVERIFY2(distanceToTraces(q, all) < 0.05, qPrintable(QStringLiteral("%1,%2").arg(q.x()).arg(q.y())));
            QVERIFY(e->testState(KEntity::CutDoneState));
        }
        double traced = 0;
        for (const mccsim::Path &t : all)
            traced += pathLength(t);
        // A square of 10 and a circle of radius 50, cut once over.
        const double contours = 40 + 2 * M_PI * 50;
        QVERIFY2(traced > contours - 1 && traced < contours + 10, qPrintable(QString::number(traced - contours)));

        // Stop while cutting: the breakpoint is marked usable.
        placeJob();
        startAndCutInto(10);
        m_sim.clearLog();
        cutter->stop();
        QVERIFY(cutter->stopJavaScript());
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        QCOMPARE(ended.takeFirst().first().toString(), QStringLiteral("电机缓冲停止：执行指令时停止"));
        const QStringList stopLog = m_sim.commandLog();
        QVERIFY(indexOf(stopLog, QStringLiteral("R")) >= 0);
        QVERIFY(indexOf(stopLog, QStringLiteral("close buffer")) > indexOf(stopLog, QStringLiteral("R")));
        checkSafeEnd();
        QVERIFY(!cutter->isPaused());
        QVERIFY(s->isAllowBreakPointCut());
        QVERIFY(cutter->canBreakPoint());
    }

    // The countdown runs out with the auto-pause chosen: the job pauses and
    // the choice is off again; without the choice nothing pauses.
    void autoPause_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << true;
        QTest::newRow("not chosen") << false;
    }
    void autoPause()
    {
        KCutter *cutter = KCutter::instance();
        placeJob();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        QFETCH(bool, chosen);
        cutter->setOutofCutTimeAutoPauseType(0); // 10 s
        startAndCutInto(5);
        cutter->setIsOutofCutTimeAutoPause(chosen);
        KCutTime *record = cutter->cutRecord();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        record->setClock([now] { return now + 11000; });
        record->updateCountdown();
        record->setClock({});
        QCOMPARE(cutter->isPaused(), chosen);
        QVERIFY(!cutter->isOutofCutTimeAutoPause());
        if (!chosen) {
            QVERIFY(cutter->isRunning());
            cutter->stop();
        }
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        checkSafeEnd();
        cutter->stop();
        QVERIFY(!cutter->isPaused());
    }

    // Stop with nothing running: both laser outputs closed, the X and Y jogs stopped.
    void stopWhenIdle()
    {
        KCutter *cutter = KCutter::instance();
        QVERIFY(!cutter->isRunning());
        cutter->setIsPaused(true);
        m_sim.clearLog();
        cutter->stop();
        QVERIFY(!cutter->isPaused());
        const QStringList log = m_sim.commandLog();
        QVERIFY(indexOf(log, QStringLiteral("SPWM CLOSE")) >= 0);
        QVERIFY(indexOf(log, QStringLiteral("SPWM2 CLOSE")) >= 0);
        const int x = KUserSetting::instance()->xAxisMainMoterNum();
        const int y = KUserSetting::instance()->yAxisMainMoterNum();
        bool xStopped = false, yStopped = false;
        for (const QString &c : log) {
            xStopped = xStopped || c.startsWith(QStringLiteral("#%1j").arg(x), Qt::CaseInsensitive);
            yStopped = yStopped || c.startsWith(QStringLiteral("#%1j").arg(y), Qt::CaseInsensitive);
        }
        QVERIFY2(xStopped && yStopped, qPrintable(log.join(QLatin1Char(' '))));
        // Pause with nothing running does nothing but log.
        cutter->pause();
        QVERIFY(!cutter->isPaused());
    }
};

QTEST_MAIN(TestCutterPause)
#include "test_cutterpause.moc"
