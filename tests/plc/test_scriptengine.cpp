// Scripts on the script thread: a script that drives the simulated machine
// (moves, an output, a wait for an input, positions, the console, sleeps),
// the stop that ends its waits and sleeps, the error reports, results,
// queued runs one after the other, script parameters through dp, the run
// refusals of the list, and a blocking run asked for by the script thread
// itself (refused instead of waiting for itself).

#include <QElapsedTimer>
#include <QtTest>

#include "faparametermodel.h"
#include "kjavascriptexec.h"
#include "kjavascriptmanager.h"
#include "kplcmanager.h"
#include "motion/motiontestkit.h"
#include "scripttesthelpers.h"
#include "settings/kusersetting.h"

#include <limits>

using scripttest::Console;
using scripttest::writeScript;

namespace {

KJavaScriptManager *js() { return KJavaScriptManager::instance(); }

QStringList infosSince(int from)
{
    return motiontest::infos().mid(from);
}

} // namespace

class TestScriptEngine : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    Console *m_console = nullptr;

    // Runs text as the list's script "name" and waits until it has ended.
    bool runAndWait(const QString &name, const QByteArray &text, int ms = 20000)
    {
        const QString path = writeScript(QStringLiteral("javaScript/") + name + QStringLiteral(".js"), text);
        int row = js()->names().indexOf(name);
        if (row < 0) {
            js()->add(name, path, false);
            row = js()->names().indexOf(name);
        }
        const int before = m_console->ended();
        js()->run(row);
        return m_console->waitEnded(before + 1, ms);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(motiontest::startManager(m_sim, "card2=1"));
        KUserSetting::instance()->setSoftwareLimitation(false);
        scripttest::dataFolder();
        KPLCManager::instance()->init(nullptr);
        scripttest::startScripts({{QStringLiteral("motionManager"), KMotionManager::instance()},
                                  {QStringLiteral("plcManager"), KPLCManager::instance()},
                                  {QStringLiteral("javaScriptManager"), js()}});
        m_console = new Console;
    }

    void cleanupTestCase()
    {
        js()->deInit();
        delete m_console;
    }

    void init()
    {
        m_console->clear();
        motiontest::clearMessages();
    }

    // The script moves X and Y, switches output 3 on, waits for input 5,
    // which the test sets once the script says it waits, reads the
    // positions, logs and sleeps; the card log shows the moves and the
    // output, in the script's order.
    void drivesTheMachine()
    {
        KMotionManager *mm = KMotionManager::instance();
        m_sim.setInput("GPRIN1", 0);
        m_sim.clearLog();
        const QByteArray text = "motionManager.moveTo(motionManager.getXAxisNum(), 10);\n"
                                "motionManager.moveTo(motionManager.getYAxisNum(), 20);\n"
                                "motionManager.setOutputPinState(3, true);\n"
                                "javaScriptManager.log('waiting');\n"
                                "while (!motionManager.getInputPinState(5))\n"
                                "    javaScriptManager.sleep(50);\n"
                                "var x = motionManager.currentX, y = motionManager.currentY;\n"
                                "javaScriptManager.log('at ' + (typeof x) + ' ' + (typeof y));\n"
                                "javaScriptManager.jsSleep(100);\n"
                                "'done';\n";
        const QString path = writeScript(QStringLiteral("javaScript/machine.js"), text);
        js()->add(QStringLiteral("machine"), path, false);
        const int before = m_console->ended();
        js()->runName(QStringLiteral("machine"));
        QVERIFY(m_console->waitForLine(QStringLiteral("waiting")));
        QTest::qWait(200);
        QCOMPARE(m_console->ended(), before); // still waiting for the input
        QCOMPARE(m_sim.setInput("GPRIN1", 1 << 5), 0);
        QVERIFY(m_console->waitEnded(before + 1));
        m_sim.setInput("GPRIN1", 0);
        QVERIFY(m_console->lines().contains(QStringLiteral("at number number")));
        QCOMPARE(m_console->lines().last(), QStringLiteral("<b style=\"color:blue\">执行结果：</b>done"));

        const QStringList log = motiontest::withoutPolls(m_sim.commandLog());
        const QString xMove = QStringLiteral("#%1j=").arg(mm->getXAxisNum());
        const QString yMove = QStringLiteral("#%1j=").arg(mm->getYAxisNum());
        int ix = -1, iy = -1, iout = -1;
        for (int i = 0; i < log.size(); ++i) {
            if (ix < 0 && log.at(i).startsWith(xMove))
                ix = i;
            if (iy < 0 && log.at(i).startsWith(yMove))
                iy = i;
            if (iout < 0 && log.at(i).startsWith(QStringLiteral("*GPOUT1=")))
                iout = i;
        }
        QVERIFY2(ix >= 0 && iy > ix && iout > iy, qPrintable(log.join(QLatin1Char(' '))));
        const int word = log.at(iout).mid(8).toInt();
        QVERIFY(word & (1 << 3));
        mm->setOutputPinState(3, false);
    }

    // A stop (the window's stop button, the cutter's stop, the button
    // release) ends a wait or a sleep of the running script within one sleep
    // slice, the script ends without an error report, and the next run works.
    void stopEndsWaitsAndSleeps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("long sleep") << QByteArray("javaScriptManager.log('in');\njavaScriptManager.sleep(1e9);\n'after';");
        QTest::newRow("long jsSleep")
            << QByteArray("javaScriptManager.log('in');\njavaScriptManager.jsSleep(3600000);\n'after';");
        QTest::newRow("input wait")
            << QByteArray("javaScriptManager.log('in');\nwhile (!motionManager.getInputPinState(9))\n"
                          "    javaScriptManager.sleep(50);\n'after';");
        QTest::newRow("busy loop") << QByteArray("javaScriptManager.log('in');\nvar i = 0;\nwhile (true) { ++i; }");
    }

    void stopEndsWaitsAndSleeps()
    {
        QFETCH(QByteArray, text);
        m_sim.setInput("GPRIN1", 0);
        const QString path = writeScript(QStringLiteral("javaScript/wait.js"), text);
        int row = js()->names().indexOf(QStringLiteral("wait"));
        if (row < 0) {
            js()->add(QStringLiteral("wait"), path, false);
            row = js()->names().indexOf(QStringLiteral("wait"));
        }
        for (int round = 0; round < 2; ++round) {
            m_console->clear();
            motiontest::clearMessages();
            js()->run(row);
            QVERIFY(m_console->waitForLine(QStringLiteral("in")));
            QTest::qWait(120);
            QCOMPARE(m_console->ended(), 0);
            // measured from the stop to the end as the script thread saw it
            const qint64 stoppedAt = m_console->now();
            js()->abortExec();
            QVERIFY(waitFor([&] { return m_console->ended() == 1; }, 20000));
            const qint64 tookMs = (m_console->endedAt() - stoppedAt) / 1000000;
            QVERIFY2(tookMs < 100, qPrintable(QString::number(tookMs)));
            QCOMPARE(motiontest::infos(), QStringList{QStringLiteral("终止脚本运行！")});
            QCOMPARE(m_console->lines(), QStringList{QStringLiteral("in")});
            QCOMPARE(js()->currentState(), KJavaScriptManager::Stop);
        }
    }

    // Errors: the two log lines and the three console lines with the file
    // and line number; the thread goes on with the next script.
    void errorsAreReported_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax error on line 3")
            << QByteArray("var a = 1;\nvar b = 2;\nvar = ;\n") << 3 << "SyntaxError" << "Parse error";
        QTest::newRow("thrown error on line 2")
            << QByteArray("var a = 1;\nthrow new Error('boom');\n") << 2 << "Error" << "boom";
        QTest::newRow("unknown name on line 4")
            << QByteArray("\n\n\nnoSuchThing();\n") << 4 << "ReferenceError" << "Can't find variable: noSuchThing";
    }

    void errorsAreReported()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QVERIFY(runAndWait(QStringLiteral("faulty"), text));
        const QString file = QStringLiteral("javaScript/faulty.js");
        QCOMPARE(motiontest::infos(),
                 (QStringList{QStringLiteral("脚本%1第%2行执行错误：").arg(file).arg(line),
                              QStringLiteral("\t错误名：%1, 具体信息：%2").arg(name, message)}));
        QCOMPARE(m_console->lines(),
                 (QStringList{QStringLiteral("<b style=\"color:red\">脚本%1第%2行执行错误：</b>\n").arg(file).arg(line),
                              QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<b style=\"color:red\">错误名：</b>%1\n").arg(name),
                              QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<b style=\"color:red\">具体信息：</b>%1\n")
                                  .arg(message)}));
        m_console->clear();
        QVERIFY(runAndWait(QStringLiteral("after"), "1 + 1"));
        QCOMPARE(m_console->lines(), QStringList{QStringLiteral("<b style=\"color:blue\">执行结果：</b>2")});
    }

    // Results: a value is shown, undefined and declarations are not; dp
    // gives the parameter's text (a decimal stays a string) and the empty
    // string for an unknown name; hostile arguments to the sleeps return.
    void results_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        const QString r = QStringLiteral("<b style=\"color:blue\">执行结果：</b>");
        QTest::newRow("expression") << QByteArray("var a = 1;\na + 1;") << QStringList{r + "2"};
        QTest::newRow("declarations only") << QByteArray("var a = 1;\nfunction f() {}") << QStringList{};
        QTest::newRow("undefined") << QByteArray("undefined") << QStringList{};
        QTest::newRow("empty script") << QByteArray("") << QStringList{};
        QTest::newRow("decimal parameter") << QByteArray("typeof dp('speed') + ':' + dp('speed')")
                                           << QStringList{r + "string:12.50"};
        QTest::newRow("unknown parameter") << QByteArray("'[' + dp('nope') + ']'") << QStringList{r + "[]"};
        QTest::newRow("parameter without argument") << QByteArray("'[' + dp() + ']'") << QStringList{r + "[]"};
        QTest::newRow("log line") << QByteArray("javaScriptManager.log('hello');") << QStringList{"hello"};
        // the file dialogs belong to the window: a script gets no choice
        QTest::newRow("file dialogs") << QByteArray("'[' + javaScriptManager.openFileDialog() + ']' + "
                                                    "javaScriptManager.saveFileAs('x')")
                                      << QStringList{r + "[]false"};
        QTest::newRow("hostile sleeps")
            << QByteArray("javaScriptManager.sleep(NaN); javaScriptManager.sleep(-Infinity);"
                          "javaScriptManager.sleep(Infinity); javaScriptManager.jsSleep(NaN);"
                          "javaScriptManager.jsSleep(-5); javaScriptManager.jsSleep(40); 'slept'")
            << QStringList{r + "slept"};
    }

    void results()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        FaParameterModel *p = FaParameterModel::instance();
        if (p->getValue(QStringLiteral("speed")).isEmpty()) {
            p->add(QStringLiteral("speed"));
            p->setVarValue(p->rowCount() - 1, QStringLiteral("12.50"));
        }
        QVERIFY(runAndWait(QStringLiteral("result"), text));
        QCOMPARE(m_console->lines(), lines);
    }

    // Two queued runs evaluate one after the other, the running flag falling
    // between them.
    void queuedRunsOneAfterTheOther()
    {
        writeScript(QStringLiteral("javaScript/first.js"), "javaScriptManager.sleep(100); javaScriptManager.log('1');");
        writeScript(QStringLiteral("javaScript/second.js"), "javaScriptManager.log('2');");
        js()->add(QStringLiteral("first"), QStringLiteral("javaScript/first.js"), false);
        js()->add(QStringLiteral("second"), QStringLiteral("javaScript/second.js"), false);
        js()->runName(QStringLiteral("first"));
        js()->runName(QStringLiteral("second"));
        QVERIFY(m_console->waitEnded(2));
        QCOMPARE(m_console->lines(), (QStringList{"1", "2"}));
        QCOMPARE(m_console->runningChanges(), (QList<bool>{true, false, true, false}));
    }

    // A blocking run asked for by a script (directly, or through a hook
    // whose step runs a script) would wait for the script thread itself: it
    // is refused with a log line, and the asking script goes on.
    void blockingRunFromTheScriptThread_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("runName") << QByteArray("javaScriptManager.runName('inner', true); 'goes on'");
        QTest::newRow("run") << QByteArray("javaScriptManager.run(javaScriptManager.names.indexOf('inner'), true);"
                                           "'goes on'");
        QTest::newRow("hook with a script step") << QByteArray("plcManager.doProcess('程序退出时'); 'goes on'");
    }

    void blockingRunFromTheScriptThread()
    {
        QFETCH(QByteArray, text);
        writeScript(QStringLiteral("javaScript/inner.js"), "javaScriptManager.log('inner ran');");
        if (!js()->names().contains(QStringLiteral("inner")))
            js()->add(QStringLiteral("inner"), QStringLiteral("javaScript/inner.js"), false);
        KPLCManager *plc = KPLCManager::instance();
        CustomActionPtr step = plc->makeAction(QStringLiteral("javaScript脚本:inner"));
        QVERIFY(step);
        QVERIFY(plc->process(QStringLiteral("程序退出时")));
        plc->process(QStringLiteral("程序退出时"))->replaceEntries({step});
        QVERIFY(runAndWait(QStringLiteral("outer"), text, 20000));
        QCOMPARE(m_console->lines(), QStringList{QStringLiteral("<b style=\"color:blue\">执行结果：</b>goes on")});
        QVERIFY(motiontest::infos().contains(
            QStringLiteral("脚本文件 javaScript/inner.js执行失败（脚本中不能等待另一脚本结束）")));
        // not blocking, it runs after the asking script
        m_console->clear();
        QVERIFY(runAndWait(QStringLiteral("outer2"), "javaScriptManager.runName('inner', false);"));
        QVERIFY(m_console->waitForLine(QStringLiteral("inner ran")));
    }

    // A blocking run from another thread waits until the script has ended.
    void blockingRunWaits()
    {
        writeScript(QStringLiteral("javaScript/slow.js"), "javaScriptManager.sleep(150); javaScriptManager.log('slow');");
        js()->add(QStringLiteral("slow"), QStringLiteral("javaScript/slow.js"), false);
        js()->runName(QStringLiteral("slow"), true);
        QCOMPARE(m_console->lines(), QStringList{QStringLiteral("slow")});
    }

    // A hook step "javaScript脚本:"+name run from another thread waits for
    // its script; of two rows with the name, the upper one runs.
    void hookStepRunsTheScript()
    {
        writeScript(QStringLiteral("javaScript/upper.js"), "javaScriptManager.sleep(100); javaScriptManager.log('upper');");
        writeScript(QStringLiteral("javaScript/lower.js"), "javaScriptManager.log('lower');");
        js()->add(QStringLiteral("twice"), QStringLiteral("javaScript/upper.js"), false);
        js()->add(QStringLiteral("twice"), QStringLiteral("javaScript/lower.js"), false);
        KPLCManager *plc = KPLCManager::instance();
        plc->process(QStringLiteral("程序退出时"))->replaceEntries({plc->makeAction(QStringLiteral("javaScript脚本:twice"))});
        plc->doProcess(QStringLiteral("程序退出时"));
        QCOMPARE(m_console->lines(), QStringList{QStringLiteral("upper")});
        plc->process(QStringLiteral("程序退出时"))->replaceEntries({});
    }

    // The run refusals: no such row, no such name, a file that is not there,
    // and a file outside the script folder that the operator did not choose
    // (a script put its path in).
    void runRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byScript");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("no such row") << QString() << false << 10000 << "脚本执行失败（无此编号）";
        QTest::newRow("negative row") << QString() << false << -1 << "脚本执行失败（无此编号）";
        QTest::newRow("missing file") << "javaScript/none.js" << false << 0
                                      << "脚本文件 javaScript/none.js执行失败（未找到文件）";
        QTest::newRow("outside the folder, set by a script")
            << "outside.js" << true << 0 << "脚本文件 outside.js执行失败（不在脚本目录且未经选择）";
    }

    void runRefusals()
    {
        QFETCH(QString, path);
        QFETCH(bool, byScript);
        QFETCH(int, row);
        QFETCH(QString, line);
        writeScript(QStringLiteral("outside.js"), "javaScriptManager.log('outside ran');");
        if (!path.isEmpty()) {
            js()->add(QStringLiteral("refused"), QStringLiteral("javaScript/first.js"), false);
            row = js()->rowCount() - 1;
            if (byScript) {
                QVERIFY(runAndWait(QStringLiteral("setter"),
                                   QStringLiteral("javaScriptManager.setPath(%1, '%2');").arg(row).arg(path).toUtf8()));
                QCOMPARE(js()->paths().at(row), path);
            } else {
                js()->setPath(row, path);
            }
        }
        motiontest::clearMessages();
        m_console->clear();
        js()->run(row);
        QTest::qWait(100);
        QVERIFY2(motiontest::infos().contains(line), qPrintable(motiontest::infos().join('|')));
        QCOMPARE(m_console->ended(), 0);
        QVERIFY(m_console->lines().isEmpty());
        js()->erease(js()->names().indexOf(QStringLiteral("refused")));
    }

    void noSuchName()
    {
        js()->runName(QStringLiteral("不存在"));
        js()->runNamePressAndRelease(QStringLiteral("不存在"), true);
        QCOMPARE(motiontest::infos(), (QStringList{QStringLiteral("脚本 不存在执行失败（无此脚本名）"), QStringLiteral("脚本 不存在执行失败（无此脚本名）")}));
    }

    // An abort while nothing evaluates only resets the debugger state.
    void abortWhileIdle()
    {
        js()->setBreakPointType(KJavaScriptManager::StepOver);
        js()->setCurrentState(KJavaScriptManager::Interrupt);
        js()->abortExec();
        QCOMPARE(js()->breakPointType(), KJavaScriptManager::None);
        QCOMPARE(js()->currentState(), KJavaScriptManager::Stop);
        QVERIFY(motiontest::infos().isEmpty());
    }

    // A press-and-release row: the press starts the script with isPress
    // true; the release aborts it and starts it again with isPress false.
    void pressAndRelease()
    {
        writeScript(QStringLiteral("javaScript/pr.js"),
                    "javaScriptManager.log('press ' + isPress);\nif (isPress) javaScriptManager.sleep(1e9);");
        js()->add(QStringLiteral("pr"), QStringLiteral("javaScript/pr.js"), true);
        js()->setUsePressAndRelease(js()->rowCount() - 1, true);
        js()->runNamePressAndRelease(QStringLiteral("pr"), true);
        QVERIFY(m_console->waitForLine(QStringLiteral("press true")));
        js()->runNamePressAndRelease(QStringLiteral("pr"), false);
        QVERIFY(m_console->waitEnded(2));
        QCOMPARE(m_console->lines(), (QStringList{"press true", "press false"}));
    }
};

QTEST_MAIN(TestScriptEngine)
#include "test_scriptengine.moc"
