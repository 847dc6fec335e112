import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "BusDriverPopupDialog"
    title: qsTr("总线驱动")
}
