// The base keys of an entity's job-file record: craft, state word, vision data.

#include "entity/kentities.h"
#include "entity/kvisionmodelinfo.h"

#include <QJsonArray>
#include <QtTest>

#include <limits>

namespace {

// Reads and writes small entities through fromJson and toJson and checks which parts of a record
// survive the trip. The tests build their entities on the spot and share none of them; the vision
// tests rely on a type registration done once at the start. Two tests are table driven: a _data
// function fills rows and its partner runs once per row. Records stay in memory as QJsonObject, so
// a value that JSON text cannot hold, such as NaN, reaches the reader unchanged.
KEntityHandle square()
{
    return makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
}

} // namespace

class TestEntityJson : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the type is registered by the time visionRoundTrip puts
    // a VisionModelInfo into a QVariant.
    void initTestCase() { registerVisionModelInfoType(); }
    void stateWord_data();
    void stateWord();
    void storedWordForms_data();
    void storedWordForms();
    void writesLayerAndNegativeWord();
    void craftRoundTrip();
    void visionRoundTrip();
    void visionOfAnotherTypeWritesZeroRecord();
    void recordWithoutVisionKeepsExtension();
};

void TestEntityJson::stateWord_data()
{
    QTest::addColumn<qint64>("s");
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("cutEnabled");
    QTest::addColumn<quint32>("high");
    // 0x20005 is bit 17 plus 5: the low six bits hold the layer, bit 17 the cut flag, and bits 18
    // to 31 are compared as the high part.
    QTest::newRow("layer 5 cut enabled") << qint64(0x20005) << 5 << true << 0u;
    QTest::newRow("layer 16") << qint64(16) << 16 << false << 0u;
    QTest::newRow("layer 17") << qint64(17) << 17 << false << 0u;
    QTest::newRow("layer 19") << qint64(0x20013) << 19 << true << 0u;
    // Past the layer lists the stored layer is kept, as setLayer() keeps it.
    QTest::newRow("layer 20 is kept") << qint64(0x20014) << 20 << true << 0u;
    QTest::newRow("layer 63 is kept") << qint64(63) << 63 << false << 0u;
    QTest::newRow("layer 0") << qint64(0x20000) << 0 << true << 0u;
    // 200 fills bits 18 to 25, the 1 sits in bit 26 and the 5 in bits 27 to 29. With layer 1 and
    // bit 17 clear, the reader must keep these high bits and report cutting as disabled.
    QTest::newRow("vision group 200 and fly-cut bits")
        << qint64((200 << 18) | (1 << 26) | (5 << 27) | 1) << 1 << false
        << quint32((200u << 18) | (1u << 26) | (5u << 27));
    // The cast through qint32 makes the word negative, -2147352574, and widening to qint64 keeps
    // the sign. Layer 2 and the cut flag must still be found in it.
    QTest::newRow("bit 31 negative") << qint64(qint32(0x80000000u | 0x20002u)) << 2 << true << 0x80000000u;
}

void TestEntityJson::stateWord()
{
    QFETCH(qint64, s);
    QFETCH(int, layer);
    QFETCH(bool, cutEnabled);
    QFETCH(quint32, high);
    const KEntityHandle e = square();
    const bool closed = e->isClosed();
    const bool clockwise = e->isClockwise();
    // Bits 8-16 of a record are never taken: selected, cut done, closed,
    // clockwise, the cache bits, manual order.
    const qint64 noisy = s | 0x1FF00;
    e->fromJson(QJsonObject{{"s", double(noisy)}});
    QCOMPARE(e->layer(), layer);
    QCOMPARE(e->isCutEnabled(), cutEnabled);
    QCOMPARE(e->state & 0xFFFC0000u, high);
    QVERIFY(!e->testState(KEntity::SelectedState));
    QVERIFY(!e->testState(KEntity::CutDoneState));
    QCOMPARE(e->isClosed(), closed);
    QCOMPARE(e->isClockwise(), clockwise);
    QVERIFY(!e->testState(KEntity::ManualOrderPendingState));
}

void TestEntityJson::storedWordForms_data()
{
    QTest::addColumn<QJsonValue>("s");
    QTest::addColumn<int>("layer");
    // A missing word and the unreadable ones below it read as 0, which is layer 0 with cutting
    // disabled.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
    QTest::newRow("string") << QJsonValue("5") << 0;
    QTest::newRow("fraction") << QJsonValue(5.5) << 0;
    QTest::newRow("NaN") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << 0;
    QTest::newRow("too large") << QJsonValue(1e20) << 0;
    QTest::newRow("too small") << QJsonValue(-1e20) << 0;
    // 0x80000003 is 2147483651 unsigned and -2147483645 signed. Both forms stand for the same 32
    // bits, so both must give layer 3.
    QTest::newRow("unsigned form of bit 31") << QJsonValue(double(0x80000003u)) << 3;
    QTest::newRow("signed form of bit 31") << QJsonValue(double(qint32(0x80000003u))) << 3;
}

void TestEntityJson::storedWordForms()
{
    QFETCH(QJsonValue, s);
    QFETCH(int, layer);
    const KEntityHandle e = makeEntity<KEntityLine>(0, 0, 1, 1);
    QJsonObject record;
    if (!s.isUndefined())
        record.insert("s", s);
    e->fromJson(record);
    QCOMPARE(e->layer(), layer);
    QCOMPARE(e->isCutEnabled(), false);
}

void TestEntityJson::writesLayerAndNegativeWord()
{
    const KEntityHandle e = square();
    e->setLayer(7, false);
    e->setState(KEntity::FlyCutPatternState, true);
    e->setState(KEntity::SelectedState, true);
    QJsonObject record;
    e->toJson(record);
    const double s = record.value("s").toDouble();
    QVERIFY(s < 0);
    // The number goes through qint32 first because converting a negative double straight to an
    // unsigned type is undefined in C++. The written word is the whole state, including the
    // selected bit that reading drops later.
    QCOMPARE(quint32(qint32(s)), e->state);

    // A layer past the lists goes out and comes back as it is.
    e->setLayer(40, false);
    e->toJson(record);
    QCOMPARE(int(quint32(qint32(record.value("s").toDouble())) & 0x3F), 40);
    const KEntityHandle far = square();
    far->fromJson(record);
    QCOMPARE(far->layer(), 40);
    QCOMPARE(far->displayColor(), e->displayColor());

    // Read back: unselected, bit 31 kept, layer kept.
    const KEntityHandle back = square();
    e->setLayer(7, false);
    e->toJson(record);
    back->fromJson(record);
    QCOMPARE(back->layer(), 7);
    QVERIFY(back->testState(KEntity::FlyCutPatternState));
    QVERIFY(!back->testState(KEntity::SelectedState));
}

void TestEntityJson::craftRoundTrip()
{
    const KEntityHandle e = square();
    KCraftMap map;
    LeadCraftInfo lead;
    lead.t = 1;
    lead.ll = 3.5;
    setCraftLeadIn(map, lead);
    setCraftCoolPoint(map, true);                        // "co" is not part of the record
    map.insert(QStringLiteral("runtime"), QVariant(42)); // nor are foreign keys
    e->setCraftMap(map);
    QJsonObject record;
    e->toJson(record);
    QVERIFY(record.value("craft").toObject().contains("li"));
    QVERIFY(!record.value("craft").toObject().contains("co"));

    const KEntityHandle back = square();
    back->cutPath(); // clean cache
    // The flag has to be clear here, otherwise finding it set after fromJson would not show that
    // reading the record marked the path for rebuilding.
    QVERIFY(!back->testState(KEntity::CutPathDirtyState));
    back->fromJson(record);
    QCOMPARE(craftLeadIn(back->craft).ll, 3.5);
    QVERIFY(!back->craft.contains("co"));
    QVERIFY(!back->craft.contains("runtime"));
    QVERIFY(back->testState(KEntity::CutPathDirtyState));

    // A craft value of the wrong type reads as an empty map.
    const KEntityHandle other = square();
    other->fromJson(QJsonObject{{"craft", QJsonArray{1, 2}}, {"s", 1}});
    QVERIFY(other->craft.isEmpty());
}

void TestEntityJson::visionRoundTrip()
{
    const KEntityHandle e = makeEntity<KEntityCircle>(0, 0, 3, 0.0, false);
    VisionModelInfo info;
    info.typeIndex = 2;
    info.currentName = QStringLiteral("标记A");
    info.diameter = 3;
    info.isTreePointLocate = true;
    info.pt2 = QPointF(4, 5);
    QVariantMap ext;
    ext.insert("vision", QVariant::fromValue(info));
    ext.insert("visionRealPt", QPointF(1.25, -2.5));
    e->setUserExtension(ext);
    QJsonObject record;
    e->toJson(record);
    QCOMPARE(record.value("visionRealPt").toObject().value("y").toDouble(), -2.5);

    const KEntityHandle back = makeEntity<KEntityCircle>(0, 0, 3, 0.0, false);
    back->fromJson(record);
    const QVariantMap got = back->userExtension();
    QVERIFY(got.value("vision").value<VisionModelInfo>() == info);
    QCOMPARE(got.value("visionRealPt").toPointF(), QPointF(1.25, -2.5));

    // Hostile real point: missing and non-finite coordinates read as 0.
    back->fromJson(QJsonObject{{"visionRealPt", QJsonObject{{"x", "a"}}}});
    // x is a string and y is absent. The expected zeros replace the (1.25, -2.5) read before, so a
    // bad point overwrites the old one and is not skipped.
    QCOMPARE(back->userExtension().value("visionRealPt").toPointF(), QPointF(0, 0));
}

void TestEntityJson::visionOfAnotherTypeWritesZeroRecord()
{
    const KEntityHandle e = makeEntity<KEntityPoint>(1, 1);
    e->setUserExtension(QVariantMap{{"vision", QStringLiteral("not a record")}});
    QJsonObject record;
    e->toJson(record);
    // The key is present but its value does not convert to VisionModelInfo, so the writer puts out
    // a record equal to a default-built one and does not drop the key.
    QVERIFY(record.contains("vision"));
    QVERIFY(VisionModelInfo::fromJson(record.value("vision").toObject()) == VisionModelInfo());
    QVERIFY(!record.contains("visionRealPt"));
}

void TestEntityJson::recordWithoutVisionKeepsExtension()
{
    const KEntityHandle e = makeEntity<KEntityPoint>(1, 1);
    e->setUserExtension(QVariantMap{{"visionRealPt", QPointF(3, 4)}});
    // 0x20001 sets layer 1 and the cut flag. With no vision keys in the record, the extension set
    // before must stay, and no empty vision entry may appear.
    e->fromJson(QJsonObject{{"s", 0x20001}});
    QCOMPARE(e->userExtension().value("visionRealPt").toPointF(), QPointF(3, 4));
    QVERIFY(!e->userExtension().contains("vision"));
}

QTEST_GUILESS_MAIN(TestEntityJson)
#include "test_entityjson.moc"
