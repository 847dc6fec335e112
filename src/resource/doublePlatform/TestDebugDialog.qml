import QtQuick 2.15
import Varnex 1.0

// "测试窗口": the diagnostic window of the developers. It is shown while
// isEnableDoubleX is on (the main window shows and hides it) and cannot be
// closed by the user: neither its close button nor a right click closes it
// (the program hides it with closeWindow); dragging it moves it as every
// window does.
KWindow {
    id: root
    objectName: "TestDebugDialog"
    title: qsTr("测试窗口")
    width: 300
    height: 300
    color: "#F0F0F0"

    onCloseWindow: visible = false
    onClosing: close.accepted = false

    // Right clicks stop here; the left button still drags the window.
    MouseArea {
        objectName: "rightClickGuard"
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        KButton { objectName: "longestLineButton"; text: qsTr("测试图形"); onClicked: actionDispatch.test_getLongestLine() }
        KButton { objectName: "rdpButton"; text: qsTr("测试图形"); onClicked: actionDispatch.test_getRDP() }
    }
}
