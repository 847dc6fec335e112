import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditShearDialog"
    title: qsTr("错切")
}
