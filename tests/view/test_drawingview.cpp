// The drawing view: property writes, transform, fit and zoom, and its paint on
// an offscreen image (start-point discs, jump lines, overload mode, moved
// preview, cutting-range frame and origin cross).

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "log/kstatictables.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <QThread>

#include <atomic>
#include <cfloat>
#include <limits>

namespace {

// The view must turn such values away in its setters as well as in its fit and zoom calls. NaN
// needs its own cases because comparisons with it are false, so a plain range check can let it
// through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a line in world coordinates without adding it to a document. The defaults put it on layer
// 1 with order 0. Layer 0 is treated differently when start discs are painted, and order decides
// whether two cuts count as consecutive for jump lines.
KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1, int order = 0)
{
    KEntityHandle e = makeEntity<KEntityLine>(x1, y1, x2, y2);
    e->setLayer(layer, false);
    e->order = order;
    return e;
}

// Counts the pixels of r whose colour equals c exactly, so blended edge pixels are not counted,
// which is why callers compare with a threshold instead of a full area. QRect edges are inclusive:
// QRect(47, 97, 7, 7) covers columns 47 to 53. Parts of r outside the image are cut off, and a
// rectangle wholly outside gives 0.
int countIn(const QImage &image, const QColor &c, const QRect &r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

// A view of its own document, 200 x 200 pixels, factor 1, world origin at the
// bottom-left corner, no origin cross, overlays off.
struct Fixture
{
    // Must stay declared before the view: members are built in this order and destroyed in
    // reverse, so the document outlives the view that points at it.
    KDocument doc;
    // The first callable supplies the document, the second the work origin; DBL_MAX in both
    // coordinates stands for no origin. The lambda captures this, so a Fixture has to stay at the
    // address where it was built.
    KDrawingView view{[this] { return &doc; }, [] { return QPointF(DBL_MAX, DBL_MAX); }};

    Fixture()
    {
        view.setWidth(200);
        view.setHeight(200);
        // Screen y is offset y minus world y times factor, so an offset of 200 puts world y 0 at
        // the bottom edge. World (50, 100) lands on pixel (50, 100), and world (20, 20) on pixel
        // (20, 180).
        view.setOffset(QPointF(0, 200));
        view.setStartPointVisible(false);
        view.setArrowVisible(false);
        // A colour that no test searches for, so the cutting-range frame cannot add to a pixel
        // count.
        view.setCutRangeColor(QColor(1, 2, 3));
    }
    // Paints onto a new black image each time, so counts from one call are not affected by an
    // earlier one.
    QImage paint()
    {
        QImage image(200, 200, QImage::Format_ARGB32);
        // A QImage built from a size has undefined pixels until it is filled.
        image.fill(Qt::black);
        // Declared after the image and therefore destroyed before it, since a painter must not
        // outlive the device it paints on.
        QPainter painter(&image);
        view.paint(&painter);
        return image;
    }
};

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. Several tests write to the
// shared settings and device configuration, so values they leave behind are seen by the slots
// after them.
class TestDrawingView : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void writesEmitOnlyOnChange();
    void refusesNonFiniteWrites();
    void roundTrip_data();
    void roundTrip();
    void fitZeroRect();
    void fitRectTable_data();
    void fitRectTable();
    void fitAllEmptyDocument();
    void fitAllAndSelected();
    void zoomAboutPoint();
    void zoomAtClampStillNotifies();
    void moveNotifies();
    void workOrigins();
    void startPointDisc();
    void jumpLines_data();
    void jumpLines();
    void overloadMode_data();
    void overloadMode();
    void movedPreview_data();
    void movedPreview();
    void cutRangeFrameAndCross();
    void frameWithViewName();
    void countersRefreshed();
    void clippedAndWholeDocument();
    void sendUpdateFromAnyThread();
};

void TestDrawingView::defaults()
{
    KDrawingView v;
    QCOMPARE(v.factor(), 1.0);
    QCOMPARE(v.offset(), QPointF());
    QVERIFY(v.startPointVisible());
    QVERIFY(!v.orderVisible());
    QVERIFY(v.arrowVisible());
    QVERIFY(!v.jumplineVisible());
    QCOMPARE(v.cutRangeColor(), QColor(Qt::white));
    QCOMPARE(v.scaleStep(), 10000.0);
    QCOMPARE(v.step(), 10.0);
    QCOMPARE(v.scaleWidth(), 40.0);
    QCOMPARE(v.rulerWidth(), 23.0);
    QVERIFY(v.showRuler());
}

// Writing the value already held must stay silent. The three spies are summed first to show that
// no signal came from rewriting the defaults, then checked one by one after real changes.
void TestDrawingView::writesEmitOnlyOnChange()
{
    KDrawingView v;
    QSignalSpy factor(&v, &KDrawingView::factorChanged);
    QSignalSpy offset(&v, &KDrawingView::offsetChanged);
    QSignalSpy order(&v, &KDrawingView::orderVisibleChanged);
    v.setFactor(1.0);
    v.setOrderVisible(false);
    v.setOffset(QPointF(0, 0));
    QCOMPARE(factor.count() + offset.count() + order.count(), 0);
    v.setOffset(QPointF(100, 200));
    QCOMPARE(offset.count(), 1);
    // The x value moves by about 1e-11 on 100, a relative change of 1e-13, which counts as equal
    // and emits nothing.
    v.setOffset(QPointF(100 * (1 + 1e-13), 200)); // within the fuzzy tolerance
    QCOMPARE(offset.count(), 1);
    v.setFactor(2.0);
    v.setOrderVisible(true);
    QCOMPARE(factor.count(), 1);
    QCOMPARE(order.count(), 1);
}

void TestDrawingView::refusesNonFiniteWrites()
{
    KDrawingView v;
    // Zero and negative factors are refused along with the non-finite ones, because screenToWorld
    // has to undo the scaling and the y axis must keep its direction.
    for (double bad : {kNaN, kInf, -kInf, 0.0, -3.0})
        v.setFactor(bad);
    QCOMPARE(v.factor(), 1.0);
    v.setOffset(QPointF(kNaN, 1));
    v.setOffset(QPointF(1, kInf));
    v.setDragX(kNaN);
    v.setScaleWidth(kInf);
    QCOMPARE(v.offset(), QPointF());
    QCOMPARE(v.dragX(), 0.0);
    QCOMPARE(v.scaleWidth(), 40.0);
    // Gives the view a real size, so the refusals below come from the bad arguments and not from
    // an empty view.
    v.setWidth(100);
    v.setHeight(100);
    QSignalSpy update(&v, &KDrawingView::notifyUpdate);
    v.fitRect(QRectF(kNaN, 0, 10, 10));
    v.fitRect(QRectF(0, 0, kInf, 10));
    v.fitRect(QRectF(0, 0, 10, 10), kNaN);
    v.fitRect(QRectF(0, 0, 10, 10), -1.0);
    v.zoomIn(QPointF(kNaN, 0));
    QCOMPARE(v.factor(), 1.0);
    QCOMPARE(v.offset(), QPointF());
    // Four fitRect calls and one zoomIn: a refused call leaves the transform alone but still asks
    // for a repaint.
    QCOMPARE(update.count(), 5);
}

void TestDrawingView::roundTrip_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QPointF>("world");
    QTest::newRow("unit") << 1.0 << QPointF(0, 0) << QPointF(3, 4);
    QTest::newRow("zoomed, shifted") << 37.5 << QPointF(-120.5, 800) << QPointF(-12.25, 99.5);
    QTest::newRow("far out") << 0.01 << QPointF(5, 5) << QPointF(3e5, -2e5);
    QTest::newRow("close in") << 10000.0 << QPointF(1e6, -1e6) << QPointF(0.00012, 0.00034);
}

void TestDrawingView::roundTrip()
{
    QFETCH(double, factor);
    QFETCH(QPointF, offset);
    QFETCH(QPointF, world);
    KDrawingView v;
    v.setFactor(factor);
    v.setOffset(offset);
    const QPointF s = v.worldToScreen(world);
    const QPointF back = v.screenToWorld(s);
    // The tolerance is relative for large coordinates and absolute below 1: 3e5 may be off by
    // 3e-4, while 0.00012 may be off by 1e-9.
    QVERIFY(std::abs(back.x() - world.x()) <= 1e-9 * std::max(1.0, std::abs(world.x())));
    QVERIFY(std::abs(back.y() - world.y()) <= 1e-9 * std::max(1.0, std::abs(world.y())));
    // World y grows upwards on screen.
    QVERIFY(v.worldToScreen(world + QPointF(0, 1)).y() < s.y());
}

void TestDrawingView::fitZeroRect()
{
    KDrawingView v;
    v.setWidth(400);
    v.setHeight(300);
    QSignalSpy update(&v, &KDrawingView::notifyUpdate);
    // A rectangle without size offers nothing to divide by, so the factor becomes 100 and the
    // point itself is centred. The offset that results is 200 - 10 * 100 = -800 in x and 150 + 20
    // * 100 = 2150 in y.
    v.fitRect(QRectF(10, 20, 0, 0));
    QCOMPARE(v.factor(), 100.0);
    QCOMPARE(v.worldToScreen(QPointF(10, 20)), QPointF(200, 150));
    QCOMPARE(update.count(), 1);
}

void TestDrawingView::fitRectTable_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("factor");
    // The view is 400 x 300, and the smaller quotient wins: 400 / 800 = 0.5 against 300 / 100 = 3.
    QTest::newRow("width decides") << QRectF(0, 0, 800, 100) << 1.0 << 0.5;
    // The ratio enlarges the rectangle before the division: 300 / (300 * 1.1) is about 0.909,
    // against 400 / (100 * 1.1), about 3.64.
    QTest::newRow("height decides, ratio 1.1") << QRectF(-50, -50, 100, 300) << 1.1 << 1.0 / (1.1);
    // The plain quotient would be about 2.7e-10. This lower bound for fitting lies well below
    // 0.01, where zoomOut stops.
    QTest::newRow("huge range clamps to 0.0001") << QRectF(0, 0, 1e12, 1e12) << 1.1 << 0.0001;
    // Normalised, this is the rectangle from (0, 0) to (400, 300), which fills the view exactly at
    // factor 1.
    QTest::newRow("negative size normalised") << QRectF(400, 300, -400, -300) << 1.0 << 1.0;
}

void TestDrawingView::fitRectTable()
{
    QFETCH(QRectF, rect);
    QFETCH(double, ratio);
    QFETCH(double, factor);
    KDrawingView v;
    v.setWidth(400);
    v.setHeight(300);
    v.fitRect(rect, ratio);
    QVERIFY(std::abs(v.factor() - factor) < 1e-12);
    // Whatever the factor, clamped or not, the middle of the rectangle has to end up in the middle
    // of the view at (200, 150).
    const QPointF centre = v.worldToScreen(rect.normalized().center());
    QVERIFY(std::abs(centre.x() - 200) < 1e-6 && std::abs(centre.y() - 150) < 1e-6);
}

void TestDrawingView::fitAllEmptyDocument()
{
    Fixture fx;
    // A factor other than the default, so that an accidental reset to 1 would show. With nothing
    // to fit, neither call changes the transform or asks for a repaint, unlike fitRect with a
    // refused argument.
    fx.view.setFactor(3.0);
    QSignalSpy update(&fx.view, &KDrawingView::notifyUpdate);
    fx.view.fitAll();
    fx.view.fitSelected();
    QCOMPARE(fx.view.factor(), 3.0);
    QCOMPARE(fx.view.offset(), QPointF(0, 200));
    QCOMPARE(update.count(), 0);
}

void TestDrawingView::fitAllAndSelected()
{
    Fixture fx;
    fx.doc.addEntity(line(0, 0, 100, 0), false);
    KEntityHandle picked = line(500, 500, 520, 520);
    picked->setState(KEntity::SelectedState, true);
    fx.doc.addEntity(picked, false);
    fx.view.fitAll();
    // Both lines together span 0 to 520 in x and y, so the factor is 200 / 572, about 0.35. The
    // selection alone spans 20, which gives 200 / 22, about 9.09.
    QVERIFY(std::abs(fx.view.factor() - 200.0 / (520 * 1.1)) < 1e-9);
    fx.view.fitSelected();
    QVERIFY(std::abs(fx.view.factor() - 200.0 / (20 * 1.1)) < 1e-9);
    const QPointF c = fx.view.worldToScreen(QPointF(510, 510));
    QVERIFY(std::abs(c.x() - 100) < 1e-9 && std::abs(c.y() - 100) < 1e-9);
}

void TestDrawingView::zoomAboutPoint()
{
    KDrawingView v;
    v.setOffset(QPointF(30, 70));
    const QPointF ref(123, 45);
    // The world point under the cursor is remembered before zooming. Each zoom has to adjust the
    // offset along with the factor so that this point stays at the same pixel.
    const QPointF under = v.screenToWorld(ref);
    v.zoomIn(ref);
    // One step in divides by 0.7 and one step out multiplies by 0.7, so in, out, out runs through
    // about 1.4286, 1 and 0.7.
    QVERIFY(std::abs(v.factor() - 1.0 / 0.7) < 1e-12);
    QVERIFY((v.worldToScreen(under) - ref).manhattanLength() < 1e-9);
    v.zoomOut(ref);
    v.zoomOut(ref);
    QVERIFY(std::abs(v.factor() - 0.7) < 1e-12);
    QVERIFY((v.worldToScreen(under) - ref).manhattanLength() < 1e-9);
}

void TestDrawingView::zoomAtClampStillNotifies()
{
    KDrawingView v;
    v.setFactor(10000.0);
    v.setOffset(QPointF(5, 6));
    // The spies are created after the set-up writes, so those do not count.
    QSignalSpy update(&v, &KDrawingView::notifyUpdate);
    QSignalSpy factor(&v, &KDrawingView::factorChanged);
    QSignalSpy offset(&v, &KDrawingView::offsetChanged);
    // At the upper limit the step changes nothing. The offset must stay as well, or the drawing
    // would drift with each further step, but the repaint request is still sent.
    v.zoomIn(QPointF(50, 50));
    QCOMPARE(v.factor(), 10000.0);
    QCOMPARE(v.offset(), QPointF(5, 6));
    QCOMPARE(update.count(), 1);
    v.setFactor(0.01);
    v.zoomOut(QPointF(50, 50));
    QCOMPARE(v.factor(), 0.01);
    // One request from zoomIn and one from zoomOut; the setFactor call in between sends none.
    QCOMPARE(update.count(), 2);
    QCOMPARE(offset.count(), 0);
    QCOMPARE(factor.count(), 1); // only the explicit write
}

void TestDrawingView::moveNotifies()
{
    KDrawingView v;
    QSignalSpy update(&v, &KDrawingView::notifyUpdate);
    v.move(QPointF(3, -4));
    // A move by nothing still asks for a repaint, so two calls give two notifications.
    v.move(QPointF(0, 0));
    QCOMPARE(v.offset(), QPointF(3, -4));
    QCOMPARE(update.count(), 2);
}

void TestDrawingView::workOrigins()
{
    KUserSetting *s = KUserSetting::instance();
    s->setCurrentRelativeZero(QPointF(7, 8));
    s->setEnableDoubleInterp(true);
    s->setIsDoubleInterpMode(false);
    QCOMPARE(KDrawingView::instance()->workOrigin(), QPointF(7, 8));
    // While double-interpolation mode is off, the slave view reports no origin, although the main
    // view has one.
    QCOMPARE(KDrawingView::slaveInstance()->workOrigin(), QPointF(DBL_MAX, DBL_MAX));
    s->setIsDoubleInterpMode(true);
    s->setPlatformBCsType(3);
    // These lists are copies, so the edited versions have to be written back below. Index 3 must
    // already exist in both.
    QList<double> xs = s->relativeZerosX();
    QList<double> ys = s->relativeZerosY();
    xs[3] = 111;
    ys[3] = 222;
    s->setRelativeZerosX(xs);
    s->setRelativeZerosY(ys);
    // With the platform type set to 3, platform 1 and X axis 0 select entry 3 of the two lists,
    // hence (111, 222).
    s->setP2CurrentPlatformIndex(1);
    s->setP2CurrentXAxisIndex(0);
    QCOMPARE(KDrawingView::slaveInstance()->workOrigin(), QPointF(111, 222));
    s->setP2CurrentXAxisIndex(5); // none of the four pairs
    // An index pair without an entry falls back to the current relative zero.
    QCOMPARE(KDrawingView::slaveInstance()->workOrigin(), QPointF(7, 8));
    // The settings object is shared by the whole test run, so both flags are switched off for the
    // tests that follow.
    s->setEnableDoubleInterp(false);
    s->setIsDoubleInterpMode(false);
}

void TestDrawingView::startPointDisc()
{
    Fixture fx;
    fx.view.setStartPointVisible(true);
    fx.doc.addEntity(line(50, 100, 150, 100), false);
    fx.doc.addEntity(line(20, 20, 30, 20), false); // 10 px: below 20, no disc
    fx.doc.addEntity(line(60, 40, 160, 40, 0), false); // layer 0: no disc
    const QImage image = fx.paint();
    // A filled white disc of radius 3 around (50, 100) on screen.
    QVERIFY(countIn(image, Qt::white, QRect(47, 97, 7, 7)) >= 20);
    QCOMPARE(image.pixelColor(50, 100), QColor(Qt::white));
    // Six pixels above the centre is well outside the radius of 3, so an oversized disc would fail
    // here.
    QCOMPARE(image.pixelColor(50, 94), QColor(Qt::black));
    // This box is centred on the start of the short line, world (20, 20); the next one on the
    // start of the layer 0 line, world (60, 40).
    QCOMPARE(countIn(image, Qt::white, QRect(17, 177, 7, 7)), 0);
    QCOMPARE(countIn(image, Qt::white, QRect(57, 157, 7, 7)), 0);
}

void TestDrawingView::jumpLines_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("middleVisible");
    QTest::addColumn<bool>("drawn");
    // The two gaps lie on either side of the smallest distance at which a jump line is drawn.
    QTest::newRow("35 px apart") << 35.0 << true << true;
    QTest::newRow("25 px apart") << 25.0 << true << false;
    // The gap is wide enough here, but the cut with order 4 is off screen. The visible neighbours
    // have orders 3 and 5, and only consecutive orders are joined.
    QTest::newRow("numbers differ by 2 on screen") << 35.0 << false << false;
}

void TestDrawingView::jumpLines()
{
    QFETCH(double, gap);
    QFETCH(bool, middleVisible);
    QFETCH(bool, drawn);
    Fixture fx;
    fx.view.setJumplineVisible(true);
    // The first cut ends at (20, 100), the next starts gap px to the right.
    fx.doc.addEntity(line(10, 150, 20, 100, 1, 3), false);
    if (middleVisible) {
        fx.doc.addEntity(line(20 + gap, 100, 20 + gap, 60, 1, 4), false);
    } else {
        fx.doc.addEntity(line(5000, 5000, 5010, 5000, 1, 4), false); // off screen
        fx.doc.addEntity(line(20 + gap, 100, 20 + gap, 60, 1, 5), false);
    }
    const QImage image = fx.paint();
    // Looks only between the two cuts, leaving out their end pixels: a gap of 35 checks columns 22
    // to 52, and the next cut starts at 55. The height of 9 leaves room for an arrow or a line a
    // pixel off.
    const int yellow = countIn(image, Qt::yellow, QRect(22, 96, int(gap) - 4, 9));
    QCOMPARE(yellow > 3, drawn);
}

void TestDrawingView::overloadMode_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("overload");
    // The limit itself is still normal; overload starts one item above it.
    QTest::newRow("100000 items: normal") << KDrawingView::overloadLimit << false;
    QTest::newRow("100001 items: overload") << KDrawingView::overloadLimit + 1 << true;
}

// Checks what overload mode leaves out, namely the tiniest items and the start discs, and that
// large items are still drawn. Only the item count differs between the two rows.
void TestDrawingView::overloadMode()
{
    QFETCH(int, items);
    QFETCH(bool, overload);
    Fixture fx;
    fx.view.setStartPointVisible(true);
    KEntityList list;
    list.reserve(items);
    // One long line (with a start disc), one smallest item on layer 2 at a
    // spot of its own, and the rest small, all visible.
    list.append(line(50, 100, 150, 100));
    // Only 0.1 long and the only item on layer 2, so its colour near pixel (180, 180) shows
    // whether it was painted.
    list.append(line(180, 20, 180.1, 20, 2));
    for (int i = 2; i < items; ++i)
        list.append(line(10, 10, 11, 11));
    // The row tests an exact limit, so each item has to be accepted by the document.
    QCOMPARE(fx.doc.addEntities(list, false), items);
    const QImage image = fx.paint();
    const QColor smallest = VxStatic::layerColors.at(2);
    QCOMPARE(countIn(image, smallest, QRect(178, 178, 5, 5)) > 0, !overload);
    QCOMPARE(countIn(image, Qt::white, QRect(47, 97, 7, 7)) >= 20, !overload);
    // Starts at column 60 to stay clear of the start disc around column 50.
    QVERIFY(countIn(image, VxStatic::layerColors.at(1), QRect(60, 99, 80, 3)) > 50);
}

void TestDrawingView::movedPreview_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("preview");
    // The offsets 0.0005 and 0.002 lie on either side of the smallest drag that counts, and
    // exceeding it along one axis is enough.
    QTest::newRow("0.0005 both ways: none") << 0.0005 << 0.0005 << false;
    QTest::newRow("0.002 one way: shown") << 0.0 << 0.002 << true;
    QTest::newRow("40 up: shown") << 0.0 << 40.0 << true;
}

void TestDrawingView::movedPreview()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, preview);
    Fixture fx;
    KEntityHandle e = line(50, 100, 150, 100);
    e->setState(KEntity::SelectedState, true);
    fx.doc.addEntity(e, false);
    fx.view.setDragX(dx);
    fx.view.setDragY(dy);
    const QImage image = fx.paint();
    // The preview is solid in the colour of the unselected entity; the
    // selected original is dashed.
    const int row = qRound(200 - 100 - dy);
    const int lit = countIn(image, e->displayColor(), QRect(52, row - 1, 96, 2));
    // The strip is 96 pixels wide. A solid line fills nearly all of it, while a dashed one stays
    // below the threshold.
    QCOMPARE(lit > 90, preview);
    // Painting the preview in the unselected colour must not leave the entity deselected.
    QVERIFY(e->isSelected());
}

void TestDrawingView::cutRangeFrameAndCross()
{
    KDeviceConfig *d = KDeviceConfig::instance();
    KUserSetting *s = KUserSetting::instance();
    // The device configuration is shared, so its four limits are kept here and written back at the
    // end.
    const double l = d->cutRangeLeft(), t = d->cutRangeTop(), r = d->cutRangeRight(), b = d->cutRangeBottom();
    d->setCutRangeLeft(20);
    d->setCutRangeRight(180);
    d->setCutRangeTop(10);
    d->setCutRangeBottom(150);
    // Axis 0 and platform 0 make the view use the first set of limits, the one changed above.
    s->setCurrentXAxisIndex(0);
    s->setCurrentPlatformIndex(0);
    KDocument doc;
    KDrawingView view([&] { return &doc; }, [] { return QPointF(100, 100); });
    view.setWidth(200);
    view.setHeight(200);
    view.setOffset(QPointF(0, 200));
    view.setCutRangeColor(Qt::green);
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        view.paint(&painter);
    }
    // The bottom limit of 150 appears as the upper edge on screen, at row 200 - 150 = 50, because
    // world y grows upwards.
    QVERIFY(countIn(image, Qt::green, QRect(20, 49, 160, 3)) > 100);  // y 150
    QVERIFY(countIn(image, Qt::green, QRect(19, 60, 3, 80)) > 60);    // x 20
    QVERIFY(countIn(image, Qt::red, QRect(81, 99, 38, 3)) >= 38);     // cross, 20 px arms
    QVERIFY(countIn(image, Qt::red, QRect(99, 81, 3, 38)) >= 38);
    // The arms reach from 100 to 80 at most, so columns 70 to 77 must be free of red.
    QCOMPARE(countIn(image, Qt::red, QRect(70, 99, 8, 3)), 0);
    QCOMPARE(view.currentCutRange(), QRectF(QPointF(20, 10), QPointF(180, 150)));
    d->setCutRangeLeft(l);
    d->setCutRangeTop(t);
    d->setCutRangeRight(r);
    d->setCutRangeBottom(b);
}

void TestDrawingView::frameWithViewName()
{
    KDeviceConfig *d = KDeviceConfig::instance();
    KUserSetting *s = KUserSetting::instance();
    d->setCutRangeLeft(1);
    d->setCutRangeRight(2);
    d->setCutRangeLeft2(10);
    d->setCutRangeRight2(20);
    s->setCurrentXAxisIndex(1);
    s->setShowViewName(QStringLiteral("A"));
    // Working out the frame is a read: the spies make sure it does not switch the axis or platform
    // index on the way.
    QSignalSpy axis(s, &KUserSetting::currentXAxisIndexChanged);
    QSignalSpy platform(s, &KUserSetting::currentPlatformIndexChanged);
    // While a view name is set, both views use the first limits, left 1, even though the axis
    // index is 1. Once the name is cleared, the index selects the second limits, left 10.
    QCOMPARE(KDrawingView::instance()->cutRangeFrame().left(), 1.0);
    QCOMPARE(KDrawingView::slaveInstance()->cutRangeFrame().left(), 1.0);
    s->setShowViewName(QString());
    QCOMPARE(KDrawingView::instance()->cutRangeFrame().left(), 10.0);
    QCOMPARE(axis.count() + platform.count(), 0);
    s->setCurrentXAxisIndex(0);
}

void TestDrawingView::countersRefreshed()
{
    Fixture fx;
    KEntityHandle a = line(0, 0, 10, 0);
    a->setState(KEntity::SelectedState, true);
    // One line is selected and one lies on layer 0, so the three counters expect 3, 1 and 2, and a
    // mix-up between them would be noticed.
    fx.doc.addEntities({a, line(0, 5, 10, 5), line(0, 9, 10, 9, 0)}, false);
    QSignalSpy target(&fx.view, &KDrawingView::notifyUpdateTarget);
    int draws = 0;
    // Counts only calls that carry a painter, so the check below also proves that the pointer was
    // not null.
    connect(&fx.view, &KDrawingView::sendDraw, this, [&draws](QPainter *p) { draws += p != nullptr; });
    fx.paint();
    QCOMPARE(fx.view.entitiesCount(), 3);
    QCOMPARE(fx.view.selectedCount(), 1);
    QCOMPARE(fx.view.flattenCount(), 2);
    QCOMPARE(target.count(), 1);
    QCOMPARE(draws, 1);
    // A view without a document paints only its frame.
    KDrawingView bare;
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    bare.paint(&painter);
    // Without a painter the call has to return without touching anything; the test passes if it
    // does not crash.
    bare.paint(nullptr);
}

void TestDrawingView::clippedAndWholeDocument()
{
    KDocument doc;
    doc.addEntity(line(10, 10, 90, 10), false);
    QList<KBulgeVertex> vertices;
    vertices << KBulgeVertex{10, 50, 0} << KBulgeVertex{90, 50, 0} << KBulgeVertex{90, 90, 0};
    doc.loadedEntities = {makeEntity<KEntityPolyline>(vertices)};
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        const double scale = 1.0;
        const QPointF offset(0, 100);
        KDrawingView::drawClippedDocument(&doc, &painter, 100, 100, scale, offset);
        KDrawingView::drawWholeDocument(&doc, &painter, scale, offset);
        // A NaN scale and a null document must both be turned away without disturbing what the two
        // calls above have drawn.
        const double bad = kNaN;
        KDrawingView::drawClippedDocument(&doc, &painter, 100, 100, bad, offset);
        KDrawingView::drawWholeDocument(nullptr, &painter, scale, offset);
    }
    QVERIFY(countIn(image, doc.entities().first()->displayColor(), QRect(12, 89, 76, 2)) > 70);
    QVERIFY(countIn(image, Qt::white, QRect(12, 49, 76, 2)) > 70);
    // No closing segment from (90, 90) back to (10, 50).
    QCOMPARE(countIn(image, Qt::white, QRect(40, 25, 10, 10)), 0);
}

void TestDrawingView::sendUpdateFromAnyThread()
{
    KDrawingView v;
    emit v.sendUpdate(); // on the GUI thread: returns at once
    // From a worker it returns once the GUI thread has run its queue: an
    // event posted before it has been handled by then.
    std::atomic<bool> handled{false};
    std::atomic<bool> done{false};
    QThread *worker = QThread::create([&] {
        // Posted to the same object before sendUpdate, so the GUI thread handles it first. The
        // value copied into done then shows whether sendUpdate really waited.
        QMetaObject::invokeMethod(&v, [&handled] { handled = true; }, Qt::QueuedConnection);
        emit v.sendUpdate();
        done = handled.load();
    });
    worker->start();
    // Keeps the GUI event loop running while it polls. Calling wait() straight away would block
    // the thread the worker is waiting for, and neither could go on.
    QTRY_VERIFY(worker->isFinished());
    worker->wait();
    // QThread::create hands ownership to the caller, and a thread may only be deleted once it has
    // ended, hence the wait() first.
    delete worker;
    QVERIFY(done);
}

// Supplies main() with the application object that painting and the queued calls of the last test
// depend on.
QTEST_MAIN(TestDrawingView)
#include "test_drawingview.moc"
