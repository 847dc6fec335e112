import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

// With "手动复位报警" on, a warning raised after start-up latches: every
// gated action stays refused, even after the warning itself has cleared,
// until the operator presses "报警复位" in the warning bar.
TestCase {
    id: test
    name: "WarningReset"
    when: windowShown

    property var win: null
    property bool filterWas: true

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        tryVerify(function() { return findChild(win.contentItem, "warningBar") !== null }, 20000)
        filterWas = warningManager.startupfilterHandleWarning
    }
    function cleanupTestCase() {
        warningManager.setWarning("光栅报警", false)
        warningManager.handleResetWarning()
        userSetting.isHandleResetWarning = false
        warningManager.startupfilterHandleWarning = filterWas
        if (win)
            win.destroy()
    }

    function test_resetButton_data() {
        return [
            { tag: "manual reset on", manual: true },
            { tag: "manual reset off", manual: false }
        ]
    }
    function test_resetButton(data) {
        userSetting.isHandleResetWarning = data.manual
        warningManager.startupfilterHandleWarning = false
        var bar = findChild(win.contentItem, "warningBar")
        var button = findChild(win.contentItem, "resetWarningButton")
        verify(button !== null)
        verify(!button.visible)
        // the light curtain stops motion (code 4) while it stands
        verify(warningManager.setWarning("光栅报警", true))
        verify(!warningManager.allowAction(4, false))
        verify(bar.visible)
        warningManager.setWarning("光栅报警", false)
        compare(button.visible, data.manual)
        compare(warningManager.allowAction(4, false), !data.manual)
        if (data.manual) {
            verify(bar.visible)
            button.clicked()
            tryCompare(button, "visible", false)
            verify(warningManager.allowAction(4, false))
        }
        verify(!bar.visible)
    }
}
