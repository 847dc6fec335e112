import QtQuick 2.15
import QtQuick.Window 2.15
import Varnex 1.0

// The progress window of a production report: opened and closed by the
// report sheet, with the stop button that cancels the report.
KWindow {
    id: root
    objectName: "ReportProgressBar"
    title: qsTr("正在生成加工报告单...")
    width: 400
    height: 140
    modality: Qt.ApplicationModal

    Connections {
        target: reportSheet
        function onNotifyDrawProgressBar() { root.openWindow() }
        function onNotifyCloseProgressBar() { root.closeWindow() }
    }

    Column {
        anchors.centerIn: parent
        spacing: 14
        width: parent.width * 0.9
        Rectangle {
            id: frame
            width: parent.width
            height: 24
            border.color: "#C9C9C9"
            Rectangle {
                objectName: "reportProgress"
                x: 1
                y: 1
                height: parent.height - 2
                width: Math.max(0, Math.min(100, reportSheet.currentProgress)) / 100 * (frame.width - 2)
                color: "#0078D4"
            }
            Text {
                anchors.centerIn: parent
                text: Math.round(Math.max(0, Math.min(100, reportSheet.currentProgress))) + "%"
                font.pixelSize: 12
            }
        }
        KButton {
            objectName: "reportStopButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("停止")
            onClicked: reportSheet.stopProduce = true
        }
    }
}
