import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "ReportProgressBar"
    title: qsTr("报表")
}
