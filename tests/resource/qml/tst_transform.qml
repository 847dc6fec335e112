import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0
import "qrc:/src/resource/TransformLogic.js" as TransformLogic

// The transform dialogs: their arithmetic, and each dialog run over a small
// drawing (a line from (0, 0) to (100, 0) and a circle of radius 20 about
// (50, 50): the box (0, 0, 100, 70)), every run undone again.
TestCase {
    id: test
    name: "Transform"
    when: windowShown

    readonly property var box: ({ x: 0, y: 0, width: 100, height: 70 })

    function near(actual, expected, what) {
        verify(Math.abs(actual - expected) < 1e-6, what + ": " + actual + " against " + expected)
    }
    function compareBox(r, x, y, w, h) {
        near(r.x, x, "x")
        near(r.y, y, "y")
        near(r.width, w, "width")
        near(r.height, h, "height")
    }

    // ---- arithmetic ----
    function test_fieldValue_data() {
        return [
            { tag: "number", text: "12.5", value: 12.5 },
            { tag: "negative", text: "-3", value: -3 },
            { tag: "spaces", text: "  7 ", value: 7 },
            { tag: "empty", text: "", value: 0 },
            { tag: "blank", text: "   ", value: 0 },
            { tag: "not a number", text: "abc", value: 0 },
            { tag: "nan text", text: "NaN", value: 0 },
            { tag: "null", text: null, value: 0 },
            { tag: "undefined", text: undefined, value: 0 },
            { tag: "exponent", text: "1e3", value: 1000 },
        ]
    }
    function test_fieldValue(data) {
        compare(TransformLogic.fieldValue(data.text), data.value)
    }

    function test_referencePoint_data() {
        return [
            { tag: "top-left", type: 0, x: 0, y: 70 },
            { tag: "top", type: 1, x: 50, y: 70 },
            { tag: "top-right", type: 2, x: 100, y: 70 },
            { tag: "left", type: 3, x: 0, y: 35 },
            { tag: "centre", type: 4, x: 50, y: 35 },
            { tag: "right", type: 5, x: 100, y: 35 },
            { tag: "bottom-left", type: 6, x: 0, y: 0 },
            { tag: "bottom", type: 7, x: 50, y: 0 },
            { tag: "bottom-right", type: 8, x: 100, y: 0 },
            { tag: "below the grid", type: -1, x: 0, y: 0 },
            { tag: "beyond the grid", type: 9, x: 0, y: 0 },
            { tag: "not whole", type: 1.5, x: 0, y: 0 },
            { tag: "not a number", type: NaN, x: 0, y: 0 },
        ]
    }
    function test_referencePoint(data) {
        var moved = { x: 10, y: -20, width: 100, height: 70 }
        var p = TransformLogic.referencePoint(box, data.type)
        compare(p.x, data.x)
        compare(p.y, data.y)
        // A box elsewhere gives the same points shifted, except off the grid.
        var q = TransformLogic.referencePoint(moved, data.type)
        var onGrid = data.type >= 0 && data.type <= 8 && Math.floor(data.type) === data.type
        compare(q.x, onGrid ? data.x + 10 : 0)
        compare(q.y, onGrid ? data.y - 20 : 0)
    }

    function test_referencePointOfBadBox() {
        var p = TransformLogic.referencePoint({ x: NaN, y: 0, width: 1, height: 1 }, 4)
        compare(p.x, 0)
        compare(p.y, 0)
        p = TransformLogic.referencePoint(null, 4)
        compare(p.x, 0)
        p = TransformLogic.referencePoint({ x: 0, y: 0, width: Infinity, height: 1 }, 4)
        compare(p.x, 0)
    }

    function test_translateDelta_data() {
        return [
            { tag: "offset", coord: false, x: 12, y: -3, type: 0, origin: { x: 5, y: 5 }, dx: 12, dy: -3 },
            { tag: "offset ignores the grid", coord: false, x: 0, y: 0, type: 8, origin: { x: 0, y: 0 }, dx: 0, dy: 0 },
            { tag: "coordinate, top-left to the origin", coord: true, x: 0, y: 0, type: 0, origin: { x: 0, y: 0 },
              dx: 0, dy: -70 },
            { tag: "coordinate, centre to (200, 100)", coord: true, x: 200, y: 100, type: 4, origin: { x: 0, y: 0 },
              dx: 150, dy: 65 },
            { tag: "coordinate, relative to the work origin", coord: true, x: 10, y: 10, type: 6,
              origin: { x: 300, y: -40 }, dx: 310, dy: -30 },
            { tag: "coordinate, origin not a number counts as zero", coord: true, x: 10, y: 10, type: 6,
              origin: { x: NaN, y: Infinity }, dx: 10, dy: 10 },
        ]
    }
    function test_translateDelta(data) {
        var d = TransformLogic.translateDelta(data.coord, data.x, data.y, box, data.type, data.origin)
        compare(d.dx, data.dx)
        compare(d.dy, data.dy)
    }

    function test_convertScaleFields_data() {
        return [
            { tag: "size to factor", toFactor: true, x: 200, y: 35, w: 100, h: 70, rx: 2, ry: 0.5 },
            { tag: "factor to size", toFactor: false, x: 2, y: 0.5, w: 100, h: 70, rx: 200, ry: 35 },
            { tag: "rounded to three decimals", toFactor: true, x: 100, y: 70, w: 3, h: 7, rx: 33.333, ry: 10 },
            { tag: "zero width gives factor 1", toFactor: true, x: 0, y: 140, w: 0, h: 70, rx: 1, ry: 2 },
            { tag: "zero height gives size 0", toFactor: false, x: 3, y: 3, w: 10, h: 0, rx: 30, ry: 0 },
        ]
    }
    function test_convertScaleFields(data) {
        var f = TransformLogic.convertScaleFields(data.toFactor, data.x, data.y,
                                                  { x: 0, y: 0, width: data.w, height: data.h })
        compare(f.x, data.rx)
        compare(f.y, data.ry)
    }

    function test_proportionalField_data() {
        return [
            { tag: "size, x edited", factor: false, editedX: true, value: 200, result: 140 },
            { tag: "size, y edited", factor: false, editedX: false, value: 35, result: 50 },
            { tag: "factor, same factor", factor: true, editedX: true, value: 1.5, result: 1.5 },
            { tag: "size, flat box", factor: false, editedX: true, value: 5, result: null, h: 0 },
        ]
    }
    function test_proportionalField(data) {
        var b = { x: 0, y: 0, width: 100, height: data.h === undefined ? 70 : data.h }
        compare(TransformLogic.proportionalField(data.factor, data.editedX, data.value, b), data.result)
    }

    function test_scaleFactors_data() {
        return [
            { tag: "size", factor: false, x: 200, y: 35, keep: false, w: 100, h: 70, status: "ok", sx: 2, sy: 0.5 },
            { tag: "size, proportions kept", factor: false, x: 200, y: 35, keep: true, w: 100, h: 70, status: "ok",
              sx: 2, sy: 2 },
            { tag: "size, zero width", factor: false, x: 999, y: 140, keep: false, w: 0, h: 70, status: "ok",
              sx: 2, sy: 2 },
            { tag: "size, zero height", factor: false, x: 50, y: 999, keep: false, w: 100, h: 0, status: "ok",
              sx: 0.5, sy: 0.5 },
            { tag: "factor", factor: true, x: 3, y: 0.25, keep: false, w: 100, h: 70, status: "ok", sx: 3, sy: 0.25 },
            { tag: "factor, proportions kept", factor: true, x: 3, y: 0.25, keep: true, w: 100, h: 70,
              status: "ok", sx: 3, sy: 3 },
            { tag: "factor, zero width", factor: true, x: 9, y: 4, keep: false, w: 0, h: 70, status: "ok",
              sx: 4, sy: 4 },
            { tag: "factor, zero height", factor: true, x: 9, y: 4, keep: false, w: 100, h: 0, status: "ok",
              sx: 9, sy: 9 },
            { tag: "empty box", factor: false, x: 10, y: 10, keep: false, w: 0, h: 0, status: "emptyBox" },
            { tag: "just below 100 m", factor: false, x: 99999.999, y: 70, keep: false, w: 100, h: 70,
              status: "ok", sx: 999.99999, sy: 1 },
            { tag: "100 m wide", factor: false, x: 100000, y: 70, keep: false, w: 100, h: 70, status: "tooLarge" },
            { tag: "100 m high by factor", factor: true, x: 1, y: 100000 / 70, keep: false, w: 100, h: 70,
              status: "tooLarge" },
            { tag: "100 m mirrored", factor: true, x: -1000, y: 1, keep: false, w: 100, h: 70, status: "tooLarge" },
            { tag: "kept ratio reaches 100 m high", factor: false, x: 150000, y: 1, keep: true, w: 150, h: 100,
              status: "tooLarge" },
            { tag: "infinite field", factor: true, x: Infinity, y: 1, keep: false, w: 100, h: 70,
              status: "invalid" },
            { tag: "field not a number", factor: true, x: NaN, y: 1, keep: false, w: 100, h: 70,
              status: "invalid" },
            { tag: "box not a number", factor: true, x: 1, y: 1, keep: false, w: NaN, h: 70, status: "emptyBox" },
        ]
    }
    function test_scaleFactors(data) {
        var r = TransformLogic.scaleFactors(data.factor, data.x, data.y, data.keep,
                                            { x: 0, y: 0, width: data.w, height: data.h })
        compare(r.status, data.status)
        if (data.status === "ok") {
            near(r.sx, data.sx, "sx")
            near(r.sy, data.sy, "sy")
        }
    }

    // ---- the dialogs over a drawing ----
    property var dialogs: ({})

    function dialog(name) {
        if (!dialogs[name]) {
            var c = Qt.createComponent("qrc:/src/resource/" + name + ".qml")
            verify(c.status === Component.Ready, c.errorString())
            dialogs[name] = c.createObject(null)
            verify(dialogs[name])
        }
        return dialogs[name]
    }

    SignalSpy {
        id: infos
        target: drawingView
        signalName: "notifyDrawInfo"
    }

    function initTestCase() {
        actionDispatch.openFile(appDir + "/drop.DXF")
        compare(actionDispatch.currentfileName, appDir + "/drop.DXF")
        userSetting.isScaleEntityEnableCraft = false
        userSetting.isScaleEntitySyncSameEnt = false
        userSetting.isScaleEntityUseSelfRef = false
    }
    function cleanupTestCase() {
        for (var k in dialogs)
            dialogs[k].destroy()
        userSetting.isScaleEntityEnableCraft = true
    }
    function init() {
        verify(!actionDispatch.canUndo)
        actionDispatch.selectAll()
        compareBox(actionDispatch.getSelectedBox(), 0, 0, 100, 70)
    }
    // Every run is one step, and undoing it brings the drawing back.
    function undoneAgain(steps) {
        for (var i = 0; i < steps; ++i) {
            verify(actionDispatch.canUndo)
            actionDispatch.undo()
        }
        verify(!actionDispatch.canUndo)
        compareBox(actionDispatch.getSelectedBox(), 0, 0, 100, 70)
    }

    function test_rotation_data() {
        return [
            { tag: "90 about the centre", angle: "90", type: 4, box: [15, -15, 70, 100] },
            { tag: "-90 about the bottom-left", angle: "-90", type: 6, box: [0, -100, 70, 100] },
            { tag: "180 about the top-right", angle: "180", type: 2, box: [100, 70, 100, 70] },
            { tag: "empty field turns by 0", angle: "", type: 4, box: [0, 0, 100, 70] },
        ]
    }
    function test_rotation(data) {
        var d = dialog("EditRotationDialog")
        compare(d.angleText, "45")
        d.angleText = data.angle
        d.pointType = data.type
        d.confirm()
        compare(actionDispatch.undoText, "旋转")
        compareBox(actionDispatch.getSelectedBox(), data.box[0], data.box[1], data.box[2], data.box[3])
        undoneAgain(1)
        d.angleText = "45"
    }

    function test_mirror_data() {
        return [
            { tag: "horizontal about the left", vertical: false, type: 3, box: [-100, 0, 100, 70] },
            { tag: "horizontal about the centre", vertical: false, type: 4, box: [0, 0, 100, 70] },
            { tag: "vertical about the bottom", vertical: true, type: 7, box: [0, -70, 100, 70] },
            { tag: "vertical about the top", vertical: true, type: 1, box: [0, 70, 100, 70] },
        ]
    }
    function test_mirror(data) {
        var d = dialog("EditMirrorDialog")
        d.vertical = data.vertical
        compare(d.mirrorType, data.vertical ? 1 : 0)
        d.pointType = data.type
        d.confirm()
        compareBox(actionDispatch.getSelectedBox(), data.box[0], data.box[1], data.box[2], data.box[3])
        // The circle went to the other side: the box alone does not tell a
        // horizontal mirror about the centre from no change.
        compare(actionDispatch.undoText, "镜像")
        undoneAgain(1)
    }

    function test_translate_data() {
        return [
            { tag: "offset", coord: false, x: "10", y: "-5", type: 4, origin: Qt.point(0, 0), box: [10, -5] },
            { tag: "empty fields", coord: false, x: "", y: "", type: 4, origin: Qt.point(0, 0), box: [0, 0] },
            { tag: "coordinate, top-left", coord: true, x: "0", y: "0", type: 0, origin: Qt.point(0, 0),
              box: [0, -70] },
            { tag: "coordinate, centre near the origin", coord: true, x: "1", y: "2", type: 4,
              origin: Qt.point(100, 200), box: [51, 167] },
        ]
    }
    function test_translate(data) {
        var d = dialog("EditTranslateDialog")
        var savedOrigin = userSetting.currentRelativeZero
        userSetting.currentRelativeZero = data.origin
        d.coordinateMode = data.coord
        var grid = findChild(d.contentItem, "pointGrid")
        compare(grid.enabled, data.coord)
        d.xText = data.x
        d.yText = data.y
        d.pointType = data.type
        d.confirm()
        compareBox(actionDispatch.getSelectedBox(), data.box[0], data.box[1], 100, 70)
        undoneAgain(1)
        userSetting.currentRelativeZero = savedOrigin
    }

    function test_shear() {
        var d = dialog("EditShearDialog")
        compare(d.xText, "0")
        d.xText = "1"
        d.yText = "0"
        d.pointType = 6
        d.confirm()
        // x' = x + y: the line stays, the circle leans to the right.
        var r = actionDispatch.getSelectedBox()
        near(r.x, 0, "x")
        near(r.y, 0, "y")
        near(r.height, 70, "height")
        verify(r.width > 110, "width " + r.width)
        undoneAgain(1)
        d.xText = "0"
    }

    function test_scaleOpens() {
        var d = dialog("EditScaleDialog")
        d.factorMode = true
        d.keepRatio = false
        d.pointType = 0
        d.openWindow()
        verify(!d.factorMode)
        verify(d.keepRatio)
        compare(d.pointType, 4)
        compare(d.xText, "100")
        compare(d.yText, "70")
        verify(d.noCraft)
        d.closeWindow()
    }

    function test_scaleModeSwitchConverts() {
        var d = dialog("EditScaleDialog")
        d.openWindow()
        d.xText = "200"
        d.yText = "35"
        findChild(d.contentItem, "factorMode").toggle()
        findChild(d.contentItem, "factorMode").toggled()
        verify(d.factorMode)
        compare(d.xText, "2")
        compare(d.yText, "0.5")
        findChild(d.contentItem, "sizeMode").toggle()
        findChild(d.contentItem, "sizeMode").toggled()
        compare(d.xText, "200")
        compare(d.yText, "35")
        d.closeWindow()
    }

    function test_scaleKeepsProportionsWhileEditing() {
        var d = dialog("EditScaleDialog")
        d.openWindow()
        var x = findChild(d.contentItem, "xEdit")
        d.xText = "50"
        x.edited()
        compare(d.yText, "35")
        d.keepRatio = false
        d.xText = "80"
        x.edited()
        compare(d.yText, "35")
        d.closeWindow()
    }

    function test_scale_data() {
        return [
            { tag: "size, kept", factor: false, keep: true, x: "200", y: "1", type: 4, box: [-50, -35, 200, 140] },
            { tag: "factor about the bottom-left", factor: true, keep: true, x: "0.5", y: "9", type: 6,
              box: [0, 0, 50, 35] },
            { tag: "factor both zero", factor: true, keep: false, x: "0", y: "0", type: 4, box: [0, 0, 100, 70],
              steps: 0 },
        ]
    }
    function test_scale(data) {
        var d = dialog("EditScaleDialog")
        d.openWindow()
        if (data.factor) {
            findChild(d.contentItem, "factorMode").toggle()
            findChild(d.contentItem, "factorMode").toggled()
        }
        d.keepRatio = data.keep
        d.xText = data.x
        d.yText = data.y
        d.pointType = data.type
        compare(d.confirm(), "")
        compareBox(actionDispatch.getSelectedBox(), data.box[0], data.box[1], data.box[2], data.box[3])
        undoneAgain(data.steps === undefined ? 1 : data.steps)
        d.closeWindow()
    }

    function test_scaleRefusedAt100m_data() {
        return [
            { tag: "size 100 m", factor: false, x: "100000", y: "70" },
            { tag: "factor reaching 100 m high", factor: true, x: "1", y: "1500" },
            { tag: "mirrored beyond 100 m", factor: true, x: "-1000", y: "1" },
        ]
    }
    function test_scaleRefusedAt100m(data) {
        var d = dialog("EditScaleDialog")
        d.openWindow()
        if (data.factor) {
            findChild(d.contentItem, "factorMode").toggle()
            findChild(d.contentItem, "factorMode").toggled()
        }
        d.keepRatio = false
        d.xText = data.x
        d.yText = data.y
        infos.clear()
        compare(d.confirm(), "尺寸缩放超过100m，设置失败")
        compare(infos.count, 1)
        compare(infos.signalArguments[0][0], "尺寸缩放超过100m，设置失败")
        verify(d.visible)
        compareBox(actionDispatch.getSelectedBox(), 0, 0, 100, 70)
        verify(!actionDispatch.canUndo)
        d.closeWindow()
    }

    function test_scaleWithNothingSelected() {
        actionDispatch.reset()
        var d = dialog("EditScaleDialog")
        d.openWindow()
        compare(d.xText, "0")
        d.xText = "500"
        compare(d.confirm(), "")
        verify(!actionDispatch.canUndo)
        d.closeWindow()
    }

    function test_layerDialog_data() {
        return [
            { tag: "layer 3", text: "3", ran: true, layer: 3 },
            { tag: "layer 17", text: "17", ran: true, layer: 17 },
            { tag: "beyond 17", text: "18", ran: false },
            { tag: "zero", text: "0", ran: false },
            { tag: "not whole", text: "2.5", ran: false },
        ]
    }
    function test_layerDialog(data) {
        var d = dialog("EditLayerIndexDialog")
        compare(d.layerText, "5")
        var before = actionDispatch.countByLayerIndex()
        d.layerText = data.text
        compare(d.confirm(), data.ran)
        compare(actionDispatch.canUndo, data.ran)
        if (data.ran) {
            compare(actionDispatch.countByLayerIndex()[data.layer], 2)
            actionDispatch.undo()
            compare(actionDispatch.countByLayerIndex(), before)
        }
        d.layerText = "5"
    }
}
