import QtQuick 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    ParamNumber {
        objectName: "timeMs"
        Layout.fillWidth: true
        label: qsTr("延时时间:")
        unit: "ms"
        text: e.value("timeMs", "1000")
        minimum: 0
        maximum: 86400000
        onAccepted: e.write("timeMs", value)
    }
}
