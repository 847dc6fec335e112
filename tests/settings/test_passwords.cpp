// The two passwords of the settings object: held only as salted hashes, checked
// and changed in C++; a clear text met in a stored document becomes its hash,
// a platform import never carries them, and a script can neither read nor
// write them. The hashes are made at the lowest accepted cost.

#include "settings/kpasswordhash.h"
#include "settings/kusersetting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSEngine>
#include <QScriptEngine>
#include <QScriptValue>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plain ints, because the tables also hold levels that do not exist, such as 2 and -1. The step
// texts and the script programs write the levels as 0 and 1, so these two must keep those values.
const int Root = KUserSetting::RootPassword;
const int Admin = KUserSetting::AdministratorPassword;

// Both texts are pasted between single quotes into script programs, so they must hold no quote or
// backslash. The root one needs lower-case letters for the "other case" row, and characters
// outside ASCII to cover the conversion to bytes. The two must differ, since each also serves as a
// wrong entry for the other level.
const QString kRoot = QStringLiteral("机床-root-1");
const QString kAdmin = QStringLiteral("adm!n 2");

// The stored hash of a level, as the settings document carries it.
QString storedHash(const KUserSetting &s, int level)
{
    // A missing key gives an undefined value, whose toString() is empty, so a level without a
    // password reads as an empty string. A level other than Root is read as the administrator's.
    return s.toJson().value(level == Root ? QStringLiteral("password") : QStringLiteral("lowPassword")).toString();
}

// Gives a table's JSON text as a value of its own type: 1234 stays a number and null stays null. A
// text that does not parse would leave an empty array, and at(0) would then be undefined.
QJsonValue jsonValue(const QByteArray &text)
{
    // Wrap so that scalars parse too.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

// Runs KUserSetting through its password calls, its document and platform config, two script
// engines and the request for the root password. initTestCase() hashes both passwords once into
// m_hashes, and setBoth() loads them into the new settings object a test makes, so rows do not
// affect one another. Tests that are about hashing itself call changePassword() or load clear text
// instead. storedHash() reads a hash back through toJson(), which lets a test compare the state
// before and after.
class TestPasswords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;  // the document save writes recentFiles.dat here
    // Filled by initTestCase() and only read after that. It has just the two password keys, so
    // loading it brings no other setting along.
    QJsonObject m_hashes; // both passwords as a saved document holds them

    // Gives a settings object both passwords, from the hashes made once (each
    // hash costs a deliberate amount of work).
    void setBoth(KUserSetting &s) const
    {
        s.fromJson(m_hashes);
        // A failing QVERIFY returns from this helper only: the failure is recorded, but the
        // calling test runs on.
        QVERIFY(s.hasPassword(Root) && s.hasPassword(Admin));
    }

private slots:
    void initTestCase();

    void noPasswordAtFirstUse();
    void roundTripThroughDocument();
    void check_data();
    void check();
    void change_data();
    void change();
    void storedValueOnLoad_data();
    void storedValueOnLoad();
    void clearTextHashedOnce();
    void importNeverCarriesPasswords();
    void script_data();
    void script();
    void scriptSeesNoHash();
    void rootRequest_data();
    void rootRequest();
    void rootRequestFromScript_data();
    void rootRequestFromScript();
};

// Qt Test calls this by its name before the first test. The order matters: the cost is lowered
// before anything is hashed, and the directory is changed before a settings object exists.
void TestPasswords::initTestCase()
{
    QCOMPARE(KPasswordHash::setIterations(KPasswordHash::minIterations), KPasswordHash::minIterations);
    QVERIFY(m_dir.isValid());
    // Files written under a relative name now land in the temporary directory, not in the one the
    // test was started from.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    KUserSetting s;
    // An empty old password is accepted here only because the level has none yet; change_data()
    // covers the refusal once one is set.
    QVERIFY(s.changePassword(Root, QString(), kRoot));
    QVERIFY(s.changePassword(Admin, QString(), kAdmin));
    const QJsonObject doc = s.toJson();
    m_hashes.insert(QStringLiteral("password"), doc.value(QStringLiteral("password")));
    m_hashes.insert(QStringLiteral("lowPassword"), doc.value(QStringLiteral("lowPassword")));
}

// A level without a password is not a level with an empty one: the empty guess has to fail like
// the others, and the document must show no text for it.
void TestPasswords::noPasswordAtFirstUse()
{
    KUserSetting s;
    for (int level : {Root, Admin}) {
        QVERIFY(!s.hasPassword(level));
        // Nothing opens a machine without a stored hash: no built-in password.
        for (const QString &guess : {QString(), QStringLiteral("0"), QStringLiteral("admin"), QStringLiteral("123456")})
            QVERIFY(!s.checkPassword(level, guess));
        QCOMPARE(storedHash(s, level), QString());
    }
}

void TestPasswords::roundTripThroughDocument()
{
    KUserSetting s;
    QVERIFY(s.changePassword(Root, QString(), kRoot));
    QVERIFY(s.changePassword(Admin, QString(), kAdmin));
    QVERIFY(s.hasPassword(Root) && s.hasPassword(Admin));

    const QJsonObject doc = s.toJson();
    for (int level : {Root, Admin}) {
        const QString h = storedHash(s, level);
        QVERIFY2(KPasswordHash::isHash(h), qPrintable(h));
        QVERIFY(h.startsWith(QLatin1String("pbkdf2-sha256$")));
        // Holds for any salt: base64 has neither the Chinese characters of one password nor the
        // '!' and blank of the other.
        QVERIFY(!h.contains(level == Root ? kRoot : kAdmin));
    }
    // Qt writes characters outside ASCII as plain UTF-8 in JSON, so searching for the UTF-8 bytes
    // of the password would find it if it were there.
    const QByteArray text = QJsonDocument(doc).toJson();
    QVERIFY(!text.contains(kRoot.toUtf8()) && !text.contains(kAdmin.toUtf8()));

    KUserSetting loaded;
    // Going through the bytes, not the QJsonObject, shows that the hashes survive being written
    // and parsed.
    loaded.fromJson(QJsonDocument::fromJson(text).object());
    QVERIFY(loaded.checkPassword(Root, kRoot));
    QVERIFY(loaded.checkPassword(Admin, kAdmin));
    // Would succeed if saving or loading mixed up the two keys.
    QVERIFY(!loaded.checkPassword(Root, kAdmin));
    // Loading keeps a valid hash text as it is. Hashing again would change the salt and so the
    // text.
    QCOMPARE(storedHash(loaded, Root), storedHash(s, Root));

    // The same password hashed twice gives two texts (fresh salt each time).
    KUserSetting other;
    QVERIFY(other.changePassword(Root, QString(), kRoot));
    QVERIFY(storedHash(other, Root) != storedHash(s, Root));
    QVERIFY(other.checkPassword(Root, kRoot));
}

void TestPasswords::check_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("root, right") << Root << kRoot << true;
    QTest::newRow("admin, right") << Admin << kAdmin << true;
    QTest::newRow("root, empty") << Root << QString() << false;
    // toUpper() changes only the letters, giving "机床-ROOT-1"; the Chinese characters have no case.
    QTest::newRow("root, other case") << Root << kRoot.toUpper() << false;
    // Blanks at either end are part of the entry. Trimming it before the check would let this row
    // and the next one through.
    QTest::newRow("root, trailing space") << Root << kRoot + QLatin1Char(' ') << false;
    QTest::newRow("root, leading space") << Root << QLatin1Char(' ') + kRoot << false;
    // Drops the final "1": a correct beginning is not enough.
    QTest::newRow("root, one character short") << Root << kRoot.left(kRoot.size() - 1) << false;
    QTest::newRow("root, doubled") << Root << kRoot + kRoot << false;
    QTest::newRow("root, admin's password") << Root << kAdmin << false;
    QTest::newRow("admin, root's password") << Admin << kRoot << false;
    // The typed text is the right root password, so only the level can cause the refusal. An
    // unknown level must not fall back to root.
    QTest::newRow("unknown level 2") << 2 << kRoot << false;
    QTest::newRow("unknown level -1") << -1 << kRoot << false;
}

void TestPasswords::check()
{
    QFETCH(int, level);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    KUserSetting s;
    setBoth(s);
    QCOMPARE(s.checkPassword(level, typed), accepted);
}

void TestPasswords::change_data()
{
    // steps: "level|old|new|expected result", separated by ";".
    // then: the texts that must open the root level afterwards ("" for none).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("rootOpensWith");
    QTest::addColumn<QString>("rootRefuses");

    // Read as level 0, empty old password, new password "aa", success expected. Afterwards "aa"
    // opens the root level and "bb" does not.
    QTest::newRow("first set needs no old password") << "0||aa|1" << "aa" << "bb";
    QTest::newRow("change with the right old one") << "0||aa|1;0|aa|bb|1" << "bb" << "aa";
    QTest::newRow("wrong old one refused, old kept") << "0||aa|1;0|ab|bb|0" << "aa" << "bb";
    // The empty old password is good for the first set only; otherwise anyone could replace a
    // password without knowing it.
    QTest::newRow("empty old one refused once set") << "0||aa|1;0||bb|0" << "aa" << "bb";
    QTest::newRow("empty new one refused") << "0||aa|1;0|aa||0" << "aa" << "";
    // Splits into "0", "", "" and "0": setting an empty first password fails, and the level stays
    // without one.
    QTest::newRow("empty first password refused") << "0|||0" << "" << "";
    // Level -1 comes with an empty old password, as a first set does, and must still fail: an
    // unknown level is not one that is waiting for its first password.
    QTest::newRow("unknown level changes nothing") << "0||aa|1;2|aa|bb|0;-1||cc|0" << "aa" << "bb";
    // Root gets "aa", the administrator gets "bb" and then changes it to "cc". Root must still
    // open with "aa" and must not take "cc".
    QTest::newRow("admin change leaves root alone") << "0||aa|1;1||bb|1;1|bb|cc|1" << "aa" << "cc";
    QTest::newRow("admin old one does not change root") << "0||aa|1;1||bb|1;0|bb|dd|0" << "aa" << "dd";
}

void TestPasswords::change()
{
    QFETCH(QString, steps);
    QFETCH(QString, rootOpensWith);
    QFETCH(QString, rootRefuses);

    // One object goes through all steps of a row, so each step meets the password that the earlier
    // ones left.
    KUserSetting s;
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        // split() keeps empty parts by default, so "0||aa|1" gives four fields. The size check
        // catches a step with a missing or extra '|'.
        const QStringList f = step.split(QLatin1Char('|'));
        QCOMPARE(f.size(), 4);
        QVERIFY2(s.changePassword(f.at(0).toInt(), f.at(1), f.at(2)) == (f.at(3) == QLatin1String("1")),
                 qPrintable(step));
    }
    // An empty column can mean "no password" without ambiguity, because an empty password is never
    // accepted.
    if (rootOpensWith.isEmpty())
        QVERIFY(!s.hasPassword(Root));
    else
        QVERIFY(s.checkPassword(Root, rootOpensWith));
    // In rows where this column is empty, it checks that an empty entry does not open the level.
    QVERIFY(!s.checkPassword(Root, rootRefuses));
}

void TestPasswords::storedValueOnLoad_data()
{
    QTest::addColumn<QByteArray>("value"); // JSON text of the stored value
    QTest::addColumn<bool>("viaImport");   // readPlatformConfig rather than fromJson
    QTest::addColumn<bool>("becomesPassword"); // a clear text taken as the password

    // The rows draw the line between clear text and a broken hash. The bare scheme name, with no
    // '$' after it, is an ordinary password and gets hashed. A text that starts as
    // "pbkdf2-sha256$" but is not a valid hash is refused, since hashing it would make the broken
    // text itself the password. Values that are not strings are refused too, even when they look
    // like one, as the number 1234 does.
    const struct {
        const char *tag;
        const char *json;
        bool clearText;
    } values[] = {
        {"clear text", R"("1234")", true},
        {"clear text that names the scheme", R"("pbkdf2-sha256")", true},
        {"clear text, Chinese and blanks", R"(" 机床 密码 ")", true},
        {"malformed hash", R"("pbkdf2-sha256$abc$def")", false},
        {"hash with bad base64", R"("pbkdf2-sha256$1000$!!!!$@@@@")", false},
        {"hash asking for too many iterations",
         R"("pbkdf2-sha256$999999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")", false},
        {"hash asking for five million iterations",
         R"("pbkdf2-sha256$5000000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")", false},
        {"number", "1234", false},
        {"boolean", "true", false},
        {"null", "null", false},
        {"array", R"(["1234"])", false},
        {"object", R"({"hash":"1234"})", false},
    };
    // Each of the 12 values gives two rows, one for fromJson() and one for readPlatformConfig().
    // The third column is false for every import row, whatever the value.
    for (const auto &v : values) {
        QTest::newRow(qPrintable(QStringLiteral("load, %1").arg(QLatin1String(v.tag))))
            << QByteArray(v.json) << false << v.clearText;
        // An import never carries passwords, clear or not.
        QTest::newRow(qPrintable(QStringLiteral("import, %1").arg(QLatin1String(v.tag))))
            << QByteArray(v.json) << true << false;
    }
}

void TestPasswords::storedValueOnLoad()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, viaImport);
    QFETCH(bool, becomesPassword);

    const QJsonValue v = jsonValue(value);
    // The same value goes under both keys, so one row covers both levels and both warnings.
    const QJsonObject doc{{QStringLiteral("password"), v}, {QStringLiteral("lowPassword"), v}};
    // For values that are not strings this is their JSON text, so the number 1234 is later tried
    // as the typed password "1234".
    const QString asText = v.isString() ? v.toString() : QString::fromUtf8(value);
    // Both starting states matter: an object with passwords shows whether old ones are replaced or
    // kept, an empty one whether a refused value sets anything.
    for (bool hadPasswords : {true, false}) {
        KUserSetting s;
        if (hadPasswords)
            setBoth(s);
        // Taken before the load, so that the refused case can compare the exact texts and would
        // notice even a fresh hash of the same password.
        const QString rootHash = storedHash(s, Root);
        const QString adminHash = storedHash(s, Admin);
        if (viaImport) {
            s.readPlatformConfig(doc);
        } else {
            // One warning per key, naming the key, never the value.
            const QString said = becomesPassword ? QStringLiteral("明文") : QStringLiteral("不是密码散列形式");
            // Qt Test fails a row in which an announced message does not arrive, so these lines
            // demand the warnings as well as silencing them. The quote before the key keeps this
            // pattern from matching the "lowPassword" warning.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"password\".*") + said));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"lowPassword\".*") + said));
            s.fromJson(doc);
        }
        // Reading the flag also clears it, so the first call must give the answer and the second
        // must give false.
        QCOMPARE(s.takeClearTextPasswordsHashed(), becomesPassword);
        QVERIFY(!s.takeClearTextPasswordsHashed()); // told once
        // A refused value is to be told as well, once.
        QCOMPARE(s.takePasswordsRefused(), !viaImport && !becomesPassword);
        QVERIFY(!s.takePasswordsRefused());
        if (becomesPassword) {
            // Taken as the password, held and written only as its hash.
            for (int level : {Root, Admin}) {
                QVERIFY(s.checkPassword(level, asText));
                const QString h = storedHash(s, level);
                QVERIFY2(KPasswordHash::isHash(h), qPrintable(h));
                // Only the salt and digest fields are searched. In the row whose clear text is
                // "pbkdf2-sha256", the first field rightly contains that very text.
                QVERIFY(h != asText && !h.section(QLatin1Char('$'), 2).contains(asText));
            }
            const QJsonObject saved = s.toJson();
            QVERIFY(saved.value(QStringLiteral("password")).toString() != asText);
            QVERIFY(saved.value(QStringLiteral("lowPassword")).toString() != asText);
            // The clear text has replaced the old root password where there was one.
            QVERIFY(!s.checkPassword(Root, kRoot));
        } else {
            // Refused: a machine keeps what it had, one without passwords
            // stays without them.
            QCOMPARE(storedHash(s, Root), rootHash);
            QCOMPARE(storedHash(s, Admin), adminHash);
            QCOMPARE(s.hasPassword(Root), hadPasswords);
            // A refused value must not work as a password either: neither the broken hash text nor
            // "1234" for the number opens the level.
            QVERIFY(!s.checkPassword(Root, asText));
        }
    }
}

// One load that meets both passwords in clear text tells once; a load of
// hashes tells nothing; the hash is salted afresh each time.
void TestPasswords::clearTextHashedOnce()
{
    KUserSetting s;
    // Each call accounts for one message, and the load below warns once per key, so the same
    // expectation is set twice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("明文")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("明文")));
    s.fromJson(QJsonObject{{QStringLiteral("password"), QStringLiteral("a")},
                           {QStringLiteral("lowPassword"), QStringLiteral("b")}});
    // One flag stands for both levels: two clear texts in one load are told once.
    QVERIFY(s.takeClearTextPasswordsHashed());
    QVERIFY(!s.takeClearTextPasswordsHashed());
    QVERIFY(s.checkPassword(Root, QStringLiteral("a")) && s.checkPassword(Admin, QStringLiteral("b")));
    // The two values must not end up under each other's level.
    QVERIFY(!s.checkPassword(Root, QStringLiteral("b")));
    const QString first = storedHash(s, Root);
    // Hashing on load uses the cost set in initTestCase(), so the field reads 1000.
    QCOMPARE(first.section(QLatin1Char('$'), 1, 1).toInt(), KPasswordHash::minIterations);

    // Reloading what was saved: hashes, nothing to tell.
    const QJsonObject saved = s.toJson();
    KUserSetting again;
    again.fromJson(saved);
    QVERIFY(!again.takeClearTextPasswordsHashed());
    // The text is unchanged after saving and loading, so a document is converted once and then
    // stays stable.
    QCOMPARE(storedHash(again, Root), first);

    KUserSetting other;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("明文")));
    // Only one key this time, hence one expected warning. The absent key leaves the
    // administrator's level without a password.
    other.fromJson(QJsonObject{{QStringLiteral("password"), QStringLiteral("a")}});
    QVERIFY(storedHash(other, Root) != first);
    QVERIFY(other.checkPassword(Root, QStringLiteral("a")));
    QVERIFY(!other.hasPassword(Admin));
}

void TestPasswords::importNeverCarriesPasswords()
{
    KUserSetting source;
    setBoth(source);

    // The export holds no password key.
    QJsonObject exported;
    source.writePlatformConfig(exported);
    QVERIFY(!exported.contains(QStringLiteral("password")));
    QVERIFY(!exported.contains(QStringLiteral("lowPassword")));
    // Rules out that the keys are absent merely because nothing was exported.
    QVERIFY(!exported.isEmpty());

    // An import file that carries well-formed hashes all the same changes neither level.
    QJsonObject crafted = exported;
    // These are valid hashes that fromJson() would accept, so what keeps them out is the import
    // path and not their form.
    crafted.insert(QStringLiteral("password"), storedHash(source, Root));
    crafted.insert(QStringLiteral("lowPassword"), storedHash(source, Admin));
    KUserSetting target;
    // Only root gets a password, which covers both outcomes in one import: an existing password is
    // kept, and a level without one stays that way.
    QVERIFY(target.changePassword(Root, QString(), QStringLiteral("own")));
    target.readPlatformConfig(crafted);
    QVERIFY(target.checkPassword(Root, QStringLiteral("own")));
    QVERIFY(!target.checkPassword(Root, kRoot));
    QVERIFY(!target.hasPassword(Admin));
}

void TestPasswords::script_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("result");

    // String() turns the missing property into the text "undefined", which the result column can
    // hold.
    QTest::newRow("read root hash") << "String(userSetting.password)" << "undefined";
    QTest::newRow("read admin hash") << "String(userSetting.lowPassword)" << "undefined";
    QTest::newRow("read by index") << "String(userSetting['password'])" << "undefined";
    QTest::newRow("no setter") << "typeof userSetting.setPassword" << "undefined";
    QTest::newRow("no admin setter") << "typeof userSetting.setLowPassword" << "undefined";
    QTest::newRow("no document") << "typeof userSetting.toJson" << "undefined";
    QTest::newRow("no export") << "typeof userSetting.writePlatformConfig" << "undefined";
    // The assignment may pass quietly, and script() would fail the row if it threw. What counts is
    // that 'x' does not open the level afterwards.
    QTest::newRow("assigning does not set it")
        << "userSetting.password = 'x'; userSetting.checkPassword(0, 'x')" << "false";
    // Reading lowPassword gives undefined, so no hash reaches the assignment, and the
    // administrator's password must not open root.
    QTest::newRow("assigning a hash does not set it")
        << "userSetting.password = userSetting.lowPassword; userSetting.checkPassword(0, '" + kAdmin + "')"
        << "false";
    QTest::newRow("check, right") << "userSetting.checkPassword(0, '" + kRoot + "')" << "true";
    QTest::newRow("check, wrong") << "userSetting.checkPassword(0, 'nope')" << "false";
    QTest::newRow("has") << "userSetting.hasPassword(1)" << "true";
    QTest::newRow("change, wrong old") << "userSetting.changePassword(0, 'nope', 'new')" << "false";
    // && gives the value of its second operand once the change has succeeded, so "true" means that
    // the new password works at once.
    QTest::newRow("change, right old") << "userSetting.changePassword(0, '" + kRoot + "', 'new') && "
                                          "userSetting.checkPassword(0, 'new')"
                                       << "true";
    // A counter-check: the object is exposed and its ordinary properties can be read, so the
    // "undefined" results above are about the passwords.
    QTest::newRow("other properties stay reachable") << "userSetting.softwareName" << "Varnex";
}

void TestPasswords::script()
{
    QFETCH(QString, program);
    QFETCH(QString, result);

    KUserSetting s;
    setBoth(s);
    // Compared at the end for every program except one that calls changePassword with the right
    // old password. The "wrong old" row is therefore compared as well, and must leave the hash
    // untouched.
    const QString rootHash = storedHash(s, Root);

    QScriptEngine engine;
    // newQObject() leaves ownership with C++ by default, so the engine does not delete the object
    // on the stack. The object is declared before the engine and outlives it.
    engine.globalObject().setProperty(QStringLiteral("userSetting"), engine.newQObject(&s));
    const QScriptValue r = engine.evaluate(program);
    // After an uncaught exception the result is the error object, so its text explains the
    // failure.
    QVERIFY2(!engine.hasUncaughtException(), qPrintable(r.toString()));
    QCOMPARE(r.toString(), result);

    // Whatever the script did, the hash it may have replaced is only that of a
    // change through the checked call.
    if (!program.contains(QLatin1String("changePassword(0, '") + kRoot))
        QCOMPARE(storedHash(s, Root), rootHash);
}

void TestPasswords::scriptSeesNoHash()
{
    KUserSetting s;
    setBoth(s);
    const QString rootHash = storedHash(s, Root);
    const QString adminHash = storedHash(s, Admin);

    // The program below walks the names the object offers instead of trying known ones. A property
    // that throws when read is listed with its error and does not end the walk; functions are
    // listed by name alone.
    QScriptEngine engine;
    engine.globalObject().setProperty(QStringLiteral("userSetting"), engine.newQObject(&s));
    // Everything a script can enumerate and read on the object.
    const QString all = engine
                            .evaluate(QStringLiteral("var out = [];"
                                                     "for (var k in userSetting) {"
                                                     "  var v; try { v = userSetting[k]; } catch (e) { v = e; }"
                                                     "  if (typeof v !== 'function') out.push(k + '=' + v);"
                                                     "  else out.push(k);"
                                                     "}"
                                                     "out.join('\\n')"))
                            .toString();
    // These two entries prove that the walk reached the object. With an empty list the negative
    // checks below would pass for nothing.
    QVERIFY(all.contains(QLatin1String("softwareName=Varnex")));
    QVERIFY(all.contains(QLatin1String("checkPassword")));
    QVERIFY(!all.contains(rootHash));
    QVERIFY(!all.contains(adminHash));
    // A stored hash starts with this scheme name, so this would also notice a hash text other than
    // the two compared above.
    QVERIFY(!all.contains(QLatin1String("pbkdf2")));
    const QStringList names = all.split(QLatin1Char('\n'));
    for (const QString &line : names) {
        // A property's line is "name=value" and a function's is just the name. section() returns
        // the whole line when there is no '='.
        const QString name = line.section(QLatin1Char('='), 0, 0);
        QVERIFY2(name != QLatin1String("password") && name != QLatin1String("lowPassword"), qPrintable(line));
    }
}

// A guarded operation's request, step by step: "ask A" (with a refused
// operation) or "ask! A" (without one), "right", "wrong", "cancel", "nested B"
// (the granted operation of the open request asks again for B). The log holds
// what ran, "A ok" or "A no", and "done" whenever the window is told to close.
void TestPasswords::rootRequest_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("openAtEnd");

    // "done" comes before "A ok": the window is told to close first, and the granted operation
    // runs after that.
    QTest::newRow("right at once") << QStringList{"ask A", "right"} << QStringList{"done", "A ok"} << false;
    QTest::newRow("wrong keeps the window open, then right")
        << QStringList{"ask A", "wrong", "wrong", "right"} << QStringList{"A no", "A no", "done", "A ok"} << false;
    // The first cancel ends the request. The second one and the late right answer find nothing to
    // run, so "A no" appears once and "A ok" does not.
    QTest::newRow("cancel runs the refused operation once")
        << QStringList{"ask A", "cancel", "cancel", "right"} << QStringList{"done", "A no"} << false;
    QTest::newRow("no refused operation") << QStringList{"ask! A", "wrong", "cancel"} << QStringList{"done"} << false;
    // B takes the place of A without a trace: the log has no "A no" and no "done" for the dropped
    // request.
    QTest::newRow("a later request drops the earlier one")
        << QStringList{"ask A", "ask B", "wrong", "right"} << QStringList{"B no", "done", "B ok"} << false;
    // The new request replaces both operations, even when it has no refused one. If A's were left
    // in place, the wrong answer would log "A no".
    QTest::newRow("a later request without a refused operation")
        << QStringList{"ask A", "ask! B", "wrong", "cancel"} << QStringList{"done"} << false;
    QTest::newRow("nothing asked: answers run nothing")
        << QStringList{"right", "wrong", "cancel"} << QStringList{} << false;
    // The first right answer logs "done" and "A ok", and A then asks for B; the second logs "done"
    // and "B ok". This works only if the first request is cleared before its operation runs.
    // Clearing it afterwards would wipe out B's request.
    QTest::newRow("the granted operation asks again")
        << QStringList{"nested B", "right", "right"} << QStringList{"done", "A ok", "done", "B ok"} << false;
    QTest::newRow("still open after a wrong one") << QStringList{"ask A", "wrong"} << QStringList{"A no"} << true;
}

void TestPasswords::rootRequest()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, log);
    QFETCH(bool, openAtEnd);

    KUserSetting s;
    setBoth(s);
    QStringList ran;
    QSignalSpy asked(&s, &KUserSetting::rootPasswordAsked);
    // Signal and slot share a thread, so the lambda runs during the emit and "done" gets its true
    // place among the other entries.
    connect(&s, &KUserSetting::rootPasswordDone, this, [&ran] { ran << QStringLiteral("done"); });
    int asks = 0;
    for (const QString &step : steps) {
        // Everything after the first blank: "A" for "ask! A", and empty for a step without an
        // argument.
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("ask! "))) {
            // The operation runs in a later turn of the loop, so it holds its own copy of arg; ran
            // outlives the loop and is taken by reference.
            s.askRootPassword([&ran, arg] { ran << arg + QStringLiteral(" ok"); });
            ++asks;
        } else if (step.startsWith(QLatin1String("ask "))) {
            s.askRootPassword([&ran, arg] { ran << arg + QStringLiteral(" ok"); },
                              [&ran, arg] { ran << arg + QStringLiteral(" no"); });
            ++asks;
        } else if (step.startsWith(QLatin1String("nested "))) {
            s.askRootPassword([&ran, &s, arg] {
                ran << QStringLiteral("A ok");
                s.askRootPassword([&ran, arg] { ran << arg + QStringLiteral(" ok"); },
                                  [&ran, arg] { ran << arg + QStringLiteral(" no"); });
            });
            // Counts the inner request in advance. It is made only when a right answer follows, so
            // a row with "nested" needs a "right" after it.
            asks += 2;
        } else if (step == QLatin1String("right")) {
            // The answer tells whether the entry is the root password, even with no request open:
            // the "nothing asked" row gets true here and still runs nothing.
            QVERIFY(s.answerRootPassword(kRoot));
        } else if (step == QLatin1String("wrong")) {
            // The administrator's password is the wrong entry, so this also shows that it does not
            // release an operation guarded by root.
            QVERIFY(!s.answerRootPassword(kAdmin));
        } else if (step == QLatin1String("cancel")) {
            s.cancelRootPassword();
        } else {
            QFAIL(qPrintable(step));
        }
    }
    QCOMPARE(ran, log);
    QCOMPARE(asked.count(), asks);
    QCOMPARE(s.isRootPasswordAsked(), openAtEnd);
    // the password itself is never changed by a request
    QVERIFY(s.checkPassword(Root, kRoot));
}

// The windows hand JS values over: functions run, anything else stands for
// nothing to run, a throwing function is reported and ends the request all
// the same; entries of any kind are only checked.
void TestPasswords::rootRequestFromScript_data()
{
    QTest::addColumn<QString>("granted");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("log");

    // The parentheses make the text an expression, so evaluating it yields the function itself
    // without calling it.
    QTest::newRow("right") << "(function() { log += 'ok' })" << "(function() { log += 'no' })" << kRoot << true << "ok";
    QTest::newRow("wrong") << "(function() { log += 'ok' })" << "(function() { log += 'no' })" << "x" << false << "no";
    QTest::newRow("empty entry") << "(function() { log += 'ok' })" << "(function() { log += 'no' })" << "" << false << "no";
    // 1 << 20 is 1048576 characters: a very long entry is simply wrong and runs the refused
    // function.
    QTest::newRow("huge entry") << "(function() { log += 'ok' })" << "(function() { log += 'no' })"
                                << QString(1 << 20, QLatin1Char('z')) << false << "no";
    // The right password follows a NUL character. The entry has to be compared whole, so neither
    // stopping at the NUL nor dropping it is allowed.
    QTest::newRow("entry with NUL") << "(function() { log += 'ok' })" << "(function() { log += 'no' })"
                                    << QChar(0) + kRoot << false << "no";
    // Neither value can be called, yet the right entry is still accepted and the request ends;
    // there is just nothing to log.
    QTest::newRow("no functions") << "42" << "'text'" << kRoot << true << "";
    QTest::newRow("undefined refused") << "(function() { log += 'ok' })" << "undefined" << "x" << false << "";
    // The exception changes neither the result nor the end of the request. It only shows up as a
    // warning holding "boom".
    QTest::newRow("throwing") << "(function() { throw new Error('boom') })" << "null" << kRoot << true << "";
}

void TestPasswords::rootRequestFromScript()
{
    QFETCH(QString, granted);
    QFETCH(QString, refused);
    QFETCH(QString, entry);
    QFETCH(bool, ok);
    QFETCH(QString, log);

    KUserSetting s;
    setBoth(s);
    QJSEngine engine;
    // The functions append to this global, so it must exist before they run, and as a string so
    // that += joins text.
    engine.globalObject().setProperty(QStringLiteral("log"), QString());
    if (granted.contains(QLatin1String("throw")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("boom")));
    s.askRootPassword(engine.evaluate(granted), engine.evaluate(refused));
    QVERIFY(s.isRootPasswordAsked());
    QCOMPARE(s.answerRootPassword(entry), ok);
    QCOMPARE(engine.globalObject().property(QStringLiteral("log")).toString(), log);
    // A right entry closes the request, whatever its function did; a wrong one leaves it open for
    // another try.
    QCOMPARE(s.isRootPasswordAsked(), !ok);
}

// The script engines need an application object but no display, so main() creates a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestPasswords)
#include "test_passwords.moc"
