// Contour models and marks in the vision window over the simulated camera and
// card: a model made from the camera's frame in the creation window (range,
// erase, restore, recognition point), saved, chosen, bound to a mark entity
// and found again, through the mark list's one-mark recognition too; the
// picture entries of the window ("虚拟相机", "保存图片", "三点定位",
// "导出为模型") and their refusals.
#include "action/kactiondispatch.h"
#include "action/kvisionrecordbridge.h"
#include "app/kcontextobjects.h"
#include "document/kdocument.h"
#include "document/kjobfile.h"
#include "entity/kentities.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "vision/kadapterhik.h"
#include "vision/kcontourview.h"
#include "vision/kcreatemodel.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionprompts.h"
#include "vision/kvisionview.h"

#include "simcameraclient.h"

#include "../cutting/cutjobfixture.h"
#include "../resource/qmlfind.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTabBar>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace cutjob;

namespace {

const QString kScreens = QStringLiteral("/work/screens/visionmodel");
// Scale of the simulated scene and of the view alike: one pixel is 0.05 mm, so a tolerance of 2
// pixels in these tests equals 0.1 mm.
constexpr double kPpmm = 20;

// Grabs the rendered scene of a Quick window. A missing window, folder or picture costs the
// screenshot, not the test: at most a warning is printed and the caller goes on.
void keep(QQuickWindow *w, const QString &name)
{
    if (!w || !QDir().mkpath(kScreens))
        return;
    const QImage shot = w->grabWindow();
    if (shot.isNull() || !shot.save(QDir(kScreens).filePath(name + QStringLiteral(".png"))))
        qWarning().noquote() << "screenshot not kept:" << name << shot.size();
}

// The widget counterpart for the creation window, which is a QWidget and not a Quick window;
// overloading on the pointer type lets the tests call both by one name.
void keep(QWidget *w, const QString &name)
{
    if (!w || !QDir().mkpath(kScreens))
        return;
    if (!w->grab().save(QDir(kScreens).filePath(name + QStringLiteral(".png"))))
        qWarning().noquote() << "screenshot not kept:" << name;
}

// Delivers one mouse event straight to the widget. sendEvent returns after the widget has handled
// it, so the tests can check the result on the next line without waiting. For a move, button is
// NoButton while buttons still holds the pressed one.
void send(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The window point over picture point p (the window's mapping truncates).
QPoint over(KCreateModel *m, const QPoint &p)
{
    // Several window points can map to one picture point and truncation can land one short, so the
    // point is pushed right and then down until its picture point reaches p. Four steps per axis
    // bound the search.
    QPoint w = m->toWindow(p);
    for (int i = 0; i < 4 && m->toPicture(w).x() < p.x(); ++i)
        w.rx() += 1;
    for (int i = 0; i < 4 && m->toPicture(w).y() < p.y(); ++i)
        w.ry() += 1;
    return w;
}

// A left drag given in picture points. The ten moves between press and release let the tool see
// the path as well as its ends, which erasing along a line needs.
void drag(KCreateModel *m, const QPoint &from, const QPoint &to)
{
    const QPoint a = over(m, from), b = over(m, to);
    send(m, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    // Multiplying before dividing keeps the steps even, and the last one (i = 10) lands exactly on
    // b, where the release follows.
    for (int i = 1; i <= 10; ++i)
        send(m, QEvent::MouseMove, a + (b - a) * i / 10, Qt::NoButton, Qt::LeftButton);
    send(m, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// The tool's value doubles as its tab index, so the order of the tabs and the values of the tool
// constants have to stay in step.
void useTool(KCreateModel *m, int tool)
{
    m->findChild<QTabBar *>(QStringLiteral("toolTabs"))->setCurrentIndex(tool);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, all on one window, one camera
// view and one simulated machine. Each test therefore puts back the scene, head position, offsets
// and recognition type that a later one relies on.
class TestVisionModels : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    std::unique_ptr<SimCameraClient> m_cam;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Created by the QML component without a parent, so the test owns it and deletes it in
    // cleanupTestCase, ahead of the engine.
    QQuickWindow *m_window = nullptr;
    // Head position read once at the start, in mm. The scenes are laid out relative to it, so a
    // test that moves the head has to bring it back.
    QPointF m_head;

    QObject *top(const QString &name) { return findNamed(findNamed(m_window, QStringLiteral("mainTop")), name); }

    // Asks the main window's own QML function for a window by name. A failed call leaves the
    // variant empty, and the casts turn that into a null pointer for the caller to check.
    QQuickWindow *dialog(const QString &name)
    {
        QVariant d;
        QMetaObject::invokeMethod(m_window, "dialog", Q_RETURN_ARG(QVariant, d), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(d.value<QObject *>());
    }

    // Emits the control's signal as if it had been operated, but refuses when the control is
    // missing, hidden or disabled, since an operator could not press it then. Emitting "clicked"
    // does not toggle a check box; a test has to set "checked" first.
    bool press(QObject *control, const char *signal = "clicked")
    {
        if (!control || !control->property("visible").toBool() || !control->property("enabled").toBool())
            return false;
        return QMetaObject::invokeMethod(control, signal);
    }

    // Leaves an already open window as it is, so each test can call it whatever ran before.
    // Returns null when the button could not be pressed or the window did not show in time.
    QQuickWindow *openVision()
    {
        QQuickWindow *d = dialog(QStringLiteral("VisionDialog"));
        if (d && !d->isVisible() && press(top(QStringLiteral("visionDialogButton"))))
            waitFor([d] { return d->isVisible() && d->isExposed(); }, 10000);
        return d && d->isVisible() ? d : nullptr;
    }

    // The scene: an L of 4 by 5 mm (bounding box centre 0.5 mm above its
    // corner origin) at `at` mm from the head, under the camera.
    bool showL(const QPointF &at)
    {
        KMotionManager *motion = KMotionManager::instance();
        const KDeviceConfig *dc = KDeviceConfig::instance();
        const int xm = motion->getXAxisNum(), ym = motion->getYAxisNum();
        // Counts per mm for each card axis, taken from the same configuration the machine runs
        // with, so that the simulated camera converts head counts to mm as the program does. An
        // axis without an entry counts as 1.
        const double cpmX = dc->countNumerator().value(xm, 1) / dc->countDenominator().value(xm, 1);
        const double cpmY = dc->countNumerator().value(ym, 1) / dc->countDenominator().value(ym, 1);
        QString points;
        // Corners in mm about the L's origin, y up. They span -2 to 2 in x and -2 to 3 in y, hence
        // the box centre at (0, 0.5). At 20 pixels per mm about frame centre (640, 480) that is
        // columns 600 to 680 and rows 420 to 520.
        const double xs[] = {-2, 2, 2, -1, -1, -2}, ys[] = {-2, -2, -1, -1, 3, 3};
        for (int i = 0; i < 6; ++i)
            points += QStringLiteral("%1[%2, %3]")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(m_head.x() + at.x() + xs[i], 0, 'g', 17)
                          .arg(m_head.y() + at.y() + ys[i], 0, 'g', 17);
        const QString scene =
            QString("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": %1,"
                    "\"camOffset\": [0, 0], \"cardAxes\": {\"x\": %2, \"y\": %3, \"countsPerMm\": [%4, %5]},"
                    "\"background\": 50, \"ink\": 210, \"noise\": 2, \"blur\": 3, \"seed\": 5,"
                    "\"items\": [{\"type\": \"polygon\", \"filled\": true, \"points\": [%6]}]}")
                .arg(kPpmm)
                .arg(xm)
                .arg(ym)
                .arg(cpmX, 0, 'g', 17)
                .arg(cpmY, 0, 'g', 17)
                .arg(points);
        return m_cam->setScene(scene.toUtf8()) == 0;
    }

    // Waits until the shown frame has the L's corner region bright at pixel p.
    bool frameShows(const QPoint &p)
    {
        KVisionView *view = KVisionView::instance();
        // The level 150 lies between the scene's background of 50 and its ink of 210. The null and
        // bounds tests come first because no frame may have arrived yet, and pixel() needs a point
        // inside the image.
        return waitFor([&] {
            const QImage img = view->displayImage();
            return !img.isNull() && img.rect().contains(p) && qGray(img.pixel(p)) > 150;
        }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The working folder changes before the settings objects are asked for, so files named by
        // relative paths end up in the temporary folder, which goes away with the test object.
        QDir::setCurrent(m_dir.path());
        KDeviceConfig::instance();
        // Switched on before main.qml is loaded, so the bindings evaluated during loading already
        // see vision enabled.
        KUserSetting::instance()->setIsEnableVision(true);
        KMessageService::setScripted({});
        QVERIFY2(startMachine(m_sim, 1), qPrintable(m_sim.errorString()));
        // Types and context objects have to be known to the engine before the component is
        // created, because main.qml is resolved against them at that moment.
        registerQmlTypes();
        m_engine = std::make_unique<QQmlEngine>();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent c(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        // A QML error gives a null object here, and the component's error string then names the
        // cause. The component itself is a local; the created window outlives it.
        QObject *o = c.create();
        QVERIFY2(o, qPrintable(c.errorString()));
        m_window = qobject_cast<QQuickWindow *>(o);
        QVERIFY(m_window);
        m_window->resize(1366, 768);
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(top(QStringLiteral("visionArea")), 10000);

        m_cam.reset(new SimCameraClient);
        QVERIFY2(m_cam->isLoaded(), qPrintable(m_cam->errorString()));
        // The adapter is pointed at the simulator's library before reconnect() below looks for
        // cameras.
        KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
        KMotionManager *motion = KMotionManager::instance();
        // Has to be read before the first showL(), which places the L relative to it.
        m_head = QPointF(motion->currentX(), motion->currentY());
        QVERIFY(showL(QPointF(0, 0)));
        KVisionView *view = KVisionView::instance();
        // With zero offsets the camera centre coincides with the head, so a frame pixel converts
        // to mm from the head alone: pixel (670, 490) is 1.5 mm right of and 0.5 mm below it.
        view->setOffsetX(0);
        view->setOffsetY(0);
        view->setGamma(1);
        view->setPixelsPerMM(kPpmm);
        view->setTolerance(30);
        KVisionView::init(view);
        view->reconnect();
        // The name is built from the model "M" and serial "S" given in the scene, which shows that
        // the simulated camera was found.
        QCOMPARE(view->cameraName(), QStringList{"M(S)"});
    }

    void cleanupTestCase()
    {
        // A failed check leaves a test function early, with its provider still installed and
        // holding references to locals that are gone. Clearing all three here keeps closing
        // windows from calling into them.
        KVisionPrompts::setTextProvider({});
        KVisionPrompts::setOpenFileProvider({});
        KVisionPrompts::setSaveFileProvider({});
        if (m_window) {
            if (QQuickWindow *d = dialog(QStringLiteral("VisionDialog")))
                d->close();
            // Both items are shared instances that live on beyond the window, so they are taken
            // out of its scene before it is deleted.
            KVisionView::instance()->setParentItem(nullptr);
            KContourView::instance()->setParentItem(nullptr);
            KVisionView::instance()->close();
            delete m_window;
        }
        // The engine goes after the window, since objects made from QML must not outlive the
        // engine they were created in.
        m_engine.reset();
        KMessageService::stopScripted();
        // Checked last so that it also covers the commands sent while closing. Any command the
        // simulated card did not know fails the run and is listed.
        QVERIFY2(m_sim.unknownCommands().isEmpty(), qPrintable(m_sim.unknownCommands().join(QLatin1Char('|'))));
    }

    // Runs before each test function and starts a fresh record of messages, so the counts of
    // asked() begin at zero in every test.
    void init() { KMessageService::setScripted({}); }

    // The whole road of a contour model: made from the camera frame in the
    // creation window, saved, chosen in the list, bound to a mark, found by
    // the view's recognition and by the mark list's "识别" with the mark's
    // own template, the camera's parameters restored afterwards.
    void modelFromTheCameraFoundAgain()
    {
        KVisionView *view = KVisionView::instance();
        KContourView *models = KContourView::instance();
        QQuickWindow *d = openVision();
        QVERIFY(d);
        QVERIFY(press(findNamed(d, QStringLiteral("type2"))));
        QCOMPARE(view->typeIndex(), 2);
        // The L's corner arm at the frame centre: column 620, row 470.
        QVERIFY(frameShows(QPoint(620, 470)));
        QVERIFY(press(findNamed(d, QStringLiteral("createModelButton"))));
        KCreateModel *m = view->createModelWindow();
        QVERIFY(m);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), 10000);
        QCOMPARE(m->windowTitle(), QStringLiteral("创建模型"));
        QCOMPARE(m->picture().size(), QSize(1280, 960));
        // The range, dragged from the far corner.
        drag(m, QPoint(710, 550), QPoint(570, 390));
        QCOMPARE(m->range(), QRect(QPoint(570, 390), QPoint(710, 550)));
        const QPolygon all = m->contourPoints();
        // The L's outline is 4 + 1 + 3 + 4 + 1 + 5 = 18 mm long, about 360 pixels at this scale,
        // so 200 leaves room for thinning while still ruling out a fragment.
        QVERIFY(all.size() > 200);
        const QRect box = all.boundingRect();
        QVERIFY2(std::abs(box.left() - 600) <= 2 && std::abs(box.right() - 680) <= 2 && std::abs(box.top() - 420) <= 2
                     && std::abs(box.bottom() - 520) <= 2,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())));
        // Without a point set by hand the recognition point is the centre of the contour's box,
        // here close to (640, 470). The later steps compare against this value.
        const QPoint centre = m->recognitionPoint();
        QCOMPARE(centre, box.center());
        // Erase the foot's right end, then restore it.
        useTool(m, KCreateModel::Erase);
        // The foot ends at x = 2 mm, column 680, and reaches from y = -2 to -1 mm, rows 520 to
        // 500, so this stroke runs along that short edge.
        drag(m, QPoint(680, 500), QPoint(680, 520));
        QVERIFY(!m->erasedPoints().isEmpty());
        // Erasing moves points from one list to the other; the sum shows that none is lost or held
        // twice.
        QCOMPARE(m->contourPoints().size() + m->erasedPoints().size(), all.size());
        keep(m, QStringLiteral("create_model_erased"));
        useTool(m, KCreateModel::Restore);
        drag(m, QPoint(680, 500), QPoint(680, 520));
        QVERIFY(m->erasedPoints().isEmpty());
        QCOMPARE(m->contourPoints().size(), all.size());
        // Erasing and restoring the same stroke has to leave the recognition point where it was.
        QCOMPARE(m->recognitionPoint(), centre);
        // The recognition point placed by hand on the box centre.
        useTool(m, KCreateModel::SetPoint);
        // Clicking the very point already in use sends it through window coordinates and back. It
        // has to come out unchanged, and centre stays valid for the checks below.
        send(m, QEvent::MouseButtonPress, over(m, centre), Qt::LeftButton, Qt::LeftButton);
        send(m, QEvent::MouseButtonRelease, over(m, centre), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(m->recognitionPoint(), centre);
        keep(m, QStringLiteral("create_model_range"));
        // A name the store refuses: a message, the window stays with its points.
        KVisionPrompts::setTextProvider([](const QString &, const QString &) { return QStringLiteral("../L"); });
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("模型名称无效：../L"));
        QVERIFY(m->isVisible());
        QVERIFY(!models->contourNames().contains(QStringLiteral("../L")));
        // Saved under a good name: the window closes.
        KVisionPrompts::setTextProvider([](const QString &, const QString &) { return QStringLiteral("L-mark"); });
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        KVisionPrompts::setTextProvider({});
        QTRY_VERIFY(!m->isVisible());
        QCOMPARE(KMessageService::asked().size(), 1); // the close asked nothing
        // The stored polygon is the contour plus one more point at the end: the recognition point
        // counted from the box's top left corner. With a centre near (640, 470) and a corner near
        // (600, 420) that is about (40, 50).
        const QPolygon stored = models->loadModel(QStringLiteral("L-mark"));
        QCOMPARE(stored.size(), all.size() + 1);
        QCOMPARE(stored.last(), centre - box.topLeft());
        // Chosen in the window's list.
        QObject *list = findNamed(d, QStringLiteral("modelList"));
        QVERIFY(list);
        const int at = models->contourNames().indexOf(QStringLiteral("L-mark"));
        QVERIFY(at >= 0);
        // The list's signal is emitted with the row number, which is taken from contourNames();
        // the list has to show the names in that same order.
        QVERIFY(QMetaObject::invokeMethod(list, "activated", Q_ARG(int, at)));
        QCOMPARE(models->currentName(), QStringLiteral("L-mark"));
        // Found by the view's recognition loop at the recognition point.
        QVERIFY2(waitFor([&] {
                     const KRecognizer::Result r = view->recognitionResult();
                     return r.size > 0 && std::abs(r.x - centre.x()) <= 2 && std::abs(r.y - centre.y()) <= 2;
                 }, 20000),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(view->recognitionResult().x).arg(view->recognitionResult().y)
                                .arg(view->recognitionResult().size)));
        QTest::qWait(400);
        keep(d, QStringLiteral("vision_model_found"));

        // Bound to a selected mark entity.
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KActionDispatch::instance()->clear();
        // The mark is drawn where the L's box centre will lie once the scene moves by (1.5, -1):
        // the box centre is 0.5 mm above the L's origin, giving (1.5, -0.5) from the head, frame
        // pixel (670, 490).
        const QPointF markAt = m_head + QPointF(1.5, -1) + QPointF(0, 0.5);
        KEntityHandle e = makeEntity<KEntityCircle>(markAt.x(), markAt.y(), 1.0, 0.0, false);
        e->setLayer(1, true);
        // The marker state brings the entity into the mark list, and the selected state makes it
        // the target of the bind button.
        e->setState(KEntity::MarkerState, true);
        e->setState(KEntity::SelectedState, true);
        doc->addEntity(e, false);
        // The answer is queued before the press because the button's handler runs to its end
        // inside press().
        KMessageService::setScripted({int(KMessageService::Yes)});
        QVERIFY(press(findNamed(d, QStringLiteral("bindButton"))));
        QJsonObject bound;
        // The binding lives in the entity's own extension data, so it travels with the drawing.
        // The record holds the model name and the recognition type chosen at that time.
        QVERIFY(visionRecordToJson(e->userExtension().value(QStringLiteral("vision")), &bound));
        QCOMPARE(bound.value(QStringLiteral("currentName")).toString(), QStringLiteral("L-mark"));
        QCOMPARE(bound.value(QStringLiteral("typeIndex")).toInt(), 2);

        // The camera set to circles without a model: the mark's own template
        // finds the moved L from the mark list.
        QVERIFY(press(findNamed(d, QStringLiteral("type0"))));
        models->setCurrentName(QString());
        QVERIFY(showL(QPointF(1.5, -1)));
        // The bright point (620, 470) shifted by 30 pixels right and 20 down. It was background
        // before the move, so the wait ends on a frame that shows the new place.
        QVERIFY(frameShows(QPoint(640 + 30 - 20, 480 + 20 - 10)));
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 2);
        KMarkModel *marks = KMarkModel::instance();
        QTRY_COMPARE(marks->rowCount(), 1);
        QTRY_VERIFY(findNamed(d, QStringLiteral("markBadge0")));
        marks->setCurrentIndex(0);
        // Looked up once: the wait for the row's badge above ensures the row has been built, and
        // what remains to wait for is the button becoming visible for the current row.
        QObject *identify = findNamed(d, QStringLiteral("markIdentifyButton0"));
        QTRY_VERIFY(identify && identify->property("visible").toBool());
        QVERIFY(press(identify));
        // Read straight after the press, so the one-mark recognition has to be complete when the
        // click handler returns.
        const QString text = findNamed(d, QStringLiteral("markResult"))->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("识别成功，实际点为(")), qPrintable(text));
        const MarkModelNode row = marks->rows().first();
        QVERIFY2(std::hypot(row.realX - markAt.x(), row.realY - markAt.y()) < 0.1,
                 qPrintable(QStringLiteral("%1 %2 want %3 %4").arg(row.realX).arg(row.realY).arg(markAt.x()).arg(markAt.y())));
        // The measured point is kept twice, in the list's row and in the entity's extension data,
        // and both have to agree.
        QCOMPARE(e->userExtension().value(QStringLiteral("visionRealPt")).toPointF(), QPointF(row.realX, row.realY));
        // The label shows three decimals, so the expected text is rounded the same way: 1.23456
        // becomes 1.235.
        QTRY_VERIFY(findNamed(d, QStringLiteral("markReal0"))->property("text").toString()
                    == QStringLiteral("r:(%1,%2)").arg(std::round(row.realX * 1000) / 1000).arg(std::round(row.realY * 1000) / 1000));
        // The camera's own parameters are back.
        QCOMPARE(view->typeIndex(), 0);
        QCOMPARE(models->currentName(), QString());
        keep(d, QStringLiteral("vision_tab_marks_found"));
        // Rows that are no mark are refused.
        for (int bad : {-1, 1, 1 << 30})
            QCOMPARE(KActionDispatch::instance()->markOncePoint(bad), QStringLiteral("识别失败，请输入正确序号"));
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 0);
        // Brings the L back under the camera; pictureEntries() later waits for its arm at the
        // first place.
        QVERIFY(showL(QPointF(0, 0)));
        doc->clear(false);
        KActionDispatch::instance()->clear();
    }

    // A group header row: "第n组" on gray, and the one-mark recognition
    // refuses it instead of storing a point for the mark of group 0 that
    // carries the header's number.
    void groupHeaderRow()
    {
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        for (int g : {0, 1}) {
            KEntityHandle e = makeEntity<KEntityCircle>(m_head.x() + g, m_head.y(), 1.0, 0.0, false);
            e->setLayer(1, true);
            e->setState(KEntity::MarkerState, true);
            // The group number sits in a bit field of the state. The old bits are cleared before
            // the new number is put in, or the two would merge.
            e->state = (e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(g) << KEntity::VisionGroupShift);
            doc->addEntity(e, false);
        }
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 2);
        KMarkModel *marks = KMarkModel::instance();
        // Two marks and one header: the mark of group 0, the header of group 1, then the mark of
        // group 1. Row 1 is therefore the header.
        QTRY_COMPARE(marks->rowCount(), 3);
        MarkModelNode header;
        QVERIFY(marks->row(1, &header));
        QVERIFY(header.isGroup);
        QTRY_VERIFY(findNamed(d, QStringLiteral("markGroupRow1")) && findNamed(d, QStringLiteral("markGroupRow1"))->property("visible").toBool());
        // Remembered so that the refusal can be shown to leave the neighbouring mark's measured
        // point alone.
        const QPointF before(marks->rows().first().realX, marks->rows().first().realY);
        QCOMPARE(KActionDispatch::instance()->markOncePoint(1), QStringLiteral("识别失败，请输入正确序号"));
        QCOMPARE(QPointF(marks->rows().first().realX, marks->rows().first().realY), before);
        keep(d, QStringLiteral("vision_tab_marks_groups"));
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 0);
        doc->clear(false);
        marks->refresh();
    }

    // "移到" selects the mark, shows its points and brings the camera over
    // its measured point.
    void moveToAMark()
    {
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KVisionView *view = KVisionView::instance();
        // Unequal offsets of opposite sign, so that swapped axes or a wrong sign would send the
        // head to another place.
        view->setOffsetX(0.5);
        view->setOffsetY(-0.25);
        KMotionManager *motion = KMotionManager::instance();
        const QPointF start(motion->currentX(), motion->currentY());
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KEntityHandle e = makeEntity<KEntityCircle>(start.x() + 2, start.y() + 1, 1.0, 0.0, false);
        e->setLayer(1, true);
        e->setState(KEntity::MarkerState, true);
        doc->addEntity(e, false);
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 2);
        KMarkModel *marks = KMarkModel::instance();
        QTRY_COMPARE(marks->rowCount(), 1);
        // The measured point differs from the drawn one at (2, 1), which shows which of the two
        // the move uses.
        marks->setRealPoint(0, 1, QPointF(start.x() + 2.5, start.y() + 1.5));
        // No row is current now, so the index 0 checked after the press can come from the button
        // alone.
        marks->setCurrentIndex(-1);
        QObject *move = nullptr;
        // The row is built some time after the model changes. The assignment inside the condition
        // keeps the pointer found by the successful try.
        QTRY_VERIFY((move = findNamed(d, QStringLiteral("markMoveButton0"))));
        QVERIFY(press(move));
        QCOMPARE(marks->currentIndex(), 0);
        const QString selection = findNamed(d, QStringLiteral("markSelection"))->property("text").toString();
        QVERIFY2(selection.startsWith(QStringLiteral("选中mark\n理论点:(")) && selection.contains(QStringLiteral("\n实际点:(")),
                 qPrintable(selection));
        // The camera sits at the head plus the offset, so the head goes to the measured point
        // minus the offset: (2.5 - 0.5, 1.5 + 0.25) = (2, 1.75) from the start. The drawn point
        // would have given (1.5, 1.25).
        const QPointF target(start.x() + 2.5 - 0.5, start.y() + 1.5 + 0.25);
        QVERIFY2(waitFor([&] {
                     return std::hypot(motion->currentX() - target.x(), motion->currentY() - target.y()) < 0.01;
                 }, 30000),
                 qPrintable(QStringLiteral("at %1 %2").arg(motion->currentX()).arg(motion->currentY())));
        view->setOffsetX(0);
        view->setOffsetY(0);
        // The head goes back and is waited for, because the scene is fixed in machine coordinates
        // and the L would otherwise lie elsewhere in the frame.
        motion->moveToXY(start, true);
        QVERIFY(waitFor([&] { return std::hypot(motion->currentX() - start.x(), motion->currentY() - start.y()) < 0.01; }, 30000));
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 0);
        doc->clear(false);
        marks->refresh();
    }

    // "虚拟相机" shows a chosen picture instead of the camera (a file that is
    // no picture is refused); "保存图片" writes the shown frame where the
    // operator says (an unwritable place is refused with a message).
    void pictureEntries()
    {
        KVisionView *view = KVisionView::instance();
        QQuickWindow *d = openVision();
        QVERIFY(d);
        const QString picture = m_dir.filePath(QStringLiteral("virtual.png"));
        // Half the frame's size in both directions, with a bright block at columns 100 to 139 and
        // rows 200 to 279 on a dark ground.
        QImage img(640, 480, QImage::Format_Grayscale8);
        img.fill(30);
        for (int y = 200; y < 280; ++y)
            for (int x = 100; x < 140; ++x)
                img.setPixel(x, y, qRgb(240, 240, 240));
        QVERIFY(img.save(picture));
        const QString broken = m_dir.filePath(QStringLiteral("broken.png"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();
        QString chosen = broken;
        // Captures the variable by reference, so each press of the button gets whatever chosen
        // holds then: the broken file, the good one, and finally an empty name.
        KVisionPrompts::setOpenFileProvider([&](const QString &, const QString &) { return chosen; });
        QObject *testFile = findNamed(d, QStringLiteral("testFileButton"));
        QVERIFY(press(testFile));
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("图片打开失败"));
        QVERIFY(view->testPicture().empty());
        chosen = picture;
        QVERIFY(press(testFile));
        // Resized to the frame: the bright block lies at twice its place.
        QVERIFY(frameShows(QPoint(240, 480)));
        QVERIFY(qGray(view->displayImage().pixel(600, 100)) < 60);
        QTest::qWait(400);
        keep(d, QStringLiteral("vision_virtual_camera"));

        QObject *menu = findNamed(d, QStringLiteral("visionContextMenu"));
        QVERIFY(menu);
        QObject *save = nullptr;
        // The text alone might also match a label inside the entry, so the object must have a
        // triggered() signal too. The first match is kept.
        for (QObject *c : menu->findChildren<QObject *>())
            if (!save && c->property("text").toString() == QStringLiteral("保存图片")
                && c->metaObject()->indexOfSignal("triggered()") >= 0)
                save = c;
        QVERIFY(save);
        // The parent folders do not exist, so writing has to fail.
        QString target = m_dir.filePath(QStringLiteral("no/such/folder/frame.png"));
        KVisionPrompts::setSaveFileProvider([&](const QString &, const QString &) { return target; });
        // Starts the message record again; the message about the broken picture would otherwise
        // count here.
        KMessageService::setScripted({});
        QVERIFY(QMetaObject::invokeMethod(save, "triggered"));
        QCOMPARE(KMessageService::asked().size(), 1);
        QVERIFY(KMessageService::asked().first().text.startsWith(QStringLiteral("图片保存失败")));
        target = m_dir.filePath(QStringLiteral("frame.png"));
        QVERIFY(QMetaObject::invokeMethod(save, "triggered"));
        // Still the one message from the failed attempt: a successful save reports nothing through
        // the message service.
        QCOMPARE(KMessageService::asked().size(), 1);
        const QImage written(target);
        // The file has the size of the camera frame, not that of the view on the screen, and the
        // bright block shows it holds the virtual picture.
        QCOMPARE(written.size(), QSize(1280, 960));
        QVERIFY(qGray(written.pixel(240, 480)) > 150);
        KVisionPrompts::setSaveFileProvider({});
        // Cancelled: the camera again.
        chosen.clear();
        QVERIFY(press(testFile));
        QVERIFY(view->testPicture().empty());
        // In the virtual picture this pixel is dark, so seeing it bright shows that camera frames
        // arrive again.
        QVERIFY(frameShows(QPoint(620, 470)));
        // The provider refers to a local variable and has to go before the function returns.
        KVisionPrompts::setOpenFileProvider({});
    }

    // "使用三点定位" shows the three handles; "三点定位" of the image's menu
    // picks where the operator right-clicked, and three picks on a circle
    // locate its centre.
    void threePointLocate()
    {
        KVisionView *view = KVisionView::instance();
        QQuickWindow *d = openVision();
        QVERIFY(d);
        QVERIFY(press(findNamed(d, QStringLiteral("type3"))));
        QObject *check = findNamed(d, QStringLiteral("threePointCheck"));
        QVERIFY(check);
        QVERIFY(!findNamed(d, QStringLiteral("treePointHandle0"))->property("visible").toBool());
        // Set by hand because press() emits the signal without toggling the box.
        check->setProperty("checked", true);
        QVERIFY(press(check));
        QVERIFY(view->threePointLocate());
        QTRY_VERIFY(findNamed(d, QStringLiteral("treePointHandle0"))->property("visible").toBool());
        QObject *mouse = findNamed(d, QStringLiteral("viewMouse"));
        QObject *item = findNamed(d, QStringLiteral("threePointMenuItem"));
        QVERIFY(mouse && item);
        // Three screen points on a circle of 100 frame pixels about frame (640, 480).
        const double s = view->worldToScreen(QPointF(1, 0)).x() - view->worldToScreen(QPointF(0, 0)).x();
        // World coordinates have y up while frame rows count down, so row 480 is y = -480.
        const QPointF c = view->worldToScreen(QPointF(640, -480));
        // The picks are the right, top and left of the circle, frame points (740, 480), (640, 380)
        // and (540, 480). They determine centre (640, 480) and a size of 200, the diameter.
        for (const QPointF &p : {c + QPointF(100 * s, 0), c + QPointF(0, -100 * s), c + QPointF(-100 * s, 0)}) {
            // The menu entry takes its position from the mouse area's last point, so that property
            // stands in for the right click.
            mouse->setProperty("last", p);
            // (the closed menu shows no item: the entry is triggered directly)
            QVERIFY(QMetaObject::invokeMethod(item, "triggered"));
        }
        QVERIFY2(waitFor([&] {
                     const KRecognizer::Result r = view->recognitionResult();
                     return std::abs(r.x - 640) <= 1 && std::abs(r.y - 480) <= 1 && std::abs(r.size - 200) <= 2;
                 }, 20000),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(view->recognitionResult().x).arg(view->recognitionResult().y)
                                .arg(view->recognitionResult().size)));
        QTest::qWait(400);
        keep(d, QStringLiteral("vision_three_point_locate"));
        check->setProperty("checked", false);
        QVERIFY(press(check));
        QVERIFY(press(findNamed(d, QStringLiteral("type0"))));
    }

    // A job file opened into the drawing shows the measured points its marks
    // carry; a refresh after a mark moved starts again from the drawn ones.
    void jobFileCarriesMeasuredPoints()
    {
        routeOperatorMessages();
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KEntityHandle e = makeEntity<KEntityCircle>(10.0, 20.0, 1.0, 0.0, false);
        e->setLayer(1, true);
        e->setState(KEntity::MarkerState, true);
        // This is a copy of the entity's data, so the changed map has to be handed back with
        // setUserExtension().
        QVariantMap ext = e->userExtension();
        // Deliberately off the drawn centre (10, 20), so that a list filled from the drawing
        // instead of the stored point is noticed.
        ext.insert(QStringLiteral("visionRealPt"), QPointF(10.25, 19.5));
        e->setUserExtension(ext);
        doc->addEntity(e, false);
        const QString file = m_dir.filePath(QStringLiteral("marks.vxc"));
        QVERIFY(doc->writeJobFile(file));
        doc->clear(false);
        KMarkModel *marks = KMarkModel::instance();
        marks->refresh();
        // The list is empty before the file is read, so the row found afterwards comes from the
        // file.
        QCOMPARE(marks->rowCount(), 0);
        // No refresh follows: reading into the current document has to bring the list up to date
        // by itself.
        QVERIFY(doc->readJobFile(file, true, false));
        QCOMPARE(marks->rowCount(), 1);
        QCOMPARE(QPointF(marks->rows().first().realX, marks->rows().first().realY), QPointF(10.25, 19.5));
        // A scratch document read elsewhere leaves the list alone.
        KDocument scratch;
        QVERIFY(scratch.readJobFile(file, true, false));
        QCOMPARE(marks->rowCount(), 1);
        doc->clear(false);
        marks->refresh();
        QCOMPARE(marks->rowCount(), 0);
    }

    // "导出为模型" stores the circle template under the name given.
    void exportCircle()
    {
        KVisionView *view = KVisionView::instance();
        QQuickWindow *d = openVision();
        QVERIFY(d);
        QVERIFY(press(findNamed(d, QStringLiteral("type0"))));
        // At 20 pixels per mm the circle is 40 pixels wide and about 126 around, so more than 40
        // contour points can be expected below.
        view->setDiameter(2);
        QString proposed;
        KVisionPrompts::setTextProvider([&](const QString &, const QString &p) -> QString {
            // The second argument is the name the prompt would offer; it is kept to check its
            // beginning.
            proposed = p;
            return QStringLiteral("ring");
        });
        QVERIFY(press(findNamed(d, QStringLiteral("genNormalButton"))));
        KVisionPrompts::setTextProvider({});
        QVERIFY(proposed.startsWith(QStringLiteral("circle")));
        QVERIFY(KContourView::instance()->contourNames().contains(QStringLiteral("ring")));
        QVERIFY(KContourView::instance()->loadModel(QStringLiteral("ring")).size() > 40);
        // Too small for a template: a message, nothing stored.
        view->setDiameter(0.2);
        QVERIFY(press(findNamed(d, QStringLiteral("genNormalButton"))));
        QCOMPARE(KMessageService::asked().size(), 1);
        view->setDiameter(1);
    }
};

QTEST_MAIN(TestVisionModels)
#include "test_visionmodels.moc"
