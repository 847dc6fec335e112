// The cutter's small services: the card-log fetch into a chosen folder on the
// simulated card, the wait for the head at cutting height outside a job, and
// the warning box that marks the settings while it is open.
#include "cutting/kcutter.h"
#include "cutting/kcutterservices.h"
#include "device/kheightcontroller.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>

namespace {

// A height controller that answers every status with the given in-place
// word and a live link.
KHeightController::Exchange controllerAnswering(std::atomic<int> *inPlace, std::atomic<int> *polls)
{
    // Text ending in "5;" is taken as the status request: it is counted and answered with
    // StatusCount numbers, a semicolon after each. Field 0 is 1, the in-place field is read from
    // inPlace at the moment of the call and the rest are 0, so a test can bring the head into
    // place between two polls. Other text gets an empty reply and is not counted.
    return [inPlace, polls](int, const QByteArray &text, QByteArray *reply) {
        if (text.endsWith("5;")) {
            ++*polls;
            QByteArray r;
            for (int i = 0; i < KHeightController::StatusCount; ++i)
                r += QByteArray::number(i == 0 ? 1 : i == KHeightController::SCuttingInPlaceSignal ? inPlace->load() : 0) + ";";
            *reply = r;
        } else {
            *reply = QByteArray();
        }
        return true;
    };
}

// A file that cannot be opened reads as an empty string, so the contains() checks in cardLogFetch
// fail on a missing file without an open check of their own.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The cutter, height controller and motion manager are single instances shared by the whole
// process, so what one test sets on them is still there in the next unless it is put back.
class TestCutterServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cardLogFetch_data();
    void cardLogFetch();
    void cardLogFetchCancelled();
    void headWaitWithoutController_data();
    void headWaitWithoutController();
    void headWaitEnds_data();
    void headWaitEnds();
    void warningBox_data();
    void warningBox();

private:
    // Reset only in initTestCase, so its call counts build up over the tests: a check needs a
    // lower bound or a count taken beforehand.
    MccSimClient m_sim;
    bool m_cardUp = false;
};

void TestCutterServices::initTestCase()
{
    // A check that fails in initTestCase keeps Qt Test from running any of the test functions.
    QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
    m_sim.reset();
    m_sim.setClock(20);
    KMotionManager *mm = KMotionManager::instance();
    mm->init();
    QVERIFY(mm->waitForFirstPoll(5000));
    // The first poll alone is not taken as proof of a connection; QTRY keeps the event loop
    // turning while it re-reads the state.
    QTRY_VERIFY_WITH_TIMEOUT(mm->connectState(), 15000);
    m_cardUp = true;
}

void TestCutterServices::cleanupTestCase()
{
    KCutterServices::setFolderChooser({});
    KHeightController::instance()->setExchange({});
    KHeightController::instance()->setConnTimeOut(0);
    QVERIFY(m_sim.unknownCommands().isEmpty());
    KMotionManager::instance()->shutdown();
}

void TestCutterServices::cardLogFetch_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::newRow("plain folder") << QStringLiteral("logs");
    QTest::newRow("folder with Chinese name and spaces") << QStringLiteral("板卡 日志");
}

void TestCutterServices::cardLogFetch()
{
    QFETCH(QString, subfolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = QDir(dir.path()).filePath(subfolder);
    QVERIFY(QDir().mkpath(folder));
    // Something the configuration and the command log can show.
    KMotionManager::instance()->getResponse(QStringLiteral("i5190=100"));
    int asked = 0;
    KCutterServices::setFolderChooser([&] {
        ++asked;
        return folder;
    });
    KCutter::instance()->getMccLog();
    QCOMPARE(asked, 1);
    // Each localName has one character in front of the bare file name, which mid(1) drops. This
    // list keeps the order of the table, whereas entryList sorts by name, hence the same four
    // names in two orders.
    QStringList names;
    for (const auto &f : KCutterServices::cardLogFiles)
        names << QString::fromLatin1(f.localName).mid(1);
    QCOMPARE(names, QStringList({"upload.cfg", "lastcnc.txt", "dbglog.txt", "lastcmd.txt"}));
    QDir d(folder);
    QCOMPARE(d.entryList(QDir::Files, QDir::Name), QStringList({"dbglog.txt", "lastcmd.txt", "lastcnc.txt", "upload.cfg"}));
    QVERIFY(readAll(d.filePath("upload.cfg")).contains("i5190="));
    // The value 100 was sent at the start of this test, so it must appear in the command log; the
    // configuration is checked for the variable's name only.
    QVERIFY(readAll(d.filePath("lastcmd.txt")).contains("i5190=100"));
    QVERIFY(readAll(d.filePath("dbglog.txt")).contains("ROM:"));
    QCOMPARE(m_sim.calls("mcc_file_upload") >= 4, true);
}

void TestCutterServices::cardLogFetchCancelled()
{
    // The chooser returns a null QString, as for a cancelled choice; an unchanged count shows that
    // no upload was begun.
    const int before = m_sim.calls("mcc_file_upload");
    KCutterServices::setFolderChooser([] { return QString(); });
    KCutter::instance()->getMccLog();
    QCOMPARE(m_sim.calls("mcc_file_upload"), before);
}

void TestCutterServices::headWaitWithoutController_data()
{
    QTest::addColumn<int>("connTimeOut");
    QTest::addColumn<bool>("enabled");
    // Each row takes away one condition: a connection count of 0 with the head enabled, or a count
    // of 1 with it disabled. headWaitEnds sets both, and there the wait does block.
    QTest::newRow("not answering") << 0 << true;
    QTest::newRow("answering but disabled") << 1 << false;
}

void TestCutterServices::headWaitWithoutController()
{
    QFETCH(int, connTimeOut);
    QFETCH(bool, enabled);
    KHeightController *chc = KHeightController::instance();
    std::atomic<int> inPlace{0}, polls{0};
    chc->setExchange(controllerAnswering(&inPlace, &polls));
    chc->setConnTimeOut(connTimeOut);
    chc->setEnable(enabled);
    QElapsedTimer t;
    t.start();
    KCutter::instance()->waitCHCToIdle();
    QVERIFY(t.elapsed() < 200);
    // With inPlace at 0 a poll would not have ended the wait; a count of zero shows that the
    // status was not even asked for.
    QCOMPARE(polls.load(), 0);
    chc->setEnable(true);
    chc->setConnTimeOut(0);
}

void TestCutterServices::headWaitEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("head comes in place") << QStringLiteral("inPlace");
    QTest::newRow("operator stops") << QStringLiteral("stop");
}

void TestCutterServices::headWaitEnds()
{
    QFETCH(QString, how);
    KHeightController *chc = KHeightController::instance();
    std::atomic<int> inPlace{0}, polls{0};
    chc->setExchange(controllerAnswering(&inPlace, &polls));
    chc->setConnTimeOut(1);
    chc->setEnable(true);
    // A stop given before the wait does not end the next one.
    KCutter::instance()->stop();
    // waitCHCToIdle blocks its caller, so it runs on a pool thread and leaves this one free to
    // move the head or call stop().
    QFuture<void> waiting = QtConcurrent::run([] { KCutter::instance()->waitCHCToIdle(); });
    QTest::qWait(300);
    QVERIFY(!waiting.isFinished());
    // More than two polls within 300 ms show that the wait asks again and again, not once.
    QVERIFY(polls.load() > 2);
    QElapsedTimer t;
    t.start();
    if (how == QLatin1String("inPlace"))
        inPlace = 1;
    else
        KCutter::instance()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(waiting.isFinished(), 2000);
    // The 2000 ms above only bound the waiting; the limit being tested is this one second, counted
    // from just before the release.
    QVERIFY(t.elapsed() < 1000);
    chc->setConnTimeOut(0);
    // The exchange holds pointers to this function's atomics, so it is taken out before they go
    // out of scope.
    chc->setExchange({});
}

void TestCutterServices::warningBox_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(KMessageService::Yes);
    QTest::newRow("no") << int(KMessageService::No);
}

void TestCutterServices::warningBox()
{
    QFETCH(int, answer);
    KMessageService::stopScripted();
    bool poppingWhileOpen = false;
    QString title, text;
    // The presenter runs inside messageBoxWarning, the one moment when the popping mark can be
    // seen set. Its answer is handed back in place of an operator's click.
    KMessageService::setPresenter([&](KMessageService::Kind kind, const QString &t, const QString &x, int, int) {
        poppingWhileOpen = KUserSetting::instance()->isMessageBoxPopping() && kind == KMessageService::Warning;
        title = t;
        text = x;
        return answer;
    });
    const int got = messageBoxWarning(nullptr, QStringLiteral("提示"), QStringLiteral("是否继续？"),
                                      KMessageService::Yes | KMessageService::No, KMessageService::No);
    // Removed before the checks, because a failing QCOMPARE returns at once and the presenter
    // refers to locals of this function.
    KMessageService::setPresenter({});
    QCOMPARE(got, answer);
    QVERIFY(poppingWhileOpen);
    QVERIFY(!KUserSetting::instance()->isMessageBoxPopping());
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(text, QStringLiteral("是否继续？"));
}

QTEST_MAIN(TestCutterServices)
#include "test_cutterservices.moc"
