import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditVisionGroupIsCut"
    title: qsTr("视觉分组加工")
}
