import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// A labelled number field with its unit. A typed value is taken only when
// it is a number within [minimum, maximum] (a whole number when `integer`);
// anything else is refused with a message under the field and not stored.
ColumnLayout {
    id: field
    spacing: 1
    property alias label: caption.text
    property string unit: ""
    property string text: ""
    property real minimum: 0
    property real maximum: 1e6
    property bool integer: true
    property alias error: message.text
    readonly property alias input: edit
    signal accepted(string value)

    function check(t) {
        var s = String(t).trim()
        var pattern = integer ? /^[-+]?\d+$/ : /^[-+]?(\d+\.?\d*|\.\d+)$/
        if (!pattern.test(s))
            return integer ? qsTr("请输入整数") : qsTr("请输入数字")
        var v = Number(s)
        if (!isFinite(v) || v < minimum || v > maximum)
            return qsTr("请输入%1到%2之间的数").arg(minimum).arg(maximum)
        return ""
    }
    // Takes a value (typed, or set by a button) when it passes the check.
    function submit(t) {
        var why = check(t)
        message.text = why
        if (why === "")
            field.accepted(String(Number(String(t).trim())))
        return why === ""
    }

    RowLayout {
        Label { id: caption }
        TextField {
            id: edit
            objectName: field.objectName + "Edit"
            Layout.fillWidth: true
            selectByMouse: true
            text: field.text
            color: message.text === "" ? "black" : "red"
            onEditingFinished: field.submit(text)
        }
        Label { text: field.unit; visible: field.unit !== "" }
    }
    Label {
        id: message
        objectName: field.objectName + "Error"
        Layout.fillWidth: true
        visible: text !== ""
        color: "red"
        wrapMode: Text.Wrap
        font.pixelSize: 11
    }
}
