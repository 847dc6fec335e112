/*
 * Tests the log's run list: a text file with one line per run, the month/day/run tree built from
 * it, the removal of old runs, and ten process values kept as JSON. Most tests put files into a
 * fresh temporary folder, point a KLogContentModel at it with setDataFolder, pass a fixed time as
 * the present, and compare the tree, the files and the captured messages. setDataFolder comes
 * before init, because init reads the run file and appends the new run to it. KLogRecord and
 * KUserSetting are shared instances, so what a test sets in them outlives its model.
 */
#include "log/klogcontentmodel.h"
#include "log/klogrecord.h"
#include "logtesthelpers.h"
#include "settings/kusersetting.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Parses local time with milliseconds. The text must match the pattern in full, including the
// three millisecond digits, or the result is an invalid QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Gives the run file's form of a time, taken from the model so that the tests follow its format:
// 13:05:09.123 on 2025-03-04 becomes "2025-03-04T13:05::09:123".
QString line(const QDateTime &t)
{
    return t.toString(KLogContentModel::runLineFormat());
}

// Replaces the whole file, since WriteOnly truncates. A failed QVERIFY returns from this helper
// only, so the calling test is marked as failed but still runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Blank lines are dropped and outer spaces trimmed, so comparisons do not depend on a final
// newline. A line that is not a time is still returned.
QStringList runLines(const QString &path)
{
    QStringList out;
    for (const QByteArray &l : readFile(path).split('\n'))
        if (!l.trimmed().isEmpty())
            out << QString::fromUtf8(l.trimmed());
    return out;
}

// "kind:date" per tree row, e.g. "0:2025-03".
QStringList treeRows(const KLogContentModel &model)
{
    // Flattens the tree in row order, with kind 0 for a month, 1 for a day and 2 for a run.
    // Comparing the list therefore checks order, nesting and labels at once.
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex idx = model.index(i);
        rows << QString("%1:%2").arg(idx.data(KLogContentModel::ItemTypeRole).toInt())
                    .arg(idx.data(KLogContentModel::DateRole).toString());
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies rows to the slot of the
// same name, and init and cleanup surround each of those rows, so no row sees the files of
// another.
class TestLogContentModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void runTree();
    void runFileLines();
    void runLineParse_data();
    void runLineParse();
    void runLineParseRandom();
    void treeRoles();
    void duplicatedAndBadLines();
    void firstStart();
    void retention_data();
    void retention();
    void retentionWithoutDatabase();
    void flats_data();
    void flats();
    void selectRun();
    void decode_data();
    void decode();
    void saveAndLoadSetup();
    void setupFileFaults();
    void damagedSetupFileKept_data();
    void damagedSetupFileKept();
    void retentionOnDamagedDatabase();

private:
    // Valid only between init and cleanup, because m_dir is null outside them.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QScopedPointer<QTemporaryDir> m_dir;
};

// The current directory is moved as well as the data folder, because some models here are used
// without setDataFolder and their files are then looked for in m_dir. The retention period is
// fixed at 10 days, the figure the ages in retention_data are built around.
void TestLogContentModel::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    KUserSetting::instance()->setLogSaveDays(10);
}

// Leaves the folder before deleting it, as some platforms refuse to remove a directory that is
// still the current one.
void TestLogContentModel::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Four stored runs plus the one init adds give 2 months, 3 days and 5 runs, so 10 rows. The new
// run at 10:30 falls on a day already present and adds a single row, not another month or day. The
// runs are at most about two days old, so retention removes none of them.
void TestLogContentModel::runTree()
{
    const QList<QDateTime> runs = {at("2025-03-30 08:00:00.000"), at("2025-03-30 14:00:00.000"),
                                   at("2025-03-31 09:00:00.000"), at("2025-04-01 10:00:00.000")};
    QByteArray file;
    for (const QDateTime &t : runs)
        file += line(t).toUtf8() + '\n';
    writeFile(path("dateTime.txt"), file);

    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    model.init(at("2025-04-01 10:30:00.000"));
    QCOMPARE(treeRows(model), QStringList({"0:2025-03", "1:2025-03-30", "2:08:00:00", "2:14:00:00", "1:2025-03-31",
                                           "2:09:00:00", "0:2025-04", "1:2025-04-01", "2:10:00:00", "2:10:30:00"}));
    QCOMPARE(model.isVisibles(), QList<bool>() << true << true << true << true << true << true << true << true
                                               << true << true);
    QCOMPARE(KLogRecord::instance()->currentTimeStamp(), int(at("2025-04-01 10:30:00.000").toSecsSinceEpoch()));
}

// Two saves must append rather than overwrite, and load_helper must bring back the same times down
// to the millisecond.
void TestLogContentModel::runFileLines()
{
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    const QDateTime t = at("2025-03-04 13:05:09.123");
    model.save(t);
    model.save(t.addSecs(60));
    QCOMPARE(runLines(path("dateTime.txt")), QStringList({"2025-03-04T13:05::09:123", "2025-03-04T13:06::09:123"}));
    QCOMPARE(model.load_helper(), QList<QDateTime>({t, t.addSecs(60)}));
}

// With no earlier runs, init yields exactly one month, one day and one run, so row 2 is the run
// and row 3 lies past the end.
void TestLogContentModel::treeRoles()
{
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    const QDateTime now = at("2025-03-04 13:05:09.123");
    model.init(now);
    QCOMPARE(model.rowCount(), 3);
    const QModelIndex run = model.index(2);
    // The role holds whole seconds: the .123 is cut off by the integer division, not rounded.
    QCOMPARE(run.data(KLogContentModel::TimeStampRole).toInt(), int(now.toMSecsSinceEpoch() / 1000));
    QCOMPARE(run.data(KLogContentModel::IsVisibleRole).toBool(), true);
    // The month row carries the time of its run, not the start of the month.
    QCOMPARE(model.index(0).data(KLogContentModel::TimeStampRole).toInt(), int(now.toMSecsSinceEpoch() / 1000));
    QVERIFY(!run.data(Qt::DisplayRole).isValid());
    QVERIFY(!model.index(3).data(KLogContentModel::DateRole).isValid());
    const QHash<int, QByteArray> roles = model.roleNames();
    // Custom roles start at Qt::UserRole + 1, which is 257. Numbers are used here instead of the
    // enum names so that a reordered enum makes the test fail.
    QCOMPARE(roles.value(257), QByteArray("date"));
    QCOMPARE(roles.value(258), QByteArray("itemType"));
    QCOMPARE(roles.value(259), QByteArray("isVisible"));
    QCOMPARE(roles.value(260), QByteArray("timeStamp"));
}

// The same run written twice gives one row, and the unreadable line gives a warning but no row.
// The 09:00 row is the run that init itself adds.
void TestLogContentModel::duplicatedAndBadLines()
{
    const QDateTime t = at("2025-03-30 08:00:00.000");
    writeFile(path("dateTime.txt"), (line(t) + "\n" + line(t) + "\n  not a time  \n").toUtf8());
    MessageCapture capture;
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    model.init(at("2025-03-30 09:00:00.000"));
    QCOMPARE(treeRows(model), QStringList({"0:2025-03", "1:2025-03-30", "2:08:00:00", "2:09:00:00"}));
    QVERIFY(capture.contains(QtWarningMsg, "无法转换 QDateTime(Invalid) 为有效的时间戳"));
    QVERIFY(runLines(path("dateTime.txt")).contains("not a time")); // the bad line stays in the file
}

// A missing run file is not fatal: load_helper warns and returns an empty list, then init creates
// the file with the current run as its only line.
void TestLogContentModel::firstStart()
{
    MessageCapture capture;
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    QVERIFY(model.load_helper().isEmpty());
    QVERIFY(capture.contains(QtWarningMsg, "无法打开 dateTime.txt 进行读取数据"));
    model.init(at("2025-05-06 07:08:09.010"));
    QCOMPARE(treeRows(model), QStringList({"0:2025-05", "1:2025-05-06", "2:07:08:09"}));
    QCOMPARE(runLines(path("dateTime.txt")), QStringList({"2025-05-06T07:08::09:010"}));
}

// Runs old and new, rows of each in the log database; the retention keeps
// runs younger than the period and removes the others, rows and lines.
// A line of the run file reads as the general parser reads it, whatever it holds.
void TestLogContentModel::runLineParse_data()
{
    QTest::addColumn<QString>("line");
    // The written form is 24 characters long, with a double colon before the seconds and a single
    // one before the milliseconds. Many of the rows below keep that length and spoil one field, so
    // that a check of the length alone would not reject them.
    QTest::newRow("written") << "2025-07-21T14:37::32:123";
    QTest::newRow("midnight") << "2025-01-01T00:00::00:000";
    QTest::newRow("last millisecond") << "2024-12-31T23:59::59:999";
    QTest::newRow("leap day") << "2024-02-29T08:00::00:000";
    QTest::newRow("no leap day") << "2023-02-29T08:00::00:000";
    QTest::newRow("month 13") << "2025-13-01T08:00::00:000";
    QTest::newRow("day 0") << "2025-01-00T08:00::00:000";
    QTest::newRow("hour 24") << "2025-01-01T24:00::00:000";
    QTest::newRow("minute 60") << "2025-01-01T10:60::00:000";
    QTest::newRow("second 60") << "2025-01-01T10:00::60:000";
    QTest::newRow("year 0") << "0000-01-01T10:00::00:000";
    QTest::newRow("single colon") << "2025-07-21T14:37:32:123";
    QTest::newRow("space for T") << "2025-07-21 14:37::32:123";
    QTest::newRow("two-digit milliseconds") << "2025-07-21T14:37::32:12";
    QTest::newRow("one more digit") << "2025-07-21T14:37::32:1234";
    QTest::newRow("letter") << "2025-07-2xT14:37::32:123";
    QTest::newRow("sign") << "-025-07-21T14:37::32:123";
    // The full-width digits take one QChar each, so this line is also 24 characters long. A digit
    // test based on Unicode categories would accept them.
    QTest::newRow("wide digits") << QString::fromUtf8("２０２５-07-21T14:37::32:123");
    QTest::newRow("trailing text") << "2025-07-21T14:37::32:123x";
    QTest::newRow("empty") << "";
    // The explicit count puts 24 NUL characters into the string; a plain literal would end at the
    // first one.
    QTest::newRow("NUL") << QString(24, QChar(0));
    // This local time does not exist in zones that change their clocks that night. Both parsers
    // run in the zone of the machine, so the comparison holds whatever the zone is.
    QTest::newRow("daylight-saving gap") << "2025-03-30T02:30::00:000";
}

// QDateTime::fromString is the reference, so no row states its own expected result. The times are
// compared only when valid; for the other lines it is enough that both parsers refuse them.
void TestLogContentModel::runLineParse()
{
    QFETCH(QString, line);
    const QDateTime expected = QDateTime::fromString(line, KLogContentModel::runLineFormat());
    const QDateTime got = KLogContentModel::parseRunLine(line);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(got, expected);
}

// Random lines near the written form: digits and separators swapped at random.
void TestLogContentModel::runLineParseRandom()
{
    // The fixed seed repeats the same lines on each run of a build, so a failing line printed by
    // QVERIFY2 can be reproduced.
    QRandomGenerator rng(20251220);
    const QString alphabet = QStringLiteral("0123456789-T: x");
    for (int n = 0; n < 5000; ++n) {
        // Days stop at 28 so that the date exists in each month, leap year or not. Years run from
        // 1990 to 2069.
        QString line = QDateTime(QDate(1990 + rng.bounded(80), 1 + rng.bounded(12), 1 + rng.bounded(28)),
                                 QTime(rng.bounded(24), rng.bounded(60), rng.bounded(60), rng.bounded(1000)))
                           .toString(KLogContentModel::runLineFormat());
        // Zero to two characters are replaced, and a replacement may equal the old character. The
        // set thus mixes intact lines, damaged ones and ones that are changed but still valid.
        const int changes = rng.bounded(3);
        for (int c = 0; c < changes; ++c)
            line[rng.bounded(line.size())] = alphabet.at(rng.bounded(alphabet.size()));
        const QDateTime expected = QDateTime::fromString(line, KLogContentModel::runLineFormat());
        const QDateTime got = KLogContentModel::parseRunLine(line);
        QVERIFY2(got.isValid() == expected.isValid() && (!expected.isValid() || got == expected), qPrintable(line));
    }
}

void TestLogContentModel::retention_data()
{
    QTest::addColumn<qint64>("oldAgeSecs");
    QTest::addColumn<bool>("oldKept");

    QTest::newRow("9 d 23 h keeps everything") << qint64(9 * 86400 + 23 * 3600) << true;
    // The limit is 10 * 86400 = 864000 seconds. An age of 863999 is kept and an age of exactly
    // 864000 is removed, so the boundary itself counts as too old.
    QTest::newRow("10 d less a second") << qint64(10 * 86400 - 1) << true;
    QTest::newRow("exactly 10 d") << qint64(10 * 86400) << false;
    QTest::newRow("40 d") << qint64(40 * 86400) << false;
}

// Checks that one init call trims the database, the run file and the tree together, or leaves all
// of them alone.
void TestLogContentModel::retention()
{
    QFETCH(qint64, oldAgeSecs);
    QFETCH(bool, oldKept);

    const QDateTime now = at("2025-06-20 12:00:00.500");
    const QDateTime oldRun = now.addSecs(-oldAgeSecs);
    // One hour older than the oldest line of the run file. In the "10 d less a second" case this
    // row is already past 10 days, yet it stays: the oldest run in the file decides whether
    // anything is removed.
    const QDateTime oldest = now.addSecs(-oldAgeSecs - 3600); // only in the database
    const QDateTime recentRun = now.addDays(-2);
    writeFile(path("dateTime.txt"), (line(oldRun) + "\n" + line(recentRun) + "\n").toUtf8());
    const int oldTs = int(oldRun.toSecsSinceEpoch());
    const int recentTs = int(recentRun.toSecsSinceEpoch());
    // The recent row sits between two old ones, so a removal by position instead of by time stamp
    // would show in the result. Two rows share oldTs because a run can own several messages.
    QVERIFY(insertRows(path("VxLogRecord.db"), {DbRow{int(oldest.toSecsSinceEpoch()), "信息", "", 4, "", "older"},
                                                DbRow{oldTs, "信息", "", 4, "", "old a"},
                                                DbRow{recentTs, "报警", "", 1, "", "recent"},
                                                DbRow{oldTs, "信息", "", 4, "", "old b"}}));

    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    model.init(now);

    QStringList stored;
    for (const DbRow &r : readRows(path("VxLogRecord.db")))
        stored << r.message;
    QStringList lines = runLines(path("dateTime.txt"));
    if (oldKept) {
        QCOMPARE(stored, QStringList({"older", "old a", "recent", "old b"}));
        QCOMPARE(lines, QStringList({line(oldRun), line(recentRun), line(now)}));
    } else {
        // The "older" row goes too, although the run file has no line with its time stamp.
        QCOMPARE(stored, QStringList({"recent"}));
        QCOMPARE(lines, QStringList({line(recentRun), line(now)}));
        // The tree must not keep a run whose rows and line are gone.
        QCOMPARE(model.treeItems().first().time, recentRun);
    }
    QCOMPARE(model.treeItems().last().time, now);
}

// checkLogTime returns true when nothing was removed and false when the removals were done. With
// no database file it reports that and leaves the run file as it is.
void TestLogContentModel::retentionWithoutDatabase()
{
    const QDateTime now = at("2025-06-20 12:00:00.000");
    const QDateTime oldRun = now.addDays(-30);
    writeFile(path("dateTime.txt"), (line(oldRun) + "\n").toUtf8());
    MessageCapture capture;
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    QVERIFY(model.checkLogTime(now, oldRun));
    const QString expected = QString("文件不存在: \"%1\"").arg(path("VxLogRecord.db"));
    QVERIFY2(capture.contains(QtInfoMsg, expected), qPrintable(capture.texts().join('|')));
    QCOMPARE(runLines(path("dateTime.txt")), QStringList({line(oldRun)})); // the run file stays

    // An empty list still creates the table. A readable database without rows is enough for the
    // run file to be trimmed on the next call.
    QVERIFY(insertRows(path("VxLogRecord.db"), {}));
    QVERIFY(!model.checkLogTime(now, oldRun)); // both removals done
    QVERIFY(runLines(path("dateTime.txt")).isEmpty());
    QVERIFY(model.checkLogTime(now, now.addDays(-1))); // young: nothing to do
}

void TestLogContentModel::flats_data()
{
    // Tree: 0 M, 1 D, 2 R, 3 R, 4 D, 5 R, 6 M, 7 D, 8 R
    QTest::addColumn<int>("idx");
    QTest::addColumn<bool>("flag");
    // One digit per tree row, 1 for visible. Hiding row 0 gives "100000111": the month itself
    // stays visible, rows 1 to 5 are hidden, and the second month from row 6 on is untouched.
    QTest::addColumn<QString>("visible");

    QTest::newRow("month hides its days and runs") << 0 << false << "100000111";
    QTest::newRow("day hides its runs") << 1 << false << "110011111";
    QTest::newRow("last day of a month") << 4 << false << "111110111";
    QTest::newRow("second month") << 6 << false << "111111100";
    // A valid row with nothing below it: no flag changes, but flats still emits its signal once.
    QTest::newRow("a run row has no children") << 2 << false << "111111111";
    QTest::newRow("day followed by a month") << 7 << false << "111111110";
    QTest::newRow("out of range") << 9 << false << "111111111";
    QTest::newRow("negative") << -1 << false << "111111111";
}

// Three stored runs and the one from init give 2 months, 3 days and 4 runs, the 9 rows drawn in
// flats_data.
void TestLogContentModel::flats()
{
    QFETCH(int, idx);
    QFETCH(bool, flag);
    QFETCH(QString, visible);
    writeFile(path("dateTime.txt"), (line(at("2025-03-30 08:00:00.000")) + "\n" + line(at("2025-03-30 14:00:00.000")) +
                                     "\n" + line(at("2025-03-31 09:00:00.000")) + "\n")
                                        .toUtf8());
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    model.init(at("2025-04-01 10:00:00.000"));
    QCOMPARE(model.rowCount(), 9);

    // Attached after init so that only the signals caused by flats are counted.
    QSignalSpy changes(&model, &KLogContentModel::isVisiblesChanged);
    model.flats(idx, flag);
    QString got;
    for (bool v : model.isVisibles())
        got += v ? '1' : '0';
    QCOMPARE(got, visible);
    // One signal for the whole block, not one per hidden row, and none for an index outside 0 to
    // 8.
    QCOMPARE(changes.count(), idx >= 0 && idx < 9 ? 1 : 0);

    // And back again.
    model.flats(idx, true);
    QVERIFY(!model.isVisibles().contains(false));

    // setVisible announces even an unchanged flag.
    changes.clear();
    model.setVisible(3, true);
    QCOMPARE(changes.count(), 1);
    model.setVisible(3, false);
    QCOMPARE(model.index(3).data(KLogContentModel::IsVisibleRole).toBool(), false);
}

void TestLogContentModel::selectRun()
{
    KLogRecord *log = KLogRecord::instance();
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    const QDateTime now = at("2025-03-04 13:05:09.123");
    model.init(now);
    QVERIFY(!model.setSelectTimeStamp(5)); // no such row
    // KLogRecord is shared, so the selection is cleared first; otherwise a value left from before
    // could satisfy the last check.
    log->setSelectTimeStamp(0);
    // The log is not open here, so the query itself reports false, but the
    // selection is made.
    QVERIFY(!model.setSelectTimeStamp(model.rowCount() - 1));
    QCOMPARE(log->selectTimeStamp(), int(now.toSecsSinceEpoch()));
}

void TestLogContentModel::decode_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<int>>("values");
    // Listed in the order in which the model declares its properties, because decode() collects
    // the signals in that order.
    QTest::addColumn<QStringList>("signalsSeen");

    const QList<int> defaults = {200, 10, 5, 100, 3000, 50, 0, 0, 0, 0};
    QTest::newRow("one key") << QByteArray(R"({"currentFreq": 5000})")
                             << QList<int>{200, 10, 5, 100, 5000, 50, 0, 0, 0, 0} << QStringList{"currentFreq"};
    QTest::newRow("equal value") << QByteArray(R"({"currentFreq": 3000})") << defaults << QStringList{};
    // QJsonValue::toInt gives 0 for a fraction and for a string. Both values then differ from
    // their defaults of 200 and 10, so both signals are expected.
    QTest::newRow("not whole numbers give 0")
        << QByteArray(R"({"currentWorkSpeed": 2.5, "currentUpHeight": "7"})")
        << QList<int>{0, 0, 5, 100, 3000, 50, 0, 0, 0, 0} << QStringList{"currentWorkSpeed", "currentUpHeight"};
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"other": 1})") << defaults << QStringList{};
    QTest::newRow("all ten")
        << QByteArray(R"({"currentWorkSpeed":1,"currentUpHeight":2,"currentPuizeHeight":3,"currentMaxPower":4,)"
                      R"("currentFreq":5,"currentDutyRatio":6,"currentFocusPos":-7,"currentStartDelay":8,)"
                      R"("currentAirPower":9,"currentCloseDelay":10})")
        << QList<int>{1, 2, 3, 4, 5, 6, -7, 8, 9, 10}
        << QStringList{"currentWorkSpeed", "currentUpHeight", "currentPuizeHeight", "currentMaxPower", "currentFreq",
                       "currentDutyRatio", "currentFocusPos", "currentStartDelay", "currentAirPower",
                       "currentCloseDelay"};
}

// Feeds JSON in through decode and reads it back through encode. Keys absent from the input must
// keep their defaults, and only values that really changed may signal.
void TestLogContentModel::decode()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, signalsSeen);

    KLogContentModel model;
    const QMetaObject *mo = model.metaObject();
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    // Starting at propertyOffset skips the properties inherited from base classes. The spies are
    // found through the meta-object, so a new "current..." property is watched without a change
    // here.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (name.startsWith("current") && name != "currentIndex")
            spies.emplace_back(name, std::make_unique<QSignalSpy>(&model, QByteArray("2") + p.notifySignal().methodSignature()));
    }
    model.decode(QJsonDocument::fromJson(json).object());
    QStringList seen;
    for (const auto &spy : spies)
        if (spy.second->count() > 0)
            seen << spy.first;
    QCOMPARE(seen, signalsSeen);
    QList<int> got;
    const QJsonObject out = model.encode();
    for (const char *key : {"currentWorkSpeed", "currentUpHeight", "currentPuizeHeight", "currentMaxPower",
                            "currentFreq", "currentDutyRatio", "currentFocusPos", "currentStartDelay",
                            "currentAirPower", "currentCloseDelay"})
        got << out.value(key).toInt();
    QCOMPARE(got, values);
    QCOMPARE(out.size(), 10);
}

// No data folder is set on the first model, so its file lands in the current directory, which init
// made the same temporary folder. A second model then has to read the values back from there.
void TestLogContentModel::saveAndLoadSetup()
{
    MessageCapture capture;
    KLogContentModel model;
    model.setCurrentFreq(4321);
    model.setCurrentFocusPos(-3);
    model.deInit();
    QVERIFY(capture.contains(QtInfoMsg, "工艺参数颜色保存成功"));
    const QByteArray bytes = readFile(path("paramColorDef.json"));
    QVERIFY(bytes.contains("\n    \"currentFreq\": 4321")); // indented form
    QCOMPARE(QJsonDocument::fromJson(bytes).object().size(), 10);

    KLogContentModel other;
    other.setDataFolder(m_dir->path());
    other.init(at("2025-03-04 13:05:09.123")); // a run is recorded, so the values are read
    QCOMPARE(other.currentFreq(), 4321);
    QCOMPARE(other.currentFocusPos(), -3);
    // A value that was not changed comes back as its default.
    QCOMPARE(other.currentWorkSpeed(), 200);
}

// A directory with the file's name makes opening for writing fail even for a user whom permission
// bits would not stop.
void TestLogContentModel::setupFileFaults()
{
    // An unwritable file is reported, not announced as saved.
    QVERIFY(QDir(m_dir->path()).mkdir("paramColorDef.json"));
    MessageCapture capture;
    KLogContentModel model;
    model.setCurrentFreq(10);
    model.saveSetup();
    QVERIFY(!capture.contains(QtInfoMsg, "工艺参数颜色保存成功"));
    QVERIFY(capture.contains(QtWarningMsg, "工艺参数颜色保存失败"));
}

void TestLogContentModel::damagedSetupFileKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("does not parse") << QByteArray("{ not json");
    QTest::newRow("cut short") << QByteArray("{\n    \"currentFreq\": 4321,\n");
    QTest::newRow("an array") << QByteArray("[1, 2, 3]");
    QTest::newRow("a number") << QByteArray("5000");
    QTest::newRow("empty file") << QByteArray("");
    // The length is given because the third byte is NUL and would otherwise end the array.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01{}", 6);
}

// A file that cannot be read as the values is kept byte for byte: the values
// stay as they were, a warning says so, and the shutdown does not save the
// defaults over it (nor claim to have saved).
void TestLogContentModel::damagedSetupFileKept()
{
    QFETCH(QByteArray, content);
    writeFile(path("paramColorDef.json"), content);
    MessageCapture capture;
    KLogContentModel model;
    // 10 differs from the default 3000, so the check after loadSetup can tell a kept value from
    // one reset to its default.
    model.setCurrentFreq(10);
    model.loadSetup();
    QCOMPARE(model.currentFreq(), 10);
    QVERIFY2(capture.texts().join('|').contains("工艺参数颜色文件已损坏"), qPrintable(capture.texts().join('|')));
    model.setCurrentFreq(11);
    // The value is now 11, so a save would alter the file; the byte comparison shows that deInit
    // held back.
    model.deInit();
    QCOMPARE(readFile(path("paramColorDef.json")), content);
    QVERIFY(!capture.contains(QtInfoMsg, "工艺参数颜色保存成功"));
    QVERIFY(capture.texts().join('|').contains("工艺参数颜色未保存"));

    // Through the start-up as well: a run is recorded, the file is read and kept.
    KLogContentModel started;
    started.setDataFolder(m_dir->path());
    started.init(at("2025-03-04 13:05:09.123"));
    QCOMPARE(started.currentFreq(), 3000);
    started.deInit();
    QCOMPARE(readFile(path("paramColorDef.json")), content);

    // Once the operator has put a good file in its place, it is read and saved again.
    writeFile(path("paramColorDef.json"), "{\"currentFreq\": 7}");
    // A successful load lifts the block on saving: the next deInit writes all ten values, although
    // the file held one.
    started.loadSetup();
    QCOMPARE(started.currentFreq(), 7);
    started.deInit();
    QVERIFY(capture.contains(QtInfoMsg, "工艺参数颜色保存成功"));
    QCOMPARE(QJsonDocument::fromJson(readFile(path("paramColorDef.json"))).object().size(), 10);
}

// Retention on a log database that cannot be read: not taken for one without
// rows, so the run file keeps its lines.
void TestLogContentModel::retentionOnDamagedDatabase()
{
    const QDateTime now = at("2025-06-20 12:00:00.000");
    const QDateTime oldRun = now.addDays(-30);
    writeFile(path("dateTime.txt"), (line(oldRun) + "\n").toUtf8());
    // The 16-byte text replaces 16 bytes, so the size stays 8192. The file exists and has content,
    // which sets this case apart from a missing or an empty database.
    QByteArray garbage(8192, '\x5a');
    garbage.replace(0, 16, "not a database!!");
    writeFile(path("VxLogRecord.db"), garbage);
    MessageCapture capture;
    KLogContentModel model;
    model.setDataFolder(m_dir->path());
    // True means not done, as in retentionWithoutDatabase. The run file must keep its line, or old
    // rows would remain in the database with no run pointing to them.
    QVERIFY(model.checkLogTime(now, oldRun)); // not done
    QVERIFY(capture.texts().join('|').contains("日志清理失败"));
    QCOMPARE(runLines(path("dateTime.txt")), QStringList({line(oldRun)}));
    QCOMPARE(readFile(path("VxLogRecord.db")), garbage);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLogContentModel)
#include "test_logcontentmodel.moc"
