import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "无线手持盒": the handwheel's keys and the actions bound to K1..K5, with
// and without Fn.
Item {
    id: root
    objectName: "HandwheelPage"
    readonly property var labels: ["回退\n<-", "前进\n->", "空走", "激光\n点射", "快速", "断点\n定位", "红光\n开/关",
                                   "光闸\n开/关", "跟随\n开/关", "吹气\n开/关", "开始/\n继续", "暂停", "停止", "W", "向上",
                                   "Z", "向左", "回零", "向右", "W", "向下", "Z", "寻边", "走边框", "步进", "K1", "K2",
                                   "K3", "K4", "K5", "Fn"]

    KHandleBoxActionMenu { id: actionMenu }

    RowLayout {
        anchors.fill: parent
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 230
            Layout.fillHeight: true
            radius: 16
            color: "#3A3A3A"
            Grid {
                anchors.centerIn: parent
                columns: 5
                spacing: 4
                Repeater {
                    model: root.labels
                    delegate: Rectangle {
                        width: 38; height: 30; radius: 4
                        color: index >= 25 ? "#F0B429" : "#DADADA"
                        Text {
                            anchors.centerIn: parent
                            text: qsTr(modelData)
                            font.pixelSize: 9
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Repeater {
                model: 5
                delegate: RowLayout {
                    KButton {
                        text: "K" + (index + 1)
                        onClicked: { actionMenu.keyNum = index + 1; actionMenu.popup() }
                    }
                    Text { font.pixelSize: 12; text: "K" + (index + 1) + ":    " + KShownText.text(userSetting["Key" + (index + 1) + "HandleBoxDoActionKey"]) }
                }
            }
            Repeater {
                model: 5
                delegate: RowLayout {
                    KButton {
                        text: "K" + (index + 1) + "+Fn"
                        onClicked: { actionMenu.keyNum = 101 + index; actionMenu.popup() }
                    }
                    Text { font.pixelSize: 12; text: "Fn+K" + (index + 1) + ":   " + KShownText.text(userSetting["FnKey" + (index + 1) + "HandleBoxDoActionKey"]) }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
