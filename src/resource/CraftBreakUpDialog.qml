import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftBreakUpDialog"
    title: qsTr("打散")
}
