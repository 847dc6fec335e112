// Picking, snapping, selection and vision groups of a document, with the
// main view's scale and offset given by a stand-in view object; the kept cut
// order.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentityviewlink.h"
#include "settings/kusersetting.h"

#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Screen position of a world point for factor 1 and offset (0, 1000).
QPointF scr(double x, double y)
{
    // World y points up and screen y down, so (50, 7) becomes (50, 993). The 1000 must match the
    // offset that init() sets on the view.
    return QPointF(x, 1000.0 - y);
}

// Layer 1 by default because entities on layer 0 are left out of the cut order, as keptCutOrder()
// shows.
KEntityHandle onLayer(KEntityHandle e, int layer = 1)
{
    e->setLayer(layer, false);
    return e;
}

// Nearest points come from a numeric search: equal within 0.01.
bool near(const QPointF &a, const QPointF &b, double tolerance = 0.01)
{
    // Both comparisons are false for NaN, so a result that is not a number never counts as near.
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

bool selected(const KEntityHandle &e)
{
    return e->testState(KEntity::SelectedState);
}

} // namespace

// What the document reads of the main drawing view.
class ViewStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double factor MEMBER factor)
    Q_PROPERTY(QPointF offset MEMBER offset)
public:
    // The MEMBER properties above expose these fields directly, so a test can assign to them and
    // the next property read sees the new value.
    double factor = 1.0;
    QPointF offset{0.0, 1000.0};
    // Counts notifyUpdate signals through the connection made in initTestCase(). It is never
    // reset, so tests compare it with a value taken beforehand.
    int updates = 0;
signals:
    void notifyUpdate();
};

// All tests share one view and one document, which init() puts back to an empty drawing at factor
// 1. Picking takes world coordinates, while selecting, snapping and nearest points take screen
// coordinates, hence the calls to scr(). Tests that touch document 0 or the current document have
// to empty it themselves.
class TestDocumentPick : public QObject
{
    Q_OBJECT

private:
    // Declared before the document so that it is destroyed after it.
    ViewStandIn view;
    KDocument doc;

private slots:
    void initTestCase()
    {
        KEntityViewLink::setMainView(&view);
        connect(&view, &ViewStandIn::notifyUpdate, this, [this] { ++view.updates; });
    }
    void init()
    {
        doc.clear(false);
        view.factor = 1.0;
        view.offset = QPointF(0.0, 1000.0);
        // Parked far from every test point, so that snapping cannot land on the relative zero
        // unless a test moves it closer.
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-5000, -5000));
        KUserSetting::instance()->setPressOutEntityUnChecked(false);
    }

    void pickOnEmptyAndFar()
    {
        KCutPathPosition pos;
        // Set beforehand so that the check proves a failed pick clears it, rather than finding the
        // default value.
        pos.found = true;
        QVERIFY(!doc.pickEntityAt(QPointF(0, 0), pos));
        QVERIFY(!pos.found);
        KEntityHandle l = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        doc.addEntity(l, false);
        // The reach lies between 4 and 6 pixels: at factor 1 a point 6 units away misses and one 4
        // units away hits.
        QVERIFY(!doc.pickEntityAt(QPointF(50, 6), pos));
        QVERIFY(!pos.found);
        QCOMPARE(doc.pickEntityAt(QPointF(50, 4), pos), l);
        QVERIFY(pos.found);
        QVERIFY(near(pos.point, QPointF(50, 0)));
        // At factor 10 the same 4 units are 40 pixels: too far.
        view.factor = 10.0;
        QVERIFY(!doc.pickEntityAt(QPointF(50, 4), pos));
        // 0.4 units at factor 10 are 4 pixels, so the line is in reach again. The reach is fixed
        // on screen, not in the drawing.
        QCOMPARE(doc.pickEntityAt(QPointF(50, 0.4), pos), l);
    }

    void pickTakesNearestThenEarliest()
    {
        KEntityHandle a = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        KEntityHandle b = onLayer(makeEntity<KEntityLine>(0, 2, 100, 2));
        doc.addEntity(a, false);
        doc.addEntity(b, false);
        KCutPathPosition pos;
        // Both lines are within reach; b is 0.5 away and a is 1.5 away, so distance decides and
        // not the order of adding.
        QCOMPARE(doc.pickEntityAt(QPointF(50, 1.5), pos), b);
        QCOMPARE(doc.pickEntityAt(QPointF(50, 0.5), pos), a);
        // Exactly between: the one the query meets first.
        const auto hits = doc.queryEntities(QRectF(QPointF(45, -4), QPointF(55, 6)));
        // Both lines are 1 unit away. The box reaches 5 units to each side of the point, and its
        // first hit names the expected winner without assuming an order of the index.
        QCOMPARE(doc.pickEntityAt(QPointF(50, 1), pos), hits.front().second);
    }

    void pickPathUsesGivenPaths()
    {
        KEntityHandle l = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        doc.addEntity(l, false);
        // The index now places the line between y 40 and 60 although it really lies at y 0. The
        // boxes given here have to enclose the paths that the pick is given later.
        doc.rebuildPathIndexWith([](const KEntityHandle &) { return entityBox(0, 40, 100, 60); }, {l});
        KCutPathPosition pos;
        // Supplies the path to measure against in place of the entity's own, here a line at y 50
        // inside the indexed box.
        const auto shifted = [](const KEntityHandle &) { return KCutPath{KEdge::makeLine({0, 50}, {100, 50})}; };
        QCOMPARE(doc.pickPathAt(QPointF(30, 52), pos, shifted), l);
        QVERIFY(near(pos.point, QPointF(30, 50)));
        // This point is 2 units from the line's real position but far from the given path, so it
        // must find nothing.
        QVERIFY(!doc.pickPathAt(QPointF(30, 2), pos, shifted));
    }

    void nearestAndSnap_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QPointF>("expected");
        // About 4.95. Going that far in both x and y, at right angles to the diagonal, puts the
        // mouse exactly 7 pixels from the line while each single coordinate stays within 5.
        const double d = 7.0 / std::sqrt(2.0);
        const QPointF offDiagonal = scr(50 + d, 50 - d);
        QTest::newRow("7 px from a diagonal: nearest moves onto it")
            << "diagonal" << false << offDiagonal << "nearest" << scr(50, 50);
        // An expected point equal to the mouse means nothing was found. Same distance as the row
        // before, but the search among selected entities turns it down.
        QTest::newRow("7 px from a selected diagonal: the selected nearest stays")
            << "diagonal" << true << offDiagonal << "nearestSelected" << offDiagonal;
        QTest::newRow("7 px above a horizontal: not found")
            << "horizontal" << false << scr(50, 7) << "nearest" << scr(50, 7);
        QTest::newRow("7 px above a selected horizontal: not found")
            << "horizontal" << true << scr(50, 7) << "nearestSelected" << scr(50, 7);
        // The arc's centre is a snap target even though the outline is nearly 100 pixels away.
        QTest::newRow("3 px from an arc's centre: the centre")
            << "arc" << false << scr(3, 0) << "snap" << scr(0, 0);
        QTest::newRow("selected arc: no centre, nothing near")
            << "arc" << true << scr(3, 0) << "snapSelected" << scr(3, 0);
        // The quarter arc of radius 100 fills the box from (0, 0) to (100, 100), whose centre is
        // (50, 50). The mouse is about 3.2 pixels from it and well clear of the arc itself.
        QTest::newRow("selected arc: its extents centre within 5 px")
            << "arc" << true << scr(53, 51) << "snapSelected" << scr(50, 50);
        // The end is about 4.2 pixels away and the nearest point on the line only 3, so an end
        // within reach wins over a closer ordinary point.
        QTest::newRow("snap to a line end")
            << "horizontal" << false << scr(97, 3) << "snap" << scr(100, 0);
        QTest::newRow("snap falls back to the nearest point")
            << "horizontal" << false << scr(30, 3) << "snap" << scr(30, 0);
        // The mouse is about 7.2 pixels from the relative zero at (300, 200), so this target
        // reaches further than the pick does, but not as far as the 10 pixels of the next row.
        QTest::newRow("relative zero with nothing near")
            << "none" << false << scr(306, 204) << "snap" << scr(300, 200);
        QTest::newRow("relative zero 10 px away is not taken")
            << "none" << false << scr(310, 200) << "snap" << scr(310, 200);
    }

    void nearestAndSnap()
    {
        QFETCH(QString, shape);
        QFETCH(bool, select);
        QFETCH(QPointF, mouse);
        QFETCH(QString, call);
        QFETCH(QPointF, expected);
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(300, 200));
        // Stays null for the "none" rows, which run on an empty document.
        KEntityHandle e;
        if (shape == "diagonal")
            e = makeEntity<KEntityLine>(0, 0, 100, 100);
        else if (shape == "horizontal")
            e = makeEntity<KEntityLine>(0, 0, 100, 0);
        else if (shape == "arc")
            e = makeEntity<KEntityArc>(0, 0, 100, 0, M_PI / 2);
        if (e) {
            e->setState(KEntity::SelectedState, select);
            doc.addEntity(onLayer(e), false);
        }
        QPointF got;
        if (call == "nearest")
            got = doc.nearestPoint(mouse);
        else if (call == "nearestSelected")
            got = doc.nearestPointSelected(mouse);
        else if (call == "snap")
            got = doc.snapPoint(mouse);
        else
            got = doc.snapPointSelected(mouse);
        QVERIFY2(near(got, expected),
                 qPrintable(QString("(%1, %2)").arg(got.x()).arg(got.y())));
    }

    // The drag direction chooses the mode. Right to left is a crossing, which takes whatever
    // outline it touches; left to right is a window, which takes only what lies completely inside.
    // Two equal points are a click.
    void selection_data()
    {
        QTest::addColumn<QPointF>("worldFirst");
        QTest::addColumn<QPointF>("worldSecond");
        QTest::addColumn<bool>("preselected");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("result");
        // A circle of radius 100 around the origin.
        QTest::newRow("crossing over its outline selects") << QPointF(110, 10) << QPointF(90, -10) << false << false
                                                           << true;
        QTest::newRow("window over the same area does not") << QPointF(90, -10) << QPointF(110, 10) << false
                                                            << false << false;
        // The rectangle lies within the circle but does not meet its outline, and the enclosed
        // area does not count as part of the entity.
        QTest::newRow("crossing inside, off the outline") << QPointF(10, 10) << QPointF(-10, -10) << false << false
                                                          << false;
        QTest::newRow("window around all of it") << QPointF(-120, -120) << QPointF(120, 120) << false << false
                                                 << true;
        QTest::newRow("toggled crossing deselects") << QPointF(110, 10) << QPointF(90, -10) << true << true << false;
        QTest::newRow("toggled window selects") << QPointF(-120, -120) << QPointF(120, 120) << false << true << true;
        // The point is about 100.045 from the centre, so it misses the outline by a small fraction
        // of a pixel.
        QTest::newRow("click on the outline") << QPointF(100, 3) << QPointF(100, 3) << false << false << true;
        QTest::newRow("toggled click deselects") << QPointF(100, 3) << QPointF(100, 3) << true << true << false;
        // A plain click that hits nothing drops the selection, while the toggled one in the next
        // row leaves it alone.
        QTest::newRow("click inside clears") << QPointF(0, 0) << QPointF(0, 0) << true << false << false;
        QTest::newRow("toggled click inside keeps") << QPointF(0, 0) << QPointF(0, 0) << true << true << true;
    }

    void selection()
    {
        QFETCH(QPointF, worldFirst);
        QFETCH(QPointF, worldSecond);
        QFETCH(bool, preselected);
        QFETCH(bool, toggle);
        QFETCH(bool, result);
        KEntityHandle circle = onLayer(makeEntity<KEntityCircle>(0, 0, 100, 0, false));
        circle->setState(KEntity::SelectedState, preselected);
        doc.addEntity(circle, false);
        const int updates = view.updates;
        doc.select(scr(worldFirst.x(), worldFirst.y()), scr(worldSecond.x(), worldSecond.y()), toggle);
        QCOMPARE(selected(circle), result);
        // Exactly one update per call, even in rows where the selection does not change.
        QCOMPARE(view.updates, updates + 1);
    }

    void clickTogglesOnlyOneOfTwoOverlapping()
    {
        KEntityHandle a = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        KEntityHandle b = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        doc.addEntity(a, false);
        doc.addEntity(b, false);
        doc.select(scr(50, 1), scr(50, 1), false);
        // The lines are identical, so which one is taken is left open; only the number matters.
        QCOMPARE(int(selected(a)) + int(selected(b)), 1);
    }

    void clickOutsideWithUncheckSetting()
    {
        KEntityHandle a = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        // Both states are set because the click is expected to remove the finished mark along with
        // the selection.
        a->setState(KEntity::SelectedState | KEntity::CutDoneState, true);
        KDocument *current = KDocument::currentDocument();
        current->addEntity(a, false);
        KUserSetting::instance()->setPressOutEntityUnChecked(true);
        // The click is 500 units from the line and toggling. That normally keeps the selection, so
        // clearing it here is the work of the setting.
        current->select(scr(50, 500), scr(50, 500), true);
        QVERIFY(!selected(a));
        QVERIFY(!a->testState(KEntity::CutDoneState));
        // init() empties only the test's own document, so this one must be emptied here.
        current->clear(false);
    }

    void hostilePoints()
    {
        KEntityHandle a = onLayer(makeEntity<KEntityLine>(0, 0, 100, 0));
        a->setState(KEntity::SelectedState, true);
        doc.addEntity(a, false);
        KCutPathPosition pos;
        // A bad value in just one coordinate is covered as well as one in both.
        for (const QPointF &p : {QPointF(kNaN, 0), QPointF(0, kInf), QPointF(-kInf, kNaN)}) {
            QVERIFY(!doc.pickEntityAt(p, pos));
            QCOMPARE(doc.snapPoint(QPointF(1, 1)), doc.snapPoint(QPointF(1, 1)));
            const QPointF s = doc.snapPoint(p);
            // NaN is the only value that differs from itself. The check fails only if a bad point
            // is turned into some other, finite position.
            QVERIFY(!(s.x() == s.x()) || s == p || !std::isfinite(s.x()) || !std::isfinite(s.y()));
            // One bad corner is enough to refuse the drag, and the next call tries the same point
            // as a click. Neither toggles, so treating them as a miss would have cleared the
            // selection.
            doc.select(p, scr(50, 0), false);
            doc.select(p, p, false);
            QVERIFY(selected(a)); // refused: the selection stays
        }
        // Huge coordinates find nothing and fail nothing.
        QCOMPARE(doc.nearestPoint(QPointF(1e300, -1e300)), QPointF(1e300, -1e300));
        // Random points, repeated points and random rectangles never fail.
        QRandomGenerator rng(7);
        for (int i = 0; i < 300; ++i) {
            const QPointF p(rng.bounded(400.0) - 200.0, rng.bounded(2000.0));
            // Every third round uses the same point twice and so becomes a click; the others drag
            // a rectangle in either direction.
            const QPointF q = i % 3 == 0 ? p : QPointF(rng.bounded(400.0) - 200.0, rng.bounded(2000.0));
            doc.select(p, q, i % 2);
            doc.snapPointSelected(p);
            // Picking expects world coordinates. The subtraction turns screen y into world y and
            // mirrors x, which stays in the same range around 0.
            doc.pickEntityAt(view.offset - p, pos);
        }
    }

    // A group of two lines far apart (a text, a block reference): it is
    // hit where its members run, not in the space between them.
    void groupsByTheirMembers_data()
    {
        QTest::addColumn<QPointF>("first");  // drag from (world)
        QTest::addColumn<QPointF>("second"); // to
        QTest::addColumn<bool>("hit");
        QTest::newRow("crossing over a member") << QPointF(5, 3) << QPointF(3, -3) << true;
        // The rectangle lies inside the group's overall extents, from (0, 0) to (110, 100), but no
        // member passes through it.
        QTest::newRow("crossing between the members") << QPointF(60, 30) << QPointF(40, 20) << false;
        QTest::newRow("crossing over the far member") << QPointF(105, 103) << QPointF(95, 97) << true;
        QTest::newRow("click on a member") << QPointF(5, 1) << QPointF(5, 1) << true;
        QTest::newRow("click between the members") << QPointF(50, 50) << QPointF(50, 50) << false;
    }
    void groupsByTheirMembers()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(bool, hit);
        // The far line sits in a group within the group, so hit testing and counting have to go
        // down more than one level.
        const KEntityHandle inner = makeEntity<KEntityGroup>(
            KEntityList{makeEntity<KEntityLine>(90, 100, 110, 100)}, KEntityList());
        const KEntityHandle group = onLayer(makeEntity<KEntityGroup>(
            KEntityList{makeEntity<KEntityLine>(0, 0, 10, 0), inner}, KEntityList()));
        doc.addEntity(group, false);
        doc.select(scr(first.x(), first.y()), scr(second.x(), second.y()), false);
        QCOMPARE(selected(group), hit);
        // Picking finds the group where a member runs, with the position on it.
        KCutPathPosition position;
        const KEntityHandle picked = doc.pickEntityAt(first, position);
        // Looking at y alone is enough because, in the rows whose start is near 0 or 100, x also
        // lies over the member there.
        const bool onMember = std::abs(first.y()) < 5 || std::abs(first.y() - 100) < 5;
        QCOMPARE(picked == group, onMember);
        if (picked) {
            QVERIFY(position.found);
            QVERIFY(std::abs(position.point.y()) < 1e-9 || std::abs(position.point.y() - 100) < 1e-9);
        }
        // It counts as the two lines it cuts ("已加工" counts cut entities).
        QCOMPARE(doc.cutEntityCount(), 2);
        QCOMPARE(doc.entityCount(), 1);
    }

    void visionGroups()
    {
        KUserSetting *s = KUserSetting::instance();
        // The setting belongs to the shared settings object, and init() does not reset it, so the
        // old value is put back at the end.
        const int keep = s->maxVisionGroup();
        KEntityHandle plain = onLayer(makeEntity<KEntityLine>(0, 0, 10, 0));
        KEntityHandle grouped = onLayer(makeEntity<KEntityLine>(0, 0, 10, 10));
        // The group number is stored inside the state word, shifted to its own bits. An entity
        // without these bits belongs to group 0, like the plain line and the marker.
        grouped->state |= quint32(2) << KEntity::VisionGroupShift;
        KEntityHandle marker = onLayer(makeEntity<KEntityPoint>(4, 6));
        marker->setState(KEntity::MarkerState, true);
        doc.addEntities({plain, grouped, marker}, false);

        s->setMaxVisionGroup(0);
        QList<QList<QPointF>> marks;
        QVERIFY(doc.visionGroups(marks).isEmpty());
        QVERIFY(marks.isEmpty());

        s->setMaxVisionGroup(4);
        const QList<QRectF> groups = doc.visionGroups(marks);
        // One entry for each group number from 0 to 3, whether or not an entity uses it, so the
        // list index is the group number.
        QCOMPARE(groups.size(), 4);
        QCOMPARE(marks.size(), 4);
        QVERIFY(groups.at(0).isNull()); // group 0 adds no rectangle
        QVERIFY(near(groups.at(2).topLeft(), QPointF(0, 0), 1e-6) && near(groups.at(2).bottomRight(), QPointF(10, 10), 1e-6));
        QCOMPARE(marks.at(0).size(), 1); // but a marker in group 0 is a mark
        doc.updateVisionGroupHasValue();
        QCOMPARE(s->isVisionGroupHasValue(), (QList<bool>{false, false, true, false}));
        // The old number is masked out first because OR can only add bits: going from 2 to 1
        // without it would give 3.
        grouped->state = (grouped->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(3) << KEntity::VisionGroupShift);
        doc.markVisionGroupUsed(grouped);
        // Marking only switches a flag on. Group 2 stays set although no entity carries it any
        // more; updateVisionGroupHasValue() is the call that looks at the whole drawing.
        QCOMPARE(s->isVisionGroupHasValue(), (QList<bool>{false, false, true, true}));
        // A null handle is accepted and ignored.
        doc.markVisionGroupUsed(KEntityHandle());
        // An absurd group count is bounded by the eight bits of a group number.
        s->setMaxVisionGroup(1 << 30);
        QList<QList<QPointF>> many;
        QCOMPARE(doc.visionGroups(many).size(), 256);
        s->setMaxVisionGroup(keep);
    }

    void queueResetDeferredWhileCutting_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("add") << "add";
        QTest::newRow("add list") << "addList";
        QTest::newRow("remove") << "remove";
        QTest::newRow("clear") << "clear";
    }

    // Changing the main drawing resets the queue of cut paths, but during a job the reset is only
    // remembered. The test counts resets through its own callback and switches the job on and off
    // with a local flag.
    void queueResetDeferredWhileCutting()
    {
        QFETCH(QString, change);
        KDocument *main = KDocument::document(0);
        KEntityHandle e = onLayer(makeEntity<KEntityLine>(0, 0, 5, 5));
        main->addEntity(e, false);
        int resets = 0;
        bool cutting = true;
        // Both callbacks refer to local variables, so they have to be removed again before the
        // function ends.
        KDocument::setCutPathQueueReset([&resets] { ++resets; });
        KDocument::setCuttingActiveCheck([&cutting] { return cutting; });
        // Lowered first, so that the later check proves the change itself raised it.
        KUserSetting::instance()->setIsChangeEntitys(false);
        if (change == "add")
            main->addEntity(onLayer(makeEntity<KEntityPoint>(1, 1)), true);
        else if (change == "addList")
            main->addEntities({onLayer(makeEntity<KEntityPoint>(1, 1))}, true);
        else if (change == "remove")
            QVERIFY(main->removeEntity(e, true));
        else
            main->clear(true);
        QCOMPARE(resets, 0);                                 // the job's queue is left alone
        QVERIFY(KUserSetting::instance()->isChangeEntitys()); // the change is marked all the same
        // Asking during the job does nothing and does not lose the request, which is carried out
        // further down.
        QVERIFY(!KDocument::runPendingQueueReset());
        cutting = false;
        QVERIFY(KDocument::runPendingQueueReset());
        QCOMPARE(resets, 1);
        QVERIFY(!KDocument::runPendingQueueReset()); // once only
        // Without a job the reset is made at once, and scratch documents never reset.
        main->clear(true);
        QCOMPARE(resets, 2);
        doc.addEntity(onLayer(makeEntity<KEntityPoint>(1, 1)), true);
        // Still 2: only the main document drives the queue, even though this change is also made
        // with the flag set.
        QCOMPARE(resets, 2);
        KDocument::setCuttingActiveCheck({});
        KDocument::setCutPathQueueReset({});
        main->clear(false);
    }

    void keptCutOrder()
    {
        KEntityHandle a = onLayer(makeEntity<KEntityLine>(0, 0, 1, 0));
        KEntityHandle b = onLayer(makeEntity<KEntityLine>(0, 1, 1, 1));
        KEntityHandle c = onLayer(makeEntity<KEntityLine>(0, 2, 1, 2));
        a->order = 5;
        b->order = 5;
        c->order = 2;
        doc.addEntities({a, b, c}, false);
        KEntityList first = doc.orderedEntities();
        QCOMPARE(first.first(), c);
        // Compares handles in sequence, so the two entities that share number 5 must also keep
        // their places between calls.
        QCOMPARE(doc.orderedEntities(), first); // kept
        // An order edit in place is seen.
        c->order = 10;
        KEntityList second = doc.orderedEntities();
        QCOMPARE(second.last(), c);
        // Building the order also renumbers the entities from 1 without gaps, so c goes from 10 to
        // 3. Do not expect an order value to survive this call.
        QCOMPARE(c->order, 3);
        // Swapping an entity for another with the same number is seen.
        KEntityHandle d = onLayer(makeEntity<KEntityLine>(0, 3, 1, 3));
        // With the number copied, the count and the order values look the same as before; only the
        // entity's identity tells that the kept list is out of date.
        d->order = a->order;
        doc.removeEntity(a, false);
        doc.addEntity(d, false);
        QVERIFY(doc.orderedEntities().contains(d));
        QVERIFY(!doc.orderedEntities().contains(a));
        // Moving to layer 0 takes it out of the order.
        d->setLayer(0, false);
        // Only b and c remain. The layer is changed on the entity directly, without telling the
        // document, and must still be noticed.
        QCOMPARE(doc.orderedEntities().size(), 2);
        doc.clear(false);
        QVERIFY(doc.orderedEntities().isEmpty());
    }
};

// Creates a full application object, unlike the other test program. The .moc include below serves
// both Q_OBJECT classes declared in this source file.
QTEST_MAIN(TestDocumentPick)
#include "test_documentpick.moc"
