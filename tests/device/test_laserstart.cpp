// The laser device's start-up with a source that answers only when the test
// lets it: init returns while the source still holds its shutter command, the
// beam is off at once, and the connection, the parameters and the closed
// shutter reach the source in that order afterwards, each result taken when
// it comes (a shutter that did not close is logged and shown as open). With
// the serial source on a simulated laser, the source counts as connected only
// once the laser has answered.

#include <QProcess>
#include <QSemaphore>
#include <QtTest>

#include <memory>

#include "klaserdevice.h"
#include "kusersetting.h"

namespace {

// A source whose shutter command waits until the test releases it.
class HeldSource : public LaserInterFace
{
public:
    struct Log
    {
        QMutex mutex;
        QStringList calls;
        QSemaphore release;
        bool gateResult = false;
        void add(const QString &c)
        {
            QMutexLocker l(&mutex);
            calls << c;
        }
        QStringList all()
        {
            QMutexLocker l(&mutex);
            return calls;
        }
    };
    explicit HeldSource(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    bool open(QString info) override
    {
        m_log->add(QStringLiteral("open ") + info);
        return true;
    }
    bool command(QString) override { return false; }
    bool setGate(bool on) override
    {
        m_log->add(QStringLiteral("gate %1 asked").arg(on));
        // Never longer than the test itself.
        const bool answered = m_log->release.tryAcquire(1, 20000);
        m_log->add(QStringLiteral("gate %1 %2").arg(on).arg(answered ? "answered" : "timed out"));
        return m_log->gateResult;
    }
    bool setRed(bool on) override { return on; }
    bool setFreq(double) override { return true; }
    bool setPower(double) override { return true; }
    bool setDuty(double) override { return true; }
    bool setFpd(double freq, double power, double duty) override
    {
        m_log->add(QStringLiteral("fpd %1 %2 %3").arg(freq).arg(power).arg(duty));
        return true;
    }
    bool laserOn(int head) override
    {
        m_log->add(QStringLiteral("on %1").arg(head));
        return true;
    }
    bool laserOff(int head) override
    {
        m_log->add(QStringLiteral("off %1").arg(head));
        return true;
    }
    bool isConnect() override { return true; }

private:
    std::shared_ptr<Log> m_log;
};

} // namespace

class TestLaserStart : public QObject
{
    Q_OBJECT

    std::shared_ptr<HeldSource::Log> m_log = std::make_shared<HeldSource::Log>();
    int m_heldIndex = -1;

private slots:
    void initTestCase()
    {
        KLaserDevice *dev = KLaserDevice::instance();
        std::shared_ptr<HeldSource::Log> log = m_log;
        dev->registerInterface(QStringLiteral("Held"), [log] { return QSharedPointer<LaserInterFace>(new HeldSource(log)); });
        m_heldIndex = 2; // its place in the name list, after "QCW150" and "Board"
    }

    void initDoesNotWaitForTheSource_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::newRow("shutter closes") << true;
        QTest::newRow("shutter stays open") << false;
    }
    void initDoesNotWaitForTheSource()
    {
        QFETCH(bool, closes);
        KUserSetting *s = KUserSetting::instance();
        KLaserDevice *dev = KLaserDevice::instance();
        QVERIFY(dev->waitIdle(5000));
        {
            QMutexLocker l(&m_log->mutex);
            m_log->calls.clear();
        }
        m_log->gateResult = !closes; // the shutter state afterwards
        s->setLaserDeviceType(m_heldIndex);
        s->setConnectType(3);
        s->setSpotLaserFreq(2000);
        s->setSpotLaserPower(40);
        s->setSpotLaserDuty(55);
        dev->setLaserGate(true);

        dev->init();
        // Start-up goes on while the source still holds the shutter command
        // (or has not been reached yet); the beam is off already.
        QVERIFY(!dev->property("isLaserOn").toBool());
        QVERIFY(!m_log->all().contains(QStringLiteral("gate 0 answered")));
        QVERIFY(!dev->laserGate());
        QTRY_VERIFY_WITH_TIMEOUT(m_log->all().contains(QStringLiteral("gate 0 asked")), 10000);
        QVERIFY(dev->property("isProcessing").toBool());

        if (!closes)
            QTest::ignoreMessage(QtWarningMsg, "关闭光闸失败");
        m_log->release.release();
        QVERIFY(dev->waitIdle(10000));
        const QStringList calls = m_log->all();
        const int open = calls.indexOf(QStringLiteral("open COM3"));
        const int fpd = calls.indexOf(QStringLiteral("fpd 2000 40 55"));
        const int asked = calls.indexOf(QStringLiteral("gate 0 asked"));
        QVERIFY2(open >= 0 && fpd > open && asked > fpd, qPrintable(calls.join(" | ")));
        QVERIFY2(calls.contains(QStringLiteral("gate 0 answered")), qPrintable(calls.join(" | ")));
        // the shutter body switches head 0 off before the command
        QVERIFY(calls.mid(fpd, asked - fpd).contains(QStringLiteral("off 0")));
        QCOMPARE(dev->laserGate(), !closes);
        QVERIFY(!dev->property("isProcessing").toBool());
        QVERIFY(dev->property("isConnect").toBool());
    }

    // The serial source at start-up on a simulated laser: connected only when
    // the laser answers, with replies tested or not; a laser that never
    // answers leaves the source unconnected and start-up ends all the same,
    // sending nothing more to it.
    void serialLaserAtStartUp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("receive");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("frames");
        const QStringList all = {"FRAME 62", "FRAME 60 2000 55 40", "FRAME 62"};
        QTest::newRow("answering, default settings") << "normal" << false << true << all;
        QTest::newRow("answering, replies tested") << "normal" << true << true << all;
        QTest::newRow("silent, replies tested") << "silent" << true << false << QStringList{"FRAME 62"};
        QTest::newRow("silent, replies not tested") << "silent" << false << false << QStringList{"FRAME 62"};
    }
    void serialLaserAtStartUp()
    {
        QFETCH(QString, mode);
        QFETCH(bool, receive);
        QFETCH(bool, connected);
        QFETCH(QStringList, frames);
        KUserSetting *s = KUserSetting::instance();
        KLaserDevice *dev = KLaserDevice::instance();
        QVERIFY(dev->waitIdle(5000));
        QProcess sim;
        sim.start(qEnvironmentVariable("VARNEX_TEST_BIN", QStringLiteral(".")) + "/seriallaser",
                  {QStringLiteral("--mode"), mode});
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY(sim.waitForReadyRead(5000) || sim.canReadLine());
        const QString port = QString::fromUtf8(sim.readLine()).trimmed();
        QVERIFY2(port.startsWith(QLatin1String("/dev/")), qPrintable(port));
        qputenv("VARNEX_COM5", port.toLocal8Bit());
        s->setLaserDeviceIsReceiveRet(receive);
        s->setLaserDeviceType(0);
        s->setConnectType(5);
        s->setSpotLaserFreq(2000);
        s->setSpotLaserPower(40);
        s->setSpotLaserDuty(55);
        dev->setLaserGate(true);

        QTest::ignoreMessage(QtInfoMsg, connected ? "QCW150 连接成功 COM5" : "QCW150 连接失败 COM5：激光器无应答");
        dev->init();
        QVERIFY(dev->waitIdle(10000));
        QCOMPARE(dev->isConnect(), connected);
        QVERIFY(!dev->laserGate());
        QVERIFY(!dev->isLaserOn());
        // What reached the laser, once the simulator has reported it all.
        sim.closeWriteChannel();
        QVERIFY(sim.waitForFinished(5000));
        QStringList seen;
        for (const QByteArray &line : sim.readAll().split('\n')) {
            if (line.startsWith("FRAME"))
                seen << QString::fromLatin1(line.trimmed());
        }
        QCOMPARE(seen, frames);

        // Back to the board source for the next tests.
        s->setLaserDeviceType(1);
        dev->setLaserGate(false);
        qunsetenv("VARNEX_COM5");
    }
};

QTEST_MAIN(TestLaserStart)
#include "test_laserstart.moc"
