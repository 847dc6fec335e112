// The device setters, process-parameter stages, piercing and curve tables of
// a cutting job.
#include "kcuttingprocess.h"

#include "device/kairdevice.h"
#include "device/kheightcontroller.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "process/kcursefunc.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QtConcurrent>

#include <cmath>
#include <limits>
#include <memory>

namespace {
// The tolerance is absolute: 0.2 and 0.200000001 count as equal. NaN on either side compares
// unequal.
bool sameValue(double a, double b)
{
    return std::fabs(a - b) < 1e-8;
}
} // namespace

// Returns true when a new value went out. The stop test comes first, so a stopped job throws even
// when the value is unchanged.
bool KCuttingProcess::setAirPressure(double bar)
{
    throwIfStopped("设置气压时停止");
    if (!std::isfinite(bar) || sameValue(bar, lastAirPressure))
        return false;
    KAirDevice::instance()->setAirPreValue(bar);
    KAirDevice::instance()->setAirPre(true);
    lastAirPressure = bar;
    return true;
}

// Skips a value equal to the last one sent, so lastDuty has to match what the laser holds. Code
// that changes the duty by another route must update it, or the next equal setting is dropped.
bool KCuttingProcess::setDuty(double percent)
{
    throwIfStopped("设置占空比时停止");
    if (!std::isfinite(percent) || sameValue(percent, lastDuty))
        return false;
    KLaserDevice::instance()->setDutyValue(percent);
    KLaserDevice::instance()->setDuty(false);
    lastDuty = percent;
    return true;
}

bool KCuttingProcess::setFrequency(double hz)
{
    throwIfStopped("设置频率时停止");
    if (!std::isfinite(hz) || sameValue(hz, lastFrequency))
        return false;
    KLaserDevice::instance()->setFreqValue(hz);
    KLaserDevice::instance()->setFreq(false);
    lastFrequency = hz;
    return true;
}

// Unlike duty and frequency, power is sent on each call and not compared with lastPower.
bool KCuttingProcess::setPower(double percent)
{
    throwIfStopped("设置电压时停止");
    if (!std::isfinite(percent))
        return false;
    KLaserDevice::instance()->setPowerValue(percent);
    KLaserDevice::instance()->setPower(false);
    lastPower = percent;
    return true;
}

// Opening and closing both end by updating lastAirOn, so a throw on the way leaves the old state
// recorded. type and delayMs matter for opening only.
bool KCuttingProcess::setAir(bool on, int type, double delayMs)
{
    throwIfStopped("设置开关气时停止");
    KAirDevice *air = KAirDevice::instance();
    if (on) {
        qInfo().noquote() << QStringLiteral("切割开气");
        // The pressure set just before goes out first.
        waitGas();
        // The type is switched before the gas opens, and the switch delay is spent only when the
        // type has changed.
        if (type != lastAirType) {
            lastAirType = type;
            air->switchAir(type, false);
            interruptSleep(KUserSetting::instance()->switchAirDelay());
        }
        air->airOn(false);
        // A standing gas alarm keeps the gas closed: the job stops.
        if (air->currentInterface() && !air->isAirOn())
            throw QStringLiteral("开气失败：气体报警");
        interruptSleep(delayMs);
    } else {
        air->airOff(false);
    }
    lastAirOn = on;
    return true;
}

// The pressure goes first, because setAir waits for the gas before it touches the valve.
void KCuttingProcess::applyLayerGas(bool withDelay, int layer)
{
    const bool p = setAirPressure(layerValue(m_params.airPressure, layer));
    const bool g = setAir(true, layerInt(m_params.airType, layer), withDelay ? KUserSetting::instance()->airOnDelay() : 0);
    if (p || g)
        waitGas();
}

// A PSO layer gets pulses tied to travelled distance and returns, so neither PWM nor a curve table
// is chosen for it. Other layers get a PWM, plus a table where one is enabled.
void KCuttingProcess::applyLayerLaser(int layer)
{
    KMotorBuffer *b = KMotorBuffer::instance();
    if (layerFlag(m_params.usePSO, layer)) {
        const double d = layerValue(m_params.dotPitch, layer);
        const int axis = KMotionManager::instance()->getXAxisNum();
        KDeviceConfig *dc = KDeviceConfig::instance();
        const double den = dc->countDenominator().value(axis, 1);
        const double ratio = den != 0.0 ? dc->countNumerator().value(axis, 1) / den : 1.0;
        const double speed = layerValue(m_params.lineSpeed, layer, 100.0);
        // The on time is the time to travel one pitch, times the duty: pitch 50 at speed 100 gives
        // 50 / 100 * 1000 = 500, and duty 40 makes that 200. The pitch is passed on divided by
        // 1000, here 0.05 at ratio 1.
        const double on = speed > 0.0 ? d / speed * 1000.0 * layerValue(m_params.laserDuty, layer) / 100.0 : 0.0;
        b->setG26PSO(0, 0, 0, std::fabs(ratio * d / 1000.0), on, 0);
        return;
    }
    const double freq = layerValue(m_params.laserFreq, layer);
    if (freq > 0.0) {
        // A frequency of 5000 gives a period of 200; duty 40 splits it into 80 on and 120 off.
        const double period = 1e6 / freq;
        const double on = period * layerValue(m_params.laserDuty, layer) / 100.0;
        // Within one layer the PWM is not repeated, except at the first look-ahead segment.
        // refreshCurrentLayerIndex must therefore still hold the previous layer at this point.
        if (b->isFirstForwardLookingSegment() || layer != m_params.refreshCurrentLayerIndex)
            b->setPWM(on, period - on);
    }
    // The tables were loaded by sendCurseTables in the start stage; the layer number selects one
    // here. The frequency flag counts only together with the power flag.
    if (layerFlag(m_params.isEnablePowerCurse, layer)) {
        if (layerFlag(m_params.isEnableFreqCurse, layer))
            b->setPowerFreqTable(layer, layer);
        else
            b->setPowerTable(layer);
    }
}

// Puts laser and gas into a known state at the start of a job and again after piercing, whose
// levels leave their own values behind.
void KCuttingProcess::applyDefaultParameters()
{
    setPower(100);
    setDuty(100);
    setFrequency(5000);
    setAirPressure(KUserSetting::instance()->defaultAirPre());
    waitGas();
}

void KCuttingProcess::applyCutMotionPresets()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    mm->setJogSpeed(int(s->jogSpeedX()), int(s->jogSpeedY()), int(s->jogSpeedZ()), int(s->jogSpeedW()));
    mm->setAxisJogAcc(mm->getXAxisNum() & 0xff, s->jogSpeedX(), s->jogAccX());
    mm->setAxisJogAcc(mm->getYAxisNum() & 0xff, s->jogSpeedY(), s->jogAccY());
}

// Throws before any setting is sent when the planned count is reached and the plan type is 1: with
// a plan of 10 and 10 cuts done, the next start ends here. The single-head path runs the hook
// first, so the defaults sent afterwards override laser and gas values a hook may have set.
void KCuttingProcess::startParameterStage()
{
    KCutter *cutter = KCutter::instance();
    if (cutter->currentCutCount() >= cutter->planCutCount() && cutter->cutFinashPlanType() == 1) {
        emit cutter->notifyOutOfCutPlan();
        throw QStringLiteral("已达到切割次数");
    }
    if (KUserSetting::instance()->enableDoubleInterp()) {
        // Two heads: no hook, no default laser values; the zone's head cuts.
        KMotorBuffer::instance()->resetZCache();
        applyCutMotionPresets();
        sendCurseTablesSecondHead();
        KMotorBuffer::instance()->setCurrentLaser(secondHeadZone() ? 1 : 0);
        return;
    }
    KPLCManager::instance()->doProcess(QStringLiteral("起始参数设置"));
    KMotorBuffer::instance()->resetZCache();
    applyDefaultParameters();
    applyCutMotionPresets();
    sendCurseTables();
}

// gasDelay is cleared on both paths, so the opening delay is paid once until a caller sets the
// flag again. With withGas false, pressure and valve stay as they are; the two-head path sets no
// gas at all.
void KCuttingProcess::beforeCutParameterStage(CutUnit &u, bool &gasDelay, bool withGas)
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    const int layer = u.layer;
    if (s->enableDoubleInterp()) {
        beforeCutDoubleHead(layer);
        gasDelay = false;
        return;
    }
    KPLCManager::instance()->doProcess(QStringLiteral("切割前设置参数"));
    b->setSpeed(layerValue(m_params.lineSpeed, layer, 100.0));
    setPower(layerValue(m_params.laserPower, layer));
    if (withGas)
        applyLayerGas(gasDelay, layer);
    const QList<double> &focus = (s->isEnableDoublePlace() && s->currentPlatformIndex() == 1)
                                     ? m_params.focusHeight_platfrom2
                                     : m_params.focusHeight;
    if (b->commitSetZ(layerValue(focus, layer)))
        b->waitExcute(stopRequested);
    applyLayerLaser(layer);
    // Has to follow applyLayerLaser, which compares the old index with the new layer. Set earlier,
    // a change of layer would look like none and the PWM would not be sent.
    m_params.refreshCurrentLayerIndex = layer;
    if (s->isConstFollowHeight() || layerFlag(m_params.isConstHeightCut, layer))
        KHeightController::instance()->moveStep(0, s->chcJumpSpeed());
    gasDelay = false;
}

void KCuttingProcess::afterCutParameterStage(CutUnit &u)
{
    KUserSetting *s = KUserSetting::instance();
    const int layer = u.layer;
    if (s->enableDoubleInterp()) {
        // The head's analog power back to 0.
        setAnalogPower(0.0);
        return;
    }
    KPLCManager::instance()->doProcess(QStringLiteral("切割后设置参数"));
    u.cutLength = u.length;
    // Only a stored delay of exactly 0 switches the laser off here. A layer past the end of the
    // list reads as -1, which keeps a missing entry apart from a real zero.
    if (m_params.laserOffDelay.value(layer, -1.0) == 0.0)
        KMotorBuffer::instance()->laserOff(-1);
    // The gas stays open when the layer asks for it or the pass phase is not 1. This closes the
    // valve without setAir, so lastAirOn is updated by hand.
    if (!layerFlag(m_params.isAlwaysOpenAir, layer) && KCuttingManager::instance()->passPhase() == 1) {
        throwIfStopped("设置开关气时停止");
        KAirDevice::instance()->airOff(false);
        lastAirOn = false;
    }
    if (!s->isConstFollowHeight() && layerFlag(m_params.isConstHeightCut, layer)) {
        KHeightController::instance()->followOn(layerValue(m_params.nozzleHeight, layer));
        KHeightController::instance()->waitCuttingInPlace(stopRequested, true);
    }
}

// The order matters: the gas closes, the follow-off delay runs, following ends, and then docking
// and the queued motion are waited for. The craft lock is released last, after these waits.
void KCuttingProcess::endParameterStage()
{
    KUserSetting *s = KUserSetting::instance();
    KHeightController *chc = KHeightController::instance();
    if (s->enableDoubleInterp()) {
        // The zone's head goes up to its retract height.
        KMotorBuffer *b = KMotorBuffer::instance();
        if (b->commitSetZ(secondHeadZone() ? s->liftHeight_platform2() : s->liftHeight_platform1()))
            b->waitExcute(stopRequested);
        s->setLockCraft(false);
        return;
    }
    KPLCManager::instance()->doProcess(QStringLiteral("结束参数设置"));
    throwIfStopped("设置开关气时停止");
    KAirDevice::instance()->airOff(false);
    lastAirOn = false;
    interruptSleep(s->followOffDelay());
    chc->followOff(s->chcJumpSpeed());
    // The answer is compared as text, so a reply of 6 or 6.0 would not bring the extra pause.
    if (KMotionManager::instance()->getResponse(QStringLiteral("i502")) == QStringLiteral("6.0000"))
        QThread::msleep(500);
    chc->waitDocking(stopRequested, QStringLiteral("切割停止：关跟随等待到位时停止"));
    KMotorBuffer::instance()->waitExcute(stopRequested);
    s->setLockCraft(false);
}

// The X axis adds 1 and the platform adds 2: first axis on the second platform is zone 2, second
// axis on the second platform is zone 3.
int KCuttingProcess::platformZoneIndex()
{
    // Any index other than 0 names the second X axis or the second platform.
    const KUserSetting *s = KUserSetting::instance();
    return (s->currentXAxisIndex() != 0 ? 1 : 0) + 2 * (s->currentPlatformIndex() != 0 ? 1 : 0);
}

bool KCuttingProcess::secondHeadZone()
{
    const int zone = platformZoneIndex();
    return zone == 1 || zone == 3;
}

// Writes to the channel of the head selected by the current indexes, so these must be right before
// the call. Channel 2 with 4.5 is sent as #2D4.500000; a value that is not finite is dropped.
void KCuttingProcess::setAnalogPower(double value)
{
    const KUserSetting *s = KUserSetting::instance();
    const int channel = secondHeadZone() ? s->daLaserOnNum_2() : s->daLaserOnNum();
    if (!std::isfinite(value))
        return;
    KMotionManager::instance()->getResponse(QString::asprintf("#%dD%lf", channel, value));
}

// List names do not follow the head number throughout. For speed and power the second head reads
// the plain lists and the first head those ending in _platfrom1; for acceleration the plain lists
// belong to the first head.
void KCuttingProcess::beforeCutDoubleHead(int layer)
{
    KMotorBuffer *b = KMotorBuffer::instance();
    const bool second = secondHeadZone();
    b->setSpeed(layerValue(second ? m_params.lineSpeed : m_params.lineSpeed_platfrom1, layer, 100.0));
    setAnalogPower(layerValue(second ? m_params.laserPower : m_params.laserPower_platfrom1, layer) / 10.0);
    // Focus lists are numbered one above the zone: zone 0 reads focusHeight_platfrom1 and zone 3
    // reads focusHeight_platfrom4.
    const int zone = platformZoneIndex();
    const QList<double> &focus = zone == 1   ? m_params.focusHeight_platfrom2
                                 : zone == 2 ? m_params.focusHeight_platfrom3
                                 : zone == 3 ? m_params.focusHeight_platfrom4
                                             : m_params.focusHeight_platfrom1;
    if (b->commitSetZ(layerValue(focus, layer)))
        b->waitExcute(stopRequested);
    applyLayerLaserDoubleHead(layer);
    m_params.refreshCurrentLayerIndex = layer;
    if (layerFlag(second ? m_params.isOwerParams_platfrom2 : m_params.isOwerParams, layer)) {
        b->setAcc(layerValue(second ? m_params.lineAccelerate_platfrom2 : m_params.lineAccelerate, layer),
                  layerValue(second ? m_params.arcAccelerate_platfrom2 : m_params.arcAccelerate, layer));
    }
}

// Chooses between PSO and PWM like applyLayerLaser, but derives the PSO pitch from speed and
// frequency instead of dotPitch. Speed 100 at frequency 1000 and ratio 1 gives a pitch of 0.1;
// duty 30 splits the period of 1000 into 300 on and 700 off.
void KCuttingProcess::applyLayerLaserDoubleHead(int layer)
{
    KMotorBuffer *b = KMotorBuffer::instance();
    const bool second = secondHeadZone();
    const double speed = layerValue(second ? m_params.lineSpeed : m_params.lineSpeed_platfrom1, layer, 100.0);
    const double freq = layerValue(second ? m_params.laserFreq : m_params.laserFreq_platfrom1, layer);
    const double duty = layerValue(second ? m_params.laserDuty_platfrom2 : m_params.laserDuty_platfrom1, layer);
    if (layerFlag(second ? m_params.usePSO_platfrom2 : m_params.usePSO_platfrom1, layer)) {
        // A frequency of 0 gives no pulse train to synchronise.
        if (!(freq > 0.0))
            return;
        const int axis = KMotionManager::instance()->getXAxisNum();
        KDeviceConfig *dc = KDeviceConfig::instance();
        const double den = dc->countDenominator().value(axis, 1);
        const double ratio = den != 0.0 ? dc->countNumerator().value(axis, 1) / den : 1.0;
        const double period = 1e6 / freq;
        const double on = period * duty / 100.0;
        const double ka = layerValue(second ? m_params.pso_platfrom2_ka : m_params.pso_platfrom1_ka, layer);
        const double kb = layerValue(second ? m_params.pso_platfrom2_kb : m_params.pso_platfrom1_kb, layer);
        b->setG26PSO_ABC(0, 0, 0, speed / freq * ratio, on, period - on, ka, kb, speed);
        return;
    }
    if (freq > 0.0) {
        const double period = 1e6 / freq;
        const double on = period * duty / 100.0;
        if (b->isFirstForwardLookingSegment() || layer != m_params.refreshCurrentLayerIndex)
            b->setPWM(on, period - on);
    }
    if (second && layerFlag(m_params.isEnablePowerCurse_platfrom2, layer)) {
        if (layerFlag(m_params.isEnableFreqCurse_platfrom2, layer))
            b->setPowerFreqTable(layer, layer);
        else
            b->setPowerTable(layer);
    }
}

// Level k reads follow time k + 1, so level 0, the final move to cutting height, reads
// followTime1. The first level pierced, level 3 and levels outside 0 to 3 use the jump speed.
// Level 0 replaces the distance passed in by nozzleHeight1 minus nozzleHeight.
double KCuttingProcess::followMoveSpeed(int level, int layer, double distance) const
{
    const KUserSetting *s = KUserSetting::instance();
    if (level == layerInt(m_params.punchLevel, layer) || level == 3 || level < 0 || level > 3)
        return s->chcJumpSpeed();
    bool enabled = false;
    double time = 0.0;
    if (level == 1) {
        enabled = layerFlag(m_params.isEnabledFollowTime2, layer);
        time = layerValue(m_params.followTime2, layer);
    } else if (level == 2) {
        enabled = layerFlag(m_params.isEnabledFollowTime3, layer);
        time = layerValue(m_params.followTime3, layer);
    } else {
        enabled = layerFlag(m_params.isEnabledFollowTime1, layer);
        time = layerValue(m_params.followTime1, layer);
        distance = layerValue(m_params.nozzleHeight1, layer) - layerValue(m_params.nozzleHeight, layer);
    }
    qInfo().noquote() << QStringLiteral("是否启用跟随时间:") << (enabled ? 1 : 0);
    qInfo().noquote() << QStringLiteral("移动距离:") << distance;
    qInfo().noquote() << QStringLiteral("移动时间:") << time;
    if (!enabled)
        return s->chcJumpSpeed();
    // No usable number: the jump speed rather than a speed of NaN.
    if (!std::isfinite(distance) || !std::isfinite(time))
        return s->chcJumpSpeed();
    // The time counts as at least 100 ms and the speed is capped at 100. Distance 5 in 200 ms
    // gives 5 / 0.2 = 25; in 20 ms it is taken as 100 ms and gives 50; distance 15 in 100 ms would
    // be 150 and becomes 100.
    return std::min(100.0, std::fabs(distance) / (std::max(time, 100.0) / 1000.0));
}

// Unlike sendCurseTables, this does not check which layers the drawing uses: each enabled layer
// from 1 to 19 is sent.
void KCuttingProcess::sendCurseTablesSecondHead()
{
    if (KUserSetting::instance()->currentXAxisIndex() != 1)
        return;
    for (int layer = 1; layer <= 19; ++layer) {
        if (layerFlag(m_params.isEnablePowerCurse_platfrom2, layer)) {
            for (const QString &t : powerCurseCommands(layer))
                sendCardTable(t);
        }
        if (layerFlag(m_params.isEnableFreqCurse_platfrom2, layer)) {
            for (const QString &t : freqCurseCommands(layer))
                sendCardTable(t);
        }
    }
}

// Pierces from the configured level down to level 1, then brings the nozzle to cutting height.
// Nothing happens for a controller type other than vxc or a level outside 1 to 3.
void KCuttingProcess::pierceStages(int layer)
{
    KUserSetting *s = KUserSetting::instance();
    KHeightController *chc = KHeightController::instance();
    if (chc->chcType() != QStringLiteral("vxc"))
        return;
    const int n = layerInt(m_params.punchLevel, layer);
    if (n <= 0 || n > 3)
        return;
    KPLCManager::instance()->doProcess(QStringLiteral("穿孔前"));
    // Constant-height work borrows the dock height, so the old value is kept and written back once
    // the head has docked again.
    const double dock = chc->dockHeight();
    if (s->isConstFollowHeight()) {
        chc->setDockHeight(s->constFollowHeight());
        QThread::msleep(500);
    }
    const double g = s->globleFollowHeight();
    const double h[4] = {0.0, layerValue(m_params.nozzleHeight1, layer), layerValue(m_params.nozzleHeight2, layer),
                         layerValue(m_params.nozzleHeight3, layer)};
    // Following needs a global follow height that reaches the nozzle height of each level in use;
    // one level above it switches the whole sequence to relative moves.
    const bool follow = (n == 1 && g >= h[1]) || (n == 2 && g >= h[1] && g >= h[2])
                        || (n == 3 && g >= h[1] && g >= h[2] && g >= h[3]);
    double step[4] = {0, 0, 0, 0};
    // Relative moves need a known start, so the head first goes to 1.0. With two levels at 5 and
    // 8, step[2] is 8 - 1 = 7 and step[1] is 5 - 8 = -3. The loop passes them negated, as -7 and
    // 3, so a rise is a negative step for moveStep.
    if (!follow) {
        chc->moveTo(1.0, s->chcJumpSpeed());
        chc->waitCuttingInPlace(stopRequested, true);
        step[n] = h[n] - 1.0;
        for (int k = 1; k < n; ++k)
            step[k] = h[k] - h[k + 1];
    }
    for (int k = n; k >= 1; --k) {
        KPLCManager::instance()->doProcess(QStringLiteral("%1级穿孔前").arg(k));
        pierceLevel(k, layer, follow, -step[k]);
    }
    if (s->isConstFollowHeight()) {
        chc->followOff(s->chcJumpSpeed());
        chc->waitDocking(stopRequested, QStringLiteral("切割停止：关跟随等待到位时停止"));
        QThread::msleep(500);
        chc->setDockHeight(dock);
        QThread::msleep(500);
    } else {
        // Down to cutting height at the speed of its follow time, then once
        // more at jump speed.
        chc->followOn(layerValue(m_params.nozzleHeight, layer), followMoveSpeed(0, layer, 0));
        chc->waitCuttingInPlace(stopRequested, true);
        chc->followOn(layerValue(m_params.nozzleHeight, layer), followMoveSpeed(3, layer, 0));
        chc->waitCuttingInPlace(stopRequested, true);
    }
    applyDefaultParameters();
}

// The height move is started before gas and focus are dealt with, so these overlap; the waits for
// them come before the laser is switched on. step counts only when follow is false, otherwise the
// level's nozzle height is the target.
void KCuttingProcess::pierceLevel(int k, int layer, bool follow, double step)
{
    KUserSetting *s = KUserSetting::instance();
    KHeightController *chc = KHeightController::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    auto pick = [&](const QList<double> &l1, const QList<double> &l2, const QList<double> &l3) {
        return layerValue(k == 1 ? l1 : k == 2 ? l2 : l3, layer);
    };
    setPower(pick(m_params.laserPower1, m_params.laserPower2, m_params.laserPower3));
    setAirPressure(pick(m_params.airPressure1, m_params.airPressure2, m_params.airPressure3));
    const double v = followMoveSpeed(k, layer, pick(m_params.nozzleHeight1, m_params.nozzleHeight2, m_params.nozzleHeight3));
    qInfo().noquote() << QStringLiteral("调高器空移速度:") << v;
    const int type = layerInt(k == 1 ? m_params.airType1 : k == 2 ? m_params.airType2 : m_params.airType3, layer);
    if (follow)
        chc->followOn(pick(m_params.nozzleHeight1, m_params.nozzleHeight2, m_params.nozzleHeight3), v);
    else
        chc->moveStep(step, v);
    if (!KAirDevice::instance()->isAirOn())
        setAir(true, type, s->airOnDelay());
    b->commitSetZ(pick(m_params.focusHeight1, m_params.focusHeight2, m_params.focusHeight3));
    waitGas();
    if (follow)
        chc->waitCuttingInPlace(stopRequested, true);
    else
        waitHeightMove("切割停止：空移等待到位时停止");
    b->waitExcute(stopRequested);
    setFrequency(pick(m_params.laserFreq1, m_params.laserFreq2, m_params.laserFreq3));
    setDuty(pick(m_params.laserDuty1, m_params.laserDuty2, m_params.laserDuty3));
    KLaserDevice::instance()->laserOn(0);
    // A stop makes interruptSleep throw. The beam must not stay on then, so it is switched off
    // before the exception travels on.
    try {
        interruptSleep(pick(m_params.stopTime1, m_params.stopTime2, m_params.stopTime3));
    } catch (...) {
        KLaserDevice::instance()->laserOff(0);
        throw;
    }
    KLaserDevice::instance()->laserOff(0);
    // laserOff does not go through setPower, so the record is corrected by hand.
    lastPower = 0.0;
    const QList<bool> &air = k == 1 ? m_params.isPunchAir1 : k == 2 ? m_params.isPunchAir2 : m_params.isPunchAir3;
    if (layerFlag(air, layer))
        KPLCManager::instance()->doProcess(QStringLiteral("%1级停光吹气").arg(k));
}

namespace {
// Header, entries and ">" per string; a string closes once it passes 1000
// characters. Fewer than two control points give nothing.
QStringList curveTable(const CurseInfo &c, const QString &header, const std::function<QString(int, QPointF)> &entry)
{
    QStringList out;
    auto f = std::make_shared<NxSplineFunc>();
    if (c.points.size() >= 2)
        f->setPoints(c.points);
    const QPolygonF q = curseToPolygon(256, c.points, f, c.showType);
    if (q.size() < 2)
        return out;
    // The placeholder left in header takes the total number of samples, and each string repeats
    // this head. The index j runs on across strings, so the parts of a split table still join up.
    const QString head = header.arg(q.size());
    QString body;
    for (int j = 0; j < q.size(); ++j) {
        body += entry(j, q[j]);
        if (head.size() + body.size() > 1000) {
            out << head + body + QLatin1Char('>');
            body.clear();
        }
    }
    if (!body.isEmpty())
        out << head + body + QLatin1Char('>');
    return out;
}
} // namespace

// Builds the strings without sending them, so the two-head code can use it with its own
// parameters. Curve points are scaled: at speed 100 and frequency 5000 the point (0.5, 0.8)
// becomes V50.00F4000.00, and in a power table with duty 80 it becomes V50.00P64.00.
QStringList KCuttingProcess::curseCommands(const KProcessParameterData &params, const KCurseSnapshot &curves,
                                          int layer, bool freq)
{
    if (layer < 1 || layer > 19)
        return {};
    auto value = [layer](const QList<double> &list) {
        const double v = list.value(layer, 0.0);
        return std::isfinite(v) ? v : 0.0;
    };
    const double speed = value(params.lineSpeed);
    const double f = value(params.laserFreq);
    // The second %1 is added after arg(layer) has run; in one string, arg would fill both places
    // with the layer and leave none for the sample count. Layer 3 gives G20T3FVARN followed by
    // that count.
    if (freq)
        return curveTable(curves.curse(layer, true), QStringLiteral("G20T%1FVARN").arg(layer) + QStringLiteral("%1"),
                          [&](int j, QPointF p) {
                              return QString::asprintf("D%dV%.2lfF%.2lf", j, p.x() * speed, p.y() * f);
                          });
    const double duty = value(params.laserDuty);
    return curveTable(curves.curse(layer, false), QString::asprintf("G20T%dF%.2lfN", layer, f) + QStringLiteral("%1"),
                      [&](int j, QPointF p) {
                          return QString::asprintf("D%dV%.2lfP%.2lf", j, p.x() * speed, p.y() * duty);
                      });
}

QStringList KCuttingProcess::freqCurseCommands(int layer) const
{
    return curseCommands(m_params, m_curves, layer, true);
}

QStringList KCuttingProcess::powerCurseCommands(int layer) const
{
    return curseCommands(m_params, m_curves, layer, false);
}

// An answer containing err, in upper or lower case, throws with the refused text and so keeps
// later tables from being sent.
void KCuttingProcess::sendCardTable(const QString &text)
{
    const QString answer = KMotionManager::instance()->getResponse(text);
    if (answer.toLower().contains(QLatin1String("err")))
        throw QStringLiteral("指令发送异常") + text;
}

// Sends tables for enabled layers that hold at least one entity of the current document; without a
// document nothing is sent.
void KCuttingProcess::sendCurseTables()
{
    // Layers outside 0 to 19 are skipped to stay inside this vector. Layer 0 is counted but not
    // sent.
    QVector<int> counts(20, 0);
    if (KDocument *doc = KDocument::currentDocument()) {
        for (const KEntityHandle &e : doc->entities()) {
            if (e && e->layer() >= 0 && e->layer() < 20)
                ++counts[e->layer()];
        }
    }
    for (int layer = 1; layer <= 19; ++layer) {
        if (counts[layer] == 0)
            continue;
        if (layerFlag(m_params.isEnablePowerCurse, layer)) {
            for (const QString &t : powerCurseCommands(layer))
                sendCardTable(t);
        }
        if (layerFlag(m_params.isEnableFreqCurse, layer)) {
            for (const QString &t : freqCurseCommands(layer))
                sendCardTable(t);
        }
    }
}
