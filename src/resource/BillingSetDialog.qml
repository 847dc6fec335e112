import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "BillingSetDialog"
    title: qsTr("计费设置")
}
