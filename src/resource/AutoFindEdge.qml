import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "AutoFindEdge"
    title: qsTr("自动寻边")
}
