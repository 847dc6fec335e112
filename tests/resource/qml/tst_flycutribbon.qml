import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The fly-cut button of the top area over a grid of 10 x 10 holes
// (holegrid.dxf) and over a plate of rectangles (holeplate.dxf): the button
// opens the dialog that fits the selection, its "确定" replaces the shapes
// by one fly-cut group in one undo step that undo takes back; a column
// tolerance the sweep cannot work with is refused and changes nothing.
TestCase {
    id: test
    name: "FlyCutRibbon"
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
        userSetting.circleFlyCutIsUseQuickInterp = false
        userSetting.circleFlyCutIsSort = false
    }
    function cleanupTestCase() {
        if (win)
            win.destroy()
    }

    function topItem(name) {
        var item = findChild(findChild(win.contentItem, "mainTop"), name)
        verify(item, name)
        return item
    }
    function open(file, count) {
        var path = Qt.resolvedUrl(file).toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", count)
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", count)
    }

    function test_flyCut_data() {
        return [
            { tag: "grid of holes", file: "holegrid.dxf", count: 100, dialog: "EditCircleFlyCutDialog",
              undo: "circleFlyCut", fields: { maxSpacing: "1000" } },
            { tag: "plate of rectangles", file: "holeplate.dxf", count: 8, dialog: "EditRectFlyCutDialog",
              undo: "lineFlyCut", fields: { disTol: "1", joinTol: "5" } },
        ]
    }
    function test_flyCut(data) {
        open(data.file, data.count)
        topItem("flyCutButton").clicked()
        var d = win.dialog(data.dialog)
        verify(d && d.visible, data.dialog)
        for (var name in data.fields)
            findChild(d.contentItem, name).text = data.fields[name]
        findChild(d.contentItem, "runButton").clicked()
        verify(!d.visible)
        verify(actionDispatch.canUndo)
        compare(actionDispatch.undoText, data.undo)
        tryCompare(drawingView, "entitiesCount", 1)
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", data.count)
    }

    function test_columnToleranceRefused() {
        open("holeplate.dxf", 8)
        topItem("flyCutButton").clicked()
        var d = win.dialog("EditRectFlyCutDialog")
        verify(d && d.visible)
        findChild(d.contentItem, "disTol").text = "-1"
        findChild(d.contentItem, "runButton").clicked()
        verify(!actionDispatch.canUndo)
        compare(drawingView.entitiesCount, 8)
        userSetting.rectFlyCutDisTol = 1
    }
}
