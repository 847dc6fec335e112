import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Varnex 1.0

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
        // the top area's sections out of sight come right after the first frame
        tryCompare(win, "laterPartsMade", true)
    }
    function cleanupTestCase() {
        if (win)
            win.destroy()
    }

    function test_areas() {
        compare(win.visibility, Window.Maximized)
        verify(win.isMax)
        var names = ["mainTop", "mainStatusBar", "mainLeft", "mainRight", "mainBottom", "mainView"]
        for (var i = 0; i < names.length; ++i)
            verify(findChild(win.contentItem, names[i]) !== null, names[i])
        // the nest area comes when nesting shows it
        var keep = nestManager.isNestState
        nestManager.isNestState = true
        verify(findChild(win.contentItem, "nestArea") !== null, "nestArea")
        nestManager.isNestState = keep
    }

    // The warning monitor's item comes up with the window: its type is
    // registered with the program's other types.
    function test_warningMonitorItem() {
        var item = findChild(win, "Warnings")
        verify(item !== null)
        verify(!item.visible)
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

    // Operator warnings (a failed compensation, a refused close) land on the
    // bottom panel's warning page with a time stamp, and the page comes to the
    // front, whatever the message settings. Tool prompts and command results
    // go to the drawing-information page, which comes forward unless a
    // warning is on show.
    function test_bottomPages() {
        var bottom = findChild(win.contentItem, "mainBottom")
        var tabs = findChild(win.contentItem, "bottomTabs")
        var pane = findChild(win.contentItem, "warningPane")
        var info = findChild(win.contentItem, "drawInfoPane")
        verify(tabs !== null && pane !== null && info !== null)
        var keep = userSetting.systemWarning
        userSetting.systemWarning = false
        tabs.currentIndex = bottom.messagePage
        drawingView.notifyDrawInfo("请指定终点")
        compare(tabs.currentIndex, bottom.drawInfoPage)
        verify(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d >> 请指定终点$/m.test(info.text), info.text)
        drawingView.notifyWarning("补偿失败", 1)
        compare(tabs.currentIndex, bottom.warningPage)
        verify(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d >> 补偿失败$/m.test(pane.text), pane.text)
        verify(info.text.indexOf("补偿失败") < 0)
        // a prompt after it does not hide the warning
        drawingView.notifyDrawInfo("命令：引线检查")
        compare(tabs.currentIndex, bottom.warningPage)
        verify(/ >> 命令：引线检查$/.test(info.text), info.text)
        drawingView.notifyWarning("", 0)
        drawingView.notifyWarning("正在切割中，禁止退出！", 1)
        var lines = pane.text.split("\n")
        compare(lines[lines.length - 1].split(" >> ")[1], "正在切割中，禁止退出！")
        userSetting.systemWarning = keep
    }

    // Each page keeps its newest line in sight, unless the operator has
    // scrolled up; scrolled back down, it follows again.
    function test_bottomPagesFollow_data() {
        return [
            { tag: "drawing information", page: "drawInfoPage", index: 0, say: function(t) { drawingView.notifyDrawInfo(t) } },
            { tag: "warnings", page: "warningPage", index: 2, say: function(t) { drawingView.notifyWarning(t, 0) } },
            { tag: "messages", page: "messagePage", index: 1, say: function(t) { drawingView.notifyMessage(t) },
              setting: "systemWarning" },
            { tag: "interface warnings", page: "qmlWarningPage", index: 3, say: function(t) { drawingView.notifyQmlWarning(t) },
              setting: "qmlWarning" },
        ]
    }
    // Lines that come while another page is in front (the messages of a
    // start-up or a job, while the drawing information is shown) are at the
    // end of their page when it comes forward.
    function test_bottomPagesFollowWhileHidden_data() {
        return test_bottomPagesFollow_data()
    }
    function test_bottomPagesFollowWhileHidden(data) {
        var keep = data.setting ? userSetting[data.setting] : false
        if (data.setting)
            userSetting[data.setting] = true
        var tabs = findChild(win.contentItem, "bottomTabs")
        var page = findChild(win.contentItem, data.page)
        verify(page)
        var other = data.index === 0 ? 1 : 0
        for (var i = 0; i < 40; ++i) {
            tabs.currentIndex = other
            data.say("隐藏时第" + i + "行")
        }
        tabs.currentIndex = data.index
        tryVerify(function() { return page.visible && page.height > 20 }, 2000)
        verify(page.contentHeight > page.height)
        tryVerify(function() { return page.atYEnd }, 2000, "newest line out of sight")
        if (data.setting)
            userSetting[data.setting] = keep
    }

    function test_bottomPagesFollow(data) {
        var keep = data.setting ? userSetting[data.setting] : false
        if (data.setting)
            userSetting[data.setting] = true
        var page = findChild(win.contentItem, data.page)
        verify(page)
        findChild(win.contentItem, "bottomTabs").currentIndex = data.index
        for (var i = 0; i < 40; ++i)
            data.say("第" + i + "行")
        tryVerify(function() { return page.visible && page.height > 20 }, 2000)
        verify(page.contentHeight > page.height)
        tryVerify(function() { return page.atYEnd }, 2000, "newest line out of sight")
        // the operator scrolls up with the wheel: the page stays there
        mouseWheel(page, page.width / 2, page.height / 2, 0, 480)
        // the wheel's scroll has come to rest before the next line comes
        tryVerify(function() { return !page.atYEnd && !page.moving }, 2000)
        var y = page.contentY
        data.say("新的一行")
        wait(20)
        compare(page.contentY, y)
        // back at the end, it follows again
        page.contentY = page.contentHeight - page.height
        data.say("再一行")
        tryVerify(function() { return page.atYEnd && page.contentY > y }, 2000)
        if (data.setting)
            userSetting[data.setting] = keep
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

    // The text tool places a text; the text group shows it and writes an
    // edited height back as one undo step; a refused height shows the text's
    // own again.
    function test_textToolAndFields() {
        var top = findChild(win.contentItem, "mainTop")
        var area = findChild(top, "textArea")
        var tool = findChild(top, "tool_drawText")
        verify(area && tool)
        // nothing else selected
        viewDispatch.currentOperation = "select"
        actionDispatch.reset()
        tryCompare(drawingView, "selectedCount", 0)
        var before = drawingView.entitiesCount
        tool.clicked()
        compare(viewDispatch.currentOperation, "drawText")
        var viewMouse = findChild(win.contentItem, "viewMouse")
        tryVerify(function() { return viewMouse.width > 100 && viewMouse.height > 100 }, 5000)
        mouseMove(viewMouse, viewMouse.width / 2, viewMouse.height / 2)
        mouseClick(viewMouse, viewMouse.width / 2, viewMouse.height / 2)
        compare(viewDispatch.currentOperation, "select")
        tryCompare(drawingView, "selectedCount", 1)
        tryCompare(area, "enabled", true)
        compare(findChild(top, "textString").text, "文字")
        compare(findChild(top, "textFont").text, "宋体")
        compare(Number(findChild(top, "textHeight").text), 10)
        compare(Number(findChild(top, "textWidth").text), 100)

        var height = findChild(top, "textHeight")
        compare(actionDispatch.undoText, "drawText")
        height.text = "20"
        height.accepted()
        compare(actionDispatch.undoText, "setCurrentTextInfo")
        compare(userSetting.currentTextHeight, 20)
        compare(actionDispatch.getSelectEntityType(), 9)
        height.text = "0"
        height.accepted()
        compare(userSetting.currentTextHeight, 20)
        compare(Number(height.text), 20)

        actionDispatch.undo()
        compare(actionDispatch.undoText, "drawText")
        actionDispatch.undo()
        tryCompare(drawingView, "entitiesCount", before)
        tryCompare(area, "enabled", false)
    }

    // A tool chosen from the ribbon starts without the points another tool
    // left behind: the curve-split tool's two, or a polyline given up midway.
    function test_toolStartsWithoutLeftoverPoints() {
        var top = findChild(win.contentItem, "mainTop")
        var tools = ["tool_drawText", "tool_drawLine", "tool_drawPolyline"]
        for (var i = 0; i < tools.length; ++i) {
            actionDispatch.enterSeparateCurseState()
            compare(viewDispatch.cachePointsCount(), 2)
            findChild(top, tools[i]).clicked()
            compare(viewDispatch.currentOperation, tools[i].substring(5))
            compare(viewDispatch.cachePointsCount(), 0, tools[i])
        }
        viewDispatch.currentOperation = "select"
        actionDispatch.reset()
    }

    SignalSpy {
        id: undoSteps
        target: actionDispatch
        signalName: "indexChanged"
    }
    SignalSpy {
        id: drawInfo
        target: drawingView
        signalName: "notifyDrawInfo"
    }

    // The lead buttons of the top area open the lead dialogs; the lead check's
    // options are the repair settings, and "确定" announces and runs the check.
    function test_leadDialogs() {
        var top = findChild(win.contentItem, "mainTop")
        var check = win.dialog("CraftCheckLeadDialog")
        var lead = win.dialog("CraftLeadDialog")
        verify(top && check && lead)
        undoSteps.clear()
        findChild(top, "checkLeadButton").clicked()
        verify(check.visible)
        var pos = findChild(check.contentItem, "changePosBox")
        var before = userSetting.leadwireChangePos
        pos.toggle()
        pos.toggled()
        compare(userSetting.leadwireChangePos, !before)
        pos.toggle()
        pos.toggled()
        compare(userSetting.leadwireChangePos, before)
        drawInfo.clear()
        findChild(check.contentItem, "checkLeadOk").clicked()
        verify(!check.visible)
        compare(drawInfo.count, 1)
        compare(drawInfo.signalArguments[0][0], "命令：引线检查")
        compare(undoSteps.count, 0) // a drawing without leads passes: nothing recorded

        findChild(top, "leadDialogButton").clicked()
        verify(lead.visible)
        userSetting.preLeadCheck = true
        findChild(lead.contentItem, "leadApply").clicked()
        compare(undoSteps.count, 1) // one "lead" step, even for an empty selection
        compare(actionDispatch.undoText, "lead")
        verify(check.visible) // the check follows when it is set to
        check.closeWindow()
        lead.closeWindow()
        findChild(top, "clearLeadButton").clicked()
        compare(undoSteps.count, 2)
    }

    // 2 s after loading the start-up hook has run and the input actions are on.
    function test_connectorStartsInputActions() {
        tryCompare(userSetting, "isEnableInputActions", true, 4000)
    }

    // ---- editing from the window ----
    function near(actual, expected, what) {
        verify(Math.abs(actual - expected) < 1e-6, what + ": " + actual + " against " + expected)
    }
    function compareBox(r, box) {
        near(r.x, box[0], "x")
        near(r.y, box[1], "y")
        near(r.width, box[2], "width")
        near(r.height, box[3], "height")
    }
    // The small drawing (box (0, 0, 100, 70)), nothing selected, no history.
    function openSmallDrawing() {
        actionDispatch.openFile(appDir + "/drop.DXF")
        actionDispatch.reset()
        while (actionDispatch.canUndo)
            actionDispatch.undo()
        tryCompare(drawingView, "selectedCount", 0)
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

    function test_editEntries_data() {
        return [
            { tag: "edit menu", name: "editButton", text: "编辑" },
            { tag: "selection menu", name: "selectButton", text: "选择" },
            { tag: "copy", name: "copyButton", text: "复制" },
            { tag: "cut", name: "cutButton", text: "剪切" },
            { tag: "paste", name: "pasteButton", text: "粘贴" },
            { tag: "delete", name: "deleteButton", text: "删除" },
            { tag: "translate", name: "translateButton", text: "平移" },
            { tag: "rotate", name: "rotateButton", text: "旋转" },
            { tag: "mirror", name: "mirrorButton", text: "镜像" },
            { tag: "scale", name: "scaleButton", text: "缩放" },
            { tag: "shear", name: "shearButton", text: "倾斜" },
            { tag: "reverse", name: "reverseButton", text: "反向" },
            { tag: "counter-clockwise", name: "ccwButton", text: "逆时针" },
            { tag: "clockwise", name: "cwButton", text: "顺时针" },
            { tag: "order", name: "orderButton", text: "次序" },
            { tag: "point tool", name: "tool_drawPoint", text: "点" },
            { tag: "ellipse tool", name: "tool_drawEllipse", text: "椭圆" },
            { tag: "runway tool", name: "tool_drawRunway", text: "跑道" },
            { tag: "star tool", name: "tool_drawStar", text: "星星" },
            { tag: "trim", name: "tool_trimCurse", text: "裁剪" },
            { tag: "extend", name: "tool_extendCurse", text: "延伸" },
            { tag: "separate", name: "tool_separateCurse", text: "曲线分割" },
        ]
    }
    function test_editEntries(data) {
        compare(topItem(data.name).text, data.text)
    }

    // The turns of the edit menu: enabled while something is selected, each
    // about the centre of the selection's box, one undo step each.
    function test_quickTurns_data() {
        return [
            { tag: "clockwise 45", index: 0, label: "顺时针旋转45°" },
            { tag: "counter-clockwise 45", index: 1, label: "逆时针旋转45°" },
            { tag: "clockwise 90", index: 2, label: "顺时针旋转90°", box: [15, -15, 70, 100] },
            { tag: "counter-clockwise 90", index: 3, label: "逆时针旋转90°", box: [15, -15, 70, 100] },
            { tag: "180", index: 4, label: "旋转180°", box: [0, 0, 100, 70] },
        ]
    }
    function test_quickTurns(data) {
        openSmallDrawing()
        var menu = topMenu("editMenu")
        var item = menu.itemAt(5 + data.index)
        verify(item)
        compare(item.text, data.label)
        verify(!item.enabled)
        verify(!topItem("rotateButton").enabled)
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 2)
        verify(item.enabled)
        verify(topItem("rotateButton").enabled)
        item.triggered()
        compare(actionDispatch.undoText, "旋转2")
        if (data.box)
            compareBox(actionDispatch.getSelectedBox(), data.box)
        actionDispatch.undo()
        compareBox(actionDispatch.getSelectedBox(), [0, 0, 100, 70])
        verify(!actionDispatch.canUndo)
    }

    // The rotate button's menu opens the dialog first, then the same turns.
    function test_rotateMenu() {
        var menu = topMenu("rotateMenu")
        compare(menu.itemAt(0).text, "旋转")
        compare(menu.itemAt(2).text, "顺时针旋转45°")
        compare(menu.itemAt(6).text, "旋转180°")
    }

    function test_dialogButtonsOpenTheirDialogs_data() {
        return [
            { tag: "translate", button: "translateButton", dialog: "EditTranslateDialog", title: "平移" },
            { tag: "mirror", button: "mirrorButton", dialog: "EditMirrorDialog", title: "镜像" },
            { tag: "scale", button: "scaleButton", dialog: "EditScaleDialog", title: "缩放" },
            { tag: "shear", button: "shearButton", dialog: "EditShearDialog", title: "倾斜" },
            { tag: "layer", button: "layerButton", dialog: "EditLayerIndexDialog", title: "指定加工分层" },
        ]
    }
    function test_dialogButtonsOpenTheirDialogs(data) {
        openSmallDrawing()
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 2)
        var d = win.dialog(data.dialog)
        verify(d)
        verify(!d.visible)
        topItem(data.button).clicked()
        verify(d.visible)
        compare(d.title, data.title)
        d.closeWindow()
        verify(!d.visible)
    }

    // The group button offers "打散" once the selection is one group, and
    // follows the selection that undo and redo bring back.
    function test_groupButton() {
        openSmallDrawing()
        var button = topItem("groupButton")
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 2)
        compare(button.text, "群组")
        button.clicked()
        compare(actionDispatch.undoText, "groupSelected")
        compare(button.text, "打散")
        topItem("undoButton").clicked()
        compare(button.text, "群组")
        tryCompare(drawingView, "selectedCount", 2)
        topItem("redoButton").clicked()
        compare(button.text, "打散")
        tryCompare(drawingView, "selectedCount", 1)
        actionDispatch.undo()
        compare(button.text, "群组")
        verify(!actionDispatch.canUndo)
    }

    // The status bar's summary follows the drawing through a turn and its
    // undo, although the number of selected entities stays.
    function test_statusFollowsUndo() {
        openSmallDrawing()
        var info = findChild(win.contentItem, "selectInfo")
        verify(info)
        actionDispatch.selectAll()
        tryVerify(function() { return info.text.indexOf("尺寸:(100.00, 70.00) 选中:2 全部:2") === 0 }, 2000,
                  info.text)
        topMenu("editMenu").itemAt(5 + 3).triggered()
        tryVerify(function() { return info.text.indexOf("尺寸:(70.00, 100.00) 选中:2 全部:2") === 0 }, 2000,
                  info.text)
        actionDispatch.undo()
        tryVerify(function() { return info.text.indexOf("尺寸:(100.00, 70.00) 选中:2 全部:2") === 0 }, 2000,
                  info.text)
        actionDispatch.redo()
        tryVerify(function() { return info.text.indexOf("尺寸:(70.00, 100.00)") === 0 }, 2000, info.text)
        actionDispatch.undo()
    }

    // The arrow keys move the selection by the macro step, only while macro
    // moves are on and editing is allowed.
    function test_arrowKeys_data() {
        return [
            { tag: "right", key: Qt.Key_Right, box: [5, 0] },
            { tag: "left", key: Qt.Key_Left, box: [-5, 0] },
            { tag: "up", key: Qt.Key_Up, box: [0, 5] },
            { tag: "down", key: Qt.Key_Down, box: [0, -5] },
            { tag: "macro moves off", key: Qt.Key_Right, macro: false, box: [0, 0] },
            { tag: "read-only view", key: Qt.Key_Right, readOnly: true, box: [0, 0] },
            { tag: "operator level", key: Qt.Key_Right, operator: true, box: [0, 0] },
            { tag: "breakpoint locating", key: Qt.Key_Right, locating: true, box: [0, 0] },
        ]
    }
    function test_arrowKeys(data) {
        openSmallDrawing()
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 2)
        var saved = { step: userSetting.macroMoveValue, macro: userSetting.isMacroMove,
                      admin: userSetting.isUseAdminMode, level: userSetting.currentAdminMode }
        userSetting.macroMoveValue = 5
        userSetting.isMacroMove = data.macro !== false
        viewDispatch.readOnlyView = !!data.readOnly
        if (data.operator) {
            userSetting.isUseAdminMode = true
            userSetting.currentAdminMode = 0
        }
        userSetting.isBreakPointLocating = !!data.locating
        win.requestActivate()
        keyClick(data.key)
        compareBox(actionDispatch.getSelectedBox(), [data.box[0], data.box[1], 100, 70])
        userSetting.isBreakPointLocating = false
        viewDispatch.readOnlyView = false
        userSetting.isUseAdminMode = saved.admin
        userSetting.currentAdminMode = saved.level
        userSetting.isMacroMove = saved.macro
        userSetting.macroMoveValue = saved.step
        while (actionDispatch.canUndo)
            actionDispatch.undo()
    }

    // ---- the tools, one after another ----
    readonly property var toolWalk: [
        { op: "select", hint: "" },
        { op: "drawPoint", hint: "画点：请指定点" },
        { op: "drawLine", hint: "画直线：请指定起点" },
        { op: "drawRect", hint: "画矩形：请指定起点" },
        { op: "drawRunway", hint: "画跑道：请指定起点" },
        { op: "drawCircle", hint: "画圆：请指定圆心，右键可以更多设置" },
        { op: "drawArc", hint: "画圆弧：请指定圆心，右键可以更多设置" },
        { op: "drawEllipse", hint: "画椭圆：请指定中心，右键可以更多设置" },
        { op: "drawPolyline", hint: "画多段线：请指定起点，右键可以更多设置" },
        { op: "drawStar", hint: "画星星：请指定中心，右键可以更多设置" },
        { op: "drawText", hint: "文字：请指定插入点" },
        { op: "measure", hint: "测量：请指定起点" },
        { op: "trimCurse", hint: "裁剪" },
        { op: "extendCurse", hint: "延伸" },
        { op: "separateCurse", hint: "曲线分割" },
    ]
    function test_toolAfterTool_data() {
        var rows = []
        for (var i = 0; i < toolWalk.length; ++i)
            for (var j = 0; j < toolWalk.length; ++j)
                rows.push({ tag: toolWalk[i].op + " then " + toolWalk[j].op, from: toolWalk[i], to: toolWalk[j] })
        return rows
    }
    function chooseTool(op) {
        if (op === "drawStar")
            topMenu("starMenu").itemAt(2).triggered() // five points
        else
            topItem("tool_" + op).clicked()
    }
    // World point to the view's mouse area.
    function at(x, y) {
        return drawingView.worldToScreen(Qt.point(x, y))
    }
    // Something of a preview within 4 pixels of a point of the canvas.
    function previewNear(p) {
        return windowProbe.paintsNear(viewDispatch, p, 4)
    }
    // Every tool chosen after any other starts with its prompt, from an empty
    // selection, and answers the mouse: a preview follows it, or a click
    // makes its shape or its cut.
    function test_toolAfterTool(data) {
        var mouse = findChild(win.contentItem, "viewMouse")
        openSmallDrawing()
        // a closed rectangle beyond the line's end, for the curve tools
        viewDispatch.currentOperation = "drawRect"
        viewDispatch.mouseMove(at(120, -10), false)
        viewDispatch.mousePress(at(120, -10), Qt.LeftButton)
        viewDispatch.mouseRelease(at(120, -10))
        viewDispatch.mouseMove(at(140, 10), false)
        viewDispatch.mousePress(at(140, 10), Qt.LeftButton)
        viewDispatch.mouseRelease(at(140, 10))
        compare(actionDispatch.undoText, "drawRect")
        // and a line above it to extend down to it
        viewDispatch.currentOperation = "drawLine"
        viewDispatch.mouseMove(at(130, 20), false)
        viewDispatch.mousePress(at(130, 20), Qt.LeftButton)
        viewDispatch.mouseRelease(at(130, 20))
        viewDispatch.mouseMove(at(130, 40), false)
        viewDispatch.mousePress(at(130, 40), Qt.LeftButton)
        viewDispatch.mouseRelease(at(130, 40))
        compare(actionDispatch.undoText, "drawLine")
        drawingView.fitAll()
        var base = 4
        tryCompare(drawingView, "entitiesCount", base)

        // the first tool, a click of it under way, then everything selected
        chooseTool(data.from.op)
        var p1 = at(10, 20)
        mouseMove(mouse, p1.x, p1.y)
        mouseClick(mouse, p1.x, p1.y)
        actionDispatch.selectAll()
        tryVerify(function() { return drawingView.selectedCount > 0 }, 2000)

        infos.clear()
        chooseTool(data.to.op)
        compare(viewDispatch.currentOperation, data.to.op)
        var last = infos.count > 0 ? infos.signalArguments[infos.count - 1][0] : ""
        if (data.to.hint !== "")
            compare(last, data.to.hint)
        else
            verify(last === "" || last === "取消", last)
        tryCompare(drawingView, "selectedCount", 0)
        compare(actionDispatch.selectTypeA, true)

        var op = data.to.op
        if (op === "drawPoint" || op === "drawText") {
            mouseMove(mouse, p1.x, p1.y)
            mouseClick(mouse, p1.x, p1.y)
            compare(actionDispatch.undoText, op)
            tryCompare(drawingView, "entitiesCount", base + 1)
        } else if (op === "separateCurse") {
            compare(viewDispatch.cachePointsCount(), 2)
            var on = at(30, 0)
            mouseMove(mouse, on.x, on.y)
            mouseClick(mouse, on.x, on.y)
            compare(actionDispatch.undoText, "trimCurse")
            tryCompare(drawingView, "entitiesCount", base + 1)
        } else if (op === "trimCurse" || op === "extendCurse") {
            compare(viewDispatch.cachePointsCount(), 2)
            var near = op === "trimCurse" ? at(125, -10) : at(130, 24)
            mouseMove(mouse, near.x, near.y)
            compare(viewDispatch.cachePointsCount(), 2)
            tryVerify(function() { return previewNear(near) }, 2000, "no highlight under the mouse")
        } else {
            // the first point, then the live one under the mouse
            mouseMove(mouse, p1.x, p1.y)
            mousePress(mouse, p1.x, p1.y)
            if (op !== "select")
                mouseRelease(mouse, p1.x, p1.y)
            verify(viewDispatch.cachePointsCount() >= 2)
            var p2 = at(25, 32)
            mouseMove(mouse, p2.x, p2.y)
            tryVerify(function() { return previewNear(p2) }, 2000, "no preview at the mouse")
            if (op === "select")
                mouseRelease(mouse, p2.x, p2.y)
        }

        // back to the drawing with the rectangle
        actionDispatch.reset()
        viewDispatch.currentOperation = "select"
        actionDispatch.reset()
        viewDispatch.clearCachePoints()
        actionDispatch.setIndex(2)
        tryCompare(drawingView, "entitiesCount", base)
    }

    // ---- the rulers ----
    // Every major tick of the top ruler is labelled with the world x under
    // it, every one of the left ruler with the world y beside it, along the
    // whole length of each ruler, at every zoom and pan.
    function test_rulers_data() {
        return [
            { tag: "drawing fitted", zoom: 0, pan: [0, 0] },
            { tag: "zoomed in", zoom: 6, pan: [0, 0] },
            { tag: "zoomed far out", zoom: -9, pan: [0, 0] },
            { tag: "origin off to the right and down", zoom: 2, pan: [900, 700] },
            { tag: "origin off to the left and up", zoom: 2, pan: [-5000, -3000] },
        ]
    }
    function test_rulers(data) {
        openSmallDrawing()
        drawingView.fitAll()
        var view = findChild(win.contentItem, "mainView")
        var top = findChild(view, "topRuler")
        var left = findChild(view, "leftRuler")
        verify(top && left)
        var centre = Qt.point(view.width / 2, view.height / 2)
        for (var z = 0; z < Math.abs(data.zoom); ++z) {
            if (data.zoom > 0)
                drawingView.zoomIn(centre)
            else
                drawingView.zoomOut(centre)
        }
        drawingView.move(Qt.point(data.pan[0], data.pan[1]))
        verify(top.visible && left.visible)
        compare(top.height, drawingView.rulerWidth)
        compare(left.width, drawingView.rulerWidth)
        var t = 10 * drawingView.step
        verify(drawingView.step >= 4 && drawingView.step <= 40, drawingView.step)
        var rulers = [{ ticks: view.rulerTicks(top.width, true), length: top.width, axis: "x" },
                      { ticks: view.rulerTicks(left.height, false), length: left.height, axis: "y" }]
        for (var r = 0; r < rulers.length; ++r) {
            var major = rulers[r].ticks.filter(function(k) { return k.label !== "" })
            verify(major.length >= 2, rulers[r].axis)
            verify(major[0].pos <= 0, rulers[r].axis + " starts at " + major[0].pos)
            verify(major[major.length - 1].pos + t >= rulers[r].length, rulers[r].axis + " ends early")
            for (var i = 0; i < major.length; ++i) {
                var p = rulers[r].axis === "x" ? Qt.point(major[i].pos, 0) : Qt.point(0, major[i].pos)
                var w = drawingView.screenToWorld(p)
                var expected = rulers[r].axis === "x" ? w.x : w.y
                var label = Number(major[i].label)
                verify(Math.abs(label - expected) <= 1e-6 * Math.max(1, Math.abs(expected)),
                       rulers[r].axis + " tick at " + major[i].pos + " reads " + major[i].label + ", is " + expected)
                if (i > 0)
                    near(major[i].pos - major[i - 1].pos, t, "major spacing")
            }
        }
        // switched off, both go
        drawingView.showRuler = false
        verify(!top.visible && !left.visible)
        drawingView.showRuler = true
        drawingView.fitAll()
    }

    // The drawing moved onto the work origin (the coordinate-system menu's
    // " 设置当前位置为零点", the job's own origin at its start) stays where the
    // operator saw it: the view goes with it, so the head's travelled path,
    // drawn where the machine is, lies over the drawing and inside the area.
    // An origin that moves nothing leaves the view alone.
    function test_viewFollowsOriginMove_data() {
        return [
            { tag: "docked at the head, top-left", dock: "docked", type: 1, origin: [-300, -400], moves: true },
            { tag: "docked at the head, centre", dock: "docked", type: 5, origin: [-1250.5, 80], moves: true },
            { tag: "job origin, bottom-left", dock: "origin", type: 7, origin: [700, -2600], moves: true },
            { tag: "origin on the drawing's own corner", dock: "origin", type: 7, origin: [0, 0], moves: false },
            { tag: "not a number", dock: "docked", type: 1, origin: [NaN, 10], moves: false },
            { tag: "infinite", dock: "origin", type: 1, origin: [10, -Infinity], moves: false },
            { tag: "beyond the coordinate range", dock: "docked", type: 1, origin: [1e300, 0], moves: false },
            { tag: "absolute positions", dock: "origin", type: 1, origin: [-300, -400], moves: false, absolute: true },
        ]
    }
    function test_viewFollowsOriginMove(data) {
        var keep = { zero: userSetting.currentRelativeZero, docked: userSetting.dockedType,
                     absolute: userSetting.isAbsolutePos, xs: userSetting.relativeZerosX,
                     ys: userSetting.relativeZerosY }
        openSmallDrawing()
        var view = findChild(win.contentItem, "mainView")
        verify(view)
        // the window has its size (its first layout fits the view again)
        tryVerify(function() { return view.width > 0 && view.height > 0 && drawingView.width === view.width
                               && drawingView.height === view.height }, 5000)
        drawingView.fitAll()
        userSetting.dockedType = data.type
        userSetting.isAbsolutePos = !!data.absolute
        // the docking point and a point of the line (0, 0)-(100, 0) on screen
        var ref = { 1: [0, 70], 5: [50, 35], 7: [0, 0] }[data.type]
        var before = drawingView.worldToScreen(Qt.point(ref[0], ref[1]))
        var lineBefore = drawingView.worldToScreen(Qt.point(60, 0))
        var factor = drawingView.factor
        var o = Qt.point(data.origin[0], data.origin[1])
        if (data.dock === "docked")
            actionDispatch.setRelativeZeroDocked(o)
        else
            actionDispatch.setRelativeZero(o)
        compare(drawingView.factor, factor, "the zoom stays")
        var d = data.moves ? [o.x - ref[0], o.y - ref[1]] : [0, 0]
        // the drawing is where it was on screen
        var lineAfter = drawingView.worldToScreen(Qt.point(60 + d[0], d[1]))
        verify(Math.abs(lineAfter.x - lineBefore.x) < 1e-6 && Math.abs(lineAfter.y - lineBefore.y) < 1e-6,
               "the line moved on screen from " + lineBefore + " to " + lineAfter)
        if (data.moves) {
            var at = drawingView.worldToScreen(o)
            verify(Math.abs(at.x - before.x) < 1e-6 && Math.abs(at.y - before.y) < 1e-6, at + " against " + before)
            verify(at.x >= 0 && at.x <= view.width && at.y >= 0 && at.y <= view.height, "origin out of sight: " + at)
            // the head's path from the origin along the moved line is painted there
            cutterView.clearCuttedPath()
            cutterView.appendCuttedPath(Qt.point(d[0], d[1]), true, true)
            cutterView.appendCuttedPath(Qt.point(60 + d[0], d[1]), true, true)
            verify(windowProbe.paintsNear(cutterView, lineBefore, 2), "no path over the line at " + lineBefore)
            cutterView.clearCuttedPath()
            // the undo moves the drawing back and the view with it; the redo
            // moves both again (a job's move has no undo of its own)
            if (data.dock === "docked") {
                verify(actionDispatch.canUndo)
                actionDispatch.undo()
                var back = drawingView.worldToScreen(Qt.point(60, 0))
                tryVerify(function() {
                    back = drawingView.worldToScreen(Qt.point(60, 0))
                    return Math.abs(back.x - lineBefore.x) < 1e-6 && Math.abs(back.y - lineBefore.y) < 1e-6
                }, 5000, "after the undo the line is at " + back + ", not " + lineBefore)
                compare(drawingView.factor, factor, "the zoom stays through the undo")
                actionDispatch.redo()
                var again = drawingView.worldToScreen(Qt.point(60 + d[0], d[1]))
                tryVerify(function() {
                    again = drawingView.worldToScreen(Qt.point(60 + d[0], d[1]))
                    return Math.abs(again.x - lineBefore.x) < 1e-6 && Math.abs(again.y - lineBefore.y) < 1e-6
                }, 5000, "after the redo the line is at " + again + ", not " + lineBefore)
            }
        }
        userSetting.isAbsolutePos = keep.absolute
        userSetting.dockedType = keep.docked
        userSetting.currentRelativeZero = keep.zero
        userSetting.relativeZerosX = keep.xs
        userSetting.relativeZerosY = keep.ys
        openSmallDrawing()
        drawingView.fitAll()
    }

    // The production-count page opens from the control panel's count line
    // only after the root password: a wrong entry or a cancel leaves it shut.
    function test_countPageBehindRootPassword_data() {
        return [
            { tag: "wrong", answer: "not-it", opens: false },
            { tag: "empty", answer: "", opens: false },
            { tag: "cancelled", answer: null, opens: false },
            { tag: "right", answer: "count-secret", opens: true },
        ]
    }
    function test_countPageBehindRootPassword(data) {
        var line = findChild(win.contentItem, "cutCountText")
        verify(line)
        var page = win.dialog("doublePlatform/ProductionCountDialog")
        var password = win.dialog("PasswordDialog")
        verify(page && password)
        if (page.visible)
            page.close()
        verify(userSetting.setPasswordText(0, "count-secret"))
        // the line's mouse area (the panel may hold the line out of sight)
        var area = null
        for (var i = 0; i < line.children.length; ++i)
            if (line.children[i].hasOwnProperty("pressAndHoldInterval"))
                area = line.children[i]
        verify(area)
        area.clicked(null)
        tryCompare(password, "visible", true)
        verify(!page.visible, "open before the password")
        if (data.answer === null)
            userSetting.cancelRootPassword()
        else
            userSetting.answerRootPassword(data.answer)
        if (data.opens)
            tryCompare(page, "visible", true)
        else
            verify(!page.visible)
        userSetting.cancelRootPassword()
        if (password.visible)
            password.close()
        page.close()
    }

    // ---- the ribbon ----
    // The item of the window that a press at a point of the window reaches:
    // the topmost button or mouse area there that takes a button, looking
    // through the items that take none (overlays, rows, the wheel's area).
    function itemAtPoint(x, y) {
        return pressTarget(win.contentItem, x, y)
    }
    function pressTarget(item, x, y) {
        var kids = []
        for (var i = 0; i < item.children.length; ++i)
            kids.push({ item: item.children[i], order: i })
        kids.sort(function(a, b) { return b.item.z - a.item.z || b.order - a.order })
        for (var k = 0; k < kids.length; ++k) {
            var c = kids[k].item
            if (!c.visible)
                continue
            var p = item.mapToItem(c, x, y)
            if (p.x < 0 || p.y < 0 || p.x >= c.width || p.y >= c.height)
                continue
            var hit = pressTarget(c, p.x, p.y)
            if (hit)
                return hit
        }
        var takesButtons = item.hasOwnProperty("acceptedButtons") ? item.acceptedButtons !== Qt.NoButton
                                                                 : item.hasOwnProperty("pressed")
        return takesButtons ? item : null
    }
    function isWithin(item, ancestor) {
        for (var i = item; i; i = i.parent)
            if (i === ancestor)
                return true
        return false
    }
    // Every button of the ribbon's sections.
    function ribbonButtons(item, found) {
        for (var i = 0; i < item.children.length; ++i) {
            var c = item.children[i]
            if (c.hasOwnProperty("checkable") && c.hasOwnProperty("text") && c.visible)
                found.push(c)
            else
                ribbonButtons(c, found)
        }
        return found
    }
    // At each window width every tool can be brought into sight with the
    // arrow buttons alone, and a click on it lands on that tool and on no
    // other; the wheel scrolls the sections too, and they never drag.
    function test_ribbonReachable_data() {
        return [
            { tag: "1366 x 768", width: 1366, height: 768 },
            { tag: "1100 x 700", width: 1100, height: 700 },
            { tag: "1920 x 1080", width: 1920, height: 1080 },
        ]
    }
    function test_ribbonReachable(data) {
        win.showNormal()
        win.width = data.width
        win.height = data.height
        tryCompare(win, "width", data.width)
        var ribbon = topItem("ribbon")
        var left = topItem("ribbonLeft")
        var right = topItem("ribbonRight")
        verify(!ribbon.interactive)
        tryVerify(function() { return ribbon.width > 0 })
        ribbon.contentX = 0
        var buttons = ribbonButtons(ribbon.contentItem, [])
        verify(buttons.length > 30, buttons.length)
        var overflow = ribbon.contentWidth > ribbon.width
        compare(left.visible, overflow)
        compare(right.visible, overflow)
        if (overflow) {
            // the wheel moves the sections one way and back
            var x0 = ribbon.contentX
            mouseWheel(ribbon, ribbon.width / 2, ribbon.height / 2, 0, -120)
            verify(ribbon.contentX > x0)
            mouseWheel(ribbon, ribbon.width / 2, ribbon.height / 2, 0, 120)
            compare(ribbon.contentX, x0)
        }
        for (var i = 0; i < buttons.length; ++i) {
            var b = buttons[i]
            var tries = 0
            for (;;) {
                var r = b.mapToItem(ribbon, 0, 0)
                if (r.x >= 0 && r.x + b.width <= ribbon.width)
                    break
                verify(++tries < 40, b.text + " out of reach")
                mouseClick(r.x < 0 ? left : right)
            }
            var c = b.mapToItem(win.contentItem, b.width / 2, b.height / 2)
            var hit = itemAtPoint(c.x, c.y)
            verify(isWithin(hit, b), b.text + " is covered by " + hit)
        }
        win.showMaximized()
    }

    // The sections made after the first frame start beyond the ribbon's right
    // edge at every window width up to a full-HD screen, so the first frame
    // already shows every section in sight; the arrows are there from the
    // start.
    function test_laterSectionsOutOfSight_data() {
        return [
            { tag: "1100 x 700", width: 1100, height: 700 },
            { tag: "1366 x 768", width: 1366, height: 768 },
            { tag: "1920 x 1080", width: 1920, height: 1080 },
        ]
    }
    function test_laterSectionsOutOfSight(data) {
        win.showNormal()
        win.width = data.width
        win.height = data.height
        tryCompare(win, "width", data.width)
        var ribbon = topItem("ribbon")
        var later = topItem("laterSections")
        // the ribbon laid out at the new width (all but the margins and arrows)
        tryVerify(function() { return ribbon.width > data.width - 60 && ribbon.width < data.width && later.width > 0 })
        ribbon.contentX = 0
        verify(later.mapToItem(ribbon, 0, 0).x >= ribbon.width,
               later.mapToItem(ribbon, 0, 0).x + " within " + ribbon.width)
        verify(topItem("ribbonRight").visible)
        win.showMaximized()
    }

    // ---- the second drawing view ----
    function test_secondViewShown_data() {
        return [
            { tag: "single machine", set: [], shown: false },
            { tag: "second X gantry", set: ["isEnableDoubleX"], shown: true },
            { tag: "second platform", set: ["isEnableDoublePlace"], shown: true },
            { tag: "double interpolation", set: ["enableDoubleInterp"], shown: true },
        ]
    }
    function test_secondViewShown(data) {
        var names = ["isEnableDoubleX", "isEnableDoublePlace", "enableDoubleInterp"]
        for (var i = 0; i < names.length; ++i)
            userSetting[names[i]] = data.set.indexOf(names[i]) >= 0
        var inset = findChild(win.contentItem, "secondView")
        verify(inset)
        compare(inset.visible, data.shown)
        if (data.shown) {
            verify(inset.width > 100 && inset.height > 60)
            compare(slaveDrawingView.parent.parent, inset)
            verify(slaveDrawingView.width > 0 && slaveDrawingView.height > 0)
            // fitted to the cutting range, also after the window changed size
            win.showNormal()
            win.width = 1500
            win.height = 950
            tryCompare(win, "width", 1500)
            tryCompare(slaveDrawingView, "width", inset.width - 2)
            tryCompare(slaveDrawingView, "height", inset.height - 2)
            var f = slaveDrawingView.factor
            var o = Qt.point(slaveDrawingView.offset.x, slaveDrawingView.offset.y)
            slaveDrawingView.fitCutRange()
            near(slaveDrawingView.factor, f, "factor")
            near(slaveDrawingView.offset.x, o.x, "offset x")
            near(slaveDrawingView.offset.y, o.y, "offset y")
            win.showMaximized()
        }
        for (var j = 0; j < names.length; ++j)
            userSetting[names[j]] = false
    }

    // A left click on the inset makes its document the current one and the
    // other X axis the current axis; a second click brings both back. The
    // middle button pans the inset, the wheel zooms it.
    function test_secondViewSwitchAndPan() {
        openSmallDrawing()
        userSetting.isEnableDoubleX = true
        var inset = findChild(win.contentItem, "secondView")
        var mouse = findChild(inset, "secondViewMouse")
        tryVerify(function() { return inset.visible && mouse.width > 100 })
        var axis = userSetting.currentXAxisIndex
        var index = actionDispatch.documentIndex
        tryCompare(drawingView, "entitiesCount", 2)
        mouseClick(mouse, mouse.width / 2, mouse.height / 2, Qt.LeftButton)
        compare(actionDispatch.documentIndex, 1 - index)
        compare(userSetting.currentXAxisIndex, axis === 0 ? 1 : 0)
        tryCompare(drawingView, "entitiesCount", 0)
        tryCompare(slaveDrawingView, "entitiesCount", 2)
        // while a job runs, no switch
        viewDispatch.readOnlyView = true
        mouseClick(mouse, mouse.width / 2, mouse.height / 2, Qt.LeftButton)
        compare(actionDispatch.documentIndex, 1 - index)
        viewDispatch.readOnlyView = false
        mouseClick(mouse, mouse.width / 2, mouse.height / 2, Qt.LeftButton)
        compare(actionDispatch.documentIndex, index)
        compare(userSetting.currentXAxisIndex, axis)
        tryCompare(drawingView, "entitiesCount", 2)

        var o = Qt.point(slaveDrawingView.offset.x, slaveDrawingView.offset.y)
        mousePress(mouse, 20, 20, Qt.MiddleButton)
        mouseMove(mouse, 30, 25, -1, Qt.MiddleButton)
        mouseMove(mouse, 45, 35, -1, Qt.MiddleButton)
        mouseRelease(mouse, 45, 35, Qt.MiddleButton)
        near(slaveDrawingView.offset.x - o.x, 25, "pan x")
        near(slaveDrawingView.offset.y - o.y, 15, "pan y")
        compare(actionDispatch.documentIndex, index)
        var f = slaveDrawingView.factor
        mouseWheel(mouse, 40, 40, 0, 120)
        verify(slaveDrawingView.factor > f)
        mouseWheel(mouse, 40, 40, 0, -120)
        near(slaveDrawingView.factor, f, "zoom back")
        userSetting.isEnableDoubleX = false
    }

    // ---- the view's context menu ----
    function entry(menu, name) {
        for (var i = 0; i < menu.count; ++i) {
            var item = menu.itemAt(i)
            if (item && item.objectName === name)
                return item
        }
        return null
    }
    function hasOrderMenu(menu) {
        for (var i = 0; i < menu.count; ++i)
            if (menu.menuAt(i) && menu.menuAt(i).objectName === "contextOrderMenu")
                return true
        return false
    }

    function test_contextMenu_data() {
        return [
            { tag: "select, nothing selected", op: "select", select: 0, shown: ["contextCopy", "contextCut",
              "contextPaste", "contextDelete"], hidden: ["contextCancel", "contextFinishPolyline"], order: false },
            { tag: "select, one selected", op: "select", select: 1, shown: ["contextCopy", "contextDelete"],
              hidden: ["contextCancel"], order: true },
            { tag: "select, two selected", op: "select", select: 2, shown: ["contextCopy"], hidden: [],
              order: false },
            { tag: "polyline", op: "drawPolyline", select: 0, shown: ["contextCancel", "contextFinishPolyline"],
              hidden: ["contextCopy", "contextDelete"], order: false },
            { tag: "circle", op: "drawCircle", select: 1, shown: ["contextCancel"],
              hidden: ["contextFinishPolyline", "contextCopy"], order: false },
        ]
    }
    function test_contextMenu(data) {
        openSmallDrawing()
        if (data.select > 0) {
            actionDispatch.selectAll()
            tryCompare(drawingView, "selectedCount", 2)
        }
        if (data.select === 1) {
            // A click on the line alone.
            actionDispatch.reset()
            actionDispatch.selectType(1)
            tryCompare(drawingView, "selectedCount", 1)
        }
        viewDispatch.currentOperation = data.op
        var view = findChild(win.contentItem, "mainView")
        verify(view.contextMenuAllowed())
        // Twice: the order entry comes and goes with the selection.
        for (var round = 0; round < 2; ++round) {
            view.openContextMenu(20, 20)
            var menu = view.contextMenuItem()
            verify(menu.visible)
            for (var i = 0; i < data.shown.length; ++i)
                verify(entry(menu, data.shown[i]).visible, data.shown[i])
            for (var j = 0; j < data.hidden.length; ++j)
                verify(!entry(menu, data.hidden[j]).visible, data.hidden[j])
            compare(hasOrderMenu(menu), data.order)
            menu.close()
        }
        compare(entry(menu, "contextDelete").enabled, data.select > 0)
        viewDispatch.currentOperation = "select"
    }

    // "次序" goes when the selection is no longer one entity and comes back
    // when it is again.
    function test_contextOrderMenuComesBack() {
        openSmallDrawing()
        viewDispatch.currentOperation = "select"
        var view = findChild(win.contentItem, "mainView")
        var counts = [1, 2, 0, 1, 2, 1]
        for (var k = 0; k < counts.length; ++k) {
            actionDispatch.reset()
            if (counts[k] > 0) {
                actionDispatch.selectAll()
                tryCompare(drawingView, "selectedCount", 2)
            }
            if (counts[k] === 1) {
                actionDispatch.reset()
                actionDispatch.selectType(1)
            }
            tryCompare(drawingView, "selectedCount", counts[k])
            view.openContextMenu(20, 20)
            var menu = view.contextMenuItem()
            verify(menu.visible)
            compare(hasOrderMenu(menu), counts[k] === 1, "step " + k)
            menu.close()
        }
        actionDispatch.reset()
    }

    // Each tool's own entries, and "取消" named after the operation it ends.
    function test_contextMenuOfTool_data() {
        var all = ["contextClockwise", "contextCounterClockwise", "contextStraight", "contextArcSegment",
                   "contextFinishPolyline", "contextStar3", "contextStar10"]
        function row(tag, op, cancel, shown) {
            var hidden = []
            for (var i = 0; i < all.length; ++i)
                if (shown.indexOf(all[i]) < 0)
                    hidden.push(all[i])
            return { tag: tag, op: op, cancel: cancel, shown: shown, hidden: hidden }
        }
        var turns = ["contextClockwise", "contextCounterClockwise"]
        return [
            row("circle", "drawCircle", "取消画圆", turns),
            row("arc", "drawArc", "取消画圆弧", turns),
            row("ellipse", "drawEllipse", "取消画椭圆", turns),
            row("polyline", "drawPolyline", "取消画多段线", ["contextStraight", "contextArcSegment",
                                                         "contextFinishPolyline"]),
            row("star", "drawStar", "取消画星星", ["contextStar3", "contextStar10"]),
            row("line", "drawLine", "取消画线", []),
            row("rectangle", "drawRect", "取消画矩形", []),
            row("measure", "measure", "取消测量", []),
            row("trim", "trimCurse", "取消修剪曲线", []),
            row("extend", "extendCurse", "取消延申曲线", []),
            row("split", "separateCurse", "取消分割曲线", []),
            row("paste", "pasteEntitys", "取消粘贴图形", []),
            row("drag", "drag", "取消", []),
        ]
    }
    function test_contextMenuOfTool(data) {
        var view = findChild(win.contentItem, "mainView")
        var menu = view.contextMenuItem()
        viewDispatch.currentOperation = data.op
        view.openContextMenu(20, 20)
        verify(menu.visible)
        var cancel = entry(menu, "contextCancel")
        verify(cancel.visible)
        compare(cancel.text, data.cancel)
        for (var i = 0; i < data.shown.length; ++i)
            verify(entry(menu, data.shown[i]).visible, data.shown[i])
        for (var j = 0; j < data.hidden.length; ++j)
            verify(!entry(menu, data.hidden[j]).visible, data.hidden[j])
        // "取消" ends the tool and its points
        viewDispatch.mouseMove(Qt.point(100, 100), false)
        cancel.triggered()
        menu.close()
        compare(viewDispatch.currentOperation, "select")
        compare(viewDispatch.cachePointsCount(), 0)
    }

    // Draws with the view dispatcher's mouse slots, at world points.
    function clickWorld(x, y) {
        var p = drawingView.worldToScreen(Qt.point(x, y))
        viewDispatch.mouseMove(p, false)
        viewDispatch.mousePress(p, Qt.LeftButton)
        viewDispatch.mouseRelease(p)
    }
    function chooseFromMenu(name) {
        var view = findChild(win.contentItem, "mainView")
        var menu = view.contextMenuItem()
        view.openContextMenu(20, 20)
        var item = entry(menu, name)
        verify(item && item.visible, name)
        item.triggered()
        menu.close()
        return item
    }

    // The sense chosen in the menu is the sense of the shape drawn: a quarter
    // arc counter-clockwise, three quarters clockwise.
    function test_contextMenuTurns_data() {
        return [
            { tag: "clockwise", entry: "contextClockwise", cw: true, box: [0, -40, 20, 20] },
            { tag: "counter-clockwise", entry: "contextCounterClockwise", cw: false, box: [10, -30, 10, 10] },
        ]
    }
    function test_contextMenuTurns(data) {
        openSmallDrawing()
        viewDispatch.cw = !data.cw
        topItem("tool_drawArc").clicked()
        var item = chooseFromMenu(data.entry)
        compare(viewDispatch.cw, data.cw)
        verify(item.checked)
        // chosen again, it stays chosen
        chooseFromMenu(data.entry)
        compare(viewDispatch.cw, data.cw)
        verify(item.checked)
        clickWorld(10, -30)
        clickWorld(20, -30)
        clickWorld(10, -20)
        compare(actionDispatch.undoText, "drawArc")
        compareBox(actionDispatch.getSelectedBox(), data.box)
        actionDispatch.undo()
        viewDispatch.cw = false
    }

    // A polyline segment drawn after "圆弧" bends, after "直线" it stays straight.
    function test_contextMenuSegments_data() {
        return [
            { tag: "arc", entry: "contextArcSegment", arc: true, height: 10 },
            { tag: "straight", entry: "contextStraight", arc: false, height: 0 },
        ]
    }
    function test_contextMenuSegments(data) {
        openSmallDrawing()
        viewDispatch.arc = !data.arc
        topItem("tool_drawPolyline").clicked()
        chooseFromMenu(data.entry)
        compare(viewDispatch.arc, data.arc)
        clickWorld(10, -30)
        clickWorld(30, -30)
        // the frame the window draws, which shapes the arc segment
        windowProbe.paintsNear(viewDispatch, Qt.point(0, 0), 0)
        chooseFromMenu("contextFinishPolyline")
        compare(actionDispatch.undoText, "drawPolyline")
        var box = actionDispatch.getSelectedBox()
        near(box.width, 20, "width")
        near(box.height, data.height, "height")
        actionDispatch.undo()
        viewDispatch.arc = false
    }

    // The star's number of points from the menu.
    function test_contextMenuStarPoints() {
        topItem("tool_drawStar").clicked()
        viewDispatch.currentOperation = "drawStar"
        chooseFromMenu("contextStar3")
        compare(viewDispatch.starEdgeConunt, 3)
        chooseFromMenu("contextStar10")
        compare(viewDispatch.starEdgeConunt, 10)
        viewDispatch.starEdgeConunt = 5
        actionDispatch.reset()
    }

    // "定位到此位置" is offered while the snap marker shows and sends the head
    // to the mouse itself, not to the marked point.
    function test_contextMenuMoveHere() {
        openSmallDrawing()
        var view = findChild(win.contentItem, "mainView")
        var menu = view.contextMenuItem()
        windowProbe.clearHeadMoves()
        // 2 pixels beside the circle's centre: the centre is marked
        var c = drawingView.worldToScreen(Qt.point(50, 50))
        var mouseAt = Qt.point(c.x + 2, c.y + 1)
        viewDispatch.mouseMove(mouseAt, false)
        windowProbe.paintsNear(viewDispatch, mouseAt, 0)
        verify(actionDispatch.canMoveToThis)
        view.openContextMenu(mouseAt.x, mouseAt.y)
        var item = entry(menu, "contextMoveHere")
        verify(item.visible)
        item.triggered()
        menu.close()
        compare(windowProbe.headMoves.length, 1)
        var w = drawingView.screenToWorld(mouseAt)
        near(windowProbe.headMoves[0].x, w.x, "x")
        near(windowProbe.headMoves[0].y, w.y, "y")
        verify(Math.abs(w.x - 50) > 1e-3)
        // away from every snap point it is not offered
        var away = drawingView.worldToScreen(Qt.point(10, 20))
        viewDispatch.mouseMove(away, false)
        windowProbe.paintsNear(viewDispatch, away, 0)
        verify(!actionDispatch.canMoveToThis)
        view.openContextMenu(away.x, away.y)
        verify(!entry(menu, "contextMoveHere").visible)
        menu.close()
        windowProbe.clearHeadMoves()
    }

    function test_contextMenuRefused_data() {
        return [
            { tag: "read-only view", readOnly: true },
            { tag: "breakpoint locating", locating: true },
        ]
    }
    function test_contextMenuRefused(data) {
        var view = findChild(win.contentItem, "mainView")
        viewDispatch.readOnlyView = !!data.readOnly
        userSetting.isBreakPointLocating = !!data.locating
        verify(!view.contextMenuAllowed())
        viewDispatch.readOnlyView = false
        userSetting.isBreakPointLocating = false
        verify(view.contextMenuAllowed())
    }

    // Esc (the dispatcher's reset) ends a polyline: two clicked vertices make
    // an entity, one is dropped; the cache empties either way.
    function test_polylineEndsOnReset_data() {
        return [
            { tag: "one vertex dropped", clicks: 1, made: false },
            { tag: "two vertices drawn", clicks: 2, made: true },
            { tag: "three vertices drawn", clicks: 3, made: true },
        ]
    }
    function test_polylineEndsOnReset(data) {
        openSmallDrawing()
        viewDispatch.currentOperation = "drawPolyline"
        for (var i = 0; i < data.clicks; ++i) {
            var p = Qt.point(100 + 40 * i, 100 + 10 * i)
            viewDispatch.mouseMove(p, false)
            viewDispatch.mousePress(p, Qt.LeftButton)
            viewDispatch.mouseRelease(p)
        }
        compare(viewDispatch.cachePointsCount(), 2 + 2 * data.clicks)
        infos.clear()
        actionDispatch.reset()
        compare(viewDispatch.cachePointsCount(), 0)
        compare(actionDispatch.canUndo, data.made)
        if (data.made) {
            compare(actionDispatch.undoText, "drawPolyline")
            compare(viewDispatch.currentOperation, "select")
            actionDispatch.undo()
        } else {
            compare(viewDispatch.currentOperation, "drawPolyline")
            compare(infos.signalArguments[infos.count - 1][0], "取消")
        }
        viewDispatch.currentOperation = "select"
    }
    SignalSpy {
        id: infos
        target: drawingView
        signalName: "notifyDrawInfo"
    }

    // ---- the right panel ----
    function rightItem(name) {
        var item = findChild(findChild(win.contentItem, "mainRight"), name)
        verify(item, name)
        return item
    }

    // The panel lists layers 1 to 16, each with its parameters, show and
    // freeze controls; the mark layer and the layers past 16 are not listed.
    // The rows are made as they scroll into sight.
    function test_layerRows() {
        verify(actionDispatch.layerColor.length > 17)
        var right = findChild(win.contentItem, "mainRight")
        var list = rightItem("layerList")
        compare(list.count, 16)
        list.positionViewAtBeginning()
        verify(rightItem("layerButton1").visible)
        tryVerify(function() { return findChild(right, "layerButton16") === null }, 2000,
                  "a row out of sight was made")
        for (var i = 1; i <= 16; ++i) {
            list.positionViewAtIndex(i - 1, ListView.Contain)
            verify(rightItem("layerButton" + i).visible, "layer " + i)
            verify(rightItem("layerParams" + i).visible, "layer " + i)
            verify(rightItem("layerVisible" + i).visible, "layer " + i)
            verify(rightItem("layerFrozen" + i).visible, "layer " + i)
            compare(rightItem("layerButton" + i).text, "图层 " + i)
            compare(rightItem("layerVisible" + i).checked, actionDispatch.layerVisible[i] !== false)
        }
        // a row made anew shows the layer's state
        var keep = actionDispatch.layerFrozen[16]
        right.toggleLayer("layerFrozen", 16, !keep)
        list.positionViewAtBeginning()
        tryVerify(function() { return findChild(right, "layerFrozen16") === null }, 2000)
        list.positionViewAtEnd()
        compare(rightItem("layerFrozen16").checked, !keep)
        right.toggleLayer("layerFrozen", 16, keep)
        compare(rightItem("layerFrozen16").checked, keep)
        list.positionViewAtBeginning()
        verify(findChild(right, "layerButton0") === null)
        verify(findChild(right, "layerButton17") === null)
    }

    function test_layerButtons() {
        openSmallDrawing()
        var button = rightItem("layerButton4")
        verify(!button.enabled)
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 2)
        verify(button.enabled)
        // Not while the cutter is paused.
        cutter.cuttingMode = CuttingModeType.BreakPointPause
        verify(!button.enabled)
        cutter.cuttingMode = CuttingModeType.Idle
        verify(button.enabled)
        button.clicked()
        compare(actionDispatch.undoText, "setLayerIndex")
        compare(actionDispatch.countByLayerIndex()[4], 2)
        actionDispatch.undo()
        verify(!actionDispatch.canUndo)
    }

    function test_cutButtons_data() {
        return [
            { tag: "no cut", name: "cutOffButton", cut: false },
            { tag: "cut", name: "cutOnButton", cut: true },
        ]
    }
    function test_cutButtons(data) {
        openSmallDrawing()
        actionDispatch.selectAll()
        tryCompare(drawingView, "selectedCount", 2)
        rightItem(data.name).clicked()
        compare(actionDispatch.canUndo, true)
        while (actionDispatch.canUndo)
            actionDispatch.undo()
    }

    function test_layerFlags_data() {
        return [
            { tag: "hide layer 3", list: "layerVisible", box: "layerVisible3", index: 3, value: false },
            { tag: "freeze layer 5", list: "layerFrozen", box: "layerFrozen5", index: 5, value: true },
        ]
    }
    function test_layerFlags(data) {
        openSmallDrawing()
        var box = rightItem(data.box)
        compare(box.checked, !data.value)
        box.toggle()
        box.toggled()
        compare(actionDispatch[data.list][data.index], data.value)
        // Only the one entry changed.
        compare(actionDispatch[data.list][data.index + 1], !data.value)
        box.toggle()
        box.toggled()
        compare(actionDispatch[data.list][data.index], !data.value)
    }

    function test_cutDoneSlider() {
        openSmallDrawing()
        var slider = rightItem("cutDoneSlider")
        tryCompare(slider, "to", 2)
        slider.value = 1
        slider.moved()
        actionDispatch.selectCutted()
        tryCompare(drawingView, "selectedCount", 1)
        slider.value = 0
        slider.moved()
        actionDispatch.reset()
        actionDispatch.selectCutted()
        tryCompare(drawingView, "selectedCount", 0)
    }
}
