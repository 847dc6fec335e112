import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCustomActionDialog"
    title: qsTr("自定义动作")
}
