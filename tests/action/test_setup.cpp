// The platform setup document: first start, a damaged stored document (kept,
// reported, replaced only by the operator's choice), database failures,
// members without an owner, and the recent-file bookkeeping of the open command.
// The operator's answers come from the message service's scripted mode; the
// process end that the loader asks for is recorded instead.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "settings/kmessageservice.h"
#include "settings/kpasswordhash.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;
using Load = KActionDispatch::SetupLoad;

Q_DECLARE_METATYPE(KActionDispatch::SetupLoad)

namespace {

const QString kNoDatabase = QStringLiteral("配置文件无法打开，是否重新创建配置文件");
const QString kNoOlderFile = QStringLiteral("配置文件不存在，可能损坏或第一次打开，是否需要创建");

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_look;
    QList<int> m_exits;

    void exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_look);
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : binds)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    bool tableExists()
    {
        QSqlQuery q(m_look);
        return q.exec("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='VarnexJsonData'") && q.next()
               && q.value(0).toInt() == 1;
    }
    int rowCount()
    {
        QSqlQuery q(m_look);
        return q.exec("SELECT count(*) FROM VarnexJsonData") && q.next() ? q.value(0).toInt() : -1;
    }
    QString storedText()
    {
        QSqlQuery q(m_look);
        return q.exec("SELECT jsonData FROM VarnexJsonData") && q.next() ? q.value(0).toString() : QString();
    }
    QJsonObject storedObject() { return QJsonDocument::fromJson(storedText().toUtf8()).object(); }
    void store(const QString &text)
    {
        exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY,jsonData TEXT NOT NULL)");
        exec("INSERT INTO VarnexJsonData (id, jsonData) VALUES (1, ?)", {text});
    }
    QStringList backups() { return QDir(m_dir.path()).entryList({"Varnex.db.bad-*.json"}, QDir::Files); }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const S::Request &r : S::asked())
            texts << r.text;
        return texts;
    }
    QString olderFile(const QString &content)
    {
        const QString path = m_dir.filePath("older.json");
        QFile::remove(path);
        QDir(m_dir.path()).rmdir("older.json");
        if (content == "<folder>") {
            QDir(m_dir.path()).mkdir("older.json"); // there, but not readable as a file
            return path;
        }
        if (content != "<none>") {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(content.toUtf8());
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        VxFile::instance()->openDatabase();
        QVERIFY(!VxFile::instance()->openFailed());
        m_look = QSqlDatabase::addDatabase("QSQLITE", "look");
        m_look.setDatabaseName(m_dir.filePath("Varnex.db"));
        QVERIFY(m_look.open());
        KActionDispatch::setExitHandler([this](int code) { m_exits << code; });
        KPasswordHash::setIterations(KPasswordHash::minIterations);
    }

    void init()
    {
        exec("DROP TABLE IF EXISTS VarnexJsonData");
        for (const QString &b : backups())
            QFile::remove(m_dir.filePath(b));
        m_exits.clear();
        KUserSetting::instance()->setAutoOpenLastFile(false);
        // A machine that counted as homed before the load.
        KUserSetting::instance()->setIsCheckReturnHome(true);
        KUserSetting::instance()->setIsReturnHome(true);
        S::setScripted({});
    }

    void firstStart_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<Load>("result");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("create, no older file, create empty")
            << "<none>" << QList<int>{S::Ok, S::Ok} << Load::Created << QStringList{kNoDatabase, kNoOlderFile};
        QTest::newRow("decline recreation") << "<none>" << QList<int>{S::Cancel} << Load::Quit << QStringList{kNoDatabase};
        QTest::newRow("older file missing, decline")
            << "<none>" << QList<int>{S::Ok, S::Cancel} << Load::Quit << QStringList{kNoDatabase, kNoOlderFile};
        QTest::newRow("older file seeds the database")
            << "{\"userSetting\": {\"autoOpenLastFile\": true}, \"processParameter\": {\"k\": [1, 2]}}"
            << QList<int>{S::Ok} << Load::Created << QStringList{kNoDatabase};
        QTest::newRow("older file damaged")
            << "{\"userSetting\": " << QList<int>{S::Ok} << Load::Quit
            << QStringList{kNoDatabase, QString("配置文件%1无法解析，软件将退出!").arg(m_dir.filePath("older.json"))};
        QTest::newRow("older file there but unreadable")
            << "<folder>" << QList<int>{S::Ok} << Load::Quit
            << QStringList{kNoDatabase, QString("配置文件%1无法读取，软件将退出!").arg(m_dir.filePath("older.json"))};
    }
    void firstStart()
    {
        QFETCH(QString, older);
        QFETCH(QList<int>, answers);
        QFETCH(Load, result);
        QFETCH(QStringList, boxes);

        S::setScripted(answers);
        KActionDispatch *d = KActionDispatch::instance();
        if (older == "<folder>")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        const bool mayBeSaved = d->loadSetup(olderFile(older));
        QCOMPARE(d->lastSetupLoad(), result);
        QCOMPARE(boxTexts(), boxes);
        if (result == Load::Quit) {
            QCOMPARE(m_exits, QList<int>{-1});
            QVERIFY(!mayBeSaved);
            QVERIFY(!tableExists());
            return;
        }
        QVERIFY(m_exits.isEmpty());
        QVERIFY(mayBeSaved);
        // A first start has not homed, whatever the seed held.
        QVERIFY(!KUserSetting::instance()->isReturnHome());
        // Table and row 1 exist, holding the seed document.
        QVERIFY(tableExists());
        QCOMPARE(rowCount(), 1);
        const QJsonObject seed = older == "<none>" ? QJsonObject()
                                                   : QJsonDocument::fromJson(older.toUtf8()).object();
        QCOMPARE(storedObject(), seed);
        QCOMPARE(KUserSetting::instance()->autoOpenLastFile(), seed.contains("userSetting"));

        // The save that follows writes the full document over it.
        QVERIFY(d->saveSetup());
        QCOMPARE(rowCount(), 1);
        const QJsonObject saved = storedObject();
        QVERIFY(saved.value("userSetting").toObject().contains("cutNumb"));
        QCOMPARE(saved.value("userSetting").toObject().value("autoOpenLastFile").toBool(), seed.contains("userSetting"));
        QCOMPARE(saved.value("processParameter"), seed.value("processParameter"));
    }

    void damagedDocument_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("answer");
        QTest::addColumn<Load>("result");
        QTest::newRow("broken text, operator quits") << "{ \"userSetting\": {\"cutNumb\": [1,2" << int(S::Cancel)
                                                     << Load::Quit;
        QTest::newRow("broken text, operator recreates") << "{ \"userSetting\": {\"cutNumb\": [1,2" << int(S::Ok)
                                                         << Load::Recreated;
        QTest::newRow("an array, not an object") << "[1, 2]" << int(S::Ok) << Load::Recreated;
        QTest::newRow("a bare string, quits") << "\"文本\"" << int(S::Cancel) << Load::Quit;
    }
    void damagedDocument()
    {
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QFETCH(Load, result);

        store(stored);
        S::setScripted({answer});
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not parse"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kept in"));
        d->init();
        QCOMPARE(d->lastSetupLoad(), result);

        // Kept as a backup beside the database, byte for byte.
        const QStringList kept = backups();
        QCOMPARE(kept.size(), 1);
        QFile f(m_dir.filePath(kept.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), stored);

        // The operator was told, and asked.
        const QList<S::Request> asked = S::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, S::Question);
        QVERIFY(asked.first().text.startsWith("配置文件已损坏"));
        QVERIFY(asked.first().text.contains(kept.first()));
        QCOMPARE(asked.first().buttons, int(S::Ok | S::Cancel));
        QCOMPARE(asked.first().defaultButton, int(S::Cancel));

        if (result == Load::Quit) {
            QCOMPARE(m_exits, QList<int>{-1});
            // Not saved over, not even by a later save.
            QCOMPARE(storedText(), stored);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
            QVERIFY(!d->saveSetup());
            QCOMPARE(storedText(), stored);
            QCOMPARE(S::asked().last().text, QString("配置保存失败，Varnex.db不可用!"));
        } else {
            // Recreated by choice: init's save wrote the defaults, and the
            // machine has not homed.
            QVERIFY(m_exits.isEmpty());
            QVERIFY(!KUserSetting::instance()->isReturnHome());
            QCOMPARE(rowCount(), 1);
            QVERIFY(storedObject().value("userSetting").toObject().contains("cutNumb"));
        }
    }

    void unownedMembersAreKept()
    {
        const QJsonObject stored{
            {"userSetting", QJsonObject{{"autoOpenLastFile", false}, {"cutNumb", QJsonArray{3}}}},
            {"processParameter", QJsonObject{{"speed", QJsonArray{1, 2, 3}}, {"名称", "层1"}}},
            {"ioManager", QJsonArray{1, "two"}},
            {"layerSortModel", QJsonObject{}},
            {"notAMember", 1},
        };
        store(QString::fromUtf8(QJsonDocument(stored).toJson()));
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(d->loadSetup("older.json"));
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QVERIFY(S::asked().isEmpty());
        QCOMPARE(KUserSetting::instance()->cutNumb().at(0), 3.0);

        KUserSetting::instance()->setAutoOpenLastFile(true);
        QVERIFY(d->saveSetup());
        const QJsonObject saved = storedObject();
        QCOMPARE(saved.value("processParameter"), stored.value("processParameter"));
        QCOMPARE(saved.value("ioManager"), stored.value("ioManager"));
        QCOMPARE(saved.value("layerSortModel"), stored.value("layerSortModel"));
        QVERIFY(!saved.contains("notAMember"));
        QVERIFY(!saved.contains("ioConfiger"));
        QVERIFY(saved.value("userSetting").toObject().value("autoOpenLastFile").toBool());
        QCOMPARE(saved.value("userSetting").toObject(), KUserSetting::instance()->toJson());
        for (const QString &key : saved.keys())
            QVERIFY2(KActionDispatch::setupMembers().contains(key), qPrintable(key));

        // Saving again changes nothing; one row stays.
        const QString first = storedText();
        QVERIFY(d->saveSetup());
        QCOMPARE(storedText(), first);
        QCOMPARE(rowCount(), 1);
    }

    // A password stored in clear text is taken, told once, and the save that
    // follows start-up's load leaves only its hash in the database.
    void clearTextPasswordSavedAsHash()
    {
        const QString clear = QStringLiteral("明文-pw-7");
        store(QString::fromUtf8(QJsonDocument(QJsonObject{
            {"userSetting", QJsonObject{{"password", clear}, {"isCheckReturnHome", false}}}}).toJson()));
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("明文"));
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QCOMPARE(boxTexts(), QStringList{"配置中的密码以明文保存，已改为加密保存。"});
        QCOMPARE(S::asked().first().kind, S::Information);
        QVERIFY(KUserSetting::instance()->checkPassword(KUserSetting::RootPassword, clear));
        QVERIFY(!storedText().contains(clear));
        const QString hash = storedObject().value("userSetting").toObject().value("password").toString();
        QVERIFY2(KPasswordHash::isHash(hash), qPrintable(hash));
        // The homing alarm is off in this document: the machine counts as homed.
        QVERIFY(KUserSetting::instance()->isReturnHome());

        // The next start finds the hash: nothing to tell, the password holds.
        S::clearAsked();
        d->init();
        QVERIFY(S::asked().isEmpty());
        QVERIFY(KUserSetting::instance()->checkPassword(KUserSetting::RootPassword, clear));
        QCOMPARE(storedObject().value("userSetting").toObject().value("password").toString(), hash);
        KUserSetting::instance()->setIsCheckReturnHome(true);
    }

    void missingRowIsCreatedOnSave()
    {
        store("{}");
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(d->loadSetup("older.json"));
        exec("DELETE FROM VarnexJsonData");
        QVERIFY(d->saveSetup());
        QCOMPARE(rowCount(), 1);
        QVERIFY(storedObject().contains("userSetting"));
    }

    void unreadableDatabase()
    {
        // A table of another shape: the read fails.
        exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY, other TEXT)");
        exec("INSERT INTO VarnexJsonData VALUES (1, 'x')");
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read"));
        QVERIFY(!d->loadSetup("older.json"));
        QCOMPARE(d->lastSetupLoad(), Load::Quit);
        QCOMPARE(m_exits, QList<int>{-1});
        QCOMPARE(boxTexts(), QStringList{"配置数据库读取失败，软件将退出!"});
        QVERIFY(!d->canSaveSetup());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(!d->saveSetup());
        QSqlQuery q(m_look);
        QVERIFY(q.exec("SELECT other FROM VarnexJsonData") && q.next());
        QCOMPARE(q.value(0).toString(), QString("x"));
    }

    void openFileKeepsRecentFiles_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("new file goes in front") << QStringList{"x"} << "a.vxc" << true << QStringList{"a.vxc", "x"};
        QTest::newRow("known file moves to front") << QStringList{"x", "y", "a.vxc"} << "a.vxc" << true
                                                   << QStringList{"a.vxc", "x", "y"};
        QTest::newRow("only the first copy moves") << QStringList{"a.vxc", "x", "a.vxc"} << "a.vxc" << true
                                                   << QStringList{"a.vxc", "x", "a.vxc"};
        QTest::newRow("exact comparison") << QStringList{"A.vxc"} << "a.vxc" << true << QStringList{"a.vxc", "A.vxc"};
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QString("f%1").arg(i);
        QStringList cut = QStringList{"a.vxc"} + ten.mid(0, 9);
        QTest::newRow("cut to ten") << ten << "a.vxc" << true << cut;
        QTest::newRow("missing file removed everywhere") << QStringList{"gone.vxc", "x", "gone.vxc"} << "gone.vxc"
                                                         << false << QStringList{"x"};
        QTest::newRow("missing file not listed") << QStringList{"x"} << "gone.vxc" << false << QStringList{"x"};
        QTest::newRow("a folder is not a file") << QStringList{"sub", "x"} << "sub" << false << QStringList{"x"};
        QTest::newRow("after an empty recent-file list") << QStringList{""} << "a.vxc" << true
                                                         << QStringList{"a.vxc", ""};
    }
    void openFileKeepsRecentFiles()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QStringList, after);

        // A job file that reads (only a file that was read is remembered).
        KDocument job;
        QVERIFY(job.writeJobFile("a.vxc"));
        QFile::remove("A.vxc");
        QFile::remove("gone.vxc");
        QDir().mkpath("sub");
        QFile::copy("a.vxc", "A.vxc");

        KUserSetting *s = KUserSetting::instance();
        s->setRecentFile(before);
        QSignalSpy spy(s, &KUserSetting::recentFileChanged);
        QCOMPARE(KActionDispatch::instance()->openFile(file, true, true), exists);
        QCOMPARE(s->recentFile(), after);
        QCOMPARE(spy.count(), before == after ? 0 : 1);
    }

    void languageSwitchAlwaysNotifies_data()
    {
        QTest::addColumn<int>("languageType");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Russian") << 2;
        QTest::newRow("unknown") << 5;
    }
    void languageSwitchAlwaysNotifies()
    {
        QFETCH(int, languageType);
        KUserSetting::instance()->setLanguageType(languageType);
        QSignalSpy spy(KActionDispatch::instance(), &KActionDispatch::notifySwitchLanguage);
        KActionDispatch::instance()->changeLanguage();
        QCOMPARE(spy.count(), 1);
        KUserSetting::instance()->setLanguageType(0);
    }

    void appVer()
    {
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(d != KActionDispatch::slaveInstance());
        QSignalSpy spy(d, &KActionDispatch::appVerChanged);
        d->setProperty("appVer", "Varnex 2026-01-01");
        d->setAppVer("Varnex 2026-01-01");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(d->appVer(), QString("Varnex 2026-01-01"));
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "test_setup.moc"
