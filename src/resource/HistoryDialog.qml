import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "HistoryDialog"
    title: qsTr("历史记录")
}
