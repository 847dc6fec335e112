import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "双平台参数": whether the two stations cut different files, and per station
// its zero point (coordinate system) and its job file.
KWindow {
    id: root
    objectName: "DoublePlatFormSelectFileDialog"
    title: qsTr("双平台参数")
    width: 460
    height: 300

    property int shown: 0
    readonly property var systems: {
        var l = [qsTr("浮动坐标系")]
        for (var i = 1; i <= 10; ++i)
            l.push(qsTr("工件坐标系%1").arg(i))
        return l
    }
    readonly property bool canChoose: userSetting.isDoublePlatformDiffFile && !cutter.isRunning

    // A file picked for the station; the current station's coordinates and
    // file are selected at once. A cancelled dialog changes nothing.
    function chooseFile(station) {
        if (!root.canChoose)
            return
        var path = mutiFileConfig.openFileDialog()
        if (path === "")
            return
        if (station === 0)
            userSetting.platformAFilePath = path
        else
            userSetting.platformBFilePath = path
        if (userSetting.currentPlatformIndex === station)
            actionDispatch.doublePlatformSelectCoord(path, station === 0 ? userSetting.platformACsType
                                                                        : userSetting.platformBCsType)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        KCheckBox {
            objectName: "diffFile"
            text: qsTr("双Y轴不同文件")
            checked: userSetting.isDoublePlatformDiffFile
            enabled: !cutter.isRunning
            onToggled: userSetting.isDoublePlatformDiffFile = checked
        }
        TabBar {
            Layout.fillWidth: true
            currentIndex: root.shown
            TabButton { objectName: "tabA"; text: qsTr("A工位"); onClicked: root.shown = 0 }
            TabButton { objectName: "tabB"; text: qsTr("B工位"); onClicked: root.shown = 1 }
        }
        Repeater {
            model: 2
            ColumnLayout {
                id: stationPage
                readonly property int station: index
                visible: root.shown === stationPage.station
                spacing: 6
                KGroupBox {
                    title: qsTr("位置设置")
                    Layout.fillWidth: true
                    KComboBox {
                        objectName: "zero" + stationPage.station
                        caption: qsTr("工位零点：")
                        boxWidth: 130
                        enabled: !cutter.isRunning
                        model: root.systems
                        currentIndex: Math.max(0, Math.min(10, stationPage.station === 0 ? userSetting.platformACsType
                                                                                          : userSetting.platformBCsType))
                        onActivated: {
                            if (stationPage.station === 0)
                                userSetting.platformACsType = index
                            else
                                userSetting.platformBCsType = index
                        }
                    }
                }
                KGroupBox {
                    title: qsTr("文件")
                    Layout.fillWidth: true
                    Row {
                        spacing: 6
                        KTextEdit {
                            objectName: "path" + stationPage.station
                            fieldWidth: 300
                            enabled: !cutter.isRunning
                            text: stationPage.station === 0 ? userSetting.platformAFilePath : userSetting.platformBFilePath
                            onAccepted: {
                                if (stationPage.station === 0)
                                    userSetting.platformAFilePath = text
                                else
                                    userSetting.platformBFilePath = text
                            }
                            // a click edits the path, a double click asks
                            // for the file as ".." does
                            MouseArea {
                                anchors.fill: parent
                                onClicked: parent.field.forceActiveFocus()
                                onDoubleClicked: root.chooseFile(stationPage.station)
                            }
                        }
                        KButton {
                            objectName: "choose" + stationPage.station
                            text: ".."
                            enabled: root.canChoose
                            onClicked: root.chooseFile(stationPage.station)
                        }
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
