import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// Alignment and rectangular arrays from the top area of the window over the
// small drawing (a line and a circle, box (0, 0)-(100, 70)): each menu entry
// and the array dialog opened from its button make one undo step, the array
// copies land by the pitch of the craft box, and an offset array with both
// spacings 0 copies in place once the question is answered (here by its
// first button, yes).
// With VARNEX_SHOT_DIR set the window is saved there after each command.
TestCase {
    id: test
    name: "Layout"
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
    function init() {
        verify(actionDispatch.openFile(appDir + "/drop.DXF"))
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        actionDispatch.selectAll()
        drawingView.fitAll()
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
    function shot(name) {
        if (shotDir === "")
            return
        drawingView.fitAll()
        wait(150)
        grabImage(win.contentItem).save(shotDir + "/" + name + ".png")
    }
    function near(a, b) { return Math.abs(a - b) < 1e-6 }
    function compareBox(r, x, y, w, h) {
        verify(near(r.x, x) && near(r.y, y) && near(r.width, w) && near(r.height, h),
               "box " + r.x + "," + r.y + " " + r.width + "x" + r.height)
    }

    function test_alignMenu_data() {
        return [
            { tag: "左对齐", index: 0, slot: "alignToLeft" },
            { tag: "右对齐", index: 1, slot: "alignToRight" },
            { tag: "上对齐", index: 2, slot: "alignToTop" },
            { tag: "下对齐", index: 3, slot: "alignToBottom" },
            { tag: "横对齐", index: 4, slot: "alignToHorizontal" },
            { tag: "竖对齐", index: 5, slot: "alignToVertical" },
            { tag: "居中对齐", index: 6, slot: "alignToCenter" },
        ]
    }
    function test_alignMenu(data) {
        tryVerify(function() { return topItem("alignButton").enabled })
        var item = topMenu("alignMenu").itemAt(data.index)
        compare(item.text, data.tag)
        item.triggered()
        compare(actionDispatch.undoText, data.slot)
        shot("align_" + data.slot)
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        compareBox(actionDispatch.getSelectedBox(), 0, 0, 100, 70)
    }

    // 2 rows by 3 columns, 10 mm gaps to the right and up: the copies of
    // the 100 x 70 box cover 320 x 150.
    function test_arrayDialog() {
        var d = findChild(win.contentItem, "mainTop").openDialog("EditRegularArray")
        verify(d)
        tryCompare(d, "visible", true)
        d.rowsText = "2"
        d.colsText = "3"
        d.rowDisText = "10"
        d.colDisText = "10"
        findChild(d.contentItem, "spanType").currentIndex = 0
        findChild(d.contentItem, "colDir").currentIndex = 1
        findChild(d.contentItem, "rowDir").currentIndex = 0
        if (shotDir !== "") {
            wait(150)
            grabImage(d.contentItem).save(shotDir + "/array_dialog.png")
        }
        d.confirm()
        compare(actionDispatch.undoText, "矩形阵列")
        tryCompare(drawingView, "entitiesCount", 12)
        actionDispatch.selectAll()
        compareBox(actionDispatch.getSelectedBox(), 0, 0, 320, 150)
        shot("array_result")
        // the fields stay in the settings
        compare(userSetting.regularArrayColumnCount, 2)
        compare(userSetting.regularArrayRowCount, 3)
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        tryCompare(drawingView, "entitiesCount", 2)
    }

    // Counts outside 1..100 are held to the dialog's range.
    function test_arrayDialogBoundsCounts() {
        var d = findChild(win.contentItem, "mainTop").openDialog("EditRegularArray")
        d.rowsText = "-5"
        d.colsText = "100000"
        d.rowDisText = "abc"
        d.colDisText = "1e308"
        findChild(d.contentItem, "spanType").currentIndex = 0
        d.confirm()
        compare(userSetting.regularArrayColumnCount, 1)
        compare(userSetting.regularArrayRowCount, 100)
        compare(userSetting.regularArrayColumnDis, 0)
        compare(userSetting.regularArrayRowDis, 9999)
        tryCompare(drawingView, "entitiesCount", 200)
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 2)
    }

    function test_arrayInPlace() {
        var d = findChild(win.contentItem, "mainTop").openDialog("EditRegularArray")
        d.rowsText = "2"
        d.colsText = "2"
        d.rowDisText = "0"
        d.colDisText = "0"
        findChild(d.contentItem, "spanType").currentIndex = 1
        d.confirm()
        compare(actionDispatch.undoText, "矩形阵列")
        tryCompare(drawingView, "entitiesCount", 8)
        actionDispatch.selectAll()
        compareBox(actionDispatch.getSelectedBox(), 0, 0, 100, 70)
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 2)
    }
}
