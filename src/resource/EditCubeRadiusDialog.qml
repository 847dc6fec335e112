import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCubeRadiusDialog"
    title: qsTr("管材半径")
}
