import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "HeightControllerDialog"
    title: qsTr("调高器")
}
