import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditVisionGroupDialog"
    title: qsTr("视觉分组")
}
