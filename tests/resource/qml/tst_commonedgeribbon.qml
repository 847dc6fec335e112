import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The common-edge and bridge buttons of the craft section over a nested
// sheet (commonedgesheet.dxf: a 3 x 3 grid of touching 20 mm plates and,
// beside it, two plates 10 mm apart). "共边" and the "C字形共边" entry of its
// menu rebuild the selected grid as one group in one undo step; "桥接" asks
// for the width and then for the line on the canvas, and joins the two
// plates it crosses into one outline. Undo brings the sheet back.
TestCase {
    id: test
    name: "CommonEdgeRibbon"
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
        if (win)
            win.destroy()
    }

    function topItem(name) {
        var item = findChild(findChild(win.contentItem, "mainTop"), name)
        verify(item, name)
        return item
    }
    function entry(menu, name) {
        for (var i = 0; i < menu.count; ++i) {
            var item = menu.itemAt(i)
            if (item && item.objectName === name)
                return item
        }
        return null
    }
    function at(x, y) {
        return drawingView.worldToScreen(Qt.point(x, y))
    }
    function press(x, y) {
        viewDispatch.mouseMove(at(x, y), false)
        viewDispatch.mousePress(at(x, y), Qt.LeftButton)
        viewDispatch.mouseRelease(at(x, y))
    }
    function openSheet() {
        var path = Qt.resolvedUrl("commonedgesheet.dxf").toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 11)
        drawingView.fitAll()
    }

    function test_commonEdge_data() {
        return [
            { tag: "共边", menu: false, undo: "togSide" },
            { tag: "C字形共边", menu: true, undo: "ctogSide" },
        ]
    }
    function test_commonEdge(data) {
        openSheet()
        actionDispatch.reset()
        tryCompare(drawingView, "selectedCount", 0)
        var button = topItem("togSideButton")
        verify(!button.enabled)
        actionDispatch.select(at(-1, -1), at(61, 61))
        tryCompare(drawingView, "selectedCount", 9)
        verify(button.enabled)
        if (data.menu) {
            var menu = topItem("commonEdgeMenuLoader").menu()
            verify(menu)
            var item = entry(menu, "menuCtogSide")
            verify(item)
            item.triggered()
        } else {
            button.clicked()
        }
        compare(actionDispatch.undoText, data.undo)
        // the grid is one group now, the two plates beside it untouched
        tryCompare(drawingView, "entitiesCount", 3)
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 11)
    }

    function test_bridge() {
        openSheet()
        actionDispatch.reset()
        topItem("bridgeLinkButton").clicked()
        var d = win.dialog("BridgeLinkDialog")
        verify(d && d.visible)
        findChild(d.contentItem, "bridgeWidth").text = "4"
        findChild(d.contentItem, "okButton").clicked()
        verify(!d.visible)
        compare(userSetting.bridgeLinklength, 4)
        compare(viewDispatch.currentOperation, "bridgeLink")
        press(110, 10)
        press(140, 10)
        compare(actionDispatch.undoText, "bridgeLink")
        // the two plates and the band between them: one outline
        tryCompare(drawingView, "entitiesCount", 10)
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 11)
    }
}
