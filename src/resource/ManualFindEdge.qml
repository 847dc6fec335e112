import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "手动寻边": the operator brings the head to two points of one sheet edge;
// the second point gives the sheet's angle.
KWindow {
    id: root
    objectName: "ManualFindEdge"
    title: qsTr("手动寻边")
    width: 320
    height: 350

    readonly property var directions: [qsTr("上"), qsTr("下"), qsTr("左"), qsTr("右")]

    // The sheet angle in degrees with one decimal, as shown.
    function angleText() {
        var deg = Number(userSetting.placeAngle) * 180 / Math.PI
        if (!isFinite(deg))
            return "--"
        if (deg < -180)
            deg += 360
        return deg.toFixed(1)
    }
    function takePoint1() {
        userSetting.findEdgeAxisX_pt1 = Qt.point(motionManager.currentX, motionManager.currentY)
    }
    function takePoint2() {
        userSetting.findEdgeAxisX_pt2 = Qt.point(motionManager.currentX, motionManager.currentY)
        actionDispatch.TwoPointFindEdge()
        userSetting.isPlaceInit = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Row {
            spacing: 8
            KButton { objectName: "point1Button"; text: qsTr("此点为点1"); onClicked: root.takePoint1() }
            KButton { objectName: "point2Button"; text: qsTr("此点为点2"); onClicked: root.takePoint2() }
            KButton { objectName: "clearButton"; text: qsTr("清除计算结果"); implicitWidth: 100; onClicked: userSetting.isPlaceInit = false }
        }
        KGroupBox {
            title: qsTr("边界方向")
            Layout.fillWidth: true
            Row {
                spacing: 10
                Repeater {
                    model: root.directions
                    RadioButton {
                        objectName: "direction" + index
                        text: modelData
                        checked: userSetting.manualFindEdgeType === index
                        onClicked: userSetting.manualFindEdgeType = index
                    }
                }
            }
        }
        Text {
            objectName: "angleLabel"
            color: "blue"
            font.pixelSize: 14
            text: userSetting.isPlaceInit ? qsTr("板材角度:") + root.angleText() + "°" : qsTr("已经清理计算结果")
        }
        Item { Layout.fillHeight: true }
    }
}
