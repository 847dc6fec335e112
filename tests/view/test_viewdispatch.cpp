// The view dispatcher: start values, operation switches, own-point and
// document snapping, polar tracking, panning, the select tool through
// simulated mouse events, the head move's refusals and hostile input.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "view/kabstactinputstatus.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include <limits>

namespace {

// Feeds simulated mouse events to the shared view dispatcher and reads the results from its cache
// points, snap points, pan anchor, cursor and hooks. A test chooses an operation, sets the cache
// points that a half-finished drawing would have, and then sends moves, presses and releases in
// item pixels, which scr() computes from world points. A move updates the last cache point, a
// press starts a tool or a pan, and a release ends it. Dispatcher, view, settings and document
// outlive each test, so init() has to bring them back to a known state first.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

KViewDispatch *dispatch()
{
    return KViewDispatch::instance();
}

KDrawingView *mainView()
{
    return KDrawingView::instance();
}

// Item pixels of a world point.
QPointF scr(const QPointF &world)
{
    return mainView()->worldToScreen(world);
}

} // namespace

// The tests share one dispatcher and may run in any selection from the command line, so none may
// count on the state another has left.
class TestViewDispatch : public QObject
{
    Q_OBJECT

private slots:
    // At factor 1.0 one world unit is one pixel, which keeps the distances in the tests readable.
    // Hooks are dropped because tests store lambdas that capture their locals by reference. The
    // cache points are cleared explicitly, as leaving most tools keeps them, and this comes before
    // the release, so that no leftover band is completed as a selection.
    void init()
    {
        KDocument::currentDocument()->clear(false);
        mainView()->setWidth(400);
        mainView()->setHeight(400);
        mainView()->setFactor(1.0);
        mainView()->setOffset(QPointF(0, 400));
        dispatch()->resetHooks();
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        dispatch()->clearCachePoints();
        dispatch()->mouseRelease(QPointF());
        dispatch()->setReadOnlyView(false);
        // The relative zero acts as a snap point of the document, so it is parked far from the
        // visible area; tests that want it to attract the mouse move it back.
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-9000, -9000));
        KUserSetting::instance()->setIsBreakPointLocating(false);
        KUserSetting::instance()->setIsUseAdminMode(false);
        KUserSetting::instance()->setCurrentAdminMode(0);
    }

    void startValues()
    {
        // A separate object, because the shared dispatcher has already been altered by init() and
        // by other tests and could not show its start values.
        KViewDispatch fresh;
        QCOMPARE(fresh.starEdgeConunt(), 5);
        QVERIFY(!fresh.cw());
        QVERIFY(!fresh.arc());
        QVERIFY(!fresh.readOnlyView());
        QCOMPARE(fresh.cursorShape(), Qt::ArrowCursor);
        QVERIFY(fresh.state(QStringLiteral("select")));
        QVERIFY(!fresh.state(QStringLiteral("no such tool")));
    }

    void operationSwitch_data()
    {
        // The start operation decides what happens to the points on leaving it; the target is
        // "select" in all rows.
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("kept");
        QTest::newRow("leaving trimCurse empties") << "trimCurse" << false;
        QTest::newRow("leaving extendCurse empties") << "extendCurse" << false;
        QTest::newRow("leaving drawLine keeps") << "drawLine" << true;
    }

    void operationSwitch()
    {
        QFETCH(QString, from);
        QFETCH(bool, kept);
        dispatch()->setCurrentOperation(from);
        dispatch()->setCachePoints({QPointF(1, 2), QPointF(0, 0), QPointF(3, 4)});
        // Attached after the first switch, so it sees just the two calls below. The second of them
        // sets the operation that is already current and must not emit, hence the count of 1.
        QSignalSpy op(dispatch(), &KViewDispatch::currentOperationChanged);
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        QCOMPARE(op.count(), 1);
        QCOMPARE(dispatch()->cachePoints().isEmpty(), !kept);
    }

    void polarTracking_data()
    {
        QTest::addColumn<QPointF>("pixels"); // mouse relative to the reference, pixels, y up
        QTest::addColumn<bool>("tracks");
        QTest::addColumn<double>("angle");
        QTest::newRow("0.57 degrees: through the 3 px band") << QPointF(100, 1) << true << 0.0;
        QTest::newRow("1.89 degrees: through the angle band") << QPointF(100, 3.3) << true << 0.0;
        QTest::newRow("2.0 degrees: none") << QPointF(100, 3.5) << false << 0.0;
        QTest::newRow("straight up") << QPointF(2, 80) << true << M_PI / 2;
        QTest::newRow("straight down is 3pi/2") << QPointF(-2, -80) << true << 3 * M_PI / 2;
        QTest::newRow("on the reference itself") << QPointF(0, 0) << true << 3 * M_PI / 2;
        QTest::newRow("left") << QPointF(-100, 2) << true << M_PI;
        // The offset is 1000 * tan(0.5 degrees), about 8.7 px to the left at a height of 1000 px.
        // That is far outside the 3 px band, so the angle alone decides. The next row mirrors it
        // to the right and expects no tracking: the angle band at the vertical lies on one side.
        QTest::newRow("90.5 degrees tracks") << QPointF(-100 * std::tan(qDegreesToRadians(0.5)) * 10, 1000) << true
                                             << M_PI / 2;
        QTest::newRow("89.5 degrees does not") << QPointF(100 * std::tan(qDegreesToRadians(0.5)) * 10, 1000)
                                               << false << 0.0;
        // The same 8.7 px offset below the reference. Found through the angle, straight down is
        // reported as -pi/2, while the rows that meet the pixel band report 3pi/2; both describe
        // the same axis.
        QTest::newRow("-90.5 degrees tracks to -90") << QPointF(-100 * std::tan(qDegreesToRadians(0.5)) * 10, -1000)
                                                     << true << -M_PI / 2;
    }

    void polarTracking()
    {
        QFETCH(QPointF, pixels);
        QFETCH(bool, tracks);
        QFETCH(double, angle);
        // A factor other than 1 separates pixels from world units: the bands are measured in
        // pixels, the distance along the axis in world units.
        mainView()->setFactor(2.0);
        mainView()->setOffset(QPointF(1000, 1000));
        const QPointF reference(10, 20);
        dispatch()->setCurrentOperation(QStringLiteral("drawLine"));
        // The reference third from the end, and a first point far away, so
        // that no own point snaps.
        dispatch()->setCachePoints({QPointF(-400, -400), reference, QPointF(0, 0), reference});
        // The rows give y upward, but item pixels grow downward, so the sign of y is turned here.
        const QPointF mouse = scr(reference) + QPointF(pixels.x(), -pixels.y());
        dispatch()->mouseMove(mouse, false);
        const QList<qreal> track = dispatch()->polarTrack();
        QCOMPARE(!track.isEmpty(), tracks);
        const QPointF live = dispatch()->cachePoints().last();
        if (tracks) {
            QVERIFY(std::abs(track.first() - angle) < 1e-12);
            // The mouse rotated onto the axis at its own distance.
            const double d = std::hypot(pixels.x(), pixels.y()) / 2.0;
            // Rotation keeps the distance, whereas a projection would shorten it. For (100, 3.3)
            // px the distance is 100.054 px, or 50.027 units, so the point lands at x = 60.027 and
            // not at 60.
            const QPointF expected = reference + QPointF(d * std::cos(angle), d * std::sin(angle));
            QVERIFY((live - expected).manhattanLength() < 1e-9);
        } else {
            QVERIFY((live - mainView()->screenToWorld(mouse)).manhattanLength() < 1e-9);
        }
        // A guide is painted while tracking.
        QImage image(400, 400, QImage::Format_ARGB32);
        // No pixel is compared; the call just has to get through with and without a guide to draw.
        QPainter painter(&image);
        dispatch()->paint(&painter);
    }

    void ownSnap_data()
    {
        // The offset is applied to x and y alike. At 4.9 px the straight distance is 6.9 px and
        // still snaps, so the limit of 5 px holds per axis, and the second row shows that the
        // limit itself is excluded.
        QTest::addColumn<double>("pixels");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("4.9 px both ways") << 4.9 << true;
        QTest::newRow("exactly 5 px") << 5.0 << false;
    }

    void ownSnap()
    {
        QFETCH(double, pixels);
        QFETCH(bool, snaps);
        const QPointF anchor(100, 100);
        // A document snap point right at the mouse must lose against the anchor.
        KUserSetting::instance()->setCurrentRelativeZero(mainView()->screenToWorld(scr(anchor) + QPointF(pixels + 1, pixels)));
        dispatch()->setCurrentOperation(QStringLiteral("drawLine"));
        // The first entry is the tool's own point that may attract the mouse; the last is the live
        // point, which the move overwrites.
        dispatch()->setCachePoints({anchor, QPointF(0, 0), anchor});
        dispatch()->mouseMove(scr(anchor) + QPointF(pixels, pixels), false);
        // One snap point is expected in both rows. At 5 px the anchor is out of reach and the
        // relative zero, 1 px from the mouse, takes its place.
        QCOMPARE(dispatch()->snapPt().size(), 1);
        QCOMPARE(dispatch()->snapPt().first() == anchor, snaps);
        QCOMPARE(dispatch()->cachePoints().last(), dispatch()->snapPt().first());
    }

    void documentSnapAndPressPoint()
    {
        KEntityHandle l = makeEntity<KEntityLine>(50, 50, 150, 50);
        l->setLayer(1, false);
        KDocument::currentDocument()->addEntity(l, false);
        // The mouse is 2 units left of the line's end point and 3 above it, close enough to catch
        // (150, 50).
        dispatch()->mouseMove(scr(QPointF(148, 53)), false);
        QCOMPARE(dispatch()->snapPt(), (QList<QPointF>{QPointF(150, 50)}));
        bool canMove = false;
        // Installed after the move, so a true value can only have come from paint(): the marker
        // under the mouse is evaluated while drawing, not while moving.
        dispatch()->hooks().setCanMoveToThis = [&canMove](bool on) { canMove = on; };
        QImage image(400, 400, QImage::Format_ARGB32);
        {
            QPainter painter(&image);
            dispatch()->paint(&painter);
        }
        QVERIFY(canMove);
        // Nothing near: no snap point.
        dispatch()->mouseMove(scr(QPointF(300, 300)), false);
        QVERIFY(dispatch()->snapPt().isEmpty());
    }

    void middleButtonPans()
    {
        dispatch()->setCurrentOperation(QStringLiteral("drawLine"));
        const QList<QPointF> cached{QPointF(1, 1), QPointF(0, 0), QPointF(1, 1)};
        dispatch()->setCachePoints(cached);
        const QPointF before = mainView()->offset();
        dispatch()->mousePress(QPointF(100, 100), Qt::MiddleButton);
        QCOMPARE(dispatch()->oldForMovewindow().size(), 1);
        // The offset follows the mouse pixel for pixel: from (100, 100) to (130, 90) makes (30,
        // -10). The later move to (200, 200) comes after the release and must not add to it.
        dispatch()->mouseMove(QPointF(130, 90), false);
        QCOMPARE(mainView()->offset(), before + QPointF(30, -10));
        QCOMPARE(dispatch()->cursorShape(), Qt::ClosedHandCursor);
        dispatch()->mouseRelease(QPointF(130, 90));
        QVERIFY(dispatch()->oldForMovewindow().isEmpty());
        dispatch()->mouseMove(QPointF(200, 200), false);
        QCOMPARE(mainView()->offset(), before + QPointF(30, -10));
        // The first point and the count are checked but not the last point, which is free to
        // follow the mouse once the pan is over.
        QCOMPARE(dispatch()->cachePoints().first(), cached.first());
        QCOMPARE(dispatch()->cachePoints().size(), 3);
    }

    void readOnlyPressPans()
    {
        dispatch()->setReadOnlyView(true);
        dispatch()->mousePress(QPointF(10, 10), Qt::LeftButton);
        QVERIFY(dispatch()->cachePoints().isEmpty()); // no rubber band started
        // One stored position marks a running pan, even though the left button and not the middle
        // one was pressed.
        QCOMPARE(dispatch()->oldForMovewindow().size(), 1);
        dispatch()->mouseRelease(QPointF(10, 10));
        dispatch()->setReadOnlyView(false);
    }

    // At the operator level of the operator mode a left press pans and
    // starts no tool; the administrator level and the mode switched off edit.
    void operatorLevelPressPans_data()
    {
        QTest::addColumn<bool>("adminMode");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("pans");
        QTest::newRow("operator level") << true << 0 << true;
        QTest::newRow("administrator level") << true << 1 << false;
        QTest::newRow("mode off") << false << 0 << false;
    }
    void operatorLevelPressPans()
    {
        QFETCH(bool, adminMode);
        QFETCH(int, level);
        QFETCH(bool, pans);
        KUserSetting::instance()->setIsUseAdminMode(adminMode);
        KUserSetting::instance()->setCurrentAdminMode(level);
        dispatch()->mousePress(QPointF(10, 10), Qt::LeftButton);
        // a press of the select tool starts its band
        QCOMPARE(dispatch()->cachePoints().isEmpty(), pans);
        // The two checks complement each other: a press either starts the tool's band or stores a
        // pan position, never both and never neither.
        QCOMPARE(dispatch()->oldForMovewindow().size(), pans ? 1 : 0);
        dispatch()->mouseRelease(QPointF(10, 10));
    }

    void clickAndBandSelect()
    {
        KEntityHandle a = makeEntity<KEntityLine>(50, 50, 150, 50);
        KEntityHandle b = makeEntity<KEntityCircle>(300, 300, 30, 0, false);
        a->setLayer(1, false);
        b->setLayer(1, false);
        KDocument::currentDocument()->addEntities({a, b}, false);
        // A click on the line.
        dispatch()->mouseMove(scr(QPointF(100, 52)), false);
        // Press and release at the same spot count as a click, 2 units off the line and still
        // within reach of it. The band opened by the press has to be gone after the release.
        dispatch()->mousePress(scr(QPointF(100, 52)), Qt::LeftButton);
        dispatch()->mouseRelease(scr(QPointF(100, 52)));
        QVERIFY(a->isSelected());
        QVERIFY(!b->isSelected());
        QVERIFY(dispatch()->cachePoints().isEmpty());
        // A window band around the circle replaces the selection.
        dispatch()->mouseMove(scr(QPointF(250, 250)), false);
        dispatch()->mousePress(scr(QPointF(250, 250)), Qt::LeftButton);
        QCOMPARE(dispatch()->cachePoints().size(), 2);
        dispatch()->mouseMove(scr(QPointF(350, 350)), false);
        QImage image(400, 400, QImage::Format_ARGB32);
        // A new QImage has undefined content, and the band is translucent, so the colour check
        // below needs a known background.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            dispatch()->paint(&painter);
        }
        // The point lies well inside the band. Blue comes to 100 * 200 / 255 = 78.4, which is
        // stored as 78.
        QCOMPARE(image.pixelColor(scr(QPointF(310, 320)).toPoint()), QColor(0, 0, 78)); // (0, 0, 100) at alpha 200 over black
        dispatch()->mouseRelease(scr(QPointF(350, 350)));
        QVERIFY(!a->isSelected());
        QVERIFY(b->isSelected());
        QCOMPARE(dispatch()->cursorShape(), Qt::CrossCursor);
    }

    void inertOperation()
    {
        // An operation name without a tool behind it is accepted, and the mouse events that follow
        // must leave no points behind.
        dispatch()->setCurrentOperation(QStringLiteral("unknownTool"));
        dispatch()->mousePress(QPointF(5, 5), Qt::LeftButton);
        dispatch()->mouseMove(QPointF(6, 6), false);
        dispatch()->mouseRelease(QPointF(6, 6));
        QVERIFY(dispatch()->cachePoints().isEmpty());
        // A pan in an inert tool still ends on release.
        dispatch()->mousePress(QPointF(5, 5), Qt::MiddleButton);
        dispatch()->mouseRelease(QPointF(5, 5));
        QVERIFY(dispatch()->oldForMovewindow().isEmpty());
    }

    void polylineArcFlag()
    {
        dispatch()->setCurrentOperation(QStringLiteral("drawPolyline"));
        // The y of the first entry carries the arc flag as 1 or 0, so this entry is not a
        // position. setArc() has to write it into the points already cached, or the polyline being
        // drawn would not notice the change.
        dispatch()->setCachePoints({QPointF(0, 0), QPointF(1, 1), QPointF(0, 0), QPointF(2, 2)});
        dispatch()->setArc(true);
        QCOMPARE(dispatch()->cachePoints().at(0).y(), 1.0);
        dispatch()->setArc(false);
        QCOMPARE(dispatch()->cachePoints().at(0).y(), 0.0);
    }

    void headMove_data()
    {
        QTest::addColumn<bool>("jobRunning");
        QTest::addColumn<bool>("homed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QPointF>("world");
        // These three columns are the expected outcome. A running job or missing homing refuses
        // the move before the question is put, while a target outside the range is asked about and
        // then answered by the warning.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("moved");
        QTest::newRow("inside the range") << false << true << true << QPointF(100, 100) << true << false << true;
        QTest::newRow("declined") << false << true << false << QPointF(100, 100) << true << false << false;
        QTest::newRow("outside the range") << false << true << true << QPointF(5000, 100) << true << true << false;
        QTest::newRow("job running") << true << true << true << QPointF(100, 100) << false << false << false;
        QTest::newRow("not homed") << false << false << true << QPointF(100, 100) << false << false << false;
    }

    void headMove()
    {
        QFETCH(bool, jobRunning);
        QFETCH(bool, homed);
        QFETCH(bool, yes);
        QFETCH(QPointF, world);
        QFETCH(bool, asked);
        QFETCH(bool, warned);
        QFETCH(bool, moved);
        KDeviceConfig *d = KDeviceConfig::instance();
        d->setCutRangeLeft(0);
        d->setCutRangeRight(1000);
        d->setCutRangeTop(0);
        d->setCutRangeBottom(1000);
        KUserSetting::instance()->setCurrentXAxisIndex(0);
        KUserSetting::instance()->setCurrentPlatformIndex(0);
        bool wasAsked = false, wasWarned = false;
        // Differs from both targets in the rows, so an unchanged value proves that moveHead was
        // not called.
        QPointF target(-1, -1);
        // The lambdas set below refer to locals of this function and stay in the dispatcher after
        // it returns; they must not be called again before init() has reset the hooks.
        KViewDispatch::Hooks &h = dispatch()->hooks();
        h.isJobRunning = [jobRunning] { return jobRunning; };
        h.axesHomed = [homed] { return homed; };
        h.confirm = [&](const QString &, const QString &) { wasAsked = true; return yes; };
        h.warnSoftLimit = [&] { wasWarned = true; };
        h.moveHead = [&](const QPointF &p) { target = p; return true; };
        // A snap marker near the mouse: the head goes to the raw mouse position.
        KUserSetting::instance()->setCurrentRelativeZero(world + QPointF(2, 2));
        dispatch()->mouseMove(scr(world), false);
        // Takes no position: it uses the one from the last mouse move, so the move has to come
        // first.
        dispatch()->moveXY_ToCurrentPos();
        QCOMPARE(wasAsked, asked);
        QCOMPARE(wasWarned, warned);
        QCOMPARE(target == world, moved);
        if (!moved)
            QCOMPARE(target, QPointF(-1, -1));
    }

    void cutRangeContainment()
    {
        KDeviceConfig *d = KDeviceConfig::instance();
        d->setCutRangeLeft(0);
        d->setCutRangeRight(100);
        d->setCutRangeTop(0);
        d->setCutRangeBottom(100);
        QVERIFY(!KViewDispatch::isOutsideCutRange(QRectF(10, 10, 5, 5)));
        // The corner (90, 90) is inside, but the right edge reaches 110 and passes the limit of
        // 100, so partly outside counts as outside.
        QVERIFY(KViewDispatch::isOutsideCutRange(QRectF(90, 90, 20, 5)));
        // Comparisons with NaN are false, so the test has to be put as "not proven inside"; asking
        // whether an edge lies beyond a limit would let this rectangle pass.
        QVERIFY(KViewDispatch::isOutsideCutRange(QRectF(kNaN, 10, 5, 5)));
        d->setCutRangeRight(0); // a range of zero width contains nothing
        QVERIFY(KViewDispatch::isOutsideCutRange(QRectF(0, 10, 0, 0)));
    }

    void queueResetWaitsForTheJob()
    {
        int resets = 0;
        KDocument::setCutPathQueueReset([&resets] { ++resets; });
        KDocument *doc = KDocument::currentDocument();
        // Cleared first, so that the flag found further down can only stem from the edits made
        // during the job.
        KUserSetting::instance()->setIsChangeEntitys(false);
        // Read-only stands for a running job. The two edits below ask for a reset each, but both
        // are held back and merge into a single one.
        dispatch()->setReadOnlyView(true); // a job runs
        doc->addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), true);
        doc->clear(true);
        QCOMPARE(resets, 0);
        QVERIFY(KUserSetting::instance()->isChangeEntitys()); // still marked changed
        QVERIFY(!KDocument::runPendingQueueReset());          // not while the job runs
        dispatch()->setReadOnlyView(false);
        // Waits with the event loop running, because the held reset need not arrive inside the
        // call that ends the job.
        QTRY_COMPARE(resets, 1); // once, when the job has ended
        doc->addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), true);
        // Without a job the reset happens within the edit itself, so nothing remains pending for
        // the next line.
        QCOMPARE(resets, 2);
        QVERIFY(!KDocument::runPendingQueueReset());
        doc->clear(false);
        // The callback holds `resets` by reference, and init() does not clear this one, so it has
        // to be removed before the function ends.
        KDocument::setCutPathQueueReset({});
    }

    void hostileInput()
    {
        dispatch()->setCurrentOperation(QStringLiteral("drawLine"));
        dispatch()->setCachePoints({QPointF(1, 1), QPointF(0, 0), QPointF(1, 1)});
        const QPointF mouse = dispatch()->currentMousePos();
        // One bad coordinate spoils the whole event, whichever of the two it is: the mouse
        // position, the pan and the cached points must remain as they were.
        dispatch()->mouseMove(QPointF(kNaN, 3), false);
        dispatch()->mousePress(QPointF(3, kNaN), Qt::MiddleButton);
        QCOMPARE(dispatch()->currentMousePos(), mouse);
        QVERIFY(dispatch()->oldForMovewindow().isEmpty());
        QCOMPARE(dispatch()->cachePoints().size(), 3);
        // A hostile ruler spacing draws a bounded grid.
        mainView()->setScaleWidth(1e-300);
        mainView()->setScaleStep(1e300);
        QImage image(50, 50, QImage::Format_ARGB32);
        {
            QPainter painter(&image);
            dispatch()->paint(&painter);
        }
        // init() does not reset the ruler spacing, so usable values have to be put back here
        // before further tests paint.
        mainView()->setScaleWidth(40);
        mainView()->setScaleStep(10000);
        // Random moves, presses and releases with repeated points never fail.
        QRandomGenerator rng(11);
        const QStringList tools{"select", "drawLine", "drawPolyline", "trimCurse", "x"};
        for (int i = 0; i < 500; ++i) {
            // Switching at every step hands one tool the points left by another, with counts it
            // did not set up itself.
            dispatch()->setCurrentOperation(tools.at(int(rng.bounded(tools.size()))));
            // Coordinates run from -100 to 500 in a view of 400, so some events fall outside it.
            const QPointF p(rng.bounded(600.0) - 100, rng.bounded(600.0) - 100);
            dispatch()->mouseMove(p, false);
            // Presses come every 7 steps and releases every 11, so they do not pair up: between
            // the releases at 11 and 22 there are presses at 14 and 21. The button value runs from
            // 0, no button, to 4.
            if (i % 7 == 0)
                dispatch()->mousePress(p, int(rng.bounded(5)));
            if (i % 11 == 0)
                dispatch()->mouseRelease(p);
        }
        // Ends a pan that the last random press may have left open.
        dispatch()->mouseRelease(QPointF());
    }
};

// Each of the two test sources brings its own main(), so they have to be built as separate
// programs.
QTEST_MAIN(TestViewDispatch)
#include "test_viewdispatch.moc"
