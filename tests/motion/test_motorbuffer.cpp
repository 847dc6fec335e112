// The motion buffer on the simulated card: program lines, packets, the
// superseded-line removal, the commit's answers, the buffer prefixes, the
// state queries and run exceptions, the waits, the coordinate system and the
// immediate commands.
#include "bufferlink.h"
#include "kdeviceconfig.h"
#include "kmotionmanager.h"
#include "kmotorbuffer.h"
#include "kusersetting.h"
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

using BufferPtr = std::unique_ptr<KMotorBuffer>;

// Picks the program traffic out of all that was sent: anything with a "$" and bare lines starting
// with G or M. Queries and card variables such as "PR" or "i5190=100" fall away. A packet behind a
// buffer prefix is kept because of its "$", but a bare line behind one is not.
QStringList packetsOf(const QStringList &sent)
{
    QStringList out;
    for (const QString &c : sent) {
        if (c.contains(QLatin1Char('$')) || c.startsWith(QLatin1Char('G')) || c.startsWith(QLatin1Char('M')))
            out << c;
    }
    return out;
}

// The lines a list of packets carries, in order.
QStringList linesOf(const QStringList &packets)
{
    QStringList out;
    for (QString p : packets) {
        // The buffer prefixes "@M1<" and "@M2<" are four characters long; the packet or line
        // starts right after them.
        if (p.startsWith(QLatin1Char('@')))
            p = p.mid(4);
        if (!p.startsWith(QLatin1Char('$'))) {
            out << p;
            continue;
        }
        // Each line in a packet ends with "|", so splitting "G04D0|M2|" gives "G04D0", "M2" and an
        // empty last part, which is dropped.
        QStringList parts = p.mid(1).split(QLatin1Char('|'));
        parts.removeLast();
        out << parts;
    }
    return out;
}

} // namespace

// One simulated card, one link and the singletons for settings, device and motion manager serve
// all tests here. init() puts back the shared settings it lists; a test that changes something
// else, such as the Z motor number or the travel, has to restore it itself.
class TestMotorBuffer : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    // Sits between a buffer and the simulated card: it records what the buffer sends, can answer
    // from a script or a function, and passes commands on to the card only while setToCard is on.
    BufferLink m_link;

    // Creates a buffer on the given link, or on m_link when none is given, and opens it. The
    // record is cleared afterwards, so the tests do not see the coordinate definition and "open
    // buffer" that opening sends. The caller owns the buffer.
    BufferPtr openBuffer(int index = 0, BufferLink *link = nullptr)
    {
        BufferPtr b(KMotorBuffer::create(index, (link ? *link : m_link).link()));
        b->openBuffer();
        (link ? *link : m_link).clear();
        return b;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        // 1000 is the smallest i10 that upperInterpolationCheck accepts for PC interpolation.
        m_sim.reset("i10=1000");
        QVERIFY(startMotionManager());
    }

    // Qt Test calls this before each test function and before each data row, so a row that fails
    // half way cannot pass its settings, scripts or log on to the next. The 100 set for cutLowFreq
    // is also the value prefixes() expects in "i5190=100".
    void init()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setUpperInterpolartion(false);
        s->setEnableDoubleInterp(false);
        s->setIsDoubleInterpMode(false);
        s->setCutLowFreq(100);
        s->setEnableGlobleFocus(true);
        s->setSoftwareLimitation(false);
        m_link.clear();
        // The answer function must go as well: refusedPacket, for one, ends with its own still
        // installed.
        m_link.setAnswer(nullptr);
        m_link.setToCard(true);
        // the card's buffer answers idle unless a test scripts otherwise
        m_link.script(QStringLiteral("PR"), QStringLiteral("0,I,0,0"));
        m_sim.clearScripts();
        m_sim.clearLog();
    }

    // Packets: "$" + lines each ended by "|", one line bare, sent once a
    // packet grows past 1300 characters.
    void packets_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two lines one packet") << QStringList{"G01X1.000000Y2.000000", "M2D0.500000", "G04D0"}
                                              << QStringList{"$G01X1.000000Y2.000000|M2D0.500000|G04D0|"};
        QTest::newRow("one line goes bare") << QStringList{"G04D0"} << QStringList{"G04D0"};
    }
    void packets()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        BufferPtr b = openBuffer();
        // The lines only choose the appender; the numbers are fixed here. A G01 row therefore has
        // to read X1 Y2, and whatever is neither G04D0 nor G01 becomes an M2 with 0.5.
        for (const QString &l : lines) {
            if (l == QLatin1String("G04D0"))
                b->appendDisableForwardLook();
            else if (l.startsWith(QLatin1String("G01")))
                b->appendLineTo(1, 2);
            else
                b->appendM2(0.5);
        }
        b->commitProgram();
        QCOMPARE(packetsOf(m_link.sent()), expected);
        QCOMPARE(b->pendingLineCount(), 0);
        // The lines count as acknowledged because the link passes them to the simulated card and
        // the card accepts them; refusedPacket shows the count standing still otherwise.
        QCOMPARE(b->acknowledgedLineCount(), qint64(lines.size()));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Lines of 100 characters: 1 + 13 x 101 = 1314 > 1300 sends the packet
    // after the 13th line, and the next packet starts again with "$".
    void packetFlush()
    {
        BufferPtr b = openBuffer();
        QStringList lines;
        // long dwells print as lines of exactly 100 characters
        for (int k = 0; lines.size() < 14; ++k) {
            // 1.234e88 has 89 digits before the point. With the point, six decimals and "G04D"
            // that makes 89 + 7 + 4 = 100 characters. Steps of 1e80 keep the length but are large
            // enough to change the printed digits, so each line is different.
            const double ms = 1.234e88 + double(k) * 1e80;
            const QString l = QString::asprintf("G04D%f", ms);
            QCOMPARE(l.size(), 100);
            b->appendSetDelayTime(ms);
            lines << l;
        }
        b->commitProgram();
        // After 12 lines the packet holds 1 + 12 x 101 = 1213 characters, still below the limit.
        // The 14th line is alone in its packet but keeps "$" and "|"; only a commit that consists
        // of one line sends it bare.
        QStringList expected{QStringLiteral("$") + lines.mid(0, 13).join(QLatin1Char('|')) + QLatin1Char('|'),
                             QStringLiteral("$") + lines.at(13) + QLatin1Char('|')};
        QCOMPARE(packetsOf(m_link.sent()), expected);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // commitProgram(count) takes count + 1 lines at most; the rest waits.
    void commitCount_data()
    {
        // The limit is count + 1 lines with a negative count taken as 0, then cut to what is
        // pending: 3000 gives 3001 of 5000, -5 gives 1 of 10, and 1000 gives all 20.
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sent");
        QTest::newRow("0 of 10 sends one") << 10 << 0 << 1;
        QTest::newRow("negative sends one") << 10 << -5 << 1;
        QTest::newRow("3000 of 5000 sends 3001") << 5000 << 3000 << 3001;
        QTest::newRow("more than there is") << 20 << 1000 << 20;
    }
    void commitCount()
    {
        QFETCH(int, pending);
        QFETCH(int, count);
        QFETCH(int, sent);
        BufferPtr b = openBuffer();
        // The simulated card is left out, so only the buffer's own cutting decides how many lines
        // go, not the room in the card.
        m_link.setToCard(false);
        // X carries the line's number, so a lost, doubled or swapped line shows in the text.
        for (int i = 0; i < pending; ++i)
            b->appendLineTo(i, 0);
        b->commitProgram(count);
        const QStringList lines = linesOf(packetsOf(m_link.sent()));
        QCOMPARE(lines.size(), sent);
        QCOMPARE(lines.first(), QStringLiteral("G01X0.000000Y0.000000"));
        QCOMPARE(b->pendingLineCount(), pending - sent);
        // The numbering starts at 0, so after 3001 sent lines the first one waiting is X3001.
        if (b->pendingLineCount() > 0)
            QCOMPARE(b->program().first(), QString::asprintf("G01X%fY%f", double(sent), 0.0));
        // the rest follows in order with the next commit
        b->commitProgram();
        // Nothing was cleared between the two commits, so this list holds both and must be the
        // whole program in its order.
        const QStringList all = linesOf(packetsOf(m_link.sent()));
        QCOMPARE(all.size(), pending);
        for (int i = 0; i < pending; ++i)
            QCOMPARE(all.at(i), QString::asprintf("G01X%fY%f", double(i), 0.0));
    }

    // A setting line is dropped when the line right after it sets the same thing again: G06, G07,
    // G12, G22, a bare M2 before another M2, and lines for axis 3 or axis 4. Moves, dwells, the
    // other axes and a delayed M2 stay. The codes must match in full, so "G6D1" does not count as
    // a speed line.
    void superseded_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("speed pair") << QStringList{"G06D100.000000", "G06D200.000000", "G01X1.000000Y1.000000"}
                                    << QStringList{"G06D200.000000", "G01X1.000000Y1.000000"};
        QTest::newRow("run of accelerations")
            << QStringList{"G07X1.000000Y1.000000", "G07X2.000000Y2.000000", "G07X3.000000Y3.000000"}
            << QStringList{"G07X3.000000Y3.000000"};
        QTest::newRow("pwm and pso pairs") << QStringList{"G12X1Y1", "G12X2Y2", "G22X1Y1", "G22X2Y2"}
                                           << QStringList{"G12X2Y2", "G22X2Y2"};
        QTest::newRow("bare M2 before a delayed M2") << QStringList{"M2", "M2D0.500000"}
                                                     << QStringList{"M2D0.500000"};
        QTest::newRow("M2 then M1 both stay") << QStringList{"M2", "M1"} << QStringList{"M2", "M1"};
        QTest::newRow("delayed M2 is never superseded") << QStringList{"M2D0.5", "M2"} << QStringList{"M2D0.5", "M2"};
        QTest::newRow("axis 3 and 4 lines") << QStringList{"#3a", "#3b", "#4a", "#4b", "#5a", "#5b"}
                                            << QStringList{"#3b", "#4b", "#5a", "#5b"};
        QTest::newRow("moves never") << QStringList{"G01X1Y1", "G01X2Y2", "G30X1Y1", "G30X1Y1"}
                                     << QStringList{"G01X1Y1", "G01X2Y2", "G30X1Y1", "G30X1Y1"};
        QTest::newRow("G6 without leading zero is no speed")
            << QStringList{"G6D1", "G6D2", "G04D1", "G04D2"} << QStringList{"G6D1", "G6D2", "G04D1", "G04D2"};
        QTest::newRow("short and empty lines") << QStringList{"", "", "M", "M", "G0", "G0", "#", "#"}
                                               << QStringList{"", "", "M", "M", "G0", "G0", "#", "#"};
    }
    void superseded()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, kept);
        // The list is changed in place and the number of lines taken out is returned: of three
        // accelerations one stays and the answer is 2.
        QStringList work = lines;
        const int removed = KMotorBuffer::removeSupersededLines(work);
        QCOMPARE(work, kept);
        QCOMPARE(removed, lines.size() - kept.size());
    }

    // Scanning only what came since the last commit gives what a scan of the
    // whole pending program gives, whatever the lines and the commit sizes.
    void supersededIncremental()
    {
        // The pool mixes lines that supersede each other with near misses such as "G6D1", "M2D"
        // and "G2" and with texts too short to hold a code, so random neighbours meet the edges of
        // the matching too.
        const QStringList pool{"G06D1",  "G06D2", "G07X1Y1", "G12X1Y1", "G22X1Y1", "M2",  "M1",  "M2D0.5",
                               "M3",     "#3a",   "#4b",     "#5c",     "G01X1Y1", "G30X1Y1", "",  "M",
                               "G0",     "G04D0", "G07X2Y2", "G6D1",    "#",       "M2D", "G2"};
        // A fixed seed gives the same sequences in each run, so a failure can be repeated.
        QRandomGenerator rng(20261219);
        for (int round = 0; round < 300; ++round) {
            QStringList incremental, whole, sentInc, sentWhole;
            int scanned = 0;
            const int steps = 1 + int(rng.bounded(12));
            for (int s = 0; s < steps; ++s) {
                const int add = int(rng.bounded(30));
                for (int k = 0; k < add; ++k) {
                    const QString l = pool.at(int(rng.bounded(pool.size())));
                    incremental << l;
                    whole << l;
                }
                // scanned counts the leading lines that an earlier call has already been through.
                // The last of them still has to be compared with the first new line: a "G06D1"
                // left over from the last commit must go when "G06D2" arrives.
                KMotorBuffer::removeSupersededLines(incremental, scanned);
                KMotorBuffer::removeSupersededLines(whole, 0);
                QCOMPARE(incremental, whole);
                // Plays the commit, which takes lines from the front. Up to 39 are taken but no
                // more than there are, so the list is sometimes emptied and sometimes left with
                // old lines.
                const int take = std::min(int(rng.bounded(40)), int(incremental.size()));
                for (int k = 0; k < take; ++k) {
                    sentInc << incremental.takeFirst();
                    sentWhole << whole.takeFirst();
                }
                // What is left after the commit has been scanned in full. With 25 lines scanned
                // and 10 taken, the next scan may start at 15.
                scanned = incremental.size();
            }
            QCOMPARE(sentInc, sentWhole);
        }
    }

    // Program lines of the appenders.
    void appenders_data()
    {
        // laserBefore and laserAfter are the laser state the buffer keeps on the PC side. It
        // decides whether a line needs a switch suffix, and a written switch changes it. useDelay
        // false turns a requested delay into D0.000000.
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("laserBefore");
        QTest::addColumn<bool>("useDelay");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("laserAfter");
        QTest::newRow("repeated point") << "line twice" << false << true
                                        << QStringList{"G01X1.000000Y2.000000"} << false;
        // Points 1e-9 apart count as the same point, so the second call writes no line. The
        // switch-off it asks for is not lost, because the laser is off already.
        QTest::newRow("point 1e-9 away") << "line near" << false << true << QStringList{"G01X1.000000Y2.000000"}
                                         << false;
        QTest::newRow("switch off on a line") << "line off" << true << true
                                              << QStringList{"G01X10.000000Y0.000000M2D0S1"} << false;
        QTest::newRow("switch on on a line") << "line on" << false << true
                                             << QStringList{"G01X10.000000Y0.000000M1D0S1"} << true;
        // The laser is already on, so the line goes without the M1 suffix that the row above
        // carries.
        QTest::newRow("no switch needed") << "line on" << true << true << QStringList{"G01X10.000000Y0.000000"}
                                          << true;
        QTest::newRow("clockwise arc") << "arc cw" << false << true
                                       << QStringList{"G02X2.000000Y0.000000I1.000000J0.000000"} << false;
        QTest::newRow("counter-clockwise arc off") << "arc ccw off" << true << true
                                                   << QStringList{"G03X2.000000Y0.000000I1.000000J0.000000M2D0S1"}
                                                   << false;
        // A micro-step prints three decimals, so 1.2346 becomes 1.235, and the first head's suffix
        // has no S1 here, unlike that of a line or an arc.
        QTest::newRow("micro-step off") << "micro off" << true << true << QStringList{"G30X1.235Y2.000M2D0"}
                                        << false;
        QTest::newRow("micro-step on") << "micro on" << false << true << QStringList{"G30X1.235Y2.000M1D0"} << true;
        QTest::newRow("laser on twice") << "on twice" << false << true << QStringList{"M1"} << true;
        // Only the plain switch-on is skipped when the laser is already on; one with a time is
        // written each time.
        QTest::newRow("laser on with time twice") << "on timed twice" << false << true
                                                  << QStringList{"M1D0.500000", "M1D0.500000"} << true;
        QTest::newRow("laser off while off") << "off" << false << true << QStringList{} << false;
        QTest::newRow("laser off while on") << "off" << true << true << QStringList{"M2"} << false;
        QTest::newRow("laser off delay without delays") << "off timed" << true << false
                                                        << QStringList{"M2D0.000000"} << false;
        // appendM2 writes its line even though the laser is off, where appendLaserOff in the same
        // state writes nothing.
        QTest::newRow("M2 plain") << "m2" << false << true << QStringList{"M2"} << false;
        QTest::newRow("M2 delayed") << "m2 timed" << true << true << QStringList{"M2D0.300000"} << false;
        QTest::newRow("M2 without delays") << "m2" << true << false << QStringList{"M2D0.000000"} << false;
        QTest::newRow("dwell below 0.01") << "dwell small" << false << true << QStringList{} << false;
        QTest::newRow("dwell") << "dwell" << false << true << QStringList{"G04D0.500000"} << false;
        // A dwell that is not a number is dropped in silence like one below 0.01, while an
        // infinite one is refused with an exception, as the "dwell inf" row of refusals() shows.
        QTest::newRow("dwell not a number") << "dwell nan" << false << true << QStringList{} << false;
    }
    void appenders()
    {
        QFETCH(QString, call);
        QFETCH(bool, laserBefore);
        QFETCH(bool, useDelay);
        QFETCH(QStringList, lines);
        QFETCH(bool, laserAfter);
        BufferPtr b = openBuffer();
        // Both setters only change the buffer's own state. The program compared at the end must
        // hold nothing but the lines of the call under test.
        b->setUseDelay(useDelay);
        b->setLaserIsOn(laserBefore);
        if (call == "line twice") {
            b->appendLineTo(1, 2);
            b->appendLineTo(1, 2);
        } else if (call == "line near") {
            b->appendLineTo(1, 2);
            b->appendLineTo(1 + 1e-9, 2 - 1e-9, true, 0);
        } else if (call == "line off") {
            b->appendLineTo(10, 0, true, 0);
        } else if (call == "line on") {
            b->appendLineTo(10, 0, false, 0);
        } else if (call == "arc cw") {
            // The order is direction, centre offset, end point: (true, 1, 0, 2, 0) gives G02 with
            // I1 J0 and the end X2 Y0.
            b->appendArcTo(true, 1, 0, 2, 0);
        } else if (call == "arc ccw off") {
            b->appendArcTo(false, 1, 0, 2, 0, true, 0);
        } else if (call == "micro off") {
            b->appendMicroStepTo(1.2346, 2, true, 0);
        } else if (call == "micro on") {
            b->appendMicroStepTo(1.2346, 2, false, 0);
        } else if (call == "on twice") {
            b->appendLaserOn();
            b->appendLaserOn();
        } else if (call == "on timed twice") {
            b->appendLaserOn(0.5);
            b->appendLaserOn(0.5);
        } else if (call == "off") {
            b->appendLaserOff();
        } else if (call == "off timed") {
            b->appendLaserOff(0.3);
        } else if (call == "m2") {
            b->appendM2();
        } else if (call == "m2 timed") {
            b->appendM2(0.3);
        } else if (call == "dwell small") {
            b->appendSetDelayTime(0.005);
        } else if (call == "dwell") {
            b->appendSetDelayTime(0.5);
        } else if (call == "dwell nan") {
            b->appendSetDelayTime(std::nan(""));
        }
        QCOMPARE(b->program(), lines);
        QCOMPARE(b->laserIsOn(), laserAfter);
    }

    void secondHeadCodes()
    {
        // With laser 1 chosen, M3 and M4 stand where the first head has M1 and M2, and the
        // micro-step's suffix gets an S1. The laser goes on, off, on and off again, so each call
        // really needs its switch. The 5 on the line is written as the whole number D5, the 0.25
        // of the switch-off with six decimals.
        BufferPtr b = openBuffer();
        b->setCurrentLaser(1);
        b->appendLaserOn();
        b->appendLineTo(1, 0, true, 5);
        b->appendMicroStepTo(2, 0, false, 0);
        b->appendLaserOff(0.25);
        QCOMPARE(b->program(), (QStringList{"M3", "G01X1.000000Y0.000000M4D5S1", "G30X2.000Y0.000M3D0S1", "M4D0.250000"}));
    }

    // PC interpolation: M2 without a delay of at least 0.01 writes nothing,
    // not even on a closed buffer.
    void m2WithPcInterpolation()
    {
        KUserSetting::instance()->setUpperInterpolartion(true);
        // The short cases have to return before the check for an open buffer, since an exception
        // would end the test here. The laser state stays on because no M2 was written.
        BufferPtr closed(KMotorBuffer::create(0, m_link.link()));
        closed->setLaserIsOn(true);
        closed->appendM2();
        closed->appendM2(0.005);
        closed->appendSetDelayTime(0.005);
        QVERIFY(closed->program().isEmpty());
        QVERIFY(closed->laserIsOn());
        BufferPtr b = openBuffer();
        b->setLaserIsOn(true);
        // 0.2 is above the 0.01 limit, so the line is written and the laser counts as off.
        b->appendM2(0.2);
        QCOMPARE(b->program(), QStringList{"M2D0.200000"});
        QVERIFY(!b->laserIsOn());
    }

    // A closed buffer refuses every appender and the commit; numbers that
    // are not finite are refused before anything is appended.
    void refusals_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("text");
        // The tests compare the whole text, so a changed wording in the buffer has to be changed
        // here too.
        const QString notOpen = QStringLiteral("电机缓冲区：未打开异常");
        const QString invalid = QStringLiteral("电机缓冲区：无效数值");
        QTest::newRow("line closed") << "line" << false << notOpen;
        QTest::newRow("arc closed") << "arc" << false << notOpen;
        QTest::newRow("laser on closed") << "on" << false << notOpen;
        QTest::newRow("commit closed") << "commit" << false << notOpen;
        QTest::newRow("wait closed") << "wait" << false << notOpen;
        QTest::newRow("speed closed") << "speed" << false << notOpen;
        QTest::newRow("line nan") << "line nan" << true << invalid;
        QTest::newRow("line inf") << "line inf" << true << invalid;
        QTest::newRow("arc nan") << "arc nan" << true << invalid;
        QTest::newRow("micro inf") << "micro inf" << true << invalid;
        QTest::newRow("dwell inf") << "dwell inf" << true << invalid;
        QTest::newRow("speed nan") << "speed nan" << true << invalid;
        QTest::newRow("acc inf") << "acc inf" << true << invalid;
        QTest::newRow("move nan") << "move nan" << true << invalid;
    }
    void refusals()
    {
        QFETCH(QString, call);
        QFETCH(bool, open);
        QFETCH(QString, text);
        // Created without the openBuffer() helper because the first rows need a buffer that was
        // never opened. The record is cleared after the opening, so anything found in it was sent
        // by the refused call.
        BufferPtr b(KMotorBuffer::create(0, m_link.link()));
        if (open)
            b->openBuffer();
        m_link.clear();
        const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
        // The flag stays false, so a stop cannot be the reason for an exception in the wait and
        // move rows.
        const std::atomic<bool> stop{false};
        QString thrown;
        try {
            if (call == "line")
                b->appendLineTo(1, 1);
            else if (call == "arc")
                b->appendArcTo(true, 1, 1, 2, 2, true, 0);
            else if (call == "on")
                b->appendLaserOn();
            else if (call == "commit")
                b->commitProgram();
            else if (call == "wait")
                b->waitExcute(stop);
            else if (call == "speed")
                b->setSpeed(10);
            else if (call == "line nan")
                b->appendLineTo(nan, 1);
            else if (call == "line inf")
                b->appendLineTo(1, -inf, false, 0);
            else if (call == "arc nan")
                b->appendArcTo(false, nan, 0, 1, 1);
            else if (call == "micro inf")
                b->appendMicroStepTo(inf, 0);
            else if (call == "dwell inf")
                b->appendSetDelayTime(inf);
            else if (call == "speed nan")
                b->setSpeed(nan);
            else if (call == "acc inf")
                b->setAcc(1, inf);
            else if (call == "move nan")
                b->moveToXY(nan, 0, stop);
        } catch (const QString &t) {
            // The buffer throws QString by value. An empty text after the call means that nothing
            // was thrown, which fails the comparison below in each row.
            thrown = t;
        }
        QCOMPARE(thrown, text);
        QVERIFY(b->program().isEmpty());
        QCOMPARE(m_link.sendOnly(), QStringList());
    }

    // Targets the card cannot count (32-bit counts through the axis's counts
    // per mm) or, with the soft limits on, that lie outside the machine's
    // travel are refused before anything is appended or sent; targets just
    // inside are taken.
    void wildCoordinates_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("softLimits");
        QTest::addColumn<bool>("refused");
        KMotionManager *mgr = KMotionManager::instance();
        const KDeviceConfig *d = KDeviceConfig::instance();
        const int x = mgr->getXAxisNum();
        // Counts per mm of the X axis, with 1 standing in for a missing list entry. At 1000 counts
        // per mm, countEnd would be 2147483.647 mm and the 2 / r in the rows below 0.002 mm, two
        // counts to either side of the end.
        const double r = std::fabs(double(d->countNumerator().value(x, 1)) / d->countDenominator().value(x, 1));
        const double countEnd = 2147483647.0 / r; // mm at the last count
        QTest::newRow("line 1e30") << "line" << 1e30 << false << true;
        QTest::newRow("line -1e30 with a laser switch") << "line switch" << -1e30 << false << true;
        QTest::newRow("line one count past the range") << "line" << countEnd + 2 / r << false << true;
        QTest::newRow("line within the count range") << "line" << countEnd - 2 / r << false << false;
        QTest::newRow("arc end 1e30") << "arc end" << 1e30 << false << true;
        QTest::newRow("arc centre offset 1e30") << "arc offset" << 1e30 << false << true;
        QTest::newRow("micro-step 1e30") << "micro" << 1e30 << false << true;
        QTest::newRow("rapid X 1e30") << "move x" << 1e30 << false << true;
        QTest::newRow("rapid Y -1e30") << "move y" << -1e30 << false << true;
        QTest::newRow("rapid XY 1e30") << "move xy" << 1e30 << false << true;
        QTest::newRow("jog-speed line 1e30") << "move g01" << 1e30 << false << true;
        QTest::newRow("Z 1e30") << "z" << 1e30 << false << true;
        // For these rows the test sets a travel of 0 to 1000 in X and 0 to 800 in Y. The end
        // itself is still allowed: 1000.0 passes and 1000.5 does not, unless the soft limits are
        // off.
        QTest::newRow("line past the travel") << "line" << 1000.5 << true << true;
        QTest::newRow("line at the travel's end") << "line" << 1000.0 << true << false;
        QTest::newRow("line past the travel, soft limits off") << "line" << 1000.5 << false << false;
        // The "line switch" call hands the value over as Y, so -0.5 lies below the lower end of
        // the Y travel.
        QTest::newRow("line below the travel") << "line switch" << -0.5 << true << true;
        QTest::newRow("arc end past the travel") << "arc end" << 1200.0 << true << true;
        QTest::newRow("micro-step past the travel") << "micro" << 1200.0 << true << true;
        QTest::newRow("rapid X past the travel") << "move x" << 1200.0 << true << true;
        QTest::newRow("rapid Y past the travel") << "move y" << 900.0 << true << true;
        QTest::newRow("jog-speed line past the travel") << "move g01" << 1200.0 << true << true;
    }
    void wildCoordinates()
    {
        QFETCH(QString, call);
        QFETCH(double, value);
        QFETCH(bool, softLimits);
        QFETCH(bool, refused);
        KUserSetting *s = KUserSetting::instance();
        KDeviceConfig *d = KDeviceConfig::instance();
        KMotionManager *mgr = KMotionManager::instance();
        // The device configuration is shared with the other tests, so its travel is kept here and
        // put back right after the buffer has opened, before any check can leave the function.
        const double range[4] = {d->cutRangeLeft(), d->cutRangeRight(), d->cutRangeTop(), d->cutRangeBottom()};
        d->setCutRangeLeft(0);
        d->setCutRangeRight(1000);
        d->setCutRangeTop(800);
        d->setCutRangeBottom(0);
        s->setSoftwareLimitation(softLimits);
        s->setJogSpeedX(150);
        s->setJogAccX(900);
        // the buffer takes its axes' travel when it opens
        BufferPtr b(KMotorBuffer::create(0, m_link.link()));
        b->openBuffer(mgr->getXAxisNum(), mgr->getYAxisNum(), mgr->getZAxisNum());
        d->setCutRangeLeft(range[0]);
        d->setCutRangeRight(range[1]);
        d->setCutRangeTop(range[2]);
        d->setCutRangeBottom(range[3]);
        s->setSoftwareLimitation(false);
        // A good line is pending before the call, so the refusal can be seen to leave the existing
        // program as it was and not merely empty.
        b->appendLineTo(10, 10);
        const QStringList before = b->program();
        m_link.clear();
        const std::atomic<bool> stop{false};
        QString thrown;
        try {
            // The other coordinate is 20 or 5, well inside the travel, so the value alone decides
            // whether the call is refused.
            if (call == "line")
                b->appendLineTo(value, 20);
            else if (call == "line switch")
                b->appendLineTo(20, value, false, 0);
            else if (call == "arc end")
                b->appendArcTo(true, 5, 5, value, 20);
            else if (call == "arc offset")
                b->appendArcTo(false, value, 0, 20, 20, false, 0);
            else if (call == "micro")
                b->appendMicroStepTo(value, 20, false, 0);
            else if (call == "move x")
                b->moveToX(value, stop);
            else if (call == "move y")
                b->moveToY(value, stop);
            else if (call == "move xy")
                b->moveToXY(value, value, stop);
            else if (call == "move g01")
                b->moveToXY_G01(value, 20, stop);
            else if (call == "z")
                b->setZ(value);
        } catch (const QString &t) {
            thrown = t;
        }
        if (refused) {
            // A refused call leaves no trace: no line added, the laser state not switched although
            // some calls ask for it, and nothing sent, not even the speed a move would set first.
            QCOMPARE(thrown, QStringLiteral("电机缓冲区：无效数值"));
            QCOMPARE(b->program(), before);
            QVERIFY(!b->laserIsOn());
            QCOMPARE(m_link.sent(), QStringList());
        } else {
            QCOMPARE(thrown, QString());
            // The rows that are accepted are plain lines, so exactly one G01 has joined the
            // pending program.
            QCOMPARE(b->program().size(), before.size() + 1);
            QVERIFY(b->program().last().startsWith(QLatin1String("G01X")));
        }
        b->closeBuffer();
    }

    // Calls through the meta-object (as scripts make them) never throw.
    void scriptCallsDoNotThrow()
    {
        // The buffer is never opened, so both calls are bound to be refused. A QString thrown
        // through the meta-object call would end the test.
        BufferPtr b(KMotorBuffer::create(0, m_link.link()));
        bool result = true;
        double x = 1, y = 2;
        // The first entry is the place for the return value, null for a void slot; the pointers to
        // the arguments follow in order.
        void *lineArgs[] = {nullptr, &x, &y};
        const int line = b->metaObject()->indexOfMethod("appendLineTo(double,double)");
        QVERIFY(line >= 0);
        // metacall gives a negative number once a class has handled the method, so this proves the
        // slot was really reached.
        QVERIFY(QMetaObject::metacall(b.get(), QMetaObject::InvokeMetaMethod, line, lineArgs) < 0);
        double speed = 100;
        void *speedArgs[] = {&result, &speed};
        const int set = b->metaObject()->indexOfMethod("setSpeed(double)");
        QVERIFY(set >= 0);
        QVERIFY(QMetaObject::metacall(b.get(), QMetaObject::InvokeMetaMethod, set, speedArgs) < 0);
        // result started as true, so false shows that the refused call wrote its default answer.
        QVERIFY(!result); // refused: the default answer
        // the same slot called from C++ throws
        QVERIFY_EXCEPTION_THROWN(b->setSpeed(100), QString);
    }

    // i5190 follows cutLowFreq: sent before a commit only when it changed.
    void lowFrequencyVariable()
    {
        BufferPtr b = openBuffer();
        // The variable is a whole number cut from the setting, so 250.7 goes out as 250.
        KUserSetting::instance()->setCutLowFreq(250.7);
        b->appendLineTo(1, 1);
        b->commitProgram();
        b->appendLineTo(2, 2);
        b->commitProgram();
        KUserSetting::instance()->setCutLowFreq(300);
        b->commitProgram(); // nothing pending: the variable still goes
        QCOMPARE(m_link.sent().filter(QStringLiteral("i5190")), (QStringList{"i5190=250", "i5190=300"}));
        // A frequency that is not a number sends nothing, and the card keeps the 300 from before.
        KUserSetting::instance()->setCutLowFreq(std::nan(""));
        b->commitProgram();
        QCOMPARE(m_link.sent().filter(QStringLiteral("i5190")).size(), 2);
        QCOMPARE(m_sim.query("i5190"), QStringLiteral("300.0000"));
    }

    // A packet the card refuses throws; the lines the card took are counted.
    void refusedPacket()
    {
        BufferPtr b = openBuffer();
        m_link.setAnswer([](const QString &cmd) {
            return cmd.contains(QLatin1String("X3.0")) ? QStringLiteral("ERR") : QStringLiteral("OK");
        });
        b->appendLineTo(1, 1);
        b->appendLineTo(2, 2);
        b->commitProgram();
        QCOMPARE(b->acknowledgedLineCount(), qint64(2));
        b->appendLineTo(3, 3);
        b->appendLineTo(4, 4);
        QString thrown;
        try {
            b->commitProgram();
        } catch (const QString &t) {
            thrown = t;
        }
        QVERIFY(thrown.startsWith(QStringLiteral("电机缓冲区：板卡拒绝程序")));
        QCOMPARE(b->acknowledgedLineCount(), qint64(2));
        // Sent lines include the refused packet, 2 + 2 = 4, while the acknowledged count stays at
        // 2. The difference is what the card did not take.
        QCOMPARE(b->sentLineCount(), qint64(4));
        QCOMPARE(m_link.warnings().size(), 1);
        // an empty answer (card not reachable) is no refusal, but no acknowledgement either
        m_link.setAnswer([](const QString &) { return QString(); });
        b->appendLineTo(5, 5);
        b->commitProgram();
        QCOMPARE(b->acknowledgedLineCount(), qint64(2));
    }

    // A packet that does not fit in the card's buffer is refused by the card:
    // the commit throws instead of reporting the lines as sent.
    void cardBufferFull()
    {
        // The script from init() would hide the card's real state, so "PR" is answered by the
        // simulated card here.
        m_link.unscript(QStringLiteral("PR"));
        QCOMPARE(m_sim.setFault("buffer_capacity", 10), 0);
        BufferPtr b = openBuffer();
        // The 20 lines come to fewer than 500 characters and so travel in one packet. It does not
        // fit in 10 places and is refused whole, which is why no line is acknowledged.
        for (int i = 0; i < 20; ++i)
            b->appendLineTo(i, 1);
        QString thrown;
        try {
            b->commitProgram();
        } catch (const QString &t) {
            thrown = t;
        }
        // Put back before the checks, because a failing check leaves the function at once and the
        // later tests would keep the small buffer.
        m_sim.setFault("buffer_capacity", -1);
        QVERIFY2(thrown.startsWith(QStringLiteral("电机缓冲区：板卡拒绝程序")), qPrintable(thrown));
        QCOMPARE(b->acknowledgedLineCount(), qint64(0));
        b->closeBuffer();
    }

    // Which texts carry which prefix, for both buffers and the double-interpolation switches.
    void prefixes_data()
    {
        // The main buffer needs both the option and the mode before it gets a prefix; either alone
        // leaves its commands bare. The second buffer has "@M2<" with the switches off and on.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("doubleInterp");
        QTest::addColumn<bool>("doubleMode");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("main") << 0 << false << false << "";
        QTest::newRow("main, double interpolation off mode") << 0 << true << false << "";
        QTest::newRow("main, mode without the option") << 0 << false << true << "";
        QTest::newRow("main in double interpolation") << 0 << true << true << "@M1<";
        QTest::newRow("second") << 1 << false << false << "@M2<";
        QTest::newRow("second in double interpolation") << 1 << true << true << "@M2<";
    }
    void prefixes()
    {
        QFETCH(int, index);
        QFETCH(bool, doubleInterp);
        QFETCH(bool, doubleMode);
        QFETCH(QString, prefix);
        KUserSetting::instance()->setEnableDoubleInterp(doubleInterp);
        KUserSetting::instance()->setIsDoubleInterpMode(doubleMode);
        BufferLink link;
        // The state query carries the prefix too. Scripted under the bare name, it would not match
        // and the waits before the immediate commands would not see an idle buffer.
        link.script(prefix + QStringLiteral("PR"), QStringLiteral("0,I,0,0"));
        BufferPtr b(KMotorBuffer::create(index, link.link()));
        try {
        b->openBuffer(1, 2, 3);
        b->appendLineTo(1, 1);
        b->appendLineTo(2, 2);
        b->commitProgram();
        b->appendLineTo(3, 3);
        b->commitProgram();
        b->bufferRun();
        b->bufferRun(); // once
        b->setDataHunger(true);
        b->setDataHunger(false);
        b->isBufferIdle();
        b->setSpeed(100);
        b->setAcc(2000, 2000);
        b->laserOn();
        b->closeBuffer();
        } catch (const QString &t) {
            QFAIL(qPrintable(t));
        }
        const bool main = index == 0;
        // The coordinate system number is the buffer index plus one. In the list below, the card
        // variable, the G08 after an acceleration, the G04D10 after the laser switch and the open
        // and close commands go without a prefix. The "PR" before each setting is the buffer
        // waiting to be idle.
        QStringList expected{QStringLiteral("CSD%1X1000#1Y1000#2Z1000#3").arg(index + 1)};
        if (main)
            expected << "open buffer";
        else
            expected << "open buffer2" << "BSM1";
        expected << "i5190=100" << prefix + "$G01X1.000000Y1.000000|G01X2.000000Y2.000000|"
                 << prefix + "G01X3.000000Y3.000000" << prefix + "RS" << prefix + "RLS" << prefix + "RLE"
                 << prefix + "PR" << prefix + "G06D100.000000" << prefix + "PR"
                 << prefix + "G07X2000.000000Y2000.000000" << "G08X0Y0I0.005Z5.0" << prefix + "PR"
                 << prefix + "M1D0" << "G04D10" << (main ? "close buffer" : "close buffer2")
                 << (main ? "SPWM CLOSE" : "SPWM2 CLOSE");
        QStringList got = link.all();
        // the idle waits may poll more than once
        got.erase(std::unique(got.begin(), got.end()), got.end());
        QCOMPARE(got, expected);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // "PR" answers.
    void stateAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("lookAhead");
        QTest::newRow("idle") << "0,I,0,0" << true << 0 << false;
        QTest::newRow("running, looking ahead") << "12,R,0,1" << false << 12 << true;
        QTest::newRow("three fields") << "5,R,3" << false << 5 << false;
        QTest::newRow("error") << "ERR" << false << 0 << false;
        QTest::newRow("empty") << "" << false << 0 << false;
        QTest::newRow("not a number") << "x,I,0,0" << true << 0 << false;
        QTest::newRow("lower-case state") << "0,i,0,0" << false << 0 << false;
    }
    void stateAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, idle);
        QFETCH(int, count);
        QFETCH(bool, lookAhead);
        BufferPtr b = openBuffer();
        m_link.script(QStringLiteral("PR"), answer);
        QCOMPARE(b->isBufferIdle(), idle);
        QCOMPARE(b->getBufferCount(), count);
        QCOMPARE(b->isBufferLookForword(), lookAhead);
        m_link.unscript(QStringLiteral("PR"));
    }

    // An abnormal run state makes the idle query check the axes; a limit
    // counter that changed since the buffer opened throws.
    void runExceptions()
    {
        BufferPtr b(KMotorBuffer::create(0, m_link.link()));
        b->openBuffer(1, 2, 0);
        // The state field says idle, but the 2 in the fourth field marks an abnormal stop. The
        // query has to throw here, or a broken run would look like a finished one.
        m_link.script(QStringLiteral("PR"), QStringLiteral("12,I,0,2"));
        // every axis in order: the stop is still reported, not taken for the end of the run
        QString generic;
        try {
            b->isBufferIdle();
        } catch (const QString &t) {
            generic = t;
        }
        QCOMPARE(generic, QStringLiteral("缓冲区异常：运行异常中止"));
        m_link.clear();
        const QByteArray info = m_sim.query("#1MI").toLatin1();
        QByteArray changed = info;
        // Raises the negative limit counter of axis 1 from 0 to 1 in an otherwise real answer. The
        // check after it makes sure that the text to replace was there at all.
        changed.replace("NLTC:0", "NLTC:1");
        QVERIFY(changed != info);
        m_sim.scriptAnswer("#1MI", changed);
        // The counter reaches the buffer through the motion manager's polling, so the query must
        // wait until the manager has published the new value.
        QTRY_COMPARE(KMotionManager::instance()->negLimitUnexpectCount().value(1), 1);
        QString thrown;
        try {
            b->isBufferIdle();
        } catch (const QString &t) {
            thrown = t;
        }
        QCOMPARE(thrown, QStringLiteral("缓冲区异常：运行时误触碰x负限位"));
        QCOMPARE(m_link.warnings(), QStringList{QStringLiteral("1:缓冲区异常：运行时误触碰x负限位")});
        // reopening takes the counter as it is now
        b->closeBuffer();
        b->openBuffer();
        m_link.script(QStringLiteral("PR"), QStringLiteral("12,R,0,1"));
        QVERIFY(!b->isBufferIdle());
        m_sim.removeScript("#1MI");
        m_link.unscript(QStringLiteral("PR"));
        // Waits for the manager to show 0 again, so that a buffer opened by a later test does not
        // start from the scripted counter.
        QTRY_COMPARE(KMotionManager::instance()->negLimitUnexpectCount().value(1), 0);
    }

    // Waits end on the stop flag, on a time-out, and when the card stops answering.
    void waits_data()
    {
        // The program wait tells a silent card apart with its own text. The idle wait does not: no
        // answer is simply not idle, so it ends with the same time-out text as a card that stays
        // busy.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("program wait stopped") << "stop" << QStringLiteral("电机缓冲停止：执行指令时停止");
        QTest::newRow("idle wait stopped") << "idle stop" << QStringLiteral("电机缓冲停止：执行指令时停止");
        QTest::newRow("idle wait times out") << "idle timeout" << QStringLiteral("电机缓冲区：等待空闲超时");
        QTest::newRow("card silent") << "silent" << QStringLiteral("电机缓冲区：板卡无应答");
        QTest::newRow("card silent to the idle wait") << "idle silent" << QStringLiteral("电机缓冲区：等待空闲超时");
    }
    void waits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        BufferPtr b = openBuffer();
        const bool silent = kind.contains(QLatin1String("silent"));
        // "5,R,0,1" describes a normal run that never becomes idle, and an empty answer stands for
        // a card that does not reply. Either way the wait cannot end by itself.
        m_link.script(QStringLiteral("PR"), silent ? QString() : QStringLiteral("5,R,0,1"));
        b->setIdleTimeoutMs(300);
        b->setNoAnswerTimeoutMs(300);
        std::atomic<bool> stop{false};
        // setSpeed takes no stop argument, so its idle wait can be stopped only through the flag
        // given to the buffer. waitExcute gets the same flag as a parameter.
        b->setStopFlag(&stop);
        int frames = 0;
        QElapsedTimer t;
        t.start();
        QString thrown;
        std::thread stopper;
        // Matches both "stop" and "idle stop"; the other kinds must end through their 300 ms
        // limits.
        if (kind.contains(QLatin1String("stop")))
            stopper = std::thread([&stop] {
                QThread::msleep(100);
                stop = true;
            });
        try {
            if (kind == "stop" || kind == "silent")
                b->waitExcute(stop, -1, [&frames] { ++frames; });
            else
                b->setSpeed(123);
        } catch (const QString &s) {
            thrown = s;
        }
        // The join comes before the checks. A failing check returns from the function, and
        // destroying a thread that was not joined ends the whole program; the thread also refers
        // to the local stop flag.
        if (stopper.joinable())
            stopper.join();
        QCOMPARE(thrown, text);
        // Ten times the 300 ms limits, which leaves room for a slow machine but still shows that
        // the limit was used.
        QVERIFY(t.elapsed() < 3000);
        if (kind == "stop")
            QVERIFY(frames > 0);
        m_link.unscript(QStringLiteral("PR"));
    }

    // The card variable i10 must be at least 1000 for PC interpolation.
    void upperInterpolationCheck_data()
    {
        // The value is compared as it is, without rounding, so 999.5 fails. Whatever does not give
        // a number fails as well, and so does "nan", which no comparison with 1000 can satisfy.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("passes");
        QTest::newRow("1000") << "1000.0000" << true;
        QTest::newRow("999.5") << "999.5000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("error") << "ERR" << false;
        QTest::newRow("not a number") << "nan" << false;
    }
    void upperInterpolationCheck()
    {
        QFETCH(QString, answer);
        QFETCH(bool, passes);
        BufferPtr b = openBuffer();
        m_link.script(QStringLiteral("i10"), answer);
        bool threw = false;
        try {
            b->checkUpperInterpolation();
        } catch (const QString &t) {
            threw = true;
            QCOMPARE(t, QStringLiteral("i10过小，无法插补"));
        }
        QCOMPARE(threw, !passes);
        if (passes) { // asked once per opened buffer
            b->checkUpperInterpolation();
            QCOMPARE(m_link.all().count(QStringLiteral("i10")), 1);
        }
        m_link.unscript(QStringLiteral("i10"));
    }

    // The coordinate systems of the main axes.
    void coordinateSystem_data()
    {
        // The second system is defined first and the first one last, with a "J/" and an "MS" for
        // each axis in between. Without the focus axis, Z gets motor 0 and is left out of both
        // rounds; "i300=0" is sent only when a real motor number is set, not for 0 or -1.
        QTest::addColumn<bool>("focus");
        QTest::addColumn<int>("zMotor");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("with focus axis") << true << 3
                                         << QStringList{"CSD2X1000#1Y1000#2Z1000#3", "#1J/", "#2J/", "#3J/", "#1MS",
                                                        "#2MS", "#3MS", "CSD1X1000#1Y1000#2Z1000#3"};
        QTest::newRow("focus off, motor 3") << false << 3
                                            << QStringList{"i300=0", "CSD2X1000#1Y1000#2Z1000#0", "#1J/", "#2J/",
                                                           "#1MS", "#2MS", "CSD1X1000#1Y1000#2Z1000#0"};
        QTest::newRow("focus off, no motor") << false << 0
                                             << QStringList{"CSD2X1000#1Y1000#2Z1000#0", "#1J/", "#2J/", "#1MS",
                                                            "#2MS", "CSD1X1000#1Y1000#2Z1000#0"};
        QTest::newRow("focus off, motor -1") << false << -1
                                             << QStringList{"CSD2X1000#1Y1000#2Z1000#0", "#1J/", "#2J/", "#1MS",
                                                            "#2MS", "CSD1X1000#1Y1000#2Z1000#0"};
    }
    void coordinateSystem()
    {
        QFETCH(bool, focus);
        QFETCH(int, zMotor);
        QFETCH(QStringList, expected);
        KUserSetting *s = KUserSetting::instance();
        s->setEnableGlobleFocus(focus);
        // init() does not reset the Z motor number, so it is put back before the first check that
        // could leave the function.
        const int oldZ = s->zAxisMainMoterNum();
        s->setZAxisMainMoterNum(zMotor);
        BufferLink link;
        BufferPtr b(KMotorBuffer::create(0, link.link()));
        b->setCoordinateSystem();
        s->setZAxisMainMoterNum(oldZ);
        QCOMPARE(link.all(), expected);
        QCOMPARE(b->xAxis(), 1);
        QCOMPARE(b->yAxis(), 2);
        QCOMPARE(b->zAxis(), focus ? 3 : 0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void coordinateDefinition()
    {
        BufferPtr b(KMotorBuffer::create(0, m_link.link()));
        // After the system number come three values for each axis: numerator, denominator and
        // motor. 2000, 3, 2 gives "Y2000/3#2", and a denominator of 1 is left out, as in
        // "X1000#1".
        QCOMPARE(b->genCoordinateDefineCmd(1, 1000, 1, 1, 2000, 3, 2, 500, 1, 3),
                 QStringLiteral("CSD1X1000#1Y2000/3#2Z500#3"));
    }

    void actualPosition_data()
    {
        // The card answers in counts, here 1000 to the mm, so X:2000 Y:-1000 is the point (2, -1).
        // A coordinate missing from the answer is 0, and so are both when the answer holds no
        // position.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("buffer 1") << 0 << "[CS1]X:2000 Y:-1000 Z:0" << QPointF(2, -1);
        QTest::newRow("buffer 2") << 1 << "[CS2]X:500 Y:1500 Z:0" << QPointF(0.5, 1.5);
        QTest::newRow("no position") << 0 << "OK" << QPointF(0, 0);
        QTest::newRow("fields missing") << 0 << "[CS1]X:3000" << QPointF(3, 0);
    }
    void actualPosition()
    {
        QFETCH(int, index);
        QFETCH(QString, answer);
        QFETCH(QPointF, expected);
        BufferLink link;
        link.script(index == 0 ? QStringLiteral("CSP1") : QStringLiteral("CSP2"), answer);
        BufferPtr b(KMotorBuffer::create(index, link.link()));
        // The buffer was not opened; asking for the position works without it. The script answers
        // only the query of the buffer's own system, so the wrong one would not give the expected
        // point.
        QCOMPARE(b->realCurrentXY(1, 3), expected);
    }

    // Immediate commands: the PC-side caches skip unchanged values.
    void settingCaches()
    {
        BufferPtr b = openBuffer();
        m_link.script(QStringLiteral("PR"), QStringLiteral("0,I,0,0"));
        // True means the command was sent and false that it was skipped as unchanged. A difference
        // of 1e-9 counts as unchanged.
        QVERIFY(b->setSpeed(100));
        QVERIFY(!b->setSpeed(100));
        QVERIFY(!b->setSpeed(100 + 1e-9));
        // G12 is sent each time, even with the same values, but it fills the cache that G13 looks
        // at, so the G13 with 50, 50 is skipped.
        QVERIFY(b->setPWM(50, 50));
        QVERIFY(b->setPWM(50, 50));
        QVERIFY(!b->setG13PWM(50, 50));
        QVERIFY(b->setPSO(1, 2));
        QVERIFY(!b->setPSO(1, 2));
        // The same values as the skipped call above, but now they are sent: the PSO setting in
        // between has made the remembered PWM invalid.
        QVERIFY(b->setG13PWM(50, 50));
        // Power and frequency tables are remembered one by one. (3, 5) sets both, so power table 3
        // is skipped and 4 is sent; the pair (4, 5) is then in force already, and (4, 6) goes out
        // because the frequency table differs.
        QVERIFY(b->setPowerFreqTable(3, 5));
        QVERIFY(!b->setPowerTable(3));
        QVERIFY(b->setPowerTable(4));
        QVERIFY(!b->setPowerFreqTable(4, 5)); // both sources already on these tables
        QVERIFY(b->setPowerFreqTable(4, 6));
        QVERIFY(b->setG26PSO(1, 2, 3, 4, 5, 6));
        QVERIFY(!b->setG26PSO(1, 2, 3, 4, 5, 6));
        // The first six values are those just sent, yet the longer form with A, B and C is not
        // taken for a repeat.
        QVERIFY(b->setG26PSO_ABC(1, 2, 3, 4, 5, 6, 7, 8, 9));
        QVERIFY(!b->setG26PSO_ABC(1, 2, 3, 4, 5, 6, 7, 8, 9));
        QVERIFY(b->setMixParam(1, 1));
        QVERIFY(b->setMixParam(1, 1));
        QCOMPARE(m_link.sendOnly(),
                 (QStringList{"G06D100.000000", "G12X50.000000Y50.000000", "G12X50.000000Y50.000000",
                              "G22X1.000000Y2.000000", "G13X50.000000Y50.000000", "G21T3,5", "G21T4", "G21T4,6",
                              "G26X1.000000Y2.000000Z3.000000U4.000000V5.000000W6.000000",
                              "G26X1.000000Y2.000000Z3.000000U4.000000V5.000000W6.000000A7.000000B8.000000C9.000000",
                              "G08X1.000000Y1.000000", "G08X1.000000Y1.000000"}));
        b->closeBuffer();
        b->openBuffer();
        QVERIFY(b->setSpeed(100)); // the caches start again after a reopen
        m_link.unscript(QStringLiteral("PR"));
        // Applies to the next check only, and Continue lets the function go on after it. Comparing
        // with exactly these two commands keeps any other unknown command a real failure.
        if (m_sim.unknownCommands() == QStringList{"G21T3,5", "G21T4,6"})
            QEXPECT_FAIL("", "the simulated card does not read the two-table form G21T<power>,<frequency> yet", Continue);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void laserCommands()
    {
        BufferPtr b(KMotorBuffer::create(0, m_link.link())); // no open buffer needed
        // Without a time the switch-on is written with D0 and the switch-off bare; with one, both
        // get six decimals. The second head differs only in its codes, M3 and M4.
        b->laserOn();
        b->laserOff();
        b->laserOn(2);
        b->laserOff(1.5);
        b->setCurrentLaser(1);
        b->laserOn();
        b->laserOff();
        QCOMPARE(m_link.sendOnly(),
                 (QStringList{"M1D0", "M2", "M1D2.000000", "M2D1.500000", "M3D0", "M4"}));
        QVERIFY(!b->laserIsOn());
    }

    void zMoves()
    {
        KUserSetting *s = KUserSetting::instance();
        KDeviceConfig *d = KDeviceConfig::instance();
        BufferPtr closed(KMotorBuffer::create(0, m_link.link()));
        s->setEnableGlobleFocus(false);
        // Answers true without an open buffer, because the missing focus axis is looked at before
        // anything that could refuse the call.
        QVERIFY(closed->setZ(5)); // nothing to do without a focus axis
        QVERIFY(m_link.all().isEmpty());
        s->setEnableGlobleFocus(true);
        s->setSoftwareLimitation(true);
        // Z counts downwards here: the allowed range runs from -20 up to 0, with the lower end in
        // the "positive" limit.
        d->setZNegSoftwareLimit(0);
        d->setZPosSoftwareLimit(-20);
        BufferPtr b = openBuffer();
        // -50 is clamped to -20 and sent. -60 is clamped to the same -20, so the second call sends
        // nothing and answers false, but it still warns, which makes the two warnings counted
        // below. -5 lies inside the range and goes out as it is.
        QVERIFY(b->setZ(-50));
        QVERIFY(!b->setZ(-60)); // clamped to the same -20
        QVERIFY(b->commitSetZ(-5));
        QCOMPARE(m_link.sendOnly(), (QStringList{"$G00Z-20.000000|G04D0|", "$G00Z-5.000000|G04D0|"}));
        QCOMPARE(m_link.warnings().count(QStringLiteral("0:z轴触发软限位，请注意")), 2);
        s->setSoftwareLimitation(false);
    }

    // After the halt of a pause or a stop, nothing of the halted program
    // reaches the card: the job's next packet, move, laser switch-on or run
    // is refused with the stop text; laser off still goes out; a new stream
    // (the buffer opened again) is sent as before.
    void haltEndsTheStream_data()
    {
        // sent tells whether the step still reaches the card after the halt. Switching the laser
        // off is the one step that must, since a stopped job may not leave it on.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("sent");
        QTest::newRow("packet") << QStringLiteral("packet") << false;
        QTest::newRow("one line") << QStringLiteral("line") << false;
        QTest::newRow("move") << QStringLiteral("move") << false;
        QTest::newRow("z move") << QStringLiteral("z") << false;
        QTest::newRow("laser on") << QStringLiteral("laserOn") << false;
        QTest::newRow("run") << QStringLiteral("run") << false;
        QTest::newRow("laser off") << QStringLiteral("laserOff") << true;
    }
    void haltEndsTheStream()
    {
        QFETCH(QString, step);
        QFETCH(bool, sent);
        const std::atomic<bool> stop{false};
        // The same step runs twice, first on the halted stream and then after the buffer has been
        // opened again, so a refusal can only come from the halt and not from the step itself.
        auto run = [&](KMotorBuffer *b) {
            if (step == QLatin1String("packet")) {
                b->appendLineTo(1, 1);
                b->appendLineTo(2, 2);
                b->commitProgram();
            } else if (step == QLatin1String("line")) {
                b->appendLineTo(3, 3);
                b->commitProgram();
            } else if (step == QLatin1String("move")) {
                b->moveToXY(4, 4, stop);
            } else if (step == QLatin1String("z")) {
                b->setZ(-3);
            } else if (step == QLatin1String("laserOn")) {
                b->laserOn();
            } else if (step == QLatin1String("run")) {
                b->bufferRun();
            } else {
                b->laserOff();
            }
        };
        BufferPtr b = openBuffer();
        b->haltProgram();
        QCOMPARE(m_link.sent(), QStringList{QStringLiteral("R")});
        QString thrown;
        try {
            run(b.get());
        } catch (const QString &t) {
            thrown = t;
        }
        // what went out after the halt, the card variables aside
        QStringList after = m_link.sent().mid(1);
        // A commit may send its card variable before the packet is refused. That is not part of
        // the halted program, so it is left out of the count.
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [](const QString &l) { return l.startsWith(QLatin1Char('i')); }),
                    after.end());
        // A step either gets through without an exception or sends nothing and throws; the two
        // checks together rule out a mixture.
        QCOMPARE(!after.isEmpty(), sent);
        QCOMPARE(thrown.isEmpty(), sent);
        if (!sent)
            QCOMPARE(thrown, QStringLiteral("电机缓冲停止：执行指令时停止"));
        // a halt more is harmless; the opened buffer streams again
        b->haltProgram();
        b->closeBuffer();
        b->openBuffer();
        m_link.clear();
        run(b.get());
        QVERIFY(!m_link.sent().isEmpty());
        // "R" is what haltProgram sends. None may appear here, or the new stream would be halted
        // by a leftover of the old one.
        QVERIFY(!m_link.sent().contains(QStringLiteral("R")));
    }

    // A halt that comes while a packet is on its way (a slow card): the
    // packet is answered first and the halt is the last line; when the
    // packet takes longer than the halt waits, a second halt follows it.
    void haltDuringPacket_data()
    {
        // 150 ms is shorter than the time the halt waits for the packet's answer, 900 ms is
        // longer. The second row thus reaches the path where the halt goes out first and has to be
        // repeated after the packet.
        QTest::addColumn<int>("latencyMs");
        QTest::newRow("halt waits for the packet") << 150;
        QTest::newRow("packet slower than the wait") << 900;
    }
    void haltDuringPacket()
    {
        QFETCH(int, latencyMs);
        std::atomic<bool> inFlight{false};
        m_link.setAnswer([&](const QString &cmd) {
            if (cmd.startsWith(QLatin1Char('$'))) {
                // Set before the sleep, so the main thread calls the halt while the packet is
                // still unanswered.
                inFlight = true;
                QThread::msleep(latencyMs);
            }
            return QStringLiteral("OK");
        });
        m_link.setToCard(false);
        BufferPtr b = openBuffer();
        for (int i = 0; i < 4; ++i)
            b->appendLineTo(i, i);
        QString thrown;
        std::thread job([&] {
            try {
                b->commitProgram();
                // the job's next step after the halt
                b->appendLineTo(9, 9);
                b->appendLineTo(10, 10);
                // This commit must be refused. Two lines would go out as a "$" packet with X9.0 in
                // it, which the last check of this test looks for.
                b->commitProgram();
            } catch (const QString &t) {
                thrown = t;
            }
        });
        QElapsedTimer t;
        t.start();
        // The time limit keeps the test from hanging if the packet is never sent.
        while (!inFlight && t.elapsed() < 30000)
            QThread::msleep(1);
        b->haltProgram();
        // The join makes it safe to read thrown, which the job thread writes, and to take away the
        // answer function, which refers to local variables of this test.
        job.join();
        m_link.setAnswer(nullptr);
        const QStringList sent = m_link.sent();
        QCOMPARE(thrown, QStringLiteral("电机缓冲停止：执行指令时停止"));
        // The packet must appear exactly once: a halt in the middle may neither lose it nor make
        // the buffer send it again.
        QCOMPARE(sent.count(QStringLiteral("$G01X0.000000Y0.000000|G01X1.000000Y1.000000|G01X2.000000Y2.000000|"
                                           "G01X3.000000Y3.000000|")),
                 1);
        QVERIFY2(sent.last() == QLatin1String("R"), qPrintable(sent.join(QLatin1Char(' '))));
        const int firstHalt = sent.indexOf(QStringLiteral("R"));
        // From the first halt on, a packet is allowed only when another "R" follows directly, as
        // in "R $... R". value() gives an empty text past the end, so a packet in last place
        // fails.
        for (int i = firstHalt; i < sent.size(); ++i)
            QVERIFY2(!sent.at(i).startsWith(QLatin1Char('$')) || sent.value(i + 1) == QLatin1String("R"),
                     qPrintable(sent.join(QLatin1Char(' '))));
        QVERIFY(!sent.join(QLatin1Char(' ')).contains(QLatin1String("X9.0")));
    }

    void moves()
    {
        BufferPtr b = openBuffer();
        const std::atomic<bool> stop{false};
        // These jog settings come back in the G01 move as G06D150, and as G07 with 900 for both X
        // and Y.
        KUserSetting::instance()->setJogSpeedX(150);
        KUserSetting::instance()->setJogAccX(900);
        QVERIFY(b->moveToX(5, stop));
        QVERIFY(b->moveToXY(1, 2, stop));
        // The line is still pending when the G01 move comes. The move sets its speed and
        // acceleration at once, then sends the waiting line and its own in one packet, so the
        // program is empty afterwards.
        b->appendLineTo(7, 7);
        QVERIFY(b->moveToXY_G01(8, 9, stop));
        QCOMPARE(packetsOf(m_link.sent()),
                 (QStringList{"$G00X5.000000|G04D0|", "$G00X1.000000Y2.000000|G04D0|", "G06D150.000000",
                              "G07X900.000000Y900.000000", "G08X0Y0I0.005Z5.0",
                              "$G01X7.000000Y7.000000|G01X8.000000Y9.000000|G04D0|"}));
        QVERIFY(b->program().isEmpty());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMotorBuffer)
#include "test_motorbuffer.moc"
