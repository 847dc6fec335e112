// The settings object's common rules: the setter convention per value kind, JSON
// values of the wrong kind, element-wise list loading, the indexed slots, the
// recent-file list, and what a load of an empty object touches.
//
// Properties are picked from the property table by kind, so the cases hold for
// whatever rows the tables carry.

#include "settings/kusersetting.h"
#include "settings/kpasswordhash.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// Drives KUserSetting from outside, through the meta-object system, JSON loads and saves, the
// platform config calls and the password calls, and compares stored values and signal counts with
// expected ones. A table-driven case is a pair: the _data method fills rows, and the method of the
// same name runs once per row on a fresh object. The usual path is to set a starting value, attach
// a spy, make the write under test, then check the count and the value read back. Tests share the
// working directory, which initTestCase moves to a temporary folder, and the recent-files file in
// it, which init removes before each row. The helpers on top pick a property by kind and compare
// values held in a QVariant.
Q_DECLARE_METATYPE(QList<double>)
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<bool>)

namespace {

// NaN compares unequal to itself, so a setter that tests with == takes a repeated NaN for a
// change. The rows below rely on this, and sameStored has to treat NaN specially.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// First property of a kind that QML can see (optionally: stored in JSON, and
// with/without a flag).
QString firstOf(KSettingKind kind, bool stored, unsigned withFlags = 0,
                unsigned withoutFlags = KSettingProperty::Hash | KSettingProperty::Trunc)
{
    // Walks the table in its own order, so the property chosen for a kind depends on the order of
    // the rows. The tests using it must therefore hold for whichever property of that kind comes
    // first.
    for (const KSettingProperty &p : KUserSetting::propertyTable()) {
        // All bits of withFlags must be present and no bit of withoutFlags may be. With the
        // defaults, hashed and truncating properties are passed over, since they follow other
        // rules than the plain kind. Asking for Trunc needs both arguments: withFlags = Trunc and
        // withoutFlags = Hash, or the default exclusion would reject every match.
        if (p.kind != kind || (p.flags & withFlags) != withFlags || (p.flags & withoutFlags))
            continue;
        // These three storage classes count as present in the JSON document. A property of another
        // class would ignore a key given to fromJson, so the JSON rows must not pick one.
        const bool inJson = p.stored == KSettingStored::User || p.stored == KSettingStored::Platform
                            || p.stored == KSettingStored::Split;
        if (stored && !inJson)
            continue;
        return QString::fromLatin1(p.name);
    }
    // The null name means that the tables hold no such property. The test methods check for it
    // with isEmpty() and skip the row instead of failing it.
    return QString();
}

// An unknown name gives index -1, and property(-1) is an invalid QMetaProperty rather than a
// crash. setterConvention checks isValid() for that reason before it reads or writes.
QMetaProperty metaProperty(const QObject &o, const QString &name)
{
    const QMetaObject *mo = o.metaObject();
    return mo->property(mo->indexOfProperty(name.toLatin1().constData()));
}

// Returned through a pointer because a QSignalSpy is a QObject and cannot be copied. The spy
// counts from its construction on, so callers create it after the starting value is written and
// before the write under test.
std::unique_ptr<QSignalSpy> spyOn(QObject &o, const QString &name)
{
    return std::make_unique<QSignalSpy>(&o, metaProperty(o, name).notifySignal());
}

// Equality of property values; NaN equals NaN here (for checking what was stored).
bool sameStored(const QVariant &a, const QVariant &b)
{
    // Types must match first, so an int 2 does not pass for a double 2.0 through a conversion made
    // by QVariant's own comparison.
    if (a.userType() != b.userType())
        return false;
    if (a.userType() == qMetaTypeId<QList<double>>()) {
        const QList<double> x = a.value<QList<double>>(), y = b.value<QList<double>>();
        if (x.size() != y.size())
            return false;
        // Elements count as equal when == holds or when both are NaN. {NaN} therefore matches
        // {NaN}, while {NaN} against {1} fails. The sizes were compared before, so y[i] stays in
        // range.
        for (int i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i]))))
                return false;
        return true;
    }
    if (a.userType() == qMetaTypeId<QList<int>>())
        return a.value<QList<int>>() == b.value<QList<int>>();
    if (a.userType() == qMetaTypeId<QList<bool>>())
        return a.value<QList<bool>>() == b.value<QList<bool>>();
    // The same NaN rule for a single number. Without it the row "double NaN over NaN" could not
    // confirm that the NaN was stored, because a == b would be false.
    if (a.userType() == QMetaType::Double && b.userType() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    return a == b;
}

// Goes through QVector, which has a size-and-value constructor. filled(3, 2.0) gives {2, 2, 2}.
QList<double> filled(int n, double v) { return QList<double>(QVector<double>(n, v).toList()); }

} // namespace

// Qt Test runs the private slots in the order they are declared and takes initTestCase, init and
// the _data methods as special names. Renaming one half of a _data pair would part the rows from
// their test.
class TestUserSetting : public QObject
{
    Q_OBJECT

private:
    // The folder lives as long as the test object and is deleted with it, so files left by the
    // last test go away too.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Checked before the directory change: with no valid temporary folder the tests would
        // create and remove the recent-files file wherever the program was started. A failure here
        // stops the whole run.
        QVERIFY(m_dir.isValid());
        // recentFiles.dat is relative to the working directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    // Called before each test row. toJson writes this file and fromJson reads it, so a list left
    // by one row would otherwise turn up in the next. Removing a file that is not there just
    // returns false, which is ignored.
    void init() { QFile::remove(KUserSetting::recentFilesName()); }

    // The rows pin down two tolerances: a relative one between nonzero values and an absolute one
    // of 1e-12 when one side is zero. 1000 and 1000 * (1 + 1e-13) differ by about 1e-10 and are
    // still equal, while 1e-20 and 1.0000000001e-20 differ by only about 1e-30 and are not. One
    // fixed absolute limit could not satisfy both.
    void pointComparison_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("identical") << 3.5 << 3.5 << true;
        QTest::newRow("relative 1e-13 apart") << 1000.0 << 1000.0 * (1 + 1e-13) << true;
        QTest::newRow("relative 1e-11 apart") << 1000.0 << 1000.0 * (1 + 1e-11) << false;
        QTest::newRow("small values relative 1e-14") << 1e-20 << 1.00000000000001e-20 << true;
        QTest::newRow("small values relative 1e-10") << 1e-20 << 1.0000000001e-20 << false;
        QTest::newRow("zero and 1e-13") << 0.0 << 1e-13 << true;
        // The limit itself still counts as equal, so the comparison against zero has to be "not
        // greater than", not "less than".
        QTest::newRow("zero and exactly 1e-12") << 0.0 << 1e-12 << true;
        QTest::newRow("zero and 2e-12") << 0.0 << 2e-12 << false;
        QTest::newRow("1e-13 and zero") << 1e-13 << 0.0 << true;
        QTest::newRow("opposite signs") << 1.0 << -1.0 << false;
        // NaN stays unequal to itself here, so a point holding NaN counts as changed whenever it
        // is written.
        QTest::newRow("NaN") << NaN << NaN << false;
    }
    void pointComparison()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, equal);
        // The rule is tried on the bare numbers, then on x and on y in turn, with the other
        // coordinate fixed at 1 on both sides. A point comparison that looked at one coordinate
        // alone would fail the rows expecting a difference.
        QCOMPARE(KSettingKinds::sameCoordinate(a, b), equal);
        // A point is equal when both coordinates are.
        QCOMPARE(KSettingKinds::same(QPointF(a, 1), QPointF(b, 1)), equal);
        QCOMPARE(KSettingKinds::same(QPointF(1, a), QPointF(1, b)), equal);
    }

    // Set `first`, then `second`: how many change signals the second write
    // gives, and what is stored afterwards.
    void setterConvention_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<int>("emits");

        // With stored = false, properties that are not saved to JSON qualify too, since these rows
        // use the property system and no load.
        const QString b = firstOf(KSettingKind::Bool, false);
        QTest::newRow("bool changed") << b << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("bool equal") << b << QVariant(true) << QVariant(true) << 0;

        const QString i = firstOf(KSettingKind::Int, false);
        QTest::newRow("int changed") << i << QVariant(3) << QVariant(-4) << 1;
        QTest::newRow("int equal") << i << QVariant(7) << QVariant(7) << 0;

        const QString d = firstOf(KSettingKind::Double, false);
        // Doubles are compared exactly, without the tolerance points have: 1.5 to 1.5000001 is a
        // change, and so would be any smaller step that gives another number.
        QTest::newRow("double changed") << d << QVariant(1.5) << QVariant(1.5000001) << 1;
        QTest::newRow("double equal") << d << QVariant(0.1) << QVariant(0.1) << 0;
        QTest::newRow("double NaN over number") << d << QVariant(2.0) << QVariant(NaN) << 1;
        // The setter's comparison finds NaN different from NaN, so the repeated write is stored
        // and signalled again.
        QTest::newRow("double NaN over NaN") << d << QVariant(NaN) << QVariant(NaN) << 1;
        // -0.0 == 0.0 holds, so the write counts as no change and the signal stays silent.
        QTest::newRow("double -0 over 0") << d << QVariant(0.0) << QVariant(-0.0) << 0;

        const QString s = firstOf(KSettingKind::String, false);
        QTest::newRow("string changed") << s << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("A")) << 1;
        QTest::newRow("string equal") << s << QVariant(QStringLiteral("切割")) << QVariant(QStringLiteral("切割")) << 0;

        const QString p = firstOf(KSettingKind::Point, false);
        QTest::newRow("point changed") << p << QVariant(QPointF(1, 2)) << QVariant(QPointF(1, 2.001)) << 1;
        // Both coordinates move by a relative 1e-13, in opposite directions, and stay within the
        // tolerance: no signal, and the first point is kept.
        QTest::newRow("point within 1e-12") << p << QVariant(QPointF(100, 200))
                                           << QVariant(QPointF(100 * (1 + 1e-13), 200 * (1 - 1e-13))) << 0;
        // Here x starts at 0, where a relative tolerance would have no width, so the absolute
        // limit decides: 5e-13 lies within 1e-12, and 3e-12 in the next row does not.
        QTest::newRow("point near zero within 1e-12") << p << QVariant(QPointF(0, 5))
                                                      << QVariant(QPointF(5e-13, 5)) << 0;
        QTest::newRow("point near zero beyond 1e-12") << p << QVariant(QPointF(0, 5))
                                                      << QVariant(QPointF(3e-12, 5)) << 1;

        const QString dl = firstOf(KSettingKind::DoubleList, false);
        QTest::newRow("double list equal copy") << dl << QVariant::fromValue(QList<double>{1, 2})
                                                << QVariant::fromValue(QList<double>{1, 2}) << 0;
        QTest::newRow("double list element changed") << dl << QVariant::fromValue(QList<double>{1, 2})
                                                     << QVariant::fromValue(QList<double>{1, 3}) << 1;
        QTest::newRow("double list longer") << dl << QVariant::fromValue(QList<double>{1, 2})
                                            << QVariant::fromValue(QList<double>{1, 2, 0}) << 1;
        // Lists are compared element by element with ==, so two lists of equal length that both
        // hold NaN are different and the write emits.
        QTest::newRow("double list with NaN") << dl << QVariant::fromValue(QList<double>{NaN})
                                              << QVariant::fromValue(QList<double>{NaN}) << 1;

        const QString il = firstOf(KSettingKind::IntList, false);
        QTest::newRow("int list equal") << il << QVariant::fromValue(QList<int>{4, 5})
                                        << QVariant::fromValue(QList<int>{4, 5}) << 0;
        QTest::newRow("int list shorter") << il << QVariant::fromValue(QList<int>{4, 5})
                                          << QVariant::fromValue(QList<int>{4}) << 1;

        const QString bl = firstOf(KSettingKind::BoolList, false);
        QTest::newRow("bool list equal") << bl << QVariant::fromValue(QList<bool>{true, false})
                                         << QVariant::fromValue(QList<bool>{true, false}) << 0;
        QTest::newRow("bool list changed") << bl << QVariant::fromValue(QList<bool>{true, false})
                                           << QVariant::fromValue(QList<bool>{true, true}) << 1;

        const QString sl = firstOf(KSettingKind::StringList, false);
        QTest::newRow("string list equal") << sl << QVariant(QStringList{"a", ""}) << QVariant(QStringList{"a", ""})
                                           << 0;
        QTest::newRow("string list case") << sl << QVariant(QStringList{"a"}) << QVariant(QStringList{"A"}) << 1;
    }
    void setterConvention()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(int, emits);
        // Skips this row alone; rows for kinds the tables do carry still run.
        if (name.isEmpty())
            QSKIP("no property of this kind in the tables");

        KUserSetting s;
        const QMetaProperty mp = metaProperty(s, name);
        // Looks at the property before using it: writable, and with a notify signal, since the spy
        // would have nothing to connect to otherwise. A failure prints the property name.
        QVERIFY2(mp.isValid() && mp.isWritable() && mp.hasNotifySignal(), qPrintable(name));
        QVERIFY(mp.write(&s, first));
        // Attached after the first write, so a signal from setting the starting value is not
        // counted.
        auto spy = spyOn(s, name);
        QVERIFY(mp.write(&s, second));
        QCOMPARE(spy->count(), emits);
        // A write that changes nothing keeps the first value (within the
        // kind's equality); one that emits stores the second.
        QVERIFY(sameStored(mp.read(&s), emits ? second : first));
    }

    // A value applied from JSON goes through the kind's reading rule.
    void jsonKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("emits");

        const QString b = firstOf(KSettingKind::Bool, true);
        QTest::newRow("bool true") << b << QVariant(false) << QJsonValue(true) << QVariant(true) << 1;
        // A value of the wrong JSON kind is not converted but read as the kind's empty value, here
        // false. The starting value is true so that this shows as a change; the null row below
        // starts at false and so gives no signal.
        QTest::newRow("bool holding 1") << b << QVariant(true) << QJsonValue(1) << QVariant(false) << 1;
        QTest::newRow("bool holding \"true\"") << b << QVariant(true) << QJsonValue("true") << QVariant(false) << 1;
        QTest::newRow("bool null, already false") << b << QVariant(false) << QJsonValue() << QVariant(false) << 0;

        const QString i = firstOf(KSettingKind::Int, true);
        QTest::newRow("int 7") << i << QVariant(1) << QJsonValue(7) << QVariant(7) << 1;
        QTest::newRow("int -3") << i << QVariant(1) << QJsonValue(-3) << QVariant(-3) << 1;
        QTest::newRow("int 2.0") << i << QVariant(1) << QJsonValue(2.0) << QVariant(2) << 1;
        // Without the Trunc flag a fractional number is not rounded: 2.5 reads as 0, just as the
        // string "3" and 1e10, which does not fit an int, do. 2.0 is integral and gives 2.
        QTest::newRow("int holding 2.5") << i << QVariant(1) << QJsonValue(2.5) << QVariant(0) << 1;
        QTest::newRow("int holding \"3\"") << i << QVariant(1) << QJsonValue("3") << QVariant(0) << 1;
        QTest::newRow("int beyond range") << i << QVariant(1) << QJsonValue(1e10) << QVariant(0) << 1;
        QTest::newRow("int same value") << i << QVariant(7) << QJsonValue(7) << QVariant(7) << 0;

        // Asks for the Trunc flag and leaves it out of the excluded flags, where the default would
        // have it.
        const QString t = firstOf(KSettingKind::Int, true, KSettingProperty::Trunc, KSettingProperty::Hash);
        // Truncation goes toward zero: 2.7 gives 2, -1.5 gives -1 and -0.5 gives 0. Rounding down
        // would give -2 and -1 for the last two. A string still reads as 0, not as the number it
        // spells.
        QTest::newRow("trunc 2.7") << t << QVariant(9) << QJsonValue(2.7) << QVariant(2) << 1;
        QTest::newRow("trunc -1.5") << t << QVariant(9) << QJsonValue(-1.5) << QVariant(-1) << 1;
        QTest::newRow("trunc -0.5") << t << QVariant(9) << QJsonValue(-0.5) << QVariant(0) << 1;
        QTest::newRow("trunc string") << t << QVariant(9) << QJsonValue("2") << QVariant(0) << 1;

        const QString d = firstOf(KSettingKind::Double, true);
        QTest::newRow("double 0.25") << d << QVariant(1.0) << QJsonValue(0.25) << QVariant(0.25) << 1;
        QTest::newRow("double holding a string") << d << QVariant(1.0) << QJsonValue("1.5") << QVariant(0.0) << 1;
        QTest::newRow("double holding true") << d << QVariant(1.0) << QJsonValue(true) << QVariant(0.0) << 1;
        QTest::newRow("double equal") << d << QVariant(0.25) << QJsonValue(0.25) << QVariant(0.25) << 0;

        // Strings load silently, whatever they change.
        const QString s = firstOf(KSettingKind::String, true);
        QTest::newRow("string other text") << s << QVariant("a") << QJsonValue("b") << QVariant("b") << 0;
        // A number does not become the text "5": the string ends up empty, and as with other
        // string loads no signal reports the change.
        QTest::newRow("string holding a number") << s << QVariant("a") << QJsonValue(5) << QVariant(QString()) << 0;

        const QString p = firstOf(KSettingKind::Point, true);
        QTest::newRow("point [x,y]") << p << QVariant(QPointF()) << QJsonValue(QJsonArray{1.5, -2})
                                     << QVariant(QPointF(1.5, -2)) << 1;
        // A missing coordinate reads as 0 rather than keeping its old value: [1] over (3, 3) gives
        // (1, 0). Elements after the second are ignored.
        QTest::newRow("point one element") << p << QVariant(QPointF(3, 3)) << QJsonValue(QJsonArray{1})
                                           << QVariant(QPointF(1, 0)) << 1;
        QTest::newRow("point three elements") << p << QVariant(QPointF()) << QJsonValue(QJsonArray{1, 2, 3})
                                              << QVariant(QPointF(1, 2)) << 1;
        QTest::newRow("point not an array") << p << QVariant(QPointF(3, 3)) << QJsonValue("1,2")
                                            << QVariant(QPointF(0, 0)) << 1;
        // Each coordinate is read by itself, so the string "1" gives 0 while the 2 beside it is
        // still taken.
        QTest::newRow("point string elements") << p << QVariant(QPointF(3, 3)) << QJsonValue(QJsonArray{"1", 2})
                                               << QVariant(QPointF(0, 2)) << 1;
    }
    void jsonKinds()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, initial);
        QFETCH(QJsonValue, json);
        QFETCH(QVariant, expected);
        QFETCH(int, emits);
        if (name.isEmpty())
            QSKIP("no stored property of this kind in the tables");

        KUserSetting s;
        const QMetaProperty mp = metaProperty(s, name);
        QVERIFY(mp.write(&s, initial));
        auto spy = spyOn(s, name);
        // The document holds the one key under test. The load also refreshes isReturnHome and the
        // recent-file list, but the spy listens to this property's signal alone.
        s.fromJson(QJsonObject{{name, json}});
        QCOMPARE(mp.read(&s), expected);
        QCOMPARE(spy->count(), emits);
    }

    // Lists load element by element into the existing list: one signal per
    // element written, the length never changes.
    void listLoading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("emits");

        // Twenty ones is what cutNumb holds in a new object, so the expected lists are built from
        // it. These rows name their properties directly because they depend on starting length and
        // content.
        QList<double> cut = filled(20, 1.0);
        QList<double> shortCut = cut;
        shortCut[0] = 5;
        shortCut[1] = 6;
        QTest::newRow("short array") << "cutNumb" << QJsonValue(QJsonArray{5, 6}) << QVariant::fromValue(shortCut) << 2;
        // Unlike the whole-list setter, the loader does not compare: three equal elements written
        // give three signals.
        QTest::newRow("unchanged elements still emit") << "cutNumb" << QJsonValue(QJsonArray{1, 1, 1})
                                                       << QVariant::fromValue(cut) << 3;
        QJsonArray longArray;
        QList<double> longCut;
        // Builds 25 input values, 0.5 to 24.5, but expects only the first 20, 0.5 to 19.5. The
        // surplus is dropped without a signal, so 20 signals are expected and not 25.
        for (int i = 0; i < 25; ++i) {
            longArray.append(i + 0.5);
            if (i < 20)
                longCut.append(i + 0.5);
        }
        QTest::newRow("long array clipped") << "cutNumb" << QJsonValue(longArray) << QVariant::fromValue(longCut) << 20;
        QTest::newRow("not an array") << "cutNumb" << QJsonValue(7) << QVariant::fromValue(cut) << 0;
        QTest::newRow("object instead of array") << "cutNumb" << QJsonValue(QJsonObject{{"0", 3}})
                                                 << QVariant::fromValue(cut) << 0;
        QTest::newRow("empty array") << "cutNumb" << QJsonValue(QJsonArray{}) << QVariant::fromValue(cut) << 0;
        // An element of the wrong kind is written as 0 and not skipped: ["x", 2] over ones gives
        // 0, 2, 1, ... with two signals. Compare "not an array", where the whole list is left
        // alone.
        QList<double> wrong = cut;
        wrong[0] = 0.0;
        wrong[1] = 2.0;
        QTest::newRow("element of the wrong kind") << "cutNumb" << QJsonValue(QJsonArray{"x", 2})
                                                   << QVariant::fromValue(wrong) << 2;

        // Twelve zeros and then 4.5 at index 12, the last slot. A list one element shorter would
        // lose the 4.5. Thirteen signals are expected although a single element really changes.
        QList<double> zeros = filled(13, 0.0);
        zeros[12] = 4.5;
        QJsonArray thirteen;
        for (int i = 0; i < 12; ++i)
            thirteen.append(0);
        thirteen.append(4.5);
        QTest::newRow("work zeros hold 13 systems") << "relativeZerosX" << QJsonValue(thirteen)
                                                    << QVariant::fromValue(zeros) << 13;

        // The third input, 2.5, reads as 0 by the int rule, which is also what the list already
        // holds. The value cannot show that it was written, but the count of 3 does.
        QList<int> modes = QVector<int>(16, 0).toList();
        modes[0] = 2;
        modes[1] = 1;
        QTest::newRow("int list integral and fractional")
            << "configOneAxisControlMode" << QJsonValue(QJsonArray{2, 1, 2.5}) << QVariant::fromValue(modes) << 3;
        QList<double> jog = filled(16, 50.0);
        jog[0] = jog[1] = jog[2] = 7;
        QTest::newRow("platform list, 3 entries") << "configJogOneAxisSpeed" << QJsonValue(QJsonArray{7, 7, 7})
                                                  << QVariant::fromValue(jog) << 3;
    }
    void listLoading()
    {
        QFETCH(QString, name);
        QFETCH(QJsonValue, json);
        QFETCH(QVariant, expected);
        QFETCH(int, emits);

        KUserSetting s;
        // The object is fresh and nothing was set before, so the starting lists of a new object
        // are part of what the rows check.
        auto spy = spyOn(s, name);
        s.fromJson(QJsonObject{{name, json}});
        QVERIFY(sameStored(metaProperty(s, name).read(&s), expected));
        QCOMPARE(spy->count(), emits);
    }

    // A whole list assigned through the setter changes the length that the
    // indexed slots and the JSON loading then use.
    void listLengthFollowsAssignment()
    {
        KUserSetting s;
        // Shortens the list from 20 to 3. The load of five nines then fills three elements and
        // does not grow the list back.
        s.setCutNumb(filled(3, 2.0));
        s.fromJson(QJsonObject{{"cutNumb", QJsonArray{9, 9, 9, 9, 9}}});
        QCOMPARE(s.cutNumb(), filled(3, 9.0));
        // Starts as true so that the refusal must come from the slot; index 3 is the first one
        // past the shortened list.
        bool ok = true;
        QVERIFY(QMetaObject::invokeMethod(&s, "cutNumbSetAt", Q_RETURN_ARG(bool, ok), Q_ARG(int, 3), Q_ARG(double, 1.0)));
        QVERIFY(!ok);
    }

    // The indexed slots, called by name as QML and scripts do.
    void indexedSlots_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("idx");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("readBack");

        QTest::newRow("cutNumb past the end") << "cutNumb" << 20 << 5.0 << false << 0.0;
        // The indexed setter signals even when the value stays the same, unlike the property
        // setter, which keeps silent on an equal list.
        QTest::newRow("cutNumb same value still emits") << "cutNumb" << 0 << 1.0 << true << 1.0;
        QTest::newRow("cutNumb last") << "cutNumb" << 19 << 3.0 << true << 3.0;
        // A negative index is refused like one past the end: the setter returns false, nothing is
        // signalled, and the getter answers 0.0.
        QTest::newRow("cutNumb negative") << "cutNumb" << -1 << 3.0 << false << 0.0;
        QTest::newRow("laserOpenDelay") << "laserOpenDelay" << 7 << 12.5 << true << 12.5;
        QTest::newRow("tagPointX last") << "tagPointX" << 10 << 1.0 << true << 1.0;
        QTest::newRow("tagPointY past the end") << "tagPointY" << 11 << 1.0 << false << 0.0;
        QTest::newRow("relativeZerosX system 12") << "relativeZerosX" << 12 << -8.25 << true << -8.25;
        QTest::newRow("relativeZerosY system 12") << "relativeZerosY" << 12 << 8.25 << true << 8.25;
        QTest::newRow("relativeZerosY past 12") << "relativeZerosY" << 13 << 8.25 << false << 0.0;
    }
    void indexedSlots()
    {
        QFETCH(QString, list);
        QFETCH(int, idx);
        QFETCH(double, value);
        QFETCH(bool, stored);
        QFETCH(double, readBack);

        KUserSetting s;
        const QList<double> before = metaProperty(s, list).read(&s).value<QList<double>>();
        auto spy = spyOn(s, list);
        // Starts as the opposite of the expected result, so a call that never filled in its return
        // value fails the comparison below.
        bool ok = !stored;
        // The slot name is put together from the list name, for example cutNumb and SetAt.
        // invokeMethod returns false when no slot of that name and argument types exists, so a
        // renamed slot is caught here.
        QVERIFY(QMetaObject::invokeMethod(&s, qPrintable(list + "SetAt"), Q_RETURN_ARG(bool, ok), Q_ARG(int, idx),
                                          Q_ARG(double, value)));
        QCOMPARE(ok, stored);
        QCOMPARE(spy->count(), stored ? 1 : 0);
        // Starts at -1, which no row expects, so that a getter that returned nothing is not
        // mistaken for the 0.0 of an index out of range.
        double got = -1;
        QVERIFY(QMetaObject::invokeMethod(&s, qPrintable(list + "GetAt"), Q_RETURN_ARG(double, got), Q_ARG(int, idx)));
        QCOMPARE(got, readBack);
        const QList<double> after = metaProperty(s, list).read(&s).value<QList<double>>();
        // Writing by index must not grow the list, even at an index just past the end; after a
        // refused write the content must be unchanged as well.
        QCOMPARE(after.size(), before.size());
        if (!stored)
            QCOMPARE(after, before);
    }

    void indexedSlotSignatures()
    {
        // Twelve slots with the parameter names idx and value.
        const QMetaObject *mo = &KUserSetting::staticMetaObject;
        for (const char *list : {"cutNumb", "laserOpenDelay", "tagPointX", "tagPointY", "relativeZerosX", "relativeZerosY"}) {
            // indexOfSlot wants the exact normalized signature, without spaces or parameter names,
            // and returns -1 when nothing matches.
            const int get = mo->indexOfSlot(QByteArray(list) + "GetAt(int)");
            const int set = mo->indexOfSlot(QByteArray(list) + "SetAt(int,double)");
            QVERIFY2(get >= 0 && set >= 0, list);
            QCOMPARE(mo->method(get).parameterNames(), QList<QByteArray>{"idx"});
            // The extra parentheses keep the comma inside the braces from being taken as a
            // separator of macro arguments.
            QCOMPARE(mo->method(set).parameterNames(), (QList<QByteArray>{"idx", "value"}));
            QCOMPARE(mo->method(get).returnType(), int(QMetaType::Double));
            QCOMPARE(mo->method(set).returnType(), int(QMetaType::Bool));
        }
    }

    void listLengthsAtStart()
    {
        KUserSetting s;
        QCOMPARE(s.relativeZerosX(), filled(13, 0.0));
        QCOMPARE(s.relativeZerosY(), filled(13, 0.0));
        QCOMPARE(s.tagPointX(), filled(11, 0.0));
        QCOMPARE(s.cutNumb(), filled(20, 1.0));
        QCOMPARE(s.laserOpenDelay(), filled(20, 0.0));
        QCOMPARE(s.configJogOneAxisCount(), filled(16, 1000.0));
        QCOMPARE(s.configOneAxisControlMode(), QVector<int>(16, 0).toList());
        QCOMPARE(s.maxVisionGroup(), 32);
        // Both vision lists hold 33 entries, one more than maxVisionGroup. They start out
        // differently: no group has a value, but every group is marked for cutting.
        QCOMPARE(s.isVisionGroupHasValue(), QVector<bool>(33, false).toList());
        QCOMPARE(s.isVisionGroupNeedCut(), QVector<bool>(33, true).toList());
        QCOMPARE(s.recentFile(), QStringList());
        QVERIFY(s.isReturnHome());
        QVERIFY(s.isCheckReturnHome());
    }

    void recentFilesRead_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("emits");

        // The list in memory before the load. "keep.vxc" as file content gives the same list
        // again, so that row shows that an equal list is not signalled.
        const QStringList before{"keep.vxc"};
        QTest::newRow("missing file keeps the list") << false << QByteArray() << before << 0;
        // An empty file is not a missing one: splitting empty text at the bar gives one empty
        // path, which replaces the old list.
        QTest::newRow("empty file: one empty path") << true << QByteArray() << QStringList{""} << 1;
        QTest::newRow("two paths") << true << QByteArray("a|b") << QStringList{"a", "b"} << 1;
        QTest::newRow("two bars: empty path between") << true << QByteArray("a||b") << QStringList{"a", "", "b"} << 1;
        QTest::newRow("trailing bar") << true << QByteArray("a|") << QStringList{"a", ""} << 1;
        QTest::newRow("same as before: no signal") << true << QByteArray("keep.vxc") << before << 0;
        QTest::newRow("UTF-8 path") << true << QString("/数据/零件 1.dxf|b").toUtf8()
                                    << QStringList{"/数据/零件 1.dxf", "b"} << 1;
    }
    void recentFilesRead()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QFETCH(int, emits);

        // The file object ends with this block, which closes the file and writes out its buffer
        // before fromJson opens it below.
        if (present) {
            QFile f(KUserSetting::recentFilesName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), qint64(content.size()));
        }
        KUserSetting s;
        s.setRecentFile({"keep.vxc"});
        QSignalSpy spy(&s, &KUserSetting::recentFileChanged);
        // An empty object is enough, because the list comes from the file and not from the JSON
        // document.
        s.fromJson(QJsonObject());
        QCOMPARE(s.recentFile(), expected);
        QCOMPARE(spy.count(), emits);
    }

    void recentFilesWrite_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QByteArray>("bytes");
        // An empty list and a list of one empty path both give zero bytes. By the rule for reading
        // an empty file, either comes back as one empty path.
        QTest::newRow("empty list") << QStringList() << QByteArray();
        QTest::newRow("one empty path") << QStringList{""} << QByteArray();
        QTest::newRow("paths joined by one bar") << QStringList{"a", "", "b"} << QByteArray("a||b");
        QTest::newRow("UTF-8, no BOM, no line break") << QStringList{"零件.dxf", "x"} << QString("零件.dxf|x").toUtf8();
    }
    void recentFilesWrite()
    {
        QFETCH(QStringList, list);
        QFETCH(QByteArray, bytes);
        KUserSetting s;
        s.setRecentFile(list);
        // The save writes the recent-files file as a side effect, so it must come before the file
        // is opened. init has removed any earlier one, so opening it also proves that toJson
        // creates it, even for an empty list.
        const QJsonObject json = s.toJson();
        QVERIFY(!json.contains("recentFile"));
        QFile f(KUserSetting::recentFilesName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    void recentFilesUnwritable()
    {
        // A directory in the file's place: the save goes on without the list.
        QVERIFY(QDir().mkdir(KUserSetting::recentFilesName()));
        KUserSetting s;
        s.setRecentFile({"a"});
        // An expected message must be announced before the call that logs it, and one announcement
        // covers one message. Both saves below warn, so there are two; an announced warning that
        // does not come fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(!s.writeRecentFiles());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        // toJson tries to write the list itself and warns again, but still returns the settings.
        QVERIFY(s.toJson().contains("cutNumb"));
        // init uses QFile::remove, which does not delete a folder, so this one must be taken away
        // here or it would block the file in later tests.
        QVERIFY(QDir().rmdir(KUserSetting::recentFilesName()));
    }

    // fromJson({}) changes nothing but isReturnHome (from isCheckReturnHome) and
    // the recent-file list (from the file).
    void emptyLoadTouchesOnlyDerivedValues_data()
    {
        QTest::addColumn<bool>("checkReturnHome");
        QTest::addColumn<bool>("returnHomeBefore");
        QTest::addColumn<bool>("returnHomeAfter");
        QTest::addColumn<int>("returnHomeEmits");
        // The load sets isReturnHome to the opposite of isCheckReturnHome and signals only a real
        // change: with the check on, true becomes false with one signal, and false stays false
        // with none.
        QTest::newRow("alarm on, was homed") << true << true << false << 1;
        QTest::newRow("alarm on, not homed") << true << false << false << 0;
        QTest::newRow("alarm off, not homed") << false << false << true << 1;
    }
    void emptyLoadTouchesOnlyDerivedValues()
    {
        QFETCH(bool, checkReturnHome);
        QFETCH(bool, returnHomeBefore);
        QFETCH(bool, returnHomeAfter);
        QFETCH(int, returnHomeEmits);

        QFile f(KUserSetting::recentFilesName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a|b");
        // Closed explicitly because f lives to the end of the method; the bytes must be on disk
        // before fromJson reads them.
        f.close();

        KUserSetting s;
        s.setIsCheckReturnHome(checkReturnHome);
        s.setIsReturnHome(returnHomeBefore);
        // A spy on every change signal of the object.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // Runs parallel to spies: names[k] belongs to spies[k], so both must be filled together in
        // the loop below.
        std::vector<QByteArray> names;
        const QMetaObject *mo = s.metaObject();
        // (only the generated class's own: the hand-written class above it has
        // signals of its own, for the password requests and the stored passwords)
        for (int m = KUserSettingBase::staticMetaObject.methodOffset(); m < KUserSettingBase::staticMetaObject.methodCount(); ++m) {
            // The loop index is absolute, counted over the whole inheritance chain, which is why
            // it starts at methodOffset() and can be used on the object's own meta-object.
            const QMetaMethod mm = mo->method(m);
            // the change signals of the properties (the password requests have signals of their own)
            if (mm.methodType() != QMetaMethod::Signal || !mm.name().endsWith("Changed"))
                continue;
            names.push_back(mm.name());
            spies.push_back(std::make_unique<QSignalSpy>(&s, mm));
        }
        // There must be one change signal per row of the property table. Without this check, a
        // property whose signal was not spied on would pass unnoticed.
        QCOMPARE(int(spies.size()), KUserSetting::propertyTable().size());
        s.fromJson(QJsonObject());
        for (size_t k = 0; k < spies.size(); ++k) {
            int expected = 0;
            // The two exceptions to silence. A new object's list is empty and the file holds
            // "a|b", so the list changes once; isReturnHome depends on the row.
            if (names[k] == "isReturnHomeChanged")
                expected = returnHomeEmits;
            else if (names[k] == "recentFileChanged")
                expected = 1;
            QVERIFY2(spies[k]->count() == expected, names[k].constData());
        }
        QCOMPARE(s.isReturnHome(), returnHomeAfter);
        QCOMPARE(s.recentFile(), (QStringList{"a", "b"}));
    }

    // readPlatformConfig: platform and split keys; the export leaves the split
    // keys and the password hashes out.
    void platformHalf()
    {
        KUserSetting s;
        QJsonObject exported;
        s.writePlatformConfig(exported);
        for (const char *key : {"boardIOCountsType", "ioMutiFileCompleteToCut", "ioMutiFileComplete", "isUseMutiFile",
                                "password", "lowPassword", "cutNumb", "recentFile", "isReturnHome"})
            QVERIFY2(!exported.contains(key), key);
        QVERIFY(exported.contains("isCheckReturnHome"));
        QVERIFY(exported.contains("configJogOneAxisAccTime"));

        const QJsonObject full = s.toJson();
        for (const char *key : {"boardIOCountsType", "ioMutiFileCompleteToCut", "ioMutiFileComplete", "isUseMutiFile",
                                "password", "lowPassword", "cutNumb", "relativeZerosX", "isCheckReturnHome"})
            QVERIFY2(full.contains(key), key);
        for (const char *key : {"recentFile", "isReturnHome", "isMessageBoxPopping", "isVisionGroupNeedCut", "maxVisionGroup"})
            QVERIFY2(!full.contains(key), key);
        QCOMPARE(full.value("relativeZerosX").toArray().size(), 13);

        // An import of an export leaves the split values alone ...
        KUserSetting t;
        // Both values are set before the import so that the check afterwards can tell "left alone"
        // from "overwritten": the full document below carries the opposite values, 1 and false.
        t.setBoardIOCountsType(0);
        t.setIsUseMutiFile(true);
        t.readPlatformConfig(exported);
        QCOMPARE(t.boardIOCountsType(), 0);
        QVERIFY(t.isUseMutiFile());
        // ... a full document applies them; user keys are not read from here.
        QJsonObject withSplit = exported;
        withSplit.insert("boardIOCountsType", 1);
        withSplit.insert("isUseMutiFile", false);
        // A user key placed in a platform document. It must be passed over, so cutNumb keeps its
        // starting 1.0 at index 0 instead of becoming 4.
        withSplit.insert("cutNumb", QJsonArray{4});
        t.readPlatformConfig(withSplit);
        QCOMPARE(t.boardIOCountsType(), 1);
        QVERIFY(!t.isUseMutiFile());
        QCOMPARE(t.cutNumb().at(0), 1.0);
        // isReturnHome follows isCheckReturnHome at every platform load.
        t.readPlatformConfig(QJsonObject{{"isCheckReturnHome", false}});
        QVERIFY(t.isReturnHome());
        t.readPlatformConfig(QJsonObject{{"isCheckReturnHome", true}});
        QVERIFY(!t.isReturnHome());
    }

    // Stored password values: a hash is taken, a clear text becomes that
    // password (held as its hash), anything else is refused.
    void passwordValuesOnLoad_data()
    {
        // The cost of a hash grows with its iteration count, and the rows below hash several
        // passwords. The setting is static and not tied to one object, so it is not limited to
        // this test.
        KPasswordHash::setIterations(KPasswordHash::minIterations);
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("outcome"); // "taken", "clear" or "refused"
        const QString hash = KPasswordHash::hash(QStringLiteral("abc"), 1000);
        QTest::newRow("hash form") << QJsonValue(hash) << "taken";
        // An empty string is a valid stored value and removes the password: afterwards "old" no
        // longer opens the level.
        QTest::newRow("empty: no password set") << QJsonValue(QString()) << "taken";
        QTest::newRow("clear text") << QJsonValue("123456") << "clear";
        // The text starts like the hash form, but its fields do not parse. It is refused and not
        // taken as a clear password, so a damaged hash cannot become a password itself.
        QTest::newRow("clear text with dollars") << QJsonValue("pbkdf2-sha256$x$y$z") << "refused";
        QTest::newRow("a number") << QJsonValue(123456) << "refused";
        // The salt and iteration count are well formed, but the digest decodes to 5 bytes, while
        // SHA-256 gives 32.
        QTest::newRow("hash with a bad digest length")
            << QJsonValue(QStringLiteral("pbkdf2-sha256$1000$") + QByteArray("saltsalt").toBase64() + "$"
                          + QByteArray("short").toBase64())
            << "refused";
    }
    void passwordValuesOnLoad()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, outcome);
        for (const char *key : {"password", "lowPassword"}) {
            KUserSetting s;
            // The key password belongs to the root level and lowPassword to the administrator
            // level; the same rows must hold for both.
            const int level = QByteArray(key) == "password" ? KUserSetting::RootPassword
                                                             : KUserSetting::AdministratorPassword;
            // A new object has no password, so the empty old one is accepted. Having "old" in
            // place lets the checks below tell a replaced value from a kept one.
            QVERIFY(s.changePassword(level, QString(), QStringLiteral("old")));
            const QJsonValue before = s.toJson().value(key);
            // Clear text and refused values both log a warning that names the key in quotes; a
            // value that is taken as it stands does not. It must be announced before the load.
            if (outcome != "taken")
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("\"%1\"").arg(key)));
            s.fromJson(QJsonObject{{key, value}});
            const QJsonValue after = s.toJson().value(key);
            if (outcome == "taken")
                QCOMPARE(after, value);
            else if (outcome == "refused")
                QCOMPARE(after, before);
            else
                QVERIFY(KPasswordHash::isHash(after.toString()) && s.checkPassword(level, value.toString()));
            // The old password still works exactly when the value was refused. For "taken" and
            // "clear" it must have been replaced, and by the empty value too.
            QCOMPARE(s.checkPassword(level, QStringLiteral("old")), outcome == "refused");
            // The hash row was made from "abc", so that password must now open the level. The
            // empty row is left out because it leaves no password to check.
            if (outcome == "taken" && !value.toString().isEmpty())
                QVERIFY(s.checkPassword(level, QStringLiteral("abc")));
        }
    }

    void passwordLevels()
    {
        KUserSetting s;
        QVERIFY(!s.hasPassword(KUserSetting::RootPassword));
        // With no password set, nothing matches, not even empty text. Callers that want to let the
        // user in without one must ask hasPassword.
        QVERIFY(!s.checkPassword(KUserSetting::RootPassword, QString()));
        // An empty new password is refused, so changePassword cannot be used to clear a level.
        QVERIFY(!s.changePassword(KUserSetting::RootPassword, QString(), QString()));
        // While no password is set the old one is not compared, so any text passes. Once one is
        // set, a wrong old password is refused and the stored one stays, as the checks below show.
        QVERIFY(s.changePassword(KUserSetting::RootPassword, QStringLiteral("ignored"), QStringLiteral("root")));
        QVERIFY(s.hasPassword(KUserSetting::RootPassword));
        // The levels are separate: setting the root password neither sets the administrator
        // password nor makes "root" valid there.
        QVERIFY(!s.hasPassword(KUserSetting::AdministratorPassword));
        QVERIFY(!s.checkPassword(KUserSetting::AdministratorPassword, QStringLiteral("root")));
        QVERIFY(!s.changePassword(KUserSetting::RootPassword, QStringLiteral("wrong"), QStringLiteral("x")));
        QVERIFY(s.checkPassword(KUserSetting::RootPassword, QStringLiteral("root")));
        QVERIFY(s.changePassword(KUserSetting::RootPassword, QStringLiteral("root"), QStringLiteral("新密码")));
        QVERIFY(s.checkPassword(KUserSetting::RootPassword, QStringLiteral("新密码")));
        QVERIFY(!s.checkPassword(KUserSetting::RootPassword, QStringLiteral("root")));
        // Levels other than the two known ones, here 2 and -1, are answered with false by all
        // three calls instead of reaching into storage.
        QVERIFY(!s.hasPassword(2) && !s.checkPassword(-1, "x") && !s.changePassword(2, "", "x"));
        // The stored text is the hash form, never the password.
        const QString stored = s.toJson().value("password").toString();
        QVERIFY(KPasswordHash::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("新密码")));
        // Not visible through the meta-object system.
        QCOMPARE(s.metaObject()->indexOfProperty("password"), -1);
        QCOMPARE(s.metaObject()->indexOfProperty("lowPassword"), -1);
        QVERIFY(!s.property("password").isValid());
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display. The moc file included
// after it supplies the meta-object code for the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestUserSetting)
#include "test_usersetting.moc"
