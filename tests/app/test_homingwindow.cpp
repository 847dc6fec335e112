// The real program on a simulated machine with switches: "全部回原点" of the
// window's 回零 menu homes every axis on the card, the not-homed warning
// stands until the homing has ended and is gone after it. A fresh start with
// the default settings on the card's own machine (no environment) homes too.

#include "vxsandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

namespace {

// X on motor 1, the gantry Y on motors 2 and 3, origin switches on the
// negative side with long cams (40 mm), so a poll held up by a loaded
// machine still finds the axis on its switch.
const char *kMachine =
    "motor1.origin=-21;motor1.originwindow=20;motor1.neglimit=-45;motor1.poslimit=400;motor1.enabled=1;"
    "motor2.origin=-22;motor2.originwindow=20;motor2.neglimit=-46;motor2.poslimit=400;motor2.enabled=1;"
    "motor3.neglimit=-46;motor3.poslimit=400;motor3.enabled=1;motor4.enabled=1";

// Opens the program's window, presses "全部回原点" once the card answers (at
// once or some time later) and
// notes in the run log whether the not-homed warning stood before, during
// and after the homing.
const char *kDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property var win: null
    property bool pressed: false
    property bool warnedWhileHoming: true
    property double connectedAt: 0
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
    function standing() { return !warningManager.allowAction(4, false) }
    Component.onCompleted: {
        var c = Qt.createComponent("qrc:/main.qml")
        win = c.createObject(null)
    }
    Connections {
        target: cutter
        function onHomingEnded(ok) {
            console.info("HOMING ended " + ok + " warned-while-homing " + driver.warnedWhileHoming
                         + " warning-after " + driver.standing() + " homed " + userSetting.isReturnHome)
            Qt.quit()
        }
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (driver.pressed) {
                if (motionManager.homing && !driver.standing())
                    driver.warnedWhileHoming = false
                return
            }
            if (!driver.win || !motionManager.connectState)
                return
            // pressed at once, or after the card's start-up has switched the
            // drives on (about three seconds after it connects)
            if (driver.connectedAt === 0)
                driver.connectedAt = Date.now()
            if (Date.now() - driver.connectedAt < PRESS_AFTER_MS)
                return
            // the top area's menus are created when first opened
            var loader = driver.find(driver.win.contentItem, "homeMenuLoader")
            var item = loader ? driver.find(loader.menu(), "menuHomeAll") : null
            if (!item)
                return
            console.info("HOMING pressed, warning-before " + driver.standing())
            driver.pressed = true
            item.triggered()
        }
    }
}
)";

} // namespace

class TestHomingWindow : public QObject
{
    Q_OBJECT

private slots:
    void homeAllFromTheMenu_data();
    void homeAllFromTheMenu();
};

void TestHomingWindow::homeAllFromTheMenu_data()
{
    QTest::addColumn<bool>("ownMachine"); // the machine of kMachine, homing to the negative side
    QTest::addColumn<int>("pressAfterMs"); // from the card's first answer
    QTest::newRow("the card's own machine, default settings") << false << 5000;
    QTest::newRow("switches on the negative side") << true << 5000;
    // while the start-up still switches the drives on
    QTest::newRow("pressed as soon as the card answers") << true << 0;
}

void TestHomingWindow::homeAllFromTheMenu()
{
    QFETCH(bool, ownMachine);
    QFETCH(int, pressAfterMs);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = VarnexSandbox::quietSettings();
    if (ownMachine) {
        settings.insert(QStringLiteral("isCheckReturnHome"), true);
        settings.insert(QStringLiteral("xAxisUpperDir"), 1);
        settings.insert(QStringLiteral("yAxisUpperDir"), 1);
        settings.insert(QStringLiteral("yAxisIsTwoDrive"), true);
        settings.insert(QStringLiteral("enableGlobleFocus"), false);
    }
    QVERIFY(box.writeSettings(settings));
    const QString file = QDir(box.root()).filePath(QStringLiteral("driver.qml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kDriver).replace("PRESS_AFTER_MS", QByteArray::number(pressAfterMs)));
    f.close();
    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), file);
    if (ownMachine)
        env.insert(QStringLiteral("MOTCARD_SIM_MACHINE"), QString::fromLatin1(kMachine));
    else
        env.remove(QStringLiteral("MOTCARD_SIM_MACHINE"));
    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    const ChildResult r = VarnexSandbox::finish(child, 240000);
    QVERIFY2(r.finished, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    const QStringList lines = log.filter(QStringLiteral("HOMING"));
    QVERIFY2(lines.size() == 2, qPrintable(log.join('\n') + "\n" + r.err));
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("warning-before true")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("HOMING ended true warned-while-homing true warning-after false homed true")),
             qPrintable(lines.at(1) + "\n" + log.filter(QStringLiteral("回零")).join('\n')));

    const QStringList card = VarnexSandbox::withoutPolls(box.cardLog());
    for (const char *zero : {"#1hmz", "#2hmz", "#3hmz"})
        QVERIFY2(card.contains(QString::fromLatin1(zero)), zero);
    // the search went to the home side and the back-off came away from it
    for (const char *axis : {"1", "2"}) {
        const QString motor = QString::fromLatin1(axis);
        QVERIFY2(card.contains("#" + motor + (ownMachine ? "j-" : "j+")), qPrintable(card.join(' ')));
        QVERIFY2(!card.filter(QRegularExpression("^#" + motor + (ownMachine ? "j:\\+" : "j:-"))).isEmpty(),
                 qPrintable(card.join(' ')));
    }
    QCOMPARE(box.unknownCommands(), QStringList());
}

QTEST_GUILESS_MAIN(TestHomingWindow)
#include "test_homingwindow.moc"
