#pragma once

// The script thread: one thread with its own event loop and one script
// engine, which evaluates the run requests one at a time in arrival order.
//
// Every use of the engine happens on this thread: an abort asked from
// another thread is a flag that the engine acts on at the next statement
// (or at once in a sleep), and the debugger console's commands are handed to
// the thread (to the agent while a script is held, to the event loop while
// none runs).

#include <QMutex>
#include <QScriptEngine>
#include <QScriptEngineAgent>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class KJavaScriptEngine;

// The agent that sees every statement of the engine. It ends a script whose
// abort was asked for, and, for a script started under the debugger, takes
// the breakpoint and step decisions and holds the script while the state is
// Interrupt.
class FaJavaScriptDebugger : public QScriptEngineAgent
{
public:
    explicit FaJavaScriptDebugger(KJavaScriptEngine *engine);

    void positionChange(qint64 scriptId, int lineNumber, int columnNumber) override;

    // Debugger decisions for the script being evaluated.
    void setDebugging(bool on) { m_debugging = on; }
    bool debugging() const { return m_debugging; }

    // While a script is held: the depth and backtrace of the held statement.
    bool isHolding() const { return m_holding; }
    int heldDepth() const { return m_heldDepth; }
    QStringList heldBacktrace() const;

    // Evaluates a console command at the held statement (script thread);
    // from another thread: hands it over and waits for the result. False
    // when no script is held.
    bool commandWhileHeld(const QString &command, QString *result, bool *undefinedResult);

private:
    void hold(int line);
    void serveCommand();

    KJavaScriptEngine *m_engine;
    std::atomic<bool> m_debugging{false};
    std::atomic<bool> m_holding{false};
    std::atomic<int> m_heldDepth{0};
    bool m_inCommand = false;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QStringList m_backtrace;
    bool m_commandPending = false;
    bool m_commandDone = false;
    QString m_command;
    QString m_commandResult;
    bool m_commandUndefined = true;
};

class KJavaScriptEngine : public QScriptEngine
{
    Q_OBJECT
    Q_PROPERTY(bool stoped READ stoped WRITE setStoped NOTIFY stopedChanged)
public:
    explicit KJavaScriptEngine(QObject *parent = nullptr);
    ~KJavaScriptEngine() override;

    bool stoped() const { return m_stoped; }
    void setStoped(bool value);

    // Any thread: whether a script evaluates now.
    bool busy() const { return m_evaluating; }
    // Any thread: the evaluating script ends at its next statement (or at
    // once from a sleep). False when none evaluates.
    bool requestAbort();
    // Script thread: ends the evaluation when an abort was asked for.
    void honourAbort();
    bool abortRequested() const { return m_abortRequested; }

    FaJavaScriptDebugger *debugger() const { return m_debugger; }

    // Evaluates a console command in the engine's current context (script
    // thread): the text of the result, undefined reported apart.
    QString evaluateCommand(const QString &command, bool *undefinedResult);

    // The number of contexts from the current one up through its parents.
    int stackDepth() const;

public slots:
    void runScript(const QString &contents, const QString &fileName);
    // As runScript, under the debugger.
    void runDebugScript(const QString &contents, const QString &fileName);
    // For the console while no script runs.
    QString runCommand(const QString &command, bool *undefinedResult);

signals:
    void stopedChanged();

private:
    FaJavaScriptDebugger *m_debugger = nullptr;
    std::atomic<bool> m_stoped{true};
    std::atomic<bool> m_evaluating{false};
    std::atomic<bool> m_abortRequested{false};
};

class KJavaScriptExec : public QThread
{
    Q_OBJECT
public:
    static KJavaScriptExec *instance();

    // Starts the thread and returns once the engine is ready.
    void startEngine();
    // Ends the event loop and waits until the engine is gone.
    void stopEngine();

    // The engine while the thread runs, else null.
    KJavaScriptEngine *engine() const { return m_engine; }

protected:
    void run() override;

private:
    KJavaScriptExec();
    std::atomic<int> m_startFlag{0};
    std::atomic<int> m_stopFlag{0};
    std::atomic<KJavaScriptEngine *> m_engine{nullptr};
};
