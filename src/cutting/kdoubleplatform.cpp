/*
 * Runs two platforms that take turns under one cutting head. Each platform has a thread that
 * repeats load, cut and unload, and the state kept in the user settings selects the next step.
 * That state changes only when movePlatformToPoint reports an arrival, so the moves drive the
 * cycle. The threads share the head through m_head, which is held from before the drawing is
 * selected until the job and its continuations end. Waits are cut into short sleeps that poll a
 * stop test, so a stop request ends them early.
 */
#include "kdoubleplatform.h"

#include "kcutter.h"
#include "kcuttingprocess.h"

#include "action/kactiondispatch.h"
#include "device/kheightcontroller.h"
#include "motion/kmotionmanager.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr int kInputPollMs = 30;
constexpr int kPollMs = 100;

// Sleeps in slices of 10 ms and tests stop before each one. With ms = 30 it tests at 0, 10 and 20
// and once more after the last sleep, so a stop raised during that sleep is still reported.
bool stoppedWithin(int ms, const KDoublePlatform::StopTest &stop)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (stop())
            return true;
        QThread::msleep(10);
    }
    return stop();
}

// Runs f on the thread of the object and returns when it is done.
template <typename F>
void onThreadOf(QObject *o, F f)
{
    // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
    // Because the call blocks, f may safely capture the caller's locals by reference.
    if (QThread::currentThread() == o->thread())
        f();
    else
        QMetaObject::invokeMethod(o, f, Qt::BlockingQueuedConnection);
}

// Starts the cutter's cutting thread in the mode and waits for its end; a
// stop of the production stops the job.
void runCuttingThread(CuttingModeType::Type mode, const KDoublePlatform::StopTest &stop)
{
    KCutter *cutter = KCutter::instance();
    bool started = false;
    onThreadOf(cutter, [cutter, mode, &started] { started = cutter->startProductionJob(mode); });
    if (!started)
        return;
    KCuttingProcess *p = cutter->cuttingProcess();
    bool stopSent = false;
    while (!p->wait(kPollMs)) {
        // The wait goes on after a stop: the flag is set once, and the function still returns only
        // when the cutting thread has ended.
        if (stop() && !stopSent) {
            p->setStopFlag(true);
            stopSent = true;
        }
    }
    // The cutter's end-of-job handler runs on its thread; wait for it.
    onThreadOf(cutter, [] {});
}

QString platformName(int platform)
{
    return platform == 0 ? QStringLiteral("平台A") : QStringLiteral("平台B");
}

} // namespace

KDoublePlatform *KDoublePlatform::instance()
{
    static KDoublePlatform *p = new KDoublePlatform;
    return p;
}

bool KDoublePlatform::stopRequested()
{
    return KUserSetting::instance()->autoModeIsStoped();
}

void KDoublePlatform::runCutterJob(const StopTest &stop)
{
    if (stop())
        return;
    if (stoppedWithin(200, stop))
        return;
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    // Cuts again after each manual correction. The loop ends when a run finishes with no hand
    // correction pending, with vision disabled, or on a stop.
    for (;;) {
        runCuttingThread(CuttingModeType::Cut, stop);
        if (stop() || !s->isEnableVision() || !KActionDispatch::instance()->isHandVisioning())
            break;
        // The operator corrects the marks by hand, then asks to go on.
        cutter->setCuttingMode(CuttingModeType::Idle);
        while (!s->doublePlatformIsContinueVision()) {
            if (stoppedWithin(kPollMs, stop))
                return;
        }
        // Consumes the request, so another correction round waits for a new one instead of passing
        // at once.
        s->setDoublePlatformIsContinueVision(false);
    }
    cutter->setCuttingMode(CuttingModeType::Idle);
}

void KDoublePlatform::resumeCutterAfterPause(const StopTest &stop)
{
    if (stop())
        return;
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    // The outer loop is needed because a continued job can be paused again; each pass waits for
    // the pause to end, then cuts on from the breakpoint. Without a pause it only sets the mode to
    // idle.
    while (s->autoModeIsPaused()) {
        cutter->setCuttingMode(CuttingModeType::Idle);
        while (s->autoModeIsPaused()) {
            if (stoppedWithin(kPollMs, stop))
                return;
        }
        if (stop())
            break;
        runCuttingThread(CuttingModeType::BreakPointCut, stop);
    }
    cutter->setCuttingMode(CuttingModeType::Idle);
}

bool KDoublePlatform::waitInputLevel(int pin, bool level, const StopTest &stop, const QString &text)
{
    if (stop())
        return false;
    qInfo().noquote() << text;
    KMotionManager *mm = KMotionManager::instance();
    // A pin outside 0 to 31 is never read, so the wait then ends only on a stop, with false.
    const bool known = pin >= 0 && pin < 32;
    for (;;) {
        if (known && mm->getInputPinState(pin) == level) {
            emit KDrawingView::instance()->notifyDrawInfo(
                QCoreApplication::translate("KDoublePlatform", "等待到输入口%1信号, %2完成").arg(pin).arg(text));
            return true;
        }
        if (stoppedWithin(kInputPollMs, stop))
            return false;
    }
}

void KDoublePlatform::movePlatformToPoint(int platform, int pointType, const StopTest &stop)
{
    if (stop() || pointType < 0 || pointType > 2)
        return;
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // Any platform number other than 0 means platform B.
    const bool b = platform != 0;
    const int motor = b ? s->yPlatformAxisMainMoterNum() : s->yAxisMainMoterNum();
    // Indexed by pointType: 0 work, 1 load, 2 unload. The same numbers are stored as the
    // platform's state.
    const double points[3] = {b ? s->platformBWorkPoint() : s->platformAWorkPoint(),
                              b ? s->platformBLoadPoint() : s->platformALoadPoint(),
                              b ? s->platformBUnLoadPoint() : s->platformAUnLoadPoint()};
    const double target = points[pointType];
    if (!std::isfinite(target))
        return;
    mm->setAxisJogSpeed(motor, s->jogSpeedY());
    mm->setAxisJogAcc(motor, s->jogSpeedY(), s->jogAccY());
    if (!mm->moveTo(motor, target, true))
        return;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> done{false};
    // The wait's own flag follows the production's stop.
    std::thread follow([&] {
        while (!done.load()) {
            if (stop())
                stopFlag = true;
            QThread::msleep(20);
        }
    });
    const bool arrived = mm->waitAxis(motor, stopFlag);
    // Must be set before the join, since the follower thread loops until it sees it.
    done = true;
    follow.join();
    if (!arrived)
        return;
    // Recorded only after arrival. A move that was refused or interrupted leaves the previous
    // state in place.
    if (b)
        s->setCurrentPlatformBState(pointType);
    else
        s->setCurrentPlatformAState(pointType);
}

void KDoublePlatform::runPlatformSequence(int platform)
{
    KUserSetting *s = KUserSetting::instance();
    KPLCManager *hooks = KPLCManager::instance();
    const StopTest stop = [] { return stopRequested(); };
    const QString name = platformName(platform);
    const bool b = platform != 0;
    // The process name is the platform name plus the stage, for example 平台A上料前, so both parts must
    // match the names the PLC manager is given.
    auto hook = [&](const char *stage) { hooks->doProcess(name + QString::fromUtf8(stage)); };
    // Read again on each pass, because the moves below change it.
    auto state = [&] { return b ? s->currentPlatformBState() : s->currentPlatformAState(); };

    movePlatformToPoint(platform, 1, stop);
    hook("上料前");
    while (!stop()) {
        const int st = state();
        if (st == 1) {
            // The signal counts as given when the input leaves its resting level: with a resting
            // level of high, the wait is for low.
            const bool high = b ? s->ioPlatformBLoadSignalAlwaysHigh() : s->ioPlatformALoadSignalAlwaysHigh();
            if (!waitInputLevel(b ? s->ioPlatformBLoadSignal() : s->ioPlatformALoadSignal(), !high, stop,
                                name + QStringLiteral("等待上料完成信号")))
                break;
            hook("上料后");
            if (stop())
                break;
            movePlatformToPoint(platform, 0, stop);
            if (stop())
                break;
        } else if (st == 2) {
            const bool high = b ? s->ioPlatformBUnLoadSignalAlwaysHigh() : s->ioPlatformAUnLoadSignalAlwaysHigh();
            if (!waitInputLevel(b ? s->ioPlatformBUnLoadSignal() : s->ioPlatformAUnLoadSignal(), !high, stop,
                                name + QStringLiteral("等待下料完成信号")))
                break;
            hook("下料后");
            if (stop())
                break;
            movePlatformToPoint(platform, 1, stop);
            if (stop())
                break;
            hook("上料前");
        } else if (st == 0) {
            // One platform at a time under the head; the wait ends on a stop.
            if (!m_head.wait(stop))
                break;
            hook("准备加工");
            // The platform index and the selected drawing are shared by both threads, so they are
            // set only while the head is held.
            s->setCurrentPlatformIndex(platform);
            const QString file = b ? s->platformBFilePath() : s->platformAFilePath();
            const int cs = b ? s->platformBCsType() : s->platformACsType();
            KActionDispatch *dispatch = KActionDispatch::instance();
            // Blocks until the selection is done, so the job cannot start on the other platform's
            // drawing.
            onThreadOf(dispatch, [dispatch, file, cs] { dispatch->doublePlatformSelectCoord(file, cs); });
            // Also returns when the job was paused; the next call then carries it on, still
            // holding the head.
            runCutterJob(stop);
            resumeCutterAfterPause(stop);
            // Given back before the move to unload, so the other platform can start cutting while
            // this one travels.
            m_head.signal();
            if (stop())
                break;
            hook("加工完毕");
            movePlatformToPoint(platform, 2, stop);
            if (stop())
                break;
            hook("下料前");
        } else {
            // a state the program does not know: the platform was never placed
            if (stoppedWithin(kPollMs, stop))
                break;
        }
    }
    m_head.signal();
    KMotionManager::instance()->safeStopMoving(b ? s->yPlatformAxisMainMoterNum() : s->yAxisMainMoterNum(), 1, 10.0);
}

// Blocks until both sequences end. They make blocking calls to the threads of the cutter and the
// action dispatcher, so calling this from either of those threads would deadlock.
void KDoublePlatform::runDoublePlatformMode()
{
    KPLCManager *hooks = KPLCManager::instance();
    hooks->doProcess(QStringLiteral("进入双平台自动化"));
    std::thread a([this] { runPlatformSequence(0); });
    std::thread b([this] { runPlatformSequence(1); });
    a.join();
    b.join();
    // Both programs have ended: the drawing can be edited again.
    KViewDispatch::instance()->setReadOnlyView(false);
    hooks->doProcess(QStringLiteral("退出双平台自动化"));
}
