import QtQuick 2.15
import QtQuick.Layouts 1.15
import Varnex 1.0

// "三点寻边": the sheet and the search parameters of the automatic edge
// finding; "自动寻边" runs the search as a job of the cutter, "清除计算结果"
// forgets the sheet position it found.
KWindow {
    id: root
    objectName: "AutoFindEdge"
    title: qsTr("三点寻边")
    width: 360
    height: 500

    readonly property bool running: !!(cutter && cutter.isRunning)

    function reload() {
        var fields = [placeHeight, placeWidth, marginLeft, marginBottom, speed, lowSpeed, followHeight,
                      correctX, correctY, longside, sensitive]
        for (var i = 0; i < fields.length; ++i)
            fields[i].load()
    }

    onOpenWindow: reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        ColumnLayout {
            objectName: "fields"
            spacing: 6
            enabled: !root.running
            KSettingField { id: placeHeight; objectName: "placeHeight"; caption: qsTr("板材高度"); key: "placeHeight"; unit: "mm" }
            KSettingField { id: placeWidth; objectName: "placeWidth"; caption: qsTr("板材宽度"); key: "placeWidth"; unit: "mm" }
            KSettingField { id: marginLeft; objectName: "marginLeft"; caption: qsTr("留边距离X"); key: "findEdgeMarginLeft"; unit: "mm" }
            KSettingField { id: marginBottom; objectName: "marginBottom"; caption: qsTr("留边距离Y"); key: "findEdgeMarginBottom"; unit: "mm" }
            KSettingField { id: speed; objectName: "speed"; caption: qsTr("寻边速度"); key: "findEdgeSpeed"; unit: "mm/s" }
            KSettingField { id: lowSpeed; objectName: "lowSpeed"; caption: qsTr("慢速出边速度"); key: "findEdgeLowSpeed"; unit: "mm/s" }
            KSettingField { id: followHeight; objectName: "followHeight"; caption: qsTr("寻边跟随高度"); key: "findEdgeFollowHeight"; unit: "mm" }
            KSettingField { id: correctX; objectName: "correctX"; caption: qsTr("边缘矫正X"); key: "findEdgeMarginCorrectX"; unit: "mm" }
            KSettingField { id: correctY; objectName: "correctY"; caption: qsTr("边缘矫正Y"); key: "findEdgeMarginCorrectY"; unit: "mm" }
            KSettingField { id: longside; objectName: "longside"; caption: qsTr("长边两点间距"); key: "findEdgeLongsideRatio" }
            KSettingField {
                id: sensitive; objectName: "sensitive"; caption: qsTr("寻边敏感度"); key: "findEdgeSensitive"
                ranged: true; minValue: 0.05; maxValue: 0.5
            }
        }
        Item { Layout.fillHeight: true }
        Row {
            spacing: 8
            KButton {
                objectName: "autoFindEdgeButton"
                text: qsTr("自动寻边")
                enabled: !root.running
                onClicked: cutter.autoFindEdge()
            }
            KButton {
                objectName: "clearButton"
                text: qsTr("清除计算结果")
                implicitWidth: 100
                onClicked: userSetting.isPlaceInit = false
            }
        }
    }
}
