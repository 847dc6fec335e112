import QtQuick 2.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// "倾斜": shears the selection about the chosen point of its box; X and Y are
// the factors (x' = x + X·y, y' = y + Y·x).
KWindow {
    id: root
    objectName: "EditShearDialog"
    title: qsTr("倾斜")
    width: 300
    height: 220

    property alias xText: xEdit.text
    property alias yText: yEdit.text
    property alias pointType: grid.type

    function confirm() {
        var p = TransformLogic.referencePoint(actionDispatch.getSelectedBox(), grid.type)
        actionDispatch.shearSelected(Qt.point(p.x, p.y), TransformLogic.fieldValue(xEdit.text),
                                     TransformLogic.fieldValue(yEdit.text))
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        KTextEdit { id: xEdit; objectName: "xEdit"; caption: "X" }
        KTextEdit { id: yEdit; objectName: "yEdit"; caption: "Y" }
        KNinePointGrid { id: grid; objectName: "pointGrid" }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
