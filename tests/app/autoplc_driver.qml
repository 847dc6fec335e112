import QtQuick 2.15

// The automation program of two loaded sheets, driven through the program's
// own main window: homing from the 回零 menu, the head over the sheet as the
// floating work origin, the drawing dropped on the window, then program 0
// built in the program list (loop twice: wait for the sheet's input, move X,
// cut the sheet, switch output 7 on) and started with the debug window's
// 调试 button. The sheet's input is raised at the card (its input test mode)
// once the program waits for it. A second run of the same program is
// stopped with the debug window's 停止 while it cuts the first sheet.
// Every step is told in the run log as "AUTOPLC <step> ..."; a step that does
// not come within its time ends the run with "AUTOPLC gave up <step>".
Item {
    id: driver
    property var win: null
    property var debugWindow: null
    property string step: "window"
    property double stepSince: Date.now()
    property double connectedAt: 0
    property double stopAt: 0
    property string drawing: "@DRAWING@"
    property int run: 0

    function note(text) { console.info("AUTOPLC " + text) }
    function next(name) {
        step = name
        stepSince = Date.now()
    }
    function quit() {
        step = "done"
        Qt.quit()
    }
    function find(obj, name) {
        if (!obj)
            return null
        if (obj.objectName === name)
            return obj
        var lists = [obj.data, obj.contentData, obj.item ? [obj.item] : null]
        for (var l = 0; l < lists.length; ++l) {
            var list = lists[l]
            if (!list)
                continue
            for (var i = 0; i < list.length; ++i) {
                var hit = find(list[i], name)
                if (hit)
                    return hit
            }
        }
        return null
    }
    function click(name) {
        var b = find(debugWindow.contentItem, name)
        if (!b || !b.enabled) {
            note("no button " + name + (b ? " (disabled)" : ""))
            return false
        }
        b.clicked()
        return true
    }
    // The sheet's input 1 as the card reads it in its input test mode.
    function sheetInput(high) {
        motionManager.getResponse("*VGI1=" + (high ? 1 : 0))
    }
    function addStep(key, depth, params) {
        autoPlc.add(key)
        var row = autoPlc.rowCount() - 1
        if (params)
            autoPlc.sync(row, JSON.stringify(params))
        for (var d = 0; d < depth; ++d)
            autoPlc.toRight(row)
    }
    function buildProgram() {
        autoPlc.eraseAll()
        addStep("循环", 0, { text: "两张板", time: "2" })
        addStep("等待多个输入", 1, { waitInputs: "[1]", waitAlwaysHighs: "[true]" })
        addStep("单轴运动", 1, { axisNum: "0", postion: String(Math.round(motionManager.currentX - 10)),
                                 speed: "100", acc: "50" })
        addStep("切割X1Y1", 1, { isDoVision: "0" })
        addStep("输出口控制", 1, { number: "7", isOn: "1" })
        note("program " + autoPlc.rowCount() + " steps")
    }
    function outputOn(n) { return (motionManager.getOutputState() & (1 << n)) !== 0 }
    function safeState() {
        return "laser " + motionManager.getResponse("laser") + " laser-on " + laserDevice.isLaserOn
                + " gas-on " + airDevice.isAirOn + " running " + cutter.isRunning
    }

    Component.onCompleted: {
        var c = Qt.createComponent("qrc:/main.qml")
        win = c.createObject(null)
        if (!win)
            note("no window " + c.errorString())
    }
    Connections {
        target: cutter
        function onHomingEnded(ok) {
            if (driver.step !== "homing")
                return
            driver.note("homed " + ok)
            if (!ok) {
                driver.quit()
                return
            }
            driver.note("to the sheet " + motionManager.moveToXY(-400, -300))
            driver.next("place")
        }
        function onJobEnded(message) {
            driver.note("job ended run " + driver.run + " [" + message + "]")
        }
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            var waited = Date.now() - driver.stepSince
            var limits = { "window": 120000, "homing": 150000, "place": 60000, "wait": 60000, "running": 240000,
                           "cutting": 120000, "stopping": 30000, "settle": 30000 }
            if (limits[driver.step] !== undefined && waited > limits[driver.step]) {
                driver.note("gave up " + driver.step + " run " + driver.run + " step ["
                            + autoPlc.currentDoActionName + "] " + driver.safeState())
                autoPlc.dbgIsStop = true
                driver.quit()
                return
            }
            if (driver.step === "window") {
                if (!driver.win || !motionManager.connectState || !userSetting.isSoftwareInitFinash)
                    return
                if (driver.connectedAt === 0)
                    driver.connectedAt = Date.now()
                if (Date.now() - driver.connectedAt < 5000)
                    return
                var loader = driver.find(driver.win.contentItem, "homeMenuLoader")
                var item = loader ? driver.find(loader.menu(), "menuHomeAll") : null
                if (!item)
                    return
                driver.next("homing")
                item.triggered()
            } else if (driver.step === "place") {
                if (Math.abs(motionManager.currentX + 400) > 0.01 || Math.abs(motionManager.currentY + 300) > 0.01)
                    return
                cutterDispatch.setFloatCoord()
                var dropped = driver.win.dropFile("file://" + driver.drawing)
                driver.note("opened " + (dropped && actionDispatch.currentfileName === driver.drawing))
                driver.debugWindow = driver.win.dialog("autoModePLC/AutoPLCDebugDialog")
                if (!driver.debugWindow) {
                    driver.note("no debug window")
                    driver.quit()
                    return
                }
                driver.debugWindow.show()
                driver.buildProgram()
                motionManager.setOutputPinState(7, false)
                // the card's input test mode: its inputs read as set here
                motionManager.getResponse("I1=1")
                driver.sheetInput(false)
                driver.run = 1
                driver.note("run 1 start " + driver.click("dbgStart"))
                driver.next("wait")
            } else if (driver.step === "wait") {
                // The program waits for the sheet before anything moves.
                if (autoPlc.currentDoActionName !== "等待多个输入")
                    return
                driver.note("waiting run " + driver.run + " running " + cutter.isRunning
                            + " output " + driver.outputOn(7))
                driver.sheetInput(true)
                driver.next(driver.run === 1 ? "running" : "cutting")
            } else if (driver.step === "running") {
                if (autoPlc.dbgIsRunning)
                    return
                driver.note("run 1 ended output " + driver.outputOn(7) + " line " + autoPlc.dbgCurrentIndex
                            + " of " + autoPlc.rowCount())
                driver.note("run 1 end " + driver.safeState())
                // the second run, stopped in the middle of its first cut
                driver.sheetInput(false)
                motionManager.setOutputPinState(7, false)
                driver.run = 2
                driver.note("run 2 start " + driver.click("dbgStart"))
                driver.next("wait")
            } else if (driver.step === "cutting") {
                if (!(cutter.isRunning && motionManager.getResponse("laser") !== "0,0"))
                    return
                driver.stopAt = Date.now()
                driver.note("stop in the cut " + driver.click("dbgStop"))
                driver.next("stopping")
            } else if (driver.step === "stopping") {
                if (autoPlc.dbgIsRunning)
                    return
                driver.note("run 2 ended after the stop, output " + driver.outputOn(7) + " step ["
                            + autoPlc.currentDoActionName + "]")
                driver.next("settle")
            } else if (driver.step === "settle") {
                if (cutter.isRunning)
                    return
                driver.sheetInput(false)
                motionManager.getResponse("I1=0")
                driver.note("run 2 end " + driver.safeState())
                driver.quit()
            }
        }
    }
}
