import QtQuick 2.15
import QtQuick.Controls 2.15

// A selectable button with a round marker showing its state.
KButton {
    id: control
    checkable: true
    property color markerOnColor: "#2ECC40"
    property color markerOffColor: "#B0B0B0"

    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        radius: 5
        color: control.checked ? control.markerOnColor : control.markerOffColor
    }
}
