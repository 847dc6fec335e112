// The laser device with the board source on the simulated card: the texts
// of beam on and off, power on the DA channel, shutter and red pointer on
// card or extension outputs, and the facade's rules around the shutter.

#include <QSignalSpy>
#include <QtTest>

#include "klaserdevice.h"
#include "kusersetting.h"
#include "motion/motiontestkit.h"

#include <cmath>
#include <limits>

using namespace motiontest;

// Drives the shared laser device with its "Board" source and compares the texts that reach the
// simulated motion card, or the card's output words, with what each call should cause. The card
// and its manager start once, and the settings and the source are put back before each test. The
// device is one shared instance, so the beam and shutter tests set the shutter state they need
// first: setLaserGate names the wanted state, setGate carries it out, and only then may the beam
// come on. Two tests build their own Laser_Board or KLaserDevice, so that values left in the
// shared one play no part.
class TestLaserBoard : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    KLaserDevice *m_dev = nullptr;

    // The reply is a decimal number used as a bit mask, with bit n for output n. A reply that is
    // no number reads as 0, the same as all outputs off.
    int outputs() { return m_sim.query("*GPOUT1").trimmed().toInt(); }
    int extensionHigh() { return m_sim.query("*H24EXOUT1").trimmed().toInt(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startManager(m_sim, QByteArray(), 1));
        m_dev = KLaserDevice::instance();
    }

    void init()
    {
        // Put back before each test and each data row, because outputsOnExtensionBoards moves the
        // shutter and the red pointer and missingDaChannel clears the first DA channel. The 3
        // reappears as "#3D" in the expected texts; 0 means that the second head has no channel.
        KUserSetting *s = KUserSetting::instance();
        s->setDaLaserOnNum(3);
        s->setDaLaserOnNum_2(0);
        s->setIoGateNumber(5);
        s->setIoRedLaserNumber(6);
        QVERIFY(m_dev->switchInterface(QStringLiteral("Board")));
    }

    void beam_data()
    {
        QTest::addColumn<int>("head");
        QTest::addColumn<double>("power");
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("duty");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("off");
        // 50 % power becomes 5 on a DA range of 10, and the frequency is cut to whole numbers,
        // 5000.7 to 5000. Switching off closes the PWM before the DA value returns to 0.
        QTest::newRow("head 0") << 0 << 50.0 << 5000.7 << 60.0
                                << QStringList{"#3D5.000000", "SPWM MODE", "SPWM 5000,60.00", "SPWM OPEN"}
                                << QStringList{"SPWM CLOSE", "#3D0"};
        QTest::newRow("head 1 without DA") << 1 << 80.0 << 2000.0 << 40.0
                                           << QStringList{"SPWM2 MODE", "SPWM2 2000,40.00", "SPWM2 OPEN"}
                                           << QStringList{"SPWM2 CLOSE"};
        // A head other than 0 or 1 sends nothing, yet beam() still expects isLaserOn to follow the
        // calls.
        QTest::newRow("other head") << 2 << 50.0 << 1000.0 << 50.0 << QStringList{} << QStringList{};
        // Both values are limited to 100 %: 1e12 gives the full DA value 10, and a duty of 500
        // gives 100.00.
        QTest::newRow("power beyond 100 %") << 0 << 1e12 << 1000.0 << 500.0
                                            << QStringList{"#3D10.000000", "SPWM MODE", "SPWM 1000,100.00", "SPWM OPEN"}
                                            << QStringList{"SPWM CLOSE", "#3D0"};
    }

    void beam()
    {
        QFETCH(int, head);
        QFETCH(double, power);
        QFETCH(double, freq);
        QFETCH(double, duty);
        QFETCH(QStringList, on);
        QFETCH(QStringList, off);
        m_dev->setPowerValue(power);
        m_dev->setFreqValue(freq);
        m_dev->setDutyValue(duty);
        // Hands the parameters over beforehand; the texts this causes are dropped, so the lists
        // compared below hold only those of laserOn and laserOff.
        sent(m_sim, [&] { m_dev->setFpd(false); });
        m_dev->setLaserGate(true);
        // The argument is not the shutter state: with the wanted state set to true just before,
        // setGate(false) opens the shutter.
        m_dev->setGate(false);
        QVERIFY(m_dev->laserGate());
        QCOMPARE(withoutPolls(sent(m_sim, [&] { m_dev->laserOn(head); })), on);
        QCOMPARE(m_dev->isLaserOn(), true);
        QCOMPARE(withoutPolls(sent(m_sim, [&] { m_dev->laserOff(head); })), off);
        QCOMPARE(m_dev->isLaserOn(), false);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void beamNeedsTheShutter()
    {
        m_dev->setLaserGate(false);
        m_dev->setGate(false);
        QCOMPARE(outputs() & (1 << 5), 0);
        const QStringList log = withoutPolls(sent(m_sim, [&] { m_dev->laserOn(0); }));
        // With the shutter closed, laserOn sends the switch-off texts instead of none, so a
        // refused request still leaves the beam off.
        QCOMPARE(log, (QStringList{"SPWM CLOSE", "#3D0"}));
        QVERIFY(!m_dev->isLaserOn());
    }

    void closingTheShutterSwitchesTheBeamOffFirst()
    {
        m_dev->setLaserGate(true);
        m_dev->setGate(false);
        QVERIFY(outputs() & (1 << 5));
        m_dev->setLaserGate(false);
        const QStringList log = withoutPolls(sent(m_sim, [&] { m_dev->setGate(false); }));
        QVERIFY(log.size() >= 2);
        // Only the first two texts are fixed, since the order is what counts: the beam goes off
        // before anything else is sent for the shutter.
        QCOMPARE(log.mid(0, 2), (QStringList{"SPWM CLOSE", "#3D0"}));
        QCOMPARE(outputs() & (1 << 5), 0);
        QVERIFY(!m_dev->laserGate());
    }

    // Outputs on an extension board are addressed by their system number.
    void outputsOnExtensionBoards()
    {
        KUserSetting *s = KUserSetting::instance();
        // Taking 32 off the system number gives the place on the board: 72 - 32 = 40, and 40 - 32
        // = 8 is the bit in the high word, while 33 - 32 = 1 stays in the low word.
        s->setIoGateNumber(32 + 40);   // board 1, high word bit 8
        s->setIoRedLaserNumber(32 + 1); // board 1, low word bit 1
        const int before = outputs();
        m_dev->setLaserGate(true);
        m_dev->setGate(false);
        m_dev->setRedLaser(true);
        m_dev->setRed(true);
        m_dev->waitIdle();
        QVERIFY(extensionHigh() & (1 << 8));
        QVERIFY(m_sim.query("*L32EXOUT1").trimmed().toInt() & (1 << 1));
        QCOMPARE(outputs(), before); // no card output toggled by mistake
        // Switched off while the extension numbers are still set; after the next init() the same
        // calls would address card outputs 5 and 6 and leave these bits on.
        m_dev->setRedLaser(false);
        m_dev->setRed(false);
        m_dev->setLaserGate(false);
        m_dev->setGate(false);
        QCOMPARE(extensionHigh() & (1 << 8), 0);
        QCOMPARE(m_sim.query("*L32EXOUT1").trimmed().toInt() & (1 << 1), 0);
    }

    void parameters_data()
    {
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("power");
        QTest::addColumn<double>("duty");
        QTest::addColumn<int>("gotFreq");
        QTest::addColumn<int>("gotPower");
        QTest::addColumn<int>("gotDuty");
        // The rows build on each other and need this order: the second keeps 2000 and 40 from the
        // first, the third keeps the power 30 from the second.
        QTest::newRow("plain") << 2000.9 << 80.0 << 40.0 << 2000 << 80 << 40;
        QTest::newRow("negatives keep") << -1.0 << 30.0 << -1.0 << 2000 << 30 << 40;
        QTest::newRow("NaN keeps") << std::nan("") << std::nan("") << 10.0 << 2000 << 30 << 10;
        QTest::newRow("infinite keeps") << std::numeric_limits<double>::infinity() << 5.0 << 10.0 << 2000 << 5 << 10;
    }

    void parameters()
    {
        static Laser_Board board; // kept between rows
        QFETCH(double, freq);
        QFETCH(double, power);
        QFETCH(double, duty);
        QFETCH(int, gotFreq);
        QFETCH(int, gotPower);
        QFETCH(int, gotDuty);
        const QStringList log = withoutPolls(sent(m_sim, [&] { QVERIFY(board.setFpd(freq, power, duty)); }));
        QCOMPARE(board.getFreq(), gotFreq);
        QCOMPARE(board.getPower(), gotPower);
        QCOMPARE(board.getDuty(), gotDuty);
        // One text goes out per call, however many of the three values were kept.
        QCOMPARE(log.size(), 1);
        QVERIFY(!log.first().contains(QLatin1String("nan")));
        QVERIFY(board.setFreq(-1));
        QCOMPARE(board.getFreq(), gotFreq);
    }

    void missingDaChannel()
    {
        KUserSetting::instance()->setDaLaserOnNum(0);
        Laser_Board board;
        clearMessages();
        // Without a channel setPower fails, whereas setFpd below succeeds and stores the power 80;
        // each attempt logs the message once more.
        QVERIFY(!board.setPower(50));
        QCOMPARE(infos().count(QStringLiteral("激光电压DA没有设置")), 1);
        QVERIFY(board.setFpd(2000, 80, 40));
        QCOMPARE(infos().count(QStringLiteral("激光电压DA没有设置")), 2);
        QCOMPARE(board.getPower(), 80);
        QVERIFY(!board.isConnect());
        QVERIFY(!board.command(QStringLiteral("x")));
    }

    void setupDocument()
    {
        KLaserDevice d;
        d.setFreqValue(1);
        d.setDutyValue(2);
        d.setPowerValue(3);
        // A missing key keeps its value, so the frequency stays 1. A key that is present but holds
        // no number, as in the next decode, sets 0.
        d.decode(QJsonObject{{"power", 70}});
        QCOMPARE(d.freq(), 1.0);
        QCOMPARE(d.power(), 70.0);
        d.decode(QJsonObject{{"freq", "fast"}, {"duty", QJsonValue()}});
        QCOMPARE(d.freq(), 0.0);
        QCOMPARE(d.duty(), 0.0);
        const QJsonObject o = d.encode();
        QCOMPARE(o.value("power").toDouble(), 70.0);
        // Source names are case-sensitive, and a refused name leaves the device without a source.
        QVERIFY(!d.switchInterface(QStringLiteral("board")));
        QVERIFY(!d.currentInterface());
        QCOMPARE(d.interfaceNames(), (QStringList{"QCW150", "Board"}));
        // Without a source nothing happens and connecting reports no connection.
        d.setIsConnect(true);
        d.connect(QStringLiteral("COM1"));
        QVERIFY(d.waitIdle());
        QVERIFY(!d.isConnect());
        d.setLaserGate(true);
        d.setGate(true);
        QVERIFY(d.laserGate());
    }

    void cleanupTestCase()
    {
        // Closing the shutter needs the card, so it comes before the manager shuts down.
        m_dev->setLaserGate(false);
        m_dev->setGate(false);
        KMotionManager::instance()->shutdown();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLaserBoard)
#include "test_laserboard.moc"
