import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The clean-up and craft sections of the top area over a drawing as users
// bring it (cleanupsheet.dxf: a slot of loose lines and arcs, a plate of
// polylines with gaps below the join tolerance, a doubled rectangle, a
// doubled line, a circle drawn as 72 points, a spline): every button, or the
// dialog it opens, runs its command on the selection as an undo step that
// undo takes back and redo brings again. With VARNEX_SHOT_DIR set the window
// is saved there after each command.
TestCase {
    id: test
    name: "CleanupRibbon"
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
        userSetting.autoBreakupDXF_File_Group = false
        userSetting.joinTol = 0.01
        userSetting.compensateExpand = 0.5
        userSetting.compensateReduce = 0.5
        userSetting.overCutValue = 2
        userSetting.mutiCircle = 2
        userSetting.microJointLength = 1
        userSetting.microJointCount = 4
        userSetting.microJointByCountOrInterval = true
        userSetting.coolAngle = 90
        userSetting.isCoolAngle = true
        userSetting.tinyTol = 0.5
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
    function shot(name) {
        if (shotDir === "")
            return
        wait(100)
        grabImage(win.contentItem).save(shotDir + "/" + name + ".png")
    }
    function openSheet() {
        var path = Qt.resolvedUrl("cleanupsheet.dxf").toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 13)
        drawingView.fitAll()
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 13)
    }

    function test_button_data() {
        return [
            { tag: "删除重复线", button: "dropOverlapButton", undo: "mergeSelectedOrAllPolyline", count: -1 },
            { tag: "删除微小段", button: "dropTinyButton", undo: "dropTiny", count: 13 },
            { tag: "合并多段线", button: "mergeButton", dialog: "EditMergePolyline", run: "runButton",
              undo: "mergeSelectedOrAllPolyline", count: -1 },
            { tag: "样条转多段", button: "splineButton", undo: "splineToPolyline", count: 13 },
            { tag: "转化为点", button: "toPointButton", undo: "convert2Point", count: 13 },
            { tag: "折断交叉线", button: "splitIntersectButton", undo: "splitIntersect", count: -1 },
            { tag: "拆散多段线", button: "splitPolylineButton", undo: "splitPolyline", count: -1 },
            { tag: "区分内外模", button: "identityNegativeButton", undo: "identityNegative", count: 13 },
            { tag: "一键优化", button: "autoOptimButton", undo: "mergePolyline", count: -1, join: true },
            { tag: "阴切", button: "negativeButton", undo: "nagative", count: 13 },
            { tag: "阳切", button: "positiveButton", undo: "positive", count: 13 },
            { tag: "补偿", button: "compensateButton", dialog: "CraftOffsetDialog", run: "applyButton",
              undo: "compensate", count: 13 },
            { tag: "取消补偿", button: "clearCompensateButton", undo: "compensate", count: 13 },
            { tag: "缺口", button: "gapButton", dialog: "CraftGapDialog", run: "applyButton", undo: "gap", count: 13 },
            { tag: "过切", button: "overCutButton", dialog: "CraftOverCutDialog", run: "applyButton", undo: "gap",
              count: 13 },
            { tag: "多圈", button: "mutiCircleButton", dialog: "CraftMutiCircle", run: "applyButton",
              undo: "mutiCircleSelected", count: 13 },
            { tag: "封口", button: "sealButton", undo: "mutiCircleSelected", count: 13 },
            { tag: "环切", button: "ringCutButton", dialog: "CraftRingCutDialog", run: "applyButton", undo: "ringCut",
              count: 13 },
            { tag: "微连", button: "microJointButton", dialog: "CraftMicroLinkDialog", run: "applyButton",
              undo: "microJoint", count: 13 },
            { tag: "自动冷却点", button: "coolPointButton", dialog: "CraftAutoCoolPoint", run: "applyButton",
              undo: "setAutoCoolPoint", count: 13 },
            { tag: "清除冷却点", button: "clearCoolPointButton", undo: "setAutoCoolPoint", count: 13 },
        ]
    }
    function test_button(data) {
        openSheet()
        userSetting.autoJoin = data.join === true
        topItem(data.button).clicked()
        if (data.dialog) {
            var d = win.dialog(data.dialog)
            verify(d && d.visible, data.dialog)
            findChild(d.contentItem, data.run).clicked()
            verify(!d.visible)
        }
        userSetting.autoJoin = false
        verify(actionDispatch.canUndo)
        compare(actionDispatch.undoText, data.undo)
        if (data.count >= 0)
            tryCompare(drawingView, "entitiesCount", data.count)
        var after = drawingView.entitiesCount
        shot("ribbon_" + data.button)
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 13)
        while (actionDispatch.canRedo)
            actionDispatch.redo()
        compare(actionDispatch.undoText, data.undo)
        tryCompare(drawingView, "entitiesCount", after)
    }

    // "起点" switches the canvas to the start-point tool.
    function test_startPointButton() {
        openSheet()
        topItem("startPointButton").clicked()
        compare(viewDispatch.currentOperation, "appointStartPoint")
        viewDispatch.currentOperation = "select"
    }

    // Micro-joints cut apart: each joint parts its contour.
    function test_bombMicroJoints() {
        openSheet()
        topItem("mergeButton").clicked()
        findChild(win.dialog("EditMergePolyline").contentItem, "runButton").clicked()
        actionDispatch.selectAll()
        topItem("microJointButton").clicked()
        findChild(win.dialog("CraftMicroLinkDialog").contentItem, "applyButton").clicked()
        actionDispatch.selectAll()
        topItem("bombMicroJointButton").clicked()
        compare(actionDispatch.undoText, "bombMicroJoint")
        tryVerify(function() { return drawingView.entitiesCount > 13 })
        shot("ribbon_bombMicroJoint")
        actionDispatch.undo()
        compare(actionDispatch.undoText, "microJoint")
    }
}
