import QtQuick 2.15
import QtQuick.Controls 2.15

// The picker of one input or output number over the free numbers of the IO
// registry. `number` is the owner's stored number (-1 none); requestIO(last,
// cur) lets the page store the new choice in its owner and returns the name
// to claim the number under, or null when the owner refuses the number.
ComboBox {
    id: box
    implicitWidth: 110
    implicitHeight: 24
    font.pixelSize: 12

    property bool inputs: true
    property int number: -1
    property var requestIO: null
    property bool started: false

    model: inputs ? inputModel : outputModel
    displayText: label(number)

    function label(n) {
        if (n < 0)
            return qsTr("不使用")
        var form = ioManager.ioNumberToBorldNumber(n)
        return n >= 32 ? form + "(" + n + ")" : form
    }
    function remains() { return inputs ? inputModel.inputRemains : outputModel.outputRemains }
    function isFree(n) { return inputs ? ioManager.hasInput(n) : ioManager.hasOutput(n) }
    function registName(n) {
        var names = inputs ? ioManager.inputRegistName : ioManager.outputRegistName
        return n >= 0 && n < names.length ? names[n] : ""
    }
    function ask(last, cur) { return requestIO ? requestIO(last, cur) : "" }

    // The operator (or the start-up) chose cur.
    function choose(cur) {
        var last = number
        if (cur === last && cur >= 0)
            return
        if (cur < 0) {
            number = -1
            ask(last, -1)
            if (inputs) {
                ioManager.cancelInput(last)
                ioManager.setInputRegistName(last, "")
            } else {
                ioManager.cancelOutput(last)
                ioManager.setOutputRegistName(last, "")
            }
        } else if (isFree(cur)) {
            number = cur
            var name = ask(last, cur)
            if (name === null || name === false) {
                number = last // the owner refused the number
                return
            }
            if (inputs)
                ioManager.replaceInput(last, cur, name)
            else
                ioManager.replaceOutput(last, cur, name)
            currentIndex = 0
        } else {
            ask(last, last) // another owner holds it: the owner keeps its number
        }
    }

    // Coming up with the owner's stored number claims it; a number this
    // owner claimed already (a recreated row) stays its own.
    function claimStored(stored) {
        if (stored >= 0 && !isFree(stored) && registName(stored) === ask(stored, stored)) {
            number = stored
            return
        }
        number = -1
        choose(stored)
    }

    // A row 22 high: the style's padding would leave its label no height,
    // so the label is a plain text over the row's whole height.
    delegate: ItemDelegate {
        id: entry
        width: box.width
        readonly property bool shown: ioManager.isIONumberVisible(value)
        height: shown ? 22 : 0
        visible: shown
        topPadding: 0
        bottomPadding: 0
        leftPadding: 6
        rightPadding: 6
        highlighted: box.highlightedIndex === index
        text: box.label(value)
        font.pixelSize: 12
        contentItem: Text {
            text: entry.text
            font: entry.font
            color: entry.highlighted ? "white" : "black"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle { color: entry.highlighted ? "#0078D4" : "white" }
    }
    onActivated: choose(remains()[index])
    Component.onCompleted: {
        claimStored(number)
        started = true
    }
    Connections {
        target: ioManager
        function onNotifyClearConfig() {
            box.number = -1
            box.currentIndex = 0
            box.ask(-1, -1)
        }
    }
}
