// The dispatcher's editing commands: selection and its queries, clipboard,
// delete, group and layer commands, transforms, the cut-order commands and
// the drawn entities. Each edit is checked with its undo restoring the
// document exactly; the refusals while cutting, at the operator level and on
// the other document; hostile values; and a random run of commands with
// hostile arguments that one full undo takes back.

#include "actiontesthelpers.h"
#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "log/kstatictables.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <limits>

using namespace ActionTest;

namespace {

// Left out of comparisons, so that a document whose entities differ just in these two dirty marks
// counts as restored.
constexpr quint32 volatileBits = KEntity::CutPathDirtyState | KEntity::BoundsDirtyState;

// Which objects the document holds and, per object, order, state and craft.
struct Snapshot
{
    // The parts of an entity that commands change without replacing the object. Geometry is not
    // recorded: transforms put new objects in place of the old ones, which the key of the map
    // shows.
    struct Item
    {
        int order;
        quint32 state;
        KCraftMap craft;
        bool operator==(const Item &o) const { return order == o.order && state == o.state && craft == o.craft; }
    };
    // Keyed by the object's address, so two snapshots are equal only if the document holds the
    // very same entities, not equal copies. The raw pointers do not keep the entities alive.
    QMap<KEntity *, Item> items;
    bool operator==(const Snapshot &o) const { return items == o.items; }
};

// The bits in ignored are masked out of the state. With withOrder false each order is stored as 0,
// for tests in which numbers may close up; those compare inCutOrder() lists in addition.
Snapshot snapshot(quint32 ignored = volatileBits, bool withOrder = true)
{
    Snapshot s;
    for (const KEntityHandle &e : doc()->entities())
        s.items.insert(e.data(), {withOrder ? e->order : 0, e->state & ~ignored, e->craft});
    return s;
}

// The entities by ascending order number.
KEntityList inCutOrder(KEntityList list)
{
    // A stable sort keeps entities that share a number in the order the document gave them. The
    // list was taken by value, so the caller's own stays as it was.
    std::stable_sort(list.begin(), list.end(),
                     [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    return list;
}

// Numbers, places and marks the entity before it enters the document, and hands it back so a test
// can build and keep it in one expression. The layer change includes the parts of a group. Nothing
// goes on the undo stack, so a test starts with a step count of 0.
KEntityHandle add(const KEntityHandle &e, int order, int layer = 1, bool selected = false)
{
    e->order = order;
    e->setLayer(layer, true);
    e->setState(KEntity::SelectedState, selected);
    doc()->addEntity(e, false);
    return e;
}

KEntityHandle line(double x1, double y1, double x2, double y2) { return makeEntity<KEntityLine>(x1, y1, x2, y2); }

// The first corner is repeated as the fifth vertex, which makes the outline closed; selectClosed
// and selectOpened tell a rect() from a line() by that.
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

bool holds(const KEntityHandle &e) { return doc()->entities().contains(e); }

// Sorted by address because the walk order of the document is not what these tests check. Expected
// lists have to be sorted the same way before they are compared.
QList<KEntity *> selectedObjects()
{
    QList<KEntity *> out;
    for (const KEntityHandle &e : doc()->selectedEntities())
        out << e.data();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The tests work on one shared document and dispatcher, reached through doc() and act(). The usual
// course is to add entities, take a snapshot, run a command, check its result, undo, and compare
// with the snapshot.
class TestEditCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareTestView();
    }

    // QtTest calls this before each test and row, and randomRunsUndoToTheStart() calls it before
    // each of its runs. History, clipboard, operation, user settings and layer tables outlive a
    // test, so a value left behind would change what the next one sees.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        doc()->copyEntities.clear();
        canvas()->setReadOnlyView(false);
        canvas()->setCurrentOperation(QStringLiteral("select"));
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        s->setCurrentAdminMode(0);
        s->setIsScaleEntitySyncSameEnt(false);
        s->setIsScaleEntityUseSelfRef(false);
        s->setIsScaleEntityEnableCraft(false);
        s->setCurrentRelativeZero(QPointF(0, 0));
        for (int i = 0; i < VxStatic::layerFrozen.size(); ++i)
            VxStatic::layerFrozen[i] = false;
        for (int i = 0; i < VxStatic::layerVisible.size(); ++i)
            VxStatic::layerVisible[i] = true;
        // Twenty entries, one for each layer of the table whose size layerFlags() checks.
        QList<bool> visible;
        for (int i = 0; i < 20; ++i)
            visible << true;
        act()->setLayerVisibleList(visible);
    }

    // ---- selection ----

    void replacingSelections_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("expected"); // indices of the fixture
        // fixture: 0 closed rect, 1 open line, 2 closed rect cut done, 3 open line cut done (selected before)
        QTest::newRow("selectClosed") << "selectClosed" << QList<int>{0, 2};
        QTest::newRow("selectOpened") << "selectOpened" << QList<int>{1, 3};
        QTest::newRow("selectCutted") << "selectCutted" << QList<int>{2, 3};
        QTest::newRow("selectNoCutted") << "selectNoCutted" << QList<int>{0, 1};
        // The selected entity 3 drops out and the three others come in.
        QTest::newRow("selectInverted") << "selectInverted" << QList<int>{0, 1, 2};
        QTest::newRow("selectAll") << "selectAll" << QList<int>{0, 1, 2, 3};
        // The fixture has no group. The command then leaves the earlier selection alone instead of
        // emptying it.
        QTest::newRow("selectAllGroup: none, keeps") << "selectAllGroup" << QList<int>{3};
    }

    void replacingSelections()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, expected);
        const KEntityList e{add(rect(0, 0, 10, 10), 1), add(line(0, 20, 10, 20), 2), add(rect(30, 0, 5, 5), 3),
                            add(line(0, 40, 10, 40), 4, 1, true)};
        e[2]->setState(KEntity::CutDoneState, true);
        e[3]->setState(KEntity::CutDoneState, true);
        QSignalSpy repaint(KDrawingView::instance(), &KDrawingView::notifyUpdate);
        // The command is called by its name, so the QVERIFY also fails if the dispatcher has no
        // invokable method of that name.
        QVERIFY(QMetaObject::invokeMethod(act(), command.toLatin1()));
        // One repaint per command, however many entities change.
        QCOMPARE(repaint.count(), 1);
        QList<KEntity *> want;
        for (int i : expected)
            want << e[i].data();
        std::sort(want.begin(), want.end());
        QCOMPARE(selectedObjects(), want);
        QCOMPARE(act()->canUndo(), false); // the selection is not undoable
    }

    void emptyDocumentDoesNotRepaint()
    {
        QSignalSpy repaint(KDrawingView::instance(), &KDrawingView::notifyUpdate);
        act()->selectAll();
        act()->selectInverted();
        act()->selectSame();
        act()->selectNegative(true);
        act()->selectLayer(1);
        QCOMPARE(repaint.count(), 0);
        // An empty selection gives a zero box rather than an invalid or infinite one, and the type
        // query below answers -1.
        QCOMPARE(act()->getSelectedBox(), QRectF(0, 0, 0, 0));
        QCOMPARE(act()->getCraftSelectedBox(), QRectF(0, 0, 0, 0));
        QCOMPARE(act()->getSelectEntityType(), -1);
        QVERIFY(!act()->isSelectGroup() && !act()->isSelectNormalEntity());
    }

    void addingSelections_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("arg");
        QTest::addColumn<QList<int>>("expected");
        // fixture: 0 line layer 1 (selected before), 1 rect 10x5 layer 2, 2 rect 9.99x9.99 layer 3, 3 point layer 2
        QTest::newRow("selectLayer 2 adds") << 0 << QVariant(2) << QList<int>{0, 1, 3};
        QTest::newRow("selectLayer 99: nothing") << 0 << QVariant(99) << QList<int>{0};
        QTest::newRow("selectType polyline adds") << 1 << QVariant(int(POLYLINE)) << QList<int>{0, 1, 2};
        QTest::newRow("selectType -5: nothing") << 1 << QVariant(-5) << QList<int>{0};
        // The 10 by 5 rectangle has a side of exactly 10 and stays out, the 9.99 square comes in,
        // and so does the point, whose size is 0. The line of length 30 is in the result because
        // it was selected before.
        QTest::newRow("selectSmallerThan 10 is strict") << 2 << QVariant(10.0) << QList<int>{0, 2, 3};
        // No size compares as smaller than NaN, so nothing joins the selection.
        QTest::newRow("selectSmallerThan NaN: nothing") << 2 << QVariant(kNaN) << QList<int>{0};
        QTest::newRow("selectSmallerThan inf: all") << 2 << QVariant(kInf) << QList<int>{0, 1, 2, 3};
    }

    void addingSelections()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, arg);
        QFETCH(QList<int>, expected);
        const KEntityList e{add(line(0, 0, 30, 0), 1, 1, true), add(rect(0, 10, 10, 5), 2, 2),
                            add(rect(20, 10, 9.99, 9.99), 3, 3), add(makeEntity<KEntityPoint>(5, 50), 4, 2)};
        // The three commands take arguments of different types, so the row gives a kind and a
        // QVariant instead of a method name.
        switch (kind) {
        case 0: act()->selectLayer(arg.toInt()); break;
        case 1: act()->selectType(arg.toInt()); break;
        case 2: act()->selectSmallerThan(arg.toDouble()); break;
        }
        QList<KEntity *> want;
        for (int i : expected)
            want << e[i].data();
        std::sort(want.begin(), want.end());
        QCOMPARE(selectedObjects(), want);
    }

    void selectNegative_data()
    {
        QTest::addColumn<bool>("value");
        QTest::newRow("inner contours") << true;
        QTest::newRow("outer contours, never a group") << false;
    }

    void selectNegative()
    {
        QFETCH(bool, value);
        const KEntityHandle inner = add(rect(2, 2, 2, 2), 1);
        inner->setState(KEntity::NegativeState, true);
        // Selected beforehand, so the row for inner contours also shows that the outer one is
        // deselected.
        const KEntityHandle outer = add(rect(0, 0, 10, 10), 2, 1, true);
        // Checked in both rows: the group is picked neither as an inner nor as an outer contour.
        const KEntityHandle group = add(makeEntity<KEntityGroup>(KEntityList{rect(50, 50, 1, 1)}, KEntityList()), 3);
        act()->selectNegative(value);
        QCOMPARE(inner->isSelected(), value);
        QCOMPARE(outer->isSelected(), !value);
        QVERIFY(!group->isSelected());
    }

    // Type and box size within 0.001; only the first 20 selected are references.
    void selectSame()
    {
        // The references are 100 to 124 wide and 50 high. Neighbours differ by 1, far above the
        // tolerance, so a candidate can match one reference at most.
        KEntityList refs;
        for (int i = 0; i < 25; ++i)
            refs << add(rect(i * 300, 0, 100 + i, 50), i + 1, 1, true);
        // Off by 0.0005 from the first reference, which is within the tolerance.
        const KEntityHandle likeFirst = add(rect(0, 500, 100.0005, 50), 30);
        // Off by the full 0.001, which no longer counts as the same size.
        const KEntityHandle notQuite = add(rect(0, 700, 100.001, 50), 31);
        const KEntityHandle likeLast = add(rect(0, 900, 124, 50), 32); // only like reference 25
        const KEntityHandle otherKind = add(line(0, 1000, 100, 1000), 33);
        // Which 20 come first is the document's walk order: the one left out
        // is found from that order.
        const KEntityList walk = doc()->selectedEntities();
        // The first 20 in walk order are the references in use. Whether likeFirst and likeLast are
        // expected to be selected depends on their model being among them.
        QSet<KEntity *> referenceSet;
        for (int i = 0; i < 20; ++i)
            referenceSet.insert(walk.at(i).data());
        act()->selectSame();
        QVERIFY(likeFirst->isSelected() == referenceSet.contains(refs.first().data()));
        QVERIFY(!notQuite->isSelected());
        QCOMPARE(likeLast->isSelected(), referenceSet.contains(refs.last().data()));
        QVERIFY(!otherKind->isSelected());
        // with exactly one reference the rule is plain
        doc()->clear(false);
        const KEntityHandle a = add(rect(0, 0, 100, 50), 1, 1, true);
        const KEntityHandle b = add(rect(500, 0, 100.0005, 50), 2);
        const KEntityHandle c = add(rect(900, 0, 100.001, 50), 3);
        // The same sides turned by a quarter: width is compared with width and height with height,
        // so 50 by 100 does not match 100 by 50.
        const KEntityHandle turned = add(rect(0, 300, 50, 100), 4);
        act()->selectSame();
        QVERIFY(a->isSelected() && b->isSelected());
        QVERIFY(!c->isSelected() && !turned->isSelected());
    }

    void selectSameSkipsReferencesPastTwenty()
    {
        // 25 selected with distinct sizes; a candidate like each of them.
        KEntityList refs, like;
        // Widths run from 10 to 34, and candidate i copies the size of reference i. The number of
        // candidates selected therefore equals the number of references used.
        for (int i = 0; i < 25; ++i)
            refs << add(rect(i * 300, 0, 10 + i, 5), i + 1, 1, true);
        for (int i = 0; i < 25; ++i)
            like << add(rect(i * 300, 100, 10 + i, 5), 30 + i);
        const KEntityList walk = doc()->selectedEntities();
        act()->selectSame();
        int added = 0;
        for (const KEntityHandle &l : like)
            added += l->isSelected();
        QCOMPARE(added, 20);
        // Positions 20 to 24 of the walk are the references left out. Their place in refs gives
        // the candidate that must have stayed unselected.
        for (int i = 20; i < 25; ++i) {
            const int r = refs.indexOf(walk.at(i));
            QVERIFY(!like.at(r)->isSelected());
        }
    }

    void invertedKeepsFrozenBits()
    {
        // The selection bit is set on an entity of layer 3, which is frozen two lines on.
        const KEntityHandle frozen = add(line(0, 0, 1, 0), 1, 3, true);
        const KEntityHandle plain = add(line(0, 5, 1, 5), 2, 1, false);
        VxStatic::layerFrozen[3] = true;
        // isSelected() answers no while the layer is frozen even though the bit is set, so the bit
        // has to be read with testState().
        QVERIFY(!frozen->isSelected());
        act()->selectInverted();
        // Inverting passes over the frozen entity. Had its bit been flipped, the entity would come
        // back unselected once the layer is released.
        QVERIFY(frozen->testState(KEntity::SelectedState));
        QVERIFY(plain->isSelected());
        VxStatic::layerFrozen[3] = false;
        QVERIFY(frozen->isSelected());
    }

    void queries()
    {
        const KEntityHandle a = add(line(0, 0, 10, 0), 1, 1, true);
        const KEntityHandle g = add(makeEntity<KEntityGroup>(KEntityList{rect(20, 20, 5, 5), rect(30, 20, 5, 5)},
                                                             KEntityList()),
                                    2, 1, false);
        // The view keeps its own count of selected entities. The test sets selection bits
        // directly, so it has to set the matching count by hand, here and at each later change.
        KDrawingView::instance()->setSelectedCount(1);
        QCOMPARE(act()->getSelectEntityType(), int(LINE));
        QVERIFY(act()->isSelectNormalEntity() && !act()->isSelectGroup());
        g->setState(KEntity::SelectedState, true);
        KDrawingView::instance()->setSelectedCount(2);
        // A line and a group together have no common type, and neither of the two single-kind
        // queries holds for a mixed selection.
        QCOMPARE(act()->getSelectEntityType(), -1);
        QVERIFY(!act()->isSelectNormalEntity() && !act()->isSelectGroup());
        const QRectF box = act()->getSelectedBox();
        // The line from (0,0) to (10,0) and the group from (20,20) to (35,25) span 0 to 35 by 0 to
        // 25. The expected box is shrunk by 0.001 on each side to allow for rounding at the edges.
        QVERIFY(box.contains(QRectF(0, 0, 35, 25).adjusted(0.001, 0.001, -0.001, -0.001)));
        const QRectF craftBox = act()->getCraftSelectedBox();
        QVERIFY(std::fabs(craftBox.right() - 35) < 1e-6 && std::fabs(craftBox.top()) < 1e-6);
        a->setState(KEntity::SelectedState, false);
        KDrawingView::instance()->setSelectedCount(1);
        QVERIFY(act()->isSelectGroup());
        // a click that selects only the group makes QML offer "打散"
        act()->setSelectTypeA(true);
        // The middle of the lower edge of the group's first rectangle. Passing the same screen
        // point twice makes a click of what is otherwise a selection box.
        const QPointF on = KDrawingView::instance()->worldToScreen(QPointF(22.5, 20));
        act()->select(on, on);
        QCOMPARE(act()->selectTypeA(), !act()->isSelectGroup());
        // The count set by hand is put back for the tests that follow.
        KDrawingView::instance()->setSelectedCount(0);
    }

    void selectCutIsUndoable()
    {
        const KEntityHandle a = add(line(0, 0, 10, 0), 1, 1, true);
        const KEntityHandle g = add(makeEntity<KEntityGroup>(KEntityList{rect(20, 20, 5, 5)}, KEntityList()), 2, 1,
                                    true);
        // The part is kept in its own handle because the flag has to reach the children of a
        // group, not just the group.
        const KEntityHandle child = static_cast<KEntityGroup *>(g.data())->children().first();
        const Snapshot before = snapshot();
        act()->selectCut(false);
        QVERIFY(!a->isCutEnabled() && !g->isCutEnabled() && !child->isCutEnabled());
        act()->undo();
        QVERIFY(snapshot() == before);
        // nothing selected: still one (empty) step
        doc()->clear(false);
        // Clearing the history brings the step count to 0, so the 1 below is the step of this
        // call.
        act()->clear();
        act()->selectCut(true);
        QCOMPARE(act()->count(), 1);
    }

    // ---- clipboard, delete ----

    void pasteNumbersOnAfterTheDocument()
    {
        // Ten lines with the numbers 1 to 10 and x from 0 to 1. The pasted ones lie right of x =
        // 100 and are told apart by that.
        for (int i = 0; i < 10; ++i)
            add(line(0, i, 1, i), i + 1);
        const KEntityHandle s7 = line(100, 0, 110, 0), s3 = line(100, 10, 110, 10), s5 = line(100, 20, 110, 20);
        s7->order = 7;
        s3->order = 3;
        s5->order = 5;
        // Layer 4 and a cleared cut flag differ from what an ordinary line of this test has, so
        // the copy must have taken them from its source.
        s7->setLayer(4, false);
        s7->setCutEnabled(false);
        doc()->setCopyEntities({s7, s3, s5});
        const Snapshot before = snapshot();
        act()->pasteEntitys(QPointF(5, 5));
        QCOMPARE(doc()->entityCount(), 13);
        QMap<double, int> numberByY;
        KEntityHandle pasted7;
        // The offset of 5 puts the copies of s7, s3 and s5 at y = 5, 15 and 25, so the height
        // tells which source a copy comes from.
        for (const KEntityHandle &e : doc()->entities())
            if (e->minX > 100) {
                numberByY.insert(e->minY, e->order);
                if (e->minY < 6)
                    pasted7 = e;
            }
        // The buffer holds the numbers 7, 3, 5 in that order. The copies are numbered by ascending
        // source number, after the 10 in the document: 3 becomes 11, 5 becomes 12 and 7 becomes
        // 13.
        QCOMPARE(numberByY.value(15), 11);
        QCOMPARE(numberByY.value(25), 12);
        QCOMPARE(numberByY.value(5), 13);
        QCOMPARE(pasted7->layer(), 4); // layer and cut flag of the source
        QVERIFY(!pasted7->isCutEnabled());
        act()->undo();
        QVERIFY(snapshot() == before);
        // hostile offsets are refused; an empty buffer pushes an empty step
        act()->pasteEntitys(QPointF(kNaN, 0));
        act()->pasteEntitys(QPointF(0, kInf));
        QVERIFY(snapshot() == before);
        doc()->copyEntities.clear();
        // The index, not the count, is compared: the undo above left a step that could be redone,
        // and the new push replaces it.
        const int steps = act()->index();
        act()->pasteEntitys(QPointF());
        QCOMPARE(act()->index(), steps + 1);
        QVERIFY(snapshot() == before);
    }

    void copyAndCut()
    {
        const KEntityHandle a = add(line(0, 0, 10, 0), 2, 1, true);
        const KEntityHandle b = add(line(0, 5, 10, 5), 1, 1, false);
        act()->setHasCopyData(false);
        // While another operation than "select" is active, copy and cut do nothing: the buffer
        // stays empty and the entity stays in the document.
        canvas()->setCurrentOperation(QStringLiteral("drag"));
        act()->copyEntity();
        act()->cutEntitys();
        QVERIFY(!act()->hasCopyData());
        QVERIFY(doc()->copyEntities.isEmpty());
        QVERIFY(holds(a));
        canvas()->setCurrentOperation(QStringLiteral("select"));
        act()->cutEntitys();
        QVERIFY(act()->hasCopyData());
        QVERIFY(!holds(a));
        b->order = 1;
        act()->undo();
        QVERIFY(holds(a));
        QCOMPARE(a->order, 2);
        // Undoing the cut brings the entity back but leaves the clipboard filled, so it can still
        // be pasted.
        QCOMPARE(doc()->copyEntities.size(), 1);
        // The buffer holds a copy. Sharing the object would let later changes of the drawn entity
        // reach the clipboard.
        QVERIFY(doc()->copyEntities.first() != a);
    }

    void eraseRestoresEveryNumber()
    {
        const KEntityList e{add(line(0, 0, 1, 0), 1), add(line(0, 1, 1, 1), 2, 1, true), add(line(0, 2, 1, 2), 3),
                            add(line(0, 3, 1, 3), 4, 1, true)};
        // Set so that the check after the erase can see the command clear it.
        KUserSetting::instance()->setIsChangeEntitysReSort(true);
        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        const Snapshot before = snapshot();
        act()->eraseSelected();
        QCOMPARE(doc()->entityCount(), 2);
        QCOMPARE(info.count(), 1);
        QVERIFY(!KUserSetting::instance()->isChangeEntitysReSort());
        // the document renumbers the rest (as the view does)
        doc()->orderedEntities();
        // The remaining entities had the numbers 1 and 3 and were renumbered to 1 and 2. The undo
        // must therefore restore the saved numbers of entities it did not delete, not merely put
        // the deleted ones back.
        act()->undo();
        QVERIFY(snapshot() == before);
        // nothing selected: nothing pushed
        for (const KEntityHandle &x : e)
            x->setState(KEntity::SelectedState, false);
        const int steps = act()->count();
        act()->eraseSelected();
        QCOMPARE(act()->count(), steps);
    }

    // ---- group ----

    void groupSelected_data()
    {
        QTest::addColumn<QList<int>>("layers"); // layers of the selected entities
        QTest::addColumn<bool>("grouped");
        // Entities on layer 0 are not grouped, which leaves a single candidate here, and a group
        // needs two.
        QTest::newRow("one layer-0 and one other: nothing") << QList<int>{0, 2} << false;
        QTest::newRow("one entity: nothing") << QList<int>{3} << false;
        QTest::newRow("two others and a layer-0 one: the layer-0 stays") << QList<int>{2, 0, 5} << true;
        QTest::newRow("three") << QList<int>{4, 4, 4} << true;
    }

    void groupSelected()
    {
        QFETCH(QList<int>, layers);
        QFETCH(bool, grouped);
        KEntityList e;
        for (int i = 0; i < layers.size(); ++i)
            e << add(rect(i * 20, 0, 10, 10), i + 1, layers.at(i), true);
        // Gives the first entity a cut flag different from the others, so the group shows from
        // which entity it took its own.
        e.first()->setCutEnabled(false);
        // The cut order leaves layer 0 out and renumbers as it is read: the
        // numbers may close up, the order stays.
        const Snapshot before = snapshot(volatileBits, false);
        const KEntityList order = inCutOrder(doc()->entities());
        // Set to true so that a command which forms no group can be seen to leave the value alone.
        act()->setSelectTypeA(true);
        act()->groupSelected();
        if (!grouped) {
            QVERIFY(snapshot(volatileBits, false) == before);
            QCOMPARE(inCutOrder(doc()->entities()), order);
            QVERIFY(act()->selectTypeA());
            return;
        }
        QVERIFY(!act()->selectTypeA());
        KEntityHandle group;
        for (const KEntityHandle &x : doc()->entities())
            if (x->type() == GROUP)
                group = x;
        QVERIFY(group);
        QVERIFY(group->isSelected());
        int inGroup = 0;
        for (int i = 0; i < layers.size(); ++i) {
            // Grouped entities leave the document and live on as children of the group; those of
            // layer 0 stay where they are.
            QCOMPARE(holds(e[i]), layers.at(i) == 0);
            inGroup += layers.at(i) != 0;
        }
        QCOMPARE(static_cast<KEntityGroup *>(group.data())->children().size(), inGroup);
        // the group takes the layer, cut flag and place of the first in cut order
        const KEntityHandle first = layers.at(0) != 0 ? e[0] : e[1];
        QCOMPARE(group->layer(), first->layer());
        QCOMPARE(group->isCutEnabled(), first->isCutEnabled());
        // Compared with the number of the first entity after the command, when both have been
        // through the same renumbering.
        QCOMPARE(group->order, first->order);
        act()->undo();
        QVERIFY(snapshot(volatileBits, false) == before);
        QCOMPARE(inCutOrder(doc()->entities()), order);
        QVERIFY(!holds(group));
    }

    // setLayerIndex reaches the parts of a group (recursive), which a
    // non-recursive layer change would not.
    void setLayerIndexIsRecursive()
    {
        const KEntityHandle child = rect(0, 0, 5, 5);
        const KEntityHandle g = add(makeEntity<KEntityGroup>(KEntityList{child}, KEntityList()), 1, 2, true);
        const KEntityHandle plain = add(line(0, 20, 5, 20), 2, 2, true);
        const KEntityHandle other = add(line(0, 30, 5, 30), 3, 2, false);
        // A contrast to the command: the clone is given layer 6 without its parts, and the child
        // still answers 2.
        KEntityHandle nonRecursive = g->clone();
        nonRecursive->setLayer(6, false);
        QCOMPARE(static_cast<KEntityGroup *>(nonRecursive.data())->children().first()->layer(), 2);

        const Snapshot before = snapshot();
        act()->setLayerIndex(6);
        // The command puts changed copies in place of the selected entities. That is why an undo
        // can give back the originals, with their selection, unchanged.
        QVERIFY(!holds(g) && !holds(plain) && holds(other));
        for (const KEntityHandle &x : doc()->entities()) {
            if (x == other)
                continue;
            QCOMPARE(x->layer(), 6);
            // The bit itself is read, so the answer does not depend on the new layer being frozen.
            QVERIFY(!x->testState(KEntity::SelectedState));
            if (x->type() == GROUP)
                QCOMPARE(static_cast<KEntityGroup *>(x.data())->children().first()->layer(), 6);
        }
        QCOMPARE(other->layer(), 2);
        act()->undo();
        QVERIFY(snapshot() == before);
        QVERIFY(g->isSelected() && plain->isSelected());
        // The original child was not touched while its copy moved to layer 6.
        QCOMPARE(child->layer(), 2);
        // the state word keeps the low six bits of a layer past the table
        act()->setLayerIndex(1000);
        // 1000 is 15 times 64 plus 40, so the six bits that are kept give layer 40.
        for (const KEntityHandle &x : doc()->entities())
            if (x != other)
                QCOMPARE(x->layer(), 1000 & 0x3F);
    }

    void layerFlags()
    {
        act()->setLayerVisible(3, false);
        QVERIFY(VxStatic::layerVisible.at(3)); // empty drawing: no effect
        add(line(0, 0, 1, 1), 1, 3);
        act()->setLayerVisible(3, false);
        QVERIFY(!VxStatic::layerVisible.at(3));
        act()->setLayerFrozen(4, true);
        QVERIFY(VxStatic::layerFrozen.at(4));
        // The layer numbers run from 0 to 19. One below, one above and the smallest int must be
        // ignored, without the table growing.
        act()->setLayerVisible(-1, false);
        act()->setLayerFrozen(20, true);
        act()->setLayerFrozen(std::numeric_limits<int>::min(), true);
        QCOMPARE(VxStatic::layerFrozen.size(), 20);
    }

    void setCutedBefore_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("done");
        QTest::newRow("0 clears all") << 0 << 0;
        // The group's two parts count singly, so the limit of 2 falls inside the group: the line
        // and the first rectangle are marked, the second rectangle is not.
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("all (flattened count 4)") << 4 << 4;
        QTest::newRow("negative") << -7 << 0;
        // Numbers outside the range act like its ends: a negative one marks nothing and the
        // largest int marks all four.
        QTest::newRow("huge") << std::numeric_limits<int>::max() << 4;
    }

    void setCutedBefore()
    {
        QFETCH(int, order);
        QFETCH(int, done);
        const KEntityHandle a = add(line(0, 0, 1, 0), 1);
        const KEntityHandle b = rect(0, 5, 1, 1), c = rect(0, 9, 1, 1);
        add(makeEntity<KEntityGroup>(KEntityList{b, c}, KEntityList()), 2);
        const KEntityHandle d = add(line(0, 20, 1, 20), 3);
        // Marked as cut beforehand, so the rows for 0 and -7 show that marks are also taken away.
        a->setState(KEntity::CutDoneState, true);
        act()->setCutedBefore(order);
        // The parts in cut order with the group unfolded. Entry i must be marked exactly when i is
        // below the expected count.
        const KEntityList basic{a, b, c, d};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(basic[i]->testState(KEntity::CutDoneState), i < done);
    }

    // ---- transforms ----

    void transforms_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QRectF>("expectedBox"); // union of the results' extents (rect + circle fixture)
        // fixture: rect (10,0)-(20,10), circle centre (30,5) r 5
        QTest::newRow("tanslate") << "tanslate" << QRectF(13, 4, 25, 10);
        // A quarter turn anticlockwise maps (x, y) to (-y, x). The fixture spans x 10 to 35 and y
        // 0 to 10, so the result spans x -10 to 0 and y 10 to 35.
        QTest::newRow("rotate 90 about (0,0)") << "rotate" << QRectF(-10, 10, 10, 25);
        // The turn is about the middle of the whole selection, (22.5, 5), not of each entity. Half
        // sizes 12.5 and 5 change places: x 17.5 to 27.5, y -7.5 to 17.5.
        QTest::newRow("rotateCenter 90") << "rotateCenter" << QRectF(17.5, -7.5, 10, 25);
        // Mode 0 mirrors left to right: x 10 to 35 becomes -35 to -10 and y stays. Mode 1 in the
        // next row does the same to y.
        QTest::newRow("mirror horizontal about x=0") << "mirror0" << QRectF(-35, 0, 25, 10);
        QTest::newRow("mirror vertical about y=0") << "mirror1" << QRectF(10, -10, 25, 10);
        // A factor of 0 takes the value of the other one, so both are 2 and the box becomes x 20
        // to 70, y 0 to 20.
        QTest::newRow("scale 0 and 2: 2 both ways") << "scale02" << QRectF(20, 0, 50, 20);
        // x becomes x + y. The rectangle then ends at 30, while the circle turns into an ellipse
        // about x = 35 with a half width of 5 times the root of 2, so the box ends at 42.071.
        QTest::newRow("shear x 1") << "shear" << QRectF(10, 0, 32.0710678118654755, 10);
    }

    void transforms()
    {
        QFETCH(QString, op);
        QFETCH(QRectF, expectedBox);
        // Layer 3 marks the rectangle and layer 4 the circle. The results are new objects, perhaps
        // of another type after a shear, and are recognised by their layer.
        const KEntityHandle r = add(rect(10, 0, 10, 10), 1, 3, true);
        const KEntityHandle c = add(makeEntity<KEntityCircle>(30, 5, 5, 0, false), 2, 4, true);
        KCraftMap craft;
        // Craft data and a cleared cut flag are given to the circle alone, so a result with lost
        // or mixed-up attributes shows.
        craft.insert(QStringLiteral("sp"), 0.25);
        c->setCraftMap(craft);
        c->setCutEnabled(false);
        const Snapshot before = snapshot();
        if (op == "tanslate")
            act()->tanslateSelected(3, 4);
        else if (op == "rotate")
            act()->rotateSelected(QPointF(0, 0), 90);
        else if (op == "rotateCenter")
            act()->rotateCenterSelected(90);
        else if (op == "mirror0")
            act()->mirrorSelected(QPointF(0, 0), 0);
        else if (op == "mirror1")
            act()->mirrorSelected(QPointF(0, 0), 1);
        else if (op == "scale02")
            act()->scaleSelected(QPointF(0, 0), 0, 2, 4);
        else if (op == "shear")
            act()->shearSelected(QPointF(0, 0), 1, 0);
        // Transforms replace the selected entities instead of changing them, which lets the undo
        // restore the very same objects.
        QVERIFY(!holds(r) && !holds(c));
        QCOMPARE(doc()->entityCount(), 2);
        QRectF box;
        for (const KEntityHandle &e : doc()->entities()) {
            box |= e->extentsRect();
            QVERIFY(e->isSelected());
            // layer, order, cut flag and craft stay with the new geometry
            if (e->layer() == 4) {
                QCOMPARE(e->craft, craft);
                QVERIFY(!e->isCutEnabled());
                QCOMPARE(e->order, 2);
            } else {
                QCOMPARE(e->layer(), 3);
                QCOMPARE(e->order, 1);
            }
        }
        QVERIFY2(std::fabs(box.left() - expectedBox.left()) < 1e-6 && std::fabs(box.top() - expectedBox.top()) < 1e-6
                     && std::fabs(box.right() - expectedBox.right()) < 1e-6
                     && std::fabs(box.bottom() - expectedBox.bottom()) < 1e-6,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.left()).arg(box.top()).arg(box.right()).arg(
                     box.bottom())));
        // A transform of several entities is one step.
        QCOMPARE(act()->count(), 1);
        act()->undo();
        QVERIFY(snapshot() == before);
        act()->redo();
        // Redo takes the originals out again.
        QVERIFY(!holds(r));
    }

    // A block reference read by the quick import is one group: a click on
    // any of its copies selects it whole, and it moves and goes as one
    // undoable piece; the automatic steps after a DXF open keep it whole.
    void quickImportedBlockIsOneGroup_data()
    {
        QTest::addColumn<bool>("autoSteps");
        QTest::newRow("plain open") << false;
        QTest::newRow("with the automatic steps") << true;
    }

    void quickImportedBlockIsOneGroup()
    {
        QFETCH(bool, autoSteps);
        KUserSetting *s = KUserSetting::instance();
        struct Restore
        {
            // Members are initialised in the order they are declared, so s is set before the
            // others read their starting values through it.
            KUserSetting *s;
            bool quick = s->isQuickReadFile(), overlap = s->autoDropOverlap(), join = s->autoJoin(),
                 tiny = s->autoDropTiny(), sort = s->autoOptimEntitySort(), breakup = s->autoBreakupDXF_File_Group();
            // Runs at the end of the test and also when a failed QVERIFY returns early, so the
            // changed settings do not leak into other tests.
            ~Restore()
            {
                s->setIsQuickReadFile(quick);
                s->setAutoDropOverlap(overlap);
                s->setAutoJoin(join);
                s->setAutoDropTiny(tiny);
                s->setAutoOptimEntitySort(sort);
                s->setAutoBreakupDXF_File_Group(breakup);
            }
        } restore{s};
        s->setIsQuickReadFile(true);
        s->setAutoDropOverlap(autoSteps);
        s->setAutoJoin(autoSteps);
        s->setAutoDropTiny(autoSteps);
        s->setAutoOptimEntitySort(autoSteps);
        // Off in both rows: with it on, the group this test looks for could be broken up on
        // opening.
        s->setAutoBreakupDXF_File_Group(false);
        KMessageService::setScripted({});
        QTemporaryDir dir;
        const QString path = dir.filePath("grid.dxf");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Block B is a closed square of 10 by 10. The INSERT repeats it in 3 columns and 1
            // row, 50 apart, so copies start at x = 0, 50 and 100 and the whole is 110 wide. A
            // loose line lies 20 below. The surrounding block closes the file before it is opened
            // for import.
            file.write("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n"
                       "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n"
                       "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                       "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n70\n3\n71\n1\n44\n50\n45\n0\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n-20\n11\n110\n21\n-20\n0\nENDSEC\n0\nEOF\n");
        }
        QVERIFY(act()->openFile(path, false, false));
        QCOMPARE(doc()->entityCount(), 2);
        KEntityHandle group;
        for (const KEntityHandle &e : doc()->entities())
            if (e->type() == GROUP)
                group = e;
        QVERIFY(group);
        // One child for each of the three copies.
        QCOMPARE(static_cast<KEntityGroup *>(group.data())->children().size(), 3);
        QVERIFY(std::abs(group->maxX - group->minX - 110) < 1e-9 && std::abs(group->maxY - group->minY - 10) < 1e-9);

        // A click on the right edge of the third copy selects the group.
        const QPointF onThird = KDrawingView::instance()->worldToScreen(QPointF(group->maxX, group->minY + 5));
        // Passing one point twice is a click. The point lies halfway up the right edge of the
        // group, which belongs to the copy farthest from the first.
        act()->select(onThird, onThird);
        QCOMPARE(selectedObjects(), QList<KEntity *>{group.data()});
        QVERIFY(act()->isSelectGroup());

        // Taken before the move, since the command puts a moved copy in place of this group.
        const QRectF box = group->extentsRect();
        act()->tanslateSelected(5, -3);
        QVERIFY(!holds(group));
        QCOMPARE(doc()->entityCount(), 2);
        const KEntityList moved = doc()->selectedEntities();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(int(moved.first()->type()), int(GROUP));
        QCOMPARE(static_cast<KEntityGroup *>(moved.first().data())->children().size(), 3);
        // The new position is compared with the old box, 5 to the right and 3 down, so the test
        // does not depend on where the import placed the drawing.
        QVERIFY(std::abs(moved.first()->minX - box.left() - 5) < 1e-9 && std::abs(moved.first()->minY - box.top() + 3) < 1e-9);

        act()->eraseSelected();
        QCOMPARE(doc()->entityCount(), 1);
        // The join step turns the loose line into a polyline of its own.
        QCOMPARE(int(doc()->entities().first()->type()), int(autoSteps ? POLYLINE : LINE));
        // Two undos, one for the erase and one for the move. After them the document holds the
        // group object that was imported, not a copy.
        act()->undo();
        act()->undo();
        QCOMPARE(doc()->entityCount(), 2);
        QVERIFY(holds(group));
    }

    // A move of thousands of entities, some of which would leave the drawing
    // range: those stay as they are (the same objects), all others are
    // replaced by moved copies with their order, layer and craft, and one
    // undo restores the document exactly.
    void translateOfManyKeepsTheRefusedInPlace()
    {
        KEntityList all, refused;
        for (int i = 0; i < 3000; ++i) {
            // Within 0 to 2999 this holds for 500, 1497 and 2494, so three entities end at 1e9 - 1
            // and a move by 10 would take them past 1e9.
            const bool atTheEdge = i % 997 == 500;
            const double x = atTheEdge ? 1e9 - 1 : (i % 60) * 20.0;
            const KEntityHandle e = add(line(x - 5, (i / 60) * 20.0, x, (i / 60) * 20.0 + 5), i + 1, 1 + i % 4, true);
            // A third of the entities carry craft data. Layers cycle through four values, so
            // copies that got each other's attributes would be caught.
            if (i % 3 == 0) {
                KCraftMap craft;
                craft.insert(QStringLiteral("sp"), 0.5);
                e->setCraftMap(craft);
            }
            all << e;
            if (atTheEdge)
                refused << e;
        }
        QCOMPARE(refused.size(), 3);
        const Snapshot before = snapshot();
        act()->tanslateSelected(10, 0);
        QCOMPARE(doc()->entityCount(), all.size());
        QCOMPARE(act()->count(), 1);
        int kept = 0;
        for (const KEntityHandle &e : doc()->entities())
            if (before.items.contains(e.data()))
                ++kept;
        // An entity counts as kept when its address is in the earlier snapshot; moved ones are new
        // objects.
        QCOMPARE(kept, refused.size());
        for (const KEntityHandle &e : refused)
            QVERIFY(holds(e));
        QMap<int, KEntityHandle> byOrder;
        for (const KEntityHandle &e : doc()->entities())
            byOrder.insert(e->order, e);
        // The map drops duplicate numbers, so an equal size proves that the numbers are still
        // distinct.
        QCOMPARE(byOrder.size(), all.size());
        for (int i = 0; i < all.size(); ++i) {
            const KEntityHandle &now = byOrder.value(i + 1);
            QCOMPARE(now->layer(), 1 + i % 4);
            QCOMPARE(now->craft, all[i]->craft);
            // The refused entities keep their position while the others move by 10, and all of
            // them are found by their unchanged order number.
            const double shift = refused.contains(all[i]) ? 0.0 : 10.0;
            QCOMPARE(now->minX, all[i]->minX + shift);
        }
        act()->undo();
        QVERIFY(snapshot() == before);
        // A second round through redo and undo must end at the same state as the first.
        act()->redo();
        act()->undo();
        QVERIFY(snapshot() == before);
    }

    // Moves of mixed outlines (some with craft), a few entities (index
    // updated in place) and many (rebuilt): undo gives back the very
    // entities (in the walk order they had, when one rebuilt step is undone) with
    // bit-identical geometry and cut paths; redo gives copies whose cut
    // paths are the saved ones moved step by step.
    void translateAndUndoGiveExactEntitiesAndPaths_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("moves");
        QTest::newRow("12 entities, one move") << 12 << 1;
        QTest::newRow("12 entities, three moves") << 12 << 3;
        QTest::newRow("800 entities, one move") << 800 << 1;
        QTest::newRow("800 entities, three moves") << 800 << 3;
    }

    void translateAndUndoGiveExactEntitiesAndPaths()
    {
        QFETCH(int, count);
        QFETCH(int, moves);
        for (int i = 0; i < count; ++i) {
            // Starts of 0.1 and -0.3 have no exact binary form, so an undo that moved copies back
            // by arithmetic could differ in the last bits.
            const double x = (i % 30) * 30.0 + 0.1, y = (i / 30) * 30.0 - 0.3;
            KEntityHandle e;
            switch (i % 4) {
            case 0:
                e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
                    {x, y, 0}, {x + 15, y, 0.4}, {x + 18, y + 6, 0}, {x + 6, y + 15, -0.3}, {x, y, 0}});
                break;
            case 1: e = makeEntity<KEntityCircle>(x + 8, y + 8, 4.0 + (i % 5), 0.0, false); break;
            case 2: e = line(x, y, x + 20.0, y + 9.0); break;
            default: e = makeEntity<KEntityArc>(x + 8, y + 8, 8.0, 0.3, 2.6); break;
            }
            // Every third entity gets an overcut of 1.5, so cut paths that depend on craft data
            // are compared as well.
            if (i % 3 == 0) {
                KCraftMap craft;
                OverCutCraftInfo over;
                over.l = 1.5;
                setCraftOverCut(craft, over);
                e->setCraftMap(craft);
            }
            add(e, i + 1, 1 + i % 3, true);
        }
        // Holding the handles keeps the original entities alive, so the raw pointers used as map
        // keys below stay valid.
        const KEntityList walkBefore = doc()->entities();
        QMap<KEntity *, QList<double>> params;
        QMap<KEntity *, KCutPath> paths;
        for (const KEntityHandle &e : walkBefore) {
            params.insert(e.data(), e->params());
            // Saved before the first move: the paths are compared later both as they are, after
            // undo, and translated, after the moves.
            paths.insert(e.data(), e->cutPath());
        }
        const Snapshot before = snapshot();
        const QList<QPointF> steps{{3.3, -0.7}, {0.1, 0.2}, {-12.25, 5e-3}};
        for (int m = 0; m < moves; ++m)
            act()->tanslateSelected(steps.at(m).x(), steps.at(m).y());
        QCOMPARE(act()->count(), moves);
        // The moved copies, by order number, against the saved paths moved step by step.
        auto checkMoved = [&] {
            // The moved copies are new objects, so each is matched with its original by order
            // number, which a move leaves as it is.
            QMap<int, KEntityHandle> now;
            for (const KEntityHandle &e : doc()->entities())
                now.insert(e->order, e);
            QCOMPARE(now.size(), count);
            for (const KEntityHandle &old : walkBefore) {
                const KEntityHandle &e = now.value(old->order);
                // The copy has to be another object than the original, which the undo step still
                // needs unchanged.
                QVERIFY(e && e != old);
                // The saved path is moved once per step instead of once by the sum, because adding
                // in another order may round differently and the comparison is meant to be exact.
                KCutPath expected = paths.value(old.data());
                for (int m = 0; m < moves; ++m)
                    expected = expected.translated(steps.at(m).x(), steps.at(m).y());
                QCOMPARE(e->cutPath(), expected);
            }
        };
        checkMoved();
        for (int m = 0; m < moves; ++m)
            act()->undo();
        QVERIFY(snapshot() == before);
        // A document keeps the index of the latest step only: one step
        // undone gives the very index back.
        if (count >= 256 && moves == 1)
            QCOMPARE(doc()->entities(), walkBefore);
        // The entities must be the originals with their saved parameters and cut paths.
        for (const KEntityHandle &e : doc()->entities()) {
            QVERIFY(walkBefore.contains(e));
            QCOMPARE(e->params(), params.value(e.data()));
            QCOMPARE(e->cutPath(), paths.value(e.data()));
        }
        // Redo must give the same geometry as the first run, so the same check is used again.
        for (int m = 0; m < moves; ++m)
            act()->redo();
        checkMoved();
        for (int m = 0; m < moves; ++m)
            act()->undo();
        QVERIFY(snapshot() == before);
        for (const KEntityHandle &e : doc()->entities())
            QCOMPARE(e->cutPath(), paths.value(e.data()));
        // The first step keeps the index of its way forward; clearing the
        // history deletes the steps and lets it go.
        const void *first = act()->command(0);
        // The rows with 800 entities are past the limit of 256 from which the index is rebuilt,
        // and there the step keeps one. With 12 entities it is updated in place and nothing is
        // kept.
        QCOMPARE(doc()->keepsIndexFor(first), count >= 256);
        act()->clear();
        QVERIFY(!doc()->keepsIndexFor(first));
    }

    void mirrorOfAPoint()
    {
        add(makeEntity<KEntityPoint>(15, 7), 1, 1, true);
        // Mode 0 mirrors across the vertical line x = 10: 15 becomes 5 and y stays 7. Mode 1,
        // applied to that result, mirrors across y = 3, and 7 becomes -1.
        act()->mirrorSelected(QPointF(10, 3), 0);
        QList<double> p = doc()->entities().first()->params();
        QVERIFY(std::fabs(p[0] - 5) < 1e-9 && std::fabs(p[1] - 7) < 1e-9);
        act()->mirrorSelected(QPointF(10, 3), 1);
        p = doc()->entities().first()->params();
        QVERIFY(std::fabs(p[0] - 5) < 1e-9 && std::fabs(p[1] + 1) < 1e-9);
    }

    void emptySelectionAndZeroScale()
    {
        add(line(0, 0, 1, 0), 1);
        for (auto run : {std::function<void()>([] { act()->tanslateSelected(1, 1); }),
                         std::function<void()>([] { act()->rotateSelected(QPointF(), 10); }),
                         std::function<void()>([] { act()->rotateCenterSelected(10); }),
                         std::function<void()>([] { act()->mirrorSelected(QPointF(), 0); }),
                         std::function<void()>([] { act()->scaleSelected(QPointF(), 2, 2, 4); }),
                         std::function<void()>([] { act()->shearSelected(QPointF(), 1, 1); })})
            run();
        // With nothing selected these six commands push no step at all, unlike the four that
        // follow.
        QCOMPARE(act()->count(), 0);
        // these push an empty step
        KUserSetting::instance()->setIsModifyEntitys(false);
        // Cleared first, so the check below shows that reverseSelected() marks the drawing as
        // modified even with nothing selected.
        act()->reverseSelected();
        QVERIFY(KUserSetting::instance()->isModifyEntitys());
        act()->cwSelected();
        act()->ccwSelected();
        // Not the same command as tanslateSelected(), which left the history alone above; this one
        // pushes a step.
        act()->translateSelected();
        QCOMPARE(act()->count(), 4);
        // both factors zero: nothing
        doc()->entities().first()->setState(KEntity::SelectedState, true);
        // 1e-7 counts as zero as well. A single zero factor takes the value of the other, as the
        // scale row of transforms_data() shows, but here no usable factor is left.
        act()->scaleSelected(QPointF(), 0, 1e-7, 4);
        QCOMPARE(act()->count(), 4);
    }

    void hostileTransformsLoseNothing_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("v");
        QTest::newRow("translate NaN") << "t" << kNaN;
        QTest::newRow("translate inf") << "t" << kInf;
        QTest::newRow("rotate NaN") << "r" << kNaN;
        QTest::newRow("rotate inf") << "r" << kInf;
        QTest::newRow("scale NaN") << "s" << kNaN;
        // A finite factor whose product with the coordinate 10 overflows to infinity, so checking
        // the argument alone for being finite would not be enough.
        QTest::newRow("scale 1e308") << "s" << 1e308;
        QTest::newRow("shear inf") << "h" << kInf;
        QTest::newRow("rotate about NaN") << "rc" << kNaN;
    }

    void hostileTransformsLoseNothing()
    {
        QFETCH(QString, op);
        QFETCH(double, v);
        const KEntityHandle a = add(rect(0, 0, 10, 10), 1, 1, true);
        const KEntityHandle b = add(makeEntity<KEntityCircle>(30, 5, 5, 0, false), 2, 1, true);
        if (op == "t")
            act()->tanslateSelected(v, 1);
        else if (op == "r")
            act()->rotateSelected(QPointF(), v);
        else if (op == "s")
            act()->scaleSelected(QPointF(), v, v, 4);
        else if (op == "h")
            act()->shearSelected(QPointF(), v, 0);
        else
            act()->rotateSelected(QPointF(v, 0), 30);
        // Whether a command refuses as a whole or keeps single entities is left open. Required are
        // two entities with finite bounds, and the originals after undo.
        QCOMPARE(doc()->entityCount(), 2);
        for (const KEntityHandle &e : doc()->entities()) {
            QVERIFY(std::isfinite(e->minX) && std::isfinite(e->maxY));
        }
        // Undoes whatever was pushed, which may be nothing.
        while (act()->canUndo())
            act()->undo();
        QVERIFY(holds(a) && holds(b));
    }

    // Scaling each entity about its own point, and the similar ones with it.
    void scaleAboutOwnPoints()
    {
        const KEntityHandle a = add(rect(0, 0, 10, 10), 1, 1, true);
        const KEntityHandle like = add(rect(100, 0, 10, 10), 2);
        const KEntityHandle other = add(rect(200, 0, 20, 10), 3);
        // With this setting on, the unselected square of the same size is scaled too, and each
        // entity is scaled about its own reference point. The point (1000, 1000) passed below then
        // has no effect.
        KUserSetting::instance()->setIsScaleEntitySyncSameEnt(true);
        act()->scaleSelected(QPointF(1000, 1000), 2, 2, 6); // bottom-left of each
        QCOMPARE(doc()->entityCount(), 3);
        // The 20 by 10 rectangle is of another size and is left untouched.
        QVERIFY(holds(other) && !holds(a) && !holds(like));
        QList<QRectF> boxes;
        for (const KEntityHandle &e : doc()->entities())
            if (e != other)
                boxes << e->extentsRect();
        std::sort(boxes.begin(), boxes.end(), [](const QRectF &p, const QRectF &q) { return p.x() < q.x(); });
        // Each 10 by 10 square becomes 20 by 20 with its lower left corner in place, at x = 0 and
        // at x = 100.
        QVERIFY(std::fabs(boxes[0].x()) < 1e-6 && std::fabs(boxes[0].width() - 20) < 1e-6);
        QVERIFY(std::fabs(boxes[1].x() - 100) < 1e-6 && std::fabs(boxes[1].height() - 20) < 1e-6);
    }

    void directionCommands()
    {
        const KEntityHandle cw = add(makeEntity<KEntityCircle>(0, 0, 5, 0, true), 1, 1, true);
        const KEntityHandle ccw = add(makeEntity<KEntityCircle>(20, 0, 5, 0, false), 2, 1, true);
        // Makes sure the fixture has one circle of each direction, so both direction commands have
        // one entity to turn and one to leave.
        QVERIFY(cw->isClockwise() != ccw->isClockwise());
        const KEntityHandle clockwiseOne = cw->isClockwise() ? cw : ccw;
        const Snapshot before = snapshot();
        act()->cwSelected();
        // The circle that already runs clockwise stays as the same object instead of being
        // replaced by an equal copy.
        QVERIFY(holds(clockwiseOne));
        for (const KEntityHandle &e : doc()->entities())
            QVERIFY(e->isClockwise());
        act()->undo();
        QVERIFY(snapshot() == before);
        act()->ccwSelected();
        for (const KEntityHandle &e : doc()->entities())
            QVERIFY(!e->isClockwise());
        act()->undo();
        // Unlike the two commands above, this one turns both circles whatever their direction, so
        // neither original remains.
        act()->reverseSelected();
        QVERIFY(!holds(cw) && !holds(ccw));
        act()->undo();
        QVERIFY(snapshot() == before);
    }

    void translateAllEndsTheHistory()
    {
        const KEntityHandle a = add(line(0, 0, 10, 0), 1, 1, true);
        // Puts a step on the stack, so the loss of the history in translateAll() can be seen.
        act()->tanslateSelected(1, 0);
        QVERIFY(act()->canUndo());
        act()->translateAll(QPointF(100, 0));
        QVERIFY(!act()->canUndo());
        QCOMPARE(doc()->entityCount(), 1);
        // The line began at 0, moved by 1 and then by 100, so it now starts at 101.
        QVERIFY(doc()->entities().first()->minX > 100);
        act()->translateAll(QPointF(kNaN, 0));
        QVERIFY(doc()->entities().first()->minX > 100);
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(5, 5));
        KUserSetting::instance()->setDockedType(0);
        // The docking point (101, 0) is brought to the relative zero (5, 5): 101 - 101 + 5 = 5.
        // The docking type changes from 0 to 1 with it.
        act()->setAbsoluteDocked(QPointF(101, 0));
        QCOMPARE(KUserSetting::instance()->dockedType(), 1);
        QVERIFY(std::fabs(doc()->entities().first()->minX - 5) < 1e-9);
    }

    void referencePoints_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("point");
        // The box spans x 1 to 5 and y 2 to 6. Drawing y grows upwards, so the top row is y = 6.
        // Types 0 to 8 run from left to right, then downwards.
        QTest::newRow("0 top-left") << 0 << QPointF(1, 6);
        QTest::newRow("1 top") << 1 << QPointF(3, 6);
        QTest::newRow("2 top-right") << 2 << QPointF(5, 6);
        QTest::newRow("3 left") << 3 << QPointF(1, 4);
        QTest::newRow("4 centre") << 4 << QPointF(3, 4);
        QTest::newRow("5 right") << 5 << QPointF(5, 4);
        QTest::newRow("6 bottom-left") << 6 << QPointF(1, 2);
        QTest::newRow("7 bottom") << 7 << QPointF(3, 2);
        QTest::newRow("8 bottom-right") << 8 << QPointF(5, 2);
        // Types outside 0 to 8 give the origin.
        QTest::newRow("9: none") << 9 << QPointF(0, 0);
        QTest::newRow("-1: none") << -1 << QPointF(0, 0);
    }

    void referencePoints()
    {
        QFETCH(int, type);
        QFETCH(QPointF, point);
        QCOMPARE(KActionDispatch::scaleReferencePoint(QRectF(1, 2, 4, 4), type), point);
    }

    // ---- cut order ----

    void orderCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("selected"); // order numbers of the selected
        QTest::addColumn<QList<int>>("after");    // new number of the entities numbered 1..5
        // The selected go to the front in their own order, 2 to 1 and 4 to 2; the others follow in
        // theirs, 1 to 3, 3 to 4 and 5 to 5.
        QTest::newRow("first: 2 and 4") << "orderToFirst" << QList<int>{2, 4} << QList<int>{3, 1, 4, 2, 5};
        // The mirror case: 1, 3 and 5 close up to 1, 2 and 3, and the selected 2 and 4 become 4
        // and 5.
        QTest::newRow("last: 2 and 4") << "orderToLast" << QList<int>{2, 4} << QList<int>{1, 4, 2, 5, 3};
        QTest::newRow("first: everything selected, nothing") << "orderToFirst" << QList<int>{1, 2, 3, 4, 5}
                                                            << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("front on 1: nothing") << "orderToFront" << QList<int>{1} << QList<int>{1, 2, 3, 4, 5};
        // One place forward is an exchange of numbers: 3 becomes 2 and the former 2 becomes 3.
        QTest::newRow("front on 3") << "orderToFront" << QList<int>{3} << QList<int>{1, 3, 2, 4, 5};
        QTest::newRow("back on 5 (the count): nothing") << "orderToBack" << QList<int>{5} << QList<int>{1, 2, 3, 4, 5};
        // Number 5 has nothing behind it and stays, while 3 changes places with 4.
        QTest::newRow("back with 3 and 5: only 3 moves") << "orderToBack" << QList<int>{3, 5}
                                                         << QList<int>{1, 2, 4, 3, 5};
    }

    void orderCommands()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, after);
        KEntityList e;
        for (int i = 1; i <= 5; ++i)
            e << add(line(0, i, 1, i), i, 1, selected.contains(i));
        const Snapshot before = snapshot();
        QVERIFY(QMetaObject::invokeMethod(act(), command.toLatin1()));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(e[i]->order, after[i]);
        // Some rows push no step and others may push several, so the loop undoes as many as there
        // are.
        while (act()->canUndo())
            act()->undo();
        QVERIFY(snapshot() == before);
    }

    void orderNeighbourOnLayerZero()
    {
        // the selected entity is on layer 0, which the cut order leaves out:
        // number 2 is nobody's there
        const KEntityHandle a = add(line(0, 0, 1, 0), 1, 0, true);
        const KEntityHandle b = add(line(0, 1, 1, 1), 2, 1);
        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        act()->orderToBack();
        // The missing neighbour is reported once, by a message saying that the order number is
        // abnormal, and no step is pushed.
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.first().first().toString(), QStringLiteral("序号设置异常"));
        QCOMPARE(a->order, 1);
        QCOMPARE(act()->count(), 0);
        Q_UNUSED(b)
    }

    void orderWithSharedNumbers()
    {
        // two entities share number 2: the selected one moves, never the other
        const KEntityHandle a = add(line(0, 0, 1, 0), 1);
        const KEntityHandle b = add(line(0, 1, 1, 1), 2);
        const KEntityHandle c = add(line(0, 2, 1, 2), 2, 1, true);
        act()->orderToFirst();
        QCOMPARE(c->order, 1);
        // Compared as a set, because which of the two unselected entities gets 2 and which gets 3
        // is left open.
        QCOMPARE(QSet<int>({a->order, b->order}), QSet<int>({2, 3}));
    }

    void entityWithOrder()
    {
        const KEntityHandle a = add(line(0, 0, 1, 0), 4);
        const KEntityHandle b = add(line(0, 1, 1, 1), 9);
        // The lookup itself renumbers: 4 and 9 become 1 and 2, so b is found under 2 and the old
        // number 9 no longer exists. Callers must not rely on numbers they read earlier.
        QCOMPARE(KActionDispatch::entityWithOrder(doc(), 2), b); // renumbered 1..n
        QVERIFY(!KActionDispatch::entityWithOrder(doc(), 3));
        QVERIFY(!KActionDispatch::entityWithOrder(nullptr, 1));
        QCOMPARE(a->order, 1);
    }

    // ---- drawn entities ----

    void drawEntity_data()
    {
        // The points are laid out per tool. In most rows the second one is not a corner of the
        // shape but carries a setting or goes unused.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<int>("type"); // -1: nothing built
        QTest::addColumn<QList<double>>("params");
        QTest::newRow("point") << "drawPoint" << QList<QPointF>{{3, 4}} << int(POINT) << QList<double>{3, 4};
        // The line runs from the first point to the third; (9, 9) in between does not matter.
        QTest::newRow("line") << "drawLine" << QList<QPointF>{{0, 0}, {9, 9}, {10, 5}} << int(LINE)
                              << QList<double>{0, 0, 10, 5};
        // A radius of 0.04 is too small for a circle to be built.
        QTest::newRow("circle 0.04: nothing") << "drawCircle" << QList<QPointF>{{0, 0}, {0, 0}, {0.04, 0}} << -1
                                              << QList<double>{};
        // The x of the second point chooses the direction, 0 for anticlockwise. The end must then
        // be above the start, so -170 degrees becomes -170 + 360 = 190.
        QTest::newRow("arc ccw 170 to -170: end 190") << "drawArc"
                                                      << QList<QPointF>{{0, 0},
                                                                        {0, 0},
                                                                        {std::cos(qDegreesToRadians(170.0)) * 10,
                                                                         std::sin(qDegreesToRadians(170.0)) * 10},
                                                                        {std::cos(qDegreesToRadians(-170.0)) * 10,
                                                                         std::sin(qDegreesToRadians(-170.0)) * 10}}
                                                      << int(ARC)
                                                      << QList<double>{0, 0, 10, qDegreesToRadians(170.0),
                                                                       qDegreesToRadians(190.0)};
        // With 1 the arc runs clockwise. From 170 down to -170 the end is already below the start,
        // so it is kept as it is.
        QTest::newRow("arc cw 170 to -170: keeps -170") << "drawArc"
                                                        << QList<QPointF>{{0, 0},
                                                                          {1, 0},
                                                                          {std::cos(qDegreesToRadians(170.0)) * 10,
                                                                           std::sin(qDegreesToRadians(170.0)) * 10},
                                                                          {std::cos(qDegreesToRadians(-170.0)) * 10,
                                                                           std::sin(qDegreesToRadians(-170.0)) * 10}}
                                                        << int(ARC)
                                                        << QList<double>{0, 0, 10, qDegreesToRadians(170.0),
                                                                         qDegreesToRadians(-170.0)};
        // The parameters of a polyline are x, y and bulge per vertex. The five triples go (0,0),
        // (10,0), (10,5), (0,5) and back to (0,0).
        QTest::newRow("rectangle keeps its corner order") << "drawRect" << QList<QPointF>{{0, 0}, {1, 0}, {10, 5}}
                                                          << int(POLYLINE)
                                                          << QList<double>{0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0, 0,
                                                                           0, 0};
        // A bulge of 1 is a half circle. It stands on the vertices (100,0) and (0,20), from which
        // the two short sides start, so the runway gets round ends.
        QTest::newRow("runway 0,0 to 100,20") << "drawRunway" << QList<QPointF>{{0, 0}, {0, 0}, {100, 20}}
                                              << int(POLYLINE)
                                              << QList<double>{0, 0, 0, 100, 0, 1, 100, 20, 0, 0, 20, 1, 0, 0, 0};
        QTest::newRow("polyline of 4 points: nothing") << "drawPolyline"
                                                       << QList<QPointF>{{0, 0}, {0, 0}, {0, 0}, {5, 0}} << -1
                                                       << QList<double>{};
        // Eight points yield three vertices, and the last one given, (99, 99), is far from the
        // shape. No parameters are listed here; the vertex count is checked instead.
        QTest::newRow("polyline of 3 vertices") << "drawPolyline"
                                                << QList<QPointF>{{0, 0}, {0, 0}, {0.5, 1}, {10, 0}, {0, 0},
                                                                  {10, 10}, {0, 0}, {99, 99}}
                                                << int(POLYLINE) << QList<double>{};
        QTest::newRow("another operation: nothing") << "select" << QList<QPointF>{{0, 0}, {1, 1}, {2, 2}} << -1
                                                    << QList<double>{};
        QTest::newRow("too few points: nothing") << "drawLine" << QList<QPointF>{{0, 0}} << -1 << QList<double>{};
        QTest::newRow("NaN point: refused") << "drawLine" << QList<QPointF>{{0, 0}, {0, 0}, {kNaN, 1}} << -1
                                            << QList<double>{};
        // The x of the second point is the number of tips. Building 1e9 of them would exhaust
        // memory, so no star is made.
        QTest::newRow("star of 1e9 points: none") << "drawStar" << QList<QPointF>{{0, 0}, {1e9, 0}, {1, 0}, {1, 1}}
                                                  << -1 << QList<double>{};
    }

    void drawEntity()
    {
        QFETCH(QString, operation);
        QFETCH(QList<QPointF>, pts);
        QFETCH(int, type);
        QFETCH(QList<double>, params);
        // A bystander with number 1 at x = 500. It makes the drawn entity number 2, and the search
        // below tells the two apart by minX < 400.
        add(line(500, 500, 501, 501), 1);
        canvas()->setCurrentOperation(operation);
        act()->drawEntity(pts);
        KEntityHandle made;
        for (const KEntityHandle &e : doc()->entities())
            if (e->minX < 400)
                made = e;
        QCOMPARE(made ? int(made->type()) : -1, type);
        if (!made)
            return;
        // After a successful drawing the tool is left and the new entity is the selection.
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("select"));
        QVERIFY(made->isSelected());
        QCOMPARE(made->order, 2);
        QCOMPARE(made->layer(), 1);
        if (!params.isEmpty()) {
            const QList<double> got = made->params();
            // The entity may have more parameters than the row lists; those listed are compared
            // from the front.
            QVERIFY2(got.size() >= params.size(), qPrintable(QString::number(got.size())));
            for (int i = 0; i < params.size(); ++i)
                QVERIFY2(std::fabs(got[i] - params[i]) < 1e-9,
                         qPrintable(QStringLiteral("%1: %2 vs %3").arg(i).arg(got[i]).arg(params[i])));
        }
        if (operation == "drawPolyline")
            QCOMPARE(static_cast<KEntityPolyline *>(made.data())->vertices().size(), 3);
        act()->undo();
        QVERIFY(!holds(made));
    }

    void smallCircleKeepsTheOperation()
    {
        canvas()->setCurrentOperation(QStringLiteral("drawCircle"));
        act()->drawEntity({QPointF(0, 0), QPointF(0, 0), QPointF(0.04, 0)});
        // When nothing is built, the tool stays active, in contrast to the successful cases of
        // drawEntity().
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("drawCircle"));
        QCOMPARE(doc()->entityCount(), 0);
    }

    void starTipsAndValleys()
    {
        canvas()->setCurrentOperation(QStringLiteral("drawStar"));
        // Five tips, with the first of them at (0, 100), around the centre (0, 0).
        act()->drawEntity({QPointF(0, 0), QPointF(5, 0), QPointF(0, 100), QPointF(50, 0)});
        QCOMPARE(doc()->entityCount(), 1);
        const auto *star = static_cast<KEntityPolyline *>(doc()->entities().first().data());
        const QList<KBulgeVertex> v = star->vertices();
        // Five tips and five valleys alternate, and the first vertex is repeated to close the
        // outline: 2 * 5 + 1 = 11.
        QCOMPARE(v.size(), 11);
        QVERIFY(std::fabs(v[0].x) < 1e-9 && std::fabs(v[0].y - 100) < 1e-9);
        // Even vertices are tips at distance 100 from the centre, odd ones valleys at distance
        // 19.1.
        for (int i = 0; i < 10; ++i)
            QVERIFY(std::fabs(std::hypot(v[i].x, v[i].y) - (i % 2 == 0 ? 100 : 19.1)) < 1e-9);
    }

    void drawnEntityGoesOnTheFirstVisibleLayer()
    {
        QList<bool> visible = act()->layerVisible();
        // Layers 1 and 2 are hidden, so 3 is the next visible one. Layer 0 is visible too but is
        // not chosen.
        visible[1] = false;
        visible[2] = false;
        act()->setLayerVisibleList(visible);
        canvas()->setCurrentOperation(QStringLiteral("drawPoint"));
        act()->drawEntity({QPointF(1, 1)});
        QCOMPARE(doc()->entities().first()->layer(), 3);
    }

    void curveToolEntries()
    {
        act()->entryTrimState();
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("trimCurse"));
        // Entering the tool also sets up two cached points in the canvas.
        QCOMPARE(canvas()->cachePoints().size(), 2);
        act()->entryExtendState();
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("extendCurse"));
        act()->enterSeparateCurseState();
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("separateCurse"));
    }

    // ---- refusals ----

    void refusals_data()
    {
        QTest::addColumn<int>("why");
        QTest::newRow("a job is cutting") << 0;
        QTest::newRow("operator level with admin mode") << 1;
    }

    void refusals()
    {
        QFETCH(int, why);
        const KEntityHandle a = add(line(0, 0, 10, 0), 1, 1, true);
        add(line(0, 5, 10, 5), 2, 1, true);
        // One real step has to exist, so that the refused undo() below has something it could take
        // back.
        act()->tanslateSelected(1, 1);
        if (why == 0)
            canvas()->setReadOnlyView(true);
        else
            KUserSetting::instance()->setIsUseAdminMode(true);
        // The selection bit is masked because selecting stays allowed under a refusal, so it is no
        // part of what must be kept.
        const Snapshot before = snapshot(volatileBits | KEntity::SelectedState);
        const int steps = act()->count();
        const int index = act()->index();
        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        act()->eraseSelected();
        act()->groupSelected();
        act()->setLayerIndex(5);
        act()->tanslateSelected(5, 5);
        act()->rotateCenterSelected(90);
        act()->reverseSelected();
        act()->orderToFirst();
        act()->orderToBack();
        act()->selectCut(false);
        act()->cutEntitys();
        act()->pasteEntitys(QPointF());
        // A translateAll() that got through would empty the history, which the comparison of count
        // and index would show.
        act()->translateAll(QPointF(4, 4));
        act()->setCutedBefore(2);
        canvas()->setCurrentOperation(QStringLiteral("drawPoint"));
        act()->drawEntity({QPointF(1, 1)});
        act()->undo();
        QVERIFY(snapshot(volatileBits | KEntity::SelectedState) == before);
        QCOMPARE(act()->count(), steps);
        // The count alone would miss an undo that got through, since undoing moves the index and
        // keeps the steps.
        QCOMPARE(act()->index(), index);
        // Refusals are reported to the operator; at least ten messages have to come from the calls
        // above.
        QVERIFY(info.count() >= 10);
        // selection stays possible
        act()->selectAll();
        QVERIFY(!info.isEmpty());
        // the administrator may edit
        if (why == 1) {
            // The second reason is lifted by the current mode 1, with admin mode still in use.
            // selectAll() has selected both entities, so the erase empties the document.
            KUserSetting::instance()->setCurrentAdminMode(1);
            act()->eraseSelected();
            QCOMPARE(doc()->entityCount(), 0);
        }
        Q_UNUSED(a)
    }

    // Undo commands always work on the current document: the other
    // dispatcher must not push edits that would land there.
    void otherDocumentIsRefused()
    {
        add(line(0, 0, 10, 0), 1, 1, true);
        KDocument *other = KActionDispatch::slaveInstance()->document();
        QVERIFY(other != doc());
        const KEntityHandle there = line(0, 0, 3, 3);
        // Selected, so the commands below would have something to act on if they were not refused.
        there->setState(KEntity::SelectedState, true);
        other->addEntity(there, false);
        KActionDispatch::slaveInstance()->tanslateSelected(5, 5);
        KActionDispatch::slaveInstance()->eraseSelected();
        QCOMPARE(doc()->entityCount(), 1);
        QCOMPARE(other->entityCount(), 1);
        // Nothing may reach the other dispatcher's own history either.
        QCOMPARE(KActionDispatch::slaveInstance()->count(), 0);
        // init() resets the current document, not this one, so the entity is removed here.
        other->clear(false);
    }

    void deletingAGroupOffersGroupingAgain()
    {
        add(rect(0, 0, 1, 1), 1, 1, true);
        add(rect(5, 0, 1, 1), 2, 1, true);
        act()->groupSelected();
        // False offers ungrouping, since the new group is the whole selection. Deleting the group
        // ends that, and grouping is offered again.
        QVERIFY(!act()->selectTypeA());
        act()->eraseSelected();
        QVERIFY(act()->selectTypeA());
    }

    // Every undo and redo offers what the selection it leaves calls for:
    // grouping unless exactly one group is selected.
    void undoAndRedoFollowTheSelection()
    {
        add(rect(0, 0, 1, 1), 1, 1, true);
        add(rect(5, 0, 1, 1), 2, 1, true);
        act()->groupSelected();
        act()->eraseSelected();
        QVERIFY(act()->selectTypeA());
        // Two steps are on the stack, the grouping and the erase. The table undoes both, redoes
        // both and undoes both again, so each state is reached from either side where there is
        // one.
        const struct { bool undo; bool offersGrouping; } steps[] = {
            {true, false},  // the group is back, selected
            {true, true},   // the two rectangles are back, selected
            {false, false}, // grouped again
            {false, true},  // deleted again
            {true, false},
            {true, true},
        };
        for (const auto &step : steps) {
            if (step.undo)
                act()->undo();
            else
                act()->redo();
            QCOMPARE(act()->selectTypeA(), step.offersGrouping);
            // The stored offer has to agree with a fresh query of the selection, not just with the
            // table.
            QCOMPARE(act()->selectTypeA(), !act()->isSelectGroup());
        }
    }

    // ---- random runs with hostile arguments ----

    // Random commands with random and hostile arguments never crash, never
    // leave an entity that is not finite, and undoing every step gives the
    // starting document back (the selection aside, which is not undoable;
    // order numbers compared as the cut order they give).
    void randomRunsUndoToTheStart()
    {
        // Not finite, signed zero, overflowing and vanishing values, mixed with ordinary ones such
        // as the quarter turn of 90.
        const double hostile[] = {kNaN, kInf, -kInf, 0.0, -0.0, 1e308, -1e308, 1e-300, 3.0, -45.0, 90.0, 1e6};
        for (int run = 0; run < 300; ++run) {
            // QtTest calls init() once for the whole test function, so each run has to reset the
            // shared state by itself.
            init();
            // The seed comes from the run number, so a run named in a failure message can be
            // repeated alone with the same build.
            QRandomGenerator rng(quint32(1000 + run));
            KEntityList start;
            for (int i = 0; i < 8; ++i) {
                const double x = rng.bounded(200.0), y = rng.bounded(200.0);
                KEntityHandle e;
                switch (i % 4) {
                case 0: e = rect(x, y, 5 + i, 3); break;
                case 1: e = line(x, y, x + 10, y + i); break;
                case 2: e = makeEntity<KEntityCircle>(x, y, 2 + i, 0, i % 3 == 0); break;
                case 3: e = makeEntity<KEntityPoint>(x, y); break;
                }
                // Layers 1 to 3 are used and not 0, so all eight entities take part in the cut
                // order. About half of them start selected.
                start << add(e, i + 1, 1 + i % 3, rng.bounded(2) == 1);
            }
            // The clipboard starts with three copies, so a paste has something to insert even
            // before the first cut.
            doc()->copyEntities = cloneEntitys(start.mid(0, 3));
            QMap<KEntity *, KCraftMap> crafts;
            QMap<KEntity *, quint32> states;
            for (const KEntityHandle &e : start) {
                crafts.insert(e.data(), e->craft);
                // The selection is masked here and in the comparison at the end, as undo does not
                // promise to bring it back.
                states.insert(e.data(), e->state & ~(volatileBits | KEntity::SelectedState));
            }
            const auto arg = [&]() {
                // On average one argument in three comes from the hostile table; the rest lie
                // between -50 and 50.
                return rng.bounded(3) == 0 ? hostile[rng.bounded(int(sizeof hostile / sizeof *hostile))]
                                           : rng.bounded(100.0) - 50.0;
            };
            for (int step = 0; step < 30; ++step) {
                switch (rng.bounded(22)) {
                case 0: act()->selectAll(); break;
                case 1: act()->selectInverted(); break;
                case 2: act()->tanslateSelected(arg(), arg()); break;
                case 3: act()->rotateSelected(QPointF(arg(), arg()), arg()); break;
                case 4: act()->rotateCenterSelected(arg()); break;
                // The mode runs from -1 to 1, so one value lies outside the two valid modes.
                case 5: act()->mirrorSelected(QPointF(arg(), arg()), rng.bounded(3) - 1); break;
                // Reference types run from -1 to 10, past both ends of the valid range 0 to 8.
                case 6: act()->scaleSelected(QPointF(arg(), arg()), arg(), arg(), rng.bounded(12) - 1); break;
                case 7: act()->shearSelected(QPointF(arg(), arg()), arg() / 50, arg() / 50); break;
                case 8: act()->reverseSelected(); break;
                case 9: act()->cwSelected(); break;
                case 10: act()->ccwSelected(); break;
                case 11: act()->eraseSelected(); break;
                case 12: act()->groupSelected(); break;
                // Layers run from -10 to 69, which covers negative ones and ones past the six bits
                // the state word keeps.
                case 13: act()->setLayerIndex(rng.bounded(80) - 10); break;
                case 14: act()->pasteEntitys(QPointF(arg(), arg())); break;
                case 15: act()->cutEntitys(); break;
                case 16: act()->orderToFirst(); break;
                case 17: act()->orderToLast(); break;
                case 18: act()->orderToFront(); break;
                case 19: act()->orderToBack(); break;
                case 20: act()->selectCut(rng.bounded(2) == 1); break;
                case 21:
                    canvas()->setCurrentOperation(QStringLiteral("drawLine"));
                    act()->drawEntity({QPointF(arg(), arg()), QPointF(), QPointF(arg(), arg())});
                    break;
                }
                // Checked after each command, so a failure points at the step that made the bad
                // bounds and not at a later one.
                for (const KEntityHandle &e : doc()->entities())
                    QVERIFY(std::isfinite(e->minX) && std::isfinite(e->minY) && std::isfinite(e->maxX)
                            && std::isfinite(e->maxY));
            }
            while (act()->canUndo()) {
                act()->undo();
                // The offer of grouping or ungrouping has to match the selection after each single
                // undo, not just at the end.
                QVERIFY2(act()->selectTypeA() == !act()->isSelectGroup(),
                         qPrintable(QStringLiteral("run %1").arg(run)));
            }
            const KEntityList now = doc()->entities();
            QCOMPARE(now.size(), start.size());
            for (const KEntityHandle &e : start) {
                // The starting entities themselves must be back, not copies with the same values.
                QVERIFY2(now.contains(e), qPrintable(QStringLiteral("run %1").arg(run)));
                QCOMPARE(e->craft, crafts.value(e.data()));
                QCOMPARE(e->state & ~(volatileBits | KEntity::SelectedState), states.value(e.data()));
            }
            // The entities were added with ascending numbers. Renumbering may have changed the
            // values, so each pair is checked for its order and not for the exact numbers.
            for (int i = 0; i < start.size(); ++i)
                for (int j = i + 1; j < start.size(); ++j)
                    QVERIFY2(start[i]->order < start[j]->order,
                             qPrintable(QStringLiteral("run %1: %2 %3").arg(run).arg(i).arg(j)));
        }
    }
};

QTEST_MAIN(TestEditCommands)
#include "test_editcommands.moc"
