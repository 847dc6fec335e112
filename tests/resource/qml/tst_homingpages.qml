import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

// The homing pages of the configuration dialog: reached from the window's
// 回零 menu, every control writes its setting at once; number fields take
// only finite numbers; a polarity choice without an input changes nothing;
// the all-open / all-closed buttons touch the second Y drive only with a
// gantry; switching the not-homed check off clears the not-homed warning.
TestCase {
    id: test
    name: "HomingPages"
    when: windowShown

    property var win: null
    property var dialog: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/main.qml")
        verify(c.status === Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        tryVerify(function() { return findChild(win.contentItem, "homeButton") !== null })
        var menu = findChild(findChild(win.contentItem, "mainTop"), "homeMenuLoader").menu()
        verify(menu !== null)
        var item = null
        for (var i = 0; i < menu.count; ++i)
            if (menu.itemAt(i) && menu.itemAt(i).objectName === "menuHomeSettings")
                item = menu.itemAt(i)
        verify(item !== null)
        item.triggered()
        // the configuration tool opens behind the root password
        var password = win.dialog("PasswordDialog")
        verify(password !== null)
        tryCompare(password, "visible", true)
        verify(userSetting.setPasswordText(0, "homing-pages"))
        verify(userSetting.answerRootPassword("homing-pages"))
        dialog = win.dialog("ConfigDialog")
        verify(dialog !== null)
        tryCompare(dialog, "visible", true)
        // A page is built the first time it is shown: the two homing pages.
        verify(page("isWAxisReturnHome") === null)
        dialog.showPage("w轴回零参数")
        dialog.showPage("回原点设置")
        verify(page("isWAxisReturnHome") !== null)
    }
    function cleanupTestCase() {
        if (dialog)
            dialog.closeWindow()
        if (win)
            win.destroy()
    }

    function page(name) { return findChild(dialog.contentItem, name) }

    function test_choicesWriteSettings_data() {
        return [
            { tag: "x signal", name: "xAxisReturnHomeSampleSignalType", index: 1 },
            { tag: "y signal", name: "yAxisReturnHomeSampleSignalType", index: 1 },
            { tag: "x search direction", name: "xAxisUpperDir", index: 1 },
            { tag: "y limit direction", name: "yAxisReturnHomeToLimitDirType", index: 5 },
            { tag: "x limit direction", name: "xAxisReturnHomeToLimitDirType", index: 3 }
        ]
    }
    function test_choicesWriteSettings(data) {
        var box = page(data.name)
        verify(box !== null, data.name)
        box.box.currentIndex = data.index
        box.activated(data.index)
        compare(userSetting[data.name], data.index)
        box.box.currentIndex = 0
        box.activated(0)
        compare(userSetting[data.name], 0)
    }

    function test_checksWriteSettings_data() {
        return ["isStartNotifyReturnHome", "xAxisEnableZPhase", "yAxisEnableZPhase", "xIsBusSearchHome",
                "yIsBusSearchHome", "zIsBusSearchHome", "wIsBusSearchHome", "x_tryBoardCardGoHome",
                "y_tryBoardCardGoHome"].map(function(n) { return { tag: n, name: n } })
    }
    function test_checksWriteSettings(data) {
        var box = page(data.name)
        verify(box !== null, data.name)
        var before = userSetting[data.name]
        box.toggle()
        box.toggled()
        compare(userSetting[data.name], !before)
        box.toggle()
        box.toggled()
        compare(userSetting[data.name], before)
    }

    function test_numberFields_data() {
        return [
            { tag: "number", text: "37.5", stored: 37.5 },
            { tag: "negative", text: "-2", stored: -2 },
            { tag: "not a number", text: "abc", stored: 12 },
            { tag: "empty", text: "  ", stored: 12 },
            { tag: "infinite", text: "Infinity", stored: 12 },
            { tag: "NaN", text: "NaN", stored: 12 },
            { tag: "huge exponent", text: "1e999", stored: 12 }
        ]
    }
    function test_numberFields(data) {
        var keys = ["returnHomeToLimitSpeed", "returnHomeSearchHomeSpeed", "goZeroBackX", "goZeroBackY"]
        for (var i = 0; i < keys.length; ++i) {
            userSetting[keys[i]] = 12
            var field = page(keys[i])
            verify(field !== null, keys[i])
            field.text = data.text
            field.editingFinished()
            compare(userSetting[keys[i]], data.stored, keys[i])
            compare(field.text, String(data.stored))
        }
    }

    function test_inputAndPolarity() {
        userSetting.xAxisStatusPolar = 0
        userSetting.xAxisOrgInputNum = -1
        var polar = page("xAxisOrgInputNumPolar")
        verify(polar !== null)
        // no input: the choice is ignored
        polar.activated(0)
        compare(userSetting.xAxisStatusPolar, 0)
        var input = page("xAxisOrgInputNum")
        var spy = Qt.createQmlObject("import QtTest 1.15; SignalSpy { signalName: 'inputStateChanged' }", test)
        spy.target = motionManager
        input.activated(6) // the sixth entry after "none" is input 5
        compare(userSetting.xAxisOrgInputNum, 5)
        compare(spy.count, 1)
        polar.activated(0) // 常开 sets bit 3
        compare(userSetting.xAxisStatusPolar, 8)
        polar.activated(1) // 常闭 clears it
        compare(userSetting.xAxisStatusPolar, 0)
        input.activated(0)
        compare(userSetting.xAxisOrgInputNum, -1)
        spy.destroy()
    }

    function test_allOpenAllClosed_data() {
        return [ { tag: "single Y", gantry: false }, { tag: "gantry Y", gantry: true } ]
    }
    function test_allOpenAllClosed(data) {
        userSetting.yAxisIsTwoDrive = data.gantry
        userSetting.xAxisStatusPolar = 1
        userSetting.yAxisSlaveStatusPolar = 0
        userSetting.heightControllerStatusPolar = 0
        page("allOpenButton").clicked()
        compare(userSetting.xAxisStatusPolar, 15)
        compare(userSetting.yAxisStatusPolar & 14, 14)
        compare(userSetting.wAxisStatusPolar & 14, 14)
        compare(userSetting.yAxisSlaveStatusPolar, data.gantry ? 14 : 0)
        compare(userSetting.heightControllerStatusPolar, 6)
        page("allClosedButton").clicked()
        compare(userSetting.xAxisStatusPolar, 1)
        compare(userSetting.heightControllerStatusPolar, 0)
        compare(userSetting.yAxisSlaveStatusPolar, 0)
    }

    function test_notHomedCheck() {
        userSetting.isCheckReturnHome = true
        verify(warningManager.setWarning("未回原点报警", true))
        verify(!warningManager.allowAction(4, false))
        var box = page("isCheckReturnHome")
        box.checked = true
        box.toggle()
        box.toggled()
        compare(userSetting.isCheckReturnHome, false)
        verify(warningManager.allowAction(4, false))
        // switching it on again raises nothing
        box.toggle()
        box.toggled()
        compare(userSetting.isCheckReturnHome, true)
        verify(warningManager.allowAction(4, false))
    }

    function test_wPage() {
        dialog.showPage(qsTr("W轴回原点"))
        userSetting.isWAxisReturnHome = false
        var dir = page("wAxisReturnHomeToLimitDirType")
        verify(dir !== null)
        verify(!dir.enabled)
        var take = page("isWAxisReturnHome")
        take.toggle()
        take.toggled()
        compare(userSetting.isWAxisReturnHome, true)
        tryCompare(dir, "enabled", true)
        dir.activated(3)
        compare(userSetting.wAxisReturnHomeToLimitDirType, 3)
        page("wAxisUpperDir").activated(1)
        compare(userSetting.wAxisUpperDir, 1)
        page("wAxisReturnHomeSampleSignalType").activated(1)
        compare(userSetting.wAxisReturnHomeSampleSignalType, 1)
        dialog.showPage(qsTr("回原点"))
    }
}
