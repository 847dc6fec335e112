import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftRingCutDialog"
    title: qsTr("环切")
}
