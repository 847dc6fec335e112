// The job settings record: the 55 keys, the machine-kind refusal, the
// present-keys-only rule and the platform travel check.

#include "document/kjobextends.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

namespace {

// Reads through Qt's property system, so the record's key names serve directly as property names.
// A name that is not declared gives an invalid QVariant, not an error.
QVariant setting(const QString &name)
{
    return KUserSetting::instance()->property(name.toLatin1().constData());
}

// setProperty returns false when the name is no declared property or the value cannot be
// converted, so a misspelt key fails the test. QVERIFY returns from this helper only, and the
// calling test goes on.
void setSetting(const QString &name, const QVariant &value)
{
    QVERIFY(KUserSetting::instance()->setProperty(name.toLatin1().constData(), value));
}

// A value for key i that differs from its defaults and from the other keys.
QJsonValue distinctValue(const KJobExtendsKey &key, int i, bool flip)
{
    // The two settings of flip differ for each kind. For i = 5 an int is 8 or 105 and a double
    // 52.75 or 551.75; for i = 4 a bool is true or false.
    switch (key.kind) {
    case KJobExtendsKey::Bool: return (i % 2 == 0) != flip;
    case KJobExtendsKey::Int: return i + (flip ? 100 : 3);
    case KJobExtendsKey::Double: return 10.25 * i + (flip ? 500.5 : 1.5);
    }
    return QJsonValue();
}

// One spy per setting of the record.
struct SettingSpies
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    SettingSpies()
    {
        const QMetaObject *mo = KUserSetting::instance()->metaObject();
        for (const KJobExtendsKey &key : jobExtendsKeys()) {
            const QMetaProperty p = mo->property(mo->indexOfProperty(key.name.toLatin1().constData()));
            // QSignalSpy expects the string that the SIGNAL macro would make, which is the
            // signature with a "2" in front. Building it from the notify signal avoids listing 55
            // signals by hand.
            const QByteArray signal = "2" + p.notifySignal().methodSignature();
            // A QSignalSpy cannot be copied, so the vector holds pointers that own the spies.
            spies.emplace_back(new QSignalSpy(KUserSetting::instance(), signal.constData()));
        }
    }
    // Counts emissions since the spies were created. A test that first sets up its values must
    // create the spies afterwards, or take an earlier total and compare with that.
    int total() const
    {
        int n = 0;
        for (const auto &s : spies)
            n += s->count();
        return n;
    }
};

// The other values equal the current settings, so applying the result should change nothing, and
// the missing key must keep its value.
QJsonObject currentRecordWithout(const QString &name)
{
    QJsonObject r = jobExtendsToJson();
    r.remove(name);
    return r;
}

} // namespace

class TestJobExtends : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysAndTypes();
    void roundTripOfAll55();
    void machineKindMismatch_data();
    void machineKindMismatch();
    void silentChangesNothing();
    void presentKeysOnly();
    void mistypedValuesAreIgnored_data();
    void mistypedValuesAreIgnored();
    void equalRecordEmitsNothing();
    void platformTravel_data();
    void platformTravel();
    void coordinateSystemOnlyWhenAsked();

private:
    // The settings as they were before the first test. init and cleanup both write them back.
    QJsonObject m_saved;
};

void TestJobExtends::initTestCase()
{
    // Runs once, before the first init, which already needs the saved record.
    m_saved = jobExtendsToJson();
}

// The order matters. Messages are scripted first, so that none waits for a user. isCutCube is set
// before the record is applied, since a record of the other machine kind is refused, and csType is
// taken from a record only while openFileAutoFitChangeZeroPosition is on.
void TestJobExtends::init()
{
    KMessageService::setScripted({});
    KMessageService::clearAsked();
    setSetting("isCutCube", false);
    setSetting("openFileAutoFitChangeZeroPosition", true);
    jobExtendsFromJson(false, m_saved);
}

// machineKindMismatch can leave isCutCube true, so the kind is set back before the saved record is
// applied. Scripting stops last, so a message raised by the restore is still caught.
void TestJobExtends::cleanup()
{
    setSetting("isCutCube", false);
    jobExtendsFromJson(false, m_saved);
    KMessageService::stopScripted();
}

void TestJobExtends::keysAndTypes()
{
    const QVector<KJobExtendsKey> &keys = jobExtendsKeys();
    // The fixed positions below guard the order of the table as well as its size, so inserting or
    // moving a key shows up here.
    QCOMPARE(keys.size(), 55);
    QCOMPARE(keys.first().name, QStringLiteral("isCutCube"));
    QCOMPARE(keys[3].name, QStringLiteral("platformALoadPoint"));
    QCOMPARE(keys[9].name, QStringLiteral("setLeadOnlyClosed"));
    QCOMPARE(keys[49].name, QStringLiteral("mutiCircle"));
    QCOMPARE(keys[53].name, QStringLiteral("overCutValue"));
    QCOMPARE(keys.last().name, QStringLiteral("csType"));
    QSet<QString> names;
    const QMetaObject *mo = KUserSetting::instance()->metaObject();
    for (const KJobExtendsKey &key : keys) {
        names.insert(key.name);
        const int index = mo->indexOfProperty(key.name.toLatin1().constData());
        QVERIFY2(index >= 0, qPrintable(key.name));
        const int type = mo->property(index).userType();
        // The declared kind must agree with the type of the property, because the kind decides how
        // a JSON value is checked and converted.
        const int expected = key.kind == KJobExtendsKey::Bool  ? QMetaType::Bool
                             : key.kind == KJobExtendsKey::Int ? QMetaType::Int
                                                               : QMetaType::Double;
        QVERIFY2(type == expected, qPrintable(key.name));
    }
    // A set drops duplicates, so 55 names out of 55 keys means that no name occurs twice.
    QCOMPARE(names.size(), 55);

    const QJsonObject record = jobExtendsToJson();
    QCOMPARE(record.size(), 55);
    // JSON has a single number type, so Int and Double keys both appear as isDouble in the record.
    for (const KJobExtendsKey &key : keys)
        QVERIFY2(key.kind == KJobExtendsKey::Bool ? record.value(key.name).isBool() : record.value(key.name).isDouble(),
                 qPrintable(key.name));
}

void TestJobExtends::roundTripOfAll55()
{
    const QVector<KJobExtendsKey> &keys = jobExtendsKeys();
    // isCutCube stays false because init chose a flat machine, and true would have the whole
    // record refused. The largest double in this test is 10.25 * 54 + 500.5 = 1054, so the
    // platform points also stay within their travel of 0 to 3000.
    QJsonObject wanted;
    for (int i = 0; i < keys.size(); ++i)
        wanted.insert(keys[i].name, i == 0 ? QJsonValue(false) : distinctValue(keys[i], i, false));
    jobExtendsFromJson(false, wanted);
    const QJsonObject saved = jobExtendsToJson();
    QCOMPARE(saved, wanted);

    // Other values, then the saved record back: all 55 return.
    QJsonObject other;
    for (int i = 1; i < keys.size(); ++i)
        other.insert(keys[i].name, distinctValue(keys[i], i, true));
    other.insert("isCutCube", false);
    jobExtendsFromJson(false, other);
    // Shows that the second set of values really took hold. Otherwise the return to the saved
    // record below would prove nothing.
    QCOMPARE(jobExtendsToJson(), other);
    jobExtendsFromJson(false, saved);
    QCOMPARE(jobExtendsToJson(), wanted);
    QVERIFY(KMessageService::asked().isEmpty());
}

void TestJobExtends::machineKindMismatch_data()
{
    QTest::addColumn<bool>("machineIsTube");
    QTest::addColumn<QJsonValue>("jobKind");
    QTest::addColumn<QString>("text");
    QTest::newRow("tube job on a flat machine") << false << QJsonValue(true) << jobExtendsFlatMachineText();
    QTest::newRow("flat job on a tube machine") << true << QJsonValue(false) << jobExtendsTubeMachineText();
    // A record that does not name its kind, or names it with a number, counts as a flat job, so a
    // tube machine refuses it with the same text.
    QTest::newRow("no kind on a tube machine") << true << QJsonValue(QJsonValue::Undefined) << jobExtendsTubeMachineText();
    QTest::newRow("mistyped kind on a tube machine") << true << QJsonValue(1) << jobExtendsTubeMachineText();
}

void TestJobExtends::machineKindMismatch()
{
    QFETCH(bool, machineIsTube);
    QFETCH(QJsonValue, jobKind);
    QFETCH(QString, text);
    QCOMPARE(jobExtendsTubeMachineText(), QStringLiteral("打开文件是平板配置无法导入切管机"));
    QCOMPARE(jobExtendsFlatMachineText(), QStringLiteral("打开文件是切管配置无法导入平板机"));
    setSetting("isCutCube", machineIsTube);
    const QVariant before = setting("leadInLength");
    // Both values differ from what the settings should hold, so a record applied in spite of the
    // refusal would be noticed.
    QJsonObject record{{"leadInLength", before.toDouble() + 7}, {"microJointCount", 99}};
    // Inserting an undefined value is skipped, so that in this row the key is truly absent from
    // the record.
    if (!jobKind.isUndefined())
        record.insert("isCutCube", jobKind);
    // Created after isCutCube was set, so that change is not counted and the total at the end must
    // be 0.
    SettingSpies spies;
    jobExtendsFromJson(false, record);
    // Exactly one message for the whole record, with a single Ok button: the user is told, not
    // asked to choose.
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(KMessageService::asked().first().title, QStringLiteral("Varnex"));
    QCOMPARE(KMessageService::asked().first().text, text);
    QCOMPARE(KMessageService::asked().first().buttons, int(KMessageService::Ok));
    QCOMPARE(setting("leadInLength"), before);
    QCOMPARE(setting("isCutCube").toBool(), machineIsTube);
    QCOMPARE(spies.total(), 0);
}

void TestJobExtends::silentChangesNothing()
{
    // With flip set, distinctValue gives key 0 the value false, which is the machine kind set by
    // init. The first argument, true, is therefore what keeps the values from being applied here.
    SettingSpies spies;
    QJsonObject record;
    for (int i = 0; i < jobExtendsKeys().size(); ++i)
        record.insert(jobExtendsKeys()[i].name, distinctValue(jobExtendsKeys()[i], i, true));
    jobExtendsFromJson(true, record); // tube job, and every value different
    QCOMPARE(spies.total(), 0);
    QVERIFY(KMessageService::asked().isEmpty());
}

void TestJobExtends::presentKeysOnly()
{
    setSetting("microJointCount", 4);
    setSetting("leadInLength", 2.0);
    setSetting("platformAWorkPoint", 100.0);
    setSetting("compensateExpand", 0.1);
    SettingSpies spies;

    // An empty record changes nothing, on either machine kind, and asks nothing.
    jobExtendsFromJson(false, QJsonObject());
    setSetting("isCutCube", true);
    jobExtendsFromJson(false, QJsonObject());
    setSetting("isCutCube", false);
    QVERIFY(KMessageService::asked().isEmpty());
    // isCutCube is itself one of the spied settings, so switching it back and forth has already
    // emitted signals. This total is the starting point for the last check.
    const int afterKindToggles = spies.total();

    // A record lacking microJointCount keeps it.
    setSetting("microJointCount", 4);
    jobExtendsFromJson(false, currentRecordWithout("microJointCount"));
    QCOMPARE(setting("microJointCount").toInt(), 4);

    // Only the keys given move.
    jobExtendsFromJson(false, QJsonObject{{"isCutCube", false}, {"leadInLength", 6.5}});
    QCOMPARE(setting("leadInLength").toDouble(), 6.5);
    QCOMPARE(setting("microJointCount").toInt(), 4);
    QCOMPARE(setting("platformAWorkPoint").toDouble(), 100.0);
    QCOMPARE(setting("compensateExpand").toDouble(), 0.1);
    // The record names two keys, but isCutCube already is false, so just the change of
    // leadInLength from 2.0 to 6.5 may emit.
    QCOMPARE(spies.total(), afterKindToggles + 1);
}

void TestJobExtends::mistypedValuesAreIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("int as fraction") << "leadInType" << QJsonValue(2.5);
    QTest::newRow("int as string") << "microJointCount" << QJsonValue("3");
    // 1e12 is a whole number but lies beyond the largest 32-bit int, 2147483647. It must be
    // ignored, not wrapped or clamped.
    QTest::newRow("int out of range") << "mutiCircle" << QJsonValue(1e12);
    QTest::newRow("int as bool") << "csType" << QJsonValue(true);
    QTest::newRow("double as string") << "leadInLength" << QJsonValue("3.5");
    QTest::newRow("double as null") << "coolAngle" << QJsonValue(QJsonValue::Null);
    // JSON text cannot express NaN or infinity, but a record built in memory can carry them.
    QTest::newRow("double NaN") << "overCutValue" << QJsonValue(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("double infinite") << "cubeRadius" << QJsonValue(std::numeric_limits<double>::infinity());
    QTest::newRow("bool as number") << "isCoolLeadin" << QJsonValue(1);
    QTest::newRow("bool as object") << "preLeadCheck" << QJsonValue(QJsonObject{{"a", 1}});
    // Platform points also go through the travel check, and NaN compares false with either bound,
    // so a plain test for "below or above" would let it pass.
    QTest::newRow("platform NaN") << "platformBWorkPoint" << QJsonValue(std::numeric_limits<double>::quiet_NaN());
}

void TestJobExtends::mistypedValuesAreIgnored()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    const QVariant before = setting(key);
    // The record names the right machine kind, so it is not refused as a whole and the bad value
    // is judged on its own.
    jobExtendsFromJson(false, QJsonObject{{"isCutCube", false}, {key, value}});
    QCOMPARE(setting(key), before);
}

// A record that matches the current settings must be silent, since signals would tell listeners of
// changes that did not happen.
void TestJobExtends::equalRecordEmitsNothing()
{
    const QJsonObject record = jobExtendsToJson();
    SettingSpies spies;
    jobExtendsFromJson(false, record);
    QCOMPARE(spies.total(), 0);
}

void TestJobExtends::platformTravel_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("taken");
    // Travel: platform A along the first cutting range's y (0..3000 by
    // default), platform B along the second's.
    QTest::newRow("A load inside") << "platformALoadPoint" << 1200.0 << true;
    // Both ends of the travel belong to it: 3000 and 0 are accepted, while 3000.5 and -0.5 are
    // refused.
    QTest::newRow("A work at the far end") << "platformAWorkPoint" << 3000.0 << true;
    QTest::newRow("A unload at zero") << "platformAUnLoadPoint" << 0.0 << true;
    QTest::newRow("A load below the travel") << "platformALoadPoint" << -0.5 << false;
    QTest::newRow("A work beyond the travel") << "platformAWorkPoint" << 3000.5 << false;
    QTest::newRow("B load huge") << "platformBLoadPoint" << 1e300 << false;
    QTest::newRow("B unload inside") << "platformBUnLoadPoint" << 25.0 << true;
}

void TestJobExtends::platformTravel()
{
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(bool, taken);
    KDeviceConfig *config = KDeviceConfig::instance();
    // The rows assume a travel of 0 to 3000. These checks fail first if the configuration differs,
    // so the rows are not blamed for it.
    QCOMPARE(config->cutRangeBottom(), 0.0);
    QCOMPARE(config->cutRangeTop(), 3000.0);
    QCOMPARE(config->cutRangeTop2(), 3000.0);
    // 10 lies inside the travel and serves twice: it is the value that must survive a refusal, and
    // the old value expected in the message when the point is taken.
    setSetting(key, 10.0);
    // The expected message has to be announced before the call, and the test fails if it does not
    // appear. A point that is taken logs the key with the old and the new value; one out of travel
    // gives a warning with the key.
    if (taken)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(key + ".*10.*" + QString::number(value)));
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(key + ".*超出行程"));
    jobExtendsFromJson(false, QJsonObject{{"isCutCube", false}, {key, value}});
    QCOMPARE(setting(key).toDouble(), taken ? value : 10.0);
}

void TestJobExtends::coordinateSystemOnlyWhenAsked()
{
    setSetting("csType", 1);
    setSetting("openFileAutoFitChangeZeroPosition", false);
    // csType is valid here and differs from the current 1, yet it must not be taken while the
    // option is off. The same record is applied again below with the option on.
    jobExtendsFromJson(false, QJsonObject{{"isCutCube", false}, {"csType", 3}});
    QCOMPARE(setting("csType").toInt(), 1);
    setSetting("openFileAutoFitChangeZeroPosition", true);
    jobExtendsFromJson(false, QJsonObject{{"isCutCube", false}, {"csType", 3}});
    QCOMPARE(setting("csType").toInt(), 3);
    setSetting("csType", 1);
}

// Starts the tests with a QCoreApplication, without any GUI, so the messages have to go through
// the scripted service.
QTEST_GUILESS_MAIN(TestJobExtends)
#include "test_jobextends.moc"
