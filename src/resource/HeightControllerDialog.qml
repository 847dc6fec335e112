import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The height controller's settings and state. The fields edit the
// controller's settings record directly; "读取" fetches the record from the
// controller, "保存" sends it and has it stored. A value outside its field's
// range is refused with the range warning and the last valid value comes
// back. The lamps and texts show the controller's status as last polled.
KWindow {
    id: root
    objectName: "HeightControllerDialog"
    title: heightController.ConnTimeOut > 0 ? qsTr("调高器(已连接)") : qsTr("调高器(未连接)")
    width: 960
    height: 620

    // The outcome of the last firmware download, as shown.
    property string firmwareText: ""

    // The settings record: property, caption, unit, kind ("mm" a length or
    // speed, "int" a whole number, "flag" on/off, "choice" the piercing
    // mode), range.
    readonly property var fields: [
        ["followType", qsTr("穿孔方式"), "", "choice", 0, 2],
        ["firstHeight", qsTr("一级穿孔高度"), "mm", "mm", 0, 50],
        ["firstDelay", qsTr("一级穿孔延时"), "ms", "int", 0, 60000],
        ["firstSpeed", qsTr("一级穿孔速度"), "mm/s", "mm", 0, 1000],
        ["secondEnable", qsTr("二级穿孔"), "", "flag", 0, 1],
        ["secondHeight", qsTr("二级穿孔高度"), "mm", "mm", 0, 50],
        ["secondDelay", qsTr("二级穿孔延时"), "ms", "int", 0, 60000],
        ["secondSpeed", qsTr("二级穿孔速度"), "mm/s", "mm", 0, 1000],
        ["thirdEnable", qsTr("三级穿孔"), "", "flag", 0, 1],
        ["thirdHeight", qsTr("三级穿孔高度"), "mm", "mm", 0, 50],
        ["thirdDelay", qsTr("三级穿孔延时"), "ms", "int", 0, 60000],
        ["thirdSpeed", qsTr("三级穿孔速度"), "mm/s", "mm", 0, 1000],
        ["followHeight", qsTr("跟随高度"), "mm", "mm", 0, 50],
        ["followLevel", qsTr("跟随等级"), "", "int", 0, 99],
        ["followErrorThreshold", qsTr("跟随误差阈值"), "mm", "mm", 0, 50],
        ["followErrorDelay", qsTr("跟随误差延时"), "ms", "int", 0, 60000],
        ["rAngleFollowEnable", qsTr("直角跟随"), "", "flag", 0, 1],
        ["rAngleHeight", qsTr("直角跟随高度"), "mm", "mm", 0, 50],
        ["midPosition", qsTr("回中坐标"), "mm", "mm", 0, 300],
        ["dockHeight", qsTr("停靠位置"), "mm", "mm", 0, 300],
        ["maxRange", qsTr("最大行程"), "mm", "mm", 0, 300],
        ["jumpSpeed", qsTr("空移速度"), "mm/s", "mm", 0, 1000],
        ["jogLowSpeed", qsTr("点动低速"), "mm/s", "mm", 0, 1000],
        ["jogMidSpeed", qsTr("点动中速"), "mm/s", "mm", 0, 1000],
        ["jogHigSpeed", qsTr("点动高速"), "mm/s", "mm", 0, 1000],
        ["softLimitEnable", qsTr("软限位"), "", "flag", 0, 1],
        ["stopedRemainAlarmEnable", qsTr("停止时保持报警"), "", "flag", 0, 1],
        ["cutHitAlarmDelay", qsTr("切割碰撞报警延时"), "", "int", 0, 60000],
        ["punchHitAlarmDelay", qsTr("穿孔碰撞报警延时"), "", "int", 0, 60000],
        ["jumpHitAlarmDelay", qsTr("空移碰撞报警延时"), "", "int", 0, 60000]
    ]

    // Status flags as lamps: property, caption, bit mask, alarm (red when on).
    readonly property var lamps: [
        ["MotorAlarm", qsTr("伺服报警"), 0, true],
        ["QeiAlarm", qsTr("编码器报警"), 0, true],
        ["UpperLimitAlarm", qsTr("上限位"), 0, true],
        ["LowerLimitAlarm", qsTr("下限位"), 0, true],
        ["CoordinateErrorAlarm", qsTr("Z坐标错误"), 0, true],
        ["OvertravelAlarm", qsTr("Z超程"), 0, true],
        ["CapSmallAlarm", qsTr("电容变小"), 0, true],
        ["EdgeSearchRuning", qsTr("寻边中"), 0, false],
        ["EdgeSearchFinish", qsTr("寻边完成"), 0, false],
        ["CuttingInPlaceSignal", qsTr("到达切割面"), 1, false],
        ["CuttingInPlaceSignal", qsTr("一级穿孔到位"), 2, false],
        ["CuttingInPlaceSignal", qsTr("二级穿孔到位"), 4, false],
        ["CuttingInPlaceSignal", qsTr("三级穿孔到位"), 8, false],
        ["DockingFinish", qsTr("停靠到位"), 0, false],
        ["MenuDataUpdate", qsTr("菜单数据更新"), 0, false],
        ["KeepFollowFlag", qsTr("保持跟随高度"), 0, false],
        ["MotorCalFinish", qsTr("电机标定完成"), 0, false],
        ["CapCalFinish", qsTr("电容标定完成"), 0, false],
        ["AutoCalFinish", qsTr("自动整定完成"), 0, false],
        ["AutoZoomWait", qsTr("渐进穿孔等待"), 0, false],
        ["MoveCmdFinish", qsTr("移动完成"), 0, false],
        ["ReturnZeroFinish", qsTr("回原完成"), 0, false],
        ["LeapfrogToSafety", qsTr("蛙跳到安全高度"), 0, false],
        ["LeapfrogFinish", qsTr("蛙跳完成"), 0, false]
    ]

    function calibrationText(status) {
        switch (status) {
        case 16: return qsTr("标定进行中")
        case 0: return qsTr("标定失败")
        case 1: return qsTr("标定曲线优")
        case 2: return qsTr("标定曲线良")
        case 3: return qsTr("标定曲线一般")
        default: return qsTr("无")
        }
    }
    function systemErrorText(code) {
        var texts = [qsTr("无"), qsTr("碰撞"), qsTr("无电容"), qsTr("电容丢失"), qsTr("超偏差")]
        return code >= 0 && code < texts.length ? texts[code] : String(code)
    }
    function runStateText(state) {
        var texts = [qsTr("停止"), qsTr("菜单设置"), qsTr("电机标定"), qsTr("电容标定"), qsTr("自动标定"),
                     qsTr("回原"), qsTr("跟随"), qsTr("上升"), qsTr("下降"), qsTr("急停")]
        return state >= 0 && state < texts.length ? texts[state] : String(state)
    }

    // The field editing property key, or null.
    function field(key) {
        for (var i = 0; i < fieldRepeater.count; ++i) {
            var loader = fieldRepeater.itemAt(i)
            if (loader && loader.key === key)
                return loader.item
        }
        return null
    }
    // Every field shows its property's value again.
    function reload() {
        for (var i = 0; i < fieldRepeater.count; ++i) {
            var loader = fieldRepeater.itemAt(i)
            if (loader && loader.item)
                loader.item.load()
        }
    }
    function readSettings() {
        heightController.getSetting()
        reload()
    }
    // A value still being typed is checked first; a refused one goes back
    // to its last valid value before the record is sent.
    function saveSettings() {
        for (var i = 0; i < fieldRepeater.count; ++i) {
            var loader = fieldRepeater.itemAt(i)
            if (loader && loader.item && loader.item.commit)
                loader.item.commit()
        }
        heightController.putSetting()
        heightController.saveSetting()
    }

    // Downloads firmware only while the controller answers completely.
    function updateFirmware() {
        if (!heightController.connectState) {
            firmwareText = qsTr("调高器尚未连接")
            return
        }
        firmwareText = heightController.updateFirmware() ? qsTr("刷新成功") : qsTr("刷新失败")
    }

    onOpenWindow: reload()

    // A number field of the record; whole-number fields take no fraction.
    component RecordField: KSettingField {
        property bool whole: false
        target: heightController
        ranged: true
        fieldWidth: 80
        function isDecimal(t) {
            var s = String(t).trim()
            var pattern = whole ? /^[+-]?\d+$/ : /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/
            return pattern.test(s) && isFinite(Number(s))
        }
    }
    // An on/off value of the record (stored as 1 or 0).
    component RecordFlag: Item {
        property string key: ""
        property string caption: ""
        property alias box: box
        function load() { box.checked = Number(heightController[key]) !== 0 }
        Text {
            width: 120
            anchors.verticalCenter: parent.verticalCenter
            text: parent.caption
            font.pixelSize: 12
        }
        KCheckBox {
            id: box
            x: 116
            anchors.verticalCenter: parent.verticalCenter
            onToggled: heightController[parent.key] = checked ? 1 : 0
        }
        Component.onCompleted: load()
    }
    // The piercing mode.
    component RecordChoice: KComboBox {
        property string key: ""
        model: [qsTr("直接穿孔"), qsTr("分段穿孔"), qsTr("渐进穿孔")]
        function load() {
            var v = Number(heightController[key])
            currentIndex = v >= 0 && v <= 2 ? v : -1
        }
        onActivated: heightController[key] = index
        Component.onCompleted: load()
    }
    component Lamp: Row {
        property bool lit: false
        property bool alarm: false
        property string caption: ""
        spacing: 4
        height: 18
        Rectangle {
            objectName: "light"
            width: 12
            height: 12
            radius: 6
            anchors.verticalCenter: parent.verticalCenter
            color: parent.lit ? (parent.alarm ? "red" : "#22b14c") : "#c8c8c8"
            border.color: "#808080"
        }
        Text {
            text: parent.caption
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    KGroupBox {
        id: settingsGroup
        objectName: "settingsGroup"
        x: 10
        y: 8
        width: root.width - 20
        title: qsTr("调高器参数")
        Column {
            spacing: 6
            Grid {
                rows: 10
                flow: Grid.TopToBottom
                columnSpacing: 24
                rowSpacing: 4
                Repeater {
                    id: fieldRepeater
                    model: root.fields
                    Loader {
                        readonly property string key: modelData[0]
                        width: 290
                        height: 26
                        // the captions take one width, so the boxes line up
                        onLoaded: {
                            var caption = item.children.length > 0 ? item.children[0] : null
                            if (modelData[3] !== "flag" && caption && caption.text === modelData[1])
                                caption.width = 120
                        }
                        sourceComponent: modelData[3] === "flag" ? flagComponent
                                         : modelData[3] === "choice" ? choiceComponent : numberComponent
                        Component {
                            id: numberComponent
                            RecordField {
                                objectName: modelData[0] + "Field"
                                key: modelData[0]
                                caption: modelData[1]
                                unit: modelData[2]
                                whole: modelData[3] === "int"
                                minValue: modelData[4]
                                maxValue: modelData[5]
                            }
                        }
                        Component {
                            id: flagComponent
                            RecordFlag {
                                key: modelData[0]
                                caption: modelData[1]
                                box.objectName: modelData[0] + "Field"
                            }
                        }
                        Component {
                            id: choiceComponent
                            RecordChoice {
                                objectName: modelData[0] + "Field"
                                key: modelData[0]
                                caption: modelData[1]
                            }
                        }
                    }
                }
            }
            Row {
                spacing: 8
                KButton { objectName: "readButton"; text: qsTr("读取"); onClicked: root.readSettings() }
                KButton { objectName: "saveButton"; text: qsTr("保存"); onClicked: root.saveSettings() }
            }
        }
    }

    KGroupBox {
        id: stateGroup
        objectName: "stateGroup"
        x: 10
        y: settingsGroup.y + settingsGroup.height + 8
        width: root.width - 20
        title: qsTr("调高器状态")
        Column {
            spacing: 6
            Grid {
                columns: 6
                columnSpacing: 16
                rowSpacing: 2
                Repeater {
                    id: lampRepeater
                    model: root.lamps
                    Lamp {
                        objectName: "lamp_" + modelData[0] + (modelData[2] > 1 ? "_" + modelData[2] : "")
                        caption: modelData[1]
                        alarm: modelData[3]
                        lit: {
                            var v = Number(heightController[modelData[0]])
                            return modelData[2] > 0 ? (v & modelData[2]) !== 0 : v !== 0
                        }
                    }
                }
            }
            Row {
                spacing: 18
                Text {
                    objectName: "heightText"
                    font.pixelSize: 12
                    text: qsTr("当前高度：") + Number(heightController.currentHeight).toFixed(3) + " mm"
                }
                Text {
                    objectName: "runStateText"
                    font.pixelSize: 12
                    text: qsTr("运行状态：") + root.runStateText(heightController.SystemRunState)
                }
                Text {
                    objectName: "systemErrorText"
                    font.pixelSize: 12
                    color: heightController.systemErrorAlarm !== 0 ? "red" : "black"
                    text: qsTr("系统报警：") + root.systemErrorText(heightController.systemErrorAlarm)
                }
                Text {
                    objectName: "capacitanceText"
                    font.pixelSize: 12
                    text: qsTr("电容：") + heightController.currentCapacitance + "   "
                          + qsTr("电容变化：") + heightController.detalCapacitance + "   "
                          + qsTr("标定值：") + heightController.calibrationValue
                }
                Text {
                    objectName: "calibrationText"
                    font.pixelSize: 12
                    text: qsTr("标定曲线：") + root.calibrationText(heightController.calibrationStatus)
                }
            }
        }
    }

    Column {
        x: 10
        y: stateGroup.y + stateGroup.height + 8
        spacing: 6
        Row {
            spacing: 8
            KButton { objectName: "homeButton"; text: qsTr("回原点"); onClicked: heightController.home() }
            KButton {
                objectName: "capCalButton"
                text: qsTr("电容标定")
                onClicked: heightController.capacitanceCalibration()
            }
            // Motor calibration has no command on this controller.
            KButton { objectName: "motorCalButton"; text: qsTr("电机标定"); enabled: false }
            KButton { objectName: "followOnButton"; text: qsTr("跟随"); onClicked: heightController.followOn() }
            KButton {
                objectName: "followOffButton"
                text: qsTr("停止跟随")
                onClicked: heightController.followOff(heightController.jumpSpeed)
            }
            KButton {
                objectName: "stopEmergencyButton"
                text: qsTr("急停")
                fontColor: "red"
                onClicked: heightController.stopEmergency()
            }
            KButton { objectName: "resetAlarmButton"; text: qsTr("清除报警"); onClicked: heightController.resetAlarm() }
            KButton { objectName: "reconnectButton"; text: qsTr("重连"); onClicked: heightController.reconnect() }
        }
        Row {
            spacing: 8
            KButton {
                objectName: "firmwareButton"
                text: qsTr("固件刷新")
                onClicked: root.updateFirmware()
            }
            Text {
                objectName: "firmwareResult"
                anchors.verticalCenter: parent.verticalCenter
                text: root.firmwareText
                font.pixelSize: root.fontPixelSize
            }
        }
    }
}
