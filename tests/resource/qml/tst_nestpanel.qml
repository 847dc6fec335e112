import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The nesting road in the window: a rectangle of the drawing marked as a
// sheet from the top area, parts imported from a DXF with their counts set in
// the panel, a job started from the parameters window and followed in the
// debug window (progress, picture), stopped and started again, a result
// copied from the panel's menu and pasted into the drawing as one undo step.
// With VARNEX_SHOT_DIR set the window and the debug window are saved there.
TestCase {
    id: test
    name: "NestPanel"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        // the top area's sections out of sight come right after the first frame
        tryCompare(win, "laterPartsMade", true)
        userSetting.autoDropOverlap = false
        userSetting.autoJoin = false
        userSetting.autoDropTiny = false
        userSetting.autoOptimEntitySort = false
        userSetting.autoBreakupDXF_File_Group = false
    }
    function cleanupTestCase() {
        nestProcess.setStoped(true)
        tryCompare(nestProcess, "isRunning", false, 20000)
        if (win)
            win.destroy()
    }

    function topItem(name) {
        var item = findChild(findChild(win.contentItem, "mainTop"), name)
        verify(item, name)
        return item
    }
    // A menu of the top area: created the first time it is asked for.
    function topMenu(name) {
        var menu = topItem(name + "Loader").menu()
        verify(menu, name)
        return menu
    }
    function panel() {
        var p = findChild(win.contentItem, "nestArea")
        verify(p, "nestArea")
        return p
    }
    function localPath(name) {
        return Qt.resolvedUrl(name).toString().replace(/^file:\/\//, "")
    }
    function shot(item, name) {
        if (shotDir === "")
            return
        wait(200)
        grabImage(item).save(shotDir + "/" + name + ".png")
    }
    function entry(menu, name) {
        for (var i = 0; i < menu.count; ++i) {
            var item = menu.itemAt(i)
            if (item && item.objectName === name)
                return item
        }
        return null
    }

    function test_road() {
        nestComponmentModel.removeAll()
        nestBoardModel.removeAll()
        nestResultModel.removeAll()
        nestManager.partSpacing = 2
        nestManager.sheetSpacing = 1
        nestManager.isNestCleanResult = true
        nestManager.isShowImage = true

        // The sheet: the drawing's rectangle, selected and marked.
        verify(actionDispatch.openFile(localPath("nestsheet.dxf")))
        tryCompare(drawingView, "entitiesCount", 1)
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 1)
        entry(topMenu("nestSheetMenu"), "menuNestSetSheet").triggered()
        compare(nestBoardModel.rowCount(), 1)
        verify(nestManager.isNestState)
        compare(nestManager.currentNestModelIndex, 1)
        tryVerify(function() { return panel().width > 0 })

        // The parts: three contours of a DXF (one with a hole), 6 copies each.
        compare(nestManager.importComponmentFile(localPath("nestparts.dxf")), 3)
        compare(nestComponmentModel.rowCount(), 3)
        mouseClick(findChild(panel(), "nestTab0"))
        compare(nestManager.currentNestModelIndex, 0)
        for (var i = 0; i < 3; ++i)
            verify(nestComponmentModel.setData(nestComponmentModel.index(i, 0), 6, 258))
        shot(win.contentItem, "nest_parts")

        // The parameters window: all parts; the only sheet row.
        var config = win.dialog("nest/NestConfigDialog")
        findChild(panel(), "nestStartConfig").clicked()
        verify(config.visible)
        compare(nestManager.partSelectType, 0)
        compare(nestManager.sheetSelectType, 0)
        var debug = win.dialog("nest/NestDebugDialog")
        findChild(config.contentItem, "configStart").clicked()
        verify(!config.visible)
        verify(debug.visible)
        verify(nestProcess.isRunning)
        verify(!findChild(debug.contentItem, "debugStart").enabled)
        verify(findChild(debug.contentItem, "debugStop").enabled)
        tryCompare(nestProcess, "isRunning", false, 120000)
        compare(nestProcess.progress, 1)
        verify(nestProcess.nestImages.length === 1)
        shot(debug.contentItem, "nest_debug")
        var rows = nestResultModel.rowCount()
        verify(rows >= 1)
        var placed = 0
        for (var r = 0; r < rows; ++r)
            placed += nestResultModel.data(nestResultModel.index(r, 0), 258)
        compare(placed, 18)
        // What each result row holds: its part count and its usage.
        function results() {
            var out = []
            for (var k = 0; k < nestResultModel.rowCount(); ++k) {
                var idx = nestResultModel.index(k, 0)
                out.push(nestResultModel.data(idx, 258) + " " + nestResultModel.data(idx, 263))
            }
            return out.join("; ")
        }
        var firstResults = results()

        // Stop a job at its first placement and start it again.
        nestProcess.isSingleStepMode = true
        findChild(debug.contentItem, "debugStart").clicked()
        tryCompare(nestProcess, "isPaused", true, 60000)
        findChild(debug.contentItem, "debugStop").clicked()
        tryCompare(nestProcess, "isRunning", false, 20000)
        nestProcess.isSingleStepMode = false
        compare(nestResultModel.rowCount(), 0)
        findChild(debug.contentItem, "debugStart").clicked()
        tryCompare(nestProcess, "isRunning", false, 120000)
        compare(nestResultModel.rowCount(), rows)
        // The same job again: the same sheets, counts and usage to the last bit.
        compare(results(), firstResults)
        shot(debug.contentItem, "nest_debug_again")
        debug.closeWindow()

        // The result list, its menu: copy, then paste into the drawing.
        mouseClick(findChild(panel(), "nestTab2"))
        compare(nestManager.currentNestModelIndex, 2)
        shot(win.contentItem, "nest_results")
        var menu = findChild(panel(), "nestRowMenu")
        menu.rowIndex = 0
        menu.rowType = 1
        entry(menu, "nestCopyResult").triggered()
        verify(actionDispatch.hasCopyData)
        compare(viewDispatch.currentOperation, "pasteEntitys")
        var before = drawingView.entitiesCount
        actionDispatch.pasteEntitys(Qt.point(400, 0))
        compare(actionDispatch.undoText, "pasteEntitys")
        var first = nestResultModel.data(nestResultModel.index(0, 0), 258)
        // The sheet, its parts and the hole of each holed part.
        tryVerify(function() { return drawingView.entitiesCount > before + first })
        drawingView.fitAll()
        shot(win.contentItem, "nest_pasted")
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", before)
        viewDispatch.currentOperation = "select"

        // Marked as cut from the row's menu.
        entry(menu, "nestMarkCut").triggered()
        compare(nestResultModel.data(nestResultModel.index(0, 0), 265), true)
        nestManager.isShowImage = false
    }

    function test_parameterDialogFollowsTicks() {
        nestComponmentModel.removeAll()
        nestBoardModel.removeAll()
        var config = win.dialog("nest/NestConfigDialog")
        config.openWindow()
        // An empty sheet list: the standard sheet.
        compare(nestManager.sheetSelectType, 2)
        verify(!findChild(config.contentItem, "sheetAll").enabled)
        compare(nestManager.importComponmentFile(localPath("nestparts.dxf")), 3)
        nestComponmentModel.setData(nestComponmentModel.index(1, 0), true, 261)
        compare(nestManager.partSelectType, 1)
        verify(findChild(config.contentItem, "partTicked").enabled)
        nestComponmentModel.setData(nestComponmentModel.index(1, 0), false, 261)
        compare(nestManager.partSelectType, 0)
        // Spacings outside 0 to 1000000 or no number are refused.
        var field = findChild(config.contentItem, "partSpacing")
        var old = nestManager.partSpacing
        field.text = "-3"
        field.editingFinished()
        compare(nestManager.partSpacing, old)
        field.text = "abc"
        field.editingFinished()
        compare(nestManager.partSpacing, old)
        field.text = "2e6"
        field.editingFinished()
        compare(nestManager.partSpacing, old)
        field.text = "3.5"
        field.editingFinished()
        compare(nestManager.partSpacing, 3.5)
        config.closeWindow()
        nestComponmentModel.removeAll()
    }

    function test_countDialogAndContextMenu() {
        nestComponmentModel.removeAll()
        verify(actionDispatch.openFile(localPath("nestparts.dxf")))
        tryCompare(drawingView, "entitiesCount", 4)
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 4)
        var view = findChild(win.contentItem, "mainView")
        view.openContextMenu(20, 20)
        var menu = view.contextMenuItem()
        var sub = null
        for (var i = 0; i < menu.count; ++i)
            if (menu.menuAt(i) && menu.menuAt(i).objectName === "contextNestParts")
                sub = menu.menuAt(i)
        verify(sub)
        entry(sub, "contextNestCount3").triggered()
        menu.close()
        compare(nestComponmentModel.rowCount(), 3)
        compare(nestComponmentModel.data(nestComponmentModel.index(0, 0), 258), 3)
        entry(sub, "contextNestInputCount").triggered()
        var d = win.dialog("nest/NestInputCountDialog")
        verify(d.visible)
        findChild(d.contentItem, "countEdit").text = "7"
        findChild(d.contentItem, "countOk").clicked()
        verify(!d.visible)
        compare(nestComponmentModel.rowCount(), 6)
        compare(nestComponmentModel.data(nestComponmentModel.index(5, 0), 258), 7)
        compare(nestManager.currentNestModelIndex, 0)
        // Nothing selected: nothing added.
        actionDispatch.reset()
        nestComponmentModel.add(2)
        compare(nestComponmentModel.rowCount(), 6)
        nestComponmentModel.removeAll()
    }

    // The top area's 排样 button opens the debug window; the arrow along its
    // bottom edge opens its menu, whose entry clears the results (not while a
    // job runs). There is no separate clearing button beside it.
    function test_topNestButtonMenu() {
        var top = findChild(win.contentItem, "mainTop")
        verify(!findChild(top, "nestCleanButton"))
        var button = topItem("nestStartButton")
        var menu = topMenu("nestResultMenu")
        compare(button.menu.menu(), menu)
        var clean = entry(menu, "menuNestCleanResult")
        verify(clean)
        compare(clean.text, "清除排样结果")

        // The ribbon scrolled to the button, which is then pressed for real.
        var ribbon = topItem("ribbon")
        var p = button.mapToItem(ribbon.contentItem, 0, 0)
        ribbon.contentX = Math.max(0, Math.min(ribbon.contentWidth - ribbon.width, p.x - ribbon.width / 2))
        wait(50)
        var debug = win.dialog("nest/NestDebugDialog")
        debug.closeWindow()
        mouseClick(button, button.width / 2, 10)
        tryCompare(debug, "visible", true)
        verify(nestManager.isNestState)
        verify(!menu.opened)
        debug.closeWindow()
        tryCompare(debug, "visible", false)

        var arrow = findChild(button, "menuArrowArea")
        verify(arrow)
        mouseClick(arrow)
        tryCompare(menu, "opened", true)
        verify(!debug.visible)
        shot(win.contentItem, "nest_button_menu")
        menu.close()
        tryCompare(menu, "opened", false)

        // A result to clear: one part on the standard sheet.
        nestComponmentModel.removeAll()
        nestBoardModel.removeAll()
        nestResultModel.removeAll()
        compare(nestManager.importComponmentFile(localPath("nestparts.dxf")), 3)
        nestManager.partSelectType = 0
        nestManager.sheetSelectType = 2
        nestManager.normalSheetWidth = 1000
        nestManager.normalSheetHeight = 500
        nestProcess.startCompute()
        if (nestProcess.isRunning)
            verify(!clean.enabled)
        tryCompare(nestProcess, "isRunning", false, 120000)
        // The worker announces the end through a queued signal, after the
        // flag itself reads false.
        tryVerify(function() { return clean.enabled })
        verify(nestResultModel.rowCount() >= 1)
        mouseClick(arrow)
        tryCompare(menu, "opened", true)
        clean.triggered()
        compare(nestResultModel.rowCount(), 0)
        menu.close()
        ribbon.contentX = 0
        nestComponmentModel.removeAll()
    }
}
