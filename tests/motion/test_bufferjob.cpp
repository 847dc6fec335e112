// Whole cut units on the simulated card: a square and a circle with leads, a
// micro-joint and a cooling point, made into cut units by the queue, built
// for card interpolation and for PC interpolation (directly and through the
// look-ahead computer), streamed into the card's buffer in the job's pattern
// and run. What the card traced with the laser on must be the crafted cut
// path, with the laser off across the gaps.
#include "bufferlink.h"
#include "kcutpathcomputer.h"
#include "kcutpathquene.h"
#include "kentitycircle.h"
#include "kentitypolyline.h"
#include "kmotionmanager.h"
#include "kmotorbuffer.h"
#include "kusersetting.h"
#include "mccsimclient.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr double kTolerance = 0.003; // chord tolerance and card resolution together

KEntityHandle squareWithLeads()
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(20, 20), QPointF(120, 20), QPointF(120, 120), QPointF(20, 120), QPointF(20, 20)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(1, false);
    LeadCraftInfo in, out;
    in.t = in.ot = 1; // a straight lead-in, cut
    in.a = in.oa = M_PI_2;
    in.ll = 5;
    out.t = out.ot = 1;
    out.a = out.oa = M_PI_2;
    out.ll = 3;
    e->setLead(true, in, out, false);
    e->appendMicroJoint(0.4, 2.0);
    return e;
}

KEntityHandle circleWithLeads()
{
    KEntityHandle e = makeEntity<KEntityCircle>(200, 70, 30, 0.0, false);
    e->setLayer(1, false);
    LeadCraftInfo in, out;
    in.t = in.ot = 1; // a lead-in travelled with the laser off
    in.n = 1;
    in.a = in.oa = M_PI_2;
    in.ll = 6;
    e->setLead(true, in, out, false);
    e->appendCoolPoint(0.5);
    return e;
}

mccsim::Path sampled(const KEdge &e)
{
    mccsim::Path p;
    if (e.isArc()) {
        return mccsim::arcPoints(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(), e.sweep());
    }
    p.push_back({e.startPoint().x(), e.startPoint().y()});
    p.push_back({e.endPoint().x(), e.endPoint().y()});
    return p;
}

// The laser-on pieces of a crafted path: runs of edges without the gap
// flag, broken at cooling points.
std::vector<mccsim::Path> laserOnPieces(const KCutPath &path)
{
    std::vector<mccsim::Path> out;
    mccsim::Path cur;
    auto flush = [&] {
        if (cur.size() >= 2)
            out.push_back(cur);
        cur.clear();
    };
    for (const KEdge &e : path) {
        if (e.hasFlag(KEdge::Link) || e.hasFlag(KEdge::CoolPoint)) {
            flush();
            continue;
        }
        if (e.length() == 0.0)
            continue;
        const mccsim::Path s = sampled(e);
        cur.insert(cur.end(), s.begin() + (cur.empty() ? 0 : 1), s.end());
    }
    flush();
    return out;
}

std::vector<mccsim::Path> gapPieces(const KCutPath &path)
{
    std::vector<mccsim::Path> out;
    for (const KEdge &e : path) {
        if (e.hasFlag(KEdge::Link) && e.length() > 0.01)
            out.push_back(sampled(e));
    }
    return out;
}

} // namespace

class TestBufferJob : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset("i10=1000");
        m_sim.setClock(50);
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setSplineToPolylineTol(0.01);
        s->setEnableGlobleFocus(false);
        s->setCoolPointDelayTime(50);
        s->setIsMicroJointFlyCut(false);
        s->setCutLowFreq(100);
    }

    void job_data()
    {
        QTest::addColumn<int>("road"); // 0 card interpolation, 1 PC interpolation, 2 PC through the look-ahead computer
        QTest::newRow("card interpolation") << 0;
        QTest::newRow("PC interpolation") << 1;
        QTest::newRow("PC interpolation with look-ahead") << 2;
    }
    void job()
    {
        QFETCH(int, road);
        KUserSetting *s = KUserSetting::instance();
        s->setUpperInterpolartion(road != 0);
        m_sim.clearTraces();
        m_sim.clearLog();

        const QList<KEntityHandle> entities{squareWithLeads(), circleWithLeads()};
        KCutPath crafted;
        for (const KEntityHandle &e : entities)
            crafted.append(e->computeCutPath(0.01));
        int leads = 0, gaps = 0, cools = 0;
        for (const KEdge &e : crafted) {
            leads += e.hasFlag(KEdge::Lead) ? 1 : 0;
            gaps += e.hasFlag(KEdge::Link) ? 1 : 0;
            cools += e.hasFlag(KEdge::CoolPoint) ? 1 : 0;
        }
        QVERIFY(leads >= 3);
        QVERIFY(gaps >= 2);
        QCOMPARE(cools, 1);

        KCutPathQuene queue;
        queue.setCutData(entities, entities);
        queue.startCompute(0);

        std::unique_ptr<KMotorBuffer> b(KMotorBuffer::create(0));
        std::atomic<bool> stop{false};
        b->setStopFlag(&stop);
        b->setCoordinateSystem();
        b->openBuffer();
        b->bufferRun();
        b->setAcc(3000, 3000);
        b->setSpeed(60); // 0.06 mm a micro-step: several thousand lines a unit
        b->setIsFirstForwardLookingSegment(true);

        int units = 0;
        int emptyWhilePending = 0;
        int largestProgram = 0;
        for (CutUnit *u = &queue.currentUnit(&stop); u->isValid; u = &queue.nextUnit(&stop)) {
            ++units;
            KCutPathComputerHandle computer;
            if (road == 2)
                computer.reset(new KCutPathComputer(true, u->path, &stop, 60, 3000, false));
            b->bufferStop();
            const QPointF start = u->path.first().startPoint();
            b->moveToXY(start.x(), start.y(), stop);
            b->resetUnitState();
            if (road == 2)
                b->buildCutPathProgramParall(u->path, true, computer, *u);
            else
                b->buildCutPathProgram(u->path, true, *u);
            largestProgram = std::max(largestProgram, b->pendingLineCount());
            b->commitProgram(3000);
            b->bufferRun();
            b->waitExcute(stop, -1, [&] {
                const int held = b->getBufferCount();
                if (b->pendingLineCount() > 0 && held == 0)
                    ++emptyWhilePending;
                if (held < 30000)
                    b->commitProgram(1000);
            });
            QCOMPARE(b->pendingLineCount(), 0);
            u->cutLength = u->length;
        }
        b->commitProgram();
        b->waitExcute(stop);
        b->closeBuffer();

        QVERIFY(units >= 3); // the square split at its joint, the circle
        if (road != 0)
            QVERIFY2(largestProgram > 3001, qPrintable(QString::number(largestProgram)));
        QCOMPARE(emptyWhilePending, 0);
        QCOMPARE(b->acknowledgedLineCount(), b->sentLineCount());

        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        const std::vector<mccsim::Path> expected = laserOnPieces(crafted);
        // The PC smooths corners within its corner precision.
        const double tolerance = road != 0 ? kTolerance + s->cornerCtrlPrecision() : kTolerance;
        const mccsim::TraceMatch match = mccsim::comparePaths(traced, expected, tolerance);
        QVERIFY2(match.ok, match.why.c_str());

        // nothing of a gap was cut
        for (const mccsim::Path &gap : gapPieces(crafted)) {
            const mccsim::P mid = mccsim::pointAt(gap, 0.5);
            for (const mccsim::Path &t : traced)
                QVERIFY(mccsim::distanceToPath(mid, t) > 0.1);
        }
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A drive that drops out in the middle of a unit stops the card's run:
    // the wait reports why instead of taking the stop for the end, and the
    // laser is off once the buffer is closed.
    void driveLostWhileCutting()
    {
        KUserSetting::instance()->setUpperInterpolartion(false);
        m_sim.clearLog();
        QCOMPARE(m_sim.armMotorFault(1, 6, 1, "disable", 1), 0);
        std::unique_ptr<KMotorBuffer> b(KMotorBuffer::create(0));
        std::atomic<bool> stop{false};
        b->setStopFlag(&stop);
        b->setCoordinateSystem();
        b->openBuffer();
        b->bufferRun();
        b->setAcc(3000, 3000);
        b->setSpeed(60);
        const KCutPath path = squareWithLeads()->computeCutPath(0.01);
        CutUnit unit(path, 1, 1, true, KEntityHandle(), 0, 0);
        b->resetUnitState();
        b->buildCutPathProgram(path, true, unit);
        b->commitProgram(3000);
        b->bufferRun();
        QString thrown;
        try {
            b->waitExcute(stop, -1, [&] { b->commitProgram(1000); });
        } catch (const QString &t) {
            thrown = t;
        }
        b->closeBuffer();
        QCOMPARE(thrown, QStringLiteral("缓冲区异常：运行时x掉使能"));
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        KMotionManager::instance()->getResponse(QStringLiteral("#1ja"));
        QTRY_VERIFY(KMotionManager::instance()->motorState().value(1) & 32);
    }
};

QTEST_GUILESS_MAIN(TestBufferJob)
#include "test_bufferjob.moc"
