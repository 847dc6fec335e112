import QtQuick 2.15

// The double-platform production started by the operator's click, in the
// program's own main window on a machine with two exchange platforms under
// one head (platform B's drive on motor 7): homing from the 回零 menu, the
// head over the sheets as the floating work origin, then "启动(自动)" of
// the console 双Y轴控制台. Each platform goes to its load point and waits for
// its loading input, which is raised at the card (its input test mode); both
// then go to their work points, take the head in turn, cut their own job
// file and go to their unload points; there the console's "停止" ends the
// production. Every step is told in the run log as "DOUBLE <step> ..."; a
// step that does not come within its time ends the run with
// "DOUBLE gave up <step>".
Item {
    id: driver
    property var win: null
    property var consoleWin: null
    property string step: "window"
    property double stepSince: Date.now()
    property double connectedAt: 0
    property int jobs: 0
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
        function onJobEnded(message) {
            driver.jobs += 1
            driver.note("job ended platform " + userSetting.currentPlatformIndex + " [" + message + "]")
        }
    }
    function input(n, high) { motionManager.getResponse("*VGI" + n + "=" + (high ? 1 : 0)) }
    function states() { return userSetting.currentPlatformAState + "," + userSetting.currentPlatformBState }
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            var waited = Date.now() - driver.stepSince
            var limits = { "window": 120000, "homing": 240000, "place": 60000, "start": 30000, "loading": 120000, "cutting": 300000,
                           "stopping": 60000 }
            if (limits[driver.step] !== undefined && waited > limits[driver.step]) {
                driver.note("gave up " + driver.step + " states " + driver.states() + " jobs " + driver.jobs + " "
                            + driver.safeState())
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
                // what follows may run a nested event loop (a file opened
                // for the console): this step is not entered twice
                driver.next("starting")
                cutterDispatch.setFloatCoord()
                // the card's input test mode: its inputs read as set here
                motionManager.getResponse("I1=1")
                for (var n = 1; n <= 4; ++n)
                    driver.input(n, false)
                driver.consoleWin = driver.win.dialog("doublePlatform/DoublePlatFormDialog")
                if (!driver.consoleWin || !driver.consoleWin.visible) {
                    driver.note("no console")
                    driver.quit()
                    return
                }
                driver.shot("11-platforms-before")
                driver.next("start")
            } else if (driver.step === "start") {
                var start = driver.find(driver.consoleWin.contentItem, "startButton")
                if (!start || !start.enabled)
                    return
                driver.note("start " + driver.click("startButton"))
                driver.next("loading")
            } else if (driver.step === "loading") {
                if (driver.states() !== "1,1")
                    return
                driver.note("both at the load point running " + cutter.isRunning + " jobs " + driver.jobs)
                driver.input(1, true)
                driver.input(3, true)
                driver.next("cutting")
            } else if (driver.step === "cutting") {
                if (motionManager.getResponse("laser") !== "0,0" && !driver.sawBoth) {
                    driver.sawBoth = true
                    driver.shot("12-platform-cutting")
                }
                if (driver.states() !== "2,2" || driver.jobs < 2)
                    return
                driver.note("both at the unload point jobs " + driver.jobs)
                driver.shot("13-platforms-cut")
                driver.note("stop " + driver.click("stopButton"))
                driver.next("stopping")
            } else if (driver.step === "stopping") {
                if (userSetting.isDoublePlatformMode || cutter.isRunning)
                    return
                driver.note("ended " + driver.safeState() + " platform mode " + userSetting.isDoublePlatformMode
                            + " jobs " + driver.jobs)
                for (var m = 1; m <= 4; ++m)
                    driver.input(m, false)
                motionManager.getResponse("I1=0")
                driver.next("settle")
            } else if (driver.step === "settle") {
                if (Date.now() - driver.stepSince < 1000)
                    return
                driver.quit()
            }
        }
    }
}
