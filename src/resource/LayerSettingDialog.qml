import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The process parameters of one layer: its power and frequency curves,
// switched on or off, and their thumbnail, which draws the switched-on ones.
// A double click on the thumbnail, or "编辑曲线", opens the curve editor on
// the layer.
KWindow {
    id: root
    objectName: "LayerSettingDialog"
    title: qsTr("图层参数") + " " + root.layer
    width: 420
    height: 340

    // The layer shown (the curve manager's layer while the window is open).
    property int layer: 1
    readonly property bool running: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning

    // Opens the window on a layer of the drawing (1 to 16; others are refused).
    function openLayer(index) {
        if (typeof index !== "number" || !(index >= 1 && index <= 16) || Math.floor(index) !== index)
            return false
        root.layer = index
        root.openWindow()
        return true
    }
    function curveOn(name) {
        var l = processParameter[name]
        return !!(l && root.layer < l.length && l[root.layer])
    }
    function setCurveOn(name, on) {
        var l = processParameter[name]
        if (!l || root.layer >= l.length)
            return
        l[root.layer] = on
        processParameter[name] = l
    }
    function openCurveEditor() {
        curseManager.layerIndex = root.layer
        var d = typeof mainWindow !== "undefined" && mainWindow ? mainWindow.dialog("EditCurseChart") : null
        if (d)
            d.openWindow()
    }

    onOpenWindow: curseManager.layerIndex = root.layer

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        enabled: !root.running

        RowLayout {
            spacing: 16
            KCheckBox {
                objectName: "powerCurveCheck"
                text: qsTr("功率曲线")
                checked: root.curveOn("isEnablePowerCurse")
                onToggled: root.setCurveOn("isEnablePowerCurse", checked)
            }
            KCheckBox {
                objectName: "freqCurveCheck"
                text: qsTr("频率曲线")
                checked: root.curveOn("isEnableFreqCurse")
                onToggled: root.setCurveOn("isEnableFreqCurse", checked)
            }
        }
        KSmallChart {
            objectName: "curveThumbnail"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onOpenCurveDialog: root.openCurveEditor()
        }
        KButton {
            objectName: "editCurveButton"
            Layout.alignment: Qt.AlignRight
            text: qsTr("编辑曲线")
            onClicked: root.openCurveEditor()
        }
    }
}
