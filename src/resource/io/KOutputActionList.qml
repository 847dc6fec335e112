import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "自定义输出": the operator's named outputs with their output and mode.
Item {
    id: root
    objectName: "KOutputActionList"

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        RowLayout {
            KButton {
                objectName: "addCustomOutput"
                text: qsTr("加入")
                onClicked: customOutputManager.add(qsTr("请输入"), -1, false)
            }
            KButton {
                objectName: "deleteCustomOutput"
                text: qsTr("删除")
                enabled: customOutputManager.count > 0
                onClicked: {
                    var row = customOutputManager.currentIndex
                    var pin = customOutputManager.gpioPins[row]
                    ioManager.cancelOutput(pin)
                    ioManager.setOutputRegistName(pin, "")
                    customOutputManager.erease(row)
                }
            }
        }
        RowLayout {
            Text { text: qsTr("名称"); Layout.preferredWidth: 150; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("输入口"); Layout.preferredWidth: 120; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("自锁"); font.bold: true; font.pixelSize: 12 }
        }
        ListView {
            id: list
            objectName: "customOutputList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: customOutputManager
            currentIndex: customOutputManager.currentIndex
            delegate: Rectangle {
                width: list.width
                height: 28
                color: ListView.isCurrentItem ? "#CCE4F7" : "white"
                MouseArea { anchors.fill: parent; onPressed: customOutputManager.currentIndex = index }
                RowLayout {
                    anchors.fill: parent
                    TextField {
                        Layout.preferredWidth: 150
                        font.pixelSize: 12
                        text: name
                        selectByMouse: true
                        onActiveFocusChanged: if (activeFocus) customOutputManager.currentIndex = index
                        onEditingFinished: {
                            ioManager.setOutputRegistName(pin, text)
                            customOutputManager.setName(index, text)
                        }
                    }
                    KIOComboBox {
                        inputs: false
                        number: pin
                        Layout.preferredWidth: 120
                        requestIO: function(last, cur) {
                            customOutputManager.setPin(index, cur)
                            return customOutputManager.outputNames[index]
                        }
                    }
                    CheckBox {
                        checked: lock
                        onToggled: customOutputManager.setLock(index, checked)
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
        // The heartbeat output of the same page.
        GroupBox {
            title: qsTr("心跳")
            Layout.fillWidth: true
            RowLayout {
                CheckBox {
                    text: qsTr("启用心跳")
                    checked: userSetting.isEnableHeartBeat
                    onToggled: userSetting.isEnableHeartBeat = checked
                }
                Text { text: qsTr("心跳间隔"); font.pixelSize: 12 }
                TextField {
                    implicitWidth: 70
                    text: userSetting.heartBeatTime
                    validator: IntValidator { bottom: 0; top: 3600000 }
                    onEditingFinished: userSetting.heartBeatTime = parseInt(text)
                }
                Text { text: qsTr("ms"); font.pixelSize: 12 }
                Text { text: qsTr("心跳输出"); font.pixelSize: 12 }
                KIOComboBox {
                    inputs: false
                    number: userSetting.ioHeartBeat
                    requestIO: function(last, cur) {
                        userSetting.ioHeartBeat = cur
                        return customOutputManager.heartBeatOwnerName()
                    }
                }
            }
        }
    }
}
