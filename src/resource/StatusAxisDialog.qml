import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "StatusAxisDialog"
    title: qsTr("轴状态")
}
