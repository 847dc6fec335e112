import QtQuick 2.15
import QtQuick.Controls 2.15

// A numeric entry field with its keypad. A text with more than three decimals
// is shown rounded to three; an accepted text that is not a number becomes
// "0". caption is the label left of the field, unit the one right of it.
Item {
    id: root
    implicitWidth: captionText.width + field.width + keypadButton.width + unitText.width
    implicitHeight: 20

    property alias text: field.text
    property alias field: field
    property alias keypad: keypad
    property string caption: ""
    property string unit: ""
    property int echoMode: TextInput.Normal
    property int fieldWidth: 100

    signal accepted()
    signal edited()

    // Rounds a text with more than three decimals to three.
    function shown(text) {
        var s = String(text)
        var dot = s.indexOf(".")
        if (dot >= 0 && s.length - dot - 1 > 3 && !isNaN(Number(s)))
            return Number(s).toFixed(3)
        return s
    }

    function normalise() {
        var s = field.text.trim()
        if (s === "" || isNaN(Number(s)))
            field.text = "0"
        else
            field.text = shown(s)
    }

    // Called with the text that was entered (typed or from the keypad).
    function commit() {
        normalise()
        accepted()
    }

    Text {
        id: captionText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.caption
        font.pixelSize: 12
        rightPadding: text === "" ? 0 : 4
    }
    TextField {
        id: field
        objectName: "field"
        anchors.left: captionText.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.fieldWidth - keypadButton.width
        height: 20
        padding: 2
        font.pixelSize: 12
        horizontalAlignment: TextInput.AlignRight
        selectByMouse: true
        echoMode: root.echoMode
        validator: DoubleValidator { notation: DoubleValidator.StandardNotation; locale: "C" }
        text: "0"
        onTextChanged: {
            var s = root.shown(text)
            if (s !== text)
                text = s
        }
        onTextEdited: root.edited()
        onEditingFinished: root.commit()
        background: Rectangle { border.color: "#C9C9C9" }
    }
    Rectangle {
        id: keypadButton
        anchors.left: field.right
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 20
        border.color: "#C9C9C9"
        Text {
            anchors.centerIn: parent
            text: "\u25BE"
            font.pixelSize: 10
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                keypad.begin(field.text)
                keypad.open()
            }
        }
    }
    Text {
        id: unitText
        anchors.left: keypadButton.right
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: text === "" ? 0 : 4
        text: root.unit
        font.pixelSize: 12
    }
    KKeypad {
        id: keypad
        y: root.height
        onAccepted: {
            field.text = value
            root.edited()
            root.commit()
        }
    }
}
