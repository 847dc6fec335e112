// Vision groups of a double-interpolation zone run on the simulated card and
// camera: the zone's thread measures the group's marks with its own buffer
// and head (platform B through its own camera offset and mark list) on a
// turned and shifted sheet and cuts the group where the sheet carries it; a
// mark the camera does not find ends the zone run with the laser off and
// ends the other zone as a stop does.
#include "kvisionhooks.h"

#include "action/kactiondispatch.h"
#include "cutting/kautocuttingprocess.h"
#include "cutting/kdoubleinterp.h"
#include "plc/kautoplcprocess.h"
#include "plc/kplcmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "vision/kadapterhik.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionview.h"

#include "../cutting/cutjobfixture.h"
#include "simcameraclient.h"
#include "tracecompare.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace cutjob;

namespace {

constexpr int kGroup = 1;
const QPointF kCorner(50, 40);
constexpr double kSide = 20.0;
// Far from the square, so that the camera sees one mark at a time.
const QList<QPointF> kMarks{{35, 30}, {85, 75}};

QPointF onSheet(const QPointF &p, double dx, double dy, double angleDeg)
{
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return QPointF(c * p.x() - s * p.y() + dx, s * p.x() + c * p.y() + dy);
}

mccsim::Path squareOnSheet(double dx, double dy, double angle, const QPointF &corner = kCorner)
{
    mccsim::Path path;
    for (const QPointF &p : {corner, corner + QPointF(kSide, 0), corner + QPointF(kSide, kSide),
                             corner + QPointF(0, kSide), corner}) {
        const QPointF q = onSheet(p, dx, dy, angle);
        path.push_back({q.x(), q.y()});
    }
    return path;
}

double totalLength(const std::vector<mccsim::Path> &paths)
{
    double l = 0;
    for (const mccsim::Path &p : paths)
        l += pathLength(p);
    return l;
}

KEntityHandle inVisionGroup(KEntityHandle e, int group, bool marker)
{
    e->state = (e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(group) << KEntity::VisionGroupShift);
    if (marker)
        e->state |= KEntity::MarkerState;
    return e;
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

// A vision group's square and the marks it is aligned on (not cut).
QList<KEntityHandle> groupEntities(int group, const QPointF &corner, const QList<QPointF> &marks)
{
    QList<KEntityHandle> list{inVisionGroup(square(corner.x(), corner.y(), kSide), group, false)};
    for (const QPointF &p : marks) {
        KEntityHandle mark = inVisionGroup(circle(p.x(), p.y(), 0.5), group, true);
        mark->setCutEnabled(false);
        list << mark;
    }
    return list;
}

void placeGroup(KDocument *doc)
{
    placeOn(doc, groupEntities(kGroup, kCorner, kMarks));
}

// A second group beside the first, with marks of its own.
const QPointF kCorner2(120, 40);
const QList<QPointF> kMarks2{{105, 30}, {155, 75}};

// A zone run on its own thread, as the production's tasks run them: it ends
// on the test's stop or on the production's (autoModeIsStoped).
class ZoneRun
{
public:
    ZoneRun(int zone, KAutoCuttingProcess *a, std::atomic<bool> &stop)
        : m_thread([this, zone, a, &stop] {
            KDoubleInterp *d = KDoubleInterp::instance();
            d->runZone(zone, a, [&stop, d] { return stop.load() || d->stopRequested(); }, false);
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

} // namespace

class TestZoneVision : public QObject
{
    Q_OBJECT
    MccSimClient m_sim;
    std::unique_ptr<SimCameraClient> m_cam;
    QTemporaryDir m_dir;
    KDoubleInterp *d = nullptr;

    KAutoCuttingProcess *y1() { return d->processY1(); }
    KAutoCuttingProcess *y2() { return d->processY2(); }

    double countsPerMm(int motor) const
    {
        const KDeviceConfig *dc = KDeviceConfig::instance();
        return dc->countNumerator().value(motor, 1) / dc->countDenominator().value(motor, 1);
    }

    // The camera on the head of the given axes, at (camX, camY) from it;
    // the marks drawn through the sheet's transform.
    void setScene(int xMotor, int yMotor, double camX, double camY, double dx, double dy, double angle,
                  const QList<QPointF> &marks)
    {
        QString items;
        for (const QPointF &p : marks)
            items += QString("%1{\"type\": \"circle\", \"x\": %2, \"y\": %3, \"d\": 1, \"filled\": true}")
                         .arg(items.isEmpty() ? "" : ",")
                         .arg(p.x(), 0, 'g', 17)
                         .arg(p.y(), 0, 'g', 17);
        const QString scene =
            QString("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": 200,"
                    "\"camOffset\": [%1, %2], \"cardAxes\": {\"x\": %3, \"y\": %4, \"countsPerMm\": [%5, %6]},"
                    "\"sheet\": {\"dx\": %7, \"dy\": %8, \"angle\": %9}, \"background\": 40, \"ink\": 210,"
                    "\"noise\": 3, \"blur\": 2, \"seed\": 7, \"items\": [%10]}")
                .arg(camX)
                .arg(camY)
                .arg(xMotor)
                .arg(yMotor)
                .arg(countsPerMm(xMotor), 0, 'g', 17)
                .arg(countsPerMm(yMotor), 0, 'g', 17)
                .arg(dx)
                .arg(dy)
                .arg(angle)
                .arg(items);
        QCOMPARE(m_cam->setScene(scene.toUtf8()), 0);
        KVisionView::instance()->reconnect();
        QCOMPARE(KVisionView::instance()->cameraName(), QStringList{"M(S)"});
    }

    void setSpeeds(double x1Speed, double x2Speed)
    {
        setLayerEntry<double>(&KProcessParameterBase::lineSpeed_platfrom1,
                              &KProcessParameterBase::setLineSpeed_platfrom1, 1, x1Speed);
        setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, 1, x2Speed);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_cam.reset(new SimCameraClient);
        QVERIFY2(m_cam->isLoaded(), qPrintable(m_cam->errorString()));
        KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        KPLCManager::instance()->init(nullptr);
        // Made on the program's own thread, as at start-up.
        KActionDispatch::instance();
        KCurseManager::instance();
        KMarkModel::instance();
        KMarkModel::slaveInstance();
        QVERIFY(startMachine(m_sim, 20));
        AutoPLCZoneRunner::setCurrent(std::make_shared<KDoubleInterpZoneRunner>());
        KUserSetting *s = KUserSetting::instance();
        s->setEnableDoubleInterp(true);
        s->setXAxisMainMoterNum(1);
        s->setYAxisMainMoterNum(2);
        s->setXPlatformAxisMainMoterNum(5);
        s->setYPlatformAxisMainMoterNum(6);
        s->setDoubleInterpCutCount(1);
        s->setDoubleInterpLobeCount(1);
        s->setIsEnableVision(true);
        s->setIsEnableVisionGroupMode(true);
        s->setMaxVisionGroup(4);
        s->setIsVisionGroupNeedCut(QList<bool>{true, true, true, true});
        s->setIsOnlyDoVisionNotCut(false);
        KVisionView *view = KVisionView::instance();
        // Platform A's camera offset differs from platform B's: a zone on
        // platform B that looked through A's would see no mark.
        view->setOffsetX(30);
        view->setOffsetY(20);
        view->setOffsetX2(36);
        view->setOffsetY2(14);
        view->setGamma(1);
        view->setTypeIndex(0);
        view->setDiameter(1);
        view->setPixelsPerMM(200);
        view->setVisionDelay(50);
        view->setVisionFaildRepeatCnt(2);
        KVisionView::init(view);
        installVisionHooks();
        d = KDoubleInterp::instance();
        d->bindProcesses(false);
        d->beginProduction();
        setSpeeds(40, 40);
    }
    void cleanupTestCase()
    {
        AutoPLCZoneRunner::setCurrent(nullptr);
        d->endProduction();
        KAutoCuttingProcess::setVisionGroupsHook(nullptr);
        KVisionView::instance()->close();
        KUserSetting::instance()->setIsEnableVision(false);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    }
    void init()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setAutoModeIsStoped(false);
        s->setAutoModeIsPaused(false);
        s->setCurrentVisionGroup(0);
        s->setCurrentVisionGroup2(0);
        s->setCurrentMarkIndex(0);
        s->setCurrentMarkIndex2(0);
        KActionDispatch::instance()->setIsHandVisioning(false);
        KVisionView::instance()->setCanMove(false);
        y1()->alignTransform = QTransform();
        y2()->alignTransform = QTransform();
        QVERIFY(d->x1ZoneEvent().isSignalled());
        QVERIFY(d->x2ZoneEvent().isSignalled());
        m_sim.clearTraces();
    }

    // The X1 zone of either platform aligns its vision group on the marks
    // and cuts the square where the sheet carries it, on its own buffer.
    void zoneAlignsItsGroup_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("angle");
        QTest::newRow("platform A, turned and shifted") << 0 << 0.6 << -0.4 << 0.25;
        QTest::newRow("platform B, turned and shifted") << 2 << -0.5 << 0.3 << -0.2;
        QTest::newRow("platform B, shifted only") << 2 << 0.7 << 0.5 << 0.0;
    }
    void zoneAlignsItsGroup()
    {
        QFETCH(int, zone);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, angle);
        const bool platformB = zone == 2;
        KAutoCuttingProcess *a = platformB ? y2() : y1();
        KVisionView *view = KVisionView::instance();
        const QPointF cam = platformB ? QPointF(view->offsetX2(), view->offsetY2()) : QPointF(view->offsetX(), view->offsetY());
        setScene(1, platformB ? 6 : 2, cam.x(), cam.y(), dx, dy, angle, kMarks);
        placeGroup(a->document);
        a->useVision = true;
        std::atomic<bool> stop{false};
        {
            ZoneRun run(zone, a, stop);
            QVERIFY(waitFor([&] { return run.done(); }, 120000));
        }
        a->useVision = false;
        QCOMPARE(a->lastMessage(), QString());
        const int buffer = platformB ? 2 : 1;
        const mccsim::TraceMatch m = mccsim::comparePaths(m_sim.laserTrace(buffer, 1), {squareOnSheet(dx, dy, angle)}, 0.05);
        QVERIFY2(m.ok, m.why.c_str());
        QVERIFY(m_sim.laserTrace(platformB ? 1 : 2, 1).empty());
        // The marks measured where the sheet carries them, in the platform's
        // own mark list.
        QCoreApplication::processEvents();
        const QList<MarkModelNode> rows =
            (platformB ? KMarkModel::slaveInstance() : KMarkModel::instance())->groupMarks(kGroup, false);
        QCOMPARE(rows.size(), kMarks.size());
        for (const MarkModelNode &r : rows) {
            const QPointF want = onSheet(QPointF(r.xPos, r.yPos), dx, dy, angle);
            QVERIFY2(std::hypot(r.realX - want.x(), r.realY - want.y()) < 0.02,
                     qPrintable(QStringLiteral("mark %1, %2 at %3, %4").arg(r.xPos).arg(r.yPos).arg(r.realX).arg(r.realY)));
        }
        KUserSetting *s = KUserSetting::instance();
        QCOMPARE(platformB ? s->currentVisionGroup2() : s->currentVisionGroup(), 0);
        QCOMPARE(platformB ? s->currentMarkIndex2() : s->currentMarkIndex(), 0);
        QVERIFY(!s->isVisioning());
        QVERIFY(!s->autoModeIsStoped());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!a->motorBuffer->isMoterBufferOn());
    }

    // Two vision groups in one zone run: each is aligned on its own marks
    // (the second from its first mark on) and cut where the sheet carries it.
    void zoneAlignsEachGroup()
    {
        const double dx = 0.5, dy = -0.6, angle = 0.15;
        setScene(1, 6, 36, 14, dx, dy, angle, kMarks + kMarks2);
        placeOn(y2()->document, groupEntities(1, kCorner, kMarks) + groupEntities(2, kCorner2, kMarks2));
        y2()->useVision = true;
        std::atomic<bool> stop{false};
        {
            ZoneRun run(2, y2(), stop);
            QVERIFY(waitFor([&] { return run.done(); }, 120000));
        }
        y2()->useVision = false;
        QCOMPARE(y2()->lastMessage(), QString());
        const mccsim::TraceMatch m = mccsim::comparePaths(
            m_sim.laserTrace(2, 1), {squareOnSheet(dx, dy, angle), squareOnSheet(dx, dy, angle, kCorner2)}, 0.05);
        QVERIFY2(m.ok, m.why.c_str());
        QCOMPARE(KMarkModel::slaveInstance()->groupMarks(2, false).size(), kMarks2.size());
        for (const MarkModelNode &r : KMarkModel::slaveInstance()->groupMarks(2, false)) {
            const QPointF want = onSheet(QPointF(r.xPos, r.yPos), dx, dy, angle);
            QVERIFY(std::hypot(r.realX - want.x(), r.realY - want.y()) < 0.02);
        }
    }

    // A mark the camera does not find ends the zone run with its laser off,
    // nothing of the group cut, and the splitting zone on the other platform
    // ends as on a stop; the platform keeps its place at the failed mark.
    void failedMarkEndsBothZones()
    {
        setScene(1, 2, 30, 20, 0.4, 0.2, 0.1, {});
        placeGroup(y1()->document);
        placeOn(y2()->document, {square(40, 20, kSide)});
        // slow, so that the split is still under way when the mark fails
        setSpeeds(40, 2);
        y1()->useVision = true;
        std::atomic<bool> stop{false};
        {
            ZoneRun a(0, y1(), stop);
            ZoneRun b(3, y2(), stop);
            QVERIFY(waitFor([&] { return a.done() && b.done(); }, 120000));
        }
        y1()->useVision = false;
        setSpeeds(40, 40);
        QCOMPARE(y1()->lastMessage(), QStringLiteral("视觉识别失败，请手动移动相机"));
        QVERIFY(!y2()->lastMessage().isEmpty());
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        QVERIFY(totalLength(m_sim.laserTrace(2, 2)) < 4 * kSide - 1);
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!y1()->motorBuffer->isMoterBufferOn());
        QVERIFY(!y2()->motorBuffer->isMoterBufferOn());
        KUserSetting *s = KUserSetting::instance();
        QVERIFY(s->autoModeIsStoped());
        QCOMPARE(s->currentVisionGroup(), kGroup);
        QCOMPARE(s->currentMarkIndex(), 0);
        QVERIFY(KActionDispatch::instance()->isHandVisioning());
        QVERIFY(KVisionView::instance()->canMove());
        QVERIFY(d->x1ZoneEvent().isSignalled());
        QVERIFY(d->x2ZoneEvent().isSignalled());
    }

    // Bad camera offsets for platform B end the zone run before the camera
    // moves, with a message.
    // Three marks align on the first two; four and more would need the
    // projection fit, which a zone's plane move cannot carry: refused with
    // nothing cut.
    void markCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("cuts");
        QTest::newRow("three marks") << 3 << true;
        QTest::newRow("four marks") << 4 << false;
    }
    void markCounts()
    {
        QFETCH(int, count);
        QFETCH(bool, cuts);
        const QList<QPointF> marks = QList<QPointF>{kMarks.at(0), kMarks.at(1), {kMarks.at(0).x(), kMarks.at(1).y()},
                                                    {kMarks.at(1).x(), kMarks.at(0).y()}}
                                         .mid(0, count);
        KVisionView *view = KVisionView::instance();
        const double dx = 0.4, dy = -0.3, angle = 0.2;
        setScene(1, 2, view->offsetX(), view->offsetY(), dx, dy, angle, marks);
        placeOn(y1()->document, groupEntities(kGroup, kCorner, marks));
        y1()->useVision = true;
        std::atomic<bool> stop{false};
        {
            ZoneRun run(0, y1(), stop);
            QVERIFY(waitFor([&] { return run.done(); }, 120000));
        }
        y1()->useVision = false;
        KUserSetting *s = KUserSetting::instance();
        if (cuts) {
            QCOMPARE(y1()->lastMessage(), QString());
            const mccsim::TraceMatch m = mccsim::comparePaths(m_sim.laserTrace(1, 1), {squareOnSheet(dx, dy, angle)}, 0.05);
            QVERIFY2(m.ok, m.why.c_str());
        } else {
            QCOMPARE(y1()->lastMessage(), QStringLiteral("区域加工的视觉对位只用两个mark点"));
            QVERIFY(m_sim.laserTrace(1, 1).empty());
            QVERIFY(s->autoModeIsStoped());
        }
        QVERIFY(!s->isVisioning());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        s->setAutoModeIsStoped(false);
    }

    void badCameraOffsetRefused_data()
    {
        QTest::addColumn<double>("offset");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void badCameraOffsetRefused()
    {
        QFETCH(double, offset);
        KVisionView *view = KVisionView::instance();
        const double kept = view->offsetX2();
        view->setOffsetX2(offset);
        placeGroup(y2()->document);
        y2()->useVision = true;
        std::atomic<bool> stop{false};
        {
            ZoneRun run(2, y2(), stop);
            QVERIFY(waitFor([&] { return run.done(); }, 60000));
        }
        y2()->useVision = false;
        view->setOffsetX2(kept);
        QCOMPARE(y2()->lastMessage(), QStringLiteral("相机偏移无效"));
        QVERIFY(m_sim.laserTrace(2, 1).empty());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    }
};

QTEST_MAIN(TestZoneVision)
#include "test_zonevision.moc"
