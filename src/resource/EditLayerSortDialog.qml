import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditLayerSortDialog"
    title: qsTr("图层排序")
}
