import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    Label { text: qsTr("请输入您循环时输出的语句:") }
    TextArea {
        objectName: "text"
        Layout.fillWidth: true
        Layout.preferredHeight: 60
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        text: e.value("text", "")
        onTextChanged: if (text !== e.value("text", "")) e.write("text", text)
        background: Rectangle { border.color: "#A0A0A0" }
    }
    ParamNumber {
        objectName: "time"
        Layout.fillWidth: true
        label: qsTr("请输入循环次数:")
        text: e.value("time", "1")
        minimum: 0
        maximum: 1000000
        onAccepted: e.write("time", value)
    }
}
