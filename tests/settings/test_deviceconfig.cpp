/*
 * Checks the device configuration object through its three ways in: setters, the Qt property
 * system and JSON. Most tests build a fresh KDeviceConfig, attach a signal counter, make one
 * change, then compare both the stored values and the exact signals that fired. JSON snapshots
 * taken before and after show which keys moved, so an unwanted side effect on another key fails as
 * well. The tables pin down which input is cut, read as zero or refused, and refused input must
 * leave the old value and stay silent.
 */
#include "settings/kdeviceconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Counts every change signal of one device configuration by signal name.
class SignalCounter : public QObject
{
public:
    // Finds the signals through the meta-object, so a newly added change signal is counted without
    // touching the tests. Attach the counter after any preparation of the object, because it sees
    // only what is emitted from then on.
    explicit SignalCounter(KDeviceConfig *config)
    {
        const QMetaObject *mo = config->metaObject();
        // Starting at methodOffset leaves out what QObject itself declares, such as destroyed and
        // objectNameChanged, so the total covers the configuration's own signals.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            // The SIGNAL() macro puts a "2" before the signature, and QSignalSpy expects that
            // form; without the digit the spy would not connect.
            auto spy = std::make_shared<QSignalSpy>(config, ("2" + m.methodSignature()).constData());
            // The key is the bare name without parameters, so two overloads of one signal would
            // share an entry and the later spy would replace the earlier.
            m_spies.insert(QString::fromLatin1(m.name()), spy);
        }
    }

    // "name:count" pairs of the signals that fired, sorted, e.g. "maxPowerChanged:1".
    QString fired() const
    {
        // QMap walks its keys in ascending order, which gives the sorted text that the expected
        // strings in the tables rely on. Silent signals are left out, so an empty string means
        // that nothing fired.
        QStringList out;
        for (auto it = m_spies.cbegin(); it != m_spies.cend(); ++it)
            if (it.value()->count() > 0)
                out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value()->count());
        return out.join(QLatin1Char(' '));
    }

    int signalCount() const { return m_spies.size(); }

private:
    // QSignalSpy is a QObject and cannot be copied, while QMap needs values that can; the shared
    // pointer bridges the two and also frees the spies with the counter.
    QMap<QString, std::shared_ptr<QSignalSpy>> m_spies;
};

// Malformed text ends the whole run through qFatal, since a typing error in a table would
// otherwise pass as an empty object and look like a valid "nothing changes" row. Valid JSON whose
// top level is not an object still gives an empty object.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s", text.constData());
    return doc.object();
}

// The keys of `now` whose values differ from `before`, as a compact JSON text.
QByteArray changedKeys(const QJsonObject &before, const QJsonObject &now)
{
    // Only the keys of the later snapshot are walked, so a key that vanished would not show up
    // here. A list counts as one value: changing one entry of countNumerator puts all 13 entries
    // into the result.
    QJsonObject diff;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (before.value(it.key()) != it.value())
            diff.insert(it.key(), it.value());
    return QJsonDocument(diff).toJson(QJsonDocument::Compact);
}

// Turns the list into "1,2,3", so that table rows can be written as strings and a failed
// comparison prints the whole list.
QString ints(const QList<int> &l)
{
    QStringList s;
    for (int v : l)
        s << QString::number(v);
    return s.join(QLatin1Char(','));
}

// A list property's value as text ("1,2,3"); QVariant cannot compare lists itself.
QString listText(const QVariant &v)
{
    QStringList s;
    // The iterable reads a QList<int> and a QList<bool> alike, so one helper serves both kinds of
    // list property; flags come out as "true" and "false".
    const QSequentialIterable it = v.value<QSequentialIterable>();
    for (const QVariant &e : it)
        s << e.toString();
    return s.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each row of a _data slot to the
// slot of the same name without the suffix. Apart from the singleton check, the tests work on
// local objects, so no row depends on what an earlier one stored.
class TestDeviceConfig : public QObject
{
    Q_OBJECT

private slots:
    void initialValues_data();
    void initialValues();
    void listsHoldThirteenEntries();
    void fromJsonPartial_data();
    void fromJsonPartial();
    void freshRoundTripChangesNothing();
    void changedValuesRoundTrip();
    void toJsonKeysAndForms();
    void setCountPerUnit_data();
    void setCountPerUnit();
    void setCountPerUnitTwiceEmitsOnce();
    void indexedSlots_data();
    void indexedSlots();
    void wholeListWrites_data();
    void wholeListWrites();
    void scalarSetterEmitsOnlyOnChange();
    void circleCountRefusesZero_data();
    void circleCountRefusesZero();
    void instanceIsOne();
};

// The row label is only for the report; the property column holds the name that is looked up. That
// is why the cutRangeRight2 row can carry a remark in its label.
void TestDeviceConfig::initialValues_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("wAxisCircleCount") << "wAxisCircleCount" << QVariant(200000.0);
    QTest::newRow("wPlatformAxisCircleCount") << "wPlatformAxisCircleCount" << QVariant(200000.0);
    QTest::newRow("cutRangeLeft") << "cutRangeLeft" << QVariant(0.0);
    QTest::newRow("cutRangeTop") << "cutRangeTop" << QVariant(3000.0);
    QTest::newRow("cutRangeRight") << "cutRangeRight" << QVariant(1500.0);
    QTest::newRow("cutRangeBottom") << "cutRangeBottom" << QVariant(0.0);
    QTest::newRow("secureHeight") << "secureHeight" << QVariant(0.0);
    QTest::newRow("zNegSoftwareLimit") << "zNegSoftwareLimit" << QVariant(-100.0);
    QTest::newRow("zPosSoftwareLimit") << "zPosSoftwareLimit" << QVariant(100.0);
    QTest::newRow("enableHeightController") << "enableHeightController" << QVariant(true);
    QTest::newRow("enableVision") << "enableVision" << QVariant(false);
    QTest::newRow("enableDoublePlatform") << "enableDoublePlatform" << QVariant(false);
    QTest::newRow("cutRangeLeft2") << "cutRangeLeft2" << QVariant(0.0);
    QTest::newRow("cutRangeTop2") << "cutRangeTop2" << QVariant(3000.0);
    // The second range runs to the negative side: its right edge starts at -1500 where the first
    // range has 1500. Code that assumes right is greater than left does not hold for these initial
    // values.
    QTest::newRow("cutRangeRight2 is negative") << "cutRangeRight2" << QVariant(-1500.0);
    QTest::newRow("cutRangeBottom2") << "cutRangeBottom2" << QVariant(0.0);
    QTest::newRow("maxPower") << "maxPower" << QVariant(3000.0);
}

void TestDeviceConfig::initialValues()
{
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    KDeviceConfig c;
    const QVariant v = c.property(property.toLatin1().constData());
    // An unknown property name gives an invalid QVariant, so a renamed property is reported by
    // name here and not as a puzzling value mismatch in the comparison below.
    QVERIFY2(v.isValid(), qPrintable(property));
    QCOMPARE(v, expected);
}

void TestDeviceConfig::listsHoldThirteenEntries()
{
    KDeviceConfig c;
    QCOMPARE(c.countNumerator(), QList<int>() << 1000 << 1000 << 1000 << 1000 << 1000 << 1000 << 1000 << 1000
                                              << 1000 << 1000 << 1000 << 1000 << 1000);
    QCOMPARE(c.countDenominator().size(), 13);
    // With the size already known to be 13, thirteen ones mean that every denominator is 1, so the
    // initial ratio is 1000/1 for each motor number.
    QVERIFY(!c.countDenominator().contains(0) && c.countDenominator().count(1) == 13);
    QCOMPARE(c.jogReverse(), QList<bool>() << false << false << false << false << false << false << false << false
                                           << false << false << false << false << false);
    QCOMPARE(c.moterEncoderReverse().size(), 13);
    QCOMPARE(c.moterVirtualEncoderReverse().size(), 13);
    QVERIFY(!c.moterEncoderReverse().contains(true) && !c.moterVirtualEncoderReverse().contains(true));

    // 22 properties, each with its own change signal of the same name + "Changed".
    const QMetaObject *mo = c.metaObject();
    // propertyOffset skips objectName, inherited from QObject. Adding a property to the
    // configuration means raising this number, the signal count below and the key count in
    // toJsonKeysAndForms together.
    QCOMPARE(mo->propertyCount() - mo->propertyOffset(), 22);
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        QVERIFY2(p.hasNotifySignal() && p.isWritable(), p.name());
        QCOMPARE(QByteArray(p.notifySignal().name()), QByteArray(p.name()) + "Changed");
    }
    SignalCounter counter(&c);
    // The loop above proves that each property has a signal; this total proves the reverse, that
    // no further signal exists without a property behind it.
    QCOMPARE(counter.signalCount(), 22);
}

// Each row gives the document to load, the signals it must raise and the keys that must differ
// from a fresh object afterwards. The last two are separate because a list entry signals even when
// its value stays the same.
void TestDeviceConfig::fromJsonPartial_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expectFired");
    QTest::addColumn<QByteArray>("changes");

    QTest::newRow("only maxPower") << QByteArray(R"({"maxPower":2000})") << "maxPowerChanged:1"
                                   << QByteArray(R"({"maxPower":2000})");
    QTest::newRow("maxPower equal to current") << QByteArray(R"({"maxPower":3000})") << "" << QByteArray("{}");
    QTest::newRow("empty document") << QByteArray("{}") << "" << QByteArray("{}");
    QTest::newRow("unknown keys only") << QByteArray(R"({"maxpower":1,"cutRange":5})") << "" << QByteArray("{}");
    // Entries are applied by position: 5, 6 and 7 go to motors 0 to 2 and raise one signal each,
    // while motors 3 to 12 keep 1000. A short list is therefore a partial update here, unlike a
    // whole-list property write, which refuses it.
    QTest::newRow("3-entry numerator keeps the rest")
        << QByteArray(R"({"countNumerator":[5,6,7]})") << "countNumeratorChanged:3"
        << QByteArray(R"({"countNumerator":[5,6,7,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000]})");
    // Entries read from JSON signal once per element written, with no test for a change. Listeners
    // must cope with a signal that brings no new value.
    QTest::newRow("unchanged entries still signal")
        << QByteArray(R"({"countNumerator":[1000,1000]})") << "countNumeratorChanged:2" << QByteArray("{}");
    // Elements past motor 12 are dropped without a signal: 20 given, 13 stored, 13 signals.
    QTest::newRow("20-entry list is clipped")
        << QByteArray(R"({"jogReverse":[true,true,true,true,true,true,true,true,true,true,)"
                      R"(true,true,true,true,true,true,true,true,true,true]})")
        << "jogReverseChanged:13"
        << QByteArray(R"({"jogReverse":[true,true,true,true,true,true,true,true,true,true,true,true,true]})");
    // 2.5 is not rounded or cut to 2 but reads as 0, like the text and the null. A numerator may
    // be 0, so all four elements are stored and signal, and the nine behind them keep 1000.
    QTest::newRow("count elements that are not whole numbers read 0")
        << QByteArray(R"({"countNumerator":[2.5,"x",7,null]})") << "countNumeratorChanged:4"
        << QByteArray(R"({"countNumerator":[0,0,7,0,1000,1000,1000,1000,1000,1000,1000,1000,1000]})");
    // The number 1 and the text "true" are not taken as true; only a JSON boolean counts. Three
    // elements give three signals although just the middle one changes.
    QTest::newRow("direction elements that are not booleans read false")
        << QByteArray(R"({"moterEncoderReverse":[1,true,"true"]})") << "moterEncoderReverseChanged:3"
        << QByteArray(R"({"moterEncoderReverse":[false,true,false,false,false,false,false,false,false,false,)"
                      R"(false,false,false]})");
    QTest::newRow("list key that is not an array")
        << QByteArray(R"({"countNumerator":5,"jogReverse":{"0":true}})") << "" << QByteArray("{}");
    // A refused element is skipped and does not end the loading: motor 0 gets 2, motor 1 keeps its
    // 1, motor 2 still gets 4, which makes two signals for three elements.
    QTest::newRow("denominator 0 entry keeps the old value")
        << QByteArray(R"({"countDenominator":[2,0,4]})") << "countDenominatorChanged:2"
        << QByteArray(R"({"countDenominator":[2,1,4,1,1,1,1,1,1,1,1,1,1]})");
    // The check for zero comes after the conversion, so the text "a" and the fraction 0.5 both
    // arrive as 0 and are refused like a written 0.
    QTest::newRow("denominator that reads as 0 is refused")
        << QByteArray(R"({"countDenominator":["a",0.5]})") << "" << QByteArray("{}");
    QTest::newRow("negative denominator is a direction, kept")
        << QByteArray(R"({"countDenominator":[-1]})") << "countDenominatorChanged:1"
        << QByteArray(R"({"countDenominator":[-1,1,1,1,1,1,1,1,1,1,1,1,1]})");
    // The key is present, so it is applied even though its type is wrong: the value goes from
    // -1500 to 0 and signals once. Only an absent key leaves a scalar alone.
    QTest::newRow("scalar of the wrong type reads 0")
        << QByteArray(R"({"cutRangeRight2":"abc"})") << "cutRangeRight2Changed:1"
        << QByteArray(R"({"cutRangeRight2":0})");
    // The number 1 switches the height controller off, because it is no boolean and reads as false
    // while the initial value is true.
    QTest::newRow("boolean given as number reads false")
        << QByteArray(R"({"enableHeightController":1,"enableVision":true})")
        << "enableHeightControllerChanged:1 enableVisionChanged:1"
        << QByteArray(R"({"enableHeightController":false,"enableVision":true})");
    // zNegSoftwareLimit is given as -100, its initial value, so it appears neither among the
    // signals nor among the changes. The other three differ and signal once each.
    QTest::newRow("several scalars")
        << QByteArray(R"({"cutRangeLeft":-10,"cutRangeTop":2500,"zNegSoftwareLimit":-100,"secureHeight":12.5})")
        << "cutRangeLeftChanged:1 cutRangeTopChanged:1 secureHeightChanged:1"
        << QByteArray(R"({"cutRangeLeft":-10,"cutRangeTop":2500,"secureHeight":12.5})");
}

void TestDeviceConfig::fromJsonPartial()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expectFired);
    QFETCH(QByteArray, changes);

    KDeviceConfig c;
    // Taken before the load and compared whole, so a row also fails when a key it does not mention
    // has moved.
    const QJsonObject before = c.toJson();
    SignalCounter counter(&c);
    c.fromJson(parse(json));
    QCOMPARE(counter.fired(), expectFired);
    // The expected text is parsed and written out again, so spacing and key order in the table do
    // not matter; both sides end in the same compact form.
    QCOMPARE(changedKeys(before, c.toJson()), QJsonDocument(parse(changes)).toJson(QJsonDocument::Compact));
}

// Loading initial values over initial values shows the two signalling rules side by side: 13
// signals for each of the five lists and silence from the 17 scalars.
void TestDeviceConfig::freshRoundTripChangesNothing()
{
    KDeviceConfig source;
    KDeviceConfig target;
    const QJsonObject before = target.toJson();
    SignalCounter counter(&target);
    target.fromJson(source.toJson());
    QCOMPARE(target.toJson(), before);
    // Lists signal once per element, scalars not at all.
    QCOMPARE(counter.fired(), QStringLiteral("countDenominatorChanged:13 countNumeratorChanged:13 "
                                             "jogReverseChanged:13 moterEncoderReverseChanged:13 "
                                             "moterVirtualEncoderReverseChanged:13"));
}

// Every scalar and at least one entry of every list gets a value other than its initial one. A key
// that fromJson forgot would leave the target at the initial value and fail the comparison, which
// equal values could not reveal.
void TestDeviceConfig::changedValuesRoundTrip()
{
    KDeviceConfig source;
    source.setCountPerUnit(0, 2000, 3);
    source.setCountPerUnit(12, -500, 7);
    source.jogReverseSetAt(4, true);
    source.moterEncoderReverseSetAt(12, true);
    source.moterVirtualEncoderReverseSetAt(0, true);
    source.setWAxisCircleCount(131072);
    source.setWPlatformAxisCircleCount(65536);
    source.setCutRangeLeft(-5);
    source.setCutRangeTop(0);
    source.setCutRangeRight(0);
    source.setCutRangeBottom(-2500);
    source.setSecureHeight(3.25);
    source.setZNegSoftwareLimit(-55.5);
    source.setZPosSoftwareLimit(44.5);
    source.setEnableHeightController(false);
    source.setEnableVision(true);
    source.setEnableDoublePlatform(true);
    source.setCutRangeLeft2(1);
    source.setCutRangeTop2(2);
    source.setCutRangeRight2(3);
    source.setCutRangeBottom2(4);
    source.setMaxPower(1500);

    // Through the text form, as the settings database keeps it.
    const QByteArray text = QJsonDocument(source.toJson()).toJson();
    KDeviceConfig target;
    target.fromJson(QJsonDocument::fromJson(text).object());
    QCOMPARE(target.toJson(), source.toJson());
    // These read the target directly, because comparing two toJson results alone would not show a
    // value that both objects write wrongly in the same way.
    QCOMPARE(target.countNumeratorGetAt(12), -500);
    QCOMPARE(target.countDenominatorGetAt(12), 7);
    QCOMPARE(target.cutRangeBottom(), -2500.0);
}

void TestDeviceConfig::toJsonKeysAndForms()
{
    KDeviceConfig c;
    const QJsonObject o = c.toJson();
    // Together with the loop below this makes the keys exactly the property names: 22 keys, and
    // each of the 22 names among them.
    QCOMPARE(o.size(), 22);
    const QMetaObject *mo = c.metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        QVERIFY2(o.contains(QLatin1String(mo->property(i).name())), mo->property(i).name());

    // The types matter for loading, since an element written in another form would come back as 0
    // or false.
    for (const char *key : {"countNumerator", "countDenominator"}) {
        const QJsonArray a = o.value(QLatin1String(key)).toArray();
        QCOMPARE(a.size(), 13);
        for (const QJsonValue &v : a)
            QVERIFY2(v.isDouble(), key);
    }
    for (const char *key : {"jogReverse", "moterEncoderReverse", "moterVirtualEncoderReverse"}) {
        const QJsonArray a = o.value(QLatin1String(key)).toArray();
        QCOMPARE(a.size(), 13);
        for (const QJsonValue &v : a)
            QVERIFY2(v.isBool(), key);
    }
    QVERIFY(o.value(QLatin1String("maxPower")).isDouble());
    QVERIFY(o.value(QLatin1String("enableVision")).isBool());
    QCOMPARE(o.value(QLatin1String("cutRangeRight2")).toDouble(), -1500.0);
}

// The numerator and denominator come in as doubles and are stored as whole numbers, so the rows
// check the cut, the limits and the signal for each half. The two expected lists are complete,
// which also shows that no neighbouring motor was touched.
void TestDeviceConfig::setCountPerUnit_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("num");
    QTest::addColumn<double>("denum");
    QTest::addColumn<QString>("numerators");
    QTest::addColumn<QString>("denominators");
    QTest::addColumn<QString>("expectFired");

    const QString n0 = QStringLiteral("1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000");
    const QString d0 = QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1,1");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // 1234.9 becomes 1234, not 1235: the fraction is cut off and not rounded.
    QTest::newRow("motor 2 truncates the fraction")
        << 2 << 1234.9 << 1000.0 << "1000,1000,1234,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000"
        << "1,1,1000,1,1,1,1,1,1,1,1,1,1" << "countDenominatorChanged:1 countNumeratorChanged:1";
    // Cutting goes toward zero, so -3.7 becomes -3 where rounding down would give -4.
    QTest::newRow("negative values cut toward zero")
        << 0 << -3.7 << 2.9 << "-3,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000"
        << "2,1,1,1,1,1,1,1,1,1,1,1,1" << "countDenominatorChanged:1 countNumeratorChanged:1";
    // The comparison with the stored value follows the cut: 1000.4 becomes 1000, which is already
    // there, so the numerator stays silent.
    QTest::newRow("only the denominator changes")
        << 12 << 1000.4 << 7.0 << n0 << "1,1,1,1,1,1,1,1,1,1,1,1,7" << "countDenominatorChanged:1";
    QTest::newRow("only the numerator changes")
        << 5 << 200000.0 << 1.99 << "1000,1000,1000,1000,1000,200000,1000,1000,1000,1000,1000,1000,1000" << d0
        << "countNumeratorChanged:1";
    QTest::newRow("same values emit nothing") << 3 << 1000.0 << 1.0 << n0 << d0 << "";
    QTest::newRow("motor 13 is outside") << 13 << 5.0 << 5.0 << n0 << d0 << "";
    QTest::newRow("motor -1 is outside") << -1 << 5.0 << 5.0 << n0 << d0 << "";
    // Both halves are refused together. The usable numerator 5000 must not be stored either, since
    // the motor would otherwise be left with a ratio that nobody asked for.
    QTest::newRow("denominator 0 is refused") << 2 << 5000.0 << 0.0 << n0 << d0 << "";
    QTest::newRow("denominator cutting to 0 is refused") << 2 << 5000.0 << 0.5 << n0 << d0 << "";
    // The test for zero has to follow the cut here too: -0.9 is not zero as a double, but it
    // becomes 0 as an int.
    QTest::newRow("denominator -0.9 cuts to 0, refused") << 2 << 5000.0 << -0.9 << n0 << d0 << "";
    QTest::newRow("NaN numerator is refused") << 2 << nan << 1000.0 << n0 << d0 << "";
    // 1e12 is far above the largest 32-bit int, 2147483647, and converting such a double to int is
    // undefined in C++, so the range must be checked before the cast.
    QTest::newRow("numerator beyond int is refused") << 2 << 1e12 << 1000.0 << n0 << d0 << "";
    QTest::newRow("infinite denominator is refused") << 2 << 1000.0 << double(INFINITY) << n0 << d0 << "";
}

void TestDeviceConfig::setCountPerUnit()
{
    QFETCH(int, axis);
    QFETCH(double, num);
    QFETCH(double, denum);
    QFETCH(QString, numerators);
    QFETCH(QString, denominators);
    QFETCH(QString, expectFired);

    KDeviceConfig c;
    SignalCounter counter(&c);
    c.setCountPerUnit(axis, num, denum);
    QCOMPARE(ints(c.countNumerator()), numerators);
    QCOMPARE(ints(c.countDenominator()), denominators);
    QCOMPARE(counter.fired(), expectFired);
}

// Three calls with different doubles all cut to 1234 and 1000, so only the first may signal.
// Comparing the raw doubles would raise signals for a change that is not stored.
void TestDeviceConfig::setCountPerUnitTwiceEmitsOnce()
{
    KDeviceConfig c;
    SignalCounter counter(&c);
    // Called through the meta-object, as QML and the dispatcher reach it.
    QVERIFY(QMetaObject::invokeMethod(&c, "setCountPerUnit", Q_ARG(int, 2), Q_ARG(double, 1234.9),
                                      Q_ARG(double, 1000.0)));
    c.setCountPerUnit(2, 1234.9, 1000);
    c.setCountPerUnit(2, 1234.2, 1000.7);
    QCOMPARE(counter.fired(), QStringLiteral("countDenominatorChanged:1 countNumeratorChanged:1"));
    QCOMPARE(c.countNumeratorGetAt(2), 1234);
    QCOMPARE(c.countDenominatorGetAt(2), 1000);
}

// The accepted column is the setter's return value and also decides whether a signal is expected.
// For an index outside 0 to 12 the readBack column holds what the getter answers there: 0 or
// false.
void TestDeviceConfig::indexedSlots_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("idx");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("readBack");

    QTest::newRow("numerator set") << "countNumerator" << 4 << QVariant(2500) << true << QVariant(2500);
    // Acceptance does not mean change: writing the 1000 already stored returns true and still
    // signals once, whereas setCountPerUnit stays silent for equal values.
    QTest::newRow("numerator same value still accepted") << "countNumerator" << 0 << QVariant(1000) << true
                                                         << QVariant(1000);
    QTest::newRow("numerator 13 outside") << "countNumerator" << 13 << QVariant(5) << false << QVariant(0);
    QTest::newRow("numerator -1 outside") << "countNumerator" << -1 << QVariant(5) << false << QVariant(0);
    QTest::newRow("denominator set") << "countDenominator" << 12 << QVariant(3) << true << QVariant(3);
    // The index is valid and only the value is refused, so reading back gives the old 1 and not
    // the 0 of an index outside the list.
    QTest::newRow("denominator 0 refused") << "countDenominator" << 3 << QVariant(0) << false << QVariant(1);
    QTest::newRow("denominator 13 outside") << "countDenominator" << 13 << QVariant(2) << false << QVariant(0);
    QTest::newRow("jog reverse set") << "jogReverse" << 7 << QVariant(true) << true << QVariant(true);
    QTest::newRow("jog reverse same value") << "jogReverse" << 7 << QVariant(false) << true << QVariant(false);
    QTest::newRow("jog reverse 13 outside") << "jogReverse" << 13 << QVariant(true) << false << QVariant(false);
    QTest::newRow("encoder reverse set") << "moterEncoderReverse" << 0 << QVariant(true) << true << QVariant(true);
    QTest::newRow("encoder reverse -1") << "moterEncoderReverse" << -1 << QVariant(true) << false
                                        << QVariant(false);
    QTest::newRow("virtual encoder set") << "moterVirtualEncoderReverse" << 12 << QVariant(true) << true
                                         << QVariant(true);
    QTest::newRow("virtual encoder 100") << "moterVirtualEncoderReverse" << 100 << QVariant(true) << false
                                         << QVariant(false);
}

void TestDeviceConfig::indexedSlots()
{
    QFETCH(QString, list);
    QFETCH(int, idx);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, readBack);

    KDeviceConfig c;
    const QJsonObject before = c.toJson();
    SignalCounter counter(&c);
    // The type of the value column selects the argument type. invokeMethod matches slots by exact
    // parameter types, so an int passed to a bool slot would not be found.
    const bool isBool = value.type() == QVariant::Bool;
    const QByteArray setName = (list + QStringLiteral("SetAt")).toLatin1();
    const QByteArray getName = (list + QStringLiteral("GetAt")).toLatin1();

    // Starts as the opposite of the expected answer, so a call that never fills in the return
    // value cannot pass.
    bool ok = !accepted;
    if (isBool)
        QVERIFY(QMetaObject::invokeMethod(&c, setName.constData(), Q_RETURN_ARG(bool, ok), Q_ARG(int, idx),
                                          Q_ARG(bool, value.toBool())));
    else
        QVERIFY(QMetaObject::invokeMethod(&c, setName.constData(), Q_RETURN_ARG(bool, ok), Q_ARG(int, idx),
                                          Q_ARG(int, value.toInt())));
    QCOMPARE(ok, accepted);
    QCOMPARE(counter.fired(), accepted ? list + QStringLiteral("Changed:1") : QString());
    if (!accepted)
        QCOMPARE(c.toJson(), before);

    QVariant got;
    if (isBool) {
        bool b = !readBack.toBool();
        QVERIFY(QMetaObject::invokeMethod(&c, getName.constData(), Q_RETURN_ARG(bool, b), Q_ARG(int, idx)));
        got = b;
    } else {
        // A number that no row expects, for the same reason as with ok above: the getter has to
        // overwrite it.
        int n = -12345;
        QVERIFY(QMetaObject::invokeMethod(&c, getName.constData(), Q_RETURN_ARG(int, n), Q_ARG(int, idx)));
        got = n;
    }
    QCOMPARE(got, readBack);
}

// The rows separate three outcomes: an equal list is silent, a differing list of 13 signals once
// for the whole write, and a list of the wrong length or with a zero denominator changes nothing.
void TestDeviceConfig::wholeListWrites_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changes");

    QList<int> counts;
    for (int i = 0; i < 13; ++i)
        counts << 1000;
    QList<int> ones;
    for (int i = 0; i < 13; ++i)
        ones << 1;
    QList<bool> flags;
    for (int i = 0; i < 13; ++i)
        flags << false;

    QList<int> counts2 = counts;
    counts2[6] = 4096;
    QList<int> ones2 = ones;
    ones2[1] = 5;
    // Built from ones2, so entry 1 holds a valid 5 besides the 0 in entry 9. If the setter stored
    // entries up to the bad one, that 5 would show; the list has to be refused as a whole.
    QList<int> onesZero = ones2;
    onesZero[9] = 0;
    QList<bool> flags2 = flags;
    flags2[12] = true;

    QTest::newRow("numerator same list") << "countNumerator" << QVariant::fromValue(counts) << false;
    QTest::newRow("numerator one entry differs") << "countNumerator" << QVariant::fromValue(counts2) << true;
    QTest::newRow("denominator one entry differs") << "countDenominator" << QVariant::fromValue(ones2) << true;
    QTest::newRow("denominator holding 0 is refused") << "countDenominator" << QVariant::fromValue(onesZero)
                                                      << false;
    QTest::newRow("jog reverse same list") << "jogReverse" << QVariant::fromValue(flags) << false;
    QTest::newRow("virtual encoder one entry differs") << "moterVirtualEncoderReverse"
                                                       << QVariant::fromValue(flags2) << true;

    // A whole list must hold one entry per motor number 0 to 12.
    QTest::newRow("numerator, 12 entries refused") << "countNumerator" << QVariant::fromValue(counts2.mid(0, 12))
                                                   << false;
    QTest::newRow("numerator, 14 entries refused") << "countNumerator"
                                                   << QVariant::fromValue(counts2 + QList<int>{7}) << false;
    QTest::newRow("numerator, empty refused") << "countNumerator" << QVariant::fromValue(QList<int>()) << false;
    QTest::newRow("denominator, one entry refused") << "countDenominator" << QVariant::fromValue(QList<int>{5})
                                                    << false;
    // Dropping the first flag leaves 12 entries with the true one last, so the list differs in
    // content as well as in length and a partial write would be noticed.
    QTest::newRow("jog reverse, 12 entries refused") << "jogReverse" << QVariant::fromValue(flags2.mid(1)) << false;
    QList<int> huge;
    for (int i = 0; i < 100000; ++i)
        huge << i + 1;
    QTest::newRow("numerator, huge list refused") << "countNumerator" << QVariant::fromValue(huge) << false;
    QTest::newRow("encoder reverse, 26 entries refused") << "moterEncoderReverse"
                                                         << QVariant::fromValue(flags2 + flags2) << false;
}

void TestDeviceConfig::wholeListWrites()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, changes);

    KDeviceConfig c;
    const QString before = listText(c.property(property.toLatin1().constData()));
    // Tells the two kinds of refusal apart: a wrong length must be announced by a warning, while
    // the denominator list holding 0 has all 13 entries and gets no such expectation.
    const bool wholeList = value.value<QSequentialIterable>().size() == KDeviceConfig::MotorCount;
    SignalCounter counter(&c);
    // Qt Test fails a row whose announced message never arrives, so this line requires the warning
    // and does not merely hide it. It has to stand before the write that triggers it.
    if (!wholeList)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    // setProperty answers whether the property could be written, not whether the setter kept the
    // value, so it is true for refused lists as well. The checks below decide what really
    // happened.
    QVERIFY(c.setProperty(property.toLatin1().constData(), value));
    QCOMPARE(counter.fired(), changes ? property + QStringLiteral("Changed:1") : QString());
    QCOMPARE(listText(c.property(property.toLatin1().constData())), changes ? listText(value) : before);
    // The length must remain 13 whatever was written, because the indexed slots address motors by
    // position.
    QCOMPARE(c.property(property.toLatin1().constData()).value<QSequentialIterable>().size(),
             int(KDeviceConfig::MotorCount));
    // The single-entry slots still reach every motor number afterwards.
    QCOMPARE(c.countNumeratorSetAt(12, 77), true);
    QCOMPARE(c.countNumeratorGetAt(12), 77);
}

// Writing the initial 3000 is silent; 2500 through the property system signals once, and the same
// 2500 through the setter adds nothing. Both paths thus share one comparison with the stored
// value.
void TestDeviceConfig::scalarSetterEmitsOnlyOnChange()
{
    KDeviceConfig c;
    QSignalSpy spy(&c, &KDeviceConfig::maxPowerChanged);
    c.setMaxPower(3000);
    QCOMPARE(spy.count(), 0);
    QVERIFY(c.setProperty("maxPower", 2500.0));
    c.setMaxPower(2500);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(c.maxPower(), 2500.0);
}

// An expected value of 200000, the initial one, marks a refused row. NaN and infinity appear only
// under "setter", as JSON has no way to write them.
void TestDeviceConfig::circleCountRefusesZero_data()
{
    QTest::addColumn<QString>("how"); // "setter" or "json"
    QTest::addColumn<QString>("json"); // the value as JSON text
    QTest::addColumn<double>("expected");
    QTest::newRow("setter zero") << "setter" << "0" << 200000.0;
    QTest::newRow("setter NaN") << "setter" << "nan" << 200000.0;
    QTest::newRow("setter infinite") << "setter" << "inf" << 200000.0;
    // Only zero and values that are not finite are refused; the sign is kept, so code using the
    // count must expect negative values.
    QTest::newRow("setter negative is a direction") << "setter" << "-4096" << -4096.0;
    QTest::newRow("setter usable") << "setter" << "131072" << 131072.0;
    QTest::newRow("json zero") << "json" << "0" << 200000.0;
    // Other scalars store 0 when the type is wrong, as cutRangeRight2 does above; a circle count
    // keeps its old value instead.
    QTest::newRow("json text") << "json" << "\"a\"" << 200000.0;
    QTest::newRow("json null") << "json" << "null" << 200000.0;
    QTest::newRow("json usable") << "json" << "65536" << 65536.0;
}

void TestDeviceConfig::circleCountRefusesZero()
{
    QFETCH(QString, how);
    QFETCH(QString, json);
    QFETCH(double, expected);
    KDeviceConfig c;
    QSignalSpy w(&c, &KDeviceConfig::wAxisCircleCountChanged);
    QSignalSpy wp(&c, &KDeviceConfig::wPlatformAxisCircleCountChanged);
    if (how == QLatin1String("setter")) {
        const double v = json == QLatin1String("nan")   ? std::nan("")
                         : json == QLatin1String("inf") ? std::numeric_limits<double>::infinity()
                                                        : json.toDouble();
        c.setWAxisCircleCount(v);
        c.setWPlatformAxisCircleCount(v);
    } else {
        // A single arg() call fills both places marked %1, so the two counts get the same text.
        // For the text row that gives "a" with its quotes, still valid JSON.
        const QByteArray text = QStringLiteral("{\"wAxisCircleCount\": %1, \"wPlatformAxisCircleCount\": %1}").arg(json).toUtf8();
        c.fromJson(QJsonDocument::fromJson(text).object());
    }
    QCOMPARE(c.wAxisCircleCount(), expected);
    QCOMPARE(c.wPlatformAxisCircleCount(), expected);
    // No accepted row uses 200000, so this value can stand for "refused" and must come with no
    // signal, while an accepted one must signal exactly once.
    QCOMPARE(w.count(), expected == 200000.0 ? 0 : 1);
    QCOMPARE(wp.count(), expected == 200000.0 ? 0 : 1);
}

void TestDeviceConfig::instanceIsOne()
{
    QVERIFY(KDeviceConfig::instance() != nullptr);
    QCOMPARE(KDeviceConfig::instance(), KDeviceConfig::instance());
    // Without a parent, no other QObject deletes the shared configuration as its child.
    QVERIFY(KDeviceConfig::instance()->parent() == nullptr);
}

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDeviceConfig)
#include "test_deviceconfig.moc"
