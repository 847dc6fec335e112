import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"
import "qrc:/src/resource/config"

// "用户设置": the drawing-optimisation tolerances and the user customisation.
KWindow {
    id: root
    objectName: "OptimSettingDialog"
    title: qsTr("用户设置")
    width: 760
    height: 640

    readonly property var startPointNames: [qsTr("右"), qsTr("右上"), qsTr("上"), qsTr("左上"), qsTr("左"), qsTr("左下"),
                                            qsTr("下"), qsTr("右下")]
    property alias currentTab: tabs.currentIndex

    // The spline tolerance is at most 0.01 mm: a larger value is stored as 0.01.
    function storeSplineTol(value) {
        if (!isFinite(value))
            return
        if (value >= 0.01) {
            console.info(qsTr("样条精度最大不能超过0.01,否则自动优化为最大值0.01"))
            value = 0.01
        }
        userSetting.splineToPolylineTol = value
        splineField.load()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        TabBar {
            id: tabs
            objectName: "userSettingTabs"
            Layout.fillWidth: true
            TabButton { objectName: "optimTab"; text: qsTr("优化设置"); font.pixelSize: 12 }
            TabButton { objectName: "customTab"; text: qsTr("用户自定义"); font.pixelSize: 12 }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            ColumnLayout {
                objectName: "optimPage"
                spacing: 8
                KSettingField {
                    id: splineField
                    objectName: "splineTolField"
                    caption: qsTr("样条精度")
                    unit: "mm"
                    key: "splineToPolylineTol"
                    fieldWidth: 120
                    function delaySaveRoutine() { if (typedNumber) root.storeSplineTol(Number(text)) }
                    onAccepted: if (typedNumber) root.storeSplineTol(Number(text))
                }
                KConfigForm {
                    objectName: "optimForm"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    fields: [
                        { kind: "check", key: "autoDropOverlap", caption: qsTr("自动删除重复线") },
                        { kind: "number", key: "overlapTol", caption: qsTr("重复线精度"), unit: "mm", min: 0.0001, max: 10 },
                        { kind: "check", key: "autoJoin", caption: qsTr("自动合并相连线") },
                        { kind: "number", key: "joinTol", caption: qsTr("合并精度"), unit: "mm", min: 0.0001, max: 10 },
                        { kind: "check", key: "autoDropTiny", caption: qsTr("自动删除微小图形") },
                        { kind: "number", key: "tinyTol", caption: qsTr("微小尺寸"), unit: "mm", min: 0.0001, max: 1000 }
                    ]
                }
            }
            ColumnLayout {
                objectName: "customPage"
                KConfigForm {
                    objectName: "customForm"
                    onFieldChanged: {
                        if (key === "enableFindEdge" && !value) {
                            // Switching edge finding off clears its result.
                            userSetting.isPlaceInit = false
                            console.info(qsTr("关闭寻边功能，寻边结果清空"))
                        } else if (key === "selectEntityDashShow") {
                            drawingView.notifyUpdate()
                        } else if (key === "circleStartPointPos") {
                            userSetting.startPointAngle = 45 * value
                        }
                    }
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    fields: [
                        { kind: "heading", caption: qsTr("界面元素显示") },
                        { kind: "check", key: "isShow_softwareLimitation", caption: qsTr("显示软限位") },
                        { kind: "check", key: "isShow_upperInterpolartion", caption: qsTr("显示上层插补") },
                        { kind: "check", key: "isShow_usePSO", caption: qsTr("显示自动PSO") },
                        { kind: "check", key: "isShow_cubeSectionDialog", caption: qsTr("显示切管截面") },
                        { kind: "check", key: "isShow_cubeCrossDialog", caption: qsTr("显示相贯线") },
                        { kind: "check", key: "isShow_cubeProjectOnTube", caption: qsTr("显示管材投影") },
                        { kind: "check", key: "isShow_autoReturnOrigin", caption: qsTr("显示自动回原点") },
                        { kind: "check", key: "isShow_followOn", caption: qsTr("显示随动") },
                        { kind: "check", key: "isShow_motorInterf", caption: qsTr("显示电机干涉") },
                        { kind: "check", key: "enableFindEdge", caption: qsTr("启用寻边功能") },
                        { kind: "check", key: "enableWorkingCustomButton", caption: qsTr("加工显示自定义按钮") },
                        { kind: "heading", caption: qsTr("图形交互设置") },
                        { kind: "check", key: "selectEntityDashShow", caption: qsTr("选中图形虚线显示") },
                        { kind: "check", key: "pressOutEntityUnChecked", caption: qsTr("点击空白处取消选中") },
                        { kind: "check", key: "disableDragEntity", caption: qsTr("禁止拖动图形") },
                        { kind: "check", key: "isPurpleShowEntity", caption: qsTr("紫色显示图形") },
                        { kind: "check", key: "autoOptimEntitySort", caption: qsTr("自动优化排序") },
                        { kind: "check", key: "autoOpenLastFile", caption: qsTr("自动打开上次文件") },
                        { kind: "check", key: "autoBreakupDXF_File_Group", caption: qsTr("自动打散DXF群组") },
                        { kind: "check", key: "openFileAutoFitChangeZeroPosition", caption: qsTr("打开文件自动适配零点") },
                        { kind: "check", key: "runBorderIsReverse", caption: qsTr("走边框反向") },
                        { kind: "heading", caption: qsTr("圆起点位置自定义") },
                        { kind: "combo", key: "circleStartPointPos", caption: qsTr("圆起点位置:"), items: root.startPointNames },
                        { kind: "heading", caption: qsTr("切割系统信息自定义") },
                        { kind: "text", key: "softwareNameInfo", caption: qsTr("软件名称:") },
                        { kind: "text", key: "companyNameInfo", caption: qsTr("公司名称:") },
                        { kind: "text", key: "companyFaxInfo", caption: qsTr("公司传真:") },
                        { kind: "text", key: "technicalSupportInfo", caption: qsTr("技术支持:") },
                        { kind: "text", key: "companyAddressInfo", caption: qsTr("公司地址:") },
                        { kind: "heading", caption: qsTr("日志系统自定义") },
                        { kind: "heading", caption: qsTr("排序控制自定义") },
                        { kind: "check", key: "enableSortTips", caption: qsTr("启用排序提示") },
                        { kind: "heading", caption: qsTr("快速渲染") },
                        { kind: "check", key: "isSimpleDraw", caption: qsTr("简化绘制") },
                        { kind: "check", key: "isUseDrawCache", caption: qsTr("使用绘制缓存") },
                        { kind: "number", key: "simpleDrawRatio", caption: qsTr("简化比例:"), min: 1, max: 100 },
                        { kind: "check", key: "isShowFps", caption: qsTr("显示帧率") },
                        { kind: "heading", caption: qsTr("文件设置") },
                        { kind: "check", key: "isQuickReadFile", caption: qsTr("快速读取文件") }
                    ]
                }
                KSettingField {
                    id: logDays
                    objectName: "logSaveDaysField"
                    caption: qsTr("日志保存周期: ")
                    unit: qsTr("天")
                    key: "logSaveDays"
                    ranged: true
                    minValue: 1
                    maxValue: 90
                    fieldWidth: 120
                    function delaySaveRoutine() { if (check()) store(Number(text)) }
                }
            }
        }
    }
}
