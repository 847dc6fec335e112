// The cut loop's other stage forms on the simulated card: cube faces cut on
// the W/Y coordinate system around the W axis centre (and the sheet units
// between them back on X/Y), the parameter stages of double interpolation
// with the zone's head, the follow speed of a pierce level change, and the
// vision correction of unit paths under a two-mark alignment.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "cutjobfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kTolerance = 0.02;

// The traced pieces by their ends, for a failure message.
std::string describe(const std::vector<mccsim::Path> &pieces)
{
    std::string out;
    for (const mccsim::Path &p : pieces) {
        if (p.empty())
            continue;
        out += " [(" + std::to_string(p.front().x) + "," + std::to_string(p.front().y) + ")..("
               + std::to_string(p.back().x) + "," + std::to_string(p.back().y) + ") " + std::to_string(p.size())
               + " points]";
    }
    return out;
}

// The closed square the laser should travel for square(x, y, size).
mccsim::Path squarePath(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

QString journalText() { return KDeviceJournal::entries().join(QLatin1Char('|')); }

// The follow-ons (not the follow-offs) in journal entries.
int followOns(const QStringList &list)
{
    int n = 0;
    for (const QString &e : list)
        n += e.startsWith(QLatin1String("height follow ")) && e != QLatin1String("height follow off") ? 1 : 0;
    return n;
}

// The card commands that start with prefix, in order.
QStringList commandsStarting(const QStringList &log, const QString &prefix)
{
    QStringList out;
    for (const QString &c : log) {
        if (c.startsWith(prefix))
            out << c;
    }
    return out;
}

} // namespace

using namespace cutjob;

class TestCutForms : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(100.0);
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 1, 60.0);
    }

    void cleanup()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIsCutCube(false);
        s->setEnableDoubleInterp(false);
        s->setCurrentXAxisIndex(0);
        s->setCurrentPlatformIndex(0);
        s->setIsEnableVision(false);
        KCutter::instance()->setHlxlFixHeightCut(false);
        KCuttingManager::instance()->clearVisionAlignment();
        KMotorBuffer::instance()->setCurrentLaser(0);
    }

    // A cube job: the faces (state bit 30) are cut on the W/Y system, their
    // paths moved onto the W axis centre, with X at the face's centre; the
    // first face after sheet work starts from W's centre, a later one from
    // its own start. The sheet unit after them is cut on X/Y with W back at
    // its centre. With constant height cutting a face gets no follow-on of
    // its own.
    void cubeFace_data()
    {
        QTest::addColumn<bool>("fixHeight");
        QTest::newRow("following") << false;
        QTest::newRow("constant height") << true;
    }
    void cubeFace()
    {
        QFETCH(bool, fixHeight);
        KUserSetting *s = KUserSetting::instance();
        s->setIsCutCube(true);
        s->setIsEnableCubeAndSheetIntegrated(false);
        s->setWAxisMainMoterNum(5);
        s->setCutCubeWCenterPosition(4);
        KDeviceConfig::instance()->countNumeratorSetAt(5, 1000);
        KDeviceConfig::instance()->countDenominatorSetAt(5, 1);
        KMotionManager::instance()->setAxisReflect();
        KCutter::instance()->setHlxlFixHeightCut(fixHeight);
        // both faces are centred on x 110, so W's centre 4 is 106 to the left
        const KEntityHandle firstFace = line(QPointF(110, 10), QPointF(110, 30));
        const KEntityHandle secondFace = square(100, 40, 20);
        for (const KEntityHandle &f : {firstFace, secondFace})
            f->state |= (1u << 30);
        const KEntityHandle sheet = square(10, 10, 10);
        placeJob({firstFace, secondFace, sheet});
        m_sim.clearTraces();
        m_sim.clearLog();
        KDeviceJournal::clear();
        QCOMPARE(runCutJob(), QString());

        const std::vector<mccsim::Path> expected{{{4, 10}, {4, 30}}, squarePath(100 - 106, 40, 20),
                                                 squarePath(10, 10, 10)};
        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        const mccsim::TraceMatch match = mccsim::comparePaths(traced, expected, kTolerance);
        QVERIFY2(match.ok, (match.why + describe(traced)).c_str());

        const QStringList log = m_sim.commandLog();
        // X went to the faces' centre, W to its centre for the sheet unit
        QVERIFY2(!commandsStarting(log, QStringLiteral("#1j=110000")).isEmpty(), qPrintable(log.join(' ')));
        QVERIFY2(log.indexOf(QRegularExpression(QStringLiteral("#5j=4000A.*"))) > 0,
                 qPrintable(log.filter(QStringLiteral("#5")).join(' ')));
        // the coordinate systems: the job's X/Y, the faces' W/Y, X/Y again
        const QStringList systems = commandsStarting(log, QStringLiteral("CSD1"));
        QVERIFY2(systems.size() == 3, qPrintable(systems.join(' ')));
        QVERIFY(systems.at(0).contains(QLatin1String("#1Y")));
        QVERIFY(systems.at(1).contains(QLatin1String("#5Y")));
        QVERIFY(systems.at(2).contains(QLatin1String("#1Y")));

        // follow-ons before the first face's motion: its follow at cutting
        // height (not with constant height) and the height step's follow
        const QStringList journal = KDeviceJournal::entries();
        const int firstMotion = journal.indexOf(QStringLiteral("motion"));
        QVERIFY(firstMotion > 0);
        QCOMPARE(followOns(journal.mid(0, firstMotion)), fixHeight ? 1 : 2);
        for (const KEntityHandle &e : {firstFace, secondFace, sheet})
            QVERIFY(e->testState(KEntity::CutDoneState));
        checkSafeEnd(m_sim);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Double interpolation: the stages run no hooks; the zone's head gets
    // its speed, its analog power (power / 10 on its channel, 0 after the
    // unit) and its laser codes.
    void doubleInterpolation_data()
    {
        QTest::addColumn<int>("xIndex");
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("power"); // analog command of the unit
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("head");
        QTest::newRow("zone 0, first head") << 0 << 0 << "#3D4.000000" << "#3D0.000000" << "G06D80.000000" << 1;
        QTest::newRow("zone 3, second head") << 1 << 1 << "#4D6.000000" << "#4D0.000000" << "G06D100.000000" << 2;
    }
    void doubleInterpolation()
    {
        QFETCH(int, xIndex);
        QFETCH(int, platform);
        QFETCH(QString, power);
        QFETCH(QString, off);
        QFETCH(QString, speed);
        QFETCH(int, head);
        KUserSetting *s = KUserSetting::instance();
        s->setXPlatformAxisMainMoterNum(6);
        s->setYPlatformAxisMainMoterNum(7);
        for (int m : {6, 7}) {
            KDeviceConfig::instance()->countNumeratorSetAt(m, 1000);
            KDeviceConfig::instance()->countDenominatorSetAt(m, 1);
        }
        s->setDaLaserOnNum(3);
        s->setDaLaserOnNum_2(4);
        s->setEnableDoubleInterp(true);
        s->setIsDoubleInterpMode(false);
        s->setCurrentXAxisIndex(xIndex);
        s->setCurrentPlatformIndex(platform);
        KMotionManager::instance()->setAxisReflect();
        setLayerEntry<double>(&KProcessParameterBase::lineSpeed_platfrom1,
                              &KProcessParameterBase::setLineSpeed_platfrom1, 1, 80.0);
        setLayerEntry<double>(&KProcessParameterBase::laserPower_platfrom1,
                              &KProcessParameterBase::setLaserPower_platfrom1, 1, 40.0);
        placeJob({square(10, 10, 10)});
        m_sim.clearTraces();
        m_sim.clearLog();
        KDeviceJournal::clear();
        const QString message = runCutJob();
        s->setEnableDoubleInterp(false);
        s->setCurrentXAxisIndex(0);
        s->setCurrentPlatformIndex(0);
        KMotionManager::instance()->setAxisReflect();
        QCOMPARE(message, QString());

        const QStringList log = m_sim.commandLog();
        const int on = log.indexOf(power);
        const int offAt = log.indexOf(off);
        QVERIFY2(on >= 0 && offAt > on, qPrintable(log.join(' ')));
        QVERIFY(log.contains(speed));
        const QStringList journal = KDeviceJournal::entries();
        for (const char *hook : {"hook 起始参数设置", "hook 切割前设置参数", "hook 切割后设置参数", "hook 结束参数设置"})
            QVERIFY2(!journal.contains(QString::fromUtf8(hook)), qPrintable(journalText()));
        QVERIFY(journal.contains(QStringLiteral("hook 切割前")));
        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, head);
        const mccsim::TraceMatch match = mccsim::comparePaths(traced, {squarePath(10, 10, 10)}, kTolerance);
        QVERIFY2(match.ok, match.why.c_str());
        QVERIFY(m_sim.laserTrace(1, 3 - head).empty());
        checkSafeEnd(m_sim);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void zoneIndex_data()
    {
        QTest::addColumn<int>("xIndex");
        QTest::addColumn<int>("platform");
        QTest::addColumn<int>("zone");
        QTest::newRow("X1Y1") << 0 << 0 << 0;
        QTest::newRow("X2Y1") << 1 << 0 << 1;
        QTest::newRow("X1Y2") << 0 << 1 << 2;
        QTest::newRow("X2Y2") << 1 << 1 << 3;
        QTest::newRow("other indices name the second axes") << 7 << -2 << 3;
    }
    void zoneIndex()
    {
        QFETCH(int, xIndex);
        QFETCH(int, platform);
        QFETCH(int, zone);
        KUserSetting::instance()->setCurrentXAxisIndex(xIndex);
        KUserSetting::instance()->setCurrentPlatformIndex(platform);
        QCOMPARE(KCuttingProcess::platformZoneIndex(), zone);
    }

    // The height controller's speed for a change to a pierce level.
    void followSpeed_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("speed");
        QTest::newRow("the layer's own pierce level") << 2 << true << 500.0 << 2.0 << 33.0;
        QTest::newRow("jump level") << 3 << true << 500.0 << 2.0 << 33.0;
        QTest::newRow("level 1 over its time") << 1 << true << 500.0 << 2.0 << 4.0;
        QTest::newRow("level 1 without follow time") << 1 << false << 500.0 << 2.0 << 33.0;
        QTest::newRow("time floored at 100 ms") << 1 << true << 10.0 << 2.0 << 20.0;
        QTest::newRow("speed capped at 100") << 1 << true << 100.0 << 50.0 << 100.0;
        QTest::newRow("negative distance") << 1 << true << 1000.0 << -3.0 << 3.0;
        QTest::newRow("cutting height: nozzle heights") << 0 << true << 1000.0 << 99.0 << 2.5;
        QTest::newRow("no number") << 1 << true << 1000.0 << std::nan("") << 33.0;
        QTest::newRow("level out of range") << 9 << true << 1000.0 << 2.0 << 33.0;
    }
    void followSpeed()
    {
        QFETCH(int, level);
        QFETCH(bool, enabled);
        QFETCH(double, time);
        QFETCH(double, distance);
        QFETCH(double, speed);
        KUserSetting::instance()->setChcJumpSpeed(33);
        KProcessParameterData d = KProcessParameter::instance()->snapshot();
        d.punchLevel[1] = 2;
        d.isEnabledFollowTime1[1] = enabled;
        d.followTime1[1] = time;
        d.isEnabledFollowTime2[1] = enabled;
        d.followTime2[1] = time;
        d.nozzleHeight1[1] = 3.5;
        d.nozzleHeight[1] = 1.0;
        KCuttingProcess p;
        p.setSnapshot(d, KCurseManager::instance()->snapshot());
        QCOMPARE(p.followMoveSpeed(level, 1, distance), speed);
    }

    // Two-mark alignment: the drawing's marks map onto the measured ones,
    // and so does every point of a unit path between them.
    void twoMarkAlignment_data()
    {
        QTest::addColumn<QPointF>("d0");
        QTest::addColumn<QPointF>("d1");
        QTest::addColumn<QPointF>("m0");
        QTest::addColumn<QPointF>("m1");
        QTest::newRow("shifted") << QPointF(0, 0) << QPointF(100, 0) << QPointF(5, -3) << QPointF(105, -3);
        QTest::newRow("turned a quarter") << QPointF(0, 0) << QPointF(100, 0) << QPointF(50, -50) << QPointF(50, 50);
        QTest::newRow("turned a little and shifted")
            << QPointF(10, 10) << QPointF(110, 10) << QPointF(12, 8) << QPointF(111.99, 12.47);
    }
    void twoMarkAlignment()
    {
        QFETCH(QPointF, d0);
        QFETCH(QPointF, d1);
        QFETCH(QPointF, m0);
        QFETCH(QPointF, m1);
        KCuttingManager *cm = KCuttingManager::instance();
        KUserSetting::instance()->setIsEnableVision(true);
        cm->finishVisionAlignment({m0, m1}, {d0, d1}, QTransform());
        QVERIFY(cm->isVisionAligned());
        QVERIFY(cm->isTwoMarkAlignment());
        KCutPath path;
        path.append(KEdge::makeLine(d0, d1));
        const KCutPath mapped = cm->transformCutPath(path);
        QVERIFY(!mapped.isEmpty());
        const QPointF a = mapped.first().startPoint(), b = mapped.last().endPoint();
        // the measured marks need not be exactly as far apart as the
        // drawing's: each end is off by half the difference at most
        const double slack = 0.5 * std::fabs(QLineF(m0, m1).length() - QLineF(d0, d1).length()) + 1e-3;
        QVERIFY2(QLineF(a, m0).length() < slack, qPrintable(QStringLiteral("%1,%2").arg(a.x()).arg(a.y())));
        QVERIFY2(QLineF(b, m1).length() < slack, qPrintable(QStringLiteral("%1,%2").arg(b.x()).arg(b.y())));
        for (const KEdge &e : mapped)
            QVERIFY(!e.isArc());
    }

    // No correction without vision, without an alignment, or for marks that
    // give none; an alignment without two marks and without a camera keeps
    // the points.
    void noCorrection()
    {
        KCuttingManager *cm = KCuttingManager::instance();
        KCutPath arc;
        arc.append(KEdge::makeArc(QPointF(0, 0), 5, 0, M_PI));
        KUserSetting::instance()->setIsEnableVision(false);
        cm->finishVisionAlignment({{1, 1}, {11, 1}}, {{0, 0}, {10, 0}}, QTransform());
        QCOMPARE(cm->transformCutPath(arc).size(), arc.size());
        KUserSetting::instance()->setIsEnableVision(true);
        cm->clearVisionAlignment();
        QVERIFY(cm->transformCutPath(arc).first().isArc());
        // refused marks change nothing
        const QPointF offset = cm->visionOffset();
        QVERIFY(!cm->computeVisionTransform({{0, 0}}, {{0, 0}, {1, 0}}));
        QVERIFY(!cm->computeVisionTransform({{0, 0}, {std::nan(""), 0}}, {{0, 0}, {1, 0}}));
        QVERIFY(!cm->computeVisionTransform({{0, 0}, {1, 0}}, {}));
        QCOMPARE(cm->visionOffset(), offset);
        // three marks: the camera's fit, absent here
        cm->finishVisionAlignment({{0, 0}, {1, 0}, {2, 2}}, {{0, 0}, {1, 0}, {2, 2}}, QTransform());
        QVERIFY(cm->isVisionAligned());
        QVERIFY(!cm->isTwoMarkAlignment());
        const KCutPath kept = cm->transformCutPath(arc);
        QVERIFY(kept.size() > 1);
        QVERIFY(QLineF(kept.first().startPoint(), arc.first().startPoint()).length() < 1e-9);
        QVERIFY(QLineF(kept.last().endPoint(), arc.last().endPoint()).length() < 1e-9);
    }

    // A Cut job under a shifting alignment cuts the part where the marks
    // were measured (the run of the whole drawing, not group by group: that
    // one aligns each group itself).
    void alignedJob()
    {
        KUserSetting::instance()->setIsEnableVision(true);
        KUserSetting::instance()->setIsEnableVisionGroupMode(false);
        KCuttingManager::instance()->finishVisionAlignment({{5, -3}, {105, -3}}, {{0, 0}, {100, 0}}, QTransform());
        placeJob({square(10, 10, 10)});
        m_sim.clearTraces();
        QCOMPARE(runCutJob(), QString());
        const mccsim::TraceMatch match =
            mccsim::comparePaths(m_sim.laserTrace(1, 1), {squarePath(15, 7, 10)}, kTolerance);
        QVERIFY2(match.ok, match.why.c_str());
        checkSafeEnd(m_sim);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCutForms)
#include "test_cutforms.moc"
