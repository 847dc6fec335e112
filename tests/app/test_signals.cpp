// Stop signals on whole runs of the real program: SIGTERM, SIGINT and SIGHUP
// close the main window through its normal close path, so a signalled run
// leaves the same start-up and shutdown trace, the same shutdown commands on
// the card and the same last rows in the run log as a run the operator ends;
// a signal during start-up is acted on once the event loop runs; a second
// signal ends the process at once.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <csignal>

#include <sys/types.h>

#include "kstopsignals.h"
#include "settings/kmessageservice.h"
#include "vxsandbox.h"

namespace {

QJsonObject quietSettings()
{
    return VarnexSandbox::quietSettings();
}

// The trace without the line that names the signal.
QStringList withoutSignal(const QStringList &trace)
{
    QStringList out;
    for (const QString &s : VarnexSandbox::stepNames(trace))
        if (!s.startsWith(QLatin1String("signal ")))
            out << s;
    return out;
}

// The card's commands from the start of the shutdown (close buffer, then both
// PWM outputs) to the end, without the polling loop's status queries.
QStringList shutdownCommands(const QStringList &log)
{
    const QStringList commands = VarnexSandbox::withoutPolls(log);
    const int shutdown = VarnexSandbox::shutdownBegins(commands);
    return shutdown < 0 ? QStringList() : commands.mid(shutdown);
}

// The messages of the newest run in the run log of the data folder.
QStringList lastRunMessages(const QString &dataDir)
{
    QStringList out;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("VxLogRecord.db")));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select message from VarnexLog where timeStamp = "
                                      "(select max(timeStamp) from VarnexLog)")))
                while (q.next())
                    out << q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

QString describe(const ChildResult &r)
{
    return VarnexSandbox::describe(r);
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stopSignalRunsTheShutdown_data();
    void stopSignalRunsTheShutdown();
    void secondSignalEndsAtOnce();
    void signalDuringAJobStopsIt();
    void signalWhileABoxStands();
    void boxesOfASignalledClose_data();
    void boxesOfASignalledClose();

private:
    QStringList m_plainTrace;
    QStringList m_plainShutdown;
};

void TestSignals::initTestCase()
{
    const QString bin = QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN"));
    QVERIFY2(QFile::exists(QDir(bin).filePath(QStringLiteral("varnex"))), "program not built");
    // The reference: a run whose window the operator closes.
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(quietSettings()));
    const ChildResult r = box.run({}, 300);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(describe(r)));
    m_plainTrace = VarnexSandbox::stepNames(box.trace());
    m_plainShutdown = shutdownCommands(box.cardLog());
    QVERIFY2(!m_plainShutdown.isEmpty(), qPrintable(box.cardLog().join(' ')));
    // The close saved the components' state, and its message reached the log.
    QVERIFY(m_plainTrace.contains(QStringLiteral("KDeInit::deInit")));
    QVERIFY2(lastRunMessages(box.dataDir()).contains(QStringLiteral("工艺参数颜色保存成功")),
             qPrintable(lastRunMessages(box.dataDir()).join('|')));
}

void TestSignals::stopSignalRunsTheShutdown_data()
{
    QTest::addColumn<int>("sig");
    QTest::addColumn<QString>("afterStep"); // sent once the trace holds this step
    QTest::addColumn<bool>("realBoxes");    // the program's own boxes, not scripted answers
    QTest::newRow("SIGTERM") << int(SIGTERM) << "exec" << false;
    QTest::newRow("SIGINT") << int(SIGINT) << "exec" << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << "exec" << false;
    QTest::newRow("SIGTERM during start-up") << int(SIGTERM) << "KLogRecord::open" << false;
    // nobody there to answer the closing question: it must not wait
    QTest::newRow("SIGTERM, boxes shown") << int(SIGTERM) << "exec" << true;
    QTest::newRow("SIGHUP, boxes shown") << int(SIGHUP) << "exec" << true;
}

void TestSignals::stopSignalRunsTheShutdown()
{
    QFETCH(int, sig);
    QFETCH(QString, afterStep);
    QFETCH(bool, realBoxes);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(quietSettings()));
    QProcess child;
    QProcessEnvironment env = box.environment(-1); // nothing but the signal ends it
    if (realBoxes)
        env.remove(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"));
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    QVERIFY2(box.waitForStep(afterStep, 30000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    if (afterStep == QLatin1String("exec"))
        QThread::msleep(300); // as long as the reference run
    QCOMPARE(::kill(pid_t(child.processId()), sig), 0);
    const ChildResult r = VarnexSandbox::finish(child, 60000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(describe(r)));

    const QStringList trace = VarnexSandbox::stepNames(box.trace());
    QVERIFY2(trace.count(QStringLiteral("signal ") + QLatin1String(sig == SIGTERM  ? "SIGTERM"
                                                                  : sig == SIGINT ? "SIGINT"
                                                                                  : "SIGHUP"))
                 == 1,
             qPrintable(trace.join('\n')));
    QCOMPARE(withoutSignal(box.trace()), m_plainTrace);
    QCOMPARE(shutdownCommands(box.cardLog()), m_plainShutdown);
    QCOMPARE(box.unknownCommands(), QStringList());
    // The last rows reached the run log, as in the reference run.
    QVERIFY2(lastRunMessages(box.dataDir()).contains(QStringLiteral("工艺参数颜色保存成功")),
             qPrintable(lastRunMessages(box.dataDir()).join('|')));
}

void TestSignals::secondSignalEndsAtOnce()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(quietSettings()));
    // A main window that refuses to close, as the close guard does while a
    // job runs: the first signal changes nothing but the trace.
    const QString file = QDir(box.root()).filePath(QStringLiteral("main.qml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("import QtQuick 2.15\n"
            "import QtQuick.Window 2.15\n"
            "Window { visible: true; onClosing: close.accepted = false }\n");
    f.close();
    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), file);
    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(box.waitForStep(QStringLiteral("exec"), 30000));
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY(box.waitForStep(QStringLiteral("signal SIGTERM"), 10000));
    QVERIFY(!child.waitForFinished(500));
    QCOMPARE(child.state(), QProcess::Running);

    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    const ChildResult r = VarnexSandbox::finish(child, 10000);
    QVERIFY2(r.finished, qPrintable(describe(r)));
    QCOMPARE(r.status, QProcess::CrashExit);
    QCOMPARE(r.exitCode, int(SIGTERM));
    const QStringList trace = VarnexSandbox::stepNames(box.trace());
    QVERIFY2(!trace.contains(QStringLiteral("KMotionManager::shutdown")), qPrintable(trace.join('\n')));
}

namespace {

// Opens the program's window, opens the drawing named by DRAWING once the
// card has started, cuts it and leaves the file RUNNING once the job runs.
const char *kJobDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property var win: null
    property bool started: false
    property double connectedAt: 0
    Component.onCompleted: win = Qt.createComponent("qrc:/main.qml").createObject(null)
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (driver.started) {
                if (cutter.isRunning) {
                    var x = new XMLHttpRequest()
                    x.open("PUT", "file://" + Qt.application.arguments[1])
                    x.send("running")
                    running = false
                }
                return
            }
            if (!driver.win || !motionManager.connectState)
                return
            if (driver.connectedAt === 0)
                driver.connectedAt = Date.now()
            if (Date.now() - driver.connectedAt < 5000)
                return
            driver.started = true
            actionDispatch.openFile(Qt.application.arguments[2])
            cutter.cut()
        }
    }
}
)";

// Opens a question box on the main window once the card has answered for a
// while (the box's own nested loop runs from here on), after saying so in
// the file named by the first argument.
const char *kBoxDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property var win: null
    property double connectedAt: 0
    Component.onCompleted: win = Qt.createComponent("qrc:/main.qml").createObject(null)
    Timer {
        id: ask
        interval: 200
        onTriggered: console.info("BOX answered " + actionDispatch.messageBox("是否继续？", "Varnex", 0))
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (!driver.win || !motionManager.connectState)
                return
            if (driver.connectedAt === 0)
                driver.connectedAt = Date.now()
            if (Date.now() - driver.connectedAt < 3000)
                return
            running = false
            var x = new XMLHttpRequest()
            x.open("PUT", "file://" + Qt.application.arguments[1])
            x.send("box")
            ask.start()
        }
    }
}
)";

QByteArray circlesDxf()
{
    QByteArray body = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 4; ++i)
        body += "0\nCIRCLE\n8\n0\n10\n" + QByteArray::number(250 + 350 * i) + "\n20\n300\n40\n150\n";
    return body + "0\nENDSEC\n0\nEOF\n";
}

} // namespace

// A stop signal while a job runs: the job is stopped as the stop button
// stops it, then the window closes and the whole shutdown runs.
void TestSignals::signalDuringAJobStopsIt()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = quietSettings();
    settings.insert(QStringLiteral("isCheckReturnHome"), false);
    settings.insert(QStringLiteral("isReturnHome"), true);
    settings.insert(QStringLiteral("enableSortTips"), false);
    QVERIFY(box.writeSettings(settings));
    const QString driver = QDir(box.root()).filePath(QStringLiteral("driver.qml"));
    const QString drawing = QDir(box.root()).filePath(QStringLiteral("circles.dxf"));
    const QString running = QDir(box.root()).filePath(QStringLiteral("running.txt"));
    for (const auto &f : {qMakePair(driver, QByteArray(kJobDriver)), qMakePair(drawing, circlesDxf())}) {
        QFile out(f.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(f.second);
    }
    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    env.insert(QStringLiteral("QML_XHR_ALLOW_FILE_WRITE"), QStringLiteral("1"));
    // the program's own boxes: the close's questions have nobody to answer them
    env.remove(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"));
    QProcess child;
    box.start(child, {running, drawing}, env);
    QVERIFY(child.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(running) && t.elapsed() < 120000 && child.state() == QProcess::Running)
        QThread::msleep(100);
    QVERIFY2(QFile::exists(running), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    const ChildResult r = VarnexSandbox::finish(child, 90000);
    const QStringList trace = VarnexSandbox::stepNames(box.trace());
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0,
             qPrintable(describe(r) + trace.mid(trace.indexOf(QStringLiteral("exec"))).join('\n') + "\n"
                        + box.logMessages().mid(box.logMessages().size() - 30).join('\n')));
    const int stopped = trace.indexOf(QStringLiteral("signal stops the job"));
    QVERIFY2(stopped > 0, qPrintable(trace.join('\n')));
    QVERIFY(trace.indexOf(QStringLiteral("KDeInit::deInit")) > stopped);
    QVERIFY(trace.contains(QStringLiteral("KMotionManager::shutdown")));
    QCOMPARE(box.unknownCommands(), QStringList());
    // the card's program buffer was closed (laser off) by the stop and the shutdown
    QVERIFY(VarnexSandbox::withoutPolls(box.cardLog()).contains(QStringLiteral("close buffer")));
}

// A box that stands when the signal comes (a question the operator has not
// answered) does not hold the shutdown: it is closed with its Esc answer and
// the windows close as for any signal, the card's outputs going off.
void TestSignals::signalWhileABoxStands()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(quietSettings()));
    const QString driver = QDir(box.root()).filePath(QStringLiteral("driver.qml"));
    const QString asked = QDir(box.root()).filePath(QStringLiteral("asked.txt"));
    QFile out(driver);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(kBoxDriver);
    out.close();
    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    env.insert(QStringLiteral("QML_XHR_ALLOW_FILE_WRITE"), QStringLiteral("1"));
    // the program's own boxes, shown and waiting as for an operator
    env.remove(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"));
    QProcess child;
    box.start(child, {asked}, env);
    QVERIFY(child.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(asked) && t.elapsed() < 120000 && child.state() == QProcess::Running)
        QThread::msleep(100);
    QVERIFY2(QFile::exists(asked), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    // the box is up once its nested loop has shown it; give it the time
    t.restart();
    while (box.logMessages().filter(QStringLiteral("BOX")).isEmpty() && t.elapsed() < 3000)
        QThread::msleep(100);
    QThread::msleep(1000);
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    const ChildResult r = VarnexSandbox::finish(child, 90000);
    const QStringList trace = VarnexSandbox::stepNames(box.trace());
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0,
             qPrintable(describe(r) + trace.mid(trace.indexOf(QStringLiteral("exec"))).join('\n')));
    // the question got the answer its Esc gives (no), not a yes nobody gave
    QVERIFY2(!box.logMessages().filter(QStringLiteral("BOX answered false")).isEmpty(),
             qPrintable(box.logMessages().mid(box.logMessages().size() - 20).join('\n')));
    QVERIFY(trace.contains(QStringLiteral("KDeInit::deInit")));
    QVERIFY(trace.contains(QStringLiteral("KMotionManager::shutdown")));
    QCOMPARE(shutdownCommands(box.cardLog()), m_plainShutdown);
    QCOMPARE(box.unknownCommands(), QStringList());
}

// The boxes a signalled close raises get their answers at once: the closing
// question yes, unsaved changes not saved (no file dialog to wait on), a
// notice its Ok; any other box its default.
void TestSignals::boxesOfASignalledClose_data()
{
    using S = KMessageService;
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::newRow("close it?") << int(S::Yes | S::No) << int(S::Yes) << int(S::Yes);
    QTest::newRow("close it? default no") << int(S::Yes | S::No) << int(S::No) << int(S::Yes);
    QTest::newRow("save the changes?") << int(S::Yes | S::No | S::Cancel) << int(S::Cancel) << int(S::No);
    QTest::newRow("notice") << int(S::Ok) << int(S::NoButton) << int(S::Ok);
    QTest::newRow("notice or cancel") << int(S::Ok | S::Cancel) << int(S::Cancel) << int(S::Ok);
    QTest::newRow("retry or abort") << int(S::Retry | S::Abort) << int(S::Abort) << int(S::Abort);
    QTest::newRow("no buttons") << int(S::NoButton) << int(S::NoButton) << S::fallbackAnswer(S::NoButton, S::NoButton);
    QTest::newRow("every bit") << -1 << -1 << int(S::No);
}

void TestSignals::boxesOfASignalledClose()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    QCOMPARE(KStopSignals::answerWhileStopping(buttons, defaultButton), answer);
}

QTEST_GUILESS_MAIN(TestSignals)
#include "test_signals.moc"
