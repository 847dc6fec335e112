/*
 * Supplies the shared steps of the PLC actions: checks that a cut is running, lookup of the
 * current layer's value, and waits that a stop can end. Job state comes from the callbacks in the
 * current KPlcJobLink link, with the path queue and the process parameters as fallback where a
 * callback is not set. A layer action passes the checks, reads its value, applies it and logs it.
 * Waits report a stop by throwing a QString, so callers must let it travel up to the hook or job
 * boundary. Stops reach waits through the job's flag, a generation counter and a set of registered
 * flags.
 */
#include "kplcactions.h"

#include "kplcactions_p.h"
#include "kplcjoblink.h"
#include "kplcmanager.h"

#include "device/kheightcontroller.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>

namespace KPlcActions {

namespace {

// A counter instead of a flag needs no reset: a wait remembers the number it started with and ends
// when it changes, while waits begun later are unaffected.
std::atomic<quint64> g_stopGeneration{0};
QMutex g_waitFlagsMutex;
// Holds addresses of flags that live inside StopScope objects, so a flag must leave the set before
// its scope dies. Guarded by g_waitFlagsMutex.
QSet<std::atomic<bool> *> g_waitFlags;
std::atomic<int> g_focusWaitTimeoutMs{60000};

// Stands in where a stop flag must be passed by reference but no job supplies one; being static,
// it outlives the callers.
const std::atomic<bool> &neverStopped()
{
    static const std::atomic<bool> flag{false};
    return flag;
}

QString valueText(double v)
{
    return QString::number(v, 'f', 6);
}

// "%s：%lf" of the action log.
void logValue(const QString &name, double v)
{
    logPlcAction(name + QStringLiteral("：") + valueText(v));
}

// A failed check logs its reason and the action is skipped without an exception, so the rest of
// the hook goes on.
bool heightControllerUsable(const QString &name)
{
    KHeightController *chc = KHeightController::instance();
    if (!chc->enable()) {
        logPlcAction(QStringLiteral("调高器未打开，无法使用PLC过程：\"%1\"").arg(name));
        return false;
    }
    if (!chc->isConnect()) {
        logPlcAction(QStringLiteral("调高器未链接，无法使用PLC过程：\"%1\"").arg(name));
        return false;
    }
    return true;
}

// Outside a cut, or when the layer lacks the parameter, the action is logged and skipped; an
// unknown layer throws instead. Holding the link for the whole call keeps its callbacks alive even
// if another link is installed meanwhile.
void runInCuttingRun(const QString &name, const LayerRead &read, const Apply &apply)
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    if (!inCuttingRun()) {
        logPlcAction(QStringLiteral("禁止在未切割过程中调用PLC：\"%1\"").arg(name));
        return;
    }
    int layer = 0;
    QString reason;
    if (!currentCutLayer(&layer, &reason)) {
        // Another layer's values must not be applied in its place: the job
        // ends, and the rest of the hook is not run.
        const QString text = QStringLiteral("切割停止：PLC获取层数错误（%1），PLC动作\"%2\"未执行").arg(reason, name);
        qWarning().noquote() << text;
        // Inside a job's frame the thrown text ends the job; elsewhere (a
        // hook run on another thread while the job runs) the hook boundary
        // only logs it, so the job is asked to stop.
        if (!KPLCManager::JobFrame::active() && l->stopJob)
            l->stopJob(text);
        throw text;
    }
    // The job's own parameters win over the live ones. The snapshot is declared at this level
    // because params may point to it until read() has finished.
    const KProcessParameterData *params = l->params ? l->params() : nullptr;
    KProcessParameterData live;
    if (!params) {
        live = KProcessParameter::instance()->snapshot();
        params = &live;
    }
    double value = 0.0;
    if (!read(*params, layer, &value)) {
        logPlcAction(QStringLiteral("第%1层没有该参数，无法使用PLC过程：\"%2\"").arg(layer).arg(name));
        return;
    }
    apply(value);
    logValue(name, value);
}

} // namespace

void logPlcAction(const QString &text)
{
    qInfo().noquote() << QStringLiteral("   PLC动作：") + text;
}

// Without a callback the queue cursor decides: with three units, cursors 0 to 2 count and 3 is
// past the end.
bool hasCurrentCutUnit()
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    if (l->hasCurrentUnit)
        return l->hasCurrentUnit();
    KCutPathQuene *q = KCutPathQuene::instance();
    const int cursor = q->unitCursor();
    const int count = q->unitCount();
    return count != 0 && cursor >= 0 && cursor < count;
}

// A link without an isRunning callback counts as no running job.
bool inCuttingRun()
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    return l->isRunning && l->isRunning() && hasCurrentCutUnit();
}

// Turns exceptions from the lookup into a false result with the text in reason, so callers handle
// one kind of failure. On failure *layer is not written.
bool currentCutLayer(int *layer, QString *reason)
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    const std::atomic<bool> *stop = l->stopFlag ? l->stopFlag() : nullptr;
    try {
        if (l->currentLayer) {
            *layer = l->currentLayer(stop);
            return true;
        }
        const CutUnit &unit = KCutPathQuene::instance()->currentUnit(stop);
        if (!unit.isValid) {
            *reason = QStringLiteral("没有当前切割单元");
            return false;
        }
        *layer = unit.layer;
        return true;
    } catch (const QString &text) {
        *reason = text;
    } catch (const std::exception &e) {
        *reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        *reason = QStringLiteral("未知错误");
    }
    return false;
}

void runLayerParamAction(const QString &name, const LayerRead &read, const Apply &apply)
{
    runInCuttingRun(name, read, apply);
}

// The controller is checked before the layer, so with the controller off the action is skipped and
// cannot end the job over an unknown layer.
void runCHCLayerAction(const QString &name, const LayerRead &read, const Apply &apply)
{
    if (!heightControllerUsable(name))
        return;
    runInCuttingRun(name, read, apply);
}

// Needs no running cut, unlike the layer actions; fn does the work and its return value is what
// gets logged.
void runCHCAction(const QString &name, const std::function<double()> &fn)
{
    if (!heightControllerUsable(name))
        return;
    logValue(name, fn());
}

// Polls every 100 ms. The end of the job returns quietly, while a raised stop flag throws. The
// input is tested before the flag, so an input that is already on lets the wait succeed.
void waitInputOn(int pin)
{
    if (pin < 0)
        return;
    KMotionManager *mm = KMotionManager::instance();
    for (;;) {
        const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
        if (!(l->isRunning && l->isRunning()))
            return;
        if (mm->getInputPinState(pin))
            return;
        const std::atomic<bool> *stop = l->stopFlag ? l->stopFlag() : nullptr;
        if (stop && stop->load())
            throw QStringLiteral("等待时停止");
        QThread::msleep(100);
    }
}

// Serves both kinds of wait: the counter ends those that compare generations, the flags those that
// hold a StopScope. The lock keeps a scope from being destroyed while its flag is written.
void interruptWaits()
{
    ++g_stopGeneration;
    QMutexLocker lock(&g_waitFlagsMutex);
    for (std::atomic<bool> *f : qAsConst(g_waitFlags))
        f->store(true);
}

void setFocusWaitTimeoutMs(int ms)
{
    g_focusWaitTimeoutMs = ms;
}

// Drops the fraction, so 3.9 gives 3 and -0.5 gives 0; NaN, infinity and numbers outside the int
// range give -1. The range test must precede the cast, which is undefined for values that do not
// fit.
int ioNumber(double v)
{
    if (!std::isfinite(v))
        return -1;
    const double t = std::trunc(v);
    if (t < 0.0 || t > double(std::numeric_limits<int>::max()))
        return -1;
    return int(t);
}

void registerDeviceActions(const Register &add)
{
    detail::registerLaser(add);
    detail::registerFocus(add);
    detail::registerGas(add);
    detail::registerHeight(add);
    detail::registerInputsOutputs(add);
}

// Runs the real registration with a callback that keeps the names and ignores the factories, so
// the list follows whatever is registered.
QStringList deviceActionNames()
{
    QStringList names;
    registerDeviceActions([&names](const QString &name, const Factory &) { names << name; });
    return names;
}

// ---------------------------------------------------------------- shared steps

namespace detail {

quint64 stopGeneration()
{
    return g_stopGeneration.load();
}

const std::atomic<bool> *jobStopFlag()
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    return l->stopFlag ? l->stopFlag() : nullptr;
}

bool jobRunning()
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    return l->isRunning && l->isRunning();
}

void interruptSleep(double ms)
{
    // The job thread waits the cutter's way. A hook run elsewhere while the
    // job runs (the GUI thread, a pool task) must not sleep blindly through
    // a stop: it waits in steps that the job's and the operator's stop end.
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    // A job thread whose link has no sleep callback takes the stepped wait as well.
    if (KPLCManager::JobFrame::active() && l->interruptSleep) {
        l->interruptSleep(ms);
        return;
    }
    stoppableSleep(ms);
}

void waitHeightIdle()
{
    const std::shared_ptr<const KPlcJobLink::Link> l = KPlcJobLink::link();
    if (l->waitHeightIdle)
        l->waitHeightIdle();
}

// Uses the job's flag if there is one, otherwise registers its own for interruptWaits(). The
// choice is stored in m_job, so the destructor undoes the matching case even if a job has started
// or ended since.
StopScope::StopScope()
    : m_job(jobStopFlag())
{
    if (m_job)
        return;
    QMutexLocker lock(&g_waitFlagsMutex);
    g_waitFlags.insert(&m_own);
}

StopScope::~StopScope()
{
    if (m_job)
        return;
    QMutexLocker lock(&g_waitFlagsMutex);
    g_waitFlags.remove(&m_own);
}

void stoppableSleep(double ms)
{
    // Waits under one millisecond and non-finite values return at once, without looking for a
    // stop.
    if (!std::isfinite(ms) || ms < 1.0)
        return;
    const quint64 generation = stopGeneration();
    QElapsedTimer t;
    t.start();
    // The cap keeps the conversion to qint64 within range for huge values.
    const qint64 total = ms > 1e12 ? qint64(1e12) : qint64(ms);
    for (;;) {
        const qint64 left = total - t.elapsed();
        if (left <= 0)
            return;
        const std::atomic<bool> *stop = jobStopFlag();
        if (stopGeneration() != generation || (stop && stop->load()))
            throw QStringLiteral("等待时停止");
        // Short slices bound the delay before a stop is noticed: 45 ms is slept as about 20, 20
        // and 5. The time left is measured again each turn, so oversleeping does not add up.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 20)));
    }
}

void waitFocusAxis(int axis)
{
    if (axis <= 0)
        return;
    KMotionManager *mm = KMotionManager::instance();
    // Taken before the first pause, so a stop during that pause is noticed too.
    const quint64 generation = stopGeneration();
    const QString query = QString::asprintf("#%dMS", axis);
    QElapsedTimer t;
    t.start();
    for (;;) {
        // As the motion manager's wait: a pause first, so that a move just
        // sent has started before the axis is asked.
        QThread::msleep(50);
        const std::atomic<bool> *stop = jobStopFlag();
        if ((stop && stop->load()) || stopGeneration() != generation)
            throw QStringLiteral("等待时停止");
        bool ok = false;
        const int status = mm->getResponse(query).trimmed().toInt(&ok);
        // A reply that is no number counts as not finished and is asked for again, until bit 0x10
        // is set or the time limit passes. For example 24 ends the wait and 8 does not.
        if (ok && (status & 0x10))
            return;
        // Tested after the query, so the axis is asked at least once however small the limit is.
        if (t.elapsed() > g_focusWaitTimeoutMs.load()) {
            qWarning().noquote() << QStringLiteral("焦点等待超时：轴%1").arg(axis);
            throw QStringLiteral("焦点等待超时");
        }
    }
}

void moveFocus(double target, bool wait)
{
    KMotorBuffer *buffer = KMotorBuffer::instance();
    // With the buffer on, the move goes through it alone; returning here keeps the direct move
    // below from being sent as well.
    if (buffer->isMoterBufferOn()) {
        if (wait)
            buffer->setZ(target);
        else
            buffer->commitSetZ(target);
        return;
    }
    KMotionManager *mm = KMotionManager::instance();
    const int axis = mm->getZAxisNum();
    mm->moveTo(axis, target, true);
    if (wait)
        waitFocusAxis(axis);
}

// The order matters: buffered work first, then the axis, and only then the position. A stop or
// timeout in the axis wait throws, so no position is returned from a move still under way.
double focusPositionNow()
{
    KMotorBuffer *buffer = KMotorBuffer::instance();
    const std::atomic<bool> *stop = jobStopFlag();
    if (buffer->isMoterBufferOn())
        buffer->waitExcute(stop ? *stop : neverStopped());
    KMotionManager *mm = KMotionManager::instance();
    waitFocusAxis(mm->getZAxisNum());
    return mm->realCurrentZ();
}

// Layers count from 0, so a list of three accepts 0 to 2. Otherwise *value stays untouched and the
// false result makes the layer actions skip.
bool layerValue(const QList<double> &list, int layer, double *value)
{
    if (layer < 0 || layer >= list.size())
        return false;
    *value = list.at(layer);
    return true;
}

// Makes the file-local logger reachable from the other action sources; the qualified name avoids a
// call to itself.
void logValue(const QString &name, double v)
{
    KPlcActions::logValue(name, v);
}

} // namespace detail

} // namespace KPlcActions
