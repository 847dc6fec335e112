// The vision job from the main window, as the operator runs it on the
// simulated card and camera: 开始 with vision on aligns each vision group on
// its marks on a turned and shifted sheet and cuts it there. A mark the
// camera does not find stops the job with laser and gas off and brings the
// camera window up with its 继续; the operator places the camera over the
// mark by hand and 继续 goes on with the group not cut yet.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "app/kvisionhooks.h"
#include "cutting/kcuttingmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "vision/kadapterhik.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionview.h"

#include "simcameraclient.h"

#include "../cutting/cutjobfixture.h"
#include "../resource/qmlfind.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace cutjob;

namespace {

// Folder for the screenshots taken by keep(). They are only a record: no check in the test reads
// them back.
const QString kScreens = QStringLiteral("/work/screens/visionjob");
// Offset in mm from the laser head to the camera. The simulated scene and KVisionView are both
// given this same pair; if they differed, every measured mark position would be off by the
// difference.
constexpr double kCamX = 30.0, kCamY = 20.0;
// How the sheet lies on the table against the drawing: a shift in mm and a turn in degrees.
// onSheet() and the scene must use the same three values, since the expected cut positions come
// from one and the camera images from the other.
constexpr double kDx = 0.5, kDy = -0.3, kAngle = 0.2;

// One vision group in drawing coordinates: a square given by its lowest corner and side length,
// and the centres of its two marks.
struct Group
{
    int group;
    QPointF corner;
    double size;
    QList<QPointF> marks;
};
// The squares must stay well apart, because pointsNear() tells the groups apart by distance alone.
// The first spans y -115 to -75 and the second -20 to 10, a gap of 55 mm against the 5 mm limit.
const Group kFirst{1, {-200, -115}, 40, {{-100, -80}, {-260, -120}}};
const Group kSecond{2, {-190, -20}, 30, {{-110, 10}, {-250, 30}}};

// Drawing position to sheet position: turn about the origin first, then shift. The mark at (-250,
// 30) lands at about (-249.603, 28.827).
QPointF onSheet(const QPointF &p)
{
    const double a = kAngle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return QPointF(c * p.x() - s * p.y() + kDx, s * p.x() + c * p.y() + kDy);
}

// The first corner is repeated at the end, so that distanceToOutline(), which walks pairs of
// neighbours, also covers the fourth side.
QList<QPointF> outlineOnSheet(const Group &g)
{
    QList<QPointF> out;
    for (const QPointF &p : {g.corner, g.corner + QPointF(g.size, 0), g.corner + QPointF(g.size, g.size),
                             g.corner + QPointF(0, g.size), g.corner})
        out << onSheet(p);
    return out;
}

// Shortest distance from p to a polyline. The caller closes the list itself; with fewer than two
// points there is no side to measure and the result stays 1e9.
double distanceToOutline(const QPointF &p, const QList<QPointF> &closed)
{
    double best = 1e9;
    for (int i = 0; i + 1 < closed.size(); ++i) {
        const QPointF a = closed.at(i), d = closed.at(i + 1) - a;
        const double len2 = d.x() * d.x() + d.y() * d.y();
        // t is the foot of the perpendicular as a fraction of the side, held to 0..1 so that the
        // ends count as corners. For the side (0,0)-(40,0) and the point (50,3), t is 1.25,
        // becomes 1, and the distance is hypot(10,3), about 10.44. A side of zero length gives t =
        // 0 instead of a division by zero.
        const double t = len2 > 0 ? std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.x() - a.x() - t * d.x(), p.y() - a.y() - t * d.y()));
    }
    return best;
}

// The trace points within 5 mm of a group's square on the sheet, and the
// farthest of them from it.
int pointsNear(const std::vector<mccsim::Path> &traces, const Group &g, double *worst)
{
    const QList<QPointF> outline = outlineOnSheet(g);
    // With no point near, the count and worst are both 0, so a small worst proves nothing until
    // the count is known to be above 0.
    int n = 0;
    *worst = 0;
    for (const mccsim::Path &t : traces)
        for (const auto &q : t) {
            const double d = distanceToOutline(QPointF(q.x, q.y), outline);
            if (d > 5.0)
                continue;
            ++n;
            *worst = std::max(*worst, d);
        }
    return n;
}

// Puts the entity in a vision group and hands the same handle back, so that the call can stand
// inside a list expression. The marker flag is only ever set here, not cleared.
KEntityHandle inVisionGroup(KEntityHandle e, int group, bool marker)
{
    // The old group bits are cleared first; or-ing 2 onto an entity already in group 1 would give
    // group 3.
    e->state = (e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(group) << KEntity::VisionGroupShift);
    if (marker)
        e->state |= KEntity::MarkerState;
    return e;
}

// Best effort: a missing window or folder is passed over silently and a failed save only warns, so
// a machine without the folder can still pass the test.
void keep(QQuickWindow *w, const QString &name)
{
    if (!w || !QDir().mkpath(kScreens))
        return;
    const QImage shot = w->grabWindow();
    if (shot.isNull() || !shot.save(QDir(kScreens).filePath(name + QStringLiteral(".png"))))
        qWarning().noquote() << "screenshot not kept:" << name << shot.size();
}

} // namespace

class TestVisionJobWindow : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    std::unique_ptr<SimCameraClient> m_cam;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Created from the component without a parent, so cleanupTestCase deletes it, and does so
    // before the engine goes.
    QQuickWindow *m_window = nullptr;

    // Replaces what the simulated camera sees. Marks are given in drawing coordinates; the shift
    // and turn go along as the "sheet" entry and must not be applied here as well.
    void setScene(const QList<QPointF> &marks)
    {
        QString items;
        for (const QPointF &p : marks)
            items += QString("%1{\"type\": \"circle\", \"x\": %2, \"y\": %3, \"d\": 1, \"filled\": true}")
                         .arg(items.isEmpty() ? "" : ",")
                         .arg(p.x(), 0, 'g', 17)
                         .arg(p.y(), 0, 'g', 17);
        KMotionManager *m = KMotionManager::instance();
        const KDeviceConfig *dc = KDeviceConfig::instance();
        // Card counts per mm of an axis, from the same device settings the machine uses, so the
        // simulated camera can follow the card's position. An axis missing from either list takes
        // 1 there.
        auto cpm = [dc](int axis) {
            return dc->countNumerator().value(axis, 1) / dc->countDenominator().value(axis, 1);
        };
        // arg() fills the lowest numbered place first and reads %10 as ten, so the item list has
        // to be the last argument.
        const QString scene =
            QString("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": 200,"
                    "\"camOffset\": [%1, %2], \"cardAxes\": {\"x\": %3, \"y\": %4, \"countsPerMm\": [%5, %6]},"
                    "\"sheet\": {\"dx\": %7, \"dy\": %8, \"angle\": %9}, \"background\": 40, \"ink\": 210,"
                    "\"noise\": 3, \"blur\": 2, \"seed\": 7, \"items\": [%10]}")
                .arg(kCamX)
                .arg(kCamY)
                .arg(m->getXAxisNum())
                .arg(m->getYAxisNum())
                .arg(cpm(m->getXAxisNum()), 0, 'g', 17)
                .arg(cpm(m->getYAxisNum()), 0, 'g', 17)
                .arg(kDx)
                .arg(kDy)
                .arg(kAngle)
                .arg(items);
        QCOMPARE(m_cam->setScene(scene.toUtf8()), 0);
    }

    // Asks the QML function of the main window for a dialog by name. The result is null when what
    // comes back is not a window, so callers check it.
    QQuickWindow *dialog(const QString &name)
    {
        QVariant d;
        QMetaObject::invokeMethod(m_window, "dialog", Q_RETURN_ARG(QVariant, d), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(d.value<QObject *>());
    }

    // A press of a control of the main window, as the operator's click.
    bool click(const QString &name)
    {
        // Invoking the signal directly would run the handler even on a hidden or disabled button,
        // which an operator could not press; hence the checks first.
        QObject *control = findNamed(m_window, name);
        if (!control || !control->property("visible").toBool() || !control->property("enabled").toBool())
            return false;
        return QMetaObject::invokeMethod(control, "clicked");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Relative paths now fall in the temporary folder, and the context objects below are given
        // this path too.
        QDir::setCurrent(m_dir.path());
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_cam.reset(new SimCameraClient);
        QVERIFY2(m_cam->isLoaded(), qPrintable(m_cam->errorString()));
        KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
        KDeviceConfig::instance();
        QVERIFY(startMachine(m_sim, 20));
        KMessageService::setScripted({});
        // The connection start-up makes for a failed recognition (its
        // dispatcher set-up also reads the settings database, not here).
        KActionDispatch *dispatch = KActionDispatch::instance();
        KMarkModel::instance();
        // Blocking: the thread that emits waits until the warning has been handled in the
        // dispatcher's thread. Emitting it from the dispatcher's own thread would deadlock.
        connect(dispatch, &KActionDispatch::notifyVisionFailed, dispatch, &KActionDispatch::visionFailedWarning,
                Qt::BlockingQueuedConnection);
        setLineSpeed(200);
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableVision(true);
        s->setIsEnableVisionGroupMode(true);
        s->setMaxVisionGroup(4);
        s->setVisionAllowScale(0.01);
        s->setVisionConfigClearnessPosType(2);
        // One entry for each of the four groups allowed above.
        s->setIsVisionGroupNeedCut(QList<bool>{true, true, true, true});
        s->setCurrentVisionGroup(0);
        s->setCurrentMarkIndex(0);
        setScene(kFirst.marks + kSecond.marks);
        KVisionView *view = KVisionView::instance();
        // Offset, mark diameter and pixels per mm repeat what setScene() tells the simulator;
        // change them in both places together.
        view->setOffsetX(kCamX);
        view->setOffsetY(kCamY);
        view->setGamma(1);
        view->setTypeIndex(0);
        view->setDiameter(1);
        view->setPixelsPerMM(200);
        view->setVisionDelay(50);
        view->setVisionFaildRepeatCnt(2);
        // as start-up does it
        KVisionView::init(view);
        installVisionHooks();
        // Types and context objects have to be in place before create(), because the bindings in
        // main.qml are evaluated while it loads.
        registerQmlTypes();
        m_engine = std::make_unique<QQmlEngine>();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent c(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        QObject *o = c.create();
        QVERIFY2(o, qPrintable(c.errorString()));
        m_window = qobject_cast<QQuickWindow *>(o);
        QVERIFY(m_window);
        m_window->resize(1366, 768);
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(findNamed(m_window, QStringLiteral("startButton")), 20000);
        m_window->resize(1366, 768);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isExposed() && m_window->width() == 1366, 20000);
    }

    void cleanupTestCase()
    {
        // Null when initTestCase stopped before the window was made; the rest of the clean-up
        // still has to run.
        if (m_window) {
            if (QQuickWindow *d = dialog(QStringLiteral("VisionDialog")))
                d->close();
            // The view is a singleton that outlives the window, so it is taken out of the window's
            // item tree before that is deleted.
            KVisionView::instance()->setParentItem(nullptr);
            KVisionView::instance()->close();
            delete m_window;
        }
        m_engine.reset();
        // These hooks and the projection map are static and would otherwise stay set after the
        // test.
        KCuttingProcess::cameraHooks() = KCuttingProcess::CameraHooks();
        KCuttingManager::projectionMap() = nullptr;
        KMessageService::stopScripted();
        KUserSetting::instance()->setIsEnableVision(false);
    }

    // Two runs of one job: the first cuts group 1 and stops at the missing mark of group 2, the
    // second continues from the camera window and must cut group 2 alone.
    void startThenContinueAtTheCamera()
    {
        // The second group's second mark is not on the sheet yet.
        setScene(kFirst.marks + QList<QPointF>{kSecond.marks.first()});
        QList<KEntityHandle> list;
        for (const Group &g : {kFirst, kSecond}) {
            list << inVisionGroup(square(g.corner.x(), g.corner.y(), g.size), g.group, false);
            for (const QPointF &p : g.marks) {
                KEntityHandle mark = inVisionGroup(circle(p.x(), p.y(), 0.5), g.group, true);
                // Marks only guide the alignment and must not be cut themselves.
                mark->setCutEnabled(false);
                list << mark;
            }
        }
        placeJob(list);
        KMarkModel::instance()->resetData(KDocument::currentDocument(), true);
        m_sim.clearTraces();
        KCutter *cutter = KCutter::instance();
        // Set up before the click, so that an early end of the job is not missed.
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        QObject *start = findNamed(m_window, QStringLiteral("startButton"));
        QVERIFY(start);
        QTRY_VERIFY_WITH_TIMEOUT(start->property("visible").toBool() && start->property("enabled").toBool(), 20000);
        // The result is not looked at here: a refused click leaves the cutter idle and fails the
        // next check.
        click(QStringLiteral("startButton"));
        QVERIFY(cutter->isRunning());
        // wait() only sees signals that arrive during the wait; the second half accepts a job that
        // had already ended.
        QVERIFY(ended.wait(120000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QStringLiteral("视觉识别失败，请手动移动相机"));
        checkSafeEnd(m_sim);
        double worst = 0;
        std::vector<mccsim::Path> traces = m_sim.laserTrace(1, 1);
        QVERIFY(pointsNear(traces, kFirst, &worst) > 0);
        QVERIFY2(worst <= 0.05, qPrintable(QStringLiteral("first group %1 mm off").arg(worst)));
        // This call overwrites worst, so the first group's value had to be checked before it.
        QCOMPARE(pointsNear(traces, kSecond, &worst), 0);

        // The camera window is up for the operator, with its 继续.
        QQuickWindow *d = dialog(QStringLiteral("VisionDialog"));
        QVERIFY(d);
        QTRY_VERIFY_WITH_TIMEOUT(d->isVisible() && d->isExposed(), 20000);
        QObject *go = findNamed(d, QStringLiteral("continueButton"));
        QVERIFY(go);
        QTRY_VERIFY_WITH_TIMEOUT(go->property("visible").toBool(), 10000);
        QTest::qWait(300);
        keep(d, QStringLiteral("camera_window_mark_not_found"));
        keep(m_window, QStringLiteral("main_after_first_group"));

        // The mark is found on the sheet after all; the operator brings the
        // camera over it by hand and presses 继续.
        setScene(kFirst.marks + kSecond.marks);
        // Head position that puts the camera over the mark, then 0.5 mm off as a hand would leave
        // it: x is -249.603 - 30 - 0.4, about -280.003, and y is 28.827 - 20 + 0.3, about 9.127.
        const QPointF target = onSheet(kSecond.marks.at(1)) - QPointF(kCamX, kCamY) + QPointF(-0.4, 0.3);
        KMotionManager *m = KMotionManager::instance();
        QVERIFY(m->moveToXY(target, true));
        QVERIFY(waitFor([&] { return std::hypot(m->currentX() - target.x(), m->currentY() - target.y()) < 0.001; }, 60000));
        QTest::qWait(300);
        keep(d, QStringLiteral("camera_window_placed_by_hand"));
        // With the old traces gone, a count of 0 for the first group below proves that it was not
        // cut a second time.
        m_sim.clearTraces();
        // Without this, first() would still return the message of the stopped run.
        ended.clear();
        QVERIFY(QMetaObject::invokeMethod(go, "clicked"));
        QVERIFY(ended.wait(120000) || !ended.isEmpty());
        // An empty message is the normal end of a job, against the recognition text of the first
        // run.
        QCOMPARE(ended.first().first().toString(), QString());
        traces = m_sim.laserTrace(1, 1);
        QCOMPARE(pointsNear(traces, kFirst, &worst), 0);
        QVERIFY(pointsNear(traces, kSecond, &worst) > 0);
        QVERIFY2(worst <= 0.05, qPrintable(QStringLiteral("second group %1 mm off").arg(worst)));
        QTRY_VERIFY_WITH_TIMEOUT(!go->property("visible").toBool(), 10000);
        checkSafeEnd(m_sim);
        d->close();
        QTest::qWait(300);
        keep(m_window, QStringLiteral("main_after_both_groups"));
        // The alignment is held by the manager singleton, so it is dropped here rather than left
        // for whatever runs next.
        KCuttingManager::instance()->clearVisionAlignment();
    }
};

QTEST_MAIN(TestVisionJobWindow)
#include "test_visionjobwindow.moc"
