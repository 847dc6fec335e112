import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "脚本参数设置": the script parameters with their number, name, value and
// description. The parameter store of the script engine is not part of this
// program yet, so the table stays empty and the fields are disabled.
KWindow {
    id: root
    objectName: "ScriptParamDialog"
    title: qsTr("脚本参数设置")
    width: 620
    height: 420

    readonly property bool available: typeof scriptParam !== "undefined" && !!scriptParam
                                      && typeof scriptParam.add === "function"
    readonly property string unavailableReason: qsTr("脚本参数由脚本模块保存，该模块在本程序中尚未提供，这里的字段不可编辑。")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        Text {
            objectName: "unavailableReason"
            visible: !root.available
            text: root.unavailableReason
            color: "#C00000"
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Row {
            spacing: 0
            Repeater {
                model: [[qsTr("序号"), 60], [qsTr("变量名称"), 160], [qsTr("变量值"), 160], [qsTr("变量描述"), 200]]
                Rectangle {
                    width: modelData[1]
                    height: 24
                    color: "#E8E8E8"
                    border.color: "#C9C9C9"
                    Text { anchors.centerIn: parent; text: modelData[0]; font.pixelSize: 12; font.bold: true }
                }
            }
        }
        ListView {
            objectName: "paramTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.available ? scriptParam : 0
        }
        RowLayout {
            enabled: root.available
            Text { text: qsTr("变量名称："); font.pixelSize: 12 }
            TextField { objectName: "nameField"; Layout.preferredWidth: 200; font.pixelSize: 12 }
            KButton { objectName: "addButton"; text: qsTr("新增") }
            KButton { objectName: "removeButton"; text: qsTr("删除") }
        }
    }
}
