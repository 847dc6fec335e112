import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "自定义报警配置": the operator's alarm inputs with the actions each forbids.
Item {
    id: root
    objectName: "KAlarmList"

    function announce() {
        motionManager.inputStateChanged()
        motionManager.inputAllStateChanged()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        RowLayout {
            KButton { objectName: "addAlarm"; text: qsTr("添加"); onClicked: alarmListModel.add() }
            KButton {
                objectName: "deleteAlarm"
                text: qsTr("删除")
                enabled: alarmListModel.length > 0
                onClicked: alarmListModel.erease(alarmListModel.currentIndex)
            }
        }
        RowLayout {
            Text { text: qsTr("报警描述"); Layout.preferredWidth: 150; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("端口号"); Layout.preferredWidth: 120; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("电平检测"); font.bold: true; font.pixelSize: 12 }
        }
        ListView {
            id: list
            objectName: "alarmList"
            Layout.fillWidth: true
            Layout.preferredHeight: 160
            clip: true
            model: alarmListModel
            currentIndex: alarmListModel.currentIndex
            delegate: Rectangle {
                width: list.width
                height: 28
                color: ListView.isCurrentItem ? "#CCE4F7" : "white"
                MouseArea { anchors.fill: parent; onPressed: alarmListModel.currentIndex = index }
                RowLayout {
                    anchors.fill: parent
                    TextField {
                        Layout.preferredWidth: 150
                        font.pixelSize: 12
                        text: alarmDiscript
                        selectByMouse: true
                        onActiveFocusChanged: if (activeFocus) alarmListModel.currentIndex = index
                        onEditingFinished: {
                            alarmListModel.setAlarmDiscript(index, text)
                            ioManager.setInputRegistName(portNumber, "报警:" + text)
                        }
                    }
                    KIOComboBox {
                        inputs: true
                        number: portNumber
                        Layout.preferredWidth: 120
                        // a refused move keeps the old input: nothing is claimed then
                        requestIO: function(last, cur) {
                            if (cur !== last && !alarmListModel.setPortNumber(index, cur))
                                return null
                            return "报警:" + alarmListModel.alarmDiscript[index]
                        }
                    }
                    ComboBox {
                        implicitWidth: 80
                        font.pixelSize: 12
                        model: [qsTr("常开"), qsTr("常闭")]
                        currentIndex: isAlwaysHigh ? 0 : 1
                        onActivated: {
                            alarmListModel.setIsAlwaysHigh(index, currentIndex === 0)
                            root.announce()
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
        GridLayout {
            visible: alarmListModel.length !== 0
            columns: 3
            Repeater {
                model: [["不允许切割", "notAllowCut", "setNotAllowCut"], ["不允许跟随", "notAllowFollow", "setNotAllowFollow"],
                        ["不允许回原点", "notAllowReturnZero", "setNotAllowReturnZero"],
                        ["不允许运动", "notAllowMove", "setNotAllowMove"], ["不允许XJog", "notAllowXJog", "setNotAllowXJog"],
                        ["不允许YJog", "notAllowYJog", "setNotAllowYJog"]]
                CheckBox {
                    text: qsTr(modelData[0])
                    font.pixelSize: 12
                    checked: !!alarmListModel[modelData[1]][alarmListModel.currentIndex]
                    onToggled: alarmListModel[modelData[2]](alarmListModel.currentIndex, checked)
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
