// Single-axis motion of the motion manager: jogs and moves with and without
// the soft range, runs to the limit switches, stops, waits, jog settings and
// position reads. Every command goes through getResponse.
#include "kmotionmanager.h"

#include "kdeviceconfig.h"
#include "kusersetting.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The number is written straight into commands such as "#3P", so anything outside 1..12, including
// 0, is refused before a command is built.
bool validMotor(int axis)
{
    return axis >= 1 && axis <= 12;
}

// An axis without an entry is not reversed. The jog methods below apply this flag themselves, by
// flipping the count, the sign or the range end.
bool jogReversed(int axis)
{
    return KDeviceConfig::instance()->jogReverse().value(axis, false);
}

// "A<jogAcc>FF<jogLowFreq>" of every jog command
QString jogTail()
{
    // Follows the count or direction sign without a separator, with one decimal each: "#1j:500"
    // becomes "#1j:500A1.0FF2.0" for the values 1 and 2.
    const KUserSetting *s = KUserSetting::instance();
    return QString::asprintf("A%.1fFF%.1f", s->jogAcc(), s->jogLowFreq());
}

// A lost reply counts as a refusal, so a jog can return false although the card has started it.
bool accepted(const QString &answer)
{
    return !answer.isEmpty() && !answer.contains(QLatin1String("ERR"));
}

} // namespace

// Counts per unit of length as numerator / denominator: 10000 / 50 gives 200. A motor without
// entries uses 1 / 1. The ratio can be negative, and *ratio is written only on success.
bool KMotionManager::countsPerUnit(int motor, double *ratio)
{
    if (!validMotor(motor))
        return false;
    const KDeviceConfig *dc = KDeviceConfig::instance();
    const double num = dc->countNumerator().value(motor, 1);
    const double den = dc->countDenominator().value(motor, 1);
    // Division of doubles by zero gives infinity or NaN, which the next test refuses. A ratio of 0
    // is refused too, because positions are divided by it.
    const double r = num / den;
    if (!std::isfinite(r) || r == 0.0)
        return false;
    *ratio = r;
    return true;
}

// Cuts toward zero: 12.9 becomes 12 and -12.9 becomes -12. The limit is the same on both sides, so
// the smallest int is refused and a result can be negated without overflow, as the reversed jogs
// do.
bool KMotionManager::toCount(double value, int *count)
{
    const double t = std::trunc(value);
    if (!std::isfinite(t) || std::fabs(t) > double(std::numeric_limits<int>::max()))
        return false;
    *count = int(t);
    return true;
}

// True means that the card took the command, not that the motion has ended.
bool KMotionManager::sendJog(const QString &command)
{
    return accepted(getResponse(command));
}

// Waits in slices of at most 10 ms and returns false as soon as m_stop or the given flag is seen,
// true after the full time. The flag may be null. A time of 0 or less returns true at once unless
// a stop is already set.
bool KMotionManager::sleepUnlessStopped(int ms, const std::atomic<bool> *stoped)
{
    const QDeadlineTimer deadline(qMax(0, ms));
    while (!m_stop && !(stoped && *stoped)) {
        // The rest is measured against a fixed deadline, so slices that oversleep do not add up.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return true;
        QThread::msleep(ulong(qMin<qint64>(10, left)));
    }
    return false;
}

// ---------------------------------------------------------------- moves

bool KMotionManager::moveToXY(double x, double y, bool useLowFreq)
{
    return moveToXY(QPointF(x, y), useLowFreq);
}

// A relative jog without any soft range. A true result only says that the jog was accepted.
bool KMotionManager::moveStep(int axis, double step, bool useLowFreq)
{
    Q_UNUSED(useLowFreq)
    if (axis == 0)
        return false;
    double r = 0;
    int c = 0;
    // The size of the ratio is used without its sign, so a positive step raises the count even
    // with a negative ratio: ratio -200 and step 1.5 give 300, or -300 on a reversed axis.
    if (!countsPerUnit(axis, &r) || !std::isfinite(step) || !toCount(std::fabs(r) * step, &c)) {
        qWarning("moveStep refused: axis %d, step %g", axis, step);
        return false;
    }
    if (jogReversed(axis))
        c = -c;
    return sendJog(QString::asprintf("#%dj:%d", axis, c) + jogTail());
}

// Gives the configured range of the motor that currently serves as X, Y or Z, tested in that
// order. X and Y each have two sets of bounds, chosen by the user settings. Any other axis returns
// false with the outputs untouched. The bounds may be configured in either order; they come out
// sorted.
bool KMotionManager::softRange(int axis, double *minimum, double *maximum)
{
    if (axis <= 0)
        return false;
    const KDeviceConfig *dc = KDeviceConfig::instance();
    const KUserSetting *s = KUserSetting::instance();
    double a = 0, b = 0;
    if (axis == getXAxisNum()) {
        const bool second = s->currentXAxisIndex() != 0;
        a = second ? dc->cutRangeLeft2() : dc->cutRangeLeft();
        b = second ? dc->cutRangeRight2() : dc->cutRangeRight();
    } else if (axis == getYAxisNum()) {
        const bool second = s->currentPlatformIndex() != 0;
        a = second ? dc->cutRangeTop2() : dc->cutRangeTop();
        b = second ? dc->cutRangeBottom2() : dc->cutRangeBottom();
    } else if (axis == getZAxisNum()) {
        a = dc->zNegSoftwareLimit();
        b = dc->zPosSoftwareLimit();
    } else {
        return false;
    }
    *minimum = qMin(a, b);
    *maximum = qMax(a, b);
    return true;
}

// Unlike softRange, this depends on the software limitation being switched on.
// KMotorBuffer::refreshLimits calls it to learn whether program targets can be tested against the
// travel.
bool KMotionManager::knownTravel(int axis, double *minimum, double *maximum)
{
    if (!KUserSetting::instance()->softwareLimitation())
        return false;
    double lo = 0, hi = 0;
    if (!softRange(axis, &lo, &hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    *minimum = lo;
    *maximum = hi;
    return true;
}

// Pulls the target into the range instead of refusing it: with a range of 0..1000, a position of
// 1200 moves to 1000. An axis without a range goes to the position as given.
bool KMotionManager::moveSoftLimitTo(int axis, double position, bool useLowFreq)
{
    if (axis == 0)
        return false;
    // Must come before the clamp, which would turn an infinite position into a range end and start
    // a real move.
    if (!std::isfinite(position)) {
        qWarning("moveSoftLimitTo refused: axis %d, position %g", axis, position);
        return false;
    }
    double lo = 0, hi = 0;
    if (softRange(axis, &lo, &hi))
        position = qBound(lo, position, hi);
    return moveTo(axis, position, useLowFreq);
}

// Reads the raw count, not units. On failure *count keeps its value, so the result must be tested.
bool KMotionManager::readMotorCount(int motor, int *count)
{
    return validMotor(motor) && readWord(QString::asprintf("#%dP", motor), count);
}

// A relative step that respects the soft range. With a range the step becomes an absolute target
// for jogTo, which needs the current position; without one it is sent as a plain relative jog.
bool KMotionManager::moveSoftLimitStep(int axis, double step, bool useLowFreq)
{
    if (axis == 0)
        return false;
    double r = 0;
    if (!countsPerUnit(axis, &r) || !std::isfinite(step)) {
        qWarning("moveSoftLimitStep refused: axis %d, step %g", axis, step);
        return false;
    }
    double s = r < 0 ? -step : step; // a positive step always raises the count
    double lo = 0, hi = 0;
    // Without a range the outcome equals moveStep: r * s has the sign of step whatever the sign of
    // the ratio.
    if (!softRange(axis, &lo, &hi)) {
        int c = 0;
        if (!toCount(r * s, &c)) {
            qWarning("moveSoftLimitStep refused: axis %d, step %g", axis, step);
            return false;
        }
        if (jogReversed(axis))
            c = -c;
        return sendJog(QString::asprintf("#%dj:%d", axis, c) + jogTail());
    }
    // The step is made from the card's position: without it the target would
    // be taken from 0 and the axis sent far away.
    int count = 0;
    if (!readMotorCount(axis, &count)) {
        qWarning("moveSoftLimitStep: the position of axis %d cannot be read, no step is made", axis);
        return false;
    }
    // Back to units: a count of 20000 at 200 counts per unit is 100.
    const double cur = count / r;
    // A motor serving only as Z has its step shortened to end at the bound, while X and Y drop a
    // step that would leave the range. With a range of 0..50 and the axis at 45, a step of 10
    // becomes 5 on Z and 0 on X.
    if (axis == getZAxisNum() && axis != getXAxisNum() && axis != getYAxisNum()) {
        if (cur + s < lo)
            s = lo - cur;
        else if (cur + s > hi)
            s = hi - cur;
    } else if (cur + s < lo || cur + s > hi) {
        s = 0;
    }
    // A head already outside the range is held where it is (a step of 0).
    return jogTo(axis, jogReversed(axis) ? cur - s : cur + s, useLowFreq);
}

// With a soft range this is an absolute move to its upper end, or to the lower end on a reversed
// axis. Without one it is a jog that has a direction but no target.
bool KMotionManager::moveToPositiveSoftlimit(int axis, bool useLowFreq)
{
    if (axis == 0)
        return false;
    double lo = 0, hi = 0;
    const bool reversed = jogReversed(axis);
    if (softRange(axis, &lo, &hi))
        return moveTo(axis, reversed ? lo : hi, useLowFreq);
    if (!validMotor(axis))
        return false;
    return sendJog(QString::asprintf("#%dj%c", axis, reversed ? '-' : '+') + jogTail());
}

// The mirror image: a range of 0..1000 gives 0 as target, or 1000 on a reversed axis.
bool KMotionManager::moveToNegativeSoftlimit(int axis, bool useLowFreq)
{
    if (axis == 0)
        return false;
    double lo = 0, hi = 0;
    const bool reversed = jogReversed(axis);
    if (softRange(axis, &lo, &hi))
        return moveTo(axis, reversed ? hi : lo, useLowFreq);
    if (!validMotor(axis))
        return false;
    return sendJog(QString::asprintf("#%dj%c", axis, reversed ? '+' : '-') + jogTail());
}

// Ignores the soft range even where one is configured. The command names no end point, so the call
// returns while the axis is still running.
bool KMotionManager::moveToPositivelimit(int axis, bool useLowFreq)
{
    // The argument has no effect here; the low frequency in the command comes from jogTail.
    Q_UNUSED(useLowFreq)
    if (!validMotor(axis))
        return false;
    return sendJog(QString::asprintf("#%dj%c", axis, jogReversed(axis) ? '-' : '+') + jogTail());
}

bool KMotionManager::moveToNegativelimit(int axis, bool useLowFreq)
{
    Q_UNUSED(useLowFreq)
    if (!validMotor(axis))
        return false;
    return sendJog(QString::asprintf("#%dj%c", axis, jogReversed(axis) ? '+' : '-') + jogTail());
}

// Gives the run a signed speed in place of a jog with the usual tail; the sign is the direction.
// The smallest int is refused because negating it would overflow.
bool KMotionManager::moveToPositivelimit(int axis, int speed, bool useLowFreq)
{
    Q_UNUSED(useLowFreq)
    if (!validMotor(axis) || speed == std::numeric_limits<int>::min())
        return false;
    return sendJog(QString::asprintf("#%dF=%d", axis, jogReversed(axis) ? -speed : speed));
}

// Speed 500 is sent as -500, or as 500 on a reversed axis.
bool KMotionManager::moveToNegativelimit(int axis, int speed, bool useLowFreq)
{
    Q_UNUSED(useLowFreq)
    if (!validMotor(axis) || speed == std::numeric_limits<int>::min())
        return false;
    return sendJog(QString::asprintf("#%dF=%d", axis, jogReversed(axis) ? speed : -speed));
}

// ---------------------------------------------------------------- stops

void KMotionManager::safeStopMoving(int axis, int mode, double speed)
{
    if (!validMotor(axis))
        return;
    // The variable number is the axis followed by 15, so axis 3 uses i315. Its present value is
    // read first so that it can be restored.
    const QString old = getResponse(QString::asprintf("i%d15", axis));
    bool ok = false;
    const double oldValue = old.trimmed().toDouble(&ok);
    int oldDecel = 0, decel = 0;
    // The temporary deceleration is only set when the old one can be put back.
    const bool temporary = ok && toCount(oldValue, &oldDecel) && toCount(speed, &decel);
    // Only the change of deceleration is given up here; the stop itself is still sent.
    if (!temporary)
        qWarning("safeStopMoving: the stop deceleration of axis %d is not changed", axis);
    if (temporary)
        getResponse(QString::asprintf("i%d15 = %d", axis, decel));
    // Must come after the temporary deceleration, and goes out whether or not that could be set.
    getResponse(QString::asprintf("#%djS%d", axis, mode));
    if (temporary) {
        // Keeps the restore from following the stop command back to back.
        QThread::msleep(1);
        getResponse(QString::asprintf("i%d15 = %d", axis, oldDecel));
    }
}

void KMotionManager::stopMoving(int axis)
{
    // The 10 is passed as the speed argument but ends up in i<axis>15, as the temporary
    // deceleration.
    safeStopMoving(axis, 1, 10);
}

// ---------------------------------------------------------------- waits

bool KMotionManager::waitAxis(int axisNum, int timeoutMs)
{
    // This flag stays false, so apart from the limits on time and silence, only m_stop ends the
    // wait early.
    static const std::atomic<bool> never{false};
    return waitAxis(axisNum, never, QString(), timeoutMs);
}

// Polls the axis status about every 50 ms until it is in position. False covers a stop, a silent
// card, a timeout and an invalid axis alike; the log tells silence and timeout apart.
bool KMotionManager::waitAxis(int axisNum, const std::atomic<bool> &stoped, const QString &dbgInfo, int timeoutMs)
{
    if (!validMotor(axisNum))
        return false;
    const QString query = QString::asprintf("#%dMS", axisNum);
    QElapsedTimer clock;
    clock.start();
    // Measures only the time since the last readable answer. A card that keeps answering while the
    // axis still moves is limited by timeoutMs instead.
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        // The pause comes before the first query, which gives an in-position bit left from before
        // a new move that long to clear.
        if (!sleepUnlessStopped(50, &stoped))
            return false;
        if (!dbgInfo.isEmpty())
            qInfo().noquote() << dbgInfo;
        if (stoped)
            return false;
        int status = 0;
        if (readWord(query, &status)) {
            silence.restart();
            // Bit 0x10 is the in-position bit; a status of 48 (0x30) has it set.
            if (status & 0x10)
                return true;
        } else if (silence.elapsed() >= CardSilenceMs) {
            qWarning("waitAxis: axis %d, the card does not answer", axisNum);
            return false;
        }
        // Tested after the status, so that even a timeout of 0 asks the card once.
        if (clock.elapsed() >= qMax(0, timeoutMs)) {
            qWarning("waitAxis: axis %d not in position after %d ms", axisNum, timeoutMs);
            return false;
        }
    }
}

// Returns normally only on arrival. A refused move, a stop, a silent card and a timeout all throw
// the same QString, so callers must catch that type.
void KMotionManager::moveToXYAndWait(QPointF desPt, const std::atomic<bool> &stoped, bool useLowFreq, int timeoutMs)
{
    const QString stopText = QStringLiteral("jog运动停止");
    if (!moveToXY(desPt, useLowFreq) && !stoped) {
        qWarning("moveToXYAndWait: the move to (%g, %g) was not taken", desPt.x(), desPt.y());
        throw stopText;
    }
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer silence;
    silence.start();
    while (!stoped) {
        // Arrival is judged by the straight distance to the polled position: target (100, 100) and
        // position (94, 93) are about 9.2 apart, which is below 10. The 100 ms that follow let the
        // axes finish the rest.
        if (QLineF(QPointF(m_currentX, m_currentY), desPt).length() < 10) {
            QThread::msleep(100);
            return;
        }
        if (!sleepUnlessStopped(20, &stoped))
            break;
        // This loop sends no query of its own, so the connection flags stand in for an answer from
        // the card.
        if (m_connectState && !m_isDisconnectNet)
            silence.restart();
        if (silence.elapsed() >= CardSilenceMs) {
            qWarning("moveToXYAndWait: the card does not answer");
            break;
        }
        if (clock.elapsed() >= qMax(0, timeoutMs)) {
            qWarning("moveToXYAndWait: (%g, %g) not reached after %d ms", desPt.x(), desPt.y(), timeoutMs);
            break;
        }
    }
    throw stopText;
}

// ---------------------------------------------------------------- jog settings

bool KMotionManager::setAxisJogSpeed(int axis, double speed)
{
    // Accepts 13 as well, one more than validMotor does. The variable is I<axis>24, so axis 3
    // writes I324.
    if (axis < 1 || axis > 13)
        return false;
    if (!std::isfinite(speed)) {
        qWarning("setAxisJogSpeed refused: axis %d, speed %g", axis, speed);
        return false;
    }
    return accepted(getResponse(QString::asprintf("I%d24=%lf", axis, speed)));
}

// Mind the order: y2 goes to the Z axis number and z to the W axis number. The results are
// dropped, so a refused speed does not keep the others from being sent.
void KMotionManager::setJogSpeed(int x, int y1, int y2, int z)
{
    setAxisJogSpeed(getXAxisNum(), x);
    setAxisJogSpeed(getYAxisNum(), y1);
    setAxisJogSpeed(getZAxisNum(), y2);
    setAxisJogSpeed(getWAxisNum(), z);
}

bool KMotionManager::setAxisJogAcc(int axis, double speed, double acc)
{
    if (axis == 0)
        return false;
    int t1 = 0, t2 = 0;
    // The || chain runs from left to right, and t2 needs the t1 converted just before it. Both are
    // milliseconds: speed 500 and acceleration 1000 give t1 = 100 / 1000 * 1000 = 100 and t2 = 500
    // - 100 = 400. t1 is at least 50 and t2 at least 0.
    if (!validMotor(axis) || !std::isfinite(speed) || !std::isfinite(acc) || !(acc > 0)
        || !toCount(qMax(50.0, std::trunc(100.0 / acc * 1000.0)), &t1)
        || !toCount(qMax(0.0, std::trunc(speed / acc * 1000.0 - t1)), &t2)) {
        qWarning("setAxisJogAcc refused: axis %d, speed %g, acceleration %g", axis, speed, acc);
        return false;
    }
    const bool first = accepted(getResponse(QString::asprintf("I%d21=%d", axis, t1)));
    // Sent even when the first value was refused; the result is true only if both were taken.
    const bool second = accepted(getResponse(QString::asprintf("I%d22=%d", axis, t2)));
    return first && second;
}

// The card does the calculation; this only formats the request and parses the reply. 0 stands for
// any failure, so callers should not take it for a real duration.
double KMotionManager::computeMoveTime(double moveLen, double moveSpeed, double moveAcc, double moveVa, double moveVb)
{
    for (double v : {moveLen, moveSpeed, moveAcc, moveVa, moveVb}) {
        if (!std::isfinite(v)) {
            qWarning("computeMoveTime refused: a value is not finite");
            return 0;
        }
    }
    QString answer = getResponse(QString::asprintf("SCPT %f,%f,%f,%f,%f", moveLen, moveSpeed, moveAcc, moveVa, moveVb));
    // Text from "ms" on is cut off, so "125.5ms" reads as 125.5.
    const int ms = answer.indexOf(QLatin1String("ms"));
    if (ms >= 0)
        answer = answer.left(ms);
    bool ok = false;
    const double value = answer.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// ---------------------------------------------------------------- positions

double KMotionManager::realCurrent(int motor)
{
    double r = 0;
    int count = 0;
    // A missing ratio or a failed read returns 0, the same as an axis standing at its zero point.
    if (!countsPerUnit(motor, &r) || !readMotorCount(motor, &count))
        return 0;
    return count / r;
}

double KMotionManager::realCurrentX() { return realCurrent(getXAxisNum()); }
double KMotionManager::realCurrentY() { return realCurrent(getYAxisNum()); }
double KMotionManager::realCurrentZ() { return realCurrent(getZAxisNum()); }
double KMotionManager::realCurrentW() { return realCurrent(getWAxisNum()); }

// Takes X and Y from one answer, so both belong to the same reading, unlike separate calls of
// realCurrentX and realCurrentY. "[CS1]X:2000 Y:-400 Z:0" at 200 counts per unit gives (10, -2).
QPointF KMotionManager::realCurrentXY()
{
    const QString answer = getResponse(QStringLiteral("CSP1"));
    if (!answer.contains(QLatin1String("X:")))
        return QPointF(0, 0);
    int x = 0, y = 0, z = 0;
    const QByteArray text = answer.toLatin1();
    // sscanf returns how many numbers it converted. Fewer than two means that Y is missing; Z is
    // not needed.
    if (std::sscanf(text.constData(), "[CS1]X:%d Y:%d Z:%d", &x, &y, &z) < 2)
        return QPointF(0, 0);
    double rx = 0, ry = 0;
    const bool xOk = countsPerUnit(getXAxisNum(), &rx);
    const bool yOk = countsPerUnit(getYAxisNum(), &ry);
    // An axis without a usable ratio reads as 0, while the other is still converted.
    return QPointF(xOk ? x / rx : 0.0, yOk ? y / ry : 0.0);
}

// Returns nothing: the count of whichever axis is asked for is stored through
// setXAxisCurrentCount.
void KMotionManager::getCurrentAxisCount(int axis)
{
    if (!validMotor(axis))
        return;
    int count = 0;
    setXAxisCurrentCount(readMotorCount(axis, &count) ? count : 0); // no answer reads as 0
}

// The command goes to the motor that currently has the X axis number.
void KMotionManager::resetWAxisEncodeData()
{
    const int axis = getXAxisNum();
    if (validMotor(axis))
        getResponse(QString::asprintf("#%dhmz", axis));
}

// Passes the card's text on unparsed. An empty string means an invalid axis or no answer.
QString KMotionManager::getMotorInfo(int axis)
{
    if (!validMotor(axis))
        return QString();
    return getResponse(QString::asprintf("#%dMI", axis));
}
