import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The diagnostic window "测试窗口": shown while isEnableDoubleX is on and
// hidden when it goes off, not closed by its close button; its two "测试图形"
// buttons add the longest-stretch mark and the simplified outline of the
// selected rectangle on layer 2, each one undo step.
TestCase {
    id: test
    name: "TestWindow"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        userSetting.autoDropOverlap = false
        userSetting.autoJoin = false
        userSetting.autoDropTiny = false
        userSetting.autoOptimEntitySort = false
    }
    function cleanupTestCase() {
        userSetting.isEnableDoubleX = false
        if (win)
            win.destroy()
    }

    function test_shownWithTheSetting() {
        userSetting.isEnableDoubleX = false
        userSetting.isEnableDoubleX = true
        var d = win.dialog("doublePlatform/TestDebugDialog")
        verify(d)
        tryCompare(d, "visible", true)
        compare(d.title, "测试窗口")
        compare(d.width, 300)
        compare(d.height, 300)
        d.close()
        wait(50)
        verify(d.visible, "the close button closed it")
        userSetting.isEnableDoubleX = false
        tryCompare(d, "visible", false)
    }

    function test_buttons() {
        var path = Qt.resolvedUrl("holeplate.dxf").toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 8)
        actionDispatch.selectAll()
        userSetting.isEnableDoubleX = true
        var d = win.dialog("doublePlatform/TestDebugDialog")
        tryCompare(d, "visible", true)
        findChild(d.contentItem, "longestLineButton").clicked()
        compare(actionDispatch.undoText, "test_getLongestLine")
        tryCompare(drawingView, "entitiesCount", 16)
        findChild(d.contentItem, "rdpButton").clicked()
        compare(actionDispatch.undoText, "test_getRDP")
        tryCompare(drawingView, "entitiesCount", 24)
        actionDispatch.undo()
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 8)
        userSetting.isEnableDoubleX = false
    }
}
