import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "请输入密码": asks for the root password before a guarded operation. The
// caller hands the operation to run on success (and optionally one to run on
// failure or cancel) to ask(); operations of an earlier opening never carry
// over. The settings object compares the entry with the stored hash. While no
// root password is set yet, the entry becomes the root password.
KWindow {
    id: root
    objectName: "PasswordDialog"
    title: qsTr("请输入密码")
    width: 380
    height: 190

    property var onSuccess: null
    property var onFailure: null
    readonly property bool settingNew: !userSetting.hasPassword(0)

    function ask(success, failure) {
        root.onSuccess = success !== undefined ? success : null
        root.onFailure = failure !== undefined ? failure : null
        field.text = ""
        error.visible = false
        openWindow()
        field.forceActiveFocus()
    }
    function fail() {
        if (typeof root.onFailure === "function")
            root.onFailure()
    }
    function confirm() {
        var ok = userSetting.hasPassword(0) ? userSetting.checkPassword(0, field.text)
                                            : userSetting.setPasswordText(0, field.text)
        field.text = ""
        if (ok) {
            var run = root.onSuccess
            root.onSuccess = null
            root.onFailure = null
            root.closeWindow()
            if (typeof run === "function")
                run()
            return
        }
        fail()
        error.visible = true
    }
    function cancel() {
        fail()
        root.onSuccess = null
        root.onFailure = null
        root.closeWindow()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8
        Text {
            objectName: "passwordText"
            text: root.settingNew ? qsTr("尚未设置ROOT密码，输入的密码将成为ROOT密码")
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
