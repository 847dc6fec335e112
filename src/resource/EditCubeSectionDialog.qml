import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCubeSectionDialog"
    title: qsTr("斜切")
}
