// The motion manager of a program whose folder holds no card library: the load
// failure is shown once, the link stays unusable, start-up and shutdown run
// through without touching a card.
#include "kmccboard.h"
#include "kmcclibrary.h"
#include "kmessageservice.h"
#include "kmotionmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

static QStringList g_warnings;
static QtMessageHandler g_previous = nullptr;

static void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

class TestNoCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libmotcard.so")),
                 "this test must run from a folder without the card library");
        KMessageService::setScripted({});
        g_previous = qInstallMessageHandler(captureWarnings);
    }

    void loadFailureShownOnce()
    {
        KMotionManager *m = KMotionManager::instance();
        QVERIFY(m);
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("LOAD DLL ERROR"));
        QVERIFY(QRegularExpression(QStringLiteral("^Load motcard\\.dll failed:ErrCode=\\[-?\\d+\\]!$"))
                    .match(asked.first().text)
                    .hasMatch());
        QVERIFY(!mccLibraryReady());
        // a second caller (the height controller) gets -1 again: no handle is kept
        KMessageService::clearAsked();
        QCOMPARE(loadMccLibrary(), -1);
        QCOMPARE(KMessageService::asked().size(), 1);
    }

    void linkStaysUnusable()
    {
        KMotionManager *m = KMotionManager::instance();
        g_warnings.clear();
        QSignalSpy disconnected(m, &KMotionManager::isDisconnectNetChanged);
        for (const QString &cmd : {QStringLiteral("ver"), QStringLiteral("#1MI"), QStringLiteral("a")})
            QCOMPARE(m->getResponse(cmd), QString());
        QVERIFY(!m->isConnect());
        QCOMPARE(m->getMccResponse(QStringLiteral("ver")), QString());
        QCOMPARE(m->getDiffMeasure(), QByteArray());
        // a card that is not open is no failed exchange: no warning, no retry
        QCOMPARE(g_warnings, QStringList());
        QCOMPARE(disconnected.count(), 0);
        QVERIFY(!m->isDisconnectNet());
    }

    void startAndStopWithoutCard()
    {
        KMotionManager *m = KMotionManager::instance();
        g_warnings.clear();
        m->init();
        QVERIFY(m->isRunning());
        QTest::qWait(200);
        m->shutdown();
        QVERIFY(m->isFinished());
        QVERIFY(!m->connectState());
        QCOMPARE(m->motorState(), QList<int>(QVector<int>(KMotionManager::MotorListSize, 0).toList()));
        QCOMPARE(g_warnings, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestNoCard)
#include "test_nocard.moc"
