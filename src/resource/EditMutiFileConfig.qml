import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0
import "qrc:/src/resource/io"

// The multi-file table: inputs of the machine bound to job files, each with
// the coordinate system selected after its file has been opened.
KWindow {
    id: root
    objectName: "EditMutiFileConfig"
    title: qsTr("2多文件编辑")
    width: 640
    height: 460

    readonly property var coordNames: {
        var names = [qsTr("浮动坐标系")]
        for (var i = 1; i <= 12; ++i)
            names.push(qsTr("工件坐标系") + i)
        return names
    }

    // A file picked with the file dialog goes to the row; a cancelled dialog
    // changes nothing.
    function chooseFile(row) {
        var path = mutiFileConfig.openFileDialog()
        if (path !== "")
            mutiFileConfig.setPath(row, path)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        enabled: !cutter.isRunning

        RowLayout {
            spacing: 8
            KCheckBox {
                objectName: "useMutiFile"
                text: qsTr("开启多文件加工")
                checked: userSetting.isUseMutiFile
                onToggled: userSetting.isUseMutiFile = checked
            }
            Item { Layout.fillWidth: true }
            KButton { objectName: "addButton"; text: qsTr("加入"); onClicked: mutiFileConfig.add() }
            KButton { objectName: "removeButton"; text: qsTr("删除"); onClicked: mutiFileConfig.erease(mutiFileConfig.currentIndex) }
            KButton { objectName: "clearButton"; text: qsTr("全部清除"); onClicked: mutiFileConfig.clear() }
        }
        RowLayout {
            spacing: 8
            Text { text: qsTr("图形导入成功输出："); font.pixelSize: 12 }
            KIOComboBox {
                objectName: "completeOutput"
                inputs: false
                number: userSetting.ioMutiFileComplete
                requestIO: function(last, cur) {
                    userSetting.ioMutiFileComplete = cur
                    return qsTr("图形导入成功通知")
                }
            }
        }
        RowLayout {
            Text { text: qsTr("输入口"); Layout.preferredWidth: 120; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("文件名"); Layout.fillWidth: true; font.bold: true; font.pixelSize: 12 }
            Text { text: qsTr("坐标系"); Layout.preferredWidth: 130; font.bold: true; font.pixelSize: 12 }
        }
        ListView {
            id: list
            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: mutiFileConfig
            currentIndex: mutiFileConfig.currentIndex
            delegate: Rectangle {
                id: rowItem
                readonly property int row: index
                width: list.width
                height: 30
                color: index === mutiFileConfig.currentIndex ? "#CCE4F7" : "white"
                MouseArea { anchors.fill: parent; onPressed: mutiFileConfig.currentIndex = rowItem.row }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 2
                    KIOComboBox {
                        objectName: "inputPin" + index
                        inputs: true
                        number: pin
                        Layout.preferredWidth: 120
                        requestIO: function(last, cur) {
                            mutiFileConfig.setInputPins(rowItem.row, cur)
                            return qsTr("多文件打开图纸")
                        }
                    }
                    TextField {
                        objectName: "path" + index
                        Layout.fillWidth: true
                        font.pixelSize: 12
                        text: path
                        selectByMouse: true
                        onActiveFocusChanged: if (activeFocus) mutiFileConfig.currentIndex = rowItem.row
                        onTextEdited: mutiFileConfig.setPath(mutiFileConfig.currentIndex, text)
                        TapHandler { onDoubleTapped: root.chooseFile(rowItem.row) }
                    }
                    KButton { objectName: "browse" + index; text: ".."; implicitWidth: 30; onClicked: root.chooseFile(rowItem.row) }
                    ComboBox {
                        objectName: "coordType" + index
                        Layout.preferredWidth: 130
                        implicitHeight: 24
                        font.pixelSize: 12
                        model: root.coordNames
                        currentIndex: {
                            var t = mutiFileConfig.coordTypes[index]
                            return t >= 0 && t <= 12 ? t : 0
                        }
                        onActivated: mutiFileConfig.setCoordType(rowItem.row, currentIndex)
                    }
                }
            }
        }
        RowLayout {
            KCheckBox {
                objectName: "completeToCut"
                text: qsTr("文件读取后自动开始加工")
                checked: userSetting.ioMutiFileCompleteToCut
                onToggled: userSetting.ioMutiFileCompleteToCut = checked
            }
            Item { Layout.fillWidth: true }
            KButton { objectName: "okButton"; text: qsTr("确定"); onClicked: { mutiFileConfig.save(); root.closeWindow() } }
        }
    }
}
