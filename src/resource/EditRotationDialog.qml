import QtQuick 2.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// "旋转": turns the selection about the chosen point of its box by "角度"
// degrees, counter-clockwise positive. An empty field or one that is not a
// number turns by 0.
KWindow {
    id: root
    objectName: "EditRotationDialog"
    title: qsTr("旋转")
    width: 300
    height: 200

    property alias angleText: angleEdit.text
    property alias pointType: grid.type

    function confirm() {
        var p = TransformLogic.referencePoint(actionDispatch.getSelectedBox(), grid.type)
        actionDispatch.rotateSelected(Qt.point(p.x, p.y), TransformLogic.fieldValue(angleEdit.text))
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        KTextEdit { id: angleEdit; objectName: "angleEdit"; caption: qsTr("角度"); unit: "°"; text: "45" }
        KNinePointGrid { id: grid; objectName: "pointGrid" }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
