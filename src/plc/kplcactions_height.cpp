// Height-controller actions: follow at a stage's nozzle height of the current
// layer, lift, step between stage heights, home, park, follow at or move to
// the step's height, hold, and the wait until the controller is idle. All of
// them need the controller enabled and linked; the per-layer ones a cutting
// run as well.

#include "kplcactions_p.h"

#include "device/kheightcontroller.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"

namespace KPlcActions {
namespace detail {

namespace {

KHeightController *chc()
{
    return KHeightController::instance();
}

double jumpSpeed()
{
    return KUserSetting::instance()->chcJumpSpeed();
}

const QString kStopText = QStringLiteral("切割停止：跟随等待时停止");

// The waits for the controller's own finish flag of what was sent: a step
// has ended, the nozzle is docked, the axis has homed. Each ends on the stop
// (the job's, or the operator's outside a job) and on the controller's
// time-out.
void waitMoveDone()
{
    StopScope stop;
    chc()->waitMoveFinished(stop.flag(), kStopText);
}

void waitDocked()
{
    StopScope stop;
    chc()->waitDocking(stop.flag(), kStopText);
}

void homeAndWaitDocked()
{
    if (!chc()->canSend())
        return;
    StopScope stop;
    chc()->home();
    KHeightController::WaitResult r = chc()->waitStatus(KHeightController::SReturnZeroFinish, 1, &stop.flag(), 60000);
    if (r == KHeightController::WaitDone)
        r = chc()->waitStatus(KHeightController::SDockingFinish, 1, &stop.flag(), 60000);
    if (r == KHeightController::WaitStopped)
        throw kStopText;
    if (r != KHeightController::WaitDone)
        throw QStringLiteral("切割停止：") + KHeightController::waitResultText(r);
}

// The difference of two stage lists at the layer (later stage minus earlier).
LayerRead stepRead(QList<double> KProcessParameterData::*later, QList<double> KProcessParameterData::*earlier)
{
    return [later, earlier](const KProcessParameterData &p, int layer, double *v) {
        double a = 0.0, b = 0.0;
        if (!layerValue(p.*later, layer, &a) || !layerValue(p.*earlier, layer, &b))
            return false;
        *v = a - b;
        return true;
    };
}

// The step's own value, for the two per-layer actions that do not use the layer.
LayerRead stepValue(double v)
{
    return [v](const KProcessParameterData &, int, double *out) {
        *out = v;
        return true;
    };
}

void addLayerAction(const Register &reg, const QString &name, const LayerRead &read, const Apply &apply)
{
    add(reg, name, false, 0.0, [name, read, apply](double) { runCHCLayerAction(name, read, apply); });
}

struct Stage
{
    const char *name;
    QList<double> KProcessParameterData::*nozzle;
};

} // namespace

void registerHeight(const Register &reg)
{
    using P = KProcessParameterData;
    const Stage stages[] = {
        {"切割", &P::nozzleHeight},
        {"一级", &P::nozzleHeight1},
        {"二级", &P::nozzleHeight2},
        {"三级", &P::nozzleHeight3},
    };
    auto follow = [&](bool parallel) {
        for (const Stage &s : stages) {
            const QString name = QStringLiteral("跟随到%1高度").arg(QString::fromUtf8(s.name))
                                 + (parallel ? QStringLiteral("（并行）") : QString());
            addLayerAction(reg, name, listRead(s.nozzle), [parallel](double h) {
                if (chc()->followOn(h) && !parallel)
                    waitHeightIdle();
            });
        }
    };
    follow(false);

    const QString fixed = QStringLiteral("定位到定高切割高度");
    add(reg, fixed, false, 0.0, [fixed](double v) {
        // the hold after the follow is the last command: its end is waited for
        runCHCLayerAction(fixed, stepValue(v), [](double h) {
            chc()->followOn(h);
            if (chc()->moveStep(0.0, 0.0))
                waitMoveDone();
        });
    });
    addLayerAction(reg, QStringLiteral("上抬到上抬高度"), listRead(&P::liftHeight), [](double lift) {
        if (chc()->moveStep(-lift, jumpSpeed()))
            waitMoveDone();
    });
    auto progressive = [](double d) {
        if (chc()->moveStep(d, jumpSpeed()))
            waitMoveDone();
    };
    addLayerAction(reg, QStringLiteral("一级渐进"), stepRead(&P::nozzleHeight1, &P::nozzleHeight), progressive);
    addLayerAction(reg, QStringLiteral("二级渐进"), stepRead(&P::nozzleHeight2, &P::nozzleHeight1), progressive);
    addLayerAction(reg, QStringLiteral("三级渐进"), stepRead(&P::nozzleHeight3, &P::nozzleHeight2), progressive);

    const QString home = QStringLiteral("Z轴回原点");
    add(reg, home, false, 0.0, [home](double v) {
        runCHCAction(home, [v] {
            homeAndWaitDocked();
            return v;
        });
    });
    const QString park = QStringLiteral("Z轴回停靠高度");
    add(reg, park, false, 0.0, [park](double v) {
        runCHCAction(park, [v] {
            if (chc()->followOff(jumpSpeed()))
                waitDocked();
            return v;
        });
    });
    const QString followTo = QStringLiteral("跟随到");
    add(reg, followTo, true, 0.0, [followTo](double v) {
        runCHCAction(followTo, [v] {
            // a height the controller refused (no number) is not waited for
            if (chc()->followOn(v))
                waitHeightIdle();
            return v;
        });
    });
    addEmpty(reg, QStringLiteral("渐进跟随到"));
    addEmpty(reg, QStringLiteral("定高跟随到"));
    const QString relative = QStringLiteral("Z轴相对空移");
    add(reg, relative, true, 0.0, [relative](double v) {
        runCHCAction(relative, [v] {
            chc()->moveStep(v, jumpSpeed());
            return v;
        });
    });
    const QString absolute = QStringLiteral("Z轴绝对空移");
    add(reg, absolute, true, 0.0, [absolute](double v) {
        runCHCAction(absolute, [v] {
            chc()->moveTo(v, jumpSpeed());
            return v;
        });
    });
    addEmpty(reg, QStringLiteral("设置渐进跟随速度"));
    const QString hold = QStringLiteral("Z轴停止（Hold）");
    add(reg, hold, false, 0.0, [hold](double v) {
        runCHCAction(hold, [v] {
            chc()->moveStep(0.0, 0.0);
            return v;
        });
    });
    follow(true);
    const QString wait = QStringLiteral("等待调高器动作完成（并行）");
    add(reg, wait, false, 0.0, [wait](double v) {
        runCHCLayerAction(wait, stepValue(v), [](double) { waitHeightIdle(); });
    });
}

} // namespace detail
} // namespace KPlcActions
