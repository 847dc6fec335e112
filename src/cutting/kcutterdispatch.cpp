/*
 * Receives the operator's commands for cutting, homing, jogging, tags and devices, decides whether
 * they may run now, and hands them to the cutter, the motion manager and the device singletons.
 * The notify signals work only after init has connected them to the slots. A continuous jog leaves
 * its motor number in m_jogAxis on the press, and the matching release takes it out and stops that
 * motor. Waiting is done in tasks on the global thread pool, counted in m_tasks so that the
 * destructor can let them finish first.
 */
#include "kcutterdispatch.h"

#include "action/kactiondispatch.h"
#include "device/kairdevice.h"
#include "device/kheightcontroller.h"
#include "device/klaserdevice.h"
#include "device/kwarningmanager.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kmotionmanager.h"
#include "plc/kmutifileconfig.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QtConcurrent>

#include <cmath>

namespace {

// A motor number above 16 carries a slave motor in its high byte.
int lowMotor(int axis)
{
    // For example 0x0403 (1027) gives motor 3, while 5 stays 5. The jog code needs the plain
    // number for the motion calls and for the command strings it builds.
    return axis > 16 ? (axis & 0xff) : axis;
}

double roundCentis(double v)
{
    // 12.346 becomes 12.35; halves are rounded away from zero.
    return std::round(v * 100.0) / 100.0;
}

} // namespace

KCutterDispatch::KCutterDispatch(QObject *parent)
    : QObject(parent)
{
}

KCutterDispatch::~KCutterDispatch()
{
    // Watcher and light tasks hold this object until their last pass.
    m_watchTimeoutMs = 0;
    // The zero time-out set above makes both kinds of task leave their loops on the next pass. The
    // wait is capped at 500 rounds of 10 ms, about 5 seconds, so a task stuck in a card request
    // cannot hold the exit for good.
    for (int i = 0; i < 500 && m_tasks.load() > 0; ++i)
        QThread::msleep(10);
}

KCutterDispatch *KCutterDispatch::instance()
{
    // Built on the first call, and the object belongs to the thread that makes it.
    // mutiFileOpenFile compares against that thread, so the first call has to come from the GUI
    // thread.
    static KCutterDispatch dispatch;
    return &dispatch;
}

void KCutterDispatch::init()
{
    // The Z value shown on the control panel starts at the current position.
    KUserSetting::instance()->setZShowValue(roundCentis(KMotionManager::instance()->currentZ()));
    // Qt::UniqueConnection refuses a second connection of the same pair, so calling init again
    // does not make one signal run its command twice.
    connect(this, &KCutterDispatch::notify_tagCurrent, this, &KCutterDispatch::tagCurrent, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_retTag, this, &KCutterDispatch::retTag, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_retTagByIndex, this, &KCutterDispatch::retTagByIndex, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_cut, this, &KCutterDispatch::cut, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_pause, this, &KCutterDispatch::pause, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_stop, this, &KCutterDispatch::stop, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_runBorder, this, &KCutterDispatch::runBorder, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_simulate, this, &KCutterDispatch::simulate, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_noPunchFastContinue, this, &KCutterDispatch::noPunchFastContinue,
            Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_runTrack, this, &KCutterDispatch::runTrack, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_loopCut, this, &KCutterDispatch::loopCut, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_breakPointLocate, this, &KCutterDispatch::breakPointLocate,
            Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_breakPointContinue, this, &KCutterDispatch::breakPointContinue,
            Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_back, this, &KCutterDispatch::back, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_front, this, &KCutterDispatch::front, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_goZero, this, &KCutterDispatch::goZero, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_returnZeroPoint, this, &KCutterDispatch::returnZeroPoint,
            Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_saveTagPoint, this, &KCutterDispatch::saveTagPoint, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_returnTagPoint, this, &KCutterDispatch::returnTagPoint,
            Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_setFloatCoord, this, &KCutterDispatch::setFloatCoord, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_setMachineCoord, this, &KCutterDispatch::setMachineCoord,
            Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_searchHome, this, &KCutterDispatch::searchHome, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_xSearchHome, this, &KCutterDispatch::xSearchHome, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_ySearchHome, this, &KCutterDispatch::ySearchHome, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_zSearchHome, this, &KCutterDispatch::zSearchHome, Qt::UniqueConnection);
    connect(this, &KCutterDispatch::notify_wSearchHome, this, &KCutterDispatch::wSearchHome, Qt::UniqueConnection);
    // The multi-file table opens its jobs as the main drawing and selects
    // their coordinate systems through the editing and this dispatcher.
    KMutiFileConfig *files = KMutiFileConfig::instance();
    files->setFileOpener([](const QString &path) { return KActionDispatch::instance()->openFile(path, false, true); });
    files->setCoordSelector([this](int coordType) {
        // Type 0 is the floating system; other values go to setMachineCoord, which ignores
        // whatever lies outside 1 to 12.
        if (coordType == 0)
            setFloatCoord();
        else
            setMachineCoord(coordType);
    });
}

void KCutterDispatch::deInit()
{
}

void KCutterDispatch::setButtonState(int index, bool on)
{
    using Signal = void (KCutterDispatch::*)();
    // The place in this table is the button index used for m_buttons, so the order must stay in
    // step with the indices callers pass, and a new state needs its signal at the same place. A
    // swapped pair would announce the wrong property.
    static const Signal changed[buttonStateCount] = {
        &KCutterDispatch::left_BtnEnabledChanged,
        &KCutterDispatch::right_BtnEnabledChanged,
        &KCutterDispatch::up_BtnEnabledChanged,
        &KCutterDispatch::down_BtnEnabledChanged,
        &KCutterDispatch::rotateUp_BtnEnabledChanged,
        &KCutterDispatch::rotateDown_BtnEnabledChanged,
        &KCutterDispatch::zUp_BtnEnabledChanged,
        &KCutterDispatch::zDown_BtnEnabledChanged,
        &KCutterDispatch::tagCurrent_BtnEnabledChanged,
        &KCutterDispatch::retTag_BtnEnabledChanged,
        &KCutterDispatch::laserGate_BtnEnabledChanged,
        &KCutterDispatch::laserGate_BtnOnChanged,
        &KCutterDispatch::laserRed_BtnEnabledChanged,
        &KCutterDispatch::laserRed_BtnOnChanged,
        &KCutterDispatch::laser_BtnEnabledChanged,
        &KCutterDispatch::laser_BtnOnChanged,
        &KCutterDispatch::follow_BtnEnabledChanged,
        &KCutterDispatch::follow_BtnOnChanged,
        &KCutterDispatch::air_BtnEnabledChanged,
        &KCutterDispatch::airRed_BtnOnChanged,
        &KCutterDispatch::cut_BtnEnabledChanged,
        &KCutterDispatch::continue_BtnEnabledChanged,
        &KCutterDispatch::pause_BtnEnabledChanged,
        &KCutterDispatch::stop_BtnEnabledChanged,
        &KCutterDispatch::runBorder_BtnEnabledChanged,
        &KCutterDispatch::simulate_BtnEnabledChanged,
        &KCutterDispatch::runTrack_BtnEnabledChanged,
        &KCutterDispatch::loopCut_BtnEnabledChanged,
        &KCutterDispatch::breakPointLocate_BtnEnabledChanged,
        &KCutterDispatch::breakPointContinue_BtnEnabledChanged,
        &KCutterDispatch::back_BtnEnabledChanged,
        &KCutterDispatch::front_BtnEnabledChanged,
        &KCutterDispatch::goZero_BtnEnabledChanged,
    };
    // The range tests come first because the array access after them relies on both. exchange
    // returns the old value, so the signal goes out only on a real change, even when two threads
    // set the same state.
    if (index < 0 || index >= buttonStateCount || m_buttons[index].exchange(on) == on)
        return;
    emit(this->*changed[index])();
}

// ---------------------------------------------------------------- gates

bool KCutterDispatch::manualMoveBlocked() const
{
    // The narrower of the two gates, used by the jogs and other hand operations. It does not look
    // at an editing action in progress, so the operator can still jog during one.
    return KMotionManager::instance()->homing() || KCutter::instance()->isRunning()
           || KActionDispatch::instance()->isHandVisioning();
}

bool KCutterDispatch::busyForCommand() const
{
    // Adds the editing action to the manual gate, for commands that start a run or a return move.
    return manualMoveBlocked() || KActionDispatch::instance()->isEnableActionProgress();
}

bool KCutterDispatch::checkConnect()
{
    // Any non-empty reply counts as connected; its text is not examined. The test talks to the
    // card each time it is called, so it sees the link as it is now and not a remembered state.
    if (!KMotionManager::instance()->getResponse(QStringLiteral("ver")).isEmpty())
        return true;
    qInfo().noquote() << QStringLiteral("板卡没有连接，请检查！");
    return false;
}

// ---------------------------------------------------------------- cutting commands

void KCutterDispatch::cut()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (s->isMessageBoxPopping() || !checkConnect() || KMotionManager::instance()->homing())
        return;
    // In these two modes the paused flag decides and not isRunning, because a paused production
    // still counts as running and the start button has to get through to continue it. In the other
    // modes a running cutter refuses the press.
    if (s->isDoublePlatformMode() || s->isDoubleInterpMode()) {
        if (!s->autoModeIsPaused())
            return;
    } else if (cutter->isRunning()) {
        return;
    }
    if (KActionDispatch::instance()->isEnableActionProgress())
        return;
    // In a production the start button continues the paused production: the
    // continue lifts the pause its platform or zone program waits on. A new
    // cut there would restart the clock and start nothing, the production
    // owning the running state, and the pause would never end.
    if (s->isBreakPointLocating() || s->isDoublePlatformMode() || s->isDoubleInterpMode())
        cutter->breakPointCut(true);
    else
        cutter->cut();
}

void KCutterDispatch::pause()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (!checkConnect() || KMotionManager::instance()->homing())
        return;
    const int mode = cutter->cuttingMode();
    // Only the three modes that cut can be paused. During a border run, for example, the press
    // returns here and neither the run nor the air is touched.
    if (!cutter->isRunning()
        || (mode != CuttingModeType::Cut && mode != CuttingModeType::BreakPointCut
            && mode != CuttingModeType::NoPunchBreakPointCut))
        return;
    if ((s->isDoublePlatformMode() || s->isDoubleInterpMode()) && s->isVisioning())
        return;
    cutter->pause();
    KAirDevice::instance()->airOff(true);
}

void KCutterDispatch::stop()
{
    // No gate is tested here, unlike in the start commands: a stop has to get through during
    // homing, without a reply from the card and while a message box is open.
    KUserSetting *s = KUserSetting::instance();
    KActionDispatch::instance()->setIsHandVisioning(false);
    s->setCurrentVisionGroup(0);
    s->setCurrentMarkIndex(0);
    // Ends the repetition that loopCut switched on. Left set, it would still apply to the next cut
    // started with the plain button.
    s->setIsRepeateCut(false);
    // A precise-light shot ends at its next round.
    m_preciseCancel = true;
    KCutter::instance()->stop();
    // Stopping while a break point is being located keeps the break point usable: breakPointLocate
    // and breakPointContinue ask for the allow flag set here. Clearing the locating flag makes
    // back and front refuse, and lets the start button begin a new cut where it would otherwise
    // continue from the break point.
    if (s->isBreakPointLocating()) {
        s->setIsAllowBreakPointCut(true);
        s->setIsBreakPointLocating(false);
    }
    s->setVisibleJogTips(false);
}

void KCutterDispatch::runBorder()
{
    // The tests run from left to right and stop at the first refusal, so an open message box or a
    // warning ends the press before the card is asked anything.
    if (KUserSetting::instance()->isMessageBoxPopping() || !KWarningManager::instance()->allowAction(4, true)
        || !checkConnect() || busyForCommand())
        return;
    KCutter::instance()->runBorder();
}

void KCutterDispatch::simulate()
{
    // Neither the card nor the warnings are asked, so a simulation can run without a connected
    // machine.
    if (KUserSetting::instance()->isMessageBoxPopping() || busyForCommand())
        return;
    KCutter::instance()->simulate();
}

void KCutterDispatch::runTrack()
{
    if (KUserSetting::instance()->isMessageBoxPopping() || !KWarningManager::instance()->allowAction(0, true)
        || !checkConnect() || busyForCommand())
        return;
    KCutter::instance()->runTrack();
}

void KCutterDispatch::noPunchFastContinue()
{
    if (!checkConnect() || busyForCommand())
        return;
    KCutter::instance()->breakPointCut(false);
}

void KCutterDispatch::loopCut()
{
    KUserSetting *s = KUserSetting::instance();
    if (s->isMessageBoxPopping() || !KWarningManager::instance()->allowAction(0, true) || !checkConnect()
        || KMotionManager::instance()->homing() || KCutter::instance()->isRunning()
        || KActionDispatch::instance()->isEnableActionProgress())
        return;
    // Set only after the last gate, so a refused press does not leave the repetition on for a
    // later cut. stop clears it again.
    s->setIsRepeateCut(true);
    KCutter::instance()->cut();
}

void KCutterDispatch::breakPointLocate()
{
    KUserSetting *s = KUserSetting::instance();
    // The allow flag is the condition that separates this from a normal start; stop sets it when
    // it ends a locating.
    if (!KWarningManager::instance()->allowAction(0, true) || !checkConnect() || KMotionManager::instance()->homing()
        || !s->isAllowBreakPointCut() || KActionDispatch::instance()->isEnableActionProgress())
        return;
    KCutter::instance()->breakPointLocate(true);
}

void KCutterDispatch::breakPointContinue()
{
    KUserSetting *s = KUserSetting::instance();
    if (s->isMessageBoxPopping() || !KWarningManager::instance()->allowAction(0, true) || !checkConnect()
        || KMotionManager::instance()->homing() || !s->isAllowBreakPointCut()
        || KActionDispatch::instance()->isEnableActionProgress())
        return;
    KCutter::instance()->breakPointCut(true);
}

void KCutterDispatch::back()
{
    KUserSetting *s = KUserSetting::instance();
    // Stepping along the path makes sense only while a break point is being located.
    // busyForCommand also refuses while the cutter is running, so a step cannot start on top of a
    // run.
    if (s->isMessageBoxPopping() || !KWarningManager::instance()->allowAction(0, true) || !checkConnect()
        || KMotionManager::instance()->homing() || !s->isBreakPointLocating() || busyForCommand())
        return;
    KCutter::instance()->back();
}

void KCutterDispatch::front()
{
    KUserSetting *s = KUserSetting::instance();
    if (s->isMessageBoxPopping() || !KWarningManager::instance()->allowAction(0, true) || !checkConnect()
        || KMotionManager::instance()->homing() || !s->isBreakPointLocating() || busyForCommand())
        return;
    KCutter::instance()->front();
}

void KCutterDispatch::goZero()
{
    // Homing is not among the gates on purpose: the cutter takes a second press during a homing
    // run as the order to stop it, and a test here would swallow that press.
    if (!checkConnect() || KCutter::instance()->isRunning() || KActionDispatch::instance()->isHandVisioning())
        return;
    KCutter::instance()->searchHome();
}

void KCutterDispatch::searchHome()
{
    // Passed on without a gate for the same reason as in goZero. The cutter itself asks about an
    // unconnected height controller and about warnings before it starts a run.
    KCutter::instance()->searchHome();
}

// The single-axis homing commands of the cutter, where the cutter offers them.
void KCutterDispatch::xSearchHome()
{
    // Called by name through the meta-object system, so this builds whether or not the cutter
    // declares the method as invokable. The call returns false when there is no such method, and
    // the operator then reads that in the log.
    if (!QMetaObject::invokeMethod(KCutter::instance(), "searchXHome"))
        qInfo().noquote() << QStringLiteral("X轴回原点不可用");
}

void KCutterDispatch::ySearchHome()
{
    if (!QMetaObject::invokeMethod(KCutter::instance(), "searchYHome"))
        qInfo().noquote() << QStringLiteral("Y轴回原点不可用");
}

void KCutterDispatch::zSearchHome()
{
    if (!QMetaObject::invokeMethod(KCutter::instance(), "searchZHome"))
        qInfo().noquote() << QStringLiteral("Z轴回原点不可用");
}

void KCutterDispatch::wSearchHome()
{
}

void KCutterDispatch::returnZeroPoint()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    // Every gate is checked before anything is locked or moved; the follow-off
    // and the docking wait run in the cutter's return task, off this thread.
    if (s->softwareLimitation()) {
        KDeviceConfig *dc = KDeviceConfig::instance();
        // The X and Y limits are chosen separately: the second X axis brings its own left and
        // right, the second platform its own top and bottom. Any mix of the two is possible.
        const bool x2 = s->currentXAxisIndex() != 0, y2 = s->currentPlatformIndex() != 0;
        const double l = x2 ? dc->cutRangeLeft2() : dc->cutRangeLeft();
        const double r = x2 ? dc->cutRangeRight2() : dc->cutRangeRight();
        const double t = y2 ? dc->cutRangeTop2() : dc->cutRangeTop();
        const double b = y2 ? dc->cutRangeBottom2() : dc->cutRangeBottom();
        const QPointF p = s->currentRelativeZero();
        // The limits may be stored either way round, so the smaller and larger are taken first:
        // with left 3000 and right 0, a zero point at 1500 is inside. The borders count as inside,
        // and a coordinate that is not finite is refused.
        const bool in = std::isfinite(p.x()) && std::isfinite(p.y()) && p.x() >= std::min(l, r)
                        && p.x() <= std::max(l, r) && p.y() >= std::min(t, b) && p.y() <= std::max(t, b);
        if (!in) {
            KMessageService::critical(QStringLiteral("Varnex"), tr("给定的运动指令已超出行程范围"),
                                      KMessageService::Ok);
            return;
        }
    }
    if (!KWarningManager::instance()->allowAction(4, true) || !checkConnect() || busyForCommand())
        return;
    // From here on the XY jogs are locked, since jogXYPress refuses while this flag is set. This
    // method does not lift the lock, so a new gate belongs above this line; returning below it
    // without starting the task would leave the jog blocked.
    cutter->setGoHomeDisableJog(true);
    s->setToZeroPointing(true);
    cutter->returnZeroPoint();
}

// ---------------------------------------------------------------- jog

void KCutterDispatch::setJogSpeed()
{
    KUserSetting *s = KUserSetting::instance();
    // Takes step and fast mode from the panel's settings as they are at this moment, which is why
    // the presses call it before each move.
    setJogSpeed(s->isJogStep_Checked(), s->isJogFast_Checked());
}

void KCutterDispatch::setJogSpeed(bool isJogStep, bool isJogFast)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    const double v = isJogFast ? s->fastValue() : s->commonValue();
    const int x = lowMotor(mm->getXAxisNum()), y = lowMotor(mm->getYAxisNum());
    const int z = lowMotor(mm->getZAxisNum()), w = lowMotor(mm->getWAxisNum());
    // Starts as the configured acceleration and is replaced in step mode by 1000 (fast) or 300.
    // The last line of the method uses it for the W axis, so W follows the same choice while
    // keeping its own speed from jogSpeedW.
    double a = s->jogAcc();
    if (isJogStep) {
        mm->setAxisJogSpeed(x, v);
        mm->setAxisJogSpeed(y, v);
        if (s->enableGlobleFocus())
            mm->setAxisJogSpeed(z, v);
        mm->setAxisJogSpeed(w, s->jogSpeedW());
        a = isJogFast ? 1000 : 300;
        mm->setAxisJogAcc(x, v, a);
        mm->setAxisJogAcc(y, v, a);
        if (s->enableGlobleFocus())
            mm->setAxisJogAcc(z, v, a);
    } else {
        mm->setAxisJogSpeed(x, v);
        mm->setAxisJogSpeed(y, v);
        mm->setAxisJogSpeed(z, v);
        mm->setAxisJogSpeed(w, s->jogSpeedW());
        mm->setAxisJogAcc(x, v, s->jogAcc());
        mm->setAxisJogAcc(y, v, s->jogAcc());
        mm->setAxisJogAcc(z, v, s->jogAcc());
    }
    mm->setAxisJogAcc(w, s->jogSpeedW(), a);
}

void KCutterDispatch::remember(JogDir dir, int axis)
{
    // Keeps the motor number and not just the fact of a press: if the axis setup or the step
    // switch changes before the release, the motor that was started is still the one stopped. 0
    // stands for no jog, which works because motor numbers start at 1.
    m_jogAxis[dir].store(axis);
}

int KCutterDispatch::takeRemembered(JogDir dir)
{
    // Reads and clears in one atomic step, so a second release of the same key finds 0 and does
    // not repeat the stop of the first.
    return m_jogAxis[dir].exchange(0);
}

void KCutterDispatch::jogXYPress(JogDir dir)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // Set by returnZeroPoint; a jog during the return would work against that move.
    if (KCutter::instance()->goHomeDisableJog())
        return;
    const bool xAxis = dir == JogLeft || dir == JogRight;
    if (!KWarningManager::instance()->allowAction(xAxis ? 5 : 6, false)) {
        qWarning().noquote() << (xAxis ? QStringLiteral("存在报警，X轴无法移动") : QStringLiteral("存在报警，Y轴无法移动"));
        return;
    }
    if (manualMoveBlocked())
        return;
    // Speed and acceleration have to reach the card before the move command that uses them.
    setJogSpeed();
    // On a machine set to cut cubes the left and right keys drive W, and the rotate keys drive the
    // X motor in exchange. The release has to choose the same way.
    int axis = xAxis ? (s->isCutCube() ? mm->getWAxisNum() : mm->getXAxisNum()) : mm->getYAxisNum();
    axis = lowMotor(axis);
    const bool positive = dir == JogRight || dir == JogUp;
    // Right and up are positive. With a step value of 0.5, the left key moves by -0.5.
    const double step = positive ? s->stepValue() : -s->stepValue();
    const bool stepJog = s->isJogStep_Checked();
    // A continuous jog is a move all the way to the limit, ended early by the release. The setting
    // only chooses whether the soft limit or the limit switch is that end.
    if (s->softwareLimitation()) {
        if (stepJog)
            mm->moveSoftLimitStep(axis, step, true);
        else if (positive)
            mm->moveToPositiveSoftlimit(axis, true);
        else
            mm->moveToNegativeSoftlimit(axis, true);
    } else {
        if (stepJog)
            mm->moveStep(axis, step, true);
        else if (positive)
            mm->moveToPositivelimit(axis, true);
        else
            mm->moveToNegativelimit(axis, true);
    }
    // Step moves are not remembered, so their release finds nothing to stop and the step runs its
    // full length.
    if (!stepJog)
        remember(dir, axis);
    checkAxisInPlace(axis);
    // Only the Y keys change a platform state, and only that of the platform currently selected.
    if (!xAxis && s->isEnableDoublePlace()) {
        if (s->currentPlatformIndex() != 0)
            s->setCurrentPlatformBState(3);
        else
            s->setCurrentPlatformAState(3);
    }
}

void KCutterDispatch::jogXYRelease(JogDir dir)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // A continuous jog this panel started is always stopped by its release,
    // whatever started meanwhile; a step runs to its end.
    const int started = takeRemembered(dir);
    if (started > 0) {
        // The text is put together from motor, variable and value: motor 3 sends "i321=10". It
        // goes out before the stop command.
        if (dir == JogRight)
            mm->getResponse(QStringLiteral("i%1%2=%3").arg(started).arg(21).arg(10));
        mm->safeStopMoving(started, 0, s->jogStopSpeed());
        return;
    }
    // Reached when the press left no motor behind. The stop is then sent only if no homing, run or
    // hand alignment may own the axis, and not in step mode, where it would cut the step short.
    if (KCutter::instance()->goHomeDisableJog() || manualMoveBlocked() || s->isJogStep_Checked())
        return;
    const bool xAxis = dir == JogLeft || dir == JogRight;
    // The same choice of axis as in jogXYPress; the two have to be changed together.
    int axis = xAxis ? (s->isCutCube() ? mm->getWAxisNum() : mm->getXAxisNum()) : mm->getYAxisNum();
    axis = lowMotor(axis);
    if (dir == JogRight)
        mm->getResponse(QStringLiteral("i%1%2=%3").arg(axis).arg(21).arg(10));
    mm->safeStopMoving(axis, 0, s->jogStopSpeed());
}

// In these names the first word is the key and the second the event: up_down is the press of the
// up key, down_up the release of the down key.
void KCutterDispatch::left_down() { jogXYPress(JogLeft); }
void KCutterDispatch::left_up() { jogXYRelease(JogLeft); }
void KCutterDispatch::right_down() { jogXYPress(JogRight); }
void KCutterDispatch::right_up() { jogXYRelease(JogRight); }
void KCutterDispatch::up_down() { jogXYPress(JogUp); }
void KCutterDispatch::up_up() { jogXYRelease(JogUp); }
void KCutterDispatch::down_down() { jogXYPress(JogDown); }
void KCutterDispatch::down_up() { jogXYRelease(JogDown); }

void KCutterDispatch::rotatePress(JogDir dir)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // The rotate keys exist only for the cube setup, in which the X motor turns the workpiece and
    // the left and right keys have moved to W.
    if (manualMoveBlocked() || !s->isCutCube())
        return;
    setJogSpeed();
    const int axis = lowMotor(mm->getXAxisNum());
    const bool positive = dir == JogRotateDown;
    if (s->isJogStep_Checked()) {
        mm->moveStep(axis, positive ? s->stepValue() : -s->stepValue(), true);
        return;
    }
    if (positive)
        mm->moveToPositivelimit(axis, true);
    else
        mm->moveToNegativelimit(axis, true);
    // Only the continuous move gets here, as the step branch has already returned. Without this
    // entry the release would fall back to its gated stop.
    remember(dir, axis);
}

void KCutterDispatch::rotateRelease(JogDir dir)
{
    KUserSetting *s = KUserSetting::instance();
    const int started = takeRemembered(dir);
    // A jog started from here is stopped before any gate is asked, so a run or homing that began
    // in the meantime cannot leave the motor moving.
    if (started > 0) {
        KMotionManager::instance()->safeStopMoving(started, 0, s->jogStopSpeed());
        return;
    }
    // The release after a step press ends here, because a step is never remembered.
    if (manualMoveBlocked() || !s->isCutCube() || s->isJogStep_Checked())
        return;
    KMotionManager::instance()->safeStopMoving(lowMotor(KMotionManager::instance()->getXAxisNum()), 0,
                                               s->jogStopSpeed());
}

void KCutterDispatch::rotateUp_down() { rotatePress(JogRotateUp); }
void KCutterDispatch::rotateUp_up() { rotateRelease(JogRotateUp); }
void KCutterDispatch::rotateDown_down() { rotatePress(JogRotateDown); }
void KCutterDispatch::rotateDown_up() { rotateRelease(JogRotateDown); }

void KCutterDispatch::zStep(bool up, bool fullGuard)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // Raising uses the full manual gate, lowering (fullGuard false) leaves out the hand vision
    // test, so zDown_down still works while a hand alignment is open.
    if (fullGuard ? manualMoveBlocked() : (mm->homing() || KCutter::instance()->isRunning()))
        return;
    const int z = lowMotor(mm->getZAxisNum());
    mm->setAxisJogSpeed(z, s->jogSpeedZ());
    mm->getResponse(QStringLiteral("I%1%2=%3").arg(z).arg(21).arg(50.0, 0, 'f', 6));
    mm->getResponse(QStringLiteral("I%1%2=%3").arg(z).arg(22).arg(50.0, 0, 'f', 6));
    // Without global focus the speed settings are still sent, but neither the axis nor the shown
    // value changes.
    if (!s->enableGlobleFocus())
        return;
    // Up is the negative direction, and the distance is fixed, independent of the step value of
    // the panel. From a position of 12.34, a press up shows and aims at 12.24.
    const double d = up ? -0.1 : 0.1;
    s->setZShowValue(roundCentis(mm->currentZ() + d));
    if (s->softwareLimitation())
        mm->moveSoftLimitStep(z, d, true);
    else
        mm->moveStep(z, d, true);
}

void KCutterDispatch::zUp_down() { zStep(true, true); }
void KCutterDispatch::zDown_down() { zStep(false, false); }

void KCutterDispatch::setZ_dowm()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    if (manualMoveBlocked())
        return;
    const double target = s->zShowValue();
    // The shown value can be edited, and a NaN or infinite target must not reach a move command.
    if (!std::isfinite(target))
        return;
    const int z = lowMotor(mm->getZAxisNum());
    mm->setAxisJogSpeed(z, s->jogSpeedZ());
    mm->getResponse(QStringLiteral("I%1%2=%3").arg(z).arg(21).arg(50.0, 0, 'f', 6));
    mm->getResponse(QStringLiteral("I%1%2=%3").arg(z).arg(22).arg(50.0, 0, 'f', 6));
    if (!s->enableGlobleFocus())
        return;
    // The soft-limit call takes a distance and moveTo a position. With the axis at 12 and a target
    // of 15, the first gets 3 and the second 15.
    if (s->softwareLimitation())
        mm->moveSoftLimitStep(z, target - mm->currentZ(), true);
    else
        mm->moveTo(z, target, true);
}

void KCutterDispatch::chcPress(bool up)
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    if (!KWarningManager::instance()->allowAction(4, true)) {
        qWarning().noquote() << QStringLiteral("存在报警，调高器无法移动");
        return;
    }
    // As in zStep, only the upward key is held back by hand vision; homing or a running cutter
    // blocks both directions.
    if (up ? manualMoveBlocked() : (mm->homing() || KCutter::instance()->isRunning()))
        return;
    // In this mode the keys drive the Z motor through the motion card. Up is positive on this
    // motor, while for the height controller's own axis further down up is the negative direction,
    // so the signs must not be copied from one branch to the other.
    if (s->enableDoubleInterp()) {
        const int z = lowMotor(mm->getZAxisNum());
        if (s->enableGlobleFocus()) {
            mm->setAxisJogSpeed(z, s->jogSpeedZ());
            mm->getResponse(QStringLiteral("I%1%2=%3").arg(z).arg(22).arg(50.0, 0, 'f', 6));
        }
        if (s->isJogStep_Checked()) {
            mm->moveSoftLimitStep(z, up ? s->stepValue() : -s->stepValue(), true);
        } else {
            if (up)
                mm->moveToPositiveSoftlimit(z, true);
            else
                mm->moveToNegativeSoftlimit(z, true);
            remember(up ? JogChcUp : JogChcDown, z);
        }
        return;
    }
    // The height controller jogs its own axis.
    if (!QMetaObject::invokeMethod(KHeightController::instance(), "jogMove", Q_ARG(bool, !up), Q_ARG(int, 0)))
        KHeightController::instance()->moveStep(up ? -s->stepValue() : s->stepValue(), s->chcJumpSpeed());
}

void KCutterDispatch::chcRelease(bool up)
{
    KUserSetting *s = KUserSetting::instance();
    // Only the double interpolation branch of chcPress remembers a motor, so a number above 0
    // means the motion card has to stop it and not the height controller.
    const int started = takeRemembered(up ? JogChcUp : JogChcDown);
    if (started > 0) {
        KMotionManager::instance()->safeStopMoving(started, 0, s->jogStopSpeed());
        return;
    }
    if (manualMoveBlocked())
        return;
    // Without double interpolation the height controller runs the jog itself, so it gets the stop;
    // the motion card knows nothing of that move.
    if (s->isJogStep_Checked() || !s->enableDoubleInterp()) {
        QMetaObject::invokeMethod(KHeightController::instance(), "jogStop");
        return;
    }
    KMotionManager::instance()->safeStopMoving(lowMotor(KMotionManager::instance()->getZAxisNum()), 0,
                                               s->jogStopSpeed());
}

void KCutterDispatch::chcUp_down() { chcPress(true); }
void KCutterDispatch::chcUp_up() { chcRelease(true); }
void KCutterDispatch::chcDown_down() { chcPress(false); }
void KCutterDispatch::chcDown_up() { chcRelease(false); }

void KCutterDispatch::chcStep(bool up)
{
    KUserSetting *s = KUserSetting::instance();
    if (!KWarningManager::instance()->allowAction(4, true)) {
        qWarning().noquote() << QStringLiteral("存在报警，调高器无法移动");
        return;
    }
    if (up ? manualMoveBlocked() : (KMotionManager::instance()->homing() || KCutter::instance()->isRunning()))
        return;
    // A single step on the height controller whatever the step switch says, and also in double
    // interpolation mode, where chcPress would use the Z motor. Up is negative.
    KHeightController::instance()->moveStep(up ? -s->stepValue() : s->stepValue(), s->chcJumpSpeed());
}

void KCutterDispatch::chcUpStep_down() { chcStep(true); }
void KCutterDispatch::chcDownStep_down() { chcStep(false); }

void KCutterDispatch::checkAxisInPlace(int axis)
{
    // Axes outside 1 to 8 are not watched; their jog runs without the stepping state and the tips.
    if (axis < 1 || axis > 8)
        return;
    // One watcher per axis: a second press while it runs adds none.
    const int bit = 1 << axis;
    // fetch_or returns the bits as they were before. For axis 3 the bit is 8: if it was already
    // set, a watcher is at work and this call ends here.
    if (m_watched.fetch_or(bit) & bit)
        return;
    // Counted before the task is started. Counting inside it would leave a gap in which the
    // destructor sees 0 although a task is about to use this object.
    ++m_tasks;
    QtConcurrent::run([this, axis, bit] {
        KMotionManager *mm = KMotionManager::instance();
        KCutter *cutter = KCutter::instance();
        KUserSetting *s = KUserSetting::instance();
        QElapsedTimer t;
        t.start();
        for (;;) {
            // For axis 3 this asks "M305". Only the exact reply "1" means in place; any other
            // non-empty reply keeps the watch going.
            const QString reply = mm->getResponse(QStringLiteral("M%1%2").arg(axis).arg(QStringLiteral("05")));
            if (reply == QLatin1String("1"))
                break;
            // A lost link or a card that never reports the axis in place ends the watch.
            if (reply.isEmpty() || !mm->connectState() || t.elapsed() > m_watchTimeoutMs.load()) {
                qInfo().noquote() << QStringLiteral("轴%1到位等待结束").arg(axis);
                break;
            }
            // Set again on each pass and not once: a watcher of another axis that ends may clear
            // the state just as this one begins, and the next pass, about 20 ms later, puts it
            // back.
            cutter->setStepping(true);
            s->setVisibleJogTips(true);
            QThread::msleep(20);
        }
        // fetch_and returns the old bits, so the mask is applied once more to get those that
        // remain. With axes 1 and 2 watched the value is 6; when axis 1 ends, 4 remains and the
        // tips stay until axis 2 is done.
        const int left = m_watched.fetch_and(~bit) & ~bit;
        if (left == 0) {
            cutter->setStepping(false);
            s->setVisibleJogTips(false);
        }
        // Must stay the last statement: once the count is 0, the destructor may finish and the
        // object is gone.
        --m_tasks;
    });
}

void KCutterDispatch::stopCurrentStepAxis()
{
    KMotionManager *mm = KMotionManager::instance();
    // Asks two flags per motor, for motor 3 "M306" and "M305", and sends "#3J/" only when the
    // first is set and the second, the in-place flag, is not. An empty or unreadable reply to the
    // first counts as 0, so that motor is passed over.
    for (int m = 1; m <= 12; ++m) {
        if (mm->getResponse(QStringLiteral("M%1%2").arg(m).arg(QStringLiteral("06"))).trimmed().toInt() == 0)
            continue;
        if (mm->getResponse(QStringLiteral("M%1%2").arg(m).arg(QStringLiteral("05"))).trimmed().toInt() == 0)
            mm->getResponse(QStringLiteral("#%1J/").arg(m));
    }
}

// ---------------------------------------------------------------- coordinates and tags

void KCutterDispatch::setFloatCoord()
{
    // Type 0 takes the present head position as the zero point. Nothing is stored in the lists of
    // the machine systems, so they keep their values.
    KUserSetting::instance()->setCsType(0);
    KMotionManager *mm = KMotionManager::instance();
    KActionDispatch::instance()->setRelativeZero(QPointF(mm->currentX(), mm->currentY()));
}

void KCutterDispatch::setMachineCoord(int coordIdx)
{
    // Index 0 belongs to the floating system and is refused here; the lists are read at the index
    // itself, with no shift.
    if (coordIdx < 1 || coordIdx > 12)
        return;
    KUserSetting *s = KUserSetting::instance();
    s->setCsType(coordIdx);
    // The stored lists pass through paddedTagList first, because at() below needs an entry at
    // every index up to 12.
    const QList<double> xs = KCutter::paddedTagList(s->relativeZerosX());
    const QList<double> ys = KCutter::paddedTagList(s->relativeZerosY());
    KActionDispatch::instance()->setRelativeZero(QPointF(xs.at(coordIdx), ys.at(coordIdx)));
}

void KCutterDispatch::tagCurrentAt(int index)
{
    // Recording a position moves nothing, but during a move the position would be taken somewhere
    // along the way, so the manual gate applies here too.
    if (index < 0 || index >= 20 || manualMoveBlocked() || KActionDispatch::instance()->isEnableActionProgress())
        return;
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    QList<double> xs = KCutter::paddedTagList(s->tagPointX());
    QList<double> ys = KCutter::paddedTagList(s->tagPointY());
    xs[index] = mm->currentX();
    ys[index] = mm->currentY();
    // Written back only on a difference, which includes a list that padding made longer. X and Y
    // are compared separately, so one may be stored without the other.
    if (xs != s->tagPointX())
        s->setTagPointX(xs);
    if (ys != s->tagPointY())
        s->setTagPointY(ys);
    emit KDrawingView::instance()->notifyUpdate();
}

void KCutterDispatch::tagCurrent()
{
    tagCurrentAt(KUserSetting::instance()->tagType());
}

void KCutterDispatch::saveTagPoint(int tagIdx)
{
    // The numbers 1 to 6 stand for list places 5 to 10: tag 1 is stored at 5, tag 6 at 10.
    // returnTagPoint uses the same shift, and if only one of them changed, the machine would
    // return to a different point than the one saved.
    if (tagIdx >= 1 && tagIdx <= 6)
        tagCurrentAt(tagIdx + 4);
}

void KCutterDispatch::retTagByIndex(int tagIdx)
{
    // The range is tested before the gates, so an invalid index costs no request to the card.
    if (tagIdx < 0 || tagIdx >= 20)
        return;
    if (!KWarningManager::instance()->allowAction(4, true) || !checkConnect() || busyForCommand())
        return;
    KCutter::instance()->returnTagPoint(tagIdx);
}

void KCutterDispatch::retTag()
{
    const int t = KUserSetting::instance()->tagType();
    // The cutter is called without an index below, so the selected tag is tested here, before that
    // call relies on it.
    if (t < 0 || t >= 20)
        return;
    if (!KWarningManager::instance()->allowAction(4, true) || !checkConnect() || busyForCommand())
        return;
    KCutter::instance()->returnTagPoint();
}

void KCutterDispatch::returnTagPoint(int tagIdx)
{
    if (tagIdx >= 1 && tagIdx <= 6)
        retTagByIndex(tagIdx + 4);
}

// ---------------------------------------------------------------- devices

void KCutterDispatch::setLaserSwitch(bool gate, int how)
{
    KLaserDevice *laser = KLaserDevice::instance();
    // The laser's own processing state counts as well, so neither the gate nor the red light is
    // switched by hand during an operation of the laser.
    if (manualMoveBlocked() || laser->isProcessing() || KActionDispatch::instance()->isEnableActionProgress())
        return;
    const bool current = gate ? laser->laserGate() : laser->redLaser();
    // A negative value toggles, 0 switches off and a positive one switches on. The toggle starts
    // from the state the device reports, not from the button.
    const bool next = how < 0 ? !current : how > 0;
    if (gate) {
        laser->setLaserGate(next);
        laser->setGate(false);
    } else {
        laser->setRedLaser(next);
        laser->setRed(false);
    }
}

void KCutterDispatch::laserGate() { setLaserSwitch(true, -1); }
void KCutterDispatch::laserGate_on() { setLaserSwitch(true, 1); }
void KCutterDispatch::laserGate_off() { setLaserSwitch(true, 0); }
void KCutterDispatch::laserRed() { setLaserSwitch(false, -1); }
void KCutterDispatch::laserRed_on() { setLaserSwitch(false, 1); }
void KCutterDispatch::laserRed_off() { setLaserSwitch(false, 0); }

void KCutterDispatch::laser_down()
{
    if (!KWarningManager::instance()->allowAction(1, true))
        return;
    // During a timed shot the hand key is refused, so the two do not compete for the same laser.
    if (manualMoveBlocked() || KLaserDevice::instance()->isProcessing() || m_preciseBusy.load())
        return;
    KLaserDevice::instance()->laserOn(KUserSetting::instance()->currentXAxisIndex());
}

void KCutterDispatch::laser_up()
{
    // Releasing the key while a timed shot runs must not end that shot early; its own task
    // switches the laser off.
    if (manualMoveBlocked() || m_preciseBusy.load())
        return;
    KLaserDevice::instance()->laserOff(KUserSetting::instance()->currentXAxisIndex());
}

void KCutterDispatch::preciseOnLight()
{
    // Its own busy flag: a refused or finished shot never touches the cutter's running state.
    if (m_preciseBusy.exchange(true))
        return;
    if (!KWarningManager::instance()->allowAction(1, true) || manualMoveBlocked()
        || KLaserDevice::instance()->isProcessing()) {
        // The busy flag was claimed before the gates were asked, so a refusal has to give it back.
        // A return without this would block the hand key and later shots.
        m_preciseBusy = false;
        return;
    }
    const double ms = KUserSetting::instance()->preciseTime();
    // The time is cut to whole rounds of 20 ms: 250 ms gives 12 rounds, at least 240 ms. A value
    // that is not finite, not positive or above 10000 gives 0 rounds, so the laser goes off as
    // soon as the task starts; the longest shot is 500 rounds.
    const int rounds = std::isfinite(ms) && ms > 0 && ms <= 10000 ? int(ms / 20.0) : 0;
    // Read once and handed to the task, so the same head is switched off again even if another one
    // is selected during the shot.
    const int head = KUserSetting::instance()->currentXAxisIndex();
    // Cleared before the light goes on and not inside the task, where it could wipe out a stop
    // pressed between the two.
    m_preciseCancel = false;
    KLaserDevice::instance()->laserOn(head);
    ++m_tasks;
    QtConcurrent::run([this, rounds, head] {
        for (int i = 0; i < rounds; ++i) {
            if (m_preciseCancel.load() || m_watchTimeoutMs.load() == 0)
                break;
            QThread::msleep(20);
        }
        KLaserDevice::instance()->laserOff(head);
        // Released only after the laser is off; the other way round, a new shot could start in
        // between and be ended by this one's laserOff.
        m_preciseBusy = false;
        --m_tasks;
    });
}

void KCutterDispatch::follow()
{
    KHeightController *chc = KHeightController::instance();
    KUserSetting *s = KUserSetting::instance();
    // The toggle uses the wider gate, while follow_on and follow_off ask only the manual one and
    // so still work during an editing action.
    if (!KWarningManager::instance()->allowAction(2, true) || busyForCommand())
        return;
    bool on = false;
    // This type of controller is judged by its run state alone; the others report following
    // through the signals read in the other branch.
    if (chc->chcType() == QLatin1String("hyd")) {
        on = chc->SystemRunState() == 6;
    } else {
        // Status and settings are fetched first, so the toggle decides on the present state. A
        // stale one could switch following on when the press was meant to end it.
        chc->refreshStatus();
        chc->getSetting();
        // Only bit 0 of the signal counts: 3 means following, 2 does not. The second half catches
        // a controller that is docked while its move command is still unfinished.
        on = (chc->CuttingInPlaceSignal() & 1) || (chc->DockingFinish() != 0 && chc->MoveCmdFinish() == 0);
    }
    if (on)
        chc->followOff(s->chcJumpSpeed());
    else
        chc->followOn(s->globleFollowHeight(), s->chcJumpSpeed());
}

void KCutterDispatch::follow_on()
{
    if (!KWarningManager::instance()->allowAction(2, true) || manualMoveBlocked())
        return;
    KUserSetting *s = KUserSetting::instance();
    KHeightController::instance()->followOn(s->globleFollowHeight(), s->chcJumpSpeed());
}

void KCutterDispatch::follow_off()
{
    if (!KWarningManager::instance()->allowAction(2, true) || manualMoveBlocked())
        return;
    KHeightController::instance()->followOff(KUserSetting::instance()->chcJumpSpeed());
}

void KCutterDispatch::air()
{
    if (busyForCommand())
        return;
    KAirDevice *gas = KAirDevice::instance();
    // The pressure value is set before the pressure output is switched on, and both before the air
    // itself, so that the air starts with the default pressure.
    gas->setAirPreValue(KUserSetting::instance()->defaultAirPre());
    gas->setAirPre(true);
    if (gas->isAirOn())
        gas->airOff(true);
    else
        gas->airOn(true);
}

void KCutterDispatch::air_on()
{
    if (busyForCommand())
        return;
    KAirDevice *gas = KAirDevice::instance();
    gas->setAirPreValue(KUserSetting::instance()->defaultAirPre());
    gas->setAirPre(true);
    gas->airOn(true);
}

void KCutterDispatch::air_off()
{
    // Switching off leaves the pressure setting alone; only the commands that may open the air set
    // it.
    if (busyForCommand())
        return;
    KAirDevice::instance()->airOff(true);
}

// ---------------------------------------------------------------- multi-file input

void KCutterDispatch::mutiFileOpenFile(int pin, bool isHigh)
{
    // The input watcher calls from its own thread: opening the drawing,
    // fitting the cut range and starting the cut belong to the GUI thread.
    if (QThread::currentThread() != thread()) {
        // The lambda copies pin and level, since the caller has moved on by the time the event
        // loop runs it. The second pass is on the right thread and asks the gates then, so a run
        // that started in between still refuses the file.
        QMetaObject::invokeMethod(this, [this, pin, isHigh] { mutiFileOpenFile(pin, isHigh); }, Qt::QueuedConnection);
        return;
    }
    if (busyForCommand())
        return;
    // A failed opening ends here. Going on would cut whatever drawing was open before.
    if (!KMutiFileConfig::instance()->openFile(pin, isHigh))
        return;
    // Without this setting the input only opens the file, and the operator starts the cut.
    if (!KUserSetting::instance()->ioMutiFileCompleteToCut())
        return;
    if (KDrawingView *view = KDrawingView::instance())
        view->fitCutRange();
    // The cut passes the same gates as the start button, so it can still be refused, for instance
    // when the card does not answer; the new drawing then stays open.
    cut();
}
