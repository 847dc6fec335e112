/*
 * Homes the machine's axes by sending short text commands to the motion card and polling its
 * status word until an awaited bit shows. In the stepwise engine each step is a start method that
 * sends motion and a wait method that blocks on the matching bit, and an order method chains them
 * with short-circuit logic, so a failed step ends the run before the zero command. Entering a
 * stage loads that stage's speeds and lengths from the settings, so it has to come before the
 * motion that uses them. The run flag is shared with the caller and ends waits and pauses early.
 * Steps block the calling thread, while changes to displayed state and cutting ranges are handed
 * to the application's thread.
 */
#include "ksearchhome.h"

#include "kdeviceconfig.h"
#include "kmotionmanager.h"
#include "kusersetting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>

#include <climits>
#include <cmath>

namespace {

// Atomic because the setter and the homing threads may differ. Each wait copies the value when it
// starts, so a change affects the next wait and not the one in progress.
std::atomic<int> g_waitTimeoutMs{120000};

const char *const kCtx = "KSearchHome";

// Lookups go through this one context string, so renaming it detaches the messages below from
// their translations.
QString tr(const char *text) { return QCoreApplication::translate(kCtx, text); }

// X, Y and the axes that share their procedure.
enum Kind { KindX, KindY, KindW, KindXPlatform, KindYPlatform };

// Sleeps ms in slices of at most 10 ms while the homing runs; false once it
// no longer does.
bool sleepWhileRunning(int ms, const std::atomic<bool> *flag)
{
    // A null flag counts as not running, so an object built without one fails at its first pause.
    auto running = [flag] { return flag && flag->load(); };
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!running())
            return false;
        QThread::msleep(std::min<qint64>(10, ms - t.elapsed() + 1));
    }
    // The flag is read once more, so a stop that arrives during the last slice is still reported.
    // With ms of 0 the loop is skipped and this test alone decides.
    return running();
}

} // namespace

namespace searchhome {

// Zero and negative values become 1 ms, because waitMotorStatus takes a negative time-out as the
// request for this default.
void setWaitTimeoutMs(int ms) { g_waitTimeoutMs = ms > 0 ? ms : 1; }
int waitTimeoutMs() { return g_waitTimeoutMs; }

bool homeSideFromSetting(int value, bool *positive)
{
    static const bool table[6] = {true, false, true, true, false, false};
    // On a bad value *positive stays untouched. loadAxis keeps the false result and readyToHome
    // later refuses the axis.
    if (value < 0 || value > 5)
        return false;
    *positive = table[value];
    return true;
}

bool rangeOnNegativeSide(bool positiveDir, int numerator, int denominator)
{
    // Only the sign matters, and the 64-bit product keeps two large ints from overflowing and
    // flipping it. With 8000 and -1 the product is -8000, so a positive home side gives false and
    // a negative one gives true. A zero product gives false for both.
    const qint64 product = qint64(numerator) * qint64(denominator);
    return (positiveDir && product > 0) || (!positiveDir && product < 0);
}

// A queued fn runs after this call has returned, so it must own copies of what it uses, and the
// caller can't rely on its effect yet. Without an application object fn runs at once on the
// calling thread.
void runOnOwner(QObject *owner, std::function<void()> fn)
{
    // The settings objects belong to the application's thread, whichever
    // thread happened to create them first.
    Q_UNUSED(owner);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace searchhome

// Each round polls, then tests the flag, the bits and the time, in that order. The card is
// therefore asked at least once, even with a time-out of 0, and a bit that shows on the last poll
// still counts.
bool waitMotorStatus(int mask, int motor, const std::atomic<bool> *running, int timeoutMs, int *lastWord, bool clear)
{
    // The pattern is anchored at the start and takes a decimal, possibly negative word. An answer
    // beginning "MSTS:4097 PCMD:" yields 4097, which is 4096 + 1, so waits for either bit succeed.
    // An answer that doesn't match leaves the word at 0, which reads as no bit set.
    static const QRegularExpression status(QStringLiteral("^MSTS:(-?\\d+) PCMD:"));
    if (timeoutMs < 0)
        timeoutMs = searchhome::waitTimeoutMs();
    QElapsedTimer t;
    t.start();
    KMotionManager *m = KMotionManager::instance();
    for (;;) {
        const QString answer = m->getMotorInfo(motor);
        int word = 0;
        const QRegularExpressionMatch match = status.match(answer);
        if (match.hasMatch())
            word = match.captured(1).toInt();
        // Stored before the exits below, so the caller also gets the last word when the wait
        // fails.
        if (lastWord)
            *lastWord = word;
        // Tested before the bits: once the flag has dropped, the wait fails even if this same poll
        // shows the awaited status.
        if (!running || !running->load())
            return false;
        // "clear" needs a status actually read: an empty or unreadable
        // answer says nothing about the bits.
        if (clear ? match.hasMatch() && !(word & mask) : (word & mask) != 0)
            return true;
        if (t.elapsed() >= timeoutMs)
            return false;
        // Poll at the card's pace. A card that answers at once (the simulated
        // one, or a fast local link) would otherwise be asked in a busy loop:
        // the axes homing side by side then starve each other's polls, so an
        // axis can cross its origin switch unseen, and every other user of
        // the card waits behind them.
        QThread::usleep(motor <= 0 ? 5000 : 1000);
    }
}

// ---------------------------------------------------------------- base

void KAbstractAxisSearchHome::fail(const QString &step)
{
    // The first reason wins. An inner step records the precise cause, and the broader text of a
    // step around it doesn't replace it.
    if (m_error.isEmpty())
        m_error = tr("%1回零失败: %2").arg(axisName(), step);
}

// Sends the zero command without moving the axis or waiting for a status, so true means only that
// a motor is configured and the command went out.
bool RotateAxisSearchHome::searchHome()
{
    if (m_axis <= 0) {
        fail(tr("电机未配置"));
        return false;
    }
    KMotionManager::instance()->getResponse(QStringLiteral("#%1hmz").arg(m_axis));
    return true;
}

// The motor number is read once, here. A later change of the setting needs a new object.
RotateAxisSearchHome::RotateAxisSearchHome() : KAbstractAxisSearchHome(KUserSetting::instance()->xAxisMainMoterNum()) {}

XPlatform_RotateAxisSearchHome::XPlatform_RotateAxisSearchHome()
    : RotateAxisSearchHome(KUserSetting::instance()->xPlatformAxisMainMoterNum())
{
}

bool XPlatform_RotateAxisSearchHome::searchHome()
{
    qInfo().noquote() << tr("x轴第二平台清零");
    return RotateAxisSearchHome::searchHome();
}

// ---------------------------------------------------------------- card routine

KMccAxisSearchHome::KMccAxisSearchHome(int axis, double jogSpeed, double jogAccTime, double homeSpeed,
                                       double homeAccTime, double backSpeed, double backAccTime, double backLength,
                                       bool positiveDir, const std::atomic<bool> *running)
    : KAbstractAxisSearchHome(axis), m_jogSpeed(jogSpeed), m_jogAccTime(jogAccTime), m_homeSpeed(homeSpeed),
      m_homeAccTime(homeAccTime), m_backSpeed(backSpeed), m_backAccTime(backAccTime), m_backLength(backLength),
      m_positiveDir(positiveDir), m_running(running)
{
}

bool KMccAxisSearchHome::sleepMs(int ms)
{
    return sleepWhileRunning(ms, m_running);
}

// Both variables get the same time. The axis number is joined directly to the variable number:
// axis 3 with 50 sends "i321=50.000000" and "i322=50.000000".
void KMccAxisSearchHome::sendTimes(double accTime)
{
    KMotionManager *m = KMotionManager::instance();
    m->getResponse(QString::asprintf("i%d21=%lf", m_axis, accTime));
    m->getResponse(QString::asprintf("i%d22=%lf", m_axis, accTime));
}

bool KMccAxisSearchHome::startJogToLimit()
{
    // NaN or infinity would otherwise be printed into the command text. This refusal records no
    // failure text, so the caller has only the return value.
    if (!running() || m_axis <= 0 || !std::isfinite(m_jogSpeed) || !std::isfinite(m_jogAccTime))
        return false;
    KMotionManager::instance()->setAxisJogSpeed(m_axis, m_jogSpeed);
    sendTimes(m_jogAccTime);
    // The jog has no target. It runs until something stops it, and waitJogToLimit watches the
    // limit on the same side.
    KMotionManager::instance()->getResponse(QStringLiteral("#%1j%2").arg(m_axis).arg(m_positiveDir ? "+" : "-"));
    return true;
}

// Bit 1 is the limit met when jogging positive and bit 2 the one met when jogging negative, so
// mask and jog direction must follow the same flag.
bool KMccAxisSearchHome::waitJogToLimit() { return waitMotorStatus(m_positiveDir ? 1 : 2, m_axis, m_running); }

// The home speed and times go out before the home command that uses them. The closing pause keeps
// waitCardHome from polling in the first 200 ms after that command.
bool KMccAxisSearchHome::startCardHome()
{
    if (m_axis <= 0 || !std::isfinite(m_homeSpeed) || !std::isfinite(m_homeAccTime) || !sleepMs(200))
        return false;
    KMotionManager *m = KMotionManager::instance();
    m->getResponse(QString::asprintf("i%d25=%lf", m_axis, m_homeSpeed));
    sendTimes(m_homeAccTime);
    m->getResponse(QStringLiteral("#%1hm").arg(m_axis));
    return sleepMs(200);
}

bool KMccAxisSearchHome::waitCardHome() { return waitMotorStatus(4, m_axis, m_running); }

bool KMccAxisSearchHome::startBack()
{
    if (m_axis <= 0 || !sleepMs(200))
        return false;
    KDeviceConfig *dc = KDeviceConfig::instance();
    const int num = dc->countNumeratorGetAt(m_axis);
    const int den = dc->countDenominatorGetAt(m_axis);
    // A zero denominator becomes NaN, so the finite test below rejects it together with bad speeds
    // and lengths. The INT_MAX bound must hold because converting a larger double to int is
    // undefined.
    const double product = den != 0 ? std::trunc(double(num) / double(den) * m_backLength) : std::nan("");
    if (!std::isfinite(m_backSpeed) || !std::isfinite(m_backAccTime) || !std::isfinite(product)
        || std::fabs(product) > INT_MAX) {
        fail(tr("回退距离或速度无效"));
        return false;
    }
    KMotionManager::instance()->setAxisJogSpeed(m_axis, m_backSpeed);
    sendTimes(m_backAccTime);
    // The sign comes from the home side alone, and fabs drops the one from the ratio or the
    // length. A ratio of 2000/4 and a length of 50 give 25000 counts, so axis 3 with a positive
    // home side gets "#3j:-25000".
    KMotionManager::instance()->getResponse(
        QString::asprintf("#%dj:%s%d", m_axis, m_positiveDir ? "-" : "+", int(std::fabs(product))));
    return true;
}

bool KMccAxisSearchHome::waitBack()
{
    if (!sleepMs(200))
        return false;
    // Only a completed back-off becomes the zero.
    if (!waitMotorStatus(16, m_axis, m_running))
        return false;
    KMotionManager::instance()->getResponse(QStringLiteral("#%1hmz").arg(m_axis));
    return true;
}

// ---------------------------------------------------------------- stepwise engine

bool KUpperSearchHome::send(const QString &cmd)
{
    KMotionManager::instance()->getResponse(cmd);
    return true;
}

bool KUpperSearchHome::sleepMs(int ms)
{
    return sleepWhileRunning(ms, m_running);
}

// Doesn't look at the run flag, because it is needed most when that flag has just dropped.
void KUpperSearchHome::stopAxis()
{
    if (m_axis > 0)
        send(QStringLiteral("#%1j/").arg(m_axis));
}

// Bit 16 is the status awaited for a standing axis. Callers change direction or start the next
// move only after it, and a failed wait sends the stop a second time through waitStatus.
bool KUpperSearchHome::stopAndSettle(const QString &failText)
{
    send(QStringLiteral("#%1j/").arg(m_axis));
    if (!waitStatus(16)) {
        fail(failText);
        return false;
    }
    return true;
}

// Takes a motor number instead of using m_axis, so that a slave motor can be zeroed too.
void KUpperSearchHome::sendZero(int motor) { send(QStringLiteral("#%1hmz").arg(motor)); }

// The wait steps of this engine go through here, so a failed wait has already stopped the axis and
// the caller only adds its text. False covers both a time-out and a dropped flag; a caller that
// must tell them apart has to check the flag itself.
bool KUpperSearchHome::waitStatus(int mask, int *word, bool clear)
{
    if (waitMotorStatus(mask, m_axis, m_running, -1, word, clear))
        return true;
    stopAxis();
    return false;
}

bool KUpperSearchHome::jogToHomeSide(double speed)
{
    if (!running())
        return false;
    // The form !(speed > 0) also turns away NaN, for which every comparison is false. Direction is
    // carried by the jog sign, so a negative speed has no meaning here.
    if (!std::isfinite(speed) || !(speed > 0)) {
        fail(tr("回零速度无效"));
        return false;
    }
    KMotionManager *m = KMotionManager::instance();
    // Speed and times are sent again for every jog, since an earlier step may have left other
    // values on the card.
    m->setAxisJogSpeed(m_axis, speed);
    send(QString::asprintf("i%d21=%lf", m_axis, 50.0));
    send(QString::asprintf("i%d22=%lf", m_axis, 50.0));
    send(QStringLiteral("#%1j%2").arg(m_axis).arg(m_positiveDir ? "+" : "-"));
    return true;
}

// Relative move away from the home side. It returns once the command is sent, so the caller has to
// wait for bit 16 before moving on.
bool KUpperSearchHome::moveAway(double speed, double length, bool logIt)
{
    if (!running())
        return false;
    KDeviceConfig *dc = KDeviceConfig::instance();
    const int num = dc->countNumeratorGetAt(m_axis);
    const int den = dc->countDenominatorGetAt(m_axis);
    // The division is done in double and truncated only after multiplying by the length. With
    // 1000/3 and a length of 10 this gives 3333 counts, where integer division would give 3330.
    const double countPerUnit = den != 0 ? double(num) / double(den) : std::nan("");
    const double product = std::trunc(countPerUnit * length);
    if (!std::isfinite(speed) || !(speed > 0) || !std::isfinite(product) || std::fabs(product) > INT_MAX) {
        fail(tr("回退距离或速度无效"));
        return false;
    }
    KMotionManager::instance()->setAxisJogSpeed(m_axis, speed);
    send(QString::asprintf("i%d21=%lf", m_axis, 50.0));
    send(QString::asprintf("i%d22=%lf", m_axis, 50.0));
    if (logIt)
        qInfo().noquote() << "countPerUnit:" << countPerUnit << "m_backLength:" << length;
    const QString cmd = QString::asprintf("#%dj:%s%d", m_axis, m_positiveDir ? "-" : "+", int(std::fabs(product)));
    if (logIt)
        qInfo().noquote() << cmd;
    return send(cmd);
}

QString KUpperSearchHome::stageText(Stage stage)
{
    switch (stage) {
    case CoarseStart: return tr("开始粗定位过程");
    case CoarseWait: return tr("粗定位过程中");
    case FirstBackStart: return tr("开始初次回退");
    case FirstBackWait: return tr("初次回退中");
    case FineZStart: return tr("开始精定位过程(z相)");
    case FineZWait: return tr("精定位过程(z相)中");
    case FineStart: return tr("开始精定位过程");
    case FineWait: return tr("精定位正在搜索零点中");
    case BackStart: return tr("开始回退");
    case BackWait: return tr("正在回退中");
    case BackDone: return tr("回退完成");
    }
    // Reached only for a value outside the enum. A new stage needs its own case above, or its
    // state shows as empty text.
    return QString();
}

void KUpperSearchHome::enterStage(Stage stage)
{
    if (m_stateTarget != NoState) {
        const QString text = stageText(stage);
        if (!m_logPrefix.isEmpty())
            qInfo().noquote() << m_logPrefix + text;
        KUserSetting *s = KUserSetting::instance();
        // Copied to a local so that the lambda doesn't capture this. The homing object may already
        // be destroyed when the queued call runs.
        const StateTarget target = m_stateTarget;
        searchhome::runOnOwner(s, [s, text, target] {
            if (target == StateX)
                s->setXSearchHomeState(text);
            else if (target == StateY)
                s->setYSearchHomeState(text);
            else
                s->setZSearchHomeState(text);
        });
    }
    // Runs directly on the calling thread, also for axes that show no state, so the stage's values
    // are in place when enterStage returns.
    loadStage(stage);
}

void KUpperSearchHome::loadAxis(int motor, int direction, int signalType, bool zPhase, bool bus)
{
    m_axis = motor;
    // Called from constructors, which can't report failure, so a bad direction is only remembered
    // here. m_positiveDir then keeps its default, and readyToHome must be asked before it is used.
    m_directionValid = searchhome::homeSideFromSetting(direction, &m_positiveDir);
    // Only signal type 0 selects the origin switch. Every other value homes on the limit.
    m_useOriginSignal = signalType == 0;
    m_enableZPhase = zPhase;
    m_busHome = bus;
}

bool KUpperSearchHome::readyToHome()
{
    if (m_axis <= 0) {
        fail(tr("电机未配置"));
        return false;
    }
    if (!m_directionValid) {
        fail(tr("回零方向设置无效"));
        return false;
    }
    return true;
}

// Entering the stage loads m_coarseSpeed, so it must come before the jog reads it.
bool KUpperSearchHome::startCoarseLocate()
{
    enterStage(CoarseStart);
    return jogToHomeSide(m_coarseSpeed);
}

bool KUpperSearchHome::waitCoarseLocate()
{
    enterStage(CoarseWait);
    if (m_useOriginSignal) {
        // The home-side limit ends the search too: an axis that stands
        // between the origin switch and that limit (a stopped homing leaves
        // it there when it coasts past a narrow switch) meets the limit first.
        int word = 0;
        if (!waitStatus(4096 | limitMask(), &word)) {
            fail(tr("粗定位未找到原点信号"));
            return false;
        }
        // The awaited mask holds two bits, so the word tells which one ended the wait. For a
        // positive home side the mask is 4097: a word of 1 means the limit came first, and a word
        // of 4097 counts as the origin found.
        if (!(word & 4096))
            return searchFromLimitSide();
        // The origin switch only signals, so the jog has to be stopped by command. The limit
        // branch below sends no stop and just waits for the axis to stand.
        send(QStringLiteral("#%1j/").arg(m_axis));
    } else if (!waitStatus(limitMask())) {
        fail(tr("粗定位未找到限位信号"));
        return false;
    }
    if (!waitStatus(16)) {
        fail(tr("粗定位未停止"));
        return false;
    }
    return true;
}

// For a positive home side the axis jogs "-" onto the switch and off its far side, stops, then
// jogs "+" onto the switch and stops again. The later steps thus start from the same side as after
// an ordinary coarse locate.
bool KUpperSearchHome::searchFromLimitSide()
{
    qInfo().noquote() << tr("%1在原点与限位之间，从限位侧搜索原点").arg(axisName());
    const int otherLimit = m_positiveDir ? 2 : 1;
    // the limit has stopped the axis
    if (!waitStatus(16)) {
        fail(tr("粗定位未停止"));
        return false;
    }
    // Checked here because jogToHomeSide can't be used for this jog: it goes the opposite way.
    if (!std::isfinite(m_coarseSpeed) || !(m_coarseSpeed > 0)) {
        fail(tr("回零速度无效"));
        return false;
    }
    KMotionManager::instance()->setAxisJogSpeed(m_axis, m_coarseSpeed);
    send(QString::asprintf("i%d21=%lf", m_axis, 50.0));
    send(QString::asprintf("i%d22=%lf", m_axis, 50.0));
    send(QStringLiteral("#%1j%2").arg(m_axis).arg(m_positiveDir ? "-" : "+"));
    // over the switch and off it again; the far limit means there is none
    int word = 0;
    // The wait also succeeds on the far limit alone, and in that case waitStatus has sent no stop,
    // so the branch sends one. If the flag has dropped, waitStatus has already stopped the axis.
    if (!waitStatus(4096 | otherLimit, &word) || !(word & 4096)) {
        if (running())
            stopAxis();
        fail(tr("粗定位未找到原点信号"));
        return false;
    }
    // Waits for the bit to go off, which shows that the axis has left the switch. Stopping earlier
    // could leave it standing on the switch, and the next wait would end at once without a fresh
    // approach.
    if (!waitStatus(4096, &word, true)) {
        fail(tr("粗定位未找到原点信号"));
        return false;
    }
    if (!stopAndSettle(tr("粗定位未停止")))
        return false;
    // and onto it from the usual side, as an ordinary coarse locate ends
    if (!jogToHomeSide(m_coarseSpeed))
        return false;
    // The limit is watched as well, so a switch missed on this pass ends the search there instead
    // of at the time-out.
    if (!waitStatus(4096 | limitMask(), &word) || !(word & 4096)) {
        if (running())
            stopAxis();
        fail(tr("粗定位未找到原点信号"));
        return false;
    }
    if (!stopAndSettle(tr("粗定位未停止")))
        return false;
    return true;
}

// Gets the axis off the switch, so that the slow approach can meet it anew.
bool KUpperSearchHome::startFirstBack()
{
    enterStage(FirstBackStart);
    return moveAway(m_firstBackSpeed, m_firstBackLength, false);
}

bool KUpperSearchHome::waitFirstBack()
{
    enterStage(FirstBackWait);
    if (!waitStatus(16)) {
        fail(tr("初次回退未完成"));
        return false;
    }
    return true;
}

// Hands the search to the card, which gets a speed and times but no direction from here.
bool KUpperSearchHome::startFineLocateZPhase()
{
    enterStage(FineZStart);
    if (!sleepMs(200))
        return false;
    if (!std::isfinite(m_fineSpeed) || !(m_fineSpeed > 0)) {
        fail(tr("回零速度无效"));
        return false;
    }
    send(QString::asprintf("i%d25=%lf", m_axis, m_fineSpeed));
    send(QString::asprintf("i%d21=%lf", m_axis, 50.0));
    send(QString::asprintf("i%d22=%lf", m_axis, 50.0));
    send(QStringLiteral("#%1hm").arg(m_axis));
    // The card is already searching at this point, so a stop request has to halt the axis. The
    // first pause needs no such step, as nothing had been sent yet.
    if (!sleepMs(200)) {
        stopAxis();
        return false;
    }
    return true;
}

bool KUpperSearchHome::waitFineLocateZPhase()
{
    enterStage(FineZWait);
    if (!waitStatus(4)) {
        fail(tr("精定位未找到z相"));
        return false;
    }
    return true;
}

// The 500 ms pause lets the axis rest after the back-off before it turns round towards the switch.
bool KUpperSearchHome::startFineLocate()
{
    enterStage(FineStart);
    if (!sleepMs(500))
        return false;
    return jogToHomeSide(m_fineSpeed);
}

// Unlike the coarse locate, this sends the stop in limit mode too, and the final back-off starts
// only once the axis stands.
bool KUpperSearchHome::waitFineLocate()
{
    enterStage(FineWait);
    if (!waitStatus(switchMask())) {
        fail(tr("精定位未找到零点信号"));
        return false;
    }
    if (!stopAndSettle(tr("精定位未停止")))
        return false;
    return true;
}

bool KUpperSearchHome::startBack()
{
    enterStage(BackStart);
    return moveAway(m_backSpeed, m_backLength, true);
}

bool KUpperSearchHome::waitBack()
{
    enterStage(BackWait);
    // Only a completed back-off becomes the zero: an aborted one leaves the
    // axis where it stopped, not homed.
    if (!waitStatus(16)) {
        fail(tr("回退未完成"));
        return false;
    }
    // The zero goes out before afterBack, because the ranges set there are measured from it.
    sendZero(m_axis);
    enterStage(BackDone);
    afterBack();
    return true;
}

// Sends the same home command as the index search, but without speeds or times.
bool KUpperSearchHome::startBusHome()
{
    if (!sleepMs(200))
        return false;
    send(QStringLiteral("#%1hm").arg(m_axis));
    if (!sleepMs(200)) {
        stopAxis();
        return false;
    }
    return true;
}

// Records no failure text, unlike the other waits, so a caller must add its own.
bool KUpperSearchHome::waitLimit() { return waitStatus(limitMask()); }

// Bus homing reports completion on bit 8, while the card's index search uses bit 4.
bool KUpperSearchHome::waitBusHome()
{
    if (!waitStatus(8)) {
        fail(tr("总线回零未完成"));
        return false;
    }
    return true;
}

bool KUpperSearchHome::standardOrder()
{
    if (!readyToHome())
        return false;
    // This path ends with the drive's own result: no back-off, no zero command and no afterBack,
    // so the cutting ranges stay as they are.
    if (m_busHome)
        return startBusHome() && waitBusHome();
    if (!startCoarseLocate() || !waitCoarseLocate())
        return false;
    // The index search starts from where the coarse locate stopped. Only the switch variant needs
    // the first back-off, since it has to meet the same switch again.
    if (m_enableZPhase) {
        if (!startFineLocateZPhase() || !waitFineLocateZPhase())
            return false;
    } else if (!startFirstBack() || !waitFirstBack() || !startFineLocate() || !waitFineLocate()) {
        return false;
    }
    return startBack() && waitBack();
}

// ---------------------------------------------------------------- X and Y families

X_SingleUpperAxisSearchHome::X_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex)
    : X_SingleUpperAxisSearchHome(running, platformIndex, KindX)
{
}

// The kind selects which motor and homing settings are read. They are read once, at construction,
// while speeds and lengths are read later, stage by stage. A platform index other than 1 counts as
// 0.
X_SingleUpperAxisSearchHome::X_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex, int kind)
    : KUpperSearchHome(running), m_platformIndex(platformIndex == 1 ? 1 : 0)
{
    KUserSetting *s = KUserSetting::instance();
    m_stateTarget = StateX;
    switch (kind) {
    case KindX:
        loadAxis(s->xAxisMainMoterNum(), s->xAxisUpperDir(), s->xAxisReturnHomeSampleSignalType(),
                 s->xAxisEnableZPhase(), s->xIsBusSearchHome());
        break;
    case KindY:
        m_isY = true;
        loadAxis(s->yAxisMainMoterNum(), s->yAxisUpperDir(), s->yAxisReturnHomeSampleSignalType(),
                 s->yAxisEnableZPhase(), s->yIsBusSearchHome());
        break;
    case KindW:
        loadAxis(s->wAxisMainMoterNum(), s->wAxisReturnHomeToLimitDirType(), s->wAxisReturnHomeSampleSignalType(),
                 s->wAxisEnableZPhase(), s->wIsBusSearchHome());
        m_platformIndex = 0;
        m_logPrefix = QStringLiteral("w轴第二平台");
        break;
    case KindXPlatform:
        loadAxis(s->xPlatformAxisMainMoterNum(), s->xPlatformAxisReturnHomeToLimitDirType(),
                 s->xPlatformAxisReturnHomeSampleSignalType(), s->xPlatformAxisEnableZPhase(),
                 s->xPlatformIsBusSearchHome());
        m_platformIndex = 1;
        m_logPrefix = QStringLiteral("x轴第二平台");
        break;
    case KindYPlatform:
        m_isY = true;
        loadAxis(s->yPlatformAxisMainMoterNum(), s->yPlatformAxisUpperDir(),
                 s->yPlatformAxisReturnHomeSampleSignalType(), s->yPlatformAxisEnableZPhase(),
                 s->yPlatformIsBusSearchHome());
        m_platformIndex = 1;
        m_logPrefix = QStringLiteral("y轴第二平台");
        break;
    }
    // Kinds that set m_isY show their stages in the Y state. The others, W included, use the X
    // state.
    if (m_isY)
        m_stateTarget = StateY;
}

QString X_SingleUpperAxisSearchHome::axisName() const
{
    // The first two characters of the prefix are the axis name: "x轴第二平台" gives "x轴", whose lower
    // case sets it apart from "X轴". A new prefix must keep this form.
    if (!m_logPrefix.isEmpty())
        return m_logPrefix.left(2);
    return m_isY ? QStringLiteral("Y轴") : QStringLiteral("X轴");
}

// Values are fetched when their stage begins, so a setting changed during the run applies from the
// next stage that loads it. Stages without a case leave the fields as they were.
void X_SingleUpperAxisSearchHome::loadStage(Stage stage)
{
    KUserSetting *s = KUserSetting::instance();
    switch (stage) {
    case CoarseStart:
        m_coarseSpeed = s->returnHomeToLimitSpeed();
        break;
    case FirstBackStart:
        m_firstBackSpeed = s->returnHomeToLimitSpeed();
        m_firstBackLength = 10;
        break;
    case FineStart:
        m_fineSpeed = s->returnHomeSearchHomeSpeed();
        break;
    case BackStart:
        m_backSpeed = s->returnHomeToLimitSpeed();
        m_backLength = m_isY ? s->goZeroBackY() : s->goZeroBackX();
        break;
    default:
        break;
    }
}

// Moves the cutting range so that it starts at the new zero and extends into the reachable side,
// keeping its size.
void X_SingleUpperAxisSearchHome::afterBack()
{
    KUserSetting *s = KUserSetting::instance();
    KDeviceConfig *dc = KDeviceConfig::instance();
    const int motor = m_isY ? s->yAxisMainMoterNum() : s->xAxisMainMoterNum();
    const bool negative =
        searchhome::rangeOnNegativeSide(m_positiveDir, dc->countNumeratorGetAt(motor), dc->countDenominatorGetAt(motor));
    const bool y = m_isY;
    const bool second = m_platformIndex == 1;
    // Reading and writing both happen inside the queued call, so they stay together on the
    // application's thread. Everything it needs is captured by value.
    searchhome::runOnOwner(dc, [dc, y, second, negative] {
        if (!y) {
            const double a = second ? dc->cutRangeLeft2() : dc->cutRangeLeft();
            const double b = second ? dc->cutRangeRight2() : dc->cutRangeRight();
            // The larger absolute end is taken as the size, so repeated homing changes nothing: 0
            // to 500 becomes -500 to 0 when the negative side applies, and the next run again
            // finds 500.
            const double extent = std::max(std::fabs(a), std::fabs(b));
            const double left = negative ? -extent : 0.0;
            const double right = negative ? 0.0 : extent;
            if (second) {
                dc->setCutRangeLeft2(left);
                dc->setCutRangeRight2(right);
            } else {
                dc->setCutRangeLeft(left);
                dc->setCutRangeRight(right);
            }
        } else {
            const double a = second ? dc->cutRangeTop2() : dc->cutRangeTop();
            const double b = second ? dc->cutRangeBottom2() : dc->cutRangeBottom();
            const double extent = std::max(std::fabs(a), std::fabs(b));
            // Top is the positive end for Y, so the negative side gives top 0 and bottom -extent.
            const double top = negative ? 0.0 : extent;
            const double bottom = negative ? -extent : 0.0;
            if (second) {
                dc->setCutRangeTop2(top);
                dc->setCutRangeBottom2(bottom);
            } else {
                dc->setCutRangeTop(top);
                dc->setCutRangeBottom(bottom);
            }
        }
    });
}

Y_SingleUpperAxisSearchHome::Y_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex)
    : X_SingleUpperAxisSearchHome(running, platformIndex, KindY)
{
}

Y_DoubleUpperAxisSearchHome::Y_DoubleUpperAxisSearchHome(const std::atomic<bool> *running)
    : Y_SingleUpperAxisSearchHome(running, 0)
{
    // The slave number comes from the motion manager, while the main motor comes from the
    // settings.
    m_slaveAxis = KMotionManager::instance()->getYAxisSlaveNum();
}

// The standard order, extended by zeroing the slave motor. The jogs and waits address the main
// motor only.
bool Y_DoubleUpperAxisSearchHome::searchHome()
{
    if (m_slaveAxis <= 0) {
        fail(tr("电机未配置"));
        return false;
    }
    if (!readyToHome())
        return false;
    if (m_busHome)
        return startBusHome() && waitBusHome();
    if (!running())
        return false;
    // Both motors get a common zero at their present position before the first jog.
    sendZero(m_axis);
    sendZero(m_slaveAxis);
    if (!startCoarseLocate() || !waitCoarseLocate())
        return false;
    if (m_enableZPhase) {
        if (!startFineLocateZPhase() || !waitFineLocateZPhase())
            return false;
        // The index search ran on the main motor alone, so the slave gets its own zero command
        // here.
        sendZero(m_slaveAxis);
    } else if (!startFirstBack() || !waitFirstBack() || !startFineLocate() || !waitFineLocate()) {
        return false;
    }
    if (!startBack() || !waitBack())
        return false;
    // waitBack has already zeroed the main motor. It is zeroed again so that both motors get their
    // zero at the same standing position.
    sendZero(m_axis);
    sendZero(m_slaveAxis);
    return true;
}

YPlatform_SingleUpperAxisSearchHome::YPlatform_SingleUpperAxisSearchHome(const std::atomic<bool> *running)
    : Y_SingleUpperAxisSearchHome(running, 1, KindYPlatform)
{
}

bool YPlatform_SingleUpperAxisSearchHome::searchHome()
{
    // Without a motor the standard order is taken even for bus homing, because its readiness check
    // records the failure text.
    if (!m_busHome || m_axis <= 0)
        return standardOrder();
    qInfo().noquote() << tr("y轴第二平台总线回零");
    if (!startBusHome())
        return false;
    qInfo().noquote() << tr("y轴第二平台总线回零中");
    const bool ok = waitBusHome();
    qInfo().noquote() << tr("y轴第二平台总线回零完成");
    return ok;
}

W_SingleUpperAxisSearchHome::W_SingleUpperAxisSearchHome(const std::atomic<bool> *running)
    : X_SingleUpperAxisSearchHome(running, 0, KindW)
{
}

XPlatform_SingleUpperAxisSearchHome::XPlatform_SingleUpperAxisSearchHome(const std::atomic<bool> *running)
    : X_SingleUpperAxisSearchHome(running, 1, KindXPlatform)
{
}

// ---------------------------------------------------------------- focus axes

FocusUpperAxisSearchHome::FocusUpperAxisSearchHome(const std::atomic<bool> *running)
    : FocusUpperAxisSearchHome(running, false)
{
}

// Only the second focus axis gets a log prefix, so only that one writes its stages to the log.
FocusUpperAxisSearchHome::FocusUpperAxisSearchHome(const std::atomic<bool> *running, bool second)
    : KUpperSearchHome(running), m_second(second)
{
    KUserSetting *s = KUserSetting::instance();
    m_stateTarget = StateZ;
    if (second) {
        loadAxis(s->zPlatformAxisMainMoterNum(), s->zPlatformAxisReturnHomeToLimitDirType(),
                 s->zPlatformAxisReturnHomeSampleSignalType(), s->zPlatformAxisEnableZPhase(),
                 s->zPlatformIsBusSearchHome());
        m_logPrefix = QStringLiteral("z轴第二平台");
    } else {
        loadAxis(s->zAxisMainMoterNum(), s->zAxisUpperDir(), s->zAxisReturnHomeSampleSignalType(),
                 s->zAxisEnableZPhase(), s->zIsBusSearchHome());
    }
}

QString FocusUpperAxisSearchHome::axisName() const { return m_second ? QStringLiteral("z轴") : QStringLiteral("Z轴"); }

// There is no slow second approach, so the zero is as exact as the coarse locate at its one speed.
// The inherited afterBack does nothing here, and no cutting range changes.
bool FocusUpperAxisSearchHome::searchHome()
{
    if (!readyToHome())
        return false;
    if (m_busHome)
        return startBusHome() && waitBusHome();
    return startCoarseLocate() && waitCoarseLocate() && startBack() && waitBack();
}

// Only the two moving stages of the short order need values. The coarse jog and the back-off share
// one speed setting.
void FocusUpperAxisSearchHome::loadStage(Stage stage)
{
    KUserSetting *s = KUserSetting::instance();
    if (stage == CoarseStart) {
        m_coarseSpeed = s->zReturnHomeToLimitSpeed();
    } else if (stage == BackStart) {
        m_backSpeed = s->zReturnHomeToLimitSpeed();
        m_backLength = s->goZeroBackZ();
    }
}

Z2_FocusUpperAxisSearchHome::Z2_FocusUpperAxisSearchHome(const std::atomic<bool> *running)
    : FocusUpperAxisSearchHome(running, true)
{
}
