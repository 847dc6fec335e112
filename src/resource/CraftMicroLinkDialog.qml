import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftMicroLinkDialog"
    title: qsTr("微连")
}
