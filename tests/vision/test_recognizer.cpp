// The mark recognisers on frames rendered by the simulated camera.
#include "krecognizer.h"
#include "simcameraclient.h"

#include <opencv2/imgproc.hpp>

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kW = 1280;
constexpr int kH = 960;
// Must equal the "ppmm" value written in scene(): the picture is drawn with that one, while
// pixelOf and the recogniser's parameters use this one.
constexpr double kPpmm = 20.0;

// Marks show bright on the dark sheet under the ring light.
QByteArray scene(const QByteArray &items, double noise = 6, int blur = 3, int seed = 7)
{
    // The items are joined by the callers with commas; an empty string gives an empty list and so
    // a picture of the bare sheet.
    return "{\"ppmm\": 20, \"background\": 50, \"ink\": 210, \"noise\": " + QByteArray::number(noise)
           + ", \"blur\": " + QByteArray::number(blur) + ", \"seed\": " + QByteArray::number(seed) + ", \"items\": ["
           + items + "]}";
}

QByteArray circle(double x, double y, double d)
{
    // QByteArray::number keeps six significant digits, far finer than a pixel for positions of
    // some millimetres.
    return "{\"type\": \"circle\", \"x\": " + QByteArray::number(x) + ", \"y\": " + QByteArray::number(y)
           + ", \"d\": " + QByteArray::number(d) + "}";
}

QByteArray cross(double x, double y, double arm, double width, double angle)
{
    return "{\"type\": \"cross\", \"x\": " + QByteArray::number(x) + ", \"y\": " + QByteArray::number(y)
           + ", \"arm\": " + QByteArray::number(arm) + ", \"width\": " + QByteArray::number(width)
           + ", \"angle\": " + QByteArray::number(angle) + "}";
}

// Machine millimetres relative to the camera centre -> frame pixels.
QPointF pixelOf(double x, double y)
{
    // The y axis is flipped because frame rows count downwards. (1, -2) mm gives 640 + 20 and 480
    // + 40, so pixel (660, 520).
    return QPointF(kW / 2.0 + x * kPpmm, kH / 2.0 - y * kPpmm);
}

} // namespace

// Draws scenes with known mark positions through the simulated camera, runs KRecognizer::identify
// on the frames and compares the result with pixelOf. A size above 0 means that a mark was found.
// Image centre, three-point and manual modes need no frame and are tested with an empty one.
class TestRecognizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsRenderedMarks_data();
    void findsRenderedMarks();
    void line_data();
    void line();
    void contourModel();
    void refuses_data();
    void refuses();
    void imageCentreAndManual_data();
    void imageCentreAndManual();
    void circleThroughThreePoints_data();
    void circleThroughThreePoints();

private:
    cv::Mat render(const QByteArray &json);
    std::unique_ptr<SimCameraClient> m_sim;
};

void TestRecognizer::initTestCase()
{
    // One client serves all tests. If it does not load, the failed check here makes QtTest skip
    // the test functions instead of letting each one fail.
    m_sim.reset(new SimCameraClient);
    QVERIFY2(m_sim->isLoaded(), qPrintable(m_sim->errorString()));
}

cv::Mat TestRecognizer::render(const QByteArray &json)
{
    // The client is shared, so it is reset before it gets the next scene.
    m_sim->reset();
    if (m_sim->setScene(json) != 0)
        return cv::Mat();
    // A newly allocated Mat has no gaps between its rows, so the camera can fill kW * kH bytes
    // straight through the data pointer.
    cv::Mat img(kH, kW, CV_8UC1);
    if (m_sim->render(0, 0, img.data, kW, kH) != 0)
        return cv::Mat();
    return img;
}

void TestRecognizer::findsRenderedMarks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<double>("x"); // mm from the camera centre
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("useAngle");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("seed");

    QTest::newRow("circle centred") << 0 << circle(0, 0, 2) << 0.0 << 0.0 << true << 0.0 << 1;
    QTest::newRow("circle off centre") << 0 << circle(3.35, -2.2, 2) << 3.35 << -2.2 << true << 0.0 << 2;
    // The circle must be picked out although a cross and a line running right across the view are
    // drawn as well.
    QTest::newRow("circle among clutter")
        << 0 << circle(-6.1, 4.05, 2) + "," + cross(10, -8, 2, 0.3, 0) + ",{\"type\": \"line\", \"x1\": -30, \"y1\": -20, \"x2\": 30, \"y2\": -18, \"width\": 0.4}"
        << -6.1 << 4.05 << true << 0.0 << 3;
    QTest::newRow("cross straight") << 1 << cross(1.5, 1.0, 2, 0.3, 0) << 1.5 << 1.0 << true << 0.0 << 4;
    QTest::newRow("cross turned 3") << 1 << cross(-2.0, 0.5, 2, 0.3, 3) << -2.0 << 0.5 << true << 3.0 << 5;
    // The same scene and seed as the row before. With the angle switched off the centre must still
    // be found, but the reported angle is 0 and not 3.
    QTest::newRow("cross turned 3 without angle") << 1 << cross(-2.0, 0.5, 2, 0.3, 3) << -2.0 << 0.5 << false << 0.0 << 5;
    QTest::newRow("cross turned -5.5") << 1 << cross(4.0, -3.0, 2, 0.3, -5.5) << 4.0 << -3.0 << true << -5.5 << 6;
    QTest::newRow("cross turned 7.5 among clutter")
        << 1 << cross(-4.0, -3.0, 2, 0.3, 7.5) + "," + circle(8, 8, 2) << -4.0 << -3.0 << true << 7.5 << 8;
    // Turns between the half-degree steps of the variants, which the search
    // used to report a degree or more off or reject.
    const struct
    {
        // Position in millimetres, turn in degrees and noise seed. The farthest one, at (16.13,
        // 7.15), lands near pixel (963, 337), well away from the frame centre.
        double x, y, angle;
        int seed;
    } offGrid[] = {{2.695, 3.312, 1.14, 21}, {16.13, 7.15, -1.82, 22}, {-1.24, 1.11, -5.58, 23},
                   {5.57, -3.5, 0.83, 24}, {13.08, -2.69, 1.38, 25}, {12.32, 3.49, -6.06, 26},
                   {-10.5, -8.9, 0.82, 27}, {-6.0, -9.0, 0.05, 28}};
    for (const auto &c : offGrid)
        QTest::addRow("cross turned %.2f at (%.2f, %.2f)", c.angle, c.x, c.y)
            << 1 << cross(c.x, c.y, 2, 0.3, c.angle) << c.x << c.y << true << c.angle << c.seed;
}

void TestRecognizer::findsRenderedMarks()
{
    QFETCH(int, type);
    QFETCH(QByteArray, items);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, useAngle);
    QFETCH(double, angle);
    QFETCH(int, seed);
    const cv::Mat frame = render(scene(items, 6, 3, seed));
    QVERIFY(!frame.empty());
    KRecognizer rec;
    KRecognizer::Params p;
    p.typeIndex = type;
    p.pixelsPerMM = kPpmm;
    p.diameter = 2.0;
    // The rows draw their crosses with an arm of 2, half of this size.
    p.crossSize = 4.0;
    p.lineWidth = 0.3;
    p.isUseAngle = useAngle;
    const KRecognizer::Result r = rec.identify(frame, p);
    // Checked first, since position and angle tell nothing when no mark was found.
    QVERIFY2(r.size > 0, "no mark found");
    const QPointF want = pixelOf(x, y);
    // One pixel per axis is 0.05 mm. For the circle at (3.35, -2.2) the expected pixel is (707,
    // 524).
    QVERIFY2(std::abs(r.x - want.x()) <= 1.0 && std::abs(r.y - want.y()) <= 1.0,
             qPrintable(QString("found (%1, %2), placed at (%3, %4)").arg(r.x).arg(r.y).arg(want.x()).arg(want.y())));
    QVERIFY2(std::abs(r.angle - angle) <= 0.5, qPrintable(QString("angle %1").arg(r.angle)));
}

void TestRecognizer::line_data()
{
    QTest::addColumn<double>("angle"); // degrees from the frame's vertical
    QTest::newRow("vertical") << 0.0;
    QTest::newRow("turned 10") << 10.0;
    QTest::newRow("turned -25") << -25.0;
}

void TestRecognizer::line()
{
    QFETCH(double, angle);
    // A dark area whose straight 20 mm edge is centred at (1, -2) mm, as a
    // sheet edge seen by the camera.
    const double a = angle * M_PI / 180.0;
    // Half of the edge, 10 mm, along its own direction. With angle 0 the edge runs from (1, -12)
    // to (1, 8), wholly inside the view.
    const double dx = -std::sin(a) * 10.0, dy = std::cos(a) * 10.0;
    // The filled area extends 45 mm to one side, while the view reaches 32 mm from the centre, so
    // its far side is not seen. The two sides at right angles to the edge are partly in view, and
    // the angle check below also rules these out.
    const double nx = -std::cos(a) * 45.0, ny = -std::sin(a) * 45.0; // dark side, reaching out of view
    auto pt = [](double x, double y) { return "[" + QByteArray::number(x) + "," + QByteArray::number(y) + "]"; };
    const QByteArray item = "{\"type\": \"polygon\", \"filled\": true, \"points\": [" + pt(1 - dx, -2 - dy) + ","
                            + pt(1 + dx, -2 + dy) + "," + pt(1 + dx + nx, -2 + dy + ny) + ","
                            + pt(1 - dx + nx, -2 - dy + ny) + "]}";
    const cv::Mat frame = render(scene(item, 4, 0, 11));
    KRecognizer rec;
    KRecognizer::Params p;
    p.typeIndex = KRecognizer::Line;
    const KRecognizer::Result r = rec.identify(frame, p);
    QVERIFY(r.size >= 100);
    // Across the edge the centre lies within a pixel of it.
    const QPointF c = pixelOf(1, -2);
    const double across = std::abs((r.x - c.x()) * std::cos(a) + (r.y - c.y()) * std::sin(a));
    // The centre is whole pixels (truncated), so up to one pixel per axis.
    QVERIFY2(across <= 1.5, qPrintable(QString("(%1, %2) %3 px off the stroke").arg(r.x).arg(r.y).arg(across)));
    // The segment's direction from the frame's vertical, either way along it.
    double got = std::fmod(r.angle + 360.0, 180.0);
    // A line has no front end, so both angles are folded into 0 to 180: -25 becomes 335 and then
    // 155.
    double want = std::fmod(angle + 360.0, 180.0);
    double diff = std::abs(got - want);
    // Near the fold two close directions look far apart: 179.8 and 0.2 differ by 179.6, which this
    // turns into 0.4.
    diff = std::min(diff, 180.0 - diff);
    QVERIFY2(diff <= 0.5, qPrintable(QString("angle %1").arg(r.angle)));
}

// Takes the model's outline from a clean picture, then looks for the same shape moved and turned
// in noisy ones.
void TestRecognizer::contourModel()
{
    // The model: the outline of an L drawn at the frame centre, its centre last.
    const QByteArray shape = "{\"type\": \"polygon\", \"points\": [[-2, -2], [2, -2], [2, -1], [-1, -1], [-1, 3], [-2, 3]],"
                             "\"filled\": true}";
    // Noise and blur are 0 so that the threshold yields one outline, which the count below relies
    // on.
    const cv::Mat modelPic = render(scene(shape, 0, 0, 1));
    cv::Mat thr;
    // With THRESH_OTSU the threshold is computed from the picture and the 0 passed here is
    // ignored.
    cv::threshold(modelPic, thr, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    // CHAIN_APPROX_NONE keeps every pixel of the outline instead of just the ends of straight
    // runs.
    cv::findContours(thr, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    QCOMPARE(int(contours.size()), 1);
    std::vector<cv::Point> pts = contours.front();
    // The last point is the model's reference point, not part of the outline. It is the origin of
    // the L's coordinates rather than its centroid, which is why a found model is compared with
    // pixelOf(c.x, c.y) below.
    pts.push_back(cv::Point(kW / 2, kH / 2));

    KRecognizer rec;
    rec.setModel("L", pts);
    KRecognizer::Params p;
    p.typeIndex = KRecognizer::Model;
    struct Case { double x, y, angle; };
    // First the pose of the model itself, then two poses that are both moved and turned, once in
    // each direction.
    for (const Case &c : {Case {0, 0, 0}, Case {5, -3, 4}, Case {-7, 6, -6.5}}) {
        const double a = c.angle * M_PI / 180.0;
        QByteArray moved = "{\"type\": \"polygon\", \"filled\": true, \"points\": [";
        // The same six corners in the same order as in the shape string above; a change to one has
        // to be made in the other.
        const double xs[] = {-2, 2, 2, -1, -1, -2}, ys[] = {-2, -2, -1, -1, 3, 3};
        for (int i = 0; i < 6; ++i) {
            // Turned about the L's own origin, then moved, so the reference point ends at (c.x,
            // c.y). In the second case corner (2, -2) goes to about (7.13, -4.86).
            const double x = std::cos(a) * xs[i] - std::sin(a) * ys[i] + c.x;
            const double y = std::sin(a) * xs[i] + std::cos(a) * ys[i] + c.y;
            moved += (i ? "," : "") + QByteArray("[") + QByteArray::number(x) + "," + QByteArray::number(y) + "]";
        }
        // A circle off to the side, which must not be taken for the model.
        moved += "]}," + circle(12, 12, 2);
        const KRecognizer::Result r = rec.identify(render(scene(moved, 6, 3, 21)), p);
        QVERIFY2(r.size > 0, qPrintable(QString("model at %1 %2 not found").arg(c.x).arg(c.y)));
        const QPointF want = pixelOf(c.x, c.y);
        QVERIFY2(std::abs(r.x - want.x()) <= 1.0 && std::abs(r.y - want.y()) <= 1.0,
                 qPrintable(QString("found (%1, %2), placed at (%3, %4)").arg(r.x).arg(r.y).arg(want.x()).arg(want.y())));
        QVERIFY2(std::abs(r.angle - c.angle) <= 0.5, qPrintable(QString("angle %1").arg(r.angle)));
    }
}

void TestRecognizer::refuses_data()
{
    QTest::addColumn<QByteArray>("json"); // empty: a cleared frame (failed grab)
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("size");

    // Holds both a circle and a cross, so the rows using it have a mark to find and fail because
    // of the changed parameter or type.
    const QByteArray mark = scene(circle(0, 0, 2) + "," + cross(5, 5, 2, 0.3, 0));
    // A rendered sheet without marks still has noise, unlike the cleared frame, which is all
    // zeros.
    QTest::newRow("empty frame: circle") << scene("") << 0 << "" << 0;
    QTest::newRow("empty frame: cross") << scene("") << 1 << "" << 0;
    QTest::newRow("empty frame: line") << scene("") << 4 << "" << 0;
    QTest::newRow("cleared frame: circle") << QByteArray() << 0 << "" << 0;
    QTest::newRow("cleared frame: cross") << QByteArray() << 1 << "" << 0;
    QTest::newRow("cleared frame: line") << QByteArray() << 4 << "" << 0;
    // The word "none" is not JSON; refuses() then leaves the Mat empty, without any pixels.
    QTest::newRow("no frame") << QByteArray("none") << 0 << "" << 0;
    // 0.495 mm at 20 pixels per millimetre is 9.9 pixels, just short of ten.
    QTest::newRow("circle of 9.9 px") << mark << 0 << "diameter=0.495" << 0;
    QTest::newRow("cross line 1.5 px") << mark << 1 << "lineWidth=0.075" << 0;
    QTest::newRow("cross not larger than its line") << mark << 1 << "crossSize=0.3" << 0;
    QTest::newRow("tolerance 0 never accepts") << mark << 0 << "tolerance=0" << 0;
    // The counterpart of the row above, and the one row here that expects a mark. The drawn circle
    // of 2 mm is 40 pixels across, which is the size reported.
    QTest::newRow("tolerance 100 accepts") << mark << 0 << "tolerance=100" << 40;
    QTest::newRow("NaN diameter") << mark << 0 << "diameter=nan" << 0;
    QTest::newRow("infinite pixels per mm") << mark << 0 << "pixelsPerMM=inf" << 0;
    QTest::newRow("huge diameter") << mark << 0 << "diameter=1e300" << 0;
    QTest::newRow("NaN window") << mark << 0 << "rangeW=nan" << 0;
    QTest::newRow("zero window") << mark << 1 << "rangeH=0" << 0;
    QTest::newRow("window above 1") << mark << 1 << "rangeW=2" << 0;
    QTest::newRow("unknown type") << mark << 17 << "" << 0;
    // refuses() uses a new recogniser and never calls setModel, so there is nothing to search for.
    QTest::newRow("contour model without a model") << mark << 2 << "" << 0;
}

void TestRecognizer::refuses()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(QString, change);
    QFETCH(int, size);
    cv::Mat frame;
    if (json.isEmpty())
        frame = cv::Mat::zeros(kH, kW, CV_8UC1);
    else if (json != "none")
        frame = render(json);
    KRecognizer::Params p;
    p.typeIndex = type;
    if (!change.isEmpty()) {
        // "rangeW=2" sets p.rangeW to 2 and leaves the other defaults alone. A name without a
        // branch below changes nothing, so a row for another parameter needs its own branch.
        const QStringList kv = change.split('=');
        const double v = kv.at(1).toDouble();
        const QString k = kv.at(0);
        if (k == "diameter")
            p.diameter = v;
        else if (k == "lineWidth")
            p.lineWidth = v;
        else if (k == "crossSize")
            p.crossSize = v;
        else if (k == "tolerance")
            p.tolerance = v;
        else if (k == "pixelsPerMM")
            p.pixelsPerMM = v;
        else if (k == "rangeW")
            p.rangeW = v;
        else if (k == "rangeH")
            p.rangeH = v;
    }
    KRecognizer rec;
    QCOMPARE(rec.identify(frame, p).size, size);
}

void TestRecognizer::imageCentreAndManual_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("threePoints");
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QPointF>("c");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("size");
    QTest::newRow("image centre") << 3 << false << QPointF() << QPointF() << QPointF() << 640 << 480 << 256;
    // The three points are each 10 away from (100, 200), so that is the centre, and the size 20 is
    // the diameter.
    QTest::newRow("three points") << 3 << true << QPointF(110, 200) << QPointF(100, 210) << QPointF(90, 200) << 100
                                  << 200 << 20;
    // No circle passes through points in line, and the answer is an all-zero result, as for
    // repeated or NaN points.
    QTest::newRow("three collinear points") << 3 << true << QPointF(0, 0) << QPointF(1, 1) << QPointF(2, 2) << 0 << 0
                                            << 0;
    QTest::newRow("three repeated points") << 3 << true << QPointF(5, 5) << QPointF(5, 5) << QPointF(5, 5) << 0 << 0
                                           << 0;
    QTest::newRow("NaN point") << 3 << true << QPointF(qQNaN(), 0) << QPointF(1, 0) << QPointF(0, 1) << 0 << 0 << 0;
    // Manual mode reports size -1, which keeps it apart from the 0 of a failed search.
    QTest::newRow("manual") << 5 << false << QPointF() << QPointF() << QPointF() << 0 << 0 << -1;
}

void TestRecognizer::imageCentreAndManual()
{
    QFETCH(int, type);
    QFETCH(bool, threePoints);
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QPointF, c);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, size);
    KRecognizer rec;
    KRecognizer::Params p;
    p.typeIndex = type;
    p.threePointLocate = threePoints;
    p.treePoint[0] = a;
    p.treePoint[1] = b;
    p.treePoint[2] = c;
    // The empty Mat shows that none of these modes reads the picture; the image centre (640, 480)
    // comes back even without one.
    const KRecognizer::Result r = rec.identify(cv::Mat(), p);
    QCOMPARE(r.size, size);
    QCOMPARE(r.x, x);
    QCOMPARE(r.y, y);
    QCOMPARE(r.angle, 0.0);
}

void TestRecognizer::circleThroughThreePoints_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QPointF>("c");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("radius");
    QTest::newRow("unit circle") << QPointF(1, 0) << QPointF(0, 1) << QPointF(-1, 0) << QPointF(0, 0) << 1.0;
    // All three points lie 5 away from (10, 7).
    QTest::newRow("shifted") << QPointF(15, 7) << QPointF(10, 12) << QPointF(5, 7) << QPointF(10, 7) << 5.0;
    // A radius of -1 is the sign that there is no circle.
    QTest::newRow("collinear") << QPointF(0, 0) << QPointF(1, 2) << QPointF(2, 4) << QPointF(0, 0) << -1.0;
    QTest::newRow("infinite") << QPointF(qInf(), 0) << QPointF(1, 2) << QPointF(2, 5) << QPointF(0, 0) << -1.0;
}

void TestRecognizer::circleThroughThreePoints()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QPointF, c);
    QFETCH(QPointF, centre);
    QFETCH(double, radius);
    QPointF got;
    // Starts at 0, a value no row expects, so the function has to write the radius in the failing
    // cases too.
    double r = 0;
    KRecognizer::circleFromThreePoints(a, b, c, &got, &r);
    // Absolute differences are used because QCOMPARE compares doubles relatively, and a rounding
    // error next to an expected 0 would fail there.
    QVERIFY(std::abs(r - radius) < 1e-9);
    QVERIFY(std::abs(got.x() - centre.x()) < 1e-9 && std::abs(got.y() - centre.y()) < 1e-9);
}

QTEST_GUILESS_MAIN(TestRecognizer)
#include "test_recognizer.moc"
