/*
 * Implements the steps of a user-made automatic program and the interpreter that runs them. A step
 * has a nesting depth, string parameters in parallel key and value lists, and a doAction that
 * drives the motion manager, the zone runner or the interpreter itself. AutoPLCVM::run walks the
 * flat step list, taking a rise in depth as the start of a block and a fall as its end, with a
 * stack of scopes for the open blocks. A jump rewrites the line and the scopes and sets jumped,
 * which tells run not to advance. The delay and the input wait poll the stop flag while they
 * sleep.
 */
#include "kautoplcaction.h"

#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <cmath>

namespace AutoPLCSteps {
QString tr(const char *text)
{
    return QCoreApplication::translate("KAutoPLCProcess", text);
}
} // namespace AutoPLCSteps

using AutoPLCSteps::tr;

namespace {

int toInt(const QString &text)
{
    // Text that is not a whole decimal number in int range counts as 0: " 12 " gives 12, while
    // "1.5" and "0x10" give 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// A JSON array from text; invalid text logs and gives an empty array.
QJsonArray parseArray(const QString &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Valid JSON with an object at the top also counts as an error here, since the callers need a
    // list.
    if (err.error != QJsonParseError::NoError || !doc.isArray()) {
        qInfo() << tr("图形解析错误");
        return QJsonArray();
    }
    return doc.array();
}

} // namespace

// ---- base ----

QJsonObject AutoPLCAction::encode() const
{
    // Parameters are not part of this object; encodeParam turns them into text of their own.
    QJsonObject o;
    o.insert(QStringLiteral("key"), key);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("className"), className);
    o.insert(QStringLiteral("userName"), userName);
    o.insert(QStringLiteral("deepth"), deepth);
    o.insert(QStringLiteral("isParent"), isParent);
    return o;
}

void AutoPLCAction::decode(const QJsonObject &obj)
{
    // A missing field reads as an empty string or 0, so an incomplete object overwrites what the
    // constructor set.
    key = obj.value(QStringLiteral("key")).toString();
    name = obj.value(QStringLiteral("name")).toString();
    className = obj.value(QStringLiteral("className")).toString();
    userName = obj.value(QStringLiteral("userName")).toString();
    deepth = obj.value(QStringLiteral("deepth")).toInt();
    isParent = obj.value(QStringLiteral("isParent")).toInt();
}

void AutoPLCAction::doAction(AutoPLCVM &, const AutoPLCStopFlag &) {}

QString AutoPLCAction::indent() const
{
    // Four spaces a level: depth 2 gives 8. The cap at 1000 levels keeps the product from
    // overflowing and the string at 4000 characters.
    return deepth > 0 ? QString(4 * std::min(deepth, 1000), QLatin1Char(' ')) : QString();
}

void AutoPLCAction::logDone(const QString &detail) const
{
    qInfo().noquote() << indent() + name + QStringLiteral(": ") + detail;
}

QString AutoPLCParamAction::param(const QString &k) const
{
    // Position i in paramKeys belongs to position i in paramValues, so the lists must keep the
    // same length and order. An unknown key gives an empty string, which paramInt and paramDouble
    // turn into 0.
    const int i = paramKeys.indexOf(k);
    return i >= 0 ? paramValues.at(i) : QString();
}

void AutoPLCParamAction::setParam(const QString &k, const QString &v)
{
    const int i = paramKeys.indexOf(k);
    if (i >= 0)
        paramValues[i] = v;
}

int AutoPLCParamAction::paramInt(const QString &k) const
{
    return toInt(param(k));
}

double AutoPLCParamAction::paramDouble(const QString &k) const
{
    bool ok = false;
    // Qt also accepts "nan" and "inf" as numbers, so the result can be non-finite; move() tests
    // for that before it commands an axis.
    const double v = param(k).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString AutoPLCParamAction::encodeParam() const
{
    if (paramKeys.isEmpty())
        return QString();
    QJsonObject o;
    for (int i = 0; i < paramKeys.size(); ++i)
        o.insert(paramKeys.at(i), paramValues.at(i));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

void AutoPLCParamAction::decodeParam(const QString &text)
{
    // A step without parameters is written as empty text, which is not valid JSON; returning here
    // avoids a false error in the log.
    if (paramKeys.isEmpty())
        return;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    QJsonObject o;
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        qInfo() << tr("图形解析错误");
    else
        o = doc.object();
    // The key list decides what is read, and unknown keys in the text are ignored. A key that is
    // missing, or whose value is not a string, becomes empty rather than keeping its default;
    // after invalid text this holds for the whole list.
    for (int i = 0; i < paramKeys.size(); ++i)
        paramValues[i] = o.value(paramKeys.at(i)).toString();
}

namespace {
// Common part of the step constructors. keys and defaults must have the same length, because
// param() uses the index of one in the other. key stays untranslated, as it identifies the step to
// make(); name is its translation at the time of construction.
template <typename T>
void setUp(T *s, const char *key, const char *cls, const QStringList &keys, const QStringList &defaults,
           int isParent = 0)
{
    s->key = QString::fromUtf8(key);
    s->name = tr(key);
    s->className = QString::fromLatin1(cls);
    s->isParent = isParent;
    s->paramKeys = keys;
    s->paramValues = defaults;
}
} // namespace

// ---- output ----

AutoPLC_OnOffOutput::AutoPLC_OnOffOutput()
{
    setUp(this, "输出口控制", "AutoPLC_OnOffOutput", {QStringLiteral("number"), QStringLiteral("isOn")},
          {QStringLiteral("0"), QStringLiteral("1")});
}

void AutoPLC_OnOffOutput::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    // Tested right before the switch, so a stop seen here leaves the output as it was.
    if (stoped.load())
        return;
    // Any isOn other than 0 switches on; text that is not a number counts as 0 and switches off.
    KMotionManager::instance()->setOutputPinState(paramInt(QStringLiteral("number")),
                                                  paramInt(QStringLiteral("isOn")) != 0);
    logDone(param(QStringLiteral("number")) + tr("号输出口，输出") + param(QStringLiteral("isOn")));
}

QString AutoPLC_OnOffOutput::describe() const
{
    return QStringLiteral("(%1: %2, %3: %4)")
        .arg(tr("输出口"), param(QStringLiteral("number")), tr("开关"), param(QStringLiteral("isOn")));
}

// ---- print ----

AutoPLC_SpeedString::AutoPLC_SpeedString()
{
    setUp(this, "打印字符", "AutoPLC_SpeedString", {QStringLiteral("text")}, {QStringLiteral("你可以输入任何内容")});
}

void AutoPLC_SpeedString::doAction(AutoPLCVM &, const AutoPLCStopFlag &)
{
    logDone(param(QStringLiteral("text")));
}

QString AutoPLC_SpeedString::describe() const
{
    return QStringLiteral("(%1: %2)").arg(tr("输出语句"), param(QStringLiteral("text")));
}

// ---- jump ----

AutoPLC_Jmp::AutoPLC_Jmp()
{
    setUp(this, "跳转", "AutoPLC_Jmp", {QStringLiteral("jmpLine")}, {QStringLiteral("0")});
}

void AutoPLC_Jmp::doAction(AutoPLCVM &vm, const AutoPLCStopFlag &)
{
    const int n = vm.program.size();
    // Target and current line are 0-based indexes into vm.program.
    const int t = paramInt(QStringLiteral("jmpLine"));
    const int c = vm.line;
    if (t < 0 || t >= n) {
        qInfo() << tr("跳转目标超过范围，请检查第") << c << tr("行跳转语句");
        vm.endRun();
        return;
    }
    // jumped stays false, so run() goes on to the next line instead of circling on this one.
    if (t == c) {
        qInfo().noquote() << indent() + name + tr("(忽略跳转到本行): ") + describe();
        return;
    }
    int m = INT_MAX;
    for (int i = std::min(c, t); i <= std::max(c, t); ++i)
        m = std::min(m, vm.program.at(i)->deepth);
    if (vm.program.at(t)->deepth > m) {
        qInfo() << tr("跳转目标应该在同作用域内，第") << c << tr("行跳转语句不符合规定");
        vm.endRun();
        return;
    }
    // Closes one scope for each level left, so the stack matches the target's depth. A jump within
    // one level closes none, and the loop around it keeps its count.
    for (int k = deepth - m; k > 0 && !vm.scopes.isEmpty(); --k)
        vm.scopes.removeLast();
    vm.jumped = true;
    vm.line = t;
    vm.tellLine();
    vm.scopeDepth = m;
    logDone(describe());
}

QString AutoPLC_Jmp::describe() const
{
    return QStringLiteral("(%1: %2)").arg(tr("跳转到行数"), param(QStringLiteral("jmpLine")));
}

// ---- loop ----

AutoPLC_While::AutoPLC_While()
{
    setUp(this, "循环", "AutoPLC_While", {QStringLiteral("text"), QStringLiteral("time")},
          {QStringLiteral("这是一个循环"), QStringLiteral("1")}, 1);
}

bool AutoPLC_While::VMScope_WhileEnd::isEnd()
{
    // Called at the end of a pass, it tests the count before lowering it. A time of 3 gives 3, 2,
    // 1 and ends after the third pass. A time of 0 or less does not come to 1, so the loop goes on
    // until a stop or a jump out of it. The test for INT_MIN keeps the countdown from overflowing.
    const int taken = remaining;
    if (remaining != INT_MIN)
        --remaining;
    return taken == 1;
}

void AutoPLC_While::VMScope_WhileEnd::loopBack(AutoPLCVM &vm)
{
    // startLine is the first step of the body, so the loop step itself is not executed again.
    vm.line = startLine;
    vm.tellLine();
}

void AutoPLC_While::doAction(AutoPLCVM &, const AutoPLCStopFlag &)
{
    // Logged once on entering the loop, not on each pass, because loopBack returns to the body.
    logDone(param(QStringLiteral("text")));
}

QString AutoPLC_While::describe() const
{
    return QStringLiteral("(%1: %2, %3: %4)")
        .arg(tr("输出"), param(QStringLiteral("text")), tr("次数"), param(QStringLiteral("time")));
}

VMScopePtr AutoPLC_While::makeScope() const
{
    // A new scope for each entry, so an inner loop starts with its full count on every pass of the
    // outer one.
    auto *s = new VMScope_WhileEnd;
    s->remaining = paramInt(QStringLiteral("time"));
    return VMScopePtr(s);
}

// ---- delay ----

AutoPLC_DelayTime::AutoPLC_DelayTime()
{
    setUp(this, "延时", "AutoPLC_DelayTime", {QStringLiteral("timeMs")}, {QStringLiteral("1000")});
}

void AutoPLC_DelayTime::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    // The delay is cut into 20 ms slices so that a stop is noticed between them. The division
    // drops the rest: 1000 gives 50 slices, 50 gives 2 (40 ms), and less than 20 gives none.
    const int n = static_cast<int>(paramInt(QStringLiteral("timeMs")) / 20.0);
    for (int i = 0; i < n; ++i) {
        if (stoped.load())
            return;
        QThread::msleep(20);
    }
    // Catches a stop during the last slice, so a delay that was cut short is not logged as done.
    if (n > 0 && stoped.load())
        return;
    logDone(param(QStringLiteral("timeMs")) + QStringLiteral("ms"));
}

QString AutoPLC_DelayTime::describe() const
{
    return QStringLiteral("(%1: %2ms)").arg(tr("延时时间"), param(QStringLiteral("timeMs")));
}

// ---- axis moves ----

namespace {
// Indexed by axisNum, so the order must match the cases of cardAxis.
const char *const kAxisLetters[] = {"X", "Y", "Z", "X2", "Y2", "Z2"};
}

AutoPLC_SingleAxisMove::AutoPLC_SingleAxisMove()
{
    // decodeParam looks parameters up by these exact spellings; a changed key would read stored
    // text as empty.
    setUp(this, "单轴运动", "AutoPLC_SingleAxisMove",
          {QStringLiteral("axisNum"), QStringLiteral("postion"), QStringLiteral("speed"), QStringLiteral("acc")},
          {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("50")});
}

AutoPLC_SingleAxisMoveNoWait::AutoPLC_SingleAxisMoveNoWait()
{
    // Replaces the identity alone; the parameters and their defaults stay as the base constructor
    // set them.
    key = QStringLiteral("单轴运动(不等待)");
    name = tr("单轴运动(不等待)");
    className = QStringLiteral("AutoPLC_SingleAxisMoveNoWait");
}

// Turns the program's axis choice, 0 to 5, into the motor number from the user settings; any other
// choice gives -1.
int AutoPLC_SingleAxisMove::cardAxis(int axisNum)
{
    KUserSetting *s = KUserSetting::instance();
    switch (axisNum) {
    case 0: return s->xAxisMainMoterNum();
    case 1: return s->yAxisMainMoterNum();
    case 2: return s->zAxisMainMoterNum();
    case 3: return s->xPlatformAxisMainMoterNum();
    case 4: return s->yPlatformAxisMainMoterNum();
    case 5: return s->zPlatformAxisMainMoterNum();
    default: return -1;
    }
}

void AutoPLC_SingleAxisMove::move(const AutoPLCStopFlag &stoped, bool wait)
{
    const int axisNum = paramInt(QStringLiteral("axisNum"));
    if (axisNum < 0 || axisNum > 5)
        return;
    const int axis = cardAxis(axisNum);
    const double pos = paramDouble(QStringLiteral("postion"));
    const double speed = paramDouble(QStringLiteral("speed"));
    const double acc = paramDouble(QStringLiteral("acc"));
    if (!std::isfinite(pos) || !std::isfinite(speed) || !std::isfinite(acc)) {
        qInfo() << tr("单轴运动参数不是有效数字");
        return;
    }
    KMotionManager *mm = KMotionManager::instance();
    // Speed and acceleration go out before moveTo, so that the move is started with them.
    mm->setAxisJogSpeed(axis, speed);
    // Axis 3 with acc 50 sends "I321=50.000000" and then "I322=50.000000".
    mm->getResponse(QString::asprintf("I%d21=%lf", axis, acc));
    mm->getResponse(QString::asprintf("I%d22=%lf", axis, acc));
    mm->moveTo(axis, pos, true);
    if (wait) {
        mm->waitAxis(axis, stoped, QString(), INT_MAX);
        // After a stop the axis is halted and no done line is logged. Without wait this part is
        // skipped, and the line below is logged as soon as the move has been commanded.
        if (stoped.load()) {
            mm->stopMoving(axis);
            return;
        }
    }
    logDone(QStringLiteral("%1: %2, %3: %4mm, %5: %6mm/s, %7: %8ms")
                .arg(tr("轴号"), QString::number(axis), tr("位置"), param(QStringLiteral("postion")), tr("速度"),
                     param(QStringLiteral("speed")), tr("加速时间"), param(QStringLiteral("acc"))));
}

void AutoPLC_SingleAxisMove::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    move(stoped, true);
}

void AutoPLC_SingleAxisMoveNoWait::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    move(stoped, false);
}

QString AutoPLC_SingleAxisMove::describe() const
{
    // Shows the letter of the axis choice, while the log line of move() shows the motor number
    // from the settings.
    const int axisNum = paramInt(QStringLiteral("axisNum"));
    if (axisNum < 0 || axisNum > 5)
        return QString();
    return QStringLiteral("(%1: %2, %3: %4mm, %5: %6mm/s, %7: %8ms)")
        .arg(tr("轴号"), QString::fromLatin1(kAxisLetters[axisNum]), tr("位置"), param(QStringLiteral("postion")),
             tr("速度"), param(QStringLiteral("speed")), tr("加速时间"), param(QStringLiteral("acc")));
}

// ---- input wait ----

AutoPLC_WaitMuitInput::AutoPLC_WaitMuitInput()
{
    setUp(this, "等待多个输入", "AutoPLC_WaitMuitInput", {QStringLiteral("waitInputs"), QStringLiteral("waitAlwaysHighs")},
          {QStringLiteral("[1]"), QStringLiteral("[false]")});
}

QList<int> AutoPLC_WaitMuitInput::inputs() const
{
    QList<int> out;
    // Numbers and numeric strings are both accepted: [3, "4"] gives 3 and 4.
    for (const QJsonValue &v : parseArray(param(QStringLiteral("waitInputs"))))
        out << (v.isString() ? toInt(v.toString()) : v.toInt());
    return out;
}

QList<bool> AutoPLC_WaitMuitInput::levels() const
{
    QList<bool> out;
    // A string counts as high only when it is exactly "true".
    for (const QJsonValue &v : parseArray(param(QStringLiteral("waitAlwaysHighs"))))
        out << (v.isString() ? v.toString() == QLatin1String("true") : v.toBool());
    return out;
}

void AutoPLC_WaitMuitInput::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    const QList<int> pins = inputs();
    const QList<bool> expected = levels();
    // Surplus pins are merely logged, since the wait runs over the levels: pins [1, 2] with levels
    // [true] waits for pin 1 alone. Surplus levels would index past the pins, so they throw. run()
    // does not catch the QString, which therefore passes on to its caller.
    if (pins.size() != expected.size()) {
        qInfo() << tr("等待输入未知错误");
        // Levels without an input could never be met: refuse the step and
        // end the run rather than wait on pins nobody named.
        if (expected.size() > pins.size())
            throw tr("等待输入未知错误");
    }
    KMotionManager *mm = KMotionManager::instance();
    for (;;) {
        if (stoped.load())
            return;
        bool met = true;
        // All levels must match within one pass over the pins; the first mismatch ends the pass.
        // With no levels the wait is met at once.
        for (int i = 0; i < expected.size() && met; ++i)
            met = mm->getInputPinState(pins.at(i)) == expected.at(i);
        if (met)
            break;
        // The inputs are read every 100 ms; a stop is seen within 10 ms.
        for (int slept = 0; slept < 100; slept += 10) {
            if (stoped.load())
                return;
            QThread::msleep(10);
        }
    }
    logDone(describe());
}

QString AutoPLC_WaitMuitInput::describe() const
{
    QString list;
    for (int p : inputs())
        list += QString::number(p) + QLatin1Char(' ');
    return QStringLiteral("(%1: %2)").arg(tr("等待输入口"), list);
}

// ---- zones ----

namespace {
QMutex &runnerMutex()
{
    static QMutex m;
    return m;
}
std::shared_ptr<AutoPLCZoneRunner> &runnerSlot()
{
    // Built on first use. setCurrent and current reach it under runnerMutex, as the returned
    // reference has no protection of its own.
    static std::shared_ptr<AutoPLCZoneRunner> r;
    return r;
}
} // namespace

void AutoPLCZoneRunner::setCurrent(std::shared_ptr<AutoPLCZoneRunner> runner)
{
    QMutexLocker lock(&runnerMutex());
    runnerSlot() = std::move(runner);
}

std::shared_ptr<AutoPLCZoneRunner> AutoPLCZoneRunner::current()
{
    QMutexLocker lock(&runnerMutex());
    // Returns a copy made under the lock, so a step keeps its runner alive during a long cut even
    // if setCurrent puts in another.
    return runnerSlot();
}

void AutoPLC_CutZone::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    if (stoped.load())
        return;
    const std::shared_ptr<AutoPLCZoneRunner> r = AutoPLCZoneRunner::current();
    // A cut without a runner throws and leaves run(), whereas AutoPLC_WaitPlatform just returns
    // and the program goes on.
    if (!r)
        throw tr("没有可用的切割执行者");
    // Vision is requested for head 0 alone, which is why the two head 1 steps have no isDoVision
    // parameter.
    const bool vision = head == 0 && paramInt(QStringLiteral("isDoVision")) != 0;
    r->cutZone(head, platform, vision, stoped);
}

AutoPLC_CutX1Y1::AutoPLC_CutX1Y1()
{
    setUp(this, "切割X1Y1", "AutoPLC_CutX1Y1", {QStringLiteral("isDoVision")}, {QStringLiteral("0")});
}
AutoPLC_CutX2Y1::AutoPLC_CutX2Y1()
{
    setUp(this, "切割X2Y1", "AutoPLC_CutX2Y1", {}, {});
    head = 1;
}
AutoPLC_CutX1Y2::AutoPLC_CutX1Y2()
{
    setUp(this, "切割X1Y2", "AutoPLC_CutX1Y2", {QStringLiteral("isDoVision")}, {QStringLiteral("0")});
    platform = 1;
}
AutoPLC_CutX2Y2::AutoPLC_CutX2Y2()
{
    setUp(this, "切割X2Y2", "AutoPLC_CutX2Y2", {}, {});
    head = 1;
    platform = 1;
}

void AutoPLC_WaitPlatform::doAction(AutoPLCVM &, const AutoPLCStopFlag &stoped)
{
    if (stoped.load())
        return;
    const std::shared_ptr<AutoPLCZoneRunner> r = AutoPLCZoneRunner::current();
    if (!r)
        return;
    // isWaitX1 picks the head: any value other than 0 waits for head 0, and 0 or unreadable text
    // waits for head 1.
    r->waitPlatform(platform, paramInt(QStringLiteral("isWaitX1")) != 0 ? 0 : 1, stoped);
}

QString AutoPLC_WaitPlatform::describe() const
{
    return QStringLiteral("(%1: %2)").arg(tr("是否等待X1"), param(QStringLiteral("isWaitX1")));
}

AutoPLC_WaitY1Platform::AutoPLC_WaitY1Platform()
{
    setUp(this, "等待Y1平台切割/裂片", "AutoPLC_WaitY1Platform", {QStringLiteral("isWaitX1")}, {QStringLiteral("1")});
}
AutoPLC_WaitY2Platform::AutoPLC_WaitY2Platform()
{
    setUp(this, "等待Y2平台切割/裂片", "AutoPLC_WaitY2Platform", {QStringLiteral("isWaitX1")}, {QStringLiteral("1")});
    platform = 1;
}

// ---- factories ----

namespace AutoPLCSteps {

namespace {
using Maker = std::function<AutoPLCAction *()>;
// The strings must equal the key that each constructor sets, or a step rebuilt from its stored key
// would not be found. The order here is the order keys() returns.
const QList<QPair<QString, Maker>> &table()
{
    static const QList<QPair<QString, Maker>> t = {
        {QStringLiteral("输出口控制"), [] { return new AutoPLC_OnOffOutput; }},
        {QStringLiteral("打印字符"), [] { return new AutoPLC_SpeedString; }},
        {QStringLiteral("跳转"), [] { return new AutoPLC_Jmp; }},
        {QStringLiteral("循环"), [] { return new AutoPLC_While; }},
        {QStringLiteral("延时"), [] { return new AutoPLC_DelayTime; }},
        {QStringLiteral("单轴运动"), [] { return new AutoPLC_SingleAxisMove; }},
        {QStringLiteral("单轴运动(不等待)"), [] { return new AutoPLC_SingleAxisMoveNoWait; }},
        {QStringLiteral("等待多个输入"), [] { return new AutoPLC_WaitMuitInput; }},
        {QStringLiteral("切割X1Y1"), [] { return new AutoPLC_CutX1Y1; }},
        {QStringLiteral("切割X2Y1"), [] { return new AutoPLC_CutX2Y1; }},
        {QStringLiteral("切割X1Y2"), [] { return new AutoPLC_CutX1Y2; }},
        {QStringLiteral("切割X2Y2"), [] { return new AutoPLC_CutX2Y2; }},
        {QStringLiteral("等待Y1平台切割/裂片"), [] { return new AutoPLC_WaitY1Platform; }},
        {QStringLiteral("等待Y2平台切割/裂片"), [] { return new AutoPLC_WaitY2Platform; }},
    };
    return t;
}
} // namespace

QStringList keys()
{
    QStringList k;
    for (const auto &e : table())
        k << e.first;
    return k;
}

AutoPLCActionPtr make(const QString &key)
{
    for (const auto &e : table())
        if (e.first == key)
            return AutoPLCActionPtr(e.second());
    // An unknown key gives a null pointer, which the caller has to test.
    return AutoPLCActionPtr();
}

} // namespace AutoPLCSteps

// ---- interpreter ----

void AutoPLCVM::tellLine()
{
    if (lineChanged)
        lineChanged(line);
    else
        qInfo() << line;
}

void AutoPLCVM::endRun()
{
    // run() ends through its range test, so kJumpErrorLine must lie outside any program. Depth 0
    // lets it leave without the message about a skipped block.
    jumped = true;
    line = kJumpErrorLine;
    tellLine();
    scopeDepth = 0;
}

void AutoPLCVM::run(const QList<AutoPLCActionPtr> &steps, const AutoPLCStopFlag &stoped, int startLine)
{
    // Kept as a member because a jump step reads the depths of other steps through the VM.
    program = steps;
    scopes.clear();
    scopeDepth = 0;
    // Depth is counted from scopeDepth 0, so a first step that is indented would have no block to
    // belong to. An empty program passes and ends at the range test.
    if (!program.isEmpty() && program.first()->deepth != 0) {
        qInfo() << tr("自动PLC第一个元素必须顶格");
        return;
    }
    line = startLine;
    tellLine();
    for (;;) {
        // Cleared on every pass, so that it reports on the step executed in this pass alone.
        jumped = false;
        const int n = program.size();
        if (stoped.load())
            break;
        if (line >= n || line < 0) {
            if (scopeDepth <= 0)
                break;
            // A block was skipped at the end of the program while enclosing
            // blocks are open: there is no step to go on with.
            qInfo() << tr("自动PLC跳过的块之后没有同级的步骤，请检查程序");
            break;
        }
        const AutoPLCActionPtr step = program.at(line);
        // The end of the program counts as depth 0, which closes the blocks still open there.
        const int nextDepth = line + 1 < n ? program.at(line + 1)->deepth : 0;
        // The next step is on the same level, so this one opens and closes nothing. A loop step
        // without a body also lands here and runs once.
        if (nextDepth == scopeDepth) {
            step->doAction(*this, stoped);
            if (!jumped) {
                ++line;
                tellLine();
            }
            continue;
        }
        if (nextDepth < scopeDepth) {
            if (step->deepth == scopeDepth) {
                step->doAction(*this, stoped);
                if (jumped)
                    continue;
            }
            if (scopes.isEmpty()) {
                // Depths fell without a block open (a hand-made file): the
                // step has run, go on.
                scopeDepth = nextDepth;
                ++line;
                tellLine();
                continue;
            }
            VMScopePtr scope = scopes.last();
            if (scope->isEnd()) {
                scopes.removeLast();
                --scopeDepth;
                // Advance only when all blocks that close here are closed; otherwise the same line
                // comes round again for the next outer scope.
                if (scopeDepth == nextDepth) {
                    ++line;
                    tellLine();
                }
            } else {
                // The scope stays on the stack and scopeDepth is unchanged, since the next pass is
                // still inside the block.
                scope->loopBack(*this);
            }
            continue;
        }
        // One step can open one block, so a rise from 0 to 2 would leave a level without a scope.
        if (nextDepth > scopeDepth + 1) {
            qInfo() << tr("自动PLC父子元素间隔必须在一个之内");
            break;
        }
        VMScopePtr scope = step->makeScope();
        step->doAction(*this, stoped);
        // A step that jumped has set line and scopes itself; the new scope is dropped before it
        // reaches the stack.
        if (jumped)
            continue;
        // The body starts on the line after the step that opens it; loopBack returns there.
        scope->startLine = line + 1;
        if (scope->isContinue()) {
            scope->enter();
            scopes.append(scope);
            ++scopeDepth;
            ++line;
            tellLine();
        } else {
            // The block is not entered: go on at the next step of this level. If there is none,
            // line becomes INT_MAX and the range test ends the run on the next pass.
            int next = INT_MAX;
            for (int i = line + 1; i < n; ++i)
                if (program.at(i)->deepth == scopeDepth) {
                    next = i;
                    break;
                }
            line = next;
            tellLine();
        }
    }
    // Reached after a stop and after the errors that break out of the loop too, so this line alone
    // does not show that the program ran to its end.
    qInfo() << tr("自动PLC执行完毕");
}
