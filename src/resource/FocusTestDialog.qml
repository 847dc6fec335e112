import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "焦点测试": the pattern of the focus test (lines cut at stepped focus
// positions) is drawn from these settings; the test itself runs as a job.
KWindow {
    id: root
    objectName: "FocusTestDialog"
    title: qsTr("焦点测试")
    width: 420
    height: 440

    readonly property bool running: !!(cutter && cutter.isRunning)

    function reload() {
        var fields = [startPos, endPos, focusSpacing, lineLength, lineSpacing, borderWidth]
        for (var i = 0; i < fields.length; ++i)
            fields[i].load()
    }
    function start() {
        if (typeof cutter.focusTest === "function")
            cutter.focusTest()
        else
            console.info(qsTr("焦点测试不可用"))
    }
    function openProcessSettings() {
        var d = mainWindow ? mainWindow.dialog("LayerSettingDialog") : null
        if (d)
            d.openWindow()
    }

    onOpenWindow: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        KGroupBox {
            objectName: "patternGroup"
            title: qsTr("生成图纸")
            Layout.fillWidth: true
            enabled: !root.running
            ColumnLayout {
                spacing: 8
                KSettingField {
                    id: startPos; objectName: "startPos"; caption: qsTr("起始焦点位置:"); unit: "mm"
                    key: "focusTestFocusStartPos"; ranged: true; minValue: -100; maxValue: 100
                }
                KSettingField {
                    id: endPos; objectName: "endPos"; caption: qsTr("终止焦点位置:"); unit: "mm"
                    key: "focusTestFocusEndPos"; ranged: true; minValue: -100; maxValue: 100
                }
                KSettingField {
                    id: focusSpacing; objectName: "focusSpacing"; caption: qsTr("焦点间距:"); unit: "mm"
                    key: "focusTestFocusSpacing"; ranged: true; minValue: 0.01; maxValue: 100
                }
                KSettingField {
                    id: lineLength; objectName: "lineLength"; caption: qsTr("线段长度:"); unit: "mm"
                    key: "focusTestLineLength"; ranged: true; minValue: 1; maxValue: 100
                }
                KSettingField {
                    id: lineSpacing; objectName: "lineSpacing"; caption: qsTr("线段间距:"); unit: "mm"
                    key: "focusTestLineSpacing"; ranged: true; minValue: 1; maxValue: 100
                }
                KSettingField {
                    id: borderWidth; objectName: "borderWidth"; caption: qsTr("外框宽度:"); unit: "mm"
                    key: "focusTestBorderWidth"; ranged: true; minValue: 1; maxValue: 100
                }
                Row {
                    spacing: 8
                    KButton { objectName: "genButton"; text: qsTr("生成图纸"); onClicked: actionDispatch.genFocusTestEntitys() }
                    KButton { objectName: "craftButton"; text: qsTr("工艺设置"); onClicked: root.openProcessSettings() }
                }
            }
        }
        KGroupBox {
            objectName: "notesGroup"
            title: qsTr("测试说明")
            Layout.fillWidth: true
            Column {
                spacing: 4
                Text { text: qsTr("切割开始前请先将焦点回原"); font.pixelSize: 12 }
                Text { text: qsTr("建议采用1mm厚度薄板进行测试"); font.pixelSize: 12 }
                Text { text: qsTr("切割参数使用工艺1"); font.pixelSize: 12 }
            }
        }
        Item { Layout.fillHeight: true }
        Row {
            spacing: 8
            KButton { objectName: "startButton"; text: qsTr("开始测试"); enabled: !root.running; onClicked: root.start() }
            KButton { objectName: "stopButton"; text: qsTr("停止测试"); onClicked: cutter.stop() }
            KButton { objectName: "okButton"; text: qsTr("确定"); enabled: !root.running; onClicked: root.closeWindow() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); enabled: !root.running; onClicked: root.closeWindow() }
        }
    }
}
