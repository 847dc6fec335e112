// The automation step kinds on their own: defaults, files texts, descriptions,
// parameter reading, the loop scope and the steps that need no card.

#include <QtTest>

#include <thread>

#include "autoplctesthelpers.h"
#include "plctesthelpers.h"

namespace {
// Reads the step's parameters back from its own text. Text that is no JSON object gives an empty
// object, so a comparison with expected members then fails instead of crashing.
QJsonObject paramsOf(const AutoPLCActionPtr &s)
{
    return QJsonDocument::fromJson(s->encodeParam().toUtf8()).object();
}
// Builds the parameter text for decodeParam(). The map's values should be strings, since a step
// reads number members as empty text.
QString json(const QVariantMap &m)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(m)).toJson());
}
} // namespace

class TestAutoPlcSteps : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void unknownKey();
    void describe_data();
    void describe();
    void decodeParam_data();
    void decodeParam();
    void commonFields();
    void whileScope_data();
    void whileScope();
    void plainScope();
    void delayWithoutWait_data();
    void delayWithoutWait();
    void delayEndsOnStop();
    void waitInputLevelsWithoutInputs();
    void cutStepWithoutRunner();
};

// One row per kind with its key, class, parent flag, default parameters and default description.
// Saved programs refer to steps by key, so a changed key here means old files lose those steps.
void TestAutoPlcSteps::kinds_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("isParent");
    QTest::addColumn<QVariantMap>("defaults");
    QTest::addColumn<QString>("described");

    const auto row = [](const char *key, const char *cls, int parent, const QVariantMap &d, const QString &desc) {
        // The class name serves as row name because it is plain ASCII and stays readable in the
        // test output.
        QTest::newRow(cls) << QString::fromUtf8(key) << QString::fromLatin1(cls) << parent << d << desc;
    };
    row("输出口控制", "AutoPLC_OnOffOutput", 0, {{"number", "0"}, {"isOn", "1"}}, "(输出口: 0, 开关: 1)");
    row("打印字符", "AutoPLC_SpeedString", 0, {{"text", "你可以输入任何内容"}}, "(输出语句: 你可以输入任何内容)");
    row("跳转", "AutoPLC_Jmp", 0, {{"jmpLine", "0"}}, "(跳转到行数: 0)");
    // The loop is the only kind in this table with the parent flag set; the flag is what makes a
    // step added behind it go one level deeper.
    row("循环", "AutoPLC_While", 1, {{"text", "这是一个循环"}, {"time", "1"}}, "(输出: 这是一个循环, 次数: 1)");
    row("延时", "AutoPLC_DelayTime", 0, {{"timeMs", "1000"}}, "(延时时间: 1000ms)");
    // Shared by the waiting and the non-waiting move, which differ in key and class but not in
    // parameters or description. Axis 0 is shown as X.
    const QVariantMap axis{{"axisNum", "0"}, {"postion", "0"}, {"speed", "50"}, {"acc", "50"}};
    const QString axisText = "(轴号: X, 位置: 0mm, 速度: 50mm/s, 加速时间: 50ms)";
    row("单轴运动", "AutoPLC_SingleAxisMove", 0, axis, axisText);
    row("单轴运动(不等待)", "AutoPLC_SingleAxisMoveNoWait", 0, axis, axisText);
    // The two lists are JSON text inside a string value, so "[1]" has to be parsed a second time
    // after the parameters themselves.
    row("等待多个输入", "AutoPLC_WaitMuitInput", 0, {{"waitInputs", "[1]"}, {"waitAlwaysHighs", "[false]"}},
        "(等待输入口: 1 )");
    // The X1 cuts carry isDoVision and the X2 cuts have no parameters, yet both are described as
    // "()", so the description does not tell whether vision is on.
    row("切割X1Y1", "AutoPLC_CutX1Y1", 0, {{"isDoVision", "0"}}, "()");
    row("切割X2Y1", "AutoPLC_CutX2Y1", 0, {}, "()");
    row("切割X1Y2", "AutoPLC_CutX1Y2", 0, {{"isDoVision", "0"}}, "()");
    row("切割X2Y2", "AutoPLC_CutX2Y2", 0, {}, "()");
    row("等待Y1平台切割/裂片", "AutoPLC_WaitY1Platform", 0, {{"isWaitX1", "1"}}, "(是否等待X1: 1)");
    row("等待Y2平台切割/裂片", "AutoPLC_WaitY2Platform", 0, {{"isWaitX1", "1"}}, "(是否等待X1: 1)");
}

void TestAutoPlcSteps::kinds()
{
    QFETCH(QString, key);
    QFETCH(QString, className);
    QFETCH(int, isParent);
    QFETCH(QVariantMap, defaults);
    QFETCH(QString, described);

    QVERIFY(AutoPLCSteps::keys().contains(key));
    const AutoPLCActionPtr s = AutoPLCSteps::make(key);
    QVERIFY(s);
    QCOMPARE(s->key, key);
    QCOMPARE(s->name, key);
    QCOMPARE(s->className, className);
    QCOMPARE(s->userName, QString());
    QCOMPARE(s->deepth, 0);
    QCOMPARE(s->isParent, isParent);
    QCOMPARE(s->describe(), described);
    // A kind without parameters encodes to empty text, not to "{}".
    if (defaults.isEmpty()) {
        QCOMPARE(s->encodeParam(), QString());
    } else {
        QCOMPARE(paramsOf(s).toVariantMap(), defaults);
        // The layout is checked as well, line breaks and four-space indentation, because this text
        // goes into the program file unchanged.
        QVERIFY(s->encodeParam().endsWith(QLatin1Char('\n')));
        QVERIFY(s->encodeParam().contains(QStringLiteral("\n    \"")));
    }
    // Two steps of a kind are separate objects.
    const AutoPLCActionPtr other = AutoPLCSteps::make(key);
    // The factory must not hand out a shared instance, or naming one step would rename the other
    // steps of its kind.
    other->userName = QStringLiteral("x");
    QCOMPARE(s->userName, QString());
}

void TestAutoPlcSteps::unknownKey()
{
    QVERIFY(!AutoPLCSteps::make(QString()));
    QVERIFY(!AutoPLCSteps::make(QStringLiteral("切割X3Y1")));
    // toSet() drops repeated entries, so equal sizes mean that no key is listed twice.
    QCOMPARE(AutoPLCSteps::keys().size(), AutoPLCSteps::keys().toSet().size());
}

void TestAutoPlcSteps::describe_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("described");
    // Axis 5 is the last number with a name: 5 reads Z2, while 6 and -1 in the next rows give an
    // empty description without even the brackets.
    QTest::newRow("axis Z2") << "单轴运动" << QVariantMap{{"axisNum", "5"}, {"postion", "1.5"}, {"speed", "10"}, {"acc", "20"}}
                            << "(轴号: Z2, 位置: 1.5mm, 速度: 10mm/s, 加速时间: 20ms)";
    QTest::newRow("axis 6") << "单轴运动" << QVariantMap{{"axisNum", "6"}} << "";
    QTest::newRow("axis -1") << "单轴运动(不等待)" << QVariantMap{{"axisNum", "-1"}} << "";
    // "x" reads as 0 and so shows axis X. The members missing from the text are empty rather than
    // at their defaults, which leaves the units without numbers.
    QTest::newRow("axis not a number reads 0") << "单轴运动" << QVariantMap{{"axisNum", "x"}}
                                               << "(轴号: X, 位置: mm, 速度: mm/s, 加速时间: ms)";
    // A space follows each number, hence the one before the closing bracket.
    QTest::newRow("two inputs") << "等待多个输入" << QVariantMap{{"waitInputs", "[1, 22]"}} << "(等待输入口: 1 22 )";
    QTest::newRow("inputs not JSON") << "等待多个输入" << QVariantMap{{"waitInputs", "[1,"}} << "(等待输入口: )";
    QTest::newRow("empty inputs") << "等待多个输入" << QVariantMap{{"waitInputs", "[]"}} << "(等待输入口: )";
    QTest::newRow("output off") << "输出口控制" << QVariantMap{{"number", "7"}, {"isOn", "0"}} << "(输出口: 7, 开关: 0)";
    QTest::newRow("wait X2") << "等待Y2平台切割/裂片" << QVariantMap{{"isWaitX1", "0"}} << "(是否等待X1: 0)";
    QTest::newRow("endless loop") << "循环" << QVariantMap{{"text", "t"}, {"time", "-1"}} << "(输出: t, 次数: -1)";
}

void TestAutoPlcSteps::describe()
{
    QFETCH(QString, key);
    QFETCH(QVariantMap, params);
    QFETCH(QString, described);
    const AutoPLCActionPtr s = AutoPLCSteps::make(key);
    s->decodeParam(json(params));
    QCOMPARE(s->describe(), described);
}

// Broken text and a root that is no object empty the parameters and write a complaint; valid JSON
// with missing or mistyped members empties only those members and stays silent.
void TestAutoPlcSteps::decodeParam_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("expected"); // empty: the kind has no parameters
    QTest::addColumn<bool>("complains");
    QTest::newRow("not JSON") << "延时" << "{timeMs" << QVariantMap{{"timeMs", ""}} << true;
    QTest::newRow("empty text") << "打印字符" << "" << QVariantMap{{"text", ""}} << true;
    QTest::newRow("array, not object") << "跳转" << "[1]" << QVariantMap{{"jmpLine", ""}} << true;
    // 50 without quotes is valid JSON but no string, so it reads as empty text. A file written by
    // hand needs "50".
    QTest::newRow("number member is not text") << "延时" << "{\"timeMs\": 50}" << QVariantMap{{"timeMs", ""}} << false;
    QTest::newRow("missing member") << "输出口控制" << "{\"number\": \"3\"}"
                                    << QVariantMap{{"number", "3"}, {"isOn", ""}} << false;
    QTest::newRow("extra member dropped") << "延时" << "{\"timeMs\": \"40\", \"x\": \"1\"}"
                                          << QVariantMap{{"timeMs", "40"}} << false;
    // A kind without parameters never looks at the text, so even broken JSON gives no complaint.
    QTest::newRow("no parameters ignore text") << "切割X2Y1" << "{not json" << QVariantMap() << false;
}

void TestAutoPlcSteps::decodeParam()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, complains);
    const AutoPLCActionPtr s = AutoPLCSteps::make(key);
    // Created before decodeParam() so that the complaint is caught when it is written.
    MessageCatcher messages;
    s->decodeParam(text);
    QCOMPARE(messages.infos().join('|').contains(QStringLiteral("图形解析错误")), complains);
    if (expected.isEmpty())
        QCOMPARE(s->encodeParam(), QString());
    else
        QCOMPARE(paramsOf(s).toVariantMap(), expected);
}

void TestAutoPlcSteps::commonFields()
{
    const AutoPLCActionPtr s = AutoPLCSteps::make(QStringLiteral("循环"));
    s->userName = QStringLiteral("上料");
    s->deepth = 3;
    const QJsonObject o = s->encode();
    // The common fields do not include "ex": a step encodes its parameters separately. keys()
    // returns the names sorted, so the expected list is in alphabetical order.
    QCOMPARE(o.keys(), QStringList({"className", "deepth", "isParent", "key", "name", "userName"}));
    QCOMPARE(o.value("deepth").toInt(), 3);
    QCOMPARE(o.value("isParent").toInt(), 1);

    const AutoPLCActionPtr t = AutoPLCSteps::make(QStringLiteral("延时"));
    t->decodeParam(QStringLiteral("{\"timeMs\": \"40\"}"));
    // The delay step takes over the loop's key, name and depth but stays a delay object, which is
    // why timeMs can still be read below.
    t->decode(o);
    QCOMPARE(t->userName, QStringLiteral("上料"));
    QCOMPARE(t->deepth, 3);
    QCOMPARE(paramsOf(t).value("timeMs").toString(), QStringLiteral("40")); // decode leaves parameters
    // Fields that are missing are reset, not kept: the key becomes empty and the depth 0.
    t->decode(QJsonObject());
    QCOMPARE(t->key, QString());
    QCOMPARE(t->deepth, 0);
}

// "continues" says whether the body is entered at all, and "ends" lists the answers of isEnd()
// after each pass.
void TestAutoPlcSteps::whileScope_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("continues");
    QTest::addColumn<QList<bool>>("ends");
    // With 3 the first two passes end with "go on" and the third with "done", so the body runs
    // exactly three times.
    QTest::newRow("three passes") << "3" << true << QList<bool>{false, false, true};
    QTest::newRow("one pass") << "1" << true << QList<bool>{true};
    QTest::newRow("zero skips") << "0" << false << QList<bool>{};
    // "abc" reads as 0, so a mistyped count skips the loop instead of repeating it without end.
    QTest::newRow("not a number skips") << "abc" << false << QList<bool>{};
    // Fifty passes without an end stand for an endless loop, which cannot be run to its end in a
    // test.
    QList<bool> never;
    for (int i = 0; i < 50; ++i)
        never << false;
    QTest::newRow("negative repeats") << "-1" << true << never;
    // A counter that keeps going down from the lowest int would overflow, so this value has to
    // repeat like -1 does.
    QTest::newRow("lowest int repeats") << "-2147483648" << true << never;
}

void TestAutoPlcSteps::whileScope()
{
    QFETCH(QString, time);
    QFETCH(bool, continues);
    QFETCH(QList<bool>, ends);
    const AutoPLCActionPtr s = AutoPLCSteps::make(QStringLiteral("循环"));
    s->decodeParam(json({{"text", "t"}, {"time", time}}));
    const VMScopePtr scope = s->makeScope();
    // Asked before the first pass; where it is false the list of ends is empty and isEnd() is not
    // called.
    QCOMPARE(scope->isContinue(), continues);
    QList<bool> got;
    for (int i = 0; i < ends.size(); ++i)
        got << scope->isEnd();
    QCOMPARE(got, ends);
}

// A step that is no loop runs its block once: it is entered, and the first isEnd() already says
// done.
void TestAutoPlcSteps::plainScope()
{
    const VMScopePtr scope = AutoPLCSteps::make(QStringLiteral("打印字符"))->makeScope();
    QVERIFY(scope->isContinue());
    QVERIFY(scope->isEnd());
    // The cast gives null for another type, which shows that the plain step did not get the loop's
    // scope.
    QVERIFY(!dynamic_cast<AutoPLC_While::VMScope_WhileEnd *>(scope.data()));
}

// QString::toInt() gives 0 for the last four texts; "39.9" is no integer and is not cut down to
// 39.
void TestAutoPlcSteps::delayWithoutWait_data()
{
    QTest::addColumn<QString>("timeMs");
    QTest::newRow("19") << "19";
    QTest::newRow("0") << "0";
    QTest::newRow("negative") << "-500";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("past int") << "99999999999999";
    QTest::newRow("fraction") << "39.9";
}

void TestAutoPlcSteps::delayWithoutWait()
{
    QFETCH(QString, timeMs);
    const auto program = makeProgram({"0 D " + timeMs});
    AutoPLCVM vm;
    vm.program = program;
    const AutoPLCStopFlag stop{false};
    MessageCatcher messages;
    // Calls the step directly instead of through vm.run(), so the log holds the step's own line
    // without the line that closes a run.
    program.first()->doAction(vm, stop);
    // The line shows the text as entered, not the number read from it: "abc" gives "延时: abcms".
    QCOMPARE(runTrace(messages.infos()), QStringList{"延时: " + timeMs + "ms"});
}

void TestAutoPlcSteps::delayEndsOnStop()
{
    // 600000 ms are ten minutes, far beyond the ten seconds waited below, so only the stop flag
    // can end the step in time.
    const auto program = makeProgram({"0 D 600000"});
    AutoPLCVM vm;
    vm.program = program;
    AutoPLCStopFlag stop{false};
    MessageCatcher messages;
    std::atomic<bool> done{false};
    std::thread t([&] {
        program.first()->doAction(vm, stop);
        done = true;
    });
    // The flag may be set before the thread has reached the step or while it is waiting; the step
    // has to end in either case.
    stop = true;
    // The result is kept and checked only after join(): a failing QVERIFY returns from the
    // function, and destroying a std::thread that is still joinable ends the whole program.
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    t.join();
    QVERIFY(ended);
    QCOMPARE(messages.infos(), QStringList()); // a stopped step writes no line
}

void TestAutoPlcSteps::waitInputLevelsWithoutInputs()
{
    // More levels than inputs could never be met: the step is refused and
    // the run ends instead of waiting on pins nobody named.
    const auto program = makeProgram({"0 等待多个输入", "0 P after"});
    program.first()->decodeParam(json({{"waitInputs", "[]"}, {"waitAlwaysHighs", "[true]"}}));
    AutoPLCVM vm;
    vm.lineChanged = [](int) {};
    const AutoPLCStopFlag stop{false};
    MessageCatcher messages;
    bool threw = false;
    try {
        vm.run(program, stop);
    } catch (const QString &text) {
        // The refusal leaves run() as a thrown QString. A different text leaves the flag false, so
        // another error does not pass for this one.
        threw = text == QStringLiteral("等待输入未知错误");
    }
    QVERIFY(threw);
    // The step behind the refused one must not run, since the condition it relies on was never
    // met.
    QVERIFY(!runTrace(messages.infos()).contains("after"));
    QVERIFY(messages.infos().join('|').contains("等待输入未知错误"));

    // No levels at all: done at once.
    program.first()->decodeParam(json({{"waitInputs", "[]"}, {"waitAlwaysHighs", "[]"}}));
    MessageCatcher again;
    vm.run(program, stop);
    // The closing line appears only after a complete run. The same vm is used again here, so a run
    // that ended with an exception must not block the next one.
    QCOMPARE(runTrace(again.infos()), QStringList({"等待多个输入: (等待输入口: )", "after", "自动PLC执行完毕"}));
}

void TestAutoPlcSteps::cutStepWithoutRunner()
{
    // Removes the zone runner that cut steps work through, so that the cut has nothing to carry it
    // out.
    AutoPLCZoneRunner::setCurrent(nullptr);
    const auto program = makeProgram({"0 切割X1Y1", "0 P after"});
    AutoPLCVM vm;
    const AutoPLCStopFlag stop{false};
    bool threw = false;
    try {
        vm.run(program, stop);
    } catch (const QString &) {
        // Any QString counts, as the text does not matter here: the cut has to stop the run with
        // an error instead of passing as done.
        threw = true;
    }
    QVERIFY(threw);
}

QTEST_GUILESS_MAIN(TestAutoPlcSteps)
#include "test_autoplcsteps.moc"
