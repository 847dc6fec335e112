// Self-test of the simulated motion card: command parser, answer formats,
// motor model, link faults and test controls.
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

class TestMotcard : public QObject
{
    Q_OBJECT

private:
    // One client serves all cases, so the card's state outlives a case. Each case that exchanges
    // with the card therefore begins with openCard() or reset().
    MccSimClient m_sim;

    // A bare card (no switches, drives off) unless the case describes one.
    void openCard(const QByteArray &machine = QByteArray())
    {
        // Only a null description becomes "bare=1". A description that is given goes to the card
        // as it stands, without "bare=1" put in front.
        m_sim.reset(machine.isNull() ? QByteArray("bare=1") : machine);
        // With factor 0 the card's clock stands still until advance() is called. Positions and
        // buffer states then depend on the commands alone and not on the speed of the test
        // machine.
        m_sim.setClock(0);
        m_sim.config(1, 5000, "192.168.0.10");
        QCOMPARE(m_sim.open(1), 0);
    }
    QByteArray ask(const QByteArray &cmd)
    {
        QByteArray answer;
        int rc = m_sim.getResponse(1, cmd, &answer);
        // The text differs from the card's own "ERR": here the exchange failed, there it worked
        // and the card refused the command.
        if (rc != 0)
            return QByteArray("<failed>");
        return answer;
    }
    int pact(int motor)
    {
        QRegularExpression re(QStringLiteral("PACT:(-?\\d+)"));
        auto m = re.match(m_sim.query("#" + QByteArray::number(motor) + "MI"));
        // INT_MIN marks an answer that did not match, so a broken answer cannot pass for position
        // 0.
        return m.hasMatch() ? m.captured(1).toInt() : INT_MIN;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
    }

    // Every command form the program sends, with the answer's form; rows whose
    // answer is "ERR" must land in the unknown-command list, all others not.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("answer"); // a regular expression of the whole answer

        const QString motorInfo = QStringLiteral(
            "MSTS:\\d+ PCMD:-?\\d+ PACT:-?\\d+ VCMD:-?\\d+\\.\\d{4} VACT:-?\\d+\\.\\d{4} PLTC:\\d+ NLTC:\\d+");
        // The KEY:value pairs the About record reads, each value free of blanks and colons.
        QTest::newRow("version") << QByteArray("ver")
                                 << QStringLiteral("ROM:[^ :]+ SN:[^ :]+ HW:[^ :]+ MCC:[^ :]+ FPGA:[^ :]+");
        QTest::newRow("enable all") << QByteArray("a") << QStringLiteral("OK");
        QTest::newRow("motor 1 info") << QByteArray("#1MI") << motorInfo;
        QTest::newRow("motor 12 info") << QByteArray("#12MI") << motorInfo;
        // Motors run from 1 to 12; this row and the next are the first numbers outside that range.
        QTest::newRow("motor 13 does not exist") << QByteArray("#13MI") << QStringLiteral("ERR");
        QTest::newRow("motor 0 does not exist") << QByteArray("#0MI") << QStringLiteral("ERR");
        QTest::newRow("status word") << QByteArray("#3MS") << QStringLiteral("\\d+");
        QTest::newRow("status word lower case") << QByteArray("#3ms") << QStringLiteral("\\d+");
        QTest::newRow("position") << QByteArray("#2P") << QStringLiteral("0");
        // The number is the counts per millimetre: with 1000J a jog of 10000 counts is 10 mm.
        QTest::newRow("jog-encoder link") << QByteArray("#1->1000J") << QStringLiteral("OK");
        QTest::newRow("jog-encoder link with denominator") << QByteArray("#2->2000/3J") << QStringLiteral("OK");
        QTest::newRow("jog-encoder link of zero") << QByteArray("#1->0J") << QStringLiteral("ERR");
        QTest::newRow("activation") << QByteArray("#1ja") << QStringLiteral("OK");
        QTest::newRow("enable") << QByteArray("#1j/") << QStringLiteral("OK");
        QTest::newRow("end of jog") << QByteArray("#1J/") << QStringLiteral("OK");
        QTest::newRow("kill") << QByteArray("#5k") << QStringLiteral("OK");
        QTest::newRow("home") << QByteArray("#1hm") << QStringLiteral("OK");
        QTest::newRow("declare zero") << QByteArray("#1hmz") << QStringLiteral("OK");
        QTest::newRow("stop with mode") << QByteArray("#1jS1") << QStringLiteral("OK");
        QTest::newRow("close loop") << QByteArray("#4JC") << QStringLiteral("OK");
        QTest::newRow("jog stop") << QByteArray("#1JS") << QStringLiteral("OK");
        QTest::newRow("jog plus with ramp") << QByteArray("#1j+A1000.0FF10.0") << QStringLiteral("OK");
        QTest::newRow("jog minus") << QByteArray("#1j-") << QStringLiteral("OK");
        // After "j:" comes a distance from where the motor is, after "j=" a position; the value
        // behind A is the acceleration in mm/s^2.
        QTest::newRow("relative jog") << QByteArray("#1j:-1000A100.0FF1.0") << QStringLiteral("OK");
        QTest::newRow("absolute jog") << QByteArray("#1j=500A100.0FF1.0") << QStringLiteral("OK");
        QTest::newRow("absolute jog real") << QByteArray("#1j=1.500") << QStringLiteral("OK");
        QTest::newRow("sign jog") << QByteArray("#1j:+20") << QStringLiteral("OK");
        QTest::newRow("jog at speed") << QByteArray("#1F=-20") << QStringLiteral("OK");
        QTest::newRow("analog output") << QByteArray("#2D2.500000") << QStringLiteral("OK");
        QTest::newRow("unknown jog") << QByteArray("#1jx") << QStringLiteral("ERR");
        QTest::newRow("jog without number") << QByteArray("#1j:abc") << QStringLiteral("ERR");
        QTest::newRow("jog with bad ramp") << QByteArray("#1j:10A") << QStringLiteral("ERR");
        QTest::newRow("axis without motor") << QByteArray("#MI") << QStringLiteral("ERR");
        QTest::newRow("variable") << QByteArray("i502") << QStringLiteral("0\\.0000");
        QTest::newRow("variable upper case") << QByteArray("I10") << QStringLiteral("1000\\.0000");
        QTest::newRow("variable write int") << QByteArray("i1=0") << QStringLiteral("OK");
        QTest::newRow("variable write real") << QByteArray("I124=100.000000") << QStringLiteral("OK");
        QTest::newRow("variable write negative") << QByteArray("i5190=-3.5") << QStringLiteral("OK");
        QTest::newRow("variable write spaced") << QByteArray("i115 = 10") << QStringLiteral("OK");
        QTest::newRow("drive parameter reference") << QByteArray("i119=Pn605") << QStringLiteral("OK");
        QTest::newRow("variable write text") << QByteArray("i1=abc") << QStringLiteral("ERR");
        // Only decimal numbers are values, so "0x10" must be refused as a whole and not be read as
        // 0 with something left over.
        QTest::newRow("variable write hex") << QByteArray("i1=0x10") << QStringLiteral("ERR");
        QTest::newRow("input word") << QByteArray("*GPRIN1") << QStringLiteral("0");
        QTest::newRow("output word") << QByteArray("*GPOUT1") << QStringLiteral("0");
        QTest::newRow("output write") << QByteArray("*GPOUT1=0") << QStringLiteral("OK");
        QTest::newRow("extension output write") << QByteArray("*L32EXOUT1=-1") << QStringLiteral("OK");
        QTest::newRow("extension high output") << QByteArray("*H24EXOUT2") << QStringLiteral("0");
        QTest::newRow("extension inputs") << QByteArray("*L32EXRIN1") << QStringLiteral("0");
        QTest::newRow("extension high inputs") << QByteArray("*H24EXRIN2") << QStringLiteral("0");
        QTest::newRow("input test") << QByteArray("*VGI3=1") << QStringLiteral("OK");
        // Input words can only be read by command; the test sets them from outside with
        // setInput().
        QTest::newRow("inputs are not written") << QByteArray("*GPRIN1=3") << QStringLiteral("ERR");
        QTest::newRow("unknown word") << QByteArray("*GPIN1") << QStringLiteral("ERR");
        QTest::newRow("second general word") << QByteArray("*GPOUT2") << QStringLiteral("ERR");
        QTest::newRow("flash on") << QByteArray("M40 = 1T500,300,0") << QStringLiteral("OK");
        QTest::newRow("flash off") << QByteArray("M36 = 0C") << QStringLiteral("OK");
        QTest::newRow("flash malformed") << QByteArray("M40 = 1T500") << QStringLiteral("ERR");
        // The query is M, the motor number and two digits for the question: 05 in place, 06
        // jogging, 13 homed, 15 on the negative limit. M505 asks about motor 5 and M1213 whether
        // motor 12 is homed.
        QTest::newRow("height in place") << QByteArray("M505") << QStringLiteral("1");
        QTest::newRow("motor 1 in place") << QByteArray("M105") << QStringLiteral("1");
        QTest::newRow("laser outputs") << QByteArray("laser") << QStringLiteral("0,0");
        QTest::newRow("buffer state") << QByteArray("PR") << QStringLiteral("0,I,0,0");
        QTest::newRow("buffer 2 state") << QByteArray("@M2<PR") << QStringLiteral("0,I,0,0");
        QTest::newRow("run a closed buffer") << QByteArray("RS") << QStringLiteral("OK");
        QTest::newRow("coordinate position") << QByteArray("CSP1") << QStringLiteral("\\[CS1\\]X:0 Y:0 Z:0");
        QTest::newRow("coordinate position 2") << QByteArray("CSP2") << QStringLiteral("\\[CS2\\]X:0 Y:0 Z:0");
        QTest::newRow("coordinate definition") << QByteArray("CSD1X1000#1Y2000/3#2Z500#3") << QStringLiteral("OK");
        QTest::newRow("coordinate definition 3") << QByteArray("CSD3X1000#1") << QStringLiteral("ERR");
        QTest::newRow("coordinate definition no motor") << QByteArray("CSD1X1000") << QStringLiteral("ERR");
        // 100 mm at 100 mm/s with 1000 mm/s^2: each ramp takes 100 ms and covers 5 mm, the 90 mm
        // between them take 900 ms, together 1100 ms.
        QTest::newRow("move time") << QByteArray("SCPT 100.000000,100.000000,1000.000000,0.000000,0.000000")
                                   << QStringLiteral("1100\\.000ms");
        // The two ramps to and from 100 mm/s need 5 mm each, which uses up the 10 mm exactly.
        // There is no cruise, and 100 + 100 ms remain.
        QTest::newRow("move time short") << QByteArray("SCPT 10,100,1000,0,0") << QStringLiteral("200\\.000ms");
        QTest::newRow("move time malformed") << QByteArray("SCPT 10,100") << QStringLiteral("ERR");
        // A packet starts with "$" and every line in it ends with "|", the last one too. The three
        // refused packets below break this by a missing end mark, an unknown code and an empty
        // line.
        QTest::newRow("packet") << QByteArray("$G01X1.000000Y-2.000000|M1D0.500000|G04D0|")
                                << QStringLiteral("OK");
        // "@M2<" directs what follows to the second buffer; without it the first one is meant.
        QTest::newRow("packet prefixed") << QByteArray("@M2<$G00X1.0Y2.0|M3|") << QStringLiteral("OK");
        QTest::newRow("packet unterminated") << QByteArray("$G01X1|G01X2") << QStringLiteral("ERR");
        QTest::newRow("packet with unknown code") << QByteArray("$G01X1|G99X1|") << QStringLiteral("ERR");
        QTest::newRow("packet empty line") << QByteArray("$G01X1||") << QStringLiteral("ERR");
        QTest::newRow("program line spaced") << QByteArray("G01 X1.5 Y-2") << QStringLiteral("OK");
        QTest::newRow("arc") << QByteArray("G02X10.000000Y0.000000I5.000000J0.000000") << QStringLiteral("OK");
        QTest::newRow("parameters") << QByteArray("G08X0Y0I0.005Z5.0") << QStringLiteral("OK");
        QTest::newRow("laser line") << QByteArray("M1D10S1X100Y200") << QStringLiteral("OK");
        QTest::newRow("laser line 5") << QByteArray("M5") << QStringLiteral("ERR");
        QTest::newRow("program word without number") << QByteArray("G01X") << QStringLiteral("ERR");
        QTest::newRow("open buffer") << QByteArray("open buffer") << QStringLiteral("OK");
        QTest::newRow("open buffer2") << QByteArray("open buffer2") << QStringLiteral("OK");
        QTest::newRow("close buffer") << QByteArray("close buffer") << QStringLiteral("OK");
        QTest::newRow("close buffer2") << QByteArray("close buffer2") << QStringLiteral("OK");
        QTest::newRow("buffer mode") << QByteArray("BSM1") << QStringLiteral("OK");
        QTest::newRow("data hunger on") << QByteArray("@M2<RLS") << QStringLiteral("OK");
        QTest::newRow("data hunger off") << QByteArray("RLE") << QStringLiteral("OK");
        QTest::newRow("halt") << QByteArray("R") << QStringLiteral("OK");
        QTest::newRow("pulse close") << QByteArray("SPWM CLOSE") << QStringLiteral("OK");
        QTest::newRow("pulse 2 close") << QByteArray("SPWM2 CLOSE") << QStringLiteral("OK");
        QTest::newRow("pulse open") << QByteArray("SPWM OPEN") << QStringLiteral("OK");
        QTest::newRow("pulse unknown") << QByteArray("SPWM FAST") << QStringLiteral("ERR");
        QTest::newRow("gather start") << QByteArray("gatgat") << QStringLiteral("OK");
        QTest::newRow("gather end") << QByteArray("endgat") << QStringLiteral("OK");
        QTest::newRow("coordinate definition zero ratio") << QByteArray("CSD1X0#1") << QStringLiteral("ERR");
        // Both parts are well formed by themselves; the definition is refused because X would
        // follow two motors.
        QTest::newRow("coordinate definition repeated axis") << QByteArray("CSD1X1000#1X1000#2")
                                                             << QStringLiteral("ERR");
        // Motor 0 means that the axis has no motor, and that is a valid definition. Leaving out
        // the "#" part, as in "CSD1X1000", is not.
        QTest::newRow("coordinate definition without axis") << QByteArray("CSD2X1000#0Y1000#0Z1#0")
                                                            << QStringLiteral("OK");
        // Number parsers commonly accept "nan" and "inf", so the rows with these words check that
        // the card refuses them instead of calculating with them.
        QTest::newRow("move time not a number") << QByteArray("SCPT 10,nan,1000,0,0") << QStringLiteral("ERR");
        // A distance of zero is valid and takes no time, although the same formula still has its
        // ramps to and from 100 mm/s.
        QTest::newRow("move time of nothing") << QByteArray("SCPT 0,100,1000,0,0") << QStringLiteral("0\\.000ms");
        QTest::newRow("pulse mode and duty") << QByteArray("SPWM 1,50.00") << QStringLiteral("OK");
        QTest::newRow("pulse 2 mode and duty") << QByteArray("SPWM2 0,12.50") << QStringLiteral("OK");
        QTest::newRow("pulse duty not a number") << QByteArray("SPWM 1,abc") << QStringLiteral("ERR");
        QTest::newRow("analog output not a number") << QByteArray("#2Dnan") << QStringLiteral("ERR");
        QTest::newRow("camera light open") << QByteArray("epwm open") << QStringLiteral("OK");
        QTest::newRow("camera light close") << QByteArray("epwm close") << QStringLiteral("OK");
        QTest::newRow("camera light frequency and duty") << QByteArray("epwm 5000.00,50.00") << QStringLiteral("OK");
        QTest::newRow("camera light not a number") << QByteArray("epwm nan,inf") << QStringLiteral("ERR");
        QTest::newRow("camera light duty above 100") << QByteArray("epwm 5000.00,150.00") << QStringLiteral("ERR");
        QTest::newRow("camera light frequency 0") << QByteArray("epwm 0,50") << QStringLiteral("ERR");
        QTest::newRow("camera light without duty") << QByteArray("epwm 5000") << QStringLiteral("ERR");
        QTest::newRow("motor jogging") << QByteArray("M106") << QStringLiteral("0");
        QTest::newRow("motor homed") << QByteArray("M1213") << QStringLiteral("0");
        QTest::newRow("motor on negative limit") << QByteArray("M315") << QStringLiteral("0");
        QTest::newRow("motor query of motor 13") << QByteArray("M1305") << QStringLiteral("ERR");
        QTest::newRow("drive status") << QByteArray("i502") << QStringLiteral("0\\.0000");
        // The closing ">" is part of the command; the row without it further down is refused.
        QTest::newRow("power table") << QByteArray("G20T3F5000.00N1D0V0.00P10.00>") << QStringLiteral("OK");
        QTest::newRow("frequency table prefixed") << QByteArray("@M2<G20T3FVARN1D0V0.00F2500.00>")
                                                  << QStringLiteral("OK");
        QTest::newRow("table without end mark") << QByteArray("G20T3FVARN1D0V0.00F2500.00") << QStringLiteral("ERR");
        QTest::newRow("immediate laser on") << QByteArray("M1D0") << QStringLiteral("OK");
        QTest::newRow("immediate laser off") << QByteArray("M2") << QStringLiteral("OK");
        QTest::newRow("Z move packet") << QByteArray("$G00Z1.500000|G04D0|") << QStringLiteral("OK");
        QTest::newRow("pulse output with angles")
            << QByteArray("G26X1.000000Y2.000000Z3.000000U4.000000V5.000000W6.000000A7.000000B8.000000C9.000000")
            << QStringLiteral("OK");
        QTest::newRow("keyword case matters") << QByteArray("VER") << QStringLiteral("ERR");
        QTest::newRow("nonsense") << QByteArray("hello") << QStringLiteral("ERR");
        // A prefix with nothing behind it is no command, so it lands in the unknown list with its
        // full text.
        QTest::newRow("bare prefix") << QByteArray("@M1<") << QStringLiteral("ERR");
    }
    void answers()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, answer);
        // The fresh card matters for the two list comparisons at the end: both expect traces of
        // this one command only.
        openCard();
        const QByteArray got = ask(command);
        // The pattern is anchored at both ends. Without that "0" would also match "10", and extra
        // text after a good answer would go unnoticed.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(answer)).match(QString::fromLatin1(got)).hasMatch(),
                 got.constData());
        // "ERR" and the unknown list must agree in both directions: a refused command is listed
        // with its exact text, an accepted one leaves the list empty.
        const QStringList expectedUnknown = answer == QLatin1String("ERR") ? QStringList{QString::fromLatin1(command)}
                                                                         : QStringList();
        QCOMPARE(m_sim.unknownCommands(), expectedUnknown);
        // The log takes each command that reached the card, also a refused one, with its prefix
        // and blanks unchanged.
        QCOMPARE(m_sim.commandLog(), QStringList{QString::fromLatin1(command)});
    }

    void sequences_data()
    {
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QByteArray>("answer"); // answer to the last command

        QTest::newRow("variable read back") << QList<QByteArray>{"i502=6", "i502"} << QByteArray("6.0000");
        QTest::newRow("variable shared by case") << QList<QByteArray>{"I1324=12.5", "i1324"} << QByteArray("12.5000");
        QTest::newRow("variable spaced write") << QList<QByteArray>{"i115 = 7", "i115"} << QByteArray("7.0000");
        QTest::newRow("negative variable") << QList<QByteArray>{"i10=-0.25", "i10"} << QByteArray("-0.2500");
        QTest::newRow("drive parameter read back") << QList<QByteArray>{"i119=Pn605", "i119"} << QByteArray("Pn605");
        // The output word is a signed 32-bit number, so the highest bit alone reads as
        // -2147483648.
        QTest::newRow("output read back") << QList<QByteArray>{"*GPOUT1=-2147483648", "*GPOUT1"}
                                          << QByteArray("-2147483648");
        // Only the last answer counts: board 1 must still read 0 after board 2 was set to 255.
        QTest::newRow("extension board 2 output") << QList<QByteArray>{"*H24EXOUT2=255", "*H24EXOUT2", "*H24EXOUT1"}
                                                  << QByteArray("0");
        // 16 is the in-position bit alone: the kill has taken away both the enable bit and the
        // loop bit.
        QTest::newRow("kill disables") << QList<QByteArray>{"#1j/", "#1k", "#1MS"} << QByteArray("16");
        // 56 is 8 + 16 + 32: loop closed, in position, enabled.
        QTest::newRow("enable sets loop and enable bits") << QList<QByteArray>{"#1j/", "#1MS"} << QByteArray("56");
        // 20 is 16 + 4: in position and homed. The drive is still off, so declaring zero does not
        // need it enabled.
        QTest::newRow("declare zero homes") << QList<QByteArray>{"#2hmz", "#2MS"} << QByteArray("20");
        // The answer to PR is the number of lines waiting, a state letter, the number of lines
        // done and 1 while running. Two loaded lines before a start give 2, S, 0, 0.
        QTest::newRow("buffer loaded") << QList<QByteArray>{"open buffer", "$G01X1|G01X2|", "PR"}
                                       << QByteArray("2,S,0,0");
        // The line went to buffer 2, and PR without a prefix asks buffer 1, which must still be
        // empty.
        QTest::newRow("buffer 2 apart") << QList<QByteArray>{"open buffer2", "@M2<$G01X1|", "PR"}
                                        << QByteArray("0,I,0,0");
        // The clock stands, so right after RS the first move has not finished: all three lines
        // still count as waiting and none as done. The next row lets a second pass and finds 0
        // waiting and 3 done.
        QTest::newRow("buffer runs its lines") << QList<QByteArray>{"open buffer", "$G01X1|M1|G01X2|", "RS", "PR"}
                                               << QByteArray("3,R,0,1");
        QTest::newRow("buffer ran its lines")
            << QList<QByteArray>{"open buffer", "$G01X1|M1|G01X2|", "RS", "@advance 1000", "PR"} << QByteArray("0,I,3,0");
        // M1 is the first line and needs no time, so the laser is on right after RS even though
        // the clock stands.
        QTest::newRow("laser on by program") << QList<QByteArray>{"open buffer", "M1", "RS", "laser"}
                                             << QByteArray("1,0");
        // The second number belongs to head 2. Loading, starting and the laser code all go to the
        // second buffer, and the first number stays 0.
        QTest::newRow("head 2 laser") << QList<QByteArray>{"open buffer2", "@M2<M3", "@M2<RS", "laser"}
                                      << QByteArray("0,1");
        QTest::newRow("close buffer switches laser off")
            << QList<QByteArray>{"open buffer", "M1", "RS", "close buffer", "laser"} << QByteArray("0,0");
        QTest::newRow("close buffer clears queue") << QList<QByteArray>{"open buffer", "G01X1", "close buffer", "PR"}
                                                   << QByteArray("0,I,0,0");
        // X is taken from motor 3, Y from motor 1 and Z from motor 2. Only motor 3 has moved, so
        // the 700 must appear under X; a mix-up of motor and axis order would show it elsewhere.
        QTest::newRow("coordinate position follows motors")
            << QList<QByteArray>{"#3j/", "#3j=700", "@advance 1000", "CSD1X1000#3Y1000#1Z1000#2", "CSP1"}
            << QByteArray("[CS1]X:700 Y:0 Z:0");
    }
    void sequences()
    {
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QByteArray, answer);
        openCard();
        QByteArray last;
        for (const QByteArray &c : commands) {
            // "@advance" is an instruction to the test and never reaches the card. The nine
            // characters of "@advance " are cut off, and the rest is the time in ms.
            if (c.startsWith("@advance "))
                m_sim.advance(c.mid(9).toDouble());
            else
                last = ask(c);
        }
        QCOMPARE(last, answer);
        // The answers in between are not compared, but an unknown command among them would show
        // here.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Motor model on the manual clock.
    void motion_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<int>("motor");
        // The time that passes after the last command; earlier waits are written as "@advance"
        // among the commands.
        QTest::addColumn<double>("afterMs");
        QTest::addColumn<int>("position");    // INT_MIN: only check that it moved and still moves
        // Bits of the status word used below: 0x01 positive limit, 0x02 negative limit, 0x04
        // homed, 0x08 loop closed, 0x10 in position, 0x20 enabled, 0x1000 origin switch. Bits in
        // neither column are not checked.
        QTest::addColumn<int>("bitsSet");
        QTest::addColumn<int>("bitsClear");
        QTest::addColumn<QByteArray>("counters"); // "PLTC:%d NLTC:%d"

        // 10 mm at 50 mm/s with 500 mm/s^2: 0.1 s ramp up, 0.1 s cruise, 0.1 s ramp down
        const QList<QByteArray> move10{"#1->1000J", "#1j/", "i124=50", "#1j:10000A500.0FF1.0"};
        QTest::newRow("relative move done") << QByteArray() << move10 << 1 << 400.0 << 10000 << 0x38 << 0
                                            << QByteArray("PLTC:0 NLTC:0");
        // At 150 ms the ramp has covered 2.5 mm and 50 ms of cruise another 2.5 mm, so the motor
        // is about half way and not in position.
        QTest::newRow("relative move under way") << QByteArray() << move10 << 1 << 150.0 << INT_MIN << 0x20 << 0x10
                                                 << QByteArray("PLTC:0 NLTC:0");
        QTest::newRow("absolute move") << QByteArray()
                                       << QList<QByteArray>{"#2j/", "#2j=-2500A1000.0FF1.0"} << 2 << 2000.0 << -2500
                                       << 0x10 << 0 << QByteArray("PLTC:0 NLTC:0");
        // The jog is still answered with "OK"; that the drive is off shows only in the status word
        // and in the position.
        QTest::newRow("a drive that is off stays") << QByteArray() << QList<QByteArray>{"#3j:5000"} << 3 << 1000.0
                                                   << 0 << 0x10 << 0x20 << QByteArray("PLTC:0 NLTC:0");
        // Limits are given in mm and positions in counts: 5 mm at 1000 counts per mm stop the jog
        // at 5000. PLTC has counted the one touch.
        QTest::newRow("positive limit stops and counts") << QByteArray("motor3.poslimit=5")
                                                         << QList<QByteArray>{"#3j/", "#3j+A1000.0FF1.0"} << 3
                                                         << 1000.0 << 5000 << 0x11 << 0 << QByteArray("PLTC:1 NLTC:0");
        // With 200 counts per mm the limit at -2 mm is reached at -400 counts, so this row would
        // catch a limit compared with raw counts.
        QTest::newRow("negative limit") << QByteArray("motor4.counts=200;motor4.neglimit=-2")
                                        << QList<QByteArray>{"#4j/", "#4j-"} << 4 << 1000.0 << -400 << 0x12 << 0x01
                                        << QByteArray("PLTC:0 NLTC:1");
        // At 1000 mm/s^2 the motor reaches 100 mm/s after 100 ms and 5 mm. Another 100 ms bring 10
        // mm, and the ramp down after "j/" 5 mm more, which gives 20000 counts.
        QTest::newRow("stop decelerates") << QByteArray()
                                          << QList<QByteArray>{"#1j/", "#1j+A1000.0FF1.0", "@advance 200", "#1j/"}
                                          << 1 << 500.0 << 20000 << 0x10 << 0 << QByteArray("PLTC:0 NLTC:0");
        // After 100 ms of ramp the motor has done 5 mm. The kill adds no braking distance, so it
        // stays at 5000 where a stop would have run on.
        QTest::newRow("kill stops at once") << QByteArray()
                                            << QList<QByteArray>{"#1j/", "#1j+A1000.0FF1.0", "@advance 100", "#1k"}
                                            << 1 << 500.0 << 5000 << 0x10 << 0x20 << QByteArray("PLTC:0 NLTC:0");
        // The motor is first moved away to 2000, so the 0 at the end shows that homing really
        // travelled back.
        QTest::newRow("home goes to the index") << QByteArray()
                                                << QList<QByteArray>{"#5j/", "#5j=2000", "@advance 2000", "#5hm"}
                                                << 5 << 2000.0 << 0 << 0x14 << 0
                                                << QByteArray("PLTC:0 NLTC:0");
        // The axis ends on the switch, as bit 0x1000 shows, and reads 0 there: homing has made
        // that place the new zero.
        QTest::newRow("bus homing runs to the origin switch")
            << QByteArray("motor5.bushome=1;motor5.origin=3") << QList<QByteArray>{"#5j/", "#5hm"} << 5 << 2000.0 << 0
            << (0x04 | 0x08 | 0x10 | 0x1000) << 0 << QByteArray("PLTC:0 NLTC:0");
        // Looked at after 20 ms, in the middle of homing: the drive is enabled, but the loop,
        // homed and in-position bits are all down until the end.
        QTest::newRow("bus homing opens the loop meanwhile")
            << QByteArray("motor5.bushome=1;motor5.origin=3") << QList<QByteArray>{"#5j/", "#5hm"} << 5 << 20.0
            << INT_MIN << 0x20 << (0x04 | 0x08 | 0x10) << QByteArray("PLTC:0 NLTC:0");
        // The absolute move after homing checks that positions count from the zero homing has set,
        // and that moving away keeps the homed bit.
        QTest::newRow("index homing from an offset index")
            << QByteArray("motor6.index=4;motor6.indexoffset=1")
            << QList<QByteArray>{"#6j/", "#6j=2000", "@advance 1000", "#6hm", "@advance 1000", "#6j=-5000"} << 6
            << 1000.0 << -5000 << (0x04 | 0x10) << 0 << QByteArray("PLTC:0 NLTC:0");
        // 10 mm at 50 mm/s with 100 ms ramps (500 mm/s^2): 300 ms; the card's
        // default ramp would have ended it after 250 ms
        QTest::newRow("jog ramp from its ramp times")
            << QByteArray("i124=50;i121=100;i122=0") << QList<QByteArray>{"#1j/", "#1j:10000"} << 1 << 260.0
            << INT_MIN << 0x20 << 0x10 << QByteArray("PLTC:0 NLTC:0");
        // The move ends at 300 ms. This row at 310 ms and the one before at 260 ms enclose that
        // moment, so a wrong ramp time fails one of them.
        QTest::newRow("jog ramp done") << QByteArray("i124=50;i121=100;i122=0") << QList<QByteArray>{"#1j/", "#1j:10000"}
                                       << 1 << 310.0 << 10000 << 0x30 << 0 << QByteArray("PLTC:0 NLTC:0");
        // The switch sits where the motor stands at the start, so its bit is set without any
        // movement.
        QTest::newRow("origin switch at zero") << QByteArray("motor1.origin=0") << QList<QByteArray>{"#1j/"} << 1
                                               << 10.0 << 0 << 0x1000 << 0 << QByteArray("PLTC:0 NLTC:0");
        // The window is 0.05 mm, which is 50 counts; at 100 counts the motor has left it and the
        // bit must be gone.
        QTest::newRow("origin switch left behind")
            << QByteArray("motor1.origin=0;motor1.originwindow=0.05") << QList<QByteArray>{"#1j/", "#1j=100"} << 1
            << 1000.0 << 100 << 0 << 0x1000 << QByteArray("PLTC:0 NLTC:0");
        // No time passes between the two jogs, so the motor is still at 0 when the second arrives.
        // That one replaces the first and counts from the actual position: the end is 200, not
        // -500.
        QTest::newRow("signed relative jog") << QByteArray() << QList<QByteArray>{"#2j/", "#2j:-700", "#2j:+200"} << 2
                                             << 1000.0 << 200 << 0x10 << 0 << QByteArray("PLTC:0 NLTC:0");
        // The sign of the speed gives the direction. At 20 mm/s the limit 1 mm away is reached
        // well within the second, and NLTC counts it.
        QTest::newRow("jog at a speed into a limit")
            << QByteArray("motor7.neglimit=-1") << QList<QByteArray>{"#7j/", "#7F=-20"} << 7 << 1000.0 << -1000
            << 0x12 << 0 << QByteArray("PLTC:0 NLTC:1");
        // Speed and acceleration are far beyond what a 32-bit position can follow. The position
        // must stop at the largest int instead of wrapping to a negative one, while the motor
        // still counts as moving.
        QTest::newRow("huge jog speed stays within the counters")
            << QByteArray("motor8.counts=1e6;i824=1e9") << QList<QByteArray>{"#8j/", "#8j+A1e300FF1.0"} << 8 << 1000.0 << 2147483647
            << 0x20 << 0x10 << QByteArray("PLTC:0 NLTC:0");
        // "a" enables every drive and stops nothing: a killed drive jogs
        // again, a jog under way runs to its end
        QTest::newRow("enable all revives a killed drive")
            << QByteArray() << QList<QByteArray>{"#6j/", "#6k", "a", "#6j:-700"} << 6 << 1000.0 << -700 << 0x30 << 0
            << QByteArray("PLTC:0 NLTC:0");
        QTest::newRow("enable all keeps a jog running")
            << QByteArray() << QList<QByteArray>{"#6j/", "#6j:-700", "@advance 100", "a"} << 6 << 1000.0 << -700
            << 0x30 << 0 << QByteArray("PLTC:0 NLTC:0");
    }
    void motion()
    {
        QFETCH(QByteArray, machine);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(int, motor);
        QFETCH(double, afterMs);
        QFETCH(int, position);
        QFETCH(int, bitsSet);
        QFETCH(int, bitsClear);
        QFETCH(QByteArray, counters);
        openCard(machine);
        for (const QByteArray &c : commands) {
            if (c.startsWith("@advance "))
                m_sim.advance(c.mid(9).toDouble());
            else
                QCOMPARE(ask(c), QByteArray("OK"));
        }
        m_sim.advance(afterMs);
        const int status = m_sim.query("#" + QByteArray::number(motor) + "MS").toInt();
        // The two masks are checked separately and print the status in hex, so a failing row shows
        // which bits were really there.
        QVERIFY2((status & bitsSet) == bitsSet, qPrintable(QString::number(status, 16)));
        QVERIFY2((status & bitsClear) == 0, qPrintable(QString::number(status, 16)));
        if (position == INT_MIN) {
            // Under way means between start and target, both excluded; this fits rows that move in
            // the positive direction and end within 10000 counts.
            QVERIFY(pact(motor) > 0 && pact(motor) < 10000);
        } else {
            QCOMPARE(pact(motor), position);
        }
        // The counters are the last part of the answer, so the end of the text is enough.
        QVERIFY(m_sim.query("#" + QByteArray::number(motor) + "MI").endsWith(QString::fromLatin1(counters)));
    }

    // Motor faults and their recovery, and the motor queries.
    void motorFaults()
    {
        openCard("motor3.neglimit=-1");
        QCOMPARE(ask("#1j/"), QByteArray("OK"));
        // alarm bits stay until a fault clear
        QCOMPARE(m_sim.motorFault(1, "alarm", 1024), 0);
        // 1024 is 0x400, the alarm bit. An enable is answered with "OK" but leaves it standing;
        // only "JC" below takes it away.
        QVERIFY(ask("#1MS").toInt() & 0x400);
        QCOMPARE(ask("#1j/"), QByteArray("OK"));
        QVERIFY(ask("#1MS").toInt() & 0x400);
        QCOMPARE(ask("#1JC"), QByteArray("OK"));
        QCOMPARE(ask("#1MS").toInt() & 0x400, 0);
        // following error: actual lags command while moving, bit 8
        QCOMPARE(m_sim.motorFault(1, "following_error", 50), 0);
        QCOMPARE(ask("#1j:10000A1000.0FF1.0"), QByteArray("OK"));
        m_sim.advance(50);
        QRegularExpression re(QStringLiteral("PCMD:(-?\\d+) PACT:(-?\\d+)"));
        auto mi = re.match(m_sim.query("#1MI"));
        QVERIFY(mi.hasMatch());
        QCOMPARE(mi.captured(1).toInt() - mi.captured(2).toInt(), 50);
        QVERIFY(ask("#1MS").toInt() & 0x100);
        m_sim.advance(1000);
        // The lag exists only while moving: the actual position still arrives at the target. The
        // status bit is then cleared with "JC".
        QCOMPARE(pact(1), 10000);
        QCOMPARE(ask("#1JC"), QByteArray("OK"));
        QCOMPARE(ask("#1MS").toInt() & 0x100, 0);
        // an axis that never comes into position
        QCOMPARE(m_sim.motorFault(1, "never_in_position", 1), 0);
        QCOMPARE(ask("M105"), QByteArray("0"));
        QCOMPARE(ask("#1MS").toInt() & 0x10, 0);
        QCOMPARE(m_sim.motorFault(1, "never_in_position", 0), 0);
        QCOMPARE(ask("M105"), QByteArray("1"));
        // a drive fault: "6.0000" until a kill and a new enable
        QCOMPARE(ask("#2ja"), QByteArray("OK"));
        QCOMPARE(m_sim.motorFault(2, "drive_status", 6), 0);
        QCOMPARE(ask("i202"), QByteArray("6.0000"));
        // 0x28 is the enable bit and the loop bit together; the fault drops both.
        QCOMPARE(ask("#2MS").toInt() & 0x28, 0);
        // "OK" means only that the command was understood: without a kill before it the enable has
        // no effect on a faulted drive.
        QCOMPARE(ask("#2j/"), QByteArray("OK"));
        QCOMPARE(ask("#2MS").toInt() & 0x28, 0);
        // The order matters. The kill ends the fault, the activation switches the drive on again,
        // and both bits and the drive status are then back to normal.
        for (const QByteArray c : {"#2k", "#2ja", "#2JC"})
            QCOMPARE(ask(c), QByteArray("OK"));
        QCOMPARE(ask("#2MS").toInt() & 0x28, 0x28);
        QCOMPARE(ask("i202"), QByteArray("0.0000"));
        // jogging, homed and negative-limit queries
        QCOMPARE(ask("#3j/"), QByteArray("OK"));
        QCOMPARE(ask("M306"), QByteArray("0"));
        QCOMPARE(ask("#3j-A1000.0FF1.0"), QByteArray("OK"));
        // 10 ms are enough to be moving and too short to reach the limit at -1 mm; after the 2000
        // ms below the motor stands on it.
        m_sim.advance(10);
        QCOMPARE(ask("M306"), QByteArray("1"));
        QCOMPARE(ask("M315"), QByteArray("0"));
        m_sim.advance(2000);
        QCOMPARE(ask("M306"), QByteArray("0"));
        QCOMPARE(ask("M315"), QByteArray("1"));
        QCOMPARE(ask("M313"), QByteArray("0"));
        // Declaring zero homes the motor where it stands, here on the limit, without any movement.
        QCOMPARE(ask("#3hmz"), QByteArray("OK"));
        QCOMPARE(ask("M313"), QByteArray("1"));
        // refused faults
        QCOMPARE(m_sim.motorFault(0, "disable"), -1);
        QCOMPARE(m_sim.motorFault(13, "disable"), -1);
        QCOMPARE(m_sim.motorFault(1, "melt"), -1);
        QCOMPARE(m_sim.motorFault(1, "alarm", std::nan("")), -1);
        QCOMPARE(m_sim.motorFault(1, "limit_touch", 0), -1);
        // Motor and kind are valid here, so it is the 3 in the first place that is refused, and in
        // the next line the -1 in the second.
        QCOMPARE(m_sim.armMotorFault(3, 1, 1, "disable"), -1);
        QCOMPARE(m_sim.armMotorFault(1, -1, 1, "disable"), -1);
        QCOMPARE(m_sim.armMotorFault(1, 1, 1, "melt"), -1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The recovery sequences of a bus drive and of a plain drive bring a
    // faulted drive back; its status reads "6.0000" until then.
    void driveRecovery_data()
    {
        QTest::addColumn<QList<QByteArray>>("sequence");
        QTest::addColumn<bool>("recovers");
        QTest::newRow("bus drive: kill, activate, clear") << QList<QByteArray>{"#1k", "#1ja", "#1JC"} << true;
        QTest::newRow("plain drive: kill, enable") << QList<QByteArray>{"#1k", "#1j/"} << true;
        // All three commands are accepted and each gets its 500 ms, so the only thing missing is
        // the kill, and the drive must stay faulted.
        QTest::newRow("enable without a kill") << QList<QByteArray>{"#1ja", "#1j/", "#1JC"} << false;
    }
    void driveRecovery()
    {
        QFETCH(QList<QByteArray>, sequence);
        QFETCH(bool, recovers);
        openCard();
        QCOMPARE(ask("#1j/"), QByteArray("OK"));
        QCOMPARE(m_sim.motorFault(1, "drive_status", 6), 0);
        for (const QByteArray &c : sequence) {
            QCOMPARE(ask(c), QByteArray("OK"));
            // The pause gives the drive time between two steps, as the clock would otherwise not
            // move at all.
            m_sim.advance(500);
        }
        // The drive status and the enable bit are checked apart, because a drive could report
        // itself well and still be off.
        QCOMPARE(ask("i102") == "6.0000", !recovers);
        QCOMPARE((ask("#1MS").toInt() & 0x20) != 0, recovers);
    }

    // Link faults beyond failures: silence, a card that drops off after some
    // exchanges, latency.
    void moreLinkFaults()
    {
        openCard();
        QCOMPARE(m_sim.setFault("silent", 2), 0);
        // The filled buffer shows that a silent exchange really empties the answer. Silence
        // differs from a failure: the call returns 0, so only the empty text gives it away.
        QByteArray answer = "x";
        QCOMPARE(m_sim.getResponse(1, "ver", &answer), 0);
        QCOMPARE(answer, QByteArray());
        QCOMPARE(m_sim.getResponse(1, "#1MI", &answer), 0);
        QCOMPARE(answer, QByteArray());
        QVERIFY(ask("ver").startsWith("ROM:"));
        QCOMPARE(m_sim.setFault("disconnect_after", 2), 0);
        // Two exchanges still work, the third and all later ones fail. The count does not start
        // again by itself; the card has to be made reachable.
        QVERIFY(ask("ver").startsWith("ROM:"));
        QVERIFY(ask("ver").startsWith("ROM:"));
        QCOMPARE(ask("ver"), QByteArray("<failed>"));
        QCOMPARE(ask("ver"), QByteArray("<failed>"));
        m_sim.setReachable(1, true);
        // The card answers without another open(), so dropping off the network did not close it.
        QVERIFY(ask("ver").startsWith("ROM:"));
        QCOMPARE(m_sim.setFault("latency", 20), 0);
        QElapsedTimer t;
        t.start();
        QVERIFY(ask("ver").startsWith("ROM:"));
        // One millisecond is left for rounding, as elapsed() gives whole milliseconds.
        QVERIFY(t.elapsed() >= 19);
        QCOMPARE(m_sim.setFault("latency", 0), 0);
    }

    void linkFaults()
    {
        // The reset closes the card, which the first exchange needs; openCard() would have opened
        // it.
        m_sim.reset();
        QByteArray answer = "x";
        // closed card: failure and an empty answer
        QVERIFY(m_sim.getResponse(1, "ver", &answer) != 0);
        QCOMPARE(answer, QByteArray());
        // card 2 is absent, card 1 can be made unreachable
        QCOMPARE(m_sim.open(2), -1);
        m_sim.setReachable(1, false);
        QCOMPARE(m_sim.open(1), -1);
        m_sim.setReachable(1, true);
        QCOMPARE(m_sim.open(1), 0);
        QCOMPARE(ask("ver").isEmpty(), false);
        // two failures, then the card answers again
        m_sim.clearLog();
        // The count covers every kind of exchange: one getResponse and one sendLine use it up, and
        // the third call succeeds.
        m_sim.failExchanges(2);
        QVERIFY(m_sim.getResponse(1, "#1MI", &answer) != 0);
        QCOMPARE(answer, QByteArray());
        QVERIFY(m_sim.sendLine(1, "G01X1") != 0);
        QVERIFY(ask("#1MI").startsWith("MSTS:"));
        // A failed exchange never reached the card, so its command is not in the log. The call
        // counters do include it, hence two calls of mcc_get_response for one logged command.
        QCOMPARE(m_sim.commandLog(), QStringList{QStringLiteral("#1MI")});
        QCOMPARE(m_sim.calls("mcc_get_response"), 2);
        QCOMPARE(m_sim.calls("mcc_send_line"), 1);
        // failing always until switched off
        m_sim.failExchanges(-1);
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_sim.getResponse(1, "ver", &answer) != 0);
        m_sim.failExchanges(0);
        QCOMPARE(m_sim.getResponse(1, "ver", &answer), 0);
        // failures of one command only
        m_sim.failCommand("i502", 2);
        QVERIFY(m_sim.getResponse(1, "i502", &answer) != 0);
        // An exchange of another command works and does not use up the count, so the next "i502"
        // still fails as the second of two.
        QCOMPARE(m_sim.getResponse(1, "#1MI", &answer), 0);
        QVERIFY(m_sim.getResponse(1, "i502", &answer) != 0);
        QCOMPARE(m_sim.getResponse(1, "i502", &answer), 0);
        m_sim.failCommand("ver", -1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_sim.getResponse(1, "ver", &answer) != 0);
        m_sim.failCommand("ver", 0);
        QCOMPARE(m_sim.getResponse(1, "ver", &answer), 0);
        // an open card that drops off the network
        m_sim.setReachable(1, false);
        QVERIFY(m_sim.getResponse(1, "ver", &answer) != 0);
        m_sim.setReachable(1, true);
        QCOMPARE(m_sim.getResponse(1, "ver", &answer), 0);
        // closing ends it
        m_sim.close(1);
        QVERIFY(m_sim.getResponse(1, "ver", &answer) != 0);
        // the program never calls these
        for (const char *e : {"mcc_data_download", "mcc_get_version", "mcc_buffer_open", "mcc_buffer_close",
                              "mcc_buffer_getcmdcnt", "mcc_gpin_read", "mcc_gpout_read", "mcc_gpout_write",
                              "mcc_l32exin_read", "mcc_l32exout_read", "mcc_l32exout_write", "mcc_h24exin_read",
                              "mcc_h24exout_read", "mcc_h24exout_write", "mcc_do_cpwm", "mcc_gm_load_corfile"})
            QCOMPARE(m_sim.calls(e), 0);
        QCOMPARE(m_sim.calls("mcc_nothing"), -1);
    }

    void scriptsAndCapacity()
    {
        openCard();
        // A script wins over the card's own answer, as for "i502", and also makes an unknown
        // command answerable without it being listed as unknown.
        m_sim.scriptAnswer("i502", "6.0000");
        m_sim.scriptAnswer("weird", "fine");
        QCOMPARE(ask("i502"), QByteArray("6.0000"));
        QCOMPARE(ask("weird"), QByteArray("fine"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        QCOMPARE(ask("i5020"), QByteArray("0.0000")); // only the exact text
        m_sim.removeScript("i502");
        // With the script gone the real variable answers again; the scripted text was never stored
        // in it.
        QCOMPARE(ask("i502"), QByteArray("0.0000"));
        // an answer longer than the buffer is cut to capacity - 1
        const QByteArray longAnswer(300, 'x');
        m_sim.scriptAnswer("long", longAnswer);
        QByteArray answer;
        QCOMPARE(m_sim.getResponse(1, "long", &answer, 256), 0);
        QCOMPARE(answer, QByteArray(255, 'x'));
        // A capacity of 1 has room for the closing zero only. The answer is empty, yet the
        // exchange counts as successful.
        QCOMPARE(m_sim.getResponse(1, "long", &answer, 1), 0);
        QCOMPARE(answer, QByteArray());
        m_sim.clearScripts();
        QCOMPARE(ask("weird"), QByteArray("ERR"));
        // a reset forgets variables, scripts and logs
        QCOMPARE(ask("i7=3"), QByteArray("OK"));
        // The description can set variables as well as motor properties, and several entries are
        // separated by semicolons.
        QCOMPARE(m_sim.reset("i8=2.5;motor1.counts=100"), 0);
        // query() works although the reset has closed the card, and the empty log below shows that
        // it leaves no trace there. Tests can look at the card with it without disturbing what
        // they count.
        QCOMPARE(m_sim.query("i7"), QStringLiteral("0.0000"));
        QCOMPARE(m_sim.query("i8"), QStringLiteral("2.5000"));
        QCOMPARE(m_sim.commandLog(), QStringList());
        QCOMPARE(m_sim.reset("motor13.counts=1"), -1);
        // The second card exists only when the description asks for it; after a plain reset
        // open(2) gives -1.
        QCOMPARE(m_sim.reset("card2=1"), 0);
        QCOMPARE(m_sim.open(2), 0);
    }

    void clock()
    {
        m_sim.reset();
        m_sim.setClock(0);
        const double t0 = m_sim.timeMs();
        QThread::msleep(30);
        // An exact comparison is possible because a clock with factor 0 does not move during the
        // real 30 ms.
        QCOMPARE(m_sim.timeMs(), t0);
        m_sim.advance(250);
        QCOMPARE(m_sim.timeMs(), t0 + 250);
        m_sim.setClock(20);
        QThread::msleep(50);
        const double t1 = m_sim.timeMs();
        // 50 ms at factor 20 are 1000 ms of card time. Only the lower bound is checked, since a
        // sleep may last longer than asked.
        QVERIFY2(t1 - (t0 + 250) >= 1000, qPrintable(QString::number(t1)));
    }

    void inputsAndTransfers()
    {
        openCard();
        // 0x81 is 128 + 1, which the card reports in decimal as 129. A word with all bits set
        // reads as -1.
        QCOMPARE(m_sim.setInput("GPRIN1", 0x81), 0);
        QCOMPARE(m_sim.setInput("L32EXRIN2", -1), 0);
        // Outputs belong to the commands, so setInput() refuses them.
        QCOMPARE(m_sim.setInput("GPOUT1", 1), -1);
        QCOMPARE(ask("*GPRIN1"), QByteArray("129"));
        QCOMPARE(ask("*L32EXRIN2"), QByteArray("-1"));

        // gathered samples come back as block 4
        QCOMPARE(ask("#1j/"), QByteArray("OK"));
        QCOMPARE(ask("gatgat"), QByteArray("OK"));
        QCOMPARE(ask("#1j:1000A1000.0FF1.0"), QByteArray("OK"));
        // The 1 mm move needs about 63 ms at 1000 mm/s^2, two ramps without a cruise. The 100 ms
        // therefore include its end, and the last sample shows 1000.
        m_sim.advance(100);
        QCOMPARE(ask("endgat"), QByteArray("OK"));
        QByteArray data;
        QCOMPARE(m_sim.dataUpload(1, 4, &data), 0);
        const QList<QByteArray> samples = data.trimmed().split('\n');
        // One sample per millisecond of card time: 100 ms give 100 lines.
        QCOMPARE(samples.size(), 100);
        QRegularExpression sample(QStringLiteral("^XC-?\\d+,XA-?\\d+,YC-?\\d+,YA-?\\d+$"));
        for (const QByteArray &s : samples)
            QVERIFY2(sample.match(QString::fromLatin1(s)).hasMatch(), s.constData());
        QVERIFY(samples.last().startsWith("XC1000,XA1000,"));
        QVERIFY(m_sim.dataUpload(1, 3, &data) != 0);

        QTemporaryDir dir;
        const QString present = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(present);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("firmware");
        f.close();
        QCOMPARE(m_sim.fileDownload(1, QFile::encodeName(present)), 0);
        // The path is valid but there is no such file, so the download itself has to report the
        // failure.
        QCOMPARE(m_sim.fileDownload(1, QFile::encodeName(dir.filePath(QStringLiteral("none.bin")))), -1);
        // paths arrive in GB18030
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("固件")));
        const QString chinese = dir.filePath(QStringLiteral("固件/升级.bin"));
        QFile cf(chinese);
        QVERIFY(cf.open(QIODevice::WriteOnly));
        cf.write("x");
        cf.close();
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        QVERIFY(gb);
        QCOMPARE(m_sim.fileDownload(1, gb->fromUnicode(chinese)), 0);
        // The fault makes a download fail although the same file went through a moment ago.
        QCOMPARE(m_sim.setFault("bad_file", 1), 0);
        QCOMPARE(m_sim.fileDownload(1, QFile::encodeName(present)), -1);
        QCOMPARE(m_sim.setFault("no_such_fault", 1), -1);

        const QString lastCmd = dir.filePath(QStringLiteral("lastcmd.txt"));
        QCOMPARE(m_sim.fileUpload(1, QFile::encodeName(lastCmd), 7), 0);
        QFile up(lastCmd);
        QVERIFY(up.open(QIODevice::ReadOnly));
        // Selector 7 writes the commands the card has received, one per line, so the "gatgat" from
        // above must be among them.
        QVERIFY(up.readAll().contains("gatgat\n"));
        for (int selector : {1, 5, 6})
            QCOMPARE(m_sim.fileUpload(1, QFile::encodeName(dir.filePath(QStringLiteral("s.txt"))), selector), 0);
        // Unknown selectors are refused even though the path could be written, as the loop above
        // has just shown.
        QCOMPARE(m_sim.fileUpload(1, QFile::encodeName(dir.filePath(QStringLiteral("s.txt"))), 2), -1);
    }

    // Several threads at once: nothing is lost, answers stay whole.
    void concurrentCallers()
    {
        openCard();
        // The clock runs here, so the motor model moves on between and during the calls instead of
        // standing still.
        m_sim.setClock(50);
        std::atomic<int> bad{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 500; ++i) {
                    QByteArray a;
                    // Each thread asks about its own motor, 1 to 4.
                    const QByteArray cmd = "#" + QByteArray::number(t + 1) + "MI";
                    // Failures are only counted here and compared after the join: a failing
                    // QCOMPARE inside the lambda would just leave the lambda, not the test.
                    if (m_sim.getResponse(1, cmd, &a) != 0 || !a.startsWith("MSTS:"))
                        ++bad;
                }
            });
        }
        for (auto &th : threads)
            th.join();
        QCOMPARE(bad.load(), 0);
        // 4 threads with 500 commands each; a lower number would mean that log entries were lost
        // between the threads.
        QCOMPARE(m_sim.commandLog().size(), 2000);
    }
};

QTEST_GUILESS_MAIN(TestMotcard)
#include "test_motcard.moc"
