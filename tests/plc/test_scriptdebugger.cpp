// The script debugger: breakpoints from the gutter's model hold a debugged
// script before the marked line, step into, over and out, the stack, console
// commands at the held statement and while idle, continue, interrupt, and an
// abort while held; the console refuses commands from a script.

#include <QtTest>

#include "fabreakpointmodel.h"
#include "kjavascriptexec.h"
#include "kjavascriptmanager.h"
#include "scripttesthelpers.h"

#include <QtGlobal>

using scripttest::Console;

namespace {

KJavaScriptManager *js() { return KJavaScriptManager::instance(); }

const QString kScript = QStringLiteral("function inner(a) {\n"        // 1
                                       "    var local = a * 2;\n"     // 2
                                       "    return local + 1;\n"      // 3
                                       "}\n"                          // 4
                                       "var x = 1;\n"                 // 5
                                       "var y = inner(x);\n"          // 6
                                       "var z = y + 1;\n"             // 7
                                       "javaScriptManager.log('end ' + z);\n"); // 8

} // namespace

class TestScriptDebugger : public QObject
{
    Q_OBJECT

    Console *m_console = nullptr;
    FaBreakPointModel m_breakPoints;

    // Sets the breakpoints as the gutter does (0-based rows) and hands the
    // list to the manager.
    void setBreakPoints(const QList<int> &rows)
    {
        m_breakPoints.setLineCount(kScript.count(QLatin1Char('\n')));
        for (int i = 0; i < m_breakPoints.rowCount(); ++i)
            m_breakPoints.setBreakPoint(i, rows.contains(i));
        js()->setBreakPointList(m_breakPoints.breakPointList());
    }

    static bool heldAt(int line)
    {
        KJavaScriptEngine *e = KJavaScriptExec::instance()->engine();
        return waitFor([&] {
            return js()->currentState() == KJavaScriptManager::Interrupt && e->debugger()->isHolding()
                   && js()->currentPostion() == line;
        }, 20000);
    }

    bool ended() const { return m_console->waitEnded(1); }

private slots:
    void initTestCase()
    {
        scripttest::startScripts({{QStringLiteral("javaScriptManager"), js()}});
        m_console = new Console;
    }

    void cleanupTestCase()
    {
        js()->deInit();
        delete m_console;
    }

    void init()
    {
        js()->stopExec();
        QVERIFY(scripttest::waitIdle());
        m_console->clear();
    }

    // A breakpoint on line 5 holds the script before line 5 runs; continue
    // runs it to its end.
    void breakPointHolds()
    {
        setBreakPoints({4});
        QCOMPARE(js()->breakPointList(), QList<int>{5});
        js()->debugExec(kScript, QStringLiteral("dbg.js"));
        QCOMPARE(js()->currentScript(), kScript);
        QCOMPARE(js()->currentScriptFile(), QStringLiteral("dbg.js"));
        QVERIFY(heldAt(5));
        js()->execCommand(QStringLiteral("typeof x"));
        QVERIFY(m_console->waitForLine(QStringLiteral("undefined")));
        QCOMPARE(m_console->ended(), 0);
        js()->debugContinue();
        QVERIFY(ended());
        QVERIFY(m_console->lines().contains(QStringLiteral("end 4")));
        QCOMPARE(js()->currentState(), KJavaScriptManager::Stop);
    }

    // From a hold on line 6 (a call) or inside the function: where each step
    // stops next.
    void steps_data()
    {
        QTest::addColumn<int>("breakRow");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("line");
        QTest::newRow("step into a call") << 5 << "into" << 2;
        QTest::newRow("step over a call") << 5 << "over" << 7;
        QTest::newRow("step over inside the function") << 1 << "over" << 3;
        QTest::newRow("step out of the function") << 1 << "out" << 7;
        QTest::newRow("step into a plain line") << 6 << "into" << 8;
    }

    void steps()
    {
        QFETCH(int, breakRow);
        QFETCH(QString, step);
        QFETCH(int, line);
        setBreakPoints({breakRow});
        js()->debugExec(kScript, QStringLiteral("dbg.js"));
        QVERIFY(heldAt(breakRow + 1));
        setBreakPoints({});
        if (step == QLatin1String("into"))
            js()->stepInto();
        else if (step == QLatin1String("over"))
            js()->stepOver();
        else
            js()->stepOut();
        QVERIFY(heldAt(line));
        js()->debugContinue();
        QVERIFY(ended());
        QVERIFY(m_console->lines().contains(QStringLiteral("end 4")));
    }

    // Held inside the function: the stack is one deeper than at the top, the
    // backtrace names the function first, and a console expression sees its
    // locals; one that gives undefined adds no line, one that throws gives
    // the error's text and leaves no exception behind.
    void stackAndConsole()
    {
        setBreakPoints({4});
        js()->debugExec(kScript, QStringLiteral("dbg.js"));
        QVERIFY(heldAt(5));
        const int top = js()->getStackSize();
        setBreakPoints({2});
        js()->debugContinue();
        QVERIFY(heldAt(3));
        QCOMPARE(js()->getStackSize(), top + 1);
        m_console->clear();
        js()->printStack();
        QVERIFY(!m_console->lines().isEmpty());
        QVERIFY2(m_console->lines().first().startsWith(QStringLiteral("inner")), qPrintable(m_console->lines().join('|')));
        m_console->clear();
        js()->execCommand(QStringLiteral("local * 10"));
        js()->execCommand(QStringLiteral("var unused = 1"));
        js()->execCommand(QStringLiteral("throw new Error('bad command')"));
        js()->execCommand(QStringLiteral("a + 1"));
        QCOMPARE(m_console->lines(), (QStringList{"20", "Error: bad command", "2"}));
        js()->debugContinue();
        QVERIFY(ended());
        QVERIFY(m_console->lines().contains(QStringLiteral("end 4")));
    }

    // Stop while held: the state is Stop, the script ends without an error
    // report, and the next debugged run holds again.
    void abortWhileHeld()
    {
        setBreakPoints({6});
        js()->debugExec(kScript, QStringLiteral("dbg.js"));
        QVERIFY(heldAt(7));
        js()->stopExec();
        QCOMPARE(js()->currentState(), KJavaScriptManager::Stop);
        QVERIFY(ended());
        QCOMPARE(m_console->lines(), QStringList());
        m_console->clear();
        js()->debugExec(kScript, QStringLiteral("dbg.js"));
        QVERIFY(heldAt(7));
        js()->debugContinue();
        QVERIFY(ended());
        QVERIFY(m_console->lines().contains(QStringLiteral("end 4")));
    }

    // Interrupt during a debugged run stops at the next statement.
    void interruptStopsAtTheNextStatement()
    {
        setBreakPoints({});
        const QString loop = QStringLiteral("var n = 0;\nwhile (true) {\n    ++n;\n    javaScriptManager.sleep(10);\n}\n");
        js()->debugExec(loop, QStringLiteral("loop.js"));
        QVERIFY(waitFor([] { return js()->isScriptRunning(); }, 20000));
        js()->interrupt();
        KJavaScriptEngine *e = KJavaScriptExec::instance()->engine();
        QVERIFY(waitFor([&] { return e->debugger()->isHolding(); }, 20000));
        QVERIFY(js()->currentPostion() >= 2 && js()->currentPostion() <= 4);
        js()->stopExec();
        QVERIFY(ended());
    }

    // A script run without the debugger is not held by breakpoints, and a
    // list-style run after a debugging session runs to its end.
    void plainRunsIgnoreBreakPoints()
    {
        setBreakPoints({4});
        js()->startExec(kScript, QStringLiteral("plain.js"));
        QVERIFY(ended());
        QVERIFY(m_console->lines().contains(QStringLiteral("end 4")));
        m_console->clear();
        emit js()->notifyJsExec(kScript, QStringLiteral("list.js"));
        QVERIFY(ended());
        QVERIFY(m_console->lines().contains(QStringLiteral("end 4")));
    }

    // The console while nothing runs evaluates in the engine; a script
    // cannot evaluate text through it; the slots do nothing in other states.
    void consoleWhileIdleAndFromScripts()
    {
        js()->execCommand(QStringLiteral("1 + 2"));
        QCOMPARE(m_console->lines(), QStringList{"3"});
        m_console->clear();
        js()->execCommand(QString());
        QCOMPARE(m_console->lines(), QStringList());
        js()->startExec(QStringLiteral("javaScriptManager.execCommand('javaScriptManager.log(\"evaluated\")'); 'x'"),
                        QStringLiteral("sneak.js"));
        QVERIFY(ended());
        QVERIFY(!m_console->lines().contains(QStringLiteral("evaluated")));
        // in Running no step slot acts
        js()->setCurrentState(KJavaScriptManager::Running);
        js()->stepInto();
        js()->debugContinue();
        QCOMPARE(js()->currentState(), KJavaScriptManager::Running);
        QCOMPARE(js()->breakPointType(), KJavaScriptManager::None);
        js()->stopExec();
    }

    // The gutter's model: rows per line, 1-based list, lines beyond a smaller
    // count stay in the list but answer false; hostile indices change nothing.
    void breakPointModel()
    {
        FaBreakPointModel m;
        QSignalSpy changed(&m, &FaBreakPointModel::breakPointListChanged);
        m.setLineCount(10);
        QCOMPARE(m.rowCount(), 10);
        m.setBreakPoint(8, true);
        m.setBreakPoint(2, true);
        m.setBreakPoint(2, true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(m.breakPointList(), (QList<int>{3, 9}));
        m.setLineCount(5);
        QCOMPARE(m.breakPointList(), (QList<int>{3, 9}));
        QVERIFY(!m.getBreakPoint(8));
        QVERIFY(m.getBreakPoint(2));
        QCOMPARE(m.data(m.index(2), FaBreakPointModel::IsBreakPointRole), QVariant(true));
        QCOMPARE(m.data(m.index(7), FaBreakPointModel::IsBreakPointRole), QVariant());
        for (int bad : {-1, 5, 1 << 30, INT_MIN, INT_MAX})
            m.setBreakPoint(bad, true);
        QCOMPARE(m.breakPointList(), (QList<int>{3, 9}));
        m.setLineCount(-4);
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.getBreakPoint(2));
    }
};

QTEST_MAIN(TestScriptDebugger)
#include "test_scriptdebugger.moc"
