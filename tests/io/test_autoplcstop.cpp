// The machine's stop ends the automation programs on the simulated machine:
// the handwheel's stop key (through the simulated receiver), the emergency
// input (set at the simulated card) and the debug window's Stop reach the
// running program through the one stop path of the machine (the dispatcher's
// stop), whether the program waits for an input, loops on a delay or is in
// a cut step. The program ends within 100 ms of the stop reaching the
// machine (for a cut step: of the card having ended the job), the laser and
// the gas are off, and the same program runs again afterwards.

#include "app/kiowiring.h"
#include "cutting/cutjobfixture.h"
#include "cutting/kcutterdispatch.h"
#include "cutting/kcutterzonerunner.h"
#include "device/handleboxprocessor.h"
#include "device/kiolinks.h"
#include "device/kwarningmanager.h"
#include "device/kwarningmonitor.h"
#include "device/phb02adaptor.h"
#include "plc/kautoplcprocess.h"
#include "settings/kmessageservice.h"
#include "phbxsimclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>

using namespace cutjob;

namespace {

const int kEmergencyIn = 3;
const int kSheetIn = 1;
const qint64 kNever = -1;

KUserSetting *settings() { return KUserSetting::instance(); }

void addStep(KAutoPLCProcess *p, const QString &key, int depth, const QVariantMap &params = {})
{
    p->add(key);
    const int row = p->rowCount() - 1;
    if (!params.isEmpty())
        p->sync(row, QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(params)).toJson()));
    p->steps().at(row)->deepth = depth;
}

QString testBin() { return QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN")); }

} // namespace

class TestAutoPlcStop : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    PhbxSimClient m_receiver;
    PHB02Adaptor m_adaptor;
    HandleBoxProcessor m_keys{&m_adaptor};
    int m_inputs = 0;
    QElapsedTimer m_clock;
    // When the stop reached the machine, when the card had ended the job,
    // and when the program's run ended (ms on m_clock, kNever before).
    std::atomic<qint64> m_stopAt{kNever};
    std::atomic<qint64> m_jobEndAt{kNever};

    void setInput(int n, bool high)
    {
        m_inputs = high ? (m_inputs | (1 << n)) : (m_inputs & ~(1 << n));
        m_sim.setInput("GPRIN1", m_inputs);
    }
    bool polledInput(int n)
    {
        const QString t = KMotionManager::instance()->inputAllState();
        return n < t.size() && t.at(n) == QLatin1Char('1');
    }
    bool laserOn() { return m_sim.query("laser") != QStringLiteral("0,0"); }

    // The program of one row: it waits for the sheet's input, loops on a
    // delay, or cuts the loaded job (twice, so a cut step that went on
    // after the stop would show as a second job).
    void buildProgram(KAutoPLCProcess *p, const QString &where)
    {
        p->eraseAll();
        if (where == QLatin1String("wait")) {
            addStep(p, QStringLiteral("等待多个输入"), 0,
                    {{"waitInputs", QString("[%1]").arg(kSheetIn)}, {"waitAlwaysHighs", "[true]"}});
        } else if (where == QLatin1String("loop")) {
            addStep(p, QStringLiteral("循环"), 0, {{"text", "loop"}, {"time", "100000"}});
            addStep(p, QStringLiteral("延时"), 1, {{"timeMs", "40"}});
        } else {
            addStep(p, QStringLiteral("循环"), 0, {{"text", "cut"}, {"time", "2"}});
            addStep(p, QStringLiteral("切割X1Y1"), 1);
        }
        addStep(p, QStringLiteral("输出口控制"), 0, {{"number", "6"}, {"isOn", "1"}});
    }

    void start(KAutoPLCProcess *p, bool debug)
    {
        if (debug)
            p->dbgSyncDoAction();
        else
            p->syncDoAction();
    }

    // The program stands where the row wants to stop it.
    bool reachedStopPoint(KAutoPLCProcess *p, const QString &where)
    {
        if (where == QLatin1String("wait"))
            return waitFor([&] { return p->currentDoActionName() == QStringLiteral("等待多个输入"); }, 30000);
        if (where == QLatin1String("loop"))
            return waitFor([&] { return p->currentDoActionName() == QStringLiteral("延时"); }, 30000);
        return waitFor(
            [&] {
                const std::vector<mccsim::Path> t = m_sim.laserTrace(1, 1);
                return !t.empty() && laserOn() && pathLength(t.back()) > 20;
            },
            60000);
    }

    void stopBy(const QString &source, KAutoPLCProcess *p)
    {
        if (source == QLatin1String("handwheel")) {
            m_receiver.press(13);
            QVERIFY(waitFor([&] { return m_stopAt.load() != kNever; }, 10000));
            m_receiver.release(13);
        } else if (source == QLatin1String("emergency")) {
            setInput(kEmergencyIn, true);
        } else {
            // The debug window's Stop: the shown program's stop request, and
            // the dispatcher's stop that the window couples to it.
            m_stopAt = m_clock.elapsed();
            p->setDbgIsStop(true);
            KCutterDispatch::instance()->stop();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_receiver.isLoaded());
        QVERIFY(startMachine(m_sim, 1));
        setLineSpeed(40);
        m_clock.start();
        KMessageService::setScripted({});
        settings()->setIsHandleResetWarning(false);
        settings()->setIoEmergencyStop(kEmergencyIn);
        settings()->setIoEmergencyStopAlwaysHigh(true);
        wireMachineIO();
        KWarningManager::instance()->init();
        KWarningManager::instance()->setStartupfilterHandleWarning(false);
        KCutterDispatch::instance()->init();
        KWarningMonitor::instance()->attach();
        AutoPLCZoneRunner::setCurrent(std::make_shared<KCutterZoneRunner>());

        m_receiver.reset();
        QVERIFY(m_adaptor.init(QDir(testBin()).filePath(QStringLiteral("PHBX"))));
        m_adaptor.setInterface(&m_keys);

        // The moments the test measures from.
        connect(KCutterDispatch::instance(), &KCutterDispatch::notify_stop, this,
                [this] { m_stopAt = m_clock.elapsed(); }, Qt::DirectConnection);
        connect(KMotionManager::instance(), &KMotionManager::inputAllStateChanged, this,
                [this] {
                    const QString t = KMotionManager::instance()->inputAllState();
                    if (m_stopAt.load() == kNever && kEmergencyIn < t.size() && t.at(kEmergencyIn) == '1')
                        m_stopAt = m_clock.elapsed();
                },
                Qt::DirectConnection);
        connect(KCutter::instance(), &KCutter::isRunningChanged, this,
                [this] {
                    if (!KCutter::instance()->isRunning())
                        m_jobEndAt = m_clock.elapsed();
                },
                Qt::DirectConnection);
    }
    void cleanupTestCase()
    {
        m_adaptor.deInit();
        AutoPLCZoneRunner::setCurrent(nullptr);
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void stopEndsTheRun_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("debug");
        for (const char *where : {"wait", "loop", "cut"}) {
            QTest::addRow("handwheel, %s, background run", where) << "handwheel" << where << false;
            QTest::addRow("handwheel, %s, debug run", where) << "handwheel" << where << true;
            QTest::addRow("emergency input, %s, debug run", where) << "emergency" << where << true;
            QTest::addRow("emergency input, %s, background run", where) << "emergency" << where << false;
            QTest::addRow("window, %s, debug run", where) << "window" << where << true;
        }
    }
    void stopEndsTheRun()
    {
        QFETCH(QString, source);
        QFETCH(QString, where);
        QFETCH(bool, debug);
        KAutoPLCProcess *p = KAutoPLCProcess::instance();
        placeJob({circle(100, 100, 40)});
        buildProgram(p, where);
        KMotionManager::instance()->setOutputPinState(6, false);
        m_sim.clearTraces();
        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);

        start(p, debug);
        QVERIFY(waitFor([&] { return p->isRunning(); }, 10000));
        QVERIFY(reachedStopPoint(p, where));
        m_stopAt = kNever;
        m_jobEndAt = kNever;
        stopBy(source, p);
        QVERIFY(waitFor([&] { return !p->isRunning(); }, 30000));
        const qint64 runEndAt = m_clock.elapsed();
        QVERIFY(m_stopAt.load() != kNever);
        // waitFor polls every 2 ms: the end seen here is at most that late.
        qint64 from = m_stopAt.load();
        if (where == QLatin1String("cut")) {
            QVERIFY(waitFor([&] { return m_jobEndAt.load() != kNever; }, 30000));
            from = std::max(from, m_jobEndAt.load());
        }
        const qint64 latency = runEndAt - from;
        qInfo().noquote() << QStringLiteral("run ended %1 ms after the stop").arg(latency);
        QVERIFY2(latency <= 100, qPrintable(QString::number(latency)));

        QVERIFY(waitFor([&] { return !KCutter::instance()->isRunning(); }, 30000));
        checkSafeEnd(m_sim);
        // The program stopped where it stood: its last step never ran, and a
        // stopped cut step started no second job.
        QVERIFY(!(KMotionManager::instance()->getOutputState() & (1 << 6)));
        QCOMPARE(ended.count(), where == QLatin1String("cut") ? 1 : 0);

        // Released, and the same program runs again to its end.
        setInput(kEmergencyIn, false);
        QVERIFY(waitFor([&] { return !polledInput(kEmergencyIn); }, 5000));
        QVERIFY(waitFor([&] { return !KWarningManager::instance()->hasWarning(); }, 5000));
        if (where == QLatin1String("loop")) {
            p->sync(0, QStringLiteral("{\"text\":\"loop\",\"time\":\"2\"}"));
        } else if (where == QLatin1String("cut")) {
            p->sync(0, QStringLiteral("{\"text\":\"cut\",\"time\":\"1\"}"));
            placeJob({circle(100, 100, 5)});
        }
        ended.clear();
        start(p, debug);
        QVERIFY(waitFor([&] { return p->isRunning(); }, 10000));
        if (where == QLatin1String("wait"))
            setInput(kSheetIn, true);
        QVERIFY(waitFor([&] { return !p->isRunning(); }, 120000));
        setInput(kSheetIn, false);
        QVERIFY(KMotionManager::instance()->getOutputState() & (1 << 6));
        QCOMPARE(ended.count(), where == QLatin1String("cut") ? 1 : 0);
        checkSafeEnd(m_sim);
    }
};

QTEST_MAIN(TestAutoPlcStop)
#include "test_autoplcstop.moc"
