// The automatic corner commands: release angles and reverse angles at every
// qualifying corner of the selected polylines, one undo step each, the
// polyline keeping its layer, flags and place in the cut order.

#include "actiontesthelpers.h"
#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"
#include "view/kviewdispatch.h"

#include <QtTest>

#include <cmath>

using namespace ActionTest;

namespace {

// A closed square of side 20: the fifth vertex repeats the first, and no side is given a bulge, so
// it starts without arcs. Its four 90-degree corners lie inside the 80 to 100 window that init()
// sets.
KEntityHandle square20()
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}});
}

// Rebuilds the edge chain before counting, so the number follows the geometry as it stands and not
// a chain built earlier.
int arcEdges(const KEntityHandle &e)
{
    e->buildEdgeChain();
    int n = 0;
    for (const KEdge &edge : e->edgeChain.edges)
        n += edge.isArc() ? 1 : 0;
    return n;
}

} // namespace

class TestCornerCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    // Qt Test runs this before each data row as well as each plain test. The settings live in one
    // shared instance, so what a row of refusedSettings() stores there would otherwise reach the
    // next one.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        s->setReleaseOrReverseAngle(2.0);
        s->setAutoReleaseOrReverseMinAngle(80.0);
        s->setAutoReleaseOrReverseMaxAngle(100.0);
        s->setStartNotAutoReleaseOrReverse(false);
    }

    void corners_data()
    {
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("skipStart");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("arcs");
        // Release loops go round the outside of the corners; fillets stay inside.
        QTest::newRow("release") << true << false << QRectF(-2, -2, 24, 24) << 4;
        // The box is the same as with four loops: those at (20, 0) and (0, 20) still reach -2 at
        // the top and the left, and the one at (20, 20) reaches 22.
        QTest::newRow("release, start corner kept") << true << true << QRectF(-2, -2, 24, 24) << 3;
        QTest::newRow("reverse") << false << false << QRectF(0, 0, 20, 20) << 4;
        QTest::newRow("reverse, start corner kept") << false << true << QRectF(0, 0, 20, 20) << 3;
    }

    void corners()
    {
        QFETCH(bool, release);
        QFETCH(bool, skipStart);
        QFETCH(QRectF, box);
        QFETCH(int, arcs);
        KUserSetting::instance()->setStartNotAutoReleaseOrReverse(skipStart);
        const KEntityHandle plate = square20();
        // Layer 3 and order 7 are marks to look for on the new polyline below.
        plate->setLayer(3, false);
        plate->order = 7;
        plate->setState(KEntity::SelectedState, true);
        // A selected entity without corners: it must stay the same handle and add no step.
        const KEntityHandle circle = makeEntity<KEntityCircle>(100, 100, 5, 0.0, false);
        circle->setState(KEntity::SelectedState, true);
        doc()->addEntities({plate, circle}, false);
        if (release)
            act()->selectReleaseAngle();
        else
            act()->selectReverseAngle();
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->text(0), QString(release ? "selectReleaseAngle" : "selectReverseAngle"));
        QCOMPARE(doc()->entityCount(), 2);
        KEntityHandle made;
        // An untouched plate would be picked up here as well, which is why the check below also
        // rules it out.
        for (const KEntityHandle &e : doc()->entities())
            if (e != circle)
                made = e;
        QVERIFY(made && made != plate);
        QCOMPARE(made->type(), POLYLINE);
        QCOMPARE(made->layer(), 3);
        QCOMPARE(made->order, 7);
        QVERIFY(made->isClosed());
        // Arcs of more than half a turn are two polyline arcs.
        QCOMPARE(arcEdges(made), release ? arcs * 2 : arcs);
        const QRectF got = made->extentsRect();
        QVERIFY2(std::fabs(got.left() - box.left()) < 1e-6 && std::fabs(got.right() - box.right()) < 1e-6
                     && std::fabs(got.top() - box.top()) < 1e-6 && std::fabs(got.bottom() - box.bottom()) < 1e-6,
                 qPrintable(QString("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.right()).arg(got.bottom())));
        act()->undo();
        QCOMPARE(doc()->entityCount(), 2);
        // The plate's own handle has to come back, not a polyline that merely equals it.
        QVERIFY(doc()->entities().contains(plate));
    }

    void refusedSettings_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("lo");
        QTest::newRow("radius zero") << 0.0 << 80.0;
        QTest::newRow("radius negative") << -1.0 << 80.0;
        QTest::newRow("radius not a number") << std::nan("") << 80.0;
        QTest::newRow("radius infinite") << ActionTest::kInf << 80.0;
        // The radius is valid here, so the refusal has to come from the angle window.
        QTest::newRow("window not a number") << 2.0 << std::nan("");
    }

    void refusedSettings()
    {
        QFETCH(double, radius);
        QFETCH(double, lo);
        KUserSetting::instance()->setReleaseOrReverseAngle(radius);
        KUserSetting::instance()->setAutoReleaseOrReverseMinAngle(lo);
        const KEntityHandle plate = square20();
        plate->setState(KEntity::SelectedState, true);
        doc()->addEntity(plate, false);
        act()->selectReleaseAngle();
        act()->selectReverseAngle();
        // Zero covers both calls, as neither may leave a step.
        QCOMPARE(act()->count(), 0);
        QCOMPARE(doc()->entities(), KEntityList{plate});
    }

    // Nothing selected, or no polyline among it: no step.
    void nothingToTreat()
    {
        // The document is still empty at this call.
        act()->selectReleaseAngle();
        const KEntityHandle line = makeEntity<KEntityLine>(0, 0, 10, 0);
        line->setState(KEntity::SelectedState, true);
        doc()->addEntity(line, false);
        act()->selectReverseAngle();
        QCOMPARE(act()->count(), 0);
        // While cutting nothing changes.
        const KEntityHandle plate = square20();
        plate->setState(KEntity::SelectedState, true);
        doc()->addEntity(plate, false);
        // Line and plate are both selected by now, so it is the read-only view that has to stop
        // the command.
        canvas()->setReadOnlyView(true);
        act()->selectReleaseAngle();
        QCOMPARE(act()->count(), 0);
        // init() resets this too, because a failed check above returns before reaching this line.
        canvas()->setReadOnlyView(false);
    }
};

QTEST_MAIN(TestCornerCommands)
#include "test_cornercommands.moc"
