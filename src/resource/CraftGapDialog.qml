import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "缺口": the ending of the selected contours, by the length below.
KWindow {
    id: root
    objectName: "CraftGapDialog"
    title: qsTr("缺口")
    width: 300
    height: 150

    onOpenWindow: value.text = String(userSetting.overCutValue)

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KTextEdit { id: value; objectName: "value"; caption: qsTr("长度："); unit: "mm" }
        Row {
            spacing: 8
            KButton {
                objectName: "applyButton"
                text: qsTr("确定")
                onClicked: {
                    userSetting.overCutValue = Number(value.text)
                    actionDispatch.overCutSelected(true, true)
                    root.closeWindow()
                }
            }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
