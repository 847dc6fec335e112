import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

// The status bar's machine side: the head position follows the motion
// manager, the card's command line sends only what was typed, and the system
// reconnect is offered only while the card is gone and no job runs; the
// selection summary never runs under the head position, whatever the width.
TestCase {
    id: test
    name: "StatusBar"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        tryVerify(function() { return findChild(win.contentItem, "headPosition") !== null })
    }
    function cleanupTestCase() {
        motionManager.currentX = 0
        motionManager.currentY = 0
        if (win)
            win.destroy()
    }

    function test_headPosition_data() {
        return [
            { tag: "origin", x: 0, y: 0, text: "X: 0.000  Y: 0.000" },
            { tag: "moved", x: 12.5, y: -3.25, text: "X: 12.500  Y: -3.250" },
            { tag: "rounded", x: 1499.99951, y: 0.0004, text: "X: 1500.000  Y: 0.000" }
        ]
    }
    function test_headPosition(data) {
        motionManager.currentX = data.x
        motionManager.currentY = data.y
        var label = findChild(win.contentItem, "headPosition")
        verify(label.visible)
        verify(label.text.indexOf(data.text) > 0, label.text)
    }

    function test_reconnectOffered() {
        var button = findChild(win.contentItem, "systemReconnect")
        verify(button !== null)
        compare(button.enabled, !motionManager.connectState)
        var running = cutter.isRunning
        cutter.isRunning = true
        compare(button.enabled, false)
        cutter.isRunning = running
    }

    function test_emptyCommandSendsNothing() {
        var box = findChild(win.contentItem, "cardCommand")
        var answer = findChild(win.contentItem, "cardAnswer")
        box.editText = "   "
        findChild(win.contentItem, "cardSend").clicked()
        compare(answer.text, "")
        box.editText = "ver"
    }

    function test_summaryKeepsClearOfHeadPosition_data() {
        var longInfo = "尺寸:(41.00, 11.00)  选中: 15  总长度: 359.807mm  面积: 1234.56mm²"
        return [
            { tag: "1200 wide, long summary", width: 1200, info: longInfo, cut: true },
            { tag: "narrowest window, long summary", width: 1100, info: longInfo, cut: true },
            { tag: "1600 wide, long summary", width: 1600, info: longInfo, cut: false },
            { tag: "1200 wide, huge summary", width: 1200, info: new Array(200).join("尺寸:(1.00, 2.00) "), cut: true },
            { tag: "1200 wide, empty summary", width: 1200, info: "", cut: false }
        ]
    }
    function test_summaryKeepsClearOfHeadPosition(data) {
        var oldWidth = win.width
        var oldInfo = actionDispatch.selectEntitysInfo
        win.showNormal()
        wait(50)
        win.width = data.width
        actionDispatch.selectEntitysInfo = data.info
        var bar = findChild(win.contentItem, "mainStatusBar")
        var info = findChild(win.contentItem, "selectInfo")
        var head = findChild(win.contentItem, "headPosition")
        tryVerify(function() { return win.width === data.width })
        wait(50)
        var infoRight = info.mapToItem(bar, Math.min(info.width, info.implicitWidth), 0).x
        var infoLeft = info.mapToItem(bar, 0, 0).x
        var headLeft = head.mapToItem(bar, 0, 0).x
        // Whatever part of the summary shows lies left of the head position.
        verify(info.width <= 0 || infoRight <= headLeft,
               "summary ends at " + infoRight + ", head position starts at " + headLeft)
        // On an ordinary width the summary still shows its beginning, cut
        // short with an ellipsis only when it does not fit.
        if (data.info.length > 0 && data.width >= 1200) {
            verify(info.width > 0 && infoLeft < headLeft)
            compare(info.truncated, data.cut)
        }
        actionDispatch.selectEntitysInfo = oldInfo
        win.width = oldWidth
        win.showMaximized()
    }

    // The unit scale of a drawing just opened shows beside the selection
    // summary, which still keeps clear of the head position.
    function test_drawingUnitsShown_data() {
        return [
            { tag: "inches", note: "图纸单位为英寸，已按 25.4 倍换算为毫米" },
            { tag: "none", note: "" }
        ]
    }
    function test_drawingUnitsShown(data) {
        var old = actionDispatch.drawingUnitsInfo
        actionDispatch.drawingUnitsInfo = data.note
        var label = findChild(win.contentItem, "drawingUnitsInfo")
        verify(label !== null)
        compare(label.visible, data.note.length > 0)
        compare(label.text, data.note)
        var bar = findChild(win.contentItem, "mainStatusBar")
        var info = findChild(win.contentItem, "selectInfo")
        var head = findChild(win.contentItem, "headPosition")
        wait(50)
        var infoRight = info.mapToItem(bar, Math.min(info.width, info.implicitWidth), 0).x
        verify(info.width <= 0 || infoRight <= head.mapToItem(bar, 0, 0).x)
        actionDispatch.drawingUnitsInfo = old
    }

    // A drawing in inches (inchplate.dxf) opened from the window on either
    // reader: the scale shows in the status bar.
    function test_openedInInches_data() {
        return [ { tag: "normal reader", quick: false }, { tag: "quick reader", quick: true } ]
    }
    function test_openedInInches(data) {
        var quick = userSetting.isQuickReadFile
        userSetting.isQuickReadFile = data.quick
        var path = Qt.resolvedUrl("inchplate.dxf").toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        var label = findChild(win.contentItem, "drawingUnitsInfo")
        tryCompare(label, "text", "图纸单位为英寸，已按 25.4 倍换算为毫米")
        verify(label.visible)
        userSetting.isQuickReadFile = quick
        actionDispatch.drawingUnitsInfo = ""
    }
}
