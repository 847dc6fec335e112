import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCubeCrossDialog"
    title: qsTr("相贯线")
}
