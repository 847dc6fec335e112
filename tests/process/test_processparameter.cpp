// Layer process parameters: defaults, the write convention, entry slots, the
// layer copy, the material list, refusal of bad values, QML access, the job
// snapshot and writes from another thread.

#include <QJsonArray>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

#include "kprocessparameter.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The per-layer list properties of the object, from its meta-object.
QList<QMetaProperty> layerLists(const QObject &o)
{
    // The loop starts after QObject's own properties, so objectName stays out.
    QList<QMetaProperty> out;
    const QMetaObject *mo = o.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = p.read(&o);
        // A QStringList converts to a QVariantList too, so typeNameList would pass for a layer
        // list. It is left out by name because its entries are materials, not layers.
        if (v.canConvert<QVariantList>() && QString(p.name()) != QLatin1String("typeNameList"))
            out.append(p);
    }
    return out;
}

// Reading by name through QVariant lets lists of double, int, bool and string be compared by the
// same code. A name that is not a property gives an empty list, so callers need a size check
// before they loop over the entries.
QVariantList entries(const QObject &o, const char *name) { return o.property(name).value<QVariantList>(); }

// The result points into the property table and is null for a name without a row. copyParamTo()
// checks it before use.
const KProcessProperty *row(const char *name)
{
    for (const KProcessProperty &p : KProcessParameter::propertyTable())
        if (qstrcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot once
// per data row. Every test builds its own KProcessParameter, so no test depends on what another
// one wrote. Many tests go through the meta-object instead of the typed setters, which lets one
// loop cover every list, and they compare toJson() before and after when nothing at all may
// change. A new test must be declared under private slots, or it will not run.
class TestProcessParameter : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void everyListHasTwentyEntries();
    void writeConvention();
    void entrySlots_data();
    void entrySlots();
    void getAtOutside();
    void copyParamTo();
    void copyParamToSameOrOutside_data();
    void copyParamToSameOrOutside();
    void insertType();
    void refusedWrites_data();
    void refusedWrites();
    void randomWrites();
    void qmlReadsAndWrites();
    void snapshotIsIndependent();
    void writeFromWorkerThreadIsPosted();
};

void TestProcessParameter::defaults_data()
{
    // Each row names one list and the value that all 20 of its entries must hold in a new object.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("lineSpeed") << "lineSpeed" << QVariant(200.0);
    QTest::newRow("leadLaserPower") << "leadLaserPower" << QVariant(0.0);
    QTest::newRow("maxTinyAng") << "maxTinyAng" << QVariant(0.3);
    QTest::newRow("followSpeed2") << "followSpeed2" << QVariant(30.0);
    QTest::newRow("followTime3") << "followTime3" << QVariant(2000.0);
    QTest::newRow("nozzleHeight1") << "nozzleHeight1" << QVariant(10.0);
    QTest::newRow("nozzleHeight") << "nozzleHeight" << QVariant(5.0);
    QTest::newRow("laserFreq_platfrom2") << "laserFreq_platfrom2" << QVariant(30000.0);
    QTest::newRow("pso_platfrom2_kb") << "pso_platfrom2_kb" << QVariant(1.0);
    QTest::newRow("airType") << "airType" << QVariant(0);
    QTest::newRow("usePSO") << "usePSO" << QVariant(false);
    QTest::newRow("placeNozzle") << "placeNozzle" << QVariant(QString());
}

void TestProcessParameter::defaults()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    KProcessParameter pp;
    const QVariantList l = entries(pp, name.toLatin1().constData());
    // The size is checked first because the loop below would pass on an empty list, for example
    // after a misspelt name in a data row.
    QCOMPARE(l.size(), 20);
    for (const QVariant &v : l)
        QCOMPARE(v, value);
}

void TestProcessParameter::everyListHasTwentyEntries()
{
    KProcessParameter pp;
    const QList<QMetaProperty> lists = layerLists(pp);
    // The 111 layer lists and the five other properties checked below (typeNameList, the three
    // indexes and currentAddTypeName) make up the 116 counted further down. Adding a property
    // means updating these totals together.
    QCOMPARE(lists.size(), 111);
    for (const QMetaProperty &p : lists)
        QVERIFY2(entries(pp, p.name()).size() == 20, p.name());
    QCOMPARE(pp.typeNameList(), (QStringList{"碳钢", "不锈钢", "带膜不锈钢", "自定义类型"}));
    QCOMPARE(pp.layerCurrentIndex(), 1);
    QCOMPARE(pp.refreshCurrentLayerIndex(), 1);
    QCOMPARE(pp.currentTmpLayoutIndex(), 1);
    QVERIFY(pp.currentAddTypeName().isEmpty());
    // All 116 properties are writable and notify.
    const QMetaObject *mo = pp.metaObject();
    QCOMPARE(mo->propertyCount() - QObject::staticMetaObject.propertyCount(), 116);
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        QVERIFY2(mo->property(i).isWritable(), mo->property(i).name());
        // A property without a notify signal has an empty signal name here, so it fails this
        // comparison as well as a wrongly named one does.
        QCOMPARE(QString(mo->property(i).notifySignal().name()), QString(mo->property(i).name()) + "Changed");
    }
    // Entry slots for 77 lists, 109 lists carried between layers.
    int entrySlots = 0;
    // indexOfSlot() wants the normalized signature, such as lineSpeedGetAt(int), and gives -1 when
    // there is no such slot.
    for (const QMetaProperty &p : lists)
        if (mo->indexOfSlot((QByteArray(p.name()) + "GetAt(int)").constData()) >= 0)
            ++entrySlots;
    QCOMPARE(entrySlots, 77);
    int carried = 0;
    // isCarried() counts as 0 or 1. All 111 lists but the two checked below give 109.
    for (const KProcessProperty &p : KProcessParameter::propertyTable())
        carried += p.isCarried();
    QCOMPARE(carried, 109);
    QVERIFY(!row("lineAccelerate1")->isCarried());
    QVERIFY(!row("arcAccelerate1")->isCarried());
}

void TestProcessParameter::writeConvention()
{
    KProcessParameter pp;
    QSignalSpy spy(&pp, &KProcessParameter::lineSpeedChanged);
    QList<double> same = pp.lineSpeed();
    // Writing back the current list is silent, through the typed setter as well as through
    // setProperty(). A binding that echoes a value therefore raises no further signal.
    pp.setLineSpeed(same);
    QVERIFY(pp.setProperty("lineSpeed", QVariant::fromValue(same)));
    QCOMPARE(spy.count(), 0);
    // One changed entry out of 20 makes the lists differ, and the whole list is announced with a
    // single signal.
    same[7] = 150.0;
    pp.setLineSpeed(same);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(pp.lineSpeed().at(7), 150.0);
    // -0.0 equals 0.0: no signal.
    QSignalSpy focus(&pp, &KProcessParameter::focusHeightChanged);
    QList<double> f = pp.focusHeight();
    f[0] = -0.0;
    pp.setFocusHeight(f);
    QCOMPARE(focus.count(), 0);
}

// All rows act on lineSpeed, whose entries start at 200. Index and value are varied separately, so
// each refused row has one cause.
void TestProcessParameter::entrySlots_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("last layer") << 19 << 150.0 << true;
    QTest::newRow("first layer") << 0 << 150.0 << true;
    QTest::newRow("past the end") << 20 << 150.0 << false;
    QTest::newRow("negative") << -1 << 150.0 << false;
    QTest::newRow("huge index") << std::numeric_limits<int>::max() << 150.0 << false;
    // Entry slots differ here from the whole-list setter in writeConvention(): storing the 200
    // that is already there still returns true and emits once.
    QTest::newRow("same value still signals") << 3 << 200.0 << true;
    QTest::newRow("NaN") << 2 << kNaN << false;
    QTest::newRow("infinite") << 2 << kInf << false;
    QTest::newRow("negative speed") << 2 << -5.0 << false;
    // 3000.5 lies just over the upper limit and must be refused, not clamped; the list is compared
    // with its earlier content.
    QTest::newRow("above the dialog") << 2 << 3000.5 << false;
    QTest::newRow("dialog minimum") << 2 << 0.01 << true;
}

void TestProcessParameter::entrySlots()
{
    QFETCH(int, idx);
    QFETCH(double, value);
    QFETCH(bool, accepted);
    KProcessParameter pp;
    const QList<double> before = pp.lineSpeed();
    QSignalSpy spy(&pp, &KProcessParameter::lineSpeedChanged);
    QSignalSpy refused(&pp, &KProcessParameter::valuesRefused);
    // The return value and the change signal have to agree: true comes with exactly one signal,
    // false with none.
    QCOMPARE(pp.lineSpeedSetAt(idx, value), accepted);
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(pp.lineSpeedGetAt(idx), value);
    } else {
        QCOMPARE(pp.lineSpeed(), before);
        // A bad value (not a bad index) is reported by key and index.
        if (idx >= 0 && idx < 20) {
            QCOMPARE(refused.count(), 1);
            // For index 2 the reported key is lineSpeed[2]. Whole-list writes report the bare name
            // instead, as refusedWrites() shows.
            QCOMPARE(refused.at(0).at(0).toStringList(), QStringList{QStringLiteral("lineSpeed[%1]").arg(idx)});
        }
    }
}

void TestProcessParameter::getAtOutside()
{
    KProcessParameter pp;
    // Reading outside 0 to 19 gives an empty value of the element type: an empty string, false or
    // zero.
    QCOMPARE(pp.placeNozzleGetAt(20), QString());
    QCOMPARE(pp.usePSOGetAt(25), false);
    QCOMPARE(pp.airTypeGetAt(-3), 0);
    // Entries of laserPower start at 100, so 0.0 proves that index -1 neither reads a stored entry
    // nor falls back to the default.
    QCOMPARE(pp.laserPowerGetAt(-1), 0.0);
    QVERIFY(pp.laserPowerSetAt(3, 100.0)); // equal value: still true
    QVERIFY(pp.punchLevelSetAt(4, 3));
    QVERIFY(!pp.punchLevelSetAt(4, 4)); // only stages 0 to 3
    QVERIFY(pp.placeMaterialTypeSetAt(1, QStringLiteral("碳钢")));
    QVERIFY(!pp.userTextSetAt(1, QString(5000, QLatin1Char('x'))));
    QVERIFY(pp.usePSOSetAt(19, true));
    QCOMPARE(pp.usePSOGetAt(19), true);
}

void TestProcessParameter::copyParamTo()
{
    KProcessParameter pp;
    // Make layer 2 differ from layer 5 in every list (also the two kept ones).
    const QList<QMetaProperty> lists = layerLists(pp);
    for (const QMetaProperty &p : lists) {
        QVariantList l = p.read(&pp).value<QVariantList>();
        const KProcessProperty *r = row(p.name());
        QVERIFY(r);
        QVariant v;
        switch (r->kind) {
        case KProcessProperty::Bools: v = true; break;
        // The middle of the range is used unless entry 2 already holds it, then the maximum. With
        // a range of 0 to 100 that writes 50, or 100 if 50 was there. Both lie inside the range,
        // so the write is not refused.
        case KProcessProperty::Doubles: v = (r->min + r->max) / 2.0 == l.at(2).toDouble() ? r->max : (r->min + r->max) / 2.0; break;
        case KProcessProperty::Ints: v = int(r->max); break;
        default: v = QStringLiteral("层二"); break;
        }
        l[2] = v;
        QVariant whole;
        // The properties hold typed lists, so the edited variants are packed into a list of the
        // matching element type before they are written.
        switch (r->kind) {
        case KProcessProperty::Bools: { QList<bool> b; for (auto &e : l) b << e.toBool(); whole = QVariant::fromValue(b); break; }
        case KProcessProperty::Doubles: { QList<double> d; for (auto &e : l) d << e.toDouble(); whole = QVariant::fromValue(d); break; }
        case KProcessProperty::Ints: { QList<int> d; for (auto &e : l) d << e.toInt(); whole = QVariant::fromValue(d); break; }
        default: { QStringList s; for (auto &e : l) s << e.toString(); whole = s; break; }
        }
        QVERIFY2(p.write(&pp, whole), p.name());
        // Entries 2 and 5 must differ before the copy, otherwise a list that was not copied would
        // look the same as one that was.
        QVERIFY2(p.read(&pp).value<QVariantList>().at(2) != p.read(&pp).value<QVariantList>().at(5), p.name());
    }
    // One list already equal at entry 5: it must not signal.
    QVERIFY(pp.userTextSetAt(5, QStringLiteral("层二")));

    QHash<QString, QVariantList> before;
    QList<QSignalSpy *> spies;
    // Values are recorded and spies attached only after all preparing writes, so the counts below
    // belong to copyParamTo() alone. The spies live on the heap because a QSignalSpy cannot be
    // copied into a list.
    for (const QMetaProperty &p : lists) {
        before[p.name()] = p.read(&pp).value<QVariantList>();
        spies << new QSignalSpy(&pp, p.notifySignal());
    }
    // The source comes first and the target second: layer 2 is copied onto layer 5.
    pp.copyParamTo(2, 5);
    int touched = 0;
    for (int i = 0; i < lists.size(); ++i) {
        const QString n = lists[i].name();
        const QVariantList now = lists[i].read(&pp).value<QVariantList>();
        const QVariantList was = before[n];
        // These two lists are not carried between layers, so their entry 5 must keep its own
        // value.
        const bool kept = n == QLatin1String("lineAccelerate1") || n == QLatin1String("arcAccelerate1");
        for (int e = 0; e < 20; ++e) {
            if (e == 5)
                QCOMPARE(now.at(e), kept ? was.at(5) : was.at(2));
            else
                QCOMPARE(now.at(e), was.at(e));
        }
        // A signal is due only where entry 5 really changes. userText was made equal beforehand,
        // so it is carried but stays silent.
        const int expected = (!kept && was.at(5) != was.at(2)) ? 1 : 0;
        QVERIFY2(spies[i]->count() == expected, qPrintable(n));
        // This counts the lists that are carried, not those that signalled, so userText is
        // included: 111 - 2 = 109.
        touched += kept ? 0 : 1;
    }
    QCOMPARE(touched, 109);
    qDeleteAll(spies);
}

void TestProcessParameter::copyParamToSameOrOutside_data()
{
    // a is the source layer and b the target.
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::newRow("same layer") << 4 << 4;
    QTest::newRow("source past the end") << 20 << 4;
    QTest::newRow("target negative") << 4 << -1;
    QTest::newRow("both huge") << std::numeric_limits<int>::max() << std::numeric_limits<int>::min();
}

void TestProcessParameter::copyParamToSameOrOutside()
{
    QFETCH(int, a);
    QFETCH(int, b);
    KProcessParameter pp;
    // Layer 4 gets a speed of 10 while the others keep 200, so a copy onto or from it would show
    // in the data.
    pp.lineSpeedSetAt(4, 10.0);
    const QJsonObject before = pp.toJson();
    QSignalSpy spy(&pp, &KProcessParameter::lineSpeedChanged);
    pp.copyParamTo(a, b);
    QCOMPARE(spy.count(), 0);
    // The spy watches one list only; the comparison of the whole JSON covers all else that it
    // contains.
    QCOMPARE(pp.toJson(), before);
}

void TestProcessParameter::insertType()
{
    KProcessParameter pp;
    QSignalSpy spy(&pp, &KProcessParameter::typeNameListChanged);
    pp.insertType(QString());
    QCOMPARE(pp.typeNameList().size(), 4);
    QCOMPARE(spy.count(), 0);
    pp.insertType(QStringLiteral("铝"));
    // Repeated names are not merged. Both calls append and signal, which takes the four built-in
    // names to six.
    pp.insertType(QStringLiteral("铝"));
    QCOMPARE(pp.typeNameList().size(), 6);
    QCOMPARE(pp.typeNameList().last(), QStringLiteral("铝"));
    QCOMPARE(spy.count(), 2);
    pp.insertType(QString(300, QLatin1Char('m'))); // longer than a material name may be
    QCOMPARE(pp.typeNameList().size(), 6);
}

void TestProcessParameter::refusedWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("list");
    // filled() gives a full list of 20 equal entries. Each list here is legal but for one entry,
    // which shows that a single bad entry refuses the whole write. The bad entries include the
    // first (0) and the last (19).
    QList<double> nan = KProcessKinds::filled(200.0);
    nan[3] = kNaN;
    QList<double> inf = KProcessKinds::filled(0.0);
    inf[19] = -kInf;
    QList<double> neg = KProcessKinds::filled(5.0);
    neg[0] = -5.0;
    QList<double> power = KProcessKinds::filled(100.0);
    power[8] = 100.5;
    QList<int> stage = KProcessKinds::filled(0);
    stage[1] = -1;
    QTest::newRow("NaN speed") << "lineSpeed" << QVariant::fromValue(nan);
    QTest::newRow("infinite focus") << "focusHeight" << QVariant::fromValue(inf);
    QTest::newRow("negative nozzle height") << "nozzleHeight" << QVariant::fromValue(neg);
    QTest::newRow("power above 100") << "laserPower" << QVariant::fromValue(power);
    QTest::newRow("negative piercing stage") << "punchLevel" << QVariant::fromValue(stage);
    QTest::newRow("empty list") << "laserDuty" << QVariant::fromValue(QList<double>());
    // mid(1) drops the first of 20 entries and the next row appends one, so both neighbours of the
    // required length are tried.
    QTest::newRow("19 entries") << "laserDuty" << QVariant::fromValue(QList<double>(KProcessKinds::filled(50.0).mid(1)));
    QTest::newRow("21 entries") << "laserDuty" << QVariant::fromValue(QList<double>(KProcessKinds::filled(50.0) << 50.0));
    QTest::newRow("layer index 20") << "layerCurrentIndex" << QVariant(20);
    QTest::newRow("layer index -1") << "refreshCurrentLayerIndex" << QVariant(-1);
}

void TestProcessParameter::refusedWrites()
{
    QFETCH(QString, name);
    QFETCH(QVariant, list);
    KProcessParameter pp;
    const QJsonObject before = pp.toJson();
    const QByteArray n = name.toLatin1();
    const QMetaProperty p = pp.metaObject()->property(pp.metaObject()->indexOfProperty(n));
    QSignalSpy changed(&pp, p.notifySignal());
    QSignalSpy refused(&pp, &KProcessParameter::valuesRefused);
    // Refusal is read from valuesRefused and the unchanged data, not from the result of write(),
    // which does not tell what the setter decided.
    p.write(&pp, list);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toStringList(), QStringList{name});
    QCOMPARE(pp.toJson(), before);
}

// Random entry writes of every list with hostile values: afterwards every
// entry is finite and within its range, and a refused write changed nothing.
void TestProcessParameter::randomWrites()
{
    KProcessParameter pp;
    // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
    QRandomGenerator rng(23);
    const double specials[] = {kNaN, kInf, -kInf, -1e300, 1e300, -0.0, 0.0, 1e-320, -1.0, 3000.0, 50000.0, 100000.0};
    const QVector<KProcessProperty> &table = KProcessParameter::propertyTable();
    const QMetaObject *mo = pp.metaObject();
    for (int round = 0; round < 4000; ++round) {
        const KProcessProperty &r = table.at(rng.bounded(table.size()));
        // Only double lists with entry slots have a SetAt(int,double) to call; rounds that pick
        // another row are skipped.
        if (!(r.flags & KProcessProperty::Entry) || r.kind != KProcessProperty::Doubles)
            continue;
        // The upper bound is exclusive: indexes run from -3 to 23, so both sides of the valid 0 to
        // 19 are hit.
        const int idx = rng.bounded(-3, 24);
        // About one value in three is a special one. The rest spread over -100000 to 100000; a
        // draw of 0.75 gives 50000.
        const double v = rng.bounded(3) == 0 ? specials[rng.bounded(int(sizeof specials / sizeof *specials))]
                                             : (rng.generateDouble() - 0.5) * 2e5;
        const QByteArray slot = QByteArray(r.name) + "SetAt";
        const int mi = mo->indexOfMethod(slot + "(int,double)");
        QVERIFY(mi >= 0);
        const QVariantList before = entries(pp, r.name);
        bool ok = false;
        // The call has to be direct, since a queued one could not deliver the return value into
        // ok.
        QVERIFY(mo->method(mi).invoke(&pp, Qt::DirectConnection, Q_RETURN_ARG(bool, ok), Q_ARG(int, idx), Q_ARG(double, v)));
        // Both ends of the range are accepted, so a value equal to min or max must be stored.
        const bool expected = idx >= 0 && idx < 20 && std::isfinite(v) && v >= r.min && v <= r.max;
        QCOMPARE(ok, expected);
        if (!ok)
            QCOMPARE(entries(pp, r.name), before);
    }
    // This sweep also takes in double lists without entry slots. They were not written, so for
    // them it checks that the defaults lie within their own range.
    for (const KProcessProperty &r : table) {
        if (r.kind != KProcessProperty::Doubles)
            continue;
        for (const QVariant &v : entries(pp, r.name))
            QVERIFY(std::isfinite(v.toDouble()) && v.toDouble() >= r.min && v.toDouble() <= r.max);
    }
}

void TestProcessParameter::qmlReadsAndWrites()
{
    KProcessParameter pp;
    pp.lineSpeedSetAt(1, 123.5);
    QQmlEngine engine;
    // The engine does not own the context object. pp is declared before the engine and is
    // therefore destroyed after it.
    engine.rootContext()->setContextProperty(QStringLiteral("processParameter"), &pp);
    QQmlExpression read(engine.rootContext(), nullptr, QStringLiteral("processParameter.lineSpeed[1]"));
    QCOMPARE(read.evaluate().toDouble(), 123.5);
    QVERIFY(!read.hasError());
    // The dialog edits one element by writing the whole list back.
    QSignalSpy spy(&pp, &KProcessParameter::lineSpeedChanged);
    QQmlExpression write(engine.rootContext(), nullptr,
                         QStringLiteral("var l = processParameter.lineSpeed; l[2] = 99; processParameter.lineSpeed = l; "
                                        "processParameter.lineSpeedSetAt(3, 77)"));
    // A script evaluates to its last statement, so this is the answer of lineSpeedSetAt(3, 77).
    QCOMPARE(write.evaluate().toBool(), true);
    QCOMPARE(pp.lineSpeed().at(2), 99.0);
    QCOMPARE(pp.lineSpeed().at(3), 77.0);
    // One signal comes from writing the whole list back and one from the entry slot.
    QCOMPARE(spy.count(), 2);
    QQmlExpression bad(engine.rootContext(), nullptr, QStringLiteral("processParameter.laserPowerSetAt(1, -3)"));
    QCOMPARE(bad.evaluate().toBool(), false);
    QQmlExpression names(engine.rootContext(), nullptr, QStringLiteral("processParameter.typeNameList[1]"));
    QCOMPARE(names.evaluate().toString(), QStringLiteral("不锈钢"));
}

void TestProcessParameter::snapshotIsIndependent()
{
    KProcessParameter pp;
    // The snapshot is taken before the writes and must go on showing the defaults, 200 and layer
    // 1, while a later snapshot sees the 42.
    const KProcessParameterData snap = pp.snapshot();
    pp.lineSpeedSetAt(4, 42.0);
    pp.setLayerCurrentIndex(7);
    QCOMPARE(snap.lineSpeed.at(4), 200.0);
    QCOMPARE(snap.layerCurrentIndex, 1);
    QCOMPARE(pp.snapshot().lineSpeed.at(4), 42.0);
    QCOMPARE(snap.typeNameList.size(), 4);
}

void TestProcessParameter::writeFromWorkerThreadIsPosted()
{
    KProcessParameter pp;
    QSignalSpy spy(&pp, &KProcessParameter::refreshCurrentLayerIndexChanged);
    // The lambda holds pp by reference, so the worker must have finished before pp goes out of
    // scope; the wait below sees to that.
    QThread *worker = QThread::create([&pp] {
        // A job reads its snapshot while it writes the shown layer.
        const KProcessParameterData snap = pp.snapshot();
        Q_UNUSED(snap)
        pp.setRefreshCurrentLayerIndex(6);
        pp.focusHeightSetAt(2, 1.5);
        pp.fromJson(QJsonObject{{"laserPower", QJsonArray{55}}});
        pp.layerFromJson(QJsonObject{{"nozzleHeight", 2.5}}, 4);
    });
    worker->start();
    // Waiting blocks this thread without running its event loop, so the posted writes are still
    // pending when the next checks read the old values.
    QVERIFY(worker->wait(5000));
    delete worker;
    // Nothing was written on the worker thread itself.
    QCOMPARE(pp.refreshCurrentLayerIndex(), 1);
    QCOMPARE(pp.laserPower().at(0), 100.0);
    // QTRY_COMPARE runs the event loop until the value arrives, which lets the posted writes take
    // effect.
    QTRY_COMPARE(pp.refreshCurrentLayerIndex(), 6);
    QTRY_COMPARE(pp.focusHeight().at(2), 1.5);
    QTRY_COMPARE(pp.laserPower().at(0), 55.0);
    QTRY_COMPARE(pp.nozzleHeight().at(4), 2.5);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestProcessParameter)
#include "test_processparameter.moc"
