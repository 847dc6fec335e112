import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftMutiCircle"
    title: qsTr("多圈")
}
