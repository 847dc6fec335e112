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

    // Keeps a pane below 10000 characters by dropping its oldest 1000. The
    // program's lines come in Chinese; they are shown in the operator's
    // language.
    function append(page, text) {
        var line = new Date().toLocaleString(Qt.locale(), "yyyy-MM-dd hh:mm:ss") + " >> "
                + KShownText.text(String(text))
        var body = page.area.text
        if (body.length > 10000)
            body = body.substring(1000)
        page.show(body === "" ? line : body + "\n" + line)
    }

    // A page of lines that keeps its newest line in sight, unless the
    // operator has scrolled up to read older ones; scrolled back to the end,
    // it follows again.
    component LogPage: Flickable {
        id: page
        property alias area: pageText
        property alias textColor: pageText.color
        // Whether the end of the text is in sight.
        property bool following: true
        property bool scrolling: false
        function toEnd() {
            scrolling = true
            contentY = Math.max(0, contentHeight - height)
            scrolling = false
        }
        // New text: the text area keeps its cursor in sight, so the cursor
        // goes to the end while the page follows, and otherwise the page is
        // put back where the operator left it.
        function show(text) {
            var follow = following
            var y = contentY
            scrolling = true
            pageText.text = text
            if (follow)
                pageText.cursorPosition = pageText.length
            scrolling = false
            if (follow) {
                toEnd()
            } else {
                scrolling = true
                contentY = Math.min(y, Math.max(0, contentHeight - height))
                scrolling = false
            }
        }
        clip: true
        contentWidth: width
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { id: pageBar }
        // Only the operator (a drag, a flick, the wheel, the scroll bar) takes
        // the page off the end. The text area and the flickable also move the
        // content on their own while the text grows or the page is laid out
        // (to its top, to the cursor); such a move does not stop the
        // following, and a following page goes back to its end after it.
        function atEnd() { return contentY >= contentHeight - height - 2 }
        function operatorScrolls() { return moving || pageBar.pressed }
        function backToEnd() {
            if (following && !atEnd() && !operatorScrolls())
                toEnd()
        }
        onContentYChanged: {
            if (scrolling)
                return
            if (atEnd())
                following = true
            else if (operatorScrolls())
                following = false
            else if (following)
                backTimer.restart()
        }
        // A wheel's first step can move the content before the flickable
        // counts as moving: the way back waits a moment, so that the
        // operator's scroll is seen for what it is before it is undone.
        Timer {
            id: backTimer
            interval: 60
            onTriggered: page.backToEnd()
        }
        onMovementEnded: following = atEnd()
        onContentHeightChanged: if (following) toEnd()
        onHeightChanged: if (following) toEnd()
        TextArea.flickable: TextArea {
            id: pageText
            readOnly: true
            font.pixelSize: 12
            wrapMode: TextEdit.Wrap
        }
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
            root.append(drawInfoLog, text)
        }
        function onNotifyMessage(text) {
            if (userSetting.systemWarning) {
                tabs.currentIndex = root.messagePage
                root.append(messageLog, text)
            }
        }
        function onNotifyWarning(text, level) {
            // Every warning is shown, whatever the message settings say.
            tabs.currentIndex = root.warningPage
            root.append(warningLog, text)
        }
        function onNotifyQmlWarning(text) {
            if (userSetting.qmlWarning) {
                tabs.currentIndex = root.qmlWarningPage
                root.append(qmlWarningLog, text)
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
                width: Math.max(90, implicitContentWidth + leftPadding + rightPadding)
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
        LogPage { objectName: "drawInfoPage"; area.objectName: "drawInfoPane"; id: drawInfoLog }
        LogPage { objectName: "messagePage"; area.objectName: "messagePane"; id: messageLog }
        LogPage { objectName: "warningPage"; area.objectName: "warningPane"; id: warningLog; textColor: "#C00000" }
        LogPage { objectName: "qmlWarningPage"; area.objectName: "qmlWarningPane"; id: qmlWarningLog }
    }
}
