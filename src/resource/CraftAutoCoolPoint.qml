import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftAutoCoolPoint"
    title: qsTr("自动冷却点")
}
