import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "合并相连线": joins the pieces whose ends lie closer than the tolerance
// into polylines, on the selection or on the whole drawing.
KWindow {
    id: root
    objectName: "EditMergePolyline"
    title: qsTr("合并相连线")
    width: 320
    height: 200

    onOpenWindow: {
        tolerance.text = String(userSetting.mergePolylinejoinTol)
        scope.currentIndex = userSetting.mergePolylineSelectType === 0 ? 0 : 1
        sameSlope.checked = userSetting.isFittingSameSlopeLine
    }
    function apply() {
        userSetting.mergePolylinejoinTol = Number(tolerance.text)
        userSetting.mergePolylineSelectType = scope.currentIndex
        userSetting.isFittingSameSlopeLine = sameSlope.checked
        actionDispatch.mergeSelectedOrAllPolyline()
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KTextEdit { id: tolerance; objectName: "tolerance"; caption: qsTr("合并精度(最大距离)"); unit: "mm" }
        KComboBox {
            id: scope
            objectName: "scope"
            caption: qsTr("范围：")
            model: [qsTr("对选中图形生效"), qsTr("对全部图形生效")]
        }
        KCheckBox { id: sameSlope; objectName: "sameSlope"; text: qsTr("合并相同斜度线") }
        Row {
            spacing: 8
            KButton { objectName: "runButton"; text: qsTr("确定"); onClicked: root.apply() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
