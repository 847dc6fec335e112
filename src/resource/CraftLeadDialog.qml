import QtQuick 2.15
import Varnex 1.0

// Lead-ins and lead-outs of the selected contours: type, angle, length and
// radius of each, where the cut starts, and which contours take them.
// "应用" puts them on (and opens the lead check when it is to follow),
// "清除" takes them off the selection.
KWindow {
    id: root
    objectName: "CraftLeadDialog"
    title: qsTr("引入引出线")
    width: 560
    height: 410

    readonly property var leadTypes: [qsTr("无"), qsTr("直线"), qsTr("圆弧"), qsTr("直线+圆弧")]
    readonly property var startTypes: [qsTr("优先顶点引入"), qsTr("优先长边引入"), qsTr("总长比例设定"),
                                       qsTr("不改变原起点")]

    // A value field bound to one setting: shown from it, written back once
    // an entered value is within the field's range.
    component SettingField: KRangeTextEdit {
        property string key
        fieldWidth: 90
        text: String(userSetting[key])
        function save() {
            var v = Number(text)
            if (text !== "" && inRange(v) && userSetting[key] !== v)
                userSetting[key] = v
        }
        function delaySaveRoutine() { save() }
        onAccepted: save()
    }

    function commitFields() {
        var fields = [inAngle, inLength, inRadius, outAngle, outLength, outRadius, ratio]
        for (var i = 0; i < fields.length; ++i)
            fields[i].save()
    }
    function apply() {
        commitFields()
        actionDispatch.leadSelected(true)
        if (userSetting.preLeadCheck && typeof mainWindow !== "undefined") {
            var check = mainWindow.dialog("CraftCheckLeadDialog")
            if (check)
                check.openWindow()
        }
    }
    function clearLeads() {
        actionDispatch.leadSelected(false)
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Row {
            spacing: 10
            KGroupBox {
                title: qsTr("引入线")
                width: 265
                Column {
                    spacing: 6
                    KComboBox {
                        objectName: "leadInType"
                        caption: qsTr("类型")
                        model: root.leadTypes
                        boxWidth: 110
                        currentIndex: userSetting.referenceInType
                        onActivated: userSetting.referenceInType = index
                    }
                    SettingField { id: inAngle; objectName: "leadInAngle"; key: "referenceInAngle"; caption: qsTr("角度"); unit: "°"; minValue: 0; maxValue: 179.9 }
                    SettingField { id: inLength; objectName: "leadInLength"; key: "referenceInLength"; caption: qsTr("长度"); unit: "mm"; minValue: 0.001; maxValue: 999 }
                    SettingField { id: inRadius; objectName: "leadInRadius"; key: "referenceInRadius"; caption: qsTr("半径"); unit: "mm"; minValue: 0.001; maxValue: 999 }
                    KCheckBox {
                        text: qsTr("不开光")
                        checked: userSetting.referenceInNoLaser
                        onToggled: userSetting.referenceInNoLaser = checked
                    }
                }
            }
            KGroupBox {
                title: qsTr("引出线")
                width: 265
                Column {
                    spacing: 6
                    KComboBox {
                        objectName: "leadOutType"
                        caption: qsTr("类型")
                        model: root.leadTypes
                        boxWidth: 110
                        currentIndex: userSetting.leadOutType
                        onActivated: userSetting.leadOutType = index
                    }
                    SettingField { id: outAngle; objectName: "leadOutAngle"; key: "leadOutAngle"; caption: qsTr("角度"); unit: "°"; minValue: 0; maxValue: 179.9 }
                    SettingField { id: outLength; objectName: "leadOutLength"; key: "leadOutLength"; caption: qsTr("长度"); unit: "mm"; minValue: 0.001; maxValue: 999 }
                    SettingField { id: outRadius; objectName: "leadOutRadius"; key: "leadOutRadius"; caption: qsTr("半径"); unit: "mm"; minValue: 0.001; maxValue: 999 }
                    KCheckBox {
                        text: qsTr("不开光")
                        checked: userSetting.leadOutNoLaser
                        onToggled: userSetting.leadOutNoLaser = checked
                    }
                }
            }
        }
        KGroupBox {
            title: qsTr("引入位置")
            width: 540
            Row {
                spacing: 12
                KComboBox {
                    objectName: "startPointType"
                    caption: qsTr("起点")
                    model: root.startTypes
                    boxWidth: 140
                    currentIndex: userSetting.startPointType
                    onActivated: userSetting.startPointType = index
                }
                SettingField {
                    id: ratio
                    objectName: "startPointRatio"
                    key: "startPointRatio"
                    caption: qsTr("比例")
                    minValue: 0
                    maxValue: 1
                    enabled: userSetting.startPointType === 2
                }
            }
        }
        // Wraps where a language's captions need more than one line.
        Flow {
            width: parent.width
            spacing: 12
            KCheckBox {
                text: qsTr("仅封闭图形")
                checked: userSetting.setLeadOnlyClosed
                onToggled: userSetting.setLeadOnlyClosed = checked
            }
            // The two sides exclude each other.
            KCheckBox {
                text: qsTr("仅内模")
                checked: userSetting.setLeadOnlyNegative
                onToggled: {
                    userSetting.setLeadOnlyNegative = checked
                    if (checked)
                        userSetting.setLeadOnlyPositive = false
                }
            }
            KCheckBox {
                text: qsTr("仅外模")
                checked: userSetting.setLeadOnlyPositive
                onToggled: {
                    userSetting.setLeadOnlyPositive = checked
                    if (checked)
                        userSetting.setLeadOnlyNegative = false
                }
            }
            KCheckBox {
                objectName: "preLeadCheckBox"
                text: qsTr("引线检查")
                checked: userSetting.preLeadCheck
                onToggled: userSetting.preLeadCheck = checked
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            KButton { objectName: "leadApply"; text: qsTr("应用"); onClicked: root.apply() }
            KButton { objectName: "leadClear"; text: qsTr("清除"); onClicked: root.clearLeads() }
            KButton { text: qsTr("关闭"); onClicked: root.closeWindow() }
        }
    }
}
