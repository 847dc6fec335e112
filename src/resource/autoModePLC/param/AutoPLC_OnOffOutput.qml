import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    RowLayout {
        Label { text: qsTr("开关") }
        ComboBox {
            objectName: "isOn"
            model: [qsTr("关闭"), qsTr("打开")]
            currentIndex: e.value("isOn", "1") === "0" ? 0 : 1
            onActivated: e.write("isOn", String(index))
        }
    }
    Label { text: qsTr("请输入输出口号:") }
    ParamIOPicker {
        objectName: "number"
        inputs: false
        number: parseInt(e.value("number", "0"), 10) || 0
        onChosen: e.write("number", String(number))
    }
}
