// The interpolation library's ticks measured one by one from outside: the
// distance per tick against the speed limit, the second and third
// differences against the acceleration and jerk the object carries, and the
// distance of each tick from the input path against the tolerance, on
// straight lines, random-turn and text-like outlines and zig-zags.

#include "kinterpolation.h"

#include "../geometry/outlines.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Line = KInterpolation::Polyline;
using Lines = std::vector<Line>;

Q_DECLARE_METATYPE(Lines)

namespace {

// Length of one tick in seconds. Dividing differences of positions by its powers gives speed,
// acceleration and jerk.
constexpr double kTick = 0.001;

Line fromPoints(const outlines::Line &l, double dx = 0, double dy = 0)
{
    Line out;
    for (const QPointF &p : l)
        out.push_back({p.x() + dx, p.y() + dy});
    return out;
}

// Distance from p to the segment, not to the endless line through it: t is clamped to the ends.
// For p (12, 5) and a segment from (0, 0) to (10, 0), t is 1.2 and becomes 1, giving 5.39. A
// segment of zero length counts as the point a.
double segDist(const KInterpolation::Point &p, const KInterpolation::Point &a, const KInterpolation::Point &b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

} // namespace

class TestLibrarySamples : public QObject
{
    Q_OBJECT

private slots:
    void ticksKeepTheLimits_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("accel");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("fifth");
        for (double v : {10.0, 100.0, 300.0})
            for (double a : {1000.0, 3000.0})
                QTest::newRow(qPrintable(QStringLiteral("straight line at %1 mm/s, %2 mm/s2").arg(v).arg(a)))
                    << Lines{{{0, 0}, {50, 0}}} << v << a << 0.05 << 5.0;
        // Rows draw from one seeded generator in order, so a change to one row's draws alters the
        // shapes of the later ones.
        QRandomGenerator rng(19105);
        const double speeds[] = {10, 30, 60, 100, 150, 200, 300};
        for (int i = 0; i < 30; ++i) {
            // Speed, acceleration and shape cycle with periods 7, 2 and 3, so no combination
            // repeats within the 30 rows. Tolerance follows the shape: 0.05 for text, 0.02 for
            // random turns, 0.1 for zig-zags.
            const double v = speeds[i % 7];
            const double a = i % 2 ? 3000 : 1000;
            const double tol = i % 3 == 0 ? 0.05 : (i % 3 == 1 ? 0.02 : 0.1);
            Lines lines;
            QString kind;
            if (i % 3 == 0) {
                kind = QStringLiteral("text");
                const double h = 2 + rng.bounded(8.0);
                // Glyphs are set side by side, each shifted by one more text height.
                for (int g = 0; g < 1 + int(rng.bounded(3)); ++g)
                    lines.push_back(fromPoints(outlines::glyph(rng, h), g * h));
            } else if (i % 3 == 1) {
                kind = QStringLiteral("random turns");
                lines.push_back(fromPoints(outlines::randomTurns(rng)));
            } else {
                kind = QStringLiteral("zig-zag");
                lines.push_back(fromPoints(outlines::zigzag(0.5 + rng.bounded(3.0), 0.5 + rng.bounded(3.0), 6)));
            }
            // The running index keeps row names distinct even when the other values agree.
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2 at %3 mm/s, %4 mm/s2, tolerance %5").arg(i).arg(kind).arg(v).arg(a).arg(tol)))
                << lines << v << a << tol << 5.0;
        }
    }
    void ticksKeepTheLimits()
    {
        QFETCH(Lines, lines);
        QFETCH(double, speed);
        QFETCH(double, accel);
        QFETCH(double, tolerance);
        QFETCH(double, fifth);
        const KInterpolation k(speed, accel, tolerance, 0, fifth);
        const Lines out = k.solve(lines);
        QVERIFY(!out.empty());
        // Joining the contours makes the straight links between them part of the path, so ticks
        // travelling from one glyph to the next are held to the tolerance as well.
        Line path, all;
        for (const Line &l : lines)
            path.insert(path.end(), l.begin(), l.end());
        for (const Line &l : out)
            all.insert(all.end(), l.begin(), l.end());
        // Uses the factor stored in the object rather than the fifth argument, because the planner
        // works with the stored one. A factor of 5 gives 50000.
        const double jerk = k.jerkFactor * 10000.0;
        double step = 0, acc = 0, jrk = 0, dev = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            double d = std::numeric_limits<double>::max();
            for (size_t s = 1; s < path.size(); ++s)
                d = std::min(d, segDist(all[i], path[s - 1], path[s]));
            dev = std::max(dev, d);
            if (i >= 1)
                step = std::max(step, std::hypot(all[i][0] - all[i - 1][0], all[i][1] - all[i - 1][1]) / kTick);
            // The second difference needs two earlier ticks. Positions 0, 0.001 and 0.003 give
            // 0.001, which over the squared tick is an acceleration of 1000.
            if (i >= 2)
                acc = std::max(acc, std::hypot(all[i][0] - 2 * all[i - 1][0] + all[i - 2][0],
                                               all[i][1] - 2 * all[i - 1][1] + all[i - 2][1])
                                        / (kTick * kTick));
            // The third difference is the change between two successive second differences. A
            // change of 0.00005 over the cubed tick is a jerk of 50000.
            if (i >= 3)
                jrk = std::max(jrk, std::hypot(all[i][0] - 3 * all[i - 1][0] + 3 * all[i - 2][0] - all[i - 3][0],
                                               all[i][1] - 3 * all[i - 1][1] + 3 * all[i - 2][1] - all[i - 3][1])
                                        / (kTick * kTick * kTick));
        }
        // Printed before the checks so that a failing row still shows all its figures; a ratio of
        // 1 means exactly at the limit.
        qInfo("speed %.4f x, acceleration %.3f x, jerk %.3f x, deviation %.4f (tolerance %.3f)", step / speed,
              acc / accel, jrk / jerk, dev, k.tolerance);
        QVERIFY2(step <= speed * (1 + 1e-6), qPrintable(QString::number(step / speed)));
        QVERIFY2(acc <= accel * (1 + 1e-6), qPrintable(QString::number(acc / accel)));
        QVERIFY2(jrk <= jerk * (1 + 1e-6), qPrintable(QString::number(jrk / jerk)));
        // Compares with the stored tolerance, which may differ from the argument, plus a fixed
        // allowance: 0.05 permits 0.055.
        QVERIFY2(dev <= k.tolerance + 0.005, qPrintable(QString::number(dev)));
        QVERIFY(out.size() <= lines.size());
        QCOMPARE(all.front(), path.front());
        QCOMPARE(all.back(), path.back());
    }
};

QTEST_GUILESS_MAIN(TestLibrarySamples)
#include "test_librarysamples.moc"
