import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource"

// "密码设置": operator mode and the two passwords. The password fields are
// masked, start empty and never show what is stored; Enter stores the hash
// of what was typed (the settings object hashes it).
Item {
    id: root
    objectName: "PasswordSettingPage"
    property string title: qsTr("密码设置")

    function clearFields() {
        rootField.text = ""
        adminField.text = ""
        result.text = ""
    }
    onVisibleChanged: clearFields()

    function store(level, field) {
        var ok = field.text !== "" && userSetting.setPasswordText(level, field.text)
        field.text = ""
        result.color = ok ? "green" : "red"
        result.text = ok ? qsTr("密码已修改") : qsTr("密码不能为空")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Text { text: root.title; font.pixelSize: 15; font.bold: true }
        KGroupBox {
            title: qsTr("密码与权限")
            Layout.preferredWidth: 420
            ColumnLayout {
                spacing: 8
                KCheckBox {
                    objectName: "useAdminMode"
                    text: qsTr("是否启用操作员模式")
                    checked: userSetting.isUseAdminMode
                    onToggled: userSetting.isUseAdminMode = checked
                }
                RowLayout {
                    Text { text: qsTr("ROOT密码:"); font.pixelSize: 12; Layout.preferredWidth: 90 }
                    TextField {
                        id: rootField
                        objectName: "rootPasswordField"
                        Layout.preferredWidth: 200
                        echoMode: TextInput.Password
                        font.pixelSize: 12
                        onAccepted: root.store(0, rootField)
                    }
                }
                RowLayout {
                    Text { text: qsTr("管理员密码:"); font.pixelSize: 12; Layout.preferredWidth: 90 }
                    TextField {
                        id: adminField
                        objectName: "adminPasswordField"
                        Layout.preferredWidth: 200
                        echoMode: TextInput.Password
                        font.pixelSize: 12
                        enabled: userSetting.isUseAdminMode
                        onAccepted: root.store(1, adminField)
                    }
                }
                Text { id: result; objectName: "passwordResult"; font.pixelSize: 12 }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
