import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The nesting parameters: which parts and sheets a job takes, the spacings,
// and the start of a job.
KWindow {
    id: root
    objectName: "NestConfigDialog"
    title: qsTr("排样参数设置")
    width: 700
    height: 500

    readonly property bool running: nestProcess.isRunning

    function followParts() {
        nestManager.partSelectType = nestComponmentModel.hasSelected !== 0 ? 1 : 0
    }
    function followSheets() {
        if (nestBoardModel.isEmpty)
            nestManager.sheetSelectType = 2
        else
            nestManager.sheetSelectType = nestBoardModel.hasSelected !== 0 ? 1 : 0
    }
    function openDebug() {
        var d = (typeof mainWindow !== "undefined" && mainWindow) ? mainWindow.dialog("nest/NestDebugDialog") : null
        if (d)
            d.openWindow()
    }
    function start() {
        openDebug()
        nestProcess.startCompute()
        closeWindow()
    }
    // A spacing field: a number from 0 to 1000000, else the field is refused.
    function spacingOf(text) {
        var v = Number(text)
        if (text === "" || isNaN(v) || v < 0 || v > 1000000)
            return NaN
        return v
    }
    function sizeOf(text) {
        var v = Number(text)
        return (text === "" || isNaN(v) || !isFinite(v)) ? NaN : v
    }

    Connections {
        target: nestComponmentModel
        function onHasSelectedChanged() { root.followParts() }
    }
    Connections {
        target: nestBoardModel
        function onHasSelectedChanged() { root.followSheets() }
        function onIsEmptyChanged() { root.followSheets() }
    }
    onOpenWindow: {
        followParts()
        followSheets()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        GroupBox {
            objectName: "partGroup"
            title: qsTr("零件选择")
            width: parent.width
            Row {
                spacing: 20
                RadioButton {
                    objectName: "partAll"
                    text: qsTr("零件库中所有的零件")
                    checked: nestManager.partSelectType === 0
                    onToggled: if (checked) nestManager.partSelectType = 0
                }
                RadioButton {
                    objectName: "partTicked"
                    text: qsTr("仅勾选的零件")
                    enabled: nestComponmentModel.hasSelected !== 0
                    checked: nestManager.partSelectType === 1
                    onToggled: if (checked) nestManager.partSelectType = 1
                }
            }
        }
        GroupBox {
            objectName: "sheetGroup"
            title: qsTr("板材选择")
            width: parent.width
            Column {
                spacing: 6
                Row {
                    spacing: 20
                    RadioButton {
                        objectName: "sheetAll"
                        text: qsTr("零件库中所有的板材")
                        enabled: !nestBoardModel.isEmpty
                        checked: nestManager.sheetSelectType === 0
                        onToggled: if (checked) nestManager.sheetSelectType = 0
                    }
                    RadioButton {
                        objectName: "sheetTicked"
                        text: qsTr("仅勾选的板材")
                        enabled: nestBoardModel.hasSelected !== 0
                        checked: nestManager.sheetSelectType === 1
                        onToggled: if (checked) nestManager.sheetSelectType = 1
                    }
                    RadioButton {
                        objectName: "sheetStandard"
                        text: qsTr("标准板材")
                        checked: nestManager.sheetSelectType === 2
                        onToggled: if (checked) nestManager.sheetSelectType = 2
                    }
                }
                Row {
                    spacing: 8
                    enabled: nestManager.sheetSelectType === 2
                    Text { text: qsTr("长度"); anchors.verticalCenter: parent.verticalCenter }
                    TextField {
                        objectName: "sheetWidth"
                        width: 100
                        text: nestManager.normalSheetWidth
                        onEditingFinished: {
                            var v = root.sizeOf(text)
                            if (isNaN(v)) text = nestManager.normalSheetWidth
                            else nestManager.normalSheetWidth = v
                        }
                    }
                    Text { text: qsTr("宽度"); anchors.verticalCenter: parent.verticalCenter }
                    TextField {
                        objectName: "sheetHeight"
                        width: 100
                        text: nestManager.normalSheetHeight
                        onEditingFinished: {
                            var v = root.sizeOf(text)
                            if (isNaN(v)) text = nestManager.normalSheetHeight
                            else nestManager.normalSheetHeight = v
                        }
                    }
                }
            }
        }
        Row {
            spacing: 20
            KButton {
                objectName: "cleanResult"
                width: 110
                text: qsTr("清除排样结果")
                enabled: !root.running
                onClicked: nestManager.cleanNestResult()
            }
            CheckBox {
                objectName: "cleanFirst"
                text: qsTr("先清除之前的排样结果")
                enabled: !root.running
                checked: nestManager.isNestCleanResult
                onToggled: nestManager.isNestCleanResult = checked
            }
        }
        GroupBox {
            objectName: "paramGroup"
            title: qsTr("参数设置")
            width: parent.width
            Row {
                spacing: 8
                Text { text: qsTr("零件间距"); anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    objectName: "partSpacing"
                    width: 100
                    text: nestManager.partSpacing
                    onEditingFinished: {
                        var v = root.spacingOf(text)
                        if (isNaN(v)) text = nestManager.partSpacing
                        else nestManager.partSpacing = v
                    }
                }
                Text { text: "mm"; anchors.verticalCenter: parent.verticalCenter }
                Item { width: 30; height: 1 }
                Text { text: qsTr("板材间距"); anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    objectName: "sheetSpacing"
                    width: 100
                    text: nestManager.sheetSpacing
                    onEditingFinished: {
                        var v = root.spacingOf(text)
                        if (isNaN(v)) text = nestManager.sheetSpacing
                        else nestManager.sheetSpacing = v
                    }
                }
                Text { text: "mm"; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Row {
            spacing: 20
            KButton { objectName: "configStart"; text: qsTr("排样开始"); enabled: !root.running; onClicked: root.start() }
            KButton { objectName: "configCancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
            KButton { objectName: "configDebug"; text: qsTr("调试"); onClicked: root.openDebug() }
        }
    }
}
