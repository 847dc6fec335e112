import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    RowLayout {
        Label { text: qsTr("等待") }
        ComboBox {
            objectName: "isWaitX1"
            model: [qsTr("X2Y2平台"), qsTr("X1Y2平台")]
            currentIndex: e.value("isWaitX1", "1") === "0" ? 0 : 1
            onActivated: e.write("isWaitX1", String(index))
        }
    }
}
