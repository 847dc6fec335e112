import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "请输入密码": the root password in front of a guarded operation. The
// settings object holds the request (userSetting.askRootPassword(granted,
// refused)) and checks the entry against the stored hash; this window opens
// when a request is made, with an empty field and no error line, and closes
// when it ends. While no root password is stored, the window asks for a
// first one twice; it is set only when both entries are the same.
KWindow {
    id: root
    objectName: "PasswordDialog"
    title: qsTr("请输入密码")
    width: 380
    height: settingNew ? 225 : 190

    property bool settingNew: !userSetting.hasPassword(0)

    // Kept for callers in the windows: the same as userSetting.askRootPassword.
    function ask(success, failure) {
        userSetting.askRootPassword(success, failure)
    }
    function confirm() {
        if (root.settingNew) {
            var text = field.text
            var first = userSetting.setFirstPassword(0, text, confirmField.text)
            field.text = ""
            confirmField.text = ""
            if (!first) {
                error.text = text === "" ? qsTr("密码不能为空") : qsTr("两次输入的密码不一致")
                error.visible = true
                return
            }
            userSetting.answerRootPassword(text)
            return
        }
        var ok = userSetting.answerRootPassword(field.text)
        field.text = ""
        if (!ok && root.visible) {
            error.text = qsTr("密码错误，请重新输入")
            error.visible = true
        }
    }
    function cancel() {
        userSetting.cancelRootPassword()
    }
    function showRequest() {
        field.text = ""
        confirmField.text = ""
        error.visible = false
        root.openWindow()
        field.forceActiveFocus()
    }

    Connections {
        target: userSetting
        function onStoredPasswordsUpdated() { root.settingNew = !userSetting.hasPassword(0) }
        function onRootPasswordAsked() { root.showRequest() }
        function onRootPasswordDone() {
            if (root.visible)
                root.closeWindow()
        }
    }
    // Created on demand by the request itself: show the request that stands.
    Component.onCompleted: {
        if (userSetting.isRootPasswordAsked())
            showRequest()
    }
    // hidden any other way (right click, window manager): a cancel
    onVisibleChanged: {
        if (!visible && userSetting.isRootPasswordAsked())
            userSetting.cancelRootPassword()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8
        Text {
            objectName: "passwordText"
            text: root.settingNew ? qsTr("尚未设置ROOT密码，请输入两次新的ROOT密码")
                                  : qsTr("您正在进行的操作受到密码保护，请输入密码")
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            Text { text: qsTr("密码"); font.pixelSize: 12 }
            TextField {
                id: field
                objectName: "passwordField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                font.pixelSize: 12
                onAccepted: root.settingNew ? confirmField.forceActiveFocus() : root.confirm()
            }
        }
        RowLayout {
            visible: root.settingNew
            Text { text: qsTr("确认密码"); font.pixelSize: 12 }
            TextField {
                id: confirmField
                objectName: "confirmField"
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
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.cancel() }
        }
    }
}
