import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "冷却点": automatic cooling points at the lead-in and at sharp corners.
KWindow {
    id: root
    objectName: "CraftAutoCoolPoint"
    title: qsTr("冷却点")
    width: 300
    height: 190

    onOpenWindow: {
        leadIn.checked = userSetting.isCoolLeadin
        corners.checked = userSetting.isCoolAngle
        angle.text = String(userSetting.coolAngle)
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        KCheckBox { id: leadIn; objectName: "leadIn"; text: qsTr("引入点冷却") }
        KCheckBox { id: corners; objectName: "corners"; text: qsTr("尖角冷却") }
        KTextEdit { id: angle; objectName: "angle"; caption: qsTr("角度"); unit: "°" }
        Row {
            spacing: 8
            KButton {
                objectName: "applyButton"
                text: qsTr("应用")
                onClicked: {
                    userSetting.isCoolLeadin = leadIn.checked
                    userSetting.isCoolAngle = corners.checked
                    userSetting.coolAngle = Number(angle.text)
                    actionDispatch.autoCoolPointSelect(true)
                    root.closeWindow()
                }
            }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
