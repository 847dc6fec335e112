// Editing a hook's list as the hook editor does: sequences of adds, inserts,
// erases and value changes with the list and the selection after each step,
// positions and names that must be refused, what the views are told, the
// folding of groups, and the tree's selection.

#include <QtTest>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "kplcmanager.h"
#include "plctesthelpers.h"
#include "settings/kmessageservice.h"

namespace {

// The hook most tests here edit. It is itself a catalogue name, which lets the tables and the
// random names try to put it into its own list.
const QString kHook = QStringLiteral("1号自定义过程");

// The hook's list and selection as "name=value,...@currentIndex"; entries
// without a value show their name only.
QString state(const CustomProcess *p)
{
    QStringList rows;
    for (const CustomActionPtr &a : p->actionList())
        rows.append(a->hasParam ? a->name + QLatin1Char('=') + QString::number(a->param) : a->name);
    // The selection is printed even for an empty list: selecting 5 there gives "@5", because a
    // selection may lie beyond the rows.
    return rows.join(QLatin1Char(',')) + QLatin1Char('@') + QString::number(p->currentIndex());
}

double number(const QString &text)
{
    if (text == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return text.toDouble();
}

// One editor operation: "back idx name", "front idx name", "value idx v",
// "erase idx", "all", "select idx". A name "-" stands for the empty name.
void apply(CustomProcess *p, const QString &op)
{
    const QStringList w = op.split(QLatin1Char(' '));
    const QString verb = w.value(0);
    // value() returns an empty string when the word is absent, and that converts to 0, so "all"
    // needs no index.
    const int idx = w.value(1).toInt();
    // Joining the rest with spaces keeps trailing blanks: "back 0 甲 " splits into "back", "0", "甲"
    // and an empty word, which join again to "甲 " with its blank.
    QString arg = w.mid(2).join(QLatin1Char(' '));
    if (arg == QLatin1String("-"))
        arg.clear();
    // An unknown verb ends in QFAIL, which marks the test as failed but returns from this helper
    // only, so the calling test goes on.
    if (verb == QLatin1String("back"))
        p->addBack(idx, arg);
    else if (verb == QLatin1String("front"))
        p->addFront(idx, arg);
    else if (verb == QLatin1String("value"))
        p->setValue(idx, number(arg));
    else if (verb == QLatin1String("erase"))
        p->erease(idx);
    else if (verb == QLatin1String("all"))
        p->ereaseAll();
    else if (verb == QLatin1String("select"))
        p->setCurrentIndex(idx);
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

// Reaches rows that index() would refuse.
struct IndexProbe : QAbstractListModel
{
    // Builds an index for any row, even -1 or one past the end. index() gives an invalid index for
    // those, so the row would not reach data() as written.
    static QModelIndex at(const QAbstractItemModel *model, int row)
    {
        // createIndex is protected, but naming it through the derived class is allowed and still
        // yields a pointer to the base's member, usable on any model. The spelled-out type picks
        // the quintptr overload.
        QModelIndex (QAbstractItemModel::*make)(int, int, quintptr) const = &IndexProbe::createIndex;
        return (model->*make)(row, 0, 0);
    }
};

} // namespace

// All tests share the one KPLCManager instance: initTestCase sets it up once, and init brings it
// back to a known state before each test function and each data row.
class TestHookEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void editSequences_data();
    void editSequences();
    void signalsToViews_data();
    void signalsToViews();
    void refusedForNodesThatAreNotEditable();
    void cyclesRefused();
    void editsDuringAJobApplyToTheNext();
    void randomEdits_data();
    void randomEdits();
    void hookModelData_data();
    void hookModelData();
    void treeModelData_data();
    void treeModelData();
    void folding_data();
    void folding();
    void treeSelection_data();
    void treeSelection();

private:
    // Becomes the working directory for the whole test, so relative paths resolve inside it. It is
    // removed together with the test object.
    QTemporaryDir m_dir;
};

void TestHookEditing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Done before the manager is initialised, so that a relative path used from then on already
    // resolves inside the temporary directory.
    QDir::setCurrent(m_dir.path());
    KMessageService::setScripted({});
    KPLCManager::instance()->init(nullptr);
    // Test actions: two that take a value, one that does not.
    registerRecordingAction(QStringLiteral("甲"));
    registerRecordingAction(QStringLiteral("乙"));
    // Passing false registers an action without a value: it shows as a bare name in state() and
    // setValue leaves it alone.
    registerRecordingAction(QStringLiteral("丙"), false);
}

// Qt Test calls this before every data row, not just every function, so each row starts with empty
// lists whatever the row before it did.
void TestHookEditing::init()
{
    clearAllHooks();
    CallRecord::instance().clear();
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList()) {
        // Selections may lie beyond a list, so a leftover one would show up in the next row's
        // expected states.
        p->setCurrentIndex(0);
        // Undoes folding from earlier rows. The folding test relies on every row being shown at
        // the start.
        p->setVisible(true);
    }
    // The tree selection table counts on row 1: its "same row" case selects 1 again, and its
    // refused cases must still read 1 afterwards.
    KPLCManager::instance()->setCurrentIndex(1);
}

void TestHookEditing::editSequences_data()
{
    // The two columns run in step: entry i of "after" is what state() must give once operation i
    // has been applied.
    QTest::addColumn<QStringList>("ops");
    // The state after each operation.
    QTest::addColumn<QStringList>("after");

    QTest::newRow("add after on an empty hook, then after the new row")
        << QStringList{"back 0 甲", "back 0 乙"} << QStringList{"甲=0@0", "甲=0,乙=0@1"};
    // Adding after row idx inserts at idx + 1 and selects that row: "back 1 甲" on three rows puts
    // the new entry at row 2 and moves the selection from 1 to 2.
    QTest::newRow("add after the selected row selects the new one")
        << QStringList{"back 0 甲", "back 0 乙", "back 0 丙", "select 1", "back 1 甲"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,丙,乙=0@1", "甲=0,丙,乙=0@1", "甲=0,丙,甲=0,乙=0@2"};
    // A selection of 5 on an empty list is accepted and kept, and the first add then brings it to
    // 0, the only row.
    QTest::newRow("add after on an empty hook whose selection is beyond the list")
        << QStringList{"select 5", "back 5 甲"} << QStringList{"@5", "甲=0@0"};
    // What is kept is the selected number, not the entry: with row 1 selected, inserting before
    // row 1 leaves 1 selected, which is now the new 丙.
    QTest::newRow("add before pushes the rows down and keeps the selection")
        << QStringList{"back 0 甲", "back 0 乙", "back 1 丙", "select 1", "front 1 丙"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,乙=0,丙@2", "甲=0,乙=0,丙@1", "甲=0,丙,乙=0,丙@1"};
    QTest::newRow("add before the first row and on an empty hook")
        << QStringList{"front 0 甲", "front 0 乙"} << QStringList{"甲=0@0", "乙=0,甲=0@0"};
    // "back 40" on one row appends at row 1, and "front 99" on two rows appends at row 2. The
    // largest int must be limited before 1 is added to it, or the sum would overflow.
    QTest::newRow("positions beyond the end are taken to the end")
        << QStringList{"back 0 甲", "back 40 乙", "front 99 丙", "back 2147483647 甲"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,乙=0,丙@1", "甲=0,乙=0,丙,甲=0@3"};
    // A negative position differs from 0 when adding after: "back 0" would insert at row 1, while
    // "back -5" inserts at row 0 and selects it.
    QTest::newRow("negative positions are taken to the start")
        << QStringList{"back 0 甲", "back -5 乙", "front -1 丙", "back -2147483648 甲"}
        << QStringList{"甲=0@0", "乙=0,甲=0@0", "丙,乙=0,甲=0@0", "甲=0,丙,乙=0,甲=0@0"};
    // Names must match exactly: a trailing blank or an extra letter makes an unknown name, and the
    // list and the selection then stay as they were.
    QTest::newRow("names without a catalogue entry add nothing")
        << QStringList{"back 0 甲", "back 0 没有这个动作", "front 0 -", "back 0 甲 ", "front 0 延时x"}
        << QStringList{"甲=0@0", "甲=0@0", "甲=0@0", "甲=0@0", "甲=0@0"};
    QTest::newRow("a hook cannot be given itself; another hook can")
        << QStringList{"back 0 1号自定义过程", "front 0 1号自定义过程", "back 0 2号自定义过程", "back 0 甲"}
        << QStringList{"@0", "@0", "2号自定义过程@0", "2号自定义过程,甲=0@1"};
    QTest::newRow("erase the selected last row moves the selection to the new last row")
        << QStringList{"back 0 甲", "back 0 乙", "back 1 丙", "erase 2"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,乙=0,丙@2", "甲=0,乙=0@1"};
    QTest::newRow("erase the only row leaves an empty list selected at 0")
        << QStringList{"back 0 甲", "erase 0"} << QStringList{"甲=0@0", "@0"};
    // The number stays 1 while the rows move up, so the selection passes from 乙 to 丙.
    QTest::newRow("erase a row before the selection keeps the selection's number")
        << QStringList{"back 0 甲", "back 0 乙", "back 1 丙", "select 1", "erase 0"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,乙=0,丙@2", "甲=0,乙=0,丙@1", "乙=0,丙@1"};
    QTest::newRow("erase rows that are not in the list removes nothing")
        << QStringList{"back 0 甲", "back 0 乙", "erase -1", "erase 2", "erase 2147483647"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,乙=0@1", "甲=0,乙=0@1", "甲=0,乙=0@1"};
    // Nothing is removed, so the selection of 3 is not brought back into range. The next row shows
    // the correction that follows a real removal.
    QTest::newRow("erase on an empty list leaves a remembered selection alone")
        << QStringList{"select 3", "erase 3", "erase 0"} << QStringList{"@3", "@3", "@3"};
    // One row is left after the erase, so the selection of 7 drops to the last valid row, 0.
    QTest::newRow("erase with the selection beyond a shortened list brings it back")
        << QStringList{"back 0 甲", "back 0 乙", "select 7", "erase 0"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "甲=0,乙=0@7", "乙=0@0"};
    QTest::newRow("erase all empties the list and selects 0")
        << QStringList{"back 0 甲", "back 0 乙", "all", "all"}
        << QStringList{"甲=0@0", "甲=0,乙=0@1", "@0", "@0"};
    // An entry without a value ignores setValue without any failure, while fractions, negative
    // numbers and zero are stored as given.
    QTest::newRow("values go to entries that take one")
        << QStringList{"back 0 甲", "back 0 丙", "value 0 500", "value 1 7", "value 0 -2.5", "value 0 0"}
        << QStringList{"甲=0@0", "甲=0,丙@1", "甲=500,丙@1", "甲=500,丙@1", "甲=-2.5,丙@1", "甲=0,丙@1"};
    QTest::newRow("values that are not finite and rows outside the list change nothing")
        << QStringList{"back 0 甲", "value 0 3", "value 0 nan", "value 0 inf", "value 0 -inf", "value 1 9",
                       "value -1 9"}
        << QStringList{"甲=0@0", "甲=3@0", "甲=3@0", "甲=3@0", "甲=3@0", "甲=3@0", "甲=3@0"};
    // Two entries made from the same name must not share their value: setting row 1 to 4 leaves
    // row 0 at 0.
    QTest::newRow("every added entry has its own value")
        << QStringList{"back 0 甲", "back 0 甲", "value 1 4"} << QStringList{"甲=0@0", "甲=0,甲=0@1", "甲=0,甲=4@1"};
    QTest::newRow("huge values are kept as given")
        << QStringList{"back 0 甲", "value 0 1e300", "value 0 -1e-300"}
        << QStringList{"甲=0@0", "甲=1e+300@0", "甲=-1e-300@0"};
    QTest::newRow("a negative selection is refused")
        << QStringList{"back 0 甲", "select -1", "select -2147483648"} << QStringList{"甲=0@0", "甲=0@0", "甲=0@0"};
}

void TestHookEditing::editSequences()
{
    QFETCH(QStringList, ops);
    QFETCH(QStringList, after);
    // Both lists are read with the same i below, so a row with unequal lengths has to end here.
    QCOMPARE(ops.size(), after.size());
    CustomProcess *p = KPLCManager::instance()->process(kHook).get();
    QVERIFY(p);
    for (int i = 0; i < ops.size(); ++i) {
        apply(p, ops.at(i));
        QVERIFY2(state(p) == after.at(i), qPrintable(ops.at(i) + QStringLiteral(" gives ") + state(p)
                                                     + QStringLiteral(", expected ") + after.at(i)));
        // The list a run would go through is the edited one.
        QCOMPARE(p->steps()->size(), p->actionList().size());
    }
}

void TestHookEditing::signalsToViews_data()
{
    // Operations done first, then the one under test.
    QTest::addColumn<QStringList>("setup");
    // The four counts are how often rowsInserted, rowsRemoved, dataChanged and currentIndexChanged
    // fire for the operation under test alone.
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("selection");

    // The new row 0 is selected, but the selection was already 0, so no change is signalled.
    QTest::newRow("add after on an empty hook keeps selection 0") << QStringList{} << "back 0 甲" << 1 << 0 << 0 << 0;
    QTest::newRow("add after moves the selection") << QStringList{"back 0 甲"} << "back 0 乙" << 1 << 0 << 0 << 1;
    QTest::newRow("add before keeps the selection") << QStringList{"back 0 甲"} << "front 0 乙" << 1 << 0 << 0 << 0;
    QTest::newRow("an unknown name signals nothing") << QStringList{"back 0 甲"} << "back 0 无" << 0 << 0 << 0 << 0;
    QTest::newRow("a new value") << QStringList{"back 0 甲"} << "value 0 5" << 0 << 0 << 1 << 0;
    // Storing the value already held counts as no change, so views are not asked to redraw.
    QTest::newRow("the stored value signals nothing") << QStringList{"back 0 甲", "value 0 5"} << "value 0 5" << 0
                                                      << 0 << 0 << 0;
    QTest::newRow("a value for an entry without one") << QStringList{"back 0 丙"} << "value 0 5" << 0 << 0 << 0 << 0;
    QTest::newRow("erase the selected last row") << QStringList{"back 0 甲", "back 0 乙"} << "erase 1" << 0 << 1
                                                 << 0 << 1;
    QTest::newRow("erase a row that is not there") << QStringList{"back 0 甲"} << "erase 4" << 0 << 0 << 0 << 0;
    // Both rows go in a single removal, hence one signal and not two. The selection moves from 1
    // to 0, which adds its own signal.
    QTest::newRow("erase all") << QStringList{"back 0 甲", "back 0 乙"} << "all" << 0 << 1 << 0 << 1;
    QTest::newRow("erase all on an empty list signals nothing") << QStringList{} << "all" << 0 << 0 << 0 << 0;
}

void TestHookEditing::signalsToViews()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, op);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, changed);
    QFETCH(int, selection);
    CustomProcess *p = KPLCManager::instance()->process(kHook).get();
    // The setup runs before the spies exist, so its signals do not enter the counts.
    for (const QString &s : setup)
        apply(p, s);
    QSignalSpy ins(p, &QAbstractItemModel::rowsInserted);
    QSignalSpy rem(p, &QAbstractItemModel::rowsRemoved);
    QSignalSpy dat(p, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(p, &QAbstractItemModel::modelReset);
    QSignalSpy sel(p, &CustomProcess::currentIndexChanged);
    apply(p, op);
    QCOMPARE(ins.count(), inserted);
    QCOMPARE(rem.count(), removed);
    QCOMPARE(dat.count(), changed);
    // A reset would make views drop their state, so each edit must be reported as row or data
    // changes instead.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(sel.count(), selection);
    if (changed) {
        const QVector<int> roles = dat.at(0).at(2).value<QVector<int>>();
        QVERIFY(roles.contains(CustomProcess::ParamRole));
        // The rows that expect a change all use "value 0 5", so row 0 and 5.0 hold for each of
        // them.
        QCOMPARE(p->data(p->index(0), CustomProcess::ParamRole), QVariant(5.0));
    }
}

void TestHookEditing::refusedForNodesThatAreNotEditable()
{
    // A group's list is never stored nor run as a stage: nothing is added to it.
    KPLCManager *m = KPLCManager::instance();
    CustomProcess *group = m->process(QStringLiteral("切割流程")).get();
    QVERIFY(group && group->isGroup());
    QSignalSpy ins(group, &QAbstractItemModel::rowsInserted);
    QVERIFY(!group->addBack(0, QStringLiteral("甲")));
    QVERIFY(!group->addFront(0, QStringLiteral("甲")));
    QCOMPARE(group->rowCount(), 0);
    QCOMPARE(ins.count(), 0);
    m->doProcess(QStringLiteral("切割流程"));
    // Running a group by its name is accepted and calls no action.
    QCOMPARE(CallRecord::instance().calls(), QStringList());
}

void TestHookEditing::cyclesRefused()
{
    KPLCManager *m = KPLCManager::instance();
    CustomProcess *p1 = m->process(QStringLiteral("1号自定义过程")).get();
    CustomProcess *p2 = m->process(QStringLiteral("2号自定义过程")).get();
    CustomProcess *p3 = m->process(QStringLiteral("3号自定义过程")).get();
    QVERIFY(p1->addBack(0, QStringLiteral("甲")));
    QVERIFY(p2->addBack(0, QStringLiteral("1号自定义过程")));
    // The lists now form a chain, 3 holding 2 and 2 holding 1, with the recording action at its
    // end.
    QVERIFY(p3->addBack(0, QStringLiteral("2号自定义过程")));
    // 1 is reached from 2 and, through 2, from 3: neither may go into 1
    QVERIFY(!p1->addBack(0, QStringLiteral("2号自定义过程")));
    QVERIFY(!p1->addFront(0, QStringLiteral("2号自定义过程")));
    QVERIFY(!p1->addBack(0, QStringLiteral("3号自定义过程")));
    // Hook 3 already holds 2 directly, so the refusal covers one-step cycles as well as longer
    // ones, and adding before as well as after.
    QVERIFY(!p2->addFront(0, QStringLiteral("3号自定义过程")));
    QCOMPARE(state(p1), QStringLiteral("甲=0@0"));
    QCOMPARE(state(p2), QStringLiteral("1号自定义过程@0"));
    // a hook may stand twice in a list without reaching itself
    QVERIFY(p3->addBack(0, QStringLiteral("1号自定义过程")));
    m->doProcess(QStringLiteral("3号自定义过程"));
    // Hook 3 holds 2 and then 1. The action is reached once through 2 and once directly, giving
    // two equal "name:value" records.
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"甲:0", "甲:0"}));
}

void TestHookEditing::editsDuringAJobApplyToTheNext()
{
    KPLCManager *m = KPLCManager::instance();
    CustomProcess *p = m->process(QStringLiteral("穿孔前")).get();
    p->addBack(0, QStringLiteral("甲"));
    p->setValue(0, 1);
    {
        // While this frame lives, runs of the hook use the list as the job had it. Its end closes
        // the job, so the braces around it matter.
        KPLCManager::JobFrame job;
        m->doProcess(QStringLiteral("穿孔前"));
        // the operator edits while the job runs
        p->addBack(0, QStringLiteral("乙"));
        p->setValue(0, 2);
        p->addFront(0, QStringLiteral("丙"));
        m->doProcess(QStringLiteral("穿孔前"));
        p->ereaseAll();
        // The edited list is empty by now, yet the job still calls 甲 with value 1, the value from
        // before the edits.
        m->doProcess(QStringLiteral("穿孔前"));
    }
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"甲:1", "甲:1", "甲:1"}));
    CallRecord::instance().clear();
    // Edited between two jobs: the list was emptied above, so this is its only entry and gets row
    // 0.
    p->addBack(0, QStringLiteral("乙"));
    p->setValue(0, 3);
    {
        // A new frame takes up the current list, so the edits made since the last job take effect
        // here.
        KPLCManager::JobFrame next;
        m->doProcess(QStringLiteral("穿孔前"));
    }
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"乙:3"}));
}

void TestHookEditing::randomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds give the same sequence of operations on each run, so a failure can be repeated
    // by its row name.
    for (quint32 seed : {1u, 7u, 42u, 2024u, 65537u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Long runs of editor operations with hostile rows, names and values: the
// list only ever holds catalogue entries, the selection is never negative,
// the views are told of every row, and a run goes through the edited list.
void TestHookEditing::randomEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    KPLCManager *m = KPLCManager::instance();
    CustomProcess *p = m->process(kHook).get();
    // Watches the model's signals and checks after them that row counts and indexes agree,
    // reporting a violation as a failure of this test.
    QAbstractItemModelTester tester(p, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Holds valid names beside blank, unknown and very long ones, and the hook's own name, which
    // must be refused and is therefore absent from the allowed set.
    const QStringList names{"甲", "乙", "丙", "", " ", "甲 ", "没有", "2号自定义过程", "1号自定义过程", "切割流程",
                            QString(4096, QLatin1Char('x'))};
    // The extremes of int are included because adding to or subtracting from a row before limiting
    // it would overflow.
    const QList<int> rows{0, 1, 2, 3, -1, -2, 17, 1000000, std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()};
    // Values near the largest and at the smallest positive double are finite and may be stored.
    // The last three are not finite and must be refused.
    const QList<double> values{0, 1, -1, 0.5, 1e308, -1e308, 5e-324, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // (a group's name is a catalogue entry too; its list is always empty)
    const QSet<QString> allowed{"甲", "乙", "丙", "2号自定义过程", "切割流程"};
    for (int i = 0; i < 2000; ++i) {
        const int row = rows.at(int(rng.bounded(rows.size())));
        switch (rng.bounded(7)) {
        case 0:
            p->addBack(row, names.at(int(rng.bounded(names.size()))));
            break;
        case 1:
            p->addFront(row, names.at(int(rng.bounded(names.size()))));
            break;
        case 2:
            p->setValue(row, values.at(int(rng.bounded(values.size()))));
            break;
        case 3:
            p->erease(row);
            break;
        case 4:
            // Emptying happens in about one of 70 operations, 1/7 times 1/10, so the list has time
            // to grow between two clearings.
            if (rng.bounded(10) == 0)
                p->ereaseAll();
            break;
        case 5:
            p->setCurrentIndex(row);
            break;
        default:
            // Folding changes only what the tree shows, so mixing it in must leave the hook's list
            // and selection intact.
            m->flatGroup(QStringLiteral("自定义过程"), rng.bounded(2) == 0);
            break;
        }
        // Only the lower bound is checked, since a selection beyond the last row is allowed.
        QVERIFY(p->currentIndex() >= 0);
        QCOMPARE(p->rowCount(), p->actionList().size());
        QCOMPARE(p->steps()->size(), p->actionList().size());
        for (const CustomActionPtr &a : p->actionList()) {
            QVERIFY2(allowed.contains(a->name), qPrintable(a->name));
            QVERIFY(std::isfinite(a->param));
        }
    }
    CallRecord::instance().clear();
    m->doProcess(kHook);
    int expected = 0;
    // Entries that are hooks or groups add no call: only this hook was edited, so their own lists
    // are empty. Every other entry must be called exactly once.
    for (const CustomActionPtr &a : p->actionList())
        expected += m->hookOf(a.get()) ? 0 : 1;
    QCOMPARE(CallRecord::instance().calls().size(), expected);
}

void TestHookEditing::hookModelData_data()
{
    // Roles are written as numbers to pin the values themselves: Qt::UserRole is 256 and the
    // model's roles start right after it at 257.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    // The list is 甲 (value 5), 丙 (no value), 2号自定义过程.
    QTest::newRow("name") << 0 << 257 << QVariant(QStringLiteral("甲"));
    QTest::newRow("has a value") << 0 << 258 << QVariant(true);
    QTest::newRow("value") << 0 << 259 << QVariant(5.0);
    QTest::newRow("entry without a value") << 1 << 258 << QVariant(false);
    QTest::newRow("a hook as an entry") << 2 << 257 << QVariant(QStringLiteral("2号自定义过程"));
    QTest::newRow("a hook as an entry takes no value") << 2 << 258 << QVariant(false);
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("role after the last") << 0 << 260 << QVariant();
    QTest::newRow("user role itself") << 0 << 256 << QVariant();
    // Rows are 0 to 2, so 3 is the first one outside. IndexProbe carries it and -1 into data(),
    // which must answer with an empty QVariant.
    QTest::newRow("row past the end") << 3 << 257 << QVariant();
    QTest::newRow("negative row") << -1 << 257 << QVariant();
}

void TestHookEditing::hookModelData()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    CustomProcess *p = KPLCManager::instance()->process(kHook).get();
    p->addBack(0, QStringLiteral("甲"));
    p->setValue(0, 5);
    // Adding after row 0 makes this row 1, and the hook added after row 1 becomes row 2, the order
    // the table expects.
    p->addBack(0, QStringLiteral("丙"));
    p->addBack(1, QStringLiteral("2号自定义过程"));
    QCOMPARE(p->rowCount(), 3);
    QCOMPARE(p->roleNames(), (QHash<int, QByteArray>{{257, "name"}, {258, "hasParam"}, {259, "param"}}));
    QCOMPARE(p->data(IndexProbe::at(p, row), role), expected);
}

void TestHookEditing::treeModelData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("group name") << 0 << 257 << QVariant(QStringLiteral("切割流程"));
    QTest::newRow("group flag") << 0 << 258 << QVariant(true);
    QTest::newRow("group is not editable") << 0 << 259 << QVariant(false);
    QTest::newRow("group shown") << 0 << 260 << QVariant(true);
    QTest::newRow("hook name") << 18 << 257 << QVariant(QStringLiteral("文件结束并回零后"));
    QTest::newRow("hook flag") << 18 << 258 << QVariant(false);
    QTest::newRow("hook editable") << 18 << 259 << QVariant(true);
    // The tree has 119 rows, so 118 is its last and 119 the first row past it.
    QTest::newRow("last row") << 118 << 257 << QVariant(QStringLiteral("15号自定义过程"));
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole) << QVariant();
    // The tree has four roles against three in a hook's list, so here 260 is still valid and 261
    // is the first unknown one.
    QTest::newRow("role after the last") << 0 << 261 << QVariant();
    QTest::newRow("row past the end") << 119 << 257 << QVariant();
    QTest::newRow("negative row") << -1 << 257 << QVariant();
}

void TestHookEditing::treeModelData()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    KPLCManager *m = KPLCManager::instance();
    QCOMPARE(m->rowCount(), 119);
    QCOMPARE(m->roleNames(),
             (QHash<int, QByteArray>{{257, "name"}, {258, "isGroup"}, {259, "isAllowEdit"}, {260, "visible"}}));
    QCOMPARE(m->data(IndexProbe::at(m, row), role), expected);
    // the editor reaches the same node by its row
    CustomProcess *node = m->processAt(row);
    // processAt must agree with the process list for valid rows and give null for -1 and 119, so a
    // caller can pass an unchecked row and test the result.
    if (row >= 0 && row < 119)
        QCOMPARE(node, m->processList().at(row).get());
    else
        QCOMPARE(node, nullptr);
}

void TestHookEditing::folding_data()
{
    QTest::addColumn<QStringList>("folds"); // "group|0" folds, "group|1" unfolds
    QTest::addColumn<QList<int>>("hidden");  // tree rows hidden afterwards

    QTest::newRow("fold the vision group") << QStringList{"视觉流程|0"} << QList<int>{53, 54, 55, 56, 57, 58};
    QTest::newRow("fold and unfold again") << QStringList{"视觉流程|0", "视觉流程|1"} << QList<int>{};
    // The ranges 74 to 75, 76 to 78 and 79 to 83 used in this table adjoin, so folding one group
    // must stop exactly where the next begins.
    QTest::newRow("a group of one hook") << QStringList{"监听事件|0"} << QList<int>{74, 75};
    // Unfolding 报警事件 must bring back its own rows 76 to 78 only and leave the other folded group
    // hidden.
    QTest::newRow("two groups folded, one unfolded")
        << QStringList{"报警事件|0", "程序事件|0", "报警事件|1"} << QList<int>{79, 80, 81, 82, 83};
    QTest::newRow("folding twice is folding once") << QStringList{"报警事件|0", "报警事件|0"}
                                                   << QList<int>{76, 77, 78};
    QTest::newRow("a zone group keeps the first group's hooks shown")
        << QStringList{"X1Y1切割流程|0"} << QList<int>{21, 22, 23, 24, 25, 26, 27, 28};
    // Group names are matched exactly. An unknown name, an empty one, a trailing blank and a
    // hook's name must each leave every row shown.
    QTest::newRow("names that are no group's fold nothing")
        << QStringList{"没有|0", "|0", "root|0", "视觉流程 |0", "切割前|0", "视觉识别前|0"} << QList<int>{};
}

void TestHookEditing::folding()
{
    QFETCH(QStringList, folds);
    QFETCH(QList<int>, hidden);
    KPLCManager *m = KPLCManager::instance();
    // Set up before the first fold, so each change made by the loop below is recorded.
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QSet<int> touched;
    for (const QString &f : folds) {
        const QStringList parts = f.split(QLatin1Char('|'));
        m->flatGroup(parts.at(0), parts.at(1) == QLatin1String("1"));
    }
    for (const QList<QVariant> &args : qAsConst(changed)) {
        const QModelIndex from = args.at(0).toModelIndex();
        const QModelIndex to = args.at(1).toModelIndex();
        QVERIFY(args.at(2).value<QVector<int>>().contains(KPLCManager::VisibleRole));
        // The last row of a dataChanged range is included, hence <= rather than <.
        for (int r = from.row(); r <= to.row(); ++r)
            touched.insert(r);
    }
    // Walks the whole tree, so a row hidden by mistake outside the expected list fails just like
    // one that stayed visible.
    for (int row = 0; row < m->rowCount(); ++row) {
        const bool shown = !hidden.contains(row);
        QVERIFY2(m->data(m->index(row), KPLCManager::VisibleRole).toBool() == shown,
                 qPrintable(QStringLiteral("row %1").arg(row)));
        // the tree was told of every row whose folding changed
        if (!shown)
            QVERIFY2(touched.contains(row), qPrintable(QStringLiteral("row %1 not signalled").arg(row)));
    }
}

void TestHookEditing::treeSelection_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("signalled");
    QTest::newRow("a hook row") << 18 << 18 << 1;
    QTest::newRow("the last row") << 118 << 118 << 1;
    QTest::newRow("a group row") << 0 << 0 << 1;
    QTest::newRow("the same row") << 1 << 1 << 0;
    QTest::newRow("past the end") << 119 << 1 << 0;
    QTest::newRow("negative") << -1 << 1 << 0;
    QTest::newRow("huge") << 2147483647 << 1 << 0;
}

void TestHookEditing::treeSelection()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QFETCH(int, signalled);
    KPLCManager *m = KPLCManager::instance();
    // Confirms the starting row set by init, since the "same row" and refused cases mean nothing
    // from another start.
    QCOMPARE(m->currentIndex(), 1);
    QSignalSpy spy(m, &KPLCManager::currentIndexChanged);
    // setProperty reports that the property exists and took an int, not that the row was accepted,
    // so it is true for 119 and -1 too. A refusal shows in the unchanged index and the silent spy.
    QVERIFY(m->setProperty("currentIndex", value));
    QCOMPARE(m->currentIndex(), expected);
    QCOMPARE(spy.count(), signalled);
}

// Runs with a QCoreApplication and no GUI: the models, signals and spies used here need no
// display.
QTEST_GUILESS_MAIN(TestHookEditing)
#include "test_hookediting.moc"
