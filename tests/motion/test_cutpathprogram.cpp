// Program building of cut units: card interpolation (polylines of G01 lines
// with laser switches), PC interpolation (micro-steps), the look-ahead
// builder, fly-cut groups and whole circles.
#include "bufferlink.h"
#include "kcutpathcomputer.h"
#include "kcutunit.h"
#include "kentitypoint.h"
#include "kmotorbuffer.h"
#include "kusersetting.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using BufferPtr = std::unique_ptr<KMotorBuffer>;

// Flags arrive as one whole mask that replaces what the edge had, so 0 leaves a plain cutting edge
// and KEdge::Link makes it a gap travelled with the laser off.
KEdge line(double x1, double y1, double x2, double y2, quint16 flags = 0)
{
    KEdge e = KEdge::makeLine(QPointF(x1, y1), QPointF(x2, y2));
    e.setFlags(flags);
    return e;
}

// A cooling point is an edge without length that only carries a flag. Placed between two lines
// that meet at the same spot, it adds a laser pause to the program but no move.
KEdge coolPoint(double x, double y)
{
    KEdge e = KEdge::makePoint(QPointF(x, y));
    e.setFlags(KEdge::CoolPoint);
    return e;
}

CutUnit unitOf(const KCutPath &path, double stopTime, double laserOffDelay, quint32 sourceState = 0)
{
    CutUnit u(path, 1, 1, true, KEntityHandle(), stopTime, laserOffDelay);
    KEntityHandle src = makeEntity<KEntityPoint>(path.isEmpty() ? 0.0 : path.startPoint().x(),
                                                 path.isEmpty() ? 0.0 : path.startPoint().y());
    // The bits are added to the state the entity already has rather than assigned over it.
    src->state |= sourceState;
    u.sourceEntity = src;
    u.entity = src;
    return u;
}

// The group bit and the kind share one state word, with the kind shifted into its own field.
// flyCutGroup(2) therefore means a fly-cut group of kind 2, ready to be passed as sourceState.
constexpr quint32 flyCutGroup(int kind)
{
    return KEntity::FlyCutGroupState | (quint32(kind) << KEntity::FlyCutKindShift);
}

} // namespace

// Each test opens a fresh buffer on the scripted link, lets a builder turn a small path into card
// lines and reads those lines back with program(). Because lines pile up in the buffer until they
// are committed, a test that builds twice has to look past the lines of its first build.
class TestCutPathProgram : public QObject
{
    Q_OBJECT

    BufferLink m_link;

    // The steps are in the order a unit needs: the buffer is opened first, then the per-unit state
    // is cleared. The exact list comparisons below rely on opening leaving no lines of its own in
    // program().
    BufferPtr openBuffer()
    {
        BufferPtr b(KMotorBuffer::create(0, m_link.link()));
        b->openBuffer();
        b->resetUnitState();
        return b;
    }

private slots:
    void initTestCase()
    {
        m_link.setToCard(false); // the builders only append lines
    }

    // Qt Test calls this before each test function and each data row. Settings and link are shared
    // by the tests, so card interpolation is restored here and a test for PC interpolation has to
    // switch it on itself.
    void init()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setUpperInterpolartion(false);
        s->setCoolPointDelayTime(1);
        // Restores the accepted value after pcRefusedByCard has scripted 999.5; otherwise the PC
        // interpolation tests that follow it would be refused too.
        m_link.script(QStringLiteral("i10"), QStringLiteral("1000.0000"));
        m_link.script(QStringLiteral("PR"), QStringLiteral("0,I,0,0"));
        m_link.clear();
    }

    // Card interpolation.
    void cardInterpolation_data()
    {
        // The rows give the complete program, so an extra, missing or reordered line fails. Common
        // to the rows with a 0.5 wait is that the laser goes on and the wait passes before the
        // first G01, which just names the start point.
        QTest::addColumn<KCutPath>("path");
        QTest::addColumn<bool>("isCut");
        QTest::addColumn<bool>("useDelay");
        QTest::addColumn<QStringList>("program");

        const KCutPath corner{line(0, 0, 10, 0), line(10, 0, 10, 10)};
        QTest::newRow("two edges") << corner << true << true
                                   << QStringList{"M1", "G04D0.500000", "G01X0.000000Y0.000000",
                                                  "G01X10.000000Y0.000000", "G01X10.000000Y10.000000", "M2D0.200000",
                                                  "G04D0"};
        // The switch rides on the move that ends a run: the line to x = 10 carries the laser-off
        // word and the line to x = 20, the end of the gap, carries the laser-on word. No separate
        // M line interrupts the motion.
        const KCutPath gap{line(0, 0, 10, 0), line(10, 0, 20, 0, KEdge::Link), line(20, 0, 30, 0)};
        QTest::newRow("cut, gap, cut") << gap << true << true
                                       << QStringList{"M1", "G04D0.500000", "G01X0.000000Y0.000000",
                                                      "G01X10.000000Y0.000000M2D0S1", "G01X20.000000Y0.000000M1D0S1",
                                                      "G01X30.000000Y0.000000", "M2D0.200000", "G04D0"};
        // With a gap in front there is neither an opening M1 nor a 0.5 wait; the laser first comes
        // on at x = 5, where the gap ends.
        QTest::newRow("starts with a gap") << KCutPath{line(0, 0, 5, 0, KEdge::Link), line(5, 0, 9, 0)} << true
                                           << true
                                           << QStringList{"G01X0.000000Y0.000000", "G01X5.000000Y0.000000M1D0S1",
                                                          "G01X9.000000Y0.000000", "M2D0.200000", "G04D0"};
        // Unlike a gap, a cooling point writes lines of its own: off, a wait of 1 taken from the
        // setting in init(), and on again. The next move goes straight on to x = 20.
        const KCutPath cool{line(0, 0, 10, 0), coolPoint(10, 0), line(10, 0, 20, 0)};
        QTest::newRow("cooling point") << cool << true << true
                                       << QStringList{"M1", "G04D0.500000", "G01X0.000000Y0.000000",
                                                      "G01X10.000000Y0.000000", "M2", "G04D1.000000", "M1",
                                                      "G01X20.000000Y0.000000", "M2D0.200000", "G04D0"};
        // Without delays the cooling wait disappears and both laser-off lines carry zero, even
        // though the unit asks for 0.2 at the end. The 0.5 wait after the first M1 stays.
        QTest::newRow("cooling point without delays")
            << cool << true << false
            << QStringList{"M1", "G04D0.500000", "G01X0.000000Y0.000000", "G01X10.000000Y0.000000", "M2D0.000000",
                           "M1", "G01X20.000000Y0.000000", "M2D0.000000", "G04D0"};
        // With isCut false the M1 lines and the opening wait are dropped, while the moves, the
        // laser-off lines and the cooling wait remain.
        QTest::newRow("no laser: every run off") << cool << false << true
                                                 << QStringList{"G01X0.000000Y0.000000", "G01X10.000000Y0.000000",
                                                                "M2", "G04D1.000000", "G01X20.000000Y0.000000",
                                                                "M2D0.200000", "G04D0"};
        // The inner points lie at most 0.0001 mm off the straight line from 0 to 3, so the three
        // edges shrink to one move to the last point.
        QTest::newRow("collinear points thinned")
            << KCutPath{line(0, 0, 1, 0), line(1, 0, 2, 0.0001), line(2, 0.0001, 3, 0)} << true << true
            << QStringList{"M1", "G04D0.500000", "G01X0.000000Y0.000000", "G01X3.000000Y0.000000", "M2D0.200000",
                           "G04D0"};
        QTest::newRow("zero-length edges skipped")
            << KCutPath{line(0, 0, 0, 0), line(0, 0, 4, 0), line(4, 0, 4, 0)} << true << true
            << QStringList{"M1", "G04D0.500000", "G01X0.000000Y0.000000", "G01X4.000000Y0.000000", "M2D0.200000",
                           "G04D0"};
        // A path without edges still gets the closing laser-off line and G04D0, with no move and
        // no M1 before them.
        QTest::newRow("empty path") << KCutPath() << true << true << QStringList{"M2D0.200000", "G04D0"};
    }
    void cardInterpolation()
    {
        QFETCH(KCutPath, path);
        QFETCH(bool, isCut);
        QFETCH(bool, useDelay);
        QFETCH(QStringList, program);
        BufferPtr b = openBuffer();
        b->setUseDelay(useDelay);
        b->buildCutPathProgram(path, isCut, unitOf(path, 0.5, 0.2));
        QCOMPARE(b->program(), program);
        // Holds for the rows that switched the laser on as well, because the closing M2 also
        // updates the state the buffer keeps.
        QVERIFY(!b->laserIsOn());
    }

    // Arcs are sampled at 0.001 and thinned: every line ends on the arc.
    void cardInterpolationArc()
    {
        BufferPtr b = openBuffer();
        const KEdge arc = KEdge::makeArc(QPointF(0, 0), 50, 0, M_PI);
        b->buildCutPathProgram(KCutPath{arc}, true, unitOf(KCutPath{arc}, 0, 0));
        const QStringList p = b->program();
        QCOMPARE(p.first(), QStringLiteral("M1"));
        QCOMPARE(p.last(), QStringLiteral("G04D0"));
        int moves = 0;
        for (const QString &l : p) {
            // The laser and wait lines have no coordinates to check.
            if (!l.startsWith(QLatin1String("G01")))
                continue;
            ++moves;
            double x = 0, y = 0;
            QVERIFY(std::sscanf(l.toLatin1().constData(), "G01X%lfY%lf", &x, &y) == 2);
            // Six printed decimals move a point by less than 0.000001 mm, so 1e-5 leaves room for
            // rounding but not for points off the arc. Thinning must therefore keep sampled points
            // and never invent new ones between them.
            QVERIFY(std::fabs(std::hypot(x, y) - 50) < 1e-5);
        }
        // This is a coarse lower bound. With just 20 chords over the half circle, each would span
        // 9 degrees and bow 50 * (1 - cos 4.5), about 0.15 mm, away from the arc, far more than
        // the sampling tolerance.
        QVERIFY(moves > 20);
        // Thinning must not drop the end point: the half circle from (50, 0) has to finish exactly
        // at (-50, 0).
        QVERIFY(p.contains(QStringLiteral("G01X-50.000000Y0.000000")));
    }

    // PC interpolation of a pierce-only unit: no segment comes back.
    void pcPierceOnly()
    {
        KUserSetting::instance()->setUpperInterpolartion(true);
        BufferPtr b = openBuffer();
        // Start and end coincide, so there is nothing to interpolate. The program still travels to
        // the point, switches on, waits 0.5 and then writes a single G30 on the spot, which exists
        // to carry the laser-off word.
        const KCutPath path{line(3, 4, 3, 4)};
        b->buildCutPathProgram(path, true, unitOf(path, 0.5, 0));
        QCOMPARE(b->program(), (QStringList{"G00X3.000000Y4.000000", "M1", "G04D0.500000", "G30X3.000Y4.000M2D0",
                                            "G04D0", "G04D0"}));
    }

    // PC interpolation: micro-steps, laser switched on the last step of a run.
    void pcInterpolation()
    {
        KUserSetting::instance()->setUpperInterpolartion(true);
        BufferPtr b = openBuffer();
        // A micro-step lasts 0.001 s, so 1000 mm/s covers 1 mm in it. That figure is the tolerance
        // for the switch positions further down.
        b->setSpeed(1000); // one millimetre per step
        m_link.clear();
        const KCutPath path{line(0, 0, 3, 0), line(3, 0, 5, 0, KEdge::Link), line(5, 0, 7, 0)};
        b->buildCutPathProgram(path, true, unitOf(path, 0.5, 0.3));
        // The head starts and stops smoothly on every run: steps along x
        // that never go back, the laser switched on the last step of a run.
        const QStringList p = b->program();
        // The approach is a G00 with six decimals, while micro-steps are written with three. The
        // first micro-step repeats the start point.
        QCOMPARE(p.mid(0, 4), (QStringList{"G00X0.000000Y0.000000", "M1", "G04D0.500000", "G30X0.000Y0.000"}));
        QCOMPARE(p.mid(p.size() - 3), (QStringList{"M2D0.300000", "G04D0", "G04D0"}));
        double lastX = 0;
        QStringList switches;
        QVector<double> switchX;
        for (const QString &l : p) {
            if (!l.startsWith(QLatin1String("G30")))
                continue;
            double x = 0, y = 0;
            QVERIFY(std::sscanf(l.toLatin1().constData(), "G30X%lfY%lf", &x, &y) == 2);
            // Together with lastX starting at the path's x = 0, this rejects a step that runs
            // backwards or leaves the line y = 0; standing still is allowed.
            QVERIFY2(x >= lastX - 1e-9 && std::fabs(y) < 1e-9, qPrintable(l));
            lastX = x;
            const int m = l.indexOf(QLatin1Char('M'));
            if (m >= 0) {
                switches << l.mid(m);
                switchX << x;
            }
        }
        QCOMPARE(lastX, 7.0);
        // Off at the end of the first run, on after the gap, off at the end of the path. The
        // opening M1 is missing here because it is a line of its own and not part of a micro-step.
        QCOMPARE(switches, (QStringList{"M2D0", "M1D0", "M2D0"}));
        // Within one step (1 mm at this speed) of the run ends; the last exact.
        QCOMPARE(switchX.size(), 3);
        QVERIFY(std::fabs(switchX[0] - 3) < 1.0);
        QVERIFY(std::fabs(switchX[1] - 5) < 1.0);
        QCOMPARE(switchX[2], 7.0);
        // without laser: never on
        const int before = b->program().size();
        // The same buffer now takes a second unit. Its lines are appended behind the first
        // program, which is why the check below starts at the old size.
        b->resetUnitState();
        b->buildCutPathProgram(path, false, unitOf(path, 0.5, 0.3));
        // Without this the loop would pass on an empty second program.
        QVERIFY(b->program().size() > before);
        for (const QString &l : b->program().mid(before))
            QVERIFY2(!l.contains(QLatin1String("M1")), qPrintable(l));
    }

    // PC interpolation of a quick fly-cut group (kind 4): the quick sampler's
    // micro-steps go from the lead-in's start to the lead-out's end through
    // both circles, no step over the speed and no axis over the acceleration
    // (beyond the card's 0.001 mm resolution), also where the lines meet the
    // small circles (at the quick speed the pull of a 1 mm circle alone is
    // 10^4 mm/s2).
    void pcQuickFlyCut()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setUpperInterpolartion(true);
        // This is the speed for the circles, lower than the 150 set for the buffer below. The step
        // check uses 150, the higher of the two.
        s->setCircleFlyCutUseQuickInterpSpeed(100);
        s->setCutLowFreq(100);
        BufferPtr b = openBuffer();
        b->setSpeed(150);
        m_link.clear();
        // The flags may be two values joined with OR, as in Link | Lead, so the mask is cast to
        // the enumeration before it is set.
        auto flagged = [](KEdge e, int f) {
            e.setFlag(KEdge::Flag(f), true);
            return e;
        };
        // Both circles are entered and left at their lowest point, where the tangent is
        // horizontal. The straight pieces all lie on y = -1, so the direction never jumps; only
        // the curvature does, from 0 to 1/r and back.
        const double r = 1;
        const QPointF a(0, -r), c(10, -r);
        const KCutPath path{flagged(KEdge::makeLine(a - QPointF(2, 0), a), KEdge::Link | KEdge::Lead),
                            KEdge::makeArc(QPointF(0, 0), r, -M_PI / 2, 2 * M_PI),
                            flagged(KEdge::makeLine(a, c), KEdge::Link | KEdge::FlyCut),
                            KEdge::makeArc(QPointF(10, 0), r, -M_PI / 2, 2 * M_PI),
                            flagged(KEdge::makeLine(c, c + QPointF(2, 0)), KEdge::Link | KEdge::Lead)};
        // The computer handle is empty: for this kind of group the builder gets its steps without
        // a look-ahead result.
        b->buildCutPathProgramParall(path, true, KCutPathComputerHandle(), unitOf(path, 0.5, 0.3, flyCutGroup(4)));
        QVector<QPointF> steps;
        for (const QString &l : b->program()) {
            double x = 0, y = 0;
            if (l.startsWith(QLatin1String("G30")) && std::sscanf(l.toLatin1().constData(), "G30X%lfY%lf", &x, &y) == 2)
                steps.append(QPointF(x, y));
        }
        // The path is 2 + 10 + 2 mm of lines and two circles of 6.28 mm, about 26.6 mm. At 0.15 mm
        // a step that takes at least 177 steps, and speeding up, braking and the slower circles
        // add more.
        QVERIFY(steps.size() > 200);
        QCOMPARE(steps.first(), QPointF(-2, -r));
        QCOMPARE(steps.last(), QPointF(12, -r));
        double top = -1e9;
        // The allowances follow from how rounding errors add up. A difference of two positions can
        // be 0.001 mm off on each axis, about 0.0014 mm in length, hence 3 * rounding. The second
        // difference weighs three positions by 1, 2 and 1, hence 4 * rounding.
        const double T = 0.001, rounding = 0.0005; // each coordinate to 0.001 mm
        for (int k = 1; k < steps.size(); ++k) {
            const QPointF d = steps[k] - steps[k - 1];
            QVERIFY2(std::hypot(d.x(), d.y()) <= 150 * T * 1.005 + 3 * rounding, qPrintable(QString::number(k)));
            top = std::max(top, steps[k].y());
            if (k >= 2) {
                // The second difference divided by T squared is the acceleration, so a limit of
                // 3000 mm/s2 allows 0.003 mm here. It needs two earlier steps, which is why it
                // starts at k = 2.
                const QPointF dd = steps[k] - 2 * steps[k - 1] + steps[k - 2];
                QVERIFY2(std::max(std::fabs(dd.x()), std::fabs(dd.y())) <= 3000 * T * T + 4 * rounding,
                         qPrintable(QStringLiteral("%1: %2 %3").arg(k).arg(dd.x()).arg(dd.y())));
            }
        }
        // Steps that stayed on the straight line would pass the limits above but never leave y =
        // -1. Reaching y = 1 shows that a circle was really followed.
        QVERIFY(std::fabs(top - r) < 0.002); // over the circles' tops
    }

    // The card variable i10 below 1000 refuses the unit (no empty program).
    void pcRefusedByCard()
    {
        KUserSetting::instance()->setUpperInterpolartion(true);
        m_link.script(QStringLiteral("i10"), QStringLiteral("999.5000"));
        BufferPtr b = openBuffer();
        const KCutPath path{line(0, 0, 3, 0)};
        QString thrown;
        try {
            b->buildCutPathProgram(path, true, unitOf(path, 0, 0));
        } catch (const QString &t) {
            thrown = t;
        }
        QCOMPARE(thrown, QStringLiteral("i10过小，无法插补"));
        // The refusal must leave nothing pending, not even the G00 or the M1 that would otherwise
        // open the unit.
        QVERIFY(b->program().isEmpty());
    }

    // The look-ahead builder: the computer's result, the first-segment
    // lines, and the switch points of fly-cut kind 2 at the card's resolution.
    void lookAhead_data()
    {
        QTest::addColumn<quint32>("sourceState");
        QTest::addColumn<int>("focusMode");
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("plain unit") << quint32(0) << 0 << QStringList{"M2D0", "M1D0", "M2D0"};
        // Kind 2 adds the exact switch position to the word: the nominal run ends 3.000 and 5.000,
        // not the position of the micro-step that carries it. The last switch, at the end of the
        // path, stays plain.
        QTest::newRow("fly-cut kind 2") << flyCutGroup(2) << 0
                                        << QStringList{"M2D0S1X3.000Y0.000", "M1D0S1X5.000Y0.000", "M2D0"};
        QTest::newRow("fly-cut kind 1") << flyCutGroup(1) << 0 << QStringList{"M2D0", "M1D0", "M2D0"};
        QTest::newRow("focus test: nothing tagged") << flyCutGroup(2) << 16 << QStringList{"M2D0", "M1D0", "M2D0"};
    }
    void lookAhead()
    {
        QFETCH(quint32, sourceState);
        QFETCH(int, focusMode);
        QFETCH(QStringList, switches);
        KUserSetting *s = KUserSetting::instance();
        s->setUpperInterpolartion(true);
        // Four different numbers, so that a swapped axis or a mix-up of frequency and acceleration
        // shows in the G15 and G14 lines.
        s->setJogLowFreqX(11);
        s->setJogLowFreqY(12);
        s->setJogAccX(13);
        s->setJogAccY(14);
        BufferPtr b = openBuffer();
        b->setFoucsDebug_cutModel(focusMode);
        b->setIsFirstForwardLookingSegment(true);
        const KCutPath path{line(0, 0, 3, 0), line(3, 0, 5, 0, KEdge::Link), line(5, 0, 7, 0)};
        const std::atomic<bool> stop{false};
        // The computer is handed the address of the stop flag, so the flag is declared first and
        // outlives it. The builder later waits for this computer's result.
        KCutPathComputerHandle computer(new KCutPathComputer(true, path, &stop, 1000, 1000, false));
        const CutUnit unit = unitOf(path, 0.5, 0.3, sourceState);
        b->buildCutPathProgramParall(path, true, computer, unit);
        const QStringList p = b->program();
        // The first-segment lines come before the laser is switched on. Unlike the plain PC road,
        // this builder writes no G00 to the start, so the caller has to bring the head there
        // first.
        QCOMPARE(p.mid(0, 4), (QStringList{"G15X11.000000Y12.000000", "G14X13.000000Y14.000000", "M1", "G04D0.500000"}));
        // Building consumes the mark, which is what keeps the two lines out of the second unit
        // below.
        QVERIFY(!b->isFirstForwardLookingSegment());
        // Here the laser-off delay appears twice, in the M2 and in the wait behind it, where the
        // plain PC road ends with G04D0.
        QCOMPARE(p.mid(p.size() - 2), (QStringList{"M2D0.300000", "G04D0.300000"}));
        QStringList got;
        for (const QString &l : p) {
            if (l.startsWith(QLatin1String("G30")) && l.contains(QLatin1Char('M')))
                got << l.mid(l.indexOf(QLatin1Char('M')));
        }
        QCOMPARE(got, switches);
        // a second unit writes no first-segment lines
        b->resetUnitState();
        const int before = b->program().size();
        // The same computer serves again: its result is still there after the first build.
        b->buildCutPathProgramParall(path, true, computer, unit);
        QVERIFY(!b->program().mid(before).join(QString()).contains(QLatin1String("G15")));
    }

    // A stopped job ends the look-ahead wait.
    void lookAheadStopped()
    {
        KUserSetting::instance()->setUpperInterpolartion(true);
        BufferPtr b = openBuffer();
        // a path long enough that the computation is still running
        KCutPath path;
        // The radii run from 100 to 2099 mm, nearly 14 million mm of arc altogether. At 0.5 mm/s a
        // micro-step is 0.0005 mm, so the result cannot be ready when the builder asks for it.
        for (int i = 0; i < 2000; ++i)
            path.append(KEdge::makeArc(QPointF(0, 0), 100 + i, 0, 2 * M_PI - 0.01));
        // Raised before the builder is called, so the wait has to notice a flag that is already
        // set and not just a change.
        std::atomic<bool> stop{true};
        KCutPathComputerHandle computer(new KCutPathComputer(true, path, &stop, 0.5, 1000, false));
        QString thrown;
        QElapsedTimer t;
        t.start();
        try {
            b->buildCutPathProgramParall(path, true, computer, unitOf(path, 0, 0));
        } catch (const QString &s) {
            thrown = s;
        }
        QCOMPARE(thrown, QStringLiteral("计算前瞻时停止"));
        QVERIFY(t.elapsed() < 1000);
        computer.reset(); // destroying a running computer stops it and waits for it
        QVERIFY(t.elapsed() < 20000);
    }

    // Whole circles as native arcs when circles do not go through the
    // interpolation.
    void wholeCircle_data()
    {
        QTest::addColumn<double>("laserOffDelay");
        QTest::addColumn<QString>("ending");
        QTest::newRow("with delay") << 0.2 << "M2D0.200000";
        QTest::newRow("without delay") << 0.0 << "";
    }
    void wholeCircle()
    {
        QFETCH(double, laserOffDelay);
        QFETCH(QString, ending);
        KUserSetting::instance()->setUpperInterpolartion(true);
        BufferPtr b = openBuffer();
        // PC interpolation is on, but this switch takes whole circles out of it, so G03 lines are
        // expected in place of micro-steps.
        b->setCircleUseUpperInterp(false);
        const KCutPath circle{KEdge::makeArc(QPointF(0, 0), 5, 0, M_PI), KEdge::makeArc(QPointF(0, 0), 5, M_PI, M_PI)};
        CutUnit unit = unitOf(circle, 0.5, laserOffDelay);
        // The builder goes by this mark, which unitOf() does not set from the shape of the path.
        unit.isWholeCircle = true;
        b->buildCutPathProgramParall(circle, true, KCutPathComputerHandle(), unit);
        // The minus signs on zero come from sines of pi and 2 pi that are not exactly zero. The
        // comparison is by text, so they belong to the expected lines.
        QStringList expected{"M1", "G04D0.500000", "G03X-5.000000Y0.000000I-5.000000J0.000000",
                             "G03X5.000000Y-0.000000I5.000000J-0.000000"};
        if (!ending.isEmpty())
            expected << ending;
        expected << "G04D0";
        QCOMPARE(b->program(), expected);
    }

    // Random paths with bad numbers: a builder either refuses with its text
    // or writes only finite numbers; PC interpolation refuses bad speeds.
    void randomPaths()
    {
        // A fixed seed gives the same paths on every run, so a failing round can be repeated.
        QRandomGenerator rng(4711);
        BufferPtr b = openBuffer();
        const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e13, 0.0};
        for (int round = 0; round < 200; ++round) {
            // Odd rounds use PC interpolation, even rounds card interpolation, both on the same
            // buffer, so a refused round must not spoil the next one.
            KUserSetting::instance()->setUpperInterpolartion(round % 2 == 1);
            // One value in ten is bad; the others lie between -50 and 50.
            auto v = [&]() { return rng.bounded(10) == 0 ? bad[rng.bounded(5)] : rng.bounded(100.0) - 50; };
            KCutPath path;
            const int n = int(rng.bounded(8));
            QPointF at(v(), v());
            for (int i = 0; i < n; ++i) {
                const int kind = int(rng.bounded(5));
                KEdge e;
                if (kind == 0)
                    e = KEdge::makeArc(QPointF(v(), v()), std::fabs(v()), v(), rng.bounded(12.0) - 6);
                else if (kind == 1)
                    e = coolPoint(at.x(), at.y());
                else if (kind == 2)
                    e = line(at.x(), at.y(), at.x(), at.y()); // zero length
                else
                    e = line(at.x(), at.y(), v(), v(), rng.bounded(3) == 0 ? KEdge::Link : 0);
                path.append(e);
                // The next edge starts where this one ended, so a bad end point is carried on.
                // Arcs break the chain, since they bring their own centre.
                at = e.endPoint();
                if (rng.bounded(6) == 0)
                    path.append(e); // repeated
            }
            b->resetUnitState();
            QString thrown;
            try {
                // Rounds 3, 7, 11 and so on are all PC rounds. The call sits inside the try
                // because a bad speed may be refused right here, before a path is built.
                if (round % 4 == 3)
                    b->setSpeed(v());
                b->buildCutPathProgram(path, rng.bounded(2) == 0, unitOf(path, 0.5, 0.2));
            } catch (const QString &t) {
                thrown = t;
            }
            QVERIFY2(thrown.isEmpty() || thrown == QStringLiteral("电机缓冲区：无效数值"), qPrintable(thrown));
            // Checked after a refusal too: lines written before the exception must also be finite.
            for (const QString &l : b->program())
                QVERIFY2(!l.contains(QLatin1String("nan")) && !l.contains(QLatin1String("inf")), qPrintable(l));
            b->commitProgram(); // the next round starts with an empty program
        }
        const KCutPath path{line(0, 0, 3, 0)};
        for (double speed : {std::nan(""), -1.0, 0.0, std::numeric_limits<double>::infinity()}) {
            // Called directly, without a buffer, because the refusal has a different form here: an
            // empty result instead of an exception.
            const KInterpCurse c = interpolateCutPath(true, path, nullptr, speed, 1000, false, 100);
            QVERIFY(c.curves.isEmpty());
            QVERIFY(c.laserOff.isEmpty());
        }
    }

    // A fly-cut group goes as native moves with the laser switched at the gaps.
    void flyCutGroupProgram()
    {
        BufferPtr b = openBuffer();
        const KCutPath path{line(0, 0, 2, 0), line(2, 0, 4, 0, KEdge::Link), line(4, 0, 6, 0), coolPoint(6, 0),
                            line(6, 0, 8, 0)};
        // The group goes through the ordinary builder but gets one native move per edge. There is
        // no opening G01 to the start point, and the last M2 carries no delay although the unit
        // asks for 0.2.
        b->buildCutPathProgram(path, true, unitOf(path, 0.5, 0.2, flyCutGroup(1)));
        QCOMPARE(b->program(),
                 (QStringList{"M1", "G04D0.500000", "G01X2.000000Y0.000000M2D0S1", "G01X4.000000Y0.000000M1D0S1",
                              "G01X6.000000Y0.000000", "M2", "G04D1.000000", "M1", "G01X8.000000Y0.000000", "M2",
                              "G04D0"}));
    }
};

QTEST_GUILESS_MAIN(TestCutPathProgram)
#include "test_cutpathprogram.moc"
