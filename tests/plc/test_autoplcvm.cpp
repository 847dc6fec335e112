// The automation interpreter: cycles, blocks, scopes, jumps, depth rules and
// stops; and the program list's normal and debug runs.

#include <QtTest>

#include <thread>

#include "autoplctesthelpers.h"
#include "kautoplcprocess.h"
#include "plctesthelpers.h"

namespace {
// Closing message of a run. The tables expect it last even after a jump error or a depth gap, but
// not when the first step is indented, and not when a debug run is stopped.
const QString kEnd = QStringLiteral("自动PLC执行完毕");

// Runs a program on its own thread and joins it when done.
class Runner
{
public:
    // The thread starts inside the initialiser list, so f may already be running before the
    // constructor returns. Whatever f captures by reference must be declared before the Runner.
    explicit Runner(std::function<void()> f)
        : m_thread([this, f] {
            f();
            // Set after f has returned, so a true flag means the whole run is over, including its
            // last messages.
            m_done = true;
        })
    {
    }
    // Blocks until f returns. Locals declared before the Runner are destroyed after it, so the
    // thread cannot outlive what it refers to.
    ~Runner() { m_thread.join(); }
    bool waitDone(int ms = 15000)
    {
        // qWaitFor keeps processing events on the test thread while it polls, so calls queued to
        // that thread are still delivered during the wait.
        return QTest::qWaitFor([this] { return m_done.load(); }, ms);
    }
    bool done() const { return m_done.load(); }

private:
    // Must stay declared before m_thread: members are initialised in declaration order, and the
    // thread writes this flag.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Loads a textual program into the process's own list, replacing what was there, so the same
// program notation serves the bare interpreter and the process.
void fill(KAutoPLCProcess &p, const QStringList &lines)
{
    p.eraseAll();
    for (const AutoPLCActionPtr &s : makeProgram(lines)) {
        p.add(s->key);
        p.sync(p.rowCount() - 1, s->encodeParam());
        // add is given only the key and sync only the encoded parameter, so the nesting depth is
        // copied straight onto the stored step.
        p.steps().last()->deepth = s->deepth;
    }
}
} // namespace

class TestAutoPlcVm : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void endlessLoopEndsOnStop();
    void lineChanges();
    void normalRun_data();
    void normalRun();
    void normalRunAlreadyStopped();
    void runKeepsItsCopy();
    void debugSingleStep();
    void debugStopAtGate();
    void debugStepTimeEndsOnStop();
};

// Each program line is "depth key parameter", and jump targets count lines from 0. The trace
// column lists the messages in the order they must appear.
void TestAutoPlcVm::run_data()
{
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<QStringList>("trace");

    QTest::newRow("empty") << QStringList() << QStringList{kEnd};
    QTest::newRow("plain steps") << QStringList{"0 P a", "0 P b"} << QStringList{"a", "b", kEnd};
    // The loop step reports itself once on entry, not on each pass: a count of 3 gives one loop
    // line and three times "a".
    QTest::newRow("loop three times")
        << QStringList{"0 W 3", "1 P a", "0 P b"} << QStringList{"循环: W", "a", "a", "a", "b", kEnd};
    QTest::newRow("loop of two steps")
        << QStringList{"0 W 2", "1 P a", "1 P b", "0 P c"} << QStringList{"循环: W", "a", "b", "a", "b", "c", kEnd};
    QTest::newRow("loop at the end")
        << QStringList{"0 P s", "0 W 2", "1 P a"} << QStringList{"s", "循环: W", "a", "a", kEnd};
    QTest::newRow("nested blocks end at one step")
        << QStringList{"0 W 1", "1 V 2", "2 P x", "0 P y"} << QStringList{"循环: W", "循环: V", "x", "x", "y", kEnd};
    // The inner loop is entered anew on each outer pass, so its line appears twice and "x" comes 2
    // * 2 = 4 times.
    QTest::newRow("nested loops twice")
        << QStringList{"0 W 2", "1 V 2", "2 P x", "0 P y"}
        << QStringList{"循环: W", "循环: V", "x", "x", "循环: V", "x", "x", "y", kEnd};
    QTest::newRow("loop zero skips")
        << QStringList{"0 W 0", "1 P a", "1 P b", "0 P c"} << QStringList{"循环: W", "c", kEnd};
    QTest::newRow("loop zero at the end") << QStringList{"0 W 0", "1 P a"} << QStringList{"循环: W", kEnd};
    QTest::newRow("inner loop zero skips")
        << QStringList{"0 W 2", "1 V 0", "2 P x", "1 P y", "0 P z"}
        << QStringList{"循环: W", "循环: V", "y", "循环: V", "y", "z", kEnd};
    QTest::newRow("block of a plain step runs once")
        << QStringList{"0 P a", "1 P b", "1 P c", "0 P d"} << QStringList{"a", "b", "c", "d", kEnd};
    QTest::newRow("first step not at top")
        << QStringList{"1 P a", "1 P b"} << QStringList{"自动PLC第一个元素必须顶格"};
    QTest::newRow("depth gap before the opening step runs")
        << QStringList{"0 P a", "2 P b"} << QStringList{"自动PLC父子元素间隔必须在一个之内", kEnd};
    QTest::newRow("depth gap after steps ran")
        << QStringList{"0 P a", "0 P b", "2 P c"} << QStringList{"a", "自动PLC父子元素间隔必须在一个之内", kEnd};
    QTest::newRow("jump forward")
        << QStringList{"0 J 2", "0 P skipped", "0 P c"} << QStringList{"跳转: (跳转到行数: 2)", "c", kEnd};
    QTest::newRow("jump out of a block closes it")
        << QStringList{"0 W 5", "1 P a", "1 J 3", "0 P b"} << QStringList{"循环: W", "a", "跳转: (跳转到行数: 3)", "b", kEnd};
    QTest::newRow("jump out of nested blocks")
        << QStringList{"0 W 5", "1 V 5", "2 J 3", "0 P b"}
        << QStringList{"循环: W", "循环: V", "跳转: (跳转到行数: 3)", "b", kEnd};
    QTest::newRow("jump back within a block")
        << QStringList{"0 W 1", "1 P a", "1 J 4", "1 J 1", "1 P e", "0 P z"}
        << QStringList{"循环: W", "a", "跳转: (跳转到行数: 4)", "e", "z", kEnd};
    QTest::newRow("jump to its own line")
        << QStringList{"0 J 0", "0 P a"} << QStringList{"跳转(忽略跳转到本行): (跳转到行数: 0)", "a", kEnd};
    QTest::newRow("jump past the end")
        << QStringList{"0 P a", "0 J 3", "0 P b"} << QStringList{"a", "跳转目标超过范围，请检查第 1 行跳转语句", kEnd};
    QTest::newRow("jump to a negative line")
        << QStringList{"0 J -1", "0 P b"} << QStringList{"跳转目标超过范围，请检查第 0 行跳转语句", kEnd};
    QTest::newRow("jump into a block")
        << QStringList{"0 J 2", "0 W 1", "1 P a"} << QStringList{"跳转目标应该在同作用域内，第 0 行跳转语句不符合规定", kEnd};
    QTest::newRow("jump across a shallower step")
        << QStringList{"0 W 1", "1 J 4", "0 P b", "0 W 1", "1 P c"}
        << QStringList{"循环: W", "跳转目标应该在同作用域内，第 1 行跳转语句不符合规定", kEnd};
    // A skipped block with nothing after it at its own level while an
    // enclosing block is open: refused, no step read past the end.
    QTest::newRow("skipped block at the end inside a block")
        << QStringList{"0 W 2", "1 V 0", "2 P x"}
        << QStringList{"循环: W", "循环: V", "自动PLC跳过的块之后没有同级的步骤，请检查程序", kEnd};
}

void TestAutoPlcVm::run()
{
    QFETCH(QStringList, program);
    QFETCH(QStringList, trace);
    AutoPLCVM vm;
    vm.lineChanged = [](int) {};
    const AutoPLCStopFlag stop{false};
    MessageCatcher messages;
    vm.run(makeProgram(program), stop);
    QCOMPARE(runTrace(messages.infos()), trace);
}

void TestAutoPlcVm::endlessLoopEndsOnStop()
{
    AutoPLCVM vm;
    AutoPLCStopFlag stop{false};
    int changes = 0;
    vm.lineChanged = [&](int) {
        // The callback raises the stop on the interpreter's own thread. With one change for the
        // loop line and then two per pass, 40 changes give about 20 times "a", well inside the
        // limits checked below.
        if (++changes == 40)
            stop = true;
    };
    MessageCatcher messages;
    vm.run(makeProgram({"0 W -1", "1 P a", "1 P b"}), stop);
    const QStringList trace = runTrace(messages.infos());
    QCOMPARE(trace.last(), kEnd);
    QVERIFY(trace.count("a") >= 10);
    QVERIFY(trace.count("a") <= 40);
}

void TestAutoPlcVm::lineChanges()
{
    AutoPLCVM vm;
    QList<int> lines;
    vm.lineChanged = [&](int l) { lines << l; };
    const AutoPLCStopFlag stop{false};
    MessageCatcher messages;
    vm.run(makeProgram({"0 W 2", "1 P a", "0 P b"}), stop);
    QCOMPARE(lines, (QList<int>{0, 1, 1, 2, 3}));
    lines.clear();
    vm.run(makeProgram({"0 P a", "0 J 5"}), stop);
    // A refused jump ends with kJumpErrorLine in place of the step count, which would be 2 here.
    QCOMPARE(lines, (QList<int>{0, 1, AutoPLCVM::kJumpErrorLine}));
}

void TestAutoPlcVm::normalRun_data()
{
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<int>("lastLine");
    QTest::newRow("empty") << QStringList() << 0;
    QTest::newRow("two steps") << QStringList{"0 P a", "0 P b"} << 2;
    QTest::newRow("bad jump") << QStringList{"0 J 9"} << AutoPLCVM::kJumpErrorLine;
}

void TestAutoPlcVm::normalRun()
{
    QFETCH(QStringList, program);
    QFETCH(int, lastLine);
    KAutoPLCProcess p(0);
    fill(p, program);
    QStringList names;
    connect(&p, &KAutoPLCProcess::currentDoActionNameChanged, [&] { names << p.currentDoActionName(); });
    MessageCatcher messages;
    p.doAction();
    QCOMPARE(p.dbgCurrentIndex(), lastLine);
    QCOMPARE(p.currentDoActionName(), QString());
    QCOMPARE(runTrace(messages.infos()).last(), kEnd);
    // Only the two-step row has this size. Both steps carry the same action name, so the name
    // changes once at the start and once more when it is cleared at the end.
    if (program.size() == 2)
        QCOMPARE(names, QStringList({"打印字符", ""}));
}

// With the stop raised beforehand, neither kind of run may print, move the index from its initial
// -1 or stay marked as running.
void TestAutoPlcVm::normalRunAlreadyStopped()
{
    KAutoPLCProcess p(0);
    fill(p, {"0 P a"});
    QSignalSpy index(&p, &KAutoPLCProcess::dbgCurrentIndexChanged);
    const AutoPLCStopFlag stop{true};
    MessageCatcher messages;
    p.doAction(stop);
    p.dbgDoAction(stop);
    QCOMPARE(messages.infos(), QStringList());
    QCOMPARE(index.count(), 0);
    QCOMPARE(p.dbgCurrentIndex(), -1);
    QVERIFY(!p.dbgIsRunning());
}

void TestAutoPlcVm::runKeepsItsCopy()
{
    KAutoPLCProcess p(0);
    fill(p, {"0 P a", "0 P b"});
    // Single stepping holds the run at its first step, which gives a fixed moment at which the
    // list can be emptied.
    p.setDbgIsSingleStep(true);
    p.setDbgStepTime(0);
    MessageCatcher messages;
    Runner r([&] { p.dbgDoAction(); });
    QVERIFY(QTest::qWaitFor([&] { return p.dbgIsRunning() && !p.currentDoActionName().isEmpty(); }, 10000));
    p.eraseAll(); // the editor changes the list; the run goes on with its copy
    p.setDbgIsContinue(true);
    // Continue is a flag, not a counter: setting it again before the first step has gone through
    // could release one step instead of two.
    QVERIFY(QTest::qWaitFor([&] { return runTrace(messages.infos()).contains("a"); }, 10000));
    p.setDbgIsContinue(true);
    QVERIFY(r.waitDone());
    QCOMPARE(runTrace(messages.infos()), QStringList({"a", "b", kEnd}));
}

void TestAutoPlcVm::debugSingleStep()
{
    KAutoPLCProcess p(1);
    fill(p, {"0 P a", "0 P b"});
    p.setDbgIsSingleStep(true);
    p.setDbgStepTime(0);
    MessageCatcher messages;
    Runner r([&] { p.dbgDoAction(); });
    // The first step waits at the gate for the operator.
    QVERIFY(QTest::qWaitFor([&] { return p.dbgIsRunning() && p.currentDoActionName() == "打印字符"; }, 10000));
    QVERIFY(!p.dbgIsStop());
    QVERIFY(!p.dbgStepIsRunning());
    QCOMPARE(p.dbgCurrentIndex(), 0);
    QVERIFY(!runTrace(messages.infos()).contains("a"));
    p.setDbgIsContinue(true);
    // Waiting for the cleared flag as well as index 1 shows that the first continue has been used
    // up and the second step is held at the gate.
    QVERIFY(QTest::qWaitFor([&] { return p.dbgCurrentIndex() == 1 && !p.dbgIsContinue(); }, 10000));
    QVERIFY(runTrace(messages.infos()).contains("a"));
    QVERIFY(!runTrace(messages.infos()).contains("b"));
    p.setDbgIsContinue(true);
    QVERIFY(r.waitDone());
    QCOMPARE(runTrace(messages.infos()), QStringList({"a", "b", kEnd}));
    QVERIFY(!p.dbgIsRunning());
    QVERIFY(!p.dbgIsStop());
    QCOMPARE(p.dbgCurrentIndex(), 2);
    QCOMPARE(p.currentDoActionName(), QString());
}

void TestAutoPlcVm::debugStopAtGate()
{
    KAutoPLCProcess p(0);
    fill(p, {"0 W -1", "1 P a"});
    p.setDbgIsSingleStep(true);
    p.setDbgStepTime(0);
    MessageCatcher messages;
    Runner r([&] { p.dbgDoAction(); });
    QVERIFY(QTest::qWaitFor([&] { return p.dbgIsRunning() && !p.currentDoActionName().isEmpty(); }, 10000));
    p.setDbgIsStop(true);
    QVERIFY(r.waitDone());
    // The loop step itself was still waiting, so not even its loop line is printed, and a stopped
    // debug run gives this message in place of the closing one.
    QCOMPARE(runTrace(messages.infos()), QStringList{"运行中停止"});
    QVERIFY(p.dbgIsStop());
    QVERIFY(!p.dbgIsRunning());
}

void TestAutoPlcVm::debugStepTimeEndsOnStop()
{
    // A long pause before each step: the step waits for it, and a stop ends
    // the pause and the run without running the step.
    KAutoPLCProcess p(0);
    fill(p, {"0 P a"});
    // With single stepping off the run needs no continue, so what holds the step back here is the
    // pause alone.
    p.setDbgIsSingleStep(false);
    p.setDbgStepTime(600000);
    MessageCatcher messages;
    Runner r([&] { p.dbgDoAction(); });
    QVERIFY(QTest::qWaitFor([&] { return p.dbgIsRunning() && !p.currentDoActionName().isEmpty(); }, 10000));
    QVERIFY(!p.dbgStepIsRunning());
    p.setDbgIsStop(true);
    // waitDone gives up after 15000 ms, so this passes only if the stop cuts the pause short.
    QVERIFY(r.waitDone());
    QCOMPARE(runTrace(messages.infos()), QStringList{"运行中停止"});
}

QTEST_GUILESS_MAIN(TestAutoPlcVm)
#include "test_autoplcvm.moc"
