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
        // Our genetic run: the window then shows its populations.
        CheckBox {
            objectName: "debugGenetic"
            text: qsTr("遗传排样")
            checked: nestManager.debugType === 1
            onToggled: nestManager.debugType = checked ? 1 : 0
        }
        KButton {
            objectName: "geneticStart"
            visible: nestManager.debugType === 1
            width: 120
            text: qsTr("遗传排样开始")
            enabled: !NestGA.isRunning && !root.running
            onClicked: NestGA.start()
        }
        KButton {
            objectName: "geneticStop"
            visible: nestManager.debugType === 1
            width: 120
            text: qsTr("遗传排样停止")
            enabled: NestGA.isRunning
            onClicked: NestGA.stop()
        }
    }

    Column {
        objectName: "populationView"
        visible: nestManager.debugType === 1
        anchors.left: left.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        Text {
            objectName: "populationIteration"
            font.pixelSize: 14
            text: qsTr("种群迭代次：") + NestGA.iteration
        }
        ListView {
            id: populationList
            objectName: "populationList"
            width: 520
            height: 560
            clip: true
            spacing: 4
            model: NestGA.populationList
            delegate: Rectangle {
                width: populationList.width
                height: 78
                border.color: "#D0D0D0"
                Row {
                    x: 4
                    y: 4
                    spacing: 10
                    NestPicture { pixels: 70; digits: modelData.image }
                    Column {
                        spacing: 4
                        Text { text: modelData.number; font.pixelSize: 14 }
                        ProgressBar { width: 200; from: 0; to: 1; value: modelData.progress }
                        Text { text: qsTr("适应度：") + Number(modelData.fitness).toFixed(2) }
                        Text { text: qsTr("个数：") + modelData.placed + "/" + modelData.total }
                    }
                    KButton {
                        objectName: "populationMenuButton"
                        text: "…"
                        width: 30
                        onClicked: populationMenu.popup()
                    }
                }
                KMenu {
                    id: populationMenu
                    KMenuItem { text: qsTr("应用该种群"); onTriggered: nestManager.applyPopulation(index) }
                    KMenuItem { text: qsTr("调试该种群"); onTriggered: nestManager.setDebugPopulation(index) }
                }
            }
        }
    }

    Column {
        visible: nestManager.debugType !== 1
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
