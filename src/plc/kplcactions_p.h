#pragma once

// Shared steps of the action families (one file per family).

#include "kplcactions.h"

#include <QList>

#include <atomic>

namespace KPlcActions {
namespace detail {

using Body = std::function<void(double)>;

// Registers one device action: every call of its factory makes a new step
// with the name, the body, whether the editor shows a value, and the default.
inline void add(const Register &reg, const QString &name, bool hasParam, double param, const Body &body)
{
    reg(name, [name, hasParam, param, body] { return makeCustomAction(name, body, hasParam, param); });
}

// A step that only writes its line ("... （暂不支持）").
inline void addPlaceholder(const Register &reg, const QString &name, const QString &line, double param = 0.0,
                           bool hasParam = false)
{
    add(reg, name, hasParam, param, [line](double) { logPlcAction(line); });
}

// A step that does nothing and writes nothing.
inline void addEmpty(const Register &reg, const QString &name)
{
    add(reg, name, false, 0.0, [](double) {});
}

void logValue(const QString &name, double v);
bool layerValue(const QList<double> &list, int layer, double *value);

// A parameter read of one per-layer list of the process parameters.
template <typename Member>
LayerRead listRead(Member member)
{
    return [member](const KProcessParameterData &p, int layer, double *v) { return layerValue(p.*member, layer, v); };
}

quint64 stopGeneration();
const std::atomic<bool> *jobStopFlag();
bool jobRunning();
// The cutter's stop-aware wait inside a job's frame; elsewhere stoppableSleep.
void interruptSleep(double ms);
// Sleeps ms in 20 ms steps; the operator's stop or the job's stop flag end
// it with "等待时停止". Not finite, below 1 ms: no wait.
void stoppableSleep(double ms);
void waitHeightIdle();

// The stop a wait watches: the job's stop flag while a job runs, else a flag
// of its own that the operator's stop (interruptWaits) sets.
class StopScope
{
public:
    StopScope();
    ~StopScope();
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;
    const std::atomic<bool> &flag() const { return m_job ? *m_job : m_own; }

private:
    const std::atomic<bool> *m_job;
    std::atomic<bool> m_own{false};
};
// Waits until the focus axis reports in position; throws "等待时停止" on a
// stop and "焦点等待超时" after the focus wait time-out.
void waitFocusAxis(int axis);
// A focus move to target: through the motion buffer while it is open, else
// a jog of the Z axis; wait: until the move is done.
void moveFocus(double target, bool wait);
// The focus position once the moves before have ended.
double focusPositionNow();

void registerLaser(const Register &reg);
void registerFocus(const Register &reg);
void registerGas(const Register &reg);
void registerHeight(const Register &reg);
void registerInputsOutputs(const Register &reg);

} // namespace detail
} // namespace KPlcActions
