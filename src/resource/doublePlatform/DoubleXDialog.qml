import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "DoubleXDialog"
    title: qsTr("双X")
}
