import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The main window creates its dialogs when they are first opened (the report's
// progress window when the report sheet first signals it): every dialog is
// there on demand and opens and closes from the window. The configuration
// tool too waits until it is opened, the top area's menus until their button
// is first pressed and the nest area until nesting first shows it.
TestCase {
    id: test
    name: "LazyDialogs"
    when: windowShown

    property var win: null
    // Loader activity right after the window came up, before any test asked
    // for a dialog.
    property var activeAtStart: ({})
    // The same for the top area's menus, and whether the nest area was loaded.
    property var menuActiveAtStart: ({})
    property bool nestLoadedAtStart: true
    readonly property var topMenus: [
        { button: "fileButton", menu: "fileMenu", first: "新建" },
        { button: "editButton", menu: "editMenu", first: "复制" },
        { button: "selectButton", menu: "selectMenu", first: "全选" },
        { button: "homeButton", menu: "homeMenu", first: "全部回原点" },
        { button: "rotateButton", menu: "rotateMenu", first: "旋转" },
        { button: "orderButton", menu: "orderMenu", first: "最前" },
        { button: "alignButton", menu: "alignMenu", first: "左对齐" },
        { button: "arrayButton", menu: "arrayMenu", first: "阵列" },
        { button: "tool_drawStar", menu: "starMenu", first: "3角星" },
        { button: "sortMenuButton", menu: "sortMenu", first: "从左到右" },
        { button: "reportButton", menu: "reportMenu", first: "生成报告单" },
        { button: "nestPartButton", menu: "nestPartMenu", first: "导入零件" },
        { button: "nestSheetButton", menu: "nestSheetMenu", first: "将选中图形设为板材" },
        { button: "nestStartButton", menu: "nestResultMenu", first: "清除排样结果" },
        { button: "languageButton", menu: "languageMenu", first: "中文" }
    ]

    function topArea() {
        return findChild(win.contentItem, "mainTop")
    }

    function loaderOf(name) {
        return findChild(win.contentItem, "dialogLoader:" + name)
    }

    property bool nestStateBefore: false

    function initTestCase() {
        // nesting off, as at a plain start
        nestStateBefore = nestManager.isNestState
        nestManager.isNestState = false
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        // the top area's sections out of sight come right after the first frame
        tryCompare(win, "laterPartsMade", true)
        var files = MainLogic.dialogFiles()
        for (var i = 0; i < files.length; ++i) {
            var loader = loaderOf(files[i])
            verify(loader !== null, "no loader for " + files[i])
            activeAtStart[files[i]] = loader.active
        }
        tryVerify(function() { return topArea() !== null })
        for (var m = 0; m < topMenus.length; ++m) {
            var lazy = findChild(topArea(), topMenus[m].menu + "Loader")
            verify(lazy !== null, "no loader for " + topMenus[m].menu)
            menuActiveAtStart[topMenus[m].menu] = lazy.active
        }
        nestLoadedAtStart = findChild(win.contentItem, "nestArea") !== null
    }
    function cleanupTestCase() {
        if (win)
            win.destroy()
        nestManager.isNestState = nestStateBefore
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
        if (d.refusesClose === true) {
            // a console: a close request leaves it open; its setting hides it
            d.openWindow()
            tryCompare(d, "visible", true)
            d.closeWindow()
            wait(50)
            compare(d.visible, true)
            d.visible = false
        } else if (typeof d.openWindow === "function") {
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

    // A top-area menu is made when its button first opens it, with its
    // entries, and the same menu opens from then on.
    function test_topMenuCreatedOnFirstOpen_data() {
        var rows = []
        for (var i = 0; i < topMenus.length; ++i)
            rows.push({ tag: topMenus[i].menu, button: topMenus[i].button, menu: topMenus[i].menu,
                        first: topMenus[i].first })
        return rows
    }
    function test_topMenuCreatedOnFirstOpen(data) {
        verify(menuActiveAtStart[data.menu] === false, data.menu + " was made with the window")
        var button = findChild(topArea(), data.button)
        verify(button !== null, data.button)
        var lazy = findChild(topArea(), data.menu + "Loader")
        compare(button.menu, lazy)
        // what the button's press (or its arrow) does
        if (typeof button.openMenu === "function")
            button.openMenu()
        else
            button.clicked()
        verify(lazy.active)
        var menu = lazy.item
        verify(menu !== null)
        compare(menu.objectName, data.menu)
        tryCompare(menu, "visible", true)
        verify(menu.count > 0)
        compare(menu.itemAt(0).text, data.first)
        // it opens below its button
        var below = button.mapToItem(null, 0, button.height)
        var at = menu.contentItem.mapToItem(null, 0, 0)
        verify(Math.abs(at.y - below.y) < 30, "menu at " + at.y + ", button bottom at " + below.y)
        menu.close()
        tryCompare(menu, "visible", false)
        if (typeof button.openMenu === "function")
            button.openMenu()
        else
            button.clicked()
        compare(lazy.item, menu)
        tryCompare(menu, "visible", true)
        menu.close()
        tryCompare(menu, "visible", false)
    }

    // The nest area is loaded when nesting first shows it and then stays.
    function test_nestAreaLoadsOnFirstShow() {
        verify(!nestLoadedAtStart, "the nest area was loaded with the window")
        nestManager.isNestState = true
        var area = findChild(win.contentItem, "nestArea")
        verify(area !== null)
        tryCompare(area, "visible", true)
        verify(area.width > 0)
        nestManager.isNestState = false
        tryCompare(area.parent, "visible", false)
        nestManager.isNestState = true
        compare(findChild(win.contentItem, "nestArea"), area)
        nestManager.isNestState = false
    }
}
