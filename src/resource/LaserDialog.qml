import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "LaserDialog"
    title: qsTr("激光器")
}
