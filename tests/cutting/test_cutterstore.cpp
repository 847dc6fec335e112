/*
 * Checks how KCutterStore writes the cutting settings to a JSON file and reads them back. The file
 * tests work in a temporary folder, where writeRaw and readRaw go round the store to plant
 * contents and inspect the result. A read ends as Read, Damaged or Missing: an object with absent
 * or unusable values still counts as Read and leaves those fields at their defaults, while
 * contents that are no usable object leave the fields as they were and are kept under a ".damaged"
 * name. The last test sends the values through a KCutTime, which refuses those out of range.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "kcutterstore.h"
#include "kcuttime.h"

namespace {
bool writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write() returns the number of bytes taken or -1, so a short write is reported like a failed
    // one.
    return f.write(data) == data.size();
}

// An absent file and an empty one both come back as an empty array.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestCutterStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void partialFiles_data();
    void partialFiles();
    void damagedFileKept_data();
    void damagedFileKept();
    void unwritableFolder();
    void throughTheRecord();
};

void TestCutterStore::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(KCutterStore::fileName());
    // Defaults are written in full too.
    KCutterStore defaults;
    QVERIFY(defaults.write(path));
    const QJsonObject o = QJsonDocument::fromJson(readRaw(path)).object();
    // Eight keys, one for each field set below; storing another field changes this count.
    QCOMPARE(o.size(), 8);
    // Flags have to be written as JSON booleans, because read() does not accept 1 for true (see
    // the "number is not a flag" row).
    QVERIFY(o.value("isDoPunch").isBool());
    QVERIFY(o.value("isOutofCutTimeAutoPause").isBool());
    QCOMPARE(o.value("planCutCount").toInt(), 1);

    KCutterStore s;
    // The six numbers all differ, so two keys mixed up between write and read would show.
    s.cutType = 1;
    s.laserDelayType = 9;
    s.planCutCount = 40;
    s.currentCutCount = 17;
    s.cutFinashPlanType = 2;
    s.isOutofCutTimeAutoPause = true;
    s.outofCutTimeAutoPauseType = 8;
    s.isDoPunch = true;
    QVERIFY(s.write(path));
    KCutterStore back;
    QCOMPARE(back.read(path), KCutterStore::ReadResult::Read);
    QCOMPARE(back.cutType, 1);
    QCOMPARE(back.laserDelayType, 9);
    QCOMPARE(back.planCutCount, 40);
    QCOMPARE(back.currentCutCount, 17);
    QCOMPARE(back.cutFinashPlanType, 2);
    QCOMPARE(back.isOutofCutTimeAutoPause, true);
    QCOMPARE(back.outofCutTimeAutoPauseType, 8);
    QCOMPARE(back.isDoPunch, true);
}

void TestCutterStore::partialFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("plan");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("doPunch");
    QTest::newRow("only the plan") << QByteArray(R"({"planCutCount": 5})") << 5 << 0 << false;
    QTest::newRow("empty object") << QByteArray("{}") << 1 << 0 << false;
    QTest::newRow("number is not a flag") << QByteArray(R"({"isDoPunch": 1})") << 1 << 0 << false;
    QTest::newRow("flag true") << QByteArray(R"({"isDoPunch": true, "currentCutCount": 3})") << 1 << 3 << true;
    QTest::newRow("text for a number") << QByteArray(R"({"planCutCount": "7"})") << 1 << 0 << false;
    // Neither rounded nor cut to 2: a value that is not a whole number leaves the default of 1.
    QTest::newRow("fraction") << QByteArray(R"({"planCutCount": 2.5})") << 1 << 0 << false;
    QTest::newRow("huge number") << QByteArray(R"({"planCutCount": 1e300})") << 1 << 0 << false;
    QTest::newRow("unknown keys") << QByteArray(R"({"x": [1,2], "planCutCount": 2})") << 2 << 0 << false;
    QTest::newRow("repeated key, last wins") << QByteArray(R"({"planCutCount": 2, "planCutCount": 6})") << 6 << 0 << false;
}

void TestCutterStore::partialFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(int, plan);
    QFETCH(int, current);
    QFETCH(bool, doPunch);
    QTemporaryDir dir;
    const QString path = dir.filePath(KCutterStore::fileName());
    QVERIFY(writeRaw(path, json));
    KCutterStore s;
    QString warning;
    // A wrong type or an unknown key does not make the file damaged: no warning is given and no
    // copy is set aside.
    QCOMPARE(s.read(path, &warning), KCutterStore::ReadResult::Read);
    QVERIFY(warning.isEmpty());
    QCOMPARE(s.planCutCount, plan);
    QCOMPARE(s.currentCutCount, current);
    QCOMPARE(s.isDoPunch, doPunch);
    QCOMPARE(s.cutType, 0);
    QVERIFY(!QFile::exists(path + ".damaged"));
}

void TestCutterStore::damagedFileKept_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("cut short") << QByteArray(R"({"planCutCount": 5, "curr)");
    // Zero bytes in an existing file are Damaged, unlike an absent file, which is Missing.
    QTest::newRow("empty file") << QByteArray();
    // Valid JSON, but the top level has to be an object.
    QTest::newRow("an array") << QByteArray("[1, 2, 3]");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5);
    // Well-formed JSON of a little over 2 MiB (2 << 20 is 2,097,152 letters), so only its size can
    // be the reason for refusing it.
    QTest::newRow("too large") << QByteArray("{\"a\":\"" + QByteArray(2 << 20, 'x') + "\"}");
}

void TestCutterStore::damagedFileKept()
{
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    const QString path = dir.filePath(KCutterStore::fileName());
    QVERIFY(writeRaw(path, data));
    KCutterStore s;
    // Differs from the default of 1, so the check after the read can tell fields left alone from
    // fields reset.
    s.planCutCount = 12;
    QString warning;
    // Has to come before the read; Qt Test also fails the test if the announced warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cutter\\.json"));
    QCOMPARE(s.read(path, &warning), KCutterStore::ReadResult::Damaged);
    QVERIFY(warning.contains(path));
    QCOMPARE(s.planCutCount, 12);
    // The damaged contents survive the next write.
    QCOMPARE(readRaw(path + ".damaged"), data);
    QVERIFY(s.write(path));
    QCOMPARE(readRaw(path + ".damaged"), data);
    KCutterStore again;
    QCOMPARE(again.read(path), KCutterStore::ReadResult::Read);
    QCOMPARE(again.planCutCount, 12);
}

void TestCutterStore::unwritableFolder()
{
    KCutterStore s;
    QVERIFY(!s.write("/nonexistent-folder-for-test/cutter.json"));
    QCOMPARE(s.read("/nonexistent-folder-for-test/cutter.json"), KCutterStore::ReadResult::Missing);
    QCOMPARE(s.read(QString()), KCutterStore::ReadResult::Missing);
}

// Values outside their ranges from a hand-edited file are refused by the record.
void TestCutterStore::throughTheRecord()
{
    KCutterStore s;
    s.planCutCount = 30;
    s.currentCutCount = 4;
    s.cutFinashPlanType = 7;
    s.outofCutTimeAutoPauseType = 42;
    s.isOutofCutTimeAutoPause = true;
    KCutTime t;
    s.applyTo(t);
    QCOMPARE(t.planCutCount(), 30);
    QCOMPARE(t.currentCutCount(), 4);
    // The record refuses 7 and 42 and keeps its own 0, while the valid values beside them are
    // still taken over. takeFrom below therefore brings back 0, not 7, and the one counted cut
    // turns 4 into 5.
    QCOMPARE(t.cutFinashPlanType(), 0);
    QCOMPARE(t.outofCutTimeAutoPauseType(), 0);
    QVERIFY(t.isOutofCutTimeAutoPause());
    t.countCut();
    KCutterStore back;
    back.takeFrom(t);
    QCOMPARE(back.currentCutCount, 5);
    QCOMPARE(back.cutFinashPlanType, 0);
}

QTEST_MAIN(TestCutterStore)
#include "test_cutterstore.moc"
