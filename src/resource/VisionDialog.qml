import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "VisionDialog"
    title: qsTr("视觉")
}
