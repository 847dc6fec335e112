// The gas valves, alarms and DA outputs of every gas type as they reach the
// simulated card, and the device's ordered operations.

#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include "kaircorrect.h"
#include "kairdevice.h"
#include "kusersetting.h"
#include "motion/motiontestkit.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace motiontest;

// Runs the shared KAirDevice against a simulated card and compares the valve bits, the
// extension-board bits and the analog commands that arrive there. initTestCase starts the manager,
// selects the "Board" interface and fills table 0 once; init then restores the settings and closes
// the gas before each test row, so a test may change KUserSetting freely. A test selects a gas,
// stores a pressure, applies it with setAirPre, opens the gas and reads the outcome from the
// simulator. Operations called with false run on the caller's thread, so their outcome can be read
// at once; those called with true are queued and need waitAir first.
class TestGasBoard : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    // Borrowed from KAirDevice::instance() in initTestCase and not deleted here; null until then.
    KAirDevice *m_dev = nullptr;

    // Outputs: air 1, oxygen 2, nitrogen 3, high-pressure air 4, oxygen 5,
    // nitrogen on extension board 1 pin 8 (system number 40), low-pressure
    // main 6, high-pressure main 7, main 8. Alarm inputs 10..18.
    static void configure()
    {
        // init calls this again before each row, so whatever a test changes among these settings
        // lasts for that row only.
        KUserSetting *s = KUserSetting::instance();
        s->setIoNormalAirOn(1);
        s->setIoOxygenOn(2);
        s->setIoNitrogenOn(3);
        s->setIoHighpreNormalAirOn(4);
        s->setIoHighpreOxygenOn(5);
        // Number 40 lies beyond the card's own word: 40 - 32 = 8, so this valve shows up as bit 8
        // of extensionLow() and not in outputs().
        s->setIoHighpreNitrogenOn(40);
        s->setIoLowpreOn(6);
        s->setIoHighpreOn(7);
        s->setIoAirOn(8);
        s->setIoNormalAirWarning(-1);
        s->setIoOxygenWarning(11);
        s->setIoOxygenWarningAlwaysHigh(false); // normally closed: alarm while low
        s->setIoNitrogenWarning(12);
        // The opposite polarity to oxygen: the nitrogen alarm is active while input 12 is high.
        // The quiet input word is therefore 1 << 11, with input 11 high and input 12 low.
        s->setIoNitrogenWarningAlwaysHigh(true);
        s->setIoHighpreNormalAirWarning(-1);
        s->setIoHighpreOxygenWarning(-1);
        s->setIoHighpreNitrogenWarning(-1);
        s->setIoLowpreWarning(-1);
        s->setIoHighpreWarning(-1);
        s->setIoAirWarning(-1);
        // Air and nitrogen share channel 1 and oxygen has channel 2, which is why closing the gas
        // is expected to send two zero commands and not three.
        s->setDaNormalAirNum(1);
        s->setDaOxygenNum(2);
        s->setDaNitrogenNum(1);
        // With 10 V at 20 bar a proportional gas gets half a volt per bar: 5 bar gives 2.5 V, and
        // 30 bar would give 15 V but is limited to 10 V.
        s->setMaxAirDa(10);
        s->setNormalAirMaxValue(20);
        s->setOxygenMaxValue(20);
        s->setNitrogenMaxValue(20);
        // While this is true, closing also sets the DA channels to 0. Tests that compare a whole
        // analog log over several closings, or need the pressure kept for a reopening, turn it off
        // first.
        s->setIsAirOffToClearAirPre(true);
    }

    // Input 11 high (oxygen alarm absent), 12 low (nitrogen alarm absent).
    bool setInputs(int word)
    {
        // The device judges alarms by the inputs the manager has read, so changing the simulator
        // is not enough: the wait lasts until the manager's text shows the new levels. Without it
        // an opening could still be decided on the old inputs. Callers must check the returned
        // value.
        m_sim.setInput("GPRIN1", word);
        return waitFor([&] {
            const QString t = KMotionManager::instance()->inputAllState();
            // The length check comes first because at() must not be called beyond the end of the
            // text. Only inputs 11 and 12 are compared, as no other input carries an alarm here.
            return t.size() >= 32 && t.at(11) == QLatin1Char(((word >> 11) & 1) ? '1' : '0')
                   && t.at(12) == QLatin1Char(((word >> 12) & 1) ? '1' : '0');
        });
    }

    // Asks the simulator itself and not the manager's last reading, so the word is current as soon
    // as a synchronous operation has returned.
    int outputs() { return m_sim.query("*GPOUT1").trimmed().toInt(); }
    int extensionLow() { return m_sim.query("*L32EXOUT1").trimmed().toInt(); }

    // Pin n is bit n, counted from 0: bits({1, 6, 8}) is 2 + 64 + 256 = 322. The mask 0x1ff used
    // with it covers pins 0 to 8.
    static int bits(std::initializer_list<int> pins)
    {
        int w = 0;
        for (int p : pins)
            w |= 1 << p;
        return w;
    }

    // Keeps the DA commands in the order they were sent: "#2D2.500000" sets channel 2 to 2.5 V.
    // Valve switching and polling do not match the pattern, so tests can compare the list exactly.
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
        // Must succeed before any gas operation: without an interface the device ignores opening
        // and closing.
        QVERIFY(m_dev->switchInterface(QStringLiteral("Board")));
        KAirCorrect *air = KAirCorrect::instance(0);
        air->resizeItem(3);
        // The table gives 0.8 V per bar, deliberately unlike the 0.5 V per bar of the proportional
        // rule, so 1 bar sent as 0.8 V shows that the table was used.
        const double bars[] = {0, 5, 10}, das[] = {0, 4, 8};
        for (int i = 0; i < 3; ++i) {
            air->setBar(i, bars[i]);
            air->setDa(i, das[i]);
        }
        air->setEnableCorrect(true);
        // Both alarms start quiet; otherwise the oxygen rows would be refused before they tested
        // anything.
        QVERIFY(setInputs(1 << 11));
    }

    // The settings come back before the closing, since a test may have set valve pins to -1 and
    // the closing needs the real pins to switch them off. The check then ensures that each row
    // starts with pins 1 to 8 low.
    void init()
    {
        configure();
        m_dev->airOff(false);
        QCOMPARE(outputs() & bits({1, 2, 3, 4, 5, 6, 7, 8}), 0);
    }

    // Types 0, 1, 2 and 7 are regulated and drive a DA channel; types 3 to 6 only switch valves,
    // so their analog list is empty at any pressure. Low-pressure types add main valve 6,
    // high-pressure types main valve 7, and valve 8 opens with both.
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
        // An unusable pressure suppresses only the DA command; the valves still open. A NaN
        // voltage given to airOnByVoltage, by contrast, refuses the opening altogether.
        QTest::newRow("air with NaN pressure") << 0 << std::nan("") << bits({1, 6, 8}) << 0 << QStringList{};
        QTest::newRow("low-pressure gas") << 7 << 2.5 << bits({1, 6, 8}) << 0 << QStringList{"#1D2.000000"};
        QTest::newRow("high-pressure air") << 3 << 9.0 << bits({4, 7, 8}) << 0 << QStringList{};
        QTest::newRow("high-pressure oxygen") << 4 << 9.0 << bits({5, 7, 8}) << 0 << QStringList{};
        QTest::newRow("high-pressure nitrogen on a board") << 5 << 9.0 << bits({7, 8}) << (1 << 8) << QStringList{};
        // Type 6 has no valve of its own and opens the one of high-pressure air, pin 4, just as
        // type 7 opens the normal air valve and uses table 0.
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
        // The pressure is stored and applied before the log starts, so the log holds only what the
        // opening itself sends.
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
        // A command the simulator does not know would otherwise go unnoticed, as it changes no
        // output.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A pin of -1 or a DA number of 0 means "not fitted": the opening skips it but still switches
    // the main valves, 6 and 8 for type 7, then 7 and 8 for type 6.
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

    // Each row trips just the alarm of its own gas. The nitrogen row keeps input 11 high, since a
    // low level there would raise the oxygen alarm as well.
    void alarmKeepsGasClosed_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("inputs");
        QTest::newRow("oxygen, normally closed input low") << 1 << 0;
        QTest::newRow("nitrogen, normally open input high") << 2 << ((1 << 11) | (1 << 12));
    }

    // A refused opening must leave no trace on the card: no valve, no DA command and the state
    // still off. Once the inputs are quiet again, the same call opens the gas with no reset in
    // between.
    void alarmKeepsGasClosed()
    {
        QFETCH(int, type);
        QFETCH(int, inputs);
        QVERIFY(setInputs(inputs));
        m_dev->switchAir(type, false);
        m_dev->setAirPreValue(3.0);
        m_dev->setAirPre(false);
        // Drops earlier messages, so the warning found below can only come from this attempt.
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

    // Finite voltages are brought into 0 to 10 V: 1e9 becomes 10 V, while -4 opens the valves
    // without a DA command. NaN and infinity are refused before anything opens.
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
        // Looks at every command and not just the DA ones, because a non-finite number printed
        // into any text would reach the card as letters.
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
            // The twenty rounds pile up work ahead of the final 7 bar. Waiting steps may be merged
            // or dropped by a later close, so the number of DA commands varies, and only the last
            // one is certain: 7 / 2 = 3.5 V.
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

    // A pressure set asynchronously is in place when the gas is opened right
    // after on the caller's thread, whichever thread calls.
    void openAfterAsyncPressure_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::newRow("test thread") << "test";
        QTest::newRow("own thread") << "thread";
        QTest::newRow("pool task") << "pool";
    }

    void openAfterAsyncPressure()
    {
        QFETCH(QString, caller);
        // Closings must not send zeros here, as the log is compared with the twenty openings
        // alone.
        KUserSetting::instance()->setIsAirOffToClearAirPre(false);
        m_dev->switchAir(1, false);
        auto body = [this] {
            // The pressure is queued but the opening is not. If the opening overtook it, round i
            // would send the voltage of round i - 1, and the comparison below would show it.
            for (int i = 1; i <= 20; ++i) {
                m_dev->setAirPreValue(i);
                m_dev->setAirPre(true);
                m_dev->airOn(false);
                m_dev->airOff(false);
            }
        };
        const QStringList log = sent(m_sim, [&] {
            if (caller == QLatin1String("thread")) {
                std::unique_ptr<QThread> t(QThread::create(body));
                t->start();
                // The thread must have ended before its object is destroyed, and body uses the
                // test's members until then.
                QVERIFY(t->wait(120000));
            } else if (caller == QLatin1String("pool")) {
                QtConcurrent::run(body).waitForFinished();
            } else {
                body();
            }
        });
        QStringList expected;
        for (int i = 1; i <= 20; ++i)
            expected << QString::asprintf("#2D%lf", i / 2.0); // oxygen: 20 bar at 10 V
        QCOMPARE(analogs(log), expected);
    }

    // A pressure changed while a regulated gas is open reaches its DA channel
    // at once, as opening at that pressure would send it; the on/off gases
    // have none, and a closed gas only keeps the pressure for its opening.
    void pressureWhileOpen_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<double>>("pressures"); // the first opens the gas
        QTest::addColumn<QStringList>("expectAnalog");
        // Half a volt per bar: 6, 8 and 4 bar become 3, 4 and 2 V.
        QTest::newRow("oxygen, pierce levels and cut")
            << 1 << QList<double>{6, 8, 4} << QStringList{"#2D3.000000", "#2D4.000000", "#2D2.000000"};
        QTest::newRow("air through table 0") << 0 << QList<double>{1, 2.5, 10}
                                             << QStringList{"#1D0.800000", "#1D2.000000", "#1D8.000000"};
        QTest::newRow("low-pressure gas through table 0")
            << 7 << QList<double>{5, 2.5} << QStringList{"#1D4.000000", "#1D2.000000"};
        QTest::newRow("nitrogen above maximum") << 2 << QList<double>{2, 40} << QStringList{"#1D1.000000", "#1D10.000000"};
        // The channel gets no command for zero, a negative value or NaN, so the log ends with the
        // 2 V of the opening.
        QTest::newRow("down to zero sends nothing") << 1 << QList<double>{4, 0} << QStringList{"#2D2.000000"};
        QTest::newRow("negative sends nothing") << 1 << QList<double>{4, -3} << QStringList{"#2D2.000000"};
        QTest::newRow("NaN sends nothing") << 1 << QList<double>{4, std::nan("")} << QStringList{"#2D2.000000"};
        // An infinite pressure counts as above the maximum and gives 10 V, whereas an infinite
        // voltage is refused.
        QTest::newRow("infinite is the maximum")
            << 1 << QList<double>{4, std::numeric_limits<double>::infinity()} << QStringList{"#2D2.000000", "#2D10.000000"};
        QTest::newRow("high-pressure air has no DA") << 3 << QList<double>{9, 5} << QStringList{};
    }

    void pressureWhileOpen()
    {
        QFETCH(int, type);
        QFETCH(QList<double>, pressures);
        QFETCH(QStringList, expectAnalog);
        m_dev->switchAir(type, false);
        const QStringList log = sent(m_sim, [&] {
            // The first pressure reaches the card through the opening, the later ones through
            // setAirPre on the open gas.
            for (int i = 0; i < pressures.size(); ++i) {
                m_dev->setAirPreValue(pressures.at(i));
                m_dev->setAirPre(true);
                if (i == 0)
                    m_dev->airOn(false);
                // Waiting in every round keeps pressures from meeting in the queue, where
                // neighbouring ones merge into the newest and a command would be missing from the
                // log.
                m_dev->waitAir();
            }
        });
        QVERIFY(m_dev->isAirOn());
        QCOMPARE(analogs(log), expectAnalog);
        for (const QString &c : log)
            QVERIFY2(!c.contains(QLatin1String("nan"), Qt::CaseInsensitive) && !c.contains(QLatin1String("inf")),
                     qPrintable(c));
        // Closed: a new pressure is only kept, and the next opening sends it.
        KUserSetting::instance()->setIsAirOffToClearAirPre(false);
        m_dev->airOff(false);
        const QStringList closed = sent(m_sim, [&] {
            m_dev->setAirPreValue(5.0);
            m_dev->setAirPre(true);
            m_dev->waitAir();
        });
        QCOMPARE(analogs(closed), QStringList());
        if (type == 1) {
            const QStringList reopened = sent(m_sim, [&] { m_dev->airOn(false); });
            QCOMPARE(analogs(reopened), QStringList{"#2D2.500000"});
        }
    }

    // Closing the gas is not undone by openings still waiting in the queue
    // (a slow card keeps them waiting), from the caller's thread or queued.
    void closeIsNotUndone_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("caller's thread") << false;
        QTest::newRow("queued") << true;
    }

    void closeIsNotUndone()
    {
        QFETCH(bool, async);
        KUserSetting::instance()->setIsAirOffToClearAirPre(false);
        m_dev->switchAir(1, false);
        // A slow card makes the openings collect in the queue, so the close finds many still
        // waiting.
        QCOMPARE(m_sim.setFault("latency", 20), 0);
        int atClose = 0;
        const QStringList log = sent(m_sim, [&] {
            for (int i = 1; i <= 30; ++i) {
                // The last round gives 30 % 10 + 1 = 1 bar, hence the 0.5 V expected from the
                // reopening.
                m_dev->setAirPreValue(i % 10 + 1);
                m_dev->setAirPre(true);
                m_dev->airOn(true);
            }
            m_dev->airOff(async);
            if (!async)
                atClose = m_sim.commandLog().size();
            m_dev->waitAir();
        });
        // Full speed returns before the checks, which query the card themselves.
        QCOMPARE(m_sim.setFault("latency", 0), 0);
        QVERIFY(!m_dev->isAirOn());
        QCOMPARE(outputs() & 0x1ff, 0);
        // No opening still waiting when the close came ran after it.
        if (!async)
            QCOMPARE(analogs(log.mid(atClose)), QStringList());
        // The newest pressure (1 bar) is kept for the next opening.
        const QStringList reopened = sent(m_sim, [&] { m_dev->airOn(false); });
        QCOMPARE(analogs(reopened), QStringList{"#2D0.500000"});
    }

    // A name that is not known, the empty one included, yields 0, the same number as air, so
    // callers cannot tell the two apart by the result.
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

    // The gas is closed while the manager still runs, because the closing commands go to the card
    // through it.
    void cleanupTestCase()
    {
        m_dev->airOff(false);
        KMotionManager::instance()->shutdown();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestGasBoard)
#include "test_gasboard.moc"
