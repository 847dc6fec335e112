// A settings database that could not be opened: the program runs on its
// defaults, nothing asks to recreate the configuration, and every save reports
// that it failed.

#include "action/kactiondispatch.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestSetupNoDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QList<int> m_exits;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(QDir().mkdir("Varnex.db"));
        KMessageService::setScripted({});
        KActionDispatch::setExitHandler([this](int code) { m_exits << code; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("open"));
        VxFile::instance()->openDatabase();
        QVERIFY(VxFile::instance()->openFailed());
    }

    void startAndStop()
    {
        KActionDispatch *d = KActionDispatch::instance();
        KMessageService::clearAsked();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QSignalSpy language(d, &KActionDispatch::notifySwitchLanguage);
        d->init();
        QCOMPARE(d->lastSetupLoad(), KActionDispatch::SetupLoad::DatabaseFailed);
        QVERIFY(m_exits.isEmpty());
        QVERIFY(KMessageService::asked().isEmpty()); // no recreate question, no save attempt
        QCOMPARE(language.count(), 1);
        // Defaults in place, and a machine that has not homed in this run.
        QVERIFY(KUserSetting::instance()->isCheckReturnHome());
        QVERIFY(!KUserSetting::instance()->isReturnHome());

        // Shutdown save: reported, not pretended.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        d->deInit();
        const auto asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, KMessageService::Warning);
        QCOMPARE(asked.first().text, QString("配置保存失败，Varnex.db不可用!"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(!d->saveSetup());
    }
};

QTEST_GUILESS_MAIN(TestSetupNoDatabase)
#include "test_setupnodatabase.moc"
