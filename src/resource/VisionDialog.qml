import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The camera window: the live picture of the vision view with click-to-move,
// the recognition parameters and light source, the four calibration steps
// and the drawing's marks.
KWindow {
    id: root
    objectName: "VisionDialog"
    title: qsTr("视觉")
    width: 1150
    height: 620

    property int calibrationStep: 0

    // A number field of the vision view: a typed text that is no number is
    // refused with a message and the stored value comes back.
    component VisionField: KSettingField {
        target: visionView
        property bool badText: false
        onEdited: badText = !isDecimal(field.text)
        onAccepted: {
            if (badText)
                drawingView.notifyWarning(caption + qsTr("请输入数字"), 1)
            badText = false
        }
    }

    function selectMark(row, x, y, realX, realY) {
        markModel.currentIndex = row
        markSelection.text = qsTr("选中mark\n理论点:(") + round3(x) + "," + round3(y) + ")"
                + qsTr("\n实际点:(") + round3(realX) + "," + round3(realY) + ")"
    }

    function round3(v) { return Math.round(Number(v) * 1000) / 1000 }
    function doubleInterp() { return userSetting.enableDoubleInterp && userSetting.isDoubleInterpMode }

    // "相机到切割头" (sign -1) and "切割头到相机" (sign 1).
    function moveByOffset(sign) {
        if (doubleInterp()) {
            var second = visionView.currentPlatform !== 0
            var yMotor = second ? userSetting.yPlatformAxisMainMoterNum : userSetting.yAxisMainMoterNum
            motionManager.moveStep(userSetting.xAxisMainMoterNum, sign * (second ? visionView.offsetX2 : visionView.offsetX))
            motionManager.moveStep(yMotor, sign * (second ? visionView.offsetY2 : visionView.offsetY))
            return
        }
        motionManager.moveToXY(motionManager.currentX + sign * visionView.offsetX,
                               motionManager.currentY + sign * visionView.offsetY)
    }
    // "计算像素比": the distance from the relative zero along the axis that
    // moved between 0.2 and 200 mm gives the ratio; otherwise nothing changes.
    function computePixelRatio() {
        var zero = userSetting.currentRelativeZero
        var dx = Math.abs(motionManager.currentX - zero.x)
        var dy = Math.abs(motionManager.currentY - zero.y)
        if (dx > 0.2 && dx < 200)
            visionView.pixelsPerMM = round3(visionView.imgWidth / dx)
        else if (dy > 0.2 && dy < 200)
            visionView.pixelsPerMM = round3(visionView.imgHeight / dy)
        pixelRatio.load()
    }
    // "计算" of a camera's offset: the relative zero minus the head position.
    function computeOffset(xKey, yKey) {
        var zero = userSetting.currentRelativeZero
        visionView[xKey] = round3(zero.x - motionManager.currentX)
        visionView[yKey] = round3(zero.y - motionManager.currentY)
    }

    onOpenWindow: {
        console.info(qsTr("相机光源开"))
        visionView.spotOn()
    }
    onVisibleChanged: markModelEnable()
    function markModelEnable() {
        markModel.isEnable = root.visible && tabs.currentIndex === 1
        if (root.visible && tabs.currentIndex === 2)
            markModel.refresh()
    }

    Timer {
        interval: 200
        repeat: true
        running: root.visible
        onTriggered: {
            visionView.update()
            if (markModel.isEnable)
                drawingView.notifyUpdate()
        }
    }
    Connections {
        target: actionDispatch
        function onNotifyCloseVisionDialog() { root.close() }
        // The list follows the drawing's marks while it shows.
        function onIndexChanged() {
            if (root.visible && tabs.currentIndex === 2)
                markModel.refresh()
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 5
        spacing: 5

        // ---- tab pages ---------------------------------------------------------------------
        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: 380
            TabBar {
                id: tabs
                objectName: "visionTabs"
                Layout.fillWidth: true
                onCurrentIndexChanged: root.markModelEnable()
                TabButton { text: qsTr("识别参数") }
                TabButton { text: qsTr("相机标定") }
                TabButton { text: qsTr("mark数据") }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex

                // ---- recognition ----
                Flickable {
                    objectName: "recognitionPage"
                    clip: true
                    contentHeight: recognition.implicitHeight
                    ColumnLayout {
                        id: recognition
                        width: parent.width
                        KGroupBox {
                            title: qsTr("识别参数")
                            Layout.fillWidth: true
                            ColumnLayout {
                                Flow {
                                    Layout.preferredWidth: 350
                                    spacing: 4
                                    Repeater {
                                        model: [qsTr("圆"), qsTr("十字"), qsTr("模型"), qsTr("图像中心"), qsTr("直线"), qsTr("手动识别")]
                                        RadioButton {
                                            objectName: "type" + index
                                            text: modelData
                                            checked: visionView.typeIndex === index
                                            onClicked: visionView.typeIndex = index
                                        }
                                    }
                                }
                                KCheckBox {
                                    objectName: "threePointCheck"
                                    visible: visionView.typeIndex === 3
                                    text: qsTr("使用三点定位")
                                    checked: visionView.threePointLocate
                                    onClicked: visionView.threePointLocate = checked
                                }
                                Row {
                                    visible: visionView.typeIndex === 2
                                    spacing: 6
                                    Rectangle {
                                        id: modelPreview
                                        objectName: "modelPreview"
                                        width: 150; height: 150; color: "black"
                                        Component.onCompleted: {
                                            if (typeof contourView !== "undefined" && contourView) {
                                                contourView.parent = modelPreview
                                                contourView.anchors.fill = modelPreview
                                            }
                                        }
                                    }
                                    Column {
                                        spacing: 4
                                        ComboBox {
                                            objectName: "modelList"
                                            width: 140
                                            model: contourView.contourNames
                                            currentIndex: model ? model.indexOf(contourView.currentName) : -1
                                            onActivated: {
                                                contourView.currentName = textAt(index)
                                                contourView.update()
                                            }
                                        }
                                        KButton {
                                            objectName: "removeModelButton"
                                            text: qsTr("删除")
                                            onClicked: contourView.removeModel(contourView.currentName)
                                        }
                                        KButton {
                                            objectName: "createModelButton"
                                            text: qsTr("创建模型")
                                            enabled: !(cutter && cutter.isRunning)
                                            onClicked: visionView.genModel()
                                        }
                                    }
                                }
                                VisionField { id: diameterField; objectName: "diameterField"; visible: visionView.typeIndex === 0; caption: qsTr("直径"); key: "diameter"; unit: "mm" }
                                VisionField { id: crossField; objectName: "crossSizeField"; visible: visionView.typeIndex === 1; caption: qsTr("长度"); key: "crossSize"; unit: "mm" }
                                VisionField { id: lineField; objectName: "lineWidthField"; visible: visionView.typeIndex === 1; caption: qsTr("线宽"); key: "lineWidth"; unit: "mm" }
                                KButton {
                                    objectName: "genNormalButton"
                                    visible: visionView.typeIndex <= 1
                                    text: qsTr("导出为模型")
                                    onClicked: visionView.genNormal()
                                }
                                RowLayout {
                                    visible: visionView.typeIndex <= 2
                                    Label { text: qsTr("容差") }
                                    Slider { objectName: "toleranceSlider"; from: 1; to: 100; value: visionView.tolerance; onMoved: visionView.tolerance = value }
                                    Label { text: Math.round(visionView.tolerance) + "%" }
                                }
                                RowLayout {
                                    Label { text: qsTr("曝光") }
                                    Slider {
                                        objectName: "exposureSlider"; from: 0; to: 1
                                        value: Math.min(1, Math.max(0, visionView.exposure))
                                        onMoved: { visionView.exposure = value; visionView.setExposure(value) }
                                    }
                                    Label { text: Math.round(Math.min(1, Math.max(0, visionView.exposure)) * 100) + "%" }
                                }
                                RowLayout {
                                    Label { text: qsTr("伽马") }
                                    Slider { objectName: "gammaSlider"; from: 0.1; to: 10; value: visionView.gamma; onMoved: visionView.gamma = value }
                                    Label { text: Math.round(visionView.gamma * 10) + "%" }
                                }
                                RowLayout {
                                    Label { text: qsTr("横") }
                                    Slider { objectName: "rangeWSlider"; from: 0.1; to: 1; value: visionView.rangeW; onMoved: visionView.rangeW = value }
                                    Label { text: Math.round(visionView.rangeW * 100) + "%" }
                                }
                                RowLayout {
                                    Label { text: qsTr("竖") }
                                    Slider { objectName: "rangeHSlider"; from: 0.1; to: 1; value: visionView.rangeH; onMoved: visionView.rangeH = value }
                                    Label { text: Math.round(visionView.rangeH * 100) + "%" }
                                }
                                KButton {
                                    objectName: "bindButton"
                                    text: qsTr("绑定到图形")
                                    onClicked: {
                                        if (actionDispatch.messageBox(qsTr("是否绑定当前模版到图形? "), "Varnex", 0))
                                            actionDispatch.bindEntityVisionModel()
                                        else
                                            console.info(qsTr("用户取消了绑定当前模版到图形"))
                                    }
                                }
                                VisionField { objectName: "exposureRatioField"; caption: qsTr("曝光上限系数"); key: "exposureRatio" }
                                KCheckBox {
                                    objectName: "failedToManualCheck"
                                    text: qsTr("失败后切换到手动识别")
                                    enabled: visionView.typeIndex !== 5
                                    checked: visionView.isFailedAutoChangeType
                                    onClicked: visionView.isFailedAutoChangeType = checked
                                }
                                VisionField { objectName: "repeatField"; caption: qsTr("失败重复次数"); key: "visionFaildRepeatCnt"; ranged: true; minValue: 1; maxValue: 50 }
                                KCheckBox {
                                    objectName: "useAngleCheck"
                                    text: qsTr("是否补偿角度")
                                    checked: visionView.isUseAngle
                                    onClicked: visionView.isUseAngle = checked
                                }
                            }
                        }
                        KGroupBox {
                            title: qsTr("光源")
                            Layout.fillWidth: true
                            RowLayout {
                                Label { text: qsTr("亮度") }
                                Slider {
                                    objectName: "lightSlider"
                                    from: 0; to: 100; stepSize: 1
                                    value: visionView.spotDutyForce
                                    onMoved: {
                                        visionView.spotFreqForce = 5000
                                        visionView.setSpotDuty(value)
                                    }
                                }
                                Label { text: Math.round(visionView.spotDutyForce) + "%" }
                                KButton {
                                    objectName: "lightButton"
                                    text: visionView.isSpotOn ? qsTr("关光源") : qsTr("开光源")
                                    onClicked: visionView.isSpotOn ? visionView.spotOff() : visionView.spotOn()
                                }
                            }
                        }
                    }
                }

                // ---- calibration ----
                Flickable {
                    objectName: "calibrationPage"
                    clip: true
                    contentHeight: calibration.implicitHeight
                    ColumnLayout {
                        id: calibration
                        width: parent.width
                        Flow {
                            Layout.fillWidth: true
                            spacing: 4
                            Repeater {
                                model: [qsTr("第一步: 设置分辨率"), qsTr("第二步: 设置相机方向"), qsTr("第三步: 设置像素比"), qsTr("第四步: 设置偏移量")]
                                KButton {
                                    objectName: "step" + index
                                    text: modelData
                                    implicitWidth: 170
                                    fontColor: root.calibrationStep === index ? "white" : "black"
                                    background: Rectangle {
                                        radius: 3
                                        border.color: "#C9C9C9"
                                        color: root.calibrationStep === index ? "lightblue" : "white"
                                    }
                                    onClicked: root.calibrationStep = index
                                }
                            }
                        }
                        KGroupBox {
                            visible: root.calibrationStep === 0
                            title: qsTr("设置分辨率")
                            Layout.fillWidth: true
                            ColumnLayout {
                                VisionField { objectName: "imgWidthField"; caption: qsTr("宽"); key: "imgWidth"; unit: "pix" }
                                VisionField { objectName: "imgHeightField"; caption: qsTr("高"); key: "imgHeight"; unit: "pix" }
                                Label { color: "red"; text: qsTr("注意:重新设置分辨率之后必须\n\n重启软件生效\n\n修改分辨率可能会导致图像变形\n\n影响识别,谨慎修改!") }
                            }
                        }
                        KGroupBox {
                            visible: root.calibrationStep === 1
                            title: qsTr("Z轴")
                            Layout.fillWidth: true
                            ColumnLayout {
                                VisionField { id: focusField; objectName: "focusHeightField"; caption: qsTr("清晰位置"); key: "focusHeight"; unit: "mm" }
                                Row {
                                    spacing: 6
                                    KButton {
                                        objectName: "focusHereButton"
                                        text: qsTr("当前位置为清晰")
                                        implicitWidth: 110
                                        onClicked: {
                                            if (!actionDispatch.messageBox(qsTr("是否确定当前位置为清晰位"), qsTr("是否确定"), 0))
                                                return
                                            if (userSetting.visionConfigClearnessPosType === 0)
                                                visionView.focusHeight = heightController.currentHeight
                                            else if (userSetting.visionConfigClearnessPosType === 1)
                                                visionView.focusHeight = motionManager.currentZ
                                            focusField.load()
                                        }
                                    }
                                    KButton {
                                        objectName: "moveToFocusButton"
                                        text: qsTr("移到清晰位置")
                                        implicitWidth: 110
                                        onClicked: {
                                            if (userSetting.visionConfigClearnessPosType === 0)
                                                heightController.moveTo(visionView.focusHeight, 100)
                                            else if (userSetting.visionConfigClearnessPosType === 1) {
                                                motionManager.setAxisJogSpeed(motionManager.getZAxisNum(), userSetting.commonValue)
                                                motionManager.moveSoftLimitTo(motionManager.getZAxisNum(), visionView.focusHeight)
                                            }
                                        }
                                    }
                                }
                                Row {
                                    Repeater {
                                        model: 4
                                        RadioButton {
                                            objectName: "cameraNo" + index
                                            text: qsTr("相机") + (index + 1)
                                            checked: visionView.cameraNo === index
                                            onClicked: visionView.cameraNo = index
                                        }
                                    }
                                }
                                Repeater {
                                    model: 4
                                    ColumnLayout {
                                        readonly property string suffix: index === 0 ? "" : String(index + 1)
                                        visible: visionView.cameraNo === index
                                        KCheckBox {
                                            text: qsTr("水平镜像")
                                            checked: visionView["mirrorX" + suffix]
                                            onClicked: visionView["mirrorX" + suffix] = checked
                                        }
                                        KCheckBox {
                                            text: qsTr("垂直镜像")
                                            checked: visionView["mirrorY" + suffix]
                                            onClicked: visionView["mirrorY" + suffix] = checked
                                        }
                                        VisionField { objectName: "angleField" + index; caption: qsTr("旋转"); key: "angle" + suffix; unit: "°" }
                                    }
                                }
                            }
                        }
                        KGroupBox {
                            visible: root.calibrationStep === 2
                            title: qsTr("像素比")
                            Layout.fillWidth: true
                            ColumnLayout {
                                VisionField { id: pixelRatio; objectName: "pixelsPerMMField"; caption: qsTr("比值"); key: "pixelsPerMM"; unit: "pix/mm" }
                                KButton { objectName: "pixelRatioButton"; text: qsTr("计算像素比"); implicitWidth: 100; onClicked: root.computePixelRatio() }
                            }
                        }
                        ColumnLayout {
                            visible: root.calibrationStep === 3
                            KGroupBox {
                                title: qsTr("标记")
                                Layout.fillWidth: true
                                ColumnLayout {
                                    RowLayout {
                                        Label { text: qsTr("类型") }
                                        ComboBox {
                                            objectName: "cutLogTypeList"
                                            model: [qsTr("十字")]
                                            currentIndex: visionView.cutLogType
                                            onActivated: visionView.cutLogType = index
                                        }
                                    }
                                    VisionField { objectName: "cutEntityLengthField"; caption: qsTr("十字") + qsTr("长度"); key: "cutEntityLength"; unit: "mm" }
                                    KButton {
                                        objectName: "genVisionLogButton"
                                        text: qsTr("生成") + qsTr("十字") + qsTr("定位")
                                        implicitWidth: 110
                                        onClicked: actionDispatch.genVisionLog(motionManager.currentX, motionManager.currentY, visionView.cutEntityLength)
                                    }
                                    Row {
                                        spacing: 6
                                        KButton {
                                            objectName: "zeroHereButton"
                                            text: qsTr("当前位置为零点")
                                            implicitWidth: 110
                                            onClicked: actionDispatch.setRelativeZeroDocked(Qt.point(motionManager.currentX, motionManager.currentY))
                                        }
                                        KButton {
                                            objectName: "dockCrossButton"
                                            text: qsTr("停靠在十字中心")
                                            implicitWidth: 110
                                            onClicked: actionDispatch.setRelativeDocked(5)
                                        }
                                    }
                                }
                            }
                            Repeater {
                                model: [{ caption: qsTr("矫正相机1"), x: "offsetX", y: "offsetY", cx: "X1", cy: "Y1" },
                                        { caption: qsTr("矫正相机2"), x: "offsetX2", y: "offsetY2", cx: "X1", cy: "Y2" },
                                        { caption: qsTr("矫正相机3"), x: "offsetX3", y: "offsetY3", cx: "X2", cy: "Y1" },
                                        { caption: qsTr("矫正相机4"), x: "offsetX4", y: "offsetY4", cx: "X2", cy: "Y2" }]
                                KGroupBox {
                                    visible: visionView.cameraNo === index
                                    title: modelData.caption
                                    Layout.fillWidth: true
                                    ColumnLayout {
                                        VisionField { id: offX; objectName: "offsetXField" + index; caption: modelData.cx; key: modelData.x; unit: "mm" }
                                        VisionField { id: offY; objectName: "offsetYField" + index; caption: modelData.cy; key: modelData.y; unit: "mm" }
                                        Row {
                                            spacing: 6
                                            KButton {
                                                objectName: "computeOffsetButton" + index
                                                text: qsTr("计算")
                                                onClicked: { root.computeOffset(modelData.x, modelData.y); offX.load(); offY.load() }
                                            }
                                            KButton {
                                                objectName: "cameraToZeroButton" + index
                                                text: qsTr("相机移到零点")
                                                implicitWidth: 100
                                                onClicked: motionManager.moveToXY(userSetting.currentRelativeZero.x - visionView[modelData.x],
                                                                                  userSetting.currentRelativeZero.y - visionView[modelData.y])
                                            }
                                            KButton {
                                                objectName: "cameraIsZeroButton" + index
                                                text: qsTr("相机为零点")
                                                implicitWidth: 100
                                                onClicked: actionDispatch.setRelativeZeroDocked(Qt.point(visionView[modelData.x] + motionManager.currentX,
                                                                                                         visionView[modelData.y] + motionManager.currentY))
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // ---- marks ----
                Flickable {
                    objectName: "marksPage"
                    clip: true
                    contentHeight: marks.implicitHeight
                    ColumnLayout {
                        id: marks
                        width: parent.width
                        KGroupBox {
                            title: qsTr("延时")
                            Layout.fillWidth: true
                            VisionField { objectName: "visionDelayField"; caption: qsTr("识别延时"); key: "visionDelay"; unit: "ms" }
                        }
                        KGroupBox {
                            title: qsTr("mark列表")
                            Layout.fillWidth: true
                            ColumnLayout {
                                ListView {
                                    id: markList
                                    objectName: "markList"
                                    Layout.preferredWidth: 350
                                    Layout.preferredHeight: 200
                                    clip: true
                                    spacing: 2
                                    model: markModel
                                    // A group header, or a mark with its number, its expected
                                    // (t) and measured (r) points and its two buttons.
                                    delegate: Item {
                                        id: markItem
                                        width: markList.width
                                        height: isGroup ? 24 : 34
                                        readonly property int row: index
                                        Rectangle {
                                            objectName: "markGroupRow" + markItem.row
                                            visible: isGroup
                                            anchors.fill: parent
                                            color: "lightgray"
                                            Text { anchors.verticalCenter: parent.verticalCenter; x: 6; text: qsTr("第%1组").arg(order) }
                                        }
                                        Row {
                                            objectName: "markRow" + markItem.row
                                            visible: !isGroup
                                            spacing: 6
                                            anchors.verticalCenter: parent.verticalCenter
                                            Rectangle {
                                                objectName: "markBadge" + markItem.row
                                                width: 26; height: 26; radius: 13
                                                anchors.verticalCenter: parent.verticalCenter
                                                color: markModel.currentIndex === markItem.row ? "green" : "white"
                                                border.color: "gray"
                                                Text { anchors.centerIn: parent; text: order }
                                                MouseArea {
                                                    anchors.fill: parent
                                                    onClicked: root.selectMark(markItem.row, xPos, yPos, realX, realY)
                                                }
                                            }
                                            KButton {
                                                objectName: "markMoveButton" + markItem.row
                                                text: qsTr("移到")
                                                implicitWidth: 50
                                                anchors.verticalCenter: parent.verticalCenter
                                                onClicked: {
                                                    root.selectMark(markItem.row, xPos, yPos, realX, realY)
                                                    motionManager.moveToXY(realX - visionView.offsetX, realY - visionView.offsetY)
                                                }
                                            }
                                            KButton {
                                                objectName: "markIdentifyButton" + markItem.row
                                                text: qsTr("识别")
                                                implicitWidth: 50
                                                visible: markModel.currentIndex === markItem.row
                                                anchors.verticalCenter: parent.verticalCenter
                                                onClicked: markResult.text = cutter.markOncePoint(markItem.row)
                                            }
                                            Column {
                                                anchors.verticalCenter: parent.verticalCenter
                                                Text { text: "t:(" + root.round3(xPos) + "," + root.round3(yPos) + ")" }
                                                Text { objectName: "markReal" + markItem.row; text: "r:(" + root.round3(realX) + "," + root.round3(realY) + ")" }
                                            }
                                        }
                                    }
                                }
                                Text { objectName: "markSelection"; id: markSelection; text: "" }
                                Text { objectName: "markResult"; id: markResult; text: "" }
                            }
                        }
                        KGroupBox {
                            title: qsTr("涨缩误差设置")
                            Layout.fillWidth: true
                            KSettingField {
                                objectName: "allowScaleField"
                                caption: qsTr("误差"); unit: "%"
                                owner: root
                                spec: ({ slot: "visionAllowScale" })
                            }
                        }
                        KGroupBox {
                            title: qsTr("偏移误差设置")
                            Layout.fillWidth: true
                            KSettingField { objectName: "maxErrorField"; caption: qsTr("允许最大误差"); key: "maxAllowableError"; unit: "mm" }
                        }
                    }
                }
            }
        }

        // ---- picture ---------------------------------------------------------------------------
        ColumnLayout {
            Layout.fillHeight: true
            Layout.fillWidth: true
            RowLayout {
                KButton { objectName: "saveSetupButton"; text: qsTr("保存参数"); onClicked: visionView.saveSetup() }
                KButton { objectName: "reconnectButton"; text: qsTr("相机重连"); onClicked: visionView.reconnect() }
                ComboBox {
                    objectName: "cameraList"
                    Layout.preferredWidth: 200
                    model: visionView.cameraName
                    currentIndex: visionView.cameraIndex
                    onActivated: visionView.cameraIndex = index
                }
                KButton {
                    objectName: "testFileButton"
                    text: qsTr("虚拟相机")
                    onClicked: visionView.openTestFile()
                }
            }
            Rectangle {
                id: frame
                objectName: "imageFrame"
                Layout.preferredWidth: 750
                Layout.preferredHeight: 750 * 0.75
                color: "gray"
                clip: true
                Component.onCompleted: {
                    visionView.parent = frame
                    visionView.anchors.fill = frame
                    visionView.fillColor = "transparent"
                    visionView.fitAll()
                }
                Grid {
                    anchors.fill: parent
                    columns: 2
                    Repeater {
                        model: 4
                        MouseArea {
                            width: frame.width / 2
                            height: frame.height / 2
                            onDoubleClicked: {
                                if (visionView.cameraName.length > index)
                                    visionView.cameraIndex = index
                            }
                        }
                    }
                }
                MouseArea {
                    id: viewMouse
                    objectName: "viewMouse"
                    anchors.fill: parent
                    enabled: !visionView.showAllCamera
                    acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
                    property point last
                    onDoubleClicked: visionView.fitAll()
                    onPressed: {
                        last = Qt.point(mouse.x, mouse.y)
                        if (mouse.button === Qt.RightButton)
                            contextMenu.popup(mouse.x, mouse.y)
                        else if (mouse.button === Qt.LeftButton && visionView.canMove)
                            visionView.clickToMove(Qt.point(mouse.x, mouse.y))
                    }
                    onPositionChanged: {
                        if (mouse.buttons & Qt.MiddleButton) {
                            visionView.pan(Qt.point(mouse.x - last.x, mouse.y - last.y))
                            last = Qt.point(mouse.x, mouse.y)
                        }
                    }
                    onWheel: {
                        if (wheel.angleDelta.y < 0)
                            visionView.zoomOut(Qt.point(wheel.x, wheel.y))
                        else
                            visionView.zoomIn(Qt.point(wheel.x, wheel.y))
                    }
                }
                Repeater {
                    model: 3
                    Rectangle {
                        id: handle
                        objectName: "treePointHandle" + index
                        visible: visionView.typeIndex === 3 && visionView.threePointLocate
                        readonly property point at: visionView.worldToScreen(visionView.treePointAt(index))
                        width: drag.containsMouse ? 10 : 8
                        height: width
                        radius: width / 2
                        color: drag.containsMouse ? "blue" : "red"
                        x: at.x - width / 2
                        y: at.y - height / 2
                        MouseArea {
                            id: drag
                            anchors.fill: parent
                            hoverEnabled: true
                            onPositionChanged: {
                                if (!(mouse.buttons & Qt.LeftButton))
                                    return
                                var p = mapToItem(frame, mouse.x, mouse.y)
                                var w = visionView.screenToWorld(Qt.point(p.x, p.y))
                                visionView.setTreePoint(index, w.x, w.y)
                            }
                        }
                    }
                }
                Column {
                    visible: actionDispatch.isHandVisioning
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    Text { color: "blue"; text: qsTr("请点击图形精准位置手动识别，并点击继续 ") }
                    KButton {
                        objectName: "continueButton"
                        text: qsTr("继续")
                        onClicked: {
                            if ((userSetting.isEnableDoublePlace && userSetting.isDoublePlatformMode) || root.doubleInterp())
                                userSetting.doublePlatformIsContinueVision = true
                            else
                                cutterDispatch.cut()
                        }
                    }
                }
                Menu {
                    id: contextMenu
                    objectName: "visionContextMenu"
                    MenuItem {
                        text: qsTr("三点定位")
                        visible: visionView.typeIndex === 3 && visionView.threePointLocate
                        height: visible ? implicitHeight : 0
                        objectName: "threePointMenuItem"
                        onTriggered: visionView.treePointCircleLocate(viewMouse.last.x, viewMouse.last.y)
                    }
                    MenuItem { text: qsTr("点击图像移动平台"); checkable: true; checked: visionView.canMove; onTriggered: visionView.canMove = checked }
                    MenuItem { text: qsTr("显示刻度尺"); checkable: true; checked: visionView.hasRuler; onTriggered: visionView.hasRuler = checked }
                    MenuItem { text: qsTr("XJog反向"); checkable: true; checked: visionView.canXMoveJogReverse; onTriggered: visionView.canXMoveJogReverse = checked }
                    MenuItem { text: qsTr("YJog反向"); checkable: true; checked: visionView.canYMoveJogReverse; onTriggered: visionView.canYMoveJogReverse = checked }
                    MenuItem { text: qsTr("铺满窗口"); onTriggered: visionView.fitAll() }
                    MenuItem {
                        text: qsTr("保存图片")
                        onTriggered: visionView.saveImage()
                    }
                    MenuItem { text: qsTr("相机到切割头"); onTriggered: root.moveByOffset(-1) }
                    MenuItem { text: qsTr("切割头到相机"); onTriggered: root.moveByOffset(1) }
                }
            }
        }
    }

    // The scale error is shown in percent and stored as a fraction.
    function readValue(spec) { return Number(userSetting.visionAllowScale) * 100 }
    function writeValue(spec, value) {
        if (!isFinite(value))
            return false
        userSetting.visionAllowScale = value / 100
        return true
    }
}
