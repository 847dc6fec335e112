// The machine's stop ends a running script: the stop button, the handwheel's
// stop key and the emergency input all end in the cutter's stop, which
// raises the cutter's script-stop flag; the program aborts the script there
// (its sleep ends within a slice) and lowers the flag, so every later stop
// is seen too.

#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "plc/kjavascriptmanager.h"
#include "settings/kmessageservice.h"

#include "testwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
KJavaScriptManager *js() { return KJavaScriptManager::instance(); }
} // namespace

class TestScriptStop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Starts a script that sleeps for ever and waits until it sleeps.
    bool startSleeper()
    {
        bool sleeping = false;
        auto c = connect(js(), &KJavaScriptManager::notifyLog, this,
                         [&](const QString &s) { sleeping = sleeping || s == QLatin1String("asleep"); },
                         Qt::DirectConnection);
        js()->startExec(QStringLiteral("javaScriptManager.log('asleep');\njavaScriptManager.sleep(1e9);\n"),
                        QStringLiteral("sleeper.js"));
        const bool ok = waitFor([&] { return sleeping && js()->isScriptRunning(); }, 20000);
        disconnect(c);
        return ok;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        prepareScripts();
        js()->init();
    }

    void cleanupTestCase() { js()->deInit(); }

    void stopEndsTheScript_data()
    {
        QTest::addColumn<bool>("throughDispatcher");
        QTest::newRow("the cutter's stop flag") << false;
        QTest::newRow("the stop of the manual-control dispatcher") << true;
    }

    void stopEndsTheScript()
    {
        QFETCH(bool, throughDispatcher);
        KCutter *cutter = KCutter::instance();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(startSleeper());
            QElapsedTimer t;
            t.start();
            if (throughDispatcher)
                KCutterDispatch::instance()->stop();
            else
                cutter->setStopJavaScript(true);
            QVERIFY(waitFor([] { return !js()->isScriptRunning(); }, 20000));
            QVERIFY2(throughDispatcher || t.elapsed() < 100, qPrintable(QString::number(t.elapsed())));
            QVERIFY(!cutter->stopJavaScript());
        }
    }
};

QTEST_MAIN(TestScriptStop)
#include "test_scriptstop.moc"
