import QtQuick 2.15
import Varnex 1.0

// "异形布满": fills the selected closed contours with the parts of the part
// list. Width and height are shown but the contours give the sheets.
KWindow {
    id: root
    objectName: "SpecialShapedFullOfPlaceDialog"
    title: qsTr("异形布满")
    width: 330
    height: 270

    function store(text, name) {
        var s = String(text).trim()
        if (s === "" || isNaN(Number(s)) || !isFinite(Number(s)))
            return
        userSetting[name] = Number(s)
    }
    function confirm() {
        nestDispatch.fullof_custom()
        closeWindow()
    }

    onOpenWindow: {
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
        Text {
            objectName: "hintText"
            // The rule as one text, "异形布满规则：\r\n第一步: …\r\n第二步: …", built
            // from pieces so the command's name keeps its own translation.
            text: qsTr("异形布满") + qsTr("规则：") + "\r\n" + qsTr("第一步: 选择需要布满的零件并添加到零件库") + "\r\n"
                  + qsTr("第二步: 选择异形板材再点击") + qsTr("异形布满")
            font.pixelSize: 12
        }
        Row {
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
