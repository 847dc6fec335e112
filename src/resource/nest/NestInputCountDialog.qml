import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "NestInputCountDialog"
    title: qsTr("排样数量")
}
