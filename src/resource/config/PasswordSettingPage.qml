import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"

// "密码设置": operator mode and the two passwords. The password fields are
// masked, start empty and never show what is stored; "保存", Enter or
// leaving the field stores the hash of what was typed (the settings object
// hashes it) and the line below says what happened. A level that has no
// password yet gets it only through two equal entries. Operator mode can be
// switched on only once an administrator password is stored.
Item {
    id: root
    objectName: "PasswordSettingPage"
    property string title: qsTr("密码设置")
    // which passwords are stored (asked again whenever that may change)
    property bool hasRootPassword: userSetting.hasPassword(0)
    property bool hasAdminPassword: userSetting.hasPassword(1)
    Connections {
        target: userSetting
        function onStoredPasswordsUpdated() {
            root.hasRootPassword = userSetting.hasPassword(0)
            root.hasAdminPassword = userSetting.hasPassword(1)
        }
    }

    function clearFields() {
        rootField.text = ""
        rootConfirm.text = ""
        adminField.text = ""
        adminConfirm.text = ""
        result.text = ""
    }
    onVisibleChanged: clearFields()

    function say(ok, text) {
        result.color = ok ? "green" : "red"
        result.text = text
    }
    // level 0 root, 1 administrator; fromButton: "保存" was pressed (an empty
    // field is then refused aloud, leaving an empty field says nothing)
    function store(level, field, confirm, fromButton) {
        var text = field.text
        var first = !userSetting.hasPassword(level)
        if (text === "" && (!first || confirm.text === "")) {
            if (fromButton)
                say(false, qsTr("密码不能为空"))
            return
        }
        if (first) {
            if (confirm.text === "" && !fromButton)
                return  // the second entry is still to come
            var ok = userSetting.setFirstPassword(level, text, confirm.text)
            field.text = ""
            confirm.text = ""
            say(ok, ok ? qsTr("密码已设置") : text === "" ? qsTr("密码不能为空") : qsTr("两次输入的密码不一致"))
            return
        }
        var changed = userSetting.setPasswordText(level, text)
        field.text = ""
        say(changed, changed ? qsTr("密码已修改") : qsTr("密码不能为空"))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Text { text: root.title; font.pixelSize: 15; font.bold: true }
        KGroupBox {
            title: qsTr("密码与权限")
            Layout.preferredWidth: 520
            ColumnLayout {
                spacing: 8
                KCheckBox {
                    id: useAdminMode
                    objectName: "useAdminMode"
                    text: qsTr("是否启用操作员模式")
                    checked: userSetting.isUseAdminMode
                    onToggled: {
                        if (!userSetting.switchAdminMode(checked))
                            root.say(false, qsTr("请先设置管理员密码"))
                        checked = Qt.binding(function() { return userSetting.isUseAdminMode })
                    }
                }
                GridLayout {
                    columns: 3
                    columnSpacing: 6
                    rowSpacing: 6
                    Text { text: qsTr("ROOT密码:"); font.pixelSize: 12; Layout.preferredWidth: Math.max(110, implicitWidth) }
                    TextField {
                        id: rootField
                        objectName: "rootPasswordField"
                        Layout.preferredWidth: 200
                        echoMode: TextInput.Password
                        font.pixelSize: 12
                        onEditingFinished: root.store(0, rootField, rootConfirm, false)
                    }
                    KButton {
                        objectName: "rootPasswordSave"
                        text: qsTr("保存")
                        onClicked: root.store(0, rootField, rootConfirm, true)
                    }
                    Text {
                        visible: !root.hasRootPassword
                        text: qsTr("确认密码:"); font.pixelSize: 12; Layout.preferredWidth: Math.max(110, implicitWidth)
                    }
                    TextField {
                        id: rootConfirm
                        objectName: "rootPasswordConfirm"
                        visible: !root.hasRootPassword
                        Layout.preferredWidth: 200
                        echoMode: TextInput.Password
                        font.pixelSize: 12
                        onEditingFinished: root.store(0, rootField, rootConfirm, false)
                    }
                    Item { visible: !root.hasRootPassword; width: 1; height: 1 }

                    Text { text: qsTr("管理员密码:"); font.pixelSize: 12; Layout.preferredWidth: Math.max(110, implicitWidth) }
                    TextField {
                        id: adminField
                        objectName: "adminPasswordField"
                        Layout.preferredWidth: 200
                        echoMode: TextInput.Password
                        font.pixelSize: 12
                        // the first one can be set before operator mode is on
                        enabled: userSetting.isUseAdminMode || !root.hasAdminPassword
                        onEditingFinished: root.store(1, adminField, adminConfirm, false)
                    }
                    KButton {
                        objectName: "adminPasswordSave"
                        text: qsTr("保存")
                        enabled: adminField.enabled
                        onClicked: root.store(1, adminField, adminConfirm, true)
                    }
                    Text {
                        visible: !root.hasAdminPassword
                        text: qsTr("确认密码:"); font.pixelSize: 12; Layout.preferredWidth: Math.max(110, implicitWidth)
                    }
                    TextField {
                        id: adminConfirm
                        objectName: "adminPasswordConfirm"
                        visible: !root.hasAdminPassword
                        Layout.preferredWidth: 200
                        echoMode: TextInput.Password
                        font.pixelSize: 12
                        onEditingFinished: root.store(1, adminField, adminConfirm, false)
                    }
                    Item { visible: !root.hasAdminPassword; width: 1; height: 1 }
                }
                Text { id: result; objectName: "passwordResult"; font.pixelSize: 12 }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
