// Input, output and delay actions: waits for a card input, outputs on and
// off (card outputs and extension boards, by their system-wide numbers), the
// stage dwell, laser-off and blowing times of the current layer, the
// cooling-point delay and the free delay.

#include "kplcactions_p.h"

#include "device/kioconfiger.h"
#include "motion/kmotionmanager.h"
#include "process/kprocessparameter.h"

#include <QThread>

#include <cmath>

namespace KPlcActions {
namespace detail {

namespace {

void waitInput(int pin)
{
    logPlcAction(QStringLiteral("等待%1输入口").arg(pin));
    waitInputOn(pin);
}

void setOutput(int number, bool on)
{
    logPlcAction(QStringLiteral("%1%2输出口").arg(on ? QStringLiteral("打开") : QStringLiteral("关闭")).arg(number));
    if (number >= 0)
        KMotionManager::instance()->setAllOutputPinStateByInt(number, on ? 1 : 0);
}

void allOutputsOff()
{
    KMotionManager *mm = KMotionManager::instance();
    mm->setOutputState(0);
    const int boards = KIOConfiger::instance()->boards().size();
    for (int b = 1; b <= boards; ++b) {
        mm->setExOutputStateLow(b, 0);
        mm->setExOutputStateHigh(b, 0);
    }
}

// The free delay: 20 ms steps, the remainder dropped; only while a job runs.
// It ends as soon as the job no longer runs; a stop request ends it and the
// rest of the hook ("等待时停止"), so nothing after it runs on a stopped job.
void freeDelay(double v)
{
    logPlcAction(QStringLiteral("延时：") + QString::number(v, 'f', 6));
    if (!std::isfinite(v) || v < 0.001)
        return;
    const double steps = std::trunc(v / 20.0);
    if (!(steps >= 1.0))
        return;
    for (double i = 0; i < steps; ++i) {
        if (!jobRunning())
            return;
        const std::atomic<bool> *stop = jobStopFlag();
        if (stop && stop->load())
            throw QStringLiteral("等待时停止");
        QThread::msleep(20);
    }
}

// The cooling-point delay: the job's stop-aware wait in a cutting run, else a
// wait that the operator's stop ends.
void coolingDelay(const QString &name, double v)
{
    if (inCuttingRun())
        interruptSleep(v);
    else
        stoppableSleep(v);
    logValue(name, v);
}

void addSleep(const Register &reg, const QString &name, QList<double> KProcessParameterData::*list)
{
    const LayerRead read = listRead(list);
    add(reg, name, false, 0.0,
        [name, read](double) { runLayerParamAction(name, read, [](double ms) { interruptSleep(ms); }); });
}

} // namespace

void registerInputsOutputs(const Register &reg)
{
    add(reg, QStringLiteral("等待某个输入口"), true, 0.0, [](double v) { waitInput(ioNumber(v)); });
    for (int pin = 1; pin <= 6; ++pin)
        add(reg, QStringLiteral("等待输入口%1").arg(pin), false, 0.0, [pin](double) {
            logPlcAction(QStringLiteral("等待输入口%1").arg(pin));
            waitInputOn(pin);
        });
    add(reg, QStringLiteral("关闭所有输出口"), false, 0.0, [](double) {
        logPlcAction(QStringLiteral("关闭所有输出口"));
        allOutputsOff();
    });
    add(reg, QStringLiteral("打开某个输出口"), true, 0.0, [](double v) { setOutput(ioNumber(v), true); });
    for (int out = 0; out <= 6; ++out)
        add(reg, QStringLiteral("打开%1输出口").arg(out), false, 0.0, [out](double) { setOutput(out, true); });
    add(reg, QStringLiteral("关闭某个输出口"), true, 0.0, [](double v) { setOutput(ioNumber(v), false); });
    for (int out = 0; out <= 6; ++out)
        add(reg, QStringLiteral("关闭%1输出口").arg(out), false, 0.0, [out](double) { setOutput(out, false); });
    addPlaceholder(reg, QStringLiteral("一级变频"), QStringLiteral("一级变频（暂不支持）"));
    addPlaceholder(reg, QStringLiteral("二级变频"), QStringLiteral("二级变频（暂不支持）"));
    addPlaceholder(reg, QStringLiteral("三级变频"), QStringLiteral("三级变频（暂不支持）"));

    using P = KProcessParameterData;
    addSleep(reg, QStringLiteral("切割停留时间"), &P::stopTime);
    addSleep(reg, QStringLiteral("一级停留时间"), &P::stopTime1);
    addSleep(reg, QStringLiteral("二级停留时间"), &P::stopTime2);
    addSleep(reg, QStringLiteral("三级停留时间"), &P::stopTime3);
    const QString cooling = QStringLiteral("冷却点延时");
    add(reg, cooling, false, 0.0, [cooling](double v) { coolingDelay(cooling, v); });
    addSleep(reg, QStringLiteral("关光前延时"), &P::laserOffDelay);
    addSleep(reg, QStringLiteral("一级停光吹气延时"), &P::punchAirTime1);
    addSleep(reg, QStringLiteral("二级停光吹气延时"), &P::punchAirTime2);
    addSleep(reg, QStringLiteral("三级停光吹气延时"), &P::punchAirTime3);
    add(reg, QStringLiteral("延时"), true, 0.0, [](double v) { freeDelay(v); });
}

} // namespace detail
} // namespace KPlcActions
