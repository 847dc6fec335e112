// The simulated card's program buffers: packets run on the card's clock, the
// laser-on traces follow the programmed path, abnormal runs are reported by
// "PR", and bad program texts are refused without harm.
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One path comes out for each polygon, in the same order, because the comparison also judges the
// order of the pieces: a list with square and line swapped counts as a mismatch.
std::vector<mccsim::Path> toPaths(const QList<QPolygonF> &polys)
{
    std::vector<mccsim::Path> out;
    for (const QPolygonF &poly : polys) {
        mccsim::Path p;
        for (const QPointF &q : poly)
            p.push_back({q.x(), q.y()});
        out.push_back(p);
    }
    return out;
}

QPolygonF poly(std::initializer_list<QPointF> points)
{
    QPolygonF out;
    for (const QPointF &p : points)
        out << p;
    return out;
}

// Angles are in radians and a positive sweep runs counter-clockwise. arc(5, 0, 5, kPi, kPi) starts
// at (0,0), passes (5,-5) and ends at (10,0); with -kPi it reaches the same end through (5,5).
QPolygonF arc(double cx, double cy, double r, double a0, double sweep)
{
    QPolygonF out;
    for (const mccsim::P &p : mccsim::arcPoints(cx, cy, r, a0, sweep, 1e-6))
        out << QPointF(p.x, p.y);
    return out;
}

// Program lines in packets of the program's form: "$" + lines ended by "|",
// sent once past 1300 characters.
QList<QByteArray> packets(const QList<QByteArray> &lines, const QByteArray &prefix = QByteArray())
{
    // The size is tested after a line has been added, so a packet may pass 1300 characters by up
    // to one line and a line is never split between two packets. The prefix is put in front at the
    // end and doesn't count towards the size. An empty list of lines gives no packet.
    QList<QByteArray> out;
    QByteArray p = "$";
    for (const QByteArray &l : lines) {
        p += l + "|";
        if (p.size() > 1300) {
            out << prefix + p;
            p = "$";
        }
    }
    // A size of 1 means that just the "$" of a fresh packet is left. Sending it would fail, since
    // the card answers a lone dollar with "ERR".
    if (p.size() > 1)
        out << prefix + p;
    return out;
}

} // namespace

// The cases share one simulated card and mostly follow the same path: openCard() resets it and
// stops its clock, "open buffer" and send() load a program, "RS" starts it, runToIdle() or
// advance() moves the card's time on, and then the "PR" fields, motor counts, status bits and
// traces are compared. Most cases end by checking that unknownCommands() is empty, so a text the
// simulator failed to understand fails the case even if its answer looked right.
class TestMotcardProgram : public QObject
{
    Q_OBJECT

private:
    // Shared by all cases and data rows, so settings outlive the row that made them. Cases that
    // inject a lasting setting, such as the watchdog time or the buffer capacity, put it back with
    // -1 when they are done.
    MccSimClient m_sim;

    // card 1 open, manual clock, motors 1 and 2 enabled at 1000 counts/mm
    // forming the coordinate system of buffer 1 (and 3, 4 of buffer 2); a
    // bare card (no limit switches) unless the case describes one
    void openCard(const QByteArray &machine = QByteArray())
    {
        // A given description replaces "bare=1" rather than adding to it, so a case that wants a
        // bare card with extra settings must name both, as "bare=1;motor1.speedlimit=100;..."
        // does. The test is for a null array: an empty but non-null one would be passed on as it
        // is.
        QCOMPARE(m_sim.reset(machine.isNull() ? QByteArray("bare=1") : machine), 0);
        // With scale 0 the card's time moves only through advance(), which makes states in the
        // middle of a move repeatable however slow the test machine is.
        m_sim.setClock(0);
        m_sim.config(1, 5000, "192.168.0.10");
        QCOMPARE(m_sim.open(1), 0);
        // These scales are what the later numbers rest on: X and Y targets in mm times 1000 give
        // the expected motor counts, so G01X10 ends at 10000. X and Y of buffer 1 are motors 1 and
        // 2, those of buffer 2 are motors 3 and 4. A failed check in this helper returns from the
        // helper, not from the test function that called it.
        for (const QByteArray c : {"#1->1000J", "#2->1000J", "#3->1000J", "#4->1000J", "#1j/", "#2j/", "#3j/",
                                   "#4j/", "CSD1X1000#1Y1000#2Z1000#0", "CSD2X1000#3Y1000#4Z1000#0"})
            QCOMPARE(ask(c), QByteArray("OK"));
    }
    // A failed exchange comes back as "<failed>", which keeps it apart from "ERR", the answer of a
    // card that was reached but refused the text. Comparisons with "OK" or "ERR" therefore also
    // catch a broken link.
    QByteArray ask(const QByteArray &cmd)
    {
        QByteArray answer;
        if (m_sim.getResponse(1, cmd, &answer) != 0)
            return QByteArray("<failed>");
        return answer;
    }
    // Texts without a prefix go to buffer 1, so any number other than 2 addresses buffer 1.
    QByteArray prefix(int buffer) const { return buffer == 2 ? QByteArray("@M2<") : QByteArray(); }
    // Loads lines without starting them; the buffer has to be opened first, and "RS" is up to the
    // caller unless the buffer is already running. Each packet must be answered "OK", so this
    // suits only programs the card is meant to take whole.
    void send(int buffer, const QList<QByteArray> &lines)
    {
        for (const QByteArray &p : packets(lines, prefix(buffer)))
            QCOMPARE(ask(p), QByteArray("OK"));
    }
    // The four fields are the lines still waiting, the state ("S" loaded, "R" running, "I" idle),
    // the lines already run, and the look-ahead flag (0 clean, 1 running, 2 abnormal). With five
    // lines loaded the answer is "5,S,0,0"; after they have run it is "0,I,5,0".
    QStringList pr(int buffer) { return QString::fromLatin1(ask(prefix(buffer) + "PR")).split(QLatin1Char(',')); }
    // advances in 5 ms steps until the buffer is idle; the card time it took
    double runToIdle(int buffer, double limitMs = 60000)
    {
        // The state is asked before the first step, so a buffer that is already idle gives 0, and
        // the result can exceed the true run time by up to one 5 ms step. A run stopped by a fault
        // also reports "I" and ends the loop. Reaching the limit raises no failure here; callers
        // have to check "PR" or the time themselves.
        const double t0 = m_sim.timeMs();
        while (m_sim.timeMs() - t0 < limitMs) {
            const QStringList f = pr(buffer);
            // A failed exchange splits into a single field, so the size is checked before the
            // state is read.
            if (f.size() == 4 && f[1] == QLatin1String("I"))
                break;
            m_sim.advance(5);
        }
        return m_sim.timeMs() - t0;
    }
    int counts(int motor) { return m_sim.query("#" + QByteArray::number(motor) + "P").toInt(); }
    // The bits used in these cases are 0x10, in position, and 0x100, following error.
    int status(int motor) { return m_sim.query("#" + QByteArray::number(motor) + "MS").toInt(); }

private slots:
    // QtTest runs none of the cases when this one fails, so a simulator that did not load gives
    // one clear message instead of a failure in every row.
    void initTestCase() { QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString())); }

    // The comparison the trace tests rest on tells these faults apart.
    void traceComparison_data()
    {
        QTest::addColumn<QList<QPolygonF>>("traced");
        QTest::addColumn<bool>("matches");
        const QPolygonF square = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
        const QPolygonF line = poly({{20, 0}, {30, 0}});
        // The added points lie on the edges, so the match has to depend on the shape of the path
        // and its direction, not on how many vertices describe it.
        QTest::newRow("the same, with extra points on the edges")
            << QList<QPolygonF>{poly({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 3}, {0, 0}}), line} << true;
        QTest::newRow("travelled backwards")
            << QList<QPolygonF>{poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), line} << false;
        QTest::newRow("pieces in the other order") << QList<QPolygonF>{line, square} << false;
        QTest::newRow("a piece missing") << QList<QPolygonF>{square} << false;
        // The comparison runs with a tolerance of 1e-6, so a shift of twice that must already be
        // noticed.
        QTest::newRow("off by 2e-6") << QList<QPolygonF>{square.translated(0, 2e-6), line} << false;
        // The chord from (10,9) to (9,10) passes the corner (10,10) at about 0.71 mm. Every traced
        // point still lies on or inside the square, so the comparison must also notice that an
        // expected corner was not visited.
        QTest::newRow("a corner cut") << QList<QPolygonF>{poly({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}, {0, 0}}), line}
                                      << false;
        QTest::newRow("line drawn the other way") << QList<QPolygonF>{square, poly({{30, 0}, {20, 0}})} << false;
    }
    void traceComparison()
    {
        QFETCH(QList<QPolygonF>, traced);
        QFETCH(bool, matches);
        const QList<QPolygonF> expected{poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), poly({{20, 0}, {30, 0}})};
        const mccsim::TraceMatch m = mccsim::comparePaths(toPaths(traced), toPaths(expected), 1e-6);
        QVERIFY2(m.ok == matches, m.why.c_str());
        // Comparisons with NaN are false, so a check of the form "distance > tolerance" would let
        // everything through. A NaN tolerance must fail in every row, the matching one included.
        QVERIFY(!mccsim::comparePaths(toPaths(traced), toPaths(expected), std::nan("")).ok);
    }

    // A program runs in its buffer; its laser-on trace is the programmed cut.
    void laserTrace_data()
    {
        QTest::addColumn<int>("buffer");
        QTest::addColumn<int>("head");
        QTest::addColumn<QList<QByteArray>>("program");
        QTest::addColumn<QList<QPolygonF>>("expected");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QPointF>("end");

        const QPolygonF square = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
        QTest::newRow("10x10 square, laser lines")
            << 1 << 1
            << QList<QByteArray>{"G06D100.000000", "G07X1000.000000Y1000.000000", "M1", "G01X10.000000Y0.000000",
                                 "G01X10.000000Y10.000000", "G01X0.000000Y10.000000", "G01X0.000000Y0.000000", "M2",
                                 "G04D0"}
            << QList<QPolygonF>{square} << 1e-6 << QPointF(0, 0);
        // The first G01 goes to the point where the head already stands. With the laser on, this
        // move of no length must not add a piece of its own, so one square is still expected.
        // There is no G06 or G07 either, so the program runs on the card's own speed and
        // acceleration.
        QTest::newRow("10x10 square, dwell after laser on, off with delay")
            << 1 << 1
            << QList<QByteArray>{"M1", "G04D0.500000", "G01X0.000000Y0.000000", "G01X10.000000Y0.000000",
                                 "G01X10.000000Y10.000000", "G01X0.000000Y10.000000", "G01X0.000000Y0.000000",
                                 "M2D0.200000", "G04D0"}
            << QList<QPolygonF>{square} << 1e-6 << QPointF(0, 0);
        QTest::newRow("square on buffer 2 with head 2")
            << 2 << 2
            << QList<QByteArray>{"M3", "G01X10.000000Y0.000000", "G01X10.000000Y10.000000", "G01X0.000000Y10.000000",
                                 "G01X0.000000Y0.000000", "M4", "G04D0"}
            << QList<QPolygonF>{square} << 1e-6 << QPointF(0, 0);
        // A suffix without a switch point acts at the end of its line: the laser goes off on
        // reaching (10,0) and on again on reaching (20,0), which leaves the middle 10 mm dark and
        // splits the cut into two pieces.
        QTest::newRow("a gap switched by line suffixes")
            << 1 << 1
            << QList<QByteArray>{"M1", "G01X10.000000Y0.000000M2D0S1", "G01X20.000000Y0.000000M1D0S1",
                                 "G01X30.000000Y0.000000", "M2D0.200000", "G04D0"}
            << QList<QPolygonF>{poly({{0, 0}, {10, 0}}), poly({{20, 0}, {30, 0}})} << 1e-6 << QPointF(30, 0);
        QTest::newRow("counter-clockwise half circle")
            << 1 << 1 << QList<QByteArray>{"M1", "G03X10.000000Y0.000000I5.000000J0.000000", "M2", "G04D0"}
            << QList<QPolygonF>{arc(5, 0, 5, kPi, kPi)} << 2e-4 << QPointF(10, 0);
        QTest::newRow("clockwise half circle")
            << 1 << 1 << QList<QByteArray>{"M1", "G02X10.000000Y0.000000I5.000000J0.000000", "M2", "G04D0"}
            << QList<QPolygonF>{arc(5, 0, 5, kPi, -kPi)} << 2e-4 << QPointF(10, 0);
        // The first arc starts at (20,10), where I-10 gives the centre (10,10); the second starts
        // at (0,10), where I10 gives the same centre. The laser stays on between them, so a single
        // piece with a full turn is expected.
        QTest::newRow("whole circle of two half arcs")
            << 1 << 1
            << QList<QByteArray>{"G00X20.000000Y10.000000", "M1", "G03X0.000000Y10.000000I-10.000000J0.000000",
                                 "G03X20.000000Y10.000000I10.000000J0.000000", "M2", "G04D0"}
            << QList<QPolygonF>{arc(10, 10, 10, 0, 2 * kPi)} << 2e-4 << QPointF(20, 10);
        // An X and Y after S1 move the switch from the end of the line to that point. The first
        // line runs on to (30,0) but the laser goes off at (10,0); the second starts at (30,0) and
        // the laser comes on at (30,5), halfway up.
        QTest::newRow("fly-cut switch points inside moves")
            << 1 << 1
            << QList<QByteArray>{"M1", "G01X30.000000Y0.000000M2D0S1X10Y0", "G01X30.000000Y10.000000M1D0S1X30Y5",
                                 "M2", "G04D0"}
            << QList<QPolygonF>{poly({{0, 0}, {10, 0}}), poly({{30, 5}, {30, 10}})} << 1e-6 << QPointF(30, 10);
        // The first step lands on the current point and turns the laser on there. The off suffix
        // belongs to the step ending at (2,1.5), so that step is still cut and the last one, to
        // (2,2), is dark.
        QTest::newRow("micro-steps switching with their suffix")
            << 1 << 1
            << QList<QByteArray>{"G00X1.000000Y1.000000", "G30X1.000Y1.000M1D0", "G30X1.500Y1.000", "G30X2.000Y1.000",
                                 "G30X2.000Y1.500M2D0", "G30X2.000Y2.000", "G04D0", "G04D0"}
            << QList<QPolygonF>{poly({{1, 1}, {2, 1}, {2, 1.5}})} << 1e-6 << QPointF(2, 2);
        // The second move names only X, so Y must keep its value of 5; the expected end (0,5)
        // checks that.
        QTest::newRow("rapid moves leave no laser trace")
            << 1 << 1 << QList<QByteArray>{"G00X5.000000Y5.000000", "G00X0.000000", "G04D0"} << QList<QPolygonF>{}
            << 1e-6 << QPointF(0, 5);
    }
    void laserTrace()
    {
        QFETCH(int, buffer);
        QFETCH(int, head);
        QFETCH(QList<QByteArray>, program);
        QFETCH(QList<QPolygonF>, expected);
        QFETCH(double, tolerance);
        QFETCH(QPointF, end);
        openCard();
        QCOMPARE(ask(buffer == 2 ? "open buffer2" : "open buffer"), QByteArray("OK"));
        send(buffer, program);
        QCOMPARE(pr(buffer).value(1), QStringLiteral("S")); // loaded, not started
        QCOMPARE(ask(prefix(buffer) + "RS"), QByteArray("OK"));
        runToIdle(buffer);
        // Settings, laser codes and dwells count as lines too, so the third field equals the size
        // of the whole program and not the number of moves.
        QCOMPARE(pr(buffer), (QStringList{QStringLiteral("0"), QStringLiteral("I"), QString::number(program.size()),
                                          QStringLiteral("0")}));

        const mccsim::TraceMatch match = mccsim::comparePaths(m_sim.laserTrace(buffer, head), toPaths(expected), tolerance);
        QVERIFY2(match.ok, match.why.c_str());
        // The head that was not addressed must have left nothing, which would show a program for
        // one head switching the other.
        QVERIFY(m_sim.laserTrace(buffer, head == 1 ? 2 : 1).empty());
        QCOMPARE(ask("laser"), QByteArray("0,0"));
        QCOMPARE(m_sim.traceLines(buffer, "lines"), QString::fromLatin1(program.join('\n')).split(QLatin1Char('\n')));
        // the motors stand at the end point, in position
        const int mx = buffer == 2 ? 3 : 1, my = buffer == 2 ? 4 : 2;
        QCOMPARE(counts(mx), int(std::lround(end.x() * 1000)));
        QCOMPARE(counts(my), int(std::lround(end.y() * 1000)));
        QVERIFY(status(mx) & 0x10);
        QVERIFY(status(my) & 0x10);
        // "CSP" reports the coordinate system in counts, not mm: an end of (30,0) in buffer 1 is
        // expected as "[CS1]X:30000 Y:0 Z:0".
        QCOMPARE(ask(buffer == 2 ? "CSP2" : "CSP1"),
                 QStringLiteral("[CS%1]X:%2 Y:%3 Z:0").arg(buffer).arg(std::lround(end.x() * 1000)).arg(std::lround(end.y() * 1000)).toLatin1());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A move takes the time of its speed profile: the same time the card's own
    // "SCPT" computes; meanwhile the axis is not in position.
    void moveTimes_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("acc");

        // At constant acceleration a ramp takes v²/2a = 100²/2000 = 5 mm, so the two ramps use 10
        // of the 100 mm and the rest runs at full speed.
        QTest::newRow("reaches its speed") << 100.0 << 100.0 << 1000.0;
        // Ramps up to 200 mm/s would need 20 mm each. With 2 mm in total the peak stays near
        // √(1000·2) ≈ 45 mm/s, so the profile has no stretch of constant speed.
        QTest::newRow("too short for its speed") << 2.0 << 200.0 << 1000.0;
        QTest::newRow("slow and long") << 50.0 << 20.0 << 500.0;
    }
    void moveTimes()
    {
        QFETCH(double, length);
        QFETCH(double, speed);
        QFETCH(double, acc);
        openCard();
        const QByteArray scpt = "SCPT " + QByteArray::number(length, 'f', 6) + "," + QByteArray::number(speed, 'f', 6)
                                + "," + QByteArray::number(acc, 'f', 6) + ",0.000000,0.000000";
        // The answer is a number followed by "ms". Text that isn't a number, such as "ERR",
        // converts to 0, which the next check turns into a failure.
        const double expectedMs = ask(scpt).replace("ms", "").toDouble();
        QVERIFY(expectedMs > 0);
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        send(1, {"G06D" + QByteArray::number(speed, 'f', 6),
                 "G07X" + QByteArray::number(acc, 'f', 6) + "Y" + QByteArray::number(acc, 'f', 6),
                 "G01X" + QByteArray::number(length, 'f', 6) + "Y0.000000", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        // Halfway through, the run must show as under way in four ways: state "R", look-ahead flag
        // 1, no in-position bit, and a count strictly between start and target.
        m_sim.advance(expectedMs / 2);
        QCOMPARE(pr(1).value(1), QStringLiteral("R"));
        QCOMPARE(pr(1).value(3), QStringLiteral("1"));
        QVERIFY(!(status(1) & 0x10));
        QVERIFY(counts(1) > 0 && counts(1) < int(length * 1000));
        // This stops 1 ms before the expected end, and the step of 2 ms after it goes 1 ms past
        // it. The move must therefore finish within 1 ms of the time from "SCPT", which also means
        // the settings lines and G04D0 take practically no time.
        m_sim.advance(expectedMs / 2 - 1);
        QCOMPARE(pr(1).value(1), QStringLiteral("R"));
        m_sim.advance(2);
        QCOMPARE(pr(1).value(1), QStringLiteral("I"));
        QCOMPARE(counts(1), int(std::lround(length * 1000)));
        QVERIFY(status(1) & 0x10);
    }

    // Corners of a look-ahead block are taken without stopping: a polyline of
    // many short lines takes far less than stopping at each would.
    void lookAheadBlends()
    {
        openCard();
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QList<QByteArray> lines{"G06D100.000000", "G07X1000.000000Y1000.000000"};
        // The lines come to far more than 1300 characters, so send() splits them into many
        // packets. The blending must carry on across the packet borders, not just within one
        // packet.
        for (int i = 1; i <= 1000; ++i) // a shallow polyline, 0.1 mm steps
            lines << QStringLiteral("G01X%1Y%2").arg(i * 0.1, 0, 'f', 6).arg(std::sin(i * 0.001) , 0, 'f', 6).toLatin1();
        lines << "G04D0";
        send(1, lines);
        QCOMPARE(ask("RS"), QByteArray("OK"));
        // Stopping at each point, a step of 0.1 mm at 1000 mm/s² would take 2·√(0.1/1000) s = 20
        // ms. The lower bound below holds the other way round: 100 mm at 100 mm/s can't take less
        // than 1 s, so a shorter time would mean the speed was exceeded.
        const double ms = runToIdle(1);
        // 100 mm at 100 mm/s: about 1.1 s with the ramps; stopping at each of
        // the 1000 lines would take 20 s
        QVERIFY2(ms < 1500, qPrintable(QString::number(ms)));
        QVERIFY2(ms > 1000, qPrintable(QString::number(ms)));
    }

    // A fault while the buffer runs stops it; "PR" reports the abnormal run
    // (look-ahead 2) until the buffer is closed.
    void abnormalRun_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<QByteArray>("fault"); // empty: none injected
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("armed");       // fired by the buffer after 3 lines, not at 50 ms
        QTest::addColumn<QByteArray>("counters");

        // The sign of the value picks the side: 1 touches the positive limit and is counted in
        // PLTC, -1 the negative one, counted in NLTC. The faults that aren't limit touches must
        // leave both counters at 0.
        QTest::newRow("injected positive limit touch") << QByteArray() << QByteArray("limit_touch") << 1.0 << false
                                                       << QByteArray("PLTC:1 NLTC:0");
        QTest::newRow("injected negative limit touch") << QByteArray() << QByteArray("limit_touch") << -1.0 << false
                                                       << QByteArray("PLTC:0 NLTC:1");
        QTest::newRow("drive disabled") << QByteArray() << QByteArray("disable") << 1.0 << false
                                        << QByteArray("PLTC:0 NLTC:0");
        QTest::newRow("loop open") << QByteArray() << QByteArray("loop_open") << 1.0 << false
                                   << QByteArray("PLTC:0 NLTC:0");
        QTest::newRow("drive fault armed at a line") << QByteArray() << QByteArray("drive_status") << 6.0 << true
                                                     << QByteArray("PLTC:0 NLTC:0");
        QTest::newRow("limit touch armed at a line") << QByteArray() << QByteArray("limit_touch") << 1.0 << true
                                                     << QByteArray("PLTC:1 NLTC:0");
        // Nothing is injected here. The switch at 15 mm lies on the second move, from 10 to 20 mm,
        // so the axis runs into it by itself.
        QTest::newRow("a real limit switch on the path") << QByteArray("motor1.poslimit=15") << QByteArray() << 0.0
                                                         << false << QByteArray("PLTC:1 NLTC:0");
    }
    void abnormalRun()
    {
        QFETCH(QByteArray, machine);
        QFETCH(QByteArray, fault);
        QFETCH(double, value);
        QFETCH(bool, armed);
        QFETCH(QByteArray, counters);
        openCard(machine);
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        // Arming comes before the lines are sent, so the fault is waiting when the run begins.
        // Three lines are G06, M1 and the move to 10 mm, so it fires during the move from 10 to 20
        // mm.
        if (armed)
            QCOMPARE(m_sim.armMotorFault(1, 3, 1, fault, value), 0);
        send(1, {"G06D100.000000", "M1", "G01X10.000000Y0.000000", "G01X20.000000Y0.000000", "G01X20.000000Y10.000000",
                 "M2", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        // The first move of 10 mm at 100 mm/s takes at least 100 ms. At 50 ms the axis is
        // therefore still on it, no armed fault or limit switch has been reached, and the flag
        // must read 1 before the fault is injected.
        m_sim.advance(50);
        QCOMPARE(pr(1).value(3), QStringLiteral("1"));
        if (!fault.isEmpty() && !armed)
            QCOMPARE(m_sim.motorFault(1, fault, value), 0);
        m_sim.advance(1000);
        const QStringList f = pr(1);
        QCOMPARE(f.value(1), QStringLiteral("I"));
        QCOMPARE(f.value(3), QStringLiteral("2"));
        QVERIFY(f.value(0).toInt() > 0); // lines left over
        QVERIFY(m_sim.query("#1MI").endsWith(QString::fromLatin1(counters)));
        const int stoppedAt = counts(1);
        // The second move ends at 20000 counts, so a lower count shows that the axis stopped short
        // of its target.
        QVERIFY(stoppedAt < 20000);
        // the flag stays; the motor does not move on
        m_sim.advance(1000);
        QCOMPARE(pr(1).value(3), QStringLiteral("2"));
        QCOMPARE(counts(1), stoppedAt);
        // "RS" is accepted but must not clear the flag; the abnormal state has to last until
        // "close buffer".
        QCOMPARE(ask("RS"), QByteArray("OK"));
        QCOMPARE(pr(1).value(3), QStringLiteral("2"));
        // closing ends it: the laser is off, the next run is clean
        QCOMPARE(ask("close buffer"), QByteArray("OK"));
        QCOMPARE(ask("laser"), QByteArray("0,0"));
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The link watchdog: a card whose host has gone quiet stops on its own,
    // its buffer halted with the run marked abnormal, laser and analog
    // outputs off. Only silence of the link counts, and only as real time: a
    // card polled on a fast clock, or a clock moved on by hand, is not quiet.
    void linkWatchdog_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("watchdogMs"); // < 0: the default
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("watchMs"); // how long a watchdog that should not fire is watched
        QTest::addColumn<bool>("fires");

        QTest::newRow("quiet link") << 1.0 << 300 << "nothing" << 0 << true;
        QTest::newRow("exchanges fail") << 1.0 << 300 << "unreachable" << 0 << true;
        QTest::newRow("quiet link, default time") << 1.0 << -1 << "nothing" << 0 << true;
        // The watch of 3000 ms is longer than the default limit, taken as 2000 ms below. The host
        // gets nothing useful back, yet its exchanges still arrive, and that must be enough to
        // keep the card running.
        QTest::newRow("answered empty, still reaching the card") << 1.0 << -1 << "silent" << 3000 << false;
        // At scale 100 the 30 ms between two polls are 3 s of card time, more than the 2 s
        // default. A watchdog that measured by the card's clock would fire here.
        QTest::newRow("polled on a fast clock") << 100.0 << -1 << "ask" << 1500 << false;
        // Ten seconds of card time pass against a limit of 300 ms, but hardly any real time, so
        // the run must go on.
        QTest::newRow("clock moved on by hand") << 0.0 << 300 << "advance" << 0 << false;
        QTest::newRow("switched off") << 1.0 << 0 << "nothing" << 1000 << false;
    }
    void linkWatchdog()
    {
        QFETCH(double, scale);
        QFETCH(int, watchdogMs);
        QFETCH(QString, meanwhile);
        QFETCH(int, watchMs);
        QFETCH(bool, fires);
        openCard();
        // Gives analog output 3 a value other than zero, so that the trace can show later whether
        // the watchdog took it back to zero.
        QCOMPARE(ask("#3D5.000000"), QByteArray("OK"));
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        // 1000 mm at 1 mm/s: runs for as long as any row watches
        send(1, {"G06D1.000000", "G07X1000.000000Y1000.000000", "M1", "G01X1000.000000Y0.000000", "M2", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        m_sim.advance(50);
        QCOMPARE(ask("laser"), QByteArray("1,0"));

        QCOMPARE(m_sim.setFault("watchdog", watchdogMs), 0);
        QElapsedTimer quiet;
        quiet.start();
        m_sim.setClock(scale);
        if (meanwhile == QLatin1String("unreachable"))
            m_sim.setReachable(1, false);
        if (meanwhile == QLatin1String("silent"))
            QCOMPARE(m_sim.setFault("silent", -1), 0);
        // Looks through query() and not ask(): the firing rows with a quiet link call this every
        // 30 ms and still expect the watchdog to fire, so the look itself must not count as
        // traffic on the link.
        auto fired = [this] { return m_sim.query("laser") == QLatin1String("0,0"); };
        if (meanwhile == QLatin1String("advance")) {
            // ten seconds of card time without a single exchange
            for (int i = 0; i < 20; ++i)
                m_sim.advance(500);
        } else {
            // Firing rows wait for the laser to go off, with 20 s as the cap for a watchdog that
            // stays asleep. The other rows are watched for their full time unless the laser goes
            // off early.
            const int limit = fires ? 20000 : watchMs;
            while (!fired() && quiet.elapsed() < limit) {
                // The answer is ignored on purpose: in the "unreachable" and "silent" rows a
                // failed or empty exchange is what the row sets up.
                if (meanwhile != QLatin1String("nothing"))
                    ask("PR");
                QThread::msleep(30);
            }
        }
        // The clock is stopped first, so the state read below no longer changes. Reachability and
        // silence are then restored for all rows alike, because the checks that follow need a
        // working link.
        m_sim.setClock(0);
        const qint64 quietFor = quiet.elapsed();
        m_sim.setReachable(1, true);
        QCOMPARE(m_sim.setFault("silent", 0), 0);

        QCOMPARE(fired(), fires);
        const QStringList state = m_sim.query("PR").split(QLatin1Char(','));
        const QStringList analog = m_sim.traceLines(1, "analog");
        const QString lastAnalog = analog.isEmpty() ? QString() : analog.last();
        if (fires) {
            const int limit = watchdogMs < 0 ? 2000 : watchdogMs;
            // The watchdog may be noticed late, because of the polling, but must not fire before
            // its limit.
            QVERIFY2(quietFor >= limit, qPrintable(QString::number(quietFor)));
            QCOMPARE(state.value(3), QStringLiteral("2"));
            QVERIFY2(lastAnalog.endsWith(QLatin1String(" 3 0.000000")), qPrintable(lastAnalog));
            // halted: the axis stays where it stopped
            const int stoppedAt = counts(1);
            m_sim.advance(1000);
            QCOMPARE(counts(1), stoppedAt);
            // the link is alive again: the card takes a new run
            QCOMPARE(ask("close buffer"), QByteArray("OK"));
            QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
        } else {
            QCOMPARE(state.value(3), QStringLiteral("1"));
            QVERIFY2(lastAnalog.endsWith(QLatin1String(" 3 5.000000")), qPrintable(lastAnalog));
        }
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        // Brings the default time back, since the next rows and cases use the same simulator.
        QCOMPARE(m_sim.setFault("watchdog", -1), 0);
    }

    // "close buffer" aborts a run: queue gone, laser off, motors run down;
    // "R" halts and "RS" goes on from where the run stopped.
    void abortAndHalt()
    {
        openCard();
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        send(1, {"G06D100.000000", "M1", "G01X100.000000Y0.000000", "M2", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        m_sim.advance(300);
        QCOMPARE(ask("laser"), QByteArray("1,0"));
        QCOMPARE(ask("R"), QByteArray("OK"));
        // At 100 mm/s the axis can have covered at most 30 mm in 300 ms, so the halt catches it
        // well inside the 100 mm move.
        const int haltedAt = counts(1);
        QVERIFY(haltedAt > 0 && haltedAt < 100000);
        m_sim.advance(500);
        QCOMPARE(counts(1), haltedAt);
        QCOMPARE(pr(1).value(1), QStringLiteral("S")); // the rest is loaded
        QCOMPARE(ask("RS"), QByteArray("OK"));
        m_sim.advance(300);
        QVERIFY(counts(1) > haltedAt);
        QCOMPARE(ask("close buffer"), QByteArray("OK"));
        QCOMPARE(ask("laser"), QByteArray("0,0"));
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
        // Closing the buffer while the axis moves doesn't stop it on the spot. This leaves time to
        // run down before the final count and the in-position bit are read.
        m_sim.advance(2000);
        const int abortedAt = counts(1);
        QVERIFY(abortedAt < 100000);
        QVERIFY(status(1) & 0x10);
        // the cut ends where the abort caught the head, on the programmed line
        const std::vector<mccsim::Path> cut = m_sim.laserTrace(1, 1);
        // One piece is expected although the run was halted and resumed: the cut goes on where it
        // stopped, so the halt must not split the trace.
        QCOMPARE(cut.size(), size_t(1));
        QCOMPARE(cut[0].front().x, 0.0);
        QVERIFY(cut[0].back().x > haltedAt / 1000.0 && cut[0].back().x < 100.0);
        // QCOMPARE on doubles allows a relative difference, and against 0.0 that leaves no room at
        // all, so Y must be exactly zero along the whole cut.
        QCOMPARE(cut[0].back().y, 0.0);
        // lines sent after an abort wait for a new run
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        // Nothing is queued yet, so the state stays "I", but the buffer now counts as started. The
        // lines sent next therefore begin to run without another "RS".
        QCOMPARE(ask("RS"), QByteArray("OK"));
        QCOMPARE(pr(1).value(1), QStringLiteral("I"));
        send(1, {"G01X0.000000Y0.000000", "G04D0"}); // a running buffer takes late lines at once
        QCOMPARE(pr(1).value(1), QStringLiteral("R"));
        runToIdle(1);
        QCOMPARE(counts(1), 0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The two buffers run at the same time, each on its own coordinate system
    // (buffer 2 on the second platform's drives 5 and 6 here), each with its
    // own queue, head and traces; aborting one leaves the other running.
    void twoBuffersAtOnce()
    {
        openCard();
        // Replaces the mapping made by openCard(), where buffer 2 drove motors 3 and 4. The zero
        // count of motor 3 further down shows that the new mapping is in force.
        for (const QByteArray c : {"#5->1000J", "#6->1000J", "#5j/", "#6j/", "CSD2X1000#5Y1000#6Z1000#0"})
            QCOMPARE(ask(c), QByteArray("OK"));
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QCOMPARE(ask("open buffer2"), QByteArray("OK"));
        send(1, {"G06D100.000000", "M1", "G01X100.000000Y0.000000", "G01X100.000000Y50.000000", "M2", "G04D0"});
        send(2, {"G06D50.000000", "M3", "G01X0.000000Y40.000000", "M4", "G04D0", "G01X0.000000Y80.000000", "M3",
                 "G01X20.000000Y80.000000", "M4", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        QCOMPARE(ask("@M2<RS"), QByteArray("OK"));
        m_sim.advance(300);
        // both move at once, each on its own motors
        QVERIFY(counts(1) > 0 && counts(6) > 0);
        QCOMPARE(counts(3), 0);
        QCOMPARE(ask("laser"), QByteArray("1,1"));
        // Both buffers live on one clock, so waiting for buffer 2 also moves buffer 1 on; the
        // second call covers whatever buffer 1 has left.
        runToIdle(2);
        runToIdle(1);
        QVERIFY(mccsim::comparePaths(m_sim.laserTrace(1, 1), toPaths({poly({{0, 0}, {100, 0}, {100, 50}})}), 1e-6).ok);
        QVERIFY(m_sim.laserTrace(1, 2).empty());
        // Buffer 2 goes from (0,40) to (0,80) with its head off, so its cut has two pieces with a
        // gap between them.
        const mccsim::TraceMatch m2 = mccsim::comparePaths(
            m_sim.laserTrace(2, 2), toPaths({poly({{0, 0}, {0, 40}}), poly({{0, 80}, {20, 80}})}), 1e-6);
        QVERIFY2(m2.ok, m2.why.c_str());
        QVERIFY(m_sim.laserTrace(2, 1).empty());
        QCOMPARE(counts(5), 20000);
        QCOMPARE(counts(6), 80000);
        QCOMPARE(counts(1), 100000);
        QCOMPARE(counts(2), 50000);
        QCOMPARE(m_sim.traceLines(1, "lines").size(), 6);
        QCOMPARE(m_sim.traceLines(2, "lines").size(), 10);

        // an abort of buffer 2 stops its head only
        m_sim.clearTraces();
        send(1, {"M1", "G01X0.000000Y50.000000", "M2", "G04D0"});
        send(2, {"M3", "G01X20.000000Y0.000000", "M4", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        QCOMPARE(ask("@M2<RS"), QByteArray("OK"));
        m_sim.advance(200);
        QCOMPARE(ask("laser"), QByteArray("1,1"));
        QCOMPARE(ask("close buffer2"), QByteArray("OK"));
        QCOMPARE(ask("laser"), QByteArray("1,0"));
        QCOMPARE(ask("@M2<PR"), QByteArray("0,I,0,0"));
        QCOMPARE(pr(1).value(1), QStringLiteral("R"));
        runToIdle(1);
        QCOMPARE(counts(1), 0);
        // Motor 6 was on its way from 80000 to 0 when its buffer was closed. A count strictly
        // between them shows that it was stopped on the way, while motor 1 above still reached its
        // target.
        QVERIFY(counts(6) > 0 && counts(6) < 80000);
        QCOMPARE(ask("close buffer"), QByteArray("OK"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Immediate laser and move commands on a closed buffer run at once.
    void directCommands()
    {
        openCard("i124=50;i224=50");
        QCOMPARE(ask("M1D0"), QByteArray("OK"));
        QCOMPARE(ask("laser"), QByteArray("1,0"));
        QCOMPARE(ask("M2"), QByteArray("OK"));
        QCOMPARE(ask("laser"), QByteArray("0,0"));
        QCOMPARE(ask("@M2<M3D0"), QByteArray("OK"));
        QCOMPARE(ask("laser"), QByteArray("0,1"));
        QCOMPARE(ask("@M2<M4"), QByteArray("OK"));
        // The immediate commands must leave no mark in buffer 1: nothing queued and no line
        // counted as run.
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
        // an open buffer moves on the jog speed of its motors
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QCOMPARE(ask("$G00X10.000000Y5.000000|G04D0|"), QByteArray("OK"));
        QCOMPARE(ask("RS"), QByteArray("OK"));
        // The path is √(10² + 5²) ≈ 11.18 mm, which takes about 224 ms at 50 mm/s before the ramps
        // are added. The window below thus accepts the jog speed plus ramps.
        const double ms = runToIdle(1);
        QVERIFY2(ms > 200 && ms < 400, qPrintable(QString::number(ms))); // 11.2 mm at 50 mm/s
        QCOMPARE(counts(1), 10000);
        QCOMPARE(counts(2), 5000);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Packets past the capacity are refused whole; the card understood them.
    void capacity()
    {
        openCard("buffer.capacity=5");
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QCOMPARE(ask("$G01X1|G01X2|G01X3|G01X4|G01X5|G01X6|"), QByteArray("ERR"));
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
        QCOMPARE(ask("$G01X1|G01X2|G01X3|"), QByteArray("OK"));
        // Three lines are loaded and three more would make six against a capacity of five, so none
        // of them is taken. The next packet of two fills the buffer to exactly five, which must
        // still be accepted.
        QCOMPARE(ask("$G01X4|G01X5|G01X6|"), QByteArray("ERR"));
        QCOMPARE(ask("$G01X4|G01X5|"), QByteArray("OK"));
        QCOMPARE(ask("PR"), QByteArray("5,S,0,0"));
        // With capacity 0 even a single line is too much; -1 puts the normal capacity back before
        // the run.
        QCOMPARE(m_sim.setFault("buffer_capacity", 0), 0);
        QCOMPARE(ask("G04D0"), QByteArray("ERR"));
        QCOMPARE(m_sim.setFault("buffer_capacity", -1), 0);
        QCOMPARE(ask("RS"), QByteArray("OK"));
        runToIdle(1);
        // Five lines run and not more: refused packets must not appear in the count. The last
        // accepted target was X5, hence 5000 counts.
        QCOMPARE(ask("PR"), QByteArray("0,I,5,0"));
        QCOMPARE(counts(1), 5000);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Power and frequency tables, split over several texts; an injected error.
    void tables()
    {
        openCard();
        // N4 announces four entries, and this text brings D0 and D1. The next one carries on with
        // D2 and D3 for the same table, so the card has to remember how far a table has got
        // between texts.
        QCOMPARE(ask("G20T3F5000.00N4D0V0.00P10.00D1V10.00P20.00>"), QByteArray("OK"));
        QCOMPARE(ask("G20T3F5000.00N4D2V20.00P30.00D3V30.00P40.00>"), QByteArray("OK"));
        QCOMPARE(ask("@M1<G20T3FVARN2D0V0.00F2500.00D1V100.00F5000.00>"), QByteArray("OK"));
        QCOMPARE(ask("@M2<G20T4FVARN1D0V0.00F100.00>"), QByteArray("OK"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        // malformed: entries out of order, a wrong value letter, no end mark
        QCOMPARE(ask("G20T5F5000.00N4D1V0.00P10.00>"), QByteArray("ERR"));
        // With FVAR the entries pair V with F, as in the accepted texts above, so a P has no place
        // here.
        QCOMPARE(ask("G20T5FVARN4D0V0.00P10.00>"), QByteArray("ERR"));
        QCOMPARE(ask("G20T5F5000.00N4D0V0.00P10.00"), QByteArray("ERR"));
        QCOMPARE(ask("G20T5F5000.00N0>"), QByteArray("ERR"));
        QCOMPARE(m_sim.unknownCommands().size(), 4);
        m_sim.clearLog();
        // The injected error hits one table text, after which the same text is taken. It must not
        // be listed as unknown, because the text itself is well formed.
        QCOMPARE(m_sim.setFault("table_err", 1), 0);
        QVERIFY(ask("G20T6FVARN1D0V0.00F100.00>").toLower().contains("err"));
        QCOMPARE(ask("G20T6FVARN1D0V0.00F100.00>"), QByteArray("OK"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Settings lines are kept in the order they ran; analog and pulse values too.
    void settingsTraces()
    {
        openCard();
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        send(1, {"G12X50.000000Y50.000000", "G21T3,5", "G22X1.000000Y2.000000",
                 "G26X1.000000Y2.000000Z3.000000U4.000000V5.000000W6.000000", "G08X0Y0I0.005Z5.0",
                 "G15X10.000000Y10.000000", "G14X500.000000Y500.000000", "G04D25.000000", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        runToIdle(1);
        QStringList settings;
        // Drops the first field, up to the first space, and keeps the program text, so the
        // comparison depends on the order and wording of the lines alone.
        for (const QString &l : m_sim.traceLines(1, "settings"))
            settings << l.section(QLatin1Char(' '), 1);
        QCOMPARE(settings, (QStringList{QStringLiteral("G12X50.000000Y50.000000"), QStringLiteral("G21T3,5"),
                                        QStringLiteral("G22X1.000000Y2.000000"),
                                        QStringLiteral("G26X1.000000Y2.000000Z3.000000U4.000000V5.000000W6.000000"),
                                        QStringLiteral("G08X0Y0I0.005Z5.0"), QStringLiteral("G15X10.000000Y10.000000"),
                                        QStringLiteral("G14X500.000000Y500.000000")}));
        // The program has two G04 lines, but a dwell of zero leaves no entry, so only the one of
        // 25 is expected, written with three decimals.
        QCOMPARE(m_sim.traceLines(1, "dwells").size(), 1);
        QVERIFY(m_sim.traceLines(1, "dwells").first().endsWith(QLatin1String(" 25.000")));
        QCOMPARE(ask("#6D2.500000"), QByteArray("OK"));
        QCOMPARE(ask("SPWM 1,50.00"), QByteArray("OK"));
        QVERIFY(m_sim.trace(0, "analog").endsWith(QLatin1String(" 6 2.500000")));
        QVERIFY(m_sim.trace(0, "pulse").endsWith(QLatin1String(" SPWM 1,50.00")));
        QCOMPARE(m_sim.trace(1, "truncated"), QStringLiteral("0"));
        m_sim.clearTraces();
        QCOMPARE(m_sim.trace(1, "settings"), QString());
        QCOMPARE(m_sim.trace(0, "analog"), QString());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Program texts the card refuses: answered "ERR", listed as unknown,
    // nothing queued.
    void refusedLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        // C number parsing such as strtod accepts "nan", "inf" and "0x10", so the card has to
        // refuse these spellings itself rather than trust that a conversion succeeded.
        QTest::newRow("not a number") << QByteArray("G01XnanY0");
        QTest::newRow("infinite") << QByteArray("G01XinfY0");
        QTest::newRow("overflowing") << QByteArray("G01X1e999Y0");
        QTest::newRow("hex") << QByteArray("G01X0x10Y0");
        QTest::newRow("zero speed") << QByteArray("G06D0");
        QTest::newRow("negative speed") << QByteArray("G06D-5");
        QTest::newRow("zero acceleration") << QByteArray("G07X0Y1000");
        QTest::newRow("negative dwell") << QByteArray("G04D-1");
        QTest::newRow("dwell without time") << QByteArray("G04");
        QTest::newRow("repeated word") << QByteArray("G01X1X2");
        QTest::newRow("arc without centre") << QByteArray("G02X1Y1");
        QTest::newRow("move without axis") << QByteArray("G01");
        QTest::newRow("laser code 5 as suffix") << QByteArray("G01X1M5");
        QTest::newRow("S other than 1") << QByteArray("G01X1M2D0S2");
        QTest::newRow("switch point without S1") << QByteArray("G01X1M2D0X5Y5");
        QTest::newRow("pulse output short") << QByteArray("G26X1Y2");
        QTest::newRow("table index not whole") << QByteArray("G21T1.5");
        QTest::newRow("foreign word") << QByteArray("G01X1Y2Q3");
        QTest::newRow("three-digit code") << QByteArray("G001X1");
        QTest::newRow("empty line in a packet") << QByteArray("$G01X1||");
        // The first line is valid on its own but must not be queued, since a packet is taken whole
        // or not at all.
        QTest::newRow("bad line in a packet") << QByteArray("$G01X1|G01Xnan|");
        QTest::newRow("lone dollar") << QByteArray("$");
        QTest::newRow("lone bar") << QByteArray("$|");
        QTest::newRow("suffix on a setting") << QByteArray("G06D100M1");
        // A finite number can also be too large to count as a program text. countRange() shows the
        // other side: 1.234e50 is understood and refused for its range without being listed as
        // unknown, while 1e101 is listed.
        QTest::newRow("coordinate out of range") << QByteArray("G01X1e101Y0");
        QTest::newRow("dwell out of range") << QByteArray("G04D-1e200");
        QTest::newRow("huge line") << QByteArray("G01X" + QByteArray(100000, '9'));
    }
    void refusedLines()
    {
        QFETCH(QByteArray, text);
        openCard();
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        // Empties the list of unknown texts, so the check below can demand exactly one entry, the
        // complete text as sent; for a packet that is the whole packet and not just its bad line.
        m_sim.clearLog();
        QCOMPARE(ask(text), QByteArray("ERR"));
        QCOMPARE(m_sim.unknownCommands(), QStringList{QString::fromLatin1(text)});
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
    }

    // On the running clock, with other threads polling the motors and reading
    // the traces while the program runs, the answers stay whole and the cut
    // is the program's.
    void runningClockWithPollers()
    {
        openCard();
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        m_sim.setClock(20);
        std::atomic<bool> done{false};
        // The threads count wrong answers here instead of using the QtTest macros, which would
        // just return from the lambda. The total is checked on the main thread after the joins.
        std::atomic<int> bad{0};
        std::vector<std::thread> pollers;
        for (int t = 0; t < 3; ++t) {
            pollers.emplace_back([&, t] {
                while (!done) {
                    QByteArray a;
                    if (t == 0 && (m_sim.getResponse(1, "#1MI", &a) != 0 || !a.startsWith("MSTS:")))
                        ++bad;
                    if (t == 1 && (m_sim.getResponse(1, "PR", &a) != 0 || a.count(',') != 3))
                        ++bad;
                    if (t == 2) {
                        // Reads the trace while the cut is still growing: a piece that has been
                        // started must already hold a point, so no empty path may be seen.
                        for (const mccsim::Path &p : m_sim.laserTrace(1, 1))
                            bad += p.empty() ? 1 : 0;
                    }
                }
            });
        }
        send(1, {"G06D100.000000", "M1", "G01X10.000000Y0.000000", "G01X10.000000Y10.000000", "G01X0.000000Y10.000000",
                 "G01X0.000000Y0.000000", "M2", "G04D0"});
        QCOMPARE(ask("RS"), QByteArray("OK"));
        QTRY_COMPARE_WITH_TIMEOUT(pr(1).value(1), QStringLiteral("I"), 10000);
        done = true;
        for (std::thread &th : pollers)
            th.join();
        QCOMPARE(bad.load(), 0);
        const mccsim::TraceMatch match = mccsim::comparePaths(
            m_sim.laserTrace(1, 1), {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, 1e-6);
        QVERIFY2(match.ok, match.why.c_str());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Targets beyond the card's 32-bit counts (1000 counts/mm on X and Y,
    // one count per mm on Z, which has no motor): the text is understood but
    // refused whole with "ERR", nothing is queued and no motor moves; the
    // last counts inside the range are taken.
    void countRange_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        // "%f" writes the numbers out in full without an exponent, so this row also sends very
        // long digit strings through the parser.
        QTest::newRow("line far beyond any machine") << QString::asprintf("G01X%fY%f", 1.234e50, 5e29).toLatin1()
                                                      << false;
        // 2147484 mm times 1000 is 2147484000, just past the largest 32-bit count of 2147483647.
        // One millimetre less gives 2147483000, which still fits and is taken below.
        QTest::newRow("line past the last count") << QByteArray("G01X2147484.0Y0") << false;
        QTest::newRow("line below the first count") << QByteArray("G01X0Y-2147484.0") << false;
        QTest::newRow("line at the last whole mm") << QByteArray("G01X2147483.0Y0") << true;
        QTest::newRow("rapid Z without a motor") << QByteArray("G00Z3000000000") << false;
        QTest::newRow("rapid Z without a motor inside") << QByteArray("G00Z2000000000") << true;
        QTest::newRow("arc end") << QByteArray("G02X3000000Y0I1J0") << false;
        QTest::newRow("arc centre offset") << QByteArray("G03X0Y0I3000000J0") << false;
        QTest::newRow("micro-step") << QByteArray("G30X-3000000.000Y0.000") << false;
        QTest::newRow("switch point") << QByteArray("G01X1Y0M2D0S1X3000000Y0") << false;
        QTest::newRow("one line of a packet") << QByteArray("$G01X1Y0|G01X3000000Y0|G01X2Y0|") << false;
    }
    void countRange()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        openCard();
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QCOMPARE(ask(text), taken ? QByteArray("OK") : QByteArray("ERR"));
        // This holds for refused texts too: "ERR" because of the range is not the same as a text
        // the card could not understand.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        if (!taken) {
            QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
            QCOMPARE(ask("RS"), QByteArray("OK"));
            m_sim.advance(1000);
            QCOMPARE(counts(1), 0);
            QCOMPARE(counts(2), 0);
        } else {
            // The accepted line is only seen waiting in the buffer and is not run; closing the
            // buffer drops it.
            QCOMPARE(pr(1).value(0), QStringLiteral("1"));
        }
        QCOMPARE(ask("close buffer"), QByteArray("OK"));
    }

    // A drive follows at most its speed limit: program lines that ask an
    // axis for more (PC-interpolated steps too long for one millisecond,
    // lines faster than the axis) mark the run abnormal, as a following
    // error, and the drive shows the following-error bit; lines within the
    // limit on every axis run clean, however fast the path as a whole.
    void axisSpeedLimit_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<bool>("tripped");
        QTest::addColumn<int>("drives"); // the drives that trip: bit 0 motor 1, bit 1 motor 2
        const QByteArray limited("bare=1;motor1.speedlimit=100;motor2.speedlimit=100");
        // Each G30 takes one millisecond, so a step of 0.09 mm means 90 mm/s and one of 0.11 mm
        // means 110 mm/s. The targets are absolute, hence the multiplication by i.
        auto steps = [](double dx, double dy, int n) {
            QList<QByteArray> l{"M1"};
            for (int i = 1; i <= n; ++i)
                l << QString::asprintf("G30X%.3fY%.3f", dx * i, dy * i).toLatin1();
            l << "M2" << "G04D0";
            return l;
        };
        QTest::newRow("steps at 90 mm/s") << limited << steps(0.09, 0, 20) << false << 0;
        QTest::newRow("steps at 110 mm/s") << limited << steps(0.11, 0, 20) << true << 1;
        QTest::newRow("steps at 110 mm/s on Y") << limited << steps(0, 0.11, 20) << true << 2;
        QTest::newRow("diagonal steps at 127 mm/s, 90 per axis") << limited << steps(0.09, 0.09, 20) << false << 0;
        QTest::newRow("line at 150 mm/s") << limited
                                          << QList<QByteArray>{"G06D150.000000", "G01X20.000000Y0.000000", "G04D0"}
                                          << true << 1;
        // Split evenly, 150 mm/s gives 150/√2 ≈ 106 mm/s on each axis, so both drives pass 100 and
        // the expected mask is 1 + 2 = 3. At 130 mm/s the share is about 92 and neither trips.
        QTest::newRow("diagonal line at 150 mm/s, 106 per axis")
            << limited << QList<QByteArray>{"G06D150.000000", "G01X20.000000Y20.000000", "G04D0"} << true << 3;
        QTest::newRow("diagonal line at 130 mm/s, 92 per axis")
            << limited << QList<QByteArray>{"G06D130.000000", "G01X20.000000Y20.000000", "G04D0"} << false << 0;
        QTest::newRow("the default limit lets 2 m/s run")
            << QByteArray("bare=1")
            << QList<QByteArray>{"G06D2000.000000", "G07X50000Y50000", "G01X1000.000000Y0.000000", "G04D0"} << false
            << 0;
        // The ramp to 4000 mm/s takes 4000²/(2·50000) = 160 mm, so the speed is really reached
        // within 1000 mm. Together with the row before, this places the default limit between 2
        // and 4 m/s.
        QTest::newRow("the default limit stops 4 m/s")
            << QByteArray("bare=1")
            << QList<QByteArray>{"G06D4000.000000", "G07X50000Y50000", "G01X1000.000000Y0.000000", "G04D0"} << true
            << 1;
    }
    void axisSpeedLimit()
    {
        QFETCH(QByteArray, machine);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, tripped);
        QFETCH(int, drives);
        openCard(machine);
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        send(1, lines);
        QCOMPARE(ask("RS"), QByteArray("OK"));
        // Works for tripped runs as well, since a run stopped by a fault also reports idle. The
        // flag and status bits must be read before "close buffer", which ends the abnormal state.
        runToIdle(1);
        QCOMPARE(pr(1).value(3), tripped ? QStringLiteral("2") : QStringLiteral("0"));
        for (int m = 1; m <= 2; ++m)
            QCOMPARE(bool(status(m) & 0x100), bool(drives & (1 << (m - 1))));
        QCOMPARE(ask("close buffer"), QByteArray("OK"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void axisSpeedLimitSettings_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<int>("result");
        QTest::newRow("a speed") << QByteArray("motor1.speedlimit=250") << 0;
        QTest::newRow("zero") << QByteArray("motor1.speedlimit=0") << -1;
        QTest::newRow("negative") << QByteArray("motor1.speedlimit=-5") << -1;
        QTest::newRow("not a number") << QByteArray("motor1.speedlimit=nan") << -1;
        QTest::newRow("infinite") << QByteArray("motor1.speedlimit=inf") << -1;
    }
    void axisSpeedLimitSettings()
    {
        QFETCH(QByteArray, machine);
        // Compares with the "result" column: a description with an unusable speed has to be
        // refused by reset() itself, and a plain reset must work again afterwards.
        QTEST(m_sim.reset(machine), "result");
        QCOMPARE(m_sim.reset(), 0);
    }

    // Random texts and mutated program lines: every answer is "OK" or an
    // "ERR" listed as unknown, the model keeps running and answering.
    void fuzz()
    {
        openCard("motor1.poslimit=50;motor1.neglimit=-50;motor2.poslimit=50;motor2.neglimit=-50");
        QCOMPARE(ask("open buffer"), QByteArray("OK"));
        QCOMPARE(ask("RS"), QByteArray("OK"));
        // The fixed seed gives the same texts and time steps in every run, so a failure can be
        // repeated.
        QRandomGenerator rng(20261219);
        const QList<QByteArray> seeds{"G01X1.000000Y2.000000", "G02X1Y1I0.5J0", "G03X0Y0I1J1M2D0S1", "G00Z5",
                                      "G30X0.100Y0.200M1D0", "G04D1", "G06D50", "G07X100Y100", "M1D2S1X1Y1",
                                      "G20T1F100N2D0V1P2>", "#1j:100", "#2j=-5A100.0FF1.0", "i124=nan", "PR",
                                      "SCPT 1,2,3,4,5", "CSD1X1000#1Y1000#2", "*GPOUT1=7", "M40 = 1T5,5,0"};
        const QByteArray alphabet = "GMXYZIJDSTFVNP0123456789.-+e,|$#:=*<>@ nainf";
        int understood = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray text = seeds[int(rng.bounded(seeds.size()))];
            const int edits = int(rng.bounded(4));
            // Removals can eat up a short seed such as "PR" completely. The loop then stops,
            // because bounded() needs a size above zero to pick a position.
            for (int e = 0; e < edits && !text.isEmpty(); ++e) {
                const int at = int(rng.bounded(text.size()));
                switch (rng.bounded(4)) {
                case 0:
                    text[at] = alphabet[int(rng.bounded(alphabet.size()))];
                    break;
                case 1:
                    text.insert(at, alphabet[int(rng.bounded(alphabet.size()))]);
                    break;
                case 2:
                    text.remove(at, 1);
                    break;
                default:
                    text.insert(at, rng.bounded(2) ? QByteArray("1e308") : QByteArray("nan"));
                    break;
                }
            }
            // About one text in ten is doubled into a packet, so that damaged lines also pass
            // through the packet parser.
            if (rng.bounded(10) == 0)
                text = "$" + text + "|" + text + "|";
            const int unknownBefore = m_sim.unknownCommands().size();
            const QByteArray answer = ask(text);
            QVERIFY2(!answer.isEmpty() && answer != "<failed>", text.constData());
            // A text may add at most one entry to the list, and only together with "ERR". Any
            // other answer to a text that is also listed would mean the card claimed to understand
            // what it did not.
            const bool listed = m_sim.unknownCommands().size() == unknownBefore + 1;
            if (answer == "ERR") {
                // refused as unknown, or understood and refused as too much
                QVERIFY2(listed || text.startsWith('$') || text.startsWith('G') || text.startsWith('M'), text.constData());
            } else {
                QVERIFY2(!listed, text.constData());
                ++understood;
            }
            // Steps of 0 to 19 ms let accepted moves and dwells make progress between texts, so
            // the input meets the model in many states and not only at rest.
            m_sim.advance(double(rng.bounded(20)));
        }
        // Guards against a card that refuses everything, which would pass the checks in the loop
        // without testing much.
        QVERIFY(understood > 0);
        QVERIFY(ask("ver").startsWith("ROM:"));
        QVERIFY(ask("#1MI").startsWith("MSTS:"));
        QCOMPARE(ask("close buffer"), QByteArray("OK"));
        m_sim.advance(5000);
        QCOMPARE(ask("PR"), QByteArray("0,I,0,0"));
    }
};

QTEST_GUILESS_MAIN(TestMotcardProgram)
#include "test_motcardprogram.moc"
