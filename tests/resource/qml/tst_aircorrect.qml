import QtQuick 2.15
import QtTest 1.15
import Varnex 1.0

// The gas-correction dialog over the three correction tables: one tab per
// gas, the point count, the even spread of the voltages, the hold time, the
// per-point voltage and pressure (typed in the display unit, kept in bar),
// and every typed value that is no usable number refused with the stored
// value shown again.
TestCase {
    id: test
    name: "AirCorrectDialog"
    when: windowShown

    property var dlg: null
    readonly property var tables: [normalAirCorrect, oxyAirCorrect, nitroAirCorrect]

    function initTestCase() {
        var c = Qt.createComponent("qrc:/src/resource/AirCorrectDialog.qml")
        verify(c.status === Component.Ready, c.errorString())
        dlg = c.createObject(null)
        verify(dlg !== null)
        dlg.openWindow()
        tryCompare(dlg, "visible", true)
    }
    function cleanupTestCase() {
        if (dlg)
            dlg.destroy()
        userSetting.unitAirType = 0
    }
    function init() {
        userSetting.unitAirType = 0
        for (var i = 0; i < 3; ++i) {
            tables[i].resizeItem(0)
            tables[i].enableCorrect = false
        }
        findChild(dlg.contentItem, "gasTabs").currentIndex = 0
    }
    function field(name) {
        var f = findChild(dlg.contentItem, name)
        verify(f, name)
        return f
    }
    function type(name, text) {
        var f = field(name)
        f.forceActiveFocus()
        f.text = text
        f.editingFinished()
    }

    function test_tabsShowTheirTable_data() {
        return [{ tag: "air", tab: 0 }, { tag: "oxygen", tab: 1 }, { tag: "nitrogen", tab: 2 }]
    }
    function test_tabsShowTheirTable(data) {
        field("gasTabs").currentIndex = data.tab
        var t = tables[data.tab]
        compare(dlg.table, t)
        type("pointCount", "3")
        compare(t.count, 3)
        for (var i = 0; i < 3; ++i)
            if (i !== data.tab)
                compare(tables[i].count, 0, "other tables untouched")
        compare(field("points").count, 3)
        var check = field("enableCorrect")
        mouseClick(check)
        compare(t.enableCorrect, true)
        verify(field("gasInfo").text.indexOf(dlg.gasNames[data.tab]) === 0)
    }

    function test_pointCount_data() {
        return [
            { tag: "five", text: "5", count: 5 },
            { tag: "zero", text: "0", count: 0 },
            { tag: "largest", text: "21", count: 21 },
            { tag: "too many", text: "22", count: 4 },
            { tag: "negative", text: "-1", count: 4 },
            { tag: "fraction", text: "2.5", count: 4 },
            { tag: "empty", text: "", count: 4 },
            { tag: "words", text: "abc", count: 4 },
            { tag: "NaN", text: "NaN", count: 4 },
            { tag: "infinite", text: "Infinity", count: 4 },
            { tag: "huge", text: "1e308", count: 4 }
        ]
    }
    function test_pointCount(data) {
        normalAirCorrect.resizeItem(4)
        type("pointCount", data.text)
        compare(normalAirCorrect.count, data.count)
        compare(field("pointCount").text, String(data.count))
    }

    function test_evenSpreadAndHoldTime() {
        userSetting.maxAirDa = 10
        type("pointCount", "6")
        mouseClick(field("equSetDAs"))
        compare(normalAirCorrect.das, [0, 2, 4, 6, 8, 10])
        type("testRunTime", "250")
        compare(normalAirCorrect.testRunTime, 250)
        type("testRunTime", "-5")
        compare(normalAirCorrect.testRunTime, 250)
        compare(field("testRunTime").text, "250")
        compare(field("daRunTestOut").text, "DA依次输出")
    }

    function test_pointValues_data() {
        // unit 0 bar, 1 psi (14.5 to the bar), 2 MPa (a tenth of a bar)
        return [
            { tag: "da", name: "da_1", text: "3.5", unit: 0, da: 3.5, bar: 0 },
            { tag: "bar", name: "bar_1", text: "2.25", unit: 0, da: 0, bar: 2.25 },
            { tag: "bar typed in psi", name: "bar_1", text: "29", unit: 1, da: 0, bar: 2 },
            { tag: "bar typed in MPa", name: "bar_1", text: "0.3", unit: 2, da: 0, bar: 3 },
            { tag: "da not a number", name: "da_1", text: "x", unit: 0, da: 0, bar: 0 },
            { tag: "da empty", name: "da_1", text: "", unit: 0, da: 0, bar: 0 },
            { tag: "da NaN", name: "da_1", text: "NaN", unit: 0, da: 0, bar: 0 },
            { tag: "da negative", name: "da_1", text: "-1", unit: 0, da: 0, bar: 0 },
            { tag: "bar infinite", name: "bar_1", text: "-Infinity", unit: 0, da: 0, bar: 0 },
            { tag: "bar huge", name: "bar_1", text: "1e300", unit: 0, da: 0, bar: 0 }
        ]
    }
    function test_pointValues(data) {
        userSetting.unitAirType = data.unit
        normalAirCorrect.resizeItem(3)
        tryVerify(function() { return findChild(dlg.contentItem, data.name) !== null })
        type(data.name, data.text)
        compare(normalAirCorrect.das[1], data.da)
        fuzzyCompare(normalAirCorrect.bars[1], data.bar, 1e-9)
        // the field shows the stored value again
        var shown = data.name === "da_1" ? data.da : dlg.shownBar(data.bar)
        compare(Number(field(data.name).text), shown)
    }
}
