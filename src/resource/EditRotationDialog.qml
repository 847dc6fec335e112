import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditRotationDialog"
    title: qsTr("旋转")
}
