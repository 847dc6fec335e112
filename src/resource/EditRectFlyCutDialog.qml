import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditRectFlyCutDialog"
    title: qsTr("矩形飞切")
}
