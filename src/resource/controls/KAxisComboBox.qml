import QtQuick 2.15
import QtQuick.Controls 2.15

// The motor-number selector of an axis setting. Its list is the free motor
// numbers of the axis model ("axisModel"), without the row -1. Choosing 0
// gives the shown number back; choosing a number still free takes it in
// place of the shown one. Every change calls page.requestIO(old, new),
// through which the page writes its setting.
Item {
    id: root
    implicitWidth: captionText.width + box.width
    implicitHeight: 22

    property string caption: ""
    // The motor number shown (the setting's value).
    property int number: 0
    // The page that owns the setting.
    property var page: null
    property alias box: box

    signal changed(int oldNumber, int newNumber)

    // The operator's choice of a motor number.
    function choose(chosen) {
        var old = number
        if (chosen === 0) {
            axisModel.cancelAxis(old)
        } else if (chosen > 0 && axisModel.hasAxis(chosen)) {
            axisModel.replaceAxis(old, chosen)
        } else {
            return false
        }
        number = chosen
        if (page && typeof page.requestIO === "function")
            page.requestIO(old, chosen)
        changed(old, chosen)
        return true
    }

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
        width: 80
        height: 22
        font.pixelSize: 12
        model: axisModel
        textRole: "value"
        displayText: String(root.number)
        onActivated: {
            var chosen = axisModel.axisRemains[index]
            if (chosen !== undefined)
                root.choose(chosen)
        }
        delegate: ItemDelegate {
            width: box.width
            // The row -1 ("no motor") is not offered.
            visible: model.value !== -1
            height: visible ? 22 : 0
            highlighted: box.highlightedIndex === index
            contentItem: Text {
                text: model.value
                font.pixelSize: 12
                color: parent.highlighted ? "white" : "black"
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { color: parent.highlighted ? "#0078D4" : "white" }
        }
        background: Rectangle { border.color: "#D6D6D6" }
    }
}
