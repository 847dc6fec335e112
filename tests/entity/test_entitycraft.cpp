// The entity's cut path with craft: which setter marks what dirty, the cached
// path against the uncached one, file-borne indices checked at first use,
// the compensated entity, the micro-joint split and the break-up grid.

#include "entitytesthelpers.h"

#include "entity/kentities.h"
#include "entity/ksquareness.h"
#include "settings/kusersetting.h"

#include <QElapsedTimer>
#include <QtMath>
#include <QtTest>

#include <limits>

using namespace EntityTest;

namespace {

// Comparisons with NaN are false, so a plain range check can let it through; the rows using it
// expect the input to be refused.
const double qnan = std::numeric_limits<double>::quiet_NaN();

KEntityHandle makeKind(const QString &kind)
{
    if (kind == QLatin1String("polyline"))
        return square(10, false);
    if (kind == QLatin1String("circle"))
        return makeEntity<KEntityCircle>(0.0, 0.0, 10.0, 0.0, false);
    // Any other name also yields a point, so a misspelt kind would not be reported here.
    return makeEntity<KEntityPoint>(1.0, 2.0);
}

// Computes the caches so that both dirty bits are clear.
void settle(const KEntityHandle &e)
{
    e->cutPath();
    e->boundingRect();
    // QVERIFY returns only from this helper. The calling test runs on after a failure here, though
    // it is still recorded as failed.
    QVERIFY(!e->testState(KEntity::CutPathDirtyState));
    QVERIFY(!e->testState(KEntity::BoundsDirtyState));
}

} // namespace

// The tests run in the order of the slots and share one KUserSetting singleton. initTestCase()
// fills it once, and values changed by a test stay in force for those after it, so a test that
// depends on a different value must set it itself.
class TestEntityCraft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setterBits_data();
    void setterBits();
    void boundsStayUntilMarked();
    void coolPointAtHalfOfSquare();
    void overCutAndMultiCircleShareTheirKey();
    void startPointCornerAngle();
    void cachedPathConsumesMarkerCopyDoesNot();
    void fileIndicesCheckedAtFirstUse();
    void compensatedEntityKeepsCircleDirection_data();
    void compensatedEntityKeepsCircleDirection();
    void bombMicroJoints();
    void breakUpGrid();
    void breakUpGridRefusesBadSteps_data();
    void breakUpGridRefusesBadSteps();
    void failedCompensationIsMarked();
    void hopelessShrinkFallsBackQuickly_data();
    void hopelessShrinkFallsBackQuickly();
    void hugeCrossingArcsGrowSquare_data();
    void hugeCrossingArcsGrowSquare();
    void selfCrossingContourCompensation_data();
    void selfCrossingContourCompensation();
    void squareness_data();
    void squareness();
};

void TestEntityCraft::initTestCase()
{
    // Several expected numbers below come from these values: the over-cut of 5 returns as -5 or as
    // one extra edge, and the 3 circles turn 4 edges into 12.
    KUserSetting *s = KUserSetting::instance();
    s->setOverCutValue(5.0);
    s->setMutiCircle(3);
    s->setRingCutLength(2.0);
    s->setRingCutMaxAngle(100.0);
    s->setLeadInType(1);
    s->setLeadInAngle(90.0);
    s->setLeadInLength(3.0);
}

void TestEntityCraft::setterBits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<bool>("cutPathDirty");
    QTest::addColumn<bool>("boundsDirty");
    QTest::addColumn<QString>("key"); // present afterwards ("" for none, "-x" for absent)

    const QStringList kinds{QStringLiteral("polyline"), QStringLiteral("circle"), QStringLiteral("point")};
    for (const QString &kind : kinds) {
        const bool point = kind == QLatin1String("point");
        const bool polyline = kind == QLatin1String("polyline");
        // The setter text serves both as part of the row name and as the key that setterBits()
        // dispatches on, so it must match a branch there exactly or the row ends in QFAIL.
        auto row = [&](const char *setter, bool cut, bool bounds, const char *key) {
            QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(setter)))
                << kind << QString::fromLatin1(setter) << cut << bounds << QString::fromLatin1(key);
        };
        // A point takes no cool point: nothing is marked and no key is stored. Where the setter
        // does apply, only the cut path is marked and the bounds stay valid.
        row("appendCoolPoint", !point, false, point ? "-co" : "co");
        // Unlike a cool point, a micro-joint marks the bounds as well as the cut path;
        // compensation does the same.
        row("appendMicroJoint", !point, !point, point ? "-mj" : "mj");
        row("appendMicroJoint NaN", false, false, "-mj");
        // Stores its data but marks nothing, so an already cached cut path stays in use after this
        // call, whatever the kind.
        row("setEdgeMicroJoint", false, false, "edgeInfo");
        row("setBreakUp on", !point, false, point ? "-breakup" : "breakup");
        // Switching off marks the path even though nothing was switched on before; the setter does
        // not compare old and new state.
        row("setBreakUp off", !point, false, "-breakup");
        row("setCompensate on", !point, !point, point ? "-cs" : "cs");
        row("setCompensate off", !point, !point, "-cs");
        row("setCompensate NaN", false, false, "-cs");
        // Multi-circle and over-cut are kept under the same key "oc", so setting one replaces the
        // other.
        row("setMutiCircle on", !point, false, point ? "-oc" : "oc");
        row("setOverCut on", !point, false, point ? "-oc" : "oc");
        row("setOverCut off", !point, false, "-oc");
        // Ring cut applies to the polyline alone; circle and point neither store the key nor get
        // marked.
        row("setRingCut on", polyline, polyline, polyline ? "rc" : "-rc");
        // The start point is the one craft here that a point accepts too, and it marks both bits
        // for every kind.
        row("setStartPoint", true, true, "sp");
        row("setStartPoint NaN", false, false, "-sp");
    }
}

void TestEntityCraft::setterBits()
{
    QFETCH(QString, kind);
    QFETCH(QString, setter);
    QFETCH(bool, cutPathDirty);
    QFETCH(bool, boundsDirty);
    QFETCH(QString, key);
    const KEntityHandle e = makeKind(kind);
    // Both bits must be clear beforehand, or a bit left over from construction would pass for the
    // work of the setter.
    settle(e);
    CompensateCraftInfo cs;
    cs.l = 0.5;
    if (setter == QLatin1String("appendCoolPoint"))
        e->appendCoolPoint(0.3);
    else if (setter == QLatin1String("appendMicroJoint"))
        e->appendMicroJoint(0.3, 1.0);
    else if (setter == QLatin1String("appendMicroJoint NaN"))
        e->appendMicroJoint(qnan, 1.0);
    else if (setter == QLatin1String("setEdgeMicroJoint"))
        e->setEdgeMicroJoint(0, 0.5, EdgeMicroJoint());
    else if (setter == QLatin1String("setBreakUp on"))
        e->setBreakUp(true);
    else if (setter == QLatin1String("setBreakUp off"))
        e->setBreakUp(false);
    else if (setter == QLatin1String("setCompensate on"))
        e->setCompensate(true, cs);
    else if (setter == QLatin1String("setCompensate off"))
        e->setCompensate(false, cs);
    else if (setter == QLatin1String("setCompensate NaN")) {
        // With the flag on and a NaN width the call must be ignored as a whole: no key and no
        // dirty bit.
        cs.l = qnan;
        e->setCompensate(true, cs);
    } else if (setter == QLatin1String("setMutiCircle on"))
        e->setMutiCircle(true);
    else if (setter == QLatin1String("setOverCut on"))
        e->setOverCut(false, true);
    else if (setter == QLatin1String("setOverCut off"))
        e->setOverCut(false, false);
    else if (setter == QLatin1String("setRingCut on"))
        e->setRingCut(true);
    else if (setter == QLatin1String("setStartPoint"))
        e->setStartPoint(0.3);
    else if (setter == QLatin1String("setStartPoint NaN"))
        e->setStartPoint(qnan);
    else
        QFAIL("unknown setter");
    // The bits are read before cutPath() is called, because that call clears the cut path bit.
    QCOMPARE(e->testState(KEntity::CutPathDirtyState), cutPathDirty);
    QCOMPARE(e->testState(KEntity::BoundsDirtyState), boundsDirty);
    if (key.startsWith(QLatin1Char('-')))
        QVERIFY(!e->craft.contains(key.mid(1)));
    else
        QVERIFY(e->craft.contains(key));
    // Whatever was set, the next cut path is made without trouble.
    e->cutPath();
    QVERIFY(!e->testState(KEntity::CutPathDirtyState));
}

void TestEntityCraft::boundsStayUntilMarked()
{
    const KEntityHandle e = square(10, false);
    settle(e);
    // Kept as a value, so that the later comparisons show whether the cached rectangle was
    // recomputed.
    const QRectF before = e->boundingRect();
    KUserSetting::instance()->setOverCutValue(5.0);
    KCraftMap craft = e->craft;
    setCraftLeadIn(craft, lineLead(4));
    e->setCraftMap(craft);
    e->setOverCut(false, true);
    // The sides are 10 long and the over-cut is 5, so it ends within the first edge and adds one
    // edge: 1 + 4 + 1 = 6.
    QCOMPARE(e->cutPath().size(), 6); // lead, 4 edges, over-cut head
    // The path now has a lead, but nothing has marked the bounds, so the old rectangle is still
    // returned. setStartPoint() below marks them, and only then does the lead show in the
    // rectangle.
    QCOMPARE(e->boundingRect(), before);
    e->setStartPoint(0.0);
    QVERIFY(e->boundingRect() != before);
}

void TestEntityCraft::coolPointAtHalfOfSquare()
{
    const KEntityHandle e = square(10, false);
    // The position is a fraction of the perimeter: 0.5 * 40 = 20, which is exactly where edge 2
    // begins, so it is stored as edge 2 with offset 0.
    e->appendCoolPoint(0.5);
    // The key "co" is present while its value is false, so testing the value is no substitute for
    // testing the key. The list under "invLead" is likewise stored although it is empty.
    QCOMPARE(craftCoolPoint(e->craft), false);
    QVERIFY(e->craft.contains(QStringLiteral("co")));
    const CraftEdges info = craftEdges(e->craft);
    QCOMPARE(info.edges.keys(), QList<qint32>{2});
    QCOMPARE(info.edges[2].cpts, std::set<double>{0.0});
    QCOMPARE(craftInvalidLeads(e->craft), QList<qint32>());
    QVERIFY(e->craft.contains(QStringLiteral("invLead")));
}

void TestEntityCraft::overCutAndMultiCircleShareTheirKey()
{
    const KEntityHandle e = square(10, false);
    // The first argument turns the sign: the setting of 5 is stored as -5, while b stays false to
    // tell an over-cut from a multi-circle.
    e->setOverCut(true, true);
    QCOMPARE(craftOverCut(e->craft).l, -5.0);
    QCOMPARE(craftOverCut(e->craft).b, false);
    e->setMutiCircle(true);
    QCOMPARE(craftOverCut(e->craft).b, true);
    // In multi-circle mode l holds the number of rounds instead of a length, so 3 rounds of 4
    // edges give the 12 edges checked next.
    QCOMPARE(craftOverCut(e->craft).l, 3.0);
    QCOMPARE(e->cutPath().size(), 12);
    // Switching off removes the shared key; the over-cut set earlier does not come back.
    e->setMutiCircle(false);
    QVERIFY(!e->craft.contains(QStringLiteral("oc")));
}

void TestEntityCraft::startPointCornerAngle()
{
    const KEntityHandle e = square(10, false);
    // 0.25 * 40 = 10 is the end of edge 0, and it is stored as the start of edge 1, with p = 0
    // rather than edge 0 with p = 1.
    e->setStartPoint(0.25); // the second vertex
    const StartPointCraftInfo sp = craftStartPoint(e->craft);
    QCOMPARE(sp.idx, 1);
    QCOMPARE(sp.p, 0.0);
    // On a vertex, va holds the corner angle in radians, a right angle here. Inside an edge there
    // is no corner, and -1 stands for that.
    QVERIFY(qAbs(sp.va - M_PI_2) < 1e-9);
    QVERIFY(fuzzyEqual(e->startPoint(), QPointF(10, 0)));

    // 0.375 * 40 = 15 falls 5 units into edge 1, halfway along it, which is the point (10, 5).
    e->setStartPoint(0.375);
    QCOMPARE(craftStartPoint(e->craft).va, -1.0);
    QVERIFY(fuzzyEqual(e->startPoint(), QPointF(10, 5)));
}

void TestEntityCraft::cachedPathConsumesMarkerCopyDoesNot()
{
    const KEntityHandle e = square(10, false);
    KCraftMap craft;
    setCraftLeadIn(craft, lineLead(2));
    craft.insert(QStringLiteral("pclead"), QVariant());
    e->setCraftMap(craft);

    // The uncached call has to come first. cutPath() removes the "pclead" marker from the craft,
    // so a copy computed afterwards would start from a different craft map.
    const KCutPath copy = e->computeCutPath(0.05);
    QVERIFY(e->craft.contains(QStringLiteral("pclead")));
    QCOMPARE(e->craft, craft);
    // computeCutPath() leaves the entity as it was: the craft is equal to the one set and the path
    // still counts as dirty.
    QVERIFY(e->testState(KEntity::CutPathDirtyState));

    const KCutPath cached = e->cutPath();
    QVERIFY(!e->craft.contains(QStringLiteral("pclead")));
    QCOMPARE(cached, copy);
    // The contour excludes the lead and so has just the 4 sides. Without compensation the
    // compensated contour is the same.
    QCOMPARE(e->contour(0.05).size(), 4);
    QCOMPARE(e->compensatedContour(0.05), e->contour(0.05));
}

void TestEntityCraft::fileIndicesCheckedAtFirstUse()
{
    const KEntityHandle e = square(10, false);
    KCraftMap craft;
    StartPointCraftInfo sp;
    // The square has edges 0 to 3, so start index 9 and the micro-joint on edge -1 below are out
    // of range, while the joints on edges 1 and 2 are valid.
    sp.idx = 9;
    sp.p = 0.5;
    setCraftStartPoint(craft, sp);
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    EdgeMicroJoint j;
    j.l = 1.0;
    addCraftMicroJoint(craft, -1, 0.5, j);
    addCraftMicroJoint(craft, 1, 0.5, j);
    addCraftMicroJoint(craft, 2, 0.5, j);
    // setCraftMap() takes the indices as they are; the check happens when cutPath() first uses
    // them.
    e->setCraftMap(craft);

    // The expectations must be registered before cutPath() runs, and the test fails if either
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("起点不在轮廓上.*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("边工艺超出轮廓.*")));
    const KCutPath path = e->cutPath();
    // An invalid start point is dropped with its key, but of the edge crafts only the entry for
    // edge -1 goes. The two joints kept each show up as one Link edge in the path.
    QVERIFY(!e->craft.contains(QStringLiteral("sp")));
    QCOMPARE(craftEdges(e->craft).edges.keys(), (QList<qint32>{1, 2}));
    int gaps = 0;
    for (const KEdge &edge : path)
        gaps += edge.hasFlag(KEdge::Link) ? 1 : 0;
    QCOMPARE(gaps, 2);
}

void TestEntityCraft::compensatedEntityKeepsCircleDirection_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("counter-clockwise") << false;
    QTest::newRow("clockwise") << true;
}

void TestEntityCraft::compensatedEntityKeepsCircleDirection()
{
    QFETCH(bool, clockwise);
    const KEntityHandle circle = makeEntity<KEntityCircle>(5.0, 5.0, 10.0, 0.5, clockwise);
    CompensateCraftInfo cs;
    // A width of 0 keeps the geometry unchanged, so the test isolates what is carried over: kind,
    // direction and craft.
    cs.l = 0.0;
    circle->setCompensate(true, cs);
    KCraftMap craft = circle->craft;
    setCraftLeadIn(craft, lineLead(3));
    circle->setCraftMap(craft);

    const KEntityHandle made = circle->createCompensatedEntity(0.05, 3);
    QCOMPARE(int(made->type()), int(CIRCLE));
    QCOMPARE(made->isClockwise(), clockwise);
    QCOMPARE(made->layer(), 3);
    // The compensation is already part of the new geometry. If the key stayed, the entity would be
    // compensated a second time when cut, whereas the lead still has to be applied and is kept.
    QVERIFY(!made->craft.contains(QStringLiteral("cs")));
    QVERIFY(made->craft.contains(QStringLiteral("li")));
    // The edge chain is built on request, so this call has to precede reading edgeChain. A full
    // circle is one edge of sweep 2 * pi, negative when clockwise.
    made->buildEdgeChain();
    QCOMPARE(made->edgeChain.edges.size(), size_t(1));
    QVERIFY(qAbs(qAbs(made->edgeChain.edges.front().sweep()) - 2 * M_PI) < 1e-9);
    QCOMPARE(made->edgeChain.edges.front().sweep() < 0, clockwise);

    const KEntityHandle poly = square(10, true)->createCompensatedEntity(0.05, 1);
    QCOMPARE(int(poly->type()), int(POLYLINE));
    QVERIFY(poly->isClosed());
}

void TestEntityCraft::bombMicroJoints()
{
    const KEntityHandle plain = square(10, false);
    // With no micro-joint there is nothing to split at, and the result is the whole contour as one
    // entity, not an empty list.
    const KEntityList whole = plain->bombMicroJoints();
    QCOMPARE(whole.size(), 1);

    const KEntityHandle e = square(10, false);
    // 0.125 * 40 = 5 and 0.625 * 40 = 25 are the middles of edges 0 and 2. Two gaps in a closed
    // contour leave two open parts.
    e->appendMicroJoint(0.125, 1.0);
    e->appendMicroJoint(0.625, 1.0);
    const KEntityList parts = e->bombMicroJoints();
    QCOMPARE(parts.size(), 2);
    double length = 0;
    for (const KEntityHandle &p : parts) {
        // The parts must carry no craft, or their cut paths would no longer measure the bare
        // geometry: 40 - 2 * 1 = 38.
        QVERIFY(p->craft.isEmpty());
        length += p->cutPath().length();
    }
    QVERIFY(qAbs(length - 38.0) < 1e-6);
}

void TestEntityCraft::breakUpGrid()
{
    const KCutPath rect = KCutPath::fromPolyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
    // A count of 1 puts one line in the middle each way, at y = 25 and x = 50. The path holds the
    // horizontal line, a link and the vertical line, hence 3 edges.
    const KCutPath grid = KEntity::breakUpGrid(rect, true, 1, 1, 0);
    QCOMPARE(grid.size(), 3);
    QVERIFY(fuzzyEqual(grid.first().startPoint(), QPointF(0, 25), 1e-6));
    QVERIFY(fuzzyEqual(grid.first().endPoint(), QPointF(100, 25), 1e-6));
    QVERIFY(grid.first().hasFlag(KEdge::BreakUp) && grid.first().hasFlag(KEdge::Offset));
    const auto second = std::next(grid.begin());
    // The move between the two lines is a Link that also carries BreakUp, so the flag BreakUp
    // alone does not identify a cutting line.
    QVERIFY(second->hasFlag(KEdge::Link) && second->hasFlag(KEdge::BreakUp));
    QVERIFY(fuzzyEqual(grid.last().startPoint(), QPointF(50, 0), 1e-6));
    QVERIFY(fuzzyEqual(grid.last().endPoint(), QPointF(50, 50), 1e-6));

    // The entity keeps its break-up path next to the cut path.
    const KEntityHandle e = square(40, false);
    KUserSetting::instance()->setBreakUpIsUsePartCount(false);
    KUserSetting::instance()->setBreakUpSpacing(10.0);
    // These settings hold for the whole run. The break-up path is filled as a side effect of
    // cutPath(), so that call has to come before breakUpPath is read.
    e->setBreakUp(true);
    e->cutPath();
    QCOMPARE(e->breakUpPath.isEmpty(), false);
}

void TestEntityCraft::breakUpGridRefusesBadSteps_data()
{
    QTest::addColumn<bool>("byCount");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("spacing");
    QTest::newRow("spacing 0") << false << 0 << 0.0;
    QTest::newRow("spacing negative") << false << 0 << -5.0;
    QTest::newRow("spacing not a number") << false << 0 << qnan;
    // A spacing of 1e-9 is positive and finite, but over a width of 100 it would ask for 1e11
    // lines; the huge count below is refused for the same reason.
    QTest::newRow("spacing tiny") << false << 0 << 1e-9;
    // A count of n divides a side into n + 1 parts, as 1 gives 25 out of 50. So -1 would mean zero
    // parts and -2 a negative number.
    QTest::newRow("count -1") << true << -1 << 0.0;
    QTest::newRow("count -2") << true << -2 << 0.0;
    QTest::newRow("count huge") << true << 2000000000 << 0.0;
}

void TestEntityCraft::breakUpGridRefusesBadSteps()
{
    QFETCH(bool, byCount);
    QFETCH(int, n);
    QFETCH(double, spacing);
    const KCutPath rect = KCutPath::fromPolyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
    // Refusal means an empty path together with this warning; the test fails if the warning is
    // absent.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("碎料分割参数无效.*")));
    QVERIFY(KEntity::breakUpGrid(rect, byCount, n, n, spacing).isEmpty());
}

void TestEntityCraft::failedCompensationIsMarked()
{
    const KEntityHandle circle = makeEntity<KEntityCircle>(0.0, 0.0, 10.0, 0.0, false);
    CompensateCraftInfo cs;
    cs.l = -10.0; // a radius of 0 is no contour to cut
    circle->setCompensate(true, cs);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("补偿失败.*")));
    const KCutPath path = circle->cutPath();
    QVERIFY(circle->compensationFailed);
    // On failure the circle is cut as drawn, with radius 10, and only compensationFailed tells
    // this path from a compensated one.
    QCOMPARE(path.first().radius(), 10.0);
    bool failed = false;
    // computeCutPath() reports failure through its out parameter, whereas cutPath() records it in
    // the entity.
    circle->computeCutPath(0.05, &failed);
    QVERIFY(failed);

    cs.l = 1.0;
    circle->setCompensate(true, cs);
    // A positive width grows the contour: 10 + 1 = 11. The success must also clear the mark left
    // by the earlier failure.
    QCOMPARE(circle->cutPath().first().radius(), 11.0);
    QVERIFY(!circle->compensationFailed);
    // failed still holds true from the first call, so this shows that the function writes false on
    // success too.
    circle->computeCutPath(0.05, &failed);
    QVERIFY(!failed);
}

void TestEntityCraft::hopelessShrinkFallsBackQuickly_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("round");
    QTest::addColumn<double>("l");
    // Two shapes, two corner styles and two widths give 8 rows; the style matters because round
    // and square corners are offset differently.
    for (int shape = 0; shape < 2; ++shape) {
        const char *name = shape == 0 ? "ellipse of axis ratio 307" : "star of 400 bulged sides";
        for (bool round : {false, true})
            for (double l : {-1000.0, -50.0})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(name).arg(round ? "round" : "square").arg(l)))
                    << shape << round << l;
    }
}

// A small entity shrunk by far more than it can take is cut as drawn, its
// compensation marked failed, at once (the time bound only guards against a
// hang).
void TestEntityCraft::hopelessShrinkFallsBackQuickly()
{
    QFETCH(int, shape);
    QFETCH(bool, round);
    QFETCH(double, l);
    KEntityHandle e;
    if (shape == 0) {
        // The half axes are 10 and 10 / 307, about 0.03, so even the smaller shrink of 50 exceeds
        // the thickness by far.
        e = makeEntity<KEntityEllipse>(3.0, 4.0, 10.0, 0.0, 1.0 / 307.0, 0.0, 2 * M_PI);
    } else {
        QList<KBulgeVertex> v;
        for (int i = 0; i <= 400; ++i) {
            // The index is taken modulo 400 so that vertex 400 repeats vertex 0 exactly. Computing
            // the angle 2 * pi instead could leave a tiny rounding gap, and the star would not
            // close precisely.
            const double phi = 2 * M_PI * (i % 400) / 400;
            const double r = i % 2 ? 4.0 : 5.0;
            v.append(KBulgeVertex(r * std::cos(phi), r * std::sin(phi), i % 2 ? 0.4 : -0.3));
        }
        e = makeEntity<KEntityPolyline>(v);
    }
    // Taken before the compensation is set, as the reference for what "cut as drawn" means.
    const KCutPath plain = e->cutPath();
    QVERIFY(!plain.isEmpty());
    CompensateCraftInfo cs;
    cs.l = l;
    cs.r = round;
    e->setCompensate(true, cs);
    QElapsedTimer clock;
    // The clock starts after the plain path is done, so it measures only the compensated one.
    clock.start();
    const KCutPath path = e->cutPath();
    QVERIFY(e->compensationFailed);
    QCOMPARE(path.size(), plain.size());
    // The area is signed by direction, so the absolute values are compared.
    QCOMPARE(std::abs(path.area()), std::abs(plain.area()));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

void TestEntityCraft::hugeCrossingArcsGrowSquare_data()
{
    QTest::addColumn<double>("l");
    QTest::newRow("0.1") << 0.1;
    QTest::newRow("1000") << 1000.0;
}

// A closed polyline of two nearly full arcs of tens of metres, turning
// opposite ways, crosses itself; grown with square corners, every ring of the
// offset runs over the contour. Each of the thousands of rings is tested
// against the one contour, whose side index is built once: the cut follows
// the drawing, the compensation marked failed, without a hang (the time
// bound only guards against one).
void TestEntityCraft::hugeCrossingArcsGrowSquare()
{
    QFETCH(double, l);
    // A bulge of 138.29 is an arc of about 358.3 degrees. On its chord of about 521 it has a
    // radius of about 18000, and the second large arc about 45000. The opposite signs make them
    // turn opposite ways.
    const QList<KBulgeVertex> v{KBulgeVertex(0.0, -388.708928, 0.0),
                                KBulgeVertex(0.0, 0.0, 0.0),
                                KBulgeVertex(481.2153669, 352.5607801, 138.2864958),
                                KBulgeVertex(6.283185307179586, 138.2544577, 0.0),
                                KBulgeVertex(-431.1231151, -35.38031769, -322.3212005),
                                KBulgeVertex(0.0, -388.708928, 0.0)};
    const KEntityHandle e = makeEntity<KEntityPolyline>(v);
    const KCutPath plain = e->cutPath();
    QVERIFY(!plain.isEmpty());
    CompensateCraftInfo cs;
    cs.l = l;
    // Square corners are the case under test here; the other compensation tests cover both styles.
    cs.r = false;
    e->setCompensate(true, cs);
    QElapsedTimer clock;
    clock.start();
    const KCutPath path = e->cutPath();
    QVERIFY(e->compensationFailed);
    QCOMPARE(path.size(), plain.size());
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
}

void TestEntityCraft::selfCrossingContourCompensation_data()
{
    QTest::addColumn<double>("l");
    QTest::addColumn<bool>("round");
    QTest::addColumn<bool>("fails");
    // A star whose arc bulges back across the side before it: no loop round
    // its outside keeps the kerf from every part of it.
    QTest::newRow("grown, round corners") << 0.2 << true << true;
    // The corner style does not change the outcome. The sign of the width does: growing fails,
    // while shrinking finds a valid loop inside.
    QTest::newRow("grown, square corners") << 0.2 << false << true;
    QTest::newRow("shrunk, round corners") << -0.2 << true << false;
    QTest::newRow("shrunk, square corners") << -0.2 << false << false;
}

void TestEntityCraft::selfCrossingContourCompensation()
{
    QFETCH(double, l);
    QFETCH(bool, round);
    QFETCH(bool, fails);
    const KEntityHandle star = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
        {31.739, -15.2604, 0.3331}, {33.9095, -88.1595, 0}, {-2.9957, -38.5088, -0.4897}, {-23.8599, -19.7847, 0},
        {-74.9404, 7.4224, 0.1642}, {-20.843, 13.7476, 0.2987}, {-23.1564, 49.1217, 0}, {42.4892, 76.2973, 0},
        {89.9035, 20.5014, 0}, {31.739, -15.2604, 0}});
    const KCutPath plain = star->cutPath();
    CompensateCraftInfo cs;
    cs.l = l;
    cs.r = round;
    star->setCompensate(true, cs);
    // The warning is expected only in the failing rows, since an expected message that never comes
    // would fail the others.
    if (fails)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("补偿失败.*")));
    const KCutPath path = star->cutPath();
    QCOMPARE(star->compensationFailed, fails);
    if (fails) {
        QCOMPARE(path.size(), plain.size()); // the contour as drawn
        QCOMPARE(std::abs(path.area()), std::abs(plain.area()));
    } else {
        // A shrunk contour must enclose less area than the drawn one. This checks the direction of
        // the offset without fixing its exact shape.
        QVERIFY(std::abs(path.area()) < std::abs(plain.area()));
    }
}

void TestEntityCraft::squareness_data()
{
    QTest::addColumn<bool>("type");
    QTest::addColumn<double>("ab");
    QTest::addColumn<double>("ac");
    QTest::addColumn<double>("l1");
    QTest::addColumn<double>("l2");
    QTest::addColumn<bool>("valid");
    // The diagonal of a square with side 100, that is 100 * sqrt(2).
    const double d = 141.421356;
    QTest::newRow("square piece, Y corrected") << true << 100.0 << 100.0 << d << d << true;
    QTest::newRow("square piece, X corrected") << false << 100.0 << 100.0 << d << d << true;
    // No parallelogram has these measures: the squares of its diagonals must add up to twice the
    // sum of the squared sides, 40000 here, but 100 and 100 give only 20000.
    QTest::newRow("defaults of 100") << true << 100.0 << 100.0 << 100.0 << 100.0 << false;
    QTest::newRow("not a number") << true << 100.0 << qnan << d << d << false;
    QTest::newRow("zero side") << false << 0.0 << 100.0 << d << d << false;
    // Unequal diagonals mean skew. Their squares add up to 20164 + 19824.64 = 39988.64, close
    // enough to 40000 to be accepted as a measured piece.
    QTest::newRow("skewed piece") << true << 100.0 << 100.0 << 142.0 << 140.8 << true;
}

void TestEntityCraft::squareness()
{
    QFETCH(bool, type);
    QFETCH(double, ab);
    QFETCH(double, ac);
    QFETCH(double, l1);
    QFETCH(double, l2);
    QFETCH(bool, valid);
    // This overload matches the whole text literally, unlike the regular expressions used above.
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, "垂直校正设置错误");
    const KSquarenessCorrection c = verticalCorrection(type, ab, ac, l1, l2);
    QCOMPARE(c.valid, valid);
    if (!valid) {
        // Invalid measurements yield the identity, so applying the transform would leave a drawing
        // unchanged.
        QVERIFY(c.transform.isIdentity());
        return;
    }
    // Equal diagonals on a 100 by 100 piece mean there is no skew, so the result must be the
    // identity. It is compared within 1e-6 because d is itself rounded to six decimals.
    if (ab == 100.0 && l1 == l2) {
        QVERIFY(std::abs(c.transform.m11() - 1) < 1e-6 && std::abs(c.transform.m22() - 1) < 1e-6);
        QVERIFY(std::abs(c.transform.m12()) < 1e-6 && std::abs(c.transform.m21()) < 1e-6);
        return;
    }
    // A skewed machine: the correction maps a square onto a parallelogram
    // that the machine's skew turns back into a square.
    QVERIFY(!c.transform.isIdentity());
    // A rounding slip in the angle computation would show up as NaN, which isIdentity() alone
    // would not catch, since NaN also differs from the identity.
    QVERIFY(std::isfinite(c.transform.m21()));
}

QTEST_GUILESS_MAIN(TestEntityCraft)
#include "test_entitycraft.moc"
