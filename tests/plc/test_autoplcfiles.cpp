// Automation program editing, the program file and the setup list: edits give
// the expected step list, files round-trip, damaged files keep what was there.

#include <QtTest>

#include "autoplctesthelpers.h"
#include "kautoplcmanager.h"
#include "kautoplcprocess.h"
#include "plctesthelpers.h"
#include "settings/kmessageservice.h"

namespace {
// "key@depth" per step, with "(userName)" when one is set.
QStringList shape(const KAutoPLCProcess &p)
{
    QStringList out;
    // The depth is part of each text, so a wrong indentation fails a comparison just as a wrong
    // key does: the first step inside a loop reads "延时@1".
    for (const AutoPLCActionPtr &s : p.steps())
        out << s->key + QLatin1Char('@') + QString::number(s->deepth) +
                   (s->userName.isEmpty() ? QString() : QStringLiteral("(%1)").arg(s->userName));
    return out;
}

// Applies "op arg [key]" edits: add K, front I K, back I K, left I, right I,
// up I, down I, erase I, eraseAll.
void edit(KAutoPLCProcess &p, const QStringList &ops)
{
    for (const QString &op : ops) {
        // "front 2 打印字符" gives c = "front", i = 2 and the key as third field. value() returns
        // empty text for a field that is not there and toInt() gives 0 for text that is no number,
        // so "add 延时" and "eraseAll" parse without special handling.
        const QStringList f = op.split(QLatin1Char(' '));
        const QString c = f.value(0);
        const int i = f.value(1).toInt();
        if (c == "add")
            p.add(f.value(1));
        else if (c == "front")
            p.addFront(i, f.value(2));
        else if (c == "back")
            p.addBack(i, f.value(2));
        else if (c == "left")
            p.toLeft(i);
        else if (c == "right")
            p.toRight(i);
        else if (c == "up")
            p.toUp(i);
        else if (c == "down")
            p.toDown(i);
        else if (c == "erase")
            p.erase(i);
        else if (c == "eraseAll")
            p.eraseAll();
        else if (c == "select")
            p.setCurrentIndex(i);
    }
}

// Puts the shared singletons back to one built-in entry that is in use and two empty programs. The
// tests work on the same manager and program objects, so without this the steps and entries of one
// test would show up in the next.
void resetManager()
{
    KAutoPLCManager *m = KAutoPLCManager::instance();
    QJsonArray arr{QJsonObject{{"name", "系统内置PLC"}, {"code", "{}"}}};
    m->decode(QJsonObject{{"arr", arr}, {"usedIndex", 0}});
    // Decoding an entry whose code is "{}" leaves the two programs as they are (storeAndRestore
    // checks this), so they have to be emptied separately.
    KAutoPLCProcess::instance()->eraseAll();
    KAutoPLCProcess::slaveInstance()->eraseAll();
}
} // namespace

// QtTest calls the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestAutoPlcFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The working directory from before the test, restored at the end so that the process no
    // longer stands in the temporary folder when m_dir deletes it.
    QString m_oldDir;

private slots:
    // The program and list files are opened by bare names such as "autoPLC1.aplcp", so making the
    // temporary folder the working directory keeps them out of the caller's folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }
    // Runs before every test function and before every row of a table, so each row starts from the
    // same reset state.
    void init() { resetManager(); }

    void editing_data();
    void editing();
    void unknownKeyChangesNothing();
    void rolesAndGetters();
    void programRoundTrip();
    void decodeSkipsBadElements();
    void programFile_data();
    void programFile();
    void entryCodeOfNewSetup();
    void addAndDelete();
    void storeAndRestore();
    void usedIndexOutsideList();
    void yCopyToY_data();
    void yCopyToY();
    void listFileRoundTrip();
    void damagedListFileKeepsPrograms_data();
    void damagedListFileKeepsPrograms();
    void saveFailureReported();
    void unsavedEditsAtShutdown_data();
    void unsavedEditsAtShutdown();
};

// Each row starts from an empty program: "ops" are the edits in order, "expected" is the shape()
// afterwards and "current" the selected row afterwards.
void TestAutoPlcFiles::editing_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("current");

    // An added step also becomes the current one: after two adds the index is 1.
    QTest::newRow("add appends") << QStringList{"add 延时", "add 打印字符"} << QStringList{"延时@0", "打印字符@0"} << 1;
    QTest::newRow("back on empty list") << QStringList{"back 0 延时"} << QStringList{"延时@0"} << 0;
    // 2147483647 is the largest int, so computing "row behind it" as i + 1 would overflow. The
    // step must still land in row 0.
    QTest::newRow("back of a huge index on empty list") << QStringList{"back 2147483647 延时"} << QStringList{"延时@0"} << 0;
    // The depth comes from the step in front: behind the loop at depth 0 the new step gets 1, and
    // behind that plain step at depth 1 the next one stays at 1.
    QTest::newRow("back after a loop goes deeper")
        << QStringList{"add 循环", "back 0 延时", "back 1 打印字符"} << QStringList{"循环@0", "延时@1", "打印字符@1"} << 2;
    // The new step goes between the two existing ones, not to the end, and the index moves to it
    // (row 1).
    QTest::newRow("back after a plain step stays")
        << QStringList{"add 延时", "add 延时", "back 0 跳转"} << QStringList{"延时@0", "跳转@0", "延时@0"} << 1;
    // Row 2 has depth 1, so the step put in front of it gets depth 1 too. The index stays 2, which
    // now names the new step while the old row 2 has become row 3.
    QTest::newRow("front takes the row's depth and keeps the index")
        << QStringList{"add 循环", "back 0 延时", "back 1 延时", "select 2", "front 2 打印字符"}
        << QStringList{"循环@0", "延时@1", "打印字符@1", "延时@1"} << 2;
    // A negative row counts as the start of the list: -5 inserts at row 0.
    QTest::newRow("front of a negative index")
        << QStringList{"add 延时", "front -5 跳转"} << QStringList{"跳转@0", "延时@0"} << 0;
    // The first "right 1" takes row 1 from depth 0 to 1. The second would make it 2 with row 0
    // still at 0, a level with no parent, so it is refused.
    QTest::newRow("right at most one deeper than the previous")
        << QStringList{"add 延时", "add 延时", "right 1", "right 1"} << QStringList{"延时@0", "延时@1"} << 1;
    // Row 0 has no step in front of it to be nested under, so its depth stays 0.
    QTest::newRow("right never on row 0") << QStringList{"add 延时", "right 0"} << QStringList{"延时@0"} << 0;
    QTest::newRow("left floors at 0")
        << QStringList{"add 延时", "add 延时", "right 1", "left 1", "left 1"} << QStringList{"延时@0", "延时@0"} << 1;
    // "up 2" gives 延时, 循环, 跳转; "down 0" then gives 循环, 延时, 跳转. The index ends at 1, where the step
    // moved last has landed.
    QTest::newRow("up and down swap")
        << QStringList{"add 延时", "add 跳转", "add 循环", "up 2", "down 0"} << QStringList{"循环@0", "延时@0", "跳转@0"} << 1;
    // The adds leave the index at 1, so "select 0" sets it first; the two moves without a
    // neighbour to swap with must then leave both the order and the index alone.
    QTest::newRow("up on row 0, down on the last row")
        << QStringList{"add 延时", "add 跳转", "select 0", "up 0", "down 1"} << QStringList{"延时@0", "跳转@0"} << 0;
    // The index stood on the erased row 1, which no longer exists, so it falls back to row 0.
    QTest::newRow("erase last moves the index")
        << QStringList{"add 延时", "add 跳转", "erase 1"} << QStringList{"延时@0"} << 0;
    // An empty program reports 0 as its current index, not -1, so code using the index has to look
    // at the row count as well.
    QTest::newRow("erase the only row") << QStringList{"add 延时", "erase 0"} << QStringList{} << 0;
    QTest::newRow("erase outside the list") << QStringList{"add 延时", "erase 7", "erase -1"} << QStringList{"延时@0"} << 0;
    QTest::newRow("erase on empty list") << QStringList{"erase 0"} << QStringList{} << 0;
    QTest::newRow("erase all") << QStringList{"add 延时", "add 跳转", "eraseAll"} << QStringList{} << 0;
    QTest::newRow("moves outside the list")
        << QStringList{"add 延时", "left 3", "right -1", "up 9", "down -2"} << QStringList{"延时@0"} << 0;
}

void TestAutoPlcFiles::editing()
{
    QFETCH(QStringList, ops);
    QFETCH(QStringList, expected);
    QFETCH(int, current);
    KAutoPLCProcess p(0);
    edit(p, ops);
    QCOMPARE(shape(p), expected);
    // rowCount() is what a view asks for, so it is checked apart from the step list that shape()
    // reads.
    QCOMPARE(p.rowCount(), expected.size());
    QCOMPARE(p.currentIndex(), current);
    // What was edited is what the file holds.
    KAutoPLCProcess back(0);
    back.decode(p.encode());
    QCOMPARE(shape(back), expected);
}

// A key the factory does not know must be dropped before the model announces anything: a
// rowsInserted without a new row would put attached views out of step with the list.
void TestAutoPlcFiles::unknownKeyChangesNothing()
{
    KAutoPLCProcess p(0);
    QSignalSpy index(&p, &KAutoPLCProcess::currentIndexChanged);
    QSignalSpy rows(&p, &QAbstractItemModel::rowsInserted);
    p.add(QStringLiteral("不存在"));
    p.addFront(0, QString());
    p.addBack(0, QStringLiteral("切割X3Y1"));
    QCOMPARE(p.rowCount(), 0);
    QCOMPARE(index.count(), 0);
    QCOMPARE(rows.count(), 0);
}

// The role numbers are written out because QML and other users of the model depend on them;
// Qt::UserRole is 256, so 257 is the first number after it.
void TestAutoPlcFiles::rolesAndGetters()
{
    KAutoPLCProcess p(0);
    p.add(QStringLiteral("延时"));
    p.setUserName(0, QStringLiteral("等料"));
    // sync() replaces the step's parameters from JSON text; the change from the default 1000 to 60
    // is visible in the description at role 262.
    p.sync(0, QStringLiteral("{\"timeMs\": \"60\"}"));
    const QModelIndex i = p.index(0);
    QCOMPARE(p.data(i, 257).toString(), QStringLiteral("延时"));
    QCOMPARE(p.data(i, 259).toString(), QStringLiteral("AutoPLC_DelayTime"));
    QCOMPARE(p.data(i, 261).toInt(), 0);
    QCOMPARE(p.data(i, 262).toString(), QStringLiteral("(延时时间: 60ms)"));
    QCOMPARE(p.data(i, 263).toString(), QStringLiteral("等料"));
    // With one row, index(1) gives an invalid index, and data() has to answer it with an empty
    // value instead of reaching into the list.
    QCOMPARE(p.data(p.index(1), 257), QVariant());
    QCOMPARE(p.data(i, Qt::DisplayRole), QVariant());
    QCOMPARE(p.roleNames().value(260), QByteArray("encodeJson"));
    QCOMPARE(p.getEncode(5), QString());
    QCOMPARE(p.getClassName(-1), QString());
    QCOMPARE(p.getName(1), QString());
    QCOMPARE(p.getUserName(0), QStringLiteral("等料"));
    // The spy is created after the valid edits above, so it counts only what the two calls on rows
    // 3 and -1 emit, which must be nothing.
    QSignalSpy changed(&p, &QAbstractItemModel::dataChanged);
    p.sync(3, QStringLiteral("{}"));
    p.setUserName(-1, QStringLiteral("x"));
    QCOMPARE(changed.count(), 0);
}

// The rows are 循环@0, 单轴运动@1, 等待多个输入@1, 切割X2Y2@0 and 切割X1Y2@0, so the trip covers a nested block,
// edited parameters and a step without parameters.
void TestAutoPlcFiles::programRoundTrip()
{
    KAutoPLCProcess p(1);
    edit(p, {"add 循环", "back 0 单轴运动", "back 1 等待多个输入", "add 切割X2Y2", "add 切割X1Y2"});
    p.setUserName(1, QStringLiteral("送料"));
    // The values are JSON strings even for numbers, because a step reads a number member as empty
    // text.
    p.sync(1, QStringLiteral("{\"axisNum\": \"4\", \"postion\": \"120.5\", \"speed\": \"80\", \"acc\": \"30\"}"));
    p.sync(4, QStringLiteral("{\"isDoVision\": \"1\"}"));
    const QJsonObject o = p.encode();
    const QJsonObject first = o.value("arr").toArray().at(0).toObject();
    QCOMPARE(first.value("isParent").toInt(), 1);
    // "ex" holds the parameters as JSON text inside a string, not as a nested object, with its
    // line breaks and four-space indentation kept.
    QVERIFY(first.value("ex").toString().contains("\n    \"time\": \"1\""));
    // Row 3 is 切割X2Y2, a kind without parameters, which stores empty text rather than "{}".
    QCOMPARE(o.value("arr").toArray().at(3).toObject().value("ex").toString(), QString());

    KAutoPLCProcess back(1);
    back.decode(o);
    QCOMPARE(shape(back), shape(p));
    // shape() covers only key, depth and user name, so parameters, name, class and the parent flag
    // are compared row by row.
    for (int i = 0; i < p.rowCount(); ++i) {
        QCOMPARE(back.getEncode(i), p.getEncode(i));
        QCOMPARE(back.getName(i), p.getName(i));
        QCOMPARE(back.getClassName(i), p.getClassName(i));
        QCOMPARE(back.steps().at(i)->isParent, p.steps().at(i)->isParent);
    }
}

// Of the five elements, the unknown key, the missing key and the bare number are skipped one by
// one; the two usable ones around them still load, in their order.
void TestAutoPlcFiles::decodeSkipsBadElements()
{
    QJsonArray arr;
    // The class name in the file is deliberately wrong: the step's kind follows from its key, so
    // the file's value must not come through.
    arr << QJsonObject{{"key", "延时"}, {"className", "Evil"}, {"deepth", 0}, {"ex", "{\"timeMs\": \"40\"}"}};
    arr << QJsonObject{{"key", "不存在"}, {"deepth", 0}};
    arr << QJsonObject{{"deepth", 0}};
    arr << QJsonValue(5);
    // Unreadable parameters do not cost the step itself: it stays in the list with an empty text
    // and the parse error goes to the log.
    arr << QJsonObject{{"key", "打印字符"}, {"deepth", 1}, {"ex", "not json"}};
    KAutoPLCProcess p(0);
    // This step is there to be replaced: a successful decode drops the earlier program instead of
    // appending to it.
    p.add("循环");
    p.setCurrentIndex(0);
    MessageCatcher messages;
    p.decode(QJsonObject{{"arr", arr}});
    QCOMPARE(shape(p), QStringList({"延时@0", "打印字符@1"}));
    QCOMPARE(p.getClassName(0), QStringLiteral("AutoPLC_DelayTime")); // from the factory
    // The expected text is the default text with 1000 replaced by 40, so the comparison covers the
    // layout as well as the value.
    QCOMPARE(p.getEncode(0), AutoPLCSteps::make("延时")->encodeParam().replace("1000", "40"));
    QCOMPARE(QJsonDocument::fromJson(p.getEncode(1).toUtf8()).object().value("text").toString(), QString());
    QVERIFY(messages.infos().join('|').contains("图形解析错误"));
}

void TestAutoPlcFiles::programFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("loads");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("{\"arr\": [") << false;
    // Valid JSON is not enough: the root has to be an object, and a list is refused like broken
    // text.
    QTest::newRow("JSON array") << QByteArray("[1,2]") << false;
    // The file is written on one line, with "ex" as escaped JSON text inside the JSON. Loading
    // must not depend on the indentation that save() produces.
    QTest::newRow("compact layout") << QByteArray("{\"arr\":[{\"key\":\"跳转\",\"deepth\":0,\"ex\":\"{\\\"jmpLine\\\":\\\"3\\\"}\"}]}")
                                    << true;
}

void TestAutoPlcFiles::programFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    KAutoPLCProcess p(1);
    // The rows share one folder and each ends by saving this file, so without the removal the
    // "missing" row would find the file of an earlier run.
    QFile::remove(p.fileName());
    QCOMPARE(p.fileName(), QStringLiteral("autoPLC1.aplcp"));
    if (!content.isEmpty()) {
        QFile f(p.fileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // This step tells the two outcomes apart: a failed load must leave 延时@0 in place, a successful
    // one must replace it with 跳转@0.
    p.add("延时");
    QCOMPARE(p.load(), loads);
    QCOMPARE(shape(p), loads ? QStringList{"跳转@0"} : QStringList{"延时@0"});

    // What is saved loads back the same.
    edit(p, {"add 循环", "back 1 打印字符"});
    // The program now holds the row from above, a loop behind it and 打印字符@1 inside the loop, so
    // the file has to carry a depth other than 0.
    QVERIFY(p.save());
    KAutoPLCProcess back(1);
    QVERIFY(back.load());
    QCOMPARE(shape(back), shape(p));
    QFile f(p.fileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The saved file is indented by four spaces, even when the program was loaded from a one-line
    // file.
    QVERIFY(f.readAll().startsWith("{\n    \"arr\": ["));
}

// Pins the exact text of a new entry: one JSON line whose "arr" holds two program texts as
// strings.
void TestAutoPlcFiles::entryCodeOfNewSetup()
{
    const QString code = KAutoPLCManager::emptyEntryCode();
    // An empty program takes 29 characters once its four line breaks and two quotes are escaped,
    // 31 with its own quotes. Two of them with a comma make 63, and the 9 characters in front and
    // 2 behind give 74.
    QCOMPARE(code.size(), 74);
    QVERIFY(code.startsWith("{\"arr\": [\""));
    // The line breaks inside the program texts are there as escape sequences, so no real one may
    // appear.
    QVERIFY(!code.contains('\n'));
    const QJsonArray arr = QJsonDocument::fromJson(code.toUtf8()).object().value("arr").toArray();
    QCOMPARE(arr.size(), 2);
    KAutoPLCProcess empty(0);
    QCOMPARE(arr.at(0).toString(), QString::fromUtf8(QJsonDocument(empty.encode()).toJson()));
}

void TestAutoPlcFiles::addAndDelete()
{
    KAutoPLCManager *m = KAutoPLCManager::instance();
    m->add();
    m->add();
    QCOMPARE(m->names(), QStringList({"系统内置PLC", "拓展PLC 1", "拓展PLC 2"}));
    QCOMPARE(m->currentIndex(), 2);
    // After the reset the entry in use is row 0 too, so this call and the next both name the
    // built-in entry; 3 is one past the end of the three rows. None of the four calls may remove
    // anything.
    m->del(0);
    m->del(m->currentUsedIndex());
    m->del(3);
    m->del(-1);
    QCOMPARE(m->rowCount(), 3);
    m->del(1);
    QCOMPARE(m->names(), QStringList({"系统内置PLC", "拓展PLC 2"}));
    // The index was 2, on the last row; with two rows left it has to come down to 1.
    QCOMPARE(m->currentIndex(), 1);
    m->add();
    // The number in a new name is the row count before the add, here 2, so after a deletion the
    // same name can occur twice. Names therefore do not identify an entry.
    QCOMPARE(m->getName(2), QStringLiteral("拓展PLC 2"));
    QCOMPARE(m->getName(3), QString());

    // Deleting an entry before the one in use keeps that entry in use.
    m->manageToCurrentPLC(2);
    m->setName(2, QStringLiteral("在用"));
    m->del(1);
    // Deleting row 1 moves the used entry from row 2 to row 1. The check goes by name, since a
    // used index left at 2 would point past the end.
    QCOMPARE(m->getName(m->currentUsedIndex()), QStringLiteral("在用"));
}

void TestAutoPlcFiles::storeAndRestore()
{
    KAutoPLCManager *m = KAutoPLCManager::instance();
    KAutoPLCProcess *p0 = KAutoPLCProcess::instance();
    KAutoPLCProcess *p1 = KAutoPLCProcess::slaveInstance();

    // An entry of "{}" changes neither program.
    p0->add("延时");
    // The built-in code "{}" names no programs, which means "leave them", not "empty them"; an
    // entry with empty programs has the text of emptyEntryCode() instead.
    m->manageToCurrentPLC(0);
    QCOMPARE(shape(*p0), QStringList{"延时@0"});

    m->add();
    edit(*p0, {"eraseAll", "add 循环", "back 0 切割X1Y1"});
    edit(*p1, {"eraseAll", "add 切割X2Y2"});
    // Stores both live programs in entry 1. The erasing below then makes sure that what is
    // compared came from the entry and not from the lists' earlier content.
    m->currentPLCToManager(1);
    const QStringList s0 = shape(*p0), s1 = shape(*p1);
    p0->eraseAll();
    p1->eraseAll();
    m->manageToCurrentPLC(1);
    // Loading an entry into the live programs also makes it the one in use.
    QCOMPARE(m->currentUsedIndex(), 1);
    QCOMPARE(shape(*p0), s0);
    QCOMPARE(shape(*p1), s1);

    // copyToCurrent puts another entry's programs into the one in use.
    m->add();
    // Entry 2 is new, so its programs are empty: the live program empties, and entry 1, still the
    // one in use, now holds the empty text as well.
    m->copyToCurrent(2);
    QCOMPARE(shape(*p0), QStringList());
    QCOMPARE(m->jsonCodeStrings().at(1), KAutoPLCManager::emptyEntryCode());
    // Rows 7 and -1 do not exist; storing to or copying from them must neither fail nor create an
    // entry.
    m->currentPLCToManager(7);
    m->copyToCurrent(-1);
    QCOMPARE(m->rowCount(), 3);
}

// A used index beyond the list is kept as read, 5 with two entries, but nothing is decoded through
// it: the live program stays and the name reads empty. Callers cannot take currentUsedIndex() for
// a valid row.
void TestAutoPlcFiles::usedIndexOutsideList()
{
    KAutoPLCManager *m = KAutoPLCManager::instance();
    KAutoPLCProcess::instance()->add("延时");
    QJsonArray arr{QJsonObject{{"name", "a"}, {"code", KAutoPLCManager::emptyEntryCode()}},
                   QJsonObject{{"name", "b"}, {"code", KAutoPLCManager::emptyEntryCode()}}};
    m->decode(QJsonObject{{"arr", arr}, {"usedIndex", 5}});
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->currentUsedIndex(), 5);
    QCOMPARE(shape(*KAutoPLCProcess::instance()), QStringList{"延时@0"});
    QCOMPARE(m->getName(5), QString());
}

// "from" lists depth and key per step. Copying Y1 to Y2 turns Y1 cuts into Y2 cuts, while a wait
// for Y2 becomes a wait for Y1: a wait names the opposite platform, so it swaps the other way. The
// "(A)" is the user name the test gives row 0.
void TestAutoPlcFiles::yCopyToY_data()
{
    QTest::addColumn<bool>("y1ToY2");
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Y1 to Y2") << true << QStringList{"0 切割X1Y1", "1 延时", "0 等待Y2平台切割/裂片", "0 切割X2Y1"}
                              << QStringList{"切割X1Y2@0(A)", "延时@1", "等待Y1平台切割/裂片@0", "切割X2Y2@0"};
    QTest::newRow("Y2 to Y1") << false << QStringList{"0 切割X1Y2", "1 延时", "0 等待Y1平台切割/裂片", "0 切割X2Y2"}
                              << QStringList{"切割X1Y1@0(A)", "延时@1", "等待Y2平台切割/裂片@0", "切割X2Y1@0"};
    // These steps already fit the target side, a Y2 cut and a wait for Y1, so the copy must not
    // turn them back.
    QTest::newRow("own platform steps stay") << true << QStringList{"0 切割X1Y2", "0 等待Y1平台切割/裂片"}
                                             << QStringList{"切割X1Y2@0(A)", "等待Y1平台切割/裂片@0"};
}

void TestAutoPlcFiles::yCopyToY()
{
    QFETCH(bool, y1ToY2);
    QFETCH(QStringList, from);
    QFETCH(QStringList, expected);
    KAutoPLCManager *m = KAutoPLCManager::instance();
    KAutoPLCProcess *src = y1ToY2 ? KAutoPLCProcess::instance() : KAutoPLCProcess::slaveInstance();
    KAutoPLCProcess *dst = y1ToY2 ? KAutoPLCProcess::slaveInstance() : KAutoPLCProcess::instance();
    m->add();
    // yCopyToY() also stores the result in the entry in use, so a separate entry is made current
    // first and the built-in one stays untouched.
    m->manageToCurrentPLC(1);
    for (const AutoPLCActionPtr &s : makeProgram(from)) {
        src->add(s->key);
        // add() puts the step at depth 0. The depth is then set on the step itself through the
        // shared pointer, without the limits of toRight().
        src->steps().last()->deepth = s->deepth;
    }
    // Row 0 gets a user name and a changed parameter to show that the copy carries them along
    // although the step's kind changes.
    src->setUserName(0, QStringLiteral("A"));
    src->sync(0, QStringLiteral("{\"isDoVision\": \"1\"}"));
    // This step must be gone afterwards: the copy replaces the target program and does not append
    // to it.
    dst->add("打印字符");
    m->yCopyToY(y1ToY2);
    QCOMPARE(shape(*dst), expected);
    QCOMPARE(QJsonDocument::fromJson(dst->getEncode(0).toUtf8()).object().value("isDoVision").toString(),
             QStringLiteral("1"));
    // section() takes the part before "@", so "切割X1Y2@0(A)" gives the key 切割X1Y2. The class has to
    // belong to the new key; a changed key on the old class would still cut on the old platform.
    QCOMPARE(dst->getClassName(0), AutoPLCSteps::make(expected.first().section('@', 0, 0))->className);
    // Both programs went into the entry in use.
    const QStringList s0 = shape(*KAutoPLCProcess::instance()), s1 = shape(*KAutoPLCProcess::slaveInstance());
    KAutoPLCProcess::instance()->eraseAll();
    KAutoPLCProcess::slaveInstance()->eraseAll();
    m->manageToCurrentPLC(1);
    QCOMPARE(shape(*KAutoPLCProcess::instance()), s0);
    QCOMPARE(shape(*KAutoPLCProcess::slaveInstance()), s1);
}

void TestAutoPlcFiles::listFileRoundTrip()
{
    KAutoPLCManager *m = KAutoPLCManager::instance();
    m->add();
    m->setName(1, QStringLiteral("双平台"));
    m->manageToCurrentPLC(1);
    edit(*KAutoPLCProcess::instance(), {"add 循环", "back 0 等待多个输入", "add 切割X1Y1"});
    edit(*KAutoPLCProcess::slaveInstance(), {"add 切割X2Y2"});
    // save() writes the entries, so the edited programs have to be stored in entry 1 first to get
    // into the file.
    m->currentPLCToManager(1);
    QVERIFY(m->save());

    // A second manager with the same default file name shows that names, codes and used index come
    // from the file and not from the first manager's memory.
    KAutoPLCManager other;
    QVERIFY(other.load()); // decodes the used entry into the program lists
    QCOMPARE(other.names(), m->names());
    QCOMPARE(other.jsonCodeStrings(), m->jsonCodeStrings());
    QCOMPARE(other.currentUsedIndex(), 1);
    QCOMPARE(shape(*KAutoPLCProcess::instance()), QStringList({"循环@0", "等待多个输入@1", "切割X1Y1@0"}));
    QCOMPARE(shape(*KAutoPLCProcess::slaveInstance()), QStringList({"切割X2Y2@0"}));
    QFile f(m->fileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The used index is a top-level member next to "arr", which is why it is indented by one
    // level.
    QVERIFY(text.contains("\n    \"usedIndex\": 1"));
}

void TestAutoPlcFiles::damagedListFileKeepsPrograms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut short") << QByteArray("{\"arr\": [{\"name\": \"x\"");
    // This writes a file of zero bytes, which counts as damaged; a file that does not exist is
    // treated differently, see the end of the test.
    QTest::newRow("empty") << QByteArray("");
    // The length is given because the first byte is zero and would otherwise end the text at once.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    QTest::newRow("array") << QByteArray("[]");
}

void TestAutoPlcFiles::damagedListFileKeepsPrograms()
{
    QFETCH(QByteArray, content);
    KAutoPLCManager *m = KAutoPLCManager::instance();
    // Two entries and one step are the state that the failed load has to leave as it is.
    m->add();
    edit(*KAutoPLCProcess::instance(), {"add 延时"});
    {
        // The enclosing block closes the file, and so writes its bytes out, before load() opens
        // it.
        QFile f(m->fileName());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    MessageCatcher messages;
    QVERIFY(!m->load());
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(shape(*KAutoPLCProcess::instance()), QStringList{"延时@0"});
    QCOMPARE(messages.warnings().size(), 1); // the operator is told, once
    QVERIFY(messages.warnings().first().contains(m->fileName()));

    // A missing file is no damage: nothing to tell.
    QFile::remove(m->fileName());
    // A new catcher starts without warnings, so the one about the damaged file does not count
    // here.
    MessageCatcher quiet;
    QVERIFY(!m->load());
    QCOMPARE(quiet.warnings(), QStringList());
}

void TestAutoPlcFiles::saveFailureReported()
{
    KAutoPLCManager other;
    // A folder cannot be opened as a file for writing, so using its name makes save() fail without
    // depending on access rights.
    QDir().mkdir(QStringLiteral("a-folder"));
    other.setFileName(QStringLiteral("a-folder"));
    MessageCatcher messages;
    QVERIFY(!other.save());
    QCOMPARE(messages.warnings().size(), 1);
}

void TestAutoPlcFiles::unsavedEditsAtShutdown_data()
{
    QTest::addColumn<QStringList>("edits"); // on program 1, after storing
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("stored");
    // The scripted answer is Cancel although no question is expected: if one were asked, the
    // program would stay open and the row would fail.
    QTest::newRow("no edits") << QStringList() << int(KMessageService::Cancel) << false << true << true;
    QTest::newRow("edit, save") << QStringList{"add 延时"} << int(KMessageService::Yes) << true << true << true;
    // Discarding lets the program close but does not store the edits, so "stored" stays false
    // although "closes" is true.
    QTest::newRow("edit, discard") << QStringList{"add 延时"} << int(KMessageService::No) << true << true << false;
    QTest::newRow("edit, cancel") << QStringList{"add 延时"} << int(KMessageService::Cancel) << true << false << false;
    // A changed parameter leaves the list of steps as it was and must still count as an unsaved
    // edit.
    QTest::newRow("parameter edit") << QStringList{"sync"} << int(KMessageService::Cancel) << true << false << false;
}

void TestAutoPlcFiles::unsavedEditsAtShutdown()
{
    QFETCH(QStringList, edits);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(bool, stored);
    KAutoPLCManager *m = KAutoPLCManager::instance();
    KAutoPLCProcess *p1 = KAutoPLCProcess::slaveInstance();
    // The built-in entry "{}" holds two empty programs: nothing to ask.
    KMessageService::setScripted({});
    // asked() collects the questions put so far; clearing it makes the count below belong to this
    // call alone.
    KMessageService::clearAsked();
    QVERIFY(m->ensureToClose());
    QCOMPARE(KMessageService::asked().size(), 0);

    p1->add("循环");
    // Stores the loop in entry 0, the one in use, so that live programs and entry agree. Only the
    // edits made after this line count as unsaved.
    m->currentPLCToManager(0);
    // "sync" is no edit() operation and would be ignored there, so the parameter change is made
    // directly on the loop in row 0.
    if (edits == QStringList{"sync"})
        p1->sync(0, QStringLiteral("{\"text\": \"t\", \"time\": \"3\"}"));
    else
        edit(*p1, edits);
    KMessageService::setScripted({answer});
    KMessageService::clearAsked();
    QCOMPARE(m->ensureToClose(), closes);
    QCOMPARE(KMessageService::asked().size(), asked ? 1 : 0);
    // Shows what became of the edits: after Yes they are in the entry, after No or Cancel they
    // still differ from it.
    QCOMPARE(m->programsSaved(), stored);
    // The scripted mode belongs to the service as a whole, so it is switched off rather than left
    // on for whatever asks next.
    KMessageService::stopScripted();
}

// A core application without a window system is enough, so the test also runs on a machine without
// a display.
QTEST_GUILESS_MAIN(TestAutoPlcFiles)
#include "test_autoplcfiles.moc"
