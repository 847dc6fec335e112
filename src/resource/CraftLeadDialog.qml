import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftLeadDialog"
    title: qsTr("引线设置")
}
