// The property-table generator: every malformed row stops it with the file, the
// line and what is wrong; a good table gives the expected declarations.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Nothing of the generator is linked in: a test writes its tables into its own QTemporaryDir, lets
// run() start the program there, then judges the exit code, stderr and the generated files. The
// checks therefore depend on exact message fragments and on the exact spelling and whitespace of
// the output.
class TestGenerator : public QObject
{
    Q_OBJECT

private:
    // The environment variable takes precedence over the directory of the test binary.
    // applicationDirPath() needs the application object, which QTEST_GUILESS_MAIN creates before
    // the slots run.
    QString generator() const
    {
        return QDir(qEnvironmentVariable("VARNEX_TEST_BIN", QCoreApplication::applicationDirPath()))
            .filePath("vx_settings_gen");
    }

    // Runs the generator over the given tables; returns its exit code.
    int run(const QTemporaryDir &dir, const QMap<QString, QByteArray> &tables, QString *errors)
    {
        QStringList args{dir.path()};
        // QMap iterates in key order, so a.tsv is passed before b.tsv. The refusals count on that:
        // a clash is reported in b and points back to a.
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            QFile f(dir.filePath(it.key()));
            // -100 and -101 lie outside the 0 and 1 the tests compare with, so a failed setup
            // cannot pass for a refusal. *errors stays untouched on both paths.
            if (!f.open(QIODevice::WriteOnly))
                return -100;
            f.write(it.value());
            args << f.fileName();
        }
        QProcess p;
        p.start(generator(), args);
        // False when the program could not be started as well as when it is still running after 30
        // seconds; in the latter case the destructor of p kills it.
        if (!p.waitForFinished(30000))
            return -101;
        *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(generator()), qPrintable(generator())); }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QString>("message");

        // Tab-separated fields: index, name, kind, default, stored class, flags, with "-" for no
        // flags. This row is valid and serves as table a throughout, so the refusal has to come
        // from b.
        const QByteArray ok = "0\tfine\tint\t1\tuser\t-\n";
        QTest::newRow("index twice") << ok << QByteArray("# c\n\n0\tother\tbool\ttrue\tuser\t-\n")
                                     << "b.tsv:3: error: index 0 of 'other' is already taken by 'fine' at";
        QTest::newRow("name twice") << ok << QByteArray("1\tfine\tint\t1\tuser\t-\n")
                                    << "b.tsv:1: error: property 'fine' already defined at";
        QTest::newRow("five fields") << ok << QByteArray("1\tx\tint\t1\tuser\n") << "b.tsv:1: error: expected 6";
        QTest::newRow("spaces, not tabs") << ok << QByteArray("1 x int 1 user -\n") << "b.tsv:1: error: expected 6";
        // Two tabs in a row still delimit a field, so this row has six fields and fails on the
        // empty one, not on the count.
        QTest::newRow("empty field") << ok << QByteArray("1\tx\tint\t\tuser\t-\n") << "field 4 is empty";
        QTest::newRow("bad index") << ok << QByteArray("1a\tx\tint\t1\tuser\t-\n") << "index must be";
        QTest::newRow("bad name") << ok << QByteArray("1\tx-y\tint\t1\tuser\t-\n") << "not a C++ identifier";
        QTest::newRow("unknown kind") << ok << QByteArray("1\tx\tfloat\t1\tuser\t-\n") << "unknown kind 'float'";
        QTest::newRow("unknown class") << ok << QByteArray("1\tx\tint\t1\tdisk\t-\n") << "unknown stored class 'disk'";
        QTest::newRow("unknown flag") << ok << QByteArray("1\tx\tint\t1\tuser\tfast\n") << "unknown flag 'fast'";
        QTest::newRow("bool default") << ok << QByteArray("1\tx\tbool\t1\tuser\t-\n") << "bool default";
        QTest::newRow("int default") << ok << QByteArray("1\tx\tint\t2.5\tuser\t-\n") << "int default";
        // Well-formed digits, but above 2147483647, so the range message is expected and not the
        // one for a malformed int.
        QTest::newRow("int range") << ok << QByteArray("1\tx\tint\t3000000000\tuser\t-\n") << "out of range";
        QTest::newRow("double default") << ok << QByteArray("1\tx\tdouble\t3f\tuser\t-\n") << "double default";
        QTest::newRow("string unquoted") << ok << QByteArray("1\tx\tstring\tabc\tuser\t-\n") << "double-quoted";
        QTest::newRow("string bad escape") << ok << QByteArray("1\tx\tstring\t\"a\\qb\"\tuser\t-\n") << "unknown escape";
        QTest::newRow("point default") << ok << QByteArray("1\tx\tpoint\t1\tuser\t-\n") << "point default";
        QTest::newRow("list default") << ok << QByteArray("1\tx\tdoublelist\t5\tuser\t-\n") << "list default";
        // A list default may be written count*value; the value is checked by the rules of the
        // element kind, hence the int message for a list.
        QTest::newRow("list element") << ok << QByteArray("1\tx\tintlist\t3*x\tuser\t-\n") << "int default";
        QTest::newRow("trunc on a double") << ok << QByteArray("1\tx\tdouble\t1\tuser\ttrunc\n") << "trunc applies";
        QTest::newRow("indexed int list") << ok << QByteArray("1\tx\tintlist\t-\tuser\tindexed\n") << "indexed applies";
        QTest::newRow("hash on an int") << ok << QByteArray("1\tx\tint\t1\tuser\thash\n") << "hash applies";
        QTest::newRow("minimum on an int") << ok << QByteArray("1\tx\tint\t1\tuser\tmin=1\n") << "min= applies";
        QTest::newRow("minimum without a number") << ok << QByteArray("1\tx\tdouble\t1\tuser\tmin=a\n")
                                                  << "min= needs a number";
        QTest::newRow("hash not stored") << ok << QByteArray("1\tx\tstring\t-\tno\thash\n") << "hash property";
        QTest::newRow("stored bool list") << ok << QByteArray("1\tx\tboollist\t-\tuser\t-\n") << "boollist";
        QTest::newRow("string list in JSON") << ok << QByteArray("1\tx\tstringlist\t-\tuser\t-\n") << "stringlist";
        // Property 'fine' already brings the signal fineChanged, so the names clash although the
        // two property names and indexes differ.
        QTest::newRow("signal name taken") << ok << QByteArray("1\tfineChanged\tint\t1\tuser\t-\n")
                                           << "collides with a generated member of 'fine'";
    }
    void refusals()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString errors;
        QCOMPARE(run(dir, {{"a.tsv", a}, {"b.tsv", b}}, &errors), 1);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // A refused run must leave no header behind, even though table a was good.
        QVERIFY(!QFile::exists(dir.filePath("kusersetting_generated.h")));
    }

    void declarations()
    {
        QTemporaryDir dir;
        QString errors;
        // The rows are deliberately out of index order and the first line ends in CRLF. The
        // literal for da is split after \x92 because a hex escape would otherwise swallow the
        // digit 1 that follows.
        const QByteArray table = "# comment\r\n"
                                 "\n"
                                 "3\tzeros\tdoublelist\t2*0.5\tuser\tindexed\n"
                                 "1\tsecret\tstring\t-\tplatform\thash\n"
                                 "0\tname\tstring\t\"C:\\\\x \\\"q\\\" 中文\"\tplatform\t-\n"
                                 "2\tda\tint\t\xE2\x88\x92" "1\tplatform\ttrunc\n"
                                 "4\ttol\tdouble\t0.05\tuser\tmin=0.001\n";
        QCOMPARE(run(dir, {{"t.tsv", table}}, &errors), 0);
        QFile h(dir.filePath("kusersetting_generated.h"));
        QFile c(dir.filePath("kusersetting_generated.cpp"));
        QVERIFY(h.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        const QString header = QString::fromUtf8(h.readAll());
        const QString source = QString::fromUtf8(c.readAll());
        QVERIFY(header.contains("Q_PROPERTY(QList<double> zeros READ zeros WRITE setZeros NOTIFY zerosChanged)"));
        QVERIFY(header.contains("Q_PROPERTY(int da READ da WRITE setDa NOTIFY daChanged)"));
        // The hash flag keeps secret out of the Q_PROPERTY list, yet its change signal is still
        // declared.
        QVERIFY(!header.contains("Q_PROPERTY(QString secret"));
        QVERIFY(header.contains("void secretChanged();"));
        // The indexed flag on zeros adds this pair of element accessors beside the whole-list
        // ones.
        QVERIFY(header.contains("double zerosGetAt(int idx) const;"));
        QVERIFY(header.contains("bool zerosSetAt(int idx, double value);"));
        // Declared in index order.
        QVERIFY(header.indexOf("void nameChanged();") < header.indexOf("void secretChanged();"));
        QVERIFY(header.indexOf("void daChanged();") < header.indexOf("void zerosChanged();"));
        // The table spells this default with the Unicode minus sign U+2212; the generated code
        // must contain a plain ASCII minus.
        QVERIFY(source.contains("setDa(-1);"));
        QVERIFY(source.contains("KSettingKinds::readIntTrunc"));
        // The negated comparison also catches NaN: NaN >= 0.001 is false, so the value becomes
        // 0.001, whereas value < 0.001 would let NaN through.
        QVERIFY(source.contains("void KUserSettingBase::setTol(double value)\n{\n    if (!(value >= 0.001))\n        value = 0.001;"));
        QVERIFY(source.contains("setZeros(QList<double>{0.5, 0.5});"));
        QVERIFY(source.contains(QString::fromUtf8("setName(QString::fromUtf8(\"C:\\\\x \\\"q\\\" 中文\"));")));
        QVERIFY(source.contains(QString::fromUtf8("\"\\\"C:\\\\\\\\x \\\\\\\"q\\\\\\\" 中文\\\"\"")));
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "test_generator.moc"
