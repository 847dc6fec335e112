import QtQuick 2.15

// The double-interpolation production started by the operator's click, in
// the program's own main window on a machine with two gantries over two
// platforms: homing from the 回零 menu, the head over platform A as the
// floating work origin, one drawing dropped on each platform's document,
// program A "切割X1Y1" and program B "切割X2Y2" entered, then "启动(自动)"
// of the console 双Y轴控制台. Both heads cut together; the run is stopped
// with the console's "停止" once both have ended, or part way in the second
// run. Every step is told in the run log as "DOUBLE <step> ..."; a step that
// does not come within its time ends the run with "DOUBLE gave up <step>".
Item {
    id: driver
    property var win: null
    property var consoleWin: null
    property string step: "window"
    property double stepSince: Date.now()
    property double connectedAt: 0
    property string drawingA: "@DRAWING_A@"
    property string drawingB: "@DRAWING_B@"
    property string shots: "@SHOTS@"
    property bool sawBoth: false
    property int run: 0

    function note(text) { console.info("DOUBLE " + text) }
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
        var b = find(driver.consoleWin.contentItem, name)
        if (!b || !b.enabled) {
            note("no button " + name + (b ? " (disabled)" : ""))
            return false
        }
        b.clicked()
        return true
    }
    // a picture of the screen, taken by the test when it runs on a display
    function shot(name) {
        if (shots !== "")
            note("shot " + name)
    }
    function box() {
        actionDispatch.selectAll()
        var r = actionDispatch.getSelectedBox()
        return r.x.toFixed(3) + "," + r.y.toFixed(3) + "," + r.width.toFixed(3) + "," + r.height.toFixed(3)
    }
    function setProgram(p, key) {
        p.eraseAll()
        p.add(key)
        p.sync(0, JSON.stringify({ isDoVision: "0" }))
    }
    function safeState() {
        return "laser " + motionManager.getResponse("laser") + " running " + cutter.isRunning
                + " mode " + userSetting.isDoubleInterpMode + " readonly " + viewDispatch.readOnlyView
    }

    Component.onCompleted: {
        var c = Qt.createComponent("qrc:/main.qml")
        win = c.createObject(null)
        if (!win) {
            note("no window " + c.errorString())
            return
        }
        win.x = 0
        win.y = 0
        win.width = 1366
        win.height = 768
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
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            var waited = Date.now() - driver.stepSince
            var limits = { "window": 120000, "homing": 240000, "place": 60000, "cutting": 240000,
                           "ending": 120000, "stopping": 60000, "restart": 60000 }
            if (limits[driver.step] !== undefined && waited > limits[driver.step]) {
                driver.note("gave up " + driver.step + " run " + driver.run + " steps [" + autoPlc.currentDoActionName
                            + "][" + autoPlc2.currentDoActionName + "] " + driver.safeState())
                cutter.stop()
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
                // opening the drawings may run a nested event loop: this
                // step is not entered twice
                driver.next("opening")
                cutterDispatch.setFloatCoord()
                driver.note("opened A " + (driver.win.dropFile("file://" + driver.drawingA)
                                             && actionDispatch.currentfileName === driver.drawingA))
                driver.note("box A " + driver.box())
                actionDispatch.switchDocument()
                driver.note("opened B " + (driver.win.dropFile("file://" + driver.drawingB)
                                             && actionDispatch.currentfileName === driver.drawingB))
                driver.note("box B " + driver.box())
                actionDispatch.switchDocument()
                driver.note("back on A " + driver.box())
                driver.setProgram(autoPlc, "切割X1Y1")
                driver.setProgram(autoPlc2, "切割X2Y2")
                driver.note("programs " + autoPlc.rowCount() + " " + autoPlc2.rowCount())
                driver.consoleWin = driver.win.dialog("doublePlatform/DoubleInterpDialog")
                if (!driver.consoleWin || !driver.consoleWin.visible) {
                    driver.note("no console")
                    driver.quit()
                    return
                }
                driver.shot("01-before")
                driver.run = 1
                driver.note("run 1 start " + driver.click("startButton"))
                driver.next("cutting")
            } else if (driver.step === "cutting") {
                var laser = motionManager.getResponse("laser")
                if (laser === "1,1" && !driver.sawBoth) {
                    driver.sawBoth = true
                    driver.note("both heads cut run " + driver.run)
                    driver.shot(driver.run === 1 ? "02-both-cutting" : "04-second-run")
                }
                if (driver.run === 2) {
                    if (!driver.sawBoth)
                        return
                    driver.note("stop in the cut " + driver.click("stopButton"))
                    driver.next("stopping")
                    return
                }
                if (userSetting.isDoubleInterpMode || cutter.isRunning)
                    return
                driver.note("run 1 ended " + driver.safeState() + " breakpoint " + userSetting.isAllowBreakPointCut)
                driver.note("end box A " + driver.box())
                driver.shot("03-ended")
                driver.run = 2
                driver.sawBoth = false
                driver.next("restart")
            } else if (driver.step === "restart") {
                // the console's start button follows the run's end through
                // its bindings: the operator presses it once it is enabled
                var start = driver.find(driver.consoleWin.contentItem, "startButton")
                if (!start || !start.enabled)
                    return
                driver.note("run 2 start " + driver.click("startButton"))
                driver.next("cutting")
            } else if (driver.step === "stopping") {
                if (userSetting.isDoubleInterpMode || cutter.isRunning)
                    return
                driver.note("run 2 ended " + driver.safeState() + " breakpoint " + userSetting.isAllowBreakPointCut
                            + " can " + cutter.canBreakPoint)
                driver.shot("05-stopped")
                driver.next("settle")
            } else if (driver.step === "settle") {
                if (Date.now() - driver.stepSince < 1000)
                    return
                driver.quit()
            }
        }
    }
}
