/*
 * Starts, pauses and stops the machine's job thread, and runs the shorter moves and productions
 * around it. A command typically passes its refusal tests, sets the cutting mode and calls
 * startCuttingThread, which hands the job a snapshot of the parameters. The end of the job comes
 * back as a queued signal to onCuttingThreadFinished, which closes the time record and clears the
 * running state. Return moves, platform moves, stop hooks and the two-platform productions run as
 * pool tasks counted in m_tasks. Stopping is cooperative: stop() raises flags that the job and the
 * tasks poll, so work may still be winding down after it returns.
 */
#include "kcutter.h"

#include "action/kactiondispatch.h"
#include "action/kjobrunning.h"
#include "device/kheightcontroller.h"
#include "device/kwarningmanager.h"
#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "kcuttingmanager.h"
#include "kcuttingprocess.h"
#include "kdoubleinterp.h"
#include "kdoubleplatform.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kautoplcprocess.h"
#include "plc/kplcactions.h"
#include "plc/kplcjoblink.h"
#include "plc/kplcmanager.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QtConcurrent>

#include <cmath>

namespace {
// A return move that has not arrived after this long is given up.
constexpr int kReturnMoveTimeoutMs = 600000;
// The follow-off before a return to zero waits this long for the nozzle to dock.
constexpr int kDockingTimeoutMs = 30000;
// Tag points kept per list.
constexpr int kTagPoints = 20;

// What the hook actions read of the job: the cutter's state and waits, and,
// once the job thread exists, its stop flag and the parameters it took.
void installPlcLink(KCutter *cutter, KCuttingProcess *job)
{
    KPlcJobLink::Link plc;
    plc.isRunning = [cutter] { return cutter->isRunning(); };
    plc.interruptSleep = [cutter](double ms) { cutter->interruptSleep(ms); };
    plc.waitHeightIdle = [cutter] { cutter->waitCHCToIdle(); };
    // Queued, because a hook may ask for the stop from another thread: stop() then runs on the
    // cutter's own thread, and the hook goes on without waiting for it.
    plc.stopJob = [cutter](const QString &) { QMetaObject::invokeMethod(cutter, "stop", Qt::QueuedConnection); };
    if (job) {
        // Both pointers lead into the job object and are handed out only while its thread runs.
        // Between jobs they are null, so a user of the link must test them at each use.
        plc.stopFlag = [job]() -> const std::atomic<bool> * { return job->isRunning() ? &job->stopFlag() : nullptr; };
        plc.params = [job]() -> const KProcessParameterData * { return job->isRunning() ? &job->params() : nullptr; };
    }
    KPlcJobLink::setLink(plc);
}
} // namespace

// The probe stored here calls instance(), so nothing may call it before this constructor has
// returned: it would enter the initialisation of the static a second time.
KCutter::KCutter(QObject *parent)
    : QObject(parent)
{
    // The editing side below asks through this whether a job runs.
    KJobRunning::setProbe([] { return KCutter::instance()->isRunning(); });
    // The record owns the clock, progress and counts; the cutter shows them.
    connect(&m_cutRecord, &KCutTime::softwareRunningTimeChanged, this, &KCutter::softwareRunningTimeChanged);
    connect(&m_cutRecord, &KCutTime::softwareRunningTimeStringChanged, this,
            &KCutter::softwareRunningTimeStringChanged);
    connect(&m_cutRecord, &KCutTime::cutTimeChanged, this, &KCutter::cutTimeChanged);
    connect(&m_cutRecord, &KCutTime::showWorkCutTimeChanged, this, &KCutter::showWorkCutTimeChanged);
    connect(&m_cutRecord, &KCutTime::predictTimeChanged, this, &KCutter::predictTimeChanged);
    connect(&m_cutRecord, &KCutTime::cutCountdownStringChanged, this, &KCutter::cutCountdownStringChanged);
    connect(&m_cutRecord, &KCutTime::cuttingProgressChanged, this, &KCutter::cuttingProgressChanged);
    // The progress moves on the job thread; the marks are counted here.
    connect(&m_cutRecord, &KCutTime::cuttingProgressChanged, this, &KCutter::refreshCutDoneCount,
            Qt::QueuedConnection);
    connect(&m_cutRecord, &KCutTime::isOutofCutTimeAutoPauseChanged, this, &KCutter::isOutofCutTimeAutoPauseChanged);
    connect(&m_cutRecord, &KCutTime::outofCutTimeAutoPauseTypeChanged, this,
            &KCutter::outofCutTimeAutoPauseTypeChanged);
    connect(&m_cutRecord, &KCutTime::planCutCountChanged, this, &KCutter::planCutCountChanged);
    connect(&m_cutRecord, &KCutTime::currentCutCountChanged, this, &KCutter::currentCutCountChanged);
    connect(&m_cutRecord, &KCutTime::cutFinashPlanTypeChanged, this, &KCutter::cutFinashPlanTypeChanged);
    connect(&m_cutRecord, &KCutTime::autoPauseRequested, this, &KCutter::pause);
    // With the default connection type, an emit from another thread is queued to the cutter's
    // thread, so the record is closed there.
    connect(this, &KCutter::notifyEndRecordCutTime, this, &KCutter::endRecordCutTime);
    // The job thread waits until the operator has closed the message.
    connect(this, &KCutter::notifyOutOfCutPlan, this, &KCutter::showPlanReachedMessage,
            Qt::BlockingQueuedConnection);
    // There is no job object yet, so this link has neither stop flag nor parameters.
    // cuttingProcess() installs a fuller one when it creates the job.
    installPlcLink(this, nullptr);
}

// Reached through a blocking queued connection, so notifyOutOfCutPlan must not be emitted from the
// cutter's own thread: it would wait for itself forever.
void KCutter::showPlanReachedMessage()
{
    KMessageService::warning(tr("提示"), tr("已经达到预定切割次数"), KMessageService::Ok);
}

// Raises the manual stop first, so that a return move leaves its polling loop, then gives the pool
// tasks up to 500 waits of 10 ms, about 5 seconds. The job thread is waited for without a limit,
// since deleting a QThread that still runs ends the program.
KCutter::~KCutter()
{
    m_manualStop = true;
    // A return move or stop task still running holds this object.
    for (int i = 0; i < 500 && m_tasks.load() > 0; ++i)
        QThread::msleep(10);
    if (m_process) {
        m_process->setStopFlag(true);
        m_process->wait();
        delete m_process;
    }
}

// Constructed by the first call, and the object then belongs to the calling thread. Queued slots
// are delivered there, so the first call must come from the thread whose event loop should run
// them.
KCutter *KCutter::instance()
{
    static KCutter cutter;
    return &cutter;
}

void KCutter::init()
{
    initHoming();
    // The stored counts and choices, from the working folder; values out of range keep the defaults.
    m_store.read(KCutterStore::fileName());
    m_store.applyTo(m_cutRecord);
    // Any stored value other than 1 falls back to type 0, so a stored 7 gives 0.
    setCutType(m_store.cutType == 1 ? 1 : 0);
    setLaserDelayType(m_store.laserDelayType);
    m_cutRecord.startRunningClock();
    // Under plan type 2 a reached plan forbids cutting through the warning manager.
    connect(&m_cutRecord, &KCutTime::planForbidChanged, this,
            [](bool forbidden) { KWarningManager::instance()->setWarning(QStringLiteral("设定的加工次数已达到"), forbidden); },
            Qt::UniqueConnection);
    // The stored counts were applied before the connection above was made, so a plan that was
    // already reached then is looked up once here.
    if (m_cutRecord.planForbidsCutting())
        KWarningManager::instance()->setWarning(QStringLiteral("设定的加工次数已达到"), true);
    // Every change of the input states runs the input hook. The signal comes
    // from the polling thread (or the GUI thread for alarm-list edits); the
    // hook runs on the hook-runner thread, so polling never waits for it.
    static QMetaObject::Connection inputHook;
    // The static handle is empty only before the first connect. A second init() therefore does not
    // connect again, which would post the input hook twice for each change.
    if (!inputHook)
        inputHook = connect(
            KMotionManager::instance(), &KMotionManager::inputAllStateChanged, this,
            [] { KPLCManager::instance()->postProcess(QStringLiteral("GPIO输入变化")); }, Qt::DirectConnection);
}

// Ends motion before saving: manual moves, then homing, then the job. The counts are taken from
// the record last, so that what the job counted while it wound down is stored too.
void KCutter::deInit()
{
    m_manualStop = true;
    // A homing still running at exit is stopped: its axes stop and nothing is zeroed.
    if (KMotionManager::instance()->homing()) {
        setShouldExitGohome(true);
        KMotionManager::instance()->setHoming(false);
    }
    // At least 10 ms per round and 1000 rounds at most, so about 10 seconds or somewhat more.
    // Events are processed meanwhile because calls queued to this thread would otherwise not be
    // delivered during the wait.
    for (int i = 0; i < 1000 && homingTaskRunning(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    if (m_process && m_process->isRunning()) {
        m_process->setStopFlag(true);
        // Limited to 10 seconds, so that a job slow to end cannot keep the settings below from
        // being written.
        m_process->wait(10000);
    }
    m_store.takeFrom(m_cutRecord);
    m_store.cutType = cutType();
    m_store.laserDelayType = laserDelayType();
    m_store.write(KCutterStore::fileName());
}

// Creates the job object on first use and keeps it for later runs, so the connections are made
// once. Starting a new job means restarting the same QThread, which is why callers test
// isRunning() first.
KCuttingProcess *KCutter::cuttingProcess()
{
    if (!m_process) {
        m_process = new KCuttingProcess;
        connect(m_process, &KCuttingProcess::jobEnded, this, &KCutter::onCuttingThreadFinished, Qt::QueuedConnection);
        // What the job cannot do (nothing to cut, no mark) the operator reads
        // in the error box; the job thread does not wait for it.
        connect(m_process, &KCuttingProcess::notifyErrorPopup, KActionDispatch::instance(),
                &KActionDispatch::errorPopupInformation, Qt::QueuedConnection);
        installPlcLink(this, m_process);
    }
    return m_process;
}

// Sleeps on the calling thread. Only the job thread itself goes through the job's own sleep; other
// callers, such as hooks on a pool thread, get a plain one.
void KCutter::interruptSleep(double ms)
{
    if (m_process && m_process->isRunning() && QThread::currentThread() == m_process) {
        m_process->interruptSleep(ms);
        return;
    }
    // NaN, infinity, zero, negative values and anything from 86400000 ms (24 hours) up return at
    // once without sleeping. The argument is in milliseconds and usleep takes microseconds: 2.5
    // becomes 2500.
    if (std::isfinite(ms) && ms > 0.0 && ms < 86400000.0)
        QThread::usleep(static_cast<unsigned long>(ms * 1000.0));
}

// The refusal covers calls on the cutter's own thread. A call from another thread passes even
// during a job and is queued to the record's thread, so the new count may not be readable yet when
// this returns.
void KCutter::setCurrentCutCount(int count)
{
    // The operator edits or resets the count only while no job runs; the job counts with countCut.
    if (isRunning() && QThread::currentThread() == thread())
        return;
    if (QThread::currentThread() != m_cutRecord.thread()) {
        QMetaObject::invokeMethod(&m_cutRecord, [this, count] { m_cutRecord.setCurrentCutCount(count); },
                                  Qt::QueuedConnection);
        return;
    }
    m_cutRecord.setCurrentCutCount(count);
}

// Unlike the current count, the plan may be changed while a job runs. From another thread the
// change is queued, so it takes effect after this returns.
void KCutter::setPlanCutCount(int count)
{
    if (QThread::currentThread() != m_cutRecord.thread()) {
        QMetaObject::invokeMethod(&m_cutRecord, [this, count] { m_cutRecord.setPlanCutCount(count); },
                                  Qt::QueuedConnection);
        return;
    }
    m_cutRecord.setPlanCutCount(count);
}

void KCutter::setCutFinashPlanType(int type)
{
    if (QThread::currentThread() != m_cutRecord.thread()) {
        QMetaObject::invokeMethod(&m_cutRecord, [this, type] { m_cutRecord.setCutFinashPlanType(type); },
                                  Qt::QueuedConnection);
        return;
    }
    m_cutRecord.setCutFinashPlanType(type);
}

// ---------------------------------------------------------------- job commands

bool KCutter::refuseWhileBusy(const char *command)
{
    // Four states count as busy because none covers the others. A return to zero raises
    // m_returnMoving but not isRunning, and after exitDoublePlatformMode isRunning is already
    // false while the job thread may still be ending.
    const bool busy = isRunning() || m_returnMoving.load() || KMotionManager::instance()->homing()
                      || (m_process && m_process->isRunning());
    if (busy)
        qInfo().noquote() << QStringLiteral("正在加工中，忽略命令: ") + QString::fromLatin1(command);
    return busy;
}

bool KCutter::cutAllowed()
{
    return KWarningManager::instance()->allowAction(0, true);
}

// Two separate tests. A controller that is enabled but not connected is refused with a warning and
// a reconnect, and the operator has to start again even if that succeeds. A connected one, enabled
// or not, must also have finished its return to zero. A disabled and unconnected controller passes
// both.
bool KCutter::heightControllerReady()
{
    KHeightController *chc = KHeightController::instance();
    KUserSetting *s = KUserSetting::instance();
    // A controller the machine is set up with must answer: without it the job would cut without height control.
    if (s->useHeightController() && chc->enable() && chc->ConnTimeOut() <= 0) {
        const QString text = QStringLiteral("调高器未连接，不允许加工!");
        qWarning().noquote() << text;
        emit KDrawingView::instance()->notifyWarning(text, 1);
        chc->reconnect();
        return false;
    }
    if (chc->ConnTimeOut() > 0 && chc->ReturnZeroFinish() == 0) {
        KMessageService::information(QStringLiteral("Varnex"), tr("调高器未回原点，不允许加工!"),
                                     KMessageService::Ok);
        return false;
    }
    return true;
}

// The changed-sort flag being true means that the question is settled. It is set without asking
// when the tips are off or the drawing holds at most two entities: with 2 the start goes on, with
// 3 the operator is asked. Returns false only when the operator cancels.
bool KCutter::askResortBeforeStart()
{
    KUserSetting *s = KUserSetting::instance();
    if (!s->enableSortTips()) {
        s->setIsChangeEntitysReSort(true);
        return true;
    }
    if (s->isChangeEntitysReSort())
        return true;
    if (KDrawingView::instance()->entitiesCount() <= 2) {
        s->setIsChangeEntitysReSort(true);
        return true;
    }
    return resortQuestion();
}

// No raises the flag, so the question is not repeated at the next start. Yes runs the sort and
// leaves the flag to it. Only Cancel gives false, which callers must take as giving up the
// command.
bool KCutter::resortQuestion()
{
    const int answer = KMessageService::warning(tr("确定"),
                                                tr("新增图形, 设置图层可能导致加工次序变化，是否先排序?"),
                                                KMessageService::Yes | KMessageService::No | KMessageService::Cancel,
                                                KMessageService::Yes);
    if (answer == KMessageService::Yes)
        KActionDispatch::instance()->sortCurrentSortType();
    else if (answer == KMessageService::No)
        KUserSetting::instance()->setIsChangeEntitysReSort(true);
    else if (answer == KMessageService::Cancel)
        return false;
    return true;
}

// Returns an empty string when the operator cancels the sort question, in which case no mark is
// made.
QString KCutter::markOncePoint(int index)
{
    KUserSetting *s = KUserSetting::instance();
    // Unlike a job start, a disabled question or an answered one leaves the
    // flag as it is.
    if (s->enableSortTips() && !s->isChangeEntitysReSort()) {
        if (KDrawingView::instance()->entitiesCount() <= 2)
            s->setIsChangeEntitysReSort(true);
        else if (!resortQuestion())
            return QString();
    }
    return KActionDispatch::instance()->markOncePoint(index);
}

void KCutter::runHook(const QString &name)
{
    KPLCManager::instance()->doProcess(name);
}

void KCutter::cut()
{
    // The order matters: a busy machine is refused silently except for the log, before the later
    // tests can show a message or try to reconnect the controller.
    if (refuseWhileBusy("cut") || !cutAllowed() || !heightControllerReady())
        return;
    KUserSetting *s = KUserSetting::instance();
    if (s->isAllowBreakPointCut()
        && !KActionDispatch::instance()->messageBox(QCoreApplication::translate("KCutter", "当前存在断点，是否要重新开始加工？"),
                                                    QStringLiteral("Varnex"), 0))
        return;
    KDocument *doc = KDocument::currentDocument();
    // With "only selected" set, the selection decides, otherwise the whole drawing. Finding
    // nothing to cut does not end the start here: it only releases the craft lock, and the job
    // itself reports it.
    const bool none = !doc || (s->onlyCutSelected() ? doc->selectedCount() == 0 : doc->entities().isEmpty());
    if (none)
        s->setLockCraft(false);
    if (!askResortBeforeStart())
        return;
    // onCuttingThreadFinished leaves VisionPreview in place, so a cut that follows a preview runs
    // in that mode. Other modes are replaced by Cut.
    if (cuttingMode() != CuttingModeType::Cut && cuttingMode() != CuttingModeType::VisionPreview)
        setCuttingMode(CuttingModeType::Cut);
    KCuttingManager::instance()->offsetCoord();
    startRecordCutTime();
    startCuttingThread();
}

// Has two quite different paths. During a two-platform or two-zone production it starts no thread
// and only lifts the pause the production waits on. Otherwise it starts a job in one of the two
// breakpoint modes, chosen by isPunch.
void KCutter::breakPointCut(bool isPunch)
{
    KUserSetting *s = KUserSetting::instance();
    const bool production = (s->isEnableDoublePlace() && s->isDoublePlatformMode())
                            || (s->enableDoubleInterp() && s->isDoubleInterpMode());
    if (production) {
        // The production's own loop continues at its breakpoint once the pause is lifted.
        if (!cutAllowed())
            return;
        // Run before the pause is lifted, so that the waiting production does not go on ahead of
        // the hook.
        runHook(QStringLiteral("继续"));
        if (s->autoModeIsPaused())
            s->setAutoModeIsPaused(false);
        return;
    }
    if (refuseWhileBusy("breakPointCut") || !cutAllowed())
        return;
    runHook(QStringLiteral("继续"));
    s->setIsBreakPointCutPunch(isPunch);
    // The paused run's record goes on, where cut() begins a new one.
    continueRecordCutTime();
    setCuttingMode(isPunch ? CuttingModeType::BreakPointCut : CuttingModeType::NoPunchBreakPointCut);
    startCuttingThread();
}

// isMove chooses between two modes that stop() treats differently: stopping BreakPointLocate
// offers the breakpoint again, stopping BreakPointPause does not.
void KCutter::breakPointLocate(bool isMove)
{
    if (refuseWhileBusy("breakPointLocate") || !cutAllowed())
        return;
    runHook(QStringLiteral("断点定位"));
    setCuttingMode(isMove ? CuttingModeType::BreakPointLocate : CuttingModeType::BreakPointPause);
    startCuttingThread();
}

void KCutter::back()
{
    if (refuseWhileBusy("back") || !cutAllowed())
        return;
    runHook(QStringLiteral("后退"));
    setCuttingMode(CuttingModeType::Back);
    startCuttingThread();
}

void KCutter::front()
{
    if (refuseWhileBusy("front") || !cutAllowed())
        return;
    runHook(QStringLiteral("前进"));
    setCuttingMode(CuttingModeType::Front);
    startCuttingThread();
}

// Does not ask cutAllowed(), so a warning that forbids cutting does not block a run along the
// track. The same holds for runBorder, simulate, autoFindEdge and cutVisionLog.
void KCutter::runTrack()
{
    if (refuseWhileBusy("runTrack"))
        return;
    runHook(QStringLiteral("空走"));
    setCuttingMode(CuttingModeType::RunTrack);
    KCuttingManager::instance()->offsetCoord();
    startRecordCutTime();
    startCuttingThread();
}

void KCutter::runBorder()
{
    if (refuseWhileBusy("runBorder"))
        return;
    runHook(QStringLiteral("走边框"));
    KCuttingManager::instance()->offsetCoord();
    setCuttingMode(CuttingModeType::RunBorder);
    startCuttingThread();
}

// Keeps no time record. pause() ignores this mode, and stop() returns early for it without
// offering a breakpoint.
void KCutter::simulate()
{
    if (refuseWhileBusy("simulate"))
        return;
    runHook(QStringLiteral("模拟"));
    KCuttingManager::instance()->offsetCoord();
    setCuttingMode(CuttingModeType::Simulate);
    startCuttingThread();
}

void KCutter::autoFindEdge()
{
    if (refuseWhileBusy("autoFindEdge"))
        return;
    if (!KUserSetting::instance()->enableFindEdge()) {
        KActionDispatch::instance()->messageBox(QCoreApplication::translate("KCutter", "未启用寻边功能,不允许寻边!"), QStringLiteral("Varnex"), 0);
        return;
    }
    setCuttingMode(CuttingModeType::AutoFindEdge);
    startCuttingThread();
}

void KCutter::ballBarTest()
{
    if (refuseWhileBusy("ballBarTest") || !cutAllowed())
        return;
    setCuttingMode(CuttingModeType::BallBarTest);
    startCuttingThread();
}

// The pattern is put into the drawing before the job starts. The mode has to be set before
// startCuttingThread, which would otherwise remove the entities marked Bit16State.
void KCutter::focusTest()
{
    if (refuseWhileBusy("focusTest") || !cutAllowed())
        return;
    KActionDispatch::instance()->genFocusTestEntitys();
    setCuttingMode(CuttingModeType::FocusTest);
    startCuttingThread();
}

void KCutter::motorInterferer()
{
    if (refuseWhileBusy("motorInterferer") || !cutAllowed())
        return;
    setCuttingMode(CuttingModeType::MotorInterferer);
    startCuttingThread();
}

void KCutter::cutVisionLog()
{
    if (refuseWhileBusy("cutVisionLog"))
        return;
    setCuttingMode(CuttingModeType::CutVisionLog);
    startCuttingThread();
}

void KCutter::diffMeasure()
{
    if (refuseWhileBusy("diffMeasure") || !cutAllowed())
        return;
    // An empty answer to the version query is taken as a card that is not connected. Asked before
    // the question below, so the operator does not confirm a motion that cannot start.
    if (KMotionManager::instance()->getResponse(QStringLiteral("ver")).isEmpty()) {
        qInfo().noquote() << QStringLiteral("板卡没有连接，请检查！");
        return;
    }
    emit KDrawingView::instance()->notifyUpdate();
    if (KMessageService::question(QString(), tr("机床即将开始运动，确定之后开始误差测定 "),
                                  KMessageService::Yes | KMessageService::No, KMessageService::No)
        != KMessageService::Yes)
        return;
    KCuttingManager::instance()->offsetCoord();
    setCuttingMode(CuttingModeType::DiffMeasure);
    startRecordCutTime();
    startCuttingThread();
}

void KCutter::visionPreview()
{
    if (refuseWhileBusy("visionPreview") || !cutAllowed())
        return;
    if (KMotionManager::instance()->getResponse(QStringLiteral("ver")).isEmpty()) {
        qInfo().noquote() << QStringLiteral("板卡没有连接，请检查！");
        return;
    }
    emit KDrawingView::instance()->notifyUpdate();
    if (KMessageService::question(QString(), tr("机床即将开始运动，确定之后开始视觉预览 "),
                                  KMessageService::Yes | KMessageService::No, KMessageService::No)
        != KMessageService::Yes)
        return;
    KCuttingManager::instance()->offsetCoord();
    // Set before the signal on the next line, so that a directly connected slot already finds the
    // preview mode.
    setCuttingMode(CuttingModeType::VisionPreview);
    emit KActionDispatch::instance()->notifyHandleVisionDialog();
    startRecordCutTime();
    startCuttingThread();
}

// The common last step of the single-job commands, which set the mode first. It tests for a
// running job again because message boxes may have stood between the command's own test and this
// point.
void KCutter::startCuttingThread()
{
    KHeightController::instance()->getSetting();
    KCuttingProcess *p = cuttingProcess();
    if (isRunning() || p->isRunning())
        return;
    setIsPaused(false);
    // A new job withdraws the breakpoint offered for the previous one; stop() offers it again if
    // this run is stopped in a mode that allows it.
    KUserSetting::instance()->setIsAllowBreakPointCut(false);
    // Measured paths a previous run added to the drawing are temporary: a job
    // removes them before it starts (here, on the drawing's own thread),
    // except the focus test, which cuts its own pattern.
    if (cuttingMode() != CuttingModeType::FocusTest) {
        if (KDocument *doc = KDocument::currentDocument()) {
            for (const KEntityHandle &e : doc->entities())
                if (e && e->testState(KEntity::Bit16State))
                    doc->removeEntity(e, true);
        }
    }
    // The job reads its own copy of the parameters and curves for its run.
    p->setSnapshot(KProcessParameter::instance()->snapshot(), KCurseManager::instance()->snapshot());
    p->setMode(cuttingMode());
    // Set after the snapshot and mode are in place but before start(), so the job thread finds
    // isRunning true from its first step.
    setIsRunning(true);
    p->start(QThread::InheritPriority);
}

// ---------------------------------------------------------------- pause, stop, end of job

void KCutter::haltCardProgram()
{
    // through the buffer, so that the job's stream cannot follow the halt
    KMotorBuffer::instance()->haltProgram();
}

// The stop hook runs on a pool thread, so stop() does not wait for it. The counter is raised
// before the task is handed over: raised inside it, a task still waiting for a pool thread would
// be overlooked by the destructor.
void KCutter::startStopTask()
{
    ++m_tasks;
    QtConcurrent::run([this] {
        KPLCManager::instance()->doProcess(QStringLiteral("停止"));
        --m_tasks;
    });
}

void KCutter::enterDoubleInterpMode(int mode)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // Modes 0 to 4 are accepted. 3 and 4 also clear the diff-file setting below, and 4 alone is
    // passed to bindProcesses as true.
    if (mode < 0 || mode > 4 || !s->enableDoubleInterp() || s->isDoubleInterpMode())
        return;
    if (refuseWhileBusy("enterDoubleInterpMode") || !cutAllowed())
        return;
    if (!mm->connectState() || mm->homing())
        return;
    KDoubleInterp *d = KDoubleInterp::instance();
    // Must come before the X axis index is set to 0 further down, or the operator's own choice
    // would be lost.
    d->saveIndexes(s->currentXAxisIndex(), s->currentPlatformIndex());
    d->beginProduction();
    // A one-zone run cuts the drawings in the documents as they are.
    if (mode == 3 || mode == 4) {
        // Stored before it is cleared on the next line, so the former value remains known.
        d->saveDiffFile(s->isDoublePlatformDiffFile());
        s->setIsDoublePlatformDiffFile(false);
    }
    // The second X axis's document is in front while it is chosen: the
    // production starts from the first one's, so that platform A's thread
    // gets the current document.
    if (s->currentXAxisIndex() == 1) {
        KActionDispatch::instance()->switchDocument();
        s->setCurrentXAxisIndex(0);
        KActionDispatch::instance()->doubleInterpSelectCoord(true);
    }
    d->bindProcesses(mode == 4);
    startRecordCutTime();
    ++m_tasks;
    QtConcurrent::run([this, d, mode] {
        d->runProduction(mode);
        // Posted to the cutter's thread while the task still counts in m_tasks, so the destructor
        // cannot have passed its wait normally when this object is used here.
        QMetaObject::invokeMethod(this, [this] { endRecordCutTime(); }, Qt::QueuedConnection);
        --m_tasks;
    });
}

bool KCutter::doublePlatformRuns()
{
    const KUserSetting *s = KUserSetting::instance();
    return s->isEnableDoublePlace() && s->isDoublePlatformMode();
}

void KCutter::enterDoublePlatformMode()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    if (!s->isEnableDoublePlace() || s->isDoublePlatformMode())
        return;
    if (refuseWhileBusy("enterDoublePlatformMode") || !cutAllowed())
        return;
    if (!mm->connectState() || mm->homing())
        return;
    // Raised before isRunning, so that code reacting to the running state already sees a
    // production and takes that branch in pause() and stop().
    s->setIsDoublePlatformMode(true);
    setIsRunning(true);
    const bool b = s->currentPlatformIndex() != 0;
    KActionDispatch::instance()->doublePlatformSelectCoord(b ? s->platformBFilePath() : s->platformAFilePath(),
                                                           b ? s->platformBCsType() : s->platformACsType());
    // exitDoublePlatformMode leaves the stopped flag raised to end the programs, so a new
    // production has to clear it before its task starts.
    s->setAutoModeIsStoped(false);
    s->setAutoModeIsPaused(false);
    KViewDispatch::instance()->setReadOnlyView(true);
    startRecordCutTime();
    ++m_tasks;
    QtConcurrent::run([this] {
        KDoublePlatform::instance()->runDoublePlatformMode();
        --m_tasks;
    });
}

// Clears the mode as well as raising the stopped flag, so a job still ending is handled by
// onCuttingThreadFinished as an ordinary one. Until its thread has ended, refuseWhileBusy still
// refuses new commands.
void KCutter::exitDoublePlatformMode()
{
    KUserSetting *s = KUserSetting::instance();
    s->setIsDoublePlatformMode(false);
    s->setAutoModeIsStoped(true);
    setCuttingMode(CuttingModeType::Idle);
    setIsRunning(false);
    endRecordCutTime();
}

// Starts one job inside a production, without asking the operator anything. It tests the thread
// and not isRunning, which a platform production keeps raised between its jobs. False means the
// previous job has not ended and nothing was changed.
bool KCutter::startProductionJob(CuttingModeType::Type mode)
{
    KCuttingProcess *p = cuttingProcess();
    if (p->isRunning())
        return false;
    KHeightController::instance()->getSetting();
    setCuttingMode(mode);
    setIsPaused(false);
    KUserSetting::instance()->setIsAllowBreakPointCut(false);
    if (KDocument *doc = KDocument::currentDocument()) {
        for (const KEntityHandle &e : doc->entities())
            if (e && e->testState(KEntity::Bit16State))
                doc->removeEntity(e, true);
    }
    // Only a fresh cut calls offsetCoord(); the other modes start without it, just as
    // breakPointCut() does.
    if (mode == CuttingModeType::Cut)
        KCuttingManager::instance()->offsetCoord();
    p->setSnapshot(KProcessParameter::instance()->snapshot(), KCurseManager::instance()->snapshot());
    p->setMode(mode);
    setIsRunning(true);
    p->start(QThread::InheritPriority);
    return true;
}

void KCutter::exitDoubleInterpMode()
{
    // The production's task ends the mode once both platforms have stopped.
    KDoubleInterp::instance()->stop();
}

// Pausing ends the job thread instead of suspending it. The card is halted, the job's stop flag
// raised, and the breakpoint is located once the thread has ended; a later breakpoint cut is a new
// run from there. Both production modes also keep their own loop waiting.
void KCutter::pause()
{
    qInfo().noquote() << QStringLiteral("暂停");
    if (doublePlatformRuns()) {
        // The platform's job stops at its breakpoint; its program continues
        // it once a breakpoint cut lifts the pause.
        if (!m_process || !m_process->isRunning())
            return;
        setIsPaused(true);
        KUserSetting::instance()->setAutoModeIsPaused(true);
        haltCardProgram();
        m_process->setStopFlag(true);
        m_locateBreakPointOnFinish = true;
        runHook(QStringLiteral("暂停"));
        return;
    }
    if (KDoubleInterpZoneRunner::productionRuns()) {
        // Both zone threads stop at their breakpoints; the zone runs wait
        // until a breakpoint cut lifts the pause.
        setIsPaused(true);
        KDoubleInterp::instance()->pause();
        runHook(QStringLiteral("暂停"));
        return;
    }
    // A simulation cannot be paused, and without a running job there is nothing to do. Returning
    // here also keeps isPaused from being raised with no run to lift it.
    if (cuttingMode() == CuttingModeType::Simulate || !isRunning() || !m_process || !m_process->isRunning())
        return;
    setIsPaused(true);
    haltCardProgram();
    m_process->setStopFlag(true);
    // May follow the stop flag because onCuttingThreadFinished, which reads it, is queued to the
    // cutter's thread and cannot run there before this call goes back to the event loop.
    m_locateBreakPointOnFinish = true;
    runHook(QStringLiteral("暂停"));
}

// Raises the stop flags of programs, scripts, waits, calibration and manual moves first, whatever
// the state. After that it takes one of several ends: two-zone production, homing, running job or
// idle machine.
void KCutter::stop()
{
    qInfo().noquote() << QStringLiteral("停止");
    // The automation programs end first: a cut step whose job this stop
    // ends must not go on to the program's next step.
    KAutoPLCProcess::stopRuns();
    setStopJavaScript(true);
    m_headWaitStop = true;
    KPlcActions::interruptWaits();
    m_calibrationStop = true;
    // Manual moves (return moves) end at their next poll.
    m_manualStop = true;
    KUserSetting *s = KUserSetting::instance();
    if (KDoubleInterpZoneRunner::productionRuns()) {
        // The production's task ends the mode once both platforms stopped.
        // Its zones are not continued from a breakpoint: a later start cuts
        // them afresh, so none is offered.
        setIsPaused(false);
        KDoubleInterp::instance()->stop();
        if (s->isCutCube())
            KMotionManager::instance()->getResponse(QStringLiteral("#%1J/").arg(s->wAxisMainMoterNum()));
        if (m_process)
            m_process->setStopFlag(true);
        startStopTask();
        s->setAutoModeIsPaused(false);
        s->setIsAllowBreakPointCut(false);
        return;
    }
    if (doublePlatformRuns()) {
        // Both platform programs end at their next check; a platform's job
        // ends now.
        s->setAutoModeIsPaused(false);
        haltCardProgram();
        if (m_process)
            m_process->setStopFlag(true);
        // Leaves isRunning false and the mode Idle, so unless a homing is on, the code below goes
        // through to its last part, which stops both axes and runs the stop hook.
        exitDoublePlatformMode();
    }
    KMotionManager *mm = KMotionManager::instance();
    if (s->isCutCube())
        mm->getResponse(QStringLiteral("#%1J/").arg(s->wAxisMainMoterNum()));
    // During homing the stop is left to searchHome(); the halt and the axis stops below are not
    // sent from here.
    if (mm->homing()) {
        searchHome();
        return;
    }
    haltCardProgram();
    // A return to a tag point also raises isRunning. It ends through m_manualStop, and since its
    // mode is not in the list below, it offers no breakpoint.
    if (isRunning() || mm->homing()) {
        setIsPaused(false);
        if (m_process)
            m_process->setStopFlag(true);
        startStopTask();
        // Read now, because onCuttingThreadFinished sets the mode back to Idle once the job has
        // ended.
        const int mode = cuttingMode();
        if (mode == CuttingModeType::Simulate)
            return;
        if (mode == CuttingModeType::Cut || mode == CuttingModeType::BreakPointCut || mode == CuttingModeType::RunTrack
            || mode == CuttingModeType::Front || mode == CuttingModeType::Back
            || mode == CuttingModeType::BreakPointLocate) {
            // Allowed at once, and remembered in canBreakPoint as well: the next return move
            // offers the breakpoint again when it ends and then clears the mark.
            s->setIsAllowBreakPointCut(true);
            setCanBreakPoint(true);
        }
        s->setVisibleJogTips(false);
        return;
    }
    // No job is left that would end on a flag, so the outputs are closed and the two main axes
    // stopped directly.
    setIsPaused(false);
    mm->getResponse(QStringLiteral("SPWM CLOSE"));
    mm->getResponse(QStringLiteral("SPWM2 CLOSE"));
    mm->safeStopMoving(s->xAxisMainMoterNum(), 1, 10.0);
    mm->safeStopMoving(s->yAxisMainMoterNum(), 1, 10.0);
    startStopTask();
}

void KCutter::resume()
{
    qInfo().noquote() << QStringLiteral("继续错误");
}

// Runs on the cutter's thread after each job. An empty message means the job completed, any other
// text is the reason it did not. A platform production takes the short path and keeps its mode and
// running state for the next job.
void KCutter::onCuttingThreadFinished(const QString &message)
{
    // The signal is sent while the thread may still be finishing. After this wait the job object
    // can be used from here, as the breakpoint search below does.
    if (m_process)
        m_process->wait();
    // A job that ended on a thrown text (a stop, a refused interpolation, a
    // card fault) did not complete: say why instead of "完成".
    if (message.isEmpty())
        qInfo().noquote() << tr("完成");
    else
        qWarning().noquote() << tr("切割未完成：%1").arg(message);
    KUserSetting *s = KUserSetting::instance();
    if (doublePlatformRuns()) {
        // The production keeps isRunning and the mode; a paused job leaves
        // its breakpoint for the platform program's continuation.
        if (m_locateBreakPointOnFinish) {
            m_locateBreakPointOnFinish = false;
            try {
                if (m_process)
                    m_process->breakPointLocate(false);
            } catch (const QString &text) {
                qInfo().noquote() << text;
            }
        }
        KHeightController *chc = KHeightController::instance();
        if (chc->isActive())
            chc->followOff(s->chcJumpSpeed());
        emit jobEnded(message);
        return;
    }
    s->setVisibleJogTips(false);
    if (cuttingMode() != CuttingModeType::VisionPreview && cuttingMode() != CuttingModeType::Idle)
        setCuttingMode(CuttingModeType::Idle);
    endRecordCutTime();
    if (m_locateBreakPointOnFinish) {
        m_locateBreakPointOnFinish = false;
        // The paused job's breakpoint, located on the queue without moving
        // the head (the job thread has ended, so this thread may use it). A
        // text it throws (a queue still computing when the stop came) is
        // logged.
        try {
            if (m_process)
                m_process->breakPointLocate(false);
        } catch (const QString &text) {
            qInfo().noquote() << text;
        }
    }
    // Cleared only after the breakpoint is located, so slots on isRunningChanged find the queue
    // settled.
    setIsRunning(false);
    refreshCutDoneCount();
    KHeightController *chc = KHeightController::instance();
    if (chc->isActive() && !KActionDispatch::instance()->isHandVisioning())
        chc->followOff(s->chcJumpSpeed());
    // Last, so that listeners find the machine idle. In a platform production the same signal
    // comes with isRunning still raised.
    emit jobEnded(message);
}

// Counts anew from the marks, so the number also falls when marks are removed. A group adds its
// done contours and not itself: with two of three done it adds 2. A group on layer 0 is passed
// over with its contents. The signal goes out only when the number changed.
void KCutter::refreshCutDoneCount()
{
    int n = 0;
    if (KDocument *doc = KDocument::currentDocument()) {
        // As the drawing view counts the contours to cut: layer 0 is not
        // cut, a group counts the contours it holds.
        for (const KEntityHandle &e : doc->entities()) {
            if (!e || e->layer() == 0)
                continue;
            if (e->type() == GROUP) {
                for (const KEntityHandle &piece : flattenEntity(e, false, false))
                    n += piece && piece->testState(KEntity::CutDoneState) ? 1 : 0;
            } else if (e->testState(KEntity::CutDoneState)) {
                ++n;
            }
        }
    }
    if (n == m_cutDoneCount)
        return;
    m_cutDoneCount = n;
    emit cutDoneCountChanged();
}

// When the record signals changed progress, the connection made in the constructor also leads to
// refreshCutDoneCount.
void KCutter::computeCuttingProgress()
{
    m_cutRecord.computeCuttingProgress(KCutPathQuene::instance()->cuttingProgress());
}

// ---------------------------------------------------------------- return moves

void KCutter::returnZeroPoint()
{
    runHook(QStringLiteral("回零"));
    runReturnMove(true);
}

// Moves one platform to its work (0), load (1) or unload (2) point. Index 0 is platform A on the Y
// motor, any other index platform B on the platform motor: index 1 with type 2 goes to
// platformBUnLoadPoint. The type is tested first because it indexes the table below.
void KCutter::toPlatformPoint(int platformIndex, int pointType)
{
    if (pointType < 0 || pointType > 2 || refuseWhileBusy("toPlatformPoint"))
        return;
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    const bool b = platformIndex != 0;
    const int motor = b ? s->yPlatformAxisMainMoterNum() : s->yAxisMainMoterNum();
    const double points[3] = {b ? s->platformBWorkPoint() : s->platformAWorkPoint(),
                              b ? s->platformBLoadPoint() : s->platformALoadPoint(),
                              b ? s->platformBUnLoadPoint() : s->platformAUnLoadPoint()};
    const double target = points[pointType];
    // A motor number below 1 means that the axis does not exist, and a target that is not finite
    // must not reach the card.
    if (motor < 1 || !std::isfinite(target)) {
        qWarning().noquote() << QStringLiteral("平台点无效");
        return;
    }
    mm->setAxisJogSpeed(mm->getXAxisNum(), s->jogSpeedX());
    mm->setAxisJogSpeed(mm->getZAxisNum(), s->jogSpeedZ());
    mm->setAxisJogSpeed(mm->getWAxisNum(), s->jogSpeedW());
    mm->setAxisJogAcc(mm->getXAxisNum(), s->jogSpeedX(), s->jogAccX());
    mm->setAxisJogAcc(mm->getZAxisNum(), s->jogSpeedZ(), s->jogAcc());
    mm->setAxisJogAcc(mm->getWAxisNum(), s->jogSpeedW(), s->jogAcc());
    for (int m : {s->yAxisMainMoterNum(), s->yPlatformAxisMainMoterNum()}) {
        if (m < 1)
            continue;
        mm->setAxisJogSpeed(m, s->jogSpeedY());
        mm->setAxisJogAcc(m, s->jogSpeedY(), s->jogAccY());
    }
    ++m_tasks;
    QtConcurrent::run([this, mm, s, motor, target, b, pointType] {
        m_manualStop = false;
        // The platform's state is written only after the axis has arrived. A refused or stopped
        // move keeps the former state.
        if (mm->moveTo(motor, target, true) && mm->waitAxis(motor, m_manualStop)) {
            if (b)
                s->setCurrentPlatformBState(pointType);
            else
                s->setCurrentPlatformAState(pointType);
        }
        --m_tasks;
    });
}

void KCutter::returnTagPoint()
{
    returnTagPoint(KUserSetting::instance()->tagType());
}

void KCutter::returnTagPoint(int tagType)
{
    if (refuseWhileBusy("returnTagPoint"))
        return;
    // Stored as a setting because returnMoveBody reads the index back on its pool thread; it is
    // also there that the range is tested.
    KUserSetting::instance()->setParamTagType(tagType);
    runReturnMove(false);
}

// Gives exactly 20 values, so an index from 0 to 19 can be read whatever was stored: a list of 3
// gets 17 zeros, a list of 25 loses its last 5. A point that was never stored is therefore read as
// 0.
QList<double> KCutter::paddedTagList(const QList<double> &list)
{
    QList<double> out = list.mid(0, kTagPoints);
    while (out.size() < kTagPoints)
        out.append(0.0);
    return out;
}

// Starts the return on a pool thread. The exchange tests and claims m_returnMoving in one step, so
// of two calls at the same moment only one starts a move.
void KCutter::runReturnMove(bool toZero)
{
    if (m_returnMoving.exchange(true)) {
        qInfo().noquote() << QStringLiteral("返回运动进行中");
        // A refused return to zero releases the jog lock too, just as a finished one does.
        if (toZero)
            setGoHomeDisableJog(false);
        return;
    }
    // Cleared at each move's start, set by stop.
    m_manualStop = false;
    if (!toZero)
        setIsRunning(true);
    ++m_tasks;
    QtConcurrent::run([this, toZero] {
        // It catches the texts it throws, so the steps below also follow a refused or stopped
        // move.
        returnMoveBody(toZero);
        KUserSetting *s = KUserSetting::instance();
        if (canBreakPoint()) {
            s->setIsAllowBreakPointCut(true);
            setCanBreakPoint(false);
        }
        if (toZero)
            setGoHomeDisableJog(false);
        else
            setIsRunning(false);
        // Cleared before the counter drops. The counter has to go last, since the destructor may
        // go on as soon as it reaches zero.
        m_returnMoving = false;
        --m_tasks;
    });
}

// Runs on a pool thread and polls until the axes arrive. Texts are thrown as QString to leave from
// any depth and are caught at the end. The target is tested in full before moveToXY, so a refused
// one does not move the head.
void KCutter::returnMoveBody(bool toZero)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    KDeviceConfig *dc = KDeviceConfig::instance();
    try {
        if (toZero) {
            // The nozzle docks before the head travels.
            KHeightController *chc = KHeightController::instance();
            // Only the lowest bit is tested. With it set, the wait ends when the controller
            // becomes inactive or reports docking, whichever comes first; a stop or 30 seconds
            // without either gives up the whole return.
            if (chc->CuttingInPlaceSignal() & 1) {
                chc->followOff(s->chcJumpSpeed());
                QElapsedTimer t;
                t.start();
                while (chc->isActive() && !chc->getStatus().DockingFinish) {
                    if (m_manualStop.load())
                        throw tr("切割停止：关跟随等待到位时停止");
                    if (t.elapsed() > kDockingTimeoutMs)
                        throw tr("关跟随等待到位超时");
                    QThread::msleep(20);
                }
            }
        }
        KMotorBuffer::instance()->setCoordinateSystem(false);
        // Written with six fixed decimals, so 2.5 becomes 2.500000 and no value reaches the card
        // in exponent form.
        mm->getResponse(QStringLiteral("G15X%1Y%2").arg(s->jogLowFreqX(), 0, 'f', 6).arg(s->jogLowFreqY(), 0, 'f', 6));
        mm->getResponse(QStringLiteral("G14X%1Y%2").arg(s->jogAccX(), 0, 'f', 6).arg(s->jogAccY(), 0, 'f', 6));
        // The speeds are cut to whole numbers, not rounded: 149.9 is sent as 149.
        mm->setJogSpeed(int(s->jogSpeedX()), int(s->jogSpeedY()), int(s->jogSpeedZ()), int(s->jogSpeedW()));
        // The move drives the current axes (second gantry or platform when selected): the
        // acceleration, the polls and the stop go to the same motors.
        const int xMotor = mm->getXAxisNum();
        const int yMotor = mm->getYAxisNum();
        for (int m : {xMotor, yMotor}) {
            // The numbers are joined into one name: motor 3 gives I321=200 here and I322=200 on
            // the next line.
            mm->getResponse(QStringLiteral("I%1%2=%3").arg(m).arg(21).arg(200));
            mm->getResponse(QStringLiteral("I%1%2=%3").arg(m).arg(22).arg(200));
        }
        // The relative zero is the target unless a tag point replaces it below.
        QPointF target = s->currentRelativeZero();
        if (!toZero) {
            const int i = s->paramTagType();
            if (i < 0 || i >= kTagPoints)
                throw tr("标记点序号无效");
            target = QPointF(paddedTagList(s->tagPointX()).at(i), paddedTagList(s->tagPointY()).at(i));
        }
        // The only test of the target when the software limits are switched off.
        if (!std::isfinite(target.x()) || !std::isfinite(target.y()))
            throw tr("返回点 超出切割范围，无法返回！");
        // The second X axis and the second platform have limits of their own. Taking the smaller
        // and larger of each pair lets the limits stand in either order, ends included: with left
        // 3000 and right 0, a target of 1500 passes and 3001 is refused.
        if (s->softwareLimitation()) {
            const bool x2 = s->currentXAxisIndex() != 0, y2 = s->currentPlatformIndex() != 0;
            const double l = x2 ? dc->cutRangeLeft2() : dc->cutRangeLeft();
            const double r = x2 ? dc->cutRangeRight2() : dc->cutRangeRight();
            const double t = y2 ? dc->cutRangeTop2() : dc->cutRangeTop();
            const double b = y2 ? dc->cutRangeBottom2() : dc->cutRangeBottom();
            const bool inX = target.x() >= std::min(l, r) && target.x() <= std::max(l, r);
            const bool inY = target.y() >= std::min(t, b) && target.y() <= std::max(t, b);
            if (!inX || !inY) {
                emit KActionDispatch::instance()->notifyWarningSoftLimit();
                throw tr("返回点 超出切割范围，无法返回！");
            }
        }
        s->setVisibleJogTips(true);
        mm->moveToXY(target, true);
        QElapsedTimer t;
        t.start();
        for (;;) {
            // Both motors have to answer 1; motor 1 is asked with M105. The 05 is passed as text
            // because a number would lose its zero. An empty answer counts as not arrived, so the
            // loop goes on to the tests below.
            if (mm->getResponse(QStringLiteral("M%1%2").arg(xMotor).arg(QStringLiteral("05"))) == QLatin1String("1")
                && mm->getResponse(QStringLiteral("M%1%2").arg(yMotor).arg(QStringLiteral("05"))) == QLatin1String("1"))
                break;
            // Its own stop only: the stop request of an automatic production
            // stays with the production.
            const bool stopped = m_manualStop.load();
            const bool lost = !mm->connectState();
            const bool late = t.elapsed() > kReturnMoveTimeoutMs;
            if (stopped || lost || late) {
                // Stops the same two motors that were polled. A requested stop gets no message,
                // and a lost connection is named before a timeout if both hold.
                mm->getResponse(QStringLiteral("#%1JS").arg(xMotor));
                mm->getResponse(QStringLiteral("#%1JS").arg(yMotor));
                if (lost)
                    qWarning().noquote() << tr("返回时板卡连接断开");
                else if (late)
                    qWarning().noquote() << tr("返回超时");
                break;
            }
            // A stop is noticed at the next round, so the axes may travel on for up to about 200
            // ms plus the time of the queries.
            QThread::msleep(200);
        }
        // Reached after an arrival and also after a stop, a lost card or a timeout. The craft lock
        // is released only on this path; a return refused by a thrown text keeps it.
        s->setVisibleJogTips(false);
        if (toZero)
            s->setToZeroPointing(false);
        s->setLockCraft(false);
    } catch (const QString &text) {
        qInfo().noquote() << text;
        s->setVisibleJogTips(false);
        if (toZero)
            s->setToZeroPointing(false);
    }
}

// Generates setters for atomic members. exchange returns the former value in the same step as
// storing the new one, so two threads setting the same value cause one signal. It is emitted on
// the calling thread, which may be a pool thread.
#define VX_CUTTER_SETTER(Type, name, Name)                                                                             \
    void KCutter::set##Name(Type value)                                                                                \
    {                                                                                                                  \
        if (m_##name.exchange(value) != value)                                                                         \
            emit name##Changed();                                                                                      \
    }

VX_CUTTER_SETTER(int, cutType, CutType)
VX_CUTTER_SETTER(int, laserDelayType, LaserDelayType)
VX_CUTTER_SETTER(bool, isRunTrack, IsRunTrack)
VX_CUTTER_SETTER(bool, firstPointOnece, FirstPointOnece)
VX_CUTTER_SETTER(bool, hlxlFixHeightCut, HlxlFixHeightCut)
VX_CUTTER_SETTER(bool, isPaused, IsPaused)
VX_CUTTER_SETTER(bool, canBreakPoint, CanBreakPoint)
VX_CUTTER_SETTER(bool, stopJavaScript, StopJavaScript)
VX_CUTTER_SETTER(bool, goHomeDisableJog, GoHomeDisableJog)
VX_CUTTER_SETTER(bool, stepping, Stepping)
#undef VX_CUTTER_SETTER

void KCutter::setCuttingMode(CuttingModeType::Type mode)
{
    if (m_cuttingMode.exchange(mode) == mode)
        return;
    emit cuttingModeChanged();
}

void KCutter::setIsRunning(bool running)
{
    // Set from the cutter's thread and, at the end of a tag return, from a pool thread, so the
    // comparison and the store have to be one step.
    if (m_isRunning.exchange(running) == running)
        return;
    emit isRunningChanged();
}

