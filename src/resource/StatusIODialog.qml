import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "IO状态": the live state of every input and output with its name; outputs
// are switched by a click ("自锁") or while pressed ("触点"); in the card's
// input test mode a click forces an input.
KWindow {
    id: root
    objectName: "StatusIODialog"
    title: qsTr("IO状态")
    width: 720
    height: 560

    property bool contact: false
    property bool inputTest: false

    function stateOf(text, n) { return n < text.length && text.charAt(n) === "1" }
    function label(n) { return n >= 32 ? ioManager.ioNumberToBorldNumber(n) + "(" + n + ")" : "" + n }
    function forceInput(n, on) { motionManager.getResponse("*VGI" + n + "=" + (on ? 1 : 0)) }
    // "自锁": the forced level the card holds for the input, inverted.
    function toggleInput(n) { forceInput(n, motionManager.getResponse("*VGI" + n).trim() !== "1") }
    function setInputTest(on) {
        motionManager.getResponse(on ? "I1=1" : "I1=0")
        root.inputTest = on
    }
    // The card's input test mode only after the root password; without the
    // password window there is no input test.
    function askInputTest() {
        var password = typeof mainWindow !== "undefined" && mainWindow && typeof mainWindow.dialog === "function"
                       ? mainWindow.dialog("PasswordDialog") : null
        if (!password || typeof password.ask !== "function")
            return
        password.ask(function() { root.setInputTest(true) }, function() { root.inputTest = false })
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        RowLayout {
            KButton {
                objectName: "ioModeButton"
                text: root.contact ? qsTr("触点") : qsTr("自锁")
                onClicked: root.contact = !root.contact
            }
            CheckBox {
                id: inputTestCheck
                objectName: "inputTestCheck"
                text: qsTr("输入口测试")
                checked: root.inputTest
                onToggled: {
                    var on = checked
                    // the box shows the mode, never the click
                    checked = Qt.binding(function() { return root.inputTest })
                    if (on)
                        root.askInputTest()
                    else
                        root.setInputTest(false)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Repeater {
                model: [true, false]
                delegate: ColumnLayout {
                    readonly property bool inputs: modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    RowLayout {
                        Text { text: inputs ? qsTr("输入号") : qsTr("输出号"); Layout.preferredWidth: 70; font.bold: true; font.pixelSize: 12 }
                        Text { text: qsTr("作用"); Layout.preferredWidth: 150; font.bold: true; font.pixelSize: 12 }
                        Text { text: qsTr("状态"); font.bold: true; font.pixelSize: 12 }
                    }
                    ListView {
                        id: table
                        objectName: inputs ? "inputStates" : "outputStates"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: ioManager
                        ScrollBar.vertical: ScrollBar { }
                        delegate: Rectangle {
                            readonly property int number: inputs ? inputNumber : outputNumber
                            readonly property bool shown: ioManager.isIONumberVisible(number)
                            readonly property string custom: inputs ? inputName : outputName
                            readonly property bool on: root.stateOf(inputs ? motionManager.inputAllState
                                                                           : motionManager.outputAllState, number)
                            width: table.width
                            height: shown ? 22 : 0
                            visible: shown
                            color: index % 2 ? "#F4F4F4" : "white"
                            RowLayout {
                                anchors.fill: parent
                                Text { Layout.preferredWidth: 70; font.pixelSize: 12; text: root.label(number) }
                                Text {
                                    Layout.preferredWidth: 150
                                    font.pixelSize: 12
                                    color: custom !== "" ? "blue" : "black"
                                    text: custom !== "" ? custom : (inputs ? inputRegistName : outputRegistName)
                                }
                                Rectangle { width: 12; height: 12; radius: 6; color: on ? "#22C55E" : "#A0A0A0" }
                                Text { font.pixelSize: 12; text: on ? qsTr("开启") : qsTr("关闭") }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onPressed: {
                                    if (inputs) {
                                        if (root.inputTest) {
                                            if (root.contact)
                                                root.forceInput(number, true)
                                            else
                                                root.toggleInput(number)
                                        }
                                    } else {
                                        motionManager.setAllOutputPinStateByInt(number, root.contact ? 1 : (on ? 0 : 1))
                                    }
                                }
                                onReleased: {
                                    if (!root.contact)
                                        return
                                    if (inputs) {
                                        if (root.inputTest)
                                            root.forceInput(number, false)
                                    } else {
                                        motionManager.setAllOutputPinStateByInt(number, 0)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
