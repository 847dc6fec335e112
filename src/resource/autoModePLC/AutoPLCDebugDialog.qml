import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The automation debug window: the program's steps with the current one
// highlighted, single step, the pause before each step and stop.
KWindow {
    id: root
    objectName: "AutoPLCDebugDialog"
    title: qsTr("调试界面")
    width: 600
    height: 400

    property int shown: 0
    readonly property var program: shown === 1 ? autoPlc2 : autoPlc
    readonly property bool anyDebug: autoPlc.dbgIsRunning || autoPlc2.dbgIsRunning

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6

        TabBar {
            enabled: !(root.anyDebug && cutter.isRunning)
            currentIndex: root.shown
            TabButton { text: qsTr("Y1轴"); onClicked: root.shown = 0 }
            TabButton { text: qsTr("Y2轴"); onClicked: root.shown = 1 }
        }

        ListView {
            id: steps
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.program
            delegate: Rectangle {
                width: steps.width
                height: 20
                color: index === root.program.dbgCurrentIndex ? "#CCE8FF" : "transparent"
                Row {
                    spacing: 4
                    Rectangle {
                        width: 28; height: 18; color: "lightblue"
                        Text { anchors.centerIn: parent; text: index }
                    }
                    Text {
                        text: (deepth < 20 ? "    ".repeat(Math.max(0, deepth)) : "")
                              + (userName !== "" ? userName : name) + showParam
                        color: userName !== "" ? "blue" : "black"
                    }
                }
            }
        }

        RowLayout {
            enabled: root.program.dbgIsRunning || !cutter.isRunning
            Button {
                id: singleStep
                text: qsTr("     单步")
                enabled: !root.program.dbgIsRunning
                onClicked: root.program.dbgIsSingleStep = !root.program.dbgIsSingleStep
                Rectangle {
                    width: 10; height: 10; radius: 5
                    x: 6; anchors.verticalCenter: parent.verticalCenter
                    color: root.program.dbgIsSingleStep ? "green" : "grey"
                }
            }
            Button {
                objectName: "dbgStart"
                text: root.program.dbgIsRunning ? qsTr("单步") : qsTr("调试")
                enabled: !root.program.dbgIsRunning
                         || (root.program.dbgIsSingleStep && !root.program.dbgStepIsRunning)
                onClicked: {
                    if (root.program.dbgIsRunning)
                        root.program.dbgIsContinue = true
                    else
                        root.program.dbgSyncDoAction()
                }
            }
            Button { objectName: "dbgStop"; text: qsTr("停止"); onClicked: root.program.dbgIsStop = true }
            Label { text: qsTr("间隔：") }
            TextField {
                Layout.preferredWidth: 60
                enabled: !root.program.dbgIsRunning
                text: root.program.dbgStepTime
                validator: IntValidator { bottom: 0; top: 600000 }
                onEditingFinished: root.program.dbgStepTime = parseInt(text)
            }
        }
        RowLayout {
            Label { text: qsTr("当前执行名字: ") }
            TextField { Layout.fillWidth: true; readOnly: true; text: root.program.currentDoActionName }
        }
    }

    // A debug stop also stops the machine; a change of the automatic mode's
    // stop flag stops both debug runs.
    Connections {
        target: autoPlc
        function onDbgIsStopChanged() { if (autoPlc.dbgIsStop) cutterDispatch.stop() }
    }
    Connections {
        target: autoPlc2
        function onDbgIsStopChanged() { if (autoPlc2.dbgIsStop) cutterDispatch.stop() }
    }
    Connections {
        target: userSetting
        function onAutoModeIsStopedChanged() {
            autoPlc.dbgIsStop = true
            autoPlc2.dbgIsStop = true
        }
    }
}
