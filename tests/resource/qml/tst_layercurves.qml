import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

// A layer's curves from the window: the layer's "参数" in the right panel
// opens its parameter window on that layer, whose switches turn the power
// and frequency curves on and off, whose thumbnail is the curve thumbnail
// and opens the curve editor on the layer with a double click; a point added
// there with the mouse and confirmed is the layer's stored curve.
TestCase {
    id: test
    name: "LayerCurves"
    when: windowShown

    property var win: null
    property var keepPower: []
    property var keepFreq: []

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        keepPower = processParameter.isEnablePowerCurse.slice()
        keepFreq = processParameter.isEnableFreqCurse.slice()
    }
    function cleanupTestCase() {
        processParameter.isEnablePowerCurse = keepPower
        processParameter.isEnableFreqCurse = keepFreq
        if (win)
            win.destroy()
    }

    function openLayer(index) {
        var button = findChild(win.contentItem, "layerParams" + index)
        verify(button !== null, "no parameter button for layer " + index)
        mouseClick(button)
        var d = win.dialog("LayerSettingDialog")
        verify(d !== null)
        tryCompare(d, "visible", true)
        return d
    }

    function test_layerWindowSwitchesCurves_data() {
        return [
            { tag: "power", check: "powerCurveCheck", list: "isEnablePowerCurse", other: "isEnableFreqCurse" },
            { tag: "frequency", check: "freqCurveCheck", list: "isEnableFreqCurse", other: "isEnablePowerCurse" },
        ]
    }
    function test_layerWindowSwitchesCurves(data) {
        var d = openLayer(3)
        compare(d.layer, 3)
        compare(curseManager.layerIndex, 3)
        var box = findChild(d.contentItem, data.check)
        verify(box !== null)
        var was = processParameter[data.list][3] === true
        var otherWas = processParameter[data.other][3] === true
        var neighbour = processParameter[data.list][4] === true
        compare(box.checked, was)
        mouseClick(box)
        compare(processParameter[data.list][3] === true, !was)
        // one switch of one layer
        compare(processParameter[data.other][3] === true, otherWas)
        compare(processParameter[data.list][4] === true, neighbour)
        mouseClick(box)
        compare(processParameter[data.list][3] === true, was)
        // another layer's window shows that layer's switch
        d.closeWindow()
        var list = processParameter[data.list].slice()
        list[5] = !was
        processParameter[data.list] = list
        d = openLayer(5)
        compare(d.layer, 5)
        compare(findChild(d.contentItem, data.check).checked, !was)
        d.closeWindow()
    }

    function test_layerOutOfRangeRefused_data() {
        return [ { tag: "layer 0", layer: 0 }, { tag: "layer 17", layer: 17 }, { tag: "negative", layer: -1 },
                 { tag: "not a number", layer: NaN }, { tag: "text", layer: "x" } ]
    }
    function test_layerOutOfRangeRefused(data) {
        var d = win.dialog("LayerSettingDialog")
        d.closeWindow()
        d.layer = 2
        compare(d.openLayer(data.layer), false)
        compare(d.visible, false)
        compare(d.layer, 2)
    }

    function test_thumbnailOpensEditorAndEditsStick() {
        var d = openLayer(4)
        var thumb = findChild(d.contentItem, "curveThumbnail")
        verify(thumb !== null)
        // the one curve thumbnail is drawn in the layer window
        compare(curseSmallView.parent, thumb)
        verify(thumb.width > 100 && thumb.height > 100)
        mouseDoubleClickSequence(thumb, thumb.width / 2, thumb.height / 2)
        var editor = win.dialog("EditCurseChart")
        verify(editor !== null)
        tryCompare(editor, "visible", true)
        compare(curseManager.layerIndex, 4)
        verify(editor.title.indexOf("4") >= 0, editor.title)
        // a point added with the mouse and confirmed is stored for the layer
        var before = curseModel.currentCount
        mouseClick(findChild(editor.contentItem, "addButton"))
        compare(curseModel.currentCount, before + 1)
        mouseClick(findChild(editor.contentItem, "okButton"))
        tryCompare(editor, "visible", false)
        // another layer shows its own curve, layer 4 its edited one
        d.closeWindow()
        d = openLayer(2)
        mouseClick(findChild(d.contentItem, "editCurveButton"))
        tryCompare(editor, "visible", true)
        compare(curseManager.layerIndex, 2)
        compare(curseModel.currentCount, before)
        editor.closeWindow()
        d.closeWindow()
        d = openLayer(4)
        mouseClick(findChild(d.contentItem, "editCurveButton"))
        tryCompare(editor, "visible", true)
        compare(curseModel.currentCount, before + 1)
        // put it back
        curseModel.currentIndex = 1
        mouseClick(findChild(editor.contentItem, "deleteButton"))
        compare(curseModel.currentCount, before)
        mouseClick(findChild(editor.contentItem, "okButton"))
        tryCompare(editor, "visible", false)
        d.closeWindow()
    }

    // The point table shows a point moved on the chart (the marker's drag
    // sets the point through the model), also in a field that was typed in
    // before, and after a move refused between its neighbours.
    function test_tableFollowsDraggedPoint_data() {
        return [
            { tag: "moved", typeFirst: false, x: 0.6, y: 0.4, shownX: 0.6, shownY: 0.4 },
            { tag: "moved after typing", typeFirst: true, x: 0.3, y: 0.7, shownX: 0.3, shownY: 0.7 },
            { tag: "x beyond the next point kept", typeFirst: false, x: 0.95, y: 0.45, shownX: 0.5, shownY: 0.45 }
        ]
    }
    function test_tableFollowsDraggedPoint(data) {
        var editor = win.dialog("EditCurseChart")
        verify(editor !== null)
        // a layer the other cases leave alone; its curve is cleared again below
        var layerBefore = curseManager.layerIndex
        curseManager.layerIndex = 6
        editor.openWindow()
        tryCompare(editor, "visible", true)
        // the cleared curve (0.2 and 0.8) with 0.5 between its points
        curseModel.clear()
        compare(curseModel.currentCount, 2)
        verify(curseModel.insert(1, 0.5, 0.5))
        var row = 1
        var xField = null, yField = null
        tryVerify(function() {
            xField = findChild(editor.contentItem, "xField" + row)
            yField = findChild(editor.contentItem, "yField" + row)
            return xField !== null && yField !== null
        })
        compare(xField.text, curseModel.getXValueString(0.5, false))
        if (data.typeFirst) {
            xField.text = curseModel.getXValueString(0.45, false)
            xField.editingFinished()
            compare(xField.text, curseModel.getXValueString(0.45, false))
        }
        curseModel.currentIndex = row
        curseModel.actSetAt(row, data.x, data.y)
        compare(xField.text, curseModel.getXValueString(data.typeFirst ? data.x : data.shownX, false))
        compare(yField.text, curseModel.getYValueString(data.shownY, false))
        curseModel.clear()
        editor.closeWindow()
        tryCompare(editor, "visible", false)
        curseManager.layerIndex = layerBefore
    }

    // While a job runs the layer window takes no edits.
    function test_lockedWhileCutting() {
        var d = openLayer(2)
        var box = findChild(d.contentItem, "powerCurveCheck")
        var was = processParameter.isEnablePowerCurse[2] === true
        cutter.isRunning = true
        mouseClick(box)
        cutter.isRunning = false
        compare(processParameter.isEnablePowerCurse[2] === true, was)
        d.closeWindow()
    }
}
