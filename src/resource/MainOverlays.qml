import QtQuick 2.15
import QtQml 2.15
import Varnex 1.0

// The bars and panels laid over the window: the safety notice while jogging,
// the active warning, a running script, and the homing panel.
Item {
    id: root
    property var window: null

    function flag(object, name) {
        return !!(object && object[name])
    }
    readonly property bool scriptRunning: typeof javaScriptManager !== "undefined" && flag(javaScriptManager, "isScriptRunning")
    readonly property bool cutting: flag(cutter, "isRunning")
    readonly property bool homing: flag(motionManager, "homing")

    // Over the drawing area only, so the side panels' buttons stay free.
    readonly property real areaLeft: window && window.centreWidth > 0 ? window.centreLeft : 0
    readonly property real areaWidth: window && window.centreWidth > 0 ? window.centreWidth : width
    Column {
        objectName: "overlayBars"
        anchors.top: parent.top
        anchors.topMargin: 140
        width: Math.max(0, Math.min(root.width * 0.6, root.areaWidth - 8))
        x: root.areaLeft + (root.areaWidth - width) / 2
        spacing: 2

        Rectangle {
            objectName: "jogTips"
            width: parent.width
            height: 30
            visible: userSetting.visibleJogTips
            color: "yellow"
            Text {
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                text: qsTr("机床运行时，严禁将手和身体的任意部位伸进机床!")
                color: "red"
                font.pixelSize: 16
                font.bold: true
            }
        }
        Rectangle {
            objectName: "warningBar"
            width: parent.width
            height: 30
            visible: root.flag(warningManager, "hasWarning") || root.flag(warningManager, "handleWarning")
            color: "red"
            opacity: 0.8
            Text {
                anchors.centerIn: parent
                objectName: "warningBarText"
                // narrowed beside the reset button, the font shrinks to fit
                width: parent.width - 2 * (resetWarning.visible ? resetWarning.width + 8 : 4)
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                text: warningManager.showWarningString !== undefined ? KShownText.text(warningManager.showWarningString) : ""
                color: "yellow"
                font.pixelSize: 16
            }
            // With every alarm to be cleared by hand, the latch stays until
            // the operator resets it here.
            KButton {
                id: resetWarning
                objectName: "resetWarningButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                height: 24
                text: qsTr("报警复位")
                visible: root.flag(warningManager, "handleWarning")
                onClicked: warningManager.handleResetWarning()
            }
        }
        Rectangle {
            objectName: "scriptBar"
            width: parent.width
            height: 30
            visible: root.scriptRunning
            color: "yellow"
            Text {
                anchors.centerIn: parent
                text: root.cutting ? qsTr("脚本正在运行") : qsTr("脚本正在运行，点击该区域终止")
                font.pixelSize: 16
            }
            MouseArea {
                anchors.fill: parent
                enabled: !root.cutting
                onClicked: {
                    if (typeof javaScriptManager.abortExec === "function")
                        javaScriptManager.abortExec()
                }
            }
        }
    }

    // While homing the cutter counts as running.
    Binding {
        target: cutter
        property: "isRunning"
        value: root.homing
        when: root.homing
        restoreMode: Binding.RestoreBindingOrValue
    }

    Rectangle {
        objectName: "homingPanel"
        anchors.centerIn: parent
        visible: root.homing
        width: root.window ? root.window.lui.main_searchHome_width : 400
        height: root.window ? root.window.lui.main_searchHome_height : 250
        color: "white"
        border.color: "#0078D4"
        radius: 4
        MouseArea { anchors.fill: parent } // nothing behind it takes input
        Column {
            anchors.centerIn: parent
            spacing: 12
            Text { text: qsTr("正在回零，禁止操作 "); font.pixelSize: 18; anchors.horizontalCenter: parent.horizontalCenter }
            Text { text: "X: " + KShownText.text(userSetting.xSearchHomeState || ""); font.pixelSize: 14 }
            Text { text: "Y: " + KShownText.text(userSetting.ySearchHomeState || ""); font.pixelSize: 14 }
            Text { text: "Z: " + KShownText.text(userSetting.zSearchHomeState || ""); font.pixelSize: 14 }
            KButton {
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.window ? root.window.lui.main_searchHome_btn_width : 120
                text: qsTr("取消回零 ")
                onClicked: cutter.searchHome()
            }
        }
    }
}
