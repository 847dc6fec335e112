import QtQuick 2.15
import QtQuick.Controls 2.15

ParamEditor {
    id: e
    CheckBox {
        objectName: "isDoVision"
        text: qsTr("启用视觉")
        checked: e.value("isDoVision", "0") === "1"
        onToggled: e.write("isDoVision", checked ? "1" : "0")
    }
}
