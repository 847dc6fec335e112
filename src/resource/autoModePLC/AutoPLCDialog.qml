import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "AutoPLCDialog"
    title: qsTr("自动流程")
}
