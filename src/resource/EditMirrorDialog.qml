import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// "镜像": "水平" exchanges left and right, "垂直" top and bottom, about the
// chosen point of the selection box.
KWindow {
    id: root
    objectName: "EditMirrorDialog"
    title: qsTr("镜像")
    width: 300
    height: 180

    readonly property int mirrorType: verticalButton.checked ? 1 : 0
    property alias vertical: verticalButton.checked
    property alias pointType: grid.type

    function confirm() {
        var p = TransformLogic.referencePoint(actionDispatch.getSelectedBox(), grid.type)
        actionDispatch.mirrorSelected(Qt.point(p.x, p.y), mirrorType)
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Row {
            spacing: 12
            ButtonGroup { id: kinds }
            RadioButton {
                objectName: "horizontalMode"
                text: qsTr("水平")
                font.pixelSize: 12
                checked: true
                ButtonGroup.group: kinds
            }
            RadioButton {
                id: verticalButton
                objectName: "verticalMode"
                text: qsTr("垂直")
                font.pixelSize: 12
                ButtonGroup.group: kinds
            }
        }
        KNinePointGrid { id: grid; objectName: "pointGrid" }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
