import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "DoublePlatFormDebug"
    title: qsTr("双平台调试")
}
