import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditRegularArray"
    title: qsTr("矩形阵列")
}
