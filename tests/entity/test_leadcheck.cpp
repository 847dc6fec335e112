// The lead check: lead pieces of a cut path, the clearance test against
// neighbours and against the owner's own contour on both sides and both
// directions, shortening a lead until it passes, the lead setters, and the
// repair that moves the start point.

#include "entitytesthelpers.h"

#include "entity/kcutpathnode.h"
#include "craft/kcutpathcraft.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"

#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

using namespace EntityTest;

namespace {

KEdge leadLine(const QPointF &a, const QPointF &b)
{
    KEdge e = KEdge::makeLine(a, b);
    e.setFlag(KEdge::Lead);
    return e;
}

// Entities whose bounding boxes meet the box, from a plain list.
struct Sheet
{
    KEntityList entities;
    QMap<const KEntity *, KCutPath> compensated;

    void install()
    {
        previous = KCutPathNode::setNeighbourQuery([this](const QRectF &box, const KEntity *) {
            KEntityList hits;
            // Keyed by the compensated path where there is one, as the
            // document's path index is during a check.
            for (const KEntityHandle &e : entities) {
                const QRectF key = compensated.contains(e.data()) ? compensated[e.data()].boundingRect()
                                                                   : e->boundingRect();
                if (key.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).intersects(box))
                    hits.append(e);
            }
            return hits;
        });
    }
    void markCompensated(const KEntityHandle &e, const KCutPath &path)
    {
        compensated[e.data()] = path;
        e->craft.insert(QStringLiteral("compensateCutPath"),
                        QVariant::fromValue(static_cast<void *>(&compensated[e.data()])));
    }
    ~Sheet() { KCutPathNode::setNeighbourQuery(previous); }
    KCutPathNode::NeighbourQuery previous;
};

KEntityHandle squareAt(double side, bool clockwise, const QPointF &origin, int order)
{
    KEntityHandle e = square(side, clockwise, origin);
    e->order = order;
    return e;
}

// The square's contour with a lead-in ending at its first vertex.
KCutPath withLeadIn(const KEntityHandle &e, const KEdge &lead)
{
    KCutPath path = e->contour(0.05);
    path.prepend(lead);
    return path;
}

} // namespace

class TestLeadCheck : public QObject
{
    Q_OBJECT

private slots:
    void leadNodes();
    void blockingNeighbour();
    void ownSide_data();
    void ownSide();
    void openOwnerJointRule();
    void shrinkLine_data();
    void shrinkLine();
    void shrinkSemicircle();
    void failedShrinkRestoresEdges();
    void setInvalidLeadsOrder();
    void setLeadRules();
    void repairMovesTheStart();
    void equalEdgesTryNoStart();
    void leadCandidates();
    void microJointNodesWithoutEdgeCraft();
    void microJointLeadShortened_data();
    void microJointLeadShortened();
    void jointLeadOnHoleArcPasses_data();
    void jointLeadOnHoleArcPasses();
    void ownSideOnRoundContour_data();
    void ownSideOnRoundContour();
    void ownSideAgainstSampledRings_data();
    void ownSideAgainstSampledRings();
};

void TestLeadCheck::leadNodes()
{
    const KEntityHandle owner = square(10, false);
    QVERIFY(KCutPathNode::leadNodes(owner->contour(0.05), owner.data(), false).isEmpty());

    KCutPath path = owner->contour(0.05);
    path.prepend(leadLine(QPointF(0, -3), QPointF(0, 0)));
    path.append(leadLine(QPointF(0, 0), QPointF(-3, 0)));
    QList<KCutPathNode> nodes = KCutPathNode::leadNodes(path, owner.data(), false);
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[0].kind, -2);
    QCOMPARE(nodes[1].kind, -1);
    QCOMPARE(nodes[0].firstEdgeIndex, path.size() - 1);
    QVERIFY(nodes[1].joint == QPointF(0, 0));

    const KCutPath one{leadLine(QPointF(0, 0), QPointF(1, 0))};
    nodes = KCutPathNode::leadNodes(one, owner.data(), false);
    QCOMPARE(nodes.size(), 2);

    // Inner pieces numbered in path order.
    KCutPath inner{KEdge::makeLine(QPointF(0, 0), QPointF(1, 0)), leadLine(QPointF(1, 0), QPointF(2, 0)),
                   KEdge::makeLine(QPointF(2, 0), QPointF(3, 0)), leadLine(QPointF(3, 0), QPointF(4, 0)),
                   leadLine(QPointF(4, 0), QPointF(5, 0)), KEdge::makeLine(QPointF(5, 0), QPointF(6, 0)),
                   leadLine(QPointF(6, 0), QPointF(7, 0)), KEdge::makeLine(QPointF(7, 0), QPointF(8, 0))};
    nodes = KCutPathNode::leadNodes(inner, owner.data(), false);
    QCOMPARE(nodes.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(nodes[i].kind, i);
    QCOMPARE(nodes[1].edges.size(), 2);
    QVERIFY(KCutPathNode::leadNodes(inner, owner.data(), true).isEmpty());

    const KCutPathNode both = KCutPathNode::fromLeadEdges(path, owner.data());
    QCOMPARE(both.kind, -3);
    QCOMPARE(both.edges.size(), 2);
}

void TestLeadCheck::blockingNeighbour()
{
    Sheet sheet;
    const KEntityHandle a = squareAt(10, false, QPointF(0, 0), 1);
    const KEntityHandle b = squareAt(10, false, QPointF(-8, -20), 2);
    const KEntityHandle far = squareAt(10, false, QPointF(100, 100), 3);
    sheet.entities = {a, b, far};
    sheet.install();
    // A lead-in from 15 below the first vertex: it runs through b.
    const KCutPath path = withLeadIn(a, leadLine(QPointF(0, -15), QPointF(0, 0)));
    QList<KCutPathNode> nodes = KCutPathNode::leadNodes(path, a.data(), false);
    QCOMPARE(nodes.size(), 1);
    KCutPathNode node = nodes.first();
    node.findNearbyEntities();
    QCOMPARE(int(node.nearby.size()), 1);
    QVERIFY(!node.compensate(path, true));
    QCOMPARE(node.nearby.front(), b);

    // Only b's compensated path (grown by 3) reaches the shorter lead.
    const KCutPath shortPath = withLeadIn(a, leadLine(QPointF(0, -8), QPointF(0, 0)));
    KCutPathNode shortNode = KCutPathNode::leadNodes(shortPath, a.data(), false).first();
    shortNode.findNearbyEntities();
    QVERIFY(shortNode.compensate(shortPath, true));
    sheet.markCompensated(b, KCutPath::fromPolyline({{-11, -23}, {5, -23}, {5, -7}, {-11, -7}, {-11, -23}}));
    shortNode.findNearbyEntities();
    QVERIFY(!shortNode.compensate(shortPath, true));
}

void TestLeadCheck::ownSide_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<bool>("hole");
    QTest::addColumn<bool>("arcLead");
    QTest::addColumn<bool>("leadInside");
    QTest::addColumn<bool>("passes");
    for (int cw = 0; cw < 2; ++cw)
        for (int hole = 0; hole < 2; ++hole)
            for (int arcLead = 0; arcLead < 2; ++arcLead)
                for (int inside = 0; inside < 2; ++inside) {
                    const QString name = QStringLiteral("%1 %2 %3 lead %4")
                                             .arg(cw ? "cw" : "ccw", hole ? "hole" : "outer",
                                                  arcLead ? "arc" : "line", inside ? "inside" : "outside");
                    QTest::newRow(qPrintable(name)) << bool(cw) << bool(hole) << bool(arcLead) << bool(inside)
                                                    << (bool(inside) == bool(hole));
                }
}

void TestLeadCheck::ownSide()
{
    QFETCH(bool, clockwise);
    QFETCH(bool, hole);
    QFETCH(bool, arcLead);
    QFETCH(bool, leadInside);
    QFETCH(bool, passes);
    const KEntityHandle e = square(20, clockwise);
    e->setState(KEntity::NegativeState, hole);
    // The contour starts at the middle of its bottom edge, (10, 0); the lead
    // comes from inside the square or from below it and touches the contour
    // only where it ends.
    KCutPath path = clockwise ? KCutPath::fromPolyline({{10, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 0}, {10, 0}})
                              : KCutPath::fromPolyline({{10, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {10, 0}});
    KEdge lead;
    if (arcLead) {
        // As the lead builder makes them: tangent to the first edge, on the
        // inside of the square when its inner bit is set.
        lead = arcLeadInEdge(path.first(), clockwise, leadInside, M_PI_4, 5, false, true).first();
    } else {
        lead = KEdge::makeLine(leadInside ? QPointF(10, 6) : QPointF(10, -6), QPointF(10, 0));
        lead.setFlag(KEdge::Lead);
    }
    QCOMPARE(QRectF(0, 0, 20, 20).contains(lead.startPoint()), leadInside);
    path.prepend(lead);
    KCutPathNode node = KCutPathNode::leadNodes(path, e.data(), false).first();
    QCOMPARE(node.compensate(path, true), passes);
    QCOMPARE(node.valid, passes);
}

void TestLeadCheck::openOwnerJointRule()
{
    const KEntityHandle open = makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0);
    KCutPath path = open->contour(0.05);
    path.prepend(leadLine(QPointF(0, -3), QPointF(0, 0)));
    KCutPathNode node = KCutPathNode::leadNodes(path, open.data(), false).first();
    QVERIFY(node.compensate(path, true));

    KCutPath crossing = open->contour(0.05);
    crossing.prepend(leadLine(QPointF(5, 3), QPointF(5, -3)));
    crossing.prepend(leadLine(QPointF(0, -3), QPointF(5, 3)));
    KCutPathNode bad = KCutPathNode::leadNodes(crossing, open.data(), false).first();
    QVERIFY(!bad.compensate(crossing, true));
}

void TestLeadCheck::shrinkLine_data()
{
    QTest::addColumn<bool>("obstacle");
    QTest::addColumn<double>("length");
    QTest::newRow("no obstacle: half") << false << 5.0;
    QTest::newRow("obstacle at 4: 2") << true << 2.0;
}

void TestLeadCheck::shrinkLine()
{
    QFETCH(bool, obstacle);
    QFETCH(double, length);
    Sheet sheet;
    const KEntityHandle owner = squareAt(20, false, QPointF(0, 0), 1);
    sheet.entities = {owner};
    if (obstacle) {
        // A line across the lead, 4 below the joint.
        const KEntityHandle wall = makeEntity<KEntityLine>(-5.0, -4.0, 5.0, -4.0);
        wall->order = 2;
        sheet.entities.append(wall);
    }
    sheet.install();
    const KCutPath path = withLeadIn(owner, leadLine(QPointF(0, -10), QPointF(0, 0)));
    KCutPathNode node = KCutPathNode::leadNodes(path, owner.data(), false).first();
    node.findNearbyEntities();
    QVERIFY(node.shrink());
    QVERIFY(std::abs(node.edges.first().length() - length) < 1e-6);
    QVERIFY(fuzzyEqual(node.edges.first().endPoint(), QPointF(0, 0)));
    QVERIFY(fuzzyEqual(node.joint, QPointF(0, 0)));

    if (obstacle) {
        // Shrinking until it passes: below the wall it clears it.
        KCutPathNode again = KCutPathNode::leadNodes(path, owner.data(), false).first();
        again.findNearbyEntities();
        LeadCraftInfo record = lineLead(10);
        QVERIFY(again.shrinkUntilValid(path, record));
        QVERIFY(record.ll < 4.0 && record.ll > 0.0);
        QVERIFY(again.valid);
    }
}

void TestLeadCheck::shrinkSemicircle()
{
    const KEntityHandle owner = square(20, false);
    // A semicircular lead-out of radius 2 leaving the last vertex (0, 0).
    KEdge arc = KEdge::makeArc(QPointF(-2, 0), 2, 0, -M_PI);
    arc.setFlag(KEdge::Lead);
    KCutPath path = owner->contour(0.05);
    path.append(arc);
    KCutPathNode node = KCutPathNode::leadNodes(path, owner.data(), false).first();
    QCOMPARE(node.kind, -2);
    QVERIFY(node.shrink());
    const KEdge &half = node.edges.first();
    QVERIFY(half.isArc());
    QVERIFY(std::abs(half.radius() - 1.0) < 1e-9);
    QVERIFY(fuzzyEqual(half.startPoint(), QPointF(0, 0)));
    QVERIFY(std::abs(std::abs(half.sweep()) - M_PI) < 1e-9);
}

void TestLeadCheck::failedShrinkRestoresEdges()
{
    // A lead-in lying inside an outer contour: no shortening takes it out.
    const KEntityHandle owner = square(20, false);
    const KCutPath path = withLeadIn(owner, leadLine(QPointF(6, 4), QPointF(0, 0)));
    KCutPathNode node = KCutPathNode::leadNodes(path, owner.data(), false).first();
    const KCutPath before = node.edges;
    LeadCraftInfo record = lineLead(7.2);
    QVERIFY(!node.shrinkUntilValid(path, record));
    QCOMPARE(node.edges, before);
    QCOMPARE(record.ll, 7.2);
    QVERIFY(!node.valid);
    QVERIFY(node.contour == nullptr);
}

void TestLeadCheck::setInvalidLeadsOrder()
{
    const KEntityHandle e = square(10, false);
    auto nodesOf = [](const QList<int> &kinds) {
        QList<KCutPathNode> nodes;
        for (int k : kinds) {
            KCutPathNode n;
            n.kind = k;
            nodes.append(n);
        }
        return nodes;
    };
    e->setInvalidLeads(nodesOf({-2, -1, 0}));
    QCOMPARE(craftInvalidLeads(e->craft), (QList<qint32>{-1, 0, -2}));
    e->setInvalidLeads(nodesOf({3, -1}));
    QCOMPARE(craftInvalidLeads(e->craft), (QList<qint32>{-1, 3}));
    QVERIFY(e->testState(KEntity::CutPathDirtyState));
    e->setInvalidLeads({});
    QVERIFY(!e->craft.contains(QStringLiteral("invLead")));
}

void TestLeadCheck::setLeadRules()
{
    KUserSetting *s = KUserSetting::instance();
    s->setStartPointType(1);
    const KEntityHandle e = square(10, false);
    LeadCraftInfo arcLead;
    arcLead.t = 2;
    arcLead.ot = 2;
    arcLead.al = 2;
    e->setLead(true, arcLead, lineLead(3, 0.0), true);
    QCOMPARE(craftLeadIn(e->craft).a, M_PI_2);
    QCOMPARE(craftLeadOut(e->craft).a, 0.0);
    QVERIFY(e->craft.contains(QStringLiteral("pclead")));
    QVERIFY(e->craft.contains(QStringLiteral("sp")));

    e->setLead(false, arcLead, arcLead, false);
    for (const char *key : {"li", "lo", "sp", "invLead", "pclead"})
        QVERIFY(!e->craft.contains(QLatin1String(key)));
    QVERIFY(e->testState(KEntity::CutPathDirtyState) && e->testState(KEntity::BoundsDirtyState));

    // Prefer a vertex on a closed polyline: the lead-in becomes a line at
    // the corner's angle.
    s->setStartPointType(0);
    LeadCraftInfo both = arcLead;
    both.t = 3;
    both.oa = 0.4;
    e->setLead(true, both, LeadCraftInfo(), false);
    const LeadCraftInfo li = craftLeadIn(e->craft);
    QCOMPARE(int(li.t), 1);
    QCOMPARE(li.a, 0.0); // a 90 degree outer corner
    const StartPointCraftInfo sp = craftStartPoint(e->craft);
    QCOMPARE(int(sp.v), 1);
    QVERIFY(std::abs(sp.va - M_PI_2) < 1e-9);

    e->setLeadInFromPoint(4, 1, 0.0, 2, true);
    QCOMPARE(craftLeadIn(e->craft).a, M_PI_2);
    QCOMPARE(craftLeadIn(e->craft).oa, 0.0);
    QCOMPARE(int(craftLeadIn(e->craft).n), 1);
}

void TestLeadCheck::repairMovesTheStart()
{
    Sheet sheet;
    KUserSetting::instance()->setStartPointType(1);
    // A 40 x 10 part whose lead-in, at the middle of its bottom edge, runs
    // into a neighbour below it; at the top edge it runs clear.
    const KEntityHandle part = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0}, {40, 0}, {40, 10}, {0, 10}, {0, 0}});
    part->order = 1;
    const KEntityHandle below = squareAt(10, false, QPointF(15, -14), 2);
    sheet.entities = {part, below};
    sheet.install();
    part->setLead(true, lineLead(8), LeadCraftInfo(), false);
    QCOMPARE(craftStartPoint(part->craft).idx, 0);
    part->cutPath();
    part->boundingRect();
    part->drawCache.levels().cutPathValid.fill(true);

    const QList<KCutPathNode> failing = part->invalidLeadPaths(false);
    QCOMPARE(failing.size(), 1);
    QCOMPARE(failing.first().kind, -1);
    const QList<KCutPathNode> left = part->repairInvalidLeads(true, false, failing);
    QVERIFY(left.isEmpty());
    QVERIFY(craftStartPoint(part->craft).idx != 0);
    QVERIFY(!part->drawCache.cutPathValidAt(0));
    // The bounds follow the new path: its lead-in now leaves the top edge.
    QVERIFY(part->boundingRect().bottom() > 10.0 + 1.0);
    QVERIFY(part->invalidLeadPaths(false).isEmpty());
}

void TestLeadCheck::equalEdgesTryNoStart()
{
    Sheet sheet;
    QList<KBulgeVertex> v;
    for (int i = 0; i <= 20; ++i)
        v.append(KBulgeVertex(50 * std::cos(2 * M_PI * i / 20), 50 * std::sin(2 * M_PI * i / 20)));
    const KEntityHandle gon = makeEntity<KEntityPolyline>(v);
    gon->order = 1;
    const KEntityHandle block = squareAt(10, false, QPointF(52, -3), 2);
    sheet.entities = {gon, block};
    sheet.install();
    KUserSetting::instance()->setStartPointType(2);
    KUserSetting::instance()->setStartPointRatio(0.0);
    gon->setLead(true, lineLead(8, M_PI_2), LeadCraftInfo(), false);
    const QList<KCutPathNode> failing = gon->invalidLeadPaths(false);
    QCOMPARE(failing.size(), 1);
    const StartPointCraftInfo before = craftStartPoint(gon->craft);
    const QList<KCutPathNode> left = gon->repairInvalidLeads(true, false, failing);
    QCOMPARE(left.size(), 1);
    QCOMPARE(craftStartPoint(gon->craft), before);
}

void TestLeadCheck::leadCandidates()
{
    KEdgeChain open;
    open.edges = {KEdge::makeLine(QPointF(0, 0), QPointF(10, 0))};
    int calls = 0;
    QList<StartPointCraftInfo> candidates{StartPointCraftInfo(), StartPointCraftInfo()};
    auto count = [&](StartPointCraftInfo &, QList<KEdge> &, QPointF &, const KCutPath &) {
        ++calls;
        return true;
    };
    open.forEachLeadCandidate(KCraftMap(), candidates, count);
    QCOMPARE(calls, 0);

    const KEntityHandle e = square(10, false);
    e->buildEdgeChain();
    KCraftMap craft;
    QList<QList<KEdge>> seen;
    e->edgeChain.forEachLeadCandidate(craft, candidates,
                                      [&](StartPointCraftInfo &, QList<KEdge> &leads, QPointF &, const KCutPath &) {
                                          seen.append(leads);
                                          return true;
                                      });
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[0].isEmpty());
    // Vertex candidates get their corner angle, refused or not.
    QCOMPARE(candidates[0].va, M_PI_2);

    setCraftLeadIn(craft, lineLead(3));
    calls = 0;
    QPointF jointSeen;
    StartPointCraftInfo mid;
    mid.idx = 1;
    mid.p = 0.5;
    QList<StartPointCraftInfo> one{mid, mid};
    e->edgeChain.forEachLeadCandidate(craft, one,
                                      [&](StartPointCraftInfo &, QList<KEdge> &leads, QPointF &joint,
                                          const KCutPath &path) {
                                          ++calls;
                                          jointSeen = joint;
                                          return !(leads.size() == 1 && path.first().hasFlag(KEdge::Lead));
                                      });
    QCOMPARE(calls, 1);
    QVERIFY(fuzzyEqual(jointSeen, QPointF(10, 5)));
}

void TestLeadCheck::microJointNodesWithoutEdgeCraft()
{
    const KEntityHandle e = square(10, false);
    e->buildEdgeChain();
    KCraftMap craft;
    KCutPathNode node;
    node.kind = 0;
    QList<KLeadRepairPiece *> pieces{&node};
    QVERIFY(e->edgeChain.cutPathNodes(craft, pieces, e->cutPath()).isEmpty());
    QVERIFY(craft.contains(QStringLiteral("edgeInfo")));
    QVERIFY(craftEdges(craft).edges.isEmpty());

    // Joints that give no span leave the map as it was.
    KCraftMap zero;
    addCraftCoolPoint(zero, 1, 0.5);
    const KCraftMap before = zero;
    QVERIFY(e->edgeChain.cutPathNodes(zero, pieces, e->cutPath()).isEmpty());
    QCOMPARE(zero, before);
}

void TestLeadCheck::microJointLeadShortened_data()
{
    QTest::addColumn<int>("startEdge");
    // From the start point the blocked joint's lead is the first or the
    // second lead run inside the path; either way that joint is shortened.
    QTest::newRow("start on the first edge") << 0;
    QTest::newRow("start past the blocked joint") << 2;
}

void TestLeadCheck::microJointLeadShortened()
{
    QFETCH(int, startEdge);
    Sheet sheet;
    KUserSetting::instance()->setStartPointType(1);
    const KEntityHandle part = squareAt(100, false, QPointF(0, 0), 1);
    // A wall 4 to the right of the right edge, across the re-entry lead of
    // the joint in the middle of that edge.
    const KEntityHandle wall = makeEntity<KEntityLine>(104.0, 40.0, 104.0, 60.0);
    wall->order = 2;
    sheet.entities = {part, wall};
    sheet.install();

    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    EdgeMicroJoint blocked;
    blocked.l = 2.0;
    blocked.ld = lineLead(10);
    EdgeMicroJoint clear = blocked;
    clear.ld = lineLead(6);
    addCraftMicroJoint(craft, 1, 0.5, blocked);
    addCraftMicroJoint(craft, 3, 0.5, clear);
    StartPointCraftInfo sp;
    sp.idx = startEdge;
    sp.p = 0.5;
    setCraftStartPoint(craft, sp);
    part->setCraftMap(craft);

    const QList<KCutPathNode> failing = part->invalidLeadPaths(false);
    QCOMPARE(failing.size(), 1);
    QCOMPARE(failing.first().kind, startEdge == 0 ? 0 : 1);
    const QList<KCutPathNode> left = part->repairInvalidLeads(false, true, failing);
    QVERIFY(left.isEmpty());
    const CraftEdges info = craftEdges(part->craft);
    const double shortened = info.edges[1].mjs.first().ld.ll;
    QVERIFY2(shortened > 0.0 && shortened < 4.0, qPrintable(QString::number(shortened)));
    QCOMPARE(info.edges[3].mjs.first().ld.ll, 6.0);
    part->setState(KEntity::CutPathDirtyState, true);
    QVERIFY(part->invalidLeadPaths(false).isEmpty());
}

void TestLeadCheck::jointLeadOnHoleArcPasses_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("at");
    QTest::newRow("counter-clockwise, a quarter round") << false << 0.25;
    QTest::newRow("counter-clockwise, near the start") << false << 0.05;
    QTest::newRow("clockwise, a quarter round") << true << 0.25;
}

void TestLeadCheck::jointLeadOnHoleArcPasses()
{
    QFETCH(bool, reversed);
    QFETCH(double, at);
    // A round hole with one 2 mm joint re-entered through a line and an arc:
    // the lead runs inside the hole and meets the contour only where cutting
    // resumes. Judged against the path without its leads, whose ring closes
    // the gap with a chord, the arc of the lead lay outside that ring.
    Sheet sheet;
    const KEntityHandle hole = makeEntity<KEntityCircle>(0.0, 0.0, 10.0, 0.0, reversed);
    hole->setState(KEntity::NegativeState, true);
    hole->edgeChain.setFlag(KEdgeChain::Negative, true);
    hole->order = 1;
    sheet.entities = {hole};
    sheet.install();
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    EdgeMicroJoint j;
    j.l = 2.0;
    j.ld.t = 3;
    j.ld.a = M_PI_2;
    j.ld.ll = 2.0;
    j.ld.al = 1.0;
    addCraftMicroJoint(craft, 0, at, j);
    hole->setCraftMap(craft);
    hole->setState(KEntity::CutPathDirtyState, true);

    const KCutPath &path = hole->cutPath();
    int leadEdges = 0;
    for (const KEdge &e : path)
        leadEdges += e.hasFlag(KEdge::Lead) ? 1 : 0;
    QCOMPARE(leadEdges, 2);
    const QList<KCutPathNode> failing = hole->invalidLeadPaths(false);
    QVERIFY2(failing.isEmpty(), "a lead inside the hole passes");
    hole->setInvalidLeads(failing);
    QVERIFY(!hole->craft.contains(KCraftKey::invalidLead));

    // The same lead turned to the part's side still fails.
    KCraftMap outward = craft;
    EdgeMicroJoint wrong = j;
    wrong.ld.t = 1;
    wrong.ld.a = -M_PI_2;
    wrong.ld.ll = 3.0;
    clearCraftMicroJoints(outward);
    setCraftMicroJoint(outward, MicroJointCraftInfo());
    addCraftMicroJoint(outward, 0, at, wrong);
    hole->setCraftMap(outward);
    hole->setState(KEntity::CutPathDirtyState, true);
    QCOMPARE(hole->invalidLeadPaths(false).size(), 1);
}

void TestLeadCheck::ownSideOnRoundContour_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<bool>("hole");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("at");
    QTest::addColumn<bool>("leadInside");
    // Start points between the corners of the contour's 0.05 polygon and on
    // them: a lead inside a round part fails wherever it starts.
    for (int cw = 0; cw < 2; ++cw)
        for (int hole = 0; hole < 2; ++hole)
            for (const double radius : {5.0, 20.0})
                for (const double at : {0.0, 0.0177, 0.5, 2.0, 4.4})
                    for (int inside = 0; inside < 2; ++inside) {
                        const QString name = QStringLiteral("%1 %2 r %3 at %4 lead %5")
                                                 .arg(cw ? "cw" : "ccw", hole ? "hole" : "outer")
                                                 .arg(radius)
                                                 .arg(at)
                                                 .arg(inside ? "inside" : "outside");
                        QTest::newRow(qPrintable(name)) << bool(cw) << bool(hole) << radius << at << bool(inside);
                    }
}

void TestLeadCheck::ownSideOnRoundContour()
{
    QFETCH(bool, clockwise);
    QFETCH(bool, hole);
    QFETCH(double, radius);
    QFETCH(double, at);
    QFETCH(bool, leadInside);
    const KEntityHandle e = makeEntity<KEntityCircle>(0.0, 0.0, radius, at, clockwise);
    e->setState(KEntity::NegativeState, hole);
    KCutPath path = e->contour(0.05);
    const QPointF joint = path.first().startPoint();
    QVERIFY(std::fabs(std::hypot(joint.x(), joint.y()) - radius) < 1e-9);
    // A radial line lead of 3 ending where the contour starts.
    const QPointF from = joint * ((leadInside ? radius - 3.0 : radius + 3.0) / radius);
    path.prepend(leadLine(from, joint));
    KCutPathNode node = KCutPathNode::leadNodes(path, e.data(), false).first();
    QCOMPARE(node.compensate(path, true), leadInside == hole);
}

void TestLeadCheck::ownSideAgainstSampledRings_data()
{
    QTest::addColumn<KCutPath>("contour");
    QTest::addColumn<QPointF>("leadStart");
    QTest::addColumn<bool>("hole");
    // Round and rounded contours starting anywhere, and straight leads of
    // any length and direction ending at the contour's start: some clear on
    // either side, some grazing the contour, some crossing it again.
    QRandomGenerator rng(58);
    auto arcEdge = [](double cx, double cy, double r, double a0, double sweep) {
        return KEdge::makeArc(QPointF(cx, cy), r, a0, sweep);
    };
    for (int row = 0; row < 240; ++row) {
        const double cx = rng.bounded(200.0) - 100.0, cy = rng.bounded(200.0) - 100.0;
        const bool reversed = rng.bounded(2) == 1;
        KCutPath contour;
        if (row % 3 == 0) {
            contour.append(arcEdge(cx, cy, 0.5 + rng.bounded(30.0), rng.bounded(2.0 * M_PI), 2.0 * M_PI));
        } else {
            // A slot: two lines joined by half circles, or a rounded box.
            const double w = 1.0 + rng.bounded(40.0), h = 1.0 + rng.bounded(20.0), r = h / 2.0;
            if (row % 3 == 1) {
                contour.append(KEdge::makeLine(QPointF(cx, cy - r), QPointF(cx + w, cy - r)));
                contour.append(arcEdge(cx + w, cy, r, -M_PI_2, M_PI));
                contour.append(KEdge::makeLine(QPointF(cx + w, cy + r), QPointF(cx, cy + r)));
                contour.append(arcEdge(cx, cy, r, M_PI_2, M_PI));
            } else {
                const double k = r * rng.bounded(1.0);
                contour.append(KEdge::makeLine(QPointF(cx + k, cy), QPointF(cx + w - k, cy)));
                contour.append(arcEdge(cx + w - k, cy + k, k, -M_PI_2, M_PI_2));
                contour.append(KEdge::makeLine(QPointF(cx + w, cy + k), QPointF(cx + w, cy + h - k)));
                contour.append(arcEdge(cx + w - k, cy + h - k, k, 0.0, M_PI_2));
                contour.append(KEdge::makeLine(QPointF(cx + w - k, cy + h), QPointF(cx + k, cy + h)));
                contour.append(arcEdge(cx + k, cy + h - k, k, M_PI_2, M_PI_2));
                contour.append(KEdge::makeLine(QPointF(cx, cy + h - k), QPointF(cx, cy + k)));
                contour.append(arcEdge(cx + k, cy + k, k, M_PI, M_PI_2));
            }
            // Started at a point inside one of its edges.
            const int first = int(rng.bounded(quint32(contour.size())));
            KEdge head = *std::next(contour.edges().begin(), first);
            const KEdge tail = head.splitAt(head.length() * (0.05 + rng.bounded(0.9)));
            KCutPath rolled;
            rolled.append(head);
            auto it = std::next(contour.edges().begin(), first + 1);
            for (; it != contour.edges().end(); ++it)
                rolled.append(*it);
            for (it = contour.edges().begin(); it != std::next(contour.edges().begin(), first); ++it)
                rolled.append(*it);
            rolled.append(tail);
            contour = rolled;
        }
        if (reversed)
            contour = contour.reversed();
        const QPointF joint = contour.first().startPoint();
        // Mostly short leads and near-tangent ones, where the contour's
        // sampling matters most.
        const double length = row % 4 == 0 ? rng.bounded(60.0) : rng.bounded(2.0);
        const double angle = row % 5 == 0 ? contour.first().startTangentAngle() + (rng.bounded(0.02) - 0.01)
                                          : rng.bounded(2.0 * M_PI);
        const QPointF start = joint + length * QPointF(std::cos(angle), std::sin(angle));
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(row))) << contour << start << (row % 2 == 0);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const KCutPath round{KEdge::makeArc(QPointF(0, 0), 10, 0, 2.0 * M_PI)};
    QTest::newRow("lead from a point not a number") << round << QPointF(nan, 3) << false;
    QTest::newRow("lead from infinity") << round << QPointF(inf, -inf) << true;
    QTest::newRow("lead of no length") << round << QPointF(10, 0) << false;
    QTest::newRow("huge lead") << round << QPointF(1e12, 1e12) << false;
    QTest::newRow("contour not a number") << KCutPath{KEdge::makeArc(QPointF(nan, 0), 10, 0, 2.0 * M_PI)}
                                          << QPointF(12, 0) << false;
    QTest::newRow("contour of more than a turn") << KCutPath{KEdge::makeArc(QPointF(0, 0), 10, 0, 5.0 * M_PI)}
                                                 << QPointF(12, 0) << false;
}

void TestLeadCheck::ownSideAgainstSampledRings()
{
    QFETCH(KCutPath, contour);
    QFETCH(QPointF, leadStart);
    QFETCH(bool, hole);
    // The owner only gives the node its side and direction bits: its own
    // contour lies far away, so the lead is judged against the path's.
    const KEntityHandle owner = square(1, false, QPointF(5000, 5000));
    owner->setState(KEntity::NegativeState, hole);
    const QPointF joint = contour.first().startPoint();
    KCutPath path = contour;
    path.prepend(leadLine(leadStart, joint));
    KCutPathNode node = KCutPathNode::leadNodes(path, owner.data(), false).first();
    const bool passes = node.compensate(path, true);
    QCOMPARE(node.valid, passes);
    const KEdge lead = node.edges.first();
    const double total = lead.length();
    if (!std::isfinite(total) || !std::isfinite(contour.length()) || total > 1e9)
        return; // a defined answer is all that is asked
    // The rule, worked out on sampled rings only: the lead moved 2d back off
    // its joint is judged by the relate mask against the contour's ring at d
    // when it meets that ring, else by the side one of its points lies on
    // (a ring at a hundredth of d decides the side).
    const double d = std::min(total / 10.0, 0.001);
    if (!(d > 0.0))
        return;
    const double a = lead.startTangentAngle() + M_PI;
    KCutPath moved;
    for (const KEdge &e : KCutPath{lead}.discretized(2.0 * d))
        moved.append(e.translated(2.0 * d * std::cos(a), 2.0 * d * std::sin(a)));
    const KGeoRing ring = KCutPath::relateRing(contour, d);
    bool expected;
    if (KCutPath::relateMeets(ring, moved, 2.0 * d)) {
        expected = KCutPath::relate(ring, hole ? "1*****F**" : "F*2******", moved, 2.0 * d);
    } else {
        const QPointF probe = moved.positionAtRatio(0.5).point;
        expected = KCutPath::containsPoint(KCutPath::relateRing(contour, d / 100.0), probe) == hole;
    }
    QCOMPARE(passes, expected);
}

QTEST_GUILESS_MAIN(TestLeadCheck)
#include "test_leadcheck.moc"
