import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The nesting panel beside the drawing: one of the nesting lists (parts,
// sheets, results, intermediate results) with its tick commands.
Rectangle {
    id: root
    objectName: "nestArea"
    color: "#F7F7F7"
    border.color: "#D0D0D0"
    clip: true

    readonly property var models: [nestComponmentModel, nestBoardModel, nestResultModel, nestMidModel]
    readonly property var currentModel: models[Math.max(0, Math.min(3, nestManager.currentNestModelIndex))]

    function dialog(name) {
        return (typeof mainWindow !== "undefined" && mainWindow) ? mainWindow.dialog(name) : null
    }
    function openDialog(name) {
        var d = dialog(name)
        if (d)
            d.openWindow()
    }

    Row {
        id: topBar
        objectName: "nestTopBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 4
        spacing: 2
        KButton { objectName: "nestSelectAll"; width: 36; leftPadding: 1; rightPadding: 1; text: qsTr("全选"); onClicked: root.currentModel.selectAll() }
        KButton { objectName: "nestUnselectAll"; width: 48; leftPadding: 1; rightPadding: 1; text: qsTr("全不选"); onClicked: root.currentModel.unselectAll() }
        KButton { objectName: "nestSelectInverted"; width: 36; leftPadding: 1; rightPadding: 1; text: qsTr("反选"); onClicked: root.currentModel.selectInverted() }
        KButton {
            objectName: "nestRemoveSelect"
            width: 36
            leftPadding: 1
            rightPadding: 1
            text: qsTr("删除")
            enabled: root.currentModel.hasSelected !== 0
            onClicked: root.currentModel.removeSelect()
        }
        KButton { objectName: "nestStartConfig"; width: 36; leftPadding: 1; rightPadding: 1; text: qsTr("排样"); onClicked: root.openDialog("nest/NestConfigDialog") }
        KButton { objectName: "nestClose"; width: 26; leftPadding: 1; rightPadding: 1; text: "×"; onClicked: nestManager.isNestState = false }
    }

    ListView {
        id: list
        objectName: "nestList"
        anchors.top: topBar.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tabs.top
        clip: true
        model: root.currentModel
        currentIndex: root.currentModel.currentIndex
        delegate: Rectangle {
            id: rowItem
            objectName: "nestRow" + index
            width: list.width
            height: 75
            color: index === root.currentModel.currentIndex ? "#CDE8FF" : "transparent"
            border.color: "#E0E0E0"

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: {
                    root.currentModel.currentIndex = index
                    if (mouse.button === Qt.RightButton && model.resultType !== 0) {
                        rowMenu.rowIndex = index
                        rowMenu.rowType = model.resultType
                        rowMenu.rowCutted = model.isCutted
                        rowMenu.popup()
                    }
                }
            }
            CheckBox {
                id: tick
                objectName: "nestRowTick"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                checked: model.isSelected
                onToggled: model.isSelected = checked
            }
            NestPicture {
                id: picture
                anchors.left: tick.right
                anchors.verticalCenter: parent.verticalCenter
                digits: model.elementImage
            }
            Column {
                anchors.left: picture.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                visible: model.resultType !== 1
                TextInput {
                    objectName: "nestRowName"
                    width: parent.width
                    text: model.name
                    font.pixelSize: 12
                    clip: true
                    onEditingFinished: model.name = text
                }
                Text { text: model.sizeInfo; font.pixelSize: 11; color: "#505050" }
                Row {
                    spacing: 2
                    Text { text: (model.allCount - model.nestedCount) + " / "; font.pixelSize: 12 }
                    TextInput {
                        objectName: "nestRowCount"
                        width: 50
                        text: model.allCount
                        font.pixelSize: 12
                        validator: IntValidator { bottom: 0; top: 1000000 }
                        onEditingFinished: model.allCount = parseInt(text)
                    }
                }
            }
            Column {
                anchors.left: picture.right
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                visible: model.resultType === 1
                Row {
                    spacing: 6
                    Text { text: qsTr("排样结果") + (index + 1); font.pixelSize: 12 }
                    Text {
                        text: model.isCutted ? qsTr("已加工") : qsTr("未加工")
                        color: model.isCutted ? "green" : "red"
                        font.pixelSize: 12
                    }
                }
                Text { text: model.sizeInfo; font.pixelSize: 11; color: "#505050" }
                Text { text: model.allCount + qsTr("个零件"); font.pixelSize: 11 }
                Text { text: qsTr("利用率") + (model.usageRatio * 100).toFixed(2) + "%"; font.pixelSize: 11 }
            }
        }
    }

    Menu {
        id: rowMenu
        objectName: "nestRowMenu"
        property int rowIndex: -1
        property int rowType: 0
        property bool rowCutted: false
        MenuItem {
            objectName: "nestCopyResult"
            text: qsTr("复制图形")
            onTriggered: {
                if (rowMenu.rowType === 2)
                    nestManager.copyNestResult(rowMenu.rowIndex, 3)
                else
                    nestManager.copyNestResult(rowMenu.rowIndex)
            }
        }
        MenuItem {
            objectName: "nestMarkCut"
            text: qsTr("标记") + (rowMenu.rowCutted ? qsTr("未加工") : qsTr("已加工"))
            onTriggered: root.currentModel.setData(root.currentModel.index(rowMenu.rowIndex, 0), !rowMenu.rowCutted, 265)
        }
    }

    Row {
        id: tabs
        objectName: "nestTabs"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 32
        Repeater {
            model: [qsTr("零件"), qsTr("板材"), qsTr("已排板材")]
            delegate: Rectangle {
                objectName: "nestTab" + index
                readonly property bool current: nestManager.currentNestModelIndex === index
                width: tabs.width / 3
                height: current ? 32 : 26
                anchors.bottom: parent.bottom
                color: current ? "white" : "#E4E4E4"
                border.color: "#D0D0D0"
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    font.pixelSize: parent.current ? 14 : 12
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: nestManager.currentNestModelIndex = index
                }
            }
        }
    }
}
