import QtQuick 2.15
import QtQuick.Controls 2.15

// A tool button of the top area: a 32 by 32 icon above its text.
Button {
    id: control
    implicitWidth: Math.max(48, label.implicitWidth + 8)
    implicitHeight: 64
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    opacity: enabled ? 1.0 : 0.3
    property string iconName: ""

    contentItem: Column {
        spacing: 2
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            visible: control.iconName !== ""
            source: control.iconName !== "" ? "qrc:/src/resource/pic/icon/" + control.iconName + "_32x32.png" : ""
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            text: control.text
            font.pixelSize: 12
        }
    }
    background: Rectangle {
        radius: 3
        // A tool button shows the active tool as held down.
        color: control.down || control.checked ? "#C5D9EA" : (control.hovered ? "#D8E6F1" : "transparent")
        border.color: control.hovered || control.checked ? "#0078D4" : "transparent"
    }
}
