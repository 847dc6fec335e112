import QtQuick 2.15
import QtQuick.Controls 2.15
import Varnex 1.0

// The machine's own runs in the top area: edge finding (its menu shown while
// edge finding is switched on), the following-error measurement, the
// ball-bar, focus and interference tests, and the multi-file table.
Row {
    id: root
    objectName: "machineButtons"
    spacing: 2

    // Opens a dialog of the main window by its file name.
    property var openDialog: function(name) { return null }

    KMenu {
        id: findEdgeMenu
        objectName: "findEdgeMenu"
        KMenuItem { objectName: "menuAutoFindEdge"; text: qsTr("三点寻边"); onTriggered: root.openDialog("AutoFindEdge") }
        KMenuItem { objectName: "menuManualFindEdge"; text: qsTr("手动寻边"); onTriggered: root.openDialog("ManualFindEdge") }
    }

    KPopBasicButton {
        objectName: "findEdgeButton"
        text: qsTr("寻边")
        visible: userSetting.enableFindEdge
        menu: findEdgeMenu
    }
    KBasicButton {
        objectName: "diffMeasureButton"
        text: qsTr("误差测定")
        enabled: !cutter.isRunning
        onClicked: cutter.diffMeasure()
    }
    KBasicButton { objectName: "ballBarButton"; text: qsTr("球杆仪"); onClicked: root.openDialog("BallBar") }
    KBasicButton { objectName: "focusTestButton"; text: qsTranslate("FocusTestDialog", "焦点测试"); onClicked: root.openDialog("FocusTestDialog") }
    KBasicButton {
        objectName: "motorInterfButton"
        text: qsTr("干涉测试")
        visible: userSetting.isShow_motorInterf
        onClicked: root.openDialog("MotorInterfereCorrectDialog")
    }
    KBasicButton { objectName: "mutiFileButton"; text: qsTr("多文件"); onClicked: root.openDialog("EditMutiFileConfig") }
}
