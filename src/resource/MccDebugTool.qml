import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "调机工具": the service technician's direct access to one motor of the
// card: drive on and off, zeroing, a step jog, the encoder direction check
// and the motor's status lamps.
KWindow {
    id: root
    objectName: "MccDebugTool"
    title: qsTr("调机工具")
    width: 620
    height: 470

    // The selected motor number.
    property int motor: userSetting.xAxisMainMoterNum
    property int direction: 1
    // The status lamps: caption and bit of the motor's status word.
    readonly property var lamps: [
        { text: qsTr("正限位"), bit: 0 }, { text: qsTr("负限位"), bit: 1 }, { text: qsTr("原点"), bit: 12 },
        { text: qsTr("已回零"), bit: 2 }, { text: qsTr("闭环"), bit: 3 }, { text: qsTr("到位"), bit: 4 },
        { text: qsTr("使能"), bit: 5 }, { text: qsTr("报警"), bit: 10 }, { text: qsTr("双驱报警"), bit: 8 }
    ]

    function stateOf(n) {
        var s = motionManager.motorState
        return n >= 0 && n < s.length ? s[n] : 0
    }
    function bitSet(n, bit) {
        return (stateOf(n) & (1 << bit)) !== 0
    }
    function lampColor(on) {
        return on ? "#2ECC40" : "#E03030"
    }
    // A command to the card, also written to the console log.
    function send(text) {
        console.info(text)
        return motionManager.getResponse(text)
    }
    function enableDrive() { send("#" + motor + "J/") }
    function disableDrive() { send("#" + motor + "k") }
    function zero() { send("#" + motor + "hmz") }
    function disableAll() {
        for (var i = 1; i <= 12; ++i)
            send("#" + i + "k")
    }
    function enableAll() { send("a") }
    function stepJog() {
        var d = Number(distance.text)
        if (!isFinite(d))
            return false
        motionManager.moveStep(motor, direction * d)
        sendButton.enabled = false
        sendPause.restart()
        return true
    }
    function detectDirection() {
        var s = Number(detectStep.text)
        if (!isFinite(s))
            return false
        motionManager.testAxisEncoderDir(motor, Math.trunc(s))
        return true
    }

    onOpenWindow: motor = userSetting.xAxisMainMoterNum

    Timer {
        id: sendPause
        interval: 500
        onTriggered: sendButton.enabled = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Row {
            id: axisButtons
            objectName: "axisButtons"
            spacing: 6
            Repeater {
                model: [
                    { name: "xButton", text: qsTr("X轴"), key: "xAxisMainMoterNum", shown: true },
                    { name: "y1Button", text: qsTr("Y1轴"), key: "yAxisMainMoterNum", shown: true },
                    { name: "y2Button", text: qsTr("Y2轴"), key: "yAxisSlaveMoterNum",
                      shown: userSetting.yAxisIsTwoDrive && userSetting.yAxisSlaveMoterNum !== -1 },
                    { name: "zButton", text: qsTr("Z轴"), key: "zAxisMainMoterNum",
                      shown: userSetting.enableGlobleFocus && userSetting.zAxisMainMoterNum !== -1 },
                    { name: "wButton", text: qsTr("W轴"), key: "wAxisMainMoterNum",
                      shown: userSetting.isCutCube && userSetting.wAxisMainMoterNum !== -1 }
                ]
                delegate: KMccDebugButton {
                    objectName: modelData.name
                    text: modelData.text
                    visible: modelData.shown
                    readonly property int number: userSetting[modelData.key]
                    checked: root.motor === number
                    markerOnColor: root.lampColor(root.bitSet(number, 5))
                    markerOffColor: markerOnColor
                    onClicked: root.motor = number
                }
            }
        }

        Row {
            spacing: 20
            Text { objectName: "motorText"; text: qsTr("当前轴号：") + root.motor; font.pixelSize: 12 }
            Text {
                objectName: "encoderText"
                text: qsTr("编码器位置：") + (motionManager.axisEncoderPos[root.motor] !== undefined
                                             ? motionManager.axisEncoderPos[root.motor] : 0)
                font.pixelSize: 12
            }
            Text {
                objectName: "positionText"
                text: qsTr("位置：") + (motionManager.axisPos[root.motor] !== undefined
                                       ? Number(motionManager.axisPos[root.motor]).toFixed(3) : "0.000") + "mm"
                font.pixelSize: 12
            }
        }

        Row {
            spacing: 8
            KButton { objectName: "enableButton"; text: qsTr("开使能"); onClicked: root.enableDrive() }
            KButton { objectName: "disableButton"; text: qsTr("关使能"); onClicked: root.disableDrive() }
            KButton { objectName: "zeroButton"; text: qsTr("清零"); onClicked: root.zero() }
        }

        KGroupBox {
            title: qsTr("脉冲运动测试")
            Layout.fillWidth: true
            Row {
                spacing: 8
                KTextEdit { id: distance; objectName: "distance"; text: "1"; unit: "mm" }
                ButtonGroup { id: directions }
                RadioButton {
                    objectName: "forward"; text: qsTr("正向"); checked: true; font.pixelSize: 12
                    ButtonGroup.group: directions; onToggled: if (checked) root.direction = 1
                }
                RadioButton {
                    objectName: "backward"; text: qsTr("负向"); font.pixelSize: 12
                    ButtonGroup.group: directions; onToggled: if (checked) root.direction = -1
                }
                KButton { id: sendButton; objectName: "sendButton"; text: qsTr("发送"); onClicked: root.stepJog() }
            }
        }

        KGroupBox {
            title: qsTr("自动检测轴号：请将机床运动至行程中间")
            Layout.fillWidth: true
            Row {
                spacing: 8
                KTextEdit { id: detectStep; objectName: "detectStep"; text: "10"; unit: "mm" }
                KButton { objectName: "detectButton"; text: qsTr("自动检测"); onClicked: root.detectDirection() }
            }
        }

        KGroupBox {
            title: qsTr("一键全关/开使能")
            Layout.fillWidth: true
            Row {
                spacing: 8
                KButton { objectName: "disableAllButton"; text: qsTr("一键全关使能"); width: 100; onClicked: root.disableAll() }
                KButton { objectName: "enableAllButton"; text: qsTr("一键全开使能"); width: 100; onClicked: root.enableAll() }
            }
        }

        KGroupBox {
            objectName: "lampGroup"
            title: root.motor + qsTr("轴状态")
            Layout.fillWidth: true
            Flow {
                width: parent.width
                spacing: 10
                Repeater {
                    model: root.lamps
                    delegate: Row {
                        objectName: "lamp" + index
                        spacing: 4
                        readonly property bool lit: root.bitSet(root.motor, modelData.bit)
                        Rectangle {
                            width: 12; height: 12; radius: 6
                            anchors.verticalCenter: parent.verticalCenter
                            color: root.lampColor(parent.lit)
                        }
                        Text { text: modelData.text; font.pixelSize: 12 }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }
        KButton { objectName: "closeButton"; text: qsTr("关闭"); Layout.alignment: Qt.AlignRight; onClicked: root.closeWindow() }
    }
}
