import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "倒圆角": gives every corner of the selected polylines whose angle lies
// strictly between the two angles a round corner of the radius. The fields
// write the settings the command reads.
KWindow {
    id: root
    objectName: "CraftReverseAngleDialog"
    title: qsTr("倒圆角")
    width: 300
    height: 200

    onOpenWindow: {
        radius.text = String(userSetting.releaseOrReverseAngle)
        minAngle.text = String(userSetting.autoReleaseOrReverseMinAngle)
        maxAngle.text = String(userSetting.autoReleaseOrReverseMaxAngle)
        skipStart.checked = userSetting.startNotAutoReleaseOrReverse
    }
    function apply() {
        userSetting.releaseOrReverseAngle = Number(radius.text)
        userSetting.autoReleaseOrReverseMinAngle = Number(minAngle.text)
        userSetting.autoReleaseOrReverseMaxAngle = Number(maxAngle.text)
        userSetting.startNotAutoReleaseOrReverse = skipStart.checked
        actionDispatch.selectReverseAngle()
        closeWindow()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KTextEdit { id: radius; objectName: "radius"; caption: qsTr("请指定半径："); unit: "mm" }
        KTextEdit { id: minAngle; objectName: "minAngle"; caption: qsTr("最小角度："); unit: "°" }
        KTextEdit { id: maxAngle; objectName: "maxAngle"; caption: qsTr("最大角度："); unit: "°" }
        KCheckBox { id: skipStart; objectName: "skipStart"; text: qsTr("自动倒圆角不做起点") }
        Row {
            spacing: 8
            KButton { objectName: "runButton"; text: qsTr("自动倒圆角"); onClicked: root.apply() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
