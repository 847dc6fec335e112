// The camera windows of the main window over the simulated card: the vision
// window opens from the top area with the view in its frame, a click into the
// picture moves the head by the clicked offset (with the view's axis
// reversals), the brightness reaches the card as a clamped light command,
// numbers typed into its fields are checked; the vision group windows edit
// the drawing's groups and the groups a job cuts.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "device/kheightcontroller.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "vision/kadapterhik.h"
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

#include <cmath>
#include <memory>

using namespace cutjob;

namespace {

const QString kScreens = QStringLiteral("/work/screens/visionui");

// Screenshots are a by-product: a window that cannot be grabbed or a file that cannot be written
// gives at most a warning and does not fail the test.
void keep(QQuickWindow *w, const QString &name)
{
    if (!w || !QDir().mkpath(kScreens))
        return;
    const QImage shot = w->grabWindow();
    if (shot.isNull() || !shot.save(QDir(kScreens).filePath(name + QStringLiteral(".png"))))
        qWarning().noquote() << "screenshot not kept:" << name << shot.size();
}

} // namespace

// The slots run in the order they are declared on one window and one view. The light test needs
// the first opening of the vision window, and the camera connected in the second test serves the
// ones after it. There is no per-test init(), so each test resets the message script and settings
// it changes.
class TestVisionWindows : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    std::unique_ptr<SimCameraClient> m_cam;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Owned by the test, since the QML component hands over what it creates; it is deleted before
    // the engine.
    QQuickWindow *m_window = nullptr;

    QObject *top(const QString &name) { return findNamed(findNamed(m_window, QStringLiteral("mainTop")), name); }

    // Returns null when the main window's function cannot be called or gives back something that
    // is no window, so callers check before use.
    QQuickWindow *dialog(const QString &name)
    {
        QVariant d;
        QMetaObject::invokeMethod(m_window, "dialog", Q_RETURN_ARG(QVariant, d), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(d.value<QObject *>());
    }

    // Works only on a control an operator could reach, one that is visible and enabled, and then
    // emits its signal. The handlers run before it returns, while properties such as "checked"
    // stay as they are.
    bool press(QObject *control, const char *signal = "clicked")
    {
        if (!control || !control->property("visible").toBool() || !control->property("enabled").toBool())
            return false;
        return QMetaObject::invokeMethod(control, signal);
    }

    // Opens the window through the top area's button when it is closed and otherwise hands back
    // the open one, so tests do not depend on whether an earlier one left it open.
    QQuickWindow *openVision()
    {
        QQuickWindow *d = dialog(QStringLiteral("VisionDialog"));
        if (d && !d->isVisible() && press(top(QStringLiteral("visionDialogButton"))))
            waitFor([d] { return d->isVisible() && d->isExposed(); }, 10000);
        return d && d->isVisible() ? d : nullptr;
    }

    // Types text into a field and presses Enter, as the operator does.
    void typeInto(QObject *field, const QString &text)
    {
        QMetaObject::invokeMethod(field, "forceActiveFocus");
        field->setProperty("text", text);
        // The field's own handlers see the typed text and the Enter.
        QMetaObject::invokeMethod(field, "edited");
        // Sent after "edited", in the order real typing gives: the field first learns that its
        // text changed and then is asked to take it. Both run at once, so the property can be
        // checked on return.
        QMetaObject::invokeMethod(field, "accepted");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Done before the settings objects are first used, so that relative paths lead into the
        // temporary folder.
        QDir::setCurrent(m_dir.path());
        KDeviceConfig::instance();
        KUserSetting::instance()->setIsEnableVision(true);
        KMessageService::setScripted({});
        QVERIFY2(startMachine(m_sim, 1), qPrintable(m_sim.errorString()));
        // Both the types and the context objects must be in place before main.qml is created, as
        // it looks them up while loading.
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
        // The top area may take a few event loop rounds to build its vision part, so the test
        // waits for it here instead of in each test.
        QTRY_VERIFY_WITH_TIMEOUT(top(QStringLiteral("visionArea")), 10000);
    }

    void cleanupTestCase()
    {
        if (m_window) {
            // The windows are closed while the main window that provides them still exists;
            // dialog() could not reach them afterwards.
            for (const QString &name : {QStringLiteral("VisionDialog"), QStringLiteral("EditVisionGroupDialog"),
                                        QStringLiteral("EditVisionGroupIsCut")})
                if (QQuickWindow *d = dialog(name))
                    d->close();
            // The view item lives on beyond the window: take it out first.
            KVisionView::instance()->setParentItem(nullptr);
            KVisionView::instance()->close();
            delete m_window;
        }
        // Comes after the window, because QML objects must not outlive their engine.
        m_engine.reset();
        KMessageService::stopScripted();
        // Left to the end so that commands from closing the windows and the view count as well.
        QVERIFY2(m_sim.unknownCommands().isEmpty(), qPrintable(m_sim.unknownCommands().join(QLatin1Char('|'))));
    }

    // The window opens from the top area with the view filling its frame,
    // every tab shows, and the light goes on as it opens.
    void opensWithTheViewInItsFrame()
    {
        // Clears what the machine start logged, so the light command found below belongs to the
        // opening. This works while the window is still closed; openVision() would send nothing
        // for an open one.
        m_sim.clearLog();
        QQuickWindow *d = openVision();
        QVERIFY(d);
        QQuickItem *frame = qobject_cast<QQuickItem *>(findNamed(d, QStringLiteral("imageFrame")));
        QVERIFY(frame);
        KVisionView *view = KVisionView::instance();
        // The view is one shared item created outside QML, and the window shows it by making it a
        // child of its frame.
        QCOMPARE(view->parentItem(), frame);
        QVERIFY(view->width() > 700);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.commandLog().contains(QStringLiteral("epwm open")), 10000);
        // Start values that cannot pass for an answer: the card has to report the light as open to
        // satisfy the checks.
        double frequency = 0, duty = -1;
        bool open = false;
        QVERIFY(m_sim.light(&frequency, &duty, &open));
        QVERIFY(open);
        QVERIFY(view->isSpotOn());
        keep(m_window, QStringLiteral("main_1366x768"));
        QObject *tabs = findNamed(d, QStringLiteral("visionTabs"));
        QVERIFY(tabs);
        const QStringList names = {QStringLiteral("recognition"), QStringLiteral("calibration"), QStringLiteral("marks")};
        for (int i = 0; i < names.size(); ++i) {
            tabs->setProperty("currentIndex", i);
            // Time for the tab to be drawn before the screenshot; no check depends on it.
            QTest::qWait(300);
            keep(d, QStringLiteral("vision_tab_") + names.at(i));
        }
        tabs->setProperty("currentIndex", 1);
        // The step controls count from 0 and the screenshots from 1, so step0 is kept as
        // vision_calibration_step1.
        for (int step = 0; step < 4; ++step) {
            QVERIFY(press(findNamed(d, QStringLiteral("step%1").arg(step))));
            QTest::qWait(200);
            keep(d, QStringLiteral("vision_calibration_step%1").arg(step + 1));
        }
        // Later tests expect the window on its first tab.
        tabs->setProperty("currentIndex", 0);
    }

    // The simulated camera's frame shows in the window with the cross-hair
    // and the mark the view found under the camera drawn over it.
    void showsTheCameraFrameWithTheFoundMark()
    {
        m_cam.reset(new SimCameraClient);
        QVERIFY2(m_cam->isLoaded(), qPrintable(m_cam->errorString()));
        KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
        KMotionManager *motion = KMotionManager::instance();
        KVisionView *view = KVisionView::instance();
        // Without offsets the camera looks exactly at the head position, so the mark's distance
        // from the head is its distance from the frame centre.
        view->setOffsetX(0);
        view->setOffsetY(0);
        view->setGamma(1);
        view->setTypeIndex(0);
        view->setDiameter(1);
        // The same scale as the scene's ppmm. The 1 mm circle is therefore 200 pixels wide, both
        // as drawn by the camera and as looked for by the view.
        view->setPixelsPerMM(200);
        view->setHasRuler(true);
        const KDeviceConfig *dc = KDeviceConfig::instance();
        const int xm = motion->getXAxisNum(), ym = motion->getYAxisNum();
        const double cpmX = dc->countNumerator().value(xm, 1) / dc->countDenominator().value(xm, 1);
        const double cpmY = dc->countNumerator().value(ym, 1) / dc->countDenominator().value(ym, 1);
        // A circle of 1 mm 0.4 mm right of and 0.3 mm below the camera centre.
        const QPointF mark(motion->currentX() + 0.4, motion->currentY() - 0.3);
        const QString scene =
            QString("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": 200,"
                    "\"camOffset\": [0, 0], \"cardAxes\": {\"x\": %1, \"y\": %2, \"countsPerMm\": [%3, %4]},"
                    "\"background\": 40, \"ink\": 210, \"noise\": 2, \"blur\": 1, \"seed\": 5,"
                    "\"items\": [{\"type\": \"circle\", \"x\": %5, \"y\": %6, \"d\": 1, \"filled\": true}]}")
                .arg(xm)
                .arg(ym)
                .arg(cpmX, 0, 'g', 17)
                .arg(cpmY, 0, 'g', 17)
                .arg(mark.x(), 0, 'g', 17)
                .arg(mark.y(), 0, 'g', 17);
        // The scene also names the camera, so it has to be set before init() and reconnect()
        // search for one.
        QCOMPARE(m_cam->setScene(scene.toUtf8()), 0);
        KVisionView::init(view);
        view->reconnect();
        QCOMPARE(view->cameraName(), QStringList{"M(S)"});
        QQuickWindow *d = openVision();
        QVERIFY(d);
        // First a frame, then a find in it: two waits tell a missing picture apart from a failed
        // recognition.
        QTRY_VERIFY_WITH_TIMEOUT(!view->displayImage().isNull(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(view->recognitionResult().size > 0, 20000);
        const KRecognizer::Result found = view->recognitionResult();
        // 0.4 mm at 200 pixels per mm is 80 columns to the right, and 0.3 mm below is 60 rows
        // down, so the centre belongs at (720, 540). Two pixels of tolerance are 0.01 mm.
        QVERIFY2(std::fabs(found.x - (640 + 80)) <= 2 && std::fabs(found.y - (480 + 60)) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(found.x).arg(found.y)));
        QTest::qWait(500);
        keep(d, QStringLiteral("vision_camera_frame_found_mark"));
        // The found mark's circle is drawn in green where the view shows it.
        const QImage shot = d->grabWindow();
        // On a platform that cannot grab the window the colour check is left out.
        if (!shot.isNull()) {
            // Frame rows count down and the view's world has y up, hence the minus. The result is
            // in window coordinates, which serve as image pixels at a device pixel ratio of 1.
            const QPointF c = view->mapToScene(view->worldToScreen(QPointF(found.x, -found.y)));
            int green = 0;
            for (int y = int(c.y()) - 40; y <= int(c.y()) + 40; ++y)
                for (int x = int(c.x()) - 40; x <= int(c.x()) + 40; ++x)
                    green += shot.rect().contains(x, y) && shot.pixelColor(x, y) == QColor(Qt::green);
            QVERIFY(green > 10);
        }
    }

    // A left click into the picture with click-to-move on moves the head by
    // the click's offset from the image centre; each view reversal turns its axis.
    void clickMovesTheHead_data()
    {
        QTest::addColumn<QPointF>("pixels"); // offset from the image centre, frame pixels, y down
        QTest::addColumn<bool>("revX");
        QTest::addColumn<bool>("revY");
        QTest::addColumn<QPointF>("move"); // mm
        // 100 pixels at 200 pixels per mm are 0.5 mm.
        QTest::newRow("100 px right") << QPointF(100, 0) << false << false << QPointF(0.5, 0);
        QTest::newRow("X reversed") << QPointF(100, 0) << true << false << QPointF(-0.5, 0);
        // Up in the picture is a negative pixel offset but a positive machine move: -200 pixels
        // give +1 mm.
        QTest::newRow("200 px up") << QPointF(0, -200) << false << false << QPointF(0, 1.0);
        // Without reversal (-200, 100) would mean -1 mm in x and -0.5 mm in y; turning both axes
        // gives (1, 0.5).
        QTest::newRow("both reversed") << QPointF(-200, 100) << true << true << QPointF(1.0, 0.5);
    }
    void clickMovesTheHead()
    {
        QFETCH(QPointF, pixels);
        QFETCH(bool, revX);
        QFETCH(bool, revY);
        QFETCH(QPointF, move);
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KVisionView *view = KVisionView::instance();
        view->setPixelsPerMM(200);
        view->setCanMove(true);
        view->setCanXMoveJogReverse(revX);
        view->setCanYMoveJogReverse(revY);
        KMotionManager *motion = KMotionManager::instance();
        // Read anew for each row, since the rows before have moved the head and nothing brings it
        // back.
        const QPointF start(motion->currentX(), motion->currentY());
        // From the frame centre to world coordinates, with y turned up. In a frame of 1280 by 960
        // the row "200 px up" gives (640, -280).
        const QPointF world(view->imgWidth() * 0.5 + pixels.x(), -(view->imgHeight() * 0.5 + pixels.y()));
        const QPointF inItem = view->worldToScreen(world);
        const QPoint at = view->mapToScene(inItem).toPoint();
        // Whole window pixels: the offset the rounding adds, in mm.
        const QPointF rounding = view->mapFromScene(QPointF(at)) - inItem;
        QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, at);
        // (screen pixels to frame pixels through the view's scale, to mm)
        const QPointF zeroWorld = view->screenToWorld(QPointF(0, 0));
        const QPointF oneWorld = view->screenToWorld(QPointF(1, 0));
        const double framePerScreen = std::fabs(oneWorld.x() - zeroWorld.x());
        // If one screen pixel covers 2 frame pixels and the rounding is half a pixel on both axes,
        // the allowance is 0.707 * 2 / 200, about 0.007 mm, on top of the fixed 0.01 mm.
        const double tol = 0.01 + std::hypot(rounding.x(), rounding.y()) * framePerScreen / 200.0;
        // The move takes time on the simulated card, so the position is polled until both axes are
        // within tolerance at the same moment.
        QVERIFY2(waitFor([&] {
                     return std::fabs(motion->currentX() - start.x() - move.x()) < tol
                            && std::fabs(motion->currentY() - start.y() - move.y()) < tol;
                 }, 20000),
                 qPrintable(QStringLiteral("moved by %1, %2").arg(motion->currentX() - start.x()).arg(motion->currentY() - start.y())));
        // The view outlives the test, so click-to-move and the reversals are switched off again;
        // other clicks into the picture would move the head.
        view->setCanMove(false);
        view->setCanXMoveJogReverse(false);
        view->setCanYMoveJogReverse(false);
    }

    // Without click-to-move a click moves nothing.
    void clickWithoutCanMove()
    {
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KVisionView *view = KVisionView::instance();
        view->setCanMove(false);
        m_sim.clearLog();
        // Frame pixel (900, 300), well away from the centre at (640, 480): with click-to-move on,
        // such a click would give a clear move on both axes.
        const QPoint at = view->mapToScene(view->worldToScreen(QPointF(900, -300))).toPoint();
        QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, at);
        // Nothing happening cannot be waited for, so a fixed pause gives a command time to show up
        // in the log.
        QTest::qWait(300);
        // A log line containing "j:" counts as a motion command; other traffic with the card is
        // allowed.
        for (const QString &line : m_sim.commandLog())
            QVERIFY2(!line.contains(QStringLiteral("j:")), qPrintable(line));
    }

    // The brightness slider sends the light's PWM at 5000 Hz, the duty held to 0 .. 100.
    void brightnessReachesTheCard_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("command");
        QTest::newRow("37") << 37.0 << QStringLiteral("epwm 5000.00,37.00");
        // 180 is held to the upper end, 100, and -5 in the next row to the lower end, 0.
        QTest::newRow("above the range") << 180.0 << QStringLiteral("epwm 5000.00,100.00");
        QTest::newRow("below the range") << -5.0 << QStringLiteral("epwm 5000.00,0.00");
    }
    void brightnessReachesTheCard()
    {
        QFETCH(double, value);
        QFETCH(QString, command);
        QQuickWindow *d = openVision();
        QVERIFY(d);
        QObject *slider = findNamed(d, QStringLiteral("lightSlider"));
        QVERIFY(slider);
        // A frequency other than 5000, so the value checked below must have been set by moving the
        // slider.
        KVisionView::instance()->setSpotFreqForce(1234);
        m_sim.clearLog();
        // The slider's own range holds the value; a value from outside it
        // still reaches the card clamped through the view.
        slider->setProperty("value", value);
        // The signal is sent by hand, because changing the property from code is not a drag by the
        // operator.
        QMetaObject::invokeMethod(slider, "moved");
        // The command has to match a whole log entry, including the two decimals of both numbers.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.commandLog().contains(command), 10000);
        QCOMPARE(KVisionView::instance()->spotFreqForce(), 5000.0);
        // The card keeps the light's state.
        double frequency = 0, duty = -1;
        bool open = false;
        QVERIFY(m_sim.light(&frequency, &duty, &open));
        // Rebuilds the command from the state the card reports, which shows that the card took
        // over the values and did not just receive the text.
        QCOMPARE(QStringLiteral("epwm %1,%2").arg(frequency, 0, 'f', 2).arg(duty, 0, 'f', 2), command);
        // Goes past the slider with the raw value, such as 180, so the limit has to be kept by the
        // view itself. The log was cleared before the slider moved, so this has to bring the
        // second entry.
        KVisionView::instance()->setSpotDuty(value);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.commandLog().count(command) >= 2, 10000);
    }

    // Numbers typed into the fields: a non-number is refused with a message
    // and the property keeps its value; a number is taken.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("step");
        // The columns are the field's object name, the view property behind it, the tab and the
        // calibration step to open first; -1 means the tab has no step to choose.
        QTest::newRow("diameter") << "diameterField" << "diameter" << 0 << -1;
        QTest::newRow("pixel ratio") << "pixelsPerMMField" << "pixelsPerMM" << 1 << 2;
        QTest::newRow("focus") << "focusHeightField" << "focusHeight" << 1 << 1;
        QTest::newRow("camera 1 offset X") << "offsetXField0" << "offsetX" << 1 << 3;
        QTest::newRow("camera 1 offset Y") << "offsetYField0" << "offsetY" << 1 << 3;
        QTest::newRow("test figure length") << "cutEntityLengthField" << "cutEntityLength" << 1 << 3;
        QTest::newRow("recognition delay") << "visionDelayField" << "visionDelay" << 2 << -1;
    }
    void typedNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, property);
        QFETCH(int, tab);
        QFETCH(int, step);
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KVisionView *view = KVisionView::instance();
        view->setTypeIndex(0);
        // The offset rows edit the fields of the first camera, so the view must have that one
        // chosen for offsetX and offsetY to refer to it.
        view->setCameraNo(0);
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", tab);
        if (step >= 0)
            QVERIFY(press(findNamed(d, QStringLiteral("step%1").arg(step))));
        QObject *f = findNamed(d, field);
        QVERIFY2(f, qPrintable(field));
        const QByteArray name = property.toLatin1();
        // A known start value that differs from each tried input, set by property name so that one
        // test body serves all rows.
        view->setProperty(name, 3.5);
        // Makes the field show the value just set before anything is typed.
        QMetaObject::invokeMethod(f, "load");
        // Refusals are reported by the drawing view's warning signal and not by a message box, so
        // they are counted with a spy.
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        // "nan" and "inf" are accepted by many number parsers and 1e999 is beyond the range of a
        // double, so a check for a successful conversion alone would not do. "1,5" shows that a
        // decimal comma is not taken.
        for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("1,5"), QStringLiteral("nan"),
                                   QStringLiteral("inf"), QString(), QStringLiteral("1e999")}) {
            typeInto(f, bad);
            QCOMPARE(view->property(name).toDouble(), 3.5);
        }
        // Six inputs are tried, and the check allows one of them to be turned down without a
        // warning.
        QVERIFY(warned.count() >= 5);
        typeInto(f, QStringLiteral("12.25"));
        QCOMPARE(view->property(name).toDouble(), 12.25);
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 0);
    }

    // "计算像素比" uses the axis that moved 0.2 .. 200 mm from the relative zero.
    void pixelRatioFromTheZero()
    {
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KVisionView *view = KVisionView::instance();
        KMotionManager *motion = KMotionManager::instance();
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 1);
        QVERIFY(press(findNamed(d, QStringLiteral("step2"))));
        const QPointF here(motion->currentX(), motion->currentY());
        KUserSetting *s = KUserSetting::instance();
        // A marker value neither rule produces here, so an unchanged ratio can be told from a
        // computed one.
        view->setPixelsPerMM(77);
        // 0.1 mm in x, 150 mm in y: the y rule.
        s->setCurrentRelativeZero(here + QPointF(0.1, 150));
        QVERIFY(press(findNamed(d, QStringLiteral("pixelRatioButton"))));
        QCOMPARE(view->pixelsPerMM(), std::round(view->imgHeight() / 150.0 * 1000) / 1000);
        // Both outside the range: nothing changes.
        view->setPixelsPerMM(77);
        // Now y is beyond 200 mm while x is still below 0.2 mm, so neither axis can be used and
        // the 77 has to stay.
        s->setCurrentRelativeZero(here + QPointF(0.1, 500));
        QVERIFY(press(findNamed(d, QStringLiteral("pixelRatioButton"))));
        QCOMPARE(view->pixelsPerMM(), 77.0);
        // The offset: the relative zero minus the head position.
        QVERIFY(press(findNamed(d, QStringLiteral("step3"))));
        s->setCurrentRelativeZero(here + QPointF(12.3456, -7.5));
        QVERIFY(press(findNamed(d, QStringLiteral("computeOffsetButton0"))));
        // The difference of 12.3456 is rounded to three decimals, 12.346; -7.5 needs no rounding.
        QCOMPARE(view->offsetX(), 12.346);
        QCOMPARE(view->offsetY(), -7.5);
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 0);
    }

    // "当前位置为清晰" takes the focus height from the height controller
    // (type 0) or the motion card's Z (type 1) once the operator agrees.
    void focusHereByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("height controller") << 0 << int(KMessageService::Yes) << true;
        QTest::newRow("motion Z") << 1 << int(KMessageService::Yes) << true;
        QTest::newRow("operator says no") << 1 << int(KMessageService::No) << false;
        // With a type that names no source the question still comes, but a Yes changes nothing.
        QTest::newRow("no focus type") << 2 << int(KMessageService::Yes) << false;
    }
    void focusHereByType()
    {
        QFETCH(int, type);
        QFETCH(int, answer);
        QFETCH(bool, taken);
        QQuickWindow *d = openVision();
        QVERIFY(d);
        KUserSetting::instance()->setVisionConfigClearnessPosType(type);
        KVisionView *view = KVisionView::instance();
        // A start value that shows up again unchanged when nothing is taken over.
        view->setFocusHeight(77.5);
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 1);
        QVERIFY(press(findNamed(d, QStringLiteral("step1"))));
        // The answer must be ready before the press, as the question is asked and answered while
        // the button's handler runs.
        KMessageService::setScripted({answer});
        QVERIFY(press(findNamed(d, QStringLiteral("focusHereButton"))));
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("是否确定当前位置为清晰位"));
        // The source is read after the press, so the comparison relies on the height and Z resting
        // in between.
        const double expected = !taken ? 77.5
                                : type == 0 ? KHeightController::instance()->currentHeight()
                                            : KMotionManager::instance()->currentZ();
        QCOMPARE(view->focusHeight(), expected);
        // Takes the script away again so that later tests do not inherit this answer or the
        // recorded question.
        KMessageService::setScripted({});
        findNamed(d, QStringLiteral("visionTabs"))->setProperty("currentIndex", 0);
    }

    // The vision group window puts the selection into the typed group; a
    // group outside 1 .. maxVisionGroup - 1 is refused by its field.
    void visionGroupWindow()
    {
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KActionDispatch::instance()->clear();
        KEntityHandle e = makeEntity<KEntityLine>(0, 0, 10, 0);
        e->setLayer(1, true);
        e->setState(KEntity::SelectedState, true);
        doc->addEntity(e, false);
        // The entity got its selected state directly, without the view's selection handling, so
        // the count the view goes by is set by hand.
        KDrawingView::instance()->setSelectedCount(1);
        // Tried again until the button is visible and enabled. The first successful press ends the
        // loop, so the window is opened once.
        QTRY_VERIFY(press(top(QStringLiteral("visionGroupButton"))));
        QQuickWindow *d = dialog(QStringLiteral("EditVisionGroupDialog"));
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        keep(d, QStringLiteral("vision_group_window"));
        QObject *f = findNamed(d, QStringLiteral("visionGroupOrderField"));
        QVERIFY(f);
        KUserSetting *s = KUserSetting::instance();
        s->setVisionGroupOrder(4);
        QMetaObject::invokeMethod(f, "load");
        // 0 lies just below the allowed range and 32 above it, -3 is negative and x is no number.
        // After each of them the group has to be the 4 set before.
        for (const QString &bad : {QStringLiteral("0"), QStringLiteral("32"), QStringLiteral("-3"), QStringLiteral("x")}) {
            typeInto(f, bad);
            QCOMPARE(s->visionGroupOrder(), 4);
        }
        typeInto(f, QStringLiteral("7"));
        QCOMPARE(s->visionGroupOrder(), 7);
        // Typing alone changes the setting; the entity gets the group when the button is pressed,
        // which also closes the window.
        QVERIFY(press(findNamed(d, QStringLiteral("okButton"))));
        QCOMPARE(e->visionGroup(), 7);
        QVERIFY(!d->isVisible());
        doc->clear(false);
        KActionDispatch::instance()->clear();
    }

    // The canvas menu marks the selection as mark points and takes it out
    // of its vision group.
    void canvasMenuEntries()
    {
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KActionDispatch::instance()->clear();
        KEntityHandle e = makeEntity<KEntityLine>(0, 0, 10, 0);
        e->setLayer(1, true);
        e->setState(KEntity::SelectedState, true);
        // The new entity has no group bits set, so adding the 3 without clearing the field first
        // is enough.
        e->state |= quint32(3) << KEntity::VisionGroupShift;
        doc->addEntity(e, false);
        KDrawingView::instance()->setSelectedCount(1);
        QObject *view = findNamed(m_window, QStringLiteral("mainView"));
        QVERIFY(view);
        QVariant menu;
        // The canvas hands out its menu without opening it, and the entries are triggered
        // directly.
        QVERIFY(QMetaObject::invokeMethod(view, "contextMenuItem", Q_RETURN_ARG(QVariant, menu)));
        QObject *m = menu.value<QObject *>();
        QVERIFY(m);
        QObject *setMarker = findNamed(m, QStringLiteral("contextSetMarker"));
        QVERIFY(setMarker);
        QVERIFY(QMetaObject::invokeMethod(setMarker, "triggered"));
        QVERIFY(e->testState(KEntity::MarkerState));
        QObject *noGroup = findNamed(m, QStringLiteral("contextClearVisionGroup"));
        QVERIFY(noGroup);
        // The entry depends on the selection having a group, and its binding may need a moment to
        // follow.
        QTRY_VERIFY(noGroup->property("enabled").toBool());
        QVERIFY(QMetaObject::invokeMethod(noGroup, "triggered"));
        QCOMPARE(e->visionGroup(), 0);
        // The dispatcher was emptied at the start, so the count of 2 means one recorded action for
        // each of the two menu entries.
        QCOMPARE(KActionDispatch::instance()->count(), 2);
        doc->clear(false);
        KActionDispatch::instance()->clear();
    }

    // The group cutting window lists only groups with entities; "全选" off
    // still leaves group 0 cut; the statistics name allowed groups first.
    void groupCuttingWindow()
    {
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableVisionGroupMode(true);
        // Two groups with a gap between them, so that the empty group 3 can be checked as well.
        for (int g : {2, 5}) {
            KEntityHandle e = makeEntity<KEntityLine>(0, g, 10, g);
            e->setLayer(1, true);
            // The group's bits are cleared before the new number is put in, so nothing of an
            // earlier group remains in the field.
            e->state = (e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(g) << KEntity::VisionGroupShift);
            doc->addEntity(e, false);
        }
        QVERIFY(press(top(QStringLiteral("visionGroupCutButton"))));
        QQuickWindow *d = dialog(QStringLiteral("EditVisionGroupIsCut"));
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        // Opening the window has brought the list of groups with entities up to date: 2 is in use
        // and 3 is not.
        QCOMPARE(s->isVisionGroupHasValue().value(2), true);
        QCOMPARE(s->isVisionGroupHasValue().value(3), false);
        QObject *all = findNamed(d, QStringLiteral("selectAllCheck"));
        QVERIFY(all);
        // Switched on first so that switching off is a real change; a property set to the value it
        // already has triggers no handler.
        all->setProperty("checked", true);
        all->setProperty("checked", false);
        QList<bool> cut = s->isVisionGroupNeedCut();
        QVERIFY(cut.value(0));
        for (int g = 1; g < s->maxVisionGroup(); ++g)
            QVERIFY(!cut.value(g));
        QObject *check5 = findNamed(d, QStringLiteral("groupCheck5"));
        QVERIFY(check5);
        QObject *check3 = findNamed(d, QStringLiteral("groupCheck3"));
        QVERIFY(check3);
        // The check box of an empty group exists, but the row around it is hidden, so the parent's
        // visibility is what counts.
        QVERIFY(!check3->parent()->property("visible").toBool());
        QVERIFY(check5->parent()->property("visible").toBool());
        // The new state comes before the signal, because the handler reads "checked" and an
        // emitted click does not change it.
        check5->setProperty("checked", true);
        QMetaObject::invokeMethod(check5, "clicked");
        // Group 5 has just been allowed and 2 was switched off with the rest, so each stands alone
        // in its part of the text. Groups without entities are not named.
        QTRY_COMPARE(findNamed(d, QStringLiteral("statistics"))->property("text").toString(),
                     QStringLiteral("允许加工的图形5\n\n\n不允许加工的图形2"));
        // The list shows its rows: it has room in the window.
        QQuickItem *area = qobject_cast<QQuickItem *>(findNamed(d, QStringLiteral("groupListArea")));
        QVERIFY(area);
        QTRY_VERIFY(area->height() > 100);
        keep(d, QStringLiteral("vision_group_cutting_window"));
        d->close();
        // All groups are allowed again, since the setting lives on beyond this test.
        s->setIsVisionGroupNeedCut(QVector<bool>(33, true).toList());
        doc->clear(false);
    }
};

QTEST_MAIN(TestVisionWindows)
#include "test_visionwindows.moc"
