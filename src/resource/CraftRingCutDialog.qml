import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "环切": the ring-cut of the selected polylines.
KWindow {
    id: root
    objectName: "CraftRingCutDialog"
    title: qsTr("环切")
    width: 300
    height: 200

    onOpenWindow: {
        length.text = String(userSetting.ringCutLength)
        maxAngle.text = String(userSetting.ringCutMaxAngle)
        noLaser.checked = userSetting.ringCutNoLaser
    }
    function store() {
        userSetting.ringCutLength = Number(length.text)
        userSetting.ringCutMaxAngle = Number(maxAngle.text)
        userSetting.ringCutNoLaser = noLaser.checked
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KTextEdit { id: length; objectName: "length"; caption: qsTr("外延长度"); unit: "mm" }
        KTextEdit { id: maxAngle; objectName: "maxAngle"; caption: qsTr("最大角度"); unit: "°" }
        KCheckBox { id: noLaser; objectName: "noLaser"; text: qsTr("不出光") }
        Row {
            spacing: 8
            KButton { objectName: "applyButton"; text: qsTr("应用"); onClicked: { root.store(); actionDispatch.ringCutSelected(true); root.closeWindow() } }
            KButton { objectName: "clearButton"; text: qsTr("清除"); onClicked: { actionDispatch.ringCutSelected(false); root.closeWindow() } }
        }
    }
}
