// The PC smoother's samples measured one by one from outside: the distance
// travelled per period against the speed, the second and third differences
// of each axis against the acceleration and jerk limits, and the distance
// of each sample from the input path, over random-turn outlines, text-like
// outlines of tiny segments and sharp corners, and zig-zags, at 10 to 300
// mm/s with the cutter's default settings.

#include "geometry/kpathsmoother.h"
#include "outlines.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

// Lets a list of polylines be a column of the test table; addColumn() and QFETCH need the type
// known to Qt. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<KPolyline>)

namespace {

// Used both to build the smoother and to turn differences into speeds, so the two cannot drift
// apart.
constexpr double kT = 0.001;

double segDist(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    // A segment of length zero, as left by a repeated point, is measured as its first point;
    // otherwise the foot is held between the ends.
    const double t = l2 > 0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x() - a.x() - t * dx, p.y() - a.y() - t * dy);
}

// The path the head is asked to follow: the polylines joined, the moves
// between them included.
KPolyline joined(const std::vector<KPolyline> &lines)
{
    KPolyline out;
    for (const KPolyline &l : lines)
        out.insert(out.end(), l.begin(), l.end());
    return out;
}

double deviation(const QPointF &p, const KPolyline &path)
{
    // Stays at the largest double if the path has fewer than two points, which no bound accepts.
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < path.size(); ++i)
        best = std::min(best, segDist(p, path[i - 1], path[i]));
    return best;
}

// The worst values over a whole run, in mm and seconds. Acceleration is kept per axis and as a
// vector, since the vector can be up to sqrt(2) times the larger axis.
struct Figures
{
    double step = 0, axisAcc = 0, vectorAcc = 0, axisJerk = 0, dev = 0;
};

Figures measure(const std::vector<KPolyline> &out, const KPolyline &path)
{
    KPolyline p = joined(out);
    Figures f;
    for (size_t k = 0; k < p.size(); ++k) {
        f.dev = std::max(f.dev, deviation(p[k], path));
        // A difference of order n needs n earlier samples, hence the guards at 1, 2 and 3. The
        // standstill before the first sample is not part of the measurement.
        if (k >= 1)
            f.step = std::max(f.step, std::hypot(p[k].x() - p[k - 1].x(), p[k].y() - p[k - 1].y()) / kT);
        if (k >= 2) {
            // Positions 0, 0.001 and 0.003 give 0.003 - 0.002 + 0 = 0.001, which divided by kT
            // squared is 1000 mm/s2.
            const double ax = p[k].x() - 2 * p[k - 1].x() + p[k - 2].x();
            const double ay = p[k].y() - 2 * p[k - 1].y() + p[k - 2].y();
            f.axisAcc = std::max({f.axisAcc, std::fabs(ax) / (kT * kT), std::fabs(ay) / (kT * kT)});
            f.vectorAcc = std::max(f.vectorAcc, std::hypot(ax, ay) / (kT * kT));
        }
        if (k >= 3) {
            const double jx = p[k].x() - 3 * p[k - 1].x() + 3 * p[k - 2].x() - p[k - 3].x();
            const double jy = p[k].y() - 3 * p[k - 1].y() + 3 * p[k - 2].y() - p[k - 3].y();
            f.axisJerk = std::max({f.axisJerk, std::fabs(jx) / (kT * kT * kT), std::fabs(jy) / (kT * kT * kT)});
        }
    }
    return f;
}

} // namespace

class TestSmoothedSamples : public QObject
{
    Q_OBJECT

private slots:
    void everySampleKeepsTheLimits_data()
    {
        QTest::addColumn<std::vector<KPolyline>>("lines");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("acceleration");
        QRandomGenerator rng(20261227);
        const double speeds[] = {10, 20, 35, 50, 80, 120, 160, 200, 250, 300};
        const double accs[] = {1000, 3000, 8000};
        for (int i = 0; i < 60; ++i) {
            const double v = speeds[i % 10];
            // The speed changes with each row and the acceleration after every ten, so 60 rows
            // cover the 30 pairs twice. Row 37 gets 200 mm/s, 1000 mm/s2 and text; row 67 would
            // repeat it, just as row 7 does.
            const double a = accs[(i / 10) % 3];
            std::vector<KPolyline> lines;
            QString kind;
            if (i % 3 == 0) {
                kind = QStringLiteral("random turns");
                lines.push_back(outlines::randomTurns(rng));
                if (rng.bounded(2))
                    lines.push_back(outlines::randomTurns(rng));
            } else if (i % 3 == 1) {
                kind = QStringLiteral("text");
                const double h = 2 + rng.bounded(8.0);
                for (int g = 0; g < 1 + int(rng.bounded(3)); ++g) {
                    // Each glyph is moved right by g times its height, so the letters stand side
                    // by side and the head has to cross between them.
                    KPolyline l = outlines::glyph(rng, h);
                    for (QPointF &q : l)
                        q += QPointF(g * h, 0);
                    lines.push_back(l);
                }
            } else {
                kind = QStringLiteral("zig-zag");
                lines.push_back(outlines::zigzag(0.2 + rng.bounded(3.0), 0.2 + rng.bounded(3.0), 4 + int(rng.bounded(20))));
            }
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 at %3 mm/s, %4 mm/s2").arg(i).arg(kind).arg(v).arg(a)))
                << lines << v << a;
        }
        // Two corners 0.2 mm apart: a step and a narrow U.
        for (double v : {10.0, 50.0, 150.0, 300.0}) {
            // The text "0.2 mm" in the name is read by the test to choose the wider bound for
            // these rows, so it must stay in both names.
            QTest::newRow(qPrintable(QStringLiteral("step of 0.2 mm at %1 mm/s").arg(v)))
                << std::vector<KPolyline>{{QPointF(0, 0), QPointF(10, 0), QPointF(10, 0.2), QPointF(20, 0.2)}} << v
                << 3000.0;
            QTest::newRow(qPrintable(QStringLiteral("U of 0.2 mm at %1 mm/s").arg(v)))
                << std::vector<KPolyline>{{QPointF(0, 0), QPointF(10, 0), QPointF(10, 0.2), QPointF(0, 0.2)}} << v
                << 3000.0;
        }
    }
    void everySampleKeepsTheLimits()
    {
        QFETCH(std::vector<KPolyline>, lines);
        QFETCH(double, speed);
        QFETCH(double, acceleration);
        // The cutter's defaults: corner precision 0.05, curve precision 100
        // and low-frequency factor 100, clamped by the smoother.
        const KPathSmoother sm(speed, acceleration, 0.05, 100, 100, kT);
        const bool cancel = false;
        const std::vector<KPolyline> out = sm.solve(lines, cancel);
        QVERIFY(!out.empty());
        const KPolyline path = joined(lines);
        const Figures f = measure(out, path);
        // The jerk limit is the factor in units of 10000 with five percent on top: a factor of 20
        // allows 210000 mm/s3.
        const double jerk = 1.05 * 10000.0 * sm.jerkFactor();
        // Logged before the checks, so a failing row still shows all its figures.
        qInfo("speed %.4f x, axis acceleration %.3f x, vector acceleration %.3f x, axis jerk %.3f x, deviation %.4f",
              f.step / speed, f.axisAcc / acceleration, f.vectorAcc / acceleration, f.axisJerk / jerk, f.dev);
        QVERIFY2(f.step <= speed * 1.005, qPrintable(QString::number(f.step / speed)));
        // Each axis may reach 1.5 times the set acceleration. The vector value is only logged.
        QVERIFY2(f.axisAcc <= 1.5 * acceleration * (1 + 1e-9), qPrintable(QString::number(f.axisAcc / acceleration)));
        QVERIFY2(f.axisJerk <= jerk * (1 + 1e-9), qPrintable(QString::number(f.axisJerk / jerk)));
        const bool twoCorners = QByteArray(QTest::currentDataTag()).contains("0.2 mm");
        // Where two corners lie 0.2 mm apart the bound is 0.065. Elsewhere the larger tolerance
        // counts, since a sample may belong to a corner or to a fitted curve.
        const double bound = twoCorners ? 0.065 : std::max(sm.cornerTolerance(), sm.curveTolerance());
        QVERIFY2(f.dev <= bound, qPrintable(QString::number(f.dev)));
        QCOMPARE(joined(out).back(), path.back());
    }
};

QTEST_GUILESS_MAIN(TestSmoothedSamples)
#include "test_smoothedsamples.moc"
