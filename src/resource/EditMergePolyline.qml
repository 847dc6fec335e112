import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditMergePolyline"
    title: qsTr("合并")
}
