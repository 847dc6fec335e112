import QtQuick 2.15
import Varnex 1.0

// The right panel: the layers in use with their colours.
Rectangle {
    id: root
    objectName: "mainRight"
    color: "#F7F7F7"
    border.color: "#D0D0D0"

    Column {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4
        Text { text: qsTr("图层"); font.pixelSize: 13; font.bold: true }
        Repeater {
            model: actionDispatch.layerColor.length
            Row {
                spacing: 6
                visible: index > 0 && index < 17
                Rectangle { width: 14; height: 14; color: actionDispatch.layerColor[index]; border.color: "#808080" }
                Text { text: qsTr("图层") + " " + index; font.pixelSize: 12 }
            }
        }
    }
}
