import QtQuick 2.15
import Varnex 1.0

// "布满": fills a sheet rectangle at the origin with copies of the selected
// part. Every field writes its setting as soon as its text is a number; the
// rotation flag belongs to the dialog and starts unchecked at every opening.
KWindow {
    id: root
    objectName: "EditFullOfPlaceDialog"
    title: qsTr("布满")
    width: 300
    height: 250

    // The number in a field's text, or undefined when it is none.
    function numberOf(text) {
        var s = String(text).trim()
        if (s === "" || isNaN(Number(s)))
            return undefined
        return Number(s)
    }
    function store(text, name) {
        var v = numberOf(text)
        if (v !== undefined && isFinite(v))
            userSetting[name] = v
    }
    function confirm() {
        nestDispatch.fullOfPlace(rotate.checked)
        closeWindow()
    }

    onOpenWindow: {
        rotate.checked = false
        widthEdit.text = userSetting.fullOfPlaceWidth
        heightEdit.text = userSetting.fullOfPlaceHeight
        borderEdit.text = userSetting.fullOfPlaceBorder
        spacingEdit.text = userSetting.fullOfPlaceSpacing
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        KTextEdit { id: widthEdit; objectName: "widthEdit"; caption: qsTr("宽度"); unit: "mm"; onTextChanged: root.store(text, "fullOfPlaceWidth") }
        KTextEdit { id: heightEdit; objectName: "heightEdit"; caption: qsTr("高度"); unit: "mm"; onTextChanged: root.store(text, "fullOfPlaceHeight") }
        KTextEdit { id: borderEdit; objectName: "borderEdit"; caption: qsTr("板材留边"); unit: "mm"; onTextChanged: root.store(text, "fullOfPlaceBorder") }
        KTextEdit { id: spacingEdit; objectName: "spacingEdit"; caption: qsTr("零件间距"); unit: "mm"; onTextChanged: root.store(text, "fullOfPlaceSpacing") }
        KCheckBox { id: rotate; objectName: "rotateBox"; text: qsTr("允许旋转") }
        KCheckBox {
            objectName: "deleteSelfBox"
            text: qsTr("完成删除原图")
            checked: userSetting.fullOfPlaceIsDelSelf
            onToggled: userSetting.fullOfPlaceIsDelSelf = checked
        }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
