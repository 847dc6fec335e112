import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "AutoPLCDebugDialog"
    title: qsTr("自动流程调试")
}
