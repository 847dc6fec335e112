// The group entity and the entity-list helpers: closed and direction from
// the children, extents, transforms member by member with craft carried,
// layer and cut-flag propagation, flattening, and the list measures
// (bounding rectangles, the sheet corner) with hostile input.

#include "entitytesthelpers.h"

#include "entity/kentitycomposite.h"

#include <QtMath>
#include <QtTest>

#include <limits>

using namespace EntityTest;

namespace {

// Builds groups from lines, circles, squares and points and compares them with what their members
// give one by one, then checks the free functions that flatten, measure and copy lists. Expected
// transform results come from applying the same call to each member alone, so that test needs no
// table of coordinates. Groups share their members through handles, so a layer set on a group
// shows up on the handles kept by the test. Where table rows select a case by number, the switch
// in the partner function has to use the same numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cast is unchecked: e must hold a KEntityGroup, or the returned pointer is used as the wrong
// type.
KEntityGroup *asGroup(const KEntityHandle &e) { return static_cast<KEntityGroup *>(e.data()); }

KEntityHandle line(double x1, double y1, double x2, double y2) { return makeEntity<KEntityLine>(x1, y1, x2, y2); }

KEntityHandle circle(double cx, double cy, double r, bool reversed)
{
    return makeEntity<KEntityCircle>(cx, cy, r, 0.0, reversed);
}

} // namespace

class TestGroup : public QObject
{
    Q_OBJECT

private slots:
    void closedFromChildren_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed circle and open line: open") << 0 << false;
        QTest::newRow("two closed contours: closed") << 1 << true;
        QTest::newRow("no children, originals: closed, originals as children") << 2 << true;
        QTest::newRow("two empty lists: closed") << 3 << true;
    }

    void closedFromChildren()
    {
        QFETCH(int, fixture);
        QFETCH(bool, closed);
        KEntityList children, originals;
        switch (fixture) {
        case 0: children = {circle(0, 0, 5, false), line(0, 0, 10, 0)}; break;
        case 1: children = {circle(0, 0, 5, false), square(10, true)}; break;
        case 2: originals = {line(0, 0, 1, 1), line(2, 2, 3, 3)}; break;
        case 3: break;
        }
        // Open or closed is judged from the children passed in: one open line makes the group
        // open, while an empty children list counts as closed, even with two open lines as
        // originals.
        KEntityGroup group(children, originals);
        QCOMPARE(group.isClosed(), closed);
        if (fixture == 2)
            QCOMPARE(group.children(), originals);
    }

    // The largest child by width + height decides the direction; of equals
    // the first.
    void directionFromLargestChild_data()
    {
        QTest::addColumn<bool>("firstClockwise");
        QTest::addColumn<double>("secondRadius");
        QTest::addColumn<bool>("expected");
        // Width plus height is 32 for radius 8 against 20 for radius 5, so the second circle
        // decides; radius 2 gives 8 and loses.
        QTest::newRow("second larger, ccw") << true << 8.0 << false;
        QTest::newRow("first larger, cw") << true << 2.0 << true;
        QTest::newRow("equal: first decides (cw)") << true << 5.0 << true;
        QTest::newRow("equal: first decides (ccw)") << false << 5.0 << false;
    }

    void directionFromLargestChild()
    {
        QFETCH(bool, firstClockwise);
        QFETCH(double, secondRadius);
        QFETCH(bool, expected);
        const KEntityHandle a = circle(0, 0, 5, firstClockwise);
        const KEntityHandle b = circle(50, 0, secondRadius, !firstClockwise);
        QCOMPARE(KEntityGroup({a, b}, {}).isClockwise(), expected);
    }

    void extentsAndSelection()
    {
        const KEntityHandle a = line(0, 0, 10, 0);
        const KEntityHandle b = circle(20, 20, 5, false);
        const KEntityHandle p = makeEntity<KEntityPoint>(-4, 30);
        a->setState(KEntity::SelectedState, true);
        b->setState(KEntity::SelectedState, true);
        // Building the group also clears the selected state of its members, checked on a and b
        // below. An originals list with nothing but a null handle ends up empty.
        KEntityGroup group({a, b, p, KEntityHandle()}, {KEntityHandle()});
        QCOMPARE(group.children().size(), 3); // the null member is dropped
        QVERIFY(group.originals().isEmpty());
        QVERIFY(!a->testState(KEntity::SelectedState));
        QVERIFY(!b->testState(KEntity::SelectedState));
        QVERIFY(fuzzyEqual(group.minX, -4) && fuzzyEqual(group.minY, 0));
        // The circle reaches 20 + 5 = 25 and the point sits at 30. The check is not exact because
        // a point is measured as a tiny box, see boundingRectOfLists_data.
        QVERIFY(group.maxX >= 25 && group.maxY >= 30);
        QVERIFY(group.toPoints(0.1).isEmpty());
        QVERIFY(group.params().isEmpty());
        QCOMPARE(group.startPoint(), a->startPoint());
        QCOMPARE(group.endPoint(), p->endPoint());
    }

    void layerAndCutFlag()
    {
        const KEntityHandle child = line(0, 0, 1, 0);
        const KEntityHandle original = line(5, 5, 6, 6);
        const KEntityHandle inner = line(3, 3, 4, 4);
        const KEntityHandle nested = makeEntity<KEntityGroup>(KEntityList{inner}, KEntityList());
        KEntityGroup group({child, nested}, {original});
        // With false the layer goes to the group and its originals, and the child stays on layer
        // 1.
        group.setLayer(5, false);
        QCOMPARE(group.layer(), 5);
        QCOMPARE(original->layer(), 5);
        QCOMPARE(child->layer(), 1);
        // With true it goes to the children as well, and through the nested group to inner.
        group.setLayer(7, true);
        QCOMPARE(child->layer(), 7);
        QCOMPARE(inner->layer(), 7);
        // Changes the group's layer bits without telling the members. They must be cleared first:
        // 7 and 3 share bits, and setting 3 over 7 would leave 7.
        group.setState(KEntity::LayerMask, false);
        group.setState(3, true);
        group.syncChildrenLayer();
        QCOMPARE(child->layer(), 3);
        QCOMPARE(original->layer(), 3);
        group.setCutEnabled(false);
        QVERIFY(!child->isCutEnabled() && !original->isCutEnabled() && !inner->isCutEnabled());
    }

    // Every transform is applied member by member about the same centre and
    // the group's own craft, layer and order travel with it.
    void transforms_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("translate") << 0;
        QTest::newRow("rotate 90 about (0,0)") << 1;
        QTest::newRow("mirror (scale -1, 1)") << 2;
        QTest::newRow("scale 2") << 3;
        QTest::newRow("shear") << 4;
        QTest::newRow("clone") << 5;
        QTest::newRow("reverse") << 6;
    }

    void transforms()
    {
        QFETCH(int, op);
        const KEntityHandle a = line(10, 0, 20, 0);
        const KEntityHandle b = square(4, false, QPointF(30, 0));
        KCraftMap craft;
        // The value is compared later with the craft of the square transformed alone, not with
        // 0.5, so a transform may change it as long as the group does the same.
        craft.insert(QStringLiteral("sp"), 0.5);
        b->setCraftMap(craft);
        const KEntityHandle g = makeEntity<KEntityGroup>(KEntityList{a, b}, KEntityList());
        asGroup(g)->setOriginalEntities({line(0, 0, 1, 0)});
        g->setLayer(4, false);
        g->order = 9;
        const QPointF c(0, 0);
        KEntityHandle r;
        KEntityHandle ea, eb, eo;
        const KEntityHandle o = asGroup(g)->originals().first();
        switch (op) {
        // Each case applies one call to the group and the same call to its members alone; the
        // loose results ea, eb and eo are the reference.
        case 0: r = g->translated(3, 4); ea = a->translated(3, 4); eb = b->translated(3, 4); eo = o->translated(3, 4); break;
        case 1: r = g->rotated(c, 90); ea = a->rotated(c, 90); eb = b->rotated(c, 90); eo = o->rotated(c, 90); break;
        case 2: r = g->scaled(c, -1, 1); ea = a->scaled(c, -1, 1); eb = b->scaled(c, -1, 1); eo = o->scaled(c, -1, 1); break;
        case 3: r = g->scaled(c, 2, 2); ea = a->scaled(c, 2, 2); eb = b->scaled(c, 2, 2); eo = o->scaled(c, 2, 2); break;
        case 4: r = g->sheared(c, 0.5, 0); ea = a->sheared(c, 0.5, 0); eb = b->sheared(c, 0.5, 0); eo = o->sheared(c, 0.5, 0); break;
        case 5: r = g->clone(); ea = a->clone(); eb = b->clone(); eo = o->clone(); break;
        case 6: r = g->reversed(); ea = a->reversed(); eb = b->reversed(); eo = o->reversed(); break;
        }
        QVERIFY(r && r != g);
        // Checked before asGroup, whose cast relies on it.
        QCOMPARE(r->type(), GROUP);
        const KEntityGroup *rg = asGroup(r);
        QCOMPARE(rg->children().size(), 2);
        QCOMPARE(rg->originals().size(), 1);
        QVERIFY(rg->children().at(0) != a);
        QVERIFY(paramsEqual(rg->children().at(0)->params(), ea->params()));
        QVERIFY(paramsEqual(rg->children().at(1)->params(), eb->params()));
        QVERIFY(paramsEqual(rg->originals().at(0)->params(), eo->params()));
        // craft positions stay on the same geometry
        QCOMPARE(rg->children().at(1)->craft, eb->craft);
        QCOMPARE(r->layer(), 4);
        QCOMPARE(r->order, 9);
        // the source is untouched
        QCOMPARE(asGroup(g)->children().at(0), a);
        QVERIFY(paramsEqual(a->params(), {10, 0, 20, 0}));
    }

    // Other groups reverse each member, as transforms shows, but a fly-cut group keeps them as
    // they are: the line still runs from (0, 0) to (10, 0).
    void reversingAFlyCutGroupCopiesIt()
    {
        const KEntityHandle a = line(0, 0, 10, 0);
        const KEntityHandle g = makeEntity<KEntityGroup>(KEntityList{a}, KEntityList());
        g->setState(KEntity::FlyCutGroupState, true);
        const KEntityHandle r = g->reversed();
        QVERIFY(paramsEqual(asGroup(r)->children().first()->params(), a->params()));
    }

    void nearestPoint()
    {
        KEntityGroup group({line(0, 0, 10, 0), line(0, 10, 10, 10)}, {});
        // (5, 8) is 2 away from the upper line and 8 from the lower, so the nearer child gives the
        // answer.
        QVERIFY(fuzzyEqual(group.nearestPoint(QPointF(5, 8)), QPointF(5, 10), 1e-3));
        QVERIFY(fuzzyEqual(group.nearestPoint(QPointF(5, 1)), QPointF(5, 0), 1e-3));
        KEntityGroup empty({}, {});
        // An empty group has no nearest point and answers with a huge coordinate, so it would lose
        // a comparison by distance.
        const QPointF far = empty.nearestPoint(QPointF(1, 1));
        QVERIFY(far.x() > 1e300);
    }

    // Flattening follows nesting, keeps groups cut as one contour unless
    // asked, gives a pattern group's originals when asked, and stops at the
    // depth limit instead of running without end.
    void flattening()
    {
        const KEntityHandle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1), c = line(0, 2, 1, 2);
        const KEntityHandle inner = makeEntity<KEntityGroup>(KEntityList{b, c}, KEntityList());
        const KEntityHandle outer = makeEntity<KEntityGroup>(KEntityList{a, inner}, KEntityList());
        QCOMPARE(flattenEntitys({outer, KEntityHandle()}, false, false), KEntityList({a, b, c}));
        inner->setState(KEntity::FlyCutGroupState, true);
        // The fly-cut state makes inner one contour, so it stays a group; passing true as the
        // second argument opens it.
        QCOMPARE(flattenEntitys({outer}, false, false), KEntityList({a, inner}));
        QCOMPARE(flattenEntitys({inner}, true, false), KEntityList({b, c}));
        const KEntityHandle o = line(9, 9, 8, 8);
        asGroup(inner)->setOriginalEntities({o});
        inner->setState(KEntity::FlyCutPatternState, true);
        // With the pattern state and a true third argument the result is the original o, in place
        // of b and c.
        QCOMPARE(flattenEntitys({inner}, true, true), KEntityList({o}));

        KEntityHandle deep = line(0, 0, 5, 5);
        // Builds 200 levels of nesting, past the depth limit, so the line at the bottom is not
        // reached and the list stays empty.
        for (int i = 0; i < 200; ++i)
            deep = makeEntity<KEntityGroup>(KEntityList{deep}, KEntityList());
        QVERIFY(flattenEntitys({deep}, false, false).isEmpty());
    }

    // ---- list helpers ----

    void boundingRectOfLists_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("empty list") << 0 << QRectF(0, 0, 400, 400);
        // The square covers 0 to 10 and the point lies at x = -5, so the width is 15; y = 10 adds
        // no height.
        QTest::newRow("point then line: the point counts") << 1 << QRectF(-5, 0, 15, 10);
        QTest::newRow("only a point: its small box") << 2 << QRectF(3, 4, 1e-5, 1e-5);
        QTest::newRow("nulls only: as empty") << 3 << QRectF(0, 0, 400, 400);
        QTest::newRow("the same entity twice") << 4 << QRectF(0, 0, 10, 10);
    }

    void boundingRectOfLists()
    {
        QFETCH(int, fixture);
        QFETCH(QRectF, expected);
        KEntityList list;
        const KEntityHandle sq = square(10, false);
        switch (fixture) {
        case 1: list = {makeEntity<KEntityPoint>(-5, 10), sq}; break;
        case 2: list = {makeEntity<KEntityPoint>(3, 4)}; break;
        case 3: list = {KEntityHandle(), KEntityHandle()}; break;
        case 4: list = {sq, sq}; break;
        }
        const QRectF r = entitysBoundingRect(list);
        QVERIFY2(std::fabs(r.x() - expected.x()) < 1e-9 && std::fabs(r.y() - expected.y()) < 1e-9
                     && std::fabs(r.width() - expected.width()) < 1e-4
                     && std::fabs(r.height() - expected.height()) < 1e-4,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // the group constructor measures its children the same way
        if (fixture == 1) {
            KEntityGroup g(list, {});
            QCOMPARE(g.extentsRect(), r);
        }
    }

    void cutPathBoundingRect()
    {
        QCOMPARE(entityCutPathBoundingRect(KEntityHandle(), 0.05), QRectF());
        // exact end points, no margin: a horizontal line has height 0
        QCOMPARE(entityCutPathBoundingRect(line(0, 0, 10, 0), 0.05), QRectF(0, 0, 10, 0));
        // The extremes are met to 1e-9, much closer than the 0.05 passed in. QRectF calls the
        // smaller y top, so top is -5.
        const QRectF c = entityCutPathBoundingRect(circle(0, 0, 5, false), 0.05);
        QVERIFY(fuzzyEqual(c.left(), -5, 1e-9) && fuzzyEqual(c.right(), 5, 1e-9));
        QVERIFY(fuzzyEqual(c.top(), -5, 1e-9) && fuzzyEqual(c.bottom(), 5, 1e-9));
    }

    void cloneLists()
    {
        const KEntityHandle a = line(0, 0, 1, 1);
        a->order = 4;
        const KEntityList copies = cloneEntitys({a, KEntityHandle(), a});
        // The null is dropped and the repeated handle gives two separate copies, so three entries
        // make two.
        QCOMPARE(copies.size(), 2);
        QVERIFY(copies.at(0) != a && copies.at(1) != copies.at(0));
        QCOMPARE(copies.at(0)->order, 4);
    }

    void sheetCorner_data()
    {
        QTest::addColumn<QPointF>("x1");
        QTest::addColumn<QPointF>("x2");
        QTest::addColumn<QPointF>("y");
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<double>("angle");
        // X1 and X2 lie on one edge and y on the other; the corner is the foot of the
        // perpendicular from y to the line through X1 and X2.
        QTest::newRow("square sheet") << QPointF(10, 0) << QPointF(20, 0) << QPointF(0, 5) << QPointF(0, 0) << 0.0;
        const double t = std::atan2(1.0, 10.0);
        // foot of (0, 5) on the line through (10, 1) with direction (10, 1)
        const double s = ((0 - 10) * 10 + (5 - 1) * 1) / 101.0;
        // s is -96 / 101, about -0.950, which puts the corner near (0.495, 0.050). The edge rises
        // by 5.71 degrees, reported as 5.71 - 360 = -354.29.
        QTest::newRow("turned sheet, about -354.29") << QPointF(10, 1) << QPointF(20, 2) << QPointF(0, 5)
                                                     << QPointF(10 + 10 * s, 1 + s) << qRadiansToDegrees(t) - 360.0;
        // Equal points give no direction, and a projection would divide by a zero length. The
        // answer is then corner (0, 0) and angle 0, as for the non-finite rows below.
        QTest::newRow("X1 equals X2: no edge") << QPointF(3, 3) << QPointF(3, 3) << QPointF(0, 5) << QPointF(0, 0)
                                               << 0.0;
        QTest::newRow("corner on X1") << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, 7) << QPointF(0, 0) << 0.0;
        QTest::newRow("NaN") << QPointF(kNaN, 0) << QPointF(10, 0) << QPointF(0, 7) << QPointF(0, 0) << 0.0;
        QTest::newRow("inf") << QPointF(0, 0) << QPointF(10, 0) << QPointF(kInf, 7) << QPointF(0, 0) << 0.0;
    }

    void sheetCorner()
    {
        QFETCH(QPointF, x1);
        QFETCH(QPointF, x2);
        QFETCH(QPointF, y);
        QFETCH(QPointF, corner);
        QFETCH(double, angle);
        const KSheetCorner r = sheetCornerAndAngle(x1, x2, y);
        QVERIFY2(fuzzyEqual(r.corner, corner, 1e-9),
                 qPrintable(QStringLiteral("%1 %2").arg(r.corner.x()).arg(r.corner.y())));
        QVERIFY2(std::fabs(r.angle - angle) < 1e-9, qPrintable(QString::number(r.angle, 'f', 6)));
        // Angles are reported in the range above -360 up to and including 0, so a positive turn
        // comes out with 360 taken off.
        QVERIFY(r.angle <= 0.0 && r.angle > -360.0);
        if (QByteArray(QTest::currentDataTag()).startsWith("turned"))
            QVERIFY(std::fabs(r.angle + 354.29) < 0.005);
    }
};

// Unlike QTEST_GUILESS_MAIN, this creates a GUI application object when the program is built with
// QtGui or QtWidgets.
QTEST_MAIN(TestGroup)
#include "test_group.moc"
