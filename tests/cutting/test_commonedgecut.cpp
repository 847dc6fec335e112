// A nested sheet prepared by each common-edge command and then cut on the
// simulated card: the parts (a 3 x 3 grid of touching plates and, beside
// it, a plate with a hole touching a strip) are selected and run through the
// command as the window's button does, then cut as a Cut job. The laser's
// trace covers every edge of the drawing once: shared edges are not cut
// twice and nothing is cut off the drawing.

#include "action/kactiondispatch.h"
#include "mccsimclient.h"
#include "cutjobfixture.h"

#include <QTest>

#include <cmath>

using namespace cutjob;

namespace {

struct Seg
{
    QPointF a, b;
};

// The edges of the drawing: the sides of the plates, shared ones twice.
QList<Seg> sidesOf(const KEntityList &parts)
{
    QList<Seg> out;
    for (const KEntityHandle &e : parts)
        for (const KEdge &edge : e->contour(0.01))
            out.append({edge.startPoint(), edge.endPoint()});
    return out;
}

double distanceToTrace(const QPointF &q, const mccsim::Path &path)
{
    return path.size() == 1 ? std::hypot(q.x() - path[0].x, q.y() - path[0].y)
                            : mccsim::distanceToPath({q.x(), q.y()}, path);
}

double distanceToSides(const QPointF &q, const QList<Seg> &sides)
{
    double best = 1e300;
    for (const Seg &s : sides)
        best = std::min(best, mccsim::distanceToSegment({q.x(), q.y()}, {s.a.x(), s.a.y()}, {s.b.x(), s.b.y()}));
    return best;
}

} // namespace

class TestCommonEdgeCut : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(100);
        KUserSetting::instance()->setIsUseAdminMode(false);
    }

    void sheetCutOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("togetherSide") << "togetherSide";
        QTest::newRow("togSide") << "togSide";
        QTest::newRow("ctogSide") << "ctogSide";
    }

    void sheetCutOnce()
    {
        QFETCH(QString, command);
        KEntityList parts;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                parts.append(square(10 + 20 * i, 10 + 20 * j, 20));
        parts.append(square(90, 10, 40));
        const KEntityHandle hole = square(100, 20, 20);
        hole->setState(KEntity::NegativeState, true);
        parts.append(hole);
        parts.append(square(130, 10, 40));
        placeJob(parts);
        for (const KEntityHandle &e : parts)
            e->setState(KEntity::SelectedState, true);
        const QList<Seg> sides = sidesOf(parts);

        KActionDispatch *d = KActionDispatch::instance();
        d->clear();
        QMetaObject::invokeMethod(d, command.toLatin1().constData());
        QCOMPARE(d->count(), 1);
        for (const KEntityHandle &e : document()->entities())
            e->setState(KEntity::SelectedState, false);

        m_sim.clearTraces();
        m_sim.clearLog();
        QCOMPARE(runCutJob(), QString());
        const std::vector<mccsim::Path> trace = m_sim.laserTrace(1, 1);
        QVERIFY(!trace.empty());

        // Every side, sampled away from the corners, is traced exactly once.
        for (const Seg &s : sides) {
            const double len = QLineF(s.a, s.b).length();
            for (int k = 1; k < 20; ++k) {
                const QPointF q = s.a + (s.b - s.a) * (k / 20.0);
                if (len * std::min(k, 20 - k) / 20.0 < 0.3)
                    continue;
                int times = 0;
                for (const mccsim::Path &p : trace)
                    times += distanceToTrace(q, p) < 0.05 ? 1 : 0;
                QVERIFY2(times == 1, qPrintable(QString("%1: (%2, %3) cut %4 times")
                                                    .arg(command)
                                                    .arg(q.x())
                                                    .arg(q.y())
                                                    .arg(times)));
            }
        }
        // And the laser cut nothing else.
        for (const mccsim::Path &p : trace)
            for (const mccsim::P &q : p)
                QVERIFY2(distanceToSides(QPointF(q.x, q.y), sides) < 0.05,
                         qPrintable(QString("%1: cut at (%2, %3)").arg(command).arg(q.x).arg(q.y)));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
        d->clear();
    }
};

QTEST_GUILESS_MAIN(TestCommonEdgeCut)
#include "test_commonedgecut.moc"
