import QtQuick 2.15

// The operator's common steps through the program's own main window, one
// after the other on a timer: home all, take the head over the sheet as the
// work origin, open a drawing, start the cut, pause it and stop it. Every
// step is told in the run log as "NEWUSER <step> ..."; a step that does not
// come within its time ends the run with "NEWUSER gave up <step>". At the
// end each line of the bottom panel's pages is told as
// "PANEL <page>\t<line>" (as a warning, so the telling adds no line to the
// message page). The test puts the drawing's path in place of @DRAWING@.
Item {
    id: driver
    property var win: null
    property string step: "window"
    property double stepSince: Date.now()
    property double connectedAt: 0
    property string drawing: "@DRAWING@"
    property var startButton: null
    property double pausedAt: 0

    function note(text) { console.info("NEWUSER " + text) }
    function next(name) {
        step = name
        stepSince = Date.now()
    }
    function quit() {
        step = "done"
        var pages = ["messagePane", "warningPane", "drawInfoPane"]
        for (var p = 0; p < pages.length; ++p) {
            var pane = win ? find(win.contentItem, pages[p]) : null
            var lines = pane ? String(pane.text).split("\n") : []
            for (var i = 0; i < lines.length; ++i)
                console.warn("PANEL " + pages[p] + "\t" + lines[i])
        }
        console.warn("PANEL end")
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
    function axisMotors() {
        var motors = [["X", userSetting.xAxisMainMoterNum], ["Y", userSetting.yAxisMainMoterNum]]
        if (userSetting.yAxisIsTwoDrive)
            motors.push(["Y2", userSetting.yAxisSlaveMoterNum])
        return motors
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
            var states = "X " + userSetting.xSearchHomeState + " Y " + userSetting.ySearchHomeState
                       + " Z " + userSetting.zSearchHomeState
            driver.note("homed " + ok + " " + userSetting.isReturnHome + " " + states)
            var motors = driver.axisMotors()
            for (var i = 0; i < motors.length; ++i)
                driver.note("axis " + motors[i][0] + " motor " + motors[i][1] + " homed on the card "
                            + motionManager.getResponse("M" + motors[i][1] + "13"))
            if (!ok) {
                driver.quit()
                return
            }
            // The homed head stands in the corner of the travel; the operator
            // brings it over the sheet and takes that point as the work origin.
            driver.note("to the sheet " + motionManager.moveToXY(-400, -300))
            driver.next("place")
        }
        function onJobEnded(message) {
            if (driver.step !== "cutting" && driver.step !== "paused" && driver.step !== "stopping")
                return
            driver.note("job ended at " + driver.step)
            // a pause ends the run at its break point; the stop still follows
            if (driver.step !== "paused")
                driver.next("settle")
        }
    }
    Timer {
        interval: 100
        repeat: true
        running: true
        onTriggered: {
            var waited = Date.now() - driver.stepSince
            var limits = { "window": 120000, "homing": 150000, "place": 60000, "start": 30000, "cutting": 200000,
                           "paused": 30000, "stopping": 60000, "settle": 20000 }
            if (limits[driver.step] !== undefined && waited > limits[driver.step]) {
                driver.note("gave up " + driver.step + " head " + motionManager.currentX + "," + motionManager.currentY + " running " + cutter.isRunning
                            + " homing " + motionManager.homing)
                driver.quit()
                return
            }
            if (driver.step === "window") {
                if (!driver.win || !motionManager.connectState || !userSetting.isSoftwareInitFinash)
                    return
                // the card's start-up stops every jog once its drives have settled
                if (driver.connectedAt === 0)
                    driver.connectedAt = Date.now()
                if (Date.now() - driver.connectedAt < 5000)
                    return
                var loader = driver.find(driver.win.contentItem, "homeMenuLoader")
                var item = loader ? driver.find(loader.menu(), "menuHomeAll") : null
                if (!item)
                    return
                driver.note("home all, not homed before " + !userSetting.isReturnHome)
                driver.next("homing")
                item.triggered()
            } else if (driver.step === "place") {
                if (Math.abs(motionManager.currentX + 400) > 0.01 || Math.abs(motionManager.currentY + 300) > 0.01)
                    return
                cutterDispatch.setFloatCoord()
                driver.note("work origin " + userSetting.currentRelativeZero.x + "," + userSetting.currentRelativeZero.y)
                driver.next("open")
            } else if (driver.step === "open") {
                // as a file dropped on the window (the same open as the
                // 打开 menu's once its dialog has named the file)
                var dropped = driver.win.dropFile("file://" + driver.drawing)
                var opened = dropped && actionDispatch.currentfileName === driver.drawing
                driver.note("opened " + opened + " " + actionDispatch.currentfileName)
                if (!opened) {
                    driver.quit()
                    return
                }
                driver.next("start")
            } else if (driver.step === "start") {
                if (!driver.startButton)
                    driver.startButton = driver.find(driver.win.contentItem, "startButton")
                if (!driver.startButton || !driver.startButton.enabled || !driver.startButton.visible)
                    return
                driver.note("start, corner precision " + userSetting.cornerCtrlPrecision + " on the PC "
                            + userSetting.upperInterpolartion)
                driver.next("cutting")
                driver.startButton.clicked()
            } else if (driver.step === "cutting") {
                // once the cut runs, the operator pauses it
                var pause = driver.find(driver.win.contentItem, "pauseButton")
                if (!pause || !pause.enabled || !cutter.isRunning)
                    return
                driver.note("pause")
                driver.pausedAt = Date.now()
                driver.next("paused")
                pause.clicked()
            } else if (driver.step === "paused") {
                // a moment paused, then stopped
                if (Date.now() - driver.pausedAt < 2000)
                    return
                var stop = driver.find(driver.win.contentItem, "stopButton")
                if (!stop)
                    return
                driver.note("stop")
                driver.next("stopping")
                stop.clicked()
            } else if (driver.step === "stopping") {
                if (!cutter.isRunning)
                    driver.next("settle")
            } else if (driver.step === "settle") {
                if (cutter.isRunning)
                    return
                if (Date.now() - driver.stepSince < 2000)
                    return
                driver.note("end running " + cutter.isRunning)
                driver.quit()
            }
        }
    }
}
