import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource"

// The pages of the platform configuration tool that edit settings through
// field lists; the card and squareness pages are pages of their own.
Item {
    id: root
    objectName: "ConfigPages"
    property var tool: null

    function t(caption) { return tool ? tool.pageText(caption) : caption }
    readonly property var polarItems: [qsTr("普通方式+正向"), qsTr("普通方式-反向")]
    readonly property var dirItems: [qsTr("负向"), qsTr("正向")]
    readonly property var signalItems: [qsTr("原点信号"), qsTr("限位信号")]
    readonly property var limitDirItems: [qsTr("正向"), qsTr("负向"), qsTr("正向(上升沿)"), qsTr("正向(下降沿)"),
                                          qsTr("负向(上升沿)"), qsTr("负向(下降沿)")]
    readonly property var daItems: [qsTr("不使用"), "DA1", "DA2", "DA3", "DA4"]
    readonly property string airUnit: ["bar", "psi", "Mpa"][Number(userSetting.unitAirType)] || "bar"
    // Per gas alarm input: its input number and whether it is normally open.
    function gasAlarmFields() {
        var alarms = [["ioNormalAirWarning", qsTr("空气压力报警输入:")], ["ioOxygenWarning", qsTr("氧气压力报警输入:")],
                      ["ioNitrogenWarning", qsTr("氮气压力报警输入:")],
                      ["ioHighpreNormalAirWarning", qsTr("高压空气报警输入:")],
                      ["ioHighpreOxygenWarning", qsTr("高压氧气报警输入:")],
                      ["ioHighpreNitrogenWarning", qsTr("高压氮气报警输入:")],
                      ["ioLowpreWarning", qsTr("低压总阀报警输入:")], ["ioHighpreWarning", qsTr("高压总阀报警输入:")],
                      ["ioAirWarning", qsTr("总阀报警输入:")]]
        var out = []
        for (var i = 0; i < alarms.length; ++i) {
            out.push({ kind: "number", key: alarms[i][0], caption: alarms[i][1], min: -1, max: 255 })
            out.push({ kind: "combo", key: alarms[i][0] + "AlwaysHigh", caption: qsTr("报警电平:"),
                       items: [qsTr("常开"), qsTr("常闭")], values: [true, false] })
        }
        return out
    }
    readonly property bool jobRunning: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning
    readonly property string listReason: qsTr("此列表在“IO列表”页编辑，这里的字段不可编辑。")

    function axisFields(p, title) {
        return [
            { kind: "heading", caption: title },
            { kind: "number", key: p + "MaxSpeed", caption: qsTr("最大速度:"), unit: "mm/s", min: 0, max: 100000 },
            { kind: "number", key: p + "MaxAcc", caption: qsTr("最大加速度:"), unit: "mm/s²", min: 0, max: 1000000 },
            { kind: "polar", key: p + "StatusPolar", bit: 4, caption: qsTr("伺服报警:") },
            { kind: "combo", key: p + "PositionDirMode", caption: qsTr("位置模式:"), items: root.polarItems }
        ]
    }
    function homingFields(p, title) {
        return [
            { kind: "heading", caption: title },
            { kind: "combo", key: p + "ReturnHomeSampleSignalType", caption: qsTr("回零信号:"), items: root.signalItems },
            { kind: "combo", key: p + "ReturnHomeDirType", caption: qsTr("搜索方向:"), items: root.dirItems, bool: true },
            { kind: "check", key: p + "EnableZPhase", caption: qsTr("使用Z相") },
            { kind: "combo", key: p + "ReturnHomeToLimitDirType", caption: qsTr("回限位方向:"), items: root.limitDirItems },
            { kind: "polar", key: p + "StatusPolar", bit: 1, caption: qsTr("正限位:") },
            { kind: "polar", key: p + "StatusPolar", bit: 2, caption: qsTr("负限位:") },
            { kind: "polar", key: p + "StatusPolar", bit: 3, caption: qsTr("原点开关:") }
        ]
    }
    function platformFields(p, title) {
        var busKey = p === "xPlatformAxis" ? "xPlatformIsBusSearchHome"
                   : p === "yPlatformAxis" ? "yPlatformIsBusSearchHome" : "zPlatformIsBusSearchHome"
        return axisFields(p, title).concat(homingFields(p, qsTr("回原点")).slice(1)).concat([
            { kind: "check", key: busKey, caption: qsTr("总线回零") }
        ])
    }
    // ---- the machine page's entries of the per-motor lists ----
    function countFields(motorKeys) {
        return [
            { kind: "number", key: motorKeys[0] + "_countDenominator", caption: qsTr("每运动"), unit: "mm",
              min: -1000000, max: 1000000, slot: "countDenominator", motors: motorKeys, count: true },
            { kind: "number", key: motorKeys[0] + "_countNumerator", caption: qsTr("mm对应"), unit: qsTr("个脉冲"),
              min: -100000000, max: 100000000, slot: "countNumerator", motors: motorKeys, count: true }
        ]
    }
    function encoderFields(motorKey) {
        return [
            { kind: "check", key: motorKey + "_jogReverse", caption: qsTr("JOG反向"), slot: "jogReverse", motors: [motorKey] },
            { kind: "check", key: motorKey + "_moterEncoderReverse", caption: qsTr("编码器反向"),
              slot: "moterEncoderReverse", motors: [motorKey] },
            { kind: "check", key: motorKey + "_moterVirtualEncoderReverse", caption: qsTr("虚拟编码器"),
              slot: "moterVirtualEncoderReverse", motors: [motorKey] }
        ]
    }
    function travelField(isX) {
        return { kind: "number", key: isX ? "cutRangeRight" : "cutRangeTop", target: deviceConfig,
                 caption: isX ? qsTr("X行程:") : qsTr("Y行程:"), unit: "mm", min: 0, max: 100000, slot: "travel", x: isX }
    }
    readonly property var circleCountField: ({
        kind: "number", key: "wAxisCircleCount", target: deviceConfig, caption: qsTr("旋转一周对应count"),
        min: 1, max: 1000000000, slot: "circleCount"
    })

    function pulse(motor) {
        var n = deviceConfig.countNumerator[motor]
        var d = deviceConfig.countDenominator[motor]
        return (n !== undefined && d !== undefined && d !== 0) ? (n / d).toFixed(2) : "--"
    }

    KConfigPage {
        anchors.fill: parent
        caption: "总览"
        title: root.t(caption)
        fields: [
            { kind: "heading", caption: qsTr("维护信息") },
            { kind: "text", key: "machineName", caption: qsTr("机床名称:") },
            { kind: "text", key: "machineType", caption: qsTr("机床型号:") },
            { kind: "text", key: "laserHeadType", caption: qsTr("切割头型号:") },
            { kind: "text", key: "machineNumber", caption: qsTr("机床编号:") },
            { kind: "text", key: "machineReleaseData", caption: qsTr("机床出场日期:") },
            { kind: "text", key: "copyrightInfo", caption: qsTr("版权信息:") },
            { kind: "heading", caption: qsTr("机床") },
            { kind: "note", caption: qsTr("X轴:") + (userSetting.xAxisIsTwoDrive ? qsTr("双驱") : qsTr("单驱"))
                                     + "  " + qsTr("Y轴:") + (userSetting.yAxisIsTwoDrive ? qsTr("双驱") : qsTr("单驱")) },
            { kind: "note", caption: qsTr("行程:") + " X " + (deviceConfig.cutRangeRight - deviceConfig.cutRangeLeft).toFixed(1)
                                     + " mm, Y " + (deviceConfig.cutRangeTop - deviceConfig.cutRangeBottom).toFixed(1) + " mm" },
            { kind: "note", caption: qsTr("脉冲当量:") + " X " + root.pulse(userSetting.xAxisMainMoterNum)
                                     + ", Y " + root.pulse(userSetting.yAxisMainMoterNum) },
            { kind: "note", caption: qsTr("最大速度:") + " X " + userSetting.xAxisMaxSpeed + " mm/s, Y " + userSetting.yAxisMaxSpeed
                                     + " mm/s  " + qsTr("最大加速度:") + " X " + userSetting.xAxisMaxAcc + ", Y " + userSetting.yAxisMaxAcc },
            { kind: "heading", caption: qsTr("调高器") },
            { kind: "note", caption: qsTr("IP地址:") + " " + userSetting.heightControllerIP },
            { kind: "heading", caption: qsTr("激光器") },
            { kind: "note", caption: qsTr("最大功率:") + " " + deviceConfig.maxPower + "W" },
            { kind: "heading", caption: qsTr("辅助气体") },
            { kind: "note", caption: qsTr("空气") + ": " + userSetting.ioNormalAirOn + "  " + qsTr("氧气") + ": "
                                     + userSetting.ioOxygenOn + "  " + qsTr("氮气") + ": " + userSetting.ioNitrogenOn },
            { kind: "heading", caption: qsTr("焦点控制") },
            { kind: "note", caption: qsTr("Z轴:") + (userSetting.enableGlobleFocus ? qsTr("开启") : qsTr("关闭")) },
            { kind: "heading", caption: qsTr("高级功能") },
            { kind: "note", caption: qsTr("视觉模块:") + (userSetting.isEnableVision ? qsTr("开启") : qsTr("关闭"))
                                     + "  " + qsTr("切管模块:") + (userSetting.isCutCube ? qsTr("开启") : qsTr("关闭")) }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "机床"
        title: userSetting.isCutCube ? qsTr("机床") + " (" + qsTr("切管") + ")" : root.t(caption)
        fields: root.axisFields("xAxis", userSetting.isCutCube ? qsTr("X轴(旋转轴)") : qsTr("X轴")).slice(0, 1)
                .concat([{ kind: "axis", key: "xAxisMainMoterNum", caption: qsTr("轴号:") }])
                .concat(userSetting.isCutCube ? [root.circleCountField] : root.countFields(["xAxisMainMoterNum"]))
                .concat([root.travelField(true)])
                .concat(root.axisFields("xAxis", "").slice(1))
                .concat(root.encoderFields("xAxisMainMoterNum"))
                .concat(root.axisFields("yAxis", qsTr("Y轴")).slice(0, 1))
                .concat([{ kind: "axis", key: "yAxisMainMoterNum", caption: qsTr("轴号:") }])
                .concat(root.countFields(["yAxisMainMoterNum", "yAxisSlaveMoterNum"]))
                .concat([root.travelField(false)])
                .concat(root.axisFields("yAxis", "").slice(1))
                .concat(root.encoderFields("yAxisMainMoterNum"))
                .concat([{ kind: "check", key: "yAxisIsTwoDrive", caption: qsTr("Y轴双驱") },
                          { kind: "axis", key: "yAxisSlaveMoterNum", caption: qsTr("Y2轴号:"), enabledBy: "yAxisIsTwoDrive" },
                          { kind: "polar", key: "yAxisSlaveStatusPolar", bit: 4, caption: qsTr("Y2伺服报警:"),
                            enabledBy: "yAxisIsTwoDrive" },
                          { kind: "combo", key: "yAxisSlavePositionDirMode", caption: qsTr("Y2位置模式:"), items: root.polarItems,
                            enabledBy: "yAxisIsTwoDrive" }])
                .concat(root.encoderFields("yAxisSlaveMoterNum").map(function(f) {
                    f.enabledBy = "yAxisIsTwoDrive"
                    f.caption = "Y2 " + f.caption
                    return f
                }))
                .concat(root.axisFields("wAxis", userSetting.isCutCube ? qsTr("W轴(定心轴)") : qsTr("W轴")).slice(0, 1))
                .concat([{ kind: "axis", key: "wAxisMainMoterNum", caption: qsTr("轴号:") }])
                .concat(root.countFields(["wAxisMainMoterNum"]))
                .concat(root.axisFields("wAxis", "").slice(1))
                .concat(root.encoderFields("wAxisMainMoterNum"))
    }
    KConfigPage {
        anchors.fill: parent
        caption: "激光器"
        title: root.t(caption)
        fields: [
            // in the order of the laser device's sources: 0 the serial
            // QCW150, 1 the source driven by the card's outputs
            { kind: "combo", key: "laserDeviceType", caption: qsTr("激光器类型:"),
              items: ["QCW150", qsTr("通用")] },
            { kind: "combo", key: "connectType", caption: qsTr("连接方式:"), items: [qsTr("板卡"), qsTr("串口"), qsTr("网口")] },
            { kind: "text", key: "laserDeviceConnectInfo", caption: qsTr("连接信息:") },
            { kind: "check", key: "laserDeviceIsReceiveRet", caption: qsTr("接收激光器返回") },
            { kind: "button", key: "isConnect", target: laserDevice, caption: qsTr("连接"),
              method: "connect", argument: "laserDeviceConnectInfo", busy: "isProcessing",
              busyText: qsTr("连接中"), onText: qsTr("已连接"), offText: qsTr("未连接") },
            { kind: "number", key: "ioGateNumber", caption: qsTr("激光使能输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioRedLaserNumber", caption: qsTr("红光输出:"), min: -1, max: 255 },
            { kind: "combo", key: "daLaserOnNum", caption: qsTr("激光DA通道:"), items: root.daItems },
            { kind: "number", key: "maxPower", target: deviceConfig, caption: qsTr("最大功率:"), unit: "W", min: 1, max: 100000 }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "调高器"
        title: root.t(caption)
        fields: [
            { kind: "combo", key: "heightControllerType", caption: qsTr("调高器类型:"), items: [qsTr("板卡调高器"), qsTr("独立调高器")] },
            { kind: "text", key: "heightControllerIP", caption: qsTr("IP地址:") },
            { kind: "number", key: "heightControllerMoterNum", caption: qsTr("电机号:"), min: -1, max: 16 },
            { kind: "check", key: "isStartNotifyChcCapCal", caption: qsTr("开机提示电容标定") }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "辅助气体"
        title: root.t(caption)
        fields: [
            { kind: "heading", caption: qsTr("气体配置") },
            { kind: "number", key: "ioNormalAirOn", caption: qsTr("空气输出:"), min: -1, max: 255 },
            { kind: "combo", key: "daNormalAirNum", caption: qsTr("空气DA通道:"), items: root.daItems },
            { kind: "number", key: "normalAirMaxValue", caption: qsTr("空气最大气压:"), unit: root.airUnit, slot: "airPressure" },
            { kind: "number", key: "ioOxygenOn", caption: qsTr("氧气输出:"), min: -1, max: 255 },
            { kind: "combo", key: "daOxygenNum", caption: qsTr("氧气DA通道:"), items: root.daItems },
            { kind: "number", key: "oxygenMaxValue", caption: qsTr("氧气最大气压:"), unit: root.airUnit, slot: "airPressure" },
            { kind: "number", key: "ioNitrogenOn", caption: qsTr("氮气输出:"), min: -1, max: 255 },
            { kind: "combo", key: "daNitrogenNum", caption: qsTr("氮气DA通道:"), items: root.daItems },
            { kind: "number", key: "nitrogenMaxValue", caption: qsTr("氮气最大气压:"), unit: root.airUnit, slot: "airPressure" },
            { kind: "number", key: "ioHighpreNormalAirOn", caption: qsTr("高压空气输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioHighpreOxygenOn", caption: qsTr("高压氧气输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioHighpreNitrogenOn", caption: qsTr("高压氮气输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioLowpreOn", caption: qsTr("低压总阀输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioHighpreOn", caption: qsTr("高压总阀输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioAirOn", caption: qsTr("总阀输出:"), min: -1, max: 255 },
            { kind: "combo", key: "maxAirDa", caption: qsTr("DA电压范围:"), items: ["0-5V", "0-10V"], values: [5, 10] },
            { kind: "check", key: "isAirOffToClearAirPre", caption: qsTr("关闭气体时将DA输出为0") },
            { kind: "heading", caption: qsTr("气体报警") }
        ].concat(root.gasAlarmFields())
    }
    KConfigPage {
        anchors.fill: parent
        caption: "焦点控制"
        title: root.t(caption)
        fields: [{ kind: "check", key: "enableGlobleFocus", caption: qsTr("启用Z轴(焦点)") }]
                .concat(root.axisFields("zAxis", qsTr("Z轴")))
                .concat([{ kind: "number", key: "zNegSoftwareLimit", target: deviceConfig, caption: qsTr("Z负限位:"), unit: "mm", min: -1000, max: 1000 },
                          { kind: "number", key: "zPosSoftwareLimit", target: deviceConfig, caption: qsTr("Z正限位:"), unit: "mm", min: -1000, max: 1000 }])
                .concat(root.homingFields("zAxis", qsTr("回原点")))
    }
    KConfigPage {
        anchors.fill: parent
        caption: "报警"
        title: root.t(caption)
        fields: [
            { kind: "number", key: "ioEmergencyStop", caption: qsTr("急停输入:"), min: -1, max: 255 },
            { kind: "check", key: "ioEmergencyStopAlwaysHigh", caption: qsTr("急停常开") },
            { kind: "number", key: "ioGrating", caption: qsTr("光栅输入:"), min: -1, max: 255 },
            { kind: "check", key: "ioGratingAlwaysHigh", caption: qsTr("光栅常开") },
            { kind: "check", key: "isHandleResetWarning", caption: qsTr("手动复位报警") },
            { kind: "number", key: "twoDriveTolLimit", caption: qsTr("双驱偏差报警:"), min: 0, max: 1000000 },
            { kind: "number", key: "twoDriveDangerousTolLimit", caption: qsTr("双驱危险偏差:"), min: 0, max: 10000000 },
            { kind: "number", key: "slaveAxisOffset", caption: qsTr("从轴偏移:"), min: -10000000, max: 10000000 },
            { kind: "heading", caption: qsTr("自定义报警") },
            { kind: "note", caption: root.listReason, color: "#C00000" }
        ]
    }
    Repeater {
        model: ["扩展IO", "通用输入"]
        KConfigPage {
            anchors.fill: parent
            caption: modelData
            title: root.t(caption)
            unavailableReason: root.listReason
            fields: modelData === "扩展IO"
                    ? [{ kind: "combo", key: "boardIOCountsType", caption: qsTr("扩展IO板数量:"), items: ["0", "1", "2", "3", "4"] }]
                    : []
        }
    }
    KConfigPage {
        anchors.fill: parent
        caption: "通用输出"
        title: root.t(caption)
        fields: [
            { kind: "check", key: "enableTwinkleIOWarningLight", caption: qsTr("报警灯闪烁") },
            { kind: "number", key: "ioWarningLight", caption: qsTr("报警灯输出:"), min: -1, max: 255 },
            { kind: "number", key: "onTimeTwinkleIOWarningLight", caption: qsTr("亮时间:"), unit: "ms", min: 10, max: 100000 },
            { kind: "number", key: "offTimeTwinkleIOWarningLight", caption: qsTr("灭时间:"), unit: "ms", min: 10, max: 100000 },
            { kind: "check", key: "isEnableHeartBeat", caption: qsTr("启用心跳输出") },
            { kind: "number", key: "ioHeartBeat", caption: qsTr("心跳输出:"), min: -1, max: 255 },
            { kind: "number", key: "heartBeatTime", caption: qsTr("心跳周期:"), unit: "ms", min: 10, max: 100000 },
            { kind: "heading", caption: qsTr("润滑") },
            { kind: "check", key: "lubricateByTime", caption: qsTr("按时间润滑") },
            { kind: "number", key: "lubricateSpaceTime", caption: qsTr("润滑间隔时间:"), min: 0, max: 1e7 },
            { kind: "check", key: "lubricateByMileage", caption: qsTr("按里程润滑") },
            { kind: "number", key: "lubricateSpaceMileage", caption: qsTr("润滑间隔里程:"), min: 0, max: 1e9 },
            { kind: "number", key: "lubricateControlOutput", caption: qsTr("润滑输出:"), min: -1, max: 255 },
            { kind: "number", key: "lubricateSingleTime", caption: qsTr("单次润滑时间:"), min: 0, max: 1e7 },
            { kind: "heading", caption: qsTr("自定义输出") },
            { kind: "note", caption: root.listReason, color: "#C00000" }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "分区输出"
        title: root.t(caption)
        fields: [
            { kind: "check", key: "isEnableSplitZoneOutput", caption: qsTr("启用分区输出") },
            { kind: "check", key: "isOnlyCutOpenSplitZoneOutput", caption: qsTr("仅切割时打开分区输出") },
            { kind: "check", key: "isDelaySplitZoneOutput", caption: qsTr("延时关闭分区输出") },
            { kind: "number", key: "delaySplitZoneOutputTimeMs", caption: qsTr("延时时间:"), unit: "ms", min: 0, max: 600000 },
            { kind: "heading", caption: qsTr("分区表") },
            { kind: "note", caption: root.listReason, color: "#C00000" }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "无线手持盒"
        title: root.t(caption)
        fields: {
            var l = []
            for (var i = 1; i <= 5; ++i)
                l.push({ kind: "text", key: "Key" + i + "HandleBoxDoActionKey", caption: qsTr("按键") + i + ":" })
            for (var j = 1; j <= 5; ++j)
                l.push({ kind: "text", key: "FnKey" + j + "HandleBoxDoActionKey", caption: "Fn+" + qsTr("按键") + j + ":" })
            return l
        }
    }
    KConfigPage {
        anchors.fill: parent
        caption: "视觉配置"
        title: root.t(caption)
        fields: [
            { kind: "combo", key: "visionConfigXMoveType", caption: qsTr("X移动方式:"), items: [qsTr("移动相机"), qsTr("移动工件")], bool: true },
            { kind: "combo", key: "visionConfigYMoveType", caption: qsTr("Y移动方式:"), items: [qsTr("移动相机"), qsTr("移动工件")], bool: true },
            { kind: "combo", key: "visionConfigClearnessPosType", caption: qsTr("对焦位置:"), items: [qsTr("当前位置"), qsTr("固定位置")] },
            { kind: "check", key: "isSortMark", caption: qsTr("mark点排序") },
            { kind: "check", key: "isVisionFailedPopMsgBox", caption: qsTr("识别失败弹窗提示") },
            { kind: "check", key: "isVisionContinueUseSpace", caption: qsTr("连续识别使用间距") }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "高级功能"
        title: root.t(caption)
        fields: [
            { kind: "check", key: "isEnableVision", caption: qsTr("启动视觉模块") },
            { kind: "check", key: "enableVisionFindEdgeMark", caption: qsTr("启用视觉寻边定位"), enabledBy: "isEnableVision" },
            { kind: "check", key: "isCutCube", caption: qsTr("启动切管模块") },
            { kind: "check", key: "isEnableCubeAndSheetIntegrated", caption: qsTr("启用板管一体"), enabledBy: "isCutCube" },
            { kind: "check", key: "qmlWarning", caption: qsTr("查看qml报警") },
            { kind: "check", key: "systemWarning", caption: qsTr("查看system报警") },
            { kind: "check", key: "isEnableDoubleX", caption: qsTr("启用双切管") },
            { kind: "check", key: "isEnableDoublePlace", caption: qsTr("启用双工作台") },
            { kind: "check", key: "upperInterpolartion", caption: qsTr("上层插补(测试)"),
              enabledBy: "isShow_upperInterpolartion&!jobRunning" },
            { kind: "check", key: "isViewFollowLaser", caption: qsTr("启用激光头随动图纸"), enabledBy: "!jobRunning" },
            { kind: "check", key: "isSelectCutButVisionAllMark", caption: qsTr("当切割选择图形时识别所有mark点") }
        ]
        onFieldChanged: {
            if (key === "isCutCube") {
                // The tube mode takes what the dispatcher grants for the request.
                var granted = actionDispatch.ensureToOpenCubeMode(value)
                userSetting.isCutCube = granted
                if (granted)
                    userSetting.configCurrentTab = "机床"
            } else if (key === "isEnableDoubleX" && value) {
                userSetting.configCurrentTab = "双平台X机床"
            } else if (key === "isEnableDoublePlace" && value) {
                userSetting.configCurrentTab = "双平台Y机床"
            }
        }
    }
    KConfigPage {
        anchors.fill: parent
        caption: "双平台X机床"
        title: root.t(caption)
        fields: root.platformFields("xPlatformAxis", qsTr("X轴"))
                .concat([{ kind: "number", key: "cutRangeRight2", target: deviceConfig, caption: qsTr("X行程:"), unit: "mm", min: 0, max: 100000 }])
    }
    KConfigPage {
        anchors.fill: parent
        caption: "双平台Y机床"
        title: root.t(caption)
        fields: root.platformFields("yPlatformAxis", qsTr("Y轴"))
                .concat([{ kind: "number", key: "cutRangeTop2", target: deviceConfig, caption: qsTr("Y行程:"), unit: "mm", min: 0, max: 100000 }])
    }
    KConfigPage {
        anchors.fill: parent
        caption: "双平台Z机床"
        title: root.t(caption)
        fields: root.platformFields("zPlatformAxis", qsTr("Z轴"))
    }
    KConfigPage {
        anchors.fill: parent
        caption: "双平台配置"
        title: root.t(caption)
        fields: [
            { kind: "heading", caption: qsTr("平台A") },
            { kind: "number", key: "platformALoadPoint", caption: qsTr("上料点:"), unit: "mm", min: -100000, max: 100000 },
            { kind: "number", key: "platformAWorkPoint", caption: qsTr("加工点:"), unit: "mm", min: -100000, max: 100000 },
            { kind: "number", key: "platformAUnLoadPoint", caption: qsTr("下料点:"), unit: "mm", min: -100000, max: 100000 },
            { kind: "number", key: "ioPlatformALoadSignal", caption: qsTr("平台A上料完成："), min: -1, max: 255 },
            { kind: "combo", key: "ioPlatformALoadSignalAlwaysHigh", caption: qsTr("极性:"), items: [qsTr("常闭"), qsTr("常开")], bool: true },
            { kind: "number", key: "ioPlatformAUnLoadSignal", caption: qsTr("平台A下料完成："), min: -1, max: 255 },
            { kind: "combo", key: "ioPlatformAUnLoadSignalAlwaysHigh", caption: qsTr("极性:"), items: [qsTr("常闭"), qsTr("常开")], bool: true },
            { kind: "heading", caption: qsTr("平台B") },
            { kind: "number", key: "platformBLoadPoint", caption: qsTr("上料点:"), unit: "mm", min: -100000, max: 100000 },
            { kind: "number", key: "platformBWorkPoint", caption: qsTr("加工点:"), unit: "mm", min: -100000, max: 100000 },
            { kind: "number", key: "platformBUnLoadPoint", caption: qsTr("下料点:"), unit: "mm", min: -100000, max: 100000 },
            { kind: "number", key: "ioPlatformBLoadSignal", caption: qsTr("平台B上料完成："), min: -1, max: 255 },
            { kind: "combo", key: "ioPlatformBLoadSignalAlwaysHigh", caption: qsTr("极性:"), items: [qsTr("常闭"), qsTr("常开")], bool: true },
            { kind: "number", key: "ioPlatformBUnLoadSignal", caption: qsTr("平台B下料完成："), min: -1, max: 255 },
            { kind: "combo", key: "ioPlatformBUnLoadSignalAlwaysHigh", caption: qsTr("极性:"), items: [qsTr("常闭"), qsTr("常开")], bool: true }
        ]
    }
    KConfigPage {
        anchors.fill: parent
        caption: "双平台激光配置"
        title: root.t(caption)
        fields: [
            { kind: "number", key: "ioGateNumber_2", caption: qsTr("激光使能输出:"), min: -1, max: 255 },
            { kind: "number", key: "ioRedLaserNumber_2", caption: qsTr("红光输出:"), min: -1, max: 255 },
            { kind: "combo", key: "daLaserOnNum_2", caption: qsTr("激光DA通道:"), items: root.daItems }
        ]
    }
    KLazyPage {
        anchors.fill: parent
        caption: "密码设置"
        sourceComponent: Component { PasswordSettingPage { title: root.t("密码设置") } }
    }
}
