import QtQuick 2.15
import QtQuick.Window 2.15
import Varnex 1.0

// A modal message of the window with one OK button.
KWindow {
    id: root
    objectName: "mainMessage"
    width: 360
    height: 150
    modality: Qt.ApplicationModal
    property alias text: body.text

    function showMessage(caption, message) {
        root.title = caption
        body.text = message
        root.openWindow()
    }

    Text {
        id: body
        objectName: "messageText"
        anchors.centerIn: parent
        width: parent.width - 40
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
    }
    KButton {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("确定")
        onClicked: root.closeWindow()
    }
}
