// The craft commands: automatic cooling points and micro-joints, kerf
// compensation, over-cut, multi-circle and ring-cut, batch craft to like
// shapes, start points by one and two clicks, corner angles, micro-joints at
// crossings and break-up; and a random run of edits that its undos take
// back exactly.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kcleanupworkers.h"
#include "craft/kautocraft.h"
#include "settings/kusersetting.h"
#include "view/kundocommand.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace ActionTest;
using namespace CleanupTest;

namespace {

// Builds the chain first and hands it back by value, so the craft functions can be tested on a
// bare chain without a document or an undo step.
KEdgeChain chainOf(const KEntityHandle &e)
{
    e->buildEdgeChain();
    return e->edgeChain;
}

// (edge index, position) of every cooling point, or of every micro-joint.
QList<QPair<int, double>> coolPoints(const KCraftMap &map)
{
    // The position is a fraction of the edge's length: 1.0 is its end, the corner it shares with
    // the next edge. Tests read the list by place, so they count on the edges coming in ascending
    // order.
    QList<QPair<int, double>> out;
    const CraftEdges edges = craftEdges(map);
    for (auto it = edges.edges.cbegin(); it != edges.edges.cend(); ++it)
        for (double p : it.value().cpts)
            out.append({it.key(), p});
    return out;
}

// Here the position is the key of the edge's joint map, again a fraction of the edge, and marks
// where the joint starts. On a side of 25 mm, 0.552 means 13.8 mm from the corner.
QList<QPair<int, double>> microJoints(const KCraftMap &map)
{
    QList<QPair<int, double>> out;
    const CraftEdges edges = craftEdges(map);
    for (auto it = edges.edges.cbegin(); it != edges.edges.cend(); ++it)
        for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j)
            out.append({it.key(), j.key()});
    return out;
}

// Sets the state on the entity itself and returns the same handle, so a test can select an entity
// while creating it.
KEntityHandle selected(const KEntityHandle &e)
{
    e->setState(KEntity::SelectedState, true);
    return e;
}

// The first entity of the document, or a default handle when there is none, as QList::value() does
// not assert. It does not check that the entity is alone.
KEntityHandle onlyEntity()
{
    return doc()->entities().value(0);
}

} // namespace

class TestCraftCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    // Runs before each test and each data row, and puts the shared settings back to known values.
    // The ring-cut length is not among them, so craftLengthsRefused() saves and restores it
    // itself. Expand and reduce differ (0.1 and 0.2) so that a test can tell which of the two was
    // used.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        s->setIsGenNewCompensate(false);
        s->setCompensateExpand(0.1);
        s->setCompensateReduce(0.2);
        s->setExpandOrReduceType(1);
        s->setOverCutValue(1.0);
        s->setMutiCircle(2);
        s->setManaulMicroJointLength(1.0);
        s->setMicroJointByCountOrInterval(true);
        s->setMicroJointCount(4);
        s->setMicroJointLength(2.0);
        s->setMicroJointInterval(50);
        s->setIsCoolAngle(true);
        s->setIsCoolLeadin(false);
        s->setCoolAngle(90);
        s->setBreakUpIsIdentityNegative(false);
        s->setJoinTol(0.01);
    }

    // ---- automatic cooling points and micro-joints -------------------------------------------

    void autoCoolPoints_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("leadIn");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("co");
        // The corner angle is an inclusive limit: the square's 90-degree corners count at 90 and
        // no longer at 89.
        QTest::newRow("square, 90") << rect(0, 0, 25, 25) << 90.0 << false << 4 << true;
        QTest::newRow("square, 89") << rect(0, 0, 25, 25) << 89.0 << false << 0 << false;
        // The lead-in request alone creates the craft entry, although it holds no point on an
        // edge.
        QTest::newRow("square, 89, lead-in") << rect(0, 0, 25, 25) << 89.0 << true << 0 << true;
        QTest::newRow("circle, 179") << makeEntity<KEntityCircle>(0.0, 0.0, 10.0, 0.0, false) << 179.0 << false << 0
                                     << false;
        // Where a circle closes on itself it counts as a corner of 180 degrees, so it gets a point
        // at 180 and none at 179.
        QTest::newRow("circle, 180") << makeEntity<KEntityCircle>(0.0, 0.0, 10.0, 0.0, false) << 180.0 << false << 1
                                     << true;
        // The corners at (10, 0), 90 degrees, and at (10, 10), about 45, give the two points. The
        // ends do not meet, so the sharp angle between the last and the first edge must not count
        // as a third.
        QTest::newRow("open, ends 0.002 apart")
            << polyline({{0, 0}, {10, 0}, {10, 10}, {0.002, 0}}) << 90.0 << false << 2 << true;
        QTest::newRow("angle not a number") << rect(0, 0, 25, 25) << kNaN << false << 0 << false;
    }
    void autoCoolPoints()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(double, angle);
        QFETCH(bool, leadIn);
        QFETCH(int, points);
        QFETCH(bool, co);
        AutoCoolPointSettings a;
        a.coolCorners = true;
        a.coolLeadIn = leadIn;
        a.cornerAngle = angle;
        KCraftMap map;
        // Works on a bare map and chain, so neither the document nor the undo stack takes part.
        applyAutoCoolPoints(map, chainOf(entity), a);
        const QList<QPair<int, double>> got = coolPoints(map);
        QCOMPARE(got.size(), points);
        QCOMPARE(map.contains(KCraftKey::coolPoint), co);
        // In this table four points means the square: one point for each side, at the end of that
        // side.
        if (points == 4)
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(got.at(i).first, i);
                QVERIFY(std::fabs(got.at(i).second - 1.0) < 1e-9);
            }
        // Twice gives what once gives.
        KCraftMap again = map;
        applyAutoCoolPoints(again, chainOf(entity), a);
        QCOMPARE(again, map);
    }

    void autoMicroJoints_data()
    {
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("interval");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("starts"); // mm along the square of side 25
        // Four joints of 2 mm leave 92 mm of the 100 mm outline, shared by five gaps of 18.4. The
        // starts are therefore 18.4 and then 20.4 further on each time, and the last joint ends at
        // 81.6, one gap before the end.
        QTest::newRow("count 4, width 2") << true << 4.0 << 0.0 << 2.0 << QList<double>{18.4, 38.8, 59.2, 79.6};
        // The interval is measured to the end of the joint: it starts at 48 and ends at 50. No
        // second joint is expected at the end of the outline.
        QTest::newRow("interval 50, width 2") << false << 0.0 << 50.0 << 2.0 << QList<double>{48};
        // Three joints of 40 mm need 120 mm and the outline has 100, so none is set.
        QTest::newRow("count 3, width 40") << true << 3.0 << 0.0 << 40.0 << QList<double>{};
        QTest::newRow("count 0") << true << 0.0 << 0.0 << 2.0 << QList<double>{};
        QTest::newRow("count not a number") << true << kNaN << 0.0 << 2.0 << QList<double>{};
        // The joints are tiny, but 1e12 of them at 1e-9 mm still add up to 1000 mm, ten times the
        // outline. The case also requires that such a count is turned down without looping over
        // it.
        QTest::newRow("huge count") << true << 1e12 << 0.0 << 1e-9 << QList<double>{};
        QTest::newRow("interval 0") << false << 0.0 << 0.0 << 2.0 << QList<double>{};
        QTest::newRow("width not a number") << true << 4.0 << 0.0 << kNaN << QList<double>{};
    }
    void autoMicroJoints()
    {
        QFETCH(bool, byCount);
        QFETCH(double, count);
        QFETCH(double, interval);
        QFETCH(double, width);
        QFETCH(QList<double>, starts);
        const KEntityHandle square = rect(0, 0, 25, 25);
        AutoMicroJointSettings a;
        a.byCount = byCount;
        a.count = count;
        a.interval = interval;
        a.width = width;
        KCraftMap map;
        // Existing joints go in every case.
        addCraftMicroJoint(map, 0, 0.5, EdgeMicroJoint());
        // With settings that give no joint, the old one is still removed and the craft entry goes
        // with it, as the check on the key below requires.
        applyAutoMicroJoints(map, chainOf(square), a);
        const QList<QPair<int, double>> got = microJoints(map);
        QCOMPARE(got.size(), starts.size());
        QCOMPARE(map.contains(KCraftKey::microJoint), !starts.isEmpty());
        for (int i = 0; i < starts.size(); ++i) {
            // Turns edge and fraction back into millimetres along the outline: edge 1 at 0.552 is
            // 25 + 13.8 = 38.8, the second start of the first row.
            const double at = got.at(i).first * 25 + got.at(i).second * 25;
            QVERIFY2(std::fabs(at - starts.at(i)) < 1e-6, qPrintable(QString::number(at)));
        }
        // A second run replaces the joints of the first instead of adding to them, so the map must
        // stay equal.
        KCraftMap again = map;
        applyAutoMicroJoints(again, chainOf(square), a);
        QCOMPARE(again, map);
    }

    // The automatic micro-joints on a circle: by count they split it evenly.
    void autoMicroJointsOnCircle()
    {
        const KEntityHandle circle = selected(makeEntity<KEntityCircle>(50.0, 50.0, 10.0, 0.0, false));
        doc()->addEntity(circle, false);
        // Uses the count of 4 and the length of 2 mm from init().
        act()->microJointSelected(true);
        const QList<QPair<int, double>> got = microJoints(circle->craft);
        QCOMPARE(got.size(), 4);
        const double length = 2 * M_PI * 10;
        // The same split as on the square: 62.83 mm less 8 mm of joints makes five gaps of about
        // 10.97, and with one joint added the step is about 12.97. Each joint starts 2 mm before a
        // multiple of that step.
        const double s = (length - 8) / 5 + 2;
        double at = 0;
        for (int i = 0; i < 4; ++i) {
            at += s;
            // A circle is a single edge, so the fraction times the circumference is already the
            // distance from the start.
            const double pos = got.at(i).second * length;
            QVERIFY2(std::fabs(pos - (at - 2)) < 1e-6, qPrintable(QString::number(pos)));
        }
        act()->undo();
        QVERIFY(microJoints(circle->craft).isEmpty());
        // A count no contour can take is refused.
        KUserSetting::instance()->setMicroJointCount(2000000000);
        const int steps = act()->count();
        act()->microJointSelected(true);
        QCOMPARE(act()->count(), steps);
    }

    // Cooling points on a group go onto its members in one step, and the
    // group keeps its bits.
    void coolPointsOnGroup()
    {
        const KEntityHandle a = rect(0, 0, 10, 10), b = rect(20, 0, 10, 10);
        const KEntityHandle group = selected(makeEntity<KEntityGroup>(KEntityList{a, b}, KEntityList()));
        // A bit with no part in cooling points, set so that a command that rebuilt the group or
        // reset its state would be noticed.
        group->setState(KEntity::FlyCutPatternState, true);
        const quint32 bits = group->state;
        doc()->addEntity(group, false);
        act()->autoCoolPointSelect(true);
        QCOMPARE(act()->count(), 1);
        QCOMPARE(doc()->entities(), KEntityList{group});
        // The dirty bit is masked on both sides, since it may change with the craft while every
        // other bit has to stay.
        QCOMPARE(group->state & ~KEntity::CutPathDirtyState, bits & ~KEntity::CutPathDirtyState);
        // The points are read from the member handles made above, so the members must be changed
        // in place and not replaced by copies.
        QCOMPARE(coolPoints(a->craft).size(), 4);
        QCOMPARE(coolPoints(b->craft).size(), 4);
        act()->undo();
        QVERIFY(coolPoints(a->craft).isEmpty());
    }

    // ---- compensation, over-cut, ring-cut ------------------------------------------------------

    void compensation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("inner");
        // A positive value grows the contour and a negative one shrinks it. The size comes from
        // the expand setting (0.1) or the reduce setting (0.2), so the expected number shows both
        // the direction and the setting used.
        QTest::newRow("all shrink") << 0 << -0.2 << -0.2;
        QTest::newRow("all expand") << 1 << 0.1 << 0.1;
        QTest::newRow("inner shrink, outer expand") << 2 << 0.1 << -0.2;
        QTest::newRow("outer shrink, inner expand") << 3 << -0.2 << 0.1;
    }
    void compensation()
    {
        QFETCH(int, type);
        QFETCH(double, outer);
        QFETCH(double, inner);
        KUserSetting::instance()->setExpandOrReduceType(type);
        const KEntityHandle o = selected(rect(0, 0, 50, 50)), i = selected(rect(10, 10, 10, 10));
        // This state marks the small square as the inner contour; types 2 and 3 treat it the other
        // way from the outer one.
        i->setState(KEntity::NegativeState, true);
        doc()->addEntities({o, i}, false);
        act()->compensateSelected(true);
        QCOMPARE(act()->text(act()->count() - 1), QStringLiteral("compensate"));
        QVERIFY(std::fabs(craftCompensate(o->craft).l - outer) < 1e-12);
        QVERIFY(std::fabs(craftCompensate(i->craft).l - inner) < 1e-12);
        act()->compensateSelected(false);
        QVERIFY(!o->craft.contains(KCraftKey::compensate));
        // Two steps are on the stack, setting and removing. The first undo brings the compensation
        // back, and the second takes it away again.
        act()->undo();
        act()->undo();
        QVERIFY(!o->craft.contains(KCraftKey::compensate));
    }

    // A distance below 0.001 on any entity stops before anything changes.
    void compensationTooSmall()
    {
        KUserSetting *s = KUserSetting::instance();
        // Type 2 takes 0.1 for the outer square, which is valid, and 0 for the inner one, which is
        // not. The outer square must stay without compensation too, so the distances have to be
        // checked before the first entity is changed.
        s->setExpandOrReduceType(2);
        s->setCompensateReduce(0.0);
        const KEntityHandle o = selected(rect(0, 0, 50, 50)), i = selected(rect(10, 10, 10, 10));
        i->setState(KEntity::NegativeState, true);
        doc()->addEntities({o, i}, false);
        act()->compensateSelected(true);
        QCOMPARE(act()->count(), 0);
        QVERIFY(!o->craft.contains(KCraftKey::compensate));
        s->setCompensateReduce(kNaN);
        act()->compensateSelected(true);
        QCOMPARE(act()->count(), 0);
    }

    void compensationNewCopies()
    {
        KUserSetting::instance()->setIsGenNewCompensate(true);
        const KEntityHandle o = selected(rect(0, 0, 50, 50));
        doc()->addEntity(o, false);
        act()->compensateSelected(true);
        // In this mode the source keeps its craft untouched and a new contour is added beside it,
        // under a step name of its own.
        QCOMPARE(act()->text(0), QStringLiteral("compensate-genNew"));
        QCOMPARE(doc()->entityCount(), 2);
        QVERIFY(!o->craft.contains(KCraftKey::compensate));
        act()->undo();
        QCOMPARE(doc()->entityCount(), 1);
    }

    // A distance a contour cannot take, a negative or a huge one, is refused
    // with a message (naming the contours that cannot take it) and changes
    // nothing: no part is left to be cut without kerf, and no copy equal to
    // its source is added.
    void compensationRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("expand");
        QTest::addColumn<double>("reduce");
        QTest::addColumn<bool>("round");
        QTest::addColumn<bool>("genNew");
        QTest::addColumn<QString>("message"); // empty: the command runs
        // Contours: 1 a square of 50, 2 a strip 2 wide, 3 a circle of radius 3.
        QTest::newRow("negative reduce") << 0 << 0.1 << -0.2 << true << false << "补偿值 -0.2 mm 不在 0 到 1000 mm";
        QTest::newRow("negative expand") << 1 << -1.0 << 0.2 << true << false << "补偿值 -1 mm 不在 0 到 1000 mm";
        QTest::newRow("huge expand") << 1 << 5000.0 << 0.2 << true << false << "补偿值 5000 mm 不在 0 到 1000 mm";
        // Type 2 shrinks inner contours, and the test marks none of its parts as inner. The reduce
        // value is refused all the same, so the range check does not depend on a part using it.
        QTest::newRow("huge reduce, copies") << 2 << 0.1 << 1e300 << false << true << "补偿值 1e\\+300 mm 不在";
        // The strip is 2 mm wide, so 1.5 from each side would leave less than nothing; the square
        // of 50 and the circle of radius 3 could still take it. One unfit part is enough to refuse
        // the whole command.
        QTest::newRow("past half the strip, round corners")
            << 0 << 0.1 << 1.5 << true << false << "补偿值超出图形 2 可补偿的范围";
        QTest::newRow("past half the strip, square corners")
            << 0 << 0.1 << 1.5 << false << false << "补偿值超出图形 2 可补偿的范围";
        QTest::newRow("past half the strip, copies") << 0 << 0.1 << 1.5 << true << true << "补偿值超出图形 2 可补偿的范围";
        // 3.5 is more than both the circle's radius of 3 and half the strip, so the message has to
        // list both.
        QTest::newRow("circle shrunk to nothing")
            << 0 << 0.1 << 3.5 << true << false << "补偿值超出图形 2, 3 可补偿的范围";
        // At 0.9 the strip keeps 0.2 mm of its width and the circle a radius of 2.1, so all three
        // parts can take it.
        QTest::newRow("just below half the strip") << 0 << 0.1 << 0.9 << true << false << "";
        QTest::newRow("just below half the strip, copies") << 0 << 0.1 << 0.9 << false << true << "";
        // The upper limit of 1000 mm is itself allowed.
        QTest::newRow("a metre, expand") << 1 << 1000.0 << 0.2 << true << false << "";
    }
    void compensationRefused()
    {
        QFETCH(int, type);
        QFETCH(double, expand);
        QFETCH(double, reduce);
        QFETCH(bool, round);
        QFETCH(bool, genNew);
        QFETCH(QString, message);
        KUserSetting *s = KUserSetting::instance();
        s->setExpandOrReduceType(type);
        s->setCompensateExpand(expand);
        s->setCompensateReduce(reduce);
        s->setIsCompensateRound(round);
        s->setIsGenNewCompensate(genNew);
        const KEntityList parts{selected(rect(0, 0, 50, 50)), selected(rect(0, 60, 50, 2)),
                                selected(makeEntity<KEntityCircle>(100, 0, 3, 0.0, false))};
        doc()->addEntities(parts, false);
        // The message names contours by their cut order, so the parts are numbered 1 to 3 as in
        // the table.
        for (int i = 0; i < parts.size(); ++i)
            parts.at(i)->order = i + 1;
        // Has to be set up before the command runs. Qt Test also fails the row if the announced
        // warning does not arrive, so this is a check and not only a filter.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
        act()->compensateSelected(true);
        if (!message.isEmpty()) {
            QCOMPARE(act()->count(), 0);
            QCOMPARE(doc()->entityCount(), parts.size());
            for (const KEntityHandle &e : parts)
                QVERIFY(!e->craft.contains(KCraftKey::compensate));
            return;
        }
        QCOMPARE(act()->count(), 1);
        // Without copies the compensation is stored as craft on the parts themselves, and the
        // extents need no check.
        if (!genNew) {
            for (const KEntityHandle &e : parts)
                QVERIFY(e->craft.contains(KCraftKey::compensate));
            return;
        }
        // One copy per part, none of them the part itself.
        QCOMPARE(doc()->entityCount(), 2 * parts.size());
        // A copy is compared with each source and not just its own, because nothing here tells
        // which source it came from. At 0.9 the square of 50 becomes 48.2, so its extents must
        // differ.
        for (const KEntityHandle &e : doc()->entities()) {
            if (parts.contains(e))
                continue;
            for (const KEntityHandle &p : parts)
                QVERIFY(e->extentsRect() != p->extentsRect());
        }
    }

    // Over-cut, gap and ring-cut lengths outside 0 .. 1000 mm are refused
    // with a message and change nothing.
    void craftLengthsRefused_data()
    {
        QTest::addColumn<int>("command"); // 0 over-cut, 1 gap, 2 ring-cut
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("over-cut below 0") << 0 << -1.0 << "过切长度 -1 mm 不在 0 到 1000 mm";
        QTest::newRow("over-cut above 1000") << 0 << 1000.5 << "过切长度 1000.5 mm 不在";
        QTest::newRow("gap below 0") << 1 << -0.5 << "缺口长度 -0.5 mm 不在";
        QTest::newRow("gap huge") << 1 << 1e12 << "缺口长度 1e\\+12 mm 不在";
        QTest::newRow("ring-cut below 0") << 2 << -3.0 << "环切外延长度 -3 mm 不在";
        QTest::newRow("ring-cut above 1000") << 2 << 2000.0 << "环切外延长度 2000 mm 不在";
        // These three rows are accepted. Both ends of the range belong to it, and a gap of 0 still
        // writes its craft entry.
        QTest::newRow("over-cut 1000") << 0 << 1000.0 << "";
        QTest::newRow("gap 0") << 1 << 0.0 << "";
        QTest::newRow("ring-cut 5") << 2 << 5.0 << "";
    }
    void craftLengthsRefused()
    {
        QFETCH(int, command);
        QFETCH(double, value);
        QFETCH(QString, message);
        KUserSetting *s = KUserSetting::instance();
        const double overCut = s->overCutValue(), ring = s->ringCutLength();
        // The setting that is not under test gets a valid 1.0, so a refusal can be traced to the
        // value of the row.
        s->setOverCutValue(command < 2 ? value : 1.0);
        s->setRingCutLength(command == 2 ? value : 1.0);
        const KEntityHandle r = selected(rect(0, 0, 10, 10));
        doc()->addEntity(r, false);
        if (!message.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
        if (command == 2)
            act()->ringCutSelected(true);
        else
            act()->overCutSelected(command == 1, true);
        // Restored before the checks, because a failing QCOMPARE returns from the function and
        // would leave the row's value to later tests.
        s->setOverCutValue(overCut);
        s->setRingCutLength(ring);
        // A gap is kept under the over-cut key, told apart by its sign, as overCutAndRings()
        // shows.
        const QString key = command == 2 ? KCraftKey::ringCut : KCraftKey::overCut;
        QCOMPARE(act()->count(), message.isEmpty() ? 1 : 0);
        QCOMPARE(r->craft.contains(key), message.isEmpty());
    }

    // The diagnostic offset: every straight edge of the cut path moved 10 mm
    // outwards, whichever way the contour runs, and consecutive moved edges
    // joined through their corner; arcs add nothing and join nothing.
    void testOffset_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("length");
        QTest::addColumn<QRectF>("outline"); // every line lies on it; null: not checked
        // The square of side 10 with each side moved out by 10, so it runs from -10 to 20.
        const QRectF square(-10, -10, 30, 30);
        // Four moved sides of 10 mm, and at each of the four corners two lines of 10 mm that meet
        // in the outer corner: 4 + 8 = 12 lines, and 40 + 80 = 120 mm, the whole outline of the
        // larger square.
        QTest::newRow("counter-clockwise square") << rect(0, 0, 10, 10) << 12 << 120.0 << square;
        QTest::newRow("clockwise square") << polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}) << 12 << 120.0
                                          << square;
        // A bulge is the tangent of a quarter of the arc's angle, so a quarter turn gives tan(22.5
        // degrees).
        const double quarter = std::tan(M_PI / 8);
        // The straight sides measure 8, 8, 10 and 10, together 36. The arc joins nothing, which
        // leaves three corners with two lines of 10 each: 36 + 60 = 96 mm in 4 + 6 = 10 lines.
        QTest::newRow("one rounded corner")
            << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 0}, {8, 0, quarter}, {10, 2, 0}, {10, 10, 0},
                                                               {0, 10, 0}, {0, 0, 0}})
            << 10 << 96.0 << square;
        // An open line has no outside to move to, so the null outline makes the test accept either
        // side, 10 mm above or below.
        QTest::newRow("line") << line(0, 0, 10, 0) << 1 << 10.0 << QRectF();
        QTest::newRow("circle") << KEntityHandle(makeEntity<KEntityCircle>(0, 0, 5, 0, false)) << 0 << 0.0 << QRectF();
    }
    void testOffset()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(int, lines);
        QFETCH(double, length);
        QFETCH(QRectF, outline);
        doc()->addEntity(selected(entity), false);
        act()->testOffset();
        // Expected for the circle as well: the command leaves a step even when it adds no line.
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->undoText(), QStringLiteral("testOffset"));
        KEntityList added = doc()->entities();
        added.removeAll(entity);
        QCOMPARE(added.size(), lines);
        double total = 0;
        for (const KEntityHandle &e : added) {
            QCOMPARE(int(e->type()), int(LINE));
            // The type check above makes this cast valid; the four parameters are read as the
            // start and end coordinates.
            const auto *l = static_cast<const KEntityLine *>(e.data());
            const QLineF seg(l->params().value(0), l->params().value(1), l->params().value(2), l->params().value(3));
            total += seg.length();
            if (outline.isNull()) {
                QCOMPARE(std::fabs(seg.p1().y()), 10.0);
                continue;
            }
            auto onSide = [&](double v, double side) { return std::fabs(v - side) < 1e-9; };
            // Both ends must lie on the same side. Testing each end alone would let a diagonal
            // from one side to another pass.
            const bool onOutline = (onSide(seg.x1(), outline.left()) && onSide(seg.x2(), outline.left()))
                                   || (onSide(seg.x1(), outline.right()) && onSide(seg.x2(), outline.right()))
                                   || (onSide(seg.y1(), outline.top()) && onSide(seg.y2(), outline.top()))
                                   || (onSide(seg.y1(), outline.bottom()) && onSide(seg.y2(), outline.bottom()));
            QVERIFY2(onOutline, qPrintable(QString("%1,%2 %3,%4").arg(seg.x1()).arg(seg.y1()).arg(seg.x2()).arg(seg.y2())));
        }
        // Together with the line count this catches doubled or missing pieces, which would still
        // lie on the outline.
        QVERIFY2(std::fabs(total - length) < 1e-9, qPrintable(QString::number(total)));
        act()->undo();
        QCOMPARE(doc()->entities(), KEntityList{entity});
        act()->redo();
        QCOMPARE(doc()->entityCount(), lines + 1);
    }

    // The second diagnostic only asks for a drawing and forgets the answer.
    void testOffsetOpenDialog()
    {
        // The dialogs are shared by the whole program, so the current set is kept and put back.
        const KActionDispatch::FileDialogs saved = KActionDispatch::fileDialogs();
        QStringList asked;
        KActionDispatch::FileDialogs d = saved;
        // Stands in for the real dialog, which would wait for a user. It records what it was asked
        // and answers with a path the command is expected to ignore.
        d.open = [&asked](const QString &caption, const QString &, const QString &filter) {
            asked << caption << filter;
            return QStringLiteral("/nowhere/drawing.dxf");
        };
        KActionDispatch::setFileDialogs(d);
        doc()->addEntity(rect(0, 0, 10, 10), false);
        act()->testOffset2();
        // Put back before the checks, so that a failure cannot leave a dialog that writes to a
        // local list which no longer exists.
        KActionDispatch::setFileDialogs(saved);
        QCOMPARE(asked, (QStringList{QStringLiteral("打开文件"),
                                     QStringLiteral("All files (*.vxc *.dxf);;Varnex files (*.vxc);;DXF files (*.dxf)")}));
        // The answer named a drawing, yet neither an entity nor a step may come from it.
        QCOMPARE(doc()->entityCount(), 1);
        QCOMPARE(act()->count(), 0);
    }

    void overCutAndRings()
    {
        const KEntityHandle r = selected(rect(0, 0, 10, 10)), l = selected(line(0, 20, 10, 20));
        const KEntityHandle group = selected(makeEntity<KEntityGroup>(KEntityList{rect(30, 0, 5, 5)}, KEntityList()));
        doc()->addEntities({r, l, group}, false);
        act()->mutiCircleSelected(true);
        // Multi-circle and over-cut share one craft entry: the flag b says that turns are meant,
        // and the next command on the same contour has to clear it.
        QVERIFY(craftOverCut(r->craft).b);
        act()->overCutSelected(false, true);
        QVERIFY(!craftOverCut(r->craft).b);
        QCOMPARE(craftOverCut(r->craft).l, 1.0);
        act()->overCutSelected(true, true);
        // A gap is stored as an over-cut of negative length, here the setting of 1.0 with its sign
        // turned.
        QCOMPARE(craftOverCut(r->craft).l, -1.0);
        act()->overCutSelected(false, false);
        QVERIFY(!r->craft.contains(KCraftKey::overCut));
        act()->ringCutSelected(true);
        QVERIFY(r->craft.contains(KCraftKey::ringCut));
        // Ring-cut goes to the closed contour and passes over the open line, although both are
        // selected.
        QVERIFY(!l->craft.contains(KCraftKey::ringCut));
        // Five commands have run so far, each of them one step, whatever the number of selected
        // entities.
        QCOMPARE(act()->count(), 5);
        // A turn count no cut can take is refused.
        KUserSetting::instance()->setMutiCircle(0);
        act()->mutiCircleSelected(true);
        QCOMPARE(act()->count(), 5);
        while (act()->canUndo())
            act()->undo();
        // Undoing all five must leave no craft entry behind, not even an empty one.
        QVERIFY(r->craft.isEmpty());
    }

    // ---- batch craft ------------------------------------------------------------------------------

    void batchCraft()
    {
        // The one selected entity is the template whose craft is copied to its like shapes; the
        // others stay unselected.
        const KEntityHandle t = selected(rect(0, 0, 20, 10));
        StartPointCraftInfo sp;
        sp.idx = 2;
        sp.p = 0.5;
        setCraftStartPoint(t->craft, sp);
        addCraftMicroJoint(t->craft, 1, 0.5, EdgeMicroJoint());
        // The same shape elsewhere, once drawn the other way round.
        const KEntityHandle same = rect(100, 0, 20, 10);
        const KEntityHandle backwards = polyline({{200, 0}, {200, 10}, {220, 10}, {220, 0}, {200, 0}});
        // Two shapes that must not match: one is 1 mm higher, and the other has the same size but
        // another layer.
        const KEntityHandle other = rect(300, 0, 20, 11);
        const KEntityHandle otherLayer = rect(400, 0, 20, 10, 3);
        doc()->addEntities({t, same, backwards, other, otherLayer}, false);
        const QStringList before = fingerprint(doc());
        act()->batchChangeCraft();
        QCOMPARE(doc()->entityCount(), 5);
        int crafted = 0;
        for (const KEntityHandle &e : doc()->entities()) {
            if (e == t || e == other || e == otherLayer)
                continue;
            // Like shapes are replaced by new entities, so the old handles must be gone from the
            // document.
            QVERIFY(e != same && e != backwards);
            // The backwards copy has to be turned round, because the template's edge numbers and
            // positions hold for its own direction.
            QCOMPARE(e->isClockwise(), t->isClockwise());
            QCOMPARE(microJoints(e->craft).size(), 1);
            QVERIFY(e->craft.contains(KCraftKey::startPoint));
            ++crafted;
        }
        // Makes sure that both like shapes were treated, since the loop would also pass with
        // nothing to look at.
        QCOMPARE(crafted, 2);
        QVERIFY(other->craft.isEmpty() && otherLayer->craft.isEmpty());
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    // A like shape whose vertex list starts two corners on gets the start
    // point on the edge that matches: template edge 3 is its edge 1.
    void batchCraftEdgeOffset()
    {
        // The four sides are about 30, 13, 21.4 and 8.9 mm long. As no two are equal, the shape
        // fits onto itself in one way, and the matching edge is beyond doubt.
        const QList<QPointF> shape{{0, 0}, {30, 0}, {25, 12}, {4, 8}};
        auto drawn = [&](double dx, int first) {
            QList<QPointF> pts;
            // Five points for four corners: the index wraps round, so the last point repeats the
            // first and closes the contour.
            for (int i = 0; i <= 4; ++i)
                pts.append(shape.at((first + i) % 4) + QPointF(dx, 0));
            return polyline(pts);
        };
        const KEntityHandle t = selected(drawn(0, 0));
        StartPointCraftInfo sp;
        sp.idx = 3;
        sp.p = 0.25;
        setCraftStartPoint(t->craft, sp);
        // Starting at corner 2, edge 0 runs from corner 2 to 3 and edge 1 from corner 3 back to 0,
        // which is edge 3 of the template.
        const KEntityHandle x = drawn(100, 2);
        doc()->addEntities({t, x}, false);
        act()->batchChangeCraft();
        KEntityHandle made;
        for (const KEntityHandle &e : doc()->entities())
            if (e != t)
                made = e;
        QVERIFY(made && made != x);
        QCOMPARE(craftStartPoint(made->craft).idx, 1);
        // The fraction stays as it is, since both contours run the same way round.
        QCOMPARE(craftStartPoint(made->craft).p, 0.25);
        act()->undo();
        QVERIFY(doc()->entities().contains(x));
        // With several entities selected nothing is copied.
        x->setState(KEntity::SelectedState, true);
        const int steps = act()->count();
        act()->batchChangeCraft();
        QCOMPARE(act()->count(), steps);
    }

    // ---- start points and corners ------------------------------------------------------------------

    void startPoint_data()
    {
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("inner");
        QTest::addColumn<bool>("lead");
        // Both clicks on the same spot mean a start point without a lead-in.
        QTest::newRow("one click on the bottom edge") << QPointF(150, 100) << QPointF(150, 100) << true << false
                                                      << false;
        // The first click is where the lead-in begins and the last is on the contour, so the
        // lead-in is 20 mm long here. Begun inside, as in the next row, it also makes the contour
        // an inner one.
        QTest::newRow("lead-in from outside") << QPointF(150, 80) << QPointF(150, 100) << true << false << true;
        QTest::newRow("lead-in from inside") << QPointF(150, 120) << QPointF(150, 100) << true << true << true;
        QTest::newRow("beside every contour") << QPointF(50, 50) << QPointF(50, 50) << false << false << false;
        QTest::newRow("not a number") << QPointF(kNaN, 100) << QPointF(150, 100) << false << false << false;
    }
    void startPoint()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(bool, picked);
        QFETCH(bool, inner);
        QFETCH(bool, lead);
        const KEntityHandle r = rect(100, 100, 100, 100);
        doc()->addEntity(r, false);
        const QStringList before = fingerprint(doc());
        // The two clicks are the first and last points of the list; the test passes a default
        // point between them.
        QCOMPARE(act()->setStartPoint(QList<QPointF>{first, QPointF(), second}), picked);
        if (!picked) {
            QCOMPARE(act()->count(), 0);
            return;
        }
        // Fetched from the document again, because the command may have put a new entity in the
        // place of r.
        const KEntityHandle now = onlyEntity();
        const StartPointCraftInfo sp = craftStartPoint(now->craft);
        QCOMPARE(sp.idx, 0);
        // The click at x = 150 is halfway along the bottom edge, which runs from 100 to 200.
        QVERIFY(std::fabs(sp.p - 0.5) < 1e-6);
        QCOMPARE(now->isNegative(), inner);
        QCOMPARE(craftLeadIn(now->craft).t != 0, lead);
        if (lead)
            QVERIFY(std::fabs(craftLeadIn(now->craft).ll - 20) < 1e-9);
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
        // The inner mark belongs to the step as well, so undo has to clear it on the original
        // handle.
        QVERIFY(!r->isNegative());
    }

    void startPointCloseTo()
    {
        const KEntityHandle r = selected(rect(0, 0, 10, 10)), open = selected(line(0, 20, 10, 20));
        doc()->addEntities({r, open}, false);
        act()->startPointCloseTo(QPointF(10, 10));
        QCOMPARE(doc()->entityCount(), 2);
        // An open contour cannot begin elsewhere, so the line must stay the same handle although
        // it is selected.
        QVERIFY(doc()->entities().contains(open));
        KEntityHandle made;
        for (const KEntityHandle &e : doc()->entities())
            if (e != open)
                made = e;
        QVERIFY(made != r);
        const QList<KBulgeVertex> v = static_cast<const KEntityPolyline *>(made.data())->vertices();
        // The start is moved by reordering the vertices: the corner asked for becomes the first
        // vertex of a new polyline.
        QCOMPARE(QPointF(v.first().x, v.first().y), QPointF(10, 10));
    }

    void cornerAtVertex()
    {
        KUserSetting::instance()->setReleaseOrReverseAngle(1.0);
        const KEntityHandle r = rect(100, 100, 50, 50);
        doc()->addEntity(r, false);
        // The nearest corner, (100, 100), is 10.5 mm away, so the click hits no corner and no step
        // is made.
        act()->setReleaseAngle(QPointF(110.5, 100));
        QCOMPARE(act()->count(), 0);
        // About 1.4 mm from the corner (100, 100), near enough to be taken as a click on it.
        act()->setReverseAngle(QPointF(101, 101));
        QCOMPARE(act()->count(), 1);
        QVERIFY(onlyEntity() != r);
        act()->undo();
        QCOMPARE(onlyEntity(), r);
        act()->setReleaseAngle(QPointF(kNaN, 0));
        QCOMPARE(act()->count(), 1);
    }

    // ---- micro-joints and break-up -----------------------------------------------------------------

    void linesByDirection_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<int>("kind"); // 0 horizontal, 1 vertical, 2 neither
        // Exactly 45 degrees still counts as horizontal, in either direction; one degree more
        // makes the line vertical.
        QTest::newRow("45 degrees") << line(0, 0, 10, 10) << 0;
        QTest::newRow("135 degrees") << line(0, 0, -10, 10) << 0;
        QTest::newRow("46 degrees") << line(0, 0, 10, 10 * std::tan(qDegreesToRadians(46.0))) << 1;
        QTest::newRow("vertical") << line(0, 0, 0, 10) << 1;
        // A polyline has no single direction and belongs in neither list.
        QTest::newRow("square") << rect(0, 0, 1, 1) << 2;
    }
    void linesByDirection()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(int, kind);
        KEntityList h, v;
        sortLinesByDirection({entity}, h, v);
        QCOMPARE(h.size(), kind == 0 ? 1 : 0);
        QCOMPARE(v.size(), kind == 1 ? 1 : 0);
    }

    void jointsAtCrossings_data()
    {
        QTest::addColumn<KEntityHandle>("vertical");
        QTest::addColumn<double>("centre"); // mm along the horizontal line
        // Joints are 1 mm long and centred on the crossing, so this one runs from 39.5 to 40.5.
        QTest::newRow("crossing") << line(40, -10, 40, 10) << 40.0;
        QTest::newRow("touching the end") << line(100, 0, 100, 10) << 100.0;
        // Centred on 0.2 the joint would begin at -0.3, before the line does. It is pushed to the
        // start instead and covers 0 to 1, which puts its centre at 0.5.
        QTest::newRow("near the start") << line(0.2, -5, 0.2, 5) << 0.5;
    }
    void jointsAtCrossings()
    {
        QFETCH(KEntityHandle, vertical);
        QFETCH(double, centre);
        const KEntityHandle h = selected(line(0, 0, 100, 0));
        selected(vertical);
        doc()->addEntities({h, vertical}, false);
        act()->microJointIntersect(true);
        QCOMPARE(act()->count(), 1);
        KEntityHandle made;
        for (const KEntityHandle &e : doc()->entities())
            if (!microJoints(e->craft).isEmpty())
                made = e;
        QVERIFY(made);
        const QList<QPair<int, double>> joints = microJoints(made->craft);
        QCOMPARE(joints.size(), 1);
        // At the far end a joint round 100 would stick out past the line, so its start is capped
        // at 99 here and anything from 98.9 on is accepted for that row.
        const double start = std::min(joints.first().second * 100, 99.0);
        QVERIFY2(std::fabs(start + 0.5 - centre) < 0.02 || (centre == 100.0 && start >= 98.9),
                 qPrintable(QString::number(start)));
        act()->undo();
        QVERIFY(microJoints(h->craft).isEmpty());
        // A joint length that is not a positive number is refused.
        KUserSetting::instance()->setManaulMicroJointLength(-1);
        act()->microJointIntersect(true);
        act()->microJointIntersect(kNaN);
        QCOMPARE(act()->count(), 1);
    }

    void bombAndBreakUp()
    {
        const KEntityHandle r = selected(rect(0, 0, 20, 20));
        doc()->addEntity(r, false);
        // Sets the joints that the next command needs, four of them by the count in init(). It is
        // a step of its own, so the single undo below leaves them in place.
        act()->microJointSelected(true);
        act()->bombMicroJointSelect();
        // Four joints part a closed contour into four pieces.
        QCOMPARE(doc()->entityCount(), 4);
        act()->undo();
        // The four pieces have to go and the original handle to return, still selected, as the
        // break-up commands below rely on that.
        QCOMPARE(onlyEntity(), r);
        act()->craftBreakUpSelected(true);
        QVERIFY(r->craft.contains(KCraftKey::breakUp));
        act()->craftBreakUpSelected(false);
        QVERIFY(!r->craft.contains(KCraftKey::breakUp));
    }

    // With identification a hole holding a smaller part gets no break-up;
    // an empty hole does, and the outer contour never.
    void breakUpCandidates()
    {
        KUserSetting::instance()->setBreakUpIsIdentityNegative(true);
        // Two holes in one plate, the first with a part lying inside it. All four contours are
        // selected, so the choice is up to the command.
        const KEntityHandle plate = selected(rect(0, 0, 200, 100));
        const KEntityHandle fullHole = selected(rect(10, 10, 50, 50)), part = selected(rect(20, 20, 10, 10));
        const KEntityHandle emptyHole = selected(rect(100, 10, 50, 50));
        doc()->addEntities({plate, fullHole, part, emptyHole}, false);
        act()->craftBreakUpSelected(true);
        int withBreakUp = 0;
        for (const KEntityHandle &e : doc()->entities())
            if (e->craft.contains(KCraftKey::breakUp)) {
                ++withBreakUp;
                // Compared by extents and not by handle, so the test holds even if the command
                // replaces the entity.
                QCOMPARE(e->extentsRect(), emptyHole->extentsRect());
            }
        QCOMPARE(withBreakUp, 1);
    }

    // ---- random edits, then their undos -------------------------------------------------------------

    void randomEditsUndo_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds, each its own row, so a failing run can be repeated by its name.
        for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void randomEditsUndo()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        auto coord = [&] { return rng.bounded(300.0); };
        // The shapes are chosen to give the commands work: 60-sided polygons that look like
        // circles, pairs of lines sharing an end to merge, squares of 0.05 mm to drop, and groups
        // to reach into.
        KEntityList drawing;
        for (int i = 0; i < 25; ++i) {
            const double x = coord(), y = coord();
            switch (rng.bounded(7)) {
            case 0: drawing.append(rect(x, y, 1 + rng.bounded(40.0), 1 + rng.bounded(40.0), 1 + int(rng.bounded(3)))); break;
            case 1: drawing.append(line(x, y, coord(), coord())); break;
            case 2: drawing.append(makeEntity<KEntityCircle>(x, y, 1 + rng.bounded(20.0), 0.0, false)); break;
            case 3: drawing.append(ngon(x, y, 5 + rng.bounded(10.0), 60)); break;
            case 4: drawing.append(line(x, y, x + 10, y)); drawing.append(line(x + 10, y, x + 10, y + 10)); break;
            case 5: drawing.append(rect(x, y, 0.05, 0.05)); break;
            default: drawing.append(makeEntity<KEntityGroup>(KEntityList{rect(x, y, 5, 5), rect(x + 6, y, 5, 5)},
                                                             KEntityList()));
            }
        }
        for (int i = 0; i < drawing.size(); ++i)
            drawing.at(i)->order = i + 1;
        doc()->addEntities(drawing, false);
        KUserSetting *s = KUserSetting::instance();
        // Above the 0.05 mm of the smallest squares, so that dropTiny() finds something.
        s->setTinyTol(0.1);
        s->setOverlapTol(0.01);
        s->setCircleFlyCutFuzzyRecogTol(0.1);
        s->setBreakUpIsIdentityNegative(rng.bounded(2) == 1);
        const QStringList start = fingerprint(doc());
        // Commands may refuse or find nothing to do; the loop below allows for that. Those with a
        // point draw new coordinates at each call, from the same generator as the rest of the run.
        const QList<std::function<void()>> commands{
            [] { act()->mergePolyline(); },
            [] { act()->dropTiny(); },
            [] { act()->dropOverlap(); },
            [] { act()->identityNegative(); },
            [] { act()->nagativeSelected(); },
            [] { act()->likeCircleToCircle(); },
            [] { act()->breakupSelected(); },
            [] { act()->splitPolyline(); },
            [] { act()->compensateSelected(true); },
            [] { act()->overCutSelected(false, true); },
            [] { act()->mutiCircleSelected(true); },
            [] { act()->ringCutSelected(true); },
            [] { act()->microJointSelected(true); },
            [] { act()->autoCoolPointSelect(true); },
            [] { act()->batchChangeCraft(); },
            [] { act()->craftBreakUpSelected(true); },
            [] { act()->bombMicroJointSelect(); },
            [] { act()->microJointIntersect(1.0); },
            [&] { act()->setStartPoint(QList<QPointF>{QPointF(coord(), coord()), QPointF(), QPointF(coord(), coord())}); },
            [&] { act()->appendCoolPoint(QPointF(coord(), coord())); },
            [&] { act()->manualMicojoint(QPointF(coord(), coord())); },
            [&] { act()->setReverseAngle(QPointF(coord(), coord())); },
            [&] { act()->startPointCloseTo(QPointF(coord(), coord())); },
        };
        // Entry i is the drawing with the undo stack at index i, and entry 0 the untouched one.
        // The undo loop below relies on this numbering.
        QList<QStringList> states{start};
        for (int step = 0; step < 30; ++step) {
            // About two thirds of the entities are selected afresh for each step, directly and not
            // through the undo stack.
            for (const KEntityHandle &e : doc()->entities())
                e->setState(KEntity::SelectedState, rng.bounded(3) != 0);
            // The index tells how many steps the command made: none, one or several.
            const int before = act()->index();
            commands.at(int(rng.bounded(quint32(commands.size()))))();
            const int after = act()->index();
            // The inner steps of a command of several are not compared.
            for (int k = before + 1; k < after; ++k)
                states.append(QStringList());
            if (after != before)
                states.append(fingerprint(doc()));
        }
        // Every undo brings back the drawing as it was before its step.
        for (int i = act()->index(); i > 0; --i) {
            act()->undo();
            const QStringList &expected = states.at(i - 1);
            if (!expected.isEmpty())
                QCOMPARE(fingerprint(doc()), expected);
        }
        // Checked once more on its own, which also covers a run in which no command made a step.
        QCOMPARE(fingerprint(doc()), start);
        // And every redo the drawing after it.
        while (act()->canRedo())
            act()->redo();
        // The last entry is a real drawing and not a placeholder, because each command that made
        // steps stored its result last.
        QCOMPARE(fingerprint(doc()), states.last());
    }
};

QTEST_MAIN(TestCraftCommands)
#include "test_craftcommands.moc"
