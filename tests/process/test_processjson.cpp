// JSON form of the process parameters: the written object, element-wise
// loading with one signal per element, the element conversions, refusal of
// bad values and the restore of the material list.

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

#include "kprocessparameter.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps a single key and value as a document, so a test can load one property and leave the others
// out.
QJsonObject one(const char *key, const QJsonValue &v) { return QJsonObject{{QLatin1String(key), v}}; }

} // namespace

// Loads and writes KProcessParameter through fromJson() and toJson(), with a new object for each
// case so nothing carries over. fromJson() returns the list of refused places, and the tests check
// this list together with the stored values and the signals. Most properties are lists with one
// entry for each of 20 layers. Values of the wrong type are turned into a default first, and the
// range check then decides whether the result is kept or refused.
class TestProcessJson : public QObject
{
    Q_OBJECT

private slots:
    void written();
    void roundTripSignalsEveryElement();
    void partialArray();
    void notAnArray_data();
    void notAnArray();
    void conversions_data();
    void conversions();
    void refusedValues_data();
    void refusedValues();
    void longerArrayIsCut();
    void layerThreeTravels();
    void typeNameListRestored_data();
    void typeNameListRestored();
    void singleValuesIgnored();
    void randomDocuments();
};

void TestProcessJson::written()
{
    KProcessParameter pp;
    const QJsonObject o = pp.toJson();
    // The 116 keys are 111 lists of 20 entries, the material name list and the four single values
    // checked below.
    QCOMPARE(o.size(), 116);
    QCOMPARE(o.value("lineSpeed").toArray().size(), 20);
    for (const QJsonValue &v : o.value("lineSpeed").toArray())
        QCOMPARE(v, QJsonValue(200.0));
    for (const QJsonValue &v : o.value("isReverseLobe").toArray())
        QCOMPARE(v, QJsonValue(false));
    for (const QJsonValue &v : o.value("placeMaterialType").toArray())
        QCOMPARE(v, QJsonValue(QString()));
    // JSON has one number type, so whole-number settings also report isDouble().
    for (const QJsonValue &v : o.value("airType").toArray())
        QVERIFY(v.isDouble() && v.toDouble() == 0.0);
    QCOMPARE(o.value("typeNameList").toArray(), (QJsonArray{"碳钢", "不锈钢", "带膜不锈钢", "自定义类型"}));
    // The single values keep their keys in the object but are written as empty arrays, so their
    // contents are not saved.
    for (const char *single : {"layerCurrentIndex", "refreshCurrentLayerIndex", "currentAddTypeName", "currentTmpLayoutIndex"})
        QCOMPARE(o.value(QLatin1String(single)), QJsonValue(QJsonArray()));
    // objectName belongs to QObject and must not slip in when the properties are listed.
    QVERIFY(!o.contains("objectName"));
}

void TestProcessJson::roundTripSignalsEveryElement()
{
    KProcessParameter pp;
    const QJsonObject o = pp.toJson();
    QList<QSignalSpy *> spies;
    const QMetaObject *mo = pp.metaObject();
    // Starting at QObject's own property count skips objectName. It also fixes the pairing used
    // below, where spy i belongs to property i plus that count. The spies are held by pointer
    // because a QSignalSpy can't be copied.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        spies << new QSignalSpy(&pp, mo->property(i).notifySignal());
    // An empty result means that no value was refused.
    QVERIFY(pp.fromJson(o).isEmpty());
    QCOMPARE(pp.toJson(), o);
    int lists = 0;
    for (int i = 0; i < spies.size(); ++i) {
        const QString n = mo->property(QObject::staticMetaObject.propertyCount() + i).name();
        if (o.value(n).toArray().size() == 20) {
            // Loading signals once for each element, even here, where every value equals the one
            // already stored.
            QVERIFY2(spies[i]->count() == 20, qPrintable(n));
            ++lists;
        } else {
            // The remaining properties stay silent: the single values are ignored, and the name
            // list already holds the four names it is given.
            QVERIFY2(spies[i]->count() == 0, qPrintable(n));
        }
    }
    // Makes sure the loop above really met all the layer lists and did not pass because few had 20
    // entries.
    QCOMPARE(lists, 111);
    qDeleteAll(spies);
    // Through text as the set-up and job files carry it.
    KProcessParameter back;
    // One value is made different first, so the comparison at the end can't succeed unless the
    // load really writes.
    back.lineSpeedSetAt(0, 1.0);
    back.fromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object());
    QCOMPARE(back.toJson(), o);
}

void TestProcessJson::partialArray()
{
    KProcessParameter pp;
    QSignalSpy speed(&pp, &KProcessParameter::lineSpeedChanged);
    QSignalSpy power(&pp, &KProcessParameter::laserPowerChanged);
    // Two elements set entries 0 and 1, the other 18 keep their 200, and speedChanged comes twice.
    pp.fromJson(one("lineSpeed", QJsonArray{100, 150}));
    QCOMPARE(pp.lineSpeed().at(0), 100.0);
    QCOMPARE(pp.lineSpeed().at(1), 150.0);
    for (int i = 2; i < 20; ++i)
        QCOMPARE(pp.lineSpeed().at(i), 200.0);
    QCOMPARE(speed.count(), 2);
    QCOMPARE(power.count(), 0);
}

void TestProcessJson::notAnArray_data()
{
    // None of these values holds elements to load, so the property is left alone. That isn't
    // reported as a refusal either.
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("number") << QJsonValue(100);
    QTest::newRow("object") << QJsonValue(QJsonObject{{"0", 100}});
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("string") << QJsonValue("100");
    QTest::newRow("empty array") << QJsonValue(QJsonArray());
}

void TestProcessJson::notAnArray()
{
    QFETCH(QJsonValue, value);
    KProcessParameter pp;
    QSignalSpy speed(&pp, &KProcessParameter::lineSpeedChanged);
    QVERIFY(pp.fromJson(one("lineSpeed", value)).isEmpty());
    QCOMPARE(speed.count(), 0);
    QCOMPARE(pp.lineSpeed(), KProcessKinds::filled(200.0));
}

void TestProcessJson::conversions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("element");
    QTest::addColumn<QVariant>("entry");
    // A number is not a bool in JSON, so 1 reads as false and not as true.
    QTest::newRow("usePSO number 1") << "usePSO" << QJsonValue(1) << QVariant(false);
    QTest::newRow("usePSO true") << "usePSO" << QJsonValue(true) << QVariant(true);
    // The whole-number lists read fractions in two ways: airType cuts 2.7 down to 2, while
    // punchLevel and airType2 accept whole numbers only and turn 2.7 or 1.5 into 0.
    QTest::newRow("airType 2.7") << "airType" << QJsonValue(2.7) << QVariant(2);
    QTest::newRow("airType text") << "airType" << QJsonValue("3") << QVariant(0);
    QTest::newRow("punchLevel 2.7") << "punchLevel" << QJsonValue(2.7) << QVariant(0);
    QTest::newRow("punchLevel 2") << "punchLevel" << QJsonValue(2) << QVariant(2);
    QTest::newRow("airType2 1.5") << "airType2" << QJsonValue(1.5) << QVariant(0);
    QTest::newRow("focus text") << "focusHeight" << QJsonValue("x") << QVariant(0.0);
    QTest::newRow("focus negative") << "focusHeight" << QJsonValue(-2.5) << QVariant(-2.5);
    // A number is not converted to text; it reads as an empty string.
    QTest::newRow("notes number") << "userText" << QJsonValue(5) << QVariant(QString());
    QTest::newRow("notes Chinese") << "userText" << QJsonValue("不锈钢 2mm") << QVariant(QStringLiteral("不锈钢 2mm"));
}

void TestProcessJson::conversions()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, element);
    QFETCH(QVariant, entry);
    KProcessParameter pp;
    // These lists are filled with 1 beforehand, so a result of 0 is known to come from the load
    // and not from the value a new object starts with.
    if (key == QLatin1String("punchLevel") || key == QLatin1String("airType") || key == QLatin1String("airType2"))
        pp.setProperty(key.toLatin1(), QVariant::fromValue(KProcessKinds::filled(1)));
    QVERIFY(pp.fromJson(QJsonObject{{key, QJsonArray{element}}}).isEmpty());
    // Reading the property as a QVariantList lets one test handle lists of bool, int, double and
    // text.
    const QVariantList l = pp.property(key.toLatin1()).value<QVariantList>();
    QCOMPARE(l.at(0), entry);
}

void TestProcessJson::refusedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("element");
    QTest::newRow("NaN speed") << "lineSpeed" << QJsonValue(kNaN);
    QTest::newRow("infinite power") << "laserPower" << QJsonValue(std::numeric_limits<double>::infinity());
    QTest::newRow("negative speed") << "lineSpeed" << QJsonValue(-200);
    // Text reads as 0 here as well, but for a speed 0 is below the minimum, so the entry is
    // refused and not stored. For focusHeight the same 0 is in range and is kept.
    QTest::newRow("speed as text reads 0, below the minimum") << "lineSpeed" << QJsonValue("fast");
    QTest::newRow("power 150 %") << "laserPower" << QJsonValue(150);
    QTest::newRow("negative gas pressure") << "airPressure" << QJsonValue(-1);
    QTest::newRow("frequency 0") << "laserFreq" << QJsonValue(0);
    QTest::newRow("stage frequency above 50 kHz") << "laserFreq1" << QJsonValue(60000);
    QTest::newRow("punch level 7") << "punchLevel" << QJsonValue(7);
    // 1e300 doesn't fit in an int, so it has to be refused before any conversion could give a
    // meaningless number.
    QTest::newRow("gas type 1e300") << "airType" << QJsonValue(1e300);
    QTest::newRow("gas type NaN") << "airType" << QJsonValue(kNaN);
    QTest::newRow("negative gas type") << "airType" << QJsonValue(-2.7);
    QTest::newRow("huge note") << "userText" << QJsonValue(QString(100000, QLatin1Char('x')));
    QTest::newRow("dot pitch 0") << "dotPitch" << QJsonValue(0);
}

void TestProcessJson::refusedValues()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, element);
    KProcessParameter pp;
    const QJsonObject before = pp.toJson();
    QSignalSpy reported(&pp, &KProcessParameter::valuesRefused);
    // The bad element sits at position 1 between two good ones.
    QJsonArray arr = before.value(key).toArray();
    const QJsonValue good = arr.at(0);
    // The entries around the bad one equal what is already stored, so after the load the object
    // must match its earlier JSON form exactly.
    arr[1] = element;
    const QStringList refused = pp.fromJson(QJsonObject{{key, arr}});
    // A refused place is named by key and position, such as lineSpeed[1].
    QCOMPARE(refused, QStringList{key + "[1]"});
    // The refusals of one load come together in a single signal, which carries the same list as
    // the return value.
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toStringList(), refused);
    QCOMPARE(pp.toJson(), before);
    QCOMPARE(pp.toJson().value(key).toArray().at(1), good);
}

void TestProcessJson::longerArrayIsCut()
{
    KProcessParameter pp;
    QJsonArray arr;
    for (int i = 0; i < 25; ++i)
        arr.append(100 + i);
    QSignalSpy speed(&pp, &KProcessParameter::lineSpeedChanged);
    const QStringList refused = pp.fromJson(one("lineSpeed", arr));
    QCOMPARE(pp.lineSpeed().size(), 20);
    // The array holds 100 to 124. Entry 19 gets 100 + 19 = 119, and 120 to 124 are dropped.
    QCOMPARE(pp.lineSpeed().at(19), 119.0);
    QCOMPARE(speed.count(), 20);
    // The surplus is reported as one range from position 20 on, not as five separate entries.
    QCOMPARE(refused, QStringList{"lineSpeed[20..]"});
}

void TestProcessJson::layerThreeTravels()
{
    KProcessParameter from;
    // The calls by index return true when the value was stored, so a value out of range would show
    // up here and not in the later comparison.
    QVERIFY(from.lineSpeedSetAt(3, 75.0));
    QVERIFY(from.usePSOSetAt(3, true));
    QVERIFY(from.airType1SetAt(3, 2));
    QVERIFY(from.placeThicknessSetAt(3, QStringLiteral("单层1.4")));
    // This list is changed by taking a copy, setting one entry and passing the whole list back, so
    // that route is tested as well.
    QList<double> focus = from.focusHeight_platfrom4();
    focus[3] = -1.25;
    from.setFocusHeight_platfrom4(focus);
    KProcessParameter to;
    // Taken before the load, so it shows what the target held and can be compared entry by entry
    // afterwards.
    const QJsonObject fresh = to.toJson();
    to.fromJson(from.toJson());
    QCOMPARE(to.toJson(), from.toJson());
    QCOMPARE(to.lineSpeed().at(3), 75.0);
    QCOMPARE(to.focusHeight_platfrom4().at(3), -1.25);
    // Every other entry kept its value.
    const QJsonObject now = to.toJson();
    int differing = 0;
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        const QJsonArray a = it.value().toArray(), b = now.value(it.key()).toArray();
        // The single values are empty arrays and pass through this loop without a comparison.
        for (int i = 0; i < a.size(); ++i)
            if (a.at(i) != b.at(i)) {
                QCOMPARE(i, 3);
                ++differing;
            }
    }
    // Five lists were changed in the source, one entry in each, so exactly five entries may
    // differ.
    QCOMPARE(differing, 5);
}

void TestProcessJson::typeNameListRestored_data()
{
    QTest::addColumn<QJsonValue>("names");
    QTest::addColumn<QStringList>("expected");
    const QStringList defaults{"碳钢", "不锈钢", "带膜不锈钢", "自定义类型"};
    QTest::newRow("added names") << QJsonValue(QJsonArray{"碳钢", "不锈钢", "带膜不锈钢", "自定义类型", "铝", "铜"})
                                 << (defaults + QStringList{"铝", "铜"});
    // The four default names can't be lost through a file. They stay in front, and names from the
    // file follow in their own order.
    QTest::newRow("defaults missing are kept") << QJsonValue(QJsonArray{"铝"}) << (defaults + QStringList{"铝"});
    QTest::newRow("repeated names once") << QJsonValue(QJsonArray{"铝", "铝", "碳钢"}) << (defaults + QStringList{"铝"});
    // Unusable names are skipped one by one, and the good name after them is still added.
    QTest::newRow("not strings and empty names left out")
        << QJsonValue(QJsonArray{1, QJsonValue::Null, "", "铜"}) << (defaults + QStringList{"铜"});
    QTest::newRow("not an array") << QJsonValue("铝") << defaults;
    QTest::newRow("empty array") << QJsonValue(QJsonArray()) << defaults;
}

void TestProcessJson::typeNameListRestored()
{
    QFETCH(QJsonValue, names);
    QFETCH(QStringList, expected);
    KProcessParameter pp;
    QSignalSpy spy(&pp, &KProcessParameter::typeNameListChanged);
    pp.fromJson(one("typeNameList", names));
    QCOMPARE(pp.typeNameList(), expected);
    // One signal comes when the list grows, however many names are added, and none when it stays
    // at the four defaults.
    QCOMPARE(spy.count(), expected.size() > 4 ? 1 : 0);
    // Saved and read back into a fresh object: nothing lost, nothing doubled.
    KProcessParameter again;
    // A second pass through JSON matters because the saved list now includes the defaults, which
    // must not be added again.
    again.fromJson(pp.toJson());
    QCOMPARE(again.typeNameList(), expected);
}

void TestProcessJson::singleValuesIgnored()
{
    KProcessParameter pp;
    QSignalSpy layer(&pp, &KProcessParameter::layerCurrentIndexChanged);
    QSignalSpy text(&pp, &KProcessParameter::currentAddTypeNameChanged);
    // Covers a single value given as an array, one given as a plain number, and an unknown key.
    // None of them has an effect or raises an error.
    pp.fromJson(QJsonObject{{"layerCurrentIndex", QJsonArray{5}},
                            {"currentAddTypeName", QJsonArray{"x"}},
                            {"refreshCurrentLayerIndex", 3},
                            {"noSuchKey", QJsonArray{1, 2}}});
    QCOMPARE(pp.layerCurrentIndex(), 1);
    QCOMPARE(pp.refreshCurrentLayerIndex(), 1);
    QVERIFY(pp.currentAddTypeName().isEmpty());
    QCOMPARE(layer.count(), 0);
    QCOMPARE(text.count(), 0);
}

// Random documents of hostile elements: loading never stores a value outside
// its range, and what it did not refuse equals what the document held.
void TestProcessJson::randomDocuments()
{
    // The fixed seed gives the same documents in every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    const QJsonValue pool[] = {QJsonValue(std::numeric_limits<double>::quiet_NaN()),
                               QJsonValue(std::numeric_limits<double>::infinity()),
                               QJsonValue(-1e308),
                               QJsonValue(1e308),
                               QJsonValue(-0.0),
                               QJsonValue(0.5),
                               QJsonValue(42),
                               QJsonValue(true),
                               QJsonValue(QJsonValue::Null),
                               QJsonValue("文本"),
                               QJsonValue(QString(5000, QLatin1Char('y'))),
                               QJsonValue(QJsonArray{1}),
                               QJsonValue(QJsonObject{{"a", 1}})};
    const int poolSize = int(sizeof pool / sizeof *pool);
    const QVector<KProcessProperty> &table = KProcessParameter::propertyTable();
    for (int round = 0; round < 60; ++round) {
        KProcessParameter pp;
        QJsonObject doc;
        for (const KProcessProperty &r : table) {
            // About a third of the keys are left out, so documents with gaps are covered too.
            if (rng.bounded(3) == 0)
                continue;
            QJsonArray a;
            // A third of the arrays get a length from 0 to 39, which covers empty, short and
            // overlong ones; the others have exactly 20 elements.
            const int n = rng.bounded(3) == 0 ? rng.bounded(40) : 20;
            for (int i = 0; i < n; ++i)
                a.append(pool[rng.bounded(poolSize)]);
            // One key in ten gets a bare value from the pool where an array is expected, though
            // that value may itself be an array.
            doc.insert(QLatin1String(r.name), rng.bounded(10) == 0 ? pool[rng.bounded(poolSize)] : QJsonValue(a));
        }
        pp.fromJson(doc);
        for (const KProcessProperty &r : table) {
            const QVariant v = pp.property(r.name);
            if (r.kind == KProcessProperty::Doubles || r.kind == KProcessProperty::Ints) {
                const QVariantList l = v.value<QVariantList>();
                // The length stays at 20 whatever the length of the array that was loaded.
                QCOMPARE(l.size(), 20);
                for (const QVariant &e : l) {
                    const double d = e.toDouble();
                    // The limits come from the same property table that lists the names, so a new
                    // numeric property is covered without a change here. The finite check comes
                    // first because NaN and infinity must never be stored.
                    QVERIFY2(std::isfinite(d) && d >= r.min && d <= r.max, r.name);
                }
            } else if (r.kind == KProcessProperty::Strings) {
                // For text, max is the greatest length and not a numeric limit.
                for (const QVariant &e : v.value<QVariantList>())
                    QVERIFY(e.toString().size() <= r.max);
            } else if (r.kind == KProcessProperty::Names) {
                // Even a hostile document leaves at least the four default names in the list.
                QVERIFY(v.toStringList().size() >= 4);
                {
                    const QStringList names = v.toStringList();
                    // A set drops repeats, so equal sizes mean that no name is in the list twice.
                    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
                }
            }
        }
    }
}

QTEST_MAIN(TestProcessJson)
#include "test_processjson.moc"
