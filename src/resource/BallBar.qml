import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource/BallBarLogic.js" as BallBarLogic

// "球杆仪": the parameters of the ball-bar test, its steps while it runs,
// and the positioning moves that mount the instrument.
KWindow {
    id: root
    objectName: "BallBar"
    title: qsTr("球杆仪")
    width: 660
    height: 560

    readonly property bool running: !!(cutter && cutter.isRunning)
    readonly property var steps: [
        qsTr("定位XY到圆心"), qsTr("定位Z到安装高度"), qsTr("等待继续指令"), qsTr("调高器回停靠"),
        qsTr("定位XY到球杆仪拆装点"), qsTr("定位Z到安装高度"), qsTr("等待继续指令"),
        qsTr("定位XYZ到圆周运动起点"), qsTr("逆时针圆周运动"), qsTr("定位XYZ到球杆仪拆装点"), qsTr("延时等待"),
        qsTr("定位XYZ到圆周运动起点"), qsTr("顺时针圆周运动"), qsTr("定位XYZ到球杆仪拆装点"), qsTr("程序执行完成")
    ]
    property alias currentTab: tabs.currentIndex

    // Moves X and Y of the current gantry to (x, y) at the positioning
    // speed; nothing moves when soft limits are on and the point lies outside
    // the cut range. what names the point in the log ("centre" or "mount").
    function moveXY(x, y, what) {
        if (userSetting.softwareLimitation
                && BallBarLogic.outside(x, y, BallBarLogic.cutRange(userSetting, deviceConfig))) {
            console.info(what === "centre" ? qsTr("圆心不在软限位内") : qsTr("拆装点不在软限位内"))
            return false
        }
        var xAxis = motionManager.getXAxisNum()
        var yAxis = motionManager.getYAxisNum()
        motionManager.setAxisJogSpeed(xAxis, userSetting.ballBarXYSpeed)
        motionManager.setAxisJogSpeed(yAxis, userSetting.ballBarXYSpeed)
        motionManager.moveTo(xAxis, x)
        motionManager.moveTo(yAxis, y)
        return true
    }
    function moveToCentre() {
        return moveXY(userSetting.ballBarCircleX, userSetting.ballBarCircleY, "centre")
    }
    function mountingPoint() {
        return BallBarLogic.mountingPoint(userSetting.ballBarCircleType, userSetting.ballBarCircleX,
                                          userSetting.ballBarCircleY, userSetting.ballBarCircleRadius,
                                          userSetting.ballBarSpacing)
    }
    function moveToMount() {
        var p = mountingPoint()
        return moveXY(p.x, p.y, "mount")
    }
    function moveZ() {
        heightController.moveTo(userSetting.ballBarChcZ, userSetting.ballBarChcZSpeed)
    }
    function start() {
        tabs.currentIndex = 1
        if (typeof cutter.ballBarTest === "function")
            cutter.ballBarTest()
        else
            console.info(qsTr("球杆仪测试不可用"))
    }
    function stop() {
        cutter.stop()
        userSetting.ballBarIsContinue = false
    }
    function reload() {
        var fields = [circleX, circleY, chcZ, radius, spacing, circleSpeed, xySpeed, zSpeed, pauseTime, circles]
        for (var i = 0; i < fields.length; ++i)
            fields[i].load()
    }

    onOpenWindow: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        TabBar {
            id: tabs
            objectName: "tabs"
            Layout.fillWidth: true
            TabButton { objectName: "paramTab"; text: qsTr("参数设定"); font.pixelSize: 12 }
            TabButton { objectName: "stepTab"; text: qsTr("执行程序"); font.pixelSize: 12 }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            GridLayout {
                id: params
                objectName: "params"
                enabled: !root.running
                columns: 2
                columnSpacing: 10
                rowSpacing: 8

                Row {
                    spacing: 6
                    KSettingField { id: circleX; objectName: "circleX"; caption: qsTr("圆心坐标 X:"); key: "ballBarCircleX"; unit: "mm" }
                    KSettingField { id: circleY; objectName: "circleY"; caption: qsTr("Y:"); key: "ballBarCircleY"; unit: "mm" }
                }
                KButton {
                    objectName: "fillCentre"
                    text: qsTr("填入当前坐标")
                    implicitWidth: 110
                    onClicked: {
                        userSetting.ballBarCircleX = motionManager.currentX
                        userSetting.ballBarCircleY = motionManager.currentY
                        circleX.load()
                        circleY.load()
                    }
                }
                KSettingField { id: chcZ; objectName: "chcZ"; caption: qsTr("设置Z轴坐标:"); key: "ballBarChcZ"; unit: "mm" }
                KButton {
                    objectName: "fillZ"
                    text: qsTr("填入当前坐标")
                    implicitWidth: 110
                    onClicked: {
                        userSetting.ballBarChcZ = heightController.currentHeight
                        chcZ.load()
                    }
                }
                KComboBox {
                    id: circleType
                    objectName: "circleType"
                    caption: qsTr("起点相对圆心方向：")
                    model: ["X+", "X-", "Y+", "Y-"]
                    currentIndex: userSetting.ballBarCircleType
                    onActivated: userSetting.ballBarCircleType = index
                    Layout.columnSpan: 2
                }
                KSettingField {
                    id: radius; objectName: "radius"; caption: qsTr("设置圆半径:"); key: "ballBarCircleRadius"; unit: "mm"
                    ranged: true; minValue: 0.01; maxValue: 3000
                }
                KSettingField { id: spacing; objectName: "spacing"; caption: qsTr("调整间隙:"); key: "ballBarSpacing"; unit: "mm" }
                KSettingField { id: circleSpeed; objectName: "circleSpeed"; caption: qsTr("圆周运动速度:"); key: "ballBarCircleSpeed"; unit: "mm/s" }
                KSettingField { id: xySpeed; objectName: "xySpeed"; caption: qsTr("XY轴定位速度:"); key: "ballBarXYSpeed"; unit: "mm/s" }
                KSettingField { id: zSpeed; objectName: "zSpeed"; caption: qsTr("Z轴定位速度:"); key: "ballBarChcZSpeed"; unit: "mm/s" }
                KSettingField { id: pauseTime; objectName: "pauseTime"; caption: qsTr("正反转间停顿时间:"); key: "ballBarSpacingTime"; unit: "ms" }
                KSettingField { id: circles; objectName: "circles"; caption: qsTr("圆周运动圈数:"); key: "ballBarDoCircleCount" }
                KCheckBox {
                    objectName: "hideCap"
                    text: qsTr("是否屏蔽电容")
                    checked: userSetting.ballBarIsHideChcCap
                    onToggled: userSetting.ballBarIsHideChcCap = checked
                }
                Item { Layout.fillHeight: true; Layout.columnSpan: 2 }
            }

            ListView {
                id: stepList
                objectName: "stepList"
                clip: true
                model: root.steps
                currentIndex: userSetting.ballBarCurrentIndex
                delegate: Rectangle {
                    width: stepList.width
                    height: 24
                    readonly property bool reached: index === userSetting.ballBarCurrentIndex
                    color: reached ? "#0078D4" : "transparent"
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 8
                        text: (index + 1) + ". " + modelData
                        font.pixelSize: 12
                        color: parent.reached ? "white" : "black"
                    }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            KButton { objectName: "startButton"; text: qsTr("开始"); enabled: !root.running; onClicked: root.start() }
            KButton {
                objectName: "continueButton"
                text: qsTr("继续")
                enabled: root.running && !userSetting.ballBarIsContinue
                onClicked: userSetting.ballBarIsContinue = true
            }
            KButton { objectName: "stopButton"; text: qsTr("停止"); onClicked: root.stop() }
            KButton { objectName: "centreButton"; text: qsTr("定位到圆心"); enabled: !root.running; onClicked: root.moveToCentre() }
            KButton { objectName: "mountButton"; text: qsTr("定位到拆装点"); implicitWidth: 100; enabled: !root.running; onClicked: root.moveToMount() }
            KButton { objectName: "zButton"; text: qsTr("Z轴定位"); enabled: !root.running; onClicked: root.moveZ() }
        }
    }
}
