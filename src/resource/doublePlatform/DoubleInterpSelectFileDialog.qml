import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "双平台参数" of the double-interpolation machine: the X1 stations of both
// platforms (different files, each station's zero point and file) and the
// list of automation programs.
KWindow {
    id: root
    objectName: "DoubleInterpSelectFileDialog"
    title: qsTr("双平台参数")
    width: 480
    height: 340

    property int page: 0
    property int station: 0
    property int selectedProgram: -1
    // Only work coordinate systems: the stored value is the choice + 1.
    readonly property var systems: {
        var l = []
        for (var i = 1; i <= 10; ++i)
            l.push(qsTr("工件坐标系%1").arg(i))
        return l
    }
    readonly property bool canChoose: userSetting.isDoublePlatformDiffFile && !cutter.isRunning

    function stationName(s) {
        var n = s === 0 ? userSetting.doubleInterpX1Y1Nakename : userSetting.doubleInterpX1Y2Nakename
        return n !== "" ? n : (s === 0 ? qsTr("X1-Y1工位") : qsTr("X1-Y2工位"))
    }
    function csOf(s) { return s === 0 ? userSetting.platformACsType : userSetting.platformBCsType }
    function setCs(s, choice) {
        var v = Math.max(1, Math.min(10, choice + 1))
        if (s === 0)
            userSetting.platformACsType = v
        else
            userSetting.platformBCsType = v
    }
    // The station's file; its coordinates and file are selected at once when
    // it is the station the first X head works now.
    function chooseFile(s) {
        if (!root.canChoose)
            return
        var path = mutiFileConfig.openFileDialog()
        if (path === "")
            return
        if (s === 0)
            userSetting.platformAFilePath = path
        else
            userSetting.platformBFilePath = path
        if (userSetting.currentPlatformIndex === s && userSetting.currentXAxisIndex === 0)
            actionDispatch.doublePlatformSelectCoord(path, csOf(s))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        TabBar {
            Layout.fillWidth: true
            currentIndex: root.page
            TabButton { objectName: "stationsTab"; text: qsTr("工位设置"); onClicked: root.page = 0 }
            TabButton { objectName: "plcTab"; text: qsTr("PLC设置"); onClicked: root.page = 1 }
        }
        ColumnLayout {
            visible: root.page === 0
            spacing: 6
            KCheckBox {
                objectName: "diffFile"
                text: qsTr("双插补不同文件")
                checked: userSetting.isDoublePlatformDiffFile
                enabled: !cutter.isRunning
                onToggled: userSetting.isDoublePlatformDiffFile = checked
            }
            TabBar {
                Layout.fillWidth: true
                currentIndex: root.station
                TabButton { objectName: "station0"; text: root.stationName(0); onClicked: root.station = 0 }
                TabButton { objectName: "station1"; text: root.stationName(1); onClicked: root.station = 1 }
            }
            KComboBox {
                objectName: "zero"
                caption: qsTr("工位零点：")
                boxWidth: 130
                enabled: !cutter.isRunning
                model: root.systems
                currentIndex: Math.max(0, Math.min(9, root.csOf(root.station) - 1))
                onActivated: root.setCs(root.station, index)
            }
            Row {
                spacing: 6
                KTextEdit {
                    objectName: "path"
                    caption: qsTr("文件")
                    fieldWidth: 300
                    enabled: !cutter.isRunning
                    text: root.station === 0 ? userSetting.platformAFilePath : userSetting.platformBFilePath
                    onAccepted: {
                        if (root.station === 0)
                            userSetting.platformAFilePath = text
                        else
                            userSetting.platformBFilePath = text
                    }
                    // a click edits the path, a double click asks for the
                    // file as ".." does
                    MouseArea {
                        anchors.fill: parent
                        onClicked: parent.field.forceActiveFocus()
                        onDoubleClicked: root.chooseFile(root.station)
                    }
                }
                KButton { objectName: "choose"; text: ".."; enabled: root.canChoose; onClicked: root.chooseFile(root.station) }
            }
        }
        ColumnLayout {
            visible: root.page === 1
            spacing: 6
            Repeater {
                model: (autoPlcManager.names || []).map(function (name) { return KShownText.text(name) })
                Row {
                    spacing: 6
                    Text {
                        width: 16
                        text: index === autoPlcManager.currentUsedIndex ? "✔" : ""
                        font.pixelSize: 12
                    }
                    KTextEdit {
                        objectName: "program" + index
                        fieldWidth: 200
                        text: modelData
                        enabled: !cutter.isRunning
                        onAccepted: autoPlcManager.setName(index, text)
                        MouseArea {
                            anchors.fill: parent
                            onClicked: { root.selectedProgram = index; parent.field.forceActiveFocus() }
                        }
                    }
                }
            }
            Row {
                spacing: 6
                KButton { objectName: "addProgram"; text: qsTr("增加"); enabled: !cutter.isRunning; onClicked: autoPlcManager.add() }
                KButton {
                    objectName: "delProgram"; text: qsTr("删除")
                    enabled: !cutter.isRunning && root.selectedProgram >= 0
                    onClicked: {
                        autoPlcManager.del(root.selectedProgram)
                        root.selectedProgram = -1
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        KButton {
            Layout.alignment: Qt.AlignRight
            objectName: "okButton"
            text: qsTr("确定")
            onClicked: root.closeWindow()
        }
    }
}
