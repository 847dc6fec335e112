import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The level switch of operator mode: a correct administrator password
// toggles between the operator and the administrator level (the same
// password switches back). The settings object compares it with the stored
// hash. An entry is never taken as the password: while none is stored the
// window only says so (the first one is set on the page "密码设置").
KWindow {
    id: root
    objectName: "LowPasswordDialog"
    title: qsTr("切换到") + qsTr("管理员")
    width: 380
    height: 190

    function ask() {
        field.text = ""
        error.visible = false
        openWindow()
        field.forceActiveFocus()
    }
    function confirm() {
        var ok = userSetting.checkPassword(1, field.text)
        field.text = ""
        if (ok) {
            userSetting.currentAdminMode = userSetting.currentAdminMode === 0 ? 1 : 0
            root.closeWindow()
            return
        }
        error.text = userSetting.hasPassword(1) ? qsTr("密码错误，请重新输入") : qsTr("尚未设置管理员密码")
        error.visible = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8
        Text {
            text: qsTr("请输入密码，将会切换到") + qsTr("管理员")
            font.pixelSize: 12
        }
        RowLayout {
            Text { text: qsTr("密码"); font.pixelSize: 12 }
            TextField {
                id: field
                objectName: "passwordField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                font.pixelSize: 12
                onAccepted: root.confirm()
            }
        }
        Text {
            id: error
            objectName: "passwordError"
            visible: false
            color: "red"
            font.pixelSize: 12
            text: qsTr("密码错误，请重新输入")
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: root.confirm() }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }
    }
}
