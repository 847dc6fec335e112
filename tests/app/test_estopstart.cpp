// The real program on the simulated machine, started with a platform setup
// whose alarm row (forbidding nothing) sits on the emergency stop's input,
// and the card reporting that input high from the first poll: the stop is
// armed all the same (its warning in the bar, the laser and cutting
// refused), the conflict is told, and the alarm row is stored again as it
// was.

#include "vxsandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// Goes into the stop's setting, the alarm row's port and the card's scripted input word, so all
// three meet on one input. The expected texts "[3]" and "输入口3" further down spell the number out
// and have to change with it.
const int kEmergencyStop = 3;

// Logs what the window's objects say once the stop's warning stands (or
// after 20 s), then quits.
const char *kDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property var win: null
    property double since: 0
    function log(text) { console.info("ESTOP " + text) }
    Component.onCompleted: {
        since = Date.now()
        var c = Qt.createComponent("qrc:/main.qml")
        win = c.createObject(null)
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            var waited = Date.now() - driver.since
            if ((!driver.win || !motionManager.connectState) && waited < 60000)
                return
            if (warningManager.showWarningString.indexOf("急停按钮") < 0 && waited < 20000)
                return
            running = false
            driver.log("bar " + warningManager.showWarningString)
            driver.log("laser-allowed " + warningManager.allowAction(1, false))
            driver.log("cut-allowed " + warningManager.allowAction(0, false))
            driver.log("alarms " + JSON.stringify(alarmListModel.portNumber))
            Qt.quit()
        }
    }
}
)";

} // namespace

// One run of the program supplies all the evidence: the driver's "ESTOP" lines give the state
// while it runs, and the setup read back after exit shows what was saved.
class TestEstopStart : public QObject
{
    Q_OBJECT

private slots:
    void stopArmedOverAStoredAlarm();
};

void TestEstopStart::stopArmedOverAStoredAlarm()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = VarnexSandbox::quietSettings();
    settings.insert(QStringLiteral("ioEmergencyStop"), kEmergencyStop);
    settings.insert(QStringLiteral("ioEmergencyStopAlwaysHigh"), true);
    settings.insert(QStringLiteral("isHandleResetWarning"), false);
    // The row shares the stop's port and its isAlwaysHigh value, so the one high input would suit
    // both.
    QJsonObject alarm{{QStringLiteral("alarmDiscript"), QStringLiteral("水冷")},
                      {QStringLiteral("portNumber"), kEmergencyStop},
                      {QStringLiteral("isAlwaysHigh"), true}};
    // With all of these false the row itself forbids nothing, so a refused laser or cut can't be
    // put down to the alarm.
    for (const char *f : {"notAllowCut", "notAllowFollow", "notAllowReturnZero", "notAllowMove", "notAllowXJog",
                          "notAllowYJog"})
        alarm.insert(QLatin1String(f), false);
    // The alarm list sits beside userSetting, not inside it, so the whole setup is written here
    // instead of the settings alone.
    QJsonObject setup;
    setup.insert(QStringLiteral("userSetting"), settings);
    setup.insert(QStringLiteral("alarmList"), QJsonObject{{QStringLiteral("alarmList"), QJsonArray{alarm}}});
    QVERIFY2(box.writeSetup(setup), qPrintable(box.error()));

    const QString file = QDir(box.root()).filePath(QStringLiteral("driver.qml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kDriver);
    // Closing flushes the script to disk before the child process loads it.
    f.close();
    // The word has one bit per input: 1 << 3 gives "8", input 3 high and the others low. It is
    // scripted before the start so that no earlier poll sees the input low.
    box.scriptCard(QStringLiteral("*GPRIN1"), QString::number(1 << kEmergencyStop));
    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), file);
    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    // The driver stops waiting 60 s after it loads, even without a window or connection, so 120 s
    // leaves room for start-up and the shutdown save.
    const ChildResult r = VarnexSandbox::finish(child, 120000);
    QVERIFY2(r.finished, qPrintable(VarnexSandbox::describe(r)));
    QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    const QStringList lines = log.filter(QStringLiteral("ESTOP "));
    const QString all = lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.err.right(2000);
    // Returns the rest of the first line holding the key. The 7 counts "ESTOP " and the blank
    // after the key: for "bar" the value begins 10 characters past the match.
    auto value = [&lines](const QString &key) {
        for (const QString &l : lines) {
            const int at = l.indexOf(QStringLiteral("ESTOP ") + key + QLatin1Char(' '));
            if (at >= 0)
                return l.mid(at + 7 + key.size());
        }
        // A line that was never logged yields a text that equals none of the expected values.
        return QStringLiteral("<none>");
    };
    QVERIFY2(value(QStringLiteral("bar")).contains(QStringLiteral("急停按钮")), qPrintable(all));
    // The alarm's input is high too, so its name missing from the bar shows the row is not acting.
    // The check before this one rules out a missing line, which would also pass here.
    QVERIFY2(!value(QStringLiteral("bar")).contains(QStringLiteral("水冷")), qPrintable(all));
    QCOMPARE(value(QStringLiteral("laser-allowed")), QStringLiteral("false"));
    QCOMPARE(value(QStringLiteral("cut-allowed")), QStringLiteral("false"));
    // The row is still in the running model with its port, though it raises no warning.
    QCOMPARE(value(QStringLiteral("alarms")), QStringLiteral("[3]"));
    // The conflict is told.
    const QString told = QStringLiteral("急停按钮使用输入口3，该输入口上的报警“水冷”已停用，请为该报警另选输入口");
    // The message may arrive in the run log or on stderr; either will do.
    QVERIFY2(!log.filter(told).isEmpty() || r.err.contains(told), qPrintable(all));

    // The shutdown save keeps the row as it was.
    const QJsonObject stored = box.readSetup();
    // If the list was lost, at(0) gives an undefined value and so an empty object, and the
    // comparisons below fail without a crash.
    const QJsonObject row = stored.value(QStringLiteral("alarmList")).toObject().value(QStringLiteral("alarmList"))
                                .toArray().at(0).toObject();
    QCOMPARE(row.value(QStringLiteral("alarmDiscript")).toString(), QStringLiteral("水冷"));
    QCOMPARE(row.value(QStringLiteral("portNumber")).toInt(), kEmergencyStop);
    QCOMPARE(stored.value(QStringLiteral("userSetting")).toObject().value(QStringLiteral("ioEmergencyStop")).toInt(),
             kEmergencyStop);
    QCOMPARE(box.unknownCommands(), QStringList());
}

QTEST_GUILESS_MAIN(TestEstopStart)
#include "test_estopstart.moc"
