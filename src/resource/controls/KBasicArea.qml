import QtQuick 2.15

// A section of the top area: a row of buttons with its caption below.
Rectangle {
    id: root
    color: "transparent"
    implicitWidth: row.implicitWidth + 8
    implicitHeight: 110
    property string caption: ""
    default property alias content: row.data

    Row {
        id: row
        anchors.top: parent.top
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2
    }
    Text {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.caption
        font.pixelSize: 12
        color: "#555555"
    }
}
