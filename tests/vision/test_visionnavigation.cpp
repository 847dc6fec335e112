// How the camera view is shown and navigated: fitting, zooming about a point,
// panning, the move a click asks for, and what a picture shows (cross-hair,
// ruler, search window, found mark, overlay paths).
#include "kvisionnavigation.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The match is exact: a pixel blended by antialiasing does not equal the pure colour, so the
// positions tested must be painted at full strength.
bool isColour(const QImage &img, int x, int y, QColor c)
{
    return img.pixelColor(x, y) == c;
}

// Each comparison adds 1 or 0. The total lets a test say that a colour is present or absent
// without naming a position.
int countColour(const QImage &img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

// A 640 x 480 frame shown at scale 1 in an item of the same size.
QImage render(const KVisionNavigation::Scene &scene, const KVisionNavigation &nav)
{
    QImage img(int(scene.itemWidth), int(scene.itemHeight), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled first; black is none of the colours the
    // tests look for.
    img.fill(Qt::black);
    QPainter p(&img);
    nav.paint(&p, scene);
    return img;
}

// Item and frame have the same size, so under a fresh navigation (scale 1, origin (0, 0)) a frame
// pixel is the screen pixel with the same numbers. The centre is (320, 240) and the search window
// of half the frame spans 160 to 480 by 120 to 360.
KVisionNavigation::Scene smallScene()
{
    KVisionNavigation::Scene sc;
    sc.itemWidth = 640;
    sc.itemHeight = 480;
    sc.frameWidth = 640;
    sc.frameHeight = 480;
    sc.rangeW = 0.5;
    sc.rangeH = 0.5;
    return sc;
}

} // namespace

// Each test builds its own navigation object, so no scale or origin carries over. A slot with a
// partner ending in _data runs once for each row of that partner.
class TestVisionNavigation : public QObject
{
    Q_OBJECT

private slots:
    void fitAll_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<int>("fw");
        QTest::addColumn<int>("fh");
        QTest::addColumn<double>("scale");
        QTest::newRow("800 x 600") << 800.0 << 600.0 << 1280 << 960 << 0.625;
        // The smaller ratio wins: 2000 / 1280 is 1.5625 but 480 / 960 is 0.5, and only 0.5 shows
        // the whole frame.
        QTest::newRow("wide item: height decides") << 2000.0 << 480.0 << 1280 << 960 << 0.5;
        // When the item size or the frame height is unusable, the scale falls back to 600 over the
        // frame width, here 0.46875.
        QTest::newRow("no size") << 0.0 << 0.0 << 1280 << 960 << 600.0 / 1280;
        QTest::newRow("nan size") << kNaN << 600.0 << 1280 << 960 << 600.0 / 1280;
        QTest::newRow("inf size") << kInf << kInf << 1280 << 960 << 600.0 / 1280;
        QTest::newRow("no frame height") << 800.0 << 600.0 << 1280 << 0 << 600.0 / 1280;
        // The fallback divides by the frame width too, so without a positive width the scale stays
        // at its initial 1.
        QTest::newRow("no frame width keeps the scale") << 800.0 << 600.0 << 0 << 960 << 1.0;
        QTest::newRow("negative frame width") << 800.0 << 600.0 << -5 << 960 << 1.0;
        // 1 / 1280 is about 0.0008, far below the smallest scale allowed.
        QTest::newRow("tiny item held at 0.1") << 1.0 << 1.0 << 1280 << 960 << 0.1;
    }
    void fitAll()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(int, fw);
        QFETCH(int, fh);
        QFETCH(double, scale);
        KVisionNavigation nav;
        // Moving the view first makes the zero origin below meaningful: fitAll resets the origin
        // even in the rows that keep the scale.
        nav.pan(QPointF(30, 40));
        nav.fitAll(w, h, fw, fh);
        QCOMPARE(nav.scale(), scale);
        QCOMPARE(nav.originX(), 0.0);
        QCOMPARE(nav.originY(), 0.0);
    }

    void zoomLimitsAndAnchor()
    {
        KVisionNavigation nav;
        for (int i = 0; i < 10; ++i)
            nav.zoomIn(QPointF(0, 0));
        // One step multiplies the scale by 1.1, so ten steps give about 2.594.
        QVERIFY(std::fabs(nav.scale() - std::pow(1.1, 10)) < 1e-12);
        for (int i = 0; i < 200; ++i)
            nav.zoomOut(QPointF(10, 10));
        QCOMPARE(nav.scale(), 0.1);
        // From 0.1 to 100 is a factor of 1000, which takes 73 steps of 1.1. The remaining steps
        // must leave the scale exactly on the limit.
        for (int i = 0; i < 200; ++i)
            nav.zoomIn(QPointF(10, 10));
        QCOMPARE(nav.scale(), 100.0);

        KVisionNavigation a;
        // With the origin away from (0, 0), an error in how zooming corrects the origin would show
        // in the anchor check.
        a.pan(QPointF(-37, 250));
        const QPointF ref(123.5, 77.25);
        // The rule under test: the world point below the zoom anchor stays below it, whatever the
        // scale becomes.
        const QPointF before = a.screenToWorld(ref);
        a.zoomIn(ref);
        a.zoomIn(ref);
        // Both halves are exact in binary, so this sum is the same anchor as ref.
        a.zoomOut(ref * 0.5 + ref * 0.5);
        const QPointF after = a.screenToWorld(ref);
        QVERIFY(std::fabs(before.x() - after.x()) < 1e-9 && std::fabs(before.y() - after.y()) < 1e-9);
        // worldToScreen must undo screenToWorld at the changed scale and origin as well.
        QCOMPARE(a.worldToScreen(after).x(), ref.x());
    }

    void hostileNavigation_data()
    {
        QTest::addColumn<QPointF>("pt");
        // One bad coordinate is enough to refuse the whole point; here y is a valid 0.
        QTest::newRow("nan") << QPointF(kNaN, 0);
        QTest::newRow("inf") << QPointF(0, kInf);
        // These values are finite, yet adding them twice gives 2e308, above the largest double of
        // about 1.8e308.
        QTest::newRow("huge") << QPointF(1e308, 1e308);
    }
    void hostileNavigation()
    {
        QFETCH(QPointF, pt);
        KVisionNavigation nav;
        nav.pan(QPointF(5, 6));
        nav.pan(pt);
        // The second pan is the one that would push a plain sum of the huge point to infinity.
        nav.pan(pt);
        nav.zoomIn(pt);
        nav.zoomOut(pt);
        QVERIFY(std::isfinite(nav.originX()) && std::isfinite(nav.originY()));
        QVERIFY(nav.scale() >= 0.1 && nav.scale() <= 100);
        // A point that is not finite must change nothing at all. For the huge point only a finite
        // origin and a scale within limits are required.
        if (!std::isfinite(pt.x()) || !std::isfinite(pt.y())) {
            QCOMPARE(nav.originX(), 5.0);
            QCOMPARE(nav.originY(), 6.0);
            QCOMPARE(nav.scale(), 1.0);
        }
    }

    void clickOffset_data()
    {
        QTest::addColumn<QPointF>("click"); // screen, scale 1, origin (0, 0)
        QTest::addColumn<double>("ppm");
        QTest::addColumn<bool>("revX");
        QTest::addColumn<bool>("revY");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPointF>("move");
        const QPointF centre(640, 480); // 1280 x 960 frame
        QTest::newRow("centre") << centre << 200.0 << false << false << true << QPointF(0, 0);
        // The distance from the frame centre is divided by the pixels per millimetre: 100 / 200 =
        // 0.5 mm.
        QTest::newRow("100 px right") << centre + QPointF(100, 0) << 200.0 << false << false << true << QPointF(0.5, 0);
        QTest::newRow("X reversed") << centre + QPointF(100, 0) << 200.0 << true << false << true << QPointF(-0.5, 0);
        // Screen rows grow downward while the machine's Y grows upward, so -100 px becomes +0.5
        // mm.
        QTest::newRow("100 px up is +Y") << centre + QPointF(0, -100) << 200.0 << false << false << true << QPointF(0, 0.5);
        QTest::newRow("Y reversed") << centre + QPointF(0, -100) << 200.0 << false << true << true << QPointF(0, -0.5);
        // -40 / 20 is -2 and turns into 2 when reversed; 60 px down is -3 and turns into 3.
        QTest::newRow("both reversed") << centre + QPointF(-40, 60) << 20.0 << true << true << true << QPointF(2, 3);
        QTest::newRow("zero ratio") << centre << 0.0 << false << false << false << QPointF();
        QTest::newRow("negative ratio") << centre << -200.0 << false << false << false << QPointF();
        QTest::newRow("nan ratio") << centre << kNaN << false << false << false << QPointF();
        QTest::newRow("inf ratio") << centre << kInf << false << false << false << QPointF();
        QTest::newRow("nan click") << QPointF(kNaN, 3) << 200.0 << false << false << false << QPointF();
        QTest::newRow("inf click") << QPointF(3, -kInf) << 200.0 << false << false << false << QPointF();
        // Click and ratio are both finite here, but their quotient overflows, so the result has to
        // be checked as well as the input.
        QTest::newRow("tiny ratio") << QPointF(1e308, 0) << 1e-300 << false << false << false << QPointF();
    }
    void clickOffset()
    {
        QFETCH(QPointF, click);
        QFETCH(double, ppm);
        QFETCH(bool, revX);
        QFETCH(bool, revY);
        QFETCH(bool, ok);
        QFETCH(QPointF, move);
        KVisionNavigation nav;
        // No row expects (-7, -7), so a refused call that still wrote its output would be noticed.
        QPointF out(-7, -7);
        QCOMPARE(nav.clickOffset(click, 1280, 960, ppm, revX, revY, &out), ok);
        if (!ok) {
            QCOMPARE(out, QPointF(-7, -7));
            return;
        }
        // An absolute tolerance also works for the components that should be 0, where a relative
        // one would demand an exact match.
        QVERIFY2(std::fabs(out.x() - move.x()) < 1e-12 && std::fabs(out.y() - move.y()) < 1e-12,
                 qPrintable(QStringLiteral("%1 %2").arg(out.x()).arg(out.y())));
    }

    void clickOffsetNeedsAFrame()
    {
        KVisionNavigation nav;
        QPointF out;
        QVERIFY(!nav.clickOffset(QPointF(1, 1), 0, 960, 200, false, false, &out));
        QVERIFY(!nav.clickOffset(QPointF(1, 1), 1280, -1, 200, false, false, &out));
        // A null output pointer is refused like any other unusable argument, although click, frame
        // and ratio are valid.
        QVERIFY(!nav.clickOffset(QPointF(1, 1), 1280, 960, 200, false, false, nullptr));
    }

    // ---- painting -------------------------------------------------------------------------------

    void crossHairRulerAndSearchWindow()
    {
        KVisionNavigation nav;
        KVisionNavigation::Scene sc = smallScene();
        sc.hasRuler = true;
        sc.pixelsPerMM = 200; // a tick every 20 px at scale 1
        QCOMPARE(nav.rulerStep(sc.pixelsPerMM), 20);
        const QImage img = render(sc, nav);
        const int cx = 320, cy = 240;
        QVERIFY(isColour(img, cx, 10, Qt::red));
        QVERIFY(isColour(img, 10, cy, Qt::red));
        // Short ticks to the right of the vertical line, a long one at 1 mm.
        QVERIFY(isColour(img, cx + 5, cy + 20, Qt::red));
        // A short tick reaches 5 px from the line but not 15 px. The tenth tick, at 200 px or 1
        // mm, does reach that far.
        QVERIFY(!isColour(img, cx + 15, cy + 20, Qt::red));
        QVERIFY(isColour(img, cx + 15, cy + 200, Qt::red));
        QVERIFY(isColour(img, cx + 5, cy - 40, Qt::red));
        // Ticks upward from the horizontal line.
        QVERIFY(isColour(img, cx + 40, cy - 5, Qt::red));
        // The ticks of the horizontal line stand on its upper side only.
        QVERIFY(!isColour(img, cx + 40, cy + 5, Qt::red));
        // Search window: half the frame, centred.
        QVERIFY(isColour(img, 160, 200, Qt::blue));
        // The window's left edge is x = 160 and its top edge y = 120; one point is tested on each.
        QVERIFY(isColour(img, 300, 120, Qt::blue));

        // The same scene without the ruler shows that the red found at the tick belonged to the
        // ruler and not to the cross-hair.
        sc.hasRuler = false;
        const QImage plain = render(sc, nav);
        QVERIFY(!isColour(plain, cx + 5, cy + 20, Qt::red));
    }

    void rulerSpacing_data()
    {
        QTest::addColumn<double>("ppm");
        QTest::addColumn<int>("step");
        QTest::newRow("200 px/mm") << 200.0 << 20;
        // The step is a tenth of a millimetre cut to whole pixels: 155 / 10 = 15.5 gives 15.
        QTest::newRow("fraction cut") << 155.0 << 15;
        // 0.5 px is cut to 0, which means no ruler. A loop advancing by 0 would never end, so
        // painting has to handle this step.
        QTest::newRow("below a pixel") << 5.0 << 0;
        QTest::newRow("nan") << kNaN << 0;
        QTest::newRow("inf") << kInf << 0;
        QTest::newRow("negative") << -200.0 << 0;
    }
    void rulerSpacing()
    {
        QFETCH(double, ppm);
        QFETCH(int, step);
        KVisionNavigation nav;
        QCOMPARE(nav.rulerStep(ppm), step);
        // A picture with such a ratio still paints (and ends).
        KVisionNavigation::Scene sc = smallScene();
        sc.hasRuler = true;
        sc.pixelsPerMM = ppm;
        QVERIFY(!render(sc, nav).isNull());
    }

    void foundMark_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("found") << 40.0 << true;
        QTest::newRow("not found") << 0.0 << false;
        QTest::newRow("manual") << -1.0 << false;
        // Comparisons with NaN are false, so a test such as "size <= 0" alone would not catch this
        // row.
        QTest::newRow("nan size") << kNaN << false;
    }
    void foundMark()
    {
        QFETCH(double, size);
        QFETCH(bool, drawn);
        KVisionNavigation nav;
        KVisionNavigation::Scene sc = smallScene();
        sc.markX = 100;
        sc.markY = 80;
        sc.markSize = size;
        const QImage img = render(sc, nav);
        // The scene sets no overlay, so green can come only from the mark.
        QCOMPARE(countColour(img, Qt::green) > 0, drawn);
        if (drawn) {
            // Circle of radius 20 about (100, 80): its rightmost point.
            QVERIFY(isColour(img, 120, 80, Qt::green));
            // Diagonals of the square turned by 45 degrees lie along the axes.
            QVERIFY(isColour(img, 100, 70, Qt::green));
            // The points tested lie 10 px above and 10 px right of the centre, one on each
            // diagonal.
            QVERIFY(isColour(img, 110, 80, Qt::green));
        }
    }

    void overlayAtTheCameraCentre()
    {
        KVisionNavigation nav;
        KVisionNavigation::Scene sc = smallScene();
        // The overlay is in millimetres, and the camera centre falls on the frame centre. At 100
        // px/mm the line runs from (320, 190) to (420, 190) on screen.
        sc.pixelsPerMM = 100;
        sc.cameraCentre = QPointF(500, 300);
        // A line 0.5 mm above the camera centre, from it to 1 mm right.
        QPolygonF line;
        line << QPointF(500, 300.5) << QPointF(501, 300.5);
        sc.overlay = {line};
        const QImage img = render(sc, nav);
        QVERIFY(isColour(img, 320 + 50, 240 - 50, Qt::green));
        // x = 470 is 50 px beyond the end of the line.
        QVERIFY(!isColour(img, 320 + 150, 240 - 50, Qt::green));
        // Without a usable ratio millimetres cannot be turned into pixels, so the overlay is left
        // out.
        sc.pixelsPerMM = kNaN;
        QCOMPARE(countColour(render(sc, nav), Qt::green), 0);
    }

    void threePointCircle()
    {
        KVisionNavigation nav;
        KVisionNavigation::Scene sc = smallScene();
        sc.rangeW = 0; // keep the blue window out of the way
        sc.rangeH = 0;
        // Picks have y pointing up, so on screen these are (100, 100), (140, 140) and (100, 180),
        // each 40 px from (100, 140).
        sc.treePoint = {QPointF(100, -100), QPointF(140, -140), QPointF(100, -180)};
        const QImage off = render(sc, nav);
        sc.threePoints = true;
        const QImage on = render(sc, nav);
        // Centre (100, 140) on screen, radius 40: filled dot at the centre.
        QVERIFY(isColour(on, 100, 140, Qt::red));
        QVERIFY(!isColour(off, 100, 140, Qt::red));
        // Collinear points draw no circle.
        sc.treePoint = {QPointF(0, -10), QPointF(50, -10), QPointF(100, -10)};
        // No circle passes through three points on a line; (50, 10) is the middle pick on screen.
        QVERIFY(!isColour(render(sc, nav), 50, 10, Qt::red));
    }

    void fourCameraLayout()
    {
        KVisionNavigation nav;
        KVisionNavigation::Scene sc = smallScene();
        sc.showAllCamera = true;
        // The index counts from 0, so 3 is the fourth camera, whose quadrant has its centre at
        // (480, 360).
        sc.cameraIndex = 3;
        sc.markX = 320;
        sc.markY = 240;
        sc.markSize = 80;
        const QImage img = render(sc, nav);
        QVERIFY(isColour(img, 10, 240, Qt::magenta));
        QVERIFY(isColour(img, 320, 10, Qt::magenta));
        // The mark of camera 4 sits at the centre of the bottom-right quadrant.
        QVERIFY(countColour(img, Qt::green) > 0);
        // The upper half must hold no green. A mark of size 80 drawn as for a single camera would
        // be centred at (320, 240) and reach up to row 200.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 640; ++x)
                QVERIFY(!isColour(img, x, y, Qt::green));
    }
};

// QTEST_MAIN supplies main(). The class is declared in a .cpp file, so its meta-object code has to
// be included below for the test to link.
QTEST_MAIN(TestVisionNavigation)
#include "test_visionnavigation.moc"
