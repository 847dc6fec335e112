import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/io"

// The right panel: the cut and no-cut buttons, the layers with their
// colours (a click moves the selection onto the layer; each layer can be
// shown or hidden, frozen or thawed), the slider that marks how much of
// the drawing counts as already cut, the machine control and, while the
// settings ask for it, the custom-output buttons beside it.
Rectangle {
    id: root
    objectName: "mainRight"
    color: "#F7F7F7"
    border.color: "#D0D0D0"

    readonly property bool hasSelection: drawingView.selectedCount > 0
    readonly property bool paused: cutter.cuttingMode === CuttingModeType.BreakPointPause
    // the layer and craft controls are locked at the operator level
    readonly property bool editable: !mainWindow.notAllowOperate

    // Toggles one entry of a layer list of the dispatcher, then tells it.
    function toggleLayer(listName, index, value) {
        var list = actionDispatch[listName]
        if (index < 0 || index >= list.length)
            return
        list[index] = value
        actionDispatch[listName] = list
        if (listName === "layerVisible")
            actionDispatch.setLayerVisible(index, value)
        else
            actionDispatch.setLayerFrozen(index, value)
    }

    // More than a window's height: the panel scrolls with its scroll bar or
    // the wheel, never by dragging, so a held jog button stays held.
    Flickable {
        id: panelScroll
        objectName: "mainRightScroll"
        anchors.fill: parent
        anchors.margins: 6
        contentWidth: width
        contentHeight: panelColumn.height
        clip: true
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: panelScroll.contentHeight > panelScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        // Beneath the controls: a wheel that no control takes scrolls the panel.
        MouseArea {
            width: panelScroll.contentWidth
            height: panelScroll.contentHeight
            acceptedButtons: Qt.NoButton
            onWheel: {
                var most = Math.max(0, panelScroll.contentHeight - panelScroll.height)
                panelScroll.contentY = Math.max(0, Math.min(most, panelScroll.contentY - wheel.angleDelta.y / 2))
            }
        }
    Column {
        id: panelColumn
        width: panelScroll.width - 8
        spacing: 4
        Row {
            spacing: 6
            KButton { objectName: "cutOnButton"; text: qsTr("加工"); enabled: root.hasSelection && root.editable; onClicked: actionDispatch.selectCut(true) }
            KButton { objectName: "cutOffButton"; text: qsTr("不加工"); enabled: root.hasSelection && root.editable; onClicked: actionDispatch.selectCut(false) }
        }
        Text { text: qsTr("图层"); font.pixelSize: 13; font.bold: true }
        // The layers 1 to 16 (not the mark layer 0) scroll within a fixed
        // height; the machine control sits below them. Only the rows in
        // sight are made.
        ListView {
            objectName: "layerList"
            enabled: root.editable
            width: parent.width
            height: 130
            clip: true
            spacing: 4
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: Math.max(0, Math.min(17, actionDispatch.layerColor.length) - 1)
            delegate: Row {
                spacing: 4
                KButton {
                    objectName: "layerButton" + (index + 1)
                    width: 64
                    height: 20
                    leftPadding: 18 // the text beside the colour
                    text: qsTr("图层") + " " + (index + 1)
                    enabled: root.hasSelection && !root.paused
                    onClicked: actionDispatch.setLayerIndex(index + 1)
                    Rectangle {
                        anchors.left: parent.left
                        anchors.leftMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        color: actionDispatch.layerColor[index + 1]
                        border.color: "#808080"
                    }
                }
                // the layer's process parameters and curves
                KButton {
                    objectName: "layerParams" + (index + 1)
                    width: 50
                    height: 20
                    text: qsTr("参数")
                    onClicked: {
                        var d = mainWindow.dialog("LayerSettingDialog")
                        if (d)
                            d.openLayer(index + 1)
                    }
                }
                KCheckBox {
                    objectName: "layerVisible" + (index + 1)
                    height: 20
                    rightPadding: 0
                    text: qsTr("显示")
                    checked: actionDispatch.layerVisible[index + 1] !== false
                    onToggled: root.toggleLayer("layerVisible", index + 1, checked)
                }
                KCheckBox {
                    objectName: "layerFrozen" + (index + 1)
                    height: 20
                    rightPadding: 0 // the row's end: no room after the caption
                    text: qsTr("冻结")
                    checked: actionDispatch.layerFrozen[index + 1] === true
                    onToggled: root.toggleLayer("layerFrozen", index + 1, checked)
                }
            }
        }
        Text { text: qsTr("已加工") + " " + cutDone.value + " / " + cutDone.to; font.pixelSize: 12 }
        Slider {
            id: cutDone
            objectName: "cutDoneSlider"
            width: parent.width
            from: 0
            to: Math.max(0, drawingView.flattenCount)
            stepSize: 1
            snapMode: Slider.SnapAlways
            // What the jobs and the operator marked cut.
            value: cutter.cutDoneCount
            onMoved: {
                actionDispatch.setCutedBefore(value)
                cutter.refreshCutDoneCount()
            }
            Connections {
                target: drawingView
                function onFlattenCountChanged() { cutter.refreshCutDoneCount() }
                function onEntitiesCountChanged() { cutter.refreshCutDoneCount() }
                // Whatever changed the drawing (a new work origin places it
                // afresh, a job start clears the marks) repaints it: count
                // again, at most every 100 ms.
                function onNotifyUpdate() { cutDoneRecount.start() }
            }
            Timer {
                id: cutDoneRecount
                interval: 100
                onTriggered: cutter.refreshCutDoneCount()
            }
            Connections {
                target: actionDispatch
                function onNotifyReset() { cutter.refreshCutDoneCount() }
            }
        }
        MainControlPanel { width: parent.width }
        Column {
            id: workingCustomOutputs
            objectName: "workingCustomOutputArea"
            spacing: 2
            visible: userSetting.enableWorkingCustomButton && customOutputManager.count !== 0
            Text { text: qsTr("自定义输出"); font.pixelSize: 13; font.bold: true }
            CustomOutputButtons { buttonPrefix: "workingCustomOutput_" }
        }
    }
    }
}
