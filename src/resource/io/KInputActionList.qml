import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "自定义输入配置": catalogue actions bound to inputs with their level sense.
Item {
    id: root
    objectName: "KInputActionList"

    // The input-action menu: every family; outputs 0..9 only.
    Menu {
        id: actionMenu
        objectName: "KIOActionMenu"
        Instantiator {
            model: configActions ? 10 : 0
            delegate: Menu {
                id: family
                title: qsTr(["加工控制", "点动", "回零/回原点", "标记/返回标记", "选择坐标系", "激光控制", "调高器控制",
                             "气体控制", "输出口", "自定义过程"][index])
                property int familyIndex: index
                Instantiator {
                    model: configActions.familyKeys(family.familyIndex).filter(function(k) {
                        var m = k.match(/输出口(\d+)/)
                        return !m || parseInt(m[1]) <= 9
                    })
                    delegate: MenuItem {
                        text: configActions.displayText(modelData)
                        onTriggered: inputActionModel.add(modelData)
                    }
                    onObjectAdded: family.insertItem(index, object)
                    onObjectRemoved: family.removeItem(object)
                }
            }
            onObjectAdded: actionMenu.insertMenu(index, object)
            onObjectRemoved: actionMenu.removeMenu(object)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        RowLayout {
            KButton { objectName: "addInputAction"; text: qsTr("添加"); onClicked: actionMenu.popup() }
            KButton {
                objectName: "deleteInputAction"
                text: qsTr("删除")
                enabled: inputActionModel.rowCount() > 0 || list.count > 0
                onClicked: inputActionModel.erease(inputActionModel.currentIndex)
            }
            CheckBox {
                text: qsTr("启用输入动作")
                checked: userSetting.isEnableInputActions
                onToggled: userSetting.isEnableInputActions = checked
            }
        }
        RowLayout {
            Text { text: qsTr("功能"); Layout.preferredWidth: 170; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("输入口"); Layout.preferredWidth: 120; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("电平检测"); font.bold: true; font.pixelSize: 12 }
        }
        ListView {
            id: list
            objectName: "inputActionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: inputActionModel
            currentIndex: inputActionModel.currentIndex
            delegate: Rectangle {
                width: list.width
                height: 28
                color: ListView.isCurrentItem ? "#CCE4F7" : "white"
                MouseArea { anchors.fill: parent; onPressed: inputActionModel.currentIndex = index }
                RowLayout {
                    anchors.fill: parent
                    Text { Layout.preferredWidth: 170; font.pixelSize: 12; text: configActions.displayText(actionDescript) }
                    KIOComboBox {
                        inputs: true
                        number: portNumber
                        Layout.preferredWidth: 120
                        requestIO: function(last, cur) {
                            inputActionModel.setPortNumber(index, cur)
                            return configActions.displayText(inputActionModel.actionDescript[index])
                        }
                    }
                    RadioButton {
                        text: qsTr("常开")
                        checked: isAlwaysHigh
                        onToggled: { inputActionModel.setIsAlwaysHigh(index, true); inputActionModel.syncActionsConfiger(index) }
                    }
                    RadioButton {
                        text: qsTr("常闭")
                        checked: !isAlwaysHigh
                        onToggled: { inputActionModel.setIsAlwaysHigh(index, false); inputActionModel.syncActionsConfiger(index) }
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
