import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The registry's inputs (or outputs): number, registered name and the
// operator's own name, editable for the selected row.
Item {
    id: root
    property bool inputs: true
    objectName: inputs ? "KInputList" : "KOutputList"

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Text { text: ioManager.isCombineIOList ? (root.inputs ? qsTr("输入口") : qsTr("输出口")) : (root.inputs ? qsTr("输入口") : qsTr("输出口")); Layout.preferredWidth: 90; font.bold: true; font.pixelSize: 12 }
            Text { text: ioManager.isCombineIOList ? qsTr("系统命名") : (root.inputs ? qsTr("输入口名称") : qsTr("输出口名称")); Layout.preferredWidth: 160; font.bold: true; font.pixelSize: 12 }
            Text { visible: ioManager.isCombineIOList; text: qsTr("自定义命名"); Layout.fillWidth: true; font.bold: true; font.pixelSize: 12 }
        }
        ListView {
            id: list
            objectName: "ioList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: ioManager
            currentIndex: root.inputs ? ioManager.inputCurrentIndex : ioManager.outputCurrentIndex
            ScrollBar.vertical: ScrollBar { }
            delegate: Rectangle {
                readonly property int number: root.inputs ? inputNumber : outputNumber
                readonly property bool shown: ioManager.isIONumberVisible(number)
                width: list.width
                height: shown ? 24 : 0
                visible: shown
                color: ListView.isCurrentItem ? "#CCE4F7" : (index % 2 ? "#F4F4F4" : "white")
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    Text {
                        Layout.preferredWidth: 90
                        font.pixelSize: 12
                        text: number >= 32 ? ioManager.ioNumberToBorldNumber(number) + "(" + number + ")" : number
                    }
                    Text {
                        Layout.preferredWidth: 160
                        font.pixelSize: 12
                        text: root.inputs ? inputRegistName : outputRegistName
                    }
                    TextField {
                        visible: ioManager.isCombineIOList
                        Layout.fillWidth: true
                        font.pixelSize: 12
                        selectByMouse: true
                        text: root.inputs ? inputName : outputName
                        onActiveFocusChanged: if (activeFocus) select(index)
                        onEditingFinished: {
                            if (root.inputs)
                                ioManager.setInputCustomName(index, text)
                            else
                                ioManager.setOutputCustomName(index, text)
                        }
                    }
                }
                function select(i) {
                    if (root.inputs)
                        ioManager.inputCurrentIndex = i
                    else
                        ioManager.outputCurrentIndex = i
                }
                MouseArea {
                    anchors.fill: parent
                    propagateComposedEvents: true
                    onPressed: { parent.select(index); mouse.accepted = false }
                }
            }
        }
    }
}
