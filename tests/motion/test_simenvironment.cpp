// The simulated card's own switch for whole program runs: answers scripted from
// a file and the command log and unknown-command list written to files, set by
// environment variables before the card library is first loaded. The bad cases
// (a missing script file, a record path that is a folder) run in a child
// process of this program, since the card reads its environment only once.
#include "mccsimclient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char kChild[] = "MOTCARD_SIM_TEST_CHILD";

QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    const QString text = QString::fromUtf8(f.readAll());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestSimEnvironment : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MccSimClient> m_sim;
    bool m_child = false;

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QByteArray ask(const QByteArray &command)
    {
        QByteArray answer;
        if (m_sim->getResponse(1, command, &answer) != 0)
            return QByteArray("<failed>");
        return answer;
    }

private slots:
    void initTestCase()
    {
        m_child = qEnvironmentVariableIsSet(kChild);
        if (!m_child) {
            QVERIFY(m_dir.isValid());
            QFile script(path("script.txt"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("ver\tROM:9.9 SN:S1\n"
                         "i502\t6.0000\n"
                         "i7\tseven\r\n"          // a line end of another system
                         "i8\t\n"                 // an empty answer is an answer
                         "i9\tb\tc\n"             // only the first tab separates
                         "no tab on this line\n"  // skipped
                         "\tno command\n"         // skipped
                         "\n"
                         "中文命令\t中文回答\n");
            script.close();
            qputenv("MOTCARD_SIM_SCRIPT", QFile::encodeName(path("script.txt")));
            qputenv("MOTCARD_SIM_COMMAND_LOG", QFile::encodeName(path("commands.txt")));
            qputenv("MOTCARD_SIM_UNKNOWN_LOG", QFile::encodeName(path("unknown.txt")));
        }
        m_sim = std::make_unique<MccSimClient>();
        QVERIFY2(m_sim->isLoaded(), qPrintable(m_sim->errorString()));
        m_sim->config(1, 5000, "192.168.0.10");
        QCOMPARE(m_sim->open(1), 0);
    }

    void scriptedAnswers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("version") << QByteArray("ver") << QByteArray("ROM:9.9 SN:S1");
        QTest::newRow("variable") << QByteArray("i502") << QByteArray("6.0000");
        QTest::newRow("carriage return dropped") << QByteArray("i7") << QByteArray("seven");
        QTest::newRow("empty answer") << QByteArray("i8") << QByteArray("");
        QTest::newRow("second tab kept") << QByteArray("i9") << QByteArray("b\tc");
        QTest::newRow("non-ASCII command") << QByteArray("中文命令") << QByteArray("中文回答");
        QTest::newRow("not scripted: the card's own answer") << QByteArray("i10") << QByteArray("1000.0000");
        QTest::newRow("line without tab is no script") << QByteArray("no tab on this line") << QByteArray("ERR");
        QTest::newRow("empty command is no script") << QByteArray("no command") << QByteArray("ERR");
    }
    void scriptedAnswers()
    {
        if (m_child)
            QSKIP("child run");
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        QCOMPARE(ask(command), answer);
    }

    // Each close of card 1 rewrites both records whole; an unknown command that
    // is scripted is not unknown.
    void recordsWrittenAtClose()
    {
        if (m_child)
            QSKIP("child run");
        m_sim->clearLog();
        QCOMPARE(ask("i1=0"), QByteArray("OK"));
        QCOMPARE(ask("bogus"), QByteArray("ERR"));
        QCOMPARE(ask("中文命令"), QByteArray("中文回答"));
        QCOMPARE(fileLines(path("commands.txt")), QStringList{"<missing>"});
        QCOMPARE(m_sim->close(1), 0);
        QCOMPARE(fileLines(path("commands.txt")), (QStringList{"i1=0", "bogus", "中文命令"}));
        QCOMPARE(fileLines(path("unknown.txt")), QStringList{"bogus"});
        QVERIFY(!QFile::exists(path("commands.txt") + ".part"));

        QCOMPARE(m_sim->open(1), 0);
        QCOMPARE(ask("#1MI").startsWith("MSTS:"), true);
        QCOMPARE(m_sim->close(1), 0);
        QCOMPARE(fileLines(path("commands.txt")), (QStringList{"i1=0", "bogus", "中文命令", "#1MI"}));

        // Nothing recorded: the files are emptied, not left with old lines.
        m_sim->clearLog();
        QCOMPARE(m_sim->close(1), 0);
        QCOMPARE(fileLines(path("commands.txt")), QStringList());
        QCOMPARE(fileLines(path("unknown.txt")), QStringList());
        QCOMPARE(m_sim->open(1), 0);
    }

    // A script file that cannot be read and record paths that cannot be
    // written: reported on stderr, the card answers as without them.
    void badFilesInChild()
    {
        if (m_child) {
            QCOMPARE(ask("ver").startsWith("ROM:"), true);
            QCOMPARE(ask("i502"), QByteArray("0.0000"));
            QCOMPARE(m_sim->close(1), 0);
            return;
        }
        const QString folder = path("a-folder");
        QVERIFY(QDir().mkpath(folder));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChild), QStringLiteral("1"));
        env.insert(QStringLiteral("MOTCARD_SIM_SCRIPT"), path("no-such-script.txt"));
        env.insert(QStringLiteral("MOTCARD_SIM_COMMAND_LOG"), folder);
        env.insert(QStringLiteral("MOTCARD_SIM_UNKNOWN_LOG"), path("no/such/folder/unknown.txt"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("badFilesInChild")});
        QVERIFY(child.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out + err));
        QVERIFY2(err.contains(QStringLiteral("cannot read the answer script")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("cannot")) && err.count(QStringLiteral("motcard: cannot")) >= 3,
                 qPrintable(err));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSimEnvironment)
#include "test_simenvironment.moc"
