import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The double-interpolation console: the automation program in use, the
// platform choice, start and stop of the production and the step each
// platform's program runs. It is shown while enableDoubleInterp is set and
// cannot be closed.
KWindow {
    id: root
    objectName: "DoubleInterpDialog"
    title: qsTr("双Y轴控制台")
    width: 380
    height: 460
    flags: Qt.Tool | Qt.WindowTitleHint

    readonly property bool running: cutter.isRunning
    readonly property bool modeOn: userSetting.isDoubleInterpMode

    // A close request leaves the console open; the setting hides it.
    readonly property bool refusesClose: true
    onClosing: close.accepted = false

    function selectPlatform(index) {
        userSetting.currentPlatformIndex = index
        motionManager.axisPosChanged()
        actionDispatch.doubleInterpSelectCoord(false)
    }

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
            KComboBox {
                objectName: "programBox"
                boxWidth: 120
                enabled: !root.running
                model: (autoPlcManager.names || []).map(function (name) { return KShownText.text(name) })
                currentIndex: autoPlcManager.currentUsedIndex
                onActivated: {
                    autoPlcManager.currentPLCToManager(autoPlcManager.currentUsedIndex)
                    autoPlcManager.manageToCurrentPLC(index)
                }
            }
            KButton {
                objectName: "plcEdit"; text: qsTr("PLC编辑"); enabled: !root.running
                onClicked: { var d = mainWindow.dialog("autoModePLC/AutoPLCDialog"); if (d) d.openWindow() }
            }
        }
        RowLayout {
            spacing: 6
            KButton {
                objectName: "plcDebug"; text: qsTr("调试")
                onClicked: { var d = mainWindow.dialog("autoModePLC/AutoPLCDebugDialog"); if (d) d.openWindow() }
            }
            KButton {
                objectName: "stationParams"; text: qsTr("参数"); enabled: !root.running
                onClicked: { var d = mainWindow.dialog("doublePlatform/DoubleInterpSelectFileDialog"); if (d) d.openWindow() }
            }
        }
        KGroupBox {
            title: qsTr("控制")
            Layout.fillWidth: true
            RowLayout {
                spacing: 6
                KButton {
                    objectName: "y1Button"; text: "Y1"; enabled: !root.running
                    Layout.preferredWidth: 44; fontColor: userSetting.currentPlatformIndex === 0 ? "#0078D4" : "black"
                    boderColor: userSetting.currentPlatformIndex === 0 ? "#0078D4" : "#C9C9C9"
                    onClicked: root.selectPlatform(0)
                }
                KButton {
                    objectName: "y2Button"; text: "Y2"; enabled: !root.running
                    Layout.preferredWidth: 44; fontColor: userSetting.currentPlatformIndex !== 0 ? "#0078D4" : "black"
                    boderColor: userSetting.currentPlatformIndex !== 0 ? "#0078D4" : "#C9C9C9"
                    onClicked: root.selectPlatform(1)
                }
                KButton {
                    objectName: "startButton"; text: qsTr("启动(自动)")
                    enabled: !root.running && !root.modeOn
                    onClicked: cutter.enterDoubleInterpMode()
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
            ColumnLayout {
                spacing: 2
                Text { text: qsTr("正在执行的自动化流程"); font.pixelSize: 12 }
                Text { objectName: "stepA"; text: "A: " + autoPlc.currentDoActionName; font.pixelSize: 12 }
                Text { objectName: "stepB"; text: "B: " + autoPlc2.currentDoActionName; font.pixelSize: 12 }
            }
        }
        KGroupBox {
            title: qsTr("轴信息")
            Layout.fillWidth: true
            AxisInfoArea {}
        }
    }
}
