import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "BallBar"
    title: qsTr("球杆仪测试")
}
