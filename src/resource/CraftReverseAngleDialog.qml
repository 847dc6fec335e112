import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftReverseAngleDialog"
    title: qsTr("倒圆角")
}
