import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The extension IO boards: add one of the four types, delete the selected
// one (refused while its IO, or that of a later board, is in use), and the
// main card's IO type.
Item {
    id: root
    objectName: "IOConfigList"
    readonly property var types: [qsTr("16位拓展卡"), qsTr("24位拓展卡"), qsTr("32位拓展卡"), qsTr("64位拓展卡")]
    readonly property var counts: [16, 24, 32, 64]

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        RowLayout {
            Text { text: qsTr("主板卡IO类型"); font.pixelSize: 12 }
            ComboBox {
                objectName: "mainCardType"
                implicitWidth: 130
                font.pixelSize: 12
                model: [qsTr("16位io板卡"), qsTr("24位io板卡"), qsTr("32位io板卡")]
                currentIndex: Math.min(userSetting.boardIOCountsType, 2)
                onActivated: {
                    userSetting.boardIOCountsType = index
                    inputModel.updateModel()
                    outputModel.updateModel()
                }
            }
        }
        RowLayout {
            ComboBox { id: boardType; objectName: "boardType"; implicitWidth: 130; font.pixelSize: 12; model: root.types }
            KButton {
                objectName: "addBoard"
                text: qsTr("添加")
                onClicked: ioConfiger.add(root.types[boardType.currentIndex], root.counts[boardType.currentIndex])
            }
            KButton {
                objectName: "deleteBoard"
                text: qsTr("删除")
                enabled: ioConfiger.size > 0
                onClicked: {
                    if (actionDispatch.messageBox(qsTr("删除扩展IO可能会导致配置好的IO丢失,是否删除？"), qsTr("Varnex"), 0))
                        ioConfiger.erease(ioConfiger.currentIndex)
                }
            }
        }
        ListView {
            id: boards
            objectName: "boardList"
            Layout.fillWidth: true
            Layout.preferredHeight: 160
            clip: true
            model: ioConfiger
            currentIndex: ioConfiger.currentIndex
            delegate: Rectangle {
                width: boards.width
                height: 24
                color: ListView.isCurrentItem ? "#CCE4F7" : "white"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 20
                    leftPadding: 6
                    Text { text: String.fromCharCode(65 + index); font.pixelSize: 12; width: 30 }
                    Text { text: boardName; font.pixelSize: 12; width: 120 }
                    Text { text: ioCount; font.pixelSize: 12 }
                }
                MouseArea { anchors.fill: parent; onClicked: ioConfiger.currentIndex = index }
            }
        }
        Text { font.pixelSize: 12; color: "gray"; text: qsTr("1.设置后请重新打开软件") }
        Text { font.pixelSize: 12; color: "gray"; text: qsTr("2.删除拓展卡，需要重新配置所有IO，不要随意删除拓展卡") }
        Text {
            font.pixelSize: 12; color: "gray"; wrapMode: Text.Wrap; Layout.fillWidth: true
            text: qsTr("3.板卡IO类型重新选择后，请检查是否引用了不存在的IO（比如事先使用31号输入，后面将板卡IO类型改成16位）")
        }
        Item { Layout.fillHeight: true }
    }
}
