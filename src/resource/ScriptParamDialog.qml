import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "脚本参数设置": the script parameters with their number, name, value and
// description; scripts read a value with dp(name).
KWindow {
    id: root
    objectName: "ScriptParamDialog"
    title: qsTr("脚本参数设置")
    width: 800
    height: 600

    readonly property bool available: typeof scriptParam !== "undefined" && !!scriptParam
                                      && typeof scriptParam.add === "function"
    readonly property var widths: [50, 200, 200, width - 20 - 450]

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        Row {
            spacing: 0
            Repeater {
                model: [qsTr("序号"), qsTr("变量名称"), qsTr("变量值"), qsTr("变量描述")]
                Rectangle {
                    width: root.widths[index]
                    height: 24
                    color: "#E8E8E8"
                    border.color: "#C9C9C9"
                    Text { anchors.centerIn: parent; text: modelData; font.pixelSize: 12; font.bold: true }
                }
            }
        }
        ListView {
            id: table
            objectName: "paramTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.available ? scriptParam : 0
            delegate: Rectangle {
                width: table.width
                height: 28
                color: scriptParam.currentIndex === index ? "lightblue" : "white"
                MouseArea { anchors.fill: parent; onPressed: scriptParam.currentIndex = index }
                Row {
                    Text { width: root.widths[0]; height: 28; text: index + 1; font.pixelSize: 12
                           horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    Text { width: root.widths[1]; height: 28; text: model.varName; font.pixelSize: 12
                           verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight }
                    TextField { width: root.widths[2]; height: 28; text: model.varValue; font.pixelSize: 12
                                onPressed: scriptParam.currentIndex = index
                                onTextEdited: scriptParam.setVarValue(index, text) }
                    TextField { width: root.widths[3]; height: 28; text: model.varDiscript; font.pixelSize: 12
                                onPressed: scriptParam.currentIndex = index
                                onTextEdited: scriptParam.setVarDiscript(index, text) }
                }
            }
        }
        RowLayout {
            enabled: root.available
            Text { text: qsTr("变量名称："); font.pixelSize: 12 }
            TextField { id: nameField; objectName: "nameField"; Layout.preferredWidth: 200; font.pixelSize: 12 }
            KButton {
                objectName: "addButton"
                text: qsTr("新增")
                onClicked: {
                    var ok = scriptParam.add(nameField.text)
                    result.text = ok ? qsTr("添加变量成功") : qsTr("添加变量失败，变量名已存在")
                    result.color = ok ? "green" : "red"
                }
            }
            KButton { objectName: "removeButton"; text: qsTr("删除"); onClicked: scriptParam.remove(scriptParam.currentIndex) }
            Text { id: result; objectName: "addResult"; font.pixelSize: 12 }
        }
    }
}
