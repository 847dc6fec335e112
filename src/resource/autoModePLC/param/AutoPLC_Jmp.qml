import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    function rows() {
        var out = []
        var n = e.program ? e.program.rowCount() : 0
        for (var i = 0; i < n; ++i)
            out.push(i + " " + e.program.getName(i))
        return out
    }
    Label { text: qsTr("请输入跳转的位置:") }
    ComboBox {
        objectName: "jmpLine"
        Layout.fillWidth: true
        model: e.rows()
        currentIndex: parseInt(e.value("jmpLine", "0"), 10)
        displayText: currentIndex >= 0 ? currentText : e.value("jmpLine", "0")
        onActivated: e.write("jmpLine", String(index))
    }
}
