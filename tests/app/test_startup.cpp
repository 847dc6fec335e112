// Whole runs of the real program on the simulated card, each in a folder of
// its own: the order of the start-up and shutdown steps, the single-instance
// guard, a main QML file that cannot be created, the file opened at start,
// the axis-5 drive recovery and what the card was sent.

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "document/kdocument.h"
#include "vxsandbox.h"

namespace {

// Start-up and shutdown of a plain run whose window is closed by the operator.
const QStringList kPlainRun = {
    "KCrashReport::install",
    "KSingleInstance::acquire",
    "QApplication",
    "VxFile::openDatabase",
    "folders",
    "QThreadPool::setMaxThreadCount",
    "KActionDispatch::setAppVer",
    "splash",
    "windowIcon",
    "translators",
    "splash.show",
    "KSplitZoneView::init",
    "KActionDispatch::init",
    "KWarningManager::init",
    "KLogContentModel::init",
    "KLogRecord::open",
    "KDocument::init",
    "KMotionManager::init",
    "KVisionView::init",
    "KCutter::init",
    "KHeightController::init",
    "PHB02Adaptor::init",
    "KCurseManager::init",
    "KCurseDataModel::init",
    "KCurseView::init",
    "KCurseThumView::init",
    "KCutterDispatch::init",
    "KAutoPLCManager::load",
    "KNestManager::loadAndKeepSaved",
    "QQmlApplicationEngine",
    "publishContextObjects",
    "KJavaScriptManager::init",
    "KMutiFileConfig::init",
    "KPLCManager::init",
    "KVersionInfo::setRelease",
    "notifySwitchLanguage",
    "load",
    "KLaserDevice::init",
    "KAirDevice::switchInterface",
    "KAirDevice::loadAirCorrects",
    "KMotionManager::getResponse a",
    "splash.delete",
    "KConfigTools::startLubricate",
    "KMotionManager::getResponse i502",
    "KWarningManager::startupfilterHandleWarning",
    "KUserSetting::isSoftwareInitFinash",
    "exec",
    "KDeInit::deInit",
    "KPLCManager::doProcess 程序退出时",
    "KJavaScriptManager::deInit",
    "KAirDevice::airOff",
    "KAirDevice::airOff done",
    "PHB02Adaptor::deInit",
    "KConfigTools::deInit",
    "KSplitZoneView::deInit",
    "KVisionView::close",
    "KHeightController::deInit",
    "KMotionManager::shutdown",
    "KDocument::deInit",
    "KLogRecord::close",
    "KSingleInstance::release",
    "exit 0",
};

// The commands the card got before the shutdown (which begins by closing the
// buffer and both PWM outputs).
QStringList startupCommands(const QStringList &log)
{
    // The polling loop's motor queries are not start-up actions; they can
    // also fall between the shutdown's commands while the loop finishes its
    // last round, so they are dropped before the shutdown is looked for.
    const QStringList commands = VarnexSandbox::withoutPolls(log);
    const int shutdown = VarnexSandbox::shutdownBegins(commands);
    return commands.mid(0, shutdown < 0 ? commands.size() : shutdown);
}

QJsonObject quietSettings()
{
    return VarnexSandbox::quietSettings();
}

QString describe(const ChildResult &r)
{
    return VarnexSandbox::describe(r);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plainRunInOrder();
    void outputsResetAtStart();
    void settingsDatabase_data();
    void settingsDatabase();
    void startupPrompts_data();
    void startupPrompts();
    void secondInstanceRefused();
    void lockOfKilledHolderTakenOver();
    void unusableGuardRefusesToStart();
    void mainQml_data();
    void mainQml();
    void startFile_data();
    void startFile();
    void axis5Recovery_data();
    void axis5Recovery();
    void startupNoise_data();
    void startupNoise();
};

void TestStartup::initTestCase()
{
    const QString bin = QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN"));
    QVERIFY2(QFile::exists(QDir(bin).filePath(QStringLiteral("varnex"))), "program not built");
    QVERIFY2(QFile::exists(QDir(bin).filePath(QStringLiteral("libmotcard.so"))), "card simulator not built");
}

void TestStartup::plainRunInOrder()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY2(box.writeSettings(quietSettings()), qPrintable(box.error()));
    const ChildResult r = box.run();
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(describe(r)));
    QCOMPARE(VarnexSandbox::stepNames(box.trace()), kPlainRun);
    // Each step carries its time since the program was loaded, in order.
    double last = 0;
    for (const QString &line : box.trace()) {
        bool isNumber = false;
        const double ms = line.section(QLatin1Char('\t'), -1).toDouble(&isNumber);
        QVERIFY2(isNumber && ms >= last && ms < 60000, qPrintable(line));
        last = ms;
    }
    QVERIFY2(last > 0, "every step at time 0");
    // Every database connection is used only on the thread that made it.
    const QString foreign = QStringLiteral("does not belong to the calling thread");
    QVERIFY2(!r.err.contains(foreign), qPrintable(describe(r)));
    QVERIFY2(!box.logMessages().join('\n').contains(foreign), qPrintable(box.logMessages().join('\n')));

    // The folders beside the program, the data folder as working directory.
    QVERIFY(QFileInfo(box.dataDir()).isDir());
    QVERIFY(QFileInfo(QDir(box.binDir()).filePath(QStringLiteral("nest"))).isDir());
    QVERIFY2(QFile::exists(QDir(box.dataDir()).filePath(QStringLiteral("VxLogRecord.db"))),
             "the run log is not in the data folder");
    QVERIFY(QFile::exists(QDir(box.startDir()).filePath(QStringLiteral("Varnex.db"))));
    QVERIFY(!QFile::exists(QDir(box.dataDir()).filePath(QStringLiteral("Varnex.db"))));

    // The card understood everything; "a" and "i502" were sent in that order.
    const QStringList log = box.cardLog();
    QVERIFY2(!log.isEmpty(), "no card log");
    QCOMPARE(box.unknownCommands(), QStringList());
    const QStringList commands = startupCommands(log);
    QVERIFY2(commands.contains(QStringLiteral("a")), qPrintable(commands.join(' ')));
    QVERIFY2(commands.indexOf(QStringLiteral("i502")) > commands.indexOf(QStringLiteral("a")),
             qPrintable(commands.join(' ')));
}

// Outputs, variables and the buffer an earlier run left behind are reset once
// the drives are up (the card answers the start-up's first poll), before the
// operator ends the run.
void TestStartup::outputsResetAtStart()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(quietSettings()));
    const ChildResult r = box.run({}, 4500);
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    const QStringList commands = startupCommands(box.cardLog());
    const int enabled = commands.indexOf(QStringLiteral("#1j/"));
    QVERIFY2(enabled >= 0, qPrintable(commands.join(' ')));
    QCOMPARE(commands.mid(enabled + 3, 4), (QStringList{"i1=0", "close buffer", "*GPOUT1=0", "*L32EXOUT1=0"}));
    QCOMPARE(box.unknownCommands(), QStringList());
}

void TestStartup::settingsDatabase_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QString>("firstMessage");
    QTest::newRow("fresh machine") << false
                                   << QStringLiteral("question\t提示\t配置文件无法打开，是否重新创建配置文件\t1024");
    QTest::newRow("database cannot be opened") << true << QStringLiteral("warning\tVarnex\tVarnex.db打开失败!\t1024");
}

void TestStartup::settingsDatabase()
{
    QFETCH(bool, blocked);
    QFETCH(QString, firstMessage);
    VarnexSandbox box;
    QVERIFY(box.isValid());
    const QString db = QDir(box.startDir()).filePath(QStringLiteral("Varnex.db"));
    if (blocked)
        QVERIFY(QDir().mkpath(db)); // a folder in the way
    const ChildResult r = box.run();
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(describe(r)));
    const QStringList messages = box.messages();
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first(), firstMessage);
    // The database belongs to the start directory, never to the data folder.
    QCOMPARE(QFileInfo(db).isFile(), !blocked);
    QVERIFY(!QFileInfo::exists(QDir(box.dataDir()).filePath(QStringLiteral("Varnex.db"))));
    QVERIFY(VarnexSandbox::stepNames(box.trace()).contains(QStringLiteral("KUserSetting::isSoftwareInitFinash")));
}

void TestStartup::startupPrompts_data()
{
    QTest::addColumn<bool>("homePrompt");
    QTest::addColumn<bool>("capPrompt");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("homes");
    // Yes starts the homing, which first asks about the absent height controller.
    QTest::newRow("homing, yes") << true << false << "Yes,No"
                                 << QStringList{"是否先回零", "调高器未连接是否继续回原点?"} << true;
    QTest::newRow("homing, no") << true << false << "No" << QStringList{"是否先回零"} << false;
    QTest::newRow("homing, closed otherwise") << true << false << "Cancel" << QStringList{"是否先回零"} << false;
    QTest::newRow("both prompts") << true << true << "No,Yes"
                                  << QStringList{"是否先回零", "请注意调高器需要电容标定"} << false;
    QTest::newRow("capacitance only") << false << true << "" << QStringList{"请注意调高器需要电容标定"} << false;
    QTest::newRow("none") << false << false << "" << QStringList{} << false;
}

void TestStartup::startupPrompts()
{
    QFETCH(bool, homePrompt);
    QFETCH(bool, capPrompt);
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, homes);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = quietSettings();
    settings.insert(QStringLiteral("isStartNotifyReturnHome"), homePrompt);
    settings.insert(QStringLiteral("isStartNotifyChcCapCal"), capPrompt);
    QVERIFY(box.writeSettings(settings));
    QProcessEnvironment env;
    env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), answers);
    const ChildResult r = box.run({}, 200, env);
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    QStringList texts;
    for (const QString &line : box.messages())
        texts.append(line.section(QLatin1Char('\t'), 2, 2));
    // The window's own question when it is closed comes last.
    QCOMPARE(texts.value(texts.size() - 1), QStringLiteral("Do you want to close it "));
    texts.removeLast();
    QCOMPARE(texts, asked);
    const QStringList steps = VarnexSandbox::stepNames(box.trace());
    QCOMPARE(steps.contains(QStringLiteral("KCutter::searchHome")), homes);
    // The prompts come after the splash is gone and before lubrication.
    const int lubricate = steps.indexOf(QStringLiteral("KConfigTools::startLubricate"));
    const int splashGone = steps.indexOf(QStringLiteral("splash.delete"));
    for (const QString &s : steps) {
        if (s.startsWith(QLatin1String("prompt "))) {
            QVERIFY(steps.indexOf(s) > splashGone);
            QVERIFY(steps.indexOf(s) < lubricate);
        }
    }
}

void TestStartup::secondInstanceRefused()
{
    VarnexSandbox first;
    VarnexSandbox second;
    QVERIFY(first.isValid() && second.isValid());
    second.setLockDir(first.lockDir());
    QVERIFY(first.writeSettings(quietSettings()));
    QVERIFY(second.writeSettings(quietSettings()));

    QProcess running;
    first.start(running, {}, first.environment(8000));
    QVERIFY(running.waitForStarted(10000));
    QVERIFY2(first.waitForStep(QStringLiteral("exec"), 30000),
             qPrintable(QString::fromUtf8(running.readAllStandardError())));

    const ChildResult refused = second.run();
    QVERIFY2(refused.finished && refused.status == QProcess::NormalExit, qPrintable(describe(refused)));
    QCOMPARE(refused.exitCode, 255); // exit(-1)
    QVERIFY2(refused.err.contains(QStringLiteral("ERROE: 您已开启Varnex，请勿重复开启 \n")), qPrintable(refused.err));
    // Nothing was created: no application object, no data folder.
    QCOMPARE(VarnexSandbox::stepNames(second.trace()),
             (QStringList{"KCrashReport::install", "KSingleInstance::acquire"}));
    QVERIFY(!QFileInfo::exists(second.dataDir()));

    // The running instance was not disturbed: it runs on and ends normally.
    QCOMPARE(running.state(), QProcess::Running);
    const ChildResult firstEnd = VarnexSandbox::finish(running, 60000);
    QVERIFY2(firstEnd.finished && firstEnd.exitCode == 0, qPrintable(describe(firstEnd)));
    QCOMPARE(VarnexSandbox::stepNames(first.trace()), kPlainRun);
}

void TestStartup::lockOfKilledHolderTakenOver()
{
    VarnexSandbox first;
    VarnexSandbox next;
    QVERIFY(first.isValid() && next.isValid());
    next.setLockDir(first.lockDir());
    QVERIFY(first.writeSettings(quietSettings()));
    QVERIFY(next.writeSettings(quietSettings()));

    QProcess crashed;
    first.start(crashed, {}, first.environment(-1));
    QVERIFY(first.waitForStep(QStringLiteral("exec"), 30000));
    crashed.kill(); // SIGKILL: no shutdown, the guard file stays behind
    QVERIFY(crashed.waitForFinished(10000));
    QVERIFY(QFile::exists(QDir(first.lockDir()).filePath(QStringLiteral("Tessaly SingleInstance Varnex Mutex.lock"))));

    const ChildResult r = next.run();
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    QCOMPARE(VarnexSandbox::stepNames(next.trace()), kPlainRun);
}

void TestStartup::unusableGuardRefusesToStart()
{
    VarnexSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.writeSettings(quietSettings()));
    const QString plain = QDir(box.root()).filePath(QStringLiteral("plain-file"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    box.setLockDir(plain + QStringLiteral("/sub"));
    const ChildResult r = box.run();
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(describe(r)));
    QCOMPARE(r.exitCode, 255);
    QVERIFY2(r.err.contains(QStringLiteral("ERROE: 无法创建单实例锁")), qPrintable(r.err));
    QCOMPARE(VarnexSandbox::stepNames(box.trace()),
             (QStringList{"KCrashReport::install", "KSingleInstance::acquire"}));
}

void TestStartup::mainQml_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("syntax error") << QByteArray("import QtQuick 2.15\nItem { width: }\n") << 255;
    QTest::newRow("unknown type") << QByteArray("import QtQuick 2.15\nNoSuchItem {}\n") << 255;
    QTest::newRow("unknown module") << QByteArray("import NoSuchModule 1.0\nItem {}\n") << 255;
    QTest::newRow("a window") << QByteArray("import QtQuick.Window 2.15\nWindow { visible: true; title: \"Varnex\" }\n")
                              << 0;
}

void TestStartup::mainQml()
{
    QFETCH(QByteArray, qml);
    QFETCH(int, exitCode);
    VarnexSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.writeSettings(quietSettings()));
    const QString file = QDir(box.root()).filePath(QStringLiteral("main.qml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(qml);
    f.close();
    QProcessEnvironment env;
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), file);
    // Without a window the event loop only ends through the exit request.
    const ChildResult r = box.run({}, exitCode == 0 ? 200 : -1, env, 60000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(describe(r)));
    QCOMPARE(r.exitCode, exitCode);
    const QStringList steps = VarnexSandbox::stepNames(box.trace());
    // The after-load steps still run, then the shutdown as after a normal exit.
    QVERIFY(steps.contains(QStringLiteral("KUserSetting::isSoftwareInitFinash")));
    QVERIFY(steps.contains(QStringLiteral("KMotionManager::shutdown")));
    QCOMPARE(steps.last(), QStringLiteral("exit %1").arg(exitCode == 255 ? -1 : exitCode));
}

void TestStartup::startFile_data()
{
    QTest::addColumn<QString>("argument");   // "" none; "abs:" / "rel:" prefix
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QStringList>("recent"); // names in the start directory; "!" prefix: missing file
    QTest::addColumn<QString>("opened");     // name in the start directory, or empty
    QTest::newRow("argument exists") << "abs:job.vxc" << false << QStringList{} << "job.vxc";
    QTest::newRow("relative argument of the start directory") << "rel:job.vxc" << false << QStringList{}
                                                               << "job.vxc";
    QTest::newRow("argument missing, recent not tried") << "abs:!gone.vxc" << true << QStringList{"last.vxc"}
                                                        << "";
    QTest::newRow("no argument, last file") << "" << true << QStringList{"last.vxc", "job.vxc"} << "last.vxc";
    QTest::newRow("no argument, last file missing") << "" << true << QStringList{"!gone.vxc", "job.vxc"} << "";
    QTest::newRow("no argument, auto open off") << "" << false << QStringList{"last.vxc"} << "";
    QTest::newRow("no argument, no recent file") << "" << true << QStringList{} << "";
}

void TestStartup::startFile()
{
    QFETCH(QString, argument);
    QFETCH(bool, autoOpen);
    QFETCH(QStringList, recent);
    QFETCH(QString, opened);
    VarnexSandbox box;
    QVERIFY(box.isValid());
    QJsonObject settings = quietSettings();
    settings.insert(QStringLiteral("autoOpenLastFile"), autoOpen);
    QVERIFY(box.writeSettings(settings));
    const QDir start(box.startDir());
    // Job files that read: only a file that was read leads the recent list.
    for (const char *name : {"job.vxc", "last.vxc"}) {
        KDocument job;
        QVERIFY(job.writeJobFile(start.filePath(QLatin1String(name))));
    }
    auto path = [&](QString name) {
        if (name.startsWith(QLatin1Char('!')))
            name.remove(0, 1);
        return start.filePath(name);
    };
    QStringList recentPaths;
    for (const QString &r : recent)
        recentPaths.append(path(r));
    QVERIFY(box.writeRecentFiles(recentPaths));
    QStringList arguments;
    if (argument.startsWith(QLatin1String("abs:")))
        arguments << path(argument.mid(4));
    else if (argument.startsWith(QLatin1String("rel:")))
        arguments << argument.mid(4);

    const ChildResult r = box.run(arguments);
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    QStringList openedFiles;
    for (const QString &line : box.trace()) {
        if (line.startsWith(QLatin1String("KActionDispatch::openFile\t")))
            openedFiles.append(line.section(QLatin1Char('\t'), 1, 1));
    }
    QCOMPARE(openedFiles, opened.isEmpty() ? QStringList() : QStringList{path(opened)});
    if (!opened.isEmpty()) {
        // The opened file leads the recent-file list the program kept.
        QFile dat(QDir(box.dataDir()).filePath(QStringLiteral("recentFiles.dat")));
        QVERIFY(dat.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(dat.readAll()).split(QLatin1Char('|')).value(0), path(opened));
    }
}

void TestStartup::axis5Recovery_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("recovers");
    QTest::newRow("6.0000") << "6.0000" << true;
    QTest::newRow("6") << "6" << false;
    QTest::newRow("6.000") << "6.000" << false;
    QTest::newRow("0.0000") << "0.0000" << false;
}

void TestStartup::axis5Recovery()
{
    QFETCH(QString, answer);
    QFETCH(bool, recovers);
    VarnexSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.writeSettings(quietSettings()));
    box.scriptCard(QStringLiteral("i502"), answer);
    // The link passes only axis commands until a poll has seen the card; the
    // start-up waits for the first one, so "i502" is asked however fast the
    // interface loads (here the quickest: a bare window).
    const QString file = QDir(box.root()).filePath(QStringLiteral("main.qml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("import QtQuick 2.15\n"
            "import QtQuick.Window 2.15\n"
            "Window {\n"
            "    visible: true\n"
            "    onClosing: deInit.deInit()\n"
            "}\n");
    f.close();
    QProcessEnvironment env;
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), file);
    const ChildResult r = box.run({}, 200, env);
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    const QStringList commands = startupCommands(box.cardLog());
    const int asked = commands.indexOf(QStringLiteral("i502"));
    QVERIFY2(asked >= 0, qPrintable(commands.join(' ')));
    QVERIFY(commands.indexOf(QStringLiteral("a")) >= 0);
    QVERIFY(commands.indexOf(QStringLiteral("a")) < asked);
    QStringList axis5;
    for (const QString &c : commands.mid(asked + 1)) {
        if (c.startsWith(QLatin1String("#5")))
            axis5.append(c);
    }
    const QStringList expected = recovers ? QStringList{"#5k", "#5j/"} : QStringList();
    QVERIFY2(axis5 == expected, qPrintable(box.cardLog().join(' ')));
    QCOMPARE(box.unknownCommands(), QStringList());
}

// A plain start on a fresh data folder, without a height controller, as
// scripts/run.sh gives it: the run log says each state once, not once per
// poll or per report of the same warning.
void TestStartup::startupNoise_data()
{
    QTest::addColumn<QString>("machine"); // the simulated card's machine
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("height controller absent") << QString() << QStringLiteral("调高器连接失败") << 1;
    QTest::newRow("no idle stop on the default machine") << QString() << QStringLiteral("非切割中，准备停止") << 0;
    // drives off: their warnings come one by one, and again after the
    // axis configuration reached the card
    QTest::newRow("idle stop on a bare machine") << QStringLiteral("bare=1") << QStringLiteral("非切割中，准备停止") << 1;
    QTest::newRow("stop on a bare machine") << QStringLiteral("bare=1") << QStringLiteral("停止") << 1;
}

void TestStartup::startupNoise()
{
    QFETCH(QString, machine);
    QFETCH(QString, line);
    QFETCH(int, atLeast);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QProcessEnvironment extra;
    if (!machine.isEmpty())
        extra.insert(QStringLiteral("MOTCARD_SIM_MACHINE"), machine);
    // long enough for the height controller's polls to come round many times
    const ChildResult r = box.run({}, 8000, extra);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(describe(r)));
    const QStringList log = box.logMessages();
    const int count = log.count(line);
    QVERIFY2(count >= atLeast && count <= 1,
             qPrintable(QStringLiteral("%1 times \"%2\":\n").arg(count).arg(line) + log.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
