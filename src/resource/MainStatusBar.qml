import QtQuick 2.15
import Varnex 1.0
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The status bar: the mouse position and the selection summary, or the
// progress of a running command.
Rectangle {
    id: root
    objectName: "mainStatusBar"
    color: "#E8E8E8"

    readonly property real progressRatio: actionDispatch.allProgress !== 0
                                          ? actionDispatch.currentProgress / actionDispatch.allProgress : 0

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        spacing: 20
        visible: !actionDispatch.isEnableActionProgress
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: "X: " + actionDispatch.worldMousePosition.x.toFixed(3) + "  Y: "
                  + actionDispatch.worldMousePosition.y.toFixed(3)
        }
        Text {
            objectName: "selectInfo"
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: actionDispatch.selectEntitysInfo
        }
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        spacing: 8
        visible: actionDispatch.isEnableActionProgress
        Text { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 12; text: qsTr("操作进度： ") }
        Rectangle {
            id: bar
            anchors.verticalCenter: parent.verticalCenter
            width: 300
            height: 16
            border.color: "#C9C9C9"
            Rectangle {
                height: parent.height
                width: parent.width * (isFinite(root.progressRatio) ? Math.max(0, Math.min(1, root.progressRatio)) : 0)
                color: "#0078D4"
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: MainLogic.percentText(root.progressRatio)
        }
    }
}
