// The settings object as a whole: the property table (count, kinds, storage
// classes), the meta-object that QML and scripts see, the change signal of every
// property, the round trip of every stored key through the settings document,
// and that no key of one storage class is written or read as another.

#include "settings/kusersetting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointF>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QVariant must be able to carry both enums, since the data-driven tests pass them through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(KSettingKind)
Q_DECLARE_METATYPE(KSettingStored)

namespace {

const QVector<KSettingProperty> &table() { return KUserSettingBase::propertyTable(); }

// Hash properties have no entry in the meta-object, so loops that read or write by name must skip
// them first.
bool isHash(const KSettingProperty &p) { return p.flags & KSettingProperty::Hash; }

// An unknown name gives an invalid QMetaProperty, whose read yields an invalid QVariant and whose
// write returns false, so a missing property shows up as a failed check and not as a crash.
QMetaProperty metaProperty(const QObject *o, const char *name)
{
    const QMetaObject *mo = o->metaObject();
    const int i = mo->indexOfProperty(name);
    return i < 0 ? QMetaProperty() : mo->property(i);
}

// The spellings are compared byte for byte with the type name moc records for the property, so an
// equivalent spelling such as QList<QString> for QStringList would not match. The "?" at the end
// matches no type and makes that comparison fail.
const char *typeNameOf(KSettingKind k)
{
    switch (k) {
    case KSettingKind::Bool: return "bool";
    case KSettingKind::Int: return "int";
    case KSettingKind::Double: return "double";
    case KSettingKind::String: return "QString";
    case KSettingKind::Point: return "QPointF";
    case KSettingKind::DoubleList: return "QList<double>";
    case KSettingKind::IntList: return "QList<int>";
    case KSettingKind::BoolList: return "QList<bool>";
    case KSettingKind::StringList: return "QStringList";
    }
    return "?";
}

// The value of a property in its JSON form (lists element by element), so that
// values of every kind compare with ==.
QJsonValue jsonOf(const QVariant &v, KSettingKind k)
{
    switch (k) {
    case KSettingKind::Bool: return v.toBool();
    case KSettingKind::Int: return v.toInt();
    case KSettingKind::Double: return v.toDouble();
    case KSettingKind::String: return v.toString();
    // A point has no JSON type of its own and becomes the array [x, y], in that order.
    case KSettingKind::Point: {
        const QPointF p = v.toPointF();
        return QJsonArray{p.x(), p.y()};
    }
    case KSettingKind::DoubleList: {
        QJsonArray a;
        for (double d : v.value<QList<double>>())
            a.append(d);
        return a;
    }
    case KSettingKind::IntList: {
        QJsonArray a;
        for (int i : v.value<QList<int>>())
            a.append(i);
        return a;
    }
    case KSettingKind::BoolList: {
        QJsonArray a;
        for (bool b : v.value<QList<bool>>())
            a.append(b);
        return a;
    }
    case KSettingKind::StringList: return QJsonArray::fromStringList(v.toStringList());
    }
    // Reached only for a kind the switch doesn't list; the result is a null value.
    return QJsonValue();
}

QJsonValue valueOf(const QObject *o, const KSettingProperty &p)
{
    return jsonOf(metaProperty(o, p.name).read(o), p.kind);
}

// A value different from `current`, distinct per property (derived from its
// index) and of the same list length; `pass` varies the booleans.
QVariant otherValue(const KSettingProperty &p, const QVariant &current, int pass = 0)
{
    // Starting at 1 keeps the shift non-zero even for the property at index 0.
    const int n = p.index + 1;
    switch (p.kind) {
    case KSettingKind::Bool: return pass == 0 ? !current.toBool() : current.toBool();
    case KSettingKind::Int: return current.toInt() + n + pass;
    // The quarter is exact in binary, so it survives the addition to small values and would expose
    // a double stored as an integer. For index 0 and a current value of 0, pass 0 gives 1.25 and
    // pass 1 gives 2.25.
    case KSettingKind::Double: return current.toDouble() + n + 0.25 + pass;
    case KSettingKind::String:
        // The name makes the text unique to the property, and the non-ASCII character exercises
        // the encoding on the way through the document.
        return QStringLiteral("%1 值 %2").arg(QLatin1String(p.name)).arg(n + pass);
    case KSettingKind::Point: {
        const QPointF c = current.toPointF();
        // The coordinates move in opposite directions, so swapped ones can't go unnoticed. From
        // (0, 0) at index 4, pass 0 gives (5, -5) and pass 1 gives (5, -6).
        return QPointF(c.x() + n, c.y() - n - pass);
    }
    case KSettingKind::DoubleList: {
        QList<double> l = current.value<QList<double>>();
        // Each element gets its own shift, which exposes elements stored in the wrong order: [0,
        // 0, 0] at index 9 becomes [10, 10.5, 11]. An empty list stays empty.
        for (int i = 0; i < l.size(); ++i)
            l[i] += n + i * 0.5 + pass;
        return QVariant::fromValue(l);
    }
    case KSettingKind::IntList: {
        QList<int> l = current.value<QList<int>>();
        for (int i = 0; i < l.size(); ++i)
            l[i] += n + i + pass;
        return QVariant::fromValue(l);
    }
    case KSettingKind::BoolList: {
        QList<bool> l = current.value<QList<bool>>();
        // Only the elements at even positions flip, in both passes: [false, false, false] becomes
        // [true, false, true]. A list with at least one element therefore differs from the current
        // one.
        for (int i = 0; i < l.size(); ++i)
            l[i] = (i % 2 == 0) ? !l[i] : l[i];
        return QVariant::fromValue(l);
    }
    case KSettingKind::StringList: {
        QStringList l = current.toStringList();
        // Unlike the other lists, this one grows, by two entries, so even an empty list changes.
        // The second entry holds a backslash and a quote, which the JSON text has to escape.
        l << QStringLiteral("/作业/%1.vxj").arg(n + pass) << QStringLiteral("C:\\d e\"f");
        return l;
    }
    }
    return current;
}

// The predicate is a plain function pointer, so a lambda passed here can't capture anything. The
// result is sorted like that of sortedKeys, which lets the two be compared directly, regardless of
// table order.
QStringList namesWhere(bool (*pred)(const KSettingProperty &))
{
    QStringList out;
    for (const KSettingProperty &p : table())
        if (pred(p))
            out << QLatin1String(p.name);
    out.sort();
    return out;
}

QStringList sortedKeys(const QJsonObject &o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

} // namespace

// Qt Test runs the slots in the order of their declaration and feeds a test from the slot of the
// same name ending in _data. The tests build their own settings objects and share only the
// temporary directory.
class TestPropertiesTable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir; // recentFiles.dat goes to the current directory

private slots:
    void initTestCase();
    void init();

    void tableIsComplete();
    void kindTotals_data();
    void kindTotals();
    void storedTotals_data();
    void storedTotals();

    void metaObjectFollowsTable();
    void everyPropertySignalsItsChange();
    void hashPropertiesAreCppOnly();

    void documentKeysPerClass();
    void saveThenLoadRoundTrips_data();
    void saveThenLoadRoundTrips();
    void loadIgnoresKeysOfOtherClasses();
};

void TestPropertiesTable::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, so none of them runs in a directory
    // that couldn't be created or entered.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

// Runs before each test and each data row, so a recent-file list written by one save can't leak
// into the next. The result of the removal is ignored because the file is often not there.
void TestPropertiesTable::init()
{
    QFile::remove(KUserSetting::recentFilesName());
}

void TestPropertiesTable::tableIsComplete()
{
    QCOMPARE(table().size(), 699);
    QSet<QString> names;
    for (int i = 0; i < table().size(); ++i) {
        const KSettingProperty &p = table().at(i);
        // otherValue derives its values from the index, so the index must be unique and match the
        // position.
        QCOMPARE(p.index, i);
        // The name is both the JSON key and the meta-object name; a duplicate would make two
        // properties share one key.
        QVERIFY2(!names.contains(QLatin1String(p.name)), p.name);
        names.insert(QLatin1String(p.name));
    }
    // Ends of the ranges that the groups are known by.
    const auto nameAt = [](int i) { return QByteArray(table().at(i).name); };
    // Inserting or removing a row shifts all later positions, and these anchors show roughly
    // where. Positions 408 and 409 pin both sides of one border.
    QCOMPARE(nameAt(0), QByteArray("simpleDrawRatio"));
    QCOMPARE(nameAt(111), QByteArray("motorInterfereSpeed"));
    QCOMPARE(nameAt(261), QByteArray("cutNumb"));
    QCOMPARE(nameAt(408), QByteArray("isWAxisReturnHome"));
    QCOMPARE(nameAt(409), QByteArray("xPlatformAxisMainMoterNum"));
}

// The totals add up to the 699 rows of the table. A new property changes its row here, its row in
// storedTotals_data and the size in tableIsComplete.
void TestPropertiesTable::kindTotals_data()
{
    QTest::addColumn<KSettingKind>("kind");
    QTest::addColumn<int>("total");
    QTest::newRow("bool") << KSettingKind::Bool << 216;
    QTest::newRow("int") << KSettingKind::Int << 211;
    QTest::newRow("double") << KSettingKind::Double << 199;
    QTest::newRow("string") << KSettingKind::String << 55;
    QTest::newRow("point") << KSettingKind::Point << 5;
    QTest::newRow("double list") << KSettingKind::DoubleList << 9;
    QTest::newRow("int list") << KSettingKind::IntList << 1;
    QTest::newRow("bool list") << KSettingKind::BoolList << 2;
    QTest::newRow("string list") << KSettingKind::StringList << 1;
}

void TestPropertiesTable::kindTotals()
{
    QFETCH(KSettingKind, kind);
    QFETCH(int, total);
    // Each comparison adds 0 or 1, so the sum is the number of matches.
    int n = 0;
    for (const KSettingProperty &p : table())
        n += p.kind == kind;
    QCOMPARE(n, total);
}

void TestPropertiesTable::storedTotals_data()
{
    QTest::addColumn<KSettingStored>("stored");
    QTest::addColumn<int>("total");
    // the billing switch and its four prices are kept across restarts
    QTest::newRow("user") << KSettingStored::User << 296;
    QTest::newRow("platform") << KSettingStored::Platform << 317;
    // Split keys are part of the saved document and are accepted by the platform import, but the
    // platform export leaves them out.
    QTest::newRow("split") << KSettingStored::Split << 4;
    QTest::newRow("file") << KSettingStored::File << 1;
    // Together with the single File entry this makes 82 properties that the saved document doesn't
    // hold: 699 - 617.
    QTest::newRow("no") << KSettingStored::No << 81;
}

void TestPropertiesTable::storedTotals()
{
    QFETCH(KSettingStored, stored);
    QFETCH(int, total);
    int n = 0;
    for (const KSettingProperty &p : table())
        n += p.stored == stored;
    QCOMPARE(n, total);
}

void TestPropertiesTable::metaObjectFollowsTable()
{
    KUserSetting s;
    const QMetaObject *mo = s.metaObject();
    int lastIndex = -1;
    int published = 0;
    for (const KSettingProperty &p : table()) {
        if (isHash(p))
            continue;
        // Counts the rows that must be visible by name: 699 less the two hashes is 697.
        ++published;
        const int i = mo->indexOfProperty(p.name);
        QVERIFY2(i >= 0, p.name);
        const QMetaProperty mp = mo->property(i);
        QVERIFY2(i > lastIndex, p.name); // declared in table order
        lastIndex = i;
        QVERIFY2(mp.isReadable() && mp.isWritable(), p.name);
        QVERIFY2(!mp.isResettable() && !mp.isConstant() && !mp.isFinal(), p.name);
        QCOMPARE(QByteArray(mp.typeName()), QByteArray(typeNameOf(p.kind)));
        QVERIFY2(mp.hasNotifySignal(), p.name);
        // The signal carries no argument and is named after the property: cutNumb needs
        // cutNumbChanged(). Listeners read the new value from the object.
        QCOMPARE(QByteArray(mp.notifySignal().methodSignature()), QByteArray(p.name) + "Changed()");
    }
    QCOMPARE(published, 697);
    // The generated class holds exactly the table; the hand-written class
    // above it may publish a few derived values of its own.
    QCOMPARE(KUserSettingBase::staticMetaObject.propertyCount() - QObject::staticMetaObject.propertyCount(), 697);
}

// One object serves the whole loop, so the value before the change is read afresh for each
// property, after any effect of earlier writes.
void TestPropertiesTable::everyPropertySignalsItsChange()
{
    KUserSetting s;
    for (const KSettingProperty &p : table()) {
        if (isHash(p))
            continue;
        const QMetaProperty mp = metaProperty(&s, p.name);
        // A new spy per property starts at zero and counts this property's signal alone.
        QSignalSpy spy(&s, mp.notifySignal());
        const QVariant before = mp.read(&s);
        const QVariant changed = otherValue(p, before);
        // Comparing the JSON forms avoids relying on QVariant comparison for the list types.
        const QJsonValue expected = jsonOf(changed, p.kind);
        if (jsonOf(before, p.kind) == expected)
            continue; // an empty bool list has no other value of its length
        QVERIFY2(mp.write(&s, changed), p.name);
        // Exactly one: none would leave listeners with the old value, and more would notify them
        // needlessly.
        QVERIFY2(spy.count() == 1, p.name);
        QCOMPARE(valueOf(&s, p), expected);
        // The same value again is no change.
        QVERIFY(mp.write(&s, changed));
        QVERIFY2(spy.count() == 1, p.name);
    }
}

void TestPropertiesTable::hashPropertiesAreCppOnly()
{
    KUserSetting s;
    int hashes = 0;
    for (const KSettingProperty &p : table()) {
        if (!isHash(p))
            continue;
        ++hashes;
        QVERIFY2(p.kind == KSettingKind::String, p.name);
        // Absence from the meta-object keeps the hashes from being read or written by property
        // name.
        QVERIFY2(s.metaObject()->indexOfProperty(p.name) < 0, p.name);
    }
    QCOMPARE(hashes, 2);
    // Their change signals exist for C++ listeners.
    QSignalSpy root(&s, &KUserSetting::passwordChanged);
    QSignalSpy admin(&s, &KUserSetting::lowPasswordChanged);
    QVERIFY(s.changePassword(KUserSetting::RootPassword, QString(), QStringLiteral("r00t")));
    QVERIFY(s.changePassword(KUserSetting::AdministratorPassword, QString(), QStringLiteral("adm")));
    // Both spies were active during both calls, so a count of one each also shows that changing
    // one password doesn't signal the other.
    QCOMPARE(root.count(), 1);
    QCOMPARE(admin.count(), 1);
}

void TestPropertiesTable::documentKeysPerClass()
{
    KUserSetting s;
    // No hash filter here: the full document carries the stored hashes, while the platform export
    // below must not.
    const QStringList saved = namesWhere([](const KSettingProperty &p) {
        return p.stored == KSettingStored::User || p.stored == KSettingStored::Split
               || p.stored == KSettingStored::Platform;
    });
    const QStringList exported = namesWhere(
        [](const KSettingProperty &p) { return p.stored == KSettingStored::Platform && !isHash(p); });

    QCOMPARE(saved.size(), 296 + 4 + 317);
    // Equality of the sorted lists rules out a missing key as well as an extra one.
    QCOMPARE(sortedKeys(s.toJson()), saved);

    QJsonObject platform;
    s.writePlatformConfig(platform);
    QCOMPARE(sortedKeys(platform), exported);

    // The export overwrites keys already there and leaves others alone.
    QJsonObject mixed{{QStringLiteral("ioWarningLight"), QStringLiteral("stale")},
                      {QStringLiteral("somethingElse"), 5}};
    s.writePlatformConfig(mixed);
    // The stale text is replaced by -1, the value this unchanged object holds.
    QCOMPARE(mixed.value(QStringLiteral("ioWarningLight")), QJsonValue(-1));
    QCOMPARE(mixed.value(QStringLiteral("somethingElse")), QJsonValue(5));

    // Every value is written under its own key, in its kind's JSON form.
    const QJsonObject doc = s.toJson();
    for (const KSettingProperty &p : table()) {
        // Hashes can't be read through valueOf, and keys outside the saved classes aren't in the
        // document.
        if (isHash(p) || !doc.contains(QLatin1String(p.name)))
            continue;
        QVERIFY2(doc.value(QLatin1String(p.name)) == valueOf(&s, p), p.name);
    }
    // The recent-file list lives in its own file, written by the save.
    QVERIFY(QFile::exists(KUserSetting::recentFilesName()));
}

// Two passes are needed for booleans: one that always loads as true or always as false matches the
// expected value in one pass but not in the other.
void TestPropertiesTable::saveThenLoadRoundTrips_data()
{
    QTest::addColumn<int>("pass");
    QTest::newRow("changed values, booleans flipped") << 0;
    QTest::newRow("changed values, booleans kept") << 1;
}

void TestPropertiesTable::saveThenLoadRoundTrips()
{
    QFETCH(int, pass);

    KUserSetting source;
    // Never modified, it supplies the starting values that run-time properties must still have
    // after the load.
    KUserSetting pristine;
    for (const KSettingProperty &p : table()) {
        if (isHash(p))
            continue;
        const QMetaProperty mp = metaProperty(&source, p.name);
        QVERIFY2(mp.write(&source, otherValue(p, mp.read(&source), pass)), p.name);
    }
    QVERIFY(source.changePassword(KUserSetting::RootPassword, QString(), QStringLiteral("根-%1").arg(pass)));
    QVERIFY(source.changePassword(KUserSetting::AdministratorPassword, QString(), QStringLiteral("adm%1").arg(pass)));

    // Through the text form, as the settings database keeps the document.
    const QByteArray text = QJsonDocument(source.toJson()).toJson();
    KUserSetting target;
    target.fromJson(QJsonDocument::fromJson(text).object());

    for (const KSettingProperty &p : table()) {
        if (isHash(p))
            continue;
        // The load sets this one to the opposite of isCheckReturnHome, so the value written to the
        // source is no measure for it.
        if (QByteArray(p.name) == "isReturnHome") {
            QCOMPARE(target.isReturnHome(), !target.isCheckReturnHome());
            continue;
        }
        // Run-time properties must be untouched; all others must equal the source. That includes
        // the recent-file list, which reaches the target through the file written when the source
        // was saved.
        const QJsonValue want = p.stored == KSettingStored::No ? valueOf(&pristine, p) : valueOf(&source, p);
        QVERIFY2(valueOf(&target, p) == want, p.name);
    }
    // The hashes were skipped in the loop, so the passwords are checked by use. The last check
    // offers the administrator's password for root, which would pass if the two were mixed up.
    QVERIFY(target.checkPassword(KUserSetting::RootPassword, QStringLiteral("根-%1").arg(pass)));
    QVERIFY(target.checkPassword(KUserSetting::AdministratorPassword, QStringLiteral("adm%1").arg(pass)));
    QVERIFY(!target.checkPassword(KUserSetting::RootPassword, QStringLiteral("adm%1").arg(pass)));

    // A second save of the loaded object gives the same document.
    QJsonObject again = target.toJson();
    QJsonObject first = QJsonDocument::fromJson(text).object();
    // Comparing whole objects also covers document keys that the loop passed over.
    QCOMPARE(again, first);
}

void TestPropertiesTable::loadIgnoresKeysOfOtherClasses()
{
    // A document holding a changed value under every key of the table.
    KUserSetting source;
    // Built by hand and not by toJson, so that it also holds run-time keys and the recent-file
    // list, which a real save would leave out. The source is never written, so the values differ
    // from the defaults a fresh target starts with.
    QJsonObject all;
    for (const KSettingProperty &p : table()) {
        if (isHash(p))
            continue;
        const QMetaProperty mp = metaProperty(&source, p.name);
        all.insert(QLatin1String(p.name), jsonOf(otherValue(p, mp.read(&source)), p.kind));
    }

    // The platform import takes platform and split keys only.
    {
        KUserSetting target;
        KUserSetting pristine;
        target.readPlatformConfig(all);
        for (const KSettingProperty &p : table()) {
            // isReturnHome follows isCheckReturnHome on load and so fits neither expectation
            // below.
            if (isHash(p) || QByteArray(p.name) == "isReturnHome")
                continue;
            const bool taken = p.stored == KSettingStored::Platform || p.stored == KSettingStored::Split;
            const QJsonValue got = valueOf(&target, p);
            if (taken)
                QVERIFY2(got == all.value(QLatin1String(p.name)), p.name);
            else
                QVERIFY2(got == valueOf(&pristine, p), p.name);
        }
    }
    // The full load takes every stored key, never a run-time one; the
    // recent-file list comes from its file, not from the document.
    {
        // Fresh objects, so nothing taken by the platform import above can hide a key that the
        // full load misses. No save happens in this test and init removed the recent-file list, so
        // that property must stay as in the pristine object.
        KUserSetting target;
        KUserSetting pristine;
        target.fromJson(all);
        for (const KSettingProperty &p : table()) {
            if (isHash(p) || QByteArray(p.name) == "isReturnHome")
                continue;
            const bool taken = p.stored == KSettingStored::Platform || p.stored == KSettingStored::Split
                               || p.stored == KSettingStored::User;
            const QJsonValue got = valueOf(&target, p);
            if (taken)
                QVERIFY2(got == all.value(QLatin1String(p.name)), p.name);
            else
                QVERIFY2(got == valueOf(&pristine, p), p.name);
        }
        QCOMPARE(target.isReturnHome(), !target.isCheckReturnHome());
    }
}

// Runs on a QCoreApplication, without a window system. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPropertiesTable)
#include "test_properties_table.moc"
