import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The status bar: the mouse position and the selection summary, or the
// progress of a running command; on the right the head's machine position,
// the card's command line and the system reconnect.
Rectangle {
    id: root
    objectName: "mainStatusBar"
    color: "#E8E8E8"

    readonly property real progressRatio: actionDispatch.allProgress !== 0
                                          ? actionDispatch.currentProgress / actionDispatch.allProgress : 0

    // The mouse position and the selection summary keep to the room the
    // right-hand row leaves them; a long summary is cut short with an ellipsis.
    Row {
        id: infoRow
        objectName: "statusInfoRow"
        anchors.left: parent.left
        anchors.right: rightRow.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 20
        clip: true
        visible: !actionDispatch.isEnableActionProgress
        Text {
            id: mouseInfo
            objectName: "mouseInfo"
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: "X: " + actionDispatch.worldMousePosition.x.toFixed(3) + "  Y: "
                  + actionDispatch.worldMousePosition.y.toFixed(3)
        }
        // The unit scale of the drawing just opened (inches, metres ...).
        Text {
            id: unitsInfo
            objectName: "drawingUnitsInfo"
            anchors.verticalCenter: parent.verticalCenter
            visible: text.length > 0
            font.pixelSize: 12
            text: actionDispatch.drawingUnitsInfo
        }
        Text {
            objectName: "selectInfo"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, infoRow.width - mouseInfo.width - infoRow.spacing
                               - (unitsInfo.visible ? unitsInfo.width + infoRow.spacing : 0))
            elide: Text.ElideRight
            font.pixelSize: 12
            text: actionDispatch.selectEntitysInfo
        }
    }

    Row {
        id: rightRow
        objectName: "statusRightRow"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        // The level of operator mode; a click switches it with the
        // administrator password.
        Text {
            objectName: "adminLevel"
            anchors.verticalCenter: parent.verticalCenter
            visible: userSetting.isUseAdminMode
            font.pixelSize: 12
            font.underline: true
            color: "#0078D4"
            text: userSetting.currentAdminMode === 0 ? qsTr("操作员") : qsTr("管理员")
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    var d = mainWindow.dialog("LowPasswordDialog")
                    if (d)
                        d.ask()
                }
            }
        }
        Text {
            objectName: "headPosition"
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: qsTr("机床坐标") + "  X: " + motionManager.currentX.toFixed(3) + "  Y: " + motionManager.currentY.toFixed(3)
        }
        // The card's command line: a command and its answer, both logged.
        ComboBox {
            id: cardCommand
            objectName: "cardCommand"
            anchors.verticalCenter: parent.verticalCenter
            width: 160
            height: 24
            editable: true
            font.pixelSize: 12
            model: ["ver"]
            onAccepted: cardSend.send()
        }
        KButton {
            id: cardSend
            objectName: "cardSend"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("发送")
            function send() {
                var command = cardCommand.editText.trim()
                if (command.length > 0)
                    cardAnswer.text = motionManager.getMccResponse(command)
            }
            onClicked: send()
        }
        Text {
            id: cardAnswer
            objectName: "cardAnswer"
            anchors.verticalCenter: parent.verticalCenter
            width: 180
            elide: Text.ElideRight
            font.pixelSize: 12
        }
        KButton {
            objectName: "debugToolButton"
            enabled: !mainWindow.notAllowOperate
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("调机工具")
            onClicked: {
                var d = mainWindow.dialog("MccDebugTool")
                if (d)
                    d.openWindow()
            }
        }
        KButton {
            objectName: "ioStatusButton"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("IO状态")
            onClicked: {
                var d = mainWindow.dialog("StatusIODialog")
                if (d)
                    d.openWindow()
            }
        }
        KButton {
            objectName: "configDialogButton"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("系统设置")
            // the configuration tool only behind the root password
            onClicked: userSetting.askRootPassword(function() {
                var d = mainWindow.dialog("ConfigDialog")
                if (d)
                    d.openWindow()
            })
        }
        KButton {
            objectName: "systemReconnect"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("系统重连")
            enabled: !motionManager.connectState && !(cutter && cutter.isRunning)
            onClicked: {
                motionManager.boradReConnect()
                motionManager.activation()
                heightController.reconnect()
            }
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
