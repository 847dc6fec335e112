/*
 * Holds the tree of process hooks and the catalogue of actions they are filled from, runs a hook
 * by name, and reads and writes the step lists as JSON. instance() builds the tree before a caller
 * gets the manager; init then publishes the nodes to QML and loads the lists. doProcess runs a
 * hook on the calling thread, while postProcess queues it for one worker thread. While a thread
 * has a JobFrame, stepsFor gives it the lists pinned at the frame's start instead of the live
 * ones. Loading refuses lists through which a hook would reach itself.
 */
#include "kplcmanager.h"

#include "kplcactions.h"
#include "kplcrunstate.h"

#include "device/kdevicejournal.h"
#include "settings/kmessageservice.h"
#include "settings/ksavefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <exception>

namespace {

// A relative name, so it is looked up in the current directory of the process. The two names below
// start with ":/" and are read from Qt resources.
const char *const kWorkingFile = "temp.plcp";
const char *const kDefaultFile = ":/src/resource/default.plcp";
const char *const kRecoverFile = ":/src/resource/recover.plcp";
const char *const kBuiltInMissing = "默认的PLC过程文件不存在，请找官方修复";
const char *const kInputChangeHook = "GPIO输入变化";

// Per-thread run state: the frozen lists of the job frame and the hooks
// being run on this thread, innermost last.
struct ThreadRunState
{
    // Frames may nest on a thread; only the outermost one fills and clears the pinned lists.
    int frameDepth = 0;
    // The keys are plain addresses of tree nodes. They stay valid because the tree is built once
    // and kept by the manager.
    QHash<const CustomProcess *, CustomProcess::StepsPtr> pinned;
    // Used as a stack. Up to 16 nested hooks fit without a heap allocation.
    QVarLengthArray<const CustomProcess *, 16> running;
};

// Each thread has its own state, so no lock is needed, and a job frame on one thread does not
// change what a hook on another thread runs.
ThreadRunState &runState()
{
    thread_local ThreadRunState state;
    return state;
}

// While these are empty, loadFrom and saveTo show the Qt file dialogs.
KPLCManager::FileQuestion g_openQuestion;
KPLCManager::FileQuestion g_saveQuestion;

// The result is flat: a group is followed by its hooks. The position in it becomes the row in the
// model, and init pairs context names with nodes by that position.
QList<KPLCManager::NodeInfo> makeLayout()
{
    QList<KPLCManager::NodeInfo> nodes;
    QString group;
    auto addGroup = [&](const QString &name, const QString &context) {
        // The group name is remembered for the addHook calls that follow, so a group has to be
        // added before its hooks.
        group = name;
        nodes.append({name, context, true, QStringLiteral("root")});
    };
    auto addHook = [&](const QString &name, const QString &context) {
        nodes.append({name, context, false, group});
    };

    // The first text is the key of the node in the process map, the action catalogue and the saved
    // files, so it must be unique, and a renamed hook no longer finds its stored list. The second
    // text is only the QML property name.
    addGroup(QStringLiteral("切割流程"), QStringLiteral("group_cutPre"));
    addHook(QStringLiteral("切割流程进入"), QStringLiteral("ctmpcs_onEnterProcess"));
    addHook(QStringLiteral("循环开始"), QStringLiteral("ctmpcs_onLoopStart"));
    addHook(QStringLiteral("文件开始"), QStringLiteral("ctmpcs_onFileStart"));
    addHook(QStringLiteral("起始参数设置"), QStringLiteral("ctmpcs_onStartParam"));
    addHook(QStringLiteral("空移前"), QStringLiteral("ctmpcs_onJumpStart"));
    addHook(QStringLiteral("穿孔前"), QStringLiteral("ctmpcs_onPunchStart"));
    addHook(QStringLiteral("1级穿孔前"), QStringLiteral("ctmpcs_onPunch1"));
    addHook(QStringLiteral("2级穿孔前"), QStringLiteral("ctmpcs_onPunch2"));
    addHook(QStringLiteral("3级穿孔前"), QStringLiteral("ctmpcs_onPunch3"));
    addHook(QStringLiteral("1级停光吹气"), QStringLiteral("ctmpcs_onLaserOffAir1"));
    addHook(QStringLiteral("2级停光吹气"), QStringLiteral("ctmpcs_onLaserOffAir2"));
    addHook(QStringLiteral("3级停光吹气"), QStringLiteral("ctmpcs_onLaserOffAir3"));
    addHook(QStringLiteral("切割前设置参数"), QStringLiteral("ctmpcs_onCutStartParam"));
    addHook(QStringLiteral("切割前"), QStringLiteral("ctmpcs_onCutStart"));
    addHook(QStringLiteral("切割后设置参数"), QStringLiteral("ctmpcs_onCutEndParam"));
    addHook(QStringLiteral("结束参数设置"), QStringLiteral("ctmpcs_onEndParam"));
    addHook(QStringLiteral("文件结束（回零前）"), QStringLiteral("ctmpcs_onFileEnd_beforeGoZero"));
    addHook(QStringLiteral("文件结束并回零后"), QStringLiteral("ctmpcs_onFileEnd_afterGoZero"));
    addHook(QStringLiteral("循环结束"), QStringLiteral("ctmpcs_onLoopEnd"));
    addHook(QStringLiteral("切割流程退出"), QStringLiteral("ctmpcs_onExitProcess"));

    const struct
    {
        const char *stage;
        const char *context;
    } zoneHooks[] = {
        {"切割流程进入", "onEnterProcess"},   {"起始参数设置", "onStartParam"},
        {"空移前", "onJumpStart"},            {"切割前设置参数", "onCutStartParam"},
        {"切割前", "onCutStart"},             {"切割后设置参数", "onCutEndParam"},
        {"切割流程退出", "onExitProcess"},
    };
    // Four zones with seven stages give 28 hooks. Zone "X1Y1" with the row "空移前" becomes "X1Y1空移前"
    // with the context name "ctmpcs_X1Y1_onJumpStart".
    for (const char *zone : {"X1Y1", "X1Y2", "X2Y1", "X2Y2"}) {
        const QString z = QString::fromLatin1(zone);
        addGroup(z + QStringLiteral("切割流程"), QStringLiteral("group_%1_cutPre").arg(z));
        for (const auto &h : zoneHooks)
            addHook(z + QString::fromUtf8(h.stage), QStringLiteral("ctmpcs_%1_%2").arg(z, QLatin1String(h.context)));
    }

    addGroup(QStringLiteral("视觉流程"), QStringLiteral("group_vision"));
    addHook(QStringLiteral("视觉空移"), QStringLiteral("ctmpcs_onVisionJump"));
    addHook(QStringLiteral("视觉调焦"), QStringLiteral("ctmpcs_onVisionSetZ"));
    addHook(QStringLiteral("视觉识别前"), QStringLiteral("ctmpcs_onVisionDoBefore"));
    addHook(QStringLiteral("视觉识别失败"), QStringLiteral("ctmpcs_onVisionFailed"));
    addHook(QStringLiteral("视觉识别成功"), QStringLiteral("ctmpcs_onVisionSuccess"));

    addGroup(QStringLiteral("加工动作事件"), QStringLiteral("group_cutAciton"));
    addHook(QStringLiteral("停止"), QStringLiteral("ctmpcs_onStop"));
    addHook(QStringLiteral("暂停"), QStringLiteral("ctmpcs_onPause"));
    addHook(QStringLiteral("继续"), QStringLiteral("ctmpcs_onContinue"));
    addHook(QStringLiteral("走边框"), QStringLiteral("ctmpcs_onRunBoder"));
    addHook(QStringLiteral("模拟"), QStringLiteral("ctmpcs_onSimulate"));
    addHook(QStringLiteral("空走"), QStringLiteral("ctmpcs_onRunTrack"));
    addHook(QStringLiteral("断点定位"), QStringLiteral("ctmpcs_onBreakPointLocate"));
    addHook(QStringLiteral("断点继续"), QStringLiteral("ctmpcs_onBreakPointContinue"));
    addHook(QStringLiteral("前进"), QStringLiteral("ctmpcs_onFront"));
    addHook(QStringLiteral("后退"), QStringLiteral("ctmpcs_onBack"));
    addHook(QStringLiteral("回零"), QStringLiteral("ctmpcs_onGoZeor"));
    addHook(QStringLiteral("回零开始"), QStringLiteral("ctmpcs_onGoZeroStart"));
    addHook(QStringLiteral("回零成功结束"), QStringLiteral("ctmpcs_onGoZeroSucEnd"));
    addHook(QStringLiteral("回零中止结束"), QStringLiteral("ctmpcs_onGoZeroIntpEnd"));

    addGroup(QStringLiteral("监听事件"), QStringLiteral("group_eventListen"));
    addHook(QString::fromUtf8(kInputChangeHook), QStringLiteral("ctmpcs_onInputChange"));

    addGroup(QStringLiteral("报警事件"), QStringLiteral("group_warningEvent"));
    addHook(QStringLiteral("进入报警状态"), QStringLiteral("ctmpcs_onEnterWarning"));
    addHook(QStringLiteral("退出报警状态"), QStringLiteral("ctmpcs_onExitWarning"));

    addGroup(QStringLiteral("程序事件"), QStringLiteral("group_pro"));
    addHook(QStringLiteral("程序启动时"), QStringLiteral("ctmpcs_onProgStart"));
    addHook(QStringLiteral("程序启动时（圆管）"), QStringLiteral("ctmpcs_onProgStart_cube"));
    addHook(QStringLiteral("程序启动时（平面）"), QStringLiteral("ctmpcs_onProgStart_plate"));
    addHook(QStringLiteral("程序退出时"), QStringLiteral("ctmpcs_onProgEnd"));

    addGroup(QStringLiteral("双平台自动化事件"), QStringLiteral("group_doublePlatform"));
    addHook(QStringLiteral("进入双平台自动化"), QStringLiteral("ctmpcs_doublePlatform_enter"));
    addHook(QStringLiteral("退出双平台自动化"), QStringLiteral("ctmpcs_doublePlatform_exit"));
    const struct
    {
        const char *stage;
        const char *context;
    } platformHooks[] = {
        {"准备加工", "BeforeCut"}, {"加工完毕", "AfterCut"},   {"准备裂片", "BeforeLobe"},
        {"加工裂片", "AfterLobe"}, {"上料前", "BeforeLoad"},   {"上料后", "AfterLoad"},
        {"下料前", "BeforeUnLoad"}, {"下料后", "AfterUnLoad"},
    };
    // Two platforms with eight stages give 16 hooks, such as "平台A上料前" with the context name
    // "ctmpcs_platformA_BeforeLoad".
    for (const char *platform : {"A", "B"}) {
        for (const auto &h : platformHooks)
            addHook(QStringLiteral("平台") + QLatin1String(platform) + QString::fromUtf8(h.stage),
                    QStringLiteral("ctmpcs_platform%1_%2").arg(QLatin1String(platform), QLatin1String(h.context)));
    }

    addGroup(QStringLiteral("自定义过程"), QStringLiteral("group_customProc"));
    for (int n = 1; n <= 15; ++n)
        addHook(QStringLiteral("%1号自定义过程").arg(n), QStringLiteral("ctmpcs_customProc%1").arg(n));
    return nodes;
}

// Converted once, so that the comparison in doProcess does not build a new string for every hook
// run.
const QString &inputChangeHook()
{
    static const QString name = QString::fromUtf8(kInputChangeHook);
    return name;
}

// Taken from the static layout and not from the process map, so it can be asked before the tree is
// built. Group names are in the set too.
const QSet<QString> &stageNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const KPLCManager::NodeInfo &n : KPLCManager::treeLayout())
            set.insert(n.name);
        return set;
    }();
    return names;
}

} // namespace

namespace VxPlcRun {

CustomProcess::StepsPtr stepsFor(const CustomProcess *hook)
{
    const ThreadRunState &state = runState();
    if (state.frameDepth > 0) {
        // A hook that was not in the tree when the frame began has no pinned list and falls
        // through to its live one.
        const auto it = state.pinned.constFind(hook);
        if (it != state.pinned.constEnd())
            return it.value();
    }
    return hook->steps();
}

// Refuses a hook that is already running on this thread, whether it was entered directly or
// through other hooks. The same hook may run on another thread at the same time, since the stack
// is per thread.
Entered::Entered(const CustomProcess *hook)
{
    ThreadRunState &state = runState();
    m_ok = !std::any_of(state.running.cbegin(), state.running.cend(),
                        [hook](const CustomProcess *p) { return p == hook; });
    if (m_ok)
        state.running.append(hook);
}

// Takes the last entry without looking at it, so these objects must end in the reverse order of
// their creation and on the thread that created them. A refused entry added nothing and removes
// nothing.
Entered::~Entered()
{
    if (m_ok)
        runState().running.removeLast();
}

// Turns a stored list into steps in the same order. An element without a name is dropped, and a
// missing value or one that is no number reads as 0.
QList<CustomActionPtr> entriesFromJson(const QJsonArray &array)
{
    const KPLCManager *manager = KPLCManager::instance();
    QList<CustomActionPtr> entries;
    for (const QJsonValue &element : array) {
        const QJsonObject o = element.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const double value = o.value(QStringLiteral("value")).toDouble(0.0);
        if (name.isEmpty())
            continue;
        // For a hook's name this is the tree's own node, so several lists can share one hook. A
        // device action is a new object each time, which is why its value can be set per step.
        CustomActionPtr entry = manager->makeAction(name);
        if (entry) {
            // A hook entry is the hook itself; its value means nothing. A
            // script action keeps the value its factory gave it.
            if (!manager->hookOf(entry.get()) && !name.contains(QStringLiteral("javaScript脚本")))
                entry->param = value;
            entries.append(entry);
            continue;
        }
        // A name with no factory (a script not listed yet, an action of a
        // newer program) is kept as it was stored, so that the next save
        // writes it back unchanged; running it only says so.
        entries.append(makeCustomAction(
            name,
            [name](double) {
                qWarning().noquote() << QStringLiteral("   PLC动作：%1（未找到该动作，未执行）").arg(name);
            },
            false, value));
    }
    return entries;
}

} // namespace VxPlcRun

// ---------------------------------------------------------------------------

KPLCManager::JobFrame::JobFrame()
{
    ThreadRunState &state = runState();
    // With two nested frames the depth goes 0 to 1, which pins, then 1 to 2, which returns here.
    // On the way out 2 to 1 keeps the lists and 1 to 0 clears them.
    if (state.frameDepth++ > 0)
        return;
    // The job's own copy of every list, as it stands at the job's start.
    state.pinned.clear();
    // The pins go into the state of the thread that creates the frame, so the frame must be
    // created on the thread that runs the job's hooks.
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
        state.pinned.insert(p.get(), p->steps());
}

KPLCManager::JobFrame::~JobFrame()
{
    ThreadRunState &state = runState();
    if (--state.frameDepth == 0)
        state.pinned.clear();
}

bool KPLCManager::JobFrame::active()
{
    return runState().frameDepth > 0;
}

KPLCManager::KPLCManager(QObject *parent)
    : QAbstractListModel(parent)
{
    // processAt hands the editor a node
    qRegisterMetaType<CustomProcess *>();
    // The device actions enter the catalogue before the hooks, which buildTree adds later under
    // their own names.
    KPlcActions::registerDeviceActions([this](const QString &name, const ActionFactory &f) { registerAction(name, f); });
}

KPLCManager::~KPLCManager()
{
    closeRunner();
    // If the wait in closeRunner ran out, the thread is still running, and destroying a running
    // QThread aborts the program. Both objects are then left alone.
    if (m_runner && m_runner->isFinished()) {
        delete m_runnerContext;
        delete m_runner;
    }
}

// The built-in process files live in this library; a static library's
// resources are registered by hand.
static void registerBuiltInFiles()
{
    // The macro cannot be used inside a namespace, so this function has to stay outside of one.
    Q_INIT_RESOURCE(plcfiles);
}

KPLCManager *KPLCManager::instance()
{
    // The statics here are initialised once and in this order. A second thread that calls during
    // the first use waits until the tree is complete and moved.
    static KPLCManager manager;
    static const bool files = (registerBuiltInFiles(), true);
    Q_UNUSED(files);
    // The tree exists from the first use on, so a thread that runs a hook
    // before init (the polling thread's input hook) reads a finished map;
    // init publishes it and fills the lists.
    static const bool built = (manager.buildTree(), manager.moveToGuiThread(), true);
    Q_UNUSED(built);
    return &manager;
}

const QList<KPLCManager::NodeInfo> &KPLCManager::treeLayout()
{
    static const QList<NodeInfo> layout = makeLayout();
    return layout;
}

void KPLCManager::moveToGuiThread()
{
    // The manager and its nodes are models of the user interface: they live
    // in the GUI thread even when another thread used the manager first.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || thread() == app->thread())
        return;
    // An object can only be pushed away by the thread it lives in, so this has to run on the
    // thread that created the manager, as it does in instance().
    moveToThread(app->thread());
    for (const CustomProcessPtr &p : qAsConst(m_processList))
        p->moveToThread(app->thread());
}

void KPLCManager::buildTree()
{
    // Both instance() and init call this. A second build would append the hooks again and leave
    // the maps pointing at a mix of old and new nodes.
    if (!m_processList.isEmpty())
        return;
    beginResetModel();
    for (const NodeInfo &n : treeLayout()) {
        auto node = std::make_shared<CustomProcess>(n.name, n.isGroup, !n.isGroup, n.parentName);
        m_processList.append(node);
        m_processMap.insert(n.name, node);
        // Lets hookOf tell by address whether a step in a list is a hook.
        m_hookOfEntry.insert(node.get(), node.get());
        // The nodes live as long as the tree: QML never takes them over,
        // also not when an invokable hands one out.
        QQmlEngine::setObjectOwnership(node.get(), QQmlEngine::CppOwnership);
        // The tree's rows follow the nodes' folding.
        const int row = m_processList.size() - 1;
        // The row can be captured as a number because the list is only appended to, and only here.
        connect(node.get(), &CustomProcess::visibleChanged, this, [this, row] {
            const QModelIndex at = index(row);
            emit dataChanged(at, at, {VisibleRole});
        });
        // The catalogue holds the factory, and the weak pointer keeps it from owning the node as
        // well. Once the node is gone the factory returns null, like an unknown name.
        const std::weak_ptr<CustomProcess> weak = node;
        registerAction(n.name, [weak]() -> CustomActionPtr { return weak.lock(); });
    }
    endResetModel();
}

// Without an engine the lists are still loaded; only the QML properties are left out.
void KPLCManager::init(QQmlEngine *engine)
{
    buildTree();
    if (engine) {
        QQmlContext *context = engine->rootContext();
        const QList<NodeInfo> &layout = treeLayout();
        for (int i = 0; i < layout.size(); ++i)
            context->setContextProperty(layout.at(i).contextName, m_processList.at(i).get());
    }
    // Row 0 is the group "切割流程"; row 1 is its first hook, so a hook is selected at the start.
    setCurrentIndex(1);
    // The two loads fill separate sets of hooks, the fixed ones and then the editable ones. The
    // cycle check of the second therefore sees the lists of both.
    loadDefault();
    load();
}

void KPLCManager::deInit()
{
    // With an empty tree, saving would overwrite the working file with an empty object.
    if (!m_processList.isEmpty())
        save();
    closeRunner();
}

void KPLCManager::closeRunner()
{
    // The mutex stays locked during the wait below. A postProcess from another thread blocks until
    // then, finds the closed flag and posts nothing.
    QMutexLocker lock(&m_runnerMutex);
    // Set even when no runner was ever started, so that a late postProcess does not start one. A
    // second call is harmless: the thread has ended and the wait returns at once.
    m_runnerClosed = true;
    if (!m_runner)
        return;
    // What was posted before still runs; a hook waiting for an input ends
    // with the jobs, which shut-down has stopped.
    m_runner->quit();
    if (!m_runner->wait(10000))
        qWarning().noquote() << QStringLiteral("PLC过程线程未能在退出前结束");
}

void KPLCManager::doProcess(const QString &processName)
{
    // The device journal keeps the stages a job went through, also before
    // the tree is built (the journal is read after a fault and by tests).
    if (stageNames().contains(processName) && processName != inputChangeHook())
        KDeviceJournal::record(QStringLiteral("hook ") + processName);
    // A name that is not in the tree is ignored without a message.
    const auto it = m_processMap.constFind(processName);
    if (it == m_processMap.constEnd())
        return;
    CustomProcess *hook = it.value().get();
    if (JobFrame::active()) {
        // The job's frame catches a stop thrown by a wait and ends the job
        // with the machine made safe.
        hook->callback(0.0);
        return;
    }
    // No job frame on this thread (GUI, input polling, pool task, hook
    // runner): a stop or fault thrown by an action ends the hook here.
    try {
        // The waits throw their stop texts as QString, which is no std::exception, so that type
        // has its own handler. Steps after the one that threw are not run.
        hook->callback(0.0);
    } catch (const QString &text) {
        qWarning().noquote() << QStringLiteral("PLC过程 %1 中止：%2").arg(processName, text);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("PLC过程 %1 中止：%2").arg(processName, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("PLC过程 %1 中止：未知异常").arg(processName);
    }
}

void KPLCManager::postProcess(const QString &processName)
{
    // An unknown name returns before the runner thread is created for it.
    if (!m_processMap.contains(processName))
        return;
    QMutexLocker lock(&m_runnerMutex);
    if (m_runnerClosed)
        return;
    if (!m_runner) {
        m_runner = new QThread;
        m_runner->setObjectName(QStringLiteral("PLC hook runner"));
        // A queued call runs in the thread its context object lives in. This object is moved to
        // the runner, so posted hooks run there one after another, in the order of posting.
        m_runnerContext = new QObject;
        m_runnerContext->moveToThread(m_runner);
        m_runner->start();
    }
    // The name is captured by value, since the caller's string may be gone when the hook's turn
    // comes.
    QMetaObject::invokeMethod(
        m_runnerContext, [this, processName] { runPosted(processName); }, Qt::QueuedConnection);
}

// Runs on the runner thread. With no job frame there, doProcess catches what an action throws, so
// nothing escapes into the thread's event loop.
void KPLCManager::runPosted(const QString &processName)
{
    doProcess(processName);
}

bool KPLCManager::waitPosted(int timeoutMs)
{
    QMutexLocker lock(&m_runnerMutex);
    // No runner means that nothing was ever posted, so there is nothing to wait for.
    if (!m_runner)
        return true;
    // Shared with the queued call: after a time-out this function returns while the marker is
    // still waiting in the queue, and its release still needs a live semaphore.
    auto done = std::make_shared<QSemaphore>();
    // The marker goes to the end of the queue, so when it runs, every hook posted before it has
    // ended.
    QMetaObject::invokeMethod(
        m_runnerContext, [done] { done->release(); }, Qt::QueuedConnection);
    // Unlocked before the wait, so that a running hook or another thread can still post.
    lock.unlock();
    return done->tryAcquire(1, timeoutMs);
}

void KPLCManager::registerAction(const QString &name, const ActionFactory &factory)
{
    // An empty name or an empty factory is ignored. A name that is already known gets the new
    // factory.
    if (name.isEmpty() || !factory)
        return;
    m_actionCatalogue.insert(name, factory);
}

CustomActionPtr KPLCManager::makeAction(const QString &name) const
{
    const auto it = m_actionCatalogue.constFind(name);
    if (it == m_actionCatalogue.constEnd())
        return nullptr;
    // Null can mean an unknown name or a factory that had nothing to give; entriesFromJson treats
    // both alike.
    return it.value()();
}

CustomProcess *KPLCManager::hookOf(const CustomAction *entry) const
{
    return m_hookOfEntry.value(entry, nullptr);
}

// Answers whether hook would reach itself if entry stood in its list, by walking all hooks
// reachable from entry. If B's list holds A, then asking for hook A and entry B starts at B, finds
// A and returns true. A hook as its own entry is found in the first round. A plain device action
// cannot close a circle.
bool KPLCManager::wouldCycle(const CustomProcess *hook, const CustomAction *entry) const
{
    CustomProcess *start = hookOf(entry);
    if (!start || !hook)
        return false;
    QSet<const CustomProcess *> seen;
    QList<const CustomProcess *> todo{start};
    while (!todo.isEmpty()) {
        const CustomProcess *p = todo.takeLast();
        if (p == hook)
            return true;
        // Without this, a circle that does not contain hook would be walked for ever.
        if (seen.contains(p))
            continue;
        seen.insert(p);
        for (const CustomActionPtr &a : p->actionList()) {
            if (CustomProcess *inner = hookOf(a.get()))
                todo.append(inner);
        }
    }
    return false;
}

// Only names the hooks that lie on a circle and changes nothing. With C calling A, and A and B
// calling each other, the result is A and B; C merely leads into the circle and is not named.
QStringList KPLCManager::refuseCycles()
{
    QStringList names;
    for (const CustomProcessPtr &p : m_processList) {
        for (const CustomActionPtr &a : p->actionList()) {
            if (wouldCycle(p.get(), a.get())) {
                names.append(p->name);
                // One bad entry is enough, so each hook is named once.
                break;
            }
        }
    }
    return names;
}

void KPLCManager::setCurrentIndex(int value)
{
    // A value out of range is ignored, and an unchanged one emits no signal, which keeps a two-way
    // QML binding from echoing.
    if (m_currentIndex == value || value < 0 || value >= m_processList.size())
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

CustomProcess *KPLCManager::processAt(int row) const
{
    // The row may come from QML, where -1 commonly stands for no selection, so anything out of
    // range gives null.
    if (row < 0 || row >= m_processList.size())
        return nullptr;
    return m_processList.at(row).get();
}

void KPLCManager::flatGroup(const QString &groupName, bool isFlat)
{
    // Only a group folds: "root" (the groups' own parent) or a hook's name
    // would hide rows the tree has no arrow to bring back.
    const CustomProcessPtr group = m_processMap.value(groupName);
    if (!group || !group->isGroup())
        return;
    for (const CustomProcessPtr &p : qAsConst(m_processList)) {
        // The group's own flag changes along with those of its hooks, and each changed node
        // reports its row through the connection made in buildTree.
        if (p->name == groupName || p->parentName() == groupName)
            p->setVisible(isFlat);
    }
}

// --- process files -----------------------------------------------------------

bool KPLCManager::loadFile(const QString &path, bool fixedOnly, bool showError, const QString &message)
{
    QFile file(path);
    QByteArray bytes;
    // A process file holds a few kilobytes; anything near this size is not
    // one and is refused like a file that does not parse.
    constexpr qint64 largestFile = 64 * 1024 * 1024;
    // A file that cannot be opened or is too large leaves bytes empty. Empty input does not parse,
    // so all these cases end in the one refusal below.
    if (file.open(QIODevice::ReadOnly) && file.size() <= largestFile)
        bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // This return comes before any hook is touched, so a refused file leaves every list as it was.
    if (doc.isNull()) {
        if (showError)
            KMessageService::warning(QString(), message, KMessageService::Ok);
        return false;
    }
    const QJsonObject top = doc.object();
    // The lists from before the load, for exactly the hooks this load replaces. The cycle handling
    // below uses its keys to leave all other hooks alone.
    QHash<CustomProcess *, QList<CustomActionPtr>> previous;
    for (const CustomProcessPtr &p : m_processList) {
        // With fixedOnly true only hooks that cannot be edited pass; with false only the editable
        // ones do. Groups have no list.
        if (p->isGroup() || p->isAllowEdit() == fixedOnly)
            continue;
        // Has to be taken before fromJson replaces the list. A hook with no key in the file is
        // handed an empty array, so it does not keep its old steps.
        previous.insert(p.get(), p->actionList());
        p->fromJson(top.value(p->name).toArray());
    }
    // Hooks that would reach themselves through their lists keep the lists
    // they had; what still runs in a circle after that is emptied.
    QStringList cyclic;
    // Checked only after all hooks are loaded, because a circle depends on the lists of several
    // hooks together.
    for (const QString &name : refuseCycles()) {
        if (previous.contains(m_processMap.value(name).get()))
            cyclic << name;
    }
    if (!cyclic.isEmpty()) {
        for (const QString &name : cyclic) {
            CustomProcess *p = m_processMap.value(name).get();
            p->replaceEntries(previous.value(p));
        }
        // Old and new lists together can form a new circle. Say A held B and B was empty, and the
        // file gives A itself and B the hook A. Only A is on a circle, so it gets B back; now A
        // calls B and B calls A. This pass names both and empties both.
        for (const QString &name : refuseCycles()) {
            CustomProcess *p = m_processMap.value(name).get();
            if (!previous.contains(p))
                continue;
            p->replaceEntries({});
            if (!cyclic.contains(name))
                cyclic << name;
        }
        const QString text = QStringLiteral("PLC过程文件 %1 中以下过程互相调用（循环），已拒绝并保留原设置：%2")
                                 .arg(QFileInfo(path).fileName(), cyclic.join(QStringLiteral("、")));
        qWarning().noquote() << text;
        KMessageService::warning(QString(), text, KMessageService::Ok);
    }
    // True also when circles were refused: the file was readable and the other hooks were loaded.
    return true;
}

QJsonObject KPLCManager::toJson(bool fixedOnly) const
{
    QJsonObject top;
    for (const CustomProcessPtr &p : m_processList) {
        // The same filter as in loadFile, so a file written with one value of the flag holds the
        // hooks that loading with that value replaces.
        if (p->isGroup() || p->isAllowEdit() == fixedOnly)
            continue;
        top.insert(p->name, p->toJson());
    }
    return top;
}

bool KPLCManager::saveFile(const QString &path)
{
    // Only the editable hooks are written; the fixed ones come from the built-in file at every
    // start.
    const QByteArray text = QJsonDocument(toJson(false)).toJson(QJsonDocument::Indented);
    QString reason;
    if (VxSaveFile::write(path, text, &reason))
        return true;
    const QString message = QStringLiteral("PLC过程文件保存失败：%1 %2").arg(path, reason);
    qWarning().noquote() << message;
    KMessageService::warning(QString(), message, KMessageService::Ok);
    return false;
}

void KPLCManager::load()
{
    const QString path = QString::fromUtf8(kWorkingFile);
    if (!QFileInfo::exists(path))
        return; // the first start: every hook stays empty
    // Quiet here, because the message below also says where the damaged file went.
    if (loadFile(path, false, false, QString()))
        return;
    // A working file that does not parse: the hooks stay as they are, the
    // file is moved aside so that the next save does not overwrite it, and
    // the operator is told once.
    const QString aside = path + QStringLiteral(".bad-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // When the rename fails, the file stays under its own name and the message leaves out the new
    // one.
    const bool moved = QFile::rename(path, aside);
    const QString text = moved ? QStringLiteral("PLC过程文件 %1 已损坏，未载入，已移至 %2").arg(path, aside)
                               : QStringLiteral("PLC过程文件 %1 已损坏，未载入").arg(path);
    qWarning().noquote() << text;
    KMessageService::warning(QString(), text, KMessageService::Ok);
}

void KPLCManager::save()
{
    saveFile(QString::fromUtf8(kWorkingFile));
}

// Replaces the file dialogs, so that loading and saving can be driven without a window. The
// function gets the caption and filter and returns a path; an empty path counts as cancelled.
void KPLCManager::setFileQuestions(FileQuestion open, FileQuestion save)
{
    g_openQuestion = std::move(open);
    g_saveQuestion = std::move(save);
}

void KPLCManager::loadFrom()
{
    const QString caption = tr("打开文件");
    const QString filter = QStringLiteral("Varnex PLC file (*.plcp);;Varnex PLC file (*.plcp);;");
    const QString path = g_openQuestion ? g_openQuestion(caption, filter)
                                        : QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
    if (path.isEmpty())
        return;
    // On failure the current lists stay in place. The load itself is quiet so that the operator
    // gets one message, with the path in it.
    if (!loadFile(path, false, false, QString())) {
        const QString text = QStringLiteral("PLC过程文件 %1 无法读取或已损坏，未载入").arg(path);
        qWarning().noquote() << text;
        KMessageService::warning(QString(), text, KMessageService::Ok);
    }
}

void KPLCManager::saveTo()
{
    const QString caption = tr("保存文件");
    const QString filter = QStringLiteral("Varnex PLC file (*.plcp);;Varnex PLC file (*.plcp);;");
    const QString path = g_saveQuestion ? g_saveQuestion(caption, filter)
                                        : QFileDialog::getSaveFileName(nullptr, caption, QString(), filter);
    if (path.isEmpty())
        return;
    // Writes a copy to the chosen path; the working file is not touched and is still the one read
    // at the next start.
    saveFile(path);
}

void KPLCManager::loadDefault()
{
    // Touches only the hooks that cannot be edited, so the operator's own lists are kept.
    loadFile(QString::fromUtf8(kDefaultFile), true, true, QString::fromUtf8(kBuiltInMissing));
}

void KPLCManager::recover()
{
    // Replaces the lists of all editable hooks with the built-in ones, in memory only. The working
    // file keeps the old lists until the next save, which deInit also does.
    loadFile(QString::fromUtf8(kRecoverFile), false, true, QString::fromUtf8(kBuiltInMissing));
}

// --- list model ----------------------------------------------------------------

int KPLCManager::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list, so a valid parent has no children. Groups are ordinary rows, told
    // apart by their role.
    return parent.isValid() ? 0 : m_processList.size();
}

QVariant KPLCManager::data(const QModelIndex &at, int role) const
{
    // An invalid index has row -1 and is caught here as well.
    if (at.row() < 0 || at.row() >= m_processList.size())
        return QVariant();
    const CustomProcess *p = m_processList.at(at.row()).get();
    switch (role) {
    case NameRole:
        return p->name;
    case IsGroupRole:
        return p->isGroup();
    case IsAllowEditRole:
        return p->isAllowEdit();
    case VisibleRole:
        return p->visible();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> KPLCManager::roleNames() const
{
    // The names under which QML delegates read the roles handled in data(); a new role has to be
    // added in both places.
    return {{NameRole, "name"}, {IsGroupRole, "isGroup"}, {IsAllowEditRole, "isAllowEdit"}, {VisibleRole, "visible"}};
}
