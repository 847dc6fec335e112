import QtQuick 2.15
import QtQuick.Controls 2.15

// The number keypad of the entry fields: digits, one decimal point, sign
// change, clear and OK. It opens showing the current text; the first digit,
// point, sign or clear key starts a new entry. OK closes it and hands over
// the shown text (a text that is not a number becomes "0").
Popup {
    id: root
    width: 180
    height: 210
    padding: 4
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property string display: "0"
    property bool fresh: true

    signal accepted(string value)

    function begin(text) {
        display = text === undefined || text === null || text === "" ? "0" : String(text)
        fresh = true
    }

    // One key: "0".."9", ".", "+/-", "C" or "OK".
    function press(key) {
        if (key >= "0" && key <= "9" && key.length === 1) {
            if (fresh || display === "0")
                display = key
            else if (display === "-0")
                display = "-" + key
            else
                display += key
            fresh = false
        } else if (key === ".") {
            if (fresh)
                display = "0."
            else if (display.indexOf(".") < 0)
                display += "."
            fresh = false
        } else if (key === "+/-") {
            if (fresh)
                display = "-"
            else if (display.charAt(0) === "-")
                display = display.substring(1)
            else
                display = "-" + display
            fresh = false
        } else if (key === "C") {
            display = "0"
            fresh = false
        } else if (key === "OK") {
            var value = Number(display)
            var result = display === "" || display === "-" || isNaN(value) ? "0" : display
            if (result.charAt(result.length - 1) === ".")
                result = result.substring(0, result.length - 1)
            accepted(result)
            close()
        }
    }

    // The keys are made when the keypad first opens: most entry fields are
    // never opened with it.
    property bool keysMade: false
    onAboutToShow: keysMade = true

    contentItem: Loader {
        active: root.keysMade
        sourceComponent: keys
    }
    Component {
        id: keys
        Column {
            spacing: 4
            Rectangle {
                width: parent.width
                height: 26
                border.color: "#C9C9C9"
                Text {
                    objectName: "keypadDisplay"
                    anchors.fill: parent
                    anchors.rightMargin: 4
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    text: root.display
                }
            }
            Grid {
                columns: 3
                spacing: 4
                Repeater {
                    model: ["7", "8", "9", "4", "5", "6", "1", "2", "3", "+/-", "0", ".", "C", "OK"]
                    KButton {
                        objectName: "keypadKey" + modelData
                        width: 54
                        height: 28
                        text: modelData
                        onClicked: root.press(modelData)
                    }
                }
            }
        }
    }
}
