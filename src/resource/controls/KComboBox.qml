import QtQuick 2.15
import QtQuick.Controls 2.15

// A combo box of the interface with its caption left of it.
Item {
    id: root
    implicitWidth: captionText.width + box.width
    implicitHeight: 22

    property alias model: box.model
    property alias currentIndex: box.currentIndex
    property alias currentText: box.currentText
    property alias box: box
    property string caption: ""

    signal activated(int index)

    Text {
        id: captionText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.caption
        font.pixelSize: 12
        rightPadding: text === "" ? 0 : 4
    }
    ComboBox {
        id: box
        anchors.left: captionText.right
        anchors.verticalCenter: parent.verticalCenter
        width: 100
        height: 22
        font.pixelSize: 12
        onActivated: root.activated(index)
        background: Rectangle { border.color: "#D6D6D6" }
        delegate: ItemDelegate {
            width: box.width
            height: 22
            highlighted: box.highlightedIndex === index
            contentItem: Text {
                text: modelData
                font.pixelSize: 12
                color: parent.highlighted ? "white" : "black"
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { color: parent.highlighted ? "#0078D4" : "white" }
        }
        popup.height: Math.min(115, popup.contentItem.implicitHeight + 2)
    }
}
