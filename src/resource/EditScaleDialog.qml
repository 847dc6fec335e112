import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditScaleDialog"
    title: qsTr("缩放")
}
