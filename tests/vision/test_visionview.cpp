// The vision view: its setup file, the frame pipeline, the grab and
// recognition loops on the simulated camera and the fit slots.
#include "kadapterhik.h"
#include "kcontourview.h"
#include "kcreatemodel.h"
#include "kmessageservice.h"
#include "kvisionprompts.h"
#include "kusersetting.h"
#include "kvisionview.h"
#include "simcameraclient.h"

#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Polls until the condition holds or the time is up, and returns false on timeout so that the
// caller can wrap it in QVERIFY. The condition is tested before the clock, so one that already
// holds costs no wait.
bool waitFor(const std::function<bool()> &pred, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        // qWait runs the event loop, so queued signals and timers are served between two polls.
        QTest::qWait(5);
    }
    return true;
}

// QVERIFY returns from the function it stands in, here this helper. A file that cannot be opened
// marks the test as failed, but the calling test runs on.
void writeFile(const QString &name, const QByteArray &data)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The data is flushed when the QFile goes out of scope, before the caller reads the file.
    f.write(data);
}

// A value different from the default for every key of the setup file.
QVariant otherValue(const QMetaProperty &p, int i)
{
    // The default is read from the shared instance, not from the view under test, so that instance
    // must still hold its defaults. A number that is not an integer is halved and shifted: 200
    // becomes 100.25 plus i / 1000.
    switch (p.userType()) {
    case QMetaType::Bool:
        return !p.read(KVisionView::instance()).toBool();
    case QMetaType::Int:
        // The value runs from 1 to 5 with i and moves up by one if it meets the default: i = 7
        // gives 3, or 4 where the default is 3.
        return (i % 5) + 1 == p.read(KVisionView::instance()).toInt() ? (i % 5) + 2 : (i % 5) + 1;
    default:
        return p.read(KVisionView::instance()).toDouble() * 0.5 + 0.25 + i * 0.001;
    }
}

} // namespace

// The tests share one simulated camera and one temporary folder, but each builds its own view. The
// contour view, the user settings, the message service and the prompt providers are shared by the
// whole process, so a test that changes them puts them back or sets them anew.
class TestVisionView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls init before each test function and before each data row, while initTestCase
    // runs once at the start.
    void init();

    void propertiesOfTheSetupFile();
    void setupRoundTripsEveryKey();
    void setupWithOneKeyChangesOnlyThatProperty();
    void setupRefusesValuesOutOfRange_data();
    void setupRefusesValuesOutOfRange();
    void unreadableOrUnwritableSetup();

    void pipeline_data();
    void pipeline();
    void failedGrabLeavesNoFrame();
    void offsetOfAFoundMark_data();
    void offsetOfAFoundMark();
    void repeatedRecognitionLogsEachAttempt();

    void loopsRunAndCloseJoinsThem();
    void closeDuringABlockedGrab();

    void headWaitTimeout_data();
    void headWaitTimeout();
    void fitSlotNeverThrows_data();
    void fitSlotNeverThrows();
    void visionModelStack();
    void stackRestoresEveryParameter();
    void threePointPicks_data();
    void threePointPicks();
    void threePointsLocateTheCentre();
    void exportTemplates_data();
    void exportTemplates();
    void exportNamesCountOn();
    void virtualCamera_data();
    void virtualCamera();
    void savePicture_data();
    void savePicture();
    void contourModelThroughTheView();
    void createModelNeedsAFrame();

private:
    // Created in initTestCase, where a library that cannot be loaded stops the run with its error
    // text.
    std::unique_ptr<SimCameraClient> m_sim;
    QTemporaryDir m_dir;
};

void TestVisionView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The setup file is named without a path, so the current folder decides where it lies. This
    // keeps all reading and writing inside the temporary folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    KContourView::instance()->openStore();
    KMessageService::setScripted({});
    m_sim.reset(new SimCameraClient);
    QVERIFY2(m_sim->isLoaded(), qPrintable(m_sim->errorString()));
    // The adapter is pointed at the simulator's library before any test connects a view to a
    // camera.
    KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
}

void TestVisionView::init()
{
    // Scenes, injected failures and counters start fresh; the loop tests rely on this when they
    // compare the number of cameras created.
    m_sim->reset();
    // Some tests expect that no setup file exists, and one left by an earlier row would change
    // their result.
    QFile::remove("VxVision.json");
}

// Every key of the file is a readable and writable property of the view,
// announced by its own change signal.
void TestVisionView::propertiesOfTheSetupFile()
{
    const QMetaObject *mo = KVisionView::instance()->metaObject();
    // The count is fixed on purpose: a new key needs this number and the one in the round-trip
    // test changed together.
    QCOMPARE(KVisionView::setupKeys().size(), 56);
    for (const QString &key : KVisionView::setupKeys()) {
        const int i = mo->indexOfProperty(key.toLatin1());
        QVERIFY2(i >= 0, qPrintable(key));
        const QMetaProperty p = mo->property(i);
        QVERIFY2(p.isWritable() && p.hasNotifySignal(), qPrintable(key));
        // The naming rule is the key followed by "Changed", so pixelsPerMM is announced by
        // pixelsPerMMChanged.
        QCOMPARE(QString::fromLatin1(p.notifySignal().name()), key + "Changed");
    }
    for (const char *other : {"cameraName", "treePoint", "theory", "actual", "markIndex", "isAutoMarkLoc",
                              "isAutoMarkLocFail", "errorTipsCounts", "currentVisionAngle", "isSpotOn"})
        QVERIFY2(mo->indexOfProperty(other) >= 0, other);
    // The point lists reach QML as lists of points.
    KVisionView v;
    const QList<QPointF> marks{{1, 2}, {3, 4}};
    // setProperty goes through QVariant as QML does, so it succeeds only if the property's
    // declared type accepts a list of points.
    QVERIFY(v.setProperty("theory", QVariant::fromValue(marks)));
    QCOMPARE(v.property("theory").value<QList<QPointF>>(), marks);
    // A new view already has three picks; other code may rely on the list having exactly three
    // entries.
    QCOMPARE(v.property("treePoint").value<QList<QPointF>>().size(), 3);
}

void TestVisionView::setupRoundTripsEveryKey()
{
    KVisionView a;
    const QMetaObject *mo = a.metaObject();
    // Holds what each property returned after it was set, not what was passed in, so a conversion
    // in a setter does not count as a difference.
    QMap<QString, QVariant> written;
    const QStringList keys = KVisionView::setupKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const QMetaProperty p = mo->property(mo->indexOfProperty(keys.at(i).toLatin1()));
        QVariant v = otherValue(p, i);
        // otherValue gives 1 to 6 for integers; a frame size takes an ordinary number of pixels
        // instead.
        if (keys.at(i) == "imgWidth" || keys.at(i) == "imgHeight")
            v = 320 + i;
        if (keys.at(i) == "typeIndex")
            v = 4;
        // A known value, so that its form in the JSON can be checked below.
        if (keys.at(i) == "cutLogType")
            v = 7;
        QVERIFY2(a.setProperty(keys.at(i).toLatin1(), v), qPrintable(keys.at(i)));
        written[keys.at(i)] = a.property(keys.at(i).toLatin1());
    }
    QVERIFY(a.saveSetup());
    // Saved whole, one object with every key; nothing left beside the file.
    QFile f("VxVision.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(o.keys().size(), 56);
    // The integer must be stored as a JSON number, not as text.
    QVERIFY(o.value("cutLogType").isDouble() && o.value("cutLogType").toDouble() == 7.0);
    // The pattern also matches a temporary file such as VxVision.json.abc, which a save through a
    // second file could leave behind.
    QCOMPARE(QDir(".").entryList({"VxVision.json*"}, QDir::Files | QDir::Hidden), QStringList{"VxVision.json"});

    // The second view starts from the defaults. As the written values were chosen to differ from
    // these, a key that was not saved or not loaded shows up.
    KVisionView b;
    b.loadSetup();
    for (const QString &key : keys)
        QVERIFY2(b.property(key.toLatin1()) == written.value(key),
                 qPrintable(key + ": " + b.property(key.toLatin1()).toString() + " != " + written.value(key).toString()));
    // Loading the same values again announces nothing.
    QSignalSpy width(&b, &KVisionView::imgWidthChanged);
    QSignalSpy ppmm(&b, &KVisionView::pixelsPerMMChanged);
    b.loadSetup();
    // Setting an equal value emits no signal; two properties stand as samples.
    QCOMPARE(width.count() + ppmm.count(), 0);
}

void TestVisionView::setupWithOneKeyChangesOnlyThatProperty()
{
    writeFile("VxVision.json", "{\"pixelsPerMM\": 123.5, \"notAKey\": 4}");
    KVisionView v;
    const QMetaObject *mo = v.metaObject();
    QList<std::shared_ptr<QSignalSpy>> spies;
    // Starting at the offset skips properties inherited from QObject.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // The leading "2" is the code the SIGNAL() macro puts before a signature, which lets the
        // spy take a signal known only at run time. A QSignalSpy cannot be copied, so the list
        // holds shared pointers.
        spies << std::make_shared<QSignalSpy>(&v, QByteArray("2") + p.notifySignal().methodSignature());
    }
    v.loadSetup();
    QCOMPARE(v.pixelsPerMM(), 123.5);
    int fired = 0;
    for (const auto &s : spies)
        fired += s->count();
    // Exactly one signal: the unknown key is ignored, and keys absent from the file are not set to
    // 0 or to their defaults.
    QCOMPARE(fired, 1);
}

void TestVisionView::setupRefusesValuesOutOfRange_data()
{
    QTest::addColumn<QByteArray>("key");
    // The value is raw JSON text, so a row can also hold the wrong type, such as a quoted number.
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no scale") << QByteArray("pixelsPerMM") << QByteArray("0");
    QTest::newRow("negative scale") << QByteArray("pixelsPerMM") << QByteArray("-200");
    QTest::newRow("huge scale") << QByteArray("pixelsPerMM") << QByteArray("1e300");
    QTest::newRow("scale as text") << QByteArray("pixelsPerMM") << QByteArray("\"200\"");
    QTest::newRow("no width") << QByteArray("imgWidth") << QByteArray("0");
    // 1e12 does not fit into a 32-bit int, so the range must be checked before the conversion.
    QTest::newRow("huge width") << QByteArray("imgWidth") << QByteArray("1e12");
    QTest::newRow("unknown type") << QByteArray("typeIndex") << QByteArray("9");
    QTest::newRow("negative type") << QByteArray("typeIndex") << QByteArray("-1");
    // The window is a share of the frame, and 1 is the whole width.
    QTest::newRow("window wider than the frame") << QByteArray("rangeW") << QByteArray("1.5");
    QTest::newRow("empty window") << QByteArray("rangeH") << QByteArray("0");
    QTest::newRow("tolerance above 100") << QByteArray("tolerance") << QByteArray("101");
    QTest::newRow("no gamma") << QByteArray("gamma") << QByteArray("0");
    QTest::newRow("duty above 100") << QByteArray("spotDutyForce") << QByteArray("150");
    QTest::newRow("no frequency") << QByteArray("spotFreqForce") << QByteArray("0");
    QTest::newRow("negative repeat count") << QByteArray("visionFaildRepeatCnt") << QByteArray("-3");
    QTest::newRow("exposure ratio 0") << QByteArray("exposureRatio") << QByteArray("0");
}

void TestVisionView::setupRefusesValuesOutOfRange()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, json);
    writeFile("VxVision.json", "{\"" + key + "\": " + json + ", \"diameter\": 2.5}");
    KVisionView v;
    // Taken from the new view, so the row needs no copy of the default.
    const QVariant before = v.property(key);
    // The warning has to name the key. An expected message that never comes fails the test, which
    // also proves the refusal where the rejected value equals the default, as with "200".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(key));
    v.loadSetup();
    QCOMPARE(v.property(key), before);
    QCOMPARE(v.diameter(), 2.5); // the other keys still load
}

void TestVisionView::unreadableOrUnwritableSetup()
{
    KVisionView v;
    // An absent file is reported at info level only, and the view keeps its defaults.
    QTest::ignoreMessage(QtInfoMsg, "loadSetup时，VxVision.json打开失败");
    v.loadSetup();
    QCOMPARE(v.pixelsPerMM(), 200.0);
    // Not parsable: nothing changes.
    writeFile("VxVision.json", "{\"pixelsPerMM\": 5");
    // The closing brace is absent, so the parser rejects the whole text and the readable 5 is not
    // applied.
    v.loadSetup();
    QCOMPARE(v.pixelsPerMM(), 200.0);
    // A save that cannot replace the file reports it and leaves no half file.
    QFile::remove("VxVision.json");
    // A folder with the file's name cannot be replaced by a file, even for a user whom permissions
    // do not stop.
    QVERIFY(QDir().mkdir("VxVision.json"));
    QVERIFY(!v.saveSetup());
    QVERIFY(QFileInfo("VxVision.json").isDir());
    // QFile::remove in init does not delete a folder, so it has to go here or later tests could
    // not write their setup file.
    QVERIFY(QDir().rmdir("VxVision.json"));
}

void TestVisionView::pipeline_data()
{
    QTest::addColumn<bool>("mirrorX");
    QTest::addColumn<bool>("mirrorY");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<int>("expected"); // 0 unchanged, 1 turned by 180, 2 rotated, 3 gamma 2.2
    QTest::newRow("gamma 1 keeps the pixels") << false << false << 0.0 << 1.0 << 0;
    // Mirroring both axes equals a turn by 180 degrees, which cv::flip does with code -1.
    QTest::newRow("both mirrors are a half turn") << true << true << 0.0 << 1.0 << 1;
    // This row and the next enclose the threshold below which an angle counts as zero, which
    // spares the frame a needless resampling.
    QTest::newRow("0.0005 degrees does not rotate") << false << false << 0.0005 << 1.0 << 0;
    QTest::newRow("0.002 degrees rotates") << false << false << 0.002 << 1.0 << 2;
    // A threshold test with NaN is false, so the angle is treated as no rotation.
    QTest::newRow("NaN angle does not rotate") << false << false << std::nan("") << 1.0 << 0;
    // 255 * (128 / 255)^2.2 is about 55.98, which rounds to 56.
    QTest::newRow("gamma 2.2 maps 128 to 56") << false << false << 0.0 << 2.2 << 3;
    QTest::newRow("NaN gamma leaves the pixels") << false << false << 0.0 << std::nan("") << 0;
}

void TestVisionView::pipeline()
{
    QFETCH(bool, mirrorX);
    QFETCH(bool, mirrorY);
    QFETCH(double, angle);
    QFETCH(double, gamma);
    QFETCH(int, expected);
    KVisionView v;
    // A checkerboard of single pixels: the least turn shows at its corners.
    cv::Mat picture(960, 1280, CV_8UC1);
    for (int r = 0; r < picture.rows; ++r)
        for (int c = 0; c < picture.cols; ++c)
            picture.at<uchar>(r, c) = (r + c) % 2 ? 255 : 0;
    // Gamma leaves 0 and 255 as they are, so a middle gray is needed to see it. The pixel also
    // marks the orientation: a half turn maps the checkerboard of this even-sized frame onto
    // itself, and only this pixel moves, to row 954, column 1274.
    picture.at<uchar>(5, 5) = 128;
    // A test picture takes the place of the camera, so captureFrame works without a connection.
    v.setTestPicture(picture);
    v.setMirrorX(mirrorX);
    v.setMirrorY(mirrorY);
    v.setAngle(angle);
    v.setGamma(gamma);
    v.captureFrame(0);
    const cv::Mat out = v.frame();
    // Rotation must keep the frame size, since the click and mark positions are taken from the
    // frame's centre.
    QCOMPARE(out.size(), picture.size());
    QCOMPARE(v.displayImage().size(), QSize(1280, 960));
    QCOMPARE(v.displayImage().pixelColor(5, 5).red(), int(out.at<uchar>(5, 5)));
    cv::Mat turned;
    cv::flip(picture, turned, -1);
    switch (expected) {
    case 0:
        // The infinity norm is the largest difference of any pixel, so 0 means identical pictures.
        QCOMPARE(cv::norm(out, picture, cv::NORM_INF), 0.0);
        break;
    case 1:
        QCOMPARE(cv::norm(out, turned, cv::NORM_INF), 0.0);
        break;
    case 2:
        // At a corner, 800 px from the centre, 0.002 degrees is a shift of about 0.03 px. It shows
        // because neighbouring pixels there are 0 and 255.
        QVERIFY(cv::norm(out, picture, cv::NORM_INF) > 0);
        break;
    case 3:
        QCOMPARE(int(out.at<uchar>(5, 5)), 56);
        break;
    }
    // Another camera index has no slot.
    v.captureFrame(1);
    QCOMPARE(cv::norm(v.frame(), out, cv::NORM_INF), 0.0);
}

// A grab that fails leaves no frame: nothing is shown or recognised from
// what the camera library left in the buffer.
void TestVisionView::failedGrabLeavesNoFrame()
{
    // setScene returns 0 on success. The circle of 2 mm at 20 px/mm is 40 px across and lies at
    // the centre of the 320 x 240 frame.
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": 20,"
                             "\"background\": 40, \"ink\": 220,"
                             "\"items\": [{\"type\": \"circle\", \"x\": 0, \"y\": 0, \"d\": 2, \"filled\": true}]}"),
             0);
    KVisionView v;
    v.setImgWidth(320);
    v.setImgHeight(240);
    // Scale and diameter must match the scene, because the recognition looks for a circle of that
    // size in pixels.
    v.setPixelsPerMM(20);
    v.setDiameter(2);
    v.setGamma(1);
    v.setTolerance(30);
    v.reconnect();
    // The name shown is the model followed by the serial number in brackets.
    QCOMPARE(v.cameraName(), QStringList{"M(S)"});
    // A start value far from the expected (0, 0) shows that the call really wrote the offset.
    QPointF offset(9, 9);
    QVERIFY(v.getResult(offset));
    // 0.1 mm is 2 px at this scale.
    QVERIFY(std::hypot(offset.x(), offset.y()) < 0.1);
    QVERIFY(!v.frame().empty());
    // A good frame and result exist at this point, so the checks below prove that a failed grab
    // discards them and does not leave the old picture on show.
    m_sim->failNext(1);
    offset = QPointF(9, 9);
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("号相机取图失败"));
    QVERIFY(!v.getResult(offset));
    // A failed call leaves the caller's offset alone.
    QCOMPARE(offset, QPointF(9, 9));
    QVERIFY(v.frame().empty());
    QVERIFY(v.displayImage().isNull());
    QCOMPARE(v.recognitionResult().size, 0);
}

void TestVisionView::offsetOfAFoundMark_data()
{
    QTest::addColumn<double>("markX"); // mm from the camera centre, y up
    QTest::addColumn<double>("markY");
    QTest::newRow("at the centre") << 0.0 << 0.0;
    // Up is positive here, so the mark lies at column 740 and row 380 of the frame.
    QTest::newRow("100 px right and up at 200 px/mm") << 0.5 << 0.5;
    // -1.2 mm is 240 px to the left and -0.8 mm is 160 px down: column 400, row 640.
    QTest::newRow("left and down") << -1.2 << -0.8;
}

void TestVisionView::offsetOfAFoundMark()
{
    QFETCH(double, markX);
    QFETCH(double, markY);
    QCOMPARE(m_sim->setScene(QString("{\"ppmm\": 200, \"background\": 40, \"ink\": 220, \"items\":"
                                     "[{\"type\": \"circle\", \"x\": %1, \"y\": %2, \"d\": 1, \"filled\": true}]}")
                                 .arg(markX)
                                 .arg(markY)
                                 .toLatin1()),
             0);
    cv::Mat picture(960, 1280, CV_8UC1);
    // The simulator writes 1280 x 960 bytes straight into the matrix. That works because a newly
    // allocated matrix has no gaps between its rows.
    QCOMPARE(m_sim->render(0, 0, picture.data, 1280, 960), 0);
    KVisionView v; // the defaults: 1280 x 960, 200 px/mm, circle of 1 mm
    v.setTestPicture(picture);
    // Gamma 1 hands the rendered gray values to the recognition unchanged.
    v.setGamma(1);
    QPointF offset;
    QVERIFY(v.getResult(offset));
    // Marks are found in whole pixels, and one pixel at 200 px/mm is 0.005 mm.
    QVERIFY2(std::fabs(offset.x() - markX) <= 0.005 && std::fabs(offset.y() - markY) <= 0.005,
             qPrintable(QString("%1 %2").arg(offset.x()).arg(offset.y())));
}

void TestVisionView::repeatedRecognitionLogsEachAttempt()
{
    KVisionView v;
    v.setImgWidth(64);
    v.setImgHeight(48);
    v.reconnect();
    // An evenly gray picture contains no mark, so every attempt fails.
    v.setTestPicture(cv::Mat(48, 64, CV_8UC1, cv::Scalar(30)));
    QPointF offset(3, 4);
    // The messages are registered before the call. Each must appear, so the test proves three
    // attempts counted from 1.
    for (int n = 1; n <= 3; ++n)
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("第%1次识别，识别失败").arg(n)));
    QVERIFY(!v.getResult(offset, 3, 10));
    // A repeat count of 0 or less gives a plain failure and leaves the offset alone.
    QVERIFY(!v.getResult(offset, 0, 10));
    QVERIFY(!v.getResult(offset, -5, 10));
    v.setTypeIndex(5); // manual: not even tried
    QVERIFY(!v.getResult(offset, 3, 10));
    QCOMPARE(offset, QPointF(3, 4));
}

// Both loops run every 200 ms; close ends them while they pause and waits
// for them, and the camera adapter is gone afterwards.
void TestVisionView::loopsRunAndCloseJoinsThem()
{
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}]}"), 0);
    writeFile("VxVision.json", "{\"imgWidth\": 160, \"imgHeight\": 120}");
    KVisionView v;
    KVisionView::init(&v);
    // The second call must not connect again or start more loops; the single camera counted below
    // confirms it.
    KVisionView::init(&v); // once only
    QCOMPARE(v.cameraName(), QStringList{"M(S)"});
    // Two cycles of each loop show that both repeat and do not stop after one pass.
    QVERIFY(waitFor([&] { return v.grabCycles() >= 2 && v.recognitionCycles() >= 2; }));
    QVERIFY(v.loopsRunning());
    v.close();
    QVERIFY(!v.loopsRunning());
    int created = 0, destroyed = 0, grabs = 0, failed = 0;
    m_sim->stats(&created, &destroyed, &grabs, &failed);
    QCOMPARE(created, 1);
    // The camera handle must be released by close itself, as the view still exists here.
    QCOMPARE(destroyed, 1);
    const int after = v.grabCycles();
    // 450 ms covers more than two periods of 200 ms, so a loop still alive would raise the
    // counter.
    QTest::qWait(450);
    QCOMPARE(v.grabCycles(), after);
    v.close(); // again: nothing left to stop
}

// Closing while the grab loop waits out a blocked grab (3 s) returns only
// after that grab and both loops have ended.
void TestVisionView::closeDuringABlockedGrab()
{
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}]}"), 0);
    writeFile("VxVision.json", "{\"imgWidth\": 160, \"imgHeight\": 120}");
    // Held by pointer so that the view can be destroyed inside the test, after close and before
    // the last line.
    std::unique_ptr<KVisionView> v(new KVisionView);
    // Set before init, because the grab loop may take its first picture as soon as it starts.
    m_sim->blockNext(1);
    // The failure is logged when the blocked grab gives up. The test passes only if this message
    // arrives, so close cannot simply abandon the loop.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("号相机取图失败"));
    KVisionView::init(v.get());
    int created = 0, destroyed = 0, grabs = 0, failed = 0;
    // Waiting for the failure count makes sure that the loop is inside the blocked grab when close
    // is called; closing earlier would test only the ordinary case.
    QVERIFY(waitFor([&] {
        m_sim->stats(&created, &destroyed, &grabs, &failed);
        return failed == 1;
    }));
    QCOMPARE(grabs, 0); // the grab is still blocked
    v->close();
    QVERIFY(!v->loopsRunning());
    m_sim->stats(&created, &destroyed, &grabs, &failed);
    // Compared with the number created and not with a fixed 1: whatever was opened must have been
    // released.
    QCOMPARE(destroyed, created);
    v.reset(); // destroying the view now touches no running loop
}

void TestVisionView::headWaitTimeout_data()
{
    QTest::addColumn<double>("speedX");
    QTest::addColumn<double>("speedY");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("ms");
    // Twice the time at the slower jog speed, plus 5 s.
    QTest::newRow("no distance") << 200.0 << 200.0 << 0.0 << 5000;
    // The slower axis decides: 300 / 100 is 3 s, doubled 6 s, plus 5 s gives 11000 ms.
    QTest::newRow("300 mm at 100 mm/s") << 100.0 << 200.0 << 300.0 << 11000;
    QTest::newRow("NaN distance") << 200.0 << 200.0 << std::nan("") << 5000;
    QTest::newRow("negative distance") << 200.0 << 200.0 << -50.0 << 5000;
    // An infinite distance counts as no distance, while a finite but huge one is capped.
    QTest::newRow("endless distance") << 200.0 << 200.0 << qInf() << 5000;
    // Uncapped this would be 1e13 ms, too much for an int, so the limit has to apply before the
    // conversion.
    QTest::newRow("huge distance is capped at 10 minutes") << 200.0 << 200.0 << 1e12 << 600000;
    // A speed of 0 or NaN is replaced by 1 mm/s, which avoids the division by zero: 10 s doubled
    // plus 5 s.
    QTest::newRow("no jog speed: 1 mm/s") << 0.0 << 200.0 << 10.0 << 25000;
    QTest::newRow("NaN jog speed: 1 mm/s") << std::nan("") << 200.0 << 10.0 << 25000;
}

void TestVisionView::headWaitTimeout()
{
    QFETCH(double, speedX);
    QFETCH(double, speedY);
    QFETCH(double, distance);
    QFETCH(int, ms);
    // The settings object is shared by the process, so both speeds are saved first.
    KUserSetting *s = KUserSetting::instance();
    const double x = s->jogSpeedX(), y = s->jogSpeedY();
    s->setJogSpeedX(speedX);
    s->setJogSpeedY(speedY);
    const int got = KVisionView::headWaitTimeoutMs(distance);
    // Restored before the comparison: a failing QCOMPARE returns at once and would leave the odd
    // speeds to later tests.
    s->setJogSpeedX(x);
    s->setJogSpeedY(y);
    QCOMPARE(got, ms);
}

void TestVisionView::fitSlotNeverThrows_data()
{
    QTest::addColumn<QList<QPointF>>("theory");
    QTest::addColumn<QList<QPointF>>("actual");
    QTest::addColumn<QString>("text");
    const QList<QPointF> three{{0, 0}, {100, 0}, {0, 100}};
    // Three marks are refused for their number, while the rows with two marks below are refused
    // for their data.
    QTest::newRow("three marks") << three << three << QString("数据太少");
    // Marks on one line say nothing about the direction across it, so no transform of the plane
    // follows from them.
    QTest::newRow("four on a line") << QList<QPointF>{{0, 0}, {10, 0}, {20, 0}, {30, 0}}
                                    << QList<QPointF>{{0, 0}, {10, 0}, {20, 0}, {30, 0}} << QString("三点共线");
    QList<QPointF> many;
    // The remainder scatters the y values (0, 1, 4, 9, 16, 8 and so on), so that the marks are not
    // on a line and only their number is at fault.
    for (int i = 0; i < 21; ++i)
        many << QPointF(i * 10, (i * i) % 17);
    QTest::newRow("21 marks") << many << many << QString("数据太多");
    QTest::newRow("NaN mark") << QList<QPointF>{{0, 0}, {std::nan(""), 0}} << QList<QPointF>{{0, 0}, {1, 0}}
                              << QString("标记点数据无效");
    // The theoretical marks coincide while the actual ones are 1 apart, so no scale or angle can
    // be derived.
    QTest::newRow("two coincident marks") << QList<QPointF>{{5, 5}, {5, 5}} << QList<QPointF>{{5, 5}, {6, 5}}
                                          << QString("标记点数据无效");
}

void TestVisionView::fitSlotNeverThrows()
{
    QFETCH(QList<QPointF>, theory);
    QFETCH(QList<QPointF>, actual);
    QFETCH(QString, text);
    KVisionView v;
    v.setTheory(theory);
    v.setActual(actual);
    QCOMPARE(v.calTransForm(), text);
    QVERIFY(!v.isFitValid());
    // mapPoint must refuse while no fit is valid and must not touch its output.
    QPointF out(7, 7);
    QVERIFY(!v.mapPoint(QPointF(1, 1), &out));
    QCOMPARE(out, QPointF(7, 7));
    bool thrown = false;
    try {
        // The throwing variant throws a QString holding the same text that the slot returns, so it
        // has to be caught by that type.
        v.calTransFormOrThrow();
    } catch (const QString &t) {
        thrown = t == text;
    }
    QVERIFY(thrown);
    // Called through the meta-object, as QML does: a return value, no throw.
    QString viaMeta;
    // The method is found by name at run time, and the return type given must match the declared
    // one or the call fails.
    QVERIFY(QMetaObject::invokeMethod(&v, "calTransForm", Q_RETURN_ARG(QString, viaMeta)));
    QCOMPARE(viaMeta, text);
}

void TestVisionView::visionModelStack()
{
    KVisionView v;
    // Popping an empty stack returns false and does nothing harmful to the view.
    QVERIFY(!v.popVisionModel());
    v.setTypeIndex(1);
    v.setDiameter(3);
    QVERIFY(v.pushVisionModel());
    // The values change after the push, so the pop has to bring back the stored copy.
    v.setTypeIndex(4);
    v.setDiameter(7);
    QVERIFY(v.popVisionModel());
    QCOMPARE(v.typeIndex(), 1);
    QCOMPARE(v.diameter(), 3.0);
    // One push allows one pop; the record is removed when it is restored.
    QVERIFY(!v.popVisionModel());
    QCOMPARE(v.treePoint().size(), 3);
}

// Popping restores every parameter of the record, the gamma and the
// contour view's current model included.
void TestVisionView::stackRestoresEveryParameter()
{
    KVisionView v;
    KContourView *models = KContourView::instance();
    // The current model's name lives in the shared contour view, not in this view, so push and pop
    // have to reach across to it.
    models->setCurrentName(QStringLiteral("first"));
    v.setGamma(1.5);
    v.setTolerance(40);
    v.setRangeW(0.5);
    v.setThreePointLocate(true);
    v.setTreePoint({QPointF(1, -2), QPointF(3, -4), QPointF(5, -6)});
    const VisionModelInfo pushed = v.getVisionModel();
    QCOMPARE(pushed.currentName, QStringLiteral("first"));
    QVERIFY(v.pushVisionModel());
    // Each value is changed before the pop, so a parameter forgotten in the record would keep its
    // second value and fail below.
    models->setCurrentName(QStringLiteral("second"));
    v.setGamma(3);
    v.setTolerance(90);
    v.setRangeW(1);
    v.setThreePointLocate(false);
    v.setTreePoint({QPointF(), QPointF(), QPointF()});
    QVERIFY(v.popVisionModel());
    QCOMPARE(v.gamma(), 1.5);
    QCOMPARE(models->currentName(), QStringLiteral("first"));
    QCOMPARE(v.tolerance(), 40.0);
    QCOMPARE(v.rangeW(), 0.5);
    QVERIFY(v.threePointLocate());
    // The extra brackets keep the commas of the list from being read as further macro arguments.
    QCOMPARE(v.treePoint(), (QList<QPointF> {QPointF(1, -2), QPointF(3, -4), QPointF(5, -6)}));
    // Clears the shared name so that later tests do not start with "second" or "first" as the
    // current model.
    models->setCurrentName(QString());
}

// The picks of the three-point locate: a screen position replaces the
// oldest pick; a handle moves one pick; bad positions and indices change nothing.
void TestVisionView::threePointPicks_data()
{
    QTest::addColumn<int>("index"); // -1: a pick at a screen position
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("changes");
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    QTest::newRow("pick") << -1 << 10.0 << 20.0 << true;
    QTest::newRow("pick NaN") << -1 << nan << 20.0 << false;
    QTest::newRow("pick infinite") << -1 << 10.0 << -inf << false;
    QTest::newRow("move pick 2") << 2 << 7.0 << -8.0 << true;
    QTest::newRow("move pick 3") << 3 << 7.0 << -8.0 << false;
    // -1 already stands for a pick, so -2 in the table means a call with index -1.
    QTest::newRow("move pick -1") << -2 << 7.0 << -8.0 << false;
    QTest::newRow("move to NaN") << 0 << nan << 1.0 << false;
    // The index is valid here and the coordinate is huge. 1e300 is finite, so it is accepted.
    QTest::newRow("huge index") << 1 << 1e300 << 1.0 << true;
}

void TestVisionView::threePointPicks()
{
    QFETCH(int, index);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, changes);
    KVisionView v;
    const QList<QPointF> start {QPointF(1, -1), QPointF(2, -2), QPointF(3, -3)};
    // Set before the spy exists, so this change is not counted.
    v.setTreePoint(start);
    QSignalSpy changed(&v, &KVisionView::treePointChanged);
    QList<QPointF> expected = start;
    if (index == -1) {
        v.treePointCircleLocate(x, y);
        // The oldest pick drops out at the front and the new one is appended, converted from
        // screen to world coordinates.
        expected = {start.at(1), start.at(2), v.screenToWorld(QPointF(x, y))};
    } else {
        v.setTreePoint(index == -2 ? -1 : index, x, y);
        if (index >= 0 && index <= 2)
            expected[index] = QPointF(x, y);
    }
    QCOMPARE(v.treePoint().size(), 3);
    // A successful change is announced once; a refused one is not announced.
    QCOMPARE(changed.count(), changes ? 1 : 0);
    if (changes)
        QCOMPARE(v.treePoint(), expected);
    else
        QCOMPARE(v.treePoint(), start);
}

// Three picks on a circle locate its centre in frame pixels (rows down) and
// its diameter; three picks on a line give nothing.
void TestVisionView::threePointsLocateTheCentre()
{
    KVisionView v;
    v.setTypeIndex(3);
    v.setThreePointLocate(true);
    v.pan(QPointF(30, 40));
    // Less the pan, the picks are (800, 500), (700, 400) and (600, 500), all 100 px from (700,
    // 500), which gives the diameter of 200.
    for (const QPointF &s : {QPointF(830, 540), QPointF(730, 440), QPointF(630, 540)})
        v.treePointCircleLocate(s.x(), s.y());
    // No frame has been captured: three-point locating works from the picks alone.
    v.identify();
    KRecognizer::Result r = v.recognitionResult();
    // Screen (730, 540) is frame pixel (700, 500) with the view moved by (30, 40).
    QCOMPARE(r.x, 700);
    QCOMPARE(r.y, 500);
    QCOMPARE(r.size, 200);
    // Three new picks push out all the earlier ones, so none of the first circle is left.
    for (const QPointF &s : {QPointF(0, 0), QPointF(10, 10), QPointF(20, 20)})
        v.treePointCircleLocate(s.x(), s.y());
    v.identify();
    QVERIFY(v.recognitionResult().size <= 0);
}

// "导出为模型": the circle or cross template goes to the store under the
// name the operator gives; a template too small, or from values that are
// no numbers, is refused with a message and stores nothing.
void TestVisionView::exportTemplates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("size"); // diameter or cross size, mm at 20 px/mm
    QTest::addColumn<double>("lineWidth");
    // A positive number expects a stored template, 0 a refusal with one message, and -1 neither a
    // template nor a message.
    QTest::addColumn<int>("points"); // 0: refused
    // 0.5 mm at 20 px/mm is exactly 10 px, the smallest circle accepted here; 9.9 px in the next
    // row is refused.
    QTest::newRow("circle of 10 px") << 0 << 0.5 << 0.1 << 1;
    QTest::newRow("circle of 9.9 px") << 0 << 0.495 << 0.1 << 0;
    QTest::newRow("circle NaN") << 0 << std::nan("") << 0.1 << 0;
    QTest::newRow("circle infinite") << 0 << std::numeric_limits<double>::infinity() << 0.1 << 0;
    QTest::newRow("circle huge") << 0 << 1e12 << 0.1 << 0;
    QTest::newRow("circle negative") << 0 << -3.0 << 0.1 << 0;
    QTest::newRow("cross") << 1 << 3.0 << 0.3 << 1;
    // 0.075 mm is 1.5 px, which the export treats as too thin.
    QTest::newRow("cross line 1 px") << 1 << 3.0 << 0.075 << 0;
    QTest::newRow("cross line NaN") << 1 << 3.0 << std::nan("") << 0;
    QTest::newRow("cross narrower than its line") << 1 << 0.5 << 0.6 << 0;
    QTest::newRow("image centre exports nothing") << 3 << 3.0 << 0.3 << -1;
}

void TestVisionView::exportTemplates()
{
    QFETCH(int, type);
    QFETCH(double, size);
    QFETCH(double, lineWidth);
    QFETCH(int, points);
    KVisionView v;
    v.setTypeIndex(type);
    v.setPixelsPerMM(20);
    // Diameter and cross size both take the row's value; the type decides which one is used.
    v.setDiameter(size);
    v.setCrossSize(size);
    v.setLineWidth(lineWidth);
    QString proposed;
    // The provider answers in place of the name dialog and records the name that was proposed.
    KVisionPrompts::setTextProvider([&](const QString &, const QString &p) -> QString {
        proposed = p;
        return QStringLiteral("exported");
    });
    // A template stored by an earlier row would otherwise be loaded below and hide a failed
    // export.
    KContourView::instance()->removeModel(QStringLiteral("exported"));
    KMessageService::setScripted({});
    v.genNormal();
    // The provider refers to a local variable, so it must be removed before this function ends.
    KVisionPrompts::setTextProvider({});
    const QPolygon stored = KContourView::instance()->loadModel(QStringLiteral("exported"));
    if (points <= 0) {
        QVERIFY(stored.isEmpty());
        // The template is checked before the name is asked for, so a refused export never reaches
        // the prompt.
        QCOMPARE(proposed, QString());
        QCOMPARE(KMessageService::asked().size(), points < 0 ? 0 : 1);
        return;
    }
    QVERIFY(KMessageService::asked().isEmpty());
    QCOMPARE(proposed, type == 0 ? QStringLiteral("circle1") : QStringLiteral("cross1"));
    QVERIFY(stored.size() > 10);
    // The last point is left out, because it is the recognition point and not part of the outline.
    const QRect box = QPolygon(stored.mid(0, stored.size() - 1)).boundingRect();
    // The centre comes last, in the middle of the template.
    QVERIFY(std::abs(stored.last().x() - box.center().x()) <= 1);
    QVERIFY(std::abs(stored.last().y() - box.center().y()) <= 1);
    if (type == 0)
        QCOMPARE(box.width(), 11); // 10 px across, centred in 12
}

// The proposed names count on per export, also when the operator cancels.
void TestVisionView::exportNamesCountOn()
{
    // One view serves all three exports because the counters belong to the view; a new view starts
    // again at 1.
    KVisionView v;
    v.setPixelsPerMM(20);
    v.setDiameter(2);
    QStringList proposed;
    KVisionPrompts::setTextProvider([&](const QString &, const QString &p) -> QString {
        proposed << p;
        // An empty name means that the operator cancelled.
        return QString();
    });
    v.genNormal();
    v.genNormal();
    // Circles and crosses are counted separately, so the first cross gets number 1 after two
    // circles.
    v.setTypeIndex(1);
    v.setCrossSize(3);
    v.setLineWidth(0.3);
    v.genNormal();
    KVisionPrompts::setTextProvider({});
    QCOMPARE(proposed, (QStringList {"circle1", "circle2", "cross1"}));
}

// "虚拟相机": a chosen picture of any depth replaces the camera, resized to
// the frame; a file that is no picture is refused with a message and the
// source stays; no file chosen gives the camera back.
void TestVisionView::virtualCamera_data()
{
    QTest::addColumn<QString>("file");
    // Other negative codes: -2 writes no file, -3 an empty one, and -4 a valid PNG that is too
    // large.
    QTest::addColumn<int>("format"); // -1: write the bytes "not a picture"
    QTest::addColumn<bool>("taken");
    QTest::newRow("gray png") << "gray.png" << int(QImage::Format_Grayscale8) << true;
    QTest::newRow("colour bmp") << "colour.bmp" << int(QImage::Format_RGB888) << true;
    QTest::newRow("colour png") << "colour.png" << int(QImage::Format_ARGB32) << true;
    QTest::newRow("palette png") << "palette.png" << int(QImage::Format_Indexed8) << true;
    // 64 x 48 must be enlarged 20 times in both directions to fill the frame.
    QTest::newRow("small jpg") << "small.jpg" << int(QImage::Format_RGB32) << true;
    QTest::newRow("not a picture") << "broken.png" << -1 << false;
    QTest::newRow("missing file") << "nowhere/missing.png" << -2 << false;
    QTest::newRow("empty file") << "empty.png" << -3 << false;
    QTest::newRow("picture larger than any frame") << "huge.png" << -4 << false;
}

void TestVisionView::virtualCamera()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    QFETCH(bool, taken);
    const QString path = m_dir.filePath(file);
    const bool small = file.startsWith(QLatin1String("small"));
    QImage img(small ? 64 : 1280, small ? 48 : 960, QImage::Format_RGB32);
    img.fill(QColor(90, 90, 90));
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is converted and saved. The white area covers the middle half of the picture.
    QPainter(&img).fillRect(QRect(img.width() / 4, img.height() / 4, img.width() / 2, img.height() / 2), Qt::white);
    if (format >= 0) {
        QVERIFY(img.convertToFormat(QImage::Format(format)).save(path));
    } else if (format == -1) {
        writeFile(path, "not a picture");
    } else if (format == -3) {
        writeFile(path, QByteArray());
    } else if (format == -4) {
        // A whole PNG of 8200 x 8200 gray pixels (67 million, more than any
        // frame), built row by row: filter byte 0 and black pixels.
        const quint32 side = 8200;
        // PNG stores its numbers with the highest byte first, whatever the machine's own order.
        auto be32 = [](quint32 v) {
            const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            return QByteArray(b, 4);
        };
        // The CRC-32 that PNG requires, computed bit by bit. The negated low bit is a mask of all
        // ones or all zeros, so the polynomial is applied only when that bit is set.
        auto crc = [](const QByteArray &bytes) {
            quint32 r = 0xFFFFFFFFu;
            for (const char ch : bytes) {
                r ^= quint8(ch);
                for (int k = 0; k < 8; ++k)
                    r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1u)));
            }
            return ~r;
        };
        // The length counts the data alone, while the checksum covers the type and the data.
        auto chunk = [&](const char *type, const QByteArray &data) {
            const QByteArray body = QByteArray(type) + data;
            return be32(quint32(data.size())) + body + be32(crc(body));
        };
        // Each row has one filter byte before its pixels, so there are 8200 rows of 8201 bytes,
        // about 67 million in all, which still fits an int.
        const QByteArray raw(int(side * (side + 1)), '\0');
        // The header's last five bytes need an explicit length, since a plain C string would end
        // at the first zero. qCompress puts a 4-byte length before the zlib stream; PNG wants the
        // stream alone, hence mid(4).
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8)
                               + chunk("IHDR", be32(side) + be32(side) + QByteArray("\x08\x00\x00\x00\x00", 5))
                               + chunk("IDAT", qCompress(raw, 9).mid(4)) + chunk("IEND", QByteArray());
        writeFile(path, png);
    }
    KVisionView v;
    v.setGamma(1);
    // An earlier test picture of value 7 is in use, so a refused file can be shown to leave the
    // source as it was.
    cv::Mat earlier(960, 1280, CV_8UC1, cv::Scalar(7));
    v.setTestPicture(earlier);
    QStringList titles;
    KVisionPrompts::setOpenFileProvider([&](const QString &title, const QString &) -> QString {
        titles << title;
        return path;
    });
    KMessageService::setScripted({});
    v.openTestFile();
    QCOMPARE(titles, QStringList {QStringLiteral("打开文件")});
    const cv::Mat now = v.testPicture();
    if (taken) {
        QVERIFY(KMessageService::asked().isEmpty());
        QCOMPARE(now.cols, 1280);
        QCOMPARE(now.rows, 960);
        // The centre lies in the white area and (10, 10) in the gray border. The small tolerances
        // allow for JPEG losses and for the conversion from colour to gray.
        QVERIFY(std::abs(int(now.at<uchar>(480, 640)) - 255) <= 2);
        QVERIFY(std::abs(int(now.at<uchar>(10, 10)) - 90) <= 3);
        // With gamma 1 the pipeline passes the chosen picture through unchanged, which shows that
        // it really feeds the frame.
        v.captureFrame(0);
        QCOMPARE(cv::norm(v.frame(), now, cv::NORM_INF), 0.0);
    } else {
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("图片打开失败"));
        QCOMPARE(cv::norm(now, earlier, cv::NORM_INF), 0.0);
    }
    // Cancelled: the camera is the source again.
    KVisionPrompts::setOpenFileProvider([](const QString &, const QString &) { return QString(); });
    v.openTestFile();
    QVERIFY(v.testPicture().empty());
    // Providers outlive the test function, so the hook is cleared here.
    KVisionPrompts::setOpenFileProvider({});
}

// "保存图片": the shown frame goes to the chosen file; no frame, a type no
// writer knows or a place that cannot be written is refused with a message.
void TestVisionView::savePicture_data()
{
    QTest::addColumn<QString>("file"); // relative to the test folder; "" cancels
    QTest::addColumn<bool>("frame");
    QTest::addColumn<QString>("refusal"); // the start of the message, "" when saved or cancelled
    QTest::newRow("png") << "shot.png" << true << QString();
    // The upper-case suffix must be recognised like the lower-case one.
    QTest::newRow("bmp") << "shot.BMP" << true << QString();
    QTest::newRow("cancelled") << "" << true << QString();
    QTest::newRow("no frame") << "none.png" << false << QStringLiteral("没有图像可保存");
    QTest::newRow("no suffix") << "shot" << true << QStringLiteral("不支持的图片格式");
    QTest::newRow("unknown suffix") << "shot.xyz" << true << QStringLiteral("不支持的图片格式");
    QTest::newRow("missing folder") << "no/such/folder/shot.png" << true << QStringLiteral("图片保存失败");
    // The suffix is valid but the name belongs to a folder, so only the write itself can fail.
    QTest::newRow("a folder") << "folder.png" << true << QStringLiteral("图片保存失败");
    QTest::newRow("read-only folder") << "locked/shot.png" << true << QStringLiteral("图片保存失败");
}

void TestVisionView::savePicture()
{
    QFETCH(QString, file);
    QFETCH(bool, frame);
    QFETCH(QString, refusal);
    // mkpath also succeeds when the folder exists, so this can run for each row.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.png"));
    QDir(m_dir.path()).mkpath(QStringLiteral("locked"));
    QFile::setPermissions(m_dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some users, such as root, may write in spite of the permission bits. The refusal cannot be
    // provoked for them, so the row is skipped.
    if (QFileInfo(m_dir.filePath("locked")).isWritable() && file.startsWith(QLatin1String("locked")))
        QSKIP("the folder stays writable for this user");
    KVisionView v;
    v.setGamma(1);
    if (frame) {
        cv::Mat picture(960, 1280, CV_8UC1);
        // Neighbouring pixels differ in both directions, so a shifted, mirrored or wrongly padded
        // picture would not compare equal.
        for (int r = 0; r < picture.rows; ++r)
            for (int c = 0; c < picture.cols; ++c)
                picture.at<uchar>(r, c) = uchar((r * 3 + c) % 256);
        v.setTestPicture(picture);
        v.captureFrame(0);
    }
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    KVisionPrompts::setSaveFileProvider([&](const QString &, const QString &) { return path; });
    KMessageService::setScripted({});
    const bool saved = v.saveImage();
    KVisionPrompts::setSaveFileProvider({});
    // Write access comes back before the checks, because a failing check returns from the
    // function.
    QFile::setPermissions(m_dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Cancelling returns false like a refusal but shows no message.
    if (file.isEmpty()) {
        QVERIFY(!saved);
        QVERIFY(KMessageService::asked().isEmpty());
        return;
    }
    if (refusal.isEmpty()) {
        QVERIFY(saved);
        QVERIFY(KMessageService::asked().isEmpty());
        // The reader may deliver another pixel format, and images of different formats do not
        // compare equal. Both formats saved here are lossless, so the pixels must match exactly.
        const QImage back = QImage(path).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(back, v.displayImage());
        QFile::remove(path);
        return;
    }
    QVERIFY(!saved);
    QCOMPARE(KMessageService::asked().size(), 1);
    // Only the start is compared, so the message may go on with details.
    QVERIFY2(KMessageService::asked().first().text.startsWith(refusal), qPrintable(KMessageService::asked().first().text));
}

// The contour-model type recognises with the contour view's current model,
// reloaded when the name changes or the preview was repainted after a save.
void TestVisionView::contourModelThroughTheView()
{
    QCOMPARE(m_sim->setScene("{\"ppmm\": 20, \"background\": 50, \"ink\": 210, \"items\": [{\"type\": \"polygon\","
                             "\"filled\": true, \"points\": [[-2, -2], [2, -2], [2, -1], [-1, -1], [-1, 3], [-2, 3]]}]}"),
             0);
    cv::Mat picture(960, 1280, CV_8UC1);
    QCOMPARE(m_sim->render(0, 0, picture.data, 1280, 960), 0);
    cv::Mat thr;
    // Otsu's method picks the threshold between background 50 and ink 210 itself; the 0 passed in
    // is ignored.
    cv::threshold(picture, thr, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    // Only outer contours are wanted, and each border pixel is kept instead of corner points
    // alone.
    cv::findContours(thr, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    // A single contour guarantees that front() below is the L.
    QCOMPARE(int(contours.size()), 1);
    QPolygon model;
    for (const cv::Point &p : contours.front())
        model << QPoint(p.x, p.y);
    // A stored model is the outline followed by its recognition point. The inner corner at (-1,
    // -1) mm is 20 px left of and 20 px below the frame centre.
    model << QPoint(620, 500); // the recognition point, off the L's corner
    KContourView *models = KContourView::instance();
    QVERIFY(models->storeModel(QStringLiteral("L"), model));
    KVisionView v;
    v.setGamma(1);
    v.setPixelsPerMM(20);
    v.setTypeIndex(2);
    v.setTolerance(30);
    v.setTestPicture(picture);
    // The frame is captured once; the later identify calls all work on it, so only the model can
    // change the result.
    v.captureFrame(0);
    models->setCurrentName(QStringLiteral("L"));
    v.identify();
    KRecognizer::Result r = v.recognitionResult();
    QVERIFY2(r.size > 0 && std::abs(r.x - 620) <= 1 && std::abs(r.y - 500) <= 1,
             qPrintable(QStringLiteral("%1 %2 %3").arg(r.x).arg(r.y).arg(r.size)));
    // No reload is pending after the recognition, so the next call works with the model already
    // loaded.
    QVERIFY(!models->modelUpdated());
    // The same name saved again with another recognition point: reloaded
    // only after the preview's repaint.
    model.last() = QPoint(640, 480);
    QVERIFY(models->storeModel(QStringLiteral("L"), model));
    v.identify();
    // The old point is still reported: saving under the same name does not replace the loaded
    // model.
    QVERIFY(std::abs(v.recognitionResult().x - 620) <= 1);
    // Stands in for the preview's repaint, which is what tells the view to load the model again.
    models->setModelUpdated(true);
    v.identify();
    r = v.recognitionResult();
    QVERIFY2(r.size > 0 && std::abs(r.x - 640) <= 1 && std::abs(r.y - 480) <= 1,
             qPrintable(QStringLiteral("%1 %2 %3").arg(r.x).arg(r.y).arg(r.size)));
    // A name not stored: no template, nothing found.
    models->setCurrentName(QStringLiteral("not stored"));
    v.identify();
    // The earlier template must be dropped too, or the L would still be found under a name that
    // has no model.
    QCOMPARE(v.recognitionResult().size, 0);
    models->setCurrentName(QString());
}

// "创建模型" without a frame to make it from is refused with a message.
void TestVisionView::createModelNeedsAFrame()
{
    KVisionView v;
    KMessageService::setScripted({});
    v.genModel();
    // No window is created when the frame is absent.
    QVERIFY(!v.createModelWindow());
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(KMessageService::asked().first().text, QStringLiteral("没有图像，无法创建模型"));
    // With a frame: the window opens on it, and a second call replaces it.
    v.setTestPicture(cv::Mat(960, 1280, CV_8UC1, cv::Scalar(90)));
    v.captureFrame(0);
    v.genModel();
    // A QPointer turns null when its object is deleted, so the test can watch the first window go.
    QPointer<KCreateModel> first = v.createModelWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->picture().size(), QSize(1280, 960));
    v.genModel();
    // The view must already refer to the new window here, even if the old one still awaits its
    // deletion.
    QVERIFY(v.createModelWindow() && v.createModelWindow() != first);
    // Runs the event loop while waiting, as a deferred deletion happens only there.
    QTRY_VERIFY(!first);
    v.createModelWindow()->close();
}

// Supplies main() for this second, separate test program. The include below brings in the
// meta-object code of the class declared in this .cpp file.
QTEST_MAIN(TestVisionView)
#include "test_visionview.moc"
