import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The repeat cut behind "循环加工": how many cycles, the pause between them
// and whether they cut or only run the track. "确定" arms the repeat (and
// starts it at once when so chosen and the machine is idle), "取消循环"
// disarms it.
KWindow {
    id: root
    objectName: "RepeateCutDialog"
    title: qsTr("循环加工 已加工(") + userSetting.remainRepeateCutCount + qsTr("次)")
    width: 340
    height: 300

    function reload() {
        count.load()
        interval.load()
    }
    function accept() {
        if (userSetting.isPressOKToRepeatCut && !cutter.isRunning)
            cutterDispatch.loopCut()
        else
            userSetting.isRepeateCut = true
        closeWindow()
    }
    function cancelRepeat() {
        userSetting.isRepeateCut = false
        closeWindow()
    }

    onOpenWindow: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KSettingField {
            id: count
            objectName: "count"
            caption: qsTr("循环次数")
            unit: qsTr("次")
            key: "repeateCutCount"
            ranged: true
            minValue: 1
            maxValue: 999999999
        }
        // A new cycle count starts the counting again.
        Connections {
            target: userSetting
            function onRepeateCutCountChanged() { userSetting.remainRepeateCutCount = 0 }
        }
        KSettingField {
            id: interval
            objectName: "interval"
            caption: qsTr("循环间隔")
            unit: qsTr("秒")
            key: "repeateCutInterval"
            ranged: true
            minValue: 0
            maxValue: 999
        }
        RowLayout {
            spacing: 10
            Text { text: qsTr("加工模式"); font.pixelSize: 12 }
            RadioButton {
                objectName: "modeCut"
                text: qsTr("正常")
                checked: userSetting.repeateCutMode === 0
                onClicked: userSetting.repeateCutMode = 0
            }
            RadioButton {
                objectName: "modeTrack"
                text: qsTr("空走")
                checked: userSetting.repeateCutMode === 1
                onClicked: userSetting.repeateCutMode = 1
            }
        }
        KCheckBox {
            objectName: "clearCounter"
            text: qsTr("清除之前的加工计数")
            checked: userSetting.isClearRepeateCounter
            onToggled: userSetting.isClearRepeateCounter = checked
        }
        KCheckBox {
            objectName: "okStarts"
            text: qsTr("点确定立即开始加工")
            checked: userSetting.isPressOKToRepeatCut
            onToggled: userSetting.isPressOKToRepeatCut = checked
        }
        Item { Layout.fillHeight: true }
        Row {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.accept() }
            KButton { objectName: "cancelRepeatButton"; text: qsTr("取消循环"); onClicked: root.cancelRepeat() }
        }
    }
}
