// Same-shape test of the batch craft change and the virtual lead line.

#include "entitytesthelpers.h"

#include "craft/kcraftmap.h"
#include "entity/ksameshape.h"

#include <QtTest>

#include <cmath>
#include <limits>

// QFETCH and addColumn pass values through QVariant, so the std::vector<int> column of
// comparedIndices needs a meta-type declaration at global scope.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// An L-shaped outline (its minimum-area rectangle is not a square), turned
// about the origin, moved, and started at vertex `first`.
KEntityHandle lShape(double degrees, const QPointF &shift, int first)
{
    // The box of these six corners is 40 by 25, so the outline fits it in two positions half a
    // turn apart, and the notch tells the two apart.
    const QList<QPointF> corners{{0, 0}, {40, 0}, {40, 10}, {15, 10}, {15, 25}, {0, 25}};
    QTransform t;
    // QTransform applies the operation added last first, so points are turned about the origin and
    // then shifted. Swapping this with rotate would turn the shift as well.
    t.translate(shift.x(), shift.y());
    t.rotate(degrees);
    QList<KBulgeVertex> v;
    // Runs one step past the last corner. The modulo brings the first corner back as a seventh
    // vertex, which closes the outline.
    for (int i = 0; i <= corners.size(); ++i) {
        const QPointF p = t.map(corners[(first + i) % corners.size()]);
        v.append(KBulgeVertex(p.x(), p.y()));
    }
    return makeEntity<KEntityPolyline>(v);
}

// Builds n unit edges along x. The edge at `odd` is 2 long but its neighbours keep their places,
// so two runs differ in exactly that edge; -1 leaves the run plain.
std::vector<KEdge> edgeRun(int n, int odd = -1)
{
    std::vector<KEdge> edges;
    for (int i = 0; i < n; ++i)
        edges.push_back(KEdge::makeLine(QPointF(i, 0), QPointF(i + (i == odd ? 2.0 : 1.0), 0)));
    return edges;
}

} // namespace

// Checks three things against hand-worked values: isSameShape returns the matching start index or
// -1, comparedEdgeIndices thins out long edge lists, and virtualLeadLine yields a line ending at
// the given point or a zero line. The same-shape cache outlives a single call, so tests that use
// it clear it first.
class TestSameShape : public QObject
{
    Q_OBJECT

private slots:
    void matchesMovedCopies_data();
    void matchesMovedCopies();
    void refusesOtherShapes();
    void comparedIndices_data();
    void comparedIndices();
    void virtualLead();
};

void TestSameShape::matchesMovedCopies_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("expected");
    QTest::newRow("moved only") << 0.0 << 0 << 0;
    // The expected value is the candidate's index for the reference's vertex 0: starting at corner
    // 2, corner 0 comes at index 4, since (2 + 4) % 6 = 0.
    QTest::newRow("turned 30, other start") << 30.0 << 2 << 4;
    QTest::newRow("turned 180 (second try)") << 180.0 << 0 << 0;
    QTest::newRow("turned 200, start 5") << 200.0 << 5 << 1;
    QTest::newRow("turned 90, start 1") << 90.0 << 1 << 5;
}

void TestSameShape::matchesMovedCopies()
{
    QFETCH(double, degrees);
    QFETCH(int, first);
    QFETCH(int, expected);
    // Without this the first comparison could be served by a rectangle left over from the previous
    // row.
    clearSameShapeCache();
    const KEntityHandle reference = lShape(0, QPointF(), 0);
    QCOMPARE(isSameShape(reference, lShape(degrees, QPointF(300, -120), first)), expected);
    // The cached rectangle serves the next candidate of the batch too.
    QCOMPARE(isSameShape(reference, lShape(degrees, QPointF(-50, 70), first)), expected);
}

void TestSameShape::refusesOtherShapes()
{
    clearSameShapeCache();
    const KEntityHandle reference = lShape(0, QPointF(), 0);
    // Two corners move from y = 10 to y = 12. The box stays 40 by 25 and there are still six
    // edges, so the refusal has to come from the edges themselves.
    QList<KBulgeVertex> other{{0, 0}, {40, 0}, {40, 12}, {15, 12}, {15, 25}, {0, 25}, {0, 0}};
    QCOMPARE(isSameShape(reference, makeEntity<KEntityPolyline>(other)), -1);
    QCOMPARE(isSameShape(reference, KEntityHandle()), -1);
    QCOMPARE(isSameShape(reference, makeEntity<KEntityPolyline>(QList<KBulgeVertex>{})), -1);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(isSameShape(reference, makeEntity<KEntityLine>(nan, 0, 1, 1)), -1);
    // The empty polyline becomes the reference next, so nothing cached for the L shape may answer
    // for it.
    clearSameShapeCache();
    QCOMPARE(isSameShape(makeEntity<KEntityPolyline>(QList<KBulgeVertex>{}), reference), -1);
    clearSameShapeCache();
}

void TestSameShape::comparedIndices_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<std::vector<int>>("indices");
    QTest::addColumn<int>("unseen"); // an edge that is not compared
    // Up to 15 edges each index is compared, hence no unseen edge.
    QTest::newRow("15") << 15 << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14} << -1;
    // From 16 on the list is thinned. Here the steps grow by one (1, 2, 3, 4, 5) and end on the
    // last edge, 15, so a change in edge 2 goes unnoticed.
    QTest::newRow("16") << 16 << std::vector<int>{0, 1, 3, 6, 10, 15} << 2;
    // With 64 edges the indices are 0 and the powers of two below 64, which skips edge 3.
    QTest::newRow("64") << 64 << std::vector<int>{0, 1, 2, 4, 8, 16, 32} << 3;
}

void TestSameShape::comparedIndices()
{
    QFETCH(int, n);
    QFETCH(std::vector<int>, indices);
    QFETCH(int, unseen);
    QCOMPARE(comparedEdgeIndices(n), indices);
    const std::vector<KEdge> plain = edgeRun(n);
    QVERIFY(!edgeListsDiffer(plain, plain, 0));
    // One changed edge at any listed index must be noticed, while a change at the unseen index
    // must not be.
    for (int c : indices)
        QVERIFY(edgeListsDiffer(edgeRun(n, c), plain, 0));
    if (unseen >= 0)
        QVERIFY(!edgeListsDiffer(edgeRun(n, unseen), plain, 0));
    QVERIFY(edgeListsDiffer(plain, edgeRun(n - 1), 0));
    // Offsets outside 0 to n - 1 count as a difference, even for two equal lists.
    QVERIFY(edgeListsDiffer(plain, plain, -1));
    QVERIFY(edgeListsDiffer(plain, plain, n));
}

void TestSameShape::virtualLead()
{
    const KEntityHandle square = EntityTest::square(10, false);
    // The chain has to be built before its first edge can be copied into the position.
    square->buildEdgeChain();
    KCutPathPosition position;
    position.found = true;
    position.edgeIndex = 0;
    position.edge = square->edgeChain.edges.front();
    const QPointF p(5, 0);
    const QLineF zero(0, 0, 0, 0);
    QCOMPARE(virtualLeadLine(square, p, position, true), zero); // no lead-in
    LeadCraftInfo lead;
    lead.t = 1;
    lead.ll = 5;
    lead.oa = M_PI / 2;
    KCraftMap craft;
    setCraftLeadIn(craft, lead);
    square->setCraftMap(craft);
    QCOMPARE(virtualLeadLine(square, p, position, false), zero);
    QCOMPARE(virtualLeadLine(KEntityHandle(), p, position, true), zero);
    const KEntityHandle open = makeEntity<KEntityLine>(0, 0, 10, 0);
    // The open line gets the same craft as the square, so its zero result comes from being open
    // and not from a missing lead-in.
    open->setCraftMap(craft);
    QCOMPARE(virtualLeadLine(open, p, position, true), zero);

    QLineF line = virtualLeadLine(square, p, position, true);
    // The lead is 5 long and stands at right angles to the edge on y = 0, so it starts at (5, -5)
    // and ends at p.
    QVERIFY(EntityTest::fuzzyEqual(line.p1(), QPointF(5, -5), 1e-9));
    QCOMPARE(line.p2(), p);
    // At a corner of an outer contour the lead runs along the arriving edge's line.
    line = virtualLeadLine(square, QPointF(0, 0), position, true);
    QVERIFY(EntityTest::fuzzyEqual(line.p1(), QPointF(-5, 0), 1e-9));
    // Arc plus line: both lengths.
    lead.t = 3;
    lead.al = 2;
    setCraftLeadIn(craft, lead);
    // The changed lead is written to the map and the map is set on the entity again before the
    // next query.
    square->setCraftMap(craft);
    // The total is the 5 from before plus the 2 just set.
    QVERIFY(EntityTest::fuzzyEqual(virtualLeadLine(square, p, position, true).length(), 7.0, 1e-9));
    // No lead type: a line of length 0 at p.
    lead.t = 0;
    setCraftLeadIn(craft, lead);
    square->setCraftMap(craft);
    QCOMPARE(virtualLeadLine(square, p, position, true), QLineF(p, p));
    // On a circle the lead follows the tangent at p.
    const KEntityHandle circle = makeEntity<KEntityCircle>(0, 0, 10, 0, false);
    lead.t = 1;
    lead.oa = 0;
    setCraftLeadIn(craft, lead);
    circle->setCraftMap(craft);
    circle->buildEdgeChain();
    // The position still holds the square's edge, so it is replaced by the circle's own before the
    // query.
    position.edge = circle->edgeChain.edges.front();
    line = virtualLeadLine(circle, QPointF(0, 10), position, true);
    QVERIFY(EntityTest::fuzzyEqual(line.p1(), QPointF(5, 10), 1e-9));
    // A point with a NaN coordinate gives the zero line instead of a line with NaN ends.
    QCOMPARE(virtualLeadLine(circle, QPointF(std::nan(""), 0), position, true), zero);
}

QTEST_GUILESS_MAIN(TestSameShape)
#include "test_sameshape.moc"
