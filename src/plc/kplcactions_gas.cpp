// Gas actions: the current gas type on and off, and the current layer's
// pressure of a stage, waiting for the gas device or ("（并行）") not, with the
// wait that completes the parallel ones. The gas type is never chosen here.

#include "kplcactions_p.h"

#include "device/kairdevice.h"
#include "process/kprocessparameter.h"

namespace KPlcActions {
namespace detail {

namespace {

// Waits for the gas operations started before; in a job a stop request ends
// the wait and the hook ("等待时停止"), elsewhere the device's time-out does.
void waitGas()
{
    KAirDevice *d = KAirDevice::instance();
    const std::atomic<bool> *stop = jobStopFlag();
    if (!stop) {
        d->waitAir();
        return;
    }
    if (!d->waitAir(*stop) && stop->load())
        throw QStringLiteral("等待时停止");
}

void applyPressure(double bar, bool wait)
{
    KAirDevice *d = KAirDevice::instance();
    d->setAirPreValue(bar);
    d->setAirPre(true);
    if (wait)
        waitGas();
}

struct Stage
{
    const char *name;
    QList<double> KProcessParameterData::*pressure;
};

} // namespace

void registerGas(const Register &reg)
{
    using P = KProcessParameterData;
    const Stage stages[] = {
        {"切割", &P::airPressure},
        {"一级", &P::airPressure1},
        {"二级", &P::airPressure2},
        {"三级", &P::airPressure3},
    };
    auto group = [&](bool parallel) {
        const QString suffix = parallel ? QStringLiteral("（并行）") : QString();
        const QString on = QStringLiteral("打开气体") + suffix;
        const QString off = QStringLiteral("关闭气体") + suffix;
        // The parallel forms switch on this thread as well: the gas is on
        // (or off) when the step returns.
        add(reg, on, false, 0.0, [on](double) {
            KAirDevice::instance()->airOn(false);
            logPlcAction(on);
        });
        add(reg, off, false, 0.0, [off](double) {
            KAirDevice::instance()->airOff(false);
            logPlcAction(off);
        });
        for (const Stage &s : stages) {
            const QString name = QStringLiteral("设置%1气压").arg(QString::fromUtf8(s.name)) + suffix;
            const LayerRead read = listRead(s.pressure);
            add(reg, name, false, 0.0, [name, read, parallel](double) {
                runLayerParamAction(name, read, [parallel](double bar) { applyPressure(bar, !parallel); });
            });
        }
    };
    group(false);
    group(true);
    const QString wait = QStringLiteral("等待气体动作完成（并行）");
    add(reg, wait, false, 0.0, [wait](double) {
        waitGas();
        logPlcAction(wait);
    });
}

} // namespace detail
} // namespace KPlcActions
