// The camera adapter against the simulated camera library.
#include "kadapterhik.h"
#include "kvisionview.h"
#include "mccsimclient.h"
#include "simcameraclient.h"

#include <QGuiApplication>
#include <QMutex>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

QMutex g_logLock;
QStringList g_log;

// Keeps messages of every type and passes none on, so nothing is printed while a test runs with
// this handler.
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker l(&g_logLock);
    g_log << text;
}

// Hands over the messages gathered since the last call and empties the store. Copying and clearing
// under one lock means a message logged in between cannot get lost.
QStringList takeLog()
{
    QMutexLocker l(&g_logLock);
    QStringList out = g_log;
    g_log.clear();
    return out;
}

// Wraps a list of camera objects into a complete scene. An empty list gives a valid scene without
// cameras.
QByteArray cameras(const QByteArray &list)
{
    return "{\"cameras\": [" + list + "]}";
}

} // namespace

// Each test builds its own adapter on the stack, so its cameras are closed when the test or block
// ends. The library candidates and the KVisionView instance are shared by the whole process, which
// is why init() and cleanup() set them back.
class TestCameraAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutLibrary();
    void libraryMissingAnEntryPoint();
    void loadsFromConfiguredFolderFirst();
    void namesAndOrder_data();
    void namesAndOrder();
    void enumerationFailing();
    void grabOutsideTheList_data();
    void grabOutsideTheList();
    void grabShowsTheSceneUnderTheCamera();
    void headPositionFromTheSimulatedCard();
    void failedGrabsLogTenTimesAndReopen();
    void blockedGrabClearsTheFrame();
    void exposure_data();
    void exposure();
    void everyHandleDestroyedOnce();

private:
    std::unique_ptr<SimCameraClient> m_sim;
    QtMessageHandler m_previous = nullptr;
};

void TestCameraAdapter::initTestCase()
{
    m_sim.reset(new SimCameraClient);
    QVERIFY2(m_sim->isLoaded(), qPrintable(m_sim->errorString()));
    // The adapter loads the very file the client holds.
    KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
}

void TestCameraAdapter::init()
{
    m_sim->reset();
    // The error count and the exposure ratio belong to the single view instance and would
    // otherwise carry over from the test before.
    KVisionView::instance()->setErrorTipsCounts(0);
    KVisionView::instance()->setExposureRatio(1.0);
    // Drops messages left from earlier before the handler is installed, so a test sees just its
    // own.
    takeLog();
    m_previous = qInstallMessageHandler(collect);
}

// Runs after a failed test too, so a test may replace the library candidates without restoring
// them itself.
void TestCameraAdapter::cleanup()
{
    qInstallMessageHandler(m_previous);
    KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
}

// Without a library the adapter must still be usable: no names, grabs that return false, and an
// exposure call without effect.
void TestCameraAdapter::withoutLibrary()
{
    KAdapterHik::setLibraryCandidates({QStringLiteral("/nonexistent-folder/MVCameraControl")});
    KAdapterHik adapter(64, 48);
    QVERIFY(takeLog().contains(QStringLiteral("加载MVCameraControl.dll失败")));
    QVERIFY(adapter.cameraNames().isEmpty());
    QVERIFY(KAdapterHik::loadedLibrary().isEmpty());
    // The buffer is filled with a pattern so that a write of any other value would show. Here the
    // refused grab must leave it alone, unlike a grab that fails on an open camera, which clears
    // it.
    std::vector<uchar> buf(64 * 48, 0x5a);
    QVERIFY(!adapter.grabFrame(buf.data(), 0));
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](uchar c) { return c == 0x5a; }));
    adapter.setExposure(0.5);
    QVERIFY(m_sim->callLog().isEmpty());
}

// A library that lacks one needed function is refused as a whole, so not even the enumeration is
// called.
void TestCameraAdapter::libraryMissingAnEntryPoint()
{
    const QString partial = QDir(SimCameraClient::folderOr(QString())).filePath("camera-partial");
    SimCameraClient sim(partial);
    QVERIFY2(sim.isLoaded(), qPrintable(sim.errorString()));
    sim.reset();
    // This library does have a camera to offer, so the empty name list below comes from the
    // refusal and not from an empty scene.
    QCOMPARE(sim.setScene(cameras("{\"layer\": 1, \"model\": \"M\", \"serial\": \"S1\"}")), 0);
    KAdapterHik::setLibraryCandidates({QDir(partial).filePath("MVCameraControl")});
    {
        // The inner block destroys the adapter before the logs are compared, so calls made by its
        // destructor would be caught as well.
        KAdapterHik adapter(64, 48);
        QVERIFY(adapter.cameraNames().isEmpty());
        std::vector<uchar> buf(64 * 48, 0x5a);
        QVERIFY(!adapter.grabFrame(buf.data(), 0));
        adapter.setExposure(1.0);
    }
    // The message must name the missing function, so that a user can tell an incomplete library
    // from an absent one.
    QVERIFY(takeLog().join('\n').contains("MV_CC_SetExposureTime"));
    QCOMPARE(sim.callLog(), QStringList());
    // The complete library was not touched either.
    QCOMPARE(m_sim->callLog(), QStringList());
}

void TestCameraAdapter::loadsFromConfiguredFolderFirst()
{
    const QString partial = QDir(SimCameraClient::folderOr(QString())).filePath("camera-partial");
    // An empty explicit list brings back the built-in order: the configured folder, then the
    // application's folder, then the bare name, which leaves the search to the system's loader.
    KAdapterHik::setLibraryCandidates({});
    KAdapterHik::setLibraryFolder(partial);
    QVERIFY(KAdapterHik::libraryCandidates().first().startsWith(partial));
    QCOMPARE(KAdapterHik::libraryCandidates().at(1),
             QDir(QCoreApplication::applicationDirPath()).filePath("MVCameraControl"));
    QCOMPARE(KAdapterHik::libraryCandidates().last(), QStringLiteral("MVCameraControl"));
    {
        KAdapterHik adapter(64, 48);
        QVERIFY(KAdapterHik::loadedLibrary().startsWith(partial));
    }
    QVERIFY(takeLog().join('\n').contains(KAdapterHik::loadedLibrary()));
    // The folder is static and cleanup() restores just the candidates, so it is reset here.
    KAdapterHik::setLibraryFolder(QString());
}

// A name is the model followed by the user name in brackets, with the serial in its place when the
// user name is empty. Names are built for layers 1 and 4; a camera on another layer stays in the
// list with an empty name, so it still takes up an index.
void TestCameraAdapter::namesAndOrder_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("gige serial in place of empty user name")
        << cameras("{\"layer\": 1, \"model\": \"M\", \"user\": \"\", \"serial\": \"S1\"}") << QStringList {"M(S1)"};
    QTest::newRow("gige user name") << cameras("{\"layer\": 1, \"model\": \"M\", \"user\": \"Left\", \"serial\": \"S1\"}")
                                    << QStringList {"M(Left)"};
    QTest::newRow("usb3") << cameras("{\"layer\": 4, \"model\": \"U\", \"user\": \"\", \"serial\": \"S9\"}")
                          << QStringList {"U(S9)"};
    QTest::newRow("other layer: empty name, still listed")
        << cameras("{\"layer\": 2, \"model\": \"X\", \"serial\": \"S\"}") << QStringList {""};
    QTest::newRow("sorted by name") << cameras("{\"layer\": 1, \"model\": \"M2\", \"user\": \"B\"},"
                                               "{\"layer\": 1, \"model\": \"M1\", \"user\": \"A\"}")
                                    << QStringList {"M1(A)", "M2(B)"};
    QTest::newRow("chinese user name") << cameras("{\"layer\": 4, \"model\": \"M\", \"user\": \"左\"}")
                                       << QStringList {QStringLiteral("M(左)")};
    QTest::newRow("none") << cameras("") << QStringList {};
}

void TestCameraAdapter::namesAndOrder()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, names);
    QCOMPARE(m_sim->setScene(list), 0);
    KAdapterHik adapter(64, 48);
    QCOMPARE(adapter.cameraNames(), names);
    // The static list must agree with cameraNames() in length and order, because an index into one
    // is used for the other.
    QCOMPARE(KAdapterHik::cameraList.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(KAdapterHik::cameraList.at(i).first, names.at(i));
    // Every camera is set up once, in sorted order, and opened.
    const QStringList log = m_sim->callLog();
    // The number after the call name is the handle, which the patterns leave open. As many matches
    // as there are cameras means one call per camera, and 64 and 48 are the size given to the
    // constructor.
    QCOMPARE(log.filter(QRegularExpression("^SetWidth \\d+ 64$")).size(), names.size());
    QCOMPARE(log.filter(QRegularExpression("^SetHeight \\d+ 48$")).size(), names.size());
    QCOMPARE(log.filter(QRegularExpression("^SetTriggerMode \\d+ 0$")).size(), names.size());
    QCOMPARE(log.filter(QRegularExpression("^SetGrabStrategy \\d+ 1$")).size(), names.size());
    QCOMPARE(log.filter(QRegularExpression("^OpenDevice \\d+ 1 0$")).size(), names.size());
    QCOMPARE(log.filter(QRegularExpression("^StartGrabbing ")).size(), names.size());
    // The 5 combines the layers 1 and 4, the two that the naming rows use for GigE and USB3.
    // Enumeration has to come before any other call.
    QCOMPARE(log.first(), QStringLiteral("EnumDevices 5"));
}

// The scene holds a camera, but a failed enumeration must count as none. The log with its single
// entry shows that no handle was created or opened afterwards.
void TestCameraAdapter::enumerationFailing()
{
    QCOMPARE(m_sim->setScene(cameras("{\"layer\": 1, \"model\": \"M\", \"serial\": \"S1\"}")), 0);
    m_sim->failEnum(true);
    KAdapterHik adapter(64, 48);
    QVERIFY(adapter.cameraNames().isEmpty());
    QCOMPARE(m_sim->callLog(), QStringList {"EnumDevices 5"});
}

// With one camera in the scene, index 0 is the only valid one, so 1 is the first beyond the end.
void TestCameraAdapter::grabOutsideTheList_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("equal to the count") << 1;
    QTest::newRow("huge") << (1 << 30);
}

void TestCameraAdapter::grabOutsideTheList()
{
    QFETCH(int, index);
    QCOMPARE(m_sim->setScene(cameras("{\"layer\": 1, \"model\": \"M\", \"serial\": \"S1\"}")), 0);
    KAdapterHik adapter(64, 48);
    // Drops the calls made while the camera was set up, so the empty log at the end speaks for the
    // grabs alone.
    m_sim->clearLog();
    std::vector<uchar> buf(64 * 48, 0x5a);
    QVERIFY(!adapter.grabFrame(buf.data(), index));
    // A missing buffer is refused in the same way, even with a valid index, and before the library
    // is called.
    QVERIFY(!adapter.grabFrame(nullptr, 0));
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](uchar c) { return c == 0x5a; }));
    QCOMPARE(m_sim->callLog(), QStringList());
}

void TestCameraAdapter::grabShowsTheSceneUnderTheCamera()
{
    // A dark disc of 2 mm at (100, 50); with the camera 10 mm right of and
    // 5 mm below the head, a head at (90, 55) puts the disc at the frame centre.
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}],"
                             "\"ppmm\": 10, \"camOffset\": [10, -5], \"head\": [90, 55],"
                             "\"items\": [{\"type\": \"circle\", \"x\": 100, \"y\": 50, \"d\": 2}],"
                             "\"background\": 200, \"ink\": 20}"),
             0);
    // At 10 px/mm the frame covers 16 by 12 mm, so the disc of 20 px lies fully inside it, also
    // after the later shift by 10 px.
    const int w = 160, h = 120;
    KAdapterHik adapter(w, h);
    std::vector<uchar> buf(size_t(w * h), 0x5a);
    QVERIFY(adapter.grabFrame(buf.data(), 0));
    // Finds the disc as a centre of gravity. Each pixel weighs as much as it is darker than the
    // background, so background counts 0 and ink 180, and sx / n is the mean column.
    double sx = 0, sy = 0, n = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double wgt = 200.0 - buf[size_t(r * w + c)];
            sx += wgt * c;
            sy += wgt * r;
            n += wgt;
        }
    // A sum of zero would mean no disc in view, and the divisions below would have no meaning.
    QVERIFY(n > 0);
    QVERIFY2(std::abs(sx / n - w / 2.0) < 0.1 && std::abs(sy / n - h / 2.0) < 0.1,
             qPrintable(QString("%1 %2").arg(sx / n).arg(sy / n)));
    // Moving the head 1 mm in +x moves the disc 10 px to the left.
    m_sim->setHead(91, 55);
    QVERIFY(adapter.grabFrame(buf.data(), 0));
    // The move was in x alone, so the row sum is not needed again. The centre must go from column
    // 80 to column 70.
    sx = n = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double wgt = 200.0 - buf[size_t(r * w + c)];
            sx += wgt * c;
            n += wgt;
        }
    QVERIFY(std::abs(sx / n - (w / 2.0 - 10)) < 0.1);
}

void TestCameraAdapter::headPositionFromTheSimulatedCard()
{
    // The camera stands where the simulated card has its X and Y axes.
    MccSimClient card;
    QVERIFY2(card.isLoaded(), qPrintable(card.errorString()));
    // Puts the axes at 120 and 45. With the camera offset of (5, 5) the camera then looks at (125,
    // 50), exactly where the disc is drawn.
    QCOMPARE(card.reset("motor1.counts=1000;motor2.counts=500;motor1.position=120;motor2.position=45;"
                        "motor1.enabled=1;motor2.enabled=1"),
             0);
    // The fixed head at (0, 0) is there as a contrast: from it the camera would look at (5, 5),
    // far from the disc. A centred disc therefore proves that the position came from the card's
    // axes.
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}],"
                             "\"ppmm\": 10, \"camOffset\": [5, 5], \"head\": [0, 0],"
                             "\"cardAxes\": {\"x\": 1, \"y\": 2, \"countsPerMm\": [1000, 500]},"
                             "\"items\": [{\"type\": \"circle\", \"x\": 125, \"y\": 50, \"d\": 2}],"
                             "\"background\": 200, \"ink\": 20}"),
             0);
    const int w = 160, h = 120;
    KAdapterHik adapter(w, h);
    std::vector<uchar> buf(size_t(w * h), 0x5a);
    QVERIFY(adapter.grabFrame(buf.data(), 0));
    double sx = 0, sy = 0, n = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double wgt = 200.0 - buf[size_t(r * w + c)];
            sx += wgt * c;
            sy += wgt * r;
            n += wgt;
        }
    QVERIFY(n > 0);
    QVERIFY2(std::abs(sx / n - w / 2.0) < 0.1 && std::abs(sy / n - h / 2.0) < 0.1,
             qPrintable(QString("%1 %2").arg(sx / n).arg(sy / n)));
    // Returns the card to its defaults, so the positions and counts set above do not stay behind.
    card.reset();
}

// A failed grab is logged and counted up to ten times, but the camera is reopened after each
// failure, including those past the tenth.
void TestCameraAdapter::failedGrabsLogTenTimesAndReopen()
{
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}]}"), 0);
    const int w = 32, h = 24;
    KAdapterHik adapter(w, h);
    m_sim->clearLog();
    takeLog();
    QSignalSpy changes(KVisionView::instance(), &KVisionView::errorTipsCountsChanged);
    // Two more than the limit, so the checks can see the log stop at 10 while the reopening goes
    // on to 12.
    m_sim->failNext(12);
    std::vector<uchar> buf(size_t(w * h));
    for (int i = 0; i < 12; ++i) {
        // Refilled on each round, so the zeros found afterwards come from this grab and not from
        // the one before.
        std::fill(buf.begin(), buf.end(), uchar(0x5a));
        QVERIFY(!adapter.grabFrame(buf.data(), 0));
        // The failed grab leaves no stale or random content behind.
        QVERIFY(std::all_of(buf.begin(), buf.end(), [](uchar c) { return c == 0; }));
    }
    const QStringList lines = takeLog().filter(QStringLiteral("号相机取图失败"));
    QCOMPARE(lines.size(), 10);
    // The message counts cameras from 1, so index 0 appears as camera 1.
    QCOMPARE(lines.first(), QStringLiteral("1 号相机取图失败"));
    QCOMPARE(KVisionView::instance()->errorTipsCounts(), 10);
    // The signal follows real changes of the count, so the eleventh and twelfth failures send
    // none.
    QCOMPARE(changes.size(), 10);
    const QStringList log = m_sim->callLog();
    QCOMPARE(log.filter(QRegularExpression("^CloseDevice ")).size(), 12);
    QCOMPARE(log.filter(QRegularExpression("^OpenDevice \\d+ 1 0$")).size(), 12);
    QCOMPARE(log.filter(QRegularExpression("^StartGrabbing ")).size(), 12);
    // Reopening does not repeat the size, trigger and strategy settings; they are made once, when
    // the adapter is built.
    QCOMPARE(log.filter(QRegularExpression("^Set(Width|Height|TriggerMode|GrabStrategy) ")).size(), 0);
    // Each failure is followed by close, open, start in that order.
    const int firstFail = log.indexOf(QRegularExpression("^GetOneFrameTimeout .*"));
    QVERIFY(log.at(firstFail + 1).startsWith("CloseDevice"));
    QVERIFY(log.at(firstFail + 2).startsWith("OpenDevice"));
    QVERIFY(log.at(firstFail + 3).startsWith("StartGrabbing"));

    QVERIFY(adapter.grabFrame(buf.data(), 0));
    // One good grab sets the count back to zero, so a later run of failures is logged again.
    QCOMPARE(KVisionView::instance()->errorTipsCounts(), 0);
    std::vector<uchar> expected(size_t(w * h));
    // Compares with the simulator's own picture of the scene byte by byte, which shows that the
    // reopened camera delivers a complete frame.
    QCOMPARE(m_sim->render(0, 0, expected.data(), w, h), 0);
    QVERIFY(buf == expected);
}

// A grab that gets no picture in time ends like a failed one, with false and a cleared buffer.
void TestCameraAdapter::blockedGrabClearsTheFrame()
{
    QCOMPARE(m_sim->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}]}"), 0);
    KAdapterHik adapter(16, 8);
    m_sim->blockNext(1);
    std::vector<uchar> buf(16 * 8, 0x5a);
    QVERIFY(!adapter.grabFrame(buf.data(), 0));
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](uchar c) { return c == 0; }));
    // The 128 is the buffer size, 16 by 8 pixels at one byte each, and 3000 is the time-out passed
    // to the library.
    QVERIFY(m_sim->callLog().indexOf(QRegularExpression("^GetOneFrameTimeout \\d+ 128 3000$")) >= 0);
}

// The time is exposure times ratio times 100000, plus 50. So 0 gives 50, while 1 at ratio 1 and
// 0.5 at ratio 2 both give 100050. A value that is not finite must not reach the camera.
void TestCameraAdapter::exposure_data()
{
    QTest::addColumn<double>("exposure");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("microseconds");
    QTest::newRow("zero") << 0.0 << 1.0 << "50.000";
    QTest::newRow("one") << 1.0 << 1.0 << "100050.000";
    QTest::newRow("half at ratio 2 equals one at ratio 1") << 0.5 << 2.0 << "100050.000";
    QTest::newRow("NaN sets nothing") << qQNaN() << 1.0 << "";
    QTest::newRow("infinite sets nothing") << qInf() << 1.0 << "";
}

void TestCameraAdapter::exposure()
{
    QFETCH(double, exposure);
    QFETCH(double, ratio);
    QFETCH(QString, microseconds);
    // Two cameras on different layers, because one call to setExposure() has to reach both.
    QCOMPARE(m_sim->setScene(cameras("{\"layer\": 1, \"model\": \"A\"}, {\"layer\": 4, \"model\": \"B\"}")), 0);
    KVisionView::instance()->setExposureRatio(ratio);
    KAdapterHik adapter(16, 8);
    m_sim->clearLog();
    adapter.setExposure(exposure);
    const QStringList log = m_sim->callLog();
    if (microseconds.isEmpty()) {
        QCOMPARE(log, QStringList());
        return;
    }
    // One call per camera, each ending in the same time, written with three decimals.
    QCOMPARE(log.size(), 2);
    for (const QString &line : log)
        QVERIFY2(line.startsWith("SetExposureTime ") && line.endsWith(" " + microseconds), qPrintable(line));
}

// Counts handles over three rounds of building and destroying an adapter. The camera on layer 7 is
// included because it is opened as well, although it has no name.
void TestCameraAdapter::everyHandleDestroyedOnce()
{
    QCOMPARE(m_sim->setScene(cameras("{\"layer\": 1, \"model\": \"A\"}, {\"layer\": 4, \"model\": \"B\"},"
                                     "{\"layer\": 7, \"model\": \"C\"}")),
             0);
    for (int i = 0; i < 3; ++i) {
        // As a reconnect does: the old adapter goes first, then the new one.
        KAdapterHik adapter(16, 8);
        QCOMPARE(adapter.cameraNames().size(), 3);
    }
    int created = 0, destroyed = 0;
    m_sim->stats(&created, &destroyed, nullptr, nullptr);
    // Three rounds with three cameras make 9 handles. Equal numbers mean none was leaked and none
    // destroyed twice.
    QCOMPARE(created, 9);
    QCOMPARE(destroyed, 9);
    // The destructor must also empty the static list, or it would go on naming cameras whose
    // handles are gone.
    QVERIFY(KAdapterHik::cameraList.isEmpty());
}

QTEST_MAIN(TestCameraAdapter)
#include "test_cameraadapter.moc"
