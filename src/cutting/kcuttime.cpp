/*
 * Keeps the times and counts of cutting: the time of the current cut with a prediction, the
 * auto-pause countdown, the program's running time and the planned and finished cuts. Three timers
 * only trigger updates; the values come from subtracting a start stamp from now(), so late ticks
 * do not add up to an error. A recording is started or continued, ticks, and is ended. Those three
 * calls, countCut and computeCuttingProgress queue themselves to the owner thread when called from
 * elsewhere; the plain setters act at once on the calling thread.
 */
#include "kcuttime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <cmath>

namespace {
// The index into this table is the auto-pause type that KCutterStore saves, so reordering the
// entries would change the meaning of stored files. Index 1 is 600 seconds.
const int kCountdownSeconds[KCutTime::CountdownChoices] = {
    10, 10 * 60, 30 * 60, 3600, 2 * 3600, 3 * 3600, 4 * 3600, 5 * 3600, 6 * 3600,
};
constexpr double kLongestShown = 1e12; // seconds; beyond this the text stays put
} // namespace

KCutTime::KCutTime(QObject *parent)
    : QObject(parent)
{
    m_cutTimeTimer.setInterval(100);
    m_countdownTimer.setInterval(1000);
    m_runningTimeTimer.setInterval(1000);
    connect(&m_cutTimeTimer, &QTimer::timeout, this, &KCutTime::upDateCutTime);
    connect(&m_countdownTimer, &QTimer::timeout, this, &KCutTime::updateCountdown);
    connect(&m_runningTimeTimer, &QTimer::timeout, this, &KCutTime::updateRunningTime);
    m_softwareStartMs = now();
    m_showWorkCutTime = durationText(0);
    m_runningTimeString = formatClockText(m_runningTime);
    // The texts are made in the language of the moment; a language chosen
    // later (at start-up or on the settings page) makes them again.
    QCoreApplication *app = QCoreApplication::instance();
    // Qt requires an event filter to live in the same thread as the object it watches.
    if (app && app->thread() == thread())
        app->installEventFilter(this);
}

bool KCutTime::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees the events of other objects too, so the receiver is
    // checked. The seconds behind the text are kept in m_shownWorkSeconds because the finished
    // text cannot be translated again.
    if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance()
        && onOwnerThread()) {
        setText(m_showWorkCutTime, durationText(m_shownWorkSeconds), &KCutTime::showWorkCutTimeChanged);
        setText(m_runningTimeString, formatClockText(m_runningTime), &KCutTime::softwareRunningTimeStringChanged);
    }
    return QObject::eventFilter(watched, event);
}

KCutTime::~KCutTime() = default;

void KCutTime::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The running time restarts, as stamps of two clocks cannot be subtracted. The recording and
    // countdown stamps are not moved, so set the clock before a recording begins.
    m_softwareStartMs = now();
}

qint64 KCutTime::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString KCutTime::durationText(double t)
{
    if (!std::isfinite(t) || t < 0)
        t = 0;
    if (t > kLongestShown)
        t = kLongestShown;
    const double r = std::fmod(t, 3600.0);
    const double s = std::fmod(r, 60.0);
    // Rounding can give a full 1000 ms, which is carried upwards through seconds, minutes and
    // hours. For 3599.9996 s, ms is 1000, sec becomes 60, min becomes 60 and h becomes 1, so the
    // text shows exactly one hour.
    const qint64 ms = qint64(std::round((s - std::trunc(s)) * 1000.0));
    qint64 sec = qint64(std::trunc(s)) + (ms >= 1000 ? 1 : 0);
    qint64 min = qint64(std::trunc(r / 60.0)) + (sec >= 60 ? 1 : 0);
    const qint64 h = qint64(std::trunc(t / 3600.0)) + (min >= 60 ? 1 : 0);
    return QCoreApplication::translate("KCutTime", "%1时%2分%3秒%4毫秒")
        .arg(h)
        .arg(min >= 60 ? min - 60 : min)
        .arg(sec >= 60 ? sec - 60 : sec)
        .arg(ms >= 1000 ? ms - 1000 : ms);
}

QString KCutTime::formatClockText(const QTime &q)
{
    // An invalid QTime returns -1 for its parts; midnight is shown instead.
    const QTime t = q.isValid() ? q : QTime(0, 0);
    return QCoreApplication::translate("KCutTime", "%1时").arg(t.hour())
        + QCoreApplication::translate("KCutTime", "%1分").arg(t.minute())
        + QCoreApplication::translate("KCutTime", "%1秒").arg(t.second());
}

int KCutTime::countdownSeconds(int index)
{
    if (index < 0 || index >= CountdownChoices)
        return -1;
    return kCountdownSeconds[index];
}

bool KCutTime::onOwnerThread() const
{
    return QThread::currentThread() == thread();
}

void KCutTime::setText(QString &field, const QString &text, void (KCutTime::*sig)())
{
    if (field == text)
        return;
    // The field is stored before the signal goes out, so a slot that reads it back gets the new
    // text.
    field = text;
    emit(this->*sig)();
}

void KCutTime::setCountdownString(const QString &text)
{
    setText(m_cutCountdownString, text, &KCutTime::cutCountdownStringChanged);
}

void KCutTime::setIsOutofCutTimeAutoPause(bool on)
{
    if (m_autoPause == on)
        return;
    m_autoPause = on;
    emit isOutofCutTimeAutoPauseChanged();
}

bool KCutTime::setOutofCutTimeAutoPauseType(int type)
{
    // The -1 for an unknown index serves as the range check, so a stored type always has a table
    // entry.
    if (countdownSeconds(type) < 0)
        return false;
    if (m_autoPauseType != type) {
        m_autoPauseType = type;
        emit outofCutTimeAutoPauseTypeChanged();
    }
    return true;
}

bool KCutTime::setPlanCutCount(int count)
{
    // Zero is allowed. The result tells whether the value was acceptable, not whether it changed.
    if (count < 0)
        return false;
    if (m_planCutCount != count) {
        m_planCutCount = count;
        emit planCutCountChanged();
        checkPlanForbid();
    }
    return true;
}

bool KCutTime::setCurrentCutCount(int count)
{
    if (count < 0)
        return false;
    if (m_currentCutCount != count) {
        m_currentCutCount = count;
        emit currentCutCountChanged();
        checkPlanForbid();
    }
    return true;
}

bool KCutTime::setCutFinashPlanType(int type)
{
    if (type < PlanNothing || type > PlanForbid)
        return false;
    if (m_planType != type) {
        m_planType = type;
        emit cutFinashPlanTypeChanged();
        checkPlanForbid();
    }
    return true;
}

// Reports only a change of the verdict: raising a count from 3 to 4 stays silent unless that turns
// planForbidsCutting over. A new setter that influences the verdict has to call this as well.
void KCutTime::checkPlanForbid()
{
    const bool forbid = planForbidsCutting();
    if (forbid == m_lastForbid)
        return;
    m_lastForbid = forbid;
    emit planForbidChanged(forbid);
}

void KCutTime::countCut()
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(this, &KCutTime::countCut, Qt::QueuedConnection);
        return;
    }
    // The count stops at INT_MAX, as one more would overflow.
    if (m_currentCutCount < INT_MAX)
        setCurrentCutCount(m_currentCutCount + 1);
}

void KCutTime::startRunningClock()
{
    m_softwareStartMs = now();
    m_runningTimeTimer.start();
    // Updates at once, so the display does not wait a second for the first tick.
    updateRunningTime();
}

void KCutTime::beginTimers(bool resetCutTime)
{
    // Read before the timers start, so that restarting during a recording does not announce it
    // again.
    const bool wasRecording = isRecording();
    if (resetCutTime)
        setCutTimeValue(0);
    m_cutTimeTimer.start();
    // The countdown begins anew on every start and also on a continue, while the cut time goes on
    // from where it stood.
    m_countdownStartMs = now();
    m_cutCountdown = QDateTime::fromMSecsSinceEpoch(m_countdownStartMs).time();
    emit cutCountdownChanged();
    m_countdownTimer.start();
    setCountdownString(QString());
    if (!wasRecording)
        emit isRecordingChanged();
}

void KCutTime::startRecordCutTime()
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(this, &KCutTime::startRecordCutTime, Qt::QueuedConnection);
        return;
    }
    m_recordStartMs = now();
    beginTimers(true);
}

void KCutTime::continueRecordCutTime()
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(this, &KCutTime::continueRecordCutTime, Qt::QueuedConnection);
        return;
    }
    // The start is moved back by the time already cut: after 12.5 s it lies 12500 ms before now,
    // and the next tick carries on from 12.5 s.
    m_recordStartMs = now() - qint64(std::llround(m_cutTime * 1000.0));
    beginTimers(false);
}

void KCutTime::endRecordCutTime()
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(this, &KCutTime::endRecordCutTime, Qt::QueuedConnection);
        return;
    }
    const bool wasRecording = isRecording();
    // Ending a recording also switches auto-pause off, so it must be chosen again for the next
    // one. The cut time itself is left alone, which lets continueRecordCutTime resume it.
    setIsOutofCutTimeAutoPause(false);
    m_cutTimeTimer.stop();
    if (m_cutCountdown != QTime(0, 0)) {
        m_cutCountdown = QTime(0, 0);
        emit cutCountdownChanged();
    }
    m_countdownTimer.stop();
    setCountdownString(QString());
    if (wasRecording)
        emit isRecordingChanged();
}

void KCutTime::setCutTimeValue(double t)
{
    if (!std::isfinite(t) || t < 0)
        t = 0;
    if (m_cutTime != t) {
        m_cutTime = t;
        emit cutTimeChanged();
    }
    m_shownWorkSeconds = t;
    setText(m_showWorkCutTime, durationText(t), &KCutTime::showWorkCutTimeChanged);
    // Below 0.1 percent the quotient would be huge or a division by zero, so the prediction is
    // then just the time so far. At 30 s and a progress of 0.25 it is 120 s.
    const double p = m_cuttingProgress < 0.001 ? 1.0 : m_cuttingProgress;
    const double predict = m_cutTime / p;
    if (m_predictTime != predict) {
        m_predictTime = predict;
        emit predictTimeChanged();
    }
}

void KCutTime::upDateCutTime()
{
    const double t = double(now()) / 1000.0 - double(m_recordStartMs) / 1000.0;
    // If the clock is set back the difference may be negative; setCutTimeValue turns that into 0.
    setCutTimeValue(t);
}

// Changes only the text shown; the cut time and the prediction stay, and the next tick of a
// recording replaces the text.
void KCutTime::calcWorkCutTime(double diff_seconds)
{
    m_shownWorkSeconds = diff_seconds;
    setText(m_showWorkCutTime, durationText(diff_seconds), &KCutTime::showWorkCutTimeChanged);
}

void KCutTime::computeCuttingProgress(double queueProgress)
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(this, [this, queueProgress] { computeCuttingProgress(queueProgress); },
                                  Qt::QueuedConnection);
        return;
    }
    // NaN and negative values become 0, anything above 1 becomes 1. The prediction follows at the
    // next setCutTimeValue, not here.
    double p = std::isnan(queueProgress) || queueProgress < 0 ? 0.0 : queueProgress;
    p = std::min(p, 1.0);
    if (m_cuttingProgress != p) {
        m_cuttingProgress = p;
        emit cuttingProgressChanged();
    }
}

void KCutTime::updateCountdown()
{
    const int total = countdownSeconds(m_autoPauseType);
    if (total < 0)
        return;
    // Whole seconds are cut off: with the 10 s choice, 3.2 s after the start elapsed is 3 and 7 s
    // are shown.
    const qint64 elapsed = (now() - m_countdownStartMs) / 1000;
    const qint64 remaining = total - elapsed;
    if (remaining > 0) {
        setCountdownString(formatClockText(QTime(0, 0).addSecs(int(remaining))));
        return;
    }
    if (m_autoPause) {
        // The flag is cleared before the request goes out; the timer keeps ticking, and the
        // request would otherwise repeat every second.
        setIsOutofCutTimeAutoPause(false);
        emit autoPauseRequested();
    }
}

void KCutTime::updateRunningTime()
{
    qint64 seconds = (now() - m_softwareStartMs) / 1000;
    if (seconds < 0)
        seconds = 0;
    // The time of day wraps after a day, as the clock it is shown on.
    const QTime t = QTime(0, 0).addSecs(int(seconds % 86400));
    if (t != m_runningTime) {
        m_runningTime = t;
        emit softwareRunningTimeChanged();
    }
    setText(m_runningTimeString, formatClockText(t), &KCutTime::softwareRunningTimeStringChanged);
}
