/*
 * Turns moves and laser switches into program lines for the card, streams them and watches the
 * run. The append methods need an open buffer; they check the values, keep track of the last point
 * and the laser state, and hand the text to appendRaw. commitProgram thins out m_program and sends
 * it in packets through streamLine. haltProgram raises m_halts, after which streamLine refuses
 * lines until openBuffer takes over the new count. The waits poll the "PR" state, and failures are
 * thrown as QString.
 */
#include "kmotorbuffer.h"

#include "kdeviceconfig.h"
#include "kmotionmanager.h"
#include "kusersetting.h"

#include <QDebug>
#include <QMetaMethod>
#include <QVariant>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kPollMs = 20;
constexpr int kOpenCloseSleepMs = 100;
// 31 polls with 30 pauses of 100 ms between them: setCoordinateSystem waits about 3 s, plus the
// time of the exchanges.
constexpr int kInPositionPolls = 31;
constexpr int kAbnormalSettleMs = 200; // ten polls of the motion manager
constexpr int kHaltWaitMs = 300;        // longest a halt waits for a line on its way

// Both texts are thrown by value, so callers catch a QString.
const QString kNotOpen = QStringLiteral("电机缓冲区：未打开异常");
const QString kStoppedInWait = QStringLiteral("电机缓冲停止：执行指令时停止");

// An absolute tolerance, used to recognise a move that ends at the last point.
bool equal8(double a, double b)
{
    return std::fabs(a - b) < 1e-8;
}

// A time of -1 means that none was given; the laser methods then use the short command without a D
// part.
bool isNoTime(double t)
{
    return std::fabs(t + 1) < 1e-8;
}

// Meta-object calls (scripts, queued calls) of a buffer: a thrown text is
// logged and the call returns its default value, so nothing is thrown into
// the caller's event loop or script engine.
class KGuardedMotorBuffer final : public KMotorBuffer
{
public:
    KGuardedMotorBuffer(int index, KMotorBufferLink link) : KMotorBuffer(index, std::move(link)) {}

    // Covers only calls that arrive through the meta-object system; a direct C++ call still throws
    // to its caller.
    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        try {
            return KMotorBuffer::qt_metacall(call, id, args);
        } catch (const QString &text) {
            qWarning().noquote() << QStringLiteral("电机缓冲区脚本调用失败：") + text;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("电机缓冲区脚本调用失败");
        }
        // the call returns the default value of its result type
        if (call == QMetaObject::InvokeMetaMethod && args && args[0]) {
            // The base class received its own copy of id, so this is still the absolute method
            // index that method() expects.
            const int type = metaObject()->method(id).returnType();
            if (type != QMetaType::Void && type != QMetaType::UnknownType) {
                const QVariant value(type, nullptr); // a zeroed default
                // The result slot already holds a live object that the caller will destroy later.
                // It is therefore destroyed first and a default one built in the same place.
                QMetaType::destruct(type, args[0]);
                QMetaType::construct(type, args[0], value.constData());
            }
        }
        // Negative for a method id in range, which is how qt_metacall reports that a call has been
        // handled.
        return id - metaObject()->methodCount();
    }
};

} // namespace

// ---------------------------------------------------------------- link

KMotorBufferLink KMotorBufferLink::motionManager()
{
    KMotorBufferLink link;
    // The manager is looked up at each call, not when the link is built.
    link.getResponse = [](const QString &cmd) { return KMotionManager::instance()->getResponse(cmd); };
    link.sendLine = [](const QString &cmd) { KMotionManager::instance()->sendLine(cmd); };
    link.warn = [](const QString &text, int level) {
        qWarning().noquote() << text;
        // The hook is copied once, so that the test and the call use the same one.
        if (const KMotionManager::WarningHook hook = KMotionManager::warningHook())
            hook(text, level);
    };
    return link;
}

// ---------------------------------------------------------------- instances

KMotorBuffer *KMotorBuffer::instance()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static KGuardedMotorBuffer buffer(0, KMotorBufferLink::motionManager());
    return &buffer;
}

KMotorBuffer *KMotorBuffer::secondInstance()
{
    static KGuardedMotorBuffer buffer(1, KMotorBufferLink::motionManager());
    return &buffer;
}

// Each call makes a new object that belongs to the caller. Tests or other users can pass their own
// link here.
KMotorBuffer *KMotorBuffer::create(int bufferIndex, KMotorBufferLink link)
{
    return new KGuardedMotorBuffer(bufferIndex, std::move(link));
}

KMotorBuffer::KMotorBuffer(int bufferIndex, KMotorBufferLink link) : m_link(std::move(link)), m_bufferIndex(bufferIndex)
{
    if (!m_link.getResponse)
        m_link.getResponse = [](const QString &) { return QString(); };
    if (!m_link.sendLine)
        m_link.sendLine = [](const QString &) {};
    if (!m_link.warn)
        m_link.warn = [](const QString &text, int) { qWarning().noquote() << text; };
    resetCaches();
}

KMotorBuffer::~KMotorBuffer() = default;

void KMotorBuffer::setIsFirstForwardLookingSegment(bool value)
{
    if (m_isFirstForwardLookingSegment == value)
        return;
    m_isFirstForwardLookingSegment = value;
    emit isFirstForwardLookingSegmentChanged();
}

void KMotorBuffer::setFoucsDebug_cutModel(int value)
{
    if (m_foucsDebug_cutModel == value)
        return;
    m_foucsDebug_cutModel = value;
    emit foucsDebug_cutModelChanged();
}

// Forgets only the last point and the laser state: the next line is not dropped as a repeat, and
// the laser counts as off. The other cached values stay.
void KMotorBuffer::resetUnitState()
{
    m_lastX = Unset;
    m_lastY = Unset;
    m_laserIsOn = false;
}

// Runs on construction, on opening and on closing, because values sent earlier need not hold for
// the next program. The laser state is not touched here.
void KMotorBuffer::resetCaches()
{
    m_lastSpeed = Unset;
    m_lastX = Unset;
    m_lastY = Unset;
    m_lastZ = Unset;
    m_lastLineAcc = Unset;
    m_lastArcAcc = Unset;
    m_freqMode = 4;
    m_powerMode = 4;
    m_psoLen = m_psoHi = Unset;
    m_pwmHi = m_pwmLo = Unset;
    m_freqTableIndex = m_powerTableIndex = -1;
    std::fill(std::begin(m_g26Values), std::end(m_g26Values), Unset);
    std::fill(std::begin(m_g26AbcValues), std::end(m_g26AbcValues), Unset);
    m_xNegLimitAtOpen = m_xPosLimitAtOpen = m_yNegLimitAtOpen = m_yPosLimitAtOpen = 0;
    m_zNegLimitAtOpen = m_zPosLimitAtOpen = 0;
    // 0 counts as already sent, so commitProgram first sends i5190 when the setting is something
    // other than 0.
    m_lastLowFreqSent = 0;
    m_upperCheck = 0;
}

// Routes a command to one of the two buffers. Buffer 0 needs "@M1<" only while double
// interpolation is both available and switched on. The settings are read for each command, so a
// change takes effect with the next line.
QString KMotorBuffer::bufferPrefix() const
{
    if (m_bufferIndex == 1)
        return QStringLiteral("@M2<");
    const KUserSetting *s = KUserSetting::instance();
    if (m_bufferIndex == 0 && s->enableDoubleInterp() && s->isDoubleInterpMode())
        return QStringLiteral("@M1<");
    return QString();
}

void KMotorBuffer::requireOpen() const
{
    if (!m_isOpen)
        throw kNotOpen;
}

// Sends without a prefix and without the halt check of streamLine. Opening, closing, variables and
// the halt itself use it.
QString KMotorBuffer::exchange(const QString &cmd)
{
    return m_link.getResponse(cmd);
}

QString KMotorBuffer::bufferExchange(const QString &cmd)
{
    return m_link.getResponse(bufferPrefix() + cmd);
}

void KMotorBuffer::sendBufferLine(const QString &cmd)
{
    // laser off and the other safety lines always go out
    if (KMotionManager::isSafetyLine(cmd)) {
        m_link.sendLine(bufferPrefix() + cmd);
        return;
    }
    // Other lines go through streamLine, which throws once a halt has come since the buffer was
    // opened.
    streamLine([&] { m_link.sendLine(bufferPrefix() + cmd); });
}

// ---------------------------------------------------------------- program lines

namespace {

const QString kInvalidValue = QStringLiteral("电机缓冲区：无效数值");

// Formatting would print a NaN or an infinity into the program line as text.
void requireFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            throw kInvalidValue;
    }
}

} // namespace

// Derives the limits that requireTarget tests, indexed 0 = X, 1 = Y, 2 = Z. It must run again
// whenever the axis numbers change, or targets are tested against another motor's range.
void KMotorBuffer::refreshLimits()
{
    const int motors[3] = {m_xAxis, m_yAxis, m_zAxis};
    KMotionManager *mgr = KMotionManager::instance();
    for (int k = 0; k < 3; ++k) {
        AxisLimit &l = m_limits[k];
        // Starts from the defaults, so nothing of an earlier axis assignment remains.
        l = AxisLimit();
        const int motor = motors[k];
        if (motor == 0)
            continue; // the card counts an axis without a motor one to one
        const auto r = ratioOf(motor);
        const double ratio = std::fabs(double(r.first) / double(r.second));
        // The size alone matters for the count range, hence fabs above; a ratio with a zero
        // denominator is stored as 0.
        l.countsPerUnit = std::isfinite(ratio) ? ratio : 0.0;
        // The travel of the second buffer's axes belongs to its platform,
        // which the soft range does not tell: only its count range is known.
        if (m_bufferIndex == 0)
            l.hasTravel = mgr->knownTravel(motor, &l.lo, &l.hi);
    }
}

// Throws unless the card can count the value and, for a position, the axis can reach it. At 200
// counts per unit, a target of 20000000 would need 4000000000 counts and is refused. Arc centre
// offsets pass position = false, as they are distances and not places on the axis.
void KMotorBuffer::requireTarget(int k, double v, bool position) const
{
    if (!std::isfinite(v))
        throw kInvalidValue;
    const AxisLimit &l = m_limits[k];
    // Written as a negated comparison so that a NaN would be refused too.
    if (!(std::fabs(std::trunc(v * l.countsPerUnit)) <= 2147483647.0))
        throw kInvalidValue;
    // Targets may lie up to kTravelSlack outside the travel before they are refused.
    if (position && l.hasTravel
        && (v < l.lo - KMotionManager::kTravelSlack || v > l.hi + KMotionManager::kTravelSlack))
        throw kInvalidValue;
}

// Gives the laser command to attach to a move, or nothing when the state already fits. With the
// laser off, nextNoLaser = false and a delay of 50 give "M1D50S1"; the same call again gives an
// empty text. As it changes m_laserIsOn, it must be called just once for each line that is really
// appended.
QString KMotorBuffer::laserSwitchSuffix(bool nextNoLaser, int delayTime)
{
    const bool second = m_currentLaser != 0;
    if (nextNoLaser && m_laserIsOn) {
        m_laserIsOn = false;
        return QString::asprintf(second ? "M4D%dS1" : "M2D%dS1", delayTime);
    }
    if (!nextNoLaser && !m_laserIsOn) {
        m_laserIsOn = true;
        return QString::asprintf(second ? "M3D%dS1" : "M1D%dS1", delayTime);
    }
    return QString();
}

// The micro-step form of laserSwitchSuffix, with the same rule that only a change of state yields
// text.
QString KMotorBuffer::microStepSwitchSuffix(bool nextNoLaser, int delayTime)
{
    const bool second = m_currentLaser != 0;
    const bool turnOff = nextNoLaser && m_laserIsOn;
    const bool turnOn = !nextNoLaser && !m_laserIsOn;
    if (!turnOff && !turnOn)
        return QString();
    // Exactly one of turnOff and turnOn holds here, so turnOn is the new state.
    m_laserIsOn = turnOn;
    if (second)
        return QString::asprintf(turnOff ? "M4D%dS1" : "M3D%dS1", delayTime);
    // In this mode each switch uses up one point from the front of m_switchPoints, so the points
    // must be queued in the order of the switches. Once the list is empty, the plain form below is
    // used.
    if (m_flyCutTagged && m_flyCutKind == 2 && !m_switchPoints.isEmpty()) {
        const QPointF p = m_switchPoints.takeFirst();
        // A point (1.5, 2) with a delay of 50 gives "M1D50S1X1.500Y2.000" when switching on.
        return QString::asprintf(turnOff ? "M2D%dS1X%.3fY%.3f" : "M1D%dS1X%.3fY%.3f", delayTime, p.x(), p.y());
    }
    return QString::asprintf(turnOff ? "M2D%d" : "M1D%d", delayTime);
}

// Every move appender: the buffer open, the end point a target the card
// can count and the machine can reach, the other values finite (else
// thrown), then the move's end becomes the last point. Lines and
// micro-steps to the last point itself are dropped (false), before any
// laser switch is taken.
bool KMotorBuffer::beginMove(std::initializer_list<double> values, double x, double y, bool dropRepeat)
{
    // The checks come before any change, so a move that throws leaves the last point as it was.
    requireOpen();
    requireFinite(values);
    requireTarget(0, x);
    requireTarget(1, y);
    // Both coordinates must match within 1e-8; a move along one axis is kept.
    if (dropRepeat && equal8(x, m_lastX) && equal8(y, m_lastY))
        return false;
    m_lastX = x;
    m_lastY = y;
    return true;
}

void KMotorBuffer::appendLineTo(double x, double y)
{
    if (beginMove({x, y}, x, y, true))
        appendRaw(QString::asprintf("G01X%fY%f", x, y));
}

void KMotorBuffer::appendLineTo(double x, double y, bool nextNoLaser, int delayTime)
{
    // Move and switch form one line, for example "G01X10.000000Y5.000000M1D50S1".
    if (beginMove({x, y}, x, y, true))
        appendRaw(QString::asprintf("G01X%fY%f", x, y) + laserSwitchSuffix(nextNoLaser, delayTime));
}

void KMotorBuffer::appendArcTo(bool cw, double centerOffsetX, double centerOffsetY, double endX, double endY)
{
    // Asked here as well as in beginMove, so that a closed buffer is reported as such before the
    // offsets are tested.
    requireOpen();
    requireTarget(0, centerOffsetX, false);
    requireTarget(1, centerOffsetY, false);
    if (beginMove({centerOffsetX, centerOffsetY, endX, endY}, endX, endY, false))
        appendRaw(QString::asprintf("G0%dX%fY%fI%fJ%f", cw ? 2 : 3, endX, endY, centerOffsetX, centerOffsetY));
}

void KMotorBuffer::appendArcTo(bool cw, double centerOffsetX, double centerOffsetY, double endX, double endY,
                               bool nextNoLaser, int delayTime)
{
    requireOpen();
    requireTarget(0, centerOffsetX, false);
    requireTarget(1, centerOffsetY, false);
    if (beginMove({centerOffsetX, centerOffsetY, endX, endY}, endX, endY, false))
        appendRaw(QString::asprintf("G0%dX%fY%fI%fJ%f", cw ? 2 : 3, endX, endY, centerOffsetX, centerOffsetY)
                  + laserSwitchSuffix(nextNoLaser, delayTime));
}

void KMotorBuffer::appendMicroStepTo(double x, double y)
{
    // Uses the same last point as the lines, so a micro-step to where a line ended is dropped too.
    if (beginMove({x, y}, x, y, true))
        appendRaw(QString::asprintf("G30X%.3fY%.3f", x, y));
}

void KMotorBuffer::appendMicroStepTo(double x, double y, bool nextNoLaser, int delayTime)
{
    if (beginMove({x, y}, x, y, true))
        appendRaw(QString::asprintf("G30X%.3fY%.3f", x, y) + microStepSwitchSuffix(nextNoLaser, delayTime));
}

void KMotorBuffer::appendSetDelayTime(double value)
{
    if (!(value >= 0.01)) // below 0.01, or not a number: no dwell
        return;
    requireOpen();
    // Needed for infinity, which passes the comparison above.
    requireFinite({value});
    appendRaw(QString::asprintf("G04D%f", value));
}

// Without a time the command is sent only when the laser counts as off; with a time it is sent in
// any case, as the line also carries the delay.
void KMotorBuffer::appendLaserOn(double time)
{
    requireOpen();
    requireFinite({time});
    const bool second = m_currentLaser != 0;
    if (isNoTime(time)) {
        if (!m_laserIsOn)
            appendRaw(second ? QStringLiteral("M3") : QStringLiteral("M1"));
    } else {
        appendRaw(QString::asprintf(second ? "M3D%f" : "M1D%f", time));
    }
    // Set after appending, so a throw leaves the old state.
    m_laserIsOn = true;
}

void KMotorBuffer::appendLaserOff(double time)
{
    requireOpen();
    requireFinite({time});
    // Without delays the time becomes 0, even when it was -1. The branch with a time then applies:
    // "M2D0.000000" is appended even if the laser already counts as off.
    if (!m_useDelay)
        time = 0;
    const bool second = m_currentLaser != 0;
    if (isNoTime(time)) {
        if (m_laserIsOn)
            appendRaw(second ? QStringLiteral("M4") : QStringLiteral("M2"));
    } else {
        appendRaw(QString::asprintf(second ? "M4D%f" : "M2D%f", time));
    }
    m_laserIsOn = false;
}

// Switches off without looking at m_laserIsOn, unlike appendLaserOff without a time.
void KMotorBuffer::appendM2(double time)
{
    const bool upper = KUserSetting::instance()->upperInterpolartion();
    // In upper interpolation a time below 0.01, including -1 and NaN, is ignored completely: the
    // laser state stays and the buffer need not be open.
    if (upper && !(time >= 0.01))
        return;
    requireOpen();
    requireFinite({time});
    m_laserIsOn = false;
    if (!m_useDelay)
        time = 0;
    const bool second = m_currentLaser != 0;
    // In upper interpolation the time can be below 0.01 here only because the lines above set it
    // to 0; the short command is used then. Otherwise a time of 0 is written as "M2D0.000000".
    if (isNoTime(time) || (time < 0.01 && upper))
        appendRaw(second ? QStringLiteral("M4") : QStringLiteral("M2"));
    else
        appendRaw(QString::asprintf(second ? "M4D%f" : "M2D%f", time));
}

// Relies on a dwell of exactly 0. appendSetDelayTime cannot produce this line by accident, since
// it skips times below 0.01.
void KMotorBuffer::appendDisableForwardLook()
{
    requireOpen();
    appendRaw(QStringLiteral("G04D0"));
}

// ---------------------------------------------------------------- superseded lines

bool KMotorBuffer::isSupersededBy(const QString &earlier, const QString &later)
{
    // Only lines that start with the same two characters can replace one another; very short lines
    // never do.
    if (earlier.size() < 2 || later.size() < 2 || earlier.at(0) != later.at(0) || earlier.at(1) != later.at(1))
        return false;
    const QChar c = earlier.at(0);
    // The earlier line must be the bare command: "M1" before "M1D5" is dropped, while "M1D5"
    // before "M1" stays because its delay would be lost.
    if (c == QLatin1Char('M'))
        return earlier.size() == 2;
    if (c == QLatin1Char('#'))
        return earlier.at(1) == QLatin1Char('3') || earlier.at(1) == QLatin1Char('4');
    if (c == QLatin1Char('G')) {
        // For G lines the complete two-digit code has to match, so "G06" is not replaced by "G07".
        if (earlier.size() < 3 || later.size() < 3 || earlier.at(2) != later.at(2))
            return false;
        const QStringRef code = earlier.midRef(1, 2);
        // Codes missing from this list, such as the moves G01 to G03, are kept even when they
        // follow one another.
        return code == QLatin1String("06") || code == QLatin1String("07") || code == QLatin1String("12")
               || code == QLatin1String("22");
    }
    return false;
}

// Drops lines that their direct successor replaces and returns how many went. Of three G06 lines
// in a row only the last remains; with another command between them, all stay.
int KMotorBuffer::removeSupersededLines(QStringList &lines, int from)
{
    const int n = lines.size();
    // Begins one line before the new ones, because the last line scanned earlier had no successor
    // then. With 5 lines and from = 3, the pass starts at index 2.
    const int start = std::clamp(from - 1, 0, std::max(0, n - 1));
    if (n < 2 || start >= n - 1)
        return 0;
    // One pass from the start: every comparison sees the later line as it
    // was, because the kept lines are only moved to places already passed.
    int w = start;
    for (int i = start; i < n; ++i) {
        const bool drop = i + 1 < n && isSupersededBy(lines.at(i), lines.at(i + 1));
        if (drop)
            continue;
        // Avoids moving a string onto itself while nothing has been dropped yet.
        if (w != i)
            lines[w] = std::move(lines[i]);
        ++w;
    }
    const int removed = n - w;
    if (removed > 0)
        lines.erase(lines.begin() + w, lines.end());
    return removed;
}

// ---------------------------------------------------------------- commit

template <typename Send>
void KMotorBuffer::streamLine(Send &&send)
{
    // Held over the test and the sending, so a halt finds the line either not begun or on its way.
    std::lock_guard<std::timed_mutex> lock(m_streamMutex);
    const quint64 halts = m_halts.load();
    // Any halt since the buffer was opened refuses the line: with m_haltsAtOpen at 2 and m_halts
    // at 3 nothing is sent. This lasts until opening or closing takes over the new count.
    if (halts != m_haltsAtOpen.load())
        throw kStoppedInWait;
    send();
    // The halt did not wait for this line (it waits only so long): the line
    // may have reached the card after it, so it is halted once more.
    if (m_halts.load() != halts)
        exchange(QStringLiteral("R"));
}

void KMotorBuffer::haltProgram()
{
    // Raised before the lock is tried, so that a sender still waiting for the lock sees the halt
    // and refuses its line.
    ++m_halts;
    // A line already on its way goes first, so that the halt is the last the
    // card hears of this program; a stuck exchange does not hold the halt
    // back for long.
    std::unique_lock<std::timed_mutex> lock(m_streamMutex, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::milliseconds(kHaltWaitMs));
    // Sent whether or not the lock was obtained. exchange does not take the stream lock, so it
    // cannot block on it here.
    exchange(QStringLiteral("R"));
}

void KMotorBuffer::sendPacket(const QString &packet, int lines)
{
    QString answer;
    streamLine([&] { answer = m_link.getResponse(bufferPrefix() + packet); });
    // Counted before the answer is judged, so refused lines are included.
    m_sentLines += lines;
    if (answer.contains(QLatin1String("ERR"))) {
        const QString text = QStringLiteral("电机缓冲区：板卡拒绝程序（%1行）").arg(lines);
        m_link.warn(text, 1);
        // The lines of a refused packet have already left m_program, so a later commit does not
        // send them again.
        throw text;
    }
    // An empty answer is no error here, but its lines are not acknowledged. The gap between
    // m_sentLines and m_acknowledgedLines therefore shows lines that were refused or not answered.
    if (!answer.isEmpty())
        m_acknowledgedLines += lines;
}

// Sends waiting lines from the front of m_program, after the low frequency if it has changed. What
// the count leaves over stays queued for the next call.
void KMotorBuffer::commitProgram(int count)
{
    requireOpen();
    const double lowFreq = KUserSetting::instance()->cutLowFreq();
    if (std::isfinite(lowFreq)) {
        // Clamped first, because converting a double outside the range of int is undefined.
        const int value = int(std::clamp(lowFreq, -2147483648.0, 2147483647.0));
        if (value != m_lastLowFreqSent) {
            exchange(QString::asprintf("i5190=%d", value));
            m_lastLowFreqSent = value;
        }
    }

    // m_scannedLines marks the lines already compared, so repeated commits do not scan the whole
    // program again.
    removeSupersededLines(m_program, m_scannedLines);
    m_scannedLines = m_program.size();
    if (m_program.isEmpty())
        return;

    // A single line goes out bare, without the "$" and "|" of a packet.
    if (m_program.size() == 1) {
        const QString line = m_program.takeFirst();
        m_scannedLines = 0;
        sendPacket(line, 1);
        return;
    }

    // Several lines travel as "$line|line|", each closed by its own "|".
    QString packet = QStringLiteral("$");
    packet.reserve(m_maxPacketLength + 256);
    int inPacket = 0;
    int taken = 0;
    try {
        while (!m_program.isEmpty()) {
            packet += m_program.takeFirst();
            packet += QLatin1Char('|');
            ++inPacket;
            ++taken;
            // Tested after a line has been added, so a packet can exceed m_maxPacketLength by its
            // last line; the reserve above leaves room for that.
            if (packet.size() > m_maxPacketLength) {
                sendPacket(packet, inPacket);
                packet = QStringLiteral("$");
                inPacket = 0;
            }
            // Tested after a line has been taken: a count of 2 takes three lines, and a count of 0
            // or less takes one.
            if (count <= 0)
                break;
            --count;
        }
        // A length of 1 is the "$" alone, left after a full packet has just gone out.
        if (packet.size() > 1)
            sendPacket(packet, inPacket);
    } catch (...) {
        // The lines taken are gone even when sending fails, so the scan mark must move back with
        // them, or the next commit would skip lines not yet compared.
        m_scannedLines = std::max(0, m_scannedLines - taken);
        throw;
    }
    // With 10 lines scanned and 4 taken, the mark is 6, the size of the rest.
    m_scannedLines = std::max(0, m_scannedLines - taken);
}

// ---------------------------------------------------------------- lifecycle

QPair<int, int> KMotorBuffer::ratioOf(int motor) const
{
    // A motor without entries gets 1 / 1. Zero values are passed on, so callers that divide must
    // handle them.
    const KDeviceConfig *d = KDeviceConfig::instance();
    return qMakePair(d->countNumerator().value(motor, 1), d->countDenominator().value(motor, 1));
}

// Starts a fresh program on the card. Appending and committing throw until this has run. The
// answers to the open commands are not tested.
void KMotorBuffer::openBuffer()
{
    // a new stream: an earlier halt no longer refuses its lines
    m_haltsAtOpen = m_halts.load();
    // For a buffer already open only the halt count is renewed; caches and queued lines stay.
    if (m_isOpen)
        return;
    resetCaches();
    m_program.clear();
    m_scannedLines = 0;
    m_acknowledgedLines = 0;
    m_sentLines = 0;
    KMotionManager *mgr = KMotionManager::instance();
    // These counts are the reference for checkBufferRunException: a later difference means that a
    // limit was touched during this program. They must be stored after resetCaches, which zeroes
    // them.
    const QList<int> neg = mgr->negLimitUnexpectCount();
    const QList<int> pos = mgr->posLimitUnexpectCount();
    if (m_xAxis != 0) {
        m_xNegLimitAtOpen = neg.value(m_xAxis);
        m_xPosLimitAtOpen = pos.value(m_xAxis);
    }
    if (m_yAxis != 0) {
        m_yNegLimitAtOpen = neg.value(m_yAxis);
        m_yPosLimitAtOpen = pos.value(m_yAxis);
    }
    if (m_zAxis != 0) {
        m_zNegLimitAtOpen = neg.value(m_zAxis);
        m_zPosLimitAtOpen = pos.value(m_zAxis);
    }
    refreshLimits();
    QThread::msleep(kOpenCloseSleepMs);
    if (m_bufferIndex == 0) {
        exchange(QStringLiteral("open buffer"));
    } else {
        exchange(QStringLiteral("open buffer2"));
        exchange(QStringLiteral("BSM1"));
    }
    // Set last, once the open commands have been exchanged.
    m_isOpen = true;
    m_isRunning = false;
}

void KMotorBuffer::openBuffer(int x, int y, int z)
{
    const auto rx = ratioOf(x), ry = ratioOf(y), rz = ratioOf(z);
    // Buffer 0 defines coordinate system 1 and buffer 1 defines system 2.
    exchange(genCoordinateDefineCmd(m_bufferIndex + 1, rx.first, rx.second, x, ry.first, ry.second, y, rz.first,
                                    rz.second, z));
    // The axes must be stored before the buffer is opened, as the limit counts are taken for them.
    m_xAxis = x;
    m_yAxis = y;
    m_zAxis = z;
    // Needed although openBuffer does the same, because that returns early when the buffer is
    // already open.
    refreshLimits();
    openBuffer();
}

void KMotorBuffer::closeBuffer()
{
    closeCardBuffer(false);
}

// Closes like closeBuffer, but halts the running program first.
void KMotorBuffer::shutOff()
{
    closeCardBuffer(true);
}

// Lines not yet committed are discarded in both cases. A buffer that is not open is left alone and
// nothing is sent.
void KMotorBuffer::closeCardBuffer(bool halt)
{
    if (!m_isOpen)
        return;
    resetCaches();
    m_program.clear();
    m_scannedLines = 0;
    const bool main = m_bufferIndex == 0;
    // The halt carries the buffer's prefix so that it reaches this buffer. A normal close sends a
    // dwell instead.
    if (halt)
        bufferExchange(QStringLiteral("R"));
    else
        exchange(QStringLiteral("G04D10"));
    exchange(main ? QStringLiteral("close buffer") : QStringLiteral("close buffer2"));
    exchange(main ? QStringLiteral("SPWM CLOSE") : QStringLiteral("SPWM2 CLOSE"));
    QThread::msleep(kOpenCloseSleepMs);
    // Cleared only after the close commands and the pause.
    m_isOpen = false;
    m_isRunning = false;
    // the halted stream is gone with the closed buffer
    m_haltsAtOpen = m_halts.load();
}

QString KMotorBuffer::genCoordinateDefineCmd(int num, int xN, int xDn, int xAxis, int yN, int yDn, int yAxis, int zN,
                                             int zDn, int zAxis) const
{
    // A denominator of 1 is left out: 200 / 1 on motor 1 gives "X200#1", while 10000 / 3 on motor
    // 2 gives "Y10000/3#2".
    auto part = [](char name, int n, int dn, int axis) {
        if (dn == 1)
            return QString::asprintf("%c%d#%d", name, n, axis);
        return QString::asprintf("%c%d/%d#%d", name, n, dn, axis);
    };
    return QString::asprintf("CSD%d", num) + part('X', xN, xDn, xAxis) + part('Y', yN, yDn, yAxis)
           + part('Z', zN, zDn, zAxis);
}

// Assigns motors to X, Y and Z for both coordinate systems. System 2 is defined at once, system 1
// only after the motors have been polled for their in-position state.
void KMotorBuffer::setCoordinateSystem(bool isCutThrough)
{
    const KUserSetting *s = KUserSetting::instance();
    KMotionManager *mgr = KMotionManager::instance();
    const bool focus = s->enableGlobleFocus();
    // Without focus control Z takes no part: i<motor>00 of the Z motor is set to 0, and motor 0
    // goes into the definition.
    if (!focus) {
        const int zMotor = s->zAxisMainMoterNum();
        if (zMotor >= 1 && zMotor <= 12) {
            exchange(QString::asprintf("i%d00=0", zMotor));
            QThread::msleep(kOpenCloseSleepMs);
        }
    }
    // In these cube cases the W axis motor takes the place of X.
    const bool cube = s->isCutCube()
                      && ((s->isEnableCubeAndSheetIntegrated() && s->cubeAndSheetIntegratedIndex() != 0) || isCutThrough);
    // Numbers above 16 carry the motor in their low byte: 259 (0x103) becomes 3. Numbers up to 16
    // stay as they are.
    auto low = [](int m) { return m > 16 ? (m & 0xFF) : m; };
    const int x = low(cube ? mgr->getWAxisNum() : mgr->getXAxisNum());
    const int y = low(mgr->getYAxisNum());
    const int z = focus ? low(mgr->getZAxisNum()) : 0;
    const auto rx = ratioOf(x), ry = ratioOf(y), rz = ratioOf(z);
    exchange(genCoordinateDefineCmd(2, rx.first, rx.second, x, ry.first, ry.second, y, rz.first, rz.second, z));
    // Only the text is made here; it is sent at the end of the method.
    const QString first =
        genCoordinateDefineCmd(1, rx.first, rx.second, x, ry.first, ry.second, y, rz.first, rz.second, z);
    m_xAxis = x;
    m_yAxis = y;
    m_zAxis = z;
    // The new motors bring other ratios and travel, so the limits have to follow them.
    refreshLimits();

    QList<int> motors{x, y};
    if (focus)
        motors << z;
    QList<int> real;
    for (int m : motors) {
        // Drops motor 0 and other numbers that cannot be queried, which would otherwise never
        // report in position.
        if (m >= 1 && m <= 12)
            real << m;
    }
    for (int m : real)
        exchange(QString::asprintf("#%dJ/", m));
    for (int attempt = 0;; ++attempt) {
        bool inPosition = true;
        for (int m : real) {
            // A missing or unreadable answer becomes 0, which has no in-position bit, so the motor
            // is polled again.
            const int word = exchange(QString::asprintf("#%dMS", m)).trimmed().toInt();
            if (!(word & 16))
                inPosition = false;
        }
        if (inPosition)
            break;
        // After the last poll the wait is given up with a warning only, and system 1 is still
        // defined below.
        if (attempt + 1 >= kInPositionPolls) {
            qWarning().noquote() << QStringLiteral("坐标系相关轴没有到位且超时");
            break;
        }
        QThread::msleep(100);
    }
    exchange(first);
}

void KMotorBuffer::bufferRun()
{
    if (m_isRunning)
        return;
    // Sent through streamLine, so a program halted since opening is not started. On that throw
    // m_isRunning stays false.
    streamLine([&] { bufferExchange(QStringLiteral("RS")); });
    m_isRunning = true;
}

// Clears the flag only, so that the next bufferRun sends "RS" again. The card gets no command;
// haltProgram is what halts it.
void KMotorBuffer::bufferStop()
{
    m_isRunning = false;
}

void KMotorBuffer::setDataHunger(bool enable)
{
    const QString answer = bufferExchange(enable ? QStringLiteral("RLS") : QStringLiteral("RLE"));
    qInfo().noquote() << QStringLiteral("RLS/RLE: ") + answer;
}

// ---------------------------------------------------------------- queries

namespace {

// Reads the comma-separated "PR" answer: the second field "I" means idle, the fourth field 2 an
// abnormal stop. "0,I,0,2" is both, so callers must look at *abnormal first. Silence and errors
// give neither.
bool stateIdle(const QString &answer, bool *abnormal)
{
    *abnormal = false;
    if (answer.isEmpty() || answer.contains(QLatin1String("ERR")))
        return false;
    const QStringList f = answer.split(QLatin1Char(','));
    if (f.size() > 3) {
        bool ok = false;
        if (f.at(3).trimmed().toInt(&ok) == 2 && ok)
            *abnormal = true;
    }
    return f.size() > 1 && f.at(1) == QLatin1String("I");
}

} // namespace

// The first field of the answer. No answer gives 0, the same as an empty buffer.
int KMotorBuffer::getBufferCount()
{
    const QString answer = bufferExchange(QStringLiteral("PR"));
    return answer.split(QLatin1Char(',')).value(0).trimmed().toInt();
}

// Not a plain query: when the card reports an abnormal stop, it throws instead of returning.
bool KMotorBuffer::isBufferIdle()
{
    bool abnormal = false;
    const bool idle = stateIdle(bufferExchange(QStringLiteral("PR")), &abnormal);
    if (abnormal)
        checkAbnormalRun();
    return idle;
}

// The card reports a run it stopped abnormally. The axis states that tell
// why reach the motion manager with its next polls; a run stopped without a
// cause the lists show is still no finished run.
void KMotorBuffer::checkAbnormalRun()
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Throws the precise cause as soon as the limit counts or axis states show one. Otherwise
        // the loop runs out after about 200 ms and the general text below is thrown, so this
        // method does not return normally.
        checkBufferRunException();
        if (t.elapsed() >= kAbnormalSettleMs)
            break;
        QThread::msleep(kPollMs);
    }
    const QString text = QStringLiteral("缓冲区异常：运行异常中止");
    m_link.warn(text, 1);
    throw text;
}

// Looks at the same fourth field as stateIdle, where 1 means look-ahead and 2 an abnormal stop.
bool KMotorBuffer::isBufferLookForword()
{
    const QString answer = bufferExchange(QStringLiteral("PR"));
    if (answer.isEmpty() || answer.contains(QLatin1String("ERR")))
        return false;
    const QStringList f = answer.split(QLatin1Char(','));
    return f.size() > 3 && f.at(3) == QLatin1String("1");
}

// Compares the motion manager's polled lists with the values kept at opening and throws for the
// first cause found. Limit hits are tested for all axes before lost enable, and that before lost
// closed loop, so a limit hit is named even when the others are present too.
void KMotorBuffer::checkBufferRunException()
{
    KMotionManager *mgr = KMotionManager::instance();
    struct Axis
    {
        int motor;
        int negAtOpen;
        int posAtOpen;
        const char *name;
    };
    const Axis axes[3] = {{m_xAxis, m_xNegLimitAtOpen, m_xPosLimitAtOpen, "x"},
                          {m_yAxis, m_yNegLimitAtOpen, m_yPosLimitAtOpen, "y"},
                          {m_zAxis, m_zNegLimitAtOpen, m_zPosLimitAtOpen, "z"}};
    // Warns through the link and then throws, so nothing after a call of it runs.
    auto fail = [this](const QString &text) {
        m_link.warn(text, 1);
        throw text;
    };
    for (const Axis &a : axes) {
        // Motor 0 means that the axis is not used in this program.
        if (a.motor == 0)
            continue;
        // Any difference from the count at opening is a hit during this run; hits from before do
        // not count.
        if (mgr->negLimitUnexpectCount().value(a.motor) != a.negAtOpen)
            fail(QStringLiteral("缓冲区异常：运行时误触碰%1负限位").arg(QLatin1String(a.name)));
        if (mgr->posLimitUnexpectCount().value(a.motor) != a.posAtOpen)
            fail(QStringLiteral("缓冲区异常：运行时误触碰%1正限位").arg(QLatin1String(a.name)));
    }
    for (const Axis &a : axes) {
        // Bit 32 is the enable state and bit 8, further down, the closed loop. A motor missing
        // from the list reads as 0 and is reported as disabled.
        if (a.motor != 0 && !(mgr->motorState().value(a.motor) & 32))
            fail(QStringLiteral("缓冲区异常：运行时%1掉使能").arg(QLatin1String(a.name)));
    }
    for (const Axis &a : axes) {
        if (a.motor != 0 && !(mgr->motorState().value(a.motor) & 8))
            fail(QStringLiteral("缓冲区异常：运行时%1掉闭环").arg(QLatin1String(a.name)));
    }
}

// Converts with the ratios of the motors passed in, which need not be those of this buffer. An
// answer without "X:" gives (0, 0).
QPointF KMotorBuffer::realCurrentXY(int xAxis, int yAxis)
{
    const bool main = m_bufferIndex == 0;
    const QString answer = exchange(main ? QStringLiteral("CSP1") : QStringLiteral("CSP2"));
    if (!answer.contains(QLatin1String("X:")))
        return QPointF(0, 0);
    int x = 0, y = 0, z = 0;
    const QByteArray text = answer.toLatin1();
    // Numbers that cannot be converted keep their preset 0.
    std::sscanf(text.constData(), main ? "[CS1]X:%d Y:%d Z:%d" : "[CS2]X:%d Y:%d Z:%d", &x, &y, &z);
    auto scaled = [this](int counts, int motor) {
        const auto r = ratioOf(motor);
        // A zero in the ratio gives position 0 instead of a division by zero.
        if (r.first == 0 || r.second == 0)
            return 0.0;
        return double(counts) / (double(r.first) / double(r.second));
    };
    return QPointF(scaled(x, xAxis), scaled(y, yAxis));
}

// ---------------------------------------------------------------- waits

bool KMotorBuffer::waitStopped(const std::atomic<bool> *stop) const
{
    // No stop flag set means that the wait cannot be stopped this way.
    return stop && stop->load();
}

void KMotorBuffer::waitExcute(const std::atomic<bool> &stoped)
{
    waitExcute(stoped, kPollMs, nullptr);
}

// Returns when the card reports idle. It throws for a closed buffer, an abnormal stop, a set stop
// flag or a card silent for longer than m_noAnswerTimeoutMs. There is no limit on the total time,
// because a long program is no fault.
void KMotorBuffer::waitExcute(const std::atomic<bool> &stoped, int waitMsTime, const std::function<void()> &doWaitFrame)
{
    requireOpen();
    QElapsedTimer silent; // how long the card has not answered the state query
    bool silentRunning = false;
    for (;;) {
        bool abnormal = false;
        const QString answer = bufferExchange(QStringLiteral("PR"));
        const bool idle = stateIdle(answer, &abnormal);
        if (abnormal)
            checkAbnormalRun();
        // Tested before the stop flag, so a program that has finished returns normally even if a
        // stop was requested meanwhile.
        if (idle)
            return;
        if (stoped)
            throw kStoppedInWait;
        if (answer.isEmpty()) {
            // The clock starts with the first unanswered query, so one lost answer does not end
            // the wait.
            if (!silentRunning) {
                silent.start();
                silentRunning = true;
            } else if (silent.elapsed() > m_noAnswerTimeoutMs) {
                const QString text = QStringLiteral("电机缓冲区：板卡无应答");
                m_link.warn(text, 1);
                throw text;
            }
        } else {
            // Any text, even an error, shows that the card is alive and ends the silence.
            silentRunning = false;
        }
        // Called once per round on the waiting thread, so slow work in it delays the next query.
        if (doWaitFrame)
            doWaitFrame();
        if (waitMsTime > 0)
            QThread::msleep(ulong(waitMsTime));
        else
            QThread::msleep(1); // at the card's pace, never back to back
    }
}

void KMotorBuffer::waitExcute(bool stoped)
{
    // The flag is a private copy and does not change during the wait: true throws at the first
    // round that is not idle, false cannot be stopped.
    const std::atomic<bool> flag{stoped};
    waitExcute(flag);
}

// Unlike waitExcute it limits the total time, with m_idleTimeoutMs, and listens to m_jobStop. It
// can also throw from isBufferIdle after an abnormal stop.
void KMotorBuffer::waitIdle()
{
    requireOpen();
    QElapsedTimer timer;
    timer.start();
    while (!isBufferIdle()) {
        if (waitStopped(m_jobStop))
            throw kStoppedInWait;
        if (timer.elapsed() > m_idleTimeoutMs) {
            const QString text = QStringLiteral("电机缓冲区：等待空闲超时");
            m_link.warn(text, 1);
            throw text;
        }
        QThread::msleep(kPollMs);
    }
}

void KMotorBuffer::checkUpperInterpolation()
{
    // A passed test is remembered until resetCaches runs at the next opening or closing.
    if (m_upperCheck == 1)
        return;
    const QString answer = exchange(QStringLiteral("i10")).trimmed();
    bool ok = false;
    const double value = answer.toDouble(&ok);
    qInfo().noquote() << QStringLiteral("上层插补测试，i10=") + (ok ? QString::number(value) : answer);
    // An unreadable answer fails like a value below 1000, so a silent card also refuses the
    // interpolation.
    if (!ok || !(value >= 1000)) {
        const QString text = QStringLiteral("i10过小，无法插补");
        qInfo().noquote() << text;
        throw text;
    }
    // A test made while the buffer is closed is not remembered and is repeated on the next call.
    if (m_isOpen)
        m_upperCheck = 1;
}
