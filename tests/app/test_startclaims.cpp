// The real program on the simulated machine, started with a platform setup
// that assigns inputs and outputs (the emergency stop, an alarm input, an
// input action, a custom output and the heartbeat output): right after the
// start, before the configuration tool has ever been opened, the emergency
// stop and the alarm input raise their warnings when the card reports them,
// the IO registry holds every assignment under its owner's name and the
// heartbeat output toggles on the card. Opened afterwards, the tool takes
// the assignments over as they stand (nothing moves, nothing is dropped),
// every page of its list shows, an edit on a page is taken and "保存"
// stores it with the assignments intact.

#include "vxsandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// Zero-based channel numbers, used both as registry slots and as bit positions in the card's
// words. They must stay below 8, because the driver's snapshot covers slots 0 to 7 only, and must
// not be 0, because a missing key read back from the stored setup counts as 0. The expected
// registry texts in the test spell these numbers out, so a change here has to be repeated there.
const int kEmergencyStop = 3;
const int kAlarmInput = 4;
const int kActionInput = 5;
const int kHeartBeatOutput = 6;
const int kCustomOutput = 7;

// Logs what it sees in the run log ("CLAIMS ..." lines), then quits.
const char *kDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property var win: null
    property var tool: null
    property int stage: 0
    property double since: 0
    property var samples: []
    property string before: ""
    function find(obj, name) {
        if (!obj)
            return null
        if (obj.objectName === name)
            return obj
        var lists = [obj.data, obj.contentData]
        for (var l = 0; l < lists.length; ++l) {
            var list = lists[l]
            if (!list)
                continue
            for (var i = 0; i < list.length; ++i) {
                var hit = find(list[i], name)
                if (hit)
                    return hit
            }
        }
        return null
    }
    function log(text) { console.info("CLAIMS " + text) }
    // The registry and the owners' numbers, as one text.
    function snapshot() {
        var free = []
        for (var i = 0; i < 8; ++i)
            free.push((ioManager.hasInput(i) ? "i" : "-") + (ioManager.hasOutput(i) ? "o" : "-"))
        return JSON.stringify({ inputs: ioManager.inputRegistName.slice(0, 8),
                                outputs: ioManager.outputRegistName.slice(0, 8), free: free,
                                heartBeat: userSetting.ioHeartBeat, custom: customOutputManager.gpioPins,
                                alarms: alarmListModel.portNumber, actions: inputActionModel.portNumber })
    }
    function warned(text) { return warningManager.showWarningString.indexOf(text) >= 0 }
    function next() { stage += 1; since = Date.now() }
    Component.onCompleted: {
        var c = Qt.createComponent("qrc:/main.qml")
        win = c.createObject(null)
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            var waited = Date.now() - driver.since
            if (driver.stage === 0) {
                if (!driver.win || !motionManager.connectState)
                    return
                var loader = driver.find(driver.win.contentItem, "dialogLoader:ConfigDialog")
                driver.log("tool-created-at-start " + (!loader || loader.active || loader.item !== null))
                driver.before = driver.snapshot()
                driver.log("registry " + driver.before)
                driver.next()
            } else if (driver.stage === 1) {
                // the heartbeat output at the card over 4 s (the card polls its
                // outputs a while after the start)
                var word = parseInt(motionManager.getResponse("*GPOUT1"))
                driver.samples.push((word >> %HB%) & 1)
                if (waited < 4000)
                    return
                var changes = 0
                for (var i = 1; i < driver.samples.length; ++i)
                    if (driver.samples[i] !== driver.samples[i - 1])
                        changes += 1
                driver.log("heartbeat-changes " + changes)
                driver.next()
            } else if (driver.stage === 2) {
                // the card reports both inputs high from the start
                if (!(driver.warned("急停按钮") && driver.warned("水冷")) && waited < 5000)
                    return
                driver.log("emergency-stop " + driver.warned("急停按钮"))
                driver.log("alarm-input " + driver.warned("水冷"))
                driver.stage = 4
            } else if (driver.stage === 4) {
                driver.tool = driver.win.dialog("ConfigDialog")
                driver.tool.openWindow()
                var after = driver.snapshot()
                driver.log("after-opening-same " + (after === driver.before))
                if (after !== driver.before)
                    driver.log("after-opening " + after)
                var missing = []
                var special = { "板卡": "CardSettingPage", "垂直度矫正": "VerticalityCorrectionPage",
                                "密码设置": "PasswordSettingPage", "回原点设置": "ReturnHomeConfig",
                                "w轴回零参数": "WAxisReturnHomeConfig", "IO列表": "IOPages" }
                var pages = driver.tool.pageList.concat(["IO列表"])
                for (var p = 0; p < pages.length; ++p) {
                    if (pages[p].charAt(0) === "#")
                        continue
                    userSetting.configCurrentTab = pages[p]
                    var page = driver.find(driver.tool.contentItem, "page_" + pages[p])
                    if (!page && special[pages[p]] !== undefined)
                        page = driver.find(driver.tool.contentItem, special[pages[p]])
                    if (!page || !page.visible)
                        missing.push(pages[p])
                }
                driver.log("pages-missing [" + missing.join(",") + "]")
                userSetting.configCurrentTab = "总览"
                var field = driver.find(driver.tool.contentItem, "field_machineName")
                field.text = "M-start"
                field.textEdited()
                driver.log("edited " + userSetting.machineName)
                driver.find(driver.tool.contentItem, "top_保存").clicked()
                driver.log("end " + (driver.snapshot() === driver.before))
                driver.next()
                Qt.quit()
            }
        }
    }
}
)";

// Builds one JSON object from key and value pairs. The result converts to a QJsonValue, so a row
// can stand inside an array or as the value of another row, which is how the nested setup sections
// are made.
QJsonObject row(std::initializer_list<QPair<QString, QJsonValue>> values)
{
    QJsonObject o;
    // Inserting replaces an existing key, so the last of two equal keys wins.
    for (const auto &v : values)
        o.insert(v.first, v.second);
    return o;
}

} // namespace

// All checks share a single run of the program, since they concern one sequence: start, opening
// the tool, saving, shutdown.
class TestStartClaims : public QObject
{
    Q_OBJECT

private slots:
    void assignmentsHeldFromTheStart();
};

// Writes the setup, lets the program load the driver as its main QML, waits for the process to end
// and then judges the run from three sources: the driver's log lines, the setup file and the
// card's record. A failed check returns at once, so the checks follow the driver's stages and the
// first failure names the earliest stage that went wrong.
void TestStartClaims::assignmentsHeldFromTheStart()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = VarnexSandbox::quietSettings();
    settings.insert(QStringLiteral("ioEmergencyStop"), kEmergencyStop);
    // The alarm entry carries the same kind of flag. With both set, a high input has to raise the
    // warning, and the scripted input word supplies that: (1 << 3) | (1 << 4) = 24. Bit 5 stays 0,
    // so the input action's channel reads low throughout.
    settings.insert(QStringLiteral("ioEmergencyStopAlwaysHigh"), true);
    settings.insert(QStringLiteral("isHandleResetWarning"), false);
    settings.insert(QStringLiteral("isEnableHeartBeat"), true);
    // Twice the driver's sampling interval of 50 ms, so each level should be seen about twice. At
    // a step near or below 50 ms the samples could miss toggles and the count of changes would
    // mean little.
    settings.insert(QStringLiteral("heartBeatTime"), 100);
    settings.insert(QStringLiteral("ioHeartBeat"), kHeartBeatOutput);
    QJsonObject setup;
    setup.insert(QStringLiteral("userSetting"), settings);
    // This section is a bare array, while the alarm and input action sections are objects holding
    // an array under the same name again. The checks on the stored setup walk down the same
    // shapes.
    setup.insert(QStringLiteral("customOutput"),
                 QJsonArray{row({{QStringLiteral("outputName"), QStringLiteral("门灯")},
                                 {QStringLiteral("gpioPin"), kCustomOutput},
                                 {QStringLiteral("isLockSelf"), false}})});
    setup.insert(QStringLiteral("alarmList"),
                 row({{QStringLiteral("alarmList"),
                       QJsonArray{row({{QStringLiteral("alarmDiscript"), QStringLiteral("水冷")},
                                       {QStringLiteral("portNumber"), kAlarmInput},
                                       {QStringLiteral("isAlwaysHigh"), true},
                                       {QStringLiteral("notAllowCut"), true}})}}}));
    // The spelling of this key is part of the stored format as used here: the check at the end
    // reads it back under the same letters, so both places have to agree.
    setup.insert(QStringLiteral("inputAcitonList"),
                 row({{QStringLiteral("inputAcitonList"),
                       QJsonArray{row({{QStringLiteral("actionDescript"), QStringLiteral("暂停")},
                                       {QStringLiteral("portNumber"), kActionInput},
                                       {QStringLiteral("isAlwaysHigh"), true}})}}}));
    // Has to be written before the child starts, because the test is about what the start itself
    // makes of these assignments.
    QVERIFY2(box.writeSetup(setup), qPrintable(box.error()));

    QString driver = QString::fromUtf8(kDriver);
    // Turns the driver's bit test into "(word >> 6) & 1". With the placeholder left in, the QML
    // would not parse and no stage would run.
    driver.replace(QStringLiteral("%HB%"), QString::number(kHeartBeatOutput));
    const QString file = QDir(box.root()).filePath(QStringLiteral("driver.qml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(driver.toUtf8());
    // Closing flushes the text to disk before the child process reads it.
    f.close();
    // The emergency stop and the alarm input read high from the first poll.
    box.scriptCard(QStringLiteral("*GPRIN1"), QString::number((1 << kEmergencyStop) | (1 << kAlarmInput)));
    QProcessEnvironment env = box.environment(-1);
    // The driver takes the place of the main QML file and creates qrc:/main.qml itself, so the
    // real window runs with the driver's timer beside it in the same engine.
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), file);
    // Declared after the sandbox and so destroyed before it: on an early return QProcess kills a
    // child that is still running before the sandbox object goes.
    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    // The driver's first stage waits for the card connection without a limit of its own, so this
    // timeout is what ends such a run. A script error while the tool is being driven ends here
    // too: the stage does not advance, the timer repeats the same step and Qt.quit() is never
    // reached.
    const ChildResult r = VarnexSandbox::finish(child, 120000);
    QVERIFY2(r.finished, qPrintable(VarnexSandbox::describe(r)));
    QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));

    const QStringList lines = box.logMessages().filter(QStringLiteral("CLAIMS "));
    // Text for the failure messages: every driver line plus the last 2000 characters of the
    // child's error output, where QML errors may show.
    const QString all = lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.err.right(2000);
    // Returns the rest of the first log line with this key. The blank after the key keeps
    // "after-opening" from matching "after-opening-same". The 8 is "CLAIMS " (7) plus that blank:
    // for "CLAIMS edited M-start" the value starts at 8 + 6 = 14.
    auto value = [&lines](const QString &key) {
        for (const QString &l : lines) {
            const int at = l.indexOf(QStringLiteral("CLAIMS ") + key + QLatin1Char(' '));
            if (at >= 0)
                return l.mid(at + 8 + key.size());
        }
        // A marker instead of an empty text, so a stage that never logged fails its comparison; as
        // a number it converts to 0, below the required count of changes.
        return QStringLiteral("<none>");
    };
    // The driver also logs true when it cannot find the loader, so "false" proves the loader was
    // found, inactive and without an item.
    QCOMPARE(value(QStringLiteral("tool-created-at-start")), QStringLiteral("false"));
    // Every assignment is claimed under its owner's name before the tool exists.
    const QString registry = value(QStringLiteral("registry"));
    // The JSON quotes are part of the match, so the whole registered name has to agree, including
    // the prefix before the alarm's own text.
    QVERIFY2(registry.contains(QStringLiteral("\"报警:水冷\"")), qPrintable(all));
    QVERIFY2(registry.contains(QStringLiteral("\"门灯\"")), qPrintable(all));
    QVERIFY2(registry.contains(QStringLiteral("\"心跳输出\"")), qPrintable(all));
    // One entry per channel, a letter for a free side and a dash for a claimed one. Channels 0 to
    // 2 are free, 3 to 5 have their input taken ("-o"), 6 and 7 their output ("i-"). This ties the
    // claims to channels, which the name checks above do not.
    QVERIFY2(registry.contains(QStringLiteral("\"free\":[\"io\",\"io\",\"io\",\"io\",\"-o\",\"-o\",\"i-\",\"i-\"]")),
             qPrintable(all));
    // Matched as one piece of text, so it depends on the order in which the driver's snapshot
    // lists its fields.
    QVERIFY2(registry.contains(QStringLiteral("\"heartBeat\":6,\"custom\":[7],\"alarms\":[4],\"actions\":[5]")),
             qPrintable(all));
    // 100 ms steps sampled every 50 ms for 4 s: well over a few changes.
    QVERIFY2(value(QStringLiteral("heartbeat-changes")).toInt() >= 4, qPrintable(all));
    // The driver waits up to 5 s for both warnings but logs them separately, so a failure shows
    // which one stayed away.
    QCOMPARE(value(QStringLiteral("emergency-stop")), QStringLiteral("true"));
    QCOMPARE(value(QStringLiteral("alarm-input")), QStringLiteral("true"));
    // The tool, opened later, finds the assignments its own.
    QVERIFY2(value(QStringLiteral("after-opening-same")) == QStringLiteral("true"), qPrintable(all));
    QVERIFY2(value(QStringLiteral("pages-missing")) == QStringLiteral("[]"), qPrintable(all));
    // Read back from the settings object, not from the field. Assigning the text does not emit
    // textEdited, so the driver emits it to act as a typing operator.
    QCOMPARE(value(QStringLiteral("edited")), QStringLiteral("M-start"));
    QCOMPARE(value(QStringLiteral("end")), QStringLiteral("true"));

    // What "保存" stored (and the shutdown save after it).
    const QJsonObject stored = box.readSetup();
    const QJsonObject us = stored.value(QStringLiteral("userSetting")).toObject();
    // Only the driver's edit supplies this value, so it shows that the file was rewritten; the
    // channel numbers below would also match the setup as first written.
    QCOMPARE(us.value(QStringLiteral("machineName")).toString(), QStringLiteral("M-start"));
    QCOMPARE(us.value(QStringLiteral("ioHeartBeat")).toInt(), kHeartBeatOutput);
    QCOMPARE(us.value(QStringLiteral("ioEmergencyStop")).toInt(), kEmergencyStop);
    QCOMPARE(stored.value(QStringLiteral("customOutput")).toArray().at(0).toObject().value(QStringLiteral("gpioPin")).toInt(),
             kCustomOutput);
    // An empty list or a missing key gives 0 through these conversions, not an error, and then
    // fails against 4.
    QCOMPARE(stored.value(QStringLiteral("alarmList")).toObject().value(QStringLiteral("alarmList")).toArray().at(0)
                 .toObject().value(QStringLiteral("portNumber")).toInt(),
             kAlarmInput);
    QCOMPARE(stored.value(QStringLiteral("inputAcitonList")).toObject().value(QStringLiteral("inputAcitonList"))
                 .toArray().at(0).toObject().value(QStringLiteral("portNumber")).toInt(),
             kActionInput);
    QCOMPARE(box.unknownCommands(), QStringList());
}

// The interface lives in the child process, so the test itself needs no GUI application object.
QTEST_GUILESS_MAIN(TestStartClaims)
#include "test_startclaims.moc"
