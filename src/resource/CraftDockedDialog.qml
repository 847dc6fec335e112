import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftDockedDialog"
    title: qsTr("停靠")
}
