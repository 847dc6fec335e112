import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The curve editor of the shown layer: the speed-power (or speed-frequency)
// chart edited with the mouse, the point table, the add, delete and clear
// actions, the display switches and the copy to the other curve kind.
KWindow {
    id: root
    objectName: "EditCurseChart"
    title: qsTr("工艺") + curseManager.layerIndex + " " + qsTr("速度-功率/频率 图表(") + curseModel.currentCount
           + qsTr("点)")
    width: 900
    height: 560

    readonly property bool locked: typeof cutter !== "undefined" && !!cutter && !!cutter.isRunning

    onOpenWindow: curseModel.download()

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        enabled: !root.locked

        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: 620
            RowLayout {
                KButton {
                    objectName: "powerKindButton"
                    text: qsTr("功率")
                    checkable: true
                    checked: !curseManager.freqOrPower
                    onClicked: curseManager.freqOrPower = false
                }
                KButton {
                    objectName: "freqKindButton"
                    text: qsTr("频率")
                    checkable: true
                    checked: curseManager.freqOrPower
                    onClicked: curseManager.freqOrPower = true
                }
                KButton {
                    objectName: "copyToOtherButton"
                    text: qsTr("复制到") + (curseManager.freqOrPower ? qsTr("功率") : qsTr("频率"))
                    onClicked: {
                        curseModel.upload()
                        curseManager.copyToOther()
                        curseManager.freqOrPower = !curseManager.freqOrPower
                        curseManager.freqOrPower = !curseManager.freqOrPower
                    }
                }
            }
            KChart {
                id: chart
                objectName: "curveChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                editable: !root.locked
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            RowLayout {
                KButton { objectName: "addButton"; text: qsTr("添加"); onClicked: curseModel.actBtnAdd() }
                KButton { objectName: "deleteButton"; text: qsTr("删除"); onClicked: curseModel.actDelete() }
                KButton { objectName: "clearButton"; text: qsTr("清空"); onClicked: curseModel.actClear() }
            }
            RowLayout {
                Text { Layout.preferredWidth: 110; font.pixelSize: 12; font.bold: true; text: curseModel.xUnitString }
                Text { Layout.preferredWidth: 110; font.pixelSize: 12; font.bold: true; text: curseModel.yUnitString }
            }
            ListView {
                id: table
                objectName: "pointTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: curseModel
                currentIndex: curseModel.currentIndex
                ScrollBar.vertical: ScrollBar { }
                delegate: Rectangle {
                    width: table.width
                    height: 24
                    color: index === curseModel.currentIndex ? "#CCE4F7" : "white"
                    property int row: index
                    MouseArea { anchors.fill: parent; onClicked: curseModel.currentIndex = row }
                    Row {
                        spacing: 4
                        TextField {
                            objectName: "xField" + row
                            width: 106
                            height: 22
                            font.pixelSize: 12
                            selectByMouse: true
                            text: curseModel.getXValueString(model.x, false)
                            onEditingFinished: {
                                var v = curseModel.setXValueString(text)
                                if (!isNaN(v))
                                    curseModel.actSetAt(row, v, model.y)
                                // the field follows the point again (a drag on the chart moves it)
                                text = Qt.binding(function() { return curseModel.getXValueString(model.x, false) })
                            }
                        }
                        TextField {
                            objectName: "yField" + row
                            width: 106
                            height: 22
                            font.pixelSize: 12
                            selectByMouse: true
                            text: curseModel.getYValueString(model.y, false)
                            onEditingFinished: {
                                var v = curseModel.setYValueString(text)
                                if (!isNaN(v))
                                    curseModel.actSetAt(row, model.x, v)
                                // the field follows the point again (a drag on the chart moves it)
                                text = Qt.binding(function() { return curseModel.getYValueString(model.y, false) })
                            }
                        }
                    }
                }
            }
            KCheckBox {
                objectName: "absShowCheck"
                text: qsTr("绝对值显示")
                checked: curseModel.isAbsShow
                onToggled: {
                    curseModel.isAbsShow = checked
                    curseModel.upload()
                }
            }
            KComboBox {
                objectName: "showTypeBox"
                caption: qsTr("平滑方式")
                model: [qsTr("分段"), qsTr("线性"), qsTr("平滑")]
                currentIndex: curseModel.showType
                onActivated: {
                    curseModel.showType = index
                    curseModel.upload()
                }
            }
            RowLayout {
                KButton {
                    objectName: "saveFileButton"
                    text: qsTr("保存到文件")
                    onClicked: actionDispatch.saveOneLayerCurse(curseManager.layerIndex)
                }
                KButton {
                    objectName: "loadFileButton"
                    text: qsTr("从文件读取")
                    onClicked: actionDispatch.loadOneLayerCurse(curseManager.layerIndex)
                }
            }
            KButton {
                objectName: "okButton"
                text: qsTr("确定")
                onClicked: {
                    curseModel.upload()
                    root.closeWindow()
                }
            }
        }
    }
}
