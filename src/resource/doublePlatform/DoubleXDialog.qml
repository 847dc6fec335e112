import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The double-rotary-axis console: which rotary axis works, each axis's W
// position (typed, taken from the machine, or moved to) and its zero point.
// It is shown while isEnableDoubleX is set and cannot be closed.
KWindow {
    id: root
    objectName: "DoubleXDialog"
    title: qsTr("双旋转轴控制台")
    width: 400
    height: 330
    flags: Qt.Tool | Qt.WindowTitleHint

    readonly property bool running: cutter.isRunning
    readonly property var systems: {
        var l = [qsTr("浮动坐标系")]
        for (var i = 1; i <= 10; ++i)
            l.push(qsTr("工件坐标系%1").arg(i))
        return l
    }

    // A close request leaves the console open; the setting hides it.
    readonly property bool refusesClose: true
    onClosing: close.accepted = false

    function selectAxis(index) {
        userSetting.currentXAxisIndex = index
        userSetting.isDoublePlatformDiffFile = false
        if (index === 0)
            actionDispatch.doublePlatformSelectCoord(userSetting.platformAFilePath, userSetting.platformACsType)
        else
            actionDispatch.doublePlatformSelectCoord(userSetting.platformBFilePath, userSetting.platformBCsType)
    }
    // A whole W position from the text, or NaN.
    function wPosition(text) {
        var t = String(text).trim()
        var v = t === "" ? NaN : Number(t)
        return isFinite(v) && Math.floor(v) === v && Math.abs(v) <= 1000000 ? v : NaN
    }
    function storeW(field, name) {
        var v = wPosition(field.text)
        if (!isNaN(v))
            userSetting[name] = v
        field.text = String(Math.round(userSetting[name]))
    }
    function toW(name) {
        var w = motionManager.getWAxisNum()
        var target = userSetting[name]
        if (w < 1 || !isFinite(target))
            return
        motionManager.setAxisJogSpeed(w, userSetting.jogSpeedW)
        motionManager.setAxisJogAcc(w, userSetting.jogSpeedW, userSetting.jogAcc)
        motionManager.moveTo(w, target)
    }
    function reload() {
        aW.text = String(Math.round(userSetting.rototaXAxis1CurrentW))
        bW.text = String(Math.round(userSetting.rototaXAxis2CurrentW))
    }
    onOpenWindow: reload()
    Component.onCompleted: reload()

    Connections {
        target: userSetting
        function onCurrentXAxisIndexChanged() { motionManager.axisPosChanged() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        RowLayout {
            spacing: 6
            Text { text: qsTr("双旋转轴控制台"); font.pixelSize: 14; font.bold: true; Layout.fillWidth: true }
            Rectangle {
                objectName: "autoLabel"
                width: 40; height: 20
                color: userSetting.isDoublePlatformMode ? "#40C040" : "#C0C0C0"
                Text { anchors.centerIn: parent; text: qsTr("自动"); font.pixelSize: 12 }
            }
        }
        KGroupBox {
            title: qsTr("控制")
            Layout.fillWidth: true
            Row {
                spacing: 6
                KButton {
                    objectName: "axisA"; text: qsTr("旋转轴A"); enabled: !root.running
                    fontColor: userSetting.currentXAxisIndex === 0 ? "#0078D4" : "black"
                    onClicked: root.selectAxis(0)
                }
                KButton {
                    objectName: "axisB"; text: qsTr("旋转轴B"); enabled: !root.running
                    fontColor: userSetting.currentXAxisIndex !== 0 ? "#0078D4" : "black"
                    onClicked: root.selectAxis(1)
                }
            }
        }
        KGroupBox {
            title: qsTr("W轴参数")
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 4
                Row {
                    spacing: 6
                    KTextEdit {
                        id: aW; objectName: "aW"; caption: qsTr("A旋转W位"); fieldWidth: 80; enabled: !root.running
                        onAccepted: root.storeW(aW, "rototaXAxis1CurrentW")
                    }
                    KButton {
                        objectName: "aCurrentW"; text: qsTr("当前W"); enabled: !root.running
                        onClicked: { aW.text = String(Math.round(motionManager.currentW)); root.storeW(aW, "rototaXAxis1CurrentW") }
                    }
                    KButton { objectName: "aToW"; text: "toW"; enabled: !root.running; onClicked: root.toW("rototaXAxis1CurrentW") }
                }
                Row {
                    spacing: 6
                    KTextEdit {
                        id: bW; objectName: "bW"; caption: qsTr("B旋转W位"); fieldWidth: 80; enabled: !root.running
                        onAccepted: root.storeW(bW, "rototaXAxis2CurrentW")
                    }
                    KButton {
                        objectName: "bCurrentW"; text: qsTr("当前W"); enabled: !root.running
                        onClicked: { bW.text = String(Math.round(motionManager.currentW)); root.storeW(bW, "rototaXAxis2CurrentW") }
                    }
                    KButton { objectName: "bToW"; text: "toW"; enabled: !root.running; onClicked: root.toW("rototaXAxis2CurrentW") }
                }
                Row {
                    spacing: 6
                    KComboBox {
                        objectName: "aZero"; caption: qsTr("A旋转零点："); boxWidth: 110; enabled: !root.running
                        model: root.systems
                        currentIndex: Math.max(0, Math.min(10, userSetting.platformACsType))
                        onActivated: userSetting.platformACsType = index
                    }
                    KComboBox {
                        objectName: "bZero"; caption: qsTr("B旋转零点："); boxWidth: 110; enabled: !root.running
                        model: root.systems
                        currentIndex: Math.max(0, Math.min(10, userSetting.platformBCsType))
                        onActivated: userSetting.platformBCsType = index
                    }
                }
                Text { objectName: "wPosition"; text: "w:" + motionManager.currentW.toFixed(3); font.pixelSize: 12 }
            }
        }
    }
}
