import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ParamEditor {
    id: e
    // The head's position on the chosen axis (X, Y or Z of either set),
    // rounded to three decimals.
    function currentPosition(axis) {
        var v = [motionManager.currentX, motionManager.currentY, motionManager.currentZ][((axis % 3) + 3) % 3]
        return Math.round(v * 1000) / 1000
    }
    RowLayout {
        Label { text: qsTr("轴号：") }
        ComboBox {
            id: axis
            objectName: "axisNum"
            model: ["X", "Y", "Z", "X2", "Y2", "Z2"]
            currentIndex: parseInt(e.value("axisNum", "0"), 10)
            onActivated: e.write("axisNum", String(index))
        }
    }
    ParamNumber {
        id: position
        objectName: "postion"
        Layout.fillWidth: true
        label: qsTr("位置:")
        unit: "mm"
        integer: false
        text: e.value("postion", "0")
        minimum: -100000
        maximum: 100000
        onAccepted: e.write("postion", value)
    }
    Button {
        objectName: "takePosition"
        text: qsTr("当前位置")
        onClicked: {
            var p = String(e.currentPosition(Math.max(0, axis.currentIndex)))
            if (position.submit(p))
                position.input.text = p
        }
    }
    ParamNumber {
        objectName: "speed"
        Layout.fillWidth: true
        label: qsTr("速度:")
        unit: "mm/s"
        integer: false
        text: e.value("speed", "50")
        minimum: 0.001
        maximum: 100000
        onAccepted: e.write("speed", value)
    }
    ParamNumber {
        objectName: "acc"
        Layout.fillWidth: true
        label: qsTr("加速时间:")
        unit: "ms"
        integer: false
        text: e.value("acc", "50")
        minimum: 0
        maximum: 100000
        onAccepted: e.write("acc", value)
    }
}
