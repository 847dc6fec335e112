import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "计费设置": whether the production report carries the price table, and the
// four unit prices it is computed from. A price is a number of 0 or more: a
// negative or non-numeric entry is refused with the range warning and the
// stored price comes back. The values are kept with the setup; OK stores it.
KWindow {
    id: root
    objectName: "BillingSetDialog"
    title: qsTr("计费设置")
    width: 340
    height: 260

    readonly property var fields: [areaPrice, lengthPrice, piercePrice, timePrice]

    // Three decimals, as the prices are shown.
    function reload() {
        for (var i = 0; i < fields.length; ++i) {
            var f = fields[i]
            var v = Number(userSetting[f.key])
            f.text = isFinite(v) ? v.toFixed(3) : "0.000"
            f.lastValidText = f.text
            f.typedNumber = true
        }
    }

    onOpenWindow: reload()
    Component.onCompleted: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KCheckBox {
            objectName: "showBilling"
            text: qsTr("加工报告中显示计价信息")
            checked: userSetting.showBillingInfo
            onToggled: userSetting.showBillingInfo = checked
        }
        ColumnLayout {
            spacing: 8
            enabled: userSetting.showBillingInfo
            KSettingField { id: areaPrice; objectName: "areaPrice"; ranged: true; warnNotNumber: true; minValue: 0; caption: qsTr("板材面积单价"); unit: qsTr("元/m²"); key: "areaUnitPrice" }
            KSettingField { id: lengthPrice; objectName: "lengthPrice"; ranged: true; warnNotNumber: true; minValue: 0; caption: qsTr("切割长度单价"); unit: qsTr("元/m"); key: "cutLengthUnitPrice" }
            KSettingField { id: piercePrice; objectName: "piercePrice"; ranged: true; warnNotNumber: true; minValue: 0; caption: qsTr("穿孔次数单价"); unit: qsTr("元/次"); key: "througholeTimesUnitPrice" }
            KSettingField { id: timePrice; objectName: "timePrice"; ranged: true; warnNotNumber: true; minValue: 0; caption: qsTr("加工时长单价"); unit: qsTr("元/小时"); key: "workTimeUnitPrice" }
        }
        Item { Layout.fillHeight: true }
        KButton { objectName: "okButton"; text: qsTr("确定"); Layout.alignment: Qt.AlignRight; onClicked: { actionDispatch.saveSetup(); root.closeWindow() } }
    }
}
