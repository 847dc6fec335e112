import QtQuick 2.15
import QtQuick.Controls 2.15

// A KTextEdit with a range. A value outside [minValue, maxValue] is refused:
// one warning through the drawing view, and the field goes back to the last
// valid value. While hovered a tool tip tells the range. Every edit restarts
// a 2.5 s timer after which delaySaveRoutine runs when the text is a number
// (the using dialog saves the value there). With enableDiscoloration the text
// turns orange every 5 s while the value differs from historyValue.
KTextEdit {
    id: root

    property real minValue: -1e9
    property real maxValue: 1e9
    property string lastValidText: "0"
    property bool enableDiscoloration: false
    property real historyValue: 0

    // The using dialog saves the value here.
    function delaySaveRoutine() {}

    function inRange(value) {
        return !isNaN(value) && value >= root.minValue && value <= root.maxValue
    }
    function rangeWarning() {
        return root.caption + qsTr("设置失败，值在") + root.minValue + "--" + root.maxValue + qsTr("之间，请注意重新设置")
    }
    function rangeTip() {
        return root.caption + qsTr("的范围在") + root.minValue + "--" + root.maxValue + qsTr("之间")
    }

    // Checks the entered value: true when it was kept.
    function check() {
        var value = Number(root.text)
        if (root.text !== "" && root.inRange(value)) {
            root.lastValidText = root.text
            return true
        }
        drawingView.notifyWarning(rangeWarning(), 1)
        root.text = root.lastValidText
        return false
    }

    Component.onCompleted: if (inRange(Number(text))) lastValidText = text
    onAccepted: check()
    onEdited: saveTimer.restart()

    Timer {
        id: saveTimer
        interval: 2500
        onTriggered: {
            if (root.text !== "" && !isNaN(Number(root.text)))
                root.delaySaveRoutine()
        }
    }
    Timer {
        interval: 5000
        repeat: true
        running: root.enableDiscoloration
        onTriggered: root.field.color = Number(root.text) !== root.historyValue ? "#FF7F24" : "black"
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    ToolTip {
        visible: hover.containsMouse
        delay: 1500
        timeout: 2000
        text: root.rangeTip()
    }
}
