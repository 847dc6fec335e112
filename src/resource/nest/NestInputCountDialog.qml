import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// Adds the selected contours to the part list with a typed count.
KWindow {
    id: root
    objectName: "NestInputCountDialog"
    title: qsTr("请输入零件个数")
    width: 300
    height: 230
    modality: Qt.WindowModal
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint

    function confirm() {
        var n = parseInt(countEdit.text)
        if (isNaN(n) || n < 1)
            return
        nestComponmentModel.add(n)
        nestManager.currentNestModelIndex = 0
        nestManager.isNestState = true
        closeWindow()
    }

    Column {
        anchors.centerIn: parent
        spacing: 20
        Row {
            spacing: 8
            Text { text: qsTr("零件个数"); anchors.verticalCenter: parent.verticalCenter }
            TextField {
                id: countEdit
                objectName: "countEdit"
                width: 120
                text: "100"
                validator: IntValidator { bottom: 1; top: 1000000 }
            }
        }
        Row {
            spacing: 20
            KButton { objectName: "countOk"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "countCancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
