// Process files: saving and loading the hook lists, the working file, the
// built-in default and recovery files, import and export, damaged and cyclic
// files, and entries the catalogue does not know (scripts among them).

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "kplcmanager.h"
#include "plctesthelpers.h"
#include "settings/kmessageservice.h"

namespace {

// A plain copy of one list entry. Working on copies keeps a result valid after the hook's own list
// is cleared or reloaded.
struct Entry
{
    QString name;
    double value;
};

// The hook name must be one the manager knows, because the looked-up process is used without a
// test for null.
QList<Entry> listOf(const QString &hook)
{
    QList<Entry> out;
    for (const CustomActionPtr &a : KPLCManager::instance()->process(hook)->actionList())
        out.append({a->name, a->param});
    return out;
}

// Joins entries as name=value in list order, and an empty list gives an empty text.
// QString::number keeps six significant digits here, so 250.5 stays "250.5", 1e12 becomes "1e+12",
// and values that differ only beyond the sixth digit compare as equal.
QString describe(const QList<Entry> &l)
{
    QStringList parts;
    for (const Entry &e : l)
        parts << e.name + QLatin1Char('=') + QString::number(e.value);
    return parts.join(QLatin1Char(','));
}

// A failed open marks the test as failed but leaves only this helper; the caller carries on. The
// QFile closes on return, so the bytes are on disk before a following load.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened and a file without content both give an empty array, so callers
// that care about the difference must check for the file separately.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every hook's list, as text, for comparing the whole tree.
QStringList snapshot()
{
    // The order is that of processList(), which cyclicFile() relies on when it picks a hook's line
    // by index.
    QStringList out;
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
        out << p->name + QLatin1Char(':') + describe(listOf(p->name));
    return out;
}

// The texts of the recorded messages in the order of asked(), for tests that check the wording and
// not just the number of messages.
QStringList askedTexts()
{
    QStringList out;
    for (const KMessageService::Request &r : KMessageService::asked())
        out << r.text;
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each test with the slot of the
// same name plus _data. All of them work on the one KPLCManager instance, so state left by one
// test reaches the next unless init() removes it.
class TestPlcFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test and again before each data row, so every row starts with cleared lists
    // and no working file.
    void init();
    void roundTrip();
    void savedText();
    void loadReplacesEveryEditableHook_data();
    void loadReplacesEveryEditableHook();
    void damagedWorkingFile_data();
    void damagedWorkingFile();
    void hugeWorkingFile();
    void mangledFiles_data();
    void mangledFiles();
    void missingWorkingFileIsQuiet();
    void cyclicFile_data();
    void cyclicFile();
    void scriptAndUnknownEntriesKept_data();
    void scriptAndUnknownEntriesKept();
    void builtInFiles();
    void importAndExport();
    void failedSaveIsReported();

private:
    // Becomes the current directory in initTestCase(), so relative names such as temp.plcp resolve
    // inside it. The folder is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestPlcFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tests name the working file without a folder, so this has to happen before any of them
    // reads or writes it.
    QDir::setCurrent(m_dir.path());
    KMessageService::setScripted({});
    registerRecordingAction(QStringLiteral("开激光"), false);
    registerRecordingAction(QStringLiteral("关激光"), false);
    registerRecordingAction(QStringLiteral("延时"));
    // These three and the action after them appear in the lists that builtInFiles() expects after
    // recover().
    registerRecordingAction(QStringLiteral("一级停光吹气延时"), false);
    registerRecordingAction(QStringLiteral("二级停光吹气延时"), false);
    registerRecordingAction(QStringLiteral("三级停光吹气延时"), false);
    registerRecordingAction(QStringLiteral("关闭所有输出口"), false);
    KPLCManager::instance()->init(nullptr);
}

void TestPlcFiles::init()
{
    clearAllHooks();
    CallRecord::instance().clear();
    KMessageService::clearAsked();
    // On a missing file remove() just returns false, which is fine here. A leftover file would
    // break missingWorkingFileIsQuiet(), which depends on there being none.
    QFile::remove(QStringLiteral("temp.plcp"));
    // damagedWorkingFile() expects exactly one file set aside, so those of earlier rows must be
    // gone.
    for (const QString &f : QDir().entryList({QStringLiteral("temp.plcp.bad-*")}))
        QFile::remove(f);
}

void TestPlcFiles::roundTrip()
{
    setHookList(QStringLiteral("切割前"), {"开激光", "延时", "关激光"}, {0, 250.5, 0});
    // The value -3 occurs in no other list of this test, so in the call record it proves that
    // procedure 1 was run through its entry in 文件开始.
    setHookList(QStringLiteral("1号自定义过程"), {"延时"}, {-3});
    setHookList(QStringLiteral("文件开始"), {"1号自定义过程", "延时", "延时"}, {0, 1e12, 0.125});
    setHookList(QStringLiteral("X2Y2切割流程退出"), {"关激光"});
    const QStringList before = snapshot();
    KPLCManager::instance()->save();
    // Without this clearing, a load that did nothing would still pass the comparison.
    clearAllHooks();
    KPLCManager::instance()->load();
    QCOMPARE(snapshot(), before);
    QVERIFY(KMessageService::asked().isEmpty());
    // The hook entry is the hook itself again, so it runs procedure 1.
    KPLCManager::instance()->doProcess(QStringLiteral("文件开始"));
    // The entry for procedure 1 leaves no record of its own. Its single delay shows up as -3 in
    // first place, followed by the two delays of 文件开始 itself.
    QCOMPARE(CallRecord::instance().calls(), (QStringList{"延时:-3", "延时:1e+12", "延时:0.125"}));
}

// Checks the written text as well as the parsed content. In UTF-16 order "10号" comes before "1号"
// because the second characters are compared and the digit 0 has a lower code than 号.
void TestPlcFiles::savedText()
{
    setHookList(QStringLiteral("循环开始"), {"延时"}, {qInf()});
    KPLCManager::instance()->save();
    const QByteArray text = readFile(QStringLiteral("temp.plcp"));
    const QJsonObject top = QJsonDocument::fromJson(text).object();
    // One member per hook, none for a group, empty lists as empty arrays.
    QCOMPARE(top.size(), 107);
    QVERIFY(!top.contains(QStringLiteral("切割流程")));
    QVERIFY(!top.contains(QStringLiteral("自定义过程")));
    // A missing member would also turn into an array of size 0; the isArray() check that follows
    // rules that out.
    QCOMPARE(top.value(QStringLiteral("切割前")).toArray().size(), 0);
    QVERIFY(top.value(QStringLiteral("切割前")).isArray());
    // A value JSON cannot hold is written as 0.
    const QJsonObject delay = top.value(QStringLiteral("循环开始")).toArray().at(0).toObject();
    QCOMPARE(delay.value(QStringLiteral("name")).toString(), QStringLiteral("延时"));
    // The fallback of -1 makes a missing or non-numeric member differ from a stored 0.
    QCOMPARE(delay.value(QStringLiteral("value")).toDouble(-1), 0.0);
    // The toolkit's member order (UTF-16 code units) and four-blank indent.
    QVERIFY(text.indexOf("\"10号自定义过程\"") < text.indexOf("\"1号自定义过程\""));
    // Accepts an empty list written over two lines or on one. It also proves that the name is
    // present: indexOf() gives -1 for a missing name, which would pass the order check above.
    QVERIFY(text.contains("\n    \"10号自定义过程\": [\n    ],\n") || text.contains("\n    \"10号自定义过程\": []"));
    QVERIFY(text.contains("\n        {\n            \"name\": \"延时\",\n            \"value\": 0\n        }\n"));
}

// Column fileStart is the text describe() must give for 文件开始 after the load. Every file here
// parses as JSON, so the odd parts are dropped or read as 0 without the file being refused.
void TestPlcFiles::loadReplacesEveryEditableHook_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fileStart");
    QTest::newRow("one member") << QByteArray(R"({"文件开始": [{"name": "延时", "value": 5}]})") << "延时=5";
    // An array at the top is valid JSON but has no hook members, so it counts as a file in which
    // every list is empty.
    QTest::newRow("top-level array") << QByteArray(R"([{"文件开始": [{"name": "延时", "value": 5}]}])") << "";
    QTest::newRow("member not an array") << QByteArray(R"({"文件开始": {"name": "延时"}})") << "";
    // Only the object survives of the four elements; the number, the bare text and the null are
    // skipped without ending the list.
    QTest::newRow("element not an object")
        << QByteArray(R"({"文件开始": [3, "延时", null, {"name": "延时", "value": 2}]})") << "延时=2";
    QTest::newRow("name not a text") << QByteArray(R"({"文件开始": [{"name": 7, "value": 2}]})") << "";
    // The text "9" is not converted to a number. Both entries stay in the list with the value 0.
    QTest::newRow("value missing or not a number")
        << QByteArray(R"({"文件开始": [{"name": "延时"}, {"name": "延时", "value": "9"}]})") << "延时=0,延时=0";
    QTest::newRow("huge value") << QByteArray(R"({"文件开始": [{"name": "延时", "value": 1e308}]})") << "延时=1e+308";
    QTest::newRow("member naming no hook") << QByteArray(R"({"BCS报警": [{"name": "延时", "value": 1}]})") << "";
    QTest::newRow("group member ignored") << QByteArray(R"({"切割流程": [{"name": "延时", "value": 1}]})") << "";
    QTest::newRow("any layout") << QByteArray("{\"文件开始\":[{\"value\":4,\"name\":\"延时\"}]}") << "延时=4";
}

// Both hooks are filled first, so the test shows replacement and not merging: 关激光 must vanish from
// 文件开始 in every row.
void TestPlcFiles::loadReplacesEveryEditableHook()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fileStart);
    setHookList(QStringLiteral("切割前"), {"开激光"});
    setHookList(QStringLiteral("文件开始"), {"关激光"});
    writeFile(QStringLiteral("temp.plcp"), file);
    KPLCManager::instance()->load();
    QCOMPARE(describe(listOf(QStringLiteral("文件开始"))), fileStart);
    // No row's file mentions 切割前, yet its old entry must be gone: a hook absent from the file ends
    // up empty.
    QVERIFY(listOf(QStringLiteral("切割前")).isEmpty());
    QVERIFY(listOf(QStringLiteral("切割流程")).isEmpty());
    QVERIFY(KMessageService::asked().isEmpty());
}

// Each row is content that cannot be read as a JSON object or array, in contrast to the odd but
// readable files of loadReplacesEveryEditableHook_data().
void TestPlcFiles::damagedWorkingFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"文件开始": [{"name": "延时", "va)");
    // The length is given because the text contains a zero byte; without it the array would end
    // after the three letters.
    QTest::newRow("not JSON") << QByteArray("PLC\x00\x01\xff garbage", 15);
    // A number is a JSON value, but QJsonDocument holds only an object or an array at the top.
    QTest::newRow("a bare number") << QByteArray("42");
    // 100000 opening brackets go far past the nesting depth Qt's JSON parser accepts, so it
    // reports an error instead of recursing on.
    QTest::newRow("nested too deep") << QByteArray(100000, '[');
}

void TestPlcFiles::damagedWorkingFile()
{
    QFETCH(QByteArray, file);
    setHookList(QStringLiteral("切割前"), {"开激光", "延时"}, {0, 8});
    const QStringList before = snapshot();
    writeFile(QStringLiteral("temp.plcp"), file);
    KPLCManager::instance()->load();
    // The hooks stay, the operator is told once, the file is moved aside
    // with its bytes, so the shut-down save cannot overwrite it.
    QCOMPARE(snapshot(), before);
    QCOMPARE(KMessageService::asked().size(), 1);
    QVERIFY(askedTexts().first().contains(QStringLiteral("temp.plcp")));
    QVERIFY(!QFile::exists(QStringLiteral("temp.plcp")));
    const QStringList aside = QDir().entryList({QStringLiteral("temp.plcp.bad-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(aside.first()), file);
    // A second load finds nothing and says nothing.
    KPLCManager::instance()->load();
    // The messages were not cleared after the first load, so a count still at 1 means the second
    // load added none.
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(snapshot(), before);
}

void TestPlcFiles::hugeWorkingFile()
{
    // Far larger than any process file: refused without being read whole.
    setHookList(QStringLiteral("切割前"), {"开激光"});
    const QStringList before = snapshot();
    {
        // The inner block closes the file before load() has to read it and move it aside.
        QFile f(QStringLiteral("temp.plcp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The start names 切割前 with an empty list, so taking over even this beginning would wipe
        // the entry set above and show in the snapshot.
        f.write("{\"切割前\": []");
        // Extends the file to 1 GiB, that is 1073741824 bytes, without the test having to build
        // that content in memory.
        QVERIFY(f.resize(qint64(1024) * 1024 * 1024));
    }
    KPLCManager::instance()->load();
    QCOMPARE(snapshot(), before);
    QCOMPARE(KMessageService::asked().size(), 1);
    QVERIFY(!QFile::exists(QStringLiteral("temp.plcp")));
    // Removed at once, so that a file of this size does not stay around until the next init().
    for (const QString &f : QDir().entryList({QStringLiteral("temp.plcp.bad-*")}))
        QFile::remove(f);
}

void TestPlcFiles::mangledFiles_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make the damage repeatable: a failing row can be run again by its name and goes
    // through the same rounds.
    for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestPlcFiles::mangledFiles()
{
    // A valid file with hooks inside hooks, mangled at random: cut short,
    // bytes changed, odd numbers and names spliced in. Each load either takes
    // the file or keeps every list; no run goes in a circle or ends early,
    // and a save after it gives a file that loads back to the same lists.
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    // 文件开始 runs procedure 1, which runs procedure 2. Undamaged, that records three calls: the
    // delay 1.5, then 开激光, then the delay 3.
    const QByteArray valid = R"({"文件开始": [{"name": "1号自定义过程", "value": 0}, {"name": "延时", "value": 3}],
        "1号自定义过程": [{"name": "2号自定义过程", "value": 0}, {"name": "开激光", "value": 0}],
        "2号自定义过程": [{"name": "延时", "value": 1.5}], "切割前": [{"name": "关激光", "value": 0}]})";
    // Spliced in at any byte offset, so a piece may land inside a name, a number or a multi-byte
    // character. The hook names are there to tempt the reader into new references, the long runs
    // to strain depth and length.
    const QList<QByteArray> splices{"NaN", "Infinity", "-Infinity", "1e999", "-0", "1e308", R"("")", "null",
                                    "[]", "{}", R"("1号自定义过程")", R"("文件开始")", QByteArray(5000, '['),
                                    QByteArray(70000, 'x'), R"("javaScript脚本:a:b")", R"(\u0000)"};
    for (int round = 0; round < 60; ++round) {
        // Each round starts from the intact text, so damage does not add up over the rounds.
        QByteArray bytes = valid;
        switch (rng.bounded(3)) {
        case 0:
            // bounded(n) gives 0 to n-1, so the added 1 lets both the empty file and the uncut
            // file occur.
            bytes.truncate(rng.bounded(bytes.size() + 1));
            break;
        case 1:
            // The three positions may coincide and a byte may be replaced by itself, so a round
            // can change fewer than three bytes.
            for (int k = 0; k < 3; ++k)
                bytes[rng.bounded(bytes.size())] = char(rng.bounded(256));
            break;
        default:
            bytes.insert(rng.bounded(bytes.size() + 1), splices.at(rng.bounded(splices.size())));
            break;
        }
        KMessageService::clearAsked();
        // The lists are not cleared between rounds, so a refused file must leave what the previous
        // round loaded.
        const QStringList before = snapshot();
        writeFile(QStringLiteral("temp.plcp"), bytes);
        KPLCManager::instance()->load();
        // A message alone is not enough: for a cyclic file the operator is also told, but the file
        // stays and its other hooks are taken. Only a file moved aside means that the whole of it
        // was refused.
        const bool refused = !KMessageService::asked().isEmpty() && QFile::exists(QStringLiteral("temp.plcp")) == false;
        if (refused)
            QCOMPARE(snapshot(), before);
        for (const CustomProcessPtr &p : KPLCManager::instance()->processList()) {
            for (const CustomActionPtr &a : p->actionList())
                QVERIFY2(!KPLCManager::instance()->wouldCycle(p.get(), a.get()), qPrintable(p->name));
        }
        CallRecord::instance().clear();
        KPLCManager::instance()->doProcess(QStringLiteral("文件开始"));
        // The intact file gives three calls, and the limit of 4 leaves room for one more. An
        // endless circle would never get this far.
        QVERIFY(CallRecord::instance().calls().size() <= 4);
        const QStringList loaded = snapshot();
        KPLCManager::instance()->save();
        clearAllHooks();
        // Drops any message from the first load, so the check below speaks only for the file just
        // saved.
        KMessageService::clearAsked();
        KPLCManager::instance()->load();
        QVERIFY(KMessageService::asked().isEmpty());
        QCOMPARE(snapshot().size(), loaded.size());
        for (int i = 0; i < loaded.size(); ++i) {
            // Values JSON cannot hold come back as 0.
            QString l = loaded.at(i);
            // "=-inf" needs its own replacement because the minus sign keeps "=inf" from matching
            // it. Example: 延时=-inf becomes 延时=0, as the saved file gives it back.
            l.replace(QStringLiteral("=inf"), QStringLiteral("=0")).replace(QStringLiteral("=-inf"), QStringLiteral("=0"));
            l.replace(QStringLiteral("=nan"), QStringLiteral("=0"));
            QCOMPARE(snapshot().at(i), l);
        }
        for (const QString &f : QDir().entryList({QStringLiteral("temp.plcp.bad-*")}))
            QFile::remove(f);
    }
}

void TestPlcFiles::missingWorkingFileIsQuiet()
{
    setHookList(QStringLiteral("切割前"), {"开激光"});
    const QStringList before = snapshot();
    // init() has removed temp.plcp, so there is nothing to read. Having no working file is a
    // normal state, unlike having an unreadable one.
    KPLCManager::instance()->load();
    QCOMPARE(snapshot(), before);
    QVERIFY(KMessageService::asked().isEmpty());
}

void TestPlcFiles::cyclicFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("refused");
    // The harmless members shared by all rows, without the outer braces; each row adds those and
    // appends its cycle after a comma.
    const QByteArray fine = R"("文件开始": [{"name": "延时", "value": 6}], "2号自定义过程": [{"name": "开激光", "value": 0}])";
    // The delay next to the self-reference is lost as well: the hook's list is refused as a whole,
    // not just the entry that closes the circle.
    QTest::newRow("hook holds itself")
        << QByteArray("{" + fine + R"(, "1号自定义过程": [{"name": "延时", "value": 1}, {"name": "1号自定义过程", "value": 0}]})")
        << QStringList{"1号自定义过程"};
    QTest::newRow("two hooks hold each other")
        << QByteArray("{" + fine + R"(, "1号自定义过程": [{"name": "3号自定义过程", "value": 0}], "3号自定义过程": [{"name": "1号自定义过程", "value": 0}]})")
        << QStringList{"1号自定义过程", "3号自定义过程"};
    // The ring runs from 切割前 to procedure 1, on to procedure 3 and back to 切割前, so no pair of
    // hooks shows it by itself.
    QTest::newRow("three hooks in a ring")
        << QByteArray("{" + fine + R"(, "切割前": [{"name": "1号自定义过程", "value": 0}], "1号自定义过程": [{"name": "3号自定义过程", "value": 0}], "3号自定义过程": [{"name": "切割前", "value": 0}]})")
        << QStringList{"切割前", "1号自定义过程", "3号自定义过程"};
}

void TestPlcFiles::cyclicFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, refused);
    // Procedure 1 and 切割前 get lists that differ from the file's, so keeping the old list can be
    // told from loading the new one. Procedure 3 stays empty and must still be empty afterwards.
    setHookList(QStringLiteral("1号自定义过程"), {"关激光"});
    setHookList(QStringLiteral("切割前"), {"延时"}, {4});
    const QStringList before = snapshot();
    writeFile(QStringLiteral("temp.plcp"), file);
    KPLCManager::instance()->load();
    // The file's other hooks are taken, the hooks of the cycle keep what
    // they had, and the operator is told once, naming them.
    QCOMPARE(describe(listOf(QStringLiteral("文件开始"))), QStringLiteral("延时=6"));
    QCOMPARE(describe(listOf(QStringLiteral("2号自定义过程"))), QStringLiteral("开激光=0"));
    for (const QString &hook : refused) {
        // snapshot() has one line per process in processList() order, so the index of the process
        // is also the index of its line.
        const QString kept = before.at(KPLCManager::instance()->processList().indexOf(KPLCManager::instance()->process(hook)));
        QCOMPARE(hook + QLatin1Char(':') + describe(listOf(hook)), kept);
    }
    QCOMPARE(KMessageService::asked().size(), 1);
    for (const QString &hook : refused)
        QVERIFY2(askedTexts().first().contains(hook), qPrintable(askedTexts().first()));
    // Nothing of it runs in a circle.
    for (const QString &hook : refused)
        KPLCManager::instance()->doProcess(hook);
    // The kept lists hold at most one plain action each. The three-hook row, for example, records
    // two calls: the delay of 切割前 and 关激光 of procedure 1.
    QVERIFY(CallRecord::instance().calls().size() < 10);
    // The file itself is kept.
    QVERIFY(QFile::exists(QStringLiteral("temp.plcp")));
}

void TestPlcFiles::scriptAndUnknownEntriesKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::newRow("script") << QStringLiteral("javaScript脚本:开料") << 0.0;
    // Everything after the first colon belongs to the script's name, so further colons must come
    // back unchanged.
    QTest::newRow("script name with colons") << QStringLiteral("javaScript脚本:a:b::c") << 0.0;
    QTest::newRow("script with a stored value") << QStringLiteral("javaScript脚本:x") << 12.0;
    QTest::newRow("unknown action") << QStringLiteral("新版本动作") << 3.5;
}

void TestPlcFiles::scriptAndUnknownEntriesKept()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    QJsonObject entry{{"name", name}, {"value", value}};
    QJsonObject top{{"切割前", QJsonArray{entry, QJsonObject{{"name", "开激光"}, {"value", 0}}}}};
    writeFile(QStringLiteral("temp.plcp"), QJsonDocument(top).toJson());
    KPLCManager::instance()->load();
    // The entry keeps its place before 开激光 and its value, although no action was registered under
    // its name.
    QCOMPARE(describe(listOf(QStringLiteral("切割前"))), name + "=" + QString::number(value) + ",开激光=0");
    // Running the hook passes over the entry and goes on.
    KPLCManager::instance()->doProcess(QStringLiteral("切割前"));
    QCOMPARE(CallRecord::instance().calls(), QStringList{"开激光:0"});
    // Saved back as it was stored.
    KPLCManager::instance()->save();
    const QJsonObject saved = QJsonDocument::fromJson(readFile(QStringLiteral("temp.plcp"))).object();
    // Compares whole objects, so a changed value and an added or lost member would all fail, while
    // the order of members in the text does not matter.
    QCOMPARE(saved.value(QStringLiteral("切割前")).toArray().at(0).toObject(), entry);
}

void TestPlcFiles::builtInFiles()
{
    setHookList(QStringLiteral("切割前"), {"开激光"});
    setHookList(QStringLiteral("1号自定义过程"), {"延时"}, {2});
    const QStringList before = snapshot();
    KPLCManager::instance()->loadDefault();
    // In this setup loadDefault() must leave the lists as they are, whereas recover() below
    // replaces them.
    QCOMPARE(snapshot(), before);
    KPLCManager::instance()->recover();
    QVERIFY(KMessageService::asked().isEmpty());
    QCOMPARE(describe(listOf(QStringLiteral("1级停光吹气"))), QStringLiteral("关激光=0,一级停光吹气延时=0"));
    QCOMPARE(describe(listOf(QStringLiteral("2级停光吹气"))), QStringLiteral("关激光=0,二级停光吹气延时=0"));
    QCOMPARE(describe(listOf(QStringLiteral("3级停光吹气"))), QStringLiteral("关激光=0,三级停光吹气延时=0"));
    QCOMPARE(describe(listOf(QStringLiteral("程序退出时"))), QStringLiteral("关闭所有输出口=0"));
    int nonEmpty = 0;
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
        nonEmpty += p->actionList().isEmpty() ? 0 : 1;
    // The four hooks checked above are thus the only ones filled, which also proves that the
    // entries set in 切割前 and procedure 1 are gone.
    QCOMPARE(nonEmpty, 4);
    // The reader's refusal of a built-in file that does not parse.
    writeFile(QStringLiteral("broken.plcp"), "{");
    const QStringList recovered = snapshot();
    QVERIFY(!KPLCManager::instance()->loadFile(QStringLiteral("broken.plcp"), true, true,
                                               QStringLiteral("默认的PLC过程文件不存在，请找官方修复")));
    // Nothing had been reported up to the check after recover(), so this is the only message, and
    // it is exactly the text passed to loadFile().
    QCOMPARE(askedTexts(), QStringList{"默认的PLC过程文件不存在，请找官方修复"});
    QCOMPARE(snapshot(), recovered);
}

void TestPlcFiles::importAndExport()
{
    // Both functions below hold this by reference and read it when called, so setting it decides
    // the reply to the next file question. An empty text stands for a cancelled dialog.
    QString answer;
    QStringList captions;
    KPLCManager::setFileQuestions(
        [&](const QString &caption, const QString &filter) {
            captions << caption;
            Q_UNUSED(filter);
            return answer;
        },
        [&](const QString &caption, const QString &) {
            captions << caption;
            return answer;
        });
    setHookList(QStringLiteral("切割前"), {"开激光", "延时"}, {0, 3});
    const QStringList exported = snapshot();
    answer = m_dir.filePath(QStringLiteral("export.plcp"));
    KPLCManager::instance()->saveTo();
    QVERIFY(QFile::exists(answer));
    clearAllHooks();
    // A hook that is empty in the exported file, so the import has to clear it to match the
    // exported snapshot.
    setHookList(QStringLiteral("停止"), {"关激光"});
    const QStringList other = snapshot();
    // Cancelled dialogs change nothing.
    answer.clear();
    KPLCManager::instance()->loadFrom();
    KPLCManager::instance()->saveTo();
    QCOMPARE(snapshot(), other);
    // Import of the exported file.
    answer = m_dir.filePath(QStringLiteral("export.plcp"));
    KPLCManager::instance()->loadFrom();
    QCOMPARE(snapshot(), exported);
    // A damaged import keeps the lists, says so once and leaves the
    // operator's file where it is.
    answer = m_dir.filePath(QStringLiteral("damaged.plcp"));
    writeFile(answer, "{\"切割前\": [");
    KPLCManager::instance()->loadFrom();
    QCOMPARE(snapshot(), exported);
    QCOMPARE(KMessageService::asked().size(), 1);
    QVERIFY(QFile::exists(answer));
    // A file that does not exist is refused the same way.
    answer = m_dir.filePath(QStringLiteral("nowhere.plcp"));
    KPLCManager::instance()->loadFrom();
    QCOMPARE(snapshot(), exported);
    // The count includes the message for the damaged file, so this refusal added exactly one.
    QCOMPARE(KMessageService::asked().size(), 2);
    // The export came first, so the first caption is the one for saving.
    QCOMPARE(captions.first(), QStringLiteral("保存文件"));
    QVERIFY(captions.contains(QStringLiteral("打开文件")));
    // The functions refer to local variables, so they must be taken out before this method
    // returns.
    KPLCManager::setFileQuestions({}, {});
}

void TestPlcFiles::failedSaveIsReported()
{
    setHookList(QStringLiteral("切割前"), {"开激光"});
    KPLCManager::instance()->save();
    const QByteArray good = readFile(QStringLiteral("temp.plcp"));
    QVERIFY(!good.isEmpty());
    // A folder in the way, and a folder that does not exist.
    QVERIFY(QDir().mkpath(QStringLiteral("occupied.plcp")));
    // The name is taken by a folder, so no file can be written there; the folder must still be one
    // afterwards.
    QVERIFY(!KPLCManager::instance()->saveFile(QStringLiteral("occupied.plcp")));
    QVERIFY(!KPLCManager::instance()->saveFile(m_dir.filePath(QStringLiteral("no/such/folder/x.plcp"))));
    QCOMPARE(KMessageService::asked().size(), 2);
    QVERIFY(QFileInfo(QStringLiteral("occupied.plcp")).isDir());
    // Failed saves to other paths must leave the working file byte for byte as it was.
    QCOMPARE(readFile(QStringLiteral("temp.plcp")), good);
}

// Supplies main(), which creates the application object and runs the test class. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPlcFiles)
#include "test_plcfiles.moc"
