// Containment tree and component entity.

#include "entitytesthelpers.h"

#include "entity/kcutorder.h"
#include "entity/kentitycomponment.h"

#include <QtTest>

#include <limits>
#include <random>

namespace {

// The first point is appended again at the end, so the last vertex coincides with the start and
// the polyline closes on itself. The list must not be empty, because first() is called on it.
KEntityHandle closedPolyline(const QList<QPointF> &points)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points)
        v.append(KBulgeVertex(p.x(), p.y()));
    v.append(KBulgeVertex(points.first().x(), points.first().y()));
    return makeEntity<KEntityPolyline>(v);
}

// The tree as text: each node's name followed by its children in brackets, sorted.
QString shape(const EntityTreeNode &node, const QHash<const KEntity *, QString> &names)
{
    // Children are keyed by entity pointer, so their iteration order says nothing about the
    // drawing. Sorting the finished strings makes the text repeatable. It is a sort of text, not
    // of numbers: "29" comes before "3", and "37(2 34)" before "5".
    QStringList children;
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        children << shape(it.value(), names);
    children.sort();
    // A node without an entity prints as "root". An entity that is in the tree but was never named
    // prints as "?", so it shows up in the comparison instead of vanishing.
    const QString name = node.entity.isNull() ? QStringLiteral("root") : names.value(node.entity.data(), "?");
    return children.isEmpty() ? name : name + "(" + children.join(' ') + ")";
}

// A drawing together with the names used to print it. The names are keyed by raw pointer, which
// stays valid because the list holds a handle to the same entity. Adding one entity twice would
// replace its first name.
struct Case
{
    KEntityList entities;
    QHash<const KEntity *, QString> names;
    void add(const QString &name, const KEntityHandle &e)
    {
        entities.append(e);
        names.insert(e.data(), name);
    }
};

// Gathers the entities below a node, not the node's own. An entity may stand under several
// parents, and the set then counts it once.
void collectAll(const EntityTreeNode &node, QSet<const KEntity *> &seen)
{
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it) {
        seen.insert(it.key());
        collectAll(it.value(), seen);
    }
}

} // namespace

// Checks buildEntityTree by printing its result as text, then wraps tree nodes in
// KEntityComponment and transforms them. The fixed cases cover single containment rules, one
// random test checks that no entity is lost, and another pins exact trees and the order from
// orderInnerFirst.
class TestComponment : public QObject
{
    Q_OBJECT

private slots:
    void tree_data();
    void tree();
    void mutualContainmentKeepsBoth();
    void everyEntityStays();
    void overlappingDrawingsKeepTheirTree_data();
    void overlappingDrawingsKeepTheirTree();
    void componentTransforms();
};

void TestComponment::tree_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("expected");
    // The number picks the drawing in the switch of tree(), so a new row needs a matching case
    // there. The empty row relies on having none.
    QTest::newRow("concentric") << 0 << "root(A(B(C)))";
    QTest::newRow("two squares with circles") << 1 << "root(A(a) B(b))";
    QTest::newRow("open entities contain nothing") << 2 << "root(A(p) Q S)";
    QTest::newRow("coinciding squares") << 3 << "root(A B)";
    QTest::newRow("box poking out") << 4 << "root(A P)";
    QTest::newRow("start point on the boundary") << 5 << "root(A c)";
    QTest::newRow("empty") << 6 << "root";
}

void TestComponment::tree()
{
    QFETCH(int, which);
    QFETCH(QString, expected);
    Case c;
    switch (which) {
    // The squares span 4 to 6 (C), 0 to 10 (A) and 2 to 8 (B). They are added out of nesting order
    // and B runs the other way round, so neither input order nor direction may decide the nesting.
    // C must appear under B only, not under A as well.
    case 0:
        c.add("C", EntityTest::square(2, false, {4, 4}));
        c.add("A", EntityTest::square(10, false));
        c.add("B", EntityTest::square(6, true, {2, 2}));
        break;
    case 1:
        c.add("A", EntityTest::square(10, false));
        c.add("B", EntityTest::square(10, false, {20, 0}));
        c.add("a", makeEntity<KEntityCircle>(5, 5, 2, 0, false));
        c.add("b", makeEntity<KEntityCircle>(25, 5, 2, 0, true));
        break;
    // An open entity can be held but cannot hold. The open p lies inside A and becomes its child,
    // while S, spanning 35 to 39 by 5 to 9, stays beside Q although Q's box is 30 to 50 by 0 to
    // 20.
    case 2:
        c.add("A", EntityTest::square(10, false));
        c.add("p", makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{2, 2}, {8, 2}, {8, 8}}));
        // An open polyline whose box holds a closed square holds nothing.
        c.add("Q", makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{30, 0}, {50, 0}, {50, 20}, {30, 20}}));
        c.add("S", EntityTest::square(4, false, {35, 5}));
        break;
    // Two squares with the same points do not hold each other, so both stay directly under the
    // root and neither is dropped as a duplicate.
    case 3:
        c.add("A", EntityTest::square(10, false));
        c.add("B", EntityTest::square(10, false));
        break;
    // P has its corner (5, 5) inside A but reaches to 15, beyond A's 10. One point inside is not
    // enough when the box sticks out.
    case 4:
        c.add("A", EntityTest::square(10, false));
        c.add("P", EntityTest::square(10, false, {5, 5}));
        break;
    // The circle spans 6 to 10 in x, so its box fits in A, but it touches A's right side at (10,
    // 5). A start point on the boundary does not count as inside.
    case 5:
        c.add("A", EntityTest::square(10, false));
        c.add("c", makeEntity<KEntityCircle>(8, 5, 2, 0, false));
        break;
    default:
        break;
    }
    QCOMPARE(shape(buildEntityTree(c.entities), c.names), expected);
}

// Both outlines fill the box 0 to 10, so the boxes cannot tell which is the outer one, and each
// start point lies inside the other. The area then decides, and input order breaks a tie. Without
// such a rule each could become the other's parent and both would drop out of the tree.
void TestComponment::mutualContainmentKeepsBoth()
{
    // Squares with a notch from opposite sides, each starting at its notch
    // tip, which lies inside the other.
    const KEntityHandle left = closedPolyline({{3, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A notch removes a triangle with base 10. Depth 3 takes 15 from left and from right, leaving
    // 85 each. The notch of shallow is only 2 deep and takes 10, leaving 90, so shallow counts as
    // the larger.
    const KEntityHandle right = closedPolyline({{7, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}});
    const KEntityHandle shallow = closedPolyline({{8, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}});
    const QHash<const KEntity *, QString> names{{left.data(), "L"}, {right.data(), "R"}, {shallow.data(), "S"}};
    // Equal areas: the earlier holds the later.
    QCOMPARE(shape(buildEntityTree({left, right}), names), QString("root(L(R))"));
    QCOMPARE(shape(buildEntityTree({right, left}), names), QString("root(R(L))"));
    // The larger holds the smaller whatever the order.
    QCOMPARE(shape(buildEntityTree({left, shallow}), names), QString("root(S(L))"));
    QCOMPARE(shape(buildEntityTree({shallow, left}), names), QString("root(S(L))"));
    // With a circle inside both, the circle ends under the inner one.
    const KEntityHandle circle = makeEntity<KEntityCircle>(5, 2, 1, 0, false);
    QHash<const KEntity *, QString> more = names;
    more.insert(circle.data(), "c");
    QCOMPARE(shape(buildEntityTree({shallow, left, circle}), more), QString("root(S(L(c)))"));
}

void TestComponment::everyEntityStays()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The fixed seed gives the same number sequence in each run, so a failing round can be met
    // again.
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        KEntityList list;
        for (int i = 0; i < 25; ++i) {
            // Kinds 5 to 9 are squares, as is kind 1 while the list is still empty, since there is
            // nothing to repeat. Radius and side can be 0, which puts degenerate outlines in the
            // mix beside lines with a NaN coordinate, repeats and null handles.
            const int kind = int(random() % 10);
            const double x = double(random() % 20), y = double(random() % 20);
            if (kind == 0)
                list << makeEntity<KEntityLine>(nan, y, x, y);
            else if (kind == 1 && !list.isEmpty())
                list << list[int(random() % list.size())];
            else if (kind == 2)
                list << KEntityHandle();
            else if (kind == 3)
                list << makeEntity<KEntityCircle>(x, y, double(random() % 5), 0, false);
            else if (kind == 4)
                list << makeEntity<KEntityPoint>(x, y);
            else
                list << EntityTest::square(double(random() % 12), random() % 2 == 0, {x, y});
        }
        const EntityTreeNode root = buildEntityTree(list);
        QVERIFY(root.entity.isNull());
        QSet<const KEntity *> seen;
        collectAll(root, seen);
        // Null handles are the one kind of input allowed to be missing. A line with a NaN
        // coordinate must still have a place in the tree.
        for (const KEntityHandle &e : list)
            QVERIFY(e.isNull() || seen.contains(e.data()));
        // A component of the whole tree can be built and moved.
        const KEntityHandle component = makeEntity<KEntityComponment>(root);
        QVERIFY(!component->translated(1, 1).isNull());
    }
    QVERIFY(buildEntityTree({}).children.isEmpty());
}

// Drawings where plates overlap, contours coincide, entities repeat and
// some extents are not numbers: entities under several contours, mutual
// pairs and every level rule at once. The tree (and the inner-first order
// made from it) must stay exactly the one these drawings always gave.
void TestComponment::overlappingDrawingsKeepTheirTree_data()
{
    // The names are loop indices. A number used up by a repeat or a null handle names nothing,
    // which leaves gaps. In the inner-first order an entity comes before the contours that hold
    // it, repeats stand side by side as in "6 6 6", and null handles come last as "-".
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("innerFirst");
    QTest::newRow("seed 1") << 1 << "root(0 10 15 16 17(11 23 33) 18(23 33) 19(23) 20(11 36) 21 22(33) 25(30 33 36 4(12 13 26(24))) 28(11 36) 29 3 31 32(11 39) 35 37(2 34) 5 8(11 23 33) 9(11 23 33 7))" << "0 0 3 5 11 11 23 33 8 7 9 10 15 16 17 18 19 36 20 21 22 12 13 24 26 4 30 25 28 29 31 39 32 35 2 34 37 - - -";
    QTest::newRow("seed 2") << 2 << "root(0 1 11 12(15 16 26) 13(3 31) 14 17 2 20 21 23 24 25 27 28 30 33 35 36 37(3 31) 4 5 6(29) 7 8)" << "0 1 2 4 5 8 15 16 26 12 14 17 29 6 6 6 20 21 3 31 13 13 23 24 25 27 28 30 33 7 7 35 36 37 11 11 - - - -";
    QTest::newRow("seed 3") << 3 << "root(0(23 29 35 38) 1 10 12 14 16(29 35 37 6 9) 18 19 2(29 35 6) 20 21 22 24 25 26 27 28 30 31 33 34(23 29 35 37 38 9) 36(17) 39 4)" << "23 29 35 38 0 1 1 4 10 12 6 2 2 2 14 9 37 16 18 19 20 21 22 24 25 26 27 28 30 31 33 34 17 36 39 - - - - -";
    QTest::newRow("seed 4") << 4 << "root(1(28 30(35) 34) 11 15(12) 17(24(35) 28 30(35) 34) 19 2(24(35) 30(35) 34) 20(13) 21 22 25 27 29(13) 31 33(16 18 23 26 6) 36(3 32 34 35) 37 39(12 32) 5 7 8 9(0 14(34 35) 38 4 6))" << "28 35 30 34 1 24 2 5 7 8 4 6 0 0 14 38 9 11 12 15 17 19 13 20 21 22 25 27 29 31 16 18 23 26 33 3 32 36 37 39";
}

void TestComponment::overlappingDrawingsKeepTheirTree()
{
    QFETCH(int, seed);
    QFETCH(QString, tree);
    QFETCH(QString, innerFirst);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random{quint32(seed)};
    Case c;
    for (int i = 0; i < 40; ++i) {
        const QString name = QString::number(i);
        // Five numbers are drawn per entity whatever its kind, in separate statements, because C++
        // does not fix the order in which function arguments are evaluated. Adding, dropping or
        // swapping a draw changes the drawings and with them the expected strings.
        const int kind = int(random() % 12);
        const double x = double(random() % 16);
        const double y = double(random() % 16);
        const double size = 1.0 + double(random() % 14);
        const bool clockwise = random() % 2 == 0;
        // Repeats and null handles go straight into the list and bypass add(), so a repeated
        // entity keeps its first name. As x is at most 15, a repeat refers to one of the first
        // sixteen entries.
        if (kind == 0)
            c.add(name, makeEntity<KEntityLine>(nan, y, x, y));
        else if (kind == 1 && !c.entities.isEmpty())
            c.entities << c.entities[int(x) % c.entities.size()];
        else if (kind == 2)
            c.entities << KEntityHandle();
        else if (kind == 3)
            c.add(name, makeEntity<KEntityCircle>(x, y, size / 3.0, 0, clockwise));
        else if (kind == 4)
            c.add(name, makeEntity<KEntityLine>(x, y, x + 1.0, y + 0.5));
        else
            c.add(name, EntityTest::square(size, clockwise, {x, y}));
    }
    const QString madeTree = shape(buildEntityTree(c.entities), c.names);
    // orderInnerFirst rearranges the list it is given, so it works on a copy and c.entities keeps
    // the drawing order.
    KEntityList ordered = c.entities;
    orderInnerFirst(ordered);
    QStringList order;
    for (const KEntityHandle &e : ordered)
        order << (e.isNull() ? QStringLiteral("-") : c.names.value(e.data(), "?"));
    QCOMPARE(madeTree, tree);
    QCOMPARE(order.join(' '), innerFirst);
}

void TestComponment::componentTransforms()
{
    const KEntityHandle outer = EntityTest::square(10, false);
    const KEntityHandle inner = makeEntity<KEntityCircle>(5, 5, 2, 0, false);
    const EntityTreeNode root = buildEntityTree({outer, inner});
    // The root has one child, the node of outer, which in turn holds inner. The component built
    // from it therefore refers to outer and has one child component.
    const auto component = makeEntity<KEntityComponment>(root.children.first()).staticCast<KEntityComponment>();
    QCOMPARE(component->type(), COMPONMENT);
    QVERIFY(component->isClosed());
    QCOMPARE(component->extentsRect(), outer->extentsRect());
    QCOMPARE(component->params(), outer->params());
    QVERIFY(!component->edgeChain.edges.empty());
    // Marks that the transforms below have to carry over to the entity they return.
    component->setLayer(5, false);
    component->setCutEnabled(false);
    component->order = 17;

    const auto moved = component->translated(3, -2).staticCast<KEntityComponment>();
    QCOMPARE(moved->extentsRect(), outer->extentsRect().translated(3, -2));
    QCOMPARE(moved->children().size(), 1);
    // Children are wrapped as components too, so the circle is reached through entity(). Its
    // centre must move from (5, 5) to (8, 3), the same as when the circle is translated by itself.
    const auto movedInner = moved->children().first().staticCast<KEntityComponment>();
    QVERIFY(EntityTest::paramsEqual(movedInner->entity()->params(), inner->translated(3, -2)->params()));
    QCOMPARE(moved->layer(), 5);
    QVERIFY(!moved->isCutEnabled());
    QCOMPARE(moved->order, 17);

    const auto reversed = component->reversed();
    QCOMPARE(reversed->isClockwise(), !component->isClockwise());
    QCOMPARE(reversed->layer(), 5);
    // The angle is in degrees and turns the x axis towards the y axis. The box 0 to 10 lands on
    // -10 to 0 in x, so maxX is 0; turned the other way it would be 10. The tolerance absorbs the
    // rounding of sine and cosine.
    const auto turned = component->rotated(QPointF(0, 0), 90).staticCast<KEntityComponment>();
    QVERIFY(EntityTest::fuzzyEqual(turned->maxX, 0.0, 1e-9));
    QCOMPARE(component->scaled(QPointF(), 2, 2)->layer(), 5);
    QCOMPARE(component->sheared(QPointF(), 0.5, 0)->layer(), 5);
    QCOMPARE(component->clone()->order, 17);

    // A component of the root refers to nothing: its transforms move only the children.
    const auto rootComponent = makeEntity<KEntityComponment>(root).staticCast<KEntityComponment>();
    QVERIFY(rootComponent->entity().isNull());
    QVERIFY(rootComponent->params().isEmpty());
    QVERIFY(rootComponent->toPoints(0.01).isEmpty());
    // The missing entity must not stop the transform: the result again refers to nothing but still
    // has its one child.
    const auto rootMoved = rootComponent->translated(1, 0).staticCast<KEntityComponment>();
    QVERIFY(rootMoved->entity().isNull());
    QCOMPARE(rootMoved->children().size(), 1);
    // Even an angle that is not a number has to yield a component, not a null handle.
    QVERIFY(!rootComponent->rotated(QPointF(), std::numeric_limits<double>::quiet_NaN()).isNull());
}

// No fonts or windows are used here, so the main function without a GUI is enough. The moc include
// that follows is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestComponment)
#include "test_componment.moc"
