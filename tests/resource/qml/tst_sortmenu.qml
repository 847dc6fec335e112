import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The sort section of the top area over an opened drawing (sortsheet.dxf:
// six plates with two holes each on two layers, open lines, a part): every
// entry of the sort menu orders it, the drawing view shows the new order
// numbers, and undo gives back the picture of the order before (under a
// display server: the offscreen platform gives no picture of the window).
// With VARNEX_SHOT_DIR set the window is saved there after each sort.
TestCase {
    id: test
    name: "SortMenu"
    when: windowShown

    property var win: null
    readonly property var labels: ["从左到右", "从右到左", "从小到大", "从上到下", "从下到上",
                                   "从大到小", "从内到外", "从外到内", "局部最近", "网格排序"]

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        // the top area's sections out of sight come right after the first frame
        tryCompare(win, "laterPartsMade", true)
    }
    function cleanupTestCase() {
        drawingView.orderVisible = false
        userSetting.currentSortType = 0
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
    function openSheet() {
        var path = Qt.resolvedUrl("sortsheet.dxf").toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 24)
        drawingView.orderVisible = true
        drawingView.fitAll()
        wait(100)
    }
    function shot(name) {
        if (shotDir === "")
            return
        topArea().opacity = 1
        wait(100)
        grabImage(win.contentItem).save(shotDir + "/" + name + ".png")
        topArea().opacity = 0
        wait(100)
    }
    function topArea() { return findChild(win.contentItem, "mainTop") }
    // The window without the top area, whose undo and redo buttons tell
    // the history apart: what is left shows the drawing and its numbers.
    function picture() {
        topArea().opacity = 0
        wait(100)
        return grabImage(win.contentItem)
    }

    function test_sortMenu_data() {
        var rows = []
        for (var i = 0; i < labels.length; ++i)
            rows.push({ tag: labels[i], index: i })
        return rows
    }
    // An entry stores its type and sorts by it; the order numbers in the
    // view change, and undo brings back the picture from before.
    function test_sortMenu(data) {
        openSheet()
        userSetting.currentSortType = (data.index + 5) % labels.length
        var before = picture()
        var item = topMenu("sortMenu").itemAt(data.index)
        verify(item)
        compare(item.text, labels[data.index])
        item.triggered()
        compare(userSetting.currentSortType, data.index)
        verify(actionDispatch.canUndo)
        compare(actionDispatch.undoText, labels[data.index])
        compare(topItem("sortButton").text, "排序 (" + labels[data.index] + ")")
        compare(drawingView.entitiesCount, 24)
        shot("sort_" + data.index)
        // Where the platform draws no window (offscreen) there is no
        // picture to compare; under a display server there is.
        var seen = before.width > 0
        var after = picture()
        if (seen)
            verify(!after.equals(before), "the order numbers did not change")
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        var undone = picture()
        topArea().opacity = 1
        if (seen)
            verify(undone.equals(before), "undo did not give back the order")
    }

    function test_sortButtonSortsByTheCurrentType() {
        openSheet()
        userSetting.currentSortType = 3
        topItem("sortButton").clicked()
        compare(actionDispatch.undoText, "从上到下")
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
    }

    function test_sortOptions_data() {
        return [
            { tag: "工艺顺序", index: 11, setting: "sortByLayer" },
            { tag: "不改方向", index: 12, setting: "sortNoReverse" },
            { tag: "单向优化", index: 13, setting: "enableUnidirectionalOptimization" },
        ]
    }
    function test_sortOptions(data) {
        var item = topMenu("sortMenu").itemAt(data.index)
        compare(item.text, data.tag)
        var was = userSetting[data.setting]
        compare(item.checked, was)
        item.toggle()
        item.triggered()
        compare(userSetting[data.setting], !was)
        userSetting[data.setting] = was
        compare(item.checked, was)
    }

    // The canvas context menu sorts the members of the selected group.
    function test_contextSortsTheGroup() {
        openSheet()
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 24)
        actionDispatch.groupSelected()
        compare(actionDispatch.undoText, "groupSelected")
        var menu = findChild(win.contentItem, "mainView").contextMenuItem()
        verify(menu)
        var item = null
        for (var i = 0; i < menu.count; ++i)
            if (menu.itemAt(i) && menu.itemAt(i).objectName === "contextSortGroup1")
                item = menu.itemAt(i)
        verify(item)
        compare(item.text, "从右到左")
        verify(item.enabled)
        item.triggered()
        compare(actionDispatch.undoText, "编辑")
        actionDispatch.undo()
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        actionDispatch.selectTypeA = true
    }

    // The corner dialogs write their fields into the settings and treat the
    // selected polylines, one undo step.
    function test_cornerDialogs_data() {
        return [
            { tag: "释放角", button: "releaseAngleButton", dialog: "CraftReleaseAngleDialog", undo: "selectReleaseAngle" },
            { tag: "倒圆角", button: "reverseAngleButton", dialog: "CraftReverseAngleDialog", undo: "selectReverseAngle" },
        ]
    }
    function test_cornerDialogs(data) {
        openSheet()
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 24)
        topItem(data.button).clicked()
        var d = win.dialog(data.dialog)
        verify(d && d.visible)
        compare(d.title, data.tag)
        findChild(d.contentItem, "radius").text = "3"
        findChild(d.contentItem, "minAngle").text = "80"
        findChild(d.contentItem, "maxAngle").text = "100"
        findChild(d.contentItem, "runButton").clicked()
        verify(!d.visible)
        compare(userSetting.releaseOrReverseAngle, 3)
        compare(actionDispatch.undoText, data.undo)
        tryCompare(drawingView, "entitiesCount", 24)
        shot("corner_" + data.undo)
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
    }

    // "手动排序" switches the canvas to manual numbering with the numbers and
    // rapid moves shown; leaving the operation gives the view back its flags.
    function test_manualSortButton() {
        openSheet()
        drawingView.orderVisible = false
        drawingView.jumplineVisible = false
        topItem("manualSortButton").clicked()
        compare(viewDispatch.currentOperation, "setEntityOrder")
        verify(drawingView.orderVisible)
        verify(drawingView.jumplineVisible)
        compare(userSetting.manualOrderIndex, 1)
        viewDispatch.currentOperation = "select"
        tryCompare(drawingView, "orderVisible", false)
        verify(!drawingView.jumplineVisible)
        verify(!actionDispatch.canUndo)
    }

    SignalSpy {
        id: repaints
        target: drawingView
        signalName: "notifyUpdate"
    }
    // "显示序号" and "显示空移" switch their flag and repaint the view at
    // once, both ways.
    function test_visibilityButtons_data() {
        return [
            { tag: "显示序号", button: "orderVisibleButton", flag: "orderVisible" },
            { tag: "显示空移", button: "jumplineVisibleButton", flag: "jumplineVisible" },
        ]
    }
    function test_visibilityButtons(data) {
        drawingView[data.flag] = false
        repaints.clear()
        topItem(data.button).clicked()
        verify(drawingView[data.flag])
        compare(repaints.count, 1)
        topItem(data.button).clicked()
        verify(!drawingView[data.flag])
        compare(repaints.count, 2)
    }

    function test_advancedSortDialog() {
        openSheet()
        topItem("advSortButton").clicked()
        var d = win.dialog("AdvSortDialog")
        verify(d && d.visible)
        var outer = findChild(d.contentItem, "outerType")
        var inner = findChild(d.contentItem, "innerType")
        outer.activated(1)
        inner.activated(2)
        compare(userSetting.advSortOutterType, 1)
        compare(userSetting.advSortInnerType, 2)
        findChild(d.contentItem, "advSortRun").clicked()
        verify(!d.visible)
        compare(actionDispatch.undoText, "高级排序")
        shot("sort_advanced")
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        userSetting.advSortOutterType = 0
        userSetting.advSortInnerType = 0
    }

    function test_layerSortDialog() {
        openSheet()
        topItem("layerSortButton").clicked()
        var d = win.dialog("EditLayerSortDialog")
        verify(d && d.visible)
        // Layer 2 before layer 1.
        layerSortModel.currentIndex = 2
        findChild(d.contentItem, "layerUp").clicked()
        findChild(d.contentItem, "layerSortOk").clicked()
        verify(!d.visible)
        compare(actionDispatch.undoText, "图层排序")
        shot("sort_layers")
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        // "取消" gives the rows back.
        topItem("layerSortButton").clicked()
        layerSortModel.currentIndex = 1
        findChild(d.contentItem, "layerDown").clicked()
        findChild(d.contentItem, "layerSortCancel").clicked()
        compare(layerSortModel.currentIndex, 1)
        layerSortModel.currentIndex = 2
        layerSortModel.toUp()
    }
}
