/*
 * Checks what KCutterView paints for the laser's path and head by drawing into a 200 x 200 image
 * and reading single pixels. Points in millimetres enter through appendCuttedPath, or through
 * signals from another thread, and the transform function given to the constructor turns them into
 * pixels. paintTo then draws the path in yellow and, if the head is shown, a red cross at the last
 * point. The path drawn so far is kept between frames; fullRedraws() tells how often it was made
 * anew, which a changed transform requires and added points do not.
 */
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <limits>
#include <random>

#include "kcutterview.h"

namespace {
const QSize kSize(200, 200);

QImage render(KCutterView &v)
{
    QImage img(kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill blank() and the alpha checks would
    // mean nothing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    v.paintTo(&p, kSize);
    return img;
}

// The limits leave room for slightly blended colours, but a faint edge pixel with alpha of 200 or
// less does not count.
bool isYellow(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60 && qAlpha(c) > 200; }
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60 && qAlpha(c) > 200; }
bool blank(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}
} // namespace

class TestCutterView : public QObject
{
    Q_OBJECT
private slots:
    void flags_data();
    void flags();
    void drawsPathAndCross();
    void incrementalMatchesFull();
    void followsZoom();
    void clearPaintsNothing();
    void hostilePoints();
    void pointsFromWorkerThread();
};

void TestCutterView::flags_data()
{
    QTest::addColumn<int>("args");
    QTest::addColumn<bool>("head");
    QTest::addColumn<bool>("path");
    QTest::newRow("point only") << 1 << false << true;
    QTest::newRow("with head") << 2 << true << true;
    QTest::newRow("head, no path") << 3 << true << false;
}

void TestCutterView::flags()
{
    QFETCH(int, args);
    QFETCH(bool, head);
    QFETCH(bool, path);
    KCutterView v;
    // Set to the opposite first, so that the value read afterwards must come from the append call.
    v.setShowLaserPath(!path);
    if (args == 1)
        v.appendCuttedPath(QPointF(1, 2));
    else if (args == 2)
        v.appendCuttedPath(QPointF(1, 2), true);
    else
        v.appendCuttedPath(QPointF(1, 2), true, false);
    QCOMPARE(v.showLaserHead(), head);
    QCOMPARE(v.showLaserPath(), path);
    QCOMPARE(v.pointCount(), 1);
}

void TestCutterView::drawsPathAndCross()
{
    // 1 px per mm, origin at the bottom left: (x, y) mm at (x, 200 - y) px.
    KCutterView v([] { return KCutterView::Transform{1.0, QPointF(0, 200)}; });
    v.appendCuttedPath(QPointF(20, 100));
    v.appendCuttedPath(QPointF(120, 100), true);
    const QImage img = render(v);
    QVERIFY(isYellow(img.pixel(60, 100)));       // the travelled line
    // The head lies at pixel (120, 100), so (130, 90) and (110, 90) are on the two upper arms: the
    // cross is diagonal.
    QVERIFY(isRed(img.pixel(120 + 10, 100 - 10))); // an arm of the cross at the head
    QVERIFY(isRed(img.pixel(120 - 10, 100 - 10)));
    QCOMPARE(qAlpha(img.pixel(60, 50)), 0);
    // One point with a cross around it.
    KCutterView one([] { return KCutterView::Transform{1.0, QPointF(0, 200)}; });
    one.appendCuttedPath(QPointF(50, 50), true);
    const QImage o = render(one);
    // The point (50, 50) maps to pixel (50, 150), and (62, 162) is on its lower right arm. The
    // cross needs no second point.
    QVERIFY(isRed(o.pixel(50 + 12, 150 + 12)));
}

void TestCutterView::incrementalMatchesFull()
{
    // At 2 px per mm from (10, 190), coordinates from 0 to 90 fall on pixels 10 to 190, so the
    // path stays inside the image.
    auto t = [] { return KCutterView::Transform{2.0, QPointF(10, 190)}; };
    KCutterView inc(t), full(t);
    // The fixed seed gives the same 300 points on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(0, 90);
    QImage last;
    for (int frame = 0; frame < 20; ++frame) {
        for (int i = 0; i < 15; ++i) {
            const QPointF p(d(rng), d(rng));
            inc.appendCuttedPath(p);
            full.appendCuttedPath(p);
        }
        last = render(inc);
    }
    QCOMPARE(inc.fullRedraws(), 1); // the frames after the first only added points
    // Drawn piece by piece or at once, the same pixels are lit (joins may differ slightly).
    const QImage once = render(full);
    int lit = 0, differ = 0;
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x) {
            // Only lit or unlit is compared, not the colour.
            const bool a = qAlpha(last.pixel(x, y)) > 0, b = qAlpha(once.pixel(x, y)) > 0;
            lit += a;
            differ += a != b;
        }
    QVERIFY(lit > 1000);
    // Less than one differing pixel in 50 is allowed: with 5000 lit pixels 99 pass (99 * 50 =
    // 4950) and 100 do not.
    QVERIFY2(differ * 50 < lit, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differ).arg(lit)));
}

void TestCutterView::followsZoom()
{
    double factor = 1.0;
    // The transform reads factor by reference, so the view learns of a new zoom only by calling it
    // again when painting.
    KCutterView v([&] { return KCutterView::Transform{factor, QPointF(0, 200)}; });
    v.appendCuttedPath(QPointF(10, 100));
    v.appendCuttedPath(QPointF(40, 100));
    QVERIFY(isYellow(render(v).pixel(30, 100)));
    factor = 4.0; // (10..40, 100) now lies at x 40..160 and off the top
    v.appendCuttedPath(QPointF(10, 30));
    v.appendCuttedPath(QPointF(40, 30));
    const QImage zoomed = render(v);
    QCOMPARE(v.fullRedraws(), 2);
    // At factor 4, y = 30 mm lies 120 px above the bottom, on row 80, and x runs from 40 to 160.
    QVERIFY(isYellow(zoomed.pixel(100, 200 - 120)));
    QCOMPARE(qAlpha(zoomed.pixel(30, 100)), 0);
}

void TestCutterView::clearPaintsNothing()
{
    KCutterView v([] { return KCutterView::Transform{1.0, QPointF(0, 200)}; });
    v.appendCuttedPath(QPointF(10, 10), true);
    v.appendCuttedPath(QPointF(90, 90), true);
    QVERIFY(!blank(render(v)));
    v.clearCuttedPath();
    // Clearing leaves the head flag on, yet no cross may be painted because there is no point to
    // put it on.
    QVERIFY(v.showLaserHead());
    QVERIFY(blank(render(v)));
    v.appendCuttedPath(QPointF(150, 150));
    v.appendCuttedPath(QPointF(160, 150));
    const QImage again = render(v);
    // The old line ran from pixel (10, 190) to (90, 110), right through (50, 150).
    QCOMPARE(qAlpha(again.pixel(50, 150)), 0); // the old path is gone from the cache too
    QVERIFY(isYellow(again.pixel(155, 50)));
}

void TestCutterView::hostilePoints()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    double factor = 1.0;
    KCutterView v([&] { return KCutterView::Transform{factor, QPointF(0, 200)}; });
    // One coordinate that is not finite is enough for the whole point to be dropped.
    v.appendCuttedPath(QPointF(nan, 1));
    v.appendCuttedPath(QPointF(1, inf));
    QCOMPARE(v.pointCount(), 0);
    QVERIFY(blank(render(v)));
    for (int i = 0; i < 1000; ++i)
        v.appendCuttedPath(QPointF(5, 5), true); // the head standing still
    QCOMPARE(v.pointCount(), 1);
    v.appendCuttedPath(QPointF(1e300, -1e300), true);
    v.appendCuttedPath(QPointF(-1e300, 1e300), true);
    render(v); // far-off points: no crash, no hang
    // A scale that is zero, negative or not finite only has to be survived; nothing is asked of
    // the picture.
    for (double bad : {0.0, -3.0, nan, inf}) {
        factor = bad;
        render(v);
    }
    // The size is empty but the image is not, since a QPainter cannot begin on an image without
    // pixels.
    QSize empty(0, 0);
    QImage img(1, 1, QImage::Format_ARGB32);
    QPainter p(&img);
    v.paintTo(&p, empty);
}

void TestCutterView::pointsFromWorkerThread()
{
    KCutterView v;
    QThread *worker = QThread::create([&v] {
        // Sent before the points: a clear that took effect after any of them would leave fewer
        // than 500.
        emit v.notifyClearCuttedPath();
        // Neighbouring points differ, so none is dropped as a standing head and the count must be
        // exactly 500.
        for (int i = 0; i < 500; ++i)
            emit v.notifyAppendCuttedPath(QPointF(i, i), true, true);
    });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    // The comparison is retried with the event loop running, so that calls still queued for this
    // thread can arrive.
    QTRY_COMPARE_WITH_TIMEOUT(v.pointCount(), 500, 2000);
    QVERIFY(v.showLaserHead());
}

QTEST_MAIN(TestCutterView)
#include "test_cutterview.moc"
