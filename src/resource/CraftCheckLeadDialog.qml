import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftCheckLeadDialog"
    title: qsTr("引线检查")
}
