// Fly-cut groups made by the editing commands and cut on the simulated card:
// every member traced with the laser on exactly once, the laser off on every
// flight between members, no flight across a blocking circle in the safe
// mode, and the estimated cut time of a fly-cut grid against piercing each
// hole on its own.
#include "action/kactiondispatch.h"
#include "action/kflycutcircles.h"
#include "cutting/kcutestimate.h"
#include "cutting/kcutter.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitygroup.h"
#include "settings/kmessageservice.h"
#include "entity/kentities.h"
#include "cutjobfixture.h"

#include <QTest>

#include <cmath>

namespace {

struct Hole
{
    double x, y, r;
};

QList<Hole> grid(int n, double pitch, double r)
{
    QList<Hole> out;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            out.append({20 + col * pitch, 20 + row * pitch, r});
    return out;
}

// Laser-on length traced along each shape, and the length traced on none.
struct Coverage
{
    QVector<double> perShape;
    double offShapes = 0.0;
};

bool onPath(const KCutPath &path, const mccsim::P &p, double tol)
{
    const KCutPathPosition at = path.nearestPosition(QPointF(p.x, p.y));
    return at.found && QLineF(at.point, QPointF(p.x, p.y)).length() <= tol;
}

Coverage coverage(const std::vector<mccsim::Path> &traced, const QList<KCutPath> &shapes, double tol)
{
    Coverage c;
    c.perShape.fill(0.0, shapes.size());
    for (const mccsim::Path &path : traced) {
        for (size_t k = 1; k < path.size(); ++k) {
            const double len = std::hypot(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y);
            int on = -1;
            for (int i = 0; i < shapes.size() && on < 0; ++i)
                if (onPath(shapes[i], path[k - 1], tol) && onPath(shapes[i], path[k], tol))
                    on = i;
            if (on >= 0)
                c.perShape[on] += len;
            else
                c.offShapes += len;
        }
    }
    return c;
}

KCutPath circlePath(const Hole &h)
{
    return KCutPath{KEdge::makeArc(QPointF(h.x, h.y), h.r, 0.0, 2 * M_PI)};
}

KEntityList placeHoles(const QList<Hole> &holes)
{
    cutjob::clearDocument();
    KEntityList out;
    int n = 1;
    for (const Hole &h : holes) {
        KEntityHandle e = cutjob::circle(h.x, h.y, h.r);
        e->order = n++;
        e->setState(KEntity::SelectedState, true);
        cutjob::document()->addEntity(e, true);
        out.append(e);
    }
    return out;
}

// What the job cuts of the drawing, as the cutting manager flattens it.
KEntityList jobEntities()
{
    KEntityList out;
    for (const KEntityHandle &e : cutjob::document()->orderedEntities())
        out.append(flattenEntity(e, true, false));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Hole)
Q_DECLARE_METATYPE(QList<Hole>)

using namespace cutjob;

class TestFlyCutJob : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Cuts the drawing; every shape traced once with the laser on (within
    // 3 % of its length) and almost nothing traced away from the shapes.
    void cutAndCheck(const QList<KCutPath> &shapes)
    {
        m_sim.clearTraces();
        m_sim.clearLog();
        QCOMPARE(runCutJob(), QString());
        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        QVERIFY(!traced.empty());
        const Coverage c = coverage(traced, shapes, 0.05);
        for (int i = 0; i < shapes.size(); ++i) {
            const double full = shapes[i].length();
            QVERIFY2(c.perShape[i] > 0.97 * full && c.perShape[i] < 1.03 * full,
                     qPrintable(QString("shape %1: %2 of %3").arg(i).arg(c.perShape[i]).arg(full)));
        }
        // The laser is off on every flight: nothing traced away from the shapes.
        QVERIFY2(c.offShapes < 0.5, qPrintable(QString::number(c.offShapes)));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        KMessageService::setScripted({});
        KUserSetting *s = KUserSetting::instance();
        s->setIsMicroJointFlyCut(false);
        s->setCutLowFreq(100);
        s->setIsUseAdminMode(false);
        s->setCircleFlyCutIsSort(false);
        s->setCircleFlyCutIsFuzzyRecog(false);
        s->setCircleFlyCutIsUseQuickInterp(false);
        setLineSpeed(100);
    }

    void cutFlyCutHoles_data()
    {
        QTest::addColumn<QList<Hole>>("holes");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<double>("maxSpacing");
        QTest::newRow("10 x 10 grid") << grid(10, 10, 2) << false << 1000.0;
        QTest::newRow("10 x 10 grid, rows split by spacing") << grid(10, 10, 2) << false << 15.0;
        // the flight from the second to the third hole would cross the last one
        QTest::newRow("blocking circle, safe")
            << QList<Hole>{{20, 20, 2}, {30, 20, 2}, {50, 20, 2}, {60, 20, 2}, {40, 20, 4}} << true << 1000.0;
    }
    void cutFlyCutHoles()
    {
        QFETCH(QList<Hole>, holes);
        QFETCH(bool, safe);
        QFETCH(double, maxSpacing);
        KUserSetting::instance()->setCircleFlyCutIsDoSafe(safe);
        KUserSetting::instance()->setCircleFlyCutMaxSpacing(maxSpacing);
        placeHoles(holes);
        KActionDispatch::instance()->circleFlyCut();
        const KEntityList all = document()->entities();
        QCOMPARE(all.size(), 1);
        QVERIFY(all.first()->testState(KEntity::FlyCutPatternState));
        const KEntityList units = jobEntities();
        QVERIFY(!units.isEmpty());

        // No flight of a chain crosses a hole (in the safe mode the split
        // keeps the blocking one out of every flight).
        KEntityList circles;
        for (const Hole &h : holes)
            circles.append(circle(h.x, h.y, h.r));
        for (const KEntityHandle &u : units) {
            for (const KEdge &e : u->computeCutPath(0.01)) {
                if (!e.hasFlag(KEdge::Link))
                    continue;
                if (safe)
                    QVERIFY(!flightHitsContour(circles, QLineF(e.startPoint(), e.endPoint())));
            }
        }

        QList<KCutPath> shapes;
        for (const Hole &h : holes)
            shapes.append(circlePath(h));
        cutAndCheck(shapes);
    }

    // Straight edges, slots and a mixed selection: every shape traced once
    // with the laser on, nothing traced on the flights.
    void cutOtherShapes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        QTest::newRow("grid of rectangles, line fly-cut") << "lineFlyCut" << "rectangles";
        QTest::newRow("slots in two rows, runway fly-cut") << "runwayFlyCut" << "slots";
        QTest::newRow("circles and rectangles, circle fly-cut") << "circleFlyCut" << "mixed";
    }
    void cutOtherShapes()
    {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        KUserSetting *s = KUserSetting::instance();
        s->setRectFlyCutStartType(0);
        s->setRectFlyCutDisTol(1);
        s->setRectFlyCutCornerJoinTol(30);
        s->setCircleFlyCutMaxSpacing(1000);
        s->setCircleFlyCutIsDoSafe(false);
        KEntityList shapes;
        if (kind == "rectangles" || kind == "mixed") {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    const double x = 20 + c * 15.0, y = 20 + r * 15.0;
                    if (kind == "rectangles") {
                        shapes << line(QPointF(x, y), QPointF(x + 10, y)) << line(QPointF(x + 10, y), QPointF(x + 10, y + 6))
                               << line(QPointF(x + 10, y + 6), QPointF(x, y + 6)) << line(QPointF(x, y + 6), QPointF(x, y));
                    } else {
                        shapes << square(x, y, 8) << circle(x + 4, y + 4 + 60, 2);
                    }
                }
        } else {
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) {
                    const double x = 20 + c * 20.0, y = 20 + r * 10.0;
                    KEntityHandle e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
                        KBulgeVertex(x, y - 2, 0), KBulgeVertex(x + 10, y - 2, 1), KBulgeVertex(x + 10, y + 2, 0),
                        KBulgeVertex(x, y + 2, 1), KBulgeVertex(x, y - 2, 0)});
                    e->setLayer(1, false);
                    shapes << e;
                }
        }
        clearDocument();
        int n = 1;
        QList<KCutPath> paths;
        for (const KEntityHandle &e : shapes) {
            e->order = n++;
            e->setState(KEntity::SelectedState, true);
            document()->addEntity(e, true);
            paths.append(e->computeCutPath(0.01));
        }
        QVERIFY(QMetaObject::invokeMethod(KActionDispatch::instance(), command.toLatin1().constData()));
        QVERIFY(document()->entities().size() < shapes.size());
        cutAndCheck(paths);
    }

    // The estimated time of the fly-cut 10 x 10 grid against the same holes
    // pierced and cut one by one.
    void cutTimeAgainstPiercing()
    {
        KUserSetting::instance()->setCircleFlyCutIsDoSafe(false);
        KUserSetting::instance()->setCircleFlyCutMaxSpacing(1000);
        const KEntityList holes = placeHoles(grid(10, 10, 2));
        KProcessParameterData p = KProcessParameter::instance()->snapshot();
        p.lineSpeed[1] = 100;
        // one piercing stage of 300 ms
        p.punchLevel[1] = 1;
        p.stopTime1[1] = 300;
        const GetEstimateTime::Options o = GetEstimateTime::Options::fromSettings();
        const KEntityList single = jobEntities();
        const GetEstimateTime::Result each = GetEstimateTime::estimate(cloneEntityList(single), single, p, o, nullptr);
        KActionDispatch::instance()->circleFlyCut();
        const KEntityList fly = jobEntities();
        const GetEstimateTime::Result flown = GetEstimateTime::estimate(cloneEntityList(fly), fly, p, o, nullptr);
        QVERIFY(each.completed && flown.completed);
        const ExpectParam &a = each.totals;
        const ExpectParam &b = flown.totals;
        const double tEach = a.cutSeconds + a.emptyMoveSeconds + a.pierceSeconds;
        const double tFly = b.cutSeconds + b.emptyMoveSeconds + b.pierceSeconds;
        qInfo("pierce each hole: %d pierces, %.2f s (cut %.2f, moves %.2f, pierce %.2f)", a.pierceCount, tEach,
              a.cutSeconds, a.emptyMoveSeconds, a.pierceSeconds);
        qInfo("fly-cut:          %d pierces, %.2f s (cut %.2f, moves %.2f, pierce %.2f)", b.pierceCount, tFly,
              b.cutSeconds, b.emptyMoveSeconds, b.pierceSeconds);
        QCOMPARE(a.pierceCount, 100);
        QVERIFY(b.pierceCount < a.pierceCount);
        QVERIFY(tFly < tEach);
        QVERIFY(b.pierceSeconds < 0.1 * a.pierceSeconds);
    }
};

QTEST_GUILESS_MAIN(TestFlyCutJob)
#include "test_flycutjob.moc"
