import QtQuick 2.15
import Varnex 1.0

KWindow {
    id: root
    objectName: "HeightControllerDialog"
    title: heightController.ConnTimeOut > 0 ? qsTr("调高器(已连接)") : qsTr("调高器(未连接)")

    // The outcome of the last firmware download, as shown.
    property string firmwareText: ""

    // Downloads firmware only while the controller answers completely.
    function updateFirmware() {
        if (!heightController.connectState) {
            firmwareText = qsTr("调高器尚未连接")
            return
        }
        firmwareText = heightController.updateFirmware() ? qsTr("刷新成功") : qsTr("刷新失败")
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        KButton {
            objectName: "firmwareButton"
            text: qsTr("固件刷新")
            onClicked: root.updateFirmware()
        }
        Text {
            objectName: "firmwareResult"
            text: root.firmwareText
            font.pixelSize: root.fontPixelSize
        }
    }
}
