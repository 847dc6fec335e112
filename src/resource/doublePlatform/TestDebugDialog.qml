import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "TestDebugDialog"
    title: qsTr("调试")
}
