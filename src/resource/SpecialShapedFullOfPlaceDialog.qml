import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "SpecialShapedFullOfPlaceDialog"
    title: qsTr("异形布满")
}
