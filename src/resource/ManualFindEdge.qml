import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "ManualFindEdge"
    title: qsTr("手动寻边")
}
