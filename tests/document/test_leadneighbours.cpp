// The lead check on a document: a lead finds its neighbours in the path index
// of the document that holds its entity, keyed by the compensated cut paths
// the check registers, and never sees an entity removed from the document or
// a document that no longer exists.

#include "document/kdocument.h"

#include "craft/kcraftmap.h"
#include "entity/kcutpathnode.h"
#include "entity/kentities.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <memory>

namespace {

const QString kCompensated = QStringLiteral("compensateCutPath");
const double kNaN = std::numeric_limits<double>::quiet_NaN();

KEntityHandle squareAt(double side, const QPointF &o, int order)
{
    const QList<KBulgeVertex> v{{o.x(), o.y()},
                                {o.x() + side, o.y()},
                                {o.x() + side, o.y() + side},
                                {o.x(), o.y() + side},
                                {o.x(), o.y()}};
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->order = order;
    return e;
}

KEdge leadLine(const QPointF &a, const QPointF &b)
{
    KEdge e = KEdge::makeLine(a, b);
    e.setFlag(KEdge::Lead);
    return e;
}

// The square's contour with a straight lead-in from the point to its first vertex.
KCutPath withLeadIn(const KEntityHandle &e, const QPointF &from)
{
    KCutPath path = e->contour(0.05);
    path.prepend(leadLine(from, path.first().startPoint()));
    return path;
}

// What the lead-check command does around a check: every entity carries its
// compensated cut path under "compensateCutPath" and the document's path
// index is rebuilt from the boxes of those paths; afterwards the entries go.
struct CheckPaths
{
    std::list<KCutPath> paths; // stable addresses for the craft-map pointers
    KEntityList marked;

    void rebuild(KDocument &doc, const KEntityList &entities)
    {
        doc.rebuildPathIndexWith(
            [this](const KEntityHandle &e) {
                if (!e->craft.contains(kCompensated)) {
                    paths.push_back(e->compensatedContour(0.005));
                    e->craft.insert(kCompensated, QVariant::fromValue(static_cast<void *>(&paths.back())));
                    marked.append(e);
                }
                const KCutPath *path = static_cast<const KCutPath *>(e->craft.value(kCompensated).value<void *>());
                return entityBox(path->boundingRect());
            },
            entities);
    }
    ~CheckPaths()
    {
        for (const KEntityHandle &e : marked)
            e->craft.remove(kCompensated);
    }
};

// The node of the path's lead-in with its neighbours found.
KCutPathNode leadInNode(const KCutPath &path, const KEntityHandle &owner)
{
    const QList<KCutPathNode> nodes = KCutPathNode::leadNodes(path, owner.data(), false);
    if (nodes.size() != 1)
        return KCutPathNode();
    KCutPathNode node = nodes.first();
    node.findNearbyEntities();
    return node;
}

} // namespace

class TestLeadNeighbours : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void neighbours_data();
    void neighbours();
    void compensatedPathBlocks();
    void groupMembers();
    void ownerDocumentIsAsked();
    void destroyedDocument();
    void hostileInput();
    void entityLeadCheck();
};

void TestLeadNeighbours::cleanup()
{
    KDocument *current = KDocument::currentDocument();
    current->clear(false);
    current->rebuildPathIndexWith({}, {});
}

void TestLeadNeighbours::neighbours_data()
{
    QTest::addColumn<QPointF>("leadStart");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<bool>("removeNeighbour");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("nearby");
    // The owner a is the square (0,0)-(10,10); its neighbour b the square
    // (-8,-20)-(2,-10), right below a's first vertex.
    QTest::newRow("lead through the neighbour") << QPointF(0, -15) << true << false << false << 1;
    QTest::newRow("lead clear of the neighbour") << QPointF(0, -5) << true << false << true << 0;
    QTest::newRow("lead away from the neighbour") << QPointF(-5, 5) << true << false << true << 0;
    QTest::newRow("empty path index") << QPointF(0, -15) << false << false << true << 0;
    QTest::newRow("neighbour removed from the document") << QPointF(0, -15) << true << true << true << 0;
}

void TestLeadNeighbours::neighbours()
{
    QFETCH(QPointF, leadStart);
    QFETCH(bool, indexed);
    QFETCH(bool, removeNeighbour);
    QFETCH(bool, valid);
    QFETCH(int, nearby);
    KDocument doc;
    const KEntityHandle a = squareAt(10, QPointF(0, 0), 1);
    const KEntityHandle b = squareAt(10, QPointF(-8, -20), 2);
    const KEntityHandle far = squareAt(10, QPointF(100, 100), 3);
    QCOMPARE(doc.addEntities({a, b, far}, false), 3);
    CheckPaths check;
    if (indexed)
        check.rebuild(doc, doc.entities());
    if (removeNeighbour) {
        QVERIFY(doc.removeEntity(b, false));
        QVERIFY(!doc.pathIndexHolds(b.data()));
        QVERIFY(doc.queryPathIndex(entityBox(b->boundingRect())).empty());
    }
    QCOMPARE(doc.pathIndexHolds(a.data()), indexed);
    const KCutPath path = withLeadIn(a, leadStart);
    KCutPathNode node = leadInNode(path, a);
    QCOMPARE(node.compensate(path, true), valid);
    QCOMPARE(int(node.nearby.size()), nearby);
    if (nearby == 1)
        QCOMPARE(node.nearby.front(), b);
}

void TestLeadNeighbours::compensatedPathBlocks()
{
    // b's contour stops 0.5 short of the lead; grown by 1 it reaches it.
    KDocument doc;
    const KEntityHandle a = squareAt(10, QPointF(0, 0), 1);
    const KEntityHandle b = squareAt(10, QPointF(-8, -20), 2);
    setCraftCompensate(b->craft, CompensateCraftInfo{1.0, true});
    doc.addEntities({a, b}, false);
    const KCutPath path = withLeadIn(a, QPointF(0, -9.5));

    KCutPathNode plain = leadInNode(path, a);
    QVERIFY(plain.nearby.empty()); // nothing indexed yet
    QVERIFY(plain.compensate(path, true));

    CheckPaths check;
    check.rebuild(doc, doc.entities());
    const QRectF grown = b->compensatedContour(0.005).boundingRect();
    QVERIFY(grown.top() < -20.9 && grown.bottom() > -9.1); // y-up: top is the lowest y
    KCutPathNode node = leadInNode(path, a);
    QCOMPARE(int(node.nearby.size()), 1);
    QVERIFY(!node.compensate(path, true));
    QCOMPARE(node.nearby.front(), b);
}

void TestLeadNeighbours::groupMembers()
{
    // The check indexes flattened entities: a group's member is a neighbour,
    // and removing the group takes its members out of the path index.
    KDocument doc;
    const KEntityHandle a = squareAt(10, QPointF(0, 0), 1);
    const KEntityHandle b = squareAt(10, QPointF(-8, -20), 2);
    const KEntityHandle c = squareAt(3, QPointF(50, 50), 3);
    const KEntityHandle group = makeEntity<KEntityGroup>(KEntityList{b, c}, KEntityList());
    group->order = 2;
    doc.addEntities({a, group}, false);
    CheckPaths check;
    check.rebuild(doc, flattenEntitys(doc.entities(), false, false));
    QVERIFY(doc.pathIndexHolds(b.data()));
    const KCutPath path = withLeadIn(a, QPointF(0, -15));
    QVERIFY(!leadInNode(path, a).compensate(path, true));

    QVERIFY(doc.removeEntity(group, false));
    QVERIFY(!doc.pathIndexHolds(b.data()) && !doc.pathIndexHolds(c.data()));
    KCutPathNode node = leadInNode(path, a);
    QVERIFY(node.nearby.empty());
    QVERIFY(node.compensate(path, true));
}

void TestLeadNeighbours::ownerDocumentIsAsked()
{
    // The current document holds a wall across the lead, but the owner lives
    // in another document whose index is empty of walls: that one is asked.
    KDocument *current = KDocument::currentDocument();
    const KEntityHandle wall = makeEntity<KEntityLine>(-20.0, -5.0, 20.0, -5.0);
    wall->order = 7;
    current->addEntity(wall, false);
    CheckPaths currentCheck;
    currentCheck.rebuild(*current, current->entities());

    KDocument doc;
    const KEntityHandle a = squareAt(10, QPointF(0, 0), 1);
    doc.addEntity(a, false);
    CheckPaths check;
    check.rebuild(doc, doc.entities());
    const KCutPath path = withLeadIn(a, QPointF(0, -15));
    KCutPathNode node = leadInNode(path, a);
    QVERIFY(node.nearby.empty());
    QVERIFY(node.compensate(path, true));

    // An owner no document holds is checked against the current document.
    const KEntityHandle loose = squareAt(10, QPointF(0, 0), 1);
    const KCutPath loosePath = withLeadIn(loose, QPointF(0, -15));
    KCutPathNode looseNode = leadInNode(loosePath, loose);
    QCOMPARE(int(looseNode.nearby.size()), 1);
    QCOMPARE(looseNode.nearby.front(), wall);
    QVERIFY(!looseNode.compensate(loosePath, true));

    // A node without an owner also asks the current document.
    KCutPathNode ownerless = looseNode;
    ownerless.owner = nullptr;
    ownerless.findNearbyEntities();
    QCOMPARE(int(ownerless.nearby.size()), 1);
}

void TestLeadNeighbours::destroyedDocument()
{
    auto doc = std::make_unique<KDocument>();
    const KEntityHandle a = squareAt(10, QPointF(0, 0), 1);
    const KEntityHandle b = squareAt(10, QPointF(-8, -20), 2);
    doc->addEntities({a, b}, false);
    CheckPaths check;
    check.rebuild(*doc, doc->entities());
    const KCutPath path = withLeadIn(a, QPointF(0, -15));
    KCutPathNode found = leadInNode(path, a);
    QCOMPARE(int(found.nearby.size()), 1);

    // The document goes in the middle of the check: the neighbours already
    // found stay usable, and a new search finds nothing.
    doc.reset();
    QVERIFY(!found.compensate(path, true));
    KCutPathNode after = leadInNode(path, a);
    QVERIFY(after.nearby.empty());
    QVERIFY(after.compensate(path, true));
}

void TestLeadNeighbours::hostileInput()
{
    KDocument doc;
    const KEntityHandle a = squareAt(10, QPointF(0, 0), 1);
    const KEntityHandle b = squareAt(10, QPointF(-8, -20), 2);
    doc.addEntities({a, b}, false);

    // The same handle listed twice gives two entries; removal takes both.
    CheckPaths check;
    check.rebuild(doc, {a, b, b});
    const KCutPath path = withLeadIn(a, QPointF(0, -15));
    QCOMPARE(int(leadInNode(path, a).nearby.size()), 2);
    QVERIFY(doc.removeEntity(b, false));
    QVERIFY(leadInNode(path, a).nearby.empty());

    // Non-finite boxes are left out of the index.
    doc.rebuildPathIndexWith([](const KEntityHandle &) { return entityBox(kNaN, 0, 1, 1); }, {a});
    QVERIFY(!doc.pathIndexHolds(a.data()));
    doc.rebuildPathIndexWith([](const KEntityHandle &e) { return entityBox(e->boundingRect()); }, {a, KEntityHandle()});
    QVERIFY(doc.pathIndexHolds(a.data()));

    // A lead that is not a number finds nothing and does not crash.
    KCutPath bad = a->contour(0.05);
    bad.prepend(leadLine(QPointF(kNaN, kNaN), bad.first().startPoint()));
    KCutPathNode node = leadInNode(bad, a);
    QVERIFY(node.nearby.empty());
    const double inf = std::numeric_limits<double>::infinity();
    KCutPath huge = a->contour(0.05);
    huge.prepend(leadLine(QPointF(-inf, 0), huge.first().startPoint()));
    QVERIFY(leadInNode(huge, a).nearby.empty());

    // Removing an entity the document does not hold leaves the index alone.
    QVERIFY(!doc.removeEntity(squareAt(10, QPointF(0, 0), 1), false));
    QVERIFY(doc.pathIndexHolds(a.data()));
    QVERIFY(!doc.pathIndexHolds(nullptr));
}

void TestLeadNeighbours::entityLeadCheck()
{
    // End to end through the entity: a lead-in from the craft map, checked
    // against a neighbour placed across its start and then moved away.
    KDocument doc;
    const KEntityHandle a = squareAt(20, QPointF(0, 0), 1);
    LeadCraftInfo lead;
    lead.t = 1;
    lead.ot = 1;
    lead.a = M_PI_2;
    lead.oa = M_PI_2;
    lead.ll = 8;
    a->setLeadIn(lead);
    a->setState(KEntity::CutPathDirtyState, true);
    const KCutPath path = a->cutPath();
    QVERIFY(!path.isEmpty() && path.first().hasFlag(KEdge::Lead));
    const QPointF start = path.first().startPoint();

    const KEntityHandle blocker = squareAt(2, start - QPointF(1, 1), 2);
    const KEntityHandle clear = squareAt(2, QPointF(60, 60), 3);
    doc.addEntities({a, blocker, clear}, false);
    {
        CheckPaths check;
        check.rebuild(doc, doc.entities());
        const QList<KCutPathNode> failing = a->invalidLeadPaths(false);
        QCOMPARE(failing.size(), 1);
        QCOMPARE(failing.first().kind, -1);
        QVERIFY(std::find(failing.first().nearby.begin(), failing.first().nearby.end(), blocker)
                != failing.first().nearby.end());
    }
    QVERIFY(doc.removeEntity(blocker, false));
    {
        CheckPaths check;
        check.rebuild(doc, doc.entities());
        QVERIFY(a->invalidLeadPaths(false).isEmpty());
    }
}

QTEST_MAIN(TestLeadNeighbours)
#include "test_leadneighbours.moc"
