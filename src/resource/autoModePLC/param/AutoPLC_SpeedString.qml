import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    Label { text: qsTr("请输入您需要输出的语句:") }
    TextArea {
        objectName: "text"
        Layout.fillWidth: true
        Layout.preferredHeight: 80
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        text: e.value("text", "")
        onTextChanged: if (text !== e.value("text", "")) e.write("text", text)
        background: Rectangle { border.color: "#A0A0A0" }
    }
}
