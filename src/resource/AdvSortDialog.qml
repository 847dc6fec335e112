import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "AdvSortDialog"
    title: qsTr("高级排序")
}
