// A job aligned by the camera on the simulated card and camera: the marks of
// a vision group on a turned and shifted sheet are measured, the drawing is
// cut where the sheet lies; the expansion check from the measured and drawn
// mark distances; a recognition failure ends the job with laser and gas off.
#include "kvisionhooks.h"

#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "view/kdrawingview.h"
#include "vision/kadapterhik.h"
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

    void setScene(double dx, double dy, double angle, const QList<QPointF> &marks)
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
                    "\"noise\": 3, \"blur\": 2, \"seed\": 7, \"items\": [%10]}")
                .arg(kCamX)
                .arg(kCamY)
                .arg(m->getXAxisNum())
                .arg(m->getYAxisNum())
                .arg(m_cpmX, 0, 'g', 17)
                .arg(m_cpmY, 0, 'g', 17)
                .arg(dx)
                .arg(dy)
                .arg(angle)
                .arg(items);
        QCOMPARE(m_cam->setScene(scene.toUtf8()), 0);
        KVisionView::instance()->reconnect();
        QCOMPARE(KVisionView::instance()->cameraName(), QStringList{"M(S)"});
    }

    // The job's drawing: a 40 mm square and the group's two marks (not cut).
    QList<QPointF> placeDrawing()
    {
        const QPointF corner(-200, -115);
        KEntityHandle sq = inVisionGroup(square(corner.x(), corner.y(), 40), kGroup, false);
        QList<KEntityHandle> list{sq};
        for (const QPointF &p : kMarks) {
            KEntityHandle mark = inVisionGroup(circle(p.x(), p.y(), 0.5), kGroup, true);
            mark->setCutEnabled(false);
            list << mark;
        }
        placeJob(list);
        return {corner, corner + QPointF(40, 0), corner + QPointF(40, 40), corner + QPointF(0, 40), corner};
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
        // The dispatcher (and its prompt connections) belongs to this thread.
        KActionDispatch::instance();
        setLineSpeed(200);
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableVision(true);
        s->setMaxVisionGroup(4);
        s->setVisionAllowScale(0.01);
        s->setVisionConfigClearnessPosType(2);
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

    // The group's marks are measured on the turned and shifted sheet and the
    // square is cut where the sheet carries it, within 0.05 mm.
    void cutsWhereTheSheetLies_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("angle");
        QTest::newRow("turned and shifted") << 0.6 << -0.4 << 0.25;
        QTest::newRow("turned the other way") << -0.5 << 0.3 << -0.2;
    }
    void cutsWhereTheSheetLies()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, angle);
        QList<QPointF> marksOnSheet;
        for (const QPointF &p : kMarks)
            marksOnSheet << onSheet(p, dx, dy, angle);
        // The scene renders drawing points through the sheet transform.
        setScene(dx, dy, angle, kMarks);
        const QList<QPointF> outline = placeDrawing();
        const QString thrown = onJobThread([] { alignVisionGroup(kGroup); });
        QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
        QVERIFY(KCuttingManager::instance()->isVisionAligned());
        const QList<QPointF> measured = KVisionView::instance()->actual();
        QCOMPARE(measured.size(), 2);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(std::hypot(measured.at(i).x() - marksOnSheet.at(i).x(), measured.at(i).y() - marksOnSheet.at(i).y()) < 0.02,
                     qPrintable(QStringLiteral("mark %1 at %2, %3").arg(i).arg(measured.at(i).x()).arg(measured.at(i).y())));
        m_sim.clearTraces();
        QCOMPARE(runCutJob(), QString());
        QList<QPointF> expected;
        for (const QPointF &p : outline)
            expected << onSheet(p, dx, dy, angle);
        const std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        QVERIFY(!traces.empty());
        double worst = 0;
        int points = 0;
        for (const mccsim::Path &t : traces)
            for (const auto &q : t) {
                worst = std::max(worst, distanceToOutline(QPointF(q.x, q.y), expected));
                ++points;
            }
        QVERIFY2(worst <= 0.05, qPrintable(QStringLiteral("%1 mm off the sheet's square").arg(worst)));
        // The whole square was cut: every corner on the sheet has a trace point.
        for (const QPointF &c : expected) {
            double nearest = 1e9;
            for (const mccsim::Path &t : traces)
                for (const auto &q : t)
                    nearest = std::min(nearest, std::hypot(q.x - c.x(), q.y - c.y()));
            QVERIFY2(nearest <= 0.05, qPrintable(QStringLiteral("corner %1, %2: %3").arg(c.x()).arg(c.y()).arg(nearest)));
        }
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
        QCOMPARE(onJobThread([] { alignVisionGroup(kGroup); }), QString());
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

    // No mark in the picture: the job that aligns the group ends with the
    // recognition failure, laser and gas off, nothing cut.
    void recognitionFailureEndsTheJob()
    {
        setScene(0.3, 0.2, 0.1, {});
        placeDrawing();
        KUserSetting *s = KUserSetting::instance();
        s->setIsVisionGroupNeedCut(QList<bool>{true, true, true, true});
        s->setCurrentVisionGroup(0);
        s->setIsOnlyDoVisionNotCut(false);
        m_sim.clearTraces();
        const QString ended = runModeJob(CuttingModeType::VisionPreview);
        QVERIFY2(ended.contains(QStringLiteral("视觉识别失败")), qPrintable(ended));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        checkSafeEnd(m_sim);
        QVERIFY(!KCuttingManager::instance()->isVisionAligned());
        QVERIFY(KVisionView::instance()->canMove());
        KVisionView::instance()->setCanMove(false);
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
