/*
 * Runs the link to the motion card on a thread of its own and publishes what the card reports.
 * init() starts the thread, which opens the card, enables the drives and then polls motors, inputs
 * and outputs until shutdown() stops it, switches things off and closes the card. Commands pass
 * through getResponse, which drops what the link state forbids, retries once and remembers stop
 * lines left unanswered so that the loop can send them again. Polled values are kept behind
 * atomics or mutexes and signal on a change. Axis settings are packed into a motor map that the
 * moves and the head position use.
 */
#include "kmotionmanager.h"

#include "kdeviceconfig.h"
#include "kstatictables.h"
#include "kusersetting.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

constexpr int kCardTimeoutMs = 5000;
// This pause comes between rounds, so the real poll period is 20 ms plus the time the exchanges of
// a round take.
constexpr int kPollIntervalMs = 20;
constexpr int kDriveSettleMs = 3000;
constexpr int kRetryPauseMs = 500;

// Compares and stores under one lock and tells whether anything changed. The caller emits after
// this returns, with the mutex free, because a slot that reads the list back would otherwise block
// on the same non-recursive mutex.
template <typename T>
bool storeList(QMutex &mutex, QList<T> &stored, const QList<T> &value)
{
    QMutexLocker lock(&mutex);
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// Hands out a copy made under the lock, so the caller works on a snapshot that a later poll does
// not change.
template <typename T>
QList<T> readList(QMutex &mutex, const QList<T> &stored)
{
    QMutexLocker lock(&mutex);
    return stored;
}

} // namespace

KMotionManager *KMotionManager::instance()
{
    // Built on the first call, and it then lives on the thread that made that call; the slots
    // connected in the constructor run there.
    static KMotionManager manager;
    return &manager;
}

KMotionManager::KMotionManager()
{
    // m_board's construction has loaded the card library
    m_holdClock.start();
    for (int i = 0; i < MotorListSize; ++i) {
        // pollMotors assigns by motor number, 1 to 12, so these lists must hold at least 13
        // entries before the thread starts. Index 0 is not polled.
        m_motorState << 0;
        m_axisEncoderPos << 0;
        m_axisPos << 0.0;
        m_axisRealSpeed << 0.0;
        m_axisThoerySpeed << 0.0;
        m_posLimitUnexpectCount << 0;
        m_negLimitUnexpectCount << 0;
    }
    m_laserOut << false << false;
    for (auto &a : m_axisMap)
        a = 0;
    setIsDisconnectNet(false);
    setXAxisCurrentCount(0);
    setRingCounts(0);
    setDegree(0);

    // Filled once by hand, because the signals connected below report later changes only.
    setAxisReflect();
    KUserSetting *s = KUserSetting::instance();
    for (auto signal : {&KUserSetting::xAxisMainMoterNumChanged, &KUserSetting::xAxisSlaveMoterNumChanged,
                        &KUserSetting::xAxisIsTwoDriveChanged, &KUserSetting::yAxisMainMoterNumChanged,
                        &KUserSetting::yAxisSlaveMoterNumChanged, &KUserSetting::yAxisIsTwoDriveChanged,
                        &KUserSetting::zAxisMainMoterNumChanged, &KUserSetting::zAxisSlaveMoterNumChanged,
                        &KUserSetting::zAxisIsTwoDriveChanged, &KUserSetting::wAxisMainMoterNumChanged,
                        &KUserSetting::wAxisSlaveMoterNumChanged, &KUserSetting::wAxisIsTwoDriveChanged,
                        &KUserSetting::yPlatformAxisMainMoterNumChanged,
                        &KUserSetting::yPlatformAxisSlaveMoterNumChanged,
                        &KUserSetting::yPlatformAxisIsTwoDriveChanged})
        connect(s, signal, this, &KMotionManager::setAxisReflect);

    // A worker thread that emits one of these has the output written on the
    // manager's own thread.
    connect(this, &KMotionManager::notifySetOutputStateInner, this,
            [this](int state) { setOutputStateInner(state); });
    connect(this, &KMotionManager::notifySetOutputPinState, this,
            [this](int pin, bool isOn) { setOutputPinState(pin, isOn); });
    connect(this, &KMotionManager::notifySetAllOutputPinStateByName, this,
            [this](const QString &name, int isOn) { setAllOutputPinStateByName(name, isOn); });
    connect(this, &KMotionManager::notifySetAllOutputPinStateByInt, this,
            [this](int outNum, int isOn) { setAllOutputPinStateByInt(outNum, isOn); });
}

KMotionManager::~KMotionManager()
{
    // Normally shutdown() has ended the thread; never leave it running.
    if (isRunning()) {
        // The thread looks at the flag between commands, so the wait can last as long as the
        // exchange in progress.
        m_stop = true;
        wait();
    }
}

void KMotionManager::init()
{
    if (isRunning())
        return;
    // Cleared before the start; a flag left over from an earlier shutdown would end the new thread
    // at once.
    m_stop = false;
    {
        QMutexLocker lock(&m_firstPollMutex);
        m_firstPolled = false; // a new start polls anew
    }
    start(QThread::TimeCriticalPriority);
}

namespace {
QMutex g_warningHookMutex;
KMotionManager::WarningHook &storedWarningHook()
{
    // A local static is built on first use, so a hook can be set whatever the order in which
    // global objects are initialised.
    static KMotionManager::WarningHook hook;
    return hook;
}
} // namespace

void KMotionManager::setWarningHook(WarningHook hook)
{
    QMutexLocker lock(&g_warningHookMutex);
    storedWarningHook() = std::move(hook);
}

KMotionManager::WarningHook KMotionManager::warningHook()
{
    // Returns a copy, so the hook later runs without the mutex and may itself set or read the
    // hook.
    QMutexLocker lock(&g_warningHookMutex);
    return storedWarningHook();
}

namespace {
QMutex g_machineHooksMutex;
KMotionManager::MachineHooks &storedMachineHooks()
{
    static KMotionManager::MachineHooks hooks;
    return hooks;
}
} // namespace

void KMotionManager::setMachineHooks(const MachineHooks &hooks)
{
    QMutexLocker lock(&g_machineHooksMutex);
    storedMachineHooks() = hooks;
}

KMotionManager::MachineHooks KMotionManager::machineHooks()
{
    QMutexLocker lock(&g_machineHooksMutex);
    return storedMachineHooks();
}

int KMotionManager::extensionBoardCount() const
{
    std::function<int()> count;
    {
        QMutexLocker lock(&g_machineHooksMutex);
        // Only the function is copied under the lock. It runs after the lock is released, and its
        // result is held to 0 to 16: -1 becomes 0 and 20 becomes 16. Without a hook the count is
        // 0.
        count = storedMachineHooks().extensionBoardCount;
    }
    // the all-pins texts hold 64 pins a board; more boards than the card can
    // carry are not asked for
    return count ? qBound(0, count(), 16) : 0;
}

void KMotionManager::raiseWarning(const QString &text, int level)
{
    qWarning().noquote() << text;
    if (const WarningHook hook = warningHook())
        hook(text, level);
}

// Waits until the first status round has ended, whether or not the card answered in it. It returns
// false on a time-out and also at once when the thread is not running, since nobody would then
// wake it. The loop tests the flag again after each wake-up, as a wait may end without cause.
bool KMotionManager::waitForFirstPoll(int timeoutMs)
{
    QMutexLocker lock(&m_firstPollMutex);
    QDeadlineTimer deadline(qMax(0, timeoutMs)); // a negative time-out waits for nothing, not forever
    while (!m_firstPolled) {
        if (!isRunning() || !m_firstPollDone.wait(&m_firstPollMutex, deadline))
            return m_firstPolled;
    }
    return true;
}

// ---------------------------------------------------------------- card link

bool KMotionManager::filterCommand(QString str)
{
    if (str.isEmpty())
        return false;
    // Decides what may go out before the card has been seen to answer: "#3MI" and "ver" pass,
    // "*GPOUT1" does not. The letter a counts wherever it stands, so "laser" passes too.
    return str.contains(QLatin1Char('a')) || str.contains(QLatin1Char('#')) || str.contains(QLatin1String("ver"));
}

// ---------------------------------------------------------------- safety lines

namespace {

// Counts the sequences open on this thread, so commands sent meanwhile by other threads are not
// treated as part of them.
thread_local int t_safetySequences = 0;

// The text without its buffer prefix.
QStringRef unprefixed(const QString &cmd)
{
    // The prefix is four characters long: "@M1<close buffer" becomes "close buffer". The result
    // points into cmd, so cmd must outlive it.
    if (cmd.startsWith(QLatin1String("@M1<")) || cmd.startsWith(QLatin1String("@M2<")))
        return cmd.midRef(4);
    return cmd.midRef(0);
}

// "#<n>D<value>": the analog channel n, or 0 for any other text; value is
// the text after the D.
int analogChannel(const QStringRef &text, QStringRef *value)
{
    // The shortest text that fits has four characters, such as "#1D0".
    if (text.size() < 4 || text.at(0) != QLatin1Char('#'))
        return 0;
    int i = 1;
    int channel = 0;
    // Reads at most three digits. "#12D0" gives channel 12 and value "0"; "#1234D5" stops at the
    // 4, finds no D there and gives 0.
    while (i < text.size() && text.at(i).isDigit() && i < 4)
        channel = channel * 10 + text.at(i++).digitValue();
    if (i == 1 || i >= text.size() || text.at(i) != QLatin1Char('D'))
        return 0;
    *value = text.mid(i + 1);
    return channel;
}

bool isZero(const QStringRef &value)
{
    // "0" and "0.0" count as zero; an empty or non-numeric text fails the conversion and does not.
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && v == 0.0;
}

// The pulse output a "SPWM ..." or "SPWM2 ..." text addresses (1 or 2), or 0.
int pulseOutput(const QStringRef &text)
{
    // The blank after the word keeps "SPWM2 ..." from matching output 1. "SPWM CLOSE" matches too,
    // which is how a waiting close line is tied to its output.
    if (text.startsWith(QLatin1String("SPWM ")))
        return 1;
    if (text.startsWith(QLatin1String("SPWM2 ")))
        return 2;
    return 0;
}

} // namespace

// Recognises the lines that switch something off. Apart from the buffer prefix the text must match
// exactly, so "M2" counts and "M20" does not. An analog line counts only when its value is zero:
// "#3D0" does, "#3D5" does not.
bool KMotionManager::isSafetyLine(const QString &cmd)
{
    const QStringRef text = unprefixed(cmd);
    if (text == QLatin1String("R") || text == QLatin1String("close buffer") || text == QLatin1String("close buffer2")
        || text == QLatin1String("SPWM CLOSE") || text == QLatin1String("SPWM2 CLOSE") || text == QLatin1String("M2")
        || text == QLatin1String("M4"))
        return true;
    QStringRef value;
    return analogChannel(text, &value) > 0 && isZero(value);
}

// While one of these lives, commands of its thread go through getResponse as safety commands and
// the polls stand aside. Sequences may nest, since both counters only go up and down, but one must
// end on the thread that began it, because one of the counters belongs to that thread.
KMotionManager::SafetySequence::SafetySequence()
{
    ++t_safetySequences;
    ++KMotionManager::instance()->m_safetyActive;
}

KMotionManager::SafetySequence::~SafetySequence()
{
    --KMotionManager::instance()->m_safetyActive;
    --t_safetySequences;
}

bool KMotionManager::SafetySequence::active()
{
    return t_safetySequences > 0;
}

void KMotionManager::holdPolls(int ms)
{
    // Limits a hold to one minute, so holdPolls(90000) ends after 60000 ms. A later call replaces
    // the earlier end time, even with a shorter one.
    m_pollsHeldUntil = m_holdClock.elapsed() + qBound(0, ms, 60000);
}

void KMotionManager::releasePolls()
{
    // The clock never reads below 0, so an end time of 0 lies in the past at once.
    m_pollsHeldUntil = 0;
}

void KMotionManager::yieldToSafetyLines()
{
    // Bounded, so that a sequence that never ends cannot stop the polls for
    // good.
    const QDeadlineTimer deadline(60000);
    while ((m_safetyActive.load() > 0 || m_holdClock.elapsed() < m_pollsHeldUntil.load()) && !m_stop
           && !deadline.hasExpired())
        QThread::msleep(1);
}

// Keeps a list of the safety lines the card has not answered, each text held once. An answer
// removes the text, and a repeated failure leaves the list and its times unchanged.
void KMotionManager::noteSafetyAnswer(const QString &cmd, bool answered)
{
    QMutexLocker lock(&m_safetyMutex);
    if (!m_safetyClock.isValid())
        m_safetyClock.start();
    if (answered) {
        m_unansweredSafety.removeAll(cmd);
    } else if (!m_unansweredSafety.contains(cmd)) {
        // The clock of the resend limit starts when the list goes from empty to filled; further
        // lines joining it do not extend the limit.
        if (m_unansweredSafety.isEmpty()) {
            m_safetyFirstUnansweredMs = m_safetyClock.elapsed();
            m_safetyLastSentMs = m_safetyFirstUnansweredMs;
        }
        m_unansweredSafety.append(cmd);
    }
    // Mirrors the list in a flag, so that getResponse and the loop can skip the mutex when nothing
    // is waiting.
    m_hasUnansweredSafety = !m_unansweredSafety.isEmpty();
}

// A text that takes the card out of the state a waiting safety line brings
// it to makes that line moot: sending it again later would undo the text.
void KMotionManager::dropOverriddenSafetyLines(const QString &cmd)
{
    // Works by output: "SPWM 50" drops a waiting "SPWM CLOSE", and "#3D5" drops a waiting "#3D0"
    // but not "#4D0". A text that starts with "open buffer" drops the whole list.
    const QStringRef text = unprefixed(cmd);
    const bool opensBuffer = text.startsWith(QLatin1String("open buffer"));
    const int pulse = pulseOutput(text);
    QStringRef value;
    const int channel = analogChannel(text, &value);
    if (!opensBuffer && pulse == 0 && channel == 0)
        return;
    QMutexLocker lock(&m_safetyMutex);
    // Goes backwards, so a removal does not shift the entries still to be checked.
    for (int i = m_unansweredSafety.size() - 1; i >= 0; --i) {
        const QStringRef line = unprefixed(m_unansweredSafety.at(i));
        QStringRef lineValue;
        if (opensBuffer || (pulse != 0 && pulseOutput(line) == pulse)
            || (channel != 0 && analogChannel(line, &lineValue) == channel))
            m_unansweredSafety.removeAt(i);
    }
    m_hasUnansweredSafety = !m_unansweredSafety.isEmpty();
}

// Called by the loop after each poll round. It sends the waiting lines again at intervals of at
// least SafetyResendMs, and gives up with a log entry once SafetyResendLimitMs have passed since
// the first of them went unanswered.
void KMotionManager::resendSafetyLines()
{
    if (!m_hasUnansweredSafety)
        return;
    QStringList lines;
    {
        QMutexLocker lock(&m_safetyMutex);
        const qint64 now = m_safetyClock.elapsed();
        if (now - m_safetyFirstUnansweredMs > SafetyResendLimitMs) {
            qWarning().noquote() << QStringLiteral("板卡未应答安全指令，停止重发：") + m_unansweredSafety.join(QStringLiteral(", "));
            m_unansweredSafety.clear();
            m_hasUnansweredSafety = false;
            return;
        }
        if (now - m_safetyLastSentMs < SafetyResendMs)
            return;
        m_safetyLastSentMs = now;
        // Sends from a copy with the mutex released, because getResponse ends in noteSafetyAnswer,
        // which takes the same mutex.
        lines = m_unansweredSafety;
    }
    for (const QString &line : lines) {
        if (m_stop)
            break;
        getResponse(line); // notes the answer
    }
}

// ---------------------------------------------------------------- exchange

QString KMotionManager::getResponse(QString cmd)
{
    // A safety command skips the link checks below, so it is tried even when the card has not yet
    // answered or the link is marked broken. Other commands then return an empty text without
    // reaching the card.
    const bool safetyLine = isSafetyLine(cmd);
    const bool safety = safetyLine || t_safetySequences > 0;
    if (!safety) {
        if (!m_connectState && !filterCommand(cmd))
            return QString();
        if (m_isDisconnectNet)
            return QString();
        // Checked before each status query, not once a round, so a safety command waits for at
        // most the query already in progress. Commands of other threads are not held up here.
        if (m_pollYields && QThread::currentThread() == this)
            yieldToSafetyLines();
        // A command that is about to be sent can make a waiting stop line out of date, so the list
        // is cleaned before the exchange.
        if (m_hasUnansweredSafety)
            dropOverriddenSafetyLines(cmd);
    }
    // counted while it waits for the card and while it is exchanged, so that
    // the polls let it go first
    struct Active
    {
        std::atomic<int> *count;
        // Counts down on every way out of the function; a count left behind would hold the polls
        // back.
        ~Active()
        {
            if (count)
                --*count;
        }
    } active{safety ? &m_safetyActive : nullptr};
    if (safety)
        ++m_safetyActive;

    // Stays 0 when the board is not open, so a closed card gives an empty answer without the retry
    // and its warnings.
    int errorCode = 0;
    QString answer = m_board.getResponse(cmd, errorCode);
    // Once the link is known broken a safety line gets one attempt each time
    // it is sent, without the warnings and the pause of the retry.
    if (errorCode != 0 && !(safety && m_isDisconnectNet)) {
        raiseWarning(QStringLiteral("getResponse 失败"), 1);
        // The card lock is taken inside each exchange and is free during this pause, so other
        // threads can use the card meanwhile.
        QThread::msleep(kRetryPauseMs);
        answer = m_board.getResponse(cmd, errorCode);
        if (errorCode != 0) {
            // Set only after the second failure. From then on getResponse returns empty for
            // ordinary commands while the flag stands.
            setIsDisconnectNet(true);
            raiseWarning(QStringLiteral("网络断开，请点击系统重连"), 1);
        }
    }
    // A card that is not open has nothing to be sent again to.
    if (safetyLine && m_board.isConnected())
        noteSafetyAnswer(cmd, errorCode == 0 && !answer.isEmpty());
    return answer;
}

// Talks to the board directly and logs both sides: no link checks, no retry, no record of safety
// lines. A failure shows only as the text that came back, since the error code is not passed on.
QString KMotionManager::getMccResponse(QString cmd)
{
    qInfo().noquote() << QStringLiteral("Mcc命令 -> ") + cmd;
    int errorCode = 0;
    const QString answer = m_board.getResponse(cmd, errorCode);
    qInfo().noquote() << QStringLiteral("Mcc回应 <= ") + answer;
    return answer;
}

void KMotionManager::sendLine(QString cmd)
{
    m_board.sendLine(cmd);
}

bool KMotionManager::isConnect()
{
    // "ver" passes the filter before the card has answered, so this works as a first probe. While
    // the link is marked broken nothing is sent and the result is false.
    return !getResponse(QStringLiteral("ver")).isEmpty();
}

void KMotionManager::fileDownload(QString filename)
{
    m_board.fileDownload(filename);
}

void KMotionManager::fileUpload(QString filename, int mode)
{
    m_board.fileUpload(filename, mode);
}

// Reads data block 4. An empty array can mean a failed read as well as an empty block.
QByteArray KMotionManager::getDiffMeasure()
{
    QByteArray data;
    if (!m_board.dataUpload(data, 4))
        return QByteArray();
    return data;
}

// ---------------------------------------------------------------- thread

bool KMotionManager::sleepUnlessStopped(int ms)
{
    // Measured by the clock: on a loaded machine every short sleep overruns,
    // and adding up what was asked for would stretch the wait.
    const QDeadlineTimer deadline(qMax(0, ms));
    while (!m_stop) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        // Sleeps in steps of at most 10 ms, so a stop is noticed soon even in the middle of a wait
        // of several seconds.
        QThread::msleep(ulong(qMin<qint64>(10, left)));
    }
    return !m_stop;
}

int KMotionManager::heightControllerMotor() const
{
    const KUserSetting *s = KUserSetting::instance();
    // 0 stands for no such motor; the loops over 1 to 12 then leave none out.
    return s->heightControllerType() == 1 ? s->heightControllerMoterNum() : 0;
}

// The body of the thread: open the card, poll once, enable the drives, reset the outputs, then
// poll in a loop. Each stage looks at m_stop first, since shutdown may come at any point.
void KMotionManager::run()
{
    // Tells shutdown that start-up commands may still be going out; it waits for this to fall
    // before it sends its own.
    m_inStartup = true;
    const KUserSetting *s = KUserSetting::instance();
    const QString address = s->mccBoardIP();

    // created or emptied; held open until exit, nothing is written to it
    if (!VxStatic::cmdLogFile.isOpen())
        VxStatic::cmdLogFile.open(QIODevice::WriteOnly);

    m_board.close();
    m_board.open(address, kCardTimeoutMs);

    // A first round of status queries at once: until a poll has seen the card
    // the link passes only axis commands, so the output resets below and the
    // program's own start-up queries would be dropped, leaving outputs of an
    // earlier run switched on.
    m_resetsPending = true;
    if (!m_stop)
        pollMotors();
    {
        QMutexLocker lock(&m_firstPollMutex);
        // Set even when the card stayed silent: the flag says that the round is over, not that a
        // card was found.
        m_firstPolled = true;
        m_firstPollDone.wakeAll();
    }

    // The start-up stops as soon as shutdown asks for it, so that no drive is
    // enabled again after the exit sequence has switched it off.
    if (!m_stop)
        updateJogEncoder();
    const int hcMotor = heightControllerMotor();
    for (int i = 1; i <= 12 && !m_stop; ++i) {
        if (i != hcMotor)
            getResponse(QString::asprintf("#%dja", i));
    }
    // False when a stop came during the wait, and then no drive is enabled.
    if (sleepUnlessStopped(kDriveSettleMs)) {
        QList<int> enable;
        enable << s->xAxisMainMoterNum() << s->yAxisMainMoterNum();
        if (s->yAxisIsTwoDrive())
            enable << s->yAxisSlaveMoterNum();
        if (s->enableGlobleFocus())
            enable << s->zAxisMainMoterNum();
        if (s->isCutCube())
            enable << s->wAxisMainMoterNum();
        if (s->isEnableDoubleX() || s->enableDoubleInterp())
            enable << s->xPlatformAxisMainMoterNum();
        // Double interpolation brings in the platform axes as well, whatever isEnableDoublePlace
        // says. The slave and Z motors still depend on their own settings.
        if (s->isEnableDoublePlace() || s->enableDoubleInterp()) {
            enable << s->yPlatformAxisMainMoterNum();
            if (s->yAxisIsTwoDrive())
                enable << s->yPlatformAxisSlaveMoterNum();
            if (s->enableGlobleFocus())
                enable << s->zPlatformAxisMainMoterNum();
        }
        for (int motor : enable) {
            if (m_stop)
                break;
            // an axis the machine does not have (motor 0, a second platform
            // driven by one motor) is not addressed
            if (motor < 1)
                continue;
            getResponse(QString::asprintf("#%dj/", motor));
        }
    }
    // Without a connection the resets stay pending, and the loop below sends them after the first
    // round in which the card answers.
    if (!m_stop && m_connectState)
        sendStartupResets();
    m_inStartup = false;

    while (!m_stop) {
        QThread::msleep(kPollIntervalMs);
        if (m_stop)
            break;
        if (m_pollPaused)
            continue; // a firmware download holds the card
        ++m_pollPassesRunning;
        // Set only around the status queries, so the start-up commands, the resends and the resets
        // sent from this same thread do not wait in yieldToSafetyLines.
        m_pollYields = true;
        pollMotors();
        if (!m_stop)
            pollStates();
        m_pollYields = false;
        if (!m_stop)
            resendSafetyLines();
        --m_pollPassesRunning;
        // A card that did not answer at start gets its resets once it does.
        if (m_resetsPending && m_connectState && !m_stop)
            sendStartupResets();
    }
    // Releases shutdown, which sets this to 1 before it asks for the stop and then waits for the 0
    // stored here.
    m_loopRunning.store(0);
}

void KMotionManager::sendStartupResets()
{
    // Once, whoever gets here first (the polling thread or shutdown).
    if (!m_resetsPending.exchange(false))
        return;
    getResponse(QStringLiteral("i1=0"));
    getResponse(QStringLiteral("close buffer"));
    // Held over both output words, so that another writer using this mutex cannot get in between
    // them.
    QMutexLocker lock(&VxStatic::outputWriteMutex);
    getResponse(QString::asprintf("*GPOUT1=%d", 0));
    getResponse(QString::asprintf("*L32EXOUT1=%d", 0));
}

void KMotionManager::pollMotors()
{
    // Starts from the published lists and changes only the motors that answer, so a silent motor
    // keeps its last values. The lists are stored after the loop, which gives at most one change
    // signal per list and round.
    QList<int> states = motorState();
    QList<double> positions = axisPos();
    QList<double> realSpeed = axisRealSpeed();
    QList<double> thoerySpeed = axisThoerySpeed();
    QList<int> encoderPos = axisEncoderPos();
    QList<int> posLimit = posLimitUnexpectCount();
    QList<int> negLimit = negLimitUnexpectCount();

    const KDeviceConfig *dc = KDeviceConfig::instance();
    const QList<int> numerators = dc->countNumerator();
    const QList<int> denominators = dc->countDenominator();

    for (int i = 1; i <= 12; ++i) {
        const QString answer = getResponse(QString::asprintf("#%dMI", i));
        if (answer.startsWith(QLatin1String("MSTS"))) {
            // "MSTS:%d PCMD:%d PACT:%d VCMD:%lf VACT:%lf[ PLTC:%d NLTC:%d]"; a
            // field that is missing, out of range or not finite keeps its value
            int msts = states.value(i), pact = encoderPos.value(i), pltc = 0, nltc = 0;
            double vcmd = thoerySpeed.value(i), vact = realSpeed.value(i);
            const bool counters = answer.contains(QLatin1String("PLTC"));
            for (const QStringRef &field : answer.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // Splits a field at its first colon: "PACT:2500" gives the key PACT and the value
                // 2500. A field without a colon is skipped.
                const int colon = field.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                const QStringRef key = field.left(colon);
                const QStringRef value = field.mid(colon + 1);
                bool ok = false;
                if (key == QLatin1String("VCMD") || key == QLatin1String("VACT")) {
                    const double v = value.toDouble(&ok);
                    if (ok && std::isfinite(v))
                        (key == QLatin1String("VCMD") ? vcmd : vact) = v;
                    continue;
                }
                const int v = value.toInt(&ok);
                if (!ok)
                    continue;
                if (key == QLatin1String("MSTS"))
                    msts = v;
                else if (key == QLatin1String("PACT"))
                    pact = v;
                else if (key == QLatin1String("PLTC") && counters)
                    pltc = v;
                else if (key == QLatin1String("NLTC") && counters)
                    nltc = v;
            }
            // With numerator 1000 and denominator 10 there are 100 counts per unit, so a PACT of
            // 2500 becomes position 25.0. A list too short for the motor counts as 1, and a zero
            // numerator or denominator gives position 0, not a division by zero.
            const double num = numerators.value(i, 1);
            const double den = denominators.value(i, 1);
            const double countsPerUnit = den != 0 ? num / den : 0.0;
            states[i] = msts;
            encoderPos[i] = pact;
            positions[i] = countsPerUnit != 0 ? pact / countsPerUnit : 0.0;
            realSpeed[i] = vact;
            thoerySpeed[i] = vcmd;
            posLimit[i] = pltc;
            negLimit[i] = nltc;
            setConnectState(true);
        } else if (answer.isEmpty() && m_connectState) {
            setConnectState(false);
        }
    }

    setMotorState(states);
    setAxisPos(positions);
    setAxisRealSpeed(realSpeed);
    setAxisThoerySpeed(thoerySpeed);
    setAxisEncoderPos(encoderPos);
    setPosLimitUnexpectCount(posLimit);
    setNegLimitUnexpectCount(negLimit);
    // Must follow setAxisPos, because the head position is read back from the published list.
    updateHeadPosition();
}

void KMotionManager::updateHeadPosition()
{
    const KUserSetting *s = KUserSetting::instance();
    const QList<double> pos = axisPos();
    // Leaves a coordinate as it was when its axis has no motor (0) or the number lies beyond the
    // list.
    auto assign = [&pos](int motor, void (KMotionManager::*setter)(double), KMotionManager *self) {
        if (motor > 0 && motor < pos.size())
            (self->*setter)(pos.at(motor));
    };
    if (s->enableDoubleInterp()) {
        // head 1 on the axes chosen by the first indexes, head 2 on those of
        // the second
        const int x1 = mainOf(m_axisMap[s->currentXAxisIndex() != 0 ? AxisXPlatform : AxisX]);
        const int y1 = mainOf(m_axisMap[s->currentPlatformIndex() != 0 ? AxisYPlatform : AxisY]);
        const int x2 = mainOf(m_axisMap[s->p2CurrentXAxisIndex() != 0 ? AxisXPlatform : AxisX]);
        const int y2 = mainOf(m_axisMap[s->p2CurrentPlatformIndex() != 0 ? AxisYPlatform : AxisY]);
        assign(x1, &KMotionManager::setCurrentX, this);
        assign(y1, &KMotionManager::setCurrentY, this);
        assign(x2, &KMotionManager::setCurrentX2, this);
        assign(y2, &KMotionManager::setCurrentY2, this);
    } else {
        assign(getXAxisNum(), &KMotionManager::setCurrentX, this);
        assign(getYAxisNum(), &KMotionManager::setCurrentY, this);
    }
    if (s->enableGlobleFocus())
        assign(getZAxisNum(), &KMotionManager::setCurrentZ, this);
    assign(getWAxisNum(), &KMotionManager::setCurrentW, this);

    const QPointF head(m_currentX, m_currentY);
    // The first position is sent even if it equals the initial value; after that only a change is.
    if (m_headPositionSent && head == m_lastHeadPosition)
        return;
    std::function<bool()> simulating;
    {
        QMutexLocker lock(&g_machineHooksMutex);
        simulating = storedMachineHooks().isSimulating;
    }
    // Leaves before the position is remembered, so one held back by a simulation is sent at the
    // first poll after it ends, even if the axes have not moved since.
    if (simulating && simulating())
        return;
    m_lastHeadPosition = head;
    m_headPositionSent = true;
    emit notifyLaserHeadPosition(head);
}

// Reads the input and output words, the texts of all pins, the laser outputs and the count of the
// X motor. The stop flag is tested between the groups so that shutdown need not wait for the whole
// round.
void KMotionManager::pollStates()
{
    // The previous values are saved before the new ones are read, so a listener can compare the
    // two and see which bits changed.
    setLastInputState(m_inputState);
    setLastOutputState(m_outputState);
    setLastAllInputState(inputAllState());
    setLastAllOutputState(outputAllState());

    int word = 0;
    // A word that cannot be read is published as 0, not as the value of the round before.
    setInputState(readWord(QStringLiteral("*GPRIN1"), &word) ? word : 0);
    setOutputStateValue(readWord(QStringLiteral("*GPOUT1"), &word) ? word : 0);
    setExOutputStateValue(readWord(QStringLiteral("*L32EXOUT1"), &word) ? word : 0);
    if (m_stop)
        return;
    setInputAllState(getAllInputState());
    setOutputAllState(getAllOutputState());
    if (m_stop)
        return;

    // laser outputs: "<head 1>,<head 2>"
    const QStringList parts = getResponse(QStringLiteral("laser")).split(QLatin1Char(','));
    if (parts.size() == 2 && !parts.at(0).isEmpty()) {
        // Looks at the last character before the comma and the first one after it, so extra text
        // at the outer ends does no harm: "=1,0;" gives on and off.
        const bool first = parts.at(0).endsWith(QLatin1Char('1'));
        const bool second = parts.at(1).startsWith(QLatin1Char('1'));
        const MachineHooks hooks = machineHooks();
        if (hooks.setLaserOn)
            hooks.setLaserOn(first && hooks.laserGate && hooks.laserGate());
        setLaserOut({first, second});
    }

    // rotary count of the current X axis
    const int xMotor = getXAxisNum();
    int count = 0;
    if (xMotor >= 1 && xMotor <= 12 && readWord(QString::asprintf("#%dP", xMotor), &count)) {
        setXAxisCurrentCount(count);
        const double circle = KDeviceConfig::instance()->wAxisCircleCount();
        // With 3600 counts to a circle, a count of 4500 is 1.25 turns: ring count 1 and 90
        // degrees. A count of -900 gives ring count 0 and -90 degrees, as both parts are cut
        // towards zero.
        const double turns = count / circle;
        // a circle count the configuration should have refused gives no turns
        if (std::isfinite(turns) && std::fabs(turns) < double(std::numeric_limits<int>::max())) {
            setRingCounts(int(turns));
            setDegree((turns - std::trunc(turns)) * 360.0);
        }
    }
}

// Stops the polling thread and switches the machine off, then closes the card. The commands go out
// from the calling thread while the last poll may still be finishing; the card lock keeps the two
// from mixing.
void KMotionManager::shutdown()
{
    const bool running = isRunning();
    // Must come before the stop flag: set afterwards, it could overwrite the 0 with which the
    // thread reports its end, and the wait below would not finish.
    m_loopRunning.exchange(1);
    m_stop = true;
    // let a start-up in progress finish its current command and give up
    while (m_inStartup && isRunning())
        QThread::msleep(1);

    // A stop before the drives had settled left the start-up's output resets
    // unsent: outputs an earlier run left switched on go off now.
    sendStartupResets();

    getResponse(QStringLiteral("close buffer"));
    getResponse(QStringLiteral("SPWM CLOSE"));
    getResponse(QStringLiteral("SPWM2 CLOSE"));
    // The motor of the height controller is left out here just as it was at start-up.
    const int hcMotor = heightControllerMotor();
    for (int i = 1; i <= 12; ++i) {
        if (i != hcMotor)
            getResponse(QString::asprintf("#%dk", i));
    }
    for (int v = 40; v <= 47; ++v)
        getResponse(QString::asprintf("M%d = 0C", v));
    for (int v = 30; v <= 36; ++v)
        getResponse(QString::asprintf("M%d = 0C", v));

    if (running) {
        // Waits for the 0 that run stores as its last step, then joins the thread.
        while (m_loopRunning.exchange(1) != 0)
            QThread::msleep(1);
        wait();
    }
    // Closed only after the thread has ended, so that no poll is left to run against a closed
    // card.
    m_board.close();
}

// ---------------------------------------------------------------- axis mapping

void KMotionManager::setAxisReflect()
{
    const KUserSetting *s = KUserSetting::instance();
    // Packs an axis into one number: main motor 1 with slave 2 gives 2 * 256 + 1 = 513, and a
    // single motor is stored as its plain number.
    auto entry = [](int main, int slave, bool twoDrive) {
        return twoDrive ? int((uint(slave) << 8) | uint(main)) : main;
    };
    m_axisMap[AxisX] = entry(s->xAxisMainMoterNum(), s->xAxisSlaveMoterNum(), s->xAxisIsTwoDrive());
    m_axisMap[AxisY] = entry(s->yAxisMainMoterNum(), s->yAxisSlaveMoterNum(), s->yAxisIsTwoDrive());
    m_axisMap[AxisZ] = entry(s->zAxisMainMoterNum(), s->zAxisSlaveMoterNum(), s->zAxisIsTwoDrive());
    m_axisMap[AxisW] = entry(s->wAxisMainMoterNum(), s->wAxisSlaveMoterNum(), s->wAxisIsTwoDrive());
    m_axisMap[AxisYPlatform] = entry(s->yPlatformAxisMainMoterNum(), s->yPlatformAxisSlaveMoterNum(),
                                     s->yPlatformAxisIsTwoDrive());
    m_axisMap[AxisXPlatform] = entry(s->xPlatformAxisMainMoterNum(), s->xPlatformAxisSlaveMoterNum(),
                                     s->xPlatformAxisIsTwoDrive());
    m_axisMap[AxisZPlatform] = entry(s->zPlatformAxisMainMoterNum(), s->zPlatformAxisSlaveMoterNum(),
                                     s->zPlatformAxisIsTwoDrive());
}

int KMotionManager::mainOf(int value)
{
    // A value above 16 is taken as a packed pair, so 513 gives main 1. This needs single motor
    // numbers to be no higher than 16.
    return value > 16 ? value & 0xFF : value;
}

int KMotionManager::slaveOf(int value)
{
    // 513 gives slave 2. A single motor comes back as its own slave, so equal main and slave
    // numbers mean one drive.
    return value > 16 ? (value >> 8) & 0xFF : value;
}

// The second X axis is used only when a setting allows it and the index is not 0; an index left
// over from a disabled option has no effect.
int KMotionManager::currentXEntry() const
{
    const KUserSetting *s = KUserSetting::instance();
    const bool second = (s->isEnableDoubleX() || s->enableDoubleInterp()) && s->currentXAxisIndex() != 0;
    return m_axisMap[second ? AxisXPlatform : AxisX];
}

int KMotionManager::currentYEntry() const
{
    const KUserSetting *s = KUserSetting::instance();
    const bool second = (s->isEnableDoublePlace() || s->enableDoubleInterp()) && s->currentPlatformIndex() != 0;
    return m_axisMap[second ? AxisYPlatform : AxisY];
}

int KMotionManager::currentZEntry() const
{
    const KUserSetting *s = KUserSetting::instance();
    // Z follows the choice of the X axis; it has no index of its own.
    const bool second = (s->isEnableDoubleX() || s->enableDoubleInterp()) && s->currentXAxisIndex() != 0;
    return m_axisMap[second ? AxisZPlatform : AxisZ];
}

int KMotionManager::getXAxisNum() { return mainOf(currentXEntry()); }
int KMotionManager::getYAxisNum() { return mainOf(currentYEntry()); }
int KMotionManager::getZAxisNum() { return mainOf(currentZEntry()); }
int KMotionManager::getWAxisNum() { return mainOf(m_axisMap[AxisW]); }
int KMotionManager::getXAxisSlaveNum() { return slaveOf(currentXEntry()); }
int KMotionManager::getYAxisSlaveNum() { return slaveOf(currentYEntry()); }
int KMotionManager::getZAxisSlaveNum() { return slaveOf(currentZEntry()); }
int KMotionManager::getWAxisSlaveNum() { return slaveOf(m_axisMap[AxisW]); }
int KMotionManager::getXPlatformAxisNum() { return mainOf(m_axisMap[AxisXPlatform]); }
int KMotionManager::getXPlatformAxisSlaveNum() { return slaveOf(m_axisMap[AxisXPlatform]); }
int KMotionManager::getYPlatformAxisNum() { return mainOf(m_axisMap[AxisYPlatform]); }
int KMotionManager::getYPlatformAxisSlaveNum() { return slaveOf(m_axisMap[AxisYPlatform]); }
int KMotionManager::getZPlatformAxisNum() { return mainOf(m_axisMap[AxisZPlatform]); }
int KMotionManager::getZPlatformAxisSlaveNum() { return slaveOf(m_axisMap[AxisZPlatform]); }

// Main 3 and slave 4 pack to 1027, and the two functions below take it apart again. For a plain 3
// getTwoDriveSlave gives 0, where slaveOf gives 3.
uint KMotionManager::useTwoDrive(uint main, uint slave) { return (slave << 8) | main; }
uint KMotionManager::getTwoDriveMain(uint value) { return value & 0xFF; }
uint KMotionManager::getTwoDriveSlave(uint value) { return (value >> 8) & 0xFF; }
bool KMotionManager::isTwoDrive(uint value) { return value > 16; }

void KMotionManager::updateJogEncoder()
{
    const KDeviceConfig *dc = KDeviceConfig::instance();
    const QList<int> numerators = dc->countNumerator();
    const QList<int> denominators = dc->countDenominator();
    const int hcMotor = heightControllerMotor();
    for (int i = 1; i <= 12; ++i) {
        if (i == hcMotor)
            continue;
        const int num = numerators.value(i, 1);
        const int den = denominators.value(i, 1);
        // Numerator 1000 for motor 3 is sent as "#3->1000J" with denominator 1 and as
        // "#3->1000/10J" with denominator 10. A missing entry counts as 1.
        if (den == 1)
            getResponse(QString::asprintf("#%d->%dJ", i, num));
        else
            getResponse(QString::asprintf("#%d->%d/%dJ", i, num, den));
    }
}

// ---------------------------------------------------------------- moves

bool KMotionManager::jogTargetCount(int axis, double position, int *count)
{
    // A refusal leaves *count untouched, so the caller must look at the result first.
    if (axis < 1 || axis > 12 || !std::isfinite(position))
        return false;
    const KDeviceConfig *dc = KDeviceConfig::instance();
    const double num = dc->countNumerator().value(axis, 1);
    const double den = dc->countDenominator().value(axis, 1);
    const double ratio = num / den;
    // A zero denominator makes the ratio infinite or not a number, and it is refused here together
    // with a zero ratio.
    if (!std::isfinite(ratio) || ratio == 0.0)
        return false;
    // Cuts towards zero: at 100 counts per unit, 12.345 becomes 1234 and -12.345 becomes -1234.
    const double counts = std::trunc(ratio * position);
    // Written as a negated comparison so that a value that is not a number is refused as well as
    // one too large for an int.
    if (!(std::fabs(counts) <= double(std::numeric_limits<int>::max())))
        return false;
    *count = int(counts);
    return true;
}

// Sends a line such as "#3j=1234A50.0FF20.0" for acceleration 50 and low frequency 20. True means
// that the card answered without "ERR", not that the axis has arrived.
bool KMotionManager::sendJogTo(int axis, int count)
{
    const KUserSetting *s = KUserSetting::instance();
    const QString answer =
        getResponse(QString::asprintf("#%dj=%dA%.1fFF%.1f", axis, count, s->jogAcc(), s->jogLowFreq()));
    return !answer.isEmpty() && !answer.contains(QLatin1String("ERR"));
}

bool KMotionManager::withinTravel(int axis, double position)
{
    double lo = 0, hi = 0;
    // An axis whose travel is not known is not limited here.
    if (!knownTravel(axis, &lo, &hi))
        return true;
    return position >= lo - kTravelSlack && position <= hi + kTravelSlack;
}

bool KMotionManager::moveTo(int axis, double position, bool useLowFreq)
{
    // Axis 0 and non-finite positions skip the travel check because jogTo refuses them itself.
    if (axis != 0 && std::isfinite(position) && !withinTravel(axis, position)) {
        qWarning("moveTo refused: axis %d, position %g outside the travel", axis, position);
        return false;
    }
    return jogTo(axis, position, useLowFreq);
}

// Moves without looking at the travel limits; moveTo adds that check. Axis 0 is refused without a
// log entry, other refusals are logged.
bool KMotionManager::jogTo(int axis, double position, bool useLowFreq)
{
    Q_UNUSED(useLowFreq)
    int count = 0;
    if (!jogTargetCount(axis, position, &count)) {
        if (axis != 0)
            qWarning("moveTo refused: axis %d, position %g", axis, position);
        return false;
    }
    return sendJogTo(axis, count);
}

bool KMotionManager::moveToXY(QPointF xy, bool useLowFreq)
{
    Q_UNUSED(useLowFreq)
    const int xAxis = getXAxisNum();
    const int yAxis = getYAxisNum();
    int xCount = 0, yCount = 0;
    // Both targets are converted and checked before anything is sent, so a refused point moves
    // neither axis.
    if (!jogTargetCount(xAxis, xy.x(), &xCount) || !jogTargetCount(yAxis, xy.y(), &yCount)
        || !withinTravel(xAxis, xy.x()) || !withinTravel(yAxis, xy.y())) {
        qWarning("moveToXY refused: (%g, %g) on axes %d and %d", xy.x(), xy.y(), xAxis, yAxis);
        return false;
    }
    // Two separate calls, because joining them with && would skip the Y move whenever the X line
    // failed.
    const bool xSent = sendJogTo(xAxis, xCount);
    const bool ySent = sendJogTo(yAxis, yCount);
    return xSent && ySent;
}

// ---------------------------------------------------------------- outputs, conversions

double KMotionManager::convertCircleCountToCountUnit(double circleCount)
{
    const KUserSetting *s = KUserSetting::instance();
    // Divides by a circumference. With cubeRadius 50 and cubeHalfType false the radius used is 25,
    // so 10000 counts over 157.08 give about 63.66; with cubeHalfType true it is 50 and the result
    // is about 31.83.
    const double k = s->cubeHalfType() ? 1.0 : 2.0;
    return circleCount / (s->cubeRadius() / k * 2.0 * M_PI);
}

// ---------------------------------------------------------------- properties

void KMotionManager::setConnectState(bool value)
{
    // The exchange returns the old value in one step, so when two threads set the same new state
    // only one of them emits and raises the warning. Going from false to false at start-up raises
    // nothing.
    if (m_connectState.exchange(value) != value) {
        emit connectStateChanged();
        if (!value)
            raiseCardLost();
    }
}

void KMotionManager::setIsDisconnectNet(bool value)
{
    if (m_isDisconnectNet.exchange(value) != value) {
        emit isDisconnectNetChanged();
        if (value)
            raiseCardLost();
    }
}

// A card that answered once and then went silent stands as a machine warning
// until a reconnect finds it again (the reconnect clears it).
void KMotionManager::raiseCardLost()
{
    // Reached from both link flags, so one loss of the card may call the hook twice.
    const MachineHooks hooks = machineHooks();
    if (hooks.setWarning)
        hooks.setWarning(QStringLiteral("板卡未连接"), true);
}

void KMotionManager::setHoming(bool value)
{
    if (m_homing.exchange(value) != value)
        emit homingChanged();
}

void KMotionManager::setCurrentX(double value)
{
    // Stores first and emits afterwards, so a slot that reads the value gets the new one. The
    // polls can call this each round without a signal for an axis at rest.
    if (m_currentX.exchange(value) != value)
        emit currentXChanged();
}

void KMotionManager::setCurrentY(double value)
{
    if (m_currentY.exchange(value) != value)
        emit currentYChanged();
}

void KMotionManager::setCurrentZ(double value)
{
    if (m_currentZ.exchange(value) != value)
        emit currentZChanged();
}

void KMotionManager::setCurrentW(double value)
{
    if (m_currentW.exchange(value) != value)
        emit currentWChanged();
}

void KMotionManager::setCurrentX2(double value)
{
    if (m_currentX2.exchange(value) != value)
        emit currentX2Changed();
}

void KMotionManager::setCurrentY2(double value)
{
    if (m_currentY2.exchange(value) != value)
        emit currentY2Changed();
}

void KMotionManager::setCurrentZ2(double value)
{
    if (m_currentZ2.exchange(value) != value)
        emit currentZ2Changed();
}

void KMotionManager::setCurrentW2(double value)
{
    if (m_currentW2.exchange(value) != value)
        emit currentW2Changed();
}

void KMotionManager::setCurrentYPlatform(double value)
{
    if (m_currentYPlatform.exchange(value) != value)
        emit currentYPlatformChanged();
}

void KMotionManager::setLastInputState(int value)
{
    if (m_lastInputState.exchange(value) != value)
        emit lastInputStateChanged();
}

void KMotionManager::setLastOutputState(int value)
{
    if (m_lastOutputState.exchange(value) != value)
        emit lastOutputStateChanged();
}

void KMotionManager::setExInputStateValue(int value)
{
    if (m_exInputState.exchange(value) != value)
        emit exInputStateChanged();
}

void KMotionManager::setExOutputStateValue(int value)
{
    if (m_exOutputState.exchange(value) != value)
        emit exOutputStateChanged();
}

void KMotionManager::setXAxisCurrentCount(double value)
{
    if (m_xAxisCurrentCount.exchange(value) != value)
        emit xAxisCurrentCountChanged();
}

void KMotionManager::setRingCounts(int value)
{
    if (m_ringCounts.exchange(value) != value)
        emit ringCountsChanged();
}

void KMotionManager::setDegree(double value)
{
    if (m_degree.exchange(value) != value)
        emit degreeChanged();
}

QString KMotionManager::lastAllInputState() const
{
    QMutexLocker lock(&m_lastInputAllMutex);
    return m_lastAllInputState;
}

QString KMotionManager::lastAllOutputState() const
{
    QMutexLocker lock(&m_lastOutputAllMutex);
    return m_lastAllOutputState;
}

// The inner block frees the mutex before the signal, because a slot may read the text back through
// the getter, which takes the same mutex.
void KMotionManager::setLastAllInputState(const QString &value)
{
    {
        QMutexLocker lock(&m_lastInputAllMutex);
        if (m_lastAllInputState == value)
            return;
        m_lastAllInputState = value;
    }
    emit lastAllInputStateChanged();
}

void KMotionManager::setLastAllOutputState(const QString &value)
{
    {
        QMutexLocker lock(&m_lastOutputAllMutex);
        if (m_lastAllOutputState == value)
            return;
        m_lastAllOutputState = value;
    }
    emit lastAllOutputStateChanged();
}

QList<bool> KMotionManager::laserOut() const
{
    return readList(m_laserOutMutex, m_laserOut);
}

void KMotionManager::setLaserOut(const QList<bool> &value)
{
    if (storeList(m_laserOutMutex, m_laserOut, value))
        emit laserOutChanged();
}

void KMotionManager::setInputState(int value)
{
    if (m_inputState.exchange(value) != value)
        emit inputStateChanged();
}

// Records what the card reported; nothing is sent to the card from here.
void KMotionManager::setOutputStateValue(int value)
{
    if (m_outputState.exchange(value) != value)
        emit outputStateChanged();
}

QString KMotionManager::inputAllState() const
{
    QMutexLocker lock(&m_inputAllMutex);
    return m_inputAllState;
}

QString KMotionManager::outputAllState() const
{
    QMutexLocker lock(&m_outputAllMutex);
    return m_outputAllState;
}

// Compares before storing, so a poll that reads the same text again causes no signal.
void KMotionManager::setInputAllState(const QString &value)
{
    {
        QMutexLocker lock(&m_inputAllMutex);
        if (m_inputAllState == value)
            return;
        m_inputAllState = value;
    }
    emit inputAllStateChanged();
}

void KMotionManager::setOutputAllState(const QString &value)
{
    {
        QMutexLocker lock(&m_outputAllMutex);
        if (m_outputAllState == value)
            return;
        m_outputAllState = value;
    }
    emit outputAllStateChanged();
}

// Each list has its own mutex, so two lists fetched one after the other can come from different
// poll rounds.
QList<int> KMotionManager::motorState() const { return readList(m_motorStateMutex, m_motorState); }
QList<int> KMotionManager::axisEncoderPos() const { return readList(m_axisEncoderPosMutex, m_axisEncoderPos); }
QList<double> KMotionManager::axisPos() const { return readList(m_axisPosMutex, m_axisPos); }
QList<double> KMotionManager::axisRealSpeed() const { return readList(m_axisRealSpeedMutex, m_axisRealSpeed); }
QList<double> KMotionManager::axisThoerySpeed() const { return readList(m_axisThoerySpeedMutex, m_axisThoerySpeed); }
QList<int> KMotionManager::posLimitUnexpectCount() const { return readList(m_posLimitMutex, m_posLimitUnexpectCount); }
QList<int> KMotionManager::negLimitUnexpectCount() const { return readList(m_negLimitMutex, m_negLimitUnexpectCount); }

void KMotionManager::setMotorState(const QList<int> &value)
{
    if (storeList(m_motorStateMutex, m_motorState, value))
        emit motorStateChanged();
}

void KMotionManager::setAxisEncoderPos(const QList<int> &value)
{
    if (storeList(m_axisEncoderPosMutex, m_axisEncoderPos, value))
        emit axisEncoderPosChanged();
}

void KMotionManager::setAxisPos(const QList<double> &value)
{
    if (storeList(m_axisPosMutex, m_axisPos, value))
        emit axisPosChanged();
}

void KMotionManager::setAxisRealSpeed(const QList<double> &value)
{
    if (storeList(m_axisRealSpeedMutex, m_axisRealSpeed, value))
        emit axisRealSpeedChanged();
}

void KMotionManager::setAxisThoerySpeed(const QList<double> &value)
{
    if (storeList(m_axisThoerySpeedMutex, m_axisThoerySpeed, value))
        emit axisThoerySpeedChanged();
}

void KMotionManager::setPosLimitUnexpectCount(const QList<int> &value)
{
    if (storeList(m_posLimitMutex, m_posLimitUnexpectCount, value))
        emit posLimitUnexpectCountChanged();
}

void KMotionManager::setNegLimitUnexpectCount(const QList<int> &value)
{
    if (storeList(m_negLimitMutex, m_negLimitUnexpectCount, value))
        emit negLimitUnexpectCountChanged();
}

// ---------------------------------------------------------------- list elements

namespace {
// An index outside the list gives the type's default (0, 0.0 or false), which cannot be told from
// a stored value of that kind.
template <typename T>
T elementAt(QMutex &mutex, const QList<T> &list, int idx)
{
    QMutexLocker lock(&mutex);
    return idx >= 0 && idx < list.size() ? list.at(idx) : T();
}

// True says that the index exists, not that the value differs, so the setters below also signal
// when an equal value is stored.
template <typename T>
bool storeElement(QMutex &mutex, QList<T> &list, int idx, const T &value)
{
    QMutexLocker lock(&mutex);
    if (idx < 0 || idx >= list.size())
        return false;
    list[idx] = value;
    return true;
}
} // namespace

int KMotionManager::motorStateGetAt(int idx) { return elementAt(m_motorStateMutex, m_motorState, idx); }
int KMotionManager::axisEncoderPosGetAt(int idx) { return elementAt(m_axisEncoderPosMutex, m_axisEncoderPos, idx); }
double KMotionManager::axisPosGetAt(int idx) { return elementAt(m_axisPosMutex, m_axisPos, idx); }
double KMotionManager::axisRealSpeedGetAt(int idx) { return elementAt(m_axisRealSpeedMutex, m_axisRealSpeed, idx); }
double KMotionManager::axisThoerySpeedGetAt(int idx)
{
    return elementAt(m_axisThoerySpeedMutex, m_axisThoerySpeed, idx);
}
bool KMotionManager::laserOutGetAt(int idx) { return elementAt(m_laserOutMutex, m_laserOut, idx); }

// Changes the stored state only. It stands until the motor next answers a poll, when pollMotors
// writes over it.
bool KMotionManager::motorStateSetAt(int idx, int value)
{
    if (storeElement(m_motorStateMutex, m_motorState, idx, value))
        emit motorStateChanged();
    return false;
}

bool KMotionManager::axisEncoderPosSetAt(int idx, int value)
{
    if (storeElement(m_axisEncoderPosMutex, m_axisEncoderPos, idx, value))
        emit axisEncoderPosChanged();
    return false;
}

// Moves nothing: the stored position changes, and the head coordinates follow when
// updateHeadPosition next reads the list.
bool KMotionManager::axisPosSetAt(int idx, double value)
{
    if (storeElement(m_axisPosMutex, m_axisPos, idx, value))
        emit axisPosChanged();
    return false;
}

bool KMotionManager::axisRealSpeedSetAt(int idx, double value)
{
    if (storeElement(m_axisRealSpeedMutex, m_axisRealSpeed, idx, value))
        emit axisRealSpeedChanged();
    return false;
}

bool KMotionManager::axisThoerySpeedSetAt(int idx, double value)
{
    if (storeElement(m_axisThoerySpeedMutex, m_axisThoerySpeed, idx, value))
        emit axisThoerySpeedChanged();
    return false;
}

// Switches no output; pollStates replaces the whole list at the next readable "laser" answer.
bool KMotionManager::laserOutSetAt(int idx, bool value)
{
    if (storeElement(m_laserOutMutex, m_laserOut, idx, value))
        emit laserOutChanged();
    return false;
}
