import QtQuick 2.15
import QtQuick.Controls 2.15

// An icon-only button: a picture per state (normal, hovered, pressed), 32 by
// 32 or 16 by 16.
Button {
    id: control
    implicitWidth: iconSize + 4
    implicitHeight: iconSize + 4
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    opacity: enabled ? 1.0 : 0.3

    property int iconSize: 32
    property string normalIcon: ""
    property string hoveredIcon: normalIcon
    property string pressedIcon: hoveredIcon
    property color backColor: "transparent"

    contentItem: Image {
        fillMode: Image.PreserveAspectFit
        sourceSize.width: control.iconSize
        sourceSize.height: control.iconSize
        source: control.down ? control.pressedIcon : (control.hovered ? control.hoveredIcon : control.normalIcon)
    }
    background: Rectangle {
        radius: 3
        color: control.backColor
        border.color: control.hovered ? "#0078D4" : "#C9C9C9"
    }
}
