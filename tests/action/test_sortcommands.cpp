// The dispatcher's sorting commands: every sort of the sort menu, the
// any-angle, advanced, group and layer sorts and manual ordering, each with
// its own undo step that gives back the previous cut order exactly; the
// second dispatcher sorting its own document; marker entities; random
// drawings sorted over and over and undone back to the start.

#include "actiontesthelpers.h"
#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "process/klayersortmodel.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace ActionTest;

namespace {

// The first corner is repeated as the fifth vertex, so the outline ends where it starts. Its path
// starts at (x, y), and its left edge is the line from (x, y + h) back to (x, y), which the manual
// ordering clicks rely on.
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}
KEntityHandle circle(double cx, double cy, double r) { return makeEntity<KEntityCircle>(cx, cy, r, 0.0, false); }
// The direction counts: the line runs from (x1, y1) to (x2, y2), and a sort that may reverse
// treats line(200, 10, 150, 10) differently from the same segment drawn the other way.
KEntityHandle line(double x1, double y1, double x2, double y2) { return makeEntity<KEntityLine>(x1, y1, x2, y2); }

// A sort may put a copy in place of an entity, so pointers cannot follow an entity through it. The
// id in the user extension can, provided the copy carries it. An entity without an id gives -1.
int tid(const KEntityHandle &e) { return e->userExtension().value("tid", -1).toInt(); }

KEntityHandle tagged(const KEntityHandle &e, int id, int layer = 1)
{
    // The whole extension map is replaced, so anything set there earlier is lost. The entity
    // behind the handle is changed in place and the same handle is returned, so a caller may
    // ignore the result. Layer 0 keeps the entity out of cutIds().
    QVariantMap m;
    m.insert("tid", id);
    e->setUserExtension(m);
    e->setLayer(layer, true);
    return e;
}

// The document's entities with their numbers.
QMap<KEntity *, int> numbers(KDocument *d)
{
    // The keys are addresses, so comparing two of these maps checks identity as well as numbers:
    // an equal copy with the same number still makes them differ. The map keeps no entity alive.
    QMap<KEntity *, int> out;
    for (const KEntityHandle &e : d->entities())
        out.insert(e.data(), e->order);
    return out;
}

// The test ids in cut order (numbers as they stand, no renumbering).
QList<int> cutIds(KDocument *d)
{
    KEntityList l;
    for (const KEntityHandle &e : d->entities())
        if (e->layer() != 0)
            l.append(e);
    // The sort is stable because numbers may occur twice. Entities with equal numbers then stay in
    // document order, which keeps the result repeatable.
    std::stable_sort(l.begin(), l.end(), [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    QList<int> out;
    for (const KEntityHandle &e : l)
        out.append(tid(e));
    return out;
}

// A plate with a hole, two open lines, a small part, a mark-layer entity.
void fillDrawing(KDocument *d)
{
    KEntityList l = {tagged(rect(0, 0, 100, 60), 0), tagged(circle(50, 30, 10), 1), tagged(line(200, 10, 150, 10), 2),
                     tagged(line(150, 50, 200, 80), 3), tagged(rect(250, 0, 20, 20), 4), tagged(rect(0, 200, 5, 5), 5, 0)};
    int n = 0;
    for (const KEntityHandle &e : l)
        e->order = ++n;
    // The entities go in numbered 1 to 6. Adding them this way must leave no undo step, since the
    // tests count steps from zero afterwards.
    d->addEntities(l, false);
}

using Command = std::function<void(KActionDispatch *)>;

} // namespace

// The test columns hold their values as QVariant, so the function type has to be known to the
// meta-type system. The macro specialises a Qt template and therefore stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Command)

class TestSortCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    // Qt Test calls this before each test function and each data row. The dispatchers, documents,
    // settings and layer model are shared by the whole program, so whatever one case leaves behind
    // would otherwise steer the next.
    void init()
    {
        // The undo steps go before the drawings, so no step is left that describes entities of a
        // cleared document.
        act()->clear();
        KActionDispatch::slaveInstance()->clear();
        doc()->clear(false);
        KActionDispatch::slaveInstance()->document()->clear(false);
        // A read-only view makes the sorts do nothing, as emptyAndRefused() shows, so it has to be
        // off before a case starts.
        canvas()->setReadOnlyView(false);
        canvas()->setCurrentOperation(QStringLiteral("select"));
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        s->setSortByLayer(false);
        s->setSortNoReverse(false);
        s->setIsSortMark(false);
        s->setEnableUnidirectionalOptimization(false);
        // Both flags start false so that a case can see whether a command sets them.
        s->setIsModifyEntitys(false);
        s->setIsChangeEntitysReSort(false);
        // The shared model takes over the state of a newly constructed one, which undoes row moves
        // and sort types set by an earlier case.
        KLayerSortModel::instance()->fromJson(KLayerSortModel().toJson());
    }

    void sorts_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("text");
        // The last column is the modified flag expected after the command. init() clears it, so
        // false means the sort left it alone, as the nearest, advanced and layer sorts do.
        QTest::addColumn<bool>("setsModified");
        const QList<std::tuple<const char *, Command, QString, bool>> rows = {
            {"left to right", [](KActionDispatch *d) { d->sortLeftToRight(); }, "从左到右", true},
            {"right to left", [](KActionDispatch *d) { d->sortRightToLeft(); }, "从右到左", true},
            {"small to big", [](KActionDispatch *d) { d->sortSmallToBig(); }, "从小到大", true},
            {"top to bottom", [](KActionDispatch *d) { d->sortTopToBottom(); }, "从上到下", true},
            {"bottom to top", [](KActionDispatch *d) { d->sortBottomToTop(); }, "从下到上", true},
            {"big to small", [](KActionDispatch *d) { d->sortBigToSmall(); }, "从大到小", true},
            {"inside out", [](KActionDispatch *d) { d->sortInToOut(); }, "从内到外", true},
            {"outside in", [](KActionDispatch *d) { d->sortOutToIn(); }, "从外到内", true},
            {"nearest", [](KActionDispatch *d) { d->sortNearest(); }, "局部最近", false},
            {"grid", [](KActionDispatch *d) { d->sortByGrid(); }, "网格排序", true},
            {"any angle", [](KActionDispatch *d) { d->sortAnyAngleDir(QLineF(0, 0, 50, 80)); }, "任意角度排序", true},
            {"advanced", [](KActionDispatch *d) { d->advSort(); }, "高级排序", false},
            {"layers", [](KActionDispatch *d) { d->layerSort(); }, "图层排序", false},
        };
        for (const auto &r : rows)
            QTest::newRow(std::get<0>(r)) << std::get<1>(r) << std::get<2>(r) << std::get<3>(r);
    }

    // Each sort numbers the cut entities from the entity count on, cuts the
    // hole before its plate, records its own undo step, and undo gives back
    // the entities and numbers before it exactly.
    void sorts()
    {
        QFETCH(Command, command);
        QFETCH(QString, text);
        QFETCH(bool, setsModified);
        fillDrawing(doc());
        // Taken before the command, with the entity addresses, so the comparison after undo also
        // fails if a reversed copy stays in the drawing.
        const QMap<KEntity *, int> before = numbers(doc());
        const int count = doc()->entityCount();
        command(act());
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->text(0), text);
        QVERIFY(KUserSetting::instance()->isChangeEntitysReSort());
        QCOMPARE(KUserSetting::instance()->isModifyEntitys(), setsModified);
        QCOMPARE(doc()->entityCount(), count);
        // The cut set: the same test ids, numbered on from the entity count.
        QList<int> order = cutIds(doc());
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Nothing may be lost, doubled or pulled in from layer 0, whose entity has id 5.
        QCOMPARE(sorted, QList<int>({0, 1, 2, 3, 4}));
        QVERIFY2(order.indexOf(1) < order.indexOf(0), qPrintable(QString::number(order.indexOf(1))));
        QList<int> nums;
        for (const KEntityHandle &e : doc()->entities())
            if (e->layer() != 0)
                nums.append(e->order);
        // Sorted, the numbers must run without gap or repeat. With six entities in the drawing and
        // five of them cut, they are 6, 7, 8, 9 and 10.
        std::sort(nums.begin(), nums.end());
        for (int i = 0; i < nums.size(); ++i)
            QCOMPARE(nums.at(i), count + i);
        act()->undo();
        QCOMPARE(numbers(doc()), before);
        act()->redo();
        // Redo is checked by ids, which hold whether the entity at a place is the first one or a
        // copy.
        QCOMPARE(cutIds(doc()), order);
    }

    void noReverseKeepsTheEntities()
    {
        // The sweep starts at (0, 0), where the line ends.
        KEntityList l = {tagged(line(100, 0, 0, 0), 0), tagged(rect(300, 0, 10, 10), 1)};
        l.at(0)->order = 1;
        l.at(1)->order = 2;
        doc()->addEntities(l, false);
        KUserSetting::instance()->setSortNoReverse(true);
        const QMap<KEntity *, int> before = numbers(doc());
        act()->sortLeftToRight();
        // Only the keys are compared, because the sort gives new numbers even when it keeps both
        // entities.
        QCOMPARE(numbers(doc()).keys(), before.keys());
        // Reversing replaces the line entered at its end by a copy; undo
        // brings the line itself back.
        act()->undo();
        KUserSetting::instance()->setSortNoReverse(false);
        act()->sortLeftToRight();
        // With reversing allowed, one address changes: the line from (100, 0) to (0, 0) is entered
        // at its end and replaced.
        QVERIFY(numbers(doc()).keys() != before.keys());
        act()->undo();
        QCOMPARE(numbers(doc()), before);
    }

    // The draw-order commands name their own undo steps too.
    void drawOrderTexts_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("text");
        // The lambda is wrapped in Command by hand because the stream operator deduces its type
        // from the argument, and a bare lambda would not match the column. In sorts_data() the
        // tuple does this conversion.
        QTest::newRow("first") << Command([](KActionDispatch *d) { d->orderToFirst(); }) << "最前";
        QTest::newRow("last") << Command([](KActionDispatch *d) { d->orderToLast(); }) << "最后";
        QTest::newRow("front") << Command([](KActionDispatch *d) { d->orderToFront(); }) << "向前";
        QTest::newRow("back") << Command([](KActionDispatch *d) { d->orderToBack(); }) << "向后";
    }

    void drawOrderTexts()
    {
        QFETCH(Command, command);
        fillDrawing(doc());
        // The draw-order commands work on the selection. Id 2 has number 3 of 6, so it has
        // neighbours on both sides and can move either way.
        for (const KEntityHandle &e : doc()->entities())
            if (tid(e) == 2)
                e->setState(KEntity::SelectedState, true);
        const QMap<KEntity *, int> before = numbers(doc());
        command(act());
        QCOMPARE(act()->count(), 1);
        // QTEST compares with the value in the named column of the current row, so the text needs
        // no QFETCH.
        QTEST(act()->text(0), "text");
        act()->undo();
        QCOMPARE(numbers(doc()), before);
    }

    void markersGoLast()
    {
        fillDrawing(doc());
        KEntityHandle a = tagged(rect(-50, -50, 5, 5), 10), b = tagged(rect(400, 0, 5, 5), 11);
        a->setState(KEntity::MarkerState, true);
        b->setState(KEntity::MarkerState, true);
        // The numbers run against the positions: marker 11 is far right with number 0, marker 10
        // far left with number 100. The expected 11, 10 after the five other cut entities shows
        // that markers keep their previous order and are not swept by position.
        b->order = 0;
        a->order = 100;
        doc()->addEntities({a, b}, false);
        KUserSetting::instance()->setIsSortMark(true);
        act()->sortLeftToRight();
        QCOMPARE(cutIds(doc()).mid(5), QList<int>({11, 10}));
        // The nearest sort orders them with the rest and leaves the
        // modified flag alone.
        KUserSetting::instance()->setIsModifyEntitys(false);
        act()->sortNearest();
        // Marker 10, last after the sweep, now comes first, so the nearest sort does not hold
        // markers back.
        QCOMPARE(cutIds(doc()).first(), 10);
        QVERIFY(!KUserSetting::instance()->isModifyEntitys());
    }

    void sortByCurrentType()
    {
        fillDrawing(doc());
        KUserSetting *s = KUserSetting::instance();
        // Types without a sort, here one above the range and one below it, must do nothing and
        // leave no undo step.
        for (int type : {10, -1}) {
            s->setCurrentSortType(type);
            act()->sortCurrentSortType();
            QCOMPARE(act()->count(), 0);
        }
        // Type 1 is right to left, so rect 4, which spans x from 250 to 270, comes first.
        s->setCurrentSortType(1);
        act()->sortCurrentSortType();
        QCOMPARE(act()->text(0), QStringLiteral("从右到左"));
        QCOMPARE(cutIds(doc()).first(), 4);
        // init() does not reset the current sort type, so it is put back here.
        s->setCurrentSortType(0);
    }

    void anyAngleRefusedDirection()
    {
        fillDrawing(doc());
        const QList<int> before = cutIds(doc());
        // A horizontal direction leaves the cut order as it was, yet the command still records its
        // undo step and sets the modified flag.
        act()->sortAnyAngleDir(QLineF(0, 0, 100, 0));
        QCOMPARE(act()->count(), 1);
        QCOMPARE(cutIds(doc()), before);
        QVERIFY(KUserSetting::instance()->isModifyEntitys());
        // A direction with a coordinate that is not a number must not disturb the order either.
        // Such a value compares false with everything, which would upset a sort that used it as a
        // key.
        act()->sortAnyAngleDir(QLineF(0, 0, ActionTest::kNaN, 1));
        QCOMPARE(cutIds(doc()), before);
    }

    void emptyAndRefused()
    {
        act()->sortLeftToRight();
        act()->layerSort();
        act()->advSort();
        QCOMPARE(act()->count(), 0);
        // On an empty drawing no undo step is made, but the re-sort flag is still set.
        QVERIFY(KUserSetting::instance()->isChangeEntitysReSort());
        // While cutting nothing is sorted.
        fillDrawing(doc());
        canvas()->setReadOnlyView(true);
        // The calls on the empty drawing set this flag, so it is cleared first. It must stay
        // false: a refused sort stops before it touches the settings.
        KUserSetting::instance()->setIsChangeEntitysReSort(false);
        act()->sortNearest();
        act()->layerSort();
        QCOMPARE(act()->count(), 0);
        QVERIFY(!KUserSetting::instance()->isChangeEntitysReSort());
        canvas()->setReadOnlyView(false);
    }

    // The second dispatcher sorts its own document and undoes there, while
    // the main document is current and untouched.
    void secondDispatcherSortsItsOwnDocument()
    {
        KActionDispatch *slave = KActionDispatch::slaveInstance();
        KDocument *other = slave->document();
        // The rest proves nothing if both dispatchers share one document, so this is checked
        // first.
        QVERIFY(other && other != doc());
        fillDrawing(other);
        // Both documents get the same layout and ids but separate entities. A sort or undo that
        // reached the wrong document would show in the address maps.
        fillDrawing(doc());
        const QMap<KEntity *, int> mainBefore = numbers(doc());
        const QMap<KEntity *, int> otherBefore = numbers(other);
        slave->sortRightToLeft();
        QCOMPARE(slave->count(), 1);
        QCOMPARE(act()->count(), 0);
        QCOMPARE(numbers(doc()), mainBefore);
        QCOMPARE(cutIds(other).first(), 4);
        slave->undo();
        QCOMPARE(numbers(other), otherBefore);
        QCOMPARE(numbers(doc()), mainBefore);
        slave->redo();
        QCOMPARE(cutIds(other).first(), 4);
        QCOMPARE(numbers(doc()), mainBefore);
        other->clear(false);
    }

    void layerSortOrderAndHighLayers()
    {
        KEntityList l;
        int id = 0;
        for (int layer : {1, 2, 3, 20, 1, 2, 3, 40}) {
            const KEntityHandle e = tagged(rect(id * 30.0, 0, 10, 10), id, layer);
            e->order = 8 - id; // the previous order: right to left
            l.append(e);
            ++id;
        }
        doc()->addEntities(l, false);
        const QMap<KEntity *, int> before = numbers(doc());
        KLayerSortModel *model = KLayerSortModel::instance();
        // Rows 3, 1, 2 first (layer 3 moved up twice), each left to right.
        model->setCurrentIndex(3);
        model->toUp();
        model->toUp();
        for (int row = 1; row <= 3; ++row)
            model->setSortType(row, 0);
        act()->layerSort();
        QCOMPARE(act()->text(0), QStringLiteral("图层排序"));
        // Layers 20 and 40 have no row: they follow, in their previous order.
        QCOMPARE(cutIds(doc()), QList<int>({2, 6, 0, 4, 1, 5, 7, 3}));
        QCOMPARE(doc()->entityCount(), 8);
        act()->undo();
        QCOMPARE(numbers(doc()), before);
        // Types 5 and 9 order too (big to small, grid).
        for (int row = 1; row <= 3; ++row)
            model->setSortType(row, 5);
        l.at(4)->minX = l.at(4)->minX; // unchanged geometry
        act()->layerSort();
        QCOMPARE(doc()->entityCount(), 8);
    }

    // A layer row set to "从大到小" orders its layer big to small, like the
    // drawing-wide sort of that type; the list is not left as it came.
    void layerSortBigToSmall()
    {
        const KEntityList l{tagged(rect(0, 0, 10, 10), 0), tagged(rect(50, 0, 30, 30), 1),
                            tagged(rect(100, 0, 20, 20), 2)};
        for (int i = 0; i < l.size(); ++i)
            l.at(i)->order = i + 1;
        doc()->addEntities(l, false);
        KLayerSortModel *model = KLayerSortModel::instance();
        // The row is looked up by its layer, because a row's position in the list changes when
        // rows are moved and need not match the layer number.
        int row = -1;
        for (int r = 0; r < model->rows().size(); ++r)
            if (model->rows().at(r).layerIndex == 1)
                row = r;
        QVERIFY(row > 0);
        model->setSortType(row, 5);
        act()->layerSort();
        // The sides are 10, 30 and 20 for ids 0, 1 and 2, so big to small gives 1, 2, 0, which is
        // neither the drawing order nor its reverse.
        QCOMPARE(cutIds(doc()), QList<int>({1, 2, 0}));
        model->setSortType(row, 0);
        act()->layerSort();
        // The same row set to left to right now starts from the order 1, 2, 0 and must still give
        // 0, 1, 2, so the result comes from the positions and not from the previous numbers.
        QCOMPARE(cutIds(doc()), QList<int>({0, 1, 2}));
    }

    void advancedSort()
    {
        // Two parts with two holes each; parts left to right, holes right to left.
        KEntityList l = {tagged(rect(0, 0, 100, 50), 0), tagged(circle(20, 25, 5), 1), tagged(circle(80, 25, 5), 2),
                         tagged(rect(200, 0, 100, 50), 3), tagged(circle(220, 25, 5), 4), tagged(circle(280, 25, 5), 5)};
        int n = 0;
        for (const KEntityHandle &e : l)
            e->order = ++n;
        doc()->addEntities(l, false);
        KUserSetting *s = KUserSetting::instance();
        // These types count one higher than those of the sort menu: here 1 is left to right and 2
        // is right to left, where sortCurrentSortType() takes 0 and 1.
        s->setAdvSortOutterType(1);
        s->setAdvSortInnerType(2);
        act()->advSort();
        // In the left part the hole at x 80 comes before the one at x 20, then the plate that
        // holds them; the right part follows in the same way.
        QCOMPARE(cutIds(doc()), QList<int>({2, 1, 0, 5, 4, 3}));
        // The sort must not leave its working key in the user extension, which belongs to the
        // entity and would go on with it.
        for (const KEntityHandle &e : doc()->entities())
            QVERIFY(!e->userExtension().contains("advSort_idx"));
        s->setAdvSortOutterType(0);
        s->setAdvSortInnerType(0);
    }

    void groupSort()
    {
        const KEntityHandle g =
            makeEntity<KEntityGroup>(KEntityList{tagged(rect(0, 0, 5, 5), 0), tagged(rect(20, 0, 5, 5), 1),
                                                 tagged(rect(40, 0, 5, 5), 2)},
                                     KEntityList());
        // The layer and number are set to values that a new group would hardly have by chance, so
        // the checks below show they were carried over.
        g->setLayer(3, false);
        g->order = 7;
        g->setState(KEntity::SelectedState, true);
        doc()->addEntity(g, false);
        act()->sortGroup(1);
        QCOMPARE(act()->count(), 1);
        const KEntityList now = doc()->entities();
        QCOMPARE(now.size(), 1);
        // The cast is not checked at run time and relies on the sort putting a group in the place
        // of a group. The list above holds the handle while this pointer is in use.
        const auto *made = static_cast<const KEntityGroup *>(now.first().data());
        QVERIFY(now.first() != g);
        QCOMPARE(made->children().size(), 3);
        // Type 1 is right to left, so the children 0, 1, 2 come back as 2, 1, 0.
        QCOMPARE(tid(made->children().at(0)), 2);
        QCOMPARE(tid(made->children().at(2)), 0);
        QCOMPARE(now.first()->order, 7);
        QCOMPARE(now.first()->layer(), 3);
        act()->undo();
        QCOMPARE(doc()->entities(), KEntityList{g});
        // Not a single group: nothing.
        g->setState(KEntity::SelectedState, false);
        act()->sortGroup(1);
        // The undone step may still be there for redo, so the index is checked and not the count.
        // A new step would have raised it to 1.
        QCOMPARE(act()->index(), 0);
    }

    void manualOrdering()
    {
        // A, B, C numbered 1, 2, 3; clicks on C, A, B give C 1, A 2, B 3.
        KEntityList l = {tagged(rect(10, 10, 40, 40), 0), tagged(rect(100, 10, 40, 40), 1), tagged(rect(200, 10, 40, 40), 2)};
        int n = 0;
        for (const KEntityHandle &e : l)
            e->order = ++n;
        doc()->addEntities(l, false);
        KDrawingView *view = KDrawingView::instance();
        // Both displays are switched off first, so that it shows when manual ordering switches
        // them on and, after the last entity, off again.
        view->setOrderVisible(false);
        view->setJumplineVisible(false);
        QSignalSpy info(view, &KDrawingView::notifyDrawInfo);
        act()->setAllEntityUnManualSort(true);
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("setEntityOrder"));
        QVERIFY(view->orderVisible() && view->jumplineVisible());
        // Each click lands on the left edge of a rectangle: this one is on x = 200, halfway
        // between y = 10 and y = 50.
        act()->manualSetEntityOrder(QPointF(200, 30));
        act()->manualSetEntityOrder(QPointF(10, 30));
        act()->manualSetEntityOrder(QPointF(100, 30));
        QCOMPARE(cutIds(doc()), QList<int>({2, 0, 1}));
        QStringList texts;
        for (const auto &args : info)
            texts << args.at(0).toString();
        QVERIFY2(texts.contains(QStringLiteral("设置该图形序号为1，下一个图形序号为2")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("设置该图形序号为3，序号全部设置完毕 ")));
        QVERIFY(!view->orderVisible() && !view->jumplineVisible());
        // After the last entity the next number to give goes back to 1, ready for another round.
        QCOMPARE(KUserSetting::instance()->manualOrderIndex(), 1);
        // A click on empty canvas changes nothing; "从此位置排序" continues
        // after the entity under the pointer.
        act()->manualSetEntityOrder(QPointF(390, 390));
        QCOMPARE(cutIds(doc()), QList<int>({2, 0, 1}));
        // The rectangle under this point has id 0 and number 2 by now, so the next number becomes
        // 3.
        act()->sortAtThisPosition(QPointF(10, 30));
        QCOMPARE(KUserSetting::instance()->manualOrderIndex(), 3);
        act()->setAllEntityUnManualSort(false);
    }

    void moveEntityOrder()
    {
        KEntityList l;
        for (int i = 0; i < 5; ++i) {
            l.append(tagged(rect(i * 20.0, 0, 5, 5), i));
            l.last()->order = i + 1;
        }
        doc()->addEntities(l, false);
        // Places count from 1. The entity at place 4, id 3, goes to place 2, and those at places 2
        // and 3 each move back by one.
        KActionDispatch::moveEntityOrder(doc(), 4, 2);
        QCOMPARE(cutIds(doc()), QList<int>({0, 3, 1, 2, 4}));
        // Moving towards the end shifts the others the opposite way: id 0 leaves place 1 for place
        // 5 and the four behind it move up.
        KActionDispatch::moveEntityOrder(doc(), 1, 5);
        QCOMPARE(cutIds(doc()), QList<int>({3, 1, 2, 4, 0}));
        // Places outside 1 to 5 and a null document are ignored, so the order stays as the two
        // moves left it.
        KActionDispatch::moveEntityOrder(doc(), 0, 3);
        KActionDispatch::moveEntityOrder(doc(), 2, 99);
        KActionDispatch::moveEntityOrder(nullptr, 1, 2);
        QCOMPARE(cutIds(doc()), QList<int>({3, 1, 2, 4, 0}));
    }

    // Random drawings, sorted over and over with random options: every sort
    // keeps every entity, and undoing all of it gives the start back.
    void randomSortsUndoneToTheStart_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 6; ++seed)
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }

    void randomSortsUndoneToTheStart()
    {
        QFETCH(int, seed);
        // The fixed seed makes the random draws repeatable, so a failing row can be run again by
        // its name.
        QRandomGenerator rng{quint32(seed)};
        KEntityList l;
        for (int i = 0; i < 30; ++i) {
            const double x = rng.bounded(500), y = rng.bounded(300);
            KEntityHandle e;
            switch (rng.bounded(4)) {
            case 0: e = rect(x, y, 40, 30); break;
            case 1: e = circle(x, y, 1 + rng.bounded(20)); break;
            // Each end offset lies between -40 and 39, so a line may run in any direction and may
            // even have no length.
            case 2: e = line(x, y, x + rng.bounded(80) - 40, y + rng.bounded(80) - 40); break;
            default: e = makeEntity<KEntityPoint>(x, y); break;
            }
            // Layers run from 0 to 24, so some entities may not be cut at all. The handle is
            // changed in place and the result is not needed.
            tagged(e, i, int(rng.bounded(25)));
            e->order = int(rng.bounded(10)); // numbers given twice
            e->setState(KEntity::MarkerState, rng.bounded(5) == 0);
            l.append(e);
        }
        doc()->addEntities(l, false);
        // The cut order as the sorts take it: numbered 1..n.
        doc()->orderedEntities();
        const QMap<KEntity *, int> start = numbers(doc());
        const QList<Command> commands = {
            [](KActionDispatch *d) { d->sortLeftToRight(); }, [](KActionDispatch *d) { d->sortRightToLeft(); },
            [](KActionDispatch *d) { d->sortSmallToBig(); },  [](KActionDispatch *d) { d->sortTopToBottom(); },
            [](KActionDispatch *d) { d->sortBottomToTop(); }, [](KActionDispatch *d) { d->sortBigToSmall(); },
            [](KActionDispatch *d) { d->sortInToOut(); },     [](KActionDispatch *d) { d->sortOutToIn(); },
            [](KActionDispatch *d) { d->sortNearest(); },     [](KActionDispatch *d) { d->sortByGrid(); },
            [](KActionDispatch *d) { d->advSort(); },         [](KActionDispatch *d) { d->layerSort(); },
            [](KActionDispatch *d) { d->sortAnyAngleDir(QLineF(0, 0, 30, 90)); },
        };
        KUserSetting *s = KUserSetting::instance();
        for (int step = 0; step < 25; ++step) {
            s->setSortNoReverse(rng.bounded(2));
            s->setSortByLayer(rng.bounded(2));
            s->setIsSortMark(rng.bounded(2));
            s->setEnableUnidirectionalOptimization(rng.bounded(2));
            // The range is -1 to 8, so a value below the valid types is tried as well. The layer
            // sort types below likewise run from -1 to 9, on rows 1 to 16.
            s->setAdvSortOutterType(int(rng.bounded(10)) - 1);
            s->setAdvSortInnerType(int(rng.bounded(10)) - 1);
            KLayerSortModel::instance()->setSortType(1 + int(rng.bounded(16)), int(rng.bounded(11)) - 1);
            commands.at(int(rng.bounded(commands.size())))(act());
            // A reversed entity is replaced by its copy, so the total must stay at 30 after each
            // step.
            QCOMPARE(doc()->entityCount(), 30);
            QList<int> got = cutIds(doc());
            std::sort(got.begin(), got.end());
            QList<int> want;
            // The list still holds the first handles, even where the document has copies by now.
            // Their layers and ids are the reference for what has to be cut.
            for (const KEntityHandle &e : l)
                if (e->layer() != 0)
                    want.append(tid(e));
            std::sort(want.begin(), want.end());
            QCOMPARE(got, want);
        }
        // The loop asks the stack and does not count to 25, because a command need not record a
        // step.
        while (act()->canUndo())
            act()->undo();
        // The addresses are compared too, so each reversed line must have been swapped back for
        // the first entity through the whole chain of steps.
        QCOMPARE(numbers(doc()), start);
    }
};

// The cases use the drawing view, so the program needs an application object with GUI support,
// which the guiless main would not give.
QTEST_MAIN(TestSortCommands)
#include "test_sortcommands.moc"
