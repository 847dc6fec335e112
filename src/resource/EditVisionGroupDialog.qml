import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "视觉分组": puts the selected entities into the vision group typed here.
KWindow {
    id: root
    objectName: "EditVisionGroupDialog"
    title: qsTr("视觉分组")
    width: 300
    height: 200

    readonly property bool paused: !!(cutter && cutter.isPaused)

    onOpenWindow: orderField.load()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        KSettingField {
            id: orderField
            objectName: "visionGroupOrderField"
            caption: qsTr("请指定分组序号：")
            key: "visionGroupOrder"
            ranged: true
            minValue: 1
            maxValue: userSetting.maxVisionGroup - 1
        }
        Item { Layout.fillHeight: true }
        Row {
            spacing: 8
            KButton {
                objectName: "okButton"
                text: qsTr("确定")
                enabled: !root.paused
                onClicked: {
                    actionDispatch.selectVisionGroup(userSetting.visionGroupOrder)
                    root.close()
                }
            }
            KButton { objectName: "cancelButton"; text: qsTr("取消"); onClicked: root.close() }
        }
    }
}
