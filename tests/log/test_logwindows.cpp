// The log window and the About dialog, loaded from the program's resources
// over the real objects.

#include "app/kversioninfo.h"
#include "log/klogcontentmodel.h"
#include "log/kloginformationmodel.h"
#include "log/klogrecord.h"
#include "settings/kmessageservice.h"
#include "settings/kshowntext.h"
#include "settings/kusersetting.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

class TestLogWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logWindow();
    void aboutDialog();

private:
    QObject *load(const QString &url);
    QTemporaryDir m_dir;
    QtMessageHandler m_testHandler = nullptr;
    QQmlEngine *m_engine = nullptr;
};

void TestLogWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    KMessageService::setScripted({});
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);

    KLogContentModel *runs = KLogContentModel::instance();
    runs->setDataFolder(m_dir.path());
    runs->init();
    KLogRecord *log = KLogRecord::instance();
    log->open();
    qDebug("a drawing row");
    qInfo("an info row");
    qWarning("a warning row");
    qCritical("an abnormal row");

    m_engine = new QQmlEngine(this);
    QQmlContext *root = m_engine->rootContext();
    root->setContextProperty("logRecord", log);
    root->setContextProperty("logContentModel", runs);
    root->setContextProperty("logInformationModel", KLogInformationModel::instance());
    root->setContextProperty("verInfo", KVersionInfo::instance());
    root->setContextProperty("userSetting", KUserSetting::instance());
    // The log window shows its rows through the window's text look-up.
    KShownText::registerQmlType();
}

void TestLogWindows::cleanupTestCase()
{
    delete m_engine;
    KLogRecord::instance()->close();
    qInstallMessageHandler(m_testHandler);
}

QObject *TestLogWindows::load(const QString &url)
{
    QQmlComponent component(m_engine, QUrl(url));
    QObject *object = component.create();
    if (!object) {
        // The run log holds the messages now; say it where the test shows it.
        for (const QQmlError &e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
    }
    return object;
}

void TestLogWindows::logWindow()
{
    KLogRecord *log = KLogRecord::instance();
    QScopedPointer<QObject> window(load("qrc:/src/resource/LogSystemDialog.qml"));
    QVERIFY(window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.data());
    QVERIFY(quickWindow);
    QVERIFY(!quickWindow->isVisible());
    QObject *rows = window->findChild<QObject *>("rowList");
    QVERIFY(rows);
    // The rows this test wrote (the platform may log a line of its own), as
    // the list shows them.
    auto shown = [rows] {
        QStringList out;
        const QList<QueryResult> &all = KLogInformationModel::instance()->rows();
        if (rows->property("count").toInt() != all.size())
            return QStringList{"list and model differ"};
        for (const QueryResult &r : all)
            if (r.message.endsWith(" row"))
                out << r.message;
        return out;
    };
    const QStringList four{"a drawing row", "an info row", "a warning row", "an abnormal row"};

    // Opening writes the pending rows and shows the newest run.
    QVERIFY(QMetaObject::invokeMethod(window.data(), "openWindow"));
    QVERIFY(quickWindow->isVisible());
    QCOMPARE(log->selectTimeStamp(), log->currentTimeStamp());
    QTRY_COMPARE(shown(), four);

    // A type switched off filters the run; "全部(Z)" shows everything again.
    QObject *draw = window->findChild<QObject *>("drawAction");
    QVERIFY(draw);
    QVERIFY(QMetaObject::invokeMethod(draw, "trigger"));
    QVERIFY(!log->drawQuery());
    QVERIFY(!log->allQuery());
    QTRY_COMPARE(shown(), QStringList({"an info row", "a warning row", "an abnormal row"}));
    QObject *all = window->findChild<QObject *>("allAction");
    // "全部(Z)" answers Alt+Z, its mnemonic; a plain Z does nothing.
    QCOMPARE(all->property("shortcut").toString(), QStringLiteral("Alt+Z"));
    quickWindow->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(quickWindow));
    QTest::keyClick(quickWindow, Qt::Key_Z);
    QTest::qWait(20);
    QVERIFY(!log->drawQuery() && !log->allQuery());
    QTest::keyClick(quickWindow, Qt::Key_Z, Qt::AltModifier);
    QTRY_VERIFY(log->drawQuery() && log->allQuery());
    QTRY_COMPARE(shown(), four);
    QVERIFY(QMetaObject::invokeMethod(draw, "trigger"));
    QVERIFY(!log->drawQuery());
    QVERIFY(QMetaObject::invokeMethod(all, "trigger"));
    QVERIFY(log->drawQuery() && log->allQuery());
    QTRY_COMPARE(shown(), four);

    // The status line shows the selected row.
    log->setLogSelectIndex(1);
    QObject *status = window->findChild<QObject *>("statusText");
    QTRY_VERIFY(status->property("text").toString().contains("an info row"));

    // "立即刷新" picks up rows written since.
    qWarning("a later row");
    QVERIFY(QMetaObject::invokeMethod(window->findChild<QObject *>("refreshAction"), "trigger"));
    QTRY_COMPARE(shown(), four + QStringList{"a later row"});

    // While a query runs the window refuses to close and shows the progress.
    log->setQueryProgress(0.4567);
    log->setQueryState(1);
    QCOMPARE(window->findChild<QObject *>("queryProgressText")->property("text").toString(), QStringLiteral("45.67%"));
    quickWindow->close();
    QVERIFY(quickWindow->isVisible());
    log->setQueryState(0);
    quickWindow->close();
    QVERIFY(!quickWindow->isVisible());
}

void TestLogWindows::aboutDialog()
{
    KVersionInfo *info = KVersionInfo::instance();
    QScopedPointer<QObject> dialog(load("qrc:/src/resource/abortSoftware.qml"));
    QVERIFY(dialog);
    auto *window = qobject_cast<QQuickWindow *>(dialog.data());
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("关于Varnex"));
    QCOMPARE(window->size(), QSize(650, 690));

    QVERIFY(QMetaObject::invokeMethod(dialog.data(), "openWindow"));
    QVERIFY(window->isVisible());
    QVERIFY(info->waitForRefresh()); // opening gathered the texts
    info->setRomInfo("R-7");
    info->setReleaseVersion("20250721V1T-VS");
    auto text = [&](const char *name) { return dialog->findChild<QObject *>(name)->property("text").toString(); };
    QCOMPARE(text("romValue"), QStringLiteral("R-7"));
    QCOMPARE(text("releaseVersionValue"), QStringLiteral("20250721V1T-VS"));
    QCOMPARE(text("systemNameValue"), info->windowsInfo());
    QVERIFY(!text("systemNameValue").isEmpty());

    // Without texts of its own the record shows the settings' maker texts.
    QCOMPARE(text("companyValue"), KUserSetting::instance()->companyNameInfo());
    QCOMPARE(text("softwareName"), KUserSetting::instance()->softwareNameInfo());
    info->setCompanyNameInfo("Own Maker");
    QCOMPARE(text("companyValue"), QStringLiteral("Own Maker"));
    info->setCompanyNameInfo(QString());
    QCOMPARE(text("companyValue"), KUserSetting::instance()->companyNameInfo());
    window->close();
}

QTEST_MAIN(TestLogWindows)
#include "test_logwindows.moc"
