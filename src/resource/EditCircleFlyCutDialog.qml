import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCircleFlyCutDialog"
    title: qsTr("圆飞切")
}
