import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The motion-card page of the configuration: the card's address with the
// link state, the PC's network adapters (one can be set up for the card),
// and the firmware refresh.
Item {
    id: root
    objectName: "CardSettingPage"
    implicitWidth: 520
    implicitHeight: 420

    property string firmwareText: ""
    property color firmwareColor: "black"

    function refreshNet() {
        actionDispatch.flashNetInfo()
    }
    function setCardNet() {
        if (motionManager.connectState || adapters.currentIndex < 0)
            return false
        actionDispatch.setMccBoardNet(adapters.currentIndex)
        refreshNet()
        return true
    }
    function refreshFirmware() {
        if (!motionManager.connectState) {
            firmwareText = qsTr("板卡尚未连接")
            firmwareColor = "red"
            return
        }
        var ok = motionManager.updateFirmware()
        firmwareText = ok ? qsTr("刷新成功") : qsTr("刷新失败")
        firmwareColor = ok ? "green" : "red"
    }
    function storeAddress() {
        if (ipField.acceptableInput)
            userSetting.mccBoardIP = ipField.text
        else
            ipField.text = userSetting.mccBoardIP
    }

    Component.onCompleted: refreshNet()
    onVisibleChanged: if (visible) refreshNet()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Row {
            spacing: 8
            Text { text: qsTr("板卡ip"); font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
            TextField {
                id: ipField
                objectName: "ipField"
                width: 160
                height: 24
                font.pixelSize: 12
                selectByMouse: true
                text: userSetting.mccBoardIP
                // Four numbers of 0 to 255: nothing else reaches the card library.
                validator: RegularExpressionValidator {
                    regularExpression: /^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)$/
                }
                onEditingFinished: root.storeAddress()
            }
        }
        Text {
            objectName: "linkText"
            text: motionManager.connectState ? qsTr("连接成功") : qsTr("连接失败")
            color: motionManager.connectState ? "green" : "red"
            font.pixelSize: 12
        }

        KGroupBox {
            title: qsTr("网络设置")
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            ColumnLayout {
                anchors.fill: parent
                ListView {
                    id: adapters
                    objectName: "adapters"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: actionDispatch.netInfoList
                    currentIndex: -1
                    delegate: Rectangle {
                        width: adapters.width
                        height: 22
                        color: ListView.isCurrentItem ? "#0078D4" : "transparent"
                        Text {
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            font.pixelSize: 12
                            color: parent.ListView.isCurrentItem ? "white" : "black"
                            elide: Text.ElideRight
                            width: parent.width - 12
                        }
                        MouseArea { anchors.fill: parent; onClicked: adapters.currentIndex = index }
                    }
                }
                Row {
                    spacing: 8
                    KButton { objectName: "refreshButton"; text: qsTr("刷新"); onClicked: root.refreshNet() }
                    KButton {
                        objectName: "setNetButton"
                        text: qsTr("设置该网络为板卡")
                        implicitWidth: Math.max(130, Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding + 4)
                        enabled: !motionManager.connectState && adapters.currentIndex >= 0
                        onClicked: root.setCardNet()
                    }
                }
            }
        }

        Row {
            spacing: 8
            KButton { objectName: "firmwareButton"; text: qsTr("固件刷新"); onClicked: root.refreshFirmware() }
            Text {
                objectName: "firmwareText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.firmwareText
                color: root.firmwareColor
                font.pixelSize: 12
            }
        }
        Item { Layout.fillHeight: true }
    }
}
