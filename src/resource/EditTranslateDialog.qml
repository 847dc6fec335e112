import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// "平移": moves the selection by an offset, or puts the chosen point of the
// selection box onto a coordinate relative to the work origin.
KWindow {
    id: root
    objectName: "EditTranslateDialog"
    title: qsTr("平移")
    width: 300
    height: 250

    property alias coordinateMode: coordinateButton.checked
    property alias xText: xEdit.text
    property alias yText: yEdit.text
    property alias pointType: grid.type

    // The move for the current fields and selection.
    function delta() {
        var box = actionDispatch.getSelectedBox()
        var zero = userSetting.currentRelativeZero
        return TransformLogic.translateDelta(coordinateMode, TransformLogic.fieldValue(xEdit.text),
                                             TransformLogic.fieldValue(yEdit.text), box, grid.type, zero)
    }
    function confirm() {
        var d = delta()
        actionDispatch.tanslateSelected(d.dx, d.dy)
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Row {
            spacing: 12
            ButtonGroup { id: modes }
            RadioButton {
                id: offsetButton
                objectName: "offsetMode"
                text: qsTr("偏移")
                font.pixelSize: 12
                checked: true
                ButtonGroup.group: modes
            }
            RadioButton {
                id: coordinateButton
                objectName: "coordinateMode"
                text: qsTr("坐标")
                font.pixelSize: 12
                ButtonGroup.group: modes
            }
        }
        KTextEdit { id: xEdit; objectName: "xEdit"; caption: "X"; unit: "mm" }
        KTextEdit { id: yEdit; objectName: "yEdit"; caption: "Y"; unit: "mm" }
        KNinePointGrid { id: grid; objectName: "pointGrid"; enabled: root.coordinateMode }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
