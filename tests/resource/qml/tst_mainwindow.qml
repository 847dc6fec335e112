import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15

// The main window over the program's objects.
TestCase {
    id: test
    name: "MainWindow"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
    }
    function cleanupTestCase() {
        if (win)
            win.destroy()
    }

    function test_areas() {
        compare(win.visibility, Window.Maximized)
        verify(win.isMax)
        var names = ["mainTop", "mainStatusBar", "mainLeft", "mainRight", "mainBottom", "mainView", "nestArea"]
        for (var i = 0; i < names.length; ++i)
            verify(findChild(win.contentItem, names[i]) !== null, names[i])
    }
}
