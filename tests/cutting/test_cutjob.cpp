// Whole Cut jobs on the simulated card, started from the cutter: a drawing
// read from DXF, crafted (leads, micro-joints, cooling points, kerf
// compensation) and ordered, cut with card and with PC interpolation. What
// the card traced with the laser on must be the crafted cut paths, in order
// and direction; every entity ends marked cut; a stop or a card fault ends
// the job with the laser and gas off and the buffer closed.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "document/kdxfimport.h"
#include "entity/kcutorder.h"
#include "entity/kentityline.h"
#include "motion/bufferlink.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "cutjobfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

constexpr double kTolerance = 0.01; // the chord tolerance of the job

QByteArray groups(const QList<QPair<int, QString>> &pairs)
{
    QByteArray out;
    for (const auto &p : pairs)
        out += QByteArray::number(p.first) + "\n" + p.second.toUtf8() + "\n";
    return out;
}

// A sheet of cols x rows square parts, each with a round hole, as DXF text.
QByteArray sheetDxf(int cols, int rows, double size, double pitch)
{
    QByteArray body = groups({{0, "SECTION"}, {2, "ENTITIES"}});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double x = 20 + c * pitch, y = 20 + r * pitch;
            body += groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}});
            for (const QPointF &p : {QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size)})
                body += groups({{10, QString::number(p.x())}, {20, QString::number(p.y())}});
            body += groups({{0, "CIRCLE"}, {8, "0"}, {10, QString::number(x + size / 2)},
                            {20, QString::number(y + size / 2)}, {40, QString::number(size / 5)}});
        }
    }
    return body + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

KEntityList importSheet(const QByteArray &dxf)
{
    KEntityList out;
    KDxfImport importer;
    importer.setCodec("UTF-8");
    QString error;
    if (!importer.readContent(dxf, &error))
        return out;
    importer.addEntities([](const QString &) { return 1; }, [&](const KEntityHandle &e) { out << e; }, true);
    return out;
}

// Leads on every contour, a micro-joint on the outer ones, a cooling point on
// the holes, and a kerf compensation that grows the parts and shrinks the holes.
void craft(const KEntityList &entities)
{
    for (const KEntityHandle &e : entities) {
        e->setLayer(1, false);
        const bool hole = e->type() == CIRCLE;
        LeadCraftInfo in, out;
        in.t = in.ot = 1;
        in.a = in.oa = M_PI_2;
        in.ll = hole ? 1.5 : 3;
        out.t = out.ot = 1;
        out.a = out.oa = M_PI_2;
        out.ll = hole ? 0 : 1;
        e->setLead(true, in, out, false);
        CompensateCraftInfo k;
        k.l = hole ? -0.1 : 0.1;
        e->setCompensate(true, k);
        if (hole)
            e->appendCoolPoint(0.5);
        else
            e->appendMicroJoint(0.6, 1.0);
    }
}

mccsim::Path sampled(const KEdge &e)
{
    if (e.isArc())
        return mccsim::arcPoints(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(), e.sweep());
    return {{e.startPoint().x(), e.startPoint().y()}, {e.endPoint().x(), e.endPoint().y()}};
}

// The laser-on pieces of a crafted path: runs of cut edges, broken at gaps
// and cooling points.
void appendLaserOnPieces(const KCutPath &path, std::vector<mccsim::Path> &out)
{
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
}

} // namespace

using namespace cutjob;

class TestCutJob : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Puts the entities in the drawing in nearest-next order, numbered 1..n.
    KEntityList place(KEntityList entities)
    {
        clearDocument();
        orderBySortType(entities, 8);
        int n = 1;
        for (const KEntityHandle &e : entities) {
            e->order = n++;
            document()->addEntity(e, true);
        }
        return document()->orderedEntities();
    }

    QString runJob(int timeoutMs = 240000) { return runCutJob(timeoutMs); }

    void checkSafeEnd() { cutjob::checkSafeEnd(m_sim); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        KUserSetting *s = KUserSetting::instance();
        s->setSplineToPolylineTol(kTolerance);
        s->setCoolPointDelayTime(20);
        s->setIsMicroJointFlyCut(false);
        s->setCutLowFreq(100);
        setLineSpeed(100);
    }

    void cutSheet_data()
    {
        QTest::addColumn<bool>("pcInterpolation");
        QTest::newRow("card interpolation") << false;
        QTest::newRow("PC interpolation") << true;
    }
    void cutSheet()
    {
        QFETCH(bool, pcInterpolation);
        KUserSetting::instance()->setUpperInterpolartion(pcInterpolation);
        const KEntityList imported = importSheet(sheetDxf(9, 6, 16, 24));
        QCOMPARE(imported.size(), 108);
        craft(imported);
        const KEntityList ordered = place(imported);
        QCOMPARE(ordered.size(), imported.size());

        std::vector<mccsim::Path> expected;
        int leads = 0, joints = 0, cools = 0;
        for (const KEntityHandle &e : ordered) {
            const KCutPath p = e->computeCutPath(kTolerance);
            for (const KEdge &edge : p) {
                leads += edge.hasFlag(KEdge::Lead) ? 1 : 0;
                joints += edge.hasFlag(KEdge::Link) ? 1 : 0;
                cools += edge.hasFlag(KEdge::CoolPoint) ? 1 : 0;
            }
            appendLaserOnPieces(p, expected);
        }
        QVERIFY(leads >= 108);
        QVERIFY(joints >= 54);
        QCOMPARE(cools, 54);

        m_sim.clearTraces();
        m_sim.clearLog();
        KDeviceJournal::clear();
        const int countBefore = KCutter::instance()->currentCutCount();
        const QString message = runJob();
        QCOMPARE(message, QString());

        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        // The PC rounds corners within its corner precision.
        const double tolerance = kTolerance + 0.005
                                 + (pcInterpolation ? KUserSetting::instance()->cornerCtrlPrecision() : 0.0);
        const mccsim::TraceMatch match = mccsim::comparePaths(traced, expected, tolerance);
        QVERIFY2(match.ok, match.why.c_str());
        // The laser comes on where each contour starts (its pierce point).
        QCOMPARE(traced.size(), expected.size());
        for (size_t i = 0; i < traced.size(); ++i) {
            const double d = std::hypot(traced[i].front().x - expected[i].front().x,
                                        traced[i].front().y - expected[i].front().y);
            QVERIFY2(d <= kTolerance + 0.005, qPrintable(QString::number(i)));
        }
        for (const KEntityHandle &e : ordered)
            QVERIFY(e->testState(KEntity::CutDoneState));
        QCOMPARE(KCutter::instance()->currentCutCount(), countBefore + 1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd();
        for (const KEntityHandle &e : ordered)
            e->setState(KEntity::CutDoneState, false);
    }

    // A drawing with a line of no length among its parts: every entity of
    // the job is marked cut once the job has run, so "已加工" reaches the
    // total.
    void zeroLengthLineMarkedCut_data()
    {
        QTest::addColumn<bool>("pcInterpolation");
        QTest::newRow("card interpolation") << false;
        QTest::newRow("PC interpolation") << true;
    }
    void zeroLengthLineMarkedCut()
    {
        QFETCH(bool, pcInterpolation);
        KUserSetting::instance()->setUpperInterpolartion(pcInterpolation);
        QByteArray dxf = groups({{0, "SECTION"}, {2, "ENTITIES"}});
        dxf += groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}});
        for (const QPointF &p : {QPointF(20, 20), QPointF(40, 20), QPointF(40, 40), QPointF(20, 40)})
            dxf += groups({{10, QString::number(p.x())}, {20, QString::number(p.y())}});
        dxf += groups({{0, "LINE"}, {8, "0"}, {10, "60"}, {20, "30"}, {11, "60"}, {21, "30"}});
        dxf += groups({{0, "LINE"}, {8, "0"}, {10, "70"}, {20, "30"}, {11, "80"}, {21, "30"}});
        dxf += groups({{0, "ENDSEC"}, {0, "EOF"}});
        // The import leaves out the line of no length; a drawn one stays.
        KEntityList imported = importSheet(dxf);
        QCOMPARE(imported.size(), 2);
        imported << makeEntity<KEntityLine>(90, 30, 90, 30);
        for (const KEntityHandle &e : imported)
            e->setLayer(1, false);
        const KEntityList ordered = place(imported);
        QCOMPARE(ordered.size(), 3);
        const QString message = runJob();
        QCOMPARE(message, QString());
        QStringList uncut;
        for (const KEntityHandle &e : ordered)
            if (!e->testState(KEntity::CutDoneState))
                uncut << QStringLiteral("type %1 order %2").arg(e->type()).arg(e->order);
        QVERIFY2(uncut.isEmpty(), qPrintable(QStringLiteral("%1 of %2 not marked cut: ").arg(uncut.size())
                                                  .arg(ordered.size()) + uncut.join(QStringLiteral(", "))));
        checkSafeEnd();
        for (const KEntityHandle &e : ordered)
            e->setState(KEntity::CutDoneState, false);
    }
};

QTEST_GUILESS_MAIN(TestCutJob)
#include "test_cutjob.moc"
