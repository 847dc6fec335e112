import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditRunwayFlyCutDialog"
    title: qsTr("跑道飞切")
}
