import QtQuick 2.15
import QtQuick.Window 2.15
import Varnex 1.0
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The window-modal progress window of long commands.
Window {
    id: root
    objectName: "progressWindow"
    width: 400
    height: 200
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    modality: Qt.WindowModal
    title: actionDispatch.progressDialogTitle
    visible: actionDispatch.isProcessDialogShow
    color: userSetting.normalBkColor

    readonly property real ratio: actionDispatch.progressDialogRatio
    readonly property string timeLine: MainLogic.progressTimeLine(actionDispatch.isEnableActionProgress, ratio,
                                                                  actionDispatch.progressStartTime,
                                                                  actionDispatch.progressCurTime)

    Column {
        anchors.centerIn: parent
        spacing: 14
        width: parent.width * 0.9
        Rectangle {
            id: frame
            width: parent.width
            height: 24
            border.color: "#C9C9C9"
            Rectangle {
                objectName: "progressBar"
                x: 1
                y: 1
                height: parent.height - 2
                width: Math.max(0, Math.min(1, root.ratio)) * frame.width * 0.9
                color: "#0078D4"
            }
            Text {
                objectName: "percentText"
                anchors.centerIn: parent
                text: MainLogic.percentText(root.ratio)
                font.pixelSize: 12
            }
        }
        Text {
            objectName: "timeLine"
            visible: text !== ""
            text: root.timeLine
            font.pixelSize: 12
        }
        KButton {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !actionDispatch.isEnableActionProgress
            text: qsTr("取消")
            onClicked: actionDispatch.isProcessDialogShow = false
        }
    }
}
