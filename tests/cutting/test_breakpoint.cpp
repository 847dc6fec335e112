// After a stop: the breakpoint moves of the queue's states (back at the
// job's start, back from a unit's start, front at a unit's end, front at the
// last pierce point), the steps along a unit, and the continuation that cuts
// what is left of the job, with and without piercing again.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kdevicejournal.h"
#include "motion/kcutpathquene.h"
#include "cutjobfixture.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using namespace cutjob;

namespace {

using Points = QList<QPointF>;

// Collects the targets of the rapid moves in the order they were sent. The tests compare the whole
// list, so an extra move fails as well as a missing one. globalMatch is used because one logged
// command may hold several moves.
Points rapidTargets(const QStringList &log)
{
    static const QRegularExpression re(QStringLiteral("G00X(-?[0-9.]+)Y(-?[0-9.]+)"));
    Points out;
    for (const QString &c : log) {
        auto it = re.globalMatch(c);
        while (it.hasNext()) {
            const auto m = it.next();
            out << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
    }
    return out;
}

// Distance from p to the nearest segment of any of the traces.
double distanceToTraces(const QPointF &p, const std::vector<mccsim::Path> &traces)
{
    double best = std::numeric_limits<double>::max();
    for (const mccsim::Path &t : traces) {
        for (size_t i = 1; i < t.size(); ++i) {
            const QPointF a(t[i - 1].x, t[i - 1].y), b(t[i].x, t[i].y);
            const QPointF d = b - a;
            const double len2 = QPointF::dotProduct(d, d);
            // Projects p onto the segment's line as a fraction of its length. A segment of zero
            // length would divide by zero and is treated as its start point; the clamp below keeps
            // the foot of the projection between the two ends.
            double u = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0.0;
            u = std::max(0.0, std::min(1.0, u));
            best = std::min(best, QLineF(p, a + u * d).length());
        }
    }
    // With no segments at all this is still the largest double, so a check for being close to a
    // trace fails instead of passing on nothing.
    return best;
}

// Counts entries equal to the whole text, not those that merely contain it.
int journalCount(const QString &entry)
{
    return KDeviceJournal::entries().count(entry);
}

} // namespace

// Each test puts the queue's cursors, the cut length of a unit and the stored breakpoint into one
// situation, runs one mode on the job thread and then reads the same objects back. They are
// singletons shared by all the tests, so each test has to prepare its own drawing first.
class TestBreakPoint : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    KCutPathQuene *queue() { return KCutPathQuene::instance(); }

    // Prepares the cut data of the drawing and waits for all units.
    bool prepare()
    {
        // Preparing only starts the work: the units and pierce points are complete once the queue
        // says so, and the tests index into them right after this.
        if (!KCuttingManager::instance()->prepareCutData())
            return false;
        return waitFor([&] { return queue()->isUnitsFinished() && queue()->isPiercePointsFinished(); }, 10000);
    }

    // Returns once the reported position, not just the command, is within 0.01 of p. A QVERIFY
    // that fails in here marks the test as failed but returns only from this helper.
    void moveHeadTo(const QPointF &p)
    {
        KMotionManager::instance()->moveToXY(p, true);
        QVERIFY(waitFor(
            [&] {
                KMotionManager *mm = KMotionManager::instance();
                return std::hypot(mm->realCurrentX() - p.x(), mm->realCurrentY() - p.y()) < 0.01;
            },
            30000));
    }

    QPointF head()
    {
        KMotionManager *mm = KMotionManager::instance();
        return QPointF(mm->realCurrentX(), mm->realCurrentY());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 5));
        KUserSetting *s = KUserSetting::instance();
        s->setFrontBackStepLength(5);
        s->setFrontBackSpeed(50);
        s->setIsDoublePlatformMode(false);
        setLineSpeed(40);
    }

    // Runs after every test and data row, even a failed one, and puts back the three settings that
    // single tests change. A step of NaN or a concentrated cut type would otherwise reach the next
    // test.
    void cleanup()
    {
        KCutter::instance()->setCutType(0);
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 0);
        KUserSetting::instance()->setFrontBackStepLength(5);
    }

    // ---- moves at unit boundaries ----
    void backAtJobStart()
    {
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        QVERIFY(prepare());
        // The cursor on the first unit with nothing cut is the start of the job. There is nothing
        // behind it, so the move must succeed without sending any motion and leave the state at 4.
        queue()->setUnitCursor(0);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Back), QString());
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points());
        QCOMPARE(queue()->unitCursor(), 0);
        QCOMPARE(queue()->getBreakPointState(nullptr), 4);
        checkSafeEnd(m_sim);
    }

    void backFromUnitStart()
    {
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        QVERIFY(prepare());
        queue()->setUnitCursor(1);
        // Nothing cut on the second unit puts the breakpoint on the boundary, so going back means
        // the end of the first unit and not a step along a path.
        queue()->unitAt(1, nullptr).cutLength = 0;
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Back), QString());
        const CutUnit &first = queue()->unitAt(0, nullptr);
        const QPointF end = first.path.last().endPoint();
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points{end});
        QCOMPARE(queue()->unitCursor(), 0);
        // Arriving at the end of a unit from behind means that it counts as cut in full; the next
        // step back is then measured from there.
        QCOMPARE(first.cutLength, first.length);
        QCOMPARE(KCuttingManager::instance()->breakPointPosition(), end);
        QVERIFY(QLineF(head(), end).length() < 0.01);
        checkSafeEnd(m_sim);
    }

    void frontAtUnitEnd()
    {
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        QVERIFY(prepare());
        queue()->setUnitCursor(0);
        CutUnit &first = queue()->unitAt(0, nullptr);
        first.cutLength = first.length;
        // A leftover length has to be cleared on entry, or the unit would count as partly cut
        // while the head stands at its start.
        queue()->unitAt(1, nullptr).cutLength = 3; // left from an earlier move
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Front), QString());
        const CutUnit &second = queue()->unitAt(1, nullptr);
        const QPointF start = second.path.first().startPoint();
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points{start});
        QCOMPARE(queue()->unitCursor(), 1);
        // The 3 set above is gone: the new unit begins with nothing cut, in agreement with the
        // breakpoint at its start.
        QCOMPARE(second.cutLength, 0.0);
        QCOMPARE(KCuttingManager::instance()->breakPointPosition(), start);
        checkSafeEnd(m_sim);
    }

    void frontAtLastUnitEnd()
    {
        placeJob({square(10, 10, 10)});
        QVERIFY(prepare());
        queue()->setUnitCursor(0);
        CutUnit &only = queue()->unitAt(0, nullptr);
        // The end of the only unit has no unit after it, so this front move has no target. It ends
        // without a message and without motion.
        only.cutLength = only.length;
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Front), QString());
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points());
        // The cursor stays on the last unit, at its end.
        QCOMPARE(queue()->unitCursor(), 0);
        QCOMPARE(queue()->getBreakPointState(nullptr), 2);
        checkSafeEnd(m_sim);
    }

    // Concentrated piercing: front at the last pierce point goes to the first
    // one and leaves the pierce list; the next front moves along the units.
    void concentratedFrontAtLastPoint()
    {
        // The cut type and the punch level are both set before the job is prepared, since the
        // pierce points are built along with the units. Three squares then give three points.
        KCutter::instance()->setCutType(1);
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 1);
        placeJob({square(10, 10, 10), square(40, 10, 10), square(70, 10, 10)});
        QVERIFY(prepare());
        QCOMPARE(queue()->piercePointCount(), 3);
        KCuttingManager::instance()->setPassPhase(1);
        // Index 2 is the last of the three points, and with pass phase 1 the front move works on
        // this list instead of on the units.
        queue()->setPierceCursor(2);
        queue()->setUnitCursor(0);
        const PiercePoint firstPoint = queue()->piercePointAt(0, nullptr);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Front), QString());
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points{QPointF(firstPoint.x, firstPoint.y)});
        // The state has changed to 4, and the next front move below advances the unit rather than
        // a pierce point.
        QCOMPARE(queue()->getPiercePointState(), 4);

        // Now along the first unit, one step.
        const CutUnit &u = queue()->unitAt(0, nullptr);
        // The breakpoint is put at the start of the first unit, so the step is measured from
        // length 0 and must end at exactly 5, the step length from initTestCase.
        KCuttingManager::instance()->setBreakPointPosition(u.path.first().startPoint());
        m_sim.clearLog();
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::Front), QString());
        QCOMPARE(queue()->unitCursor(), 0);
        QVERIFY2(std::fabs(u.cutLength - 5.0) < 1e-6, qPrintable(QString::number(u.cutLength)));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
    }

    // ---- steps along a unit ----
    void stepsAlongUnit_data()
    {
        // The square is 40 long. A step is added to or taken from the cut length and held inside
        // the unit: 3 - 5 stops at 0 and 37 + 5 stops at 40, without crossing into another unit.
        QTest::addColumn<double>("cutLength");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("back inside") << 20.0 << false << 5.0 << 15.0 << QString();
        QTest::newRow("front inside") << 20.0 << true << 5.0 << 25.0 << QString();
        QTest::newRow("back past the start") << 3.0 << false << 5.0 << 0.0 << QString();
        QTest::newRow("front past the end") << 37.0 << true << 5.0 << 40.0 << QString();
        // A step that is not a positive number is refused with the message of its direction, and
        // the cut length stays as it was.
        QTest::newRow("step no number") << 20.0 << true << std::nan("") << 20.0 << QStringLiteral("breakPointFront error");
        QTest::newRow("step zero") << 20.0 << false << 0.0 << 20.0 << QStringLiteral("breakPointBack error");
        QTest::newRow("step negative") << 20.0 << true << -5.0 << 20.0 << QStringLiteral("breakPointFront error");
    }
    void stepsAlongUnit()
    {
        QFETCH(double, cutLength);
        QFETCH(bool, forward);
        QFETCH(double, step);
        QFETCH(double, expected);
        QFETCH(QString, message);
        KUserSetting::instance()->setFrontBackStepLength(step);
        placeJob({square(10, 10, 10)});
        QVERIFY(prepare());
        queue()->setUnitCursor(0);
        CutUnit &u = queue()->unitAt(0, nullptr);
        QCOMPARE(u.length, 40.0);
        u.cutLength = cutLength;
        // A point of the square at cutLength from its start.
        int e = 0;
        double o = 0;
        // Walks cutLength along the path from element 0, offset 0; the end of that piece is the
        // matching point. For 20 this is (20, 20), the corner opposite the start. An empty piece
        // means nothing was walked, and the start point is used.
        const KCutPath done = u.path.stepAlong(e, o, cutLength);
        const QPointF at = done.isEmpty() ? u.path.first().startPoint() : done.last().endPoint();
        // The cut length, the stored breakpoint and the real head position must describe the same
        // place, or the step would begin somewhere other than the row says.
        KCuttingManager::instance()->setBreakPointPosition(at);
        moveHeadTo(at);
        m_sim.clearTraces();
        QCOMPARE(runModeJob(forward ? CuttingModeType::Front : CuttingModeType::Back), message);
        QVERIFY2(std::fabs(u.cutLength - expected) < 1e-6, qPrintable(QString::number(u.cutLength)));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        if (message.isEmpty()) {
            // The breakpoint follows the head.
            QVERIFY(QLineF(KCuttingManager::instance()->breakPointPosition(), head()).length() < 0.01);
        }
        checkSafeEnd(m_sim);
    }

    // ---- the place on a unit ----
    void remainingPath_data()
    {
        QTest::addColumn<double>("cutLength");
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<double>("found");
        QTest::addColumn<double>("restLength");
        QTest::newRow("on the first side") << 4.0 << QPointF(14, 10) << 4.0 << 36.0;
        // The point is 0.5 outside the right side. Its nearest place is (20, 15), which is 10 + 5
        // = 15 along the square and leaves 40 - 15 = 25.
        QTest::newRow("off the path a little") << 15.0 << QPointF(20.5, 15) << 15.0 << 25.0;
        // The start corner is both 0 and 40 along the square: the cut length decides.
        QTest::newRow("closing corner, cut far") << 39.9 << QPointF(10, 10) << 40.0 << 0.0;
        QTest::newRow("start corner, nothing cut") << 0.0 << QPointF(10, 10) << 0.0 << 40.0;
        // A point too far away, or one with a NaN, has no place on the unit: -1 and an empty path,
        // so the caller can't go on from a wrong spot.
        QTest::newRow("far from the unit") << 10.0 << QPointF(100, 100) << -1.0 << 0.0;
        QTest::newRow("point no number") << 10.0 << QPointF(std::nan(""), 0) << -1.0 << 0.0;
        // The cut length only chooses between several places that fit. (14, 10) fits in one place,
        // so a NaN there does no harm.
        QTest::newRow("cut length no number") << std::nan("") << QPointF(14, 10) << 4.0 << 36.0;
    }
    void remainingPath()
    {
        QFETCH(double, cutLength);
        QFETCH(QPointF, p);
        QFETCH(double, found);
        QFETCH(double, restLength);
        placeJob({square(10, 10, 10)});
        QVERIFY(prepare());
        const CutUnit &u = queue()->unitAt(0, nullptr);
        double at = -1.0;
        const KCutPath rest = KCuttingManager::instance()->remainingPathFrom(u, cutLength, p, &at);
        QVERIFY2(std::fabs(at - found) < 1e-3, qPrintable(QString::number(at, 'g', 17)));
        QVERIFY2(std::fabs(rest.length() - restLength) < 1e-3, qPrintable(QString::number(rest.length())));
        // What is left always runs to the end of the unit, so a correct length taken from the
        // wrong part of the square is caught here.
        if (restLength > 0)
            QVERIFY(QLineF(rest.last().endPoint(), u.path.last().endPoint()).length() < 1e-9);
    }

    // ---- stop, back twice, front once, continue ----
    void stopAndContinue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("continue with piercing") << int(CuttingModeType::BreakPointCut);
        QTest::newRow("continue without piercing") << int(CuttingModeType::NoPunchBreakPointCut);
    }
    void stopAndContinue()
    {
        QFETCH(int, mode);
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 1);
        // The circle in the middle is long enough, about 314, to stop inside and step along. The
        // squares around it show that finished contours are not cut again and that later ones
        // still follow.
        const QList<KEntityHandle> job{square(10, 10, 10), circle(100, 100, 50), square(200, 10, 10)};
        placeJob(job);
        moveHeadTo(QPointF(0, 0));
        m_sim.clearTraces();
        KDeviceJournal::clear();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        // The second trace is the circle. Over 100 of it must be cut before the stop, which leaves
        // room for two steps of 5 back.
        QVERIFY(waitFor(
            [&] {
                const std::vector<mccsim::Path> t = m_sim.laserTrace(1, 1);
                return t.size() >= 2 && laserOnAtCard(m_sim) && pathLength(t.back()) > 100;
            },
            60000));
        cutter->stop();
        // The signal may arrive before wait begins. wait then times out on its own, and the spy
        // not being empty still counts as the end.
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QStringLiteral("电机缓冲停止：执行指令时停止"));
        const CutUnit &circleUnit = queue()->unitAt(1, nullptr);
        QCOMPARE(queue()->unitCursor(), 1);
        const double stoppedAt = circleUnit.cutLength;
        // Where on the circle the head stopped.
        double stopPlace = 0;
        // Looks up the place of the stored breakpoint along the circle. The head comes to rest
        // some way from the recorded cut length, so the steps below are compared with this place
        // and not with stoppedAt.
        QVERIFY(!KCuttingManager::instance()
                     ->remainingPathFrom(circleUnit, stoppedAt, KCuttingManager::instance()->breakPointPosition(),
                                         &stopPlace)
                     .isEmpty());
        QVERIFY2(stoppedAt > 50 && stoppedAt < circleUnit.length - 20, qPrintable(QStringLiteral("%1 of %2").arg(stoppedAt).arg(circleUnit.length)));

        // What the cutter does after a stopped job: locate without moving.
        QCOMPARE(runModeJob(CuttingModeType::BreakPointPause), QString());
        QVERIFY(KUserSetting::instance()->isBreakPointLocating());

        QCOMPARE(runModeJob(CuttingModeType::Back), QString());
        QCOMPARE(runModeJob(CuttingModeType::Back), QString());
        QCOMPARE(runModeJob(CuttingModeType::Front), QString());
        // Two steps back and one front leave the breakpoint 5 + 5 - 5 = 5 before the place where
        // the head stopped.
        QVERIFY2(std::fabs(circleUnit.cutLength - (stopPlace - 5)) < 0.5,
                 qPrintable(QStringLiteral("%1 at %2").arg(circleUnit.cutLength).arg(stopPlace)));
        const QPointF bp = KCuttingManager::instance()->breakPointPosition();
        // The breakpoint still lies on the circle: 50 from its centre, with a little room for the
        // approximated path.
        QVERIFY(std::fabs(QLineF(bp, QPointF(100, 100)).length() - 50) < 0.05);
        // None of the moves cut anything.
        const size_t tracesBefore = m_sim.laserTrace(1, 1).size();

        // The journal is emptied here so that the pierces counted below belong to the continuation
        // alone.
        KDeviceJournal::clear();
        QCOMPARE(runModeJob(CuttingModeType::Type(mode)), QString());
        const std::vector<mccsim::Path> all = m_sim.laserTrace(1, 1);
        std::vector<mccsim::Path> traces;
        for (const mccsim::Path &t : all) {
            // Traces of up to 0.5 are left out, so that tiny pieces neither cover a contour nor
            // add to the total length.
            if (pathLength(t) > 0.5)
                traces.push_back(t);
        }
        QVERIFY(all.size() > tracesBefore);

        // The continuation starts where the breakpoint was and cuts the rest.
        const mccsim::Path &resumed = all[tracesBefore];
        QVERIFY2(QLineF(QPointF(resumed.front().x, resumed.front().y), bp).length() < 0.05,
                 qPrintable(QStringLiteral("%1,%2").arg(resumed.front().x).arg(resumed.front().y)));
        // Every contour is covered, each traced once over (the circle
        // overlaps by the one step the breakpoint went back).
        for (const KEntityHandle &e : job) {
            const KCutPath p = e->computeCutPath(0.01);
            // The contour is sampled as a polygon and each of its points must lie near some trace,
            // which finds gaps. The total length below finds the opposite, a contour cut twice.
            const QPolygonF poly = p.toPolygon(0.5);
            for (const QPointF &q : poly)
                QVERIFY2(distanceToTraces(q, traces) < 0.05, qPrintable(QStringLiteral("%1,%2").arg(q.x()).arg(q.y())));
        }
        double traced = 0;
        for (const mccsim::Path &t : traces)
            traced += pathLength(t);
        const double contours = 40 + 2 * M_PI * 50 + 40;
        // The contours add up to 40 + 314.16 + 40, about 394.16. The circle was cut up to the stop
        // and again from 5 before it, so 5 more are expected.
        QVERIFY2(std::fabs(traced - (contours + 5)) < 1.0, qPrintable(QString::number(traced - contours)));

        // Piercing: the resumed circle only in the piercing form, the last
        // square always.
        const int pierces = journalCount(QStringLiteral("hook 1级穿孔前"));
        // The first square was pierced before the stop and isn't counted. With piercing, the
        // resumed circle and the last square make 2; without it the circle goes on unpierced and
        // only the square remains.
        QCOMPARE(pierces, mode == CuttingModeType::BreakPointCut ? 2 : 1);
        for (const KEntityHandle &e : job)
            QVERIFY(e->testState(KEntity::CutDoneState));
        QVERIFY(!KUserSetting::instance()->isBreakPointLocating());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
        // Takes off the done mark that the checks above required, so the entities are left as they
        // were placed.
        for (const KEntityHandle &e : job)
            e->setState(KEntity::CutDoneState, false);
    }

    // After a finished job the breakpoint steps back from the end of the last
    // contour.
    void backAfterTheEnd()
    {
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        QCOMPARE(runCutJob(), QString());
        // A job that ran to its end gives state 5, unlike the 2 seen when the cursor is moved to
        // the end of the last unit by hand.
        QCOMPARE(queue()->getBreakPointState(nullptr), 5);
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::Back), QString());
        const CutUnit &last = queue()->unitAt(1, nullptr);
        QCOMPARE(queue()->unitCursor(), 1);
        // The step is taken from the full length of the last square, 40 - 5 = 35, and the cursor
        // stays on that unit.
        QVERIFY2(std::fabs(last.cutLength - 35.0) < 1e-6, qPrintable(QString::number(last.cutLength)));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
    }

    // Locating with a move takes the head to where the stopped contour goes on.
    void locateMovesToBreakPoint()
    {
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        QVERIFY(prepare());
        queue()->setUnitCursor(1);
        CutUnit &u = queue()->unitAt(1, nullptr);
        // 15 along the second square is its lower side of 10 and 5 up the right side, which is the
        // point (50, 15) set as the breakpoint.
        u.cutLength = 15;
        KCuttingManager::instance()->setBreakPointPosition(QPointF(50, 15));
        // Cleared first, so that the flag found set below comes from this job and not from an
        // earlier test.
        KUserSetting::instance()->setIsBreakPointLocating(false);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::BreakPointLocate), QString());
        const QList<QPointF> moves = rapidTargets(m_sim.commandLog());
        QCOMPARE(moves.size(), 1);
        // The target is read back from the text of the command, so it is compared with a tolerance
        // and not exactly.
        QVERIFY2(QLineF(moves.first(), QPointF(50, 15)).length() < 1e-3,
                 qPrintable(QStringLiteral("%1,%2").arg(moves.first().x()).arg(moves.first().y())));
        QVERIFY(KUserSetting::instance()->isBreakPointLocating());
        QVERIFY(!KUserSetting::instance()->isAllowBreakPointCut());
        checkSafeEnd(m_sim);
    }

    // Continuing a job that ran to its end does nothing but reset the queue.
    void continueAfterTheEnd()
    {
        placeJob({square(10, 10, 10)});
        QCOMPARE(runCutJob(), QString());
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::BreakPointCut), QString());
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        // With every contour done there is nothing to resume. The job ends without a message and
        // the queue is left without units, so the cut data has to be prepared again before the
        // next move.
        QCOMPARE(queue()->unitCount(), 0);
        checkSafeEnd(m_sim);
    }
};

QTEST_GUILESS_MAIN(TestBreakPoint)
#include "test_breakpoint.moc"
