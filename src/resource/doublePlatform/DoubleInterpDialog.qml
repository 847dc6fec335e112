import QtQuick 2.15
import Varnex 1.0

KWindow {
    objectName: "DoubleInterpDialog"
    title: qsTr("双插补")
}
