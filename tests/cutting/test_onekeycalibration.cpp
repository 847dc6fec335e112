// The one-key capacitance calibration against the simulated height
// controller: the operator's answers, the follow onto the sheet, the keys
// pressed, the background wait and its ends (finish, time-out, lost link).
#include "cutting/kcutter.h"
#include "device/kheightcontroller.h"
#include "motion/kmcclibrary.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>

namespace {

// Guards logLines. A Qt message handler can be called from whichever thread logs, so each access
// goes through the functions below, which take the lock.
QMutex logMutex;
QStringList logLines;

void capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&logMutex);
    logLines << text;
}

QStringList logged()
{
    // The list is copied while the lock is held, so a test can search its copy while new messages
    // arrive.
    QMutexLocker lock(&logMutex);
    return logLines;
}

void clearLogged()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
}

} // namespace

class TestOneKeyCalibration : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // The key events the controller received, "code state" each.
    QStringList keys()
    {
        QStringList out;
        for (const QString &e : m_sim.hcEventTexts()) {
            // Drops the four characters of the prefix, so "key 25 0" becomes "25 0"; other events
            // are left out and the order is kept.
            if (e.startsWith(QLatin1String("key ")))
                out << e.mid(4);
        }
        return out;
    }
    bool linked()
    {
        KHeightController *h = KHeightController::instance();
        QElapsedTimer t;
        t.start();
        // Both signs of a link are needed. The wait runs the event loop, so queued work goes on,
        // and gives up after ten seconds; the condition is then read afresh for the result.
        while (!(h->ConnTimeOut() > 0 && h->connectState()) && t.elapsed() < 10000)
            QTest::qWait(10);
        return h->ConnTimeOut() > 0 && h->connectState();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(loadMccLibrary() >= -2 && mccLibraryReady());
        // The calibration delay of 1000 set here is the value stoppedByTheCutter puts back at its
        // end.
        QCOMPARE(m_sim.reset("card2=1;hc.homed=1;hc.delay.calibration=1000"), 0);
        m_sim.setClock(20);
        qInstallMessageHandler(capture);
        KUserSetting::instance()->setHeightControllerType(0);
    }

    void cleanupTestCase()
    {
        KHeightController::instance()->deInit();
        // Passing null brings back Qt's default message handler.
        qInstallMessageHandler(nullptr);
    }

    // Has to stay the first case: Qt Test runs the slots in declaration order, and this one needs
    // a controller that was not yet initialised. It ends by bringing up the link that the later
    // cases rely on.
    void notLinked()
    {
        KMessageService::setScripted({KMessageService::Yes});
        KCutter::instance()->oneKeyCalibration();
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, KMessageService::Information);
        QCOMPARE(asked.first().title, QStringLiteral("Varnex"));
        QCOMPARE(asked.first().text, QStringLiteral("Vx-RYN-210未连接,请检查!"));
        QVERIFY(!KCutter::instance()->isOneKeyCalibrating());
        // The refusal comes before anything is sent to the card.
        QCOMPARE(m_sim.commandLog(), QStringList());
        // now the controller comes up for the other cases
        KHeightController *h = KHeightController::instance();
        h->setConnectDelay(0);
        h->init(0);
        QVERIFY(linked());
    }

    // Declining must end the run before the follow starts, so neither a follow nor a key event may
    // appear.
    void answeredNo()
    {
        KMessageService::setScripted({KMessageService::No});
        m_sim.hcClearEvents();
        KCutter::instance()->oneKeyCalibration();
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text,
                 QStringLiteral("请确认Vx-RYN-210下方有板且能跟随,确认开始标定？"));
        QCOMPARE(KMessageService::asked().first().defaultButton, int(KMessageService::Yes));
        QVERIFY(!KCutter::instance()->isOneKeyCalibrating());
        QCOMPARE(m_sim.hcValue("following"), 0.0);
        QCOMPARE(m_sim.hcEventTexts(), QStringList());
    }

    void calibrates()
    {
        KMessageService::setScripted({KMessageService::Yes});
        m_sim.hcClearEvents();
        clearLogged();
        // The speed set here comes back in the follow event as 120000, a thousand times the
        // setting.
        KUserSetting::instance()->setChcJumpSpeed(120);
        KCutter *cutter = KCutter::instance();
        cutter->oneKeyCalibration();
        // The call returns with the calibration still under way; the rest is left to the
        // background wait.
        QVERIFY(cutter->isOneKeyCalibrating());
        // followed down at the controller's own follow height, then stopped
        const QStringList ev = m_sim.hcEventTexts();
        QVERIFY2(ev.value(0).startsWith(QLatin1String("follow ")), qPrintable(ev.join('|')));
        QVERIFY(ev.value(0).endsWith(QLatin1String(" 120000")));
        QVERIFY(ev.contains(QStringLiteral("stop")));
        // Each key press shows as two events, state 0 and then state 1. By the time the call
        // returns, keys 1, 2 and 25 have been pressed once each.
        QCOMPARE(keys(), (QStringList{"1 0", "1 1", "2 0", "2 1", "25 0", "25 1"}));
        QVERIFY(logged().contains(QStringLiteral("开始标定")));
        QTRY_VERIFY_WITH_TIMEOUT(!cutter->isOneKeyCalibrating(), 15000);
        // The background wait adds two more presses of key 25, which brings the list from six
        // events to ten.
        QCOMPARE(keys(), (QStringList{"1 0", "1 1", "2 0", "2 1", "25 0", "25 1", "25 0", "25 1", "25 0", "25 1"}));
        QVERIFY(m_sim.hcEventTexts().contains(QStringLiteral("calibration finished")));
        QVERIFY(m_sim.hcEventTexts().contains(QStringLiteral("calibration released")));
        QVERIFY(logged().contains(QStringLiteral("一键电容标定完成")));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // No sheet: the head never settles, no key is pressed, and the
    // background wait ends on its time-out instead of leaving the panel's
    // buttons off for good.
    void followTimesOut()
    {
        KMessageService::setScripted({KMessageService::Yes});
        m_sim.hcClearEvents();
        clearLogged();
        QCOMPARE(m_sim.hcFault("no_sheet", 1), 0);
        KCutter *cutter = KCutter::instance();
        // Shortens the background wait only. The wait for the follow keeps its own limit, which is
        // why the call below still takes at least 8 seconds.
        cutter->setOneKeyCalibrationTimeout(1500);
        QElapsedTimer t;
        t.start();
        cutter->oneKeyCalibration();
        QVERIFY2(t.elapsed() >= 8000 && t.elapsed() < 14000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(logged().contains(QStringLiteral("跟随超时...")));
        // Checked here and again after the background wait, since either stage could press a key.
        QCOMPARE(keys(), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!cutter->isOneKeyCalibrating(), 10000);
        QCOMPARE(keys(), QStringList());
        QVERIFY(logged().contains(QStringLiteral("一键电容标定未完成")));
        m_sim.hcFault("no_sheet", 0);
        // The cutter is a shared instance, so the longer time-out is put back for the cases that
        // follow.
        cutter->setOneKeyCalibrationTimeout(60000);
    }

    // A controller that goes silent ends both waits at once.
    void silentController()
    {
        KMessageService::setScripted({KMessageService::Yes});
        // Without a sheet the follow cannot settle, so the call is still waiting when the silence
        // is noticed.
        QCOMPARE(m_sim.hcFault("no_sheet", 1), 0);
        KCutter *cutter = KCutter::instance();
        m_sim.hcFault("silent", -1);
        QElapsedTimer t;
        t.start();
        cutter->oneKeyCalibration();
        QTRY_VERIFY_WITH_TIMEOUT(!cutter->isOneKeyCalibrating(), 10000);
        // The limit lies below the 8 seconds that followTimesOut measures, so a pass shows that
        // the lost link ended the wait and not the follow's time-out.
        QVERIFY2(t.elapsed() < 6000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!KHeightController::instance()->isConnect());
        m_sim.hcFault("silent", 0);
        m_sim.hcFault("no_sheet", 0);
        // The next case needs a working link, so the faults are cleared before reconnecting and
        // the link is confirmed.
        KHeightController::instance()->reconnect();
        QVERIFY(linked());
    }

    // The cutter's stop ends the background wait too.
    void stoppedByTheCutter()
    {
        KMessageService::setScripted({KMessageService::Yes});
        // With this delay the calibration cannot finish by itself, and the time-out of 60000 is
        // far beyond the 5000 allowed below, so only the stop can end the wait in time.
        QCOMPARE(m_sim.hcDelay("calibration", 3600000), 0);
        KCutter *cutter = KCutter::instance();
        cutter->oneKeyCalibration();
        // Shows the wait is really running; otherwise the check after the stop would pass without
        // proving anything.
        QVERIFY(cutter->isOneKeyCalibrating());
        cutter->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!cutter->isOneKeyCalibrating(), 5000);
        m_sim.hcDelay("calibration", 1000);
    }
};

QTEST_MAIN(TestOneKeyCalibration)
#include "test_onekeycalibration.moc"
