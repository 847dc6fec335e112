// Cut jobs with the simulated peers present: the height controller on card 2
// follows and pierces in stages as the job asks, the serial laser receives
// each layer's parameters, and the device operations switch gas, laser gate,
// red light and following on the peers. Every job ends with the laser and gas
// off, the controller lifted and the card's unknown-command list empty.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "device/kairdevice.h"
#include "device/kheightcontroller.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "motion/bufferlink.h"
#include "motion/kmcclibrary.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

KEntityHandle square(double x, double y, double size, int layer)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size),
                             QPointF(x, y)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(layer, false);
    return e;
}

template <typename T>
void setLayerEntry(const QList<T> &(KProcessParameterBase::*get)() const, void (KProcessParameterBase::*set)(const QList<T> &),
                   int layer, T value)
{
    KProcessParameter *pp = KProcessParameter::instance();
    QList<T> l = (pp->*get)();
    l[layer] = value;
    (pp->*set)(l);
}

// The simulated serial laser on a pseudo-terminal, reachable as COM7.
class SerialPeer
{
public:
    SerialPeer()
    {
        proc.start(qEnvironmentVariable("VARNEX_TEST_BIN", QStringLiteral(".")) + "/seriallaser", QStringList());
        if (!proc.waitForStarted(5000))
            return;
        name = nextLine(5000);
        qputenv("VARNEX_COM7", name.toLocal8Bit());
    }
    ~SerialPeer()
    {
        proc.closeWriteChannel();
        if (!proc.waitForFinished(3000)) {
            proc.kill();
            proc.waitForFinished(3000);
        }
        qunsetenv("VARNEX_COM7");
    }
    bool ready() const { return name.startsWith(QLatin1String("/dev/")); }
    QString nextLine(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!proc.canReadLine()) {
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0 || !proc.waitForReadyRead(left))
                break;
        }
        return proc.canReadLine() ? QString::fromUtf8(proc.readLine()).trimmed() : QString();
    }
    // Every frame reported so far.
    QStringList frames()
    {
        QStringList out;
        for (QString l = nextLine(300); !l.isEmpty(); l = nextLine(300)) {
            if (l.startsWith(QLatin1String("FRAME")))
                out << l;
        }
        return out;
    }

    QProcess proc;
    QString name;
};

} // namespace

class TestCutJobDevices : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    KDocument *document() { return KDocument::currentDocument(); }

    void placeJob(const QList<KEntityHandle> &list)
    {
        for (const KEntityHandle &e : document()->entities())
            document()->removeEntity(e, false);
        int n = 1;
        for (const KEntityHandle &e : list) {
            e->order = n++;
            document()->addEntity(e, true);
        }
    }

    QString runJob()
    {
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        if (!ended.wait(120000) && ended.isEmpty()) {
            cutter->stop();
            ended.wait(20000);
            return QStringLiteral("<time-out>");
        }
        return ended.first().first().toString();
    }

    void checkSafeEnd()
    {
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        QVERIFY(!KLaserDevice::instance()->isLaserOn());
        QVERIFY(!KAirDevice::instance()->isAirOn());
        QVERIFY(!KCutter::instance()->isRunning());
        // the head is lifted off the sheet
        QCOMPARE(m_sim.hcValue("following"), 0.0);
        QTRY_COMPARE(m_sim.hcValue("docked"), 1.0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The controller's events with their lengths, without card times, and
    // only those of the kinds named.
    QStringList events(const QStringList &kinds)
    {
        QStringList out;
        for (const QString &e : m_sim.hcEventTexts()) {
            for (const QString &k : kinds) {
                if (e.startsWith(k + ' ') || e == k)
                    out << e;
            }
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QCOMPARE(m_sim.reset("i10=1000;card2=1;hc.homed=1"), 0);
        m_sim.setClock(20);
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setSplineToPolylineTol(0.01);
        s->setEnableGlobleFocus(false);
        s->setSoftwareLimitation(false);
        s->setIsRepeateCut(false);
        s->setCutAfterAutoReturned(false);
        s->setOnlyCutSelected(false);
        s->setUpperInterpolartion(false);
        s->setHeightControllerType(0);
        s->setChcJumpSpeed(200);
        s->setGlobleFollowHeight(20);
        s->setIsConstFollowHeight(false);
        for (int layer : {1, 2}) {
            setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, layer, 100.0);
            setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, layer,
                                  layer == 1 ? 60.0 : 80.0);
            setLayerEntry<double>(&KProcessParameterBase::nozzleHeight, &KProcessParameterBase::setNozzleHeight,
                                  layer, layer == 1 ? 1.0 : 1.5);
        }
        // layer 1 pierces in two stages, layer 2 not at all
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 2);
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 2, 0);
        setLayerEntry<double>(&KProcessParameterBase::nozzleHeight1, &KProcessParameterBase::setNozzleHeight1, 1, 8.0);
        setLayerEntry<double>(&KProcessParameterBase::nozzleHeight2, &KProcessParameterBase::setNozzleHeight2, 1, 4.0);
        setLayerEntry<double>(&KProcessParameterBase::stopTime1, &KProcessParameterBase::setStopTime1, 1, 40.0);
        setLayerEntry<double>(&KProcessParameterBase::stopTime2, &KProcessParameterBase::setStopTime2, 1, 40.0);

        QVERIFY(loadMccLibrary() >= -2 && mccLibraryReady());
        KHeightController *h = KHeightController::instance();
        h->setConnectDelay(0);
        h->init(0);
        QElapsedTimer t;
        t.start();
        while (!(h->ConnTimeOut() > 0 && h->connectState()) && t.elapsed() < 10000)
            QTest::qWait(10);
        QVERIFY(h->connectState());
        // the cut command needs the controller's axis homed, as polled
        QTRY_COMPARE(h->ReturnZeroFinish(), 1);
    }

    void cleanupTestCase() { KHeightController::instance()->deInit(); }

    // The job lifts the head first, pierces layer 1's contour in two stages
    // (8 and 4 mm), follows at each layer's nozzle height while cutting and
    // lifts at the end.
    void followAndPierce()
    {
        placeJob({square(20, 20, 10, 1), square(50, 20, 10, 2)});
        m_sim.clearLog();
        m_sim.hcClearEvents();
        QCOMPARE(runJob(), QString());
        const QStringList follows = events({"follow", "in place", "lift"});
        const QString seen = follows.join(QLatin1String(" | "));
        // "follow <gap> <speed>" in thousandths; each follow settles
        auto settled = [&](int gap) {
            const int f = follows.indexOf(QStringLiteral("follow %1 200000").arg(gap));
            return f >= 0 && follows.indexOf(QStringLiteral("in place %1").arg(gap), f) > f ? f : -1;
        };
        QVERIFY2(follows.value(0) == QLatin1String("lift 200000"), qPrintable(seen));
        const int stage1 = settled(8000), stage2 = settled(4000), cut1 = settled(1000), cut2 = settled(1500);
        QVERIFY2(stage1 > 0 && stage2 > 0 && cut1 > 0 && cut2 > 0, qPrintable(seen));
        // both pierce stages before the first contour's cutting height, the
        // second contour (not pierced in stages) after it
        QVERIFY2(stage1 < cut1 && stage2 < cut1 && cut1 < cut2, qPrintable(seen));
        QCOMPARE(follows.count(QStringLiteral("follow 8000 200000")), 1);
        QCOMPARE(follows.count(QStringLiteral("follow 4000 200000")), 1);
        QCOMPARE(follows.last(), QStringLiteral("lift 200000"));
        // the limit counters were read at the start
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("2:i8011")));
        checkSafeEnd();
    }

    // With follow times the pierce levels and the return to cutting height
    // move at distance over time: level 1 (8 mm) over the second follow time,
    // cutting height (8 mm down to 1) over the first; the top level and the
    // final follow go at jump speed.
    void followTimesSetTheSpeeds()
    {
        setLayerEntry<bool>(&KProcessParameterBase::isEnabledFollowTime1, &KProcessParameterBase::setIsEnabledFollowTime1,
                            1, true);
        setLayerEntry<double>(&KProcessParameterBase::followTime1, &KProcessParameterBase::setFollowTime1, 1, 1000.0);
        setLayerEntry<bool>(&KProcessParameterBase::isEnabledFollowTime2, &KProcessParameterBase::setIsEnabledFollowTime2,
                            1, true);
        setLayerEntry<double>(&KProcessParameterBase::followTime2, &KProcessParameterBase::setFollowTime2, 1, 2000.0);
        placeJob({square(20, 20, 10, 1)});
        m_sim.hcClearEvents();
        const QString message = runJob();
        setLayerEntry<bool>(&KProcessParameterBase::isEnabledFollowTime1, &KProcessParameterBase::setIsEnabledFollowTime1,
                            1, false);
        setLayerEntry<bool>(&KProcessParameterBase::isEnabledFollowTime2, &KProcessParameterBase::setIsEnabledFollowTime2,
                            1, false);
        QCOMPARE(message, QString());
        const QStringList follows = events({"follow"});
        const QString seen = follows.join(QLatin1String(" | "));
        const int top = follows.indexOf(QStringLiteral("follow 4000 200000"));
        const int level1 = follows.indexOf(QStringLiteral("follow 8000 4000"));
        const int down = follows.indexOf(QStringLiteral("follow 1000 7000"));
        QVERIFY2(top >= 0 && level1 > top && down > level1, qPrintable(seen));
        QCOMPARE(follows.value(down + 1), QStringLiteral("follow 1000 200000"));
        checkSafeEnd();
    }

    // A limit touched while cutting ends the job with its message.
    void limitTouchedWhileCutting()
    {
        placeJob({square(20, 20, 10, 2), square(50, 20, 10, 2), square(80, 20, 10, 2)});
        m_sim.clearLog();
        QCOMPARE(m_sim.hcDelay("follow", 20000), 0); // a second each follow
        QTimer::singleShot(300, [this] { m_sim.hcFault("limit_negative", 1); });
        const QString message = runJob();
        QCOMPARE(message, QStringLiteral("切割时调高器异常：负限位被异常触发，请检查熔渣或是否产生"));
        QCOMPARE(m_sim.hcDelay("follow", 300), 0);
        checkSafeEnd();
    }

    // A controller that was linked and is lost in the middle of a job ends
    // the job through its failure path: laser, gas and buffer off, the cause
    // warned and the job's message, the head lifted when the controller still
    // takes the lift, else a warning that it was not. The job does not cut
    // on without following, neither at the next wait nor along the contour
    // it is cutting.
    void lostControllerEndsTheJob_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("whileCutting");
        QTest::addColumn<bool>("lifted");
        QTest::newRow("silent while following") << QByteArray("silent") << -1 << false << false;
        QTest::newRow("link reported down while following") << QByteArray("link_flag") << 0 << false << true;
        QTest::newRow("silent while cutting a contour") << QByteArray("silent") << -1 << true << false;
    }

    void lostControllerEndsTheJob()
    {
        QFETCH(QByteArray, fault);
        QFETCH(int, value);
        QFETCH(bool, whileCutting);
        QFETCH(bool, lifted);
        KHeightController *h = KHeightController::instance();
        const KEntityHandle contour = square(20, 20, whileCutting ? 100 : 10, 2);
        placeJob({contour, square(150, 20, 10, 2)});
        // a contour that takes seconds to cut, or follows that take a second
        if (whileCutting)
            setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, 2, 5.0);
        else
            QCOMPARE(m_sim.hcDelay("follow", 20000), 0);
        QSignalSpy warnings(h, &KHeightController::notifyWarning);
        QTimer trigger;
        trigger.setInterval(5);
        QObject::connect(&trigger, &QTimer::timeout, [&] {
            if (whileCutting && m_sim.query("laser") == QLatin1String("0,0"))
                return;
            m_sim.hcFault(fault, value);
            trigger.stop();
        });
        if (whileCutting)
            trigger.start();
        else
            trigger.start(300);
        const QString message = runJob();
        trigger.stop();
        setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, 2, 100.0);
        QCOMPARE(m_sim.hcDelay("follow", 300), 0);
        QCOMPARE(message, KHeightController::silentText());
        QVERIFY(h->linkLost());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        QVERIFY(!KLaserDevice::instance()->isLaserOn());
        QVERIFY(!KAirDevice::instance()->isAirOn());
        QVERIFY(!KCutter::instance()->isRunning());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        if (whileCutting)
            QVERIFY(!contour->testState(KEntity::CutDoneState));
        QStringList warned;
        for (const QList<QVariant> &w : warnings)
            warned << w.at(0).toString();
        QVERIFY2(warned.contains(KHeightController::silentText()), qPrintable(warned.join(" | ")));
        const QString notLifted = QStringLiteral("调高器无应答：切割头未能抬起，请手动抬起切割头");
        QCOMPARE(warned.contains(notLifted), !lifted);
        if (lifted) {
            QTRY_COMPARE(m_sim.hcValue("following"), 0.0);
            QTRY_COMPARE(m_sim.hcValue("docked"), 1.0);
        }
        // linked again, the controller is no longer lost
        m_sim.hcFault(fault, fault == "link_flag" ? 1 : 0);
        h->reconnect();
        QTRY_VERIFY_WITH_TIMEOUT(h->connectState() && h->isConnect() && !h->linkLost(), 10000);
        h->followOff();
        QTRY_COMPARE(m_sim.hcValue("docked"), 1.0);
    }

    // With the serial laser each layer's power reaches the laser before its
    // contour is cut.
    void serialLaserPerLayer()
    {
        SerialPeer peer;
        QVERIFY(peer.ready());
        KLaserDevice *laser = KLaserDevice::instance();
        QVERIFY(laser->switchInterface(QStringLiteral("QCW150")));
        laser->connect(QStringLiteral("COM7"));
        QVERIFY(laser->waitIdle());
        QVERIFY(laser->isConnect());
        peer.frames();
        placeJob({square(20, 20, 10, 1), square(50, 20, 10, 2), square(80, 20, 10, 1)});
        m_sim.clearLog();
        const QString message = runJob();
        QVERIFY(laser->waitIdle());
        laser->switchInterface(QStringLiteral("Board"));
        QCOMPARE(message, QString());
        QStringList powers;
        for (const QString &f : peer.frames()) {
            const QStringList parts = f.split(' ');
            if (parts.size() == 5 && parts.at(1) == QLatin1String("60")) {
                const QString p = parts.at(4);
                if (powers.isEmpty() || powers.last() != p)
                    powers << p;
            }
        }
        // 60, 80, 60 for the three contours, then the spot values at the end
        int at = 0;
        const QStringList expected = {"60", "80", "60"};
        for (const QString &p : powers) {
            if (at < expected.size() && p == expected.at(at))
                ++at;
        }
        QVERIFY2(at == expected.size(), qPrintable(powers.join(' ')));
        checkSafeEnd();
    }

    // The device operations on the peers: gas valves on the card, the laser
    // gate on the serial laser, the red light on the card, following on the
    // controller.
    void deviceOperations()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIoNormalAirOn(3);
        s->setIoRedLaserNumber(6);
        KAirDevice *air = KAirDevice::instance();
        air->switchAir(0, false);
        air->airOn(false);
        QTRY_VERIFY(m_sim.query("*GPOUT1").toInt() & (1 << 3));
        air->airOff(false);
        QTRY_VERIFY(!(m_sim.query("*GPOUT1").toInt() & (1 << 3)));

        SerialPeer peer;
        QVERIFY(peer.ready());
        KLaserDevice *laser = KLaserDevice::instance();
        QVERIFY(laser->switchInterface(QStringLiteral("QCW150")));
        laser->connect(QStringLiteral("COM7"));
        QVERIFY(laser->waitIdle());
        peer.frames();
        laser->setLaserGate(true);
        laser->setGate(false);
        laser->setLaserGate(false);
        laser->setGate(false);
        QVERIFY(laser->waitIdle());
        QCOMPARE(peer.frames(), (QStringList{"FRAME 61", "FRAME 62"}));
        laser->switchInterface(QStringLiteral("Board"));
        laser->setRedLaser(true);
        laser->setRed(false);
        QTRY_VERIFY(m_sim.query("*GPOUT1").toInt() & (1 << 6));
        laser->setRedLaser(false);
        laser->setRed(false);
        QTRY_VERIFY(!(m_sim.query("*GPOUT1").toInt() & (1 << 6)));

        KHeightController *h = KHeightController::instance();
        QVERIFY(h->followOn());
        QTRY_COMPARE(m_sim.hcValue("following"), 1.0);
        QVERIFY(h->followOff());
        QTRY_COMPARE(m_sim.hcValue("docked"), 1.0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
    // The gas pressure of each step reaches the valve's DA channel (the card's
    // analog-output trace) in the job's order: a two-layer job opens each
    // contour's gas at its layer's pressure, and a staged pierce changes the
    // pressure of the open gas for each level and back to the default for
    // the cut.
    void gasPressuresOnTheValve_data()
    {
        QTest::addColumn<QList<int>>("layers");    // one contour per entry
        QTest::addColumn<int>("punchLevel");       // of layer 1
        QTest::addColumn<QList<double>>("volts"); // air: 20 bar at 10 V
        QTest::newRow("two layers, each at its pressure") << QList<int>{1, 2} << 0 << QList<double>{2.5, 4.5};
        QTest::newRow("staged pierce at 6 and 8 bar, cut at 4") << QList<int>{1} << 2 << QList<double>{3.0, 4.0, 2.0};
    }

    void gasPressuresOnTheValve()
    {
        QFETCH(QList<int>, layers);
        QFETCH(int, punchLevel);
        QFETCH(QList<double>, volts);
        KUserSetting *s = KUserSetting::instance();
        s->setIoNormalAirOn(3);
        s->setIoNormalAirWarning(-1);
        s->setIoLowpreWarning(-1);
        s->setIoAirWarning(-1);
        s->setDaNormalAirNum(1);
        s->setNormalAirMaxValue(20);
        s->setMaxAirDa(10);
        s->setIsAirOffToClearAirPre(false);
        s->setDefaultAirPre(4);
        KAirDevice::instance()->switchAir(0, false);
        for (int layer : {1, 2}) {
            setLayerEntry<int>(&KProcessParameterBase::airType, &KProcessParameterBase::setAirType, layer, 0);
            setLayerEntry<int>(&KProcessParameterBase::airType1, &KProcessParameterBase::setAirType1, layer, 0);
            setLayerEntry<int>(&KProcessParameterBase::airType2, &KProcessParameterBase::setAirType2, layer, 0);
        }
        setLayerEntry<double>(&KProcessParameterBase::airPressure, &KProcessParameterBase::setAirPressure, 1, 5.0);
        setLayerEntry<double>(&KProcessParameterBase::airPressure, &KProcessParameterBase::setAirPressure, 2, 9.0);
        setLayerEntry<double>(&KProcessParameterBase::airPressure2, &KProcessParameterBase::setAirPressure2, 1, 6.0);
        setLayerEntry<double>(&KProcessParameterBase::airPressure1, &KProcessParameterBase::setAirPressure1, 1, 8.0);
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, punchLevel);
        QList<KEntityHandle> job;
        for (int i = 0; i < layers.size(); ++i)
            job << square(20 + 30 * i, 20, 10, layers.at(i));
        placeJob(job);
        m_sim.clearTraces();
        const QString message = runJob();
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 2);
        QCOMPARE(message, QString());
        // "<card ms> <channel> <volts>" of every "#<n>D<v>"
        QList<double> seen;
        for (const QString &l : m_sim.traceLines(1, "analog")) {
            const QStringList f = l.split(QLatin1Char(' '));
            if (f.size() == 3 && f.at(1) == QLatin1String("1"))
                seen << f.at(2).toDouble();
        }
        QCOMPARE(seen, volts);
        checkSafeEnd();
    }
};

QTEST_MAIN(TestCutJobDevices)
#include "test_cutjobdevices.moc"
