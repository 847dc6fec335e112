import QtQuick 2.15
import QtQuick.Controls 2.15

// A group frame with its title on the border line.
GroupBox {
    id: control
    font.pixelSize: 12
    background: Rectangle {
        y: control.topPadding - control.bottomPadding
        width: parent.width
        height: parent.height - control.topPadding + control.bottomPadding
        color: "transparent"
        border.color: "#A0A0A0"
    }
    label: Label {
        x: 8
        text: control.title
        font: control.font
        background: Rectangle { color: userSetting.normalBkColor }
    }
}
