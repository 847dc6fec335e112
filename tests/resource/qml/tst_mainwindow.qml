import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15

// The main window over the program's objects.
TestCase {
    id: test
    name: "MainWindow"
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

    function test_areas() {
        compare(win.visibility, Window.Maximized)
        verify(win.isMax)
        var names = ["mainTop", "mainStatusBar", "mainLeft", "mainRight", "mainBottom", "mainView", "nestArea"]
        for (var i = 0; i < names.length; ++i)
            verify(findChild(win.contentItem, names[i]) !== null, names[i])
    }

    SignalSpy {
        id: warnings
        target: drawingView
        signalName: "notifyWarning"
    }
    SignalSpy {
        id: opening
        target: actionDispatch
        signalName: "beInOpenFileChanged"
    }

    function test_title() {
        actionDispatch.currentfileName = ""
        compare(win.title, userSetting.softwareName)
        actionDispatch.currentfileName = "/tmp/a.vxc"
        compare(win.title, "/tmp/a.vxc")
        actionDispatch.currentfileName = ""
    }

    function test_rightPanelWidth() {
        compare(findChild(win.contentItem, "mainRight").width, userSetting.languageType === 2 ? 450 : 300)
    }

    SignalSpy {
        id: widthNotes
        target: actionDispatch
        signalName: "notifyMainWindowWidthChanged"
    }
    SignalSpy {
        id: heightNotes
        target: actionDispatch
        signalName: "notifyMainWindowHeightChanged"
    }

    function test_sizeTracking() {
        win.showNormal()
        wait(50)
        widthNotes.clear()
        heightNotes.clear()
        win.width = win.width + 13
        win.height = win.height + 17
        tryVerify(function() { return actionDispatch.mainWindowWidth === win.width })
        tryVerify(function() { return actionDispatch.mainWindowHeight === win.height })
        verify(widthNotes.count > 0)
        verify(heightNotes.count > 0)
        win.showMaximized()
    }

    // Air outputs by settings name; -1 is not assigned.
    function test_getAirModel_data() {
        var none = { ioNormalAirOn: -1, ioOxygenOn: -1, ioNitrogenOn: -1, ioLowpreOn: -1,
                     ioHighpreNormalAirOn: -1, ioHighpreOxygenOn: -1, ioHighpreNitrogenOn: -1, ioHighpreOn: -1 }
        function withIo(set) {
            var o = {}
            for (var k in none) o[k] = none[k]
            for (var j in set) o[j] = set[j]
            return o
        }
        return [
            { tag: "nothing assigned", io: withIo({}), model: ["空气"] },
            { tag: "three low gases", io: withIo({ ioNormalAirOn: 1, ioOxygenOn: 2, ioNitrogenOn: 3 }),
              model: ["空气", "氧气", "氮气"] },
            { tag: "oxygen only", io: withIo({ ioOxygenOn: 0 }), model: ["氧气"] },
            { tag: "low-pressure fallback", io: withIo({ ioLowpreOn: 4 }), model: ["低压气"] },
            { tag: "fallback not with a named gas", io: withIo({ ioNitrogenOn: 2, ioLowpreOn: 4 }), model: ["氮气"] },
            { tag: "high gases after low", io: withIo({ ioNormalAirOn: 1, ioHighpreOxygenOn: 5 }),
              model: ["空气", "高压氧气"] },
            { tag: "high-pressure fallback", io: withIo({ ioHighpreOn: 7 }), model: ["高压气"] },
            { tag: "both fallbacks", io: withIo({ ioLowpreOn: 1, ioHighpreOn: 2 }), model: ["低压气", "高压气"] },
            { tag: "all high", io: withIo({ ioHighpreNormalAirOn: 1, ioHighpreOxygenOn: 2, ioHighpreNitrogenOn: 3,
                                           ioHighpreOn: 9 }),
              model: ["高压空气", "高压氧气", "高压氮气"] },
        ]
    }
    function test_getAirModel(data) {
        var saved = {}
        for (var k in data.io) {
            saved[k] = userSetting[k]
            userSetting[k] = data.io[k]
        }
        compare(win.getAirModel(), data.model)
        for (var j = 0; j < data.model.length; ++j)
            compare(win.keyStringToAirString(win.airStringToKeyString(data.model[j])), data.model[j])
        for (var s in saved)
            userSetting[s] = saved[s]
    }

    function test_closeRefusedWhileJogTipsShow() {
        warnings.clear()
        userSetting.visibleJogTips = true
        win.close()
        verify(win.visible)
        compare(warnings.count, 1)
        compare(warnings.signalArguments[0][0], "正在切割中，禁止退出！")
        compare(warnings.signalArguments[0][1], 1)
        verify(findChild(win.contentItem, "jogTips").visible)
        userSetting.visibleJogTips = false
    }

    function test_closeRefusedWhileCutting() {
        warnings.clear()
        cutter.isRunning = true
        win.close()
        verify(win.visible)
        compare(warnings.count, 1)
        compare(warnings.signalArguments[0][0], "正在切割中，禁止退出！")
        cutter.isRunning = false
    }

    function test_homingPanel() {
        var panel = findChild(win.contentItem, "homingPanel")
        verify(panel)
        verify(!panel.visible)
        motionManager.homing = true
        verify(panel.visible)
        // While homing the cutter counts as running: no drop, no close.
        compare(cutter.isRunning, true)
        motionManager.homing = false
        verify(!panel.visible)
        compare(cutter.isRunning, false)
    }

    function test_dropCapitalDxfOpens() {
        opening.clear()
        verify(win.dropFile("file://" + appDir + "/drop.DXF"))
        // The open command ran (its flag rose and fell) and read the drawing.
        compare(opening.count, 2)
        compare(actionDispatch.currentfileName, appDir + "/drop.DXF")
    }

    function test_dropOtherFormatRefused_data() {
        return [
            { tag: "dwg", url: "file:///tmp/part.dwg" },
            { tag: "no suffix", url: "file:///tmp/part" },
            { tag: "not a file", url: "http://example.org/a.dxf" },
        ]
    }
    function test_dropOtherFormatRefused(data) {
        opening.clear()
        verify(!win.dropFile(data.url))
        compare(opening.count, 0)
        var box = findChild(win.contentItem, "mainMessage") || win.messageBoxItem
        verify(box)
        compare(box.title, "格式错误")
        compare(box.text, "仅支持 .vxc 和 .dxf 文件！")
        verify(box.visible)
        box.closeWindow()
    }

    function test_progressWindow() {
        var w = win.progressWindowItem
        verify(w)
        actionDispatch.startProgress(4)
        verify(w.visible)
        compare(w.title, "正在进行中，请稍等 ")
        compare(findChild(w.contentItem, "timeLine").visible, false)
        compare(findChild(w.contentItem, "cancelButton").visible, false)
        actionDispatch.progressStartTime = 1000
        actionDispatch.updateProgress(1)
        actionDispatch.progressCurTime = 3000
        compare(findChild(w.contentItem, "percentText").text, "25.00％")
        compare(findChild(w.contentItem, "timeLine").text, "使用时间：2.00s  预计剩余时间：6.00s")
        actionDispatch.endProgress()
        verify(!w.visible)
        // Without a progress the window offers only "取消".
        actionDispatch.isProcessDialogShow = true
        verify(w.visible)
        var cancel = findChild(w.contentItem, "cancelButton")
        verify(cancel.visible)
        cancel.clicked()
        verify(!actionDispatch.isProcessDialogShow)
        verify(!w.visible)
    }

    function test_dialogLoaders() {
        var about = win.dialog("abortSoftware")
        verify(about)
        compare(about.objectName, "aboutDialog")
        var nested = win.dialog("doublePlatform/DoubleXDialog")
        verify(nested)
        verify(!nested.visible)
        compare(win.dialog("noSuchDialog"), null)
    }

    // 2 s after loading the start-up hook has run and the input actions are on.
    function test_connectorStartsInputActions() {
        tryCompare(userSetting, "isEnableInputActions", true, 4000)
    }
}
