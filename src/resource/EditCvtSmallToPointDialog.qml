import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "EditCvtSmallToPointDialog"
    title: qsTr("小图形转点")
}
