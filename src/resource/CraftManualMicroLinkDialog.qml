import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// "手动微连": the length of a micro-joint placed by hand (also the length of
// the crossing micro-joints), and the canvas tool that places one where the
// operator clicks on a contour. "开始微连" starts the tool ("微连中" while it
// runs; a second click leaves it); "清除" takes every micro-joint off the
// selected contours.
KWindow {
    id: root
    objectName: "CraftManualMicroLinkDialog"
    title: qsTr("手动微连")
    width: 320
    height: 150

    readonly property bool placing: viewDispatch.currentOperation === "manualMicojoint"

    onOpenWindow: {
        length.text = String(userSetting.manaulMicroJointLength)
        length.lastValidText = length.text
    }
    // Takes the length field: false (with the range warning) when it is no
    // length a micro-joint can have.
    function takeLength() {
        if (!length.check() || !(Number(length.text) > 0))
            return false
        userSetting.manaulMicroJointLength = Number(length.text)
        return true
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        KRangeTextEdit {
            id: length
            objectName: "length"
            caption: qsTr("微连长度")
            unit: "mm"
            minValue: 0.00001
            maxValue: 100
            function delaySaveRoutine() { root.takeLength() }
        }
        Row {
            spacing: 8
            KButton {
                objectName: "startButton"
                text: root.placing ? qsTr("微连中") : qsTr("开始微连")
                onClicked: {
                    if (root.placing) {
                        actionDispatch.reset()
                        return
                    }
                    if (root.takeLength())
                        viewDispatch.currentOperation = "manualMicojoint"
                }
            }
            KButton {
                objectName: "clearButton"
                text: qsTr("清除")
                onClicked: {
                    actionDispatch.microJointSelected(false)
                    actionDispatch.reset()
                }
            }
            KButton { objectName: "closeButton"; text: qsTr("关闭"); onClicked: root.closeWindow() }
        }
    }
}
