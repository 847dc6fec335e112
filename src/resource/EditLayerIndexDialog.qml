import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditLayerIndexDialog"
    title: qsTr("图层")
}
