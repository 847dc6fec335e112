// Edge finding on the simulated machine: the height controller senses the
// edges of a sheet lying turned on the table, the four probes find points on
// its left and bottom edges and the sheet's angle is stored; a search that
// cannot end (no edge within the travel, a stop, nothing under the nozzle, an
// over-travel, a refused search) ends cleanly and stores nothing.
#include "device/kheightcontroller.h"
#include "motion/kmcclibrary.h"
#include "cutjobfixture.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace cutjob;

namespace {

const QPointF kCorner(100, 100);
constexpr double kInset = 15; // start of the search inside the corner
constexpr double kSize = 800;

QPointF bottomDir(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPointF(std::cos(a), std::sin(a));
}
QPointF leftDir(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPointF(-std::sin(a), std::cos(a));
}
// Distance of p from the line through the corner along dir.
double offLine(const QPointF &p, const QPointF &dir)
{
    const QPointF d = p - kCorner;
    return std::fabs(d.x() * dir.y() - d.y() * dir.x());
}

} // namespace

class TestEdgeFinding : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    KCuttingProcess *process() { return KCutter::instance()->cuttingProcess(); }

    void placeSheet(double degrees)
    {
        QCOMPARE(m_sim.hcSetValue("plate.x", kCorner.x()), 0);
        QCOMPARE(m_sim.hcSetValue("plate.y", kCorner.y()), 0);
        QCOMPARE(m_sim.hcSetValue("plate.width", kSize), 0);
        QCOMPARE(m_sim.hcSetValue("plate.height", kSize), 0);
        QCOMPARE(m_sim.hcSetValue("plate.angle", degrees), 0);
    }
    bool headTo(const QPointF &p)
    {
        std::atomic<bool> never{false};
        KMotionManager *mm = KMotionManager::instance();
        mm->setAxisJogSpeed(mm->getXAxisNum(), 400);
        mm->setAxisJogSpeed(mm->getYAxisNum(), 400);
        try {
            mm->moveToXYAndWait(p, never);
        } catch (const QString &) {
            return false;
        }
        return waitFor([&] { return std::hypot(mm->realCurrentX() - p.x(), mm->realCurrentY() - p.y()) < 0.01; },
                       5000);
    }
    // Where the controller sensed the edges, in order.
    QList<QPointF> sensed()
    {
        QList<QPointF> out;
        static const QRegularExpression found(QStringLiteral("^edge found (\\S+) (\\S+)$"));
        for (const QString &e : m_sim.hcEventTexts()) {
            const QRegularExpressionMatch m = found.match(e);
            if (m.hasMatch())
                out << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
        return out;
    }
    // X and Y stand still, the head is docked, laser and gas are off.
    void checkMachineAtRest()
    {
        KMotionManager *mm = KMotionManager::instance();
        for (int axis : {mm->getXAxisNum(), mm->getYAxisNum()})
            QTRY_VERIFY_WITH_TIMEOUT(m_sim.query(QStringLiteral("#%1MS").arg(axis).toLatin1()).toInt() & 0x10, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.hcValue("docked"), 1.0, 5000);
        QCOMPARE(m_sim.hcValue("edge_running"), 0.0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QCOMPARE(m_sim.reset("i10=1000;card2=1;hc.homed=1;hc.delay.follow=100;hc.delay.lift=100"), 0);
        m_sim.setClock(2);
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setSoftwareLimitation(false);
        s->setHeightControllerType(0);
        s->setChcJumpSpeed(200);
        s->setPlaceWidth(600);
        s->setPlaceHeight(600);
        s->setFindEdgeLongsideRatio(0.5);
        s->setFindEdgeSpeed(400);
        s->setFindEdgeLowSpeed(5);
        s->setFindEdgeFollowHeight(1);
        s->setFindEdgeSensitive(0.2);
        s->setJogSpeedX(120);
        s->setJogSpeedY(110);
        s->setJogSpeedZ(20);
        s->setJogAcc(2000);
        QVERIFY(loadMccLibrary() >= -2 && mccLibraryReady());
        KHeightController *h = KHeightController::instance();
        h->setConnectDelay(0);
        h->init(0);
        QTRY_VERIFY_WITH_TIMEOUT(h->ConnTimeOut() > 0 && h->connectState(), 10000);
    }

    void cleanupTestCase() { KHeightController::instance()->deInit(); }

    void init()
    {
        process()->setEdgeSearchTimeout(120000);
        m_sim.hcFault("edge_overtravel", 0);
        KUserSetting *s = KUserSetting::instance();
        s->setFindEdgeFollowHeight(1);
        s->setIsPlaceInit(0);
        s->setPlaceAngle(0.5);
    }

    // The sheet turned by the angle (counter-clockwise, y up), the search
    // started inside its lower-left corner.
    void sheetAngle_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::newRow("square") << 0.0;
        QTest::newRow("turned 1 degree") << 1.0;
        QTest::newRow("turned -1 degree") << -1.0;
        QTest::newRow("turned 2 degrees") << 2.0;
    }
    void sheetAngle()
    {
        QFETCH(double, degrees);
        KUserSetting *s = KUserSetting::instance();
        placeSheet(degrees);
        const QPointF p0 = kCorner + kInset * bottomDir(degrees) + kInset * leftDir(degrees);
        QVERIFY(headTo(p0));
        m_sim.hcClearEvents();
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::AutoFindEdge), QString());

        const QList<QPointF> found = process()->edgePoints();
        QCOMPARE(found.size(), 4);
        const QList<QPointF> atController = sensed();
        QCOMPARE(atController.size(), 4);
        // Two points on the left edge, two on the bottom one; each where the
        // controller sensed the edge, less what the axis ran on before the
        // program saw it.
        for (int i = 0; i < 4; ++i) {
            const QPointF dir = i < 2 ? leftDir(degrees) : bottomDir(degrees);
            QVERIFY2(offLine(atController[i], dir) < 0.02, qPrintable(QString::number(offLine(atController[i], dir))));
            QVERIFY2(offLine(found[i], dir) < 1.0, qPrintable(QStringLiteral("probe %1 is %2 mm off its edge")
                                                                 .arg(i + 1)
                                                                 .arg(offLine(found[i], dir))));
        }
        // probes 1 and 3 from the start, 2 and 4 half the sheet up and right
        QVERIFY(std::fabs(found[0].y() - p0.y()) < 1.0);
        QVERIFY(std::fabs(found[1].y() - (p0.y() + 300)) < 10.5);
        QVERIFY(std::fabs(found[2].x() - p0.x()) < 1.0);
        QVERIFY(std::fabs(found[3].x() - (p0.x() + 300)) < 10.5);
        const double expected = degrees * M_PI / 180.0;
        // The program reads the head's position some polls after the edge;
        // the two probes of an edge differ in that by well under a millimetre.
        QVERIFY2(std::fabs(s->placeAngle() - expected) < 2.5e-3,
                 qPrintable(QStringLiteral("%1 for %2").arg(s->placeAngle(), 0, 'g', 8).arg(expected, 0, 'g', 8)));
        QCOMPARE(s->isPlaceInit(), 1.0);
        // the controller's own points give the angle exactly
        double exact = 0;
        QVERIFY(KCuttingProcess::edgeFindingAngle(atController[0], atController[1], atController[2], atController[3],
                                                  &exact));
        QVERIFY2(std::fabs(exact - expected) < 1e-4, qPrintable(QString::number(exact, 'g', 10)));

        // Back at the start with the settings' jog speeds.
        KMotionManager *mm = KMotionManager::instance();
        QVERIFY(std::hypot(mm->realCurrentX() - p0.x(), mm->realCurrentY() - p0.y()) < 10.0);
        const QStringList log = m_sim.commandLog();
        QVERIFY(log.contains(QStringLiteral("close buffer")));
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^2:(\\^PRT_)?14;1000;200;$"))).size(), 4);
        const int x = mm->getXAxisNum();
        // the last jog speed of X is the settings' one again
        const QStringList speedsOfX = log.filter(QRegularExpression(QStringLiteral("^I") + QString::number(x) + "24="));
        QVERIFY(!speedsOfX.isEmpty());
        QVERIFY2(speedsOfX.last().startsWith(QStringLiteral("I") + QString::number(x) + "24=120"),
                 qPrintable(speedsOfX.join(QLatin1Char(' '))));
        QVERIFY(!log.filter(QRegularExpression(QStringLiteral("^#%1[jJ]-").arg(x))).isEmpty());
        checkMachineAtRest();
    }

    // Searches that cannot end: each ends with its message, stores nothing
    // and leaves the machine at rest with the head lifted.
    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("no edge within the travel") << "limit" << "寻边失败：行程内未找到板材边缘";
        QTest::newRow("stop during the search") << "stop" << "寻边停止";
        QTest::newRow("stop while settling") << "stop settling" << "寻边停止";
        QTest::newRow("nothing under the nozzle: time-out") << "off sheet" << "寻边失败：等待到达板面超时";
        QTest::newRow("probe time-out") << "slow" << "寻边失败：寻边超时";
        QTest::newRow("over-travel") << "overtravel" << "寻边失败：z轴超行程报警";
        QTest::newRow("search refused") << "refused" << "寻边失败：寻边未能正常开启";
    }
    void failures()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        KUserSetting *s = KUserSetting::instance();
        KMotionManager *mm = KMotionManager::instance();
        placeSheet(0);
        QPointF p0 = kCorner + QPointF(40, 40);
        if (how == "off sheet")
            p0 = kCorner - QPointF(40, 40);
        QVERIFY(headTo(p0));
        if (how == "off sheet")
            process()->setEdgeSearchTimeout(1500);
        if (how == "slow")
            process()->setEdgeSearchTimeout(2000); // 40 mm at 10 mm/s take 4 s
        if (how == "overtravel")
            m_sim.hcFault("edge_overtravel", 1);
        if (how == "refused")
            s->setFindEdgeFollowHeight(std::nan(""));
        m_sim.hcClearEvents();
        m_sim.clearLog();
        const int x = mm->getXAxisNum();
        const QString result = runModeJob(CuttingModeType::AutoFindEdge, 60000, [&] {
            if (how == "stop settling") {
                QVERIFY(waitFor([&] { return m_sim.hcValue("edge_running") == 1.0; }, 5000));
                process()->setStopFlag(true);
            } else if (how == "stop" || how == "limit") {
                // once the head jogs towards the edge
                QVERIFY(waitFor([&] { return (m_sim.query(QStringLiteral("#%1MS").arg(x).toLatin1()).toInt() & 0x10) == 0; },
                                10000));
                QTest::qWait(300);
                if (how == "stop")
                    process()->setStopFlag(true);
                else
                    QCOMPARE(m_sim.motorFault(x, "limit_touch", -1), 0);
            }
        });
        QCOMPARE(result, message);
        QCOMPARE(s->isPlaceInit(), 0.0);
        QCOMPARE(s->placeAngle(), 0.5);
        QVERIFY(sensed().isEmpty());
        if (how == "refused")
            QVERIFY(m_sim.commandLog().filter(QRegularExpression(QStringLiteral("^2:(\\^PRT_)?14;"))).isEmpty());
        // the handler stops X and Y whatever happened
        const QStringList log = m_sim.commandLog();
        QVERIFY(!log.filter(QRegularExpression(QStringLiteral("^#%1[jJ](S|/)").arg(x))).isEmpty());
        m_sim.hcFault("edge_overtravel", 0);
        m_sim.hcFault("status_alarms", 0);
        KHeightController::instance()->resetAlarm();
        checkMachineAtRest();
    }
};

QTEST_GUILESS_MAIN(TestEdgeFinding)
#include "test_edgefinding.moc"
