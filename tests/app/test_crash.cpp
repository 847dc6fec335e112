// Crash reports of the real program: a fault after start leaves
// "firstlog.dmp" in the data folder, a second fault of the same run
// "log.dmp"; reports replace older ones, are private to the user, carry the
// signal, registers and a backtrace, and the process still ends by the signal.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

#include "vxsandbox.h"

namespace {

QString readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeFile(const QString &file, const QByteArray &data, QFile::Permissions permissions)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return false;
    f.close();
    return f.setPermissions(permissions);
}

mode_t modeOf(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void reports_data();
    void reports();
};

void TestCrash::reports_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("olderReports");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("one fault") << 1 << false << true << false;
    QTest::newRow("two faults of one run") << 2 << false << true << true;
    QTest::newRow("one fault, older reports present") << 1 << true << true << false;
    QTest::newRow("two faults, older reports present") << 2 << true << true << true;
}

void TestCrash::reports()
{
    QFETCH(int, mode);
    QFETCH(bool, olderReports);
    QFETCH(bool, first);
    QFETCH(bool, second);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings;
    settings.insert(QStringLiteral("isStartNotifyReturnHome"), false);
    settings.insert(QStringLiteral("isStartNotifyChcCapCal"), false);
    QVERIFY(box.writeSettings(settings));

    const QString firstDump = QDir(box.dataDir()).filePath(QStringLiteral("firstlog.dmp"));
    const QString laterDump = QDir(box.dataDir()).filePath(QStringLiteral("log.dmp"));
    const QByteArray stale("an older report");
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (olderReports) {
        QVERIFY(QDir().mkpath(box.dataDir()));
        QVERIFY(writeFile(firstDump, stale, open));
        QVERIFY(writeFile(laterDump, stale, open));
    }

    QProcessEnvironment env;
    env.insert(QStringLiteral("VARNEX_TEST_CRASH"), QString::number(mode));
    const ChildResult r = box.run({}, -1, env, 60000);
    QVERIFY2(r.finished, "the program did not end after the fault");
    QCOMPARE(r.status, QProcess::CrashExit);
    QCOMPARE(r.exitCode, int(SIGSEGV)); // ended by the signal's default action
    QCOMPARE(r.err.count(QStringLiteral("APP EXCEPTION")), (first ? 1 : 0) + (second ? 1 : 0));

    QString backtraces;
    for (const auto &dump : {qMakePair(firstDump, first), qMakePair(laterDump, second)}) {
        const QString &file = dump.first;
        const bool written = dump.second;
        if (!written) {
            // Untouched: absent, or the older report as it was.
            if (olderReports)
                QCOMPARE(readAll(file).toUtf8(), stale);
            else
                QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
            continue;
        }
        const QString text = readAll(file);
        QVERIFY2(text.startsWith(QStringLiteral("Varnex crash report\n")), qPrintable(file));
        QVERIFY2(text.contains(QStringLiteral("signal: 11 (SIGSEGV)")), qPrintable(text.left(500)));
        QVERIFY(text.contains(QStringLiteral("\naddress: 0x0000000000000000\n")));
        QVERIFY(text.contains(QStringLiteral("\nregisters:\n")));
        QVERIFY(text.contains(QStringLiteral("\nbacktrace:\n")));
        QVERIFY2(text.contains(QStringLiteral("varnex")), "the backtrace names no frame of the program");
        backtraces += text.mid(text.indexOf(QStringLiteral("backtrace:")));
        QVERIFY(!text.contains(QString::fromUtf8(stale)));
        QCOMPARE(int(modeOf(file)), 0600);
        QVERIFY(text.contains(file == firstDump ? QStringLiteral("crash of this run: 1\n")
                                                : QStringLiteral("crash of this run: 2\n")));
    }
    // The program exports its functions, so the fault on the main thread is
    // traced back through named frames of the program to main.
    QVERIFY2(backtraces.contains(QRegularExpression(QStringLiteral("varnex\\(main\\+0x[0-9a-f]+\\)"))),
             qPrintable(backtraces));
}

QTEST_GUILESS_MAIN(TestCrash)
#include "test_crash.moc"
