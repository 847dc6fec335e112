/*
 * Exercises the path smoother, its spline and its planning helpers, partly on worked numbers and
 * partly by measuring the samples they return. In the path tests polylines go into solve(), and
 * what comes back is read as positions one period of 0.001 apart, so speed, acceleration and jerk
 * follow from first, second and third differences. Results of several lines are joined before they
 * are measured, because the limits have to hold across the joins as well. Random input comes from
 * fixed seeds, so a failing round can be repeated, but one extra draw shifts all that follow it.
 */
#include "geometry/kpathsmoother.h"
#include "geometry/kspline.h"
#include "segmentprofilerows.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

#include <random>

#include <cmath>
#include <limits>

namespace {

// Projects p on the segment and clamps the foot to its ends, so a point past an end is measured to
// that end. For p = (3, 4), a = (0, 0), b = (2, 0) the raw t is 6 / 4 = 1.5, clamped to 1, and the
// distance is hypot(1, 4), not 4.
double segDist(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    // A repeated point makes a segment of length zero; t = 0 then avoids the division by zero and
    // measures to a.
    const double t = l2 > 0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x() - a.x() - t * dx, p.y() - a.y() - t * dy);
}

// Takes the smallest distance over the segments. An empty line gives the largest double, which
// fails a comparison with any tolerance instead of passing as "on the path".
double distToPolyline(const QPointF &p, const std::vector<QPointF> &line)
{
    double best = std::numeric_limits<double>::max();
    // A single point forms no segment, so the loop below would never run and the starting maximum
    // would come back.
    if (line.size() == 1)
        return std::hypot(p.x() - line[0].x(), p.y() - line[0].y());
    for (size_t i = 1; i < line.size(); ++i)
        best = std::min(best, segDist(p, line[i - 1], line[i]));
    return best;
}

} // namespace

// Qt Test runs each private slot as a test; a slot with the same name plus _data fills the table
// first. QFETCH finds a column by its name and type, so a change to a column has to be made in
// both slots.
class TestPathSmoother : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the ends of the ranges: corner tolerance 0.01 to 0.3 and curve tolerance 0.005
    // to 0.1. The ceiling of the jerk factor rises with the acceleration: 100 is expected as 20 at
    // acceleration 500, but 30 as 40 at acceleration 2000. Values out of range are pulled in, not
    // refused.
    void clamps_data()
    {
        QTest::addColumn<double>("acc");
        QTest::addColumn<double>("corner");
        QTest::addColumn<double>("curve");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("wantCorner");
        QTest::addColumn<double>("wantCurve");
        QTest::addColumn<double>("wantJerk");
        QTest::newRow("corner above range") << 500.0 << 0.5 << 0.05 << 5.0 << 0.3 << 0.05 << 5.0;
        QTest::newRow("curve below range") << 500.0 << 0.05 << 0.001 << 5.0 << 0.05 << 0.005 << 5.0;
        QTest::newRow("factor above range, a = 2000") << 2000.0 << 0.05 << 0.05 << 30.0 << 0.05 << 0.05 << 40.0;
        QTest::newRow("defaults") << 500.0 << 0.05 << 100.0 << 100.0 << 0.05 << 0.1 << 20.0;
        QTest::newRow("all below") << 500.0 << 0.0 << -1.0 << 0.1 << 0.01 << 0.005 << 1.0;
    }
    void clamps()
    {
        QFETCH(double, acc);
        QFETCH(double, corner);
        QFETCH(double, curve);
        QFETCH(double, factor);
        const KPathSmoother s(100, acc, corner, curve, factor, 0.001);
        QFETCH(double, wantCorner);
        QFETCH(double, wantCurve);
        QFETCH(double, wantJerk);
        QCOMPARE(s.cornerTolerance(), wantCorner);
        QCOMPARE(s.curveTolerance(), wantCurve);
        QVERIFY(std::fabs(s.jerkFactor() - wantJerk) < 1e-12);
        QVERIFY(s.isValid());
        // The period is read through the class, not through s, so smoothers in one process share
        // it. Two of them with different periods could not both find their own value there.
        QCOMPARE(KPathSmoother::samplePeriod.load(), 0.001);
    }

    // Each row spoils one argument and keeps the others usable, so a row that fails points at the
    // check for that argument. Zero speed and negative acceleration are refused like values that
    // are not finite.
    void nonFiniteRefused_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("acc");
        QTest::addColumn<double>("corner");
        QTest::addColumn<double>("factor");
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        QTest::newRow("nan speed") << nan << 1000.0 << 0.05 << 5.0;
        QTest::newRow("inf speed") << inf << 1000.0 << 0.05 << 5.0;
        QTest::newRow("nan acc") << 100.0 << nan << 0.05 << 5.0;
        QTest::newRow("negative acc") << 100.0 << -1.0 << 0.05 << 5.0;
        QTest::newRow("zero speed") << 0.0 << 1000.0 << 0.05 << 5.0;
        QTest::newRow("nan tolerance") << 100.0 << 1000.0 << nan << 5.0;
        QTest::newRow("nan factor") << 100.0 << 1000.0 << 0.05 << nan;
        QTest::newRow("inf acc") << 100.0 << inf << 0.05 << 5.0;
    }
    void nonFiniteRefused()
    {
        QFETCH(double, speed);
        QFETCH(double, acc);
        QFETCH(double, corner);
        QFETCH(double, factor);
        const KPathSmoother s(speed, acc, corner, 0.05, factor, 0.001);
        QVERIFY(!s.isValid());
        const bool cancel = false;
        // Has to stand before the call to solve(). It also makes the warning compulsory: the test
        // fails if none arrives. The pattern fits any text, so only the severity is fixed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(s.solve({{QPointF(0, 0), QPointF(10, 0)}}, cancel).empty());
    }

    // Small splines worked by hand. For the values 0, 1, 0 at knots one apart, with zero second
    // derivative at both ends, the middle one follows from 4m = 6 * (0 - 2 + 0), so m = -3.
    void splineExamples()
    {
        spline sp;
        QVERIFY(sp.setPoints({0, 1, 2}, {0, 1, 0}));
        QCOMPARE(sp.curveCoefficients()[0], 0.0);
        QCOMPARE(sp.curveCoefficients()[2], 0.0);
        // The coefficient is half the second derivative, -3 / 2 = -1.5, while derivative(2, 1.0)
        // below gives the full -3.
        QVERIFY(std::fabs(sp.curveCoefficients()[1] + 1.5) < 1e-12);
        QCOMPARE(sp.value(1.0), 1.0);
        QVERIFY(std::fabs(sp.derivative(2, 1.0) + 3.0) < 1e-12);
        QCOMPARE(sp.value(2.0), 0.0);
        // A cubic has no fourth derivative, and beyond the last knot the curve is straight, so the
        // third vanishes there too.
        QCOMPARE(sp.derivative(4, 0.5), 0.0);
        QCOMPARE(sp.derivative(3, 5.0), 0.0);
        // Straight beyond the ends with the end slopes.
        QVERIFY(std::fabs(sp.value(-1.0) - (-sp.derivative(1, 0.0))) < 1e-12);

        // Two knots leave just a straight line of slope (5 - 1) / 2 = 2, carried on past the end:
        // 5 + 2 * 2 = 9 at x = 4.
        spline two;
        QVERIFY(two.setPoints({0, 2}, {1, 5}));
        QCOMPARE(two.value(1.0), 3.0);
        QCOMPARE(two.value(4.0), 9.0);
        QCOMPARE(two.derivative(2, 1.0), 0.0);

        spline lin;
        QVERIFY(lin.setPoints({0, 1, 3}, {0, 2, 0}, spline::Linear));
        QCOMPARE(lin.value(0.5), 1.0);
        QCOMPARE(lin.value(2.0), 1.0);
        // Linear mode also extends its last piece: the slope from (1, 2) to (3, 0) is -1, so one
        // past the end gives -1.
        QCOMPARE(lin.value(4.0), -1.0);
        // A knot belongs to the interval it starts. Points before the first knot count as interval
        // 0, and the last knot starts an interval of its own, so the index can reach the number of
        // knots minus one.
        QCOMPARE(lin.findInterval(1.0), 1);
        QCOMPARE(lin.findInterval(-3.0), 0);
        QCOMPARE(lin.findInterval(3.0), 2);
    }

    // The interval look-up remembers the last interval; in whatever order
    // the points come (walking forward, jumping back, repeated, outside the
    // knots, not finite) it finds the last knot at or below the point, as
    // a search from scratch does, also on a copy and after a refit.
    void splineIntervalsInAnyOrder_data()
    {
        // The number picks the case of the switch in the test and also goes into the seed, so each
        // row searches different knots.
        QTest::addColumn<int>("order");
        QTest::newRow("walking forward") << 0;
        QTest::newRow("walking backward") << 1;
        QTest::newRow("random") << 2;
        QTest::newRow("on the knots") << 3;
        QTest::newRow("outside and not finite") << 4;
    }
    void splineIntervalsInAnyOrder()
    {
        QFETCH(int, order);
        std::mt19937 rng(77 + order);
        std::uniform_real_distribution<double> step(0.01, 2.0);
        std::vector<double> x{0.0}, y{0.0};
        // Steps of at least 0.01 keep the knots strictly increasing, without which setPoints()
        // would refuse them. They also ensure that x[150] + 1e-9 further down is still short of
        // knot 151.
        for (int i = 1; i < 200; ++i) {
            x.push_back(x.back() + step(rng));
            y.push_back(std::sin(x.back()));
        }
        spline sp;
        QVERIFY(sp.setPoints(x, y));
        // The search from scratch: upper_bound finds the first knot above v and the one before it
        // is the answer. With knots 0, 1, 3 a query of 1 finds index 2 and gives 1; a query of -3
        // finds index 0, and max() lifts the -1 to 0.
        auto expected = [&x](double v) {
            const auto it = std::upper_bound(x.begin(), x.end(), v);
            return std::max(int(it - x.begin()) - 1, 0);
        };
        std::vector<double> queries;
        std::uniform_real_distribution<double> anywhere(-5.0, x.back() + 5.0);
        const double inf = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 2000; ++k) {
            switch (order) {
            case 0: queries.push_back(x.back() * k / 2000.0); break;
            case 1: queries.push_back(x.back() * (2000 - k) / 2000.0); break;
            case 2: queries.push_back(anywhere(rng)); break;
            // Goes through the 200 knots in order ten times, so each wrap is also a jump from the
            // last interval back to the first.
            case 3: queries.push_back(x[size_t(k) % x.size()]); break;
            default: {
                // Every third query is an odd one. As 3 and 8 share no factor, k % 8 still reaches
                // all eight values. Ordinary points in between make the look-up return from the
                // extremes.
                const double odd[] = {-1e300, 1e300, -inf, inf, std::nan(""), x.front(), x.back(), -0.0};
                queries.push_back(k % 3 == 0 ? odd[k % 8] : anywhere(rng));
            }
            }
        }
        for (double q : queries) {
            // Comparisons with NaN are false, so there is no last knot at or below it. All that is
            // asked is an index within the knots, so that a caller can use it to read
            // coefficients.
            if (std::isnan(q)) {
                const int i = sp.findInterval(q);
                QVERIFY(i >= 0 && i < int(x.size()));
                continue;
            }
            QCOMPARE(sp.findInterval(q), expected(q));
        }
        // A copy and a refit on fewer knots start from a valid interval.
        const spline copy = sp;
        QCOMPARE(copy.findInterval(x[150] + 1e-9), 150);
        // The refit goes from 200 knots to three. An interval remembered from the old knots could
        // lie far past the new ones, so it must not be used as it stands.
        QVERIFY(sp.setPoints({0, 1, 2}, {0, 1, 0}));
        QCOMPARE(sp.findInterval(1.5), 1);
        QCOMPARE(sp.findInterval(100.0), 2);
    }

    // Each row breaks one condition on the knots: at least two points, x strictly increasing and
    // finite, and as many y as x.
    void splineRefusesBadKnots_data()
    {
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<std::vector<double>>("y");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("empty") << std::vector<double>{} << std::vector<double>{};
        QTest::newRow("one point") << std::vector<double>{1} << std::vector<double>{1};
        QTest::newRow("repeated x") << std::vector<double>{0, 1, 1} << std::vector<double>{0, 1, 2};
        QTest::newRow("decreasing") << std::vector<double>{2, 1} << std::vector<double>{0, 1};
        QTest::newRow("nan") << std::vector<double>{0, nan} << std::vector<double>{0, 1};
        QTest::newRow("sizes differ") << std::vector<double>{0, 1} << std::vector<double>{0};
    }
    void splineRefusesBadKnots()
    {
        QFETCH(std::vector<double>, x);
        QFETCH(std::vector<double>, y);
        spline sp;
        QVERIFY(!sp.setPoints(x, y));
        // After a refusal the spline counts as not valid and evaluates to 0, so a caller that
        // ignores the result of setPoints() gets a defined value.
        QVERIFY(!sp.isValid());
        QCOMPARE(sp.value(0.5), 0.0);
    }

    void cornerBezier()
    {
        const CornerBezier b{QPointF(0, 0), QPointF(8, 0), QPointF(8, 8)};
        QCOMPARE(b.pointAt(0), QPointF(0, 0));
        QCOMPARE(b.pointAt(1), QPointF(8, 8));
        // The midpoint is (7, 1), the three points weighted 1, 6 and 1 over 8. That is a cubic
        // whose two inner control points both sit on the corner, which makes the curve hug it.
        QCOMPARE(b.pointAt(0.5), QPointF((0 + 48 + 8) / 8.0, (0 + 0 + 8) / 8.0));
    }

    void limitsOfThePlanner()
    {
        QVERIFY(std::fabs(jerkKernelWeight() - 1094.0 / 1015.0) < 1e-8);
        // For a right angle this is 0.15 / 0.7071 = 0.2121. The next line checks the same result
        // against the plain number, so an error made alike in formula and code would show.
        QVERIFY(std::fabs(cornerCutDistance(0.05, M_PI / 2) - 0.05 * 3 / std::sin(M_PI / 4)) < 1e-12);
        QVERIFY(std::fabs(cornerCutDistance(0.05, M_PI / 2) - 0.212) < 1e-3);
        // The limit is the square root of acceleration over curvature, capped at the speed:
        // sqrt(1000 / 1) = 31.6. At curvature 0.1 it is sqrt(10000) = 100, the cap itself, and at
        // curvature 0, a straight line, the cap applies alone.
        QVERIFY(std::fabs(curvatureSpeedLimit(100, 1000, 1, 1.0) - std::sqrt(1000.0)) < 1e-9);
        QCOMPARE(curvatureSpeedLimit(100, 1000, 1, 0.1), 100.0);
        QCOMPARE(curvatureSpeedLimit(100, 1000, 1, 0.0), 100.0);
        // The angle is the change of direction at the middle point, so a full reversal gives pi
        // and not 0. If the first two points coincide there is no incoming direction, and the
        // result is 0.
        QCOMPARE(turnAngle(QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)), M_PI / 2);
        QCOMPARE(turnAngle(QPointF(0, 0), QPointF(1, 0), QPointF(0, 0)), M_PI);
        QCOMPARE(turnAngle(QPointF(0, 0), QPointF(0, 0), QPointF(0, 1)), 0.0);
    }

    // Segment profiles over lengths, start and end speeds and limits: every
    // plan keeps the peak, the acceleration and the jerk across its joins,
    // adds up to the length and ends within one jerk step of the end speed;
    // an end speed that cannot be reached is refused, not timed.
    void segmentProfiles_data() { segmentrows::addColumns(); }
    void segmentProfiles()
    {
        const segmentrows::Row r = segmentrows::fetchRow();
        SpeedSegment seg;
        // plan() is given only the length, so the limits and both end speeds have to be in the
        // fields before it is called.
        seg.peakStep = r.peak;
        seg.maxIncrement = r.accel;
        seg.accJerkStep = r.jerkUp;
        seg.decJerkStep = r.jerkDown;
        seg.startStep = r.start;
        seg.endStep = r.end;
        seg.plan(r.length);
        // The refusal flag is passed along with the steps, so a row with an end speed out of reach
        // is judged by the flag as well.
        segmentrows::verify(seg.steps, seg.unreachable, r);
    }

    // No length, zero or negative, leaves the starting speed as it is. A start above the limit of
    // 100 is cut to 100, a huge length stops at the limit, and a length of NaN gives no gain, so
    // the standing start stays 0.
    void reachableSpeedFromRest()
    {
        QCOMPARE(peakSpeedForLength(7.0, 0.0, 100, 1000, 5, 0.001), 7.0);
        QCOMPARE(peakSpeedForLength(7.0, -1.0, 100, 1000, 5, 0.001), 7.0);
        QCOMPARE(peakSpeedForLength(150.0, 5.0, 100, 1000, 5, 0.001), 100.0);
        QVERIFY(peakSpeedForLength(0.0, 1e9, 100, 1000, 5, 0.001) == 100.0);
        QVERIFY(peakSpeedForLength(0.0, std::nan(""), 100, 1000, 5, 0.001) == 0.0);
    }

    // A ramp keeps the acceleration and the jerk it is given, whatever the
    // rounding of its period counts (few jerk periods are where a ramp
    // stretched up to its gain broke the jerk), and ends on the peak.
    void rampKeepsItsLimits_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("accel");
        QTest::addColumn<double>("jerk");
        // The segment works in distance per period, so a speed is multiplied by T, an acceleration
        // by T squared and a jerk by T cubed.
        const double T = 0.001;
        // This gives a = 0.003 and j = 0.00049. The jerk is a factor in units of 1e4, which is why
        // the test divides by 1e-5 to get back the 49 that peakSpeedForLength() takes.
        const double a = 3000 * T * T, j = 49 * 1e4 * T * T * T;
        QTest::newRow("to 10 mm/s, four and a half jerk periods") << 0.0 << 10 * T << a << j;
        QTest::newRow("to 100 mm/s, with a constant part") << 0.0 << 100 * T << a << j;
        // a * a / j, about 0.0184 or 18.4 mm/s, is the gain at which an increment that rises and
        // falls by j just touches a. One percent more needs a short stretch at constant
        // acceleration.
        QTest::newRow("just past the triangular ramp") << 0.0 << (a * a / j) * 1.01 << a << j;
        QTest::newRow("from 40 to 41 mm/s") << 40 * T << 41 * T << a << j;
        // Here even one period at the full jerk step would overshoot the peak.
        QTest::newRow("gain below one jerk step") << 0.0 << j * 0.3 << a << j;
        // With a jerk step three times the acceleration, the increment may reach its limit within
        // one period, so the acceleration is what holds the ramp back.
        QTest::newRow("jerk above the acceleration") << 0.0 << 50 * T << a << a * 3;
        QTest::newRow("slow jerk, long ramp") << 0.0 << 300 * T << a << 1e4 * T * T * T;
    }
    void rampKeepsItsLimits()
    {
        QFETCH(double, from);
        QFETCH(double, peak);
        QFETCH(double, accel);
        QFETCH(double, jerk);
        SpeedSegment seg;
        seg.peakStep = peak;
        seg.maxIncrement = accel;
        const std::vector<double> r = seg.rampSteps(from, jerk);
        QVERIFY(!r.empty());
        QCOMPARE(r.back(), peak);
        // Starts from a steady speed: prev is the speed before the ramp and prevInc is 0, so the
        // first increment has to keep the jerk limit too.
        double prev = from, prevInc = 0, sum = 0;
        for (double e : r) {
            const double inc = e - prev;
            // The small negative margin allows for rounding only; the speed must not fall during a
            // ramp up.
            QVERIFY2(inc >= -1e-15 && inc <= accel * (1 + 1e-9), qPrintable(QString::number(inc / accel)));
            QVERIFY2(std::fabs(inc - prevInc) <= jerk * (1 + 1e-9), qPrintable(QString::number((inc - prevInc) / jerk)));
            prev = e;
            prevInc = inc;
            sum += e;
        }
        QVERIFY(prevInc <= jerk * (1 + 1e-9)); // back to a standstill of the increment
        // Each entry is the distance of one period, so their sum is the length of the ramp.
        // rampLength() must agree with it, or a plan made from the length would not fit the steps.
        QVERIFY(std::fabs(seg.rampLength(from, jerk) - sum) < 1e-12);
        // The reachable-speed search plans with the same ramp: within the
        // ramp's length plus three periods at the peak the peak is reached.
        const double reach = peakSpeedForLength(from / 0.001, sum + 3 * peak + 1e-9, peak / 0.001, accel / 1e-6,
                                                jerk / 1e-5, 0.001);
        QVERIFY2(std::fabs(reach - peak / 0.001) < 1e-3, qPrintable(QString::number(reach)));
    }

    // Text outlines of many tiny segments and sharp glyph corners, fine arcs,
    // curves and long lines, at speeds from slow to fast: the first plan
    // already keeps the acceleration and jerk limits, so no contour is
    // planned again at half the speed for them (the smoother logs every
    // replan; one that only trims a filtered step back under the speed is
    // not counted), and the samples still keep the limits.
    void firstPlanHoldsTheLimits()
    {
        // The handler has to be a plain function pointer, so its lambda can capture nothing and
        // can reach only a static counter. Being static, it keeps its value between runs and is
        // reset here.
        static int replans = 0;
        replans = 0;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                                    const QString &msg) {
            // Replans are recognised by phrases of the smoother's log, about lowering the speed
            // for the acceleration limit or failing to satisfy it. If that wording changes, these
            // strings have to change with it.
            if (msg.contains(QStringLiteral("加速度限制，降速重算")) || msg.contains(QStringLiteral("无法满足")))
                ++replans;
        });
        QRandomGenerator rng(1219);
        int solved = 0;
        for (int round = 0; round < 40; ++round) {
            const int family = round % 4;
            std::vector<KPolyline> lines;
            QPointF p(rng.bounded(50.0), rng.bounded(50.0));
            // The bound is drawn again at each check, which still gives one to three lines. Each
            // line starts where the one before ended, so there are no gaps between them.
            for (int l = 0; l < 1 + int(rng.bounded(3)); ++l) {
                KPolyline line{p};
                const int n = 2 + int(rng.bounded(family == 2 ? 80 : 12));
                for (int i = 0; i < n; ++i) {
                    if (family == 0) {
                        p += QPointF(rng.bounded(40.0) - 20, rng.bounded(40.0) - 20);
                    } else if (family == 1) {
                        const double r = 0.5 + rng.bounded(30.0);
                        const QPointF c = p + QPointF(r, 0);
                        // Enough chords to keep close to the half circle: for r = 10, acos(0.9999)
                        // is 0.01414 and pi / 0.01414 gives 222. The loop starts at k = 1 because
                        // k = 0 is p itself, already in the line.
                        const int m = std::max(8, int(M_PI / std::acos(1 - 0.001 / r)));
                        for (int k = 1; k <= m; ++k)
                            line.push_back(c + QPointF(-r * std::cos(M_PI * k / m), r * std::sin(M_PI * k / m)));
                        p = line.back();
                        // Skips the push_back() at the end of the loop; the arc has already added
                        // its last point.
                        continue;
                    } else if (family == 2) {
                        // glyph-like: short strokes turning a little, now and then a sharp corner
                        const double ang = rng.bounded(2 * M_PI);
                        p += QPointF(0.05 + rng.bounded(0.4), 0) * 1.0;
                        // x grows by at least 0.05 each time, so the outline never doubles back.
                        // Most strokes move y by at most 0.02, while every ninth may move it by up
                        // to 1, which makes the sharp corner.
                        p = QPointF(p.x(), p.y() + (i % 9 == 0 ? std::sin(ang) : 0.02 * std::cos(ang)));
                    } else {
                        p += QPointF(0.2, 0.4 * std::sin(i * 0.3) + 0.1 * std::sin(i * 1.3));
                    }
                    line.push_back(p);
                }
                lines.push_back(line);
            }
            const double speed = 20 + rng.bounded(480.0), acc = 500 + rng.bounded(5000.0);
            // Even rounds ask for a curve tolerance of 100, which is clamped, and odd rounds for
            // 0.05. The jerk factor is drawn up to 101, so many rounds run at its ceiling.
            const KPathSmoother s(speed, acc, 0.05, round % 2 ? 0.05 : 100, 1 + rng.bounded(100.0), 0.001);
            const bool cancel = false;
            const auto out = s.solve(lines, cancel);
            std::vector<QPointF> all;
            for (const auto &l : out)
                all.insert(all.end(), l.begin(), l.end());
            // A round without samples is passed over here, but the check after the loop demands
            // more than 30 solved rounds out of 40, so passing over cannot empty the test.
            if (all.empty())
                continue;
            ++solved;
            QVERIFY(maxSampledAcceleration(all, 0.001) <= s.accelerationLimit() * (1 + 1e-9));
            QVERIFY(maxSampledJerk(all, 0.001) <= s.jerkLimit() * (1 + 1e-9));
            QCOMPARE(all.back(), lines.back().back());
        }
        qInstallMessageHandler(previous);
        QVERIFY(solved > 30);
        QCOMPARE(replans, 0);
    }

    // The head never moves back along the path, at the start and end of the
    // motion (where it is slow) as little as anywhere else, and it ends on
    // the path's end.
    void progressNeverGoesBack()
    {
        QRandomGenerator rng(3312);
        for (int round = 0; round < 60; ++round) {
            const double len = 0.5 + rng.bounded(100.0);
            // A straight run with a slight kink near each end.
            const KPolyline line{QPointF(0, 0), QPointF(0.3, 0.004), QPointF(len * 0.5, 0),
                                 QPointF(len - 0.3, 0.004), QPointF(len, 0)};
            // Speed, acceleration and jerk factor are drawn anew each round, so some runs reach
            // their speed and short ones have to brake before it. At len = 10 the points lie at x
            // = 0, 0.3, 5, 9.7 and 10, so a fall in x is a move back.
            const KPathSmoother s(20 + rng.bounded(500.0), 500 + rng.bounded(5000.0), 0.05, 0.05,
                                  1 + rng.bounded(100.0), 0.001);
            const bool cancel = false;
            const auto out = s.solve({line}, cancel);
            QCOMPARE(out.size(), size_t(1));
            const KPolyline &p = out[0];
            QCOMPARE(p.front(), line.front());
            QCOMPARE(p.back(), line.back());
            for (size_t k = 1; k < p.size(); ++k)
                QVERIFY2(p[k].x() >= p[k - 1].x(), qPrintable(QString("round %1 sample %2 of %3: %4")
                                                                  .arg(round)
                                                                  .arg(k)
                                                                  .arg(p.size())
                                                                  .arg(p[k].x() - p[k - 1].x())));
        }
    }

    void degenerateInput()
    {
        const KPathSmoother s(100, 1000, 0.05, 0.05, 5, 0.001);
        bool cancel = false;
        QVERIFY(s.solve({}, cancel).empty());
        QVERIFY(s.solve({{}}, cancel).empty());
        QVERIFY(s.solve({{QPointF(1, 1)}}, cancel).empty());
        // Points 1e-8 apart count as one place, so this line has no length to travel, just like
        // the single point above.
        QVERIFY(s.solve({{QPointF(1, 1), QPointF(1, 1), QPointF(1, 1 + 1e-8)}}, cancel).empty());
        // The same line would give samples without the flag. An empty result therefore means
        // either nothing to do or cancelled, and a caller has to look at its flag to tell which.
        cancel = true;
        QVERIFY(s.solve({{QPointF(0, 0), QPointF(10, 0)}}, cancel).empty());
        QVERIFY(s.planPiece({QPointF(0, 0)}).empty());
    }

    // Runs laid end to end on one line come back one sequence each, in
    // order, ending where their runs end.
    void runsOnALine()
    {
        const KPathSmoother s(1000, 3000, 0.05, 100, 100, 0.001);
        const bool cancel = false;
        const auto out = s.solve({{QPointF(0, 0), QPointF(3, 0)}, {QPointF(3, 0), QPointF(5, 0)},
                                  {QPointF(5, 0), QPointF(7, 0)}},
                                 cancel);
        QCOMPARE(out.size(), size_t(3));
        for (const auto &l : out)
            QVERIFY(!l.empty());
        QCOMPARE(out[0].front(), QPointF(0, 0));
        // The head runs through the joins without having to stop, so a run's first sample may lie
        // up to one period's travel from the join: 0.001 * 1000 = 1 mm.
        QVERIFY(std::fabs(out[1].front().x() - 3) <= 0.001 * s.speed());
        QVERIFY(std::fabs(out[2].front().x() - 5) <= 0.001 * s.speed());
        QCOMPARE(out[2].back(), QPointF(7, 0));
    }

    void reversalSplitsAndEndsExact()
    {
        const KPathSmoother s(100, 1000, 0.05, 0.05, 5, 0.001);
        const bool cancel = false;
        const auto out = s.solve({{QPointF(0, 0), QPointF(10, 0), QPointF(3, 0)}}, cancel);
        QCOMPARE(out.size(), size_t(1));
        QVERIFY(!out[0].empty());
        QCOMPARE(out[0].back(), QPointF(3, 0));
        // The head comes to rest at the turning point: some sample sits on it
        // with a zero step next to it.
        double nearest = 1e9;
        size_t at = 0;
        // Leaves out both end samples, so that the step from at to at + 1 read below always
        // exists.
        for (size_t k = 1; k + 1 < out[0].size(); ++k) {
            const double d = std::hypot(out[0][k].x() - 10, out[0][k].y());
            // The strict comparison keeps the first of several equally near samples, so the step
            // measured from it leads to the next sample of the rest, not away from the turning
            // point.
            if (d < nearest) {
                nearest = d;
                at = k;
            }
        }
        QVERIFY2(nearest < 1e-3, qPrintable(QString::number(nearest)));
        const QPointF step = out[0][at + 1] - out[0][at];
        // At the full speed of 100 a step would be 0.1, so a step under 0.001 means the head has
        // all but stopped.
        QVERIFY(std::hypot(step.x(), step.y()) < 1e-3);
        for (const QPointF &p : out[0])
            QVERIFY2(p.x() <= 10 + s.cornerTolerance(), qPrintable(QString::number(p.x(), 'g', 12)));
    }

    // Random polylines of every family the cutter meets: long lines, arcs at
    // a fine chord, text-like outlines of tiny segments, curves; repeats and
    // reversals included.
    void randomPolylines()
    {
        // Unlike the test of the first plan, this one also compares the samples with the input
        // path and demands one output line for each input line.
        QRandomGenerator rng(20261219);
        for (int round = 0; round < 12; ++round) {
            std::vector<KPolyline> lines;
            const int family = round % 4;
            QPointF p(rng.bounded(100.0), rng.bounded(100.0));
            const int nLines = 1 + rng.bounded(3);
            for (int l = 0; l < nLines; ++l) {
                KPolyline line{p};
                const int n = 2 + rng.bounded(family == 2 ? 80 : 10);
                for (int i = 0; i < n; ++i) {
                    if (family == 0) {
                        p += QPointF(rng.bounded(40.0) - 20, rng.bounded(40.0) - 20);
                    } else if (family == 1) {
                        const double r = 0.5 + rng.bounded(30.0);
                        const QPointF c = p + QPointF(r, 0);
                        const int m = std::max(8, int(M_PI / std::acos(1 - 0.001 / r)));
                        for (int k = 1; k <= m; ++k)
                            line.push_back(c + QPointF(-r * std::cos(M_PI * k / m), r * std::sin(M_PI * k / m)));
                        p = line.back();
                        continue;
                    } else if (family == 2) {
                        // Steps of up to 0.1 either way on each axis, so the outline turns sharply
                        // and often, at a scale close to the corner tolerance of 0.05.
                        p += QPointF(rng.bounded(0.2) - 0.1, rng.bounded(0.2) - 0.1);
                    } else {
                        const double t = i * 0.05;
                        p += QPointF(0.5, 0.5 * std::sin(t * 3));
                    }
                    line.push_back(p);
                    // About one point in eight is doubled, which gives segments of length zero.
                    // Arcs leave the loop earlier and get no doubles.
                    if (rng.bounded(8) == 0)
                        line.push_back(p); // repeated point
                }
                lines.push_back(line);
            }
            const double acc = 500 + rng.bounded(3000.0);
            const KPathSmoother s(20 + rng.bounded(200.0), acc, 0.05, 0.05, 1 + rng.bounded(20.0), 0.001);
            const bool cancel = false;
            const auto out = s.solve(lines, cancel);
            QCOMPARE(out.size(), lines.size());
            std::vector<QPointF> all, input;
            for (const auto &l : out)
                all.insert(all.end(), l.begin(), l.end());
            for (const auto &l : lines)
                input.insert(input.end(), l.begin(), l.end());
            QVERIFY(!all.empty());
            QCOMPARE(all.back(), input.back());
            QCOMPARE(all.front(), input.front());
            QVERIFY2(maxSampledAcceleration(all, 0.001) <= s.accelerationLimit() * (1 + 1e-9),
                     qPrintable(QString("round %1 acc %2").arg(round).arg(maxSampledAcceleration(all, 0.001))));
            QVERIFY2(maxSampledJerk(all, 0.001) <= s.jerkLimit() * (1 + 1e-9),
                     qPrintable(QString("round %1 jerk %2").arg(round).arg(maxSampledJerk(all, 0.001))));
            // The largest distance of a sample from the joined input, which the corner tolerance
            // must cover; 1e-6 is left for rounding.
            double worst = 0;
            for (const QPointF &q : all)
                worst = std::max(worst, distToPolyline(q, input));
            QVERIFY2(worst <= s.cornerTolerance() + 1e-6, qPrintable(QString("round %1 dev %2").arg(round).arg(worst)));
            // Samples one period apart never step beyond the speed limit.
            for (size_t k = 1; k < all.size(); ++k)
                QVERIFY(std::hypot(all[k].x() - all[k - 1].x(), all[k].y() - all[k - 1].y())
                        <= s.speed() * 0.001 * 1.005);
        }
    }
};

// Builds a main() without a GUI application. The .moc file is included after it because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestPathSmoother)
#include "test_pathsmoother.moc"
