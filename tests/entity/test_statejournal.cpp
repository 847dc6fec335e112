// The state journal the drawing views follow entity states by: which writes
// are noted, in what order, and when a reader is told that it cannot know
// (a cursor never used, a change on another thread, more changes than the
// journal holds).

#include "entity/kentities.h"
#include "entity/kentitystatejournal.h"

#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

// Each row gets a fresh pair, so no state carries over between rows. Later code tells the two
// apart by address alone.
struct Fixture
{
    KEntityHandle a = makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0);
    KEntityHandle b = makeEntity<KEntityCircle>(5.0, 5.0, 2.0, 0.0, false);
};

using Change = std::function<void(Fixture &)>;

// Returns only after the work is done, so a caller can read the journal straight away. The wait
// must end before the delete, because destroying a QThread that still runs is fatal.
void onWorker(const std::function<void()> &work)
{
    QThread *worker = QThread::create(work);
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
}

} // namespace

// Qt needs this to carry a Change through addColumn and QFETCH. It stands outside the unnamed
// namespace because the macro must be used at global scope.
Q_DECLARE_METATYPE(Change)

class TestStateJournal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the test functions and on the same thread, so their direct
    // writes come from the thread that made this call, and those in onWorker do not.
    void initTestCase() { KEntityStateJournal::takeOnMainThread(); }
    void notedChanges_data();
    void notedChanges();
    void unknownChanges_data();
    void unknownChanges();
    void readerCaughtUpKeepsKnowing();
    void readersAreIndependent();
    void endOfAnEntityIsNoted();
};

void TestStateJournal::notedChanges_data()
{
    QTest::addColumn<Change>("change");
    // 'a' and 'b' for the fixture's entities, in the order noted.
    QTest::addColumn<QString>("noted");
    QTest::newRow("nothing") << Change([](Fixture &) {}) << "";
    QTest::newRow("select") << Change([](Fixture &f) { f.a->setState(KEntity::SelectedState, true); }) << "a";
    // The second write leaves the bit as it was, so it adds no entry.
    QTest::newRow("select twice") << Change([](Fixture &f) {
        f.a->setState(KEntity::SelectedState, true);
        f.a->setState(KEntity::SelectedState, true);
    }) << "a";
    // The state ends where it began, yet both flips are listed: entries are neither merged nor
    // cancelled.
    QTest::newRow("on and off") << Change([](Fixture &f) {
        f.b->setState(KEntity::CutDoneState, true);
        f.b->setState(KEntity::CutDoneState, false);
    }) << "bb";
    // Two of the writes invert the value just read, so they are real changes whatever the entities
    // start with.
    QTest::newRow("in order") << Change([](Fixture &f) {
        f.b->setState(KEntity::ManualOrderPendingState, true);
        f.a->setState(KEntity::ClosedState, !f.a->isClosed());
        f.b->setCutEnabled(!f.b->isCutEnabled());
    }) << "bab";
    // Expects no entry although bits are set: noting depends on which bits a write touches.
    QTest::newRow("bits no view reads") << Change([](Fixture &f) {
        f.a->setState(KEntity::CutPathDirtyState, true);
        f.a->setState(KEntity::NegativeState, true);
        f.a->setState(KEntity::VisionGroupMask, true);
    }) << "";
    QTest::newRow("layer") << Change([](Fixture &f) { f.a->setLayer(3, true); }) << "a";
    QTest::newRow("same layer") << Change([](Fixture &f) { f.a->setLayer(f.a->layer(), true); }) << "";
    QTest::newRow("layer past the last") << Change([](Fixture &f) { f.a->setLayer(1000, true); }) << "a";
    // One entry for the whole word, not one for each bit that changes.
    QTest::newRow("whole word") << Change([](Fixture &f) { f.b->setStateWord(0xffffffffu); }) << "b";
    QTest::newRow("same word") << Change([](Fixture &f) { f.b->setStateWord(f.b->state); }) << "";
    // The layer write gives the a; the copy then notes its target b, not the source it reads from.
    QTest::newRow("property copy") << Change([](Fixture &f) {
        f.a->setLayer(4, true);
        f.a->copyPropertiesTo(f.b);
    }) << "ab";
    // Writing the record out notes nothing; reading it into b gives a single entry. The value goes
    // in as a double, which holds any 32-bit word exactly.
    QTest::newRow("job record") << Change([](Fixture &f) {
        QJsonObject record;
        f.a->setState(KEntity::SelectedState, true);
        f.a->toJson(record);
        record.insert(QStringLiteral("s"), double(f.a->state | 5u));
        f.b->fromJson(record);
    }) << "ab";
}

void TestStateJournal::notedChanges()
{
    QFETCH(Change, change);
    QFETCH(QString, noted);
    Fixture f;
    KEntityStateJournal::Cursor cursor;
    std::vector<const KEntity *> changed;
    // A new cursor gets false, but that read also places it at the present, so the next one
    // succeeds with an empty list.
    QVERIFY(!KEntityStateJournal::changesSince(cursor, changed));
    QVERIFY(KEntityStateJournal::changesSince(cursor, changed));
    QVERIFY(changed.empty());
    change(f);
    QVERIFY(KEntityStateJournal::changesSince(cursor, changed));
    QString got;
    // An entity that is neither a nor b becomes a question mark, so a stray entry fails the
    // comparison instead of being dropped.
    for (const KEntity *e : changed)
        got += e == f.a.data() ? QLatin1Char('a') : e == f.b.data() ? QLatin1Char('b') : QLatin1Char('?');
    QCOMPARE(got, noted);
    // Read once: the next read has nothing.
    QVERIFY(KEntityStateJournal::changesSince(cursor, changed));
    QVERIFY(changed.empty());
}

void TestStateJournal::unknownChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("select on a worker") << Change([](Fixture &f) {
        // The worker holds its own handle while the fixture keeps another, so the entity does not
        // end on the worker and the state write is what gets tested.
        const KEntityHandle a = f.a;
        onWorker([a] { a->setState(KEntity::SelectedState, true); });
    });
    QTest::newRow("layer on a worker") << Change([](Fixture &f) {
        const KEntityHandle b = f.b;
        onWorker([b] { b->setLayer(7, true); });
    });
    QTest::newRow("a new entity on a worker") << Change([](Fixture &) {
        onWorker([] { makeEntity<KEntityLine>(0.0, 0.0, 1.0, 1.0)->setState(KEntity::SelectedState, true); });
    });
    // The loop includes capacity itself, making capacity + 1 writes. The alternating value makes
    // each one a real change.
    QTest::newRow("one past the bound") << Change([](Fixture &f) {
        for (std::size_t i = 0; i <= KEntityStateJournal::capacity; ++i)
            f.a->setState(KEntity::SelectedState, i % 2 == 0);
    });
    // Some writes repeat a value: for i from 0 to 5, b goes on and off, while a is cleared, set,
    // set again and cleared. That is four changes in six writes, still over three times the
    // capacity.
    QTest::newRow("far past the bound") << Change([](Fixture &f) {
        for (std::size_t i = 0; i < 5 * KEntityStateJournal::capacity + 7; ++i)
            (i % 3 ? f.a : f.b)->setState(KEntity::CutDoneState, i % 2 == 0);
    });
}

void TestStateJournal::unknownChanges()
{
    QFETCH(Change, change);
    Fixture f;
    KEntityStateJournal::Cursor cursor;
    std::vector<const KEntity *> changed;
    // The result is ignored, since this read only places the cursor.
    KEntityStateJournal::changesSince(cursor, changed);
    change(f);
    // The failed read must leave the list empty and move the cursor to the present, or the single
    // change below could not be reported alone.
    QVERIFY(!KEntityStateJournal::changesSince(cursor, changed));
    QVERIFY(changed.empty());
    // Known again from there on.
    f.b->setState(KEntity::SelectedState, !f.b->testState(KEntity::SelectedState));
    QVERIFY(KEntityStateJournal::changesSince(cursor, changed));
    QCOMPARE(changed.size(), std::size_t(1));
    QCOMPARE(changed.front(), f.b.data());
}

// A reader that read just before the journal ran full is not told
// "unknown" for the changes after.
void TestStateJournal::readerCaughtUpKeepsKnowing()
{
    Fixture f;
    KEntityStateJournal::Cursor cursor;
    std::vector<const KEntity *> changed;
    KEntityStateJournal::changesSince(cursor, changed);
    for (int round = 0; round < 3; ++round) {
        // Two rounds together pass the capacity, but the read between them keeps the unread part
        // within it. The same entity is listed once per flip, so the size equals the number of
        // writes.
        for (std::size_t i = 0; i < KEntityStateJournal::capacity / 2 + 3; ++i)
            f.a->setState(KEntity::SelectedState, !f.a->testState(KEntity::SelectedState));
        QVERIFY2(KEntityStateJournal::changesSince(cursor, changed), qPrintable(QString::number(round)));
        QCOMPARE(changed.size(), KEntityStateJournal::capacity / 2 + 3);
    }
}

void TestStateJournal::readersAreIndependent()
{
    Fixture f;
    KEntityStateJournal::Cursor first, second;
    std::vector<const KEntity *> changed;
    KEntityStateJournal::changesSince(first, changed);
    KEntityStateJournal::changesSince(second, changed);
    f.a->setState(KEntity::SelectedState, true);
    QVERIFY(KEntityStateJournal::changesSince(first, changed));
    QCOMPARE(changed.size(), std::size_t(1));
    f.b->setState(KEntity::SelectedState, true);
    // The list is refilled on each read, not added to: the second cursor sees both changes, though
    // the first has already taken one of them.
    QVERIFY(KEntityStateJournal::changesSince(second, changed));
    QCOMPARE(changed.size(), std::size_t(2));
    // A change on a worker is unknown to each reader once.
    const KEntityHandle a = f.a;
    onWorker([a] { a->setState(KEntity::SelectedState, false); });
    // The first cursor also has b's change unread here; the one unknown answer covers it too.
    QVERIFY(!KEntityStateJournal::changesSince(first, changed));
    QVERIFY(!KEntityStateJournal::changesSince(second, changed));
    QVERIFY(KEntityStateJournal::changesSince(first, changed));
    QVERIFY(KEntityStateJournal::changesSince(second, changed));
}

// A view's table knows entities by address: one made later where another
// ended must be read afresh, so the end is noted as a change.
void TestStateJournal::endOfAnEntityIsNoted()
{
    KEntityStateJournal::Cursor cursor;
    std::vector<const KEntity *> changed;
    KEntityHandle e = makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0);
    // Kept only for comparison. After the reset it points at no live entity and must not be
    // dereferenced.
    const KEntity *address = e.data();
    // Reading after the entity is made keeps anything noted during its making out of the result
    // below.
    KEntityStateJournal::changesSince(cursor, changed);
    e.reset();
    QVERIFY(KEntityStateJournal::changesSince(cursor, changed));
    QCOMPARE(changed.size(), std::size_t(1));
    QCOMPARE(changed.front(), address);
}

// Supplies main. The moc include below it is needed because the Q_OBJECT class is declared in a
// source file, not a header.
QTEST_MAIN(TestStateJournal)
#include "test_statejournal.moc"
