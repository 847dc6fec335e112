import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditMirrorDialog"
    title: qsTr("镜像")
}
