import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "OptimSettingDialog"
    title: qsTr("优化设置")
}
