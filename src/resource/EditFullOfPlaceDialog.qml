import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditFullOfPlaceDialog"
    title: qsTr("布满")
}
