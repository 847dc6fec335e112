import QtQuick 2.15
import QtQuick.Layouts 1.15

// The axis information of the double-platform screens: position and
// commanded speed of X, Y, Z and of the second gantry's and platform's X2,
// Y2, Z2, and whether each laser channel is on.
GridLayout {
    id: root
    objectName: "axisInfo"
    columns: 3
    columnSpacing: 10
    rowSpacing: 2

    readonly property var axes: [
        { name: "X", motor: userSetting.xAxisMainMoterNum },
        { name: "Y", motor: userSetting.yAxisMainMoterNum },
        { name: "Z", motor: userSetting.zAxisMainMoterNum },
        { name: "X2", motor: userSetting.xPlatformAxisMainMoterNum },
        { name: "Y2", motor: userSetting.yPlatformAxisMainMoterNum },
        { name: "Z2", motor: userSetting.zPlatformAxisMainMoterNum }
    ]
    // A motor's value of a list; 0 for a motor the list does not hold.
    function valueOf(list, motor) {
        var v = list && motor >= 0 && motor < list.length ? Number(list[motor]) : 0
        return isFinite(v) ? v : 0
    }

    Repeater {
        model: root.axes
        delegate: Text {
            Layout.row: index
            Layout.column: 0
            text: modelData.name
            font.pixelSize: 12
        }
    }
    Repeater {
        model: root.axes
        delegate: Text {
            Layout.row: index
            Layout.column: 1
            objectName: "pos" + modelData.name
            text: root.valueOf(motionManager.axisPos, modelData.motor).toFixed(2)
            font.pixelSize: 12
        }
    }
    Repeater {
        model: root.axes
        delegate: Text {
            Layout.row: index
            Layout.column: 2
            objectName: "speed" + modelData.name
            text: root.valueOf(motionManager.axisThoerySpeed, modelData.motor).toFixed(2) + "mm/s"
            font.pixelSize: 12
        }
    }
    Text {
        Layout.row: 6
        Layout.column: 0
        Layout.columnSpan: 3
        objectName: "laser1"
        text: qsTr("激光通道1：") + (motionManager.laserOut.length > 0 && motionManager.laserOut[0] ? qsTr("开") : qsTr("关"))
        font.pixelSize: 12
    }
    Text {
        Layout.row: 7
        Layout.column: 0
        Layout.columnSpan: 3
        objectName: "laser2"
        text: qsTr("激光通道2：") + (motionManager.laserOut.length > 1 && motionManager.laserOut[1] ? qsTr("开") : qsTr("关"))
        font.pixelSize: 12
    }
}
