import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The gas-pressure correction tables of air, oxygen and nitrogen: one tab per
// gas, each row a measured point (DA voltage, pressure). Pressures show and
// are typed in the display unit of the settings and are kept in bar. A
// typed value that is not a finite number (or out of its range) is refused:
// the field shows the stored value again. Disabled while a job runs.
KWindow {
    id: root
    objectName: "AirCorrectDialog"
    title: qsTr("气压校正")
    width: 640
    height: 600

    readonly property var tables: [normalAirCorrect, oxyAirCorrect, nitroAirCorrect]
    readonly property var gasNames: [qsTr("空气"), qsTr("氧气"), qsTr("氮气")]
    readonly property int gas: tabs.currentIndex
    readonly property var table: tables[gas]
    readonly property bool jobRunning: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning
    readonly property string unitName: ["bar", "psi", "Mpa"][Math.max(0, Math.min(2, Number(userSetting.unitAirType)))] || "bar"

    // Pressure in bar to the display unit and back.
    function shownBar(bar) { return Number(actionDispatch.unitAirTranslate(Number(bar), false).toFixed(3)) }
    function coreBar(shown) { return actionDispatch.unitAirTranslate(shown, true) }
    // The number a field holds, or NaN when it is none (empty, not a number,
    // infinite, or outside [lo, hi]).
    function parsed(text, lo, hi) {
        var s = String(text).trim()
        if (s === "")
            return NaN
        var v = Number(s)
        if (!isFinite(v) || v < lo || v > hi)
            return NaN
        return v
    }
    function daChannel(g) {
        return Number([userSetting.daNormalAirNum, userSetting.daOxygenNum, userSetting.daNitrogenNum][g])
    }
    function maxPressure(g) {
        return Number([userSetting.normalAirMaxValue, userSetting.oxygenMaxValue, userSetting.nitrogenMaxValue][g])
    }
    function channelText(c) { return c > 0 ? "DA" + c : qsTr("不使用") }

    // Opens the tab's gas with a voltage, or closes the gas when it is on.
    function toggleAt(voltage) {
        if (airDevice.isAirOn) {
            airDevice.airOff()
            return
        }
        airDevice.switchAir(root.table.airType)
        airDevice.airOnByVoltage(voltage)
    }
    function testPressure() {
        if (airDevice.isAirOn) {
            airDevice.airOff()
            return
        }
        airDevice.switchAir(root.table.airType)
        airDevice.airPre = root.table.testAirBar
        airDevice.setAirPre()
        airDevice.airOn()
    }
    function outputNext() {
        var t = root.table
        if (t.count <= 0)
            return
        t.currentIndex = airDevice.isAirOn ? (t.currentIndex + 1) % t.count : 0
        airDevice.switchAir(t.airType)
        airDevice.airOnByVoltage(t.das[t.currentIndex])
    }

    Item {
        anchors.fill: parent
        anchors.margins: 10
        enabled: !root.jobRunning

        TabBar {
            id: tabs
            objectName: "gasTabs"
            width: parent.width
            Repeater {
                model: root.gasNames
                TabButton { text: modelData; font.pixelSize: 12 }
            }
        }
        Column {
            id: head
            anchors.top: tabs.bottom
            anchors.topMargin: 6
            width: parent.width
            spacing: 6
            KCheckBox {
                objectName: "enableCorrect"
                text: qsTr("启用气体DA矫正")
                checked: root.table.enableCorrect
                onToggled: {
                    root.table.enableCorrect = checked
                    checked = Qt.binding(function() { return root.table.enableCorrect })
                }
            }
            Text {
                objectName: "gasInfo"
                font.pixelSize: 12
                text: root.gasNames[root.gas] + "  " + qsTr("DA通道:") + root.channelText(root.daChannel(root.gas))
                      + "  " + qsTr("DA最大电压:") + Number(userSetting.maxAirDa) + "V  " + qsTr("最大气压:")
                      + root.shownBar(root.maxPressure(root.gas)) + root.unitName
            }
            Row {
                spacing: 6
                Text { text: qsTr("测试气压:"); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    id: testBar
                    objectName: "testAirBar"
                    width: 80; height: 24; font.pixelSize: 12; selectByMouse: true
                    text: String(root.shownBar(root.table.testAirBar))
                    onEditingFinished: {
                        var v = root.parsed(text, 0, 1e6)
                        if (!isNaN(v))
                            root.table.testAirBar = root.coreBar(v)
                        text = Qt.binding(function() { return String(root.shownBar(root.table.testAirBar)) })
                    }
                }
                Text { text: root.unitName; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                KButton {
                    objectName: "testPressure"
                    text: airDevice.isAirOn ? qsTr("关气") : qsTr("开气")
                    onClicked: root.testPressure()
                }
            }
            Row {
                spacing: 6
                Text { text: qsTr("点数:"); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    objectName: "pointCount"
                    width: 60; height: 24; font.pixelSize: 12; selectByMouse: true
                    text: String(root.table.count)
                    onEditingFinished: {
                        var v = root.parsed(text, 0, root.table.maxSize)
                        if (!isNaN(v) && v === Math.floor(v))
                            root.table.resizeItem(v)
                        text = Qt.binding(function() { return String(root.table.count) })
                    }
                }
                KButton { objectName: "equSetDAs"; text: qsTr("平均分配DA"); onClicked: root.table.equSetDAs() }
                Text { text: qsTr("保持时间:"); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    objectName: "testRunTime"
                    width: 70; height: 24; font.pixelSize: 12; selectByMouse: true
                    text: String(root.table.testRunTime)
                    onEditingFinished: {
                        var v = root.parsed(text, 0, 3600000)
                        if (!isNaN(v))
                            root.table.testRunTime = v
                        text = Qt.binding(function() { return String(root.table.testRunTime) })
                    }
                }
                Text { text: "ms"; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 6
                KButton {
                    objectName: "daRunTestOut"
                    text: root.table.isTestRunning ? qsTr("停止") : qsTr("DA依次输出")
                    onClicked: root.table.daRunTestOut()
                }
                KButton { objectName: "outputNext"; text: qsTr("输出下一个"); onClicked: root.outputNext() }
                KButton { objectName: "importTable"; text: qsTr("导入"); onClicked: root.table.openFile() }
                KButton { objectName: "exportTable"; text: qsTr("导出"); onClicked: root.table.saveFile() }
            }
            Row {
                spacing: 6
                Text { width: 40; text: qsTr("序号"); font.pixelSize: 12 }
                Text { width: 100; text: qsTr("DA电压") + "(V)"; font.pixelSize: 12 }
                Text { width: 100; text: qsTr("气压") + "(" + root.unitName + ")"; font.pixelSize: 12 }
            }
        }
        ListView {
            id: points
            objectName: "points"
            anchors.top: head.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: root.table
            currentIndex: root.table.currentIndex
            ScrollBar.vertical: ScrollBar { }
            delegate: Rectangle {
                id: pointRow
                objectName: "point_" + index
                width: points.width - 12
                height: 28
                color: index === root.table.currentIndex ? "#CDE8FF" : "transparent"
                readonly property int row: index
                Row {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Text { width: 40; text: String(pointRow.row + 1); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                    TextField {
                        objectName: "da_" + pointRow.row
                        width: 100; height: 24; font.pixelSize: 12; selectByMouse: true
                        text: String(model.da)
                        onEditingFinished: {
                            var v = root.parsed(text, 0, 1000)
                            if (!isNaN(v))
                                root.table.setDa(pointRow.row, v)
                            text = Qt.binding(function() { return String(model.da) })
                        }
                    }
                    TextField {
                        objectName: "bar_" + pointRow.row
                        width: 100; height: 24; font.pixelSize: 12; selectByMouse: true
                        text: String(root.shownBar(model.bar))
                        onEditingFinished: {
                            var v = root.parsed(text, 0, 1e6)
                            if (!isNaN(v))
                                root.table.setBar(pointRow.row, root.coreBar(v))
                            text = Qt.binding(function() { return String(root.shownBar(model.bar)) })
                        }
                    }
                    KButton {
                        objectName: "output_" + pointRow.row
                        text: airDevice.isAirOn ? qsTr("关气") : qsTr("输出")
                        onClicked: root.toggleAt(model.da)
                    }
                }
            }
        }
    }
}
