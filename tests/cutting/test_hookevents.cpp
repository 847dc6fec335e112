// The hooks run by the machine's events rather than by a job: a change of
// the input states (on the hook-runner thread, the signalling thread going
// on at once, also while the hook waits), entering and leaving the warning
// state, the configurable actions that run a custom procedure, and the
// cutter's stop task.
#include "cutting/kcutter.h"
#include "device/kconfigacitons.h"
#include "device/kiolinks.h"
#include "device/kwarningmanager.h"
#include "device/kwarningmonitor.h"
#include "motion/kmotionmanager.h"
#include "plc/kplcmanager.h"
#include "settings/kmessageservice.h"
#include "testwait.h"

#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

namespace {

// Hook actions append on whichever thread runs them while the test thread reads, so both lists are
// touched only with mutex held. They grow together, one entry each per hook run.
struct Record
{
    QMutex mutex;
    QStringList stages;
    QList<QThread *> threads;
};

Record &record()
{
    static Record r;
    return r;
}

// Returns a copy made under the lock, so a caller can poll and compare it while a hook thread is
// still appending.
QStringList recorded()
{
    QMutexLocker lock(&record().mutex);
    return record().stages;
}

// Gives the hook one action that records the hook's name and its thread.
void recordHook(const QString &stage)
{
    const QString name = QStringLiteral("记录 ") + stage;
    // The factory captures by value because it stays registered after this function has returned.
    KPLCManager::instance()->registerAction(name, [name, stage] {
        return makeCustomAction(
            name,
            [stage](double) {
                QMutexLocker lock(&record().mutex);
                record().stages << stage;
                record().threads << QThread::currentThread();
            },
            false);
    });
    // Replacing the entries leaves the recording action as the hook's only one, so one run of the
    // hook adds exactly one stage. The stage must name a process the manager knows, as the result
    // is dereferenced at once.
    KPLCManager::instance()->process(stage)->replaceEntries({KPLCManager::instance()->makeAction(name)});
}

} // namespace

class TestHookEvents : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        KPLCManager::instance()->init(nullptr);
        KIOLinks::targets().processes = KPLCManager::instance();
        KIOLinks::targets().cutter = KCutter::instance();
        KCutter::instance()->init();
    }

    void init()
    {
        // Runs before every data row. The processes are emptied before the record is cleared, so a
        // hook filled by an earlier row cannot add to the next row's record.
        for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
            p->replaceEntries({});
        QMutexLocker lock(&record().mutex);
        record().stages.clear();
        record().threads.clear();
    }

    void eventRunsItsHook_data()
    {
        QTest::addColumn<QString>("stage");
        // 1 to 15 is the number of a custom procedure key, 200 stands for the cutter's stop.
        QTest::addColumn<int>("trigger");
        QTest::newRow("custom procedure 1") << QStringLiteral("1号自定义过程") << 1;
        QTest::newRow("custom procedure 15") << QStringLiteral("15号自定义过程") << 15;
        QTest::newRow("stop task") << QStringLiteral("停止") << 200;
    }

    void eventRunsItsHook()
    {
        QFETCH(QString, stage);
        QFETCH(int, trigger);
        recordHook(stage);
        if (trigger >= 1 && trigger <= 15) {
            // The key carries the number at its end while the hook's name carries it in front:
            // trigger 15 presses 自定义过程15 and expects 15号自定义过程. Press and release are both sent,
            // and one entry is expected.
            KConfigAcitons::instance()->doAcitonByKey(QStringLiteral("自定义过程%1").arg(trigger), true);
            KConfigAcitons::instance()->doAcitonByKey(QStringLiteral("自定义过程%1").arg(trigger), false);
        } else if (trigger == 200) {
            KCutter::instance()->stop();
        }
        QVERIFY(waitFor([&] { return !recorded().isEmpty(); }, 30000));
        QCOMPARE(recorded(), QStringList{stage});
    }

    void warningStateHooks_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stage");
        QTest::newRow("a warning stands") << true << QStringLiteral("进入报警状态");
        QTest::newRow("no warning") << false << QStringLiteral("退出报警状态");
    }

    void warningStateHooks()
    {
        QFETCH(bool, present);
        QFETCH(QString, stage);
        // Both hooks record in both rows, so running the wrong one shows up as a wrong first stage
        // instead of as silence.
        recordHook(QStringLiteral("进入报警状态"));
        recordHook(QStringLiteral("退出报警状态"));
        KWarningManager *wm = KWarningManager::instance();
        const bool had = wm->hasWarning();
        wm->setHasWarning(present);
        // Called directly, and the record is read without waiting, so the hook has to be done by
        // the time this returns.
        KWarningMonitor::instance()->reactToWarnings();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and would carry the changed flag into later tests.
        wm->setHasWarning(had);
        QCOMPARE(recorded().value(0), stage);
    }

    void inputChangeRunsOnRunnerThread()
    {
        // The hook holds its thread until released; the signalling thread
        // (here a stand-in for the polling thread) goes on at once.
        QSemaphore release;
        std::atomic<int> started{0};
        // This action refers to the local semaphore and counter, so its runs must be over before
        // the function returns; waitPosted below waits for them.
        KPLCManager::instance()->registerAction(QStringLiteral("输入变化测试"), [&] {
            return makeCustomAction(
                QStringLiteral("输入变化测试"),
                [&](double) {
                    ++started;
                    // The time limit lets the hook's thread go on even if the test fails before it
                    // releases the semaphore.
                    release.tryAcquire(1, 30000);
                },
                false);
        });
        recordHook(QStringLiteral("GPIO输入变化"));
        CustomProcess *hook = KPLCManager::instance()->process(QStringLiteral("GPIO输入变化")).get();
        // Placed ahead of the recording action, so a held hook has not recorded anything yet.
        hook->insertEntry(0, KPLCManager::instance()->makeAction(QStringLiteral("输入变化测试")));
        std::atomic<bool> emitted{false};
        QThread *poller = QThread::create([&] {
            emit KMotionManager::instance()->inputAllStateChanged();
            // The second change comes while the first run may still be held. It must be kept for
            // later, not dropped: two stages are expected at the end.
            emit KMotionManager::instance()->inputAllStateChanged();
            emitted = true;
        });
        poller->start();
        // Both emits have returned while only one run has started, which shows that the signalling
        // thread does not wait for the hook and that the second run does not overlap the first.
        QVERIFY(waitFor([&] { return emitted.load() && started.load() == 1; }, 30000));
        QVERIFY(poller->wait(30000));
        delete poller;
        // One permit for each of the two runs.
        release.release(2);
        QVERIFY(KPLCManager::instance()->waitPosted(30000));
        QCOMPARE(recorded(), (QStringList{"GPIO输入变化", "GPIO输入变化"}));
        QMutexLocker lock(&record().mutex);
        for (QThread *t : record().threads)
            QVERIFY(t != QThread::currentThread());
    }
};

QTEST_MAIN(TestHookEvents)
#include "test_hookevents.moc"
