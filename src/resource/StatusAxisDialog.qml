import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "运动轴": every axis of the machine with its motor number and the lamps of
// its status word; a lamp is red while its bit is set.
KWindow {
    id: root
    objectName: "StatusAxisDialog"
    title: qsTr("运动轴")
    width: 640
    height: 360

    readonly property var columns: [
        { text: qsTr("正限位"), bit: 0 }, { text: qsTr("负限位"), bit: 1 }, { text: qsTr("原点"), bit: 12 },
        { text: qsTr("已回零"), bit: 2 }, { text: qsTr("闭环"), bit: 3 }, { text: qsTr("到位"), bit: 4 },
        { text: qsTr("使能"), bit: 5 }, { text: qsTr("报警"), bit: 10 }
    ]
    // The rows: label, motor number, whether shown and whether in use.
    readonly property var rows: [
        { name: "X", label: qsTr("X轴 "), motor: userSetting.xAxisMainMoterNum, shown: true, used: true },
        { name: "Y1", label: qsTr("Y1轴 "), motor: userSetting.yAxisMainMoterNum, shown: true, used: true },
        { name: "Y2", label: qsTr("Y2轴 "), motor: userSetting.yAxisSlaveMoterNum, shown: true, used: true },
        { name: "Z", label: qsTr("Z轴 "), motor: userSetting.zAxisMainMoterNum, shown: true,
          used: userSetting.enableGlobleFocus },
        { name: "W", label: qsTr("W轴 "), motor: userSetting.wAxisMainMoterNum, shown: userSetting.isCutCube,
          used: true },
        { name: "P2X", label: qsTr("P2-X轴 "), motor: userSetting.xPlatformAxisMainMoterNum,
          shown: userSetting.xPlatformAxisMainMoterNum !== -1, used: true },
        { name: "P2Y1", label: qsTr("P2-Y1轴 "), motor: userSetting.yPlatformAxisMainMoterNum,
          shown: userSetting.yPlatformAxisMainMoterNum !== -1, used: true },
        { name: "P2Y2", label: qsTr("P2-Y2轴 "), motor: userSetting.yPlatformAxisSlaveMoterNum,
          shown: userSetting.yPlatformAxisSlaveMoterNum !== -1, used: true },
        { name: "P2Z", label: qsTr("P2-Z轴 "), motor: userSetting.zPlatformAxisMainMoterNum,
          shown: userSetting.zPlatformAxisMainMoterNum !== -1, used: true },
        { name: "CHC", label: qsTr("调高器 "), motor: userSetting.heightControllerMoterNum, shown: true, used: true }
    ]

    function rowText(row) {
        return row.label + (row.used ? row.motor + qsTr("号轴") : qsTr("未启用"))
    }
    function lit(motor, bit) {
        var s = motionManager.motorState
        return motor > 0 && motor < s.length && (s[motor] & (1 << bit)) !== 0
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4
        Row {
            spacing: 0
            Item { width: 130; height: 20 }
            Repeater {
                model: root.columns
                delegate: Text { width: 56; text: modelData.text; font.pixelSize: 12; horizontalAlignment: Text.AlignHCenter }
            }
        }
        Repeater {
            model: root.rows
            delegate: Row {
                objectName: "row" + modelData.name
                visible: modelData.shown
                spacing: 0
                readonly property var row: modelData
                property alias label: labelText.text
                Text { id: labelText; width: 130; text: root.rowText(modelData); font.pixelSize: 12 }
                Repeater {
                    model: root.columns
                    delegate: Item {
                        width: 56
                        height: 20
                        objectName: "lamp" + index
                        readonly property bool lit: parent.row.used && root.lit(parent.row.motor, modelData.bit)
                        Rectangle {
                            anchors.centerIn: parent
                            width: 14; height: 14; radius: 7
                            color: parent.lit ? "#E03030" : "#B0B0B0"
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
