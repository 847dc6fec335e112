// The process-parameter generator: a malformed row stops it with the file, the
// line and what is wrong; a good table gives the expected declarations.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the generator as a separate process on a small table and judges it from outside, by its
// exit code, its error text and the files it leaves behind. run() does this for both tests: it
// writes the table into a temporary directory, starts the program and hands back the code. The
// refusal rows must end with code 1, a message that names the problem and no header. The good
// table must end with 0, and the generated header and source are then searched for exact pieces of
// text.
class TestProcessGenerator : public QObject
{
    Q_OBJECT

private:
    // The directory comes from the environment variable when that is set, and otherwise from
    // beside the test program.
    QString generator() const
    {
        return QDir(qEnvironmentVariable("VARNEX_TEST_BIN", QCoreApplication::applicationDirPath()))
            .filePath("vx_process_gen");
    }

    // Returns the generator's exit code, -100 when the table can't be written or -101 when the
    // process doesn't finish. The negative codes can't be confused with the 0 and 1 that the tests
    // expect. The error text is filled in only once the process has finished.
    int run(const QTemporaryDir &dir, const QByteArray &table, QString *errors)
    {
        QFile f(dir.filePath("t.tsv"));
        if (!f.open(QIODevice::WriteOnly))
            return -100;
        f.write(table);
        // Closing flushes the buffered table to disk before the other process opens it.
        f.close();
        QProcess p;
        p.start(generator(), {dir.path(), f.fileName()});
        // This is also false when the program could not be started, so -101 covers that case as
        // well as the 30 second limit.
        if (!p.waitForFinished(30000))
            return -101;
        *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    // Stops the run at once with the path in the message, so a missing program doesn't show up as
    // a failure in each row.
    void initTestCase() { QVERIFY2(QFile::exists(generator()), qPrintable(generator())); }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("five fields") << QByteArray("x\tbools\tfalse\t-\t-\n") << "t.tsv:2: error: expected 6";
        QTest::newRow("bad name") << QByteArray("x-y\tbools\tfalse\t-\t-\t-\n") << "not a C++ identifier";
        // The name clashes with the good row that stands first in the table.
        QTest::newRow("name twice") << QByteArray("speed\tbools\tfalse\t-\t-\t-\n") << "already defined";
        QTest::newRow("unknown kind") << QByteArray("x\tfloats\t1\t0\t2\t-\n") << "unknown kind 'floats'";
        QTest::newRow("unknown flag") << QByteArray("x\tbools\tfalse\t-\t-\tfast\n") << "unknown flag 'fast'";
        QTest::newRow("default below min") << QByteArray("x\tdoubles\t-1\t0\t10\t-\n") << "outside its own range";
        // The reading flags that an ints list needs are given here, so the range is the only thing
        // wrong with the row.
        QTest::newRow("default above max") << QByteArray("x\tints\t11\t0\t10\tjson-whole,store-whole\n")
                                           << "outside its own range";
        QTest::newRow("min above max") << QByteArray("x\tdoubles\t5\t10\t0\t-\n") << "min is above max";
        QTest::newRow("number without bounds") << QByteArray("x\tdoubles\t5\t-\t-\t-\n") << "both bounds";
        QTest::newRow("infinite bound") << QByteArray("x\tdoubles\t5\t0\tinf\t-\n") << "finite number";
        QTest::newRow("bool with bounds") << QByteArray("x\tbools\tfalse\t0\t1\t-\n") << "no bounds";
        QTest::newRow("bool default") << QByteArray("x\tbools\t1\t-\t-\t-\n") << "bool default";
        QTest::newRow("int default with fraction") << QByteArray("x\tint\t1.5\t0\t3\t-\n") << "whole 32-bit";
        QTest::newRow("text without length") << QByteArray("x\tstrings\t\"\"\t-\t-\t-\n") << "longest length";
        QTest::newRow("text unquoted") << QByteArray("x\tstrings\tabc\t-\t10\t-\n") << "double-quoted";
        // An ints list has to state how it is read from JSON and not just how it is read from the
        // store file.
        QTest::newRow("ints without JSON reading") << QByteArray("x\tints\t0\t0\t3\tstore-whole\n") << "json-trunc or json-whole";
        QTest::newRow("entry on a single value") << QByteArray("x\tint\t0\t0\t3\tentry\n") << "per-layer lists only";
        QTest::newRow("reading flag on doubles") << QByteArray("x\tdoubles\t0\t0\t3\tjson-trunc\n") << "ints lists only";
        QTest::newRow("names default") << QByteArray("x\tnames\t\"a\"\t-\t10\t-\n") << "names default";
        // The good row's property speed already has the notify signal speedChanged, so no other
        // property may take that name.
        QTest::newRow("signal name taken") << QByteArray("speedChanged\tbools\tfalse\t-\t-\t-\n") << "collides";
    }
    void refusals()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString errors;
        // One valid row goes first, so a refusal shows that a later bad row stops the run even
        // after a good one.
        const QByteArray ok = "speed\tdoubles\t200\t0.01\t3000\tentry\n";
        QCOMPARE(run(dir, ok + row, &errors), 1);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // A refused table must leave no header behind, not even one with the good row in it.
        QVERIFY(!QFile::exists(dir.filePath("kprocessparameter_generated.h")));
    }

    void goodTable()
    {
        QTemporaryDir dir;
        QString errors;
        // The comment and the blank line at the top must be skipped and not counted as rows with
        // too few fields.
        const QByteArray table = "# comment\n\n"
                                 "speed\tdoubles\t200\t0.01\t3000\tentry\n"
                                 "kept\tdoubles\t5\t0\t10\tentry,nosetter\n"
                                 "level\tints\t0\t0\t3\tentry,json-whole,store-trunc\n"
                                 "note\tstrings\t\"\"\t-\t64\t-\n"
                                 "shown\tint\t1\t0\t19\t-\n"
                                 "names\tnames\t[\"碳钢\",\"铝\"]\t-\t32\t-\n";
        QCOMPARE(run(dir, table, &errors), 0);
        QFile h(dir.filePath("kprocessparameter_generated.h"));
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QByteArray header = h.readAll();
        // The texts must match character for character, spacing included. The flag nosetter
        // changes the write accessor from setKept to writeKept, while level and shown keep an
        // ordinary setter.
        for (const char *decl : {"Q_PROPERTY(QList<double> speed READ speed WRITE setSpeed NOTIFY speedChanged)",
                                 "Q_PROPERTY(QList<double> kept READ kept WRITE writeKept NOTIFY keptChanged)",
                                 "void setLevel(const QList<int> &value);", "bool speedSetAt(int idx, double value);",
                                 "QStringList note{};", "void setShown(int value);"})
            QVERIFY2(header.contains(decl), decl);
        // note has no entry flag, so it gets no access by index, while speed has the flag and gets
        // speedSetAt.
        QVERIFY(!header.contains("noteGetAt"));
        QVERIFY(!header.contains("void setKept"));
        QFile c(dir.filePath("kprocessparameter_generated.cpp"));
        QVERIFY(c.open(QIODevice::ReadOnly));
        const QByteArray source = c.readAll();
        // level asks for json-whole and store-trunc, so the two readers must differ. This shows
        // that the flags are applied separately to the two formats.
        QVERIFY(source.contains("readIntWhole(a.at(i), &out)"));   // JSON form
        QVERIFY(source.contains("readIntTrunc(it.value(), &out)")); // store file
        // Names outside ASCII must reach the source as UTF-8 text, unchanged from the table.
        QVERIFY(source.contains("QString::fromUtf8(\"碳钢\")"));
        QVERIFY(!source.contains("\"kept\"), QJsonValue(m_d.kept")); // not in the store file
    }
};

QTEST_MAIN(TestProcessGenerator)
#include "test_generator.moc"
