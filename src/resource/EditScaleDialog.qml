import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// "缩放": scales the selection to a size in millimetres ("尺寸") or by a
// factor ("倍数") about the chosen point of its box. "等比" keeps the
// proportions; "不计算工艺" measures the box without the craft; "同步到相似
// 图形" (one entity selected) scales every similar entity too. A result of
// 100 m or more on a side is refused.
KWindow {
    id: root
    objectName: "EditScaleDialog"
    title: qsTr("缩放")
    width: 320
    height: 330

    property alias factorMode: factorButton.checked
    property alias keepRatio: ratioBox.checked
    property alias xText: xEdit.text
    property alias yText: yEdit.text
    property alias pointType: grid.type
    property alias noCraft: craftBox.checked

    // The box the fields refer to.
    function box() {
        return craftBox.checked ? actionDispatch.getSelectedBox() : actionDispatch.getCraftSelectedBox()
    }

    // The fields as the dialog opens: size mode, proportions kept, the centre,
    // and the box's width and height.
    function prepare() {
        sizeButton.checked = true
        ratioBox.checked = true
        grid.type = 4
        craftBox.checked = !userSetting.isScaleEntityEnableCraft
        syncBox.checked = userSetting.isScaleEntitySyncSameEnt
        var b = box()
        xEdit.text = String(TransformLogic.rounded(b.width))
        yEdit.text = String(TransformLogic.rounded(b.height))
    }

    function convertFields(toFactor) {
        var f = TransformLogic.convertScaleFields(toFactor, TransformLogic.fieldValue(xEdit.text),
                                                  TransformLogic.fieldValue(yEdit.text), box())
        xEdit.text = String(f.x)
        yEdit.text = String(f.y)
    }

    function follow(editedX) {
        if (!ratioBox.checked)
            return
        var edited = editedX ? xEdit : yEdit
        var other = editedX ? yEdit : xEdit
        var v = TransformLogic.proportionalField(factorButton.checked, editedX, TransformLogic.fieldValue(edited.text),
                                                 box())
        if (v !== null)
            other.text = String(v)
    }

    // Runs the scale; the refusal text, or "" when it ran or there was
    // nothing to scale.
    function confirm() {
        var b = box()
        var r = TransformLogic.scaleFactors(factorButton.checked, TransformLogic.fieldValue(xEdit.text),
                                            TransformLogic.fieldValue(yEdit.text), ratioBox.checked, b)
        if (r.status === "emptyBox")
            return ""
        if (r.status !== "ok") {
            var text = r.status === "tooLarge" ? qsTr("尺寸缩放超过100m，设置失败") : qsTr("缩放倍数无效，设置失败")
            console.info(text)
            drawingView.notifyDrawInfo(text)
            return text
        }
        var p = TransformLogic.referencePoint(b, grid.type)
        actionDispatch.scaleSelected(Qt.point(p.x, p.y), r.sx, r.sy, grid.type)
        if (!ratioBox.checked)
            actionDispatch.splineToPolyline()
        actionDispatch.updateSelectInfo()
        closeWindow()
        return ""
    }

    onOpenWindow: prepare()

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Row {
            spacing: 12
            ButtonGroup { id: modes }
            RadioButton {
                id: sizeButton
                objectName: "sizeMode"
                text: qsTr("尺寸")
                font.pixelSize: 12
                checked: true
                ButtonGroup.group: modes
                onToggled: if (checked) root.convertFields(false)
            }
            RadioButton {
                id: factorButton
                objectName: "factorMode"
                text: qsTr("倍数")
                font.pixelSize: 12
                ButtonGroup.group: modes
                onToggled: if (checked) root.convertFields(true)
            }
        }
        KTextEdit {
            id: xEdit
            objectName: "xEdit"
            caption: "X"
            unit: root.factorMode ? "" : "mm"
            onEdited: root.follow(true)
        }
        KTextEdit {
            id: yEdit
            objectName: "yEdit"
            caption: "Y"
            unit: root.factorMode ? "" : "mm"
            onEdited: root.follow(false)
        }
        KCheckBox { id: ratioBox; objectName: "keepRatio"; text: qsTr("等比"); checked: true }
        KCheckBox {
            id: craftBox
            objectName: "noCraft"
            text: qsTr("不计算工艺")
            checked: !userSetting.isScaleEntityEnableCraft
            onToggled: userSetting.isScaleEntityEnableCraft = !checked
        }
        KCheckBox {
            id: syncBox
            objectName: "syncSame"
            text: qsTr("同步到相似图形")
            visible: drawingView.selectedCount === 1
            checked: userSetting.isScaleEntitySyncSameEnt
            onToggled: userSetting.isScaleEntitySyncSameEnt = checked
        }
        KNinePointGrid { id: grid; objectName: "pointGrid" }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
