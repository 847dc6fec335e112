import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "StatusIODialog"
    title: qsTr("IO状态")
}
