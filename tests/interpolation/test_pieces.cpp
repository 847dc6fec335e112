// The interpolation library's inner steps: corner splitting and rounding,
// the point filters, the spline it shares with the program, the two planning
// passes and the speed segment planner.

#include "kinterpolation_p.h"

#include "geometry/kspline.h"
#include "../geometry/segmentprofilerows.h"

#include <QtTest>

#include <cmath>

using namespace vxinterp;

Q_DECLARE_METATYPE(Polyline)

namespace {

Point rotated(double angle, double len, const Point &from)
{
    return {from[0] + len * std::cos(angle), from[1] + len * std::sin(angle)};
}

// a -> b along x, then turning by `turn` to c.
Polyline corner(double turn, double len = 5)
{
    const Point a{0, 0}, b{len, 0};
    return {a, b, rotated(turn, len, b)};
}

double sum(const std::vector<double> &v)
{
    double s = 0;
    for (double e : v)
        s += e;
    return s;
}

SpeedSegment segment(double start, double end, double peak)
{
    SpeedBreakpoint a, b;
    a.speed = start;
    b.speed = end;
    b.peakSpeed = peak;
    b.accel = 2000;
    b.jerkFactorUp = b.jerkFactorDown = 5;
    return SpeedSegment::between(a, b);
}

} // namespace

class TestInterpolationPieces : public QObject
{
    Q_OBJECT

private slots:
    void turnAngles()
    {
        QCOMPARE(turnAngle({0, 0}, {1, 0}, {2, 0}), 0.0);
        QVERIFY(std::fabs(turnAngle({0, 0}, {1, 0}, {1, 1}) - M_PI / 2) < 1e-12);
        QVERIFY(std::fabs(turnAngle({0, 0}, {1, 0}, {0, 0}) - M_PI) < 1e-12);
        // A zero-length side gives no angle: every threshold reads straight.
        const double none = turnAngle({0, 0}, {0, 0}, {1, 1});
        QVERIFY(!(none > 0.1) && !(none > 2.8));
    }

    void cornerPass_data()
    {
        QTest::addColumn<Polyline>("path");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("rounded");
        QTest::newRow("gentle turns only") << Polyline{{0, 0}, {5, 0}, {10, 0.5}, {15, 1.5}} << 1 << false;
        QTest::newRow("0.19 rad stays sharp") << corner(0.19) << 1 << false;
        QTest::newRow("0.21 rad is rounded") << corner(0.21) << 1 << true;
        QTest::newRow("right angle is rounded") << corner(M_PI / 2) << 1 << true;
        QTest::newRow("2.79 rad is rounded") << corner(2.79) << 1 << true;
        QTest::newRow("2.81 rad splits") << corner(2.81) << 2 << false;
        QTest::newRow("reversal splits") << Polyline{{0, 0}, {10, 0}, {3, 0}} << 2 << false;
        QTest::newRow("two points") << Polyline{{0, 0}, {1, 1}} << 1 << false;
    }
    void cornerPass()
    {
        QFETCH(Polyline, path);
        QFETCH(int, pieces);
        QFETCH(bool, rounded);
        const std::vector<Polyline> out = vxinterp::cornerPass(path, 0.05);
        QCOMPARE(int(out.size()), pieces);
        // Every piece keeps its ends; consecutive pieces share their split point.
        QCOMPARE(out.front().front(), path.front());
        QCOMPARE(out.back().back(), path.back());
        for (size_t i = 1; i < out.size(); ++i)
            QCOMPARE(out[i].front(), out[i - 1].back());
        if (pieces == 2)
            QCOMPARE(out[0].back(), path[1]);
        const bool vertexKept = std::find(out[0].begin(), out[0].end(), path[1]) != out[0].end();
        QCOMPARE(!vertexKept, rounded);
        if (rounded) {
            // The rounding stays near the corner and within its reach.
            for (const Point &p : out[0]) {
                const double d = std::hypot(p[0] - path[1][0], p[1] - path[1][1]);
                QVERIFY(d <= 5.0 + 1e-9);
            }
            QVERIFY(out[0].size() > 3);
        }
    }

    // A corner right after the start: the backward walk empties the piece
    // and the rounded list still begins at the path's first point.
    void roundingNearTheStartKeepsIt()
    {
        const Polyline path{{0, 0}, {0.1, 0}, {0.1, 5}};
        const std::vector<Polyline> out = vxinterp::cornerPass(path, 0.05);
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(out[0].front(), path.front());
        QCOMPARE(out[0].back(), path.back());
    }

    void filters()
    {
        Polyline two{{0, 0}, {3, 3}};
        movingAverageSmooth(two, 5);
        QCOMPARE(two, (Polyline{{0, 0}, {3, 3}}));
        Polyline three{{0, 0}, {3, 3}, {6, 0}};
        movingAverageSmooth(three, 1);
        QCOMPARE(three[1], (Point{3, 1}));
        // Up to eight points twicing is the two averaging rounds alone.
        Polyline a{{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}, {5, 2}, {6, 0}, {7, 2}};
        Polyline b = a;
        twicingSmooth(a, 3);
        movingAverageSmooth(b, 6);
        QCOMPARE(a, b);
        // Longer lists keep their ends.
        Polyline c;
        for (int i = 0; i < 40; ++i)
            c.push_back({double(i), double(i % 3)});
        const Polyline before = c;
        twicingSmooth(c, 10);
        QCOMPARE(c.front(), before.front());
        QCOMPARE(c.back(), before.back());
        Polyline straight{{0, 0}, {1, 0.0001}, {2, 0}, {3, 0.0005}, {4, 0}};
        simplifyPolyline(straight);
        QCOMPARE(straight, (Polyline{{0, 0}, {4, 0}}));
    }

    // The spline is the program's own: the natural cubic through (0,0),
    // (1,1), (2,0) and its straight continuation.
    void sharedSpline()
    {
        spline s;
        QVERIFY(s.setPoints({0, 1, 2}, {0, 1, 0}, spline::Cubic));
        QCOMPARE(s.curveCoefficients()[1], -1.5);
        QCOMPARE(s.value(1), 1.0);
        QCOMPARE(s.derivative(2, 1), -3.0);
        QCOMPARE(s.value(3), -1.5);
    }

    void segmentPlans_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("peak");
        QTest::newRow("from rest to rest") << 40.0 << 0.0 << 0.0 << 100.0;
        QTest::newRow("equal speeds, cruise only") << 10.0 << 100.0 << 100.0 << 100.0;
        QTest::newRow("too short for the full ramps") << 0.5 << 0.0 << 0.0 << 100.0;
        QTest::newRow("tiny change of speed") << 5.0 << 99.99 << 99.99 << 100.0;
    }
    void segmentPlans()
    {
        QFETCH(double, length);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, peak);
        SpeedSegment seg = segment(start, end, peak);
        seg.plan(length);
        QVERIFY(seg.steps.size() >= 4);
        QVERIFY2(std::fabs(sum(seg.steps) - length) < 1e-9, qPrintable(QString::number(sum(seg.steps))));
        for (double st : seg.steps)
            QVERIFY(st <= peak * 0.001 * 1.05);
        SpeedSegment none = segment(start, end, peak);
        none.plan(0);
        QVERIFY(none.steps.empty());
        none.plan(-1);
        QVERIFY(none.steps.empty());
    }

    void segmentEdges()
    {
        // Equal speeds at the peak over a length that is not a whole number
        // of peak ticks: the leftover cannot be absorbed without a dip far
        // beyond the jerk, so the segment is refused rather than planned
        // with a jump.
        SpeedSegment cruise = segment(100, 100, 100);
        cruise.plan(1.0505);
        QVERIFY(cruise.unreachable);
        QVERIFY(cruise.steps.empty());
        // A whole number of them is a plain cruise.
        SpeedSegment whole = segment(100, 100, 100);
        whole.plan(1.0);
        QVERIFY(!whole.unreachable);
        QCOMPARE(whole.steps.size(), size_t(10));
        // A change below one jerk tick is made in one tick.
        SpeedSegment tiny = segment(0, 0, 100);
        const auto small = tiny.accelerationSteps(tiny.peakSpeed - 1e-9);
        QCOMPARE(small.size(), size_t(1));
        QCOMPARE(small.back(), tiny.peakSpeed);
        // A short segment lowers its peak until both ramps fit.
        SpeedSegment shortSeg = segment(0, 0, 100);
        shortSeg.fitPeakSpeed(0.2);
        QVERIFY(shortSeg.peakSpeed < 0.1);
        QVERIFY(sum(shortSeg.accelerationSteps(0)) + sum(shortSeg.decelerationSteps(0)) <= 0.2);
        // The ramps meet the peak and, within one jerk tick, the end speed.
        SpeedSegment full = segment(0, 20, 100);
        const auto up = full.accelerationSteps(0), down = full.decelerationSteps(0.02);
        QVERIFY(std::fabs(up.back() - 0.1) < 1e-12);
        QVERIFY(down.back() > 0.02 && down.back() - 0.02 <= full.jerkDown * (1 + 1e-9));
        // An end speed that cannot be reached within the length is refused.
        SpeedSegment steep = segment(0, 100, 100);
        steep.plan(0.05);
        QVERIFY(steep.unreachable);
        QVERIFY(steep.steps.empty());
    }

    // Segment profiles over lengths, start and end speeds and limits: every
    // plan keeps the peak, the acceleration and both jerks across its joins,
    // adds up to the length and ends within one jerk step of the end speed;
    // an end speed that cannot be reached is refused, not timed.
    void segmentProfiles_data() { segmentrows::addColumns(); }
    void segmentProfiles()
    {
        const segmentrows::Row r = segmentrows::fetchRow();
        SpeedSegment seg;
        seg.peakSpeed = r.peak;
        seg.accel = r.accel;
        seg.jerkUp = r.jerkUp;
        seg.jerkDown = r.jerkDown;
        seg.startSpeed = r.start;
        seg.endSpeed = r.end;
        seg.plan(r.length);
        segmentrows::verify(seg.steps, seg.unreachable, r);
    }

    void reachableSpeed_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("peak");
        QTest::newRow("no length") << 30.0 << 0.0 << 100.0;
        QTest::newRow("short") << 0.0 << 0.5 << 100.0;
        QTest::newRow("long") << 0.0 << 500.0 << 100.0;
        QTest::newRow("start above the peak") << 150.0 << 5.0 << 100.0;
    }
    void reachableSpeed()
    {
        QFETCH(double, from);
        QFETCH(double, length);
        QFETCH(double, peak);
        const double v = solveSCurveSpeed(from, length, peak, 2000, 5, 0.001);
        QVERIFY(v <= peak + 1e-3);
        if (length == 0)
            QVERIFY(std::fabs(v - std::min(from, peak)) < 1e-3);
        if (length >= 500)
            QVERIFY(std::fabs(v - peak) < 1e-3);
        if (from < peak)
            QVERIFY(v >= from - 1e-3);
    }

    void planningPasses()
    {
        const KInterpolation k(100, 2000, 0.05, 0, 5);
        // The presmoothing pass turns a straight piece into its two ends.
        const Polyline straight = presmoothPiece({{0, 0}, {5, 0}, {30, 0}}, k);
        QCOMPARE(straight, (Polyline{{0, 0}, {30, 0}}));
        // The final pass ends at rest with three ticks on the end point.
        const Polyline ticks = interpolatePiece({{0, 0}, {30, 0}}, k);
        QVERIFY(ticks.size() > 300);
        QCOMPARE(ticks.front(), (Point{0, 0}));
        for (size_t i = ticks.size() - 3; i < ticks.size(); ++i)
            QCOMPARE(ticks[i], (Point{30, 0}));
        for (size_t i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i][0] - ticks[i - 1][0] <= 0.1 * 1.05);
        // A piece without two distinct points comes back as its point.
        QCOMPARE(interpolatePiece({{1, 1}, {1, 1}}, k), (Polyline{{1, 1}}));
        QCOMPARE(presmoothPiece({{2, 2}}, k), (Polyline{{2, 2}}));
    }
};

QTEST_GUILESS_MAIN(TestInterpolationPieces)
#include "test_pieces.moc"
