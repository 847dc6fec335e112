import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The double-platform console: platform choice, start and stop of the
// production and where each platform stands. It is shown while
// isEnableDoublePlace is set and cannot be closed.
KWindow {
    id: root
    objectName: "DoublePlatFormDialog"
    title: qsTr("双Y轴控制台")
    width: 380
    height: 470
    flags: Qt.Tool | Qt.WindowTitleHint

    readonly property bool running: cutter.isRunning
    readonly property bool modeOn: userSetting.isDoublePlatformMode
    readonly property var rows: [qsTr("工作点"), qsTr("上料点"), qsTr("下料点"), qsTr("其他")]

    // A close request leaves the console open; the setting hides it.
    readonly property bool refusesClose: true
    onClosing: close.accepted = false

    function selectPlatform(index) {
        userSetting.currentPlatformIndex = index
        motionManager.axisPosChanged()
        if (index === 0)
            actionDispatch.doublePlatformSelectCoord(userSetting.platformAFilePath, userSetting.platformACsType)
        else
            actionDispatch.doublePlatformSelectCoord(userSetting.platformBFilePath, userSetting.platformBCsType)
    }
    // The row a platform state highlights: 0 work, 1 load, 2 unload, other.
    function rowOf(state) { return state >= 0 && state <= 2 ? state : 3 }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        RowLayout {
            spacing: 6
            Text { text: qsTr("双Y控制台"); font.pixelSize: 14; font.bold: true; Layout.fillWidth: true }
            Rectangle {
                objectName: "autoLabel"
                width: 40; height: 20
                color: root.modeOn ? "#40C040" : "#C0C0C0"
                Text { anchors.centerIn: parent; text: qsTr("自动"); font.pixelSize: 12 }
            }
        }
        RowLayout {
            spacing: 6
            KButton {
                objectName: "platformDebug"; text: qsTr("调试"); enabled: !root.running
                onClicked: { var d = mainWindow.dialog("doublePlatform/DoublePlatFormDebug"); if (d) d.openWindow() }
            }
            KButton {
                objectName: "stationParams"; text: qsTr("参数"); enabled: !root.running
                onClicked: { var d = mainWindow.dialog("doublePlatform/DoublePlatFormSelectFileDialog"); if (d) d.openWindow() }
            }
        }
        KGroupBox {
            title: qsTr("控制")
            Layout.fillWidth: true
            RowLayout {
                spacing: 6
                KButton {
                    objectName: "platformA"; text: qsTr("平台A"); enabled: !root.running
                    fontColor: userSetting.currentPlatformIndex === 0 ? "#0078D4" : "black"
                    boderColor: userSetting.currentPlatformIndex === 0 ? "#0078D4" : "#C9C9C9"
                    Layout.preferredWidth: 60
                    onClicked: root.selectPlatform(0)
                }
                KButton {
                    objectName: "platformB"; text: qsTr("平台B"); enabled: !root.running
                    fontColor: userSetting.currentPlatformIndex !== 0 ? "#0078D4" : "black"
                    boderColor: userSetting.currentPlatformIndex !== 0 ? "#0078D4" : "#C9C9C9"
                    Layout.preferredWidth: 60
                    onClicked: root.selectPlatform(1)
                }
                KButton {
                    objectName: "startButton"; text: qsTr("启动(自动)")
                    enabled: !root.running && !root.modeOn
                    onClicked: cutter.enterDoublePlatformMode()
                }
                KButton {
                    objectName: "stopButton"; text: qsTr("停止")
                    enabled: root.modeOn
                    onClicked: cutter.stop()
                }
            }
        }
        KGroupBox {
            title: qsTr("状态")
            Layout.fillWidth: true
            Row {
                spacing: 20
                Repeater {
                    model: 2
                    Column {
                        spacing: 2
                        readonly property int platform: index
                        readonly property int active: root.rowOf(index === 0 ? userSetting.currentPlatformAState
                                                                             : userSetting.currentPlatformBState)
                        Text { text: index === 0 ? qsTr("平台A") : qsTr("平台B"); font.pixelSize: 12; font.bold: true }
                        Repeater {
                            model: root.rows
                            Rectangle {
                                objectName: "state" + (parent.platform === 0 ? "A" : "B") + index
                                width: 70; height: 18
                                color: index === parent.active ? "#40C040" : "transparent"
                                Text { anchors.centerIn: parent; text: modelData; font.pixelSize: 12 }
                            }
                        }
                    }
                }
            }
        }
        KGroupBox {
            title: qsTr("轴信息")
            Layout.fillWidth: true
            AxisInfoArea {}
        }
    }
}
