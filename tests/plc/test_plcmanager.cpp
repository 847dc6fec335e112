// The hook tree and running hooks: the 119 nodes in their rows, what a run
// does and writes, hooks inside hooks, runs that would call themselves,
// throws at the hook boundary, edits while a hook runs, and the queued input
// hook.

#include <QtTest>

#include <QQmlContext>
#include <QQmlEngine>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include "device/kdevicejournal.h"
#include "kplcmanager.h"
#include "plctesthelpers.h"
#include "settings/kmessageservice.h"
#include "testwait.h"

// Fills hooks of the process-wide KPLCManager with recording actions, runs them by name, then
// compares CallRecord and the captured log with the expected text. Manager, action catalogue and
// CallRecord are shared by the whole run, so the setup registers the common actions once and
// empties lists and records before each test. Most tests go from setHookList through doProcess to
// a comparison of calls. An open JobFrame changes two things they check: a throw reaches the
// caller, and hook lists stay as the job first ran them. Threaded tests use semaphores to hold a
// run at a known point.
class TestPlcManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once at the start and init before each test function and each
    // data row. A slot ending in _data only fills the table for the slot with the same stem.
    void initTestCase();
    void init();
    void tree_data();
    void tree();
    void treeShape();
    void contextProperties();
    void catalogueEntries();
    void namesThatRunNothing_data();
    void namesThatRunNothing();
    void runOrderAndLog_data();
    void runOrderAndLog();
    void hookInsideHook();
    void inputHookWritesNoRunLine();
    void cycleAtRun_data();
    void cycleAtRun();
    void cycleRefusedByEditing();
    void throwOutsideJobIsCaught_data();
    void throwOutsideJobIsCaught();
    void throwInsideJobPasses();
    void editWhileRunning();
    void jobRunsOnItsSnapshot();
    void postedHookRunsOnRunner();
    void listModelRoles();

private:
    // Serves as the working directory during the tests and is deleted with the test object.
    QTemporaryDir m_dir;
};

void TestPlcManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Relative paths now resolve inside the temporary directory, so a file written by relative
    // path does not land where the test was started.
    QDir::setCurrent(m_dir.path());
    KMessageService::setScripted({});
    // Without a QML engine the tree is still built; contextProperties calls init again with a real
    // engine.
    KPLCManager::instance()->init(nullptr);
    // The false marks an action without a parameter. It is still recorded with a value, so a run
    // shows as "开激光:0".
    registerRecordingAction(QStringLiteral("开激光"), false);
    registerRecordingAction(QStringLiteral("关激光"), false);
    registerRecordingAction(QStringLiteral("延时"));
    registerRecordingAction(QStringLiteral("打开某个输出口"));
    // This one records its bare name without a value and then throws the second argument as a
    // QString, the type throwInsideJobPasses catches.
    registerThrowingAction(QStringLiteral("抛出停止"), QStringLiteral("等待时停止"));
}

void TestPlcManager::init()
{
    // Lists and calls must be empty here, because the tests compare the complete call record and
    // some, such as cycleRefusedByEditing, count on a hook starting with no entries.
    clearAllHooks();
    CallRecord::instance().clear();
    KMessageService::clearAsked();
}

// Rows are positions in one flat list in which a group comes directly before its hooks: "切割流程" is
// row 0, its last hook row 20, and the next group row 21. Inserting a node shifts every later row
// number.
void TestPlcManager::tree_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("context");
    QTest::addColumn<bool>("isGroup");
    QTest::addColumn<QString>("parent");
    QTest::newRow("first group") << 0 << "切割流程" << "group_cutPre" << true << "root";
    QTest::newRow("job entry") << 1 << "切割流程进入" << "ctmpcs_onEnterProcess" << false << "切割流程";
    QTest::newRow("laser off air 1") << 10 << "1级停光吹气" << "ctmpcs_onLaserOffAir1" << false << "切割流程";
    QTest::newRow("file end before zero") << 17 << "文件结束（回零前）" << "ctmpcs_onFileEnd_beforeGoZero" << false
                                          << "切割流程";
    QTest::newRow("job exit") << 20 << "切割流程退出" << "ctmpcs_onExitProcess" << false << "切割流程";
    // From this group to the next zone is 29 − 21 = 8 rows, the group and seven hooks. Four such
    // blocks fill rows 21 to 52, so the vision group follows at 53.
    QTest::newRow("zone X1Y1") << 21 << "X1Y1切割流程" << "group_X1Y1_cutPre" << true << "root";
    QTest::newRow("zone X1Y1 entry") << 22 << "X1Y1切割流程进入" << "ctmpcs_X1Y1_onEnterProcess" << false
                                     << "X1Y1切割流程";
    QTest::newRow("zone X1Y2") << 29 << "X1Y2切割流程" << "group_X1Y2_cutPre" << true << "root";
    QTest::newRow("zone X2Y1 cut start") << 42 << "X2Y1切割前" << "ctmpcs_X2Y1_onCutStart" << false
                                         << "X2Y1切割流程";
    QTest::newRow("zone X2Y2 exit") << 52 << "X2Y2切割流程退出" << "ctmpcs_X2Y2_onExitProcess" << false
                                    << "X2Y2切割流程";
    QTest::newRow("vision") << 53 << "视觉流程" << "group_vision" << true << "root";
    QTest::newRow("vision success") << 58 << "视觉识别成功" << "ctmpcs_onVisionSuccess" << false << "视觉流程";
    QTest::newRow("stop") << 60 << "停止" << "ctmpcs_onStop" << false << "加工动作事件";
    QTest::newRow("homing aborted") << 73 << "回零中止结束" << "ctmpcs_onGoZeroIntpEnd" << false << "加工动作事件";
    QTest::newRow("input change") << 75 << "GPIO输入变化" << "ctmpcs_onInputChange" << false << "监听事件";
    QTest::newRow("leave warning") << 78 << "退出报警状态" << "ctmpcs_onExitWarning" << false << "报警事件";
    QTest::newRow("program exit") << 83 << "程序退出时" << "ctmpcs_onProgEnd" << false << "程序事件";
    QTest::newRow("double platform") << 84 << "双平台自动化事件" << "group_doublePlatform" << true << "root";
    // Rows 94 and 95 pin the border between the hooks of the two platforms, which share one group.
    QTest::newRow("platform A unloaded") << 94 << "平台A下料后" << "ctmpcs_platformA_AfterUnLoad" << false
                                         << "双平台自动化事件";
    QTest::newRow("platform B before cut") << 95 << "平台B准备加工" << "ctmpcs_platformB_BeforeCut" << false
                                           << "双平台自动化事件";
    QTest::newRow("platform B unloaded") << 102 << "平台B下料后" << "ctmpcs_platformB_AfterUnLoad" << false
                                         << "双平台自动化事件";
    // Custom hook n sits at row 103 + n, so number 15 is row 118, the last of 119.
    QTest::newRow("custom group") << 103 << "自定义过程" << "group_customProc" << true << "root";
    QTest::newRow("custom 1") << 104 << "1号自定义过程" << "ctmpcs_customProc1" << false << "自定义过程";
    QTest::newRow("custom 15") << 118 << "15号自定义过程" << "ctmpcs_customProc15" << false << "自定义过程";
}

void TestPlcManager::tree()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, context);
    QFETCH(bool, isGroup);
    QFETCH(QString, parent);
    KPLCManager *m = KPLCManager::instance();
    const CustomProcess *p = m->processList().at(row).get();
    QCOMPARE(p->name, name);
    // The published name is read from the layout table, not the node, so the table and the node
    // list must keep the same order.
    QCOMPARE(KPLCManager::treeLayout().at(row).contextName, context);
    QCOMPARE(p->isGroup(), isGroup);
    QCOMPARE(p->isAllowEdit(), !isGroup);
    QCOMPARE(p->parentName(), parent);
    // Compares addresses: the lookup by name has to give the very node in this row. If two rows
    // shared a name, at least one of them would fail here.
    QCOMPARE(m->process(name).get(), p);
}

void TestPlcManager::treeShape()
{
    KPLCManager *m = KPLCManager::instance();
    // Row 0 is a group, which cannot be edited, so the initial selection is the first hook below
    // it.
    QCOMPARE(m->currentIndex(), 1);
    QCOMPARE(m->rowCount(), 119);
    // A set drops repeats, so its size reaches 119 only when each node adds a new name.
    QSet<QString> names;
    QSet<QString> contexts;
    int groups = 0;
    for (const KPLCManager::NodeInfo &n : KPLCManager::treeLayout()) {
        names.insert(n.name);
        contexts.insert(n.contextName);
        groups += n.isGroup ? 1 : 0;
    }
    // Stage names are keys: none may repeat, nor may a published name.
    QCOMPARE(names.size(), 119);
    QCOMPARE(contexts.size(), 119);
    // With 12 groups, 119 − 12 = 107 nodes remain as hooks that can hold actions.
    QCOMPARE(groups, 12);
    for (const CustomProcessPtr &p : m->processList()) {
        QCOMPARE(p->currentIndex(), 0);
        QVERIFY(p->visible());
        QVERIFY(!p->hasParam);
    }
}

void TestPlcManager::contextProperties()
{
    QQmlEngine engine;
    KPLCManager::instance()->init(&engine);
    const QList<KPLCManager::NodeInfo> &layout = KPLCManager::treeLayout();
    for (int i = 0; i < layout.size(); ++i) {
        // A name that was not published gives a null pointer here, so a missing property fails the
        // comparison just as a wrong node does.
        QObject *o = engine.rootContext()->contextProperty(layout.at(i).contextName).value<QObject *>();
        QCOMPARE(o, static_cast<QObject *>(KPLCManager::instance()->processList().at(i).get()));
    }
    // A second init builds no second tree.
    QCOMPARE(KPLCManager::instance()->rowCount(), 119);
}

void TestPlcManager::catalogueEntries()
{
    KPLCManager *m = KPLCManager::instance();
    const CustomActionPtr a = m->makeAction(QStringLiteral("3号自定义过程"));
    const CustomActionPtr b = m->makeAction(QStringLiteral("3号自定义过程"));
    QVERIFY(a);
    // A hook's name gives the one shared node on each call, so an entry that refers to a hook
    // follows later edits of that hook's list.
    QCOMPARE(a.get(), b.get());
    QCOMPARE(m->hookOf(a.get()), m->process(QStringLiteral("3号自定义过程")).get());
    const CustomActionPtr c = m->makeAction(QStringLiteral("延时"));
    const CustomActionPtr d = m->makeAction(QStringLiteral("延时"));
    // A plain action is made anew for each request. Each list entry can thus carry its own
    // parameter; a shared object would give repeated delays the same value.
    QVERIFY(c && d && c.get() != d.get());
    // hookOf returns null for a plain action, which tells it apart from an entry that stands for a
    // hook.
    QVERIFY(!m->hookOf(c.get()));
    QVERIFY(!m->makeAction(QStringLiteral("no such action")));
    // An empty name or a missing factory registers nothing.
    const int size = m->actionCatalogue().size();
    m->registerAction(QString(), [] { return makeCustomAction(QStringLiteral("x"), nullptr, false); });
    m->registerAction(QStringLiteral("空工厂"), nullptr);
    QCOMPARE(m->actionCatalogue().size(), size);
}

void TestPlcManager::namesThatRunNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // Names must match exactly. If the lookup trimmed blanks, this row would find "切割前" and run
    // its action.
    QTest::newRow("extra blank") << QStringLiteral("切割前 ");
    QTest::newRow("leading blank") << QStringLiteral(" 切割前");
    QTest::newRow("translated") << QStringLiteral("Before cut");
    // A group is a node in the tree and an action is in the catalogue, but neither is a hook, so
    // being known by name is not enough to run.
    QTest::newRow("group name") << QStringLiteral("切割流程");
    QTest::newRow("action name") << QStringLiteral("开激光");
    QTest::newRow("huge") << QString(100000, QLatin1Char('x'));
    // Three characters of three UTF-8 bytes each, the NUL and the x make 9 + 1 + 1 = 11. The
    // explicit length carries the text past the NUL; a comparison that stopped there would match
    // "切割前".
    QTest::newRow("nul inside") << QString::fromUtf8("切割前\0x", 11);
}

void TestPlcManager::namesThatRunNothing()
{
    QFETCH(QString, name);
    // Gives the nearest valid hook something to record, so that a lookup matching too loosely
    // shows up as a call.
    setHookList(QStringLiteral("切割前"), {QStringLiteral("开激光")});
    KPLCManager *m = KPLCManager::instance();
    const int catalogue = m->actionCatalogue().size();
    MessageCatcher catcher;
    m->doProcess(name);
    QVERIFY(CallRecord::instance().calls().isEmpty());
    QVERIFY(catcher.infos().isEmpty());
    // An unknown name must not leave a new entry behind, as a lookup that inserts missing keys
    // would.
    QCOMPARE(m->actionCatalogue().size(), catalogue);
    QCOMPARE(m->rowCount(), 119);
}

void TestPlcManager::runOrderAndLog_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("empty list writes nothing") << "切割流程进入" << QStringList() << QList<double>() << QStringList();
    QTest::newRow("laser, delay, laser")
        << "切割前" << QStringList{"开激光", "延时", "关激光"} << QList<double>{0, 500, 0}
        << QStringList{"开激光:0", "延时:500", "关激光:0"};
    // The three entries differ only in their values, so the record shows both the order and that
    // no value is shared, clamped or made positive.
    QTest::newRow("repeated entries keep their own values")
        << "1号自定义过程" << QStringList{"延时", "延时", "延时"} << QList<double>{1, -2, 1e300}
        << QStringList{"延时:1", "延时:-2", "延时:1e+300"};
    // The value is compared as the text "nan", since a NaN is not equal even to itself.
    QTest::newRow("not a number passes as given")
        << "穿孔前" << QStringList{"延时"} << QList<double>{qQNaN()} << QStringList{"延时:nan"};
}

void TestPlcManager::runOrderAndLog()
{
    QFETCH(QString, hook);
    QFETCH(QStringList, actions);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, calls);
    setHookList(hook, actions, values);
    MessageCatcher catcher;
    KPLCManager::instance()->doProcess(hook);
    QCOMPARE(CallRecord::instance().calls(), calls);
    // Only lines with the run prefix count, so other information logged during the run does not
    // disturb the comparison.
    const QStringList runLines = catcher.infos().filter(QStringLiteral("PLC过程："));
    if (calls.isEmpty())
        QVERIFY(runLines.isEmpty());
    else
        QCOMPARE(runLines, QStringList{QStringLiteral("PLC过程：") + hook});
}

void TestPlcManager::hookInsideHook()
{
    setHookList(QStringLiteral("1号自定义过程"), {QStringLiteral("开激光"), QStringLiteral("关激光")});
    // The middle 0 belongs to the nested hook entry. The run records delay 1, then both laser
    // actions of the inner hook, then delay 2: the outer list resumes where it left off.
    setHookList(QStringLiteral("2号自定义过程"),
                {QStringLiteral("延时"), QStringLiteral("1号自定义过程"), QStringLiteral("延时")}, {1, 0, 2});
    MessageCatcher catcher;
    KPLCManager::instance()->doProcess(QStringLiteral("2号自定义过程"));
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"延时:1", "开激光:0", "关激光:0", "延时:2"}));
    // The outer line comes first, so a hook's line is written on entry and not after its list has
    // finished.
    QCOMPARE(catcher.infos().filter(QStringLiteral("PLC过程：")),
             (QStringList{"PLC过程：2号自定义过程", "PLC过程：1号自定义过程"}));
}

void TestPlcManager::inputHookWritesNoRunLine()
{
    setHookList(QStringLiteral("GPIO输入变化"), {QStringLiteral("开激光")});
    // The journal is shared and may hold entries from earlier runs, which would spoil the check
    // below.
    KDeviceJournal::clear();
    MessageCatcher catcher;
    KPLCManager::instance()->doProcess(QStringLiteral("GPIO输入变化"));
    QCOMPARE(CallRecord::instance().calls(), QStringList{"开激光:0"});
    QVERIFY(catcher.infos().filter(QStringLiteral("PLC过程")).isEmpty());
    // The action has run, yet neither the log nor the journal mentions the hook.
    QVERIFY(KDeviceJournal::entries().filter(QStringLiteral("hook ")).isEmpty());
}

void TestPlcManager::cycleAtRun_data()
{
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<QStringList>("calls");
    // Each hook holds "延时" with its own number, then the next hook of the
    // row; the last holds the first. The run goes once round and stops
    // where it would enter a hook that already runs.
    QTest::newRow("hook in its own list") << QStringList{"1号自定义过程"} << QStringList{"延时:1"};
    QTest::newRow("two hooks") << QStringList{"1号自定义过程", "2号自定义过程"} << QStringList{"延时:1", "延时:2"};
    QTest::newRow("three hooks") << QStringList{"1号自定义过程", "2号自定义过程", "切割前"}
                                 << QStringList{"延时:1", "延时:2", "延时:3"};
}

void TestPlcManager::cycleAtRun()
{
    QFETCH(QStringList, hooks);
    QFETCH(QStringList, calls);
    // Built behind the editing guard's back, as a file loaded before the
    // guard existed could hold it.
    KPLCManager *m = KPLCManager::instance();
    for (int i = 0; i < hooks.size(); ++i) {
        CustomActionPtr delay = m->makeAction(QStringLiteral("延时"));
        // Changes this entry alone, because makeAction returned a new object for the delay.
        delay->param = i + 1;
        // The modulo closes the ring. With two hooks, i = 0 links the first to the second, and i =
        // 1 gives 2 % 2 = 0, back to the first; with one hook, 1 % 1 = 0 links it to itself.
        m->process(hooks.at(i))->replaceEntries({delay, m->makeAction(hooks.at((i + 1) % hooks.size()))});
    }
    MessageCatcher catcher;
    m->doProcess(hooks.first());
    QCOMPARE(CallRecord::instance().calls(), calls);
    // One warning per run: the chain is refused at the single point of re-entry, and the outer
    // hooks then finish without reporting it again.
    QCOMPARE(catcher.warnings().filter(QStringLiteral("循环")).size(), 1);
    // The refusal holds on every run, and another hook still runs.
    CallRecord::instance().clear();
    m->doProcess(hooks.first());
    QCOMPARE(CallRecord::instance().calls(), calls);
    setHookList(QStringLiteral("切割后设置参数"), {QStringLiteral("开激光")});
    CallRecord::instance().clear();
    m->doProcess(QStringLiteral("切割后设置参数"));
    QCOMPARE(CallRecord::instance().calls(), QStringList{"开激光:0"});
}

void TestPlcManager::cycleRefusedByEditing()
{
    KPLCManager *m = KPLCManager::instance();
    CustomProcess *one = m->process(QStringLiteral("1号自定义过程")).get();
    CustomProcess *two = m->process(QStringLiteral("2号自定义过程")).get();
    QVERIFY(!one->insertEntry(0, m->makeAction(QStringLiteral("1号自定义过程"))));
    QVERIFY(two->insertEntry(0, m->makeAction(QStringLiteral("1号自定义过程"))));
    // The second hook already holds the first, so this entry would close the ring 1 → 2 → 1. The
    // guard therefore has to follow nested hooks and not just compare the entry with its own list.
    QVERIFY(!one->insertEntry(0, m->makeAction(QStringLiteral("2号自定义过程"))));
    QVERIFY(one->actionList().isEmpty());
    // Out-of-range rows and a null entry are refused too.
    QVERIFY(!one->insertEntry(5, m->makeAction(QStringLiteral("开激光"))));
    QVERIFY(!one->insertEntry(-1, m->makeAction(QStringLiteral("开激光"))));
    QVERIFY(!one->insertEntry(0, nullptr));
    QVERIFY(!one->removeEntry(0));
    QVERIFY(!one->setEntryParam(3, 1.0));
    QVERIFY(one->actionList().isEmpty());
}

void TestPlcManager::throwOutsideJobIsCaught_data()
{
    QTest::addColumn<bool>("onWorkerThread");
    QTest::newRow("GUI thread") << false;
    QTest::newRow("worker thread") << true;
}

void TestPlcManager::throwOutsideJobIsCaught()
{
    QFETCH(bool, onWorkerThread);
    // The last action is there to show that nothing after the throw runs.
    setHookList(QStringLiteral("停止"), {QStringLiteral("开激光"), QStringLiteral("抛出停止"), QStringLiteral("关激光")});
    MessageCatcher catcher;
    bool escaped = false;
    auto run = [&] {
        // An exception leaving a thread function would end the whole program, so it is caught here
        // and reported through the flag.
        try {
            KPLCManager::instance()->doProcess(QStringLiteral("停止"));
        } catch (...) {
            escaped = true;
        }
    };
    if (onWorkerThread) {
        QThread *t = QThread::create(run);
        t->start();
        // The flag and the records may be read only after the thread has finished. The limit turns
        // a hang into a failed check.
        QVERIFY(t->wait(30000));
        delete t;
    } else {
        run();
    }
    QVERIFY(!escaped);
    // The rest of the list is skipped and the cause is logged.
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"开激光:0", "抛出停止"}));
    QVERIFY(!catcher.warnings().filter(QStringLiteral("等待时停止")).isEmpty());
}

void TestPlcManager::throwInsideJobPasses()
{
    // The stop is thrown two hooks deep; it leaves both, and both run again
    // afterwards (nothing of the first run is left marked as running).
    setHookList(QStringLiteral("1号自定义过程"), {QStringLiteral("开激光"), QStringLiteral("抛出停止"), QStringLiteral("关激光")});
    setHookList(QStringLiteral("切割前"), {QStringLiteral("1号自定义过程"), QStringLiteral("关激光")});
    for (int run = 0; run < 2; ++run) {
        QString caught;
        MessageCatcher catcher;
        {
            // The open frame makes doProcess pass the throw on to its caller; without one it is
            // caught and logged, as in throwOutsideJobIsCaught. The inner braces close the frame
            // before active() is checked.
            KPLCManager::JobFrame frame;
            try {
                KPLCManager::instance()->doProcess(QStringLiteral("切割前"));
            } catch (const QString &text) {
                caught = text;
            }
        }
        QCOMPARE(caught, QStringLiteral("等待时停止"));
        QCOMPARE(CallRecord::instance().calls(), (QStringList{"开激光:0", "抛出停止"}));
        // A hook still marked as running after the first throw would be refused as a cycle in the
        // second pass and log this warning.
        QVERIFY(catcher.warnings().filter(QStringLiteral("循环")).isEmpty());
        QVERIFY(!KPLCManager::JobFrame::active());
        CallRecord::instance().clear();
    }
}

void TestPlcManager::editWhileRunning()
{
    // A run holds inside its first action while the GUI thread empties and
    // refills the list; the run goes on through the list it started with.
    KPLCManager *m = KPLCManager::instance();
    QSemaphore entered;
    QSemaphore release;
    m->registerAction(QStringLiteral("等待测试"), [&] {
        return makeCustomAction(
            QStringLiteral("等待测试"),
            [&](double) {
                entered.release();
                // The time limit lets the worker end even if the test fails before releasing it.
                release.tryAcquire(1, 30000);
            },
            false);
    });
    setHookList(QStringLiteral("切割前"), {QStringLiteral("等待测试"), QStringLiteral("开激光"), QStringLiteral("延时")},
                {0, 0, 7});
    QThread *t = QThread::create([m] { m->doProcess(QStringLiteral("切割前")); });
    t->start();
    // Edits may start only once the worker is inside the first action; earlier, the run could
    // still pick up the changed list.
    QVERIFY(entered.tryAcquire(1, 30000));
    CustomProcess *p = m->process(QStringLiteral("切割前")).get();
    // The value is set before the removal, which would move the delay from row 2 to row 1. The run
    // still records 7, not 9, so it must keep the values as well as the order of its entries.
    p->setEntryParam(2, 9);
    p->removeEntry(1);
    p->clearEntries();
    p->insertEntry(0, m->makeAction(QStringLiteral("关激光")));
    release.release();
    QVERIFY(t->wait(30000));
    delete t;
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"开激光:0", "延时:7"}));
    CallRecord::instance().clear();
    // A new run starts from the live list, which now holds only the entry inserted above.
    m->doProcess(QStringLiteral("切割前"));
    QCOMPARE(CallRecord::instance().calls(), QStringList{"关激光:0"});
}

void TestPlcManager::jobRunsOnItsSnapshot()
{
    KPLCManager *m = KPLCManager::instance();
    setHookList(QStringLiteral("穿孔前"), {QStringLiteral("延时")}, {1});
    setHookList(QStringLiteral("1号自定义过程"), {QStringLiteral("开激光")});
    setHookList(QStringLiteral("切割前"), {QStringLiteral("1号自定义过程")});
    {
        // While this frame is open, hooks that have already run keep their lists and values,
        // including one reached through another hook.
        KPLCManager::JobFrame frame;
        m->doProcess(QStringLiteral("穿孔前"));
        m->doProcess(QStringLiteral("切割前"));
        // Edits during the job, also of a hook reached through another.
        m->process(QStringLiteral("穿孔前"))->setEntryParam(0, 2);
        setHookList(QStringLiteral("1号自定义过程"), {QStringLiteral("关激光")});
        {
            // A nested frame joins the snapshot of the outer one, so the delay is still 1 although
            // the live value is 2. Closing it must not drop that snapshot, which the next run
            // relies on.
            KPLCManager::JobFrame inner; // a framed run inside the job
            m->doProcess(QStringLiteral("穿孔前"));
        }
        m->doProcess(QStringLiteral("切割前"));
    }
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"延时:1", "开激光:0", "延时:1", "开激光:0"}));
    CallRecord::instance().clear();
    {
        // The outer frame is closed, so a new job reads the edited lists: delay 2 and the other
        // laser action.
        KPLCManager::JobFrame nextJob;
        m->doProcess(QStringLiteral("穿孔前"));
        m->doProcess(QStringLiteral("切割前"));
    }
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"延时:2", "关激光:0"}));
}

void TestPlcManager::postedHookRunsOnRunner()
{
    KPLCManager *m = KPLCManager::instance();
    QSemaphore release;
    // Atomic because the runner thread writes it while the test thread polls it.
    std::atomic<QThread *> ranOn{nullptr};
    m->registerAction(QStringLiteral("输入等待测试"), [&] {
        return makeCustomAction(
            QStringLiteral("输入等待测试"),
            [&](double) {
                ranOn = QThread::currentThread();
                release.tryAcquire(1, 30000);
            },
            false);
    });
    // The throw ends each run on the runner thread. The second posted run must still take place,
    // so the runner has to survive the first.
    setHookList(QStringLiteral("GPIO输入变化"), {QStringLiteral("输入等待测试"), QStringLiteral("抛出停止")});
    // The poster returns while the hook still waits, twice in a row.
    m->postProcess(QStringLiteral("GPIO输入变化"));
    m->postProcess(QStringLiteral("GPIO输入变化"));
    m->postProcess(QStringLiteral("no such hook"));
    // Nothing has been released yet, so reaching this point shows that all three posts returned
    // while the first hook was waiting.
    QVERIFY(waitFor([&] { return ranOn.load() != nullptr; }, 30000));
    QVERIFY(ranOn.load() != QThread::currentThread());
    // One permit for each posted run. The semaphore counts, so the second is kept until that run
    // asks for it.
    release.release(2);
    // Waits for both runs before the records are compared and before the semaphore and the
    // pointer, which the action uses by reference, go out of scope.
    QVERIFY(m->waitPosted(30000));
    // The waiting action does not write to CallRecord, so only the throwing one appears. Two
    // entries for two posts show that equal posts are not merged.
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"抛出停止", "抛出停止"}));
}

void TestPlcManager::listModelRoles()
{
    KPLCManager *m = KPLCManager::instance();
    QCOMPARE(m->data(m->index(0), KPLCManager::NameRole).toString(), QStringLiteral("切割流程"));
    QCOMPARE(m->data(m->index(0), KPLCManager::IsGroupRole).toBool(), true);
    QCOMPARE(m->data(m->index(1), KPLCManager::IsAllowEditRole).toBool(), true);
    QCOMPARE(m->data(m->index(1), KPLCManager::VisibleRole).toBool(), true);
    // The model answers its own roles and gives an invalid value for the standard display role.
    QVERIFY(!m->data(m->index(1), Qt::DisplayRole).isValid());
    // Valid rows are 0 to 118, so 119 is the first one past the end and must give an invalid
    // value.
    QVERIFY(!m->data(m->index(119), KPLCManager::NameRole).isValid());
    setHookList(QStringLiteral("切割前"), {QStringLiteral("延时")}, {3});
    CustomProcess *p = m->process(QStringLiteral("切割前")).get();
    QCOMPARE(p->rowCount(), 1);
    QCOMPARE(p->data(p->index(0), CustomProcess::NameRole).toString(), QStringLiteral("延时"));
    QCOMPARE(p->data(p->index(0), CustomProcess::HasParamRole).toBool(), true);
    QCOMPARE(p->data(p->index(0), CustomProcess::ParamRole).toDouble(), 3.0);
    // The list has one entry, so row 1 is already past its end.
    QVERIFY(!p->data(p->index(1), CustomProcess::NameRole).isValid());
}

QTEST_MAIN(TestPlcManager)
#include "test_plcmanager.moc"
