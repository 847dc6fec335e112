import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftOffsetDialog"
    title: qsTr("补偿")
}
