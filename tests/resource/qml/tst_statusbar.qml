import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

// The status bar's machine side: the head position follows the motion
// manager, the card's command line sends only what was typed, and the system
// reconnect is offered only while the card is gone and no job runs.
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
}
