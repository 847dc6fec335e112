import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "NestConfigDialog"
    title: qsTr("排样设置")
}
