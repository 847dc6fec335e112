import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "javaScript脚本编辑": the list of scripts (name, file, shown in the top bar,
// run on press and release), with the buttons that add, remove, run, stop,
// put a script into the selected hook and edit it.
KWindow {
    id: root
    objectName: "EditJavaScriptDialog"
    title: qsTr("javaScript脚本编辑")
    width: 900
    height: 560

    readonly property var js: typeof javaScriptManager !== "undefined" ? javaScriptManager : null
    readonly property bool cutting: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning
    // The hook selected in the hook editor, for "添加到PLC".
    function selectedHook() {
        return typeof plcManager !== "undefined" && typeof plcManager.processAt === "function"
                ? plcManager.processAt(plcManager.currentIndex) : null
    }
    readonly property var widths: [200, 420, 90, 90]

    function edit() {
        if (!js || js.rowCount() === 0)
            return
        // No external editor set: the built-in editor opens the script.
        if ((userSetting.defualtJsEditPath || "").trim() === "") {
            if (js.editJsTextByJsEditor(js.currentIndex) && typeof mainWindow !== "undefined" && mainWindow) {
                var d = mainWindow.dialog("ScriptEditor")
                if (d)
                    d.openWindow()
            }
        } else {
            js.editJsText(js.currentIndex)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        Row {
            Repeater {
                model: [qsTr("js脚本名称"), qsTr("js脚本路径"), qsTr("显示在界面"), qsTr("按下松开")]
                Rectangle {
                    width: root.widths[index]
                    height: 26
                    color: "#E8E8E8"
                    border.color: "#C9C9C9"
                    Text { anchors.centerIn: parent; text: modelData; font.pixelSize: 12; font.bold: true }
                }
            }
        }
        ListView {
            id: table
            objectName: "scriptTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.js
            delegate: Rectangle {
                width: table.width
                height: 28
                color: root.js.currentIndex === index ? "lightblue" : "white"
                MouseArea { anchors.fill: parent; onPressed: root.js.currentIndex = index }
                Row {
                    TextField {
                        width: root.widths[0]; height: 28
                        text: model.name
                        font.pixelSize: 12
                        onPressed: root.js.currentIndex = index
                        onTextEdited: root.js.setName(index, text)
                    }
                    TextField {
                        width: root.widths[1]; height: 28
                        text: model.path
                        font.pixelSize: 12
                        onPressed: root.js.currentIndex = index
                        onTextEdited: root.js.setPath(index, text)
                        MouseArea {
                            anchors.fill: parent
                            onPressed: { root.js.currentIndex = index; mouse.accepted = false }
                            onDoubleClicked: {
                                var chosen = root.js.openFileDialog()
                                if (chosen !== "")
                                    root.js.setPath(index, chosen)
                            }
                        }
                    }
                    Item {
                        width: root.widths[2]; height: 28
                        CheckBox { anchors.centerIn: parent; checked: model.isShow
                                   onToggled: root.js.setShow(index, checked) }
                    }
                    Item {
                        width: root.widths[3]; height: 28
                        CheckBox { anchors.centerIn: parent; checked: model.isUsePressAndRelease
                                   onToggled: root.js.setUsePressAndRelease(index, checked) }
                    }
                }
            }
        }
        RowLayout {
            spacing: 6
            KButton { objectName: "addScriptButton"; text: qsTr("加入"); onClicked: root.js.add(qsTr("请输入"), "", false) }
            KButton { objectName: "removeScriptButton"; text: qsTr("删除"); onClicked: root.js.erease(root.js.currentIndex) }
            KButton { objectName: "runScriptButton"; text: qsTr("执行")
                      enabled: !root.js.isScriptRunning && !root.cutting
                      onClicked: root.js.run(root.js.currentIndex) }
            KButton { objectName: "stopScriptButton"; text: qsTr("停止"); enabled: !root.cutting
                      onClicked: root.js.abortExec() }
            KButton {
                objectName: "addToPlcButton"
                text: qsTr("添加到PLC")
                enabled: root.js.names.length > 0
                onClicked: {
                    var h = root.selectedHook()
                    if (h && !h.isGroup && h.isAllowEdit)
                        h.addBack(h.currentIndex, "javaScript脚本:" + root.js.names[root.js.currentIndex])
                }
            }
            KButton { objectName: "editScriptButton"; text: qsTr("编辑"); enabled: !root.cutting; onClicked: root.edit() }
        }
        RowLayout {
            Text { text: qsTr("  JavaScript脚本默认编辑器："); font.pixelSize: 12 }
            Text {
                objectName: "editorPath"
                text: userSetting.defualtJsEditPath || qsTr("（未设置，使用内置编辑器）")
                font.pixelSize: 12
                Layout.fillWidth: true
                MouseArea {
                    anchors.fill: parent
                    onDoubleClicked: {
                        var chosen = root.js.openFileDialog()
                        if (chosen !== "")
                            root.js.setJsEdit(chosen)
                    }
                }
            }
        }
    }
}
