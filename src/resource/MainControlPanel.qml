import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The operator's machine control on the right panel: jog and head buttons,
// the jog options, the device buttons, the processing control and the job's
// clock, progress and counts. Every control calls the manual-control
// dispatcher; its enabled state follows the cutter and the settings.
Column {
    id: root
    objectName: "controlPanel"
    spacing: 4

    readonly property bool running: cutter.isRunning
    readonly property bool aligning: actionDispatch.isHandVisioning
    readonly property bool jogTips: userSetting.visibleJogTips
    readonly property bool productionMode: userSetting.isDoublePlatformMode || userSetting.isDoubleInterpMode
    readonly property bool locating: userSetting.isBreakPointLocating
    readonly property int mode: cutter.cuttingMode
    // The buttons of the four- and three-column grids share the panel's
    // width (wider where the window gives the panel more room).
    readonly property real cell4: Math.max(40, Math.floor((width - 3 * 3) / 4))
    readonly property real cell3: Math.max(40, Math.floor((width - 2 * 3) / 3))

    // "Z标定": the controller's own display program for a "hyd" controller,
    // else the height controller's dialog; then the one-key calibration.
    function calibrateZ() {
        if (heightController.chcType === "hyd") {
            actionDispatch.openCHCProcess()
        } else {
            var dialog = typeof mainWindow !== "undefined" && mainWindow ? mainWindow.dialog("HeightControllerDialog") : null
            if (dialog)
                dialog.openWindow()
        }
        cutter.oneKeyCalibration()
    }

    // The rotary axis goes back to its centre after a return move; only a
    // tube machine has it.
    function wToCentre() {
        if (userSetting.isCutCube)
            motionManager.moveTo(userSetting.wAxisMainMoterNum, userSetting.cutCubeWCenterPosition)
    }

    // While a jog button is held the cutter view follows the head.
    Timer {
        id: jogRefresh
        interval: 50
        repeat: true
        onTriggered: cutterView.notifyUpdate()
    }

    // Where a part shows only on some machines or settings: it is made the
    // first time it is to show (at once when it shows from the start) and
    // kept from then on; hidden while shown is false.
    component ShownLoader: Loader {
        property bool shown: false
        visible: shown
        active: false
        onShownChanged: if (shown) active = true
        Component.onCompleted: if (shown) active = true
    }

    // A press-and-release button: press calls <name>_down, release <name>_up.
    component JogButton: KButton {
        property string slot: ""
        width: 44
        height: 32
        font.pixelSize: 16
        onPressed: {
            jogRefresh.start()
            cutterDispatch[slot + "_down"]()
            userSetting.visibleJogTips = true
        }
        onReleased: release()
        onCanceled: release()
        function release() {
            cutterDispatch[slot + "_up"]()
            jogRefresh.stop()
            if (!userSetting.toZeroPointing)
                userSetting.visibleJogTips = false
        }
    }

    Row {
        spacing: 6
        Text { id: manualTitle; text: qsTr("手动控制"); font.pixelSize: 13; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        // The work coordinate system: the floating one or workpiece systems 1 to 12.
        KButton {
            id: csButton
            objectName: "coordSystemButton"
            // as wide as its text needs, within the panel
            width: Math.max(110, Math.min(implicitWidth, root.width - manualTitle.width - 6))
            readonly property var names: [qsTr(" 浮动坐标系")].concat(
                [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12].map(function (i) { return qsTr(" 工件坐标系") + i }))
            text: names[Math.max(0, Math.min(12, userSetting.csType))]
            fontColor: userSetting.csType === 0 ? "red" : "black"
            enabled: !root.running && !root.aligning && !root.jogTips
            onClicked: csMenuLoader.popup(csButton, 0, csButton.height)
            KLazyMenu {
                id: csMenuLoader
                objectName: "coordSystemMenuLoader"
                KMenu {
                    id: csMenu
                    objectName: "coordSystemMenu"
                    KMenuItem {
                        objectName: "setZeroHereItem"
                        text: qsTr(" 设置当前位置为零点")
                        enabled: userSetting.csType !== 0
                        onTriggered: {
                            if (actionDispatch.messageBox(qsTr("确定将当前位置设置为[工件坐标系") + userSetting.csType + qsTr("]零点?"),
                                                          "Varnex", 0))
                                actionDispatch.setRelativeZeroDocked(Qt.point(motionManager.currentX, motionManager.currentY))
                        }
                    }
                    Repeater {
                        model: csButton.names
                        KMenuItem {
                            objectName: "coordSystemItem" + index
                            text: modelData
                            onTriggered: {
                                if (index === 0)
                                    cutterDispatch.setFloatCoord()
                                else
                                    cutterDispatch.setMachineCoord(index)
                            }
                        }
                    }
                }
            }
        }
    }
    Row {
        spacing: 6
        enabled: !root.running && !root.aligning
        Grid {
            columns: 3
            spacing: 2
            Item { width: 44; height: 32 }
            JogButton { objectName: "jogUp"; slot: "up"; text: "↑" }
            Item { width: 44; height: 32 }
            JogButton { objectName: "jogLeft"; slot: "left"; text: "←" }
            KButton {
                objectName: "previewButton"
                width: 44
                height: 32
                text: qsTr("预览")
                enabled: drawingView.entitiesCount > 0
                onClicked: drawingView.fitAll()
            }
            JogButton { objectName: "jogRight"; slot: "right"; text: "→" }
            Item { width: 44; height: 32 }
            JogButton { objectName: "jogDown"; slot: "down"; text: "↓" }
            Item { width: 44; height: 32 }
        }
        Column {
            spacing: 2
            JogButton { objectName: "chcUp"; slot: "chcUp"; text: "▲"; width: 56 }
            JogButton { objectName: "chcDown"; slot: "chcDown"; text: "▼"; width: 56 }
        }
        Column {
            spacing: 2
            KCheckBox {
                objectName: "jogStepCheck"
                text: qsTr("步进")
                height: 22
                checked: userSetting.isJogStep_Checked
                onToggled: userSetting.isJogStep_Checked = checked
            }
            Row {
                spacing: 2
                TextField {
                    objectName: "stepValueField"
                    width: 50
                    height: 22
                    font.pixelSize: 11
                    enabled: userSetting.isJogStep_Checked
                    text: userSetting.stepValue
                    validator: DoubleValidator { bottom: 0; top: 999; notation: DoubleValidator.StandardNotation }
                    onEditingFinished: {
                        var v = Number(text)
                        if (isFinite(v) && v > 0 && v <= 999)
                            userSetting.stepValue = v
                        text = userSetting.stepValue
                    }
                }
                Text { text: "mm"; font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
            }
            KCheckBox {
                objectName: "jogFastCheck"
                text: qsTr("快速")
                height: 22
                checked: userSetting.isJogFast_Checked
                onToggled: userSetting.isJogFast_Checked = checked
            }
            // The jog speed of the chosen kind, in the speed unit of the settings.
            TextField {
                objectName: "jogSpeedField"
                width: 50
                height: 22
                font.pixelSize: 11
                readonly property real stored: userSetting.isJogFast_Checked ? userSetting.fastValue : userSetting.commonValue
                function shown() { return Number(actionDispatch.unitSpeedTranslate(stored, false).toFixed(3)) }
                text: shown()
                onEditingFinished: {
                    var v = Number(text)
                    // A normal jog faster than 999 is refused.
                    if (text !== "" && isFinite(v) && v > 0 && (userSetting.isJogFast_Checked || v <= 999)) {
                        var core = actionDispatch.unitSpeedTranslate(v, true)
                        if (userSetting.isJogFast_Checked)
                            userSetting.fastValue = core
                        else
                            userSetting.commonValue = core
                    }
                    text = shown()
                }
            }
        }
        ShownLoader {
            shown: userSetting.isCutCube
            sourceComponent: Column {
                spacing: 2
                JogButton { objectName: "rotateCcw"; slot: "rotateUp"; text: "↺"; ToolTip.text: userSetting.cwBtnToolTip; ToolTip.visible: hovered && userSetting.cwBtnToolTip !== "" }
                JogButton { objectName: "rotateCw"; slot: "rotateDown"; text: "↻"; ToolTip.text: userSetting.ccwBtnToolTip; ToolTip.visible: hovered && userSetting.ccwBtnToolTip !== "" }
            }
        }
    }
    // The height controller's home key, held while pressed, and the one-key
    // capacitance calibration with the controller's panel open.
    Row {
        spacing: 6
        enabled: !root.running && !root.aligning
        KButton {
            objectName: "zHomeButton"
            width: Math.max(70, implicitWidth)
            text: qsTr("Z回原")
            enabled: !root.running
            onPressed: heightController.sendKeyState(19, false)
            onReleased: heightController.sendKeyState(19, true)
            onCanceled: heightController.sendKeyState(19, true)
        }
        KButton {
            objectName: "zCalibrateButton"
            width: Math.max(70, implicitWidth)
            text: qsTr("Z标定")
            enabled: !root.running
            onClicked: root.calibrateZ()
        }
    }
    Text {
        objectName: "headPosition"
        font.pixelSize: 11
        text: "X " + motionManager.currentX.toFixed(3) + "   Y " + motionManager.currentY.toFixed(3)
    }

    // The focus axis, where the machine has one.
    ShownLoader {
        objectName: "focusRow"
        shown: userSetting.enableGlobleFocus
        sourceComponent: Row {
            spacing: 2
            Text {
                objectName: "focusText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 11
                text: qsTr("焦点位置：") + motionManager.currentZ.toFixed(2) + qsTr("毫米")
            }
            KButton {
                objectName: "focusSetButton"; width: 26; text: ">"; enabled: !root.running
                onClicked: { focusInput.text = Math.round(motionManager.currentZ); focusPopup.open() }
            }
            KButton {
                objectName: "focusMinusButton"; width: 26; text: "-"; enabled: !root.running
                onPressed: cutterDispatch.zUp_down()
                onReleased: cutterDispatch.zUp_up()
                onCanceled: cutterDispatch.zUp_up()
            }
            KButton {
                objectName: "focusPlusButton"; width: 26; text: "+"; enabled: !root.running
                onPressed: cutterDispatch.zDown_down()
                onReleased: cutterDispatch.zDown_up()
                onCanceled: cutterDispatch.zDown_up()
            }
            KButton { objectName: "focusHomeButton"; width: 26; text: "O"; enabled: !root.running; onClicked: cutterDispatch.zSearchHome() }
            KButton {
                objectName: "focusStopButton"; width: 26; text: "X"; enabled: !root.running
                onClicked: motionManager.stopMoving(userSetting.zAxisMainMoterNum)
            }
            Popup {
                id: focusPopup
                objectName: "focusPopup"
                modal: true
                Row {
                    spacing: 4
                    TextField {
                        id: focusInput
                        objectName: "focusInput"
                        width: 70
                        validator: DoubleValidator { notation: DoubleValidator.StandardNotation }
                    }
                    KButton {
                        objectName: "focusConfirmButton"
                        text: qsTr("确定")
                        onClicked: {
                            var v = Number(focusInput.text)
                            if (focusInput.text !== "" && isFinite(v)) {
                                userSetting.zShowValue = v
                                cutterDispatch.setZ_dowm()
                            }
                            focusPopup.close()
                        }
                    }
                }
            }
        }
    }

    // Tube cutting: the rotary axis' centre position.
    ShownLoader {
        objectName: "tubeRow"
        shown: userSetting.isCutCube
        sourceComponent: Row {
            spacing: 3
            enabled: !root.running
            Text {
                objectName: "tubeCentreText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 11
                text: qsTr("寻中轴位置：") + motionManager.currentW.toFixed(2)
            }
            KButton {
                objectName: "tubeStoreButton"; width: 56; text: qsTr("记寻中")
                onClicked: userSetting.cutCubeWCenterPosition = Math.round(motionManager.currentW * 100) / 100
            }
            KButton {
                objectName: "tubeReturnButton"; width: 56; text: qsTr("返回")
                onClicked: motionManager.moveTo(userSetting.wAxisMainMoterNum, userSetting.cutCubeWCenterPosition)
            }
        }
    }

    Grid {
        columns: 4
        spacing: 3
        enabled: !root.running && !root.aligning
        KButton {
            objectName: "tagCurrentButton"
            width: root.cell4
            text: qsTr("标记当前")
            enabled: !root.running && !root.jogTips
            onClicked: cutterDispatch.tagCurrent()
        }
        KButton {
            objectName: "retTagButton"
            width: root.cell4
            text: qsTr("返回标记")
            enabled: !root.running && !root.jogTips
            onClicked: {
                cutterDispatch.retTag()
                root.wToCentre()
            }
        }
        KComboBox {
            objectName: "tagSelector"
            width: root.cell4
            maxBoxWidth: width
            compact: true
            enabled: !root.running && !root.jogTips
            model: [qsTr(" 下料位")].concat([1, 2, 3, 4, 5, 6].map(function (i) { return qsTr(" 标记") + i }))
            currentIndex: Math.max(0, Math.min(6, userSetting.tagType))
            onActivated: {
                userSetting.tagType = index
                drawingView.notifyUpdate()
            }
        }
        KButton {
            objectName: "laserGateButton"
            width: root.cell4
            text: qsTr("光闸")
            enabled: !root.running && !laserDevice.isProcessing && !cutter.stepping
            fontColor: laserDevice.laserGate ? "green" : "black"
            onClicked: cutterDispatch.laserGate()
        }
        KButton {
            objectName: "laserRedButton"
            width: root.cell4
            text: qsTr("红光")
            enabled: !root.running && !laserDevice.isProcessing && !cutter.stepping
            fontColor: laserDevice.redLaser ? "green" : "black"
            onClicked: cutterDispatch.laserRed()
        }
        KButton {
            objectName: "laserButton"
            width: root.cell4
            text: qsTr("激光")
            enabled: !root.running && !laserDevice.isProcessing && !cutter.stepping && !cutter.goHomeDisableJog
            fontColor: laserDevice.isLaserOn ? "green" : "black"
            onPressed: cutterDispatch.laser_down()
            onReleased: cutterDispatch.laser_up()
            onCanceled: cutterDispatch.laser_up()
        }
        KButton {
            objectName: "followButton"
            width: root.cell4
            text: qsTr("跟随")
            visible: userSetting.isShow_followOn
            enabled: !root.running && !root.jogTips && !cutter.stepping
            fontColor: (heightController.CuttingInPlaceSignal & 1) ? "green" : "black"
            onClicked: cutterDispatch.follow()
        }
        KButton {
            objectName: "airButton"
            width: root.cell4
            text: qsTr("吹气")
            enabled: !root.running && !cutter.stepping
            fontColor: airDevice.isAirOn ? "green" : "black"
            onClicked: cutterDispatch.air()
        }
        KButton {
            objectName: "preciseLightButton"
            width: root.cell4
            text: qsTr("精准出光")
            enabled: !root.running && !root.jogTips
            onClicked: cutterDispatch.preciseOnLight()
        }
    }
    Row {
        spacing: 3
        Text { text: qsTr("精准出光"); font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            objectName: "preciseTimeField"
            width: 60
            height: 22
            font.pixelSize: 11
            text: userSetting.preciseTime
            inputMethodHints: Qt.ImhDigitsOnly
            // Only a whole number of 1 to 10000 ms is taken; anything else
            // brings the last time back.
            onEditingFinished: {
                var v = Number(text)
                if (/^[0-9]+$/.test(text) && v > 0 && v <= 10000)
                    userSetting.preciseTime = v
                text = userSetting.preciseTime
            }
        }
        Text { text: "ms"; font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
    }

    Text { text: qsTr("加工控制"); font.pixelSize: 13; font.bold: true }
    Grid {
        columns: 3
        spacing: 3
        KButton {
            objectName: "startButton"
            width: root.cell3
            text: (root.locating || root.aligning ? qsTr("继续") : qsTr("开始"))
                  + (userSetting.isChangeEntitysReSort ? "" : " *")
            enabled: root.productionMode ? userSetting.autoModeIsPaused
                                         : (!root.running && !userSetting.toZeroPointing && !cutter.stepping)
            onClicked: {
                userSetting.lockCraft = true
                cutterDispatch.cut()
            }
        }
        KButton {
            objectName: "pauseButton"
            width: root.cell3
            text: qsTr("暂停")
            enabled: root.running
                     && (root.mode === CuttingModeType.Cut || root.mode === CuttingModeType.BreakPointCut
                         || root.mode === CuttingModeType.NoPunchBreakPointCut)
                     && !(userSetting.isRepeateCut && userSetting.repeateCutMode === 1)
                     && !(root.productionMode && userSetting.isVisioning)
            onClicked: {
                cutterDispatch.pause()
                userSetting.lockCraft = true
            }
        }
        KButton {
            objectName: "stopButton"
            width: root.cell3
            text: qsTr("停止")
            onClicked: {
                cutterDispatch.stop()
                userSetting.lockCraft = false
            }
        }
        KButton {
            objectName: "runBorderButton"
            width: root.cell3
            text: qsTr("走边框")
            visible: !root.locating
            enabled: !root.running && !root.aligning && !root.jogTips && !cutter.stepping
            onClicked: cutterDispatch.runBorder()
        }
        KButton {
            objectName: "simulateButton"
            width: root.cell3
            text: qsTr("模拟")
            visible: !root.locating
            enabled: !root.running && !root.aligning && !root.jogTips && !cutter.stepping
            onClicked: cutterDispatch.simulate()
        }
        KButton {
            objectName: "runTrackButton"
            width: root.cell3
            text: qsTr("空走")
            enabled: !root.running && !root.aligning && !root.jogTips && !cutter.stepping && !cutter.isPaused
            onClicked: cutterDispatch.runTrack()
        }
        KButton {
            objectName: "breakPointLocateButton"
            width: root.cell3
            text: qsTr("断点定位")
            enabled: userSetting.isAllowBreakPointCut && !userSetting.toZeroPointing
            onClicked: cutterDispatch.breakPointLocate()
        }
        KButton {
            objectName: "breakPointContinueButton"
            width: root.cell3
            text: qsTr("断点继续")
            enabled: userSetting.isAllowBreakPointCut && !userSetting.toZeroPointing
            onClicked: cutterDispatch.breakPointContinue()
        }
        KButton {
            objectName: "returnZeroButton"
            width: root.cell3
            text: qsTr("回零")
            enabled: !root.running && !root.aligning && !userSetting.toZeroPointing && !cutter.stepping
            onClicked: {
                cutterDispatch.returnZeroPoint()
                root.wToCentre()
            }
        }
        KButton {
            objectName: "loopCutButton"
            width: root.cell3
            text: qsTr("循环加工")
            onClicked: {
                if (cutter.stepping)
                    cutterDispatch.stopCurrentStepAxis()
                if (typeof mainWindow !== "undefined" && mainWindow.dialog) {
                    var d = mainWindow.dialog("RepeateCutDialog")
                    if (d)
                        d.openWindow()
                }
            }
        }
        KButton {
            objectName: "backButton"
            width: root.cell3
            text: qsTr("回退")
            enabled: root.locating && !root.running && !root.aligning && !cutter.stepping
            onClicked: cutterDispatch.back()
        }
        KButton {
            objectName: "frontButton"
            width: root.cell3
            text: qsTr("前进")
            enabled: root.locating && !root.running && !root.aligning && !cutter.stepping
            onClicked: cutterDispatch.front()
        }
        KButton {
            objectName: "noPunchContinueButton"
            width: root.cell3
            text: qsTr(" 不穿孔快速继续")
            visible: root.locating
            enabled: !root.running && !root.aligning
            onClicked: cutterDispatch.noPunchFastContinue()
        }
    }

    Text {
        objectName: "cutTimeText"
        font.pixelSize: 12
        text: qsTr("加工时间：") + cutter.showWorkCutTime
    }
    ProgressBar {
        objectName: "cutProgress"
        width: parent.width - 8
        from: 0
        to: 1
        value: cutter.cuttingProgress
    }
    Text {
        objectName: "cutCountText"
        font.pixelSize: 12
        text: qsTr("计划加工件数：") + cutter.planCutCount + "   " + qsTr("计算加工件数：") + cutter.currentCutCount
        // A click opens the production-count page, after the root password.
        MouseArea {
            objectName: "cutCountArea"
            anchors.fill: parent
            onClicked: userSetting.askRootPassword(function() {
                if (typeof mainWindow !== "undefined" && mainWindow.dialog) {
                    var d = mainWindow.dialog("doublePlatform/ProductionCountDialog")
                    if (d)
                        d.openWindow()
                }
            })
        }
    }

    // Options of the next job.
    Column {
        objectName: "jobOptions"
        spacing: 2
        enabled: !root.running && !root.aligning
        ShownLoader {
            shown: userSetting.isShow_autoReturnOrigin
            sourceComponent: Row {
                spacing: 4
                KCheckBox {
                    id: autoReturnCheck
                    objectName: "autoReturnCheck"
                    text: qsTr("加工后自动返回")
                    height: 22
                    checked: userSetting.cutAfterAutoReturned
                    onToggled: userSetting.cutAfterAutoReturned = checked
                }
                KComboBox {
                    objectName: "autoReturnTarget"
                    // beside its check box, within the panel
                    maxBoxWidth: Math.max(boxWidth, root.width - autoReturnCheck.width - parent.spacing)
                    enabled: userSetting.cutAfterAutoReturned
                    model: [qsTr(" 下料位"), qsTr(" 零点"), qsTr(" 起点"), qsTr(" 终点"), qsTr(" 原点")].concat(
                               [1, 2, 3, 4, 5, 6].map(function (i) { return qsTr(" 标记") + i }))
                    currentIndex: Math.max(0, Math.min(10, userSetting.retType))
                    onActivated: {
                        userSetting.retType = index
                        userSetting.paramTagType = index - 4
                    }
                }
            }
        }
        KCheckBox {
            objectName: "onlySelectedCheck"
            text: qsTr("只加工选择的图形")
            height: 22
            checked: userSetting.onlyCutSelected
            onToggled: userSetting.onlyCutSelected = checked
        }
        KCheckBox {
            objectName: "softLimitCheck"
            text: qsTr("启用软限位保护")
            height: 22
            visible: userSetting.isShow_softwareLimitation
            checked: userSetting.softwareLimitation
            onToggled: {
                var question = checked ? qsTr("您确定要启用软限位保护嘛?")
                                       : qsTr("关闭软限位保护将增加机械撞机的风险,您确定要关闭嘛?")
                if (actionDispatch.messageBox(question, "Varnex", 0))
                    userSetting.softwareLimitation = checked
                checked = Qt.binding(function () { return userSetting.softwareLimitation })
            }
        }
        KCheckBox {
            objectName: "visionOnlyCheck"
            text: qsTr("只视觉定位不切割")
            height: 22
            visible: userSetting.isEnableVision
            checked: userSetting.isOnlyDoVisionNotCut
            onToggled: userSetting.isOnlyDoVisionNotCut = checked
        }
        ShownLoader {
            shown: userSetting.isCutCube && userSetting.isEnableCubeAndSheetIntegrated
            sourceComponent: Row {
                spacing: 4
                enabled: !root.locating
                Text { text: qsTr("板管一体："); font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
                KCheckBox {
                    objectName: "cubeCutCheck"
                    text: qsTr("切管")
                    height: 22
                    checked: userSetting.cubeAndSheetIntegratedIndex === 0
                    onToggled: { userSetting.cubeAndSheetIntegratedIndex = 0; checked = Qt.binding(function () { return userSetting.cubeAndSheetIntegratedIndex === 0 }) }
                }
                KCheckBox {
                    objectName: "sheetCutCheck"
                    text: qsTr("切板")
                    height: 22
                    checked: userSetting.cubeAndSheetIntegratedIndex === 1
                    onToggled: { userSetting.cubeAndSheetIntegratedIndex = 1; checked = Qt.binding(function () { return userSetting.cubeAndSheetIntegratedIndex === 1 }) }
                }
            }
        }
        Row {
            spacing: 3
            Text { text: qsTr("前进/回退距离："); font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
            TextField {
                objectName: "frontBackLengthField"
                width: 60
                height: 22
                font.pixelSize: 11
                text: userSetting.frontBackStepLength
                onEditingFinished: {
                    var v = Number(text)
                    if (text !== "" && isFinite(v) && v >= 0.01 && v <= 500)
                        userSetting.frontBackStepLength = v
                    text = userSetting.frontBackStepLength
                }
            }
            Text { text: "mm"; font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            spacing: 3
            Text { text: qsTr("前进/回退速度："); font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
            TextField {
                objectName: "frontBackSpeedField"
                width: 60
                height: 22
                font.pixelSize: 11
                function shown() { return Number(actionDispatch.unitSpeedTranslate(userSetting.frontBackSpeed, false).toFixed(3)) }
                text: shown()
                onEditingFinished: {
                    var v = Number(text)
                    if (text !== "" && isFinite(v) && v > 0 && v <= 3000)
                        userSetting.frontBackSpeed = actionDispatch.unitSpeedTranslate(v, true)
                    text = shown()
                }
            }
        }
    }
}
