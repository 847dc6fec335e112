import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The homing page of the X and Y axes: warnings, signals, directions, the
// switch inputs with their polarity, speeds, back-off lengths, bus homing and
// the card's own homing. Every control writes its setting at once.
Flickable {
    id: root
    objectName: "ReturnHomeConfig"
    contentHeight: page.implicitHeight + 16
    clip: true

    readonly property var signalChoices: [qsTr("原点信号"), qsTr("限位信号")]
    readonly property var searchChoices: [qsTr("正向"), qsTr("负向")]
    readonly property var limitChoices: [qsTr("正向"), qsTr("负向"), qsTr("正向(上升沿)"), qsTr("正向(下降沿)"),
                                         qsTr("负向(上升沿)"), qsTr("负向(下降沿)")]
    // The card's inputs; the first entry means none (-1).
    readonly property var inputChoices: {
        var list = [qsTr("无")]
        for (var i = 0; i < 32; ++i)
            list.push(String(i))
        return list
    }

    // A choice list bound to an integer setting.
    component SettingChoice: KComboBox {
        property string key
        property var choices: []
        model: choices
        boxWidth: 130
        currentIndex: Math.max(-1, Math.min(choices.length - 1, userSetting[key]))
        onActivated: userSetting[key] = index
    }
    component SettingCheck: KCheckBox {
        property string key
        checked: userSetting[key]
        onToggled: userSetting[key] = checked
    }
    // A number field: a text that does not read as a finite number leaves
    // the setting as it is and shows its value again.
    component SettingNumber: Row {
        id: numberRow
        property string key
        property alias caption: numberCaption.text
        property string unit: ""
        property alias field: numberField
        spacing: 4
        function commit() {
            var t = numberField.text.trim()
            var v = Number(t)
            if (t !== "" && isFinite(v))
                userSetting[key] = v
            numberField.text = String(userSetting[key])
        }
        Text { id: numberCaption; width: Math.max(130, implicitWidth); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: numberField
            objectName: numberRow.key
            width: 90
            height: 22
            font.pixelSize: 12
            selectByMouse: true
            text: String(userSetting[numberRow.key])
            onEditingFinished: numberRow.commit()
        }
        Text { text: numberRow.unit; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
    }
    // An input number with its normally open / normally closed choice, which
    // sets (open) or clears (closed) one bit of the axis's polarity word.
    component InputChoice: Row {
        id: inputRow
        property string key
        property string polarKey: ""
        property int polarBit: 1
        property alias caption: inputCaption.text
        spacing: 4
        Text { id: inputCaption; width: Math.max(100, implicitWidth); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
        KComboBox {
            objectName: inputRow.key
            model: root.inputChoices
            currentIndex: userSetting[inputRow.key] + 1
            onActivated: {
                userSetting[inputRow.key] = index - 1
                motionManager.inputStateChanged()
                motionManager.inputAllStateChanged()
            }
        }
        KComboBox {
            objectName: inputRow.key + "Polar"
            visible: inputRow.polarKey !== ""
            model: [qsTr("常开"), qsTr("常闭")]
            boxWidth: 70
            currentIndex: inputRow.polarKey !== "" && (userSetting[inputRow.polarKey] & (1 << inputRow.polarBit)) ? 0 : 1
            onActivated: {
                // no input, no polarity
                if (userSetting[inputRow.key] < 0) {
                    currentIndex = Qt.binding(function() {
                        return (userSetting[inputRow.polarKey] & (1 << inputRow.polarBit)) ? 0 : 1 })
                    return
                }
                var word = userSetting[inputRow.polarKey]
                userSetting[inputRow.polarKey] = index === 0 ? (word | (1 << inputRow.polarBit))
                                                             : (word & ~(1 << inputRow.polarBit))
            }
        }
    }

    // "一键常开" / "一键常闭": bits 1 to 3 of X, Y and W (and of the second
    // Y drive with a gantry), bits 1 and 2 of the height controller.
    function setAllPolarity(open) {
        var axisBits = (1 << 1) | (1 << 2) | (1 << 3)
        var keys = ["xAxisStatusPolar", "yAxisStatusPolar", "wAxisStatusPolar"]
        if (userSetting.yAxisIsTwoDrive)
            keys.push("yAxisSlaveStatusPolar")
        for (var i = 0; i < keys.length; ++i)
            userSetting[keys[i]] = open ? (userSetting[keys[i]] | axisBits) : (userSetting[keys[i]] & ~axisBits)
        var hcBits = (1 << 1) | (1 << 2)
        userSetting.heightControllerStatusPolar = open ? (userSetting.heightControllerStatusPolar | hcBits)
                                                       : (userSetting.heightControllerStatusPolar & ~hcBits)
    }

    Column {
        id: page
        x: 8
        y: 8
        width: root.width - 16
        spacing: 8

        KGroupBox {
            title: qsTr("报警选项")
            width: parent.width
            Column {
                spacing: 4
                SettingCheck {
                    objectName: "isCheckReturnHome"
                    key: "isCheckReturnHome"
                    text: qsTr("以报警方式提示回原点")
                    onToggled: if (!checked) warningManager.setWarning("未回原点报警", false)
                }
                SettingCheck { objectName: "isStartNotifyReturnHome"; key: "isStartNotifyReturnHome"; text: qsTr("每次开软件提示用户回原点") }
            }
        }
        KGroupBox {
            title: qsTr("信号检测")
            width: parent.width
            Column {
                spacing: 4
                SettingChoice { objectName: "xAxisReturnHomeSampleSignalType"; key: "xAxisReturnHomeSampleSignalType"; caption: qsTr("x轴回原点采样信号"); choices: root.signalChoices }
                SettingChoice { objectName: "yAxisReturnHomeSampleSignalType"; key: "yAxisReturnHomeSampleSignalType"; caption: qsTr("y轴回原点采样信号"); choices: root.signalChoices }
            }
        }
        KGroupBox {
            title: qsTr("原点方向")
            width: parent.width
            Column {
                spacing: 4
                SettingChoice { objectName: "xAxisUpperDir"; key: "xAxisUpperDir"; caption: qsTr("x轴搜索原点方向"); choices: root.searchChoices }
                SettingCheck { objectName: "xAxisEnableZPhase"; key: "xAxisEnableZPhase"; text: qsTr("x轴启用Z相信号") }
                SettingChoice { objectName: "xAxisReturnHomeToLimitDirType"; key: "xAxisReturnHomeToLimitDirType"; caption: qsTr("x轴回原点极限方向"); choices: root.limitChoices }
                SettingChoice { objectName: "yAxisUpperDir"; key: "yAxisUpperDir"; caption: qsTr("y轴搜索原点方向"); choices: root.searchChoices }
                SettingCheck { objectName: "yAxisEnableZPhase"; key: "yAxisEnableZPhase"; text: qsTr("y轴启用Z相信号") }
                SettingChoice { objectName: "yAxisReturnHomeToLimitDirType"; key: "yAxisReturnHomeToLimitDirType"; caption: qsTr("y轴回原点极限方向"); choices: root.limitChoices }
            }
        }
        KGroupBox {
            title: qsTr("行程配置逻辑")
            width: parent.width
            Column {
                spacing: 4
                InputChoice { key: "xAxisPosInputNum"; caption: qsTr("X正限位输入："); polarKey: "xAxisStatusPolar"; polarBit: 1 }
                InputChoice { key: "xAxisNegInputNum"; caption: qsTr("X负限位输入："); polarKey: "xAxisStatusPolar"; polarBit: 2 }
                InputChoice { key: "xAxisOrgInputNum"; caption: qsTr("X原点输入："); polarKey: "xAxisStatusPolar"; polarBit: 3 }
                InputChoice { key: "yAxisPosInputNum"; caption: qsTr("Y正限位输入："); polarKey: "yAxisStatusPolar"; polarBit: 1 }
                InputChoice { key: "yAxisNegInputNum"; caption: qsTr("Y负限位输入："); polarKey: "yAxisStatusPolar"; polarBit: 2 }
                InputChoice { key: "yAxisOrgInputNum"; caption: qsTr("Y原点输入："); polarKey: "yAxisStatusPolar"; polarBit: 3 }
                InputChoice { key: "wAxisPosInputNum"; caption: qsTr("w正限位："); polarKey: "wAxisStatusPolar"; polarBit: 1 }
                InputChoice { key: "wAxisNegInputNum"; caption: qsTr("w负限位："); polarKey: "wAxisStatusPolar"; polarBit: 2 }
                InputChoice { key: "wAxisOrgInputNum"; caption: qsTr("w原点："); polarKey: "wAxisStatusPolar"; polarBit: 3 }
                InputChoice { key: "y2AxisPosInputNum"; caption: qsTr("y2正限位输入："); polarKey: "yAxisSlaveStatusPolar"; polarBit: 1 }
                InputChoice { key: "y2AxisNegInputNum"; caption: qsTr("y2负限位输入："); polarKey: "yAxisSlaveStatusPolar"; polarBit: 2 }
                InputChoice { key: "y2AxisOrgInputNum"; caption: qsTr("y2原点输入："); polarKey: "yAxisSlaveStatusPolar"; polarBit: 3 }
                InputChoice { key: "heightControllerPosInputNum"; caption: qsTr("调高正："); polarKey: "heightControllerStatusPolar"; polarBit: 1 }
                InputChoice { key: "heightControllerNegInputNum"; caption: qsTr("调高负："); polarKey: "heightControllerStatusPolar"; polarBit: 2 }
                Row {
                    spacing: 8
                    KButton { objectName: "allOpenButton"; text: qsTr("一键常开"); onClicked: root.setAllPolarity(true) }
                    KButton { objectName: "allClosedButton"; text: qsTr("一键常闭"); onClicked: root.setAllPolarity(false) }
                }
            }
        }
        KGroupBox {
            title: qsTr("回原点速度")
            width: parent.width
            Column {
                spacing: 4
                SettingNumber { key: "returnHomeToLimitSpeed"; caption: qsTr("粗定位速度"); unit: "mm/s" }
                SettingNumber { key: "returnHomeSearchHomeSpeed"; caption: qsTr("精定位速度"); unit: "mm/s" }
            }
        }
        KGroupBox {
            title: qsTr("回退距离")
            width: parent.width
            Column {
                spacing: 4
                SettingNumber { key: "goZeroBackX"; caption: qsTr("x回原点回退距离"); unit: "mm" }
                SettingNumber { key: "goZeroBackY"; caption: qsTr("y回原点回退距离"); unit: "mm" }
            }
        }
        KGroupBox {
            title: qsTr("是否总线回零")
            width: parent.width
            Column {
                spacing: 4
                SettingCheck { objectName: "xIsBusSearchHome"; key: "xIsBusSearchHome"; text: qsTr("x轴启用总线回原点") }
                SettingCheck { objectName: "yIsBusSearchHome"; key: "yIsBusSearchHome"; text: qsTr("y轴启用总线回原点") }
                SettingCheck { objectName: "zIsBusSearchHome"; key: "zIsBusSearchHome"; text: qsTr("z轴启用总线回原点") }
                SettingCheck { objectName: "wIsBusSearchHome"; key: "wIsBusSearchHome"; text: qsTr("w轴启用总线回原点") }
            }
        }
        KGroupBox {
            title: qsTr("X/Y回零方式")
            width: parent.width
            Column {
                spacing: 4
                SettingCheck { objectName: "x_tryBoardCardGoHome"; key: "x_tryBoardCardGoHome"; text: qsTr("x轴启用板卡回零模式") }
                SettingCheck { objectName: "y_tryBoardCardGoHome"; key: "y_tryBoardCardGoHome"; text: qsTr("y轴启用板卡回零模式") }
            }
        }
    }
}
