import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "加工计数管理": the planned and the counted pieces, what reaching the plan
// does, and the automatic pause after a running time. With "禁止再继续加工"
// confirmed, a check every 200 ms raises the warning "设定的加工次数已达到"
// while the count has reached the plan and clears it otherwise.
KWindow {
    id: root
    objectName: "ProductionCountDialog"
    title: qsTr("加工计数管理")
    width: 360
    height: 300

    function reload() {
        planCount.text = String(cutter.planCutCount)
        currentCount.text = String(cutter.currentCutCount)
        planType.currentIndex = cutter.cutFinashPlanType
        pauseType.currentIndex = cutter.outofCutTimeAutoPauseType
    }
    // A whole number of at least 0 from the text, or -1.
    function count(text) {
        var v = Number(text)
        return isFinite(v) && v >= 0 && v <= 2147483647 && Math.floor(v) === v ? v : -1
    }
    function confirm() {
        if (cutter.cutFinashPlanType === 2) {
            planCheck.known = false
            planCheck.start()
        } else {
            planCheck.stop()
        }
        root.closeWindow()
    }

    onOpenWindow: reload()
    Component.onCompleted: reload()

    Timer {
        id: planCheck
        objectName: "planCheck"
        interval: 200
        repeat: true
        // The warning is raised or cleared when the count crosses the plan
        // (and at the first check), not at every check: each raise is a line
        // in the operator's warning list.
        property bool known: false
        property bool reached: false
        onTriggered: {
            var now = cutter.currentCutCount >= cutter.planCutCount
            if (known && now === reached)
                return
            known = true
            reached = now
            warningManager.setWarning("设定的加工次数已达到", now)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KGroupBox {
            title: qsTr("计件管理")
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 6
                KTextEdit {
                    id: planCount
                    objectName: "planCount"
                    caption: qsTr("计划加工件数：")
                    onAccepted: {
                        var v = root.count(text)
                        if (v >= 0)
                            cutter.planCutCount = v
                        text = String(cutter.planCutCount)
                    }
                }
                Row {
                    spacing: 6
                    KTextEdit {
                        id: currentCount
                        objectName: "currentCount"
                        caption: qsTr("计算加工件数：")
                        enabled: !cutter.isRunning
                        onAccepted: {
                            var v = root.count(text)
                            if (v >= 0)
                                cutter.currentCutCount = v
                            text = String(cutter.currentCutCount)
                        }
                    }
                    KButton {
                        objectName: "resetCount"
                        text: qsTr("清零")
                        enabled: !cutter.isRunning
                        onClicked: {
                            cutter.currentCutCount = 0
                            currentCount.text = String(cutter.currentCutCount)
                        }
                    }
                }
                KComboBox {
                    id: planType
                    objectName: "planType"
                    caption: qsTr("完成计划后：")
                    boxWidth: 160
                    model: [qsTr("不做任何动作"), qsTr("弹出对话框提示"), qsTr("禁止再继续加工")]
                    onActivated: cutter.cutFinashPlanType = index
                }
            }
        }
        KGroupBox {
            title: qsTr("自动暂停")
            Layout.fillWidth: true
            Row {
                spacing: 6
                KCheckBox {
                    objectName: "autoPause"
                    text: qsTr("在以下时间后停止")
                    checked: cutter.isOutofCutTimeAutoPause
                    onToggled: cutter.isOutofCutTimeAutoPause = checked
                }
                KComboBox {
                    id: pauseType
                    objectName: "pauseType"
                    model: [qsTr("10秒"), qsTr("10分钟"), qsTr("半小时"), qsTr("1小时"), qsTr("2小时"), qsTr("3小时"),
                        qsTr("4小时"), qsTr("5小时"), qsTr("6小时")]
                    onActivated: cutter.outofCutTimeAutoPauseType = index
                }
            }
        }
        Item { Layout.fillHeight: true }
        Row {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
