// The curve editor chart and the thumbnail: coordinate mapping, hover over
// the curve and its points, drag limits, double-click adds, and what each
// paints (the thumbnail only the curves its layer has switched on).
#include "kcursedatamodel.h"
#include "kcursemanager.h"
#include "kcursethumview.h"
#include "kcurseview.h"
#include "kprocessparameter.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// The three points lie on the diagonal y = x, 0.3 apart, so a test position is on the line through
// them when its x equals its y. The tests below take the neighbours of point 1 as 0.2 and 0.8 and
// the end points as index 0 and 2.
const QList<QPointF> kThree = {QPointF(0.2, 0.2), QPointF(0.5, 0.5), QPointF(0.8, 0.8)};

// Getter and setter come in as member pointers, so one helper serves both the power and the
// frequency flags. It rewrites the whole list with one entry changed, and the other layers keep
// their flags. The layer must be a valid position in that list, as it is used unchecked.
void setFlag(const QList<bool> &(KProcessParameterBase::*get)() const,
             void (KProcessParameterBase::*set)(const QList<bool> &), int layer, bool value)
{
    KProcessParameter *pp = KProcessParameter::instance();
    QList<bool> l = (pp->*get)();
    l[layer] = value;
    (pp->*set)(l);
}

// Pixels of a colour where red, green and blue each lie near the given value.
int countColour(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // A channel may differ by up to 39, so blended pixels at a line's edge still count.
            // Against pure blue, (30, 30, 240) is counted and (40, 0, 255) is not.
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40
                && std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++n;
        }
    return n;
}
} // namespace

// Drives the editor and the thumbnail through their shared instances, which live on from one test
// to the next. Qt Test runs the slots in the order they are declared, so initTestCase() comes
// first and mapping() sees the mouse position before any test has moved it. The editor tests call
// load() to put a known curve in place, and tests that switch the layer or the curve kind switch
// it back at their end.
class TestCurseViews : public QObject
{
    Q_OBJECT

    KCurseView *view() { return KCurseView::instance(); }
    KCurseDataModel *model() { return KCurseDataModel::instance(); }

    // Writes the points straight into the manager's current curve and then has the model download
    // them, so view and model work on the same curve. It also resets the selection to point 1.
    void load(const QList<QPointF> &pts, int showType = 2)
    {
        // This must stay a reference: on a copy the assignments below would never reach the
        // manager.
        CurseInfo &c = KCurseManager::instance()->currentCurseData();
        c.points = pts;
        c.showType = showType;
        c.currentIndex = 1;
        model()->download();
    }

private slots:
    void initTestCase()
    {
        KCurseManager::instance()->init();
        model()->init();
        view()->init();
        KCurseThumView::instance()->init();
    }

    void mapping()
    {
        // The drawing area is the view less a border of 50 on both sides: 600 - 100 = 500 across
        // and 480 - 100 = 380 down.
        QCOMPARE(view()->xSize(), 500.0);
        QCOMPARE(view()->ySize(), 380.0);
        // Curve y grows upwards and screen y downwards, so the origin sits at the lower left, (50,
        // 480 - 50), and (1, 1) at the upper right, (50 + 500, 50).
        QCOMPARE(view()->worldToScreen(QPointF(0, 0)), QPointF(50, 430));
        QCOMPARE(view()->worldToScreen(QPointF(1, 1)), QPointF(550, 50));
        // The way back: (300 - 50) / 500 = 0.5 and (430 - 240) / 380 = 0.5.
        QCOMPARE(view()->screenToWorld(QPointF(300, 240)), QPointF(0.5, 0.5));
        QCOMPARE(view()->currentMousePos(), QPointF(-100, -100));
    }

    void hover_data()
    {
        QTest::addColumn<QPointF>("world");
        QTest::addColumn<bool>("onCurse");
        QTest::addColumn<bool>("onPoint");
        QTest::addColumn<int>("index");
        QTest::newRow("on point 1") << QPointF(0.5, 0.5) << true << true << 1;
        QTest::newRow("on the curve between") << QPointF(0.35, 0.35) << true << false << -1;
        QTest::newRow("above the curve") << QPointF(0.35, 0.6) << false << false << -1;
        QTest::newRow("beyond the last point") << QPointF(0.9, 0.8) << false << false << -1;
        // World y -1 maps to pixel 430 + 380 = 810, well below the 480 high view.
        QTest::newRow("under the chart") << QPointF(0.9, -1.0) << false << false << -1;
    }
    void hover()
    {
        QFETCH(QPointF, world);
        QFETCH(bool, onCurse);
        QFETCH(bool, onPoint);
        QFETCH(int, index);
        load(kThree, 1);
        // Clears the selection that load() made. Without this, the row that expects index 1 would
        // pass even if hovering selected nothing.
        view()->setCurrentIndex(-1);
        QSignalSpy marker(view(), &KCurseView::notifyChangePoint);
        const QPointF px = view()->worldToScreen(world);
        view()->mouseMove(px, false);
        // The same move a second time shows that the marker signal comes with every move over a
        // point and not just on entering it.
        view()->mouseMove(px, false);
        QCOMPARE(view()->currentMousePos(), px);
        QCOMPARE(view()->mouseOnCurse(), onCurse);
        QCOMPARE(view()->mouseOnPoint(), onPoint);
        QCOMPARE(marker.count(), onPoint ? 2 : 0); // on every move over a point
        if (onPoint) {
            QCOMPARE(view()->currentIndex(), index);
            // The selected point is reported in pixels, so the expected curve point is mapped
            // first.
            QCOMPARE(view()->currentIndexPoint(), view()->worldToScreen(kThree.at(index)));
        }
        if (onCurse)
            QVERIFY(view()->tipToolStr().startsWith(QLatin1Char('(')));
        // non-numbers never move anything
        const double kNaN = std::numeric_limits<double>::quiet_NaN();
        // The position still has to be the earlier one afterwards, which shows that the whole move
        // is dropped.
        view()->mouseMove(QPointF(kNaN, kNaN));
        QCOMPARE(view()->currentMousePos(), px);
    }

    void dragLimits_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        // Limits lie between 0 and 1, so -1 is free to mean that no limit applies. The view itself
        // says so by returning 0, which can't be mistaken for a limit because curve units 0 to 1
        // map to pixels from 50 upwards on both axes.
        QTest::addColumn<double>("limitX"); // curve units, -1: allowed (0)
        QTest::addColumn<double>("limitY");
        // A point is held 0.002 short of its neighbour: 0.8 - 0.002 = 0.798 here and 0.2 + 0.002 =
        // 0.202 in the next row. Neighbours limit x on both sides, and the lower one limits y as
        // well.
        QTest::newRow("point 1 past the next") << 1 << 0.9 << 0.5 << 0.798 << -1.0;
        QTest::newRow("point 1 before the previous") << 1 << 0.1 << 0.1 << 0.202 << 0.202;
        QTest::newRow("first below 0") << 0 << -0.1 << -0.1 << 0.0 << 0.0;
        // Exactly 0 is still allowed for the first point, as exactly 1 is for the last, so no
        // limit is reported at the edges themselves.
        QTest::newRow("first at 0") << 0 << 0.0 << 0.0 << -1.0 << -1.0;
        QTest::newRow("last past 1") << 2 << 1.2 << 1.2 << 1.0 << 1.0;
        QTest::newRow("last at 1") << 2 << 1.0 << 1.0 << -1.0 << -1.0;
        QTest::newRow("inside") << 1 << 0.4 << 0.6 << -1.0 << -1.0;
    }
    void dragLimits()
    {
        QFETCH(int, index);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, limitX);
        QFETCH(double, limitY);
        load(kThree, 1);
        view()->setCurrentIndex(index);
        const QPointF px = view()->worldToScreen(QPointF(wx, wy));
        const double lx = view()->screenXInLimit(px.x());
        const double ly = view()->screenYInLimit(px.y());
        if (limitX < 0)
            QCOMPARE(lx, 0.0);
        else
            QVERIFY2(std::abs(lx - view()->worldToScreen(QPointF(limitX, 0)).x()) < 1e-9, qPrintable(QString::number(lx)));
        if (limitY < 0)
            QCOMPARE(ly, 0.0);
        else
            QVERIFY2(std::abs(ly - view()->worldToScreen(QPointF(0, limitY)).y()) < 1e-9, qPrintable(QString::number(ly)));
        // the held position is one the model takes
        const QPointF held(lx != 0 ? lx : px.x(), ly != 0 ? ly : px.y());
        // For point 1 dragged to x 0.9, the pixel is 500 but the limit holds it at 50 + 0.798 *
        // 500 = 449, which maps back to 0.798. The model must still have a valid curve after
        // taking that.
        const QPointF w = view()->screenToWorld(held);
        model()->actSetAt(index, w.x(), w.y());
        QVERIFY(KCurseDataModel::validCurve(model()->points(), 256));
    }

    void pressReleaseAndDoubleClick()
    {
        load(kThree, 1);
        view()->mousePress(QPointF(10, 10));
        QVERIFY(view()->mouseIsPressed());
        view()->mouseRelease(QPointF(20, 30));
        QVERIFY(!view()->mouseIsPressed());
        // The release overwrites the press position, so (10, 10) is gone.
        QCOMPARE(view()->pressMousePos(), QPointF(20, 30));
        // x 0.65 falls between 0.5 and 0.8, so the new point becomes index 2. Its y of 0.1 is far
        // from the curve, which shows that a double click need not hit the curve to add a point.
        view()->mouseDoubleClick(view()->worldToScreen(QPointF(0.65, 0.1)));
        QCOMPARE(model()->currentCount(), 4);
        QCOMPARE(model()->points().at(2).x(), 0.65);
        // x 1.5 maps to pixel 800, outside the chart, and adds nothing.
        view()->mouseDoubleClick(view()->worldToScreen(QPointF(1.5, 0.1)));
        QCOMPARE(model()->currentCount(), 4);
    }

    void editorPaint_data()
    {
        QTest::addColumn<bool>("freq");
        QTest::newRow("power curve in blue") << false;
        QTest::newRow("frequency curve in red") << true;
    }
    void editorPaint()
    {
        QFETCH(bool, freq);
        // The curve kind is set before load(), which fills whichever curve the manager then treats
        // as current.
        KCurseManager::instance()->setFreqOrPower(freq);
        load(kThree, 1);
        QImage img(600, 480, QImage::Format_RGB32);
        // A new QImage has undefined contents. Starting from black also means that the white pixel
        // checked at (5, 5) must have come from paint().
        img.fill(Qt::black);
        QSignalSpy painted(view(), &KCurseView::notifyUpdate);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&img);
            view()->paint(&p);
        }
        QCOMPARE(painted.count(), 1);
        // A count is never below 0, so for the power curve this line passes whatever was drawn,
        // and the check after it demands no red at all.
        QVERIFY(countColour(img, qRgb(255, 0, 0)) > (freq ? 100 : -1));
        if (!freq)
            QCOMPARE(countColour(img, qRgb(255, 0, 0)), 0);
        QVERIFY(countColour(img, qRgb(0, 0, 255)) > 0); // the points
        QCOMPARE(img.pixel(5, 5), qRgb(255, 255, 255));
        // The manager is shared, so the next test has to find the power curve selected again.
        KCurseManager::instance()->setFreqOrPower(false);
    }

    void thumbnailShowsSwitchedOnCurves_data()
    {
        QTest::addColumn<bool>("power");
        QTest::addColumn<bool>("freq");
        QTest::addColumn<bool>("blue");
        QTest::addColumn<bool>("red");
        QTest::newRow("both off") << false << false << false << false;
        QTest::newRow("power on") << true << false << true << false;
        QTest::newRow("both on") << true << true << true << true;
        // The frequency curve depends on the power curve being on: alone, it leaves the thumbnail
        // without either colour.
        QTest::newRow("frequency alone") << false << true << false << false;
    }
    void thumbnailShowsSwitchedOnCurves()
    {
        QFETCH(bool, power);
        QFETCH(bool, freq);
        QFETCH(bool, blue);
        QFETCH(bool, red);
        // Layer 2 is made current because the curves and flags below are set for layer 2.
        KCurseManager::instance()->setLayerIndex(2);
        KCurseManager::instance()->curseData(2, false).points = kThree;
        KCurseManager::instance()->curseData(2, true).points = {QPointF(0, 1), QPointF(1, 0.1)};
        KCurseThumView *thumb = KCurseThumView::instance();
        QSignalSpy update(thumb, &KCurseView::notifyUpdate);
        setFlag(&KProcessParameterBase::isEnablePowerCurse, &KProcessParameterBase::setIsEnablePowerCurse, 2, power);
        setFlag(&KProcessParameterBase::isEnableFreqCurse, &KProcessParameterBase::setIsEnableFreqCurse, 2, freq);
        thumb->setSize(QSizeF(300, 200));
        // The thumbnail leaves 70 of its 300 width free, where the editor leaves 100 of 600, so
        // the two don't share a border size.
        QCOMPARE(thumb->xSize(), 230.0);
        QCOMPARE(thumb->showsPower(), blue);
        QCOMPARE(thumb->showsFreq(), red);
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            thumb->paint(&p);
        }
        // Comparing with a bool tests presence and absence in one line. Up to 50 matching pixels
        // still count as absent.
        QCOMPARE(countColour(img, qRgb(0, 0, 255)) > 50, blue);
        QCOMPARE(countColour(img, qRgb(255, 0, 0)) > 50, red);
        KCurseManager::instance()->setLayerIndex(1);
    }
};

QTEST_MAIN(TestCurseViews)
#include "test_curseviews.moc"
