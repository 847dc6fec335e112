#include "kwarningmonitor.h"

#include "kconfigacitons.h"
#include "kalarmlistmodel.h"
#include "kheightcontroller.h"
#include "kioconfiger.h"
#include "kiomanager.h"
#include "kiolinks.h"
#include "klaserdevice.h"
#include "kwarningmanager.h"

#include "cutting/cuttingmodetype.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaProperty>

#include <functional>

namespace {

KUserSetting *settings() { return KUserSetting::instance(); }
bool setting(const char *name) { return settings()->property(name).toBool(); }
int settingInt(const char *name) { return settings()->property(name).toInt(); }

const char *const LimitPos = "正限位有效";
const char *const LimitNeg = "负限位有效";
const char *const Servo = "伺服报警";
const char *const NotEnabled = "未使能报警";
const char *const Following = "跟随误差报警";

QString key(const char *prefix, const char *suffix) { return QString::fromUtf8(prefix) + QString::fromUtf8(suffix); }

struct HeightAlarm
{
    const char *property;
    const char *key;
    bool isLimit;
};

const HeightAlarm HeightAlarms[] = {
    {"newUpperLimitAlarm", "调高器上限位有效", true},   {"newLowerLimitAlarm", "调高器下限位有效", true},
    {"newMotorAlarm", "调高器伺服报警", false},          {"capZeroAlarm", "调高器电容为零报警", false},
    {"collsionAlarm", "调高器碰撞报警", false},          {"hardwareEnable", "调高器未使能报警", false},
    {"followErrorAlarm", "调高器跟随误差错误", false},   {"outOfZAlarm", "调高器超出z轴行程", false},
    {"followAlarmAlarm", "调高器跟随误差错误", false},   {"counterExceptionMoveAlarm", "调高器编码器异常动", false},
    {"capExceptionMoreAlarm", "调高器电容异常变大", false}, {"overDevAlarm", "调高器超偏差报警", false},
};

// Output setting and the suffix of its three twinkle settings, per indicator.
const char *const IndicatorOutputs[KWarningMonitor::IndicatorCount] = {
    "ioCutIndicate", "ioReadySignal", "ioWarningRing", "ioWarningLight", "ioRedLaserIndicate", "ioLaserIndicate"};

QByteArray twinkle(const char *what, int indicator)
{
    QByteArray out(IndicatorOutputs[indicator]);
    out[0] = 'I';
    out[1] = 'O';
    return QByteArray(what) + "TwinkleIO" + out.mid(2);
}

// Outputs the card can flash (through its M40..M47 and M30..M36 variables).
bool canFlash(int output) { return output >= 0 && output <= 14; }

} // namespace

struct KWarningMonitor::Group
{
    const char *prefix;
    const char *motorSetting;
    bool hasNotEnabled;
    bool hasFollowing;
    bool silentWhileHoming; // sends nothing on activation while homing
    std::function<bool()> active;
};

namespace {
const QVector<KWarningMonitor::Group> &groups();
}

KWarningMonitor::KWarningMonitor(QObject *parent)
    : QObject(parent)
{
    m_indicatorState.fill(-1);
    m_indicatorOutput.fill(-1);
    m_lightCurtain.setInterval(200);
    connect(&m_lightCurtain, &QTimer::timeout, this, &KWarningMonitor::checkLightCurtain);
    m_firstPollWait.setInterval(200);
    connect(&m_firstPollWait, &QTimer::timeout, this, &KWarningMonitor::checkAxesKnown);
}

KWarningMonitor::~KWarningMonitor() = default;

KWarningMonitor *KWarningMonitor::instance()
{
    static KWarningMonitor monitor;
    return &monitor;
}

namespace {
const QVector<KWarningMonitor::Group> &groups()
{
    static const QVector<KWarningMonitor::Group> table = {
        {"X轴", "xAxisMainMoterNum", true, false, true, [] { return true; }},
        {"Y轴", "yAxisMainMoterNum", true, true, false, [] { return true; }},
        {"Y2轴", "yAxisSlaveMoterNum", true, true, true, [] { return setting("yAxisIsTwoDrive"); }},
        {"Z轴", "zAxisMainMoterNum", true, false, true, [] { return setting("enableGlobleFocus"); }},
        {"W轴", "wAxisMainMoterNum", true, false, true, [] { return setting("isCutCube"); }},
        {"X轴第二平台", "xPlatformAxisMainMoterNum", false, false, false,
         [] { return setting("isEnableDoubleX") || setting("enableDoubleInterp"); }},
        {"Y轴第二平台", "yPlatformAxisMainMoterNum", false, false, false,
         [] { return setting("isEnableDoublePlace") || setting("enableDoubleInterp"); }},
        {"Y2轴第二平台", "yPlatformAxisSlaveMoterNum", false, false, true,
         [] {
             return (setting("isEnableDoublePlace") || setting("enableDoubleInterp"))
                    && setting("yPlatformAxisIsTwoDrive");
         }},
        {"Z轴第二平台", "zPlatformAxisMainMoterNum", false, false, false,
         [] {
             return (setting("isEnableDoubleX") || setting("enableDoubleInterp")) && setting("enableGlobleFocus");
         }},
    };
    return table;
}
} // namespace

void KWarningMonitor::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    KMotionManager *m = KMotionManager::instance();
    KWarningManager *wm = KWarningManager::instance();
    KHeightController *hc = KHeightController::instance();
    KLaserDevice *laser = KLaserDevice::instance();

    connect(m, &KMotionManager::motorStateChanged, this, &KWarningMonitor::evaluateAxes);
    connect(m, &KMotionManager::homingChanged, this, &KWarningMonitor::homingChanged);
    connect(m, &KMotionManager::inputAllStateChanged, this, &KWarningMonitor::evaluateInputs);
    connect(hc, &KHeightController::chcAlarmsChanged, this, &KWarningMonitor::evaluateHeightAlarms);
    connect(hc, &KHeightController::statusChanged, this, &KWarningMonitor::evaluateHeightAlarms);
    connect(wm, &KWarningManager::hasWarningChanged, this, &KWarningMonitor::reactToWarnings);
    connect(wm, &KWarningManager::hasWarningChanged, this, &KWarningMonitor::evaluateIndicators);
    connect(wm, &KWarningManager::warningNeedStopChanged, this, &KWarningMonitor::evaluateIndicators);
    connect(laser, &KLaserDevice::redLaserChanged, this, &KWarningMonitor::evaluateIndicators);
    connect(laser, &KLaserDevice::isLaserOnChanged, this, &KWarningMonitor::evaluateIndicators);

    const QMetaObject *mo = settings()->metaObject();
    auto connectSetting = [&](const QByteArray &name, const char *slot) {
        const int i = mo->indexOfProperty(name.constData());
        if (i < 0 || !mo->property(i).hasNotifySignal()) {
            qWarning("warning monitor: no setting %s", name.constData());
            return;
        }
        connect(settings(), mo->property(i).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot(slot)));
    };
    for (const char *s : {"yAxisIsTwoDrive", "enableGlobleFocus", "isCutCube", "isEnableDoubleX",
                          "enableDoubleInterp", "isEnableDoublePlace", "yPlatformAxisIsTwoDrive"})
        connectSetting(s, "evaluateGroups()");
    connectSetting("isReturnHome", "evaluateNotHomed()");
    connectSetting("ioGrating", "checkLightCurtain()");
    connectSetting("ioEmergencyStop", "registerEmergencyStop()");
    connectSetting("ioEmergencyStopAlwaysHigh", "registerEmergencyStop()");
    for (const GasAlarm &g : GasAlarms) {
        connectSetting(g.input, "registerGasAlarms()");
        connectSetting(g.alwaysHigh, "registerGasAlarms()");
    }
    for (int i = 0; i < IndicatorCount; ++i) {
        connectSetting(IndicatorOutputs[i], "evaluateIndicators()");
        for (const char *what : {"onTime", "offTime", "enable"})
            connectSetting(twinkle(what, i), "evaluateIndicators()");
    }

    m_wasHoming = m->homing();
    m_lastMotorState = m->motorState();
    m_attaching = true;
    registerEmergencyStop();
    m_attaching = false;
    // Known bits set the groups; before the first report the inactive groups
    // are cleared all the same.
    if (!checkAxesKnown())
        evaluateGroups();
    evaluateNotHomed();
    evaluateHeightAlarms();
    evaluateInputs();
    updateLightCurtainTimer();
    evaluateIndicators();
}

// ---- axes ---------------------------------------------------------------------------

int KWarningMonitor::motorWord(int motor) const
{
    return motor >= 0 && motor < m_lastMotorState.size() ? m_lastMotorState.at(motor) : 0;
}

bool KWarningMonitor::groupActive(const Group &g) const { return g.active(); }

void KWarningMonitor::setGroup(const Group &g, bool active, bool limitsOnly)
{
    KWarningManager *wm = KWarningManager::instance();
    // Before the card's first report the bits are not known: nothing is
    // judged yet (the first report sets every key of an active group).
    if (active && !m_axesKnown)
        return;
    const int word = motorWord(settingInt(g.motorSetting));
    auto send = [&](const char *suffix, bool value) { wm->setWarning(key(g.prefix, suffix), active && value); };
    send(LimitPos, word & 1);
    send(LimitNeg, word & 2);
    if (limitsOnly)
        return;
    send(Servo, word & (1 << 10));
    if (g.hasNotEnabled)
        send(NotEnabled, !(word & (1 << 5)));
    if (g.hasFollowing)
        send(Following, word & (1 << 8));
}

void KWarningMonitor::evaluateGroups()
{
    const bool homing = KMotionManager::instance()->homing();
    for (const Group &g : groups()) {
        if (homing && g.silentWhileHoming)
            continue;
        setGroup(g, groupActive(g), false);
    }
}

// Once the motion manager has polled the card, the axis bits are judged:
// every active group is set from them.
bool KWarningMonitor::checkAxesKnown()
{
    if (m_axesKnown)
        return true;
    if (!KMotionManager::instance()->waitForFirstPoll(0)) {
        if (!m_firstPollWait.isActive())
            m_firstPollWait.start();
        return false;
    }
    m_firstPollWait.stop();
    m_axesKnown = true;
    m_lastMotorState = KMotionManager::instance()->motorState();
    evaluateGroups();
    return true;
}

void KWarningMonitor::evaluateAxes()
{
    if (!m_axesKnown) {
        checkAxesKnown();
        return;
    }
    const QList<int> now = KMotionManager::instance()->motorState();
    const QList<int> before = m_lastMotorState;
    m_lastMotorState = now;
    const bool homing = KMotionManager::instance()->homing();
    KWarningManager *wm = KWarningManager::instance();
    for (const Group &g : groups()) {
        if (!groupActive(g))
            continue;
        const int motor = settingInt(g.motorSetting);
        if (motor < 0 || motor >= now.size())
            continue;
        const int word = now.at(motor);
        const int changed = motor < before.size() ? (word ^ before.at(motor)) : ~0;
        auto bit = [&](int b) { return (word >> b) & 1; };
        if (!homing && (changed & 1))
            wm->setWarning(key(g.prefix, LimitPos), bit(0));
        if (!homing && (changed & 2))
            wm->setWarning(key(g.prefix, LimitNeg), bit(1));
        if (changed & (1 << 10))
            wm->setWarning(key(g.prefix, Servo), bit(10));
        if (g.hasNotEnabled && (changed & (1 << 5)))
            wm->setWarning(key(g.prefix, NotEnabled), !bit(5));
        if (g.hasFollowing && (changed & (1 << 8)))
            wm->setWarning(key(g.prefix, Following), bit(8));
    }
}

void KWarningMonitor::homingChanged()
{
    const bool homing = KMotionManager::instance()->homing();
    const bool ended = m_wasHoming && !homing;
    m_wasHoming = homing;
    if (!ended || !m_axesKnown)
        return;
    // The limits passed during the homing were not reported: the current bits now.
    m_lastMotorState = KMotionManager::instance()->motorState();
    for (const Group &g : groups())
        setGroup(g, groupActive(g), true);
}

// ---- height controller, homing state, light curtain -------------------------------

void KWarningMonitor::evaluateHeightAlarms()
{
    KHeightController *hc = KHeightController::instance();
    const bool first = m_lastHeightAlarms.isEmpty();
    QList<int> now;
    for (const HeightAlarm &a : HeightAlarms) {
        int v = hc->property(a.property).toInt();
        if (QByteArray(a.property) == "hardwareEnable")
            v = hc->property(a.property).toBool() ? 0 : 1; // the warning stands while not enabled
        now << v;
    }
    // The first read only sets the reference: a controller that is absent
    // or still connecting raises nothing at start.
    const QList<int> before = m_lastHeightAlarms;
    m_lastHeightAlarms = now;
    if (first)
        return;
    const bool homing = KMotionManager::instance()->homing();
    for (int i = 0; i < now.size(); ++i) {
        if (now.at(i) == before.at(i) || (homing && HeightAlarms[i].isLimit))
            continue;
        KWarningManager::instance()->setWarning(QString::fromUtf8(HeightAlarms[i].key), now.at(i) != 0);
    }
}

void KWarningMonitor::evaluateNotHomed()
{
    KWarningManager::instance()->setWarning(QStringLiteral("未回原点报警"), !setting("isReturnHome"));
}

void KWarningMonitor::updateLightCurtainTimer()
{
    if (settingInt("ioGrating") != -1) {
        if (!m_lightCurtain.isActive())
            m_lightCurtain.start();
    } else {
        m_lightCurtain.stop();
    }
}

void KWarningMonitor::checkLightCurtain()
{
    updateLightCurtainTimer();
    const int input = settingInt("ioGrating");
    if (input < 0)
        return;
    // The level by the system-wide number, extension boards included.
    const QString text = KMotionManager::instance()->inputAllState();
    const bool high = input < text.size() && text.at(input) == QLatin1Char('1');
    const bool alarm = setting("ioGratingAlwaysHigh") ? high : !high;
    const QString k = QStringLiteral("光栅报警");
    KWarningManager *wm = KWarningManager::instance();
    if (alarm && KIOLinks::cutterRunning())
        wm->setWarning(k, true);
    else if (!alarm)
        wm->setWarning(k, false);
}

// ---- inputs -------------------------------------------------------------------------

// The input warning of one setting-owned input: the previous one (only when
// this owner registered it) goes, the new one comes with its level. An input
// that already carries another owner's warning keeps that one, unless this
// owner takes precedence (the emergency stop): then the other warning goes,
// an alarm row on the input stays as it is stored but stands for nothing,
// and the operator is told. "不使用" (-1) registers nothing: it never
// stands, and several owners may hold it.
bool KWarningMonitor::registerOwnedInput(int *owned, int input, const char *key, bool forbidAll, bool high,
                                         bool takesPrecedence)
{
    KWarningManager *wm = KWarningManager::instance();
    if (*owned >= 0)
        wm->cancelInputWarning(*owned);
    *owned = -1;
    if (input < 0)
        return false;
    const QString text = QCoreApplication::translate("KWarningManager", key);
    const bool f = forbidAll;
    auto reg = [&] { return wm->regInputWarning(input, text, f, f, f, f, f, f, f, high); };
    if (!reg()) {
        if (!takesPrecedence) {
            qWarning().noquote() << QStringLiteral("%1: input %2 already carries another warning")
                                        .arg(QString::fromUtf8(key))
                                        .arg(input);
            return false;
        }
        QString displaced = KAlarmListModel::instance()->disarmInput(input);
        if (displaced.isEmpty())
            displaced = wm->inputWarningText(input);
        wm->cancelInputWarning(input);
        reg();
        const QString why = QCoreApplication::translate("KWarningMonitor",
                                                        "%1使用输入口%2，该输入口上的报警“%3”已停用，请为该报警另选输入口")
                                .arg(text, KIOManager::displayForm(input), displaced);
        qWarning().noquote() << why;
        // At start-up the window's warning list takes it; a change on the
        // settings pages is answered at once.
        if (m_attaching)
            wm->showWarnBox(why);
        else
            KMessageService::warning(QStringLiteral("Varnex"), why);
    }
    *owned = input;
    return true;
}

void KWarningMonitor::releaseGasAlarms()
{
    KWarningManager *wm = KWarningManager::instance();
    for (int &owned : m_gasAlarmInput) {
        if (owned >= 0)
            wm->cancelInputWarning(owned);
        owned = -1;
    }
}

// The emergency stop comes before every other owner of an input: it takes
// its input even from a gas alarm or an alarm row, and an input it leaves
// goes back to the alarm row or the gas alarm set on it.
void KWarningMonitor::registerEmergencyStop()
{
    releaseGasAlarms();
    registerOwnedInput(&m_emergencyStopInput, settingInt("ioEmergencyStop"),
                       QT_TRANSLATE_NOOP("KWarningManager", "急停按钮"), true, setting("ioEmergencyStopAlwaysHigh"),
                       true);
    // An alarm row the stop had displaced takes its input back once the stop
    // has left it.
    KAlarmListModel::instance()->syncWarningManagerAll();
    registerGasAlarms();
}

// The gas alarm inputs of the gas settings: no forbidden action, but a
// standing one interrupts a running job.
const KWarningMonitor::GasAlarm KWarningMonitor::GasAlarms[KWarningMonitor::GasAlarmCount] = {
    {"ioNormalAirWarning", "ioNormalAirWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "空气报警")},
    {"ioOxygenWarning", "ioOxygenWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "氧气报警")},
    {"ioNitrogenWarning", "ioNitrogenWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "氮气报警")},
    {"ioHighpreNormalAirWarning", "ioHighpreNormalAirWarningAlwaysHigh",
     QT_TRANSLATE_NOOP("KWarningManager", "高压空气报警")},
    {"ioHighpreOxygenWarning", "ioHighpreOxygenWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "高压氧气报警")},
    {"ioHighpreNitrogenWarning", "ioHighpreNitrogenWarningAlwaysHigh",
     QT_TRANSLATE_NOOP("KWarningManager", "高压氮气报警")},
    {"ioLowpreWarning", "ioLowpreWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "低压报警")},
    {"ioHighpreWarning", "ioHighpreWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "高压报警")},
    {"ioAirWarning", "ioAirWarningAlwaysHigh", QT_TRANSLATE_NOOP("KWarningManager", "气体报警")},
};

void KWarningMonitor::registerGasAlarms()
{
    // All of them again: an input handed from one gas to another is first
    // released by its old owner.
    releaseGasAlarms();
    for (int i = 0; i < GasAlarmCount; ++i)
        registerOwnedInput(&m_gasAlarmInput[i], settingInt(GasAlarms[i].input), GasAlarms[i].key, false,
                           setting(GasAlarms[i].alwaysHigh));
    // The levels at once; a warning that went with its input leaves the bar.
    evaluateInputs();
}

void KWarningMonitor::evaluateInputs()
{
    const QString text = KMotionManager::instance()->inputAllState();
    const int count = std::min<int>(text.size(), 32 + 64 * KIOConfiger::instance()->size());
    KWarningManager *wm = KWarningManager::instance();
    bool any = false;
    for (int i = 0; i < count; ++i)
        any = wm->setInputWarning(i, text.at(i) == QLatin1Char('1')) || any;
    if (!any)
        wm->updateWarning();

    // Edges are measured from the first report: an input that already reads
    // high at start is a level, not a press.
    if (!m_inputsSeeded) {
        if (!text.isEmpty()) {
            m_previousInputs = text;
            m_inputsSeeded = true;
        }
        return;
    }
    const QString before = m_previousInputs;
    m_previousInputs = text;
    if (!setting("isEnableInputActions"))
        return;
    const int common = std::min<int>(count, before.size());
    for (int i = 0; i < common; ++i) {
        if (text.at(i) != before.at(i))
            KConfigAcitons::instance()->notifyInputChanged(i, text.at(i) == QLatin1Char('1'));
    }
}

// ---- the reaction ---------------------------------------------------------------------

void KWarningMonitor::reactToWarnings()
{
    KWarningManager *wm = KWarningManager::instance();
    KIOLinks::Targets &t = KIOLinks::targets();
    const bool homing = KMotionManager::instance()->homing();
    const bool running = KIOLinks::cutterRunning();
    // While a job runs every change of the warnings is reacted to. On an
    // idle machine the stop (and its line) is made when a warning that needs
    // one first stands; warnings added to it, or going while another stays,
    // find the machine stopped already (new moves meet the gate).
    const bool idleStop = wm->hasWarning() && wm->warningNeedStop() && !running && !homing;
    const QString state = idleStop ? QStringLiteral("idle")
                                   : QStringLiteral("%1%2%3%4|").arg(int(wm->hasWarning())).arg(int(wm->warningNeedStop()))
                                             .arg(int(running)).arg(int(homing))
                                         + wm->showWarningString();
    if (state == m_reactedState)
        return;
    m_reactedState = state;
    if (wm->hasWarning() && (running || wm->warningNeedStop()) && !homing) {
        const int mode = KIOLinks::cuttingMode();
        const bool cutting = mode == CuttingModeType::Cut || mode == CuttingModeType::BreakPointCut
                             || mode == CuttingModeType::NoPunchBreakPointCut || setting("isBreakPointLocating");
        if (cutting) {
            // A job that an automation program cuts is stopped, not paused:
            // a paused cut step would hold the program where it is.
            if (setting("enableDoubleInterp") || setting("isEnableDoublePlace") || KIOLinks::automationRunning()) {
                qInfo().noquote() << QStringLiteral("双插补切割中，准备停止");
                KIOLinks::call(t.dispatcher, "stop");
            } else {
                qInfo().noquote() << QStringLiteral("双插补切割中，准备暂停");
                KIOLinks::call(t.dispatcher, "pause");
            }
        } else {
            qInfo().noquote() << QStringLiteral("非切割中，准备停止");
            KIOLinks::call(t.dispatcher, "stop");
        }
    }
    if (wm->warningNeedStop() && homing) {
        qInfo().noquote() << QStringLiteral("准备停止回零");
        KIOLinks::call(t.cutter, "searchHome");
    }
    if (t.processes)
        KIOLinks::call(t.processes, "doProcess",
                       Q_ARG(QString, wm->hasWarning() ? QStringLiteral("进入报警状态") : QStringLiteral("退出报警状态")));
}

// ---- indicator outputs ----------------------------------------------------------------

void KWarningMonitor::cutterRunningChanged()
{
    evaluateIndicators();
}

bool KWarningMonitor::indicatorCondition(int i) const
{
    KWarningManager *wm = KWarningManager::instance();
    switch (i) {
    case Run: return KIOLinks::cutterRunning();
    case Ready: return !KIOLinks::cutterRunning() && !wm->hasWarning();
    case Ring:
    case Light: return wm->warningNeedStop();
    case RedLight: return KLaserDevice::instance()->redLaser();
    case LaserOn: return KLaserDevice::instance()->isLaserOn();
    default: return false;
    }
}

void KWarningMonitor::applyIndicator(int i, bool on)
{
    // System-wide numbering: an indicator on an extension board is switched there.
    const int output = settingInt(IndicatorOutputs[i]);
    if (output < 0)
        return;
    KMotionManager *m = KMotionManager::instance();
    const double onTime = settingInt(twinkle("onTime", i).constData());
    const double offTime = settingInt(twinkle("offTime", i).constData());
    const bool flash = setting(twinkle("enable", i).constData());
    if (on && flash) {
        if (canFlash(output)) {
            m->flashOutputPinState(output, onTime, offTime, true);
            return;
        }
        // Only card outputs 0..14 can flash: switched on steadily instead
        // of flashing some other pin.
        qWarning().noquote() << QStringLiteral("输出口%1不能闪烁，只有板卡输出口0-14可以闪烁").arg(output);
    }
    if (canFlash(output))
        m->flashOutputPinState(output, onTime, offTime, false);
    m->setAllOutputPinStateByInt(output, on ? 1 : 0);
}

void KWarningMonitor::evaluateIndicators()
{
    if (!m_attached)
        return;
    // A settings change re-applies every indicator; a state change only the
    // ones whose condition turned.
    const bool settingsChange = sender() == settings();
    for (int i = 0; i < IndicatorCount; ++i) {
        const int now = indicatorCondition(i) ? 1 : 0;
        const int output = settingInt(IndicatorOutputs[i]);
        if (!settingsChange && now == m_indicatorState[i] && output == m_indicatorOutput[i])
            continue;
        m_indicatorState[i] = now;
        m_indicatorOutput[i] = output;
        applyIndicator(i, now == 1);
    }
}
