import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "VxcCHCMain"
    title: qsTr("调高器")
}
