import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// Follows a nesting job: start and stop, the running time, the picture of
// the sheet being filled and the progress.
KWindow {
    id: root
    objectName: "NestDebugDialog"
    title: qsTr("排样调试窗口")
    width: 800
    height: 640

    property real elapsedSeconds: 0
    readonly property bool running: nestProcess.isRunning

    function roundSeconds(v) {
        return (typeof mainWindow !== "undefined" && mainWindow) ? mainWindow.round(v) : Math.round(v * 1000) / 1000
    }

    Timer {
        id: clock
        objectName: "nestClock"
        interval: 100
        repeat: true
        running: root.running
        onTriggered: root.elapsedSeconds += 0.1
    }
    Connections {
        target: nestProcess
        function onIsRunningChanged() {
            if (nestProcess.isRunning)
                root.elapsedSeconds = 0
        }
    }

    Column {
        id: left
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        width: 230
        spacing: 12
        KButton {
            objectName: "debugStart"
            width: 120
            text: qsTr("排样开始")
            enabled: !root.running
            onClicked: nestProcess.startCompute()
        }
        KButton {
            objectName: "debugStop"
            width: 120
            text: qsTr("排样停止")
            enabled: root.running
            onClicked: nestProcess.setStoped(true)
        }
        Text {
            objectName: "debugElapsed"
            color: "red"
            font.pixelSize: 14
            text: qsTr("累计耗时：") + root.roundSeconds(root.elapsedSeconds) + "s"
        }
    }

    Column {
        anchors.left: left.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        Rectangle {
            width: 500
            height: 500
            color: "white"
            border.color: "#D0D0D0"
            Repeater {
                model: nestProcess.nestImages
                delegate: NestPicture {
                    objectName: "debugPicture"
                    pixels: 500
                    digits: modelData
                }
            }
        }
        CheckBox {
            objectName: "debugShowImage"
            text: qsTr("是否显示排样过程")
            checked: nestManager.isShowImage
            onToggled: nestManager.isShowImage = checked
        }
        Row {
            spacing: 8
            Text { text: qsTr("排样进度："); anchors.verticalCenter: parent.verticalCenter }
            ProgressBar {
                objectName: "debugProgress"
                width: 340
                from: 0
                to: 1
                value: nestProcess.progress
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "debugProgressText"
                text: (nestProcess.progress * 100).toFixed(2) + "％"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
