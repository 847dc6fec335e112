// Drive activation, bus-drive recovery with its pauses, the system reconnect
// (card back, card unreachable), the firmware download and the encoder test,
// against the simulated card.
#include "kdeviceconfig.h"
#include "kmcclibrary.h"
#include "kusersetting.h"
#include "motiontestkit.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <thread>

using namespace motiontest;

namespace {

constexpr int kHeightMotor = 7;


} // namespace

class TestMotionDrives : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    KMotionManager *m_mgr = nullptr;
    QTemporaryDir m_dir;
    QString m_firmware;
    std::atomic<int> m_warningsCleared{0};

    bool logged(const QString &text) { return infos().contains(text); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        KUserSetting::instance()->setHeightControllerType(1);
        KUserSetting::instance()->setHeightControllerMoterNum(kHeightMotor);
        m_mgr = KMotionManager::instance();
        KMotionManager::MachineHooks hooks;
        hooks.setWarning = [this](const QString &id, bool on) {
            if (id == QStringLiteral("板卡未连接") && !on)
                ++m_warningsCleared;
        };
        hooks.chooseFirmwareFile = [this] { return m_firmware; };
        QVERIFY(startManager(m_sim, QByteArray(), 0, hooks));
    }

    void activationLeavesTheHeightMotor()
    {
        QStringList expected;
        for (int n = 1; n <= 12; ++n) {
            if (n != kHeightMotor)
                expected << QStringLiteral("#%1ja").arg(n);
        }
        QCOMPARE(sent(m_sim, [&] { m_mgr->activation(); }), expected);
    }

    // Motor 1 (a bus drive of the first pair) and motor 5 report state 6:
    // each is switched off and back on with its own pauses; the others only
    // have their state read.
    void busDriveRecovery()
    {
        m_sim.scriptAnswer("i102", "6.0000");
        m_sim.scriptAnswer("i502", "6.0000");
        m_sim.scriptAnswer("i902", "6.0001"); // not exactly the fault state
        m_mgr->pausePolling(true);
        m_sim.clearLog();
        QElapsedTimer clock;
        clock.start();
        QMap<QString, qint64> seen;
        auto task = QtConcurrent::run([this] { m_mgr->recoverBusDriverActivation(); });
        while (!task.isFinished()) {
            for (const QString &c : m_sim.commandLog()) {
                if (!seen.contains(c))
                    seen.insert(c, clock.elapsed());
            }
            QThread::msleep(2);
        }
        for (const QString &c : m_sim.commandLog()) {
            if (!seen.contains(c))
                seen.insert(c, clock.elapsed());
        }
        const QStringList log = m_sim.commandLog();
        m_mgr->pausePolling(false);
        m_sim.clearScripts();

        QStringList expected{"i102", "#1k", "#1ja", "#1JC"};
        for (int n = 2; n <= 12; ++n) {
            expected << QStringLiteral("i%1").arg(n * 100 + 2);
            if (n == 5)
                expected << "#5k" << "#5j/";
        }
        QCOMPARE(log, expected);
        const qint64 offOn = seen.value("#1ja") - seen.value("#1k");
        const qint64 onClear = seen.value("#1JC") - seen.value("#1ja");
        const qint64 plain = seen.value("#5j/") - seen.value("#5k");
        QVERIFY2(offOn >= 990 && offOn < 1400, qPrintable(QString::number(offOn)));
        QVERIFY2(onClear >= 1490 && onClear < 1900, qPrintable(QString::number(onClear)));
        QVERIFY2(plain >= 490 && plain < 900, qPrintable(QString::number(plain)));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // On the card's drive model: a drive in fault state 6 does not come back
    // by an enable alone; after the recovery both kinds of drive are enabled
    // and report a good state.
    void faultedDrivesComeBack()
    {
        auto enabled = [&](int motor) { return m_sim.query("#" + QByteArray::number(motor) + "MS").toInt() & 0x20; };
        QCOMPARE(m_sim.motorFault(1, "drive_status", 6), 0);
        QCOMPARE(m_sim.motorFault(5, "drive_status", 6), 0);
        QVERIFY(!enabled(1) && !enabled(5));
        m_mgr->activation();
        QVERIFY(!enabled(1) && !enabled(5));
        m_mgr->recoverBusDriverActivation();
        QVERIFY(enabled(1));
        QVERIFY(enabled(5));
        QCOMPARE(m_sim.query("i102"), QStringLiteral("0.0000"));
        QCOMPARE(m_sim.query("i502"), QStringLiteral("0.0000"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A drive whose state cannot be read gets nothing more.
    void recoveryWithoutAnswers()
    {
        for (int n = 1; n <= 12; ++n)
            m_sim.scriptAnswer(QByteArray("i") + QByteArray::number(n * 100 + 2), "");
        const QStringList log = sent(m_sim, [&] { m_mgr->recoverBusDriverActivation(); });
        m_sim.clearScripts();
        QCOMPARE(log.size(), 12);
        for (const QString &c : log)
            QVERIFY2(c.startsWith(QLatin1Char('i')), qPrintable(c));
    }

    // The link latched broken after two failed exchanges: the reconnect
    // brings the traffic back and says so.
    void reconnectAfterALatchedLink()
    {
        clearMessages();
        m_sim.failCommand("i1", 2);
        QCOMPARE(m_mgr->getResponse(QStringLiteral("i1")), QString());
        QVERIFY(m_mgr->isDisconnectNet());
        QVERIFY(waitFor([&] { return !m_mgr->connectState(); }));
        m_sim.clearLog();
        QTest::qWait(60);
        QCOMPARE(m_sim.commandLog(), QStringList()); // nothing goes out while latched

        const int cleared = m_warningsCleared;
        QVERIFY(m_mgr->boradReConnect());
        QVERIFY(!m_mgr->isDisconnectNet());
        QVERIFY(waitFor([&] { return logged(QStringLiteral("板卡重接成功!")); }, 3000));
        QVERIFY(!logged(QStringLiteral("板卡重连超时!")));
        QCOMPARE(int(m_warningsCleared), cleared + 1);
        QVERIFY(m_mgr->connectState());
        QVERIFY(!m_mgr->getResponse(QStringLiteral("ver")).isEmpty());
        QVERIFY(waitFor([&] { return m_sim.commandLog().contains(QStringLiteral("#12MI")); }));
        // the card was closed and opened again
        QVERIFY(m_sim.calls("mcc_open") >= 1);
    }

    // An unreachable card: the reconnect still clears the latch and returns
    // true; after its wait of about ten seconds the log says it timed out.
    void reconnectToAnUnreachableCard()
    {
        clearMessages();
        m_sim.setReachable(1, false);
        QElapsedTimer t;
        t.start();
        QVERIFY(m_mgr->boradReConnect());
        QVERIFY(!m_mgr->connectState());
        QVERIFY(!m_mgr->isDisconnectNet());
        const int wait = KMotionManager::ReconnectChecks * KMotionManager::ReconnectCheckPauseMs;
        QVERIFY(waitFor([&] { return logged(QStringLiteral("板卡重连超时!")); }, wait + 5000));
        QVERIFY2(t.elapsed() >= wait - 400, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!logged(QStringLiteral("板卡重接成功!")));
        QVERIFY(!m_mgr->connectState());

        m_sim.setReachable(1, true);
        clearMessages();
        QVERIFY(m_mgr->boradReConnect());
        QVERIFY(waitFor([&] { return logged(QStringLiteral("板卡重接成功!")); }, 3000));
        QVERIFY(waitFor([&] { return m_mgr->connectState(); }));
    }

    // The firmware goes to the card only after the operator agreed, and
    // only when there is a readable file.
    void firmware_data()
    {
        QTest::addColumn<QString>("file");    // "" cancelled, "missing", "empty", "good"
        QTest::addColumn<int>("answer");      // the operator's answer, 0: never asked
        QTest::addColumn<bool>("badFile");    // the card refuses the file
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("downloads");
        QTest::newRow("agreed") << "good" << int(KMessageService::Yes) << false << true << 1;
        QTest::newRow("declined") << "good" << int(KMessageService::No) << false << false << 0;
        QTest::newRow("no file chosen") << "" << 0 << false << false << 0;
        QTest::newRow("missing file") << "missing" << 0 << false << false << 0;
        QTest::newRow("empty file") << "empty" << 0 << false << false << 0;
        QTest::newRow("a folder") << "folder" << 0 << false << false << 0;
        QTest::newRow("card refuses the file") << "good" << int(KMessageService::Yes) << true << false << 1;
    }
    void firmware()
    {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(bool, badFile);
        QFETCH(bool, result);
        QFETCH(int, downloads);
        const QString good = m_dir.filePath(QStringLiteral("固件.bin"));
        const QString empty = m_dir.filePath(QStringLiteral("empty.bin"));
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("firmware image");
            QFile e(empty);
            QVERIFY(e.open(QIODevice::WriteOnly));
        }
        m_firmware = file == QLatin1String("good")      ? good
                     : file == QLatin1String("empty")   ? empty
                     : file == QLatin1String("missing") ? m_dir.filePath(QStringLiteral("nothing.bin"))
                     : file == QLatin1String("folder")  ? m_dir.path()
                                                        : QString();
        KMessageService::setScripted(answer ? QList<int>{answer} : QList<int>{});
        m_sim.setFault("bad_file", badFile ? 1 : 0);
        m_sim.clearLog();
        QCOMPARE(m_mgr->updateFirmware(), result);
        m_sim.setFault("bad_file", 0);
        QCOMPARE(m_sim.calls("mcc_file_download"), downloads);
        QCOMPARE(KMessageService::asked().size(), answer ? 1 : 0);
        QVERIFY(!m_mgr->isPollingPaused());
        // the polls go on afterwards
        m_sim.clearLog();
        QVERIFY(waitFor([&] { return m_sim.commandLog().contains(QStringLiteral("#1MI")); }));
    }

    // Every call on card 1 takes the card's one lock: while another holder
    // (the height controller on the motion card, a transfer) has it, neither
    // an exchange nor the firmware download reaches the card.
    void oneLockPerCard()
    {
        const QString good = m_dir.filePath(QStringLiteral("lock.bin"));
        QFile f(good);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        m_firmware = good;
        KMessageService::setScripted({int(KMessageService::Yes)});
        m_sim.clearLog();
        QFuture<bool> download;
        QFuture<QString> exchange;
        {
            QMutexLocker held(&mccCardLock(1));
            download = QtConcurrent::run([this] { return m_mgr->updateFirmware(); });
            exchange = QtConcurrent::run([this] { return m_mgr->getResponse(QStringLiteral("ver")); });
            QTest::qWait(300);
            QCOMPARE(m_sim.calls("mcc_file_download"), 0);
            QVERIFY(!exchange.isFinished());
            QCOMPARE(m_sim.commandLog(), QStringList());
            // another card's lock is another lock
            QVERIFY(mccCardLock(2).tryLock());
            mccCardLock(2).unlock();
        }
        download.waitForFinished();
        exchange.waitForFinished();
        QVERIFY(download.result());
        QVERIFY(!exchange.result().isEmpty());
        QCOMPARE(m_sim.calls("mcc_file_download"), 1);
    }

    // The encoder test jogs the axis and tells the direction its encoder
    // counted; a silent card ends it.
    void encoderDirection_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("log");
        QTest::newRow("forward") << 1 << 10 << false << QStringLiteral("轴1编码器检测为正向");
        QTest::newRow("backward") << 2 << -10 << false << QStringLiteral("轴2编码器检测为负向");
        QTest::newRow("does not move") << 6 << 10 << false << QStringLiteral("轴6编码器检测为负向"); // drive off
        QTest::newRow("silent card") << 1 << 10 << true << QStringLiteral("轴1编码器检测结束: 板卡无应答");
    }
    void encoderDirection()
    {
        QFETCH(int, axis);
        QFETCH(int, step);
        QFETCH(bool, silent);
        QFETCH(QString, log);
        m_sim.setClock(20);
        clearMessages();
        m_sim.clearLog();
        if (silent)
            m_sim.scriptAnswer("#" + QByteArray::number(axis) + "ms", "");
        if (axis == 6)
            m_sim.query("#6k"); // its drive is off
        m_mgr->testAxisEncoderDir(axis, step);
        QVERIFY2(waitFor([&] { return logged(log); }, 10000), qPrintable(infos().join(QLatin1Char('\n'))));
        m_sim.clearScripts();
        m_sim.setClock(1);
        const QStringList cmds = withoutPolls(m_sim.commandLog());
        QVERIFY(cmds.contains(QStringLiteral("#%1j:%2").arg(axis).arg(step * 1000)));
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("#%1p").arg(axis)));
        m_sim.query("#" + QByteArray::number(axis) + "j/");
    }

    void encoderTestRefusesBadInput_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("step");
        QTest::newRow("axis 0") << 0 << 10;
        QTest::newRow("axis 13") << 13 << 10;
        QTest::newRow("count beyond the card's integer") << 1 << 3000000;
    }
    void encoderTestRefusesBadInput()
    {
        QFETCH(int, axis);
        QFETCH(int, step);
        clearMessages();
        const QStringList log = sent(m_sim, [&] { m_mgr->testAxisEncoderDir(axis, step); QTest::qWait(100); });
        QCOMPARE(log, QStringList());
        QVERIFY(!warnings().filter(QStringLiteral("testAxisEncoderDir refused")).isEmpty());
    }

    void cleanupTestCase()
    {
        m_mgr->shutdown();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMotionDrives)
#include "test_motiondrives.moc"
