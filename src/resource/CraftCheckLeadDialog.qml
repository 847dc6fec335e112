import QtQuick 2.15
import Varnex 1.0

// The lead check: every lead of the drawing is checked against the parts
// around it; the options say how a colliding lead may be repaired.
KWindow {
    id: root
    objectName: "CraftCheckLeadDialog"
    title: qsTr("引线检查")
    width: 360
    height: 150

    // Runs the check with the options as set.
    function accept() {
        root.closeWindow()
        drawingView.notifyDrawInfo(qsTr("命令：引线检查"))
        actionDispatch.checkLeadwire()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        KGroupBox {
            width: parent.width
            title: qsTr("修复方式")
            Row {
                spacing: 16
                KCheckBox {
                    objectName: "changePosBox"
                    text: qsTr("修改位置")
                    checked: userSetting.leadwireChangePos
                    onToggled: userSetting.leadwireChangePos = checked
                }
                KCheckBox {
                    objectName: "changeSizeBox"
                    text: qsTr("修改长度")
                    checked: userSetting.leadwireChangeSize
                    onToggled: userSetting.leadwireChangeSize = checked
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            KButton { objectName: "checkLeadOk"; text: qsTr("确定"); onClicked: root.accept() }
            KButton { text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
