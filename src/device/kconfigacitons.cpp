/*
 * Builds the catalogue of bindable machine actions and runs them by key. Each catalogue row pairs
 * a press function with a release function; most of them call a method of the dispatcher by name,
 * while gas choice and general outputs go straight to their device objects. An input change or a
 * display text is first resolved to a key, and doAcitonByKey then picks the press or the release
 * side. Input and handwheel bindings are kept in separate maps that store only keys, so they can
 * change without touching the catalogue.
 */
#include "kconfigacitons.h"

#include "kairdevice.h"
#include "kheightcontroller.h"
#include "kiolinks.h"
#include "klaserdevice.h"

#include "motion/kmotionmanager.h"

#include <QCoreApplication>

namespace {

// Looked up again at each call, so an action uses the dispatcher that is registered when it is
// pressed, not the one present when the catalogue was built.
QObject *dispatcher() { return KIOLinks::targets().dispatcher; }

// Emit or call a dispatcher slot or notification by name.
std::function<void(int)> dispatch(const char *method)
{
    // Only the pointer is captured, not the text, so method must outlive the catalogue; the string
    // literals passed below do. The int argument of the press is ignored.
    return [method](int) { KIOLinks::call(dispatcher(), method); };
}

std::function<void(int)> dispatchWith(const char *method, int value)
{
    // The value is fixed when the row is built: the row for mark 3 sends 3 on each press.
    return [method, value](int) { KIOLinks::call(dispatcher(), method, Q_ARG(int, value)); };
}

// Self-locking switch: the state is asked at the moment of the press, so a press toggles correctly
// even when something else switched the device in between. Such rows have no release action,
// otherwise letting go would toggle again.
std::function<void(int)> latch(std::function<bool()> isOn, const char *off, const char *on)
{
    return [isOn, off, on](int) { KIOLinks::call(dispatcher(), isOn() ? off : on); };
}

// Rows without a release action get this instead of an empty std::function, which would throw when
// called.
const std::function<void(int)> Nothing = [](int) {};

// The position here is the family number used in buildCatalogue, from 0 to 9, so reordering the
// titles means renumbering the rows.
const char *const Families[] = {"加工控制", "点动",     "回零/回原点", "标记/返回标记", "选择坐标系",
                                "激光控制", "调高器控制", "气体控制",    "输出口",        "自定义过程"};

} // namespace

KConfigAcitons::KConfigAcitons(QObject *parent)
    : QObject(parent)
{
    buildCatalogue();
}

KConfigAcitons::~KConfigAcitons() = default;

KConfigAcitons *KConfigAcitons::instance()
{
    static KConfigAcitons table;
    return &table;
}

QStringList KConfigAcitons::families()
{
    QStringList out;
    for (const char *f : Families)
        out << QString::fromUtf8(f);
    return out;
}

// Enters one action in the three catalogue containers, which must stay in step. The display text
// is translated here once, so a translator installed later does not change the stored text.
void KConfigAcitons::addRow(int family, const QString &key, std::function<void(int)> press,
                            std::function<void(int)> release)
{
    auto a = QSharedPointer<ConfigAction>::create();
    a->keyName = key;
    a->langageString = QCoreApplication::translate("KConfigAcitons", key.toUtf8().constData());
    a->pressFunc = std::move(press);
    a->releaseFunc = std::move(release);
    a->family = family;
    // If two keys translate to the same text, the later row owns that text; lookup by key is
    // unaffected.
    m_langageStringToKey.insert(a->langageString, key);
    m_actions.insert(key, a);
    m_order << key;
}

void KConfigAcitons::buildCatalogue()
{
    auto row = [this](int family, const char *key, std::function<void(int)> press,
                      std::function<void(int)> release = Nothing) {
        addRow(family, QString::fromUtf8(key), std::move(press), std::move(release));
    };

    // machining control
    row(0, "开始", dispatch("notify_cut"));
    // Start and continue send the same notification; the two keys differ only in name.
    row(0, "继续", dispatch("notify_cut"));
    row(0, "暂停", dispatch("notify_pause"));
    row(0, "停止", dispatch("notify_stop"));
    row(0, "循环开始", dispatch("notify_loopCut"));
    row(0, "断点定位", dispatch("notify_breakPointLocate"));
    row(0, "断点继续", dispatch("notify_breakPointContinue"));
    row(0, "走边框", dispatch("notify_runBorder"));
    row(0, "空走", dispatch("notify_runTrack"));
    row(0, "前进", dispatch("notify_front"));
    row(0, "后退", dispatch("notify_back"));

    // jog
    row(1, "向左", dispatch("left_down"), dispatch("left_up"));
    row(1, "向右", dispatch("right_down"), dispatch("right_up"));
    row(1, "向前", dispatch("up_down"), dispatch("up_up"));
    row(1, "向后", dispatch("down_down"), dispatch("down_up"));
    row(1, "顺时针旋转", dispatch("rotateDown_down"), dispatch("rotateDown_up"));
    row(1, "逆时针旋转", dispatch("rotateUp_down"), dispatch("rotateUp_up"));

    // return to zero or home
    row(2, "回程序零点", dispatch("notify_returnZeroPoint"));
    row(2, "回原点", dispatch("notify_searchHome"));
    row(2, "X轴回原点", dispatch("notify_xSearchHome"));
    row(2, "Y轴回原点", dispatch("notify_ySearchHome"));
    row(2, "Z轴回原点", dispatch("notify_zSearchHome"));
    row(2, "W轴回原点", dispatch("notify_wSearchHome"));

    // marks
    for (int i = 1; i <= 6; ++i)
        addRow(3, QStringLiteral("保存为标记%1").arg(i), dispatchWith("notify_saveTagPoint", i), Nothing);
    for (int i = 1; i <= 6; ++i)
        addRow(3, QStringLiteral("返回标记%1").arg(i), dispatchWith("notify_returnTagPoint", i), Nothing);

    // coordinate systems
    row(4, "选择浮动坐标系", dispatch("notify_setFloatCoord"));
    for (int i = 1; i <= 9; ++i)
        addRow(4, QStringLiteral("选择机械坐标系%1").arg(i), dispatchWith("notify_setMachineCoord", i), Nothing);

    // laser
    KLaserDevice *laser = KLaserDevice::instance();
    // Without a release function, letting go leaves the laser as the press set it.
    row(5, "开激光（按下开，松开不变）", dispatch("laser_down"));
    row(5, "关激光（按下关，松开不变）", dispatch("laser_up"));
    // Momentary form: on while held, off at the release. It depends on the caller reporting both
    // edges.
    row(5, "开关激光（触点）", dispatch("laser_down"), dispatch("laser_up"));
    row(5, "开关激光（自锁）", latch([laser] { return laser->isLaserOn(); }, "laser_up", "laser_down"));
    row(5, "开红光（按下开，松开不变）", dispatch("laserRed_on"));
    row(5, "关红光（按下关，松开不变）", dispatch("laserRed_off"));
    row(5, "开关红光（触点）", dispatch("laserRed_on"), dispatch("laserRed_off"));
    row(5, "开关红光（自锁）", latch([laser] { return laser->redLaser(); }, "laserRed_off", "laserRed_on"));
    row(5, "开光闸（按下开，松开不变）", dispatch("laserGate_on"));
    row(5, "关光闸（按下关，松开不变）", dispatch("laserGate_off"));
    row(5, "开关光闸（触点）", dispatch("laserGate_on"), dispatch("laserGate_off"));
    row(5, "开关光闸（自锁）", latch([laser] { return laser->laserGate(); }, "laserGate_off", "laserGate_on"));

    // height controller
    row(6, "开跟随（按下开，松开不变）", dispatch("follow_on"));
    row(6, "关跟随（按下关，松开不变）", dispatch("follow_off"));
    row(6, "开关跟随（触点）", dispatch("follow_on"), dispatch("follow_off"));
    // Bit 0 of the signal is taken as "following"; the other bits are masked out. A value of 3
    // therefore sends follow_off, a value of 2 follow_on.
    row(6, "开关跟随（自锁）",
        latch([] { return (KHeightController::instance()->CuttingInPlaceSignal() & 1) != 0; }, "follow_off",
              "follow_on"));
    row(6, "向上点动", dispatch("chcUpStep_down"));
    row(6, "向下点动", dispatch("chcDownStep_down"));

    // gas
    row(7, "开气（按下开，松开不变）", dispatch("air_on"));
    row(7, "关气（按下关，松开不变）", dispatch("air_off"));
    row(7, "开关气（触点）", dispatch("air_on"), dispatch("air_off"));
    row(7, "开关气（自锁）", latch([] { return KAirDevice::instance()->isAirOn(); }, "air_off", "air_on"));
    const char *const gases[] = {"选择空气", "选择氧气", "选择氮气"};
    // The index into gases is also the number handed to switchAir, so the order of the names
    // matters. It is captured by value because the loop variable is gone by the time of a press.
    for (int t = 0; t < 3; ++t)
        row(7, gases[t], [t](int) { KAirDevice::instance()->switchAir(t, true); });

    // general outputs
    auto out = [](int n, bool on) { return [n, on](int) { KMotionManager::instance()->setOutputPinState(n, on); }; };
    // Outputs 0 to 26 appear in four groups: open, close, toggle and momentary. One loop per group
    // keeps each group together in the menu order.
    for (int n = 0; n <= 26; ++n)
        addRow(8, QStringLiteral("打开输出口%1").arg(n), out(n, true), Nothing);
    for (int n = 0; n <= 26; ++n)
        addRow(8, QStringLiteral("关闭输出口%1").arg(n), out(n, false), Nothing);
    for (int n = 0; n <= 26; ++n)
        addRow(8, QStringLiteral("开关输出口%1(自锁)").arg(n),
               [n](int) {
                   KMotionManager *m = KMotionManager::instance();
                   m->setOutputPinState(n, !m->getOutputPinState(n));
               },
               Nothing);
    for (int n = 0; n <= 26; ++n)
        addRow(8, QStringLiteral("开关输出口%1(触点)").arg(n), out(n, true), out(n, false));

    // custom processes
    for (int n = 1; n <= 15; ++n)
        addRow(9, QStringLiteral("自定义过程%1").arg(n),
               [n](int) {
                   // The process is addressed by a name unlike the key: "自定义过程3" asks for
                   // "3号自定义过程".
                   KIOLinks::call(KIOLinks::targets().processes, "doProcess",
                                  Q_ARG(QString, QStringLiteral("%1号自定义过程").arg(n)));
               },
               Nothing);
}

int KConfigAcitons::familyOf(const QString &key) const
{
    const auto it = m_actions.constFind(key);
    return it == m_actions.constEnd() ? -1 : it.value()->family;
}

QStringList KConfigAcitons::familyKeys(int family) const
{
    // Walks m_order because QMap would give the keys sorted by text instead of in registration
    // order. An unknown family gives an empty list.
    QStringList out;
    for (const QString &k : m_order)
        if (m_actions.value(k)->family == family)
            out << k;
    return out;
}

QString KConfigAcitons::displayText(const QString &key) const
{
    // A key outside the catalogue is translated directly, and comes back unchanged when there is
    // no translation, so a caller still has something to show.
    const auto it = m_actions.constFind(key);
    return it == m_actions.constEnd() ? QCoreApplication::translate("KConfigAcitons", key.toUtf8().constData())
                                      : it.value()->langageString;
}

const InputActionBinding *KConfigAcitons::inputBinding(int inputNumber) const
{
    // The pointer leads into the map, so use it at once and do not keep it across a change of the
    // bindings.
    const auto it = m_inputActions.constFind(inputNumber);
    return it == m_inputActions.constEnd() ? nullptr : &it.value();
}

void KConfigAcitons::doAciton(QString keyName, bool isDown) { doAcitonByKey(keyName, isDown); }

void KConfigAcitons::doAcitonByKey(QString keyName, bool isDown)
{
    // Unknown keys are ignored silently, so a binding to a key that is not in the catalogue does
    // nothing.
    const auto it = m_actions.constFind(keyName);
    if (it == m_actions.constEnd())
        return;
    const QSharedPointer<ConfigAction> action = it.value();
    if (isDown)
        action->pressFunc(action->argument);
    else
        action->releaseFunc(action->argument);
}

void KConfigAcitons::doAcitonByLangageString(QString langageString, bool isDown)
{
    // Matches the exact text stored when the catalogue was built.
    const auto it = m_langageStringToKey.constFind(langageString);
    if (it != m_langageStringToKey.constEnd())
        doAcitonByKey(it.value(), isDown);
}

void KConfigAcitons::notifyInputChanged(int inputNumber, bool isHigh)
{
    const auto it = m_inputActions.constFind(inputNumber);
    if (it == m_inputActions.constEnd())
        return;
    // A copy, because the action called below may change the bindings and invalidate the iterator.
    const InputActionBinding b = it.value();
    // This key is not a catalogue row: it needs the input number and the raw level, which a press
    // function does not receive. highIsDoing has no effect on it.
    if (b.actionKey == QStringLiteral("多文件加工")) {
        KIOLinks::call(dispatcher(), "mutiFileOpenFile", Q_ARG(int, inputNumber), Q_ARG(bool, isHigh));
        return;
    }
    // Turns the level into press or release. With highIsDoing false, a change to low gives !false,
    // a press, and the return to high gives the release.
    doAcitonByKey(b.actionKey, b.highIsDoing ? isHigh : !isHigh);
}

// An input carries at most one action: an existing binding is kept and the call returns false. The
// key itself is not checked here.
bool KConfigAcitons::regInputAction(int inputNumber, QString actionKey, bool highIsDoing)
{
    if (m_inputActions.contains(inputNumber))
        return false;
    m_inputActions.insert(inputNumber, {actionKey, highIsDoing});
    return true;
}

bool KConfigAcitons::replaceInputAction(int lastInputNumber, int newInputNumber, QString actionKey, bool highIsDoing)
{
    // The old binding goes first, so that changing only the action, with the same input as old and
    // new, is not refused as occupied.
    m_inputActions.remove(lastInputNumber);
    if (m_inputActions.contains(newInputNumber))
        return false;
    m_inputActions.insert(newInputNumber, {actionKey, highIsDoing});
    return true;
}

// True only if there was a binding to remove.
bool KConfigAcitons::cancelInputAction(int inputNumber) { return m_inputActions.remove(inputNumber) > 0; }

bool KConfigAcitons::regHandleBoxAction(int handleBoxKeyNumber, QString actionKey)
{
    // Same rule as for inputs: one action per handwheel key, and the first binding stays.
    if (m_handleBoxActions.contains(handleBoxKeyNumber))
        return false;
    m_handleBoxActions.insert(handleBoxKeyNumber, actionKey);
    return true;
}

bool KConfigAcitons::replaceHandleBoxAction(int lastHandleBoxKeyNumber, int newHandleBoxKeyNumber, QString actionKey)
{
    // Removed before the check for the same reason as in replaceInputAction: old and new key
    // number may be equal.
    m_handleBoxActions.remove(lastHandleBoxKeyNumber);
    if (m_handleBoxActions.contains(newHandleBoxKeyNumber))
        return false;
    m_handleBoxActions.insert(newHandleBoxKeyNumber, actionKey);
    return true;
}

bool KConfigAcitons::cancelHandleBoxAction(int handleBoxKeyNumber)
{
    return m_handleBoxActions.remove(handleBoxKeyNumber) > 0;
}
