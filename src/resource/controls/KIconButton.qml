import QtQuick 2.15
import QtQuick.Controls 2.15

// A KButton with a 16 by 16 icon before its text.
KButton {
    id: control
    property string iconName: ""

    contentItem: Row {
        spacing: 4
        anchors.centerIn: parent
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            visible: control.iconName !== ""
            source: control.iconName !== "" ? "qrc:/src/resource/pic/icon/" + control.iconName + "_16x16.png" : ""
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.fontColor
        }
    }
}
