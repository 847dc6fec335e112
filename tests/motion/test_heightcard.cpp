// Self-test of the simulated height controller: its answers on card 2 and
// behind card 1, the operations it runs on the card clock, its faults and its
// screen on the wire.
#include "mccsimclient.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

// Sends command texts to the simulated height controller and checks its answers, its status values
// and the height of its head. A test resets the simulator through standAlone() or reset(), sends
// texts with ask(), moves the card clock on with advance() and reads the result with st() or
// hcValue(). The clock is set to manual, so delays pass in advance() and a flag can be checked
// just before and just after it is due. One simulator client serves the whole run, so a test has
// to reset it before it relies on any state. Heights are millimetres in hcValue() and hcSetValue()
// but thousandths of a millimetre in the status and the commands.
class TestHeightCard : public QObject
{
    Q_OBJECT

private:
    // Faults and logs outlive a test until the next reset: no_sheet, left set by linkFaults(),
    // would keep the follow in screenOnTheWire() from settling.
    MccSimClient m_sim;

    // a stand-alone controller, manual clock
    void standAlone(const QByteArray &extra = QByteArray())
    {
        // The extra settings are appended to "card2=1;", so they start without a separator and are
        // parted by semicolons among themselves.
        QCOMPARE(m_sim.reset("card2=1;" + extra), 0);
        m_sim.setClock(0);
        QCOMPARE(m_sim.open(2), 0);
    }
    // A failed call gives "<failed>", which stays distinct from "ERR", the controller's own answer
    // to a text it refuses.
    QByteArray ask(const QByteArray &cmd, int card = 2)
    {
        QByteArray answer;
        if (m_sim.getResponse(card, cmd, &answer, 4096) != 0)
            return QByteArray("<failed>");
        return answer;
    }
    // The answer ends in a separator, so split() yields an empty last part and the loop stops
    // before it. A "<failed>" or "ERR" answer has no separator and gives an empty list.
    QList<int> status()
    {
        QList<int> v;
        const QList<QByteArray> parts = ask("^PRT_5;").split(';');
        for (int i = 0; i + 1 < parts.size(); ++i)
            v << parts.at(i).toInt();
        return v;
    }
    // Polls afresh on each call, so two reads around advance() see different states. A missing
    // index gives -99, which no expected value here equals.
    int st(int index) { return status().value(index, -99); }

private slots:
    // When this check fails, Qt Test skips the remaining tests, so they need not ask whether the
    // simulator is loaded.
    void initTestCase() { QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString())); }

    void absentByDefault()
    {
        QCOMPARE(m_sim.reset(), 0);
        QCOMPARE(m_sim.open(2), -1);
        QCOMPARE(m_sim.hcValue("present"), 0.0);
        QCOMPARE(m_sim.open(1), 0);
        // no controller behind card 1 either: its texts are unknown there
        QCOMPARE(ask("^PRT_5;", 1), QByteArray("ERR"));
        // Entries from card 1 carry no prefix, while those from card 2 start with "2:", as
        // answers() expects.
        QCOMPARE(m_sim.unknownCommands(), QStringList{QStringLiteral("^PRT_5;")});
    }

    // Every text the program sends, with the form of the answer; "ERR" rows
    // must land in the unknown list, all others not.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("answer"); // regular expression of the whole answer
        const QString n = QStringLiteral("-?\\d+;");
        // A link flag of 1 followed by 34 numbers makes 35 values, so st() can reach the indexes 0
        // to 34.
        QTest::newRow("status") << QByteArray("^PRT_5;") << QStringLiteral("1;(%1){34}").arg(n);
        QTest::newRow("settings") << QByteArray("^PRT_6;") << QStringLiteral("(%1){30}").arg(n);
        QTest::newRow("alarms") << QByteArray("^PRT_22;") << QStringLiteral("(0;){11}");
        QTest::newRow("empty-move speed") << QByteArray("^PRT_21") << QStringLiteral("150000");
        QTest::newRow("version") << QByteArray("^PRT_26;") << QStringLiteral("VXC-SIM [0-9.]+");
        QTest::newRow("motor state") << QByteArray("#1ms") << QStringLiteral("\\d+");
        QTest::newRow("close loop") << QByteArray("^PRT_#1JC") << QStringLiteral("OK");
        // The last digit is the motor: 1 here, 5 in attachedBehindCard1(), where hc.motor=5 turns
        // the text into i8015.
        QTest::newRow("positive counter") << QByteArray("i8011") << QStringLiteral("0\\.0000");
        QTest::newRow("negative counter") << QByteArray("i8021") << QStringLiteral("0\\.0000");
        QTest::newRow("home") << QByteArray("^PRT_0;") << QStringLiteral("OK");
        QTest::newRow("calibration") << QByteArray("^PRT_1;") << QStringLiteral("OK");
        QTest::newRow("lift with speed") << QByteArray("^PRT_3;100000;") << QStringLiteral("OK");
        QTest::newRow("lift") << QByteArray("^PRT_3;") << QStringLiteral("OK");
        QTest::newRow("stop") << QByteArray("^PRT_4;") << QStringLiteral("OK");
        QTest::newRow("jog down") << QByteArray("^PRT_9;1;") << QStringLiteral("OK");
        QTest::newRow("jog stop") << QByteArray("^PRT_10;") << QStringLiteral("OK");
        QTest::newRow("move") << QByteArray("^PRT_11;-2500;100000;") << QStringLiteral("OK");
        QTest::newRow("leapfrog") << QByteArray("^PRT_13;300;5000;") << QStringLiteral("OK");
        QTest::newRow("edge with values") << QByteArray("^PRT_14;3000;100;") << QStringLiteral("OK");
        QTest::newRow("edge") << QByteArray("^PRT_14;") << QStringLiteral("OK");
        QTest::newRow("reset alarms") << QByteArray("^PRT_15;") << QStringLiteral("OK");
        QTest::newRow("follow") << QByteArray("^PRT_17;1200;150000;") << QStringLiteral("OK");
        QTest::newRow("leapfrog and follow") << QByteArray("^PRT_18;300;5000;1000;100000;") << QStringLiteral("OK");
        QTest::newRow("key") << QByteArray("^PRT_19;5;0;") << QStringLiteral("OK");
        QTest::newRow("without prefix") << QByteArray("5;") << QStringLiteral("1;(%1){34}").arg(n);
        // hostile or malformed
        QTest::newRow("unknown code") << QByteArray("^PRT_12;") << QStringLiteral("ERR");
        // The number 100 has no separator after it, so the whole command is refused rather than
        // run with a value that may be cut short.
        QTest::newRow("no final separator") << QByteArray("^PRT_11;5;100") << QStringLiteral("ERR");
        QTest::newRow("too few arguments") << QByteArray("^PRT_11;5;") << QStringLiteral("ERR");
        QTest::newRow("too many arguments") << QByteArray("^PRT_17;1;2;3;") << QStringLiteral("ERR");
        QTest::newRow("no number") << QByteArray("^PRT_17;a;2;") << QStringLiteral("ERR");
        QTest::newRow("not finite") << QByteArray("^PRT_17;nan;2;") << QStringLiteral("ERR");
        // Twenty digits exceed even an unsigned 64-bit integer, so the number must be refused and
        // not wrapped round.
        QTest::newRow("huge number") << QByteArray("^PRT_17;99999999999999999999;2;") << QStringLiteral("ERR");
        QTest::newRow("empty after prefix") << QByteArray("^PRT_") << QStringLiteral("ERR");
        QTest::newRow("bare separator") << QByteArray("^PRT_;") << QStringLiteral("ERR");
        // The valid chunks are 0 to 2, the three that screenOnTheWire() joins.
        QTest::newRow("screen chunk 3") << QByteArray("^PRT_20;3;") << QStringLiteral("ERR");
        QTest::newRow("key out of range") << QByteArray("^PRT_19;99;0;") << QStringLiteral("ERR");
        QTest::newRow("key state 2") << QByteArray("^PRT_19;1;2;") << QStringLiteral("ERR");
        QTest::newRow("settings short") << QByteArray("^PRT_7;1;2;3;") << QStringLiteral("ERR");
        QTest::newRow("motor query other text") << QByteArray("#1zz") << QStringLiteral("ERR");
    }

    // Each row starts on a freshly reset controller, so a fault, alarm or running operation from
    // one row cannot change the answer of the next.
    void answers()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, answer);
        standAlone();
        const QString got = QString::fromLatin1(ask(command));
        // The anchored pattern must match the whole answer; otherwise a status with too many
        // values would still pass.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(answer)).match(got).hasMatch(),
                 qPrintable(got));
        const bool unknown = answer == QLatin1String("ERR");
        // Checked in both directions: a refused text must be in the unknown list, and an accepted
        // one must not be.
        QCOMPARE(m_sim.unknownCommands().contains(QStringLiteral("2:") + QString::fromLatin1(command)), unknown);
        // The log takes refused texts as well, so this holds for the "ERR" rows too.
        QCOMPARE(m_sim.commandLog().last(), QStringLiteral("2:") + QString::fromLatin1(command));
    }

    // Behind card 1 the "^PRT_" texts go to the controller, the motion texts
    // stay with the card.
    void attachedBehindCard1()
    {
        // Attached this way, the controller is reached through card 1 alone, and opening card 2
        // still fails.
        QCOMPARE(m_sim.reset("hc.attached=1;hc.motor=5"), 0);
        m_sim.setClock(0);
        QCOMPARE(m_sim.open(2), -1);
        QCOMPARE(m_sim.open(1), 0);
        QVERIFY(ask("^PRT_5;", 1).startsWith("1;"));
        QCOMPARE(ask("^PRT_#5JC", 1), QByteArray("OK"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(QString::fromLatin1(ask("#5ms", 1))).hasMatch());
        QCOMPARE(ask("i8015", 1), QByteArray("0.0000"));
        // The two limit faults carry different values, 2 and 1, so a mix-up of the counters i8015
        // and i8025 would show.
        QCOMPARE(m_sim.hcFault("limit_positive", 2), 0);
        QCOMPARE(m_sim.hcFault("limit_negative", 1), 0);
        QCOMPARE(ask("i8015", 1), QByteArray("2.0000"));
        QCOMPARE(ask("i8025", 1), QByteArray("1.0000"));
        QCOMPARE(ask("^PRT_17;1000;100000;", 1), QByteArray("OK"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("^PRT_17;1000;100000;")));
        // Following is reported as soon as the command is taken; the clock has not moved since.
        QCOMPARE(m_sim.hcValue("following"), 1.0);
    }

    // Each operation: the flag that is clear at once and set after its delay.
    void operations_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("delay");
        QTest::addColumn<int>("flag");     // status index
        QTest::addColumn<int>("mask");     // bits of it that come
        // the head's axis coordinate in mm afterwards (0 at the top, the
        // sheet at 40), NaN: not checked
        QTest::addColumn<double>("height");
        // The follow height is measured up from the sheet: 1200 is 1.2 mm, and 40 - 1.2 = 38.8.
        QTest::newRow("follow") << QByteArray("^PRT_17;1200;150000;") << QByteArray("follow") << 12 << 1 << 38.8;
        // Mask 3 asks for a second bit of status 12 besides the in-place bit; at a follow height
        // of 5000 both must come together.
        QTest::newRow("follow at first pierce height")
            << QByteArray("^PRT_17;5000;150000;") << QByteArray("follow") << 12 << 3 << 35.0;
        QTest::newRow("lift") << QByteArray("^PRT_3;100000;") << QByteArray("lift") << 13 << 1 << 10.0;
        // Moves are relative and positive is down: from the 10 mm set in operations(), 2500 leads
        // to 12.5 and -2250 to 7.75.
        QTest::newRow("move down") << QByteArray("^PRT_11;2500;100000;") << QByteArray("move") << 21 << 1 << 12.5;
        QTest::newRow("move up") << QByteArray("^PRT_11;-2250;20000;") << QByteArray("move") << 21 << 1 << 7.75;
        QTest::newRow("leapfrog") << QByteArray("^PRT_13;300;5000;") << QByteArray("leapfrog") << 24 << 1 << 5.0;
        QTest::newRow("edge") << QByteArray("^PRT_14;3000;100;") << QByteArray("edge") << 11 << 1
                              << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("calibration") << QByteArray("^PRT_1;") << QByteArray("calibration") << 18 << 1
                                     << std::numeric_limits<double>::quiet_NaN();
    }

    // Runs the command twice: the first run leaves the flag set, so that the second can show it
    // cleared at the start and set again when the delay is over.
    void operations()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, delay);
        QFETCH(int, flag);
        QFETCH(int, mask);
        QFETCH(double, height);
        standAlone();
        QCOMPARE(m_sim.hcDelay(delay, 500), 0);
        // a finished operation of the same kind first, so the flag is set
        QCOMPARE(ask(command), QByteArray("OK"));
        m_sim.advance(3000);
        QCOMPARE(st(flag) & mask, mask);
        // Puts the head back to a known height, since the first run has moved it and a relative
        // move would otherwise end elsewhere.
        QCOMPARE(m_sim.hcSetValue("height", 10), 0);
        QCOMPARE(ask(command), QByteArray("OK"));
        // The clock has not moved yet, so the command itself must clear the flag; a caller polling
        // at once must not see the old result.
        QCOMPARE(st(flag) & mask, 0);
        // With the delay at 500 ms, the flag must still be clear at 490 and be set at 510.
        m_sim.advance(490);
        QCOMPARE(st(flag) & mask, 0);
        m_sim.advance(20);
        QCOMPARE(st(flag) & mask, mask);
        if (!std::isnan(height))
            QCOMPARE(st(1), int(std::lround(height * 1000)));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Homing leads into docking without a further command. With 400 ms for the home and 200 ms for
    // the lift, the head is homed but not docked at 410 ms, and docked at 610 ms. Status 16 shows
    // the running operation: 5 while homing, 0 when idle.
    void homeThenDock()
    {
        standAlone("hc.delay.home=400;hc.delay.lift=200");
        QCOMPARE(st(22), 0); // not homed at power-on
        QCOMPARE(ask("^PRT_0;"), QByteArray("OK"));
        QCOMPARE(st(16), 5);
        m_sim.advance(410);
        QCOMPARE(st(22), 1);
        QCOMPARE(st(13), 0);
        m_sim.advance(200);
        QCOMPARE(st(13), 1);
        QCOMPARE(st(16), 0);
        QCOMPARE(st(1), 10000);
        // The whole list is compared, so an extra event or a changed order fails too.
        QCOMPARE(m_sim.hcEventTexts(),
                 (QStringList{"home", "return zero finished", "docked 10000"}));
    }

    void followThenStopAndLeapfrogIntoFollow()
    {
        standAlone();
        ask("^PRT_17;1000;100000;");
        QCOMPARE(st(16), 6);
        // The clock has not moved since the follow began, so the second that passes next would be
        // enough to settle it if the stop had not ended it.
        ask("^PRT_4;"); // stop ends the follow before it settles
        m_sim.advance(1000);
        QCOMPARE(st(12), 0);
        QCOMPARE(st(16), 0);
        // One command runs in stages: the safe height by 210 ms, the leapfrog done and the follow
        // begun by 410 ms, in place by 710 ms. The third number is the follow height, so the head
        // ends at 40 - 1.5 = 38.5 mm.
        ask("^PRT_18;300;4000;1500;100000;");
        m_sim.advance(210);
        QCOMPARE(st(23), 1); // safe height
        QCOMPARE(st(24), 0);
        m_sim.advance(200);
        QCOMPARE(st(24), 1);
        QCOMPARE(st(16), 6); // following again
        m_sim.advance(300);
        QCOMPARE(st(12) & 1, 1);
        QCOMPARE(st(1), 38500);
    }

    void jogMovesUntilStopped()
    {
        standAlone("hc.height=20");
        ask("^PRT_9;1;"); // down at the middle jog speed, 20 mm/s
        m_sim.advance(450);
        const int h = st(1);
        // At 20 mm/s, 450 ms cover 9 mm, from 20 to about 29; the wide bounds check the direction
        // and rough speed, not the exact value.
        QVERIFY2(h > 20000 && h < 30000, qPrintable(QString::number(h)));
        ask("^PRT_10;");
        m_sim.advance(500);
        QCOMPARE(st(1), h);
        ask("^PRT_9;0;");
        // A hundred seconds at that speed would be 2000 mm, far more than the travel, so the head
        // must be held at 0.
        m_sim.advance(100000);
        QCOMPARE(st(1), 0); // stops at the top of its travel
    }

    // Keys 1, 2, 25 start the calibration; two confirmations release it.
    void calibrationByKeys()
    {
        standAlone("hc.delay.calibration=800");
        // Each key is sent with state 0 and then 1. The confirmations below send state 0 alone and
        // still take effect, so state 0 is the one that acts.
        for (int k : {1, 2, 25}) {
            ask("^PRT_19;" + QByteArray::number(k) + ";0;");
            ask("^PRT_19;" + QByteArray::number(k) + ";1;");
        }
        QCOMPARE(st(16), 3);
        QCOMPARE(st(28), 16);
        m_sim.advance(810);
        QCOMPARE(st(18), 1);
        QCOMPARE(st(28), 1);
        // The first confirmation leaves the finished flag standing and the second clears it, so
        // one key press cannot release the result.
        ask("^PRT_19;25;0;");
        QCOMPARE(st(18), 1);
        ask("^PRT_19;25;0;");
        QCOMPARE(st(18), 0);
        // Both states count as key commands: three keys with two states each are 6, and the two
        // confirmations make 8.
        QCOMPARE(m_sim.hcValue("keys"), 8.0);
        // keys in another order do nothing
        for (int k : {2, 1, 25})
            ask("^PRT_19;" + QByteArray::number(k) + ";0;");
        QCOMPARE(st(16), 0);
        // without a sheet the calibration fails
        QCOMPARE(m_sim.hcFault("no_sheet", 1), 0);
        ask("^PRT_1;");
        m_sim.advance(810);
        // Status 18 says that the calibration has ended and status 28 how: 16 while it runs, 1
        // after success, 0 after failure.
        QCOMPARE(st(18), 1);
        QCOMPARE(st(28), 0);
    }

    void settingsRoundTrip()
    {
        standAlone("hc.delay.store=300");
        QByteArray record = "^PRT_8;";
        // Thirty different values, 0 to 203 in steps of 7, so that a swapped or shifted setting
        // shows.
        for (int i = 0; i < 30; ++i)
            record += QByteArray::number(i * 7) + ';';
        QCOMPARE(ask(record), QByteArray("OK"));
        // mid(7) drops the seven characters of "^PRT_8;" and leaves the bare values, the form in
        // which "^PRT_6;" answers. They are readable at once, before the store has finished.
        QCOMPARE(ask("^PRT_6;"), record.mid(7));
        QCOMPARE(m_sim.hcValue("stored"), 0.0);
        ask("^PRT_17;1000;1000;"); // a new operation does not cancel the store
        m_sim.advance(310);
        QCOMPARE(m_sim.hcValue("stored"), 1.0);
        // 91 is 13 * 7, so the speed comes from the value at index 13 of the record and no longer
        // from the default 150000.
        QCOMPARE(ask("^PRT_21"), QByteArray("91")); // the empty-run speed as set
    }

    // Alarms stay latched until "15;"; polls do not clear them.
    void latchedAlarms()
    {
        standAlone();
        // Bit n of the mask is value n of the answer: 0x401 has bits 0 and 10 set, the first and
        // the last of the eleven.
        QCOMPARE(m_sim.hcFault("alarms", 0x401), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ask("^PRT_22;"), QByteArray("1;0;0;0;0;0;0;0;0;0;1;"));
        QCOMPARE(ask("^PRT_15;"), QByteArray("OK"));
        QCOMPARE(ask("^PRT_22;"), QByteArray("0;0;0;0;0;0;0;0;0;0;0;"));
        // These bits appear in the status shifted by two: 0x41 has bits 0 and 6 set, which are the
        // indexes 2 and 8.
        QCOMPARE(m_sim.hcFault("status_alarms", 0x41), 0);
        QCOMPARE(st(2), 1);
        QCOMPARE(st(8), 1);
        ask("^PRT_15;"); // standing alarms stay
        QCOMPARE(st(8), 1);
        QCOMPARE(m_sim.hcFault("status_alarms", 0), 0);
        QCOMPARE(st(8), 0);
        // The search then ends in the alarm at index 8, with neither the edge sensed nor the head
        // docked.
        QCOMPARE(m_sim.hcFault("edge_overtravel", 1), 0);
        ask("^PRT_14;");
        m_sim.advance(2000);
        QCOMPARE(st(8), 1);
        QCOMPARE(st(11), 0);
        QCOMPARE(st(13), 0);
    }

    void replyFaults_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("count");
        // A sound status has 35 separators, so 34 and 36 are one value short and one too many.
        QTest::newRow("status 34") << QByteArray("status_count") << 34 << QByteArray("^PRT_5;") << 34;
        QTest::newRow("status 36") << QByteArray("status_count") << 36 << QByteArray("^PRT_5;") << 36;
        QTest::newRow("settings 29") << QByteArray("setting_count") << 29 << QByteArray("^PRT_6;") << 29;
        QTest::newRow("alarms 4") << QByteArray("alarm_count") << 4 << QByteArray("^PRT_22;") << 4;
    }

    void replyFaults()
    {
        QFETCH(QByteArray, fault);
        QFETCH(int, value);
        QFETCH(QByteArray, command);
        QFETCH(int, count);
        standAlone();
        QCOMPARE(m_sim.hcFault(fault, value), 0);
        QCOMPARE(ask(command).count(';'), count);
        QCOMPARE(m_sim.hcFault(fault, 0), 0);
        // Value 0 switches the fault off, and the answer must go back to its usual length.
        QVERIFY(ask(command).count(';') != count);
    }

    void linkFaults()
    {
        standAlone();
        QCOMPARE(m_sim.hcFault("link_flag", 0), 0);
        QVERIFY(ask("^PRT_5;").startsWith("0;"));
        QCOMPARE(m_sim.hcFault("link_flag", 1), 0);
        // The value counts the requests left unanswered: the next two fail, whatever their text,
        // and the third is answered again.
        QCOMPARE(m_sim.hcFault("silent", 2), 0);
        QCOMPARE(ask("^PRT_5;"), QByteArray("<failed>"));
        QCOMPARE(ask("#1ms"), QByteArray("<failed>"));
        QVERIFY(ask("^PRT_5;").startsWith("1;"));
        QCOMPARE(m_sim.hcFault("motor_off", 1), 0);
        // Bit 32 of the motor state is clear while the motor is off; the close-loop command sets
        // it again.
        QCOMPARE(ask("#1ms").toInt() & 32, 0);
        ask("^PRT_#1JC");
        QCOMPARE(ask("#1ms").toInt() & 32, 32);
        QCOMPARE(m_sim.hcFault("limit_positive", 3), 0);
        QCOMPARE(ask("i8011"), QByteArray("3.0000"));
        QCOMPARE(m_sim.hcFault("no_sheet", 1), 0);
        ask("^PRT_17;1000;1000;");
        m_sim.advance(60000);
        QCOMPARE(st(12), 0); // never settles
        // Without a sheet the follow neither settles nor gives up: it still runs after a minute,
        // so a caller needs its own time limit.
        QCOMPARE(st(16), 6);
    }

    // A refused control returns -1, whether the name is unknown or the value is negative, not
    // finite or out of range; reset() refuses the same faults in its settings text.
    void badControls()
    {
        standAlone();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QCOMPARE(m_sim.hcDelay("follow", nan), -1);
        QCOMPARE(m_sim.hcDelay("follow", inf), -1);
        QCOMPARE(m_sim.hcDelay("follow", -1), -1);
        QCOMPARE(m_sim.hcDelay("nothing", 10), -1);
        QCOMPARE(m_sim.hcDelay("", 10), -1);
        QCOMPARE(m_sim.hcFault("nothing", 1), -1);
        QCOMPARE(m_sim.hcFault("status_count", -1), -1);
        QCOMPARE(m_sim.hcFault("status_count", 1000), -1);
        QCOMPARE(m_sim.hcFault("limit_positive", -1), -1);
        QCOMPARE(m_sim.hcSetValue("height", nan), -1);
        QCOMPARE(m_sim.hcSetValue("height", inf), -1);
        QCOMPARE(m_sim.hcSetValue("colour", 1), -1);
        QVERIFY(std::isnan(m_sim.hcValue("colour")));
        QCOMPARE(m_sim.reset("hc.delay.follow=nan"), -1);
        QCOMPARE(m_sim.reset("hc.nothing=1"), -1);
        QCOMPARE(m_sim.reset("hc.motor=13"), -1);
        // a huge height is kept within the travel
        standAlone();
        QCOMPARE(m_sim.hcSetValue("height", 1e6), 0);
        // The travel ends at 60 mm, so a height of 1e6 is held at 60000.
        QCOMPARE(st(1), 60000);
        // Nearly the lowest 32-bit integer: adding it to the current height in 32 bits comes close
        // to overflow, and the head must still stop at 0.
        ask("^PRT_11;-2147483647;1;");
        m_sim.advance(1000);
        QCOMPARE(st(1), 0);
    }

    // The screen on the wire: no zero byte, 0x55 escapes, and decoding the
    // three chunks (unescape, invert) gives the model's picture.
    void screenOnTheWire()
    {
        standAlone();
        // The follow has to settle before the picture is read, because the lamp checked at the end
        // is lit by the in-place state.
        ask("^PRT_17;1000;1000;");
        m_sim.advance(1000);
        const QString bits = m_sim.hcScreen();
        // One character per pixel, row by row, with "1" for a lit one.
        QCOMPARE(bits.size(), 192 * 64);
        QByteArray screen;
        int escapes = 0;
        for (int n = 0; n < 3; ++n) {
            const QByteArray chunk = ask("^PRT_20;" + QByteArray::number(n) + ";");
            QVERIFY(!chunk.contains('\0'));
            for (int i = 0; i < chunk.size(); ++i) {
                quint8 b = quint8(chunk.at(i));
                if (b == 0x55) {
                    ++escapes;
                    QVERIFY(i + 1 < chunk.size());
                    // The byte after 0x55 is the real one plus 1: 0x55 0x01 stands for 0x00, which
                    // inverts to 0xFF, eight lit pixels. A real 0x55 must be escaped as well,
                    // since it would be read as the marker.
                    b = quint8(quint8(chunk.at(++i)) - 1);
                }
                screen += char(~b);
            }
        }
        // Three chunks of 512 bytes; at eight pixels a byte that is 12288, the same as 192 * 64.
        QCOMPARE(screen.size(), 1536);
        QVERIFY(escapes > 0); // the frame's full columns travel as 0x55 0x01
        int lit = 0;
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 192; ++c) {
                // Each chunk covers 64 columns, in eight bands of eight rows, and a byte holds one
                // column of a band with its top pixel in bit 0. Row 10, column 70 is thus byte 512
                // + 64 + 6 = 582, bit 2.
                const bool on = (quint8(screen.at(512 * (c / 64) + 64 * (r / 8) + (c % 64))) >> (r % 8)) & 1;
                QCOMPARE(on, bits.at(r * 192 + c) == QLatin1Char('1'));
                lit += on;
            }
        }
        // Two blank pictures would also agree pixel by pixel, so a fair number of lit pixels is
        // required.
        QVERIFY(lit > 500);
        QVERIFY(bits.at(40 * 192 + 5) == QLatin1Char('1')); // the in-place lamp
    }
};

// Supplies a main() with a core application and no GUI, so the test runs without a display. The
// .moc include after it is needed because the Q_OBJECT class is defined in a source file; without
// it the program would not link.
QTEST_GUILESS_MAIN(TestHeightCard)
#include "test_heightcard.moc"
