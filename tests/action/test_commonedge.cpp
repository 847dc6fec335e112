// The bridge link and the three common-edge commands: each fixture drawing
// through each command, the cut paths checked by sampling (every edge of the
// drawing cut exactly once where a command shares), sides of holes and
// outer contours, one undo step on the document that was changed; the chord
// overlap search against the comparison of every pair.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kcommonedgeworkers.h"
#include "craft/kcraftmap.h"
#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "settings/kusersetting.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace ActionTest;
using namespace CleanupTest;

namespace {

using Fixture = std::function<KEntityList()>;

KEntityList grid3x3()
{
    KEntityList out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.append(rect(10 * i, 10 * j, 10, 10));
    return out;
}

KEntityList twoLShapes()
{
    return {polyline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}),
            polyline({{20, 0}, {40, 0}, {40, 20}, {30, 20}, {30, 10}, {20, 10}, {20, 0}})};
}

KEntityList cornerOnly() { return {rect(0, 0, 10, 10), rect(10, 10, 10, 10)}; }

KEntityList twoSquaresApart(double gap) { return {rect(0, 0, 10, 10), rect(10 + gap, 0, 10, 10)}; }

// Four 10 x 10 rectangles with corners rounded at radius 1, touching along
// their straight sides.
KEntityList roundedGrid2x2()
{
    const double b = std::tan(M_PI / 8);
    KEntityList out;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double x = 10 * i, y = 10 * j;
            out.append(makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x + 1, y, 0},
                                                                       {x + 9, y, b},
                                                                       {x + 10, y + 1, 0},
                                                                       {x + 10, y + 9, b},
                                                                       {x + 9, y + 10, 0},
                                                                       {x + 1, y + 10, b},
                                                                       {x, y + 9, 0},
                                                                       {x, y + 1, b},
                                                                       {x + 1, y, 0}}));
        }
    return out;
}

KEntityList twoCircles()
{
    return {makeEntity<KEntityCircle>(0, 0, 5, 0.0, false), makeEntity<KEntityCircle>(10, 0, 5, 0.0, false)};
}

// The paths that are cut (with the entities' craft): basic entities with
// fly-cut chains opened.
QList<KCutPath> cutContours(const KEntityList &entities)
{
    QList<KCutPath> out;
    for (const KEntityHandle &e : flattenEntitys(entities, true, false)) {
        if (e->type() == COMPONMENT) {
            const auto *c = static_cast<const KEntityComponment *>(e.data());
            out.append(cutContours({c->entity()}));
            out.append(cutContours(c->children()));
            continue;
        }
        // Links between the lines of a fly-cut chain are travelled with the
        // laser off.
        KCutPath run;
        for (const KEdge &edge : e->cutPath()) {
            if (!edge.hasFlag(KEdge::Link)) {
                run.append(edge);
                continue;
            }
            if (!run.isEmpty())
                out.append(run);
            run = KCutPath();
        }
        if (!run.isEmpty())
            out.append(run);
    }
    return out;
}

double lengthOf(const QList<KCutPath> &paths)
{
    double l = 0;
    for (const KCutPath &p : paths)
        l += p.length();
    return l;
}

double distanceTo(const KCutPath &path, const QPointF &p)
{
    const KCutPathPosition pos = path.nearestPosition(p);
    return pos.found ? QLineF(pos.point, p).length() : 1e300;
}

struct Sample
{
    QPointF point;
    QPointF along; // unit direction of the edge there
};

// Points along every edge of the paths, away from the edge ends.
QList<Sample> samplesOf(const QList<KCutPath> &paths)
{
    QList<Sample> out;
    for (const KCutPath &p : paths)
        for (const KEdge &e : p.discretized(0.01)) {
            const double len = e.length();
            if (len < 0.05)
                continue;
            const QPointF along = (e.endPoint() - e.startPoint()) / len;
            const int n = std::max(1, int(len / 0.7));
            for (int k = 0; k < n; ++k) {
                const double t = (k + 0.5) / n;
                const QPointF q = e.startPoint() + t * (e.endPoint() - e.startPoint());
                if (QLineF(q, e.startPoint()).length() > 0.02 && QLineF(q, e.endPoint()).length() > 0.02)
                    out.append({q, along});
            }
        }
    return out;
}

// How far a cut may lie from the drawing's edge: togSide cuts the outline of
// a union as chords at 0.01.
constexpr double kOn = 0.012;

int pathsNear(const QList<KCutPath> &paths, const QPointF &q)
{
    int n = 0;
    for (const KCutPath &c : paths)
        n += distanceTo(c, q) < kOn ? 1 : 0;
    return n;
}

// Every point of the drawing's edges lies on exactly one cut contour, and
// every cut contour lies on the drawing's edges. Where two contours of the
// drawing only touch (tangent curves, corners) both are cut: points that lie
// near two contours count as a shared edge only when the two run together
// for 0.5 on either side.
QString coverageFault(const QList<KCutPath> &drawing, const QList<KCutPath> &cut)
{
    for (const Sample &s : samplesOf(drawing)) {
        if (pathsNear(drawing, s.point) > 1
            && (pathsNear(drawing, s.point + 0.5 * s.along) < 2 || pathsNear(drawing, s.point - 0.5 * s.along) < 2))
            continue;
        const int on = pathsNear(cut, s.point);
        if (on != 1)
            return QStringLiteral("(%1, %2) cut %3 times").arg(s.point.x()).arg(s.point.y()).arg(on);
    }
    for (const Sample &s : samplesOf(cut))
        if (pathsNear(drawing, s.point) == 0)
            return QStringLiteral("(%1, %2) cut off the drawing").arg(s.point.x()).arg(s.point.y());
    return QString();
}

void selectAndAdd(const KEntityList &entities)
{
    for (const KEntityHandle &e : entities)
        e->setState(KEntity::SelectedState, true);
    doc()->addEntities(entities, false);
}

void runCommand(const QString &command)
{
    if (command == "togetherSide")
        act()->togetherSide();
    else if (command == "togSide")
        act()->togSide();
    else
        act()->ctogSide();
}

QList<QLineF> bruteForceOverlaps(const std::vector<KEdge> &edges)
{
    QList<QLineF> out;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = 0; j < edges.size(); ++j)
            if (i != j) {
                const QLineF o = edgeChordOverlap(edges[i], edges[j]);
                if (!o.isNull())
                    out.append(o);
            }
    return out;
}

bool sameLine(const QLineF &a, const QLineF &b)
{
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.x1(), b.x1()) && same(a.y1(), b.y1()) && same(a.x2(), b.x2()) && same(a.y2(), b.y2());
}

LeadCraftInfo lineLead(double length)
{
    LeadCraftInfo li;
    li.t = 1;
    li.ot = 1;
    li.ll = length;
    return li;
}

} // namespace

Q_DECLARE_METATYPE(Fixture)

class TestCommonEdge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        s->setJoinTol(0.01);
        s->setBridgeLinklength(2.0);
    }

    // ---- the three commands over the fixtures ---------------------------------------------------

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<double>("saved");  // cut length saved by sharing
        QTest::addColumn<bool>("exact");    // the fixture's parts touch exactly: check coverage
        QTest::addColumn<bool>("pushes");   // the command records an undo step

        struct Row
        {
            const char *name;
            Fixture fixture;
            double saved[3]; // togetherSide, togSide, ctogSide
            bool exact;
        };
        const Row rows[] = {
            {"grid 3x3", grid3x3, {120, 120, 120}, true},
            {"two L-shapes", twoLShapes, {10, 10, 10}, true},
            {"corner only", cornerOnly, {0, 0, 0}, true},
            {"small on a long side", [] { return KEntityList{rect(0, 0, 10, 30), rect(10, 10, 10, 10)}; },
             {10, 10, 10}, true},
            // togetherSide matches facing sides closer than 0.1.
            {"gap 0.099", [] { return twoSquaresApart(0.099); }, {10, 0, 0}, false},
            {"gap 0.101", [] { return twoSquaresApart(0.101); }, {0, 0, 0}, false},
            // togSide and ctogSide take chords for one line while their cross
            // products stay below 0.01: 0.001 across for 10 mm sides.
            // togSide unites the overlapping squares, but keeps both facing
            // sides as shared lines (0.0009 apart, their keys differ).
            {"overlap 0.0009", [] { return twoSquaresApart(-0.0009); }, {10, 0.0009, 10}, false},
            {"gap 0.0011", [] { return twoSquaresApart(0.0011); }, {10, 0, 0}, false},
            {"curved parts", twoCircles, {0, 0, 0}, true},
            {"rounded rectangles", roundedGrid2x2, {32, 32, 32}, true},
        };
        const char *commands[] = {"togetherSide", "togSide", "ctogSide"};
        for (const Row &row : rows)
            for (int c = 0; c < 3; ++c) {
                // togetherSide needs two polylines; circles leave it without work.
                const bool pushes = !(c == 0 && QByteArray(row.name) == "curved parts");
                QTest::newRow(qPrintable(QString("%1: %2").arg(commands[c]).arg(row.name)))
                    << QString(commands[c]) << row.fixture << row.saved[c] << row.exact << pushes;
            }
    }

    void commands()
    {
        QFETCH(QString, command);
        QFETCH(Fixture, fixture);
        QFETCH(double, saved);
        QFETCH(bool, exact);
        QFETCH(bool, pushes);
        const KEntityList parts = fixture();
        const QList<KCutPath> drawing = cutContours(parts);
        selectAndAdd(parts);
        doc()->orderedEntities(); // the numbers the commands read the selection by
        const QStringList before = fingerprint(doc());
        runCommand(command);
        QCOMPARE(act()->count(), pushes ? 1 : 0);
        if (pushes)
            QCOMPARE(act()->text(0), command);
        const QList<KCutPath> cut = cutContours(doc()->entities());
        // togetherSide rebuilds the contours with arcs as chords at 0.05.
        QVERIFY2(std::fabs(lengthOf(drawing) - lengthOf(cut) - saved) < 0.05,
                 qPrintable(QString("saved %1").arg(lengthOf(drawing) - lengthOf(cut))));
        if (exact) {
            const QString fault = coverageFault(drawing, cut);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // New common-edge entities are cut on layer 1.
        for (const KEntityHandle &e : flattenEntitys(doc()->entities(), true, false))
            QCOMPARE(e->layer(), 1);
        if (pushes) {
            act()->undo();
            QCOMPARE(fingerprint(doc()), before);
            QCOMPARE(doc()->entityCount(), parts.size());
        }
    }

    // Holes keep cutting as holes and outer contours as outer ones.
    void sidesKept_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("togetherSide") << "togetherSide";
        QTest::newRow("togSide") << "togSide";
        QTest::newRow("ctogSide") << "ctogSide";
    }

    void sidesKept()
    {
        QFETCH(QString, command);
        const KEntityHandle outer = rect(0, 0, 30, 30);
        const KEntityHandle hole = rect(10, 10, 10, 10);
        hole->setState(KEntity::NegativeState, true);
        const KEntityHandle neighbour = rect(30, 0, 10, 30);
        const QList<KCutPath> drawing = cutContours({outer, hole, neighbour});
        selectAndAdd({outer, hole, neighbour});
        runCommand(command);
        QCOMPARE(act()->count(), 1);
        int holes = 0;
        for (const KEntityHandle &e : flattenEntitys(doc()->entities(), true, false)) {
            if (e->type() == COMPONMENT)
                continue;
            const KCutPath c = cutContours({e}).value(0);
            const bool insideHole = !c.isEmpty() && QRectF(9.9, 9.9, 10.2, 10.2).contains(c.boundingRect());
            QVERIFY2(insideHole == e->isNegative(), qPrintable(QString("entity at %1,%2 inner %3")
                                                                   .arg(c.boundingRect().x())
                                                                   .arg(c.boundingRect().y())
                                                                   .arg(e->isNegative())));
            holes += insideHole ? 1 : 0;
        }
        QVERIFY(holes >= 1);
        const QString fault = coverageFault(drawing, cutContours(doc()->entities()));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A fly-cut chain lying along a shared side joins the cluster and is cut
    // on the common-edge layer; the drawing keeps the chain as it was for undo.
    void togSideChainLayer()
    {
        const KEntityList squares = twoSquaresApart(0);
        const KEntityHandle chain = makeEntity<KEntityGroup>(KEntityList{line(0, 10, 20, 10)}, KEntityList());
        chain->setState(KEntity::FlyCutGroupState, true);
        chain->setStateWord((chain->state & ~KEntity::FlyCutKindMask) | (2u << KEntity::FlyCutKindShift));
        chain->setLayer(3, true);
        selectAndAdd(squares + KEntityList{chain});
        act()->togSide();
        QCOMPARE(act()->count(), 1);
        QVERIFY(!doc()->entities().contains(chain));
        for (const KEntityHandle &e : flattenEntitys(doc()->entities(), true, false))
            QCOMPARE(e->layer(), 1);
        QCOMPARE(chain->layer(), 3);
        act()->undo();
        QVERIFY(doc()->entities().contains(chain));
        QCOMPARE(chain->layer(), 3);
    }

    // Two squares sharing a side: togSide cuts the shared side as one open
    // path before the outline of their union; ctogSide leaves the left one
    // open (three sides) and the right one closed, its start on the middle
    // of its side opposite the shared one.
    void twoSquaresStructure()
    {
        selectAndAdd(twoSquaresApart(0));
        act()->togSide();
        QCOMPARE(doc()->entityCount(), 1);
        const auto *g = dynamic_cast<const KEntityGroup *>(doc()->entities().first().data());
        QVERIFY(g);
        QCOMPARE(g->children().size(), 2);
        const KEntityHandle shared = g->children().at(0), outline = g->children().at(1);
        QVERIFY(!shared->isClosed());
        QVERIFY(std::fabs(shared->contour(0.01).length() - 10) < 1e-6);
        QVERIFY(outline->isClosed());
        QCOMPARE(outline->extentsRect(), QRectF(0, 0, 20, 10));
        QCOMPARE(shared->layer(), 1);
        QCOMPARE(outline->layer(), 1);

        act()->undo();
        act()->ctogSide();
        QCOMPARE(doc()->entityCount(), 1);
        KEntityList leaves = flattenEntitys(doc()->entities(), false, false);
        QCOMPARE(leaves.size(), 2);
        std::sort(leaves.begin(), leaves.end(),
                  [](const KEntityHandle &a, const KEntityHandle &b) { return a->minX < b->minX; });
        QVERIFY(!leaves.at(0)->isClosed());
        QVERIFY(std::fabs(leaves.at(0)->contour(0.01).length() - 30) < 1e-6);
        QVERIFY(leaves.at(1)->isClosed());
        QCOMPARE(leaves.at(1)->extentsRect(), QRectF(10, 0, 10, 10));
        const QPointF start = leaves.at(1)->contour(0.01).startPoint();
        QVERIFY2(QLineF(start, QPointF(20, 5)).length() < 1e-6,
                 qPrintable(QString("%1 %2").arg(start.x()).arg(start.y())));
    }

    // Parts that share nothing come back as they were: alone, with holes
    // (holes first in the part's group), with an open line along a side, or
    // two U-shapes closing a ring (two outlines for two parts).
    void togSideLeavesAlone_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<int>("groups");
        QTest::newRow("one square") << Fixture([] { return KEntityList{rect(0, 0, 10, 10)}; }) << 0;
        QTest::newRow("part with two holes")
            << Fixture([] { return KEntityList{rect(0, 0, 30, 10), rect(2, 2, 5, 5), rect(20, 2, 5, 5)}; }) << 1;
        QTest::newRow("line along a side")
            << Fixture([] { return KEntityList{rect(0, 0, 10, 10), line(0, 10, 10, 10)}; }) << 1;
        QTest::newRow("two U-shapes closing a ring") << Fixture([] {
            return KEntityList{
                polyline({{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 0}}),
                polyline({{0, 10}, {10, 10}, {10, 15}, {20, 15}, {20, 10}, {30, 10}, {30, 20}, {0, 20}, {0, 10}})};
        }) << 1;
    }

    void togSideLeavesAlone()
    {
        QFETCH(Fixture, fixture);
        QFETCH(int, groups);
        const KEntityList parts = fixture();
        selectAndAdd(parts);
        act()->togSide();
        QCOMPARE(act()->count(), 1);
        int madeGroups = 0;
        for (const KEntityHandle &e : doc()->entities())
            madeGroups += e->type() == GROUP ? 1 : 0;
        QCOMPARE(madeGroups, groups);
        KEntityList leaves = flattenEntitys(doc()->entities(), false, false);
        QCOMPARE(leaves.size(), parts.size());
        for (const KEntityHandle &p : parts)
            QVERIFY(leaves.contains(p));
        if (groups == 1 && parts.size() == 3)
            QCOMPARE(leaves.last(), parts.first()); // the holes first, the part last
    }

    // togetherSide's group: inner contours first, then the chained shared
    // lines, then the outer contours.
    void togetherSideOrder()
    {
        const KEntityHandle outer = rect(0, 0, 30, 30), hole = rect(10, 10, 10, 10), right = rect(30, 0, 10, 30);
        selectAndAdd({outer, hole, right});
        act()->togetherSide();
        QCOMPARE(doc()->entityCount(), 1);
        const auto *g = dynamic_cast<const KEntityGroup *>(doc()->entities().first().data());
        QVERIFY(g);
        const KEntityList c = g->children();
        QVERIFY(c.size() >= 3);
        QVERIFY(c.first()->isNegative());
        QCOMPARE(c.first()->extentsRect(), QRectF(10, 10, 10, 10));
        int i = 1;
        for (; i < c.size() && c.at(i)->testState(KEntity::FlyCutGroupState); ++i) {
        }
        QVERIFY(i > 1);
        for (; i < c.size(); ++i)
            QVERIFY(!c.at(i)->isNegative() && !c.at(i)->testState(KEntity::FlyCutGroupState));
    }

    // Parts with kerf compensation: squares 0.2 apart, each grown by 0.1, so
    // that their compensated contours meet. togetherSide shares them; togSide
    // and ctogSide look for neighbours within 0.01 of the parts' own extents
    // and find none, so each part is cut on its own compensated contour
    // (ctogSide re-makes it from that contour).
    void compensatedParts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("saved");
        QTest::newRow("togetherSide") << "togetherSide" << 10.2;
        QTest::newRow("togSide") << "togSide" << 0.0;
        QTest::newRow("ctogSide") << "ctogSide" << 0.0;
    }

    void compensatedParts()
    {
        QFETCH(QString, command);
        QFETCH(double, saved);
        KEntityList parts = twoSquaresApart(0.2);
        CompensateCraftInfo grow;
        grow.l = 0.1;
        QList<KCutPath> drawing;
        for (const KEntityHandle &e : parts) {
            e->setCompensate(true, grow);
            drawing.append(e->compensatedContour(0.01));
        }
        QVERIFY(std::fabs(lengthOf(drawing) - 81.6) < 1e-6);
        selectAndAdd(parts);
        runCommand(command);
        QCOMPARE(act()->count(), 1);
        const QList<KCutPath> cut = cutContours(doc()->entities());
        QVERIFY2(std::fabs(lengthOf(drawing) - lengthOf(cut) - saved) < 0.05,
                 qPrintable(QString("saved %1").arg(lengthOf(drawing) - lengthOf(cut))));
        if (saved > 0) {
            const QString fault = coverageFault(drawing, cut);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // Four bars round a gap: the outline of their union is cut as an outer
    // contour, the gap's outline as a hole.
    void togSideEnclosedGap()
    {
        selectAndAdd({rect(0, 0, 30, 10), rect(0, 20, 30, 10), rect(0, 10, 10, 10), rect(20, 10, 10, 10)});
        act()->togSide();
        int outers = 0, holes = 0;
        for (const KEntityHandle &e : flattenEntitys(doc()->entities(), false, false)) {
            if (!e->isClosed())
                continue;
            if (e->extentsRect() == QRectF(10, 10, 10, 10)) {
                QVERIFY(e->isNegative());
                ++holes;
            } else {
                QCOMPARE(e->extentsRect(), QRectF(0, 0, 30, 30));
                QVERIFY(!e->isNegative());
                ++outers;
            }
        }
        QCOMPARE(outers, 1);
        QCOMPARE(holes, 1);
    }

    // A selected group of two touching rectangles and a circle: the
    // rectangles share their side, the circle comes out of the group as it
    // was, the group itself is gone; undo brings the group back.
    void togetherSideGroup()
    {
        const KEntityHandle circle = makeEntity<KEntityCircle>(50, 50, 5, 0.0, false);
        const KEntityHandle group =
            makeEntity<KEntityGroup>(twoSquaresApart(0) + KEntityList{circle}, KEntityList());
        selectAndAdd({group});
        act()->togetherSide();
        QCOMPARE(act()->count(), 1);
        const KEntityList now = doc()->entities();
        QVERIFY(!now.contains(group));
        QVERIFY(now.contains(circle));
        QCOMPARE(now.size(), 2);
        const QList<KCutPath> cut = cutContours(now);
        QVERIFY(std::fabs(lengthOf(cut) - (70 + 2 * M_PI * 5)) < 0.05);
        act()->undo();
        QCOMPARE(doc()->entities(), KEntityList{group});
    }

    // Undo and redo of a command of the second dispatcher act on its
    // document, whichever document is current.
    void ownDocument_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("togetherSide") << "togetherSide";
        QTest::newRow("togSide") << "togSide";
        QTest::newRow("ctogSide") << "ctogSide";
        QTest::newRow("bridgeLink") << "bridgeLink";
    }

    void ownDocument()
    {
        QFETCH(QString, command);
        KActionDispatch *slave = KActionDispatch::slaveInstance();
        slave->clear();
        KDocument *other = slave->document();
        QVERIFY(other && other != doc());
        other->clear(false);
        KEntityList parts = twoSquaresApart(0);
        for (const KEntityHandle &e : parts)
            e->setState(KEntity::SelectedState, true);
        other->addEntities(parts, false);
        doc()->addEntity(rect(100, 100, 5, 5), false);
        if (command == "togetherSide")
            slave->togetherSide();
        else if (command == "togSide")
            slave->togSide();
        else if (command == "ctogSide")
            slave->ctogSide();
        else
            QVERIFY(slave->bridgeLink(QLineF(5, 5, 15, 5)));
        QCOMPARE(slave->count(), 1);
        QCOMPARE(act()->count(), 0);
        QCOMPARE(doc()->entityCount(), 1);
        QCOMPARE(other->entityCount(), 1);
        QVERIFY(!other->entities().contains(parts.first()));
        slave->undo();
        QCOMPARE(other->entityCount(), 2);
        QVERIFY(other->entities().contains(parts.first()));
        QCOMPARE(doc()->entityCount(), 1);
        slave->redo();
        QCOMPARE(other->entityCount(), 1);
        QCOMPARE(doc()->entityCount(), 1);
        slave->clear();
        other->clear(false);
    }

    void emptySelection_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("steps");
        QTest::newRow("togetherSide") << "togetherSide" << 0;
        QTest::newRow("togSide") << "togSide" << 1;
        QTest::newRow("ctogSide") << "ctogSide" << 1;
    }

    // Nothing selected, or only entities without a contour (a zero-length
    // line, a point): the drawing stays as it is.
    void emptySelection()
    {
        QFETCH(QString, command);
        QFETCH(int, steps);
        doc()->addEntity(rect(0, 0, 10, 10), false);
        runCommand(command);
        QCOMPARE(act()->count(), steps);
        QCOMPARE(doc()->entityCount(), 1);
        act()->clear();
        const KEntityList odd{line(5, 5, 5, 5), makeEntity<KEntityPoint>(1.0, 1.0),
                              polyline({{0, 0}, {0, 0}}), polyline({})};
        selectAndAdd(odd);
        doc()->orderedEntities();
        const QStringList before = fingerprint(doc());
        runCommand(command);
        QCOMPARE(act()->count(), steps);
        if (steps)
            act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    // Parts far out (beyond the integer range of the union): togSide leaves
    // them as they are, the others work as near the origin; one undo each.
    void hugeCoordinates_data() { emptySelection_data(); }

    void hugeCoordinates()
    {
        QFETCH(QString, command);
        const double x = 5e11;
        const KEntityList parts{rect(x, 0, 1000, 1000), rect(x + 1000, 0, 1000, 1000)};
        selectAndAdd(parts);
        doc()->orderedEntities();
        const QStringList before = fingerprint(doc());
        runCommand(command);
        QCOMPARE(act()->count(), 1);
        if (command == "togSide")
            QCOMPARE(flattenEntitys(doc()->entities(), false, false), parts);
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    // ---- bridge link ----------------------------------------------------------------------------------

    void bridge_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<bool>("withHole");
        QTest::addColumn<int>("outers");
        QTest::addColumn<int>("holes");
        QTest::addColumn<double>("area"); // material left, holes taken away
        // Parts A (0..10) and B (20..30), 10 high; the band is 2 wide.
        QTest::newRow("A across the gap into B") << QLineF(5, 5, 25, 5) << false << 1 << 0 << 200.0 + 20.0;
        QTest::newRow("scrap right through A") << QLineF(-5, 5, 15, 5) << false << 2 << 0 << 80.0;
        QTest::newRow("scrap ending inside A") << QLineF(-5, 5, 5, 5) << false << 1 << 0 << 90.0;
        // A with a hole (4..6 x 2..8): the band from A's material through it.
        QTest::newRow("material through the hole") << QLineF(1, 5, 9, 5) << true << 1 << 2 << 100.0 - 12.0 + 4.0;
        QTest::newRow("from the hole out of A") << QLineF(5, 5, 15, 5) << true << 1 << 0 << 100.0 - 12.0 - 8.0;
    }

    void bridge()
    {
        QFETCH(QLineF, line);
        QFETCH(bool, withHole);
        QFETCH(int, outers);
        QFETCH(int, holes);
        QFETCH(double, area);
        const KEntityHandle a = rect(0, 0, 10, 10), b = rect(20, 0, 10, 10);
        const KEntityHandle hole = rect(4, 2, 2, 6);
        hole->setState(KEntity::NegativeState, true);
        a->setLead(true, lineLead(3), lineLead(1), false);
        KEntityList drawing{a, b};
        if (withHole)
            drawing.append(hole);
        doc()->addEntities(drawing, false);
        const QStringList before = fingerprint(doc());
        QVERIFY(act()->bridgeLink(line));
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->text(0), QString("bridgeLink"));
        int gotOuters = 0, gotHoles = 0;
        double material = 0;
        for (const KEntityHandle &e : doc()->entities()) {
            if (e == b)
                continue;
            QVERIFY(e != a && e != hole);
            QVERIFY(e->isClosed());
            const double s = std::fabs(e->contour(0.01).area());
            // A ring inside material is cut as a hole: the inner mark says so.
            const bool inner = e->isNegative();
            (inner ? gotHoles : gotOuters)++;
            material += inner ? -s : s;
            const LeadCraftInfo li = craftLeadIn(e->craft);
            QCOMPARE(int(li.t), 1);
            QCOMPARE(li.ll, 3.0);
            QCOMPARE(int(craftLeadOut(e->craft).t), 0);
        }
        QCOMPARE(gotOuters, outers);
        QCOMPARE(gotHoles, holes);
        QVERIFY2(std::fabs(material - area) < 0.05, qPrintable(QString::number(material)));
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    // Parts on a nested sheet: the sheet outline (layer 0) and the part in
    // whose hole the two parts sit hold the band without being crossed; they
    // stay as they are, the two parts become one outline.
    void bridgeNested_data()
    {
        QTest::addColumn<Fixture>("around");
        QTest::newRow("on a sheet") << Fixture([] { return KEntityList{rect(-50, -50, 200, 200, 0)}; });
        QTest::newRow("in the hole of a part") << Fixture([] {
            const KEntityHandle hole = rect(-10, -10, 60, 40);
            hole->setState(KEntity::NegativeState, true);
            return KEntityList{rect(-20, -20, 80, 60), hole};
        });
    }

    void bridgeNested()
    {
        QFETCH(Fixture, around);
        const KEntityList outer = around();
        const KEntityHandle a = rect(0, 0, 10, 10), b = rect(20, 0, 10, 10);
        doc()->addEntities(outer + KEntityList{a, b}, false);
        QVERIFY(act()->bridgeLink(QLineF(5, 5, 25, 5)));
        QCOMPARE(doc()->entityCount(), outer.size() + 1);
        for (const KEntityHandle &e : outer)
            QVERIFY(doc()->entities().contains(e));
        for (const KEntityHandle &e : doc()->entities()) {
            if (outer.contains(e))
                continue;
            QVERIFY(!e->isNegative());
            QVERIFY(std::fabs(std::fabs(e->contour(0.01).area()) - 220.0) < 0.05);
        }
        act()->undo();
        QCOMPARE(doc()->entityCount(), outer.size() + 2);
    }

    void bridgeRefused_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::newRow("over open lines only") << QLineF(40, -5, 40, 15);
        QTest::newRow("zero length") << QLineF(5, 5, 5, 5);
        QTest::newRow("not a number") << QLineF(kNaN, 5, 25, 5);
        QTest::newRow("infinite") << QLineF(5, 5, kInf, 5);
    }

    void bridgeRefused()
    {
        QFETCH(QLineF, line);
        doc()->addEntities({rect(0, 0, 10, 10), CleanupTest::line(40, 0, 40, 10)}, false);
        const QStringList before = fingerprint(doc());
        QVERIFY(!act()->bridgeLink(line));
        QCOMPARE(act()->count(), 0);
        QCOMPARE(fingerprint(doc()), before);
    }

    void bridgeWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("used");
        QTest::newRow("zero becomes 0.1") << 0.0 << 0.1;
        QTest::newRow("negative swaps the sides") << -2.0 << -2.0;
        QTest::newRow("not a number") << kNaN << kNaN;
        QTest::newRow("infinite") << kInf << kInf;
    }

    void bridgeWidth()
    {
        QFETCH(double, width);
        QFETCH(double, used);
        KUserSetting::instance()->setBridgeLinklength(width);
        doc()->addEntities({rect(0, 0, 10, 10), rect(20, 0, 10, 10)}, false);
        const bool done = act()->bridgeLink(QLineF(5, 5, 25, 5));
        const double now = KUserSetting::instance()->bridgeLinklength();
        QVERIFY(now == used || (std::isnan(now) && std::isnan(used)));
        QCOMPARE(done, std::isfinite(used));
        if (done) {
            QCOMPARE(doc()->entityCount(), 1);
            const double expected = 200.0 + 10.0 * std::fabs(used);
            QVERIFY(std::fabs(std::fabs(doc()->entities().first()->contour(0.01).area()) - expected) < 0.05);
        }
    }

    // ---- pieces ----------------------------------------------------------------------------------------

    // The box index gives what the comparison of every ordered pair gives, in
    // the same order: collinear runs on a few lines, short and zero-length
    // chords, arcs, and coordinates that are not finite or huge.
    void collinearOverlapsMatchEveryPair_data()
    {
        QTest::addColumn<int>("seed");
        for (int s = 1; s <= 8; ++s)
            QTest::newRow(qPrintable(QString("seed %1").arg(s))) << s;
    }

    void collinearOverlapsMatchEveryPair()
    {
        QFETCH(int, seed);
        QRandomGenerator rng{quint32(seed)};
        std::vector<KEdge> edges;
        auto coord = [&]() -> double {
            switch (rng.bounded(40)) {
            case 0:
                return kNaN;
            case 1:
                return kInf;
            case 2:
                return -kInf;
            case 3:
                return 1e12;
            default:
                return double(rng.bounded(8)) * 2.5 + (rng.bounded(4) == 0 ? rng.generateDouble() * 1e-3 : 0.0);
            }
        };
        for (int i = 0; i < 300; ++i) {
            const int kind = rng.bounded(10);
            if (kind == 0) {
                edges.push_back(KEdge::makeArc(QPointF(coord(), coord()), 1 + rng.bounded(3), 0.3, 1.0));
            } else if (kind == 1) {
                const QPointF p(coord(), coord());
                edges.push_back(KEdge::makeLine(p, p + QPointF(rng.generateDouble() * 0.05, 0)));
            } else {
                // Mostly along a few horizontal, vertical and diagonal lines.
                const double a = coord(), b = coord(), c = coord();
                switch (rng.bounded(3)) {
                case 0:
                    edges.push_back(KEdge::makeLine(QPointF(a, c), QPointF(b, c)));
                    break;
                case 1:
                    edges.push_back(KEdge::makeLine(QPointF(c, a), QPointF(c, b)));
                    break;
                default:
                    edges.push_back(KEdge::makeLine(QPointF(a, a), QPointF(b, b)));
                    break;
                }
            }
        }
        const std::vector<QLineF> got = collinearOverlaps(edges);
        const QList<QLineF> want = bruteForceOverlaps(edges);
        QVERIFY(want.size() > 50);
        QCOMPARE(int(got.size()), want.size());
        for (int i = 0; i < want.size(); ++i)
            QVERIFY2(sameLine(got[std::size_t(i)], want.at(i)), qPrintable(QString("result %1").arg(i)));
    }

    void collinearOverlapsEdgeCases()
    {
        QVERIFY(collinearOverlaps({}).empty());
        QVERIFY(collinearOverlaps({KEdge::makeLine(QPointF(0, 0), QPointF(1, 0))}).empty());
        // The same edge twice: each finds the other.
        const KEdge e = KEdge::makeLine(QPointF(0, 0), QPointF(10, 0));
        QCOMPARE(int(collinearOverlaps({e, e}).size()), 2);
        // Touching end to end is no overlap.
        QVERIFY(collinearOverlaps({e, KEdge::makeLine(QPointF(10, 0), QPointF(20, 0))}).empty());
    }

    void lineKeys_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<QString>("key");
        QTest::newRow("ordered by x") << QLineF(10, 0, 0, 0) << "0.0000,0.0000,10.0000,0.0000";
        QTest::newRow("equal x by y") << QLineF(5, 7, 5, 1) << "5.0000,1.0000,5.0000,7.0000";
        QTest::newRow("rounded to 6 decimals first") << QLineF(0.00004999, 0, 1.23456789, 2)
                                                     << "0.0001,0.0000,1.2346,2.0000";
    }

    void lineKeys()
    {
        QFETCH(QLineF, line);
        QFETCH(QString, key);
        QCOMPARE(lineKey(line), key);
    }

    void subtractSegments_data()
    {
        QTest::addColumn<QLineF>("p");
        QTest::addColumn<QLineF>("q");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("left");
        QTest::newRow("middle taken out") << QLineF(0, 0, 10, 0) << QLineF(3, 0, 5, 0) << 2 << 8.0;
        QTest::newRow("all taken") << QLineF(0, 0, 10, 0) << QLineF(12, 0, -1, 0) << 0 << 0.0;
        QTest::newRow("apart") << QLineF(0, 0, 10, 0) << QLineF(0, 5, 10, 5) << 1 << 10.0;
        QTest::newRow("touching at an end") << QLineF(0, 0, 10, 0) << QLineF(10, 0, 20, 0) << 1 << 10.0;
        QTest::newRow("zero length") << QLineF(1, 1, 1, 1) << QLineF(0, 1, 5, 1) << 0 << 0.0;
        QTest::newRow("not a number") << QLineF(0, 0, 10, 0) << QLineF(kNaN, 0, 5, 0) << 1 << 10.0;
    }

    void subtractSegments()
    {
        QFETCH(QLineF, p);
        QFETCH(QLineF, q);
        QFETCH(int, pieces);
        QFETCH(double, left);
        const QList<QLineF> got = subtractCollinearSegment(p, q);
        QCOMPARE(got.size(), pieces);
        double l = 0;
        for (const QLineF &g : got)
            l += g.length();
        QVERIFY(std::fabs(l - left) < 1e-9);
    }

    // Removal of the shared stretches ends and keeps what nobody shares.
    void removeSharedEdgesPieces()
    {
        const std::vector<KEdge> own{KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)),
                                     KEdge::makeArc(QPointF(0, 0), 1, 0, 1)};
        const std::vector<KEdge> neighbours{KEdge::makeLine(QPointF(2, 0), QPointF(3, 0)),
                                            KEdge::makeLine(QPointF(5, 0), QPointF(4, 0)),
                                            KEdge::makeLine(QPointF(kNaN, 0), QPointF(4, 0))};
        const std::vector<KEdge> kept = removeSharedEdges(own, neighbours);
        double l = 0;
        int arcs = 0;
        for (const KEdge &e : kept) {
            l += e.isArc() ? 0 : e.length();
            arcs += e.isArc() ? 1 : 0;
        }
        QCOMPARE(arcs, 1);
        QVERIFY(std::fabs(l - 8.0) < 1e-9);
        QVERIFY(removeSharedEdges({}, neighbours).empty());
    }

    void bandShape()
    {
        const KCutPath band = bridgeBand(QLineF(0, 0, 10, 0), 2);
        QCOMPARE(band.size(), 4);
        // Side A lies along the normal (dy, -dx): below the line here.
        QCOMPARE(band.first().startPoint(), QPointF(0, -1));
        QCOMPARE(band.first().endPoint(), QPointF(10, -1));
        QVERIFY(std::fabs(std::fabs(band.area()) - 20.0) < 1e-9);
        QVERIFY(bridgeBand(QLineF(0, 0, 0, 0), 2).isEmpty());
        QVERIFY(bridgeBand(QLineF(0, 0, 1, 0), kNaN).isEmpty());
        QVERIFY(bridgeCrossedContours({rect(0, 0, 5, 5)}, KCutPath()).isEmpty());
    }
};

QTEST_MAIN(TestCommonEdge)
#include "test_commonedge.moc"
