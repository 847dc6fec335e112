import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftOverCutDialog"
    title: qsTr("过切")
}
