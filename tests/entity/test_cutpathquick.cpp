// Quick interpolation of circle fly-cut groups: the step planner, line and
// arc sampling, and the groups of a path with cooling pauses.

#include "entity/kcutpathinterpolation.h"
#include "settings/kusersetting.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

KEdge line(double x0, double y0, double x1, double y1, int flags = 0)
{
    KEdge e = KEdge::makeLine(QPointF(x0, y0), QPointF(x1, y1));
    if (flags)
        e.setFlag(KEdge::Flag(flags), true);
    return e;
}

KEdge coolPoint(double x, double y)
{
    KEdge e = KEdge::makePoint(QPointF(x, y));
    e.setFlag(KEdge::CoolPoint, true);
    return e;
}

double sum(const std::vector<double> &v)
{
    double s = 0;
    for (double e : v)
        s += e;
    return s;
}

double travelled(const QVector<QVector<QPointF>> &curves)
{
    double s = 0;
    const QPointF *prev = nullptr;
    for (const auto &c : curves)
        for (const QPointF &p : c) {
            if (prev)
                s += std::hypot(p.x() - prev->x(), p.y() - prev->y());
            prev = &p;
        }
    return s;
}

KSpeedStepPlanner planner(double speed, double start, double end)
{
    const double T = 0.001;
    KSpeedStepPlanner p;
    p.maxStep = speed * T;
    p.accStep = 3000 * T * T;
    p.jerkUp = p.jerkDown = 100 * 1e4 * T * T * T;
    p.startStep = start * T;
    p.endStep = end * T;
    return p;
}

} // namespace

class TestCutPathQuick : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KUserSetting::instance()->setCircleFlyCutUseQuickInterpSpeed(100);
    }

    void stepPlanner_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("keepsCruise");
        QTest::newRow("long, rest to rest") << 50.0 << 0.0 << 0.0 << true;
        QTest::newRow("too short for the ramps") << 0.3 << 0.0 << 0.0 << false;
        QTest::newRow("from the cruise speed") << 5.0 << 100.0 << 0.0 << true;
        QTest::newRow("cruise to cruise") << 2.0 << 100.0 << 100.0 << true;
    }
    void stepPlanner()
    {
        QFETCH(double, length);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(bool, keepsCruise);
        KSpeedStepPlanner p = planner(100, start, end);
        p.plan(length);
        QCOMPARE(p.maxStep == 0.1, keepsCruise);
        QVERIFY(p.maxStep <= 0.1);
        QVERIFY(p.steps.size() >= 4);
        // The leftover is spread as a smooth bump: the steps add up to the length.
        QVERIFY2(std::fabs(sum(p.steps) - length) < 1e-9, qPrintable(QString::number(sum(p.steps) - length)));
        for (double s : p.steps)
            QVERIFY(s > -1e-12 && s <= 0.1 * 1.05);
        KSpeedStepPlanner none = planner(100, 0, 0);
        none.plan(0);
        none.plan(-3);
        QVERIFY(none.steps.empty());
        QVERIFY(planner(100, 0, 0).accelerationSteps(0.1).empty());
    }

    void lineEdges()
    {
        const KEdge e = line(0, 0, 20, 0);
        const QVector<QPointF> pts = sampleLineEdge(e, 100, 3000, 0, 0, 100, 0.001);
        QVERIFY(pts.size() > 200);
        QCOMPARE(pts.first(), QPointF(0, 0));
        for (int i = 1; i < pts.size(); ++i) {
            QVERIFY(pts[i].x() >= pts[i - 1].x());
            QCOMPARE(pts[i].y(), 0.0);
        }
        // The end point is left to the next edge; it starts from rest.
        QVERIFY(pts.last().x() < 20);
        QVERIFY(pts[1].x() < 0.01);
        // Too short for two steps: nothing.
        QVERIFY(sampleLineEdge(line(0, 0, 0.0001, 0), 100, 3000, 100, 100, 100, 0.001).isEmpty());
    }

    void arcsAndSubPaths()
    {
        // A lead-in along the arc's start tangent, the arc, a link along its
        // end tangent and a line after a corner; stiff enough (factor 1000)
        // for the arc to keep the quick speed from join to join.
        const KEdge arc = KEdge::makeArc(QPointF(0, 0), 10, 0, M_PI);
        const KCutPath path{line(10, -5, 10, 0), arc, line(-10, 0, -10, -10, KEdge::Link), line(-10, -10, -20, -10)};
        QCOMPARE(splitCutPathByLinkFlag(path).size(), 3);
        QVERIFY(splitCutPathByLinkFlag(KCutPath()).isEmpty());
        const auto out = sampleCutPathPoints(path, 150, 3000, 1000, 0.001);
        QCOMPARE(out.size(), 3);
        // The arc at the quick speed: equal chords of at least 0.1 mm, the
        // smallest such that divide it into whole steps; its end not emitted.
        QVector<QPointF> a;
        for (const QPointF &p : out[0])
            if (p.y() >= 0)
                a.append(p);
        const double n = std::floor(10 * M_PI / 0.1);
        QCOMPARE(a.size(), int(n));
        QCOMPARE(a.first(), arc.startPoint());
        const double spacing = 2 * 10 * std::sin((10 * M_PI / n) / 10 / 2);
        for (int i = 1; i < a.size(); ++i)
            QVERIFY(std::fabs(std::hypot(a[i].x() - a[i - 1].x(), a[i].y() - a[i - 1].y()) - spacing) < 1e-9);
        // The link starts at the arc's speed (within a jerk step); the head
        // stops at the corner after it and at the end of the last sub-path.
        const QPointF d0 = out[1][1] - out[1][0];
        QVERIFY(std::fabs(std::hypot(d0.x(), d0.y()) - spacing) < 0.01);
        const QPointF d1 = out[1].last() - out[1][out[1].size() - 2];
        QVERIFY(std::hypot(d1.x(), d1.y()) < 0.001);
        const QVector<QPointF> &last = out[2];
        const QPointF d2 = last[last.size() - 1] - last[last.size() - 2];
        QVERIFY(std::hypot(d2.x(), d2.y()) < 0.001);
    }

    // A path with a cooling pause is travelled once: each group samples its
    // own runs, and every curve has its laser flag.
    void coolingPauseTravelledOnce()
    {
        const KCutPath path{line(0, 0, 10, 0), line(10, 0, 20, 0, KEdge::Link), line(20, 0, 30, 0), coolPoint(30, 0),
                            line(30, 0, 40, 0)};
        const KInterpCurse c = interpolateCutPath(true, path, nullptr, 100, 3000, true, 100);
        QCOMPARE(c.curves.size(), c.laserOff.size());
        QCOMPARE(c.laserOff, (QList<bool>{false, true, false, true, false}));
        QCOMPARE(c.curves[3], (QVector<QPointF>{QPointF(30, 0), QPointF(30, 0)}));
        const double d = travelled(c.curves);
        QVERIFY2(d > 39 && d <= 40 + 1e-9, qPrintable(QString::number(d)));
        for (const auto &curve : c.curves)
            for (const QPointF &p : curve)
                QVERIFY(p.x() >= 0 && p.x() <= 40);
    }

    void refusals_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("acc");
        QTest::addColumn<double>("lowFreq");
        QTest::addColumn<double>("quickSpeed");
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        QTest::newRow("nan speed") << nan << 3000.0 << 100.0 << 100.0;
        QTest::newRow("zero speed") << 0.0 << 3000.0 << 100.0 << 100.0;
        QTest::newRow("inf acc") << 100.0 << inf << 100.0 << 100.0;
        QTest::newRow("zero acc") << 100.0 << 0.0 << 100.0 << 100.0;
        QTest::newRow("nan factor") << 100.0 << 3000.0 << nan << 100.0;
        QTest::newRow("no quick speed") << 100.0 << 3000.0 << 100.0 << 0.0;
        QTest::newRow("nan quick speed") << 100.0 << 3000.0 << 100.0 << nan;
        QTest::newRow("crawling quick speed") << 100.0 << 3000.0 << 100.0 << 1e-9;
        QTest::newRow("tiny acceleration") << 100.0 << 1e-6 << 100.0 << 100.0;
    }
    void refusals()
    {
        QFETCH(double, speed);
        QFETCH(double, acc);
        QFETCH(double, lowFreq);
        QFETCH(double, quickSpeed);
        KUserSetting::instance()->setCircleFlyCutUseQuickInterpSpeed(quickSpeed);
        const KCutPath path{KEdge::makeArc(QPointF(0, 0), 10, 0, M_PI), line(-10, 0, -20, 0)};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(sampleCutPathPoints(path, speed, acc, lowFreq, 0.001).isEmpty());
    }

    void hugePathRefused()
    {
        const KCutPath path{line(0, 0, 1e9, 0)};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(sampleCutPathPoints(path, 100, 3000, 100, 0.001).isEmpty());
        const KCutPath bad{line(0, 0, std::numeric_limits<double>::quiet_NaN(), 0)};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(sampleCutPathPoints(bad, 100, 3000, 100, 0.001).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCutPathQuick)
#include "test_cutpathquick.moc"
