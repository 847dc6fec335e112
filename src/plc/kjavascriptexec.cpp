/*
 * Runs scripts in a QScriptEngine that lives on a thread of its own, with an agent that can stop a
 * script or hold it at a statement. run builds the engine, fills its global object and enters the
 * event loop, and runScript then evaluates one script and reports its result or error through the
 * manager. Before a statement executes, the agent checks for an abort and, under the debugger,
 * decides whether to hold. During a hold the script thread waits in a loop that also answers
 * console commands handed over under a mutex.
 */
#include "kjavascriptexec.h"

#include "faparametermodel.h"
#include "kjavascriptmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QScriptContext>
#include <QScriptContextInfo>

namespace {

KJavaScriptManager *manager() { return KJavaScriptManager::instance(); }

// Gives scripts the function dp(name), which looks up a parameter value. Called without an
// argument it looks up the text "undefined", as a missing argument reads as undefined.
QScriptValue dpFunction(QScriptContext *context, QScriptEngine *)
{
    return QScriptValue(FaParameterModel::instance()->getValue(context->argument(0).toString()));
}

// Longest wait before a waiting thread looks at its conditions again. A change of the manager's
// state does not wake the hold loop, so resuming may take up to this long.
const int kHoldPollMs = 50;

} // namespace

// ---- agent ----

FaJavaScriptDebugger::FaJavaScriptDebugger(KJavaScriptEngine *engine)
    : QScriptEngineAgent(engine)
    , m_engine(engine)
{
}

QStringList FaJavaScriptDebugger::heldBacktrace() const
{
    QMutexLocker lock(&m_mutex);
    return m_backtrace;
}

void FaJavaScriptDebugger::positionChange(qint64, int lineNumber, int)
{
    // A console command evaluated during a hold also passes through here. Without this return it
    // could meet a breakpoint and start a second hold inside the first.
    if (m_inCommand)
        return;
    // Stands before the debugging check so that scripts started without the debugger can be
    // aborted too.
    if (m_engine->abortRequested()) {
        m_engine->honourAbort();
        return;
    }
    if (!m_debugging)
        return;
    KJavaScriptManager *m = manager();
    const QList<int> breakPoints = m->breakPointList();
    if (m->currentState() == KJavaScriptManager::Stop) {
        m_engine->abortEvaluation(QScriptValue());
        return;
    }
    bool doHold = false;
    if (breakPoints.contains(lineNumber)) {
        m->setCurrentState(KJavaScriptManager::Interrupt);
        doHold = true;
    } else {
        const int type = m->breakPointType();
        const bool stepping = type == KJavaScriptManager::StepInto || type == KJavaScriptManager::StepOver
                              || type == KJavaScriptManager::StepOut;
        if (stepping)
            m->setCurrentState(KJavaScriptManager::Interrupt);
        if (m->currentState() == KJavaScriptManager::Interrupt) {
            if (type == KJavaScriptManager::StepInto) {
                m->setBreakPointType(KJavaScriptManager::None);
                doHold = true;
            } else if (type == KJavaScriptManager::StepOver || type == KJavaScriptManager::StepOut) {
                // Still deeper than the stored depth means inside a call that is to be stepped
                // past, so the script goes on with the step type kept for the next statement. With
                // a stored depth of 2, depth 3 runs on and depth 2 holds.
                if (m_engine->stackDepth() > m->currentStackIndex()) {
                    m->setCurrentState(KJavaScriptManager::DebugRunning);
                } else {
                    m->setBreakPointType(KJavaScriptManager::None);
                    m->setCurrentStackIndex(-1);
                    doHold = true;
                }
            } else {
                doHold = true; // an interrupt request
            }
        }
    }
    if (doHold)
        hold(lineNumber);
    // Asked again because the abort may be what ended the hold, and the statement must then not
    // execute.
    if (m_engine->abortRequested()) {
        m_engine->honourAbort();
        return;
    }
    QThread::yieldCurrentThread();
}

void FaJavaScriptDebugger::hold(int line)
{
    KJavaScriptManager *m = manager();
    QStringList trace;
    QScriptContext *context = m_engine->currentContext();
    if (context)
        trace = context->backtrace();
    {
        QMutexLocker lock(&m_mutex);
        m_backtrace = trace;
    }
    // Depth, backtrace and line are stored before m_holding is raised and the signal is sent, so
    // whoever reacts to either finds the values of this statement.
    m_heldDepth = m_engine->stackDepth();
    m->setCurrentPostion(line);
    m_holding = true;
    emit m->notifyInterrupt();
    while (m->currentState() == KJavaScriptManager::Interrupt && !m_engine->abortRequested()) {
        QMutexLocker lock(&m_mutex);
        if (!m_commandPending)
            m_wake.wait(&m_mutex, kHoldPollMs);
        if (m_commandPending) {
            // serveCommand takes the same mutex itself, so it has to be released first.
            lock.unlock();
            serveCommand();
        }
    }
    m_holding = false;
    // A command handed over just as the hold ended is answered as refused.
    QMutexLocker lock(&m_mutex);
    // Gives an undefined, empty result to a command still pending, because its sender would
    // otherwise go on waiting for m_commandDone.
    if (m_commandPending) {
        m_commandPending = false;
        m_commandDone = true;
        m_commandResult.clear();
        m_commandUndefined = true;
        m_wake.wakeAll();
    }
}

void FaJavaScriptDebugger::serveCommand()
{
    QString command;
    {
        QMutexLocker lock(&m_mutex);
        command = m_command;
    }
    bool undefinedResult = true;
    m_inCommand = true;
    // Evaluated without the mutex, so heldBacktrace stays usable from other threads while the
    // command runs. m_inCommand needs no lock because it is used on the script thread alone.
    const QString result = m_engine->evaluateCommand(command, &undefinedResult);
    m_inCommand = false;
    QMutexLocker lock(&m_mutex);
    m_commandPending = false;
    m_commandDone = true;
    m_commandResult = result;
    m_commandUndefined = undefinedResult;
    m_wake.wakeAll();
}

bool FaJavaScriptDebugger::commandWhileHeld(const QString &command, QString *result, bool *undefinedResult)
{
    if (!m_holding)
        return false;
    // There is one slot for a command and its result. The caller fills it, wakes the script thread
    // and blocks until hold or serveCommand has set m_commandDone.
    QMutexLocker lock(&m_mutex);
    m_command = command;
    m_commandPending = true;
    m_commandDone = false;
    m_wake.wakeAll();
    // The loop tests the flag itself, since both sides share one wait condition and a wake-up or
    // timeout alone does not mean the answer is there.
    while (!m_commandDone)
        m_wake.wait(&m_mutex, kHoldPollMs);
    *result = m_commandResult;
    *undefinedResult = m_commandUndefined;
    return true;
}

// ---- engine ----

KJavaScriptEngine::KJavaScriptEngine(QObject *parent)
    : QScriptEngine(parent)
{
    m_debugger = new FaJavaScriptDebugger(this);
    setAgent(m_debugger);
}

KJavaScriptEngine::~KJavaScriptEngine()
{
    // Detached first, so the engine has no agent to call while that object is being deleted.
    setAgent(nullptr);
    delete m_debugger;
}

void KJavaScriptEngine::setStoped(bool value)
{
    if (m_stoped.exchange(value) != value)
        emit stopedChanged();
}

bool KJavaScriptEngine::requestAbort()
{
    // m_evaluating is true during runScript alone, so a command run through runCommand is not
    // abortable here and gives false.
    if (!m_evaluating)
        return false;
    m_abortRequested = true;
    setStoped(true);
    return true;
}

void KJavaScriptEngine::honourAbort()
{
    if (isEvaluating())
        abortEvaluation(QScriptValue());
}

int KJavaScriptEngine::stackDepth() const
{
    int depth = 0;
    // The absolute number matters less than the difference: a function call made by the script
    // adds one, and its return takes it away again.
    for (QScriptContext *c = currentContext(); c; c = c->parentContext())
        ++depth;
    return depth;
}

QString KJavaScriptEngine::evaluateCommand(const QString &command, bool *undefinedResult)
{
    QScriptValue result;
    try {
        result = evaluate(command, QStringLiteral("command"), 1);
    } catch (...) {
        qInfo().noquote() << QStringLiteral("控制台命令执行异常：") + command;
        result = QScriptValue();
    }
    // A failed command must not leave its exception behind in the engine. Its text still reaches
    // the console, because the error value is the result.
    if (hasUncaughtException())
        clearExceptions();
    *undefinedResult = result.isUndefined();
    return result.toString();
}

QString KJavaScriptEngine::runCommand(const QString &command, bool *undefinedResult)
{
    return evaluateCommand(command, undefinedResult);
}

void KJavaScriptEngine::runDebugScript(const QString &contents, const QString &fileName)
{
    // The agent takes breakpoint and step decisions between these two calls, so a later plain
    // runScript is not held.
    m_debugger->setDebugging(true);
    runScript(contents, fileName);
    m_debugger->setDebugging(false);
}

void KJavaScriptEngine::runScript(const QString &contents, const QString &fileName)
{
    KJavaScriptManager *m = manager();
    // Cleared before m_evaluating is raised. In the other order an abort accepted right after the
    // raise would be wiped out.
    m_abortRequested = false;
    setStoped(false);
    m_evaluating = true;
    m->setIsScriptRunning(true);
    // Numbering starts at 1, which makes the lines given to the agent and in error reports match
    // the lines of the text.
    const QScriptValue result = evaluate(contents, fileName, 1);
    // Read before the flag is cleared further down. An aborted script is reported neither as an
    // error nor with a result.
    const bool aborted = m_abortRequested;
    m_evaluating = false;
    m->setIsScriptRunning(false);
    if (!aborted && result.isError()) {
        const QString line = QString::number(result.property(QStringLiteral("lineNumber")).toInt32());
        const QString name = result.property(QStringLiteral("name")).toString();
        const QString message = result.property(QStringLiteral("message")).toString();
        qInfo().noquote() << QStringLiteral("脚本") + fileName + QStringLiteral("第") + line + QStringLiteral("行")
                                 + QStringLiteral("执行错误：");
        qInfo().noquote() << QStringLiteral("\t错误名：") + name + QStringLiteral(", 具体信息：") + message;
        const QString red = QStringLiteral("<b style=\"color:red\">%1</b>");
        const QString indent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
        emit m->notifyLog(red.arg(QStringLiteral("脚本%1第%2行执行错误：").arg(fileName, line)) + QLatin1Char('\n'));
        emit m->notifyLog(indent + red.arg(QStringLiteral("错误名：")) + name + QLatin1Char('\n'));
        emit m->notifyLog(indent + red.arg(QStringLiteral("具体信息：")) + message + QLatin1Char('\n'));
    } else if (!aborted && result.isValid()) {
        const QString text = result.toVariant().toString();
        if (!text.isEmpty())
            emit m->notifyLog(QStringLiteral("<b style=\"color:blue\">执行结果：</b>") + text);
    }
    if (hasUncaughtException())
        clearExceptions();
    m_abortRequested = false;
    if (m->currentState() != KJavaScriptManager::Interrupt)
        m->setCurrentState(KJavaScriptManager::Stop);
    setStoped(true);
}

// ---- thread ----

KJavaScriptExec::KJavaScriptExec() = default;

KJavaScriptExec *KJavaScriptExec::instance()
{
    // Allocated and not deleted, so no QThread destructor runs at program exit, where destroying a
    // thread that is still running would be fatal.
    static KJavaScriptExec *exec = new KJavaScriptExec;
    return exec;
}

void KJavaScriptExec::startEngine()
{
    if (isRunning())
        return;
    m_startFlag = 1;
    start(QThread::InheritPriority);
    // Spins until run has set the flag to 0, which it does after publishing the engine, so
    // engine() is not null when this returns. The exchange puts 1 back, hence the final reset.
    while (m_startFlag.exchange(1) != 0)
        QThread::yieldCurrentThread();
    m_startFlag = 0;
}

void KJavaScriptExec::stopEngine()
{
    if (!isRunning())
        return;
    m_stopFlag = 1;
    // quit takes effect once control is back in the event loop, so wait lasts until a script being
    // evaluated has ended.
    quit();
    wait();
    while (m_stopFlag.exchange(1) != 0)
        QThread::yieldCurrentThread();
    m_stopFlag = 0;
}

void KJavaScriptExec::run()
{
    // Created here and not in the constructor so that it belongs to this thread, and queued calls
    // to its slots are carried out by exec below.
    auto *engine = new KJavaScriptEngine;
    engine->globalObject().setProperty(QStringLiteral("dp"), engine->newFunction(dpFunction, 1));
    for (const auto &global : manager()->scriptGlobals()) {
        if (global.second)
            engine->globalObject().setProperty(global.first, engine->newQObject(global.second));
    }
    m_engine = engine;
    m_startFlag = 0;
    exec();
    // Withdrawn before the deletion, so that engine() does not hand out a pointer to a destroyed
    // engine.
    m_engine = nullptr;
    delete engine;
    m_stopFlag = 0;
}
