import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The main window creates its dialogs when they are first opened (the report's
// progress window when the report sheet first signals it): every dialog is
// there on demand and opens and closes from the window. The configuration
// tool too waits until it is opened.
TestCase {
    id: test
    name: "LazyDialogs"
    when: windowShown

    property var win: null
    // Loader activity right after the window came up, before any test asked
    // for a dialog.
    property var activeAtStart: ({})

    function loaderOf(name) {
        return findChild(win.contentItem, "dialogLoader:" + name)
    }

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        var files = MainLogic.dialogFiles()
        for (var i = 0; i < files.length; ++i) {
            var loader = loaderOf(files[i])
            verify(loader !== null, "no loader for " + files[i])
            activeAtStart[files[i]] = loader.active
        }
    }
    function cleanupTestCase() {
        if (win)
            win.destroy()
    }

    function test_createdWithTheWindowOnlyWhenNeeded() {
        var files = MainLogic.dialogFiles()
        for (var i = 0; i < files.length; ++i)
            compare(activeAtStart[files[i]], MainLogic.dialogAtStart(files[i]), files[i])
        verify(!activeAtStart["ConfigDialog"], "the configuration tool waits until it is opened")
        verify(!activeAtStart["ReportProgressBar"])
    }

    // The report sheet's signals create, open and close its progress window.
    function test_reportProgressBySignal() {
        var loader = loaderOf("ReportProgressBar")
        if (!loader.active) {
            reportSheet.notifyDrawProgressBar()
            tryCompare(loader, "active", true)
        }
        reportSheet.notifyDrawProgressBar()
        tryCompare(loader.item, "visible", true)
        reportSheet.notifyCloseProgressBar()
        tryCompare(loader.item, "visible", false)
        reportSheet.notifyDrawProgressBar()
        tryCompare(loader.item, "visible", true)
        reportSheet.notifyCloseProgressBar()
        tryCompare(loader.item, "visible", false)
    }

    function test_everyDialogOpensAndCloses_data() {
        var rows = []
        var files = MainLogic.dialogFiles()
        for (var i = 0; i < files.length; ++i)
            rows.push({ tag: files[i], name: files[i] })
        return rows
    }
    function test_everyDialogOpensAndCloses(data) {
        var d = win.dialog(data.name)
        verify(d !== null, data.name + " was not created")
        compare(loaderOf(data.name).status, Loader.Ready)
        // Asking again gives the same dialog, not a second one.
        compare(win.dialog(data.name), d)
        verify(d.title !== undefined && d.title !== "", "a title")
        if (typeof d.openWindow === "function") {
            d.openWindow()
            tryCompare(d, "visible", true)
            d.closeWindow()
        } else {
            d.show()
            tryCompare(d, "visible", true)
            d.close()
        }
        tryCompare(d, "visible", false)
    }

    function test_unknownNameCreatesNothing() {
        compare(win.dialog("noSuchDialog"), null)
        compare(win.dialog(""), null)
        compare(win.dialog(undefined), null)
    }
}
