// The drawing document: entity store, change marking, cut order, spatial
// queries, copy buffer, imported layer names and DXF colour numbers.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Checks the drawing document by running its operations and comparing what it then holds and
// answers with expected lists, with a second document driven entry by entry, or with a plain scan
// over entity extents. Data functions supply rows, and their partner slot fetches one row per run.
// Some cases build a scratch document on the stack, while those about marking and kept indexes use
// the long-lived documents. These, the user settings, the frozen-layer table and the queue reset
// hook are process-wide state, so cleanup() puts them back after each run. Random cases use fixed
// seeds, so a failing run can be repeated.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The default layer is 1 because layer 0 is left out of the cut order, so an entity built without
// a layer counts as one to cut. The order number is written straight into the entity, and calls
// that sort for cutting overwrite it later.
KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1, int order = 0)
{
    KEntityHandle e = makeEntity<KEntityLine>(x1, y1, x2, y2);
    e->setLayer(layer, false);
    e->order = order;
    return e;
}

// Compares by entity identity, not by geometry. Being a set, the result hides both the order and
// repeated entries, so a case where the number of hits matters also checks the size or builds a
// multiset. The pointers are borrowed and stay usable only while some handle keeps the entities
// alive.
std::set<KEntity *> handlesOf(const std::vector<KEntityIndexEntry> &entries)
{
    std::set<KEntity *> out;
    for (const KEntityIndexEntry &entry : entries)
        out.insert(entry.second.data());
    return out;
}

// The first three flags are the ones a marking lowers, the last is the one it raises. Setting them
// to true, true, true, false therefore makes any marking visible. Call it before creating signal
// spies, or its own changes are counted too.
void setFlags(bool vision, bool allowBreakpoint, bool locating, bool changed)
{
    KUserSetting *s = KUserSetting::instance();
    s->setIsAlreadyDoVision(vision);
    s->setIsAllowBreakPointCut(allowBreakpoint);
    s->setIsBreakPointLocating(locating);
    s->setIsChangeEntitys(changed);
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and treats a slot ending in
// _data as the row source for the slot of the same name without that ending.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void emptyDocument();
    void addRemoveClear();
    void refusesNullAndNonFinite();
    void removeAfterExtentsChanged();
    void longLivedDocuments();

    void changeMarking_data();
    void changeMarking();
    void markingOrder();
    void scratchDocumentNeverMarks();

    void orderedEntities_data();
    void orderedEntities();
    void orderedSelectedAndFrozen();
    void markerEntitiesByOrder();

    void queries_data();
    void queries();
    void segmentQuery();
    void pathIndexes();
    void bulkAddMatchesSingleAdds();
    void replaceMatchesSingleSteps_data();
    void replaceMatchesSingleSteps();
    void moveOfEveryEntryMatchesSingleSteps_data();
    void moveOfEveryEntryMatchesSingleSteps();
    void randomOperationsAgainstBruteForce();
    void keptIndexComesBackOnlyForTheExactReverse_data();
    void keptIndexComesBackOnlyForTheExactReverse();

    void copyBuffer();
    void layerIndexForName();
    void dxfColorIndex_data();
    void dxfColorIndex();
};

// Qt Test runs this after each test function, once per data row, and also after a failed check has
// returned early. Cases may therefore leave documents filled and flags changed without tidying up
// themselves.
void TestDocument::cleanup()
{
    for (int i = 0; i < KDocument::documentCount; ++i)
        KDocument::document(i)->clear(false);
    // The hooks installed by the cases are lambdas that capture local variables by reference. Left
    // in place, the next marking would write into a stack frame that has already gone.
    KDocument::setCutPathQueueReset(nullptr);
    KDocument::setCurrentIndex(0);
    for (int i = 0; i < VxStatic::layerCount; ++i)
        VxStatic::layerFrozen[i] = false;
    setFlags(false, false, false, false);
}

void TestDocument::emptyDocument()
{
    // A document built directly is not long-lived, which the last check confirms. The large box
    // used below runs from -1e9 to 1e9 on both axes, since QRectF takes a width and height, not a
    // second corner.
    KDocument doc;
    QCOMPARE(doc.entityCount(), 0);
    QVERIFY(doc.entities().isEmpty());
    QVERIFY(doc.selectedEntities().isEmpty());
    QCOMPARE(doc.selectedCount(), 0);
    QVERIFY(doc.orderedEntities().isEmpty());
    QVERIFY(doc.orderedSelectedEntities().isEmpty());
    QCOMPARE(doc.cutEntityCount(), 0);
    QVERIFY(doc.markerEntities().isEmpty());
    QVERIFY(doc.queryEntities(QRectF(-1e9, -1e9, 2e9, 2e9)).empty());
    QVERIFY(doc.queryPathIndex(QRectF(-1e9, -1e9, 2e9, 2e9)).empty());
    QVERIFY(doc.queryEntities(QPointF(0, 0), QPointF(10, 10)).empty());
    QCOMPARE(doc.cutPathIndex().size(), std::size_t(0));
    QCOMPARE(doc.undoIndex, 0);
    QVERIFY(!doc.isLongLived());
}

void TestDocument::addRemoveClear()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 10, 0);
    // The fifth argument puts b on layer 0. It is stored like the others but is not counted for
    // cutting, so the entries a, b, a give an entity count of 3 and a cut count of 2.
    const KEntityHandle b = line(0, 5, 10, 5, 0);
    QVERIFY(doc.addEntity(a, false));
    QVERIFY(doc.addEntity(b, false));
    QVERIFY(doc.addEntity(a, false)); // no duplicate check: two entries
    QCOMPARE(doc.entityCount(), 3);
    QCOMPARE(doc.entities().count(a), 2);
    QCOMPARE(doc.cutEntityCount(), 2); // b is on layer 0

    // One call takes out one entry, not every entry of that entity: the count goes from 3 to 2 to
    // 1, and the third call finds nothing and returns false.
    QVERIFY(doc.removeEntity(a, false));
    QCOMPARE(doc.entityCount(), 2);
    QVERIFY(doc.removeEntity(a, false));
    QVERIFY(!doc.removeEntity(a, false)); // no longer in the document
    QCOMPARE(doc.entityCount(), 1);

    KDocument other;
    QVERIFY(!other.removeEntity(b, false));
    QVERIFY(!doc.removeEntity(KEntityHandle(), false));

    doc.setCopyEntities({b});
    doc.layerNames.insert(QStringLiteral("cut"), 1);
    doc.loadedEntities.append(b);
    doc.rebuildPathIndex();
    // Clearing empties the entity set and nothing else. The path index still holds its entry for
    // b, and the copy buffer, the layer names and the loaded entities keep their one item each.
    doc.clear(false);
    QCOMPARE(doc.entityCount(), 0);
    QCOMPARE(doc.pathIndex.size(), std::size_t(1));
    QCOMPARE(doc.copyEntities.size(), 1);
    QCOMPARE(doc.layerNames.size(), 1);
    QCOMPARE(doc.loadedEntities.size(), 1);
}

void TestDocument::refusesNullAndNonFinite()
{
    // A long-lived document is needed here, because a scratch document does not mark at all and
    // the flag checks would pass whatever the refusal did.
    KDocument *doc = KDocument::document(0);
    setFlags(true, true, true, false);
    QVERIFY(!doc->addEntity(KEntityHandle(), true));
    // A refusal changes nothing: no marking either.
    QVERIFY(KUserSetting::instance()->isAlreadyDoVision());
    QVERIFY(!KUserSetting::instance()->isChangeEntitys());

    const QList<KEntityHandle> bad = {line(kNaN, 0, 1, 1), line(0, 0, kInf, 1), line(-kInf, kNaN, 0, 0)};
    for (const KEntityHandle &e : bad) {
        e->minX = std::isfinite(e->minX) ? kNaN : e->minX; // whatever the kind made of it, force a bad extent
        QVERIFY(!doc->addEntity(e, false));
        QVERIFY(!doc->removeEntity(e, false));
    }
    // The bulk calls return how many entities went in. With none accepted they must not mark
    // either, although marking is asked for; the check of the change flag further down covers this
    // whole group of calls.
    QCOMPARE(doc->addEntities(bad + QList<KEntityHandle>{KEntityHandle()}, true), 0);
    QVector<KEntityHandle> handed(bad.begin(), bad.end());
    handed.append(KEntityHandle());
    QCOMPARE(doc->takeEntities(std::move(handed), true), 0);
    QCOMPARE(doc->takeEntities(QVector<KEntityHandle>(), true), 0);
    KDocument::EntryBatch refused;
    // The batch gets its own copy of each handle, so the list of bad entities stays intact.
    // Refusal happens on filing, which is why the batch is already empty before it is handed to
    // the document.
    for (const KEntityHandle &e : bad + QList<KEntityHandle>{KEntityHandle()})
        QVERIFY(!refused.add(KEntityHandle(e)));
    QCOMPARE(refused.size(), 0);
    QCOMPARE(doc->takeEntities(std::move(refused), true), 0);
    QCOMPARE(doc->takeEntities(KDocument::EntryBatch(), true), 0);
    // Room asked for that cannot be had, or less than none: a hint let go.
    for (int count : {-1, 0, std::numeric_limits<int>::max()}) {
        KDocument::EntryBatch hinted;
        hinted.reserve(count);
        QCOMPARE(hinted.size(), 0);
    }
    QCOMPARE(doc->entityCount(), 0);
    QVERIFY(!KUserSetting::instance()->isChangeEntitys());

    // Boxes with non-finite corners find nothing, in either index.
    doc->addEntity(line(0, 0, 1, 1), false);
    QVERIFY(doc->queryEntities(QRectF(kNaN, 0, 10, 10)).empty());
    QVERIFY(doc->queryEntities(entityBox(-kInf, -kInf, kInf, kInf)).empty());
    QVERIFY(doc->queryEntities(QPointF(kNaN, 0), QPointF(1, 1)).empty());
    // Huge corners are accepted as long as they are finite: -1e300 plus a width of 2e300 ends at
    // 1e300, so the box encloses the line. The infinite box above would enclose it as well, yet is
    // refused.
    QCOMPARE(doc->queryEntities(QRectF(-1e300, -1e300, 2e300, 2e300)).size(), std::size_t(1));
}

// An entry is filed under the extents its entity had when added, and removal looks it up by the
// extents the entity has now. Raising maxX from 10 to 20 makes the lookup miss, and putting 10
// back makes it succeed. Code that changes an entity has to remove it first, change it, and then
// add it again.
void TestDocument::removeAfterExtentsChanged()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 10, 0);
    doc.addEntity(a, false);
    const double added = a->maxX;
    a->maxX = added + 10;
    QVERIFY(!doc.removeEntity(a, false));
    QCOMPARE(doc.entityCount(), 1);
    a->maxX = added;
    QVERIFY(doc.removeEntity(a, false));
    QCOMPARE(doc.entityCount(), 0);
}

void TestDocument::longLivedDocuments()
{
    QVERIFY(KDocument::document(0));
    QVERIFY(KDocument::document(1));
    QVERIFY(KDocument::document(0) != KDocument::document(1));
    QVERIFY(KDocument::document(0)->isLongLived());
    QVERIFY(KDocument::document(1)->isLongLived());
    // This holds whatever ran earlier, because cleanup() sets the current index back to 0 after
    // each case.
    QCOMPARE(KDocument::currentDocument(), KDocument::document(0));
    QCOMPARE(KDocument::currentIndex(), 0);

    QVERIFY(KDocument::setCurrentIndex(1));
    QCOMPARE(KDocument::currentDocument(), KDocument::document(1));
    // The valid indexes are 0 and 1, so 2 is the first one past the end. A refused index leaves
    // the current one alone, which is why it is still 1 after the loop, and asking for such a
    // document gives null.
    for (int bad : {-1, 2, 1000, std::numeric_limits<int>::min()}) {
        QVERIFY(!KDocument::setCurrentIndex(bad));
        QCOMPARE(KDocument::document(bad), nullptr);
    }
    QCOMPARE(KDocument::currentIndex(), 1);
}

void TestDocument::changeMarking_data()
{
    QTest::addColumn<int>("operation"); // 0 add, 1 remove, 2 clear, 3 replace, 4 replace adding only
    QTest::addColumn<bool>("mark");
    // Five operations, each with and without marking, give ten rows. The numbers match the cases
    // of the switch in changeMarking(), where 4 falls to the default branch.
    for (int op = 0; op < 5; ++op) {
        const char *name[] = {"add", "remove", "clear", "replace", "replace adding"};
        QTest::addRow("%s marked", name[op]) << op << true;
        QTest::addRow("%s unmarked", name[op]) << op << false;
    }
}

void TestDocument::changeMarking()
{
    QFETCH(int, operation);
    QFETCH(bool, mark);
    KDocument *doc = KDocument::document(0);
    const KEntityHandle e = line(0, 0, 1, 1);
    // Added without marking, so that removing, clearing and replacing have an entry to work on
    // while the flags are still untouched.
    doc->addEntity(e, false);

    int resets = 0;
    KDocument::setCutPathQueueReset([&resets] { ++resets; });
    setFlags(true, true, true, false);
    KUserSetting *s = KUserSetting::instance();
    // The spies are created after setFlags(), so the counts hold only what the operation itself
    // emits. Each flag starts opposite to its marked value, so one marking gives exactly one
    // signal per watched flag.
    QSignalSpy changed(s, &KUserSetting::isChangeEntitysChanged);
    QSignalSpy vision(s, &KUserSetting::isAlreadyDoVisionChanged);

    switch (operation) {
    case 0: doc->addEntity(line(2, 2, 3, 3), mark); break;
    case 1: doc->removeEntity(e, mark); break;
    case 2: doc->clear(mark); break;
    case 3: doc->replaceEntities({e}, {line(2, 2, 3, 3)}, mark); break;
    default: doc->replaceEntities({}, {line(2, 2, 3, 3), line(4, 4, 5, 5)}, mark); break;
    }

    // One marking, however many entities a replacement touches.
    QCOMPARE(resets, mark ? 1 : 0);
    // The change flag follows the mark argument, and the three flags below are its inverse: a
    // marked operation ends with changed true and vision, break point cut and break point locating
    // false, while an unmarked one leaves them as setFlags() put them.
    QCOMPARE(s->isChangeEntitys(), mark);
    QCOMPARE(changed.count(), mark ? 1 : 0);
    QCOMPARE(s->isAlreadyDoVision(), !mark);
    QCOMPARE(s->isAllowBreakPointCut(), !mark);
    QCOMPARE(s->isBreakPointLocating(), !mark);
    QCOMPARE(vision.count(), mark ? 1 : 0);

    // Marking again emits nothing more: the flags only change when set.
    doc->clear(mark);
    QCOMPARE(changed.count(), mark ? 1 : 0);
    QCOMPARE(vision.count(), mark ? 1 : 0);
}

void TestDocument::markingOrder()
{
    // Adding clears the flags before the queue is reset; removing and
    // clearing reset the queue first.
    KDocument *doc = KDocument::document(1);
    QStringList seen;
    // The hook reads the vision flag at the moment of the reset, so the recorded text shows which
    // of the two came first: a flag still set means the queue was reset before the flags were
    // lowered.
    KDocument::setCutPathQueueReset([&seen] {
        seen << (KUserSetting::instance()->isAlreadyDoVision() ? QStringLiteral("reset, flag set")
                                                               : QStringLiteral("reset, flag clear"));
    });
    const KEntityHandle e = line(0, 0, 1, 1);
    // A marking lowers the vision flag, so it is raised again before each step. Without that,
    // every later entry would read as clear and the order could not be told.
    setFlags(true, false, false, false);
    doc->addEntity(e, true);
    setFlags(true, false, false, false);
    doc->removeEntity(e, true);
    setFlags(true, false, false, false);
    doc->clear(true);
    // A replacement that removes anything marks as a removal, one that only
    // adds as an addition.
    setFlags(true, false, false, false);
    // The document was cleared just before, so e is no longer held and nothing is actually taken
    // out. The step still marks as a removal: what counts is that an entity was asked out, not
    // that it was found.
    doc->replaceEntities({e}, {line(5, 5, 6, 6)}, true);
    setFlags(true, false, false, false);
    doc->replaceEntities({}, {e}, true);
    // The five entries belong, in order, to the add, the removal, the clear, the replacement that
    // names an entity to take out, and the replacement that only adds.
    QCOMPARE(seen, QStringList({"reset, flag clear", "reset, flag set", "reset, flag set", "reset, flag set",
                                "reset, flag clear"}));

    // Nothing asked of the index (empty lists, nulls, refused entities): no marking.
    seen.clear();
    setFlags(true, false, false, false);
    doc->replaceEntities({}, {}, true);
    doc->replaceEntities({KEntityHandle()}, {KEntityHandle(), line(kNaN, 0, 1, 1)}, true);
    QVERIFY(seen.isEmpty());
    QVERIFY(KUserSetting::instance()->isAlreadyDoVision());
    QVERIFY(!KUserSetting::instance()->isChangeEntitys());
}

void TestDocument::scratchDocumentNeverMarks()
{
    int resets = 0;
    KDocument::setCutPathQueueReset([&resets] { ++resets; });
    // All the flags a marking would change are set the other way round, so a single stray marking
    // by the preview document would show up in the checks at the end.
    setFlags(true, true, true, false);
    KDocument preview;
    const KEntityHandle e = line(0, 0, 1, 1);
    preview.addEntity(e, true);
    preview.addEntities({line(1, 1, 2, 2)}, true);
    preview.removeEntity(e, true);
    preview.clear(true);
    QCOMPARE(resets, 0);
    KUserSetting *s = KUserSetting::instance();
    QVERIFY(!s->isChangeEntitys());
    QVERIFY(s->isAlreadyDoVision());
    QVERIFY(s->isAllowBreakPointCut());
    QVERIFY(s->isBreakPointLocating());
}

void TestDocument::orderedEntities_data()
{
    QTest::addColumn<QList<int>>("orders");
    QTest::addColumn<QList<int>>("layers");
    // Expected: the index (into orders) of each entity in cut order; -1 means
    // "either of the equal ones".
    QTest::addColumn<QList<int>>("expected");
    // Order 2 comes first, so index 2 leads, and the two entities numbered 5 follow in either
    // order. Rows may hold one group of equal numbers only, because the check in orderedEntities()
    // compares each -1 with the first -1.
    QTest::newRow("5 5 2") << QList<int>{5, 5, 2} << QList<int>{1, 1, 1} << QList<int>{2, -1, -1};
    QTest::newRow("7 3 3 12") << QList<int>{7, 3, 3, 12} << QList<int>{1, 2, 3, 19} << QList<int>{-1, -1, 0, 3};
    QTest::newRow("layer 0 left out") << QList<int>{1, 2, 3} << QList<int>{0, 4, 0} << QList<int>{1};
    // The extreme values catch a comparison that subtracts the numbers, as the difference between
    // the largest and the smallest int does not fit in an int. Expected is plain ascending order:
    // the minimum, -5, 0, the maximum.
    QTest::newRow("negative and huge numbers")
        << QList<int>{std::numeric_limits<int>::max(), -5, 0, std::numeric_limits<int>::min()}
        << QList<int>{1, 1, 1, 1} << QList<int>{3, 1, 2, 0};
    QTest::newRow("all on layer 0") << QList<int>{1, 2} << QList<int>{0, 0} << QList<int>{};
}

void TestDocument::orderedEntities()
{
    QFETCH(QList<int>, orders);
    QFETCH(QList<int>, layers);
    QFETCH(QList<int>, expected);
    KDocument doc;
    KEntityList made;
    for (int i = 0; i < orders.size(); ++i) {
        made << line(i, 0, i + 1, 1, layers[i], orders[i]);
        doc.addEntity(made.last(), false);
    }
    // This call rewrites the order numbers of the entities it returns. The checks below therefore
    // look up the original numbers in the row's own list, not in the entities.
    const KEntityList ordered = doc.orderedEntities();
    QCOMPARE(ordered.size(), expected.size());
    QCOMPARE(doc.cutEntityCount(), expected.size());
    QCOMPARE(doc.entityCount(), orders.size());
    for (int k = 0; k < ordered.size(); ++k) {
        // Cut numbers are made consecutive from 1. For the row 7, 3, 3, 12 the entities end up
        // numbered 3, then 1 and 2 for the equal pair, then 4. As no two are equal afterwards, a
        // repeated call has only one possible result.
        QCOMPARE(ordered[k]->order, k + 1);
        // For a -1 it is enough that the entity found here had the same original number as the one
        // at the first -1 position, because the order among equal numbers is not promised.
        if (expected[k] >= 0)
            QCOMPARE(ordered[k], made[expected[k]]);
        else
            QCOMPARE(orders[made.indexOf(ordered[k])], orders[made.indexOf(ordered[expected.indexOf(-1)])]);
    }
    // Layer 0 entities keep their numbers.
    for (int i = 0; i < made.size(); ++i)
        if (layers[i] == 0)
            QCOMPARE(made[i]->order, orders[i]);
    // A second call gives the same order.
    QCOMPARE(doc.orderedEntities(), ordered);
}

void TestDocument::orderedSelectedAndFrozen()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 1, 1, 1, 30);
    const KEntityHandle b = line(0, 0, 1, 1, 2, 10);
    const KEntityHandle c = line(0, 0, 1, 1, 3, 20);
    for (const KEntityHandle &e : {a, b, c}) {
        e->setState(KEntity::SelectedState, true);
        doc.addEntity(e, false);
    }
    QCOMPARE(doc.selectedCount(), 3);
    // The numbers 30, 10 and 20 sort to b, c, a, which are renumbered 1, 2 and 3.
    QCOMPARE(doc.orderedSelectedEntities(), (KEntityList{b, c, a}));
    // Freezing a layer takes its entities out of the selection answers without touching their
    // selected state or their place in the document. The list is computed again on each call, so
    // the change takes effect at once.
    VxStatic::layerFrozen[3] = true; // c's layer: not selectable
    QCOMPARE(doc.selectedCount(), 2);
    QCOMPARE(doc.selectedEntities().count(c), 0);
    QCOMPARE(doc.orderedSelectedEntities(), (KEntityList{b, a}));
    QCOMPARE(c->order, 2); // still renumbered with the others
}

void TestDocument::markerEntitiesByOrder()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 1, 1, 0, 9);
    const KEntityHandle b = line(0, 0, 1, 1, 1, 4);
    const KEntityHandle c = line(0, 0, 1, 1, 1, 1);
    a->setState(KEntity::MarkerState, true);
    b->setState(KEntity::MarkerState, true);
    for (const KEntityHandle &e : {a, b, c})
        doc.addEntity(e, false);
    // Marker entities are listed whatever their layer: a is on layer 0 and still appears, after b
    // because 9 is greater than 4. The third entity has the lowest number but no marker state, so
    // it is left out.
    QCOMPARE(doc.markerEntities(), (KEntityList{b, a}));
    QCOMPARE(a->order, 9); // not renumbered
    QCOMPARE(b->order, 4);
}

void TestDocument::queries_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QList<int>>("hits");
    // Entities: 0 the line (0,0)-(10,0); 1 the point (20, 20); 2 the line (5,5)-(6,30).
    QTest::newRow("all") << QRectF(-100, -100, 200, 200) << QList<int>{0, 1, 2};
    // The box spans x from 10 to 15 and y from -1 to 0, so it shares just the point (10, 0) with
    // the line. Touching counts as a hit.
    QTest::newRow("touching the end") << QRectF(10, -1, 5, 1) << QList<int>{0};
    QTest::newRow("5-px box at the point") << QRectF(17.5, 17.5, 5, 5) << QList<int>{1};
    // Hits are decided by extents, not by the drawn line. The box ends at x = 5, the left edge of
    // the third entity's extents, while at y = 20 the line itself is already at x = 5.6.
    QTest::newRow("touching from the left") << QRectF(2, 20, 3, 1) << QList<int>{2};
    QTest::newRow("between") << QRectF(11, 1, 3, 3) << QList<int>{};
    QTest::newRow("zero-size box on a line") << QRectF(5, 0, 0, 0) << QList<int>{0};
    // A negative width and height are turned round before the search: this is the box with x from
    // 5 to 15 and y from -2 to 2, which covers the right half of the first line.
    QTest::newRow("inverted rectangle") << QRectF(15, 2, -10, -4) << QList<int>{0};
    QTest::newRow("far away") << QRectF(1e12, 1e12, 1, 1) << QList<int>{};
}

void TestDocument::queries()
{
    QFETCH(QRectF, box);
    QFETCH(QList<int>, hits);
    KDocument doc;
    const KEntityList made = {line(0, 0, 10, 0), makeEntity<KEntityPoint>(20, 20), line(5, 5, 6, 30)};
    for (const KEntityHandle &e : made)
        doc.addEntity(e, false);
    std::set<KEntity *> expected;
    for (int i : hits)
        expected.insert(made[i].data());
    const std::vector<KEntityIndexEntry> found = doc.queryEntities(box);
    // The size is compared as well, since the set built on the next line would hide an entity
    // reported twice.
    QCOMPARE(found.size(), std::size_t(hits.size()));
    QVERIFY(handlesOf(found) == expected);
    // The path index answers the same once it is keyed by the extents.
    doc.rebuildPathIndexWith([](const KEntityHandle &e) { return entityExtentsBox(*e); }, made);
    QVERIFY(handlesOf(doc.queryPathIndex(box)) == expected);
}

void TestDocument::segmentQuery()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 10, 1);
    const KEntityHandle b = line(20, 20, 30, 30);
    doc.addEntity(a, false);
    doc.addEntity(b, false);
    QVERIFY(handlesOf(doc.queryEntities(QPointF(-5, 0.5), QPointF(5, 0.5))) == std::set<KEntity *>{a.data()});
    QVERIFY(handlesOf(doc.queryEntities(QPointF(-5, -5), QPointF(40, 40))).size() == 2);
    // The vertical segment at x = 15 runs through the gap between the two entities: the extents of
    // the first end at x = 10 and those of the second begin at x = 20.
    QVERIFY(doc.queryEntities(QPointF(15, 0), QPointF(15, 10)).empty());
    // A zero-length segment is a point.
    QVERIFY(handlesOf(doc.queryEntities(QPointF(25, 25), QPointF(25, 25))) == std::set<KEntity *>{b.data()});
}

void TestDocument::pathIndexes()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 10, 0);
    const KEntityHandle b = makeEntity<KEntityCircle>(50, 50, 5, 0.0, false);
    doc.addEntity(a, false);
    doc.addEntity(b, false);

    doc.rebuildPathIndex();
    QCOMPARE(doc.pathIndex.size(), std::size_t(2));
    // The circle is found through its box. The corner of the search area nearest to the centre is
    // (45.5, 45.5), about 6.4 away and so outside the radius of 5, but it lies inside the square
    // from 45 to 55.
    QVERIFY(handlesOf(doc.queryPathIndex(QRectF(44, 44, 1.5, 1.5))) == std::set<KEntity *>{b.data()});

    // Keyed by the caller's boxes; non-finite boxes and null handles are left out.
    doc.rebuildPathIndexWith(
        [&](const KEntityHandle &e) {
            return e == a ? entityBox(100, 100, 101, 101) : entityBox(kNaN, 0, 1, 1);
        },
        {a, b, KEntityHandle()});
    QCOMPARE(doc.pathIndex.size(), std::size_t(1));
    // The line really lies here, but the path index was told to file it at (100, 100), so only a
    // search there finds it. The box function alone decides where an entry sits.
    QVERIFY(doc.queryPathIndex(QRectF(0, 0, 10, 10)).empty());
    QCOMPARE(doc.queryPathIndex(QRectF(100.5, 100.5, 1, 1)).size(), std::size_t(1));
    // The path index is not touched by the entity set.
    doc.clear(false);
    QCOMPARE(doc.pathIndex.size(), std::size_t(1));
    // An empty box function empties it.
    doc.rebuildPathIndexWith({}, {a});
    QCOMPARE(doc.pathIndex.size(), std::size_t(0));

    doc.addEntity(a, false);
    doc.addEntity(b, false);
    // This builds an index of its own from the entities and hands it back. The document's path
    // index, emptied just above, stays empty.
    const KEntityIndex separate = doc.cutPathIndex();
    QCOMPARE(separate.size(), std::size_t(2));
    QCOMPARE(doc.pathIndex.size(), std::size_t(0));
}

void TestDocument::bulkAddMatchesSingleAdds()
{
    KDocument bulk;
    KDocument single;
    KEntityList made;
    // Short lines on a grid of 37 columns: 13 full rows and 19 more in the last. Each covers half
    // a cell, so neighbours do not touch and the small search boxes below pick out distinct
    // groups.
    for (int i = 0; i < 500; ++i)
        made << line(i % 37, i / 37, i % 37 + 0.5, i / 37 + 0.5);
    QCOMPARE(bulk.addEntities(made, false), made.size());
    for (const KEntityHandle &e : made)
        single.addEntity(e, false);
    // Bulk again into a filled index.
    QCOMPARE(bulk.addEntities({made.first()}, false), 1);
    single.addEntity(made.first(), false);
    QCOMPARE(bulk.entityCount(), single.entityCount());
    for (const QRectF &r : {QRectF(3, 3, 2, 2), QRectF(0, 0, 0.1, 0.1), QRectF(36, 12, 5, 5)})
        QVERIFY(handlesOf(bulk.queryEntities(r)) == handlesOf(single.queryEntities(r)));
    // One removal per listed entity leaves a single entry, because the first line went into the
    // bulk document twice.
    for (const KEntityHandle &e : made)
        QVERIFY(bulk.removeEntity(e, false));
    QCOMPARE(bulk.entityCount(), 1);
    QCOMPARE(bulk.addEntities({}, false), 0);

    // A vector handed over: the same entries, the refused ones left out.
    KDocument taken;
    QVector<KEntityHandle> handed(made.begin(), made.end());
    // The vector now has 502 handles, of which the null and the non-finite line are refused, so
    // 500 go in. They sit in the middle to show that the handles after a refused one are still
    // taken.
    handed.insert(7, KEntityHandle());
    handed.insert(99, line(kNaN, 0, 1, 1));
    QCOMPARE(taken.takeEntities(std::move(handed), false), made.size());
    // The single document holds the first line twice and this one holds it once. The answers still
    // compare equal because handlesOf() merges repeats.
    for (const QRectF &r : {QRectF(3, 3, 2, 2), QRectF(0, 0, 0.1, 0.1), QRectF(36, 12, 5, 5)})
        QVERIFY(handlesOf(taken.queryEntities(r)) == handlesOf(single.queryEntities(r)));
    QCOMPARE(taken.entityCount(), made.size());

    // The same through a batch filed entity by entity.
    KDocument batched;
    KDocument::EntryBatch batch;
    for (int i = 0; i < made.size(); ++i) {
        if (i == 7)
            QVERIFY(!batch.add(KEntityHandle()));
        QVERIFY(batch.add(KEntityHandle(made[i])));
    }
    QCOMPARE(batched.takeEntities(std::move(batch), false), made.size());
    // Handing over a batch empties it, so it no longer holds entries that now belong to the
    // document.
    QCOMPARE(batch.size(), 0);
    for (const QRectF &r : {QRectF(3, 3, 2, 2), QRectF(0, 0, 0.1, 0.1), QRectF(36, 12, 5, 5)})
        QVERIFY(handlesOf(batched.queryEntities(r)) == handlesOf(single.queryEntities(r)));
    QCOMPARE(batched.entityCount(), made.size());
}

void TestDocument::replaceMatchesSingleSteps_data()
{
    QTest::addColumn<int>("held");      // entities in the document before
    QTest::addColumn<int>("removing");  // of them, how many are asked out
    QTest::addColumn<int>("adding");    // new entities asked in
    QTest::addColumn<bool>("packed");   // the replacement is large enough to rebuild the index
    // The sizes are picked for the two ways a replacement can run: 12 out and 9 in against 3000
    // held is updated in place, whereas 700 in against an empty index is rebuilt.
    QTest::addRow("few in a large index") << 3000 << 12 << 9 << false;
    QTest::addRow("every entity replaced") << 3000 << 3000 << 3000 << true;
    QTest::addRow("many removed, nothing added") << 2500 << 1800 << 0 << true;
    QTest::addRow("many added to a small index") << 300 << 0 << 2500 << true;
    QTest::addRow("into an empty index") << 0 << 0 << 700 << true;
    QTest::addRow("everything removed") << 600 << 600 << 0 << true;
}

void TestDocument::replaceMatchesSingleSteps()
{
    // A replacement gives what removing the one list and then adding the
    // other entry by entry gives, on either path: the same entries, the same
    // count of removals, the same query answers (checked against a scan).
    // The lists carry what callers may hand over: repeats, nulls, entities
    // the document does not hold, held twice, moved since they were added,
    // with non-finite extents, and entities in both lists.
    QFETCH(int, held);
    QFETCH(int, removing);
    QFETCH(int, adding);
    QFETCH(bool, packed);
    // Guards the rows themselves. If the limit for rebuilding moves, this fails at once, instead
    // of letting rows quietly run the other path from the one they are meant to cover.
    QCOMPARE(KDocument::bulkRebuildAt(std::size_t(removing + adding), std::size_t(held)), packed);

    QRandomGenerator rng(quint32(held * 31 + removing * 7 + adding));
    auto randomLine = [&rng] {
        const double x = rng.bounded(400.0) - 200.0, y = rng.bounded(400.0) - 200.0;
        return line(x, y, x + rng.bounded(20.0), y + rng.bounded(20.0));
    };
    KEntityList before;
    for (int i = 0; i < held; ++i)
        before << randomLine();
    if (held > 0)
        before << before.first() << before.at(held - 1); // both held twice
    KDocument bulk, single;
    bulk.addEntities(before, false);
    for (const KEntityHandle &e : before)
        single.addEntity(e, false);

    KEntityList removed = before.mid(0, removing);
    KEntityList added;
    for (int i = 0; i < adding; ++i)
        added << randomLine();
    removed << KEntityHandle() << randomLine(); // a null and an entity not held
    if (held > 0) {
        // The first entity has two entries and is asked out at least three times here. The surplus
        // requests must do nothing and must not be counted as removals.
        removed << before.first() << before.first() << before.first(); // more than held
        if (removing < held)
            removed << before.at(held - 1); // asked out once: one of its two entries stays
    }
    if (removing > 2) {
        removed << removed.at(1); // asked out twice, held once
        added << removed.at(2);   // out, then in again
    }
    KEntityHandle moved;
    // The margin of 2 keeps this entity clear of the part already asked out and apart from the
    // last one, which is held twice. It is therefore named once in the list, and its changed
    // extents are the one reason it stays.
    if (held > removing + 2) {
        moved = before.at(held - 2); // its extents changed after it was added: stays
        removed << moved;
    }
    // Built with good coordinates and spoiled afterwards, then put in both lists: it cannot be
    // found for removal and is refused on adding.
    KEntityHandle bad = line(0, 0, 1, 1);
    bad->maxY = kNaN;
    removed << bad;
    added << KEntityHandle() << bad;
    if (adding > 0)
        added << added.first(); // added twice: two entries

    // The old value is kept so that the extents can be put back after both documents have done
    // their work. Both must see the changed extents while removing, whereas the scan and the final
    // removals need the ones the entry was filed under.
    const double movedMaxX = moved ? moved->maxX : 0.0;
    if (moved)
        moved->maxX += 5;
    int removedSingly = 0;
    for (const KEntityHandle &e : removed)
        if (e)
            removedSingly += single.removeEntity(e, false) ? 1 : 0;
    for (const KEntityHandle &e : added)
        if (e)
            single.addEntity(e, false);
    QCOMPARE(bulk.replaceEntities(removed, added, false), removedSingly);
    if (moved)
        moved->maxX = movedMaxX;

    // Multisets, because how often an entity is held matters here as much as whether it is held.
    std::multiset<KEntity *> inBulk, inSingle;
    for (const KEntityHandle &e : bulk.entities())
        inBulk.insert(e.data());
    for (const KEntityHandle &e : single.entities())
        inSingle.insert(e.data());
    QVERIFY(inBulk == inSingle);
    QCOMPARE(bulk.entityCount(), int(inSingle.size()));
    if (moved)
        QCOMPARE(int(inBulk.count(moved.data())), 1);
    // This holds in each row with entities: either the short list asks the last one out by a
    // separate line, or the list covers the whole document and names it once. Both take one of its
    // two entries.
    if (held > 0)
        QCOMPARE(int(inBulk.count(before.at(held - 1).data())), 1);

    const KEntityList model = single.entities();
    for (int q = 0; q < 40; ++q) {
        const QRectF box(rng.bounded(500.0) - 250.0, rng.bounded(500.0) - 250.0, rng.bounded(120.0),
                         rng.bounded(120.0));
        std::multiset<KEntity *> expected, got;
        // The expected answer comes from testing every remaining entity against the box, without
        // any index, so an error shared by both documents' indexes would still be noticed.
        for (const KEntityHandle &e : model)
            if (boost::geometry::intersects(entityExtentsBox(*e), entityBox(box)))
                expected.insert(e.data());
        for (const KEntityIndexEntry &entry : bulk.queryEntities(box))
            got.insert(entry.second.data());
        QVERIFY2(got == expected, qPrintable(QStringLiteral("query %1").arg(q)));
    }
    // Every entry left can be removed again by its own extents.
    for (const KEntityHandle &e : model)
        QVERIFY(bulk.removeEntity(e, false));
    QCOMPARE(bulk.entityCount(), 0);
}

void TestDocument::moveOfEveryEntryMatchesSingleSteps_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QString>("odd"); // what spoils the plain move of every entry, if anything
    QTest::addColumn<bool>("walkOrder"); // the lists name the entities in the index's walk order
    // Eleven variations with two vectors each, plus the far move and the zero move, make 24 rows
    // for each list order and 48 in all.
    for (const bool walkOrder : {false, true}) {
        const char *order = walkOrder ? "walk order" : "insertion order";
        for (const char *odd : {"nothing", "one moved by another vector", "one grown", "one not held asked out",
                                "one held twice", "one named twice", "two swapped", "the first two swapped",
                                "the last two swapped", "one whose extents changed", "a null"}) {
            QTest::addRow("(1, 0), %s, %s", odd, order) << 1.0 << 0.0 << QString(odd) << walkOrder;
            QTest::addRow("(0.1, -0.3), %s, %s", odd, order) << 0.1 << -0.3 << QString(odd) << walkOrder;
        }
        // At 1e9 neighbouring doubles are about 1.2e-7 apart, so the moved coordinates lose low
        // digits. Entries must still be found and removed by the extents of the copies as they
        // came out, rounding included.
        QTest::addRow("(1e9, -1e9), nothing, %s", order) << 1e9 << -1e9 << QString("nothing") << walkOrder;
        QTest::addRow("(0, 0), nothing, %s", order) << 0.0 << 0.0 << QString("nothing") << walkOrder;
    }
}

void TestDocument::moveOfEveryEntryMatchesSingleSteps()
{
    // Every entity replaced by its own moved copy (a translate of the whole
    // drawing) gives what removing and adding entry by entry gives: the
    // same entries, the same count, the same query answers (against a
    // scan), every entry removable by its extents; and the undo step's
    // exact reverse brings the first entries back.
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QString, odd);
    QFETCH(bool, walkOrder);
    QRandomGenerator rng(7);
    KEntityList before;
    for (int i = 0; i < 1500; ++i) {
        const double x = rng.bounded(400.0) - 200.0, y = rng.bounded(400.0) - 200.0;
        before << line(x, y, x + rng.bounded(20.0), y + rng.bounded(20.0));
    }
    // What the document holds can differ from what the step names: in insertion order the doubled
    // entity is held twice but asked out once, so one entry of it remains. In walk order the list
    // is read back from the document and names both entries.
    KEntityList held = before;
    if (odd == "one held twice")
        held << before.at(7);
    KDocument &doc = *KDocument::document(1);
    doc.clear(false);
    KDocument single;
    doc.addEntities(held, false);
    for (const KEntityHandle &e : held)
        single.addEntity(e, false);
    if (walkOrder)
        before = doc.entities();

    // The lists are paired by position: entry i of the second is the moved copy of entry i of the
    // first. The variations below break this pairing, or the shared vector, at one place.
    KEntityList removed = before;
    KEntityList added;
    for (const KEntityHandle &e : before)
        added << e->translated(dx, dy);
    KEntityHandle changed;
    if (odd == "one moved by another vector")
        added[5] = before.at(5)->translated(dx + 3.0, dy);
    else if (odd == "one grown")
        added[6] = line(before.at(6)->minX + dx, before.at(6)->minY + dy, before.at(6)->maxX + dx + 2.0,
                        before.at(6)->maxY + dy);
    else if (odd == "one not held asked out") {
        removed << line(1, 1, 2, 2);
        added << line(3, 3, 4, 4);
    } else if (odd == "one named twice")
        removed[8] = before.at(9);
    else if (odd.endsWith("two swapped")) {
        // In the middle, at the start (no entry matched before) and at the
        // end (every entry but one matched before) of the walk.
        const int at = odd == "two swapped" ? 11 : odd == "the first two swapped" ? 0 : removed.size() - 2;
        // Both lists are swapped at the same place, so each entity still stands beside its own
        // copy. Only the order differs, and the same result and the same way back are expected.
        removed.swapItemsAt(at, at + 1);
        added.swapItemsAt(at, at + 1);
    } else if (odd == "one whose extents changed") {
        // Its copy moves the changed extents alike, so that only the box
        // it was added with tells it apart.
        changed = before.at(10);
        added[10] = line(changed->minX + dx, changed->minY + dy, changed->maxX + 5 + dx, changed->maxY + dy);
    } else if (odd == "a null") {
        removed << KEntityHandle();
        added << KEntityHandle();
    }
    const double changedMaxX = changed ? changed->maxX : 0.0;
    if (changed)
        changed->maxX += 5;
    int removedSingly = 0;
    for (const KEntityHandle &e : removed)
        if (e)
            removedSingly += single.removeEntity(e, false) ? 1 : 0;
    for (const KEntityHandle &e : added)
        if (e)
            single.addEntity(e, false);
    // Only the address matters: it tells the document whose step an index is kept for. The
    // variable has to outlive the calls that use it, while its value plays no part.
    int keeper = 0;
    QCOMPARE(doc.replaceEntities(removed, added, false, &keeper), removedSingly);
    if (changed)
        changed->maxX = changedMaxX;

    // First compares the entries held, counting repeats, then the answers to 60 random boxes and
    // two shifted forms of each, 180 queries in all. The generator is captured by reference, so
    // each call goes on with new boxes.
    const auto matches = [&rng](const KDocument &d, const KEntityList &model) {
        std::multiset<KEntity *> got, expected;
        for (const KEntityHandle &e : d.entities())
            got.insert(e.data());
        for (const KEntityHandle &e : model)
            expected.insert(e.data());
        if (got != expected)
            return false;
        for (int q = 0; q < 60; ++q) {
            const QRectF box(rng.bounded(500.0) - 250.0, rng.bounded(500.0) - 250.0, rng.bounded(120.0),
                             rng.bounded(120.0));
            for (const QRectF &b : {box, box.translated(1.0, 0.0), box.translated(0.1, -0.3)}) {
                std::multiset<KEntity *> inBox, found;
                for (const KEntityHandle &e : model)
                    if (boost::geometry::intersects(entityExtentsBox(*e), entityBox(b)))
                        inBox.insert(e.data());
                for (const KEntityIndexEntry &entry : d.queryEntities(b))
                    found.insert(entry.second.data());
                if (found != inBox)
                    return false;
            }
        }
        return true;
    };
    QVERIFY(matches(doc, single.entities()));
    // These variations name exactly what is held, once each, so the step can be kept for its
    // reverse. Swapping the two lists then undoes it and removes as many entries as the step
    // added.
    if (odd == "nothing" || odd.endsWith("two swapped")) {
        // The way back puts the first entries back.
        QVERIFY(doc.keepsIndexFor(&keeper));
        QCOMPARE(doc.replaceEntities(added, removed, false, &keeper), before.size());
        QVERIFY(matches(doc, before));
    }
    doc.clear(false);
    // Every entry of the moved index can be removed again by its extents.
    doc.addEntities(held, false);
    if (changed)
        changed->maxX += 5;
    doc.replaceEntities(removed, added, false);
    if (changed)
        changed->maxX = changedMaxX;
    for (const KEntityHandle &e : single.entities())
        QVERIFY(doc.removeEntity(e, false));
    QCOMPARE(doc.entityCount(), 0);
}

void TestDocument::keptIndexComesBackOnlyForTheExactReverse_data()
{
    // What happens between a kept step and its reverse; whether the reverse
    // may put the kept index back (otherwise it rebuilds).
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("replaced"); // of 600 held, how many the step moves
    QTest::addColumn<bool>("restores");
    // 600 moves the entire content and 300 just half, so that a kept index is also tried where
    // entries outside the step have to survive it.
    for (int replaced : {600, 300}) {
        QTest::addRow("nothing, %d", replaced) << "nothing" << replaced << true;
        QTest::addRow("an entity added, %d", replaced) << "add" << replaced << false;
        QTest::addRow("several added at once, %d", replaced) << "addMany" << replaced << false;
        QTest::addRow("an entity removed and added back, %d", replaced) << "removeAndBack" << replaced << false;
        QTest::addRow("another step in between, %d", replaced) << "otherStep" << replaced << false;
        QTest::addRow("a step of a different keeper, %d", replaced) << "otherKeeper" << replaced << false;
        QTest::addRow("the keeper forgotten, %d", replaced) << "forget" << replaced << false;
        QTest::addRow("cleared and filled again, %d", replaced) << "clearRefill" << replaced << false;
        QTest::addRow("reverse with other lists, %d", replaced) << "otherLists" << replaced << false;
    }
    // Steps that are not exact are not kept: their reverse rebuilds.
    QTest::addRow("a null handle in the step") << "stepWithNull" << 600 << false;
    QTest::addRow("a stranger in the step") << "stepWithStranger" << 600 << false;
    QTest::addRow("a handle asked out twice in the step") << "stepWithRepeat" << 600 << false;
    QTest::addRow("a non-finite entity added by the step") << "stepWithNonFinite" << 600 << false;
    QTest::addRow("a small step (updated in place)") << "nothing" << 20 << false;
    QTest::addRow("an empty step") << "nothing" << 0 << false;
}

void TestDocument::keptIndexComesBackOnlyForTheExactReverse()
{
    QFETCH(QString, between);
    QFETCH(int, replaced);
    QFETCH(bool, restores);
    KDocument *doc = KDocument::document(1);
    KEntityList held;
    for (int i = 0; i < 600; ++i)
        held << line((i % 30) * 10.0, (i / 30) * 10.0, (i % 30) * 10.0 + 5, (i / 30) * 10.0 + 3);
    doc->addEntities(held, false);
    // Taken before the step, because comparing this list later, order included, tells whether the
    // earlier index itself came back or merely the same entities.
    const KEntityList walkBefore = doc->entities();
    KEntityList removed = walkBefore.mid(0, replaced);
    KEntityList added;
    // Moving by 1000 puts the copies far from the original grid, which ends at x = 295, so a
    // search near the origin cannot confuse the two.
    for (const KEntityHandle &e : removed)
        added << e->translated(1000.0, 0.0);
    const KEntityHandle stranger = line(-50, -50, -40, -40);
    // The extra handles are appended after the copies were made, so they have no partner in the
    // other list. None of them changes how many entries go out, and the count below stays at the
    // row's number.
    if (between == "stepWithNull")
        removed << KEntityHandle();
    else if (between == "stepWithStranger")
        removed << stranger;
    else if (between == "stepWithNonFinite")
        added << line(0, 0, kInf, 1);
    else if (between == "stepWithRepeat")
        removed << removed.first();
    int keeper = 0, otherKeeper = 0;
    const void *reverseKeeper = &keeper;

    const int out = doc->replaceEntities(removed, added, false, &keeper);
    QCOMPARE(out, replaced);
    // A step is kept when it is exact and large enough to be rebuilt. 600 and 300 reach the limit
    // of 256, whereas 20 and 0 do not, and the rows that spoil the step are excluded by name.
    const bool exactPacked = replaced >= 256 && !between.startsWith("step");
    QCOMPARE(doc->keepsIndexFor(&keeper), exactPacked);
    QVERIFY(!doc->keepsIndexFor(&otherKeeper) && !doc->keepsIndexFor(nullptr));

    // What the document must hold after the reverse: what it held, changed
    // by whatever happened in between.
    std::multiset<KEntity *> expected;
    for (const KEntityHandle &e : walkBefore)
        expected.insert(e.data());
    // Separate lists, since some branches below shorten them while the original two are still
    // needed for the way forward again.
    KEntityList reverseRemoved = added, reverseAdded = removed;
    const KEntityHandle extra = line(7, 7, 8, 9);
    if (between == "add") {
        doc->addEntity(extra, false);
        expected.insert(extra.data());
    } else if (between == "addMany") {
        const KEntityHandle second = line(1, 2, 3, 4);
        doc->addEntities({extra, second}, false);
        expected.insert(extra.data());
        expected.insert(second.data());
    } else if (between == "removeAndBack") {
        // The same entries afterwards, but the index was changed.
        const KEntityHandle some = doc->entities().at(17);
        QVERIFY(doc->removeEntity(some, false));
        QVERIFY(doc->addEntity(some, false));
    } else if (between == "stepWithStranger") {
        expected.insert(stranger.data()); // the reverse adds it
    } else if (between == "stepWithRepeat") {
        expected.insert(removed.first().data()); // the reverse adds it twice
    } else if (between == "otherStep") {
        // One copy is moved on by another step. The reverse can then neither take that copy out
        // nor should it bring its original back, so both lists lose their first item, the original
        // leaves the expected content, and the count falls by one.
        const KEntityHandle gone = added.first();
        const KEntityHandle in = gone->translated(0, 500);
        doc->replaceEntities({gone}, {in}, false, &otherKeeper);
        reverseRemoved.removeFirst();
        expected.insert(in.data());
        expected.erase(expected.find(removed.first().data()));
        reverseAdded.removeFirst();
    } else if (between == "otherKeeper") {
        // The content is the same as in the plain case, but the reverse names a keeper for which
        // nothing is kept, so the result has to come from rebuilding.
        reverseKeeper = &otherKeeper;
    } else if (between == "forget") {
        // Forgetting for another address, or for null, must leave the index kept for this step
        // alone; only its own keeper drops it.
        KDocument::forgetKeptIndex(&otherKeeper);
        QCOMPARE(doc->keepsIndexFor(&keeper), exactPacked);
        KDocument::forgetKeptIndex(nullptr);
        KDocument::forgetKeptIndex(&keeper);
        QVERIFY(!doc->keepsIndexFor(&keeper));
    } else if (between == "clearRefill") {
        // After this the document holds just the copies. The entities the step had not moved are
        // gone, so in the row of 300 the reverse ends with 300 entries, not 600.
        doc->clear(false);
        doc->addEntities(added, false);
        expected.clear();
        for (const KEntityHandle &e : removed)
            expected.insert(e.data());
    } else if (between == "otherLists") {
        // All but one of the step's entities: not the step's lists, so the
        // kept index (which would drop that one too) is not taken.
        reverseRemoved = added.mid(1);
        // The copy left off the list stays in the document, and its original comes back as well,
        // because the list of entities to add is unchanged. The document ends with one entry more
        // than it began with.
        expected.insert(added.first().data());
    }

    // Asked before the reverse runs, because the replacement itself changes what is kept.
    const bool willRestore = doc->keepsIndexFor(reverseKeeper);
    QCOMPARE(doc->replaceEntities(reverseRemoved, reverseAdded, false, reverseKeeper),
             between == "otherStep" || between == "otherLists" ? replaced - 1 : replaced);
    std::multiset<KEntity *> got;
    for (const KEntityHandle &e : doc->entities())
        got.insert(e.data());
    QVERIFY(got == expected);
    // A kept index there for the reverse's keeper; taken only when the
    // reverse names the step's own lists.
    QCOMPARE(willRestore, restores || between == "otherLists");
    if (restores) {
        // The index from before, walk order and all; ready for the way
        // forward again, which gives the index of the step.
        QCOMPARE(doc->entities(), walkBefore);
        // Going back keeps the index of the step in turn, so undo and redo can alternate with the
        // same keeper and the same two lists.
        QVERIFY(doc->keepsIndexFor(&keeper));
        QCOMPARE(doc->replaceEntities(removed, added, false, &keeper), replaced);
        std::multiset<KEntity *> forward;
        for (const KEntityHandle &e : doc->entities())
            forward.insert(e.data());
        std::multiset<KEntity *> forwardExpected;
        // The entities the step did not touch: the remaining 300 in the smaller row, none when all
        // 600 were moved.
        for (const KEntityHandle &e : walkBefore.mid(replaced))
            forwardExpected.insert(e.data());
        for (const KEntityHandle &e : added)
            forwardExpected.insert(e.data());
        QVERIFY(forward == forwardExpected);
        QCOMPARE(doc->replaceEntities(added, removed, false, &keeper), replaced);
        QCOMPARE(doc->entities(), walkBefore);
    }
    // Whichever way it came back, the index answers queries and lets every
    // entry go by its own extents.
    const QRectF box(95, 95, 60, 40);
    std::set<KEntity *> inBox;
    for (KEntity *e : got)
        if (boost::geometry::intersects(entityExtentsBox(*e), entityBox(box)))
            inBox.insert(e);
    QVERIFY(handlesOf(doc->queryEntities(box)) == inBox);
    for (const KEntityHandle &e : doc->entities())
        QVERIFY(doc->removeEntity(e, false));
    QCOMPARE(doc->entityCount(), 0);
    // Taking entries out one by one is a change like any other, so nothing is kept for the step
    // any more.
    QVERIFY(!doc->keepsIndexFor(&keeper));
}

void TestDocument::randomOperationsAgainstBruteForce()
{
    // Random adds (duplicates, degenerate, huge and non-finite coordinates),
    // removes and box queries, checked against a plain list.
    QRandomGenerator rng(12);
    KDocument doc;
    QList<KEntityHandle> model;
    KEntityList pool;
    // One draw in twelve each gives NaN, an infinity, a huge finite number or exactly zero, and
    // the other eight give a value from -100 up to 100. A line takes four draws, so refused and
    // accepted lines are both frequent.
    auto coordinate = [&rng]() -> double {
        switch (rng.bounded(12)) {
        case 0: return kNaN;
        case 1: return rng.bounded(2) ? kInf : -kInf;
        case 2: return rng.bounded(2) ? 1e300 : -1e300;
        case 3: return 0.0;
        default: return rng.bounded(200.0) - 100.0;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // Out of ten draws, five add, three remove and two query. With an empty pool the step
        // adds, as there is nothing to pick for a removal.
        const int what = rng.bounded(10);
        if (what < 5 || pool.isEmpty()) {
            // One add in four reuses an entity from the pool, which may already be held, may have
            // been removed, or may have been refused before. Accepted again, it becomes a further
            // entry.
            KEntityHandle e = pool.isEmpty() || rng.bounded(4) ? line(coordinate(), coordinate(), coordinate(), coordinate())
                                                               : pool[rng.bounded(pool.size())];
            pool << e;
            // Either sign is enough for a refusal: geometry the entity itself has refused, or
            // extents that are not finite.
            const bool finite = !e->hasRefusedGeometry() && isFiniteBox(entityExtentsBox(*e));
            QCOMPARE(doc.addEntity(e, false), finite);
            if (finite)
                model << e;
        } else if (what < 8) {
            const KEntityHandle e = pool[rng.bounded(pool.size())];
            // The plain list drops one matching handle and says whether there was one, which is
            // just what the document has to do. Extents do not change in this case, so a held
            // entity can be found by them each time.
            QCOMPARE(doc.removeEntity(e, false), model.removeOne(e));
        } else {
            const double x = coordinate(), y = coordinate();
            const QRectF box(x, y, rng.bounded(50.0), rng.bounded(50.0));
            const std::vector<KEntityIndexEntry> found = doc.queryEntities(box);
            std::multiset<KEntity *> expected;
            // A corner that is not finite must find nothing, so the expected set stays empty and
            // the scan is skipped.
            if (std::isfinite(x) && std::isfinite(y)) {
                const KEntityBox b = entityBox(box);
                for (const KEntityHandle &e : model)
                    if (boost::geometry::intersects(entityExtentsBox(*e), b))
                        expected.insert(e.data());
            }
            std::multiset<KEntity *> got;
            for (const KEntityIndexEntry &entry : found)
                got.insert(entry.second.data());
            QVERIFY2(got == expected, qPrintable(QStringLiteral("step %1").arg(step)));
        }
        QCOMPARE(doc.entityCount(), model.size());
    }
}

void TestDocument::copyBuffer()
{
    KDocument doc;
    const KEntityHandle a = line(0, 0, 1, 2, 4, 7);
    const KEntityHandle b = makeEntity<KEntityCircle>(5, 5, 1, 0.0, true);
    // The null is dropped and the repeated entity is copied twice, so four handles give three
    // copies, in the order given.
    doc.setCopyEntities({a, KEntityHandle(), b, a});
    QCOMPARE(doc.copyEntities.size(), 3);
    // The buffer holds entities of its own, not the handles passed in. Parameters, layer and order
    // number come along unchanged, and nothing is added to the drawing.
    QVERIFY(doc.copyEntities[0] != a);
    QCOMPARE(doc.copyEntities[0]->params(), a->params());
    QCOMPARE(doc.copyEntities[0]->layer(), 4);
    QCOMPARE(doc.copyEntities[0]->order, 7);
    QCOMPARE(doc.copyEntities[1]->type(), CIRCLE);
    QVERIFY(doc.copyEntities[2] != doc.copyEntities[0]);
    QCOMPARE(doc.entityCount(), 0);
    doc.setCopyEntities({});
    QVERIFY(doc.copyEntities.isEmpty());
}

void TestDocument::layerIndexForName()
{
    KDocument doc;
    // A new name gets the next free number from 1, and a known name gets the number it already
    // has, so asking changes the table only the first time.
    QCOMPARE(doc.layerIndexForName(QStringLiteral("outer")), 1);
    QCOMPARE(doc.layerIndexForName(QStringLiteral("inner")), 2);
    QCOMPARE(doc.layerIndexForName(QStringLiteral("outer")), 1);
    QCOMPARE(doc.layerIndexForName(QString()), 3); // an empty name is a name too
    for (int i = 4; i <= 19; ++i)
        QCOMPARE(doc.layerIndexForName(QStringLiteral("L%1").arg(i)), i);
    QCOMPARE(doc.layerNames.size(), 19);
    // With 19 names taken there is no number left, and the answer is 0. The name is not stored, so
    // asking again gives 0 again and the table stays at 19, while names already in it are still
    // found.
    QCOMPARE(doc.layerIndexForName(QStringLiteral("twentieth")), 0);
    QCOMPARE(doc.layerIndexForName(QStringLiteral("twentieth")), 0);
    QCOMPARE(doc.layerNames.size(), 19);
    QCOMPARE(doc.layerIndexForName(QStringLiteral("L19")), 19);
}

void TestDocument::dxfColorIndex_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("index");
    // Black and white share 7, the DXF number that is drawn as either of them depending on the
    // background.
    QTest::newRow("black") << QColor(0, 0, 0) << 7;
    QTest::newRow("white") << QColor(255, 255, 255) << 7;
    QTest::newRow("red") << QColor(255, 0, 0) << 1;
    QTest::newRow("yellow") << QColor(255, 255, 0) << 2;
    QTest::newRow("blue") << QColor(0, 0, 255) << 5;
    QTest::newRow("grey 128") << QColor(128, 128, 128) << 8;
    // There is no exact entry for this colour, so the closest one is expected, here pure red.
    QTest::newRow("almost red") << QColor(250, 3, 2) << 1;
    // A default-built QColor reports zero for red, green and blue, and gets the same number as
    // black.
    QTest::newRow("invalid colour") << QColor() << 7;
    // Given as hue, saturation and value, this is the same pure red as above, so the way a colour
    // was specified must not affect its number.
    QTest::newRow("hsv red") << QColor::fromHsv(0, 255, 255) << 1;
}

void TestDocument::dxfColorIndex()
{
    QFETCH(QColor, colour);
    QFETCH(int, index);
    QCOMPARE(KDocument::dxfColorIndex(colour), index);
}

// Runs with a core application and no GUI, so no display is needed. The include after it brings in
// the meta-object code, which has to be compiled here because the class with Q_OBJECT is declared
// in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDocument)
#include "test_document.moc"
