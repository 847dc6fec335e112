import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "MccDebugTool"
    title: qsTr("运动卡调试")
}
