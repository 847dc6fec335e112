import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The bottom panel: the drawing information (tool prompts, command results),
// the program's messages, the operator warnings and the interface warnings.
Rectangle {
    id: root
    objectName: "mainBottom"
    color: "white"
    border.color: "#D0D0D0"

    // Keeps a pane below 10000 characters by dropping its oldest 1000.
    function append(area, text) {
        var line = new Date().toLocaleString(Qt.locale(), "yyyy-MM-dd hh:mm:ss") + " >> " + text
        var body = area.text
        if (body.length > 10000)
            body = body.substring(1000)
        area.text = body === "" ? line : body + "\n" + line
    }

    // The pages, in their tab order.
    readonly property int drawInfoPage: 0
    readonly property int messagePage: 1
    readonly property int warningPage: 2
    readonly property int qmlWarningPage: 3

    Connections {
        target: drawingView
        function onNotifyDrawInfo(text) {
            // A prompt is for now: its page comes forward unless a warning is
            // being shown.
            if (tabs.currentIndex !== root.warningPage)
                tabs.currentIndex = root.drawInfoPage
            root.append(drawInfo, text)
        }
        function onNotifyMessage(text) {
            if (userSetting.systemWarning) {
                tabs.currentIndex = root.messagePage
                root.append(messages, text)
            }
        }
        function onNotifyWarning(text, level) {
            // Every warning is shown, whatever the message settings say.
            tabs.currentIndex = root.warningPage
            root.append(warnings, text)
        }
        function onNotifyQmlWarning(text) {
            if (userSetting.qmlWarning) {
                tabs.currentIndex = root.qmlWarningPage
                root.append(qmlWarnings, text)
            }
        }
    }

    TabBar {
        id: tabs
        objectName: "bottomTabs"
        anchors.top: parent.top
        anchors.left: parent.left
        height: 24
        Repeater {
            model: [qsTr("绘图信息"), qsTr("消息"), qsTr("警告"), qsTr("QML警告")]
            TabButton {
                text: modelData
                width: 90
                height: 24
                font.pixelSize: 12
                background: Rectangle { color: parent.checked ? "white" : "#E4E4E4"; border.color: "#D0D0D0" }
            }
        }
    }
    StackLayout {
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: tabs.currentIndex
        ScrollView {
            TextArea { id: drawInfo; objectName: "drawInfoPane"; readOnly: true; font.pixelSize: 12; wrapMode: TextEdit.Wrap }
        }
        ScrollView {
            TextArea { id: messages; objectName: "messagePane"; readOnly: true; font.pixelSize: 12; wrapMode: TextEdit.Wrap }
        }
        ScrollView {
            TextArea { id: warnings; objectName: "warningPane"; readOnly: true; font.pixelSize: 12; wrapMode: TextEdit.Wrap; color: "#C00000" }
        }
        ScrollView {
            TextArea { id: qmlWarnings; objectName: "qmlWarningPane"; readOnly: true; font.pixelSize: 12; wrapMode: TextEdit.Wrap }
        }
    }
}
