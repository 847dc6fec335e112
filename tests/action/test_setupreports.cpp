// Values of the platform setup that their owners refuse while the setup loads
// at start-up, before the run log is open: written to the run log once it
// opens, and told to the operator in one box; a load with the log already
// open tells at once. The log is opened by this program, so its message
// handler stays installed for the cases that follow.

#include "action/kactiondispatch.h"
#include "log/klogrecord.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;

class TestSetupReports : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_look;

    void store(const QJsonObject &doc)
    {
        QSqlQuery q(m_look);
        QVERIFY(q.exec("DROP TABLE IF EXISTS VarnexJsonData"));
        QVERIFY(q.exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY,jsonData TEXT NOT NULL)"));
        QVERIFY(q.prepare("INSERT INTO VarnexJsonData (id, jsonData) VALUES (1, ?)"));
        q.addBindValue(QString::fromUtf8(QJsonDocument(doc).toJson()));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // The stored document: one good and three refused line speeds, and a
    // member of the wrong type.
    QJsonObject refusingDocument()
    {
        return QJsonObject{{"processParameter", QJsonObject{{"lineSpeed", QJsonArray{100, -5, "fast", 1e300}}}},
                           {"layerSortModel", QJsonValue("0,1,2")}};
    }
    QList<S::Request> warnings()
    {
        QList<S::Request> found;
        for (const S::Request &r : S::asked())
            if (r.kind == S::Warning)
                found << r;
        return found;
    }
    QStringList logMessages()
    {
        KLogRecord::instance()->flush();
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "logLook");
        db.setDatabaseName(m_dir.filePath(KLogRecord::databaseName()));
        QStringList messages;
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT message FROM VarnexLog"))
                while (q.next())
                    messages << q.value(0).toString();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("logLook");
        return messages;
    }
    static int containing(const QStringList &list, const QString &part)
    {
        int n = 0;
        for (const QString &s : list)
            n += s.contains(part) ? 1 : 0;
        return n;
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
        KActionDispatch::setExitHandler([](int) {});
        KUserSetting::instance()->setAutoOpenLastFile(false);
    }

    void toldOnceTheLogIsOpen()
    {
        store(refusingDocument());
        S::setScripted({});
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(!KLogRecord::instance()->isOpen());
        // Start-up: the setup loads before the run log opens.
        d->init();
        QCOMPARE(d->lastSetupLoad(), KActionDispatch::SetupLoad::Loaded);
        QCOMPARE(KProcessParameter::instance()->lineSpeed().at(0), 100.0);
        QVERIFY2(warnings().isEmpty(), "nothing is told before the log holds it");
        const int pending = d->pendingSetupReports().size();
        QVERIFY(pending >= 2);

        KLogRecord::instance()->open();
        QVERIFY(KLogRecord::instance()->isOpen());
        d->reportSetupRefusals();
        QCOMPARE(warnings().size(), 1);
        const S::Request box = warnings().first();
        QVERIFY2(box.text.contains(QStringLiteral("运行日志")), qPrintable(box.text));
        QVERIFY(box.text.contains(QString::number(pending)));
        const QStringList log = logMessages();
        QCOMPARE(containing(log, "lineSpeed[1], lineSpeed[2], lineSpeed[3]"), 1);
        QCOMPARE(containing(log, "member layerSortModel not taken"), 1);

        // Told once: a second call, or the next save, says nothing more.
        d->reportSetupRefusals();
        QVERIFY(d->saveSetup());
        QCOMPARE(warnings().size(), 1);
        QCOMPARE(containing(logMessages(), "lineSpeed[1], lineSpeed[2], lineSpeed[3]"), 1);
        QVERIFY(d->pendingSetupReports().isEmpty());
    }

    void loadWithTheLogOpenTellsAtOnce_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::newRow("refused values") << true;
        QTest::newRow("nothing refused") << false;
    }

    void loadWithTheLogOpenTellsAtOnce()
    {
        QFETCH(bool, refusing);
        QVERIFY(KLogRecord::instance()->isOpen());
        const int before = containing(logMessages(), "lineSpeed[1], lineSpeed[2], lineSpeed[3]");
        store(refusing ? refusingDocument()
                       : QJsonObject{{"processParameter", QJsonObject{{"lineSpeed", QJsonArray{120}}}}});
        S::setScripted({});
        KActionDispatch *d = KActionDispatch::instance();
        d->loadSetup();
        QCOMPARE(warnings().size(), refusing ? 1 : 0);
        QVERIFY(d->pendingSetupReports().isEmpty());
        // Stored once, by the handler, not again when told.
        QCOMPARE(containing(logMessages(), "lineSpeed[1], lineSpeed[2], lineSpeed[3]"), before + (refusing ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestSetupReports)
#include "test_setupreports.moc"
