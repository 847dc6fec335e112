import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "补偿": the kerf compensation of the selected contours.
KWindow {
    id: root
    objectName: "CraftOffsetDialog"
    title: qsTr("补偿")
    width: 340
    height: 280

    onOpenWindow: {
        kind.currentIndex = Math.max(0, Math.min(3, userSetting.expandOrReduceType))
        expand.text = String(userSetting.compensateExpand)
        reduce.text = String(userSetting.compensateReduce)
        round.checked = userSetting.isCompensateRound
        genNew.checked = userSetting.isGenNewCompensate
    }
    function store() {
        userSetting.expandOrReduceType = kind.currentIndex
        userSetting.compensateExpand = Number(expand.text)
        userSetting.compensateReduce = Number(reduce.text)
        userSetting.isCompensateRound = round.checked
        userSetting.isGenNewCompensate = genNew.checked
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KComboBox {
            id: kind
            objectName: "kind"
            caption: qsTr("方式：")
            model: [qsTr("全部内缩"), qsTr("全部外扩"), qsTr("内模内缩，外模外扩"), qsTr("外模内缩，内模外扩")]
        }
        KTextEdit { id: expand; objectName: "expand"; caption: qsTr("外扩："); unit: "mm" }
        KTextEdit { id: reduce; objectName: "reduce"; caption: qsTr("内缩："); unit: "mm" }
        KCheckBox { id: round; objectName: "round"; text: qsTr("圆角") }
        KCheckBox { id: genNew; objectName: "genNew"; text: qsTr("生成新图形") }
        Row {
            spacing: 8
            KButton { objectName: "applyButton"; text: qsTr("应用"); onClicked: { root.store(); actionDispatch.compensateSelected(true); root.closeWindow() } }
            KButton { objectName: "clearButton"; text: qsTr("清除"); onClicked: { actionDispatch.compensateSelected(false); root.closeWindow() } }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
