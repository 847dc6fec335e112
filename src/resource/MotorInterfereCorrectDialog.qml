import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "干涉测试": the parameters of the motor-interference test, which runs as a
// job of the cutter.
KWindow {
    id: root
    objectName: "MotorInterfereCorrectDialog"
    title: qsTr("干涉测试")
    width: 380
    height: 420

    readonly property bool running: !!(cutter && cutter.isRunning)

    function reload() {
        var fields = [step, stepDelay, startPos, desPos, startOver, endOver, repeat, speed]
        for (var i = 0; i < fields.length; ++i)
            fields[i].load()
        axis.currentIndex = userSetting.motorInterfereCurrentAxis - 1
    }
    function start() {
        if (typeof cutter.motorInterferer === "function")
            cutter.motorInterferer()
        else
            console.info(qsTr("干涉测试不可用"))
    }

    onOpenWindow: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        KGroupBox {
            title: qsTr("干涉矫正")
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 8
                enabled: !root.running
                KComboBox {
                    id: axis
                    objectName: "axis"
                    caption: qsTr("当前调试轴")
                    model: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]
                    currentIndex: userSetting.motorInterfereCurrentAxis - 1
                    onActivated: userSetting.motorInterfereCurrentAxis = index + 1
                }
                KSettingField { id: step; objectName: "step"; caption: qsTr("步长"); unit: "mm"; key: "motorInterfereStep" }
                KSettingField { id: stepDelay; objectName: "stepDelay"; caption: qsTr("单步延时"); unit: "ms"; key: "motorInterfereStepDelayTime" }
                KSettingField { id: startPos; objectName: "startPos"; caption: qsTr("初始位置"); unit: "mm"; key: "motorInterfereStartPos" }
                KSettingField { id: desPos; objectName: "desPos"; caption: qsTr("目标位置"); unit: "mm"; key: "motorInterfereDesPos" }
                KSettingField { id: startOver; objectName: "startOver"; caption: qsTr("起点越程"); unit: "mm"; key: "motorInterfereStartOverDis" }
                KSettingField { id: endOver; objectName: "endOver"; caption: qsTr("终点越程"); unit: "mm"; key: "motorInterfereEndOverDis" }
                KSettingField { id: repeat; objectName: "repeat"; caption: qsTr("重复次数"); unit: qsTr("次"); key: "motorInterfereRepeatTime" }
                KSettingField { id: speed; objectName: "speed"; caption: qsTr("速度"); unit: "mm/s"; key: "motorInterfereSpeed" }
            }
        }
        Item { Layout.fillHeight: true }
        Row {
            spacing: 8
            KButton { objectName: "startButton"; text: qsTr("开始"); enabled: !root.running; onClicked: root.start() }
            KButton { objectName: "stopButton"; text: qsTr("停止"); onClicked: cutterDispatch.stop() }
        }
    }
}
