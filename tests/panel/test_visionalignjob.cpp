// A Cut job aligned by the camera on the simulated card and camera: group by
// group the marks on a turned and shifted sheet are measured and each group
// is cut where the sheet carries it; a failed recognition ends the job with
// laser and gas off and the next job goes on at the mark it failed on; the
// expansion check from the measured and drawn mark distances; the offset
// question; the corners of edge marks.
#include "kvisionhooks.h"

#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kdevicejournal.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "view/kdrawingview.h"
#include "vision/kadapterhik.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionview.h"

#include "../cutting/cutjobfixture.h"
#include "simcameraclient.h"

#include <QtConcurrent>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace cutjob;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCamX = 30.0, kCamY = 20.0;
constexpr int kGroup = 1;

const QList<QPointF> kMarks{{-100, -80}, {-260, -120}};

// The job's vision groups: each a square cut and the marks it is aligned on
// (not cut). The marks lie far from every square, so that the camera sees one
// mark at a time.
struct GroupDrawing
{
    int group;
    QPointF corner; // the square's lower-left corner
    double size;
    QList<QPointF> marks;
    QList<QPointF> outline() const
    {
        return {corner, corner + QPointF(size, 0), corner + QPointF(size, size), corner + QPointF(0, size), corner};
    }
};

const GroupDrawing kFirst{1, {-200, -115}, 40, kMarks};
const GroupDrawing kSecond{2, {-190, -20}, 30, {{-110, 10}, {-250, 30}}};

QPointF onSheet(const QPointF &p, double dx, double dy, double angleDeg)
{
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return QPointF(c * p.x() - s * p.y() + dx, s * p.x() + c * p.y() + dy);
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

double distanceToOutline(const QPointF &p, const QList<QPointF> &closed)
{
    double best = 1e9;
    for (int i = 0; i + 1 < closed.size(); ++i)
        best = std::min(best, distanceToSegment(p, closed.at(i), closed.at(i + 1)));
    return best;
}

KEntityHandle inVisionGroup(KEntityHandle e, int group, bool marker)
{
    e->state = (e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(group) << KEntity::VisionGroupShift);
    if (marker)
        e->state |= KEntity::MarkerState;
    return e;
}

QList<QPointF> onSheet(const QList<QPointF> &l, double dx, double dy, double angleDeg)
{
    QList<QPointF> out;
    for (const QPointF &p : l)
        out << onSheet(p, dx, dy, angleDeg);
    return out;
}

// The laser trace points that lie within reach of a closed outline, and the
// farthest of them from it: reach picks one group's cut out of the job's.
struct TraceNear
{
    int points = 0;
    double worst = 0;
    QList<QPointF> all;
};
TraceNear traceNear(const std::vector<mccsim::Path> &traces, const QList<QPointF> &outline, double reach)
{
    TraceNear r;
    for (const mccsim::Path &t : traces)
        for (const auto &q : t) {
            const double d = distanceToOutline(QPointF(q.x, q.y), outline);
            if (d > reach)
                continue;
            ++r.points;
            r.worst = std::max(r.worst, d);
            r.all << QPointF(q.x, q.y);
        }
    return r;
}

// The stages a job went through, of those named.
QStringList stagesPassed(const QStringList &names)
{
    QStringList passed;
    for (const QString &e : KDeviceJournal::entries())
        if (e.startsWith(QLatin1String("hook ")) && names.contains(e.mid(5)))
            passed << e.mid(5);
    return passed;
}

// Runs work on a thread of its own (the job threads' side), keeping this
// thread's events going for the prompts it raises; the text it threw.
QString onJobThread(const std::function<void()> &work)
{
    QString thrown;
    QFuture<void> f = QtConcurrent::run([&] {
        try {
            work();
        } catch (const QString &text) {
            thrown = text;
        }
    });
    waitFor([&] { return f.isFinished(); }, 120000);
    f.waitForFinished();
    return thrown;
}

} // namespace

class TestVisionAlignJob : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    std::unique_ptr<SimCameraClient> m_cam;
    double m_cpmX = 1, m_cpmY = 1;

    // extra: further keys of the scene, each followed by a comma.
    void setScene(double dx, double dy, double angle, const QList<QPointF> &marks, const QString &extra = QString())
    {
        QString items;
        for (const QPointF &p : marks)
            items += QString("%1{\"type\": \"circle\", \"x\": %2, \"y\": %3, \"d\": 1, \"filled\": true}")
                         .arg(items.isEmpty() ? "" : ",")
                         .arg(p.x(), 0, 'g', 17)
                         .arg(p.y(), 0, 'g', 17);
        KMotionManager *m = KMotionManager::instance();
        const QString scene =
            QString("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": 200,"
                    "\"camOffset\": [%1, %2], \"cardAxes\": {\"x\": %3, \"y\": %4, \"countsPerMm\": [%5, %6]},"
                    "\"sheet\": {\"dx\": %7, \"dy\": %8, \"angle\": %9}, \"background\": 40, \"ink\": 210,"
                    "\"noise\": 3, \"blur\": 2, \"seed\": 7, %11 \"items\": [%10]}")
                .arg(kCamX)
                .arg(kCamY)
                .arg(m->getXAxisNum())
                .arg(m->getYAxisNum())
                .arg(m_cpmX, 0, 'g', 17)
                .arg(m_cpmY, 0, 'g', 17)
                .arg(dx)
                .arg(dy)
                .arg(angle)
                .arg(items)
                .arg(extra);
        QCOMPARE(m_cam->setScene(scene.toUtf8()), 0);
        KVisionView::instance()->reconnect();
        QCOMPARE(KVisionView::instance()->cameraName(), QStringList{"M(S)"});
    }

    // The job's drawing: each group's square and its marks (not cut).
    void placeGroups(const QList<GroupDrawing> &groups)
    {
        QList<KEntityHandle> list;
        for (const GroupDrawing &g : groups) {
            list << inVisionGroup(square(g.corner.x(), g.corner.y(), g.size), g.group, false);
            for (const QPointF &p : g.marks) {
                KEntityHandle mark = inVisionGroup(circle(p.x(), p.y(), 0.5), g.group, true);
                mark->setCutEnabled(false);
                list << mark;
            }
        }
        placeJob(list);
    }
    QList<QPointF> placeDrawing()
    {
        placeGroups({kFirst});
        return kFirst.outline();
    }

    // Every job starts on group 0 and the first mark, the camera placed by
    // the job itself, as a Cut job (a preview that failed leaves its mode
    // for the operator's 继续).
    void freshJob()
    {
        // The drawing as a job file opened anew: its marks measured nowhere
        // yet (an unchanged list would keep the last sheet's measurements).
        KMarkModel::instance()->updateFromGroups({}, true);
        KMarkModel::instance()->resetData(KDocument::currentDocument(), true);
        KCutter::instance()->setCuttingMode(CuttingModeType::Cut);
        KUserSetting *s = KUserSetting::instance();
        s->setIsVisionGroupNeedCut(QList<bool>{true, true, true, true});
        s->setCurrentVisionGroup(0);
        s->setCurrentMarkIndex(0);
        s->setIsOnlyDoVisionNotCut(false);
        s->setMaxAllowableError(0);
        KActionDispatch::instance()->setIsHandVisioning(false);
        KCuttingManager::instance()->clearMarks();
        KVisionView::instance()->setCanMove(false);
        KMessageService::setScripted({});
        KDeviceJournal::clear();
        m_sim.clearTraces();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_cam.reset(new SimCameraClient);
        QVERIFY2(m_cam->isLoaded(), qPrintable(m_cam->errorString()));
        KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
        QVERIFY(startMachine(m_sim, 20));
        KMessageService::setScripted({});
        // The dispatcher (and its prompt connections) and the mark list
        // belong to this thread, as in the program.
        KActionDispatch::instance();
        KMarkModel::instance();
        setLineSpeed(200);
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableVision(true);
        s->setMaxVisionGroup(4);
        s->setVisionAllowScale(0.01);
        s->setVisionConfigClearnessPosType(2);
        s->setIsEnableVisionGroupMode(true);
        KMotionManager *m = KMotionManager::instance();
        const KDeviceConfig *dc = KDeviceConfig::instance();
        m_cpmX = dc->countNumerator().value(m->getXAxisNum(), 1) / dc->countDenominator().value(m->getXAxisNum(), 1);
        m_cpmY = dc->countNumerator().value(m->getYAxisNum(), 1) / dc->countDenominator().value(m->getYAxisNum(), 1);
        KVisionView *view = KVisionView::instance();
        view->setOffsetX(kCamX);
        view->setOffsetY(kCamY);
        view->setGamma(1);
        view->setTypeIndex(0);
        view->setDiameter(1);
        view->setPixelsPerMM(200);
        view->setVisionDelay(50);
        view->setVisionFaildRepeatCnt(2);
        KVisionView::init(view);
        installVisionHooks();
    }

    void cleanupTestCase()
    {
        KCuttingProcess::cameraHooks() = KCuttingProcess::CameraHooks();
        KCuttingManager::projectionMap() = nullptr;
        KVisionView::instance()->close();
        KUserSetting::instance()->setIsEnableVision(false);
    }

    // The Cut job aligns each vision group on its own marks before it cuts
    // it: the marks are measured on the turned and shifted sheet within
    // 0.02 mm and each group's square is cut where the sheet carries it,
    // within 0.05 mm. Three marks align on the first and second, four on the
    // camera's projection fit.
    void cutJobAlignsEachGroup_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("marks");
        QTest::newRow("turned and shifted") << 0.6 << -0.4 << 0.25 << 2;
        QTest::newRow("turned the other way") << -0.5 << 0.3 << -0.2 << 2;
        QTest::newRow("three marks a group") << 0.4 << 0.5 << 0.15 << 3;
        QTest::newRow("four marks a group") << -0.3 << -0.6 << 0.1 << 4;
    }
    void cutJobAlignsEachGroup()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, angle);
        QFETCH(int, marks);
        GroupDrawing first = kFirst, second = kSecond;
        const QList<QPointF> extra{{-120, -140}, {-280, -60}};
        const QList<QPointF> extra2{{-100, 40}, {-270, -5}};
        for (int i = 2; i < marks; ++i) {
            first.marks << extra.at(i - 2);
            second.marks << extra2.at(i - 2);
        }
        // The scene renders drawing points through the sheet transform.
        setScene(dx, dy, angle, first.marks + second.marks);
        placeGroups({first, second});
        freshJob();
        QCOMPARE(runCutJob(), QString());
        // Each group's marks measured where the sheet carries them, and kept
        // with the mark entities and in the mark list.
        QCoreApplication::processEvents();
        for (const GroupDrawing &g : {first, second}) {
            const QList<MarkModelNode> rows = KMarkModel::instance()->groupMarks(g.group, false);
            QCOMPARE(rows.size(), g.marks.size());
            for (const MarkModelNode &r : rows) {
                const QPointF want = onSheet(QPointF(r.xPos, r.yPos), dx, dy, angle);
                QVERIFY2(std::hypot(r.realX - want.x(), r.realY - want.y()) < 0.02,
                         qPrintable(QStringLiteral("row %1, %2: %3, %4").arg(r.xPos).arg(r.yPos).arg(r.realX).arg(r.realY)));
            }
        }
        for (const GroupDrawing &g : {first, second}) {
            for (const KEntityHandle &e : KDocument::currentDocument()->orderedEntities()) {
                if (!e->testState(KEntity::MarkerState) || e->visionGroup() != g.group)
                    continue;
                const QPointF drawn((e->minX + e->maxX) / 2, (e->minY + e->maxY) / 2);
                const QPointF want = onSheet(drawn, dx, dy, angle);
                const QPointF got = e->userExtension().value("visionRealPt").toPointF();
                QVERIFY2(std::hypot(got.x() - want.x(), got.y() - want.y()) < 0.02,
                         qPrintable(QStringLiteral("group %1 mark %2, %3 measured at %4, %5")
                                        .arg(g.group).arg(drawn.x()).arg(drawn.y()).arg(got.x()).arg(got.y())));
            }
        }
        const std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        QVERIFY(!traces.empty());
        for (const GroupDrawing &g : {first, second}) {
            const QList<QPointF> expected = onSheet(g.outline(), dx, dy, angle);
            const TraceNear near = traceNear(traces, expected, 5.0);
            QVERIFY2(near.points > 0, qPrintable(QStringLiteral("group %1 not cut").arg(g.group)));
            QVERIFY2(near.worst <= 0.05, qPrintable(QStringLiteral("group %1: %2 mm off the sheet's square").arg(g.group).arg(near.worst)));
            // The whole square was cut: every corner on the sheet has a trace point.
            for (const QPointF &c : expected) {
                double nearest = 1e9;
                for (const QPointF &q : near.all)
                    nearest = std::min(nearest, std::hypot(q.x() - c.x(), q.y() - c.y()));
                QVERIFY2(nearest <= 0.05, qPrintable(QStringLiteral("group %1 corner %2, %3: %4").arg(g.group).arg(c.x()).arg(c.y()).arg(nearest)));
            }
        }
        // Nothing but the squares was cut.
        int total = 0;
        for (const mccsim::Path &t : traces)
            total += int(t.size());
        QCOMPARE(traceNear(traces, onSheet(first.outline(), dx, dy, angle), 5.0).points
                     + traceNear(traces, onSheet(second.outline(), dx, dy, angle), 5.0).points,
                 total);
        // The stages of every mark, mark after mark, then each group's file
        // start and the one file end.
        const QStringList perMark{QStringLiteral("视觉识别前"), QStringLiteral("视觉空移"), QStringLiteral("视觉调焦"),
                                  QStringLiteral("视觉识别成功")};
        QStringList expectedStages;
        for (int g = 0; g < 2; ++g) {
            for (int i = 0; i < marks; ++i)
                expectedStages << perMark;
            expectedStages << QStringLiteral("文件开始");
        }
        expectedStages << QStringLiteral("文件结束（回零前）");
        QCOMPARE(stagesPassed(perMark + QStringList{QStringLiteral("文件开始"), QStringLiteral("文件结束（回零前）"),
                                                    QStringLiteral("视觉识别失败")}),
                 expectedStages);
        KUserSetting *s = KUserSetting::instance();
        QCOMPARE(s->currentVisionGroup(), 0);
        QCOMPARE(s->currentMarkIndex(), 0);
        QVERIFY(s->isAlreadyDoVision());
        QVERIFY(!s->isVisioning());
        checkSafeEnd(m_sim);
        KCuttingManager::instance()->clearVisionAlignment();
    }

    // A mark the camera does not find ends the job there, laser and gas off,
    // the group not cut; the operator places the camera over the mark by
    // hand and the next job recognises it where it is, goes on with that
    // group's remaining marks and cuts the groups not cut yet, only those.
    void failedMarkResumesWhereItStopped()
    {
        const double dx = 0.5, dy = -0.3, angle = 0.2;
        // The second group's second mark is missing from the sheet.
        setScene(dx, dy, angle, kFirst.marks + QList<QPointF>{kSecond.marks.first()});
        placeGroups({kFirst, kSecond});
        freshJob();
        KMessageService::setScripted({int(KMessageService::Ok)});
        const QString ended = runCutJob();
        QCOMPARE(ended, QStringLiteral("视觉识别失败，请手动移动相机"));
        checkSafeEnd(m_sim);
        std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        QVERIFY(traceNear(traces, onSheet(kFirst.outline(), dx, dy, angle), 5.0).points > 0);
        QCOMPARE(traceNear(traces, onSheet(kSecond.outline(), dx, dy, angle), 5.0).points, 0);
        KUserSetting *s = KUserSetting::instance();
        QCOMPARE(s->currentVisionGroup(), kSecond.group);
        QCOMPARE(s->currentMarkIndex(), 1);
        QVERIFY(KActionDispatch::instance()->isHandVisioning());
        QVERIFY(KVisionView::instance()->canMove());
        QVERIFY(!KCuttingManager::instance()->isVisionAligned());
        // The operator was told.
        bool told = false;
        for (const KMessageService::Request &r : KMessageService::asked())
            told = told || r.text == QStringLiteral("识别失败");
        QVERIFY(told);

        // The mark is there after all; the operator brings the camera over it.
        setScene(dx, dy, angle, kFirst.marks + kSecond.marks);
        const QPointF target = onSheet(kSecond.marks.at(1), dx, dy, angle) - QPointF(kCamX, kCamY) + QPointF(0.3, -0.2);
        KMotionManager *m = KMotionManager::instance();
        QVERIFY(m->moveToXY(target, true));
        QVERIFY(waitFor([&] { return std::hypot(m->currentX() - target.x(), m->currentY() - target.y()) < 0.001; }, 60000));
        m_sim.clearTraces();
        KDeviceJournal::clear();
        QCOMPARE(runCutJob(), QString());
        traces = m_sim.laserTrace(1, 1);
        QCOMPARE(traceNear(traces, onSheet(kFirst.outline(), dx, dy, angle), 5.0).points, 0);
        const TraceNear near = traceNear(traces, onSheet(kSecond.outline(), dx, dy, angle), 5.0);
        QVERIFY(near.points > 0);
        QVERIFY2(near.worst <= 0.05, qPrintable(QStringLiteral("%1 mm off the sheet's square").arg(near.worst)));
        // Only the mark left was recognised, in place: no move to it.
        QCOMPARE(stagesPassed({QStringLiteral("视觉识别前"), QStringLiteral("视觉空移"), QStringLiteral("视觉识别成功")}),
                 (QStringList{QStringLiteral("视觉识别前"), QStringLiteral("视觉识别成功")}));
        QVERIFY(!KActionDispatch::instance()->isHandVisioning());
        QCOMPARE(s->currentVisionGroup(), 0);
        QCOMPARE(s->currentMarkIndex(), 0);
        checkSafeEnd(m_sim);
        KCuttingManager::instance()->clearVisionAlignment();
    }

    // The next sheet of the same drawing: the camera goes where each mark
    // was found last, so a sheet that lies further off than the picture
    // reaches from the drawn centres is still aligned, as long as it lies
    // near the last one.
    void nextSheetFromWhereTheMarksWereFound()
    {
        setScene(1.2, 1.4, 0, kMarks);
        placeDrawing();
        freshJob();
        QCOMPARE(runCutJob(), QString());
        // 2.8 mm above the drawn centres: beyond the picture's half height.
        setScene(2.2, 2.8, 0, kMarks);
        m_sim.clearTraces();
        KDeviceJournal::clear();
        QCOMPARE(runCutJob(), QString());
        const std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        const TraceNear near = traceNear(traces, onSheet(kFirst.outline(), 2.2, 2.8, 0), 5.0);
        QVERIFY(near.points > 0);
        QVERIFY2(near.worst <= 0.05, qPrintable(QStringLiteral("%1 mm off the sheet's square").arg(near.worst)));
        checkSafeEnd(m_sim);
        KCuttingManager::instance()->clearVisionAlignment();
    }

    // The cut preview on a picked contour: the camera goes over the picked
    // point as the aligned job would cut it, and its outline is drawn.
    void cutPreviewOnAPickedContour()
    {
        const double dx = 0.6, dy = -0.4, angle = 0.25;
        setScene(dx, dy, angle, kMarks);
        placeDrawing();
        freshJob();
        // The job measures the marks and cuts nothing.
        KUserSetting::instance()->setIsOnlyDoVisionNotCut(true);
        QCOMPARE(runCutJob(), QString());
        KUserSetting::instance()->setIsOnlyDoVisionNotCut(false);
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        KCuttingManager::instance()->clearVisionAlignment();
        KDrawingView::instance()->setFactor(1.0);
        KCuttingProcess::CameraHooks &hooks = KCuttingProcess::cameraHooks();
        const auto installed = hooks.drawPath;
        QList<QList<QPolygonF>> drawn;
        hooks.drawPath = [&drawn](const QList<QPolygonF> &l) { drawn << l; };
        KMessageService::setScripted({});
        // Far from every contour: nothing.
        KCutter::instance()->visionCutPre(QPointF(-150, -40));
        QVERIFY(drawn.isEmpty());
        // The middle of the square's bottom edge, 2 mm below it.
        const QPointF pick(-180, -117);
        KCutter::instance()->visionCutPre(pick);
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(drawn.first().size(), 1);
        const QPointF target = onSheet(QPointF(-180, -115), dx, dy, angle) - QPointF(kCamX, kCamY);
        KMotionManager *m = KMotionManager::instance();
        QVERIFY2(waitFor([&] { return std::hypot(m->currentX() - target.x(), m->currentY() - target.y()) < 0.05; }, 60000),
                 qPrintable(QStringLiteral("head at %1, %2, wanted %3, %4").arg(m->currentX()).arg(m->currentY()).arg(target.x()).arg(target.y())));
        // Every outline point lies on the square as the sheet carries it.
        QList<QPointF> expected;
        for (const QPointF &p : {QPointF(-200, -115), QPointF(-160, -115), QPointF(-160, -75), QPointF(-200, -75), QPointF(-200, -115)})
            expected << onSheet(p, dx, dy, angle);
        for (const QPointF &p : drawn.first().first())
            QVERIFY(distanceToOutline(p, expected) < 0.05);
        KCutter::instance()->visionCutPre(pick, true);
        QCOMPARE(drawn.size(), 2);
        QVERIFY(drawn.last().isEmpty());
        hooks.drawPath = installed;
        KCuttingManager::instance()->clearVisionAlignment();
    }

    // A job that cannot align ends cleanly: laser and gas off, nothing cut.
    void jobEndsCleanly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("stretch"); // of the marks on the sheet; 0: no mark there
        QTest::addColumn<QString>("ended");
        QTest::newRow("no mark, preview") << int(CuttingModeType::VisionPreview) << 0.0
                                          << QStringLiteral("视觉识别失败，请手动移动相机");
        QTest::newRow("no mark, cut") << int(CuttingModeType::Cut) << 0.0
                                      << QStringLiteral("视觉识别失败，请手动移动相机");
        QTest::newRow("sheet stretched 1.5 %, cut refused") << int(CuttingModeType::Cut) << 1.015
                                                          << QStringLiteral("涨缩比错误,切割退出");
    }
    void jobEndsCleanly()
    {
        QFETCH(int, mode);
        QFETCH(double, stretch);
        QFETCH(QString, ended);
        QList<QPointF> sheetMarks;
        if (stretch > 0) {
            const QPointF c = (kMarks.first() + kMarks.last()) / 2;
            for (const QPointF &p : kMarks)
                sheetMarks << c + (p - c) * stretch;
        }
        setScene(0.3, 0.2, 0.1, sheetMarks);
        placeDrawing();
        freshJob();
        KMessageService::setScripted({int(KMessageService::No), int(KMessageService::No)});
        const QString message =
            mode == CuttingModeType::Cut ? runCutJob() : runModeJob(CuttingModeType::Type(mode));
        QCOMPARE(message, ended);
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
        if (stretch == 0) {
            QVERIFY(!KCuttingManager::instance()->isVisionAligned());
            QVERIFY(KVisionView::instance()->canMove());
        }
        KVisionView::instance()->setCanMove(false);
        KActionDispatch::instance()->setIsHandVisioning(false);
        KCuttingManager::instance()->clearVisionAlignment();
    }

    // A two-mark alignment whose offset is beyond the allowed error asks the
    // operator before the group is cut; No ends the run at once.
    void offsetBeyondAllowanceAsks_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("allowed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked"); // empty: no question
        QTest::newRow("beyond, stop") << -0.4 << 0.3 << 0.35 << int(KMessageService::No)
                                      << QStringLiteral("当前图形最大误差为: -0.40 \n 允许的最大误差为: 0.35,请问是否继续?");
        QTest::newRow("beyond, go on") << -0.4 << 0.3 << 0.35 << int(KMessageService::Yes)
                                       << QStringLiteral("当前图形最大误差为: -0.40 \n 允许的最大误差为: 0.35,请问是否继续?");
        QTest::newRow("within") << 0.3 << 0.3 << 0.35 << int(KMessageService::No) << QString();
        QTest::newRow("no allowance set") << -0.4 << 0.3 << 0.0 << int(KMessageService::No) << QString();
    }
    void offsetBeyondAllowanceAsks()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, allowed);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        setScene(dx, dy, 0, kMarks);
        placeDrawing();
        freshJob();
        KUserSetting *s = KUserSetting::instance();
        s->setMaxAllowableError(allowed);
        KMessageService::setScripted({answer});
        QCOMPARE(runCutJob(), QString());
        s->setMaxAllowableError(0);
        QStringList questions;
        for (const KMessageService::Request &r : KMessageService::asked())
            questions << r.text;
        QCOMPARE(questions, asked.isEmpty() ? QStringList() : QStringList{asked});
        const bool cut = asked.isEmpty() || answer == int(KMessageService::Yes);
        QCOMPARE(m_sim.laserTrace(1, 1).empty(), !cut);
        // A run ended by the question keeps its group for the next run and
        // runs no end stage.
        QCOMPARE(s->currentVisionGroup(), cut ? 0 : kGroup);
        QCOMPARE(stagesPassed({QStringLiteral("文件结束（回零前）")}).size(), cut ? 1 : 0);
        s->setCurrentVisionGroup(0);
        checkSafeEnd(m_sim);
        KCuttingManager::instance()->clearVisionAlignment();
    }

    // The corners of a sheet from four points on each of two edge pairs.
    void markLineCorners_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("corners");
        const QList<QPointF> two{{0, 0}, {10, 0}, {0, 5}, {0, 20}, {100, 1}, {90, 1}, {100, 10}, {100, 30}};
        QTest::newRow("two corners") << two << QList<QPointF>{{0, 0}, {100, 1}};
        QTest::newRow("turned edges") << QList<QPointF>{{0, 0}, {10, 1}, {-1, 10}, {-2, 21}, {0, 0}, {1, 1}, {1, 0}, {2, 0}}
                                      << QList<QPointF>{QPointF(-10.0 / 111, -1.0 / 111), QPointF(0, 0)};
        QTest::newRow("seven points") << two.mid(0, 7) << QList<QPointF>();
        QTest::newRow("nine points") << two + QList<QPointF>{{1, 1}} << QList<QPointF>();
        QTest::newRow("none") << QList<QPointF>() << QList<QPointF>();
        QTest::newRow("parallel edges") << QList<QPointF>{{0, 0}, {10, 0}, {0, 5}, {10, 5}, {100, 1}, {90, 1}, {100, 10}, {100, 30}}
                                        << QList<QPointF>();
        QTest::newRow("one edge a point") << QList<QPointF>{{0, 0}, {0, 0}, {0, 5}, {0, 20}, {100, 1}, {90, 1}, {100, 10}, {100, 30}}
                                          << QList<QPointF>();
        QList<QPointF> nan = two;
        nan[6] = QPointF(kNaN, 3);
        QTest::newRow("not a number") << nan << QList<QPointF>();
        QList<QPointF> inf = two;
        inf[1] = QPointF(qInf(), 0);
        QTest::newRow("infinite") << inf << QList<QPointF>();
    }
    void markLineCorners()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, corners);
        const QList<QPointF> got = intersectMarkLines(points);
        QCOMPARE(got.size(), corners.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(std::hypot(got.at(i).x() - corners.at(i).x(), got.at(i).y() - corners.at(i).y()) < 1e-9,
                     qPrintable(QStringLiteral("%1, %2").arg(got.at(i).x()).arg(got.at(i).y())));
    }

    // The camera test figure: its strokes about the centre, the moves
    // between them and back to the centre flagged as links; no figure for
    // another kind or a size or centre that is no usable number.
    void testFigure_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("cut"); // the length cut with the laser; 0: no figure
        QTest::addColumn<QPointF>("first");
        QTest::newRow("cross") << 0 << QPointF(10, 20) << 8.0 << 16.0 << QPointF(6, 20);
        QTest::newRow("circle") << 1 << QPointF(-5, 3) << 4.0 << 4 * M_PI << QPointF(-5, 3);
        QTest::newRow("square") << 2 << QPointF(0, 0) << 10.0 << 40.0 << QPointF(-5, -5);
        QTest::newRow("other kind") << 3 << QPointF(0, 0) << 10.0 << 0.0 << QPointF();
        QTest::newRow("negative kind") << -1 << QPointF(0, 0) << 10.0 << 0.0 << QPointF();
        QTest::newRow("zero length") << 0 << QPointF(0, 0) << 0.0 << 0.0 << QPointF();
        QTest::newRow("negative length") << 0 << QPointF(0, 0) << -4.0 << 0.0 << QPointF();
        QTest::newRow("length not a number") << 0 << QPointF(0, 0) << kNaN << 0.0 << QPointF();
        QTest::newRow("infinite length") << 2 << QPointF(0, 0) << qInf() << 0.0 << QPointF();
        QTest::newRow("huge length") << 1 << QPointF(0, 0) << 1e9 << 0.0 << QPointF();
        QTest::newRow("centre not a number") << 0 << QPointF(kNaN, 0) << 4.0 << 0.0 << QPointF();
        QTest::newRow("infinite centre") << 0 << QPointF(0, -qInf()) << 4.0 << 0.0 << QPointF();
    }
    void testFigure()
    {
        QFETCH(int, type);
        QFETCH(QPointF, centre);
        QFETCH(double, length);
        QFETCH(double, cut);
        QFETCH(QPointF, first);
        const KCutPath path = KCuttingProcess::visionLogFigure(type, centre, length);
        if (cut == 0) {
            QVERIFY(path.isEmpty());
            return;
        }
        QVERIFY(!path.isEmpty());
        QVERIFY(QLineF(path.first().startPoint(), first).length() < 1e-9);
        // Back at the centre, over a link, and one unbroken path.
        QVERIFY(path.last().hasFlag(KEdge::Link));
        QVERIFY(QLineF(path.last().endPoint(), centre).length() < 1e-9);
        double lit = 0;
        const KEdge *previous = nullptr;
        for (const KEdge &e : path) {
            if (previous)
                QVERIFY(QLineF(previous->endPoint(), e.startPoint()).length() < 1e-9);
            if (!e.hasFlag(KEdge::Link))
                lit += e.length();
            previous = &e;
        }
        QVERIFY2(std::fabs(lit - cut) < 1e-9, qPrintable(QString::number(lit)));
    }

    // The test cross cut at the head is seen by the camera: with the head's
    // position as the work origin and the camera brought over the cross's
    // centre, the offset "计算" takes (origin - head) is the camera's true
    // offset.
    void testCrossCalibratesTheCameraOffset()
    {
        KVisionView *view = KVisionView::instance();
        KUserSetting *s = KUserSetting::instance();
        KMotionManager *m = KMotionManager::instance();
        setScene(0, 0, 0, {}, QStringLiteral("\"laserStrokes\": {\"buffer\": 1, \"width\": 0.2},"));
        clearDocument();
        freshJob();
        const QPointF head(-150, -60);
        QVERIFY(m->moveToXY(head, true));
        QVERIFY(waitFor([&] { return QLineF(QPointF(m->currentX(), m->currentY()), head).length() < 0.001; }, 60000));
        view->setCutLogType(0);
        view->setCutEntityLength(2);
        view->setCutSpeed(50);
        s->setUpperInterpolartion(true);
        KCutter *cutter = KCutter::instance();
        {
            QSignalSpy ended(cutter, &KCutter::jobEnded);
            cutter->cutVisionLog();
            QVERIFY(ended.wait(120000) || !ended.isEmpty());
            QCOMPARE(ended.first().first().toString(), QString());
        }
        // The card's own program cut it; the setting is back.
        QVERIFY(s->upperInterpolartion());
        s->setUpperInterpolartion(false);
        checkSafeEnd(m_sim);
        const std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        const QList<QPointF> arms{head - QPointF(1, 0), head + QPointF(1, 0), head - QPointF(0, 1), head + QPointF(0, 1)};
        double worst = 0;
        int points = 0;
        for (const mccsim::Path &t : traces)
            for (const auto &q : t) {
                const QPointF p(q.x, q.y);
                worst = std::max(worst, std::min(distanceToSegment(p, arms.at(0), arms.at(1)),
                                                 distanceToSegment(p, arms.at(2), arms.at(3))));
                ++points;
            }
        QVERIFY(points > 0);
        QVERIFY2(worst < 0.01, qPrintable(QString::number(worst)));
        for (const QPointF &end : arms) {
            double nearest = 1e9;
            for (const mccsim::Path &t : traces)
                for (const auto &q : t)
                    nearest = std::min(nearest, std::hypot(q.x - end.x(), q.y - end.y()));
            QVERIFY2(nearest < 0.01, qPrintable(QStringLiteral("arm end %1, %2: %3").arg(end.x()).arg(end.y()).arg(nearest)));
        }

        // "当前位置为零点", then the camera as far as the offset set so far
        // knows it over the origin ("相机移到零点").
        KActionDispatch::instance()->setRelativeZeroDocked(head);
        QCOMPARE(s->currentRelativeZero(), head);
        view->setOffsetX(kCamX - 0.7);
        view->setOffsetY(kCamY + 0.4);
        const int type = view->typeIndex();
        view->setTypeIndex(1);
        view->setCrossSize(2);
        view->setLineWidth(0.2);
        QPointF at = head - QPointF(view->offsetX(), view->offsetY());
        for (int step = 0; step < 2; ++step) {
            QVERIFY(m->moveToXY(at, true));
            QVERIFY(waitFor([&] { return QLineF(QPointF(m->currentX(), m->currentY()), at).length() < 0.001; }, 60000));
            QPointF found;
            QVERIFY(view->getResult(found, 3, 50));
            at += found;
        }
        view->setTypeIndex(type);
        // "计算": the origin minus the head, to three decimals.
        const QPointF zero = s->currentRelativeZero();
        const double ox = std::round((zero.x() - m->currentX()) * 1000) / 1000;
        const double oy = std::round((zero.y() - m->currentY()) * 1000) / 1000;
        QVERIFY2(std::hypot(ox - kCamX, oy - kCamY) < 0.02, qPrintable(QStringLiteral("offset %1, %2").arg(ox).arg(oy)));
        view->setOffsetX(kCamX);
        view->setOffsetY(kCamY);
    }

    // Settings that give no figure, no pulse or no speed: the test cut is
    // refused, nothing is cut, laser and gas stay off.
    void testCutRefused_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("length not a number") << QByteArray("cutEntityLength") << QVariant(kNaN);
        QTest::newRow("length zero") << QByteArray("cutEntityLength") << QVariant(0.0);
        QTest::newRow("length huge") << QByteArray("cutEntityLength") << QVariant(1e12);
        QTest::newRow("no such figure") << QByteArray("cutLogType") << QVariant(7);
        QTest::newRow("frequency zero") << QByteArray("cutFreq") << QVariant(0.0);
        QTest::newRow("frequency infinite") << QByteArray("cutFreq") << QVariant(qInf());
        QTest::newRow("duty above 100") << QByteArray("cutDuty") << QVariant(150.0);
        QTest::newRow("speed negative") << QByteArray("cutSpeed") << QVariant(-5.0);
        QTest::newRow("power not a number") << QByteArray("cutPower") << QVariant(kNaN);
        QTest::newRow("gas negative") << QByteArray("cutAirPower") << QVariant(-1.0);
        QTest::newRow("focus infinite") << QByteArray("cutFocusHeight") << QVariant(-qInf());
    }
    void testCutRefused()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        KVisionView *view = KVisionView::instance();
        const QVariant kept = view->property(property.constData());
        view->setCutLogType(0);
        view->setCutEntityLength(2);
        QVERIFY(view->setProperty(property.constData(), value));
        m_sim.clearTraces();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cutVisionLog();
        QVERIFY(ended.wait(120000) || !ended.isEmpty());
        view->setProperty(property.constData(), kept);
        QCOMPARE(ended.first().first().toString(), QStringLiteral("标定图形参数无效"));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
    }

    // A stop while the job waits at a mark ends it there: laser and gas off,
    // nothing cut, the mark not counted as measured.
    void stopAtAMarkEndsTheJob()
    {
        setScene(0.2, 0.1, 0.05, kMarks);
        placeDrawing();
        freshJob();
        KVisionView *view = KVisionView::instance();
        view->setVisionDelay(60000);
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QVERIFY(cutter->isRunning());
        QVERIFY(waitFor([] { return KDeviceJournal::entries().contains(QStringLiteral("hook 视觉调焦")); }, 60000));
        cutter->stop();
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        view->setVisionDelay(50);
        QCOMPARE(ended.first().first().toString(), QStringLiteral("等待时停止"));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
        QCOMPARE(KUserSetting::instance()->currentMarkIndex(), 0);
        QVERIFY(!KCuttingManager::instance()->isVisionAligned());
        QVERIFY(KCuttingManager::instance()->measuredMarks().isEmpty());
    }

    // A group that is no group of the drawing has no marks: nothing is
    // moved or measured and no alignment is put in force.
    void alignNoGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("negative") << -1;
        QTest::newRow("beyond the groups") << 99;
        QTest::newRow("largest") << std::numeric_limits<int>::max();
        QTest::newRow("smallest") << std::numeric_limits<int>::min();
    }
    void alignNoGroup()
    {
        QFETCH(int, group);
        placeDrawing();
        freshJob();
        KMotionManager *m = KMotionManager::instance();
        const QPointF before(m->currentX(), m->currentY());
        QCOMPARE(onJobThread([group] { alignVisionGroup(group); }), QString());
        QVERIFY(!KCuttingManager::instance()->isVisionAligned());
        QCOMPARE(KUserSetting::instance()->currentMarkIndex(), 0);
        QVERIFY(QLineF(QPointF(m->currentX(), m->currentY()), before).length() < 1e-9);
        QVERIFY(stagesPassed({QStringLiteral("视觉识别前")}).isEmpty());
    }

    void expansionRatio_data()
    {
        QTest::addColumn<QList<QPointF>>("measured");
        QTest::addColumn<QList<QPointF>>("drawn");
        QTest::addColumn<double>("ratio"); // NaN: not a number
        const QList<QPointF> two{{0, 0}, {100, 0}};
        QTest::newRow("same") << two << two << 0.0;
        QTest::newRow("turned and shifted") << QList<QPointF>{{5, 5}, {5, 105}} << two << 0.0;
        QTest::newRow("stretched 0.1 %") << QList<QPointF>{{0, 0}, {100.1, 0}} << two << 0.001;
        QTest::newRow("shrunk 2 %") << QList<QPointF>{{0, 0}, {98, 0}} << two << 0.02;
        QTest::newRow("worst pair of three") << QList<QPointF>{{0, 0}, {100, 0}, {0, 103}}
                                             << QList<QPointF>{{0, 0}, {100, 0}, {0, 100}} << 0.03;
        QTest::newRow("one mark") << QList<QPointF>{{3, 3}} << QList<QPointF>{{0, 0}} << 0.0;
        QTest::newRow("none") << QList<QPointF>() << QList<QPointF>() << 0.0;
        QTest::newRow("drawn marks coincide") << QList<QPointF>{{0, 0}, {5, 0}} << QList<QPointF>{{1, 1}, {1, 1}} << 0.0;
        QTest::newRow("lengths differ") << QList<QPointF>{{0, 0}} << two << kNaN;
        QTest::newRow("nan measured") << QList<QPointF>{{kNaN, 0}, {100, 0}} << two << kNaN;
        QTest::newRow("inf drawn") << two << QList<QPointF>{{0, 0}, {qInf(), 0}} << kNaN;
    }
    void expansionRatio()
    {
        QFETCH(QList<QPointF>, measured);
        QFETCH(QList<QPointF>, drawn);
        QFETCH(double, ratio);
        const double r = KCuttingManager::expansionRatio(measured, drawn);
        if (std::isnan(ratio))
            QVERIFY(std::isnan(r));
        else
            QVERIFY2(std::fabs(r - ratio) < 1e-12, qPrintable(QString::number(r)));
    }

    // Above the limit the operator decides; No ends the job.
    void expansionCheckAsks_data()
    {
        QTest::addColumn<QList<QPointF>>("measured");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("inside the limit") << QList<QPointF>{{0, 0}, {100.5, 0}} << int(KMessageService::No) << false << QString();
        QTest::newRow("beyond, continue") << QList<QPointF>{{0, 0}, {102, 0}} << int(KMessageService::Yes) << true << QString();
        QTest::newRow("beyond, stop") << QList<QPointF>{{0, 0}, {102, 0}} << int(KMessageService::No) << true
                                      << QStringLiteral("涨缩比错误,切割退出");
        QTest::newRow("not a number") << QList<QPointF>{{kNaN, 0}, {100, 0}} << int(KMessageService::No) << true
                                      << QStringLiteral("涨缩比错误,切割退出");
    }
    void expansionCheckAsks()
    {
        QFETCH(QList<QPointF>, measured);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, thrown);
        KUserSetting::instance()->setVisionAllowScale(0.01);
        KMessageService::setScripted({answer});
        const QList<QPointF> drawn{{0, 0}, {100, 0}};
        QCOMPARE(onJobThread([&] { KCuttingManager::checkExpansionRatio(measured, drawn); }), thrown);
        QCOMPARE(KMessageService::asked().size(), asked ? 1 : 0);
    }
};

QTEST_MAIN(TestVisionAlignJob)
#include "test_visionalignjob.moc"
