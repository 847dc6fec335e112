// Layer cut-order model: the rows, the moves and their limits, the sort types,
// the counting of entities, the JSON form with its order check, and the
// restore on cancel.

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "klayersortmodel.h"

namespace {

// Reduces the rows to their layer numbers in row order, so a whole arrangement can be compared in
// one check.
QList<int> layers(const KLayerSortModel &m)
{
    QList<int> out;
    for (const LayerSortNode &r : m.rows())
        out << r.layerIndex;
    return out;
}

// The order of a fresh model: row i holds layer i, for 17 layers from 0 to 16.
QList<int> identity()
{
    QList<int> l;
    for (int i = 0; i < 17; ++i)
        l << i;
    return l;
}

// Gives every element the same sort type and doesn't check the layers, so the tests can also build
// orders that the model must refuse.
QJsonArray orderJson(const QList<int> &layerOrder, int sortType = 0)
{
    QJsonArray a;
    for (int l : layerOrder)
        a.append(QJsonObject{{"layerIndex", l}, {"sortType", sortType}});
    return a;
}

} // namespace

// Exercises the model directly, without a view. Most tests build their own KLayerSortModel, change
// it and compare rows(), sortTypes() or the JSON form with a list from the helpers above. Two
// rules run through them: row 0 keeps layer 0, and sort types belong to the row while entity
// counts belong to the layer. The source of entity layers is static and shared by the models, so
// it is the one piece of state that could pass from test to test.
class TestLayerSortModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and takes away the shared entity source, so counting() can start with
    // none.
    void cleanup() { KLayerSortModel::setEntityLayerSource({}); }

    void fresh();
    void moves_data();
    void moves();
    void moveKeepsSortTypesAndCounts();
    void setSortType_data();
    void setSortType();
    void counting();
    void fromJsonRows_data();
    void fromJsonRows();
    void cancelRestores();
};

void TestLayerSortModel::fresh()
{
    KLayerSortModel m;
    // The tester checks the model against the rules for Qt item models, now and on later signals,
    // and reports a breach as a test failure.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The selection starts at row 1, the first row that can take part in a move.
    QCOMPARE(m.currentIndex(), 1);
    QCOMPARE(m.rowCount(), 17);
    QCOMPARE(layers(m), identity());
    QCOMPARE(m.sortTypes(), QList<int>(QVector<int>(17, 0).toList()));
    QCOMPARE(m.toJson(), orderJson(identity()));
    // The roles count up from Qt::UserRole + 1 = 257. Both the numbers and the names are checked,
    // as code may use either.
    QCOMPARE(m.roleNames().value(257), QByteArray("entityCount"));
    QCOMPARE(m.roleNames().value(258), QByteArray("layerIndex"));
    QCOMPARE(m.roleNames().value(259), QByteArray("sortType"));
    QCOMPARE(m.data(m.index(4), 258), QVariant(4));
    QVERIFY(!m.data(m.index(4), Qt::DisplayRole).isValid());
    // There is no row 17, so index() gives an invalid index and data() must answer it with an
    // empty value.
    QVERIFY(!m.data(m.index(17), 258).isValid());
}

void TestLayerSortModel::moves_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<int>("swappedRow"); // -1: nothing moves
    // Going up from row 1 would displace row 0, which is fixed, so nothing moves. Down from 0 is
    // refused for the same reason.
    QTest::newRow("up from 1") << 1 << true << 1 << -1;
    QTest::newRow("up from 0") << 0 << true << 0 << -1;
    QTest::newRow("down from 0") << 0 << false << 0 << -1;
    QTest::newRow("down from 16") << 16 << false << 16 << -1;
    QTest::newRow("up from 17") << 17 << true << 17 << -1;
    QTest::newRow("down from -1") << -1 << false << -1 << -1;
    // The largest int must be refused like any other row outside the list, and the index is left
    // as it was.
    QTest::newRow("up from huge") << std::numeric_limits<int>::max() << true << std::numeric_limits<int>::max() << -1;
    QTest::newRow("up from 2") << 2 << true << 1 << 1;
    QTest::newRow("up from 16") << 16 << true << 15 << 15;
    QTest::newRow("down from 1") << 1 << false << 2 << 2;
    QTest::newRow("down from 15") << 15 << false << 16 << 16;
}

void TestLayerSortModel::moves()
{
    QFETCH(int, current);
    QFETCH(bool, up);
    QFETCH(int, newCurrent);
    QFETCH(int, swappedRow);
    KLayerSortModel m;
    m.setCurrentIndex(current);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    up ? m.toUp() : m.toDown();
    QCOMPARE(m.currentIndex(), newCurrent);
    QList<int> expected = identity();
    // Up from 2, for example, exchanges rows 2 and 1 and gives 0, 2, 1, 3 and so on, with the
    // selection following the layer to row 1.
    if (swappedRow >= 0)
        expected.swapItemsAt(current, swappedRow);
    QCOMPARE(layers(m), expected);
    // A move touches two rows but sends a single dataChanged, and a refused move sends none.
    QCOMPARE(changed.count(), swappedRow >= 0 ? 1 : 0);
    QCOMPARE(m.rows().first().layerIndex, 0);
}

void TestLayerSortModel::moveKeepsSortTypesAndCounts()
{
    KLayerSortModel m;
    // This gives layer 5 three entities and layers 6 and 2 one each. The counts differ between 5
    // and 6, so the exchange below can be seen in them.
    KLayerSortModel::setEntityLayerSource([] { return QList<int>{5, 5, 5, 6, 2}; });
    // Setting the source counts nothing by itself here; the rows get their numbers from this call.
    m.updateEntitysCount();
    m.setSortType(5, 3);
    m.setSortType(6, 8);
    m.setCurrentIndex(5);
    m.toDown();
    QCOMPARE(m.currentIndex(), 6);
    QCOMPARE(m.rows()[5].layerIndex, 6);
    QCOMPARE(m.rows()[6].layerIndex, 5);
    // The counts went along with their layers: row 5 now holds layer 6 with its one entity.
    QCOMPARE(m.rows()[5].entityCount, 1);
    QCOMPARE(m.rows()[6].entityCount, 3);
    QCOMPARE(m.rows()[5].sortType, 3); // sort types stay with their position
    QCOMPARE(m.rows()[6].sortType, 8);
    QCOMPARE(m.sortTypes()[5], 3);
}

void TestLayerSortModel::setSortType_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("stored");
    QTest::newRow("row 0") << 0 << 3 << false;
    QTest::newRow("row 17") << 17 << 3 << false;
    QTest::newRow("negative row") << -5 << 3 << false;
    QTest::newRow("row 4, type 12") << 4 << 12 << true;
    QTest::newRow("row 16, local nearest") << 16 << 8 << true;
    // Row 3 already has type 0, yet the call still signals once: the signal reports a set, not a
    // change.
    QTest::newRow("same value") << 3 << 0 << true;
}

void TestLayerSortModel::setSortType()
{
    QFETCH(int, idx);
    QFETCH(int, type);
    QFETCH(bool, stored);
    KLayerSortModel m;
    QSignalSpy types(&m, &KLayerSortModel::sortTypesChanged);
    m.setSortType(idx, type);
    QCOMPARE(types.count(), stored ? 1 : 0);
    if (stored) {
        QCOMPARE(m.rows()[idx].sortType, type);
        QCOMPARE(m.sortTypes()[idx], type);
    } else {
        // After a refused row the model must equal a fresh one, so nothing was written to a
        // neighbouring row either.
        QCOMPARE(m.toJson(), orderJson(identity()));
    }
}

void TestLayerSortModel::counting()
{
    KLayerSortModel m;
    m.updateEntitysCount(); // no source: every count 0
    for (const LayerSortNode &r : m.rows())
        QCOMPARE(r.entityCount, 0);
    // Layer 2: a group of three lines counted by its members and a group cut
    // as one contour counted once; entities above layer 16 and negative
    // layers are not counted.
    KLayerSortModel::setEntityLayerSource([] { return QList<int>{2, 2, 2, 2, 0, 16, 17, 63, -1, 9}; });
    // Moving layers 2 and 3 out of their own rows makes a count by row number give a wrong result:
    // the four entities of layer 2 must turn up in row 3.
    m.setCurrentIndex(3);
    m.toUp(); // layer 3 now in row 2, layer 2 in row 3
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.updateEntitysCount();
    // The counts are announced by one model reset, not by a dataChanged for every row.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m.rows()[3].layerIndex, 2);
    QCOMPARE(m.rows()[3].entityCount, 4);
    QCOMPARE(m.rows()[2].entityCount, 0);
    QCOMPARE(m.rows()[0].entityCount, 1);
    QCOMPARE(m.rows()[16].entityCount, 1);
    QCOMPARE(m.rows()[9].entityCount, 1);
    QCOMPARE(m.data(m.index(3), 257), QVariant(4));
}

void TestLayerSortModel::fromJsonRows_data()
{
    QTest::addColumn<QJsonArray>("array");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("order");
    // The model starts with layers 4 and 5 exchanged (see below).
    QList<int> moved = identity();
    moved.swapItemsAt(4, 5);
    QList<int> swapped = moved;
    // The expected result for a short array: the three elements set rows 0 to 2, and the rest keep
    // the order they had, giving 0, 2, 1, 3, 5, 4, 6 and so on.
    swapped.swapItemsAt(1, 2);
    QList<int> reversed{0};
    for (int i = 16; i >= 1; --i)
        reversed << i;
    QTest::newRow("full order") << orderJson(reversed, 4) << true << reversed;
    QTest::newRow("3 elements") << orderJson({0, 2, 1}, 6) << true << swapped;
    // An empty array is accepted and leaves the changed order alone, unlike a refused one, which
    // puts the model back to 0 to 16.
    QTest::newRow("empty") << QJsonArray() << true << moved;
    QJsonArray longer = orderJson(reversed, 2);
    // This 18th element repeats layer 5, but it lies past the 17 rows, so it is neither used nor
    // taken as a duplicate.
    longer.append(QJsonObject{{"layerIndex", 5}, {"sortType", 1}});
    QTest::newRow("more than 17 elements") << longer << true << reversed;
    QList<int> bad = identity();
    // Layer 4 now appears twice and layer 3 not at all.
    bad[3] = 4;
    QTest::newRow("layer twice") << orderJson(bad) << false << identity();
    QTest::newRow("mark layer not first") << orderJson({1, 0}) << false << identity();
    QTest::newRow("layer 17") << orderJson({0, 17}) << false << identity();
    QTest::newRow("negative layer") << orderJson({0, -1}) << false << identity();
    QTest::newRow("not objects") << QJsonArray{1, "x", QJsonValue::Null} << false << identity();
    // QJsonValue::toInt() gives 0 for a number with a fraction, so 1.5 becomes a second layer 0
    // and the order is refused as a duplicate.
    QTest::newRow("fractional layer reads 0") << QJsonArray{QJsonObject{{"layerIndex", 0}}, QJsonObject{{"layerIndex", 1.5}}}
                                              << false << identity();
}

void TestLayerSortModel::fromJsonRows()
{
    QFETCH(QJsonArray, array);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, order);
    KLayerSortModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Start from a changed model so that the fallback shows.
    m.setCurrentIndex(5);
    // Exchanges rows 5 and 4. A refusal can then be told from an array that was merely ignored, as
    // it ends in 0 to 16 and not in this order.
    m.toUp();
    QSignalSpy types(&m, &KLayerSortModel::sortTypesChanged);
    QCOMPARE(m.fromJson(array), accepted);
    // One signal comes from every load, refused or not, because a refusal also resets the rows.
    QCOMPARE(types.count(), 1);
    QCOMPARE(layers(m), order);
    QCOMPARE(m.rowCount(), 17);
    // The sort types exist as a separate list and inside the rows, and the two must agree after a
    // load.
    for (int i = 0; i < 17; ++i)
        QCOMPARE(m.sortTypes()[i], m.rows()[i].sortType);
    // What was taken is written back the same way.
    KLayerSortModel again;
    QVERIFY(again.fromJson(m.toJson()));
    QCOMPARE(again.toJson(), m.toJson());
}

void TestLayerSortModel::cancelRestores()
{
    KLayerSortModel m;
    // Set before beginEdit(), so this type is part of the saved state and has to survive the
    // cancel.
    m.setSortType(2, 5);
    m.beginEdit();
    const QJsonArray opened = m.toJson();
    m.setCurrentIndex(2);
    // Two moves take layer 2 from row 2 to row 4, so the cancel has more than one step to undo.
    m.toDown();
    m.toDown();
    m.setSortType(7, 3);
    QVERIFY(m.toJson() != opened);
    m.cancelEdit();
    QCOMPARE(m.toJson(), opened);
    QCOMPARE(m.sortTypes()[7], 0);
    QCOMPARE(m.sortTypes()[2], 5);
    QCOMPARE(m.currentIndex(), 1);
    // A second cancel without a new edit changes nothing.
    m.setSortType(9, 1);
    // The first cancel used up the saved state. If it were kept, this call would wipe out the type
    // just set on row 9.
    m.cancelEdit();
    QCOMPARE(m.sortTypes()[9], 1);
}

QTEST_MAIN(TestLayerSortModel)
#include "test_layersortmodel.moc"
