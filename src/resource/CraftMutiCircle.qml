import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "多圈": the selected contours are cut several times round.
KWindow {
    id: root
    objectName: "CraftMutiCircle"
    title: qsTr("多圈")
    // wide enough for the caption and its field in every language
    width: Math.max(300, turns.implicitWidth + 24)
    height: 150

    onOpenWindow: turns.text = String(userSetting.mutiCircle)

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KTextEdit { id: turns; objectName: "turns"; caption: qsTr("请输入切割圈数：") }
        Row {
            spacing: 8
            KButton {
                objectName: "applyButton"
                text: qsTr("确定")
                onClicked: {
                    userSetting.mutiCircle = Number(turns.text)
                    actionDispatch.mutiCircleSelected(true)
                    root.closeWindow()
                }
            }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
