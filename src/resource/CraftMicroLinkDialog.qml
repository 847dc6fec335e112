import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "自动微连": micro-joints on the selected contours, by count or by interval.
KWindow {
    id: root
    objectName: "CraftMicroLinkDialog"
    title: qsTr("自动微连")
    width: 340
    height: 300

    onOpenWindow: {
        mode.currentIndex = userSetting.microJointByCountOrInterval ? 0 : 1
        count.text = String(userSetting.microJointCount)
        interval.text = String(userSetting.microJointInterval)
        width_.text = String(userSetting.microJointLength)
        avoid.checked = userSetting.isMicroJointAvoid
        avoidLength.text = String(userSetting.microJointAvoidLength)
        avoidAngle.text = String(userSetting.microJointAvoidAngle)
    }
    function apply() {
        const byCount = mode.currentIndex === 0
        if (!byCount && !(Number(interval.text) > Number(width_.text))) {
            actionDispatch.messageBox(qsTr("微连间隔不得小于微连长度!"), qsTr("自动微连"), 0)
            return
        }
        userSetting.microJointByCountOrInterval = byCount
        userSetting.microJointCount = Number(count.text)
        userSetting.microJointInterval = Number(interval.text)
        userSetting.microJointLength = Number(width_.text)
        userSetting.isMicroJointAvoid = avoid.checked
        userSetting.microJointAvoidLength = Number(avoidLength.text)
        userSetting.microJointAvoidAngle = Number(avoidAngle.text)
        actionDispatch.microJointSelected(true)
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        KComboBox { id: mode; objectName: "mode"; caption: qsTr("方式："); model: [qsTr("数量"), qsTr("间隔")] }
        KTextEdit { id: count; objectName: "count"; caption: qsTr("数量") }
        KTextEdit { id: interval; objectName: "interval"; caption: qsTr("间隔"); unit: "mm" }
        KTextEdit { id: width_; objectName: "width"; caption: qsTr("微连长度"); unit: "mm" }
        KCheckBox { id: avoid; objectName: "avoid"; text: qsTr("拐角避让") }
        KTextEdit { id: avoidLength; objectName: "avoidLength"; caption: qsTr("避让长度"); unit: "mm" }
        KTextEdit { id: avoidAngle; objectName: "avoidAngle"; caption: qsTr("避让角度"); unit: "°" }
        Row {
            spacing: 8
            KButton { objectName: "applyButton"; text: qsTr("应用"); onClicked: root.apply() }
            KButton { objectName: "clearButton"; text: qsTr("清除"); onClicked: { actionDispatch.microJointSelected(false); root.closeWindow() } }
        }
    }
}
