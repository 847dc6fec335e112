import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

// The bottom panel's pages on a new window: the lines of a start-up come
// before the window is laid out, and each page is at its newest line once it
// is shown.
TestCase {
    id: test
    name: "BottomPanel"
    when: windowShown

    property var win: null
    property var keep: []

    function say(index, text) {
        switch (index) {
        case 0: drawingView.notifyDrawInfo(text); break
        case 1: drawingView.notifyMessage(text); break
        case 2: drawingView.notifyWarning(text, 0); break
        case 3: drawingView.notifyQmlWarning(text); break
        }
    }

    function initTestCase() {
        keep = [userSetting.systemWarning, userSetting.qmlWarning]
        userSetting.systemWarning = true
        userSetting.qmlWarning = true
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        // at once, as the start-up's messages come
        for (var i = 0; i < 40; ++i) {
            for (var p = 0; p < 4; ++p)
                say(p, "启动时第" + i + "行")
        }
        tryCompare(win, "visible", true)
    }
    function cleanupTestCase() {
        if (win)
            win.destroy()
        userSetting.systemWarning = keep[0]
        userSetting.qmlWarning = keep[1]
    }

    function test_startLinesAtEnd_data() {
        return [
            { tag: "drawing information", page: "drawInfoPage", index: 0 },
            { tag: "messages", page: "messagePage", index: 1 },
            { tag: "warnings", page: "warningPage", index: 2 },
            { tag: "interface warnings", page: "qmlWarningPage", index: 3 },
        ]
    }
    function test_startLinesAtEnd(data) {
        var page = findChild(win.contentItem, data.page)
        verify(page)
        findChild(win.contentItem, "bottomTabs").currentIndex = data.index
        tryVerify(function() { return page.visible && page.height > 20 }, 5000)
        verify(page.contentHeight > page.height)
        tryVerify(function() { return page.atYEnd }, 2000, "newest line out of sight")
        // and it goes on following
        say(data.index, "又一行")
        tryVerify(function() { return page.atYEnd && /又一行$/.test(page.area.text) }, 2000)
    }
}
