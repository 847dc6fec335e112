// The quick sampler's line profiles (the jerk-limited step planner behind
// circle fly-cut groups) measured sample by sample from outside: the
// distance per period against the speed, the second and third differences
// of each axis against the acceleration and the jerk, the distance of each
// sample from the line, the length covered and the speed at the end. The
// joins count: the head arrives at the start speed and leaves at the end
// speed, so the samples are measured with the step before and after them.

#include "entity/kcutpathinterpolation.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kT = 0.001;

struct Figures
{
    double step = 0, axisAcc = 0, axisJerk = 0, dev = 0, covered = 0, lastStep = 0;
    bool forward = true;
};

// The samples of a line from a to b with the step before the first one (at
// the start speed) and the steps after the last one (to b, then one at the
// end speed).
Figures measure(const QVector<QPointF> &samples, const QPointF &a, const QPointF &b, double startSpeed,
                double endSpeed)
{
    const double L = std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF dir = (b - a) / L;
    QVector<QPointF> p;
    p.append(a - dir * startSpeed * kT);
    p += samples;
    p.append(b);
    p.append(b + dir * endSpeed * kT);
    Figures f;
    for (int k = 1; k + 1 < p.size(); ++k) {
        const QPointF q = p[k] - a;
        f.dev = std::max(f.dev, std::fabs(q.x() * dir.y() - q.y() * dir.x()));
        const double along = q.x() * dir.x() + q.y() * dir.y();
        const QPointF r = p[k - 1] - a;
        if (along < r.x() * dir.x() + r.y() * dir.y() - 1e-12)
            f.forward = false;
    }
    for (int k = 1; k < p.size(); ++k)
        f.step = std::max(f.step, std::hypot(p[k].x() - p[k - 1].x(), p[k].y() - p[k - 1].y()) / kT);
    for (int k = 2; k < p.size(); ++k) {
        const QPointF d = p[k] - 2 * p[k - 1] + p[k - 2];
        f.axisAcc = std::max({f.axisAcc, std::fabs(d.x()) / (kT * kT), std::fabs(d.y()) / (kT * kT)});
    }
    for (int k = 3; k < p.size(); ++k) {
        const QPointF d = p[k] - 3 * p[k - 1] + 3 * p[k - 2] - p[k - 3];
        f.axisJerk = std::max({f.axisJerk, std::fabs(d.x()) / (kT * kT * kT), std::fabs(d.y()) / (kT * kT * kT)});
    }
    const int n = p.size();
    f.lastStep = std::hypot(p[n - 2].x() - p[n - 3].x(), p[n - 2].y() - p[n - 3].y()) / kT;
    return f;
}

// The shortest distance in which the speed can change from v0 to v1 under
// the acceleration and jerk limits (a continuous profile; the planner works
// in whole periods, so rows are counted reachable with a margin).
double shortestChange(double v0, double v1, double acc, double jerk)
{
    const double dv = std::fabs(v1 - v0);
    if (dv == 0.0)
        return 0.0;
    const double time = dv >= acc * acc / jerk ? dv / acc + acc / jerk : 2.0 * std::sqrt(dv / jerk);
    return (v0 + v1) / 2.0 * time;
}

} // namespace

class TestQuickSamples : public QObject
{
    Q_OBJECT

private slots:
    void lineProfileKeepsTheLimits_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("acc");
        QTest::addColumn<double>("lowFreq");
        QTest::addColumn<double>("startSpeed");
        QTest::addColumn<double>("endSpeed");
        QTest::addColumn<bool>("reachable");
        // Lengths from under one cruise step to long lines; accelerations
        // whose ramp is a whole number of jerk steps and ones that are not
        // (2500 and 1700 mm/s2 at the default jerk), and ones under one
        // jerk step (acceleration over jerk below the period).
        const double lengths[] = {0.05, 0.3, 1.0, 4.0, 50.0};
        const double speeds[] = {10.0, 100.0, 300.0};
        const double accs[] = {300.0, 1700.0, 2500.0, 3000.0, 8000.0};
        const double factors[] = {10.0, 100.0, 1000.0};
        const double joins[][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {10, 50}};
        int row = 0;
        for (double L : lengths)
            for (double v : speeds)
                for (double a : accs)
                    for (double f : factors)
                        for (const auto &j : joins) {
                            // Joins faster than the cruise are the arcs' quick
                            // speed; kept where they do not exceed it.
                            if (j[0] > v || j[1] > v)
                                continue;
                            ++row;
                            // Room for the speed changes and a few periods more.
                            const double needed = 1.2 * (shortestChange(j[0], v, a, f * 1e4)
                                                         + shortestChange(v, j[1], a, f * 1e4))
                                                  + 4.0 * v * kT;
                            bool reachable = L >= needed
                                             || L >= 1.2 * shortestChange(j[0], j[1], a, f * 1e4) + 4.0 * v * kT;
                            // A join at the cruise speed leaves the part of a
                            // step the whole steps do not cover to the cruise
                            // steps (a dip of the speed over them), so these
                            // need a cruise of enough steps for it.
                            if (j[0] == v || j[1] == v) {
                                const double ramps = shortestChange(j[0], v, a, f * 1e4) + shortestChange(v, j[1], a, f * 1e4);
                                const double base = std::floor((L - 1.2 * ramps) / (v * kT) / 4.0 - 1.0);
                                reachable = reachable && base > 0
                                            && 0.5 * v * kT / (base * base) <= a * kT * kT
                                            && 0.5 * v * kT / (base * base * base) <= f * 1e4 * kT * kT * kT;
                            }
                            QTest::newRow(qPrintable(QStringLiteral("%1: %2 mm at %3 mm/s, %4 mm/s2, factor %5, %6 -> %7")
                                                         .arg(row)
                                                         .arg(L)
                                                         .arg(v)
                                                         .arg(a)
                                                         .arg(f)
                                                         .arg(j[0])
                                                         .arg(j[1])))
                                << L << v << a << f << j[0] << j[1] << reachable;
                        }
    }
    void lineProfileKeepsTheLimits()
    {
        QFETCH(double, length);
        QFETCH(double, speed);
        QFETCH(double, acc);
        QFETCH(double, lowFreq);
        QFETCH(double, startSpeed);
        QFETCH(double, endSpeed);
        QFETCH(bool, reachable);
        // A slanted line, so that both axes move.
        const QPointF a(3, 2), b = a + QPointF(std::cos(0.5), std::sin(0.5)) * length;
        const KEdge edge = KEdge::makeLine(a, b);
        const QVector<QPointF> samples = sampleLineEdge(edge, speed, acc, startSpeed, endSpeed, lowFreq, kT);
        const double jerk = lowFreq * 10000.0;
        if (samples.isEmpty()) {
            // Nothing emitted: the line is covered in one step from the
            // start speed, so it must be short enough for that.
            QVERIFY2(length <= std::max(speed, startSpeed) * kT * 1.005, qPrintable(QString::number(length)));
            return;
        }
        QCOMPARE(samples.first(), a);
        const Figures f = measure(samples, a, b, startSpeed, endSpeed);
        QVERIFY(f.forward);
        QVERIFY2(f.dev < 1e-9, qPrintable(QString::number(f.dev)));
        QVERIFY2(f.step <= speed * 1.005, qPrintable(QString::number(f.step / speed)));
        if (!reachable)
            return; // the joins themselves break a limit: the line only has to be followed
        QVERIFY2(f.axisAcc <= acc * (1 + 1e-6), qPrintable(QString::number(f.axisAcc / acc)));
        QVERIFY2(f.axisJerk <= jerk * (1 + 1e-6), qPrintable(QString::number(f.axisJerk / jerk)));
        // The last step leaves at the end speed, within one jerk step.
        QVERIFY2(std::fabs(f.lastStep - endSpeed) <= jerk * kT * kT + 1e-9,
                 qPrintable(QString::number(f.lastStep) + " / " + QString::number(endSpeed)));
    }

    // Values no caller should pass: nothing, or points on the line, never a
    // point off it or a hang.
    void badValues_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("acc");
        QTest::addColumn<double>("lowFreq");
        QTest::addColumn<double>("startSpeed");
        QTest::addColumn<double>("endSpeed");
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        const double good[] = {10.0, 100.0, 3000.0, 100.0, 0.0, 0.0};
        const char *names[] = {"length", "speed", "acc", "factor", "start", "end"};
        const double bad[] = {nan, inf, -inf, 0.0, -5.0, 1e300};
        const char *badNames[] = {"nan", "inf", "-inf", "0", "-5", "1e300"};
        for (int column = 0; column < 6; ++column)
            for (int b = 0; b < 6; ++b) {
                double v[6];
                std::copy(good, good + 6, v);
                v[column] = bad[b];
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(names[column]).arg(badNames[b])))
                    << v[0] << v[1] << v[2] << v[3] << v[4] << v[5];
            }
    }
    void badValues()
    {
        QFETCH(double, length);
        QFETCH(double, speed);
        QFETCH(double, acc);
        QFETCH(double, lowFreq);
        QFETCH(double, startSpeed);
        QFETCH(double, endSpeed);
        const QPointF a(0, 0), b(std::isfinite(length) ? length : 10.0, 0);
        const KEdge edge = KEdge::makeLine(a, b);
        const QVector<QPointF> samples = sampleLineEdge(edge, speed, acc, startSpeed, endSpeed, lowFreq, kT);
        QVERIFY(samples.size() <= 2000000);
        for (const QPointF &p : samples) {
            QVERIFY2(std::isfinite(p.x()) && p.y() == 0.0, qPrintable(QString::number(p.x())));
            QVERIFY2(p.x() >= std::min(a.x(), b.x()) - 1e-9 && p.x() <= std::max(a.x(), b.x()) + 1e-9,
                     qPrintable(QString::number(p.x())));
        }
    }
};

QTEST_GUILESS_MAIN(TestQuickSamples)
#include "test_quicksamples.moc"
