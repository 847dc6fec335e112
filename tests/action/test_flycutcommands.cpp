// The fly-cut commands on the dispatcher's document: circles, straight
// edges and runways replaced by one fly-cut group in one undo step, the
// simple fly-cut of rows of circles, the check that picks the fly-cut
// dialog, and the refusals of selections and settings that cannot be
// fly-cut.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kflycutchains.h"
#include "action/kflycutcircles.h"
#include "entity/kentitygroup.h"
#include "settings/kusersetting.h"

#include <QtTest>

#include <cmath>

using namespace ActionTest;
using namespace CleanupTest;

namespace {

KEntityHandle circle(double x, double y, double r)
{
    const KEntityHandle e = makeEntity<KEntityCircle>(x, y, r, 0.0, false);
    e->setLayer(1, true);
    return e;
}

// A slot of straight length len and radius r, centre of its left arc at (x, y).
KEntityHandle runway(double x, double y, double len, double r)
{
    const KEntityHandle e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
        KBulgeVertex(x, y - r, 0), KBulgeVertex(x + len, y - r, 1), KBulgeVertex(x + len, y + r, 0),
        KBulgeVertex(x, y + r, 1), KBulgeVertex(x, y - r, 0)});
    e->setLayer(1, true);
    return e;
}

// Puts the entities into the drawing, cut-enabled, selected, numbered in order.
void place(const KEntityList &entities, bool selected = true)
{
    int n = 1;
    for (const KEntityHandle &e : entities) {
        e->order = n++;
        e->setCutEnabled(true);
        e->setState(KEntity::SelectedState, selected);
        doc()->addEntity(e, false);
    }
}

// The straight top side of the test slots: horizontal, 10 long, at y.
bool isTopSide(const KEdge &e, double y)
{
    return !e.isArc() && std::abs(e.startPoint().y() - y) < 1e-9 && std::abs(e.endPoint().y() - y) < 1e-9
           && std::abs(e.length() - 10.0) < 1e-9;
}

const KEntityGroup *asGroup(const KEntityHandle &e) { return static_cast<const KEntityGroup *>(e.data()); }

// The one fly-cut group the drawing holds after a command (null when there
// is none or more than one entity).
KEntityHandle onlyFlyCutGroup()
{
    const KEntityList all = doc()->entities();
    if (all.size() != 1 || all.first()->type() != GROUP || !all.first()->testState(KEntity::FlyCutPatternState))
        return KEntityHandle();
    return all.first();
}

QStringList messages()
{
    QStringList out;
    for (const KMessageService::Request &r : KMessageService::asked())
        out.append(r.text);
    return out;
}

KEntityList circleGrid(int n, double pitch, double r)
{
    KEntityList out;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            out.append(circle(col * pitch, row * pitch, r));
    return out;
}

int memberCount(const KEntityHandle &group)
{
    int n = 0;
    for (const KEntityHandle &c : asGroup(group)->children())
        n += c->type() == GROUP ? asGroup(c)->children().size() : 1;
    return n;
}

} // namespace

class TestFlyCutCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KMessageService::setScripted({});
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        s->setCircleFlyCutMaxSpacing(1000);
        s->setCircleFlyCutIsSort(false);
        s->setCircleFlyCutIsFuzzyRecog(false);
        s->setCircleFlyCutFuzzyRecogTol(0.1);
        s->setCircleFlyCutIsDoSafe(false);
        s->setCircleFlyCutIsUseQuickInterp(false);
        s->setRectFlyCutStartType(0);
        s->setRectFlyCutDisTol(1);
        s->setRectFlyCutCornerJoinTol(5);
        s->setSortByLayer(false);
    }

    // ---- circles --------------------------------------------------------------------------------

    // Three circles in a row: one chain; every start point a quarter turn
    // from the travel direction, on one line parallel to the row; each
    // circle leaves its start moving right.
    void circleRow()
    {
        const KEntityList source{circle(0, 0, 2), circle(10, 0, 2), circle(20, 0, 2)};
        place(source);
        act()->circleFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        QCOMPARE(asGroup(group)->originals().size(), 3);
        const KEntityList chains = asGroup(group)->children();
        QCOMPARE(chains.size(), 1);
        QCOMPARE(chains.first()->flyCutKind(), 1);
        QVERIFY(chains.first()->testState(KEntity::FlyCutGroupState));
        const KEntityList members = asGroup(chains.first())->children();
        QCOMPARE(members.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QPointF s = members[i]->startPoint();
            QVERIFY(std::abs(s.x() - 10.0 * i) < 1e-9);
            QVERIFY(std::abs(std::abs(s.y()) - 2.0) < 1e-9);
            QVERIFY(std::abs(s.y() - members[0]->startPoint().y()) < 1e-9);
            const QLineF t = members[i]->cutPath().startTangentLine(1.0);
            QVERIFY(t.dx() > 0.5);
        }
        // The chain's own path cuts all three circles with laser-off flights.
        KCutPath path = chains.first()->cutPath();
        int cut = 0, flights = 0;
        for (const KEdge &e : path) {
            if (e.hasFlag(KEdge::Link))
                ++flights;
            else
                ++cut;
        }
        QVERIFY(cut >= 3);
        QVERIFY(flights >= 2);
        act()->undo();
        QCOMPARE(doc()->entities().size(), 3);
        for (const KEntityHandle &e : source)
            QVERIFY(doc()->entities().contains(e));
        act()->redo();
        QCOMPARE(onlyFlyCutGroup(), group);
    }

    // How the runs break: at turns of 60 degrees or more (joined again
    // without the safe option), at flights longer than the spacing, at
    // flights through a circle with the safe option.
    void circleRuns_data()
    {
        QTest::addColumn<KEntityList>("circles");
        QTest::addColumn<double>("maxSpacing");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<int>("chains");
        QTest::newRow("10 x 10 grid, no limit") << circleGrid(10, 10, 2) << 1000.0 << false << 1;
        QTest::newRow("10 x 10 grid, safe") << circleGrid(10, 10, 2) << 1000.0 << true << 10;
        // circles of radius 2 at a pitch of 10: the flights between start points are 10 long
        QTest::newRow("flight equal to the spacing")
            << KEntityList{circle(0, 0, 2), circle(10, 0, 2), circle(20, 0, 2)} << 10.0 << false << 1;
        QTest::newRow("flight longer than the spacing")
            << KEntityList{circle(0, 0, 2), circle(10, 0, 2), circle(20, 0, 2)} << 9.99 << false << 3;
        // the flight from the first to the second passes through the third
        QTest::newRow("flight through a circle, safe")
            << KEntityList{circle(0, 0, 2), circle(40, 0, 2), circle(20, 0, 4)} << 1000.0 << true << 3;
        QTest::newRow("flight through a circle, not safe")
            << KEntityList{circle(0, 0, 2), circle(40, 0, 2), circle(20, 0, 4)} << 1000.0 << false << 1;
        QTest::newRow("spacing not a number")
            << KEntityList{circle(0, 0, 2), circle(10, 0, 2), circle(20, 0, 2)} << kNaN << false << 1;
        QTest::newRow("repeated circle")
            << KEntityList{circle(0, 0, 2), circle(0, 0, 2), circle(10, 0, 2)} << 1000.0 << false << 1;
    }
    void circleRuns()
    {
        QFETCH(KEntityList, circles);
        QFETCH(double, maxSpacing);
        QFETCH(bool, safe);
        QFETCH(int, chains);
        KUserSetting::instance()->setCircleFlyCutMaxSpacing(maxSpacing);
        KUserSetting::instance()->setCircleFlyCutIsDoSafe(safe);
        place(circles);
        act()->circleFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        QCOMPARE(asGroup(group)->children().size(), chains);
        QCOMPARE(memberCount(group), circles.size());
        // In the safe mode no flight inside a chain crosses a circle.
        if (safe) {
            for (const KEntityHandle &c : asGroup(group)->children()) {
                const KEntityList m = asGroup(c)->children();
                for (int i = 1; i < m.size(); ++i)
                    QVERIFY(!flightHitsContour(circles, QLineF(m[i - 1]->startPoint(), m[i]->startPoint())));
            }
        }
    }

    // Selections the circle fly-cut refuses or leaves.
    void circleRefusals_data()
    {
        QTest::addColumn<KEntityList>("entities");
        QTest::addColumn<bool>("cutEnabled");
        QTest::addColumn<QString>("message");
        QTest::newRow("one entity") << KEntityList{circle(0, 0, 2)} << true << QString("单个图形不支持飞切!");
        // two entities selected but one circle among them: it stays a circle
        QTest::newRow("one circle and a rectangle") << KEntityList{circle(0, 0, 2), rect(10, 0, 5, 5)} << true
                                                    << QString("单个图形不支持飞切!");
        QTest::newRow("nothing cut-enabled") << KEntityList{circle(0, 0, 2), circle(10, 0, 2)} << false
                                             << QString("切割图形为空或图形全部设置为不切割!");
        QTest::newRow("no circle") << KEntityList{rect(0, 0, 5, 5), rect(10, 0, 5, 5)} << true << QString();
    }
    void circleRefusals()
    {
        QFETCH(KEntityList, entities);
        QFETCH(bool, cutEnabled);
        QFETCH(QString, message);
        place(entities);
        if (!cutEnabled)
            for (const KEntityHandle &e : entities)
                e->setCutEnabled(false);
        const QStringList before = fingerprint(doc());
        act()->circleFlyCut();
        QCOMPARE(fingerprint(doc()), before);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Near-circles are taken only with the fuzzy recognition on.
    void circleFuzzy_data()
    {
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<int>("left");
        QTest::newRow("fuzzy on") << true << 1;
        QTest::newRow("fuzzy off") << false << 2;
    }
    void circleFuzzy()
    {
        QFETCH(bool, fuzzy);
        QFETCH(int, left);
        KUserSetting::instance()->setCircleFlyCutIsFuzzyRecog(fuzzy);
        const KEntityHandle gon = ngon(30, 0, 2, 64);
        place({circle(0, 0, 2), circle(10, 0, 2), gon});
        act()->circleFlyCut();
        QCOMPARE(doc()->entities().size(), left);
        QCOMPARE(doc()->entities().contains(gon), !fuzzy);
    }

    // Quick interpolation: kind-4 chains of the circles as they are.
    void circleQuick()
    {
        KUserSetting::instance()->setCircleFlyCutIsUseQuickInterp(true);
        place(circleGrid(3, 10, 2));
        act()->circleFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        QCOMPARE(asGroup(group)->children().size(), 1);
        QCOMPARE(asGroup(group)->children().first()->flyCutKind(), 4);
        QCOMPARE(memberCount(group), 9);
    }

    // ---- straight edges -------------------------------------------------------------------------

    void lineGrid()
    {
        KEntityList rects;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rects.append(rect(c * 15.0, r * 15.0, 10, 10));
        const KEntityHandle arc = makeEntity<KEntityPolyline>(
            QList<KBulgeVertex>{KBulgeVertex(100, 0, 0), KBulgeVertex(110, 0, 0.5), KBulgeVertex(110, 10, 0)});
        place(rects + KEntityList{arc});
        act()->lineFlyCut();
        // the polyline with an arc is no candidate and stays
        QCOMPARE(doc()->entities().size(), 2);
        QVERIFY(doc()->entities().contains(arc));
        KEntityHandle group;
        for (const KEntityHandle &e : doc()->entities())
            if (e->testState(KEntity::FlyCutPatternState))
                group = e;
        QVERIFY(group);
        QCOMPARE(asGroup(group)->originals().size(), 9);
        QCOMPARE(memberCount(group), 36);
        for (const KEntityHandle &c : asGroup(group)->children())
            QCOMPARE(c->flyCutKind(), 2);
        act()->undo();
        QCOMPARE(doc()->entities().size(), 10);
    }

    // Open lines that the top-to-bottom order turns round all leave the
    // drawing: none is cut twice (once alone, once in the group).
    void lineFlyCutOpenLines()
    {
        KUserSetting::instance()->setSortNoReverse(false);
        const KEntityList lines{line(0, 0, 100, 0),   line(100, 0, 100, 50), line(100, 50, 0, 50), line(0, 50, 0, 0),
                                line(40, 15, 60, 15), line(60, 15, 60, 35), line(60, 35, 40, 35), line(40, 35, 40, 15)};
        place(lines);
        act()->lineFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        QCOMPARE(memberCount(group), 8);
        act()->undo();
        QCOMPARE(doc()->entities().size(), 8);
        for (const KEntityHandle &e : lines)
            QVERIFY(doc()->entities().contains(e));
    }

    // Settings the sweeps cannot work with are refused with a message.
    void sweepSettingsRefused_data()
    {
        QTest::addColumn<bool>("runways");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("lines, negative column tolerance") << false << -1.0;
        QTest::newRow("lines, column tolerance not a number") << false << kNaN;
        QTest::newRow("lines, infinite column tolerance") << false << kInf;
        QTest::newRow("runways, band step 0") << true << 0.0;
        QTest::newRow("runways, negative band step") << true << -0.5;
        QTest::newRow("runways, band step not a number") << true << kNaN;
    }
    void sweepSettingsRefused()
    {
        QFETCH(bool, runways);
        QFETCH(double, tolerance);
        KUserSetting::instance()->setRectFlyCutDisTol(tolerance);
        if (runways)
            place({runway(0, 0, 10, 2), runway(20, 0, 10, 2)});
        else
            place({rect(0, 0, 10, 10), rect(20, 0, 10, 10)});
        QSignalSpy told(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        const QStringList before = fingerprint(doc());
        if (runways)
            act()->runwayFlyCut();
        else
            act()->lineFlyCut();
        QCOMPARE(fingerprint(doc()), before);
        QCOMPARE(told.size(), 1);
    }

    // ---- runways --------------------------------------------------------------------------------

    void runwayDetection_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<bool>("taken");
        QTest::newRow("slot") << runway(0, 0, 10, 2) << true;
        QTest::newRow("rectangle") << rect(0, 0, 10, 4) << true;
        QTest::newRow("circle") << circle(0, 0, 3) << false;
        QTest::newRow("triangle") << polyline({{0, 0}, {10, 0}, {5, 5}, {0, 0}}) << false;
        QTest::newRow("empty polyline") << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{}) << false;
    }
    void runwayDetection()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(bool, taken);
        QCOMPARE(isRunway(entity), taken);
    }

    // Two rows of runways, start type 0: the first row runs towards greater
    // x with the direction flag set and each runway begins with its top
    // side; the second row runs back with the flag clear and begins after
    // its top side; a jump shorter than the join keeps the rows in one chain.
    void runwayRows_data()
    {
        QTest::addColumn<double>("join");
        QTest::addColumn<int>("chains");
        QTest::newRow("rows joined") << 50.0 << 1;
        QTest::newRow("rows apart") << 1.0 << 2;
    }
    void runwayRows()
    {
        QFETCH(double, join);
        QFETCH(int, chains);
        KUserSetting::instance()->setRectFlyCutCornerJoinTol(join);
        KEntityList slotShapes;
        for (int c = 0; c < 3; ++c) {
            slotShapes.append(runway(10 + c * 20.0, 10, 10, 2));
            slotShapes.append(runway(10 + c * 20.0, 20, 10, 2));
        }
        place(slotShapes);
        act()->runwayFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        QCOMPARE(asGroup(group)->children().size(), chains);
        QCOMPARE(memberCount(group), 6);
        KEntityList members;
        for (const KEntityHandle &c : asGroup(group)->children()) {
            QCOMPARE(c->flyCutKind(), 3);
            members.append(asGroup(c)->children());
        }
        QCOMPARE(members.size(), 6);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(members[i]->isClockwise());
            QVERIFY(std::abs(members[i]->startPoint().y() - 12.0) < 1e-9); // its top side first
            QVERIFY(isTopSide(members[i]->cutPath().toEdgeVector().front(), 12.0));
            if (i > 0)
                QVERIFY(members[i]->startPoint().x() > members[i - 1]->startPoint().x());
        }
        for (int i = 3; i < 6; ++i) {
            QVERIFY(!members[i]->isClockwise());
            QVERIFY(std::abs(members[i]->startPoint().y() - 22.0) < 1e-9); // after its top side
            QVERIFY(!isTopSide(members[i]->cutPath().toEdgeVector().front(), 22.0));
            if (i > 3)
                QVERIFY(members[i]->startPoint().x() < members[i - 1]->startPoint().x());
        }
    }

    // A runway far from the others stays a plain runway in the group.
    void runwayIsolated()
    {
        KUserSetting::instance()->setCircleFlyCutMaxSpacing(30);
        place({runway(0, 0, 10, 2), runway(20, 0, 10, 2), runway(500, 0, 10, 2)});
        act()->runwayFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        const KEntityList children = asGroup(group)->children();
        QCOMPARE(children.size(), 2);
        QCOMPARE(children[0]->type(), GROUP);
        QCOMPARE(children[1]->type(), POLYLINE);
    }

    // ---- simple fly-cut -------------------------------------------------------------------------

    // Three rows: serpentine, every circle starting at its top; the chains
    // join their circles (a chain of kind 0 would cut none of them).
    void flyCutRowsOfCircles()
    {
        place(circleGrid(3, 10, 2));
        act()->flyCut();
        const KEntityList rows = doc()->entities();
        QCOMPARE(rows.size(), 3);
        for (int r = 0; r < 3; ++r) {
            const KEntityHandle &row = rows[r];
            QVERIFY(row->testState(KEntity::FlyCutGroupState));
            QVERIFY(row->flyCutKind() != 0);
            const KEntityList m = asGroup(row)->children();
            QCOMPARE(m.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(m[i]->isClockwise(), r % 2 == 0);
                QVERIFY(std::abs(m[i]->startPoint().y() - (r * 10.0 + 2)) < 1e-9);
                if (i > 0)
                    QVERIFY(r % 2 == 0 ? m[i]->startPoint().x() > m[i - 1]->startPoint().x()
                                       : m[i]->startPoint().x() < m[i - 1]->startPoint().x());
            }
            // the row's cut path reaches every one of its circles
            int arcs = 0;
            for (const KEdge &e : row->cutPath())
                arcs += (e.isArc() && !e.hasFlag(KEdge::Link)) ? 1 : 0;
            QVERIFY(arcs >= 3);
        }
    }

    void flyCutRectangle()
    {
        place({rect(0, 0, 10, 6)});
        act()->flyCut();
        const KEntityList rows = doc()->entities();
        QCOMPARE(rows.size(), 1);
        const KEntityHandle c = asGroup(rows[0])->children().first();
        QCOMPARE(c->type(), CIRCLE);
        QCOMPARE(c->params().mid(0, 3), (QList<double>{5, 3, 5}));
    }

    // ---- the check ------------------------------------------------------------------------------

    void checkType_data()
    {
        QTest::addColumn<int>("circles");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("runways");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("stillSelected");
        QTest::newRow("5 circles, 5 lines") << 5 << 5 << 0 << 0 << 5;
        QTest::newRow("3 circles, 2 runways") << 3 << 0 << 2 << 1 << 3;
        QTest::newRow("1 circle") << 1 << 0 << 0 << 4 << 1;
        QTest::newRow("1 circle, 3 runways") << 1 << 0 << 3 << 2 << 3;
        QTest::newRow("nothing") << 0 << 0 << 0 << 4 << 0;
    }
    void checkType()
    {
        QFETCH(int, circles);
        QFETCH(int, lines);
        QFETCH(int, runways);
        QFETCH(int, code);
        QFETCH(int, stillSelected);
        KEntityList all;
        for (int i = 0; i < circles; ++i)
            all.append(circle(i * 10.0, 0, 2));
        for (int i = 0; i < lines; ++i)
            all.append(line(i * 10.0, 20, i * 10.0 + 5, 20));
        for (int i = 0; i < runways; ++i)
            all.append(runway(i * 20.0, 40, 10, 2));
        place(all);
        QCOMPARE(act()->checkFlyCutType(), code);
        QCOMPARE(doc()->selectedEntities().size(), stillSelected);
    }

    // ---- speed curve ----------------------------------------------------------------------------

    // Runs of points 1 ms apart give one polyline per run: x the sample
    // number times 0.01, y the speed of the step.
    void speedCurve()
    {
        QList<QVector<QPointF>> runs;
        runs.append({QPointF(0, 0), QPointF(0.1, 0), QPointF(0.3, 0)});
        runs.append({QPointF(1, 0), QPointF(1, 0.05)});
        runs.append(QVector<QPointF>());
        const KEntityList curves = speedCurvePolylines(runs);
        QCOMPARE(curves.size(), 3);
        const QList<KBulgeVertex> a = static_cast<const KEntityPolyline *>(curves[0].data())->vertices();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].x, 0.0);
        QVERIFY(std::abs(a[0].y - 100.0) < 1e-9);
        QCOMPARE(a[1].x, 0.01);
        QVERIFY(std::abs(a[1].y - 200.0) < 1e-9);
        const QList<KBulgeVertex> b = static_cast<const KEntityPolyline *>(curves[1].data())->vertices();
        QCOMPARE(b.size(), 1);
        QCOMPARE(b[0].x, 0.02);
        QVERIFY(std::abs(b[0].y - 50.0) < 1e-9);
    }

    // Only a group whose first chain is quick-interpolated gets a curve.
    void speedCurveNeedsQuickChain()
    {
        place(circleGrid(2, 10, 2));
        act()->circleFlyCut();
        const KEntityHandle group = onlyFlyCutGroup();
        QVERIFY(group);
        group->setState(KEntity::SelectedState, true);
        act()->genFlycutCurse();
        QCOMPARE(doc()->entities().size(), 1);
    }
};

QTEST_MAIN(TestFlyCutCommands)
#include "test_flycutcommands.moc"
