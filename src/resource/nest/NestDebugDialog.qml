import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "NestDebugDialog"
    title: qsTr("排样调试")
}
