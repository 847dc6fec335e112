// A settings database that cannot be opened: the failure is remembered, shown
// once, and no later step pretends to succeed.

#include "settings/kmessageservice.h"
#include "settings/vxfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestVxFileOpenFail : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // A folder where the database file should be: SQLite cannot open it.
        QVERIFY(QDir().mkdir("Varnex.db"));
        KMessageService::setScripted({});
    }

    void openFails()
    {
        VxFile *db = VxFile::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open"));
        db->openDatabase();
        QVERIFY(db->openFailed());
        QVERIFY(!db->isDatabaseOpen());
        // The application object exists here, so the box came at once.
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).kind, KMessageService::Warning);
        QCOMPARE(asked.at(0).title, QString("Varnex"));
        QCOMPARE(asked.at(0).text, QString("Varnex.db打开失败!"));
        QCOMPARE(asked.at(0).buttons, int(KMessageService::Ok));
    }

    void shownOnlyOnce()
    {
        VxFile *db = VxFile::instance();
        db->showOpenFailure();
        db->openDatabase(); // not retried, no second box
        db->showOpenFailure();
        QCOMPARE(KMessageService::asked().size(), 1);
        QVERIFY(db->openFailed());
    }

    void nothingPretendsToWork()
    {
        VxFile *db = VxFile::instance();
        QString json = "caller's";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read"));
        QCOMPARE(db->readJson(json), VxFile::ReadStatus::Failed);
        QCOMPARE(json, QString("caller's"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("update"));
        QVERIFY(!db->updateJsonData("{}"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("insert"));
        QVERIFY(!db->insertJsonData("{}", 0));
    }
};

QTEST_GUILESS_MAIN(TestVxFileOpenFail)
#include "test_vxfileopenfail.moc"
