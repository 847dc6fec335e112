// Undo commands of drawing edits: each one pushed, undone and redone on a
// stack restores the document exactly (entities, order numbers, state words,
// craft); the delete restores every order number; the relative-zero move
// changes nothing on push; a history rebuilt with `active` false leaves the
// document untouched; hostile input gives a defined result.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <QRandomGenerator>

#include <limits>
#include <memory>
#include <set>
#include <tuple>

namespace {

// Drives the undo commands against the one shared document, mostly through a real QUndoStack, and
// judges them by comparing snapshots of the whole document. init() empties the document, a fixture
// function fills it, and a command built from handles into that fixture is pushed, which runs its
// redo at once. Snapshots taken before and after the push are what later undo and redo steps are
// measured against, while indexAgreesWithScan() checks that box queries still match the entity
// list. Some tests call redo() and undo() by hand instead, to look at a clone or at a command's
// own fields.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

KDocument *doc() { return KDocument::currentDocument(); }

// What an undo must restore: which objects are in the document and, per
// object, its order number, state word and craft.
struct Snapshot
{
    // Items are keyed by the entity's address, so a moved or cloned object counts as a different
    // one even when its values agree. The map holds raw pointers and keeps nothing alive; a test
    // that compares snapshots has to hold handles to the entities itself.
    struct Item
    {
        int order;
        quint32 state;
        KCraftMap craft;
        QRectF extents;
        // Qt compares QRectF with a small tolerance, so extents that return through floating-point
        // steps still match, while the order number and the state word have to be identical.
        bool operator==(const Item &o) const
        {
            return order == o.order && state == o.state && craft == o.craft && extents == o.extents;
        }
    };
    QMap<KEntity *, Item> items;
    // Kept beside the map because a map keyed by address would merge an entity that the document
    // lists twice; the count shows such a duplicate.
    int count = 0;
    QPointF relativeZero;
    bool operator==(const Snapshot &o) const
    {
        return items == o.items && count == o.count && relativeZero == o.relativeZero;
    }
};

// Bits that only say whether a cache is fresh; reading a cache clears them.
constexpr quint32 cacheBits = KEntity::CutPathDirtyState | KEntity::BoundsDirtyState;

// Reads the live document, so the moment of the call matters. The cache bits are masked out
// because extentsRect(), called here for every entity, may itself change them; without the mask,
// two snapshots of an unchanged document could differ.
Snapshot snapshot()
{
    Snapshot s;
    for (const KEntityHandle &e : doc()->entities())
        s.items.insert(e.data(), {e->order, e->state & ~cacheBits, e->craft, e->extentsRect()});
    s.count = doc()->entityCount();
    s.relativeZero = KUserSetting::instance()->currentRelativeZero();
    return s;
}

// Three lines and a circle, numbered 1..4, one selected, one with craft.
KEntityList fixture()
{
    KEntityList list;
    list << makeEntity<KEntityLine>(0, 0, 10, 0) << makeEntity<KEntityLine>(0, 5, 10, 5)
         << makeEntity<KEntityLine>(0, 10, 10, 10) << makeEntity<KEntityCircle>(30, 30, 5, 0, false);
    // The entities get order numbers 1, 2, 3, 4 and layers 1, 2, 1, 2. The tests below rely on
    // these numbers, for instance when the circle list[3] is expected to return to order 4.
    for (int i = 0; i < list.size(); ++i) {
        list[i]->order = i + 1;
        list[i]->setLayer(1 + i % 2, false);
    }
    // Selection sits on list[1] and craft on list[3], so a command that touches these two has to
    // bring back both a state bit and a craft value, not just geometry.
    list[1]->setState(KEntity::SelectedState, true);
    KCraftMap craft;
    craft.insert(QStringLiteral("sp"), 0.25);
    list[3]->setCraftMap(craft);
    for (const KEntityHandle &e : list)
        doc()->addEntity(e, false);
    return list;
}

// A drawing of n mixed entities (lines, circles, polylines with arcs) on
// five layers and layer 0, numbered 1..n, every seventh selected, every
// fifth with craft.
KEntityList largeFixture(int n)
{
    KEntityList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Entities are laid out 71 to a row at a spacing of 25, so 5000 of them fill a field of
        // about 1775 by 1775, which the random boxes of indexAgreesWithScan() cover.
        const double x = (i % 71) * 25.0, y = (i / 71) * 25.0;
        KEntityHandle e;
        switch (i % 3) {
        case 0: e = makeEntity<KEntityLine>(x, y, x + 12, y + 7); break;
        case 1: e = makeEntity<KEntityCircle>(x + 8, y + 8, 3 + i % 4, 0.0, i % 2 == 0); break;
        default:
            // The last vertex repeats the first, which closes the outline; the bulges 0.5 and -0.2
            // turn two of its sides into arcs of opposite direction, so extents have to account
            // for arcs as well as corners.
            e = makeEntity<KEntityPolyline>(
                QList<KBulgeVertex>{{x, y, 0}, {x + 10, y, 0.5}, {x + 10, y + 9, 0}, {x, y + 9, -0.2}, {x, y, 0}});
            break;
        }
        e->setLayer(i % 6, false);
        e->order = i + 1;
        e->setState(KEntity::SelectedState, i % 7 == 0);
        if (i % 5 == 0) {
            KCraftMap craft;
            // Since i is a multiple of 5 here, i % 10 is 0 or 5 and the value is either 0 or 0.5;
            // neighbouring craft maps therefore differ, and a mix-up between them shows in a
            // snapshot.
            craft.insert(QStringLiteral("sp"), 0.1 * (i % 10));
            e->setCraftMap(craft);
        }
        list << e;
    }
    doc()->addEntities(list, false);
    return list;
}

// The entity index answers box queries as a scan of its entities does.
bool indexAgreesWithScan(quint32 seed)
{
    // The seed fixes the sequence of boxes, so a failure can be repeated, and callers pass
    // different seeds to probe different places.
    QRandomGenerator rng(seed);
    const KEntityList all = doc()->entities();
    for (int q = 0; q < 30; ++q) {
        // The corner lies between -100 and 1900 and the sides between 0 and 150, so some boxes
        // fall partly or wholly outside the drawing and should find few entities or none.
        const QRectF box(rng.bounded(2000.0) - 100.0, rng.bounded(2000.0) - 100.0, rng.bounded(150.0),
                         rng.bounded(150.0));
        // Multisets rather than sets: an entity the index returns twice, or a stale entry left
        // behind by a replacement, makes the two sides differ. With sets a double entry would go
        // unnoticed.
        std::multiset<KEntity *> expected, got;
        for (const KEntityHandle &e : all)
            if (boost::geometry::intersects(entityExtentsBox(*e), entityBox(box)))
                expected.insert(e.data());
        for (const KEntityIndexEntry &entry : doc()->queryEntities(box))
            got.insert(entry.second.data());
        if (got != expected)
            return false;
    }
    return true;
}

// Walks the document's entity list instead of asking the index, so the answer does not depend on
// the index being up to date.
bool holds(const KEntityHandle &e)
{
    for (const KEntityHandle &x : doc()->entities())
        if (x == e)
            return true;
    return false;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data supplies the rows for the slot
// without that ending, and init() runs before each row, not just before each test function.
class TestUndoCommand : public QObject
{
    Q_OBJECT

private slots:
    // The document, the settings and the group hook are shared by the whole process, so what one
    // test leaves behind would reach the next. The hook matters most: a test may install a lambda
    // that captures a local by reference, and a failed check returns before that test can remove
    // it. The relative zero is reset because snapshots compare it.
    void init()
    {
        doc()->clear(false);
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(0, 0));
        KUndoCommand::setGroupRemovedHook(nullptr);
    }

    // Every class: push (redo), undo and redo again on a stack; after undo
    // the document equals the one before the push, after redo the one after.
    void roundTrip_data()
    {
        // The number picks a case in both switches of roundTrip(). A new row needs a case in the
        // first one, or the command stays null when it is pushed.
        QTest::addColumn<int>("kind");
        QTest::newRow("modify: replace two lines by their moved copies") << 0;
        QTest::newRow("craft: whole map replaced") << 1;
        QTest::newRow("delete two of four") << 2;
        QTest::newRow("normal sort with one added, one removed") << 3;
        QTest::newRow("state words: layer and selection") << 4;
        QTest::newRow("order numbers") << 5;
        QTest::newRow("move record: changes nothing") << 6;
    }

    // The second undo leaves the document in its old state, so the closing switch can check both
    // sides: the snapshot `after` tells what the push did, and the live entities in e tell what
    // the undo brought back.
    void roundTrip()
    {
        QFETCH(int, kind);
        const KEntityList e = fixture();
        QUndoStack stack;
        const Snapshot before = snapshot();
        KUndoCommand *cmd = nullptr;
        switch (kind) {
        case 0:
            // Copies shifted by (3, 4) replace the first two lines, so (0, 0)-(10, 0) becomes (3,
            // 4)-(13, 4). The text must not be exactly "translate", because such a command drops
            // out after its undo and the redo further down would have nothing to run.
            cmd = new KModifyEntityCommand({e[0], e[1]}, {e[0]->translated(3, 4), e[1]->translated(3, 4)},
                                           QStringLiteral("translateSelected"));
            break;
        case 1: {
            // The circle goes from sp = 0.25 to a map that holds cs alone, so sp has to vanish on
            // redo and return on undo. e[0] goes from an empty map to an empty map. The three
            // lists are parallel: entities, old maps, new maps.
            KCraftMap fresh;
            fresh.insert(QStringLiteral("cs"), true);
            cmd = new KEntityCraftChangedCommand({e[3], e[0]}, {e[3]->craft, e[0]->craft}, {fresh, KCraftMap()},
                                                 QStringLiteral("craft"));
            break;
        }
        case 2:
            // Deletes the selected line and the circle with craft, so the undo has to return a
            // selection bit and a craft map along with the objects.
            cmd = new KEntityDeleteCommand({e[1], e[3]}, QStringLiteral("delete"));
            break;
        case 3: {
            // The command derives membership from the keys of the two maps: a key found only in
            // the new map is added, a key found only in the old one is removed. Here `added` is
            // missing from oldOrder and e[3] from newOrder, while the other three merely change
            // from 1, 2, 3 to 3, 1, 2.
            QMap<KEntityHandle, int> oldOrder, newOrder;
            const KEntityHandle added = makeEntity<KEntityLine>(50, 50, 60, 60);
            for (int i = 0; i < 4; ++i)
                oldOrder.insert(e[i], e[i]->order);
            newOrder.insert(e[0], 3);
            newOrder.insert(e[1], 1);
            newOrder.insert(e[2], 2);
            newOrder.insert(added, 4);
            auto *sort = new KEntityNormalSortCommand(oldOrder, newOrder, QStringLiteral("sort"));
            QCOMPARE(sort->addedEntities, QSet<KEntityHandle>({added}));
            QCOMPARE(sort->removedEntities, QSet<KEntityHandle>({e[3]}));
            cmd = sort;
            break;
        }
        case 4: {
            QList<quint32> oldStates, newStates;
            for (int i = 0; i < 3; ++i) {
                oldStates << e[i]->state;
                // Layer and selection bits are cleared first and then set anew, so the other bits
                // of the word survive. e[1] goes from layer 2, selected, to layer 7, unselected;
                // e[0] goes from layer 1, unselected, to layer 7, selected.
                newStates << ((e[i]->state & ~quint32(KEntity::LayerMask | KEntity::SelectedState)) | 7u
                              | (i == 0 ? quint32(KEntity::SelectedState) : 0u));
            }
            cmd = new KEntityStateChangedCommand({e[0], e[1], e[2]}, oldStates, newStates, QStringLiteral("layer"));
            break;
        }
        case 5:
            // Swaps the first and last numbers, 1 and 4; old numbers come before new ones in the
            // argument list.
            cmd = new KEntityOrderChangedCommand({e[0], e[3]}, {1, 4}, {4, 1}, QStringLiteral("order"));
            break;
        case 6:
            cmd = new KEntityMoveChangedCommand({e[0]}, {QPointF(0, 0)}, {QPointF(5, 5)}, QStringLiteral("move"));
            break;
        }
        // Created after the fixture is in place, so it counts what the command itself causes: one
        // repaint for the push and one more for the undo. The move record is held to this too,
        // although it changes nothing.
        QSignalSpy repaint(KDrawingView::instance(), &KDrawingView::notifyUpdate);
        // The stack takes ownership of the command and calls its redo() at once, so the document
        // has already changed when the next line runs.
        stack.push(cmd);
        QCOMPARE(repaint.count(), 1);
        const Snapshot after = snapshot();
        stack.undo();
        QCOMPARE(repaint.count(), 2);
        QVERIFY(snapshot() == before);
        stack.redo();
        QVERIFY(snapshot() == after);
        stack.undo();
        QVERIFY(snapshot() == before);

        // The round trip alone would also pass for a command that does nothing, since all
        // snapshots would then be equal. These checks prove that the push had its effect, except
        // for the move record, where having none is the point.
        switch (kind) {
        case 0:
            QCOMPARE(after.count, 4);
            QVERIFY(!after.items.contains(e[0].data()));
            break;
        case 1:
            // This bit is masked out of snapshots, so it is tested on the live entity: after a
            // craft change is undone the cut path still has to be marked as stale.
            QVERIFY(e[3]->testState(KEntity::CutPathDirtyState));
            QCOMPARE(e[3]->craft.value(QStringLiteral("sp")).toDouble(), 0.25);
            break;
        case 2:
            QCOMPARE(after.count, 2);
            break;
        case 3:
            QCOMPARE(after.items.value(e[0].data()).order, 3);
            QVERIFY(!after.items.contains(e[3].data()));
            break;
        case 4:
            QCOMPARE(after.items.value(e[2].data()).state & KEntity::LayerMask, 7u);
            QVERIFY(after.items.value(e[0].data()).state & KEntity::SelectedState);
            QVERIFY(e[1]->testState(KEntity::SelectedState)); // restored with the word
            break;
        case 5:
            QCOMPARE(after.items.value(e[0].data()).order, 4);
            break;
        case 6:
            QVERIFY(after == before);
            break;
        }
    }

    // Edits of thousands of entities at once (the document rebuilds its index
    // in one step for them) restore the document exactly, and the index
    // still answers queries as a scan does.
    void largeEditsRoundTrip_data()
    {
        // The numbers are not those of roundTrip(): 0 and 1 both replace entities, 1 with doubled
        // lists, 2 deletes, and 3 falls to the default case, the sort.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("touched"); // entities the edit replaces or deletes
        QTest::newRow("modify: every entity moved") << 0 << 5000;
        QTest::newRow("modify: a third moved") << 0 << 1700;
        QTest::newRow("modify: a few moved") << 0 << 20;
        QTest::newRow("modify: moved entities given twice") << 1 << 3000;
        QTest::newRow("delete most") << 2 << 4000;
        QTest::newRow("normal sort adding and removing thousands") << 3 << 2500;
    }

    void largeEditsRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(int, touched);
        const int n = 5000;
        const KEntityList e = largeFixture(n);
        // The first `touched` entities are edited. Both lists hold handles to the same objects, so
        // the checks at the end can ask for the originals after the document has let go of them.
        const KEntityList part = e.mid(0, touched);
        QUndoStack stack;
        const Snapshot before = snapshot();
        KUndoCommand *cmd = nullptr;
        switch (kind) {
        case 0:
        case 1: {
            KEntityList moved;
            for (const KEntityHandle &x : part)
                moved << x->translated(0.5, -2.0);
            // For kind 1 each list is given twice over, so 3000 entities make 6000 entries.
            // Removing or adding by entry instead of by entity would leave a count other than
            // 5000.
            cmd = new KModifyEntityCommand(kind == 1 ? part + part : part, kind == 1 ? moved + moved : moved,
                                           QStringLiteral("translateSelected"));
            break;
        }
        case 2:
            cmd = new KEntityDeleteCommand(part, QStringLiteral("delete"));
            break;
        default: {
            // All 5000 entities are in the old map. The new one keeps the second half in reverse,
            // e[2500] with 2500 down to e[4999] with 1, and adds 2500 new lines numbered from 5000
            // to 7499. As many leave as arrive, so the total stays at 5000.
            QMap<KEntityHandle, int> oldOrder, newOrder;
            for (const KEntityHandle &x : e)
                oldOrder.insert(x, x->order);
            for (int i = touched; i < n; ++i)
                newOrder.insert(e[i], n - i);
            for (int i = 0; i < touched; ++i) {
                const KEntityHandle fresh = makeEntity<KEntityLine>(-100.0 - i, 0, -90.0 - i, 5);
                fresh->setLayer(1 + i % 3, false);
                newOrder.insert(fresh, n + i);
            }
            cmd = new KEntityNormalSortCommand(oldOrder, newOrder, QStringLiteral("sort"));
            break;
        }
        }
        stack.push(cmd);
        const Snapshot after = snapshot();
        // The snapshot does not look at the index, so the index is queried separately: in the
        // edited state here, and again in the restored state.
        QVERIFY(indexAgreesWithScan(1));
        stack.undo();
        QVERIFY(snapshot() == before);
        QVERIFY(indexAgreesWithScan(2));
        stack.redo();
        QVERIFY(snapshot() == after);
        stack.undo();
        QVERIFY(snapshot() == before);
        QVERIFY(indexAgreesWithScan(3));
        // The old objects are back, each once.
        QCOMPARE(doc()->entityCount(), n);
        for (const KEntityHandle &x : part)
            QVERIFY(before.items.contains(x.data()));

        switch (kind) {
        case 0:
        case 1:
            QCOMPARE(after.count, n); // twice-given entities are moved once
            for (const KEntityHandle &x : part)
                QVERIFY(!after.items.contains(x.data()));
            break;
        case 2:
            QCOMPARE(after.count, n - touched);
            break;
        default:
            QCOMPARE(after.count, n);
            // e[n - 1] is the last kept entity and received n - (n - 1) = 1, which shows that the
            // reversed numbers were really applied.
            QCOMPARE(after.items.value(e[n - 1].data()).order, 1);
            break;
        }
    }

    // The entity is both removed and added by one command. It must come out of the push and of the
    // undo present exactly once: a wrong order of the two steps would lose it, and adding without
    // removing would double it.
    void modifyWithTheSameEntityOnBothSides()
    {
        const KEntityList e = fixture();
        QUndoStack stack;
        stack.push(new KModifyEntityCommand({e[2]}, {e[2]}, QStringLiteral("same")));
        QCOMPARE(doc()->entityCount(), 4);
        stack.undo();
        QCOMPARE(doc()->entityCount(), 4);
        QVERIFY(holds(e[2]));
    }

    // Only the exact text "translate" makes the command drop out after undo.
    void translateIsNotRedone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("redoable");
        QTest::newRow("translate") << "translate" << false;
        QTest::newRow("Translate (case)") << "Translate" << true;
        QTest::newRow("translateSelected") << "translateSelected" << true;
        QTest::newRow("empty") << "" << true;
    }

    void translateIsNotRedone()
    {
        QFETCH(QString, text);
        QFETCH(bool, redoable);
        const KEntityList e = fixture();
        QUndoStack stack;
        // Lies under the command being tested and raises e[0] from 1 to 9. If undoing the upper
        // command also disturbed this one, the number would no longer be 9 at the end.
        stack.push(new KEntityOrderChangedCommand({e[0]}, {1}, {9}, QStringLiteral("below")));
        stack.push(new KModifyEntityCommand({e[0]}, {e[0]->translated(1, 1)}, text));
        stack.undo();
        QVERIFY(holds(e[0]));
        // For "translate" the undone command leaves the stack entirely, so the count falls from 2
        // to 1 and nothing can be redone. For the other texts, including the empty one, it stays
        // and can be redone.
        QCOMPARE(stack.canRedo(), redoable);
        QCOMPARE(stack.count(), redoable ? 2 : 1);
        QCOMPARE(e[0]->order, 9); // the command below is untouched
    }

    // The undo puts back the number every entity of the document had at the
    // last redo, the kept ones too; an entity added since gets 0.
    void deleteRestoresEveryOrderNumber()
    {
        // The push records the numbers 1, 2, 3, 4 before anything is renumbered. The values
        // written afterwards, 1, 2, 3 for the remaining entities, are overwritten by the undo, not
        // adjusted.
        const KEntityList e = fixture();
        QUndoStack stack;
        stack.push(new KEntityDeleteCommand({e[0]}, QStringLiteral("delete")));
        // The editor renumbers the rest after the delete.
        e[1]->order = 1;
        e[2]->order = 2;
        e[3]->order = 3;
        // Created after the redo, so the command has no number on record for it; its own 5 is
        // replaced by 0 when the undo runs.
        const KEntityHandle late = makeEntity<KEntityLine>(7, 7, 8, 8);
        late->order = 5;
        doc()->addEntity(late, false);
        stack.undo();
        QCOMPARE(e[0]->order, 1);
        QCOMPARE(e[1]->order, 2);
        QCOMPARE(e[2]->order, 3);
        QCOMPARE(e[3]->order, 4);
        QCOMPARE(late->order, 0);
        // command(0) returns a const base pointer, and the cast holds because the delete is the
        // sole command on this stack. The entry for `late` cannot stem from the redo, so it shows
        // that the undo itself entered the 0 into the map.
        auto *cmd = static_cast<const KEntityDeleteCommand *>(stack.command(0));
        QVERIFY(cmd->orderNumbers.contains(late));
        QCOMPARE(cmd->orderNumbers.value(late), 0);
    }

    void deleteOfAGroupTellsTheDispatcher_data()
    {
        QTest::addColumn<bool>("withGroup");
        QTest::newRow("plain entities: not told") << false;
        QTest::newRow("a group among them: told") << true;
    }

    void deleteOfAGroupTellsTheDispatcher()
    {
        QFETCH(bool, withGroup);
        const KEntityList e = fixture();
        KEntityList doomed{e[0]};
        if (withGroup) {
            // Built from clones, so e[1] and e[2] stay in the document as entities of their own.
            // The count after the delete is therefore 3 in both rows: 4 - 1 without the group, 5 -
            // 2 with it.
            const KEntityHandle group = makeEntity<KEntityGroup>(KEntityList{e[1]->clone(), e[2]->clone()},
                                                                 KEntityList());
            doc()->addEntity(group, false);
            doomed << group;
        }
        int told = 0;
        // The hook takes the counter by reference and so must not outlive this function; it is
        // removed at the end, or by the next init() if a check fails first. It has to be called
        // once per delete.
        KUndoCommand::setGroupRemovedHook([&told] { ++told; });
        QUndoStack stack;
        stack.push(new KEntityDeleteCommand(doomed, QStringLiteral("delete")));
        QCOMPARE(told, withGroup ? 1 : 0);
        QCOMPARE(doc()->entityCount(), 3);
        KUndoCommand::setGroupRemovedHook(nullptr);
    }

    // Undoing a state change of a group sets the restored layer on its parts.
    void groupStateUndoReachesItsParts()
    {
        // The parts and the original are never added to the document themselves, so a snapshot
        // would not list them; their layers are read through these handles.
        const KEntityHandle a = makeEntity<KEntityLine>(0, 0, 1, 0);
        const KEntityHandle b = makeEntity<KEntityLine>(0, 1, 1, 1);
        const KEntityHandle original = makeEntity<KEntityLine>(5, 5, 6, 6);
        const KEntityHandle group = makeEntity<KEntityGroup>(KEntityList{a, b}, KEntityList());
        static_cast<KEntityGroup *>(group.data())->setOriginalEntities({original});
        group->setLayer(2, true);
        doc()->addEntity(group, false);
        // Taken while the group is on layer 2. The layer is then changed to 9 by hand, so the
        // command records a change that has already happened and its first redo sets the same word
        // again.
        const quint32 before = group->state;
        group->setLayer(9, true);
        QUndoStack stack;
        stack.push(new KEntityStateChangedCommand({group}, {before}, {group->state}, QStringLiteral("layer")));
        QCOMPARE(a->layer(), 9);
        stack.undo();
        QCOMPARE(group->layer(), 2);
        QCOMPARE(a->layer(), 2);
        QCOMPARE(b->layer(), 2);
        QCOMPARE(original->layer(), 2);
    }

    // Pushing moves nothing; undo moves every entity by -delta into new
    // objects and restores the old relative zero; redo moves by +delta.
    void setCoordinate()
    {
        const KEntityList e = fixture();
        // Set to the value the command treats as new, because the command is pushed when the move
        // is already done. The old value, (80, 60), plus the delta (20, -10) gives this (100, 50).
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(100, 50));
        QUndoStack stack;
        const Snapshot pushed = snapshot();
        // Snapshots compare the value of the relative zero; the spy also catches a needless signal
        // that sets the same value again.
        QSignalSpy zero(KUserSetting::instance(), &KUserSetting::currentRelativeZeroChanged);
        stack.push(new KEntitySetCoordChangedCommand(QPointF(20, -10), QPointF(80, 60), QPointF(100, 50),
                                                     QStringLiteral("modifyOffset")));
        QVERIFY(snapshot() == pushed);
        QCOMPARE(zero.count(), 0);

        stack.undo();
        QCOMPARE(KUserSetting::instance()->currentRelativeZero(), QPointF(80, 60));
        QCOMPARE(doc()->entityCount(), 4);
        for (const KEntityHandle &x : e)
            QVERIFY(!holds(x));
        QRectF all;
        KEntityList undone = doc()->entities();
        for (const KEntityHandle &x : undone)
            all |= x->extentsRect();
        // The lines cover 0 to 10 both ways and the circle around (30, 30) with radius 5 reaches
        // 35, so the drawing fills (0, 0, 35, 35). Moved by -delta, that is (-20, 10), the corner
        // lands on (-20, 10) and the size stays.
        QCOMPARE(all, QRectF(-20, 10, 35, 35));
        // order, craft and state travel with the copies
        QList<int> orders;
        for (const KEntityHandle &x : undone)
            orders << x->order;
        // Sorted first, because the test does not demand that the copies stand in the document in
        // the sequence of the originals.
        std::sort(orders.begin(), orders.end());
        QCOMPARE(orders, QList<int>({1, 2, 3, 4}));

        stack.redo();
        QCOMPARE(KUserSetting::instance()->currentRelativeZero(), QPointF(100, 50));
        // The redo again makes new objects: neither the fixture's entities nor the copies from the
        // undo are reused, so handles kept across such a step no longer refer to the drawing.
        for (const KEntityHandle &x : undone)
            QVERIFY(!holds(x));
        Snapshot again = snapshot();
        QRectF back;
        for (const KEntityHandle &x : doc()->entities())
            back |= x->extentsRect();
        QCOMPARE(back, QRectF(0, 0, 35, 35));
        QCOMPARE(again.count, 4);
    }

    // The whole-drawing move of thousands of entities (one replacement of
    // the index): every entity moves with its order, layer and craft, except
    // one whose copy would leave the finite plane, which stays as it was.
    void setCoordinateOfALargeDrawing()
    {
        const int n = 4000;
        largeFixture(n);
        // Undoing the delta (-40, 15) shifts by (40, -15) and would carry this line to 1e12 + 10,
        // past 1e12, so it is the one that must stay. The redo shifts it the other way, which is
        // allowed.
        const KEntityHandle edge = makeEntity<KEntityLine>(1e12 - 30, 0, 1e12 - 25, 5);
        edge->order = n + 1;
        doc()->addEntity(edge, false);
        // Per order number: extents, layer and craft.
        auto byOrder = [] {
            QMap<int, std::tuple<QRectF, int, KCraftMap>> out;
            for (const KEntityHandle &x : doc()->entities())
                out.insert(x->order, std::make_tuple(x->extentsRect(), x->layer(), x->craft));
            return out;
        };
        const auto before = byOrder();
        // The size proves that the order numbers are unique, so that no entity overwrote another
        // in the map. Order numbers serve as keys because the objects themselves are replaced by
        // the move.
        QCOMPARE(before.size(), n + 1);
        QUndoStack stack;
        stack.push(new KEntitySetCoordChangedCommand(QPointF(-40, 15), QPointF(0, 0), QPointF(-40, 15),
                                                     QStringLiteral("modifyOffset")));
        QVERIFY(byOrder() == before);
        stack.undo();
        const auto undone = byOrder();
        QCOMPARE(undone.size(), n + 1);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const auto &was = it.value();
            const auto &now = undone.value(it.key());
            // Key n + 1 is the line at the edge and expects no shift; the other 4000 entities
            // expect minus the delta.
            const QPointF shift = it.key() == n + 1 ? QPointF(0, 0) : QPointF(40, -15);
            QVERIFY2(std::get<0>(now) == std::get<0>(was).translated(shift), qPrintable(QString::number(it.key())));
            QCOMPARE(std::get<1>(now), std::get<1>(was));
            QCOMPARE(std::get<2>(now), std::get<2>(was));
        }
        QVERIFY(holds(edge));
        QVERIFY(indexAgreesWithScan(4));
        // Moved back, the one that stayed moves on by the same step.
        stack.redo();
        auto expected = before;
        std::get<0>(expected[n + 1]).translate(-40, 15);
        QVERIFY(byOrder() == expected);
        QVERIFY(!holds(edge));
        QVERIFY(indexAgreesWithScan(5));
    }

    void setCoordinateHostileDelta_data()
    {
        QTest::addColumn<QPointF>("delta");
        QTest::newRow("NaN") << QPointF(kNaN, 1);
        QTest::newRow("inf") << QPointF(1, kInf);
        QTest::newRow("-inf") << QPointF(-kInf, -kInf);
    }

    // A delta that is not finite has no usable result, so undo and redo both have to leave the
    // very same objects in place. Checking the handles, not just the count, rules out a
    // replacement by copies with broken coordinates.
    void setCoordinateHostileDelta()
    {
        QFETCH(QPointF, delta);
        const KEntityList e = fixture();
        QUndoStack stack;
        stack.push(new KEntitySetCoordChangedCommand(delta, QPointF(1, 1), QPointF(0, 0), QStringLiteral("x")));
        stack.undo();
        stack.redo();
        QCOMPARE(doc()->entityCount(), 4);
        for (const KEntityHandle &x : e)
            QVERIFY(holds(x));
    }

    // The dispatcher's history rebuild: clones pushed with active false,
    // then undone down to the saved index, change nothing.
    void rebuildLeavesDocumentAlone()
    {
        const KEntityList e = fixture();
        QUndoStack stack;
        KCraftMap fresh;
        fresh.insert(QStringLiteral("cs"), true);
        // The relative-zero move is always the oldest command.
        stack.push(new KEntitySetCoordChangedCommand(QPointF(5, 5), QPointF(), QPointF(5, 5), QStringLiteral("m")));
        stack.push(new KModifyEntityCommand({e[0]}, {e[0]->translated(1, 0)}, QStringLiteral("translateSelected")));
        stack.push(new KEntityCraftChangedCommand({e[3]}, {e[3]->craft}, {fresh}, QStringLiteral("craft")));
        stack.push(new KEntityDeleteCommand({e[1]}, QStringLiteral("delete")));
        stack.push(new KEntityStateChangedCommand({e[2]}, {e[2]->state}, {e[2]->state | 3u}, QStringLiteral("s")));
        stack.push(new KEntityOrderChangedCommand({e[2]}, {3}, {8}, QStringLiteral("o")));
        QMap<KEntityHandle, int> o1, o2;
        o1.insert(e[2], 8);
        o2.insert(e[2], 2);
        o2.insert(makeEntity<KEntityLine>(1, 1, 2, 2), 1);
        stack.push(new KEntityNormalSortCommand(o1, o2, QStringLiteral("sort")));
        stack.push(new KEntityMoveChangedCommand({e[2]}, {QPointF()}, {QPointF(1, 1)}, QStringLiteral("mv")));
        stack.undo();
        stack.undo();
        // Eight commands were pushed and two undone, so the index is 6 while the count is 8. A
        // rebuild has to reproduce both, including the two commands that can still be redone.
        const int savedIndex = stack.index();
        QList<KUndoCommand *> saved;
        // Copies the undone commands as well as the done ones. The clones belong to nobody until
        // they are pushed on the new stack.
        for (int i = 0; i < stack.count(); ++i)
            saved << static_cast<const KUndoCommand *>(stack.command(i))->clone();
        for (KUndoCommand *c : saved)
            QVERIFY(c->active);

        const Snapshot before = snapshot();
        QSignalSpy repaint(KDrawingView::instance(), &KDrawingView::notifyUpdate);
        QUndoStack rebuilt;
        // push() calls redo() at once, so the flag has to be down before the push; otherwise the
        // delete, for example, would run a second time on a document that already reflects it.
        for (KUndoCommand *c : saved) {
            c->active = false;
            rebuilt.push(c);
            c->active = true;
        }
        const QList<KUndoCommand *> pushed = saved;
        for (KUndoCommand *c : pushed)
            c->active = false;
        // Undoing from 8 to 6 moves the index alone while the clones are inactive. They are
        // switched on again afterwards, or later undo steps by the user would do nothing.
        while (rebuilt.index() > savedIndex)
            rebuilt.undo();
        for (KUndoCommand *c : pushed)
            c->active = true;
        QCOMPARE(rebuilt.index(), savedIndex);
        QVERIFY(snapshot() == before);
        QCOMPARE(repaint.count(), 0);

        // The rebuilt history works as before: undo down to the move, then
        // the document is the fixture again.
        while (rebuilt.index() > 1)
            rebuilt.undo();
        QCOMPARE(doc()->entityCount(), 4);
        for (const KEntityHandle &x : e)
            QVERIFY(holds(x));
        // The order command puts 8 back to 3, and the delete recorded 3 for this entity too, so
        // both undo steps agree. Command 0 stays done, because undoing it would replace the
        // fixture's objects by moved copies.
        QCOMPARE(e[2]->order, 3);
        QCOMPARE(e[3]->craft.value(QStringLiteral("sp")).toDouble(), 0.25);
    }

    // A clone of a delete undone after a switch restores the numbers its
    // source recorded.
    void deleteCloneCarriesRecordedNumbers()
    {
        const KEntityList e = fixture();
        KEntityDeleteCommand original({e[2]}, QStringLiteral("delete"));
        // Called by hand, as no stack is involved. It has to come before clone(), since the
        // numbers to be carried over are recorded by the redo, not by the constructor.
        original.redo();
        std::unique_ptr<KUndoCommand> copy(original.clone());
        for (const KEntityHandle &x : doc()->entities())
            x->order = 77;
        copy->undo();
        QCOMPARE(e[0]->order, 1);
        QCOMPARE(e[2]->order, 3);
        QCOMPARE(e[3]->order, 4);
        QCOMPARE(copy->text(), QStringLiteral("delete"));
        // Only the command itself is copied; the clone brings no child commands that a stack would
        // run along with it.
        QCOMPARE(copy->childCount(), 0);
    }

    // Set-coordinate clones start not undone again: their push moves nothing.
    void setCoordinateCloneStartsNotUndone()
    {
        fixture();
        KEntitySetCoordChangedCommand cmd(QPointF(1, 2), QPointF(), QPointF(1, 2), QStringLiteral("m"));
        // Undone without a redo before it, which sets `undone`. That flag tells a redo after an
        // undo, which must move the drawing, from the first redo on a push, which must not; a
        // clone that kept it would shift the drawing when a history is rebuilt.
        cmd.undo();
        QVERIFY(cmd.undone);
        std::unique_ptr<KUndoCommand> copy(cmd.clone());
        QVERIFY(!static_cast<KEntitySetCoordChangedCommand *>(copy.get())->undone);
        const Snapshot s = snapshot();
        copy->redo();
        QVERIFY(snapshot() == s);
    }

    // Lists of different lengths are a producer fault: cut to the common
    // length, never read past an end.
    void mismatchedListsAreCut()
    {
        const KEntityList e = fixture();
        // The lengths are 3, 1 and 2, so a single entry remains: e[0] with old word 1 and new word
        // 2. The two commands below have one empty list each and are cut to nothing, yet must
        // still run.
        KEntityStateChangedCommand states({e[0], e[1], e[2]}, {1u}, {2u, 3u}, QStringLiteral("s"));
        QCOMPARE(states.entities.size(), 1);
        states.redo();
        QCOMPARE(e[0]->state, 2u);
        states.undo();
        QCOMPARE(e[0]->state, 1u);
        KEntityOrderChangedCommand orders({e[0]}, {}, {4}, QStringLiteral("o"));
        orders.redo();
        orders.undo();
        QCOMPARE(orders.entities.size(), 0);
        KEntityCraftChangedCommand crafts({}, {KCraftMap()}, {KCraftMap()}, QStringLiteral("c"));
        crafts.redo();
        QCOMPARE(crafts.oldCrafts.size(), 0);
    }

    // Null handles and entities the document does not hold change nothing.
    void nullsAndStrangers()
    {
        const KEntityList e = fixture();
        const KEntityHandle stranger = makeEntity<KEntityLine>(0, 0, 1, 1);
        QUndoStack stack;
        // Neither the null nor the stranger can be removed and the null cannot be added, so the
        // push leaves 4 entities. The undo adds the old side without asking whether it was ever
        // there, which makes 5.
        stack.push(new KModifyEntityCommand({KEntityHandle(), stranger}, {KEntityHandle()}, QStringLiteral("x")));
        QCOMPARE(doc()->entityCount(), 4);
        stack.undo();
        QCOMPARE(doc()->entityCount(), 5); // the stranger is "put back"
        auto *twice = new KEntityDeleteCommand({KEntityHandle(), stranger, stranger}, QStringLiteral("d"));
        QCOMPARE(twice->entities, KEntityList({stranger}));
        // Pushing after an undo discards the undone modify command, so the delete is now the first
        // on the stack. With the state command pushed on top, the two undos below reach back to
        // before the delete and restore 5 entities.
        stack.push(twice);
        QCOMPARE(doc()->entityCount(), 4);
        stack.push(new KEntityStateChangedCommand({KEntityHandle()}, {1u}, {2u}, QStringLiteral("s")));
        stack.undo();
        stack.undo();
        QCOMPARE(doc()->entityCount(), 5);
        QMap<KEntityHandle, int> withNull;
        withNull.insert(KEntityHandle(), 3);
        // The null key stands only in the old map and would count as removed by the key rule of
        // the sort, but it is left out of the set, so redo and undo find nothing to do.
        KEntityNormalSortCommand sort(withNull, {}, QStringLiteral("n"));
        QVERIFY(sort.removedEntities.isEmpty());
        sort.redo();
        sort.undo();
        QCOMPARE(doc()->entityCount(), 5);
    }
};

// Supplies main() for this test program. The class with Q_OBJECT is defined in a source file, not
// a header, so the generated .moc file has to be included after it, or its meta-object code would
// be missing when linking.
QTEST_MAIN(TestUndoCommand)
#include "test_undocommand.moc"
