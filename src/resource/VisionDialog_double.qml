import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "VisionDialog_double"
    title: qsTr("视觉（双平台）")
}
