import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "BridgeLinkDialog"
    title: qsTr("桥接")
}
