import QtQuick 2.15
import Varnex 1.0

// "指定加工分层": moves the selection onto the craft layer 1 to 17.
KWindow {
    id: root
    objectName: "EditLayerIndexDialog"
    title: qsTr("指定加工分层")
    width: 280
    height: 110

    property alias layerText: layerEdit.text

    // True when the layer was valid and the command ran.
    function confirm() {
        if (!layerEdit.check())
            return false
        var v = Number(layerEdit.text)
        if (Math.floor(v) !== v) {
            drawingView.notifyWarning(layerEdit.rangeWarning(), 1)
            layerEdit.text = layerEdit.lastValidText
            return false
        }
        actionDispatch.setLayerIndex(v)
        closeWindow()
        return true
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        KRangeTextEdit {
            id: layerEdit
            objectName: "layerEdit"
            caption: qsTr("图层")
            minValue: 1
            maxValue: 17
            text: "5"
        }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
