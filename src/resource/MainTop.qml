import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The top area: the file and edit commands.
Rectangle {
    id: root
    objectName: "mainTop"
    color: "#F3F3F3"

    // "保存" saves a named drawing under its name, an untitled one through
    // "另存为".
    function save() {
        if (actionDispatch.currentfileName === "")
            actionDispatch.saveFile()
        else
            actionDispatch.saveFile(actionDispatch.currentfileName)
    }

    KMenu {
        id: fileMenu
        objectName: "fileMenu"
        KMenuItem { objectName: "menuNew"; text: qsTr("新建"); onTriggered: actionDispatch.newFile() }
        KMenuItem { objectName: "menuOpen"; text: qsTr("打开"); onTriggered: actionDispatch.openFile() }
        KMenuItem { objectName: "menuSave"; text: qsTr("保存"); onTriggered: root.save() }
        KMenuItem { objectName: "menuSaveAs"; text: qsTr("另存为"); onTriggered: actionDispatch.saveFile() }
        KMenuItem { objectName: "menuImport"; text: qsTr("导入"); onTriggered: actionDispatch.importFile() }
        Menu {
            id: recentMenu
            objectName: "recentMenu"
            title: qsTr("最近")
            font.pixelSize: 12
            Instantiator {
                model: userSetting.recentFile
                delegate: KMenuItem {
                    text: modelData
                    onTriggered: actionDispatch.openFile(modelData)
                }
                onObjectAdded: recentMenu.insertItem(index, object)
                onObjectRemoved: recentMenu.removeItem(object)
            }
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 2

        Row {
            spacing: 2
            height: 26
            KPopupButton { objectName: "fileButton"; text: qsTr("文件"); menu: fileMenu }
            KButton {
                objectName: "undoButton"
                text: qsTr("撤销")
                enabled: actionDispatch.canUndo
                onClicked: actionDispatch.undo()
            }
            KButton {
                objectName: "redoButton"
                text: qsTr("恢复")
                enabled: actionDispatch.canRedo
                onClicked: actionDispatch.redo()
            }
        }
        KTopGourp {
            height: 100
            KBasicArea {
                caption: qsTr("文件")
                KBasicButton { text: qsTr("新建"); onClicked: actionDispatch.newFile() }
                KBasicButton { text: qsTr("打开"); onClicked: actionDispatch.openFile() }
                KBasicButton { text: qsTr("保存"); onClicked: root.save() }
                KBasicButton { text: qsTr("另存为"); onClicked: actionDispatch.saveFile() }
                KBasicButton { text: qsTr("导入"); onClicked: actionDispatch.importFile() }
            }
            KSplitLine { height: 90 }
            KBasicArea {
                caption: qsTr("编辑")
                KBasicButton { text: qsTr("撤销"); enabled: actionDispatch.canUndo; onClicked: actionDispatch.undo() }
                KBasicButton { text: qsTr("恢复"); enabled: actionDispatch.canRedo; onClicked: actionDispatch.redo() }
            }
            KSplitLine { height: 90 }
            // The canvas tools: each button switches the drawing view's
            // operation; the right mouse button's "取消" returns to selection.
            KBasicArea {
                objectName: "drawArea"
                caption: qsTr("绘图")
                Repeater {
                    model: [
                        { label: qsTr("选择"), op: "select" },
                        { label: qsTr("直线"), op: "drawLine" },
                        { label: qsTr("矩形"), op: "drawRect" },
                        { label: qsTr("圆"), op: "drawCircle" },
                        { label: qsTr("圆弧"), op: "drawArc" },
                        { label: qsTr("多段线"), op: "drawPolyline" },
                        { label: qsTr("测量"), op: "measure" },
                        { label: qsTr("修剪"), op: "trimCurse" },
                        { label: qsTr("延伸"), op: "extendCurse" },
                        { label: qsTr("打断"), op: "separateCurse" }
                    ]
                    delegate: KBasicButton {
                        objectName: "tool_" + modelData.op
                        text: modelData.label
                        checkable: true
                        checked: viewDispatch.currentOperation === modelData.op
                        onClicked: viewDispatch.currentOperation = modelData.op
                    }
                }
            }
        }
    }
}
