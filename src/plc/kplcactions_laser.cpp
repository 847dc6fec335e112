// Laser actions: the beam of head 0, the shutter, the red pointer, and the
// duty cycle, pulse frequency and peak power, from the step or from the
// current layer of the cutting stage and the three piercing stages.

#include "kplcactions_p.h"

#include "device/klaserdevice.h"
#include "process/kprocessparameter.h"

#include <cmath>

namespace KPlcActions {
namespace detail {

namespace {

using Laser = KLaserDevice;
using ValueSetter = void (Laser::*)(double);
using Sender = void (Laser::*)(bool);

// The property first (a change signal only when it changed), then the source
// gets it on this thread, changed or not.
void setLaserValue(ValueSetter store, Sender send, double v)
{
    // The send member takes only a flag and no value, so the store has to come first; sent the
    // other way round, the source would get the value stored before.
    Laser *d = Laser::instance();
    (d->*store)(v);
    (d->*send)(false);
}

// A value that is no number is not handed to the laser source.
bool finiteValue(const QString &name, double v)
{
    // NaN and both infinities fail this test. The callers then return before they log or touch the
    // device, so the refusal line is the only trace of the step.
    if (std::isfinite(v))
        return true;
    logPlcAction(QStringLiteral("%1：数值无效，未设置").arg(name));
    return false;
}

// One row per stage. The members are pointers to the per-layer lists of the parameters, so a row
// names which list to read, and the layer is picked only when the action runs.
struct Stage
{
    const char *name; // the stage word in the action names
    QList<double> KProcessParameterData::*duty;
    QList<double> KProcessParameterData::*freq;
    QList<double> KProcessParameterData::*power;
};

} // namespace

void registerLaser(const Register &reg)
{
    // The line is logged before the device is called, so the log shows the attempt even when the
    // call does not return normally. The shutter and pointer actions below keep the same order.
    add(reg, QStringLiteral("开激光"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("开激光"));
        Laser::instance()->laserOn(0);
    });
    add(reg, QStringLiteral("关激光"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("关激光"));
        Laser::instance()->laserOff(0);
    });
    add(reg, QStringLiteral("开光闸"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("开光闸"));
        Laser *d = Laser::instance();
        // As with the values, the property is set first and then sent with false, which keeps the
        // sending on this thread, so the next step of the hook starts after the call.
        d->setLaserGate(true);
        d->setGate(false);
    });
    add(reg, QStringLiteral("关光闸"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("关光闸"));
        Laser *d = Laser::instance();
        d->setLaserGate(false);
        d->setGate(false);
    });
    add(reg, QStringLiteral("开红光"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("开红光"));
        Laser *d = Laser::instance();
        d->setRedLaser(true);
        d->setRed(false);
    });
    add(reg, QStringLiteral("关红光"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("关红光"));
        Laser *d = Laser::instance();
        d->setRedLaser(false);
        d->setRed(false);
    });
    // The value belongs to the step, with 1000 as its default, and needs no cutting run. It can be
    // anything the step was given, hence the check before the log line and the device.
    add(reg, QStringLiteral("设置占空比"), true, 1000.0, [](double v) {
        if (!finiteValue(QStringLiteral("设置占空比"), v))
            return;
        logValue(QStringLiteral("设置占空比"), v);
        setLaserValue(&Laser::setDutyValue, &Laser::setDuty, v);
    });
    add(reg, QStringLiteral("设置脉冲频率"), true, 100.0, [](double v) {
        if (!finiteValue(QStringLiteral("设置脉冲频率"), v))
            return;
        logValue(QStringLiteral("设置脉冲频率"), v);
        setLaserValue(&Laser::setFreqValue, &Laser::setFreq, v);
    });
    add(reg, QStringLiteral("设置峰值功率"), true, 100.0, [](double v) {
        if (!finiteValue(QStringLiteral("设置峰值功率"), v))
            return;
        logValue(QStringLiteral("设置峰值功率"), v);
        setLaserValue(&Laser::setPowerValue, &Laser::setPower, v);
    });
    // The default of 1000 is stored in the step, but hasParam stays false, so the editor shows no
    // value, and the body ignores it.
    addPlaceholder(reg, QStringLiteral("切换激光器模式（QCW/CW）"), QStringLiteral("切换激光器模式（QCW/CW）（暂不支持）"),
                   1000.0);

    using P = KProcessParameterData;
    const Stage stages[] = {
        {"切割", &P::laserDuty, &P::laserFreq, &P::laserPower},
        {"一级", &P::laserDuty1, &P::laserFreq1, &P::laserPower1},
        {"二级", &P::laserDuty2, &P::laserFreq2, &P::laserPower2},
        {"三级", &P::laserDuty3, &P::laserFreq3, &P::laserPower3},
    };
    // Each pass registers three layer actions and one placeholder, so the four stages give 16
    // actions. The stage word "一级" gives "设置一级占空比", for example.
    for (const Stage &s : stages) {
        const QString stage = QString::fromUtf8(s.name);
        const QString duty = QStringLiteral("设置%1占空比").arg(stage);
        const QString freq = QStringLiteral("设置%1脉冲频率").arg(stage);
        const QString power = QStringLiteral("设置%1峰值功率").arg(stage);
        const QString form = QStringLiteral("设置%1激光形式").arg(stage);
        const LayerRead readDuty = listRead(s.duty);
        const LayerRead readFreq = listRead(s.freq);
        const LayerRead readPower = listRead(s.power);
        // Name and reader are captured by value, because the action runs long after this loop and
        // its locals are gone. The step's own value is ignored; the layer supplies it.
        add(reg, duty, false, 0.0, [duty, readDuty](double) {
            runLayerParamAction(duty, readDuty,
                                [](double v) { setLaserValue(&Laser::setDutyValue, &Laser::setDuty, v); });
        });
        add(reg, freq, false, 0.0, [freq, readFreq](double) {
            runLayerParamAction(freq, readFreq,
                                [](double v) { setLaserValue(&Laser::setFreqValue, &Laser::setFreq, v); });
        });
        add(reg, power, false, 0.0, [power, readPower](double) {
            runLayerParamAction(power, readPower,
                                [](double v) { setLaserValue(&Laser::setPowerValue, &Laser::setPower, v); });
        });
        addPlaceholder(reg, form, form + QStringLiteral("（暂不支持）"));
    }
}

} // namespace detail
} // namespace KPlcActions
