import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0
import "qrc:/src/resource/MainLogic.js" as MainLogic

// The shared controls and the window's pure helpers.
TestCase {
    id: test
    name: "Controls"
    when: windowShown
    width: 400
    height: 300

    SignalSpy {
        id: warnings
        target: drawingView
        signalName: "notifyWarning"
    }

    Component {
        id: rangeEdit
        KRangeTextEdit {
            caption: "速度"
            minValue: 0
            maxValue: 10
            text: "5"
            property int saves: 0
            function delaySaveRoutine() { saves += 1 }
        }
    }
    Component {
        id: keypadComponent
        KKeypad {}
    }
    Component {
        id: textEdit
        KTextEdit {}
    }

    Component {
        id: menuComponent
        KMenu {
            id: menu
            // whether the menu was still open when the entry's action ran
            property var openAtAction: []
            KMenuItem {
                objectName: "askingEntry"
                text: "问"
                onTriggered: menu.openAtAction.push(menu.visible || menu.opened)
            }
            KMenuItem { text: "其他" }
        }
    }

    Component {
        id: comboComponent
        Window {
            width: 400
            height: 300
            visible: true
            property alias combo: combo
            KComboBox {
                id: combo
                x: 20
                y: 20
                boxWidth: 80
            }
        }
    }

    // ---- the combo box ----
    // Its drop-down opens over the box, as wide as the widest entry needs
    // (never narrower than the box) and at most 115 high, and a chosen entry
    // becomes the box's; also where nothing at all is listed.
    function test_comboDropDown_data() {
        return [
            { tag: "three short, by mouse", model: ["一", "二", "三"], how: "mouse", pick: 2 },
            { tag: "many, scrolled", model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"], how: "mouse", pick: 10 },
            { tag: "one longer than the box", model: ["短", "一个比下拉框宽得多的很长很长的条目"], how: "mouse", pick: 1 },
            { tag: "opened from code", model: ["a", "b"], how: "code", pick: 1 },
            { tag: "empty", model: [], how: "code", pick: -1 },
        ]
    }
    function test_comboDropDown(data) {
        var w = createTemporaryObject(comboComponent, test)
        verify(w)
        var combo = w.combo
        combo.model = data.model
        var box = combo.box
        if (data.how === "mouse") {
            tryCompare(w, "visible", true)
            waitForRendering(combo, 5000)
            mouseClick(box)
        } else {
            box.popup.open()
        }
        tryCompare(box.popup, "opened", true, 5000)
        var popup = box.popup
        verify(popup.width >= box.width)
        verify(popup.width >= combo.widestEntry + 24)
        verify(popup.height <= 115)
        verify(popup.height > 0)
        if (data.model.length > 0 && data.model.length * 22 + 2 <= 115)
            compare(popup.height, popup.contentItem.implicitHeight + 2)
        if (data.pick < 0) {
            popup.close()
            compare(box.count, 0)
            return
        }
        var activated = []
        combo.activated.connect(function (i) { activated.push(i) })
        var list = popup.contentItem
        list.positionViewAtIndex(data.pick, ListView.Contain)
        tryVerify(function () { return list.itemAtIndex(data.pick) !== null }, 5000)
        var entry = list.itemAtIndex(data.pick)
        waitForRendering(entry, 5000)
        mouseClick(entry)
        tryCompare(popup, "visible", false, 5000)
        compare(box.currentIndex, data.pick)
        compare(combo.currentText, data.model[data.pick])
        compare(activated, [data.pick])
    }

    // ---- the menus ----
    // An entry's action (a question in a modal window, say) runs once its
    // menu is gone, so the menu is not left drawn behind the question.
    function test_menuClosedBeforeItsAction_data() {
        return [
            { tag: "mouse", how: "mouse" },
            { tag: "keyboard", how: "key" },
            { tag: "called", how: "trigger" },
        ]
    }
    function test_menuClosedBeforeItsAction(data) {
        var menu = createTemporaryObject(menuComponent, test)
        verify(menu)
        menu.popup(test, 10, 10)
        tryCompare(menu, "opened", true, 5000)
        var entry = menu.itemAt(0)
        verify(entry)
        if (data.how === "mouse") {
            // the open menu is drawn before the operator can point at it
            waitForRendering(entry, 5000)
            mouseClick(entry)
        } else if (data.how === "key") {
            menu.currentIndex = 0
            keyClick(Qt.Key_Return)
        } else {
            entry.triggered()
        }
        tryCompare(menu.openAtAction, "length", 1, 5000)
        compare(menu.openAtAction[0], false, "the menu was still open when its entry's action ran")
        tryCompare(menu, "visible", false, 5000)
    }

    // ---- the ranged field ----
    function test_range_data() {
        return [
            { tag: "inside", typed: "7.5", kept: "7.5", warned: 0 },
            { tag: "lower bound", typed: "0", kept: "0", warned: 0 },
            { tag: "upper bound", typed: "10", kept: "10", warned: 0 },
            { tag: "above", typed: "20", kept: "5", warned: 1 },
            { tag: "below", typed: "-0.001", kept: "5", warned: 1 },
            { tag: "huge", typed: "1e300", kept: "5", warned: 1 },
            { tag: "not a number", typed: "abc", kept: "0", warned: 0 },
            { tag: "empty", typed: "", kept: "0", warned: 0 },
        ]
    }
    function test_range(data) {
        var edit = createTemporaryObject(rangeEdit, test)
        verify(edit)
        warnings.clear()
        edit.text = data.typed
        edit.commit()
        compare(edit.text, data.kept)
        compare(warnings.count, data.warned)
        if (data.warned) {
            compare(warnings.signalArguments[0][0], "速度设置失败，值在0--10之间，请注意重新设置")
            compare(warnings.signalArguments[0][1], 1)
            // The next check of the reverted value warns no more.
            edit.commit()
            compare(warnings.count, 1)
        }
    }

    function test_rangeTip() {
        var edit = createTemporaryObject(rangeEdit, test)
        compare(edit.rangeTip(), "速度的范围在0--10之间")
    }

    function test_rangeDelayedSave() {
        var edit = createTemporaryObject(rangeEdit, test)
        edit.text = "3"
        edit.edited()
        wait(1000)
        edit.text = "4"
        edit.edited()        // restarts the timer
        wait(1800)
        compare(edit.saves, 0)
        tryCompare(edit, "saves", 1, 2000)
    }

    // ---- the entry field ----
    function test_textEditShowsThreeDecimals_data() {
        return [
            { tag: "four decimals", text: "1.23456", shown: "1.235" },
            { tag: "three decimals", text: "1.234", shown: "1.234" },
            { tag: "integer", text: "12", shown: "12" },
            { tag: "negative", text: "-0.00049", shown: "-0.000" },
        ]
    }
    function test_textEditShowsThreeDecimals(data) {
        var edit = createTemporaryObject(textEdit, test)
        edit.text = data.text
        compare(edit.text, data.shown)
    }

    function test_textEditAcceptsOnlyNumbers() {
        var edit = createTemporaryObject(textEdit, test)
        compare(edit.text, "0")
        edit.text = "x1"
        edit.commit()
        compare(edit.text, "0")
    }

    // ---- the keypad ----
    function test_keypad_data() {
        return [
            { tag: "opens with the text, first digit starts anew", start: "12.5", keys: ["7"], shown: "7" },
            { tag: "digits append", start: "0", keys: ["1", "2", "3"], shown: "123" },
            { tag: "one point only", start: "", keys: ["1", ".", "5", ".", "2"], shown: "1.52" },
            { tag: "point first", start: "9", keys: [".", "5"], shown: "0.5" },
            { tag: "sign first starts anew", start: "9", keys: ["+/-", "3"], shown: "-3" },
            { tag: "sign toggles", start: "9", keys: ["4", "+/-", "+/-", "+/-"], shown: "-4" },
            { tag: "clear", start: "9", keys: ["4", "4", "C"], shown: "0" },
            { tag: "clear first then digit", start: "9", keys: ["C", "8"], shown: "8" },
            { tag: "leading zero replaced", start: "9", keys: ["0", "0", "6"], shown: "6" },
            { tag: "unknown key ignored", start: "3", keys: ["x", "4"], shown: "4" },
        ]
    }
    function test_keypad(data) {
        var pad = createTemporaryObject(keypadComponent, test)
        pad.begin(data.start)
        compare(pad.display, data.start === "" ? "0" : data.start)
        for (var i = 0; i < data.keys.length; ++i)
            pad.press(data.keys[i])
        compare(pad.display, data.shown)
    }

    function test_keypadOk_data() {
        return [
            { tag: "number", keys: ["4", "2"], value: "42" },
            { tag: "lone sign", keys: ["+/-"], value: "0" },
            { tag: "trailing point", keys: ["7", "."], value: "7" },
        ]
    }
    function test_keypadOk(data) {
        var pad = createTemporaryObject(keypadComponent, test)
        var got = []
        pad.accepted.connect(function(v) { got.push(v) })
        pad.begin("1")
        for (var i = 0; i < data.keys.length; ++i)
            pad.press(data.keys[i])
        pad.press("OK")
        compare(got, [data.value])
    }

    function test_keypadFillsTheField() {
        var edit = createTemporaryObject(textEdit, test)
        edit.text = "2"
        edit.keypad.begin(edit.text)
        edit.keypad.press("9")
        edit.keypad.press(".")
        edit.keypad.press("1")
        edit.keypad.press("OK")
        compare(edit.text, "9.1")
    }

    // The keys are made when the keypad first opens; they show the entry and
    // a pressed key enters its digit.
    function test_keypadKeysOnFirstOpen() {
        var pad = createTemporaryObject(keypadComponent, test)
        verify(!findChild(pad.contentItem, "keypadDisplay"), "keys made before the keypad opened")
        pad.begin("12")
        pad.open()
        tryCompare(pad, "opened", true)
        var display = findChild(pad.contentItem, "keypadDisplay")
        verify(display !== null)
        compare(display.text, "12")
        var key = findChild(pad.contentItem, "keypadKey7")
        verify(key !== null)
        verify(key.width > 0 && key.height > 0)
        mouseClick(key)
        compare(pad.display, "7")
        compare(display.text, "7")
        findChild(pad.contentItem, "keypadKeyOK").clicked()
        tryCompare(pad, "visible", false)
    }

    // ---- helpers of the window ----
    function test_localPath_data() {
        return [
            { tag: "absolute stays absolute", url: "file:///home/op/a.dxf", path: "/home/op/a.dxf" },
            { tag: "percent escapes", url: "file:///tmp/a%20b/%E5%9B%BE.DXF", path: "/tmp/a b/图.DXF" },
            { tag: "localhost", url: "file://localhost/tmp/x.vxc", path: "/tmp/x.vxc" },
            { tag: "other host", url: "file://server/share/x.vxc", path: "//server/share/x.vxc" },
            { tag: "not a file url", url: "http://example.org/x.dxf", path: "" },
            { tag: "broken escape", url: "file:///tmp/%E5.dxf", path: "" },
            { tag: "empty", url: "", path: "" },
        ]
    }
    function test_localPath(data) {
        compare(MainLogic.localPath(data.url), data.path)
    }

    function test_suffix_data() {
        return [
            { tag: "capitals", path: "/a/B.DXF", suffix: "dxf" },
            { tag: "job", path: "/a/b.c/d.Vxc", suffix: "vxc" },
            { tag: "none", path: "/a.b/c", suffix: "" },
            { tag: "hidden file", path: "/a/.dxf", suffix: "" },
            { tag: "dwg", path: "x.dwg", suffix: "dwg" },
        ]
    }
    function test_suffix(data) {
        compare(MainLogic.suffix(data.path), data.suffix)
    }

    function test_round() {
        compare(MainLogic.round(1.23456, 3), 1.235)
        compare(MainLogic.round(-2.0004, 3), -2)
        compare(MainLogic.round(1.1234567, 6), 1.123457)
        verify(isNaN(MainLogic.round(NaN, 3)))
        compare(MainLogic.round(Infinity, 3), Infinity)
    }

    function test_progressTimeLine_data() {
        return [
            { tag: "running", enabled: true, ratio: 0.25, start: 1000, cur: 5000,
              line: "使用时间：4.00s  预计剩余时间：12.00s" },
            { tag: "half", enabled: true, ratio: 0.5, start: 0, cur: 1234,
              line: "使用时间：1.23s  预计剩余时间：1.23s" },
            { tag: "just started", enabled: true, ratio: 0.01, start: 0, cur: 100, line: "" },
            { tag: "not enabled", enabled: false, ratio: 0.5, start: 0, cur: 100, line: "" },
            { tag: "ratio not a number", enabled: true, ratio: NaN, start: 0, cur: 100, line: "" },
            { tag: "done", enabled: true, ratio: 1, start: 0, cur: 2000,
              line: "使用时间：2.00s  预计剩余时间：0.00s" },
        ]
    }
    function test_progressTimeLine(data) {
        compare(MainLogic.progressTimeLine(data.enabled, data.ratio, data.start, data.cur), data.line)
    }

    function test_percentText() {
        compare(MainLogic.percentText(0.5), "50.00％")
        compare(MainLogic.percentText(0.12345), "12.35％")
        compare(MainLogic.percentText(NaN), "0.00％")
    }

    function test_hookList() {
        var list = MainLogic.plcProcessList()
        compare(list[0].name, "ctmpcs_group_cutPre")
        verify(list[0].isGroup)
        compare(list[1].name, "ctmpcs_onEnterProcess")
        compare(list[21].name, "ctmpcs_group_X1Y1_cutPre")
        compare(list[22].name, "ctmpcs_X1Y1_onEnterProcess")
        compare(list[list.length - 1].name, "ctmpcs_customProc15")
        var names = list.map(function(e) { return e.name })
        verify(names.indexOf("ctmpcs_platformB_AfterUnLoad") > names.indexOf("ctmpcs_platformA_BeforeCut"))
        var groups = list.filter(function(e) { return e.isGroup }).length
        compare(groups, 12)
    }

    Component {
        id: windowComponent
        KWindow { title: "w" }
    }

    // A dragged dialog does not go above the screen nor further down once
    // its top is within 100 pixels of the screen's bottom.
    function test_windowDrag_data() {
        return [
            { tag: "free move down", top: 100, delta: 50, result: 150 },
            { tag: "free move up", top: 100, delta: -50, result: 50 },
            { tag: "near the bottom: no further down", top: 985, delta: 10, result: 985 },
            { tag: "near the bottom: up is allowed", top: 985, delta: -10, result: 975 },
            { tag: "above the screen: no further up", top: -5, delta: -10, result: -5 },
            { tag: "above the screen: down is allowed", top: -5, delta: 10, result: 5 },
            { tag: "no move", top: 300, delta: 0, result: 300 },
        ]
    }
    function test_windowDrag(data) {
        var w = createTemporaryObject(windowComponent, test)
        compare(w.dragTop(data.top, data.delta, 0, 1080), data.result)
    }

    function test_windowOpensAndCloses() {
        var w = createTemporaryObject(windowComponent, test)
        verify(!w.visible)
        compare(w.minimumWidth, w.width)
        compare(w.maximumHeight, w.height)
        w.openWindow()
        verify(w.visible)
        w.closeWindow()
        verify(!w.visible)
    }
}
