import QtQuick 2.15
import QtQuick.Controls 2.15

// The push button of the interface. The space key does not press it. It is
// 78 wide, or as wide as its text needs where a translation is longer; a
// button given its width keeps it and elides the text.
Button {
    id: control
    implicitWidth: Math.max(78, Math.ceil(contentItem ? contentItem.implicitWidth : 0) + leftPadding + rightPadding + 4)
    leftPadding: 4
    rightPadding: 4
    implicitHeight: 26
    font.pixelSize: 12
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1.0 : 0.3
    hoverEnabled: true

    property real radius: 3
    property color fontColor: "black"
    property color boderColor: control.hovered ? "#0078D4" : "#C9C9C9"

    Keys.onSpacePressed: event.accepted = true
    Keys.onReleased: if (event.key === Qt.Key_Space) event.accepted = true

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.fontColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // a text longer than the button first gets a smaller font, and only
        // below 9 pixels is it cut
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: control.radius
        border.color: control.boderColor
        color: control.hovered ? "#D8E6F1" : userSetting.buttonBkColor
        opacity: control.down ? 0.1 : 1.0
    }
}
