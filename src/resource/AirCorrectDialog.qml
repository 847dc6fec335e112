import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "AirCorrectDialog"
    title: qsTr("气压校正")
}
