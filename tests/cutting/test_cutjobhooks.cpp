// A whole Cut job on the simulated card with process hooks at piercing, cut
// start, cut end and job end, made of the catalogue's output and delay
// actions: the card receives each hook's output switches at its stage, in
// order, once per contour; a stop while a hook waits ends
// the job with laser and gas off, wherever in the job the hook runs.
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "device/kdevicejournal.h"
#include "device/kheightcontroller.h"
#include "motion/kmotionmanager.h"
#include "plc/kplcjoblink.h"
#include "plc/kplcmanager.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "cutjobfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>

#include <atomic>
#include <memory>

using namespace cutjob;

namespace {

std::atomic<int> g_waitsStarted{0};

// A translation of the job's texts, as a language other than the drawing's
// gives: the stage names are keys and must reach the hooks untranslated.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "KCuttingProcess") != 0 && qstrcmp(context, "KCutter") != 0)
            return QString();
        return QStringLiteral("[tr]") + QString::fromUtf8(source);
    }
};

// What start-up hands the hook actions of the job (the cutter's state, the
// job thread's flag and parameters, its waits and stop).
void linkActionsToJob()
{
    KCutter *cutter = KCutter::instance();
    KCuttingProcess *job = cutter->cuttingProcess();
    KPlcJobLink::Link plc;
    plc.isRunning = [cutter] { return cutter->isRunning(); };
    plc.stopFlag = [job]() -> const std::atomic<bool> * { return job->isRunning() ? &job->stopFlag() : nullptr; };
    plc.params = [job]() -> const KProcessParameterData * { return job->isRunning() ? &job->params() : nullptr; };
    plc.interruptSleep = [cutter](double ms) { cutter->interruptSleep(ms); };
    plc.waitHeightIdle = [cutter] { cutter->waitCHCToIdle(); };
    plc.stopJob = [cutter](const QString &) { QMetaObject::invokeMethod(cutter, "stop", Qt::QueuedConnection); };
    KPlcJobLink::setLink(plc);
}

// A wait that counts its starts and ends on a stop, as the stop-aware waits
// of the catalogue do.
void registerTestActions()
{
    KPLCManager *m = KPLCManager::instance();
    m->registerAction(QStringLiteral("测试等待"), [] {
        return makeCustomAction(
            QStringLiteral("测试等待"),
            [](double v) {
                ++g_waitsStarted;
                KCutter::instance()->interruptSleep(v);
            },
            true);
    });
}

void setHook(const QString &hook, const QList<QPair<QString, double>> &steps)
{
    QList<CustomActionPtr> list;
    for (const auto &s : steps) {
        CustomActionPtr a = KPLCManager::instance()->makeAction(s.first);
        a->param = s.second;
        list << a;
    }
    KPLCManager::instance()->process(hook)->replaceEntries(list);
}

void clearHooks()
{
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
        p->replaceEntries({});
}

// The switches of the watched outputs as the card received them, "10+" for
// output 10 on, "11-" for output 11 off, in the order of the command log.
QStringList outputSwitches(const QStringList &log, const QList<int> &watched)
{
    static const QRegularExpression re(QStringLiteral("\\*GPOUT1=(-?[0-9]+)"));
    QStringList out;
    int last = -1;
    for (const QString &line : log) {
        auto it = re.globalMatch(line);
        while (it.hasNext()) {
            const int word = it.next().captured(1).toInt();
            for (int pin : watched) {
                const bool on = word & (1 << pin);
                const bool was = last >= 0 && (last & (1 << pin));
                if (on != was && (last >= 0 || on))
                    out << QString::number(pin) + (on ? QLatin1Char('+') : QLatin1Char('-'));
            }
            last = word;
        }
    }
    return out;
}

} // namespace

class TestCutJobHooks : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        QVERIFY(startMachine(m_sim, 5));
        setLineSpeed(40);
        KPLCManager::instance()->init(nullptr);
        linkActionsToJob();
        registerTestActions();
    }

    void cleanup()
    {
        clearHooks();
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 0);
        for (int pin : {10, 11, 12})
            KMotionManager::instance()->setOutputPinState(pin, false);
    }

    void hooksAtTheirStages()
    {
        QCOMPARE(KHeightController::instance()->chcType(), QStringLiteral("vxc"));
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 1);
        setHook(QStringLiteral("穿孔前"), {{"打开某个输出口", 10}});
        setHook(QStringLiteral("切割前"), {{"打开某个输出口", 11}, {"延时", 40}});
        setHook(QStringLiteral("切割后设置参数"), {{"关闭某个输出口", 11}, {"关闭某个输出口", 10}});
        setHook(QStringLiteral("切割流程退出"), {{"打开某个输出口", 12}});
        placeJob({square(10, 10, 10), square(40, 10, 10), circle(80, 20, 5)});
        m_sim.clearLog();
        QCOMPARE(runCutJob(), QString());
        const QStringList perContour{"10+", "11+", "11-", "10-"};
        QCOMPARE(outputSwitches(m_sim.commandLog(), {10, 11, 12}), perContour + perContour + perContour + QStringList{"12+"});
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // Every hook of the job's stage group, each holding one recording
    // action: each stage the job passes (the device journal names them in
    // order) runs its hook's action there, once, and every stage is passed,
    // also while the program's texts are translated.
    void everyJobStageRunsItsHook()
    {
        KPLCManager *m = KPLCManager::instance();
        QStringList stages;
        for (const KPLCManager::NodeInfo &n : KPLCManager::treeLayout()) {
            if (!n.isGroup && n.parentName == QStringLiteral("切割流程"))
                stages << n.name;
        }
        QCOMPARE(stages.size(), 20);
        auto recorded = std::make_shared<QStringList>();
        auto mutex = std::make_shared<QMutex>();
        for (const QString &stage : stages) {
            const QString name = QStringLiteral("记录 ") + stage;
            m->registerAction(name, [name, stage, recorded, mutex] {
                return makeCustomAction(
                    name,
                    [stage, recorded, mutex](double) {
                        QMutexLocker lock(mutex.get());
                        recorded->append(stage);
                    },
                    false);
            });
            setHook(stage, {{name, 0}});
        }
        // Three pierce stages with blowing after each, one repeat pass.
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 3);
        setLayerEntry<bool>(&KProcessParameterBase::isPunchAir1, &KProcessParameterBase::setIsPunchAir1, 1, true);
        setLayerEntry<bool>(&KProcessParameterBase::isPunchAir2, &KProcessParameterBase::setIsPunchAir2, 1, true);
        setLayerEntry<bool>(&KProcessParameterBase::isPunchAir3, &KProcessParameterBase::setIsPunchAir3, 1, true);
        KUserSetting *us = KUserSetting::instance();
        us->setRepeateCutCount(1);
        us->setRepeateCutInterval(0);
        us->setIsClearRepeateCounter(true);
        us->setIsRepeateCut(true);
        placeJob({square(10, 10, 10), circle(60, 20, 5)});
        KDeviceJournal::clear();
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        const QString message = runCutJob();
        QCoreApplication::removeTranslator(&translator);
        us->setIsRepeateCut(false);
        setLayerEntry<bool>(&KProcessParameterBase::isPunchAir1, &KProcessParameterBase::setIsPunchAir1, 1, false);
        setLayerEntry<bool>(&KProcessParameterBase::isPunchAir2, &KProcessParameterBase::setIsPunchAir2, 1, false);
        setLayerEntry<bool>(&KProcessParameterBase::isPunchAir3, &KProcessParameterBase::setIsPunchAir3, 1, false);
        QCOMPARE(message, QString());
        QStringList passed;
        for (const QString &e : KDeviceJournal::entries()) {
            if (e.startsWith(QLatin1String("hook ")) && stages.contains(e.mid(5)))
                passed << e.mid(5);
        }
        {
            QMutexLocker lock(mutex.get());
            QCOMPARE(*recorded, passed);
        }
        QStringList missing;
        for (const QString &stage : stages) {
            if (!passed.contains(stage))
                missing << stage;
        }
        QCOMPARE(missing, QStringList());
        // A group runs nothing of its own.
        const int before = recorded->size();
        m->doProcess(QStringLiteral("切割流程"));
        QCOMPARE(recorded->size(), before);
        checkSafeEnd(m_sim);
    }

    void stopInsideHookWait_data()
    {
        QTest::addColumn<QString>("hook");
        QTest::newRow("job entry") << QStringLiteral("切割流程进入");
        QTest::newRow("before piercing") << QStringLiteral("穿孔前");
        QTest::newRow("cut start") << QStringLiteral("切割前");
        QTest::newRow("job exit") << QStringLiteral("切割流程退出");
    }

    void stopInsideHookWait()
    {
        QFETCH(QString, hook);
        setLayerEntry<int>(&KProcessParameterBase::punchLevel, &KProcessParameterBase::setPunchLevel, 1, 1);
        // The hook opens the gas-like output, then waits a minute.
        setHook(hook, {{"打开某个输出口", 11}, {"测试等待", 60000}, {"关闭某个输出口", 11}});
        placeJob({square(10, 10, 10), square(40, 10, 10)});
        KDeviceJournal::clear();
        g_waitsStarted = 0;
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QVERIFY(waitFor([] { return g_waitsStarted.load() > 0; }, 60000));
        cutter->stop();
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QStringLiteral("等待时停止"));
        QVERIFY(waitFor([cutter] { return !cutter->isRunning(); }, 30000));
        QCOMPARE(g_waitsStarted.load(), 1);
        QVERIFY(KDeviceJournal::entries().contains(QStringLiteral("job ended: 等待时停止")));
        checkSafeEnd(m_sim);
        // The next job runs.
        clearHooks();
        QCOMPARE(runCutJob(), QString());
        checkSafeEnd(m_sim);
    }
};

QTEST_MAIN(TestCutJobHooks)
#include "test_cutjobhooks.moc"
