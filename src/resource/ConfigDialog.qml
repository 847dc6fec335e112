import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "ConfigDialog"
    title: qsTr("系统设置")
}
