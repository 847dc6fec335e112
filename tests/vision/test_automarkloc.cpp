// Automatic mark location end to end: the simulated card moves the head, the
// simulated camera shows the sheet's marks from there, the view recognises
// them and fits the sheet transform.
#include "kadapterhik.h"
#include "kdeviceconfig.h"
#include "kdocument.h"
#include "kentitycircle.h"
#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "kusersetting.h"
#include "kvisionview.h"
#include "mccsimclient.h"
#include "simcameraclient.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Guards g_warnings, because a message handler runs in whichever thread logs the message.
QMutex g_logMutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// Stores warnings for the checks and passes everything except info messages on to the handler that
// was installed before. The lock ends with the inner block, so it is no longer held when
// g_previous runs.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg) {
        QMutexLocker lock(&g_logMutex);
        g_warnings << text;
    }
    if (g_previous && type != QtInfoMsg)
        g_previous(type, context, text);
}

// Returns a copy made under the lock, so the caller can join or search it while other threads go
// on logging.
QStringList warnings()
{
    QMutexLocker lock(&g_logMutex);
    return g_warnings;
}

// Polls the condition every 10 ms. qWait keeps the event loop running, so timers and queued
// signals the condition depends on still get through. The condition is tested before the clock, so
// one that already holds returns true at once.
bool waitFor(const std::function<bool()> &pred, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Used twice, as the view's offset and as camOffset in the scene. The two must stay equal,
// otherwise each measured mark would be off by the difference.
constexpr double kCamX = 30.0; // camera centre beside the head
constexpr double kCamY = -20.0;

} // namespace

// The card, the view and the current document live through all cases. A case therefore has to
// leave the head, the light and the settings as the next one expects them, while init() and
// cleanup() take care of the camera, the warnings and the marks.
class TestAutoMarkLoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void locatesAndFits_data();
    void locatesAndFits();
    void failedGrabsFailTheLocation();
    void cancellingStopsIt();
    void markOutsideTheVisionGroupsIsSkipped();
    void lightFollowsTheCard_data();
    void lightFollowsTheCard();
    void headThatNeverArrivesTimesOut();

private:
    void setScene(double dx, double dy, double angle, const QList<QPointF> &marks);
    void addMarks(const QList<QPointF> &marks, int group = 0);

    MccSimClient m_card;
    std::unique_ptr<SimCameraClient> m_cam;
    KVisionView m_view;
    // Marks this test put into the current document. cleanup() removes exactly these, and the
    // list's length also supplies the next cut order.
    KEntityList m_added;
    // Counts per millimetre of the X and Y axes, read from the device configuration in
    // initTestCase(). The scene needs them to turn the card's counts back into a head position.
    double m_cpmX = 1, m_cpmY = 1;
};

void TestAutoMarkLoc::initTestCase()
{
    g_previous = qInstallMessageHandler(capture);
    QVERIFY2(m_card.isLoaded(), qPrintable(m_card.errorString()));
    m_cam.reset(new SimCameraClient);
    QVERIFY2(m_cam->isLoaded(), qPrintable(m_cam->errorString()));
    // Points the adapter at the library in the simulator's own folder, so the view and m_cam talk
    // to the same simulated cameras. This has to come before the first reconnect().
    KAdapterHik::setLibraryCandidates({QDir(SimCameraClient::folderOr(QString())).filePath("MVCameraControl")});
    QCOMPARE(m_card.reset(), 0);
    // Lets the card's time run 20 times faster than real time, so the long moves between marks
    // stay short. The cancelling case goes back to 1 for its own move.
    m_card.setClock(20);
    KMessageService::setScripted({});
    KMotionManager *m = KMotionManager::instance();
    m->init();
    QVERIFY(m->waitForFirstPoll(30000));
    // Axes 1 and 2 must both report the state bit of value 32, besides the connection itself,
    // before a case may move the head.
    QVERIFY(waitFor([m] { return m->connectState() && (m->motorState().value(1) & 32) && (m->motorState().value(2) & 32); }, 30000));
    KUserSetting::instance()->setSoftwareLimitation(false);
    const KDeviceConfig *dc = KDeviceConfig::instance();
    // The axis numbers are asked for, not assumed, because setScene() passes the same numbers to
    // the camera as the axes to follow.
    const int xm = m->getXAxisNum(), ym = m->getYAxisNum();
    m_cpmX = dc->countNumerator().value(xm, 1) / dc->countDenominator().value(xm, 1);
    m_cpmY = dc->countNumerator().value(ym, 1) / dc->countDenominator().value(ym, 1);
    // The view as a fresh installation has it (1280 x 960 at 200 px/mm,
    // circles of 1 mm), with the camera beside the head.
    m_view.setOffsetX(kCamX);
    m_view.setOffsetY(kCamY);
    m_view.setGamma(1);
}

// Runs before each case and each data row. Clearing the warnings here means a check for a log text
// can only be met by the current row.
void TestAutoMarkLoc::init()
{
    m_cam->reset();
    {
        QMutexLocker lock(&g_logMutex);
        g_warnings.clear();
    }
}

void TestAutoMarkLoc::cleanup()
{
    // A failed check leaves its case early, perhaps with a location still running. It is cancelled
    // and waited for first, so the marks are not removed from the document underneath it.
    m_view.setIsAutoMarkLoc(false);
    QVERIFY(m_view.waitAutoMarkLoc(60000));
    KDocument *doc = KDocument::currentDocument();
    for (const KEntityHandle &e : m_added)
        doc->removeEntity(e, false);
    m_added.clear();
}

// Draws the marks at their sheet coordinates as filled circles of 1 mm and lays the sheet down
// shifted by dx, dy and turned by angle, in degrees. The document keeps the unshifted positions,
// so the difference is what the location has to find.
void TestAutoMarkLoc::setScene(double dx, double dy, double angle, const QList<QPointF> &marks)
{
    QString items;
    // The separator depends on items being empty, so the first circle gets no comma and two marks
    // give "{...},{...}". Seventeen significant digits carry a double over without loss.
    for (const QPointF &p : marks)
        items += QString("%1{\"type\": \"circle\", \"x\": %2, \"y\": %3, \"d\": 1, \"filled\": true}")
                     .arg(items.isEmpty() ? "" : ",")
                     .arg(p.x(), 0, 'g', 17)
                     .arg(p.y(), 0, 'g', 17);
    // Each arg() replaces the lowest numbered marker still left, so the calls below must keep the
    // order %1 to %10, with the items last.
    const QString scene =
        QString("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}], \"ppmm\": 200,"
                "\"camOffset\": [%1, %2], \"cardAxes\": {\"x\": %3, \"y\": %4, \"countsPerMm\": [%5, %6]},"
                "\"sheet\": {\"dx\": %7, \"dy\": %8, \"angle\": %9}, \"background\": 40, \"ink\": 210,"
                "\"noise\": 4, \"blur\": 3, \"seed\": 11, \"items\": [%10]}")
            .arg(kCamX)
            .arg(kCamY)
            .arg(KMotionManager::instance()->getXAxisNum())
            .arg(KMotionManager::instance()->getYAxisNum())
            .arg(m_cpmX, 0, 'g', 17)
            .arg(m_cpmY, 0, 'g', 17)
            .arg(dx)
            .arg(dy)
            .arg(angle)
            .arg(items);
    QCOMPARE(m_cam->setScene(scene.toUtf8()), 0);
    // The view must reconnect after the scene is set to pick up its camera. The name M(S), built
    // from model and serial, confirms that it did.
    m_view.reconnect();
    QCOMPARE(m_view.cameraName(), QStringList{"M(S)"});
}

// Adds the same circles to the document as marker entities on layer 1. The 0.5 is half the
// diameter of 1 that setScene() draws.
void TestAutoMarkLoc::addMarks(const QList<QPointF> &marks, int group)
{
    KDocument *doc = KDocument::currentDocument();
    for (const QPointF &p : marks) {
        KEntityHandle e(new KEntityCircle(p.x(), p.y(), 0.5, 0, false));
        e->setLayer(1, false);
        // Counting from m_added rather than from the loop lets a second call carry on: after two
        // marks the next one gets order 3.
        e->order = m_added.size() + 1; // the cut order is the order of the marks
        // Clears the old group bits before writing the new group number, since a plain OR would
        // mix the two. The other state bits are kept.
        e->setStateWord((e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(group) << KEntity::VisionGroupShift)
                        | KEntity::MarkerState);
        QVERIFY(doc->addEntity(e, false));
        m_added << e;
    }
}

// Marks are in sheet coordinates, dx and dy in millimetres, angle in degrees about the sheet's
// origin. The marks lie far from that origin, so even a small angle moves them noticeably.
void TestAutoMarkLoc::locatesAndFits_data()
{
    QTest::addColumn<QList<QPointF>>("marks");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("angle");
    QTest::newRow("two marks") << QList<QPointF>{{-100, -80}, {-260, -120}} << 0.6 << -0.4 << 0.25;
    QTest::newRow("four marks") << QList<QPointF>{{-100, -80}, {-260, -90}, {-250, -230}, {-110, -220}} << -0.5 << 0.7
                                << -0.2;
    QTest::newRow("five marks") << QList<QPointF>{{-100, -80}, {-260, -90}, {-250, -230}, {-110, -220}, {-180, -150}} << 0.3
                                << 0.5 << 0.15;
}

void TestAutoMarkLoc::locatesAndFits()
{
    QFETCH(QList<QPointF>, marks);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, angle);
    setScene(dx, dy, angle, marks);
    addMarks(marks);
    m_view.resetActual();
    QCOMPARE(m_view.theory().size(), marks.size());
    QSignalSpy indices(&m_view, &KVisionView::markIndexChanged);
    // Returns while the location is still running, which is why the flag can be checked right
    // after it and the result only after the wait.
    m_view.execAutoMarkLoc();
    QVERIFY(m_view.isAutoMarkLoc());
    QVERIFY(m_view.waitAutoMarkLoc(120000));
    // On failure the collected warnings become the message, as they tell why the location gave up.
    QVERIFY2(!m_view.isAutoMarkLocFail(), qPrintable(warnings().join('\n')));
    QVERIFY(!m_view.isAutoMarkLoc());
    QVERIFY(m_view.isFitValid());
    const QList<QPointF> theory = m_view.theory(), actual = m_view.actual();
    QCOMPARE(actual.size(), theory.size());
    // Builds the true position by turning first and shifting afterwards. In the row with two
    // marks, (-260, -120) turned by 0.25 degrees and shifted by (0.6, -0.4) ends at about
    // (-258.874, -121.533).
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    for (int i = 0; i < theory.size(); ++i) {
        const QPointF t = theory.at(i);
        const QPointF truth(c * t.x() - s * t.y() + dx, s * t.x() + c * t.y() + dy);
        const QPointF a = actual.at(i);
        // At 200 px/mm the tolerance of 0.01 mm is two pixels.
        QVERIFY2(std::hypot(a.x() - truth.x(), a.y() - truth.y()) <= 0.01,
                 qPrintable(QString("mark %1 measured (%2, %3), truth (%4, %5)")
                                .arg(i).arg(a.x(), 0, 'f', 4).arg(a.y(), 0, 'f', 4)
                                .arg(truth.x(), 0, 'f', 4).arg(truth.y(), 0, 'f', 4)));
        QPointF mapped;
        // The measured point was checked above; this checks the fit by sending the drawn point
        // through the transform, which must land on the same true position.
        QVERIFY(m_view.mapPoint(t, &mapped));
        QVERIFY2(std::hypot(mapped.x() - truth.x(), mapped.y() - truth.y()) <= 0.01,
                 qPrintable(QString("mark %1 mapped to (%2, %3)").arg(i).arg(mapped.x(), 0, 'f', 4).arg(mapped.y(), 0, 'f', 4)));
    }
}

void TestAutoMarkLoc::failedGrabsFailTheLocation()
{
    const QList<QPointF> marks{{-100, -80}, {-260, -120}};
    setScene(0.2, 0.1, 0.1, marks);
    addMarks(marks);
    m_view.resetActual();
    // Far more failures than one location can use up, so no retry can succeed by chance.
    m_cam->failNext(1000000);
    m_view.execAutoMarkLoc();
    QVERIFY(m_view.waitAutoMarkLoc(120000));
    QVERIFY(m_view.isAutoMarkLocFail());
    QVERIFY(!m_view.isAutoMarkLoc());
    // contains() on a string list compares whole entries, so the warning must be exactly this
    // text.
    QVERIFY(warnings().contains(QStringLiteral("识别失败")));
    QCOMPARE(m_view.markIndex(), 0); // stopped at the first mark
    // After resetActual() the actual points equal the theoretical ones, and a failed location must
    // leave them so.
    QCOMPARE(m_view.actual(), m_view.theory());
    // Takes back the failures that are still pending.
    m_cam->failNext(0);
}

void TestAutoMarkLoc::cancellingStopsIt()
{
    // A mark far away: the head is still on its way when the location is cancelled.
    // (The default machine's travel runs from its origin towards negative.)
    const QList<QPointF> marks{{-1400, -900}, {-1450, -950}};
    setScene(0, 0, 0, marks);
    addMarks(marks);
    m_view.resetActual();
    const QList<QPointF> before = m_view.actual();
    // The card in real time: the head is on its way for seconds, however
    // slowly this test runs.
    m_card.setClock(1);
    KMotionManager *motion = KMotionManager::instance();
    // Movement is measured from here, because the head need not stand at zero when the case
    // begins.
    const QPointF start(motion->currentX(), motion->currentY());
    m_view.execAutoMarkLoc();
    // Ends when the head has moved more than 1 mm, X and Y added, or when the location has stopped
    // by itself. The second condition saves waiting out the full minute, and the check after it
    // tells the two apart.
    QVERIFY(waitFor([&] {
        return std::fabs(motion->currentX() - start.x()) + std::fabs(motion->currentY() - start.y()) > 1
               || !m_view.isAutoMarkLoc();
    }));
    QVERIFY(m_view.isAutoMarkLoc());
    m_view.setIsAutoMarkLoc(false);
    QVERIFY(m_view.waitAutoMarkLoc(5000));
    // Cancelling is not a failure: the flag stays down and both the points and the mark index are
    // as before the start.
    QVERIFY(!m_view.isAutoMarkLocFail());
    QCOMPARE(m_view.actual(), before);
    QCOMPARE(m_view.markIndex(), 0);
    // Back home for the next case.
    m_card.setClock(20);
    KMotionManager::instance()->moveToXY(QPointF(0, 0), true);
    QVERIFY(waitFor([] {
        KMotionManager *m = KMotionManager::instance();
        return std::fabs(m->currentX()) + std::fabs(m->currentY()) < 0.01;
    }));
}

// Group numbers count from 0, so the number equal to maxVisionGroup() is the first one outside.
// The mark given that number is not drawn in the scene either, so a location that went there would
// find nothing.
void TestAutoMarkLoc::markOutsideTheVisionGroupsIsSkipped()
{
    const int groups = KUserSetting::instance()->maxVisionGroup();
    const QList<QPointF> marks{{-100, -80}, {-260, -120}};
    setScene(0.2, -0.1, 0.05, marks);
    addMarks(marks, 1);
    addMarks({{-180, -100}}, groups);
    const QList<QPointF> centres = m_view.markCenters();
    QCOMPARE(centres.size(), 2);
    QVERIFY(!centres.contains(QPointF(-180, -100)));
    // The mark is not dropped silently; a warning has to carry the group number.
    QVERIFY(std::any_of(g_warnings.cbegin(), g_warnings.cend(),
                        [groups](const QString &w) { return w.contains(QString::number(groups)); }));
    m_view.resetActual();
    m_view.execAutoMarkLoc();
    QVERIFY(m_view.waitAutoMarkLoc(120000));
    QVERIFY(!m_view.isAutoMarkLocFail());
    QVERIFY(m_view.isFitValid());
}

// The value column matters only for the "duty" action. The duty column is what card and view must
// hold afterwards: values are clamped to 0 to 100, NaN becomes 0, and switching off keeps the 50.
void TestAutoMarkLoc::lightFollowsTheCard_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("duty");
    QTest::newRow("switched on at the set duty") << "on" << 0.0 << true << 50.0;
    QTest::newRow("switched off") << "off" << 0.0 << false << 50.0;
    QTest::newRow("slider at 80") << "duty" << 80.0 << true << 80.0;
    QTest::newRow("slider above 100") << "duty" << 150.0 << true << 100.0;
    QTest::newRow("slider below 0") << "duty" << -5.0 << true << 0.0;
    QTest::newRow("slider NaN") << "duty" << std::nan("") << true << 0.0;
    QTest::newRow("slider infinite") << "duty" << qInf() << true << 100.0;
}

// The light's state lives in the simulated card, the camera's scene is as
// bright as it makes it, and only clamped values reach the card.
void TestAutoMarkLoc::lightFollowsTheCard()
{
    QFETCH(QString, action);
    QFETCH(double, value);
    QFETCH(bool, open);
    QFETCH(double, duty);
    QCOMPARE(m_cam->setScene("{\"cameras\": [{\"layer\": 1, \"model\": \"M\", \"serial\": \"S\"}],"
                             "\"background\": 100, \"ink\": 200, \"lightFollows\": 0.2}"),
             0);
    m_view.reconnect();
    // Gives every row the same start, light on at 50. The "on" row does nothing further and checks
    // just this state.
    m_view.setSpotDutyForce(50);
    m_view.spotOn();
    QVERIFY(m_view.isSpotOn());
    if (action == "off")
        m_view.spotOff();
    else if (action == "duty")
        m_view.setSpotDuty(value);
    QCOMPARE(m_view.isSpotOn(), open);
    // The start values differ from what is expected, so the comparisons can only pass if light()
    // really fills them in.
    double frequency = 0, cardDuty = -1;
    bool cardOpen = !open;
    QVERIFY(m_card.light(&frequency, &cardDuty, &cardOpen));
    QCOMPARE(cardOpen, open);
    QCOMPARE(cardDuty, duty);
    QCOMPARE(frequency, 5000.0);
    QCOMPARE(m_view.spotDutyForce(), duty);
    QCOMPARE(m_card.unknownCommands().filter("epwm"), QStringList());
    m_view.captureFrame(0);
    const cv::Mat frame = m_view.frame();
    QVERIFY(!frame.empty());
    // A fifth of the background's 100 remains without light and the rest follows the duty: off
    // gives 20, duty 50 gives 60, duty 80 gives 84 and duty 100 gives 100.
    const double expected = 100.0 * (0.2 + 0.8 * (open ? duty / 100.0 : 0.0));
    QVERIFY2(std::fabs(cv::mean(frame)[0] - expected) < 1.0, qPrintable(QString::number(cv::mean(frame)[0])));
    m_view.spotOff();
}

// A head that never reaches the mark ends the location after a time-out
// taken from the distance and the jog speed, with the failure flag and a
// log line.
void TestAutoMarkLoc::headThatNeverArrivesTimesOut()
{
    KUserSetting *s = KUserSetting::instance();
    const double jogX = s->jogSpeedX(), jogY = s->jogSpeedY();
    // The time-out shrinks as the jog speed grows, so a high speed keeps this case short. The old
    // speeds are put back at the end because the settings object is shared.
    s->setJogSpeedX(10000);
    s->setJogSpeedY(10000);
    const QList<QPointF> marks{{-100, -80}, {-260, -120}};
    setScene(0, 0, 0, marks);
    addMarks(marks);
    m_view.resetActual();
    // With the X axis disabled the head cannot reach the first mark. The fault is set after the
    // scene and before the start, so the move itself meets it.
    QCOMPARE(m_card.motorFault(KMotionManager::instance()->getXAxisNum(), "disable"), 0);
    m_view.execAutoMarkLoc();
    QVERIFY(m_view.waitAutoMarkLoc(120000));
    QVERIFY(m_view.isAutoMarkLocFail());
    QVERIFY(!m_view.isAutoMarkLoc());
    // This text tells a head that did not arrive from a failed recognition, which raises the same
    // failure flag.
    QVERIFY2(std::any_of(g_warnings.cbegin(), g_warnings.cend(), [](const QString &w) { return w.contains("未到达"); }),
             qPrintable(warnings().join('\n')));
    s->setJogSpeedX(jogX);
    s->setJogSpeedY(jogY);
}

QTEST_MAIN(TestAutoMarkLoc)
#include "test_automarkloc.moc"
