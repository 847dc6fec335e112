import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftManualMicroLinkDialog"
    title: qsTr("手动微连")
}
