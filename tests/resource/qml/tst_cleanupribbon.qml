import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The clean-up and craft sections of the top area over a drawing as users
// bring it (cleanupsheet.dxf: a slot of loose lines and arcs, a plate of
// polylines with gaps below the join tolerance, a doubled rectangle, a
// doubled line, a circle drawn as 72 points, a spline): every button, or the
// dialog it opens, runs its command on the selection as an undo step that
// undo takes back and redo brings again; the corner tools, the text fields
// and the crossing micro-joints likewise. With VARNEX_SHOT_DIR set the window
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
        // the top area's sections out of sight come right after the first frame
        tryCompare(win, "laterPartsMade", true)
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
        userSetting.preLeadCheck = false
        userSetting.referenceInType = 1
        userSetting.referenceInLength = 3
        userSetting.releaseOrReverseAngle = 1
        userSetting.manaulMicroJointLength = 1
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
    function shot(name, button) {
        if (shotDir === "")
            return
        if (button) {
            // the ribbon scrolled to the button's section
            var ribbon = topItem("ribbon")
            var p = topItem(button).mapToItem(ribbon.contentItem, 0, 0)
            ribbon.contentX = Math.max(0, Math.min(ribbon.contentWidth - ribbon.width, p.x - ribbon.width / 2))
        }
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
            { tag: "一键优化", button: "autoOptimButton", undo: "平移", count: -1, join: true },
            { tag: "转为图形", button: "polylineToGraphButton", undo: "polylineToGraph", count: 14,
              pick: [89, 44, 111, 66] },
            { tag: "全部转图形", button: "allPolylineToGraphButton", undo: "polylineToGraph", count: 26 },
            { tag: "阴切", button: "negativeButton", undo: "nagative", count: 13 },
            { tag: "阳切", button: "positiveButton", undo: "positive", count: 13 },
            { tag: "引入引出线", button: "leadDialogButton", dialog: "CraftLeadDialog", run: "leadApply", undo: "lead",
              count: 13, stays: true },
            { tag: "清除引入引出线", button: "clearLeadButton", undo: "lead", count: 13 },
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
            { tag: "横线交叉微联", button: "rowCrossJointButton", undo: "编辑", count: 13 },
            { tag: "竖线交叉微联", button: "columnCrossJointButton", undo: "编辑", count: 13 },
            { tag: "自动冷却点", button: "coolPointButton", dialog: "CraftAutoCoolPoint", run: "applyButton",
              undo: "setAutoCoolPoint", count: 13 },
            { tag: "清除冷却点", button: "clearCoolPointButton", undo: "setAutoCoolPoint", count: 13 },
            { tag: "切碎", button: "breakUpButton", dialog: "CraftBreakUpDialog", run: "applyButton",
              undo: "craftBreakUpSelected", count: 13 },
            { tag: "取消切碎", button: "breakUpButton", dialog: "CraftBreakUpDialog", run: "removeButton",
              undo: "craftBreakUpSelected", count: 13 },
            { tag: "手动微连清除", button: "manualMicroJointButton", dialog: "CraftManualMicroLinkDialog",
              run: "clearButton", undo: "microJoint", count: 13, stays: true },
        ]
    }
    function test_button(data) {
        openSheet()
        if (data.pick) {
            // a window drawn round one shape (the selection takes screen points)
            actionDispatch.reset()
            actionDispatch.select(at(data.pick[0], data.pick[1]), at(data.pick[2], data.pick[3]))
            tryCompare(drawingView, "selectedCount", 1)
        }
        userSetting.autoJoin = data.join === true
        topItem(data.button).clicked()
        if (data.dialog) {
            var d = win.dialog(data.dialog)
            verify(d && d.visible, data.dialog)
            findChild(d.contentItem, data.run).clicked()
            // the lead dialog stays open for the next selection
            verify(d.visible === (data.stays === true))
            if (d.visible)
                d.closeWindow()
        }
        userSetting.autoJoin = false
        verify(actionDispatch.canUndo)
        compare(actionDispatch.undoText, data.undo)
        if (data.count >= 0)
            tryCompare(drawingView, "entitiesCount", data.count)
        var after = drawingView.entitiesCount
        shot("ribbon_" + data.button, data.button)
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 13)
        while (actionDispatch.canRedo)
            actionDispatch.redo()
        compare(actionDispatch.undoText, data.undo)
        tryCompare(drawingView, "entitiesCount", after)
    }

    SignalSpy {
        id: drawInfo
        target: drawingView
        signalName: "notifyDrawInfo"
    }
    function at(x, y) {
        return drawingView.worldToScreen(Qt.point(x, y))
    }
    function press(x, y) {
        viewDispatch.mouseMove(at(x, y), false)
        viewDispatch.mousePress(at(x, y), Qt.LeftButton)
        viewDispatch.mouseRelease(at(x, y))
    }

    // "删除重复线" on a plate with a hole drawn as loose lines (holeplate.dxf),
    // all selected: its two closed contours in one click.
    function test_dropOverlapJoinsLooseLines() {
        var path = Qt.resolvedUrl("holeplate.dxf").toString().replace(/^file:\/\//, "")
        verify(actionDispatch.openFile(path), path)
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 8)
        userSetting.mergePolylineSelectType = 0
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 8)
        topItem("dropOverlapButton").clicked()
        compare(actionDispatch.undoText, "mergeSelectedOrAllPolyline")
        tryCompare(drawingView, "entitiesCount", 2)
    }

    // The compensation dialog with a distance the contours cannot take: the
    // command is refused with a message and no step, nothing added.
    function test_compensationRefusedFromTheDialog_data() {
        return [
            { tag: "negative", reduce: "-1", text: "补偿值 -1 mm 不在 0 到 1000 mm 之间, 已拒绝" },
            { tag: "wider than the parts", reduce: "100", text: "补偿值超出图形" },
            { tag: "copies wider than the parts", reduce: "100", genNew: true, text: "补偿值超出图形" }
        ]
    }
    function test_compensationRefusedFromTheDialog(data) {
        var kind = userSetting.expandOrReduceType
        openSheet()
        topItem("compensateButton").clicked()
        var d = win.dialog("CraftOffsetDialog")
        verify(d && d.visible)
        findChild(d.contentItem, "kind").currentIndex = 0
        findChild(d.contentItem, "reduce").text = data.reduce
        findChild(d.contentItem, "genNew").checked = data.genNew === true
        drawInfo.clear()
        findChild(d.contentItem, "applyButton").clicked()
        verify(!actionDispatch.canUndo)
        compare(drawingView.entitiesCount, 13)
        verify(drawInfo.count >= 1)
        var shown = drawInfo.signalArguments[drawInfo.count - 1][0]
        verify(shown.indexOf(data.text) === 0, shown)
        userSetting.isGenNewCompensate = false
        userSetting.compensateReduce = 0.5
        userSetting.expandOrReduceType = kind
    }

    // "一键优化" ends with the drawing on the middle of the cutting range, in
    // the view.
    function test_autoOptimCentres() {
        openSheet()
        topItem("autoOptimButton").clicked()
        compare(actionDispatch.undoText, "平移")
        actionDispatch.selectAll()
        var box = actionDispatch.getSelectedBox()
        var cx = (deviceConfig.cutRangeLeft + deviceConfig.cutRangeRight) / 2
        var cy = (deviceConfig.cutRangeTop + deviceConfig.cutRangeBottom) / 2
        fuzzyCompare(box.x + box.width / 2, cx, 1e-6)
        fuzzyCompare(box.y + box.height / 2, cy, 1e-6)
        var p = at(cx, cy)
        verify(p.x > 0 && p.x < drawingView.width && p.y > 0 && p.y < drawingView.height,
               p.x + "," + p.y)
        shot("ribbon_autoOptimCentred")
        actionDispatch.undo()
        actionDispatch.selectAll()
        var back = actionDispatch.getSelectedBox()
        fuzzyCompare(back.x, -10, 1e-6)
    }

    // "释放角" and "倒圆角" start their canvas tool with its prompt; a click
    // at a corner of the rectangle treats that corner, one undo step.
    function test_cornerTool_data() {
        return [
            { tag: "释放角", button: "releaseAngleTool", op: "releaseAngle", hint: "命令：释放角", undo: "setReleaseAngle" },
            { tag: "倒圆角", button: "reverseAngleTool", op: "reverseAngle", hint: "命令：倒圆角", undo: "setReverseAngle" },
        ]
    }
    function test_cornerTool(data) {
        openSheet()
        drawInfo.clear()
        topItem(data.button).clicked()
        compare(viewDispatch.currentOperation, data.op)
        verify(topItem(data.button).checked)
        compare(drawInfo.signalArguments[drawInfo.count - 1][0], data.hint)
        verify(!actionDispatch.canUndo)
        press(160.3, 10.2)
        compare(actionDispatch.undoText, data.undo)
        compare(drawingView.entitiesCount, 13)
        shot("ribbon_" + data.button, data.button)
        // the tool stays for the next corner
        compare(viewDispatch.currentOperation, data.op)
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
        actionDispatch.redo()
        compare(actionDispatch.undoText, data.undo)
        viewDispatch.currentOperation = "select"
    }

    // The text fields of the top area rewrite the one selected text, and
    // "转为曲线" turns it into its outlines, each an undo step.
    function test_textCommands() {
        openSheet()
        actionDispatch.reset()
        viewDispatch.currentOperation = "drawText"
        press(200, 50)
        compare(actionDispatch.undoText, "drawText")
        tryCompare(drawingView, "selectedCount", 1)
        var area = topItem("textArea")
        tryCompare(area, "enabled", true)
        var field = topItem("textString")
        compare(field.text, "文字")
        field.text = "AB"
        field.editingFinished()
        compare(actionDispatch.undoText, "setCurrentTextInfo")
        compare(userSetting.currentTextString, "AB")
        compare(drawingView.entitiesCount, 14)
        drawingView.fitAll()
        shot("ribbon_textString")
        actionDispatch.undo()
        compare(actionDispatch.undoText, "drawText")
        actionDispatch.redo()
        compare(actionDispatch.undoText, "setCurrentTextInfo")
        tryCompare(drawingView, "selectedCount", 1)
        topItem("textToCurveButton").clicked()
        tryVerify(function() { return drawingView.entitiesCount > 14 })
        var outlines = drawingView.entitiesCount
        shot("ribbon_textToCurve")
        while (actionDispatch.undoText !== "drawText")
            actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 14)
        while (actionDispatch.canRedo)
            actionDispatch.redo()
        tryCompare(drawingView, "entitiesCount", outlines)
    }

    // "手动微连": the length field takes only a length a micro-joint can
    // have; with one, "开始微连" starts the canvas tool ("微连中" while it
    // runs) and a click on a contour places a micro-joint there, one undo
    // step; a second click on the button leaves the tool.
    function test_manualMicroJoint_data() {
        return [
            { tag: "a length", text: "1.5", ok: true },
            { tag: "zero", text: "0", ok: false },
            { tag: "negative", text: "-2", ok: false },
            { tag: "too long", text: "1000", ok: false },
            { tag: "huge", text: "1e999", ok: false },
            { tag: "not a number", text: "nan", ok: false },
            { tag: "empty", text: "", ok: false },
        ]
    }
    function test_manualMicroJoint(data) {
        openSheet()
        actionDispatch.reset()
        userSetting.manaulMicroJointLength = 1
        topItem("manualMicroJointButton").clicked()
        var d = win.dialog("CraftManualMicroLinkDialog")
        verify(d && d.visible)
        var field = findChild(d.contentItem, "length")
        var start = findChild(d.contentItem, "startButton")
        compare(field.text, "1")
        field.text = data.text
        start.clicked()
        compare(userSetting.manaulMicroJointLength, data.ok ? 1.5 : 1)
        compare(viewDispatch.currentOperation === "manualMicojoint", data.ok)
        if (data.ok) {
            compare(start.text, "微连中")
            verify(!actionDispatch.canUndo)
            press(160.3, 10.2)
            compare(actionDispatch.undoText, "manualMicojoint")
            compare(drawingView.entitiesCount, 13)
            start.clicked()
            verify(viewDispatch.currentOperation !== "manualMicojoint")
            compare(start.text, "开始微连")
        } else {
            compare(field.text, "1")
        }
        d.closeWindow()
        viewDispatch.currentOperation = "select"
    }

    // On a fresh install the manual length is 0: the crossing buttons then
    // open the window that sets it instead of a command that can only refuse.
    function test_crossingAsksForLength_data() {
        return [
            { tag: "横线交叉微联", button: "rowCrossJointButton" },
            { tag: "竖线交叉微联", button: "columnCrossJointButton" },
        ]
    }
    function test_crossingAsksForLength(data) {
        openSheet()
        userSetting.manaulMicroJointLength = 0
        topItem(data.button).clicked()
        verify(!actionDispatch.canUndo)
        var d = win.dialog("CraftManualMicroLinkDialog")
        verify(d && d.visible)
        var field = findChild(d.contentItem, "length")
        field.text = "1"
        verify(field.check())
        d.takeLength()
        d.closeWindow()
        compare(userSetting.manaulMicroJointLength, 1)
        topItem(data.button).clicked()
        compare(actionDispatch.undoText, "编辑")
    }

    // A horizontal and a vertical line crossing: the row command puts the
    // joint on the horizontal line, the column command on the vertical one;
    // cut apart at its joint that line falls into two pieces.
    function test_crossingMicroJoints_data() {
        return [
            { tag: "横线交叉微联", button: "rowCrossJointButton", piece: [-5, 75, 49.8, 85] },
            { tag: "竖线交叉微联", button: "columnCrossJointButton", piece: [45, 40, 55, 79.8] },
        ]
    }
    function test_crossingMicroJoints(data) {
        openSheet()
        actionDispatch.reset()
        viewDispatch.currentOperation = "drawLine"
        press(0, 80)
        press(100, 80)
        viewDispatch.currentOperation = "drawLine"
        press(50, 45)
        press(50, 90)
        compare(actionDispatch.undoText, "drawLine")
        tryCompare(drawingView, "entitiesCount", 15)
        actionDispatch.reset()
        actionDispatch.select(at(-5, 44), at(105, 92))
        tryCompare(drawingView, "selectedCount", 2)
        topItem(data.button).clicked()
        compare(actionDispatch.undoText, "编辑")
        compare(drawingView.entitiesCount, 15)
        actionDispatch.undo()
        actionDispatch.redo()
        compare(actionDispatch.undoText, "编辑")
        actionDispatch.selectAll()
        topItem("bombMicroJointButton").clicked()
        compare(actionDispatch.undoText, "bombMicroJoint")
        tryCompare(drawingView, "entitiesCount", 16)
        shot("ribbon_cross_" + data.button, data.button)
        // the line with the joint is the one now in pieces: a window round
        // one half of it holds a whole entity
        actionDispatch.reset()
        actionDispatch.select(at(data.piece[0], data.piece[1]), at(data.piece[2], data.piece[3]))
        tryCompare(drawingView, "selectedCount", 1)
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", 15)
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
