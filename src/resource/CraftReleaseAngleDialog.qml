import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CraftReleaseAngleDialog"
    title: qsTr("释放角")
}
