import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// The buttons of the operator's custom outputs: a lamp green while the
// output is on; a toggle button inverts it, a held one is on while pressed.
Item {
    id: root
    objectName: "customOutputButtons"
    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight
    visible: customOutputManager.count !== 0
    // Names the buttons of this area apart from those of the other one.
    property string buttonPrefix: "customOutput_"

    GridLayout {
        id: grid
        flow: GridLayout.TopToBottom
        rows: 3
        rowSpacing: 2
        columnSpacing: 2
        Repeater {
            model: customOutputManager
            delegate: KButton {
                objectName: root.buttonPrefix + index
                implicitWidth: 96
                text: "     " + name
                readonly property bool isOn: pin >= 0 && motionManager.outputAllState.charAt(pin) === "1"
                Rectangle {
                    width: 12; height: 12; radius: 6
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    color: parent.isOn ? "#22C55E" : "#A0A0A0"
                }
                onPressed: customOutputManager.press(index)
                onReleased: customOutputManager.release(index)
                onCanceled: customOutputManager.release(index)
            }
        }
    }
}
