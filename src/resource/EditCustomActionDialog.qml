import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0
import "qrc:/src/resource/PLCMenus.js" as PLCMenus

// The process-hook editor: the tree of hook groups and hooks on the left, the
// action list of the selected hook on the right with the buttons that edit
// it, and the process files below. The lists are edited in place; a job that
// runs meanwhile keeps the lists it started with.
KWindow {
    id: root
    objectName: "EditCustomActionDialog"
    title: qsTr("PLC过程编辑")
    width: 820
    height: 560

    // The hook shown on the right: the node at the manager's selected row.
    readonly property var hook: hookAt(plcManager.currentIndex)
    readonly property bool editable: !!(hook && hook.isAllowEdit)
    // The selected hook's group and name, set when a hook row is pressed.
    property string titleGroup: "预置标准切割_"
    property string titleName: "直接切割"
    // Whether the action chosen in the menu goes after (true) or before the
    // selected row.
    property bool addAfter: true
    // The submenus offered for the shown hook.
    property var menuSections: []

    function hookAt(row) {
        return typeof plcManager.processAt === "function" ? plcManager.processAt(row) : null
    }

    // Opens the action menu for the shown hook below the button.
    function openActionMenu(button, after) {
        if (!root.editable)
            return
        root.addAfter = after
        root.menuSections = PLCMenus.menuFor(plcManager.currentIndex)
        actionMenu.popup(button, 0, button.height)
    }

    function addAction(name) {
        var h = root.hook
        if (!h || !h.isAllowEdit)
            return
        if (root.addAfter)
            h.addBack(h.currentIndex, name)
        else
            h.addFront(h.currentIndex, name)
    }

    function selectHook(row) {
        var h = hookAt(row)
        if (!h || h.isGroup)
            return
        plcManager.currentIndex = row
        root.titleGroup = h.parentName
        root.titleName = h.name
    }

    function toggleGroup(row) {
        var g = hookAt(row)
        if (!g || !g.isGroup)
            return
        tree.currentIndex = row
        plcManager.flatGroup(g.name, !g.visible)
    }

    Connections {
        target: plcManager
        function onCurrentIndexChanged() { tree.currentIndex = plcManager.currentIndex }
    }
    // The tree opens with the selected hook in view, the first rows from the top.
    onOpenWindow: {
        if (tree.currentIndex <= 1)
            tree.positionViewAtBeginning()
        else
            tree.positionViewAtIndex(tree.currentIndex, ListView.Contain)
    }

    KMenu {
        id: actionMenu
        objectName: "plcActionMenu"
        Instantiator {
            model: root.menuSections
            delegate: KMenu {
                id: section
                objectName: "plcMenu:" + modelData.title
                title: qsTr(modelData.title)
                readonly property var names: modelData.items
                Instantiator {
                    model: section.names
                    delegate: KMenuItem {
                        objectName: "plcItem:" + modelData
                        text: qsTr(modelData)
                        // a hook cannot be given itself
                        enabled: !(root.hook && root.hook.name === modelData)
                        onTriggered: root.addAction(modelData)
                    }
                    onObjectAdded: section.insertItem(index, object)
                    onObjectRemoved: section.removeItem(object)
                }
            }
            onObjectAdded: actionMenu.insertMenu(index, object)
            onObjectRemoved: actionMenu.removeMenu(object)
        }
    }

    // The top band: the warning and the selected hook.
    Rectangle {
        id: band
        x: 0
        y: 0
        width: parent.width
        height: 36
        color: "transparent"
        Text {
            objectName: "cautionText"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("请谨慎修改！")
            color: "red"
            font.pixelSize: 14
            font.bold: true
        }
        Text {
            objectName: "hookTitle"
            anchors.left: parent.left
            anchors.leftMargin: 250
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(root.titleGroup) + "/" + qsTr(root.titleName)
            font.pixelSize: 14
        }
    }

    // The tree of groups and hooks.
    Rectangle {
        id: treeFrame
        x: 5
        y: band.height
        width: 240
        height: parent.height - band.height - bottomRow.height - 15
        border.color: "#C9C9C9"
        color: "white"
        ListView {
            id: tree
            objectName: "plcTree"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: plcManager
            currentIndex: plcManager.currentIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            delegate: Rectangle {
                id: node
                readonly property int row: index
                readonly property bool group: model.isGroup
                objectName: "plcNode" + index
                width: tree.width
                // a folded group's hooks take no room
                visible: group || model.visible
                height: visible ? 24 : 0
                color: tree.currentIndex === row ? "#CCE4F7" : "white"
                Canvas {
                    id: arrow
                    objectName: "arrow"
                    visible: node.group
                    x: 4
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    // down for an unfolded group, right for a folded one
                    rotation: model.visible ? 90 : 0
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.fillStyle = "#404040"
                        ctx.beginPath()
                        ctx.moveTo(5, 3)
                        ctx.lineTo(12, 8)
                        ctx.lineTo(5, 13)
                        ctx.closePath()
                        ctx.fill()
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.toggleGroup(node.row)
                    }
                }
                Text {
                    objectName: "nodeName"
                    x: node.group ? 22 : 34
                    width: parent.width - x - 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(model.name)
                    font.pixelSize: 12
                    font.bold: node.group
                    elide: Text.ElideRight
                }
                MouseArea {
                    x: node.group ? arrow.x + arrow.width : 0
                    width: parent.width - x
                    height: parent.height
                    onPressed: if (!node.group) root.selectHook(node.row)
                    onDoubleClicked: if (node.group) root.toggleGroup(node.row)
                }
            }
        }
    }

    // The shown hook: its edit buttons and its action table.
    Item {
        id: hookSide
        x: treeFrame.x + treeFrame.width + 8
        y: band.height
        width: parent.width - x - 5
        height: treeFrame.height

        Row {
            id: editButtons
            objectName: "editButtons"
            spacing: 6
            visible: root.editable
            height: visible ? 30 : 0
            KButton { id: addBackButton; objectName: "addBackButton"; text: qsTr("之后添加"); onClicked: root.openActionMenu(addBackButton, true) }
            KButton { id: addFrontButton; objectName: "addFrontButton"; text: qsTr("之前添加"); onClicked: root.openActionMenu(addFrontButton, false) }
            KButton {
                objectName: "forwardButton"
                text: qsTr("向前")
                onClicked: if (root.hook && root.hook.currentIndex < root.hook.rowCount() - 1) root.hook.currentIndex += 1
            }
            KButton {
                objectName: "backwardButton"
                text: qsTr("向后")
                onClicked: if (root.hook && root.hook.currentIndex > 0) root.hook.currentIndex -= 1
            }
            KButton { objectName: "eraseButton"; text: qsTr("清除一步"); onClicked: if (root.hook) root.hook.erease(root.hook.currentIndex) }
            KButton { objectName: "eraseAllButton"; text: qsTr("删除所有"); onClicked: if (root.hook) root.hook.ereaseAll() }
        }

        Rectangle {
            anchors.top: editButtons.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            width: parent.width
            border.color: "#C9C9C9"
            color: "white"
            ListView {
                id: actions
                objectName: "plcActionList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: root.hook
                currentIndex: root.hook ? root.hook.currentIndex : -1
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }
                delegate: Rectangle {
                    id: step
                    readonly property int row: index
                    objectName: "plcStep" + index
                    width: actions.width
                    height: 28
                    color: root.hook && root.hook.currentIndex === row ? "#CCE4F7" : (row % 2 ? "#F4F4F4" : "white")
                    MouseArea {
                        anchors.fill: parent
                        onPressed: if (root.hook) root.hook.currentIndex = step.row
                    }
                    Text {
                        objectName: "stepNumber"
                        x: 6
                        width: 30
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(step.row + 1)
                        font.pixelSize: 12
                        color: "#808080"
                    }
                    Text {
                        objectName: "stepName"
                        x: 40
                        width: parent.width - x - valueField.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr(model.name)
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                    TextField {
                        id: valueField
                        objectName: "stepValue"
                        visible: model.hasParam
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        height: 22
                        topPadding: 0
                        bottomPadding: 0
                        verticalAlignment: TextInput.AlignVCenter
                        font.pixelSize: 12
                        selectByMouse: true
                        // opened for typing by a double click; while it is
                        // open the typed text stands, else the stored value
                        readOnly: true
                        readonly property real param: model.param
                        function showParam() { text = String(param) }
                        onParamChanged: if (readOnly) showParam()
                        Component.onCompleted: showParam()
                        // a point for the decimals in every language, as the
                        // value is read back
                        validator: DoubleValidator { notation: DoubleValidator.StandardNotation; locale: "C" }
                        onTextEdited: {
                            var v = Number(text)
                            if (text !== "" && isFinite(v) && root.hook)
                                root.hook.setValue(step.row, v)
                        }
                        onReadOnlyChanged: if (readOnly) showParam()
                        onActiveFocusChanged: if (!activeFocus) readOnly = true
                        onAccepted: readOnly = true
                        TapHandler {
                            onTapped: if (root.hook) root.hook.currentIndex = step.row
                            onDoubleTapped: {
                                valueField.readOnly = false
                                valueField.forceActiveFocus()
                                valueField.selectAll()
                            }
                        }
                    }
                }
            }
        }
    }

    // The process files and the script list.
    Row {
        id: bottomRow
        objectName: "fileButtons"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        spacing: 8
        height: 28
        KButton { objectName: "importButton"; width: 130; text: qsTr("导入"); onClicked: plcManager.loadFrom() }
        KButton { objectName: "exportButton"; width: 130; text: qsTr("导出"); onClicked: plcManager.saveTo() }
        KButton {
            objectName: "scriptButton"
            width: 130
            text: qsTr("高级脚本编辑")
            onClicked: {
                var d = typeof mainWindow !== "undefined" && mainWindow ? mainWindow.dialog("EditJavaScriptDialog") : null
                if (d)
                    d.openWindow()
            }
        }
        KButton { objectName: "recoverButton"; width: 130; text: qsTr("恢复默认配置"); onClicked: plcManager.recover() }
        KButton { objectName: "okButton"; width: 130; text: qsTr("确定"); onClicked: root.closeWindow() }
    }
}
