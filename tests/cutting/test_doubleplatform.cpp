// The double-platform production on the simulated machine: one head over two
// exchange platforms (A on motor 2, B on motor 6), the loading and unloading
// inputs set by the test. Each platform goes load point -> loaded -> work
// point -> cut -> unload point -> unloaded -> load point, with its six hooks
// in order, the two wait texts logged and the production's own hooks once;
// one platform is cut while the other waits for its loading; a stop ends
// both programs, also one that waits for the head.

#include "cutting/kcutter.h"
#include "cutting/kdoubleplatform.h"
#include "action/kactiondispatch.h"
#include "plc/kplcmanager.h"
#include "settings/kmessageservice.h"
#include "view/kviewdispatch.h"

#include "cutjobfixture.h"
#include "tracecompare.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using namespace cutjob;

namespace {

constexpr int kALoad = 3, kAUnload = 4, kBLoad = 5, kBUnload = 6;

struct Record
{
    QMutex mutex;
    QStringList hooks;
    QStringList messages;
};

Record &record()
{
    static Record r;
    return r;
}

QStringList hooks()
{
    QMutexLocker lock(&record().mutex);
    return record().hooks;
}

QStringList messages()
{
    QMutexLocker lock(&record().mutex);
    return record().messages;
}

QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&record().mutex);
        record().messages << text;
    }
    if (g_previous)
        g_previous(type, context, text);
}

void recordHook(const QString &stage)
{
    const QString name = QStringLiteral("记录 ") + stage;
    KPLCManager::instance()->registerAction(name, [name, stage] {
        return makeCustomAction(
            name,
            [stage](double) {
                QMutexLocker lock(&record().mutex);
                record().hooks << stage;
            },
            false);
    });
    KPLCManager::instance()->process(stage)->replaceEntries({KPLCManager::instance()->makeAction(name)});
}

QStringList of(const QStringList &all, const QString &prefix)
{
    QStringList out;
    for (const QString &h : all)
        if (h.startsWith(prefix))
            out << h.mid(prefix.size());
    return out;
}

} // namespace

class TestDoublePlatform : public QObject
{
    Q_OBJECT
    MccSimClient m_sim;
    QTemporaryDir m_dir;
    int m_inputs = 0;

    void setInput(int pin, bool on)
    {
        m_inputs = on ? (m_inputs | (1 << pin)) : (m_inputs & ~(1 << pin));
        m_sim.setInput("GPRIN1", m_inputs);
    }
    bool ended() { return !KCutter::instance()->isRunning() && !KUserSetting::instance()->isDoublePlatformMode(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        KPLCManager::instance()->init(nullptr);
        KActionDispatch::instance();
        QVERIFY(startMachine(m_sim, 10));
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableDoublePlace(true);
        s->setXAxisMainMoterNum(1);
        s->setYAxisMainMoterNum(2);
        s->setYPlatformAxisMainMoterNum(6);
        s->setJogSpeedY(200);
        s->setPlatformAWorkPoint(0);
        s->setPlatformALoadPoint(30);
        s->setPlatformAUnLoadPoint(60);
        s->setPlatformBWorkPoint(0);
        s->setPlatformBLoadPoint(30);
        s->setPlatformBUnLoadPoint(60);
        s->setIoPlatformALoadSignal(kALoad);
        s->setIoPlatformAUnLoadSignal(kAUnload);
        s->setIoPlatformBLoadSignal(kBLoad);
        s->setIoPlatformBUnLoadSignal(kBUnload);
        s->setIsDoublePlatformDiffFile(false);
        setLineSpeed(40);
        for (const char *p : {"平台A", "平台B"})
            for (const char *h : {"上料前", "上料后", "准备加工", "加工完毕", "下料前", "下料后"})
                recordHook(QString::fromUtf8(p) + QString::fromUtf8(h));
        recordHook(QStringLiteral("进入双平台自动化"));
        recordHook(QStringLiteral("退出双平台自动化"));
        g_previous = qInstallMessageHandler(collect);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void loadCutUnload();
    void pauseAndContinue();
    void stopWhileWaitingForHead();
};

void TestDoublePlatform::loadCutUnload()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    placeJob({square(10, 10, 20)});
    m_sim.clearTraces();
    cutter->enterDoublePlatformMode();
    QVERIFY(s->isDoublePlatformMode());
    QVERIFY(cutter->isRunning());
    QVERIFY(KViewDispatch::instance()->readOnlyView());
    // Both platforms go to their load points and wait for their loading.
    QVERIFY(waitFor([&] { return s->currentPlatformAState() == 1 && s->currentPlatformBState() == 1; }, 30000));
    QVERIFY(waitFor([&] { return messages().contains(QStringLiteral("平台B等待上料完成信号")); }, 10000));
    QVERIFY(m_sim.laserTrace(1, 1).empty());
    // A is loaded: it is cut while B still waits for its loading.
    setInput(kALoad, true);
    QVERIFY(waitFor([&] { return s->currentPlatformAState() == 2; }, 60000));
    QCOMPARE(int(m_sim.laserTrace(1, 1).size()), 1);
    QCOMPARE(s->currentPlatformBState(), 1);
    QVERIFY(waitFor([&] { return messages().contains(QStringLiteral("平台A等待下料完成信号")); }, 10000));
    // B is loaded and cut; A is unloaded meanwhile and goes back to loading.
    setInput(kALoad, false);
    setInput(kBLoad, true);
    setInput(kAUnload, true);
    QVERIFY(waitFor([&] { return s->currentPlatformBState() == 2; }, 60000));
    QVERIFY(waitFor([&] { return s->currentPlatformAState() == 1; }, 30000));
    QCOMPARE(int(m_sim.laserTrace(1, 1).size()), 2);
    for (const mccsim::Path &p : m_sim.laserTrace(1, 1))
        QVERIFY(std::abs(pathLength(p) - 80.0) < 1.0);
    QVERIFY(cutter->isRunning());
    cutter->stop();
    QVERIFY(waitFor([&] { return ended(); }, 30000));
    QVERIFY(waitFor([&] { return hooks().contains(QStringLiteral("退出双平台自动化")); }, 30000));
    QVERIFY(!KViewDispatch::instance()->readOnlyView());
    setInput(kBLoad, false);
    setInput(kAUnload, false);

    const QStringList all = hooks();
    QCOMPARE(all.count(QStringLiteral("进入双平台自动化")), 1);
    QCOMPARE(all.count(QStringLiteral("退出双平台自动化")), 1);
    QCOMPARE(all.first(), QStringLiteral("进入双平台自动化"));
    QCOMPARE(all.last(), QStringLiteral("退出双平台自动化"));
    QCOMPARE(of(all, QStringLiteral("平台A")),
             QStringList({"上料前", "上料后", "准备加工", "加工完毕", "下料前", "下料后", "上料前"}));
    QCOMPARE(of(all, QStringLiteral("平台B")), QStringList({"上料前", "上料后", "准备加工", "加工完毕", "下料前"}));
    QVERIFY(messages().contains(QStringLiteral("平台A等待上料完成信号")));
    QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
}

// A pause stops the platform's job at its breakpoint; the platform stays
// under the head until the breakpoint cut continues the job, which then cuts
// the rest of the sheet only.
void TestDoublePlatform::pauseAndContinue()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    setLineSpeed(10);
    placeJob({square(10, 10, 20)});
    m_sim.clearTraces();
    setInput(kALoad, true);
    cutter->enterDoublePlatformMode();
    QVERIFY(waitFor([&] {
        const std::vector<mccsim::Path> t = m_sim.laserTrace(1, 1);
        return !t.empty() && pathLength(t.back()) > 15;
    }, 60000));
    setInput(kALoad, false);
    cutter->pause();
    QVERIFY(waitFor([&] { return !cutter->cuttingProcess()->isRunning(); }, 30000));
    QVERIFY(s->autoModeIsPaused());
    QVERIFY(cutter->isRunning());
    QTest::qWait(300);
    QCOMPARE(s->currentPlatformAState(), 0);
    QVERIFY(!laserOnAtCard(m_sim));
    const double before = pathLength(m_sim.laserTrace(1, 1).back());
    QVERIFY(before < 70);
    cutter->breakPointCut(true);
    QVERIFY(waitFor([&] { return s->currentPlatformAState() == 2; }, 60000));
    double total = 0;
    for (const mccsim::Path &p : m_sim.laserTrace(1, 1))
        total += pathLength(p);
    QVERIFY2(std::abs(total - 80.0) < 1.5, qPrintable(QString::number(total)));
    cutter->stop();
    QVERIFY(waitFor([&] { return ended(); }, 30000));
    QVERIFY(waitFor([&] { return hooks().count(QStringLiteral("退出双平台自动化")) == 2; }, 30000));
    setLineSpeed(40);
}

// A, loaded, waits for the head, which is held elsewhere and never given
// back: a stop ends that wait, both programs and the production.
void TestDoublePlatform::stopWhileWaitingForHead()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    {
        QMutexLocker lock(&record().mutex);
        record().hooks.clear();
    }
    placeJob({square(10, 10, 20)});
    m_sim.clearTraces();
    KDoublePlatform *dp = KDoublePlatform::instance();
    QVERIFY(dp->platformHeadEvent().wait({}));
    setInput(kALoad, true);
    cutter->enterDoublePlatformMode();
    QVERIFY(waitFor([&] { return s->currentPlatformAState() == 0; }, 30000));
    QTest::qWait(200);
    cutter->stop();
    const bool finished = waitFor([&] { return hooks().contains(QStringLiteral("退出双平台自动化")); }, 30000);
    dp->platformHeadEvent().signal();
    QVERIFY2(finished, "the head wait did not end on the stop");
    QVERIFY(ended());
    QVERIFY(!of(hooks(), QStringLiteral("平台A")).contains(QStringLiteral("准备加工")));
    QVERIFY(m_sim.laserTrace(1, 1).empty());
    QVERIFY(!KCutter::instance()->cuttingProcess()->isRunning());
    QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    setInput(kALoad, false);
}

QTEST_MAIN(TestDoublePlatform)
#include "test_doubleplatform.moc"
