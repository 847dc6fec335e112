// The gas valves, alarms and DA outputs of every gas type as they reach the
// simulated card, and the device's ordered operations.

#include <QSignalSpy>
#include <QtTest>

#include "kaircorrect.h"
#include "kairdevice.h"
#include "kusersetting.h"
#include "motion/motiontestkit.h"

#include <cmath>
#include <limits>

using namespace motiontest;

class TestGasBoard : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    KAirDevice *m_dev = nullptr;

    // Outputs: air 1, oxygen 2, nitrogen 3, high-pressure air 4, oxygen 5,
    // nitrogen on extension board 1 pin 8 (system number 40), low-pressure
    // main 6, high-pressure main 7, main 8. Alarm inputs 10..18.
    static void configure()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIoNormalAirOn(1);
        s->setIoOxygenOn(2);
        s->setIoNitrogenOn(3);
        s->setIoHighpreNormalAirOn(4);
        s->setIoHighpreOxygenOn(5);
        s->setIoHighpreNitrogenOn(40);
        s->setIoLowpreOn(6);
        s->setIoHighpreOn(7);
        s->setIoAirOn(8);
        s->setIoNormalAirWarning(-1);
        s->setIoOxygenWarning(11);
        s->setIoOxygenWarningAlwaysHigh(false); // normally closed: alarm while low
        s->setIoNitrogenWarning(12);
        s->setIoNitrogenWarningAlwaysHigh(true);
        s->setIoHighpreNormalAirWarning(-1);
        s->setIoHighpreOxygenWarning(-1);
        s->setIoHighpreNitrogenWarning(-1);
        s->setIoLowpreWarning(-1);
        s->setIoHighpreWarning(-1);
        s->setIoAirWarning(-1);
        s->setDaNormalAirNum(1);
        s->setDaOxygenNum(2);
        s->setDaNitrogenNum(1);
        s->setMaxAirDa(10);
        s->setNormalAirMaxValue(20);
        s->setOxygenMaxValue(20);
        s->setNitrogenMaxValue(20);
        s->setIsAirOffToClearAirPre(true);
    }

    // Input 11 high (oxygen alarm absent), 12 low (nitrogen alarm absent).
    bool setInputs(int word)
    {
        m_sim.setInput("GPRIN1", word);
        return waitFor([&] {
            const QString t = KMotionManager::instance()->inputAllState();
            return t.size() >= 32 && t.at(11) == QLatin1Char(((word >> 11) & 1) ? '1' : '0')
                   && t.at(12) == QLatin1Char(((word >> 12) & 1) ? '1' : '0');
        });
    }

    int outputs() { return m_sim.query("*GPOUT1").trimmed().toInt(); }
    int extensionLow() { return m_sim.query("*L32EXOUT1").trimmed().toInt(); }

    static int bits(std::initializer_list<int> pins)
    {
        int w = 0;
        for (int p : pins)
            w |= 1 << p;
        return w;
    }

    QStringList analogs(const QStringList &log)
    {
        QStringList out;
        for (const QString &c : log) {
            if (QRegularExpression(QStringLiteral("^#\\d+D")).match(c).hasMatch())
                out << c;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        configure();
        QVERIFY(startManager(m_sim, QByteArray(), 1));
        m_dev = KAirDevice::instance();
        QVERIFY(m_dev->switchInterface(QStringLiteral("Board")));
        KAirCorrect *air = KAirCorrect::instance(0);
        air->resizeItem(3);
        const double bars[] = {0, 5, 10}, das[] = {0, 4, 8};
        for (int i = 0; i < 3; ++i) {
            air->setBar(i, bars[i]);
            air->setDa(i, das[i]);
        }
        air->setEnableCorrect(true);
        QVERIFY(setInputs(1 << 11));
    }

    void init()
    {
        configure();
        m_dev->airOff(false);
        QCOMPARE(outputs() & bits({1, 2, 3, 4, 5, 6, 7, 8}), 0);
    }

    void gasTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("bar");
        QTest::addColumn<int>("expectOutputs");
        QTest::addColumn<int>("expectExtension");
        QTest::addColumn<QStringList>("expectAnalog");
        QTest::newRow("air from table 0") << 0 << 1.0 << bits({1, 6, 8}) << 0 << QStringList{"#1D0.800000"};
        QTest::newRow("oxygen proportional") << 1 << 5.0 << bits({2, 6, 8}) << 0 << QStringList{"#2D2.500000"};
        QTest::newRow("oxygen above maximum") << 1 << 30.0 << bits({2, 6, 8}) << 0 << QStringList{"#2D10.000000"};
        QTest::newRow("air at zero sends no DA") << 0 << 0.0 << bits({1, 6, 8}) << 0 << QStringList{};
        QTest::newRow("air with NaN pressure") << 0 << std::nan("") << bits({1, 6, 8}) << 0 << QStringList{};
        QTest::newRow("low-pressure gas") << 7 << 2.5 << bits({1, 6, 8}) << 0 << QStringList{"#1D2.000000"};
        QTest::newRow("high-pressure air") << 3 << 9.0 << bits({4, 7, 8}) << 0 << QStringList{};
        QTest::newRow("high-pressure oxygen") << 4 << 9.0 << bits({5, 7, 8}) << 0 << QStringList{};
        QTest::newRow("high-pressure nitrogen on a board") << 5 << 9.0 << bits({7, 8}) << (1 << 8) << QStringList{};
        QTest::newRow("high-pressure gas") << 6 << 1.0 << bits({4, 7, 8}) << 0 << QStringList{};
    }

    void gasTypes()
    {
        QFETCH(int, type);
        QFETCH(double, bar);
        QFETCH(int, expectOutputs);
        QFETCH(int, expectExtension);
        QFETCH(QStringList, expectAnalog);
        m_dev->switchAir(type, false);
        QCOMPARE(m_dev->currentAirType(), type);
        m_dev->setAirPreValue(bar);
        m_dev->setAirPre(false);
        const QStringList log = sent(m_sim, [&] { m_dev->airOn(false); });
        QVERIFY(m_dev->isAirOn());
        QCOMPARE(outputs() & 0x1ff, expectOutputs);
        QCOMPARE(extensionLow(), expectExtension);
        QCOMPARE(analogs(log), expectAnalog);
        // Closing switches every valve off (the extension one too) and sets
        // each distinct DA channel to 0 once.
        const QStringList off = sent(m_sim, [&] { m_dev->airOff(false); });
        QVERIFY(!m_dev->isAirOn());
        QCOMPARE(outputs() & 0x1ff, 0);
        QCOMPARE(extensionLow(), 0);
        QCOMPARE(analogs(off), (QStringList{"#1D0", "#2D0"}));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void onlyMainValves()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIoNormalAirOn(-1);
        s->setIoHighpreNormalAirOn(-1);
        s->setDaNormalAirNum(0);
        m_dev->switchAir(7, false);
        m_dev->setAirPreValue(5.0);
        m_dev->setAirPre(false);
        const QStringList log = sent(m_sim, [&] { m_dev->airOn(false); });
        QCOMPARE(outputs() & 0x1ff, bits({6, 8}));
        QCOMPARE(analogs(log), QStringList()); // no DA channel configured
        m_dev->airOff(false);
        m_dev->switchAir(6, false);
        m_dev->airOn(false);
        QCOMPARE(outputs() & 0x1ff, bits({7, 8}));
    }

    void alarmKeepsGasClosed_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("inputs");
        QTest::newRow("oxygen, normally closed input low") << 1 << 0;
        QTest::newRow("nitrogen, normally open input high") << 2 << ((1 << 11) | (1 << 12));
    }

    void alarmKeepsGasClosed()
    {
        QFETCH(int, type);
        QFETCH(int, inputs);
        QVERIFY(setInputs(inputs));
        m_dev->switchAir(type, false);
        m_dev->setAirPreValue(3.0);
        m_dev->setAirPre(false);
        clearMessages();
        const QStringList log = sent(m_sim, [&] { m_dev->airOn(false); });
        QVERIFY(!m_dev->isAirOn());
        QCOMPARE(outputs() & 0x1ff, 0);
        QCOMPARE(analogs(log), QStringList());
        const QString failure = type == 1 ? QStringLiteral("氧气报警，开气失败") : QStringLiteral("氮气报警，开气失败");
        QVERIFY(warnings().contains(failure));
        QVERIFY(setInputs(1 << 11));
        m_dev->airOn(false);
        QVERIFY(m_dev->isAirOn());
    }

    void voltagesAreClamped_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("expectAnalog");
        QTest::newRow("within range") << 3.25 << true << QStringList{"#1D3.250000"};
        QTest::newRow("above full scale") << 1e9 << true << QStringList{"#1D10.000000"};
        QTest::newRow("negative") << -4.0 << true << QStringList{};
        QTest::newRow("NaN refused") << std::nan("") << false << QStringList{};
        QTest::newRow("infinite refused") << std::numeric_limits<double>::infinity() << false << QStringList{};
    }

    void voltagesAreClamped()
    {
        QFETCH(double, volts);
        QFETCH(bool, opened);
        QFETCH(QStringList, expectAnalog);
        m_dev->switchAir(0, false);
        const QStringList log = sent(m_sim, [&] { m_dev->airOnByVoltage(volts, false); });
        QCOMPARE(m_dev->isAirOn(), opened);
        QCOMPARE(analogs(log), expectAnalog);
        for (const QString &c : log)
            QVERIFY2(!c.contains(QLatin1String("nan"), Qt::CaseInsensitive) && !c.contains(QLatin1String("inf")),
                     qPrintable(c));
    }

    // Asynchronous operations run in the order they were started, and
    // waitAir returns only after all of them.
    void asyncOrder()
    {
        m_dev->switchAir(1, false);
        QStringList log = sent(m_sim, [&] {
            for (int i = 1; i <= 20; ++i) {
                m_dev->setAirPreValue(i);
                m_dev->setAirPre(true);
                m_dev->airOn(true);
                m_dev->airOff(true);
            }
            m_dev->setAirPreValue(7.0);
            m_dev->setAirPre(true);
            m_dev->airOn(true);
            m_dev->waitAir(); // the board answers false: nothing further to wait for
            QVERIFY(m_dev->isAirOn());
            QVERIFY(!m_dev->isProcessing());
        });
        const QStringList da = analogs(log);
        QVERIFY(!da.isEmpty());
        QCOMPARE(da.last(), QStringLiteral("#2D3.500000"));
        m_dev->airOff(false);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("air") << "空气" << 0;
        QTest::newRow("low") << "低压气" << 7;
        QTest::newRow("high nitrogen") << "高压氮气" << 5;
        QTest::newRow("unknown") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(m_dev->airStringToType(name), type);
        if (!name.isEmpty() && name != QLatin1String("x"))
            QCOMPARE(m_dev->airTypeToString(type), name);
        QVERIFY(m_dev->airTypeToString(9).isEmpty());
        QVERIFY(m_dev->airTypeToString(-1).isEmpty());
    }

    void cleanupTestCase()
    {
        m_dev->airOff(false);
        KMotionManager::instance()->shutdown();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestGasBoard)
#include "test_gasboard.moc"
