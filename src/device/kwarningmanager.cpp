/*
 * Keeps two sets of machine warnings, one by text key and one by input number, and answers whether
 * a machine action may run. Raising or clearing a warning updates its entry and then runs refresh,
 * which folds the standing warnings and the manual-reset latch into one summary: a flag, a text
 * and a need-stop state, each with its change signal. allowAction checks an action code against
 * that combined state. The sets and the summary share one recursive mutex, so a method that holds
 * it can call others that lock it again. Warnings must be registered before they can be raised,
 * which for the built-in ones means calling init first.
 */
#include "kwarningmanager.h"

#include "kusersetting.h"

#include <QCoreApplication>

// Starts from zero instead of the member default, which has HighIsWarning set, so the flags come
// from the arguments alone.
WarningDiscript::WarningDiscript(const QString &id_, const QString &discript_, bool isWarning_, bool notAllowCut,
                                 bool notAllowLaser, bool notAllowFollow, bool notAllowReturnHome,
                                 bool notAllowMove, bool notAllowXJog, bool notAllowYJog, bool highIsWarning_)
    : id(id_), discript(discript_), flags(0)
{
    set(IsWarning, isWarning_);
    set(NotAllowCut, notAllowCut);
    set(NotAllowLaser, notAllowLaser);
    set(NotAllowFollow, notAllowFollow);
    set(NotAllowReturnHome, notAllowReturnHome);
    set(NotAllowMove, notAllowMove);
    set(NotAllowXJog, notAllowXJog);
    set(NotAllowYJog, notAllowYJog);
    set(HighIsWarning, highIsWarning_);
}

namespace {

// The seven forbid flags in the order the WarningDiscript constructor takes them: cut, laser,
// follow, return home, move, X jog, Y jog. init passes them by position.
struct Group
{
    bool c, l, f, h, m, x, y;
};

// Homing, moving and jogging stay allowed, so an axis can still be driven off its limit switch.
const Group Limits{true, true, true, false, false, false, false};
const Group Drive{true, true, true, true, true, true, true};
const Group Height{true, true, true, true, false, false, false};
// Return home stays allowed, since homing is what ends this state; both jogs stay allowed too.
const Group NotHomed{true, true, true, false, true, false, false};
const Group Machine{true, true, true, true, true, false, false};

// The key is both the lookup key in the registry and the source text for translation.
struct Entry
{
    const char *key;
    const Group *group;
};

// Registration order: per main axis its limits, servo, not-enabled and
// following-error entries; the height controller; the second platform; then
// the machine state.
const QVector<Entry> &builtinTable()
{
    // KWarningMonitor builds its axis keys from a prefix and a suffix, such as "X轴" + "伺服报警", so a
    // text changed here must change there too, or setWarning finds no entry and returns false. The
    // key listed twice has the same group both times, so it makes no difference that regWarning
    // refuses the second one.
    static const QVector<Entry> table = {
        {"X轴正限位有效", &Limits}, {"X轴负限位有效", &Limits}, {"X轴伺服报警", &Drive}, {"X轴未使能报警", &Drive},
        {"Y轴正限位有效", &Limits}, {"Y轴负限位有效", &Limits}, {"Y轴伺服报警", &Drive}, {"Y轴未使能报警", &Drive},
        {"Y轴跟随误差报警", &Drive},
        {"Y2轴正限位有效", &Limits}, {"Y2轴负限位有效", &Limits}, {"Y2轴伺服报警", &Drive},
        {"Y2轴未使能报警", &Drive}, {"Y2轴跟随误差报警", &Drive},
        {"Z轴正限位有效", &Limits}, {"Z轴负限位有效", &Limits}, {"Z轴伺服报警", &Drive}, {"Z轴未使能报警", &Drive},
        {"W轴正限位有效", &Limits}, {"W轴负限位有效", &Limits}, {"W轴伺服报警", &Drive}, {"W轴未使能报警", &Drive},
        {"调高器上限位有效", &Height}, {"调高器下限位有效", &Height}, {"调高器电容为零报警", &Height},
        {"调高器碰撞报警", &Height}, {"调高器伺服报警", &Height}, {"调高器未使能报警", &Height},
        {"调高器跟随误差错误", &Height}, {"调高器超出z轴行程", &Height}, {"调高器编码器异常动", &Height},
        {"调高器电容异常变大", &Height}, {"调高器超偏差报警", &Height}, {"调高器跟随误差错误", &Height},
        {"调高器编码器报警", &Height}, {"调高器z轴坐标报警", &Height}, {"调高器z轴超行程报警", &Height},
        {"调高器电容变小报警", &Height}, {"调高器无电容报警", &Height}, {"调高器电容丢失报警", &Height},
        {"X轴第二平台正限位有效", &Limits}, {"X轴第二平台负限位有效", &Limits}, {"X轴第二平台伺服报警", &Drive},
        {"Y轴第二平台正限位有效", &Limits}, {"Y轴第二平台负限位有效", &Limits}, {"Y轴第二平台伺服报警", &Drive},
        {"Y2轴第二平台正限位有效", &Limits}, {"Y2轴第二平台负限位有效", &Limits},
        {"Y2轴第二平台伺服报警", &Drive},
        {"Z轴第二平台正限位有效", &Limits}, {"Z轴第二平台负限位有效", &Limits}, {"Z轴第二平台伺服报警", &Drive},
        {"未回原点报警", &NotHomed}, {"板卡未连接", &Machine}, {"设定的加工次数已达到", &Machine},
        {"光栅报警", &Machine},
    };
    return table;
}

// Indexed by the Action codes; the order must match the enum and the bit table in forbids.
const char *const RefusalTexts[] = {
    "当前存在报警，禁止切割！", "当前存在报警，禁止操作激光！", "当前存在报警，禁止跟随！",
    "当前存在报警，禁止回原点！", "当前存在报警，禁止移动！",  "当前存在报警，禁止XJog运动",
    "当前存在报警，禁止YJog运动",
};

QString tr(const char *text)
{
    return QCoreApplication::translate("KWarningManager", text);
}

} // namespace

KWarningManager::KWarningManager(QObject *parent)
    : QObject(parent)
{
    // Needed for the type to be carried by queued signals and slot calls.
    qRegisterMetaType<WarningDiscript>("WarningDiscript");
    // The connection type is automatic: a refusal emitted from a pool task is queued to the thread
    // this object lives in, while one from that thread runs at once.
    connect(this, &KWarningManager::notifyShowWarnBox, this, &KWarningManager::showWarnBox);
    emit startupfilterHandleWarningChanged();
}

KWarningManager::~KWarningManager() = default;

KWarningManager *KWarningManager::instance()
{
    // Built by the first call, and the object then belongs to the calling thread.
    static KWarningManager manager;
    return &manager;
}

QStringList KWarningManager::builtinKeys()
{
    QStringList keys;
    for (const Entry &e : builtinTable())
        keys << QString::fromUtf8(e.key);
    return keys;
}

QString KWarningManager::refusalText(int action)
{
    if (action < 0 || action > 6)
        return QString();
    return tr(RefusalTexts[action]);
}

void KWarningManager::init()
{
    for (const Entry &e : builtinTable()) {
        const QString key = QString::fromUtf8(e.key);
        const Group &g = *e.group;
        // The id stays the untranslated key, so lookups don't depend on the language; only the
        // shown text is translated.
        regWarning(WarningDiscript(key, tr(e.key), false, g.c, g.l, g.f, g.h, g.m, g.x, g.y, true));
    }
    setShowWarningString(QString());
    setHasWarning(false);
    setWarningNeedStop(false);
}

bool KWarningManager::manualResetConfigured() const
{
    return KUserSetting::instance()->isHandleResetWarning();
}

QString KWarningManager::showWarningString() const
{
    QMutexLocker lock(&m_mutex);
    return m_showWarningString;
}

// The setters share this pattern: an equal value returns without a signal, and the setter's own
// lock ends before the emit. When refresh calls it, the outer lock is still held during the emit,
// and directly connected slots can call back in because the mutex is recursive.
void KWarningManager::setShowWarningString(const QString &text)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_showWarningString == text)
            return;
        m_showWarningString = text;
    }
    emit showWarningStringChanged();
}

bool KWarningManager::hasWarning() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasWarning;
}

void KWarningManager::setHasWarning(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_hasWarning == on)
            return;
        m_hasWarning = on;
    }
    emit hasWarningChanged();
}

bool KWarningManager::warningNeedStop() const
{
    QMutexLocker lock(&m_mutex);
    return m_warningNeedStop;
}

void KWarningManager::setWarningNeedStop(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_warningNeedStop == on)
            return;
        m_warningNeedStop = on;
    }
    emit warningNeedStopChanged();
}

bool KWarningManager::handleWarning() const
{
    QMutexLocker lock(&m_mutex);
    return m_handleWarning;
}

// Changes the latch only; the summary follows at the next refresh, so callers in this class run
// refresh afterwards.
void KWarningManager::setHandleWarning(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_handleWarning == on)
            return;
        m_handleWarning = on;
    }
    emit handleWarningChanged();
}

// While the filter is on, a raised warning doesn't set the manual-reset latch. Turning it off
// latches nothing by itself; the next raising call does.
void KWarningManager::setStartupfilterHandleWarning(bool filter)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_startupfilterHandleWarning == filter)
            return;
        m_startupfilterHandleWarning = filter;
    }
    emit startupfilterHandleWarningChanged();
}

// The first registration of an id wins, and a later one leaves the stored entry and its state
// untouched.
bool KWarningManager::regWarning(WarningDiscript warning)
{
    QMutexLocker lock(&m_mutex);
    if (m_named.contains(warning.id))
        return false;
    m_named.insert(warning.id, warning);
    return true;
}

bool KWarningManager::setWarning(QString id, bool isWarning)
{
    QMutexLocker lock(&m_mutex);
    // Only a registered key can latch the manual reset.
    auto it = m_named.find(id);
    if (it == m_named.end())
        return false;
    // Set before refresh, so the summary made below already includes the latch. Clearing the
    // warning later leaves the latch on: the text then reads "报警：需手动复位" until handleResetWarning.
    if (isWarning && manualResetConfigured() && !m_startupfilterHandleWarning && !m_handleWarning)
        setHandleWarning(true);
    it->set(WarningDiscript::IsWarning, isWarning);
    if (isWarning)
        emit warningLine(it->discript, 0);
    refresh();
    return true;
}

// Returns false without a refresh when the input carries no warning; evaluateInputs in
// KWarningMonitor relies on this to know that it must call updateWarning itself.
bool KWarningManager::setInputWarning(int inputNumber, bool isHigh)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_inputs.find(inputNumber);
    if (it == m_inputs.end())
        return false;
    // With highIsWarning false, a low level raises the warning and a high one clears it.
    const bool raised = it->highIsWarning() ? isHigh : !isHigh;
    if (raised)
        emit warningLine(it->discript, 0);
    it->set(WarningDiscript::IsWarning, raised);
    if (raised && manualResetConfigured() && !m_startupfilterHandleWarning && !m_handleWarning)
        setHandleWarning(true);
    refresh();
    return true;
}

// An input holds one warning at most. A false result tells the caller that it is taken, and
// KWarningMonitor then decides who has precedence. The new entry doesn't stand until a level is
// reported through setInputWarning.
bool KWarningManager::regInputWarning(int inputNumber, QString discript, bool notAllowCut, bool notAllowLaser,
                                      bool notAllowFollow, bool notAllowReturnHome, bool notAllowMove,
                                      bool notAllowXJog, bool notAllowYJog, bool highIsWarning)
{
    QMutexLocker lock(&m_mutex);
    if (m_inputs.contains(inputNumber))
        return false;
    m_inputs.insert(inputNumber,
                    WarningDiscript(QString::asprintf("%d_inputWarning", inputNumber), discript, false, notAllowCut,
                                    notAllowLaser, notAllowFollow, notAllowReturnHome, notAllowMove, notAllowXJog,
                                    notAllowYJog, highIsWarning));
    return true;
}

bool KWarningManager::replaceInputWarning(int lastInputNumber, int newInputNumber, WarningDiscript w)
{
    using W = WarningDiscript;
    return replaceInputWarning(lastInputNumber, newInputNumber, w.id, w.discript, w.has(W::NotAllowCut),
                               w.has(W::NotAllowLaser), w.has(W::NotAllowFollow), w.has(W::NotAllowReturnHome),
                               w.has(W::NotAllowMove), w.has(W::NotAllowXJog), w.has(W::NotAllowYJog),
                               w.highIsWarning());
}

// The old entry goes first, so a warning can be replaced on the same input number. The id argument
// is not used, because regInputWarning derives the id from the number.
bool KWarningManager::replaceInputWarning(int inputNumber, int newInputNumber, QString, QString discript,
                                          bool notAllowCut, bool notAllowLaser, bool notAllowFollow,
                                          bool notAllowReturnHome, bool notAllowMove, bool notAllowXJog,
                                          bool notAllowYJog, bool highIsWarning)
{
    QMutexLocker lock(&m_mutex);
    m_inputs.remove(inputNumber);
    return regInputWarning(newInputNumber, discript, notAllowCut, notAllowLaser, notAllowFollow,
                           notAllowReturnHome, notAllowMove, notAllowXJog, notAllowYJog, highIsWarning);
}

QString KWarningManager::inputWarningText(int inputNumber) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_inputs.constFind(inputNumber);
    return it == m_inputs.constEnd() ? QString() : it->discript;
}

// Runs no refresh: if the removed warning was standing, the flag and text keep showing it until
// the next refresh, which KWarningMonitor brings about by evaluating the inputs afterwards.
bool KWarningManager::cancelInputWarning(int inputNumber)
{
    QMutexLocker lock(&m_mutex);
    return m_inputs.remove(inputNumber) > 0;
}

bool KWarningManager::updateWarning()
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return combinedLocked().isWarning();
}

void KWarningManager::updateWarningNeedStop()
{
    QMutexLocker lock(&m_mutex);
    bool need = false;
    // Axis limits and home signals are exempt from the stop, recognised by these fragments in the
    // translated text, so a translation of a limit text must contain the translation of its
    // fragment. "X轴正限位有效" is exempt; "调高器上限位有效" contains none of them and needs a stop.
    const QString positive = tr("正限位有效"), negative = tr("负限位有效"), home = tr("原点有效");
    for (const WarningDiscript &w : qAsConst(m_named)) {
        if (w.isWarning() && !w.discript.contains(positive) && !w.discript.contains(negative)
            && !w.discript.contains(home)) {
            need = true;
            break;
        }
    }
    // Input warnings have no exemption. The manual-reset latch isn't looked at, so a latch left
    // alone blocks actions without asking for a stop.
    for (const WarningDiscript &w : qAsConst(m_inputs)) {
        if (w.isWarning())
            need = true;
    }
    setWarningNeedStop(need);
}

WarningDiscript KWarningManager::allWarnings()
{
    QMutexLocker lock(&m_mutex);
    return combinedLocked();
}

// The caller must hold the mutex. Named warnings come first in key order, then inputs by number.
WarningDiscript KWarningManager::combinedLocked() const
{
    WarningDiscript all(QStringLiteral("all"), tr("报警："), false, false, false, false, false, false, false,
                        false, true);
    auto add = [&all](const WarningDiscript &w) {
        if (!w.isWarning())
            return;
        all.set(WarningDiscript::IsWarning, true);
        all.discript += w.discript + QStringLiteral("，");
        // The mask keeps the entry's state and polarity bits out of the sum. A limit warning
        // together with the not-homed one forbids cut, laser, follow and move.
        all.flags |= (w.flags & WarningDiscript::ForbidMask);
    };
    for (const WarningDiscript &w : m_named)
        add(w);
    for (const WarningDiscript &w : m_inputs)
        add(w);
    // A standing latch forbids all seven actions, even with no warning left, but counts only while
    // the setting is on.
    if (manualResetConfigured() && m_handleWarning) {
        all.set(WarningDiscript::IsWarning, true);
        all.discript += tr("需手动复位，");
        all.flags |= WarningDiscript::ForbidMask;
    }
    // Drops the last separator: "报警：X轴伺服报警，" becomes "报警：X轴伺服报警". It removes exactly one
    // character, so the translated reset text must end in a one-character separator as well.
    all.discript.chop(1);
    return all;
}

// Must run with the mutex held, as it reads the stored text directly.
void KWarningManager::refresh()
{
    const WarningDiscript all = combinedLocked();
    setHasWarning(all.isWarning());
    const QString text = all.isWarning() ? all.discript : QString();
    // Compared before the setter below overwrites the old text.
    const bool textChanged = text != m_showWarningString;
    setShowWarningString(text);
    updateWarningNeedStop();
    // Tells listeners when a second warning joins or one of several goes, where the flag itself
    // stays true. Coming last, it also reaches them with flag, text and need-stop state all up to
    // date, which the signal from setHasWarning above does not.
    if (textChanged)
        emit hasWarningChanged();
}

// Drops only the latch; warnings that still stand keep forbidding their actions.
void KWarningManager::handleResetWarning()
{
    QMutexLocker lock(&m_mutex);
    setHandleWarning(false);
    refresh();
}

bool KWarningManager::forbids(const WarningDiscript &w, int action)
{
    static const WarningDiscript::Bit bits[] = {
        WarningDiscript::NotAllowCut,        WarningDiscript::NotAllowLaser, WarningDiscript::NotAllowFollow,
        WarningDiscript::NotAllowReturnHome, WarningDiscript::NotAllowMove,  WarningDiscript::NotAllowXJog,
        WarningDiscript::NotAllowYJog,
    };
    // Must accept the same range as refusalText, or a refused action would be reported with an
    // empty text.
    if (action < 0 || action > 6)
        return false;
    return w.has(bits[action]);
}

// Returns true when the action may run. With isMsgBox false it is a silent query.
bool KWarningManager::allowAction(int action, bool isMsgBox)
{
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_hasWarning)
            return true;
        if (!forbids(combinedLocked(), action))
            return true;
        text = refusalText(action);
    }
    // Emitted after the lock taken here is released, with the text copied out beforehand.
    if (isMsgBox)
        emit notifyShowWarnBox(text);
    return false;
}

// Passes the text on as an ordinary line of the warning list; KWarningMonitor also calls it
// directly for start-up messages.
void KWarningManager::showWarnBox(QString str)
{
    emit warningLine(str, 0);
}
