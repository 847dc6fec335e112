// The settings database: a new folder gets the table and row 1, documents
// round-trip unchanged, updates keep one row, and every failing step says so.
// The holder is opened once, in a fresh folder; a second connection to the same
// file looks at (and prepares) what is stored.

#include "settings/vxfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Drives the one VxFile instance through insert, update and read, and checks its answers against
// raw SQL sent over a second connection. initTestCase opens the database once, in a temporary
// folder that becomes the current one. init then drops the table before every test function and
// data row, so each starts with an open file and no table. Warnings announced with ignoreMessage
// must really come, since Qt Test fails a test whose expected message is missing.
class TestVxFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Uses a connection name of its own, because adding another database under the default name
    // would replace the connection VxFile works on.
    QSqlDatabase m_look;

    // Gives the first column of the first row. A failed query and an empty result both give an
    // invalid QVariant, whose toInt() is 0.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(m_look);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // A failed QVERIFY2 leaves only this helper: the test is marked failed, but the caller runs
    // on.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_look);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    bool tableExists()
    {
        return scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='VarnexJsonData'").toInt() == 1;
    }
    void dropTable() { exec("DROP TABLE IF EXISTS VarnexJsonData"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folder has to change before openDatabase, because the file is created in the current
        // folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(!QFileInfo::exists("Varnex.db"));
        VxFile *db = VxFile::instance();
        db->openDatabase();
        QVERIFY(!db->openFailed());
        QVERIFY(db->isDatabaseOpen());
        QVERIFY(QFileInfo::exists("Varnex.db"));
        QCOMPARE(db->databasePath(), QDir(m_dir.path()).absoluteFilePath("Varnex.db"));
        // The holder uses Qt's default connection.
        QVERIFY(QSqlDatabase::database().isOpen());
        m_look = QSqlDatabase::addDatabase("QSQLITE", "look");
        m_look.setDatabaseName(m_dir.filePath("Varnex.db"));
        // Opened last: SQLite creates a missing file itself, which would make the exists check
        // above prove nothing.
        QVERIFY(m_look.open());
    }

    void init() { dropTable(); }

    void newDatabase()
    {
        VxFile *db = VxFile::instance();
        QString json = "caller's";
        // A missing table counts as NoRow, not as a failure, and the caller's string stays as it
        // was.
        QCOMPARE(db->readJson(json), VxFile::ReadStatus::NoRow);
        QCOMPARE(json, QString("caller's"));
        QVERIFY(db->readJsonData(json));
        // Reading must not create the table; the insert below does that.
        QVERIFY(!tableExists());

        QVERIFY(db->insertJsonData("{\n}\n", 0));
        QVERIFY(tableExists());
        QCOMPARE(scalar("SELECT count(*) FROM VarnexJsonData").toInt(), 1);
        QCOMPARE(scalar("SELECT id FROM VarnexJsonData").toInt(), 1);
        // SQLite stores a type per value, so typeof shows what was really written, whatever the
        // column declares.
        QCOMPARE(scalar("SELECT typeof(jsonData) FROM VarnexJsonData").toString(), QString("text"));
        QCOMPARE(db->readJson(json), VxFile::ReadStatus::Found);
        QCOMPARE(json, QString("{\n}\n"));
    }

    void tableWithoutRow()
    {
        exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY,jsonData TEXT NOT NULL)");
        VxFile *db = VxFile::instance();
        QString json;
        QCOMPARE(db->readJson(json), VxFile::ReadStatus::NoRow);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no stored row"));
        // An update never adds the missing row; it warns and returns false.
        QVERIFY(!db->updateJsonData("{}"));
        QCOMPARE(scalar("SELECT count(*) FROM VarnexJsonData").toInt(), 0);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("quotes") << QString("{\"name\": \"it's \\\"quoted\\\"\"}");
        // The C++ escapes halve: four backslashes here are two in the document, which is JSON for
        // one.
        QTest::newRow("backslashes") << QString("{\"path\": \"C:\\\\Windows\\\\notepad.exe\", \"raw\": \"\\\\\\\\\"}");
        QTest::newRow("Chinese") << QString("{\"copyrightInfo\": \"激光切割\\n地址：某市\"}");
        // Pasted into a statement, the quote and bracket would end the literal and run the DROP.
        QTest::newRow("SQL in the text") << QString("{\"a\": \"'); DROP TABLE VarnexJsonData; --\"}");
        QTest::newRow("NUL-free control chars") << QString("{\"t\": \"tab\\tnewline\\n\"}\n\t");
        // 200000 characters of three UTF-8 bytes each, so about 600000 bytes in the BLOB case.
        QTest::newRow("long") << QString("{\"x\": \"%1\"}").arg(QString(200000, QChar(0x5207)));
    }
    void roundTrip()
    {
        QFETCH(QString, document);
        VxFile *db = VxFile::instance();
        // Row 1 must exist first, as an update without it is refused.
        QVERIFY(db->insertJsonData("{}", 0));
        QVERIFY(db->updateJsonData(document));
        QString back;
        QCOMPARE(db->readJson(back), VxFile::ReadStatus::Found);
        QCOMPARE(back, document);

        // The BLOB variant stores UTF-8 bytes and reads back the same text.
        dropTable();
        QVERIFY(db->insertJsonData(document, 1));
        QCOMPARE(scalar("SELECT typeof(jsonData) FROM VarnexJsonData").toString(), QString("blob"));
        // Emptied so that text left from the first read cannot satisfy the comparison.
        back.clear();
        QCOMPARE(db->readJson(back), VxFile::ReadStatus::Found);
        QCOMPARE(back, document);
    }

    void twoUpdatesLeaveOneRow()
    {
        VxFile *db = VxFile::instance();
        QVERIFY(db->insertJsonData("{\"v\": 0}", 0));
        QVERIFY(db->updateJsonData("{\"v\": 1}"));
        QVERIFY(db->updateJsonData("{\"v\": 2}"));
        QCOMPARE(scalar("SELECT count(*) FROM VarnexJsonData").toInt(), 1);
        QCOMPARE(scalar("SELECT jsonData FROM VarnexJsonData WHERE id = 1").toString(), QString("{\"v\": 2}"));
    }

    void insertRefusals()
    {
        VxFile *db = VxFile::instance();
        // An empty document is refused before anything is created.
        QTest::ignoreMessage(QtInfoMsg, "数据为Null,操作拦截");
        QVERIFY(!db->insertJsonData(QString(), 0));
        QVERIFY(!tableExists());
        // A second insert fails on the key and keeps row 1.
        QVERIFY(db->insertJsonData("{\"first\": true}", 0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert"));
        QVERIFY(!db->insertJsonData("{\"second\": true}", 0));
        QCOMPARE(scalar("SELECT jsonData FROM VarnexJsonData").toString(), QString("{\"first\": true}"));
        QVERIFY(!db->lastError().isEmpty());
    }

    void failingRead()
    {
        // A table of another shape: the select fails, which is not "no row".
        exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY, other TEXT)");
        exec("INSERT INTO VarnexJsonData VALUES (1, 'x')");
        VxFile *db = VxFile::instance();
        QString json = "unchanged";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read"));
        // Failed stays distinct from NoRow, and readJsonData turns it into false, while NoRow
        // gives true in newDatabase.
        QCOMPARE(db->readJson(json), VxFile::ReadStatus::Failed);
        QCOMPARE(json, QString("unchanged"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read"));
        QVERIFY(!db->readJsonData(json));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("update"));
        QVERIFY(!db->updateJsonData("{}"));
        QCOMPARE(scalar("SELECT other FROM VarnexJsonData").toString(), QString("x"));
    }

    void secondOpenDoesNothing()
    {
        VxFile *db = VxFile::instance();
        QVERIFY(db->insertJsonData("{\"kept\": 1}", 0));
        // Leave the folder: a reopen would create another database here.
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        db->openDatabase();
        QVERIFY(!QFileInfo::exists("Varnex.db"));
        QString json;
        QCOMPARE(db->readJson(json), VxFile::ReadStatus::Found);
        QCOMPARE(json, QString("{\"kept\": 1}"));
        // Go back before elsewhere is destroyed, or later tests would run in a deleted folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestVxFile)
#include "test_vxfile.moc"
