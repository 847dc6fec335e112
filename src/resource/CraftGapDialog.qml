import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftGapDialog"
    title: qsTr("缺口")
}
