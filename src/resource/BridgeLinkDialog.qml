import QtQuick 2.15
import Varnex 1.0

// "桥接": the width of the bridge; on "确定" the canvas waits for the line
// the bridge follows (start point, then end point), "取消" leaves it.
KWindow {
    id: root
    objectName: "BridgeLinkDialog"
    title: qsTr("桥接")
    width: 300
    height: 140

    onOpenWindow: widthEdit.text = String(userSetting.bridgeLinklength)

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KTextEdit { id: widthEdit; objectName: "bridgeWidth"; caption: qsTr("桥接宽度"); unit: "mm" }
        Row {
            spacing: 8
            KButton {
                objectName: "okButton"
                text: qsTr("确定")
                onClicked: {
                    userSetting.bridgeLinklength = Number(widthEdit.text)
                    viewDispatch.currentOperation = "bridgeLink"
                    root.closeWindow()
                }
            }
            KButton {
                objectName: "cancelButton"
                text: qsTr("取消")
                onClicked: {
                    actionDispatch.reset()
                    root.closeWindow()
                }
            }
        }
    }
}
