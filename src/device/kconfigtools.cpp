/*
 * Runs the automatic lubrication: a worker thread checks at intervals whether the set time has
 * passed or the set cutting distance is reached, runs the pump for a set time and starts counting
 * anew. Separately, a timer in the creating thread polls the overpressure and oil level inputs and
 * logs their changes. State shared between the threads is held in atomics or under a mutex.
 * KConfigTools owns the worker, starts it on request and stops it before deleting it.
 */
#include "kconfigtools.h"

#include "kiolinks.h"

#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <cmath>

namespace {

// The state text holds one character per input. A negative number or one past the end of the text
// reads as low, so it raises no alarm.
bool inputHigh(int input)
{
    if (input < 0)
        return false;
    // by the system-wide number, extension boards included
    const QString text = KMotionManager::instance()->inputAllState();
    return input < text.size() && text.at(input) == QLatin1Char('1');
}

} // namespace

AutoLubricate::AutoLubricate(QObject *parent)
    : QThread(parent)
{
    // The timer lives in the thread that created this object, not in run(), so the inputs are
    // polled even while the lubrication loop is not running.
    m_inputTimer = new QTimer(this);
    m_inputTimer->setInterval(200);
    connect(m_inputTimer, &QTimer::timeout, this, &AutoLubricate::checkInputPinState);
    m_inputTimer->start();
    m_initialTime.store(qint64(now()));
}

AutoLubricate::~AutoLubricate() { stop(); }

void AutoLubricate::setIsSuccess(bool on)
{
    // The exchange gives the old value in one step, so the signal is emitted only on a real
    // change.
    if (m_isSuccess.exchange(on) != on)
        emit isSuccessChanged();
}

void AutoLubricate::setAlreadyStart(bool on)
{
    if (m_alreadyStart.exchange(on) != on)
        emit alreadyStartChanged();
}

void AutoLubricate::setInitialTime(qint64 t)
{
    if (m_initialTime.exchange(t) != t)
        emit initialTimeChanged();
}

namespace {
// The increase and the reset never lose each other: both under one lock.
QMutex &mileageMutex()
{
    static QMutex mutex;
    return mutex;
}
double g_mileage = 0;
} // namespace

double AutoLubricate::mileageDistance() const
{
    QMutexLocker lock(&mileageMutex());
    return g_mileage;
}

void AutoLubricate::addCutDistance(double mm)
{
    // One NaN or infinite value would spoil the sum until the next reset, so such values are
    // dropped along with zero and negative ones.
    if (!std::isfinite(mm) || mm <= 0)
        return;
    QMutexLocker lock(&mileageMutex());
    g_mileage += mm;
}

void AutoLubricate::resetMileage()
{
    {
        QMutexLocker lock(&mileageMutex());
        if (g_mileage == 0)
            return;
        g_mileage = 0;
    }
    // Emitted after the lock is released: a directly connected slot that reads mileageDistance()
    // would otherwise block on the same mutex.
    emit mileageDistanceChanged();
}

void AutoLubricate::setClock(Clock clock)
{
    QMutexLocker lock(&m_clockMutex);
    m_clock = std::move(clock);
}

double AutoLubricate::now() const
{
    QMutexLocker lock(const_cast<QMutex *>(&m_clockMutex));
    // The replacement clock runs with the mutex held, so it must not call now() or setClock()
    // itself. Both clocks count in seconds.
    if (m_clock)
        return m_clock();
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

void AutoLubricate::setPassMs(int passMs, int pumpStepMs)
{
    // At least 1 ms, since a zero wait would make the loop spin without pause.
    m_passMs.store(std::max(1, passMs));
    m_pumpStepMs.store(std::max(1, pumpStepMs));
}

void AutoLubricate::checkInputPinState()
{
    KUserSetting *s = KUserSetting::instance();
    const bool overpressure = inputHigh(s->pumpOverpressureInput());
    if (overpressure != m_lastOverpressure) {
        qWarning().noquote() << (overpressure ? QStringLiteral("泵过压报警触发!") : QStringLiteral("泵过压报警解除!"));
        m_lastOverpressure = overpressure;
    }
    const bool lowOil = inputHigh(s->oilLowLevelInput());
    if (lowOil != m_lastLowOil) {
        qWarning().noquote() << (lowOil ? QStringLiteral("油位过低报警触发!") : QStringLiteral("油位过低报警解除!"));
        m_lastLowOil = lowOil;
    }
}

void AutoLubricate::startLoop()
{
    if (isRunning())
        return;
    // Cleared before start(), or run() would leave at once after an earlier stop. The time
    // interval also begins again here.
    m_stop.store(false);
    setInitialTime(qint64(now()));
    start();
}

void AutoLubricate::stop()
{
    m_stop.store(true);
    if (isRunning())
        wait(10000);
    // whatever the loop was doing, the pump is off after the shutdown
    if (m_pumping.exchange(false))
        KMotionManager::instance()->setAllOutputPinStateByInt(m_pumpOutput.load(), 0);
}

bool AutoLubricate::sleepUnlessStopped(int ms)
{
    QElapsedTimer t;
    t.start();
    // Sleeps in slices of at most 20 ms so that a stop is noticed quickly: 50 ms becomes about 20,
    // 20 and 10. Returns false when a stop ended the wait.
    while (!m_stop.load() && t.elapsed() < ms)
        msleep(std::min<qint64>(20, std::max<qint64>(1, ms - t.elapsed())));
    return !m_stop.load();
}

void AutoLubricate::pump(bool on, int output)
{
    if (output < 0)
        return;
    // Remembered so that stop() can switch off the same output even if the setting has changed
    // since.
    m_pumpOutput.store(output);
    KMotionManager::instance()->setAllOutputPinStateByInt(output, on ? 1 : 0);
    m_pumping.store(on);
}

void AutoLubricate::run()
{
    KUserSetting *s = KUserSetting::instance();
    if (s->lubricateByTime() || s->lubricateByMileage())
        setAlreadyStart(true);
    while (!m_stop.load()) {
        // Settings are read again on each pass. With both modes on, time decides; with both off,
        // the thread ends and needs a new startLoop().
        const bool byTime = s->lubricateByTime();
        const bool byMileage = s->lubricateByMileage();
        if (!byTime && !byMileage)
            break;
        bool due = false;
        // Minutes to seconds: a setting of 30 is due after 1800 s. The distance is summed in mm,
        // so a mileage setting of 2 means 2000000 mm.
        if (byTime)
            due = now() - double(m_initialTime.load()) >= double(s->lubricateSpaceTime()) * 60;
        else
            due = mileageDistance() >= s->lubricateSpaceMileage() * 1000000.0;
        if (due) {
            const int output = s->lubricateControlOutput();
            pump(true, output);
            const double started = now();
            // The waiting is done in the condition, in pump steps, until the single time in
            // seconds is over or a stop arrives.
            while (now() - started < s->lubricateSingleTime() && sleepUnlessStopped(m_pumpStepMs.load())) {
            }
            // Counting restarts after the pumping, so the pump time is not part of the next
            // interval.
            if (byTime)
                setInitialTime(qint64(now()));
            else
                resetMileage();
            // at a stop the shutdown switches it off
            if (!m_stop.load())
                pump(false, output);
        }
        if (!sleepUnlessStopped(m_passMs.load()))
            break;
    }
    setAlreadyStart(false);
}

KConfigTools::KConfigTools(QObject *parent)
    : QObject(parent)
{
    // Created without a parent, so the destructor deletes it, after deInit() has stopped the
    // thread.
    m_lubricate = new AutoLubricate;
    m_lubricate->setIsSuccess(true);
}

KConfigTools::~KConfigTools()
{
    deInit();
    delete m_lubricate;
}

KConfigTools *KConfigTools::instance()
{
    static KConfigTools tools;
    return &tools;
}

void KConfigTools::deInit()
{
    if (m_lubricate)
        m_lubricate->stop();
}

bool KConfigTools::startLubricate()
{
    if (!m_lubricate || !m_lubricate->isSuccess()) {
        KIOLinks::messageBox(QCoreApplication::translate("KConfigTools", "开启自润滑功能失败!"));
        return false;
    }
    // Does nothing if the loop already runs, so a repeated start also returns true.
    m_lubricate->startLoop();
    return true;
}
