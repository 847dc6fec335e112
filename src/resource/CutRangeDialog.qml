import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "CutRangeDialog"
    title: qsTr("加工范围")
}
