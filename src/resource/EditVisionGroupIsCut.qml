import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "指定分组加工窗口": which vision groups the job cuts.
KWindow {
    id: root
    objectName: "EditVisionGroupIsCut"
    title: qsTr("指定分组加工窗口")
    width: 520
    height: 400

    readonly property bool groupMode: userSetting.isEnableVisionGroupMode

    function setEntry(index, value) {
        var list = userSetting.isVisionGroupNeedCut.slice()
        while (list.length <= index)
            list.push(true)
        list[index] = value
        userSetting.isVisionGroupNeedCut = list
    }
    // "全选": group 0 is always cut, groups 1 .. maxVisionGroup - 1 follow the box.
    function selectAll(value) {
        var list = userSetting.isVisionGroupNeedCut.slice()
        var n = userSetting.maxVisionGroup
        while (list.length < n)
            list.push(true)
        list[0] = true
        for (var g = 1; g < n; ++g)
            list[g] = value
        userSetting.isVisionGroupNeedCut = list
    }
    // Groups that have entities: allowed ones first, two empty lines, then the others.
    function statistics() {
        var used = userSetting.isVisionGroupHasValue
        var cut = userSetting.isVisionGroupNeedCut
        var allowed = [], refused = []
        for (var g = 0; g < userSetting.maxVisionGroup && g < used.length; ++g) {
            if (!used[g])
                continue
            if (cut[g])
                allowed.push(qsTr("允许加工的图形") + g)
            else
                refused.push(qsTr("不允许加工的图形") + g)
        }
        return allowed.join("\n") + "\n\n\n" + refused.join("\n")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        Row {
            spacing: 12
            KCheckBox {
                objectName: "groupModeCheck"
                text: qsTr("开启设定分组模式")
                checked: userSetting.isEnableVisionGroupMode
                onClicked: userSetting.isEnableVisionGroupMode = checked
            }
            KCheckBox {
                objectName: "recoverCheck"
                text: qsTr("加工完恢复可加工模式")
                enabled: root.groupMode
                checked: userSetting.isVisionGroupModeRecoverCuttingMode
                onClicked: userSetting.isVisionGroupModeRecoverCuttingMode = checked
            }
            KCheckBox {
                objectName: "selectAllCheck"
                text: qsTr("全选")
                enabled: root.groupMode
                checked: false
                onCheckedChanged: root.selectAll(checked)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                Layout.fillHeight: true
                Layout.preferredWidth: 220
                Label { text: qsTr("设置可分组加工：") }
                Flickable {
                    objectName: "groupListArea"
                    Layout.preferredWidth: 220
                    Layout.minimumHeight: 280
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: groupList.implicitWidth
                    contentHeight: groupList.implicitHeight
                    Column {
                        id: groupList
                        objectName: "groupList"
                        enabled: root.groupMode
                        spacing: 2
                        Repeater {
                            model: userSetting.maxVisionGroup
                            Row {
                                visible: !!userSetting.isVisionGroupHasValue[index]
                                spacing: 6
                                KCheckBox {
                                    objectName: "groupCheck" + index
                                    checked: !!userSetting.isVisionGroupNeedCut[index]
                                    onClicked: root.setEntry(index, checked)
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 10; height: 10; radius: 5
                                    color: userSetting.isVisionGroupNeedCut[index] ? "green" : "red"
                                }
                                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("分组") + index }
                            }
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label { text: qsTr("指定分组加工信息统计：") }
                Text {
                    objectName: "statistics"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: root.statistics()
                }
            }
        }
    }
}
