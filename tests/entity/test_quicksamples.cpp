// The quick sampler's line profiles (the jerk-limited step planner behind
// circle fly-cut groups) measured sample by sample from outside: the
// distance per period against the speed, the second and third differences
// of each axis against the acceleration and the jerk, the distance of each
// sample from the line, the length covered and the speed at the end. The
// joins count: the head arrives at the start speed and leaves at the end
// speed, so the samples are measured with the step before and after them.

#include "../geometry/outlines.h"
#include "entity/kcutpathinterpolation.h"
#include "settings/kusersetting.h"

#include <QRandomGenerator>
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

KEdge flagged(KEdge e, int flags)
{
    if (flags)
        e.setFlag(KEdge::Flag(flags), true);
    return e;
}

// A polyline as a cut path of lines; every third stretch of edges a link
// (a sub-path of its own), so the joins between sub-paths are measured too.
KCutPath linesOf(const outlines::Line &l)
{
    KCutPath path;
    for (size_t i = 1; i < l.size(); ++i)
        path.append(flagged(KEdge::makeLine(l[i - 1], l[i]), (i / 4) % 3 == 2 ? KEdge::Link : 0));
    return path;
}

// Lines and arcs in turn, each arc either continuing the heading of the
// edge before it or after a sharp corner.
KCutPath linesAndArcs(QRandomGenerator &rng)
{
    KCutPath path;
    QPointF at(rng.bounded(10.0), rng.bounded(10.0));
    double heading = rng.bounded(2 * M_PI);
    const int n = 3 + int(rng.bounded(8));
    for (int i = 0; i < n; ++i) {
        if (rng.bounded(3) == 0)
            heading += rng.bounded(2 * M_PI) - M_PI; // a corner
        if (i % 2 == 0) {
            const double len = rng.bounded(4) == 0 ? 0.05 + rng.bounded(0.3) : 0.5 + rng.bounded(10.0);
            const QPointF to = at + QPointF(len * std::cos(heading), len * std::sin(heading));
            path.append(KEdge::makeLine(at, to));
            at = to;
        } else {
            const double r = rng.bounded(4) == 0 ? 0.2 + rng.bounded(1.0) : 1.0 + rng.bounded(20.0);
            const double sweep = (rng.bounded(2) ? 1 : -1) * (0.1 + rng.bounded(2 * M_PI));
            // The centre on the left of the heading for a left turn.
            const double side = sweep > 0 ? M_PI / 2 : -M_PI / 2;
            const QPointF c = at + QPointF(r * std::cos(heading + side), r * std::sin(heading + side));
            const double start = std::atan2(at.y() - c.y(), at.x() - c.x());
            const KEdge arc = KEdge::makeArc(c, r, start, sweep);
            path.append(arc);
            at = arc.endPoint();
            heading += sweep;
        }
    }
    return path;
}

// A quick fly-cut of two circles of radius r, d apart: lead-in along the
// first circle's start tangent, the circle, a link to the second one, the
// circle and a lead-out, every join tangent.
KCutPath flyCutOfCircles(double r, double d)
{
    const QPointF a(0, -r), b(d, -r);
    return KCutPath{flagged(KEdge::makeLine(a - QPointF(2, 0), a), KEdge::Link | KEdge::Lead),
                    KEdge::makeArc(QPointF(0, 0), r, -M_PI / 2, 2 * M_PI), flagged(KEdge::makeLine(a, b), KEdge::Link),
                    KEdge::makeArc(QPointF(d, 0), r, -M_PI / 2, 2 * M_PI),
                    flagged(KEdge::makeLine(b, b + QPointF(2, 0)), KEdge::Link | KEdge::Lead)};
}

// The distance of a point from an edge, exactly: the nearest point of a
// line segment, or of an arc (its circle within the sweep, else an end).
double edgeDistance(const QPointF &p, const KEdge &e)
{
    auto dist = [](const QPointF &a, const QPointF &b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    const double ends = std::min(dist(p, e.startPoint()), dist(p, e.endPoint()));
    if (e.isArc()) {
        const QPointF d = p - e.centre();
        double t = std::atan2(d.y(), d.x()) - e.startAngle();
        if (e.sweep() < 0)
            t = -t;
        t = std::fmod(t, 2 * M_PI);
        if (t < 0)
            t += 2 * M_PI;
        if (t <= std::fabs(e.sweep()))
            return std::min(ends, std::fabs(std::hypot(d.x(), d.y()) - e.radius()));
        return ends;
    }
    const QPointF a = e.startPoint(), b = e.endPoint();
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0) : 0.0;
    return dist(p, QPointF(a.x() + t * dx, a.y() + t * dy));
}

struct ChainFigures
{
    double step = 0, axisAcc = 0, vectorAcc = 0, axisJerk = 0, vectorJerk = 0, dev = 0;
};

// All sub-paths' samples as one motion from rest at the path's start to
// rest at its end.
ChainFigures measureChain(const QVector<QVector<QPointF>> &out, const KCutPath &path)
{
    QVector<QPointF> p{path.first().startPoint()};
    for (const QVector<QPointF> &c : out)
        p += c;
    p.append(path.last().endPoint());
    p.append(path.last().endPoint());
    ChainFigures f;
    for (int k = 0; k < p.size(); ++k) {
        double best = std::numeric_limits<double>::max();
        for (const KEdge &e : path)
            best = std::min(best, edgeDistance(p[k], e));
        f.dev = std::max(f.dev, best);
        if (k >= 1)
            f.step = std::max(f.step, std::hypot(p[k].x() - p[k - 1].x(), p[k].y() - p[k - 1].y()) / kT);
        if (k >= 2) {
            const QPointF d = p[k] - 2 * p[k - 1] + p[k - 2];
            f.axisAcc = std::max({f.axisAcc, std::fabs(d.x()) / (kT * kT), std::fabs(d.y()) / (kT * kT)});
            f.vectorAcc = std::max(f.vectorAcc, std::hypot(d.x(), d.y()) / (kT * kT));
        }
        if (k >= 3) {
            const QPointF d = p[k] - 3 * p[k - 1] + 3 * p[k - 2] - p[k - 3];
            f.axisJerk = std::max({f.axisJerk, std::fabs(d.x()) / (kT * kT * kT), std::fabs(d.y()) / (kT * kT * kT)});
            f.vectorJerk = std::max(f.vectorJerk, std::hypot(d.x(), d.y()) / (kT * kT * kT));
        }
    }
    return f;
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
        const double lengths[] = {1e-7, 1e-4, 0.05, 0.3, 1.0, 4.0, 50.0};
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
                            // From rest to rest every length has a profile.
                            if (j[0] == 0 && j[1] == 0)
                                reachable = true;
                            // A join faster than the cruise is beyond the speed
                            // limit itself.
                            if (j[0] > v || j[1] > v)
                                reachable = false;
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
            // Refused: no profile between the two join speeds keeps the
            // limits. A row with room to spare must be planned.
            QVERIFY2(!reachable, "a reachable line was refused");
            return;
        }
        QCOMPARE(samples.first(), a);
        const Figures f = measure(samples, a, b, startSpeed, endSpeed);
        QVERIFY(f.forward);
        QVERIFY2(f.dev < 1e-9, qPrintable(QString::number(f.dev)));
        QVERIFY2(f.step <= speed * 1.005, qPrintable(QString::number(f.step / speed)));
        QVERIFY2(f.axisAcc <= acc * (1 + 1e-6), qPrintable(QString::number(f.axisAcc / acc)));
        QVERIFY2(f.axisJerk <= jerk * (1 + 1e-6), qPrintable(QString::number(f.axisJerk / jerk)));
        // The last step leaves at the end speed, within one jerk step.
        QVERIFY2(std::fabs(f.lastStep - endSpeed) <= jerk * kT * kT + 1e-9,
                 qPrintable(QString::number(f.lastStep) + " / " + QString::number(endSpeed)));
    }

    // Whole paths through the quick sampler at the cutter's defaults
    // (acceleration 3000 mm/s2, factor 100, quick speed 100 mm/s): random
    // turns, text-like outlines of tiny segments and sharp corners, lines
    // and arcs with corners and tangent joins, and fly-cuts of circles, at
    // 10 to 300 mm/s; and lines and arcs on other machines. Every sample is
    // measured against the limits, the joins between sub-paths included.
    void everyPathKeepsTheLimits_data()
    {
        QTest::addColumn<KCutPath>("path");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("quickSpeed");
        QTest::addColumn<double>("acc");
        QTest::addColumn<double>("factor");
        QRandomGenerator rng(20261228);
        const double speeds[] = {10, 20, 35, 50, 80, 120, 160, 200, 250, 300};
        for (int i = 0; i < 60; ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 random turns at %2 mm/s").arg(i).arg(speeds[i % 10])))
                << linesOf(outlines::randomTurns(rng)) << speeds[i % 10] << 100.0 << 3000.0 << 100.0;
        for (int i = 0; i < 20; ++i) {
            const double h = 2 + rng.bounded(8.0);
            QTest::newRow(qPrintable(QStringLiteral("%1 text of %2 mm at %3 mm/s").arg(i).arg(h).arg(speeds[i % 10])))
                << linesOf(outlines::glyph(rng, h)) << speeds[i % 10] << 100.0 << 3000.0 << 100.0;
        }
        for (int i = 0; i < 30; ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 lines and arcs at %2 mm/s").arg(i).arg(speeds[i % 10])))
                << linesAndArcs(rng) << speeds[i % 10] << (i % 3 == 0 ? 300.0 : 100.0) << 3000.0 << 100.0;
        // Other machines: slow and fast accelerations, soft and stiff jerk.
        const double others[][2] = {{300, 10}, {1000, 100}, {8000, 1000}, {20000, 1000}};
        for (int i = 0; i < 20; ++i) {
            const double *o = others[i % 4];
            QTest::newRow(qPrintable(QStringLiteral("%1 lines and arcs at %2 mm/s, %3 mm/s2, factor %4")
                                         .arg(i)
                                         .arg(speeds[i % 10])
                                         .arg(o[0])
                                         .arg(o[1])))
                << linesAndArcs(rng) << speeds[i % 10] << 100.0 << o[0] << o[1];
        }
        for (double r : {0.3, 2.0, 5.0, 20.0})
            for (double d : {2 * r + 0.01, 2 * r + 10})
                for (double v : {10.0, 100.0, 300.0})
                    QTest::newRow(qPrintable(QStringLiteral("fly-cut of radius %1, %2 apart, at %3 mm/s").arg(r).arg(d).arg(v)))
                        << flyCutOfCircles(r, d) << v << 100.0 << 3000.0 << 100.0;
        // Edges of a micrometre and less between corners.
        QTest::newRow("tiny edges between corners")
            << KCutPath{KEdge::makeLine(QPointF(0, 0), QPointF(5, 0)), KEdge::makeLine(QPointF(5, 0), QPointF(5, 1e-7)),
                        KEdge::makeLine(QPointF(5, 1e-7), QPointF(5 - 1e-6, 1e-7)),
                        KEdge::makeLine(QPointF(5 - 1e-6, 1e-7), QPointF(5, 5))}
            << 100.0 << 100.0 << 3000.0 << 100.0;
        // Joins at a quick speed above the cutting speed.
        QTest::newRow("fly-cut, quick speed over the cutting speed") << flyCutOfCircles(5, 20) << 30.0 << 100.0 << 3000.0 << 100.0;
    }
    void everyPathKeepsTheLimits()
    {
        QFETCH(KCutPath, path);
        QFETCH(double, speed);
        QFETCH(double, quickSpeed);
        QFETCH(double, acc);
        QFETCH(double, factor);
        KUserSetting::instance()->setCircleFlyCutUseQuickInterpSpeed(quickSpeed);
        const double jerk = factor * 1e4;
        const QVector<QVector<QPointF>> out = sampleCutPathPoints(path, speed, acc, factor, kT);
        QCOMPARE(out.size(), splitCutPathByLinkFlag(path).size());
        const ChainFigures f = measureChain(out, path);
        qInfo("speed %.4f x, axis acceleration %.4f x, vector acceleration %.4f x, axis jerk %.4f x, vector jerk %.4f x, "
              "deviation %.2g",
              f.step / speed, f.axisAcc / acc, f.vectorAcc / acc, f.axisJerk / jerk, f.vectorJerk / jerk, f.dev);
        QVERIFY2(f.step <= speed * 1.005, qPrintable(QString::number(f.step / speed)));
        QVERIFY2(f.axisAcc <= acc * (1 + 1e-6), qPrintable(QString::number(f.axisAcc / acc)));
        QVERIFY2(f.vectorAcc <= acc * (1 + 1e-6), qPrintable(QString::number(f.vectorAcc / acc)));
        QVERIFY2(f.axisJerk <= jerk * (1 + 1e-6), qPrintable(QString::number(f.axisJerk / jerk)));
        QVERIFY2(f.dev <= 1e-9, qPrintable(QString::number(f.dev)));
        // The samples end where the path ends, at rest.
        const QPointF end = out.last().last();
        QVERIFY2(std::hypot(end.x() - path.last().endPoint().x(), end.y() - path.last().endPoint().y()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2").arg(end.x()).arg(end.y())));
    }

    // Paths no caller should pass: nothing, or finite points on the path,
    // one vector per sub-path, never a crash or a hang.
    void oddPaths_data()
    {
        QTest::addColumn<KCutPath>("path");
        QTest::addColumn<bool>("refused");
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        const KEdge ab = KEdge::makeLine(QPointF(0, 0), QPointF(5, 0));
        QTest::newRow("empty") << KCutPath() << false;
        QTest::newRow("zero-length edges only")
            << KCutPath{KEdge::makePoint(QPointF(1, 1)), KEdge::makePoint(QPointF(1, 1))} << false;
        QTest::newRow("the same edge twice (a jump back)") << KCutPath{ab, ab} << false;
        QTest::newRow("a gap between edges") << KCutPath{ab, KEdge::makeLine(QPointF(6, 0), QPointF(9, 0))} << false;
        QTest::newRow("arc of a nanometre") << KCutPath{KEdge::makeArc(QPointF(0, 0), 1e-9, 0, 2 * M_PI)} << false;
        QTest::newRow("arc of no sweep") << KCutPath{KEdge::makeArc(QPointF(0, 0), 5, 0, 0), ab} << false;
        QTest::newRow("arc of a huge radius") << KCutPath{KEdge::makeArc(QPointF(0, 0), 1e12, 0, 1e-12)} << false;
        QTest::newRow("a line of 10^7 mm") << KCutPath{KEdge::makeLine(QPointF(0, 0), QPointF(1e7, 0))} << true;
        QTest::newRow("nan point") << KCutPath{ab, KEdge::makeLine(QPointF(5, 0), QPointF(nan, 0))} << true;
        QTest::newRow("infinite point") << KCutPath{KEdge::makeLine(QPointF(0, 0), QPointF(inf, 0))} << true;
        QTest::newRow("infinite radius") << KCutPath{KEdge::makeArc(QPointF(0, 0), inf, 0, 1)} << true;
    }
    void oddPaths()
    {
        QFETCH(KCutPath, path);
        QFETCH(bool, refused);
        KUserSetting::instance()->setCircleFlyCutUseQuickInterpSpeed(100);
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        const QVector<QVector<QPointF>> out = sampleCutPathPoints(path, 100, 3000, 100, kT);
        if (refused) {
            QVERIFY(out.isEmpty());
            return;
        }
        QCOMPARE(out.size(), splitCutPathByLinkFlag(path).size());
        for (const QVector<QPointF> &c : out)
            for (const QPointF &p : c) {
                double best = std::numeric_limits<double>::max();
                for (const KEdge &e : path)
                    best = std::min(best, edgeDistance(p, e));
                QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()) && best < 1e-6,
                         qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
            }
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
