import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The script editor and debugger: a tool row, the code with its line gutter
// (a click toggles a breakpoint), and the console with its command line.
KWindow {
    id: root
    objectName: "scriptEditor"
    title: qsTr("脚本编辑器")
    width: 1200
    height: 768
    modality: Qt.ApplicationModal

    readonly property var js: typeof javaScriptManager !== "undefined" ? javaScriptManager : null
    readonly property int state: js ? js.currentState : 0
    readonly property bool stopped: state === 0
    readonly property int lineCount: Math.max(1, code.lineCount)
    property var history: []
    property int historyIndex: 0

    function stamp() {
        var d = new Date()
        function two(n) { return (n < 10 ? "0" : "") + n }
        return d.getFullYear() + "/" + two(d.getMonth() + 1) + "/" + two(d.getDate()) + "-" + two(d.getHours()) + ":"
                + two(d.getMinutes()) + ":" + two(d.getSeconds()) + "(" + d.getMilliseconds() + "ms)"
    }
    function appendLine(text) {
        consoleModel.append({ "line": "<b style=\"color:green\">" + stamp() + "</b>\t\t" + text })
        consoleView.positionViewAtEnd()
    }
    function runCommand() {
        var text = commandField.text
        if (!js || !(state === 0 || state === 3))
            return
        js.execCommand(text)
        history.push(text)
        historyIndex = history.length
        commandField.text = ""
    }
    function scrollToHeld() {
        var textHeight = code.contentHeight
        var y = textHeight * (js.currentPostion / root.lineCount) - codeFlick.height / 2
        if (y < 0)
            y = 0
        if (y > textHeight)
            y = textHeight - codeFlick.height
        codeFlick.contentY = Math.max(0, y)
    }

    Connections {
        target: root.js
        ignoreUnknownSignals: true
        function onNotifyLog(str) { root.appendLine(str) }
        function onNotityClearLog() { consoleModel.clear() }
        function onNotifyReadFile(str) { code.text = str }
        function onNotifyInterrupt() {
            if (root.state === 3)
                root.scrollToHeld()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6

        RowLayout {
            objectName: "toolRow"
            spacing: 4
            KButton { objectName: "runButton"; text: qsTr("执行"); enabled: root.stopped
                      onClicked: root.js.startExec(code.text, root.js.currentScriptFile) }
            KButton { objectName: "stopButton"; text: qsTr("停止"); onClicked: root.js.stopExec() }
            KButton { objectName: "debugButton"; text: qsTr("调试"); enabled: root.stopped
                      onClicked: root.js.debugExec(code.text, root.js.currentScriptFile) }
            KButton { objectName: "interruptButton"; text: qsTr("中断"); enabled: root.state === 2
                      onClicked: root.js.interrupt() }
            KButton { objectName: "continueButton"; text: qsTr("继续"); enabled: root.state === 3
                      onClicked: root.js.debugContinue() }
            KButton { objectName: "stepIntoButton"; text: qsTr("步进"); enabled: root.state === 3
                      onClicked: root.js.stepInto() }
            KButton { objectName: "stepOverButton"; text: qsTr("步过"); enabled: root.state === 3
                      onClicked: root.js.stepOver() }
            KButton { objectName: "stepOutButton"; text: qsTr("步出"); enabled: root.state === 3
                      onClicked: root.js.stepOut() }
            KButton { objectName: "openButton"; text: qsTr("打开"); enabled: root.stopped
                      onClicked: root.js.openFile() }
            KButton { objectName: "saveButton"; text: qsTr("保存"); enabled: root.stopped
                      onClicked: root.js.saveFile(code.text) }
            KButton { objectName: "saveAsButton"; text: qsTr("另存为"); enabled: root.stopped
                      onClicked: root.js.saveFileAs(code.text) }
            Text {
                objectName: "fileName"
                text: root.js ? root.js.currentScriptFile : ""
                font.pixelSize: 12
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }

        SplitView {
            orientation: Qt.Vertical
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                SplitView.preferredHeight: root.height - 200
                color: "white"
                border.color: "#C9C9C9"
                Flickable {
                    id: codeFlick
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    contentWidth: width
                    contentHeight: Math.max(code.contentHeight, height)
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: gutter
                        objectName: "gutter"
                        width: 35 + 5 * (String(root.lineCount).length - 1)
                        Repeater {
                            model: typeof id_breakPointModel !== "undefined" ? id_breakPointModel : 0
                            Item {
                                width: gutter.width
                                height: code.lineHeight
                                Rectangle {
                                    width: 14; height: 14; radius: 7
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 2
                                    color: model.isBreakPoint ? "red" : "transparent"
                                    border.color: model.isBreakPoint ? "red" : "#DDDDDD"
                                }
                                Rectangle {
                                    visible: root.state === 3 && root.js.currentPostion === index + 1
                                    width: 14; height: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 2
                                    color: "#FFD324"
                                }
                                Text {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 3
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: index + 1
                                    color: "grey"
                                    font.pixelSize: 12
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        id_breakPointModel.setBreakPoint(index, !id_breakPointModel.getBreakPoint(index))
                                        root.js.breakPointList = id_breakPointModel.breakPointList
                                    }
                                }
                            }
                        }
                    }
                    TextEdit {
                        id: code
                        objectName: "codeEditor"
                        readonly property real lineHeight: lineCount > 0 ? contentHeight / lineCount : 20
                        x: gutter.width + 4
                        width: codeFlick.width - x - 12
                        color: "red"
                        font.pixelSize: 16
                        wrapMode: TextEdit.NoWrap
                        selectByMouse: true
                        readOnly: !root.stopped
                        opacity: root.stopped ? 1.0 : 0.6
                        Component.onCompleted: {
                            if (typeof id_highlighter !== "undefined")
                                id_highlighter.setDocument(code.textDocument)
                        }
                        onLineCountChanged: {
                            if (typeof id_breakPointModel !== "undefined")
                                id_breakPointModel.setLineCount(lineCount)
                        }
                        Keys.onTabPressed: code.insert(code.cursorPosition, "    ")
                    }
                }
            }

            ColumnLayout {
                spacing: 4
                ListView {
                    id: consoleView
                    objectName: "console"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: ListModel { id: consoleModel }
                    delegate: Text {
                        width: consoleView.width
                        text: model.line
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                    }
                    Component.onCompleted: consoleModel.append({ "line": "<b>" + qsTr("欢迎使用JavaScript脚本") + "</b>" })
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: commandField
                        objectName: "commandField"
                        Layout.fillWidth: true
                        font.pixelSize: 12
                        onAccepted: root.runCommand()
                        Keys.onUpPressed: {
                            if (root.historyIndex > 0) {
                                root.historyIndex--
                                text = root.history[root.historyIndex]
                            } else {
                                root.historyIndex = -1
                                text = ""
                            }
                        }
                        Keys.onDownPressed: {
                            if (root.historyIndex < root.history.length - 1) {
                                root.historyIndex++
                                text = root.history[root.historyIndex]
                            } else {
                                root.historyIndex = root.history.length
                                text = ""
                            }
                        }
                    }
                    KButton {
                        objectName: "commandButton"
                        text: qsTr("执行")
                        enabled: root.state === 0 || root.state === 3
                        onClicked: root.runCommand()
                    }
                }
            }
        }
    }
}
